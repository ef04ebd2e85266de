#include "model/serverdb/db_project.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/project_info.h"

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

bool CNBDbProjectList::AddInListOrder(CNBDbProject* project) {
    // AddItem leaves a refused record to its caller, as the list readers
    // expect.
    if (AddItem(project)) {
        return true;
    }
    delete project;
    return false;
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

void CNBDbProject::SetDbPath(const char* path) {
    if (!path) {
        return;
    }
    m_strDirectory.Assign(path);
    m_strDirectory.TrimRightChars(". ");
}

template <class Test>
int32_t CNBDbProjectList::CountOnConnection(int32_t connectionId, Test test) const {
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBDbProject* project = GetProjectAt(i);
        if (!project->IsDeleted() && project->m_nConnectionId == connectionId && test(*project)) {
            ++count;
        }
    }
    return count;
}

int32_t CNBDbProjectList::CountProjectsUsingRDBMSConnection(int32_t connectionId) const {
    return CountOnConnection(connectionId, [](const CNBDbProject&) { return true; });
}

int32_t CNBDbProjectList::CountActiveProjectsUsingRDBMSConnection(int32_t connectionId) const {
    return CountOnConnection(connectionId, [](const CNBDbProject& p) { return p.m_bActive; });
}

int32_t CNBDbProjectList::CountInactiveProjectsInUseOnRDBMSConnection(int32_t connectionId) const {
    return CountOnConnection(
        connectionId, [](const CNBDbProject& p) { return !p.m_bActive && p.m_nSessionCount > 0; });
}

bool CNBDbProjectList::ContainsProjectUUID(const CNBProjectInfo& info) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetProjectAt(i)->m_strProjectUUID.Equals(info.m_strUUID)) {
            return true;
        }
    }
    return false;
}

bool CNBDbProjectList::IsProjectUnique(const CNBDbProject& project) const {
    const bool byName = project.m_nProjectType != CNBDbProject::kNativeProject;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBDbProject* other = GetProjectAt(i);
        if (other == &project) {
            continue;
        }
        if (other->m_strDirectory.Equals(project.m_strDirectory) ||
            (byName && other->m_strProjectName.Equals(project.m_strProjectName))) {
            return false;
        }
    }
    return true;
}
