// The server-database location, options edit object, RDBMS and conversion
// requests of the administration program against the account server run as
// a program on its native database, with a PostgreSQL database of the test
// cluster as the relational place: a kind-22 client over loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accountserver/protocol/account_admin_messages.h"
#include "common/registry/program_keys.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "tests/accountserver/keyholm_admin_client.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_admin_location_test {

using nb_keyholm_admin_client::AdminClient;
using nb_keyholm_admin_client::As;
using nb_keyholm_admin_client::StatusOf;
using nb_keyholm_admin_client::TextOf;

// The built-in account that the tests here log on with, using an empty password.
constexpr char kAdministrator[] = "Administrator";

// The tests share one server process, one home folder and one PostgreSQL database, so what a test
// changes is still there for the next. Their order matters: the first expects the configured
// location to be native, the second builds the tables and saves a PostgreSQL location, and the
// last empties and refills those tables.
class KeyholmAdminLocationTest : public ::testing::Test {
protected:
    // Prepares what the server needs before starting it. The registry variable is set before the
    // settings are written and the process starts, so both the test and the inherited environment
    // of the server point into the temporary folder.
    static void SetUpTestSuite() {
        // The data source's ini is named in the environment the server
        // inherits.
        s_database = new NBPgTestDatabase;
        s_home = new NBTempFolder;
        s_env.emplace(kNBRegistryMachineEnv, s_home->Path("registry"));
        // The port is chosen first and then written into the settings, so the tests know where the
        // server will listen.
        s_nPort = NBFreeLoopbackPort();
        ASSERT_TRUE(WriteLoopbackKeyholmSettings(*s_home, s_nPort));
        s_server = new NBServerProcess(KEYHOLM_SERVER_PROGRAM);
        ASSERT_TRUE(s_server->Start(s_home->Root()));
        // Waiting here lets the first test connect at once without retrying.
        EXPECT_TRUE(WaitForKeyholmStart(*s_home));
    }
    // Undoes the setup in reverse. The server goes first because it uses the folder, the
    // environment and the database; the folder is removed only after the variable pointing into it
    // is reset. If setup stopped early, the pointers not yet filled are null, and deleting null
    // does nothing.
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        s_env.reset();
        delete s_home;
        s_home = nullptr;
        delete s_database;
        s_database = nullptr;
    }

    // Looks the setting up in the home folder instead of asking the server, so a test can compare
    // what was stored with what was answered.
    static std::string StoredSetting(const char* name) {
        return StoredKeyholmSetting(*s_home, name);
    }
    // Fills in the suite's PostgreSQL database as a location. The password is left to the caller
    // because the tests pass the right one, a wrong one or the placeholder.
    static void PostgresLocation(CServerDbLocation& location, const char* password) {
        location.m_nType = CServerDbLocation::kODBC;
        location.m_nVendor = 3;
        location.m_strDataSource = s_database->DataSource().c_str();
        location.m_strUserName = s_database->User().c_str();
        location.m_strPassword = password;
    }
    // The counterpart for connection tests. It sets the kind, data source, user and password, so a
    // test that wants a different value has to change it after this call.
    static void PostgresConnection(CNBDbRDBMSConnection& connection, const char* password) {
        connection.SetConnectionKind(CServerDbLocation::kODBC);
        connection.m_strDataSource = s_database->DataSource().c_str();
        connection.m_strUserName = s_database->User().c_str();
        connection.m_strPassword = password;
    }
    // Called at the start of each test, and prints the database's own error if it is not usable.
    // It returns void because `ASSERT_TRUE` needs that.
    static void SetUpDatabase() { ASSERT_TRUE(s_database->Ok()) << s_database->Error(); }

    static NBPgTestDatabase* s_database;
    static NBTempFolder* s_home;
    // Optional so that the variable can be set and reset at chosen moments of setup and teardown
    // instead of at static construction and exit.
    static std::optional<NBScopedEnv> s_env;
    static int32_t s_nPort;
    static NBServerProcess* s_server;
};

