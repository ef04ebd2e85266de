/*
 * Checks the bytes of the workflow and global-user messages against wires built by hand, and who
 * owns the carried objects on each side. A typical case fills an object, lends it to a response,
 * prepares the buffer and compares hex texts, then reads the bytes back and expects owned objects.
 * Other cases cover refused workflow flags, passwords kept out of the client form, and the points
 * at which progress is reported.
 */
#include "messages/workflow/workflow_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

constexpr int32_t kWorkflowKindDfct = NBKindCode("dfct");

// A buffer starts with kHeaderSize bytes of message header, so these are cut off to leave the
// user's members alone, ready to be appended to an expected wire.
NBBytes ClientBytesOf(const CUser& user) {
    CNBReqBuffer buffer;
    user.WriteMembersForClient(buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

TEST(WorkflowLoadResponse, LendsTheEditCopyAndOwnsTheLockWhenRead) {
    CDefectWorkflowEditObj copy;
    CNBArchivePopulator fill;
    NBSampleFill(copy, fill);
    ASSERT_EQ(copy.GetStateList()->GetCount(), 2);

    // The bytes are kept outside the block so that the response is gone before they are compared.
    // This also shows that destroying a response leaves a lent object alive.
    NBBytes bytes;
    {
        CNBRequestLoadEditWorkflowResp response;
        response.SetSessionId(6);
        response.m_nRecordType = kWorkflowKindDfct;
        response.m_workflow.Lend(&copy);
        // The lock is made in place, so the response owns it while the workflow is only lent; one
        // lent object is enough for BorrowsObjects to be true. Its time is cleared because the
        // expected bytes end in an empty date.
        response.m_lock.Make(1, NBKindCode("wflw"), 8, 2).GetLockTime() = CHVDateTime();
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    // The lent copy outlives the response.
    EXPECT_EQ(copy.GetEventList()->GetCount(), 1);

    // After the head come the record type, the exclusive flag 0, the workflow's presence flag 1
    // with its record, then the lock's presence flag 1 with its members 1, 'wflw', 8, 2 and no
    // date.
    const NBBytes expected = NBResponseHead(kMsgTypeLoadEditWorkflow, 1, 0, 6)
                                 .Long(kWorkflowKindDfct)
                                 .Byte(0)
                                 .Byte(1)
                                 .Append(NBRecordBytes(copy))
                                 .Byte(1)
                                 .Long(1)
                                 .Long(NBKindCode("wflw"))
                                 .Long(8)
                                 .Long(2)
                                 .NoDate()
                                 .Bytes();
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected));

    int32_t answer = -1;
    auto read = NBReadAs<CNBRequestLoadEditWorkflowResp>(bytes, &answer);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(answer, 0);
    // Reading has no cache to borrow from: both objects are made by the reader and belong to the
    // message.
    EXPECT_FALSE(read->BorrowsObjects());
    ASSERT_TRUE(read->m_workflow.IsOwned() && read->m_lock.IsOwned());
    EXPECT_EQ(read->m_workflow->GetStateList()->GetCount(), 2);
    EXPECT_EQ(read->m_lock->GetUserId(), 8);
}

// Only issues have a workflow: a set flag for another record type, or a
// flag that is neither 0 nor 1, refuses the message.
TEST(WorkflowMessages, RefuseAWorkflowFlagForAnotherRecordType) {
    // The edit copy travels in 203 and in the 205 request, the plain workflow in the 205 response,
    // so each case has to append the matching record.
    const NBBytes workflow = NBRecordBytes(CDefectWorkflowEditObj());
    const NBBytes plain = NBRecordBytes(CDefectWorkflow());
    // In a 203 wire the byte after the record type is the exclusive flag and the next one the
    // presence flag. "203 flag 2" therefore has a correct type and fails on the 2 alone, while
    // type 0 passes because its presence flag is 0.
    struct Case {
        const char* name;
        NBWireBuilder wire;
        bool refused;
    } cases[] = {
        {"203 dfct",
         NBResponseWire(203, 1).Long(kWorkflowKindDfct).Byte(1).Byte(1).Append(workflow).Byte(0),
         false},
        {"203 user",
         NBResponseWire(203, 1).Long(NBKindCode("user")).Byte(1).Byte(1).Append(workflow).Byte(0),
         true},
        {"203 type 0, no workflow", NBResponseWire(203, 1).Long(0).Byte(0).Byte(0).Byte(0), false},
        {"203 flag 2",
         NBResponseWire(203, 1).Long(kWorkflowKindDfct).Byte(0).Byte(2).Append(workflow).Byte(0),
         true},
        {"205 request dfct",
         NBMessageWire(205, 0, 1).Long(kWorkflowKindDfct).Byte(1).Append(workflow), false},
        {"205 request cust",
         NBMessageWire(205, 0, 1).Long(NBKindCode("cust")).Byte(1).Append(workflow), true},
        {"205 response dfct", NBResponseWire(205, 1).Long(kWorkflowKindDfct).Byte(1).Append(plain),
         false},
        {"205 response 0", NBResponseWire(205, 1).Long(0).Byte(1).Append(plain), true},
    };
    for (const Case& c : cases) {
        int32_t answer = -1;
        // A refused message still yields an object; the refusal shows only in the answer, which is
        // why the pointer is asserted in both kinds of case.
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(c.wire, &answer);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(answer == kMessageReadRefused, c.refused) << c.name;
    }
}

TEST(WorkflowSaveRequest, OwnsTheCopyItReadUntilTheSessionTakesIt) {
    CNBRequestSaveEditWorkflow save;
    CNBArchivePopulator fill;
    NBSampleFill(save.m_workflow.Make(), fill);
    auto read = NBReadBack(save);
    auto* got = dynamic_cast<CNBRequestSaveEditWorkflow*>(read.get());
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->m_workflow.IsOwned());
    // Release hands the object to the caller and leaves the holder empty, so the message can be
    // destroyed without touching the session's new editing copy.
    std::unique_ptr<CDefectWorkflowEditObj> taken = got->m_workflow.Release();
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(got->m_workflow);
    EXPECT_EQ(taken->GetStateList()->GetCount(), 2);
}

