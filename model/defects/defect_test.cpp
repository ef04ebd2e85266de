/*
 * Checks how an issue is written and read, how its events and reported-by records are ordered, and
 * how defaults, validation and dependent fields behave. The wire tests compare an issue's bytes
 * with a message built by hand, or send them through a buffer into a second issue and write that
 * one again. The event tests add events and then replay them against a workflow, since the state
 * is worked out in that separate call. The remaining tests change a small issue, often beside a
 * test project that supplies the field definitions, and check both return values and side effects.
 */
#include "model/defects/defect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/string_list.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect_test_support.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using namespace nb_defect_test;

// Gives the bytes the issue writes for its own members; two issues count as equal on the wire when
// these match.
std::vector<uint8_t> DefectWire(const CDefect& issue) {
    CNBReqBuffer buffer;
    issue.WriteMembersToReqBuffer(buffer);
    return NBBodyBytes(buffer);
}

// Add orders in list order, not sorted, so a comparison also shows where each event sits. Event
// positions start at 1.
std::vector<int16_t> AddOrders(const CDefect& issue) {
    std::vector<int16_t> orders;
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        orders.push_back(issue.GetEvent(i)->GetAddOrder());
    }
    return orders;
}

// Record IDs in list order; the ordering tests use them to name events by position.
std::vector<int32_t> EventIds(const CDefect& issue) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        ids.push_back(issue.GetEvent(i)->GetRecordID());
    }
    return ids;
}

// A small issue and its wire form, written field by field from the layout.
struct SmallIssue {
    CDefect issue;

    // Gives neighbouring fields different values, so that two of them swapped on the wire change
    // the bytes. Head and Signature spell out these same values by hand: a change here needs the
    // same change there.
    SmallIssue() {
        issue.SetRecordID(9);
        issue.SetDefectNum(3);
        issue.SetSummary("Sum");
        issue.SetCurrentState(2);
        issue.SetInitialStateID(1);
        issue.SetDispositionID(11);
        issue.SetTypeID(12);
        issue.SetPriorityID(13);
        issue.SetProductID(14);
        issue.SetComponentID(15);
        issue.SetReference("R");
        issue.SetSeverityID(16);
        issue.SetEnteredByID(17);
        issue.SetTicketID(18);
        issue.SetClosed(true);
        auto record = std::make_unique<CReportedByRecord>();
        record->SetRecordID(21);
        record->SetOrderNumber(1);
        record->SetFoundByID(4);
        record->SetDescription("D");
        // With false the record keeps the order number set above, which the expected bytes contain
        // as 1.
        issue.AddReportedByRecord(std::move(record), false);
        CAdvDynamicArray assigned(4);
        assigned.ParseCommaList("2");
        issue.SetAssignedUsers(assigned);
        issue.SetCreationMethod(kDefectAddedByMailImport);
        issue.SetCreatedByID(5);
        issue.SetModifiedByID(6);
        issue.SetWorkaround("W");
        issue.SetSpareCount(8);
        issue.SetEditFlag(true);
        auto notify = std::make_unique<CAdvDynamicArray>(4);
        notify->ParseCommaList("5");
        issue.SetNotifyList(std::move(notify));
        issue.GetCustomValueList()->SetValue(301, "2");
        auto file = std::make_unique<SCCFileRecord>();
        file->SetRecordID(31);
        file->SetFileName("a.c");
        file->SetRevisionFixed("1.1");
        issue.AddSCCFile(std::move(file));
        // Broken, parent and child are not on the wire.
        issue.SetLinkBytes(true, true, true, true, false, true);
        auto signature = std::make_unique<CElectronicSignature>();
        signature->SetSignatureText("sig");
        signature->SetRecordKind(kItemKindDefect);
        signature->SetRecord(9);
        signature->SetSigner("bob");
        signature->SetMeaning("M");
        issue.SetElectronicSignature(std::move(signature));
    }

    // Everything up to the signature part.
    static NBWireBuilder Head() {
        NBWireBuilder b;
        // The current state, 2, comes before the initial state, 1.
        b.RecordPart(9).Long(3).Text("Sum").Long(2).Long(1);
        // Disposition, type, priority, product and component, in that order; severity follows
        // later, behind the reference.
        b.Long(11).Long(12).Long(13).Long(14).Long(15);
        b.Text("R").Long(16).Long(17).NoDate().Long(18);
        // The -1.0 belongs to a member the constructor does not set; a fresh issue writes the same
        // value. The byte is the closed flag.
        b.Double(-1.0).Byte(1);
        // One reported-by record, no attachments.
        b.Short(1);
        b.RecordPart(21).Short(1).Long(4).Text("").NoDate().Text("").Text("D").Long(0);
        b.Text("").Text("").Short(CReportedByRecord::kConfigOwn).Long(0).Long(0);
        // An ID array is written as the 4 it was constructed with, then its count, then its
        // values; the notify list below has the same form.
        b.Long(4).Long(1).Long(2);  // assigned users
        b.Short(kDefectAddedByMailImport).NoDate().NoDate().Long(5).Long(6);
        // Empty event summary, no events, no history.
        b.Long(4).Long(0).Byte(0).Byte(0).Long(0).Long(0).Short(0);
        b.Short(0);
        b.Text("W").Long(8).Byte(1);
        b.Long(4).Long(1).Long(5);  // notify list
        // One custom value: a count of 1, then record ID -1 because the value was set without one,
        // then field and text.
        b.Long(1).RecordPart(-1).Long(301).Text("2");
        b.Long(1).RecordPart(31).Text("a.c").Text("1.1").NoDate();
        b.Byte(1).Byte(0).Byte(1);
        return b;
    }
    // Kept apart from Head because the signature is the last part of the message and is left out
    // in some cases.
    static NBWireBuilder Signature() {
        NBWireBuilder b;
        b.NoDate().Text("sig").Long(kItemKindDefect).Long(9).Text("bob").Text("M").Long(0).Long(0);
        return b;
    }
};