// Static members that are not inline need a definition outside the class; setup gives them their
// real values.
NBPgTestDatabase* KeyholmAdminLocationTest::s_database = nullptr;
NBTempFolder* KeyholmAdminLocationTest::s_home = nullptr;
std::optional<NBScopedEnv> KeyholmAdminLocationTest::s_env;
int32_t KeyholmAdminLocationTest::s_nPort = 0;
NBServerProcess* KeyholmAdminLocationTest::s_server = nullptr;

// An ordinary session against the native database: it reads the options and the location, then
// sends a save, a check and a conversion that must all be refused. It has to run before a
// PostgreSQL location is saved, as it expects both the current and the configured location to be
// native.
TEST_F(KeyholmAdminLocationTest, TheLocationAndOptionsAreShownAndBadLocationsRefused) {
    SetUpDatabase();
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);

    CKHReqAdminGetKHOptionsEditObj get;
    auto edit = admin.Send(get);
    ASSERT_EQ(StatusOf(edit), 0) << TextOf(edit);
    // `object` refers into the answer held by `edit`, so `edit` has to live until the location is
    // copied for the conversion request below.
    const CKHOptionsEditObj& object = As<CKHReqAdminGetKHOptionsEditObjResp>(edit).m_editObj;
    EXPECT_EQ(object.m_nNTSystem, 2);
    EXPECT_EQ(object.m_currentLocation.m_nType, CServerDbLocation::kNative);
    EXPECT_EQ(object.m_configuredLocation.m_nType, CServerDbLocation::kNative);
    // The folder differs from run to run, so only a part of its path is compared.
    EXPECT_NE(std::string(object.m_currentLocation.m_strDirectory.GetText()).find("KeyholmServDb"),
              std::string::npos);

    CKHReqAdminGetServerDbLocation location;
    auto shown = admin.Send(location);
    ASSERT_EQ(StatusOf(shown), 0);
    EXPECT_EQ(As<CKHReqAdminGetServerDbLocationResp>(shown).m_location.m_nType,
              CServerDbLocation::kNative);

    // ODBC without a data source: refused by the entries' check, nothing
    // written.
    const std::string typeBefore = StoredSetting("ServerDbType");
    // Only the type is filled in, so the data source is still empty. The stored type was noted
    // beforehand and is compared after the refusal.
    CKHReqAdminSaveServerDbLocation save;
    save.m_location.m_nType = CServerDbLocation::kODBC;
    auto refused = admin.Send(save);
    EXPECT_EQ(StatusOf(refused), 23);
    EXPECT_FALSE(TextOf(refused).empty());
    EXPECT_EQ(StoredSetting("ServerDbType"), typeBefore);

    // The check without a save: it is refused with the same status 23, and its typed answer also
    // carries result 1.
    CKHReqAdminValidateServDbLocChanges check;
    check.m_location.m_nType = CServerDbLocation::kODBC;
    auto checked = admin.Send(check);
    EXPECT_EQ(StatusOf(checked), 23);
    EXPECT_EQ(As<CKHReqAdminValidateServDbLocChangesResp>(checked).m_nResult, 1);

    // The live database is no conversion destination; no worker starts.
    CKHAdminRequestStartServerDBConversion start;
    // The server's own current location is sent back as the destination, which makes source and
    // destination the same database.
    object.m_currentLocation.CopyTo(start.m_location);
    auto convert = admin.Send(start);
    EXPECT_EQ(StatusOf(convert), 23);
    EXPECT_TRUE(As<CKHAdminRequestStartServerDBConversionResp>(convert).m_bValidationFailed);
    CKHAdminRequestGetServerDBConvertStatus poll;
    auto status = admin.Send(poll);
    EXPECT_EQ(StatusOf(status), 0);
    // 12 is the code the conversion test keeps polling on, so any other code means that no
    // conversion is running.
    EXPECT_NE(As<CKHAdminRequestGetServerDBConvertStatusResp>(status).m_nStatus, 12);
}

