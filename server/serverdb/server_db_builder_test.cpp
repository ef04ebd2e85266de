/*
 * Exercises the server database builder on native files in a temporary folder and on an RDBMS
 * database of the PostgreSQL test cluster. A test sets the builder up, runs it, and then reads the
 * result by another route: native builds through NativeServerDb, RDBMS builds through SQL queries
 * on the fixture's m_db. The rows fall into two groups: identity rows (owner lock and server ID),
 * which a build writes even with defaults switched off, and default rows (options and the
 * Administrator). A failed build returns false and leaves its reason in the builder's messages,
 * which the Messages helper reads.
 */
#include "serverbase/serverdb/server_db_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/log_hook.h"
#include "common/log_test_support.h"
#include "model/serverdb/server_user.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/codebase/cb_server_tables.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/server_options_tables.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Captured log lines are compared whole, so the leading "3 " belongs to the expected text. The
// builder's own message list holds the same sentence without it, as the RDBMS build test expects.
constexpr char kCreatedWarning[] = "3 The ServerDB database did not exist, so one was created.";

// Matches whole lines only: an entry with the text plus anything else does not count, so a false
// result means no exact match rather than no related entry.
bool Logged(const nb_log_test::LogCapture& log, const std::string& line) {
    for (const std::string& entry : log.Lines()) {
        if (entry == line) {
            return true;
        }
    }
    return false;
}

// With a null header and no trailer an empty message list gives "", which tests use to prove that
// nothing was reported.
std::string Messages(const CHVServerDbBuilder& builder, const char* header = nullptr) {
    CNBString text;
    builder.GetMessages(text, header, nullptr);
    return text.GetText();
}

// A native server database opened again to read what the build wrote.
class NativeServerDb {
public:
    // A constructor cannot use the ASSERT macros, so the result of opening is kept for Ok(). The
    // manager gets the connection either way; a test that needs a clear failure should check Ok()
    // before it reads.
    explicit NativeServerDb(const std::string& directory) {
        m_bOk = m_connection.Initialize(directory.c_str(), false);
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
    }
    // The manager lets go of the connection before the connection is closed, so it is not left
    // pointing at a closed one.
    ~NativeServerDb() {
        m_manager.SetDBConnection(nullptr, kConnectionTypeNone);
        m_connection.Uninitialize();
    }
    bool Ok() const { return m_bOk; }

    // Gives -1 when the table cannot be opened, which keeps a missing table apart from an empty
    // one: a test that expects 0 rows fails on a table that is not there.
    template <class Table>
    int32_t RowCount() {
        CTblMgr manager;
        manager.SetTableObject(std::make_unique<Table>(), 0, false);
        if (!manager.Initialize(&m_manager) || !manager.OpenTable(false)) {
            return -1;
        }
        const int32_t count = manager.GetUndeletedRecordCount();
        manager.CloseTable();
        manager.Uninitialize();
        return count;
    }
    // The result and the status of the lock call are dropped, so the returned text is all a test
    // can judge. If the call leaves the stored version untouched, the text is empty and the
    // comparison with "7.0" fails.
    std::string OwnerLockVersion() {
        COwnershipLockTblMgr manager;
        manager.SetTableObject(std::make_unique<CCbDbTblOwnershipLock>(), 0, false);
        int32_t status = 0;
        CNBString stored;
        manager.ObtainDatabaseLock(&m_manager, "7.0", &status, &stored);
        manager.CloseTable();
        manager.Uninitialize();
        return stored.GetText();
    }
    // Reads the sole server user, not a read-only one. The conditions stop at the first failure,
    // so with no record or with two the function returns false before the user is filled.
    bool ReadOnlyServerUser(CNBServerUser& user) {
        CTblMgr manager;
        manager.SetTableObject(std::make_unique<CCbDbTblServerUsers>(), 0, false);
        const bool read = manager.Initialize(&m_manager) && manager.OpenTable(false) &&
                          manager.GetUndeletedRecordCount() == 1 && manager.Top() &&
                          manager.ReadCurrentRecord(&user);
        manager.CloseTable();
        manager.Uninitialize();
        return read;
    }

private:
    // Members are destroyed in reverse order, so declaring the connection first keeps it alive
    // until the manager that points to it is gone.
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    bool m_bOk = false;
};

