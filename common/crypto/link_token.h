#pragma once
// Issue hyperlink tokens: the access key a link URL carries. The token names a
// project (a) and a hyperlink record (b), which DecodeLinkToken gives back,
// and carries a user id (c) that is not read back. It is a logon credential:
// the server keeps its last kLinkTokenTailLength characters and compares them
// (LinkTokensEqual) with those of a presented token, so that tail is drawn
// from the kernel's random source.
//
// A token, all characters URL-safe (letters and digits):
//   S   ScrambleText of base-62 a, a separator ("-", ".", "_" or "~", once or
//       twice, drawn at random), base-62 b with at least two digits; minimum
//       length its own, strength kLinkTokenStrength.
//   C   base-62 c in kLinkUserDigits digits (leading zeros, or its last
//       digits), mixed into the end of S: the last 8 characters of S with C
//       hold C's 4 and S's last 4, C's at the places that row (K mod 4) of
//       kLinkArrangements (link_token.cpp) names.
//   R   kLinkRandomDigits base-62 digits from getrandom (53 bits).
//   K   the check character: base-62 digit of (digit sum of a, b, C and R)
//       mod 62, so any one changed character of C, R or K is caught; a
//       change in S fails its tag or its parse.
// The last 10 characters are R and K.

#include <cstdint>

#include "common/nb_string.h"

inline constexpr int32_t kLinkTokenStrength = 13;
inline constexpr int32_t kLinkUserDigits = 4;
inline constexpr int32_t kLinkRandomDigits = 9;
inline constexpr int32_t kLinkTokenTailLength = 10;
inline constexpr char kLinkSeparators[] = "-._~";

// Empties `out` and writes a new token; every call gives another one. False,
// with `out` empty, when the random source or the scrambler fails.
bool EncodeLinkToken(uint32_t a, uint32_t b, uint32_t c, CNBString& out);

// Gives back a and b of a token made by EncodeLinkToken under the same
// PasswordStoreKey. Blanks around the token are ignored. False (a and b 0)
// for a missing token, one of 3 characters or fewer, and one whose parts do
// not read back or whose check character does not match.
[[nodiscard]] bool DecodeLinkToken(const char* token, uint32_t& a, uint32_t& b);

// Whether two tokens, or two token tails, are the same, in a time that
// depends only on their lengths. Missing texts count as empty.
[[nodiscard]] bool LinkTokensEqual(const char* first, const char* second);
