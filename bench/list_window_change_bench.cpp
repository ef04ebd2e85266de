// The issue list window of 100,000 rows (record_list_fixture.h) with 10,000
// rows selected, offscreen, taking a change list of 1,000 notifications
// (code 2) the way the server's notices reach it:
// - BM_ApplyChangeList: the rows removed in one pass, their fetch answered
//   from a prepared answer (read from its bytes as a received answer is),
//   merged into the list data, the list sorted and refilled, the selection
//   taken again. The list comes back to the same rows each time.
// - BM_Baseline_MapAndSort: a std::unordered_map of the 100,000 ids erasing
//   and inserting the same 1,000 ids, then std::sort of 100,000 integer
//   keys. Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_fixture.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/wire/backend.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/column_attribute.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "platform/process/heap_policy.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kChanged = 1000;
constexpr int32_t kSelected = 10000;

const bool g_bClientHeap = NBKeepClientHeapWarm();

// The changed ids: every 100th row.
int32_t ChangedId(int32_t i) {
    return 1 + i * (kRows / kChanged);
}

std::unique_ptr<CNBReqBuffer> PreparedAnswer() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kChanged; ++i) {
        ids.push_back(ChangedId(i));
    }
    return NBPreparedRowsAnswer(kRows, ids);
}

struct SChangeBench {
    nb_lookup_test::NBTestProject project;
    CPreparedListBackend backend{PreparedAnswer()};
    CNBBenchFrame frame;
    std::unique_ptr<CPreparedListDocument> document;
    nb_list_window_test::CTestListWindow* window = nullptr;
    CChangeNotificationList changes;

    SChangeBench() {
        document = std::make_unique<CPreparedListDocument>(project.lookup, &backend,
                                                           std::vector<int32_t>{1, 7, 100, 12});
        nb_list_window_test::NBRegisterTestListWindows();
        nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
            FillBenchRecordList(list, kRows);
        });
        window = new nb_list_window_test::CTestListWindow(
            kItemKindDefect, "Issues", nb_list_window_test::kTestDefectListTemplate, "");
        CAdvDynamicArray selected(4);
        for (int32_t id = 1; id <= kSelected; ++id) {
            selected.AppendItem(static_cast<ListValue>(id * (kRows / kSelected)));
        }
        NBShowBenchListWindow(*window, *document, selected);
        for (int32_t i = 0; i < kChanged; ++i) {
            changes.Append(std::make_unique<CChangeNotification>(ChangedId(i), kItemKindDefect,
                                                                 kChangeChanged));
        }
    }
};

SChangeBench& Bench() {
    static SChangeBench* bench = new SChangeBench;
    return *bench;
}

void BM_ApplyChangeList(benchmark::State& state) {
    SChangeBench& bench = Bench();
    for (auto _ : state) {
        bench.window->ApplyChangeList(bench.changes);
    }
    const CNBRecordList* rows = bench.window->m_view.m_list.GetRecordList();
    if (rows == nullptr || rows->GetRowCount() != kRows ||
        bench.window->GetSelectedCount() != kSelected) {
        state.SkipWithError("the rows or the selection did not come back");
    }
}

void BM_Baseline_MapAndSort(benchmark::State& state) {
    SNBBaselineRows baseline(kRows);
    std::unordered_map<int32_t, int32_t>& rows = baseline.rows;
    const std::vector<int32_t>& keys = baseline.keys;
    std::vector<int32_t> sorted;
    for (auto _ : state) {
        for (int32_t i = 0; i < kChanged; ++i) {
            rows.erase(ChangedId(i));
        }
        for (int32_t i = 0; i < kChanged; ++i) {
            rows.emplace(ChangedId(i), ChangedId(i));
        }
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}

BENCHMARK(BM_ApplyChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MapAndSort)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    (void)g_bClientHeap;
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); },
        [&runs] {
            runs.Ratio("list_window_change_bench", "change_list_of_map_and_sort",
                       runs.RealSeconds("BM_ApplyChangeList"),
                       runs.RealSeconds("BM_Baseline_MapAndSort"), "<=", 2);
        },
        &runs);
}
