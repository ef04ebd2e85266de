#include "model/serverdb/server_db_options.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CServerDbOptions::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

bool CServerDbOptions::CopyTo(CServerDbOptions& other) const {
    return NBCopyIntoThroughWire(*this, other);
}

bool CServerDbOptions::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}
