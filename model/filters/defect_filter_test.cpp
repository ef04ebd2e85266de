/*
 * Checks issue restrictions and issue filters against one richly filled fixture issue and against
 * empty ones. A table of cases drives the evaluation tests: Build turns a row into a restriction,
 * Eval prepares and evaluates it, and the scan test reuses the same rows inside filters. Further
 * tests cover the kind chosen for a field, costs and read sizes, checked attributes, description
 * texts, wire bytes and import codes. The evaluation fixture depends on a fixed clock, the UTC
 * zone and a field list of its own, which have to be in place before an issue is evaluated.
 */
#include "model/filters/defect_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/events/event_test_support.h"
#include "model/fields/field_security.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using nb_event_test::kAssign;
using nb_event_test::kClose;
using nb_event_test::kComment;
using nb_event_test::kFix;

// The current user wherever a test names no other. An id of -2 in a user list stands for this
// user, so "assigned to -2" matches the fixture issue, which is assigned to 2 and 3.
constexpr int32_t kBob = 2;
// A custom field that has no definition (deleted).
constexpr int32_t kDeletedField = 350;

// Stands in for the filter clock so that "today" does not depend on the day the tests run. The age
// list takes its default second date from it, which is why 18 March 2026 is expected there.
time_t FixedNow() {
    return 1773835200;  // 2026-03-18 12:00 UTC
}

// A four-letter code held in a pointer.
int32_t Code(const char* s) {
    // The first letter lands in the highest byte, so "LIST" becomes 0x4C495354, the value
    // NBKindCode gives for the literal. The step through uint8_t keeps a char above 127 from being
    // sign-extended over the other bytes. The text needs four readable characters.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(s[3])));
}

// The lookup project's own field list replaced by one that also holds the
// custom and event fields the cases need.
void InstallFields(CNBLookup& lookup) {
    using nb_lookup_test::AddTestField;
    // The list is filled here and handed to the lookup at the end; the test does not delete it.
    auto* fields = new CNBFieldDefinitionList;
    AddFixedIssueFieldDefinitions(*fields);
    // The numbers are the definition's record id (9001), the event it belongs to (0 for the issue
    // itself) and the field id (301). The number after the control is the data type: for edit
    // fields 305, 306 and 307 the values 0, 1 and 2 lead to the text, integer and decimal kinds 4,
    // 7 and 8.
    CNBFieldDefinition* platform = AddTestField(*fields, 9001, 0, 301, "PLAT", "Platform",
                                                "Platform", kFieldControlPopup, 1, 1);
    platform->CreateItemList();
    // The item ids are 1 and 2, the values a kind 9 list on field 301 is tested with. "LIST" 2
    // therefore reads "Platform is in list {Windows }".
    platform->AddPopupItem(new CFieldItemName("Linux", 1, 1));
    platform->AddPopupItem(new CFieldItemName("Windows", 2, 2));
    AddTestField(*fields, 9002, 0, 302, "REGR", "Regression", "Regression", kFieldControlCheckBox,
                 0, 2);
    AddTestField(*fields, 9003, 0, 303, "DUED", "Due Date", "Due Date", kFieldControlDate, 0, 3);
    AddTestField(*fields, 9004, 0, 304, "SEEN", "Seen At", "Seen At", kFieldControlDate, 3, 4);
    // Data type 3 makes this a date with a time of day, where 303 above holds a date alone.
    AddTestField(*fields, 9005, 0, 305, "NOT2", "Notes2", "Notes2", kFieldControlEdit, 0, 5);
    AddTestField(*fields, 9006, 0, 306, "CNT", "Count", "Count", kFieldControlEdit, 1, 6);
    AddTestField(*fields, 9007, 0, 307, "COST", "Cost", "Cost", kFieldControlEdit, 2, 7);
    AddTestField(*fields, 9008, 0, 308, "TVER", "Target", "Target", kFieldControlVersionPopup, 0,
                 8);
    // A proper date field; the fixture stores a text in it that does not parse as a date.
    AddTestField(*fields, 9009, 0, 309, "BADD", "Bad Date", "Bad Date", kFieldControlDate, 0, 9);
    // Fields of the Assign and Fix events.
    for (int16_t id = 1; id <= 7; ++id) {
        // Record ids 9101 to 9107 for Assign's fields 1 to 7. They share control kFieldControlNone
        // and data type 0, yet the kind test expects 9, 6, 4, 8, 9, 9 and 5 for them: the field id
        // decides here, not the control.
        AddTestField(*fields, 9100 + id, kAssign, id, "", "Assign field", "Assign field",
                     kFieldControlNone, 0, id);
    }
    // Custom fields of an event reuse the ids 301 to 304 of the issue's own custom fields with
    // other types: 303 is a date in both, but 304 is an integer here and a date-time on the issue.
    // A test that mixes up the two keys gets a wrong answer.
    AddTestField(*fields, 9110, kAssign, 301, "", "Assign Cause", "Assign Cause",
                 kFieldControlPopup, 1, 8);
    AddTestField(*fields, 9111, kAssign, 302, "", "Assign Flag", "Assign Flag",
                 kFieldControlCheckBox, 0, 9);
    AddTestField(*fields, 9112, kAssign, 303, "", "Assign Due", "Assign Due", kFieldControlDate, 0,
                 10);
    AddTestField(*fields, 9113, kAssign, 304, "", "Assign Count", "Assign Count", kFieldControlEdit,
                 1, 11);
    AddTestField(*fields, 9120, kFix, 4, "", "Fix Hours", "Fix Hours", kFieldControlEdit, 2, 1);
    AddTestField(*fields, 9121, kFix, 7, "", "Fix Version", "Fix Version",
                 kFieldControlVersionPopup, 0, 2);
    // Field 6 is the one field defined for Close. The table uses key 6 for "no such event" and key
    // 1 for "no definition".
    AddTestField(*fields, 9130, kClose, 6, "", "Close To", "Close To", kFieldControlNone, 0, 1);
    lookup.SetFieldDefinitions(fields, true);
}

// The full fixture issue (found by users 1 and 3 on 1 and 2 March, assigned
// to 2 and 3, state Fixed, not closed) with custom values and link
// attributes of link definition 2001.
class DefectFilterEvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and the field list come first, since the issue's values and the restrictions
        // are read against them. The state update must follow the creation of the issue, as the
        // expected last assignment comes from the event it adds.
        NBSetFilterClock(&FixedNow);
        InstallFields(m_project.lookup);
        m_issue = nb_defect_test::MakeFullDefect();
        // Resolving the assignment adds a system event (user -2) dated today:
        // the last assignment and the latest Fix event.
        const CHVDate today(2026, 3, 8);
        ASSERT_TRUE(m_issue->UpdateStateFromEvents(&m_workflow.Workflow(), &today));
        CCustomValueList& values = *m_issue->GetCustomValueList();
        // Custom values are kept as texts whatever their type. A date is year, month and day
        // followed at once by the time: "2026030512:30:00" is 5 March 2026, 12:30. Values for 301
        // and 305 are not set here; they come with the full fixture issue.
        values.SetValue(302, "Y");
        values.SetValue(303, "2026030500:00:00");
        values.SetValue(304, "2026030512:30:00");
        values.SetValue(306, "42");
        values.SetValue(307, "2.5");
        values.SetValue(308, "1.9");
        values.SetValue(309, "not a date");
        // A value is stored although the field has no definition. The table expects list "7" to
        // match all the same, which shows that the stored 1 is not what gets compared.
        values.SetValue(kDeletedField, "1");
        // An event keeps its values under the definitions' record ids:
        // Assign's fields 301 to 304 are records 9110 to 9113.
        CHVEvent* assign = m_issue->GetEvent(1);
        // 9110 is the pop-up 301 of Assign, 9111 the check box 302, 9112 the date 303 and 9113 the
        // integer 304. Storing them under 301 to 304 would leave the event cases without values.
        assign->GetCustomValueList().SetValue(9110, "1");
        assign->GetCustomValueList().SetValue(9111, "Y");
        assign->GetCustomValueList().SetValue(9112, "2026030300:00:00");
        assign->GetCustomValueList().SetValue(9113, "12");
        CHVEvent* fix = m_issue->GetEventList().GetEventByFieldKey(MakeFieldKey(kFix, 4));
        ASSERT_NE(fix, nullptr);
        // These feed the kind 8 case for hours from 3 to 4 and the kind 5 case for release 1.10.
        // The event is looked up by field key so that the values go to the event a restriction on
        // that key reads.
        fix->SetTotalTimeSpent(3.5);
        fix->SetReleaseVersion("1.10");
        CLinkAttributesList links;
        auto entry = std::make_unique<CLinkAttributes>(2001);
        // Parent but not child, so fields 3 and 4 of link definition 2001 must answer differently.
        // Definition 2002 has no entry on the issue.
        entry->m_bIsParent = true;
        links.Add(std::move(entry));
        m_issue->SetLinkAttributes(&links);
    }
    // The clock was set through a free function and not on a member, so it would outlive the
    // fixture if it were not reset here.
    void TearDown() override { NBSetFilterClock(nullptr); }

    // Prepares before each evaluation because the tests change key, list and flags between calls,
    // and Prepare takes note of the field key. The restriction is therefore not const.
    bool Eval(CFieldRestriction& r, const CDefect& issue, int32_t user = kBob) {
        EXPECT_TRUE(r.Prepare(NBFilterNow()));
        return r.Evaluate(issue, user, &m_project.lookup);
    }

    // Members are constructed in this order and destroyed in reverse, so the time zone is UTC
    // during the whole life of the project, the workflow and the issue.
    CNBScopedTimeZone m_zone{"UTC"};
    nb_lookup_test::NBTestProject m_project;
    nb_event_test::NBEventWorkflow m_workflow;
    std::unique_ptr<CDefect> m_issue;
};

