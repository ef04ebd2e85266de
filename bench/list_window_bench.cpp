// The record list control over the issue list of 100,000 rows x 10 columns
// (record_list_fixture.h) with the test project's lookup, offscreen at
// 800 x 600, each against a baseline doing the same work in the same run:
// - BM_ListFill: list data set (one model reset) and the first paint.
//   Baselines: BM_Baseline_StandardModelFill, a QStandardItemModel of the
//   same texts built and painted (goal: the control a tenth of it or less);
//   BM_Baseline_VectorModelFill, a table model over a std::vector<QString>
//   of the texts, reset and painted (goal: within 2x).
// - BM_ListScroll: 50 page-downs, each painted. Baseline
//   BM_Baseline_VectorModelScroll, the same on the vector model (within 2x).
// - BM_ListSort/column: the control's sort by a header click on the
//   summary, the status and the priority (fixture order restored untimed).
//   Baseline BM_Baseline_StdSort/column: std::sort of the same keys
//   (upper-cased text, state order and assigned names, item order, each
//   with the id), made before the run (within 3x; aim about 0.3 s).
// - BM_ListReselect: the 100,000 ids selected again after Select All.
//   Baseline BM_Baseline_HashSetReselect: a std::unordered_set of the ids
//   built and every row's id probed in it (within 3x).
// - BM_ListBestWidth: the best width of the summary column over every row.
//   Baseline BM_Baseline_MeasureTexts: QFontMetrics::horizontalAdvance over
//   the vector's texts of that column (within 2x).
// On a busy machine compare pairs from one interleaved run:
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_fixture.h"
#include "bench/record_list_sort_keys.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_text.h"
#include "client/windows/lists/record_list_view.h"
#include "common/codepage.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/users/display_settings.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "platform/process/heap_policy.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr int kPageDowns = 50;
constexpr int16_t kColumnWidth = 90;
// The display columns, in the fixture's column order.
constexpr int32_t kDisplayFields[] = {1, 7, 100, 12, 40, 25, 26, 60, 301, 30};
constexpr int32_t kFieldSummary = 7;
constexpr int32_t kFieldStatus = 100;
constexpr int32_t kFieldPriority = 12;
// The issue list's fixed first column comes before the display columns.
constexpr int kColumns = 1 + static_cast<int>(std::size(kDisplayFields));

const bool g_bClientHeap = NBKeepClientHeapWarm();

// Everything made once: the project, the list data and the cells' texts as
// the control shows them, row-major with the fixed column empty.
struct SListBench {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CPreparedListDocument> document;
    std::unique_ptr<CNBRecordListData> data;
    std::vector<QString> texts;
    int rowHeight = 0;

    SListBench() {
        // Without a server: the ten columns of the user's issue list.
        document = std::make_unique<CPreparedListDocument>(
            project.lookup, nullptr,
            std::vector<int32_t>(std::begin(kDisplayFields), std::end(kDisplayFields)),
            kColumnWidth);
        CNBRequestGetRecordListResp response;
        FillBenchRecordList(*response.GetOwnedRecordList(), kRows);
        data = std::make_unique<CNBRecordListData>(response);
        MakeTexts();
        // The baselines' rows as high as the control's.
        CRecordListView view;
        Fill(view);
        rowHeight = view.verticalHeader()->defaultSectionSize();
    }

    CNBRecordList& List() const { return *data->GetRecordList(); }

