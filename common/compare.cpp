#include "common/compare.h"

#include "common/codepage.h"
#include "common/nb_string.h"
#include "common/nb_util.h"

namespace {

template <class T>
int32_t Sign(T a, T b) {
    return (a > b) - (a < b);
}

bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int32_t CompareLongs(int32_t a, int32_t b) {
    return Sign(a, b);
}

int32_t CompareNumberTexts(const char* a, const char* b) {
    bool emptyA = a == nullptr || *a == '\0';
    bool emptyB = b == nullptr || *b == '\0';
    if (emptyA || emptyB) {
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    }
    int32_t x = 0;
    int32_t y = 0;
    ParseLong(a, x);
    ParseLong(b, y);
    return Sign(x, y);
}

int32_t CompareDoubles(double a, double b) {
    return Sign(a, b);
}

int32_t CompareDoublePtrs(const double* a, const double* b) {
    if (!a || !b) {
        return Sign(a != nullptr, b != nullptr);
    }
    return Sign(*a, *b);
}

int32_t CompareTriState(uint8_t a, uint8_t b) {
    if (a == b) {
        return 0;
    }
    auto rank = [](uint8_t v) { return v == 0 ? 1 : (v == 1 ? 2 : 0); };
    return Sign(rank(a), rank(b));
}

int32_t CompareTextsNoCase(const char* a, const char* b) {
    if (a == b) {
        return 0;
    }
    if (!a || !b) {
        return a ? 1 : -1;
    }
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        unsigned char x = Cp1252ToUpper(*pa);
        unsigned char y = Cp1252ToUpper(*pb);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

int32_t CompareStringsNoCase(const CNBString* a, const CNBString* b) {
    const char* ta = (a && a->GetData()) ? a->GetText() : nullptr;
    const char* tb = (b && b->GetData()) ? b->GetText() : nullptr;
    return CompareTextsNoCase(ta, tb);
}

int32_t CompareStringsNoCaseAlt(ListValue a, ListValue b, void*) {
    return CompareStringsNoCase(reinterpret_cast<const CNBString*>(a),
                                reinterpret_cast<const CNBString*>(b));
}

namespace {

// One token of a natural-order walk, read in place without copying.
struct NaturalToken {
    const unsigned char* begin = nullptr;
    size_t length = 0;  // 0: the empty token
    bool digits = false;
};

// Built once: the natural-order walk looks at every character.
struct NaturalTables {
    unsigned char lower[256];
    bool letter[256];
    NaturalTables() {
        for (int c = 0; c < 256; ++c) {
            lower[c] = Cp1252ToLower(static_cast<unsigned char>(c));
            letter[c] = IsCp1252Letter(static_cast<unsigned char>(c));
        }
    }
};
const NaturalTables kNatural;

bool IsLetter(unsigned char c) {
    return kNatural.letter[c];
}

void SkipBlanks(const unsigned char*& p) {
    while (*p == ' ') {
        ++p;
    }
}

NaturalToken NextToken(const unsigned char*& p) {
    NaturalToken t;
    SkipBlanks(p);
    if (*p == '\0') {
        return t;
    }
    t.begin = p;
    if (IsLetter(*p)) {
        t.length = 1;
        ++p;
        return t;
    }
    if (IsAsciiDigit(*p)) {
        t.digits = true;
        // Blanks inside a run do not end it: they are not there for the comparison.
        for (;;) {
            SkipBlanks(p);
            if (!IsAsciiDigit(*p)) {
                break;
            }
            ++p;
            ++t.length;
        }
        if (*p != '\0' && !IsLetter(*p)) {
            ++p;  // the separator that ends a number goes with it
        }
        return t;
    }
    ++p;  // punctuation: an empty token
    t.begin = nullptr;
    return t;
}

// Digit runs by magnitude: leading zeros dropped, then length, then digits.
int32_t CompareDigitRuns(NaturalToken a, NaturalToken b) {
    auto strip = [](NaturalToken& t) {
        const unsigned char* p = t.begin;
        size_t n = t.length;
        while (n > 0) {
            SkipBlanks(p);
            if (*p != '0') {
                break;
            }
            ++p;
            --n;
        }
        t.begin = p;
        t.length = n;
    };
    strip(a);
    strip(b);
    if (a.length != b.length) {
        return a.length < b.length ? -1 : 1;
    }
    const unsigned char* pa = a.begin;
    const unsigned char* pb = b.begin;
    for (size_t i = 0; i < a.length; ++i, ++pa, ++pb) {
        SkipBlanks(pa);
        SkipBlanks(pb);
        if (*pa != *pb) {
            return *pa < *pb ? -1 : 1;
        }
    }
    return 0;
}

int32_t CompareTokens(NaturalToken a, NaturalToken b) {
    if (a.digits && b.digits) {
        return CompareDigitRuns(a, b);
    }
    if (a.length == 0 || b.length == 0) {
        return Sign(a.length != 0, b.length != 0);
    }
    // A letter against a letter or a digit run: the first characters decide.
    return Sign(kNatural.lower[*a.begin], kNatural.lower[*b.begin]);
}

}  // namespace

int32_t CompareNatural(const char* a, const char* b) {
    static const char kEmpty[] = "";
    const auto* pa = reinterpret_cast<const unsigned char*>(a ? a : kEmpty);
    const auto* pb = reinterpret_cast<const unsigned char*>(b ? b : kEmpty);
    for (;;) {
        // Equal bytes outside digit runs make equal tokens: step over them.
        while (*pa == *pb && *pa != '\0' && !IsAsciiDigit(*pa)) {
            ++pa;
            ++pb;
        }
        SkipBlanks(pa);
        SkipBlanks(pb);
        if (*pa == '\0' && *pb == '\0') {
            return 0;
        }
        int32_t r = CompareTokens(NextToken(pa), NextToken(pb));
        if (r != 0) {
            return r;
        }
    }
}
