// The server-database conversion requests of the administration session on
// a real native server database and the real session manager: the admin
// lock that keeps users out, the destination checks before the worker
// starts, the worker's status lines and their time-out, the end that stores
// the destination on a real PostgreSQL database or gives the lock back,
// and the conversion byte the session's end gives back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/app/session_test_support.h"
#include "tests/support/pg_test_database.h"

namespace nb_admin_session_conversion_test {

using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::NBTestServerDB;
using nb_session_test::FakeSession;

// Written out again instead of shared with the handler, so that a change of the text shown to
// users fails a test.
constexpr const char kUsersLoggedOn[] =
    "You cannot convert the server database while other users are logged in.";

// Stands in for the server behind the session. It reports a native database in a given directory
// as the running one and records what the session stores, the conversion byte and the status
// flags, while the worker is a real one.
class CConversionLink : public CNBAdminServerLink {
public:
    explicit CConversionLink(std::string directory) : m_strDirectory(std::move(directory)) {}
    bool IsServerDbInitialized() override { return true; }
    // The stored and the running location are the same here, so an options edit starts from the
    // native directory.
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        return GetRunningServerDbLocation(location);
    }
    // Saving succeeds every time, so a refusal seen in a test comes from the session's own checks.
    // m_nStores tells whether the session got this far.
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString&) override {
        location.CopyTo(m_stored);
        ++m_nStores;
        return true;
    }
    bool IsFirstLoadingPass() override { return false; }
    // Both getters hand out the same worker, so status lines set on m_worker are the ones the
    // session reads.
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }
    CNBUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_worker; }
    bool GetRunningServerDbLocation(CServerDbLocation& location) override {
        nb_server_db_test::SetNativeLocation(location, m_strDirectory);
        return true;
    }
    void SetServerDbConversionInProgress(bool on) override { m_bConverting = on; }
    void SetServerStatusFlags(int32_t flags) override { m_nStatusFlags = flags; }
    bool ReadConversionStatus(int32_t& code, CNBString& text) override {
        // With the time-out switched on, the base class is not called at all, so the worker's
        // lines are not consumed by the failed read.
        return !m_bStatusTimesOut && CNBAdminServerLink::ReadConversionStatus(code, text);
    }

    std::string m_strDirectory;
    CNBUpgradeConvertWorkerThread m_worker;
    CServerDbLocation m_stored;
    int32_t m_nStores = 0;
    bool m_bConverting = false;
    // Starts at 1, a value the conversion code does not set, so that an untouched flag can be told
    // from the 2 of a required restart.
    int32_t m_nStatusFlags = 1;
    bool m_bStatusTimesOut = false;
};

// Each test gets its own database, manager and link, and a program session that is already
// registered but holds no lock.
class AdminSessionConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown runs even when a check here fails, which is why Forget accepts a session that
        // was never made.
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session = MakeSession(false);
    }
    void TearDown() override {
        // The session goes before the databases are closed, because it works on m_serverDb.
        Forget(m_session);
        m_serverDb.CloseAllDatabases();
    }
    // The web flag decides where the handlers take the destination from: the session for a web
    // session, the request otherwise.
    std::unique_ptr<CNBAdminSession> MakeSession(bool web) {
        auto session = std::make_unique<CNBAdminSession>(&m_link);
        session->SetServerDB(&m_serverDb);
        session->SetUserSessionMgr(&m_manager);
        session->SetSessionID(m_manager.GenerateSessionCookie(1));
        session->SetFlag(CNBSession::kFlagWeb, web);
        EXPECT_TRUE(m_manager.Add(session.get()));
        return session;
    }
    // The manager was given a plain pointer, so the session must be taken out of it before the
    // object is destroyed.
    void Forget(std::unique_ptr<CNBAdminSession>& session) {
        if (session != nullptr) {
            m_manager.Remove(session.get());
        }
        session.reset();
    }
    std::unique_ptr<CNBRequestResponse> Ask(CNBAdminSession& session, CNBRequest& request) {
        // The ID is set on every call, so one request object can be sent again, even by another
        // session.
        request.SetSessionId(session.GetSessionID());
        auto answer = session.HandleRequest(request);
        EXPECT_NE(answer, nullptr);
        return answer;
    }
    uint8_t StatusOf(CNBAdminSession& session, CNBRequest& request) {
        return Ask(session, request)->GetStatus();
    }

    NBNativeServerDb m_location;
    NBTestServerDB m_serverDb;
    // Built from m_location, which must therefore stay declared above it.
    CConversionLink m_link{m_location.ServerDir()};
    CNBUserSessionMgr m_manager;
    std::unique_ptr<CNBAdminSession> m_session;
};

