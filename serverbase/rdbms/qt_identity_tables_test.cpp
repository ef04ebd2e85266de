/*
 * Runs the version lock and the project table against a PostgreSQL test database and checks the
 * stored rows with plain SQL, so a write is not judged by the reading code alone. GoogleTest
 * builds a new fixture for each test, and the ids expected below count on tables that start empty.
 * Refusals are checked by their exact message and status.
 */
#include "serverbase/rdbms/qt_identity_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_identity_test {

class QtIdentityTablesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // that did not come up.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

TEST_F(QtIdentityTablesTest, TheProjectSchemaFileOpensTheConnectionWithItsOptions) {
    CQtDbConnection connection;
    connection.SetDriverName("QODBC");
    connection.SetDataSource(m_db.Pg().DataSource().c_str());
    connection.SetUserName(m_db.Pg().User().c_str());
    connection.SetPassword(m_db.Pg().Password().c_str());
    connection.SetConnectionName("QtIdentityTest", 0);
    ASSERT_TRUE(connection.Initialize()) << connection.GetErrorText().GetText();
    EXPECT_EQ(connection.GetOptions().m_nVendor, kVendorPostgreSQL);
}

// Walks through three states of the table: no row, a row with another version, and a row with an
// empty version.
TEST_F(QtIdentityTablesTest, TheOwnerLockChecksTheStoredVersion) {
    {
        CQtDbTblOwnershipLock empty;
        EXPECT_FALSE(empty.ObtainDatabaseLock(&m_db.Manager(), "7.0", nullptr, nullptr));
        EXPECT_STREQ(empty.GetLastErrorText().GetText(), "The OWNERLCK table is not valid.");
    }
    {
        CQtDbTblOwnershipLock builder;
        // InsertNewOwnerLockRecord does not initialise the table, so this must come first;
        // ObtainDatabaseLock does it on its own.
        ASSERT_TRUE(builder.Initialize(&m_db.Manager()));
        ASSERT_TRUE(builder.InsertNewOwnerLockRecord("6.0"));
        EXPECT_EQ(Query("SELECT IDRECORD, DbVersion FROM OWNERLCK"), "1|6.0");
    }
    CQtDbTblOwnershipLock older;
    int32_t status = 0;
    CNBString stored;
    EXPECT_FALSE(older.ObtainDatabaseLock(&m_db.Manager(), "7.0", &status, &stored));
    EXPECT_EQ(status, kLockStatusVersionMismatch);
    EXPECT_STREQ(stored.GetText(), "6.0");
    EXPECT_STREQ(older.GetLastErrorText().GetText(),
                 "Error opening database tables. Tables have a version of 6.0 but the server was "
                 "expecting a version of 7.0.");

    ASSERT_TRUE(m_db.Pg().Exec("UPDATE OWNERLCK SET DbVersion = ''"));
    CQtDbTblOwnershipLock blank;
    status = 0;
    EXPECT_TRUE(blank.ObtainDatabaseLock(&m_db.Manager(), "7.0", &status, &stored));
    EXPECT_EQ(status, 0);
    // The variable still held "6.0" from the refused attempt, so this also proves that an empty
    // version is written out to the caller.
    EXPECT_STREQ(stored.GetText(), "");
}

TEST_F(QtIdentityTablesTest, TheOwnerLockVersionIsCutToItsColumn) {
    CQtDbTblOwnershipLock builder;
    ASSERT_TRUE(builder.Initialize(&m_db.Manager()));
    // Twelve characters go in and the first ten come back, which is the width of the column.
    ASSERT_TRUE(builder.InsertNewOwnerLockRecord("7.0.12345678"));
    EXPECT_EQ(Query("SELECT DbVersion FROM OWNERLCK"), "7.0.123456");
}

TEST_F(QtIdentityTablesTest, ProjectsAreKeyedByTheirProjectId) {
    CQtDbTblNBProjects table;
    ASSERT_TRUE(table.Initialize(&m_db.Manager()));
    ASSERT_TRUE(table.OpenTable(false));
    CNBProjectInfo first;
    first.m_strName.Assign("Alpha");
    first.m_strUUID.Assign("{11111111-2222-3333-4444-555555555555}");
    first.m_strVersion.Assign("7.0");
    first.m_strServerUUID.Assign("{AAAAAAAA-2222-3333-4444-555555555555}");
    first.m_nServerDbId = -1;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&first, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 1);
    // The new id has to be copied into the record; with it, the later write of the same record
    // updates row 1 and adds no third row.
    first.m_nProjectId = id;
    CNBProjectInfo second;
    second.m_strUUID.Assign("{22222222-2222-3333-4444-555555555555}");
    ASSERT_TRUE(table.WriteRecordToDatabase(&second, id, 0));
    EXPECT_EQ(id, 2);
    // The server id -1 is stored as 4294967295, its unsigned 32-bit form, and the last check of
    // this test reads it back as -1.
    EXPECT_EQ(Query("SELECT PROJECTID, NBProjName, NBServDBID FROM NBPROJECTS ORDER BY 1"),
              "1|Alpha|4294967295\n2||4294967295");

    // An existing project is found by its project id and updated.
    first.m_strName.Assign("Renamed");
    ASSERT_TRUE(table.WriteRecordToDatabase(&first, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Query("SELECT NBProjName FROM NBPROJECTS WHERE PROJECTID = 1"), "Renamed");

    EXPECT_EQ(table.GetProjectIDByUUID("{22222222-2222-3333-4444-555555555555}"), 2);
    // One trailing blank is enough to miss, because the UUID is compared exactly.
    EXPECT_EQ(table.GetProjectIDByUUID("{22222222-2222-3333-4444-555555555555} "), 0);
    // Spliced into the statement, this text would turn the condition into one that holds for every
    // row; as a bound value it matches none.
    EXPECT_EQ(table.GetProjectIDByUUID("x' OR '1'='1"), 0);

    // The project list counts the rows of the table's own project id.
    table.SetProjectID(2);
    EXPECT_EQ(table.RecordCount(), 1);

    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(table.ReadAllRecordsIntoList(rows));
    // Both rows come back although the project id is set to 2, so reading the list is not narrowed
    // the way RecordCount is.
    ASSERT_EQ(rows.GetCount(), 2);
    CItemWithDBRecordId* record = nullptr;
    ASSERT_TRUE(rows.GetItemAt(1, &record));
    auto* read = dynamic_cast<CNBProjectInfo*>(record);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nProjectId, 1);
    EXPECT_STREQ(read->m_strName.GetText(), "Renamed");
    EXPECT_STREQ(read->m_strVersion.GetText(), "7.0");
    EXPECT_EQ(read->m_nServerDbId, -1);
}

}  // namespace qt_identity_test
