/*
 * Runs CHVLookup through its wire format in both directions, its label and definition searches,
 * its dropdown and listbox fillers, and its time conversions. Most tests build a lookup, hand it
 * lists as owned (flag true) or borrowed (flag false), and compare the outcome with literal bytes
 * or literal pairs of id and text. A subclass supplies label expansion and a version list where a
 * filler needs them. The time tests run in a fixture that fixes the process time zone, so the
 * local mode gives the same hours on any machine.
 */
#include "model/fields/hv_lookup.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/fields/wire_test_bytes.h"

namespace {

// A lookup that expands label macros as the project lookup does, and holds
// a version list.
class CProjectLikeLookup : public CHVLookup {
public:
    CProjectLikeLookup() : m_versions(NBKindCode("vrsn"), 0) {}
    // The token list is a local built anew on each call, so no cached copy can fall behind the
    // labels the lookup holds.
    void ReplaceLabelMacros(CNBString& text) const override {
        CFieldDisplayNameLookupList tokens;
        BuildFieldLabelTokens(tokens);
        tokens.ReplaceTokens(text);
    }
    // The method is const but hands out a mutable list, hence the cast. The list remains a member
    // of the lookup, so callers must neither delete it nor keep it longer than the lookup.
    CItemToZazizList* GetListByCode(int32_t code) const override {
        return code == NBKindCode("vrsn") ? const_cast<CFieldItemNameList*>(&m_versions) : nullptr;
    }
    CFieldItemNameList m_versions;
};

// The definition is made by the list and the tests never delete the returned pointer; it serves
// for later changes such as a new position or entity type. The name and the code each fill two
// arguments. The next to last argument depends on the field id: 301 gives 1, 45 gives -1.
CNBFieldDefinition* AddField(CNBFieldDefinitionList& list, int32_t recordId, int32_t owner,
                             int16_t fieldId, const char* code, const char* name, int16_t control) {
    CNBFieldDefinition* definition =
        list.CreateDefinition(kRecordKindDefect, owner, fieldId, code, 15, name, name, code,
                              control, 0, true, false, true, 0, -1, fieldId > 300 ? 1 : -1, true);
    definition->SetRecordID(recordId);
    return definition;
}

// A null lookup is written as a single long -1 with nothing after it. Reading that message answers
// false and must leave the receiving lookup as it was.
TEST(CHVLookup, MissingLookupIsMinusOneAlone) {
    CNBReqBuffer written;
    ASSERT_TRUE(CHVLookup::WriteToReqBuffer(nullptr, written));
    EXPECT_EQ(WrittenBody(written), CWireBytes().L(-1).Bytes());

    CHVLookup lookup;
    lookup.SetNameFormat(3);
    auto labels = std::make_unique<CFieldDisplayNameList>();
    // Taken before release() empties the smart pointer, so the last check can show that the very
    // same list is still held.
    const CFieldDisplayNameList* kept = labels.get();
    lookup.SetLabels(labels.release(), true);
    written.RewindToBody();
    EXPECT_FALSE(lookup.ReadFromReqBuffer(written));
    EXPECT_EQ(lookup.GetNameFormat(), 3);
    EXPECT_EQ(lookup.GetLabels(), kept);
}

TEST(CHVLookup, GoldenBytesBothWays) {
    CHVLookup lookup;
    lookup.SetNameFormat(2);
    auto labels = std::make_unique<CFieldDisplayNameList>();
    labels->AddLabel(26001, "Bug");
    lookup.SetLabels(labels.get(), false);
    CRelationalFieldRecordList relations;
    lookup.SetRelationalFieldRecords(&relations, false);
    lookup.SetTimeZone(CHVLookup::kTimeModeFixedOffset, 3600);  // not sent

    CNBReqBuffer written;
    ASSERT_TRUE(lookup.WriteToReqBuffer(written));
    CWireBytes golden;
    // In order: lookup id 0, name format 2, flag 1 with a list of one label, flag 0 for no
    // definitions, flag 1 with a relation list of count 0. An empty list is thus sent differently
    // from a missing one.
    golden.L(0).S(2).B(1).L(1).Record(26001).Str("Bug").B(0).B(1).L(0);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());
    // Labels and relations are declared after the lookup and so are destroyed before it; letting
    // go here means it holds no pointer to them by then.
    lookup.ReleaseBorrowedLists();
    EXPECT_EQ(lookup.GetLabels(), nullptr);

