/*
 * Implements a re-entrant timed mutex with a priority queue of waiters, the guard that locks
 * through it, and a mutex with an event. Owner, depth and the number of priority waiters change
 * only under a short internal lock, while waiting threads sleep on one of two condition variables.
 * The event has its own lock and flag, so Signal needs no hold on the mutex.
 */
#include "common/sync/mutex_mgr.h"

#include <chrono>

#include "common/log_hook.h"

bool CNBMutex::Lock(int32_t timeoutMs) {
    return Take(timeoutMs, false);
}

bool CNBMutex::LockAhead(int32_t timeoutMs) {
    return Take(timeoutMs, true);
}

bool CNBMutex::Take(int32_t timeoutMs, bool ahead) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> state(m_stateLock);
    // The owner only goes one level deeper, without waiting, even while a LockAhead is queued;
    // waiting here would block it on itself.
    if (m_owner.load() == self) {
        ++m_nDepth;
        return true;
    }
    // A plain Lock also refuses a free mutex while a priority waiter is counted, so it cannot slip
    // in between the release and that waiter waking up.
    auto free = [this, ahead] {
        return m_owner.load() == std::thread::id() && (ahead || m_nAheadWaiting == 0);
    };
    std::condition_variable& released = ahead ? m_releasedAhead : m_released;
    m_nAheadWaiting += ahead ? 1 : 0;
    bool got = true;
    if (timeoutMs < 0) {
        released.wait(state, free);
    } else {
        // The condition is tested before sleeping, so a time-out of 0 takes a free mutex and
        // otherwise gives up at once.
        got = released.wait_for(state, std::chrono::milliseconds(timeoutMs), free);
    }
    // One ahead that gives up found the mutex held: its holder's release
    // wakes the others.
    m_nAheadWaiting -= ahead ? 1 : 0;
    if (!got) {
        return false;
    }
    m_owner.store(self);
    m_nDepth = 1;
    return true;
}

bool CNBMutex::Unlock() {
    bool ahead = false;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (m_owner.load() != std::this_thread::get_id()) {
            return false;
        }
        // After two Locks the first Unlock brings the depth from 2 to 1 and returns true with the
        // mutex still owned.
        if (--m_nDepth > 0) {
            return true;
        }
        m_owner.store(std::thread::id());
        // Read under the lock to pick the right queue; the notify follows outside it, so the woken
        // thread need not wait for this one to let go.
        ahead = m_nAheadWaiting > 0;
    }
    (ahead ? m_releasedAhead : m_released).notify_one();
    return true;
}

bool CNBMutexMgr::GetLock(int32_t timeoutMs) {
    return Take(timeoutMs, false);
}

bool CNBMutexMgr::GetLockAhead(int32_t timeoutMs) {
    return Take(timeoutMs, true);
}

bool CNBMutexMgr::Take(int32_t timeoutMs, bool ahead) {
    // A guard that already holds its object does not lock again, so its single Unlock always
    // balances.
    if (m_pSyncObject == nullptr || m_bHeld) {
        return m_bHeld;
    }
    try {
        m_bHeld = ahead ? m_pSyncObject->LockAhead(timeoutMs) : m_pSyncObject->Lock(timeoutMs);
    } catch (...) {
        m_bHeld = false;
        if (m_bLogFailures) {
            LogUnexpectedError(kLogError, "CNBMutexMgr::GetLock");
        }
    }
    return m_bHeld;
}

void CNBMutexMgr::Unlock() {
    if (m_bHeld) {
        m_bHeld = false;
        m_pSyncObject->Unlock();
    }
}

void CNBMutexMgr::SetSyncObject(CNBSyncObject* syncObject) {
    if (syncObject != m_pSyncObject) {
        // Must come before the pointer changes, since Unlock acts on the current object. Setting
        // the same object again keeps the lock.
        Unlock();
        m_pSyncObject = syncObject;
    }
}

// A pending signal returns at once without giving up the mutex. Otherwise one level is released,
// so a caller holding two levels would keep other threads out while it sleeps.
NBWaitResult CNBConditionMutex::Wait(int32_t timeoutMs) {
    std::unique_lock<std::mutex> event(m_eventLock);
    if (m_bPending) {
        m_bPending = false;
        return NBWaitResult::kSignalled;
    }
    // Released with m_eventLock held, so a Signal given after the release
    // either finds this thread waiting or leaves the flag set for it.
    Unlock();
    auto signalled = [this] { return m_bPending; };
    if (timeoutMs < 0) {
        m_event.wait(event, signalled);
    } else {
        m_event.wait_for(event, std::chrono::milliseconds(timeoutMs), signalled);
    }
    const bool got = m_bPending;
    m_bPending = false;
    // The mutex is never taken with m_eventLock held: its holder may be
    // about to Signal.
    event.unlock();
    // Waits without limit, so the call can last longer than timeoutMs when another thread keeps
    // the mutex.
    Lock(-1);
    return got ? NBWaitResult::kSignalled : NBWaitResult::kTimedOut;
}

// The flag is a single bool: two Signals before a Wait are consumed together by that one Wait.
void CNBConditionMutex::Signal() {
    {
        std::lock_guard<std::mutex> event(m_eventLock);
        m_bPending = true;
    }
    m_event.notify_one();
}
