#pragma once
// The stored form of secrets kept at rest: passwords and login names in the
// databases, the settings store and the XML interchange file, and a client's
// remembered logon. It is authenticated encryption under a key derived from
// the setting "PasswordStoreKey", not a public scheme.
//
// A text padded with blanks to n characters (n = the larger of its length
// and the minimum length) is stored as exactly 8 * ceil((n + ceil(n/3)) / 4)
// + 1 upper-case letters (89 for 32, 177 for 64, 241 for 90); column widths
// depend on that. The empty text with minimum length 0 is stored as "".
//
//   CNBString stored, back;
//   ScrambleText("secret", stored, 32, 16);   // 89 letters, new ones each call
//   UnscrambleText(stored, back, 16);         // back == "secret"
//
// The letters code 4 * ceil((n + ceil(n/3)) / 4) bytes: the ChaCha20 cipher
// text of the padded text (n bytes), R random nonce bytes, and a T-byte
// truncated HMAC-SHA-256 tag, where the room beyond n splits into
// T = min(room / 2, 16) and R = room - T. So 32 characters get a 48-bit nonce
// and a 48-bit tag, 64 get 96 and 96 bits, 90 get 120 and 120, 94 and more a
// 128-bit tag; short texts get little (3 characters: an 8-bit nonce and no
// tag, 4: 16 and 16 bits, 6: 8 and 8). The tag covers the length, the nonce
// and the padded text; the cipher's nonce is made from the stored nonce and
// tag (a synthetic IV), so where the tag is long a repeated nonce reveals no
// more than that two stored forms hold the same text. Each byte is two
// letters of "BCDFGHJKLMNPQRST" (high half first); the last letter, one of
// "VWX", counts the 0 to 2 bytes of the last 4-byte group beyond
// n + ceil(n/3), which fixes n.
//
// The key of each strength (1 to 20; others are clamped) comes from the
// PasswordStoreKey text through HKDF-SHA-256. Changing the key makes every
// text stored under the old one unreadable: an administrator who changes it
// must store the secrets again.

#include <cstddef>
#include <cstdint>

#include "common/nb_string.h"

// The settings-store value the key comes from.
inline constexpr char kPasswordStoreKeySetting[] = "PasswordStoreKey";
// The shipped key: the same in every installation, so stored data moves
// between them. An installation that sets its own keeps outsiders out.
inline constexpr char kDefaultPasswordStoreKey[] = "aifw/BE0H+JZ03GJmq+atzpISKm5WGHPhiJkfgamGpg=";

inline constexpr int32_t kScrambleMinStrength = 1;
inline constexpr int32_t kScrambleMaxStrength = 20;
// Longer texts (after padding) are refused.
inline constexpr int32_t kScrambleMaxLength = 1 << 20;

// Replaces the key for every later call, from any thread; an empty text
// restores the shipped key. Calls already running finish with the old one.
void SetPasswordStoreKey(const CNBString& key);
// The key in use (the shipped one until SetPasswordStoreKey).
CNBString GetPasswordStoreKey();

// The stored length for a padded text of n characters (0 for 0).
int32_t ScrambledLength(int32_t paddedLength);

// Empties `out` and writes the stored form of the text (none counts as empty)
// padded to the minimum length. Two calls on one text give different forms.
// False, with `out` empty, when the text is too long or the random source or
// the cipher fails.
bool ScrambleText(const char* text, CNBString& out, int32_t minimumLength, int32_t strength);

// Empties `out` and writes the text that ScrambleText stored with the same key
// and strength, with white space trimmed from both ends. A missing text, one
// shorter than 2 characters, and one that is not such a stored form (a wrong
// length or letter, a tag that does not match because the text was altered,
// forged, or stored under another key or strength) give an empty `out` and
// false. The stored form may carry white space around it. The empty text
// gives an empty `out` and true. Where the tag is short (texts of a few
// characters) an altered form may read back as some other text.
bool UnscrambleText(const char* scrambled, CNBString& out, int32_t strength);

// Whether the text (white space around it allowed) has the shape of a stored
// form, whatever key or strength sealed it: the test for values written in
// the clear before they were sealed. The empty text is not one.
bool IsScrambledForm(const char* stored);

namespace scramble_internal {

// The split of the room (stored bytes beyond the text) into nonce and tag.
void SplitRoom(int32_t room, int32_t& nonceBytes, int32_t& tagBytes);

// ScrambleText with the nonce given instead of drawn: for fixed test forms.
// `nonce` holds the nonce bytes that SplitRoom gives for the padded length.
bool ScrambleWithNonce(const char* text, CNBString& out, int32_t minimumLength, int32_t strength,
                       const uint8_t* nonce, size_t nonceBytes);

}  // namespace scramble_internal
