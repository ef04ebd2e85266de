/*
 * Runs the identity tables against real database folders, with several connections and a forked
 * process competing for the same lock. Most tests first store a lock row and close that table,
 * then let another table object try to obtain the lock and check the result, the status, the
 * stored version and the error text together. The last test covers the project table, which
 * accepts writes without keeping rows.
 */
#include "serverbase/codebase/cb_identity_tables.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "model/serverdb/project_info.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_cbidentity_test {

using nb_cbtable_test::NativeDatabase;

TEST(CbIdentityLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblOwnershipLock>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblServerID>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblNBProjects>();
}

// A database whose OWNERLCK holds the given version, or no row.
void MakeOwnerLock(NativeDatabase& db, const char* version) {
    CCbDbTblOwnershipLock table;
    ASSERT_TRUE(table.Initialize(&db.Manager()));
    ASSERT_TRUE(table.CreateTable()) << table.GetLastErrorText().GetText();
    // A null version leaves the table created but empty, which is the "(no row)" case.
    if (version != nullptr) {
        ASSERT_TRUE(table.InsertNewOwnerLockRecord(version));
    }
    table.Flush();
    // Closed so that the lock under test can open the table exclusively itself.
    table.CloseTable();
}

TEST(CbOwnershipLockTest, TheStoredVersionIsComparedTrimmedAndExactly) {
    const struct {
        const char* stored;
        bool ok;
        const char* read;
    } cases[] = {
        {"7.0", true, "7.0"},    {"7.0 ", true, "7.0"},
        {"7.00", false, "7.00"}, {"7.0.1234567", false, "7.0.123456"},  // cut to the column's 10
        {nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(no row)");
        NativeDatabase db;
        ASSERT_TRUE(db.Ok());
        MakeOwnerLock(db, c.stored);
        CCbDbTblOwnershipLock lock;
        int32_t status = 0;
        // Starts with a stale text, so the empty result for a table without a row must come from
        // the call.
        CNBString stored("old");
        EXPECT_EQ(lock.ObtainDatabaseLock(&db.Manager(), kDatabaseFormatVersion, &status, &stored),
                  c.ok);
        EXPECT_STREQ(stored.GetText(), c.read);
        EXPECT_EQ(status, c.ok ? 0 : kLockStatusVersionMismatch);
        EXPECT_TRUE(lock.IsOpen());  // a mismatch leaves it open for the caller
        if (!c.ok) {
            EXPECT_EQ(std::string(lock.GetLastErrorText().GetText()),
                      std::string("Error opening database tables. Tables have a version of ") +
                          c.read + " but the server was expecting a version of 7.0.");
        }
    }
}

TEST(CbOwnershipLockTest, ASecondHolderIsRefusedInThisProcessAndAnother) {
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    MakeOwnerLock(db, "7.0");
    CCbDbTblOwnershipLock holder;
    // Both outputs are optional, so a caller that wants just the lock passes null for each.
    ASSERT_TRUE(holder.ObtainDatabaseLock(&db.Manager(), "7.0", nullptr, nullptr));

    NativeDatabase second(db.Folder(), true);
    ASSERT_TRUE(second.Ok());
    CCbDbTblOwnershipLock other;
    int32_t status = 0;
    CNBString stored("old");
    EXPECT_FALSE(other.ObtainDatabaseLock(&second.Manager(), "7.0", &status, &stored));
    EXPECT_EQ(status, kLockStatusOpenFailed);
    // The stored version was emptied before the open was refused, so "old" is gone although no row
    // was read.
    EXPECT_STREQ(stored.GetText(), "");
    // A search from position 0 that returns 0 is a prefix test; the rest of the message names the
    // file, which differs from run to run.
    EXPECT_EQ(std::string(other.GetLastErrorText().GetText())
                  .rfind("Unable to obtain an exclusive lock on database due to the following "
                         "error: Unable to open the data file ",
                         0),
              0u);
    // Initialised already: a second call fails at that step.
    EXPECT_FALSE(other.ObtainDatabaseLock(&second.Manager(), "7.0", &status, nullptr));
    EXPECT_STREQ(other.GetLastErrorText().GetText(),
                 "Error opening database due to CCbDbTblOwnershipLock initialization error");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes its own connection and leaves through _exit, which skips the destructors and
    // test teardown it inherited from the parent. Exit code 100 would mean it got the lock;
    // otherwise the code carries the lock status back.
    if (child == 0) {
        NativeDatabase reader(db.Folder(), true);
        CCbDbTblOwnershipLock lock;
        int32_t childStatus = 0;
        const bool ok = lock.ObtainDatabaseLock(&reader.Manager(), "7.0", &childStatus, nullptr);
        ::_exit(ok ? 100 : childStatus);
    }
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), kLockStatusOpenFailed);

    // Closing the holder's table is what gives the lock up, and the next attempt on the second
    // connection then succeeds.
    holder.CloseTable();
    CCbDbTblOwnershipLock after;
    EXPECT_TRUE(after.ObtainDatabaseLock(&second.Manager(), "7.0", nullptr, nullptr));
}

