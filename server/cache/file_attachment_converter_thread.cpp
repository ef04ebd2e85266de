#include "server/cache/file_attachment_converter_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "model/items/file_attachment.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/cache_lock_test_hooks.h"

namespace {

constexpr char kNoCacheText[] =
    "The database cache was not defined for the file attachment converter thread for the Nimbra "
    "Pro server.  File attachments will not be stored in the database.";
constexpr char kSpawnFailedFormat[] =
    "An error, %d, occurred creating the file attachment converter thread for the Nimbra Pro "
    "server.  File attachments will not be stored in the database.";
constexpr char kThreadProcPlace[] = "CFileAttachmentConverterThread::ConverterThreadProc";

}  // namespace

struct CFileAttachmentConverterThread::Shared {
    explicit Shared(CNimbraDbCache* owner) : cache(owner) {}

    void Log(int32_t kind, const char* text, int32_t errorNumber = 0) {
        if (cache) {
            cache->LogCacheMessage(kind, text, errorNumber, -1);
        } else {
            LogServerMessage(kind, text, errorNumber);
        }
    }

    // Both under runningMutex and endLock when written, so that a waiter on
    // `ended` reads it under endLock alone.
    void SetRunning(bool value) {
        {
            std::lock_guard<std::mutex> lock(endLock);
            running = value;
        }
        if (!value) {
            ended.notify_all();
        }
    }

    CNimbraDbCache* const cache;

    CNBMutex queueMutex;
    std::deque<std::unique_ptr<CFileAttachment>> queue;  // under queueMutex

    CNBMutex runningMutex;
    ConvertStep step;      // under runningMutex; each thread runs with its copy
    std::thread thread;    // under runningMutex
    bool running = false;  // see SetRunning

    std::mutex endLock;
    std::condition_variable ended;

    // Held by the thread while its step runs. Once cutOff is set no step
    // runs again, so an abandoned thread never reaches its cache.
    std::mutex stepGate;
    bool cutOff = false;  // under stepGate

    // Read by the thread between attachments.
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> stopWaitMs{kDefaultStopWaitMs};
};

namespace {

enum class NBTakeResult { kTaken, kEmpty, kBusy };

NBTakeResult TakeFirstQueued(CNBMutex& queueMutex,
                             std::deque<std::unique_ptr<CFileAttachment>>& queue,
                             std::unique_ptr<CFileAttachment>& next) {
    CNBMutexMgr guard(&queueMutex);
    if (!guard.GetLock(CFileAttachmentConverterThread::kMutexTimeoutMs)) {
        return NBTakeResult::kBusy;
    }
    if (queue.empty()) {
        return NBTakeResult::kEmpty;
    }
    next = std::move(queue.front());
    queue.pop_front();
    return NBTakeResult::kTaken;
}

}  // namespace

CFileAttachmentConverterThread::CFileAttachmentConverterThread(CNimbraDbCache* cache)
    : m_pShared(std::make_shared<Shared>(cache)) {
    if (!cache) {
        m_pShared->Log(kLogError, kNoCacheText);
    }
}

CFileAttachmentConverterThread::~CFileAttachmentConverterThread() {
    // Nobody else calls in any more, so the thread handle needs no lock.
    Shared& shared = *m_pShared;
    shared.stopRequested = true;
    if (WaitWhileRunning(shared.stopWaitMs)) {
        if (shared.thread.joinable()) {
            shared.thread.join();
        }
        return;
    }
    // A thread cannot be killed: it keeps its own share of the state and
    // ends when its step returns.
    shared.Log(kLogError,
               "The file attachment converter thread did not stop when its project cache was "
               "destroyed.  It was abandoned.");
    if (shared.thread.joinable()) {
        shared.thread.detach();
    }
}

void CFileAttachmentConverterThread::SetConvertStep(ConvertStep step) {
    CNBMutexMgr guard(&m_pShared->runningMutex);
    if (guard.GetLock(kMutexTimeoutMs)) {
        m_pShared->step = std::move(step);
    }
}

void CFileAttachmentConverterThread::QueueAttachment(const CFileAttachment& attachment) {
    if (!m_pShared->cache) {
        return;
    }
    std::unique_ptr<CFileAttachment> copy = attachment.CreateCopy();
    CNBMutexMgr guard(&m_pShared->queueMutex);
    if (guard.GetLock(kMutexTimeoutMs)) {
        m_pShared->queue.push_back(std::move(copy));
    }
}

void CFileAttachmentConverterThread::RemoveQueuedAttachment(int32_t recordId) {
    std::unique_ptr<CFileAttachment> removed;  // deleted after the unlock
    CNBMutexMgr guard(&m_pShared->queueMutex);
    if (!guard.GetLock(kMutexTimeoutMs)) {
        return;
    }
    auto& queue = m_pShared->queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((*it)->GetRecordID() == recordId) {
            removed = std::move(*it);
            queue.erase(it);
            return;
        }
    }
}

