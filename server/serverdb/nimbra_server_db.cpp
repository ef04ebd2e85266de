#include "server/serverdb/nimbra_server_db.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/project_info.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

constexpr int32_t kNimbraLockNoLimit = -1;
constexpr const char* kCreateAction = "Unable to create Nimbra project because ";
// A template of the other storage.
constexpr uint8_t kTemplateWrongType = 11;

// ".", ".." and hidden names never become project folders.
bool IsRefusedDirectoryName(const char* name) {
    return name[0] == '.';
}

}  // namespace

CNimbraServerDB::CNimbraServerDB() : m_globalUserUpdateTime(CHVBaseDateTime::kKindMinDate) {
    m_pDbList = CreateDbList();
}

CNimbraServerDB::~CNimbraServerDB() = default;

std::unique_ptr<CHVDbList> CNimbraServerDB::CreateDbList() {
    return std::make_unique<CNBDbList>(this);
}

CHVDbList* CNimbraServerDB::GetDbList() {
    return m_pDbList.get();
}

CNimbraDbCache* CNimbraServerDB::GetDbCache(int32_t projectId) {
    return GetDbCacheForProject(projectId);
}

bool CNimbraServerDB::IsVersion20g() {
    return m_strStoredVersion == "2.0g";
}

void CNimbraServerDB::SetGlobalUserUpdateTime(const CHVDateTime* when) {
    m_globalUserUpdateTime = when != nullptr ? *when : CHVDateTime(CHVBaseDateTime::kKindNow);
}