TEST(CNBServerDbBuilderNative, BuildsTheFoldersTablesAndDefaultRows) {
    NBTempFolder folder;
    // The folder does not exist yet and the path has no closing slash: the build has to create it,
    // and the builder's location must come back with the slash added.
    const std::string directory = folder.Root() + "/NBServDb";
    nb_log_test::LogCapture log;
    CNBServerDbBuilder builder(true);
    ASSERT_TRUE(builder.BuildCodeBaseServerDbInDirectory(directory.c_str()));

    EXPECT_EQ(std::string(builder.GetLocation().m_strDirectory.GetText()), directory + "/");
    EXPECT_TRUE(fs::is_directory(directory + "/Log"));
    EXPECT_TRUE(fs::is_directory(directory + "/NBDbs"));
    // Stops the test on a wrong count, because the loop below indexes this list. The loop also
    // requires the list to keep the order of kRequiredTableNames.
    ASSERT_EQ(builder.GetTableList().size(), 9u);
    for (int32_t i = 0; i < CNBServerDbBuilder::kRequiredTableCount; ++i) {
        const std::string name = CNBServerDbBuilder::kRequiredTableNames[i];
        EXPECT_TRUE(fs::exists(directory + "/" + name + ".NBT")) << name;
        CNBString listed;
        EXPECT_EQ(std::string(builder.GetTableList()[i]->GetTableName(listed)), name);
    }
    EXPECT_TRUE(Logged(log, kCreatedWarning));

    NativeServerDb db(directory);
    ASSERT_TRUE(db.Ok());
    EXPECT_EQ(db.OwnerLockVersion(), "7.0");
    EXPECT_EQ(db.RowCount<CCbDbTblOwnershipLock>(), 1);
    EXPECT_EQ(db.RowCount<CCbDbTblServerID>(), 1);
    // The expected count is taken from the option table itself, so adding an option there does not
    // break this test.
    EXPECT_EQ(db.RowCount<CCbDbTblServerOptions>(),
              static_cast<int32_t>(GetServerOptionTable().size()));
    CNBServerUser user;
    ASSERT_TRUE(db.ReadOnlyServerUser(user));
    EXPECT_STREQ(user.m_strUserName.GetText(), "Administrator");
    EXPECT_TRUE(user.m_strPassword.IsEmpty());
    // These five tables have no default rows. With the owner lock, server ID, options and user
    // tables checked above they make up the nine. A table that cannot be opened gives -1 and fails
    // here too.
    for (auto count : {db.RowCount<CCbDbTblNBDatabase>(), db.RowCount<CCbDbTblMessageLog>(),
                       db.RowCount<CCbDbTblMailMessage>(), db.RowCount<CCbDbTblMailRecipient>(),
                       db.RowCount<CCbDbTblRDBMSConnections>()}) {
        EXPECT_EQ(count, 0);
    }
}

// Takes the general route, SetLocation and then BuildServerDb, instead of the call that is given a
// directory. The target is the temporary folder itself, so this build works in a folder that
// already exists.
TEST(CNBServerDbBuilderNative, WithoutDefaultsHoldsOnlyTheIdentityRows) {
    NBTempFolder folder;
    const std::string directory = folder.Root() + "/";
    nb_log_test::LogCapture log;
    CNBServerDbBuilder builder(false);
    builder.SetInsertDefaults(false);
    CServerDbLocation location;
    location.m_nType = kConnectionTypeNative;
    location.m_strDirectory.Assign(directory.c_str());
    builder.SetLocation(location);
    ASSERT_TRUE(builder.BuildServerDb()) << Messages(builder);
    // The database is new here as well, yet this builder, made with false and without defaults,
    // must neither log the creation warning nor keep a message.
    EXPECT_FALSE(Logged(log, kCreatedWarning));
    EXPECT_EQ(Messages(builder), "");

    NativeServerDb db(directory);
    EXPECT_EQ(db.RowCount<CCbDbTblOwnershipLock>(), 1);
    EXPECT_EQ(db.RowCount<CCbDbTblServerID>(), 1);
    EXPECT_EQ(db.RowCount<CCbDbTblServerOptions>(), 0);
    EXPECT_EQ(db.RowCount<CCbDbTblServerUsers>(), 0);
}

