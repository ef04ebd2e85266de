/*
 * Coordinates readers and writers of a cache through a state object shared by many guards. A
 * reader passes briefly through the intention mutex and leaves a registration in the shared list;
 * a writer keeps that mutex, which holds new readers back, and waits until the list is empty. The
 * database lock is a separate mutex that can be held with or without the others. Each guard
 * remembers what it holds and gives it back when destroyed.
 */
#include "accountserver/database/kh_db_cache_lock.h"

#include "common/log_hook.h"
#include "common/nb_string.h"

namespace {

// Counts guards that hold something, not locks. Being per thread, it stays right only if a guard
// takes and releases its locks on the same thread.
thread_local int32_t t_nGuardsHeld = 0;

}  // namespace

int32_t KHCacheGuardsHeldByCurrentThread() {
    return t_nGuardsHeld;
}

// A null state is accepted: the methods that take a lock then return false. The state is not owned
// and must outlive the guard.
CKHDbCacheLock::CKHDbCacheLock(CKHDbCacheLockState* state)
    : m_pState(state),
      m_intentionGuard(state != nullptr ? &state->m_intentionMutex : nullptr),
      m_databaseGuard(state != nullptr ? &state->m_databaseMutex : nullptr) {}

CKHDbCacheLock::~CKHDbCacheLock() {
    ReleaseAllLocks();
}

void CKHDbCacheLock::UpdateHeldCount() {
    const bool holds = m_bReadLock || m_nIntentionState != kNoIntention || m_bDatabaseLock;
    // Changes the count only when the guard goes from holding nothing to holding something, or
    // back. Read lock, then database lock: +1 once; releasing both: -1 once, at the second.
    if (holds != m_bCounted) {
        t_nGuardsHeld += holds ? 1 : -1;
        m_bCounted = holds;
    }
}

// Who is registered as a reader and since when, so that the holder of a
// stuck lock can be found.
void CKHDbCacheLock::WriteStatusReport() {
    CNBString part;
    m_pState->m_readLocks.AppendReport(part);
    GenerateStatusReport(part);
}

bool CKHDbCacheLock::ReadLock() {
    if (m_pState == nullptr) {
        return false;
    }
    // A guard with the intention or write lock may already read. Registering it as well would make
    // a later WriteLock() refuse.
    if (m_bReadLock || m_nIntentionState != kNoIntention) {
        return true;
    }
    if (!AttemptReadLockOnce(static_cast<int16_t>(m_pState->m_nReadRegistrationTimeoutMs))) {
        LogServerMessage(kLogError, "Unable to obtain a CKHDbCacheLock read cache lock.");
        WriteStatusReport();
    }
    return m_bReadLock || m_nIntentionState != kNoIntention;
}

bool CKHDbCacheLock::IntentionToWriteLock() {
    // A reader cannot move up to writing: its own registration would keep the list from emptying,
    // so it must release first.
    if (m_pState == nullptr || m_bReadLock) {
        return false;
    }
    if (!AttemptIntentionLock()) {
        LogServerMessage(kLogError,
                         "Unable to obtain a CKHDbCacheLock intention to write cache lock.");
        WriteStatusReport();
        return false;
    }
    return true;
}

bool CKHDbCacheLock::WriteLock() {
    if (m_pState == nullptr || m_bReadLock) {
        return false;
    }
    if (m_nIntentionState == kWriteLockHeld) {
        return true;
    }
    const int16_t stateAtEntry = m_nIntentionState;
    bool reported = false;
    if (AttemptIntentionLock()) {
        // The wait comes after the intention lock, because only then are new readers held back
        // while the list drains.
        if (WaitForNoReadLocks(m_pState->m_nDrainTimeoutMs)) {
            m_nIntentionState = kWriteLockHeld;
        } else {
            // Reported before the clean-up, so that the registrations about to be removed still
            // appear. The second wait has its own timeout.
            WriteStatusReport();
            reported = true;
            m_pState->m_readLocks.CleanUpInvalidLocks();
            if (WaitForNoReadLocks(m_pState->m_nDrainAfterCleanUpTimeoutMs)) {
                m_nIntentionState = kWriteLockHeld;
            }
        }
    }
    if (m_nIntentionState == kWriteLockHeld) {
        return true;
    }
    // An operation that took the intention itself gives it back; one that
    // started from intention-to-write keeps it.
    if (stateAtEntry == kNoIntention) {
        ReleaseIntentionLock();
    }
    LogServerMessage(kLogError, "Unable to obtain a CKHDbCacheLock write cache lock.");
    if (!reported) {
        WriteStatusReport();
    }
    return false;
}

