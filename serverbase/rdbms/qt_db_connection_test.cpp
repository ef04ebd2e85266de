/*
 * Runs CQtDbConnection against PostgreSQL databases through ODBC, with a few cases that fail
 * before a server is reached or need none. A test points a connection at a database holding the
 * options table, opens it with Initialize, and then often changes tables or options through the
 * database helper instead of the connection. Results are mostly read back through that same
 * helper, so they show what the server holds and not what the connection believes. Error and log
 * sentences are largely compared word for word, so a change of wording in the connection has to be
 * made here too. A log capture is created just before the call whose lines it checks.
 */
#include "serverbase/rdbms/qt_db_connection.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <string>
#include <thread>

#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/string_list.h"
#include "common/test_support.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace {

// Tests change these rows by IDRECORD, so 1 has to stay the vendor, 2 the forward-only flag and 3
// the UUID. The UUID starts empty so that the first open has to create one.
const char* const kOptionsSchema =
    "CREATE TABLE RDBMSOPTNS (IDRECORD INTEGER PRIMARY KEY, OptDesc VARCHAR(63), "
    "OptValue VARCHAR(255));"
    "INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL'), (2, 'Forward Only', 'N'), "
    "(3, 'ConnUUID', '')";

// The connection reaches the database as its superuser.
void ConfigureFor(CQtDbConnection& connection, const NBPgTestDatabase& database, const char* name) {
    // These calls only set the connection up; nothing opens before Initialize. A test can
    // therefore replace the login or the data source after this helper, as the refusal tests do.
    connection.SetDriverName("QODBC");
    connection.SetDataSource(database.DataSource().c_str());
    connection.SetUserName(database.User().c_str());
    connection.SetPassword(database.Password().c_str());
    connection.SetConnectionName(name, 0);
}

// A database with RDBMSOPTNS (vendor PostgreSQL, no UUID yet).
class QtDbConnectionTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without its database or its options table.
    void SetUp() override {
        ASSERT_TRUE(m_database.Ok()) << m_database.Error();
        ASSERT_TRUE(m_database.Exec(kOptionsSchema));
    }

    // The name matters only where a test looks at it: the number 0 is appended, so the default
    // becomes "TestConnection_0" when no open connection has that name.
    void Configure(CQtDbConnection& connection, const char* name = "TestConnection") {
        ConfigureFor(connection, m_database, name);
    }

    // Read through the helper, so the answer is the value stored in the table and not the copy the
    // connection keeps in its options.
    std::string StoredUUID() const {
        return m_database.Query("SELECT OptValue FROM RDBMSOPTNS WHERE IDRECORD = 3");
    }

    // GoogleTest builds a new fixture object for each test, so tables made by one test do not
    // reach the next. As a member it also outlives the connections declared in the test bodies,
    // which are closed first.
    NBPgTestDatabase m_database;
};

// Follows one connection through its whole life. GetDatabase answers null both before the first
// open and after Uninitialize, so callers have to open before they build a query on it.
TEST_F(QtDbConnectionTest, OpensReadsOptionsAndCloses) {
    CQtDbConnection connection;
    Configure(connection);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetDatabase(), nullptr);
    ASSERT_TRUE(connection.Initialize()) << connection.GetErrorText().GetText();
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_TRUE(connection.TestConnection()) << connection.GetErrorText().GetText();
    EXPECT_EQ(connection.GetOptions().m_nVendor, kVendorPostgreSQL);
    EXPECT_FALSE(connection.GetOptions().m_bForwardOnly);
    connection.Uninitialize();
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetDatabase(), nullptr);
    // Qt keeps connection names in a list for the whole process. An entry left behind would keep
    // the name taken for the next connection that asks for it.
    EXPECT_FALSE(QSqlDatabase::contains(connection.GetConnectionName().GetText()));
    // Testing a closed connection fails; it does not open it again.
    EXPECT_FALSE(connection.TestConnection());
}

TEST_F(QtDbConnectionTest, TransactionsCommitAndRollBackOnTheServer) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (A INTEGER)"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << connection.GetErrorText().GetText();
    // Asks for the database handle at each statement instead of keeping it, because GetDatabase is
    // also what sends waiting writes ahead of a new statement.
    auto insert = [&](int value) {
        QSqlQuery query(*connection.GetDatabase());
        return query.exec(QString("INSERT INTO T VALUES (%1)").arg(value));
    };
    // The counter belongs to the process and earlier tests may have raised it, so only the
    // difference from this reading can be checked.
    const int64_t commits = NBRdbmsCommits();
    ASSERT_TRUE(connection.StartTransaction());
    ASSERT_TRUE(insert(1));
    ASSERT_TRUE(connection.CommitTransaction());
    ASSERT_TRUE(connection.StartTransaction());
    ASSERT_TRUE(insert(2));
    ASSERT_TRUE(connection.RollbackTransaction());
    // Value 1 was committed and value 2 rolled back, so a single row is left.
    EXPECT_EQ(m_database.Query("SELECT A FROM T ORDER BY A"), "1");
    // Counted for the benchmarks: the commit, not the rollback.
    EXPECT_EQ(NBRdbmsCommits(), commits + 1);
}

