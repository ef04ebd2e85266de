// A server that stops answering must not hold the pool lock for ever. Uses a
// cluster of its own, stopped with SIGSTOP, so the shared one keeps answering
// the other tests.

#include <gtest/gtest.h>

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "common/log_test_support.h"
#include "model/serverdb/rdbms_connection.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

// A bound for a hang, not a measure of speed: the login time-out is 15 s.
constexpr auto kHangBound = std::chrono::seconds(120);

// A data source on a cluster of the test's own, named after its port: the
// driver manager keeps what it read of an earlier test's odbc.ini.
class PoolStallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cluster.Started());
        m_strDataSource = "stalled" + m_cluster.Value("port");
        WriteWholeFile(m_cluster.OdbcIniPath(),
                       "[" + m_strDataSource +
                           "]\nDriver=PostgreSQL Unicode\nServername=" + m_cluster.Value("host") +
                           "\nPort=" + m_cluster.Value("port") + "\nDatabase=postgres\n");
        m_odbcIni = std::make_unique<NBScopedEnv>("ODBCINI", m_cluster.OdbcIniPath());
        m_odbcSysIni = std::make_unique<NBScopedEnv>("ODBCSYSINI", m_cluster.Folder());
    }

    std::unique_ptr<CNBDbRDBMSConnection> Definition(int32_t minimum, int32_t maximum) {
        auto owned = std::make_unique<CNBDbRDBMSConnection>();
        CNBDbRDBMSConnection& definition = *owned;
        definition.SetRecordID(1);
        definition.m_strDataSource.Assign(m_strDataSource.c_str());
        definition.m_strUserName.Assign(m_cluster.Value("user").c_str());
        definition.m_strPassword.Assign(ReadWholeFile(m_cluster.Value("password_file")).c_str());
        definition.m_nMinConnections = minimum;
        definition.m_nMaxConnections = maximum;
        return owned;
    }

    // The options table pooled connections read as they open.
    bool CreateOptions() {
        const std::unique_ptr<CNBDbRDBMSConnection> owned = Definition(0, 1);
        const CNBDbRDBMSConnection& definition = *owned;
        CQtDbConnection connection;
        connection.SetDriverName("QODBC");
        connection.SetDataSource(definition.m_strDataSource);
        connection.SetUserName(definition.m_strUserName);
        connection.SetPassword(definition.m_strPassword);
        connection.SetConnectionName("StallSetup", 0);
        if (!connection.Initialize(false, true)) {
            return false;
        }
        QSqlQuery query(*connection.GetDatabase());
        for (const char* statement :
             {"CREATE TABLE RDBMSOPTNS (IDRECORD INTEGER PRIMARY KEY, OptDesc VARCHAR(63), "
              "OptValue VARCHAR(255))",
              "INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL'), (2, 'Forward Only', "
              "'N'), (3, 'ConnUUID', '')"}) {
            if (!query.exec(statement)) {
                return false;
            }
        }
        return true;
    }

    // A promise kept the first time the pool starts network work.
    std::future<void> OnNetworkWork(CDBConnectionPool& pool) {
        auto started = std::make_shared<std::promise<void>>();
        auto once = std::make_shared<std::once_flag>();
        CDBConnectionPoolTestPeer::SetNetworkWorkHook(
            pool, [started, once] { std::call_once(*once, [&] { started->set_value(); }); });
        return started->get_future();
    }

    NBOwnPgCluster m_cluster;
    std::string m_strDataSource;
    std::unique_ptr<NBScopedEnv> m_odbcIni;
    std::unique_ptr<NBScopedEnv> m_odbcSysIni;
};

TEST_F(PoolStallTest, OpeningOnAStoppedServerEndsWithinTheTimeOutsAndOthersSeeBusy) {
    CDBConnectionPool pool(200);
    // No minimum: one attempt to open.
    ASSERT_TRUE(pool.AddRDBMSConnection(*Definition(0, 1)));
    std::future<void> opening = OnNetworkWork(pool);
    ASSERT_TRUE(m_cluster.Stop());

    nb_log_test::LogCapture log;
    uint8_t stalledStatus = kDbStatusSuccess;
    auto stalled =
        std::async(std::launch::async, [&] { return pool.GetDBConnection(1, stalledStatus); });
    // Whatever ends the test, the server wakes before the thread is joined.
    NBScopeExit wake([&] { m_cluster.Continue(); });
    // The first request holds the lock as it starts to open.
    opening.wait();
    uint8_t status = kDbStatusSuccess;
    EXPECT_EQ(pool.GetDBConnection(1, status), nullptr);
    EXPECT_EQ(status, kDbStatusPoolBusy);

    const bool ended = stalled.wait_for(kHangBound) == std::future_status::ready;
    m_cluster.Continue();
    ASSERT_TRUE(ended);
    EXPECT_EQ(stalled.get(), nullptr);
    EXPECT_EQ(stalledStatus, kDbStatusUnreachable);
}

TEST_F(PoolStallTest, ValidationOfAStoppedServerLeavesThePoolToOthers) {
    ASSERT_TRUE(CreateOptions());
    CDBConnectionPool pool(200);
    ASSERT_TRUE(pool.AddRDBMSConnection(*Definition(2, 2)));
    uint8_t status = kDbStatusFailure;
    CDbConnection* lent = pool.GetDBConnection(1, status);
    ASSERT_NE(lent, nullptr);
    CDBConnectionManager* manager = CDBConnectionPoolTestPeer::Find(pool, 1);
    ASSERT_EQ(manager->GetAvailable().GetCount(), 1u);
    CDbConnection* idle = manager->GetAvailable().GetAt(1);
    // Old enough to be tested: the test query hangs on the stopped backend.
    idle->SetTimeStamp(MinutesAgo(10));
    std::future<void> validating = OnNetworkWork(pool);
    ASSERT_TRUE(m_cluster.Stop());

    auto validation = std::async(std::launch::async, [&] { pool.ValidateConnections(5); });
    struct Other {
        CDbConnection* connection = nullptr;
        uint8_t status = kDbStatusSuccess;
        bool returned = false;
    };
    validating.wait();
    auto other = std::async(std::launch::async, [&] {
        Other result;
        // A second validation skips the manager under way.
        pool.ValidateConnections(5);
        result.connection = pool.GetDBConnection(1, result.status);
        result.returned = pool.ReturnDBConnection(lent);
        return result;
    });
    NBScopeExit wake([&] { m_cluster.Continue(); });

    ASSERT_EQ(other.wait_for(kHangBound), std::future_status::ready);
    const Other result = other.get();
    // The connection under test still counts: the maximum is reached.
    EXPECT_EQ(result.connection, nullptr);
    EXPECT_EQ(result.status, kDbStatusNoConnection);
    EXPECT_TRUE(result.returned);
    EXPECT_EQ(validation.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    m_cluster.Continue();
    validation.get();
    // The validated connection goes ahead of the one returned meanwhile.
    ASSERT_EQ(manager->GetAvailable().GetCount(), 2u);
    EXPECT_EQ(manager->GetAvailable().GetAt(1), idle);
    EXPECT_EQ(manager->GetAvailable().GetAt(2), lent);
    EXPECT_TRUE(idle->TestConnection());
}

}  // namespace
