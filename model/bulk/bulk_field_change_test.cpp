/*
 * Checks how a bulk change of issues is sent, imported and applied. Byte strings assembled by hand
 * stand for the wire format, and the tests compare them with what CBulkFieldChange writes or let
 * it read them. Import tests feed four-letter codes or custom field numbers with a text and look
 * at the member that changed. Much of this depends on order, because selecting an event or custom
 * field moves the former selection to "previous", and later codes act on that previous one. The
 * last tests cover the event change list, the rights checks that limit a change, and the lookup of
 * field definitions by owner.
 */
#include "model/bulk/bulk_field_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"

namespace {

CNBString Text(const char* text) {
    return CNBString(text);
}

// The parameter is a reference to an array of five chars, so only a literal of four letters plus
// its terminator compiles. A pointer taken from a table does not bind to it, which is why CodeOf
// exists.
int32_t Code(const char (&code)[5]) {
    return NBKindCode(code);
}

// The same for a code held in a table.
int32_t CodeOf(const char* code) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The first letter ends up in the highest byte: "DFTA" gives 0x44465441. The cast to
        // uint8_t stops a char above 0x7F from being sign-extended over the letters already
        // packed.
        value = value << 8 | static_cast<uint8_t>(code[i]);
    }
    return static_cast<int32_t>(value);
}

// DFTA twice, so the event codes reach the change of `previous`.
void SelectEvents(CBulkFieldChange& change, const char* previous, const char* selected) {
    // With "5" and "7", the first call moves the default event 1 to previous and selects 5, then
    // the second moves 5 to previous and selects 7. Neither call creates an event change; that
    // happens when a later event code needs one.
    change.SetFieldFromImportCode(Code("DFTA"), Text(previous));
    change.SetFieldFromImportCode(Code("DFTA"), Text(selected));
}

// ASSERT macros need a void function, so a failed write is recorded by EXPECT and the bytes
// written so far are still returned. The comparison in the caller then runs on those.
std::vector<uint8_t> Written(const CBulkFieldChange& change) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(change.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Gives back the reader's own verdict instead of asserting it, so the same helper serves tests
// that expect a refusal.
bool ReadFrom(const NBWireBuilder& bytes, CBulkFieldChange& change) {
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    return change.ReadMembersFromReqBuffer(buffer);
}

// ---- the record forms in wire order, built by hand

void MultiForm(NBWireBuilder& w, int32_t id = -1, bool all = false) {
    // Common head of the reported-by, steps, test configuration and event changes. Their own
    // members follow directly after it, so a field added here shifts all four forms.
    w.RecordPart(id).Byte(all ? 1 : 0).Byte(0).Text("").Text("").Text("").Long(-1).Short(1);
}

void GeneralForm(NBWireBuilder& w, const std::string& summaryToAdd) {
    w.RecordPart(-1).Text(summaryToAdd).Byte(0).Text("").Text("");
    // Seven ids in a row, each -1 because none of them is set in the small change.
    for (int i = 0; i < 7; ++i) {
        w.Long(-1);
    }
    w.NoDate();
}

// The head keeps record id -1 and the event definition travels as a separate number after it. A
// list that matches by record id therefore cannot recognise two changes for the same event while
// reading.
void EventForm(NBWireBuilder& w, int32_t eventDefinition, int32_t eventBy) {
    MultiForm(w);
    w.Long(eventDefinition).Long(eventBy).NoDate();
    // An array is sent as element size, then count, then items; here 4-byte elements and none of
    // them.
    w.Long(4).Long(0);            // assigned users
    w.Text("");                   // time
    w.Long(0);                    // custom values
    w.Byte(1).Long(-1).Text("");  // keep assignment, resulting state, release notes
}

void CustomTextForm(NBWireBuilder& w, int32_t fieldId, const std::string& text) {
    // A text field carries the date slots and the pop-up list as well, all of them empty. The type
    // comes right after the record id and the date kind follows it.
    w.RecordPart(fieldId).Short(kBulkCustomText).Short(0).NoDate().NoDate();
    w.Text(text).Text("").Text("").Long(-4).Long(-1);
    w.Long(0).Long(-1);  // pop-up items: count, selection
}

// Issues 42 and 43, summary "ab" added, event 2 by user 3, custom field 301 := "x".
NBWireBuilder SmallChangeBytes() {
    NBWireBuilder w;
    // Record id 9 and first value 4, then selected event 1, selected custom field 0 and previous
    // custom field -1, which are the defaults. The previous event has no place in the message.
    w.RecordPart(9).Long(4).Long(1).Long(0).Long(-1);
    // Selected issues: element size 4, count 2, then the two ids.
    w.Long(4).Long(2).Long(42).Long(43);
    // Each of the four fixed groups is preceded by a byte, 1 when the group follows and 0 when it
    // is absent.
    w.Byte(1);
    GeneralForm(w, "ab");
    w.Byte(1);
    MultiForm(w);
    w.Long(-1).NoDate();  // found by, date found
    w.Byte(1);
    MultiForm(w);
    w.Long(-1);  // reproduced
    w.Byte(1);
    MultiForm(w);
    w.Long(-1);  // test configuration
    // Event changes have a count but no presence byte per entry, unlike the custom field changes
    // below.
    w.Long(1);
    EventForm(w, 2, 3);
    // Three separate things: the custom field list is present, it has one entry, and that entry is
    // present. An entry may be counted and still be absent, with a 0 byte in place of its form.
    w.Byte(1).Long(1).Byte(1);
    CustomTextForm(w, 301, "x");
    return w;
}

// Builds through the setters what SmallChangeBytes spells out byte by byte. The two must be edited
// together, since the write test compares them directly.
void BuildSmallChange(CBulkFieldChange& change) {
    change.SetRecordID(9);
    change.SetFirstValue(4);
    change.GetSelectedIssues().AppendItem(42);
    change.GetSelectedIssues().AppendItem(43);
    change.GetGeneralChange()->SetSummaryToAdd(Text("ab"));
    // The list starts empty, so this call creates the change for event 2 and returns it for the
    // setter.
    change.GetEventChanges().FindOrAddEventChange(2)->SetEventBy(3);
    auto custom = std::make_unique<CCustomFieldBulkChange>(301);
    custom->SetFieldType(kBulkCustomText);
    custom->SetTextValue(Text("x"));
    change.AddCustomFieldChange(std::move(custom));
}

CCustomFieldBulkChange* AddCustom(CBulkFieldChange& change, int32_t fieldId, int16_t type,
                                  int16_t dateKind = 0) {
    auto custom = std::make_unique<CCustomFieldBulkChange>(fieldId);
    custom->SetFieldType(type);
    custom->SetDateKind(dateKind);
    // Taken before the move, because the unique_ptr is empty afterwards. The object itself does
    // not move, so the pointer stays usable while the change keeps the entry.
    CCustomFieldBulkChange* raw = custom.get();
    change.AddCustomFieldChange(std::move(custom));
    return raw;
}

// The storage text is year, month and day run together with the time: 4 March 2026 at midnight
// reads "2026030400:00:00". Returning a std::string copies the characters out before the local
// CNBString goes away.
std::string Storage(const CHVBaseDateTime& value) {
    CNBString text;
    value.GetStorageText(text);
    return text.GetText();
}

}  // namespace