    // The sender's id, and a definition list this time.
    CNBFieldDefinitionList definitions;
    AddField(definitions, 40, 0, 2, "SUMM", "Summary", kFieldControlEdit);
    CNBReqBuffer defs;
    definitions.WriteToReqBuffer(defs);
    // The definition list's own output is spliced in between hand-written bytes, so this test does
    // not depend on the layout of a single definition.
    std::vector<uint8_t> defBytes = WrittenBody(defs);
    CNBReqBuffer in;
    CWireBytes head;
    // Lookup id 9, name format 1, one label, then flag 1 announcing the definitions that follow.
    // The tail's 0 says that no relations come after them.
    head.L(9).S(1).B(1).L(1).Record(26003).Str("Bugs").B(1);
    CWireBytes tail;
    tail.B(0);
    in.AppendBytes(head.Bytes().data(), static_cast<int32_t>(head.Size()));
    in.AppendBytes(defBytes.data(), static_cast<int32_t>(defBytes.size()));
    in.AppendBytes(tail.Bytes().data(), static_cast<int32_t>(tail.Size()));
    in.RewindToBody();

    CHVLookup read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetLookupId(), 9);
    EXPECT_EQ(read.GetNameFormat(), 1);
    CNBString text;
    // Base 26000 and offset 3 lead to label 26003, the one carried by the message.
    EXPECT_TRUE(read.GetFieldLabel(text, 26000, 3));
    EXPECT_STREQ(text.GetText(), "Bugs");
    const CNBFieldDefinition* summary = read.FindFieldDefinition(kRecordKindDefect, 0, 2);
    ASSERT_NE(summary, nullptr);
    EXPECT_STREQ(summary->GetFieldCode().GetText(), "SUMM");
    EXPECT_EQ(read.GetRelationalFieldRecords(), nullptr);
    bool found = false;
    // The code is found although it is wrapped in percent signs and the definition stores plain
    // SUMM. The answer is the field id 2, not the record id 40.
    EXPECT_EQ(read.FindFieldKeyByCode("%SUMM%", true, found), 2);
    EXPECT_TRUE(found);
}

TEST(CHVLookup, BadMessagesLeaveTheLookupUnchanged) {
    // Each message fails at a different depth. The second announces five labels and carries one,
    // the third passes two empty flags before a count of -3, and the last two end right after the
    // format and right after the id.
    const std::vector<CWireBytes> cases = {
        CWireBytes().L(0).S(1).B(2),                          // unknown flag
        CWireBytes().L(0).S(1).B(1).L(5).Record(1).Str("a"),  // short label list
        CWireBytes().L(0).S(1).B(0).B(0).B(1).L(-3),
        CWireBytes().L(0).S(1),
        CWireBytes().L(0),
    };
    for (const CWireBytes& bytes : cases) {
        CHVLookup lookup;
        // The format differs from the 1 sent in the first four messages, so a read that assigned
        // members as it went along would be noticed.
        lookup.SetNameFormat(4);
        CNBReqBuffer in;
        bytes.LoadInto(in);
        EXPECT_FALSE(lookup.ReadFromReqBuffer(in));
        EXPECT_EQ(lookup.GetNameFormat(), 4);
        EXPECT_EQ(lookup.GetLabels(), nullptr);
        EXPECT_EQ(lookup.GetFieldDefinitions(), nullptr);
    }
}

