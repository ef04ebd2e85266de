// USortedList against std::vector doing the same work:
// - AddSorted of 100k values vs vector::insert at upper_bound (the same
//   "after its equals" position);
// - Shell sort (SortBy, Sort) of 100k entries vs std::stable_sort of a vector
//   holding the same values, with the same compare function.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/db_record.h"
#include "common/sorted_list.h"

namespace {

constexpr int32_t kCount = 100'000;

const std::vector<ListValue>& GetValues() {
    static const std::vector<ListValue> values = [] {
        std::vector<ListValue> v;
        v.reserve(kCount);
        std::mt19937 rng(4242);
        for (int32_t i = 0; i < kCount; ++i) {
            v.push_back(static_cast<ListValue>(rng()));
        }
        return v;
    }();
    return values;
}

// Records with random orders (some equal), and their pointers as list values.
struct Records {
    std::vector<std::unique_ptr<COrderedItemWithDBRecordID>> items;
    std::vector<ListValue> values;
};

const Records& GetRecords() {
    static const Records records = [] {
        Records r;
        std::mt19937 rng(777);
        std::uniform_int_distribution<int32_t> order(1, kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            auto item = std::make_unique<COrderedItemWithDBRecordID>();
            item->SetRecordID(i + 1);
            item->SetOrder(order(rng));
            r.values.push_back(reinterpret_cast<ListValue>(item.get()));
            r.items.push_back(std::move(item));
        }
        return r;
    }();
    return records;
}

// USortedList compares its values as unsigned 32-bit numbers; so does the baseline.
bool LessAsUint32(ListValue a, ListValue b) {
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

int32_t CompareOrderValues(ListValue a, ListValue b, void* /*userData*/) {
    return CompareByOrderField(reinterpret_cast<const COrderedItemWithDBRecordID*>(a),
                               reinterpret_cast<const COrderedItemWithDBRecordID*>(b));
}

// A list holding `values`, to be refilled before each sort.
std::unique_ptr<USortedList> MakeList(const std::vector<ListValue>& values) {
    auto list = std::make_unique<USortedList>();
    list->Reserve(static_cast<uint32_t>(values.size()));
    for (ListValue v : values) {
        list->AppendItem(v);
    }
    return list;
}

// Puts the unsorted values back with one memcpy, the same cost as the
// baseline's vector copy, so the timed difference is the sort alone.
void Refill(USortedList& list, const std::vector<ListValue>& values) {
    std::memcpy(list.ItemAddress(1), values.data(), values.size() * sizeof(ListValue));
}

// ---- AddSorted --------------------------------------------------------------

void BM_SortedList_AddSorted(benchmark::State& state) {
    const std::vector<ListValue>& values = GetValues();
    for (auto _ : state) {
        USortedList list;
        for (ListValue v : values) {
            list.AddSorted(v);
        }
        benchmark::DoNotOptimize(list.ItemAddress(1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortedList_AddSorted)->Unit(benchmark::kMillisecond);

void BM_Baseline_VectorInsertUpperBound_AddSorted(benchmark::State& state) {
    const std::vector<ListValue>& values = GetValues();
    for (auto _ : state) {
        std::vector<ListValue> list;
        for (ListValue v : values) {
            list.insert(std::upper_bound(list.begin(), list.end(), v, LessAsUint32), v);
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Baseline_VectorInsertUpperBound_AddSorted)->Unit(benchmark::kMillisecond);

// ---- SortBy of records by their order field ----------------------------------

void BM_SortedList_SortBy_Records(benchmark::State& state) {
    const std::vector<ListValue>& values = GetRecords().values;
    std::unique_ptr<USortedList> list = MakeList(values);
    for (auto _ : state) {
        Refill(*list, values);
        list->SortBy(&CompareOrderValues, nullptr);
        benchmark::DoNotOptimize(list->ItemAddress(1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortedList_SortBy_Records)->Unit(benchmark::kMillisecond);

void BM_Baseline_StableSort_Records(benchmark::State& state) {
    const std::vector<ListValue>& values = GetRecords().values;
    std::vector<ListValue> list(values.size());
    for (auto _ : state) {
        std::copy(values.begin(), values.end(), list.begin());
        std::stable_sort(list.begin(), list.end(), [](ListValue a, ListValue b) {
            return CompareOrderValues(a, b, nullptr) < 0;
        });
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Baseline_StableSort_Records)->Unit(benchmark::kMillisecond);

// ---- Sort of plain values by the list's own CompareValues ---------------------

void BM_SortedList_Sort_Values(benchmark::State& state) {
    const std::vector<ListValue>& values = GetValues();
    std::unique_ptr<USortedList> list = MakeList(values);
    for (auto _ : state) {
        Refill(*list, values);
        list->Sort();
        benchmark::DoNotOptimize(list->ItemAddress(1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortedList_Sort_Values)->Unit(benchmark::kMillisecond);

void BM_Baseline_StableSort_Values(benchmark::State& state) {
    const std::vector<ListValue>& values = GetValues();
    std::vector<ListValue> list(values.size());
    for (auto _ : state) {
        std::copy(values.begin(), values.end(), list.begin());
        std::stable_sort(list.begin(), list.end(), LessAsUint32);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Baseline_StableSort_Values)->Unit(benchmark::kMillisecond);

}  // namespace
