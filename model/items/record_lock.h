#pragma once
// CRecordLock: a logical lock on one record (or on one configuration object
// of a project), held by a user's session. A refused caller gets a copy of
// the holder's lock, so a client can show who holds the record and since
// when.
//
//     CRecordLock lock(5, NBKindCode("dfct"), userId, sessionId);   // stamped now

#include <cstdint>

#include "common/archive.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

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
};