TEST(CHVLookup, WithoutListsEverythingAnswersNothing) {
    CHVLookup lookup;
    // Starts filled so that the check below shows a failed label search clearing the caller's
    // text.
    CNBString text("old");
    EXPECT_FALSE(lookup.GetFieldLabel(text, kLabelIdNotSet, 0));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(lookup.FindFieldDefinitionByKey(kRecordKindDefect, 2), nullptr);
    EXPECT_EQ(lookup.FindFieldDefinitionByPosition(kRecordKindDefect, 0, 1), nullptr);
    EXPECT_EQ(lookup.CountCustomFieldsOfOwner(kRecordKindDefect, 0), 0);
    // Starts true, so a false afterwards can only have been set by the search.
    bool found = true;
    EXPECT_EQ(lookup.FindFieldKeyByCode("SUMM", false, found), 0);
    EXPECT_FALSE(found);
    EXPECT_FALSE(lookup.GetFieldLabelText(2, text));
    EXPECT_EQ(lookup.GetListByCode(NBKindCode("vrsn")), nullptr);
}

// The choices are numbered from 1. A number out of range gives null, except for phone types, where
// the caller's fallback text comes back. The numbers tested sit at the edges: 5 is still a phone
// type and 6 is not, 11 is still a date range and 12 is not.
TEST(CHVLookup, NamesOfFixedChoices) {
    EXPECT_STREQ(CHVLookup::GetPhoneTypeName(5, "?"), "Mobile");
    for (int32_t outside : {0, 6, -1}) {
        EXPECT_STREQ(CHVLookup::GetPhoneTypeName(outside, "fallback"), "fallback");
    }
    EXPECT_STREQ(CHVLookup::GetMailTransportName(2), "MAPI");
    EXPECT_EQ(CHVLookup::GetMailTransportName(4), nullptr);
    EXPECT_STREQ(CHVLookup::GetPeriodUnitName(4), "Years");
    EXPECT_EQ(CHVLookup::GetPeriodUnitName(0), nullptr);
    EXPECT_STREQ(CHVLookup::GetDateRangeName(7), "Last Week to Date");
    EXPECT_STREQ(CHVLookup::GetDateRangeName(11), "Last Year to Date");
    EXPECT_EQ(CHVLookup::GetDateRangeName(12), nullptr);
}

