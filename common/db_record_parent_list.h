#pragma once
// CItemWithDBRecordIdAndParentIdList: the rows of one table read with their
// parent ids, as a copy from one database to another takes them. The records
// and the parent ids are two lists that belong together by position; a table
// without parents gives no ids. Both are owned.
//
//     CItemWithDBRecordIdAndParentIdList rows;
//     int32_t parent = 12;
//     rows.AddItem(std::move(event), &parent);
//     CItemWithDBRecordId* record = nullptr;
//     rows.GetItemAt(1, &record, &parent);

#include <cstdint>
#include <memory>
#include <vector>

#include "common/db_record.h"

class CItemWithDBRecordIdAndParentIdList {
public:
    CItemWithDBRecordIdAndParentIdList() = default;
    // Deletes the records from the last to the first.
    virtual ~CItemWithDBRecordIdAndParentIdList();
    CItemWithDBRecordIdAndParentIdList(const CItemWithDBRecordIdAndParentIdList&) = delete;
    CItemWithDBRecordIdAndParentIdList& operator=(const CItemWithDBRecordIdAndParentIdList&) =
        delete;

    // Appends the record, and the parent id when one is given; false (nothing
    // appended) for no record.
    bool AddItem(std::unique_ptr<CItemWithDBRecordId> record, const int32_t* parentId = nullptr);
    // The record at the 1-based index and, when asked for, the parent id at the
    // same index; true when everything asked for was there.
    bool GetItemAt(int32_t index, CItemWithDBRecordId** record, int32_t* parentId = nullptr) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }
    int32_t GetParentIdCount() const { return static_cast<int32_t>(m_parentIds.size()); }

private:
    std::vector<std::unique_ptr<CItemWithDBRecordId>> m_records;
    std::vector<int32_t> m_parentIds;
};
