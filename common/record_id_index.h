#pragma once
// CRecordIdIndex: finds a record of a list by its record id in constant time
// and answers exactly as a walk over the list would: the first record in list
// order with that id, or null.
//
// It holds no hooks into the list. It is built on the first find and checked
// on every find: another list, or the same list after any insertion, removal,
// replacement or reordering (its serial and change count), builds it again;
// a record anywhere in the process taking another id (the record-id epoch)
// makes it compare the list's ids with the ones it was built from, one walk,
// and build again only when they differ. So it cannot answer from a list that
// is gone or changed, whoever changed it.
//
// T is the record class the list holds pointers to; Found the class a find
// answers, cast from T once per record when the index is built (a record of
// another class answers null, as a cast of the walk's answer would), so a
// find costs no cast. Finds may come from
// several threads that read the same list (a lookup shared under a read
// lock): the index guards itself, and a find that cannot take that guard in
// time walks the list instead, as slow as before and as right.
//
//     CRecordIdIndex<CItemToZaziz, CUserBase> index;
//     CUserBase* user = index.Find(&users, 12);

#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "common/db_record.h"
#include "common/l_array.h"

template <class T, class Found = T>
class CRecordIdIndex {
public:
    // Null without a list.
    Found* Find(const LList* list, int32_t id) {
        if (!list) {
            return nullptr;
        }
        {
            // Readers of a current index share it.
            // An untimed try first: the timed one reads the clock.
            std::shared_lock<std::shared_timed_mutex> reading(m_mutex, std::try_to_lock);
            if (!reading.owns_lock() && !reading.try_lock_for(kLockTimeout)) {
                return Walk(*list, id);
            }
            if (IsUnchanged(*list)) {
                return Lookup(id);
            }
        }
        std::unique_lock<std::shared_timed_mutex> writing(m_mutex, std::try_to_lock);
        if (!writing.owns_lock() && !writing.try_lock_for(kLockTimeout)) {
            return Walk(*list, id);
        }
        if (!IsCurrent(*list)) {
            Build(*list);
        }
        return Lookup(id);
    }

private:
    static constexpr std::chrono::milliseconds kLockTimeout{1000};

    Found* Lookup(int32_t id) const {
        const auto found = m_firstById.find(id);
        return found == m_firstById.end() ? nullptr : found->second;
    }

    static Found* Cast(T* record) {
        if constexpr (std::is_base_of_v<Found, T>) {
            return record;
        } else {
            return dynamic_cast<Found*>(record);
        }
    }

    static Found* Walk(const LList& list, int32_t id) {
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (IdAt(list, i) == id) {
                return Cast(list.PtrAt<T>(i));
            }
        }
        return nullptr;
    }

    // The id of a null slot, which no find matches.
    static constexpr int64_t kNoRecord = std::numeric_limits<int64_t>::min();

    static int64_t IdAt(const LList& list, ArrayIndexT index) {
        const T* record = list.PtrAt<T>(index);
        return record ? record->GetRecordID() : kNoRecord;
    }

    // The list the index was built from, with no item inserted, removed,
    // replaced or moved since.
    bool IsSameItems(const LList& list) const {
        return &list == m_pList && list.GetSerial() == m_nSerial &&
               list.GetChangeCount() == m_nChangeCount;
    }

    // The same items, and no record id changed anywhere since the index was
    // built or checked: the one test a shared reader may make.
    bool IsUnchanged(const LList& list) const {
        return IsSameItems(list) && CItemWithDBRecordId::GetRecordIdEpoch() == m_nRecordIdEpoch;
    }

    // Held alone: an id change elsewhere costs one comparison of the ids.
    bool IsCurrent(const LList& list) {
        if (!IsSameItems(list)) {
            return false;
        }
        const uint64_t epoch = CItemWithDBRecordId::GetRecordIdEpoch();
        if (epoch == m_nRecordIdEpoch) {
            return true;
        }
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (IdAt(list, i) != m_ids[i - 1]) {
                return false;
            }
        }
        m_nRecordIdEpoch = epoch;
        return true;
    }

    void Build(const LList& list) {
        // The epoch first: an id that changes while the list is read moves it again.
        m_nRecordIdEpoch = CItemWithDBRecordId::GetRecordIdEpoch();
        m_pList = &list;
        m_nSerial = list.GetSerial();
        m_nChangeCount = list.GetChangeCount();
        m_ids.resize(list.GetCount());
        m_firstById.clear();
        m_firstById.reserve(list.GetCount());
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            m_ids[i - 1] = IdAt(list, i);
            if (m_ids[i - 1] != kNoRecord) {
                // emplace keeps the first of equal ids.
                m_firstById.emplace(static_cast<int32_t>(m_ids[i - 1]), Cast(list.PtrAt<T>(i)));
            }
        }
    }

    std::shared_timed_mutex m_mutex;
    const LList* m_pList = nullptr;
    uint64_t m_nSerial = 0;
    uint64_t m_nChangeCount = 0;
    uint64_t m_nRecordIdEpoch = 0;
    // The ids the index was built from, in list order.
    std::vector<int64_t> m_ids;
    std::unordered_map<int32_t, Found*> m_firstById;
};
