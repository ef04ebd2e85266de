// The application core's settings, identity and status report, read from a
// settings store of the test's own.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/log_test_support.h"
#include "common/registry/program_keys.h"
#include "common/wire/socket.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/server_app_ind.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_folder.h"

namespace nb_server_app_settings_test {

// The program id has to be the one Set and Get build their key path from, or the app would read a
// key these tests never fill. "Startup.log" is also the file the status report test opens.
const SNBServerAppNames kTestNames = {
    NBProgram::kIssueServer, {"TestSrv", "Test Server", 90},
    "Startup.log",           "Startup.old",
    "TestInstance",          "Test Server",
};

// The least server that can be built: the overrides answer with fixed results and do no work, so a
// test exercises the inherited code. The using lines make inherited methods callable from the
// tests.
class CTestServerApp : public CHVConfigurableServerDbServerAppInd {
public:
    using CHVServerAppInd::BeginShutdown;
    using CHVServerAppInd::CloseListeningSocket;
    using CHVServerAppInd::CreateListeningSocket;
    // The registry is loaded during construction, which is why the tests store their values before
    // they create the app.
    CTestServerApp() : CHVConfigurableServerDbServerAppInd(kTestNames) { GetRegistry().Load(); }
    void Shutdown(bool) override {}
    bool QueueMailMessage(CNBMailMessage&) override { return false; }
    bool QueueMailMessageList(CNBMailMessageList&) override { return false; }
    bool SaveServerOptions(CServerDbOptions&) override { return false; }
    void GetServerVersionText(CNBString& target) override { target.Assign("test"); }
    bool PerformInitialization() override { return true; }
    bool StartConnectionThread(std::unique_ptr<CNBSocket>) override { return false; }
};

class ServerAppSettingsTest : public ::testing::Test {
protected:
    ServerAppSettingsTest() : m_env(kNBRegistryMachineEnv, m_folder.Root()) {}

    // Writes one text value under the issue server's key. A failed ASSERT_TRUE in here leaves only
    // this helper; the calling test goes on.
    void Set(const char* name, const char* value) {
        CNBKeyStore store(NBRegHive::kMachine);
        ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer), name,
                                   CNBRegValue::Text(value)));
    }
    std::string Get(const char* name) {
        CNBKeyStore store(NBRegHive::kMachine);
        CNBRegValue value;
        return store.GetValue(GetProgramKeyPath(NBProgram::kIssueServer), name, value)
                   ? value.m_strData
                   : "<none>";
    }

    // Must stay declared before m_env: members are built in declaration order, and m_env is given
    // this folder's root.
    NBTempFolder m_folder;
    NBScopedEnv m_env;
};

}  // namespace nb_server_app_settings_test

using namespace nb_server_app_settings_test;

// A stop during start-up comes before the port is read: the fallback port
// must not be taken on the way out.
TEST_F(ServerAppSettingsTest, AServerThatIsStoppingListensOnNoPort) {
    CTestServerApp app;
    // Starts as true, so the false expected further down must have been written by one of the
    // calls.
    bool failed = true;
    const int port = NBFreeLoopbackPort();
    // Opening and closing the port once shows that it can be bound, so the refusal below comes
    // from the shutdown and not from a port in use.
    ASSERT_TRUE(app.CreateListeningSocket(port, "127.0.0.1", failed));
    app.CloseListeningSocket();
    ASSERT_TRUE(app.BeginShutdown());
    EXPECT_FALSE(app.CreateListeningSocket(port, "127.0.0.1", failed));
    // Refusing to listen during a shutdown is no error: the call returns false but leaves the
    // failure flag clear.
    EXPECT_FALSE(failed);
    CNBSocket probe;
    ASSERT_TRUE(probe.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
    // Checks from the client side too: a connection would succeed if some listening socket had
    // been left on the port.
    EXPECT_FALSE(probe.Connect("127.0.0.1", port));
}

TEST_F(ServerAppSettingsTest, ServerPortTakesTheRebootValueOrFallsBackTo99) {
    // The stored column is what ServerPort holds after the read. In the first row 5200 replaces
    // the old 5100; in the third the reboot value is missing, so the call returns 99 and 5100
    // stays as it was.
    const struct {
        const char* reboot;
        const char* current;
        int32_t port;
        const char* stored;
        const char* warning;
    } cases[] = {
        {"5200", "5100", 5200, "5200", nullptr},
        {"5150", "5150", 5150, "5150", nullptr},
        {nullptr, "5100", 99, "5100", "Unable to read from registry entry: RebootServerPort"},
        {"5100", nullptr, 99, "<none>", "Unable to read from registry entry: ServerPort"},
        {"port", "port", 99, "port", nullptr},
    };
    for (const auto& c : cases) {
        // Each row gets an empty store of its own that hides the fixture's. Otherwise the third
        // row, which needs RebootServerPort to be missing, would find the 5150 written by the row
        // before.
        NBTempFolder folder;
        NBScopedEnv env(kNBRegistryMachineEnv, folder.Root());
        if (c.reboot) {
            Set("RebootServerPort", c.reboot);
        }
        if (c.current) {
            Set("ServerPort", c.current);
        }
        // Opened before the app is built, so the count of one line below covers the construction
        // as well as the read.
        nb_log_test::LogCapture log;
        CTestServerApp app;
        EXPECT_EQ(app.ReadServerPort(), c.port) << c.reboot << " " << c.current;
        EXPECT_EQ(Get("ServerPort"), c.stored);
        // Rows without a warning text leave the log unchecked.
        if (c.warning) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0], std::string("3 ") + c.warning);
        }
    }
}

