// Pictures in the report window and the HTML viewer:
// - BM_ReportBodyDistributionPage: a distribution report page with 20 bar
//   charts (400 x 400 PNG files beside it, linked by relative name) opened in
//   the report window (CReportBody::RunReport) and laid out at the window's
//   width, beside BM_Baseline_TextDocumentWithImages: the 20 PNG files read
//   into QImages and added to a QTextDocument as its resources, then
//   setHtml of the same page laid out at the same width. Goal: within 1.5x.
// - BM_HtmlCtrlLargeJpeg: a 4,000 x 3,000 JPEG shown in the HTML view
//   (CHtmlCtrl::Navigate on the file, the page laid out), beside
//   BM_Baseline_ImageReaderRead: QImageReader::read of the same file.
//   Goal: within 1.3x.
//
// Has its own main: the QApplication comes first.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/bench_ratio.h"
#include "client/reports/report_body.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/html_ctrl.h"
#include "common/codepage.h"

namespace {

constexpr int kCharts = 20;
constexpr int kChartSide = 400;

// The page and its charts as a run leaves them in the private folder, and
// the large picture.
struct PreviewBenchFixture {
    QTemporaryDir folder;
    QString pagePath;
    QByteArray page;
    std::vector<QString> charts;
    std::vector<QByteArray> chartBytes;
    QString jpegPath;

    PreviewBenchFixture() {
        page = "<html><head><title>Weekly</title></head><body><h2>Issues by status</h2>";
        for (int chart = 1; chart <= kCharts; ++chart) {
            const QString name = QStringLiteral("Weekly_chart%1.png").arg(chart);
            charts.push_back(folder.filePath(name));
            DrawChart(chart).save(charts.back(), "PNG");
            QFile written(charts.back());
            chartBytes.push_back(written.open(QIODevice::ReadOnly) ? written.readAll()
                                                                   : QByteArray());
            page += "<h3>Product " + QByteArray::number(chart) +
                    "</h3><table border=1 cellpadding=3><tr><th>Status</th><th>Count</th></tr>";
            for (int row = 0; row < 5; ++row) {
                page += "<tr><td>State " + QByteArray::number(row) + "</td><td align=right>" +
                        QByteArray::number((chart * 7 + row * 13) % 40) + "</td></tr>";
            }
            page += "</table><p><img src=\"" + name.toLatin1() + "\"></p>";
        }
        page += "</body></html>";
        pagePath = folder.filePath(QStringLiteral("Weekly.html"));
        WriteFiles();
        // A photograph-like picture: gradients and noise keep the JPEG from
        // being trivially small.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int noise = (x * 7919 + y * 104729) % 37;
                line[x] = qRgb((x / 16 + noise) % 256, (y / 12 + noise) % 256, (x + y) / 28 % 256);
            }
        }
        jpegPath = folder.filePath(QStringLiteral("attachment.jpg"));
        photo.save(jpegPath, "JPEG", 85);
    }

    // The report window deletes its files when it goes: each run gets them anew.
    void WriteFiles() const {
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
            }
        };
        write(pagePath, page);
        for (size_t chart = 0; chart < charts.size(); ++chart) {
            write(charts[chart], chartBytes[chart]);
        }
    }

    static QImage DrawChart(int seed) {
        QImage image(kChartSide, kChartSide, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.drawLine(40, 360, 380, 360);
        painter.drawLine(40, 360, 40, 20);
        for (int bar = 0; bar < 5; ++bar) {
            const int height = 40 + (seed * 37 + bar * 53) % 300;
            painter.fillRect(60 + bar * 64, 360 - height, 44, height,
                             QColor::fromHsv(bar * 60, 160, 200));
            painter.drawText(60 + bar * 64, 378, QStringLiteral("S%1").arg(bar));
        }
        return image;
    }
};

PreviewBenchFixture& Fixture() {
    static PreviewBenchFixture* fixture = new PreviewBenchFixture;
    return *fixture;
}

