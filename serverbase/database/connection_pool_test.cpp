/*
 * Exercises the connection pool at three levels: ordering and comparing definitions on bare
 * objects, pool behaviour that needs no reachable server, and lending, returning, validating and
 * removing against a live PostgreSQL database. The live tests share a fixture that owns a test
 * database and a pool. They add a definition, borrow with GetDBConnection, give back with
 * ReturnDBConnection, and look into the manager through a test peer to check counts and order.
 * Statuses and log lines are compared too, so message wording is pinned. Time-dependent cases move
 * time stamps back instead of waiting.
 */
#include "serverbase/database/connection_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "common/log_hook.h"
#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

// Counts whole lines only, so a message with extra text before or after it does not match. One
// local list serves both iterators, which must come from the same container.
size_t CountLines(const nb_log_test::LogCapture& log, const std::string& line) {
    const auto lines = log.Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Holds the pool lock on another thread until released.
class LockHolder {
public:
    // Returns only once the lock is held, so a test can rely on the pool being busy from its next
    // line on. The thread keeps references to this object and to the pool, so the pool must
    // outlive the holder.
    explicit LockHolder(CDBConnectionPool& pool) {
        m_thread = std::thread([this, &pool] {
            // The guard lives on this thread's stack; the loop below does nothing but keep it in
            // scope until the release is asked for.
            CNBMutexMgr guard(&CDBConnectionPoolTestPeer::Lock(pool));
            guard.GetLock(-1);
            m_bHeld = true;
            while (!m_bRelease) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // Without this wait a test could call the pool before the thread has the lock, and the
        // busy case would depend on timing.
        while (!m_bHeld) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LockHolder() { Release(); }
    void Release() {
        m_bRelease = true;
        // The check lets Release run twice, once from a test and again from the destructor; a
        // second join would throw. A thread still joinable when destroyed would end the program.
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::atomic<bool> m_bHeld{false};
    std::atomic<bool> m_bRelease{false};
    std::thread m_thread;
};

// A negative result sorts the first argument ahead. The connection stamped now comes before the
// one stamped a minute ago, and a null pointer or an unset time comes before a dated one.
TEST(DBConnectionListComparator, LaterFirstWithTimeAndMissingFirst) {
    CQtDbConnection early;
    CQtDbConnection late;
    early.SetTimeStamp(MinutesAgo(1));
    late.SetTimeStamp(MinutesAgo(0));
    CQtDbConnection unset;
    unset.SetTimeStamp(CHVDateTime());
    // The same day, a minute apart: time counts.
    EXPECT_LT(CDBConnectionListComparator::CompareConnections(&late, &early), 0);
    EXPECT_GT(CDBConnectionListComparator::CompareConnections(&early, &late), 0);
    EXPECT_EQ(CDBConnectionListComparator::CompareConnections(&late, &late), 0);
    EXPECT_LT(CDBConnectionListComparator::CompareConnections(nullptr, &early), 0);
    EXPECT_LT(CDBConnectionListComparator::CompareConnections(&unset, &early), 0);
    EXPECT_GT(CDBConnectionListComparator::CompareConnections(&early, &unset), 0);
}

// The calls do not report a busy lock alike: lending and adding log an error, while freeing, the
// uniqueness check and validation log unusual activity.
TEST(DBConnectionPool, BusyLockGives217AndReturnWaitsItOut) {
    CDBConnectionPool pool(50);
    CNBDbRDBMSConnection definition;
    definition.SetRecordID(4);
    definition.m_strDataSource.Assign("Nowhere");
    ASSERT_TRUE(pool.AddRDBMSConnection(definition));
    nb_log_test::LogCapture log;
    {
        LockHolder holder(pool);
        // Starts as success, so the busy status checked below must have been written by the call.
        uint8_t status = kDbStatusSuccess;
        EXPECT_EQ(pool.GetDBConnection(4, status), nullptr);
        EXPECT_EQ(status, kDbStatusPoolBusy);
        EXPECT_FALSE(pool.AddRDBMSConnection(definition));
        EXPECT_FALSE(pool.FreeResourcesForConnection(4));
        // The uniqueness check answers true when it cannot get the lock, unlike the calls above
        // it, which report failure. Only the log line tells this answer from a real one.
        EXPECT_TRUE(pool.IsConnUUIDUnique("{X}", 4));
        // Validation returns nothing, so the log line counted below is the only sign that it gave
        // up.
        pool.ValidateConnections(5);
    }
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogError,
                                          "Unable to obtain RDBMS Connection pool lock in "
                                          "GetDBConnection.")),
              1u);
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogError,
                                          "Unable to obtain RDBMS Connection pool lock in "
                                          "AddRDBMSConnection.")),
              1u);
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogUnusualActivity,
                                          "Unable to obtain RDBMS Connection pool lock in "
                                          "FreeResourcesForConnection.")),
              1u);
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogUnusualActivity,
                                          "Unable to obtain RDBMS Connection pool lock in "
                                          "IsConnUUIDUnique.")),
              1u);
    EXPECT_EQ(
        CountLines(log, PoolLogLine(kLogUnusualActivity,
                                    "Unable to validate the connection pool because the connection "
                                    "pool was busy.")),
        1u);

    // Returning outlasts the timed wait instead of giving up.
    CQtDbConnection stray;
    stray.SetDefinitionID(4);
    LockHolder holder(pool);
    // The async policy forces a thread of its own. A deferred call would run only inside get(),
    // and wait_for would report deferred instead of timeout.
    auto returned = std::async(std::launch::async, [&] { return pool.ReturnDBConnection(&stray); });
    EXPECT_EQ(returned.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Must come before get(), which would otherwise wait for a call that is itself waiting for the
    // lock.
    holder.Release();
    // Not lent from the manager: refused once the lock is had.
    EXPECT_FALSE(returned.get());
}