// ---------------------------------------------------------------- wire form

TEST(BulkFieldChangeWireTest, DefaultsAreThoseOfANewChange) {
    CBulkFieldChange change;
    EXPECT_EQ(change.GetFirstValue(), -1);
    // Later tests build on these defaults. Selected event 1 becomes the previous event at the
    // first DFTA, and previous event -1 means that event codes have nothing to act on yet.
    EXPECT_EQ(change.GetSelectedEvent(), 1);
    EXPECT_EQ(change.GetPreviousEvent(), -1);
    EXPECT_EQ(change.GetSelectedCustomField(), 0);
    EXPECT_EQ(change.GetPreviousCustomField(), -1);
    EXPECT_NE(change.GetGeneralChange(), nullptr);
    EXPECT_NE(change.GetReportedByChange(), nullptr);
    EXPECT_NE(change.GetStepsChange(), nullptr);
    EXPECT_NE(change.GetTestConfigChange(), nullptr);
    EXPECT_TRUE(change.GetEventChanges().IsEmpty());
    EXPECT_TRUE(change.GetCustomFieldChanges().IsEmpty());
}

TEST(BulkFieldChangeWireTest, WritesTheWireBytes) {
    CBulkFieldChange change;
    BuildSmallChange(change);
    // Compared with hand-built bytes and not with a second read, because a round trip would still
    // pass if writer and reader both changed their field order in the same way.
    EXPECT_EQ(Written(change), SmallChangeBytes().Bytes());
}

TEST(BulkFieldChangeWireTest, ReadsTheWireBytes) {
    CBulkFieldChange change;
    ASSERT_TRUE(ReadFrom(SmallChangeBytes(), change));
    EXPECT_EQ(change.GetRecordID(), 9);
    EXPECT_EQ(change.GetFirstValue(), 4);
    // The count is asserted first, so the indexed reads below do not run on a short list.
    // Positions start at 1: GetValue(2) is the second issue, 43.
    ASSERT_EQ(change.GetSelectedIssues().GetCount(), 2u);
    EXPECT_EQ(change.GetSelectedIssues().GetValue(2), 43);
    EXPECT_STREQ(change.GetGeneralChange()->GetSummaryToAdd().GetText(), "ab");
    ASSERT_EQ(change.GetEventChanges().GetEntryCount(), 1);
    EXPECT_EQ(change.GetEventChanges().GetAt(1)->GetEventDefinitionId(), 2);
    EXPECT_EQ(change.GetEventChanges().GetAt(1)->GetEventBy(), 3);
    const CCustomFieldBulkChange* custom = change.FindCustomFieldChange(301);
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(custom->GetTextValue().GetText(), "x");
}