TEST(DefectWire, SmallIssueMatchesTheLayout) {
    SmallIssue small;
    NBWireBuilder expected = SmallIssue::Head();
    // The first 1 is the write flag, the second says that a signature follows.
    expected.Long(1).Long(1).Cat(SmallIssue::Signature());
    EXPECT_EQ(DefectWire(small.issue), expected.Bytes());
}

// Covers the two ways to end up without a signature, and then an issue sent without its history.
TEST(DefectWire, SignatureAndHistoryFlags) {
    struct Case {
        const char* name;
        bool writeSignature;
        bool hasSignature;
        std::vector<int32_t> tail;
    };
    // With the write flag off a single 0 ends the message, although the issue holds a signature.
    // With the flag on and no signature, a 1 and then a 0 are written.
    const Case cases[] = {
        {"write flag off", false, true, {0}},
        {"no signature", true, false, {1, 0}},
    };
    for (const Case& c : cases) {
        SmallIssue small;
        small.issue.SetWriteSignature(c.writeSignature);
        if (!c.hasSignature) {
            small.issue.SetElectronicSignature(nullptr);
        }
        NBWireBuilder expected = SmallIssue::Head();
        for (int32_t v : c.tail) {
            expected.Long(v);
        }
        EXPECT_EQ(DefectWire(small.issue), expected.Bytes()) << c.name;
    }

    // The send-history flag off writes an empty history.
    std::unique_ptr<CDefect> full = MakeFullDefect();
    // The history lies in the middle of the message. Finding both files and the signature after it
    // shows that the reader stays in step when the history is empty.
    full->SetSendHistory(false);
    CNBReqBuffer buffer;
    full->WriteMembersToReqBuffer(buffer);
    // The same buffer was just written, so reading has to start again at its body.
    buffer.RewindToBody();
    CDefect received;
    ASSERT_TRUE(received.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(received.GetHistoryEventCount(), 0);
    EXPECT_EQ(received.GetSCCFileCount(), 2);
    ASSERT_NE(received.GetElectronicSignature(), nullptr);
}

// Pins the defaults by their bytes: states and the creating and modifying users start at -1,
// pop-up fields at 0.
TEST(DefectWire, FreshIssueDefaults) {
    CDefect issue;
    NBWireBuilder expected;
    expected.RecordPart(-1).Long(0).Text("").Long(-1).Long(-1);
    expected.Long(0).Long(0).Long(0).Long(0).Long(0);
    expected.Text("").Long(0).Long(0).NoDate().Long(0).Double(-1.0).Byte(0);
    expected.Short(0).Long(4).Long(0);
    expected.Short(0).NoDate().NoDate().Long(-1).Long(-1);
    expected.Long(4).Long(0).Byte(0).Byte(0).Long(0).Long(0).Short(0).Short(0);
    expected.Text("").Long(0).Byte(0).Long(4).Long(0).Long(0).Long(0);
    // Link bytes of an issue without links, then the write flag, on by default, and no signature.
    expected.Byte(0).Byte(1).Byte(1).Long(1).Long(0);
    EXPECT_EQ(DefectWire(issue), expected.Bytes());
    EXPECT_TRUE(issue.GetSendHistory());
    // Both counters start at 1, so the first event or record numbered by the issue gets 1 rather
    // than 0.
    EXPECT_EQ(issue.GetNextEventAddOrder(), 1);
    EXPECT_EQ(issue.GetNextReportedByOrder(), 1);
}

// Sends a filled issue through a buffer and writes the received one again. Equal bytes alone would
// not show a member that neither side handles, so single values are checked as well.
TEST(DefectWire, FullIssueRoundTripsByteExact) {
    std::unique_ptr<CDefect> issue = MakeFullDefect();
    const std::vector<uint8_t> sent = DefectWire(*issue);
    NBWireBuilder body;
    body.Append(sent);
    CNBReqBuffer buffer;
    body.LoadInto(buffer);
    CDefect received;
    ASSERT_TRUE(received.ReadMembersFromReqBuffer(buffer));
    // Nothing may be left over; unread bytes would mean that the reader stopped before the end of
    // the message.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(DefectWire(received), sent);

    EXPECT_EQ(received.GetReportedByCount(), 2);
    EXPECT_EQ(received.GetReportedByRecord(2)->GetFileAttachmentCount(), 1);
    // The text comes from the first reported-by record, so this also checks that the copied fields
    // are refreshed after reading.
    EXPECT_STREQ(received.GetDescription().GetText(), "first report");
    EXPECT_EQ(received.GetTestConfigurationID(), 1);
    // The two responses stand directly behind their assignment, and the received list keeps that
    // order.
    EXPECT_EQ(EventIds(received),
              (std::vector<int32_t>{kAssignEventId, kFirstResponseId, kSecondResponseId,
                                    kCommentEventId, kFixEventId}));
    EXPECT_EQ(received.GetEvent(1)->GetAssignedUsers().GetCount(), 2u);
    EXPECT_EQ(received.GetHistoryEventCount(), 2);
    EXPECT_STREQ(received.GetCustomValues().GetValueText(305), "free text");
    EXPECT_EQ(received.GetNotifyList()->GetValue(2), 4);
    EXPECT_TRUE(received.HasLinks());
    EXPECT_FALSE(received.GetLinkFlagA());
    ASSERT_NE(received.GetElectronicSignature(), nullptr);
    EXPECT_TRUE(received.GetElectronicSignature()->IsSameAs(*issue->GetElectronicSignature()));
}

// Add orders do not survive the trip: the receiver numbers events by their position in the list.
TEST(DefectWire, ReceivedEventsAreNumberedAgain) {
    CDefect issue;
    const int16_t orders[] = {3, 7, 9};
    for (int32_t i = 0; i < 3; ++i) {
        // False keeps the add order passed in, which leaves the gaps in 3, 7, 9 that this test
        // needs.
        issue.AddEvent(MakeEvent(100 + i, nb_event_test::kComment, 1, CHVDate(2026, 3, 1 + i), 0,
                                 -1, orders[i]),
                       false, nullptr);
    }
    // The next number is one above the highest in use, 9 + 1, and not the event count plus one.
    EXPECT_EQ(issue.GetNextEventAddOrder(), 10);
    std::unique_ptr<CDefect> copy = issue.CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(AddOrders(*copy), (std::vector<int16_t>{1, 2, 3}));
    // Three events renumbered 1 to 3 make 4 the next.
    EXPECT_EQ(copy->GetNextEventAddOrder(), 4);
}

// Sets state on the issue that the message does not carry and checks that a copy starts without
// it.
TEST(DefectWire, CopyCarriesOnlyTheWireForm) {
    std::unique_ptr<CDefect> issue = MakeFullDefect();
    // All six flags are on, so a false one on the copy shows that it was not carried over.
    issue->SetLinkBytes(true, true, true, true, true, true);
    issue->SetOverrideWorkflow(true);
    issue->SetCustomValuesChanged(true);

    std::unique_ptr<CDefect> copy = issue->CreateCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetElectronicSignature(), nullptr);
    EXPECT_TRUE(copy->GetElectronicSignature()->IsSameAs(*issue->GetElectronicSignature()));
    EXPECT_EQ(copy->GetLinkAttributes(), nullptr);
    EXPECT_FALSE(copy->HasBrokenLinks());
    EXPECT_FALSE(copy->IsLinkParent());
    EXPECT_FALSE(copy->IsOverrideWorkflow());
    EXPECT_FALSE(copy->GetCustomValuesChanged());
    EXPECT_EQ(copy->GetDefectNum(), kFullDefectNumber);

    // The write flag acts on copies too: turned off, the clone comes out without a signature even
    // though the source still has one.
    issue->SetWriteSignature(false);
    std::unique_ptr<CItemToZaziz> unsigned_copy = issue->Clone();
    ASSERT_NE(unsigned_copy, nullptr);
    // Clone returns the base type, hence the cast before the signature can be asked for.
    EXPECT_EQ(static_cast<CDefect&>(*unsigned_copy).GetElectronicSignature(), nullptr);
}

