/*
 * Tests how events are read, written, compared, filled, checked and described through field keys,
 * each key joining an event definition with a field number. Project builds the workflow and field
 * definitions and hands them to the lookup; History owns a list of events and indexes it, after
 * which values are fetched by key as plain values, list cells or wire bytes. Other tests work on
 * single events: text goes in by key, defaults are applied, and the results are read back from the
 * event or its custom value list. The text tests compare an event with a copy of it made through a
 * request buffer. Positions in the lists and arrays start at 1.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/record_list.h"

namespace {

using nb_lookup_test::AddTestField;

// Events of the project: 1 Assign (assigns, -> 2), 2 Close (-> 3) and
// 3 Resolve (-> 2 or 3, time, release notes, attachments). Events 1 and 3
// have the seven fixed fields; event 3 adds custom fields 302 check box
// (position 1), 301 pop-up (2), 303 integer (3), 304 decimal (4),
// 305 date (5), 306 date-time (6).
constexpr int32_t kAssignEvent = 1, kCloseEvent = 2, kResolve = 3, kUnknownEvent = 9;
// An event's custom value list is addressed by these record ids, while field keys carry the
// numbers 301 to 306. The tests use both: text set under Key(kResolve, 303) is read back with
// kCountRid.
constexpr int32_t kCauseRid = 7301, kVerifiedRid = 7302, kCountRid = 7303, kCostRid = 7304,
                  kDueRid = 7305, kSeenRid = 7306;
// Indexed directly by field number, so slot 0 is a filler that the loop from 1 to 7 never reads.
const char* const kFixedNames[] = {"",      "By",    "Date",     "Notes",
                                   "Hours", "State", "Assigned", "Release"};

int32_t Key(int32_t definition, int32_t number) {
    return MakeFieldKey(definition, number);
}

// Each test gets its own Project, so changing a default, a required flag or an active flag in one
// test can't reach another.
struct Project {
    nb_lookup_test::NBTestProject p;
    // The constructor hands this list to the lookup, and the raw pointer is kept so that Field()
    // can still reach the definitions. Nothing in this struct deletes it.
    CNBFieldDefinitionList* fields = new CNBFieldDefinitionList;

    Project() {
        CEventDefinition* resolve = p.workflow.Event(kResolve, "Resolve", {2, 3});
        resolve->SetTimeTracking(true);
        resolve->SetIncludeInReleaseNotes(true);
        resolve->SetAllowAttachments(true);
        // Close gets no field definitions at all. The record ids come out as 101 to 107 and 301 to
        // 307, so id 301 is the "By" field of Resolve and not custom field number 301, whose id is
        // 7301.
        for (int32_t definition : {kAssignEvent, kResolve}) {
            for (int16_t n = 1; n <= 7; ++n) {
                AddTestField(*fields, definition * 100 + n, definition, n, "", kFixedNames[n],
                             kFixedNames[n], kFieldControlNone, kFieldValueText, n);
            }
        }
        // The last argument is the position. Cause has 2 and Verified has 1, so 302 comes before
        // 301 in the detail text, the change text and the list of missing fields, although its
        // number is higher.
        CNBFieldDefinition* cause =
            AddTestField(*fields, kCauseRid, kResolve, 301, "CAUS", "Cause", "Cause",
                         kFieldControlPopup, kFieldValueInteger, 2);
        cause->CreateItemList();
        // Stored values are the item numbers: "1" is shown as Typo and "2" as Logic. The detail
        // test uses "7", which matches no item, to get "<not set>".
        cause->AddPopupItem(new CFieldItemName("Typo", 1, 1));
        cause->AddPopupItem(new CFieldItemName("Logic", 2, 2));
        AddTestField(*fields, kVerifiedRid, kResolve, 302, "VERI", "Verified", "Verified",
                     kFieldControlCheckBox, kFieldValueText, 1);
        AddTestField(*fields, kCountRid, kResolve, 303, "CNT", "Count", "Count", kFieldControlEdit,
                     kFieldValueInteger, 3);
        AddTestField(*fields, kCostRid, kResolve, 304, "COST", "Cost", "Cost", kFieldControlEdit,
                     kFieldValueDecimal, 4);
        AddTestField(*fields, kDueRid, kResolve, 305, "DUE", "Due", "Due", kFieldControlDate,
                     kFieldValueText, 5);
        // Due and Seen share the date control and differ by value type. That decides whether the
        // time of day is kept: a default of 1 gives Due midnight, but gives Seen the full time.
        AddTestField(*fields, kSeenRid, kResolve, 306, "SEEN", "Seen", "Seen", kFieldControlDate,
                     kFieldValueDateTime, 6);
        p.lookup.SetFieldDefinitions(fields, true);
    }
    const CWorkflow* Workflow() { return &p.workflow.Workflow(); }
    // Returns the definition that the lookup also uses, not a copy, so a test can change it after
    // construction and the next call on an event sees the change.
    CNBFieldDefinition* Field(int32_t definition, int32_t number) {
        return fields->FindField(kRecordKindDefect, definition, number);
    }
};

// Owns the events of one list.
struct History {
    CDefectEventList list;
    // The list is given raw pointers, and these entries keep the events alive. Growing the vector
    // moves the unique_ptrs but not the events, so pointers returned by Add stay valid.
    std::vector<std::unique_ptr<CDefectEvent>> owned;

    // The raw pointer has to be taken before the move, which leaves the local unique_ptr empty. It
    // is valid as long as the History is, and callers use it to fill in the event after it has
    // joined the list.
    CDefectEvent* Add(int32_t definition, int32_t user, CHVDate date) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(definition);
        event->SetUserID(user);
        event->SetDate(date);
        CDefectEvent* raw = event.get();
        list.AppendEvent(raw);
        owned.push_back(std::move(event));
        return raw;
    }
    // Run this after the last Add and before looking up by key. A later change to an event already
    // in the list needs no second run: the wire test replaces the notes after indexing and expects
    // the new text.
    void Index(const CWorkflow* workflow) { list.RecalculateEventSummary(*workflow, 2); }
};

// ---------------------------------------------------------------- by key

class EventFieldValuesTest : public ::testing::Test {
protected:
    // The first Resolve event is a decoy: its "old" notes must never come back. The Assign event
    // added last has the latest date of all, so a lookup that took the last event of the list,
    // without looking at its definition, would fail too.
    void SetUp() override {
        history.Add(kResolve, 2, CHVDate(2026, 5, 1))->SetNotes("old");
        latest = history.Add(kResolve, 1, CHVDate(2026, 6, 2));
        latest->SetNotes("Fixed the parser");
        latest->SetTimeSpent(1.5);
        latest->SetResultingState(3);
        latest->SetReleaseVersion("1.10");
        latest->AddAssignedUser(2);
        latest->AddAssignedUser(1);
        // Selects "Logic". The value is kept as text, so the tests read it back as "2".
        latest->SetCustomFieldInt(&project.p.lookup, 301, 2);
        history.Add(kAssignEvent, 2, CHVDate(2026, 6, 3));
        history.Index(project.Workflow());
    }

    Project project;
    History history;
    // Points at an event owned by history, so it must not be used beyond the fixture's life.
    CDefectEvent* latest = nullptr;
};

TEST_F(EventFieldValuesTest, ValuesByKeyFromTheLatestEventOfTheDefinition) {
    const CHVLookup* lookup = &project.p.lookup;
    struct Case {
        int32_t key;
        bool answer;
        int32_t kind;
        int32_t number;
        std::string text;
    };
    // For a custom field with a value, the number is the field key itself and the text is the
    // stored value. A key without an event still answers true with 0 or an empty text, whereas an
    // existing custom field that the event leaves unset answers false, as do the field numbers 0
    // and 8, which lie outside the fixed range.
    const Case cases[] = {
        {Key(kResolve, 1), true, NBKindCode("user"), 1, ""},
        {Key(kResolve, 3), true, 13, 0, "Fixed the parser"},
        {Key(kResolve, 5), true, NBKindCode("wste"), 3, ""},
        {Key(kResolve, 7), true, 13, 0, "1.10"},
        {Key(kResolve, 301), true, 43, Key(kResolve, 301), "2"},
        // the event holds no value for an existing field
        {Key(kResolve, 302), false, 43, 0, ""},
        // no such custom field, no such event, no such definition: no value
        {Key(kResolve, 399), true, 43, 0, ""},
        {Key(kCloseEvent, 1), true, NBKindCode("user"), 0, ""},
        {Key(kUnknownEvent, 301), true, 43, 0, ""},
        {Key(kResolve, 8), false, 20, 0, ""},
        {Key(kResolve, 0), false, 20, 0, ""},
    };
    for (const Case& c : cases) {
        CNBFieldValue value;
        // Starts at a value no case expects, so a call that fails to set the kind is caught, even
        // when it answers false.
        int32_t kind = -1;
        EXPECT_EQ(history.list.GetEventFieldValue(c.key, value, kind, lookup, project.Workflow()),
                  c.answer)
            << std::hex << c.key;
        EXPECT_EQ(kind, c.kind) << std::hex << c.key;
        EXPECT_EQ(value.m_nValue, c.number) << std::hex << c.key;
        EXPECT_EQ(Text(value.m_strText), c.text) << std::hex << c.key;
    }

    CNBFieldValue value;
    int32_t kind = 0;
    // A null workflow is accepted here. The date arrives in m_date and the user list as an object
    // in m_pObject, so neither fits the number and text columns of the table above.
    history.list.GetEventFieldValue(Key(kResolve, 2), value, kind, lookup, nullptr);
    EXPECT_EQ(kind, 25);
    EXPECT_TRUE(value.m_date.IsSameDay(CHVDate(2026, 6, 2)));
    history.list.GetEventFieldValue(Key(kResolve, 6), value, kind, lookup, nullptr);
    ASSERT_EQ(kind, 42);
    const auto* users = dynamic_cast<const CNBIdListValue*>(value.m_pObject.get());
    // Has to stop the test on failure, since the pointer is dereferenced next.
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->m_ids.GetCount(), 2u);
    // The copy is the caller's: the event may change or go.
    latest->AddAssignedUser(3);
    EXPECT_EQ(users->m_ids.GetCount(), 2u);
    CNBString shown;
    EXPECT_TRUE(project.p.lookup.GetItemText(shown, value, kind, false));
}

TEST_F(EventFieldValuesTest, TotalTimeIsTheValueOfTheHoursField) {
    CNBFieldValue value;
    int32_t kind = 0;
    EXPECT_TRUE(
        history.list.GetEventFieldValue(Key(kResolve, 4), value, kind, &project.p.lookup, nullptr));
    // Hours come back in m_dValue, not in the number or text member, so a caller must look at the
    // kind before choosing which member to read.
    EXPECT_EQ(kind, 4);
    EXPECT_DOUBLE_EQ(value.m_dValue, 1.5);
}

TEST_F(EventFieldValuesTest, ListCellsOwnTheirObjects) {
    const CHVLookup* lookup = &project.p.lookup;
    // One cell serves all the calls below, so each call must replace the kind of content the
    // previous one left. Pointers such as custom belong to the cell's current object and are not
    // used after the next fill.
    CNBRecordListCell cell;
    int32_t kind = 0;

    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kResolve, 301), cell, kind, lookup, nullptr));
    const auto* custom = cell.GetObject<CNBCustomFieldColumn>();
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(cell.IsBorrowed());
    EXPECT_EQ(custom->GetRecordType(), kItemKindDefect);
    EXPECT_EQ(custom->GetFieldKey(), Key(kResolve, 301));
    EXPECT_EQ(Text(custom->GetValueText()), "2");

    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kResolve, 3), cell, kind, lookup, nullptr));
    ASSERT_NE(cell.GetObject<CNBString>(), nullptr);
    EXPECT_EQ(Text(*cell.GetObject<CNBString>()), "Fixed the parser");
    EXPECT_FALSE(cell.IsBorrowed());

    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kResolve, 6), cell, kind, lookup, nullptr));
    ASSERT_NE(cell.GetObject<CAdvDynamicArray>(), nullptr);
    // Users keep the order in which SetUp added them: 2 first, then 1.
    EXPECT_EQ(cell.GetObject<CAdvDynamicArray>()->GetValue(1), 2);
    EXPECT_TRUE(cell.Fits(NBCellFormOfKind(kind)));

    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kResolve, 5), cell, kind, lookup, nullptr));
    EXPECT_EQ(cell.GetValue(), 3);

    // No event of the definition: empty object cells, 0 for numbers.
    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kCloseEvent, 3), cell, kind, lookup, nullptr));
    EXPECT_TRUE(cell.IsEmpty());
    // By is a number field, so with no Close event the cell holds the value 0 instead of being
    // empty like the Notes cell above. Code that reads such cells can't use IsEmpty to find out
    // whether an event exists.
    ASSERT_TRUE(history.list.GetEventFieldCell(Key(kCloseEvent, 1), cell, kind, lookup, nullptr));
    EXPECT_TRUE(cell.IsValue());
    EXPECT_EQ(cell.GetValue(), 0);
}

TEST_F(EventFieldValuesTest, WritesListValuesInTheirWireForm) {
    const CHVLookup* lookup = &project.p.lookup;
    // Checks the answer and returns the bytes in one step, using a new buffer each time so that no
    // case sees the output of an earlier one.
    auto written = [&](int32_t key, int32_t width, bool expectAnswer) {
        CNBReqBuffer out;
        int32_t kind = 0;
        EXPECT_EQ(history.list.WriteEventFieldValueToReqBuffer(key, out, kind, lookup, width,
                                                               project.Workflow()),
                  expectAnswer)
            << std::hex << key;
        return NBBodyBytes(out);
    };
    // Longer than both widths used for Notes below, so shortening has something to cut.
    std::string hundred(100, 'x');
    latest->SetNotes(hundred.c_str());
    const CHVDate day(2026, 6, 2);
    struct Case {
        int32_t key;
        int32_t width;
        bool answer;
        NBWireBuilder bytes;
    };
    // By and State are bare numbers, with 0 when there is no event. The other forms start with a
    // byte, 1 when a value follows and 0 when none does, and the unknown field number 9 also
    // writes that 0 while answering false. Width 20 turns the 100 characters into 17 plus "...",
    // exactly 20; width 3 leaves the text whole, and "1.10" just fits into width 4.
    const Case cases[] = {
        {Key(kResolve, 1), 0, true, NBWireBuilder().Long(1)},
        {Key(kCloseEvent, 1), 0, true, NBWireBuilder().Long(0)},
        {Key(kResolve, 5), 0, true, NBWireBuilder().Long(3)},
        {Key(kCloseEvent, 5), 0, true, NBWireBuilder().Long(0)},
        {Key(kResolve, 2), 0, true, NBWireBuilder().Byte(1).Date(true, day.GetValue())},
        {Key(kResolve, 4), 0, true, NBWireBuilder().Byte(1).Double(1.5)},
        {Key(kResolve, 6), 0, true, NBWireBuilder().Byte(1).Long(4).Long(2).Long(2).Long(1)},
        {Key(kCloseEvent, 2), 0, true, NBWireBuilder().Byte(0)},
        {Key(kResolve, 3), 20, true,
         NBWireBuilder().Byte(1).Long(20).Raw(hundred.data(), 17).Raw("...", 3)},
        {Key(kResolve, 3), 3, true, NBWireBuilder().Byte(1).Text(hundred)},
        {Key(kResolve, 7), 4, true, NBWireBuilder().Byte(1).Text("1.10")},
        {Key(kCloseEvent, 7), 20, true, NBWireBuilder().Byte(0)},
        {Key(kResolve, 301), 0, true,
         NBWireBuilder().Byte(1).Long(kItemKindDefect).Long(Key(kResolve, 301)).Text("2")},
        {Key(kResolve, 302), 0, true, NBWireBuilder().Byte(0)},
        {Key(kUnknownEvent, 301), 0, true, NBWireBuilder().Byte(0)},
        {Key(kResolve, 9), 0, false, NBWireBuilder().Byte(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.key, c.width, c.answer), c.bytes.Bytes())
            << std::hex << c.key << " width " << std::dec << c.width;
    }
}

TEST_F(EventFieldValuesTest, ComparesOneKeyBetweenTwoHistories) {
    const CHVLookup* lookup = &project.p.lookup;
    History other;
    // Each value is picked to differ from the other history in a known direction, apart from the
    // notes, which differ only in case. Time spent, custom values and assigned users are left
    // unset.
    CDefectEvent* theirs = other.Add(kResolve, 2, CHVDate(2026, 6, 1));
    theirs->SetNotes("FIXED THE PARSER");
    theirs->SetResultingState(2);
    theirs->SetReleaseVersion("1.9");
    other.Add(kAssignEvent, 2, CHVDate(2026, 6, 1))->AddAssignedUser(2);
    other.Index(project.Workflow());

    struct Case {
        int32_t key;
        int32_t expected;
    };
    // Expected from the side of the fixture's history: 1.5 hours come after unset hours, and June
    // 2 after June 1. Key 301 gives 0 although just one side holds a value, so custom values do
    // not order here; an unknown definition gives 0 as well.
    const Case cases[] = {
        {Key(kResolve, 1), -1},                          // Ada Lovelace before Bob Stone
        {Key(kResolve, 2), 1},   {Key(kResolve, 3), 0},  // without case
        {Key(kResolve, 4), 1},   {Key(kResolve, 5), 1},  // Closed comes after Assigned
        {Key(kAssignEvent, 6), -1},                           // no user yet against one
        {Key(kResolve, 6), 0},                           // Resolve does not assign
        {Key(kResolve, 7), -1},                          // "1.10" < "1.9" as plain text
        {Key(kResolve, 301), 0}, {Key(kUnknownEvent, 1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            history.list.CompareEventFieldValues(c.key, other.list, lookup, project.Workflow()),
            c.expected)
            << std::hex << c.key;
        // The reversed comparison must give the opposite sign. A sort over these keys depends on
        // that, and a special case handled for one side only would break it.
        EXPECT_EQ(
            other.list.CompareEventFieldValues(c.key, history.list, lookup, project.Workflow()),
            -c.expected)
            << std::hex << c.key;
    }
    // With natural order the parts after the dot compare as numbers, 10 against 9, so the same
    // pair that gave -1 as plain text now gives 1.
    project.p.lookup.SetNaturalVersionOrder(true);
    EXPECT_EQ(history.list.CompareEventFieldValues(Key(kResolve, 7), other.list, lookup,
                                                   project.Workflow()),
              1);

    // A history without the definition sorts first; unset dates first.
    History empty;
    empty.Index(project.Workflow());
    EXPECT_EQ(
        empty.list.CompareEventFieldValues(Key(kAssignEvent, 6), other.list, lookup, project.Workflow()),
        -1);
    EXPECT_EQ(empty.list.CompareEventFieldValues(Key(kResolve, 2), other.list, lookup,
                                                 project.Workflow()),
              -1);
    // Assign tracks no time and has no release notes: those keys never order.
    EXPECT_EQ(history.list.CompareEventFieldValues(Key(kAssignEvent, 4), empty.list, lookup,
                                                   project.Workflow()),
              0);
}

// ---------------------------------------------------------------- from text

TEST(EventFieldFromText, TimeSpentAndAnswers) {
    Project project;
    struct Case {
        const char* text;
        int32_t answer;
        double hours;
    };
    // Answer 0 means accepted, 3 empty text and 4 out of range. Negative input becomes -1.0, the
    // same value that prints as blank hours in the detail text. Reading stops at the first
    // character that does not fit, so "1.5h" gives 1.5 and "abc" gives 0, both with answer 0.
    // "3000000000" answers 4 but is stored all the same, so a caller must not take 4 to mean that
    // the event is unchanged.
    const Case cases[] = {
        {"12.25", 0, 12.25},    {"-3", 0, -1.0},
        {"-0.5", 0, -1.0},      {"", 3, -1.0},
        {"7", 0, 7.0},          {".5", 0, 0.5},
        {" 2.5", 0, 2.5},       {"2147483647.99", 0, 2147483647.99},
        {"3000000000", 4, 3e9}, {"abc", 0, 0.0},
        {"1.5h", 0, 1.5},
    };
    for (const Case& c : cases) {
        // A new event for each text, so that no hours are left over from the case before.
        CDefectEvent event;
        event.SetEventDefinitionID(kResolve);
        EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 4), c.text, &project.p.lookup), c.answer)
            << c.text;
        EXPECT_DOUBLE_EQ(event.GetTimeSpent(), c.hours) << c.text;
    }
    // Digits beyond the range of a double still store a number and answer 4.
    CDefectEvent event;
    event.SetEventDefinitionID(kResolve);
    // A 1 followed by 400 zeros is far above the largest double, about 1.8e308. The stored result
    // has to be the finite DBL_MAX and not infinity.
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 4), huge.c_str(), &project.p.lookup), 4);
    EXPECT_EQ(event.GetTimeSpent(), DBL_MAX);
}

TEST(EventFieldFromText, FixedAndCustomFields) {
    Project project;
    const CHVLookup* lookup = &project.p.lookup;
    // The same event is used to the end of the test. The last check relies on this: the notes must
    // still be the "text" stored near the start.
    CDefectEvent event;
    event.SetEventDefinitionID(kResolve);
    // Makes a std::string so that the comparisons below look at the characters and not at pointer
    // values.
    auto value = [&](int32_t rid) {
        return std::string(event.GetCustomValueList().GetValueText(rid));
    };

    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 1), "2", lookup), 0);
    EXPECT_EQ(event.GetUserID(), 2);
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 3), "text", lookup), 0);
    EXPECT_EQ(Text(event.GetNotes()), "text");
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 5), "3", lookup), 0);
    EXPECT_EQ(event.GetResultingState(), 3);
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 7), "2.0", lookup), 0);
    EXPECT_EQ(Text(event.GetReleaseVersion()), "2.0");
    // "0" is accepted but must not remain as a user: after "0" and then "4", user 4 is the only
    // one in the list.
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 6), "0", lookup), 0);
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 6), "4", lookup), 0);
    EXPECT_EQ(event.GetAssignedUsers().GetCount(), 1u);
    EXPECT_EQ(event.GetAssignedUsers().GetValue(1), 4);
    // Read with the month first, so this is February 3 and not March 2.
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 2), "2/3/2001", lookup), 0);
    EXPECT_TRUE(event.GetDate().IsSameDay(CHVDate(2001, 2, 3)));
    // Text that is no date clears the date set just before and still answers 0, so the answer
    // alone does not tell that a date was lost.
    EXPECT_EQ(event.SetFieldFromText(Key(kResolve, 2), "no date", lookup), 0);
    EXPECT_FALSE(event.GetDate().IsSet());

    struct Case {
        int32_t number;
        const char* text;
        int32_t rid;
        std::string stored;
        int32_t answer;
    };
    // Row order matters, since the event carries over: "soon" has to clear the date stored by the
    // row above it. For the check box just a capital "N" unticks; "n", "No" and even the empty
    // text store "Y", though the empty text answers 3. Count keeps "12x" as typed, because
    // bringing it to a number is the work of CheckNumericCustomValues. Dates are stored as year,
    // month and day digits followed by the time, with midnight for a plain date.
    const Case cases[] = {
        {302, "n", kVerifiedRid, "Y", 0},
        {302, "N", kVerifiedRid, "N", 0},
        {302, "No", kVerifiedRid, "Y", 0},
        {302, "", kVerifiedRid, "Y", 3},
        {301, "2", kCauseRid, "2", 0},
        {303, "12x", kCountRid, "12x", 0},
        {305, "2/3/2001", kDueRid, "2001020300:00:00", 0},
        {305, "soon", kDueRid, "", 0},
        {306, "never", kSeenRid, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(event.SetFieldFromText(Key(kResolve, c.number), c.text, lookup), c.answer)
            << c.number << " " << c.text;
        EXPECT_EQ(value(c.rid), c.stored) << c.number << " " << c.text;
    }
    // An entered date-time is the user's; it is stored as GMT unless the
    // display option says times are shown unconverted.
    {
        // February is outside daylight saving time, so this zone is five hours behind GMT: 4:05
        // PM, or 16:05, is stored as 21:05. With option 1 it stays 16:05.
        CNBScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        int16_t option = 0;
        // The lookup is given the address and not the value: changing option below takes effect
        // without another call.
        project.p.lookup.SetDisplayTimeOption(&option);
        event.SetFieldFromText(Key(kResolve, 306), "2/3/2001 4:05 PM", lookup);
        EXPECT_EQ(value(kSeenRid), "2001020321:05:00");
        option = 1;
        event.SetFieldFromText(Key(kResolve, 306), "2/3/2001 4:05 PM", lookup);
        EXPECT_EQ(value(kSeenRid), "2001020316:05:00");
        // Must happen before the block ends, because the lookup would otherwise keep the address
        // of a local variable that no longer exists.
        project.p.lookup.SetDisplayTimeOption(nullptr);
    }

    // Another definition's key changes nothing, but still answers for the text.
    EXPECT_EQ(event.SetFieldFromText(Key(kAssignEvent, 3), "other", lookup), 0);
    EXPECT_EQ(event.SetFieldFromText(Key(kAssignEvent, 3), "", lookup), 3);
    EXPECT_EQ(Text(event.GetNotes()), "text");
}

// ---------------------------------------------------------------- defaults

TEST(EventFieldDefaults, TakeTheDefinitionAndEachFieldsDefault) {
    Project project;
    const CHVLookup* lookup = &project.p.lookup;
    // Sets both the permission to have a default and the default itself, directly on the shared
    // definition, so a second call for the same number replaces the first.
    auto deflt = [&](int32_t number, int32_t value) {
        CNBFieldDefinition* field = project.Field(kResolve, number);
        field->SetAllowDeflt(true);
        field->SetDefaultVal(value);
    };
    deflt(1, kFieldDefaultCurrentUser);
    // What a default number means depends on the field. For Date and Due 1 is today, for Seen it
    // is the present time, and for Verified it is "Y"; for State and Cause the number is the state
    // or item itself, and for Cost 5 is stored as "5". Release 2 yields "1.9" in this project.
    deflt(2, 1);
    deflt(5, 3);
    deflt(6, kFieldDefaultCurrentUser);
    deflt(7, 2);
    deflt(301, 2);
    deflt(302, 1);
    deflt(303, kFieldDefaultNoDefault);
    deflt(304, 5);
    deflt(305, 1);
    deflt(306, 1);
    // The present time and day are passed in, so the expected dates do not depend on when the test
    // runs.
    CHVDateTime now;
    now.SetDateTime(2026, 6, 15, 9, 30, 0);
    const CHVDate today(2026, 6, 15);

    CDefectEvent event;
    // Values present before the defaults are applied show what happens to old content: the default
    // user is added after user 4, while Count, which has no default, loses its "9".
    event.AddAssignedUser(4);
    event.GetCustomValueList().SetValue(kCountRid, "9");
    const CEventDefinition* resolve = project.Workflow()->FindEventDefinition(kResolve);
    // The 2 is the current user, and it turns up both in By and as the second assigned user.
    EXPECT_TRUE(event.ApplyFieldDefaults(lookup, 2, resolve, now, today));
    EXPECT_EQ(event.GetEventDefinitionID(), kResolve);
    EXPECT_EQ(event.GetAssignmentEffect(), kAssignEffectNone);
    EXPECT_EQ(event.GetUserID(), 2);
    EXPECT_TRUE(event.GetDate().IsSameDay(today));
    EXPECT_EQ(event.GetResultingState(), 3);
    ASSERT_EQ(event.GetAssignedUsers().GetCount(), 2u);
    EXPECT_EQ(event.GetAssignedUsers().GetValue(2), 2);
    EXPECT_EQ(Text(event.GetReleaseVersion()), "1.9");
    // A reference into the event, so the checks after the second ApplyFieldDefaults see the new
    // values without fetching the list again.
    const CCustomValueList& values = event.GetCustomValueList();
    EXPECT_STREQ(values.GetValueText(kCauseRid), "2");
    EXPECT_STREQ(values.GetValueText(kVerifiedRid), "Y");
    EXPECT_STREQ(values.GetValueText(kCountRid), "");
    EXPECT_STREQ(values.GetValueText(kCostRid), "5");
    EXPECT_STREQ(values.GetValueText(kDueRid), "2026061500:00:00");
    EXPECT_STREQ(values.GetValueText(kSeenRid), "2026061509:30:00");

    // The other branches: no user, unset date, emptied users, "N", empty
    // version, -2 for several states without a default state.
    deflt(1, kFieldDefaultNone);
    deflt(2, 0);
    deflt(5, kFieldDefaultNoDefault);
    deflt(6, 0);
    deflt(7, 0);
    deflt(301, kFieldDefaultNone);
    deflt(302, 0);
    deflt(305, 0);
    EXPECT_TRUE(event.ApplyFieldDefaults(lookup, 2, resolve, now, today));
    EXPECT_EQ(event.GetUserID(), -1);
    EXPECT_FALSE(event.GetDate().IsSet());
    EXPECT_EQ(event.GetResultingState(), kEventStateNotChosen);
    EXPECT_EQ(event.GetAssignedUsers().GetCount(), 0u);
    EXPECT_EQ(Text(event.GetReleaseVersion()), "");
    EXPECT_STREQ(values.GetValueText(kCauseRid), "");
    EXPECT_STREQ(values.GetValueText(kVerifiedRid), "N");
    EXPECT_STREQ(values.GetValueText(kDueRid), "");

    // A single resulting state is taken whatever the default.
    CDefectEvent close;
    EXPECT_TRUE(close.ApplyFieldDefaults(lookup, 1, project.Workflow()->FindEventDefinition(kCloseEvent),
                                         now, today));
    EXPECT_EQ(close.GetEventDefinitionID(), kCloseEvent);
}

// ---------------------------------------------------------------- checks

TEST(EventFieldChecks, MissingRequiredFields) {
    Project project;
    const CHVLookup* lookup = &project.p.lookup;
    // Date (2) and State (5) are left out on purpose, yet both are expected among the missing keys
    // below: they are asked for without being marked as required.
    for (int32_t n : {1, 3, 4, 6, 7, 301, 302}) {
        project.Field(kResolve, n)->SetRequired(true);
    }
    CDefectEvent event;
    event.SetEventDefinitionID(kResolve);
    event.SetUserID(-1);
    event.SetResultingState(kEventStateNotChosen);
    // For a pop-up "0" counts as nothing chosen, so Cause must still be reported as missing.
    event.GetCustomValueList().SetValue(kCauseRid, "0");
    CAdvDynamicArray keys(4);
    EXPECT_FALSE(event.ListMissingRequiredFields(lookup, keys));
    std::vector<int32_t> expected;
    // The order is part of the check: fixed fields in this fixed sequence, not by number, then
    // custom fields by position, which puts 302 before 301.
    for (int32_t n : {1, 2, 6, 4, 7, 5, 3, 302, 301}) {
        expected.push_back(Key(kResolve, n));
    }
    std::vector<int32_t> got;
    for (ArrayIndexT i = 1; i <= keys.GetCount(); ++i) {
        got.push_back(keys.GetValue(i));
    }
    EXPECT_EQ(got, expected);

    event.SetUserID(1);
    event.SetDate(CHVDate(2026, 6, 1));
    event.AddAssignedUser(1);
    // Zero hours count as entered, and so does the "N" of the check box below. Only a value that
    // is absent makes a required field missing.
    event.SetTimeSpent(0.0);
    event.SetReleaseVersion("1.0");
    event.SetResultingState(3);
    event.SetNotes("n");
    event.GetCustomValueList().SetValue(kCauseRid, "1");
    event.GetCustomValueList().SetValue(kVerifiedRid, "N");
    CAdvDynamicArray none(4);
    EXPECT_TRUE(event.ListMissingRequiredFields(lookup, none));
    EXPECT_EQ(none.GetCount(), 0u);

    // An inactive required field is not asked for; a resulting state
    // chosen from several is asked for even when not required.
    project.Field(kResolve, 302)->SetActive(false);
    event.GetCustomValueList().SetValue(kVerifiedRid, "");
    // -1 counts as not chosen, just like kEventStateNotChosen above.
    event.SetResultingState(-1);
    CAdvDynamicArray state(4);
    EXPECT_FALSE(event.ListMissingRequiredFields(lookup, state));
    ASSERT_EQ(state.GetCount(), 1u);
    EXPECT_EQ(state.GetValue(1), Key(kResolve, 5));
}

TEST(EventFieldChecks, DatesOfLinkedEvents) {
    const char* const kParent =
        "The date of this event occurs prior to the date of its parent event.\r\n";
    const char* const kChild =
        "The date of this event occurs after the date of one or more child events.\r\n";
    History h;
    CDefectEvent* parent = h.Add(kAssignEvent, 1, CHVDate(2026, 6, 10));
    // The children name their parent by this temporary key, so the link works between events that
    // were given no record id.
    parent->SetTemporaryKey(-2);
    CDefectEvent* early = h.Add(kResolve, 2, CHVDate(2026, 6, 5));
    early->SetMultiUserParent(-2);
    CDefectEvent* also = h.Add(kResolve, 3, CHVDate(2026, 6, 4));
    also->SetMultiUserParent(-2);
    // On the same day as the parent, which is not prior to it, so neither this event nor the
    // parent gets a message because of it.
    CDefectEvent* fine = h.Add(kResolve, 4, CHVDate(2026, 6, 10));
    fine->SetMultiUserParent(-2);

    // Starts with text to show that messages are appended. For the same reason the string is
    // emptied before each of the later calls.
    CNBString message("first\r\n");
    EXPECT_TRUE(early->ValidateDates(h.list, message));
    EXPECT_EQ(Text(message), std::string("first\r\n") + kParent);
    message.Empty();
    EXPECT_TRUE(parent->ValidateDates(h.list, message));
    EXPECT_EQ(Text(message), kChild);  // once, for two early responses
    message.Empty();
    // The call answers true with and without a finding, as in the two calls above, so the message
    // is the only sign that dates conflict.
    EXPECT_TRUE(fine->ValidateDates(h.list, message));
    EXPECT_EQ(Text(message), "");
}

TEST(EventFieldChecks, CanonicalNumbers) {
    Project project;
    const CHVLookup* lookup = &project.p.lookup;
    const std::string huge = "1" + std::string(400, '0');
    CNBString largest;
    // Formatted by the string class itself, so the expected text follows its way of writing
    // DBL_MAX.
    largest.SetDouble(DBL_MAX);
    struct Case {
        int32_t rid;
        std::string stored;
        std::string canonical;
        bool answer;
    };
    // A false answer means the value had to be repaired: "12abc" is cut to "12" and 99999999999 is
    // held at 2147483647, the largest 32-bit integer. Rewriting a decimal in shorter form, "2.50"
    // as "2.5" or "2.5e1" as "25", still answers true. "1e-400" is too small for a double and
    // would turn into 0, so its text is kept, and so is "abc".
    const Case cases[] = {
        {kCountRid, "12", "12", true},
        {kCountRid, " 12", "12", false},
        {kCountRid, "12abc", "12", false},
        {kCountRid, "-7", "-7", true},
        {kCountRid, "99999999999", "2147483647", false},
        {kCostRid, "2.50", "2.5", true},
        {kCostRid, "3.", "3", true},
        {kCostRid, "2.5", "2.5", true},
        {kCostRid, "-2.50", "-2.5", true},
        {kCostRid, "-0.0000001", "-0.0000001", true},
        {kCostRid, "0.000", "0", true},
        {kCostRid, "1e-400", "1e-400", true},
        {kCostRid, "1e400", Text(largest), false},
        {kCostRid, "2.5e1", "25", true},
        {kCostRid, "abc", "abc", true},
        {kCostRid, huge, Text(largest), false},
        // text and check-box values are no numbers
        {kVerifiedRid, "0012", "0012", true},
    };
    for (const Case& c : cases) {
        CDefectEvent event;
        event.SetEventDefinitionID(kResolve);
        event.GetCustomValueList().SetValue(c.rid, c.stored.c_str());
        EXPECT_EQ(event.CheckNumericCustomValues(lookup), c.answer) << c.stored;
        EXPECT_EQ(std::string(event.GetCustomValueList().GetValueText(c.rid)), c.canonical)
            << c.stored;
    }
}

// ---------------------------------------------------------------- texts

class EventTextsTest : public ::testing::Test {
protected:
    // Cost and Seen are left unset so that the detail text also shows empty fields. The copy has
    // to come last, because the tests start from two equal events and change one of them; if it
    // fails, the assertion keeps the test body from running.
    void SetUp() override {
        older.SetEventDefinitionID(kResolve);
        older.SetUserID(1);
        older.SetDate(CHVDate(2026, 6, 1));
        older.SetNotes("First look");
        older.SetTimeSpent(1.5);
        older.SetResultingState(2);
        older.SetReleaseVersion("1.9");
        older.AddAssignedUser(1);
        older.AddAssignedUser(2);
        CCustomValueList& values = older.GetCustomValueList();
        values.SetValue(kCauseRid, "1");
        values.SetValue(kVerifiedRid, "N");
        values.SetValue(kCountRid, "3");
        values.SetValue(kDueRid, "2026061000:00:00");
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetRecordID(71);
        attachment->SetFileName("trace.log");
        older.AddFileAttachment(std::move(attachment));
        ASSERT_TRUE(Copy(older, newer));
    }
    // Copies by writing and reading back the wire form, so the two events share no objects and
    // attachments can be removed from one alone. The buffer must be rewound before reading, as
    // writing leaves it at the end.
    static bool Copy(const CDefectEvent& from, CDefectEvent& to) {
        CNBReqBuffer buffer;
        from.WriteMembersToReqBuffer(buffer);
        buffer.RewindToBody();
        return to.ReadMembersFromReqBuffer(buffer);
    }
    // Always prints older. A null security list hides nothing.
    std::string Detail(const CFieldSecurityList* security) {
        CNBMemFile file;
        file.OpenCreate();
        older.WriteDetailText(file, &project.p.lookup, 0, security, project.Workflow());
        return Text(file);
    }

    Project project;
    CDefectEvent older;
    CDefectEvent newer;
};

TEST_F(EventTextsTest, DetailTextLinesInOrder) {
    // Attachment-free events of the definition say "None".
    EXPECT_EQ(Detail(nullptr),
              "By: Ada Lovelace\r\n"
              "Date: 6/1/2026\r\n"
              "Notes: First look\r\n"
              "Hours: 1.5\r\n"
              "State: Assigned\r\n"
              "Release: 1.9\r\n"
              "Verified: N\r\n"
              "Cause: Typo\r\n"
              "Count: 3\r\n"
              "Cost: \r\n"
              "Due: 2026061000:00:00\r\n"
              "Seen: \r\n"
              "Attachments: \r\n  trace.log\r\n");

    CFieldSecurityList security;
    security.SetAccessLevel(Key(kResolve, 3), kFieldSecurityEdit, kFieldAccessHidden);
    security.SetAccessLevel(Key(kResolve, 301), kFieldSecurityEdit, kFieldAccessHidden);
    older.RemoveFileAttachmentAt(1);
    // -1.0 means no hours, so the line stays but its value is blank.
    older.SetTimeSpent(-1.0);
    // No pop-up item has the number 7. This shows only after Cause is made visible again below.
    older.GetCustomValueList().SetValue(kCauseRid, "7");
    older.SetNotes("");
    const std::string text = Detail(&security);
    EXPECT_EQ(text.find("Notes"), std::string::npos);
    EXPECT_EQ(text.find("Cause"), std::string::npos);
    EXPECT_NE(text.find("Hours: \r\n"), std::string::npos);
    EXPECT_NE(text.find("Attachments: None\r\n"), std::string::npos);

    security.SetAccessLevel(Key(kResolve, 301), kFieldSecurityEdit, 0);
    EXPECT_NE(Detail(&security).find("Cause: <not set>\r\n"), std::string::npos);

    // An assigning event lists its users; its fields are 1..7 only.
    older.SetEventDefinitionID(kAssignEvent);
    // Hours, Release and Attachments disappear because only Resolve has them turned on in the
    // workflow, and the notes were emptied above.
    EXPECT_EQ(Detail(nullptr),
              "By: Ada Lovelace\r\n"
              "Date: 6/1/2026\r\n"
              "Assigned: Ada Lovelace; Bob Stone\r\n"
              "State: Assigned\r\n");
}

TEST_F(EventTextsTest, ChangeTextLinesAndKeys) {
    newer.SetDate(CHVDate(2026, 6, 2));
    newer.SetUserID(2);
    newer.SetNotes("Second look");
    newer.SetReleaseVersion("2.0");
    // Zero and not -1.0: the change text shows zero hours as blank, giving "[1.5] to []".
    newer.SetTimeSpent(0.0);
    newer.SetResultingState(3);
    CCustomValueList& values = newer.GetCustomValueList();
    values.SetValue(kCauseRid, "2");
    values.SetValue(kVerifiedRid, "Y");
    values.SetValue(kCountRid, "4");
    values.SetValue(kDueRid, "");
    newer.RemoveFileAttachmentAt(1);
    auto added = std::make_unique<CFileAttachment>();
    added->SetFileName("core.dmp");
    newer.AddFileAttachment(std::move(added));

    CNBString text;
    CAdvDynamicArray keys(4);
    // The direction matters: values of older stand on the "from" side, and the heading carries its
    // date, 6/1/2026, although the date itself changes.
    EXPECT_TRUE(older.BuildChangeText(&project.p.lookup, newer, text, project.Workflow(), &keys));
    EXPECT_EQ(Text(text),
              "**** Changed Resolve dated 6/1/2026 ****\r\n"
              "Date changed from [6/1/2026] to [6/2/2026]\r\n"
              "By changed from [Ada Lovelace] to [Bob Stone]\r\n"
              "Notes changed from [First look] to [Second look]\r\n"
              "Release changed from [1.9] to [2.0]\r\n"
              "Hours changed from [1.5] to []\r\n"
              "State changed from [Assigned] to [Closed]\r\n"
              "Verified changed from [N] to [Y]\r\n"
              "Cause changed from [Typo] to [Logic]\r\n"
              "Count changed from [3] to [4]\r\n"
              "Due changed from [2026061000:00:00] to []\r\n"
              "file attachment trace.log was removed\r\n"
              "file attachment core.dmp was added\r\n");
    std::vector<int32_t> got;
    for (ArrayIndexT i = 1; i <= keys.GetCount(); ++i) {
        got.push_back(keys.GetValue(i));
    }
    std::vector<int32_t> expected;
    // Keys follow the order of the text lines. The two attachment lines add none, so twelve
    // changes give ten keys.
    for (int32_t n : {2, 1, 3, 7, 4, 5, 302, 301, 303, 305}) {
        expected.push_back(Key(kResolve, n));
    }
    EXPECT_EQ(got, expected);

    // The summary is appended to what the string holds, and the removed and the added attachment
    // together give a single "File Attachments".
    CNBString summary("Changes: ");
    EXPECT_TRUE(older.BuildChangeSummary(&project.p.lookup, newer, summary, project.Workflow()));
    EXPECT_EQ(Text(summary),
              "Changes: Date, By, Notes, Release, Hours, State, Verified, Cause, Count, Due, "
              "File Attachments");
}

TEST_F(EventTextsTest, OnlyAssignedUsersDiffer) {
    older.SetEventDefinitionID(kAssignEvent);
    newer.SetEventDefinitionID(kAssignEvent);
    // Replaces users 1 and 2 with 2 and 3. User 2 is in both lists and gets no line, so one
    // removal and one addition remain.
    CAdvDynamicArray users(4);
    users.AppendItem(static_cast<ListValue>(2));
    users.AppendItem(static_cast<ListValue>(3));
    newer.SetAssignedUsers(users);

    CNBString text;
    CAdvDynamicArray keys(4);
    // Puts the key in beforehand to check that a key already in the array is not added twice.
    keys.AppendItem(static_cast<ListValue>(Key(kAssignEvent, 6)));
    EXPECT_TRUE(older.BuildChangeText(&project.p.lookup, newer, text, project.Workflow(), &keys));
    EXPECT_EQ(Text(text),
              "**** Changed Assign dated 6/1/2026 ****\r\n"
              "Ada Lovelace was removed from Assigned\r\n"
              "Carla Diaz was added to Assigned\r\n");
    EXPECT_EQ(keys.GetCount(), 1u);  // already there

    CNBString summary;
    EXPECT_TRUE(older.BuildChangeSummary(&project.p.lookup, newer, summary, project.Workflow()));
    EXPECT_EQ(Text(summary), "Assigned");
}

TEST_F(EventTextsTest, NoDifferencesAndUnknownDefinitions) {
    CNBString text;
    EXPECT_FALSE(
        older.BuildChangeText(&project.p.lookup, newer, text, project.Workflow(), nullptr));
    // The heading is written even when nothing differs, so callers must go by the answer and not
    // by whether the text is empty.
    EXPECT_EQ(Text(text), "**** Changed Resolve dated 6/1/2026 ****\r\n");
    CNBString summary;
    EXPECT_FALSE(older.BuildChangeSummary(&project.p.lookup, newer, summary, project.Workflow()));
    EXPECT_EQ(Text(summary), "");

    // A check box that stays unticked ("" to "N") is no change.
    newer.GetCustomValueList().SetValue(kVerifiedRid, "");
    EXPECT_FALSE(
        older.BuildChangeText(&project.p.lookup, newer, text, project.Workflow(), nullptr));

    // An unstored attachment of the same name still counts in the summary.
    newer.GetFileAttachment(1)->SetRecordID(-1);
    // The names match, but the copy's record id changes from 71 to -1, and that alone makes the
    // summary answer true.
    EXPECT_TRUE(older.BuildChangeSummary(&project.p.lookup, newer, summary, project.Workflow()));
    EXPECT_EQ(Text(summary), "File Attachments");

    older.SetEventDefinitionID(kUnknownEvent);
    newer.SetEventDefinitionID(kUnknownEvent);
    newer.SetNotes("changed");
    // The same string has gone through earlier calls and must still end up with one heading: the
    // change text replaces the old content, whereas the summary appends.
    EXPECT_TRUE(older.BuildChangeText(&project.p.lookup, newer, text, project.Workflow(), nullptr));
    // Without a definition there are no field names either, so the line begins with the space that
    // would follow the name.
    EXPECT_EQ(Text(text),
              "**** Changed Unknown Event dated 6/1/2026 ****\r\n"
              " changed from [First look] to [changed]\r\n");
    older.SetDate(CHVDate());
    // With neither lookup nor workflow the text can still be built, and an unset date is shown as
    // "<not set>" in both the heading and the line.
    EXPECT_TRUE(older.BuildChangeText(nullptr, newer, text, nullptr, nullptr));
    EXPECT_EQ(Text(text),
              "**** Changed Unknown Event dated <not set> ****\r\n"
              " changed from [<not set>] to [6/1/2026]\r\n"
              " changed from [First look] to [changed]\r\n");
}

}  // namespace
