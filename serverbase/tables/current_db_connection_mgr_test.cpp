/*
 * Drives a connection manager against a recording connection and fake tables, and checks its
 * answers, the calls that reach the connection and the exact log lines. Transaction behaviour is
 * tested with short step scripts, one letter for each call, so a new sequence needs only a new
 * table row. The recording connection can be told to succeed, fail or throw, and the fake tables
 * write their calls into a shared list whose order is compared. File deletion is tested on real
 * files in a temporary folder.
 */
#include "serverbase/tables/current_db_connection_mgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/table_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_connmgr_test {

using nb_tables_test::Behaviour;
using nb_tables_test::CFakeTable;
using nb_tables_test::CRecordingConnection;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The captured lines begin with a level number: 3 where the manager logs a warning, 2 where it
// logs an error.
constexpr char kChildWarning[] =
    "3 An outermost db transaction was rolled back on commit because a child transaction had "
    "called rollback.";

// Steps: S start, C commit, R rollback, J a joined scope's rollback.
struct TransactionCase {
    const char* name;
    Behaviour behaviour;
    const char* steps;
    // One answer per step other than J: 'T' or 'F'.
    const char* answers;
    // Calls that reached the connection, counted even when they fail or throw: a failed start
    // still expects 1 here.
    int starts;
    int commits;
    int rollbacks;
    // The complete log in order, so an extra line fails the case just as a lacking one does.
    std::vector<std::string> log;
};

// In "SSJC" the first S reaches the connection and the second only joins, both answering T. J
// marks the child's rollback, and C then rolls back and answers F: one start, no commit, one
// rollback.
const TransactionCase kTransactionCases[] = {
    {"joined rollback turns the outer commit into a rollback",
     Behaviour::kSucceed,
     "SSJC",
     "TTF",
     1,
     0,
     1,
     {kChildWarning}},
    {"joined rollback then outer rollback", Behaviour::kSucceed, "SJR", "TT", 1, 0, 1, {}},
    {"plain commit", Behaviour::kSucceed, "SC", "TT", 1, 1, 0, {}},
    {"commit without start",
     Behaviour::kSucceed,
     "C",
     "F",
     0,
     0,
     0,
     {"2 A connection manager tried to commit when a transaction had not been started."}},
    {"rollback without start",
     Behaviour::kSucceed,
     "R",
     "F",
     0,
     0,
     0,
     {"2 A connection manager tried to roll back when a transaction had not been started."}},
    {"a commit closes the transaction",
     Behaviour::kSucceed,
     "SCC",
     "TTF",
     1,
     1,
     0,
     {"2 A connection manager tried to commit when a transaction had not been started."}},
    {"a failed start leaves no transaction",
     Behaviour::kFail,
     "SC",
     "FF",
     1,
     0,
     0,
     {"2 A connection manager tried to commit when a transaction had not been started."}},
    {"a thrown start",
     Behaviour::kThrow,
     "S",
     "F",
     1,
     0,
     0,
     {"2 Exception encountered in CCurrentDBConnectionMgr::StartTransaction"}},
};

TEST(CurrentDBConnectionMgrTest, TransactionsReachTheConnectionOnlyFromTheOutermostScope) {
    for (const TransactionCase& c : kTransactionCases) {
        SCOPED_TRACE(c.name);
        nb_log_test::LogCapture log;
        CRecordingConnection connection;
        // Set before the script runs and kept for all of its steps; cases that need a good start
        // and a bad end are in the next test.
        connection.m_behaviour = c.behaviour;
        CCurrentDBConnectionMgr mgr;
        mgr.SetDBConnection(&connection, kConnectionTypeODBC);
        std::string answers;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'S':
                    answers += mgr.StartTransaction() ? 'T' : 'F';
                    break;
                case 'C':
                    answers += mgr.CommitTransaction() ? 'T' : 'F';
                    break;
                case 'R':
                    answers += mgr.RollbackTransaction() ? 'T' : 'F';
                    break;
                case 'J':
                    // A joined scope exists only inside an open transaction, so a script with J in
                    // the wrong place stops here.
                    ASSERT_TRUE(mgr.IsTransactionOpen());
                    mgr.SetChildRolledBack();
                    break;
            }
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(connection.m_nStarts, c.starts);
        EXPECT_EQ(connection.m_nCommits, c.commits);
        EXPECT_EQ(connection.m_nRollbacks, c.rollbacks);
        EXPECT_EQ(log.Lines(), c.log);
        // Holds for each script, those with a failed or refused step included: none may leave a
        // transaction or a child's mark behind for the next operation.
        EXPECT_FALSE(mgr.IsTransactionOpen());
        EXPECT_FALSE(mgr.IsChildRolledBack());
    }
}

