// Which requests a connection answers: every request id of the catalogue is
// either dispatched (the read loop's disconnect, the thread's own requests,
// the user, server and administration sessions' tables) or listed as not yet served, never
// both; every listed id, sent through the real thread to a logged-on client
// and a logged-on product server, is answered "Unhandled Request!." and the
// connection stays.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "messages/message_check_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session.h"
#include "server/sessions/thread_test_support.h"

namespace nb_request_coverage_test {

using namespace nb_thread_test;

class CUserSessionTable : public CNBUserSession {
public:
    using CNBUserSession::DispatchTable;
};

class CServerSessionTable : public CNBServerSession {
public:
    using CNBServerSession::DispatchTable;
};

// The catalogue's request classes of the issue server, by id.
std::map<int16_t, NBCatalogueClass> CatalogueRequests() {
    std::map<int16_t, NBCatalogueClass> requests;
    for (NBCatalogueClass& c : NBBuiltClasses()) {
        if (!c.response && c.id < 2048) {
            requests.emplace(c.id, std::move(c));
        }
    }
    return requests;
}

// Who answers each dispatched id.
std::map<int16_t, std::string> DispatchedRequests() {
    // The read loop ends the connection on a disconnect, before any dispatcher.
    std::map<int16_t, std::string> dispatched = {{kMsgTypeDisconnect, "the read loop"}};
    for (const CNBThread::SOwnRequest& own : CNBThread::OwnRequests()) {
        dispatched.emplace(own.type, "the thread");
    }
    for (const auto& entry : CUserSessionTable::DispatchTable()) {
        dispatched.emplace(entry.first, "the user session");
    }
    // The submission page's own two, answered only on a bug-report connection.
    dispatched.emplace(kMsgTypeReportBug, "the user session's bug-report branch");
    dispatched.emplace(kMsgTypeReportBugScreen, "the user session's bug-report branch");
    for (const auto& entry : CServerSessionTable::DispatchTable()) {
        dispatched.emplace(entry.first, "the server session");
    }
    for (const auto& entry : CNBAdminSession::DispatchTable()) {
        dispatched.emplace(entry.first, "the administration session");
    }
    return dispatched;
}

// The listed ids with the road or reason given for each.
std::map<int16_t, std::string> ListedRequests() {
    std::map<int16_t, std::string> listed;
    for (const CNBUserSession::SUnservedRequests& group : CNBUserSession::UnservedRequests()) {
        const std::string servedBy = group.servedBy != nullptr ? group.servedBy : "";
        EXPECT_FALSE(servedBy.empty()) << "a group without its road or reason";
        EXPECT_FALSE(group.types.empty()) << servedBy << " lists no id: drop its line";
        for (const int16_t type : group.types) {
            const bool added = listed.emplace(type, servedBy).second;
            EXPECT_TRUE(added) << type << " is listed twice";
        }
    }
    return listed;
}

TEST(RequestCoverage, EveryRequestIdIsDispatchedOrListedNeverBoth) {
    const std::map<int16_t, NBCatalogueClass> requests = CatalogueRequests();
    const std::map<int16_t, std::string> dispatched = DispatchedRequests();
    const std::map<int16_t, std::string> listed = ListedRequests();
    ASSERT_FALSE(requests.empty());
    for (const auto& [type, c] : requests) {
        const auto byHandler = dispatched.find(type);
        const auto byList = listed.find(type);
        if (byHandler != dispatched.end() && byList != listed.end()) {
            ADD_FAILURE() << type << " " << c.name << " is dispatched by " << byHandler->second
                          << " and still listed as served by " << byList->second
                          << ": take it out of CNBUserSession::UnservedRequests()";
        } else if (byHandler == dispatched.end() && byList == listed.end()) {
            ADD_FAILURE() << type << " " << c.name
                          << " is neither dispatched nor listed in "
                             "CNBUserSession::UnservedRequests()";
        }
    }
    for (const auto& [type, who] : dispatched) {
        EXPECT_TRUE(requests.count(type))
            << who << " dispatches " << type << ", which the catalogue has no request class for";
    }
    for (const auto& [type, servedBy] : listed) {
        EXPECT_TRUE(requests.count(type)) << type << " (" << servedBy
                                          << ") is listed but the catalogue has no request "
                                             "class for it";
    }
    EXPECT_EQ(dispatched.size() + listed.size(), requests.size());
}

class RequestCoverageTest : public ThreadTest {
protected:
    // An unhandled request is answered with a plain response whatever its id,
    // so these clients read every answer as one: some ids' own responses
    // carry no status.
    static const CNBMessageFactory& PlainFactory() {
        static const CNBMessageFactory factory;
        return factory;
    }
};

TEST_F(RequestCoverageTest, EveryListedIdIsAnsweredUnhandledAndTheConnectionsStay) {
    const std::map<int16_t, NBCatalogueClass> requests = CatalogueRequests();
    const std::map<int16_t, std::string> listed = ListedRequests();

    SClient client = Connect(PlainFactory());
    ConnectAs(client, 1);
    ASSERT_EQ(StatusOf(Logon(client, "padmin")), 0);
    {
        CNBCacheReadLock lock(kProjectId);
        ASSERT_TRUE(lock.ReadLock());
        lock.GetNimbraDbCache()->GetUserList().FindUserByLoginName("bob")->SetPassword("Pass1");
    }
    SClient peer = Connect(PlainFactory());
    ConnectAs(peer, 16);
    CNBRequestServerLogon logon;
    logon.m_nProjectId = kProjectId;
    logon.m_strUserName = "bob";
    logon.m_strPassword = "Pass1";
    std::unique_ptr<CNBRequest> answer = Ask(peer, logon);
    ASSERT_EQ(StatusOf(answer), 0);
    peer.sessionId = answer->GetSessionId();
    ASSERT_EQ(m_server.m_sessions.GetCountOfSessions(), 2);

    // A logged-on user session's gate answers these before any handler.
    const std::set<int16_t> kGateAnswers16 = {6, 48};
    for (const auto& [type, servedBy] : listed) {
        auto found = requests.find(type);
        ASSERT_NE(found, requests.end()) << type;
        SCOPED_TRACE(std::to_string(type) + " " + found->second.name + " (" + servedBy + ")");
        std::unique_ptr<CNBReqBuffer> bytes = found->second.populated(1, false);
        int32_t readAnswer = -1;
        std::unique_ptr<CNBRequest> request =
            ThreadTestFactory().CreateServerMessage(*bytes, &readAnswer);
        ASSERT_NE(request, nullptr);
        ASSERT_EQ(readAnswer, 0);
        struct Side {
            const char* label;
            SClient* client;
            uint8_t status;
        };
        const Side sides[] = {
            {"client", &client, static_cast<uint8_t>(kGateAnswers16.count(type) ? 16 : 15)},
            {"product server", &peer, 15},
        };
        for (const Side& side : sides) {
            SCOPED_TRACE(side.label);
            answer = AskSession(*side.client, *request);
            ASSERT_NE(answer, nullptr) << "no answer: the connection was dropped";
            EXPECT_EQ(answer->GetType(), type);
            EXPECT_TRUE(answer->HasFlag(kMsgFlagResponse));
            EXPECT_EQ(StatusOf(answer), side.status);
            EXPECT_EQ(TextOf(answer), kUnhandledRequestText);
        }
    }
    EXPECT_TRUE(Alive(client));
    EXPECT_TRUE(Alive(peer));
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 2);
}

}  // namespace nb_request_coverage_test
