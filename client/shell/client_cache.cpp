/*
 * Keeps records the client has fetched, one list per record kind, along with list window data,
 * import and export templates and record locks. Beside each record list runs a vector of its
 * record ids in the same order; finds bisect that vector and use the place found in the list, so
 * the two must change together. Change notifications from the server drop stale records and their
 * locks, so a later find misses them. Removals are gathered and done in one pass, and places found
 * earlier hold only until the lists change.
 */
#include "client/shell/client_cache.h"

#include <algorithm>

#include "client/config/files/import_export_template.h"
#include "client/shell/record_list_data.h"
#include "messages/lists/item_list_messages.h"
#include "model/items/change_notification.h"
#include "model/links/link.h"

namespace {

// The record list kinds by their place in the cache; 'cust' shares the
// users' place.
constexpr int32_t kRecordListKinds[CNBCache::kRecordListCount] = {
    kItemKindDefect,       kItemKindUser,   kItemKindUserGroup, kItemKindSystem,
    kItemKindDefectFilter, kItemKindReport, kItemKindTask,      kItemKindLink,
};

// Customers and users share one list, so a customer id and an equal user id name the same cached
// record. Returns -1 for a kind that is not cached, and callers must test for it before indexing.
int32_t RecordListIndex(int32_t kind) {
    if (kind == kItemKindCustomer) {
        kind = kItemKindUser;
    }
    for (int32_t i = 0; i < CNBCache::kRecordListCount; ++i) {
        if (kRecordListKinds[i] == kind) {
            return i;
        }
    }
    return -1;
}

// Links get their list here when the general factory makes none. The result is null for another
// kind without a list, and Reset would then dereference it, so each kind in kRecordListKinds needs
// a list.
std::unique_ptr<CItemToZazizList> MakeRecordList(int32_t kind) {
    if (std::unique_ptr<CItemToZazizList> list = MakeItemListForKind(kind)) {
        return list;
    }
    return kind == kItemKindLink ? std::make_unique<CLinkList>() : nullptr;
}

// Record-id order makes every find a bisection and a stored record's place
// independent of its fields.
void KeepInRecordIdOrder(CItemToZazizList& list) {
    list.SetPrimarySortField(kSortByRecordId);
    list.SetPrimarySortDirection(kSortAscending);
    // No second sort field: StoreItem keeps record ids unique within a list, so there are no ties
    // to settle.
    list.SetSecondarySortField(-1);
    list.SetOwnsItems(true);
}

// The lists' own order for field 23456: ids as unsigned numbers.
bool IdBefore(int32_t a, int32_t b) {
    // As unsigned numbers -1 is 4294967295 and sorts after 1. The id vector must use the lists'
    // own order, or a place found in one would be wrong in the other.
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

// Searches the list windows' kinds, a different table from the record lists', and does not turn
// customers into users.
int32_t ListDataIndex(int32_t kind) {
    for (int32_t i = 0; i < CUserDisplaySettings::kListWindowCount; ++i) {
        if (CUserDisplaySettings::kListKinds[i] == kind) {
            return i;
        }
    }
    return -1;
}

// Locks on customers are kept under the user kind, so finding and removing a lock must both go
// through here.
int32_t LockKindOf(int32_t kind) {
    return kind == kItemKindCustomer ? kItemKindUser : kind;
}

// Each kind listed here must also have a place in RecordListIndex, because
// ApplyChangeNotifications uses that index without testing for -1.
bool DropsRecordOnChange(int32_t kind) {
    switch (kind) {
        case kItemKindCustomer:
        case kItemKindDefect:
        case kItemKindDefectFilter:
        case kItemKindLink:
        case kItemKindReport:
        case kItemKindSystem:
        case kItemKindTask:
        case kItemKindUserGroup:
        case kItemKindUser:
            return true;
        default:
            return false;
    }
}

bool IsStaleRecordChange(int16_t change) {
    // A range test that includes both ends, so it depends on the numeric order of the change
    // codes.
    return (change >= kChangeChanged && change <= kChangeNewlyAssigned) ||
           change == kChangeLinkState;
}

}  // namespace

CCacheBase::~CCacheBase() = default;

CNBCache::CNBCache()
    : m_pImportTemplates(std::make_unique<CImportExportTemplateList>()),
      m_pExportTemplates(std::make_unique<CImportExportTemplateList>()) {
    for (int32_t i = 0; i < kRecordListCount; ++i) {
        m_recordLists[i] = MakeRecordList(kRecordListKinds[i]);
    }
    // Also sets the sort order of the new lists, which the finds rely on.
    Reset();
}

CNBCache::~CNBCache() = default;

// Empties lists and id vectors together so they stay in step. Record locks and the project options
// callback are left as they are.
void CNBCache::Reset() {
    for (auto& list : m_recordLists) {
        list->RemoveAll();
        KeepInRecordIdOrder(*list);
    }
    for (auto& ids : m_recordIds) {
        ids.clear();
    }
    for (auto& data : m_listData) {
        data.reset();
    }
    m_customerHistories.RemoveAll();
    m_pImportTemplates->RemoveAll();
    m_pExportTemplates->RemoveAll();
}

CImportExportTemplateList* CNBCache::GetTemplateList(int32_t listCode) const {
    if (listCode == kTemplateListImport) {
        return m_pImportTemplates.get();
    }
    return listCode == kTemplateListExport ? m_pExportTemplates.get() : nullptr;
}

// Returns the 1-based place used by the lists, or 0 when the id is absent. With ids 3, 7, 9,
// looking for 7 gives 2; looking for 8 stops at 9, which differs, and gives 0.
ArrayIndexT CNBCache::IndexOf(int32_t list, int32_t recordId) const {
    const std::vector<int32_t>& ids = m_recordIds[list];
    const auto at = std::lower_bound(ids.begin(), ids.end(), recordId, IdBefore);
    return at != ids.end() && *at == recordId ? static_cast<ArrayIndexT>(at - ids.begin() + 1) : 0;
}

// The cache keeps ownership. The pointer goes stale when the record is removed, replaced by one
// with the same id, or dropped by a notification.
CItemToZaziz* CNBCache::FindItem(int32_t kind, int32_t recordId) const {
    const int32_t list = RecordListIndex(kind);
    if (list < 0) {
        return nullptr;
    }
    const ArrayIndexT index = IndexOf(list, recordId);
    return index ? m_recordLists[list]->GetItemAt(index) : nullptr;
}

// Takes the record over on success and returns it. On failure it returns null and the caller's
// unique_ptr still owns the record, since the parameter is a reference that nothing was moved
// from.
CItemToZaziz* CNBCache::StoreItem(int32_t kind, std::unique_ptr<CItemToZaziz>&& record) {
    const int32_t list = RecordListIndex(kind);
    if (list < 0 || !record) {
        return nullptr;
    }
    CItemToZazizList& records = *m_recordLists[list];
    std::vector<int32_t>& ids = m_recordIds[list];
    CItemToZaziz* stored = record.get();
    const int32_t id = stored->GetRecordID();
    const auto at = std::lower_bound(ids.begin(), ids.end(), id, IdBefore);
    const auto index = static_cast<ArrayIndexT>(at - ids.begin() + 1);
    if (at != ids.end() && *at == id) {
        CItemToZaziz* held = records.GetItemAt(index);
        // Storing the very object already held must not delete it.
        if (held != stored) {
            // Same id, same place in record-id order.
            records.SetValueAt(index, reinterpret_cast<ListValue>(stored));
            delete held;
        }
        record.release();
        return stored;
    }
    const auto value = reinterpret_cast<ListValue>(stored);
    // Inserting goes first; if it fails, the id vector is still unchanged and matches the list.
    if (records.InsertItems(1, index, &value) == 0) {
        return nullptr;
    }
    // The iterator is still valid, as ids has not changed since the search. Adding 7 to 3, 9 puts
    // the record at place 2 and makes the ids 3, 7, 9.
    ids.insert(at, id);
    record.release();
    return stored;
}

void CNBCache::RemoveItem(int32_t kind, int32_t recordId) {
    const int32_t list = RecordListIndex(kind);
    if (list < 0) {
        return;
    }
    if (const ArrayIndexT index = IndexOf(list, recordId)) {
        delete m_recordLists[list]->GetItemAt(index);
        m_recordLists[list]->RemoveItems(1, index);
        // List places count from 1 and the vector from 0, hence the minus one.
        m_recordIds[list].erase(m_recordIds[list].begin() + (index - 1));
    }
}

std::unique_ptr<CNBRecordListData>* CNBCache::ListDataSlot(int32_t kind) {
    const int32_t index = ListDataIndex(kind);
    return index < 0 ? nullptr : &m_listData[index];
}

const std::unique_ptr<CNBRecordListData>* CNBCache::ListDataSlot(int32_t kind) const {
    const int32_t index = ListDataIndex(kind);
    return index < 0 ? nullptr : &m_listData[index];
}

CNBRecordListData* CNBCache::GetListData(int32_t kind) const {
    const auto* slot = ListDataSlot(kind);
    return slot ? slot->get() : nullptr;
}

// Replaces what the slot held; null data empties it. For an unknown kind the result is false and
// the data stays with the caller.
bool CNBCache::SetListData(int32_t kind, std::unique_ptr<CNBRecordListData>&& data) {
    auto* slot = ListDataSlot(kind);
    if (!slot) {
        return false;
    }
    *slot = std::move(data);
    return true;
}

bool CNBCache::MergeRecordList(int32_t kind, const CNBRecordListData* fresh) {
    const CNBRecordListData* held = GetListData(kind);
    if (!held || !fresh) {
        return false;
    }
    // The leading :: is needed, because inside the class the plain name would find this member and
    // not the free function.
    return ::MergeRecordList(held->GetRecordList(), fresh->GetRecordList(), 0);
}

CRecordLock* CNBCache::FindRecordLock(int32_t kind, int32_t recordId) const {
    return m_recordLocks.FindLock(recordId, LockKindOf(kind));
}

// A lock held by the given session itself does not count, so the result is null both then and when
// there is no lock.
CRecordLock* CNBCache::IsLockedByOther(int32_t kind, int32_t recordId, int32_t sessionId) const {
    CRecordLock* lock = FindRecordLock(kind, recordId);
    return lock && lock->GetSessionId() != sessionId ? lock : nullptr;
}

void CNBCache::DropLock(int32_t kind, int32_t recordId) {
    if (const CRecordLock* lock = FindRecordLock(kind, recordId)) {
        // The lock goes with the call; its fields are read first.
        const int32_t lockedId = lock->GetRecordId();
        const int32_t session = lock->GetSessionId();
        m_recordLocks.RemoveLock(lockedId, LockKindOf(kind), session);
    }
}

// The places must have been found in the lists as they are now. They are cleared afterwards, so
// the caller can go on gathering into the same object.
void CNBCache::RemoveAt(PendingRemovals& pending) {
    for (int32_t i = 0; i < kRecordListCount; ++i) {
        std::vector<ArrayIndexT>& places = pending[i];
        if (places.empty()) {
            continue;
        }
        CItemToZazizList& list = *m_recordLists[i];
        std::vector<int32_t>& ids = m_recordIds[i];
        std::sort(places.begin(), places.end());
        // Two notices about one record give the same place twice, and without this the record
        // would be deleted twice.
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (const ArrayIndexT place : places) {
            delete list.GetItemAt(place);
        }
        if (places.size() == 1) {
            list.RemoveItems(1, places.front());
            ids.erase(ids.begin() + (places.front() - 1));
        } else {
            // One pass over the list rather than a shift for each record.
            std::vector<ListValue> kept;
            kept.reserve(list.GetCount() - places.size());
            auto next = places.begin();
            size_t keptIds = 0;
            for (ArrayIndexT at = 1; at <= list.GetCount(); ++at) {
                if (next != places.end() && *next == at) {
                    ++next;
                } else {
                    kept.push_back(list.GetValueAt(at));
                    // Moves kept ids forward in place; keptIds never passes at - 1, so no id is
                    // overwritten before it is read. Removing places 2 and 4 from ids 3, 5, 7, 9
                    // leaves 3, 7 and keptIds at 2.
                    ids[keptIds++] = ids[at - 1];
                }
            }
            list.AssignValues(kept.data(), static_cast<uint32_t>(kept.size()));
            ids.resize(keptIds);
        }
        places.clear();
    }
}

void CNBCache::ApplyChangeNotifications(const CChangeNotificationList& changes) {
    // The stale records are found as the notices come and removed together;
    // until then every list stays whole, so each find is still a bisection.
    PendingRemovals pending;
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (!change) {
            continue;
        }
        const int32_t kind = change->GetRecordKind();
        if (DropsRecordOnChange(kind)) {
            if (IsStaleRecordChange(change->GetChangeType())) {
                const int32_t list = RecordListIndex(kind);
                if (const ArrayIndexT place = IndexOf(list, change->GetRecordId())) {
                    pending[list].push_back(place);
                }
                // Done even when the record is not cached, since its lock may be known all the
                // same.
                DropLock(kind, change->GetRecordId());
            }
        } else if (kind == NBKindCode("dbop") && m_onProjectOptionsChanged) {
            // The document sees the cache as the notices so far left it.
            RemoveAt(pending);
            // Places gathered after this call refer to the shortened lists, which is why the
            // pending ones had to be removed before it.
            m_onProjectOptionsChanged();
        }
    }
    RemoveAt(pending);
}
