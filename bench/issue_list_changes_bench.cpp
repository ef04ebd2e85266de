// The issue list window, offscreen:
// - BM_IssueListChangeList: 100,000 rows (record_list_fixture.h), 500
//   selected, a change list of 1,000 entries (600 changed, 300 added, 100
//   deleted); the re-read rows come from a prepared answer, are merged,
//   sorted and refilled, and the selection is taken again.
// - BM_Baseline_ChangeList: std::unordered_map erase and insert of the same
//   ids, std::sort of 100,000 precomputed keys and an std::unordered_set
//   reselection. Goal: within 2x.
// - BM_IssueListEnterableEvents: the events enterable on 10,000 selected
//   rows with 30 event definitions (what a selection change computes).
// - BM_Baseline_EnterableEvents: a loop over the same (state, assigned)
//   pairs through a precomputed table. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_fixture.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/windows/lists/test_list_windows.h"
#include "model/fields/column_attribute.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "platform/process/heap_policy.h"

namespace {

// The id formulas below divide kRows by kChanged, kDeleted and kSelected in whole numbers. A count
// above kRows would make the step 0 and give every entry of that kind the same id.
constexpr int32_t kRows = 100000;
constexpr int32_t kChanged = 600;
constexpr int32_t kAdded = 300;
constexpr int32_t kDeleted = 100;
constexpr int32_t kSelected = 500;
constexpr int32_t kEventRows = 10000;
constexpr int32_t kEvents = 30;
constexpr int32_t kStates = 5;

// Set at namespace scope, so the heap policy is in force before main builds the rows and windows
// that both sides of each comparison allocate from.
const bool g_bClientHeap = NBKeepClientHeapWarm();

// Spreads the changed rows over the list in steps of 100,000 / 600 = 166: i = 0 gives 1, i = 1
// gives 167 and i = 599 gives 99,435, still within kRows.
int32_t ChangedId(int32_t i) {
    return 1 + i * (kRows / kChanged);
}
// Ids just past the initial rows, 100,001 to 100,300, so an added row cannot collide with a
// changed or deleted one.
int32_t AddedId(int32_t i) {
    return kRows + 1 + i;
}
// Steps of 1,000 from 50: 50, 1,050, up to 99,050. These ids are even while a changed id, 1 + 166
// * i, is odd, so no row is both changed and deleted. They also miss the selected ids, which end
// in 93; otherwise the selection could not come back at its full 500.
int32_t DeletedId(int32_t i) {
    return 50 + i * (kRows / kDeleted);
}

// The changed and the added rows, as the server would send them.
std::unique_ptr<CNBReqBuffer> ChangedRowsAnswer() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kChanged; ++i) {
        ids.push_back(ChangedId(i));
    }
    for (int32_t i = 0; i < kAdded; ++i) {
        ids.push_back(AddedId(i));
    }
    return NBPreparedRowsAnswer(kRows + kAdded, ids);
}

// Everything the change list run needs, built once and outside the timed loop. The document gets a
// pointer to the backend and uses the project's lookup, so both are declared before it and would
// be destroyed after it.
struct SIssueListBench {
    nb_lookup_test::NBTestProject project;
    CPreparedListBackend backend{ChangedRowsAnswer()};
    CNBBenchFrame frame;
    std::unique_ptr<CPreparedListDocument> document;
    CDefectListWindow* window = nullptr;
    CChangeNotificationList changes;

    SIssueListBench() {
        document = std::make_unique<CPreparedListDocument>(project.lookup, &backend,
                                                           std::vector<int32_t>{1, 7, 100, 12});
        NBRegisterIssueListWindow();
        nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
            FillBenchRecordList(list, kRows);
        });
        window = new CDefectListWindow;
        CAdvDynamicArray selected(4);
        for (int32_t i = 1; i <= kSelected; ++i) {
            // Selects 193, 393, up to 99,993. A few are also changed rows, for example 1,993 (i =
            // 10 here, i = 12 in ChangedId), so the selection has to survive rows being replaced.
            // The baseline repeats this formula; change both together.
            selected.AppendItem(static_cast<ListValue>(i * (kRows / kSelected) - 7));
        }
        NBShowBenchListWindow(*window, *document, selected);
        for (int32_t i = 0; i < kChanged; ++i) {
            changes.AddNotification(ChangedId(i), kItemKindDefect, kChangeChanged);
        }
        for (int32_t i = 0; i < kAdded; ++i) {
            changes.AddNotification(AddedId(i), kItemKindDefect, kChangeAdded);
        }
        for (int32_t i = 0; i < kDeleted; ++i) {
            changes.AddNotification(DeletedId(i), kItemKindDefect, kChangeDeleted);
        }
        // Handles the events that showing the window queued, so that their cost does not land in
        // the first timed iteration.
        QApplication::processEvents();
    }
};