// One restriction and the answer it must give on the fixture issue with the not flag off. The
// negate flag is the restriction's own "is not" form and is a different thing from the not flag:
// some answers ignore the one and follow the other.
struct CEvalCase {
    int16_t m_nKind;
    int32_t m_nKey;
    // Attribute codes and texts; a null code ends the list.
    const char* m_pFirstCode;
    const char* m_pFirstText;
    const char* m_pSecondCode;
    const char* m_pSecondText;
    bool m_bNegate;
    bool m_bExpected;
    const char* m_pWhat;
};

// The kind must be one the factory knows, as the result is used without a null check. The not flag
// is left alone; the callers set it or wrap the restriction in a row.
std::unique_ptr<CFieldRestriction> Build(const CEvalCase& c) {
    std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(c.m_nKind);
    r->SetFieldKey(c.m_nKey);
    auto apply = [&](const char* code, const char* text) {
        // A null code skips the attribute, which leaves a range open: a date case with "FROM" and
        // no "THRU" has no upper bound.
        if (code) {
            r->SetAttribute(Code(code), CNBString(text));
        }
    };
    apply(c.m_pFirstCode, c.m_pFirstText);
    apply(c.m_pSecondCode, c.m_pSecondText);
    // The negate byte of a yes/no restriction is its selected state.
    if (c.m_nKind != kRestrictionBistate) {
        // For kind 10 this call would overwrite the state that 'BUTN' has just selected, turning a
        // "2" back into the first state.
        r->SetNegateFlag(c.m_bNegate);
    }
    return r;
}

// The rows as (first OR second) AND NOT third.
bool InsertOrAndNot(CDefectFilter& filter, const CEvalCase (&rows)[3]) {
    // Row 1 opens the parenthesis and row 2 closes it. A row's connector joins it to the next one,
    // so OR sits on row 1 and AND on row 2; row 3 gets a connector too, with nothing after it.
    // InsertRow counts from 1, hence i + 1.
    for (int32_t i = 0; i < 3; ++i) {
        auto row = std::make_unique<CFilterRow>();
        row->m_nOpenParen = i == 0 ? 1 : 0;
        row->m_nCloseParen = i == 1 ? 1 : 0;
        row->m_bNot = i == 2;
        row->m_nConnector = i == 0 ? kFilterConnectorOr : kFilterConnectorAnd;
        row->m_pRestriction = Build(rows[i]);
        if (!filter.InsertRow(i + 1, std::move(row))) {
            return false;
        }
    }
    return true;
}

constexpr int32_t AssignKey(int32_t id) {
    // The key combines event and field id, so Assign's field 301 and the issue's own field 301 are
    // two different keys.
    return MakeFieldKey(kAssign, id);
}