// The first open fills the empty UUID, and a second connection has to adopt that value instead of
// making its own.
TEST_F(QtDbConnectionTest, AnEmptyUUIDIsCreatedOnceAndKept) {
    CQtDbConnection first;
    Configure(first);
    ASSERT_TRUE(first.Initialize()) << Text(first.GetErrorText());
    const std::string created = StoredUUID();
    EXPECT_EQ(Text(first.GetConnUUID()), created);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    ASSERT_EQ(created.size(), 38u);
    EXPECT_EQ(created.front(), '{');
    EXPECT_EQ(created.back(), '}');
    // A created UUID uses capital letters only. The comparison with an expected UUID is exact, so
    // the case of the letters is part of the value.
    EXPECT_EQ(created.find_first_of("abcdef"), std::string::npos) << created;

    // The first connection is still open here, so the second can see the UUID only if storing it
    // was already committed.
    CQtDbConnection second;
    Configure(second);
    ASSERT_TRUE(second.Initialize()) << Text(second.GetErrorText());
    EXPECT_EQ(Text(second.GetConnUUID()), created);
    EXPECT_EQ(StoredUUID(), created);
}

// A UUID already in the table is neither rewritten nor turned into capitals, and an expected UUID
// that differs only in case counts as another database.
TEST_F(QtDbConnectionTest, AStoredUUIDIsTakenAsItIsAndComparedExactly) {
    const std::string stored = "{1b4e28ba-2fa1-11d2-883f-b9a761bde3fb}";
    ASSERT_TRUE(
        m_database.Exec("UPDATE RDBMSOPTNS SET OptValue = '" + stored + "' WHERE IDRECORD = 3"));
    CQtDbConnection same;
    Configure(same);
    same.SetExpectedConnUUID(stored.c_str());
    ASSERT_TRUE(same.Initialize()) << Text(same.GetErrorText());
    EXPECT_EQ(Text(same.GetConnUUID()), stored);
    EXPECT_EQ(StoredUUID(), stored);

    // Captured from here on, so that the log holds nothing but the refusal of the connection
    // below.
    nb_log_test::LogCapture log;
    CQtDbConnection upper;
    Configure(upper);
    upper.SetExpectedConnUUID("{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}");
    EXPECT_FALSE(upper.Initialize());
    EXPECT_FALSE(upper.IsOpen());
    const std::string refused = "The server failed to initialize a connection for " +
                                m_database.DataSource() +
                                ". The destination RDBMS database was changed in the ODBC manager.";
    EXPECT_EQ(Text(upper.GetErrorText()), refused);
    // Initialize without arguments logs its failure, and the refusal appears exactly once, with
    // the same sentence as the error text behind the prefix "1 ".
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"1 " + refused});
}

// Replacing the stored UUID behind an open connection stands for a data source that was pointed at
// another database.
TEST_F(QtDbConnectionTest, AnotherDatabaseBehindTheDataSourceIsRefused) {
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    ASSERT_TRUE(
        m_database.Exec("UPDATE RDBMSOPTNS SET OptValue = '{00000000-0000-0000-0000-000000000001}' "
                        "WHERE IDRECORD = 3"));
    // The session itself still works here. The test fails because it reads the UUID again and
    // finds a value other than the one read at open.
    EXPECT_FALSE(connection.TestConnection());
    EXPECT_EQ(Text(connection.GetErrorText()),
              "The server failed to test a connection for " + m_database.DataSource() +
                  ". The destination RDBMS database was changed in the ODBC manager.");
    // Re-opening keeps the UUID first seen.
    EXPECT_FALSE(connection.Initialize(true, false));
    // An emptied value passes the test.
    ASSERT_TRUE(m_database.Exec("UPDATE RDBMSOPTNS SET OptValue = '' WHERE IDRECORD = 3"));
    // Without the UUID check the open is not refused, although the table no longer holds the UUID
    // this connection saw first.
    ASSERT_TRUE(connection.Initialize(false, false));
    EXPECT_TRUE(connection.TestConnection()) << Text(connection.GetErrorText());
}

