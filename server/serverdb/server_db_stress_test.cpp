// The server database under its threads at once: the project loader, the
// administration's saves, logging (through the log hook, as the server routes
// it, and directly) and the periodic validation. Each thread runs a fixed
// number of rounds. Every thread must finish, no operation may give up on a
// lock, and the list must agree with the stored definitions afterwards. A
// crossing of the server-database lock and the list lock shows as a lock
// time-out; a hang is caught by the watchdog.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/log_hook.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_options.h"
#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/database/server_db_host.h"

namespace {

using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBNativeServerDb;

constexpr int kRounds = 100;
constexpr int kProjects = 3;
// Far beyond what the rounds take even under sanitizers: only a hang gets
// there.
constexpr auto kHangBound = std::chrono::seconds(120);

// The texts of an operation that gave up waiting for a lock.
constexpr const char* kLockTimeoutTexts[] = {
    "could not be locked",
    "error getting server database lock.",
    "Timeout while trying to get lock",
    "Unable to obtain",
    "Unable to get lock",
};

// The server around the list: the account server answers a user list and
// the maintenance threads start.
class NBStressHost : public NBFakeServerDbHost {
public:
    CHVUserList* CloneUserList(CHVDateTime* timeStamp) override {
        if (timeStamp != nullptr) {
            *timeStamp = CHVDateTime(CHVBaseDateTime::kKindNow);
        }
        return new CHVUserList;
    }
    bool StartProjectMaintThread(int32_t /*projectId*/) override { return true; }
    void ShutdownSingleMaintThread(int32_t /*projectId*/) override {}
};

// Routes the log as the server does: the log options are read, then the
// entry goes into the server database's message log. Lock time-outs are
// kept for the test to report, and so is every entry logged while the list
// lock or the pool lock is held without the server-database lock: writing
// it takes that lock after the later one, a crossing that waits for its
// deadlock.
class NBServerLogRoute {
public:
    explicit NBServerLogRoute(CNimbraServerDB& db) {
        s_pDb.store(&db);
        m_previous = SetLogServerMessageHook(Route);
    }
    ~NBServerLogRoute() {
        SetLogServerMessageHook(m_previous);
        s_pDb.store(nullptr);
        std::lock_guard<std::mutex> guard(s_mutex);
        s_lines.clear();
        s_timeOuts.clear();
        s_crossings.clear();
        s_nRouted.store(0);
    }
    NBServerLogRoute(const NBServerLogRoute&) = delete;
    NBServerLogRoute& operator=(const NBServerLogRoute&) = delete;

    static std::vector<std::string> TimeOuts() {
        std::lock_guard<std::mutex> guard(s_mutex);
        return s_timeOuts;
    }
    static std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(s_mutex);
        return s_lines;
    }
    static std::vector<std::string> Crossings() {
        std::lock_guard<std::mutex> guard(s_mutex);
        return s_crossings;
    }
    static int32_t Routed() { return s_nRouted.load(); }

private:
    static void Route(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                      const char* userName) {
        const std::string line(text != nullptr ? text : "");
        {
            std::lock_guard<std::mutex> guard(s_mutex);
            s_lines.push_back(line);
        }
        for (const char* timeOut : kLockTimeoutTexts) {
            if (line.find(timeOut) != std::string::npos) {
                std::lock_guard<std::mutex> guard(s_mutex);
                s_timeOuts.push_back(line);
                break;
            }
        }
        CNimbraServerDB* db = s_pDb.load();
        if (db == nullptr) {
            return;
        }
        const bool listHeld = db->GetDbList()->GetListMutex().IsHeldByCurrentThread();
        const bool poolHeld =
            CDBConnectionPoolTestPeer::Lock(GetDBConnectionPool()).IsHeldByCurrentThread();
        if ((listHeld || poolHeld) && !db->GetServerDbLock().IsHeldByCurrentThread()) {
            std::lock_guard<std::mutex> guard(s_mutex);
            s_crossings.push_back((listHeld ? "list lock: " : "pool lock: ") + line);
        }
        int16_t serverDbLevel = 0;
        int16_t systemLevel = 0;
        int16_t emailLevel = 0;
        CNBString address;
        CNBString returnAddress;
        bool startupLog = false;
        int16_t addressType = 0;
        db->ReadLogOptions(serverDbLevel, systemLevel, emailLevel, address, returnAddress,
                           startupLog, addressType);
        if (db->WriteLogMessage(kind, line.c_str(), errorNumber, dbDir, userName, nullptr) != -1) {
            ++s_nRouted;
        }
    }

