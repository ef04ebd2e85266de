// The workbook, offscreen:
// - BM_WorkbookChangeList: 100,000 rows (50,000 tasks, 50,000 issues with
//   negated ids), 500 selected, a change list of 1,000 entries of both kinds
//   (400 tasks and 400 issues changed, 100 tasks deleted, 100 issues
//   added); the re-read rows come from one prepared answer to one list
//   request, are merged, sorted and refilled, and the selection is taken
//   again.
// - BM_Baseline_WorkbookChangeList: std::unordered_map erase and insert of
//   the same row ids, std::sort of 100,000 precomputed keys and an
//   std::unordered_set reselection. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/prepared_list_backend.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/views/tasks/task_list_window.h"
#include "client/windows/lists/test_list_windows.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/record_list.h"
#include "platform/process/heap_policy.h"

namespace {

// Builds one offscreen task list over a prepared backend, applies the same change list to it in
// the timed loop, and times plain containers doing comparable work on the same ids. The id helpers
// feed the rows, the notifications, the prepared answer and the baseline, so these must agree on
// the ids. The fixture is built once and shared, so the window keeps its state from one iteration
// to the next. After the runs, main compares the two times.
constexpr int32_t kHalf = 50000;
constexpr int32_t kRows = 2 * kHalf;
constexpr int32_t kChanged = 400;
constexpr int32_t kDeleted = 100;
constexpr int32_t kAdded = 100;
constexpr int32_t kSelected = 500;

// The initializer runs during static initialization, so the heap policy is set before main builds
// the fixture.
const bool g_bClientHeap = NBKeepClientHeapWarm();

// Row ids: tasks 1..50,000, issues -1..-50,000.
int32_t ChangedTask(int32_t i) {
    // The step is 50000 / 400 = 125, so the ids run 1, 126, ... 49876 and stay within the task
    // range.
    return 1 + i * (kHalf / kChanged);
}
int32_t ChangedIssue(int32_t i) {
    // Offset 3 with the same step gives -3, -128, ... -49878.
    return -(3 + i * (kHalf / kChanged));
}
int32_t DeletedTask(int32_t i) {
    // Step 500 gives 60, 560, ... 49560. These leave 60 modulo 125 where changed tasks leave 1, so
    // no task is both changed and deleted.
    return 60 + i * (kHalf / kDeleted);
}
int32_t AddedIssue(int32_t i) {
    // Starts just past the filled issues, -50001 to -50100, so an added row cannot collide with an
    // existing one.
    return -(kHalf + 1 + i);
}
int32_t SelectedRow(int32_t i) {
    // Signs alternate: 11, -111, 211, ... -49911. Selected ids end in 11 and deleted ones in 60,
    // so no selected row is deleted and all 500 can be found again.
    return (i % 2 == 0 ? 1 : -1) * (11 + i * (kHalf / kSelected));
}

// A row of the workbook: status, type, summary and need-by date.
void AddWorkbookRow(CNBRecordList& list, int32_t id) {
    auto cells = std::make_unique<CNBRecordListCells>();
    // The four cells must follow the column order set in AddWorkbookColumns, since they are
    // matched by position and carry no column id.
    cells->reserve(4);
    cells->push_back(CNBRecordListCell::FromValue(id % 3 == 0 ? 3 : 2));
    cells->push_back(CNBRecordListCell::FromValue(id < 0 ? 1 : 2));
    CNBString summary;
    if (id < 0) {
        summary.Format(96, "#%d - Saving a report with %d columns loses the sort order", -id,
                       -id % 97);
    } else {
        summary.Format(96, "Check the printer settings of machine %d", id % 89);
    }
    cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summary)));
    cells->push_back(CNBRecordListCell::FromDate(CHVDate(2026, 1 + id % 12, 1 + id % 28)));
    list.AddRow(id, id % 7 == 0 ? CTaskListView::kTaskRowClosed : 0, std::move(cells), true, 0, 0);
}

void AddWorkbookColumns(CNBRecordList& list) {
    list.SetRecordType(kItemKindTask);
    list.AddColumn(1, 0);
    list.AddColumn(2, 0);
    list.AddColumn(4, kRecordListKindText);
    list.AddColumn(5, kRecordListKindDate);
}

void FillWorkbook(CNBRecordList& list) {
    AddWorkbookColumns(list);
    // Reserves 100,100 rows, leaving room for the added issues as well.
    list.ReserveRows(kRows + kAdded);
    for (int32_t id = 1; id <= kHalf; ++id) {
        AddWorkbookRow(list, id);
        AddWorkbookRow(list, -id);
    }
}

// The changed and added rows, as the one list request of the change list
// reads them back.
std::unique_ptr<CNBReqBuffer> ChangedWorkbookRows() {
    CNBRequestGetRecordListResp answer;
    CNBRecordList* rows = answer.GetOwnedRecordList();
    AddWorkbookColumns(*rows);
    // The answer holds 400 + 400 + 100 = 900 rows; deleted tasks have no row to read back.
    for (int32_t i = 0; i < kChanged; ++i) {
        AddWorkbookRow(*rows, ChangedTask(i));
        AddWorkbookRow(*rows, ChangedIssue(i));
    }
    for (int32_t i = 0; i < kAdded; ++i) {
        AddWorkbookRow(*rows, AddedIssue(i));
    }
    answer.m_nRowsSent = rows->GetRowCount();
    answer.m_nItemCount = rows->GetRowCount();
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    return buffer;
}