TEST_F(AdminSessionConversionTest, TheLockIsRefusedWhileUsersAreOnAndNeededToConvert) {
    // A user session in the manager is enough to count as a logged-on user; it never sends a
    // request.
    FakeSession user(CNBSession::kFlagUserSession, 1, m_manager.GenerateSessionCookie(2));
    ASSERT_TRUE(m_manager.Add(&user));
    CNBReqAdminBeginServDbConvDestConfig begin;
    auto refused = Ask(*m_session, begin);
    EXPECT_EQ(refused->GetStatus(), 206);
    EXPECT_STREQ(refused->GetMessageText().GetText(), kUsersLoggedOn);
    EXPECT_FALSE(m_session->HasServerDbAdminLock());

    // Without the lock a valid destination is refused before the worker runs.
    CNBReqAdminConvertServerDb convert;
    // The destination is a sound one, a directory other than the server's, so the missing lock is
    // the only reason left for the 5.
    convert.m_destination.m_nType = CServerDbLocation::kNative;
    convert.m_destination.m_strDirectory = m_location.Path("elsewhere").c_str();
    EXPECT_EQ(StatusOf(*m_session, convert), 5);
    EXPECT_FALSE(m_link.m_bConverting);

    m_manager.Remove(&user);
    EXPECT_EQ(StatusOf(*m_session, begin), 0);
    EXPECT_TRUE(m_session->HasServerDbAdminLock());
    // While the lock is held nobody else takes it.
    auto second = MakeSession(false);
    // No user is logged on any more, so this 206 comes from the lock that m_session holds.
    EXPECT_EQ(StatusOf(*second, begin), 206);
    Forget(second);

    // m_bUseConverted is left alone, which takes the handler down its release branch.
    CNBReqAdminEndServDbConvProcess release;
    EXPECT_EQ(StatusOf(*m_session, release), 0);
    EXPECT_FALSE(m_session->HasServerDbAdminLock());
}

TEST_F(AdminSessionConversionTest, DestinationsThatCannotTakeTheServerDatabaseAreRefused) {
    CNBReqAdminBeginServDbConvDestConfig begin;
    ASSERT_EQ(StatusOf(*m_session, begin), 0);
    // The source itself.
    CNBReqAdminConvertServerDb convert;
    // The same directory the link reports as the running one, so source and destination coincide.
    nb_server_db_test::SetNativeLocation(convert.m_destination, m_location.ServerDir());
    auto answer = Ask(*m_session, convert);
    auto* checked = dynamic_cast<CNBReqAdminConvertServerDbResp*>(answer.get());
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->GetStatus(), 23);
    EXPECT_TRUE(checked->WasRefused());
    // The test pins down only that the validator gave a reason, not which number it has.
    EXPECT_NE(checked->m_nResult, 0);
    EXPECT_EQ(checked->m_nConnectionType, CServerDbLocation::kNative);
    EXPECT_FALSE(checked->GetMessageText().IsEmpty());
    EXPECT_FALSE(m_link.m_bConverting);
    // A refusal leaves the session locked so the destination can be mended.
    EXPECT_TRUE(m_session->HasServerDbAdminLock());
}