TEST(CurrentDBConnectionMgrTest, FailedOrThrownEndsCloseTheTransactionAndWarn) {
    struct EndCase {
        Behaviour behaviour;
        bool childRolledBack;
        bool commit;
        std::vector<std::string> log;
    };
    // With a child's rollback and a failing connection two warnings are due, the failed rollback
    // first and then the reason why the commit became one. A thrown end logs a single error
    // instead.
    const EndCase cases[] = {
        {Behaviour::kFail, false, true, {"3 A transaction commit to the database failed."}},
        {Behaviour::kFail,
         true,
         true,
         {"3 A transaction roll back to the database failed.", kChildWarning}},
        {Behaviour::kFail, false, false, {"3 A transaction roll back to the database failed."}},
        {Behaviour::kThrow,
         false,
         true,
         {"2 Exception encountered in CCurrentDBConnectionMgr::CommitTransaction"}},
        {Behaviour::kThrow,
         true,
         false,
         {"2 Exception encountered in CCurrentDBConnectionMgr::RollbackTransaction"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "commit " << c.commit << " child " << c.childRolledBack
                                        << " throw " << (c.behaviour == Behaviour::kThrow));
        CRecordingConnection connection;
        CCurrentDBConnectionMgr mgr;
        mgr.SetDBConnection(&connection, kConnectionTypeNative);
        // The connection still succeeds at this point; its behaviour changes only afterwards, so
        // that the failure hits the end of the transaction and not its start.
        ASSERT_TRUE(mgr.StartTransaction());
        if (c.childRolledBack) {
            mgr.SetChildRolledBack();
        }
        connection.m_behaviour = c.behaviour;
        nb_log_test::LogCapture log;
        // Each case must answer false, and the checks below show that the transaction is closed
        // all the same.
        EXPECT_FALSE(c.commit ? mgr.CommitTransaction() : mgr.RollbackTransaction());
        EXPECT_EQ(log.Lines(), c.log);
        EXPECT_FALSE(mgr.IsTransactionOpen());
        EXPECT_FALSE(mgr.IsChildRolledBack());
    }
}

// The connection is checked before the transaction state, so commit and rollback complain about
// the absent connection and not about a transaction that was never started.
TEST(CurrentDBConnectionMgrTest, WithoutAConnectionEveryStepIsRefusedAndLogged) {
    nb_log_test::LogCapture log;
    CCurrentDBConnectionMgr mgr;
    EXPECT_FALSE(mgr.StartTransaction());
    EXPECT_FALSE(mgr.CommitTransaction());
    EXPECT_FALSE(mgr.RollbackTransaction());
    EXPECT_THAT(log.Lines(),
                ElementsAre("2 A connection manager tried to start a transaction with no defined "
                            "connection.",
                            "2 A connection manager tried to commit a transaction with no defined "
                            "connection.",
                            "2 A connection manager tried to roll back a transaction with no "
                            "defined connection."));
}

TEST(CurrentDBConnectionMgrTest, DestroyingWithAnOpenTransactionWarnsAndUnbindsTablesLastFirst) {
    std::vector<std::string> calls;
    // The tables, the call list and the connection are declared outside the inner block because
    // the manager's destructor still calls into the tables when that block ends.
    CFakeTable first("FIRST", &calls, kBackEndRDBMS);
    CFakeTable second("SECOND", &calls, kBackEndRDBMS);
    CFakeTable third("THIRD", &calls, kBackEndRDBMS);
    CRecordingConnection connection;
    nb_log_test::LogCapture log;
    {
        CCurrentDBConnectionMgr mgr;
        mgr.SetDBConnection(&connection, kConnectionTypeODBC);
        for (CFakeTable* table : {&first, &second, &third}) {
            ASSERT_TRUE(table->Initialize(&mgr));
            EXPECT_EQ(mgr.RegisterTable(table), &connection);
        }
        ASSERT_TRUE(mgr.StartTransaction());
        // Drops what the setup recorded, leaving only the calls made by the destructor.
        calls.clear();
    }
    EXPECT_THAT(calls,
                ElementsAre("Uninitialize THIRD", "Uninitialize SECOND", "Uninitialize FIRST"));
    EXPECT_THAT(
        log.Lines(),
        ElementsAre("3 A connection manager with an unended transaction is being deleted."));
    // The destructor warns about the open transaction but sends no rollback.
    EXPECT_EQ(connection.m_nRollbacks, 0);
}

TEST(CurrentDBConnectionMgrTest, TablesRegisterOnlyWithAConnectionAndOncePerList) {
    std::vector<std::string> calls;
    CFakeTable table("USERS", &calls, kBackEndRDBMS);
    CRecordingConnection connection;
    CCurrentDBConnectionMgr mgr;
    // With no connection set, the table is turned away and does not show up in the bound list
    // later.
    EXPECT_EQ(mgr.RegisterTable(&table), nullptr);
    EXPECT_EQ(mgr.GetBoundTableCount(), 0u);

    mgr.SetDBConnection(&connection, kConnectionTypeODBC);
    // A null table adds nothing, yet the caller still gets the connection; the counts of 1 below
    // confirm that nothing was added for it.
    EXPECT_EQ(mgr.RegisterTable(nullptr), &connection);
    mgr.RegisterTable(&table);
    // The second registration of the same table must change neither list.
    mgr.RegisterTable(&table);
    EXPECT_EQ(mgr.GetBoundTableCount(), 1u);
    EXPECT_EQ(mgr.GetCursorTableCount(), 1u);

    mgr.UnregisterTable(&table);
    EXPECT_EQ(mgr.GetBoundTableCount(), 0u);
    EXPECT_EQ(mgr.GetCursorTableCount(), 0u);
}

TEST(CurrentDBConnectionMgrTest, SwappingRDBMSConnectionsReleasesTheCursorsFirst) {
    std::vector<std::string> calls;
    CFakeTable users("USERS", &calls, kBackEndRDBMS);
    CFakeTable groups("USERGRP", &calls, kBackEndRDBMS);
    CRecordingConnection one;
    CRecordingConnection other;
    CCurrentDBConnectionMgr mgr;
    mgr.SetDBConnection(&one, kConnectionTypeODBC);
    mgr.RegisterTable(&users);
    mgr.RegisterTable(&groups);

    // Setting the connection that is already there is no swap, so no cursor may be released.
    mgr.SetDBConnection(&one, kConnectionTypeODBC);
    EXPECT_THAT(calls, IsEmpty());

    mgr.SetDBConnection(&other, kConnectionTypeODBC);
    EXPECT_THAT(calls, ElementsAre("ReleaseCursor USERS", "ReleaseCursor USERGRP"));
    // The cursor list is emptied by the release, while both tables stay bound for the destructor.
    EXPECT_EQ(mgr.GetCursorTableCount(), 0u);
    EXPECT_EQ(mgr.GetBoundTableCount(), 2u);

    // Giving the connection back releases the cursors taken since.
    calls.clear();
    // Only USERS takes a cursor again, so only USERS is released below, although USERGRP is still
    // bound.
    mgr.RegisterTable(&users);
    mgr.SetDBConnection(nullptr, kConnectionTypeNone);
    EXPECT_THAT(calls, ElementsAre("ReleaseCursor USERS"));
}

TEST(CurrentDBConnectionMgrTest, NativeConnectionsHoldNoCursors) {
    std::vector<std::string> calls;
    CFakeTable table("USERS", &calls, kBackEndNative);
    CRecordingConnection native(kBackEndNative);
    CRecordingConnection other(kBackEndNative);
    CCurrentDBConnectionMgr mgr;
    mgr.SetDBConnection(&native, kConnectionTypeNative);
    mgr.RegisterTable(&table);
    // The table is registered and the connection does change, but the old type is native, so the
    // manager releases nothing.
    mgr.SetDBConnection(&other, kConnectionTypeNative);
    EXPECT_THAT(calls, IsEmpty());
}

TEST(CurrentDBConnectionMgrTest, FailureStatusTellsAnUnreachableServerApart) {
    CCurrentDBConnectionMgr mgr;
    // Without a connection there is none marked invalid, so the general failure status is the
    // answer.
    EXPECT_EQ(mgr.GetConnectionFailureStatus(), kDbStatusFailure);
    CRecordingConnection connection;
    mgr.SetDBConnection(&connection, kConnectionTypeODBC);
    EXPECT_EQ(mgr.GetConnectionFailureStatus(), 16);
    // The same connection now gives another status: the mark is looked up at each call and not
    // remembered from SetDBConnection.
    connection.SetInvalid(true);
    EXPECT_EQ(mgr.GetConnectionFailureStatus(), 215);
}

// A file handed over inside a transaction goes only with a commit that
// reaches the connection; everything else keeps it.
TEST(CurrentDBConnectionMgrTest, PendingDeletesWaitForTheOutermostCommit) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        // S start, D hand the file over, J a joined rollback, C commit, R rollback.
        const char* steps;
        // Whether the file must still exist once the whole script has run.
        bool fileStays;
    };
    // In "SDRSC" the rollback empties the list, so the later commit finds nothing to delete and
    // the file stays. A list that outlived the rollback would delete it there.
    const Case cases[] = {
        {"commit deletes", Behaviour::kSucceed, "SDC", false},
        {"rollback keeps", Behaviour::kSucceed, "SDR", true},
        {"joined rollback keeps", Behaviour::kSucceed, "SDJC", true},
        {"failed commit keeps", Behaviour::kFail, "SDC", true},
        {"thrown commit keeps", Behaviour::kThrow, "SDC", true},
        {"no transaction deletes at once", Behaviour::kSucceed, "D", false},
        {"a rollback's list does not reach the next commit", Behaviour::kSucceed, "SDRSC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nb_log_test::LogCapture log;
        NBTempFolder folder;
        const std::string path = folder.Path("00000001.dat");
        WriteWholeFile(path, "archive");
        CRecordingConnection connection;
        CCurrentDBConnectionMgr mgr;
        mgr.SetDBConnection(&connection, kConnectionTypeODBC);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == 'S') {
                // A failing connection must still open the transaction.
                connection.m_behaviour = Behaviour::kSucceed;
                ASSERT_TRUE(mgr.StartTransaction());
                // The case's behaviour applies from here on, so it is the commit or rollback that
                // meets the failure.
                connection.m_behaviour = c.behaviour;
            } else if (*step == 'D') {
                EXPECT_TRUE(mgr.DeleteFileAfterCommit(path.c_str()));
                // Inside a transaction the file must still be there after the call; outside one it
                // must be gone at once.
                EXPECT_EQ(std::filesystem::exists(path), mgr.IsTransactionOpen());
            } else if (*step == 'J') {
                mgr.SetChildRolledBack();
            } else if (*step == 'C') {
                // The manager must turn an exception from the connection into a false answer; one
                // that gets through is reported as a failure of this case.
                try {
                    mgr.CommitTransaction();
                } catch (...) {
                    ADD_FAILURE() << "commit threw";
                }
            } else if (*step == 'R') {
                mgr.RollbackTransaction();
            }
        }
        EXPECT_EQ(std::filesystem::exists(path), c.fileStays);
        // No script may leave a path waiting, whether its file was deleted or kept.
        EXPECT_EQ(mgr.GetPendingDeleteCount(), 0U);
    }
}

TEST(CurrentDBConnectionMgrTest, AFileThatCannotBeDeletedAfterCommitIsLoggedAndTheCommitStands) {
    nb_log_test::LogCapture log;
    NBTempFolder folder;
    // The file is never created, so deleting it is bound to fail.
    const std::string missing = folder.Path("00000002.dat");
    CRecordingConnection connection;
    CCurrentDBConnectionMgr mgr;
    mgr.SetDBConnection(&connection, kConnectionTypeODBC);
    ASSERT_TRUE(mgr.StartTransaction());
    // Queuing does not look at the file, so the absent one is accepted here.
    ASSERT_TRUE(mgr.DeleteFileAfterCommit(missing.c_str()));
    // The commit answers true although the deletion after it fails: the database change stands and
    // the file is only worth a warning.
    EXPECT_TRUE(mgr.CommitTransaction());
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "3 A file could not be deleted after its transaction committed: " + missing});
    // With the transaction closed the deletion is tried at once, and its failure now reaches the
    // caller as false.
    EXPECT_FALSE(mgr.DeleteFileAfterCommit(missing.c_str()));
}

}  // namespace nb_connmgr_test
