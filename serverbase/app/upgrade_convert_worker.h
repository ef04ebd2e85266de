#pragma once
// CHVUpgradeConvertWorkerThread: the status holder and thread starter of the
// long project-upgrade and server-database-conversion jobs. The job's thread
// writes status lines while the administration program reads them, and the
// server maintenance thread declares a job failed that has not touched its
// status for ten minutes.
//
//     worker.StartWorkerThread([&](CHVUpgradeConvertWorkerThread& w) {
//         w.SetStatusText("Converting ...", 1);
//         if (w.IsCancelRequested(lockFailed)) { ... }
//     });
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"

class CHVUpgradeConvertWorkerThread {
public:
    static constexpr int32_t kStatusLockTimeoutMs = 5000;
    static constexpr int32_t kCancelLockTimeoutMs = 10000;
    using Job = std::function<void(CHVUpgradeConvertWorkerThread& worker)>;
    // Clears the server's conversion-in-progress flag.
    using ConversionDoneHook = std::function<void()>;

    CHVUpgradeConvertWorkerThread();
    virtual ~CHVUpgradeConvertWorkerThread();
    CHVUpgradeConvertWorkerThread(const CHVUpgradeConvertWorkerThread&) = delete;
    CHVUpgradeConvertWorkerThread& operator=(const CHVUpgradeConvertWorkerThread&) = delete;

    // Overridden by the worker that runs the jobs.
    virtual bool RunsJobs() { return false; }

    void SetConversionDoneHook(ConversionDoneHook hook) { m_conversionDone = std::move(hook); }
    // False when a job runs or the thread cannot start.
    bool StartWorkerThread(Job job);
    // Server shutdown: asks the job to stop and waits until it ended.
    void WaitForWorkerToFinish();
    bool IsFinished() const { return m_bFinished.load(); }
    // Polls the idle flag every pollMs until it is set; false when boundMs
    // (negative: no bound) passed first.
    bool WaitUntilIdle(int32_t pollMs, int32_t boundMs);
    bool RequestCancel();
    bool IsCancelRequested(bool& lockFailed);
    void SetStatusText(const char* text, int32_t code);
    void SetStatusCode(int32_t code);
    bool TouchStatusTime();
    // The lines joined with CR LF; with clear the lines are emptied.
    bool GetStatus(int32_t& code, CNBString& text, bool clear);
    bool GetLastStatusUpdateTime(CHVDateTime& when, int32_t timeoutMs);
    bool SetPendingResult(int32_t value);
    bool ConsumePendingResult();

private:
    void LogStatusLockFailure();

    CNBConditionMutex m_condition;
    bool m_bCancelRequested = false;  // under m_condition
    std::atomic<bool> m_bFinished{true};
    CNBMutex m_statusMutex;
    CNBStringList m_statusLines;     // under m_statusMutex
    int32_t m_nStatusCode = 0;       // under m_statusMutex
    CHVDateTime m_lastStatusUpdate;  // under m_statusMutex
    int32_t m_nPendingResult = 0;    // under m_statusMutex
    ConversionDoneHook m_conversionDone;
    std::thread m_thread;
};
