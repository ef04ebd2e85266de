/*
 * Wraps plain test values as record-list cells and appends rows of them to a list. Except for the
 * plain number, each cell's object is allocated here and handed to the cell, and AddCells forwards
 * the cells into a row that the list then takes over, so a test has nothing to free.
 */
#pragma once
// Cells and lists for the record-list tests of the client.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "model/reports/record_list_test_support.h"

namespace nb_client_list_test {

inline CNBRecordListCell Text(const char* text) {
    return CNBRecordListCell::Own(std::make_unique<CNBString>(text));
}

inline CNBRecordListCell Value(int32_t value) {
    return CNBRecordListCell::FromValue(value);
}

inline CNBRecordListCell Ids(std::initializer_list<int32_t> ids) {
    auto array = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id : ids) {
        // The step through uint32_t keeps just the 32 bits of the id: -1 becomes 4294967295 and is
        // not sign-extended should ListValue be wider.
        array->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    return CNBRecordListCell::Own(std::move(array));
}

inline CNBRecordListCell Status(int32_t state, std::initializer_list<int32_t> assigned = {}) {
    auto status = std::make_unique<CNBDefectStatusColumn>();
    status->SetStateId(state);
    for (int32_t id : assigned) {
        status->GetAssignedTo().AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    return CNBRecordListCell::Own(std::move(status));
}

inline CNBRecordListCell Custom(int32_t recordType, int32_t fieldKey, const char* text) {
    auto custom = std::make_unique<CNBCustomFieldColumn>();
    custom->SetRecordType(recordType);
    custom->SetFieldKey(fieldKey);
    custom->SetValueText(text);
    return CNBRecordListCell::Own(std::move(custom));
}

inline CNBRecordListCell Phone(int32_t type, const char* number) {
    auto phone = std::make_unique<CPhoneNumber>();
    phone->SetType(type);
    phone->SetText(number);
    return CNBRecordListCell::Own(std::move(phone));
}

// Appends a row that owns the cells given (none: a row without a cell list).
template <class... Cells>
bool AddCells(CNBRecordList& list, int32_t id, Cells&&... cells) {
    auto row = std::make_unique<CNBRecordListCells>();
    (row->push_back(std::forward<Cells>(cells)), ...);
    // The other numbers follow from the id: id 7 passes 70, 8 and 9, so a test can work out what a
    // row must hold.
    return list.AddRow(id, id * 10, std::move(row), true, id + 1, id + 2);
}

}  // namespace nb_client_list_test
