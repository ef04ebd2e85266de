// The account server's log window over a prepared 2059 answer of 100,000
// entries (all five kinds, a minute apart, some messages on two lines),
// each step against the same work done plainly in the same run:
// - the refresh (the answer read, the filtered list, the rows) and the
//   first paint, against the same bytes read and a QTreeWidget filled with
//   the rows' five texts (made before the run) and painted at the same size;
// - a sort by "Message", against std::sort of the 100,000 folded message
//   keys made before the run;
// - the switch to "Warning"/"Only", against a QTreeWidget cleared and filled
//   with the texts of the entries that pass;
// - the export of the whole log, against fwrite of the same bytes to a new
//   file, synced and renamed over the old one as QSaveFile writes.
// Goal: each within 2x of its baseline.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_log_sample_test_support.h"
#include "accountserver/admin/kh_server_log_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "bench/bench_ratio.h"
#include "bench/keyholm_admin_prepared.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/desktop_services_recorder.h"
#include "common/codepage.h"
#include "common/req_buffer.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace kh_log_bench {

constexpr int32_t kEntries = 100000;
constexpr int kListWidth = 720;
constexpr int kListHeight = 600;

struct SFixture {
    NBTempFolder registry;
    std::unique_ptr<NBScopedEnv> user;
    std::unique_ptr<CKHLogMessageList> log;
    std::vector<uint8_t> answer;
    // Five texts per row, newest entry first, as the window lists them.
    std::vector<QStringList> rows;
    std::vector<QStringList> warningRows;
    std::vector<std::pair<std::string, int32_t>> messageKeys;
    QByteArray exported;
    QTemporaryDir folder;
};
SFixture* g_pFixture = nullptr;

void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.user = std::make_unique<NBScopedEnv>(kNBRegistryUserEnv, f.registry.Root());
    f.log = KHSampleLog(kEntries);
    CKHRequestAdminLogListResp answer;
    answer.m_log.Lend(f.log.get());
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    f.answer.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    for (ArrayIndexT i = f.log->GetCount(); i >= 1; --i) {
        const CKHLogMessage& entry = *f.log->GetMessageAt(i);
        QStringList texts;
        for (int column = 0; column < 5; ++column) {
            texts.append(KHLogColumnText(entry, column));
        }
        if (entry.GetLevel() == 3) {
            f.warningRows.push_back(texts);
        }
        f.rows.push_back(std::move(texts));
        std::string key = entry.GetText().GetText();
        for (char& c : key) {
            c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
        }
        f.messageKeys.emplace_back(std::move(key), entry.GetRecordID());
    }
    f.exported = KHBuildLogExport(*f.log);
}

void FillTree(QTreeWidget& tree, const std::vector<QStringList>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const QStringList& texts : rows) {
        items.append(new QTreeWidgetItem(texts));
    }
    tree.addTopLevelItems(items);
}

std::unique_ptr<QTreeWidget> PlainTree() {
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(5);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setFixedSize(kListWidth, kListHeight);
    return tree;
}

QTreeWidget* List(CKHServerLogDlg& dlg) {
    return dlg.findChild<QTreeWidget*>("m_listviewLogs");
}

