/*
 * Session administration, mail and the user name lookup are driven here through HandleRequest, as
 * a client's requests would be. The session tests add logged-on sessions to a manager of their own
 * and give that manager to the requester, which needs it to list or end anything. Sessions the
 * test still owns are removed from the manager before it finishes, while one the manager ended is
 * already deleted. GrantOnly switches the requester's rights between requests. The mail test puts
 * a fake server road in place and reads from it what was queued.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "messages/mail/mail_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/server_road_test_support.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_test {

class SessionAdminTest : public UserSessionTest {
protected:
    // A set makes the comparison independent of the list's order. A list the response never
    // received counts as empty.
    static std::set<int32_t> IdsOf(const CNBDropdownData* list) {
        std::set<int32_t> ids;
        for (int32_t i = 1; list != nullptr && i <= list->GetCount(); ++i) {
            ids.insert(list->GetItemId(i));
        }
        return ids;
    }
    static int32_t Id(const CNBUserSession& session) { return session.GetSessionID(); }
};

// The lists hold the project's user sessions only, web and others apart;
// without right 30 nothing is listed.
TEST_F(SessionAdminTest, ActiveSessionsAreTheProjectsOwnByKind) {
    CNBUserSessionMgr manager;
    auto self = LoggedOn(0, 0, 0x1234);
    auto web = LoggedOn(CNBSession::kFlagWeb, 1, 0x2222);
    auto elsewhere = LoggedOn(CNBSession::kFlagWeb, 2, 0x3333);
    // This session is a web session like the one before it but is logged on to another project, so
    // that the project alone can keep it out of the answer.
    elsewhere->SetLoggedOnUser(kProjectId + 1, m_project.Users()[2], "bob", "bob");
    for (CNBUserSession* session : {self.get(), web.get(), elsewhere.get()}) {
        ASSERT_TRUE(manager.Add(session));
    }
    self->SetUserSessionMgr(&manager);

    CNBRequestGetActiveSessions request;
    auto listed = Typed<CNBRequestGetActiveSessionsResp>(self->HandleRequest(request));
    ASSERT_EQ(listed->GetStatus(), 0);
    EXPECT_EQ(IdsOf(listed->GetWebSessions()), std::set<int32_t>{Id(*web)});
    EXPECT_EQ(IdsOf(listed->GetOtherSessions()), std::set<int32_t>{Id(*self)});

    // The right to end sessions must not open the list: with 75 but without 30 the same request
    // answers 5.
    GrantOnly(*self, {75});
    auto refused = self->HandleRequest(request);
    EXPECT_EQ(refused->GetStatus(), 5);
    for (CNBUserSession* session : {self.get(), web.get(), elsewhere.get()}) {
        manager.Remove(session);
    }
}

// A web session of the project named in the request is ended; the
// requester's own id (in either list) and another project's session are
// left as they are, and the answer lists what remains.
TEST_F(SessionAdminTest, EndingSessionsSparesTheRequesterAndOtherProjects) {
    CNBUserSessionMgr manager;
    // The requester is a web session here, so its own id is found in the web list and the
    // handler's check for its own id is all that spares it.
    auto self = LoggedOn(CNBSession::kFlagWeb, 0, 0x1234);
    // The manager deletes the session it ends.
    CNBUserSession* ended = LoggedOn(CNBSession::kFlagWeb, 1, 0x2222).release();
    auto elsewhere = LoggedOn(CNBSession::kFlagWeb, 2, 0x3333);
    elsewhere->SetLoggedOnUser(kProjectId + 1, m_project.Users()[2], "bob", "bob");
    for (CNBUserSession* session : {self.get(), ended, elsewhere.get()}) {
        ASSERT_TRUE(manager.Add(session));
    }
    self->SetUserSessionMgr(&manager);
    // Kept as a number because the session is deleted when the manager ends it. After that
    // request, ended must not be used.
    const int32_t endedId = Id(*ended);

    CNBRequestTimeoutSessions request;
    for (const int32_t id : {Id(*self), endedId, Id(*elsewhere)}) {
        request.GetWebSessionIds().AppendItem(static_cast<uint32_t>(id));
    }
    // The requester's id goes into the other array as well, to cover the second loop, which would
    // log off a thread.
    request.GetOtherSessionIds().AppendItem(static_cast<uint32_t>(Id(*self)));
    // First the wrong right: the request is refused with 5, and the lookup that follows shows that
    // the refusal came before any session was ended. A lookup result of 0 means not found.
    GrantOnly(*self, {30});
    EXPECT_EQ(self->HandleRequest(request)->GetStatus(), 5);
    EXPECT_NE(manager.FindUserSessionUsingCookie(endedId), 0) << "ended without right 75";

    GrantOnly(*self, {75});
    auto answer = Typed<CNBRequestTimeoutSessionsResp>(self->HandleRequest(request));
    ASSERT_EQ(answer->GetStatus(), 0);
    EXPECT_EQ(manager.FindUserSessionUsingCookie(endedId), 0);
    EXPECT_EQ(IdsOf(answer->GetWebSessions()), std::set<int32_t>{Id(*self)});
    // The answer's lists cover the requester's project alone, so the other project's session has
    // to be looked up in the manager itself.
    EXPECT_NE(manager.FindUserSessionUsingCookie(Id(*elsewhere)), 0);
    EXPECT_FALSE(self->HasFlag(CNBSession::kFlagLogoffRequested));
    // Two of the three are removed, since the manager has already deleted the ended one.
    manager.Remove(self.get());
    manager.Remove(elsewhere.get());
}

// One message to the reachable users, 31 for the one without an address;
// 30 while mail is off; 12 without the project.
TEST_F(SessionAdminTest, MailToUsersIsQueuedOnceAndAnswersTheQueuesStatus) {
    nb_cache_test::NBFakeServerRoad server;
    Cache().GetProjectOptions().SetFlag(kOptMailEnabled, true);
    // All three users get the same mail type but only 1 and 2 get an address. User 0 is thus the
    // one who cannot be reached, which gives status 31 with two recipients.
    for (int32_t index : {0, 1, 2}) {
        User(index)->SetEmailType(1);
    }
    User(1)->SetEmailAddress("ann@example.org");
    User(2)->SetEmailAddress("bob@example.org");
    auto session = LoggedOn(0);
    CNBRequestSendEmail request;
    for (int32_t index : {0, 1, 2}) {
        request.GetUserIds().AppendItem(static_cast<uint32_t>(m_project.Users()[index]));
    }
    request.GetSubject() = "Release";
    request.GetBody() = "Tonight.";
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 31);
    ASSERT_EQ(server.Queued().size(), 1u);
    EXPECT_EQ(server.Queued()[0]->GetRecipientCount(), 2);
    EXPECT_STREQ(server.Queued()[0]->GetSubject().GetText(), "Release");
    EXPECT_STREQ(server.Queued()[0]->GetBody().GetText(), "Tonight.");

    Cache().GetProjectOptions().SetFlag(kOptMailEnabled, false);
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 30);
    // The count is still 1 from the first request, so the refused mail added nothing to the queue.
    EXPECT_EQ(server.Queued().size(), 1u);

    // Without a server database the session finds no cache and answers 12. This comes last because
    // the session is not given its database back.
    session->SetServerDB(nullptr);
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 12);
}

TEST_F(SessionAdminTest, AUserNameIsFoundByRecordIdAndAnUnknownIdAnswersNone) {
    auto session = LoggedOn(0);
    const struct {
        int32_t id;
        // One known user, then three ids that match nobody: a large one, zero and a negative one.
        // All of them answer status 0, and the empty name is the sole sign that nothing was found.
        const char* name;
    } cases[] = {{m_project.Users()[1], "Seeded ann"}, {987654, ""}, {0, ""}, {-1, ""}};
    for (const auto& c : cases) {
        CNBRequestGetUsername request;
        request.m_nValue = c.id;
        auto answer = Typed<CNBRequestGetUsernameResp>(session->HandleRequest(request));
        EXPECT_EQ(answer->GetStatus(), 0) << c.id;
        EXPECT_STREQ(answer->GetUsername().GetText(), c.name) << c.id;
    }
}

}  // namespace nb_user_session_test
