// The server log viewer over an 80 answer of 100,000 entries (all five
// levels, messages of 40 to 400 bytes), each step against the same work
// done plainly in the same run:
// - the answer read through the program's factory, against the same
//   entries made and filled by hand;
// - the first fill and paint of a 1,000-row viewport (the view filtered and
//   sorted by date, the list painted), against a table model over a
//   std::vector<int> reset and painted at the same size, its cells the
//   texts the viewer shows, made before the run;
// - a sort by "Message", against std::sort of the 100,000 folded message
//   keys made before the run;
// - "Message" again (the view reversed), against std::reverse of 100,000
//   pointers;
// - the switch to "Warning"/"Only", against a filtering loop over a
//   std::vector<int16_t> of the levels;
// - 1,000 selection changes (the details shown), against the same changes
//   on the plain model with the six fields set from texts made before;
// - the export of the whole log, against fwrite of the same bytes to a new
//   file, synced and renamed over the old one as QSaveFile writes the export.
// Goal: each within 2x of its baseline.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "common/codepage.h"
#include "common/req_buffer.h"
#include "messages/admin/server_log_messages.h"
#include "messages/message_registry.h"
#include "serveradmin/viewers/log_dlg.h"
#include "serveradmin/viewers/log_export.h"
#include "serveradmin/viewers/log_sample_test_support.h"

namespace {

constexpr int32_t kEntries = 100000;
// Sets both the height of the painted lists and the number of rows whose texts are kept in
// shownCells. The two must agree, or the plain model would paint made-up numbers where the viewer
// paints messages.
constexpr int32_t kViewportRows = 1000;
// Rows are picked 97 apart, so the last is 999 * 97 = 96,903. The product has to stay below
// kEntries, because the baseline uses it as an index into pointers without a check.
constexpr int32_t kSelections = 1000;

// log owns the entries and pointers only borrows them, in the log's order, so pointers, levels and
// messageKeys share one zero-based index. Deleting the fixture also removes the temporary folder
// with the exported files.
struct SFixture {
    std::unique_ptr<CNBLogMessageList> log;
    std::vector<uint8_t> answer;
    std::vector<std::pair<std::string, int32_t>> messageKeys;
    std::vector<CNBLogMessage*> pointers;
    std::vector<int16_t> levels;
    std::string exported;
    // The texts the viewer's first rows show (the log is in date order).
    std::vector<std::array<QString, 4>> shownCells;
    QTemporaryDir folder;
    int32_t rowHeight = 0;
};
SFixture* g_pFixture = nullptr;

// Makes every input once, outside the timed loops. It builds a QTreeView to measure the font, so a
// QApplication must exist by the time it runs.
void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.log = NBSampleLog(kEntries);
    CNBRequestLogListResp answer;
    // Lent and not given: f.log stays the owner, as its entries are still read below and through
    // pointers during the runs.
    answer.m_list.Lend(f.log.get());
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    f.answer.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    // GetMessageAt counts from one, so entry 1 lands at index 0 of the vectors.
    for (ArrayIndexT i = 1; i <= f.log->GetCount(); ++i) {
        CNBLogMessage* entry = f.log->GetMessageAt(i);
        std::string key = entry->m_strMessage.GetText();
        for (char& c : key) {
            // Through unsigned char because plain char may be signed: byte 0xC9 would otherwise
            // arrive as -55 and not as code 201.
            c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
        }
        // The record id is the second part of the pair, so std::sort orders equal messages by id.
        f.messageKeys.emplace_back(std::move(key), entry->GetRecordID());
        f.pointers.push_back(entry);
        f.levels.push_back(entry->m_nLogLevel);
        NBAppendLogExportLine(*entry, f.exported);
        if (f.shownCells.size() < static_cast<size_t>(kViewportRows)) {
            CNBString date;
            NBLogDateText(entry->m_logDate, date);
            // Cut to 128 characters first, then each line break character becomes one space. A CR
            // LF pair gives two spaces and the length stays the same.
            QString message = NBToQString(entry->m_strMessage).left(128);
            message.replace(QLatin1Char('\r'), QLatin1Char(' '));
            message.replace(QLatin1Char('\n'), QLatin1Char(' '));
            f.shownCells.push_back({NBToQString(date),
                                    QString::fromLatin1(NBLogLevelName(entry->m_nLogLevel)),
                                    QString::number(entry->m_nErrorNumber), message});
        }
    }
    QTreeView probe;
    // With a font height of 15, for example, a row counts as 17 pixels and the lists are fixed at
    // 17,000 pixels.
    f.rowHeight = std::max(1, probe.fontMetrics().height() + 2);
}