bool CKHDbCacheLock::AttemptReadLockOnce(int16_t timeoutMs) {
    if (m_pState == nullptr) {
        return false;
    }
    if (m_bReadLock) {
        return true;
    }
    try {
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        // Passing the intention mutex is what keeps readers out while a
        // writer holds it. A local guard, so that only this one level is
        // given back should the thread hold the mutex through another guard.
        CNBMutexMgr pass(&m_pState->m_intentionMutex);
        uint64_t token = 0;
        // Tries without waiting first. If the mutex is taken, a nested registration may still
        // succeed; only a token of 0 leads to the timed wait.
        if (pass.GetLock(0)) {
            token = m_pState->m_readLocks.AddLock(now);
        } else {
            token = m_pState->m_readLocks.AddNestedLock(now);
            if (token == 0) {
                if (!pass.GetLock(timeoutMs)) {
                    return false;
                }
                // The wait may have lasted up to timeoutMs, so the time is taken again to record
                // when the lock was really obtained.
                now.SetNow();
                token = m_pState->m_readLocks.AddLock(now);
            }
        }
        if (token == 0) {
            LogServerMessage(kLogError, "Error adding lock to the list of cache read locks.");
            return false;
        }
        m_readLockTime = now;
        m_nReadLockToken = token;
        m_bReadLock = true;
        UpdateHeldCount();
        return true;
    } catch (...) {
        LogServerMessage(kLogError,
                         "An unexpected error occurred in CKHDbCacheLock::AttemptReadLockOnce()");
        return false;
    }
}

void CKHDbCacheLock::ReleaseReadLock() {
    if (!m_bReadLock) {
        return;
    }
    m_pState->m_readLocks.DeleteLock(m_nReadLockToken);
    m_nReadLockToken = 0;
    m_bReadLock = false;
    m_readLockTime = CHVDateTime();
    UpdateHeldCount();
}

bool CKHDbCacheLock::AttemptIntentionLock() {
    if (m_pState == nullptr) {
        return false;
    }
    // The mutex is locked only from kNoIntention, so the single Unlock() in ReleaseIntentionLock()
    // matches it even after a rise to the write lock.
    if (m_nIntentionState == kNoIntention &&
        m_intentionGuard.GetLock(m_pState->m_nIntentionTimeoutMs)) {
        m_nIntentionState = kIntentionHeld;
        UpdateHeldCount();
    }
    return m_nIntentionState != kNoIntention;
}

void CKHDbCacheLock::ReleaseIntentionLock() {
    if (m_nIntentionState == kNoIntention) {
        return;
    }
    m_intentionGuard.Unlock();
    m_nIntentionState = kNoIntention;
    UpdateHeldCount();
}

bool CKHDbCacheLock::WaitForNoReadLocks(int32_t timeoutMs) {
    return m_pState != nullptr && m_pState->m_readLocks.WaitUntilEmpty(timeoutMs);
}

bool CKHDbCacheLock::GetDatabaseLock() {
    if (m_pState == nullptr) {
        return false;
    }
    // A repeated call returns true without locking the mutex a second time.
    if (!m_bDatabaseLock) {
        m_bDatabaseLock = m_databaseGuard.GetLock(m_pState->m_nDatabaseTimeoutMs);
        if (!m_bDatabaseLock) {
            LogServerMessage(kLogError, "Unable to obtain a CKHDbCacheLock database lock.");
        }
        UpdateHeldCount();
    }
    return m_bDatabaseLock;
}

void CKHDbCacheLock::ReleaseDatabaseLock() {
    if (m_bDatabaseLock) {
        m_databaseGuard.Unlock();
        m_bDatabaseLock = false;
        UpdateHeldCount();
    }
}

void CKHDbCacheLock::ReleaseAllLocks() {
    ReleaseReadLock();
    ReleaseIntentionLock();
    ReleaseDatabaseLock();
}