    NBLogHook m_previous = nullptr;
    static inline std::atomic<CNimbraServerDB*> s_pDb{nullptr};
    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_timeOuts;
    static inline std::vector<std::string> s_crossings;
    static inline std::vector<std::string> s_lines;
    static inline std::atomic<int32_t> s_nRouted{0};
};

// Fails the whole run when the threads have not finished within the bound:
// a deadlocked thread can never be joined.
class NBWatchdog {
public:
    explicit NBWatchdog(const char* what) : m_strWhat(what), m_thread([this] { Watch(); }) {}
    ~NBWatchdog() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    NBWatchdog(const NBWatchdog&) = delete;
    NBWatchdog& operator=(const NBWatchdog&) = delete;

private:
    void Watch() {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (!m_wake.wait_for(guard, kHangBound, [this] { return m_bDone; })) {
            std::fprintf(stderr, "%s did not finish within %lld s: the threads hang.\n",
                         m_strWhat.c_str(), static_cast<long long>(kHangBound.count()));
            std::abort();
        }
    }

    std::string m_strWhat;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    std::thread m_thread;
};

class NBTestStressServerDB : public CNimbraServerDB {
public:
    using CHalvornServerDB::m_NBDatabaseTblMgr;
};

class ServerDbStressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        m_host.m_strAppDir = m_location.Host().m_strAppDir;
        ASSERT_TRUE(m_db.Initialize(kConnectionTypeNative));
        // One project is built; the others are copies of its folder, which
        // costs far less.
        ASSERT_EQ(m_db.CreateNewProject("Stress1", false, 0, "admin"), 0);
        const std::string projects = m_location.ServerDir() + "NBDbs/";
        for (int i = 1; i <= kProjects; ++i) {
            const std::string name = "Stress" + std::to_string(i);
            if (i > 1) {
                std::error_code error;
                std::filesystem::copy(projects + "Stress1", projects + name,
                                      std::filesystem::copy_options::recursive, error);
                ASSERT_FALSE(error) << error.message();
            }
            CNBDbProject definition;
            definition.m_strDescription.Assign(name.c_str());
            definition.SetDbPath(name.c_str());
            definition.m_bActive = true;
            CNBString directory;
            const int32_t id = m_db.SaveDbProjectRecord(&definition, directory);
            ASSERT_NE(id, -1) << name;
            m_projectIds.push_back(id);
        }
        ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    }
    void TearDown() override { m_db.CloseAllDatabases(); }

    // Runs the workers together and waits for all of them under the
    // watchdog.
    static void RunTogether(const std::vector<std::function<void()>>& workers) {
        NBWatchdog watchdog("The server database's threads");
        std::vector<std::thread> threads;
        threads.reserve(workers.size());
        for (const auto& work : workers) {
            threads.emplace_back(work);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    std::unique_ptr<CNBDbProject> FindDefinition(CNBDbProjectList& list, int32_t id) {
        CNBDbProject* found = list.FindProject(id);
        return found != nullptr ? found->Clone() : nullptr;
    }

    NBNativeServerDb m_location;
    NBStressHost m_host;
    NBTestStressServerDB m_db;
    std::vector<int32_t> m_projectIds;
};

TEST_F(ServerDbStressTest, LoaderAdministrationLoggingAndValidationNeverCrossTheirLocks) {
    NBServerLogRoute route(m_db);
    std::atomic<int32_t> loads{0};

    auto loader = [&] {
        for (int round = 0; round < kRounds; ++round) {
            for (int step = 0; step < 2 * kProjects && m_db.LoadNextProjectIntoCache(); ++step) {
                ++loads;
            }
            std::this_thread::yield();
        }
    };
    // As the upgrade and conversion workers do when they are done: the
    // project goes back to the loader.
    auto requeue = [&] {
        for (int round = 0; round < kRounds; ++round) {
            for (const int32_t id : m_projectIds) {
                CNBDbProject definition;
                definition.SetRecordID(id);
                definition.m_bActive = true;
                EXPECT_TRUE(m_db.SetProjectLoadStatus(
                    &definition, round % 2 == 0 ? kLoadStatusUpgraded : kLoadStatusConverted));
                EXPECT_TRUE(m_db.SetProjectLoadStatus(id, "DEFECTS"));
            }
        }
    };
    auto administration = [&] {
        CNBServerUser user;
        user.m_strUserName.Assign("stress");
        CServerDbOptions options;
        ASSERT_TRUE(m_db.ReadServerDbOptions(options));
        for (int round = 0; round < kRounds; ++round) {
            CNBDbProjectList projects;
            EXPECT_TRUE(m_db.ReadAllDbProjectsIntoList(&projects));
            const int32_t id = m_projectIds[round % kProjects];
            if (std::unique_ptr<CNBDbProject> definition = FindDefinition(projects, id)) {
                definition->m_strDescription.Assign(
                    ("Stress project " + std::to_string(round)).c_str());
                CNBString directory;
                EXPECT_NE(m_db.SaveDbProjectRecord(definition.get(), directory), -1);
                bool placed = false;
                int32_t value = 0;
                m_db.UpdateDbProjectInList(definition.get(), placed, value);
                EXPECT_TRUE(placed);
            } else {
                ADD_FAILURE() << "project " << id << " was not read";
            }
            EXPECT_TRUE(m_db.SwapDbProjectOrder(m_projectIds[round % kProjects],
                                                m_projectIds[(round + 1) % kProjects]));
            options.m_bSmtpEnabled = !options.m_bSmtpEnabled;
            EXPECT_TRUE(m_db.SaveServerDbOptions(options, true));
            EXPECT_NE(m_db.SaveServerUserRecord(&user), -1);
        }
    };
    auto logging = [&] {
        for (int round = 0; round < kRounds; ++round) {
            const std::string text = "Stress entry " + std::to_string(round);
            LogServerMessageForProject(kLogInformation, text.c_str(), 0, kServerDatabaseProjectID);
            EXPECT_NE(m_db.WriteLogMessage(kLogWarning, text.c_str(), 0, "Server Database", nullptr,
                                           nullptr),
                      -1);
        }
    };
    auto validation = [&] {
        for (int round = 0; round < kRounds; ++round) {
            m_db.ValidateConnections(0);
            EXPECT_EQ(m_db.GetDatabaseStartupStatus(), 0);
            EXPECT_EQ(m_db.CanDatabaseDirectoryBeAdded("Stress1"), 28);
            EXPECT_NE(m_db.GetStatusFlags(-1), 0);
            bool found = false;
            m_db.GetProjectDefinitionValue(m_projectIds[round % kProjects], found);
            EXPECT_TRUE(found);
        }
    };

    RunTogether({loader, requeue, administration, logging, validation});
    // What the last re-queue left for the loader.
    while (m_db.LoadNextProjectIntoCache()) {
    }

    EXPECT_EQ(NBServerLogRoute::TimeOuts(), std::vector<std::string>{});
    EXPECT_EQ(NBServerLogRoute::Crossings(), std::vector<std::string>{});
    EXPECT_GT(loads.load(), 0);
    EXPECT_GT(NBServerLogRoute::Routed(), 0);

    // The stored definitions and the list agree: one item for each
    // definition, in list order, with its stored order, and no order twice.
    CNBDbProjectList projects;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&projects));
    ASSERT_EQ(projects.GetCount(), static_cast<ArrayIndexT>(kProjects));
    CHVDbList* list = m_db.GetDbList();
    ASSERT_EQ(list->GetCount(), static_cast<ArrayIndexT>(kProjects));
    std::set<int16_t> orders;
    std::set<int32_t> listed;
    for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
        const CNBDbProject* definition = projects.GetProjectAt(i);
        EXPECT_TRUE(orders.insert(definition->m_nListOrder).second)
            << "list order " << definition->m_nListOrder << " is held twice";
        const CHVDbListItem* item = list->FindItemByProjectId(definition->GetRecordID());
        ASSERT_NE(item, nullptr) << definition->GetRecordID();
        EXPECT_EQ(item->m_nListOrder, definition->m_nListOrder);
        listed.insert(item->m_nProjectRecordId);
    }
    EXPECT_EQ(listed.size(), static_cast<size_t>(kProjects));
    for (ArrayIndexT i = 2; i <= list->GetCount(); ++i) {
        EXPECT_LT(list->GetItemAt(i - 1)->m_nListOrder, list->GetItemAt(i)->m_nListOrder);
    }
    EXPECT_GE(m_db.GetNativeProjectsLoaded(), 0);
    EXPECT_LE(m_db.GetNativeProjectsLoaded(), kProjects);
}