// Tables on an empty PostgreSQL database, the connection test with the
// placeholder, and the save that makes the location the configured one.
TEST_F(KeyholmAdminLocationTest, ALocationSessionBuildsTestsAndSavesAPostgresLocation) {
    // The steps build on each other: test the connection, create the tables, save the location,
    // then use the placeholder password that the save has given a meaning.
    SetUpDatabase();
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    // The last argument asks for a session for editing the server database location; the one
    // before it keeps the password expiry check on.
    ASSERT_EQ(admin.Logon(kAdministrator, "", true, true), 0);

    // The same request that an ordinary session gets answered with status 0 in the test above.
    CKHReqAdminGetKHOptionsEditObj edit;
    auto notServed = admin.Send(edit);
    EXPECT_EQ(StatusOf(notServed), 15);
    EXPECT_EQ(TextOf(notServed),
              "This command is not supported while logged in to edit the server database "
              "location.");

    // This request object is used three times: with the real password, with the placeholder before
    // the save, and unchanged after it.
    CKHRequestAdminTestRDBMSConnection test;
    PostgresConnection(test.m_connection, s_database->Password().c_str());
    auto tested = admin.Send(test);
    ASSERT_EQ(StatusOf(tested), 0);
    EXPECT_EQ(As<CKHRequestAdminTestRDBMSConnectionResp>(tested).m_nResult, 0)
        << As<CKHRequestAdminTestRDBMSConnectionResp>(tested).m_strText.GetText();

    CKHReqAdminCreateServerDbTablesOnRDBMS create;
    PostgresLocation(create.m_location, s_database->Password().c_str());
    auto created = admin.Send(create);
    ASSERT_EQ(StatusOf(created), 0) << TextOf(created);
    EXPECT_EQ(s_database->Query("SELECT COUNT(*) FROM KHUSER"), "1");
    // The number of option rows is noted, not fixed, so the comparison after the second creation
    // still holds if the server gains options.
    const std::string options = s_database->Query("SELECT COUNT(*) FROM SERVOPTN");
    // Made again over its own tables: no second Administrator or options.
    auto again = admin.Send(create);
    ASSERT_EQ(StatusOf(again), 0) << TextOf(again);
    EXPECT_EQ(s_database->Query("SELECT COUNT(*) FROM KHUSER"), "1");
    EXPECT_EQ(s_database->Query("SELECT COUNT(*) FROM SERVOPTN"), options);
    // User and password are right and only the data source is unknown, so the failure comes from
    // the connection.
    CKHReqAdminCreateServerDbTablesOnRDBMS nowhere;
    PostgresLocation(nowhere.m_location, s_database->Password().c_str());
    nowhere.m_location.m_strDataSource = "NoSuchDataSource";
    auto failed = admin.Send(nowhere);
    EXPECT_EQ(StatusOf(failed), 12);
    // `rfind` with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this line. Whatever follows it is not compared, but is printed if the check
    // fails.
    EXPECT_EQ(TextOf(failed).rfind(
                  "There was an error in creating the server database tables on the configured "
                  "RDBMS.\r\n",
                  0),
              0u)
        << TextOf(failed);

    // While the configured location is native the placeholder stands for
    // no password.
    PostgresConnection(test.m_connection, "********");
    auto noPassword = admin.Send(test);
    EXPECT_NE(As<CKHRequestAdminTestRDBMSConnectionResp>(noPassword).m_nResult, 0);

    // The save is sent with the real password, because the placeholder has no stored password to
    // stand for yet.
    CKHReqAdminSaveServerDbLocation save;
    PostgresLocation(save.m_location, s_database->Password().c_str());
    auto saved = admin.Send(save);
    ASSERT_EQ(StatusOf(saved), 0) << TextOf(saved);
    // These two are read from the stored settings, so they show that the save was written and not
    // merely answered. The type is kept as a number in text form.
    EXPECT_EQ(StoredSetting("ServerDbType"), "2");
    EXPECT_EQ(StoredSetting("DBName"), s_database->DataSource());
    EXPECT_EQ(s_database->Query("SELECT COUNT(*) FROM SERVERID"), "1");

    CKHReqAdminGetServerDbLocation get;
    auto shown = admin.Send(get);
    ASSERT_EQ(StatusOf(shown), 0);
    const CServerDbLocation& configured = As<CKHReqAdminGetServerDbLocationResp>(shown).m_location;
    EXPECT_EQ(configured.m_nType, CServerDbLocation::kODBC);
    // The answer carries the placeholder in place of the password, so a client can show the
    // location and send it back without ever holding the password.
    EXPECT_STREQ(configured.m_strPassword.GetText(), "********");

    // Now the placeholder names the configured location's connection.
    auto stored = admin.Send(test);
    // The request is the one that failed before the save, still with the placeholder; now it must
    // give 0, since the only thing that changed is the configured location.
    EXPECT_EQ(As<CKHRequestAdminTestRDBMSConnectionResp>(stored).m_nResult, 0)
        << As<CKHRequestAdminTestRDBMSConnectionResp>(stored).m_strText.GetText();
    // Saving it again writes nothing and answers 0.
    PostgresLocation(save.m_location, "********");
    EXPECT_EQ(StatusOf(admin.Send(save)), 0);
}

