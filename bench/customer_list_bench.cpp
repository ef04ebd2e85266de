// The customer list window over 40,000 customers of 12 columns (name, group,
// two phones, company, address, beta site, e-mail type and address, found
// count, status, global: the cells the server sends for them), every
// seventh inactive, their names in the lookup, offscreen at 800 x 600:
// - BM_CustomerListFill: the window's fill (the rows sorted by name as the
//   header sorts, one model reset) and the first paint.
// - BM_CustomerListSortByName: a click on the Name header (each click turns
//   the order round).
//   Both start from the fixture's order, restored untimed. Baseline
//   BM_Baseline_StdSort: std::sort of the 40,000 names' sort keys
//   (upper-cased full name and id), made before the run. Goal: within 2x.
// - BM_CustomerListChangeList: a change list of 1,000 entries, a third
//   each changed customers, users made customers and customers' found
//   counts (the Found column shown), its fetch answered from a prepared
//   answer of those rows (read from its bytes as a received answer is),
//   merged, sorted and refilled with one row selected. The list comes back
//   to the same rows each time. Baseline BM_Baseline_MapAndSort: a
//   std::unordered_map of the 40,000 ids erasing and inserting the same
//   1,000 ids, then the std::sort of the keys. Goal: within 2x.
// On a busy machine compare pairs from one interleaved run:
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/person_list_bench_support.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_sort_keys.h"
#include "client/issues/customer_list_window.h"
#include "client/shell/client_cache.h"
#include "client/shell/record_list_data.h"
#include "client/windows/lists/test_list_windows.h"
#include "messages/lists/record_list_messages.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "platform/process/heap_policy.h"

namespace {

constexpr int32_t kRows = 40000;
constexpr int32_t kChanged = 1000;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// The customer list's fields, in the fixture's column order.
constexpr int32_t kFields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
// The server's value kinds of those fields.
constexpr int32_t kKindPhone = 7;
constexpr int32_t kKindAddress = 13;
constexpr int32_t kKindYesNo = 5;
constexpr int32_t kKindGlobal = 40;
constexpr int32_t kKindStatus = 41;

const bool g_bClientHeap = NBKeepClientHeapWarm();

// The changed ids: every 40th row.
int32_t ChangedId(int32_t i) {
    return 1 + i * (kRows / kChanged);
}

CNBRecordListCell Text(const char* text) {
    return CNBRecordListCell::Own(std::make_unique<CNBString>(text));
}

// The rows of customers 1..rows in id order; the names are the lookup's.
void FillBenchCustomerList(CNBRecordList& list, int32_t rows) {
    list.SetRecordType(kItemKindCustomer);
    list.SetMaxTextLength(kBenchMaxTextLength);
    const int32_t kinds[] = {
        kItemKindUser, kItemKindUserGroup, kKindPhone, kKindPhone,          kRecordListKindText,
        kKindAddress,  kKindYesNo,         0,          kRecordListKindText, 0,
        kKindStatus,   kKindGlobal};
    for (size_t c = 0; c < std::size(kFields); ++c) {
        list.AddColumn(kFields[c], kinds[c]);
    }
    list.ReserveRows(rows);
    const char* const companies[] = {"Acme Tools", "Fjordline Labs", "Blue Harbor",
                                     "Kestrel Media"};
    for (int32_t id = 1; id <= rows; ++id) {
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->reserve(std::size(kFields));
        cells->push_back(CNBRecordListCell::FromValue(id));
        cells->push_back(CNBRecordListCell::FromValue(1 + id % 3));
        cells->push_back(CNBRecordListCell::Own(NBBenchPhone(id, 0)));
        cells->push_back(CNBRecordListCell::Own(NBBenchPhone(id, 1)));
        cells->push_back(Text(companies[id % std::size(companies)]));
        CNBString text;
        text.Format(96, "%d Harbour Street, Suite %d", id % 500, id % 40);
        cells->push_back(Text(text.GetText()));
        cells->push_back(CNBRecordListCell::FromValue(id % 5 == 0 ? 1 : 0));
        cells->push_back(CNBRecordListCell::FromValue(1));
        text.Format(96, "customer.%d@example.com", id);
        cells->push_back(Text(text.GetText()));
        cells->push_back(CNBRecordListCell::FromValue(id % 23));
        const bool inactive = id % 7 == 0;
        cells->push_back(CNBRecordListCell::FromValue(inactive ? 0 : 1));
        cells->push_back(CNBRecordListCell::FromValue(id % 11 == 0 ? 1 : 0));
        list.AddRow(id, inactive ? kCustomerRowInactive : 0, std::move(cells), true, 0, 0);
    }
}

std::unique_ptr<CNBReqBuffer> PreparedAnswer() {
    CNBRequestGetRecordListResp full;
    FillBenchCustomerList(*full.GetOwnedRecordList(), kRows);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kChanged; ++i) {
        ids.push_back(ChangedId(i));
    }
    return NBPreparedRowsAnswer(*full.GetRecordList(), ids);
}

struct SCustomerBench {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CPreparedListBackend> backend;
    CNBBenchFrame frame;
    std::unique_ptr<CPreparedListDocument> document;
    CCustomerListWindow* window = nullptr;
    CChangeNotificationList changes;
    // New row i of the fixture's order is the row of id i + 1.
    std::vector<uint32_t> idOrder;

