// LZW12 expansion against zlib inflate of the same plain data, and SZLIB
// compression (level 9) against zlib compress2 at its default level 6.
// Ours expands between memory files, summing a CRC-32 on the way, so its
// ratio includes that layer; zlib works buffer to buffer without one.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/wire/compression.h"

namespace {

// Runs two pairs of benchmarks, expanding and compressing, over one 4 MiB text that is generated
// on first use and then kept. The expanding pair packs its input once, before the timed loop; the
// compressing pair packs anew in each iteration. Rates count plain bytes on both sides, so they
// compare directly even where the packed sizes differ. The ratio counter is packed size over plain
// size, so smaller means tighter packing.
constexpr size_t kPlainBytes = 4 << 20;

// Text with a realistic repetition rate: words of issue descriptions.
const std::string& Plain() {
    static const std::string text = [] {
        static const char* const kWords[] = {"issue ",  "defect ",   "state ",   "open ",
                                             "closed ", "assigned ", "release ", "build ",
                                             "fixed\n", "crash ",    "window ",  "server "};
        // The fixed seed gives the same text in each run, which keeps ratios comparable between
        // runs.
        std::mt19937 rng(42);
        std::string t;
        while (t.size() < kPlainBytes) {
            // The modulus must match the number of entries in kWords.
            t += kWords[rng() % 12];
            if (rng() % 7 == 0) {
                t += std::to_string(rng() % 100000) + " ";
            }
        }
        // The last word or number may overshoot; the cut makes the length exactly kPlainBytes,
        // which the byte counts and the zlib output buffer rely on.
        t.resize(kPlainBytes);
        return t;
    }();
    return text;
}

// A plain LZW writer (clearing a full dictionary) to make the fixture.
std::string PackLzw12(const std::string& data) {
    // Codes 0 to 255 are single bytes, 256 ends the stream, 257 clears the dictionary and 258 to
    // 4095 name learned phrases. "aaa" gives 97, 258, 256. The data must not be empty, or current
    // would still be -1 when it is written.
    std::vector<int> codes;
    std::unordered_map<int, int> dictionary;
    int next = 258;
    int current = -1;
    for (unsigned char byte : data) {
        // The key joins the phrase's code and the next byte, so each pair has its own number.
        // Before the first byte there is no phrase to look up.
        auto found = current < 0 ? dictionary.end() : dictionary.find(current * 256 + byte);
        if (current < 0 || found != dictionary.end()) {
            current = current < 0 ? byte : found->second;
            continue;
        }
        codes.push_back(current);
        if (next < 4096) {
            dictionary[current * 256 + byte] = next++;
        } else {
            // All 12-bit codes are taken. The clear follows the pending phrase's code, which still
            // refers to the old dictionary.
            codes.push_back(257);
            dictionary.clear();
            next = 258;
        }
        current = byte;
    }
    codes.push_back(current);
    codes.push_back(256);
    // The explicit length keeps the terminating zero byte in the header.
    std::string out("LZW12\0", 6);
    for (size_t i = 0; i < codes.size(); i += 2) {
        int a = codes[i];
        int b = i + 1 < codes.size() ? codes[i + 1] : 0;
        // Two codes fill three bytes: 97 and 258 become 06 11 02 in hex. An odd last code takes
        // two bytes, its low four bits zero.
        out += static_cast<char>(a >> 4);
        out += static_cast<char>((a & 15) << 4 | b >> 8);
        if (i + 1 < codes.size()) {
            out += static_cast<char>(b & 255);
        }
    }
    return out;
}

std::string ZlibCompress(const std::string& plain, int level) {
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    // size goes in as the buffer's capacity and comes back as the packed length, hence the resize.
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(plain.data()), plain.size(), level);
    out.resize(size);
    return out;
}

void BM_Lzw12Expand(benchmark::State& state) {
    std::string packed = PackLzw12(Plain());
    CNBMemFile input;
    input.Write(packed.data(), static_cast<int32_t>(packed.size()));
    CHVDecompressor decompressor;
    for (auto _ : state) {
        CNBMemFile output;
        if (decompressor.DecompressFile(input, output) != 0) {
            state.SkipWithError(decompressor.GetErrorText());
        }
        benchmark::DoNotOptimize(output.GetBytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / kPlainBytes;
}

void BM_Baseline_Lzw12Expand(benchmark::State& state) {
    std::string packed = ZlibCompress(Plain(), Z_DEFAULT_COMPRESSION);
    std::string output(kPlainBytes, '\0');
    for (auto _ : state) {
        // Reset in each iteration, since uncompress overwrites the capacity with the length it
        // wrote.
        uLongf size = output.size();
        uncompress(reinterpret_cast<Bytef*>(output.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / kPlainBytes;
}

void BM_SZLIBCompress(benchmark::State& state) {
    SetSZLIBCompressionEnabled(true);
    CNBReqBuffer message;
    message.AppendBytes(Plain().data(), static_cast<int32_t>(kPlainBytes));
    CHVCompressor compressor;
    CNBBuffer packed;
    for (auto _ : state) {
        if (compressor.CompressBuffer(message, packed) != 0) {
            state.SkipWithError(compressor.GetErrorText());
        }
        benchmark::DoNotOptimize(packed.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainBytes));
    state.counters["ratio"] = static_cast<double>(packed.GetSize()) / kPlainBytes;
}

void BM_Baseline_SZLIBCompress(benchmark::State& state) {
    std::string packed;
    for (auto _ : state) {
        // The timing includes allocating and zero-filling a worst-case buffer in ZlibCompress.
        packed = ZlibCompress(Plain(), 6);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / kPlainBytes;
}

}  // namespace

BENCHMARK(BM_Lzw12Expand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Lzw12Expand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SZLIBCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_SZLIBCompress)->Unit(benchmark::kMillisecond);