TEST(DBConnectionPool, UUIDUniquenessAndUnknownDefinitions) {
    CDBConnectionPool pool;
    EXPECT_FALSE(pool.IsConnUUIDUnique(nullptr, 1));
    EXPECT_TRUE(pool.IsConnUUIDUnique("", 1));
    uint8_t status = kDbStatusSuccess;
    EXPECT_EQ(pool.GetDBConnection(9, status), nullptr);
    // An unknown definition gives null without a failure status, so a caller has to test the
    // pointer and not the status alone.
    EXPECT_EQ(status, kDbStatusSuccess);
    EXPECT_FALSE(pool.FreeResourcesForConnection(9));
    EXPECT_FALSE(pool.RemoveRDBMSConnection(9));
    CQtDbConnection stray;
    stray.SetDefinitionID(9);
    EXPECT_FALSE(pool.ReturnDBConnection(&stray));
}

TEST(DBConnectionPool, LogsShowAConnectionStringWithoutItsText) {
    CDBConnectionPool pool;
    CNBDbRDBMSConnection definition;
    definition.SetRecordID(12);
    // A whole connection string with a login stands in the data source field here, so logging the
    // field as it is would put the password in the log.
    definition.m_strDataSource.Assign("DRIVER={PostgreSQL Unicode};UID=admin;PWD=secret");
    // Nothing may be opened, so the lending fails and says for what.
    definition.m_nMinConnections = 0;
    definition.m_nMaxConnections = 0;
    ASSERT_TRUE(pool.AddRDBMSConnection(definition));
    nb_log_test::LogCapture log;
    uint8_t status = kDbStatusSuccess;
    EXPECT_EQ(pool.GetDBConnection(12, status), nullptr);
    // Comparing the full list, instead of counting one line, also proves that no second line was
    // written that could hold the text.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{PoolLogLine(
                               kLogError,
                               "Unable to retrieve a database connection from the pool for "
                               "datasource: (connection string).")});
}