TEST(BulkFieldChangeWireTest, KeepsThePreviousCustomFieldButNotThePreviousEvent) {
    CBulkFieldChange change;
    // Leaves 7 selected and 5 as previous. Only the 7 is sent, so the copy reports previous event
    // -1, while the previous custom field 301 below does survive the trip.
    SelectEvents(change, "5", "7");
    change.SetFieldFromImportCode(Code("CUST"), Text("301"));
    change.SetFieldFromImportCode(Code("CUST"), Text("302"));
    CNBReqBuffer buffer;
    ASSERT_TRUE(change.WriteMembersToReqBuffer(buffer));
    // Writing leaves the position at the end, so the buffer has to go back to the start of the
    // body before the same bytes can be read.
    buffer.RewindToBody();
    CBulkFieldChange copy;
    ASSERT_TRUE(copy.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(copy.GetSelectedEvent(), 7);
    EXPECT_EQ(copy.GetPreviousEvent(), -1);
    EXPECT_EQ(copy.GetSelectedCustomField(), 302);
    EXPECT_EQ(copy.GetPreviousCustomField(), 301);
}

TEST(BulkFieldChangeWireTest, AbsentGroupKeepsTheObjectAndPresentGroupIsCreated) {
    CBulkFieldChange sender;
    // A null group is written as a 0 presence byte. The sender thus omits the general change and
    // sends a reported-by change, and the receiver is set up the other way round.
    sender.SetGeneralChange(nullptr);
    sender.GetReportedByChange()->SetFoundBy(2);
    const std::vector<uint8_t> bytes = Written(sender);
    NBWireBuilder wire;
    wire.Append(bytes);

    CBulkFieldChange receiver;
    CGeneralBulkChange* kept = receiver.GetGeneralChange();
    kept->SetType(5);
    receiver.SetReportedByChange(nullptr);
    ASSERT_TRUE(ReadFrom(wire, receiver));
    // Comparing the pointers shows that the receiver's object was left in place; a fresh object
    // with equal content would not pass. The type 5 set beforehand shows that its members were not
    // reset either.
    EXPECT_EQ(receiver.GetGeneralChange(), kept);
    EXPECT_EQ(receiver.GetGeneralChange()->GetType(), 5);
    ASSERT_NE(receiver.GetReportedByChange(), nullptr);
    EXPECT_EQ(receiver.GetReportedByChange()->GetFoundBy(), 2);
}

TEST(BulkFieldChangeWireTest, CustomFieldChangesReadAreAppendedAndAbsentEntriesAddNothing) {
    NBWireBuilder w;
    // The fixed part with default selections and an empty issue array, written out because this
    // message must differ from the small change in its groups and lists.
    w.RecordPart(-1).Long(-1).Long(1).Long(0).Long(-1).Long(4).Long(0);
    w.Byte(0).Byte(0).Byte(0).Byte(0);  // groups absent: the receiver keeps its own
    w.Long(0);                          // no event changes
    // Two entries are announced, the first absent and the second present. With 301 already in the
    // receiver the result is 1 + 1 = 2 entries, with 301 still in first place.
    w.Byte(1).Long(2).Byte(0).Byte(1);
    CustomTextForm(w, 302, "y");

    CBulkFieldChange change;
    AddCustom(change, 301, kBulkCustomText);
    ASSERT_TRUE(ReadFrom(w, change));
    ASSERT_EQ(change.GetCustomFieldChanges().GetEntryCount(), 2);
    EXPECT_EQ(change.GetCustomFieldChanges().GetAt(1)->GetRecordID(), 301);
    EXPECT_STREQ(change.FindCustomFieldChange(302)->GetTextValue().GetText(), "y");
}

TEST(BulkFieldChangeWireTest, RefusesEveryCutOfAValidMessage) {
    const std::vector<uint8_t> full = SmallChangeBytes().Bytes();
    // Runs from an empty body up to one byte short of the full message, and each cut gets a new
    // change so that no earlier partial read can influence it. The full length is left out because
    // it must be accepted.
    for (size_t n = 0; n < full.size(); ++n) {
        NBWireBuilder cut;
        cut.Raw(full.data(), n);
        CBulkFieldChange change;
        EXPECT_FALSE(ReadFrom(cut, change)) << "cut at " << n << " of " << full.size();
    }
}

TEST(BulkFieldChangeWireTest, RefusesCountsTheMessageCannotHold) {
    struct Case {
        const char* name;
        int32_t eventCount;
        int32_t customCount;
    };
    // The negative event count is -2 because -1 has a meaning of its own, that of an absent list.
    // In the last case only five bytes follow the event count, a presence byte and a 4-byte count,
    // which is too little for an event change.
    const Case cases[] = {
        {"event count too large", 0x7FFFFFFF, 0},      {"event count negative", -2, 0},
        {"custom count too large", 0, 0x7FFFFFFF},     {"custom count negative", 0, -5},
        {"one event change claimed, none sent", 1, 0},
    };
    for (const Case& c : cases) {
        NBWireBuilder w;
        w.RecordPart(-1).Long(-1).Long(1).Long(0).Long(-1).Long(4).Long(0);
        w.Byte(0).Byte(0).Byte(0).Byte(0);
        w.Long(c.eventCount);
        w.Byte(1).Long(c.customCount);
        CBulkFieldChange change;
        EXPECT_FALSE(ReadFrom(w, change)) << c.name;
        EXPECT_TRUE(change.GetEventChanges().IsEmpty()) << c.name;
        EXPECT_TRUE(change.GetCustomFieldChanges().IsEmpty()) << c.name;
    }
}

TEST(BulkFieldChangeWireTest, MinimumEventChangeSizeMatchesAnEmptyChange) {
    CDefectEventBulkChange empty;
    CNBReqBuffer buffer;
    ASSERT_TRUE(empty.WriteMembersToReqBuffer(buffer));
    // A default change has empty texts and lists, so its body is the shortest one possible. Adding
    // a member to the event record without adjusting the constant fails here.
    EXPECT_EQ(static_cast<int32_t>(NBBodyBytes(buffer).size()),
              CBulkEventChangesList::kMinChangeWireBytes);
}

// ---------------------------------------------------------------- import codes

TEST(BulkFieldChangeImportTest, EveryTableCodeWithEmptyTextAnswers3AndChangesNothing) {
    const char* codes[] = {"SUMT", "SUMS", "SUMR", "SUMA", "TYPE", "PRDT", "ENTR", "DISP",
                           "PRIO", "COMP", "SEVE", "DATE", "APLY", "DESC", "DESS", "DESR",
                           "DAPP", "FDBY", "FDAT", "FVER", "APLS", "STEP", "STES", "STER",
                           "STPA", "REPR", "APLG", "HWSW", "HWSS", "HWSR", "OTHA", "CNFG",
                           "DFTA", "APLA", "NOTE", "NOTS", "NOTR", "NOTA", "EVBY", "EDTE",
                           "TIME", "RSLT", "RNOT", "ASSR", "ASST", "CUST", "CUSV"};
    // Guards the table itself: a code dropped by mistake while editing would otherwise just go
    // untested.
    ASSERT_EQ(std::size(codes), 47u);
    for (const char* code : codes) {
        CBulkFieldChange change;
        SelectEvents(change, "5", "7");
        // Every code needs a target, or "changes nothing" would hold trivially. The selected
        // custom field starts at 0, so the CUST "8" on the next line makes 0 the previous field
        // and CUSV would reach this entry.
        AddCustom(change, 0, kBulkCustomText);
        change.SetFieldFromImportCode(Code("CUST"), Text("8"));
        const std::vector<uint8_t> before = Written(change);
        const int32_t code32 = CodeOf(code);
        EXPECT_EQ(change.SetFieldFromImportCode(code32, CNBString()), kBulkImportEmptyText) << code;
        EXPECT_EQ(Written(change), before) << code;
        // Checked separately because the previous event is not part of the written bytes, so the
        // comparison above cannot notice a change to it.
        EXPECT_EQ(change.GetPreviousEvent(), 5) << code;
    }
}

TEST(BulkFieldChangeImportTest, EachTableCodeSetsItsMember) {
    using Check = std::function<bool(CBulkFieldChange&)>;
    // Each check receives the change under test as an argument, so one table serves a new object
    // per row. The helpers below look the group up at the time of the call for the same reason.
    struct Case {
        const char* code;
        const char* text;
        Check check;
    };
    auto general = [](CBulkFieldChange& c) { return c.GetGeneralChange(); };
    auto reported = [](CBulkFieldChange& c) { return c.GetReportedByChange(); };
    auto steps = [](CBulkFieldChange& c) { return c.GetStepsChange(); };
    auto config = [](CBulkFieldChange& c) { return c.GetTestConfigChange(); };
    auto event5 = [](CBulkFieldChange& c) { return c.GetEventChanges().FindEventChange(5); };
    // DFTA, ASSR, ASST, CUST and CUSV are left to tests of their own, since their effect depends
    // on earlier codes. For the append codes "2" means append and "1" does not. Dates are read
    // month first: "3/4/2026" is stored as 20260304, the fourth of March.
    const Case cases[] = {
        {"SUMT", "add", [&](auto& c) { return general(c)->GetSummaryToAdd() == "add"; }},
        {"SUMS", "find", [&](auto& c) { return general(c)->GetSummaryToFind() == "find"; }},
        {"SUMR", "rep", [&](auto& c) { return general(c)->GetSummaryReplacement() == "rep"; }},
        {"SUMA", "2", [&](auto& c) { return general(c)->IsAppend(); }},
        {"SUMA", "1", [&](auto& c) { return !general(c)->IsAppend(); }},
        {"TYPE", "11", [&](auto& c) { return general(c)->GetType() == 11; }},
        {"PRDT", "12", [&](auto& c) { return general(c)->GetProduct() == 12; }},
        {"ENTR", "13", [&](auto& c) { return general(c)->GetEnteredBy() == 13; }},
        {"DISP", "14", [&](auto& c) { return general(c)->GetDisposition() == 14; }},
        {"PRIO", "15", [&](auto& c) { return general(c)->GetPriority() == 15; }},
        {"COMP", "16", [&](auto& c) { return general(c)->GetComponent() == 16; }},
        {"SEVE", "17", [&](auto& c) { return general(c)->GetSeverity() == 17; }},
        {"DATE", "3/4/2026",
         [&](auto& c) { return Storage(general(c)->GetDateEntered()) == "2026030400:00:00"; }},
        {"APLY", "1", [&](auto& c) { return reported(c)->IsAllRecords(); }},
        {"DESC", "d", [&](auto& c) { return reported(c)->GetTextToAdd() == "d"; }},
        {"DESS", "s", [&](auto& c) { return reported(c)->GetTextToFind() == "s"; }},
        {"DESR", "r", [&](auto& c) { return reported(c)->GetReplacementText() == "r"; }},
        {"DAPP", "2", [&](auto& c) { return reported(c)->IsAppend(); }},
        {"FDBY", "21", [&](auto& c) { return reported(c)->GetFoundBy() == 21; }},
        {"FDAT", "3/5/2026",
         [&](auto& c) { return Storage(reported(c)->GetDateFound()) == "2026030500:00:00"; }},
        {"FVER", "22", [&](auto& c) { return reported(c)->GetVersionFound() == 22; }},
        {"APLS", "1", [&](auto& c) { return steps(c)->IsAllRecords(); }},
        {"STEP", "a", [&](auto& c) { return steps(c)->GetTextToAdd() == "a"; }},
        {"STES", "f", [&](auto& c) { return steps(c)->GetTextToFind() == "f"; }},
        {"STER", "r", [&](auto& c) { return steps(c)->GetReplacementText() == "r"; }},
        {"STPA", "2", [&](auto& c) { return steps(c)->IsAppend(); }},
        {"REPR", "31", [&](auto& c) { return steps(c)->GetReproduced() == 31; }},
        {"APLG", "1", [&](auto& c) { return config(c)->IsAllRecords(); }},
        {"HWSW", "a", [&](auto& c) { return config(c)->GetTextToAdd() == "a"; }},
        {"HWSS", "f", [&](auto& c) { return config(c)->GetTextToFind() == "f"; }},
        {"HWSR", "r", [&](auto& c) { return config(c)->GetReplacementText() == "r"; }},
        {"OTHA", "2", [&](auto& c) { return config(c)->IsAppend(); }},
        {"CNFG", "41", [&](auto& c) { return config(c)->GetTestConfig() == 41; }},
        {"APLA", "1", [&](auto& c) { return event5(c)->IsAllRecords(); }},
        {"NOTE", "n", [&](auto& c) { return event5(c)->GetTextToAdd() == "n"; }},
        {"NOTS", "f", [&](auto& c) { return event5(c)->GetTextToFind() == "f"; }},
        {"NOTR", "r", [&](auto& c) { return event5(c)->GetReplacementText() == "r"; }},
        {"NOTA", "2", [&](auto& c) { return event5(c)->IsAppend(); }},
        {"EVBY", "51", [&](auto& c) { return event5(c)->GetEventBy() == 51; }},
        {"EDTE", "3/6/2026",
         [&](auto& c) { return Storage(event5(c)->GetEventDate()) == "2026030600:00:00"; }},
        {"TIME", "1.5", [&](auto& c) { return event5(c)->GetTime() == "1.5"; }},
        {"RSLT", "3", [&](auto& c) { return event5(c)->GetResultingState() == 3; }},
        {"RNOT", "rn", [&](auto& c) { return event5(c)->GetReleaseNotes() == "rn"; }},
    };
    for (const Case& c : cases) {
        CBulkFieldChange change;
        SelectEvents(change, "5", "7");
        const int32_t code = CodeOf(c.code);
        EXPECT_EQ(change.SetFieldFromImportCode(code, Text(c.text)), kBulkImportDone) << c.code;
        EXPECT_TRUE(c.check(change)) << c.code << " " << c.text;
        // Event codes touch only the previous event's change.
        EXPECT_EQ(change.GetEventChanges().FindEventChange(7), nullptr) << c.code;
    }
}

TEST(BulkFieldChangeImportTest, EventCodesFollowThePreviousEvent) {
    CBulkFieldChange change;
    // No event was selected yet, so there is no previous event to change.
    EXPECT_EQ(change.SetFieldFromImportCode(Code("EVBY"), Text("2")), kBulkImportDone);
    // The code is known and the text is not empty, so the answer is still "done" although there is
    // no event change to receive the value.
    EXPECT_EQ(change.SetFieldFromImportCode(Code("APLA"), Text("1")), kBulkImportDone);
    EXPECT_TRUE(change.GetEventChanges().IsEmpty());

    change.SetFieldFromImportCode(Code("DFTA"), Text("5"));
    // The event selected by default counts as a former selection, so one DFTA is enough to make
    // event 1 the previous one.
    EXPECT_EQ(change.GetPreviousEvent(), 1);
    change.SetFieldFromImportCode(Code("DFTA"), Text("7"));
    EXPECT_EQ(change.GetSelectedEvent(), 7);
    EXPECT_EQ(change.GetPreviousEvent(), 5);
    change.SetFieldFromImportCode(Code("EVBY"), Text("2"));
    ASSERT_EQ(change.GetEventChanges().GetEntryCount(), 1);
    EXPECT_EQ(change.GetEventChanges().FindEventChange(5)->GetEventBy(), 2);
}

TEST(BulkFieldChangeImportTest, AssignmentCodes) {
    CBulkFieldChange change;
    SelectEvents(change, "5", "7");
    // Keep assignment is set: the list is emptied and not read.
    change.SetFieldFromImportCode(Code("ASST"), Text("3,7"));
    CDefectEventBulkChange* event = change.GetEventChanges().FindEventChange(5);
    // The ASST code created the change for event 5 even though its list was not taken. The pointer
    // is used for the rest of the test, as later codes find this same entry.
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetAssignedUsers().GetCount(), 0u);

    change.SetFieldFromImportCode(Code("ASSR"), Text("2"));
    EXPECT_FALSE(event->IsKeepAssignment());
    // The blank after a comma is accepted, and the list comes back without it.
    change.SetFieldFromImportCode(Code("ASST"), Text("3, 7,9"));
    CNBString ids;
    event->GetAssignedUsers().FormatCommaList(ids);
    EXPECT_STREQ(ids.GetText(), "3,7,9");

    // Turning keep assignment on again drops the three users just read, so a kept assignment does
    // not carry a leftover list.
    change.SetFieldFromImportCode(Code("ASSR"), Text("1"));
    EXPECT_TRUE(event->IsKeepAssignment());
    EXPECT_EQ(event->GetAssignedUsers().GetCount(), 0u);
}

