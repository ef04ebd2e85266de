// The text import's reading of its file, each against a baseline in the same
// run:
// - BM_TextImportIndexAndRead: a 100,000-record, 50 MB comma-delimited file
//   indexed in 8 KiB blocks, then 1,000 records spread over it read at their
//   indexed offsets. Baseline BM_Baseline_ReadMemchr: the same file read
//   with plain read(2) in blocks of the same size and its line ends counted
//   with memchr (goal: within 2x).
// - BM_ImportRunLoopback: the import run (CImportStatus) over a loopback
//   peer that answers at once, 10,000 records each read at its indexed
//   offset and sent as its own 102, each answer awaited; its records per
//   second against BM_Baseline_Bare102, the same lines as bare 102 round
//   trips from memory (goal: at least half their rate).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/bench_ratio.h"
#include "client/config/files/import_file.h"
#include "client/config/interchange/import_status.h"
#include "common/files/nb_file.h"
#include "common/wire/backend.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kImportBenchRecords = 100000;
constexpr int32_t kImportBenchRecordBytes = 500;
constexpr int32_t kImportBenchReads = 1000;

// The file, written once; removed when the program ends.
class CImportBenchFile {
public:
    CImportBenchFile() {
        m_strPath = (std::filesystem::temp_directory_path() /
                     ("nimbra_text_import_bench_" + std::to_string(getpid()) + ".txt"))
                        .string();
        std::FILE* out = std::fopen(m_strPath.c_str(), "wb");
        if (!out) {
            return;
        }
        std::string record;
        for (int32_t i = 0; i < kImportBenchRecords; ++i) {
            record = std::to_string(100000 + i) + ",Summary of issue " + std::to_string(i) +
                     ",Open,High,";
            while (record.size() < kImportBenchRecordBytes - 2) {
                record += static_cast<char>('a' + (record.size() * 7 + i) % 26);
                if (record.size() % 61 == 0) {
                    record += ' ';
                }
            }
            record.resize(kImportBenchRecordBytes - 2);
            record += "\r\n";
            std::fwrite(record.data(), 1, record.size(), out);
        }
        m_bReady = std::fclose(out) == 0;
    }
    ~CImportBenchFile() { std::filesystem::remove(m_strPath); }

    const std::string& Path() const { return m_strPath; }
    bool IsReady() const { return m_bReady; }

private:
    std::string m_strPath;
    bool m_bReady = false;
};

const CImportBenchFile& BenchFile() {
    static const CImportBenchFile file;
    return file;
}

void BM_TextImportIndexAndRead(benchmark::State& state) {
    if (!BenchFile().IsReady()) {
        state.SkipWithError("the import file could not be written");
        return;
    }
    const CNBTextRecordOptions options{13, true, false};
    std::vector<char> buffer(kTextRecordBufferBytes);
    int64_t bytesRead = 0;
    for (auto _ : state) {
        CNBFile file(BenchFile().Path().c_str());
        std::vector<int64_t> index;
        if (!file.OpenRead() || !IndexTextRecords(file, options, index) ||
            index.size() != static_cast<size_t>(kImportBenchRecords)) {
            state.SkipWithError("the import file was not indexed");
            return;
        }
        const size_t step = index.size() / kImportBenchReads;
        for (size_t i = 0; i < index.size(); i += step) {
            int32_t length = 0;
            if (ReadTextRecordAt(file, index[i], options, buffer.data(), kTextRecordBufferBytes,
                                 length) != kTextRecordLineEnd) {
                state.SkipWithError("a record was not read");
                return;
            }
            bytesRead += length;
        }
    }
    benchmark::DoNotOptimize(bytesRead);
    state.SetBytesProcessed(state.iterations() * kImportBenchRecords * kImportBenchRecordBytes);
}
BENCHMARK(BM_TextImportIndexAndRead)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadMemchr(benchmark::State& state) {
    if (!BenchFile().IsReady()) {
        state.SkipWithError("the import file could not be written");
        return;
    }
    std::vector<char> block(kTextRecordBlockBytes);
    for (auto _ : state) {
        const int fd = open(BenchFile().Path().c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("the import file could not be opened");
            return;
        }
        int64_t lineEnds = 0;
        ssize_t got = 0;
        while ((got = read(fd, block.data(), block.size())) > 0) {
            const char* at = block.data();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(
                        std::memchr(at, '\r', static_cast<size_t>(end - at)))) != nullptr) {
                ++lineEnds;
                ++at;
            }
        }
        close(fd);
        if (lineEnds != kImportBenchRecords) {
            state.SkipWithError("the line ends were miscounted");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kImportBenchRecords * kImportBenchRecordBytes);
}
BENCHMARK(BM_Baseline_ReadMemchr)->Unit(benchmark::kMillisecond);

// ---- the run over a loopback echo

// summary, description, product
const int32_t kLoopbackColumns[] = {2, 54, 3};

