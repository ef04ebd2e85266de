// The text preview window opening a 20 MB file with lone CR line ends
// (OpenTextPreview: read in 512-byte blocks, every CR made CR LF, the text
// decoded and set into the window's edit, the window shown), beside its
// baseline: the same file read whole with std::ifstream and set with
// QPlainTextEdit::setPlainText into an edit of the same size. Goal: within
// 1.3x. Closing the window is not timed.
//
// Has its own main: the QApplication comes first.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "client/shell/bases/test_frame_host.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/message_box.h"
#include "common/codepage.h"

namespace {

constexpr size_t kFileBytes = 20u << 20;

class Fixture : public CNBTestFrame {
public:
    Fixture() {
        ShowFrame(1000, 800);
        m_strPath = std::filesystem::temp_directory_path().string() + "/nimbra-preview-bench-" +
                    std::to_string(getpid()) + ".txt";
        std::string text;
        text.reserve(kFileBytes + 100);
        for (int line = 0; text.size() < kFileBytes; ++line) {
            text += "Line " + std::to_string(line) +
                    ": the crane schedule for berth 4 moved to the next tide\r";
        }
        std::ofstream(m_strPath, std::ios::binary) << text;
    }
    ~Fixture() override {
        PutBackHost();
        std::filesystem::remove(m_strPath);
    }

    QMdiArea* Area() { return m_pArea; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

std::unique_ptr<Fixture> g_pFixture;

Fixture& Get() {
    if (g_pFixture == nullptr) {
        g_pFixture = std::make_unique<Fixture>();
    }
    return *g_pFixture;
}

void BM_OpenTextPreview(benchmark::State& state) {
    Fixture& fixture = Get();
    for (auto _ : state) {
        if (!OpenTextPreview("Save As", "bench.txt", fixture.Path().c_str(), false)) {
            state.SkipWithError("the preview did not open");
            break;
        }
        QApplication::processEvents();
        state.PauseTiming();
        qDeleteAll(fixture.Area()->subWindowList());
        state.ResumeTiming();
    }
}

void BM_Baseline_IfstreamSetPlainText(benchmark::State& state) {
    Fixture& fixture = Get();
    for (auto _ : state) {
        std::ifstream in(fixture.Path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        auto* window = new QMdiSubWindow;
        auto* edit = new QPlainTextEdit;
        window->setWidget(edit);
        fixture.Area()->addSubWindow(window);
        window->setGeometry(0, 0, 620, 430);
        edit->setPlainText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        qDeleteAll(fixture.Area()->subWindowList());
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_OpenTextPreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_IfstreamSetPlainText)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pFixture.reset();
    return 0;
}
