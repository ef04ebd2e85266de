#pragma once
// The account cache's locking primitives. CKHDbCacheLockState is what the
// cache owns: the intention mutex (a writer holds it so that no new reader
// registers), the database mutex (held while a save writes the tables) and
// the list of registered readers by thread. CKHDbCacheLock is held by one
// handler or task for the length of its work and releases what it holds
// when it ends.
//
//     CKHDbCacheLock lock(&state);
//     if (!lock.ReadLock()) { ... }                     // a reader
//     ...
//     CKHDbCacheLock writer(&state);
//     if (!writer.IntentionToWriteLock()) return 1;     // no new readers
//     ...                                               // validate
//     if (!writer.WriteLock() || !writer.GetDatabaseLock()) return 1;
//
// Every wait is bounded; the bounds are the state's, so tests shorten them.
// A reader entry whose thread ended is swept by a waiting writer; a live
// reader is never expired.

#include <cstdint>

#include "common/sync/mutex_mgr.h"
#include "common/sync/read_lock_list.h"
#include "common/time/date_time.h"

struct CKHDbCacheLockState {
    static constexpr int32_t kIntentionTimeoutMs = 30000;
    static constexpr int32_t kDatabaseTimeoutMs = 20000;
    static constexpr int32_t kReadRegistrationTimeoutMs = 30000;
    static constexpr int32_t kDrainTimeoutMs = 20000;
    static constexpr int32_t kDrainAfterCleanUpTimeoutMs = 10000;

    CNBMutex m_intentionMutex;
    CNBMutex m_databaseMutex;
    CHVZazizLocksByThreadIdList m_readLocks;
    int32_t m_nIntentionTimeoutMs = kIntentionTimeoutMs;
    int32_t m_nDatabaseTimeoutMs = kDatabaseTimeoutMs;
    int32_t m_nReadRegistrationTimeoutMs = kReadRegistrationTimeoutMs;
    int32_t m_nDrainTimeoutMs = kDrainTimeoutMs;
    // After the entries of ended threads were swept.
    int32_t m_nDrainAfterCleanUpTimeoutMs = kDrainAfterCleanUpTimeoutMs;
};

// How many account cache guards the calling thread holds something with (a
// reader entry, the intention mutex or the database mutex). A directory call
// must find it 0: a search can take its whole time-out, and a writer waits
// for every reader.
int32_t KHCacheGuardsHeldByCurrentThread();

class CKHDbCacheLock {
public:
    enum : int16_t { kNoIntention = 0, kIntentionHeld = 1, kWriteLockHeld = 2 };

    // Without a state every attempt fails.
    explicit CKHDbCacheLock(CKHDbCacheLockState* state);
    ~CKHDbCacheLock();
    CKHDbCacheLock(const CKHDbCacheLock&) = delete;
    CKHDbCacheLock& operator=(const CKHDbCacheLock&) = delete;

    // A reader (at once when this guard reads or holds the intention
    // already); "Unable to obtain a CKHDbCacheLock read cache lock." and a
    // status report when the registration fails.
    bool ReadLock();
    // The intention mutex; a reader never upgrades.
    bool IntentionToWriteLock();
    // The intention mutex and no reader registered: waits the drain bound,
    // sweeps the entries of ended threads and waits the second bound. A
    // failure gives back an intention this call took.
    bool WriteLock();

    // Registers this thread as a reader, passing the intention mutex within
    // the time-out. A thread that has an entry already registers again
    // without the mutex: the writer holding it may wait for this thread.
    // False when the mutex is not had in time or the reader could not be
    // registered (a writer could not see it).
    bool AttemptReadLockOnce(int16_t timeoutMs);
    void ReleaseReadLock();
    // Holds the intention mutex (once however often asked); true while held.
    bool AttemptIntentionLock();
    void ReleaseIntentionLock();
    // Waits until no reader is registered or the time-out passes.
    bool WaitForNoReadLocks(int32_t timeoutMs);
    // "Unable to obtain a CKHDbCacheLock database lock." when not had in time.
    bool GetDatabaseLock();
    void ReleaseDatabaseLock();
    // Read lock, then intention, then database lock.
    void ReleaseAllLocks();

    bool HasReadLock() const { return m_bReadLock; }
    int16_t GetIntentionState() const { return m_nIntentionState; }
    // The cache marks an intention that became a write lock.
    void SetIntentionState(int16_t state) { m_nIntentionState = state; }
    bool HasDatabaseLock() const { return m_bDatabaseLock; }
    CKHDbCacheLockState* GetState() const { return m_pState; }

private:
    // Keeps the thread's guard count in step with what this guard holds.
    void UpdateHeldCount();
    void WriteStatusReport();

    CKHDbCacheLockState* m_pState;
    bool m_bCounted = false;
    bool m_bReadLock = false;
    CHVDateTime m_readLockTime;
    uint64_t m_nReadLockToken = 0;
    int16_t m_nIntentionState = kNoIntention;
    bool m_bDatabaseLock = false;
    CNBMutexMgr m_intentionGuard;
    CNBMutexMgr m_databaseGuard;
};
