#pragma once
// Small text helpers the mail decoders share: ASCII case and blanks only,
// whatever the locale.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nbmime {

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = AsciiLower(c);
    }
    return out;
}

inline bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool AsciiStartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiEqualNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) {
        ++b;
    }
    while (e > b && IsSpace(text[e - 1])) {
        --e;
    }
    return text.substr(b, e - b);
}

// 0-15 for a hexadecimal digit (either case), else -1; a table, as
// quoted-printable asks it for every escape.
struct HexTable {
    signed char m_value[256];
    constexpr HexTable() : m_value() {
        for (int c = 0; c < 256; ++c) {
            m_value[c] = -1;
        }
        for (int c = 0; c < 10; ++c) {
            m_value['0' + c] = static_cast<signed char>(c);
        }
        for (int c = 0; c < 6; ++c) {
            m_value['A' + c] = m_value['a' + c] = static_cast<signed char>(10 + c);
        }
    }
};
inline constexpr HexTable kHexTable{};

inline int HexValue(char c) {
    return kHexTable.m_value[static_cast<unsigned char>(c)];
}

// A mask with the high bit set in each byte of word that equals c, and
// nothing below the lowest of them (bits above it may be false alarms).
inline uint64_t HasByte(uint64_t word, unsigned char c) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & (kOnes << 7);
}

// The index of the first CR or LF at or after pos, or the text's size.
inline size_t NextBreak(std::string_view text, size_t pos) {
    while (pos + 8 <= text.size()) {
        uint64_t word;
        std::memcpy(&word, text.data() + pos, 8);
        const uint64_t breaks = HasByte(word, '\r') | HasByte(word, '\n');
        if (breaks != 0) {
            return pos + static_cast<size_t>(__builtin_ctzll(breaks)) / 8;
        }
        pos += 8;
    }
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
        ++pos;
    }
    return pos;
}

// The line that starts at pos runs to the returned index; *next is where the
// line after it starts. CR LF, a lone LF and a lone CR each end a line.
inline size_t LineEnd(std::string_view text, size_t pos, size_t* next) {
    const size_t i = NextBreak(text, pos);
    size_t after = i;
    if (after < text.size()) {
        after +=
            (text[after] == '\r' && after + 1 < text.size() && text[after + 1] == '\n') ? 2 : 1;
    }
    *next = after;
    return i;
}

// NUL bytes become "?" (found with memchr: texts are long and NULs rare).
inline void NulsToQuestionMarks(std::string& text) {
    char* at = text.data();
    char* const end = at + text.size();
    while ((at = static_cast<char*>(std::memchr(at, '\0', end - at))) != nullptr) {
        *at++ = '?';
    }
}

// Walks a text line by line; each line comes without its line end.
class CLineReader {
public:
    explicit CLineReader(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line) {
        if (m_pos >= m_text.size()) {
            return false;
        }
        size_t next = 0;
        const size_t end = LineEnd(m_text, m_pos, &next);
        line = m_text.substr(m_pos, end - m_pos);
        m_lineStart = m_pos;
        m_pos = next;
        return true;
    }
    // Where the line Next gave last starts, and where the next one starts.
    size_t LineStart() const { return m_lineStart; }
    size_t Position() const { return m_pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    size_t m_lineStart = 0;
};

}  // namespace nbmime