TEST(DefectWire, RefusesBadCountsAndSurvivesTruncation) {
    const std::unique_ptr<CDefect> source = MakeFullDefect();
    const std::vector<uint8_t> full = DefectWire(*source);
    // Generic, so that one lambda serves events and reported-by records; comparing their bytes
    // covers each member they write.
    auto memberBytes = [](const auto* record) {
        CNBReqBuffer b;
        record->WriteMembersToReqBuffer(b);
        return NBBodyBytes(b);
    };
    // Every cut point: a refusal leaves no collections; a cut that is read
    // (one in the optional members at the end, which a short message may
    // leave out) holds every event and reported-by record whole. So a cut
    // inside those records is refused.
    int refused = 0;
    // Steps of 7 keep the run short and still place cuts at varying points within fields.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        NBWireBuilder body;
        body.Raw(full.data(), cut);
        CNBReqBuffer buffer;
        body.LoadInto(buffer);
        CDefect issue;
        if (!issue.ReadMembersFromReqBuffer(buffer)) {
            ++refused;
            EXPECT_EQ(issue.GetEventCount(), 0) << cut;
            EXPECT_EQ(issue.GetReportedByCount(), 0) << cut;
            continue;
        }
        ASSERT_EQ(issue.GetEventCount(), source->GetEventCount()) << cut;
        ASSERT_EQ(issue.GetReportedByCount(), source->GetReportedByCount()) << cut;
        for (int32_t i = 1; i <= source->GetEventCount(); ++i) {
            EXPECT_EQ(memberBytes(issue.GetEvent(i)), memberBytes(source->GetEvent(i))) << cut;
        }
        for (int32_t i = 1; i <= source->GetReportedByCount(); ++i) {
            EXPECT_EQ(memberBytes(issue.GetReportedByRecord(i)),
                      memberBytes(source->GetReportedByRecord(i)))
                << cut;
        }
    }
    // Guards against an empty pass: with no events or records in the source, the loops above would
    // compare nothing.
    ASSERT_GT(source->GetEventCount(), 0);
    ASSERT_GT(source->GetReportedByCount(), 0);
    EXPECT_GT(refused, 0);

    struct Case {
        const char* name;
        int16_t count;
    };
    // The message stops right behind the count, so 30000 announces records that cannot be there,
    // and -2 is not a count at all. Both must be refused with no record kept.
    for (const Case& c : {Case{"negative", -2}, Case{"larger than the message", 30000}}) {
        NBWireBuilder b;
        // The members that precede the reported-by count, in the order SmallIssue::Head uses, so
        // that the bad count is read as that count.
        b.RecordPart(1).Long(1).Text("").Long(1).Long(1).Long(0).Long(0).Long(0).Long(0).Long(0);
        b.Text("").Long(0).Long(0).NoDate().Long(0).Double(-1.0).Byte(0).Short(c.count);
        CNBReqBuffer buffer;
        b.LoadInto(buffer);
        CDefect issue;
        EXPECT_FALSE(issue.ReadMembersFromReqBuffer(buffer)) << c.name;
        EXPECT_EQ(issue.GetReportedByCount(), 0) << c.name;
    }
}

