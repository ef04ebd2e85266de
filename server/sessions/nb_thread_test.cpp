// The issue server's connection thread over real loopback connections: the
// dispatcher, connect, the logons and logoff against a fake account server
// in a process of its own, and bad input.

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
#include "server/app/base/failed_logon_delay.h"
#include "server/app/base/user_session_mgr.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace nb_thread_test {

constexpr int32_t kProjectId = 1;
constexpr const char kKeyholmPassword[] = "connect-pw";

const CNBMessageFactory& ThreadTestFactory() {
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

bool LogHasLine(const std::vector<std::string>& lines, const std::string& text) {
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

    void StartKeyholm(uint8_t userLogonStatus) {
        m_keyholm.Stop();
        NBFakeKeyholmOptions options;
        options.m_strPassword = kKeyholmPassword;
        options.m_strRecordFile = m_record;
        options.m_nUserLogonStatus = userLogonStatus;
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

    struct SClient {
        std::unique_ptr<CNBSocket> socket;
        CNBThread* thread = nullptr;
        int32_t handle = -1;
        int32_t sessionId = 0;
    };

    SClient Connect() {
        SClient client;
        client.socket = std::make_unique<CNBSocket>(&ThreadTestFactory());
        EXPECT_TRUE(client.socket->Open("127.0.0.1", m_listener.GetLocalPort()));
        auto accepted = std::make_unique<CNBSocket>(&ThreadTestFactory());
        EXPECT_TRUE(m_listener.Accept(*accepted));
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
    CHVThreadMgr m_manager;
    CNBSocket m_listener;
    NBTempFolder m_folder;
    std::string m_record;
    CNBFakeKeyholm m_keyholm;
    std::vector<int32_t> m_waits;
    int32_t m_nThreads = 0;
};

}  // namespace nb_thread_test

using namespace nb_thread_test;

TEST_F(ThreadTest, ConnectOverEveryClientKindSetsItsFlagOrRefusesAndStaysOpen) {
    struct Case {
        int16_t kind;
        uint32_t flag;
        const char* text;
        const char* log;
    };
    const Case cases[] = {
        {0, 0, "",
         "Unknown client type attempted to connect to Nimbra Pro server from [127.0.0.1]"},
        {1, kThreadFlagWindowsClient, nullptr, nullptr},
        {2, kThreadFlagMacClient, nullptr, nullptr},
        {3, kThreadFlagWebGateway, nullptr, nullptr},
        {4, kThreadFlagAdminProgram, nullptr, nullptr},
        {5, 0, "Incompatible Client/Server Applications!", "Wendmere Client attempted"},
        {6, 0, "Incompatible Client/Server Applications!", "Wendmere Client attempted"},
        {7, 0, "Incompatible Client/Server Applications!", "Wendmere CGI attempted"},
        {8, 0, "Incompatible Client/Server Applications!", "Wendmere Admin Tool attempted"},
        {9, kThreadFlagHelpDeskServer, nullptr, nullptr},
        {10, 0, "Incompatible Client/Server Applications!", "Nimbra server attempted"},
        {11, kThreadFlagWebAdminGateway, nullptr, nullptr},
        {12, kThreadFlagAddInClient, nullptr, nullptr},
        {13, 0, "from a Brasswick SCM Client.  Check the port number.", "Brasswick SCM Client att"},
        {14, 0, "from a Brasswick SCM Client.  Check the port number.", "Brasswick SCM CLI Client"},
        {15, 0, "from a Brasswick SCM Client.  Check the port number.", "Brasswick SCM SCCI att"},
        {16, kThreadFlagSourceControlServer, nullptr, nullptr},
        {17, kThreadFlagSoapGateway, nullptr, nullptr},
        {18, kThreadFlagTarnwellClient, nullptr, nullptr},
        {19, 0, "from a Mirrodel Client.  Check the port number.", "Mirrodel CGI client att"},
        {20, 0, "Incompatible Client/Server Applications!", "Mirrodel Admin CGI client att"},
        {21, 0, "from a Mirrodel Client.  Check the port number.", "Mirrodel SOAP client att"},
        {22, 0, "from the Keyholm Admin Client.  Check the port number.",
         "Keyholm Admin client att"},
        {23, 0, "Incompatible Client/Server Applications!", "Keyholm product server att"},
        {24, 0, "Incompatible Client/Server Applications!", "Keyholm attempted to connect"},
        {25, 0, "", "Unknown client type attempted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        nb_log_test::LogCapture log;
        SClient client = Connect();
        std::unique_ptr<CNBRequest> answer = ConnectAs(client, c.kind, 0);
        ASSERT_NE(answer, nullptr);
        if (c.flag != 0) {
            EXPECT_EQ(StatusOf(answer), 0) << TextOf(answer);
            EXPECT_EQ(answer->GetType(), kMsgTypeConnect);
            EXPECT_EQ(client.thread->GetFlags() & kThreadFlagClientKinds, c.flag);
        } else {
            EXPECT_EQ(StatusOf(answer), 10);
            EXPECT_NE(TextOf(answer).find(c.text), std::string::npos) << TextOf(answer);
            // A refusal takes a new header.
            EXPECT_EQ(answer->GetSequence(), 0);
            EXPECT_EQ(answer->GetSessionId(), -1);
            EXPECT_TRUE(LogHasLine(log.Lines(), c.log));
            EXPECT_EQ(client.thread->GetFlags() & kThreadFlagClientKinds, 0u);
        }
        EXPECT_TRUE(Alive(client));
    }
}

TEST_F(ThreadTest, AVersionMismatchIsAnsweredForTheKindAndTheDirection) {
    struct Case {
        int16_t kind;
        const char* serverNewer;
        const char* clientNewer;
    };
    const Case cases[] = {
        {1, "Please install the new version of the Nimbra Pro client.",
         "The Nimbra Pro client application is newer than the server."},
        {3, "is newer than the NBCGI executable.", "The NBCGI executable is newer"},
        {4, "new version of the Nimbra Pro server admin utility.",
         "The Nimbra Pro admin utility is newer than the server."},
        {11, "newer than the NBADMCGI executable.", "The NBADMCGI executable is newer"},
        {17, "newer than the NBWSCGI executable.", "The NBWSCGI executable is newer"},
        {16, "Please install the new version of the client.",
         "The client application is newer than the server."},
    };
    for (const Case& c : cases) {
        for (const int delta : {-1, 1}) {
            SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(delta));
            nb_log_test::LogCapture log;
            SClient client = Connect();
            CConnectWithCode connect(c.kind,
                                     static_cast<int16_t>(GetClientKindCode(c.kind) + delta));
            std::unique_ptr<CNBRequest> answer = Ask(client, connect);
            EXPECT_EQ(StatusOf(answer), 10);
            const std::string text = TextOf(answer);
            EXPECT_NE(text.find(delta < 0 ? c.serverNewer : c.clientNewer), std::string::npos)
                << text;
            EXPECT_TRUE(LogHasLine(log.Lines(), "Connection error from [127.0.0.1]: "));
            EXPECT_TRUE(Alive(client));
        }
    }
}

TEST_F(ThreadTest, BeforeAnySessionTheThreadAnswersItselfOrSeventeen) {
    nb_log_test::LogCapture log;
    {
        // Also before connect; a connection whose first data was no connect ends.
        SClient early = Connect();
        EXPECT_TRUE(Alive(early));
        WaitForThreads(m_nThreads - 1);
    }
    SClient client = Connect();
    ConnectAs(client, 1);
    CNBRequestWithoutMembers<kMsgTypeHandshake> handshake;
    handshake.SetSessionId(5);
    std::unique_ptr<CNBRequest> answer = Ask(client, handshake);
    EXPECT_EQ(StatusOf(answer), 17);
    EXPECT_EQ(TextOf(answer), "Your session has been dropped by an administrator.");

    CNBRequestWithoutMembers<kMsgTypeGetAboutText> about;
    about.SetFlag(kMsgFlagCompressionAllowed, true);
    answer = Ask(client, about);
    EXPECT_EQ(StatusOf(answer), 17);
    EXPECT_TRUE(answer->HasFlag(kMsgFlagCompressionAllowed));
    auto* aboutText = dynamic_cast<CNBRequestGetAboutTextResp*>(answer.get());
    ASSERT_NE(aboutText, nullptr);
    EXPECT_EQ(std::string(aboutText->GetAboutText().GetText()), "Client not logged in.");
    EXPECT_TRUE(LogHasLine(log.Lines(),
                           "An attempt to obtain server version information from "
                           "[127.0.0.1] failed because client was not logged in."));

    CNBRequestWithoutMembers<7> list;
    list.SetFlag(kMsgFlagCompressionAllowed, true);
    answer = Ask(client, list);
    EXPECT_EQ(StatusOf(answer), 17);
    EXPECT_EQ(answer->GetSequence(), 0);
    EXPECT_TRUE(answer->HasFlag(kMsgFlagCompressionAllowed));

    m_server.m_bInitialized = false;
    CNBRequestVerifyServerDbInited inited;
    answer = Ask(client, inited);
    EXPECT_EQ(StatusOf(answer), 199);
    auto* value = dynamic_cast<CNBRequestVerifyServerDbInitedResp*>(answer.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_nValue, kServerDbNoStatusFlag);
}

TEST_F(ThreadTest, ALogonIsAttachedAndRoutedByItsSessionIdAndLoggedOffAtTheAccountServerOnce) {
    SClient client = Connect();
    ConnectAs(client, 1);
    std::unique_ptr<CNBRequest> answer = Logon(client, "padmin");
    ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
    auto* logon = dynamic_cast<CNBRequestLogonResp*>(answer.get());
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(logon->m_strProjectName, "Seeded");
    EXPECT_NE(logon->m_lookup.Get(), nullptr);
    EXPECT_NE(logon->m_options.Get(), nullptr);
    EXPECT_NE(client.sessionId, 0);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 1);
    EXPECT_EQ(m_server.m_sessions.FindUserSessionUsingCookie(client.sessionId), client.sessionId);

    // A request with another session's id reaches no session.
    CNBRequestWithoutMembers<kMsgTypeHandshake> handshake;
    handshake.SetSessionId(client.sessionId ^ 0x10);
    answer = Ask(client, handshake);
    EXPECT_EQ(StatusOf(answer), 16);
    EXPECT_EQ(TextOf(answer), "Session error.");
    handshake.SetSessionId(client.sessionId);
    EXPECT_EQ(StatusOf(Ask(client, handshake)), 0);

    CNBRequestLogoff logoff;
    answer = Ask(client, logoff);
    EXPECT_EQ(StatusOf(answer), 0);
    EXPECT_EQ(answer->GetSessionId(), -1);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
    // A second logoff finds no session.
    answer = Ask(client, logoff);
    EXPECT_EQ(StatusOf(answer), 0);
    EXPECT_EQ(UserExchanges(), (std::vector<std::string>{"2094 padmin", "2095 padmin 127.0.0.1"}));
}

TEST_F(ThreadTest, EveryWayASessionEndsLogsItOffTheAccountServerOnce) {
    enum class End { kLogoff, kLostConnection, kWebTimeout };
    for (const End end : {End::kLogoff, End::kLostConnection, End::kWebTimeout}) {
        SCOPED_TRACE(static_cast<int>(end));
        StartKeyholm(0);
        ::unlink(m_record.c_str());
        SClient client = Connect();
        ConnectAs(client, end == End::kWebTimeout ? 3 : 1, 0);
        ASSERT_EQ(StatusOf(Logon(client, "padmin")), 0);
        if (end == End::kLogoff) {
            CNBRequestLogoff logoff;
            Ask(client, logoff);
        } else if (end == End::kLostConnection) {
            Drop(client);
        } else {
            // The web session outlives its connection, then times out.
            Drop(client);
            EXPECT_EQ(m_server.m_sessions.TimeoutWebSession(client.sessionId, 0), 0);
        }
        for (int i = 0; i < 2000 && m_server.m_sessions.GetCountOfSessions() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
        // The deletion's logoff may still be on its way.
        for (int i = 0; i < 2000 && UserExchanges().size() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(UserExchanges(),
                  (std::vector<std::string>{"2094 padmin", "2095 padmin 127.0.0.1"}));
    }
}

TEST_F(ThreadTest, RefusedLogonsLeaveNoSessionAndWrongUsersWaitBeforeTheAnswer) {
    nb_log_test::LogCapture log;
    SClient client = Connect();
    ConnectAs(client, 1);
    std::unique_ptr<CNBRequest> answer = Logon(client, "nobody");
    EXPECT_EQ(StatusOf(answer), 3);
    EXPECT_TRUE(LogHasLine(log.Lines(),
                           "An attempt to log into the project from [127.0.0.1] "
                           "failed due to an invalid username."));
    EXPECT_EQ(m_waits, (std::vector<int32_t>{CNBFailedLogonDelay::kDefaultBaseDelayMs}));

    // A user without the Windows right: the session accepted, the connection not.
    answer = Logon(client, "ann");
    EXPECT_EQ(StatusOf(answer), 5);
    EXPECT_EQ(TextOf(answer), "You do not have permission to login via the Windows client.");
    EXPECT_TRUE(LogHasLine(
        log.Lines(), "A valid user from 127.0.0.1 attempted to login via the Windows client."));
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);

    // The account server refuses; then cannot be reached.
    StartKeyholm(4);
    answer = Logon(client, "padmin");
    EXPECT_EQ(StatusOf(answer), 4);
    EXPECT_EQ(TextOf(answer), "The user name or password is wrong.");
    m_keyholm.Stop();
    answer = Logon(client, "padmin");
    EXPECT_EQ(StatusOf(answer), 127);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
    EXPECT_TRUE(Alive(client));
}

TEST_F(ThreadTest, TheLogonGatesRefuseBeforeTheProjectIsLookedAt) {
    struct Case {
        int32_t serverDbFlags;
        int32_t serverFlags;
        bool loading;
        uint8_t status;
    };
    const Case cases[] = {
        {0x20, 0, false, 208},
        {0, 2, false, 207},
        {0x20, 2, false, 208},
        {0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_server.m_nServerDbFlags = c.serverDbFlags;
        m_server.m_nServerFlags = c.serverFlags;
        m_db.Item().m_nLoadStatus = c.loading ? kLoadStatusLoading : kLoadStatusLoaded;
        SClient client = Connect();
        ConnectAs(client, 1);
        EXPECT_EQ(StatusOf(Logon(client, "padmin")), c.status);
        CNBRequestHyperlinkLogon hyperlink;
        EXPECT_EQ(StatusOf(Ask(client, hyperlink)), c.loading ? 174 : c.status);
        ConnectAs(client, 16);
        CNBRequestServerLogon server;
        server.m_nProjectId = kProjectId;
        EXPECT_EQ(StatusOf(Ask(client, server)), c.loading ? 3 : c.status);
    }
    m_server.m_nServerDbFlags = 0;
    m_server.m_nServerFlags = 0;
    m_db.Item().m_nLoadStatus = kLoadStatusLoaded;
}

TEST_F(ThreadTest, AnInvalidHyperlinkIsRefusedAndLogged) {
    nb_log_test::LogCapture log;
    SClient client = Connect();
    ConnectAs(client, 3, 0);
    CNBRequestHyperlinkLogon hyperlink;
    hyperlink.m_strHyperlinkKey = "not-a-key";
    EXPECT_EQ(StatusOf(Ask(client, hyperlink)), 174);
    EXPECT_TRUE(LogHasLine(log.Lines(),
                           "Nimbra Pro client at [127.0.0.1] attempted to login "
                           "with an invalid hyperlink."));
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
}

TEST_F(ThreadTest, ASecondLogonOfTheSameUserIsRefusedOrReplacesAWebSession) {
    SClient first = Connect();
    ConnectAs(first, 1);
    ASSERT_EQ(StatusOf(Logon(first, "padmin")), 0);
    SClient second = Connect();
    ConnectAs(second, 1);
    EXPECT_EQ(StatusOf(Logon(second, "padmin")), 8);
    CNBRequestLogoff logoff;
    Ask(first, logoff);

    // Web: the same end user's address replaces the earlier session; another
    // is refused while the relogon check is on.
    m_server.m_settings = {{"WebReloginIPCheck", "1"}};
    SClient web = Connect();
    ConnectAs(web, 3, 0);
    ASSERT_EQ(StatusOf(Logon(web, "padmin", "10.0.0.7")), 0);
    Drop(web);
    SClient other = Connect();
    ConnectAs(other, 3, 0);
    EXPECT_EQ(StatusOf(Logon(other, "padmin", "10.0.0.8")), 8);
    SClient again = Connect();
    ConnectAs(again, 3, 0);
    EXPECT_EQ(StatusOf(Logon(again, "padmin", "10.0.0.7")), 0);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 1);
    EXPECT_EQ(m_server.m_sessions.FindUserSessionUsingCookie(web.sessionId), 0);
}

TEST_F(ThreadTest, AProjectUnderTheAdministratorLockRefusesLogons) {
    m_db.m_cache.SetProjectAdminLock(0x7777, s_pProject->Users()[1]);
    SClient client = Connect();
    ConnectAs(client, 1);
    std::unique_ptr<CNBRequest> answer = Logon(client, "padmin");
    EXPECT_EQ(StatusOf(answer), 22);
    EXPECT_EQ(TextOf(answer), "Project locked by: Seeded ann");
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
    m_db.m_cache.ClearProjectAdminLock();
}

TEST_F(ThreadTest, AWebSessionIsAttachedAgainOnlyByItsKindAndAddress) {
    nb_log_test::LogCapture log;
    SClient web = Connect();
    ConnectAs(web, 3, 0, "10.0.0.7");
    ASSERT_EQ(StatusOf(Logon(web, "padmin", "10.0.0.7")), 0);
    const int32_t cookie = web.sessionId;
    Drop(web);
    ASSERT_EQ(m_server.m_sessions.GetCountOfSessions(), 1);

    // From another end user's address, and from a SOAP gateway.
    SClient wrong = Connect();
    std::unique_ptr<CNBRequest> answer = ConnectAs(wrong, 3, cookie, "10.0.0.9");
    EXPECT_EQ(StatusOf(answer), 16);
    EXPECT_TRUE(LogHasLine(log.Lines(),
                           "Nimbra Pro Web client at [127.0.0.1::10.0.0.9] "
                           "attempted to connect with invalid session id belonging "
                           "to client at [127.0.0.1::10.0.0.7]."));
    SClient soap = Connect();
    EXPECT_EQ(StatusOf(ConnectAs(soap, 17, cookie, "10.0.0.7")), 16);

    SClient back = Connect();
    answer = ConnectAs(back, 3, cookie, "10.0.0.7");
    ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
    EXPECT_EQ(answer->GetSessionId(), cookie);
    auto* connect = dynamic_cast<CNBRequestConnectResp*>(answer.get());
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(std::string(connect->GetProjectName().GetText()), "Seeded");
    CNBRequestWithoutMembers<kMsgTypeHandshake> handshake;
    handshake.SetSessionId(cookie);
    answer = Ask(back, handshake);
    EXPECT_EQ(StatusOf(answer), 0) << TextOf(answer);
}

TEST_F(ThreadTest, FiveFailedAttachesCloseTheConnection) {
    nb_log_test::LogCapture log;
    SClient client = Connect();
    for (int i = 1; i <= CNBThread::kMaxFailedAttaches; ++i) {
        EXPECT_EQ(StatusOf(ConnectAs(client, 3, 0x10000 + i)), 17);
    }
    WaitForThreads(m_nThreads - 1);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("failed to attach a session by its id") !=
                                       std::string::npos;
                            }),
              CNBThread::kMaxFailedAttaches);
    EXPECT_TRUE(LogHasLine(lines, "was closed after 5 failed session attaches."));
}

