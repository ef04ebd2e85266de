#pragma once
// Timed locks. Every lock of the servers is taken with a time-out through a
// CNBMutexMgr guard, which releases it when the guard goes out of scope:
//
//   CNBMutexMgr guard(&m_mutexList, true);
//   if (!guard.GetLock(25000)) {
//       return false;  // the server was busy
//   }
//   ...  // released by the guard's destructor
//
// A time-out is in milliseconds; a negative one (callers write -1) waits
// without limit.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Something a CNBMutexMgr can lock. Lock may throw; the guard catches it.
class CNBSyncObject {
public:
    virtual ~CNBSyncObject() = default;
    // True when the caller holds the object within the time-out.
    virtual bool Lock(int32_t timeoutMs) = 0;
    // As Lock, served before every Lock that waits; the same as Lock for an
    // object without an order among its waiters.
    virtual bool LockAhead(int32_t timeoutMs) { return Lock(timeoutMs); }
    // False when the caller does not hold the object.
    virtual bool Unlock() = 0;
};

// A mutex that its owning thread may take again; each Lock needs its Unlock.
class CNBMutex : public CNBSyncObject {
public:
    CNBMutex() = default;
    CNBMutex(const CNBMutex&) = delete;
    CNBMutex& operator=(const CNBMutex&) = delete;

    bool Lock(int32_t timeoutMs) override;
    // While a LockAhead waits, a released mutex goes to it, never to a Lock:
    // a thread that needs the mutex only for a moment does not queue behind
    // others that keep it long.
    bool LockAhead(int32_t timeoutMs) override;
    // Refuses a thread that does not own the mutex instead of releasing it.
    bool Unlock() override;
    bool IsHeldByCurrentThread() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    bool Take(int32_t timeoutMs, bool ahead);

    // Built from a plain mutex and a condition wait on the steady clock rather
    // than a timed mutex: race detectors follow these waits, not a timed lock.
    std::mutex m_stateLock;
    std::condition_variable m_released;
    std::condition_variable m_releasedAhead;
    // Written under m_stateLock; read by anyone.
    std::atomic<std::thread::id> m_owner{};
    int32_t m_nDepth = 0;         // under m_stateLock
    int32_t m_nAheadWaiting = 0;  // under m_stateLock
};

// Scoped guard on one synchronisation object (not owned). One thread uses a
// guard; the object may be shared by many guards and threads.
class CNBMutexMgr {
public:
    explicit CNBMutexMgr(CNBSyncObject* syncObject = nullptr, bool logFailures = false)
        : m_pSyncObject(syncObject), m_bLogFailures(logFailures) {}
    ~CNBMutexMgr() { Unlock(); }
    CNBMutexMgr(const CNBMutexMgr&) = delete;
    CNBMutexMgr& operator=(const CNBMutexMgr&) = delete;

    // True when this guard holds the lock: at once when it held it already
    // (the object is locked once however often this is called). False without
    // an object, after the time-out, or when locking threw; with the
    // log-failures flag a throw is logged as an Error at "CNBMutexMgr::GetLock".
    bool GetLock(int32_t timeoutMs);
    // The same through the object's LockAhead.
    bool GetLockAhead(int32_t timeoutMs);
    // Releases the lock when this guard holds it.
    void Unlock();
    // Another object: a lock held on the old one is released first.
    void SetSyncObject(CNBSyncObject* syncObject);
    bool IsLocked() const { return m_bHeld; }

private:
    bool Take(int32_t timeoutMs, bool ahead);

    CNBSyncObject* m_pSyncObject;
    bool m_bHeld = false;
    const bool m_bLogFailures;
};

enum class NBWaitResult { kSignalled, kTimedOut };

// A mutex with an auto-reset event: a thread holding the mutex sleeps in Wait
// until another thread calls Signal or the time-out passes, with the mutex
// released meanwhile.
//
// Unlike a plain event that Wait resets, a Signal is never lost: one given
// while no thread waits (say, while the worker holds the mutex and is busy)
// stays pending, and the next Wait consumes it and returns kSignalled at
// once. The cost is an occasional wake-up with nothing to do, so a waiter
// re-checks its flags after every Wait, as it must anyway.
class CNBConditionMutex : public CNBMutex {
public:
    // The caller holds the mutex (one level of it is released while waiting).
    // Returns with the mutex held again in every case.
    NBWaitResult Wait(int32_t timeoutMs);
    // Wakes one waiting Wait, or the next one to come.
    void Signal();

private:
    std::mutex m_eventLock;
    std::condition_variable m_event;
    bool m_bPending = false;
};
