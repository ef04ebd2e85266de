/*
 * Seals a text into letters and opens it again, with keys derived once per key text and shared by
 * all threads. Sealing pads the text, computes a tag over length, nonce and padded text, encrypts
 * under an IV made from nonce and tag, and spells the bytes as letters. Opening runs the steps
 * backwards and hands out the text only after the recomputed tag matches. The key set sits in one
 * atomic shared pointer, so a running call keeps the set it loaded even when another replaces it.
 */
#include "common/crypto/scramble.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "common/crypto/system_random.h"

namespace {

// Byte value v is written as kDataLetters[v >> 4], kDataLetters[v & 15].
constexpr char kDataLetters[] = "BCDFGHJKLMNPQRST";
// The last letter: how many bytes of the last 4-byte group lie beyond
// n + ceil(n/3). A 3 cannot occur (n + ceil(n/3) is never 1 more than a
// multiple of 4).
constexpr char kMarkerLetters[] = "VWX";
// Reached when the room is 32 bytes; beyond that each further byte goes to the nonce.
constexpr int32_t kMaxTagBytes = 16;
// Size of the cipher key and of the HMAC key alike, so Derive asks for twice this.
constexpr size_t kKeyBytes = 32;
constexpr size_t kMacBytes = 32;
constexpr size_t kCipherNonceBytes = 12;
constexpr size_t kCipherIvBytes = 16;  // 4-byte block counter, then the nonce
// This text, the one below and the strength number appended to it all feed the derivation;
// changing one of them gives other keys, and forms already stored no longer open.
constexpr char kHkdfSalt[] = "Nimbra password store";
constexpr char kHkdfInfo[] = "nimbra scramble v1 strength ";
// First byte of each HMAC input, so a tag never doubles as a cipher nonce.
constexpr uint8_t kTagInput = 1;
constexpr uint8_t kNonceInput = 2;

int32_t ClampStrength(int32_t strength) {
    return std::clamp(strength, kScrambleMinStrength, kScrambleMaxStrength);
}

// n + ceil(n/3): the bytes the text and its filler take before rounding.
int32_t FilledLength(int32_t n) {
    // Adding 2 before dividing rounds the third up: 32 gives 32 + 11 = 43, and 33 gives 33 + 11 =
    // 44.
    return n + (n + 2) / 3;
}

int32_t StoredBytes(int32_t n) {
    // Rounds up to whole 4-byte groups, so the data letters always come in eights: 43 filled bytes
    // become 44, which are 88 letters.
    return (FilledLength(n) + 3) / 4 * 4;
}

// The n with FilledLength(n) == filled, or -1 when there is none.
int32_t LengthFromFilled(int32_t filled) {
    // Three text bytes fill four bytes, so each whole group stands for three and the remainder
    // gives the rest: 43 is 10 groups and 3 over, hence 3 * 10 + 2 = 32.
    const int32_t groups = filled / 4;
    switch (filled % 4) {
        case 0:
            return 3 * groups;
        case 2:
            return 3 * groups + 1;
        case 3:
            return 3 * groups + 2;
        default:
            return -1;
    }
}

// Letter to its 4-bit value, -1 for any other byte.
constexpr std::array<int8_t, 256> kLetterValues = [] {
    std::array<int8_t, 256> values{};
    // Zero is the value of 'B', so bytes outside the alphabet need a mark of their own.
    values.fill(-1);
    for (int8_t v = 0; v < 16; ++v) {
        values[static_cast<uint8_t>(kDataLetters[v])] = v;
    }
    return values;
}();

int32_t LetterValue(char c) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    return kLetterValues[static_cast<uint8_t>(c)];
}

// A failed fetch is kept as null too and not tried again; PasswordStoreKeys checks for that and
// then reports itself unusable.
const EVP_CIPHER* ChaCha20() {
    // Fetched once; kept for the life of the process.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20", nullptr);
    return cipher;
}

EVP_MAC* HmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, MacCtxFree>;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

constexpr size_t kStrengths = kScrambleMaxStrength - kScrambleMinStrength + 1;

