#include "common/crypto/link_token.h"

#include <openssl/crypto.h>

#include <cstring>

#include "common/crypto/base62.h"
#include "common/crypto/scramble.h"
#include "common/crypto/system_random.h"
#include "common/nb_util.h"

namespace {

// Where C's characters sit among the last kLinkMixedSpan characters of S with
// C mixed in; the check value mod 4 picks the row.
constexpr int32_t kLinkMixedSpan = 2 * kLinkUserDigits;
constexpr int32_t kLinkArrangements[4][kLinkUserDigits] = {
    {0, 2, 4, 6},
    {1, 3, 5, 7},
    {0, 1, 6, 7},
    {2, 3, 4, 5},
};
constexpr int32_t kLinkMinBDigits = 2;
// The shortest stored form of a text (9 letters) with the parts around it.
constexpr int32_t kLinkMinTokenLength = 9 + kLinkUserDigits + kLinkRandomDigits + 1;
// Far more than the longest token (two 6-digit numbers give 55 characters).
constexpr size_t kLinkMaxTokenLength = 1024;

bool IsLinkSeparator(char c) {
    return c != '\0' && std::strchr(kLinkSeparators, c) != nullptr;
}

// The digit sum of a run of base-62 characters, or -1 when one is not a digit.
int32_t DigitSum(const char* text, int32_t n) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t value = Base62DigitValue(text[i]);
        if (value < 0) {
            return -1;
        }
        sum += value;
    }
    return sum;
}

// Base-62 c in exactly kLinkUserDigits digits.
void UserDigits(uint32_t c, char (&digits)[kLinkUserDigits]) {
    for (int32_t i = kLinkUserDigits - 1; i >= 0; --i) {
        digits[i] = kBase62Digits[c % 62];
        c /= 62;
    }
}

// The text that is scrambled: base-62 a, the separator, base-62 b.
bool LinkText(uint32_t a, uint32_t b, CNBString& text, int32_t& digitSum) {
    uint8_t choice = 0;
    if (!GetSystemRandomBytes(&choice, 1)) {
        return false;
    }
    const char separator = kLinkSeparators[choice % (sizeof kLinkSeparators - 1)];
    const int32_t separatorCount = (choice >> 4 & 1) + 1;
    CNBString part;
    ToBase62(a, text, digitSum);
    text.AppendChars(separator, separatorCount);
    ToBase62(b, part, digitSum);
    if (part.GetLength() < kLinkMinBDigits) {
        text.AppendChar('0');
    }
    text.AppendString(part);
    return true;
}

bool Encode(uint32_t a, uint32_t b, uint32_t c, CNBString& out) {
    CNBString text;
    int32_t sum = 0;
    if (!LinkText(a, b, text, sum)) {
        return false;
    }
    CNBString scrambled;
    if (!ScrambleText(text, scrambled, text.GetLength(), kLinkTokenStrength)) {
        return false;
    }
    char user[kLinkUserDigits];
    UserDigits(c, user);
    char random[kLinkRandomDigits];
    if (!GetSystemRandomChars(kBase62Digits, 62, random, sizeof random)) {
        return false;
    }
    sum += DigitSum(user, kLinkUserDigits) + DigitSum(random, kLinkRandomDigits);
    const int32_t check = sum % 62;
    const int32_t(&places)[kLinkUserDigits] = kLinkArrangements[check % 4];

    // S up to its mixed span, then the span with C's characters at their places.
    const int32_t kept = scrambled.GetLength() - (kLinkMixedSpan - kLinkUserDigits);
    out.AssignBytes(scrambled.GetText(), kept);
    const char* rest = scrambled.GetText() + kept;
    for (int32_t i = 0, u = 0; i < kLinkMixedSpan; ++i) {
        if (u < kLinkUserDigits && places[u] == i) {
            out.AppendChar(user[u++]);
        } else {
            out.AppendChar(*rest++);
        }
    }
    out.AppendText(random, kLinkRandomDigits);
    out.AppendChar(kBase62Digits[check]);
    return true;
}

// Splits the unscrambled text at its separator and reads both numbers.
bool ReadLinkText(const CNBString& text, uint32_t& a, uint32_t& b, int32_t& digitSum) {
    const char* p = text.GetText();
    const int32_t n = text.GetLength();
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 1; i < n - 1; ++i) {
        if (IsLinkSeparator(p[i])) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    if (first < 0) {
        return false;
    }
    if (last != first && !(last == first + 1 && p[first] == p[last])) {
        return false;
    }
    return FromBase62(p, first, a, digitSum) && FromBase62(p + last + 1, n - last - 1, b, digitSum);
}

bool Decode(const char* token, uint32_t& a, uint32_t& b) {
    if (token == nullptr) {
        return false;
    }
    while (NBIsSpaceOrTab(*token)) {
        ++token;
    }
    const size_t length = std::strlen(token);
    if (length > kLinkMaxTokenLength) {
        return false;
    }
    int32_t n = static_cast<int32_t>(length);
    while (n > 0 && NBIsSpaceOrTab(token[n - 1])) {
        --n;
    }
    if (n <= 3 || n < kLinkMinTokenLength) {
        return false;
    }
    const int32_t check = Base62DigitValue(token[n - 1]);
    const char* random = token + n - 1 - kLinkRandomDigits;
    const int32_t randomSum = DigitSum(random, kLinkRandomDigits);
    if (check < 0 || randomSum < 0) {
        return false;
    }
    const int32_t(&places)[kLinkUserDigits] = kLinkArrangements[check % 4];
    const int32_t mixedLength = n - 1 - kLinkRandomDigits;
    const char* span = token + mixedLength - kLinkMixedSpan;
    CNBString scrambled(token, mixedLength - kLinkMixedSpan);
    char user[kLinkUserDigits];
    for (int32_t i = 0, u = 0; i < kLinkMixedSpan; ++i) {
        if (u < kLinkUserDigits && places[u] == i) {
            user[u++] = span[i];
        } else {
            scrambled.AppendChar(span[i]);
        }
    }
    const int32_t userSum = DigitSum(user, kLinkUserDigits);
    if (userSum < 0) {
        return false;
    }
    CNBString text;
    int32_t sum = userSum + randomSum;
    if (!UnscrambleText(scrambled, text, kLinkTokenStrength) || !ReadLinkText(text, a, b, sum) ||
        sum % 62 != check) {
        a = 0;
        b = 0;
        return false;
    }
    return true;
}

}  // namespace

bool EncodeLinkToken(uint32_t a, uint32_t b, uint32_t c, CNBString& out) {
    out.Empty();
    try {
        if (Encode(a, b, c, out)) {
            return true;
        }
    } catch (...) {
    }
    out.Empty();
    return false;
}

bool DecodeLinkToken(const char* token, uint32_t& a, uint32_t& b) {
    a = 0;
    b = 0;
    try {
        return Decode(token, a, b);
    } catch (...) {
        a = 0;
        b = 0;
        return false;
    }
}

bool LinkTokensEqual(const char* first, const char* second) {
    const size_t n = first != nullptr ? std::strlen(first) : 0;
    const size_t m = second != nullptr ? std::strlen(second) : 0;
    // The lengths are no secret; the characters are compared in full.
    return n == m && (n == 0 || CRYPTO_memcmp(first, second, n) == 0);
}
