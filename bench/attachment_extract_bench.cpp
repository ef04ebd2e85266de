// Extracting and viewing stored attachments through the client's shared
// attachment steps, against the issue server and account server as make run
// starts them, each beside its floor in the same run:
// - BM_Extract100MB: Extract of a stored 100 MB attachment (54, the
//   download written whole to the chosen file, the download deleted).
//   Baseline BM_Baseline_RawDownloadAndCopy100MB: the same bytes over a plain
//   loopback socket into a file, then std::filesystem::copy_file of it.
//   Goal: within 1.5x. BM_Baseline_RawDownloadAndSyncedCopy100MB adds the
//   fsync of the copy that QSaveFile makes before it renames, the part of
//   Extract the plain copy leaves out (also within 1.5x).
// - BM_ViewText20MB: View of a stored 20 MB ".txt" into the text preview
//   window (54, the move into the private folder, the text read and shown).
//   Baseline BM_Baseline_RawDownloadAndSetText20MB: the same bytes over a
//   plain socket into a file, read, decoded and given to
//   QPlainTextEdit::setPlainText. Goal: within 1.5x.
// Has its own main: the raw servers fork before the application's threads,
// the issue servers start once, and the files go up once.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "bench/raw_file_server.h"
#include "client/issues/attachment_operations.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/widgets/desktop_services_recorder.h"
#include "common/wire/socket.h"
#include "model/items/file_attachment.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int64_t kExtractBytes = int64_t{100} << 20;
constexpr int64_t kTextBytes = int64_t{20} << 20;
constexpr char kNotFound[] = "File was not found on the server.";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "attachment_extract_bench: %s\n", what.c_str());
    std::abort();
}

// What main sets up before the benchmarks run.
struct SRun {
    NBTempFolder files;
    std::string binary;  // 100 MB of random bytes
    std::string text;    // 20 MB of CR LF lines
    std::unique_ptr<CNBRawFileServer> rawBinary;
    std::unique_ptr<CNBRawFileServer> rawText;
    NBRunHelperServers servers;
    NBTempFolder prefs;
    std::unique_ptr<CNBHeadlessClient> client;
    CFileAttachment storedBinary;
    CFileAttachment storedText;
};
SRun* g_pRun = nullptr;

void WriteSources(SRun& run) {
    run.binary = run.files.Path("payload.bin");
    const std::vector<uint8_t> bytes = RandomBytes(static_cast<size_t>(kExtractBytes));
    std::ofstream(run.binary, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), kExtractBytes);
    run.text = run.files.Path("install-trace.txt");
    std::string lines;
    lines.reserve(static_cast<size_t>(kTextBytes) + 128);
    for (int64_t n = 0; static_cast<int64_t>(lines.size()) < kTextBytes; ++n) {
        lines += "step " + std::to_string(n) + ": copied a file into the program folder\r\n";
    }
    lines.resize(static_cast<size_t>(kTextBytes));
    std::ofstream(run.text, std::ios::binary).write(lines.data(), kTextBytes);
}

// Uploads the file (53) as the issue window's save does; the stored
// attachment names its archive file.
void Store(CDBDoc& doc, const std::string& path, CFileAttachment& stored) {
    CFileAttachment upload(path.c_str());
    upload.SetLocalPath(path.c_str());
    if (!doc.ArchiveFile(upload)) {
        Fail("53 of " + path + " failed");
    }
    stored.SetRecordID(1);
    stored.SetFileName(upload.GetFileName().GetText());
    stored.SetArchiveFile(upload.GetArchiveFile().GetText());
}

void SetUp(SRun& run) {
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    run.client = std::make_unique<CNBHeadlessClient>(run.prefs.Root());
    if (!run.client->ConnectAndLogOn(run.servers.GetIssueServerPort(), "Administrator",
                                     run.servers.GetAdminPassword())) {
        Fail(run.client->Failure());
    }
    Store(*run.client->GetDBDoc(), run.binary, run.storedBinary);
    Store(*run.client->GetDBDoc(), run.text, run.storedText);
}

