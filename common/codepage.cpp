/*
 * Converts between Windows-1252 bytes and UTF-8 by way of Unicode code points, and answers case
 * questions from tables built once. Only 0x80 to 0x9F need a lookup, because every other byte
 * equals its code point. Decoding never fails as a whole: what can't be represented turns into
 * "?".
 */
#include "common/codepage.h"

#include <array>
#include <clocale>
#include <cstdint>

namespace {

// Unicode of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined
// map to the C1 control of the same value, as Windows itself converts them.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Searches kHigh backwards: U+20AC is entry 0 and gives 0x80. U+0080 is not in the table and gives
// -1, while U+0081 maps to itself.
int UnicodeToByte(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return static_cast<int>(u);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u) {
            return 0x80 + i;
        }
    }
    return -1;
}

// Three bytes suffice, since the largest code point passed in is U+2122. For example 0xE9 gives
// 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    CaseTables() {
        for (int i = 0; i < 256; ++i) {
            // Every byte starts as its own upper and lower form, so characters without case pass
            // through unchanged.
            upper[i] = lower[i] = static_cast<unsigned char>(i);
        }
        auto pair = [this](int lo, int up) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'a'; c <= 'z'; ++c) {
            pair(c, c - 32);
        }
        for (int c = 0xE0; c <= 0xFE; ++c) {
            // 0xF7 is the division sign; 32 below it lies the multiplication sign, which is no
            // capital of it.
            if (c != 0xF7) {
                pair(c, c - 32);
            }
        }
        // These four are not 32 apart, so the loop above can't cover them; 0xFF - 32 would be
        // 0xDF, the sharp s.
        pair(0x9A, 0x8A);  // s caron
        pair(0x9C, 0x8C);  // oe
        pair(0x9E, 0x8E);  // z caron
        pair(0xFF, 0x9F);  // y diaeresis
    }
};

const CaseTables& Tables() {
    // Built on first use and kept until the program ends, so the pointer from Cp1252UpperTable
    // stays valid.
    static const CaseTables tables;
    return tables;
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) {
        return kHigh[c - 0x80];
    }
    return c;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t u = 0;
        size_t len = 0;
        if (c < 0x80) {
            u = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07;
            len = 4;
        }
        // len is still 0 for a stray continuation byte or a lead byte from 0xF8 up. The length
        // test keeps the loop below from reading past the end.
        bool valid = len != 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
            } else {
                u = (u << 6) | (cc & 0x3F);
            }
        }
        // Overlong forms are malformed too.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, and is refused.
        if (valid && len > 1 && u < kMin[len]) {
            valid = false;
        }
        if (!valid) {
            out += '?';
            // Skips one byte only, so the bytes after a bad lead are judged afresh: "a\xff"
            // followed by "b" gives "a?b". A well-formed character without a byte form is skipped
            // whole and gives a single "?".
            ++i;
            continue;
        }
        int b = UnicodeToByte(u);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

unsigned char Cp1252ToUpper(unsigned char c) {
    return Tables().upper[c];
}
const unsigned char* Cp1252UpperTable() {
    return Tables().upper.data();
}

void Cp1252ToUpperBytes(const char* text, size_t n, char* out) {
    const auto& upper = Tables().upper;
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed. Each
        // byte is read before its place is written, so out may be text itself.
        out[i] = static_cast<char>(upper[static_cast<unsigned char>(text[i])]);
    }
}

unsigned char Cp1252ToLower(unsigned char c) {
    return Tables().lower[c];
}

bool IsCp1252Letter(unsigned char c) {
    if (Cp1252ToUpper(c) != c || Cp1252ToLower(c) != c) {
        return true;
    }
    // Letters without a case partner.
    return c == 0xDF || c == 0xAA || c == 0xBA || c == 0xB5 || c == 0x83;
}

void KeepNumericLocaleC() {
    // Changes the whole process, but only number formatting. A later setlocale by a library undoes
    // it, so it has to run after that.
    std::setlocale(LC_NUMERIC, "C");
}
