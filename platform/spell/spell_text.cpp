/*
 * Turns charset numbers into lookup tables that iconv fills on first use; Decode, Encode and
 * IsKnownCharset then work from these tables alone. ConvertEncoding opens its own descriptor on
 * each call instead, because its encodings come as names, while ToUtf8 and FromUtf8 do the bit
 * work by hand. The letter and case functions share one locale object, and Folded and EditDistance
 * build on ToLower. Code point 0 stands throughout for a byte without a character.
 */
#include "platform/spell/spell_text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "platform/spell/spell_engine.h"

namespace nbspell {

// Null means the number has no charset; BuildTable then leaves its table marked unknown.
const char* NBSpellCharsetName(int16_t charset) {
    switch (charset) {
        case 1:
            return "CP1252";
        case 2:
            return "CP1250";
        case 3:
            return "ISO-8859-3";
        case 4:
            return "CP1257";
        case 5:
            return "CP1251";
        case 6:
            return "CP1256";
        case 7:
            return "CP1253";
        case 8:
            return "CP1255";
        case 9:
            return "CP1254";
        default:
            return nullptr;
    }
}

namespace detail {
namespace {

class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (Ok())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // The whole input or false; no partial results.
    bool Convert(std::string_view in, std::string& out) {
        out.clear();
        std::vector<char> src(in.begin(), in.end());
        char* inPtr = src.data();
        size_t inLeft = src.size();
        std::vector<char> buffer(in.size() * 4 + 16);
        while (true) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            if (rc != static_cast<size_t>(-1))
                break;
            // E2BIG only means the buffer is full. Its bytes are already in out and iconv has
            // advanced inPtr, so the loop continues with the buffer reused; other errors mean
            // input that cannot be converted.
            if (errno != E2BIG)
                return false;
        }
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // A converter with state may still hold back output, such as a letter waiting for a
        // combining mark. This call writes it out and returns the descriptor to its initial state,
        // ready for the next Convert.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        out.append(buffer.data(), buffer.size() - outLeft);
        return true;
    }

private:
    iconv_t m_cd;
};

// A default table maps each byte to 0 and finds no character, so Decode and Encode need no special
// case for an unknown charset.
struct CCharsetTable {
    bool m_bKnown = false;
    std::array<char32_t, 256> m_codePoints{};
    std::unordered_map<char32_t, unsigned char> m_bytes;
};

CCharsetTable BuildTable(int16_t charset) {
    CCharsetTable table;
    const char* name = NBSpellCharsetName(charset);
    if (name == nullptr)
        return table;
    // Naming the byte order keeps iconv from writing a byte order mark, so one character is
    // exactly four bytes.
    CIconv cd("UTF-32LE", name);
    if (!cd.Ok())
        return table;
    table.m_bKnown = true;
    for (int b = 1; b < 256; ++b) {
        std::string out;
        char byte = static_cast<char>(b);
        if (!cd.Convert(std::string_view(&byte, 1), out) || out.size() != 4)
            continue;
        // Byte 0x80 of CP1252 arrives as AC 20 00 00 and gives 0x20AC. The top byte is widened
        // before its shift because 0x80 << 24 does not fit an int.
        char32_t cp = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                      static_cast<unsigned char>(out[2]) << 16 |
                      static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
        table.m_codePoints[b] = cp;
        // If two bytes gave the same character, emplace would keep the first, so Encode uses the
        // lower byte.
        table.m_bytes.emplace(cp, static_cast<unsigned char>(b));
    }
    return table;
}

// Built once, read-only afterwards.
const CCharsetTable& Table(int16_t charset) {
    // Slot 0 stays a default table so that the charset number is the index. Initialization of a
    // local static runs once even when several threads arrive together.
    static const std::array<CCharsetTable, 10> tables = [] {
        std::array<CCharsetTable, 10> all;
        for (int16_t n = 1; n < 10; ++n) all[n] = BuildTable(n);
        return all;
    }();
    static const CCharsetTable none;
    return charset >= 1 && charset <= 9 ? tables[charset] : none;
}

// Character classes from the C.UTF-8 locale, whatever the process locale is.
locale_t UnicodeLocale() {
    // Without C.UTF-8 the plain C locale steps in, and only ASCII letters are then recognized. The
    // object is shared by later calls, so it must not be freed.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l != static_cast<locale_t>(0)
                   ? l
                   : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

}  // namespace

bool IsKnownCharset(int16_t charset) {
    return Table(charset).m_bKnown;
}

std::u32string Decode(std::string_view bytes, int16_t charset) {
    const CCharsetTable& table = Table(charset);
    std::u32string out(bytes.size(), U'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = table.m_codePoints[static_cast<unsigned char>(bytes[i])];
    return out;
}

bool Encode(std::u32string_view text, int16_t charset, std::string& out) {
    const CCharsetTable& table = Table(charset);
    out.clear();
    out.reserve(text.size());
    for (char32_t c : text) {
        // Code point 0 has no entry, so text decoded from an undefined byte cannot be encoded
        // back. On false, out holds the characters before the failing one.
        auto it = table.m_bytes.find(c);
        if (it == table.m_bytes.end())
            return false;
        out.push_back(static_cast<char>(it->second));
    }
    return true;
}

// The number of bytes grows with the code point: 0x20AC takes three, 0xE0 | 2, 0x80 | 2 and 0x80 |
// 0x2C, which is E2 82 AC.
std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool FromUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell how many bytes follow; 9 marks a byte that cannot
        // lead, such as a continuation byte.
        size_t extra = lead < 0x80         ? 0
                       : (lead >> 5) == 6  ? 1
                       : (lead >> 4) == 14 ? 2
                       : (lead >> 3) == 30 ? 3
                                           : 9;
        if (extra == 9 || i + extra >= text.size())
            return false;
        // The mask removes the length bits. For C3 A9, extra is 1, 0xC3 & 0x1F is 3, and 3 << 6 |
        // 0x29 gives 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        out.push_back(c);
        i += extra + 1;
    }
    return true;
}