// Two record rules are easy to misread. Date Found tests the records of 1 and 2 March one by one:
// negated with the range 1 to 2 March both lie inside, so it fails, but with 2 March alone the
// first record lies outside and it matches. A custom field without a definition matches in kinds
// 5, 6 and 9 and fails once negated, whereas one of another type fails in kinds 5 and 7 and
// matches once negated.
const CEvalCase kEvalCases[] = {
    // kind 4: reported-by texts, event notes, display texts, no definition
    {4, 54, "CONT", "FIRST REP", nullptr, nullptr, false, true, "description, folded"},
    {4, 54, "CONT", "zzz", nullptr, nullptr, false, false, "description misses"},
    {4, 54, "CONT", "zzz", nullptr, nullptr, true, true, "description negated"},
    {4, 54, "CONT", "second", nullptr, nullptr, false, true, "second record"},
    {4, 39, "CONT", "acme", nullptr, nullptr, false, true, "company of found-by user 3"},
    {4, 87, "CONT", "NOTES", nullptr, nullptr, false, true, "action notes"},
    {4, 87, "CONT", "", nullptr, nullptr, false, false, "notes are not blank"},
    {4, 305, "CONT", "free", nullptr, nullptr, false, true, "custom edit text"},
    {4, 399, "CONT", "", nullptr, nullptr, false, true, "no definition: empty text"},
    {4, 399, "CONT", "x", nullptr, nullptr, false, false, "no definition: empty text misses"},
    // kind 5
    {5, 12, "FROM", "1.0", "THRU", "1.9", false, true, "version found"},
    {5, 12, "FROM", "2.0", "THRU", "3.0", false, false, "version found outside"},
    {5, 308, "FROM", "1.5", "THRU", "2.0", false, true, "custom version"},
    {5, 301, "FROM", "1", "THRU", "9", false, false, "custom of another type"},
    {5, 301, "FROM", "1", "THRU", "9", true, true, "custom of another type, negated"},
    {5, kDeletedField, "FROM", "x", "THRU", "y", false, true, "deleted custom"},
    {5, kDeletedField, "FROM", "x", "THRU", "y", true, false, "deleted custom, negated"},
    {5, MakeFieldKey(kFix, 7), "FROM", "1.10", "THRU", "1.10", false, true, "event release"},
    {5, 2, "FROM", "A", "THRU", "z", false, false, "own field not handled"},
    {5, 2, "FROM", "A", "THRU", "z", true, false, "own field not handled, negated"},
    {5, -1, "FROM", "A", "THRU", "z", true, true, "no field, negated"},
    // kind 6
    {6, 8, "FROM", "3/2/2026", "THRU", "3/2/2026", false, true, "date found: second record"},
    {6, 8, "FROM", "3/1/2026", "THRU", "3/2/2026", true, false, "negated: both inside"},
    {6, 8, "FROM", "3/2/2026", "THRU", "3/2/2026", true, true, "negated: first outside"},
    {6, 27, "FROM", "3/1/2026", "THRU", "3/1/2026", false, true, "date entered"},
    {6, 303, "FROM", "3/5/2026", "THRU", "3/5/2026", false, true, "custom date"},
    {6, 304, "FROM", "3/5/2026", "THRU", "3/5/2026", false, true, "custom date-time"},
    {6, 309, "FROM", "1/1/2000", "THRU", "1/1/2100", false, false, "unparseable custom date"},
    {6, 309, "FROM", "1/1/2000", "THRU", "1/1/2100", true, false, "unparseable, negated"},
    {6, kDeletedField, "FROM", "1/1/2000", nullptr, nullptr, false, true, "deleted custom"},
    {6, 105, "FROM", "1/1/2000", nullptr, nullptr, false, false, "no closing event"},
    {6, 105, "FROM", "1/1/2000", nullptr, nullptr, true, true, "no closing event, negated"},
    {6, 103, "FROM", "3/8/2026", "THRU", "3/8/2026", false, true, "last assignment"},
    {6, AssignKey(2), "FROM", "3/3/2026", "THRU", "3/3/2026", false, true, "event date"},
    {6, AssignKey(303), "FROM", "3/3/2026", "THRU", "3/3/2026", false, true, "event custom"},
    {6, 2, "FROM", "1/1/2000", nullptr, nullptr, false, false, "own not handled"},
    {6, 2, "FROM", "1/1/2000", nullptr, nullptr, true, true, "own not handled, negated"},
    // kind 7
    {7, 1, "FROM", "5", "THRU", "10", false, true, "issue number 7"},
    {7, 26, "FROM", "2", "THRU", "2", false, true, "two records"},
    {7, 306, "FROM", "40", "THRU", "50", false, true, "custom integer"},
    {7, 305, "FROM", "40", "THRU", "50", true, true, "custom of another type, negated"},
    {7, AssignKey(304), "FROM", "10", "THRU", "20", false, true, "event custom integer"},
    {7, 2, "FROM", "0", "THRU", "99", true, false, "own not handled, negated"},
    // kind 8
    {8, 307, "FROM", "2", "THRU", "3", false, true, "custom decimal"},
    {8, MakeFieldKey(kFix, 4), "FROM", "3", "THRU", "4", false, true, "event hours"},
    {8, MakeFieldKey(kFix, 4), "FROM", "4", "THRU", "5", false, false, "event hours outside"},
    {8, kDeletedField, "FROM", "4", "THRU", "5", true, false, "deleted custom, negated"},
    // kind 9
    {9, 6, "LIST", "4", nullptr, nullptr, false, true, "status Fixed"},
    {9, 6, "LIST", "4", nullptr, nullptr, true, false, "status negated"},
    {9, 6, "LIST", "", nullptr, nullptr, true, false, "empty list, negated"},
    {9, 9, "LIST", "3", nullptr, nullptr, false, true, "found by second record"},
    {9, 9, "LIST", "-2", nullptr, nullptr, false, false, "not found by Bob"},
    {9, 44, "LIST", "3", nullptr, nullptr, false, true, "group of user 3"},
    {9, 11, "LIST", "1", nullptr, nullptr, false, true, "reproducible"},
    {9, 13, "LIST", "2", nullptr, nullptr, false, true, "test config of record 2"},
    {9, 28, "LIST", "1", nullptr, nullptr, false, true, "entered by"},
    {9, 53, "LIST", "-2", nullptr, nullptr, false, true, "modified by Bob"},
    {9, 101, "LIST", "-2", nullptr, nullptr, false, true, "assigned to Bob"},
    {9, 101, "LIST", "1", nullptr, nullptr, false, false, "not assigned to 1"},
    {9, 102, "LIST", "0", nullptr, nullptr, false, true, "assigned by the system: 0"},
    {9, 104, "LIST", "0", nullptr, nullptr, false, true, "no closing event tests 0"},
    {9, 52, "LIST", "1", nullptr, nullptr, false, true, "creation method"},
    {9, 301, "LIST", "2", nullptr, nullptr, false, true, "custom pop-up"},
    {9, 301, "LIST", "1", nullptr, nullptr, false, false, "custom pop-up misses"},
    {9, kDeletedField, "LIST", "7", nullptr, nullptr, false, true, "deleted custom"},
    {9, kDeletedField, "LIST", "7", nullptr, nullptr, true, false, "deleted custom, negated"},
    {9, 2, "LIST", "7", nullptr, nullptr, false, true, "own not handled"},
    {9, AssignKey(1), "LIST", "1", nullptr, nullptr, false, true, "event user"},
    {9, AssignKey(5), "LIST", "2", nullptr, nullptr, false, true, "event resulting state"},
    {9, AssignKey(6), "LIST", "-2", nullptr, nullptr, false, true, "event assigned Bob"},
    {9, AssignKey(301), "LIST", "1", nullptr, nullptr, false, true, "event custom pop-up"},
    {9, MakeFieldKey(kClose, 6), "LIST", "0", nullptr, nullptr, false, true, "no such event"},
    {9, MakeFieldKey(kClose, 1), "LIST", "0", nullptr, nullptr, false, true, "no definition"},
    {9, MakeFieldKey(2001, 1), "LIST", "0", nullptr, nullptr, false, true, "link key: 0"},
    // kind 10 ('BUTN' 2 selects the second state)
    {10, 34, "BUTN", "1", nullptr, nullptr, false, true, "has workaround"},
    {10, 34, "BUTN", "2", nullptr, nullptr, false, false, "has no workaround"},
    {10, 100, "BUTN", "1", nullptr, nullptr, false, true, "open"},
    {10, 107, "BUTN", "1", nullptr, nullptr, false, true, "has links"},
    {10, 88, "BUTN", "1", nullptr, nullptr, false, true, "has SCC files"},
    {10, 99, "BUTN", "1", nullptr, nullptr, false, true, "beta site customer report"},
    {10, 86, "BUTN", "1", nullptr, nullptr, false, true, "first contact is a user"},
    {10, 86, "BUTN", "2", nullptr, nullptr, false, false, "first contact is no customer"},
    {10, 302, "BUTN", "1", nullptr, nullptr, false, true, "custom check box Y"},
    {10, kDeletedField, "BUTN", "2", nullptr, nullptr, false, true, "deleted custom is 0"},
    {10, AssignKey(302), "BUTN", "1", nullptr, nullptr, false, true, "event check box"},
    {10, MakeFieldKey(2001, 1), "BUTN", "1", nullptr, nullptr, false, true, "link entry"},
    {10, MakeFieldKey(2001, 2), "BUTN", "1", nullptr, nullptr, false, false, "not broken"},
    {10, MakeFieldKey(2001, 3), "BUTN", "1", nullptr, nullptr, false, true, "is parent"},
    {10, MakeFieldKey(2001, 4), "BUTN", "2", nullptr, nullptr, false, true, "is not child"},
    {10, MakeFieldKey(2002, 1), "BUTN", "2", nullptr, nullptr, false, true, "no entry is 0"},
    {10, 2, "BUTN", "2", nullptr, nullptr, false, false, "own not handled"},
};

// Runs the table twice, first as built and then with the not flag on, so that a row with expected
// answer true must also give false.
TEST_F(DefectFilterEvalTest, EveryFieldFamilyFindsItsValue) {
    for (const CEvalCase& c : kEvalCases) {
        std::unique_ptr<CFieldRestriction> r = Build(c);
        EXPECT_EQ(Eval(*r, *m_issue), c.m_bExpected)
            << c.m_pWhat << " (kind " << c.m_nKind << ", key " << c.m_nKey << ")";
        // The not flag inverts the result, except where evaluation answers a
        // plain false (an own field the kind does not handle, an unparseable
        // date, an empty list) and for Date Found, whose records are each
        // tested with both flags.
        r->SetNotFlag(true);
        // Field 2 stays in the inverted check for kinds 6 and 9, where the flag does count: the
        // kind 9 row goes from true to false. The text is read for kind 9 alone, after the kind
        // test, and those rows have one, so the string is not built from null.
        const bool notFlagIgnored = c.m_nKey == 8 || c.m_nKey == 309 ||
                                    (c.m_nKey == 2 && c.m_nKind != 6 && c.m_nKind != 9) ||
                                    (c.m_nKind == 9 && std::string(c.m_pFirstText).empty());
        if (!notFlagIgnored) {
            // For the excepted rows nothing is asserted about the second run; they are skipped,
            // not expected to stay the same.
            EXPECT_EQ(Eval(*r, *m_issue), !c.m_bExpected) << c.m_pWhat << " with not flag";
        }
    }
}

TEST_F(DefectFilterEvalTest, UserTestsCurrentAndUnknownUsers) {
    auto foundBy = NBCreateDefectRestriction(9);
    foundBy->SetFieldKey(9);
    foundBy->SetAttribute(kRestrictionCodeList, CNBString("-2"));
    // The same list "-2" gives two answers because the current user changes: user 3 found the
    // second record, user 2 found none.
    EXPECT_TRUE(Eval(*foundBy, *m_issue, 3));
    EXPECT_FALSE(Eval(*foundBy, *m_issue, 2));

    // A found-by user the lookup does not know is user 0.
    m_issue->GetReportedByRecord(2)->SetFoundByID(77);
    // Record 1 still belongs to user 1, so a hit on 0 can come from record 2 alone. The unknown id
    // 77 is replaced by 0 before the list is searched, so a list that names 77 itself does not
    // match.
    foundBy->SetAttribute(kRestrictionCodeList, CNBString("0"));
    EXPECT_TRUE(Eval(*foundBy, *m_issue));
    foundBy->SetAttribute(kRestrictionCodeList, CNBString("77"));
    EXPECT_FALSE(Eval(*foundBy, *m_issue));
    // -1 takes the same path as an unknown id and is tested as 0.
    m_issue->GetReportedByRecord(2)->SetFoundByID(-1);
    foundBy->SetAttribute(kRestrictionCodeList, CNBString("0"));
    EXPECT_TRUE(Eval(*foundBy, *m_issue));

    auto closedBy = NBCreateDefectRestriction(9);
    closedBy->SetFieldKey(104);
    closedBy->SetAttribute(kRestrictionCodeList, CNBString("0"));
    // A bare issue has no closing event and no assigned users; both tests then run on user 0
    // instead of failing outright.
    CDefect empty;
    EXPECT_TRUE(Eval(*closedBy, empty));
    auto assigned = NBCreateDefectRestriction(9);
    assigned->SetFieldKey(101);
    assigned->SetAttribute(kRestrictionCodeList, CNBString("0"));
    EXPECT_TRUE(Eval(*assigned, empty));
}