// Each call parses the stored bytes anew and gives the caller a log of its own. The list is
// released from the answer before the answer is destroyed at the end of the function. The result
// is null if the bytes yield no message or one of another type, since dynamic_cast passes a null
// pointer through.
std::unique_ptr<CNBLogMessageList> ReadAnswer() {
    CNBReqBuffer buffer;
    buffer.LoadReceived(g_pFixture->answer.data(), static_cast<int32_t>(g_pFixture->answer.size()));
    std::unique_ptr<CNBRequest> read = CreateAdminMessage(buffer);
    auto* answer = dynamic_cast<CNBRequestLogListResp*>(read.get());
    return answer != nullptr ? answer->m_list.Release() : nullptr;
}

// The viewer with its log read from the answer and its list as tall as the
// rows it paints.
std::unique_ptr<CLogDlg> OpenViewer() {
    auto dlg = std::make_unique<CLogDlg>(nullptr);
    // The list is not filled here. Callers call FillList themselves, which lets
    // BM_FirstFillAndPaint time it.
    dlg->TakeLog(ReadAnswer());
    dlg->GetList().setFixedSize(720, kViewportRows * g_pFixture->rowHeight);
    return dlg;
}

// Freeing the log at the end of each pass is timed as well, here and in the baseline, so the two
// stay comparable.
void BM_ReadAnswer(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CNBLogMessageList> log = ReadAnswer();
        benchmark::DoNotOptimize(log.get());
        if (log == nullptr || log->GetCount() != kEntries) {
            state.SkipWithError("the answer did not read");
        }
    }
}
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMillisecond);

void BM_Baseline_EntriesByHand(benchmark::State& state) {
    for (auto _ : state) {
        auto log = std::make_unique<CNBLogMessageList>();
        for (const CNBLogMessage* from : g_pFixture->pointers) {
            auto* entry = new CNBLogMessage;
            entry->SetRecordID(from->GetRecordID());
            entry->m_logDate = from->m_logDate;
            entry->m_nLogLevel = from->m_nLogLevel;
            entry->m_nErrorNumber = from->m_nErrorNumber;
            entry->m_strMessage = from->m_strMessage;
            entry->m_strDatabaseName = from->m_strDatabaseName;
            entry->m_strUserName = from->m_strUserName;
            log->AddItem(entry);
        }
        benchmark::DoNotOptimize(log.get());
    }
}
BENCHMARK(BM_Baseline_EntriesByHand)->Unit(benchmark::kMillisecond);

void BM_FirstFillAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CLogDlg> dlg = OpenViewer();
        state.ResumeTiming();
        // Only the fill and the paint are timed; reading the answer, building the dialog and
        // destroying it are not. grab() renders the viewport into a pixmap at once, so the dialog
        // need not be shown and no event loop has to run.
        dlg->FillList();
        benchmark::DoNotOptimize(dlg->GetList().viewport()->grab());
        state.PauseTiming();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFillAndPaint)->Unit(benchmark::kMillisecond);

