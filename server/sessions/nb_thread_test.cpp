// The issue server's connection thread over real loopback connections: the
// dispatcher, connect, the logons and logoff against a fake account server
// in a process of its own, and bad input.

#include "server/sessions/nb_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "messages/workflow/workflow_messages.h"
#include "server/sessions/thread_test_support.h"
#include "serverbase/app/peer_log_limiter.h"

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

TEST_F(ThreadTest, TruncatedAndRandomBodiesAreAnsweredAndTheServerAndASessionGoOn) {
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
    // The answer may be a plain response where the client expects the
    // type's own class: it arrives all the same.
    const auto expectAnswered = [&](SClient& client, int16_t type, const std::string& bytes) {
        CRawBody body(type, bytes);
        body.SetSessionId(client.sessionId);
        body.Validate();
        ASSERT_TRUE(client.socket->SendRequest(&body));
        m_manager.WakeThreadForReadUsingSocket(client.handle);
        std::unique_ptr<CNBRequest> answer;
        client.socket->ReceiveRequest(answer, 10, false);
        ASSERT_NE(answer, nullptr);
        EXPECT_NE(dynamic_cast<CNBRequestResponse*>(answer.get()), nullptr);
        ASSERT_TRUE(Alive(client));
    };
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
            expectAnswered(client, type, bytes);
        }
    }
    // A truncated logon reads as zeros: no such user.
    CRawBody empty(kMsgTypeLogon, "");
    EXPECT_NE(StatusOf(Ask(client, empty)), 0);
    EXPECT_EQ(m_server.m_sessions.GetCountOfSessions(), 0);

    // A logged-on session's bodies cut short or damaged are answered, and the
    // session goes on.
    SClient user = Connect();
    ConnectAs(user, 1);
    ASSERT_EQ(StatusOf(Logon(user, "padmin")), 0);
    const std::string bodies[] = {"", std::string("\x01\0\0\0", 4), std::string("\x01", 1),
                                  std::string(9, '\xff')};
    for (const int16_t type : {int16_t{203}, int16_t{205}, int16_t{8}, int16_t{10}}) {
        for (const std::string& bytes : bodies) {
            SCOPED_TRACE(std::to_string(type) + " of " + std::to_string(bytes.size()) + " bytes");
            expectAnswered(user, type, bytes);
            // The edit it may have begun is ended for the next body.
            CNBRequestCancelEditWorkflow cancel;
            AskSession(user, cancel);
        }
    }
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
    // The refusal ends the connection: a logon in clear after it gets nothing.
    WaitForThreads(m_nThreads - 1);
    ExpectNoAnswer(client);
    // So does a logon in clear on a connection that never asked for the cipher.
    SClient skipping = Connect();
    ExpectNoAnswer(skipping);
    WaitForThreads(m_nThreads - 1);
    EXPECT_TRUE(LogHasLine(log.Lines(), "Connection rejected. Encryption required."));
    // A client that offers its value gets the enciphered connection.
    SClient secure = Connect();
    EXPECT_EQ(StatusOf(ConnectAs(secure, 1)), 0);
    EXPECT_TRUE(Alive(secure));
    // Every byte of every session key lies below 255, as the account
    // server's do: a key of 64 random bytes holds a 255 one time in five.
    for (int n = 0; n < 40; ++n) {
        SClient next = Connect();
        std::unique_ptr<CNBRequest> keyed = ConnectAs(next, 1);
        auto* response = dynamic_cast<CNBRequestConnectResp*>(keyed.get());
        ASSERT_NE(response, nullptr);
        const CNBBuffer& key = response->GetEnclosedBlock();
        ASSERT_EQ(key.GetSize(), 64);
        const uint8_t* bytes = key.GetData();
        EXPECT_EQ(std::count(bytes, bytes + 64, uint8_t{255}), 0) << "key " << n;
        Drop(next);
    }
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