// Connection tests that cannot succeed answer status 0 with result 1 and
// the reason; a table creation that cannot connect answers 12 with the
// builder's lines.
TEST_F(KeyholmAdminLocationTest, FailedConnectionTestsAndTableCreationsAreRefusedWithTheirReasons) {
    // Runs through four connection tests that must fail, each for one changed value, and then a
    // table creation with a wrong password.
    SetUpDatabase();
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    ASSERT_EQ(admin.Logon(kAdministrator, "", true, true), 0);

    struct Case {
        const char* name;
        // Assigned directly to the connection's type field, so that a number that is no valid
        // type, such as 7, can be sent as well.
        int16_t storedType;
        const char* dataSource;
        const char* password;
        const char* reason;
    };
    // The cases keep pointers from `c_str()`, so both strings have to outlive the loop.
    const std::string right = s_database->Password();
    const std::string dsn = s_database->DataSource();
    const Case cases[] = {
        {"wrong password", CNBDbRDBMSConnection::kStoredODBC, dsn.c_str(), "not-the-password",
         "The RDBMS connection failed.\r\n"},
        {"unknown data source", CNBDbRDBMSConnection::kStoredODBC, "NoSuchDataSource",
         right.c_str(), "The RDBMS connection failed.\r\n"},
        {"invalid type", 7, dsn.c_str(), right.c_str(),
         "An invalid RDBMS connection type was specified.\r\n"},
        {"no OCI driver", CNBDbRDBMSConnection::kStoredOracle, dsn.c_str(), right.c_str(),
         "The QT OCI Driver was not available.  Make sure that the RDBMS client libraries are "
         "installed.\r\n"},
    };
    for (const Case& c : cases) {
        CKHRequestAdminTestRDBMSConnection test;
        PostgresConnection(test.m_connection, c.password);
        // Type and data source are replaced after `PostgresConnection`, which sets both and would
        // otherwise overwrite the case's values.
        test.m_connection.m_nType = c.storedType;
        test.m_connection.m_strDataSource = c.dataSource;
        auto tested = admin.Send(test);
        // Status 0 means that the request itself was carried out; that the connection failed shows
        // in the result and the text.
        ASSERT_EQ(StatusOf(tested), 0) << c.name;
        const auto& answer = As<CKHRequestAdminTestRDBMSConnectionResp>(tested);
        EXPECT_EQ(answer.m_nResult, 1) << c.name;
        // The reason may stand anywhere in the text, as a driver can add details of its own around
        // it.
        EXPECT_NE(std::string(answer.m_strText.GetText()).find(c.reason), std::string::npos)
            << c.name << ": " << answer.m_strText.GetText();
    }

    const std::string failure =
        "There was an error in creating the server database tables on the configured RDBMS.\r\n";
    CKHReqAdminCreateServerDbTablesOnRDBMS wrong;
    // The data source is right and the password wrong, the reverse of the failed creation in the
    // location session test.
    PostgresLocation(wrong.m_location, "not-the-password");
    auto refused = admin.Send(wrong);
    EXPECT_EQ(StatusOf(refused), 12);
    EXPECT_EQ(TextOf(refused).rfind(failure, 0), 0u) << TextOf(refused);
}

