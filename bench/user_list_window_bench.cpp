// The user list window over 10,000 users of 10 columns (name, group, two
// phones, e-mail type and address, found and assigned counts, active,
// type), every seventh inactive, their names in the lookup, offscreen, with
// 500 rows selected:
// - BM_UserListChangeList: a change list of 1,000 entries, a fifth each of
//   added, changed, deleted, moved between the user and customer lists and
//   statistics (Found shown, so they are fetched again); the fetch of the
//   ids answered from a prepared answer (read from its bytes as a received
//   answer is), merged, sorted, refilled and the 500 selected again. The
//   deleted rows are put back untimed, so each run starts from the same
//   rows. Baseline BM_Baseline_MapSortAndReselect: a std::unordered_map of
//   the 10,000 ids erasing and inserting the same 1,000 ids, std::sort of
//   the 10,000 names' sort keys (made before the run) and a
//   std::unordered_set of the 500 selected ids asked for every row.
//   Goal: within 2x.
// - BM_UserListInactivate: Inactivate over all 10,000 rows selected, the
//   question answered Yes, up to the request (answered at once). Baseline
//   BM_Baseline_MapLookups: a std::unordered_map look-up of each of the
//   same ids and its two activity flags. Goal: within 2x. The ids the
//   request carried are counted.
// On a busy machine compare pairs from one interleaved run:
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/person_list_bench_support.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_sort_keys.h"
#include "client/shell/client_cache.h"
#include "client/shell/record_list_data.h"
#include "client/views/users/user_list_window.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "platform/process/heap_policy.h"

namespace {

constexpr int32_t kRows = 10000;
constexpr int32_t kChanged = 1000;
constexpr int32_t kSelected = 500;
// The user list's fields, in the fixture's column order.
constexpr int32_t kFields[] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};
// The server's value kinds of those fields.
constexpr int32_t kKindPhone = 7;
constexpr int32_t kKindGlobal = 40;
constexpr int32_t kKindStatus = 41;

const bool g_bClientHeap = NBKeepClientHeapWarm();

// The changed ids: every 10th row; the selected: every 20th, from the 5th.
int32_t ChangedId(int32_t i) {
    return 1 + i * (kRows / kChanged);
}
int32_t SelectedId(int32_t i) {
    return 5 + i * (kRows / kSelected);
}
int32_t ChangeTypeOf(int32_t i) {
    return kChangeAdded + i % 5;
}

// The rows of users 1..rows in id order; the names are the lookup's.
void FillBenchUserList(CNBRecordList& list, int32_t rows) {
    list.SetRecordType(kItemKindUser);
    list.SetMaxTextLength(kBenchMaxTextLength);
    const int32_t kinds[] = {
        kItemKindUser, kItemKindUserGroup, kKindPhone, kKindPhone, 0, kRecordListKindText, 0, 0,
        kKindStatus,   kKindGlobal};
    for (size_t c = 0; c < std::size(kFields); ++c) {
        list.AddColumn(kFields[c], kinds[c]);
    }
    list.ReserveRows(rows);
    for (int32_t id = 1; id <= rows; ++id) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->reserve(std::size(kFields));
        cells->push_back(CNBRecordListCell::FromValue(id));
        cells->push_back(CNBRecordListCell::FromValue(1 + id % 3));
        cells->push_back(CNBRecordListCell::Own(NBBenchPhone(id, 0)));
        cells->push_back(CNBRecordListCell::Own(NBBenchPhone(id, 1)));
        cells->push_back(CNBRecordListCell::FromValue(1));
        CNBString text;
        text.Format(96, "user.%d@example.com", id);
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(text.GetText())));
        cells->push_back(CNBRecordListCell::FromValue(id % 23));
        cells->push_back(CNBRecordListCell::FromValue(id % 5));
        const bool inactive = id % 7 == 0;
        cells->push_back(CNBRecordListCell::FromValue(inactive ? 0 : 1));
        cells->push_back(CNBRecordListCell::FromValue(0));
        list.AddRow(id, inactive ? kPersonRowInactive : 0, std::move(cells), true, 0, 0);
    }
}

