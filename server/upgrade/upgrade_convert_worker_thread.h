#pragma once
// CNBUpgradeConvertWorkerThread: the issue server's one worker for the long
// jobs of upgrade and conversion: the start-up upgrade of an old native
// server database, an administrator's conversion of the server database, and
// project runs (upgrade or conversion of a list of projects, user conflicts
// first). One job runs at a time on the worker's thread; a start while a job
// runs is refused with "Another conversion in process has been detected. Try
// again later.".
//
//     CNBUpgradeConvertWorkerThread worker;
//     worker.SetServerDb(&serverDb);
//     CNBString reply;
//     if (!worker.StartProjectUpgradeConvert(reply, true, destinations, sources, 1, 3,
//                                            nullptr, false, 0)) { ... reply ... }
//
// A job's arguments travel in its closure, and the starts take turns, so the
// test of the idle flag and the start are one step: a refused start leaves
// the running job's arguments alone. Every exit of a job clears what it set
// (0x20, the start-up-log-only switch, the project-upgrade flag, the idle
// flag), exceptions included.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/nb_string.h"
#include "model/serverdb/db_project.h"
#include "model/users/user_conflict.h"
#include "serverbase/app/upgrade_convert_worker.h"

class CErrorLogging;
class CNimbraServerDB;
class CServerDbLocation;

class CNBUpgradeConvertWorkerThread : public CHVUpgradeConvertWorkerThread {
public:
    // The status codes of a server-database job.
    static constexpr int32_t kStatusInProgress = 12;
    static constexpr int32_t kStatusSucceeded = 13;
    static constexpr int32_t kStatusFailed = 14;

    CNBUpgradeConvertWorkerThread();
    ~CNBUpgradeConvertWorkerThread() override;

    bool RunsJobs() override { return true; }
    // Marks a server-database conversion as running: the log writes to the
    // start-up log only, and code 12 and the server-database status 0x20
    // when the status time could be stamped.
    virtual bool BeginServerDbConversion();

    // The server database whose project list and status word the jobs
    // change. Not owned.
    void SetServerDb(CNimbraServerDB* serverDb) { m_pServerDb = serverDb; }
    CNimbraServerDB* GetServerDb() const { return m_pServerDb; }
    // The server's log, switched to the start-up log while the server
    // database is converted. Not owned; none leaves the log alone.
    void SetLog(CErrorLogging* log) { m_pLog = log; }

    // ---- Starting a job (each returns at once) ----
    bool StartAutomaticServerDbUpgrade(const char* directory);
    // live: the running server database when current names it (read through
    // it, no second context), else null.
    bool StartManualServerDbConversion(const CServerDbLocation& current,
                                       const CServerDbLocation& destination, CNBString& reply,
                                       CNimbraServerDB* live = nullptr);
    // The lists are copied; the conflict list is taken over.
    bool StartProjectUpgradeConvert(CNBString& reply, bool upgrade,
                                    const CNBDbProjectList& destinations,
                                    const CNBDbProjectList& sources, int32_t conflictMode,
                                    int32_t mergeMode,
                                    std::unique_ptr<CNBUserConflictList> conflicts,
                                    bool attachmentsInDb, int32_t attachmentSizeLimit);
    // Synchronous, on the caller's thread: the conflicts of the listed old
    // projects with the global users.
    bool GetUserConflicts(const CNBDbProjectList& sources, CNBUserConflictList& conflicts);

    // The result code of the last automatic server-database upgrade.
    int32_t GetResult() const { return m_nResult.load(); }

protected:
    // The arguments of one project run.
    struct SProjectRun {
        bool upgrade = true;
        CNBDbProjectList destinations;
        CNBDbProjectList sources;
        int32_t conflictMode = 0;
        int32_t mergeMode = 0;
        std::unique_ptr<CNBUserConflictList> conflicts;
        bool attachmentsInDb = false;
        int32_t attachmentSizeLimit = 0;
    };

    void RunAutomaticServerDbUpgrade(const CServerDbLocation& source);
    void RunManualServerDbConversion(const CServerDbLocation* source,
                                     const CServerDbLocation* destination, CNimbraServerDB* live);
    void RunProcessUpgradeConvertProjectList(SProjectRun& run);
    bool ResolveUserConflictsAutomatically(SProjectRun& run);
    bool ResolveUserConflicts(SProjectRun& run);
    // Request 2110 with the global side of every conflict.
    virtual bool SaveConvertedUsersOnKeyholm(const CNBUserConflictList* conflicts);
    // The project-list status (and the step text of 6 and 10).
    void SetProjectStatus(CNBDbProject& project, int32_t code);
    void SetProjectStatuses(CNBDbProjectList& projects, int32_t code);

private:
    // One start at a time tests and takes the idle flag.
    std::mutex m_startMutex;
    CNimbraServerDB* m_pServerDb = nullptr;
    CErrorLogging* m_pLog = nullptr;
    std::atomic<int32_t> m_nResult{0};
};
