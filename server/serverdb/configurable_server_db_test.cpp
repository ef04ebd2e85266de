/*
 * Exercises the server database object against a native location and a Postgres one: its status
 * word, its connection handling, the clearing of the server identity and the log under a rollback.
 * Each test builds its location before the database object, since the connection is opened from
 * it. The tests judge by return values, exact log or error texts and direct queries on the
 * Postgres side. One parameterised test runs the same steps on both back ends.
 */
#include "serverbase/serverdb/configurable_server_db.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/log_test_support.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/tables/connection_types.h"

namespace nb_configurable_server_db_test {
namespace {

using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::NBServerDbLocation;
using nb_server_db_test::NBTestServerDB;

// Matches whole lines only, so an expected text must include the level number in front, such as
// the "2 " of the timeout line.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

TEST(ConfigurableServerDbTest, TheStatusWordKeepsItsBitsAndTimesOutUnderAHeldLock) {
    NBTestServerDB db;
    // The word starts at 1, and setting 6 replaces it: 6 with 32 added reads 38, where 39 would
    // mean that the first bit had survived. Clearing 32 brings back 6.
    EXPECT_EQ(db.GetStatusFlags(-1), 1);
    db.SetStatusFlags(6);
    db.OrStatusFlags(32);
    EXPECT_EQ(db.GetStatusFlags(-1), 38);
    db.ClearStatusFlags(32);
    EXPECT_EQ(db.GetStatusFlags(-1), 6);

    // Another thread holds the status lock longer than the reader waits.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        CNBMutexMgr guard(&db.StatusLock());
        guard.GetLock(-1);
        // Raised only once the lock is taken, so the timed read below cannot run before the holder
        // owns it.
        held = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    nb_log_test::LogCapture log;
    // The 50 ms wait runs out while the holder keeps the lock, so the answer is 0 and not the
    // stored 6.
    EXPECT_EQ(db.GetStatusFlags(50), 0);
    // Must come before the join, because the holder's loop ends only on this flag and the join
    // would otherwise wait forever.
    release = true;
    holder.join();
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Timeout while trying to get lock to check status of server database."));
}

TEST(ConfigurableServerDbTest, ANativeConnectionStaysAndOnlyItsTimeStampMoves) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    CDbConnection* connection = db.GetConnection();
    ASSERT_NE(connection, nullptr);
    CHVDateTime old;
    old.SetNow();
    // With a stamp 30 minutes back, any later value read after the validation proves that the
    // validation moved it.
    old.AddMinutes(-30);
    connection->SetTimeStamp(old);
    db.ValidateConnections(5);
    EXPECT_TRUE(connection->GetTimeStamp().IsLater(old));
    db.ReleaseConnection();
    // The same pointer after a release shows that the connection was kept open and not replaced.
    EXPECT_EQ(db.GetConnection(), connection);
    CDBConnectionSmartPtr scope;
    EXPECT_TRUE(db.GetDBConnection(scope));
    db.CloseAllDatabases();
}

TEST(ConfigurableServerDbTest, ANewLocationWithUnreachableSettingsAnswersFalseWithItsText) {
    nb_server_db_test::NBFakeServerDbHost host;
    CServerDbLocation location;
    location.m_nType = kConnectionTypeODBC;
    location.m_strDataSource.Assign("NoSuchNimbraDataSource");
    location.m_strUserName.Assign("nobody");
    NBTestServerDB db;
    CNBString error;
    EXPECT_FALSE(db.SetServerIDForNewLocation(location, error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text after the line break is left open.
    EXPECT_EQ(std::string(error.GetText())
                  .rfind("There was an error when trying to set the server id column when saving "
                         "the server database location changes.\r\n",
                         0),
              0u)
        << error.GetText();
}

// The table failures answer false too, not only the text.
TEST(ConfigurableServerDbTest, ANewLocationClearsTheServerIdentityOrAnswersFalse) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // Both columns get values first, so the query below can show that one was emptied and the
    // other left alone.
    ASSERT_TRUE(pg.Pg().Exec("UPDATE SERVERID SET ServUUID = '{OTHER}', RefID = 4"));
    CServerDbLocation location;
    location.m_nType = kConnectionTypeODBC;
    location.m_strDataSource.Assign(pg.Pg().DataSource().c_str());
    location.m_strUserName.Assign(pg.Pg().User().c_str());
    location.m_strPassword.Assign(pg.Pg().Password().c_str());
    NBTestServerDB db;
    CNBString error;
    EXPECT_TRUE(db.SetServerIDForNewLocation(location, error)) << error.GetText();
    EXPECT_TRUE(error.IsEmpty());
    // COALESCE lets a null and an empty ServUUID read the same. The expected "|4" means no
    // identity in front of the bar and RefID still 4 behind it.
    EXPECT_EQ(pg.Pg().Query("SELECT COALESCE(ServUUID, '') || '|' || RefID FROM SERVERID"), "|4");

    // With the table gone the connection still works, so this reaches the table failure and its
    // own text, not the connection failure of the test before.
    ASSERT_TRUE(pg.Pg().Exec("DROP TABLE SERVERID"));
    EXPECT_FALSE(db.SetServerIDForNewLocation(location, error));
    EXPECT_EQ(std::string(error.GetText()), "Unable to intialize table: SERVERID");
}

// A log entry written inside an open server-database transaction survives
// its rollback: natively the log's appends stay outside the transaction, on
// an RDBMS the entry goes through a connection of its own.
class LogEntryRollbackTest : public ::testing::TestWithParam<bool> {};

TEST_P(LogEntryRollbackTest, ALogEntryIsKeptWhenTheOpenTransactionRollsBack) {
    std::unique_ptr<NBServerDbLocation> location;
    if (GetParam()) {
        location = std::make_unique<NBNativeServerDb>();
    } else {
        // Held by its own type first, because the error text is read from it before it becomes a
        // plain location.
        auto pg = std::make_unique<NBPgServerDb>();
        ASSERT_TRUE(pg->Ok()) << pg->Error();
        location = std::move(pg);
    }
    ASSERT_TRUE(location->Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(location->ConnectionType()));
    // Counted after Initialize, so entries written while opening do not disturb the comparison at
    // the end.
    const size_t before = db.LogTexts().size();
    {
        // The inner block ends the connection's scope before the log is read again.
        CDBConnectionSmartPtr scope;
        ASSERT_TRUE(db.GetDBConnection(scope));
        ASSERT_TRUE(scope.StartTransaction());
        EXPECT_GE(db.WriteLogMessage(kLogError, "kept through the rollback", 0, "Server Database",
                                     nullptr, nullptr),
                  0);
        EXPECT_TRUE(scope.RollbackTransaction());
    }
    const std::vector<std::string> texts = db.LogTexts();
    // Exactly one more entry: a lost entry would leave the count at its old value, and one written
    // twice would raise it by 2.
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), "kept through the rollback");
    db.CloseAllDatabases();
}

// The parameter is true for the native location, and the lambda turns it into the readable end of
// the test name.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, LogEntryRollbackTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Native" : "Postgres";
                         });

}  // namespace
}  // namespace nb_configurable_server_db_test
