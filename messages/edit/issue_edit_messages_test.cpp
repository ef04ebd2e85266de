/*
 * Pins the byte layout and the ownership rules of the editing messages. Most tests fill a message,
 * build the expected bytes by hand in wire order and compare the two as hex text; others read such
 * bytes back and look at the object that comes out. NBEditSession plays the lender: it owns the
 * records, hands a response their addresses and so has to outlive that response's use of them.
 * Refused input and reused messages have tests of their own.
 */
#include "messages/edit/issue_edit_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/files/fs_helpers.h"
#include "messages/message_wire_test_support.h"
#include "messages/workflow/workflow_member_test_support.h"
#include "model/defects/defect_test_support.h"
#include "model/items/tracked_item.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

// What the session and the project cache keep; a load response lends them.
struct NBEditSession {
    std::unique_ptr<CDefect> defect = nb_defect_test::MakeFullDefect();
    CFieldSecurityList security;
    CAdvDynamicArray deniedEvents{4};
    CWorkflowBuilder workflow;

    // Gives the lent records content, so that their bytes can be told from an empty record's. The
    // single workflow state is counted again in the ownership test.
    NBEditSession() {
        security.SetAccessLevel(6, kFieldSecurityEdit, 2);
        deniedEvents.ParseCommaList("11,12");
        workflow.State(1, "Open");
        workflow.Event(10, "Assign", {1});
    }

    // Passes addresses, so the records stay the session's. Lists that a server would make for one
    // answer are left to each test.
    void LendTo(CNBRequestLoadEditDefectResp& response) {
        response.m_defect.Lend(defect.get());
        response.m_fieldSecurity.Lend(&security);
        response.m_deniedEvents.Lend(&deniedEvents);
        response.m_workflow.Lend(&workflow.Workflow());
    }
};

// Appends the pairs in the order given, position -1 meaning the end of the list. The id is a field
// number for an issue and an import code for another record.
void FillValues(CNBDropdownData& values,
                std::initializer_list<std::pair<int32_t, const char*>> items) {
    for (const auto& [id, text] : items) {
        values.InsertItem(-1, id, text);
    }
}

TEST(LoadEditDefect, RequestGoldenBytes) {
    CNBRequestLoadEditDefect request;
    request.m_nRecordId = 42;
    request.m_nReportedBy = 2;
    request.m_nMode = kItemWindowEdit;
    request.m_bMark = true;
    NBWireBuilder expected = NBMessageWire(kMsgTypeLoadEditDefect, 0, -1);
    // Record, reported-by and the unused long come first, then the mode, where editing is 1, and
    // the mark.
    expected.Long(42).Long(2).Long(0).Byte(1).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));
}