// Each row changes one aspect of a copy of the held definition. Sizes must not count as a
// difference: LoweredMaximumClosesIdleAndReturnedConnections changes the maximum while connections
// are lent, and that has to be accepted.
TEST(DBConnectionManager, DefinitionDiffersIgnoresCaseAndSizes) {
    CNBDbRDBMSConnection held;
    held.SetRecordID(3);
    held.m_strDataSource.Assign("Nimbra");
    held.m_strUserName.Assign("admin");
    held.m_strPassword.Assign("Secret");
    CDBConnectionManager manager(nullptr, &held);

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(CNBDbRDBMSConnection&);
        bool differs;
    };
    const Case cases[] = {
        {"same", [](CNBDbRDBMSConnection&) {}, false},
        {"case", [](CNBDbRDBMSConnection& d) { d.m_strDataSource.Assign("NIMBRA"); }, false},
        {"sizes",
         [](CNBDbRDBMSConnection& d) {
             d.m_nMaxConnections = 2;
             d.m_nMinConnections = 2;
         },
         false},
        {"type", [](CNBDbRDBMSConnection& d) { d.m_nType = CNBDbRDBMSConnection::kStoredOracle; },
         true},
        {"source", [](CNBDbRDBMSConnection& d) { d.m_strDataSource.Assign("Other"); }, true},
        {"host", [](CNBDbRDBMSConnection& d) { d.m_strHostName.Assign("db1"); }, true},
        {"port", [](CNBDbRDBMSConnection& d) { d.m_strPort.Assign("5433"); }, true},
        {"user", [](CNBDbRDBMSConnection& d) { d.m_strUserName.Assign("guest"); }, true},
        {"password", [](CNBDbRDBMSConnection& d) { d.m_strPassword.Assign("Other"); }, true},
        {"options", [](CNBDbRDBMSConnection& d) { d.m_strOptions.Assign("x"); }, true},
    };
    for (const Case& c : cases) {
        // A fresh copy per row keeps the changes from adding up; otherwise the rows after "type"
        // would differ whatever they changed themselves.
        CNBDbRDBMSConnection changed;
        ASSERT_TRUE(changed.CopyFrom(held));
        c.change(changed);
        EXPECT_EQ(manager.DefinitionDiffers(changed), c.differs) << c.name;
    }
    // A manager built without a definition has nothing to match, so it counts as different.
    EXPECT_TRUE(CDBConnectionManager(nullptr).DefinitionDiffers(held));
}

// ---- against PostgreSQL ---------------------------------------------------

class PoolTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a database that
    // lacks the options schema.
    void SetUp() override {
        ASSERT_TRUE(m_database.Ok()) << m_database.Error();
        ASSERT_TRUE(m_database.Exec(kPoolOptionsSchema));
    }

    // Null when no definition has this id, which is how a test sees that a removal worked. Look
    // the manager up again after removing and re-adding an id, since the new definition does not
    // continue the old one.
    CDBConnectionManager* Manager(int32_t id) {
        return CDBConnectionPoolTestPeer::Find(m_pool, id);
    }
    // The cast is unchecked and holds only while the pool lends CQtDbConnection objects.
    std::string NameOf(CDbConnection* connection) {
        return static_cast<CQtDbConnection*>(connection)->GetConnectionName().GetText();
    }
    std::string BaseName(int32_t id) { return m_database.DataSource() + std::to_string(id); }

    // Declared before the pool so that it is destroyed after it; the pool and its connections go
    // first.
    NBPgTestDatabase m_database;
    CDBConnectionPool m_pool;
};