// The running native database converted into the PostgreSQL tables (emptied
// first) while the administrator polls the status lines.
TEST_F(KeyholmAdminLocationTest, AConversionIntoPostgresIsPolledUntilItSucceeds) {
    SetUpDatabase();
    // The tables were built by the location session test, so this one counts on running after it.
    // Emptying them first means that rows found at the end came from the conversion.
    for (const char* table : {"KHUSER", "SERVOPTN", "PHONEEMAILTYPE", "PHONENUM", "EMAIL",
                              "OLDPASSWORD", "MSGLOG", "KHLDAPSERVER", "OLDUSERNAME"}) {
        s_database->Exec(std::string("DELETE FROM ") + table);
    }
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    // An ordinary session this time: the location flag is left at its default of false.
    ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
    CKHAdminRequestStartServerDBConversion start;
    PostgresLocation(start.m_location, s_database->Password().c_str());
    start.m_bFlag = false;
    auto started = admin.Send(start);
    ASSERT_EQ(StatusOf(started), 0) << TextOf(started);
    EXPECT_FALSE(As<CKHAdminRequestStartServerDBConversionResp>(started).m_bValidationFailed);

    CKHAdminRequestGetServerDBConvertStatus poll;
    // Collects the notes of all polls, because an answer holds only what is new since the last
    // one. The whole text is printed if the final code is wrong.
    std::string lines;
    // Starts at the running code 12 so that the loop is entered; the first answer replaces it.
    int32_t code = 12;
    // A steady clock is not affected by changes to the system time. The limit of 120 seconds turns
    // a conversion that never ends into a failed check on the code instead of a hanging test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (code == 12 && std::chrono::steady_clock::now() < deadline) {
        auto status = admin.Send(poll);
        ASSERT_EQ(StatusOf(status), 0);
        code = As<CKHAdminRequestGetServerDBConvertStatusResp>(status).m_nStatus;
        lines += As<CKHAdminRequestGetServerDBConvertStatusResp>(status).m_strNotes.GetText();
        // The pause keeps the polling to about ten requests a second, or at most some 1200 before
        // the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // 13 is the code for success. Running into the deadline would leave 12 here, and a failed
    // conversion some other code.
    EXPECT_EQ(code, 13) << lines;
    EXPECT_EQ(lines.front(), '[') << lines;
    // One more poll after the end must bring no notes, which shows that lines already handed out
    // are not repeated.
    auto quiet = admin.Send(poll);
    EXPECT_TRUE(As<CKHAdminRequestGetServerDBConvertStatusResp>(quiet).m_strNotes.IsEmpty());
    // The built-in administrator and its options arrived.
    EXPECT_EQ(s_database->Query("SELECT COUNT(*) FROM KHUSER"), "1");
    // The number of options is not fixed here; it is enough that the emptied table has rows again.
    EXPECT_NE(s_database->Query("SELECT COUNT(*) FROM SERVOPTN"), "0");
}

}  // namespace nb_keyholm_admin_location_test