TEST(BulkFieldChangeImportTest, AssignedUserListIsCapped) {
    CBulkFieldChange change;
    SelectEvents(change, "5", "7");
    // Keep assignment must be off first, otherwise ASST would leave the list empty and the cap
    // would not be reached.
    change.SetFieldFromImportCode(Code("ASSR"), Text("0"));
    std::string list;
    for (int i = 1; i <= 1000; ++i) {
        list += std::to_string(i) + ",";
    }
    change.SetFieldFromImportCode(Code("ASST"), Text(list.c_str()));
    const CAdvDynamicArray& users = change.GetEventChanges().FindEventChange(5)->GetAssignedUsers();
    ASSERT_EQ(users.GetCount(), static_cast<uint32_t>(kBulkMaxAssignedUsers));
    // The ids run upward from 1, so the id at position n is n. Finding the cap value at the cap
    // position shows that the first ids are kept and the surplus at the end is dropped.
    EXPECT_EQ(users.GetValue(kBulkMaxAssignedUsers), kBulkMaxAssignedUsers);
}

TEST(BulkFieldChangeImportTest, CustomValueNeedsAPreviousCustomField) {
    CBulkFieldChange change;
    // A change not yet stored has record id -1, the value the previous custom
    // field starts with: it must not be found.
    CCustomFieldBulkChange* unnamed = AddCustom(change, -1, kBulkCustomText);
    CCustomFieldBulkChange* notes = AddCustom(change, 301, kBulkCustomText);
    EXPECT_EQ(change.SetFieldFromImportCode(Code("CUSV"), Text("early")), kBulkImportDone);
    EXPECT_TRUE(unnamed->GetTextValue().IsEmpty());
    EXPECT_TRUE(notes->GetTextValue().IsEmpty());

    // After both selections 301 is the previous field, so the value goes to `notes`. Field 302 has
    // no change stored here, which does not hinder selecting it.
    change.SetFieldFromImportCode(Code("CUST"), Text("301"));
    change.SetFieldFromImportCode(Code("CUST"), Text("302"));
    change.SetFieldFromImportCode(Code("CUSV"), Text("late"));
    EXPECT_STREQ(notes->GetTextValue().GetText(), "late");
    EXPECT_TRUE(unnamed->GetTextValue().IsEmpty());
}

