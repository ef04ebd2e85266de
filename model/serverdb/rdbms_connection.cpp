#include "model/serverdb/rdbms_connection.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CNBDbRDBMSConnection::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

bool CNBDbRDBMSConnection::WriteMembersMasked(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kMask);
}

std::unique_ptr<CNBDbRDBMSConnection> CNBDbRDBMSConnection::Clone() const {
    return NBCopyThroughWire(*this);
}

bool CNBDbRDBMSConnection::CopyFrom(const CNBDbRDBMSConnection& other) {
    return NBCopyIntoThroughWire(other, *this);
}

int16_t CNBDbRDBMSConnection::GetConnectionKind() const {
    switch (m_nType) {
    case kStoredODBC:
        return 2;
    case kStoredOracle:
        return 3;
    default:
        return 0;
    }
}

void CNBDbRDBMSConnection::SetConnectionKind(int16_t kind) {
    if (kind == 2) {
        m_nType = kStoredODBC;
    } else if (kind == 3) {
        m_nType = kStoredOracle;
    }
}

namespace {

bool SameText(const CNBString& mine, const char* other, bool ignoreCase) {
    return mine.Compare(other ? other : "", ignoreCase) == 0;
}

}  // namespace

bool CNBDbRDBMSConnection::Matches(int16_t type, const char* dataSource, const char* userName,
                                   const char* hostName, const char* port) const {
    if (type != m_nType || !SameText(m_strDataSource, dataSource, true)) {
        return false;
    }
    if (m_nType != kStoredOracle) {
        return true;
    }
    return SameText(m_strUserName, userName, true) && SameText(m_strHostName, hostName, true) &&
           SameText(m_strPort, port, false);
}

bool CNBDbRDBMSConnection::IsSameDataSource(const CNBDbRDBMSConnection& other) const {
    return Matches(other.m_nType, other.m_strDataSource, other.m_strUserName, other.m_strHostName,
                   other.m_strPort);
}

bool CNBDbRDBMSConnectionList::WriteForClient(CNBReqBuffer& buffer) const {
    return NBWriteListForClient<CNBDbRDBMSConnection>(*this, buffer);
}

bool CNBDbRDBMSConnectionList::CopyFrom(const CNBDbRDBMSConnectionList& other) {
    return NBCopyListThroughWire(other, *this);
}

bool NBCopyListThroughWire(const CItemWithDBRecordIdList& from, CItemWithDBRecordIdList& to) {
    to.RemoveAll();
    CNBReqBuffer buffer;
    from.WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    return to.ReadFromReqBuffer(buffer);
}

bool CNBDbRDBMSConnection::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}
