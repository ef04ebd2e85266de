#include "model/serverdb/db_project.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CNBDbProject::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

std::unique_ptr<CNBDbProject> CNBDbProject::Clone() const {
    return NBCopyThroughWire(*this);
}

bool CNBDbProjectList::AddItem(CItemWithDBRecordId* item) {
    auto* project = static_cast<CNBDbProject*>(item);
    if (!project) {
        return false;
    }
    ArrayIndexT at = GetCount();
    while (at >= 1 && GetProjectAt(at)->m_nListOrder > project->m_nListOrder) {
        --at;
    }
    ListValue slot = reinterpret_cast<ListValue>(project);
    return InsertItems(1, at + 1, &slot, sizeof(slot)) != 0;
}

bool CNBDbProjectList::WriteForClient(CNBReqBuffer& buffer) const {
    return NBWriteListForClient<CNBDbProject>(*this, buffer);
}

bool CNBDbProjectList::CopyFrom(const CNBDbProjectList& other) {
    return NBCopyListThroughWire(other, *this);
}

bool CNBDbProject::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}