TEST(BulkFieldChangeImportTest, CustomValueByFieldType) {
    // A fixed zone five hours behind GMT with no daylight saving rule, so the expected times do
    // not depend on the machine that runs the test.
    CNBScopedTimeZone zone("EST5");
    nb_lookup_test::NBTestProject project;
    CBulkFieldChange change;
    CCustomFieldBulkChange* text = AddCustom(change, 301, kBulkCustomText);
    CCustomFieldBulkChange* number = AddCustom(change, 302, kBulkCustomNumber);
    CCustomFieldBulkChange* popup = AddCustom(change, 303, kBulkCustomPopup);
    // The date kind decides about conversion: this plain date keeps its day at 00:00:00, while the
    // date and time field below is shifted to GMT.
    CCustomFieldBulkChange* date = AddCustom(change, 304, kBulkCustomDate, 1);
    CCustomFieldBulkChange* dateTime =
        AddCustom(change, 305, kBulkCustomDate, kBulkDateKindDateTime);
    // Selecting field "0" right after the wanted field pushes the wanted one to previous, which is
    // where CUSV looks. Without the second CUST the value would go to the field chosen in the call
    // before.
    auto set = [&](const char* field, const char* value) {
        change.SetFieldFromImportCode(Code("CUST"), Text(field), &project.lookup);
        change.SetFieldFromImportCode(Code("CUST"), Text("0"), &project.lookup);
        change.SetFieldFromImportCode(Code("CUSV"), Text(value), &project.lookup);
    };
    set("301", "hello");
    set("302", "42");
    set("303", "2");
    set("304", "3/4/2026");
    set("305", "3/4/2026 10:30 AM");
    EXPECT_STREQ(text->GetTextValue().GetText(), "hello");
    EXPECT_EQ(number->GetNumberValue(), 42);
    EXPECT_EQ(popup->GetPopupValue(), 2);
    EXPECT_EQ(Storage(date->GetDateValue()), "2026030400:00:00");
    // Typed in the user's (local) time, stored as GMT five hours ahead.
    EXPECT_EQ(Storage(dateTime->GetDateTimeValue()), "2026030415:30:00");

    set("305", "not a date");
    // Text that cannot be read as a date leaves the earlier value standing. Custom event fields
    // act differently: there an unreadable date stores an empty value.
    EXPECT_EQ(Storage(dateTime->GetDateTimeValue()), "2026030415:30:00");
}