namespace {

// A whole frame whose trailer does not match its header: read in full, so
// the connection stays in step, and refused as a socket error.
std::string FrameWithWrongTrailer() {
    std::string frame = "TEST";
    const int32_t length = 20;
    const int32_t checksum = 7;
    frame.append(reinterpret_cast<const char*>(&length), 4);
    frame.append(reinterpret_cast<const char*>(&checksum), 4);
    frame.append("BRAE");
    frame.append(static_cast<size_t>(length), 'x');
    const int32_t other = 8;
    frame.append("test");
    frame.append(reinterpret_cast<const char*>(&other), 4);
    frame.append("brae");
    return frame;
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace

TEST_F(ThreadTest, PeersWithoutASessionWriteOnlyTheLimitersLinesAndAreAnsweredAsBefore) {
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1));
    NBPeerLogLimiter().SetClockForTest([now] { return *now; });
    nb_log_test::LogCapture log;
    const std::string junk = FrameWithWrongTrailer();
    // The junk has no answer: the next request waits until the thread has
    // taken it up (its line is written or counted) and waits for data again,
    // or its wake would find the thread busy and be lost.
    const auto sendJunk = [&](SClient& client) {
        const auto seen = [&] {
            return log.Lines().size() + static_cast<size_t>(NBPeerLogLimiter().GetHeldCount());
        };
        const size_t before = seen();
        ASSERT_EQ(client.socket->Send(junk.data(), static_cast<int64_t>(junk.size()), 0),
                  static_cast<int64_t>(junk.size()));
        m_manager.WakeThreadForReadUsingSocket(client.handle);
        for (int i = 0; i < 5000 && (seen() == before || !client.thread->IsWaitingForData()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(seen(), before);
    };
    const char* const sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    constexpr int kRounds = 8;
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        SClient client = Connect(ThreadTestFactory(), source);
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(StatusOf(ConnectAs(client, 999)), 10);
            CNBRequestWithoutMembers<kMsgTypeGetAboutText> about;
            EXPECT_EQ(StatusOf(Ask(client, about)), 17);
            sendJunk(client);
            ASSERT_TRUE(Alive(client));
        }
    }
    // One line an address, the rest counted.
    std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(lines.size(), std::size(sources)) << ::testing::PrintToString(lines);
    for (const char* source : sources) {
        EXPECT_EQ(CountLines(lines, std::string("[") + source + "]"), size_t{1}) << source;
    }
    EXPECT_EQ(NBPeerLogLimiter().GetHeldCount(), (3 * kRounds - 1) * 3);

    // A logged-on session's first such line is written at once; the later ones are counted for the
    // session, so a session bounds the log no less than a peer without one.
    SClient user = Connect(ThreadTestFactory(), "127.0.0.2");
    ConnectAs(user, 1);
    ASSERT_EQ(StatusOf(Logon(user, "padmin")), 0);
    const int32_t held = NBPeerLogLimiter().GetHeldCount();
    for (int i = 0; i < 3; ++i) {
        sendJunk(user);
        ASSERT_TRUE(Alive(user));
    }
    lines = log.Lines();
    EXPECT_EQ(CountLines(lines, "Socket error when reading request from [127.0.0.2]"), size_t{1});
    EXPECT_EQ(NBPeerLogLimiter().GetHeldCount(), held + 2);
    const std::string sessionKey = "127.0.0.2, session " + std::to_string(user.sessionId);

    // A minute on, the maintenance round reports what each address held back.
    *now += std::chrono::minutes(1);
    NBPeerLogLimiter().WriteHeldCounts();
    lines = log.Lines();
    for (const char* source : sources) {
        EXPECT_EQ(CountLines(lines, std::to_string(3 * kRounds - 1) + " similar entries from [" +
                                        source + "] were not written."),
                  size_t{1})
            << source;
    }
    EXPECT_EQ(CountLines(lines, "2 similar entries from [" + sessionKey + "] were not written."),
              size_t{1});
    EXPECT_EQ(NBPeerLogLimiter().GetHeldCount(), 0);
}