TEST_F(QtDbConnectionTest, OptionsAreReadOrRefused) {
    // The vendor and the flag are compared only for cases that open, so the 0 and false in the
    // failing cases are fillers.
    struct Case {
        const char* setup;
        const char* failure;  // null: opens
        int16_t vendor;
        bool forwardOnly;
    };
    // Trailing blanks are cut before the vendor is compared, so 'Oracle  ' opens, while 'sql
    // server' is refused for its case. Only a capital 'Y' sets the forward-only flag; 'y' leaves
    // it false. A missing UUID row does not stop the open, but a missing vendor row does. An empty
    // options table and a dropped one give the same sentence.
    const Case cases[] = {
        {"", nullptr, kVendorPostgreSQL, false},
        {"UPDATE RDBMSOPTNS SET OptValue = 'SQL Server' WHERE IDRECORD = 1;"
         "UPDATE RDBMSOPTNS SET OptValue = 'Y' WHERE IDRECORD = 2",
         nullptr, kVendorSQLServer, true},
        {"UPDATE RDBMSOPTNS SET OptValue = 'Oracle  ' WHERE IDRECORD = 1;"
         "UPDATE RDBMSOPTNS SET OptValue = 'y' WHERE IDRECORD = 2",
         nullptr, kVendorOracle, false},
        {"DELETE FROM RDBMSOPTNS WHERE IDRECORD = 3", nullptr, kVendorPostgreSQL, false},
        {"UPDATE RDBMSOPTNS SET OptValue = 'sql server' WHERE IDRECORD = 1",
         "An unsupported vendor type was encountered in the RDBMSOPTNS table.", 0, false},
        {"DELETE FROM RDBMSOPTNS WHERE IDRECORD = 1",
         "An unsupported vendor type was encountered in the RDBMSOPTNS table.", 0, false},
        {"DELETE FROM RDBMSOPTNS", "The RDBMSOPTNS table was missing or invalid.", 0, false},
        {"DROP TABLE RDBMSOPTNS", "The RDBMSOPTNS table was missing or invalid.", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // A database for each case, because the setups delete rows or drop the table and would
        // spoil the cases after them.
        NBPgTestDatabase database;
        ASSERT_TRUE(database.Ok()) << database.Error();
        ASSERT_TRUE(database.Exec(kOptionsSchema));
        if (*c.setup != '\0') {
            ASSERT_TRUE(database.Exec(c.setup));
        }
        CQtDbConnection connection;
        ConfigureFor(connection, database, "Options");
        nb_log_test::LogCapture log;
        // The second argument turns logging off, so the log has to stay empty for refused opens as
        // well.
        const bool opened = connection.Initialize(true, false);
        EXPECT_TRUE(log.Lines().empty());
        if (c.failure == nullptr) {
            ASSERT_TRUE(opened) << Text(connection.GetErrorText());
            EXPECT_EQ(connection.GetOptions().m_nVendor, c.vendor);
            EXPECT_EQ(connection.GetOptions().m_bForwardOnly, c.forwardOnly);
            // Holds also for the case whose UUID row was deleted: the connection still ends up
            // with a full UUID of 38 characters.
            EXPECT_EQ(connection.GetConnUUID().GetLength(), 38);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(Text(connection.GetErrorText()),
                  "The server was unable to initialize the "
                  "connection: " +
                      database.DataSource() + ".  " + c.failure);
        // Both readers are called directly after the refused open. They give the bare sentence,
        // while Initialize puts the data source and its own introduction in front of it.
        CRDBMSOptions options;
        // The old text has to vanish here, whereas "Before. " below has to stay in front: one
        // method replaces its text and the other appends to it.
        CNBString errorText("old");
        EXPECT_FALSE(connection.ReadRDBMSOptions(options, errorText, false));
        EXPECT_EQ(Text(errorText), c.failure);
        CNBString message("Before. ");
        EXPECT_FALSE(connection.LoadRDBMSOptions(message));
        EXPECT_EQ(Text(message), std::string("Before. ") + c.failure);
    }
}

// The configured name is only a wish. Opening settles the final one, so GetConnectionName has to
// be read after Initialize by code that needs the name in use.
TEST_F(QtDbConnectionTest, NamesTakenAmongQtConnectionsGetASuffix) {
    CQtDbConnection a;
    CQtDbConnection b;
    CQtDbConnection c;
    for (CQtDbConnection* connection : {&a, &b, &c}) {
        Configure(*connection, "NameTest");
        ASSERT_TRUE(connection->Initialize()) << Text(connection->GetErrorText());
    }
    EXPECT_EQ(Text(a.GetConnectionName()), "NameTest_0");
    EXPECT_EQ(Text(b.GetConnectionName()), "NameTest_0_1");
    EXPECT_EQ(Text(c.GetConnectionName()), "NameTest_0_2");
    // Closing frees "NameTest_0", and the next connection takes it back instead of going on to
    // "NameTest_0_3", even though the names with suffixes 1 and 2 are still in use.
    a.Uninitialize();
    CQtDbConnection d;
    Configure(d, "NameTest");
    ASSERT_TRUE(d.Initialize()) << Text(d.GetErrorText());
    EXPECT_EQ(Text(d.GetConnectionName()), "NameTest_0");
    // Closing and opening neighbours with similar names leaves this connection's own handle
    // working.
    EXPECT_TRUE(b.TestConnection());
}

TEST_F(QtDbConnectionTest, AConnectionOpenedOnOneThreadAnswersOnAnother) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7)"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    int value = 0;
    bool tested = false;
    // The results go into plain variables and are checked after the join. The join also orders the
    // two threads' accesses, so no lock is needed; the main thread does not touch the connection
    // in the meantime.
    std::thread other([&] {
        tested = connection.TestConnection();
        QSqlQuery query(*connection.GetDatabase());
        if (query.exec("SELECT A FROM T") && query.next()) {
            value = query.value(0).toInt();
        }
        // The results of the transaction calls are not looked at here. The read after the join
        // does it for them, since 8 appears there only if the insert was committed.
        connection.StartTransaction();
        QSqlQuery insert(*connection.GetDatabase());
        insert.exec("INSERT INTO T VALUES (8)");
        connection.CommitTransaction();
    });
    other.join();
    EXPECT_TRUE(tested) << Text(connection.GetErrorText());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(m_database.Query("SELECT A FROM T ORDER BY A"), "7\n8");
}