TEST_F(PoolTest, FirstLendingOpensTheMinimumAndLendsTheFirst) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 7, 3, 999)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* first = m_pool.GetDBConnection(7, status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(status, kDbStatusSuccess);
    EXPECT_EQ(NameOf(first), BaseName(7) + "_0");
    // Of the minimum of 3 opened at once, one is lent and two stay idle; the maximum of 999 plays
    // no part.
    EXPECT_EQ(Manager(7)->GetInUse().GetCount(), 1u);
    EXPECT_EQ(Manager(7)->GetAvailable().GetCount(), 2u);
    EXPECT_FALSE(Manager(7)->GetConnUUID().IsEmpty());

    // Returned ones join the end; lending takes the front.
    ASSERT_TRUE(m_pool.ReturnDBConnection(first));
    // After the return the idle list runs _1, _2, _0, so _1 is lent next. Returning it gives _2,
    // _0, _1, and position 3, counted from 1, holds _1.
    CDbConnection* next = m_pool.GetDBConnection(7, status);
    EXPECT_EQ(NameOf(next), BaseName(7) + "_1");
    ASSERT_TRUE(m_pool.ReturnDBConnection(next));
    EXPECT_EQ(Manager(7)->GetTotalCount(), 3);
    EXPECT_EQ(NameOf(Manager(7)->GetAvailable().GetAt(3)), BaseName(7) + "_1");
}

// With a minimum of 1 and a maximum of 2, the second lending opens another connection, and the
// third finds both lent and may open no more.
TEST_F(PoolTest, MaximumLentGives216AndLogs) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 2, 1, 2)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* a = m_pool.GetDBConnection(2, status);
    CDbConnection* b = m_pool.GetDBConnection(2, status);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    nb_log_test::LogCapture log;
    EXPECT_EQ(m_pool.GetDBConnection(2, status), nullptr);
    EXPECT_EQ(status, kDbStatusNoConnection);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{PoolLogLine(kLogError,
                                                   "Unable to retrieve a database connection "
                                                   "from the pool for datasource: " +
                                                       m_database.DataSource() + ".")});
    // Lent connections keep a changed login from taking effect.
    auto changed = PoolDefinition(m_database, 2, 1, 2);
    changed->m_strUserName.Assign("someone");
    EXPECT_FALSE(m_pool.AddRDBMSConnection(*changed));
    EXPECT_TRUE(m_pool.ReturnDBConnection(a));
    EXPECT_TRUE(m_pool.ReturnDBConnection(b));
    // Called once both connections are back. It closes the idle ones and clears the UUID, but the
    // manager stays, which the two lookups below depend on.
    EXPECT_TRUE(m_pool.FreeResourcesForConnection(2));
    EXPECT_EQ(Manager(2)->GetTotalCount(), 0);
    EXPECT_TRUE(Manager(2)->GetConnUUID().IsEmpty());
}

TEST_F(PoolTest, LoweredMaximumClosesIdleAndReturnedConnections) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 5, 3, 3)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* lent[3];
    // Taken by reference so that the loop fills the array itself.
    for (CDbConnection*& connection : lent) {
        connection = m_pool.GetDBConnection(5, status);
        ASSERT_NE(connection, nullptr);
    }
    // Accepted although three are lent, because only the sizes change; a changed login is refused
    // in that state, as MaximumLentGives216AndLogs shows.
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 5, 1, 1)));
    EXPECT_EQ(Manager(5)->GetMaximum(), 1);
    // Over the maximum: returned connections are closed, not kept.
    ASSERT_TRUE(m_pool.ReturnDBConnection(lent[0]));
    // Three were open against a maximum of 1, so the first return leaves 2, both still lent, and
    // nothing idle.
    EXPECT_EQ(Manager(5)->GetTotalCount(), 2);
    EXPECT_EQ(Manager(5)->GetAvailable().GetCount(), 0u);
    ASSERT_TRUE(m_pool.ReturnDBConnection(lent[1]));
    ASSERT_TRUE(m_pool.ReturnDBConnection(lent[2]));

    // The next lending closes idle ones down to the maximum.
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 5, 1, 3)));
    // All three are lent before any is returned, because lending and returning in turn would reuse
    // an open connection and not leave three idle.
    for (int i = 0; i < 3; ++i) {
        lent[i] = m_pool.GetDBConnection(5, status);
    }
    for (CDbConnection* connection : lent) {
        ASSERT_TRUE(m_pool.ReturnDBConnection(connection));
    }
    ASSERT_EQ(Manager(5)->GetAvailable().GetCount(), 3u);
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 5, 1, 1)));
    CDbConnection* last = m_pool.GetDBConnection(5, status);
    ASSERT_NE(last, nullptr);
    // The total counts lent and idle together: two of the three idle connections were closed, and
    // the third is the one just lent.
    EXPECT_EQ(Manager(5)->GetTotalCount(), 1);
    EXPECT_TRUE(m_pool.ReturnDBConnection(last));
}