// A flat table of four columns in which each row holds an index into the source data. It keeps a
// reference to the rows and a pointer to the texts, so both must outlive the model.
class CIntModel : public QAbstractTableModel {
public:
    // Cells of the first rows may be given as texts, made before the run.
    explicit CIntModel(const std::vector<int>& rows,
                       const std::vector<std::array<QString, 4>>* texts = nullptr)
        : m_rows(rows), m_pTexts(texts) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // No row has children. Without this test a tree view would find the whole table again
        // below each row.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        // The texts are looked up by the value stored in the row, not by its position in the view.
        const auto row = static_cast<size_t>(m_rows[static_cast<size_t>(index.row())]);
        if (m_pTexts != nullptr && row < m_pTexts->size()) {
            return (*m_pTexts)[row][static_cast<size_t>(index.column())];
        }
        // Used for rows without a given text: row 1,000, column 2 shows 1000 * 4 + 2 = 4002.
        return QString::number(static_cast<int>(row) * 4 + index.column());
    }
    // The rows do not change. The reset alone makes an attached view drop its layout and build it
    // again for the next paint.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<int>& m_rows;
    const std::vector<std::array<QString, 4>>* m_pTexts;
};

void BM_Baseline_IntModelResetAndPaint(benchmark::State& state) {
    std::vector<int> rows(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        rows[static_cast<size_t>(i)] = i;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QTreeView>();
        CIntModel model(rows, &g_pFixture->shownCells);
        view->setRootIsDecorated(false);
        // Lets the view take one row's height for all of them, so it need not measure 100,000
        // rows.
        view->setUniformRowHeights(true);
        view->setModel(&model);
        view->setFixedSize(720, kViewportRows * g_pFixture->rowHeight);
        state.ResumeTiming();
        model.Reset();
        benchmark::DoNotOptimize(view->viewport()->grab());
        state.PauseTiming();
        // The view goes while the model it points at still exists; the model lives on the stack
        // until the pass ends.
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_IntModelResetAndPaint)->Unit(benchmark::kMillisecond);

// The viewer the sort, filter and selection cases share, filled once.
CLogDlg& SharedViewer() {
    // Built on the first call, which the callers make before their timed loops. Sorting, filter
    // and list size carry over from one benchmark to the next, so each must set what it relies on.
    // The viewer is never deleted, so no widget is destroyed after main returns.
    static CLogDlg* dlg = [] {
        CLogDlg* made = OpenViewer().release();
        made->FillList();
        return made;
    }();
    return *dlg;
}

void BM_SortByMessage(benchmark::State& state) {
    CLogDlg& dlg = SharedViewer();
    for (auto _ : state) {
        state.PauseTiming();
        // Sorts by another column first, untimed. Otherwise every click on column 3 after the
        // first would only reverse the view.
        dlg.OnColumnClick(1);
        state.ResumeTiming();
        dlg.OnColumnClick(3);
        benchmark::DoNotOptimize(dlg.GetView().EntryAt(0));
    }
}
BENCHMARK(BM_SortByMessage)->Unit(benchmark::kMillisecond);

void BM_Baseline_StdSortKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh unsorted copy, as sorting keys that are already in order would
        // be different work. Copying and freeing the strings are kept out of the time.
        std::vector<std::pair<std::string, int32_t>> keys = g_pFixture->messageKeys;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
        state.PauseTiming();
        keys.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_StdSortKeys)->Unit(benchmark::kMillisecond);

void BM_MessageAgain(benchmark::State& state) {
    CLogDlg& dlg = SharedViewer();
    // Makes "Message" the sorted column before timing, even when this benchmark runs alone, so
    // that each timed click is a reversal and not a sort.
    dlg.OnColumnClick(3);
    for (auto _ : state) {
        dlg.OnColumnClick(3);
        benchmark::DoNotOptimize(dlg.GetView().EntryAt(0));
    }
}
BENCHMARK(BM_MessageAgain)->Unit(benchmark::kMicrosecond);

