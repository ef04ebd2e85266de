#pragma once
// The connection-thread test harness: a seeded project in a server database
// of its own, the server around the threads, a fake account server in a
// process of its own, and clients over real loopback connections whose
// threads are woken as the poll loop would wake them.

#include "server/sessions/nb_thread.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/keyholm_test_server.h"
#include "common/log_test_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/lists/server_check_messages.h"
#include "messages/message_registry.h"
#include "messages/peer/peer_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/defect_hyperlink.h"
#include "model/options/db_options.h"
#include "model/serverdb/server_db_options.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/app/peer_log_limiter_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_thread_test {

constexpr int32_t kProjectId = 1;
constexpr const char kKeyholmPassword[] = "connect-pw";

inline const CNBMessageFactory& ThreadTestFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterServerMessages(made);
        return made;
    }();
    return factory;
}

// One loaded project in the list; its cache is the test's.
class CTestListItem : public CHVDbListItem {
public:
    explicit CTestListItem(CNimbraDbCache* cache) : m_pCache(cache) {}
    bool Initialize(const CNBDbProject&, int32_t) override { return true; }
    bool UninitializeDbCache() override { return true; }
    CNimbraDbCache* GetDbCache() override { return m_pCache; }
    bool FixedAnswerTrue() override { return true; }
    bool FixedAnswerFalse() override { return false; }
    int CompareVersion() override { return 0; }

private:
    CNimbraDbCache* m_pCache;
};

class CTestDbList : public CHVDbList {
public:
    bool UnloadPoolResourcesForConnection(int32_t) override { return true; }
    CHVDbListItem* CreateItem() override { return nullptr; }
    bool DeleteDbItemFromList(int32_t, bool, const char*) override { return false; }
    CHVDbListItem& Add(CHVDbListItem* item) {
        AppendItem(reinterpret_cast<ListValue>(item));
        return *item;
    }
};

class CTestServerDB : public CNimbraServerDB {
public:
    CTestServerDB() {
        CHVDbListItem& item = m_list.Add(new CTestListItem(&m_cache));
        item.m_strProjectName = "Seeded";
        item.m_nProjectRecordId = kProjectId;
        item.m_bActive = true;
        item.m_bWebLogin = true;
        item.m_bOtherLogins = true;
        item.m_nLoadStatus = kLoadStatusLoaded;
    }
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kProjectId ? &m_cache : nullptr;
    }
    CHVDbList* GetDbList() override { return &m_list; }
    CHVDbListItem& Item() { return *m_list.GetItemAt(1); }

    CNimbraDbCache m_cache;
    CTestDbList m_list;
};

// The server around the threads, and the account server's whereabouts.
class CTestServer : public CHVThreadServer, public CNBKeyholmLink {
public:
    CHalvornServerDB* GetServerDB() override { return m_pServerDb; }
    CNBUserSessionMgr* GetUserSessionMgr() override { return &m_sessions; }
    bool IsServerDbInitialized() override { return m_bInitialized; }
    int32_t ReadServerDbStatusFlags() override { return m_nServerDbFlags; }
    int32_t GetServerStatusFlags() override { return m_nServerFlags; }
    bool IsKeyholmConnected() override { return m_bKeyholmConnected; }
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        options.m_strWebWelcome = m_strWelcome.c_str();
        options.m_bUseCipher = m_bCipher;
        return m_bInitialized;
    }
    void GetServerVersionText(CNBString& text) override { text = "7.0.3 (Linux)"; }
    bool ReadSetting(const char* name, CNBString& value) override {
        for (const auto& [key, text] : m_settings) {
            if (key == name) {
                value = text.c_str();
                return true;
            }
        }
        return false;
    }

    void GetKeyholmAddress(CNBString& address, int32_t& port) override {
        address = "127.0.0.1";
        port = m_nKeyholmPort;
    }
    bool GetKeyholmConnectionPassword(CNBString& password) override {
        password = kKeyholmPassword;
        return true;
    }
    void SetKeyholmConnected(bool connected) override { m_bKeyholmConnected = connected; }
    void WakeKeyholmCheck() override {}
    bool PerformUpdateFromKeyholm(const CHVDateTime&) override { return true; }

    CHalvornServerDB* m_pServerDb = nullptr;
    CNBUserSessionMgr m_sessions;
    std::atomic<bool> m_bInitialized{true};
    std::atomic<bool> m_bKeyholmConnected{true};
    std::atomic<int32_t> m_nServerDbFlags{0};
    std::atomic<int32_t> m_nServerFlags{0};
    int32_t m_nKeyholmPort = 0;
    std::string m_strWelcome = "Welcome to the seeded server";
    bool m_bCipher = false;
    std::vector<std::pair<std::string, std::string>> m_settings;
};