TEST(CHVLookup, FixedFillers) {
    CNBDropdownData colors;
    CHVLookup::FillColorDropdown(colors, 8421504);
    const Entries expectedColors = {
        {0, "Black"},        {128, "Navy"},         {255, "Blue"},        {32768, "Green"},
        {32896, "Teal"},     {65280, "Lime"},       {65535, "Aqua"},      {8388608, "Maroon"},
        {8388736, "Purple"}, {8421376, "Olive"},    {8421504, "Gray"},    {12632256, "Silver"},
        {16711680, "Red"},   {16711935, "Fuchsia"}, {16776960, "Yellow"}, {16777215, "White"},
    };
    EXPECT_EQ(EntriesOf(colors), expectedColors);
    // The selection is a position counted from 1, not an id: Gray, id 8421504, is the eleventh
    // entry.
    EXPECT_EQ(colors.GetSelection(), 11);

    CNBDropdownData styleColors;
    CHVLookup::FillStyleColorDropdown(styleColors);
    // The sixteen colors plus the entry with id -1 in front.
    ASSERT_EQ(styleColors.GetCount(), 17);
    EXPECT_EQ(EntriesOf(styleColors)[0], (std::pair<int32_t, std::string>{-1, "<use xsl>"}));
    EXPECT_EQ(styleColors.GetSelection(), -1);

    CNBDropdownData zones;
    CHVLookup::FillTimeZoneDropdown(zones, -18000);
    Entries zoneItems = EntriesOf(zones);
    ASSERT_EQ(zoneItems.size(), 30u);
    EXPECT_EQ(zoneItems.front(),
              (std::pair<int32_t, std::string>{-43200, "(GMT -12:00) Eniwetok, Kwajalein"}));
    EXPECT_EQ(zoneItems[4].second, "(GMT -8:00) Pacific Time (US &amp; Canada); Tijuana");
    EXPECT_EQ(zoneItems[9].first, -12600);
    EXPECT_EQ(zoneItems.back().first, 43200);
    // Offsets are seconds, so -18000 is GMT -5:00. Whole hours from -12 to -5 make it the eighth
    // entry.
    EXPECT_EQ(zones.GetSelection(), 8);
    // Strictly ascending, which also rules out two entries with the same offset, since the offset
    // is the id a selection is looked up by.
    for (size_t i = 1; i < zoneItems.size(); ++i) {
        EXPECT_LT(zoneItems[i - 1].first, zoneItems[i].first);
    }

    // These fillers share one signature, so a table of function pointers can drive them. Ids need
    // not be contiguous: the chart types skip 5 and 6, which puts id 7 at position 5.
    struct Filler {
        void (*fill)(CNBDropdownData&, int32_t);
        Entries expected;
    };
    const std::vector<Filler> fillers = {
        {CHVLookup::FillChartTypeDropdown,
         {{1, "Pie"},
          {2, "3DPie"},
          {3, "Bar"},
          {4, "3DBar"},
          {7, "Area"},
          {8, "3DArea"},
          {9, "Line"},
          {10, "3DLine"}}},
        {CHVLookup::FillFontFamilyDropdown,
         {{-1, "<use xsl>"},
          {0, "Serif"},
          {1, "Sans Serif"},
          {2, "Cursive"},
          {3, "Monospace"},
          {4, "Fantasy"}}},
        {CHVLookup::FillVerticalAlignmentDropdown,
         {{-1, "<use xsl>"}, {0, "Top"}, {1, "Middle"}, {2, "Bottom"}, {3, "Baseline"}}},
        {CHVLookup::FillMailTransportDropdown, {{1, "SMTP"}, {2, "MAPI"}, {3, "Other"}}},
    };
    for (const Filler& filler : fillers) {
        CNBDropdownData d;
        filler.fill(d, kLookupNoSelection);
        EXPECT_EQ(EntriesOf(d), filler.expected);
    }
    CNBDropdownData weights;
    CHVLookup::FillFontWeightDropdown(weights, 8);
    EXPECT_EQ(weights.GetCount(), 10);
    EXPECT_EQ(EntriesOf(weights).back(), (std::pair<int32_t, std::string>{8, "900"}));
    // Id 8 is the last of ten entries, so id and position differ by two here.
    EXPECT_EQ(weights.GetSelection(), 10);
}

// Entries carry the record id, not the field id, and come out ordered by text: record 43 precedes
// 42 because %Z_PCT% sorts before %Z_ROOT%. Percent signs are added around a plain code but not
// doubled on one that has them. The field without a code is left out.
TEST(CHVLookup, PlaceholderListNamesEveryCodedField) {
    CProjectLikeLookup lookup;
    // The default labels are needed for %DFUS_L% in a field name to expand to "Defect".
    lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
    auto definitions = std::make_unique<CNBFieldDefinitionList>();
    AddField(*definitions, 40, 0, 2, "SUMM", "Summary", kFieldControlEdit);
    AddField(*definitions, 41, 0, 45, "", "Has Attachments", kFieldControlCheckBox);
    AddField(*definitions, 42, 0, 301, "Z_ROOT", "%DFUS_L% Root Cause", kFieldControlPopup);
    AddField(*definitions, 43, 0, 302, "%Z_PCT%", "Percent", kFieldControlEdit);
    CNBFieldDefinition* other = AddField(*definitions, 44, 0, 5, "PRIO", "Priority", 1);
    // AddField makes every definition a defect field; changing the type keeps this one out of the
    // defect list although it has a code.
    other->SetEntityType(NBKindCode("task"));
    lookup.SetFieldDefinitions(definitions.release(), true);

    CNBDropdownData placeholders;
    lookup.FillPlaceholderDropdown(kRecordKindDefect, placeholders);
    EXPECT_EQ(EntriesOf(placeholders), (Entries{{40, "%SUMM% --- Summary"},
                                                {43, "%Z_PCT% --- Percent"},
                                                {42, "%Z_ROOT% --- Defect Root Cause"}}));
}