TEST(BulkFieldChangeImportTest, CustomEventFieldCodes) {
    CNBScopedTimeZone zone("EST5");
    nb_lookup_test::NBTestProject project;
    auto* fields = new CNBFieldDefinitionList;
    using nb_lookup_test::AddTestField;
    // The second number is the event that owns the field and the third is its id, which doubles as
    // the import code. Fields 301 to 304 belong to event 1, and 305 belongs to event 2.
    AddTestField(*fields, 1, 1, 301, "CAUS", "Cause", "Cause", kFieldControlPopup,
                 kFieldValueInteger, 1);
    AddTestField(*fields, 2, 1, 302, "CHEK", "Checked", "Checked", kFieldControlCheckBox,
                 kFieldValueText, 2);
    AddTestField(*fields, 3, 1, 303, "DAY", "Day", "Day", kFieldControlDate, kFieldValueText, 3);
    AddTestField(*fields, 4, 1, 304, "WHEN", "When", "When", kFieldControlDate, kFieldValueDateTime,
                 4);
    AddTestField(*fields, 5, 2, 305, "OTHR", "Other", "Other", kFieldControlEdit, kFieldValueText,
                 1);
    project.lookup.SetFieldDefinitions(fields, true);

    struct Case {
        int32_t code;
        const char* text;
        int32_t result;
        const char* stored;  // null: no value kept
    };
    // Ids such as 301 or 0x1234 are taken as custom fields and answer "done" even when nothing
    // matches, while 299 and 5 are unknown codes. For code 5 the unknown code wins over the empty
    // text. Check box text is normalised, so "yes" is stored as "Y".
    const Case cases[] = {
        {301, "2", kBulkImportDone, "2"},
        {301, "", kBulkImportEmptyText, ""},  // the empty value is still stored
        {302, "N", kBulkImportDone, "N"},
        {302, "yes", kBulkImportDone, "Y"},
        {303, "3/4/2026", kBulkImportDone, "2026030400:00:00"},
        {303, "never", kBulkImportDone, ""},
        {304, "3/4/2026 10:30 AM", kBulkImportDone, "2026030415:30:00"},
        {305, "x", kBulkImportDone, nullptr},     // a field of another event
        {0x1234, "x", kBulkImportDone, nullptr},  // no such field
        {299, "x", kBulkImportUnknownCode, nullptr},
        {5, "", kBulkImportUnknownCode, nullptr},
        {0x0001FFFF, "x", kBulkImportUnknownCode, nullptr},  // low 16 bits read -1
    };
    for (const Case& c : cases) {
        CBulkFieldChange change;
        // Makes event 1, the owner of fields 301 to 304, the previous event, so field 305 of event
        // 2 is the foreign one.
        SelectEvents(change, "1", "2");
        EXPECT_EQ(change.SetFieldFromImportCode(c.code, Text(c.text), &project.lookup), c.result)
            << c.code << " " << c.text;
        CDefectEventBulkChange* event = change.GetEventChanges().FindEventChange(1);
        // The change for event 1 is expected in every row, also for refused codes. An import by
        // number can thus leave an event change without any value in it.
        ASSERT_NE(event, nullptr) << c.code;
        const CCustomValue* value = event->GetCustomValues().FindValue(c.code);
        // A missing value and an empty one are different results: null in the table wants no entry
        // at all, "" wants an entry whose text is empty.
        if (!c.stored) {
            EXPECT_EQ(value, nullptr) << c.code;
        } else {
            ASSERT_NE(value, nullptr) << c.code;
            EXPECT_STREQ(value->GetValue().GetText(), c.stored) << c.code << " " << c.text;
        }
    }

    // Without a previous event nothing is added.
    CBulkFieldChange fresh;
    EXPECT_EQ(fresh.SetFieldFromImportCode(301, Text("2"), &project.lookup), kBulkImportDone);
    EXPECT_TRUE(fresh.GetEventChanges().IsEmpty());
}

// ---------------------------------------------------------------- field groups

