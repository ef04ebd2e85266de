#include "model/items/record_lock.h"

CRecordLock::CRecordLock(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId) {
    Init(recordId, recordType, userId, sessionId);
}

void CRecordLock::Init(int32_t recordId, int32_t recordType, int32_t userId, int32_t sessionId) {
    m_nRecordId = recordId;
    m_nRecordType = recordType;
    m_nUserId = userId;
    m_nSessionId = sessionId;
    m_lockTime.SetNow();
}
