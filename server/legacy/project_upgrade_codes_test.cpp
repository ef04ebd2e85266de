/*
 * Holds every constant table of the project upgrade against a literal copy of its values, so that
 * a changed, dropped or added row fails a test. Table rows are first turned into tuples or pairs,
 * which can be compared whole and printed by the test library. The two field maps are sorted
 * before the comparison, so their row order is free; the other tables must match in order as well.
 * Event positions are compared through names, which one lookup map supplies to several tests. The
 * tests change no shared state and can run in any order.
 */
#include "server/legacy/project_upgrade_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace nb_project_upgrade_codes_test {

// The default events by name, as the old formats' documentation names them.
const std::map<std::string, int32_t>& Events() {
    // Built on the first call and kept for the whole run, so AsEntries can go through it for each
    // row without building it again.
    static const std::map<std::string, int32_t> events = {
        {"Assign", kDefEventAssign},
        {"Estimate", kDefEventEstimate},
        {"Fix", kDefEventFix},
        {"Release to Testing", kDefEventReleaseToTesting},
        {"Verify", kDefEventVerify},
        {"Release to Customer Testing", kDefEventReleaseToCustomerTesting},
        {"Customer Verify", kDefEventCustomerVerify},
        {"Force Close", kDefEventForceClose},
        {"Re-Open", kDefEventReOpen},
        {"Release Notes", kDefEventReleaseNotes},
        {"Comment", kDefEventComment},
    };
    return events;
}

// old code, event name ("" for a plain id), number, answers true
using Entry = std::tuple<int32_t, std::string, int32_t, bool>;

// Brings a field map into a form that compares with ==. The result is a vector and not a set, so
// an old code listed twice shows up as an extra entry instead of vanishing.
std::vector<Entry> AsEntries(std::span<const CUpgradeFieldTarget> map) {
    std::vector<Entry> entries;
    for (const CUpgradeFieldTarget& target : map) {
        // Stays empty when no position matches, which is the case for the -1 of a plain field. An
        // event missing from Events() would look the same, so add a new event there before a table
        // row uses it.
        std::string event;
        for (const auto& [name, position] : Events()) {
            if (position == target.nEvent) {
                event = name;
            }
        }
        entries.emplace_back(target.nOld, event, target.nNumber, target.bMapped);
    }
    // Tuples sort by old code first, then event name, number and flag. Both sides of the
    // comparison are sorted this way, which lets the expected rows stand in whatever order reads
    // best.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(NBProjectUpgradeCodes, OldFieldCodeMapIsTheDocumentedOne) {
    // Read {7, "Fix", 303, true} as old code 7 becoming field 303 of the Fix event: if that event
    // had record id 3, the current id would be 3 * 65536 + 303 = 196911. The rows with false carry
    // ids from 101 to 106. Several old codes may share a target, as 47 and 56 do with 53, so the
    // map can't be turned round. Codes without a row, such as 79 or 196, must be absent from the
    // table too.
    std::vector<Entry> expected = {
        {1, "", 1, true},
        {2, "", 2, true},
        {3, "", 3, true},
        {4, "", 6, true},
        {5, "", 4, true},
        {6, "", 5, true},
        {7, "Fix", 303, true},
        {8, "", 54, true},
        {9, "", 8, true},
        {10, "", 9, true},
        {11, "", 12, true},
        {12, "", 101, false},
        {13, "Fix", 2, true},
        {14, "Fix", 1, true},
        {15, "Fix", 304, true},
        {16, "Fix", 301, true},
        {17, "Fix", 302, true},
        {18, "Verify", 2, true},
        {19, "Verify", 1, true},
        {20, "", 11, true},
        {21, "", 10, true},
        {22, "", 13, true},
        {23, "", 24, true},
        {24, "", 25, true},
        {25, "", 27, true},
        {26, "", 28, true},
        {27, "Estimate", 2, true},
        {28, "Estimate", 1, true},
        {29, "", 33, true},
        {30, "", 37, true},
        {31, "", 35, true},
        {32, "", 86, true},
        {33, "", 105, false},
        {34, "", 104, false},
        {35, "", 44, true},
        {36, "", 43, true},
        {37, "", 45, true},
        {38, "Estimate", 4, true},
        {39, "Fix", 4, true},
        {40, "Estimate", 302, true},
        {41, "Estimate", 301, true},
        {42, "", 102, false},
        {43, "Verify", 301, true},
        {44, "", 50, true},
        {45, "", 51, true},
        {46, "", 52, true},
        {47, "", 53, true},
        {48, "Fix", 5, true},
        {49, "Customer Verify", 1, true},
        {50, "Customer Verify", 301, true},
        {51, "Customer Verify", 2, true},
        {52, "Verify", 5, true},
        {53, "Verify", 5, true},
        {54, "", 34, true},
        {55, "", 58, true},
        {56, "", 53, true},
        {57, "", 26, true},
        {58, "Assign", 3, true},
        {59, "Estimate", 3, true},
        {60, "Fix", 3, true},
        {61, "Release to Testing", 1, true},
        {62, "Release to Testing", 2, true},
        {63, "Release to Testing", 301, true},
        {64, "Release to Testing", 3, true},
        {65, "Release to Customer Testing", 1, true},
        {66, "Release to Customer Testing", 2, true},
        {67, "Release to Customer Testing", 301, true},
        {68, "Release to Customer Testing", 3, true},
        {69, "Verify", 3, true},
        {70, "Customer Verify", 3, true},
        {71, "Force Close", 3, true},
        {72, "Re-Open", 1, true},
        {73, "Re-Open", 2, true},
        {74, "Re-Open", 3, true},
        {75, "", 106, false},
        {76, "", 87, true},
        {77, "Force Close", 301, true},
        {78, "", 103, false},
        {191, "", 88, true},
        {192, "", 39, true},
        {193, "", 99, true},
        {194, "", 89, true},
        {195, "", 90, true},
        {198, "Release Notes", 7, true},
        {199, "Release Notes", 1, true},
        {200, "Release Notes", 3, true},
        {201, "Release Notes", 2, true},
    };
    // Custom fields keep their number. ConvertCustomFieldDefinitions relies on the same range when
    // it numbers a field 300 plus its old record id.
    for (int32_t id = 301; id <= 310; ++id) {
        expected.emplace_back(id, "", id, true);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AsEntries(GetOldFieldCodeMap()), expected);
}