// ---------------------------------------------------------------- events

TEST(DefectEvents, InsertionOrder) {
    using nb_event_test::kComment;
    CDefect issue;
    const CHVDate day(2026, 4, 2);
    CHVDate later(2026, 4, 2);
    later.AddSeconds(3600, 1);
    // Same day: add order decides, whatever the time.
    issue.AddEvent(MakeEvent(1, kComment, 1, later, 0, -1, 5), false, nullptr);
    issue.AddEvent(MakeEvent(2, kComment, 1, day, 0, -1, 3), false, nullptr);
    // Earlier day first; an unset date before every dated event.
    issue.AddEvent(MakeEvent(3, kComment, 1, CHVDate(2026, 4, 1), 0, -1, 6), false, nullptr);
    issue.AddEvent(MakeEvent(4, kComment, 1, CHVDate(), 0, -1, 7), false, nullptr);
    EXPECT_EQ(EventIds(issue), (std::vector<int32_t>{4, 3, 2, 1}));

    // A top-level event after a parent, then children: they follow the
    // parent (in date order among themselves), ahead of the later event.
    CDefect multi;
    multi.AddEvent(MakeEvent(10, kComment, 1, CHVDate(2026, 5, 1), 0, -1, 1), false, nullptr);
    multi.AddEvent(MakeEvent(20, kComment, 1, CHVDate(2026, 5, 9), 0, -1, 2), false, nullptr);
    multi.AddEvent(MakeEvent(12, kComment, 2, CHVDate(2026, 5, 3), 0, 10, 3), false, nullptr);
    // Event 11 is added after event 12 but dated a day earlier, so it goes in front of it.
    multi.AddEvent(MakeEvent(11, kComment, 3, CHVDate(2026, 5, 2), 0, 10, 4), false, nullptr);
    EXPECT_EQ(EventIds(multi), (std::vector<int32_t>{10, 11, 12, 20}));

    // Set beforehand so that the check below can see AddEvent clear it.
    multi.SetEditFlag(true);
    // With true and an add order of 0 the issue numbers the event itself: 4 is the highest in use,
    // so it gets 5.
    multi.AddEvent(MakeEvent(30, kComment, 1, CHVDate(2026, 5, 10), 0, -1, 0), true, nullptr);
    EXPECT_FALSE(multi.GetEditFlag());
    EXPECT_EQ(multi.GetEvent(5)->GetAddOrder(), 5);
    // Positions run from 1 to the count; on either side the result is null.
    EXPECT_EQ(multi.GetEvent(0), nullptr);
    EXPECT_EQ(multi.GetEvent(6), nullptr);
    // A position past the end is ignored: the list checked below lacks just event 10.
    multi.RemoveEvent(6);
    // Removing a parent leaves its children, 11 and 12, in the list.
    multi.RemoveEvent(1);
    EXPECT_EQ(EventIds(multi), (std::vector<int32_t>{11, 12, 20, 30}));
}

// Adds events and replays them, first to an assigned state and then to a closed one, checking the
// values worked out from them.
TEST(DefectEvents, StateFromEvents) {
    using namespace nb_event_test;
    NBEventWorkflow flow;
    CDefect issue;
    issue.AddEvent(MakeEvent(1, kAssignSingle, 1, CHVDate(2026, 5, 1), kSingle, -1, 0), true,
                   nullptr);
    // The assignee is added after the event is in the list; the replay in the next step picks it
    // up.
    issue.GetEvent(1)->AddAssignedUser(2);
    ASSERT_TRUE(issue.UpdateStateFromEvents(&flow.Workflow()));
    EXPECT_EQ(issue.GetInitialState(), kOpen);
    EXPECT_EQ(issue.GetCurrentState(), kSingle);
    EXPECT_TRUE(issue.IsAssignedToUser(2));
    EXPECT_FALSE(issue.IsClosed());

    issue.AddEvent(MakeEvent(2, kClose, 2, CHVDate(2026, 5, 2), kClosed, -1, 0), true,
                   &flow.Workflow());
    // The replay starts over from the whole list, so it can be called again after each added
    // event.
    ASSERT_TRUE(issue.UpdateStateFromEvents(&flow.Workflow()));
    EXPECT_TRUE(issue.IsClosed());
    // The closing user is the user of the close event, 2, not the user who made the assignment.
    EXPECT_EQ(issue.GetClosedByUserID(), 2);
    CHVDate closed;
    issue.GetClosedDate(closed);
    EXPECT_TRUE(closed.IsSameDay(CHVDate(2026, 5, 2)));
    CHVDate entered;
    // The day of entry into an earlier state can still be asked for after the issue has moved on:
    // 1 May for the single assignment, 2 May for the close.
    EXPECT_TRUE(issue.GetStateEntryDate(entered, kSingle));
    EXPECT_TRUE(entered.IsSameDay(CHVDate(2026, 5, 1)));
    EXPECT_EQ(issue.GetLatestEventByUser(kClose), 2);

    // A workflow with no states: the replay's error stays inside.
    CWorkflowBuilder empty;
    EXPECT_FALSE(issue.UpdateStateFromEvents(&empty.Workflow()));
}

