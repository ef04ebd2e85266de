/*
 * Keeps the projects of a server in an ordered list and takes each one's cache from unloaded to
 * loaded and back. A list item owns a copy of its project definition and the cache; loading fills
 * the cache, merges in the global users and starts the maintenance thread. Unloading either
 * refuses while the project is in use or, on deletion and shutdown, goes ahead regardless. One
 * flag per item keeps the count of loaded native projects balanced. Positions run from 1, with 0
 * for not found. Loading and deletion hold the list lock only to read or change the list, not
 * during the slow work.
 */
#include "server/serverdb/db_list.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "model/users/hv_user.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

constexpr const char* kListLockFailure =
    "The server was unable to obtain a lock on its list of projects.";

// Caches whose tables their attachment converter would not let go: kept,
// reachable, for the life of the process rather than freed under it.
void KeepStuckCache(std::unique_ptr<CNimbraDbCache> cache) {
    static std::mutex mutex;
    // Allocated and never deleted, so no destructor at process exit frees the caches either. The
    // separate mutex is needed because a deletion gets here after it has released the list lock.
    static auto* kept = new std::vector<std::unique_ptr<CNimbraDbCache>>();
    std::lock_guard<std::mutex> guard(mutex);
    kept->push_back(std::move(cache));
}

}  // namespace