TEST(WorkflowDefinitionResponse, LendsTheCachedWorkflow) {
    CDefectWorkflow cached;
    CNBArchivePopulator fill;
    NBSampleFill(cached, fill);
    CNBRequestDefectWorkflowDefinitionResp response;
    response.m_workflow.Lend(&cached);
    EXPECT_TRUE(response.BorrowsObjects());
    response.PrepareBuffer();
    const NBBytes bytes = WireBytes(response);
    // This response has no record type before the workflow: the presence flag 1 directly follows
    // the response head. The session id is -1 because none was set.
    EXPECT_EQ(NBHexText(bytes), NBHexText(NBResponseHead(kMsgTypeDefectWorkflowDefinition, 1, 0, -1)
                                              .Byte(1)
                                              .Append(NBRecordBytes(cached))
                                              .Bytes()));
    auto got = NBReadAs<CNBRequestDefectWorkflowDefinitionResp>(bytes);
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->m_workflow.IsOwned());
    EXPECT_EQ(got->m_workflow->GetEventList()->GetCount(), 1);
}

// 209, 210 and 213 carry no status, session id or text after the header's
// session id; a failure is the error bit alone.
TEST(GlobalUserResponses, StartWithTheirMembers) {
    CUser cached;
    cached.SetRecordID(12);
    cached.SetLoginName("ann");
    // The password is set only so that its absence from the sent bytes can be checked below.
    cached.SetPassword("s3cret-pass");

    CNBRequestLoadEditPromoteUserResp promote;
    promote.SetSessionId(3);
    promote.m_globalUsers.InsertItem(-1, kNewGlobalUserId, "<New Global User>");
    promote.m_user.Lend(&cached);
    EXPECT_TRUE(promote.BorrowsObjects());
    promote.PrepareBuffer();
    const NBBytes promoteBytes = WireBytes(promote);
    EXPECT_EQ(NBHexText(promoteBytes), NBHexText(NBMessageHead(kMsgTypeLoadEditPromoteUser, 1, 0, 3)
                                                     .Append(NBRecordBytes(promote.m_globalUsers))
                                                     .Byte(1)
                                                     .Append(ClientBytesOf(cached))
                                                     .Bytes()));
    // The expected bytes come from the same client-form writer as the message, so comparing them
    // would not reveal a password in both. The search for the text itself does.
    EXPECT_FALSE(NBHasBytes(promoteBytes, "s3cret-pass"));

    CHVUserList globals;
    CNBArchivePopulator fill;
    NBSampleFill(globals, fill);
    CNBRequestKHUserListResp list;
    list.m_users.Lend(&globals);
    EXPECT_TRUE(list.BorrowsObjects());
    list.PrepareBuffer();
    const NBBytes listBytes = WireBytes(list);
    // WriteForClient appends behind the space for the message header, so the expected part starts
    // at kHeaderSize and is shorter than the buffer by that much.
    CNBReqBuffer clientForm;
    globals.WriteForClient(clientForm);
    EXPECT_EQ(NBHexText(listBytes),
              NBHexText(NBMessageHead(kMsgTypeKHUserList, 1, 0, -1)
                            .Byte(1)
                            .Raw(clientForm.GetData() + CNBReqBuffer::kHeaderSize,
                                 clientForm.GetLength() - CNBReqBuffer::kHeaderSize)
                            .Bytes()));
    EXPECT_FALSE(NBHasBytes(listBytes, "sample-secret"));
    auto readList = NBReadAs<CNBRequestKHUserListResp>(listBytes);
    ASSERT_NE(readList, nullptr);
    // The writer uses the client form but the reader the ordinary object path, so this also proves
    // that the ordinary reader accepts the client form.
    ASSERT_TRUE(readList->m_users.IsOwned());
    EXPECT_EQ(readList->m_users->GetCount(), 2);

    CNBRequestLoadEditAddGlobalUserResp failed;
    failed.m_globalUsers.InsertItem(-1, 4, "Bob [bob] [ ] ");
    // Status and text are set on purpose to show that neither is written: the status leaves only
    // kMsgFlagError in the header flags, and the list follows the head at once.
    failed.SetStatus(5);
    failed.SetMessageText("not sent");
    EXPECT_EQ(NBHexText(WireBytes(failed)),
              NBHexText(NBMessageHead(kMsgTypeLoadEditAddGlobalUser, 1 | kMsgFlagError, 0, -1)
                            .Append(NBRecordBytes(failed.m_globalUsers))
                            .Bytes()));
}