// A peer that answers every request at once with a plain answer, and a
// client backend connected to it; the file of kLoopbackRecords issue lines
// with its index, built once.
class CImportLoopback {
public:
    CImportLoopback() {
        m_bReady = m_peer.Start(
            [](CNBRequest&, const CNBScriptedPeer::Note&) { return CNBScriptedPeer::Reply{}; });
        m_backend = std::make_unique<CNBBackendServer>(&GetClientMessageFactory());
        m_bReady =
            m_bReady && m_backend->Init(true) && m_backend->Connect("127.0.0.1", m_peer.GetPort());
        // The peer's default answer logs the backend on.
        CNBRequestLogon logon;
        std::unique_ptr<CNBRequest> answer;
        m_bReady =
            m_bReady && m_backend->TransactDefault(&logon, answer) && m_backend->IsLoggedOn();
        m_strPath = m_folder.Path("loopback.txt");
        std::string bytes;
        for (int32_t n = 1; n <= kLoopbackRecords; ++n) {
            const std::string k = std::to_string(n);
            m_lines.push_back("Loopback record " + k +
                              "\t\"Its description, with a comma\"\tProduct " +
                              std::to_string(n % 5));
            bytes += m_lines.back() + "\r\n";
        }
        WriteWholeFile(m_strPath, bytes);
        m_file.OpenPath(m_strPath.c_str(), kNBOpenRead);
        m_bReady = m_bReady && IndexTextRecords(m_file, Options(), m_index) &&
                   m_index.size() == static_cast<size_t>(kLoopbackRecords);
    }
    bool Ready() const { return m_bReady; }
    static CNBTextRecordOptions Options() { return {13, true, false}; }

    static constexpr int32_t kLoopbackRecords = 10000;
    NBTempFolder m_folder;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBBackendServer> m_backend;
    std::string m_strPath;
    std::vector<std::string> m_lines;
    CNBFile m_file;
    std::vector<int64_t> m_index;
    CNBLookup m_lookup;
    bool m_bReady = false;
};

CImportLoopback& Loopback() {
    static CImportLoopback* loopback = new CImportLoopback;
    return *loopback;
}

// The import run as the dialog hands it over: each record read at its
// offset, one 102 per record, each answer awaited, the status repainted.
void BM_ImportRunLoopback(benchmark::State& state) {
    CImportLoopback& loopback = Loopback();
    if (!loopback.Ready()) {
        state.SkipWithError("The loopback peer did not start.");
        return;
    }
    std::vector<char> buffer(kTextRecordBufferBytes);
    for (auto _ : state) {
        CImportStatus status;
        for (const int32_t key : kLoopbackColumns) {
            status.m_defectRequest.m_fieldIds.AppendItem(static_cast<ListValue>(key));
        }
        status.SetConnection(loopback.m_backend.get(), &loopback.m_lookup);
        status.SetRecords(static_cast<uint32_t>(loopback.m_index.size()),
                          [&](uint32_t number, CNBString& text) {
                              int32_t length = 0;
                              ReadTextRecordAt(loopback.m_file, loopback.m_index[number - 1],
                                               CImportLoopback::Options(), buffer.data(),
                                               kTextRecordBufferBytes, length);
                              text.AssignBytes(buffer.data(), length > 0 ? length - 1 : 0);
                              return NBImportRecordRead::kRead;
                          });
        status.show();
        status.RunImport();
        if (status.GetSentCount() != loopback.m_index.size() || !status.GetNotes().empty()) {
            state.SkipWithError("The run did not send every record.");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * CImportLoopback::kLoopbackRecords);
}
BENCHMARK(BM_ImportRunLoopback)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The baseline: the same lines as bare 102 round trips, prepared in memory.
void BM_Baseline_Bare102(benchmark::State& state) {
    CImportLoopback& loopback = Loopback();
    if (!loopback.Ready()) {
        state.SkipWithError("The loopback peer did not start.");
        return;
    }
    CNBRequestImportDefect request;
    for (const int32_t key : kLoopbackColumns) {
        request.m_fieldIds.AppendItem(static_cast<ListValue>(key));
    }
    for (auto _ : state) {
        for (const std::string& line : loopback.m_lines) {
            request.m_strLine.AssignBytes(line.data(), static_cast<int32_t>(line.size()));
            std::unique_ptr<CNBRequest> response;
            if (!loopback.m_backend->TransactDefault(&request, response) || response == nullptr) {
                state.SkipWithError("The loopback peer stopped answering.");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * CImportLoopback::kLoopbackRecords);
}
BENCHMARK(BM_Baseline_Bare102)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The run's status dialog needs an application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("text_import_read_bench", "index_and_read",
               runs.RealSeconds("BM_TextImportIndexAndRead"),
               runs.RealSeconds("BM_Baseline_ReadMemchr"), "<=", 2);
    const double bare =
        runs.Counter("BM_Baseline_Bare102/iterations:3/real_time", "items_per_second");
    const double run =
        runs.Counter("BM_ImportRunLoopback/iterations:3/real_time", "items_per_second");
    std::printf("import run %.0f records/s, bare 102 round trips %.0f/s\n", run, bare);
    runs.Ratio("text_import_read_bench", "run_vs_bare_102_records_per_second", run, bare,
               ">=", 0.5);
    return 0;
}