TEST_F(AdminSessionConversionTest, AWebDestinationOnAProjectConnectionIsRefused) {
    CNBDbRDBMSConnectionList connections;
    auto* connection = new CNBDbRDBMSConnection;
    connection->m_strDataSource = "projects";
    connection->m_strUserName = "nb";
    connections.AddItem(connection);
    // The connection has to be in the database before the options are loaded, because the clash
    // check works on the session's edited list.
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
    // The session made by SetUp is a program session, whose destination would come from the
    // request and skip the clash check.
    Forget(m_session);
    m_session = MakeSession(true);

    CNBReqAdminBeginServDbConvDestConfig begin;
    // The destination starts from the options edit.
    EXPECT_EQ(StatusOf(*m_session, begin), 7);
    CNBRequestAdminLoadEditServerDbOptions load;
    ASSERT_EQ(StatusOf(*m_session, load), 0);
    auto shown = Ask(*m_session, begin);
    ASSERT_EQ(shown->GetStatus(), 0);
    auto* page = dynamic_cast<CNBReqAdminBeginServDbConvDestConfigResp*>(shown.get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->m_destination);
    EXPECT_EQ(page->m_nCurrentConnectionType, CServerDbLocation::kNative);

    CNBReqAdminWebUpdateServerDbConvDest update;
    update.AddField(kLocationFieldConnectionType, "2");
    // Differs from the saved name "projects" only in case, and must still be found. Type and user
    // name match as well, and host and port are set on neither side.
    update.AddField(kLocationFieldDataSource, "PROJECTS");
    update.AddField(kLocationFieldUserName, "nb");
    ASSERT_EQ(StatusOf(*m_session, update), 0);
    // The request's own destination stays blank, since a web session uses the edited one. The
    // clash is found before the validator runs, so no such data source has to exist.
    CNBReqAdminConvertServerDb convert;
    auto answer = Ask(*m_session, convert);
    EXPECT_EQ(answer->GetStatus(), 23);
    EXPECT_NE(std::string(answer->GetMessageText().GetText())
                  .find("matches one of\nthe RDBMS connections that have been setup for projects."),
              std::string::npos);
    EXPECT_FALSE(m_link.m_bConverting);

    // Any other request drops the destination: the pages answer 7 then.
    CNBRequestAdminLoadEditServerDbOptions other;
    // The answer does not matter here, only what the request does to the destination.
    Ask(*m_session, other);
    CNBReqAdminWebDispServerDbConvDestPage display;
    EXPECT_EQ(StatusOf(*m_session, display), 7);
    EXPECT_EQ(StatusOf(*m_session, update), 7);
}

TEST_F(AdminSessionConversionTest, StatusLinesAreReadOnceAndATimeOutAnswersUnknown) {
    // The lines are put on the worker directly, so the test needs neither the lock nor a
    // conversion.
    m_link.m_worker.SetStatusText("Converting the log", kConvertStatusRunning);
    m_link.m_worker.SetStatusText("Converting the mail queue", kConvertStatusRunning);
    CNBReqAdminGetServerDbConvertStatus status;
    auto first = Ask(*m_session, status);
    auto* read = dynamic_cast<CNBReqAdminGetServerDbConvertStatusResp*>(first.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nConvertStatus, kConvertStatusRunning);
    // Each line carries its time stamp.
    const std::string notes = read->m_strNotes.GetText();
    // The two lines arrive in one text, joined by a carriage return and line feed; split + 2 steps
    // over both characters. Searching from the closing bracket on keeps the changing time out of
    // the comparison.
    const size_t split = notes.find("\r\n");
    ASSERT_NE(split, std::string::npos);
    EXPECT_NE(notes.substr(0, split).find("] Converting the log"), std::string::npos);
    EXPECT_NE(notes.substr(split + 2).find("] Converting the mail queue"), std::string::npos);
    auto again = Ask(*m_session, status);
    read = dynamic_cast<CNBReqAdminGetServerDbConvertStatusResp*>(again.get());
    ASSERT_NE(read, nullptr);
    // Reading takes the text away but not the code: the second answer still says running, with
    // empty notes.
    EXPECT_EQ(read->m_nConvertStatus, kConvertStatusRunning);
    EXPECT_TRUE(read->m_strNotes.IsEmpty());

    m_link.m_bStatusTimesOut = true;
    auto late = Ask(*m_session, status);
    read = dynamic_cast<CNBReqAdminGetServerDbConvertStatusResp*>(late.get());
    ASSERT_NE(read, nullptr);
    // The request itself succeeds; the time-out shows only in the convert status.
    EXPECT_EQ(read->GetStatus(), 0);
    EXPECT_EQ(read->m_nConvertStatus, kConvertStatusUnknown);
}