TEST_F(PoolTest, SameDatabaseThroughSecondDefinitionIsRefusedAndLoggedOnce) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 1, 1, 5)));
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 2, 1, 5)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* first = m_pool.GetDBConnection(1, status);
    ASSERT_NE(first, nullptr);

    nb_log_test::LogCapture log;
    // Each attempt fails with the same status, but the message is logged for the first one only,
    // so a caller that keeps trying does not fill the log.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(m_pool.GetDBConnection(2, status), nullptr);
        EXPECT_EQ(status, kDbStatusUnreachable);
    }
    const std::string inUse =
        PoolLogLine(kLogError, "The backend database for datasource " + m_database.DataSource() +
                                   " is currently in use by another RDBMS "
                                   "connection.");
    EXPECT_EQ(CountLines(log, inUse), 1u);
    // A refused definition ends up holding no connection of its own.
    EXPECT_EQ(Manager(2)->GetTotalCount(), 0);

    // Once the first definition lets go, the second may reach the database.
    ASSERT_TRUE(m_pool.ReturnDBConnection(first));
    // A returned connection stays open in definition 1. Freeing closes it and clears the UUID that
    // the second definition would clash with.
    ASSERT_TRUE(m_pool.FreeResourcesForConnection(1));
    CDbConnection* second = m_pool.GetDBConnection(2, status);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Manager(2)->GetConnUUID(), static_cast<CQtDbConnection*>(second)->GetConnUUID());
    EXPECT_TRUE(m_pool.ReturnDBConnection(second));
}

TEST_F(PoolTest, RemovingADefinitionKeepsItsLentConnectionsUntilReturned) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 9, 2, 2)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* lent = m_pool.GetDBConnection(9, status);
    ASSERT_NE(lent, nullptr);
    ASSERT_TRUE(m_pool.RemoveRDBMSConnection(9));
    EXPECT_EQ(Manager(9), nullptr);
    // Its holder still works on it, then gives it back.
    EXPECT_TRUE(lent->TestConnection());
    // A new definition of the same id does not take it in.
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 9, 1, 1)));
    EXPECT_TRUE(m_pool.ReturnDBConnection(lent));
    // The total is 0 for two reasons: the returned connection was not adopted, and the new
    // definition opens nothing before its first lending, even with a minimum of 1.
    EXPECT_EQ(Manager(9)->GetTotalCount(), 0);
}

TEST_F(PoolTest, InvalidConnectionIsReopenedAtHandOut) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 3, 1, 1)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* connection = m_pool.GetDBConnection(3, status);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(m_pool.ReturnDBConnection(connection));
    // The pointer can still be used after the return because the pool keeps the idle object, being
    // within its maximum of 1.
    connection->SetInvalid(true);
    const CHVDateTime old = MinutesAgo(60);
    connection->SetTimeStamp(old);

    // Comparing pointers shows that the same object was opened again, not replaced by a new one.
    EXPECT_EQ(m_pool.GetDBConnection(3, status), connection);
    EXPECT_EQ(status, kDbStatusSuccess);
    EXPECT_FALSE(connection->IsInvalid());
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_TRUE(connection->GetTimeStamp().IsLater(old));
    EXPECT_TRUE(connection->TestConnection());
    EXPECT_TRUE(m_pool.ReturnDBConnection(connection));
}

