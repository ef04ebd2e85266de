#include "accountserver/database/kh_db_cache_lock.h"

#include <chrono>
#include <thread>

#include "common/log_hook.h"

CKHDbCacheLock::CKHDbCacheLock(CKHDbCacheLockState* state)
    : m_pState(state),
      m_intentionGuard(state != nullptr ? &state->m_intentionMutex : nullptr),
      m_databaseGuard(state != nullptr ? &state->m_databaseMutex : nullptr) {}

CKHDbCacheLock::~CKHDbCacheLock() {
    ReleaseAllLocks();
}

bool CKHDbCacheLock::AttemptReadLockOnce(int16_t timeoutMs) {
    if (m_pState == nullptr) {
        return false;
    }
    try {
        // Passing the intention mutex is what keeps readers out while a
        // writer holds it.
        CNBMutexMgr pass(&m_pState->m_intentionMutex);
        if (!pass.GetLock(timeoutMs)) {
            return false;
        }
        m_readLockTime.SetNow();
        m_nReadLockToken = m_pState->m_readLocks.AddLock(m_readLockTime);
        if (m_nReadLockToken == 0) {
            LogServerMessage(kLogError, "Error adding lock to the list of cache read locks.");
            m_readLockTime = CHVDateTime();
            return false;
        }
        m_bReadLock = true;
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
}

bool CKHDbCacheLock::AttemptIntentionLock() {
    if (m_pState == nullptr) {
        return false;
    }
    if (m_nIntentionState == kNoIntention &&
        m_intentionGuard.GetLock(m_pState->m_nIntentionTimeoutMs)) {
        m_nIntentionState = kIntentionHeld;
    }
    return m_nIntentionState != kNoIntention;
}

void CKHDbCacheLock::ReleaseIntentionLock() {
    if (m_nIntentionState == kNoIntention) {
        return;
    }
    m_intentionGuard.Unlock();
    m_nIntentionState = kNoIntention;
}

bool CKHDbCacheLock::WaitForNoReadLocks(int16_t timeoutMs) {
    if (m_pState == nullptr) {
        return false;
    }
    int16_t waited = 0;
    while (m_pState->m_readLocks.GetCount() > 0 && waited < timeoutMs) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(CKHDbCacheLockState::kReadLockPollMs));
        waited = static_cast<int16_t>(waited + CKHDbCacheLockState::kReadLockPollMs);
    }
    return m_pState->m_readLocks.GetCount() == 0;
}

bool CKHDbCacheLock::GetDatabaseLock() {
    if (m_pState == nullptr) {
        return false;
    }
    if (!m_bDatabaseLock) {
        m_bDatabaseLock = m_databaseGuard.GetLock(m_pState->m_nDatabaseTimeoutMs);
        if (!m_bDatabaseLock) {
            LogServerMessage(kLogError, "Unable to obtain a CKHDbCacheLock database lock.");
        }
    }
    return m_bDatabaseLock;
}

void CKHDbCacheLock::ReleaseDatabaseLock() {
    if (m_bDatabaseLock) {
        m_databaseGuard.Unlock();
        m_bDatabaseLock = false;
    }
}

void CKHDbCacheLock::ReleaseAllLocks() {
    ReleaseReadLock();
    ReleaseIntentionLock();
    ReleaseDatabaseLock();
}