TEST(NBProjectUpgradeCodes, Pre7FieldIdMapIsTheDocumentedOne) {
    std::vector<Entry> expected;
    // Plain fields whose id is the same before and after. They still need a row each, because an
    // id without one has no current value and ends up as 0 in the converted records.
    for (int32_t id :
         {1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 24, 25, 26, 27, 28, 33, 34, 35, 37,
          39, 43, 44, 45, 50, 51, 52, 53, 54, 55, 58, 64, 86, 87, 88, 89, 90, 91, 92, 98}) {
        expected.emplace_back(id, "", id, true);
    }
    for (int32_t id = 301; id <= 310; ++id) {
        expected.emplace_back(id, "", id, true);
    }
    // Old ids that moved into an event. Pairs such as 15 and 93 (both Assign 6) or 17 and 94 (both
    // Fix 1) share one current field. The answer flag is left out here since it is true for all of
    // these rows and is added in the loop below.
    const std::vector<std::tuple<int32_t, const char*, int32_t>> events = {
        {7, "Fix", 303},
        {14, "Assign", 2},
        {15, "Assign", 6},
        {93, "Assign", 6},
        {16, "Fix", 2},
        {17, "Fix", 1},
        {94, "Fix", 1},
        {18, "Fix", 304},
        {19, "Fix", 4},
        {20, "Fix", 301},
        {21, "Fix", 302},
        {22, "Verify", 2},
        {23, "Verify", 1},
        {95, "Verify", 1},
        {29, "Estimate", 2},
        {30, "Estimate", 1},
        {31, "Estimate", 4},
        {32, "Estimate", 302},
        {36, "Release Notes", 7},
        {38, "Estimate", 301},
        {40, "Force Close", 2},
        {41, "Force Close", 1},
        {96, "Force Close", 1},
        {42, "Force Close", 301},
        {46, "Release Notes", 2},
        {47, "Release Notes", 1},
        {48, "Assign", 1},
        {49, "Verify", 301},
        {56, "Release Notes", 3},
        {57, "Fix", 3},
        {60, "Comment", 2},
        {61, "Comment", 1},
        {62, "Force Close", 3},
        {63, "Comment", 3},
        {65, "Assign", 3},
        {66, "Estimate", 3},
        {67, "Verify", 5},
        {68, "Verify", 3},
        {69, "Customer Verify", 1},
        {70, "Customer Verify", 2},
        {71, "Customer Verify", 301},
        {72, "Customer Verify", 5},
        {73, "Customer Verify", 3},
        {74, "Release to Testing", 1},
        {75, "Release to Testing", 2},
        {76, "Release to Testing", 3},
        {77, "Release to Customer Testing", 1},
        {78, "Release to Customer Testing", 2},
        {79, "Release to Customer Testing", 3},
        {80, "Re-Open", 1},
        {97, "Re-Open", 1},
        {81, "Re-Open", 2},
        {82, "Re-Open", 3},
        {83, "Release to Testing", 301},
        {84, "Release to Customer Testing", 301},
        {85, "Fix", 5}};
    for (const auto& [id, event, number] : events) {
        expected.emplace_back(id, event, number, true);
    }
    // The one row of this map that carries an id and still answers false.
    expected.emplace_back(59, "", 106, false);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AsEntries(GetPre7FieldIdMap()), expected);
}

