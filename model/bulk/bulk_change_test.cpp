/*
 * Tests the bulk change records from three sides: how they edit a text, which field ids they
 * report as changed, and how they are written to and read from a request buffer. A change is
 * filled through its setters, ComputeChangedFields works out the list of ids, and GetChangedFields
 * hands that list out, so the order of those calls matters. The wire tests compare written bytes
 * with messages built by hand, then read those same messages back into fresh records. The last
 * tests feed cut or miscounted messages, which the reader has to refuse, and lists marked as
 * missing, which it has to accept.
 */
#include "model/bulk/bulk_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/wire_copy.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 2000-01-01 00:00:00 in the wire's seconds (1970-01-01 is 62167219200).
constexpr double kJan1st2000 = 62167219200.0 + 946684800.0;

// The same day as kJan1st2000, given by calendar parts. On the wire it is 62167219200 + 946684800
// = 63113904000 seconds.
CHVDate Jan1st2000() {
    return CHVDate(2000, 1, 1);
}

// Returns what the record writes, without the buffer's framing, so it can be compared with a
// builder's Bytes(). EXPECT_TRUE does not stop the test, so after a failed write the byte
// comparison still runs and fails too.
template <class T>
Bytes WireOf(const T& record) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(record.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Copies the computed ids into a vector so that gtest can compare and print them. It does not
// compute anything: on a change whose ComputeChangedFields has not run, the result is empty.
std::vector<int32_t> ChangedFields(const CBulkChange& change) {
    CAdvDynamicArray fields(4);
    change.GetChangedFields(fields);
    std::vector<int32_t> out;
    // Positions in CAdvDynamicArray start at 1, so the loop runs up to and including GetCount().
    // The cast keeps the comparison in the index type.
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(fields.GetCount()); ++i) {
        out.push_back(fields.GetValue(i));
    }
    return out;
}

// Every shorter prefix of a good message must be refused.
template <class T>
void ExpectEveryCutRefused(const NBWireBuilder& whole) {
    // Works only if the whole message is valid to its last byte; otherwise a refusal would say
    // nothing about the cut. Lengths run from 0, an empty message, to one byte short of the whole.
    const Bytes& bytes = whole.Bytes();
    for (size_t n = 0; n < bytes.size(); ++n) {
        NBWireBuilder cut;
        cut.Raw(bytes.data(), n);
        CNBReqBuffer buffer;
        cut.LoadInto(buffer);
        // A new record for each length, so nothing read from one cut can affect the next.
        T record;
        EXPECT_FALSE(record.ReadMembersFromReqBuffer(buffer)) << "cut at " << n;
    }
}

// ---------------------------------------------------------------- text change

TEST(BulkTextChange, AddThenReplaceEveryOccurrence) {
    // One call of NBApplyBulkTextChange: add goes to the end of field if append is true, otherwise
    // to the front, and only then is find replaced in the result.
    struct Case {
        const char* field;
        const char* add;
        const char* find;
        const char* replacement;
        bool append;
        const char* expected;
    };
    // The search goes once from left to right and carries on after each match. In "aaa" the first
    // "aa" becomes "a" and the single "a" left over does not match, giving "aa". Removing "an"
    // from "banana" takes out two matches and leaves "b" + "a". Matching respects case, so "case"
    // is not found in "Case".
    const Case cases[] = {
        {"body", " tail", "", "", true, "body tail"},
        {"body", "head ", "", "", false, "head body"},
        {"body", "", "", "", true, "body"},
        // An empty find replaces nothing, whatever the replacement.
        {"body", "", "", "X", false, "body"},
        // The added text is part of what is searched.
        {"a-b", "-c", "-", "+", true, "a+b+c"},
        {"banana", "", "an", "", false, "ba"},
        // A replacement holding the find text is not searched again.
        {"banana", "", "a", "aa", false, "baanaanaa"},
        {"aaa", "", "aa", "a", false, "aa"},
        {"", "new", "zz", "y", false, "new"},
        {"Case", "", "case", "x", false, "Case"},
    };
    for (const Case& c : cases) {
        CNBString field(c.field);
        NBApplyBulkTextChange(field, c.add, c.find, c.replacement, c.append);
        EXPECT_EQ(Text(field), c.expected) << c.field << " / " << c.find;
    }
}

