#pragma once
// CRecordLock: a logical lock on one record (or on one configuration object
// of a project), held by a user's session. A refused caller gets a copy of
// the holder's lock, so a client can show who holds the record and since
// when.
//
//     CRecordLock lock(5, NBKindCode("dfct"), userId, sessionId);   // stamped now

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

class CRecordLock {
public:
    // Record id -1, type -1, user id -1, session id 0, time unset.
    CRecordLock() = default;
    // The time is now.
    CRecordLock(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId);
    CRecordLock(const CRecordLock&) = default;
    CRecordLock& operator=(const CRecordLock&) = default;
    virtual ~CRecordLock() = default;

    // Sets the four and stamps the time.
    void Init(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId);

    int32_t GetRecordId() const { return m_nRecordId; }
    int32_t GetRecordType() const { return m_nRecordType; }
    int32_t GetSessionId() const { return m_nSessionId; }
    int32_t GetUserId() const { return m_nUserId; }
    const CHVDateTime& GetLockTime() const { return m_lockTime; }
    CHVDateTime& GetLockTime() { return m_lockTime; }

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    // Which lock of a CRecordLockList came first (0 outside a list). Not on
    // the wire: a sweep uses it to tell a lock taken before a question from a
    // later one of a session id that was reused.
    uint64_t GetListSequence() const { return m_nListSequence; }

    // The wire order differs from the order of the members: the user id
    // travels before the session id.
    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nRecordId);
        ar.Long(m_nRecordType);
        ar.Long(m_nUserId);
        ar.Long(m_nSessionId);
        NBDateMember(ar, m_lockTime);
    }

private:
    int32_t m_nRecordId = -1;
    int32_t m_nRecordType = -1;
    int32_t m_nSessionId = 0;
    int32_t m_nUserId = -1;
    CHVDateTime m_lockTime;
    uint64_t m_nListSequence = 0;

    friend class CRecordLockList;
};

// The locks of one project, owned, in the order they were taken.
class CRecordLockList : public NBOwningList<CRecordLock> {
public:
    // Takes the lock and stamps it with the list's next sequence number.
    bool Append(std::unique_ptr<CRecordLock> lock);
    // The first lock of the record, whatever its session; null when none.
    // indexOut (optional) receives its 1-based index, or 0.
    CRecordLock* FindLock(int32_t recordId, int32_t recordType, int32_t* indexOut = nullptr) const;
    bool IsLockedBySession(int32_t recordId, int32_t recordType, int32_t sessionId) const;
    // Every match is removed; answers how many.
    int32_t RemoveLock(int32_t recordId, int32_t recordType, int32_t sessionId);
    int32_t RemoveAllLocksForSession(int32_t sessionId);
    // Walks from the last lock to the first and removes every lock that
    // remove(const CRecordLock&) accepts; it sees each lock before it is
    // deleted. Answers how many were removed.
    template <class Remove>
    int32_t RemoveLocksIf(Remove remove) {
        int32_t removed = 0;
        for (int32_t i = GetEntryCount(); i >= 1; --i) {
            const CRecordLock* lock = GetAt(i);
            if (lock && remove(*lock)) {
                DeleteAt(i);
                ++removed;
            }
        }
        return removed;
    }
    // The sequence number of the newest lock appended so far (0 before the
    // first).
    uint64_t GetLastSequence() const { return m_nLastSequence; }

private:
    uint64_t m_nLastSequence = 0;
};
