// The connection cipher on an attached file: RC4 over 64 MB in 32 KB chunks,
// the key schedule run afresh for each chunk as the wire demands, against
// OpenSSL's ChaCha20 over the same bytes, also keyed afresh for each chunk
// through one reused EVP_CIPHER_CTX. Both are keyed with a 64-byte session
// key (ChaCha20 takes its first 32 bytes). No target: RC4 stays because peers
// speak it; the ratio says what it costs.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "common/nb_buffer.h"
#include "common/wire/crypt.h"

namespace {

constexpr size_t kTotalBytes = 64u << 20;

void BM_CryptChunks(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kTotalBytes);
    const std::vector<uint8_t> keyBytes = RandomBytes(64);
    CNBBuffer key(64);
    std::copy(keyBytes.begin(), keyBytes.end(), key.GetData());
    CHVCrypt crypt;
    crypt.SetKey(key);
    for (auto _ : state) {
        for (size_t at = 0; at < data.size(); at += kCipherChunkBytes) {
            if (!crypt.CryptChunk(data.data() + at, kCipherChunkBytes)) {
                state.SkipWithError("CryptChunk failed");
                return;
            }
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_CryptChunks)->Unit(benchmark::kMillisecond);

void BM_Baseline_CryptChunks(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kTotalBytes);
    const std::vector<uint8_t> key = RandomBytes(64);
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const EVP_CIPHER* cipher = EVP_chacha20();
    int outLength = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < data.size(); at += kCipherChunkBytes) {
            if (EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv) != 1 ||
                EVP_EncryptUpdate(ctx, data.data() + at, &outLength, data.data() + at,
                                  kCipherChunkBytes) != 1) {
                state.SkipWithError("ChaCha20 failed");
                break;
            }
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_Baseline_CryptChunks)->Unit(benchmark::kMillisecond);

}  // namespace