TEST(NBProjectUpgradeCodes, ReportCodeTablesAreTheDocumentedOnes) {
    // Indexed by report code minus 1, so second[25] = 7 belongs to code 26. The values are old
    // field ids and not current ones: a converter has to take 7 on through the pre-7 map, where it
    // is Fix 303.
    const int32_t second[43] = {4,  5,  6,  43, 3,  24, 33, 28, 45, 88, 51, 52, 53, 9,  44,
                                12, 11, 13, 15, 48, 30, 38, 17, 18, 85, 7,  20, 21, 74, 83,
                                23, 49, 67, 77, 84, 69, 71, 72, 41, 42, 80, 35, 34};
    // Has to be an ASSERT: with a shorter table the loop below would index past the end of the
    // span, which does no check of its own.
    ASSERT_EQ(GetTrendSecondFieldCodes().size(), 43u);
    for (int32_t code = 1; code <= 43; ++code) {
        // Checks that the codes run from 1 to 43 without a gap, in step with their index.
        EXPECT_EQ(GetTrendSecondFieldCodes()[code - 1].nCode, code);
        EXPECT_EQ(GetTrendSecondFieldCodes()[code - 1].nValue, second[code - 1]) << code;
    }
    // Code 2 stands apart: 101 is a current id already, while the other five values are old ids
    // that still need mapping.
    const std::vector<std::pair<int32_t, int32_t>> userActions = {{1, 9},  {2, 101}, {3, 17},
                                                                  {4, 23}, {5, 41},  {6, 80}};
    const std::vector<std::pair<int32_t, int32_t>> reportBy = {
        {1, 6}, {2, 4}, {3, 5}, {4, 3}, {5, 7}, {6, 13}, {7, 24}, {8, 43}, {9, 42}, {10, 33}};
    // CUpgradeCodePair has no comparison operator, so the rows are copied into standard pairs for
    // the comparison.
    const auto pairs = [](std::span<const CUpgradeCodePair> table) {
        std::vector<std::pair<int32_t, int32_t>> result;
        for (const CUpgradeCodePair& pair : table) {
            result.emplace_back(pair.nCode, pair.nValue);
        }
        return result;
    };
    EXPECT_EQ(pairs(GetDistribUserActionCodes()), userActions);
    EXPECT_EQ(pairs(GetDistribReportByCodes()), reportBy);
    // Not the numbering of the old state codes further down: here 3 is the verified state and 4
    // the failed one, there it is the other way round. Mixing up the two tables would swap these
    // states without any error.
    const std::vector<std::pair<int32_t, int32_t>> reportOn = {
        {1, kDefStateOpen},           {2, kDefStateFixed},
        {3, kDefStateClosedVerified}, {4, kDefStateOpenVerifyFailed},
        {5, kDefStateClosed},         {6, kDefStateOpenReOpened}};
    std::vector<std::pair<int32_t, int32_t>> actual;
    for (const CUpgradeStateCode& code : GetTrendReportOnStates()) {
        actual.emplace_back(code.nCode, code.nState);
    }
    EXPECT_EQ(actual, reportOn);
    // Codes 7 and 8 have no state, so the list jumps from 6 to 9.
    const std::vector<std::pair<int32_t, int32_t>> states = {
        {1, kDefStateOpen},
        {2, kDefStateFixed},
        {3, kDefStateOpenVerifyFailed},
        {4, kDefStateClosedVerified},
        {5, kDefStateClosed},
        {6, kDefStateOpenReOpened},
        {9, kDefStateNeedsCustomerVerification},
        {10, kDefStateClosedCustomerVerified},
        {11, kDefStateReleasedToTesting},
        {12, kDefStateReleasedToCustomerTesting},
        {13, kDefStateClosedFixed}};
    // Still holds the six report-on rows; left in, they would stand in front of the state codes
    // and fail the comparison.
    actual.clear();
    for (const CUpgradeStateCode& code : GetOldStateCodes()) {
        actual.emplace_back(code.nCode, code.nState);
    }
    EXPECT_EQ(actual, states);
}

