#pragma once
// CCbDbListSorter: puts the records a native table reader collected into the
// order of a numeric column. The reader wraps each record in a sort item
// keyed by that column, adds it, and moves the records out in order:
//
//     CCbDbListSorter sorter;
//     sorter.AddItem(new CCbDbListSortItem(record, static_cast<uint32_t>(order)));
//     for (ArrayIndexT i = 1; i <= sorter.GetCount(); ++i) {
//         result.AddItem(sorter.GetItemAt(i)->m_pRecord);
//     }
//
// Keys compare as unsigned 32-bit numbers, so a column value of -1 sorts
// last; equal keys keep the order they were added in.

#include <cstdint>

#include "common/sorted_list.h"

class CItemWithDBRecordId;

class CCbDbListSortItem {
public:
    CCbDbListSortItem(CItemWithDBRecordId* record, uint32_t sortKey, void* data = nullptr)
        : m_pRecord(record), m_nSortKey(sortKey), m_pData(data) {}
    virtual ~CCbDbListSortItem() = default;

    CItemWithDBRecordId* m_pRecord;  // not owned
    uint32_t m_nSortKey;
    void* m_pData;  // not owned
};

// Owns its sort items, never the records they point to.
class CCbDbListSorter : public USortedList {
public:
    CCbDbListSorter() = default;
    ~CCbDbListSorter() override;
    CCbDbListSorter(const CCbDbListSorter&) = delete;
    CCbDbListSorter& operator=(const CCbDbListSorter&) = delete;

    // Takes ownership; answers the item's index (from 1).
    ArrayIndexT AddItem(CCbDbListSortItem* item) {
        return AddSorted(reinterpret_cast<ListValue>(item));
    }
    CCbDbListSortItem* GetItemAt(ArrayIndexT index) const {
        return GetPtrAt<CCbDbListSortItem>(index);
    }
    int32_t CompareValues(ListValue a, ListValue b) const override;
};
