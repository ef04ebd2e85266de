// The search for account servers through the administration session, end
// to end: both servers as make run starts them, the issue server's probe
// pointed at a second real account server that listens on 127.0.0.2 as one
// elsewhere on the network would (answers from 127.0.0.1 are this
// computer's own and dropped).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountserver/protocol/responding_servers.h"
#include "messages/admin/server_options_messages.h"
#include "tests/server/admin_client.h"
#include "tests/support/account_server_elsewhere.h"

namespace nb_admin_discovery_end_to_end_test {

using namespace nb_admin_client;

constexpr const char* kElsewhere = CAccountServerElsewhere::kAddress;

// The suite's issue server probes the second account server's address and
// port, set before it starts.
class AdminDiscoveryEndToEndTest : public AdminSessionSuite {
protected:
    static void SetUpTestSuite() {
        s_pElsewhere = new CAccountServerElsewhere();
        s_bElsewhereRunning = s_pElsewhere->Start();
        s_pServers = new NBRunHelperServers();
        if (s_bElsewhereRunning &&
            NBSetProgramSettings(
                s_pServers->Home().Path("registry"), NBProgram::kIssueServer,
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
