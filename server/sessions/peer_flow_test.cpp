// A product-server peer over real loopback connections: its connect and
// logon through the connection thread, then the requests it makes of its
// session while a client's session on another connection edits one issue.

#include <gtest/gtest.h>

#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/scc_file_record.h"
#include "server/sessions/thread_test_support.h"

namespace nb_peer_flow_test {

using nb_thread_test::kProjectId;
using nb_thread_test::ThreadTest;

class PeerFlowTest : public ThreadTest {
protected:
    size_t IssueCount() {
        CNBCacheReadLock lock(kProjectId);
        return lock.ReadLock() ? lock.GetNimbraDbCache()->GetDefectList().GetCount() : 0;
    }
    size_t AssignedTo(int32_t userId) {
        CNBCacheReadLock lock(kProjectId);
        size_t count = 0;
        const CDefectList* issues =
            lock.ReadLock() ? &lock.GetNimbraDbCache()->GetDefectList() : nullptr;
        for (ArrayIndexT i = 1; issues != nullptr && i <= issues->GetCount(); ++i) {
            count += issues->GetDefectAt(i)->IsAssignedToUser(userId) ? 1 : 0;
        }
        return count;
    }
    bool LockedBy(int32_t issueId, int32_t sessionId) {
        return m_db.m_cache.IsRecordLockedBy(issueId, kItemKindDefect, sessionId);
    }
};

TEST_F(PeerFlowTest, APeerWorksThroughItsSessionBesideAClientThatHoldsAnIssue) {
    {
        CNBCacheReadLock lock(kProjectId);
        ASSERT_TRUE(lock.ReadLock());
        // The peer works as ann, in the administrator's group.
        CUserList& users = lock.GetNimbraDbCache()->GetUserList();
        CUser* ann = users.FindUserByLoginName("ann");
        ann->SetPassword("Peer1");
        ann->SetGroupId(users.FindUserByLoginName("padmin")->GetGroupId());
    }
    const int32_t held = s_pProject->Issues()[0];
    const int32_t free = s_pProject->Issues()[1];

    // A Windows client loads the first issue for editing, which locks it.
    SClient windows = Connect();
    ASSERT_EQ(StatusOf(ConnectAs(windows, 1)), 0);
    ASSERT_EQ(StatusOf(Logon(windows, "padmin")), 0);
    CNBRequestLoadEditDefect edit;
    edit.m_nRecordId = held;
    edit.m_nMode = kItemWindowEdit;
    std::unique_ptr<CNBRequest> loaded = AskSession(windows, edit);
    ASSERT_EQ(StatusOf(loaded), 0) << TextOf(loaded);
    ASSERT_TRUE(LockedBy(held, windows.sessionId));

    SClient peer = Connect();
    ASSERT_EQ(StatusOf(ConnectAs(peer, 16)), 0);
    CNBRequestServerLogon logon;
    logon.m_nProjectId = kProjectId;
    logon.m_strUserName = "ann";
    logon.m_strPassword = "peer1";
    std::unique_ptr<CNBRequest> logged = Ask(peer, logon);
    ASSERT_EQ(StatusOf(logged), 0) << TextOf(logged);
    peer.sessionId = logged->GetSessionId();
    ASSERT_NE(peer.sessionId, windows.sessionId);

    // 266: every issue the named user may see.
    CNBRequestServerFetchDefectListByFilterID list;
    list.m_strUserName = "bob";
    list.m_nFilterId = -1;
    std::unique_ptr<CNBRequest> answer = AskSession(peer, list);
    auto* rows = dynamic_cast<CNBRequestServerFetchDefectListByFilterIDResp*>(answer.get());
    ASSERT_NE(rows, nullptr) << answer->GetType();
    EXPECT_EQ(rows->GetStatus(), 0);
    ASSERT_TRUE(rows->m_rows);
    EXPECT_EQ(rows->m_rows->GetCount(), IssueCount());

    // 174: the issues assigned to the named user, with the user's filters.
    CNBRequestServerFetchFullDefectDataForNBProIntegration full;
    full.m_strText = "ann";
    answer = AskSession(peer, full);
    auto* data =
        dynamic_cast<CNBRequestServerFetchFullDefectDataForNBProIntegrationResp*>(answer.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetStatus(), 0);
    ASSERT_TRUE(data->m_rows);
    EXPECT_GT(AssignedTo(s_pProject->Users()[1]), 0u);
    EXPECT_EQ(data->m_rows->GetCount(), AssignedTo(s_pProject->Users()[1]));

    // 1025: a detail report of the issue the client holds.
    CNBRequestServerDetailReport report;
    report.m_nRecordKind = kItemKindDefect;
    report.m_fieldIds.AddUnique(held);
    answer = AskSession(peer, report);
    auto* printed = dynamic_cast<CNBRequestServerDetailReportResp*>(answer.get());
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->GetStatus(), 0) << printed->GetMessageText().GetText();
    EXPECT_FALSE(printed->GetReportText().IsEmpty());

