// The server database's side of the project list: building it from NBDBS,
// the statuses that the loader and the upgrade worker set, the start-up
// problems, keeping the list in step with saved and deleted definitions, and
// the questions which folders are projects. Lock order on every path: the
// server-database lock, then the list lock, then the pool's.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/db_project.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// Passed to GetLock, this waits for the server-database lock as long as it takes. The list lock is
// always taken with ListLockTimeoutMs() instead, so a held list delays its readers for a bounded
// time only.
constexpr int32_t kServerLockNoLimit = -1;
// The three actions end in "because " and the reasons below are written to complete them, since
// LogServerDbMessage puts the reason after the action. A message that is already a full sentence
// is logged with an empty reason.
constexpr const char* kStatusAction = "Unable to set the project status because ";
constexpr const char* kSaveAction = "Unable to save database project record because ";
constexpr const char* kDeleteAction = "Unable to delete database project record because ";
constexpr const char* kListLockReason = "list mutex could not be locked.";
constexpr const char* kDeleteListLockReason = "error getting database list mutex locked.";
constexpr const char* kServerLockReason = "error getting server database lock.";
constexpr uint32_t kSessionLogoutPollMs = 100;

// Compares the text only, so both paths must be resolved to the same form first. The test for '/'
// right after the prefix separates siblings: "/data/p1" has 8 characters, and in "/data/p10"
// position 8 holds '0', so it is no ancestor, while in "/data/p1/x" it holds '/' and it is. "/"
// needs its own case because the character after that prefix is the first letter of a name.
bool IsSameFolderOrAncestor(const std::string& folder, const std::string& other) {
    return other == folder || folder == "/" ||
           (other.size() > folder.size() && other.compare(0, folder.size(), folder) == 0 &&
            other[folder.size()] == '/');
}

}  // namespace

int32_t CHalvornServerDB::ListLockTimeoutMs() const {
    // Usable before the list has been created: the class default then stands in for the list's own
    // bound.
    return m_pDbList ? m_pDbList->GetLockTimeoutMs() : CHVDbList::kListLockMs;
}

// Each call is one atomic step, so threads may report at the same time without a lock. Nothing
// here keeps the count from going below zero: a call with false must match an earlier one with
// true.
void CHalvornServerDB::CountNativeProjectLoaded(bool loaded) {
    if (loaded) {
        ++m_nNativeProjectsLoaded;
    } else {
        --m_nNativeProjectsLoaded;
    }
}

// Walks the live rows of the project table and adds a list item for each project that has none
// yet. True means that the walk was run, not that every project was listed: rows that cannot be
// read or inserted are logged and passed over, and a shutdown ends the walk early with the same
// answer.
bool CHalvornServerDB::InitializeHVDatabaseList() {
    if (!IsInitialized() || !m_pDbList) {
        return false;
    }
    try {
        CNBMutexMgr serverLock(&GetServerDbLock());
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        // The order of the two calls keeps the lock order, and the short circuit leaves the list
        // lock alone when the first one fails. Both failures share one message.
        if (!serverLock.GetLock(kServerLockNoLimit) || !listLock.GetLock(ListLockTimeoutMs())) {
            LogServerDbMessage(kLogError,
                               "Initializing the database list failed because the list mutex "
                               "could not be locked.",
                               "");
            return false;
        }
        CDBConnectionSmartPtr scope;
        if (!GetDBConnection(scope)) {
            return false;
        }
        CServerDbHost& host = GetServerDbHost();
        // The callback's answer steers the walk: false ends it, true goes on to the next row. An
        // unreadable project therefore answers true, so that it does not hide the projects after
        // it.
        ForEachLiveRow(m_NBDatabaseTblMgr, [&]() {
            if (host.IsShuttingDown()) {
                return false;
            }
            CNBDbProject definition;
            if (!m_NBDatabaseTblMgr.ReadCurrentRecord(&definition)) {
                LogServerDbMessage(kLogError,
                                   "A project was not added to the list because the project was "
                                   "unable to be read from the server database.",
                                   "");
                return true;
            }
            // A repeated build keeps one item per project.
            if (m_pDbList->FindItemByProjectId(definition.GetRecordID()) != nullptr) {
                return true;
            }
            // The connection and the upgrade flag are filled in before the insert, so the list
            // item is created from a complete definition.
            ReadProjectConnection(definition);
            definition.m_bNeedsUpgrade = ProjectNeedsUpgrade(definition);
            if (!m_pDbList->CreateDbItemAndInsertIntoList(definition, 1)) {
                // Written directly instead of through SetStartupProblem, because the
                // server-database lock which that method takes is already held here.
                m_startupProblems.SetValue(definition.GetRecordID(), 1);
                CNBString text;
                text.Format(definition.m_strDescription.GetLength() + 96,
                            "Project %s is unreadable due to a problem with one of its files.",
                            definition.m_strDescription.GetText());
                LogServerDbMessage(kLogError, text.GetText(), "");
                m_NBDatabaseTblMgr.SetCompactOnce(true);
            }
            return true;
        });
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::InitializeHVDatabaseList");
        return false;
    }
}

