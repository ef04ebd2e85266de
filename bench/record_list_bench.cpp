// A list window's record list of 10,000 and 100,000 rows by 10 columns (id, summary,
// status, state code, hours, two dates, assigned ids, custom value, flag)
// through the wire form:
// - BM_RecordListWrite: written into a fresh CNBReqBuffer with the list
//   responses' growth step of 4096 bytes, pre-sized by EstimateWireSize.
// - BM_RecordListRead: read back from that message into a fresh list (every
//   object cell made and owned by its row).
// - BM_RecordListRoundTrip: both.
// Baseline BM_Baseline_FlatCopy: the same number of bytes copied into a
// fresh block, the floor for moving the list's bytes at all; and
// BM_Baseline_SameAllocations: the reader's heap blocks per row (the four
// objects and the byte blocks inside them) allocated, filled
// from the message and freed with no parsing, the floor for any reader that
// makes one object per object cell.
// Each reports bytes per second over the message's body and the heap
// allocations per row.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"

namespace {
std::atomic<int64_t> g_nAllocations{0};
}  // namespace

// Counted, so the figures show what the reader allocates per row. gcc sees
// the replaced delete inlined beside the library's new and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int16_t kMaxTextLength = 60;

std::unique_ptr<CNBRecordList> MakeList(int32_t rows) {
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(kItemKindDefect);
    list->SetMaxTextLength(kMaxTextLength);
    list->AddColumn(1, 1);
    list->AddColumn(7, kRecordListKindText);
    list->AddColumn(100, kRecordListKindStatus);
    list->AddColumn(12, NBKindCode("prio"));
    list->AddColumn(40, kRecordListKindDouble);
    list->AddColumn(25, kRecordListKindDate);
    list->AddColumn(26, kRecordListKindDateTime);
    list->AddColumn(60, kRecordListKindIdArray);
    list->AddColumn(301, kRecordListKindCustom);
    list->AddColumn(30, kRecordListKindFlag);
    list->ReserveRows(rows);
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
        list->AddRow(id, 0, std::move(cells), true, 0, 0);
    }
    return list;
}

// One list and one message per row count, made on first use.
const CNBRecordList& SharedList(int32_t rows) {
    static std::map<int32_t, std::unique_ptr<CNBRecordList>> lists;
    auto& list = lists[rows];
    if (!list) {
        list = MakeList(rows);
    }
    return *list;
}

void WriteList(const CNBRecordList& list, CNBReqBuffer& buffer) {
    buffer.SetGrowthStep(4096);
    buffer.EnsureSize(CNBReqBuffer::kHeaderSize + list.EstimateWireSize(), true);
    list.WriteToReqBuffer(buffer);
}

const CNBReqBuffer& SharedMessage(int32_t rows) {
    static std::map<int32_t, std::unique_ptr<CNBReqBuffer>> messages;
    auto& buffer = messages[rows];
    if (!buffer) {
        buffer = std::make_unique<CNBReqBuffer>();
        WriteList(SharedList(rows), *buffer);
    }
    return *buffer;
}

int64_t BodyBytes(int32_t rows) {
    return SharedMessage(rows).GetLength() - CNBReqBuffer::kHeaderSize;
}

int32_t Rows(const benchmark::State& state) {
    return static_cast<int32_t>(state.range(0));
}

void Report(benchmark::State& state, int64_t allocationsBefore) {
    const int32_t rows = Rows(state);
    state.SetBytesProcessed(state.iterations() * BodyBytes(rows));
    const int64_t allocations = g_nAllocations.load() - allocationsBefore;
    state.counters["allocs_per_row"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * rows);
    state.counters["body_MB"] = static_cast<double>(BodyBytes(rows)) / 1e6;
    state.counters["estimate_MB"] = static_cast<double>(SharedList(rows).EstimateWireSize()) / 1e6;
}

// A list window's list and a large one. Warmed up first: a 100,000-row
// list's first pass faults in some 80 MB of fresh pages, which would be the
// only pass timed and would measure the machine's page faults, not the code.
void RowCounts(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
}

void BM_RecordListWrite(benchmark::State& state) {
    const CNBRecordList& list = SharedList(Rows(state));
    const int64_t allocationsBefore = g_nAllocations.load();
    for (auto _ : state) {
        CNBReqBuffer buffer;
        WriteList(list, buffer);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    Report(state, allocationsBefore);
}
BENCHMARK(BM_RecordListWrite)->Apply(RowCounts);

void BM_RecordListRead(benchmark::State& state) {
    CNBReqBuffer buffer;
    const CNBReqBuffer& message = SharedMessage(Rows(state));
    buffer.AppendBytes(message.GetData() + CNBReqBuffer::kHeaderSize,
                       static_cast<int32_t>(BodyBytes(Rows(state))));
    const int64_t allocationsBefore = g_nAllocations.load();
    for (auto _ : state) {
        buffer.RewindToBody();
        CNBRecordList list;
        if (!list.ReadFromReqBuffer(buffer)) {
            state.SkipWithError("read refused");
            break;
        }
        benchmark::DoNotOptimize(list.GetRowCount());
    }
    Report(state, allocationsBefore);
}
BENCHMARK(BM_RecordListRead)->Apply(RowCounts);

void BM_RecordListRoundTrip(benchmark::State& state) {
    const CNBRecordList& list = SharedList(Rows(state));
    const int64_t allocationsBefore = g_nAllocations.load();
    for (auto _ : state) {
        CNBReqBuffer buffer;
        WriteList(list, buffer);
        buffer.RewindToBody();
        CNBRecordList copy;
        copy.ReadFromReqBuffer(buffer);
        benchmark::DoNotOptimize(copy.GetRowCount());
    }
    Report(state, allocationsBefore);
}
BENCHMARK(BM_RecordListRoundTrip)->Apply(RowCounts);

void BM_Baseline_FlatCopy(benchmark::State& state) {
    const CNBReqBuffer& message = SharedMessage(Rows(state));
    const auto n = static_cast<size_t>(message.GetLength());
    const int64_t allocationsBefore = g_nAllocations.load();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[n]);
        std::memcpy(block.get(), message.GetData(), n);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
    Report(state, allocationsBefore);
}
BENCHMARK(BM_Baseline_FlatCopy)->Apply(RowCounts);

void BM_Baseline_SameAllocations(benchmark::State& state) {
    const CNBReqBuffer& message = SharedMessage(Rows(state));
    const uint8_t* bytes = message.GetData() + CNBReqBuffer::kHeaderSize;
    const int32_t rows = Rows(state);
    const auto bodyBytes = static_cast<size_t>(BodyBytes(rows));
    // new: text, status, id array, custom value; malloc: the text's bytes,
    // the two arrays' items and the custom value's bytes.
    const size_t newSizes[] = {sizeof(CNBString), sizeof(CNBDefectStatusColumn),
                               sizeof(CAdvDynamicArray), sizeof(CNBCustomFieldColumn)};
    const size_t mallocSizes[] = {56, 4, 8, 11};
    const int64_t allocationsBefore = g_nAllocations.load();
    for (auto _ : state) {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        std::vector<void*> raw;
        blocks.reserve(static_cast<size_t>(rows) * 4);
        raw.reserve(static_cast<size_t>(rows) * 4);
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
    Report(state, allocationsBefore);
}
BENCHMARK(BM_Baseline_SameAllocations)->Apply(RowCounts);

}  // namespace
