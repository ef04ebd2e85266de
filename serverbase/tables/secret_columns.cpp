/*
 * Turns secrets into the two text forms kept in table columns and back: a sealed form made by
 * ScrambleText and opened by UnscrambleText, and a one-way salted PBKDF2 hash for a password that
 * is only compared. Hashing draws a salt, derives 32 bytes through the iterated HMAC and writes
 * prefix, count, salt and hash. Verifying parses those parts strictly, derives again with the
 * stored salt and count, and compares. No state is kept between calls; failures come back as
 * false, and a sealed value that does not open is also logged.
 */
#include "serverbase/tables/secret_columns.h"

// The digest's own context, copied by value: OpenSSL's PBKDF2 allocates a
// context per iteration, which made one derivation several seconds under the
// sanitizers' allocator.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/crypto/base64.h"
#include "common/crypto/scramble.h"
#include "common/crypto/system_random.h"
#include "common/log_hook.h"

namespace {

// Both sizes are part of the stored form: 16 salt bytes encode to 24 base64 characters and 32 hash
// bytes to 44. ReadBase64 refuses other lengths, so changing either size stops existing hashes
// from verifying.
constexpr int32_t kSaltBytes = 16;
constexpr int32_t kHashBytes = 32;
// Bounds what a damaged stored count can cost one login.
constexpr int32_t kMaxIterations = 10000000;

constexpr int32_t kBlockBytes = SHA256_CBLOCK;
static_assert(kHashBytes == SHA256_DIGEST_LENGTH, "one PBKDF2 block is the whole hash");

// HMAC-SHA-256 keyed once: the inner and outer contexts after their pads.
class CHmacSha256 {
public:
    // HMAC needs a key of exactly one block. A key of up to 64 bytes is copied and filled up with
    // zeros; a longer one, from 65 bytes on, is replaced by its 32-byte digest, also filled up
    // with zeros.
    explicit CHmacSha256(std::string_view key) {
        uint8_t block[kBlockBytes] = {};
        if (key.size() > static_cast<size_t>(kBlockBytes)) {
            SHA256(reinterpret_cast<const uint8_t*>(key.data()), key.size(), block);
        } else {
            std::memcpy(block, key.data(), key.size());
        }
        uint8_t pad[kBlockBytes];
        for (int32_t i = 0; i < kBlockBytes; ++i) {
            pad[i] = block[i] ^ 0x36;
        }
        // A pad is one whole block, so the context then holds the finished state of that block.
        // Sign starts from a copy of it, which spares two of the four block computations in each
        // further PBKDF2 round.
        SHA256_Init(&m_inner);
        SHA256_Update(&m_inner, pad, sizeof pad);
        for (int32_t i = 0; i < kBlockBytes; ++i) {
            pad[i] = block[i] ^ 0x5c;
        }
        SHA256_Init(&m_outer);
        SHA256_Update(&m_outer, pad, sizeof pad);
        // The padded key and the pads reveal the password. A plain memset of buffers about to go
        // out of scope could be optimized away; OPENSSL_cleanse is not.
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~CHmacSha256() {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }
    CHmacSha256(const CHmacSha256&) = delete;
    CHmacSha256& operator=(const CHmacSha256&) = delete;

    // The MAC of the two pieces joined (the second may be empty).
    void Sign(const uint8_t* first, size_t firstSize, const uint8_t* second, size_t secondSize,
              uint8_t (&mac)[kHashBytes]) const {
        // Working on a copy leaves the keyed contexts unchanged, so one object can sign any number
        // of times. The inner digest is parked in mac and then fed to the outer context. mac may
        // be the same array as first, as in DeriveHash's loop, because the input is fully absorbed
        // before SHA256_Final writes there.
        SHA256_CTX context = m_inner;
        SHA256_Update(&context, first, firstSize);
        SHA256_Update(&context, second, secondSize);
        SHA256_Final(mac, &context);
        context = m_outer;
        SHA256_Update(&context, mac, kHashBytes);
        SHA256_Final(mac, &context);
        OPENSSL_cleanse(&context, sizeof context);
    }

private:
    SHA256_CTX m_inner;
    SHA256_CTX m_outer;
};

// PBKDF2-HMAC-SHA-256 for one block of output.
bool DeriveHash(const char* clearText, const uint8_t* salt, int32_t iterations,
                uint8_t (&hash)[kHashBytes]) {
    if (iterations < 1) {
        return false;
    }
    const CHmacSha256 mac(clearText != nullptr ? clearText : "");
    // PBKDF2 appends the block number to the salt as four big-endian bytes, and the single block
    // made here has number 1.
    static constexpr uint8_t kFirstBlock[4] = {0, 0, 0, 1};
    uint8_t step[kHashBytes];
    mac.Sign(salt, kSaltBytes, kFirstBlock, sizeof kFirstBlock, step);
    std::memcpy(hash, step, kHashBytes);
    // The MAC above is already round one, so a count of 1 skips this loop and a count of 3 runs it
    // twice. Each step is the MAC of the step before, and all of them are XORed into the hash.
    for (int32_t i = 1; i < iterations; ++i) {
        mac.Sign(step, kHashBytes, nullptr, 0, step);
        for (int32_t j = 0; j < kHashBytes; ++j) {
            hash[j] ^= step[j];
        }
    }
    OPENSSL_cleanse(step, sizeof step);
    return true;
}

void AppendBase64(const uint8_t* bytes, int32_t n, CNBString& target) {
    char text[64];
    int32_t length = 0;
    Base64Encode(bytes, n, text, sizeof text, &length);
    target.AppendText(text, length);
}

// Only the form AppendBase64 writes: decoding and encoding again must give
// the same text, so no altered letter can stand for the same bytes.
template <int32_t N>
bool ReadBase64(std::string_view text, uint8_t (&bytes)[N]) {
    // A text of 24 characters can decode to 16, 17 or 18 bytes. The spare byte leaves room for one
    // too many, so that the count check can refuse it.
    uint8_t decoded[N + 1];
    int32_t count = 0;
    if (text.size() != static_cast<size_t>(4 * ((N + 2) / 3)) ||
        Base64Decode(text.data(), static_cast<int32_t>(text.size()), decoded, N + 1, &count) != 0 ||
        count != N) {
        return false;
    }
    CNBString again;
    AppendBase64(decoded, N, again);
    if (std::string_view(again.GetText(), static_cast<size_t>(again.GetLength())) != text) {
        return false;
    }
    std::memcpy(bytes, decoded, N);
    return true;
}

// A decimal count without sign or leading zero, within the bounds.
bool ReadIterations(std::string_view text, int32_t& iterations) {
    // Eight digits are enough for 10000000 and keep the sum far inside int64_t. Refusing a leading
    // zero refuses "0" as well, so an accepted count is at least 1, as DeriveHash requires.
    if (text.empty() || text.size() > 8 || text.front() == '0') {
        return false;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value > kMaxIterations) {
        return false;
    }
    iterations = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool SealSecretColumn(const char* clearText, int32_t minimumLength, int32_t strength,
                      int32_t columnWidth, CNBString& stored) {
    if (!ScrambleText(clearText, stored, minimumLength, strength)) {
        return false;
    }
    // The sealed length decides, not the clear text's: with a minimum length of 32, a text of 33
    // characters seals to 89 and still fits a column of 89, while one of 34 does not.
    if (stored.GetLength() > columnWidth) {
        stored.Empty();
        return false;
    }
    return true;
}

bool OpenSealedColumn(const char* stored, int32_t strength, const char* tableName,
                      const char* columnName, CNBString& clearText) {
    if (UnscrambleText(stored != nullptr ? stored : "", clearText, strength)) {
        return true;
    }
    CNBString text("Unable to read the sealed column ");
    text.Append(columnName);
    text.Append(" of table ");
    text.Append(tableName);
    text.Append(" because its stored value failed its check.");
    LogServerMessage(kLogError, text);
    return false;
}

bool HashLoginPassword(const char* clearText, CNBString& stored) {
    stored.Empty();
    uint8_t salt[kSaltBytes];
    uint8_t hash[kHashBytes];
    // Nothing is appended until both the salt and the hash exist, so a failure leaves stored
    // empty.
    if (!GetSystemRandomBytes(salt, sizeof salt) ||
        !DeriveHash(clearText, salt, kLoginPasswordIterations, hash)) {
        return false;
    }
    // VerifyLoginPassword reads the fields in this order. The lengths are 15 for the prefix, 6 for
    // the count, 24 for the salt and 44 for the hash, plus two separators: 91.
    stored.Append(kLoginPasswordHashPrefix);
    stored.AppendInt(kLoginPasswordIterations);
    stored.AppendChar('$');
    AppendBase64(salt, kSaltBytes, stored);
    stored.AppendChar('$');
    AppendBase64(hash, kHashBytes, stored);
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

bool VerifyLoginPassword(const char* clearText, const char* stored) {
    if (stored == nullptr) {
        return false;
    }
    std::string_view rest(stored);
    if (!rest.starts_with(kLoginPasswordHashPrefix)) {
        return false;
    }
    rest.remove_prefix(std::strlen(kLoginPasswordHashPrefix));
    // What follows the prefix is count, salt and hash. A third '$' ends up in the hash part, where
    // ReadBase64 refuses it for its length.
    const size_t firstSeparator = rest.find('$');
    const size_t secondSeparator = firstSeparator == std::string_view::npos
                                       ? firstSeparator
                                       : rest.find('$', firstSeparator + 1);
    if (secondSeparator == std::string_view::npos) {
        return false;
    }
    int32_t iterations = 0;
    uint8_t salt[kSaltBytes];
    uint8_t expected[kHashBytes];
    if (!ReadIterations(rest.substr(0, firstSeparator), iterations) ||
        !ReadBase64(rest.substr(firstSeparator + 1, secondSeparator - firstSeparator - 1), salt) ||
        !ReadBase64(rest.substr(secondSeparator + 1), expected)) {
        return false;
    }
    uint8_t actual[kHashBytes];
    // The count comes from the stored text and not from kLoginPasswordIterations, so hashes made
    // with another count still verify.
    if (!DeriveHash(clearText, salt, iterations, actual)) {
        return false;
    }
    const bool same = CRYPTO_memcmp(actual, expected, kHashBytes) == 0;
    OPENSSL_cleanse(actual, sizeof actual);
    return same;
}