// Fills definition.m_connection from the connection table. The caller must hold the
// server-database lock, since this moves the table's current record and may write
// m_startupProblems. Nothing is returned: a project whose connection failed still goes on to the
// insert, with the problem noted and logged.
void CHalvornServerDB::ReadProjectConnection(CNBDbProject& definition) {
    const int32_t connectionId = definition.m_nConnectionId;
    // Both ids mean that there is no connection to look up, which is no problem in itself.
    if (connectionId == 0 || connectionId == -1) {
        return;
    }
    bool found = false;
    const bool sought = m_RDBMSConnectionsTblMgr.SeekByRecordID(connectionId, found);
    const char* problem = nullptr;
    // A seek that failed and a seek that found no row end in the same "missing" sentence; only a
    // row that was found but could not be read gets the other one.
    if (sought && found) {
        if (!m_RDBMSConnectionsTblMgr.ReadCurrentRecord(&definition.m_connection)) {
            problem =
                "Database %s cannot be loaded because the configured RDBMS connection could "
                "not be read from the database.";
        }
    } else {
        problem =
            "Database %s cannot be loaded because it is configured to use a missing RDBMS "
            "connection.";
    }
    // A project of another type may carry a stale connection id; for it the problem is dropped
    // without a log line or a start-up mark.
    if (problem != nullptr && definition.m_nProjectType == CNBDbProject::kRDBMSProject) {
        CNBString text;
        text.Format(definition.m_strDescription.GetLength() + 160, problem,
                    definition.m_strDescription.GetText());
        LogServerDbMessage(kLogError, text.GetText(), "");
        m_startupProblems.SetValue(definition.GetRecordID(), 1);
    }
}

// Null has several causes: no list yet, a list lock that timed out (the only one logged), an
// unknown project, or an item without a cache. The lock covers the look-up and is released on
// return, so it does not protect the caller's later use of the cache.
CNimbraDbCache* CHalvornServerDB::GetDbCacheForProject(int32_t projectId) {
    if (!m_pDbList) {
        return nullptr;
    }
    CNBMutexMgr listLock(&m_pDbList->GetListMutex());
    if (!listLock.GetLock(ListLockTimeoutMs())) {
        LogServerDbMessage(kLogError,
                           "Accessing a database cache object failed because list mutex could "
                           "not be locked.",
                           "");
        return nullptr;
    }
    CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId);
    return item != nullptr ? item->GetDbCache() : nullptr;
}

// The caller owns the lock manager, so the lock outlives this call and the returned item may be
// used for as long as that manager holds it. When the project is unknown the result is null
// although the lock has been taken; it goes when the caller's manager does.
CHVDbListItem* CHalvornServerDB::LockStatusItem(CNBMutexMgr& listLock, int32_t projectId) {
    if (!listLock.GetLock(ListLockTimeoutMs())) {
        LogServerDbMessage(kLogError, kStatusAction, kListLockReason);
        return nullptr;
    }
    CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId);
    if (item == nullptr) {
        LogServerDbMessage(kLogError, kStatusAction, "the item could not be found by project id.");
    }
    return item;
}

