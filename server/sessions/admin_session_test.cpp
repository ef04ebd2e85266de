// The administration session through the real connection thread over
// loopback, on a server that runs without a usable server database: the
// set-location logon and its loopback rule, the set-location gate, the
// second administrator and the web gateway's take-over, and the dispatch
// table itself.

#include "server/sessions/admin_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "messages/admin/admin_user_messages.h"
#include "messages/message_texts.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/thread_test_support.h"
#include "serverbase/app/upgrade_convert_worker.h"

namespace nb_admin_session_test {

using namespace nb_thread_test;

// Client kinds the tests connect as. The kind decides whose address the loopback rule judges: a
// program is accepted with no carried address, while a gateway is judged by the address it carries
// for its user and refused without one.
constexpr int16_t kAdminProgram = 4;
constexpr int16_t kWebAdminGateway = 11;

// The test server as the threads see it, with the administration face on it.
class CAdminLinkServer : public CHVThreadServer, public CNBAdminServerLink {
public:
    // Keeps a reference, so the CTestServer has to outlive this link.
    explicit CAdminLinkServer(CTestServer& server) : m_server(server) {}
    // A database set by a test wins over the thread tests' own one. The choice is made at each
    // call, so a fixture can switch databases after the link is already in use.
    CHalvornServerDB* GetServerDB() override {
        return m_pServerDb != nullptr ? m_pServerDb : m_server.GetServerDB();
    }
    CNBUserSessionMgr* GetUserSessionMgr() override { return m_server.GetUserSessionMgr(); }
    // Independent of GetServerDB: while the flag is false the server counts as having no usable
    // server database, even though GetServerDB may still return an object.
    bool IsServerDbInitialized() override { return m_bServerDbUsable; }
    int32_t ReadServerDbStatusFlags() override { return m_server.ReadServerDbStatusFlags(); }
    int32_t GetServerStatusFlags() override { return m_server.GetServerStatusFlags(); }
    bool IsKeyholmConnected() override { return m_server.IsKeyholmConnected(); }
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        return m_server.ReadServerDbOptions(options);
    }
    void GetServerVersionText(CNBString& text) override { m_server.GetServerVersionText(text); }
    bool ReadSetting(const char* name, CNBString& value) override {
        return m_server.ReadSetting(name, value);
    }
    // The location logon reaches this call, so m_bLoadThrows makes a handler fail in the middle of
    // its work. Otherwise it reports a fixed location and touches no registry.
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        if (m_bLoadThrows) {
            throw std::runtime_error("the registry went away");
        }
        location.m_nType = 1;
        location.m_strDirectory = "/srv/nimbra/serverdb";
        return true;
    }
    // Refuses with a text whatever it is given, so a location that passed a handler's checks still
    // could not be stored from here.
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString& errorText) override {
        errorText = "The test keeps no registry.";
        return false;
    }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }

    bool m_bServerDbUsable = false;
    bool m_bLoadThrows = false;
    // A real server database in place of the thread tests' project list.
    CHalvornServerDB* m_pServerDb = nullptr;
    // Owned here so that a test can read, through ConsumePendingResult, what the end of a session
    // reported to it.
    CHVUpgradeConvertWorkerThread m_worker;

private:
    CTestServer& m_server;
};

class AdminSessionTest : public ThreadTest {
protected:
    // The manager gets the link in place of the plain test server, so sessions made by the
    // connection threads find the administration calls. It has to follow the base SetUp and
    // precede the first Connect.
    void SetUp() override {
        ThreadTest::SetUp();
        m_manager.SetServer(&m_link);
    }
    void TearDown() override {
        ThreadTest::TearDown();
        // m_link is a member of this fixture and is destroyed before the base part that holds
        // m_manager; without the null the manager would be left with a dangling pointer.
        m_manager.SetServer(nullptr);
        // The process's failed-logon table starts over for the next suite.
        GetFailedLogonDelay().RecordSuccess("127.0.0.1");
    }
    // Connects as the given kind and expects status 0. A refusal is recorded without stopping the
    // test, since a function that returns a value cannot use ASSERT.
    SClient ConnectAdmin(int16_t kind) {
        SClient client = Connect();
        EXPECT_EQ(StatusOf(ConnectAs(client, kind)), 0);
        return client;
    }
    // Sends the logon that asks for a set-location session. `carried` is the user's address as a
    // gateway would pass it on, and `force` asks to take over from an administrator who is already
    // in.
    std::unique_ptr<CNBRequest> LogOnForLocation(SClient& client, const char* carried = "",
                                                 bool force = false) {
        CNBRequestAdminLogon logon;
        logon.m_bLocationSession = true;
        logon.m_strClientAddress = carried;
        logon.m_bTakeOver = force;
        // No session exists before the logon, so the request goes out with -1 as its id.
        logon.SetSessionId(-1);
        std::unique_ptr<CNBRequest> answer = Ask(client, logon);
        // The new id is taken over on success alone, since later AskSession calls send the id the
        // client holds. After a refusal the client keeps the one it had.
        if (StatusOf(answer) == 0) {
            client.sessionId = answer->GetSessionId();
        }
        return answer;
    }
    // Sends a type with an empty body, which is enough to tell the gate's refusal from an answer
    // by the handler behind it.
    std::unique_ptr<CNBRequest> AskType(SClient& client, int16_t type) {
        CRawBody bare(type, "");
        return AskSession(client, bare);
    }

