// 100,000 synthetic issues of one project (five priorities whose item orders
// differ from their ids, three workflow states, one or two assigned users,
// summaries with shared prefixes), the same data in every run:
// - BM_DefectListSort/<key>: the issue list sorted by one key (ties by record
//   id) the way a list window sorts it, from keys built once per sort:
//   6 status (state order, then the assigned users' names), 5 priority (item
//   order) and 2 summary (without case).
// - BM_DefectListSortTwoFields/<key>/<then>: the same with a secondary
//   field, as a report sorts: 1/2 number (never ties) then summary, 5/2
//   priority (always ties) then summary.
// - BM_DefectListSortPerPair/<key>, BM_DefectListSortPerPairTwoFields/<key>/
//   <then>: the list's own sort with the per-pair comparison
//   (CDefectList::CompareValues, lookups in every comparison), the way the
//   list sorted before the keys; same order, so the ratio is what the keys
//   save.
// - BM_Baseline_StableSort/<key>: the same pointers in the same starting
//   order sorted by std::stable_sort with the very same comparison, so the
//   ratio is what the list's own sort costs over a library merge sort.
// - BM_DefectListWrite: the list-window cells of five columns (number,
//   summary cut to 40, priority, status, date entered) of every issue
//   written into one message.
// - BM_Baseline_FlatCopy: the same number of bytes copied into a fresh
//   block, the floor for moving those bytes at all.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/lookup_test_support.h"

namespace {

constexpr int32_t kIssues = 100000;
constexpr int32_t kListColumns[] = {1, 2, 5, 6, 27};
constexpr int32_t kSummaryWidth = 40;

struct Project {
    nb_lookup_test::NBTestProject project;
    std::vector<std::unique_ptr<CDefect>> issues;
    std::vector<CItemToZaziz*> order;

    Project() {
        // Orders 3 1 5 2 4 for ids 1..5.
        auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
        const char* names[] = {"P-a", "P-b", "P-c", "P-d", "P-e"};
        const int32_t orders[] = {3, 1, 5, 2, 4};
        for (int32_t id = 1; id <= 5; ++id) {
            priorities->AddNewItem(names[id - 1], orders[id - 1], id);
        }
        project.lookup.SetList(NBKindCode("prio"), priorities, true);

        std::mt19937 random(42);
        const char* words[] = {"Crash", "crash", "Hang", "Slow", "Wrong", "Missing"};
        issues.reserve(kIssues);
        for (int32_t i = 1; i <= kIssues; ++i) {
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(i);
            issue->SetDefectNum(i);
            issue->SetPriorityID(static_cast<int32_t>(random() % 5) + 1);
            issue->SetCurrentState(static_cast<int32_t>(random() % 3) + 1);
            std::string summary = words[random() % 6];
            summary += " when saving report number " + std::to_string(random() % 5000);
            issue->SetSummary(summary.c_str());
            issue->SetDateEntered(CHVDate(2024, static_cast<int16_t>(random() % 12 + 1),
                                          static_cast<int16_t>(random() % 28 + 1)));
            CAdvDynamicArray users(4);
            users.AppendItem(static_cast<int32_t>(random() % 4) + 1);
            if (random() % 3 == 0) {
                users.AppendItem(static_cast<int32_t>(random() % 4) + 1);
            }
            issue->SetAssignedUsers(users);
            issues.push_back(std::move(issue));
        }
        // A shuffled starting order, the same for both sorts.
        for (auto& issue : issues) {
            order.push_back(issue.get());
        }
        std::shuffle(order.begin(), order.end(), random);
    }

