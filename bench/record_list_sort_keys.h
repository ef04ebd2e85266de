#pragma once
// The baseline of the record-list sort benchmarks: the keys the client's sort
// compares for the summary, priority and status columns, built by hand for
// every row, so that std::sort of them is what the sort is measured against.
//
//     std::vector<CNBBenchSortKey> keys = NBBenchSortKeys(list, lookup, workflow, 7);
//     std::sort(keys.begin(), keys.end());

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/codepage.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/workflow/workflow.h"

inline constexpr int32_t kBenchSortFieldSummary = 7;
inline constexpr int32_t kBenchSortFieldPriority = 12;

// The number, the upper-cased text, the record id.
using CNBBenchSortKey = std::tuple<int64_t, std::string, uint32_t>;

inline std::string NBBenchUpperText(const CNBString& text) {
    std::string upper(text.GetText(), static_cast<size_t>(text.GetLength()));
    Cp1252ToUpperBytes(upper.data(), upper.size(), upper.data());
    return upper;
}

// The keys of the field's column for every row in the list's order: the
// summary's text, the priority's pop-up order, or the status's state order
// and assignees' names (any other field).
inline std::vector<CNBBenchSortKey> NBBenchSortKeys(const CNBRecordList& list,
                                                    const CNBLookup& lookup,
                                                    const CWorkflow* workflow, int32_t field) {
    int32_t column = 1;
    while (column < list.GetColumnCount() && list.GetColumnKey(column) != field) {
        ++column;
    }
    std::vector<CNBBenchSortKey> keys;
    keys.reserve(static_cast<size_t>(list.GetRowCount()));
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        const CNBRecordListCell* cell = nullptr;
        list.GetCell(row, column, &cell, nullptr);
        if (field == kBenchSortFieldSummary) {
            keys.emplace_back(0, NBBenchUpperText(*cell->GetObject<CNBString>()), id);
        } else if (field == kBenchSortFieldPriority) {
            const auto* item = dynamic_cast<const CFieldItemName*>(
                lookup.FindItem(NBKindCode("prio"), cell->GetValue()));
            keys.emplace_back(item ? item->GetOrder() : -1, std::string(), id);
        } else {
            const auto* status = cell->GetObject<CNBDefectStatusColumn>();
            const auto* definition =
                workflow ? workflow->FindStateDefinition(status->GetStateId()) : nullptr;
            CNBFieldValue value;
            auto ids = std::make_unique<CNBIdListValue>();
            ids->m_ids.CopyFrom(status->GetAssignedTo());
            value.m_pObject = std::move(ids);
            CNBString names;
            lookup.GetItemText(names, value, kRecordListKindIdArray, false);
            keys.emplace_back(definition ? definition->GetOrder() : -1, NBBenchUpperText(names),
                              id);
        }
    }
    return keys;
}

// The baseline's loop: std::sort of a fresh copy of the keys made, the copy
// untimed.
inline void NBRunStdSortOfKeys(benchmark::State& state, const std::vector<CNBBenchSortKey>& made) {
    std::vector<CNBBenchSortKey> keys;
    for (auto _ : state) {
        state.PauseTiming();
        keys = made;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::ClobberMemory();
    }
}