bool CFileAttachmentConverterThread::SpawnThread() {
    Shared& shared = *m_pShared;
    if (!shared.cache) {
        return false;
    }
    CNBMutexMgr guard(&shared.runningMutex);
    if (!guard.GetLock(kMutexTimeoutMs) || shared.stopRequested) {
        return false;
    }
    if (shared.running) {
        return true;
    }
    // The previous thread cleared its flag under this mutex and does nothing
    // after it but return.
    if (shared.thread.joinable()) {
        shared.thread.join();
    }
    shared.SetRunning(true);
    try {
        shared.thread =
            std::thread(&CFileAttachmentConverterThread::ThreadProc, m_pShared, shared.step,
                        std::string(shared.cache->GetDatabaseDirectory() != nullptr
                                        ? shared.cache->GetDatabaseDirectory()
                                        : ""));
    } catch (const std::system_error& error) {
        shared.SetRunning(false);
        CNBString text;
        text.Format(static_cast<int32_t>(sizeof(kSpawnFailedFormat)) + 16, kSpawnFailedFormat,
                    error.code().value());
        shared.Log(kLogError, text.GetText(), error.code().value());
        return false;
    }
    return true;
}

void CFileAttachmentConverterThread::ThreadProc(std::shared_ptr<Shared> sharedPtr, ConvertStep step,
                                                std::string directory) {
    Shared& shared = *sharedPtr;
    for (;;) {
        try {
            if (!shared.stopRequested) {
                std::unique_ptr<CFileAttachment> next;
                const NBTakeResult taken = TakeFirstQueued(shared.queueMutex, shared.queue, next);
                if (taken == NBTakeResult::kBusy) {
                    continue;
                }
                if (taken == NBTakeResult::kTaken) {
                    std::lock_guard<std::mutex> gate(shared.stepGate);
                    if (step && !shared.cutOff) {
                        step(*next);
                    }
                    continue;
                }
                NBCacheStepPoint(kStepConverterQueueEmpty);
            }
            // The queue is checked again under the running mutex: whatever
            // was queued before this point is taken by this thread, and
            // whatever comes after finds the flag clear and starts another.
            CNBMutexMgr running(&shared.runningMutex);
            if (!running.GetLock(kMutexTimeoutMs)) {
                continue;
            }
            if (!shared.stopRequested) {
                CNBMutexMgr queued(&shared.queueMutex);
                if (!queued.GetLock(kMutexTimeoutMs) || !shared.queue.empty()) {
                    continue;
                }
            }
            NBCacheStepPoint(kStepConverterEnding);
            shared.SetRunning(false);
            return;
        } catch (...) {
            LogUnexpectedError(kLogError, kThreadProcPlace, 0, directory.c_str());
        }
    }
}

bool CFileAttachmentConverterThread::WaitWhileRunning(int32_t timeoutMs) {
    Shared& shared = *m_pShared;
    std::unique_lock<std::mutex> lock(shared.endLock);
    return shared.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                 [&] { return !shared.running; });
}

bool CFileAttachmentConverterThread::StopAndWait() {
    Shared& shared = *m_pShared;
    {
        // Set under the running mutex: a SpawnThread that checked the flag
        // just before would otherwise start a thread after the wait below,
        // and the join would wait for it for ever.
        CNBMutexMgr running(&shared.runningMutex);
        running.GetLock(kMutexTimeoutMs);
        shared.stopRequested = true;
    }
    if (WaitWhileRunning(shared.stopWaitMs)) {
        std::deque<std::unique_ptr<CFileAttachment>> left;  // deleted after the unlocks
        CNBMutexMgr running(&shared.runningMutex);
        CNBMutexMgr queued(&shared.queueMutex);
        if (running.GetLock(kMutexTimeoutMs) && queued.GetLock(kMutexTimeoutMs)) {
            if (shared.thread.joinable()) {
                shared.thread.join();
            }
            // What was not converted keeps its archive file.
            left.swap(shared.queue);
            shared.stopRequested = false;
            return true;
        }
    }
    return false;
}

void CFileAttachmentConverterThread::CutOffStep() {
    Shared& shared = *m_pShared;
    shared.stopRequested = true;
    std::lock_guard<std::mutex> gate(shared.stepGate);
    shared.cutOff = true;
}

bool CFileAttachmentConverterThread::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_pShared->endLock);
    return m_pShared->running;
}

int32_t CFileAttachmentConverterThread::GetQueuedCount() const {
    CNBMutexMgr guard(&m_pShared->queueMutex);
    if (!guard.GetLock(kMutexTimeoutMs)) {
        return -1;
    }
    return static_cast<int32_t>(m_pShared->queue.size());
}

int32_t CFileAttachmentConverterThread::GetStopWaitTimeout() const {
    return m_pShared->stopWaitMs;
}

void CFileAttachmentConverterThread::SetStopWaitTimeout(int32_t timeoutMs) {
    m_pShared->stopWaitMs = timeoutMs;
}

// The cache's side: it owns the converter and stops it before its tables
// close.

std::shared_ptr<CFileAttachmentConverterThread> CNimbraDbCache::MakeAttachmentConverter(
    CNimbraDbCache* cache) {
    return std::make_shared<CFileAttachmentConverterThread>(cache);
}

CFileAttachmentConverterThread& CNimbraDbCache::GetAttachmentConverter() {
    return *m_pAttachmentConverter;
}

bool CNimbraDbCache::StopAttachmentConverter() {
    if (m_pAttachmentConverter->StopAndWait()) {
        return true;
    }
    CNBString text;
    text.Format(200,
                "The file attachment converter thread did not stop within %d seconds.  The "
                "project's tables are left open.",
                static_cast<int>(m_pAttachmentConverter->GetStopWaitTimeout() / 1000));
    LogCacheMessage(kLogError, text.GetText(), 0, -1);
    return false;
}