TEST(BulkTextChange, RecordsApplyTheirOwnTexts) {
    CReportedByBulkChange reported;
    // Append is left at its default, which puts the text in front: "a bug" becomes "[x] a bug",
    // and the replacement then gives "[x] a fault".
    reported.SetTextToAdd("[x] ");
    reported.SetTextToFind("bug");
    reported.SetReplacementText("fault");
    CNBString description("a bug");
    reported.ApplyTextChange(description);
    EXPECT_EQ(Text(description), "[x] a fault");

    CGeneralBulkChange general;
    general.SetSummaryToAdd("!");
    // Here the text goes to the end. The find text is untouched and therefore empty, so no
    // replacement follows.
    general.SetAppend(true);
    CNBString summary("Crash");
    general.ApplySummaryChange(summary);
    EXPECT_EQ(Text(summary), "Crash!");
}

// ---------------------------------------------------------------- changed fields

TEST(BulkChangeFields, ComputedInFieldOrder) {
    // The setters in the "all set" cases run against the order of the expected ids, which shows
    // that the order comes from the class and not from the calls. In the general case severity is
    // set second and its id, 33, comes second from the end.
    struct Case {
        const char* name;
        // Holds a function and not a finished change, because a computed answer is kept: each case
        // needs its own untouched object.
        std::function<std::unique_ptr<CBulkChange>()> make;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"reported-by, all set",
         [] {
             auto c = std::make_unique<CReportedByBulkChange>();
             c->SetVersionFound(40);
             c->SetReplacementText("r");
             c->SetDateFound(Jan1st2000());
             c->SetFoundBy(3);
             return c;
         },
         {9, 8, 54, 12}},
        {"reported-by, date only",
         [] {
             auto c = std::make_unique<CReportedByBulkChange>();
             c->SetDateFound(Jan1st2000());
             return c;
         },
         {8}},
        {"reported-by, nothing", [] { return std::make_unique<CReportedByBulkChange>(); }, {}},
        {"steps, all set",
         [] {
             auto c = std::make_unique<CStepsToReproduceBulkChange>();
             c->SetTextToAdd("s");
             c->SetReproduced(2);
             return c;
         },
         {11, 58}},
        // Only the reported-by change uses the version found.
        {"steps, version found only",
         [] {
             auto c = std::make_unique<CStepsToReproduceBulkChange>();
             c->SetVersionFound(40);
             return c;
         },
         {}},
        {"test configuration, all set",
         [] {
             auto c = std::make_unique<CComputerConfigBulkChange>();
             c->SetTextToFind("f");
             c->SetTestConfig(5);
             return c;
         },
         {13, 64}},
        {"general, all set",
         [] {
             auto c = std::make_unique<CGeneralBulkChange>();
             c->SetDateEntered(Jan1st2000());
             c->SetSeverity(1);
             c->SetComponent(1);
             c->SetPriority(1);
             c->SetDisposition(1);
             c->SetEnteredBy(1);
             c->SetProduct(1);
             c->SetType(1);
             c->SetSummaryToAdd("s");
             return c;
         },
         {2, 4, 3, 28, 43, 5, 24, 33, 27}},
        {"general, find text only",
         [] {
             auto c = std::make_unique<CGeneralBulkChange>();
             // The find text alone is enough to report the summary, id 2, although nothing is
             // added and the replacement is empty.
             c->SetSummaryToFind("f");
             return c;
         },
         {2}},
        // 0 is an id like any other; only -1 means "no change".
        {"general, id 0",
         [] {
             auto c = std::make_unique<CGeneralBulkChange>();
             c->SetSeverity(0);
             return c;
         },
         {33}},
        {"multi itself",
         [] {
             auto c = std::make_unique<CMultiBulkChange>();
             // The text and version are set but not reported. The same text setter does give an
             // id, 58, in the steps change above, so the reporting belongs to the specific change
             // types.
             c->SetTextToAdd("t");
             c->SetVersionFound(3);
             return c;
         },
         {}},
        {"event, all set",
         [] {
             auto c = std::make_unique<CDefectEventBulkChange>(4);
             c->SetReleaseNotes("rn");
             c->SetResultingState(9);
             // Custom fields are reported under their own ids, in the order they were set and not
             // sorted: 302 comes before 301 in the expected list. They sit between the fixed ids 3
             // and 5.
             c->GetCustomValueList()->SetValue(302, "x");
             c->GetCustomValueList()->SetValue(301, "5");
             c->SetTextToAdd("n");
             c->SetTime("1:00");
             c->SetKeepAssignment(false);
             c->SetEventDate(Jan1st2000());
             c->SetEventBy(17);
             return c;
         },
         {1, 2, 6, 4, 3, 302, 301, 5, 7}},
        {"event, keep assignment off only",
         [] {
             auto c = std::make_unique<CDefectEventBulkChange>(4);
             // Keeping the assignment is the untouched state, so switching it off is what counts
             // as a change.
             c->SetKeepAssignment(false);
             return c;
         },
         {6}},
        // -1 (also as the unsigned stored form) is "no change"; 0 is a value.
        {"event, custom values",
         [] {
             auto c = std::make_unique<CDefectEventBulkChange>(4);
             CCustomValueList* values = c->GetCustomValueList();
             values->SetValue(301, "-1");
             values->SetValue(302, "0");
             values->SetValue(303, "4294967295");
             // An empty value also means "no change", while text that is not a number, such as "N"
             // below, is reported. Of the five values only 302 and 305 remain.
             values->SetValue(304, "");
             values->SetValue(305, "N");
             return c;
         },
         {302, 305}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBulkChange> change = c.make();
        // The return value has to agree with the list: true exactly when at least one id was
        // found.
        const bool any = change->ComputeChangedFields();
        EXPECT_EQ(ChangedFields(*change), c.expected) << c.name;
        EXPECT_EQ(any, !c.expected.empty()) << c.name;
    }
}