// Works in stages so that no slow or higher-ranking step runs under the list lock: stop the
// maintenance thread if an unload is coming, change the status under the lock, then restart the
// thread, store a new version and wake the loader without it. False means a missing definition,
// list, lock or item, or an exception. A refused unload or a version that could not be stored
// still gives true.
bool CHalvornServerDB::SetProjectLoadStatus(CNBDbProject* definition, int32_t code) {
    if (definition == nullptr || !m_pDbList) {
        return false;
    }
    try {
        const int32_t projectId = definition->GetRecordID();
        // The comparison comes first, so for every other status code no thread is stopped and
        // restart stays false.
        const bool stopped =
            code == kLoadStatusWaitingConversion && StopMaintThreadToUnload(projectId);
        bool restart = false;
        std::unique_ptr<CNBDbProject> toStore;
        CNBString oldVersion;
        {
            // The log is written under the server-database lock: the list
            // lock goes first.
            NBDeferredLogScope deferLog;
            // Declared after deferLog and therefore destroyed before it: the messages held back
            // are written once the list lock has been released. Swapping the two declarations
            // would write them under the list lock, against the lock order.
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            CHVDbListItem* item = LockStatusItem(listLock, projectId);
            if (item == nullptr) {
                return false;
            }
            // The conditions are tested again because the list was unlocked after
            // StopMaintThreadToUnload looked; a session may have come in meanwhile. Here the new
            // status depends on the unload: if the cache refuses, the old status stays. A project
            // that is active or in use takes the status without being unloaded.
            if (code == kLoadStatusWaitingConversion && !item->m_bActive &&
                GetServerDbHost().GetCountOfSessionsUsingDB(item->m_nProjectRecordId) == 0) {
                if (item->UninitializeDbCache()) {
                    item->SetLoadStatus(code);
                }
            } else {
                item->SetLoadStatus(code);
            }
            // Still loaded (activated or taken by a session meanwhile, or
            // the unload refused): it keeps its maintenance.
            const CNimbraDbCache* cache = item->GetDbCache();
            restart = stopped && cache != nullptr && cache->IsInitialized();
            // Under the lock the item only hands over what is to be stored, together with the
            // version it replaces. An item of another class leaves toStore empty, and the save
            // below is skipped.
            if (auto* nbItem = dynamic_cast<CNBDbListItem*>(item)) {
                nbItem->TakeVersionToStore(toStore, oldVersion);
            }
        }
        // Done after the list lock is released, because the maintenance thread needs that lock for
        // its steps.
        if (restart) {
            GetServerDbHost().StartProjectMaintThread(projectId);
        }
        // Stored outside the list lock: the store takes the server-database
        // lock, which comes first.
        if (toStore) {
            CNBString directory;
            // -1 is the failure answer of the save. The old version is then put back into the list
            // item, so that the list in memory agrees with the row that was not changed.
            if (SaveDbProjectRecord(toStore.get(), directory) == -1) {
                RestoreProjectVersion(definition->GetRecordID(), oldVersion);
                LogServerDbMessage(kLogError,
                                   "An upgraded project's version number could not be updated in "
                                   "the database. This project will not load the next time the "
                                   "server is started.",
                                   "");
            }
        }
        // An upgraded or converted project can be loaded now, but the loader is woken for it only
        // if it is active.
        if (definition->m_bActive &&
            (code == kLoadStatusUpgraded || code == kLoadStatusConverted)) {
            GetServerDbHost().WakeProjectLoader();
        }
        return true;
    } catch (...) {
        LogServerDbMessage(
            kLogError, kStatusAction,
            "an unexpected error occurred in CHalvornServerDB::SetProjectLoadStatus");
        return false;
    }
}