bool CNimbraServerDB::LoadNextProjectIntoCache() {
    if (!m_pDbList) {
        return false;
    }
    try {
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        if (!listLock.GetLock(ListLockTimeoutMs())) {
            LogServerDbMessage(kLogError,
                               "Loading the project cache failed because the list mutex could not "
                               "be locked.",
                               "");
            return true;
        }
        CNBDbListItem* item = nullptr;
        for (ArrayIndexT position = 1; position <= m_pDbList->GetCount(); ++position) {
            auto* candidate = dynamic_cast<CNBDbListItem*>(m_pDbList->GetItemAt(position));
            if (candidate == nullptr) {
                continue;
            }
            const int32_t status = candidate->m_nLoadStatus;
            if (!candidate->m_bActive) {
                if (status == kLoadStatusWaiting) {
                    candidate->SetLoadStatus(kLoadStatusNone);
                }
                continue;
            }
            if (status == kLoadStatusWaiting || status == kLoadStatusUpgraded ||
                status == kLoadStatusConverted) {
                item = candidate;
                break;
            }
        }
        if (item == nullptr) {
            return false;
        }
        // Busy from here on: neither unloaded nor deleted while it loads.
        item->SetLoadStatus(kLoadStatusLoading);
        const int32_t projectId = item->m_nProjectRecordId;
        const bool native = item->m_nProjectType == CNBDbProject::kNativeProject;
        const bool compactOnce = item->GetDefinition().m_bCompactOnce;
        const CNBString name(item->m_strProjectName.GetText());
        listLock.Unlock();

        CServerDbHost& host = GetServerDbHost();
        if (native) {
            const uint16_t limit = host.ReadMaxCodeBaseProjects();
            if (GetNativeProjectsLoaded() >= static_cast<int32_t>(limit)) {
                SetItemStatus(item, kLoadStatusLoadFailed);
                CNBString text("Project: \"");
                text.AppendString(name);
                text.Append("\"");
                CNBString limitText;
                limitText.Format(120,
                                 " failed to load because the server limit of %d CodeBase "
                                 "databases has been reached.",
                                 static_cast<int>(limit));
                text.AppendString(limitText);
                LogServerDbMessage(kLogError, text.GetText(), "");
                return true;
            }
        }
        int32_t value = 0;
        if (item->InitializeDbCache(&value)) {
            item->NoteLoaded();
            SetItemStatus(item, kLoadStatusLoaded);
            SetStartupProblem(projectId, false);
            if (native && compactOnce) {
                SetCompactOnceFlag(projectId, false);
            }
        } else if (!host.IsShuttingDown()) {
            // A cache left open would refuse the next load of the project.
            if (CNimbraDbCache* cache = item->GetDbCache();
                cache != nullptr && cache->IsInitialized()) {
                host.ShutdownSingleMaintThread(projectId);
                cache->Uninitialize();
            }
            SetItemStatus(item, kLoadStatusLoadFailed);
            SetStartupProblem(projectId, true);
            if (native && !compactOnce) {
                SetCompactOnceFlag(projectId, true);
            }
            CNBString text;
            text.Format(name.GetLength() + 96,
                        "Project %s was not loaded because it could not be properly initialized.",
                        name.GetText());
            LogServerDbMessage(kLogError, text.GetText(), "");
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraServerDB::LoadNextProjectIntoCache");
        return true;
    }
}

void CNimbraServerDB::SetItemStatus(CHVDbListItem* item, int32_t code) {
    // The item is busy (status 2), so no one else removes it meanwhile. The
    // loader holds no other lock here, so waiting without limit cannot cross;
    // giving up would leave the project busy for good.
    CNBMutexMgr listLock(&m_pDbList->GetListMutex());
    listLock.GetLock(-1);
    item->SetLoadStatus(code);
}

void CNimbraServerDB::AutomaticProjectUpgrades() {
    if (!IsInitialized() || !m_pDbList) {
        return;
    }
    try {
        CServerDbHost& host = GetServerDbHost();
        if (!host.GetAutoProjectUpgrade()) {
            return;
        }
        if (!host.SetProjectUpgradeInProgress(true)) {
            LogServerDbMessage(kLogError,
                               "The server was unable to perform an automatic project upgrade.",
                               "  Another upgrade was already in progress.");
            return;
        }
        CNBDbProjectList projects;
        bool listed = false;
        {
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            if (listLock.GetLock(ListLockTimeoutMs())) {
                listed = true;
                for (ArrayIndexT position = 1; position <= m_pDbList->GetCount(); ++position) {
                    auto* item = dynamic_cast<CNBDbListItem*>(m_pDbList->GetItemAt(position));
                    if (item != nullptr && ProjectNeedsUpgrade(item->GetDefinition())) {
                        projects.AddInListOrder(item->GetDefinition().Clone().release());
                    }
                }
            }
        }
        // One run for the whole list; the host clears the flag when it ends.
        const bool started =
            listed && projects.GetCount() > 0 && host.StartProjectUpgrades(projects);
        if (!started) {
            host.SetProjectUpgradeInProgress(false);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraServerDB::AutomaticProjectUpgrades");
    }
}

uint8_t CNimbraServerDB::CanDatabaseDirectoryBeAdded(const char* directoryName) {
    try {
        if (directoryName == nullptr || *directoryName == '\0' ||
            IsRefusedDirectoryName(directoryName)) {
            return 1;
        }
        CNBString directory;
        BuildProjectDirectoryPath(m_strServerDirectory.GetText(), directoryName, directory);
        if (directory.IsEmpty()) {
            return 1;
        }
        for (const char* table : {"OWNERLCK", "DEFECTS"}) {
            CNBString file;
            BuildTableDataFilePath(file, directory.GetText(), table);
            if (!CheckPathAccess(file.GetText(), 'r')) {
                return 1;
            }
        }
        CNBMutexMgr serverLock(&GetServerDbLock());
        if (!serverLock.GetLock(kNimbraLockNoLimit)) {
            LogServerDbMessage(kLogError,
                               "CanDatabaseDirectoryBeAdded failed due to an error getting server "
                               "database lock.",
                               "");
            return 255;
        }
        CDBConnectionSmartPtr scope;
        if (!GetDBConnection(scope)) {
            return 255;
        }
        uint8_t answer = 0;
        ForEachLiveRow(m_NBDatabaseTblMgr, [&]() {
            CNBString path;
            CNBString rowDirectory;
            BuildProjectDirectoryPath(m_strServerDirectory.GetText(),
                                      m_NBDatabaseTblMgr.GetDbPath(path), rowDirectory);
            if (IsSameDatabaseDirectory(rowDirectory.GetText(), directory.GetText())) {
                answer = 28;
                return false;
            }
            return true;
        });
        return answer;
    } catch (...) {
        return 255;
    }
}

int16_t CNimbraServerDB::GetProjectDefinitionValue(int32_t projectId, bool& found) {
    found = false;
    try {
        // An administration save may move the same table's cursor.
        CNBMutexMgr serverLock(&GetServerDbLock());
        CDBConnectionSmartPtr scope;
        if (!IsInitialized() || !serverLock.GetLock(kNimbraLockNoLimit) ||
            !GetDBConnection(scope)) {
            return 0;
        }
        bool sought = false;
        if (!m_NBDatabaseTblMgr.SeekByRecordID(projectId, sought) || !sought) {
            return 0;
        }
        found = true;
        return m_NBDatabaseTblMgr.GetProjectType();
    } catch (...) {
        found = false;
        return 0;
    }
}

bool CNimbraServerDB::ReadTemplateRow(int32_t templateId, STemplateRow& row) {
    CNBMutexMgr serverLock(&GetServerDbLock());
    CDBConnectionSmartPtr scope;
    if (!serverLock.GetLock(kNimbraLockNoLimit) || !GetDBConnection(scope)) {
        return false;
    }
    bool found = false;
    if (!m_NBDatabaseTblMgr.SeekByRecordID(templateId, found) || !found) {
        return false;
    }
    CNBString path;
    BuildProjectDirectoryPath(m_strServerDirectory.GetText(), m_NBDatabaseTblMgr.GetDbPath(path),
                              row.directory);
    m_NBDatabaseTblMgr.GetProjectUUID(row.uuid);
    row.projectType = m_NBDatabaseTblMgr.GetProjectType();
    row.connectionId = m_NBDatabaseTblMgr.GetRDMSConnectionID();
    return true;
}

bool CNimbraServerDB::ReadConnectionDefinition(int32_t connectionId,
                                               CNBDbRDBMSConnection& connection) {
    CNBMutexMgr serverLock(&GetServerDbLock());
    CDBConnectionSmartPtr scope;
    if (!serverLock.GetLock(kNimbraLockNoLimit) || !GetDBConnection(scope)) {
        return false;
    }
    bool found = false;
    return m_RDBMSConnectionsTblMgr.SeekByRecordID(connectionId, found) && found &&
           m_RDBMSConnectionsTblMgr.ReadCurrentRecord(&connection);
}

uint8_t CNimbraServerDB::CheckCreation(const char* directoryName) {
    if (!IsInitialized()) {
        LogServerDbMessage(kLogError, kCreateAction, "CNimbraServerDB is not initialized.");
        return kBuildUnknownError;
    }
    if (directoryName == nullptr || *directoryName == '\0') {
        LogServerDbMessage(kLogWarning, kCreateAction, "the specified directory name was blank.");
        return kBuildDirectoryError;
    }
    if (IsRefusedDirectoryName(directoryName)) {
        LogServerDbMessage(kLogWarning, kCreateAction,
                           "the specified directory name was not valid.");
        return kBuildDirectoryError;
    }
    return kBuildOK;
}

uint8_t CNimbraServerDB::CheckTemplate(int32_t templateId, int16_t projectType, STemplateRow& row) {
    if (!ReadTemplateRow(templateId, row)) {
        LogServerDbMessage(kLogWarning, kCreateAction,
                           "the specified database template record was not found.");
        return kBuildUnknownError;
    }
    if (row.projectType != projectType) {
        LogServerDbMessage(kLogWarning, kCreateAction,
                           projectType == CNBDbProject::kNativeProject
                               ? "the template selected was not a project in the native format."
                               : "the template selected was not a project in the RDBMS format.");
        return kTemplateWrongType;
    }
    return kBuildOK;
}

void CNimbraServerDB::ConnectBuilder(CNBDbBuilder& builder) {
    builder.SetDirInUseCheck([this](const char* directory) { return IsHVDbDirInUse(directory); });
}

void CNimbraServerDB::FlushLoadedTemplate(int32_t templateId) {
    if (CNimbraDbCache* cache = GetDbCacheForProject(templateId)) {
        cache->FlushDatabase();
    }
}

uint8_t CNimbraServerDB::CreateNewProject(const char* directoryName, bool fromTemplate,
                                          int32_t templateId, const char* adminLoginName) {
    try {
        if (const uint8_t refused = CheckCreation(directoryName); refused != kBuildOK) {
            return refused;
        }
        CNBString directory;
        BuildProjectDirectoryPath(m_strServerDirectory.GetText(), directoryName, directory);
        if (directory.IsEmpty()) {
            LogServerDbMessage(kLogWarning, kCreateAction,
                               "the specified directory name was not valid.");
            return kBuildDirectoryError;
        }
        CNBProjCreateParam destination(kConnectionTypeNative, directory.GetText(), nullptr,
                                       nullptr);
        CNBDbBuilder builder;
        ConnectBuilder(builder);
        if (!fromTemplate) {
            return builder.CreateDatabaseWithDefaults(&destination, adminLoginName);
        }
        STemplateRow row;
        if (const uint8_t refused = CheckTemplate(templateId, CNBDbProject::kNativeProject, row);
            refused != kBuildOK) {
            return refused;
        }
        FlushLoadedTemplate(templateId);
        CNBProjCreateParam source(kConnectionTypeNative, row.directory.GetText(), nullptr, nullptr);
        return builder.CreateDatabaseFromTemplate(&destination, &source);
    } catch (...) {
        LogServerDbMessage(kLogError, kCreateAction, "an unexpected error occurred.");
        return kBuildUnknownError;
    }
}

uint8_t CNimbraServerDB::CreateRDBMSProject(CNBDbProject* definition, const char* directoryName,
                                            bool fromTemplate, int32_t templateId,
                                            const char* adminLoginName,
                                            CHVBuildProgressSink* progress) {
    try {
        if (const uint8_t refused = CheckCreation(directoryName); refused != kBuildOK) {
            return refused;
        }
        if (definition == nullptr) {
            return kBuildUnknownError;
        }
        CServerDbHost& host = GetServerDbHost();
        CNBProjectInfo info;
        info.m_strName.Assign(definition->m_strProjectName.GetText());
        info.m_strUUID.Assign(definition->m_strProjectUUID.GetText());
        info.m_strVersion.Assign(definition->m_strProjectVersion.GetText());
        info.m_nServerDbId = definition->GetRecordID();
        host.GetServerUUIDText(info.m_strServerUUID);
        CNBProjCreateParam destination(definition->m_connection.GetConnectionKind(), directoryName,
                                       &definition->m_connection, &info);
        CNBDbBuilder builder;
        ConnectBuilder(builder);
        builder.SetProgressSink(progress);
        struct SSinkReset {
            CNBDbBuilder& builder;
            ~SSinkReset() { builder.SetProgressSink(nullptr); }
        } sinkReset{builder};
        if (!fromTemplate) {
            return builder.CreateDatabaseWithDefaults(&destination, adminLoginName);
        }
        STemplateRow row;
        if (const uint8_t refused = CheckTemplate(templateId, CNBDbProject::kRDBMSProject, row);
            refused != kBuildOK) {
            return refused;
        }
        CNBDbRDBMSConnection templateConnection;
        if (!ReadConnectionDefinition(row.connectionId, templateConnection)) {
            return kBuildUnknownError;
        }
        CNBProjectInfo templateInfo;
        templateInfo.m_strUUID.Assign(row.uuid.GetText());
        templateInfo.m_nServerDbId = templateId;
        host.GetServerUUIDText(templateInfo.m_strServerUUID);
        CNBProjCreateParam source(templateConnection.GetConnectionKind(), row.directory.GetText(),
                                  &templateConnection, &templateInfo);
        return builder.CreateDatabaseFromTemplate(&destination, &source);
    } catch (...) {
        LogServerDbMessage(kLogError, kCreateAction, "an unexpected error occurred.");
        return kBuildUnknownError;
    }
}

namespace {

std::atomic<CNimbraServerDB*> g_pProcessServerDB{nullptr};

}  // namespace

void SetProcessServerDB(CNimbraServerDB* serverDb) {
    g_pProcessServerDB.store(serverDb);
}

CNimbraServerDB* GetProcessServerDB() {
    return g_pProcessServerDB.load();
}