std::string ResolveDatabaseDirectory(const char* directory) {
    std::string text(directory);
    // Stopping at one character keeps the root "/" from becoming empty; "/data/p1//" becomes
    // "/data/p1". The argument must not be null.
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    char resolved[PATH_MAX];
    // A folder that does not exist cannot be resolved, so its trimmed text is returned and can
    // still be compared.
    if (realpath(text.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return text;
}

// Any difference counts, so a version newer than the current one answers true as well.
bool ProjectNeedsUpgrade(const CNBDbProject& definition) {
    return definition.m_strProjectVersion.Compare(kCurrentProjectVersion) != 0;
}

bool IsSameDatabaseDirectory(const char* a, const char* b) {
    // Null names no folder, so two nulls do not match each other.
    if (a == nullptr || b == nullptr) {
        return false;
    }
    // Equal texts are settled without touching the file system; only differing ones are resolved.
    return std::strcmp(a, b) == 0 || ResolveDatabaseDirectory(a) == ResolveDatabaseDirectory(b);
}

// ---- CHVDbListItem ----

void CHVDbListItem::UpdateFromProject(const CNBDbProject& definition) {
    m_strProjectName.Assign(definition.m_strDescription.GetText());
    m_bActive = definition.m_bActive;
    // The login flags are masked with the active flag, so an inactive project offers no login
    // whatever its definition says.
    m_bWebLogin = definition.m_bActive && definition.m_bWebLogin;
    m_bOtherLogins = definition.m_bActive && definition.m_bOtherLogins;
}

void CHVDbListItem::SetLoadStatus(int32_t code) {
    m_nLoadStatus = code;
}

void CHVDbListItem::ClearProjectFlags() {
    m_bActive = false;
    m_bWebLogin = false;
    m_bOtherLogins = false;
}

const char* CHVDbListItem::GetLoadStatusTextOf(int32_t code) {
    // Indexed directly by the status code, so the texts must stay in the order of the enum. A new
    // code needs its text at the same place and a new upper bound in the check below.
    static const char* const kTexts[] = {
        "",
        "Waiting to be loaded",
        "Loading in progress",
        "Loaded successfully",
        "Loading failed",
        "Waiting to be upgraded",
        "Upgrade in progress",
        "Upgraded successfully",
        "Upgrade failed",
        "Waiting to be converted",
        "Conversion in progress",
        "Converted successfully",
        "Conversion failed",
    };
    if (code < 0 || code > kLoadStatusConversionFailed) {
        return "";
    }
    return kTexts[code];
}

void CHVDbListItem::GetLoadStatusText(CNBString& target) const {
    target.Assign(GetLoadStatusTextOf(m_nLoadStatus));
    // Only a running upgrade or conversion shows the detail: code 6 with the detail "40%" reads
    // "Upgrade in progress: 40%". A detail left over after the end is not shown.
    if ((m_nLoadStatus == kLoadStatusUpgrading || m_nLoadStatus == kLoadStatusConverting) &&
        !m_strStatusDetail.IsEmpty()) {
        target.Append(": ");
        target.AppendString(m_strStatusDetail);
    }
}

bool CHVDbListItem::IsBusyStatus(int32_t code) {
    return code == kLoadStatusLoading || code == kLoadStatusUpgrading ||
           code == kLoadStatusConverting;
}

// ---- CNBDbListItem ----

CNBDbListItem::CNBDbListItem(CHalvornServerDB* serverDb)
    : m_pServerDb(serverDb),
      m_pCache(std::make_unique<CNimbraDbCache>()),
      m_pDefinition(std::make_unique<CNBDbProject>()) {}

CNBDbListItem::~CNBDbListItem() {
    // Deleted with its cache, which is not uninitialized here: the project
    // leaves the server all the same.
    ForgetLoadedNativeProject();
}

void CNBDbListItem::ForgetLoadedNativeProject() {
    // The flag is cleared before the count is lowered, so the unload paths and the destructor can
    // all call this and the project is still taken off only once.
    if (m_bCountedNative) {
        m_bCountedNative = false;
        if (m_pServerDb != nullptr) {
            m_pServerDb->CountNativeProjectLoaded(false);
        }
    }
}

bool CNBDbListItem::Initialize(const CNBDbProject& definition, int32_t /*value*/) {
    try {
        m_strProjectName.Assign(definition.m_strDescription.GetText());
        m_nProjectRecordId = definition.GetRecordID();
        m_bActive = definition.m_bActive;
        m_bWebLogin = definition.m_bWebLogin;
        m_bOtherLogins = definition.m_bOtherLogins;
        m_nListOrder = definition.m_nListOrder;
        m_nProjectType = definition.m_nProjectType;
        m_pDefinition = definition.Clone();
        // Only an active project in the current version is queued for loading. One that is active
        // at "6.5" keeps the status stored in its definition, as an inactive one does.
        if (definition.m_bActive && !ProjectNeedsUpgrade(definition)) {
            m_nLoadStatus = kLoadStatusWaiting;
        } else {
            m_nLoadStatus = definition.m_nLoadStatus;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbListItem::Initialize");
        return false;
    }
}

void CNBDbListItem::UpdateFromProject(const CNBDbProject& definition) {
    CHVDbListItem::UpdateFromProject(definition);
    m_pDefinition = definition.Clone();
}

// The common length is compared first and the length decides a tie: "7" matches "7.0" in its one
// byte and is shorter, giving -1. Only the sign of the result carries meaning.
int CNBDbListItem::CompareVersion() {
    const CNBString& version = m_pDefinition->m_strProjectVersion;
    const size_t ours = static_cast<size_t>(version.GetLength());
    const size_t theirs = std::strlen(kCurrentProjectVersion);
    const int bytes =
        std::memcmp(version.GetText(), kCurrentProjectVersion, std::min(ours, theirs));
    if (bytes != 0) {
        return bytes;
    }
    return ours == theirs ? 0 : (ours < theirs ? -1 : 1);
}

void CNBDbListItem::SetLoadStatus(int32_t code) {
    CHVDbListItem::SetLoadStatus(code);
    // A definition already at the current version is left alone, so reporting the same success
    // twice records nothing new.
    if ((code == kLoadStatusUpgraded || code == kLoadStatusConverted) &&
        ProjectNeedsUpgrade(*m_pDefinition)) {
        // The first old version wins until it is taken. If "6.5" is waiting to be stored and the
        // version changes again, "6.5" is still the one reported.
        if (!m_bVersionToStore) {
            m_strVersionToStore.Assign(m_pDefinition->m_strProjectVersion.GetText());
        }
        m_pDefinition->m_strProjectVersion.Assign(kCurrentProjectVersion);
        m_bVersionToStore = true;
    }
}

bool CNBDbListItem::TakeVersionToStore(std::unique_ptr<CNBDbProject>& definition,
                                       CNBString& oldVersion) {
    if (!m_bVersionToStore) {
        return false;
    }
    // Clearing the flag hands the change out once. The caller gets a clone, so it can store it
    // without the list lock while the item's own copy changes.
    m_bVersionToStore = false;
    definition = m_pDefinition->Clone();
    oldVersion.Assign(m_strVersionToStore.GetText());
    return true;
}

// Loads in a fixed order: copy the definition, initialize the cache, hand it the global users,
// then start the maintenance thread, which therefore never runs for a cache that failed to open or
// lacks its users.
bool CNBDbListItem::InitializeDbCache(int32_t* value) {
    try {
        CServerDbHost& host = GetServerDbHost();
        // A save may replace the definition while the project loads: load from a copy.
        std::unique_ptr<CNBDbProject> definition;
        {
            CHVDbList* list = m_pServerDb->GetDbList();
            // Without a list there is nothing to lock, and the definition is copied directly. The
            // lock covers only the clone and is gone before the long load starts.
            CNBMutexMgr listLock(list != nullptr ? &list->GetListMutex() : nullptr);
            if (list != nullptr && !listLock.GetLock(list->GetLockTimeoutMs())) {
                return false;
            }
            definition = m_pDefinition->Clone();
        }
        // Either compaction flag of the definition makes the cache open in repair mode.
        const bool repair = definition->m_bCompactAlways || definition->m_bCompactOnce;
        CNBString directory;
        BuildProjectDirectoryPath(m_pServerDb->GetServerDirectory().GetText(),
                                  definition->m_strDirectory.GetText(), directory);
        // The lexicons and the shipped style sheets lie beside the program.
        m_pCache->SetProgramDirectory(GetProgramDirectory().GetText());
        if (!m_pCache->Initialize(m_nProjectRecordId, directory.GetText(), repair, value,
                                  m_nProjectType, definition->m_nConnectionId,
                                  definition->m_strProjectUUID.GetText())) {
            return false;
        }
        // The server's road holds the account server's update state; a host
        // of its own may still give the list.
        CNBCacheServerRoad* road = GetCacheServerRoad();
        // When neither a road nor an account server link exists, the load goes on without a global
        // user list. If one exists, a missing list fails the load.
        if (road != nullptr || host.HasAccountServerLink()) {
            CHVDateTime stamp;
            std::unique_ptr<CHVUserList> users =
                road != nullptr ? road->CloneUserList(stamp)
                                : std::unique_ptr<CHVUserList>(host.CloneUserList(&stamp));
            if (!users) {
                LogServerMessage(kLogError,
                                 "Unable to initialize project cache. Global user list could not "
                                 "be retrieved to merge in updates.",
                                 0, m_strProjectName.GetText());
                return false;
            }
            if (!m_pCache->UpdateGlobalUserList(users.get())) {
                return false;
            }
            // Given up only after the cache accepted the list. On the false return above, the
            // pointer still owns it and frees it.
            users.release();  // the cache's now
            m_pCache->SetGlobalUserUpdateStamp(stamp);
        }
        // Asked again at the last moment, since the load may have taken long and no thread should
        // start during a shutdown.
        if (host.IsShuttingDown()) {
            return false;
        }
        return host.StartProjectMaintThread(m_nProjectRecordId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbListItem::InitializeDbCache");
        return false;
    }
}

void CNBDbListItem::NoteLoaded() {
    if (m_nProjectType == CNBDbProject::kNativeProject && !m_bCountedNative) {
        m_bCountedNative = true;
        m_pServerDb->CountNativeProjectLoaded(true);
    }
}

bool CNBDbListItem::UninitializeDbCache() {
    if (!m_pCache) {
        return false;
    }
    // A cache that was never loaded counts as unloaded, so calling this twice is harmless.
    if (!m_pCache->IsInitialized()) {
        return true;
    }
    CServerDbHost& host = GetServerDbHost();
    // A load, upgrade or conversion in progress, or one open session, keeps the project loaded.
    // ReleaseCache makes neither check.
    if (IsBusyStatus(m_nLoadStatus) ||
        host.GetCountOfSessionsUsingDB(m_pCache->GetProjectRecordId()) > 0) {
        LogServerMessage(kLogError, "Unable to UnintializeDbCache.");
        return false;
    }
    // The maintenance thread is stopped before the cache closes, as it works for the same project.
    host.ShutdownSingleMaintThread(m_nProjectRecordId);
    // Tables still open under a running attachment converter keep their
    // cache: the project stays loaded.
    if (!m_pCache->Uninitialize()) {
        return false;
    }
    // A fresh, empty cache takes the old one's place, so GetDbCache still returns an object and
    // the project can be loaded again.
    m_pCache = std::make_unique<CNimbraDbCache>();
    ForgetLoadedNativeProject();
    return true;
}

void CNBDbListItem::ReleaseCache() {
    // When the cache cannot be uninitialized, it moves to the kept list and m_pCache is left null,
    // so GetDbCache then returns null.
    if (m_pCache && m_pCache->IsInitialized() && !m_pCache->Uninitialize()) {
        // Its converter still works on its tables: the cache is never freed.
        KeepStuckCache(std::move(m_pCache));
    }
    ForgetLoadedNativeProject();
}

// ---- CHVDbList ----

CHVDbList::~CHVDbList() {
    DeleteAllItemsWithoutUninitialize();
}

bool CHVDbList::CreateDbItemAndInsertIntoList(const CNBDbProject& definition, int32_t value) {
    try {
        std::unique_ptr<CHVDbListItem> item(CreateItem());
        if (!item) {
            LogServerMessage(kLogError,
                             "Creating a database item failed because a DB list item could not "
                             "be created.");
            return false;
        }
        if (!item->Initialize(definition, value)) {
            return false;
        }
        ArrayIndexT position = GetCount();
        // The strict comparison puts a new item behind those of equal order. With orders 10, 20,
        // 20, 30 and a new 20, the walk stops at position 3 and the item goes in at 4.
        while (position >= 1 && GetItemAt(position)->m_nListOrder > definition.m_nListOrder) {
            --position;
        }
        const auto pointer = reinterpret_cast<ListValue>(item.get());
        InsertItems(1, position + 1, &pointer);
        // Ownership passes to the list only after the insert; if the insert throws, the item is
        // still freed here.
        item.release();
        return true;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNBDbList::CreateDbItemAndInsertIntoList");
        return false;
    }
}

ArrayIndexT CHVDbList::FindPositionOf(int32_t projectId) const {
    for (ArrayIndexT position = GetCount(); position >= 1; --position) {
        if (GetItemAt(position)->m_nProjectRecordId == projectId) {
            return position;
        }
    }
    return 0;
}

CHVDbListItem* CHVDbList::FindItemByProjectId(int32_t projectId) const {
    const ArrayIndexT position = FindPositionOf(projectId);
    return position == 0 ? nullptr : GetItemAt(position);
}

CHVDbListItem* CHVDbList::FindItemByDatabaseDirectory(const char* directory) const {
    if (directory == nullptr) {
        return nullptr;
    }
    // Resolved once before the walk, since each resolution asks the file system.
    const std::string wanted = ResolveDatabaseDirectory(directory);
    for (ArrayIndexT position = GetCount(); position >= 1; --position) {
        CHVDbListItem* item = GetItemAt(position);
        CNimbraDbCache* cache = item->GetDbCache();
        if (cache == nullptr || cache->GetDatabaseDirectory() == nullptr) {
            continue;
        }
        const char* held = cache->GetDatabaseDirectory();
        // An empty directory is passed over, so it cannot match an empty search text.
        if (*held != '\0' &&
            (std::strcmp(held, directory) == 0 || ResolveDatabaseDirectory(held) == wanted)) {
            return item;
        }
    }
    return nullptr;
}

void CHVDbList::SwapItems(int32_t projectIdA, int32_t projectIdB) {
    const ArrayIndexT a = FindPositionOf(projectIdA);
    const ArrayIndexT b = FindPositionOf(projectIdB);
    if (a == 0 || b == 0) {
        return;
    }
    CHVDbListItem* first = GetItemAt(a);
    CHVDbListItem* second = GetItemAt(b);
    // The order numbers change hands along with the places, so the list stays sorted, which the
    // insertion walk relies on. Orders 1 and 2 still read 1 and 2 afterwards, with the projects
    // exchanged.
    std::swap(first->m_nListOrder, second->m_nListOrder);
    Swap(a, b);
}

void CHVDbList::DeleteAllDbItemsFromList() {
    try {
        // Walking from the end means a removal never shifts an item still to be visited.
        for (ArrayIndexT position = GetCount(); position >= 1; --position) {
            // Caught for each item, so one failure does not keep the rest from being cleaned up.
            try {
                auto* item = GetItemAt(position);
                // Out of the list before its cache is released, so the list never holds a pointer
                // to a deleted item.
                RemoveItems(1, position);
                if (auto* nbItem = dynamic_cast<CNBDbListItem*>(item)) {
                    nbItem->ReleaseCache();
                } else if (CNimbraDbCache* cache = item->GetDbCache()) {
                    cache->Uninitialize();
                }
                delete item;
            } catch (...) {
                LogServerMessage(kLogWarning,
                                 "While cleaning up the database item list, an unexpected error "
                                 "occurred.");
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHVDbList::DeleteAllDbItemsFromList");
    }
}

void CHVDbList::DeleteAllItemsWithoutUninitialize() {
    for (ArrayIndexT position = GetCount(); position >= 1; --position) {
        CHVDbListItem* item = GetItemAt(position);
        RemoveItems(1, position);
        delete item;
    }
}

// ---- CNBDbList ----

CNBDbList::~CNBDbList() {
    // Empties the list here already, so the base destructor finds nothing left to delete.
    DeleteAllItemsWithoutUninitialize();
}

CHVDbListItem* CNBDbList::CreateItem() {
    return new CNBDbListItem(m_pServerDb);
}

CNBDbListItem* CNBDbList::FindNBItemByProjectId(int32_t projectId) {
    return dynamic_cast<CNBDbListItem*>(FindItemByProjectId(projectId));
}

// Frees a connection's pooled resources unless an active project still uses it. That case answers
// true without freeing anything, so true does not prove that they were freed.
bool CNBDbList::UnloadPoolResourcesForConnection(int32_t connectionId) {
    if (connectionId == 0) {
        return false;
    }
    try {
        {
            CNBMutexMgr guard(&m_listMutex);
            if (!guard.GetLock(GetLockTimeoutMs())) {
                LogServerMessage(kLogError, kListLockFailure);
                return false;
            }
            for (ArrayIndexT position = 1; position <= GetCount(); ++position) {
                auto* item = dynamic_cast<CNBDbListItem*>(GetItemAt(position));
                if (item != nullptr && item->m_bActive &&
                    item->GetDefinition().m_nConnectionId == connectionId) {
                    return true;
                }
            }
        }
        // Called after the inner block has dropped this call's hold on the list lock.
        return GetDBConnectionPool().FreeResourcesForConnection(connectionId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbList::UnloadPoolResourcesForConnection");
        return false;
    }
}

// Works in three stages: find the item under the lock, do the database work without it, then lock
// again to take the item out. A failure in the database stage leaves the item in the list.
bool CNBDbList::DeleteDbItemFromList(int32_t projectId, bool destroy, const char* projectUUID) {
    try {
        CNBMutexMgr guard(&m_listMutex);
        if (!guard.GetLock(GetLockTimeoutMs())) {
            LogServerMessage(kLogError, kListLockFailure);
            return false;
        }
        CNBDbListItem* item = FindNBItemByProjectId(projectId);
        if (item == nullptr) {
            return false;
        }
        CNimbraDbCache* cache = item->GetDbCache();
        // Copied now because the item is already deleted when the pool is asked to free the
        // connection.
        const int32_t connectionId = item->GetDefinition().m_nConnectionId;
        // A cache never loaded opens its database in the project's folder.
        if (cache != nullptr && cache->GetDatabaseDirectory() == nullptr) {
            CNBString directory;
            BuildProjectDirectoryPath(m_pServerDb->GetServerDirectory().GetText(),
                                      item->GetDefinition().m_strDirectory.GetText(), directory);
            cache->SetDatabaseDirectory(directory.GetText());
        }
        guard.Unlock();

        const bool hasUUID = projectUUID != nullptr && *projectUUID != '\0';
        if (cache == nullptr) {
            return false;
        }
        // With a UUID, destroy removes the project's records, while a plain removal only marks the
        // project unused, and that only on ODBC or Oracle. Without a UUID neither is done.
        if (destroy && hasUUID) {
            if (!cache->DestroyRDBMSRecordsForProject(projectUUID, connectionId)) {
                return false;
            }
        } else if (hasUUID && (cache->GetConnectionType() == kConnectionTypeODBC ||
                               cache->GetConnectionType() == kConnectionTypeOracle)) {
            if (!cache->SetProjectRecordAsUnused(projectUUID)) {
                return false;
            }
        }

        if (!guard.GetLock(GetLockTimeoutMs())) {
            LogServerMessage(kLogError, kListLockFailure);
            UnloadPoolResourcesForConnection(connectionId);
            return false;
        }
        // The item may have gone while the lock was released.
        const ArrayIndexT position = FindPositionOf(projectId);
        // The pointer is compared besides the id, because another item could have been inserted
        // under the same id in the meantime.
        if (position == 0 || GetItemAt(position) != item) {
            return false;
        }
        RemoveItems(1, position);
        guard.Unlock();
        // Runs once the item is out of the list and the lock is released, so other users of the
        // list do not wait for the cache to close.
        item->ReleaseCache();
        delete item;
        // Comes last, because while the item was listed as active it would itself have counted as
        // a user of the connection.
        UnloadPoolResourcesForConnection(connectionId);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBDbList::DeleteDbItemFromList");
        return false;
    }
}