TEST(NBProjectUpgradeCodes, CommandCascadeIsTheDocumentedOne) {
    // stage, "any" (or) instead of "all" (&), the commands, what they deny
    using Rule = std::tuple<int32_t, bool, std::vector<int32_t>, std::vector<int32_t>>;
    // Order is part of what is tested, because a rule can depend on commands that an earlier one
    // denied. Take a group that denies only 29: stage 1 adds 93, stage 2 adds 105, stage 3 adds
    // 119 and 120, stage 4 finds 105 and adds 125 and 131, then finds 120 and adds 126, and stage
    // 5 turns 125 into 136.
    const std::vector<Rule> expected = {{1, false, {3}, {76, 77, 78, 95, 98, 100}},
                                        {1, false, {1, 3}, {94, 97, 99}},
                                        {1, false, {18, 20}, {82}},
                                        {1, false, {19}, {83}},
                                        {1, false, {20}, {84}},
                                        {1, false, {21}, {85}},
                                        {1, false, {53}, {86}},
                                        {1, false, {22, 24}, {87}},
                                        {1, false, {23}, {88}},
                                        {1, false, {24}, {89}},
                                        {1, false, {25}, {90}},
                                        {1, false, {26}, {91}},
                                        {1, false, {54}, {92}},
                                        {1, false, {29}, {93}},
                                        {2, false, {29}, {105}},
                                        {2, false, {71}, {106}},
                                        {2, false, {72}, {107}},
                                        {2, false, {28}, {103, 108}},
                                        {3, false, {3}, {117}},
                                        {3, false, {2}, {121}},
                                        {3, false, {7}, {122}},
                                        {3, false, {28}, {118, 123}},
                                        {3, false, {29}, {119, 120}},
                                        {3, false, {82}, {124}},
                                        {4, true, {28, 105}, {125, 131}},
                                        {4, true, {28, 120}, {126}},
                                        {4, false, {94}, {127}},
                                        {4, false, {95}, {128}},
                                        {4, false, {96}, {129}},
                                        {4, true, {28, 3, 106}, {130}},
                                        {5, false, {125}, {136}},
                                        {5, false, {2}, {137}},
                                        {5, false, {80}, {142}},
                                        {5, false, {3}, {138}},
                                        {5, false, {3, 2}, {139}},
                                        {5, false, {3}, {140}},
                                        {5, false, {4}, {141}}};
    std::vector<Rule> actual;
    for (const CCommandCascadeRule& rule : GetCommandCascade()) {
        // Both arrays of a rule have a fixed size and are filled up with 0. Dropping the zeros
        // leaves lists as long as the expected ones.
        std::vector<int32_t> when;
        std::vector<int32_t> then;
        for (int32_t c : rule.nIf) {
            if (c != 0) {
                when.push_back(c);
            }
        }
        for (int32_t c : rule.nThen) {
            if (c != 0) {
                then.push_back(c);
            }
        }
        actual.emplace_back(rule.nStage, rule.bAny, when, then);
    }
    EXPECT_EQ(actual, expected);

    // Old command numbers whose permission moved to an event; the order is compared too.
    const std::vector<std::pair<int32_t, const char*>> events = {
        {31, "Assign"},
        {32, "Fix"},
        {33, "Verify"},
        {34, "Force Close"},
        {35, "Re-Open"},
        {40, "Estimate"},
        {41, "Comment"},
        {46, "Release Notes"},
        {68, "Release to Testing"},
        {69, "Customer Verify"},
        {70, "Release to Customer Testing"}};
    // Stops the test before the loop could index past a shorter table.
    ASSERT_EQ(GetCommandsBecomingEvents().size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(GetCommandsBecomingEvents()[i].nCode, events[i].first);
        // at() throws for a name that Events() lacks, so a misspelt event fails here instead of
        // comparing with some default value.
        EXPECT_EQ(GetCommandsBecomingEvents()[i].nValue, Events().at(events[i].second));
    }
    // A version text that isn't known, such as "6.1" or an empty one, starts at stage 1 and so
    // runs through all five stages, while "6.0" needs the last one only.
    const std::vector<std::pair<const char*, int32_t>> starts = {
        {"2.0u", 1}, {"3.0e", 2}, {"4.0", 3}, {"5.0", 4}, {"6.0", 5}, {"6.1", 1}, {"", 1}};
    for (const auto& [version, stage] : starts) {
        EXPECT_EQ(GetCascadeStartStage(version), stage) << version;
    }
}