TEST_F(DefectFilterEvalTest, IssueWithoutEventsOrRecords) {
    // A default issue has neither events nor reported-by records, so the cases show what a
    // restriction answers when there is nothing to read: Date Found gives false and, negated,
    // true, while an event user gives true here just because its case is negated.
    CDefect empty;
    struct {
        int16_t kind;
        int32_t key;
        const char* code;
        const char* text;
        bool negate;
        bool expected;
    } cases[] = {
        {4, 87, "CONT", "", false, false},  // an empty notes list is not blank
        {6, 8, "FROM", "1/1/2000", false, false},    {6, 8, "FROM", "1/1/2000", true, true},
        {9, AssignKey(1), "LIST", "0", true, true},   // no events: false, inverted
        {9, AssignKey(6), "LIST", "0", false, true},  // field 6: the user test on 0
        {7, 26, "FROM", "0", false, true},
    };
    for (const auto& c : cases) {
        auto r = NBCreateDefectRestriction(c.kind);
        r->SetFieldKey(c.key);
        r->SetAttribute(Code(c.code), CNBString(c.text));
        if (c.kind == 7) {
            // Kind 7 needs an upper bound as well, or the range would be open. With 0 to 0 the
            // case matches only if the number of records is exactly 0.
            r->SetAttribute(kRestrictionCodeThrough, CNBString("0"));
        }
        r->SetNegateFlag(c.negate);
        EXPECT_EQ(Eval(*r, empty), c.expected) << c.kind << "/" << c.key;
    }
}

TEST_F(DefectFilterEvalTest, AgeAndHoursList) {
    // The factory is asked for kind 11, but the object reports kind 9, the kind it is written as.
    // The cast relies on the factory returning the derived class for 11.
    auto made = NBCreateDefectRestriction(kRestrictionDateRangeItems);
    auto* age = static_cast<CDefectDateRangeItemsRestriction*>(made.get());
    EXPECT_EQ(age->GetRestrictionKind(), kRestrictionItems);
    // Until SetDates is called the range runs from the minimum date to the fixed clock's day.
    EXPECT_EQ(age->GetFirstDate().Compare(CHVDate(1, 1, 1), false), 0);
    EXPECT_EQ(age->GetSecondDate().Compare(CHVDate(2026, 3, 18), false), 0);
    age->SetFieldKey(89);
    age->SetDates(CHVDate(2026, 3, 1), CHVDate(2026, 3, 20));
    EXPECT_FALSE(Eval(*age, *m_issue));  // empty list
    // The list holds bucket numbers, not days: an age of 19 days, from 1 to 20 March, falls into
    // bucket 2.
    age->SetAttribute(kRestrictionCodeList, CNBString("2"));
    EXPECT_TRUE(Eval(*age, *m_issue));  // found 1 March: 19 days
    age->SetNegateFlag(true);
    EXPECT_FALSE(Eval(*age, *m_issue));

    // Hours: closed between the dates and both sums present.
    age->SetNegateFlag(false);
    age->SetFieldKey(90);
    EXPECT_FALSE(Eval(*age, *m_issue));  // not closed
    CAdvDynamicArray first(4);
    // Field 307 holds 2.5 and field 306 holds 42, so a sum over either list has a value. The
    // closing date is then the one condition left to meet.
    first.ParseCommaList("307");
    CAdvDynamicArray second(4);
    second.ParseCommaList("306");
    age->SetFieldLists(&first, &second);
    // Adding the event is not enough; the state update after it is what makes the issue count as
    // closed, which the assertion confirms before the filter is asked.
    m_issue->AddEvent(nb_defect_test::MakeEvent(105, kClose, 1, CHVDate(2026, 3, 10),
                                                nb_event_test::kClosed, -1, 6),
                      false, nullptr);
    ASSERT_TRUE(m_issue->UpdateStateFromEvents(&m_workflow.Workflow()));
    ASSERT_TRUE(m_issue->IsClosed());
    EXPECT_TRUE(Eval(*age, *m_issue));
    // The lower end is exclusive: an issue closed on 10 March does not lie after a first date of
    // 10 March.
    age->SetDates(CHVDate(2026, 3, 10), CHVDate(2026, 3, 20));
    EXPECT_FALSE(Eval(*age, *m_issue));  // not after the first date
    // The matching dates are put back so that the next failure can come from the field list alone.
    age->SetDates(CHVDate(2026, 3, 1), CHVDate(2026, 3, 20));
    CAdvDynamicArray blank(4);
    // The issue has no field 399, so the second sum has nothing to add up. The null first argument
    // leaves 307 in the first list, which the clone check below relies on.
    blank.ParseCommaList("399");
    age->SetFieldLists(nullptr, &blank);
    EXPECT_FALSE(Eval(*age, *m_issue));

    // The clone keeps the field lists and gets new dates.
    std::unique_ptr<CFieldRestriction> clone = age->Clone();
    // The source has the lists 307 and 399 and the dates 1 and 20 March at this point. The clone
    // must show the lists and bucket 2 but not the dates, which go back to the minimum date and
    // today.
    auto* copy = dynamic_cast<CDefectDateRangeItemsRestriction*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFirstFieldList().GetValue(1), 307);
    EXPECT_EQ(copy->GetSecondFieldList().GetValue(1), 399);
    EXPECT_EQ(copy->GetFirstDate().Compare(CHVDate(1, 1, 1), false), 0);
    EXPECT_EQ(copy->GetSecondDate().Compare(CHVDate(2026, 3, 18), false), 0);
    EXPECT_EQ(copy->GetItemList().GetValue(1), 2);
}

TEST_F(DefectFilterEvalTest, RefilledDefinitionListIsNotReadThroughAStalePlace) {
    auto r = NBCreateDefectRestriction(9);
    r->SetFieldKey(301);
    r->SetAttribute(kRestrictionCodeList, CNBString("2"));
    // This evaluation makes the restriction remember where the definition of 301 sits in the
    // current list. Without it the replacement below would have no remembered place to test.
    EXPECT_TRUE(Eval(*r, *m_issue));
    // A new list without the field: the definition is gone.
    auto* fields = new CNBFieldDefinitionList;
    AddFixedIssueFieldDefinitions(*fields);
    m_project.lookup.SetFieldDefinitions(fields, true);
    // Once its definition is gone, 301 behaves as the deleted field of the table does: negated, it
    // answers false.
    r->SetNegateFlag(true);
    EXPECT_FALSE(Eval(*r, *m_issue));
}

