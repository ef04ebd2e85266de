#pragma once
// Test helpers for the pool: a database with the RDBMSOPTNS rows a
// connection reads when it opens, definitions that reach it, and a peer that
// reaches the pool's lock and managers.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/time/date_time.h"
#include "model/serverdb/rdbms_connection.h"
#include "serverbase/database/connection_pool.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

inline constexpr char kPoolOptionsSchema[] =
    "CREATE TABLE RDBMSOPTNS (IDRECORD INTEGER PRIMARY KEY, OptDesc VARCHAR(63), "
    "OptValue VARCHAR(255));"
    "INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL'), (2, 'Forward Only', 'N'), "
    "(3, 'ConnUUID', '')";

struct CDBConnectionPoolTestPeer {
    static CNBMutex& Lock(CDBConnectionPool& pool) { return pool.m_lock; }
    static CDBConnectionManager* Find(CDBConnectionPool& pool, int32_t id) {
        return pool.m_managers.FindManager(id);
    }
    static void SetNetworkWorkHook(CDBConnectionPool& pool, std::function<void()> hook) {
        pool.m_fnNetworkWorkHook = std::move(hook);
    }
};

// Runs its action when it goes out of scope.
template <class F>
class NBScopeExit {
public:
    explicit NBScopeExit(F action) : m_action(std::move(action)) {}
    ~NBScopeExit() { m_action(); }
    NBScopeExit(const NBScopeExit&) = delete;
    NBScopeExit& operator=(const NBScopeExit&) = delete;

private:
    F m_action;
};

inline std::unique_ptr<CNBDbRDBMSConnection> PoolDefinition(const NBPgTestDatabase& database,
                                                            int32_t id, int32_t minimum,
                                                            int32_t maximum) {
    auto owned = std::make_unique<CNBDbRDBMSConnection>();
    CNBDbRDBMSConnection& definition = *owned;
    definition.SetRecordID(id);
    definition.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    definition.m_strDataSource.Assign(database.DataSource().c_str());
    definition.m_strUserName.Assign(database.User().c_str());
    definition.m_strPassword.Assign(database.Password().c_str());
    definition.m_nMinConnections = minimum;
    definition.m_nMaxConnections = maximum;
    return owned;
}

// A time stamp so many minutes back.
inline CHVDateTime MinutesAgo(double minutes) {
    CHVDateTime stamp;
    stamp.SetNow();
    stamp.AddMinutes(-minutes);
    return stamp;
}

// A log line as nb_log_test::LogCapture keeps it.
inline std::string PoolLogLine(int32_t kind, const std::string& text) {
    return std::to_string(kind) + " " + text;
}

#ifdef NIMBRA_PG_FIXTURE_PROGRAM
// Runs the fixture program ("start", "start-durable" or "stop") on the folder.
inline bool NBRunPgFixture(const char* verb, const std::string& folder) {
    std::string program = NIMBRA_PG_FIXTURE_PROGRAM;
    std::string verbText = verb;
    std::string folderText = folder;
    char* argv[] = {program.data(), verbText.data(), folderText.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The processes whose parent is the given one.
inline std::vector<pid_t> NBChildProcesses(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        char state = 0;
        int ppid = 0;
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
            children.push_back(pid);
        }
    }
    ::closedir(proc);
    return children;
}

// A cluster of the caller's own, through the fixture program; it runs until
// the object goes, and a stopped server is woken first. Durable: it syncs its
// commits, as the tests' cluster does not.
class NBOwnPgCluster {
public:
    explicit NBOwnPgCluster(bool durable = false) : m_strFolder(m_temp.Path("pg")) {
        // The server's own account (under root) must reach the folder.
        std::filesystem::permissions(m_temp.Root(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        m_bStarted = NBRunPgFixture(durable ? "start-durable" : "start", m_strFolder);
    }
    ~NBOwnPgCluster() {
        Continue();
        if (m_bStarted) {
            NBRunPgFixture("stop", m_strFolder);
        }
    }
    bool Started() const { return m_bStarted; }
    std::string Value(const std::string& name) const {
        const auto values = NBReadPgFixtureValues(m_strFolder);
        const auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }
    // Stops the postmaster and its backends, so that neither a new login nor
    // a query on an open connection is answered.
    bool Stop() {
        m_nPostmaster = std::atoi(ReadWholeFile(Value("data") + "/postmaster.pid").c_str());
        if (m_nPostmaster <= 0 || ::kill(m_nPostmaster, SIGSTOP) != 0) {
            return false;
        }
        m_stopped = NBChildProcesses(m_nPostmaster);
        for (const pid_t child : m_stopped) {
            ::kill(child, SIGSTOP);
        }
        return true;
    }
    void Continue() {
        for (const pid_t child : m_stopped) {
            ::kill(child, SIGCONT);
        }
        m_stopped.clear();
        if (m_nPostmaster > 0) {
            ::kill(m_nPostmaster, SIGCONT);
            m_nPostmaster = 0;
        }
    }
    const std::string& Folder() const { return m_strFolder; }
    std::string OdbcIniPath() const { return m_temp.Path("odbc.ini"); }

private:
    NBTempFolder m_temp;
    std::string m_strFolder;
    bool m_bStarted = false;
    pid_t m_nPostmaster = 0;
    std::vector<pid_t> m_stopped;
};

// Points the test databases of this process at the cluster: before the first
// one, since the folder is read once. Empty when the cluster runs, else why
// not.
inline std::string NBServeTestDatabasesFrom(const NBOwnPgCluster& cluster) {
    if (!cluster.Started()) {
        return "PostgreSQL could not be started through " NIMBRA_PG_FIXTURE_PROGRAM;
    }
    ::setenv("NIMBRA_PG_FIXTURE", cluster.Folder().c_str(), 1);
    ::setenv("ODBCSYSINI", cluster.Folder().c_str(), 1);
    return {};
}
#endif
