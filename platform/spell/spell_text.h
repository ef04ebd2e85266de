#pragma once
// Characters inside the spelling engine: 8-bit texts are decoded one byte to
// one code point (so a code point's index is its byte offset), classified
// without the process locale, and converted to each dictionary's encoding.

#include <cstdint>
#include <string>
#include <string_view>

namespace nbspell::detail {

// False for a charset number without a table (unknown, or iconv lacks it).
bool IsKnownCharset(int16_t charset);
// One code point per byte; bytes the charset leaves undefined become 0.
std::u32string Decode(std::string_view bytes, int16_t charset);
// False when a character has no byte in the charset.
bool Encode(std::u32string_view text, int16_t charset, std::string& out);

std::string ToUtf8(std::u32string_view text);
bool FromUtf8(std::string_view text, std::u32string& out);

// Between UTF-8 and an iconv encoding name; false when a character has no
// form in the target or iconv does not know the name.
bool ConvertEncoding(const std::string& text, const std::string& from, const std::string& to,
                     std::string& out);
// iconv's name for an encoding a Hunspell .aff names in its SET line.
std::string IconvNameOfDictionaryEncoding(const std::string& set);

bool IsLetter(char32_t c);
bool IsDigit(char32_t c);
bool IsUpper(char32_t c);
bool IsSpace(char32_t c);
char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);
inline bool IsWordChar(char32_t c) {
    return IsLetter(c) || IsDigit(c);
}
inline bool IsApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

std::u32string Folded(std::u32string_view text);
// Optimal-string-alignment distance (adjacent swaps count one), without
// regard to case.
int EditDistance(std::u32string_view a, std::u32string_view b);

}  // namespace nbspell::detail