    void MakeTexts() {
        const CNBRecordList& list = List();
        texts.reserve(static_cast<size_t>(kRows) * kColumns);
        CNBFieldValue value;
        CNBString text;
        for (int32_t row = 1; row <= kRows; ++row) {
            texts.emplace_back();
            for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
                const CNBRecordListCell* cell = nullptr;
                int32_t kind = 0;
                text.Empty();
                if (list.GetCell(row, column, &cell, &kind)) {
                    CNBItemListReportData::CellToFieldValue(*cell, kind, value);
                    project.lookup.GetItemText(text, value, kind, false);
                }
                std::string shown(text.GetText());
                if (shown.size() > CRecordListView::kMaxCellText) {
                    shown = shown.substr(0, CRecordListView::kMaxCellText) + "...";
                }
                std::replace_if(
                    shown.begin(), shown.end(),
                    [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
                texts.push_back(NBToQString(shown.c_str()));
            }
        }
    }

    const QString& TextAt(int row, int column) const {
        return texts[static_cast<size_t>(row) * kColumns + static_cast<size_t>(column)];
    }

    void Fill(CRecordListView& view) const {
        view.setFixedSize(kViewWidth, kViewHeight);
        view.SetDocument(document.get());
        view.SetRecordKind(kItemKindDefect);
        view.SetListData(data.get());
        view.TakeDisplaySettings();
        view.BuildColumns();
    }
};

SListBench& Bench() {
    static SListBench* bench = new SListBench();
    return *bench;
}

// The rows and columns of a QTableView set up as the control sets its own.
void SetUpTableView(QTableView& view) {
    view.setFixedSize(kViewWidth, kViewHeight);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(Bench().rowHeight);
    view.verticalHeader()->hide();
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setWordWrap(false);
}

void SetColumnWidths(QTableView& view) {
    view.horizontalHeader()->resizeSection(0, CRecordListView::kFixedColumnWidth);
    for (int column = 1; column < kColumns; ++column) {
        view.horizontalHeader()->resizeSection(column, kColumnWidth);
    }
}

// A table model over the texts themselves: the least a model can do.
class CVectorTextModel : public QAbstractTableModel {
public:
    explicit CVectorTextModel(const SListBench& bench) : m_bench(bench) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= kRows ||
            index.column() < 0 || index.column() >= kColumns) {
            return {};
        }
        return m_bench.TextAt(index.row(), index.column());
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const SListBench& m_bench;
};

QImage& Canvas() {
    static QImage canvas(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    return canvas;
}

void Paint(QWidget& view) {
    view.render(&Canvas());
}

void ReportRows(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(g_bClientHeap ? "client heap" : "heap defaults");
}

// ---- fill

void BM_ListFill(benchmark::State& state) {
    const SListBench& bench = Bench();
    for (auto _ : state) {
        CRecordListView view;
        bench.Fill(view);
        Paint(view);
    }
    ReportRows(state);
}

void BM_Baseline_StandardModelFill(benchmark::State& state) {
    const SListBench& bench = Bench();
    for (auto _ : state) {
        QTableView view;
        SetUpTableView(view);
        QStandardItemModel model(0, kColumns);
        for (int row = 0; row < kRows; ++row) {
            QList<QStandardItem*> items;
            items.reserve(kColumns);
            for (int column = 0; column < kColumns; ++column) {
                items << new QStandardItem(bench.TextAt(row, column));
            }
            model.appendRow(items);
        }
        view.setModel(&model);
        SetColumnWidths(view);
        Paint(view);
    }
    ReportRows(state);
}

void BM_Baseline_VectorModelFill(benchmark::State& state) {
    const SListBench& bench = Bench();
    for (auto _ : state) {
        QTableView view;
        SetUpTableView(view);
        CVectorTextModel model(bench);
        view.setModel(&model);
        SetColumnWidths(view);
        model.Reset();
        Paint(view);
    }
    ReportRows(state);
}

// ---- scrolling

template <class View>
void RunPageDowns(benchmark::State& state, View& view) {
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        Paint(view);
        state.ResumeTiming();
        for (int page = 0; page < kPageDowns; ++page) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            Paint(view);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPageDowns);
}

void BM_ListScroll(benchmark::State& state) {
    CRecordListView view;
    Bench().Fill(view);
    RunPageDowns(state, view);
}

void BM_Baseline_VectorModelScroll(benchmark::State& state) {
    QTableView view;
    SetUpTableView(view);
    CVectorTextModel model(Bench());
    view.setModel(&model);
    SetColumnWidths(view);
    RunPageDowns(state, view);
}

