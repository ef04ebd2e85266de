#include "serverbase/database/connection_holder.h"

#include <gtest/gtest.h>

#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <string>

#include "common/log_hook.h"
#include "common/log_test_support.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/support/temp_folder.h"

namespace {

// A native database's permanent connection; the holder must leave it alone.
class CPermanentConnection : public CDbConnection {
public:
    // The transaction calls succeed without doing anything, so the results in the tests come from
    // the manager and the holder and not from a backend.
    bool StartTransaction() override { return true; }
    bool CommitTransaction() override { return true; }
    bool RollbackTransaction() override { return true; }
    bool Initialize() override { return true; }
    void Uninitialize() override {}
    void RotateLogFiles() override {}
    bool Flush() override { return true; }
    void GetLastLogFilePath(CNBString&) override {}
    bool TestConnection() override { return true; }
    int16_t GetBackEndKind() const override { return kBackEndNative; }
};

TEST(DBConnectionSmartPtr, NativeManagerKeepsItsConnection) {
    CPermanentConnection permanent;
    CCurrentDBConnectionMgr manager;
    manager.SetDBConnection(&permanent, kConnectionTypeNative);
    {
        CDBConnectionSmartPtr holder;
        uint8_t status = kDbStatusFailure;
        // The definition id of -1 is not looked at, because the manager already has a connection
        // and the pool is not asked.
        EXPECT_TRUE(holder.GetRDBMSConnectionFromPool(&manager, kConnectionTypeNative, -1, status));
        EXPECT_FALSE(holder.HasBorrowed());
        EXPECT_TRUE(holder.StartTransaction());
        EXPECT_TRUE(holder.CommitTransaction());
    }
    // The holder is gone by now. It borrowed nothing, so it must not have emptied the manager.
    EXPECT_EQ(manager.GetDBConnection(), &permanent);
    EXPECT_EQ(manager.GetConnectionType(), kConnectionTypeNative);
}

// Only the holder that started the transaction lets the pending file go.
TEST(DBConnectionSmartPtr, AJoinedScopesCommitLeavesPendingDeletesToTheOutermost) {
    NBTempFolder folder;
    const std::string path = folder.Path("00000001.dat");
    WriteWholeFile(path, "archive");
    CPermanentConnection permanent;
    CCurrentDBConnectionMgr manager;
    manager.SetDBConnection(&permanent, kConnectionTypeNative);
    uint8_t status = kDbStatusFailure;
    CDBConnectionSmartPtr outer;
    ASSERT_TRUE(outer.GetRDBMSConnectionFromPool(&manager, kConnectionTypeNative, -1, status));
    ASSERT_TRUE(outer.StartTransaction());
    {
        CDBConnectionSmartPtr inner;
        ASSERT_TRUE(inner.GetRDBMSConnectionFromPool(&manager, kConnectionTypeNative, -1, status));
        ASSERT_TRUE(inner.StartTransaction());
        // Queued through the inner holder's scope, but kept by the manager both holders share, so
        // the commit that counts is the outer one.
        ASSERT_TRUE(manager.DeleteFileAfterCommit(path.c_str()));
        EXPECT_TRUE(inner.CommitTransaction());
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // Checked again after the inner holder is released, since release must not let the file go
    // either.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(outer.CommitTransaction());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DBConnectionSmartPtr, RefusalsGiveStatus16) {
    struct Case {
        int16_t type;
        const char* sentence;
    };
    const Case cases[] = {
        {kConnectionTypeNative,
         "Attempted to get a connection for a null native database connection manager."},
        {0, "Attempted to get a connection for an invalid connection type."},
        {4, "Attempted to get a connection for an invalid connection type."},
        // An RDBMS definition the pool does not know.
        {kConnectionTypeODBC, nullptr},
    };
    // Each case starts with an empty manager, so the connection type alone decides the path. The
    // status starts as success to show that a refusal overwrites it.
    for (const Case& c : cases) {
        nb_log_test::LogCapture log;
        CCurrentDBConnectionMgr manager;
        CDBConnectionSmartPtr holder;
        uint8_t status = kDbStatusSuccess;
        EXPECT_FALSE(holder.GetRDBMSConnectionFromPool(&manager, c.type, 31999, status));
        EXPECT_EQ(status, kDbStatusFailure) << c.type;
        // The unknown definition has no sentence to compare: the pool returns null for it before
        // it logs anything, and the holder only sets the status.
        if (c.sentence != nullptr) {
            EXPECT_EQ(log.Lines(), std::vector<std::string>{PoolLogLine(kLogError, c.sentence)});
        }
        EXPECT_EQ(holder.GetConnectionStatus(), kDbStatusFailure);
    }
    // A holder without a manager cannot start a transaction, but commit and rollback have nothing
    // to end and count as done.
    CDBConnectionSmartPtr empty;
    EXPECT_EQ(empty.GetConnectionStatus(), kDbStatusFailure);
    EXPECT_FALSE(empty.StartTransaction());
    EXPECT_TRUE(empty.CommitTransaction());
    EXPECT_TRUE(empty.RollbackTransaction());
}

// Holders on the process's pool over a database with table T.
class HolderTest : public ::testing::Test {
protected:
    static constexpr int32_t kDefinitionId = 41;

    void SetUp() override {
        ASSERT_TRUE(m_database.Ok()) << m_database.Error();
        ASSERT_TRUE(m_database.Exec(kPoolOptionsSchema));
        ASSERT_TRUE(m_database.Exec("CREATE TABLE T (A INTEGER)"));
        // Registers the definition only; the first connection is opened when a test borrows.
        ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(
            *PoolDefinition(m_database, kDefinitionId, 1, 5)));
    }
    // The pool outlives the test, so the definition has to go. Left in place, the next SetUp would
    // update this manager instead of getting a fresh one.
    void TearDown() override { GetDBConnectionPool().RemoveRDBMSConnection(kDefinitionId); }

    bool Borrow(CDBConnectionSmartPtr& holder, CCurrentDBConnectionMgr& manager) {
        // A holder that joins an outer one's connection leaves the status alone.
        uint8_t status = kDbStatusSuccess;
        return holder.GetRDBMSConnectionFromPool(&manager, kConnectionTypeODBC, kDefinitionId,
                                                 status) &&
               status == kDbStatusSuccess;
    }
    static bool Insert(CCurrentDBConnectionMgr& manager, int value) {
        // Goes through the manager's connection, so the row belongs to whatever transaction is
        // open there, whichever holder started it.
        auto* connection = static_cast<CQtDbConnection*>(manager.GetDBConnection());
        QSqlQuery query(*connection->GetDatabase());
        return query.exec(QString("INSERT INTO T VALUES (%1)").arg(value));
    }
    // Reads through m_database and not through the borrowed connection, so the tests see what
    // arrived in the database.
    std::string Rows() const { return m_database.Query("SELECT A FROM T ORDER BY A"); }
    // One connection, so the next borrower gets the same one.
    void UseOneConnection() {
        // The id is already registered by SetUp, so this updates the existing manager and does not
        // add a second one.
        ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(
            *PoolDefinition(m_database, kDefinitionId, 1, 1)));
    }
    CDBConnectionManager* PoolManager() {
        return CDBConnectionPoolTestPeer::Find(GetDBConnectionPool(), kDefinitionId);
    }

