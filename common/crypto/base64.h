#pragma once
// Base64 of RFC 2045 (alphabet A-Z a-z 0-9 + /, "=" padding), in one line
// without line breaks. The SMTP client encodes credentials with it and
// decodes a server's challenge, which is outside input: Base64Decode checks
// every character and never writes past the capacity it is given.

#include <cstdint>

// Writes the 4 * ceil(n / 3) characters of the encoding of n bytes. Returns 0,
// or -2 (nothing written) when outSize is smaller than that length, and -1
// (nothing written) for a negative n or missing bytes. The length goes to
// *lengthOut even when it does not fit. A NUL follows the characters only when
// there is room for it.
int32_t Base64Encode(const void* bytes, int32_t n, char* out, int32_t outSize,
                     int32_t* lengthOut = nullptr);

// Decodes length / 4 groups of four characters (characters after the last
// whole group are ignored), after skipping a leading "+ " (the text's length
// includes it). The bytes are NUL-terminated, so they need capacity >= count
// + 1. Returns 0 with the count in *countOut, or:
//   -1 a null output, a text starting with a carriage return, a character
//      outside the alphabet (or above 127), "=" in the first two places of a
//      group, "=" followed by anything but "=", or a padded group before the
//      last one;
//   -2 the bytes and their NUL would not fit in capacity (nothing written;
//      the count needed goes to *countOut).
// On -1 *countOut is 0 and the output, when it has room, starts with a NUL.
int32_t Base64Decode(const char* text, int32_t length, void* out, int32_t capacity,
                     int32_t* countOut);