// An issue locked by another session: lock state 89 and the holder, the
// lent records after their presence bytes, every list the server did not
// make as the count -1, and the flag bytes in their places.
TEST(LoadEditDefect, ResponseGoldenBytesOfALockedIssue) {
    NBEditSession session;
    CNBRequestLoadEditDefectResp response;
    session.LendTo(response);
    response.m_nItemWindowFlags = 0x1001;
    response.m_nLockState = kRecordLockedByOther;
    response.m_strLockHolder = "Ada";
    response.m_fieldDisplayNames.Add("%DFUS_L%", "Issue", 1);
    response.m_nIssueRights = 0x400000;
    response.m_nUserId = 7;
    response.m_strStatusText = "Open";
    // Make creates the list inside the holder, so this pop-up belongs to the response, unlike the
    // four lent records.
    CNBDropdownData& foundBy =
        response.m_popups[CNBRequestLoadEditDefectResp::kPopupFoundBy].Make();
    foundBy.InsertItem(-1, 7, "Ada");
    response.m_nMainPageCustomFields = 3;
    response.m_strCreatedBy = "Ada";
    response.m_strTypeLabel = "Bug";
    response.m_strModifiedBy = "Bob";
    response.m_nProjectOption = 5;
    response.m_nTimeZoneChoice = 1;
    response.m_nTimeOffset = -3600;
    response.m_bSpellingOff = true;
    response.PrepareBuffer();

    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditDefect, -1);
    // The window flags, the three shorts of m_anUnused still at 0, then the lock state and its
    // holder.
    expected.Short(0x1001).Short(0).Short(0).Short(0).Byte(89).Text("Ada");
    expected.Append(NBRecordBytes(response.m_fieldDisplayNames));
    expected.Long(0x400000).Long(7);
    expected.Byte(0);  // no field definitions
    // Taken from the session's own object: the response must write the lent record as it stands.
    expected.Byte(1).Append(NBRecordBytes(*session.defect));
    expected.Text("Open");
    // The enum's order is the wire order. The found-by list has index 4 of 12, so four counts of
    // -1 come before it and seven after.
    for (int i = 0; i < CNBRequestLoadEditDefectResp::kPopupListCount; ++i) {
        if (i == CNBRequestLoadEditDefectResp::kPopupFoundBy) {
            expected.Append(NBRecordBytes(foundBy));
        } else {
            expected.Long(-1);
        }
    }
    expected.Long(-1).Long(-1).Long(-1);  // list boxes, event history
    expected.Short(3).Text("Ada").Text("Bug").Text("Bob");
    expected.Byte(1).Append(NBRecordBytes(session.security));
    expected.Short(5);
    expected.Long(-1).Long(-1).Long(-1);  // field 12, history, relationships
    expected.Short(1).Long(-3600);
    expected.Byte(1).Append(NBRecordBytes(session.deniedEvents));
    // The record type before the workflow's own form, which repeats it.
    expected.Append(NBWorkflowMemberWire(NBRecordBytes(session.workflow.Workflow()), true));
    expected.Byte(0).Byte(0);  // no link definitions, no links
    // The project option is off and spelling off is set; with differing values, swapping the two
    // neighbours would show.
    expected.Byte(0).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

TEST(LoadEditDefect, AnErrorResponseIsTheCommonBodyAlone) {
    NBEditSession session;
    CNBRequestLoadEditDefectResp response;
    // The records and the lock state are filled in to prove that none of them reaches the wire
    // once the response is an error.
    session.LendTo(response);
    response.m_nLockState = kRecordLockedByOther;
    response.SetStatus(5);
    response.SetMessageText("No right");
    response.PrepareBuffer();
    // The test sets no flag itself, so the error flag has to come from the calls above.
    const int32_t flags = kWireResponseFlag | kMsgFlagError;
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditDefect, -1, 5, "No right", flags);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));

    // Nothing more is read, so a peer's short error answer is not refused.
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected, &answer);
    // The variable started at -1, so the 0 was put there by the reader.
    EXPECT_EQ(answer, 0);
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(read.get());
    ASSERT_NE(loaded, nullptr);
    // Reading stopped after the common body, so the later members keep their starting values.
    EXPECT_EQ(loaded->m_nUserId, -1);
    EXPECT_FALSE(loaded->m_defect);
}