// Checks that an event from an assigned user is attached to the open assignment without the caller
// naming a parent.
TEST(DefectEvents, ResponsesJoinThePendingAssignment) {
    using namespace nb_event_test;
    NBEventWorkflow flow;
    const CWorkflow& workflow = flow.Workflow();
    CDefect issue;
    issue.UpdateStateFromEvents(&workflow);
    // Record ID -1 stands for an event without an ID yet, so the assignment needs a link key of
    // its own for responses to point at.
    auto assign = MakeEvent(-1, kAssign, 1, CHVDate(2026, 5, 1), kAssigned, -1, 0);
    assign->AddAssignedUser(2);
    assign->AddAssignedUser(3);
    issue.AddEvent(std::move(assign), true, &workflow);
    ASSERT_TRUE(issue.UpdateStateFromEvents(&workflow));
    EXPECT_EQ(issue.GetCurrentState(), kAssigned);
    const int32_t key = issue.GetEvent(1)->GetLinkKey();
    // -1 is also the value for "no parent", so a key of -1 could not be told from a missing link.
    EXPECT_NE(key, -1);

    issue.AddEvent(MakeEvent(-1, kComment, 1, CHVDate(2026, 5, 2), 0, -1, 0), true, &workflow);
    // Passed in with parent -1. User 2 is one of the two assignees, so the event is linked to the
    // assignment while being added.
    issue.AddEvent(MakeEvent(-1, kFix, 2, CHVDate(2026, 5, 3), kFixed, -1, 0), true, &workflow);
    ASSERT_EQ(issue.GetEventCount(), 3);
    // The response sits directly behind its assignment, ahead of the comment.
    EXPECT_EQ(issue.GetEvent(2)->GetMultiUserParent(), key);
    EXPECT_EQ(issue.GetEvent(2)->GetUserID(), 2);
    // The comment is dated 2 May and the response 3 May, yet the comment comes last: the link to
    // the parent outranks the date.
    EXPECT_EQ(issue.GetEvent(3)->GetEventDefinitionID(), kComment);
}

// Covers two independent things: which events supply notes, and who may edit depending on rights,
// assignment and closed state.
TEST(DefectEvents, NotesAndEditRights) {
    using namespace nb_event_test;
    nb_lookup_test::NBTestProject project;
    NBEventWorkflow flow;
    // The information notes are asked for through the lookup, so it has to hold the workflow that
    // defines the events.
    project.lookup.SetWorkflow(&flow.b.Workflow());
    CDefect issue;
    issue.AddEvent(MakeEvent(1, kNote, 1, CHVDate(2026, 5, 1), 0, -1, 0), true, nullptr);
    issue.AddEvent(MakeEvent(2, kComment, 1, CHVDate(2026, 5, 2), 0, -1, 0), true, nullptr);
    issue.AddEvent(MakeEvent(3, kNote, 1, CHVDate(2026, 5, 3), 0, -1, 0), true, nullptr);
    // Deleted events stay in the list; the counts below are taken with this one in place.
    issue.GetEvent(3)->SetDeleted(true);
    EXPECT_EQ(issue.GetEventNotes()->GetCount(), 2u);
    EXPECT_EQ(issue.GetInformationEventNotes(&project.lookup)->GetCount(), 1u);

    CSecurity rights;
    CAdvDynamicArray denied(4);
    denied.ParseCommaList("39,117");
    rights.SetDeniedCommands(&denied);
    CAdvDynamicArray users(4);
    users.ParseCommaList("2");
    issue.SetAssignedUsers(users);
    // No security object means no editing. With the two commands denied, assigned user 2 may edit
    // and user 3 may not; once the issue is closed user 2 may not either. With nothing denied,
    // user 3 may edit even the closed issue.
    EXPECT_FALSE(issue.IsEditAllowed(nullptr, 2));
    EXPECT_TRUE(issue.IsEditAllowed(&rights, 2));
    EXPECT_FALSE(issue.IsEditAllowed(&rights, 3));
    issue.SetClosed(true);
    EXPECT_FALSE(issue.IsEditAllowed(&rights, 2));
    CSecurity all;
    EXPECT_TRUE(issue.IsEditAllowed(&all, 3));
}

// ---------------------------------------------------------------- own fields

TEST(DefectFields, SummaryAndRecordId) {
    CDefect issue;
    issue.SetSummary(std::string(300, 'x').c_str());
    // Longer text is cut, not refused: 300 characters become 255.
    EXPECT_EQ(issue.GetSummary().GetLength(), 255);

    struct Case {
        int32_t number;
        int32_t expected;
    };
    // -1 marks an issue without a number, which then takes its record ID, 55. Zero counts as a
    // number and stays, as does 8.
    for (const Case& c : {Case{-1, 55}, Case{0, 0}, Case{8, 8}}) {
        CDefect numbered;
        numbered.SetDefectNum(c.number);
        numbered.SetRecordID(55);
        EXPECT_EQ(numbered.GetRecordID(), 55);
        EXPECT_EQ(numbered.GetDefectNum(), c.expected) << c.number;
    }
}

