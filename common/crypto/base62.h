#pragma once
// Base-62 numbers: digits 0-9 (values 0-9), A-Z (10-35), a-z (36-61), the most
// significant digit first. The digit sum is a running total that the link
// token's check character is made from.

#include <cstdint>

#include "common/nb_string.h"

inline constexpr char kBase62Digits[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The digit's value, or -1 for a character that is not a base-62 digit.
int32_t Base62DigitValue(char c);

// Writes the number into `out` (0 is one digit "0") and adds the values of its
// digits to `digitSum`.
void ToBase62(uint32_t number, CNBString& out, int32_t& digitSum);

// Reads the whole text. False for a missing text, at the first character that
// is not a base-62 digit, and when the value does not fit in 32 bits; then
// `number` is 0 and `digitSum` is unchanged. An empty text reads as 0.
[[nodiscard]] bool FromBase62(const char* text, uint32_t& number, int32_t& digitSum);
// The same for the first n characters of the text.
[[nodiscard]] bool FromBase62(const char* text, int32_t n, uint32_t& number, int32_t& digitSum);