TEST_F(PoolTest, ConnectionsThatCannotReopenAreDeletedWith215) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 8, 2, 2)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* connection = m_pool.GetDBConnection(8, status);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(m_pool.ReturnDBConnection(connection));
    ASSERT_EQ(Manager(8)->GetAvailable().GetCount(), 2u);
    // The minimum of 2 gives two idle connections, and both are marked so that each one has to go
    // through re-opening.
    Manager(8)->GetAvailable().GetAt(1)->SetInvalid(true);
    Manager(8)->GetAvailable().GetAt(2)->SetInvalid(true);
    // WITH (FORCE) makes PostgreSQL end the sessions that the idle connections still hold; without
    // it the drop would be refused.
    ASSERT_TRUE(NBRunPsql("postgres", "DROP DATABASE " + m_database.Name() + " WITH (FORCE)"));

    nb_log_test::LogCapture log;
    EXPECT_EQ(m_pool.GetDBConnection(8, status), nullptr);
    EXPECT_EQ(status, kDbStatusUnreachable);
    EXPECT_EQ(Manager(8)->GetTotalCount(), 0);
    // Each connection that cannot be re-opened logs its own line, giving 2, while the lending as a
    // whole logs its failure once.
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogError,
                                          "Unable to reinitialize invalid DB connection for "
                                          "RDBMS definition ID 8.")),
              2u);
    EXPECT_EQ(CountLines(log, PoolLogLine(kLogError,
                                          "Unable to retrieve a database connection from the "
                                          "pool for datasource: " +
                                              m_database.DataSource() + ".")),
              1u);
}

// Lends count connections at once and gives them all back.
void WarmUp(CDBConnectionPool& pool, int32_t id, int count) {
    std::vector<CDbConnection*> lent;
    uint8_t status = kDbStatusFailure;
    for (int i = 0; i < count; ++i) {
        lent.push_back(pool.GetDBConnection(id, status));
        ASSERT_NE(lent.back(), nullptr);
    }
    for (CDbConnection* connection : lent) {
        ASSERT_TRUE(pool.ReturnDBConnection(connection));
    }
}

TEST_F(PoolTest, ValidationTestsOnlyOldConnectionsAndReopensFromTheFailure) {
    ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, 6, 3, 3)));
    WarmUp(m_pool, 6, 3);
    // A reference to the live list, so later lookups show the order after sorting. The three
    // pointers are taken now because their positions 3, 1 and 2 are about to change.
    const CDBConnectionList& available = Manager(6)->GetAvailable();
    CDbConnection* recent = available.GetAt(3);
    CDbConnection* older = available.GetAt(1);
    CDbConnection* oldest = available.GetAt(2);
    // Against the limit of 5 minutes, the stamps of 1, 10 and 20 sort the list as recent, older,
    // oldest. Then recent is too new to be tested, older passes its test, and oldest fails and is
    // opened again.
    recent->SetTimeStamp(MinutesAgo(1));
    older->SetTimeStamp(MinutesAgo(10));
    oldest->SetTimeStamp(MinutesAgo(20));
    // Closed ones fail their test; the recent one is never tested.
    recent->Uninitialize();
    oldest->Uninitialize();

    m_pool.ValidateConnections(5);
    ASSERT_EQ(available.GetCount(), 3u);
    EXPECT_EQ(available.GetAt(1), recent);
    EXPECT_EQ(available.GetAt(2), older);
    EXPECT_EQ(available.GetAt(3), oldest);
    // Still closed although validation ran, which proves that it was skipped and not tested and
    // repaired.
    EXPECT_FALSE(recent->IsOpen());
    EXPECT_TRUE(oldest->IsOpen());
    EXPECT_TRUE(older->IsOpen());

    // An invalid connection stops the walk whatever its time stamp, and
    // everything from it on is re-opened; its flag stays for the hand-out.
    recent->SetTimeStamp(MinutesAgo(0));
    recent->SetInvalid(true);
    // Closed as well, so finding it open afterwards shows that re-opening went on past the
    // connection that stopped the walk.
    older->Uninitialize();
    m_pool.ValidateConnections(5);
    EXPECT_TRUE(recent->IsOpen());
    EXPECT_TRUE(recent->IsInvalid());
    EXPECT_TRUE(older->IsOpen());
    EXPECT_EQ(available.GetCount(), 3u);
}

