#pragma once
// The project list: one item for each project definition of the server
// database, kept in list order, each with its load status, its flags, a copy
// of the definition and the cache that holds the project once it is loaded.
// The server database owns the list; every walk over it happens under the
// list lock (CHVDbList::GetListMutex, 25000 ms), which its owning thread may
// take again.
//
//     CNBMutexMgr guard(&list.GetListMutex());
//     if (guard.GetLock(CHVDbList::kListLockMs)) {
//         CHVDbListItem* item = list.FindItemByProjectId(id);
//         ...
//     }
//
// Load status codes: 0 none, 1 waiting to be loaded, 2 loading, 3 loaded,
// 4 loading failed, 5-8 upgrade (waiting, running, done, failed), 9-12
// conversion (the same). 2, 6 and 10 are the busy states.

#include <cstdint>
#include <memory>
#include <string>

#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "model/serverdb/db_project.h"

class CHalvornServerDB;
class CNimbraDbCache;

enum : int32_t {
    kLoadStatusNone = 0,
    kLoadStatusWaiting = 1,
    kLoadStatusLoading = 2,
    kLoadStatusLoaded = 3,
    kLoadStatusLoadFailed = 4,
    kLoadStatusWaitingUpgrade = 5,
    kLoadStatusUpgrading = 6,
    kLoadStatusUpgraded = 7,
    kLoadStatusUpgradeFailed = 8,
    kLoadStatusWaitingConversion = 9,
    kLoadStatusConverting = 10,
    kLoadStatusConverted = 11,
    kLoadStatusConversionFailed = 12,
};

// The format version a project must have to be loaded.
inline constexpr const char* kCurrentProjectVersion = "7.0";

// True for a version that is not the current one, compared byte by byte.
bool ProjectNeedsUpgrade(const CNBDbProject& definition);

class CHVDbListItem {
public:
    CHVDbListItem() = default;
    CHVDbListItem(const CHVDbListItem&) = delete;
    CHVDbListItem& operator=(const CHVDbListItem&) = delete;

    // Virtual operations in their slot order.
    virtual ~CHVDbListItem() = default;
    virtual bool Initialize(const CNBDbProject& definition, int32_t value) = 0;
    virtual bool UninitializeDbCache() = 0;
    virtual void UpdateFromProject(const CNBDbProject& definition);
    virtual CNimbraDbCache* GetDbCache() = 0;
    virtual bool FixedAnswerTrue() = 0;
    virtual bool FixedAnswerFalse() = 0;
    // The definition's version against the current one, byte by byte.
    virtual int CompareVersion() = 0;
    virtual void SetLoadStatus(int32_t code);

    void ClearProjectFlags();
    // The code's text, with ": " and the detail for 6 and 10.
    void GetLoadStatusText(CNBString& target) const;
    static const char* GetLoadStatusTextOf(int32_t code);
    static bool IsBusyStatus(int32_t code);

    CNBString m_strProjectName;
    int32_t m_nProjectRecordId = 0;
    bool m_bActive = false;
    bool m_bWebLogin = false;
    bool m_bOtherLogins = false;
    int16_t m_nListOrder = 0;
    int16_t m_nProjectType = 0;
    int32_t m_nLoadStatus = 0;
    CNBString m_strStatusDetail;
};

class CNBDbListItem : public CHVDbListItem {
public:
    // The server database answers for the server directory, the host's
    // services and the count of loaded native projects.
    explicit CNBDbListItem(CHalvornServerDB* serverDb);
    ~CNBDbListItem() override;

    bool Initialize(const CNBDbProject& definition, int32_t value) override;
    bool UninitializeDbCache() override;
    void UpdateFromProject(const CNBDbProject& definition) override;
    CNimbraDbCache* GetDbCache() override { return m_pCache.get(); }
    bool FixedAnswerTrue() override { return true; }
    bool FixedAnswerFalse() override { return false; }
    int CompareVersion() override;
    // For 7 and 11 the definition copy takes the current version; the caller
    // stores it once the list lock is released (TakeVersionToStore).
    void SetLoadStatus(int32_t code) override;