// Most change types freeze their answer at the first ComputeChangedFields, so every setter has to
// be called before it. Event changes work the answer out afresh on each call and do not count as
// computed.
TEST(BulkChangeFields, ComputedOnceExceptEventChanges) {
    CReportedByBulkChange reported;
    reported.SetDateFound(Jan1st2000());
    EXPECT_TRUE(reported.ComputeChangedFields());
    // Set after the first computation, so it is not picked up: the list still holds only 8, the
    // date.
    reported.SetFoundBy(3);
    EXPECT_TRUE(reported.ComputeChangedFields());
    EXPECT_EQ(ChangedFields(reported), std::vector<int32_t>{8});
    EXPECT_TRUE(reported.IsComputed());

    // A first answer of "nothing" is kept too.
    CGeneralBulkChange general;
    EXPECT_FALSE(general.ComputeChangedFields());
    general.SetType(2);
    EXPECT_FALSE(general.ComputeChangedFields());
    EXPECT_TRUE(ChangedFields(general).empty());

    CDefectEventBulkChange event(4);
    EXPECT_FALSE(event.ComputeChangedFields());
    event.SetEventBy(3);
    EXPECT_TRUE(event.ComputeChangedFields());
    EXPECT_EQ(ChangedFields(event), std::vector<int32_t>{1});
    // Taking the value back to -1 has to remove id 1 again. With the time set instead, the list
    // goes from {1} to {4}, so the new run replaces the old list and does not add to it.
    event.SetEventBy(-1);
    event.SetTime("2:00");
    EXPECT_TRUE(event.ComputeChangedFields());
    EXPECT_EQ(ChangedFields(event), std::vector<int32_t>{4});
    EXPECT_FALSE(event.IsComputed());
}

