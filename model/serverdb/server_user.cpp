#include "model/serverdb/server_user.h"

#include "common/req_buffer.h"
#include "model/serverdb/rdbms_connection.h"

bool CNBServerUser::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

bool CNBServerUser::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}

bool CNBServerUserList::WriteForClient(CNBReqBuffer& buffer) const {
    return NBWriteListForClient<CNBServerUser>(*this, buffer);
}