TEST_F(QtDbConnectionTest, FindMissingTablesMatchesWholeNames) {
    CQtDbConnection connection;
    Configure(connection);
    int32_t present = -1;
    // One entry is null and is skipped, neither present nor missing. "defects" is in small letters
    // to show that case does not matter.
    const char* const names[] = {"USERS", "USERSET", nullptr, "defects", "RDBMSOPTNS"};
    // A closed connection makes this call fail, unlike FindExistingTables, which answers true.
    EXPECT_FALSE(connection.FindMissingTables(names, 5, present, nullptr));  // not open
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    // USERSET and OTHERUSERS both contain USERS without being it, so USERS still has to be
    // reported as missing. The tables are made after the open, so the search has to see the
    // database as it is now.
    ASSERT_TRUE(
        m_database.Exec("CREATE TABLE USERSET (A INTEGER); CREATE TABLE DEFECTS (A "
                        "INTEGER); CREATE TABLE OTHERUSERS (A INTEGER)"));
    CNBStringList missing;
    ASSERT_TRUE(connection.FindMissingTables(names, 5, present, &missing));
    // USERSET, DEFECTS and RDBMSOPTNS are present and USERS is not; with the null entry that
    // accounts for the 5 names.
    EXPECT_EQ(present, 3);
    EXPECT_EQ(Texts(missing), std::vector<std::string>{"USERS"});
    EXPECT_TRUE(connection.FindMissingTables(names, 5, present, nullptr));
    // A null array or a count of 0 is a failure here, not an empty success.
    EXPECT_FALSE(connection.FindMissingTables(nullptr, 5, present, &missing));
    EXPECT_FALSE(connection.FindMissingTables(names, 0, present, &missing));

    ASSERT_TRUE(m_database.Exec("DROP TABLE USERSET, DEFECTS, OTHERUSERS, RDBMSOPTNS"));
    CNBStringList none;
    // With these tables gone the call succeeds and counts 0 present, yet lists nothing as missing.
    // A caller has to look at the count too, since an empty list alone does not mean that the
    // tables exist.
    ASSERT_TRUE(connection.FindMissingTables(names, 5, present, &none));
    EXPECT_EQ(present, 0);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(QtDbConnectionTest, FindExistingTablesCountsWholeNamesAndLogsNamesSeveralContain) {
    CQtDbConnection connection;
    Configure(connection);
    int32_t found = -1;
    const char* const names[] = {"USERS", nullptr, "defects", "EVENTS"};
    CNBStringList list;
    // A closed connection answers true and leaves the count at the caller's -1. The return value
    // alone does not tell that a search took place, so the count needs a start value.
    EXPECT_TRUE(connection.FindExistingTables(names, 4, found, &list));  // not open
    EXPECT_EQ(found, -1);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    ASSERT_TRUE(
        m_database.Exec("CREATE TABLE USERS (A INTEGER); CREATE TABLE USERSET (A INTEGER); "
                        "CREATE TABLE DEFECTS (A INTEGER); CREATE TABLE OLDDEFECTS (A INTEGER); "
                        "CREATE TABLE DEFECTEVENTS (A INTEGER)"));
    // Put in to show that the list is emptied before the result goes in.
    list.AddText("left over");
    nb_log_test::LogCapture log;
    ASSERT_TRUE(connection.FindExistingTables(names, 4, found, &list));
    // USERS and DEFECTS once though other names contain them too; EVENTS
    // only inside another name.
    EXPECT_EQ(found, 2);
    // Names come back as the caller wrote them, so "defects" stays in small letters although it
    // was matched without regard to case.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"USERS", "defects"}));
    const std::string several =
        "4 While trying to find existing tables, more than one matching table was returned!";
    // Two lines, one for USERS (in USERS and USERSET) and one for DEFECTS (in DEFECTS and
    // OLDDEFECTS). EVENTS is contained in DEFECTEVENTS alone, so it adds no line.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{several, several}));
    // A count of 0 succeeds without touching the result, which still holds the 2 from the call
    // before.
    EXPECT_TRUE(connection.FindExistingTables(names, 0, found, nullptr));
    EXPECT_EQ(found, 2);
}

TEST_F(QtDbConnectionTest, StatementFilesRunInOrderAndReportEachFailure) {
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    NBTempFolder folder;
    const std::string path = folder.Path("create.sql");
    // The second statement begins after the first ";", so its "\r\n" turns into the two leading
    // blanks expected in the message. The pieces between the following semicolons are empty or
    // blank and have to be skipped without a message.
    WriteWholeFile(path,
                   "CREATE TABLE A (X INTEGER);\r\nINSERT INTO\nNOPE VALUES (1)  ;;\n"
                   "  ;CREATE TABLE B (X INTEGER);\r\n  \n");
    // Line ends become blanks; only trailing blanks are cut.
    const std::string prefix =
        "The following SQL command: '  INSERT INTO NOPE VALUES (1)' "
        "returned the following error: '";
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        // The round before left its tables behind, and creating A again would add a second
        // failure.
        ASSERT_TRUE(m_database.Exec("DROP TABLE IF EXISTS A, B"));
        CNBStringList messages;
        EXPECT_FALSE(connection.ExecuteSQLStatementFile(path.c_str(), stop, messages));
        const std::vector<std::string> texts = Texts(messages);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, prefix.size()), prefix);
        // PostgreSQL folds unquoted names to small letters. The statement itself says NOPE, so
        // finding "nope" shows that the server's own error text is part of the message.
        EXPECT_NE(texts[0].find("nope"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].substr(texts[0].size() - 3), "'\r\n");
        // Table A stays after the failure in both rounds, so a failing statement does not undo
        // those before it. B exists only when the run goes on past the failure.
        EXPECT_EQ(m_database.Query("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM "
                                   "pg_tables WHERE tablename IN ('a', 'b')"),
                  stop ? "a" : "a,b");
    }
    // The last statement has no ";" after it and still has to run.
    WriteWholeFile(path, "CREATE TABLE C (X INTEGER);\nINSERT INTO C VALUES (1)\n");
    CNBStringList messages;
    EXPECT_TRUE(connection.ExecuteSQLStatementFile(path.c_str(), true, messages));
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_EQ(m_database.Query("SELECT X FROM C"), "1");

    const std::string absent = folder.Path("absent.sql");
    // A file that cannot be read gives false and one message, even when the caller did not ask to
    // stop at the first failure.
    EXPECT_FALSE(connection.ExecuteSQLStatementFile(absent.c_str(), false, messages));
    EXPECT_EQ(Texts(messages),
              std::vector<std::string>{"Unable to load the sql statement file: " + absent});
}

