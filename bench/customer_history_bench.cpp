// The customer window's History table over a customer's history of 10,000
// issues, offscreen, against a baseline doing the same work in the same run:
// - BM_HistoryOpen: the table set on the cache's record list and painted
//   once. Baseline BM_Baseline_StandardModelOpen: a QStandardItemModel
//   filled with the same 50,000 texts (made before timing), set on a
//   QTableView of the same size and painted once (goal: at most 1x).

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/issues/customer_view.h"
#include "client/widgets/control_text.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"

namespace {

constexpr int32_t kHistoryRows = 10000;
constexpr int kTableWidth = 640;
constexpr int kTableHeight = 420;

struct SHistoryFixture {
    CNBRecordList list;
    CNBLookup lookup;
    // The texts the table shows, row by row, for the baseline.
    std::vector<QString> texts;
};

SHistoryFixture* g_pFixture = nullptr;

void BuildFixture() {
    g_pFixture = new SHistoryFixture;
    CNBRecordList& list = g_pFixture->list;
    list.SetRecordType(kItemKindDefect);
    // The server sends the five values as texts.
    for (const int32_t field : {1, 8, 2, 25, 6}) {
        list.AddColumn(field, kRecordListKindText);
    }
    list.ReserveRows(kHistoryRows);
    for (int32_t id = 1; id <= kHistoryRows; ++id) {
        CNBString date;
        date.Format(32, "%d/%d/2024", id % 12 + 1, id % 28 + 1);
        CNBString summary;
        summary.Format(96, "Crane %d stalls when the hoist log is full", id % 97);
        CNBString reference;
        reference.Format(32, "REF-%05d", id);
        const char* status = id % 3 == 0 ? "Closed" : "Open, assigned to Ann Lee";
        auto cells = std::make_unique<CNBRecordListCells>();
        CNBString number;
        number.Format(16, "%d", id);
        for (const CNBString& text : {number, date, summary, reference, CNBString(status)}) {
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(text)));
        }
        list.AddRow(id, 0, std::move(cells), true, 0, 0);
        g_pFixture->texts.push_back(QString::number(id));
        for (const CNBString& text : {date, summary, reference, CNBString(status)}) {
            g_pFixture->texts.push_back(NBToQString(text));
        }
    }
}

void BM_HistoryOpen(benchmark::State& state) {
    for (auto _ : state) {
        CCustomerHistoryTable table;
        table.resize(kTableWidth, kTableHeight);
        table.show();
        table.Model().SetList(&g_pFixture->list, &g_pFixture->lookup);
        table.viewport()->repaint();
        benchmark::DoNotOptimize(table.Model().rowCount());
    }
}
BENCHMARK(BM_HistoryOpen)->Unit(benchmark::kMillisecond);

void BM_Baseline_StandardModelOpen(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model(kHistoryRows, CCustomerHistoryModel::kColumns);
        size_t next = 0;
        for (int row = 0; row < kHistoryRows; ++row) {
            for (int column = 0; column < CCustomerHistoryModel::kColumns; ++column) {
                model.setItem(row, column, new QStandardItem(g_pFixture->texts[next++]));
            }
        }
        QTableView table;
        table.resize(kTableWidth, kTableHeight);
        table.show();
        table.setModel(&model);
        table.viewport()->repaint();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_Baseline_StandardModelOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, BuildFixture,
        [&runs] {
            runs.Ratio("customer_history_bench", "history_open", runs.RealSeconds("BM_HistoryOpen"),
                       runs.RealSeconds("BM_Baseline_StandardModelOpen"), "<=", 1);
            delete g_pFixture;
            g_pFixture = nullptr;
        },
        &runs);
}