CNBRecordList& FullList() {
    static CNBRecordList* full = [] {
        auto* list = new CNBRecordList;
        FillBenchUserList(*list, kRows);
        return list;
    }();
    return *full;
}

// The rows the change list fetches: all but the deleted.
std::unique_ptr<CNBReqBuffer> PreparedAnswer() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kChanged; ++i) {
        if (ChangeTypeOf(i) != kChangeDeleted) {
            ids.push_back(ChangedId(i));
        }
    }
    return NBPreparedRowsAnswer(FullList(), ids);
}

// Answers the fetch from the prepared rows and Inactivate's request at once,
// counting the ids it carried.
class CUserBenchBackend : public CPreparedListBackend {
public:
    using CPreparedListBackend::CPreparedListBackend;
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override {
        if (auto* activation = dynamic_cast<CNBRequestChangeActivation*>(request)) {
            m_nActivationIds += activation->m_ids.GetCount();
            ++m_nActivations;
            response = std::make_unique<CNBRequestGetRecordListResp>();
            return true;
        }
        return CPreparedListBackend::TransactDefault(request, response, callback);
    }

    int64_t m_nActivationIds = 0;
    int64_t m_nActivations = 0;
};

struct SUserBench {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CUserBenchBackend> backend;
    CNBBenchFrame frame;
    std::unique_ptr<CPreparedListDocument> document;
    CUserListWindow* window = nullptr;
    CChangeNotificationList changes;
    CNBMessageBoxRecorder boxes;

    SUserBench() {
        NBAddBenchPeople(project.lookup, kRows, 13, false);
        backend = std::make_unique<CUserBenchBackend>(PreparedAnswer());
        document = std::make_unique<CPreparedListDocument>(
            project.lookup, backend.get(),
            std::vector<int32_t>(std::begin(kFields), std::end(kFields)), 90, kItemKindUser);
        NBRegisterUserWindows();
        nb_list_window_test::NBSetTestListData(
            *document, kItemKindUser, [](CNBRecordList& list) { FillBenchUserList(list, kRows); });
        window = new CUserListWindow;
        NBShowBenchListWindow(*window, *document, CAdvDynamicArray(4));
        SelectSome();
        for (int32_t i = 0; i < kChanged; ++i) {
            const int32_t type = ChangeTypeOf(i);
            // A moved record's notice names its old kind.
            const int32_t kind = type == kChangeMovedToKind ? kItemKindCustomer : kItemKindUser;
            changes.Append(std::make_unique<CChangeNotification>(ChangedId(i), kind, type));
        }
    }

    CNBRecordList& Rows() const { return *window->m_view.m_list.GetRecordList(); }

    void Select(const CAdvDynamicArray& ids) {
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
    }
    void SelectSome() {
        CAdvDynamicArray selected(4);
        for (int32_t i = 0; i < kSelected; ++i) {
            selected.AppendItem(static_cast<ListValue>(SelectedId(i)));
        }
        Select(selected);
    }

    // The deleted rows back, as they were.
    void RestoreDeleted() {
        for (int32_t i = 0; i < kChanged; ++i) {
            if (ChangeTypeOf(i) == kChangeDeleted) {
                MergeRecordList(&Rows(), &FullList(), ChangedId(i));
            }
        }
        window->FillList();
        SelectSome();
    }
};

SUserBench& Bench() {
    static SUserBench* bench = new SUserBench;
    return *bench;
}

void ReportRows(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(g_bClientHeap ? "client heap" : "heap defaults");
}

void BM_UserListChangeList(benchmark::State& state) {
    SUserBench& bench = Bench();
    bench.RestoreDeleted();
    bool cameBack = true;
    for (auto _ : state) {
        bench.window->ApplyChangeList(bench.changes);
        state.PauseTiming();
        cameBack = cameBack && bench.Rows().GetRowCount() == kRows - kChanged / 5 &&
                   bench.window->GetSelectedCount() == kSelected;
        bench.RestoreDeleted();
        state.ResumeTiming();
    }
    if (!cameBack) {
        state.SkipWithError("the rows or the selection did not come back");
    }
    ReportRows(state);
}