// One row through a cursor on the connection: the columns named and their
// values, the rows written answered; with a failure report it may wait.
int InsertRow(CQtDbConnection& connection, const char* table,
              const std::vector<std::pair<const char*, QVariant>>& values,
              const CQtDbConnection::WriteFailed& failed = {}) {
    CHVQSqlCursor cursor(table, &connection, true, QSqlRecord());
    QSqlRecord* row = cursor.PrimeInsert();
    // Clearing the flags first leaves only the columns named by the caller in the INSERT. The
    // others are not sent as nulls but left to the database.
    CHVQSqlCursor::SetGeneratedFlags(row, false);
    for (const auto& [column, value] : values) {
        // Setting an unknown field on a QSqlRecord does nothing, so the write would go out without
        // the value. The -1 makes the caller's comparison with 1 fail instead.
        if (row->indexOf(column) < 0) {
            return -1;
        }
        row->setValue(column, value);
        row->setGenerated(column, true);
    }
    return cursor.Insert(true, failed);
}

TEST_F(QtDbConnectionTest, KeptColumnsAndStatementsFollowTheSchemaTheConnectionChanges) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (IDRECORD BIGINT PRIMARY KEY, A VARCHAR(10))"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    // The same statement again, with the new values bound.
    ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", 1}, {"A", "one"}}), 1);
    ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", 2}, {"A", "two"}}), 1);
    EXPECT_EQ(m_database.Query("SELECT IDRECORD || A FROM T ORDER BY 1"), "1one\n2two");

    NBTempFolder folder;
    const std::string path = folder.Path("upgrade.sql");
    // The new table has B in front of A, so columns kept from before would lack B and have A in
    // the wrong place. The change runs through the connection itself, which is how it can know
    // that what it kept is out of date.
    WriteWholeFile(path,
                   "DROP TABLE T;\nCREATE TABLE T (IDRECORD BIGINT PRIMARY KEY, B VARCHAR(10), "
                   "A VARCHAR(10))\n");
    CNBStringList messages;
    ASSERT_TRUE(connection.ExecuteSQLStatementFile(path.c_str(), true, messages));
    // Writing B works only if the columns were asked for again; with the old ones InsertRow would
    // answer -1.
    ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", 3}, {"A", "three"}, {"B", "new"}}), 1);
    // Names the same columns as the first two inserts, whose statement was prepared for the table
    // since dropped.
    ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", 4}, {"A", "four"}}), 1);
    EXPECT_EQ(m_database.Query("SELECT IDRECORD || A || coalesce(B, '-') FROM T ORDER BY 1"),
              "3threenew\n4four-");
}

