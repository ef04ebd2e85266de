// A server that stops answering must not hold the pool lock for ever: the
// connection's network time-outs end the attempt. Uses a cluster of its own,
// stopped with SIGSTOP, so the shared one keeps answering the other tests.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "common/log_test_support.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/database/connection_pool.h"
#include "server/database/pool_test_support.h"
#include "server/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(DBConnectionPoolStall, StoppedServerFailsWithinTheTimeOutsAndOthersSeeBusy) {
    NBOwnPgCluster cluster;
    ASSERT_TRUE(cluster.Started());
    WriteWholeFile(cluster.OdbcIniPath(),
                   "[stalled]\nDriver=PostgreSQL Unicode\nServername=" + cluster.Value("host") +
                       "\nPort=" + cluster.Value("port") + "\nDatabase=postgres\n");
    NBScopedEnv odbcIni("ODBCINI", cluster.OdbcIniPath());
    NBScopedEnv odbcSysIni("ODBCSYSINI", cluster.Folder());

    CDBConnectionPool pool(200);
    CNBDbRDBMSConnection definition;
    definition.SetRecordID(1);
    definition.m_strDataSource.Assign("stalled");
    definition.m_strUserName.Assign(cluster.Value("user").c_str());
    definition.m_strPassword.Assign(ReadWholeFile(cluster.Value("password_file")).c_str());
    // No minimum: one attempt to open.
    definition.m_nMinConnections = 0;
    definition.m_nMaxConnections = 1;
    ASSERT_TRUE(pool.AddRDBMSConnection(definition));
    ASSERT_TRUE(cluster.Stop());

    nb_log_test::LogCapture log;
    uint8_t stalledStatus = kDbStatusSuccess;
    auto stalled =
        std::async(std::launch::async, [&] { return pool.GetDBConnection(1, stalledStatus); });
    // Give the first request time to take the lock and hang on the network.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    uint8_t status = kDbStatusSuccess;
    EXPECT_EQ(pool.GetDBConnection(1, status), nullptr);
    EXPECT_EQ(status, kDbStatusPoolBusy);

    // A bound for a hang, not a measure of speed: the time-outs are 15 s.
    const bool ended = stalled.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    cluster.Continue();
    ASSERT_TRUE(ended);
    EXPECT_EQ(stalled.get(), nullptr);
    EXPECT_EQ(stalledStatus, kDbStatusUnreachable);
}

}  // namespace