// Takes a snapshot under the list lock and acts on it afterwards, so the answer may be out of date
// when it arrives; the caller has to check again under the lock. After true the caller must also
// restart the thread if the cache stays loaded. A lock timeout gives false, as nothing was
// stopped.
bool CHalvornServerDB::StopMaintThreadToUnload(int32_t projectId) {
    bool loadedInactive = false;
    {
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        if (!listLock.GetLock(ListLockTimeoutMs())) {
            return false;
        }
        CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId);
        const CNimbraDbCache* cache = item != nullptr ? item->GetDbCache() : nullptr;
        loadedInactive = item != nullptr && !item->m_bActive &&
                         !CHVDbListItem::IsBusyStatus(item->m_nLoadStatus) && cache != nullptr &&
                         cache->IsInitialized();
    }
    // The thread takes the list lock for each step: waiting for it to end
    // under the list lock would hold every reader of the list meanwhile.
    CServerDbHost& host = GetServerDbHost();
    if (!loadedInactive || host.GetCountOfSessionsUsingDB(projectId) > 0) {
        return false;
    }
    host.ShutdownSingleMaintThread(projectId);
    return true;
}

// Takes the list lock itself, so it must be called without it. If the lock times out or the item
// is gone, nothing is changed and nothing is logged.
void CHalvornServerDB::RestoreProjectVersion(int32_t projectId, const CNBString& version) {
    CNBMutexMgr listLock(&m_pDbList->GetListMutex());
    if (!listLock.GetLock(ListLockTimeoutMs())) {
        return;
    }
    if (auto* item = dynamic_cast<CNBDbListItem*>(m_pDbList->FindItemByProjectId(projectId))) {
        item->GetDefinition().m_strProjectVersion.Assign(version.GetText());
    }
}

// Unlike the overload above, this sets only the detail text of the item: the status code, the
// cache and the loader are left alone. A null detail clears the text.
bool CHalvornServerDB::SetProjectLoadStatus(int32_t projectId, const char* detail) {
    if (!m_pDbList) {
        return false;
    }
    try {
        NBDeferredLogScope deferLog;
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        CHVDbListItem* item = LockStatusItem(listLock, projectId);
        if (item != nullptr) {
            item->m_strStatusDetail.Assign(detail != nullptr ? detail : "");
        }
        return item != nullptr;
    } catch (...) {
        LogServerDbMessage(
            kLogError, kStatusAction,
            "an unexpected error occurred in CHalvornServerDB::SetProjectLoadStatus");
        return false;
    }
}

// Combines the noted values with OR. The code in this file notes only 1, so three problem projects
// give 1 | 1 | 1 = 1: the answer tells that there are problems, not how many. 0 is also returned
// when the database is not initialized, the lock fails or an exception occurs.
int32_t CHalvornServerDB::GetDatabaseStartupStatus() {
    if (!IsInitialized()) {
        return 0;
    }
    try {
        CNBMutexMgr serverLock(&GetServerDbLock());
        if (!serverLock.GetLock(kServerLockNoLimit)) {
            return 0;
        }
        int32_t status = 0;
        // The positions in this list run from 1 to GetCount(), not from 0.
        for (ArrayIndexT i = 1; i <= m_startupProblems.GetCount(); ++i) {
            status |= m_startupProblems.GetValueAt(i);
        }
        return status;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::GetDatabaseStartupStatus");
        return 0;
    }
}

// Takes the server-database lock, so a caller must not hold the list lock. UpdateDbProjectInList
// calls it only after its locked block has ended.
void CHalvornServerDB::SetStartupProblem(int32_t projectId, bool problem) {
    CNBMutexMgr serverLock(&GetServerDbLock());
    if (serverLock.GetLock(kServerLockNoLimit)) {
        if (problem) {
            m_startupProblems.SetValue(projectId, 1);
        } else {
            m_startupProblems.RemoveValue(projectId);
        }
    }
}