TEST(BulkFieldChangeGroupTest, ClearFieldGroupClearsAllRecordsOfItsGroup) {
    CBulkFieldChange change;
    SelectEvents(change, "5", "7");
    for (const char* code : {"APLY", "APLS", "APLG", "APLA"}) {
        change.SetFieldFromImportCode(CodeOf(code), Text("1"));
    }
    // Set directly because APLA above reached only event 5, the previous one. Both events now have
    // the flag, which lets the end of the test tell them apart.
    change.GetEventChanges().FindOrAddEventChange(7)->SetAllRecords(true);

    // Groups 1 and 6 have no all-records flag among these three, so clearing them must leave the
    // flags alone.
    change.ClearFieldGroup(1);
    change.ClearFieldGroup(6);
    EXPECT_TRUE(change.GetReportedByChange()->IsAllRecords());
    EXPECT_TRUE(change.GetStepsChange()->IsAllRecords());
    EXPECT_TRUE(change.GetTestConfigChange()->IsAllRecords());

    change.ClearFieldGroup(kBulkGroupReportedBy);
    EXPECT_FALSE(change.GetReportedByChange()->IsAllRecords());
    change.ClearFieldGroup(kBulkGroupSteps);
    EXPECT_FALSE(change.GetStepsChange()->IsAllRecords());
    change.ClearFieldGroup(kBulkGroupTestConfig);
    EXPECT_FALSE(change.GetTestConfigChange()->IsAllRecords());
    // The selected event's change, not the previous one's.
    change.ClearFieldGroup(kBulkGroupEvent);
    EXPECT_FALSE(change.GetEventChanges().FindEventChange(7)->IsAllRecords());
    EXPECT_TRUE(change.GetEventChanges().FindEventChange(5)->IsAllRecords());
}

TEST(BulkFieldChangeGroupTest, ClearingTheEventGroupAddsTheSelectedEventsChange) {
    CBulkFieldChange change;
    // Clearing is not a pure reset: it finds or adds the change for the selected event, so a new
    // object gains an entry for its default event 1.
    change.ClearFieldGroup(kBulkGroupEvent);
    ASSERT_EQ(change.GetEventChanges().GetEntryCount(), 1);
    EXPECT_EQ(change.GetEventChanges().GetAt(1)->GetEventDefinitionId(), 1);
}

// ---------------------------------------------------------------- event change list

TEST(BulkEventChangesListTest, FindOrAddAndAddOrReplace) {
    CBulkEventChangesList list;
    CDefectEventBulkChange* first = list.FindOrAddEventChange(3);
    EXPECT_EQ(list.FindOrAddEventChange(3), first);
    EXPECT_EQ(list.GetEntryCount(), 1);

    // A null change is refused and the existing entry for event 3 stays, as the count of 1 after
    // the replacement confirms.
    EXPECT_FALSE(list.AddOrReplaceEventChange(3, nullptr));
    auto replacement = std::make_unique<CDefectEventBulkChange>(3);
    replacement->SetEventBy(9);
    EXPECT_TRUE(list.AddOrReplaceEventChange(3, std::move(replacement)));
    ASSERT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(list.FindEventChange(3)->GetEventBy(), 9);

    EXPECT_TRUE(list.AddOrReplaceEventChange(4, std::make_unique<CDefectEventBulkChange>(4)));
    EXPECT_EQ(list.GetEntryCount(), 2);
}

TEST(BulkEventChangesListTest, ReadAppendsChangesOfMessagesAndRefusesTheMissingList) {
    CBulkEventChangesList list;
    list.FindOrAddEventChange(2);
    NBWireBuilder w;
    w.Long(1);
    EventForm(w, 2, 8);
    CNBReqBuffer buffer;
    w.LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    // Keyed by the record id (-1), so the change for event 2 is appended.
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetAt(2)->GetEventBy(), 8);

    NBWireBuilder missing;
    missing.Long(-1);
    // Loaded anew before each of the two reads, because the first one consumes the bytes. The
    // count -1 is an error for the plain read, but NBReadListOrAbsent accepts it and leaves the
    // list as it was.
    missing.LoadInto(buffer);
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    missing.LoadInto(buffer);
    EXPECT_TRUE(NBReadListOrAbsent(list, buffer));
    EXPECT_EQ(list.GetEntryCount(), 2);

    // A second change that does not read: none of the two is added.
    NBWireBuilder bad;
    bad.Long(2);
    EventForm(bad, 5, 1);
    // Skips the 4-byte count at the start of `w` and takes the first 20 bytes of its event form,
    // so the second change begins well and then turns into 0xFF bytes.
    bad.Raw(w.Bytes().data() + 4, 20);
    bad.Raw(std::vector<uint8_t>(60, 0xFF).data(), 60);
    bad.LoadInto(buffer);
    EXPECT_FALSE(NBReadListOrAbsent(list, buffer));
    EXPECT_EQ(list.GetEntryCount(), 2);
}

TEST(BulkEventChangesListTest, ComputeEventChanges) {
    CBulkEventChangesList empty;
    EXPECT_FALSE(empty.ComputeEventChanges());

    CBulkEventChangesList nothingSet;
    nothingSet.FindOrAddEventChange(1);
    EXPECT_FALSE(nothingSet.ComputeEventChanges());
    // A change with nothing set is marked as deleted but not removed, so it can still be reached
    // by position.
    EXPECT_TRUE(nothingSet.GetAt(1)->IsDeleted());

    CBulkEventChangesList mixed;
    mixed.FindOrAddEventChange(1);
    // One setting is enough to make the whole list count as a change, and only the empty entry for
    // event 1 gets marked.
    mixed.FindOrAddEventChange(2)->SetResultingState(3);
    EXPECT_TRUE(mixed.ComputeEventChanges());
    EXPECT_TRUE(mixed.FindEventChange(1)->IsDeleted());
    EXPECT_FALSE(mixed.FindEventChange(2)->IsDeleted());
    EXPECT_TRUE(mixed.IsComputed());
    // Later calls answer the first result.
    mixed.FindEventChange(2)->SetResultingState(-1);
    EXPECT_TRUE(mixed.ComputeEventChanges());
}

// ---------------------------------------------------------------- applying checks