TEST(CHVLookup, CustomFieldValueFillers) {
    CProjectLikeLookup lookup;
    auto labels = std::make_unique<CFieldDisplayNameList>();
    // This label becomes the text of the entry with id 0 in the fillers below.
    labels->AddLabel(kLabelIdNotSet, "<nothing>");
    lookup.SetLabels(labels.release(), true);
    auto definitions = std::make_unique<CNBFieldDefinitionList>();
    CNBFieldDefinition* popup =
        AddField(*definitions, 50, 0, 301, "Z_OS", "OS", kFieldControlPopup);
    popup->AddPopupItem(new CFieldItemName("Linux", 1, 7));
    popup->AddPopupItem(new CFieldItemName("BSD", 2, 9));
    // No popup items are added to this field. Its values come from the version list that the
    // subclass returns for its kind code.
    CNBFieldDefinition* version =
        AddField(*definitions, 51, 0, 302, "Z_FIX", "Fixed", kFieldControlVersionPopup);
    // The filler by position finds the field through this number rather than through field id 302.
    version->SetPosition(2);
    lookup.SetFieldDefinitions(definitions.release(), true);
    lookup.m_versions.AddNewItem("1.0", 1, 100);
    lookup.m_versions.AddNewItem("2.0", 2, 200);

    CNBDropdownData all;
    // The two flags put "do not change" (-1) and "not set" (0) ahead of the field's own values. Id
    // 9 therefore lands at position 4 of -1, 0, 7, 9.
    lookup.FillCustomFieldValueDropdown(all, popup, 9, true, true);
    EXPECT_EQ(EntriesOf(all),
              (Entries{{-1, "<Do not change>"}, {0, "<nothing>"}, {7, "Linux"}, {9, "BSD"}}));
    EXPECT_EQ(all.GetSelection(), 4);

    CNBDropdownData plain;
    lookup.FillCustomFieldValueDropdown(plain, popup, -1, false, true);
    EXPECT_EQ(plain.GetSelection(), 1);  // -1 without "do not change" selects not set

    CNBDropdownData versions;
    // With both flags false only the versions remain, and id 200 is at position 2.
    lookup.FillCustomFieldValueDropdownByPosition(versions, 2, 200, false, false);
    EXPECT_EQ(EntriesOf(versions), (Entries{{100, "1.0"}, {200, "2.0"}}));
    EXPECT_EQ(versions.GetSelection(), 2);

    CAdvDynamicArray selected(4);
    selected.AddUnique(0);
    selected.AddUnique(9);
    CNBListboxData listbox;
    // The listbox can have several entries selected, so it takes an array of ids. Those in the
    // array, 0 and 9, come back with kind 1 and the others with 0.
    lookup.FillCustomFieldValueListbox(listbox, popup, &selected, true, true);
    std::vector<std::pair<int32_t, int16_t>> kinds;
    for (int32_t i = 1; i <= listbox.GetCount(); ++i) {
        int32_t id = 0;
        int16_t kind = 0;
        listbox.GetItem(i, &id, &kind, nullptr);
        kinds.emplace_back(id, kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::pair<int32_t, int16_t>>{{-1, 0}, {0, 1}, {7, 0}, {9, 1}}));
}