    bool InitializeDbCache(int32_t* value);
    // Counts a loaded native project in once, after its cache was loaded.
    void NoteLoaded();
    // Uninitializes the cache whatever uses it (shutdown, deletion).
    void ReleaseCache();
    // The definition to store after an upgrade or conversion changed its
    // version, with the version it had; false when there is none.
    bool TakeVersionToStore(std::unique_ptr<CNBDbProject>& definition, CNBString& oldVersion);

    const CNBDbProject& GetDefinition() const { return *m_pDefinition; }
    CNBDbProject& GetDefinition() { return *m_pDefinition; }

private:
    // Counts a loaded native project off once, whatever unloads it.
    void ForgetLoadedNativeProject();

    CHalvornServerDB* m_pServerDb;
    std::unique_ptr<CNimbraDbCache> m_pCache;
    std::unique_ptr<CNBDbProject> m_pDefinition;
    CNBString m_strVersionToStore;
    bool m_bVersionToStore = false;
    bool m_bCountedNative = false;
};

class CHVDbList : public LList {
public:
    static constexpr int32_t kListLockMs = 25000;

    // Every wait for the list lock; tests shorten it.
    int32_t GetLockTimeoutMs() const { return m_nLockTimeoutMs; }
    void SetLockTimeoutMs(int32_t ms) { m_nLockTimeoutMs = ms; }

    CHVDbList() = default;
    CHVDbList(const CHVDbList&) = delete;
    CHVDbList& operator=(const CHVDbList&) = delete;
    // Deletes the items without uninitializing their caches.
    ~CHVDbList() override;

    virtual bool UnloadPoolResourcesForConnection(int32_t connectionId) = 0;
    virtual CHVDbListItem* CreateItem() = 0;
    virtual bool DeleteDbItemFromList(int32_t projectId, bool destroy, const char* projectUUID) = 0;

    CNBMutex& GetListMutex() { return m_listMutex; }

    // The caller holds the list lock for these.
    bool CreateDbItemAndInsertIntoList(const CNBDbProject& definition, int32_t value);
    CHVDbListItem* GetItemAt(ArrayIndexT position) const { return PtrAt<CHVDbListItem>(position); }
    CHVDbListItem* FindItemByProjectId(int32_t projectId) const;
    // The same folder after links are resolved; items without a cache are
    // passed over.
    CHVDbListItem* FindItemByDatabaseDirectory(const char* directory) const;
    void SwapItems(int32_t projectIdA, int32_t projectIdB);
    void DeleteAllDbItemsFromList();
    void DeleteAllItemsWithoutUninitialize();

protected:
    ArrayIndexT FindPositionOf(int32_t projectId) const;

    CNBMutex m_listMutex;
    int32_t m_nLockTimeoutMs = kListLockMs;
};

class CNBDbList : public CHVDbList {
public:
    explicit CNBDbList(CHalvornServerDB* serverDb) : m_pServerDb(serverDb) {}
    ~CNBDbList() override;

    bool UnloadPoolResourcesForConnection(int32_t connectionId) override;
    CHVDbListItem* CreateItem() override;
    bool DeleteDbItemFromList(int32_t projectId, bool destroy, const char* projectUUID) override;
    // The project's entry; null when it has none.
    CNBDbListItem* FindNBItemByProjectId(int32_t projectId);

private:
    CHalvornServerDB* m_pServerDb;
};

// The folder without closing separators, resolved through its links when it
// exists.
std::string ResolveDatabaseDirectory(const char* directory);
// Two directory texts name the same folder: equal byte for byte, or equal
// once both are resolved (links followed, a closing separator ignored).
bool IsSameDatabaseDirectory(const char* a, const char* b);
