// ScrambleText / UnscrambleText of a 32-character password (minimum length 32,
// so 89 letters) against the baseline: plain OpenSSL ChaCha20 of the same 32
// bytes with a fresh cipher context, as a caller would write it. The scrambler
// adds a nonce from getrandom (scrambling only), two HMAC-SHA-256 and the
// letter coding on top of that cipher.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>

#include "common/crypto/scramble.h"

namespace {

constexpr char kPassword[] = "Tr0ub4dor&3-correct-horse-batter";
static_assert(sizeof kPassword - 1 == 32);
constexpr int32_t kMinimumLength = 32;
constexpr int32_t kStrength = 16;

void ChaCha20Once(bool encrypt, const uint8_t* in, uint8_t* out) {
    static const uint8_t key[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    static const uint8_t iv[16] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int last = 0;
    EVP_CipherInit_ex2(ctx, EVP_chacha20(), key, iv, encrypt ? 1 : 0, nullptr);
    EVP_CipherUpdate(ctx, out, &written, in, 32);
    EVP_CipherFinal_ex(ctx, out + written, &last);
    EVP_CIPHER_CTX_free(ctx);
}

void BM_ScrambleText(benchmark::State& state) {
    CNBString stored;
    for (auto _ : state) {
        ScrambleText(kPassword, stored, kMinimumLength, kStrength);
        benchmark::DoNotOptimize(stored.GetText());
    }
    if (stored.GetLength() != 89) {
        state.SkipWithError("unexpected stored length");
    }
}
BENCHMARK(BM_ScrambleText);

void BM_Baseline_ScrambleText(benchmark::State& state) {
    uint8_t out[32];
    for (auto _ : state) {
        ChaCha20Once(true, reinterpret_cast<const uint8_t*>(kPassword), out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Baseline_ScrambleText);

void BM_UnscrambleText(benchmark::State& state) {
    CNBString stored;
    ScrambleText(kPassword, stored, kMinimumLength, kStrength);
    CNBString back;
    for (auto _ : state) {
        UnscrambleText(stored, back, kStrength);
        benchmark::DoNotOptimize(back.GetText());
    }
    if (!(back == kPassword)) {
        state.SkipWithError("round trip failed");
    }
}
BENCHMARK(BM_UnscrambleText);

void BM_Baseline_UnscrambleText(benchmark::State& state) {
    uint8_t cipherText[32];
    ChaCha20Once(true, reinterpret_cast<const uint8_t*>(kPassword), cipherText);
    uint8_t out[32];
    for (auto _ : state) {
        ChaCha20Once(false, cipherText, out);
        benchmark::DoNotOptimize(out);
    }
    if (std::memcmp(out, kPassword, 32) != 0) {
        state.SkipWithError("round trip failed");
    }
}
BENCHMARK(BM_Baseline_UnscrambleText);

}  // namespace