// ---- sorting

int32_t SortFieldOf(const benchmark::State& state) {
    const int32_t fields[] = {kFieldSummary, kFieldStatus, kFieldPriority};
    return fields[state.range(0)];
}

// The control's 0-based column of a display field.
int ColumnOf(int32_t field) {
    const auto* at = std::find(std::begin(kDisplayFields), std::end(kDisplayFields), field);
    return 1 + static_cast<int>(at - std::begin(kDisplayFields));
}

void BM_ListSort(benchmark::State& state) {
    CRecordListView view;
    Bench().Fill(view);
    const int column = ColumnOf(SortFieldOf(state));
    const int idColumn = ColumnOf(1);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the fixture's order, sorted by id.
        view.SetSortColumns(idColumn, -1);
        state.ResumeTiming();
        view.SortByColumn(column, false);
        benchmark::ClobberMemory();
    }
    // The field the last click sorted by, to show the click took.
    state.counters["field"] = view.GetPrimarySortField();
    view.SetSortColumns(idColumn, -1);
    ReportRows(state);
}

// The sort's keys of the column for every row in the fixture's order.
std::vector<CNBBenchSortKey> BaselineKeys(int32_t field) {
    const SListBench& bench = Bench();
    return NBBenchSortKeys(bench.List(), bench.project.lookup, bench.project.lookup.GetWorkflow(),
                           field);
}

void BM_Baseline_StdSort(benchmark::State& state) {
    const std::vector<CNBBenchSortKey> made = BaselineKeys(SortFieldOf(state));
    NBRunStdSortOfKeys(state, made);
    ReportRows(state);
}

void SortColumns(benchmark::internal::Benchmark* b) {
    b->ArgName("column")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

// ---- selection and widths

void BM_ListReselect(benchmark::State& state) {
    CRecordListView view;
    Bench().Fill(view);
    view.SelectAll();
    CAdvDynamicArray ids(4);
    view.GetSelectedIds(ids);
    for (auto _ : state) {
        view.SelectRecordIds(&ids, false);
        benchmark::DoNotOptimize(view.GetSelectedCount());
    }
    state.counters["selected"] = view.GetSelectedCount();
    ReportRows(state);
}

void BM_Baseline_HashSetReselect(benchmark::State& state) {
    const CNBRecordList& list = Bench().List();
    std::vector<int32_t> ids;
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        ids.push_back(id);
    }
    for (auto _ : state) {
        std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
        int32_t found = 0;
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            int32_t id = 0;
            list.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            found += static_cast<int32_t>(wanted.count(id));
        }
        benchmark::DoNotOptimize(found);
    }
    ReportRows(state);
}

void BM_ListBestWidth(benchmark::State& state) {
    CRecordListView view;
    Bench().Fill(view);
    // The control counts these columns from 1.
    const int column = ColumnOf(kFieldSummary) + 1;
    int32_t width = 0;
    for (auto _ : state) {
        width = view.GetBestColumnWidth(column);
        benchmark::DoNotOptimize(width);
    }
    state.counters["width"] = width;
    ReportRows(state);
}

void BM_Baseline_MeasureTexts(benchmark::State& state) {
    const SListBench& bench = Bench();
    CRecordListView view;
    const QFontMetrics metrics(view.font());
    const int column = ColumnOf(kFieldSummary);
    int widest = 0;
    for (auto _ : state) {
        widest = 0;
        for (int row = 0; row < kRows; ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(bench.TextAt(row, column)));
        }
        benchmark::DoNotOptimize(widest);
    }
    state.counters["width"] = widest;
    ReportRows(state);
}

BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StandardModelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorModelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_VectorModelScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSort)->Apply(SortColumns);
BENCHMARK(BM_Baseline_StdSort)->Apply(SortColumns);
BENCHMARK(BM_ListReselect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_HashSetReselect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBestWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MeasureTexts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return NBRunOffscreenBenchmarks(argc, argv, [] { (void)Bench(); });
}
