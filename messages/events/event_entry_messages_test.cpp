/*
 * Checks the event-entry messages byte by byte and the ownership of what they carry. The
 * golden-byte tests fill a message, build the expected wire by hand in the order of its Members
 * template, and compare the two as hex text. The others read messages back to see that lent
 * objects arrive as owned copies, that Init clears a filled save, and that malformed input is
 * refused. NBPendingEvent plays the server session and has to outlive the messages that borrow
 * from it.
 */
#include "messages/events/event_entry_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "messages/message_wire_test_support.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

// The session's pending event and the cache's workflow, which responses lend.
struct NBPendingEvent {
    CDefectEvent event;
    CFieldSecurityList security;
    CWorkflowBuilder workflow;

    // The event's definition id 10 matches the one workflow event built below. The second state is
    // inactive, so the workflow's summary and full forms differ; the tests that tell the two forms
    // apart depend on it.
    NBPendingEvent() {
        event.SetRecordID(-1);
        event.SetEventDefinitionID(10);
        event.SetNotes("Looks fixed");
        security.SetAccessLevel(6, kFieldSecurityEdit, 2);
        workflow.State(1, "Open");
        workflow.State(2, "Retired", kStateAttributeOpen, /*active=*/false);
        workflow.Event(10, "Assign", {1});
    }
};

TEST(LoadAddDefectAction, RequestGoldenBytes) {
    CNBRequestLoadAddDefectAction request;
    request.m_nEventDefinitionId = 10;
    request.m_issueIds.ParseCommaList("42,43");
    request.m_nMode = kItemWindowEdit;
    NBWireBuilder expected = NBMessageWire(kMsgTypeLoadAddDefectAction, 0, -1);
    // The definition id comes first, then the id list: 4 is the value the list was constructed
    // with, 2 is the count, and 42 and 43 are the ids. The last byte is the mode, 1 for
    // kItemWindowEdit.
    expected.Long(10).Long(4).Long(2).Long(42).Long(43).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));
}

// The new-event answer sends the workflow in its summary form; the edit
// answer sends it whole and has the display names after the field security.
TEST(DefectActionResponses, GoldenBytesOfBothLayouts) {
    NBPendingEvent session;
    const CDefectWorkflow& workflow = session.workflow.Workflow();
    NBBytes summary;
    {
        CNBReqBuffer buffer;
        workflow.WriteSummaryToReqBuffer(buffer);
        // Skips the buffer's own header, leaving bare record bytes that can be appended in the
        // middle of the expected message.
        summary.assign(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                       buffer.GetData() + buffer.GetLength());
    }
    // Guards the test itself: if both forms gave the same bytes, the comparisons below could not
    // show which form a response had sent.
    ASSERT_NE(NBHexText(summary), NBHexText(NBRecordBytes(workflow)));

    CNBRequestLoadAddDefectActionResp add;
    add.m_nItemWindowFlags = 1;
    add.m_issueIds.ParseCommaList("42");
    add.m_nEventDefinitionId = 10;
    add.m_event.Lend(&session.event);
    add.m_nProjectOption = 3;
    add.m_fieldSecurity.Lend(&session.security);
    add.m_workflow.Lend(&workflow);
    add.m_nTimeZoneChoice = 1;
    add.m_nTimeOffset = 7200;
    add.m_nEventRights = 0x10020;
    add.m_bSpellingOff = true;
    add.m_nOpenClosedState = kIssuesOpen;
    add.PrepareBuffer();
    NBWireBuilder expectedAdd = NBResponseWire(kMsgTypeLoadAddDefectAction, -1);
    expectedAdd.Short(1).Long(4).Long(1).Long(42);
    expectedAdd.Long(0);  // no display names
    expectedAdd.Long(10).Byte(1).Append(NBRecordBytes(session.event));
    // A held list that was not set is written as a Long of -1, whereas an unset Optional member
    // takes a single zero byte, as the field definitions do below.
    expectedAdd.Long(-1).Long(-1).Short(3).Long(-1);  // users, customers, option, versions
    expectedAdd.Byte(1).Append(NBRecordBytes(session.security));
    expectedAdd.Byte(0);  // no field definitions
    expectedAdd.Byte(1).Append(summary);
    expectedAdd.Long(-1);                                    // relationship data
    expectedAdd.Append(NBRecordBytes(add.m_allowedValues));  // empty
    // The tail: time zone choice 1, offset 7200, the event rights, project option false, spelling
    // off true, then 2 for kIssuesOpen.
    expectedAdd.Short(1).Long(7200).Long(0x10020).Byte(0).Byte(1).Long(2);
    EXPECT_EQ(NBHexText(WireBytes(add)), NBHexText(expectedAdd.Bytes()));

    CNBRequestEditDefectActionResp edit;
    edit.m_nItemWindowFlags = 1;
    edit.m_nEventDefinitionId = 10;
    edit.m_event.Lend(&session.event);
    edit.m_fieldSecurity.Lend(&session.security);
    edit.m_fieldDisplayNames.Add("%DFUS_L%", "Issue", 1);
    edit.m_workflow.Lend(&workflow);
    edit.m_nOpenClosedState = kIssuesOpenAndClosed;
    edit.PrepareBuffer();
    NBWireBuilder expectedEdit = NBResponseWire(kMsgTypeEditDefectAction, -1);
    // This layout has no issue ids, so the definition id directly follows the window flags and the
    // event's presence byte comes next.
    expectedEdit.Short(1).Long(10).Byte(1).Append(NBRecordBytes(session.event));
    expectedEdit.Long(-1).Long(-1).Short(0).Long(-1);
    expectedEdit.Byte(1).Append(NBRecordBytes(session.security));
    expectedEdit.Append(NBRecordBytes(edit.m_fieldDisplayNames));
    expectedEdit.Byte(0);
    expectedEdit.Byte(1).Append(NBRecordBytes(workflow));
    expectedEdit.Long(-1).Append(NBRecordBytes(edit.m_allowedValues));
    expectedEdit.Short(0).Long(0).Long(0).Byte(0).Byte(0).Long(3);
    EXPECT_EQ(NBHexText(WireBytes(edit)), NBHexText(expectedEdit.Bytes()));
}