TEST_F(ServerAppSettingsTest, SmtpReplyWaitIsHeldBetween20And180) {
    // 5 is raised to 20, 600 is cut to 180 and 45 passes unchanged. Text that is no number, such
    // as "soon", ends at the lower bound.
    const struct {
        const char* text;
        int32_t seconds;
    } cases[] = {{"5", 20}, {"600", 180}, {"45", 45}, {"soon", 20}, {"", 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(CHVServerAppInd::ClampSmtpReplyWait(CNBString(c.text)), c.seconds) << c.text;
    }
}

TEST_F(ServerAppSettingsTest, AFirstStartWritesAnIdentityThatLaterStartsKeep) {
    std::string uuid;
    {
        // The block destroys the first app before the second is built, so what the second one
        // reports must come from the store.
        CTestServerApp app;
        ASSERT_TRUE(app.ReadServerIDs());
        uuid = Get("ServerID");
        // The fixed 4 and the [89AB] are the version and variant digits of a random UUID; the
        // braces and capital letters are part of the stored form.
        EXPECT_TRUE(std::regex_match(
            uuid,
            std::regex(
                R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
            << uuid;
        EXPECT_EQ(Get("ServerRefID"), "1");
        ASSERT_TRUE(app.UpdateServerRefID());
        EXPECT_EQ(Get("ServerRefID"), "2");
    }
    CTestServerApp again;
    ASSERT_TRUE(again.ReadServerIDs());
    EXPECT_EQ(std::string(again.GetServerUUIDText().GetText()), uuid);
    // The first app raised the reference from 1 to 2. Reading it back as 2 shows that a start by
    // itself does not raise it.
    EXPECT_EQ(again.GetServerRefID(), 2);
}

TEST_F(ServerAppSettingsTest, AMissingReferenceIsRewrittenAndABadIdentityStopsTheStart) {
    // Only the identity is stored here, so the reference is the missing half: it is logged once,
    // written as 1, and the start still succeeds.
    Set("ServerID", "{0F0E0D0C-0B0A-4908-8706-050403020100}");
    {
        nb_log_test::LogCapture log;
        CTestServerApp app;
        ASSERT_TRUE(app.ReadServerIDs());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0],
                  "1 Error occured reading the server reference ID from the registry.");
        EXPECT_EQ(Get("ServerRefID"), "1");
    }
    // The second text is the valid identity used above without its braces, so the braces are
    // required.
    for (const char* bad : {"{not-a-uuid}", "0F0E0D0C-0B0A-4908-8706-050403020100", ""}) {
        Set("ServerID", bad);
        nb_log_test::LogCapture log;
        CTestServerApp app;
        EXPECT_FALSE(app.ReadServerIDs()) << bad;
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"1 Exception occured initializing server UUID."});
        // The refused text must stay in the store: it is not replaced by a new identity.
        EXPECT_EQ(Get("ServerID"), bad);
    }
}