    // Bound to the server in the base fixture, which is built before this member and destroyed
    // after it.
    CAdminLinkServer m_link{m_server};
};

TEST_F(AdminSessionTest, DispatchTableIsSortedAndHoldsEachIdOnce) {
    const auto& table = CNBAdminSession::DispatchTable();
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // adjacent_find sees equal neighbours only, so it proves that no id occurs twice just because
    // the check above showed the table to be sorted.
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
              table.end());
    bool known = false;
    // An unknown type gives a null handler and known = false. For 80 the flag alone is checked, so
    // whether a type is in the table is read from `known` and not from the pointer.
    EXPECT_EQ(CNBAdminSession::FindHandler(5, known), nullptr);
    EXPECT_FALSE(known);
    CNBAdminSession::FindHandler(80, known);
    EXPECT_TRUE(known);
}

TEST_F(AdminSessionTest, LocationLogonWithoutServerDatabaseOnlyFromThisComputer) {
    struct Case {
        const char* label;
        int16_t kind;
        const char* carried;
        uint8_t status;
    };
    const Case cases[] = {
        {"program on loopback", kAdminProgram, "", 0},
        {"web for a loopback user", kWebAdminGateway, "127.0.0.1", 0},
        {"web for a user elsewhere", kWebAdminGateway, "10.1.2.3", 4},
        {"web without the user's address", kWebAdminGateway, "", 4},
        {"web with control bytes", kWebAdminGateway, "127.0.0.1\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        nb_log_test::LogCapture log;
        SClient client = ConnectAdmin(c.kind);
        std::unique_ptr<CNBRequest> answer = LogOnForLocation(client, c.carried);
        EXPECT_EQ(StatusOf(answer), c.status);
        // A refused logon must leave no session behind, so the count is 1 after status 0 and 0
        // after any other status.
        EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), c.status == 0 ? 1 : 0);
        if (c.status != 0) {
            // The log shows the connection's address and then the carried one, joined by "::". The
            // row without a carried address has no such pair to look for, so the second half of
            // the condition lets it pass.
            EXPECT_TRUE(LogHasLine(log.Lines(), "[127.0.0.1::10.1.2.3]") ||
                        std::string(c.carried).empty());
            EXPECT_TRUE(LogHasLine(log.Lines(), "accepted only from this computer"));
        } else {
            // The rows share one server and one administrator at a time is let in, so the session
            // has to end before the next row logs on.
            CNBRequestAdminLogoff logoff;
            EXPECT_EQ(StatusOf(AskSession(client, logoff)), 0);
            EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), 0);
        }
    }
}

TEST_F(AdminSessionTest, LocationSessionGateLetsOnlyItsOwnTypesThrough) {
    struct Case {
        int16_t kind;
        int16_t type;
        uint8_t status;
    };
    // 15 is the gate; the others are the handlers' own answers (313 refuses
    // the empty location it was sent).
    const Case cases[] = {
        {kAdminProgram, 80, 15},     {kAdminProgram, 150, 15},   {kAdminProgram, 302, 15},
        {kAdminProgram, 313, 23},    {kAdminProgram, 315, 0},    {kWebAdminGateway, 302, 0},
        {kWebAdminGateway, 313, 15}, {kWebAdminGateway, 80, 15},
    };
    // One session per kind answers all rows of that kind, so the rows also show that a refusal by
    // the gate does not end the session.
    for (const int16_t kind : {kAdminProgram, kWebAdminGateway}) {
        SClient client = ConnectAdmin(kind);
        ASSERT_EQ(StatusOf(LogOnForLocation(client, "127.0.0.1")), 0);
        for (const Case& c : cases) {
            if (c.kind != kind) {
                continue;
            }
            SCOPED_TRACE(std::to_string(kind) + " asks " + std::to_string(c.type));
            std::unique_ptr<CNBRequest> answer = AskType(client, c.type);
            EXPECT_EQ(StatusOf(answer), c.status);
            // Compares both ways: the gate's text has to come with status 15 and must not come
            // with another status. Type 302 shows the difference between the kinds, with 15 for
            // the program and 0 for the gateway.
            EXPECT_EQ(TextOf(answer) == CNBAdminSession::kSetLocationOnlyText, c.status == 15);
        }
        CNBRequestAdminLogoff logoff;
        EXPECT_EQ(StatusOf(AskSession(client, logoff)), 0);
    }
}

