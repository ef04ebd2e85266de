// A logged-on user's own account over the real dispatcher: the password
// change at the account server and the project list.

#include <gtest/gtest.h>

#include <string>

#include "messages/projects/project_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "server/sessions/thread_test_support.h"

namespace nb_user_session_account_test {

using nb_thread_test::kProjectId;
using nb_thread_test::LogHasLine;
using nb_thread_test::ThreadTest;

class UserSessionAccountTest : public ThreadTest {
protected:
    // Reads the password as the project stores it, not as the session knows it. The text is copied
    // into the returned string before the read lock ends with the function.
    std::string ProjectPassword(const char* login) {
        CNBCacheReadLock lock(kProjectId);
        // The user list is read only once the lock is had. No lock and no such user both come back
        // as "(none)".
        const CUser* user = lock.ReadLock()
                                ? lock.GetNimbraDbCache()->GetUserList().FindUserByLoginName(login)
                                : nullptr;
        return user != nullptr ? user->GetPassword().GetText() : "(none)";
    }
};

TEST_F(UserSessionAccountTest, APasswordChangedAtTheAccountServerReachesTheProjectsCopy) {
    struct Case {
        const char* label;
        bool reachable;
        uint8_t accountStatus;
        bool changed;
    };
    // The accepted case must stay last: the cases share one project, and once "Fresh-Pw-9" is
    // stored, a failing case could no longer show that the password was left alone.
    const Case cases[] = {
        {"refused by the account server", true, 4, false},
        {"account server unreachable", false, 0, false},
        {"accepted", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartKeyholm(0, c.accountStatus);
        nb_log_test::LogCapture log;
        SClient client = Connect();
        ConnectAs(client, 1);
        ASSERT_EQ(StatusOf(Logon(client, "padmin")), 0);
        // The account server is stopped after the logon, which still needs it, so that the
        // password change is the first step to find it gone.
        if (!c.reachable) {
            m_keyholm.Stop();
        }
        const std::string before = ProjectPassword("padmin");
        CNBRequestUserChangePassword change;
        change.m_strNewPassword = "Fresh-Pw-9";
        std::unique_ptr<CNBRequest> answer = AskSession(client, change);
        auto* response = dynamic_cast<CNBRequestUserChangePasswordResp*>(answer.get());
        ASSERT_NE(response, nullptr);
        if (c.changed) {
            EXPECT_EQ(response->GetStatus(), 0) << TextOf(answer);
            EXPECT_STREQ(response->m_strProjectName.GetText(), "Seeded");
            EXPECT_FALSE(response->m_strUserDisplayName.IsEmpty());
            EXPECT_EQ(ProjectPassword("padmin"), "Fresh-Pw-9");
            EXPECT_TRUE(LogHasLine(m_keyholm.ReadRecord(), "2077 padmin"));
            // A successful save has to give the record lock back. If it stayed with this session,
            // the user's record would remain locked after the answer.
            EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(s_pProject->Users()[0], kItemKindUser,
                                                       client.sessionId));
        } else {
            EXPECT_NE(response->GetStatus(), 0);
            EXPECT_TRUE(response->HasFlag(kMsgFlagError));
            // The text is the account server's own. With the server stopped it comes from the
            // connection instead, so there just the status and the error flag are checked.
            if (c.reachable) {
                EXPECT_STREQ(response->GetMessageText().GetText(),
                             "The password does not meet the rules.");
            }
            EXPECT_EQ(ProjectPassword("padmin"), before);
        }
        // Checked in all three cases, since the failing paths write to the log too: the new
        // password must appear in no line.
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find("Fresh-Pw-9"), std::string::npos) << line;
        }
        Drop(client);
    }
}

// One client stays logged on while the project's item changes under it, so each answer must come
// from the item's present state and not from what held at the logon.
TEST_F(UserSessionAccountTest, TheProjectListOffersListedActiveProjectsWithTheirLoadState) {
    SClient client = Connect();
    ConnectAs(client, 1);
    ASSERT_EQ(StatusOf(Logon(client, "padmin")), 0);
    struct Case {
        int32_t loadStatus;
        bool active;
        bool listed;
        const char* shown;  // null: not offered
    };
    // The first two cases and the last differ in load state alone and show its effect on the text.
    // The two in the middle are loaded but have one flag off each, and either flag is enough to
    // keep the project out.
    const Case cases[] = {
        {kLoadStatusWaiting, true, true, "Seeded (Waiting...)"},
        {kLoadStatusLoading, true, true, "Seeded (Loading...)"},
        {kLoadStatusLoaded, false, true, nullptr},
        {kLoadStatusLoaded, true, false, nullptr},
        {kLoadStatusLoaded, true, true, "Seeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadStatus);
        m_db.Item().m_nLoadStatus = c.loadStatus;
        m_db.Item().m_bActive = c.active;
        m_db.Item().m_bOtherLogins = c.listed;
        CNBRequestGetProjectList request;
        std::unique_ptr<CNBRequest> answer = AskSession(client, request);
        auto* list = dynamic_cast<CNBRequestGetProjectListResponse*>(answer.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetStatus(), 0);
        // An assertion and not an expectation, because the lines below read position 1, the first
        // in these lists, which an empty list does not have.
        ASSERT_EQ(list->m_projects.GetCount(), c.shown != nullptr ? 1 : 0);
        if (c.shown != nullptr) {
            EXPECT_EQ(list->m_projects.GetItemId(1), kProjectId);
            EXPECT_STREQ(list->m_projects.GetItemTextPtr(1)->GetText(), c.shown);
        }
    }
}

}  // namespace nb_user_session_account_test
