#include "server/serverdb/halvorn_server_db.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/change_notification.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/server_db_options.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/tables/connection_types.h"

namespace nb_halvorn_server_db_test {
namespace {

namespace fs = std::filesystem;
using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::NBTestServerDB;

int CountLines(const std::vector<std::string>& lines, const std::string& line) {
    int count = 0;
    for (const std::string& l : lines) {
        count += l == line ? 1 : 0;
    }
    return count;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return CountLines(lines, line) > 0;
}

TEST(HalvornServerDbTest, AMissingNativeServerDatabaseIsBuiltBeforeItOpens) {
    NBNativeServerDb location(false);
    nb_log_test::LogCapture log;
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    for (const char* name : CNBServerDbBuilder::kRequiredTableNames) {
        EXPECT_TRUE(fs::exists(location.ServerDir() + name + ".NBT")) << name;
    }
    EXPECT_STREQ(db.GetStoredVersion().GetText(), "7.0");
    EXPECT_STREQ(db.GetServerDirectory().GetText(), location.ServerDir().c_str());
    EXPECT_TRUE(HasLine(log.Lines(), "3 The ServerDB database did not exist, so one was created."));
    EXPECT_EQ(db.GetStatusFlags(-1), 1);
    EXPECT_TRUE(db.IsInitialized());
    // The claim moved the server's reference id on.
    EXPECT_EQ(location.Host().GetServerRefID(), 1);
    db.CloseAllDatabases();
}

TEST(HalvornServerDbTest, AServerDatabaseThatCannotBeBuiltGivesTheNoDatabaseStatus) {
    NBNativeServerDb location(false);
    // The program folder is a file: nothing can be built under it.
    const std::string file = location.Path("program");
    { std::ofstream(file) << "x"; }
    location.Host().m_strAppDir = file + "/";
    NBTestServerDB db;
    EXPECT_FALSE(db.Initialize(kConnectionTypeNative));
    EXPECT_EQ(db.GetStatusFlags(-1), 6);
    EXPECT_FALSE(db.IsInitialized());
}

// What a child process answers about its own open of the same directory.
bool OpenInChild(const std::function<bool()>& open) {
    int fds[2];
    if (pipe(fds) != 0) {
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const char answer = open() ? 1 : 0;
        (void)!write(fds[1], &answer, 1);
        _exit(0);
    }
    close(fds[1]);
    char answer = 1;
    (void)!read(fds[0], &answer, 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return answer != 0;
}

TEST(HalvornServerDbTest, ASecondProcessCannotOpenTheServerDatabaseWhileTheFirstHoldsIt) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    EXPECT_FALSE(OpenInChild([] {
        NBTestServerDB second;
        return second.Initialize(kConnectionTypeNative);
    }));
    db.CloseAllDatabases();
}

// A server killed while it held the database leaves a log that the next
// start repairs from before it opens the tables again.
TEST(HalvornServerDbTest, AServerDatabaseLeftByAKilledServerIsRepairedAndOpened) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(fds[0]);
        NBTestServerDB db;
        CServerDbOptions options;
        char answer = db.Initialize(kConnectionTypeNative) && db.ReadServerDbOptions(options) &&
                              (options.m_nWebTimeout = 42, db.SaveServerDbOptions(options, true))
                          ? 1
                          : 0;
        (void)!write(fds[1], &answer, 1);
        for (;;) {
            pause();
        }
    }
    close(fds[1]);
    char saved = 0;
    ASSERT_EQ(read(fds[0], &saved, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_EQ(saved, 1);

    nb_log_test::LogCapture log;
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "3 Database file was successfully recovered.  The database file had to "
                        "be recovered, most likely because of an ungraceful shutdown (ex: machine "
                        "lost power)."));
    CServerDbOptions options;
    ASSERT_TRUE(db.ReadServerDbOptions(options));
    EXPECT_EQ(options.m_nWebTimeout, 42);
    db.CloseAllDatabases();
}

