// Our MD5, HMAC-MD5 and Base64 against the same work done directly with
// OpenSSL: EVP_md5 through a fresh EVP_MD_CTX, the one-shot HMAC() with
// EVP_md5, and EVP_EncodeBlock / EVP_DecodeBlock. Our MD5 and HMAC-MD5 run on
// OpenSSL too, so their ratio is the cost of our layer; for short inputs ours
// is ahead because it fetches MD5 once, where EVP_md5 is fetched again by
// every EVP_DigestInit_ex. Our Base64 is our own code, which also checks
// padding and output capacity that EVP_DecodeBlock does not. Target: within
// 1.2x of the baseline.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "common/crypto/base64.h"
#include "common/crypto/md5.h"

namespace {

const uint8_t kKey[16] = {0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b,
                          0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b};

void SizeArgs(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(4 << 10)->Arg(1 << 20);
}

// ---- MD5 ----------------------------------------------------------------------

void BM_MD5(benchmark::State& state) {
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state) {
        CMD5Digest digest;
        digest.Update(data.data(), static_cast<int32_t>(data.size()));
        digest.Finalize();
        benchmark::DoNotOptimize(digest.GetDigest());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MD5)->Apply(SizeArgs);

void BM_Baseline_MD5(benchmark::State& state) {
    const auto data = RandomBytes(state.range(0));
    uint8_t digest[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        EVP_DigestFinal_ex(context, digest, nullptr);
        EVP_MD_CTX_free(context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_MD5)->Apply(SizeArgs);

// ---- HMAC-MD5 -------------------------------------------------------------------

void BM_HMACMD5(benchmark::State& state) {
    const auto data = RandomBytes(state.range(0));
    uint8_t digest[kMD5DigestSize];
    for (auto _ : state) {
        HmacMD5(data.data(), static_cast<int32_t>(data.size()), kKey, sizeof kKey, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HMACMD5)->Apply(SizeArgs);

void BM_Baseline_HMACMD5(benchmark::State& state) {
    const auto data = RandomBytes(state.range(0));
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        HMAC(EVP_md5(), kKey, sizeof kKey, data.data(), data.size(), digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_HMACMD5)->Apply(SizeArgs);

// ---- Base64 of 1 MB ---------------------------------------------------------------

constexpr int32_t kBase64Bytes = 1 << 20;
constexpr int32_t kBase64Chars = 4 * ((kBase64Bytes + 2) / 3);

void BM_Base64Encode(benchmark::State& state) {
    const auto data = RandomBytes(kBase64Bytes);
    std::vector<char> text(kBase64Chars + 1);
    for (auto _ : state) {
        int32_t length = 0;
        Base64Encode(data.data(), kBase64Bytes, text.data(), kBase64Chars + 1, &length);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}
BENCHMARK(BM_Base64Encode);

void BM_Baseline_Base64Encode(benchmark::State& state) {
    const auto data = RandomBytes(kBase64Bytes);
    std::vector<uint8_t> text(kBase64Chars + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), data.data(), kBase64Bytes));
    }
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}
BENCHMARK(BM_Baseline_Base64Encode);

std::vector<char> EncodedText() {
    const auto data = RandomBytes(kBase64Bytes);
    std::vector<char> text(kBase64Chars + 1);
    Base64Encode(data.data(), kBase64Bytes, text.data(), kBase64Chars + 1, nullptr);
    return text;
}

void BM_Base64Decode(benchmark::State& state) {
    const auto text = EncodedText();
    std::vector<uint8_t> bytes(kBase64Bytes + 1);
    for (auto _ : state) {
        int32_t count = 0;
        Base64Decode(text.data(), kBase64Chars, bytes.data(), kBase64Bytes + 1, &count);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}
BENCHMARK(BM_Base64Decode);

void BM_Baseline_Base64Decode(benchmark::State& state) {
    const auto text = EncodedText();
    std::vector<uint8_t> bytes(kBase64Bytes + 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(
            bytes.data(), reinterpret_cast<const uint8_t*>(text.data()), kBase64Chars));
    }
    state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}
BENCHMARK(BM_Baseline_Base64Decode);

}  // namespace