    // A non-owning list of the issues in the starting order.
    void Fill(CDefectList& list, int32_t key, int32_t then) const {
        list.SetOwnsItems(false);
        list.SetPrimarySortField(key);
        list.SetSecondarySortField(then);
        list.Reserve(kIssues);
        for (CItemToZaziz* issue : order) {
            list.AppendItem(reinterpret_cast<ListValue>(issue));
        }
    }
};

Project& TheProject() {
    static Project project;
    return project;
}

void SortKeyed(benchmark::State& state, int32_t key, int32_t then) {
    Project& data = TheProject();
    for (auto _ : state) {
        state.PauseTiming();
        CDefectList list;
        data.Fill(list, key, then);
        state.ResumeTiming();
        list.SortWithLookup(&data.project.lookup);
        benchmark::DoNotOptimize(list.GetItemAt(1));
        state.PauseTiming();
        list.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kIssues);
}

int32_t ComparePerPair(ListValue a, ListValue b, void* list) {
    return static_cast<const CDefectList*>(list)->CompareValues(a, b);
}

void SortPerPair(benchmark::State& state, int32_t key, int32_t then) {
    Project& data = TheProject();
    for (auto _ : state) {
        state.PauseTiming();
        CDefectList list;
        data.Fill(list, key, then);
        list.SetLookup(&data.project.lookup);
        state.ResumeTiming();
        list.SortBy(&ComparePerPair, &list);
        benchmark::DoNotOptimize(list.GetItemAt(1));
        state.PauseTiming();
        list.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kIssues);
}

void BM_DefectListSort(benchmark::State& state) {
    SortKeyed(state, static_cast<int32_t>(state.range(0)), -1);
}

void BM_DefectListSortPerPair(benchmark::State& state) {
    SortPerPair(state, static_cast<int32_t>(state.range(0)), -1);
}

void BM_DefectListSortTwoFields(benchmark::State& state) {
    SortKeyed(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}

void BM_DefectListSortPerPairTwoFields(benchmark::State& state) {
    SortPerPair(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}

void BM_Baseline_StableSort(benchmark::State& state) {
    Project& data = TheProject();
    const auto key = static_cast<int32_t>(state.range(0));
    CDefectList comparer;
    comparer.SetPrimarySortField(key);
    comparer.SetSecondarySortField(-1);
    comparer.SetLookup(&data.project.lookup);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CItemToZaziz*> items = data.order;
        state.ResumeTiming();
        std::stable_sort(items.begin(), items.end(), [&](CItemToZaziz* a, CItemToZaziz* b) {
            return comparer.CompareValues(reinterpret_cast<ListValue>(a),
                                          reinterpret_cast<ListValue>(b)) < 0;
        });
        benchmark::DoNotOptimize(items.front());
    }
    state.SetItemsProcessed(state.iterations() * kIssues);
}

int64_t WriteCells(Project& data, CNBReqBuffer& buffer) {
    buffer.Reset();
    int32_t kind = 0;
    for (const auto& issue : data.issues) {
        for (int32_t column : kListColumns) {
            issue->WriteFieldValueToReqBuffer(column, buffer, kind, &data.project.lookup,
                                              kSummaryWidth);
        }
    }
    return buffer.GetLength();
}

void BM_DefectListWrite(benchmark::State& state) {
    Project& data = TheProject();
    CNBReqBuffer buffer;
    buffer.SetGrowthStep(4096);
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteCells(data, buffer);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kIssues);
}

void BM_Baseline_FlatCopy(benchmark::State& state) {
    Project& data = TheProject();
    CNBReqBuffer written;
    const int64_t bytes = WriteCells(data, written);
    for (auto _ : state) {
        std::vector<uint8_t> copy(static_cast<size_t>(bytes));
        std::memcpy(copy.data(), written.GetData(), static_cast<size_t>(bytes));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kIssues);
}

}  // namespace

BENCHMARK(BM_DefectListSort)->Arg(6)->Arg(5)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefectListSortPerPair)->Arg(6)->Arg(5)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefectListSortTwoFields)->Args({1, 2})->Args({5, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefectListSortPerPairTwoFields)
    ->Args({1, 2})
    ->Args({5, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StableSort)->Arg(6)->Arg(5)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefectListWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_FlatCopy)->Unit(benchmark::kMillisecond);
