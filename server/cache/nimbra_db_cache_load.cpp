// Reading a whole project into its cache, under the write lock and the
// database mutex, in the order the lists depend on each other: the workflow
// before the issues, the issues and users before what is derived from them.

#include "common/log_hook.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/tbl_mgr.h"

// Fills the cache's lists from the project's database and then sets up what is worked out from
// them. Both locks are taken by a local object, so they cover the whole run, and nothing is reset
// unless both were granted. The lists are emptied first, then read in one chain; the group
// memberships, the next numbers, the user statistics and the link information follow because they
// use what was read. A false from any checked step ends the load at once, with whatever was
// already read left in the lists. Only a failed table read has the tables' errors logged.
bool CNimbraDbCache::LoadProjectDataIntoCache() {
    CHVDbCacheLock lock(this);
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return false;
    }
    ResetProjectLists();
    ResetRuleFaultLog();
    if (!ReadProjectLists()) {
        LogTableErrors();
        return false;
    }
    RebuildUserGroupMemberships();
    CNBDbOptions& options = *m_pOptions;
    // The stored option gives the database its next issue number, and the number the database then
    // reports goes back into the option, so the two agree from here on.
    m_database.SetNextDefectNumber(options.GetNumber(kOptNextDefectNumber), false);
    options.SetNumber(kOptNextDefectNumber, m_database.GetNextDefectNumber());

    const int32_t nextArchive = m_database.GetNextArchiveFileNumber();
    // Zero means no archive number could be had. The load fails here, before the number is set and
    // before abandoned files are deleted.
    if (nextArchive == 0) {
        return false;
    }
    SetNextArchiveNumber(static_cast<uint32_t>(nextArchive));
    // Uploads no save took, left by sessions of an earlier run.
    DeleteAbandonedArchiveFiles(kAbandonedArchiveSeconds);
    m_nNextSequenceNumber = options.GetNumber(kOptNextSequenceNumber);

    GenerateUserStatsForAllUsers();
    GenerateLinkManagerItemInformation();
    // This last step decides the result, so the load can still report failure when all the lists
    // are filled.
    return LoadStyleSheetsAndLexicons();
}

bool CNimbraDbCache::ReadProjectLists() {
    ForgetDefectNumbers();
    CNimbraDatabase& db = m_database;
    CReportList& reports = GetReports();
    // The chain stops at the first read that returns false, and the later lists then stay as the
    // reset left them. Order matters: the issue reader is handed the workflow filled two steps
    // before it. The four report readers share one list.
    return db.ConvertFileAttachmentsOnStartup() && db.ReadWorkflowDefinition(m_pWorkflow.get()) &&
           db.ReadNBDbOptions(m_pOptions.get()) &&
           db.ReadAllDefectsIntoDefectList(m_pDefects.get(), m_pWorkflow.get()) &&
           db.ReadAllUsersIntoUserList(m_pUsers.get()) &&
           db.ReadAllUserGroupsIntoUserGroupList(m_pUserGroups.get()) &&
           db.ReadAllTasksIntoTaskList(m_pTasks.get()) &&
           db.ReadAllSystemsIntoSystemList(m_pSystems.get()) &&
           db.ReadAllDetailReportsIntoReportList(&reports) &&
           db.ReadAllDistribReportsIntoReportList(&reports) &&
           db.ReadAllListReportsIntoReportList(&reports) &&
           db.ReadAllTrendReportsIntoReportList(&reports) &&
           db.ReadTypeItemsIntoList(m_dropdowns[kDropdownType].get()) &&
           db.ReadPriorityItemsIntoList(m_dropdowns[kDropdownPriority].get()) &&
           db.ReadSeverityItemsIntoList(m_dropdowns[kDropdownSeverity].get()) &&
           db.ReadProductItemsIntoList(m_dropdowns[kDropdownProduct].get()) &&
           db.ReadDispositionItemsIntoList(m_dropdowns[kDropdownStatus].get()) &&
           db.ReadReproducedItemsIntoList(m_dropdowns[kDropdownReproducibility].get()) &&
           db.ReadComponentItemsIntoList(m_dropdowns[kDropdownComponent].get()) &&
           db.ReadVersionItemsIntoList(m_dropdowns[kDropdownVersion].get()) &&
           db.ReadAllFieldDisplayNamesIntoList(&GetFieldDisplayNames()) &&
           db.ReadAllFiltersIntoFilterList(m_pFilters.get()) &&
           db.ReadEmailTemplates(&GetEmailTemplates()) &&
           db.ReadSCCIProjectPathsIntoList(m_pSccProjectPaths.get()) &&
           db.ReadFieldRelationshipsIntoList(&GetFieldRelationships()) &&
           db.ReadFieldDefinitionList(&GetFieldDefinitions(), false) &&
           db.ReadNotifyRulesManagerFor(m_pNotifyRules.get(), 0) &&
           db.ReadAutoAssignRulesManager(m_pAutoAssignRules.get()) &&
           db.ReadDefectHyperlinks(m_pHyperlinks.get()) &&
           db.ReadAllLinkDefinitionsIntoList(m_pLinkDefinitions.get()) &&
           db.ReadLinkManager(m_pLinkManager.get());
}

void CNimbraDbCache::LogTableErrors() {
    const LList& tables = m_database.GetAllTables();
    // The chain's result does not tell which table failed, so each table is passed on in turn,
    // alone in a list of one. Positions run from 1 up to and including the count.
    for (ArrayIndexT i = 1; i <= tables.GetCount(); ++i) {
        m_database.LogTableErrors({tables.PtrAt<CTblMgr>(i)});
    }
}
