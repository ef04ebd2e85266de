#include "model/serverdb/server_db_location.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CServerDbLocation::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

void CServerDbLocation::Clear() {
    m_nType = kNoType;
    m_nVendor = kNoVendor;
    for (CNBString* text : {&m_strDataSource, &m_strUserName, &m_strPassword, &m_strOptions,
                            &m_strDirectory, &m_strHostName, &m_strPort}) {
        text->Empty();
    }
    m_nReserved = 0;
}

bool CServerDbLocation::CopyTo(CServerDbLocation& other) const {
    return NBCopyIntoThroughWire(*this, other);
}

bool CServerDbLocation::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}
