// The owner-drawn list control with 10,000 rows of four columns, filled
// from the records' Windows-1252 texts and painted once, against a
// QStandardItemModel in a QTreeView doing the same work in the same run;
// and the fit of the last column to its widest text over every row, against
// measuring each of those texts once in the list's font.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 4;
// The last column, which the control widens to its widest text over every
// row, holds distinct texts.
const char* const kHeadings[kColumns] = {"Name", "Order", "Active", "Description"};

// One flat vector rather than a vector per row; a pointer from At stays good only while texts is
// left unchanged.
struct Cells {
    std::vector<std::string> texts;  // row-major
    const char* At(int row, int column) const {
        // Row 2, column 3 is at 2 * 4 + 3 = 11. Neither index is checked, so both must be within
        // kRows and kColumns.
        return texts[static_cast<size_t>(row * kColumns + column)].c_str();
    }
};

// Made on the first call and kept until the process ends. Each benchmark asks for it before its
// timed loop, so making the texts is not measured, and all of them work on the same 40,000 texts.
const Cells& TheCells() {
    static const Cells cells = [] {
        Cells made;
        made.texts.reserve(static_cast<size_t>(kRows * kColumns));
        for (int row = 0; row < kRows; ++row) {
            made.texts.push_back("State " + std::to_string(row));
            made.texts.push_back(std::to_string(row + 1));
            made.texts.push_back(row % 3 == 0 ? "No" : "Yes");
            // The number keeps the texts distinct: row 2 gives 14. The \xE9 byte is one
            // Windows-1252 letter outside ASCII, so every row's conversion to Unicode has a
            // character that plain ASCII handling would get wrong.
            made.texts.push_back("Reached after review number " + std::to_string(row * 7) +
                                 " caf\xE9");
        }
        return made;
    }();
    return cells;
}

class LookList : public CCustomListCtrl {
public:
    // The same test that puts "No" in the Active column, so rows 0, 3, 6 and so on are disabled:
    // 3,334 of the 10,000.
    EListRowLook RowLook(int32_t row) const override {
        return row % 3 == 0 ? EListRowLook::kDisabled : EListRowLook::kNormal;
    }
};

void BM_CustomListFillAndPaint(benchmark::State& state) {
    const Cells& cells = TheCells();
    for (auto _ : state) {
        // Made inside the loop, so each iteration starts empty and its time includes building and
        // destroying the control.
        LookList list;
        list.setFixedSize(800, 600);
        for (int column = 0; column < kColumns; ++column) {
            list.InsertColumn(column, kHeadings[column], kListFormatLeft, 180);
        }
        // As the lists set themselves up: the header once the columns are in.
        list.SubclassHeader();
        for (int row = 0; row < kRows; ++row) {
            const int32_t at = list.InsertItem(row, cells.At(row, 0));
            for (int column = 1; column < kColumns; ++column) {
                list.SetItemText(at, column, cells.At(row, column));
            }
            // One-based: row 0 carries 1. The baseline stores the same number under Qt::UserRole.
            list.SetItemData(at, static_cast<ListValue>(row + 1));
        }
        // Renders the widget into a pixmap without showing a window; only what fits in 800 by 600
        // is drawn, while the fill covers every row.
        benchmark::DoNotOptimize(list.grab());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CustomListFillAndPaint)->Unit(benchmark::kMillisecond);

void BM_StandardModelFillAndPaint_Baseline(benchmark::State& state) {
    const Cells& cells = TheCells();
    for (auto _ : state) {
        QTreeView view;
        // The view does not own the model. Declared after the view, the model is destroyed first,
        // and Qt then detaches the view from it.
        QStandardItemModel model;
        view.setModel(&model);
        view.setRootIsDecorated(false);
        // Lets the view take one row's height for all; otherwise it would have to ask for the
        // height of row after row.
        view.setUniformRowHeights(true);
        view.setFixedSize(800, 600);
        QStringList headings;
        for (const char* heading : kHeadings) {
            headings << NBToQString(heading);
        }
        // Also gives the empty model its four columns, so it must come before the loop that sizes
        // the header sections.
        model.setHorizontalHeaderLabels(headings);
        for (int column = 0; column < kColumns; ++column) {
            view.header()->resizeSection(column, 180);
        }
        for (int row = 0; row < kRows; ++row) {
            QList<QStandardItem*> items;
            for (int column = 0; column < kColumns; ++column) {
                items << new QStandardItem(NBToQString(cells.At(row, column)));
            }
            items[0]->setData(row + 1, Qt::UserRole);
            // The model takes ownership of the items, which is why they are never deleted here.
            model.appendRow(items);
        }
        benchmark::DoNotOptimize(view.grab());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StandardModelFillAndPaint_Baseline)->Unit(benchmark::kMillisecond);

void BM_CustomListFitLastColumn(benchmark::State& state) {
    const Cells& cells = TheCells();
    CCustomListCtrl list;
    list.setFixedSize(800, 600);
    for (int column = 0; column < kColumns; ++column) {
        list.InsertColumn(column, kHeadings[column], kListFormatLeft, 180);
    }
    for (int row = 0; row < kRows; ++row) {
        list.InsertItem(row, cells.At(row, 0));
        for (int column = 1; column < kColumns; ++column) {
            list.SetItemText(row, column, cells.At(row, column));
        }
    }
    for (auto _ : state) {
        // Back to the starting width, so each fit has the same widening to do instead of finding
        // the column already fitted by the last iteration.
        list.SetColumnWidth(kColumns - 1, 180);
        list.FitLastColumn();
        benchmark::DoNotOptimize(list.GetColumnWidth(kColumns - 1));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CustomListFitLastColumn)->Unit(benchmark::kMillisecond);

void BM_MeasureEveryText_Baseline(benchmark::State& state) {
    const Cells& cells = TheCells();
    QStringList texts;
    for (int row = 0; row < kRows; ++row) {
        // Converted ahead of the loop, so only the measuring is timed.
        texts << NBToQString(cells.At(row, kColumns - 1));
    }
    const QFontMetrics metrics(QApplication::font());
    for (auto _ : state) {
        int widest = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        benchmark::DoNotOptimize(widest);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MeasureEveryText_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return NBRunOffscreenBenchmarks(argc, argv);
}