// The keys of one strength: the cipher key and an HMAC context already keyed,
// which each thread copies once (ThreadMac). The generation tells a thread's
// copy made from an earlier key set from one of this set.
struct StrengthKeys {
    uint8_t m_cipherKey[kKeyBytes] = {};
    MacCtxPtr m_mac;
    uint64_t m_nGeneration = 0;
    // Index into each thread's array of copies, the strength minus the minimum: strength 16 has
    // slot 15.
    size_t m_nSlot = 0;
};

// Starts at 1 because a thread's fresh copy carries generation 0, which must match no key set. A
// counter is needed rather than the set's address, since a new set may be built where a freed one
// lay.
std::atomic<uint64_t> g_nextKeyGeneration{1};

// One PasswordStoreKey and the keys derived from it. Never changed after it is
// built, so threads share it without a lock.
class PasswordStoreKeys {
public:
    explicit PasswordStoreKeys(const CNBString& key) : m_strKey(key) {
        m_bOk = HmacAlgorithm() != nullptr && ChaCha20() != nullptr;
        const uint64_t generation = g_nextKeyGeneration.fetch_add(1);
        // The first failure ends the loop and leaves the set unusable as a whole; the slots after
        // it hold no keys, so callers ask IsUsable before For.
        for (int32_t s = kScrambleMinStrength; m_bOk && s <= kScrambleMaxStrength; ++s) {
            StrengthKeys& keys = m_keys[static_cast<size_t>(s - kScrambleMinStrength)];
            keys.m_nGeneration = generation;
            keys.m_nSlot = static_cast<size_t>(s - kScrambleMinStrength);
            m_bOk = Derive(s, keys);
        }
    }
    // Runs when the last shared pointer goes, which for a replaced set may be at the end of a call
    // on another thread.
    ~PasswordStoreKeys() {
        for (StrengthKeys& k : m_keys) {
            OPENSSL_cleanse(k.m_cipherKey, sizeof k.m_cipherKey);
        }
    }
    PasswordStoreKeys(const PasswordStoreKeys&) = delete;
    PasswordStoreKeys& operator=(const PasswordStoreKeys&) = delete;

    bool IsUsable() const { return m_bOk; }
    const CNBString& GetKey() const { return m_strKey; }
    const StrengthKeys& For(int32_t strength) const {
        // Clamping comes first, so every int32_t gives a valid slot: -7 reads slot 0 and 1000
        // reads slot 19.
        return m_keys[static_cast<size_t>(ClampStrength(strength) - kScrambleMinStrength)];
    }

private:
    // One derivation of 64 bytes yields both keys: the first 32 bytes become the cipher key, the
    // last 32 key the HMAC context. The strength is part of the info text, so each strength gets
    // keys of its own.
    bool Derive(int32_t strength, StrengthKeys& keys) const {
        CNBString info(kHkdfInfo);
        info.AppendInt(strength);
        uint8_t derived[2 * kKeyBytes];
        if (!Hkdf(info, derived, sizeof derived)) {
            return false;
        }
        std::memcpy(keys.m_cipherKey, derived, kKeyBytes);
        keys.m_mac.reset(EVP_MAC_CTX_new(HmacAlgorithm()));
        // OpenSSL's parameter takes a non-const char pointer, hence a local array; the size 0
        // given with it makes OpenSSL measure the string.
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end(),
        };
        bool ok = keys.m_mac != nullptr &&
                  EVP_MAC_init(keys.m_mac.get(), derived + kKeyBytes, kKeyBytes, params) == 1;
        OPENSSL_cleanse(derived, sizeof derived);
        return ok;
    }

    bool Hkdf(const CNBString& info, uint8_t* out, size_t n) const {
        EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
        EVP_KDF_CTX* ctx = kdf != nullptr ? EVP_KDF_CTX_new(kdf) : nullptr;
        // The context holds its own reference to the algorithm, so this one can go at once;
        // freeing null does nothing.
        EVP_KDF_free(kdf);
        if (ctx == nullptr) {
            return false;
        }
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                              const_cast<char*>(m_strKey.GetText()),
                                              static_cast<size_t>(m_strKey.GetLength())),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(kHkdfSalt),
                                              sizeof kHkdfSalt - 1),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO,
                                              const_cast<char*>(info.GetText()),
                                              static_cast<size_t>(info.GetLength())),
            OSSL_PARAM_construct_end(),
        };
        bool ok = EVP_KDF_derive(ctx, out, n, params) == 1;
        EVP_KDF_CTX_free(ctx);
        return ok;
    }

    CNBString m_strKey;
    std::array<StrengthKeys, kStrengths> m_keys;
    bool m_bOk = false;
};