TEST_F(ThreadTest, TruncatedAndRandomBodiesAreAnsweredAndTheServerStaysUp) {
    const int16_t types[] = {kMsgTypeConnect,
                             kMsgTypeHandshake,
                             kMsgTypeLogon,
                             kMsgTypeLogoff,
                             kMsgTypeGetAboutText,
                             kMsgTypeHyperlinkLogon,
                             kMsgTypeVerifyServerDbInited,
                             kMsgTypeServerLogon,
                             56,
                             68};
    std::mt19937 random(42);
    SClient client = Connect();
    ConnectAs(client, 1);
    for (const int16_t type : types) {
        for (const size_t length : {size_t{0}, size_t{3}, size_t{40}}) {
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(length));
            std::string bytes(length, '\0');
            for (char& byte : bytes) {
                byte = static_cast<char>(random());
            }
            CRawBody body(type, bytes);
            body.SetSessionId(-1);
            body.Validate();
            ASSERT_TRUE(client.socket->SendRequest(&body));
            m_manager.WakeThreadForReadUsingSocket(client.handle);
            // The answer may be a plain response where the client expects
            // the type's own class: it arrives all the same.
            std::unique_ptr<CNBRequest> answer;
            client.socket->ReceiveRequest(answer, 10, false);
            ASSERT_NE(answer, nullptr);
            EXPECT_NE(dynamic_cast<CNBRequestResponse*>(answer.get()), nullptr);
            ASSERT_TRUE(Alive(client));
        }
    }
    // A truncated logon reads as zeros: no such user.
    CRawBody empty(kMsgTypeLogon, "");
    EXPECT_NE(StatusOf(Ask(client, empty)), 0);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);
}

