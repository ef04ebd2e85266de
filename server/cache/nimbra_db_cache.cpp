#include "server/cache/nimbra_db_cache.h"

#include <cstring>

#include "common/log_hook.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/database/connection_holder.h"
#include "server/database/halvorn_database.h"
#include "server/database/nimbra_database.h"
#include "server/database/server_db_host.h"
#include "server/tables/connection_types.h"

namespace {

constexpr int32_t kCacheLockMs = 25000;

int16_t ConnectionTypeOfProject(int16_t projectType) {
    return projectType == 1 ? kConnectionTypeNative : kConnectionTypeODBC;
}

}  // namespace

CNimbraDbCache::CNimbraDbCache() = default;

CNimbraDbCache::~CNimbraDbCache() = default;

void CNimbraDbCache::LogRefusal(const char* reason) const {
    CNBString text("Unable to initialize the database cache object because ");
    text.Append(reason);
    LogServerMessage(kLogError, text.GetText());
}

bool CNimbraDbCache::Initialize(int32_t projectId, const char* directory, bool repair,
                                int32_t* lockStatus, int16_t projectType, int32_t rdbmsConnectionId,
                                const char* projectUUID) {
    CNBMutexMgr guard(&m_lock);
    if (!guard.GetLock(kCacheLockMs)) {
        return false;
    }
    if (m_bInitialized) {
        LogRefusal("it was already initialized.");
        return false;
    }
    if (directory == nullptr) {
        LogRefusal("the directory parameter was NULL.");
        return false;
    }
    if (static_cast<int32_t>(std::strlen(directory)) >= kMaxDirectoryLength) {
        LogRefusal("the specified directory is too long.");
        return false;
    }
    m_nProjectId = projectId;
    m_nConnectionType = ConnectionTypeOfProject(projectType);
    m_strDirectory.Assign(directory);
    if (!OpenDatabase(m_nConnectionType, rdbmsConnectionId, directory, repair, lockStatus,
                      projectUUID)) {
        return false;
    }
    if (!ReadProject()) {
        CloseDatabase();
        return false;
    }
    m_bInitialized = true;
    return true;
}

bool CNimbraDbCache::OpenDatabase(int16_t connectionType, int32_t rdbmsConnectionId,
                                  const char* directory, bool repair, int32_t* lockStatus,
                                  const char* projectUUID) {
    const bool flush = GetServerDbHost().GetFlushFilesAfterWrite();
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_pDatabase = std::make_unique<CNimbraDatabase>();
        if (!m_pDatabase->Initialize(connectionType, rdbmsConnectionId, directory, lockStatus,
                                     flush, projectUUID, 0)) {
            m_pDatabase.reset();
            return false;
        }
        if (repair && !m_pDatabase->CompactDatabaseTables()) {
            CloseDatabase();
            return false;
        }
        bool needsRecovery = false;
        if (m_pDatabase->OpenDatabaseTables(&needsRecovery)) {
            return true;
        }
        if (!needsRecovery || connectionType != kConnectionTypeNative) {
            CloseDatabase();
            return false;
        }
        if (attempt == 1) {
            LogServerMessage(kLogError,
                             "Fixing the database returned successfully, but the database still "
                             "could not be opened.");
            CloseDatabase();
            return false;
        }
        CNBString logPath;
        m_pDatabase->GetLogFilePathToRecover(logPath);
        CloseDatabase();
        if (!FixHalvornDatabase(directory, logPath.GetText())) {
            return false;
        }
        repair = true;
    }
    return false;
}

bool CNimbraDbCache::ReadProject() {
    m_pWorkflow = std::make_unique<CDefectWorkflow>();
    m_pOptions = std::make_unique<CNBDbOptions>();
    m_pDefects = std::make_unique<CDefectList>();
    m_pUsers = std::make_unique<CUserList>();
    return m_pDatabase->ConvertFileAttachmentsOnStartup() &&
           m_pDatabase->ReadWorkflowDefinition(m_pWorkflow.get()) &&
           m_pDatabase->ReadNBDbOptions(m_pOptions.get()) &&
           m_pDatabase->ReadAllDefectsIntoDefectList(m_pDefects.get(), m_pWorkflow.get()) &&
           m_pDatabase->ReadAllUsersIntoUserList(m_pUsers.get());
}