using KeysPtr = std::shared_ptr<const PasswordStoreKeys>;

// The slot is built at the first call, so it is ready even for code that runs during static
// initialisation.
std::atomic<KeysPtr>& KeySlot() {
    static std::atomic<KeysPtr> slot;
    return slot;
}

// Builds the shipped set at first use. When the exchange fails it loads the slot's present set
// into keys, so either way the result is the set in the slot and not null. The strong form is
// needed: a spurious failure of the weak one would leave keys null.
KeysPtr CurrentKeys() {
    std::atomic<KeysPtr>& slot = KeySlot();
    KeysPtr keys = slot.load();
    if (keys == nullptr) {
        KeysPtr shipped = std::make_shared<const PasswordStoreKeys>(kDefaultPasswordStoreKey);
        // Another thread may have set a key meanwhile; its key wins.
        if (slot.compare_exchange_strong(keys, shipped)) {
            keys = shipped;
        }
    }
    return keys;
}

// This thread's copy of the strength's keyed HMAC context, restarted: a copy
// per value cost more than the HMAC itself.
EVP_MAC_CTX* ThreadMac(const StrengthKeys& keys) {
    struct Copy {
        uint64_t m_nGeneration = 0;
        MacCtxPtr m_ctx;
    };
    thread_local std::array<Copy, kStrengths> copies;
    Copy& copy = copies[keys.m_nSlot];
    // A copy taken from an earlier key set still holds the old key, so a differing generation
    // forces a new one. Copies are replaced only when this thread next uses the strength.
    if (copy.m_ctx == nullptr || copy.m_nGeneration != keys.m_nGeneration) {
        copy.m_ctx.reset(EVP_MAC_CTX_dup(keys.m_mac.get()));
        copy.m_nGeneration = keys.m_nGeneration;
    }
    // No key given: the one the context holds is used again.
    if (copy.m_ctx == nullptr || EVP_MAC_init(copy.m_ctx.get(), nullptr, 0, nullptr) != 1) {
        // Dropping the context makes the next call start from a new copy instead of one in a
        // failed state.
        copy.m_ctx.reset();
        return nullptr;
    }
    return copy.m_ctx.get();
}

// HMAC-SHA-256 of the concatenated parts under the strength's key.
bool Hmac(const StrengthKeys& keys, std::initializer_list<std::span<const uint8_t>> parts,
          uint8_t (&mac)[kMacBytes]) {
    // The context is shared by all calls of this thread at this strength, so one computation must
    // finish before the next begins.
    EVP_MAC_CTX* ctx = ThreadMac(keys);
    if (ctx == nullptr) {
        return false;
    }
    // The parts run together without separators. That stays unambiguous because the length comes
    // early and fixes the sizes of the nonce, tag and text that follow.
    for (std::span<const uint8_t> part : parts) {
        if (EVP_MAC_update(ctx, part.data(), part.size()) != 1) {
            return false;
        }
    }
    size_t written = 0;
    return EVP_MAC_final(ctx, mac, &written, sizeof mac) == 1 && written == sizeof mac;
}