bool ConvertEncoding(const std::string& text, const std::string& from, const std::string& to,
                     std::string& out) {
    // Equal names need no descriptor, so this succeeds even for a name iconv does not know.
    if (from == to) {
        out = text;
        return true;
    }
    CIconv cd(to.c_str(), from.c_str());
    return cd.Ok() && cd.Convert(text, out);
}

// "microsoft-cp1251" becomes "CP1251", and "utf8" becomes "UTF-8". Letters are raised by ASCII
// arithmetic, so the process locale has no influence.
std::string IconvNameOfDictionaryEncoding(const std::string& set) {
    std::string name = set;
    static const std::string kMicrosoft = "microsoft-";
    if (name.compare(0, kMicrosoft.size(), kMicrosoft) == 0)
        name = name.substr(kMicrosoft.size());
    std::string upper;
    for (char c : name)
        upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    if (upper == "UTF-8" || upper == "UTF8")
        return "UTF-8";
    return upper;
}

bool IsLetter(char32_t c) {
    return c != 0 && iswalpha_l(static_cast<wint_t>(c), UnicodeLocale());
}
bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsUpper(char32_t c) {
    return iswupper_l(static_cast<wint_t>(c), UnicodeLocale());
}
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u00A0';
}
char32_t ToLower(char32_t c) {
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale()));
}
char32_t ToUpper(char32_t c) {
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), UnicodeLocale()));
}

// Each code point maps to exactly one, so indexes into the result also fit the original text.
std::u32string Folded(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = ToLower(c);
    return out;
}

// d[i][j] is the distance between the first i characters of a and the first j of b. For "teh" and
// "the", the swap case takes d[1][1] + 1, so the result is 1 rather than 2.
int EditDistance(std::u32string_view a0, std::u32string_view b0) {
    std::u32string a = Folded(a0), b = Folded(b0);
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

}  // namespace detail
}  // namespace nbspell