// Computing marks a custom field change as computed but finds nothing, even with values set.
// Callers therefore cannot use HasChanges to tell whether such a change carries a value.
TEST(BulkChangeFields, CustomFieldChangeNeverReports) {
    CCustomFieldBulkChange change(305);
    change.SetFieldType(kBulkCustomText);
    change.SetTextValue("value");
    change.SetPopupValue(7);
    EXPECT_FALSE(change.ComputeChangedFields());
    EXPECT_TRUE(change.IsComputed());
    EXPECT_FALSE(change.HasChanges());
    EXPECT_FALSE(change.ComputeChangedFields());
    EXPECT_TRUE(ChangedFields(change).empty());
}

TEST(BulkChangeFields, GetChangedFieldsEmptiesTheOutputFirst) {
    CStepsToReproduceBulkChange steps;
    steps.SetReproduced(2);
    CAdvDynamicArray output(4);
    // A leftover entry that must be gone after the call, both when there is nothing to report and
    // when there is one id.
    output.AppendItem(99);
    steps.GetChangedFields(output);
    EXPECT_EQ(output.GetCount(), 0u);  // not computed yet
    steps.ComputeChangedFields();
    output.AppendItem(99);
    steps.GetChangedFields(output);
    ASSERT_EQ(output.GetCount(), 1u);
    EXPECT_EQ(output.GetValue(1), 11);
}

// ---------------------------------------------------------------- wire forms

class BulkChangeWire : public ::testing::Test {
protected:
    // The expected seconds are counted for midnight UTC, so the zone is pinned instead of being
    // taken from the machine. As a fixture member it is set before each test body and released
    // after it.
    CNBScopedTimeZone m_zone{"UTC"};
};

// The expected message for a general change. The numbers 3 to 9 differ from each other, so two ids
// written in the wrong order would change the bytes.
NBWireBuilder GeneralWire() {
    NBWireBuilder w;
    w.RecordPart(12, true, false)
        .Text("Add")
        .Byte(1)
        .Text("old")
        .Text("new")
        .Long(3)
        .Long(4)
        .Long(5)
        .Long(6)
        .Long(7)
        .Long(8)
        .Long(9)
        .Date(true, kJan1st2000);
    return w;
}

TEST_F(BulkChangeWire, GeneralChangeGoldenBytes) {
    CGeneralBulkChange change;
    change.SetRecordID(12);
    change.SetModified();
    change.SetSummaryToAdd("Add");
    change.SetAppend(true);
    change.SetSummaryToFind("old");
    change.SetSummaryReplacement("new");
    change.SetType(3);
    change.SetProduct(4);
    change.SetEnteredBy(5);
    change.SetDisposition(6);
    change.SetPriority(7);
    change.SetComponent(8);
    change.SetSeverity(9);
    change.SetDateEntered(Jan1st2000());
    // Writing and reading are both checked against the hand-built message. A round trip alone
    // would miss a mistake made the same way in both directions.
    EXPECT_EQ(WireOf(change), GeneralWire().Bytes());

    CNBReqBuffer buffer;
    GeneralWire().LoadInto(buffer);
    CGeneralBulkChange read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 12);
    EXPECT_TRUE(read.IsModified());
    EXPECT_EQ(Text(read.GetSummaryToAdd()), "Add");
    EXPECT_TRUE(read.IsAppend());
    EXPECT_EQ(Text(read.GetSummaryToFind()), "old");
    EXPECT_EQ(Text(read.GetSummaryReplacement()), "new");
    EXPECT_EQ(read.GetType(), 3);
    EXPECT_EQ(read.GetProduct(), 4);
    EXPECT_EQ(read.GetEnteredBy(), 5);
    EXPECT_EQ(read.GetDisposition(), 6);
    EXPECT_EQ(read.GetPriority(), 7);
    EXPECT_EQ(read.GetComponent(), 8);
    EXPECT_EQ(read.GetSeverity(), 9);
    // An exact comparison is fine here: whole seconds of this size fit in a double without
    // rounding.
    EXPECT_EQ(read.GetDateEntered().GetValue(), kJan1st2000);
    // Nothing may be left over. A reader that stops early would leave the next record in a longer
    // message starting at the wrong place.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_FALSE(read.IsComputed());
}

