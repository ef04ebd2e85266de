#pragma once
// What the record-list tests read back of a list.

#include <cstdint>
#include <vector>

#include "model/reports/record_list.h"

// The record ids of the rows, in row order.
inline std::vector<int32_t> NBRecordListRowIds(const CNBRecordList& list) {
    std::vector<int32_t> ids;
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        ids.push_back(id);
    }
    return ids;
}