TEST(LoadAddDefectAction, ServerResponseLendsTheEventAndReadResponseOwnsIt) {
    // Declared outside the block below so that the lent event and workflow are still alive after
    // the response is destroyed.
    NBPendingEvent session;
    std::unique_ptr<CNBRequest> read;
    {
        auto response = std::make_unique<CNBRequestLoadAddDefectActionResp>();
        response->m_event.Lend(&session.event);
        response->m_workflow.Lend(&session.workflow.Workflow());
        // Make gives the response a list of its own, so it holds owned and lent members together.
        // The lent ones are enough for BorrowsObjects to return true.
        response->m_users.Make().InsertItem(-1, 7, "Ada");
        EXPECT_TRUE(response->BorrowsObjects());
        response->PrepareBuffer();
        read = NBReadBack(*response);
    }  // the pending event outlives the response
    // Destroying the response must leave a lent event untouched, so the notes are still readable
    // through the session.
    EXPECT_STREQ(session.event.GetNotes().GetText(), "Looks fixed");
    auto* loaded = dynamic_cast<CNBRequestLoadAddDefectActionResp*>(read.get());
    ASSERT_NE(loaded, nullptr);
    // Reading builds new objects for whatever the wire carried, so nothing in the loaded response
    // points back into the session.
    EXPECT_FALSE(loaded->BorrowsObjects());
    ASSERT_TRUE(loaded->m_event.IsOwned());
    EXPECT_STREQ(loaded->m_event->GetNotes().GetText(), "Looks fixed");
    EXPECT_TRUE(loaded->m_users.IsOwned());
    // Read from the summary: the retired state stayed behind.
    ASSERT_TRUE(loaded->m_workflow.IsOwned());
    // The fixture has two states, 1 active and 2 inactive, and only the active one travels in the
    // summary.
    EXPECT_EQ(loaded->m_workflow->GetStateList()->GetCount(), 1);
    // Members that were never set on the sender stay empty after the round trip rather than
    // becoming empty objects.
    EXPECT_FALSE(loaded->m_fieldSecurity);
    EXPECT_FALSE(loaded->m_relationshipData);
}