    SCustomerBench() {
        NBAddBenchPeople(project.lookup, kRows, 11, true);
        backend = std::make_unique<CPreparedListBackend>(PreparedAnswer());
        document = std::make_unique<CPreparedListDocument>(
            project.lookup, backend.get(),
            std::vector<int32_t>(std::begin(kFields), std::end(kFields)), 90, kItemKindCustomer);
        NBRegisterCustomerWindows();
        nb_list_window_test::NBSetTestListData(
            *document, kItemKindCustomer,
            [](CNBRecordList& list) { FillBenchCustomerList(list, kRows); });
        window = new CCustomerListWindow;
        NBShowBenchListWindow(*window, *document, CAdvDynamicArray(4));
        Select();
        for (int32_t i = 0; i < kChanged; ++i) {
            const int32_t id = ChangedId(i);
            switch (i % 3) {
                case 0:
                    changes.Append(std::make_unique<CChangeNotification>(id, kItemKindCustomer,
                                                                         kChangeChanged));
                    break;
                case 1:
                    // A user made a customer: the notice names the old kind.
                    changes.Append(std::make_unique<CChangeNotification>(id, kItemKindUser,
                                                                         kChangeMovedToKind));
                    break;
                default:
                    changes.Append(std::make_unique<CChangeNotification>(id, kItemKindCustomer,
                                                                         kChangeUserStatistics));
                    break;
            }
        }
        idOrder.resize(kRows);
    }

    void Select() {
        CAdvDynamicArray selected(4);
        selected.AppendItem(static_cast<ListValue>(kRows / 2));
        window->m_view.m_list.SelectRecordIds(&selected, false);
        QApplication::processEvents();
    }

    CNBRecordList& Rows() const { return *window->m_view.m_list.GetRecordList(); }

    // Back to ids 1..40,000, the names in no order.
    void RestoreFixtureOrder() {
        CNBRecordList& rows = Rows();
        for (int32_t row = 1; row <= rows.GetRowCount(); ++row) {
            int32_t id = 0;
            rows.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            idOrder[static_cast<size_t>(id - 1)] = static_cast<uint32_t>(row - 1);
        }
        rows.ReorderRows(idOrder);
    }
};

SCustomerBench& Bench() {
    static SCustomerBench* bench = new SCustomerBench;
    return *bench;
}

QImage& Canvas() {
    static QImage canvas(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    return canvas;
}

bool RowsCameBack(const SCustomerBench& bench) {
    return bench.Rows().GetRowCount() == kRows && bench.window->GetSelectedCount() == 1;
}

void ReportRows(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(g_bClientHeap ? "client heap" : "heap defaults");
}

// From the fixture's order, restored untimed, each time.
template <class Step>
void RunFromFixtureOrder(benchmark::State& state, const Step& step) {
    SCustomerBench& bench = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        bench.RestoreFixtureOrder();
        state.ResumeTiming();
        step();
        benchmark::ClobberMemory();
    }
    state.counters["sort_field"] = bench.window->m_view.m_list.GetPrimarySortField();
    ReportRows(state);
}

void BM_CustomerListFill(benchmark::State& state) {
    CCustomerListWindow& window = *Bench().window;
    RunFromFixtureOrder(state, [&window] {
        window.FillList();
        window.m_view.m_list.render(&Canvas());
    });
}

void BM_CustomerListSortByName(benchmark::State& state) {
    CCustomerListView& list = Bench().window->m_view.m_list;
    // The Name column is the first: the list has no fixed column.
    RunFromFixtureOrder(state, [&list] { list.SortByColumn(0, false); });
}

void BM_CustomerListChangeList(benchmark::State& state) {
    SCustomerBench& bench = Bench();
    // A fill before this leaves nothing selected.
    bench.Select();
    for (auto _ : state) {
        bench.window->ApplyChangeList(bench.changes);
    }
    if (!RowsCameBack(bench)) {
        state.SkipWithError("the rows or the selection did not come back");
    }
    ReportRows(state);
}

void BM_Baseline_StdSort(benchmark::State& state) {
    const std::vector<CNBBenchSortKey> made = NBBenchNameKeys(Bench().project.lookup, kRows);
    NBRunStdSortOfKeys(state, made);
    ReportRows(state);
}

void BM_Baseline_MapAndSort(benchmark::State& state) {
    const std::vector<CNBBenchSortKey> made = NBBenchNameKeys(Bench().project.lookup, kRows);
    std::unordered_map<int32_t, int32_t> rows;
    for (int32_t id = 1; id <= kRows; ++id) {
        rows.emplace(id, id);
    }
    std::vector<CNBBenchSortKey> keys;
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
        benchmark::DoNotOptimize(keys.data());
    }
    ReportRows(state);
}

BENCHMARK(BM_CustomerListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerListSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerListChangeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StdSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MapAndSort)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); },
        [&runs] {
            const double sort = runs.RealSeconds("BM_Baseline_StdSort");
            runs.Ratio("customer_list_bench", "fill_of_std_sort",
                       runs.RealSeconds("BM_CustomerListFill"), sort, "<=", 2);
            runs.Ratio("customer_list_bench", "sort_by_name_of_std_sort",
                       runs.RealSeconds("BM_CustomerListSortByName"), sort, "<=", 2);
            runs.Ratio("customer_list_bench", "change_list_of_map_and_sort",
                       runs.RealSeconds("BM_CustomerListChangeList"),
                       runs.RealSeconds("BM_Baseline_MapAndSort"), "<=", 2);
        },
        &runs);
}