TEST_F(AdminSessionConversionTest, StoringTheDestinationKeepsUsersOutUntilTheRestart) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // A converted database holds the administrators.
    ASSERT_TRUE(
        pg.Pg().Exec("INSERT INTO SERVUSER (IDRECORD, UserName, Password) VALUES (1, "
                     "'admin', '')"));
    CNBReqAdminBeginServDbConvDestConfig begin;
    ASSERT_EQ(StatusOf(*m_session, begin), 0);
    // No conversion runs in this test, so the byte is raised by hand to see that storing leaves it
    // up and the release lowers it.
    m_link.m_bConverting = true;

    CNBReqAdminEndServDbConvProcess store;
    store.m_bUseConverted = true;
    // A data source that does not answer is no place to run on.
    store.m_destination.m_nType = CServerDbLocation::kODBC;
    store.m_destination.m_strDataSource = "nimbra-no-such-source";
    store.m_destination.m_strUserName = "nb";
    EXPECT_EQ(StatusOf(*m_session, store), 23);
    // The validator stops the request before the store, so neither the store count nor the status
    // flags move.
    EXPECT_EQ(m_link.m_nStores, 0);
    EXPECT_EQ(m_link.m_nStatusFlags, 1);

    // A database that another server runs on.
    nb_server_db_test::SetPgLocation(store.m_destination, pg);
    // The database now answers and holds an administrator, so its server ID is what the refusal
    // turns on.
    ASSERT_TRUE(
        pg.Pg().Exec("UPDATE SERVERID SET ServUUID = '{0C0FFEE0-0000-4000-8000-00000000FF02}'"));
    EXPECT_EQ(StatusOf(*m_session, store), 23);
    EXPECT_EQ(m_link.m_nStores, 0);
    // This column is all that changes between the two attempts: the same request goes from 23 to
    // 0.
    ASSERT_TRUE(pg.Pg().Exec("UPDATE SERVERID SET ServUUID = ''"));
    auto stored = Ask(*m_session, store);
    ASSERT_EQ(stored->GetStatus(), 0) << stored->GetMessageText().GetText();
    EXPECT_EQ(m_link.m_nStores, 1);
    EXPECT_EQ(std::string(m_link.m_stored.m_strDataSource.GetText()), pg.Pg().DataSource());
    EXPECT_EQ(m_link.m_nStatusFlags, 2);
    // The lock and the byte stay until the release.
    EXPECT_TRUE(m_session->HasServerDbAdminLock());
    EXPECT_TRUE(m_link.m_bConverting);

    // Storing does not release, so a second request without m_bUseConverted is needed to let users
    // in again.
    CNBReqAdminEndServDbConvProcess release;
    EXPECT_EQ(StatusOf(*m_session, release), 0);
    EXPECT_FALSE(m_session->HasServerDbAdminLock());
    EXPECT_FALSE(m_link.m_bConverting);
}

TEST_F(AdminSessionConversionTest, AStartedConversionsByteIsGivenBackAtTheSessionsEnd) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    CNBReqAdminBeginServDbConvDestConfig begin;
    ASSERT_EQ(StatusOf(*m_session, begin), 0);
    CNBReqAdminConvertServerDb convert;
    nb_server_db_test::SetPgLocation(convert.m_destination, pg);
    // 0 says that the worker has started. The byte is checked right after, and it stays up even if
    // the worker is quick, since finishing does not lower it on the link.
    ASSERT_EQ(StatusOf(*m_session, convert), 0);
    EXPECT_TRUE(m_link.m_bConverting);
    // A second start while the lock is held finds the worker busy or done;
    // either way this session's byte is what its end gives back.
    ASSERT_TRUE(m_link.m_worker.WaitUntilIdle(20, 120000));
    EXPECT_TRUE(m_session->HasServerDbAdminLock());
    // No end request is sent: taking the session out and destroying it must lower the byte on its
    // own.
    Forget(m_session);
    EXPECT_FALSE(m_link.m_bConverting);
}

}  // namespace nb_admin_session_conversion_test
