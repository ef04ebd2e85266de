/*
 * Runs the loading passes on a background thread that sleeps until it is woken. A pass calls the
 * load callback until it returns false or a stop is requested, and the end of the first pass is
 * reported through the second callback. Stopping sets a flag, wakes the thread and joins it.
 */
#include "server/app/project_loader.h"

#include <chrono>

#include "common/log_hook.h"
#include "common/nb_string.h"

namespace {

// The loader sleeps until woken; each wait is bounded and simply repeated.
constexpr int32_t kLoaderWaitMs = 60000;

}  // namespace

CProjectLoaderThread::CProjectLoaderThread(LoadNext loadNext, FirstPassDone firstPassDone)
    : m_loadNext(std::move(loadNext)), m_firstPassDone(std::move(firstPassDone)) {}

CProjectLoaderThread::~CProjectLoaderThread() {
    StopAndWait();
}

bool CProjectLoaderThread::SpawnMaintThread() {
    try {
        m_bStopLoading.store(false);
        m_thread = std::thread([this] { ThreadProc(); });
        return true;
    } catch (const std::system_error& error) {
        CNBString text;
        text.Format(160,
                    "An error, %d, occurred creating the project loader thread for the Nimbra Pro "
                    "server.  Projects cannot be loaded.",
                    error.code().value());
        LogServerMessage(kLogSevereError, text.GetText());
        return false;
    }
}

void CProjectLoaderThread::ThreadProc() {
    for (;;) {
        const int16_t request = WaitForRequest(kLoaderWaitMs);
        if (request == 0 || m_bStopLoading.load()) {
            break;
        }
        {
            CNBMutexMgr guard(&m_condition);
            // A time-out is no reason to load.
            if (!guard.GetLock(kLongLockTimeoutMs) || !m_loadReason) {
                continue;
            }
            // Cleared under the lock and before the pass, so that a wake-up arriving while
            // projects load sets it again and is not lost.
            m_loadReason = false;
        }
        m_bLoading.store(true);
        // The condition does the work; the stop flag is looked at between two projects, never
        // during one.
        while (!m_bStopLoading.load() && m_loadNext && m_loadNext()) {
        }
        m_bLoading.store(false);
        // The exchange returns true only once, so later passes skip the callback.
        if (m_bFirstPass.exchange(false) && m_firstPassDone) {
            m_firstPassDone();
        }
    }
}

void CProjectLoaderThread::StopAndWait() {
    // Set ahead of the wake-up, so the woken thread already sees it.
    m_bStopLoading.store(true);
    Shutdown();
    while (m_bLoading.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // False when no thread was started or it was already joined, which lets the destructor follow
    // an explicit stop.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
