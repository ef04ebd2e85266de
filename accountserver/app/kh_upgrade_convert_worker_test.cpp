// The account server's upgrade and conversion worker on a real native
// database, with a host of the test's own: what a conversion leaves behind
// with and without the switch to the converted database, the refusals, one
// job at a time, the start-up upgrade; and the application's wait for the
// other sessions with an injected clock.

#include "accountserver/app/kh_upgrade_convert_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "accountserver/app/kh_server_app.h"
#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/database/kh_location_test_support.h"
#include "common/log_test_support.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/session_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/keyholm10b/keyholm10b_db.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace kh_upgrade_convert_worker_test {

namespace fs = std::filesystem;

constexpr int32_t kConverting = CConfigurableBackendServerDb::kStatusConverting;
constexpr int32_t kAttempting = CKeyholmDB::kStatusAttemptingConversion;

// The running server as the worker sees it: its open database and what the
// worker asked of it.
class TestConversionHost : public CKHConversionHost {
public:
    explicit TestConversionHost(const NBTempFolder& folder) : m_live(m_dbHost) {
        m_dbHost.m_bConverting = true;
        m_bOpened = m_live.OpenServerDatabase(kConnectionTypeNative,
                                              CNBString(folder.Root().c_str()), true);
    }
    ~TestConversionHost() override {
        m_live.Close();
        m_live.CleanupForConversionUpgradeMove();
    }

    bool WaitForActiveSessions(CNBString& text) override {
        ++m_nWaits;
        if (!m_bSessionsLeave) {
            text.Assign("still busy");
            return false;
        }
        m_live.OrStatusFlags(kConverting);
        return true;
    }
    CKeyholmDB& GetConversionServerDb() override { return m_live; }
    CKHDbCacheLockState* GetConversionLockState() override { return &m_lockState; }
    CKHDbHost& GetConversionDbHost() override { return m_dbHost; }
    void GetServerDbLocationInUse(CServerDbLocation& location) override {
        location.m_nType = CServerDbLocation::kNative;
        location.m_strDirectory.AssignString(m_live.GetLocationText());
    }
    bool SaveConvertedServerDbLocation(const CServerDbLocation& location,
                                       CNBString& errorText) override {
        m_strSaved.AssignString(location.m_strDirectory);
        errorText.Assign("the store is read-only");
        return m_bSaveWorks;
    }
    void SetLocationChangedFlag() override { m_bLocationChanged = true; }
    void SetStartupLogOnly(bool on) override { m_bStartupLogOnly = on; }

    NBKHTestDbHost m_dbHost;
    CKeyholmDB m_live;
    CKHDbCacheLockState m_lockState;
    bool m_bOpened = false;
    bool m_bSessionsLeave = true;
    bool m_bSaveWorks = true;
    int m_nWaits = 0;
    CNBString m_strSaved;
    bool m_bLocationChanged = false;
    bool m_bStartupLogOnly = false;
};

class KHUpgradeConvertWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_host.m_bOpened); }

    CServerDbLocation& Source() {
        m_host.GetServerDbLocationInUse(m_source);
        return m_source;
    }
    int32_t RunToEnd(CKHUpgradeConvertWorkerThread& worker, CNBString& lines) {
        EXPECT_TRUE(worker.WaitUntilIdle(10, 60000));
        int32_t code = 0;
        EXPECT_TRUE(worker.GetStatus(code, lines, true));
        return code;
    }
    std::string PrivilegedName() {
        CNBString name;
        EXPECT_TRUE(m_host.m_live.GetPrivilegedAdminName(name));
        return name.GetText();
    }

    NBTempFolder m_folder;
    TestConversionHost m_host{m_folder};
    CServerDbLocation m_source;
};

TEST_F(KHUpgradeConvertWorkerTest, UsingTheConvertedDatabaseStoresItsLocationAndKeepsTheGates) {
    CKHUpgradeConvertWorkerThread worker(m_host);
    CNBString text;
    const std::string destination = m_folder.Root() + "/copy";
    ASSERT_TRUE(worker.StartServerDbConversion(Source(), *NBKHNativeLocation(destination), true,
                                               "Administrator", text))
        << text.GetText();
    CNBString lines;
    EXPECT_EQ(RunToEnd(worker, lines), CKHUpgradeConvertWorkerThread::kStatusSucceeded);
    EXPECT_NE(std::string(lines.GetText()).find("The keyholm database was converted successfully."),
              std::string::npos);
    EXPECT_EQ(worker.GetResult(), 0);
    EXPECT_FALSE(worker.IsConversionRunning());
    // The stored location is the normalised destination.
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(destination.c_str(), resolved), nullptr);
    EXPECT_EQ(std::string(m_host.m_strSaved.GetText()), std::string(resolved) + "/");
    EXPECT_TRUE(m_host.m_bLocationChanged);
    EXPECT_EQ(m_host.m_live.GetStatusFlags(-1) & kConverting, 0);
    // Until the restart only the converting administrator logs on.
    EXPECT_EQ(PrivilegedName(), "Administrator");
    EXPECT_TRUE(m_host.m_bStartupLogOnly);
    EXPECT_TRUE(fs::exists(destination + "/KHUSER.NBT"));
}