TEST(GlobalUserResponses, PromoteListStartsWithANewUserOrCustomer) {
    EXPECT_STREQ(NewGlobalUserItemText(NBKindCode("cust")), "<New Global Customer>");
    EXPECT_STREQ(NewGlobalUserItemText(NBKindCode("user")), "<New Global User>");
    // Type 0, the initial value in the promote request, falls back to the user text.
    EXPECT_STREQ(NewGlobalUserItemText(0), "<New Global User>");
}

TEST(GlobalUserRequests, CarryTheirIdsInOrder) {
    CNBRequestPromoteUser promote;
    promote.m_nUserId = 9;
    promote.m_strLoginName = "ann";
    EXPECT_EQ(NBHexText(WireBytes(promote)), NBHexText(NBMessageHead(kMsgTypePromoteUser, 0, 0, -1)
                                                           .Long(9)
                                                           .Long(kNewGlobalUserId)
                                                           .Text("ann")
                                                           .Bytes()));

    CNBRequestSaveAddGlobalUsers add;
    add.m_globalUserIds.AppendItem(7u);
    add.m_globalUserIds.AppendItem(300u);
    // The list is written as 4, the value its array is constructed with, then the count 2 and the
    // ids 7 and 300. The last 0 is m_nUnused, which still takes its place on the wire.
    EXPECT_EQ(NBHexText(WireBytes(add)),
              NBHexText(NBMessageHead(kMsgTypeSaveAddGlobalUsers, 0, 0, -1)
                            .Long(4)
                            .Long(2)
                            .Long(7)
                            .Long(300)
                            .Long(0)
                            .Bytes()));
}

TEST(AddGlobalUsersProgress, AfterEveryFiftiethUser) {
    CNBRequestSaveAddGlobalUsers request;
    request.SetSequence(31);
    std::string texts;
    // Of 1 to 120 only 50 and 100 are progress points. The end of the run is not one by itself, so
    // there is no message for 120.
    for (int32_t done = 1; done <= 120; ++done) {
        if (!IsAddGlobalUsersProgressPoint(done)) {
            continue;
        }
        std::unique_ptr<CNBRequestStatusResponse> progress =
            MakeAddGlobalUsersProgress(request, done, 120);
        EXPECT_EQ(progress->GetFlags(), kMsgFlagResponse | kMsgFlagProgress);
        EXPECT_EQ(progress->GetStatus(), 0);
        // The progress message takes over the request's sequence number, which ties it to the
        // request it reports on.
        EXPECT_EQ(progress->GetSequence(), 31);
        texts += std::string(progress->GetMessageText().GetText()) + "|";
    }
    // 50 / 120 is 41.67 and shows as 42, 100 / 120 is 83.33 and shows as 83.
    EXPECT_EQ(texts,
              "Adding global users...  42% complete.|Adding global users...  83% complete.|");
}

}  // namespace