TEST(CbOwnershipLockTest, ReadOnlyReadersOpenShared) {
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    MakeOwnerLock(db, "6.1");
    db.Connection().Uninitialize();
    NativeDatabase first(db.Folder(), true);
    NativeDatabase second(db.Folder(), true);
    CCbDbTblOwnershipLock a;
    CCbDbTblOwnershipLock b;
    int32_t status = 0;
    CNBString stored;
    EXPECT_FALSE(a.ObtainDatabaseLock(&first.Manager(), "7.0", &status, &stored));
    EXPECT_EQ(status, kLockStatusVersionMismatch);
    // The first reader still has the table open here, since a mismatch does not close it. Getting
    // a mismatch again instead of a failed open shows that the two opens are shared.
    EXPECT_FALSE(b.ObtainDatabaseLock(&second.Manager(), "7.0", &status, &stored));
    EXPECT_EQ(status, kLockStatusVersionMismatch);
    EXPECT_STREQ(stored.GetText(), "6.1");
}

TEST(CbOwnershipLockTest, NoManagerAndGenericWritesAreRefused) {
    NativeDatabase db;
    CCbDbTblOwnershipLock lock;
    // An arbitrary starting value, which shows that a call without a manager leaves status alone.
    int32_t status = 9;
    EXPECT_FALSE(lock.ObtainDatabaseLock(nullptr, "7.0", &status, nullptr));
    EXPECT_STREQ(lock.GetLastErrorText().GetText(), "The connection object was invalid.");
    EXPECT_EQ(status, 9);

    MakeOwnerLock(db, "7.0");
    ASSERT_TRUE(lock.ObtainDatabaseLock(&db.Manager(), "7.0", nullptr, nullptr));
    CNBProjectInfo record;
    int32_t id = 0;
    EXPECT_FALSE(lock.WriteRecordToDatabase(&record, id, 0));
    EXPECT_STREQ(lock.GetLastErrorText().GetText(), "Writing the record values failed");
    EXPECT_FALSE(lock.InsertNewOwnerLockRecord("7.0"));  // tRecordId holds 1
    // The refused writes left no extra row behind.
    EXPECT_EQ(lock.GetUndeletedRecordCount(), 1);
}

TEST(CbServerIDTest, TheLockAndTheInUseCheck) {
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    {
        CCbDbTblServerID table;
        ASSERT_TRUE(table.Initialize(&db.Manager()));
        ASSERT_TRUE(table.CreateTable());
        ASSERT_TRUE(table.InsertNewOwnerLockRecord());
        ASSERT_TRUE(table.Top());
        CNBString text;
        EXPECT_EQ(table.GetRecordID(), 1);
        EXPECT_STREQ(table.Column(CServerIDDesc::ServUUID).GetString(text), "");
        EXPECT_STREQ(table.Column(CServerIDDesc::RefID).GetString(text), "");
        // The table object goes out of scope after this, so it does not compete with the holder
        // below.
        table.Flush();
    }
    // Takes the lock through the manager, which passes the call on to the table object it owns.
    CServerIDTblMgr holder;
    holder.SetTableObject(std::make_unique<CCbDbTblServerID>(), 0, false);
    int32_t status = 0;
    ASSERT_TRUE(holder.ObtainDatabaseLock(&db.Manager(), "{uuid}", 3, &status));

    NativeDatabase second(db.Folder(), true);
    CCbDbTblServerID other;
    EXPECT_FALSE(other.ObtainDatabaseLock(&second.Manager(), "{uuid}", 3, &status));
    EXPECT_EQ(status, kLockStatusOpenFailed);
    EXPECT_EQ(std::string(other.GetLastErrorText().GetText())
                  .rfind("Error opening database due to CCbDbTblServerID initialization "
                         "errorUnable to open the data file ",
                         0),
              0u);

    CCbDbTblServerID check;
    bool inUse = false;
    // The call succeeds although the lock is taken, because the check itself could run; the answer
    // is in inUse.
    EXPECT_TRUE(check.ObtainDatabaseLock(&second.Manager(), "{uuid}", inUse));
    EXPECT_TRUE(inUse);
    holder.CloseTable();
    CCbDbTblServerID free;
    EXPECT_TRUE(free.ObtainDatabaseLock(&second.Manager(), "{uuid}", inUse));
    EXPECT_FALSE(inUse);
    // Finding the database free leaves this object holding the lock.
    EXPECT_TRUE(free.IsOpen());
}

TEST(CbNBProjectsTest, NativeProjectRowsAreNotKept) {
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    CNBProjectInfoTblMgr manager;
    manager.SetTableObject(std::make_unique<CCbDbTblNBProjects>(), 1, false);
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    EXPECT_EQ(manager.GetProjectIDByUUID("{any}"), 1);
    CNBProjectInfo project;
    project.m_strName.Assign("Alpha");
    int32_t id = 0;
    // The write reports success and the count stays 0, so callers shared with the relational twin
    // need no special case.
    EXPECT_TRUE(manager.WriteRecordToDatabase(&project, id, 0));
    EXPECT_EQ(manager.RecordCount(), 0);
}

}  // namespace nb_cbidentity_test
