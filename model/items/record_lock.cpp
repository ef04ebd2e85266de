/*
 * Locks are stamped when created, numbered when they enter a list, and then found or removed by
 * linear walks. A lock's identity for testing and removal is record id, record type and session id
 * together; the user id plays no part. Both removals hand a condition to RemoveLocksIf, which does
 * the deleting.
 */
#include "model/items/record_lock.h"

#include <utility>

namespace {

bool IsLockOf(const CRecordLock& lock, int32_t recordId, int32_t recordType, int32_t sessionId) {
    return lock.GetRecordId() == recordId && lock.GetRecordType() == recordType &&
           lock.GetSessionId() == sessionId;
}

}  // namespace

CRecordLock::CRecordLock(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId) {
    Init(recordId, recordType, userId, sessionId);
}

// Leaves the list sequence alone, so a lock that is set again while in a list keeps its number.
void CRecordLock::Init(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId) {
    m_nRecordId = recordId;
    m_nRecordType = recordType;
    m_nUserId = userId;
    m_nSessionId = sessionId;
    m_lockTime.SetNow();
}

bool CRecordLockList::Append(std::unique_ptr<CRecordLock> lock) {
    if (!lock) {
        return false;
    }
    // Written while the lock is still at hand, since the next call moves it away. The counter
    // itself advances only after the base list has accepted the lock, so a failed append uses up
    // no number: after 2, the next lock gets 3 either way.
    lock->m_nListSequence = m_nLastSequence + 1;
    if (!NBOwningList<CRecordLock>::Append(std::move(lock))) {
        return false;
    }
    ++m_nLastSequence;
    return true;
}

// The session is not compared, so the result can belong to a session other than the caller's;
// IsLockedBySession answers for one session.
CRecordLock* CRecordLockList::FindLock(int32_t recordId, int32_t recordType,
                                       int32_t* indexOut) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CRecordLock* lock = GetAt(i);
        if (lock && lock->GetRecordId() == recordId && lock->GetRecordType() == recordType) {
            if (indexOut) {
                *indexOut = i;
            }
            return lock;
        }
    }
    if (indexOut) {
        *indexOut = 0;
    }
    return nullptr;
}

bool CRecordLockList::IsLockedBySession(int32_t recordId, int32_t recordType,
                                        int32_t sessionId) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CRecordLock* lock = GetAt(i);
        if (lock && IsLockOf(*lock, recordId, recordType, sessionId)) {
            return true;
        }
    }
    return false;
}

int32_t CRecordLockList::RemoveLock(int32_t recordId, int32_t recordType, int32_t sessionId) {
    return RemoveLocksIf(
        [&](const CRecordLock& lock) { return IsLockOf(lock, recordId, recordType, sessionId); });
}

int32_t CRecordLockList::RemoveAllLocksForSession(int32_t sessionId) {
    return RemoveLocksIf(
        [sessionId](const CRecordLock& lock) { return lock.GetSessionId() == sessionId; });
}
