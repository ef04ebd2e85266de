#include "serverbase/database/rdbms_validator.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtSql/QSqlDatabase>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pg_test_database.h"

namespace {

TEST(CRDBMSValidator, AnOpenDataSourceSucceeds) {
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    CRDBMSValidator validator(CRDBMSValidator::kKindODBC, db.DataSource().c_str(),
                              db.User().c_str(), db.Password().c_str(), "", "");
    EXPECT_EQ(validator.TestConnection(), 0);
    EXPECT_STREQ(validator.GetMessage().GetText(), "The RDBMS connection was successful.\r\n");
    // Nothing stays open after the test.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        EXPECT_FALSE(name.startsWith("TestRDBMS")) << name.toStdString();
    }
    validator.Reset(true);
    EXPECT_STREQ(validator.GetMessage().GetText(), "");
}

TEST(CRDBMSValidator, FailuresSayWhy) {
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    CRDBMSValidator refused(CRDBMSValidator::kKindODBC, db.DataSource().c_str(), "no_such_user",
                            "x", "", "");
    EXPECT_EQ(refused.TestConnection(), 1);
    const std::string message = refused.GetMessage().GetText();
    EXPECT_NE(message.find("no_such_user"), std::string::npos) << message;
    const std::string tail = "\r\n\r\nThe RDBMS connection failed.\r\n";
    ASSERT_GT(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);

    CRDBMSValidator kind(5, "x", "u", "p", "", "");
    EXPECT_EQ(kind.TestConnection(), 1);
    EXPECT_STREQ(kind.GetMessage().GetText(),
                 "An invalid RDBMS connection type was specified.\r\n");

    // No Oracle client here: the driver is reported missing.
    if (!QSqlDatabase::isDriverAvailable("QOCI")) {
        CRDBMSValidator oracle(CRDBMSValidator::kKindOracle, "ORCL", "u", "p", "db1", "1521");
        EXPECT_EQ(oracle.TestConnection(), 1);
        EXPECT_STREQ(oracle.GetMessage().GetText(),
                     "The QT OCI Driver was not available.  Make sure that the RDBMS client "
                     "libraries are installed.\r\n");
    }
}

// Tests at once each keep their own connection.
TEST(CRDBMSValidator, ConcurrentTestsDoNotShareAConnection) {
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    std::vector<int16_t> results(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            const bool good = i % 2 == 0;
            CRDBMSValidator validator(CRDBMSValidator::kKindODBC, db.DataSource().c_str(),
                                      good ? db.User().c_str() : "no_such_user",
                                      db.Password().c_str(), "", "");
            results[i] = validator.TestConnection();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(results, (std::vector<int16_t>{0, 1, 0, 1}));
}

}  // namespace
