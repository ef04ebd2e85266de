#pragma once
// CHVDbCacheLock: the one way any thread touches a project cache. A short-lived
// guard bound to one cache that takes it for reading (shared), for
// intention-to-write (stops new readers while current ones finish) or for
// writing (alone), and, independently, the cache's database mutex. Every wait
// is bounded by the cache's time-outs; a guard that cannot get what it asks
// answers false and the caller answers that the server was busy. The
// destructor releases whatever the guard still holds.
//
//     CHVDbCacheLock lock(cache);
//     if (!lock.IntentionToWriteLock()) return 1;      // busy
//     ...                                               // checks
//     if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) return 1;
//     ...                                               // change
//     lock.ReleaseLock();
//     cache->SendOutChangeNotifications(list);          // never under the lock
//
// A guard is used by one thread: it is released on the thread that took it.

#include <cstdint>

#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"

class CHalvornDbCacheCore;

class CHVDbCacheLock {
public:
    // Binds to the cache (null allowed: every acquisition then fails
    // quietly). Holds nothing yet.
    explicit CHVDbCacheLock(CHalvornDbCacheCore* cache);
    virtual ~CHVDbCacheLock();
    CHVDbCacheLock(const CHVDbCacheLock&) = delete;
    CHVDbCacheLock& operator=(const CHVDbCacheLock&) = delete;

    bool ReadLock();
    bool IntentionToWriteLock();
    bool WriteLock();
    // From intention-to-write or write: registers as a reader, then gives up
    // the write mutex (and the database mutex when asked).
    bool ConvertWriteLockToReadLock(bool releaseDatabaseLock);
    bool ObtainDatabaseLock();
    void ReleaseReadLock();
    void ReleaseIntentionToWriteLock();
    void ReleaseDatabaseLock();
    // Read entry, write mutex, database mutex, in this order.
    void ReleaseLock();

    // The registration step of ReadLock.
    bool AttemptReadLockOnce(int32_t timeoutMs);
    // True when the cache's reader list emptied within the time.
    bool WaitForReadLocksToClear(int32_t timeoutMs);
    // The intention step: the write mutex unless already held.
    bool ObtainWriteMutex();

    bool IsReader() const { return m_bReader; }
    // 0 none, 1 intention-to-write, 2 write.
    int16_t GetWriteState() const { return m_nWriteState; }
    bool HoldsDatabaseLock() const { return m_bDatabaseLock; }
    // The cache this guard is bound to, whatever it holds.
    CHalvornDbCacheCore* GetBoundCache() const { return m_pCache; }

protected:
    CHalvornDbCacheCore* GetCacheCore() const { return m_pCache; }

private:
    CHalvornDbCacheCore* const m_pCache;
    bool m_bReader = false;
    uint64_t m_nReaderToken = 0;
    CHVDateTime m_registrationTime;
    int16_t m_nWriteState = 0;
    bool m_bDatabaseLock = false;
    CNBMutexMgr m_writeMutexGuard;
    CNBMutexMgr m_databaseMutexGuard;
};

// How many cache guards of any cache the calling thread holds something with
// (a reader entry, the write mutex or the database mutex). Code that must not
// run under a cache lock (the session manager's fan-out) checks it.
int32_t NBCacheGuardsHeldByCurrentThread();

// The waits of writers over every cache of the process: a write mutex found
// taken, or readers still in when the write began to drain them. The
// benchmarks read it as lock waits per save.
int64_t NBCacheWriterWaits();

// A guard on any project cache for code outside a request handler.
class CHVCacheReadLockInd : public CHVDbCacheLock {
public:
    explicit CHVCacheReadLockInd(CHalvornDbCacheCore* cache) : CHVDbCacheLock(cache) {}
};
