#include "serverbase/locks/db_cache_lock.h"

#include <atomic>
#include <cassert>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "serverbase/locks/cache_lock_test_hooks.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

thread_local int32_t t_nGuardsHeld = 0;
thread_local int32_t t_nCountScopeDepth = 0;
std::atomic<int64_t> g_nWriterWaits{0};

void CountWriterWait() {
    g_nWriterWaits.fetch_add(1, std::memory_order_relaxed);
}

// Keeps the calling thread's count of guards holding something right across
// one operation, whatever it takes or gives up. Only the outermost scope
// counts: operations call one another.
class HeldCountScope {
public:
    explicit HeldCountScope(const CHVDbCacheLock& lock)
        : m_lock(lock), m_bOutermost(t_nCountScopeDepth++ == 0), m_bBefore(Holds(lock)) {}
    ~HeldCountScope() {
        --t_nCountScopeDepth;
        const bool after = Holds(m_lock);
        if (m_bOutermost && after != m_bBefore) {
            t_nGuardsHeld += after ? 1 : -1;
        }
    }
    HeldCountScope(const HeldCountScope&) = delete;
    HeldCountScope& operator=(const HeldCountScope&) = delete;

private:
    static bool Holds(const CHVDbCacheLock& lock) {
        return lock.IsReader() || lock.GetWriteState() != 0 || lock.HoldsDatabaseLock();
    }
    const CHVDbCacheLock& m_lock;
    const bool m_bOutermost;
    const bool m_bBefore;
};

void LogLockFailure(const char* mode) {
    const int32_t threadId = static_cast<int32_t>(NBCurrentThreadId());
    CNBString text;
    text.Format(96, "Unable to obtain a CHVDbCacheLock %s cache lock [%d].", mode, threadId);
    LogServerMessage(kLogError, text, threadId);
}

// The cache's part of the server status report: who is registered as a
// reader and since when, so that the holder of a stuck lock can be found.
void WriteStatusReport(CHalvornDbCacheCore& cache) {
    CNBString part;
    cache.GetReaderList().AppendReport(part);
    GenerateStatusReport(part);
}

// A guard without the write mutex whose thread reads the cache through
// another guard: its drain would wait for this thread itself until the
// time-outs pass, so it is refused at once.
bool RefuseSelfWait(CHalvornDbCacheCore& cache, int16_t writeState, const char* mode) {
    if (writeState != 0 || !cache.GetReaderList().HasEntryOfCurrentThread()) {
        return false;
    }
    LogLockFailure(mode);
    assert(!CacheLockMisuseAssertsEnabled() &&
           "a thread with a cache read lock asked to write: it would wait for itself");
    return true;
}

CNBMutex* WriteMutexOf(CHalvornDbCacheCore* cache) {
    return cache != nullptr ? &cache->GetWriteMutex() : nullptr;
}

CNBMutex* DatabaseMutexOf(CHalvornDbCacheCore* cache) {
    return cache != nullptr ? &cache->GetDatabaseMutex() : nullptr;
}

}  // namespace

int32_t NBCacheGuardsHeldByCurrentThread() {
    return t_nGuardsHeld;
}

int64_t NBCacheWriterWaits() {
    return g_nWriterWaits.load(std::memory_order_relaxed);
}

CHVDbCacheLock::CHVDbCacheLock(CHalvornDbCacheCore* cache)
    : m_pCache(cache),
      m_writeMutexGuard(WriteMutexOf(cache), true),
      m_databaseMutexGuard(DatabaseMutexOf(cache), true) {}

CHVDbCacheLock::~CHVDbCacheLock() {
    ReleaseLock();
}

bool CHVDbCacheLock::ReadLock() {
    if (m_pCache == nullptr) {
        return false;
    }
    if (m_bReader || m_nWriteState != 0) {
        return true;
    }
    if (!AttemptReadLockOnce(m_pCache->GetLockTimeouts().readRegistrationMs)) {
        LogLockFailure("read");
        WriteStatusReport(*m_pCache);
    }
    return m_bReader || m_nWriteState != 0;
}

bool CHVDbCacheLock::AttemptReadLockOnce(int32_t timeoutMs) {
    if (m_pCache == nullptr) {
        return false;
    }
    if (m_bReader) {
        return true;
    }
    HeldCountScope count(*this);
    CHVZazizLocksByThreadIdList& readers = m_pCache->GetReaderList();
    try {
        // Held only for the registration; a local guard so that it is
        // released however this ends (and only one level of it, should this
        // thread hold the mutex through another guard).
        CNBMutexMgr moment(&m_pCache->GetWriteMutex(), true);
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        uint64_t token = 0;
        if (moment.GetLock(0)) {
            token = readers.AddLock(now);
        } else {
            // A thread that reads already registers again without the write
            // mutex: the writer holding it may be waiting for this thread.
            token = readers.AddNestedLock(now);
            if (token == 0) {
                NBCacheStepPoint(kStepReaderWaiting);
                // Ahead of the writers queued for the mutex: the reader gets
                // in as soon as the holder lets go, not after every save.
                if (!moment.GetLockAhead(timeoutMs)) {
                    return false;
                }
                now.SetNow();
                token = readers.AddLock(now);
            }
        }
        if (token == 0) {
            LogServerMessage(kLogError, "Error adding lock to the list of cache read locks.");
            return false;
        }
        m_nReaderToken = token;
        m_registrationTime = now;
        m_bReader = true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVDbCacheLock::AttemptReadLockOnce()");
    }
    if (m_bReader) {
        NBCacheStepPoint(kStepReaderRegistered);
    }
    return m_bReader;
}