// The paths that have something to log while they hold the list lock or the
// pool lock write it once they let go.
TEST_F(ServerDbStressTest, WhatIsLoggedUnderTheListOrPoolLockGoesOutAfterIt) {
    while (m_db.LoadNextProjectIntoCache()) {
    }
    const int32_t id = m_projectIds[0];
    auto definitionOf = [](int32_t projectId, bool active) {
        auto definition = std::make_unique<CNBDbProject>();
        definition->SetRecordID(projectId);
        definition->m_bActive = active;
        return definition;
    };
    constexpr int32_t kPoolDefinitionId = 77;
    struct SCase {
        const char* name;
        std::function<void()> run;
        const char* logged;
    };
    const SCase cases[] = {
        {"a status for a project not listed",
         [&] {
             EXPECT_FALSE(
                 m_db.SetProjectLoadStatus(definitionOf(9999, true).get(), kLoadStatusLoaded));
         },
         "Unable to set the project status because the item could not be found by project id."},
        {"a status detail for a project not listed",
         [&] { EXPECT_FALSE(m_db.SetProjectLoadStatus(9999, "DEFECTS")); },
         "Unable to set the project status because the item could not be found by project id."},
        {"a deletion while the project loads",
         [&] {
             ASSERT_TRUE(
                 m_db.SetProjectLoadStatus(definitionOf(id, true).get(), kLoadStatusLoading));
             CNBString directory;
             EXPECT_FALSE(m_db.DeleteDbProjectRecord(id, directory, false, nullptr));
         },
         "the project status was Loading in progress."},
        {"an unload for a conversion while the project is busy",
         [&] {
             const std::unique_ptr<CNBDbProject> inactive = definitionOf(id, false);
             bool placed = false;
             int32_t value = 0;
             m_db.UpdateDbProjectInList(inactive.get(), placed, value);
             ASSERT_TRUE(m_db.SetProjectLoadStatus(inactive.get(), kLoadStatusLoading));
             EXPECT_TRUE(m_db.SetProjectLoadStatus(inactive.get(), kLoadStatusWaitingConversion));
             EXPECT_TRUE(m_db.GetDbCache(id)->IsInitialized());
         },
         "Unable to UnintializeDbCache."},
        {"a pooled connection that cannot be made",
         [&] {
             CNBDbRDBMSConnection unreachable;
             unreachable.SetRecordID(kPoolDefinitionId);
             unreachable.m_strDataSource.Assign("NoSuchStressDataSource");
             unreachable.m_nMinConnections = 0;
             ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(unreachable));
             uint8_t status = 0;
             EXPECT_EQ(GetDBConnectionPool().GetDBConnection(kPoolDefinitionId, status), nullptr);
             GetDBConnectionPool().RemoveRDBMSConnection(kPoolDefinitionId);
         },
         "Unable to retrieve a database connection from the pool for datasource"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        NBServerLogRoute route(m_db);
        test.run();
        const std::vector<std::string> lines = NBServerLogRoute::Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(test.logged) != std::string::npos;
        }));
        EXPECT_EQ(NBServerLogRoute::Crossings(), std::vector<std::string>{});
    }
}

}  // namespace