TEST(HalvornServerDbTest, OptionsSavedForAnotherDatabaseLeaveTheCacheAndTheSessionsAlone) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    CServerDbOptions options;
    ASSERT_TRUE(db.ReadServerDbOptions(options));
    ASSERT_FALSE(options.m_bSmtpEnabled);
    options.m_bSmtpEnabled = true;
    options.m_bMapiPaused = true;

    nb_log_test::LogCapture log;
    ASSERT_TRUE(db.SaveServerDbOptions(options, false));
    CServerDbOptions cached;
    ASSERT_TRUE(db.ReadServerDbOptions(cached));
    EXPECT_FALSE(cached.m_bSmtpEnabled);
    EXPECT_TRUE(location.Host().Notifications().empty());
    EXPECT_TRUE(log.Lines().empty());
    // The table has them all the same.
    ASSERT_TRUE(db.ReadServerDbOptionsFromDatabase());
    ASSERT_TRUE(db.ReadServerDbOptions(cached));
    EXPECT_TRUE(cached.m_bSmtpEnabled);
    db.CloseAllDatabases();
}

TEST(HalvornServerDbTest, LiveOptionsTellWhatChangedAndNotifyTheSessions) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    CServerDbOptions options;
    ASSERT_TRUE(db.ReadServerDbOptions(options));
    // Every mail flag turned, then turned back.
    const std::vector<std::string> rounds[] = {
        {"5 Sending mail via SMTP was enabled through the Server Admin Utility.",
         "5 Sending mail via MAPI was enabled through the Server Admin Utility.",
         "5 Sending mail via SMTP was paused through the Server Admin Utility.",
         "5 Sending mail via MAPI was paused through the Server Admin Utility."},
        {"5 Sending mail via SMTP was disabled through the Server Admin Utility.",
         "5 Sending mail via MAPI was disabled through the Server Admin Utility.",
         "5 Sending mail via SMTP was un-paused through the Server Admin Utility.",
         "5 Sending mail via MAPI was un-paused through the Server Admin Utility."},
    };
    for (size_t round = 0; round < 2; ++round) {
        for (bool* flag : {&options.m_bSmtpEnabled, &options.m_bMapiEnabled, &options.m_bSmtpPaused,
                           &options.m_bMapiPaused}) {
            *flag = !*flag;
        }
        nb_log_test::LogCapture log;
        ASSERT_TRUE(db.SaveServerDbOptions(options, true));
        EXPECT_EQ(log.Lines(), rounds[round]);
        EXPECT_EQ(db.IsMailSendingEnabled(), round == 0);
    }
    const std::vector<CChangeNotification> sent = location.Host().Notifications();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetRecordId(), 0);
    EXPECT_EQ(sent[0].GetRecordKind(), 0x7372766F);  // 'srvo'
    EXPECT_EQ(sent[0].GetChangeType(), 2);
    db.CloseAllDatabases();
}

// The message log only takes what its old level covered: a change from a
// level below Information is written into it directly as well.
TEST(HalvornServerDbTest, ALogLevelChangeIsToldOnceAndWrittenDirectlyWhenTheOldLevelWasBelow5) {
    const struct {
        int16_t from;
        int16_t to;
        const char* text;
        bool direct;
    } cases[] = {
        {4, 5,
         "Log options have changed through the Server Admin Utility.  The log level being "
         "written to the server database has changed from 'Unusual Activity' to 'Information'.",
         true},
        {5, 2,
         "Log options have changed through the Server Admin Utility.  The log level being "
         "written to the server database has changed from 'Information' to 'Error'.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NBNativeServerDb location;
        ASSERT_TRUE(location.Ok());
        NBTestServerDB db;
        ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
        CServerDbOptions options;
        ASSERT_TRUE(db.ReadServerDbOptions(options));
        options.m_nServerDbLogLevel = c.from;
        ASSERT_TRUE(db.SaveServerDbOptions(options, true));
        const size_t before = db.LogTexts().size();

        options.m_nServerDbLogLevel = c.to;
        nb_log_test::LogCapture log;
        ASSERT_TRUE(db.SaveServerDbOptions(options, true));
        EXPECT_EQ(CountLines(log.Lines(), std::string("5 ") + c.text), 1);
        const std::vector<std::string> texts = db.LogTexts();
        ASSERT_EQ(texts.size(), before + (c.direct ? 1 : 0));
        if (c.direct) {
            EXPECT_EQ(texts.back(), c.text);
        }
        db.CloseAllDatabases();
    }
}

TEST(HalvornServerDbTest, AnOperationOnADatabaseThatIsNotOpenIsRefusedWithItsSentence) {
    NBTestServerDB db;
    nb_log_test::LogCapture log;
    CServerDbOptions options;
    EXPECT_FALSE(db.ReadServerDbOptions(options));
    EXPECT_FALSE(db.SaveServerDbOptions(options, true));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to read the server database options from cache because "
                        "CHalvornServerDB is not initialized."));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to save project options because CHalvornServerDB is not "
                        "initialized."));
}