TEST_F(ThreadTest, AProductServerLogsOnWithTheProjectsPasswordIgnoringCase) {
    nb_log_test::LogCapture log;
    {
        CNBCacheReadLock lock(kProjectId);
        ASSERT_TRUE(lock.ReadLock());
        lock.GetNimbraDbCache()->GetUserList().FindUserByLoginName("bob")->SetPassword("Pass1");
    }
    struct Case {
        int16_t kind;
        const char* user;
        const char* password;
        uint8_t status;
        size_t waits;
    };
    const Case cases[] = {
        {1, "bob", "Pass1", 5, 0},      // not a product server
        {16, "bob", "pass2", 4, 1},     // wrong password: waits
        {16, "nobody", "Pass1", 3, 2},  // unknown user: waits
        {9, "bob", "pASS1", 0, 2},      // case ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + std::string(" ") + c.password);
        SClient client = Connect();
        ConnectAs(client, c.kind);
        CNBRequestServerLogon logon;
        logon.m_nProjectId = kProjectId;
        logon.m_strUserName = c.user;
        logon.m_strPassword = c.password;
        std::unique_ptr<CNBRequest> answer = Ask(client, logon);
        EXPECT_EQ(StatusOf(answer), c.status);
        EXPECT_EQ(m_waits.size(), c.waits);
        if (c.status == 0) {
            EXPECT_NE(answer->GetSessionId(), -1);
            EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 1);
            // A second logon on the same connection.
            EXPECT_EQ(StatusOf(Ask(client, logon)), 8);
        }
    }
    EXPECT_TRUE(
        LogHasLine(log.Lines(), "attempted to log into a database with an invalid password."));
}