void BM_RefreshAndFirstPaint(benchmark::State& state) {
    CKHPreparedDoc doc(kMsgTypeKHAdminLogList, g_pFixture->answer);
    CKHServerLogDlg dlg(&doc, nullptr);
    List(dlg)->setFixedSize(kListWidth, kListHeight);
    for (auto _ : state) {
        if (!dlg.RefreshFromServer(false) || List(dlg)->topLevelItemCount() != kEntries) {
            state.SkipWithError("the log was not listed");
            break;
        }
        benchmark::DoNotOptimize(List(dlg)->viewport()->grab());
    }
}
BENCHMARK(BM_RefreshAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadFillAndPaint(benchmark::State& state) {
    std::unique_ptr<QTreeWidget> tree = PlainTree();
    for (auto _ : state) {
        CNBReqBuffer buffer;
        buffer.LoadReceived(g_pFixture->answer.data(),
                            static_cast<int32_t>(g_pFixture->answer.size()));
        std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(buffer);
        benchmark::DoNotOptimize(read.get());
        tree->clear();
        FillTree(*tree, g_pFixture->rows);
        benchmark::DoNotOptimize(tree->viewport()->grab());
    }
}
BENCHMARK(BM_Baseline_ReadFillAndPaint)->Unit(benchmark::kMillisecond);

// The window the sort, filter and export cases share, filled once.
CKHServerLogDlg& SharedWindow() {
    static CKHPreparedDoc* doc = new CKHPreparedDoc(kMsgTypeKHAdminLogList, g_pFixture->answer);
    static CKHServerLogDlg* dlg = [] {
        auto* made = new CKHServerLogDlg(doc, nullptr);
        List(*made)->setFixedSize(kListWidth, kListHeight);
        return made;
    }();
    return *dlg;
}

void BM_SortByMessage(benchmark::State& state) {
    CKHServerLogDlg& dlg = SharedWindow();
    QHeaderView* header = List(dlg)->header();
    for (auto _ : state) {
        state.PauseTiming();
        header->setSortIndicator(0, Qt::AscendingOrder);
        state.ResumeTiming();
        header->setSortIndicator(3, Qt::AscendingOrder);
        benchmark::DoNotOptimize(List(dlg)->topLevelItem(0));
    }
    header->setSortIndicator(-1, Qt::AscendingOrder);
}
BENCHMARK(BM_SortByMessage)->Unit(benchmark::kMillisecond);

void BM_Baseline_StdSortKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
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

void BM_SwitchToWarningOnly(benchmark::State& state) {
    CKHServerLogDlg& dlg = SharedWindow();
    auto* kind = dlg.findChild<QComboBox*>("m_comboFilter");
    auto* modifier = dlg.findChild<QComboBox*>("m_comboFilterModifier");
    modifier->setCurrentIndex(kKHLogOnly);
    for (auto _ : state) {
        state.PauseTiming();
        kind->setCurrentIndex(1);
        dlg.slotRefreshViewWithFilters();
        state.ResumeTiming();
        kind->setCurrentIndex(2);
        dlg.slotRefreshViewWithFilters();
        benchmark::DoNotOptimize(List(dlg)->viewport()->grab());
    }
    if (List(dlg)->topLevelItemCount() != static_cast<int>(g_pFixture->warningRows.size())) {
        state.SkipWithError("the warnings were not listed");
    }
    kind->setCurrentIndex(4);
    modifier->setCurrentIndex(kKHLogMoreSevere);
    dlg.slotRefreshViewWithFilters();
}
BENCHMARK(BM_SwitchToWarningOnly)->Unit(benchmark::kMillisecond);

void BM_Baseline_TreeRefill(benchmark::State& state) {
    std::unique_ptr<QTreeWidget> tree = PlainTree();
    for (auto _ : state) {
        state.PauseTiming();
        tree->clear();
        FillTree(*tree, std::vector<QStringList>(g_pFixture->rows.begin(),
                                                 g_pFixture->rows.begin() + 20000));
        state.ResumeTiming();
        tree->clear();
        FillTree(*tree, g_pFixture->warningRows);
        benchmark::DoNotOptimize(tree->viewport()->grab());
    }
}
BENCHMARK(BM_Baseline_TreeRefill)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
    CKHServerLogDlg& dlg = SharedWindow();
    CNBDesktopServicesRecorder desktop;
    const QString path = g_pFixture->folder.filePath(QStringLiteral("log.txt"));
    for (auto _ : state) {
        desktop.QueueFileName(path);
        desktop.QueueSelectedFilter(QStringLiteral("Text Files (*.txt)"));
        dlg.slotExportLog();
    }
    if (QFileInfo(path).size() != g_pFixture->exported.size()) {
        state.SkipWithError("the export was not written");
    }
    state.SetBytesProcessed(state.iterations() * g_pFixture->exported.size());
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_Baseline_Fwrite(benchmark::State& state) {
    const std::string path = g_pFixture->folder.filePath(QStringLiteral("plain.txt")).toStdString();
    const std::string temporary = path + ".new";
    const QByteArray& bytes = g_pFixture->exported;
    for (auto _ : state) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        const size_t written =
            file != nullptr ? std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), file)
                            : 0;
        const bool synced =
            file != nullptr && std::fflush(file) == 0 && ::fdatasync(::fileno(file)) == 0;
        if (file == nullptr || std::fclose(file) != 0 ||
            written != static_cast<size_t>(bytes.size()) || !synced ||
            std::rename(temporary.c_str(), path.c_str()) != 0) {
            state.SkipWithError("fwrite failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Baseline_Fwrite)->Unit(benchmark::kMillisecond);

}  // namespace kh_log_bench

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, kh_log_bench::BuildFixture,
        [&runs] {
            const char* bench = "keyholm_admin_log_bench";
            const auto ratio = [&](const char* name, const char* run, const char* baseline) {
                runs.Ratio(bench, name, runs.RealSeconds(run), runs.RealSeconds(baseline), "<=", 2);
            };
            ratio("refresh_and_first_paint", "BM_RefreshAndFirstPaint",
                  "BM_Baseline_ReadFillAndPaint");
            ratio("sort_by_message", "BM_SortByMessage", "BM_Baseline_StdSortKeys");
            ratio("warning_only", "BM_SwitchToWarningOnly", "BM_Baseline_TreeRefill");
            ratio("export", "BM_Export", "BM_Baseline_Fwrite");
        },
        &runs);
}
