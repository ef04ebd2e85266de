// A user's logon to the issue server through the real account server: both
// programs run as their own processes on one NIMBRA_HOME, and the issue
// server reaches the account server through a loopback relay of the test's
// that notes how many bytes each of its connections carried. Every exchange
// with the account server is a connection of its own and the cipher keeps
// lengths, so the relay tells the logoff's exchange from the others.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "platform/registry/key_store.h"
#include "tests/support/loopback_relay.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_user_logon_test {

constexpr auto kBothStartBound = std::chrono::seconds(90);
constexpr auto kBothStopBound = std::chrono::seconds(90);
// The default project's administrator, the account server's built-in user,
// whose first password the account server's settings give.
constexpr char kAdminLogin[] = "Administrator";
constexpr char kAdminPassword[] = "Harbour7";
constexpr char kClientAddress[] = "127.0.0.1";

uint8_t StatusOf(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

class KeyholmUserLogonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nKeyholmPort = m_keyholmPort.GetPort();
        m_nServerPort = m_serverPort.GetPort();
        ASSERT_GT(m_nKeyholmPort, 0);
        ASSERT_GT(m_nServerPort, 0);
        ASSERT_TRUE(m_relay.Start(m_nKeyholmPort));
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::pair<const char*, std::string> keyholm[] = {
            {"ServerPort", std::to_string(m_nKeyholmPort)},
            {"DiscoveryPort", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))},
            {"ServerListenAddress", "127.0.0.1"},
            {"FailedLogonDelayMs", "0"},
            {"InitialAdminPassword", kAdminPassword},
        };
        for (const auto& [name, value] : keyholm) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
        const std::string port = std::to_string(m_nServerPort);
        const std::string relay = std::to_string(m_relay.GetPort());
        const std::pair<const char*, std::string> server[] = {
            {"ServerPort", port},
            {"RebootServerPort", port},
            {"ServerListenAddress", "127.0.0.1"},
            {"KeyholmAddress", "127.0.0.1"},
            {"RebootKeyholmAddress", "127.0.0.1"},
            {"KeyholmPort", relay},
            {"RebootKeyholmPort", relay},
            {"DefaultProjectName", "Default"},
            {"FailedLogonDelayMs", "0"},
        };
        for (const auto& [name, value] : server) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer), name,
                                       CNBRegValue::Text(value)));
        }
    }

    bool WaitForText(const std::string& log, const std::string& text, std::chrono::seconds bound,
                     pid_t reporter = -1) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadWholeFile(m_home.Path(log)).find(text) != std::string::npos) {
                return true;
            }
            if (reporter > 0) {
                // The status lines come on request.
                kill(reporter, SIGUSR1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(reporter > 0 ? 500 : 50));
        }
        return false;
    }
    std::unique_ptr<CNBRequest> Ask(CNBSocket& client, CNBRequest& request) {
        request.Validate();
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(client.SendRequest(&request)) << request.GetType();
        EXPECT_TRUE(client.ReceiveRequest(answer, 30, false)) << request.GetType();
        return answer;
    }
    std::unique_ptr<CNBRequest> Logon(CNBSocket& client, const char* password) {
        CNBRequestLogon logon;
        logon.m_nProjectId = 1;
        logon.m_strUserName = kAdminLogin;
        logon.m_strPassword = password;
        return Ask(client, logon);
    }
    // The closed relay connections after the first `skip`, once at least
    // one more has closed and none is open.
    std::vector<int64_t> NewConnections(size_t skip) {
        const std::vector<int64_t> all = m_relay.ClosedCountsWhenIdle(skip);
        return std::vector<int64_t>(
            all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end());
    }
    // The count of closed relay connections once none is open: every
    // exchange of the answers received so far is in it.
    size_t ClosedSoFar() {
        const std::vector<int64_t> all = m_relay.ClosedCountsWhenIdle(0);
        return all.size();
    }

    NBTempFolder m_home;
    std::optional<NBScopedEnv> m_env;
    CNBLoopbackRelay m_relay;
    NBLoopbackPortHold m_keyholmPort;
    NBLoopbackPortHold m_serverPort;
    int32_t m_nKeyholmPort = 0;
    int32_t m_nServerPort = 0;
};

}  // namespace nb_keyholm_user_logon_test