    NBPgTestDatabase m_database;
};

TEST_F(HolderTest, BorrowsForOneScopeAndGivesBack) {
    CCurrentDBConnectionMgr manager;
    CDbConnection* borrowed = nullptr;
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Borrow(holder, manager));
        EXPECT_TRUE(holder.HasBorrowed());
        borrowed = manager.GetDBConnection();
        ASSERT_NE(borrowed, nullptr);
        EXPECT_EQ(manager.GetConnectionType(), kConnectionTypeODBC);
        // An inner holder uses what the outer one borrowed.
        CDBConnectionSmartPtr inner;
        ASSERT_TRUE(Borrow(inner, manager));
        EXPECT_FALSE(inner.HasBorrowed());
        // Released by hand while the outer holder is still alive: the connection must stay in the
        // manager and be counted as lent once.
        inner.ReleaseDBConnection();
        EXPECT_EQ(manager.GetDBConnection(), borrowed);
        EXPECT_EQ(PoolManager()->GetInUse().GetCount(), 1u);
    }
    EXPECT_EQ(manager.GetDBConnection(), nullptr);
    EXPECT_EQ(manager.GetConnectionType(), kConnectionTypeNone);
    EXPECT_EQ(PoolManager()->GetInUse().GetCount(), 0u);
    // The list counts from 1. The first borrow found a total of 0 below the minimum of 1 and
    // opened a single connection, so the one returned is the first idle one.
    EXPECT_EQ(PoolManager()->GetAvailable().GetAt(1), borrowed);
}

TEST_F(HolderTest, NestedRollbackMakesTheOuterCommitRollBack) {
    CCurrentDBConnectionMgr manager;
    nb_log_test::LogCapture log;
    CDBConnectionSmartPtr outer;
    ASSERT_TRUE(Borrow(outer, manager));
    ASSERT_TRUE(outer.StartTransaction());
    ASSERT_TRUE(Insert(manager, 1));
    {
        CDBConnectionSmartPtr inner;
        ASSERT_TRUE(Borrow(inner, manager));
        ASSERT_TRUE(inner.StartTransaction());
        // The outer transaction was already open, so the inner start succeeds by joining and
        // leaves the flag false.
        EXPECT_FALSE(inner.HasStartedTransaction());
        ASSERT_TRUE(Insert(manager, 2));
        EXPECT_TRUE(inner.RollbackTransaction());
        // The inner rollback has only marked the manager; rows 1 and 2 are both still pending in
        // the open transaction.
        EXPECT_TRUE(manager.IsTransactionOpen());
    }
    // The mark turns this commit into a rollback, which takes row 1 with it although the outer
    // holder did nothing wrong.
    EXPECT_FALSE(outer.CommitTransaction());
    EXPECT_EQ(Rows(), "");
    // Exactly one line: the inner holder started no transaction, so its release has nothing to
    // complain about.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               PoolLogLine(kLogWarning,
                                           "An outermost db transaction was rolled back on commit "
                                           "because a child transaction had called rollback.")});

    // A plain outer commit reaches the server.
    ASSERT_TRUE(outer.StartTransaction());
    // The same holder can start again, and the child's mark must not carry over from the
    // transaction that was rolled back.
    ASSERT_TRUE(Insert(manager, 3));
    EXPECT_TRUE(outer.CommitTransaction());
    EXPECT_EQ(Rows(), "3");
}