// A connect request that claims a protocol code of its own choosing.
class CConnectWithCode : public CNBRequestConnect {
public:
    CConnectWithCode(int16_t kind, int16_t code) : m_nKind(kind), m_nCode(code) {}
    int32_t WriteMembers(CNBReqBuffer& buffer) override {
        buffer.WriteShort(m_nCode);
        buffer.WriteShort(m_nKind);
        buffer.WriteLong(0);
        buffer.WriteString("");
        return 0;
    }

private:
    int16_t m_nKind;
    int16_t m_nCode;
};

// A message of any type whose body is the given bytes.
class CRawBody : public CNBRequest {
public:
    CRawBody(int16_t type, std::string bytes) : CNBRequest(type), m_strBytes(std::move(bytes)) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    int32_t WriteMembers(CNBReqBuffer& buffer) override {
        buffer.AppendBytes(m_strBytes.data(), static_cast<int32_t>(m_strBytes.size()));
        return 0;
    }
    int32_t ReadMembers(CNBReqBuffer&) override { return 0; }

private:
    std::string m_strBytes;
};

inline bool LogHasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

class ThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pProject = new nb_cache_test::NBSeededProject();
        CNBUserSession::SetInvalidHyperlinkWaitForTest(0);
    }
    static void TearDownTestSuite() {
        delete s_pProject;
        s_pProject = nullptr;
        CNBUserSession::SetInvalidHyperlinkWaitForTest(CNBUserSession::kInvalidHyperlinkWaitMs);
    }
    void SetUp() override {
        ASSERT_TRUE(s_pProject->Ok());
        ASSERT_TRUE(s_pProject->Load(m_db.m_cache));
        SetProcessServerDB(&m_db);
        m_server.m_pServerDb = &m_db;
        m_manager.SetServer(&m_server);
        m_manager.SetSessionMgr(&m_server.m_sessions);
        m_server.m_sessions.SetThreadMgr(&m_manager);
        ASSERT_TRUE(m_listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
        ASSERT_TRUE(m_listener.Listen());
        m_record = m_folder.Root() + "/keyholm.txt";
        StartKeyholm(0);
        SetKeyholmLink(&m_server);
        GetFailedLogonDelay().SetClockForTest([] { return int64_t{0}; },
                                              [this](int32_t ms) { m_waits.push_back(ms); });
    }
    void TearDown() override {
        m_keptSockets.clear();
        m_manager.KillAllThreads();
        // Web sessions outlive their connections.
        CHVDateTime later;
        later.SetNow();
        later.AddDays(1);
        m_server.m_sessions.TimeoutWebSessionsInactiveSince(later, -1);
        m_server.m_sessions.TimeoutSoapSessionsInactiveSince(later, -1);
        m_listener.Close();
        m_keyholm.Stop();
        SetKeyholmLink(nullptr);
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        GetFailedLogonDelay().SetClockForTest(nullptr, nullptr);
    }

    void StartKeyholm(uint8_t userLogonStatus, uint8_t changePasswordStatus = 0,
                      uint8_t adminLogonStatus = 0, int32_t adminLogonSessionId = 77) {
        m_keyholm.Stop();
        NBFakeKeyholmOptions options;
        options.m_strPassword = kKeyholmPassword;
        options.m_strRecordFile = m_record;
        options.m_nUserLogonStatus = userLogonStatus;
        options.m_nChangePasswordStatus = changePasswordStatus;
        options.m_nAdminLogonStatus = adminLogonStatus;
        options.m_nAdminLogonSessionId = adminLogonSessionId;
        ASSERT_TRUE(m_keyholm.Start(options));
        m_server.m_nKeyholmPort = m_keyholm.GetPort();
    }
    // The account server's user logons and logoffs, in order.
    std::vector<std::string> UserExchanges() const {
        std::vector<std::string> lines;
        for (const std::string& line : m_keyholm.ReadRecord()) {
            if (line.rfind("2094 ", 0) == 0 || line.rfind("2095 ", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // A client that goes out of scope keeps its connection open until the
    // test ends: a thread that sees its peer close between requests ends by
    // itself, and the thread counts the cases expect would change under them.
    struct SClient {
        std::unique_ptr<CNBSocket> socket;
        CNBThread* thread = nullptr;
        int32_t handle = -1;
        int32_t sessionId = 0;
        std::vector<std::unique_ptr<CNBSocket>>* kept = nullptr;

        SClient() = default;
        SClient(SClient&&) = default;
        SClient& operator=(SClient&&) = default;
        ~SClient() {
            if (socket && kept != nullptr) {
                kept->push_back(std::move(socket));
            }
        }
    };

    // The client reads answers through the factory given; it connects from
    // the loopback address given.
    SClient Connect(const CNBMessageFactory& factory = ThreadTestFactory(),
                    const char* from = nullptr) {
        SClient client;
        client.kept = &m_keptSockets;
        client.socket = std::make_unique<CNBSocket>(&factory);
        if (from != nullptr) {
            EXPECT_TRUE(client.socket->Create(0, SOCK_STREAM, 0, from));
            EXPECT_TRUE(client.socket->Connect("127.0.0.1", m_listener.GetLocalPort()));
        }
        EXPECT_TRUE(client.socket->Open("127.0.0.1", m_listener.GetLocalPort()));
        auto accepted = std::make_unique<CNBSocket>(&ThreadTestFactory());
        EXPECT_TRUE(m_listener.Accept(*accepted));
        // As the server's accepted connections do.
        accepted->SetLogsProtocolErrors(true);
        auto thread = std::make_unique<CNBThread>(m_manager);
        EXPECT_TRUE(thread->Start(std::move(accepted)));
        client.thread = thread.release();
        client.handle = client.thread->GetSocketHandle();
        WaitForThreads(++m_nThreads);
        return client;
    }
    void WaitForThreads(int32_t count) {
        for (int i = 0; i < 5000 && m_manager.GetThreadCount() != count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_manager.GetThreadCount(), count);
        m_nThreads = count;
    }
    // The client goes away; the poll loop would see the close.
    void Drop(SClient& client) {
        client.socket.reset();
        m_manager.KillThreadUsingSocket(client.handle);
        WaitForThreads(m_nThreads - 1);
    }
    // Sends, wakes the thread as the poll loop would and reads the answer.
    std::unique_ptr<CNBRequest> Ask(SClient& client, CNBRequest& request) {
        request.SetSessionId(request.GetSessionId() == 0 ? client.sessionId
                                                         : request.GetSessionId());
        request.Validate();
        EXPECT_TRUE(client.socket->SendRequest(&request));
        m_manager.WakeThreadForReadUsingSocket(client.handle);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(client.socket->ReceiveRequest(answer, 10, false)) << request.GetType();
        return answer;
    }
    // A logon sent where the server ends the connection: no answer comes.
    void ExpectNoAnswer(SClient& client) {
        CNBRequestLogon logon;
        logon.m_nProjectId = kProjectId;
        logon.m_strUserName = "padmin";
        logon.m_strPassword = "secret";
        logon.SetSessionId(-1);
        logon.Validate();
        client.socket->SendRequest(&logon);
        m_manager.WakeThreadForReadUsingSocket(client.handle);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_FALSE(client.socket->ReceiveRequest(answer, 2, false) && answer != nullptr)
            << "answered with type " << (answer ? answer->GetType() : 0);
    }
    // A request of the client's session.
    std::unique_ptr<CNBRequest> AskSession(SClient& client, CNBRequest& request) {
        request.SetSessionId(client.sessionId);
        return Ask(client, request);
    }
    static uint8_t StatusOf(const std::unique_ptr<CNBRequest>& answer) {
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetStatus() : 255;
    }
    static std::string TextOf(const std::unique_ptr<CNBRequest>& answer) {
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetMessageText().GetText() : "";
    }
    std::unique_ptr<CNBRequest> ConnectAs(SClient& client, int16_t kind, int32_t sessionId = -1,
                                          const char* text = "") {
        CNBRequestConnect connect;
        connect.SetClientKind(kind);
        connect.SetSessionId(sessionId);
        connect.GetText() = text;
        return Ask(client, connect);
    }
    std::unique_ptr<CNBRequest> Logon(SClient& client, const char* user, const char* address = "",
                                      bool force = false) {
        CNBRequestLogon logon;
        logon.m_nProjectId = kProjectId;
        logon.m_strUserName = user;
        logon.m_strPassword = "secret";
        logon.m_strClientAddress = address;
        logon.m_bForce = force;
        std::unique_ptr<CNBRequest> answer = Ask(client, logon);
        if (StatusOf(answer) == 0 || StatusOf(answer) == 148) {
            client.sessionId = answer->GetSessionId();
        }
        return answer;
    }
    // Still serving: the connection test is answered.
    bool Alive(SClient& client) {
        CNBRequestTesting testing;
        testing.SetSessionId(-1);
        std::unique_ptr<CNBRequest> answer = Ask(client, testing);
        return answer != nullptr && answer->GetType() == kMsgTypeTesting;
    }

    static inline nb_cache_test::NBSeededProject* s_pProject = nullptr;
    CTestServerDB m_db;
    CTestServer m_server;
    nb_peer_log_test::EveryPeerLineWritten m_everyPeerLine;
    CHVThreadMgr m_manager;
    CNBSocket m_listener;
    NBTempFolder m_folder;
    std::string m_record;
    CNBFakeKeyholm m_keyholm;
    std::vector<int32_t> m_waits;
    int32_t m_nThreads = 0;
    std::vector<std::unique_ptr<CNBSocket>> m_keptSockets;
};

}  // namespace nb_thread_test
