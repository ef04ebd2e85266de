#include "common/db_record_parent_list.h"

CItemWithDBRecordIdAndParentIdList::~CItemWithDBRecordIdAndParentIdList() {
    while (!m_records.empty()) {
        m_records.pop_back();
    }
}

bool CItemWithDBRecordIdAndParentIdList::AddItem(std::unique_ptr<CItemWithDBRecordId> record,
                                                 const int32_t* parentId) {
    if (!record) {
        return false;
    }
    m_records.reserve(m_records.size() + 1);
    if (parentId) {
        m_parentIds.reserve(m_parentIds.size() + 1);
        m_parentIds.push_back(*parentId);
    }
    m_records.push_back(std::move(record));
    return true;
}

bool CItemWithDBRecordIdAndParentIdList::GetItemAt(int32_t index, CItemWithDBRecordId** record,
                                                   int32_t* parentId) const {
    if (!record) {
        return false;
    }
    *record = nullptr;
    if (index < 1 || index > GetCount()) {
        return false;
    }
    *record = m_records[static_cast<size_t>(index - 1)].get();
    if (!parentId) {
        return true;
    }
    if (index > GetParentIdCount()) {
        return false;
    }
    *parentId = m_parentIds[static_cast<size_t>(index - 1)];
    return true;
}
