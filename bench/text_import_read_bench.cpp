// The text import's reading of its file, each against a baseline in the same
// run:
// - BM_TextImportIndexAndRead: a 100,000-record, 50 MB comma-delimited file
//   indexed in 8 KiB blocks, then 1,000 records spread over it read at their
//   indexed offsets. Baseline BM_Baseline_ReadMemchr: the same file read
//   with plain read(2) in blocks of the same size and its line ends counted
//   with memchr (goal: within 2x).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "client/config/files/import_file.h"
#include "common/files/nb_file.h"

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

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("text_import_read_bench", "index_and_read",
               runs.RealSeconds("BM_TextImportIndexAndRead"),
               runs.RealSeconds("BM_Baseline_ReadMemchr"), "<=", 2);
    return 0;
}
