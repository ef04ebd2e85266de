// Print preview of a list window's 10,000 rows (record_list_fixture's ten
// columns, the test project's lookup):
// - BM_BuildListReport: the list window's BuildListReport for a list print
//   (the rows copied through the wire form into an owned list report,
//   the report body made), beside BM_Baseline_ReqBufferCopy: the same list
//   written to and read from a CNBReqBuffer directly. Goal: within 1.2x.
// - BM_PreviewLoadListPage: the list report page of those rows (as the
//   report data writes it) loaded into the preview's HTML control from its
//   file into the shown control and laid out at its width, beside
//   BM_Baseline_TextDocumentSetHtml: QTextDocument::setHtml of the same
//   bytes, laid out at the same width. Goal: within 1.2x.
//
// Has its own main: the QApplication comes first.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/record_list_fixture.h"
#include "client/widgets/lists/html_ctrl.h"
#include "common/codepage.h"
#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"

namespace {

constexpr int32_t kRows = 10000;
constexpr int kPreviewWidth = 800;
constexpr int kPreviewHeight = 600;

struct PrintBenchFixture {
    nb_lookup_test::NBTestProject project;
    CNBRecordList list;
    QTemporaryDir folder;
    QString pagePath;
    QByteArray page;

    PrintBenchFixture() {
        FillBenchRecordList(list, kRows);
        // The page the report data writes of these rows.
        CNBReqBuffer buffer;
        list.WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        auto copy = std::make_unique<CNBRecordList>();
        copy->ReadFromReqBuffer(buffer);
        auto report = std::make_unique<CListReport>();
        report->SetGridLines(true);
        CNBItemListReportData data(std::move(report));
        data.SetRecordList(copy.release(), true);
        CNBMemFile html;
        data.WriteHTML(&html, &project.lookup, nullptr, nullptr);
        page = QByteArray(reinterpret_cast<const char*>(html.GetBytes()),
                          static_cast<qsizetype>(html.GetLength()));
        pagePath = folder.filePath(QStringLiteral("list.html"));
        QFile file(pagePath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(page);
        }
    }
};

PrintBenchFixture& Fixture() {
    static PrintBenchFixture* fixture = new PrintBenchFixture;
    return *fixture;
}

void BM_Baseline_ReqBufferCopy(benchmark::State& state) {
    PrintBenchFixture& fixture = Fixture();
    for (auto _ : state) {
        CNBReqBuffer buffer;
        fixture.list.WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        auto copy = std::make_unique<CNBRecordList>();
        benchmark::DoNotOptimize(copy->ReadFromReqBuffer(buffer));
    }
}

void BM_PreviewLoadListPage(benchmark::State& state) {
    PrintBenchFixture& fixture = Fixture();
    state.counters["page_bytes"] = static_cast<double>(fixture.page.size());
    for (auto _ : state) {
        CHtmlCtrl html;
        html.resize(kPreviewWidth, kPreviewHeight);
        html.SetAllowedFolder(fixture.folder.path());
        html.show();
        QApplication::processEvents();
        html.Navigate(fixture.pagePath);
        benchmark::DoNotOptimize(html.document()->size());
        state.counters["text_width"] = html.document()->textWidth();
        state.PauseTiming();
        html.clear();
        state.ResumeTiming();
    }
}

void BM_Baseline_TextDocumentSetHtml(benchmark::State& state) {
    PrintBenchFixture& fixture = Fixture();
    // The width the shown preview lays its page out at.
    CHtmlCtrl sized;
    sized.resize(kPreviewWidth, kPreviewHeight);
    sized.show();
    QApplication::processEvents();
    const int width = sized.viewport()->width();
    sized.hide();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(QString::fromLatin1(fixture.page));
        document.setTextWidth(width);
        benchmark::DoNotOptimize(document.size());
        state.counters["text_width"] = width;
        state.PauseTiming();
        document.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Baseline_ReqBufferCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLoadListPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_TextDocumentSetHtml)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