TEST(LoadEditDefect, ServerResponseLendsAndReadResponseOwns) {
    NBEditSession session;
    // Declared outside the block, so the copy read back is still there after the sending response
    // is gone.
    std::unique_ptr<CNBRequest> read;
    {
        auto response = std::make_unique<CNBRequestLoadEditDefectResp>();
        session.LendTo(*response);
        // These two are made, not lent, so the response owns some objects and borrows others;
        // BorrowsObjects must still say true.
        response->m_linkDefinitions.Make();
        response->m_history.Make();
        EXPECT_TRUE(response->BorrowsObjects());
        response->PrepareBuffer();
        read = NBReadBack(*response);
    }  // the lent records outlive the response
    // Uses the workflow after the response's destruction. Had the response deleted what it was
    // lent, this would touch freed memory.
    EXPECT_EQ(session.workflow.Workflow().GetStateList()->GetCount(), 1);
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(read.get());
    ASSERT_NE(loaded, nullptr);
    // The reader has no session to borrow from, so the objects found on the wire were created for
    // this response and go with it.
    EXPECT_FALSE(loaded->BorrowsObjects());
    EXPECT_TRUE(loaded->m_defect.IsOwned());
    EXPECT_TRUE(loaded->m_workflow.IsOwned());
    EXPECT_TRUE(loaded->m_deniedEvents.IsOwned());
    EXPECT_TRUE(loaded->m_linkDefinitions.IsOwned());
    EXPECT_TRUE(loaded->m_history.IsOwned());
    // Neither was lent or made: a presence byte of 0 and a list count of -1 both come back as an
    // empty holder.
    EXPECT_FALSE(loaded->m_linkManager);
    EXPECT_FALSE(loaded->m_popups[0]);
    EXPECT_EQ(loaded->m_workflow->GetStateList()->GetCount(), 1);
}

TEST(LoadEditDefect, RefusesABadPresenceByteAndAHostileCount) {
    // A well-formed answer up to the first presence byte: shorts, lock state, empty holder name,
    // no display names, rights 0 and user -1. Both cases below continue from a copy of it.
    NBWireBuilder head = NBResponseWire(kMsgTypeLoadEditDefect, -1);
    head.Short(0).Short(0).Short(0).Short(0).Byte(0).Text("");
    head.Long(0);  // no display names
    head.Long(0).Long(-1);
    NBWireBuilder badFlag = head;
    // Presence is 0 or 1. A 2 must be refused rather than taken as present, which would read the
    // bytes after it as a record.
    badFlag.Byte(2);
    NBExpectRefused(badFlag, "field definitions flag 2");
    NBWireBuilder hostile = head;
    // No definitions, no issue and an empty status text lead to the first pop-up's count. It
    // claims 2147483647 items with no bytes behind it, so it has to be refused.
    hostile.Byte(0).Byte(0).Text("").Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "first pop-up list of 0x7FFFFFFF items");
}

// 9 and 15 share one layout; 15's item ids spell their import codes.
TEST(UpdateEditCopy, GoldenBytesAndImportCodesInReadingOrder) {
    CNBRequestUpdateRecord update;
    update.m_nRecordId = 12;
    update.m_bExisting = true;
    update.m_nOwner = kItemKindUser;
    update.m_nPage = 1;
    FillValues(update.m_values,
               {{NBWireOrderCode("UNAM"), "ada"}, {NBWireOrderCode("ADDR"), "x@y"}});
    NBWireBuilder expected = NBMessageWire(kMsgTypeUpdateRecord, 0, -1);
    expected.Long(12).Byte(1).Long(kItemKindUser).Short(1).Append(NBRecordBytes(update.m_values));
    const NBBytes bytes = WireBytes(update);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
    // The expected bytes were built from the same list, so they would share a wrong byte order.
    // Searching for the plain letters checks the order by itself.
    EXPECT_TRUE(NBHasBytes(bytes, "UNAM"));
    EXPECT_TRUE(NBHasBytes(bytes, "ADDR"));

    // The two code forms hold the same letters in opposite byte order: "PWD2" is 0x32445750 in
    // wire order and 0x50574432 after the swap. The swap works on an unsigned value, hence the
    // casts.
    uint32_t swapped = static_cast<uint32_t>(NBWireOrderCode("PWD2"));
    SwapBytes32(swapped);
    EXPECT_EQ(static_cast<int32_t>(swapped), NBKindCode("PWD2"));

    CNBRequestUpdateDefect defect;
    defect.m_nRecordId = 42;
    defect.m_nOwner = 2;
    defect.m_nPage = kUpdatePageCustomFields;
    FillValues(defect.m_values, {{301, "Y"}});
    NBWireBuilder expectedDefect = NBMessageWire(kMsgTypeUpdateDefect, 0, -1);
    // The existing flag was left false, hence the 0 byte; the two 2s are the reported-by number
    // and the custom fields page.
    expectedDefect.Long(42).Byte(0).Long(2).Short(2).Append(NBRecordBytes(defect.m_values));
    EXPECT_EQ(NBHexText(WireBytes(defect)), NBHexText(expectedDefect.Bytes()));
}