// The expected message for an event change. The part up to the short is the same layout the other
// multi-record changes start with. The version -1 and the short 1 are defaults that the test does
// not set.
NBWireBuilder EventWire() {
    NBWireBuilder w;
    w.RecordPart(-1)
        .Byte(1)  // all records
        .Byte(0)  // append
        .Text("note+")
        .Text("")
        .Text("")
        .Long(-1)  // version found
        .Short(1)
        .Long(4)   // event definition
        .Long(17)  // event by
        .Date(true, kJan1st2000)
        .Long(4)  // item size
        .Long(2)
        .Long(21)
        .Long(22)
        .Text("1:30")
        .Long(1)  // custom values
        .RecordPart(-1)
        .Long(301)
        .Text("7")
        .Byte(0)  // keep assignment
        .Long(9)
        .Text("rn");
    return w;
}

TEST_F(BulkChangeWire, EventChangeGoldenBytes) {
    CDefectEventBulkChange change(4);
    change.SetAllRecords(true);
    change.SetTextToAdd("note+");
    change.SetEventBy(17);
    change.SetEventDate(Jan1st2000());
    change.GetAssignedUsers().AppendItem(21);
    change.GetAssignedUsers().AppendItem(22);
    change.SetTime("1:30");
    change.GetCustomValueList()->SetValue(301, "7");
    change.SetKeepAssignment(false);
    change.SetResultingState(9);
    change.SetReleaseNotes("rn");
    EXPECT_EQ(WireOf(change), EventWire().Bytes());

    CNBReqBuffer buffer;
    EventWire().LoadInto(buffer);
    CDefectEventBulkChange read;
    read.GetAssignedUsers().AppendItem(99);  // replaced, not added to
    // A stale value under another id. The count of 1 checked below shows that reading clears the
    // old values before filling in the new ones.
    read.GetCustomValueList()->SetValue(399, "old");
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_TRUE(read.IsAllRecords());
    EXPECT_FALSE(read.IsAppend());
    EXPECT_EQ(Text(read.GetTextToAdd()), "note+");
    EXPECT_EQ(read.GetVersionFound(), -1);
    EXPECT_EQ(read.GetShortValue(), 1);
    EXPECT_EQ(read.GetEventDefinitionId(), 4);
    EXPECT_EQ(read.GetEventBy(), 17);
    EXPECT_EQ(read.GetEventDate().GetValue(), kJan1st2000);
    ASSERT_EQ(read.GetAssignedUsers().GetCount(), 2u);
    EXPECT_EQ(read.GetAssignedUsers().GetValue(1), 21);
    EXPECT_EQ(read.GetAssignedUsers().GetValue(2), 22);
    EXPECT_EQ(Text(read.GetTime()), "1:30");
    ASSERT_EQ(read.GetCustomValues().GetCount(), 1u);
    EXPECT_STREQ(read.GetCustomValues().GetValueText(301), "7");
    EXPECT_FALSE(read.IsKeepAssignment());
    EXPECT_EQ(read.GetResultingState(), 9);
    EXPECT_EQ(Text(read.GetReleaseNotes()), "rn");
    EXPECT_EQ(buffer.GetRemaining(), 0);
    // The custom values are the ones the item interface hands out.
    CItemToZaziz& item = read;
    // Compares addresses, not contents: a copy handed out by the interface would fail here, since
    // edits made through it would not reach the change.
    EXPECT_EQ(item.GetCustomValueList(), &read.GetCustomValues());
}

