// The connect verdicts by client kind and version code, and the connected
// product servers' list.

#include "accountserver/app/kh_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "server/app/base/user_session_mgr.h"
#include "server/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(KHThreadTest, ConnectVerdictsByKindAndCode) {
    struct Case {
        int16_t kind;
        int16_t code;
        uint8_t status;
        uint32_t flag;
        const char* answer;
        const char* log;
    };
    const Case cases[] = {
        {22, 25472, 0, kKHThreadFlagAdminProgram, "Welcome to Keyholm Admin", ""},
        {23, 25472, 0, kKHThreadFlagProductServer, "Welcome to Keyholm", ""},
        {23, 25473, 0, kKHThreadFlagProductServer, "Welcome to Keyholm", ""},
        {22, 25471, 10, kKHThreadFlagAdminProgram,
         "The Keyholm application has been updated to a newer version.  \nPlease install the new "
         "version of the Keyholm Admin Utility.",
         "Connection error from [10.1.1.1]: The Keyholm application has been updated to a newer "
         "version.  \nPlease install the new version of the Keyholm Admin Utility. "},
        {22, 25473, 10, kKHThreadFlagAdminProgram,
         "The Keyholm Admin Utility is newer than the server.  \nPlease contact your administrator "
         "for the correct version of the Keyholm Admin Utility.",
         nullptr},
        {23, 25471, 10, kKHThreadFlagProductServer,
         "The keyholm has been updated to a newer version.\nPlease install the new version of the "
         "connecting connecting Halvorn Server.",
         nullptr},
        {23, 25474, 10, kKHThreadFlagProductServer,
         "The connecting Halvorn Server is newer than the server.\nPlease contact your "
         "administrator for the correct version of the Keyholm.",
         nullptr},
        {13, 25456, 10, 0, "Incompatible Client/Server Applications!",
         "Brasswick SCM Client attempted to connect to Keyholm from [10.1.1.1]: Incompatible "
         "Client/Server Applications! "},
        {5, 25394, 10, 0, "Incompatible Client/Server Applications!",
         "Wendmere Client attempted to connect to Keyholm from [10.1.1.1]: Incompatible "
         "Client/Server Applications! "},
        {21, 25501, 10, 0, "Incompatible Client/Server Applications!", nullptr},
        {18, 25488, 10, 0, "",
         "Unknown client type attempted to connect to Keyholm from [10.1.1.1]:  "},
        {0, 0, 10, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        uint32_t flag = 99;
        CNBString answer;
        CNBString log;
        EXPECT_EQ(KHCheckConnectKind(c.kind, c.code, "10.1.1.1", flag, answer, log), c.status)
            << c.kind << " " << c.code;
        EXPECT_EQ(flag, c.flag) << c.kind;
        EXPECT_STREQ(answer.GetText(), c.answer) << c.kind << " " << c.code;
        if (c.log != nullptr) {
            EXPECT_STREQ(log.GetText(), c.log) << c.kind;
        }
    }
}

TEST(KHConnectedProductListTest, EntriesByAddressAndKind) {
    CHVDateTime clock;
    clock.SetDateTime(2026, 1, 1, 8, 0, 0);
    CKHConnectedProductList list;
    list.SetClock([&] { return clock; });
    EXPECT_FALSE(list.UpdateConnectedProductTimeStamp("10.0.0.1", 92));
    EXPECT_FALSE(list.DeleteConnectedProduct("10.0.0.1", 92));
    ASSERT_TRUE(list.AddConnectedProduct("10.0.0.1", 92, 0x70000));
    ASSERT_TRUE(list.AddConnectedProduct("10.0.0.1", 94, 0x20100));
    clock.AddSeconds(60, 1);
    EXPECT_TRUE(list.UpdateConnectedProductTimeStamp("10.0.0.1", 92));
    EXPECT_FALSE(list.UpdateConnectedProductTimeStamp("10.0.0.2", 92));
    std::vector<SKHConnectedProduct> products = list.GetConnectedProducts();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].m_lastHeard.GetSecondsOfDay(), 8 * 3600 + 60);
    EXPECT_EQ(products[1].m_lastHeard.GetSecondsOfDay(), 8 * 3600);
    EXPECT_TRUE(list.DeleteConnectedProduct("10.0.0.1", 92));
    EXPECT_FALSE(list.DeleteConnectedProduct("10.0.0.1", 92));
    EXPECT_EQ(list.GetConnectedProducts().size(), 1u);
}

class GateHost : public CKHDbHost, public CKHThreadContext {
public:
    void GetAppDirectory(CNBString& target) override { target.Assign("/nonexistent/"); }
    void GetServerUUIDText(CNBString& target) override {
        target.Assign("{41111111-2222-4333-8444-555555555555}");
    }
    int32_t GetServerRefID() override { return 1; }
    bool UpdateServerRefID(int32_t) override { return true; }
    void GetInitialAdminPassword(CNBString& target) override { target.Empty(); }
    bool IsServerDbConversionRunning() override { return false; }

    CKeyholmDbCache* GetUsableDbCache() override { return &m_cache; }
    CKeyholmDbCache& GetDbCache() override { return m_cache; }
    CKHConnectedProductList& GetConnectedProducts() override { return m_products; }
    CNBUserSessionMgr& GetSessionMgr() override { return m_sessions; }
    int32_t GetServerStatusFlags() override { return m_nServerFlags; }
    void GetServerVersionText(CNBString& text) override { text.Assign("2.1.3 (Linux)"); }

    CKeyholmDbCache m_cache{*this};
    CKHConnectedProductList m_products;
    CNBUserSessionMgr m_sessions;
    int32_t m_nServerFlags = 1;
};

// The gates of a logon; the privileged administrator's passes are tried
// with the flags set on the database directly.
TEST(KHThreadTest, LogonGatesLetOnlyThePrivilegedAdministratorThrough) {
    NBTempFolder folder;
    GateHost host;
    ASSERT_TRUE(host.m_cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true));
    CKeyholmDB& database = host.m_cache.GetDatabase();
    CHVThreadMgr threads;
    CKHThread thread(threads, host);
    EXPECT_EQ(thread.RunLogonGates(""), 0);

    database.OrStatusFlags(CKeyholmDB::kStatusAttemptingConversion);
    EXPECT_EQ(thread.RunLogonGates("boss"), 218);
    database.ClearStatusFlags(CKeyholmDB::kStatusAttemptingConversion);

    ASSERT_TRUE(database.SetPrivilegedAdminName("Boss"));
    database.OrStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    EXPECT_EQ(thread.RunLogonGates(""), 208);
    EXPECT_EQ(thread.RunLogonGates("someone"), 208);
    EXPECT_EQ(thread.RunLogonGates("boss"), 0);
    database.ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);

    host.m_nServerFlags |= CKHThread::kServerFlagLocationChanged;
    EXPECT_EQ(thread.RunLogonGates(""), 207);
    EXPECT_EQ(thread.RunLogonGates("BOSS"), 0);
    database.Close();
}

}  // namespace
