// The connect verdicts by client kind and version code, and the connected
// product servers' list.

#include "accountserver/app/kh_thread.h"

#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_messages_oldv1.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "common/log_test_support.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "serverbase/app/peer_log_limiter.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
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

class GateHost : public NBKHTestDbHost, public CKHThreadContext {
public:
    GateHost() : NBKHTestDbHost("{41111111-2222-4333-8444-555555555555}") {}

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

// The server's poll loop for the threads of one test: a socket its thread
// starts to wait on reports once, as the application's loop does it.
class CKHTestPollLoop {
public:
    explicit CKHTestPollLoop(CHVThreadMgr& manager)
        : m_manager(manager), m_nPollSet(epoll_create1(EPOLL_CLOEXEC)) {
        manager.SetWatchHook([this](int32_t handle) {
            epoll_event entry{};
            entry.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            entry.data.fd = handle;
            if (epoll_ctl(m_nPollSet, EPOLL_CTL_MOD, handle, &entry) != 0) {
                epoll_ctl(m_nPollSet, EPOLL_CTL_ADD, handle, &entry);
            }
        });
        m_loop = std::thread([this] {
            epoll_event events[8];
            while (!m_bStop.load()) {
                const int ready = epoll_wait(m_nPollSet, events, 8, 20);
                for (int i = 0; i < ready; ++i) {
                    m_manager.HandleSocketEvent(events[i].data.fd,
                                                (events[i].events & (EPOLLHUP | EPOLLERR)) != 0);
                }
            }
        });
    }
    ~CKHTestPollLoop() {
        m_bStop = true;
        m_loop.join();
        m_manager.SetWatchHook(nullptr);
        ::close(m_nPollSet);
    }

private:
    CHVThreadMgr& m_manager;
    int m_nPollSet;
    std::atomic<bool> m_bStop{false};
    std::thread m_loop;
};

uint8_t AnswerStatus(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

// A version-1 product server through the client back end: its logon goes
// out before it is logged on, the gates refuse it with 5, and once it is
// on the version-1 requests are served.
TEST(KHThreadTest, VersionOneProductServerLogsOnOverAConnection) {
    NBTempFolder folder;
    GateHost host;
    ASSERT_TRUE(host.m_cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true));
    CKeyholmDB& database = host.m_cache.GetDatabase();
    CHVThreadMgr threads;
    threads.SetSessionMgr(&host.m_sessions);
    host.m_sessions.SetThreadMgr(&threads);
    CNBSocket listener(&GetKeyholmServerFactory());
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    {
        CKHTestPollLoop loop(threads);
        CNBBackendServer client(&GetKeyholmServerFactory());
        ASSERT_TRUE(client.Init(true));
        ASSERT_TRUE(client.Connect("127.0.0.1", listener.GetLocalPort()));
        auto accepted = std::make_unique<CNBSocket>(&GetKeyholmServerFactory());
        ASSERT_TRUE(listener.Accept(*accepted));
        auto thread = std::make_unique<CKHThread>(threads, host);
        ASSERT_TRUE(thread->Start(std::move(accepted)));
        thread.release();

        CNBRequestConnect connect;
        connect.SetClientKind(kKHClientKindProductServer);
        connect.SetSessionId(-1);
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(client.TransactDefault(&connect, answer)) << client.GetErrorText().GetText();
        EXPECT_TRUE(client.GetSocket()->IsCipherOn());

        // Conversion starting, conversion running, location changed: the
        // current protocol's 218, 208 and 207 all read 5 here.
        struct Gate {
            int32_t databaseFlag;
            int32_t serverFlag;
        };
        const Gate gates[] = {
            {CKeyholmDB::kStatusAttemptingConversion, 0},
            {CConfigurableBackendServerDb::kStatusConverting, 0},
            {0, CKHThread::kServerFlagLocationChanged},
        };
        for (const Gate& gate : gates) {
            database.OrStatusFlags(gate.databaseFlag);
            host.m_nServerFlags |= gate.serverFlag;
            CKHRequestServerLogon_Oldv1 logon;
            EXPECT_FALSE(client.TransactDefault(&logon, answer));
            EXPECT_EQ(AnswerStatus(answer), 5) << gate.databaseFlag << " " << gate.serverFlag;
            EXPECT_FALSE(client.IsLoggedOn());
            database.ClearStatusFlags(gate.databaseFlag);
            host.m_nServerFlags &= ~gate.serverFlag;
        }

        CKHRequestServerLogon_Oldv1 logon;
        ASSERT_TRUE(client.TransactDefault(&logon, answer)) << client.GetErrorText().GetText();
        ASSERT_NE(dynamic_cast<CKHRequestServerLogonResp_Oldv1*>(answer.get()), nullptr);
        EXPECT_TRUE(client.IsLoggedOn());
        const int32_t sessionId = answer->GetSessionId();
        EXPECT_GE(sessionId, 0);
        client.SetSessionId(sessionId);

        CKHRequestProductServerStartup_Oldv1 startup;
        startup.m_nProductKind = kKHProductKindIssueServer;
        startup.SetSessionId(sessionId);
        EXPECT_TRUE(client.TransactDefault(&startup, answer)) << client.GetErrorText().GetText();
        const std::vector<SKHConnectedProduct> products = host.m_products.GetConnectedProducts();
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0].m_nProductVersion, kKHOldv1IssueServerVersion);