// Built on the first call and never deleted, so its widgets are not torn down during static
// destruction, when the application object may be gone.
SIssueListBench& Bench() {
    static SIssueListBench* bench = new SIssueListBench;
    return *bench;
}

// Each iteration applies the same list to the same window. Only the first application really adds
// and deletes; later ones meet the added rows already present and the deleted ones already gone.
void BM_IssueListChangeList(benchmark::State& state) {
    SIssueListBench& bench = Bench();
    for (auto _ : state) {
        bench.window->ApplyChangeList(bench.changes);
    }
    const CNBRecordList* rows = bench.window->m_view.m_list.GetRecordList();
    // 100,000 + 300 - 100 = 100,200 rows, however many iterations ran: a repeated add must replace
    // its row, not double it. Checked after the loop, so it costs no measured time.
    if (rows == nullptr || rows->GetRowCount() != kRows + kAdded - kDeleted ||
        bench.window->GetSelectedCount() != kSelected) {
        state.SkipWithError("the rows or the selection did not come back");
    }
}

void BM_Baseline_ChangeList(benchmark::State& state) {
    SNBBaselineRows baseline(kRows);
    std::unordered_map<int32_t, int32_t>& rows = baseline.rows;
    const std::vector<int32_t>& keys = baseline.keys;
    std::vector<int32_t> sorted;
    for (auto _ : state) {
        for (int32_t i = 0; i < kChanged; ++i) {
            rows.erase(ChangedId(i));
            rows.emplace(ChangedId(i), ChangedId(i));
        }
        for (int32_t i = 0; i < kAdded; ++i) {
            // On later iterations the id is already in the map, and emplace leaves an existing
            // entry alone. Erasing first makes every pass do a real insert.
            rows.erase(AddedId(i));
            rows.emplace(AddedId(i), AddedId(i));
        }
        for (int32_t i = 0; i < kDeleted; ++i) {
            rows.erase(DeletedId(i));
        }
        // A fresh copy for each pass: sorting keys itself would hand every later pass input that
        // is already sorted.
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::unordered_set<int32_t> selected;
        for (int32_t i = 1; i <= kSelected; ++i) {
            selected.insert(i * (kRows / kSelected) - 7);
        }
        int32_t found = 0;
        for (const int32_t key : sorted) {
            found += selected.count(key) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

// 10,000 rows in five states, half assigned, every one selected; 30 events
// each allowed in a few states.
struct SEventsBench {
    nb_lookup_test::NBTestProject project;
    CPreparedListBackend backend{ChangedRowsAnswer()};
    std::unique_ptr<CPreparedListDocument> document;
    CDefectListWindow* window = nullptr;
    // allowed[event][state]
    std::vector<std::vector<uint8_t>> allowed;

    // Builds the workflow and, beside it, the allowed table from the same condition, so that the
    // window and the baseline answer the same question.
    SEventsBench() {
        (void)Bench();
        document = std::make_unique<CPreparedListDocument>(project.lookup, &backend,
                                                           std::vector<int32_t>{1, 7, 100, 12});
        document->SetUserSecurity(std::make_unique<CAdvDynamicArray>(4),
                                  std::make_unique<CAdvDynamicArray>(4),
                                  std::make_unique<CAdvDynamicArray>(4));
        auto workflow = std::make_unique<CDefectWorkflow>();
        workflow->CreateLists();
        allowed.assign(kEvents, std::vector<uint8_t>(kStates, 0));
        // State index 0 to 4 becomes record id 1 to 5, with one transition per state that carries
        // the events allowed there.
        for (int32_t state = 0; state < kStates; ++state) {
            auto definition = std::make_unique<CDefectStateDefinition>();
            definition->SetRecordID(state + 1);
            definition->SetActive(true);
            workflow->GetStateList()->AddDefinition(std::move(definition), true, false);
            auto transition = std::make_unique<CTransition>();
            transition->SetRecordID(1000 + state);
            transition->SetStateId(state + 1);
            for (int32_t event = 0; event < kEvents; ++event) {
                // Events 0 to 9 are allowed in every state. Each later one is barred in at least
                // one, since three consecutive states always include one where the sum divides by
                // 3: event 10 is barred in state index 2, event 12 in 0 and 3. With rows in all
                // five states, exactly ten events stay enterable.
                if ((event + state) % 3 != 0 || event < 10) {
                    transition->GetAllowedEvents().AppendItem(
                        static_cast<ListValue>(static_cast<uint32_t>(100 + event)));
                    allowed[static_cast<size_t>(event)][static_cast<size_t>(state)] = 1;
                }
            }
            workflow->GetTransitionList()->AddTransition(std::move(transition));
        }
        for (int32_t event = 0; event < kEvents; ++event) {
            auto definition = std::make_unique<CDefectEventDefinition>();
            definition->SetRecordID(100 + event);
            definition->SetActive(true);
            definition->SetOrder(event + 1);
            workflow->GetEventList()->AddDefinition(std::move(definition), false, true);
        }
        document->SetWorkflow(std::move(workflow));
        nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
            list.SetRecordType(kItemKindDefect);
            list.AddColumn(1, 0);
            for (int32_t id = 1; id <= kEventRows; ++id) {
                auto cells = std::make_unique<CNBRecordListCells>();
                cells->push_back(CNBRecordListCell::FromValue(id));
                // The state id is 1 + id % 5, so each state gets 2,000 rows; odd ids are the
                // assigned ones.
                list.AddRow(id, (id % 2) != 0 ? kIssueRowAssigned : 0, std::move(cells), true, 0,
                            1 + id % kStates);
            }
        });
        window = new CDefectListWindow;
        window->InitListWindow(*document);
        window->FillList();
        // Selects after FillList, when the rows are there to be selected.
        window->m_view.m_list.SelectAll();
        QApplication::processEvents();
    }
};

SEventsBench& EventsBench() {
    static SEventsBench* bench = new SEventsBench;
    return *bench;
}

// The first call to EventsBench builds the data before the loop starts, so the setup is not timed.
// The events are fetched once afterwards, only to check the result.
void BM_IssueListEnterableEvents(benchmark::State& state) {
    SEventsBench& bench = EventsBench();
    CAdvDynamicArray ids(4);
    for (auto _ : state) {
        bench.window->UpdateSelectionState();
    }
    bench.window->GetEnterableEvents(ids);
    if (ids.GetCount() != 10 || bench.window->GetSelectedCount() != kEventRows) {
        state.SkipWithError("the enterable events are not the ten allowed everywhere");
    }
}

void BM_Baseline_EnterableEvents(benchmark::State& state) {
    SEventsBench& bench = EventsBench();
    std::vector<std::pair<int32_t, bool>> rows;
    for (int32_t id = 1; id <= kEventRows; ++id) {
        // Here the state is the zero-based index into allowed, one less than the state id the
        // window's rows carry.
        rows.emplace_back(id % kStates, (id % 2) != 0);
    }
    for (auto _ : state) {
        std::vector<int32_t> enterable;
        for (int32_t event = 0; event < kEvents; ++event) {
            bool all = true;
            for (const auto& [row, assigned] : rows) {
                all =
                    all && bench.allowed[static_cast<size_t>(event)][static_cast<size_t>(row)] != 0;
                benchmark::DoNotOptimize(assigned);
                // Barred events drop out within the first three rows, as ids 1, 2 and 3 have state
                // indexes 1, 2 and 3. The ten allowed ones walk all 10,000 rows, which makes up
                // nearly all of the work.
                if (!all) {
                    break;
                }
            }
            if (all) {
                enterable.push_back(event);
            }
        }
        benchmark::DoNotOptimize(enterable.data());
    }
}

// Registered without UseRealTime, so the run names get no "/real_time" suffix; main looks them up
// by the bare function names.
BENCHMARK(BM_IssueListChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_ChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueListEnterableEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_EnterableEvents)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    (void)g_bClientHeap;
    // Declared outside the call because the ratio callback captures it by reference and reads the
    // times collected in it.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); },
        [&runs] {
            runs.Ratio("issue_list_changes_bench", "change_list_of_baseline",
                       runs.RealSeconds("BM_IssueListChangeList"),
                       runs.RealSeconds("BM_Baseline_ChangeList"), "<=", 2);
            runs.Ratio("issue_list_changes_bench", "enterable_events_of_baseline",
                       runs.RealSeconds("BM_IssueListEnterableEvents"),
                       runs.RealSeconds("BM_Baseline_EnterableEvents"), "<=", 2);
        },
        &runs);
}