// Brings the list in step with a saved definition: an existing item is updated, an unknown project
// is inserted. Under the list lock it only records what is to follow in wake, added and
// unloadConnection, and carries that out afterwards. placed turns false only when the insert
// fails; a lock timeout is logged but leaves it true.
void CHalvornServerDB::UpdateDbProjectInList(CNBDbProject* definition, bool& placed,
                                             int32_t& value) {
    placed = true;
    value = 1;
    if (definition == nullptr || !m_pDbList) {
        return;
    }
    try {
        const int32_t projectId = definition->GetRecordID();
        const bool current = definition->m_bActive && !ProjectNeedsUpgrade(*definition);
        bool wake = false;
        bool added = false;
        int32_t unloadConnection = 0;
        {
            NBDeferredLogScope deferLog;
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            if (!listLock.GetLock(ListLockTimeoutMs())) {
                LogServerDbMessage(kLogError, kSaveAction, kListLockReason);
                return;
            }
            if (CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId)) {
                item->UpdateFromProject(*definition);
                // Only an item that is not loaded is queued for the loader; a loaded one takes the
                // new definition and stays loaded. An active project that still needs an upgrade
                // enters neither branch and keeps its status.
                if (item->m_nLoadStatus != kLoadStatusLoaded && item->m_bActive && current) {
                    item->SetLoadStatus(kLoadStatusWaiting);
                    wake = true;
                } else if (!definition->m_bActive) {
                    // A deactivated project is withdrawn from the loader's queue. Other statuses
                    // are left as they are, so work already under way is not relabelled.
                    if (item->m_nLoadStatus == kLoadStatusWaiting) {
                        item->SetLoadStatus(kLoadStatusNone);
                    }
                    if (definition->m_nProjectType == CNBDbProject::kRDBMSProject &&
                        GetServerDbHost().GetCountOfSessionsUsingDB(projectId) == 0) {
                        // 0 stands for nothing to unload, so the connection id doubles as the flag
                        // tested after the lock is released.
                        unloadConnection = definition->m_nConnectionId;
                    }
                }
            } else if (m_pDbList->CreateDbItemAndInsertIntoList(*definition, value)) {
                added = true;
                wake = current;
            } else {
                placed = false;
            }
        }
        if (unloadConnection != 0) {
            m_pDbList->UnloadPoolResourcesForConnection(unloadConnection);
        }
        // Only a fresh insert clears the start-up mark. An item that was merely updated keeps the
        // mark it had, for instance one for a missing connection.
        if (added) {
            SetStartupProblem(projectId, false);
        } else if (!placed) {
            SetStartupProblem(projectId, true);
            CNBString text;
            text.Format(definition->m_strDescription.GetLength() + 96,
                        "Project %s is unreadable due to a problem with one of its files.",
                        definition->m_strDescription.GetText());
            LogServerDbMessage(kLogError, text.GetText(), "");
        }
        // Woken last, so that the loader finds the waiting status or the new item already in the
        // list.
        if (wake) {
            GetServerDbHost().WakeProjectLoader();
        }
    } catch (...) {
        LogServerDbMessage(kLogError, kSaveAction, "an unexpected error occurred.");
    }
}