// Here MakeReportedBy takes the record ID, the order number, the finding user and the description.
// Records sort by order number, and the first one supplies the issue's own description and finder.
TEST(DefectFields, ReportedByOrderAndCopies) {
    CDefect issue;
    issue.AddReportedByRecord(MakeReportedBy(1, 5, 1, "five"), false);
    issue.AddReportedByRecord(MakeReportedBy(2, 2, 2, "two"), false);
    // Shares order number 5 with record 1; equal numbers keep the order of adding, so the list is
    // 2, 1, 3.
    issue.AddReportedByRecord(MakeReportedBy(3, 5, 3, "five again"), false);
    ASSERT_EQ(issue.GetReportedByCount(), 3);
    EXPECT_EQ(issue.GetReportedByRecord(1)->GetRecordID(), 2);
    EXPECT_EQ(issue.GetReportedByRecord(3)->GetRecordID(), 3);
    EXPECT_STREQ(issue.GetDescription().GetText(), "two");
    EXPECT_EQ(issue.GetFoundByID(), 2);
    EXPECT_EQ(issue.GetLastFoundByUserID(), 3);
    // One above the highest order number, 5, although there are just three records.
    EXPECT_EQ(issue.GetNextReportedByOrder(), 6);
    // Order number 0 with true asks the issue to number the record, which gives the 6 announced
    // above.
    issue.AddReportedByRecord(MakeReportedBy(4, 0, 4, "numbered"), true);
    EXPECT_EQ(issue.GetReportedByRecord(4)->GetOrderNumber(), 6);

    CAdvDynamicArray users(4);
    CAdvDynamicArray numbers(4);
    EXPECT_EQ(issue.CollectFoundByUserIDs(users, &numbers), 4);
    // The numbers array does not hold order numbers: the fourth record's is 6, while the entry is
    // 4.
    EXPECT_EQ(numbers.GetValue(4), 4);
    EXPECT_TRUE(issue.IsFoundByUser(3));
    EXPECT_TRUE(issue.HasAttachments());

    nb_lookup_test::NBTestProject project;
    EXPECT_TRUE(issue.HasBetaSiteCustomerReport(&project.lookup));
    std::unique_ptr<CNBStringList> companies = issue.GetReportedByFieldTexts(39, &project.lookup);
    ASSERT_EQ(companies->GetCount(), 2u);
    EXPECT_STREQ(companies->GetAt(1)->GetText(), "Analytical");

    // Takes out record 2, so record 1 moves to the front and its text becomes the issue's
    // description.
    issue.RemoveReportedByRecord(1);
    EXPECT_STREQ(issue.GetDescription().GetText(), "five");
    while (issue.GetReportedByCount() > 0) {
        issue.RemoveReportedByRecord(1);
    }
    // Without a first record the copied texts keep their last values.
    EXPECT_EQ(issue.GetFoundByID(), 0);
    EXPECT_STREQ(issue.GetDescription().GetText(), "numbered");
    EXPECT_EQ(issue.GetReportedByRecord(1), nullptr);
}

// The setters for link state report whether anything changed, and that result is what most of
// these checks look at.
TEST(DefectFields, LinkState) {
    CDefect issue;
    issue.SetRecordID(42);
    CLinkAttributesList first;
    first.Add(std::make_unique<CLinkAttributes>(5));
    CLinkAttributesList same;
    same.Add(std::make_unique<CLinkAttributes>(5));
    CLinkAttributesList other;
    other.Add(std::make_unique<CLinkAttributes>(6));
    EXPECT_TRUE(issue.SetLinkAttributes(&first));
    // A different list object with equal content is no change; the comparison goes by content.
    EXPECT_FALSE(issue.SetLinkAttributes(&same));
    EXPECT_TRUE(issue.SetLinkAttributes(&other));
    // Null takes the attributes away, which counts as a change because a list was set.
    EXPECT_TRUE(issue.SetLinkAttributes(nullptr));

    CLinkedItemInfo elsewhere(kItemKindDefect, 43);
    elsewhere.SetIsParent(true);
    // The information names item 43 and this issue is 42, so it is ignored.
    EXPECT_FALSE(issue.UpdateLinkState(elsewhere, 0));
    CLinkedItemInfo mine(kItemKindDefect, 42);
    mine.SetIsParent(true);
    mine.SetMayClose(false);
    EXPECT_TRUE(issue.UpdateLinkState(mine, 0));
    EXPECT_TRUE(issue.HasLinks());
    EXPECT_TRUE(issue.IsLinkParent());
    EXPECT_FALSE(issue.GetLinkFlagB());
    // The same information a second time changes nothing and reports false.
    EXPECT_FALSE(issue.UpdateLinkState(mine, 0));

    CLinkedItemInfo filled;
    issue.SetDefectNum(7);
    issue.SetSummary("S");
    // The way back: the issue fills in an item description from its own number, summary and link
    // state, including the refusal to close received above.
    issue.GetLinkedItemInfo(filled, nullptr);
    EXPECT_TRUE(filled.IsItem(kItemKindDefect, 42));
    EXPECT_EQ(filled.GetNumber(), 7);
    EXPECT_TRUE(filled.IsOpen());
    EXPECT_TRUE(filled.IsParent());
    EXPECT_FALSE(filled.MayClose());

    issue.ResetLinkState();
    EXPECT_FALSE(issue.HasLinks());
    // The flag returns to true, its value in a fresh issue, which stands for "may close".
    EXPECT_TRUE(issue.GetLinkFlagB());
}

TEST(DefectFields, CustomValues) {
    nb_lookup_test::NBTestProject project;
    const CNBFieldDefinitionList& fields = *project.lookup.GetFieldDefinitions();
    CDefect issue;
    issue.GetCustomValueList()->SetValue(301, "2");
    issue.GetCustomValueList()->SetValue(305, "keep");
    // Replaces old value 2 with new value 1 just where the old one is present. The same call again
    // finds 1 and returns false.
    EXPECT_TRUE(issue.ReplaceCustomFieldValue(*fields.FindField(kRecordKindDefect, 0, 301), 2, 1));
    EXPECT_STREQ(issue.GetCustomValues().GetValueText(301), "1");
    EXPECT_FALSE(issue.ReplaceCustomFieldValue(*fields.FindField(kRecordKindDefect, 0, 301), 2, 1));
    issue.RemoveCustomFieldValue(*fields.FindField(kRecordKindDefect, 0, 305));
    EXPECT_EQ(issue.GetCustomValues().FindValue(305), nullptr);

    // Relational fillers reach the pop-up ids through the hook.
    CNBLookup::CFieldValueAccess& access = issue;
    // Record 0 addresses the issue's own fields; from 1 on the second argument picks a reported-by
    // record.
    access.SetValueId(24, 0, 2);
    EXPECT_EQ(issue.GetComponentID(), 2);
    EXPECT_EQ(access.GetValueId(301, 0), 1);
    issue.AddReportedByRecord(MakeReportedBy(1, 1, 1, "r"), false);
    // The special ID is not stored as a configuration: it switches the record's type to its own
    // configuration, and reading the field then gives 0.
    access.SetValueId(13, 1, CReportedByRecord::kOwnConfigId);
    EXPECT_EQ(issue.GetReportedByRecord(1)->GetConfigType(), CReportedByRecord::kConfigOwn);
    EXPECT_EQ(access.GetValueId(13, 1), 0);
    // There is no second record, so the read yields 0 rather than failing.
    EXPECT_EQ(access.GetValueId(11, 2), 0);
}

