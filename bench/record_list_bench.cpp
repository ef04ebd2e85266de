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
#include "bench/record_list_fixture.h"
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

std::unique_ptr<CNBRecordList> MakeList(int32_t rows) {
    auto list = std::make_unique<CNBRecordList>();
    FillBenchRecordList(*list, rows);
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
    const int64_t allocationsBefore = g_nAllocations.load();
    RunSameAllocations(state, bytes, static_cast<size_t>(BodyBytes(rows)), rows);
    Report(state, allocationsBefore);
}
BENCHMARK(BM_Baseline_SameAllocations)->Apply(RowCounts);

}  // namespace