// The expected message for a custom field change. It carries every kind of value side by side,
// whichever type is set. The second date is the first plus 13 * 3600 + 5 * 60 = 47100 seconds,
// which is 13:05.
NBWireBuilder CustomFieldWire() {
    NBWireBuilder w;
    w.RecordPart(305)
        .Short(4)
        .Short(3)
        .Date(true, kJan1st2000)
        .Date(true, kJan1st2000 + 13 * 3600 + 5 * 60)
        .Text("t")
        .Text("2nd")
        .Text("3rd")
        .Long(42)
        .Long(7)
        .Long(2)   // pop-up items
        .Long(-1)  // selection
        .Long(70)
        .Text("Red")
        .Long(71)
        .Text("Green");
    return w;
}

TEST_F(BulkChangeWire, CustomFieldChangeGoldenBytes) {
    CCustomFieldBulkChange change(305);
    change.SetFieldType(kBulkCustomDate);
    change.SetDateKind(kBulkDateKindDateTime);
    change.SetDateValue(Jan1st2000());
    CHVDateTime at;
    ASSERT_TRUE(at.SetDateTime(2000, 1, 1, 13, 5, 0));
    change.SetDateTimeValue(at);
    change.SetTextValue("t");
    change.SetSecondText("2nd");
    change.SetThirdText("3rd");
    change.SetNumberValue(42);
    change.SetPopupValue(7);
    // Position -1 puts the item at the end, so "Red" is followed by "Green". Positions are read
    // back from 1, which makes "Green" number 2.
    change.GetPopupItems().InsertItem(-1, 70, "Red");
    change.GetPopupItems().InsertItem(-1, 71, "Green");
    EXPECT_EQ(WireOf(change), CustomFieldWire().Bytes());

    CNBReqBuffer buffer;
    CustomFieldWire().LoadInto(buffer);
    CCustomFieldBulkChange read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 305);
    EXPECT_EQ(read.GetFieldType(), kBulkCustomDate);
    EXPECT_EQ(read.GetDateKind(), kBulkDateKindDateTime);
    EXPECT_EQ(read.GetDateValue().GetValue(), kJan1st2000);
    EXPECT_EQ(read.GetDateTimeValue().GetValue(), kJan1st2000 + 13 * 3600 + 5 * 60);
    EXPECT_EQ(Text(read.GetTextValue()), "t");
    EXPECT_EQ(Text(read.GetSecondText()), "2nd");
    EXPECT_EQ(Text(read.GetThirdText()), "3rd");
    EXPECT_EQ(read.GetNumberValue(), 42);
    EXPECT_EQ(read.GetPopupValue(), 7);
    ASSERT_EQ(read.GetPopupItems().GetCount(), 2);
    EXPECT_EQ(read.GetPopupItems().GetItemId(2), 71);
    EXPECT_EQ(Text(*read.GetPopupItems().GetItemTextPtr(2)), "Green");
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

// Pins what untouched records send. A changed default would alter the meaning of a message for its
// reader even though the layout stayed the same.
TEST_F(BulkChangeWire, DefaultsOnTheWire) {
    NBWireBuilder multi;
    multi.RecordPart(-1).Byte(0).Byte(0).Text("").Text("").Text("").Long(-1).Short(1);
    NBWireBuilder reported;
    reported.Cat(multi).Long(-1).NoDate();
    EXPECT_EQ(WireOf(CReportedByBulkChange()), reported.Bytes());
    NBWireBuilder steps;
    steps.Cat(multi).Long(-1);
    EXPECT_EQ(WireOf(CStepsToReproduceBulkChange()), steps.Bytes());
    EXPECT_EQ(WireOf(CComputerConfigBulkChange()), steps.Bytes());

    NBWireBuilder custom;
    custom.RecordPart(-1).Short(0).Short(0).NoDate().NoDate().Text("").Text("").Text("");
    // An untouched number value is sent as -4, unlike the pop-up value after it, which is sent as
    // -1. The item count 0 is still followed by a selection.
    custom.Long(-4).Long(-1).Long(0).Long(-1);
    EXPECT_EQ(WireOf(CCustomFieldBulkChange()), custom.Bytes());
}