// Any one table's files already there: the database is left as it is.
TEST(CNBServerDbBuilderNative, AnExistingDatabaseIsNotTouched) {
    for (const char* table : {"OWNERLCK", "MSGLOG", "RDBMSCNCTS"}) {
        NBTempFolder folder;
        const std::string directory = folder.Root() + "/";
        {
            // The inner block destroys the first builder before its files are removed below.
            CNBServerDbBuilder first(true);
            first.SetInsertDefaults(false);
            ASSERT_TRUE(first.BuildCodeBaseServerDbInDirectory(directory.c_str()));
        }
        for (const auto& entry : fs::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 tests for a prefix. For "MSGLOG" the file MSGLOG.NBT gives 0
            // and stays, while SERVUSER.NBT gives npos and is removed. Subfolders are not regular
            // files and stay.
            if (entry.is_regular_file() && name.rfind(table, 0) != 0) {
                fs::remove(entry.path());
            }
        }
        nb_log_test::LogCapture log;
        CNBServerDbBuilder second(true);
        // Finding a database already there counts as success, so the result is true although
        // nothing is built.
        EXPECT_TRUE(second.BuildCodeBaseServerDbInDirectory(directory.c_str())) << table;
        EXPECT_FALSE(Logged(log, kCreatedWarning)) << table;
        // SERVUSER starts with none of the three kept names, so the loop above removed its file on
        // each pass. If it is back, the second build created tables.
        EXPECT_FALSE(fs::exists(directory + "SERVUSER.NBT")) << table;
    }
}

TEST(CNBServerDbBuilder, FailuresAreReportedNotThrown) {
    NBTempFolder folder;
    // The expected text is compared as a prefix, which lets the "no parent" case leave open how
    // its message goes on. The first case skips SetLocation altogether, which differs from setting
    // an empty location.
    struct Case {
        const char* name;
        int16_t type;
        std::string directory;
        bool setLocation;
        std::string expected;
    } cases[] = {
        {"no location", 0, "", false, "The server db location object was not set."},
        {"bad type", 7, folder.Root(), true, "Invalid server db type was specified for creation."},
        {"no directory", kConnectionTypeNative, "", true,
         "No directory was specified to create the server database in."},
        {"no parent", kConnectionTypeNative, folder.Root() + "/absent/db", true,
         "Unable to create directory for the "},
    };
    for (const Case& c : cases) {
        CNBServerDbBuilder builder(false);
        if (c.setLocation) {
            CServerDbLocation location;
            location.m_nType = c.type;
            location.m_strDirectory.Assign(c.directory.c_str());
            builder.SetLocation(location);
        }
        EXPECT_FALSE(builder.BuildServerDb()) << c.name;
        EXPECT_EQ(Messages(builder).rfind(c.expected, 0), 0u)
            << c.name << ": " << Messages(builder);
    }
    // Only the last folder of a path may be created. The first native test gets NBServDb made
    // under an existing root, but here the parent "absent" is missing, and the failed build must
    // not leave it behind.
    EXPECT_FALSE(fs::exists(folder.Root() + "/absent"));
}

// Three messages go in and two lines come out: the empty text is dropped, and the true flag puts
// "Exception encountered in " before the third. Line breaks stand between the header and the lines
// but not after the last one, so the trailer "!" joins it directly.
TEST(CNBServerDbBuilder, MessagesComeOneALineAfterTheHeader) {
    CNBServerDbBuilder builder(false);
    builder.LogMessage(kLogError, "first", false);
    builder.LogMessage(kLogError, "", false);
    builder.LogMessage(kLogError, "CHVServerDbBuilder::BuildODBCServerDb", true);
    EXPECT_EQ(Messages(builder,
                       "There was an error in creating the server database tables on the "
                       "configured RDBMS."),
              "There was an error in creating the server database tables on the configured "
              "RDBMS.\r\nfirst\r\nException encountered in CHVServerDbBuilder::BuildODBCServerDb");
    CNBString trailed;
    builder.GetMessages(trailed, nullptr, "!");
    EXPECT_STREQ(trailed.GetText(),
                 "first\r\nException encountered in CHVServerDbBuilder::BuildODBCServerDb!");
    builder.Reset();
    EXPECT_EQ(Messages(builder), "");
}

// ---- RDBMS builds on the test cluster, each in a database of its own.

class CNBServerDbBuilderPg : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }

    // A given userName replaces only the login name, which makes the connection fail while the
    // data source and password stay valid. The vendor is a parameter because some tests pass 0 on
    // purpose.
    void SetLocation(CHVServerDbBuilder& builder, int16_t vendor,
                     const char* userName = nullptr) const {
        CServerDbLocation location;
        location.m_nType = kConnectionTypeODBC;
        location.m_nVendor = vendor;
        location.m_strDataSource.Assign(m_db.DataSource().c_str());
        location.m_strUserName.Assign(userName != nullptr ? userName : m_db.User().c_str());
        location.m_strPassword.Assign(m_db.Password().c_str());
        builder.SetLocation(location);
    }
    // Returns the count as text. Tests take "" to mean that the table could not be queried,
    // whereas an existing empty table gives "0".
    std::string Count(const char* table) const {
        return m_db.Query(std::string("SELECT COUNT(*) FROM ") + table);
    }

    NBPgTestDatabase m_db;
};