TEST(NBProjectUpgradeCodes, MacroCodesAndPopupListsAreTheDocumentedOnes) {
    // Listed without the percent signs and without the prefix; ConvertEmailTemplateMacros adds
    // both around each code when it searches and replaces.
    const std::vector<std::string> codes = {
        "ASSB", "ASSD", "ASST", "ASSN", "CF01", "CF02", "CF03", "CF04", "CF05", "CF06",
        "CF07", "CF08", "CF09", "CF10", "CLSB", "CLSD", "CLSN", "CLSR", "ESTB", "ESTD",
        "ESTE", "ESTN", "ESTV", "ESTW", "FIXB", "FIXD", "FIXN", "FIXS", "FIXT", "FIXV",
        "RELB", "RELD", "RELN", "RELV", "VERB", "VERD", "VERN", "VERV"};
    // Building strings makes the comparison go by text and not by pointer. The begin and end come
    // from two separate calls, so the function must return a view of the same array each time.
    EXPECT_EQ(std::vector<std::string>(GetEmailTemplateMacroCodes().begin(),
                                       GetEmailTemplateMacroCodes().end()),
              codes);
    const std::vector<std::pair<std::string, std::string>> popups = {
        {"type", "type"},       {"prio", "priority"},  {"sevr", "severity"},
        {"prod", "product"},    {"comp", "component"}, {"usta", "disposition"},
        {"rpro", "reproduced"}, {"vrsn", "version"}};
    // The loop indexes both lists side by side, so their sizes have to agree first.
    ASSERT_EQ(GetUpgradePopupLists().size(), popups.size());
    for (size_t i = 0; i < popups.size(); ++i) {
        const int32_t code = GetUpgradePopupLists()[i].nListCode;
        // Unpacks the code from its highest byte down, the cast keeping the low eight bits of each
        // shift: 0x74797065 gives 't', 'y', 'p', 'e'.
        const std::string text = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                  static_cast<char>(code >> 8), static_cast<char>(code)};
        EXPECT_EQ(text, popups[i].first);
        EXPECT_EQ(GetUpgradePopupLists()[i].pszName, popups[i].second);
    }
}

}  // namespace nb_project_upgrade_codes_test