// Deletes in stages, releasing each lock before the next is taken: check the status, look up the
// directory, stop maintenance, log out the sessions, remove the list item and, with destroy, the
// folder, and at last delete the row in a transaction. directory is filled before anything is
// removed, so the caller has it even when a later stage fails.
bool CHalvornServerDB::DeleteDbProjectRecord(int32_t projectId, CNBString& directory, bool destroy,
                                             const char* projectUUID) {
    try {
        if (!m_pDbList) {
            return false;
        }
        {
            NBDeferredLogScope deferLog;
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            // Without the lock the status cannot be checked, and a project
            // being loaded, upgraded or converted must not go under its worker.
            if (!listLock.GetLock(ListLockTimeoutMs())) {
                LogServerDbMessage(kLogError, kDeleteAction, kDeleteListLockReason);
                return false;
            }
            if (CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId)) {
                const int32_t status = item->m_nLoadStatus;
                // A project that is merely waiting is taken out of its queue, so that no worker
                // starts on it during the deletion. One that a worker is busy with refuses the
                // deletion, and the log names its status.
                if (status == kLoadStatusWaiting || status == kLoadStatusWaitingUpgrade ||
                    status == kLoadStatusWaitingConversion) {
                    item->SetLoadStatus(kLoadStatusNone);
                } else if (CHVDbListItem::IsBusyStatus(status)) {
                    CNBString text;
                    item->GetLoadStatusText(text);
                    CNBString reason;
                    reason.Format(text.GetLength() + 40, "the project status was %s.",
                                  text.GetText());
                    LogServerDbMessage(kLogError, kDeleteAction, reason.GetText());
                    return false;
                }
            }
        }
        if (!IsInitialized()) {
            LogServerDbMessage(kLogError, kDeleteAction, "CHalvornServerDB is not initialized.");
            return false;
        }
        {
            CNBMutexMgr serverLock(&GetServerDbLock());
            if (!serverLock.GetLock(kServerLockNoLimit)) {
                LogServerDbMessage(kLogError, kDeleteAction, kServerLockReason);
                return false;
            }
            CDBConnectionSmartPtr scope;
            bool found = false;
            // No connection, a failed seek and a missing row all lead to the placeholder text, and
            // the deletion goes on.
            if (GetDBConnection(scope) && m_NBDatabaseTblMgr.SeekByRecordID(projectId, found) &&
                found) {
                CNBString path;
                BuildProjectDirectoryPath(m_strServerDirectory.GetText(),
                                          m_NBDatabaseTblMgr.GetDbPath(path), directory);
            } else {
                directory.Assign("<unknown path location>");
            }
        }
        CServerDbHost& host = GetServerDbHost();
        // Called with no lock held: the thread takes the list lock for its steps and could not
        // finish while this method kept it.
        host.ShutdownSingleMaintThread(projectId);

        bool itemExists = false;
        {
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            if (!listLock.GetLock(ListLockTimeoutMs())) {
                LogServerDbMessage(kLogError, kDeleteAction, kDeleteListLockReason);
                return false;
            }
            // Looked up afresh, since the list was unlocked after the status check and the earlier
            // pointer may no longer be valid.
            if (CHVDbListItem* item = m_pDbList->FindItemByProjectId(projectId)) {
                item->ClearProjectFlags();
                itemExists = true;
            }
        }
        // A project that never got into the list, such as one whose files were unreadable at
        // start-up, skips this block and still has its row deleted below.
        if (itemExists && LogoutSessionsWithin(projectId)) {
            if (m_pDbList->DeleteDbItemFromList(projectId, destroy, projectUUID)) {
                // The folder goes only after the list has let go of the item, and only if it
                // exists and passes IsRemovableProjectDirectory. A folder that cannot be removed
                // is logged and does not stop the deletion of the row.
                if (destroy && CheckPathAccess(directory.GetText(), 'e') &&
                    IsRemovableProjectDirectory(directory.GetText()) &&
                    !DeleteFolderTree(directory.GetText())) {
                    CNBString text;
                    text.Format(directory.GetLength() + 64,
                                "The server was unable to remove the directory: %s",
                                directory.GetText());
                    LogServerDbMessage(kLogError, text.GetText(), "");
                }
            } else if (destroy) {
                return false;
            }
        }

        CNBMutexMgr serverLock(&GetServerDbLock());
        // This wait is bounded, unlike the one for the directory look-up above; a timeout leaves
        // the row in the table.
        if (!serverLock.GetLock(kBoundedLockTimeoutMs)) {
            LogServerDbMessage(kLogError, kDeleteAction, kServerLockReason);
            return false;
        }
        m_startupProblems.RemoveValue(projectId);
        CDBConnectionSmartPtr scope;
        if (!GetDBConnection(scope)) {
            LogServerDbMessage(kLogError, kDeleteAction,
                               "the server database connection has been broken.");
            return false;
        }
        if (!scope.StartTransaction()) {
            LogServerDbMessage(kLogError, kDeleteAction, "could not start a transaction.");
            return false;
        }
        if (!m_NBDatabaseTblMgr.DeleteRecordFromDatabase(projectId)) {
            int32_t errorNumber = 0;
            // Taken before the rollback, so that the logged text and number are those of the
            // failed delete.
            const CNBString reason = TakeLastError(m_NBDatabaseTblMgr, errorNumber);
            scope.RollbackTransaction();
            LogServerDbMessage(kLogError, kDeleteAction, reason.GetText(), errorNumber);
            return false;
        }
        return CommitTransaction(scope);
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::DeleteDbProjectRecord");
        return false;
    }
}