// ChaCha20 under the strength's key with a nonce made from the length, the
// stored nonce and the tag (the same computation in both directions).
bool ApplyCipher(const StrengthKeys& keys, const uint8_t (&length)[4],
                 std::span<const uint8_t> nonce, std::span<const uint8_t> tag, const uint8_t* in,
                 uint8_t* out, int32_t n) {
    const uint8_t input = kNonceInput;
    uint8_t mac[kMacBytes];
    if (!Hmac(keys, {{&input, 1}, length, nonce, tag}, mac)) {
        return false;
    }
    // The first 4 bytes stay zero, so the block counter starts at 0; the first 12 bytes of the
    // HMAC fill the rest.
    uint8_t iv[kCipherIvBytes] = {};
    std::memcpy(iv + kCipherIvBytes - kCipherNonceBytes, mac, kCipherNonceBytes);
    // Each thread keeps one cipher context; every use initialises it afresh.
    thread_local CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    // A stream cipher puts out as many bytes as it takes in, so there is no final block to fetch
    // and written must equal n.
    int written = 0;
    bool ok = ctx != nullptr &&
              EVP_EncryptInit_ex2(ctx.get(), ChaCha20(), keys.m_cipherKey, iv, nullptr) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out, &written, in, n) == 1 && written == n;
    OPENSSL_cleanse(mac, sizeof mac);
    return ok;
}

// Fills all 32 bytes; the callers store or compare only as many as the tag has room for.
bool ComputeTag(const StrengthKeys& keys, const uint8_t (&length)[4],
                std::span<const uint8_t> nonce, std::span<const uint8_t> text,
                uint8_t (&mac)[kMacBytes]) {
    const uint8_t input = kTagInput;
    return Hmac(keys, {{&input, 1}, length, nonce, text}, mac);
}

void EncodeLength(int32_t n, uint8_t (&length)[4]) {
    for (int32_t i = 0; i < 4; ++i) {
        // Low byte first whatever the machine's byte order, so that forms can move between
        // machines: 300 becomes 2C 01 00 00.
        length[i] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
    }
}