TEST_F(DefectFilterEvalTest, OnePreparedFilterServesManyThreads) {
    CDefectFilter filter;
    // One issue field and one event field, because each finds its definition by its own route and
    // remembers the place. Both rows match the fixture issue on their own, so true is the right
    // answer however the rows are joined.
    for (int32_t key : {301, AssignKey(301)}) {
        auto r = filter.CreateRestrictionForField(key, &m_project.lookup);
        ASSERT_NE(r, nullptr);
        r->SetFieldKey(key);
        r->SetAttribute(kRestrictionCodeList, CNBString(key == 301 ? "2" : "1"));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(r);
        // Rows count from 1, so the count plus one appends.
        ASSERT_TRUE(filter.InsertRow(filter.GetRowCount() + 1, std::move(row)));
    }
    std::atomic<int32_t> misses{0};
    // Matches has not been called before the threads start, so the remembered places are first
    // filled while several threads evaluate.
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t) {
        // The lambda refers to the filter, the counter and the fixture; that holds because the
        // threads are joined before any of these goes away.
        threads.emplace_back([&] {
            for (int32_t i = 0; i < 500; ++i) {
                if (!filter.Matches(*m_issue, kBob, &m_project.lookup)) {
                    // Wrong answers are counted atomically and checked once after the join, so no
                    // assertion runs inside a thread.
                    ++misses;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(misses.load(), 0);
}

// A prepared list on a plain id the issue holds answers as the per-field
// dispatch and as the list itself: every such field, empty, one, duplicate
// and many ids (past the short list, so bisected), 16- and 32-bit lists,
// negated and NOT-ed; and it composes with OR, AND and NOT in a filter.
TEST_F(DefectFilterEvalTest, PreparedPlainIdListsAnswerAsTheDispatch) {
    using Setter = void (*)(CDefect&, int32_t);
    // These eight keys are the fields that CDefectItemsRestriction can read directly; a field
    // added there needs a row here. The setters are lambdas without captures so that they convert
    // to plain function pointers.
    const struct {
        int32_t m_nKey;
        Setter m_set;
    } fields[] = {
        {3, [](CDefect& d, int32_t v) { d.SetProductID(v); }},
        {4, [](CDefect& d, int32_t v) { d.SetTypeID(v); }},
        {5, [](CDefect& d, int32_t v) { d.SetPriorityID(v); }},
        {6, [](CDefect& d, int32_t v) { d.SetCurrentState(v); }},
        {24, [](CDefect& d, int32_t v) { d.SetComponentID(v); }},
        {33, [](CDefect& d, int32_t v) { d.SetSeverityID(v); }},
        {43, [](CDefect& d, int32_t v) { d.SetDispositionID(v); }},
        {52, [](CDefect& d, int32_t v) { d.SetCreationMethod(static_cast<int16_t>(v)); }},
    };
    // The last list is unsorted and holds 3 twice, so a bisecting search gets no help from the
    // order in which the ids came. The empty list must fail under each flag setting.
    const std::vector<std::vector<int32_t>> lists = {
        {}, {3}, {3, 3}, {5, 1, 3}, {12, 1, 3, 5, 7, 9, 11, 2, 4, 0, 3},
    };
    CDefect& issue = *m_issue;
    for (const auto& field : fields) {
        for (const auto& ids : lists) {
            for (uint32_t itemSize : {2U, 4U}) {
                // Bit 0 is the negate flag and bit 1 the not flag, so 0 to 3 covers the four
                // combinations.
                for (int flags = 0; flags < 4; ++flags) {
                    const bool negate = (flags & 1) != 0;
                    const bool notFlag = (flags & 2) != 0;
                    std::unique_ptr<CFieldRestriction> made =
                        NBCreateDefectRestriction(kRestrictionItems);
                    auto& r = dynamic_cast<CDefectItemsRestriction&>(*made);
                    r.SetFieldKey(field.m_nKey);
                    // The item size is in bytes: 2 gives a 16-bit list and 4 a 32-bit one. The ids
                    // used here fit both.
                    auto items = std::make_unique<CAdvDynamicArray>(itemSize);
                    for (int32_t id : ids) {
                        items->AppendItem(static_cast<uint32_t>(id));
                    }
                    r.SetItemList(std::move(items));
                    r.SetNegateFlag(negate);
                    r.SetNotFlag(notFlag);
                    // Prepared once and then evaluated for nine values of the field, as a filter
                    // does over many issues. The list and the key must not change in between.
                    ASSERT_TRUE(r.Prepare(FixedNow()));
                    for (int32_t value : {-1, 0, 1, 2, 3, 4, 11, 12, 13}) {
                        field.m_set(issue, value);
                        const bool listed = std::find(ids.begin(), ids.end(), value) != ids.end();
                        // With list {3} and value 3, listed is true; negate turns that into false,
                        // and the not flag on top gives true again. An empty list is false before
                        // the flags are considered.
                        const bool expected = !ids.empty() && ((listed != negate) != notFlag);
                        const std::string what =
                            "field " + std::to_string(field.m_nKey) + ", " +
                            std::to_string(ids.size()) + " ids, size " + std::to_string(itemSize) +
                            ", flags " + std::to_string(flags) + ", value " + std::to_string(value);
                        // Evaluate may take the direct route noted by Prepare, while EvaluateItems
                        // goes straight to the per-field dispatch. Checking both against the same
                        // expectation shows that the two routes agree.
                        EXPECT_EQ(r.Evaluate(issue, kBob, &m_project.lookup), expected) << what;
                        EXPECT_EQ(r.EvaluateItems(issue, kBob, &m_project.lookup), expected)
                            << what;
                    }
                }
            }
        }
    }

    // (status in 2,3 OR pop-up 301 is 1) AND NOT priority in 1: a prepared
    // list beside a custom field and under NOT.
    std::vector<std::unique_ptr<CItemToZaziz>> issues;
    // Periods of 4, 3 and 5 vary state, priority and pop-up against each other, so the twelve
    // issues cover different mixes of the three conditions.
    for (int32_t i = 0; i < 12; ++i) {
        issues.push_back(m_issue->Clone());
        auto& copy = static_cast<CDefect&>(*issues.back());
        // The loop above left 13 in the plain id fields of the source issue. State and priority
        // are overwritten in the copy; the other leftovers do not matter to this filter.
        copy.SetCurrentState(1 + i % 4);
        copy.SetPriorityID(i % 3);
        copy.GetCustomValueList()->SetValue(301, i % 5 == 0 ? "1" : "2");
    }
    CDefectFilter filter;
    const CEvalCase rows[] = {
        {9, 6, "LIST", "2,3", nullptr, nullptr, false, true, ""},
        {9, 301, "LIST", "1", nullptr, nullptr, false, true, ""},
        {9, 5, "LIST", "1", nullptr, nullptr, false, true, ""},
    };
    ASSERT_TRUE(InsertOrAndNot(filter, rows));
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t state = 1 + i % 4;
        // Issue 5 has state 2 and priority 2 and matches. Issue 10 has state 3 but priority 1, so
        // the NOT row drops it. Issue 4 has state 1 and pop-up value 2 and fails the first two
        // rows.
        const bool expected = (state == 2 || state == 3 || i % 5 == 0) && i % 3 != 1;
        EXPECT_EQ(filter.Matches(*issues[i], kBob, &m_project.lookup), expected) << i;
    }
}

// A pass over a list selects exactly what Matches selects per issue, for
// every case of the table as a filter row and for a filter of several rows.
TEST_F(DefectFilterEvalTest, ScanSelectsWhatMatchesSelects) {
    std::vector<std::unique_ptr<CDefect>> issues;
    CDefectList list;
    // The vector owns the issues and the list just points to them. If the list owned them too,
    // they would be deleted twice.
    list.SetOwnsItems(false);
    for (int32_t i = 0; i < 12; ++i) {
        std::unique_ptr<CItemToZaziz> copy = m_issue->Clone();
        // The type is checked before the pointer is released, so a failure here leaves the copy
        // with its owner and the static cast below is known to fit.
        ASSERT_NE(dynamic_cast<CDefect*>(copy.get()), nullptr);
        issues.emplace_back(static_cast<CDefect*>(copy.release()));
        CDefect& issue = *issues.back();
        // The copies share the source's record id until it is replaced. The comparison goes by id,
        // so the ids 100 to 111 must differ.
        issue.SetRecordID(100 + i);
        issue.SetCurrentState(1 + i % 5);
        // Field 306 runs from 0 to 55 in steps of 5; the last filter of this test cuts out the
        // values 10 to 30.
        issue.GetCustomValueList()->SetValue(306, std::to_string(i * 5).c_str());
        issue.GetCustomValueList()->SetValue(301, i % 3 == 0 ? "1" : "2");
        list.AppendItem(reinterpret_cast<ListValue>(&issue));
    }
    // Matches, called issue by issue, is the reference; the scan's callback and SelectFrom must
    // give the same ids in the same order and the same count. An ASSERT in here leaves the lambda,
    // not the test.
    const auto compare = [&](CDefectFilter& filter, const std::string& what) {
        std::vector<int32_t> each;
        for (const auto& issue : issues) {
            if (filter.Matches(*issue, kBob, &m_project.lookup)) {
                each.push_back(issue->GetRecordID());
            }
        }
        const CFilterScan scan = filter.BeginScan(kBob, &m_project.lookup);
        ASSERT_TRUE(scan.IsReady());
        std::vector<int32_t> scanned;
        const int32_t count = scan.ForEachMatch(
            list, [&](const CItemToZaziz& issue) { scanned.push_back(issue.GetRecordID()); });
        EXPECT_EQ(scanned, each) << what;
        EXPECT_EQ(count, static_cast<int32_t>(each.size())) << what;
        LList selected;
        EXPECT_EQ(scan.SelectFrom(list, selected), count) << what;
        // This stops before the loop if the sizes differ, since the loop reads the vector at
        // positions taken from the list. The list counts from 1 and the vector from 0.
        ASSERT_EQ(selected.GetCount(), each.size()) << what;
        for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
            EXPECT_EQ(selected.PtrAt<CItemToZaziz>(i)->GetRecordID(), each[i - 1]) << what;
        }
    };
    // The expected answer in the table is not used here, as it holds for the fixture issue and not
    // for the twelve varied copies. The row's own NOT takes the place of the not flag.
    for (const CEvalCase& c : kEvalCases) {
        for (bool notFlag : {false, true}) {
            CDefectFilter filter;
            auto row = std::make_unique<CFilterRow>();
            row->m_bNot = notFlag;
            row->m_pRestriction = Build(c);
            ASSERT_TRUE(filter.InsertRow(1, std::move(row)));
            compare(filter, std::string(c.m_pWhat) + (notFlag ? ", not" : ""));
        }
    }
    // (status in 1,2 OR pop-up 301 is 1) AND NOT integer 306 in 10..30.
    CDefectFilter filter;
    // Issue 3 has pop-up value 1 but integer 15, so the NOT row drops it. Issue 9 has state 5,
    // pop-up value 1 and integer 45 and stays. Issue 7 has state 3 and pop-up value 2 and fails
    // the first two rows.
    const CEvalCase rows[] = {
        {9, 6, "LIST", "1,2", nullptr, nullptr, false, true, ""},
        {9, 301, "LIST", "1", nullptr, nullptr, false, true, ""},
        {7, 306, "FROM", "10", "THRU", "30", false, true, ""},
    };
    ASSERT_TRUE(InsertOrAndNot(filter, rows));
    compare(filter, "three rows");

    // The walk stops at the first position without an issue.
    CDefectList gap;
    gap.SetOwnsItems(false);
    gap.AppendItem(reinterpret_cast<ListValue>(issues[0].get()));
    // The empty position lies between two issues, so a walk that skipped it would count two.
    gap.AppendItem(0);
    gap.AppendItem(reinterpret_cast<ListValue>(issues[1].get()));
    // A filter without rows lets an issue through, so the count of 1 comes from the gap and not
    // from a condition.
    CDefectFilter all;
    EXPECT_EQ(all.BeginScan(kBob, &m_project.lookup).ForEachMatch(gap, [](const CItemToZaziz&) {}),
              1);
    // A scan that never began matches nothing.
    EXPECT_FALSE(CFilterScan().Matches(*issues[0]));
}

TEST(DefectFilterKindTest, KindForField) {
    nb_lookup_test::NBTestProject project;
    InstallFields(project.lookup);
    // Custom keys 301 to 308 get their kind from the definition's control and data type, so one
    // without a definition gives 0. The Comment event has no fields in this list and link keys
    // suit no kind, hence 0 for both.
    const struct {
        int32_t key;
        int16_t kind;
    } cases[] = {
        {1, 7},
        {3, 9},
        {6, 9},
        {8, 6},
        {12, 5},
        {34, 10},
        {39, 4},
        {44, 9},
        {52, 9},
        {53, 9},
        {54, 4},
        {86, 10},
        {87, 4},
        {89, 11},
        {90, 11},
        {99, 10},
        {100, 10},
        {106, 4},
        {301, 9},
        {302, 10},
        {303, 6},
        {305, 4},
        {306, 7},
        {307, 8},
        {308, 5},
        {kDeletedField, 0},
        {AssignKey(1), 9},
        {AssignKey(2), 6},
        {AssignKey(3), 4},
        {AssignKey(4), 8},
        {AssignKey(5), 9},
        {AssignKey(6), 9},
        {AssignKey(7), 5},
        {AssignKey(301), 9},
        {MakeFieldKey(kFix, 4), 8},
        {MakeFieldKey(kComment, 1), 0},
        {MakeFieldKey(2001, 1), 0},
        {-1, 0},
    };
    CDefectFilter filter;
    for (const auto& c : cases) {
        EXPECT_EQ(filter.GetRestrictionKindForField(c.key, &project.lookup), c.kind) << c.key;
        std::unique_ptr<CFieldRestriction> made =
            filter.CreateRestrictionForField(c.key, &project.lookup);
        // Kind 0 must mean a null restriction, and any other kind a real one; callers tell an
        // unsuitable field by the null.
        EXPECT_EQ(made != nullptr, c.kind != 0) << c.key;
    }
    // Action notes (87) and the beta site flag (99) have a kind fixed by their key. Status (6)
    // needs its definition, so without a lookup it gives 0.
    EXPECT_EQ(filter.GetRestrictionKindForField(87, nullptr), 4);
    EXPECT_EQ(filter.GetRestrictionKindForField(99, nullptr), 10);
    EXPECT_EQ(filter.GetRestrictionKindForField(6, nullptr), 0);
}

TEST(DefectFilterKindTest, FactoryAndCosts) {
    CDefectFilter filter;
    for (int16_t kind = 1; kind <= 11; ++kind) {
        std::unique_ptr<CRestriction> made = filter.CreateRestriction(kind, kItemKindDefect);
        ASSERT_NE(made, nullptr) << kind;
        // Kind 11 alone reports another number than it was created with, because it is written as
        // an item list.
        EXPECT_EQ(made->GetRestrictionKind(), kind == 11 ? 9 : kind);
        if (kind >= 4) {
            EXPECT_EQ(made->GetItemType(), kItemKindDefect);
        }
    }
    EXPECT_EQ(filter.CreateRestriction(0, kItemKindDefect), nullptr);
    EXPECT_EQ(filter.CreateRestriction(12, kItemKindDefect), nullptr);
    // The temporary pointer lives until the end of the full expression, so the cast result is
    // compared while the object still exists.
    EXPECT_NE(dynamic_cast<CDefectDateRangeItemsRestriction*>(
                  filter.CreateRestriction(11, kItemKindDefect).get()),
              nullptr);

    // Own, custom, event field, event custom field, other.
    const int32_t keys[] = {54, 301, AssignKey(3), AssignKey(301), MakeFieldKey(2001, 1)};
    // One group per kind from 4 to 10, with a column per key above. Kind 9, the sixth group, costs
    // 13 on an own field but 46 on a custom one; kind 10 costs 6 everywhere.
    const uint16_t costs[][5] = {
        {101, 192, 80, 106, 15}, {138, 192, 34, 34, 15}, {9, 66, 16, 17, 4}, {11, 37, 4, 13, 4},
        {11, 39, 15, 13, 4},     {13, 46, 15, 18, 7},    {6, 6, 6, 6, 6},
    };
    const int16_t kinds[] = {4, 5, 6, 7, 8, 9, 10};
    for (int32_t row = 0; row < 7; ++row) {
        for (int32_t column = 0; column < 5; ++column) {
            std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(kinds[row]);
            // The cost depends on the key as well as on the kind, so the key has to be set before
            // it is asked.
            r->SetFieldKey(keys[column]);
            EXPECT_EQ(r->GetEvaluationCost(), costs[row][column]) << kinds[row] << "/" << column;
        }
    }
    auto age = NBCreateDefectRestriction(11);
    age->SetFieldKey(89);
    // The age list costs as much as a plain item list on an own field, 13 in the table above.
    EXPECT_EQ(age->GetEvaluationCost(), 13);
    // Field 300 is still an own field, 301 a custom one.
    EXPECT_EQ(NBDefectEvaluationCost(4, 300), 101);
    // No field at all is priced like a key that is neither own, custom nor event: 15, as for the
    // link key with kind 4.
    EXPECT_EQ(NBDefectEvaluationCost(4, -1), 15);
}

// A scan asks for the first lines of an issue ahead only where the tree
// reads nothing past them; a tree asks for the most any node reads.
TEST(DefectFilterKindTest, RecordReadBytesCoverWhatTheTreeReads) {
    // The full answer is the size of the issue object itself, so it moves with the class and is
    // not a number to maintain here.
    const auto whole = static_cast<uint32_t>(sizeof(CDefect));
    struct Case {
        int16_t kind;
        int32_t field;
        uint32_t bytes;
    };
    const Case cases[] = {
        {9, 6, kRestrictionRecordBytes},     // status
        {9, 5, kRestrictionRecordBytes},     // priority
        {7, 1, kRestrictionRecordBytes},     // number
        {9, 101, whole},                     // assigned users: a list apart
        {9, 301, whole},                     // a custom value
        {7, 306, whole},                     // a custom number
        {4, 54, whole},                      // a reported-by text
        {6, 27, whole},                      // a date
        {9, AssignKey(3), whole},            // an event field
        {10, MakeFieldKey(2001, 1), whole},  // a link attribute
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(c.kind);
        r->SetFieldKey(c.field);
        EXPECT_EQ(r->GetRecordReadBytes(), c.bytes) << c.kind << "/" << c.field;
    }
    CAndRestriction tree;
    // A tree without children starts from the smallest answer, and a status test below it does not
    // raise it.
    EXPECT_EQ(tree.GetRecordReadBytes(), kRestrictionRecordBytes);
    auto status = NBCreateDefectRestriction(9);
    status->SetFieldKey(6);
    tree.AddChild(std::move(status));
    EXPECT_EQ(tree.GetRecordReadBytes(), kRestrictionRecordBytes);
    // The custom number sits three levels down: under an inverting node, under OR, under AND. The
    // larger answer must climb through all of them, or a scan would fetch too little of each issue
    // ahead.
    auto either = std::make_unique<COrRestriction>();
    auto custom = NBCreateDefectRestriction(7);
    custom->SetFieldKey(306);
    auto inverted = std::make_unique<CComplexRestriction>();
    inverted->AddChild(std::move(custom));
    either->AddChild(std::move(inverted));
    tree.AddChild(std::move(either));
    EXPECT_EQ(tree.GetRecordReadBytes(), whole);
}

TEST(DefectFilterKindTest, SetAttributeChecked) {
    nb_lookup_test::NBTestProject project;
    InstallFields(project.lookup);
    // Whether an empty text is refused depends on kind and code: an empty "FROM" is accepted for a
    // version or a date but gives 3 for a number, and an empty "BUTN" gives 3 for a date. Answer 2
    // comes from the definition, as for a "CONT" text on the pop-up 301.
    const struct {
        int16_t kind;
        int32_t key;
        const char* code;
        const char* text;
        int32_t answer;
    } cases[] = {
        {4, 54, "CONT", "x", 0},   {4, 54, "CONT", "", 3},   {4, 39, "CONT", "x", 0},
        {4, 301, "CONT", "x", 2},  {4, 87, "CONT", "x", 0},  {5, 308, "FROM", "", 0},
        {5, 12, "FROM", "1", 0},   {5, 87, "FROM", "1", 2},  {5, 301, "FROM", "1", 2},
        {6, 8, "FROM", "", 0},     {6, 8, "BUTN", "", 3},    {6, 301, "FROM", "1/1/2026", 2},
        {6, 87, "BUTN", "2", 0},   {7, 306, "FROM", "1", 0}, {7, 307, "FROM", "1", 2},
        {7, 1, "FROM", "", 3},     {8, 307, "FROM", "1", 0}, {8, 306, "FROM", "1", 2},
        {9, 6, "LIST", "1", 0},    {9, 301, "LIST", "1", 0}, {9, 305, "LIST", "1", 2},
        {9, 6, "LIST", "", 3},     {10, 86, "BUTN", "1", 0}, {10, 302, "BUTN", "1", 0},
        {10, 301, "BUTN", "1", 2}, {10, 99, "BUTN", "", 3},  {11, 89, "LIST", "1", 0},
    };
    for (const auto& c : cases) {
        // A new restriction per case, so that an attribute set by one case cannot influence the
        // next.
        std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(c.kind);
        r->SetFieldKey(c.key);
        EXPECT_EQ(r->SetAttributeChecked(Code(c.code), CNBString(c.text), &project.lookup),
                  c.answer)
            << c.kind << "/" << c.key << "/" << c.code;
    }
    // An answer other than 0 leaves the restriction as it was.
    auto items = NBCreateDefectRestriction(9);
    // Field 305 is a text field, so the item list is refused with 2 and the id 4 must not have
    // reached the list.
    items->SetFieldKey(305);
    items->SetAttributeChecked(kRestrictionCodeList, CNBString("4"), &project.lookup);
    EXPECT_EQ(static_cast<CItemsRestriction*>(items.get())->GetItemList().GetCount(), 0);
}

TEST(DefectFilterDescriptionTest, ItemListsAndStateSentences) {
    nb_lookup_test::NBTestProject project;
    // Names in a list are separated by "; " and the last is followed by a blank, hence "{Bug;
    // Feature }". The id -2 reads "<Current User>". Where no name can be found, as for key -1,
    // link definition 2002 and field 399, the text stays empty.
    const struct {
        int16_t kind;
        int32_t key;
        const char* code;
        const char* text;
        bool negate;
        const char* expected;
    } cases[] = {
        {9, 4, "LIST", "1,2", false, "Type is in list {Bug; Feature }"},
        {9, 4, "LIST", "2", true, "Type is not in list {Feature }"},
        {9, 6, "LIST", "1,3", false, "Status is in list {Open; Closed }"},
        {9, 301, "LIST", "2", false, "Platform is in list {Windows }"},
        {9, 9, "LIST", "-2", false, "Found By is in list {<Current User> }"},
        {9, -1, "LIST", "1", false, ""},
        {10, 34, "BUTN", "1", false, "Defect has a workaround"},
        {10, 34, "BUTN", "2", false, "Defect does not have a workaround"},
        {10, 99, "BUTN", "2", false, "Customer is not a Beta Test Site"},
        {10, 100, "BUTN", "1", false, "State Attribute is Open"},
        {10, 110, "BUTN", "2", false, "Defect is not a link child"},
        {10, 302, "BUTN", "1", false, "Regression is checked"},
        {10, 302, "BUTN", "2", false, "Regression is not checked"},
        {10, MakeFieldKey(2001, 1), "BUTN", "1", false, "Defect has Duplicate links"},
        {10, MakeFieldKey(2001, 1), "BUTN", "2", false, "Defect does not have Duplicate link"},
        {10, MakeFieldKey(2001, 3), "BUTN", "1", false, "Defect is a Duplicate link parent"},
        {10, MakeFieldKey(2002, 3), "BUTN", "1", false, ""},
        {10, 399, "BUTN", "1", false, ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(c.kind);
        r->SetFieldKey(c.key);
        r->SetAttribute(Code(c.code), CNBString(c.text));
        if (c.kind == kRestrictionItems) {
            // Only items take the flag here; for kind 10 it would replace the state chosen through
            // "BUTN".
            r->SetNegateFlag(c.negate);
        }
        CNBString text;
        r->AppendDescription(text, &project.lookup);
        EXPECT_EQ(Text(text), c.expected) << c.kind << "/" << c.key;
    }
    // A check box or link sentence replaces what the text held; a fixed
    // field's sentence is appended.
    auto box = NBCreateDefectRestriction(10);
    box->SetFieldKey(302);
    CNBString text("before ");
    box->AppendDescription(text, &project.lookup);
    EXPECT_EQ(Text(text), "Regression is checked");
    auto fixed = NBCreateDefectRestriction(10);
    fixed->SetFieldKey(100);
    // The prefix is put back because the check box sentence before it has replaced the whole text.
    text = "before ";
    fixed->AppendDescription(text, &project.lookup);
    EXPECT_EQ(Text(text), "before State Attribute is Open");

    CDefectFilter filter;
    text.Empty();
    filter.AppendFieldName(text, 6, &project.lookup);
    EXPECT_EQ(Text(text), "[Status]");
    text.Empty();
    // Without a lookup there is no name, and then the brackets are left out as well.
    filter.AppendFieldName(text, 6, nullptr);
    EXPECT_EQ(Text(text), "");
}

NBWireBuilder AgeFilterBytes() {
    NBWireBuilder b;
    b.RecordPart(5).Short(1).Text("Age").Long(0).Short(1).Text("");
    // One row follows. The count stands before the rows, so a reader knows how many to expect.
    b.Long(1);
    b.Byte(0).Short(0);
    // Kind 11 goes out as kind 9: key 89, the ids, no dates or field lists.
    b.Short(9).Long(NBKindCode("dfct")).Byte(0).Long(89).Byte(0);
    // Item size 4, two items, then the ids 1 and 2. The row's end follows directly, which is where
    // dates or field lists would show up if they were written.
    b.Long(4).Long(2).Long(1).Long(2);
    b.Short(0).Short(2);
    return b;
}

TEST(DefectFilterWireTest, AgeRowIsWrittenAsItemList) {
    CDefectFilter filter;
    filter.SetRecordID(5);
    filter.SetName("Age");
    auto row = std::make_unique<CFilterRow>();
    auto age = NBCreateDefectRestriction(kRestrictionDateRangeItems);
    age->SetFieldKey(89);
    age->SetAttribute(kRestrictionCodeList, CNBString("1,2"));
    // The restriction gets field lists on purpose: if the writer sent them, the byte comparison
    // below would differ.
    CAdvDynamicArray fields(4);
    fields.ParseCommaList("307");
    static_cast<CDefectDateRangeItemsRestriction*>(age.get())->SetFieldLists(&fields, &fields);
    row->m_pRestriction = std::move(age);
    ASSERT_TRUE(filter.InsertRow(1, std::move(row)));

    CNBReqBuffer buffer;
    ASSERT_TRUE(filter.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), AgeFilterBytes().Bytes());

    CDefectFilter read;
    AgeFilterBytes().LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    ASSERT_EQ(read.GetRowCount(), 1);
    const CFieldRestriction* got = read.GetRow(1)->m_pRestriction.get();
    // The age list derives from the item list, so this check passes for both classes. The next
    // one, which must give null, is what proves that the row was read back as a plain list.
    EXPECT_NE(dynamic_cast<const CDefectItemsRestriction*>(got), nullptr);
    EXPECT_EQ(dynamic_cast<const CDefectDateRangeItemsRestriction*>(got), nullptr);
    EXPECT_EQ(got->GetFieldKey(), 89);

    // The clone is made through the same wire format, so its name and its row must survive the
    // round trip.
    std::unique_ptr<CFilter> clone = filter.CloneFilter();
    ASSERT_NE(dynamic_cast<CDefectFilter*>(clone.get()), nullptr);
    EXPECT_EQ(Text(clone->GetName()), "Age");
    EXPECT_EQ(clone->GetRowCount(), 1);
}

TEST(DefectFilterWireTest, BadInputIsRefused) {
    // The filter's own members up to the rows are valid and shared, so what is refused further
    // down is the row data.
    NBWireBuilder header;
    header.RecordPart(5).Short(1).Text("Age").Long(0).Short(1).Text("");
    NBWireBuilder kind11 = header;
    kind11.Long(1).Byte(0).Short(0).Short(11).Long(NBKindCode("dfct")).Byte(0).Long(89).Byte(0);
    kind11.Long(4).Long(0).Short(0).Short(2);
    NBWireBuilder unknown = header;
    // Kind 12 lies just past the last one the factory knows; no restriction can be made for it, so
    // the row cannot be read.
    unknown.Long(1).Byte(0).Short(0).Short(12).Long(NBKindCode("dfct")).Byte(0).Long(1).Byte(0);
    unknown.Short(0).Short(2);
    NBWireBuilder hugeItems = header;
    hugeItems.Long(1).Byte(0).Short(0).Short(9).Long(NBKindCode("dfct")).Byte(0).Long(6).Byte(0);
    // The list claims a million ids of 4 bytes, 4,000,000 bytes in all, while just the 4 bytes of
    // the row's end follow. The reader must refuse the count instead of relying on it.
    hugeItems.Long(4).Long(1000000).Short(0).Short(2);
    std::vector<uint8_t> truncated = AgeFilterBytes().Bytes();
    // The last 6 bytes are the two shorts that end the row and half of the second id, so the data
    // breaks off inside the item list.
    truncated.resize(truncated.size() - 6);
    NBWireBuilder cut;
    cut.Append(truncated);
    for (const NBWireBuilder* bytes : {&unknown, &hugeItems, &cut}) {
        CNBReqBuffer buffer;
        bytes->LoadInto(buffer);
        CDefectFilter read;
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(buffer));
        // A refused filter must also be left without rows, not with those read before the error.
        EXPECT_EQ(read.GetRowCount(), 0);
    }
    // Kind 11 on the wire is created as the age list and read as a list.
    CNBReqBuffer buffer;
    kind11.LoadInto(buffer);
    CDefectFilter read;
    EXPECT_TRUE(read.ReadMembersFromReqBuffer(buffer));
}

TEST(DefectFilterTest, ImportCodes) {
    // The access column is checked for the other codes too: 'NAME' with an empty text answers 3
    // but leaves the sharing alone, and an unknown code changes nothing about it.
    const struct {
        const char* code;
        const char* text;
        int32_t answer;
        int16_t access;
    } cases[] = {
        {"SHAR", "0", 0, kFilterSharedWithEveryone},  // any text at all
        {"SHAR", "no", 0, kFilterSharedWithEveryone},   {"SHAR", "", 3, kFilterPrivate},
        {"NAME", "Open", 0, kFilterSharedWithEveryone}, {"NAME", "", 3, kFilterSharedWithEveryone},
        {"DESC", "mine", 0, kFilterSharedWithEveryone}, {"OWNR", "3", 2, kFilterSharedWithEveryone},
    };
    for (const auto& c : cases) {
        // A new filter per case, as the expected access of the unrelated codes is the one a filter
        // starts with.
        CDefectFilter filter;
        EXPECT_EQ(filter.GetFilterType(), 1);
        EXPECT_EQ(filter.SetFieldFromImportCode(Code(c.code), CNBString(c.text)), c.answer)
            << c.code << "/" << c.text;
        EXPECT_EQ(filter.GetAccessStat(), c.access) << c.code << "/" << c.text;
    }
    CDefectFilter filter;
    filter.SetFieldFromImportCode(NBKindCode("NAME"), CNBString("Open"));
    filter.SetFieldFromImportCode(NBKindCode("DESC"), CNBString("mine"));
    EXPECT_EQ(Text(filter.GetName()), "Open");
    EXPECT_EQ(Text(filter.GetDescription()), "mine");
}

TEST(DefectFilterTest, HiddenFieldsListAndMatching) {
    nb_lookup_test::NBTestProject project;
    CDefectFilter filter;
    auto status = filter.CreateRestrictionForField(6, &project.lookup);
    status->SetFieldKey(6);
    status->SetAttribute(kRestrictionCodeList, CNBString("4"));
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(status);
    ASSERT_TRUE(filter.InsertRow(1, std::move(row)));
    auto notes = filter.CreateRestrictionForField(87, &project.lookup);
    notes->SetFieldKey(87);
    notes->SetAttribute(kRestrictionCodeContains, CNBString("zzz"));
    row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(notes);
    // The notes do not contain "zzz", so with NOT this row matches the full issue. The first row
    // alone then decides the answers below.
    row->m_bNot = true;
    ASSERT_TRUE(filter.InsertRow(2, std::move(row)));

    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    EXPECT_TRUE(filter.Matches(*issue, kBob, &project.lookup));
    // Status 1 fails the first row while the second still matches. The answer false shows that
    // rows joined by the default connector must both hold.
    issue->SetCurrentState(1);
    EXPECT_FALSE(filter.Matches(*issue, kBob, &project.lookup));

    EXPECT_FALSE(filter.UsesHiddenField(nullptr));
    CFieldSecurityList security;
    EXPECT_FALSE(filter.UsesHiddenField(&security));
    // Field 87 belongs to the second row, so the search has to go on past the first row to find
    // it.
    security.SetAccessLevel(87, kFieldSecurityEdit, kFieldAccessHidden);
    EXPECT_TRUE(filter.UsesHiddenField(&security));

    CDefectFilterList list(7);
    EXPECT_EQ(list.GetItemKind(), kItemKindDefectFilter);
    // CreateItem returns a plain pointer that the caller must own; the smart pointer takes it over
    // at once.
    std::unique_ptr<CItemToZaziz> item(list.CreateItem());
    EXPECT_NE(dynamic_cast<CDefectFilter*>(item.get()), nullptr);
    std::unique_ptr<CItemToZazizList> empty = list.CreateEmptyList();
    ASSERT_NE(dynamic_cast<CDefectFilterList*>(empty.get()), nullptr);
    // The owner value 7 has to carry over to the empty list, so that filters put into it stay with
    // the same owner.
    EXPECT_EQ(empty->GetOwnerValue(), 7);
}

}  // namespace