// Asks the host to log the sessions out and asks again every 100 ms until none is left. With the
// default bound of 15000 ms that is about 150 rounds. The time is checked after a request and
// before the sleep, so even a bound of 0 makes one attempt. The steady clock keeps a change of the
// system time from stretching or cutting the wait.
bool CHalvornServerDB::LogoutSessionsWithin(int32_t projectId) {
    CServerDbHost& host = GetServerDbHost();
    const auto start = std::chrono::steady_clock::now();
    while (host.LogoutSessionsUsingDB(projectId) > 0) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited.count() >= m_nSessionLogoutBoundMs) {
            return false;
        }
        SleepMs(kSessionLogoutPollMs);
    }
    return true;
}

// The last check before a whole folder tree is deleted. The OWNERLCK file must be there, which
// shows that the folder holds a database and not something else. With the server directory at
// "/data/server", the folders "/data" and "/data/server" are refused, while "/data/server/p1" may
// go, because it lies below the server directory and does not contain it.
bool CHalvornServerDB::IsRemovableProjectDirectory(const char* directory) const {
    CNBString ownerLock;
    BuildTableDataFilePath(ownerLock, directory, "OWNERLCK");
    if (!CheckPathAccess(ownerLock.GetText(), 'e')) {
        return false;
    }
    // Both sides are resolved the same way, because the comparison below works on plain text. A
    // folder that cannot be resolved comes back empty and is refused.
    const std::string folder = ResolveDatabaseDirectory(directory);
    const std::string server = ResolveDatabaseDirectory(m_strServerDirectory.GetText());
    if (folder.empty() || folder == "/") {
        return false;
    }
    return server.empty() || !IsSameFolderOrAncestor(folder, server);
}

// False also means that there is no list yet or that its lock timed out, so it does not prove that
// the directory is free; the timeout is told apart only by its log line.
bool CHalvornServerDB::IsHVDbDirInUse(const char* directory) {
    if (!m_pDbList) {
        return false;
    }
    CNBMutexMgr listLock(&m_pDbList->GetListMutex());
    if (!listLock.GetLock(ListLockTimeoutMs())) {
        LogServerDbMessage(kLogError,
                           "IsHVDbDirInUse failed because list mutex could not be locked.", "");
        return false;
    }
    return m_pDbList->FindItemByDatabaseDirectory(directory) != nullptr;
}

// Every return is true: without a dropdown, or with a folder that cannot be read or has no
// entries, there is simply nothing to offer and the dropdown stays as it was.
bool CHalvornServerDB::GetAvailableProjectDirectories(CNBDropdownData* dropdown) {
    if (dropdown == nullptr) {
        return true;
    }
    CNBString folder;
    BuildProjectDirectoryPath(m_strServerDirectory.GetText(), "", folder);
    if (!CheckPathAccess(folder.GetText(), 'r')) {
        return true;
    }
    constexpr int32_t kNameRoom = 261;
    char name[kNameRoom];
    DIR* handle = FindFirstInFolder(folder.GetText(), name, kNameRoom);
    if (handle == nullptr) {
        return true;
    }
    int32_t id = 1;
    // The body runs before the first FindNextInFolder because FindFirstInFolder has already put an
    // entry into name; each further call overwrites that buffer.
    do {
        CNBString path;
        JoinPath(folder.GetText(), name, path);
        // 0 from CanDatabaseDirectoryBeAdded means that the directory can be added. The id grows
        // only on an insert, so the ids have no gaps: with a usable folder, a plain file and
        // another usable folder, the two folders get 1 and 2.
        if (IsFolder(path.GetText(), 'e') && CanDatabaseDirectoryBeAdded(name) == 0) {
            dropdown->InsertItem(-1, id++, name);
        }
    } while (FindNextInFolder(handle, name, kNameRoom));
    CloseFindHandle(handle);
    return true;
}
