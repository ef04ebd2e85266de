#pragma once
// CKHUpgradeConvertWorkerThread: the account server's worker for its two
// long jobs, the start-up upgrade of an old native account database and an
// administrator's conversion of the account database to another location.
// One job runs at a time on the worker's thread; the administration program
// polls the conversion's status lines (GetStatus) while it runs.
//
//     CKHUpgradeConvertWorkerThread worker(host);
//     CNBString text;
//     if (!worker.StartServerDbConversion(current, destination, true, "admin", text)) {
//         ... text ...
//     }
//
// Every exit of a conversion that did not switch the location clears 0x20,
// the privileged name and the start-up-log-only switch.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/nb_string.h"
#include "serverbase/app/upgrade_convert_worker.h"

class CKeyholmDB;
class CKHDbHost;
class CServerDbLocation;
struct CKHDbCacheLockState;

// What the worker needs of the running server. The application is one;
// tests give their own.
class CKHConversionHost {
public:
    virtual ~CKHConversionHost() = default;
    // Marks the start (0x40), waits until the requesting session is the only
    // one and marks the database as being converted (0x20).
    virtual bool WaitForActiveSessions(CNBString& text) = 0;
    // The running account database and its cache's lock state.
    virtual CKeyholmDB& GetConversionServerDb() = 0;
    virtual CKHDbCacheLockState* GetConversionLockState() = 0;
    // The identity every database the converter opens takes.
    virtual CKHDbHost& GetConversionDbHost() = 0;
    // The location the running database was opened on.
    virtual void GetServerDbLocationInUse(CServerDbLocation& location) = 0;
    // Stores the location as the server-database location.
    virtual bool SaveConvertedServerDbLocation(const CServerDbLocation& location,
                                               CNBString& errorText) = 0;
    // The server status flag 0x2: the location changed until restart.
    virtual void SetLocationChangedFlag() = 0;
    virtual void SetStartupLogOnly(bool on) = 0;
};

class CKHUpgradeConvertWorkerThread : public CHVUpgradeConvertWorkerThread {
public:
    static constexpr int32_t kStatusInProgress = 12;
    static constexpr int32_t kStatusSucceeded = 13;
    static constexpr int32_t kStatusFailed = 14;
    static constexpr int32_t kStatusUnreadable = 15;

    // The host is not owned and must outlive the worker.
    explicit CKHUpgradeConvertWorkerThread(CKHConversionHost& host);
    ~CKHUpgradeConvertWorkerThread() override;

    bool RunsJobs() override { return true; }
    // Stamps the start, code 12, the start-up log only, the privileged name
    // and 0x20; false when the status lock was not had.
    virtual bool BeginConversion();

    // ---- starting a job (each returns at once)
    bool StartAutoUpgrade(const char* directory);
    bool StartServerDbConversion(const CServerDbLocation& source,
                                 const CServerDbLocation& destination, bool useConverted,
                                 const char* adminName, CNBString& text);

    // The result of the last job: 0 success.
    int32_t GetResult() const { return m_nResult.load(); }
    bool IsIdle() const { return IsFinished(); }
    // Whether a conversion is running (the message log's rows are taken
    // only then).
    bool IsConversionRunning() const { return m_bConverting.load(); }

protected:
    void PerformAutoUpgrade(const CServerDbLocation* source);
    void PerformServerDbConversion(const CServerDbLocation* source,
                                   const CServerDbLocation* destination);
    void FinishServerDbConversion(const CServerDbLocation* destination);
    // Runs the converter; its code (0 success).
    virtual int32_t RunConverter(const CServerDbLocation& source,
                                 const CServerDbLocation& destination);

private:
    void CleanUpAfterConversion();

    CKHConversionHost& m_host;
    // One start at a time tests and takes the idle flag.
    std::mutex m_startMutex;
    std::atomic<int32_t> m_nResult{0};
    std::atomic<bool> m_bConverting{false};
    bool m_bUseConverted = false;  // set before the job starts
    CNBString m_strAdminName;      // set before the job starts
};