TEST_F(AdminSessionTest, HandlerThatThrowsIsAnsweredAndLogged) {
    // Switched on before the request goes out and off after its answer is in, so exactly one logon
    // meets the exception.
    m_link.m_bLoadThrows = true;
    nb_log_test::LogCapture log;
    SClient client = ConnectAdmin(kWebAdminGateway);
    std::unique_ptr<CNBRequest> answer = LogOnForLocation(client, "127.0.0.1");
    m_link.m_bLoadThrows = false;
    EXPECT_EQ(StatusOf(answer), 16);
    EXPECT_EQ(TextOf(answer), CNBAdminSession::kExceptionText);
    EXPECT_TRUE(LogHasLine(log.Lines(), "An exception occurred in CNBAdminSession::HandleRequest"));
    // The exception came during the logon, so no half-made session may remain; it would block the
    // next logon as a second administrator.
    EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), 0);
    // The connection carries on.
    EXPECT_EQ(StatusOf(LogOnForLocation(client, "127.0.0.1")), 0);
    CNBRequestAdminLogoff logoff;
    EXPECT_EQ(StatusOf(AskSession(client, logoff)), 0);
}

TEST_F(AdminSessionTest, SecondAdministratorIsRefusedAndAWebOneMayTakeOver) {
    SClient first = ConnectAdmin(kWebAdminGateway);
    ASSERT_EQ(StatusOf(LogOnForLocation(first, "127.0.0.1")), 0);
    // The gateway's connection ends; its web session stays.
    Drop(first);

    nb_log_test::LogCapture log;
    SClient program = ConnectAdmin(kAdminProgram);
    // The program gets 8, a plain refusal, although the first gateway's connection is gone: the
    // session it left behind still counts.
    EXPECT_EQ(StatusOf(LogOnForLocation(program)), 8);
    EXPECT_TRUE(LogHasLine(log.Lines(), "an administrator was already logged into the server"));

    SClient web = ConnectAdmin(kWebAdminGateway);
    std::unique_ptr<CNBRequest> answer = LogOnForLocation(web, "127.0.0.1");
    // A gateway gets 13 instead of 8, with a text telling how long the other session has been
    // idle. The session was made a moment ago, hence 0 minutes. The count stays at 1 because
    // nothing was replaced yet.
    EXPECT_EQ(StatusOf(answer), 13);
    EXPECT_EQ(TextOf(answer), "Set Db Location Session has been inactive for 0 minute(s).");
    EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), 1);

    // The same request with the take-over flag replaces the old session: the count is 1 and not 2,
    // and the id the client now holds finds a session.
    answer = LogOnForLocation(web, "127.0.0.1", true);
    EXPECT_EQ(StatusOf(answer), 0);
    EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), 1);
    EXPECT_NE(m_server.m_sessions.FindUserSessionUsingCookie(web.sessionId), 0);
    CNBRequestAdminLogoff logoff;
    EXPECT_EQ(StatusOf(AskSession(web, logoff)), 0);
}

TEST_F(AdminSessionTest, EndedSessionTellsTheWorkerAndLeavesNoLock) {
    SClient client = ConnectAdmin(kAdminProgram);
    ASSERT_EQ(StatusOf(LogOnForLocation(client)), 0);
    // Nothing is pending while the session lives. The same call after the logoff returns true, so
    // it is the end of the session that reports to the worker.
    EXPECT_FALSE(m_link.m_worker.ConsumePendingResult());
    CNBRequestAdminLogoff logoff;
    ASSERT_EQ(StatusOf(AskSession(client, logoff)), 0);
    EXPECT_TRUE(m_link.m_worker.ConsumePendingResult());
    // Starts as true so that the false below proves the call wrote it. Null with failed = false
    // means that there is no administrator session, as opposed to a failure to find out.
    bool failed = true;
    EXPECT_EQ(m_server.m_sessions.GetAdminSessionWithServerDbAdminLock(failed), nullptr);
    EXPECT_FALSE(failed);
}

