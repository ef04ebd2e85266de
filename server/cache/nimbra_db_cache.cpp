/*
 * Sets up, opens and takes down the in-memory copy of one project, and wakes its maintenance
 * thread. The constructor begins with empty lists, and Initialize opens the database through the
 * base class, with a single recovery attempt when the base asks for a repair. The lists are owned
 * here and lent to the lookup as plain pointers, so the lookup must let go of them before they are
 * replaced or freed. The attachment converter works on the same lists and database, which is why
 * closing or destroying the cache stops it first.
 */
#include "server/cache/nimbra_db_cache.h"

#include "common/log_hook.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/hv_user.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"

namespace {

// The item kinds of the drop-down tables, in DropdownTable order.
constexpr int32_t kDropdownItemKinds[CNimbraDbCache::kDropdownCount] = {
    NBKindCode("type"), NBKindCode("prio"), NBKindCode("sevr"), NBKindCode("prod"),
    NBKindCode("stat"), NBKindCode("rpro"), NBKindCode("comp"), NBKindCode("vrsn")};

}  // namespace

// The lookup must exist before the body runs, because ResetProjectLists starts by making it
// release its lists. The converter is already there: its default member initializer runs before
// the lookup's, in declaration order.
CNimbraDbCache::CNimbraDbCache() : m_pLookup(std::make_unique<CNBLookup>()) {
    ResetProjectLists();
    // The step captures this cache, so it must not run once the cache's members are being
    // destroyed. The destructor sees to that.
    m_pAttachmentConverter->SetConvertStep(
        [this](CFileAttachment& attachment) { return ConvertNextFileAttachment(attachment); });
}

// Replacing the lists invalidates every pointer and reference taken from the old ones. The
// global-user copy is not replaced and stays as it is.
void CNimbraDbCache::ResetProjectLists() {
    // The lookup lets go of the old lists before they are freed.
    m_pLookup->ReleaseBorrowedLists();
    m_pDefects = std::make_unique<CDefectList>();
    m_pFilters = std::make_unique<CDefectFilterList>();
    m_pSystems = std::make_unique<CSystemList>();
    m_pUsers = std::make_unique<CUserList>();
    m_pUserGroups = std::make_unique<CUserGroupList>();
    m_pTasks = std::make_unique<CTaskList>();
    for (int32_t table = 0; table < kDropdownCount; ++table) {
        // The table number indexes the kinds, so kDropdownItemKinds and the enum must keep the
        // same order. Table 4, the status list, gets 'stat' here although the lookup is asked for
        // it as 'usta'.
        m_dropdowns[table] = std::make_unique<CFieldItemNameList>(kDropdownItemKinds[table], 0);
    }
    m_pSccProjectPaths = std::make_unique<SCCIProjectPathRecordList>();
    m_pOptions = std::make_unique<CNBDbOptions>();
    m_pNotifyRules = std::make_unique<CNotifyRulesManager>();
    m_pAutoAssignRules = std::make_unique<CAutoAssignRulesManager>();
    m_pHyperlinks = std::make_unique<CDefectHyperlinkList>();
    m_pWorkflow = std::make_unique<CDefectWorkflow>();
    // Null means that the stored rows are not known, so a later save cannot skip rows by comparing
    // them with the previous load's workflow.
    m_pStoredWorkflow.reset();
    m_pLinkDefinitions = std::make_unique<CLinkDefinitionList>();
    m_pLinkManager = std::make_unique<CLinkManager>();
    // The base's lists are emptied in place and not replaced, so their addresses stay the same.
    GetReports().RemoveAll();
    GetFieldDefinitions().RemoveAll();
    GetFieldRelationships().DeleteAll();
    GetFieldDisplayNames().RemoveAll();
    GetEmailTemplates().RemoveAll();
    // Binding comes last because it hands out the addresses of the lists just made.
    BindLookupToLists();
}