// Pins the process time zone for one test and puts the old one back.
class CHVLookupTime : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // An unset TZ and an empty one are different states, so whether it existed is remembered
        // apart from its text.
        m_bHadZone = old != nullptr;
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // has run.
        m_strOldZone = old ? old : "";
        // The rule is spelled out in full, so no time zone database is needed: five hours behind
        // UTC, with daylight saving from the second Sunday in March to the first Sunday in
        // November.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // Makes the C library take up the changed variable; TearDown needs the same call after
        // restoring it.
        tzset();
    }
    void TearDown() override {
        if (m_bHadZone) {
            setenv("TZ", m_strOldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // A January date keeps daylight saving out, so the pinned zone is exactly five hours behind.
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    static CHVDateTime At(int16_t hour, int16_t minute = 0) {
        CHVDateTime value;
        EXPECT_TRUE(value.SetDateTime(2004, 1, 15, hour, minute, 0));
        return value;
    }

    bool m_bHadZone = false;
    std::string m_strOldZone;
};

// Each case converts a stored hour to the user's and back. With offset -18000, 17:00 becomes
// 12:00; mode none ignores the same offset and keeps 17:00.
TEST_F(CHVLookupTime, ConversionsByMode) {
    struct Case {
        int16_t mode;
        int32_t offset;
        int32_t storedHour;
        int32_t userHour;
    };
    const std::vector<Case> cases = {
        {CHVLookup::kTimeModeFixedOffset, -18000, 17, 12},
        {CHVLookup::kTimeModeFixedOffset, 19800, 17, 22},  // +5:30 lands on 22:30
        {CHVLookup::kTimeModeNone, -18000, 17, 17},
        {CHVLookup::kTimeModeLocal, 0, 17, 12},  // the pinned zone, EST in January
    };
    for (const Case& c : cases) {
        CHVLookup lookup;
        lookup.SetTimeZone(c.mode, c.offset);
        CHVDateTime shown;
        lookup.ConvertToUserTime(At(static_cast<int16_t>(c.storedHour)), shown);
        EXPECT_EQ(shown.GetHour(), c.userHour) << c.mode << "/" << c.offset;
        CHVDateTime back;
        lookup.ConvertToStoredTime(shown, back);
        // Comparing whole values rather than hours also catches a lost half hour in the +5:30
        // case.
        EXPECT_EQ(back.GetValue(), At(static_cast<int16_t>(c.storedHour)).GetValue());
    }

    CHVLookup lookup;
    lookup.SetTimeZone(CHVLookup::kTimeModeFixedOffset, -18000);
    CHVDateTime unset;
    // Holds a real time beforehand, so the check shows that an unset input clears the output
    // instead of leaving it alone.
    CHVDateTime result = At(3);
    lookup.ConvertToUserTime(unset, result);
    EXPECT_FALSE(result.IsSet());
    result = At(3);
    lookup.ConvertToStoredTime(unset, result);
    EXPECT_FALSE(result.IsSet());
}

TEST_F(CHVLookupTime, EnteredTimesFollowTheDisplayOption) {
    CHVLookup lookup;
    lookup.SetTimeZone(CHVLookup::kTimeModeFixedOffset, 3600);  // not used for entered times
    int16_t option = 0;
    // The lookup is given the address, not the value, so the assignments to option below take
    // effect without another call. The variable has to stay alive for as long as conversions read
    // it.
    lookup.SetDisplayTimeOption(&option);
    CHVDateTime stored;
    // Option 0 reads noon as local time in the pinned zone, giving 17:00; option 1 stores noon
    // unchanged. Option 2 yields an unset time, even though the output still held the previous
    // result.
    lookup.ConvertEnteredTime(At(12), stored);
    EXPECT_EQ(stored.GetHour(), 17);
    option = 1;
    lookup.ConvertEnteredTime(At(12), stored);
    EXPECT_EQ(stored.GetHour(), 12);
    option = 2;
    lookup.ConvertEnteredTime(At(12), stored);
    EXPECT_FALSE(stored.IsSet());
}

}  // namespace
