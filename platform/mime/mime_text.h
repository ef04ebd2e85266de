#pragma once
// Small text helpers the mail decoders share: ASCII case and blanks only,
// whatever the locale.

#include <cstddef>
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

// 0-15 for a hexadecimal digit (either case), else -1.
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The line that starts at pos runs to the returned index; *next is where the
// line after it starts. CR LF, a lone LF and a lone CR each end a line.
inline size_t LineEnd(std::string_view text, size_t pos, size_t* next) {
    size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') {
        ++i;
    }
    size_t after = i;
    if (after < text.size()) {
        after +=
            (text[after] == '\r' && after + 1 < text.size() && text[after + 1] == '\n') ? 2 : 1;
    }
    *next = after;
    return i;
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