// The converter's step uses the lists and the database, which go before the
// converter member does, so it is stopped first. The lookup only borrows the
// lists; it lets them go before they are freed.
CNimbraDbCache::~CNimbraDbCache() {
    if (!StopAttachmentConverter()) {
        // The thread may not reach the lists once they go: its step in hand
        // is waited for, and no other starts. The bound was waited once
        // already: the member abandons the thread at once.
        m_pAttachmentConverter->CutOffStep();
        m_pAttachmentConverter->SetStopWaitTimeout(0);
    }
    m_pGlobalUsers.reset();
    if (m_pLookup) {
        // Members are destroyed in reverse order of declaration, so the lists declared after
        // m_pLookup are freed while the lookup still exists.
        m_pLookup->ReleaseBorrowedLists();
    }
}

// Makes at most two attempts to open the project. The second follows only when the first asked for
// a repair and the recovery from the log succeeded. An exception on the way is logged and answered
// with false.
bool CNimbraDbCache::Initialize(int32_t projectId, const char* directory, bool compact,
                                int32_t* lockStatus, int16_t projectType, int32_t rdbmsConnectionId,
                                const char* projectUUID) {
    try {
        // Refusing before any member is set leaves a loaded project's id, directory and connection
        // settings untouched.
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
        // Only project type 1 is native. Every other value is opened as ODBC, not just 2.
        m_nConnectionType = projectType == 1 ? kConnectionTypeNative : kConnectionTypeODBC;
        m_nRdbmsConnectionId = rdbmsConnectionId;
        m_strProjectUUID = projectUUID != nullptr ? projectUUID : "";
        // This pointer comes from the member string and is used by both attempts, so
        // m_strProjectUUID must not change before the second one. A null or empty id is passed on
        // as null.
        const char* uuid = m_strProjectUUID.IsEmpty() ? nullptr : m_strProjectUUID.GetText();
        BindLookupToLists();
        bool repair = false;
        if (InitializeCacheBase(compact, &repair, lockStatus, m_nConnectionType, rdbmsConnectionId,
                                uuid)) {
            return true;
        }
        // A failure without a repair request cannot be helped by the log, so it ends here.
        if (!repair) {
            return false;
        }
        CNBString logPath;
        // The log path is fetched before the close, and the database is closed before the recovery
        // works on its files.
        m_database.GetLogFilePathToRecover(logPath);
        CloseProjectDatabase();
        if (!FixHalvornDatabase(directory, logPath.GetText())) {
            return false;
        }
        // The flag is still true from the first attempt. Clearing it makes the test below speak of
        // the second attempt alone.
        repair = false;
        // The reopened project is compacted whatever the caller asked for.
        if (InitializeCacheBase(true, &repair, lockStatus, m_nConnectionType, rdbmsConnectionId,
                                uuid)) {
            return true;
        }
        // A second repair request is logged and the database closed, not recovered again, so a
        // project that stays damaged cannot loop here.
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

// The lookup keeps plain pointers, so this must run again whenever one of the lists is replaced.
// Releasing first also lets it be called twice, as happens when Initialize follows the
// constructor.
void CNimbraDbCache::BindLookupToLists() {
    CNBLookup& lookup = *m_pLookup;
    lookup.ReleaseBorrowedLists();
    lookup.SetList(NBKindCode("user"), m_pUsers.get(), false);
    lookup.SetList(NBKindCode("ugrp"), m_pUserGroups.get(), false);
    lookup.SetList(NBKindCode("type"), m_dropdowns[kDropdownType].get(), false);
    lookup.SetList(NBKindCode("prio"), m_dropdowns[kDropdownPriority].get(), false);
    lookup.SetList(NBKindCode("sevr"), m_dropdowns[kDropdownSeverity].get(), false);
    lookup.SetList(NBKindCode("prod"), m_dropdowns[kDropdownProduct].get(), false);
    lookup.SetList(NBKindCode("usta"), m_dropdowns[kDropdownStatus].get(), false);
    lookup.SetList(NBKindCode("rpro"), m_dropdowns[kDropdownReproducibility].get(), false);
    lookup.SetList(NBKindCode("comp"), m_dropdowns[kDropdownComponent].get(), false);
    lookup.SetList(NBKindCode("vrsn"), m_dropdowns[kDropdownVersion].get(), false);
    lookup.SetList(NBKindCode("scfg"), m_pSystems.get(), false);
    lookup.SetList(NBKindCode("dflt"), m_pFilters.get(), false);
    lookup.SetLabels(&GetFieldDisplayNames(), false);
    lookup.SetRelationalFieldRecords(&GetFieldRelationships(), false);
    lookup.SetFieldDefinitions(&GetFieldDefinitions(), false);
    lookup.SetList(NBKindCode("styd"), &GetDetailStyleSheets(), false);
    lookup.SetList(NBKindCode("styt"), &GetTrendStyleSheets(), false);
    lookup.SetList(NBKindCode("styb"), &GetDistribStyleSheets(), false);
    lookup.SetList(NBKindCode("styl"), &GetListStyleSheets(), false);
    lookup.SetEmailTemplates(&GetEmailTemplates(), false);
    lookup.SetWorkflow(m_pWorkflow.get());
    lookup.SetLinkDefinitions(m_pLinkDefinitions.get(), false);
}

bool CNimbraDbCache::Uninitialize() {
    // When the converter does not stop, the base is not called and the project stays open, because
    // the running step may still be using the tables.
    if (!StopAttachmentConverter()) {
        return false;
    }
    return CHalvornDbCache::Uninitialize();
}

bool CNimbraDbCache::DestroyRDBMSRecordsForProject(const char* projectUUID,
                                                   int32_t rdbmsConnectionId) {
    // The converter could otherwise still be working on attachment records while they are deleted.
    if (!StopAttachmentConverter()) {
        return false;
    }
    return CHalvornDbCache::DestroyRDBMSRecordsForProject(projectUUID, rdbmsConnectionId);
}

CItemToZazizList* CNimbraDbCache::GetCachedListForRecordType(int32_t recordType) {
    return recordType == NBKindCode("dfct") ? m_pDefects.get() : nullptr;
}

void CNimbraDbCache::SetMaintThreadWakeHook(std::function<void(uint64_t)> hook) {
    // The mutex guards against WakeMaintThread copying the hook while it is being replaced. An
    // empty function removes the hook.
    std::lock_guard<std::mutex> guard(m_maintWakeMutex);
    m_maintWakeHook = std::move(hook);
}

void CNimbraDbCache::WakeMaintThread(uint32_t reasons) {
    // The reasons are posted before the hook is called, so the hook can take them at once. They
    // add up as bits: 1 and then 4 read 5. Without a hook they wait for the next
    // TakeMaintWakeReasons.
    m_nMaintWakeReasons.fetch_or(reasons);
    std::function<void(uint64_t)> hook;
    {
        std::lock_guard<std::mutex> guard(m_maintWakeMutex);
        // The hook is called on a copy after the mutex is released, so it may itself install
        // another hook without deadlocking. In return, a hook that was just replaced may still be
        // called once.
        hook = m_maintWakeHook;
    }
    if (hook) {
        hook(m_nMaintThreadId);
    }
}

bool CNimbraDbCache::FlushDatabase() {
    CHVDbCacheLock lock(this);
    // The database lock is tried only once the write lock is held. Missing either one answers
    // false with nothing flushed.
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return false;
    }
    // True here means there was nothing to flush: no project is loaded, or it is not a native one.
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
            // Flush stands on the left of && so that it runs for every table even after a failure.
            // If the first of three tables fails, the other two are still written and the answer
            // is false.
            flushed = manager->Flush() && flushed;
        }
    }
    return flushed;
}

int32_t CNimbraDbCache::GetDefectCount() {
    CHVDbCacheLock lock(this);
    // A lock that was not obtained also answers 0, so the caller cannot tell it from an empty
    // project. The guard lasts until the count has been read.
    return lock.ReadLock() ? static_cast<int32_t>(m_pDefects->GetCount()) : 0;
}

int32_t CNimbraDbCache::GetUserCount() {
    CHVDbCacheLock lock(this);
    return lock.ReadLock() ? static_cast<int32_t>(m_pUsers->GetCount()) : 0;
}