void BM_Baseline_StdReverse(benchmark::State& state) {
    // Reverses a copy: an odd number of passes would leave the fixture's pointers backwards for
    // the selection baseline, which indexes them.
    std::vector<CNBLogMessage*> pointers = g_pFixture->pointers;
    for (auto _ : state) {
        std::reverse(pointers.begin(), pointers.end());
        benchmark::DoNotOptimize(pointers.data());
    }
}
BENCHMARK(BM_Baseline_StdReverse)->Unit(benchmark::kMicrosecond);

void BM_SwitchToWarningOnly(benchmark::State& state) {
    CLogDlg& dlg = SharedViewer();
    auto* level = qobject_cast<QComboBox*>(NBFindControl(&dlg, CLogDlg::kIdLevel));
    auto* mode = qobject_cast<QComboBox*>(NBFindControl(&dlg, CLogDlg::kIdMode));
    for (auto _ : state) {
        state.PauseTiming();
        // Moves the level away from "Warning" untimed, because setting a combo box to its current
        // index signals no change. The combo index is the kind less one.
        level->setCurrentIndex(kLogKindError - 1);
        mode->setCurrentIndex(kLogFilterOnly);
        state.ResumeTiming();
        level->setCurrentIndex(kLogKindWarning - 1);
        benchmark::DoNotOptimize(dlg.GetView().GetRowCount());
    }
    // Puts the shared viewer's filter back; otherwise BM_SelectionChanges would work on a list of
    // the warnings alone.
    level->setCurrentIndex(kLogKindInformation - 1);
    mode->setCurrentIndex(kLogFilterAndMoreSevere);
}
BENCHMARK(BM_SwitchToWarningOnly)->Unit(benchmark::kMicrosecond);

void BM_Baseline_FilterLoop(benchmark::State& state) {
    const std::vector<int16_t>& levels = g_pFixture->levels;
    std::vector<int> shown;
    for (auto _ : state) {
        // clear() keeps the capacity, so later passes do not pay for growing the vector again.
        shown.clear();
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i] == kLogKindWarning) {
                shown.push_back(static_cast<int>(i));
            }
        }
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_Baseline_FilterLoop)->Unit(benchmark::kMicrosecond);

void BM_SelectionChanges(benchmark::State& state) {
    CLogDlg& dlg = SharedViewer();
    // At 400 pixels, rows 97 apart are not in view together once a row is over 4 pixels high: 97 *
    // 5 = 485.
    dlg.GetList().setFixedSize(720, 400);
    for (auto _ : state) {
        for (int32_t i = 0; i < kSelections; ++i) {
            dlg.GetList().SelectRow(i * 97);
        }
        benchmark::DoNotOptimize(dlg.GetList().GetSelectedRow());
    }
}
BENCHMARK(BM_SelectionChanges)->Unit(benchmark::kMillisecond);