TEST_F(BulkChangeWire, MultiRecordChangesRoundTrip) {
    CReportedByBulkChange reported;
    reported.SetRecordID(8);
    reported.SetDeleted();
    reported.SetAllRecords(true);
    reported.SetAppend(true);
    reported.SetTextToAdd("a");
    reported.SetTextToFind("f");
    reported.SetReplacementText("r");
    reported.SetVersionFound(40);
    // A negative value, to show that the sign survives the 16-bit field.
    reported.SetShortValue(-7);
    reported.SetFoundBy(3);
    reported.SetDateFound(Jan1st2000());
    std::unique_ptr<CReportedByBulkChange> copy = NBCopyThroughWire(reported);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRecordID(), 8);
    EXPECT_TRUE(copy->IsDeleted());
    EXPECT_TRUE(copy->IsAllRecords());
    EXPECT_TRUE(copy->IsAppend());
    EXPECT_EQ(Text(copy->GetTextToAdd()), "a");
    EXPECT_EQ(Text(copy->GetTextToFind()), "f");
    EXPECT_EQ(Text(copy->GetReplacementText()), "r");
    EXPECT_EQ(copy->GetVersionFound(), 40);
    EXPECT_EQ(copy->GetShortValue(), -7);
    EXPECT_EQ(copy->GetFoundBy(), 3);
    EXPECT_EQ(copy->GetDateFound().GetValue(), kJan1st2000);
    // Comparing the bytes as well covers whatever the single checks above leave out.
    EXPECT_EQ(WireOf(*copy), WireOf(reported));

    CStepsToReproduceBulkChange steps;
    steps.SetReproduced(6);
    steps.SetTextToAdd("s");
    std::unique_ptr<CStepsToReproduceBulkChange> stepsCopy = NBCopyThroughWire(steps);
    ASSERT_TRUE(stepsCopy);
    EXPECT_EQ(stepsCopy->GetReproduced(), 6);
    EXPECT_EQ(WireOf(*stepsCopy), WireOf(steps));

    CComputerConfigBulkChange config;
    config.SetTestConfig(11);
    config.SetReplacementText("hw");
    std::unique_ptr<CComputerConfigBulkChange> configCopy = NBCopyThroughWire(config);
    ASSERT_TRUE(configCopy);
    EXPECT_EQ(configCopy->GetTestConfig(), 11);
    EXPECT_EQ(WireOf(*configCopy), WireOf(config));

    // The computed fields do not travel.
    config.ComputeChangedFields();
    configCopy = NBCopyThroughWire(config);
    ASSERT_TRUE(configCopy);
    EXPECT_FALSE(configCopy->IsComputed());
    EXPECT_TRUE(ChangedFields(*configCopy).empty());
}

// ---------------------------------------------------------------- bad input

TEST_F(BulkChangeWire, CutMessagesRefused) {
    ExpectEveryCutRefused<CGeneralBulkChange>(GeneralWire());
    ExpectEveryCutRefused<CDefectEventBulkChange>(EventWire());
    ExpectEveryCutRefused<CCustomFieldBulkChange>(CustomFieldWire());
    NBWireBuilder reported;
    reported.RecordPart(2).Byte(0).Byte(0).Text("a").Text("").Text("").Long(-1).Short(1);
    reported.Long(3).Date(true, kJan1st2000);
    ExpectEveryCutRefused<CReportedByBulkChange>(reported);
}