TEST(BulkFieldChangeApplyTest, MayChangeIssue) {
    CBulkFieldChange change;
    change.GetSelectedIssues().AppendItem(42);
    CDefect issue;
    issue.SetRecordID(42);
    CDefect other;
    other.SetRecordID(43);

    // A CSecurity with no denied commands permits everything asked here, so the refusal of issue
    // 43 comes only from its not being selected. Without a security object the answer is no.
    CSecurity all;
    EXPECT_TRUE(change.MayChangeIssue(issue, &all, 1));
    EXPECT_FALSE(change.MayChangeIssue(other, &all, 1));
    EXPECT_FALSE(change.MayChangeIssue(issue, nullptr, 1));

    struct Case {
        int32_t denied;
        bool closed;
        bool allowed;
    };
    const Case cases[] = {
        {kRightEditDefects, false, false},
        {kRightBulkChangeDefects, false, false},
        {kRightEditClosedDefect, false, true},
        {kRightEditClosedDefect, true, false},
        {kRightEditDefectAssignedToAnyone, false, false},  // not assigned to user 1
    };
    for (const Case& c : cases) {
        // Declared before `rights`, so it is destroyed after it and the pointer passed below stays
        // valid for as long as `rights` exists. New objects per row mean that exactly one command
        // is denied each time.
        CAdvDynamicArray denied(4);
        denied.AppendItem(static_cast<ListValue>(c.denied));
        CSecurity rights;
        rights.SetDeniedCommands(&denied);
        // The issue is shared by all rows, so its closed state has to be set each time. Denying
        // the right to edit closed issues matters only when this is true.
        issue.SetClosed(c.closed);
        EXPECT_EQ(change.MayChangeIssue(issue, &rights, 1), c.allowed)
            << c.denied << " " << c.closed;
    }
}

TEST(BulkFieldChangeApplyTest, RemoveFieldsNotEditableKeepsOnlyReadWriteForExistingIssues) {
    CFieldSecurityList security;
    security.SetAccessLevel(kBulkFieldPriority, kFieldSecurityEdit, kFieldAccessReadOnly);
    security.SetAccessLevel(kBulkFieldComponent, kFieldSecurityEdit, kFieldAccessHidden);
    // Adding issues is another kind: it does not restrict a bulk change.
    security.SetAccessLevel(kBulkFieldSummary, kFieldSecurityAdd, kFieldAccessHidden);
    security.SetAccessLevel(MakeFieldKey(3, kBulkEventFieldBy), kFieldSecurityEdit,
                            kFieldAccessReadOnly);

    auto format = [](const CAdvDynamicArray& fields) {
        CNBString text;
        fields.FormatCommaList(text);
        return std::string(text.GetText());
    };
    CAdvDynamicArray own(4);
    own.ParseCommaList("2,4,5,24,33");
    // Owner 0 means the issue's own fields. Of 2,4,5,24,33 the read-only and the hidden field go,
    // leaving 2,4,33; read-only is enough to drop a field because a bulk change has to write it.
    CBulkFieldChange::RemoveFieldsNotEditable(own, 0, &security);
    EXPECT_EQ(format(own), "2,4,33");

    CAdvDynamicArray eventFields(4);
    eventFields.ParseCommaList("1,2,301");
    CAdvDynamicArray sameOfOtherEvent(4);
    // A copy is needed because the call edits its list in place. The same three fields are then
    // tried with event 4, where the restriction keyed to event 3 must not apply and 1 stays.
    sameOfOtherEvent.CopyFrom(eventFields);
    CBulkFieldChange::RemoveFieldsNotEditable(eventFields, 3, &security);
    EXPECT_EQ(format(eventFields), "2,301");
    CBulkFieldChange::RemoveFieldsNotEditable(sameOfOtherEvent, 4, &security);
    EXPECT_EQ(format(sameOfOtherEvent), "1,2,301");

    // With no security list there is nothing to restrict, so the list comes back unchanged.
    CBulkFieldChange::RemoveFieldsNotEditable(own, 0, nullptr);
    EXPECT_EQ(format(own), "2,4,33");
}

// ---------------------------------------------------------------- the rest

TEST(AddedFieldItemListTest, FindByKeyAndAppend) {
    CAddedFieldItemList lists;
    EXPECT_FALSE(lists.Append(nullptr));
    auto item = std::make_unique<CAddedFieldItem>(MakeFieldKey(0, 301));
    item->AppendValue(-3);
    CAddedFieldItem* raw = item.get();
    EXPECT_TRUE(lists.Append(std::move(item)));
    EXPECT_TRUE(lists.Append(std::make_unique<CAddedFieldItem>(MakeFieldKey(2, 302))));
    EXPECT_EQ(lists.FindByKey(MakeFieldKey(0, 301)), raw);
    EXPECT_EQ(raw->GetValue(1), -3);
    // Both parts of the key must match: field 302 is stored, but under owner 2 and not 0.
    EXPECT_EQ(lists.FindByKey(MakeFieldKey(0, 302)), nullptr);
}

TEST(BulkFieldChangeLookupTest, GetFieldDefinitionsOfOwner) {
    nb_lookup_test::NBTestProject project;
    CNBFieldDefinitionList eventFields;
    project.lookup.GetFieldDefinitionsOfOwner(eventFields, kRecordKindDefect, 1);
    // The list only refers to definitions that belong to the lookup and must not delete them. The
    // project is declared first, so it outlives the list.
    EXPECT_FALSE(eventFields.m_bOwnsItems);
    ASSERT_EQ(eventFields.GetCount(), 1u);
    EXPECT_STREQ(eventFields.GetDefinitionAt(1)->GetShortName().GetText(), "Cause");

    // The list is reused on purpose: an owner without fields must empty it and not leave the
    // result of the earlier call.
    project.lookup.GetFieldDefinitionsOfOwner(eventFields, kRecordKindDefect, 2);
    EXPECT_EQ(eventFields.GetCount(), 0u);

    CNBLookup bare;
    // Puts a dummy entry in, so the zero count below proves that the list is cleared even by a
    // lookup that was given no definitions.
    eventFields.AppendItem(0);
    bare.GetFieldDefinitionsOfOwner(eventFields, kRecordKindDefect, 1);
    EXPECT_EQ(eventFields.GetCount(), 0u);
}