void BM_Baseline_PlainSelectionChanges(benchmark::State& state) {
    std::vector<int> rows(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        rows[static_cast<size_t>(i)] = i;
    }
    // The six texts of each entry selected, made before the run.
    std::vector<std::array<QString, 6>> texts;
    for (int32_t i = 0; i < kSelections; ++i) {
        const CNBLogMessage* entry = g_pFixture->pointers[static_cast<size_t>(i * 97)];
        CNBString date;
        NBLogDateText(entry->m_logDate, date);
        texts.push_back({NBToQString(date), QString::fromLatin1(NBLogLevelName(entry->m_nLogLevel)),
                         QString::number(entry->m_nErrorNumber), NBToQString(entry->m_strMessage),
                         NBToQString(entry->m_strDatabaseName), NBToQString(entry->m_strUserName)});
    }
    // Declared before the view, so the view is destroyed first and leaves its parent. The window
    // then deletes only the fields made with new.
    QWidget window;
    QTreeView view(&window);
    CIntModel model(rows);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    view.setFixedSize(720, 400);
    std::vector<QLineEdit*> fields;
    for (int i = 0; i < 5; ++i) {
        fields.push_back(new QLineEdit(&window));
    }
    auto* message = new QPlainTextEdit(&window);
    // Both the loop counter and the slot's index. The slot runs inside setCurrentIndex, so it sees
    // the number of the entry just selected.
    int32_t at = 0;
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &window, [&] {
        const std::array<QString, 6>& shown = texts[static_cast<size_t>(at)];
        fields[0]->setText(shown[0]);
        fields[1]->setText(shown[1]);
        fields[2]->setText(shown[2]);
        // The message is text 3 but has a box of its own, so texts 4 and 5 go to fields 3 and 4.
        message->setPlainText(shown[3]);
        fields[3]->setText(shown[4]);
        fields[4]->setText(shown[5]);
    });
    for (auto _ : state) {
        for (at = 0; at < kSelections; ++at) {
            const QModelIndex index = model.index(at * 97, 0);
            view.selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view.scrollTo(index);
        }
        benchmark::DoNotOptimize(view.currentIndex().row());
    }
}
BENCHMARK(BM_Baseline_PlainSelectionChanges)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    CLogDlg& dlg = SharedViewer();
    CNBDesktopServicesRecorder desktop;
    const QString path = g_pFixture->folder.filePath(QStringLiteral("viewer.txt"));
    for (auto _ : state) {
        // One name is queued for each export. The path is the same each time, so exports after the
        // first replace an existing file.
        desktop.QueueFileName(path);
        if (!dlg.OnExport()) {
            state.SkipWithError("the export failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_pFixture->exported.size()));
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_Baseline_Fwrite(benchmark::State& state) {
    const std::string path = g_pFixture->folder.filePath(QStringLiteral("plain.txt")).toStdString();
    const std::string temporary = path + ".new";
    for (auto _ : state) {
        // Whole or not at all, as QSaveFile writes the export: a new file
        // synced to disk, then given the name.
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        const size_t written = file != nullptr ? std::fwrite(g_pFixture->exported.data(), 1,
                                                             g_pFixture->exported.size(), file)
                                               : 0;
        // fflush must come first, since fdatasync only reaches data already handed to the kernel.
        const bool synced =
            file != nullptr && std::fflush(file) == 0 && ::fdatasync(::fileno(file)) == 0;
        // The order matters: the null test guards fclose, fclose runs even after a short write or
        // a failed sync, and rename comes last, so only a complete file takes the final name.
        if (file == nullptr || std::fclose(file) != 0 || written != g_pFixture->exported.size() ||
            !synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
            state.SkipWithError("fwrite failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_pFixture->exported.size()));
}
BENCHMARK(BM_Baseline_Fwrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Filled through the pointer passed last and read by the callback, so it has to outlive the
    // call.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, BuildFixture,
        [&runs] {
            const char* bench = "admin_log_viewer_bench";
            // The names must match the registered functions exactly. A run of 30 ms against a
            // baseline of 20 ms gives 1.5 and meets the goal; 50 ms gives 2.5 and misses it.
            const auto ratio = [&](const char* name, const char* run, const char* baseline) {
                runs.Ratio(bench, name, runs.RealSeconds(run), runs.RealSeconds(baseline), "<=", 2);
            };
            ratio("read_answer", "BM_ReadAnswer", "BM_Baseline_EntriesByHand");
            ratio("first_fill_and_paint", "BM_FirstFillAndPaint",
                  "BM_Baseline_IntModelResetAndPaint");
            ratio("sort_by_message", "BM_SortByMessage", "BM_Baseline_StdSortKeys");
            ratio("message_again", "BM_MessageAgain", "BM_Baseline_StdReverse");
            ratio("warning_only", "BM_SwitchToWarningOnly", "BM_Baseline_FilterLoop");
            ratio("selection_changes", "BM_SelectionChanges", "BM_Baseline_PlainSelectionChanges");
            ratio("export", "BM_Export", "BM_Baseline_Fwrite");
            delete g_pFixture;
            g_pFixture = nullptr;
        },
        &runs);
}