void CNimbraDbCache::CloseDatabase() {
    if (m_pDatabase) {
        m_pDatabase->CloseAllTables();
        m_pDatabase->Uninitialize(false);
        m_pDatabase.reset();
    }
    m_pUsers.reset();
    m_pDefects.reset();
    m_pOptions.reset();
    m_pWorkflow.reset();
}

void CNimbraDbCache::Uninitialize() {
    CNBMutexMgr guard(&m_lock);
    if (!m_bInitialized || !guard.GetLock(kCacheLockMs)) {
        return;
    }
    CloseDatabase();
    m_bInitialized = false;
}

bool CNimbraDbCache::DestroyRDBMSRecordsForProject(const char* projectUUID,
                                                   int32_t rdbmsConnectionId) {
    try {
        CNBMutexMgr guard(&m_lock);
        if (!guard.GetLock(kCacheLockMs)) {
            return false;
        }
        const bool opened = !m_bInitialized;
        if (opened) {
            m_pDatabase = std::make_unique<CNimbraDatabase>();
            int32_t lockStatus = 0;
            if (!m_pDatabase->Initialize(kConnectionTypeODBC, rdbmsConnectionId, "", &lockStatus,
                                         true, projectUUID, 0) ||
                !m_pDatabase->OpenDatabaseTables()) {
                CloseDatabase();
                return false;
            }
        }
        const bool destroyed = m_pDatabase->DestroyRDBMSRecordsForProject(projectUUID);
        if (opened) {
            CloseDatabase();
        }
        return destroyed;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::DestroyRDBMSRecordsForProject");
        return false;
    }
}

bool CNimbraDbCache::SetProjectRecordAsUnused(const char* projectUUID) {
    try {
        CNBMutexMgr guard(&m_lock);
        if (!m_bInitialized || !guard.GetLock(kCacheLockMs)) {
            return false;
        }
        return m_pDatabase->SetProjectRecordAsUnused(projectUUID);
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::SetProjectRecordAsUnused");
        return false;
    }
}

bool CNimbraDbCache::UpdateGlobalUserList(const CHVUserList* globalUsers) {
    CNBMutexMgr guard(&m_lock);
    return globalUsers != nullptr && guard.GetLock(kCacheLockMs);
}

void CNimbraDbCache::SetGlobalUserUpdateTime(const CHVDateTime& when) {
    CNBMutexMgr guard(&m_lock);
    if (guard.GetLock(kCacheLockMs)) {
        m_globalUserUpdateTime = when;
    }
}

bool CNimbraDbCache::FlushDatabase() {
    CNBMutexMgr guard(&m_lock);
    if (!guard.GetLock(kCacheLockMs)) {
        return false;
    }
    if (!m_bInitialized || m_nConnectionType != kConnectionTypeNative) {
        return true;
    }
    CDBConnectionSmartPtr holder;
    if (!m_pDatabase->GetDBConnection(holder)) {
        return false;
    }
    bool flushed = true;
    const LList& tables = m_pDatabase->GetAllTables();
    for (ArrayIndexT i = 1; i <= tables.GetCount(); ++i) {
        if (CTblMgr* manager = tables.PtrAt<CTblMgr>(i)) {
            flushed = manager->Flush() && flushed;
        }
    }
    return flushed;
}

int32_t CNimbraDbCache::GetDefectCount() const {
    return m_pDefects ? static_cast<int32_t>(m_pDefects->GetCount()) : 0;
}

int32_t CNimbraDbCache::GetUserCount() const {
    return m_pUsers ? static_cast<int32_t>(m_pUsers->GetCount()) : 0;
}
