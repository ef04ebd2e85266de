#include "common/crypto/base62.h"

#include <cstring>

int32_t Base62DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 36;
    }
    return -1;
}

void ToBase62(uint32_t number, CNBString& out, int32_t& digitSum) {
    // 62^5 < 2^32 < 62^6: six digits hold every value.
    char digits[6];
    int32_t n = 0;
    do {
        uint32_t value = number % 62;
        digits[n++] = kBase62Digits[value];
        digitSum += static_cast<int32_t>(value);
        number /= 62;
    } while (number != 0);
    char text[6];
    for (int32_t i = 0; i < n; ++i) {
        text[i] = digits[n - 1 - i];
    }
    out.AssignBytes(text, n);
}

bool FromBase62(const char* text, int32_t n, uint32_t& number, int32_t& digitSum) {
    number = 0;
    if (text == nullptr || n < 0) {
        return false;
    }
    uint64_t value = 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t digit = Base62DigitValue(text[i]);
        if (digit < 0) {
            return false;
        }
        value = value * 62 + static_cast<uint64_t>(digit);
        if (value > UINT32_MAX) {
            return false;
        }
        sum += digit;
    }
    number = static_cast<uint32_t>(value);
    digitSum += sum;
    return true;
}

bool FromBase62(const char* text, uint32_t& number, int32_t& digitSum) {
    if (text == nullptr) {
        number = 0;
        return false;
    }
    size_t n = std::strlen(text);
    if (n > INT32_MAX) {
        number = 0;
        return false;
    }
    return FromBase62(text, static_cast<int32_t>(n), number, digitSum);
}
