/*
 * Tests CQtDbConnection against a real PostgreSQL database reached through Qt's ODBC driver. The
 * fixture creates the options table, each test configures and opens its own connection, and the
 * results are checked on the connection object, in Qt's connection registry or by querying the
 * database through the fixture.
 */
#include "server/rdbms/qt_db_connection.h"

#include <gtest/gtest.h>

#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <string>
#include <thread>

#include "common/log_test_support.h"
#include "common/string_list.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace {

// The open test depends on these rows: 'PostgreSQL' must be read as kVendorPostgreSQL and 'N' as a
// false m_bForwardOnly.
const char* const kOptionsSchema =
    "CREATE TABLE RDBMSOPTNS (IDRECORD INTEGER PRIMARY KEY, OptDesc VARCHAR(63), "
    "OptValue VARCHAR(255));"
    "INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL'), (2, 'Forward Only', 'N'), "
    "(3, 'ConnUUID', '')";

// A database with RDBMSOPTNS (vendor PostgreSQL, no UUID yet).
class QtDbConnectionTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without its
    // database or schema.
    void SetUp() override {
        ASSERT_TRUE(m_database.Ok()) << m_database.Error();
        ASSERT_TRUE(m_database.Exec(kOptionsSchema));
    }

    // Only fills in the settings; the tests call Initialize themselves and can look at the state
    // before it.
    void Configure(CQtDbConnection& connection, const char* name = "TestConnection") {
        connection.SetDriverName("QODBC");
        connection.SetDataSource(m_database.DataSource().c_str());
        connection.SetUserName(m_database.User().c_str());
        connection.SetPassword(m_database.Password().c_str());
        connection.SetConnectionName(name, 0);
    }

    std::string StoredUUID() const {
        return m_database.Query("SELECT OptValue FROM RDBMSOPTNS WHERE IDRECORD = 3");
    }

    NBPgTestDatabase m_database;
};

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
    // Closing must also remove the name from Qt's global connection list, not just reset the
    // object's own pointer.
    EXPECT_FALSE(QSqlDatabase::contains(connection.GetConnectionName().GetText()));
    EXPECT_FALSE(connection.TestConnection());
}

TEST_F(QtDbConnectionTest, TransactionsCommitAndRollBackOnTheServer) {
    ASSERT_TRUE(m_database.Exec("CREATE TABLE T (A INTEGER)"));
    CQtDbConnection connection;
    Configure(connection);
    ASSERT_TRUE(connection.Initialize()) << connection.GetErrorText().GetText();
    // Runs on the connection under test, so each insert belongs to its open transaction. The query
    // object is gone before the commit or rollback.
    auto insert = [&](int value) {
        QSqlQuery query(*connection.GetDatabase());
        return query.exec(QString("INSERT INTO T VALUES (%1)").arg(value));
    };
    ASSERT_TRUE(connection.StartTransaction());
    ASSERT_TRUE(insert(1));
    ASSERT_TRUE(connection.CommitTransaction());
    ASSERT_TRUE(connection.StartTransaction());
    ASSERT_TRUE(insert(2));
    ASSERT_TRUE(connection.RollbackTransaction());
    // Asked through the fixture, not the tested connection: 1 was committed and 2 rolled back, so
    // only "1" may remain.
    EXPECT_EQ(m_database.Query("SELECT A FROM T ORDER BY A"), "1");
}

}  // namespace