// ---------------------------------------------------------------- defaults and checks

TEST(DefectChecks, DefaultsAndCheckBoxes) {
    nb_lookup_test::NBTestProject project;
    // The lookup hands out its definitions as const; the cast lets the test alter the project it
    // has just created itself.
    CNBFieldDefinitionList& fields =
        const_cast<CNBFieldDefinitionList&>(*project.lookup.GetFieldDefinitions());
    auto setDefault = [&](int32_t id, int32_t value) {
        CNBFieldDefinition* definition = fields.FindField(kRecordKindDefect, 0, id);
        // A default needs both the permission and the value, so the helper sets them together.
        definition->SetAllowDeflt(true);
        definition->SetDefaultVal(value);
    };
    setDefault(28, kFieldDefaultCurrentUser);
    setDefault(27, 1);
    setDefault(5, 2);
    setDefault(301, 2);
    setDefault(302, 1);
    setDefault(303, 1);
    setDefault(304, 1);
    nb_event_test::NBEventWorkflow flow;
    project.lookup.SetWorkflow(&flow.b.Workflow());
    CHVDateTime now;
    // 3600 seconds after midnight, the 01:00:00 expected in the date-and-time field below.
    now.SetDateAndSeconds(2026, 7, 4, 3600);

    struct Case {
        bool keepPopups;
        int32_t priority;
    };
    // With keepPopups the built-in priority stays 0 instead of getting its default 2, while custom
    // pop-up 301 is filled in both cases.
    for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
        CDefect issue;
        ASSERT_TRUE(issue.ApplyFieldDefaults(&project.lookup, 3, c.keepPopups, now));
        EXPECT_EQ(issue.GetEnteredByID(), 3);
        EXPECT_TRUE(issue.GetDateEntered().IsSameDay(now));
        EXPECT_EQ(issue.GetCurrentState(), nb_event_test::kOpen);
        EXPECT_EQ(issue.GetInitialState(), nb_event_test::kOpen);
        EXPECT_EQ(issue.GetPriorityID(), c.priority);
        EXPECT_STREQ(issue.GetCustomValues().GetValueText(301), "2");
        EXPECT_STREQ(issue.GetCustomValues().GetValueText(302), "Y");
        EXPECT_STREQ(issue.GetCustomValues().GetValueText(304), "2026070401:00:00");
        // A date field stores the day in the same storage form, which reads back.
        CHVDateTime due;
        // Parsed back instead of compared as text, so the check depends on the day alone.
        ASSERT_TRUE(due.SetFromStorageText(issue.GetCustomValues().GetValueText(303), false));
        EXPECT_TRUE(due.IsSameDay(now));
    }

    CDefect boxes;
    boxes.SetEditFlag(true);
    boxes.AddUncheckedCheckBoxValues(1, &project.lookup, 0);
    // The edit flag is cleared even though this call, with 1 as first argument, adds no value;
    // with 2 the box is stored as "N".
    EXPECT_FALSE(boxes.GetEditFlag());
    EXPECT_EQ(boxes.GetCustomValues().FindValue(302), nullptr);
    boxes.AddUncheckedCheckBoxValues(2, &project.lookup, 0);
    EXPECT_STREQ(boxes.GetCustomValues().GetValueText(302), "N");
}

// Goes through validation three times: a missing field in one record, a complete issue, and a
// custom value of the wrong form.
TEST(DefectChecks, RequiredFieldsMessage) {
    nb_lookup_test::NBTestProject project;
    CNBFieldDefinitionList& fields =
        const_cast<CNBFieldDefinitionList&>(*project.lookup.GetFieldDefinitions());
    // Clears the flag everywhere first, so the message can name just the fields made required
    // below.
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        fields.GetDefinitionAt(i)->SetRequired(false);
    }
    fields.FindField(kRecordKindDefect, 0, 2)->SetRequired(true);
    fields.FindField(kRecordKindDefect, 0, 9)->SetRequired(true);

    CDefect issue;
    issue.SetSummary("S");
    issue.AddReportedByRecord(MakeReportedBy(1, 1, 1, "a"), false);
    issue.AddReportedByRecord(MakeReportedBy(2, 2, 0, "b"), false);
    issue.GetReportedByRecord(2)->SetDateFound(CHVDate());

    CAdvDynamicArray keys(4);
    EXPECT_FALSE(issue.ListMissingRequiredFields(&project.lookup, keys));
    ASSERT_EQ(keys.GetCount(), 1u);
    // A key holds the record's position in its upper part and the field in the lower 16 bits: 2 *
    // 65536 + 9 = 131081. Record 1 has a finder and is not listed.
    EXPECT_EQ(keys.GetValue(1), 2 * 65536 + 9);

    CNBString label;
    // The field's label is taken from the project, so the expected message does not depend on its
    // wording. The record label stays as an unexpanded placeholder.
    project.lookup.GetFieldName(kRecordKindDefect, 9, label, false);
    CFieldSecurityList security;
    CNBString message;
    EXPECT_FALSE(issue.Validate(message, &project.lookup, 0, &security));
    EXPECT_EQ(std::string(message.GetText()),
              std::string("The following field(s) are required:\n") + label.GetText() +
                  " (in %FNDB_L% record #2)");

    issue.GetReportedByRecord(2)->SetFoundByID(2);
    // On success the message argument must be left alone, so it starts with text that a reset
    // would remove.
    CNBString untouched("kept");
    EXPECT_TRUE(issue.Validate(untouched, &project.lookup, 0, &security));
    EXPECT_STREQ(untouched.GetText(), "kept");

    issue.GetCustomValueList()->SetValue(305, "x");
    CNBFieldDefinition* number = fields.FindField(kRecordKindDefect, 0, 305);
    number->SetFieldOpts(kFieldValueInteger);
    EXPECT_FALSE(issue.Validate(message, &project.lookup, 0, &security));
    EXPECT_STREQ(message.GetText(), "One or more custom fields are invalid");
    // Validation changes the issue: text that is not an integer is replaced by "0" as well as
    // being reported.
    EXPECT_STREQ(issue.GetCustomValues().GetValueText(305), "0");
}

