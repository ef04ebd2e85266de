// Filling a pop-up with user names in sorted order, the way the lookup's user
// pop-ups do, against sorting once:
// - BM_DropdownAddItemsSorted: every name gathered in a CNBSortedItems in
//   random order, then CNBDropdownData::AddItemsSorted (one stable sort);
// - BM_BaselineVectorSort: the same pairs appended to a vector and put in
//   order by one std::stable_sort with the same case-blind compare (the floor);
// - BM_DropdownAddItemSorted: AddItemSorted of each name in turn (bisection,
//   then an insertion that moves the later items), which grows with the
//   square; run to 40k only.
// Sizes 10k, 40k and 160k show how each grows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "common/compare.h"
#include "common/dropdown_data.h"

namespace {

using Names = std::vector<std::pair<int32_t, std::string>>;

// "Lastname, Firstname" from syllables, shuffled; the same list in every run.
const Names& GetNames(int32_t count) {
    static std::vector<std::pair<int32_t, Names>> cache;
    for (const auto& entry : cache) {
        if (entry.first == count) {
            return entry.second;
        }
    }
    std::mt19937 rng(20261215);
    auto word = [&rng] { return NBBenchNameWord(rng); };
    Names names;
    names.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        names.emplace_back(i + 1, word() + ", " + word());
    }
    std::shuffle(names.begin(), names.end(), rng);
    cache.emplace_back(count, std::move(names));
    return cache.back().second;
}

bool LessNoCase(const std::pair<int32_t, std::string>& a,
                const std::pair<int32_t, std::string>& b) {
    return CompareTextsNoCase(a.second.c_str(), b.second.c_str()) < 0;
}

void BM_DropdownAddItemSorted(benchmark::State& state) {
    const Names& names = GetNames(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        CNBDropdownData dropdown;
        for (const auto& [id, text] : names) {
            dropdown.AddItemSorted(id, text.c_str());
        }
        benchmark::DoNotOptimize(dropdown.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_BaselineVectorSort(benchmark::State& state) {
    const Names& names = GetNames(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        Names sorted;
        for (const auto& entry : names) {
            sorted.push_back(entry);
        }
        std::stable_sort(sorted.begin(), sorted.end(), LessNoCase);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_DropdownAddItemsSorted(benchmark::State& state) {
    const Names& names = GetNames(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        CNBDropdownData dropdown;
        CNBSortedItems items;
        for (const auto& [id, text] : names) {
            items.Add(id, text.c_str());
        }
        dropdown.AddItemsSorted(items);
        benchmark::DoNotOptimize(dropdown.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_DropdownAddItemsSorted)->Arg(10000)->Arg(40000)->Arg(160000)->Complexity();
BENCHMARK(BM_BaselineVectorSort)->Arg(10000)->Arg(40000)->Arg(160000)->Complexity();
BENCHMARK(BM_DropdownAddItemSorted)->Arg(10000)->Arg(40000)->Complexity();