TEST_F(CNBServerDbBuilderPg, BuildsTheTablesAndRowsFromTheStatementFile) {
    CNBServerDbBuilder builder(false);
    SetLocation(builder, kVendorPostgreSQL);
    ASSERT_TRUE(builder.BuildServerDb()) << Messages(builder);
    for (const char* table : CNBServerDbBuilder::kRequiredTableNames) {
        EXPECT_NE(Count(table), "") << table;
    }
    EXPECT_EQ(m_db.Query("SELECT DbVersion FROM OWNERLCK"), "7.0");
    EXPECT_EQ(Count("SERVERID"), "1");
    EXPECT_EQ(Count("SERVOPTN"), std::to_string(GetServerOptionTable().size()));
    EXPECT_EQ(m_db.Query("SELECT COUNT(*) FROM SERVUSER"), "1");
    // A new database gets its connection UUID.
    EXPECT_NE(m_db.Query("SELECT COUNT(*) FROM RDBMSOPTNS"), "");
    EXPECT_EQ(Messages(builder), "The ServerDB database did not exist, so one was created.");
}

// Tables already there: no statement file; identity rows only where missing.
TEST_F(CNBServerDbBuilderPg, ExistingTablesGetOnlyTheMissingRows) {
    {
        CNBServerDbBuilder first(false);
        // No default rows are written here, so the Administrator counted at the end comes from the
        // second build.
        first.SetInsertDefaults(false);
        SetLocation(first, kVendorPostgreSQL);
        ASSERT_TRUE(first.BuildServerDb()) << Messages(first);
    }
    // Only one of the two identity rows goes. The later counts of 1 then show two things: the
    // missing SERVERID row was restored, and the OWNERLCK row still there was not doubled.
    ASSERT_TRUE(m_db.Exec("DELETE FROM SERVERID"));
    CNBServerDbBuilder second(false);
    // Vendor 0 would fail if the statement file were run.
    SetLocation(second, 0);
    ASSERT_TRUE(second.BuildServerDb()) << Messages(second);
    EXPECT_EQ(Count("OWNERLCK"), "1");
    EXPECT_EQ(Count("SERVERID"), "1");
    EXPECT_EQ(Count("SERVUSER"), "1");
}

// Tables made again over a database that has them (the administration
// program's request): the options and the built-in Administrator once.
TEST_F(CNBServerDbBuilderPg, ABuildOverItsOwnTablesAddsNoSecondDefaultRows) {
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        // Each pass has a new builder over the same m_db, so the second meets the tables and rows
        // of the first. Doubled defaults would show as 2 users on pass 2.
        CNBServerDbBuilder builder(false);
        SetLocation(builder, kVendorPostgreSQL);
        ASSERT_TRUE(builder.BuildServerDb()) << Messages(builder);
        EXPECT_EQ(Count("SERVUSER"), "1");
        EXPECT_EQ(Count("SERVOPTN"), std::to_string(GetServerOptionTable().size()));
    }
}

TEST_F(CNBServerDbBuilderPg, AnUnknownVendorCreatesNothing) {
    CNBServerDbBuilder builder(false);
    // The same vendor 0 succeeds in the test over existing tables. Here there are none, so the
    // statement file is needed and the vendor matters.
    SetLocation(builder, 0);
    EXPECT_FALSE(builder.BuildServerDb());
    EXPECT_EQ(Messages(builder), "Invalid vendor type for server database table creation.");
    EXPECT_EQ(m_db.Query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                         "'public'"),
              "0");
}

TEST_F(CNBServerDbBuilderPg, AConnectionThatDoesNotOpenIsReported) {
    CNBServerDbBuilder builder(false);
    SetLocation(builder, kVendorPostgreSQL, "no_such_user");
    EXPECT_FALSE(builder.BuildServerDb());
    // Only the first line is fixed; what follows the line break is left open and printed if the
    // check fails.
    EXPECT_EQ(Messages(builder).rfind("Unable to initialize the connection object.\r\n", 0), 0u)
        << Messages(builder);
}

}  // namespace