TEST_F(QtDbConnectionTest, DeferredWritesWaitForTheNextStatementAndKeepTheirValues) {
    ASSERT_TRUE(m_database.Exec(
        "CREATE TABLE T (IDRECORD BIGINT PRIMARY KEY, A VARCHAR(40), D TIMESTAMP, B BYTEA, "
        "N INTEGER)"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    std::vector<std::string> failures;
    // Shared by the deferred writes of both rounds; it has to stay uncalled, which is checked at
    // the end.
    const auto failed = [&](const QSqlError& error) {
        failures.push_back(error.databaseText().toStdString());
    };
    // Outside a transaction nothing waits.
    connection.DeferWrites();
    EXPECT_FALSE(connection.IsDeferringWrites());
    const QDateTime stamp(QDate(2026, 3, 1), QTime(12, 30, 5), Qt::UTC);
    // The length is given because the first byte is zero and would otherwise end the text. The
    // bytes 00, 01, ff and the quote mark 27 come back below as 0001ff27.
    const QByteArray bytes("\0\x01\xff'", 4);
    // The second round runs the statements the first prepared on the server.
    for (int base : {0, 10}) {
        SCOPED_TRACE(base);
        // The transaction has to start first: DeferWrites has no effect outside one, as shown
        // above.
        ASSERT_TRUE(connection.StartTransaction());
        connection.DeferWrites();
        ASSERT_TRUE(connection.IsDeferringWrites());
        // The text holds a quote, semicolons and comment marks, to show that it arrives as one
        // value when several statements share a message. The answer is 1 although nothing was sent
        // yet, because a waiting write counts as one row written.
        ASSERT_EQ(InsertRow(connection, "T",
                            {{"IDRECORD", base + 1},
                             {"A", "it's; DROP TABLE T; --"},
                             {"D", stamp},
                             {"B", bytes},
                             {"N", QVariant()}},
                            failed),
                  1);
        ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", base + 2}, {"A", "two"}}, failed), 1);
        ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", base + 4}, {"A", "four"}}, failed), 1);
        // Nothing reached the server yet; a read on the connection sends them first.
        EXPECT_EQ(m_database.Query("SELECT count(*) FROM T"), base == 0 ? "0" : "4");
        CHVQSqlCursor cursor("T", &connection, true, QSqlRecord());
        // The bound keeps the second round from counting the rows of the first, so both rounds see
        // the three rows 1, 2 and 4 above their base.
        cursor.SetFilter({}, {"IDRECORD > ?", {base}});
        ASSERT_TRUE(cursor.Select());
        int seen = 0;
        for (bool row = cursor.First(); row; row = cursor.Next()) {
            ++seen;
        }
        EXPECT_EQ(seen, 3);
        // The read sent the waiting writes but did not end the deferral, so this row waits again
        // until SendDeferredWrites.
        ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", base + 3}, {"A", "three"}}, failed), 1);
        EXPECT_TRUE(connection.SendDeferredWrites());
        EXPECT_FALSE(connection.IsDeferringWrites());
        ASSERT_TRUE(connection.CommitTransaction());
    }
    EXPECT_TRUE(failures.empty());
    // A dash stands for null, both for columns that were not named and for N, which was bound to
    // an empty QVariant.
    EXPECT_EQ(
        m_database.Query("SELECT IDRECORD || '|' || A || '|' || coalesce(to_char(D, 'YYYY-MM-DD "
                         "HH24:MI:SS'), '-') || '|' || coalesce(encode(B, 'hex'), '-') || '|' || "
                         "coalesce(N::text, '-') FROM T ORDER BY IDRECORD"),
        "1|it's; DROP TABLE T; --|2026-03-01 12:30:05|0001ff27|-\n2|two|-|-|-\n3|three|-|-|-\n"
        "4|four|-|-|-\n11|it's; DROP TABLE T; --|2026-03-01 12:30:05|0001ff27|-\n"
        "12|two|-|-|-\n13|three|-|-|-\n14|four|-|-|-");
}

// Three writes deferred, the second failing: it alone is told, through its
// own report, and the deferral ends. A refused write leaves the first
// written and the third not run, as without the deferral; a write of no row
// is found only once all three ran.
TEST_F(QtDbConnectionTest, AFailingDeferredWriteIsToldThroughItsOwnReport) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (IDRECORD BIGINT PRIMARY KEY, A VARCHAR(10))"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    const QString insert = "INSERT INTO T (IDRECORD, A) VALUES (?, ?)";
    // The text in told has to occur in the reported error. It is empty for the update, because
    // there the server reports no error, and an empty text is found in any string.
    struct Case {
        const char* name;
        QString second;
        std::vector<QVariant> values;
        const char* told;
        const char* stored;
    };
    const Case cases[] = {
        {"a key taken",
         insert,
         {1, "again"},
         "duplicate key value violates unique constraint",
         "1one"},
        {"an update of no row",
         "UPDATE T SET A = ? WHERE IDRECORD = ?",
         {"none", 99},
         "",
         "1one\n3three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_database.Exec("DELETE FROM T"));
        std::vector<std::pair<int, std::string>> told;
        // Makes a report that remembers which write it belongs to. The number is captured by value
        // because the inner function is called long after this one has returned.
        const auto report = [&](int write) {
            return [&told, write](const QSqlError& error) {
                told.emplace_back(write, error.databaseText().toStdString());
            };
        };
        ASSERT_TRUE(connection.StartTransaction());
        connection.DeferWrites();
        connection.QueueWrite(insert, {1, "one"}, report(1));
        connection.QueueWrite(c.second, c.values, report(2));
        connection.QueueWrite(insert, {3, "three"}, report(3));
        EXPECT_FALSE(connection.SendDeferredWrites());
        EXPECT_FALSE(connection.IsDeferringWrites());
        // Exactly one report, from write 2. The third write is not told even in the first case,
        // where it did not run at all.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, 2);
        EXPECT_NE(told[0].second.find(c.told), std::string::npos) << told[0].second;
        // An error normally makes PostgreSQL refuse the rest of a transaction. That this commit
        // succeeds and keeps row 1 shows that the refused write was undone on its own.
        ASSERT_TRUE(connection.CommitTransaction());
        EXPECT_EQ(m_database.Query("SELECT IDRECORD || A FROM T ORDER BY 1"), c.stored);
    }
    // One still waiting at the commit that fails there makes it a rollback.
    ASSERT_TRUE(m_database.Exec("DELETE FROM T"));
    ASSERT_TRUE(connection.StartTransaction());
    connection.DeferWrites();
    int toldAtCommit = 0;
    // Both writes share the key 5, so the second is bound to be refused, but only once the commit
    // sends them.
    connection.QueueWrite(insert, {5, "five"}, [&](const QSqlError&) { ++toldAtCommit; });
    connection.QueueWrite(insert, {5, "again"}, [&](const QSqlError&) { ++toldAtCommit; });
    EXPECT_FALSE(connection.CommitTransaction());
    EXPECT_EQ(toldAtCommit, 1);
    // Not even the first row 5 is kept. This differs from a failure in SendDeferredWrites, after
    // which the caller may still commit what was written.
    EXPECT_EQ(m_database.Query("SELECT count(*) FROM T"), "0");
}

TEST_F(QtDbConnectionTest, AConnectionTheServerDroppedPreparesItsStatementsAgainWhenReopened) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (IDRECORD BIGINT PRIMARY KEY, A VARCHAR(10))"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    ASSERT_EQ(InsertRow(connection, "T", {{"IDRECORD", 1}, {"A", "one"}}), 1);
    // Has to run on the connection under test, since the process id wanted is that of its own
    // server session.
    QSqlQuery backend(*connection.GetDatabase());
    ASSERT_TRUE(backend.exec("SELECT pg_backend_pid()") && backend.next());
    // The second argument makes the server wait up to 30000 milliseconds for the session to end,
    // so the test below does not meet one that is still closing.
    ASSERT_TRUE(NBRunPsql("postgres", "SELECT pg_terminate_backend(" +
                                          backend.value(0).toString().toStdString() + ", 30000)"));
    // Lets go of the result that belongs to the ended session before the connection is opened
    // again.
    backend = QSqlQuery();
    // As the pool does: the test fails and the connection opens again, its
    // kept insert never having run on the dead session.
    EXPECT_FALSE(connection.TestConnection());
    // Opens again without an Uninitialize in between, on the same object and with the same
    // settings.
    ASSERT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    // A prepared statement lives only as long as its server session, so the kept insert has to be
    // prepared anew here.
    EXPECT_EQ(InsertRow(connection, "T", {{"IDRECORD", 2}, {"A", "two"}}), 1);
    EXPECT_EQ(m_database.Query("SELECT IDRECORD || A FROM T ORDER BY 1"), "1one\n2two");
}

TEST_F(QtDbConnectionTest, DataSourcesThatAreConnectionStringsAreRefused) {
    NBTempFolder registry;
    // Points the machine registry at an empty temporary folder, so the setting is absent at first
    // and the value written later does not touch the real one.
    NBScopedEnv machine(kNBRegistryMachineEnv, registry.Path("m"));
    const std::string port = NBPgCluster::Get()->m_strPort;
    const std::string direct = "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=" + port +
                               ";Database=" + m_database.Name();
    // The entries cover the refused marks one by one or together. The ones in small or mixed
    // letters show that the words are matched without regard to case.
    const std::string hostile[] = {
        direct,
        m_database.DataSource() + ";DRIVER=/tmp/evil.so",
        "driver=/tmp/evil.so",
        "FileDsn=/tmp/evil",
        "evil.DSN",
        "a{b",
        "a}b",
    };
    for (const std::string& dataSource : hostile) {
        SCOPED_TRACE(dataSource);
        CQtDbConnection connection;
        Configure(connection);
        connection.SetDataSource(dataSource.c_str());
        nb_log_test::LogCapture log;
        EXPECT_FALSE(connection.Initialize());
        EXPECT_FALSE(connection.IsOpen());
        const std::string refused =
            "Unable to open the database connection because the data source name holds ';', "
            "'{', '}', \"DRIVER=\", \"FILEDSN=\" or \".dsn\", and the server setting "
            "AllowRDBMSConnectionStrings does not allow connection strings.";
        EXPECT_EQ(Text(connection.GetErrorText()), refused);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 " + refused});
    }
    // The setting is read at the open, so writing it now is enough for the connection below; the
    // string it takes is the first of those just refused.
    CNBRegistry settings(NBProgram::kIssueServer);
    ASSERT_TRUE(settings.SetValue("AllowRDBMSConnectionStrings", "1", 0));
    CQtDbConnection allowed;
    Configure(allowed);
    allowed.SetDataSource(direct.c_str());
    nb_log_test::LogCapture log;
    ASSERT_TRUE(allowed.Initialize()) << Text(allowed.GetErrorText());
    // Texts name a connection string without its content.
    ASSERT_TRUE(m_database.Exec("DROP TABLE RDBMSOPTNS"));
    EXPECT_FALSE(allowed.TestConnection());
    EXPECT_EQ(Text(allowed.GetErrorText()).find(direct), std::string::npos);
    EXPECT_NE(Text(allowed.GetErrorText()).find("(connection string)"), std::string::npos);
}

// A name or password is quoted as a whole in the connection text, so characters that would end a
// value there have to remain part of it.
TEST_F(QtDbConnectionTest, UserNamesAndPasswordsStayOneValue) {
    // A role of the test's own whose password holds what would end a value.
    const std::string role = m_database.Name() + "_role";
    const std::string password = "p}w;PORT=1;x";
    // Roles belong to the whole server and not to one database. The name is therefore built from
    // the test database's name, and the role is dropped by hand at the end.
    ASSERT_TRUE(
        m_database.Exec("CREATE ROLE " + role + " LOGIN SUPERUSER PASSWORD 'p}w;PORT=1;x'"));
    {
        CQtDbConnection connection;
        Configure(connection);
        connection.SetUserName(role.c_str());
        connection.SetPassword(password.c_str());
        EXPECT_TRUE(connection.Initialize()) << Text(connection.GetErrorText());
    }
    struct Case {
        const char* user;
        const char* password;
    };
    // Unquoted, each of these would add a keyword after the login. A null user keeps the one that
    // Configure set, so that only the password is under test.
    const Case cases[] = {
        {"x;DRIVER=/tmp/evil.so", "whatever"},
        {"x;Port=1", "whatever"},
        {"x}; Servername=10.255.255.1", "whatever"},
        {nullptr, "x;Port=1"},
        {nullptr, "x};Port=1;PWD={y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user != nullptr ? c.user : c.password);
        CQtDbConnection connection;
        Configure(connection);
        if (c.user != nullptr) {
            connection.SetUserName(c.user);
        }
        connection.SetPassword(c.password);
        EXPECT_FALSE(connection.Initialize(true, false));
        // The server this data source names refused the login: no other
        // library, port or host took part.
        const std::string error = Text(connection.GetErrorText());
        // The configured port together with a refused login shows that the whole text was taken as
        // a login. Another port or host would have given a connection error instead.
        EXPECT_NE(error.find("port " + NBPgCluster::Get()->m_strPort +
                             " failed: FATAL:  password authentication failed"),
                  std::string::npos)
            << error;
    }
    ASSERT_TRUE(NBRunPsql("postgres", "DROP ROLE " + role));
}

TEST_F(QtDbConnectionTest, ALoginHoldingDsnIsRefused) {
    // One login has the mark in the user name in capitals, the other in the password in small
    // letters, so both fields and both cases are covered.
    const char* const logins[][2] = {{"x.DSN", "whatever"}, {nullptr, "p.dsn"}};
    for (const auto& login : logins) {
        CQtDbConnection connection;
        Configure(connection);
        if (login[0] != nullptr) {
            connection.SetUserName(login[0]);
        }
        connection.SetPassword(login[1]);
        EXPECT_FALSE(connection.Initialize(true, false));
        EXPECT_FALSE(connection.IsOpen());
        // The sentence is the connection's own and not a login error from the server, so the
        // refusal comes before the driver's answer.
        EXPECT_EQ(Text(connection.GetErrorText()),
                  "Unable to open the database connection because the user name or password "
                  "holds \".dsn\": Qt's ODBC driver would open the whole connection text as a "
                  "file data source instead of the data source named.");
    }
}

TEST_F(QtDbConnectionTest, AWrongPasswordIsNeitherShownNorLogged) {
    const std::string password = "Wr0ng-Secret-4711";
    CQtDbConnection connection;
    Configure(connection);
    connection.SetPassword(password.c_str());
    nb_log_test::LogCapture log;
    EXPECT_FALSE(connection.Initialize());
    EXPECT_FALSE(connection.IsOpen());
    const std::string error = Text(connection.GetErrorText());
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // how the error begins and leaves the driver's part open.
    EXPECT_EQ(error.rfind("Opening the database connection failed. ", 0), 0u) << error;
    EXPECT_EQ(error.find(password), std::string::npos);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The log line equals the error text, so the check above that the password is absent covers
    // the log as well.
    EXPECT_EQ(log.Lines()[0], "2 " + error);
    // The failed open left no Qt connection behind.
    EXPECT_FALSE(QSqlDatabase::contains(connection.GetConnectionName().GetText()));
}

TEST(QtDbConnectionDriverTest, AMissingDriverIsNamed) {
    struct Case {
        const char* driver;
        const char* shown;
    };
    for (const Case c :
         {Case{"QOCI", "Oracle Native"}, Case{"QOCI8", "Oracle Native"}, Case{"QNONE", "ODBC"}}) {
        // Where the driver is installed, the open would get further and fail for another reason,
        // so that case is left out.
        if (QSqlDatabase::drivers().contains(c.driver)) {
            continue;
        }
        CQtDbConnection connection;
        connection.SetDriverName(c.driver);
        connection.SetDataSource("any");
        connection.SetConnectionName("Driver", 0);
        nb_log_test::LogCapture log;
        EXPECT_FALSE(connection.Initialize());
        // Only the two Oracle names are shown as "Oracle Native"; the unknown QNONE is shown as
        // "ODBC".
        EXPECT_EQ(Text(connection.GetErrorText()),
                  std::string("Unable to locate the database driver ") + c.shown +
                      ". The plugin library may be missing or unsupported.  Make sure that the "
                      "RDBMS client libraries have been correctly installed.");
        // Nothing is logged here, although Initialize without arguments asks for failures to be
        // logged. The caller learns of it from the error text alone.
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(QtDbConnectionCharsetTest, PostgreSQLNeedsAUTF8Database) {
    struct Case {
        const char* encoding;
        bool unicode;
    };
    for (const Case c : {Case{"UTF8", true}, Case{"LATIN1", false}, Case{"SQL_ASCII", false}}) {
        SCOPED_TRACE(c.encoding);
        NBPgTestDatabase database(c.encoding);
        ASSERT_TRUE(database.Ok()) << database.Error();
        CQtDbConnection connection;
        ConfigureFor(connection, database, "Charset");
        // The options table is not created in these databases; with the UUID check off the
        // connection opens all the same.
        ASSERT_TRUE(connection.Initialize(false, false)) << Text(connection.GetErrorText());
        EXPECT_EQ(connection.IsUnicodeCharset(kVendorPostgreSQL), c.unicode);
        // The vendor is the caller's argument and not the one in the options. For SQL Server the
        // answer is true whatever the encoding of the database.
        EXPECT_TRUE(connection.IsUnicodeCharset(kVendorSQLServer));
        if (!c.unicode) {
            EXPECT_EQ(Text(connection.GetErrorText()),
                      std::string("The character set of of the target database (") + c.encoding +
                          ") is not one of the supported character sets (UTF8).  Please see your "
                          "database administrator about setting up a database with a valid "
                          "character set.");
        }
        // Not an Oracle database: the query fails.
        EXPECT_FALSE(connection.IsUnicodeCharset(kVendorOracle));
        // Only the beginning is compared, since the rest is the server's own error text.
        EXPECT_EQ(Text(connection.GetErrorText())
                      .rfind("The server was unable to determine the character set of the "
                             "target database.  The following error was returned: ",
                             0),
                  0u);
    }
}

}  // namespace

TEST(CRDBMSOptionsText, VendorTextsCompareExactly) {
    // The comparison is exact down to a trailing blank, so a text read from a padded column has to
    // be cut before it comes here. A null text counts as unknown.
    const std::pair<const char*, int16_t> cases[] = {
        {"", kVendorUnknown},       {"SQL Server", kVendorSQLServer},
        {"Oracle", kVendorOracle},  {"PostgreSQL", kVendorPostgreSQL},
        {"oracle", kVendorUnknown}, {"Oracle ", kVendorUnknown},
        {nullptr, kVendorUnknown},
    };
    for (const auto& [text, vendor] : cases) {
        CRDBMSOptions options;
        // Starts from a value that is no vendor code, so the unknown cases show that the field is
        // set to 0 and not just left alone.
        options.m_nVendor = 9;
        options.SetVendorFromText(text);
        EXPECT_EQ(options.m_nVendor, vendor) << (text != nullptr ? text : "null");
    }
    CRDBMSOptions options;
    // The three fields are moved off their defaults first; otherwise a Clear that did nothing
    // would pass as well.
    options.m_nVendor = kVendorOracle;
    options.m_bForwardOnly = true;
    options.m_strConnUUID.Assign("{X}");
    options.Clear();
    EXPECT_EQ(options.m_nVendor, kVendorUnknown);
    EXPECT_FALSE(options.m_bForwardOnly);
    EXPECT_TRUE(options.m_strConnUUID.IsEmpty());
}
