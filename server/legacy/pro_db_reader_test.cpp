#include "server/legacy/pro_db_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/users/user.h"
#include "tests/fixtures/legacy/test_reader.h"
#include "tests/support/temp_folder.h"

namespace nb_pro_db_reader_test {

using namespace nb_legacy_fixture;

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class NBProDbReaderDriver : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDir = m_temp.Root() + "/";
        WriteTestReaderDirectory(m_strDir, "6.0", {});
    }
    NBTempFolder m_temp;
    std::string m_strDir;
};

TEST_F(NBProDbReaderDriver, MissingNewerFilesAreToleratedOtherErrorsAreNot) {
    struct Case {
        const char* name;
        int32_t auditError;
        int32_t hyperlinkError;
        bool opened;
        int informationLines;
    };
    const Case cases[] = {
        {"6.0 without the audit log and hyperlinks", -64, -64, true, 2},
        {"a hyperlink file that cannot be read", 0, -5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestProDbReader reader(6, "6.0");
        reader.Table(kTestAuditLog).m_nOpenError = c.auditError;
        reader.Table(kTestHyperlinks).m_nOpenError = c.hyperlinkError;
        nb_log_test::LogCapture log;
        ASSERT_TRUE(reader.Initialize(m_strDir.c_str()));
        EXPECT_EQ(reader.OpenDatabaseTables(), c.opened);
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(Contains(lines,
                           "5 The AUDITLOG.NBT file was not found, therefore this appears to be a "
                           "6.0 project and not a 6.1 project; continuing conversion."),
                  c.informationLines > 0);
        EXPECT_EQ(Contains(lines,
                           "5 The HYPRLNK.NBT file was not found, therefore this appears to be a "
                           "6.0 project and not a 6.1 project; continuing conversion."),
                  c.informationLines > 0);
        // A dropped table is out of every later step's reach.
        if (c.opened) {
            EXPECT_TRUE(reader.ConvertAllAuditLogs(nullptr) == false);
            EXPECT_TRUE(Contains(log.Lines(),
                                 "2 Upgrading the Audit Log table failed due to a NULL table "
                                 "pointer."));
        }
        reader.CloseDatabaseTables();
        reader.UnitializeDatabaseTables();
    }
}

TEST_F(NBProDbReaderDriver, InitializeRefusesASecondCallAndAnotherVersion) {
    {
        CTestProDbReader reader(6, "6.0");
        nb_log_test::LogCapture log;
        ASSERT_TRUE(reader.Initialize(m_strDir.c_str()));
        EXPECT_FALSE(reader.Initialize(m_strDir.c_str()));
        EXPECT_TRUE(Contains(log.Lines(),
                             "2 Unable to initialize CVerIndependentNimbraProDB object because it "
                             "was already initialized."));
        reader.UnitializeDatabaseTables();
        // The lock is let go with the tables.
        CTestProDbReader again(6, "6.0");
        EXPECT_TRUE(again.Initialize(m_strDir.c_str()));
        again.UnitializeDatabaseTables();
    }
    CTestProDbReader reader(5, "5.0");
    nb_log_test::LogCapture log;
    EXPECT_FALSE(reader.Initialize(m_strDir.c_str()));
    EXPECT_TRUE(Contains(log.Lines(),
                         "2 Error opening database tables. Tables have a version of 6.0 but the "
                         "server was expecting a version of 5.0."));
    EXPECT_FALSE(reader.Initialize(nullptr));
}

TEST_F(NBProDbReaderDriver, ReadAllUsersSkipsDeletedRowsAndStopsAtABadOne) {
    CTestProDbReader reader(6, "6.0");
    reader.Table(kTestUsers).AddRow(3);
    reader.Table(kTestUsers).AddRow(4).bDeleted = true;
    reader.Table(kTestUsers).AddRow(5);
    ASSERT_TRUE(reader.Initialize(m_strDir.c_str()));
    ASSERT_TRUE(reader.OpenDatabaseTables());
    CUserList users;
    ASSERT_TRUE(reader.ReadAllUsersIntoList(users));
    ASSERT_EQ(users.GetCount(), 2u);
    EXPECT_NE(users.FindItemByRecordID(3), nullptr);
    EXPECT_EQ(users.FindItemByRecordID(4), nullptr);

    reader.Table(kTestUsers).AddRow(6).bUnreadable = true;
    nb_log_test::LogCapture log;
    CUserList more;
    EXPECT_FALSE(reader.ReadAllUsersIntoList(more));
    EXPECT_TRUE(Contains(log.Lines(),
                         "2 Upgrading user failed due to an error reading a record from the "
                         "database"));
    reader.CloseDatabaseTables();
    reader.UnitializeDatabaseTables();
}

TEST_F(NBProDbReaderDriver, FailedSixZeroWorkflowLeavesEveryOtherStepUndone) {
    CTestProDbReader reader(6, "6.0");
    reader.m_bWorkflowReadable = false;
    reader.Table(kTestUsers).AddRow(3);
    ASSERT_TRUE(reader.Initialize(m_strDir.c_str()));
    ASSERT_TRUE(reader.OpenDatabaseTables());
    nb_log_test::LogCapture log;
    EXPECT_FALSE(reader.ConvertAll(nullptr, nullptr, false, 0));
    EXPECT_EQ(*reader.GetCalls(), std::vector<std::string>{"ReadWorkflowDefinition"});
    EXPECT_TRUE(Contains(log.Lines(),
                         "2 Upgrading the workflow failed due to an error reading a record from "
                         "the database"));
    reader.CloseDatabaseTables();
    reader.UnitializeDatabaseTables();
}

TEST_F(NBProDbReaderDriver, CodeMapsNeedTheTargetWorkflow) {
    CTestProDbReader reader(3, "3.0e");
    int32_t id = 42;
    // Before the new project's workflow is read no event field is found.
    EXPECT_FALSE(reader.ConvertPre7FieldID(7, &id));
    EXPECT_EQ(id, 42);
    EXPECT_FALSE(reader.ConvertOldFieldCode(12, &id));
    EXPECT_EQ(id, 101);
    EXPECT_FALSE(reader.ConvertOldFieldCode(999, &id));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(reader.ConvertPre7FieldID(98, &id));
    EXPECT_EQ(id, 98);
    EXPECT_FALSE(reader.ConvertPre7FieldID(59, &id));
    EXPECT_EQ(id, 106);
    id = 5;
    EXPECT_FALSE(reader.MapOldStateCode(91, &id));
    EXPECT_EQ(id, 91);
    id = 5;
    EXPECT_TRUE(reader.MapOldStateCode(2, &id));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(reader.MapOldStateCode(7, &id));
    EXPECT_EQ(reader.FindMappedFieldItem(7, 0), 0);
    EXPECT_EQ(reader.FindMappedFieldItem(8, 3), 0);
}

}  // namespace nb_pro_db_reader_test
