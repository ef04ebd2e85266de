/*
 * Computes MD5 and HMAC-MD5 through OpenSSL, and has the bare block step written out by hand. The
 * free functions run as Init, any number of Updates, then Final, and a started flag in the context
 * refuses another order. CMD5Digest wraps them in calls that return nothing: a failure is
 * remembered until the next Init and shows up as an empty result. Failed digests are zero-filled,
 * so old bytes are not taken for a result.
 */
#include "common/crypto/md5.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <bit>
#include <cstring>

namespace {

// Fetched once: an implicit fetch on every EVP_DigestInit_ex costs more than
// hashing 64 bytes. Kept for the life of the process.
const EVP_MD* FetchedMD5() {
    // A failed fetch is kept too: the static is set once, so later calls return the same null.
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

EVP_MAC* FetchedHmac() {
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

}  // namespace

NBMD5Context::~NBMD5Context() {
    EVP_MD_CTX_free(m_pContext);
}

bool MD5Init(NBMD5Context& context) {
    // Cleared first, so that a failed restart leaves a context that Update and Final refuse.
    context.m_bStarted = false;
    if (context.m_pContext == nullptr) {
        context.m_pContext = EVP_MD_CTX_new();
    }
    const EVP_MD* md = FetchedMD5();
    if (context.m_pContext == nullptr || md == nullptr ||
        EVP_DigestInit_ex2(context.m_pContext, md, nullptr) != 1) {
        return false;
    }
    context.m_bStarted = true;
    return true;
}

bool MD5Update(NBMD5Context& context, const void* bytes, int32_t n) {
    // Bad arguments are refused without ending the run, so the caller can go on; a failure inside
    // OpenSSL below does end it.
    if (!context.m_bStarted || n < 0 || (bytes == nullptr && n > 0)) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    if (EVP_DigestUpdate(context.m_pContext, bytes, static_cast<size_t>(n)) != 1) {
        context.m_bStarted = false;
        return false;
    }
    return true;
}

bool MD5Final(uint8_t digest[kMD5DigestSize], NBMD5Context& context) {
    // The flag is tested first, which keeps a context that was never allocated away from OpenSSL.
    const bool ok =
        context.m_bStarted && EVP_DigestFinal_ex(context.m_pContext, digest, nullptr) == 1;
    context.m_bStarted = false;
    if (!ok) {
        std::memset(digest, 0, kMD5DigestSize);
    }
    return ok;
}

void MD5Transform(uint32_t state[4], const uint8_t block[kMD5BlockSize]) {
    // K[i] = floor(|sin(i + 1)| * 2^32); S the rotations of each round.
    static constexpr uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
        0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
        0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
        0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
        0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
        0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
        0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
        0xeb86d391,
    };
    static constexpr int S[4][4] = {
        {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t m[16];
    // The bytes 61 62 63 80 (hex) become the word 0x80636261. Each byte is widened before the
    // shift, because one promoted to int could be shifted into the sign bit.
    for (int i = 0; i < 16; ++i) {
        const uint8_t* p = block + 4 * i;
        m[i] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
               (uint32_t{p[3]} << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // One loop covers the four rounds. The factors 5, 3 and 7 are odd, so g visits all 16 words
    // once per round; round 1 starts with words 1, 6 and 11.
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        // f must take in a before a is overwritten, and b is still the old value when the rotated
        // sum is added to it.
        f += a + K[i] + m[g];
        a = d;
        d = c;
        c = b;
        b += std::rotl(f, S[round][i % 4]);
    }
    // Adding the state from before the block chains one block to the next; the sums wrap modulo
    // 2^32.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

bool HmacMD5(const void* text, int32_t textLength, const void* key, int32_t keyLength,
             uint8_t digest[kMD5DigestSize]) {
    // Cleared before text and key are read, so digest must not overlap either of them.
    std::memset(digest, 0, kMD5DigestSize);
    if (textLength < 0 || keyLength < 0 || (text == nullptr && textLength > 0) ||
        (key == nullptr && keyLength > 0)) {
        return false;
    }
    // A context per call: freeing it wipes the key's pads. Keeping one per
    // thread would halve the cost for short texts, but HMAC-MD5 runs once per
    // mail log-on, and the password-derived state would stay in memory.
    EVP_MAC* mac = FetchedHmac();
    EVP_MAC_CTX* context = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    if (context == nullptr) {
        return false;
    }
    // The parameter points at this array, with length 0 meaning up to the terminator, so it has to
    // live until EVP_MAC_init has read it.
    char digestName[] = "MD5";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // A null key would mean "keep the key set before", which a new context lacks.
    static const uint8_t kEmptyKey = 0;
    const auto* keyBytes = keyLength > 0 ? static_cast<const uint8_t*>(key) : &kEmptyKey;
    size_t written = 0;
    // The chain stops at the first failure, and control still reaches the free below. Update is
    // skipped for an empty text, whose pointer may be null.
    const bool ok = EVP_MAC_init(context, keyBytes, static_cast<size_t>(keyLength), params) == 1 &&
                    (textLength == 0 || EVP_MAC_update(context, static_cast<const uint8_t*>(text),
                                                       static_cast<size_t>(textLength)) == 1) &&
                    EVP_MAC_final(context, digest, &written, kMD5DigestSize) == 1 &&
                    written == kMD5DigestSize;
    EVP_MAC_CTX_free(context);
    if (!ok) {
        std::memset(digest, 0, kMD5DigestSize);
    }
    return ok;
}

void CMD5Digest::Init() {
    m_bFinalized = false;
    std::memset(m_digest, 0, sizeof m_digest);
    m_bFailed = !MD5Init(m_context);
}

void CMD5Digest::Update(const void* bytes, int32_t n) {
    if (m_bFinalized || m_bFailed || bytes == nullptr || n <= 0) {
        return;
    }
    m_bFailed = !MD5Update(m_context, bytes, n);
}

void CMD5Digest::Finalize() {
    // A second MD5Final would fail and wipe m_digest, so a finished digest returns early.
    if (m_bFinalized || m_bFailed) {
        return;
    }
    m_bFinalized = MD5Final(m_digest, m_context);
    m_bFailed = !m_bFinalized;
}

CNBString CMD5Digest::GetHexDigest() const {
    CNBString hex;
    if (!m_bFinalized) {
        return hex;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[2 * kMD5DigestSize];
    for (int32_t i = 0; i < kMD5DigestSize; ++i) {
        // The high half comes first: 0xd4 gives 'd', then '4'.
        text[2 * i] = kDigits[m_digest[i] >> 4];
        text[2 * i + 1] = kDigits[m_digest[i] & 15];
    }
    hex.AssignBytes(text, 2 * kMD5DigestSize);
    return hex;
}
