#include "common/log_hook.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/locks/db_cache_lock.h"
#include "server/cache/nimbra_db_cache.h"

bool CNimbraDbCache::LoadProjectDataIntoCache() {
    CHVDbCacheLock lock(this);
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return false;
    }
    if (!ReadProjectLists()) {
        LogTableErrors();
        return false;
    }
    return LoadStyleSheetsAndLexicons();
}

bool CNimbraDbCache::ReadProjectLists() {
    return m_database.ConvertFileAttachmentsOnStartup() &&
           m_database.ReadWorkflowDefinition(m_pWorkflow.get()) &&
           m_database.ReadNBDbOptions(m_pOptions.get()) &&
           m_database.ReadAllDefectsIntoDefectList(m_pDefects.get(), m_pWorkflow.get()) &&
           m_database.ReadAllUsersIntoUserList(m_pUsers.get());
}

void CNimbraDbCache::LogTableErrors() {}

bool CNimbraDbCache::LoadStyleSheetsAndLexicons() {
    return true;
}