TEST(UpdateEditCopy, ReadingReplacesTheValuesOfAReusedRequest) {
    CNBRequestUpdateDefect sent;
    FillValues(sent.m_values, {{5, "High"}});
    NBWireBuilder wire;
    wire.Append(WireBytes(sent));
    CNBRequestUpdateDefect reused;
    // Two old items against one sent: if reading appended, the count below would be 3 instead of
    // 1.
    FillValues(reused.m_values, {{4, "old"}, {3, "older"}});
    CNBReqBuffer buffer;
    Load(buffer, wire.Bytes());
    ASSERT_EQ(reused.ReadFromBuffer(buffer), 0);
    ASSERT_EQ(reused.m_values.GetCount(), 1);
    // List positions start at 1, so this is the first item.
    EXPECT_EQ(reused.m_values.GetItemId(1), 5);
}

TEST(SaveEditRecord, SignatureAbsentAndPresent) {
    CNBRequestSaveEditRecord save;
    save.m_nRecordId = -1;
    save.m_nRecordType = kItemKindCustomer;
    NBWireBuilder expected = NBMessageWire(kMsgTypeSaveEditRecord, 0, -1);
    // The last three bytes are the existing flag, the unused flag and the signature's presence
    // byte, all 0.
    expected.Long(-1).Long(kItemKindCustomer).Byte(0).Byte(0).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(expected.Bytes()));

    CElectronicSignature& signature = save.m_signature.Make();
    signature.SetSigner("ada");
    signature.SetMeaning("Approved");
    save.m_bExisting = true;
    NBWireBuilder signedWire = NBMessageWire(kMsgTypeSaveEditRecord, 0, -1);
    // Now the existing flag and the presence byte are 1, and the signature's own bytes follow
    // directly.
    signedWire.Long(-1).Long(kItemKindCustomer).Byte(1).Byte(0).Byte(1);
    signedWire.Append(NBRecordBytes(signature));
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(signedWire.Bytes()));

    // Reads the hand-built bytes, not the request's output, so reading is checked apart from
    // writing.
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(signedWire);
    auto* saved = dynamic_cast<CNBRequestSaveEditRecord*>(read.get());
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->m_signature.IsOwned());
    EXPECT_STREQ(saved->m_signature->GetSigner().GetText(), "ada");
    saved->Init();  // a reused request carries no stale signature
    EXPECT_FALSE(saved->m_signature);
}

TEST(EditConversation, SmallRequestsGoldenBytes) {
    CNBRequestCancelEditRecord cancel;
    cancel.m_nRecordId = 9;
    cancel.m_nRecordType = kItemKindUserGroup;
    NBWireBuilder expectedCancel = NBMessageWire(kMsgTypeCancelEditRecord, 0, -1);
    expectedCancel.Long(9).Long(kItemKindUserGroup).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(cancel)), NBHexText(expectedCancel.Bytes()));

    CNBRequestCancelEditDefect cancelDefect;
    NBWireBuilder expectedDefect = NBMessageWire(kMsgTypeCancelEditDefect, 0, -1);
    // Neither member is set, yet both still take their place on the wire.
    expectedDefect.Long(0).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(cancelDefect)), NBHexText(expectedDefect.Bytes()));

    CNBRequestHasDefectEditRecordChangedResp changed;
    changed.m_bChanged = true;
    NBWireBuilder expectedChanged = NBResponseWire(kMsgTypeHasDefectEditRecordChanged, -1);
    expectedChanged.Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(changed)), NBHexText(expectedChanged.Bytes()));
    // Init must take back the true, or a reused response would report an old change.
    changed.Init();
    EXPECT_FALSE(changed.m_bChanged);
}

}  // namespace