TEST_F(BulkChangeWire, OversizedAndNegativeCountsRefused) {
    // The messages below share this start and end and differ only in the middle. The end matters:
    // if a reader took a negative count for 0, it would read on to a proper finish and the test
    // would notice.
    NBWireBuilder eventHead;
    eventHead.RecordPart(-1).Byte(0).Byte(0).Text("").Text("").Text("").Long(-1).Short(1);
    eventHead.Long(4).Long(-1).NoDate();
    NBWireBuilder eventTail;
    eventTail.Byte(1).Long(-1).Text("");

    struct Case {
        const char* name;
        NBWireBuilder wire;
    };
    std::vector<Case> cases;
    {
        NBWireBuilder w;
        // Claims a million users but holds one. The count has to be checked against what the
        // message can still contain.
        w.Cat(eventHead).Long(4).Long(1000000).Long(1).Text("").Long(0).Cat(eventTail);
        cases.push_back({"assigned users count past the message", w});
    }
    {
        NBWireBuilder w;
        w.Cat(eventHead).Long(4).Long(-2).Text("").Long(0).Cat(eventTail);
        cases.push_back({"negative assigned users count", w});
    }
    {
        NBWireBuilder w;
        w.Cat(eventHead).Long(4).Long(0).Text("").Long(50000000).Cat(eventTail);
        cases.push_back({"custom value count past the message", w});
    }
    {
        NBWireBuilder w;
        // Uses -2 because -1 is accepted here and stands for a missing list.
        w.Cat(eventHead).Long(4).Long(0).Text("").Long(-2).Cat(eventTail);
        cases.push_back({"negative custom value count", w});
    }
    {
        NBWireBuilder w;
        // A text is a count followed by its bytes. This one announces 100, but only "ab" and the
        // few bytes of the remaining fields follow.
        w.Cat(eventHead).Long(4).Long(0).Long(100).Raw("ab", 2).Long(0).Cat(eventTail);
        cases.push_back({"time text longer than the message", w});
    }
    {
        NBWireBuilder w;
        w.Cat(eventHead).Long(4).Long(0).Long(-5).Long(0).Cat(eventTail);
        cases.push_back({"negative text count", w});
    }
    for (Case& c : cases) {
        CNBReqBuffer buffer;
        c.wire.LoadInto(buffer);
        CDefectEventBulkChange read;
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(buffer)) << c.name;
        // A refused message must not leave custom values behind in the record.
        EXPECT_EQ(read.GetCustomValues().GetCount(), 0u) << c.name;
    }

    NBWireBuilder custom;
    custom.RecordPart(305).Short(1).Short(0).NoDate().NoDate().Text("").Text("").Text("");
    // The same check for pop-up items: 20000000 announced, one present.
    custom.Long(-4).Long(-1).Long(20000000).Long(-1).Long(1).Text("x");
    CNBReqBuffer buffer;
    custom.LoadInto(buffer);
    CCustomFieldBulkChange read;
    EXPECT_FALSE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetPopupItems().GetCount(), 0);
}

// A missing list (count -1) reads as an empty one.
TEST_F(BulkChangeWire, MissingListsReadAsEmpty) {
    NBWireBuilder event;
    event.RecordPart(-1).Byte(0).Byte(0).Text("").Text("").Text("").Long(-1).Short(1);
    event.Long(4).Long(-1).NoDate().Long(4).Long(0).Text("").Long(-1).Byte(1).Long(-1).Text("");
    CNBReqBuffer buffer;
    event.LoadInto(buffer);
    CDefectEventBulkChange read;
    // An old value that must disappear: a missing list clears the record's values and does not
    // leave them as they were.
    read.GetCustomValueList()->SetValue(301, "old");
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetCustomValues().GetCount(), 0u);
    EXPECT_EQ(buffer.GetRemaining(), 0);

    NBWireBuilder custom;
    custom.RecordPart(305).Short(1).Short(0).NoDate().NoDate().Text("").Text("").Text("");
    // The message ends directly after the count -1. An empty list with count 0 is still followed
    // by its selection, so a reader expecting one here would run out of bytes.
    custom.Long(-4).Long(-1).Long(-1);
    // Loads the buffer a second time. The first message was read to its end, and this read has to
    // begin at the new one.
    custom.LoadInto(buffer);
    CCustomFieldBulkChange readCustom;
    readCustom.GetPopupItems().InsertItem(-1, 1, "old");
    ASSERT_TRUE(readCustom.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(readCustom.GetPopupItems().GetCount(), 0);
}

}  // namespace
