/*
 * Runs one long job at a time on a thread of its own while other threads watch it or ask it to
 * stop. StartWorkerThread claims the worker by turning m_bFinished from true to false, and the
 * job's thread sets it back as its last step, even after an exception. Cancelling is cooperative:
 * a flag under m_condition is raised and the job has to poll it. Status lines, code, update time
 * and pending result are shared under m_statusMutex, which is separate, so reading the status does
 * not hold up a cancel.
 */
#include "serverbase/app/upgrade_convert_worker.h"

#include <chrono>
#include <thread>

#include "common/log_hook.h"

CHVUpgradeConvertWorkerThread::CHVUpgradeConvertWorkerThread() = default;

CHVUpgradeConvertWorkerThread::~CHVUpgradeConvertWorkerThread() {
    // The job's thread uses this object, and destroying a std::thread that was not joined ends the
    // process, so the destructor waits for the job.
    WaitForWorkerToFinish();
}

bool CHVUpgradeConvertWorkerThread::StartWorkerThread(Job job) {
    // One atomic acceptance: two starts at once cannot both replace the thread.
    bool idle = true;
    if (!m_bFinished.compare_exchange_strong(idle, false)) {
        return false;
    }
    // A job that has ended leaves its thread joinable, and assigning over a joinable std::thread
    // calls std::terminate.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    {
        CNBMutexMgr guard(&m_condition);
        if (guard.GetLock(kCancelLockTimeoutMs)) {
            // Clears a cancel meant for the previous job. This comes before the thread starts, so
            // a cancel aimed at the new job is not wiped.
            m_bCancelRequested = false;
        }
    }
    try {
        m_thread = std::thread([this, job = std::move(job)] {
            // An exception that left the thread function would end the whole process.
            try {
                job(*this);
            } catch (...) {
                LogUnexpectedError(kLogSevereError, "CHVUpgradeConvertWorkerThread::Job");
            }
            m_bFinished.store(true);
        });
    } catch (const std::system_error& error) {
        // No thread exists to set the flag, so it is given back here; otherwise later starts would
        // be refused and the wait loop would never end.
        m_bFinished.store(true);
        CNBString text;
        text.Format(96, "An error [%d] occurred creating a worker thread for the Nimbra server.",
                    error.code().value());
        LogServerMessage(kLogSevereError, text.GetText());
        return false;
    }
    return true;
}

void CHVUpgradeConvertWorkerThread::WaitForWorkerToFinish() {
    {
        CNBMutexMgr guard(&m_condition);
        if (guard.GetLock(kCancelLockTimeoutMs)) {
            m_bCancelRequested = true;
            m_condition.Signal();
        } else {
            LogServerMessage(kLogError,
                             "Could not get a lock on the mutex in the upgrade/convert worker "
                             "thread.");
        }
    }
    while (!m_bFinished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_thread.joinable()) {
        // The flag is set shortly before the thread function returns; the join covers that gap.
        m_thread.join();
    }
}

bool CHVUpgradeConvertWorkerThread::RequestCancel() {
    CNBMutexMgr guard(&m_condition);
    if (!guard.GetLock(kCancelLockTimeoutMs)) {
        return false;
    }
    m_bCancelRequested = true;
    m_condition.Signal();
    return true;
}

bool CHVUpgradeConvertWorkerThread::IsCancelRequested(bool& lockFailed) {
    CNBMutexMgr guard(&m_condition);
    lockFailed = !guard.GetLock(kCancelLockTimeoutMs);
    // A failed lock also returns false, so the caller needs lockFailed to tell "not cancelled"
    // from "not known".
    return !lockFailed && m_bCancelRequested;
}

void CHVUpgradeConvertWorkerThread::LogStatusLockFailure() {
    LogServerMessage(kLogError,
                     "Could not get a lock on the status mutex in the upgrade/convert worker "
                     "thread.");
}

void CHVUpgradeConvertWorkerThread::SetStatusText(const char* text, int32_t code) {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(kStatusLockTimeoutMs)) {
        LogStatusLockFailure();
        return;
    }
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    CNBString stamp;
    now.FormatLocalDateTime(stamp, true, false);
    CNBString line;
    line.Assign("[");
    line.Append(stamp.GetText());
    line.Append("] ");
    line.Append(text);
    m_statusLines.AddText(line.GetText());
    m_nStatusCode = code;
    m_lastStatusUpdate = now;
}

void CHVUpgradeConvertWorkerThread::SetStatusCode(int32_t code) {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(kStatusLockTimeoutMs)) {
        LogStatusLockFailure();
        return;
    }
    m_nStatusCode = code;
    // A bare code starts afresh: the lines collected so far are dropped, and the update time stays
    // as it was.
    m_statusLines.DeleteAll();
}

bool CHVUpgradeConvertWorkerThread::TouchStatusTime() {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(kStatusLockTimeoutMs)) {
        LogStatusLockFailure();
        return false;
    }
    m_lastStatusUpdate = CHVDateTime(CHVBaseDateTime::kKindNow);
    return true;
}

bool CHVUpgradeConvertWorkerThread::GetStatus(int32_t& code, CNBString& text, bool clear) {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(kStatusLockTimeoutMs)) {
        LogStatusLockFailure();
        code = 15;
        return false;
    }
    code = m_nStatusCode;
    text.Empty();
    m_statusLines.Join(text, "\r\n", nullptr, nullptr, true, nullptr);
    if (clear) {
        // Emptied under the same lock as the join above, so a line added by the job is either in
        // this text or kept for the next call.
        m_statusLines.DeleteAll();
    }
    return true;
}

bool CHVUpgradeConvertWorkerThread::GetLastStatusUpdateTime(CHVDateTime& when, int32_t timeoutMs) {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(timeoutMs)) {
        LogServerMessage(kLogError,
                         "Timeout getting lock to check last conversion status update time.");
        return false;
    }
    when = m_lastStatusUpdate;
    return true;
}

bool CHVUpgradeConvertWorkerThread::SetPendingResult(int32_t value) {
    CNBMutexMgr guard(&m_statusMutex);
    if (!guard.GetLock(kCancelLockTimeoutMs)) {
        return false;
    }
    m_nPendingResult = value;
    return true;
}

bool CHVUpgradeConvertWorkerThread::ConsumePendingResult() {
    CNBMutexMgr guard(&m_statusMutex);
    // Zero means that nothing is pending, so a stored result is consumed once.
    if (!guard.GetLock(kCancelLockTimeoutMs) || m_nPendingResult == 0) {
        return false;
    }
    m_nPendingResult = 0;
    if (m_conversionDone) {
        // Runs with m_statusMutex held, so the hook must not wait for a thread that needs the
        // status.
        m_conversionDone();
    }
    return true;
}

bool CHVUpgradeConvertWorkerThread::WaitUntilIdle(int32_t pollMs, int32_t boundMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!IsFinished()) {
        // The bound is tested only between polls: with pollMs 100 and boundMs 250 a busy worker is
        // given up at about 300 ms. With boundMs 0 it is asked once.
        if (boundMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(boundMs)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}
