/*
 * Turns a hive into text and back. NBRegParseHive cuts the text into lines, makes the key of each
 * section and hands value lines to ParseValueLine, which reads them through a LineReader; the
 * first error ends the parse. NBRegFormatHive walks the tree recursively and appends to one
 * string. The two directions must agree on the escapes and the data prefixes, or a written file
 * could not be read again.
 */
#include "platform/registry/hive_text.h"

#include <cstdint>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative for a character that is no hex digit, so callers test and convert with one
    // function.
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    // CR is dropped only at the end, where a CR LF line break leaves it. Blanks inside quotes
    // survive, since the closing quote stops the trimming.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// ---------------------------------------------------------------- reading

// Reads one line of the file, one piece at a time; each Take* answers false
// with a reason and leaves the rest of the line unread.
class LineReader {
public:
    // Holds a view only; the line's text must outlive the reader. m_pos never passes the line's
    // size, which keeps the substr in Skip in range.
    explicit LineReader(std::string_view line) : m_line(line) {}

    bool AtEnd() const { return m_pos == m_line.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
    bool Skip(std::string_view prefix) {
        if (m_line.substr(m_pos, prefix.size()) != prefix) {
            return false;
        }
        m_pos += prefix.size();
        return true;
    }
    void SkipBlanks() {
        while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) {
            ++m_pos;
        }
    }

    // A quoted text with its escapes.
    bool TakeQuoted(std::string& out, std::string& why) {
        out.clear();
        if (!Skip("\"")) {
            why = "a quoted text was expected";
            return false;
        }
        while (m_pos < m_line.size()) {
            char c = m_line[m_pos++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A lone backslash at the end of the line leaves the loop and is reported as a missing
            // closing quote.
            if (m_pos >= m_line.size()) {
                break;
            }
            char e = m_line[m_pos++];
            if (e == '\\' || e == '"') {
                // The length is tested before the two digits are looked at. "\x0a" adds the single
                // byte 10.
                out += e;
            } else if (e == 'x' && m_pos + 2 <= m_line.size() && HexValue(m_line[m_pos]) >= 0 &&
                       HexValue(m_line[m_pos + 1]) >= 0) {
                out +=
                    static_cast<char>(HexValue(m_line[m_pos]) * 16 + HexValue(m_line[m_pos + 1]));
                m_pos += 2;
            } else {
                why =
                    "a backslash in a quoted text must be followed by \\, \" or x and two hex "
                    "digits";
                return false;
            }
        }
        why = "a quoted text has no closing quote";
        return false;
    }

    // 1 to 8 hex digits.
    bool TakeHexNumber(uint32_t& number, std::string& why) {
        number = 0;
        size_t digits = 0;
        while (m_pos < m_line.size() && HexValue(m_line[m_pos]) >= 0) {
            // Checked before the multiplication, so the 32-bit number cannot overflow. "63" gives
            // 6 * 16 + 3 = 99.
            if (++digits > 8) {
                why = "a number has more than eight hex digits";
                return false;
            }
            number = number * 16 + static_cast<uint32_t>(HexValue(m_line[m_pos++]));
        }
        if (digits == 0) {
            why = "a hex number was expected";
            return false;
        }
        return true;
    }

    // Bytes as two hex digits each, separated by commas; none at all is
    // allowed. Reads to the end of the line.
    bool TakeBytes(std::string& out, std::string& why) {
        out.clear();
        if (AtEnd()) {
            return true;
        }
        for (;;) {
            // This also runs after each comma, so a trailing comma is an error: "61," fails where
            // "61, 00" gives two bytes.
            if (m_pos + 2 > m_line.size() || HexValue(m_line[m_pos]) < 0 ||
                HexValue(m_line[m_pos + 1]) < 0) {
                why = "a byte must be two hex digits";
                return false;
            }
            out += static_cast<char>(HexValue(m_line[m_pos]) * 16 + HexValue(m_line[m_pos + 1]));
            m_pos += 2;
            if (AtEnd()) {
                return true;
            }
            if (!Skip(",")) {
                why = "bytes must be separated by commas";
                return false;
            }
            SkipBlanks();
        }
    }

private:
    std::string_view m_line;
    size_t m_pos = 0;
};

// Parses the name, "=" and the data in that order, and stores the value only once the line has
// been read to its end. A false answer comes with a filled why, which is what NBRegParseHive looks
// at.
bool ParseValueLine(std::string_view line, CNBRegKey& key, std::string& why) {
    LineReader in(line);
    std::string name;
    // "@" leaves the name empty, as a quoted "" would.
    if (!in.Skip("@")) {
        if (!in.TakeQuoted(name, why)) {
            return false;
        }
        if (!NBRegIsValidValueName(name)) {
            why = "the value name is longer than 16383 bytes";
            return false;
        }
    }
    if (!in.Skip("=")) {
        why = "\"=\" must follow the value name";
        return false;
    }
    CNBRegValue value;
    uint32_t number = 0;
    if (in.Skip("dword:")) {
        if (!in.TakeHexNumber(number, why)) {
            return false;
        }
        value = CNBRegValue::Dword(number);
    } else if (in.Skip("hex:")) {
        value.m_nType = kRegBinary;
        if (!in.TakeBytes(value.m_strData, why)) {
            return false;
        }
    } else if (in.Skip("hex(")) {
        if (!in.TakeHexNumber(number, why)) {
            return false;
        }
        if (!in.Skip("):")) {
            why = "\"):\" must follow the type of a hex value";
            return false;
        }
        // Any type number is taken, known or not, so foreign types survive a read and a write.
        // "hex(4):63,00,00,00" equals "dword:63".
        value.m_nType = number;
        if (!in.TakeBytes(value.m_strData, why)) {
            return false;
        }
    } else if (in.Peek() == '"') {
        value.m_nType = kRegSz;
        if (!in.TakeQuoted(value.m_strData, why)) {
            return false;
        }
    } else {
        why = "the data must be a quoted text, dword:, hex: or hex(type):";
        return false;
    }
    if (!in.AtEnd()) {
        why = "the line goes on after the value's data";
        return false;
    }
    // SetValue replaces a value of the same name, so the last line of a repeated name counts.
    key.SetValue(name, value);
    return true;
}

// ---------------------------------------------------------------- writing

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void AppendHexNumber(std::string& out, uint32_t number, int minDigits) {
    // Eight digits hold any 32-bit number. They are collected lowest first and written out
    // backwards: 99 with minDigits 8 gives six zeros, then "63".
    char digits[8];
    int n = 0;
    // Runs at least once, so zero still yields a digit.
    do {
        digits[n++] = kHexDigits[number & 0xF];
        number >>= 4;
    } while (number != 0);
    for (int i = n; i < minDigits; ++i) {
        out += '0';
    }
    while (n > 0) {
        out += digits[--n];
    }
}

void AppendBytes(std::string& out, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (i != 0) {
            out += ',';
        }
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
}

void AppendValue(std::string& out, const CNBRegNamedValue& v) {
    if (v.m_strName.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, v.m_strName);
    }
    out += '=';
    const CNBRegValue& value = v.m_value;
    if (value.m_nType == kRegSz) {
        // The type is implied by the quotes, so an empty text is written as "".
        AppendQuoted(out, value.m_strData);
    } else if (value.IsDword()) {
        out += "dword:";
        AppendHexNumber(out, value.GetDword(), 8);
    } else if (value.m_nType == kRegBinary) {
        out += "hex:";
        AppendBytes(out, value.m_strData);
    } else {
        // A REG_DWORD whose data is not four bytes also lands here as "hex(4):", which keeps its
        // bytes exactly.
        out += "hex(";
        AppendHexNumber(out, value.m_nType, 1);
        out += "):";
        AppendBytes(out, value.m_strData);
    }
    out += '\n';
}