        // A second logon on the same connection.
        CKHRequestServerLogon_Oldv1 again;
        EXPECT_FALSE(client.TransactDefault(&again, answer));
        EXPECT_EQ(AnswerStatus(answer), 8);
        client.Disconnect();
        threads.KillAllThreads();
    }
    listener.Close();
    database.Close();
}

// A peer without a session is answered every time, and the log holds one
// line for its address in the minute.
TEST(KHThreadTest, APeerWithoutASessionIsAnsweredButLoggedOnceAMinute) {
    NBTempFolder folder;
    GateHost host;
    ASSERT_TRUE(host.m_cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true));
    CHVThreadMgr threads;
    threads.SetSessionMgr(&host.m_sessions);
    host.m_sessions.SetThreadMgr(&threads);
    const auto now = std::chrono::steady_clock::now();
    NBPeerLogLimiter().SetClockForTest([now] { return now; });
    CNBSocket listener(&GetKeyholmServerFactory());
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    {
        nb_log_test::LogCapture log;
        CKHTestPollLoop loop(threads);
        CNBSocket client(&GetKeyholmServerFactory());
        ASSERT_TRUE(client.Create(0, SOCK_STREAM, 0, "127.0.0.5"));
        ASSERT_TRUE(client.Connect("127.0.0.1", listener.GetLocalPort()));
        ASSERT_TRUE(client.Open("127.0.0.1", listener.GetLocalPort()));
        auto accepted = std::make_unique<CNBSocket>(&GetKeyholmServerFactory());
        ASSERT_TRUE(listener.Accept(*accepted));
        auto thread = std::make_unique<CKHThread>(threads, host);
        ASSERT_TRUE(thread->Start(std::move(accepted)));
        thread.release();
        for (int i = 0; i < 5; ++i) {
            CNBRequestConnect connect;
            connect.SetClientKind(999);
            connect.SetSessionId(-1);
            CNBRequestWithoutMembers<kMsgTypeGetAboutText> about;
            about.SetSessionId(-1);
            for (CNBRequest* request :
                 {static_cast<CNBRequest*>(&connect), static_cast<CNBRequest*>(&about)}) {
                request->Validate();
                ASSERT_TRUE(client.SendRequest(request));
                std::unique_ptr<CNBRequest> answer;
                // A refused connect reads as a bare status: its body is not a
                // welcome's.
                client.ReceiveRequest(answer, 10, false);
                ASSERT_NE(answer, nullptr) << request->GetType();
                EXPECT_EQ(AnswerStatus(answer), request == &connect ? 10 : 17);
            }
        }
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("Unknown client type attempted to connect to Keyholm from "
                                "[127.0.0.5]"),
                  std::string::npos);
        EXPECT_EQ(NBPeerLogLimiter().GetHeldCount(), 9);
        client.Close();
        threads.KillAllThreads();
    }
    NBPeerLogLimiter().SetClockForTest(nullptr);
    listener.Close();
    host.m_cache.GetDatabase().Close();
}

}  // namespace