bool CHVDbCacheLock::IntentionToWriteLock() {
    if (m_pCache == nullptr || m_bReader) {
        return false;
    }
    if (RefuseSelfWait(*m_pCache, m_nWriteState, "intention to write")) {
        return false;
    }
    if (!ObtainWriteMutex()) {
        LogLockFailure("intention to write");
        WriteStatusReport(*m_pCache);
        return false;
    }
    return true;
}

bool CHVDbCacheLock::ObtainWriteMutex() {
    if (m_pCache == nullptr) {
        return false;
    }
    if (m_nWriteState == 0) {
        HeldCountScope count(*this);
        const bool free = m_writeMutexGuard.GetLock(0);
        if (!free) {
            CountWriterWait();
        }
        if (free || m_writeMutexGuard.GetLock(m_pCache->GetLockTimeouts().writeMutexMs)) {
            m_nWriteState = 1;
            NBCacheStepPoint(kStepWriterIntention);
        }
    }
    return m_nWriteState != 0;
}

bool CHVDbCacheLock::WriteLock() {
    if (m_pCache == nullptr || m_bReader) {
        return false;
    }
    const int16_t stateAtEntry = m_nWriteState;
    if (stateAtEntry == 2) {
        return true;
    }
    if (RefuseSelfWait(*m_pCache, m_nWriteState, "write")) {
        return false;
    }
    HeldCountScope count(*this);
    const CHVCacheLockTimeouts& timeouts = m_pCache->GetLockTimeouts();
    bool reported = false;
    ObtainWriteMutex();
    if (m_nWriteState == 1) {
        NBCacheStepPoint(kStepWriterDraining);
        if (m_pCache->GetReaderList().GetCount() != 0) {
            CountWriterWait();
        }
        if (WaitForReadLocksToClear(timeouts.drainMs)) {
            m_nWriteState = 2;
        } else {
            WriteStatusReport(*m_pCache);
            reported = true;
            m_pCache->GetReaderList().CleanUpInvalidLocks();
            if (WaitForReadLocksToClear(timeouts.drainAfterCleanUpMs)) {
                m_nWriteState = 2;
            }
        }
    }
    // A request that took the intention itself gives it back; one that
    // started from intention-to-write keeps it.
    if (m_nWriteState == 1 && stateAtEntry == 0) {
        ReleaseIntentionToWriteLock();
    }
    if (m_nWriteState == 2) {
        return true;
    }
    LogLockFailure("write");
    if (!reported) {
        WriteStatusReport(*m_pCache);
    }
    return false;
}

bool CHVDbCacheLock::WaitForReadLocksToClear(int32_t timeoutMs) {
    return m_pCache != nullptr && m_pCache->GetReaderList().WaitUntilEmpty(timeoutMs);
}

bool CHVDbCacheLock::ConvertWriteLockToReadLock(bool releaseDatabaseLock) {
    if (m_pCache == nullptr) {
        return false;
    }
    if (m_nWriteState == 0) {
        LogServerMessage(kLogWarning,
                         "Unable to convert a CHVDbCacheLock write cache lock to a read lock.");
        return false;
    }
    HeldCountScope count(*this);
    // Registered while the write mutex is still held, so that no writer can
    // come in between.
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    const uint64_t token = m_pCache->GetReaderList().AddLock(now);
    if (token != 0) {
        m_nReaderToken = token;
        m_registrationTime = now;
        m_bReader = true;
    } else {
        LogServerMessage(kLogError, "Error adding lock to the list of cache read locks.");
    }
    NBCacheStepPoint(kStepConversionRegistered);
    ReleaseIntentionToWriteLock();
    if (releaseDatabaseLock) {
        ReleaseDatabaseLock();
    }
    // Without its entry the guard holds nothing: the caller must not read.
    return m_bReader;
}

bool CHVDbCacheLock::ObtainDatabaseLock() {
    if (m_pCache == nullptr) {
        return false;
    }
    if (!m_bDatabaseLock) {
        HeldCountScope count(*this);
        m_bDatabaseLock = m_databaseMutexGuard.GetLock(m_pCache->GetLockTimeouts().databaseMutexMs);
        if (!m_bDatabaseLock) {
            LogServerMessage(kLogError, "Unable to obtain a CHVDbCacheLock database lock.");
        }
    }
    return m_bDatabaseLock;
}

void CHVDbCacheLock::ReleaseReadLock() {
    if (!m_bReader) {
        return;
    }
    HeldCountScope count(*this);
    m_pCache->GetReaderList().DeleteLock(m_nReaderToken);
    m_bReader = false;
    m_nReaderToken = 0;
    m_registrationTime.Clear();
}

void CHVDbCacheLock::ReleaseIntentionToWriteLock() {
    if (m_nWriteState == 0) {
        return;
    }
    HeldCountScope count(*this);
    m_writeMutexGuard.Unlock();
    m_nWriteState = 0;
}

void CHVDbCacheLock::ReleaseDatabaseLock() {
    if (!m_bDatabaseLock) {
        return;
    }
    HeldCountScope count(*this);
    m_databaseMutexGuard.Unlock();
    m_bDatabaseLock = false;
}

void CHVDbCacheLock::ReleaseLock() {
    ReleaseReadLock();
    ReleaseIntentionToWriteLock();
    ReleaseDatabaseLock();
}
