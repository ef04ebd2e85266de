#pragma once
// The list window of the record-list benchmarks, made the same way in every
// run: 10 columns (id, summary, status, state code, hours, two dates,
// assigned ids, custom value, flag), one object cell of each object kind per
// row; and the floor of any reader that makes one object per object cell.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"

inline constexpr int16_t kBenchMaxTextLength = 60;

inline void FillBenchRecordList(CNBRecordList& list, int32_t rows) {
    list.SetRecordType(kItemKindDefect);
    list.SetMaxTextLength(kBenchMaxTextLength);
    list.AddColumn(1, 1);
    list.AddColumn(7, kRecordListKindText);
    list.AddColumn(100, kRecordListKindStatus);
    list.AddColumn(12, NBKindCode("prio"));
    list.AddColumn(40, kRecordListKindDouble);
    list.AddColumn(25, kRecordListKindDate);
    list.AddColumn(26, kRecordListKindDateTime);
    list.AddColumn(60, kRecordListKindIdArray);
    list.AddColumn(301, kRecordListKindCustom);
    list.AddColumn(30, kRecordListKindFlag);
    list.ReserveRows(rows);
    CHVDate date(2024, 3, 5);
    CHVDateTime when;
    when.SetDateTime(2024, 3, 5, 13, 4, 5);
    for (int32_t id = 1; id <= rows; ++id) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->reserve(10);
        cells->push_back(CNBRecordListCell::FromValue(id));
        CNBString summary;
        summary.Format(96, "Saving a report with %d columns loses the sort order", id % 97);
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summary)));
        auto status = std::make_unique<CNBDefectStatusColumn>();
        status->SetStateId(id % 5);
        status->GetAssignedTo().AddUnique(id % 300);
        cells->push_back(CNBRecordListCell::Own(std::move(status)));
        cells->push_back(CNBRecordListCell::FromValue(id % 4));
        cells->push_back(CNBRecordListCell::FromDouble(id * 0.25));
        cells->push_back(CNBRecordListCell::FromDate(date));
        cells->push_back(CNBRecordListCell::FromDateTime(when));
        auto ids = std::make_unique<CAdvDynamicArray>(4);
        ids->AddUnique(id % 11);
        ids->AddUnique(id % 13 + 20);
        cells->push_back(CNBRecordListCell::Own(std::move(ids)));
        auto custom = std::make_unique<CNBCustomFieldColumn>();
        custom->SetRecordType(kItemKindDefect);
        custom->SetFieldKey(301);
        custom->SetValueText("Windows 11");
        cells->push_back(CNBRecordListCell::Own(std::move(custom)));
        cells->push_back(CNBRecordListCell::FromValue(id & 1));
        list.AddRow(id, 0, std::move(cells), true, 0, 0);
    }
}

// Per row the reader's heap blocks for the list of FillBenchRecordList (the
// four objects and the byte blocks inside them), allocated, filled from the
// message's bytes and freed, with no parsing.
inline void RunSameAllocations(benchmark::State& state, const uint8_t* bytes, size_t bodyBytes,
                               int32_t rows) {
    // new: text, status, id array, custom value; malloc: the text's bytes,
    // the two arrays' items and the custom value's bytes.
    const size_t newSizes[] = {sizeof(CNBString), sizeof(CNBDefectStatusColumn),
                               sizeof(CAdvDynamicArray), sizeof(CNBCustomFieldColumn)};
    const size_t mallocSizes[] = {56, 4, 8, 11};
    const auto blocksPerRow = static_cast<size_t>(rows) * 4;
    for (auto _ : state) {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        std::vector<void*> raw;
        blocks.reserve(blocksPerRow);
        raw.reserve(blocksPerRow);
        size_t at = 0;
        for (int32_t row = 0; row < rows; ++row) {
            for (size_t n : newSizes) {
                blocks.emplace_back(new uint8_t[n]);
                const size_t take = std::min(n, bodyBytes - at);
                std::memcpy(blocks.back().get(), bytes + at, take);
                at = (at + take) % bodyBytes;
            }
            for (size_t n : mallocSizes) {
                raw.push_back(std::malloc(n));
                std::memcpy(raw.back(), bytes + at, std::min(n, bodyBytes - at));
                at = (at + n) % bodyBytes;
            }
        }
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : raw) {
            std::free(p);
        }
    }
}