TEST(HalvornServerDbTest, AnInvalidTypeFailsTheStart) {
    nb_server_db_test::NBFakeServerDbHost host;
    nb_log_test::LogCapture log;
    NBTestServerDB db;
    EXPECT_FALSE(db.Initialize(7));
    EXPECT_EQ(db.GetStatusFlags(-1), 2);
    EXPECT_TRUE(HasLine(log.Lines(), "1 The server database type is invalid."));
}

TEST(HalvornServerDbPgTest, ACompleteServerDatabaseOpensAndIsClaimedForThisServer) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    pg.Host().m_nRefId = 6;
    ASSERT_TRUE(pg.Pg().Exec("UPDATE SERVERID SET RefID = 6"));
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeODBC));
    EXPECT_EQ(db.GetStatusFlags(-1), 1);
    EXPECT_EQ(pg.Pg().Query("SELECT ServUUID || '|' || RefID FROM SERVERID"),
              std::string(nb_server_db_test::kTestServerUUID) + "|7");
    EXPECT_EQ(pg.Host().GetServerRefID(), 7);
    db.CloseAllDatabases();
}

TEST(HalvornServerDbPgTest, BareProjectFoldersStayUnderTheNativeServerDirectory) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeODBC));
    EXPECT_STREQ(db.GetServerDirectory().GetText(), pg.ServerDir().c_str());
    // A native project converted from the native server database keeps its
    // bare folder name; it must not land in the working directory.
    CNBDbProject project;
    project.m_strDescription.Assign("Default");
    project.SetDbPath("Default");
    CNBString full;
    ASSERT_NE(db.SaveDbProjectRecord(&project, full), -1);
    EXPECT_EQ(std::string(full.GetText()), pg.ServerDir() + "NBDbs/Default/");
    db.CloseAllDatabases();
}

TEST(HalvornServerDbPgTest, MissingTablesAreNamedAndTheOpenGoesOn) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    ASSERT_TRUE(pg.Pg().Exec("DROP TABLE MAILRECP"));
    ASSERT_TRUE(pg.Pg().Exec("DROP TABLE MAILMSG"));
    nb_log_test::LogCapture log;
    NBTestServerDB db;
    EXPECT_FALSE(db.Initialize(kConnectionTypeODBC));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 The server database is missing the following required tables: "
                        "{MAILMSG, MAILRECP}"));
    EXPECT_EQ(db.GetStatusFlags(-1), 2);
    // The open went on: the data tables were tried.
    bool tried = false;
    for (const std::string& line : log.Lines()) {
        tried = tried ||
                line.find("MAILMSG table due to the following error") != std::string::npos ||
                line.find("table initialization failed") != std::string::npos;
    }
    EXPECT_TRUE(tried);
}

TEST(HalvornServerDbPgTest, ADatabaseWithoutAnyServerTableHasNoServerDatabase) {
    NBPgServerDb pg(CHalvornServerDB::kServerDatabaseVersion, false);
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    nb_log_test::LogCapture log;
    NBTestServerDB db;
    EXPECT_FALSE(db.Initialize(kConnectionTypeODBC));
    EXPECT_EQ(db.GetStatusFlags(-1), 6);
    EXPECT_TRUE(HasLine(log.Lines(), "2 The server database contained no Nimbra Pro tables."));
}

TEST(HalvornServerDbPgTest, AnOlderVersionIsRefusedWithItsStatusAndStaysReadable) {
    NBPgServerDb pg("6.0");
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    NBTestServerDB db;
    EXPECT_FALSE(db.Initialize(kConnectionTypeODBC));
    EXPECT_EQ(db.GetStatusFlags(-1) & 8, 8);
    EXPECT_STREQ(db.GetStoredVersion().GetText(), "6.0");
    EXPECT_FALSE(db.IsInitialized());
}

}  // namespace
}  // namespace nb_halvorn_server_db_test