    // 1026: a help-desk ticket becomes an issue.
    const size_t before = IssueCount();
    CNBRequestServerDefectAdd add;
    add.m_nTicketId = 808;
    const auto summaryCode = static_cast<int32_t>(__builtin_bswap32(2u));
    const CNBString summary("Raised by the peer");
    add.m_fieldValues.AppendItemString(summaryCode, &summary);
    answer = AskSession(peer, add);
    EXPECT_EQ(StatusOf(answer), 0) << TextOf(answer);
    EXPECT_EQ(IssueCount(), before + 1);

    // 285: the held issue is refused, the client's lock untouched.
    CNBRequestServerSaveDefectEvent fix;
    fix.m_nDefectRecordId = held;
    fix.m_event.Make().SetEventDefinitionID(1);
    EXPECT_EQ(StatusOf(AskSession(peer, fix)), 44);
    EXPECT_TRUE(LockedBy(held, windows.sessionId));

    // 175: files go to the free issue, not to the held one.
    CNBRequestServerAttachSCMFileToDefectActions files;
    auto entry = std::make_unique<CAttachSCMFileToDefect>();
    entry->SetFileName("src/peer.cpp");
    entry->SetRevision(7);
    CHVDateTime when;
    when.SetDateTime(2026, 5, 6, 7, 8, 9);
    entry->SetDate(when);
    entry->AddIssueID(held);
    entry->AddIssueID(free);
    files.m_files.Append(std::move(entry));
    // (The server reads no answer of this type; its list of locked files is
    // checked on the session itself.)
    EXPECT_EQ(StatusOf(AskSession(peer, files)), 44);
    {
        CNBCacheReadLock lock(kProjectId);
        ASSERT_TRUE(lock.ReadLock());
        const CDefectList& issues = lock.GetNimbraDbCache()->GetDefectList();
        const auto* updated = static_cast<const CDefect*>(issues.FindItemByRecordID(free));
        ASSERT_NE(updated, nullptr);
        EXPECT_NE(updated->GetSCCFileList().FindFileByName("src/peer.cpp"), nullptr);
        const auto* untouched = static_cast<const CDefect*>(issues.FindItemByRecordID(held));
        EXPECT_EQ(untouched->GetSCCFileList().FindFileByName("src/peer.cpp"), nullptr);
    }

    // The client's session is still its own and still holds the issue.
    EXPECT_TRUE(LockedBy(held, windows.sessionId));
    EXPECT_FALSE(LockedBy(free, peer.sessionId));
    CNBRequestHasDefectEditRecordChanged changed;
    answer = AskSession(windows, changed);
    EXPECT_EQ(StatusOf(answer), 0);
    EXPECT_EQ(answer->GetSessionId(), windows.sessionId);
}

}  // namespace nb_peer_flow_test