void BM_Extract100MB(benchmark::State& state) {
    CDBDoc& doc = *g_pRun->client->GetDBDoc();
    CNBDesktopServicesRecorder desktop;
    const std::string target = g_pRun->files.Path("extracted.bin");
    for (auto _ : state) {
        desktop.QueueFileName(QString::fromStdString(target));
        if (!NBExtractAttachment(doc, g_pRun->storedBinary, {}, nullptr, kNotFound, nullptr) ||
            std::filesystem::file_size(target) != static_cast<uintmax_t>(kExtractBytes)) {
            state.SkipWithError("the extract failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kExtractBytes);
}
BENCHMARK(BM_Extract100MB)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bytes over a plain socket into a file, copied; synced: the copy
// flushed to disk as well.
void RawDownloadAndCopy(benchmark::State& state, bool synced) {
    CNBSocket client;
    if (!client.Open("127.0.0.1", g_pRun->rawBinary->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    const std::string received = g_pRun->files.Path("received.bin");
    const std::string target = g_pRun->files.Path("copied.bin");
    for (auto _ : state) {
        std::error_code error;
        bool ok = NBRawDownload(client, received, kExtractBytes) &&
                  std::filesystem::copy_file(
                      received, target, std::filesystem::copy_options::overwrite_existing, error);
        if (ok && synced) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
            ok = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!ok) {
            state.SkipWithError("the raw copy failed");
            break;
        }
        std::filesystem::remove(received);
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kExtractBytes);
}

void BM_Baseline_RawDownloadAndCopy100MB(benchmark::State& state) {
    RawDownloadAndCopy(state, false);
}
BENCHMARK(BM_Baseline_RawDownloadAndCopy100MB)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Baseline_RawDownloadAndSyncedCopy100MB(benchmark::State& state) {
    RawDownloadAndCopy(state, true);
}
BENCHMARK(BM_Baseline_RawDownloadAndSyncedCopy100MB)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The MDI frame the text preview opens in.
QMdiArea& Frame() {
    static auto* main = [] {
        auto* window = new QMainWindow;
        auto* area = new QMdiArea;
        window->setCentralWidget(area);
        window->resize(1000, 800);
        window->show();
        static CNBTestFrameHost host;
        host.m_pArea = area;
        NBSetFrameHost(&host);
        return window;
    }();
    return *static_cast<QMdiArea*>(main->centralWidget());
}

void BM_ViewText20MB(benchmark::State& state) {
    CDBDoc& doc = *g_pRun->client->GetDBDoc();
    QMdiArea& area = Frame();
    for (auto _ : state) {
        NBViewAttachment(doc, g_pRun->storedText, ENBAttachmentViewer::kWindow, kNotFound, nullptr);
        state.PauseTiming();
        const QList<QMdiSubWindow*> shown = area.subWindowList();
        if (shown.size() != 1) {
            state.SkipWithError("no text preview");
            break;
        }
        shown.front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}
BENCHMARK(BM_ViewText20MB)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_RawDownloadAndSetText20MB(benchmark::State& state) {
    CNBSocket client;
    if (!client.Open("127.0.0.1", g_pRun->rawText->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    const std::string received = g_pRun->files.Path("received.txt");
    QPlainTextEdit edit;
    edit.resize(600, 380);
    edit.show();
    for (auto _ : state) {
        if (!NBRawDownload(client, received, kTextBytes)) {
            state.SkipWithError("the raw copy failed");
            break;
        }
        const std::string bytes = ReadWholeFile(received);
        std::filesystem::remove(received);
        edit.setPlainText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTextBytes);
}
BENCHMARK(BM_Baseline_RawDownloadAndSetText20MB)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    SRun run;
    g_pRun = &run;
    WriteSources(run);
    // Forked before the application has threads.
    run.rawBinary = std::make_unique<CNBRawFileServer>(run.files.Root(), run.binary, 0);
    run.rawText = std::make_unique<CNBRawFileServer>(run.files.Root(), run.text, 0);
    if (!run.rawBinary->IsStarted() || !run.rawText->IsStarted()) {
        Fail("no raw server");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    SetUp(run);
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("attachment_extract_bench", "extract_100mb_vs_raw_download_and_copy",
               runs.RealSeconds("BM_Extract100MB/iterations:5/real_time"),
               runs.RealSeconds("BM_Baseline_RawDownloadAndCopy100MB/iterations:5/real_time"), "<",
               1.5);
    runs.Ratio("attachment_extract_bench", "extract_100mb_vs_raw_download_and_synced_copy",
               runs.RealSeconds("BM_Extract100MB/iterations:5/real_time"),
               runs.RealSeconds("BM_Baseline_RawDownloadAndSyncedCopy100MB/iterations:5/real_time"),
               "<", 1.5);
    runs.Ratio("attachment_extract_bench", "view_text_20mb_vs_raw_download_and_set_text",
               runs.RealSeconds("BM_ViewText20MB/iterations:5/real_time"),
               runs.RealSeconds("BM_Baseline_RawDownloadAndSetText20MB/iterations:5/real_time"),
               "<", 1.5);
    run.client.reset();
    g_pRun = nullptr;
    return 0;
}