// Wipes a buffer of secret bytes when it goes.
class SecretBytes {
public:
    // The vector is never resized afterwards, so no reallocation can leave an unwiped block
    // behind.
    explicit SecretBytes(size_t n) : m_bytes(n) {}
    ~SecretBytes() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    uint8_t* Data() { return m_bytes.data(); }
    std::span<uint8_t> Span() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A null givenNonce means one is drawn at random; a given one must have exactly the size that
// SplitRoom yields. The output is emptied first and written last, so every false return leaves it
// empty.
bool Scramble(const char* text, CNBString& out, int32_t minimumLength, int32_t strength,
              const uint8_t* givenNonce, size_t givenNonceBytes) {
    out.Empty();
    const size_t textLength = text != nullptr ? std::strlen(text) : 0;
    // Both limits are tested before the cast to int32_t and the size sums below, which therefore
    // cannot overflow.
    if (textLength > static_cast<size_t>(kScrambleMaxLength) ||
        minimumLength > kScrambleMaxLength) {
        return false;
    }
    // The minimum only lengthens: "abcdef" with minimum 3 keeps its 6 bytes, and "x" with minimum
    // -5 has n = 1.
    const int32_t n = std::max(static_cast<int32_t>(textLength), minimumLength);
    if (n <= 0) {
        return true;
    }
    // Held until the function returns, because the keys reference below points into this set and
    // another thread may replace it at any moment.
    KeysPtr keySet = CurrentKeys();
    if (!keySet->IsUsable()) {
        return false;
    }
    const StrengthKeys& keys = keySet->For(strength);

    const int32_t stored = StoredBytes(n);
    int32_t nonceBytes = 0;
    int32_t tagBytes = 0;
    scramble_internal::SplitRoom(stored - n, nonceBytes, tagBytes);
    SecretBytes padded(static_cast<size_t>(n));
    // Blanks go in first and the text over them: "pw" with n = 32 is followed by 30 blanks.
    std::memset(padded.Data(), ' ', padded.Span().size());
    if (textLength > 0) {
        std::memcpy(padded.Data(), text, textLength);
    }

    // Cipher text, nonce and tag share this buffer in that order; for n = 32 they take bytes 0 to
    // 31, 32 to 37 and 38 to 43. The two spans write straight into it.
    std::vector<uint8_t> form(static_cast<size_t>(stored));
    std::span<uint8_t> nonce(form.data() + n, static_cast<size_t>(nonceBytes));
    std::span<uint8_t> tag(nonce.data() + nonceBytes, static_cast<size_t>(tagBytes));
    if (givenNonce != nullptr) {
        if (givenNonceBytes != nonce.size()) {
            return false;
        }
        std::memcpy(nonce.data(), givenNonce, nonce.size());
    } else if (!GetSystemRandomBytes(nonce.data(), nonce.size())) {
        return false;
    }
    uint8_t length[4];
    EncodeLength(n, length);
    uint8_t mac[kMacBytes];
    if (!ComputeTag(keys, length, nonce, padded.Span(), mac)) {
        return false;
    }
    // Must come before ApplyCipher, which makes its nonce from these truncated bytes; the reader
    // has no more of the HMAC than this.
    std::memcpy(tag.data(), mac, tag.size());
    if (!ApplyCipher(keys, length, nonce, tag, padded.Data(), form.data(), n)) {
        return false;
    }

    std::vector<char> letters(static_cast<size_t>(2 * stored + 1));
    for (size_t i = 0; i < form.size(); ++i) {
        letters[2 * i] = kDataLetters[form[i] >> 4];
        letters[2 * i + 1] = kDataLetters[form[i] & 15];
    }
    // For 32 characters 44 - 43 = 1, which picks 'W'.
    letters.back() = kMarkerLetters[stored - FilledLength(n)];
    out.AssignBytes(letters.data(), static_cast<int32_t>(letters.size()));
    return true;
}

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The letters of a stored value with the white space around them dropped.
void TrimmedLetters(const char* text, const char*& begin, const char*& end) {
    begin = text;
    while (IsWhiteSpace(*begin)) {
        ++begin;
    }
    end = begin + std::strlen(begin);
    while (end > begin && IsWhiteSpace(end[-1])) {
        --end;
    }
}

// The bytes that letters (not empty) code and the text length they fix;
// false when they are not a stored form. Needs no key.
bool DecodeLetters(const char* begin, const char* end, std::vector<uint8_t>& form, int32_t& n) {
    const size_t letters = static_cast<size_t>(end - begin);
    // Whole 4-byte groups give a multiple of 8 letters plus the marker. The upper bound keeps the
    // sizes below within int32_t; the longest form has 2796209 letters, under the bound of
    // 3145728.
    if (letters < 2 || (letters - 1) % 8 != 0 || letters > 3 * size_t{kScrambleMaxLength}) {
        return false;
    }
    // strchr would also match a NUL against the terminator, but end[-1] lies inside the text and
    // is not one.
    const char* marker = std::strchr(kMarkerLetters, end[-1]);
    if (marker == nullptr) {
        return false;
    }
    const int32_t stored = static_cast<int32_t>((letters - 1) / 2);
    // The marker's index is the number of bytes to take off: 89 letters are 44 bytes, 'W' takes
    // off 1, and 43 leads back to n = 32.
    n = LengthFromFilled(stored - static_cast<int32_t>(marker - kMarkerLetters));
    if (n <= 0 || StoredBytes(n) != stored) {
        return false;
    }
    form.assign(static_cast<size_t>(stored), 0);
    for (int32_t i = 0; i < stored; ++i) {
        int32_t high = LetterValue(begin[2 * i]);
        int32_t low = LetterValue(begin[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // 'C' and 'D' have the values 1 and 2 and make 0x12.
        form[static_cast<size_t>(i)] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

bool Unscramble(const char* scrambled, CNBString& out, int32_t strength) {
    out.Empty();
    if (scrambled == nullptr) {
        return false;
    }
    const char* begin = nullptr;
    const char* end = nullptr;
    TrimmedLetters(scrambled, begin, end);
    // Scramble stores an empty text without minimum length as no letters at all, so this is a
    // success, unlike the null above.
    if (begin == end) {
        return true;
    }
    std::vector<uint8_t> form;
    int32_t n = 0;
    if (!DecodeLetters(begin, end, form, n)) {
        return false;
    }
    const int32_t stored = static_cast<int32_t>(form.size());

    KeysPtr keySet = CurrentKeys();
    if (!keySet->IsUsable()) {
        return false;
    }
    const StrengthKeys& keys = keySet->For(strength);
    int32_t nonceBytes = 0;
    int32_t tagBytes = 0;
    scramble_internal::SplitRoom(stored - n, nonceBytes, tagBytes);
    std::span<const uint8_t> nonce(form.data() + n, static_cast<size_t>(nonceBytes));
    std::span<const uint8_t> tag(nonce.data() + nonceBytes, static_cast<size_t>(tagBytes));
    uint8_t length[4];
    EncodeLength(n, length);
    SecretBytes padded(static_cast<size_t>(n));
    uint8_t mac[kMacBytes];
    // The order is fixed: the tag is computed over the text that ApplyCipher has just decrypted.
    // Only tag.size() bytes are compared, as Scramble kept no more of them.
    if (!ApplyCipher(keys, length, nonce, tag, form.data(), padded.Data(), n) ||
        !ComputeTag(keys, length, nonce, padded.Span(), mac) ||
        CRYPTO_memcmp(mac, tag.data(), tag.size()) != 0) {
        return false;
    }
    // A stored text never holds NUL: one here means a form from elsewhere.
    if (std::memchr(padded.Data(), '\0', padded.Span().size()) != nullptr) {
        return false;
    }
    out.AssignBytes(reinterpret_cast<const char*>(padded.Data()), n);
    // Padding cannot be told from blanks the text itself ended with, so both go.
    out.Trim();
    return true;
}

}  // namespace

void SetPasswordStoreKey(const CNBString& key) {
    // The conditional yields a temporary on either branch, and binding it to the reference keeps
    // it alive to the end of the function.
    const CNBString& text = key.IsEmpty() ? CNBString(kDefaultPasswordStoreKey) : key;
    // All strengths are derived before the store, so other threads see the old set or the finished
    // new one. A set whose derivation failed is stored too, and later calls then return false.
    KeySlot().store(std::make_shared<const PasswordStoreKeys>(text));
}

CNBString GetPasswordStoreKey() {
    return CurrentKeys()->GetKey();
}

int32_t ScrambledLength(int32_t paddedLength) {
    return paddedLength > 0 ? 2 * StoredBytes(paddedLength) + 1 : 0;
}

bool ScrambleText(const char* text, CNBString& out, int32_t minimumLength, int32_t strength) {
    try {
        return Scramble(text, out, minimumLength, strength, nullptr, 0);
    } catch (...) {
        // An allocation may throw at any point; the caller sees an ordinary failure.
        out.Empty();
        return false;
    }
}

bool UnscrambleText(const char* scrambled, CNBString& out, int32_t strength) {
    try {
        return Unscramble(scrambled, out, strength);
    } catch (...) {
        out.Empty();
        return false;
    }
}

// Goes no further than DecodeLetters: no key is loaded and no tag checked, so an altered form
// whose letters and length still fit counts as one.
bool IsScrambledForm(const char* stored) {
    if (stored == nullptr) {
        return false;
    }
    try {
        const char* begin = nullptr;
        const char* end = nullptr;
        TrimmedLetters(stored, begin, end);
        std::vector<uint8_t> form;
        int32_t n = 0;
        return begin != end && DecodeLetters(begin, end, form, n);
    } catch (...) {
        return false;
    }
}

namespace scramble_internal {

void SplitRoom(int32_t room, int32_t& nonceBytes, int32_t& tagBytes) {
    // An odd byte goes to the nonce: room 1 splits into 1 and 0, room 100 into 84 and 16. Sealing
    // and opening both rely on this split, so changing it makes stored forms unreadable.
    tagBytes = std::min(room / 2, kMaxTagBytes);
    nonceBytes = room - tagBytes;
}

bool ScrambleWithNonce(const char* text, CNBString& out, int32_t minimumLength, int32_t strength,
                       const uint8_t* nonce, size_t nonceBytes) {
    try {
        return Scramble(text, out, minimumLength, strength, nonce, nonceBytes);
    } catch (...) {
        out.Empty();
        return false;
    }
}

}  // namespace scramble_internal