TEST_F(ServerAppSettingsTest, DatabaseLocationsRoundTripWithPaddedSealedCredentials) {
    CTestServerApp app;
    CServerDbLocation odbc;
    odbc.m_nType = CServerDbLocation::kODBC;
    odbc.m_strDataSource.Assign("nimbra");
    odbc.m_strUserName.Assign("sa");
    odbc.m_strPassword.Assign("pw");
    CNBString error;
    ASSERT_TRUE(app.SaveServerDbLocation(odbc, error)) << error.GetText();
    // The user name has two characters, yet at least 128 are stored: the padding keeps the length
    // of the name from showing.
    EXPECT_GE(Get("DBUsername").size(), 128u);
    EXPECT_EQ(Get("DBUsername").find("sa"), std::string::npos);
    CServerDbLocation loaded;
    app.LoadServerDbLocation(loaded);
    EXPECT_EQ(loaded.m_nType, CServerDbLocation::kODBC);
    EXPECT_STREQ(loaded.m_strUserName.GetText(), "sa");
    EXPECT_STREQ(loaded.m_strPassword.GetText(), "pw");
    EXPECT_STREQ(loaded.m_strDataSource.GetText(), "nimbra");
    // A location that was just loaded must compare equal to the stored one, sealed credentials
    // included.
    EXPECT_FALSE(app.IsServerDbLocationDifferent(loaded));

    CServerDbLocation native;
    native.m_nType = CServerDbLocation::kNative;
    // A native location has no use for a data source, so this text must not reach DBName.
    native.m_strDataSource.Assign("ignored");
    ASSERT_TRUE(app.SaveServerDbLocation(native, error));
    EXPECT_EQ(Get("DBName"), "");
    EXPECT_EQ(Get("DBHost"), "");
    EXPECT_EQ(Get("DBPort"), "");
}

TEST_F(ServerAppSettingsTest, OnlyOracleNeedsHostAndPort) {
    Set("DBUsername", "");
    Set("DBPassword", "");
    Set("DBName", "source");
    CTestServerApp app;
    CNBString user, password, source, host, port;
    EXPECT_TRUE(app.ReadDBOptionsFromRegistry(&user, &password, &source, &host, &port,
                                              CServerDbLocation::kODBC));
    // DBHost and DBPort were never stored. ODBC succeeds without them above, while Oracle fails
    // when the caller asks for them.
    EXPECT_FALSE(app.ReadDBOptionsFromRegistry(&user, &password, &source, &host, &port,
                                               CServerDbLocation::kOracle));
    // Null pointers mean that the caller does not want host and port, so their absence no longer
    // fails the Oracle read.
    EXPECT_TRUE(app.ReadDBOptionsFromRegistry(&user, &password, &source, nullptr, nullptr,
                                              CServerDbLocation::kOracle));
}

TEST_F(ServerAppSettingsTest, StatusReportsComeAtMostOnceInFiveSeconds) {
    CTestServerApp app;
    // Sends the log to the temporary folder, where the reports lambda reads it back.
    app.GetLog().SetLogFolder(m_folder.Root());
    ASSERT_TRUE(app.GetLog().InitStartupLog(true));
    auto now = std::chrono::steady_clock::now();
    // The clock captures now by reference, so adding to now moves the app's time without any
    // sleeping.
    app.SetReportClock([&] { return now; });
    auto reports = [&] {
        const std::string text = ReadWholeFile(m_folder.Path("Startup.log"));
        size_t count = 0;
        // Counts the report headings in the file; each search starts one character past the last
        // hit.
        for (size_t at = text.find("Server Status Report"); at != std::string::npos;
             at = text.find("Server Status Report", at + 1)) {
            ++count;
        }
        return count;
    };
    app.GenerateReportString();
    // Comes at the same instant as the call before, so it must write nothing.
    app.GenerateReportString();
    EXPECT_EQ(reports(), 1u);
    // Six seconds is past the five-second limit, so the next call writes a second report.
    now += std::chrono::seconds(6);
    app.GenerateReportString();
    EXPECT_EQ(reports(), 2u);
    const std::string text = ReadWholeFile(m_folder.Path("Startup.log"));
    EXPECT_NE(text.find("Databases: 0 Global Users: 0\n\nThreads:\nNumber of threads: 0    Web "
                        "Requests: 0\r\n\nSessions:\n\n*********************************\n"),
              std::string::npos)
        << text;
}