TEST_F(KHUpgradeConvertWorkerTest, EveryOtherEndGivesTheDatabaseBackToItsUsers) {
    struct Case {
        const char* name;
        bool useConverted;
        bool saveWorks;
        bool breakDestination;
        int32_t code;
        bool stored;
        bool gatesKept;
    } cases[] = {
        {"no switch asked", false, true, false, 13, false, false},
        {"conversion failed", true, true, true, 14, false, false},
        // The Part keeps the gates when the store fails: the old database
        // is already closed for users.
        {"store failed", true, false, false, 13, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_bSaveWorks = c.saveWorks;
        m_host.m_strSaved.Empty();
        m_host.m_bLocationChanged = false;
        const std::string destination =
            m_folder.Root() + "/copy-" + std::string(c.name).substr(0, 4);
        if (c.breakDestination) {
            // Every build-folder name taken: the build fails.
            for (int i = 0; i <= 99; ++i) {
                fs::create_directories(destination + "/temp" + (i == 0 ? "" : std::to_string(i)));
            }
        }
        nb_log_test::LogCapture log;
        CKHUpgradeConvertWorkerThread worker(m_host);
        CNBString text;
        ASSERT_TRUE(worker.StartServerDbConversion(Source(), *NBKHNativeLocation(destination),
                                                   c.useConverted, "Administrator", text));
        CNBString lines;
        EXPECT_EQ(RunToEnd(worker, lines), c.code);
        EXPECT_EQ(!m_host.m_strSaved.IsEmpty(), c.stored);
        EXPECT_FALSE(m_host.m_bLocationChanged);
        EXPECT_EQ((m_host.m_live.GetStatusFlags(-1) & kConverting) != 0, c.gatesKept);
        EXPECT_EQ(PrivilegedName().empty(), !c.gatesKept);
        EXPECT_EQ(m_host.m_bStartupLogOnly, c.gatesKept);
        if (c.code == 14) {
            EXPECT_NE(std::string(lines.GetText())
                          .find("The keyholm database conversion failed.  Check the KHStartup.log "
                                "in the keyholm application directory for more detailed "
                                "information."),
                      std::string::npos);
        }
        if (!c.saveWorks) {
            const auto entries = log.Lines();
            EXPECT_TRUE(std::find(entries.begin(), entries.end(),
                                  "2 Unable to change the keyholm database location.  the store is "
                                  "read-only") != entries.end());
        }
        m_host.m_live.ClearStatusFlags(kConverting);
        m_host.m_live.SetPrivilegedAdminName("");
    }
}

TEST_F(KHUpgradeConvertWorkerTest, RefusedStartsRunNoJobAndLeaveNoFlag) {
    CKHUpgradeConvertWorkerThread worker(m_host);
    const std::string live = m_host.m_live.GetLocationText().GetText();
    struct Case {
        std::string destination;
        bool sessionsLeave;
        const char* text;
        int waits;
    } cases[] = {
        {"relative", true, "The conversion destination directory must be an absolute path.", 0},
        {live + "inner", true,
         "The conversion destination may be neither the server database directory in use nor a "
         "directory inside it.",
         0},
        {m_folder.Root() + "/copy", false, "still busy", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        m_host.m_bSessionsLeave = c.sessionsLeave;
        m_host.m_nWaits = 0;
        CNBString text;
        EXPECT_FALSE(worker.StartServerDbConversion(Source(), *NBKHNativeLocation(c.destination),
                                                    true, "Administrator", text));
        EXPECT_EQ(std::string(text.GetText()), c.text);
        EXPECT_EQ(m_host.m_nWaits, c.waits);
        EXPECT_TRUE(worker.IsIdle());
        EXPECT_EQ(m_host.m_live.GetStatusFlags(-1) & (kConverting | kAttempting), 0);
    }
    EXPECT_FALSE(fs::exists(live + "inner"));
}

// Holds the conversion until the test lets it go.
class CHeldWorker : public CKHUpgradeConvertWorkerThread {
public:
    using CKHUpgradeConvertWorkerThread::CKHUpgradeConvertWorkerThread;
    std::promise<void> m_started;
    std::promise<void> m_release;

protected:
    int32_t RunConverter(const CServerDbLocation&, const CServerDbLocation&) override {
        m_bRunningSeen = IsConversionRunning();
        m_started.set_value();
        m_release.get_future().wait();
        return 1;
    }

public:
    bool m_bRunningSeen = false;
};

TEST_F(KHUpgradeConvertWorkerTest, OneJobAtATime) {
    CHeldWorker worker(m_host);
    CNBString text;
    ASSERT_TRUE(worker.StartServerDbConversion(
        Source(), *NBKHNativeLocation(m_folder.Root() + "/a"), false, "Administrator", text));
    worker.m_started.get_future().wait();
    EXPECT_TRUE(worker.m_bRunningSeen);
    EXPECT_FALSE(worker.StartServerDbConversion(
        Source(), *NBKHNativeLocation(m_folder.Root() + "/b"), false, "Administrator", text));
    EXPECT_EQ(std::string(text.GetText()),
              "Another conversion in process has been detected. Try again later.");
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(worker.StartAutoUpgrade(m_folder.Root().c_str()));
        EXPECT_EQ(worker.GetResult(), 1);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0],
                  "2 Another upgrade in process has been detected. Try again later.");
    }
    worker.m_release.set_value();
    CNBString lines;
    EXPECT_EQ(RunToEnd(worker, lines), CKHUpgradeConvertWorkerThread::kStatusFailed);
}

