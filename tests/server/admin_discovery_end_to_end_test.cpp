// The search for account servers through the administration session, end
// to end: both servers as make run starts them, the issue server's probe
// pointed at a second real account server that listens on 127.0.0.2 as one
// elsewhere on the network would (answers from 127.0.0.1 are this
// computer's own and dropped).

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accountserver/protocol/keyholm_server_probe.h"
#include "accountserver/protocol/responding_servers.h"
#include "common/registry/program_keys.h"
#include "messages/admin/server_options_messages.h"
#include "platform/registry/key_store.h"
#include "tests/server/admin_client.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_discovery_end_to_end_test {

using namespace nb_admin_client;

constexpr char kElsewhere[] = "127.0.0.2";
constexpr auto kStartBound = std::chrono::seconds(90);

bool SetSettings(const std::string& registry, NBProgram program,
                 const std::vector<std::pair<const char*, std::string>>& values) {
    CNBKeyStore store(NBRegHive::kMachine, registry);
    for (const auto& [name, value] : values) {
        if (!store.SetValue(GetProgramKeyPath(program), name, CNBRegValue::Text(value))) {
            return false;
        }
    }
    return true;
}

// A second account server, on 127.0.0.2 with a home and ports of its own.
class CAccountServerElsewhere {
public:
    bool Start() {
        m_nPort = NBFreeLoopbackPort();
        m_nDiscoveryPort = NBFreeLoopbackPort(SOCK_DGRAM);
        if (!m_home.Ok() || m_nPort <= 0 || m_nDiscoveryPort <= 0 ||
            !SetSettings(m_home.Path("registry"), NBProgram::kAccountServer,
                         {{"ServerPort", std::to_string(m_nPort)},
                          {"DiscoveryPort", std::to_string(m_nDiscoveryPort)},
                          {"ServerListenAddress", kElsewhere}}) ||
            !m_process.Start(m_home.Root(), {}, {}, m_home.Path("account-server.out"))) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartBound;
        // Up once its discovery answers.
        CKeyholmServerProbe probe;
        probe.SetTarget(kElsewhere, m_nDiscoveryPort);
        probe.SetReplyWaitMs(200);
        while (std::chrono::steady_clock::now() < deadline) {
            CKHRespondingServerList found;
            probe.FindServers(found, 1);
            if (found.GetCount() == 1) {
                return true;
            }
        }
        return false;
    }
    std::string Output() const {
        return ReadWholeFile(m_home.Path("account-server.out")) +
               ReadWholeFile(m_home.Path("log/KHStartup.log"));
    }
    int32_t GetPort() const { return m_nPort; }
    int32_t GetDiscoveryPort() const { return m_nDiscoveryPort; }

private:
    NBTempFolder m_home;
    NBServerProcess m_process{KEYHOLM_SERVER_PROGRAM};
    int32_t m_nPort = 0;
    int32_t m_nDiscoveryPort = 0;
};

// The suite's issue server probes the second account server's address and
// port, set before it starts.
class AdminDiscoveryEndToEndTest : public AdminSessionSuite {
protected:
    static void SetUpTestSuite() {
        s_pElsewhere = new CAccountServerElsewhere();
        s_bElsewhereRunning = s_pElsewhere->Start();
        s_pServers = new NBRunHelperServers();
        if (s_bElsewhereRunning &&
            SetSettings(s_pServers->Home().Path("registry"), NBProgram::kIssueServer,
                        {{"DiscoveryAddress", kElsewhere},
                         {"DiscoveryPort", std::to_string(s_pElsewhere->GetDiscoveryPort())}})) {
            s_pServers->Start();
        }
    }
    static void TearDownTestSuite() {
        AdminSessionSuite::TearDownTestSuite();
        delete s_pElsewhere;
        s_pElsewhere = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_bElsewhereRunning) << s_pElsewhere->Output();
        AdminSessionSuite::SetUp();
    }

    static inline CAccountServerElsewhere* s_pElsewhere = nullptr;
    static inline bool s_bElsewhereRunning = false;
};

TEST_F(AdminDiscoveryEndToEndTest, ListsTheAccountServerElsewhereWithItsPort) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    std::unique_ptr<CNBRequest> answer = admin.AskType(kMsgTypeAdminFindKeyholms);
    ASSERT_EQ(CAdminClient::Status(answer), 0) << s_pServers->ServerOutput();
    EXPECT_FALSE(answer->HasFlag(kMsgFlagError));
    auto* found = dynamic_cast<CNBRequestAdminFindKeyholmsResp*>(answer.get());
    ASSERT_NE(found, nullptr);
    // The run helper's account server on 127.0.0.1 listens on another
    // discovery port: only the one elsewhere answered.
    ASSERT_EQ(found->m_servers.GetCount(), 1);
    EXPECT_EQ(std::string(found->m_servers.GetAt(1)->m_strAddress.GetText()), kElsewhere);
    EXPECT_EQ(static_cast<uint16_t>(found->m_servers.GetAt(1)->m_nPort), s_pElsewhere->GetPort());
    // The session goes on after the search.
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeHandshake)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
}

}  // namespace nb_admin_discovery_end_to_end_test