class CPreviewBenchFrame : public CNBTestFrameHost {
public:
    CPreviewBenchFrame() {
        m_pArea = new QMdiArea;
        m_main.setCentralWidget(m_pArea);
        m_main.resize(1000, 800);
        m_main.show();
        NBSetFrameHost(this);
        QApplication::processEvents();
    }
    ~CPreviewBenchFrame() override { NBSetFrameHost(nullptr); }

private:
    QMainWindow m_main;
};

CPreviewBenchFrame& Frame() {
    static CPreviewBenchFrame* frame = new CPreviewBenchFrame;
    return *frame;
}

// The width the report window laid its page out at, for the baseline.
qreal g_textWidth = 900;

void BM_ReportBodyDistributionPage(benchmark::State& state) {
    PreviewBenchFixture& fixture = Fixture();
    Frame();
    for (auto _ : state) {
        auto body = std::make_unique<CReportBody>();
        body->AddHtmlFile(NBFromQString(fixture.pagePath));
        for (const QString& chart : fixture.charts) {
            body->AddGraphicFile(NBFromQString(chart));
        }
        CHtmlCtrl* html = nullptr;
        if (body->RunReport("Preview Report - Weekly")) {
            html = qobject_cast<CHtmlCtrl*>(NBFindControl(body.get(), kIdHtmlPreviewArea));
        }
        if (html == nullptr) {
            state.SkipWithError("no report window");
            return;
        }
        benchmark::DoNotOptimize(html->document()->size());
        state.PauseTiming();
        g_textWidth = html->document()->textWidth();
        body.reset();
        fixture.WriteFiles();
        state.ResumeTiming();
    }
}

void BM_Baseline_TextDocumentWithImages(benchmark::State& state) {
    PreviewBenchFixture& fixture = Fixture();
    for (auto _ : state) {
        QTextDocument document;
        for (size_t chart = 0; chart < fixture.charts.size(); ++chart) {
            document.addResource(QTextDocument::ImageResource,
                                 QUrl(QStringLiteral("Weekly_chart%1.png").arg(chart + 1)),
                                 QImage(fixture.charts[chart]));
        }
        document.setHtml(QString::fromLatin1(fixture.page));
        document.setTextWidth(g_textWidth);
        benchmark::DoNotOptimize(document.size());
    }
}

void BM_HtmlCtrlLargeJpeg(benchmark::State& state) {
    PreviewBenchFixture& fixture = Fixture();
    for (auto _ : state) {
        // Shown, as in a viewer: a hidden view lays nothing out.
        CHtmlCtrl html;
        html.resize(800, 600);
        html.show();
        html.SetAllowedFolder(fixture.folder.path());
        html.Navigate(fixture.jpegPath);
        const QSizeF size = html.document()->size();
        if (size.height() < 3000) {
            state.SkipWithError("the picture was not shown");
            return;
        }
        benchmark::DoNotOptimize(size);
    }
}

void BM_Baseline_ImageReaderRead(benchmark::State& state) {
    PreviewBenchFixture& fixture = Fixture();
    for (auto _ : state) {
        QImageReader reader(fixture.jpegPath);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(BM_ReportBodyDistributionPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Baseline_TextDocumentWithImages)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HtmlCtrlLargeJpeg)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Baseline_ImageReaderRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("report_preview_image_bench", "report_page_20_charts_vs_text_document",
               runs.RealSeconds("BM_ReportBodyDistributionPage/min_time:1.000"),
               runs.RealSeconds("BM_Baseline_TextDocumentWithImages/min_time:1.000"), "<=", 1.5);
    runs.Ratio("report_preview_image_bench", "html_ctrl_jpeg_4000x3000_vs_image_reader",
               runs.RealSeconds("BM_HtmlCtrlLargeJpeg/min_time:1.000"),
               runs.RealSeconds("BM_Baseline_ImageReaderRead/min_time:1.000"), "<=", 1.3);
    delete &Frame();
    return 0;
}