TEST_F(ThreadTest, ConnectOffersTheProjectsByLoadStateAndRefusesWhenTheServerCannotServe) {
    struct Case {
        int16_t kind;
        int32_t loadStatus;
        bool web;
        bool initialized;
        bool keyholm;
        uint8_t status;
        const char* entry;
    };
    const Case cases[] = {
        {3, kLoadStatusLoaded, true, true, true, 0, "Seeded"},
        {3, kLoadStatusLoading, true, true, true, 0, "Seeded (Loading...)"},
        {1, kLoadStatusWaiting, true, true, true, 0, "Seeded (Waiting...)"},
        {3, kLoadStatusLoaded, false, true, true, 0, "-- No Project Available --"},
        {1, kLoadStatusLoadFailed, true, true, true, 0, "-- No Project Available --"},
        {16, kLoadStatusLoadFailed, true, true, true, 0, nullptr},
        {3, kLoadStatusLoaded, true, false, true, 199, nullptr},
        {1, kLoadStatusLoaded, true, true, false, 127, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.loadStatus));
        m_db.Item().m_nLoadStatus = c.loadStatus;
        m_db.Item().m_bWebLogin = c.web;
        m_server.m_bInitialized = c.initialized;
        m_server.m_bKeyholmConnected = c.keyholm;
        SClient client = Connect();
        std::unique_ptr<CNBRequest> answer = ConnectAs(client, c.kind);
        ASSERT_EQ(StatusOf(answer), c.status) << TextOf(answer);
        auto* connect = dynamic_cast<CNBRequestConnectResp*>(answer.get());
        ASSERT_NE(connect, nullptr);
        if (c.entry == nullptr) {
            EXPECT_EQ(connect->GetList().GetCount(), 0);
        } else {
            ASSERT_EQ(connect->GetList().GetCount(), 1);
            EXPECT_EQ(std::string(connect->GetList().GetItemTextPtr(1)->GetText()), c.entry);
            EXPECT_EQ(std::string(connect->GetWelcome().GetText()), "Welcome to the seeded server");
        }
    }
    m_db.Item().m_nLoadStatus = kLoadStatusLoaded;
    m_db.Item().m_bWebLogin = true;
    m_server.m_bInitialized = true;
    m_server.m_bKeyholmConnected = true;

    // An encrypted connection is required: a client that offers no cipher.
    nb_log_test::LogCapture log;
    m_server.m_bCipher = true;
    SClient client = Connect();
    CConnectWithCode plain(1, GetClientKindCode(1));
    std::unique_ptr<CNBRequest> answer = Ask(client, plain);
    EXPECT_EQ(StatusOf(answer), 10);
    EXPECT_EQ(TextOf(answer), "Connection rejected. Invalid encryption key.");
    EXPECT_TRUE(LogHasLine(log.Lines(), "Connection error from [127.0.0.1]: Connection rejected."));
    // A client that offers its value gets the enciphered connection.
    SClient secure = Connect();
    EXPECT_EQ(StatusOf(ConnectAs(secure, 1)), 0);
    EXPECT_TRUE(Alive(secure));
    m_server.m_bCipher = false;
}