// Checks the removal of child values that the chosen parent value rules out, including a removal
// that sets off another one.
TEST(DefectChecks, ClearInvalidChildFieldValues) {
    nb_lookup_test::NBTestProject project;
    auto* relations = new CRelationalFieldRecordList;
    // Product 1 takes away component 2 and reproducibility 1; component 0
    // (no value) takes away platform 2.
    auto relation = [&](int32_t parent, int32_t child, int32_t parentItem, int32_t removed) {
        auto record = std::make_unique<CRelationalFieldRecord>();
        record->SetParentFieldKey(parent);
        record->SetChildFieldKey(child);
        record->EnsureRuleForParentItem(parentItem);
        record->FindRuleForParentItem(parentItem)->AddChild(removed);
        relations->Append(std::move(record));
    };
    relation(3, 24, 1, 2);
    relation(3, 11, 1, 1);
    // This rule applies just when the component is 0, so it takes effect once the product rule has
    // cleared the component.
    relation(24, 301, 0, 2);
    project.lookup.SetRelationalFieldRecords(relations, true);

    auto makeIssue = [] {
        auto issue = std::make_unique<CDefect>();
        issue->SetProductID(1);
        issue->SetComponentID(2);
        issue->GetCustomValueList()->SetValue(301, "2");
        issue->AddReportedByRecord(MakeReportedBy(1, 1, 1, "a"), false);
        issue->AddReportedByRecord(MakeReportedBy(2, 2, 1, "b"), false);
        return issue;
    };

    std::unique_ptr<CDefect> issue = makeIssue();
    CAdvDynamicArray cleared(4);
    // Product 1 clears component 2 and the reproducibility of both records. The component is then
    // 0, which rules out value 2 of field 301, so one call clears three fields.
    EXPECT_TRUE(issue->ClearInvalidChildFieldValues(0, &project.lookup, kFieldSecurityEdit, nullptr,
                                                    false, nullptr, cleared));
    EXPECT_EQ(issue->GetComponentID(), 0);
    // A cleared custom pop-up is stored as "0"; the entry is not removed.
    EXPECT_STREQ(issue->GetCustomValues().GetValueText(301), "0");
    EXPECT_EQ(issue->GetReportedByRecord(1)->GetReproducedID(), 0);
    EXPECT_EQ(issue->GetReportedByRecord(2)->GetReproducedID(), 0);
    EXPECT_EQ(nb_event_test::Ids(cleared), (std::vector<int32_t>{11, 24, 301}));

    // Unchanged parent value: nothing to do.
    std::unique_ptr<CDefect> same = makeIssue();
    std::unique_ptr<CDefect> before = makeIssue();
    // Emptied because the same list is handed to the next call.
    cleared.RemoveAllItems();
    // Product is 1 in both issues, so component 2 stays even though the rule forbids it.
    EXPECT_TRUE(same->ClearInvalidChildFieldValues(3, &project.lookup, kFieldSecurityEdit, nullptr,
                                                   false, before.get(), cleared));
    EXPECT_EQ(same->GetComponentID(), 2);

    // A child the user may not edit keeps its value.
    CFieldSecurityList security;
    // Field 24 is the component; with it hidden from the user, the product rule must leave it
    // alone.
    security.SetAccessLevel(24, kFieldSecurityEdit, kFieldAccessHidden);
    std::unique_ptr<CDefect> guarded = makeIssue();
    EXPECT_TRUE(guarded->ClearInvalidChildFieldValues(3, &project.lookup, kFieldSecurityEdit,
                                                      &security, false, nullptr, cleared));
    EXPECT_EQ(guarded->GetComponentID(), 2);
    // No rule has field 12 as its parent, and the result is false.
    EXPECT_FALSE(guarded->ClearInvalidChildFieldValues(12, &project.lookup, kFieldSecurityEdit,
                                                       nullptr, false, nullptr, cleared));
}

TEST(DefectChecks, SumFieldValues) {
    nb_lookup_test::NBTestProject project;
    CDefect issue;
    CAdvDynamicArray fields(4);
    fields.ParseCommaList("305");
    // With no value in the summed field the result is -1.0, which tells "nothing to add up" from a
    // sum of 0.
    EXPECT_EQ(issue.SumFieldValues(fields, &project.lookup), -1.0);
    issue.GetCustomValueList()->SetValue(305, "2.5");
    issue.SetReference("4");
    // Parsing adds to the list, which now holds 305 and 25. The reference text "4" is read as a
    // number, so 2.5 + 4 = 6.5.
    fields.ParseCommaList("25");
    EXPECT_EQ(issue.SumFieldValues(fields, &project.lookup), 6.5);
}

}  // namespace