// Counts the list requests the change lists send.
class CCountingBackend : public CPreparedListBackend {
public:
    using CPreparedListBackend::CPreparedListBackend;
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override {
        ++m_nRequests;
        return CPreparedListBackend::TransactDefault(request, response, callback);
    }
    int64_t m_nRequests = 0;
};

struct SWorkbookBench {
    nb_lookup_test::NBTestProject project;
    CCountingBackend backend{ChangedWorkbookRows()};
    CNBBenchFrame frame;
    std::unique_ptr<CPreparedListDocument> document;
    CTaskListWindow* window = nullptr;
    CChangeNotificationList changes;

    SWorkbookBench() {
        document = std::make_unique<CPreparedListDocument>(
            project.lookup, &backend, std::vector<int32_t>{1, 2, 4, 5}, 90, kItemKindTask);
        NBRegisterTaskWindows();
        nb_list_window_test::NBSetTestListData(*document, kItemKindTask, FillWorkbook);
        window = new CTaskListWindow;
        CAdvDynamicArray selected(4);
        for (int32_t i = 0; i < kSelected; ++i) {
            // Going through uint32_t keeps a negative id to its 32 bits: -111 becomes 4294967185
            // before the conversion to ListValue.
            selected.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(SelectedRow(i))));
        }
        NBShowBenchListWindow(*window, *document, selected);
        for (int32_t i = 0; i < kChanged; ++i) {
            changes.AddNotification(ChangedTask(i), kItemKindTask, kChangeChanged);
            // Notifications carry the positive issue number plus the defect kind, so the row id is
            // negated back: -3 is announced as 3.
            changes.AddNotification(-ChangedIssue(i), kItemKindDefect, kChangeChanged);
        }
        for (int32_t i = 0; i < kDeleted; ++i) {
            changes.AddNotification(DeletedTask(i), kItemKindTask, kChangeDeleted);
        }
        for (int32_t i = 0; i < kAdded; ++i) {
            changes.AddNotification(-AddedIssue(i), kItemKindDefect, kChangeAdded);
        }
        // Handles events still pending from the setup here, so they don't fall into the first
        // timed iteration.
        QApplication::processEvents();
    }
};

SWorkbookBench& Bench() {
    // Created on the first call and never deleted, so neither the window nor its document is
    // destroyed during static teardown.
    static SWorkbookBench* bench = new SWorkbookBench;
    return *bench;
}

void BM_WorkbookChangeList(benchmark::State& state) {
    SWorkbookBench& bench = Bench();
    // The counter runs on through setup and earlier calls of this function, so only the difference
    // belongs to this run.
    const int64_t before = bench.backend.m_nRequests;
    for (auto _ : state) {
        bench.window->ApplyChangeList(bench.changes);
    }
    state.counters["requests_per_change_list"] =
        static_cast<double>(bench.backend.m_nRequests - before) /
        static_cast<double>(state.iterations());
    const CNBRecordList* rows = bench.window->m_view.m_list.GetRecordList();
    // 100,000 + 100 - 100 rows must remain however many iterations ran, because repeating the list
    // may neither duplicate the added rows nor remove more.
    if (rows == nullptr || rows->GetRowCount() != kRows + kAdded - kDeleted ||
        bench.window->GetSelectedCount() != kSelected) {
        state.SkipWithError("the rows or the selection did not come back");
    }
}

void BM_Baseline_WorkbookChangeList(benchmark::State& state) {
    SNBBaselineRows baseline(kRows);
    std::unordered_map<int32_t, int32_t>& rows = baseline.rows;
    const std::vector<int32_t>& keys = baseline.keys;
    std::vector<int32_t> sorted;
    for (auto _ : state) {
        for (int32_t i = 0; i < kChanged; ++i) {
            // emplace leaves an existing key untouched, so the erase is what makes this a real
            // replacement.
            rows.erase(ChangedTask(i));
            rows.emplace(ChangedTask(i), ChangedTask(i));
            rows.erase(ChangedIssue(i));
            rows.emplace(ChangedIssue(i), ChangedIssue(i));
        }
        for (int32_t i = 0; i < kDeleted; ++i) {
            rows.erase(DeletedTask(i));
        }
        for (int32_t i = 0; i < kAdded; ++i) {
            // Finds nothing in the first iteration; later ones remove the row the previous
            // iteration added, keeping the map's size steady.
            rows.erase(AddedIssue(i));
            rows.emplace(AddedIssue(i), AddedIssue(i));
        }
        // Sorting works in place, so the unsorted keys are copied back first; otherwise later
        // iterations would sort sorted input.
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::unordered_set<int32_t> selected;
        for (int32_t i = 0; i < kSelected; ++i) {
            selected.insert(SelectedRow(i));
        }
        int32_t found = 0;
        for (const int32_t key : sorted) {
            found += selected.count(key) != 0 ? 1 : 0;
        }
        // Using the count keeps the optimizer from dropping the sort and the lookups.
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_WorkbookChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WorkbookChangeList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    (void)g_bClientHeap;
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); },
        [&runs] {
            // The names must match the registered runs exactly; a modifier such as UseRealTime
            // would add a suffix to them.
            runs.Ratio("workbook_window_bench", "change_list_of_baseline",
                       runs.RealSeconds("BM_WorkbookChangeList"),
                       runs.RealSeconds("BM_Baseline_WorkbookChangeList"), "<=", 2);
        },
        &runs);
}