TEST_F(ThreadTest, AHyperlinkForOneUseLogsItsUserOnOnce) {
    CNimbraDbCache& cache = m_db.m_cache;
    cache.GetProjectOptions().SetFlag(kOptHyperlinkEnabled, true);
    cache.GetProjectOptions().SetFlag(kOptHyperlinkLogin, false);
    cache.GetProjectOptions().SetFlag(kOptHyperlinkOnce, true);
    const int32_t userId = s_pProject->Users()[0];
    static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(userId))->SetPassword("kept");
    auto link = std::make_unique<CDefectHyperlink>();
    link->SetUserId(userId);
    link->SetDefectId(s_pProject->Issues()[0]);
    CHVDateTime now;
    now.SetNow();
    link->SetCreated(now);
    CNBString key;
    ASSERT_EQ(cache.AddDefectHyperlink(std::move(link), key, true), 0);

    for (const uint8_t expected : {uint8_t{0}, uint8_t{174}}) {
        SCOPED_TRACE(expected);
        SClient client = Connect();
        ConnectAs(client, 3, 0);
        CNBRequestHyperlinkLogon logon;
        logon.m_strHyperlinkKey = key;
        std::unique_ptr<CNBRequest> answer = Ask(client, logon);
        ASSERT_EQ(StatusOf(answer), expected) << TextOf(answer);
        if (expected == 0) {
            auto* hyperlink = dynamic_cast<CNBRequestHyperlinkLogonResp*>(answer.get());
            ASSERT_NE(hyperlink, nullptr);
            EXPECT_EQ(hyperlink->m_nIssueId, s_pProject->Issues()[0]);
            EXPECT_EQ(hyperlink->m_nOpenMode, kHyperlinkOpenEdit);
            EXPECT_NE(answer->GetSessionId(), -1);
            Drop(client);
        }
    }
    EXPECT_EQ(UserExchanges(), (std::vector<std::string>{"2094 padmin"}));
}
