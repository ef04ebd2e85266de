#include "server/cache/nimbra_db_cache.h"

#include "common/log_hook.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/locks/db_cache_lock.h"
#include "server/database/connection_holder.h"
#include "server/tables/connection_types.h"

CNimbraDbCache::CNimbraDbCache() = default;

CNimbraDbCache::~CNimbraDbCache() = default;

bool CNimbraDbCache::Initialize(int32_t projectId, const char* directory, bool compact,
                                int32_t* lockStatus, int16_t projectType, int32_t rdbmsConnectionId,
                                const char* projectUUID) {
    try {
        if (IsInitialized()) {
            LogInitializeRefusal("it was already initialized.");
            return false;
        }
        if (directory == nullptr) {
            LogInitializeRefusal("the directory parameter was NULL.");
            return false;
        }
        SetProjectId(projectId);
        SetDatabaseDirectory(directory);
        m_nConnectionType = projectType == 1 ? kConnectionTypeNative : kConnectionTypeODBC;
        bool repair = false;
        if (InitializeCacheBase(compact, &repair, lockStatus, m_nConnectionType, rdbmsConnectionId,
                                projectUUID)) {
            return true;
        }
        if (!repair) {
            return false;
        }
        CNBString logPath;
        m_database.GetLogFilePathToRecover(logPath);
        CloseProjectDatabase();
        if (!FixHalvornDatabase(directory, logPath.GetText())) {
            return false;
        }
        repair = false;
        if (InitializeCacheBase(true, &repair, lockStatus, m_nConnectionType, rdbmsConnectionId,
                                projectUUID)) {
            return true;
        }
        if (repair) {
            LogServerMessage(kLogError,
                             "Fixing the database returned successfully, but the database still "
                             "could not be opened.",
                             0, directory);
            CloseProjectDatabase();
        }
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::Initialize");
        return false;
    }
}

bool CNimbraDbCache::LoadProjectDataIntoCache() {
    CHVDbCacheLock lock(this);
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return false;
    }
    m_pWorkflow = std::make_unique<CDefectWorkflow>();
    m_pOptions = std::make_unique<CNBDbOptions>();
    m_pDefects = std::make_unique<CDefectList>();
    m_pUsers = std::make_unique<CUserList>();
    return m_database.ConvertFileAttachmentsOnStartup() &&
           m_database.ReadWorkflowDefinition(m_pWorkflow.get()) &&
           m_database.ReadNBDbOptions(m_pOptions.get()) &&
           m_database.ReadAllDefectsIntoDefectList(m_pDefects.get(), m_pWorkflow.get()) &&
           m_database.ReadAllUsersIntoUserList(m_pUsers.get());
}

bool CNimbraDbCache::UpdateGlobalUserList(const CHVUserList* globalUsers) {
    CHVDbCacheLock lock(this);
    return globalUsers != nullptr && lock.WriteLock();
}

void CNimbraDbCache::SetGlobalUserUpdateTime(const CHVDateTime& when) {
    CHVDbCacheLock lock(this);
    if (lock.WriteLock()) {
        m_globalUserUpdateTime = when;
    }
}

bool CNimbraDbCache::FlushDatabase() {
    CHVDbCacheLock lock(this);
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return false;
    }
    if (!IsInitialized() || m_nConnectionType != kConnectionTypeNative) {
        return true;
    }
    CDBConnectionSmartPtr holder;
    if (!m_database.GetDBConnection(holder)) {
        return false;
    }
    bool flushed = true;
    const LList& tables = m_database.GetAllTables();
    for (ArrayIndexT i = 1; i <= tables.GetCount(); ++i) {
        if (CTblMgr* manager = tables.PtrAt<CTblMgr>(i)) {
            flushed = manager->Flush() && flushed;
        }
    }
    return flushed;
}

int32_t CNimbraDbCache::GetDefectCount() {
    CHVDbCacheLock lock(this);
    return lock.ReadLock() && m_pDefects ? static_cast<int32_t>(m_pDefects->GetCount()) : 0;
}

int32_t CNimbraDbCache::GetUserCount() {
    CHVDbCacheLock lock(this);
    return lock.ReadLock() && m_pUsers ? static_cast<int32_t>(m_pUsers->GetCount()) : 0;
}
