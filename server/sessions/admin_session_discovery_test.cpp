// The search for account servers as the administration session answers it:
// the target taken from the server's settings, the firewall's line, and the
// answering servers in the response, against a scripted responder on
// loopback (the session waits its full reply time once).

#include "server/sessions/admin_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accountserver/protocol/discovery_responder_test_support.h"
#include "common/log_test_support.h"
#include "messages/admin/server_options_messages.h"
#include "server/sessions/thread_test_support.h"

namespace nb_admin_session_discovery_test {

TEST(AdminSessionDiscoveryTest, ProbesTheConfiguredTargetAndListsWhoAnswered) {
    nb_discovery_test::CScriptedResponder responder(
        {{"127.0.0.3", "6100"}, {"127.0.0.1", "5100"}, {"127.0.0.2", "Keyholm"}});
    ASSERT_GT(responder.GetPort(), 0);
    nb_thread_test::CTestServer server;
    server.m_settings = {{"DiscoveryAddress", nb_discovery_test::kResponderAddress},
                         {"DiscoveryPort", std::to_string(responder.GetPort())}};
    CHVThreadMgr manager;
    manager.SetServer(&server);
    CNBThread thread(manager);
    CNBAdminSession session;
    session.SetThread(&thread);

    nb_log_test::LogCapture log;
    CNBRequestAdminFindKeyholms find;
    find.SetSessionId(41);
    std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(find);
    session.SetThread(nullptr);
    manager.SetServer(nullptr);

    auto* found = dynamic_cast<CNBRequestAdminFindKeyholmsResp*>(answer.get());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetStatus(), 0);
    EXPECT_FALSE(found->HasFlag(kMsgFlagError));
    EXPECT_EQ(found->GetSessionId(), 41);
    ASSERT_EQ(found->m_servers.GetCount(), 2);
    EXPECT_EQ(std::string(found->m_servers.GetAt(1)->m_strAddress.GetText()), "127.0.0.3");
    EXPECT_EQ(found->m_servers.GetAt(1)->m_nPort, 6100);
    EXPECT_EQ(std::string(found->m_servers.GetAt(2)->m_strAddress.GetText()), "127.0.0.2");
    EXPECT_EQ(found->m_servers.GetAt(2)->m_nPort, 0);
    EXPECT_EQ(responder.Probes(), std::vector<std::string>{"gREQ"});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "5 UDP port " + std::to_string(responder.GetPort()) +
                               " was not opened for account-server discovery: this computer's "
                               "firewall is left to its administrator."});
}

}  // namespace nb_admin_session_discovery_test
