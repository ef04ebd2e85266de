// The client's sort of a list window's 100,000 rows by 10 columns
// (record_list_fixture) by one column, the id column breaking ties:
// - column 0: the summary, texts without case;
// - column 1: the priority ('prio'), by the pop-up list's order;
// - column 2: the status, by the workflow's state order and then the
//   assigned users' names.
// BM_SortRecordList: each sort builds its keys (the lookup asked once per
// row) and moves the rows. Baseline BM_Baseline_StdSort: std::sort of a std::vector holding the
// same keys (upper-cased text, item order, state order and names text, each
// with the id), made before the run. Goal: within 2x of the baseline.
// Every iteration starts from the fixture's order (restored untimed). The
// heap keeps freed blocks as the client's does (32 MiB thresholds), so the
// figures do not measure the system handing the same pages back each time.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/record_list_fixture.h"
#include "bench/record_list_sort_keys.h"
#include "client/shell/record_list_sort.h"
#include "common/codepage.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kFieldSummary = 7;
constexpr int32_t kFieldPriority = 12;
constexpr int32_t kFieldStatus = 100;

const bool g_bClientHeap = [] {
    constexpr int kClientHeapThreshold = 32 << 20;
    return mallopt(M_MMAP_THRESHOLD, kClientHeapThreshold) == 1 &&
           mallopt(M_TRIM_THRESHOLD, kClientHeapThreshold) == 1;
}();

// A project for the fixture's values: states 1 to 4 (0 names none), users 1
// to 299, priorities 1 to 3 placed against their ids.
struct SortBenchProject {
    CWorkflowBuilder workflow;
    CNBLookup lookup;
    CNBRecordList list;

    SortBenchProject() {
        const char* states[] = {"Open", "Assigned", "Fixed", "Closed"};
        for (int32_t id = 1; id <= 4; ++id) {
            workflow.State(id, states[id - 1]);
        }
        lookup.SetWorkflow(&workflow.Workflow());
        auto* users = new CUserList;
        for (int32_t id = 1; id < 300; ++id) {
            auto* user = new CUser;
            user->SetRecordID(id);
            CNBString first;
            first.Format(32, "User%03d", (id * 37) % 300);
            user->SetFirstName(first.GetText());
            user->SetLastName("Tester");
            users->AddItem(user);
        }
        lookup.SetList(kItemKindUser, users, true);
        auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
        priorities->AddNewItem("High", 3, 1);
        priorities->AddNewItem("Medium", 1, 2);
        priorities->AddNewItem("Low", 2, 3);
        lookup.SetList(NBKindCode("prio"), priorities, true);
        FillBenchRecordList(list, kRows);
    }
};

SortBenchProject& Project() {
    static SortBenchProject project;
    return project;
}

int32_t FieldOf(const benchmark::State& state) {
    const int32_t fields[] = {kFieldSummary, kFieldPriority, kFieldStatus};
    return fields[state.range(0)];
}

void RestoreOrder(CNBRecordList& list, const CNBLookup& lookup) {
    list.SetPrimarySortField(1);
    SortRecordList(&list, &lookup);
}

void BM_SortRecordList(benchmark::State& state) {
    benchmark::DoNotOptimize(g_bClientHeap);
    SortBenchProject& project = Project();
    const int32_t field = FieldOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        RestoreOrder(project.list, project.lookup);
        project.list.SetPrimarySortField(field);
        state.ResumeTiming();
        SortRecordList(&project.list, &project.lookup);
        benchmark::ClobberMemory();
    }
    RestoreOrder(project.list, project.lookup);
}

// The keys of the column for every row in the fixture's order, as the sort
// compares them.
std::vector<CNBBenchSortKey> BaselineKeys(int32_t field) {
    SortBenchProject& project = Project();
    RestoreOrder(project.list, project.lookup);
    return NBBenchSortKeys(project.list, project.lookup, &project.workflow.Workflow(), field);
}

void BM_Baseline_StdSort(benchmark::State& state) {
    const std::vector<CNBBenchSortKey> made = BaselineKeys(FieldOf(state));
    NBRunStdSortOfKeys(state, made);
}

void Columns(benchmark::internal::Benchmark* b) {
    b->ArgName("column")->Arg(0)->Arg(1)->Arg(2)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SortRecordList)->Apply(Columns);
BENCHMARK(BM_Baseline_StdSort)->Apply(Columns);

}  // namespace
