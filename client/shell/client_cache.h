#pragma once
// The client's cache of one open project: the records fetched from the
// server (so that a record several windows show is fetched once), the list
// data the list windows show, the record locks this client holds, each
// customer's issue history and the display settings by user. The server's
// change notices drop what went stale; it is fetched again when next asked.
//
// The document owns the cache and is its only way in; it gives the cache a
// back pointer to itself and a handler for changed project options:
//
//     CNBCache cache;
//     cache.SetDocument(this);
//     cache.SetProjectOptionsChangedHandler([this] { ReloadProjectOptions(); });
//     cache.StoreItem(kItemKindDefect, std::move(issue));    // the cache owns it
//     cache.ApplyChangeNotifications(changes);               // drops the stale
//
// Record kinds are four-letter codes (NBKindCode). A kind an operation does
// not know makes it do nothing. Customers are users: 'cust' and 'user' share
// one record list and customers are locked as users, but their list windows
// have separate list data. Used on the user-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

class CChangeNotificationList;
class CHVDoc;
class CImportExportTemplateList;
class CNBRecordListData;

// A table of owned objects by 32-bit id, at most one entry per id.
template <class T>
class CNBObjectsByIdList {
public:
    // The object held for the id, or null.
    T* GetEntry(int32_t id) const {
        auto at = Find(id);
        return at == m_entries.end() ? nullptr : at->second.get();
    }
    // Deletes the entry's object; nothing when the id has none.
    void RemoveEntry(int32_t id) {
        auto at = Find(id);
        if (at != m_entries.end()) {
            m_entries.erase(at);
        }
    }
    // Replaces any entry of the id with one holding the object, which the
    // table now owns; a null object only removes.
    void SetEntry(int32_t id, std::unique_ptr<T> object) {
        RemoveEntry(id);
        if (object) {
            m_entries.emplace_back(id, std::move(object));
        }
    }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    void RemoveAll() { m_entries.clear(); }

private:
    using Entries = std::vector<std::pair<int32_t, std::unique_ptr<T>>>;
    typename Entries::const_iterator Find(int32_t id) const {
        auto at = m_entries.begin();
        while (at != m_entries.end() && at->first != id) {
            ++at;
        }
        return at;
    }

    Entries m_entries;
};

// Per customer id, the customer's issues as the server sent them with the
// customer record.
class CCustomerDefectHistoryList : public CNBObjectsByIdList<CNBRecordList> {};
// Per user id, display settings. The client stores none so far; the document
// still asks it.
class CDisplaySettingsByUserIDList : public CNBObjectsByIdList<CUserDisplaySettings> {};

class CCacheBase {
public:
    CCacheBase() = default;
    virtual ~CCacheBase();
    CCacheBase(const CCacheBase&) = delete;
    CCacheBase& operator=(const CCacheBase&) = delete;

    // Empties the record lists and the list data.
    virtual void Reset() = 0;
    // The cached record, still owned by the cache, or null.
    virtual CItemToZaziz* FindItem(int32_t kind, int32_t recordId) const = 0;
    // The list data of a list-window kind, still owned by the cache, or null.
    virtual CNBRecordListData* GetListData(int32_t kind) const = 0;
    // For a list-window kind the held data is deleted and the new data is
    // taken from the caller; true. For another kind false, and the caller
    // still holds its data.
    virtual bool SetListData(int32_t kind, std::unique_ptr<CNBRecordListData>&& data) = 0;
    // Appends every row of the fresh data's record list to the held data's
    // (MergeRecordList of the list data); the caller keeps the fresh data.
    // False, nothing merged, when no data is held for the kind.
    virtual bool MergeRecordList(int32_t kind, const CNBRecordListData* fresh) = 0;
    virtual void ApplyChangeNotifications(const CChangeNotificationList& changes) = 0;
    // Takes the record from the caller and answers it, now the cache's; a
    // held record of the same id is replaced and deleted. For an unknown
    // kind or a null record null, and the caller still holds the record.
    virtual CItemToZaziz* StoreItem(int32_t kind, std::unique_ptr<CItemToZaziz>&& record) = 0;
    // Deletes the cached record; nothing when none is cached.
    virtual void RemoveItem(int32_t kind, int32_t recordId) = 0;
    // The lock this client holds on the record, or null.
    virtual CRecordLock* FindRecordLock(int32_t kind, int32_t recordId) const = 0;