// The logons that need the server database: a native one built for the
// test, with its built-in "Administrator" server user, and the fake account
// server answering the administrator logon as each case asks.
class AdminLogonTest : public AdminSessionTest {
protected:
    // The link is switched over last, after both steps succeeded. A failed ASSERT returns from
    // here and leaves the link reporting no usable server database.
    void SetUp() override {
        AdminSessionTest::SetUp();
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_link.m_pServerDb = &m_serverDb;
        m_link.m_bServerDbUsable = true;
    }
    // The base teardown takes the link off the manager first; the databases are closed after that,
    // when the manager no longer leads to them.
    void TearDown() override {
        AdminSessionTest::TearDown();
        m_serverDb.CloseAllDatabases();
    }
    // An empty user name means the local administrator, a filled one a named administrator whose
    // password the account server checks. Status 148 also brings a session id, because that
    // session stays open for the password change.
    std::unique_ptr<CNBRequest> LogOn(SClient& client, const char* user, const char* password,
                                      const char* carried = "") {
        CNBRequestAdminLogon logon;
        logon.m_strUserName = user;
        logon.m_strPassword = password;
        logon.m_strClientAddress = carried;
        logon.SetSessionId(-1);
        std::unique_ptr<CNBRequest> answer = Ask(client, logon);
        if (StatusOf(answer) == 0 || StatusOf(answer) == 148) {
            client.sessionId = answer->GetSessionId();
        }
        return answer;
    }
    // Reads the stored options, changes the one field and writes them all back, so the other
    // options keep their values.
    void SetLocalPassword(const char* password) {
        CServerDbOptions options;
        ASSERT_TRUE(m_serverDb.ReadServerDbOptions(options));
        options.m_strLocalAdminPassword.Assign(password);
        ASSERT_TRUE(m_serverDb.SaveServerDbOptions(options, true));
    }

    // Declared before m_serverDb and so destroyed after it: the database object goes before the
    // location it was opened on.
    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
};

TEST_F(AdminLogonTest, EachWayInAnswersAsItsCaseSays) {
    struct Case {
        const char* label;
        int16_t kind;
        const char* user;
        const char* password;
        const char* carried;
        uint8_t keyholmStatus;
        int32_t keyholmSessionId;
        uint8_t status;
        bool sessionKept;
        const char* logged;
    };
    // Two rows show that both parts of the account server's answer count: status 4 is passed on as
    // 4, and status 0 with session id -1 is still refused with 4. Status 148 with id -1 is the
    // exception and keeps a session.
    const Case cases[] = {
        // The stored local password is still the empty one.
        {"empty local password, program here", kAdminProgram, "", "", "", 0, 77, 0, true, nullptr},
        {"empty local password, web user here", kWebAdminGateway, "", "", "127.0.0.1", 0, 77, 0,
         true, nullptr},
        {"empty local password, web user elsewhere", kWebAdminGateway, "", "", "10.9.8.7", 0, 77, 4,
         false, "has no password yet"},
        {"local, wrong password", kAdminProgram, "", "Guess-1", "", 0, 77, 4, false,
         "as the local NBPro admin from [127.0.0.1] failed because of an invalid password."},
        {"named administrator", kAdminProgram, "Administrator", "pw", "", 0, 77, 0, true, nullptr},
        {"named, not an administrator", kAdminProgram, "nobody", "pw", "", 0, 77, 3, false,
         "was not defined as a Nimbra administrator"},
        {"named, account server refuses", kAdminProgram, "Administrator", "pw", "", 4, -1, 4, false,
         "failed."},
        {"named, status 0 with a negative id", kAdminProgram, "Administrator", "pw", "", 0, -1, 4,
         false, "failed."},
        {"named, password expired", kAdminProgram, "Administrator", "pw", "", 148, -1, 148, true,
         "is required to change their password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restarted for each row so that the account server answers with that row's status and
        // session id.
        StartKeyholm(0, 0, c.keyholmStatus, c.keyholmSessionId);
        nb_log_test::LogCapture log;
        SClient client = ConnectAdmin(c.kind);
        std::unique_ptr<CNBRequest> answer = LogOn(client, c.user, c.password, c.carried);
        EXPECT_EQ(StatusOf(answer), c.status) << TextOf(answer);
        EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), c.sessionKept ? 1 : 0);
        if (c.logged != nullptr) {
            EXPECT_TRUE(LogHasLine(log.Lines(), c.logged));
        }
        // A password must not reach the log. The text occurs in one row only, but the check costs
        // nothing and runs over each row's lines.
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find("Guess-1"), std::string::npos) << line;
        }
        // The row with 148 logs off here too; its session counts as an administrator and would
        // block the following logon.
        if (c.sessionKept) {
            CNBRequestAdminLogoff logoff;
            EXPECT_EQ(StatusOf(AskSession(client, logoff)), 0);
        }
    }
}