TEST(SaveDefectAction, GoldenBytesWithAndWithoutEventAndSignature) {
    CNBRequestSaveDefectAction save;
    save.m_nEventDefinitionId = 10;
    save.m_issueIds.ParseCommaList("42");
    NBWireBuilder bare = NBMessageWire(kMsgTypeSaveDefectAction, 0, -1);
    bare.Short(10).Long(4).Long(1).Long(42).Long(0).Byte(0).Byte(0);
    // The field values are a direct member, so their record is written even when the list is
    // empty, with no presence byte before it.
    bare.Append(NBRecordBytes(save.m_fieldValues));
    bare.Byte(0).Byte(0).Byte(1);  // no event, no signature, validate
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(bare.Bytes()));

    NBPendingEvent session;
    save.m_nEventNumber = 2;
    save.m_fieldValues.InsertItem(-1, 5, "High");
    save.m_event.Lend(&session.event);
    // The reference points at the object that the request owns, so the signer set here is both
    // sent and used for the expected bytes. It is valid only until m_signature is reset.
    CElectronicSignature& signature = save.m_signature.Make();
    signature.SetSigner("ada");
    save.m_bValidateSignature = false;
    NBWireBuilder full = NBMessageWire(kMsgTypeSaveDefectAction, 0, -1);
    full.Short(10).Long(4).Long(1).Long(42).Long(2).Byte(0).Byte(0);
    full.Append(NBRecordBytes(save.m_fieldValues));
    // Each Optional member that is set writes a presence byte of 1 and then its record, where the
    // bare save had a lone 0.
    full.Byte(1).Append(NBRecordBytes(session.event));
    full.Byte(1).Append(NBRecordBytes(signature));
    full.Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(full.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(full);
    auto* saved = dynamic_cast<CNBRequestSaveDefectAction*>(read.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->m_event.IsOwned());
    EXPECT_TRUE(saved->m_signature.IsOwned());
    EXPECT_FALSE(saved->m_bValidateSignature);
    // The one inserted item is found at position 1, so the list counts from 1.
    EXPECT_EQ(saved->m_fieldValues.GetItemId(1), 5);
    // Run on a filled message: the event and signature must go, and the validate flag, read as
    // false, must return to true.
    saved->Init();
    EXPECT_FALSE(saved->m_event);
    EXPECT_FALSE(saved->m_signature);
    EXPECT_TRUE(saved->m_bValidateSignature);
}

TEST(DefectActionRequests, SmallRequestsGoldenBytes) {
    CNBRequestEditDefectAction edit;
    edit.m_nRecordId = 42;
    edit.m_nEventNumber = 3;
    edit.m_nMode = kItemWindowView;
    NBWireBuilder expectedEdit = NBMessageWire(kMsgTypeEditDefectAction, 0, -1);
    // Record id 42, a zero Long, event number 3, then mode 2 for kItemWindowView.
    expectedEdit.Long(42).Long(0).Long(3).Byte(2);
    EXPECT_EQ(NBHexText(WireBytes(edit)), NBHexText(expectedEdit.Bytes()));

    CNBRequestDeleteDefectAction remove;
    remove.SetRecordId(42);
    remove.SetEventNumber(3);
    NBWireBuilder expectedDelete = NBMessageWire(kMsgTypeDeleteDefectAction, 0, -1);
    // Record id first, event number second. Both are plain 32-bit numbers, so the compiler would
    // not notice if the two were swapped; this comparison does.
    expectedDelete.Long(42).Long(3);
    EXPECT_EQ(NBHexText(WireBytes(remove)), NBHexText(expectedDelete.Bytes()));

    // Has no members of its own, so the expected message is the bare wire with nothing appended.
    CNBRequestCancelAddEditDefectAction cancel;
    EXPECT_EQ(NBHexText(WireBytes(cancel)),
              NBHexText(NBMessageWire(kMsgTypeCancelAddEditDefectAction, 0, -1).Bytes()));
}

TEST(DefectActionResponses, RefuseABadPresenceByteAndAHostileIdCount) {
    NBWireBuilder badEvent = NBResponseWire(kMsgTypeEditDefectAction, -1);
    // After the flags and the definition id, the 7 falls where the event's presence byte is read,
    // which should be 0 or 1.
    badEvent.Short(0).Long(10).Byte(7);
    NBExpectRefused(badEvent, "event flag 7");
    NBWireBuilder hostile = NBResponseWire(kMsgTypeLoadAddDefectAction, -1);
    // The wire ends right after the count, so the reader has to reject the claimed number of ids
    // instead of allocating for it.
    hostile.Short(0).Long(4).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "0x7FFFFFFF issue ids");
    NBWireBuilder hostileSave = NBMessageWire(kMsgTypeSaveDefectAction, 0, -1);
    // At four bytes an id, 0x40000000 ids come to 2^32 bytes, which is 0 in 32-bit arithmetic. A
    // size check on such a product would let the count through, so this case differs from the one
    // above.
    hostileSave.Short(10).Long(4).Long(0x40000000);
    NBExpectRefused(hostileSave, "save of 0x40000000 issue ids");
}

}  // namespace