TEST_F(PoolTest, ValidationClosesTimedOutConnectionsDownToTheMinimum) {
    struct Case {
        const char* timeOut;  // null: no value
        int32_t minimum;
        int32_t remaining;
    };
    // The idle connections below are 1, 20 and 30 minutes old. A limit of 10 makes two of them too
    // old: with a minimum of 1 both go, with a minimum of 2 only the 30-minute one. No value and
    // "0" close nothing, and 40 is above all three ages.
    const Case cases[] = {{nullptr, 1, 3}, {"10", 1, 1}, {"10", 2, 2}, {"0", 1, 3}, {"40", 1, 3}};
    int32_t id = 20;
    for (const Case& c : cases) {
        // A new folder per case keeps the limit of one case out of the next; the variable below
        // points the machine settings at it.
        NBTempFolder hive;
        NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", hive.Root());
        if (c.timeOut != nullptr) {
            CNBRegistry settings(NBProgram::kIssueServer);
            settings.Load();
            ASSERT_TRUE(settings.SetValue("TimeOutPooledConnectionMinutes", c.timeOut, 0));
        }
        ++id;
        ASSERT_TRUE(m_pool.AddRDBMSConnection(*PoolDefinition(m_database, id, c.minimum, 999)));
        WarmUp(m_pool, id, 3);
        const CDBConnectionList& available = Manager(id)->GetAvailable();
        CDbConnection* fresh = available.GetAt(1);
        CDbConnection* stale = available.GetAt(2);
        available.GetAt(3)->SetTimeStamp(MinutesAgo(30));
        stale->SetTimeStamp(MinutesAgo(20));
        fresh->SetTimeStamp(MinutesAgo(1));
        // At 60 minutes none of the three is old enough to be tested, so a closed connection can
        // only come from the time-out.
        m_pool.ValidateConnections(60);
        EXPECT_EQ(Manager(id)->GetTotalCount(), c.remaining)
            << (c.timeOut ? c.timeOut : "none") << " min " << c.minimum;
        // The oldest go first.
        EXPECT_EQ(available.GetAt(1), fresh);
        // The 20-minute connection is past the limit of 10 too, and stays only because the minimum
        // of 2 has been reached.
        if (c.remaining == 2) {
            EXPECT_EQ(available.GetAt(2), stale);
        }
        // The cases share one database, so a definition left in place would make the next one be
        // refused as in use by another.
        ASSERT_TRUE(m_pool.RemoveRDBMSConnection(id));
    }
}

// An empty settings folder gives the defaults. The time-out default of 0 means that idle
// connections are not closed for age, as the "0" case above shows.
TEST(PoolSettings, ValidationIntervalDefaultsToFive) {
    NBTempFolder hive;
    NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", hive.Root());
    EXPECT_EQ(ReadValidatePooledConnectionMinutes(), 5);
    EXPECT_EQ(ReadTimeOutPooledConnectionMinutes(), 0);
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    ASSERT_TRUE(settings.SetValue("ValidatePooledConnectionMinutes", "2", 0));
    // The function reads the setting at each call, so a changed value counts at once.
    EXPECT_EQ(ReadValidatePooledConnectionMinutes(), 2);
}

}  // namespace
