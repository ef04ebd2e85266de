// Finding the bug reporter's settings block at the end of a 16 MiB program
// (8 KiB pieces with a 4-byte overlap, an end-marker check at each start
// marker's first byte), against a raw read of the same file in 8 KiB
// pieces: the search should cost at most twice the reading.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "client/config/files/fenlark_settings_block.h"
#include "common/files/nb_file.h"

namespace {

constexpr size_t kFenlarkBenchProgramBytes = size_t{16} << 20;

// A program of pseudo-random bytes (with a lone start marker without an end
// marker in each MiB) whose block sits just before its last 100 bytes.
const std::string& FenlarkBenchProgram() {
    static const std::string path = [] {
        const std::string made = (std::filesystem::temp_directory_path() /
                                  ("fenlark_block_bench_" + std::to_string(::getpid()) + ".exe"))
                                     .string();
        std::string bytes(kFenlarkBenchProgramBytes, '\0');
        uint32_t state = 12345;
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        for (size_t at = 1000; at + 4 < bytes.size() - 8192; at += size_t{1} << 20) {
            bytes.replace(at, 4, "F*K*");
        }
        NBFenlarkConfig config;
        NBLoadFenlarkDefaultValues(config);
        std::string block;
        BuildFenlarkSettingsBlock(config, 4, 4096, block);
        bytes.replace(bytes.size() - 100 - block.size(), block.size(), block);
        std::ofstream(made, std::ios::binary | std::ios::trunc) << bytes;
        std::atexit([] { std::filesystem::remove(FenlarkBenchProgram()); });
        return made;
    }();
    return path;
}

void BM_FindSettingsBlock(benchmark::State& state) {
    const std::string& path = FenlarkBenchProgram();
    for (auto _ : state) {
        CNBFile file(path.c_str());
        NBFenlarkBlockPlace place;
        if (!file.OpenRead() || !FindFenlarkSettingsBlock(file, place) || !place.m_bFound) {
            state.SkipWithError("no block found");
            return;
        }
        benchmark::DoNotOptimize(place.m_nOffset);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFenlarkBenchProgramBytes));
}
BENCHMARK(BM_FindSettingsBlock)->Unit(benchmark::kMillisecond);

void BM_Baseline_RawRead(benchmark::State& state) {
    const std::string& path = FenlarkBenchProgram();
    std::vector<char> piece(kFenlarkSearchPieceBytes);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        int64_t total = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, piece.data(), piece.size())) > 0) {
            total += n;
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFenlarkBenchProgramBytes));
}
BENCHMARK(BM_Baseline_RawRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("fenlark_block_bench", "find_vs_raw_read", runs.RealSeconds("BM_FindSettingsBlock"),
               runs.RealSeconds("BM_Baseline_RawRead"), "<", 2);
    return 0;
}