    // Not owned.
    void SetDocument(CHVDoc* document) { m_pDocument = document; }
    CHVDoc* GetDocument() const { return m_pDocument; }
    CRecordLockList& GetRecordLockList() { return m_recordLocks; }
    const CRecordLockList& GetRecordLockList() const { return m_recordLocks; }
    CDisplaySettingsByUserIDList& GetDisplaySettingsList() { return m_displaySettings; }
    const CDisplaySettingsByUserIDList& GetDisplaySettingsList() const { return m_displaySettings; }

protected:
    CHVDoc* m_pDocument = nullptr;
    CRecordLockList m_recordLocks;
    CDisplaySettingsByUserIDList m_displaySettings;
};

class CNBCache : public CCacheBase {
public:
    // Eight record lists: 'dfct', 'user' (also 'cust'), 'ugrp', 'scfg', 'dflt',
    // 'rprt', 'task', 'link'.
    static constexpr int32_t kRecordListCount = 8;

    CNBCache();
    ~CNBCache() override;

    // The customer histories are emptied too, as they go with the customers;
    // the locks and display settings stay.
    void Reset() override;
    // A binary search: the lists are kept in record-id order.
    CItemToZaziz* FindItem(int32_t kind, int32_t recordId) const override;
    // Kinds 'dfct', 'cust', 'user', 'ugrp', 'scfg', 'rprt', 'dflt', 'task'.
    CNBRecordListData* GetListData(int32_t kind) const override;
    bool SetListData(int32_t kind, std::unique_ptr<CNBRecordListData>&& data) override;
    bool MergeRecordList(int32_t kind, const CNBRecordListData* fresh) override;
    // In list order: a change (codes 2 to 7 and 11) to a record of kind
    // 'dfct', 'cust', 'user', 'ugrp', 'scfg', 'dflt', 'rprt', 'task' or 'link'
    // removes the cached record and the lock held on it; other codes (1, an
    // addition, among them) leave the cache as it is. A notice of kind 'dbop'
    // calls the project-options handler. Other kinds are not the cache's.
    void ApplyChangeNotifications(const CChangeNotificationList& changes) override;
    CItemToZaziz* StoreItem(int32_t kind, std::unique_ptr<CItemToZaziz>&& record) override;
    void RemoveItem(int32_t kind, int32_t recordId) override;
    // 'cust' is looked up under 'user'.
    CRecordLock* FindRecordLock(int32_t kind, int32_t recordId) const override;

    // The lock held on the record when its session is not the given one (the
    // record is open for editing elsewhere), or null.
    CRecordLock* IsLockedByOther(int32_t kind, int32_t recordId, int32_t sessionId) const;

    // What a 'dbop' notice runs: the document reads the project options again
    // and renews what depends on them. Called inside
    // ApplyChangeNotifications, which goes on with the next notice after it.
    void SetProjectOptionsChangedHandler(std::function<void()> handler) {
        m_onProjectOptionsChanged = std::move(handler);
    }

    // The text import ('mprt') and export ('xprt') templates, at most one per
    // record kind each: the dialogs change them in place, so a dialog opened
    // again shows the last choices. Notices never touch them; Reset empties
    // them. Null for another code.
    CImportExportTemplateList* GetTemplateList(int32_t listCode) const;

    CCustomerDefectHistoryList& GetCustomerHistoryList() { return m_customerHistories; }
    const CCustomerDefectHistoryList& GetCustomerHistoryList() const { return m_customerHistories; }

private:
    // The 1-based place of the record in the list at that position of
    // m_recordLists, or 0.
    ArrayIndexT IndexOf(int32_t list, int32_t recordId) const;
    // The list-data slot of a kind, or null.
    std::unique_ptr<CNBRecordListData>* ListDataSlot(int32_t kind);
    const std::unique_ptr<CNBRecordListData>* ListDataSlot(int32_t kind) const;
    void DropLock(int32_t kind, int32_t recordId);
    // Per record list, positions of records to delete.
    using PendingRemovals = std::vector<ArrayIndexT>[kRecordListCount];
    // Deletes the records and takes their places out; empties `pending`.
    void RemoveAt(PendingRemovals& pending);

    // Destroyed in reverse: the list data, the histories, then the records.
    std::unique_ptr<CItemToZazizList> m_recordLists[kRecordListCount];
    // Each list's record ids in its order: a find bisects these rather than
    // the records, whose ids are each a cache miss away. Only the cache
    // changes its lists, and every change keeps the two in step.
    std::vector<int32_t> m_recordIds[kRecordListCount];
    CCustomerDefectHistoryList m_customerHistories;
    std::unique_ptr<CImportExportTemplateList> m_pImportTemplates;
    std::unique_ptr<CImportExportTemplateList> m_pExportTemplates;
    std::unique_ptr<CNBRecordListData> m_listData[CUserDisplaySettings::kListWindowCount];
    std::function<void()> m_onProjectOptionsChanged;
};