void AppendKey(std::string& out, const CNBRegKey& key, const std::string& path, bool isRoot) {
    // Other keys get a section even without values, or an empty key would be lost on the next
    // read.
    if (!isRoot || !key.GetValues().empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const CNBRegNamedValue& v : key.GetValues()) {
            AppendValue(out, v);
        }
        out += '\n';
    }
    for (const auto& subkey : key.GetSubkeys()) {
        // Keys directly below the root get no leading backslash, which the path splitter would
        // refuse as an empty part.
        std::string subPath = isRoot ? subkey->GetName() : path + "\\" + subkey->GetName();
        AppendKey(out, *subkey, subPath, false);
    }
}

}  // namespace

bool NBRegParseHive(std::string_view text, CNBHive& hive, std::string& reason) {
    reason.clear();
    if (text.empty()) {
        return true;
    }
    // The current section's key, carried from line to line. It stays valid while further keys are
    // made, because each key is a separate heap object.
    CNBRegKey* key = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    // With "<=" the empty piece after a final LF counts as one more blank line; start then passes
    // the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        std::string why;
        // Must come before the blank and comment tests, so neither may precede the signature.
        if (lineNumber == 1) {
            if (line != kNBRegHiveSignature) {
                why = "the file does not begin with \"" + std::string(kNBRegHiveSignature) + "\"";
            }
        } else if (line.empty() || line.front() == ';') {
            continue;
        } else if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') {
                why = "a key's line must end with \"]\"";
            } else if ((key = hive.CreateKey(line.substr(1, line.size() - 2))) == nullptr) {
                why = "the key path is not valid";
            }
        } else if (line.front() == '"' || line.front() == '@') {
            if (key == nullptr) {
                why = "a value comes before the first key";
            } else {
                // The result needs no test here: a failure has filled why, which is checked below.
                ParseValueLine(line, *key, why);
            }
        } else {
            why = "the line is not a key, a value or a comment";
        }
        if (!why.empty()) {
            reason = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    return true;
}

std::string NBRegFormatHive(const CNBHive& hive) {
    std::string out(kNBRegHiveSignature);
    out += "\n\n";
    // The root's path is empty, so its section, if it has values, reads "[]".
    AppendKey(out, hive.GetRoot(), "", true);
    return out;
}