TEST(KHUpgradeConvertWorkerUpgradeTest, TheStartUpUpgradeRunsTheConverterOnTheDirectory) {
    NBTempFolder folder;
    TestConversionHost host(folder);
    CKHUpgradeConvertWorkerThread worker(host);
    const std::string old = folder.Root() + "/old10b/";
    fs::create_directories(old);
    nb_keyholm10b_fixture::Keyholm10bDb db;
    db.users.push_back(nb_keyholm10b_fixture::UserRow({2, "Jane", "Doe", "jane", "pw"}));
    nb_keyholm10b_fixture::WriteKeyholm10bDb(old, db);
    ASSERT_TRUE(worker.StartAutoUpgrade(old.c_str()));
    ASSERT_TRUE(worker.WaitUntilIdle(10, 60000));
    EXPECT_EQ(worker.GetResult(), 0);
    EXPECT_TRUE(fs::exists(old + "old/KHUSER.NBT"));

    nb_log_test::LogCapture log;
    ASSERT_TRUE(worker.StartAutoUpgrade(""));
    ASSERT_TRUE(worker.WaitUntilIdle(10, 60000));
    EXPECT_EQ(worker.GetResult(), 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0],
              "1 Keyholm database automatic upgrade failed because: the location was not CodeBase "
              "format.");
}

// ---- The application's wait for the other sessions ----

class KHWaitForActiveSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_app.GetSessionMgr().Add(&m_requester));
        ASSERT_TRUE(m_app.GetSessionMgr().Add(&m_other));
    }
    void TearDown() override {
        m_app.GetSessionMgr().Remove(&m_requester);
        m_app.GetSessionMgr().Remove(&m_other);
    }
    int32_t Flags() { return m_app.GetConversionServerDb().GetStatusFlags(-1); }

    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryMachineEnv, m_folder.Root()};
    CKHServerApp m_app;
    nb_session_test::FakeSession m_requester{0, 0, 101};
    nb_session_test::FakeSession m_other{0, 0, 102};
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
    int m_nReads = 0;
};

TEST_F(KHWaitForActiveSessionsTest, ASecondSessionOverSixtySecondsTimesOutAndLeavesNoFlag) {
    // Each look at the clock is one second later.
    m_app.SetSessionWaitTimes(CKHServerApp::kSessionWaitTimeoutMs, 1, [this] {
        ++m_nReads;
        return m_now += std::chrono::seconds(1);
    });
    CNBString text;
    EXPECT_FALSE(m_app.WaitForActiveSessions(text));
    EXPECT_EQ(std::string(text.GetText()),
              "The server timed out waiting for active sessions to finish while trying to start "
              "the conversion process.");
    EXPECT_GE(m_nReads, 60);
    EXPECT_LE(m_nReads, 62);
    EXPECT_EQ(Flags() & (kConverting | kAttempting), 0);
}

TEST_F(KHWaitForActiveSessionsTest, TheConversionIsMarkedOnceTheOtherSessionLeaves) {
    m_app.SetSessionWaitTimes(CKHServerApp::kSessionWaitTimeoutMs, 1, [this] {
        // The other session logs off after a few polls, with 0x40 set.
        if (++m_nReads == 5) {
            EXPECT_NE(Flags() & kAttempting, 0);
            m_app.GetSessionMgr().Remove(&m_other);
        }
        return m_now += std::chrono::seconds(1);
    });
    CNBString text;
    ASSERT_TRUE(m_app.WaitForActiveSessions(text)) << text.GetText();
    EXPECT_EQ(Flags() & (kConverting | kAttempting), kConverting);
    // While it runs a second start is refused by the database.
    EXPECT_FALSE(m_app.WaitForActiveSessions(text));
    EXPECT_EQ(std::string(text.GetText()),
              "The conversion process could not be started because another conversion is "
              "already in progress.");
    m_app.GetConversionServerDb().ClearStatusFlags(kConverting);
}

}  // namespace kh_upgrade_convert_worker_test