TEST_F(AdminLogonTest, NamedLogonWithoutAdministratorsOrAccountServer) {
    SClient client = ConnectAdmin(kAdminProgram);
    // The account server is gone: the logon cannot be checked.
    m_keyholm.Stop();
    // "nobody" is no administrator and gets 3 when the account server answers, but 127 here: an
    // unreachable account server is reported before the missing right.
    EXPECT_EQ(StatusOf(LogOn(client, "nobody", "pw")), 127);
    StartKeyholm(0);
    // With no administrators stored, a logon the account server accepts still ends in 128, which
    // differs from the 3 for a name missing among existing ones.
    ASSERT_TRUE(m_serverDb.DeleteAllServerUserRecords());
    EXPECT_EQ(StatusOf(LogOn(client, "Administrator", "pw")), 128);
    EXPECT_EQ(m_server.m_sessions.GetCountOfAdminSessions(), 0);
}

TEST_F(AdminLogonTest, FailedLogonsWaitLongerEachTimeUntilOneSucceeds) {
    SetLocalPassword("s3cret!");
    SClient client = ConnectAdmin(kAdminProgram);
    // Earlier tests' refusals from this address start over.
    GetFailedLogonDelay().RecordSuccess("127.0.0.1");
    // Cleared after the reset above so that the list holds this test's waits alone.
    m_waits.clear();
    EXPECT_EQ(StatusOf(LogOn(client, "", "s3cret")), 4);
    EXPECT_EQ(StatusOf(LogOn(client, "", "")), 4);
    ASSERT_EQ(StatusOf(LogOn(client, "", "s3cret!")), 0);
    CNBRequestAdminLogoff logoff;
    ASSERT_EQ(StatusOf(AskSession(client, logoff)), 0);
    EXPECT_EQ(StatusOf(LogOn(client, "", "S3CRET!")), 4);
    // The first failure waits 250 and the second 500; the success in between adds no wait and
    // starts the count over, so the third failure is back at 250. That last attempt also shows
    // that the password is compared with case.
    EXPECT_EQ(m_waits, (std::vector<int32_t>{250, 500, 250}));
}

TEST_F(AdminLogonTest, SavedAdministratorsReplaceTheTable) {
    SClient client = ConnectAdmin(kAdminProgram);
    ASSERT_EQ(StatusOf(LogOn(client, "", "")), 0);
    // Sends a complete list built from the names, with record ids from 101 upwards. The request
    // carries the whole new table, not changes to the old one.
    const auto save = [&](std::vector<const char*> logins) {
        auto list = std::make_unique<CHVUserList>();
        int32_t id = 100;
        for (const char* login : logins) {
            auto* user = new CHVUser;
            user->SetRecordID(++id);
            user->SetLoginName(login);
            list->AddItem(user);
        }
        CNBRequestSaveCancelAdminUsers request;
        request.OwnAdministrators(std::move(list));
        return StatusOf(AskSession(client, request));
    };
    // Reads the table straight from the database and not through the session, so it shows what was
    // really stored. Lists count from 1, and the comparisons depend on the order of the rows.
    const auto stored = [&] {
        CNBServerUserList users;
        EXPECT_TRUE(m_serverDb.ReadAllServerUsersIntoList(&users));
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            names.emplace_back(users.GetUserAt(i)->m_strUserName.GetText());
        }
        return names;
    };
    ASSERT_EQ(stored(), (std::vector<std::string>{"Administrator"}));
    EXPECT_EQ(save({"carol", "dave"}), 0);
    EXPECT_EQ(stored(), (std::vector<std::string>{"carol", "dave"}));
    // A name that cannot be stored fails the save after the old rows were
    // deleted: the old administrators stay.
    const std::string tooLong(200, 'x');
    // "erin" alone could be stored, yet she must not appear afterwards: the save is all or
    // nothing.
    EXPECT_EQ(save({"erin", tooLong.c_str()}), 12);
    EXPECT_EQ(stored(), (std::vector<std::string>{"carol", "dave"}));
    // An empty list is a valid request and clears the table, unlike the request below that carries
    // no list and gets 7.
    EXPECT_EQ(save({}), 0);
    EXPECT_TRUE(stored().empty());
    // Without a list in the request or kept by the session there is nothing to save.
    CNBRequestSaveCancelAdminUsers empty;
    EXPECT_EQ(StatusOf(AskSession(client, empty)), 7);
}

}  // namespace nb_admin_session_test