using namespace nb_keyholm_user_logon_test;

TEST_F(KeyholmUserLogonTest, TheIssueServerAsksTheAccountServerAtLogonAndLogoff) {
    NBServerProcess keyholm(KEYHOLM_SERVER_PROGRAM);
    ASSERT_TRUE(keyholm.Start(m_home.Root()));
    ASSERT_TRUE(WaitForText("log/KHStartup.log",
                            "Keyholm initialized. Accepting connection requests.", kBothStartBound))
        << ReadWholeFile(m_home.Path("log/KHStartup.log"));
    NBServerProcess server(NIMBRA_SERVER_PROGRAM);
    ASSERT_TRUE(server.Start(m_home.Root()));
    // Status lines are asked for only once it handles the signal.
    ASSERT_TRUE(WaitForText("log/Startup.log",
                            "Nimbra Pro server initialized. Accepting connection requests.",
                            kBothStartBound))
        << ReadWholeFile(m_home.Path("log/Startup.log"));
    ASSERT_TRUE(WaitForText("log/Startup.log", "Project 1 [Default]: load status 3\n",
                            kBothStartBound, server.GetPid()))
        << ReadWholeFile(m_home.Path("log/Startup.log"));
    // Its announcement went through the relay to the real account server.
    ASSERT_TRUE(WaitForText("log/Startup.log", "Nimbra Pro Server is running.\n", kBothStartBound,
                            server.GetPid()))
        << ReadWholeFile(m_home.Path("log/Startup.log"));

    CNBSocket client(&GetClientMessageFactory());
    ASSERT_TRUE(client.Open("127.0.0.1", m_nServerPort));
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    connect.SetSessionId(-1);
    ASSERT_EQ(StatusOf(Ask(client, connect)), 0);

    // The account server refuses the wrong password; the issue server
    // passes its answer on.
    EXPECT_EQ(StatusOf(Logon(client, "not-the-password")), 4);

    // The refused logon's exchange is counted before the next begins.
    const size_t beforeLogon = ClosedSoFar();
    std::unique_ptr<CNBRequest> accepted = Logon(client, kAdminPassword);
    ASSERT_EQ(StatusOf(accepted), 0);
    const int32_t sessionId = accepted->GetSessionId();
    EXPECT_GE(sessionId, 0);
    const std::vector<int64_t> logonExchanges = NewConnections(beforeLogon);
    ASSERT_FALSE(logonExchanges.empty());
    // The logon's exchange ends with the login name and the password; the
    // logoff's with the login name and the client's address.
    const int64_t difference =
        static_cast<int64_t>(sizeof kClientAddress) - static_cast<int64_t>(sizeof kAdminPassword);

    const size_t beforeLogoff = ClosedSoFar();
    CNBRequestLogoff logoff;
    logoff.SetSessionId(sessionId);
    EXPECT_EQ(StatusOf(Ask(client, logoff)), 0);
    const std::vector<int64_t> logoffExchanges = NewConnections(beforeLogoff);
    const bool matched =
        std::any_of(logonExchanges.begin(), logonExchanges.end(), [&](int64_t logonBytes) {
            return std::find(logoffExchanges.begin(), logoffExchanges.end(),
                             logonBytes + difference) != logoffExchanges.end();
        });
    EXPECT_TRUE(matched) << "logon exchanges " << ::testing::PrintToString(logonExchanges)
                         << ", logoff exchanges " << ::testing::PrintToString(logoffExchanges);

    client.Close();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(kBothStopBound), 0);
    keyholm.Signal(SIGTERM);
    EXPECT_EQ(keyholm.Wait(kBothStopBound), 0);
}