TEST_F(HolderTest, ReleaseWithOpenTransactionRollsBackAndLogs) {
    // With a single connection, the second borrower below gets the very one that was released with
    // its transaction open.
    UseOneConnection();
    CCurrentDBConnectionMgr manager;
    nb_log_test::LogCapture log;
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Borrow(holder, manager));
        ASSERT_TRUE(holder.StartTransaction());
        ASSERT_TRUE(Insert(manager, 7));
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               PoolLogLine(kLogError,
                                           "A db connection was release without completing a "
                                           "transaction.")});
    EXPECT_FALSE(manager.IsTransactionOpen());
    EXPECT_EQ(Rows(), "");

    // A second manager stands for another database object, so all it shares with the first is the
    // pooled connection.
    CCurrentDBConnectionMgr next;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Borrow(holder, next));
    EXPECT_FALSE(next.IsTransactionOpen());
    // Outside any transaction the row is written at once.
    ASSERT_TRUE(Insert(next, 8));
    EXPECT_EQ(Rows(), "8");
}

TEST_F(HolderTest, ABorrowedConnectionNeverGoesBackWithATransactionOpen) {
    UseOneConnection();
    CCurrentDBConnectionMgr manager;
    nb_log_test::LogCapture log;
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Borrow(holder, manager));
        // Opened on the manager by someone other than the holder.
        ASSERT_TRUE(manager.StartTransaction());
        ASSERT_TRUE(Insert(manager, 5));
        {
            CDBConnectionSmartPtr joined;
            // This holder neither borrowed the connection nor started the transaction, so leaving
            // the block must change nothing.
            ASSERT_TRUE(Borrow(joined, manager));
        }
        EXPECT_TRUE(manager.IsTransactionOpen());
    }
    // The holder did not start it: nothing to say.
    EXPECT_TRUE(log.Lines().empty());
    // The outer holder did not start the transaction either, but it borrowed the connection, and
    // that is enough for release to roll back. Row 5 is lost, so only row 8 shows up at the end.
    EXPECT_FALSE(manager.IsTransactionOpen());

    CCurrentDBConnectionMgr next;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Borrow(holder, next));
    ASSERT_TRUE(Insert(next, 8));
    EXPECT_EQ(Rows(), "8");
}

TEST_F(HolderTest, AConnectionWhoseRollbackFailedIsReopenedBeforeItIsLentAgain) {
    UseOneConnection();
    CCurrentDBConnectionMgr manager;
    CDbConnection* borrowed = nullptr;
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(Borrow(holder, manager));
        borrowed = manager.GetDBConnection();
        ASSERT_TRUE(holder.StartTransaction());
        QSqlQuery query(*static_cast<CQtDbConnection*>(borrowed)->GetDatabase());
        // Asks for the process id over the borrowed connection itself, so the session ended next
        // is the one holding the transaction. The second argument of pg_terminate_backend waits up
        // to 30000 ms for the process to end, so the rollback on release meets a dead session.
        ASSERT_TRUE(query.exec("SELECT pg_backend_pid()") && query.next());
        // The server ends the session under the open transaction.
        ASSERT_TRUE(NBRunPsql(
            "postgres",
            "SELECT pg_terminate_backend(" + query.value(0).toString().toStdString() + ", 30000)"));
    }
    // The failed rollback does not keep the connection out of the pool: the same object is idle
    // again, but marked invalid.
    ASSERT_EQ(PoolManager()->GetAvailable().GetAt(1), borrowed);
    EXPECT_TRUE(borrowed->IsInvalid());

    CCurrentDBConnectionMgr next;
    CDBConnectionSmartPtr holder;
    // Borrowing finds the mark and re-opens the connection first; without that the insert would
    // run on the ended session.
    ASSERT_TRUE(Borrow(holder, next));
    ASSERT_TRUE(Insert(next, 9));
    EXPECT_EQ(Rows(), "9");
}

TEST_F(HolderTest, InvalidConnectionReportsUnreachable) {
    CCurrentDBConnectionMgr manager;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(Borrow(holder, manager));
    // The connection is fine here, so the general failure status is what a caller gets when
    // something other than the connection went wrong.
    EXPECT_EQ(holder.GetConnectionStatus(), kDbStatusFailure);
    manager.GetDBConnection()->SetInvalid(true);
    EXPECT_EQ(holder.GetConnectionStatus(), kDbStatusUnreachable);
}

}  // namespace