void BM_Baseline_MapSortAndReselect(benchmark::State& state) {
    const std::vector<CNBBenchSortKey> made = NBBenchNameKeys(Bench().project.lookup, kRows);
    std::unordered_map<int32_t, int32_t> rows;
    for (int32_t id = 1; id <= kRows; ++id) {
        rows.emplace(id, id);
    }
    std::vector<int32_t> selectedIds;
    for (int32_t i = 0; i < kSelected; ++i) {
        selectedIds.push_back(SelectedId(i));
    }
    std::vector<CNBBenchSortKey> keys;
    std::vector<uint8_t> marks(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        keys = made;
        state.ResumeTiming();
        for (int32_t i = 0; i < kChanged; ++i) {
            rows.erase(ChangedId(i));
        }
        for (int32_t i = 0; i < kChanged; ++i) {
            rows.emplace(ChangedId(i), ChangedId(i));
        }
        std::sort(keys.begin(), keys.end());
        const std::unordered_set<int32_t> selected(selectedIds.begin(), selectedIds.end());
        for (size_t row = 0; row < keys.size(); ++row) {
            marks[row] = selected.count(static_cast<int32_t>(std::get<2>(keys[row]))) != 0;
        }
        benchmark::DoNotOptimize(marks.data());
    }
    ReportRows(state);
}

void BM_UserListInactivate(benchmark::State& state) {
    SUserBench& bench = Bench();
    CAdvDynamicArray all(4);
    for (int32_t id = 1; id <= kRows; ++id) {
        all.AppendItem(static_cast<ListValue>(id));
    }
    bench.Select(all);
    const int64_t idsBefore = bench.backend->m_nActivationIds;
    const int64_t requestsBefore = bench.backend->m_nActivations;
    for (auto _ : state) {
        state.PauseTiming();
        bench.boxes.Clear();
        bench.boxes.QueueAnswer(kIdYes);
        state.ResumeTiming();
        bench.window->OnCommand(CPersonListWindow::kCmdInactivate);
    }
    const int64_t requests = bench.backend->m_nActivations - requestsBefore;
    state.counters["ids_per_request"] =
        requests > 0 ? static_cast<double>(bench.backend->m_nActivationIds - idsBefore) /
                           static_cast<double>(requests)
                     : 0;
    if (requests != static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("not one request a run");
    }
    bench.SelectSome();
    ReportRows(state);
}

void BM_Baseline_MapLookups(benchmark::State& state) {
    const CNBLookup& lookup = Bench().project.lookup;
    std::unordered_map<int32_t, const CUserBase*> users;
    for (int32_t id = 1; id <= kRows; ++id) {
        users.emplace(id, lookup.FindUser(id));
    }
    std::vector<int32_t> kept;
    kept.reserve(kRows);
    for (auto _ : state) {
        kept.clear();
        for (int32_t id = kRows; id >= 1; --id) {
            const auto found = users.find(id);
            if (found != users.end() &&
                !(!found->second->IsActive() && !found->second->IsEnabled())) {
                kept.push_back(id);
            }
        }
        benchmark::DoNotOptimize(kept.data());
    }
    ReportRows(state);
}

BENCHMARK(BM_UserListChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MapSortAndReselect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserListInactivate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MapLookups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); },
        [&runs] {
            runs.Ratio("user_list_window_bench", "change_list_of_map_sort_and_reselect",
                       runs.RealSeconds("BM_UserListChangeList"),
                       runs.RealSeconds("BM_Baseline_MapSortAndReselect"), "<=", 2);
            runs.Ratio("user_list_window_bench", "inactivate_of_map_lookups",
                       runs.RealSeconds("BM_UserListInactivate"),
                       runs.RealSeconds("BM_Baseline_MapLookups"), "<=", 2);
        },
        &runs);
}
