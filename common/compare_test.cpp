#include "common/compare.h"

#include <gtest/gtest.h>

#include <string>

#include "common/nb_string.h"

namespace {

int Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

struct TextCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(CompareTest, NaturalOrder) {
    const std::string longA = "v" + std::string(80, '9');
    const std::string longB = "v1" + std::string(80, '0');
    const TextCase cases[] = {
        {"item2", "item10", -1},
        {"Item 2", "item2", 0},
        {"1.10", "1.9", 1},
        {"007", "7", 0},
        {"abc", "abd", -1},
        {"a-b", "ab", -1},  // punctuation sorts before a letter in the same step
        {"1a", "a", -1},    // digits before letters
        {"", "a", -1},
        {"x", "x.", 0},
        {"file99999999999999999999", "file100000000000000000000", -1},  // no overflow
        {"2147483648", "-1", 1},
        {longA.c_str(), longB.c_str(), -1},  // runs beyond 63 digits still by magnitude
        {"\xc9t\xe9", "\xe9t\xc9", 0},       // Windows-1252 letters without case
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareNatural(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareNatural(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(CompareNatural(nullptr, ""), 0);
}

TEST(CompareTest, NumberTexts) {
    const TextCase cases[] = {
        {"", "0", -1}, {"10", "9", 1}, {"7", "007", 0}, {"", nullptr, 0}, {"-3", "2", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareNumberTexts(c.a, c.b), c.expected) << c.a;
    }
}

TEST(CompareTest, TextsNoCase) {
    EXPECT_EQ(CompareTextsNoCase("abc", "ABC"), 0);
    EXPECT_EQ(CompareTextsNoCase("abc", "abd"), -1);
    EXPECT_EQ(CompareTextsNoCase(nullptr, ""), -1);
    EXPECT_EQ(CompareTextsNoCase("ab", "abc"), -1);
    EXPECT_EQ(CompareTextsNoCase("\xe9", "\xc9"), 0);
    CNBString empty;
    CNBString text("x");
    EXPECT_EQ(CompareStringsNoCase(&empty, &text), -1);  // no block counts as null
    EXPECT_EQ(CompareStringsNoCase(nullptr, &empty), 0);
}

TEST(CompareTest, NumbersAndTriState) {
    EXPECT_EQ(CompareLongs(INT32_MIN, INT32_MAX), -1);
    EXPECT_EQ(CompareDoubles(2.5, 2.5), 0);
    double one = 1;
    EXPECT_EQ(CompareDoublePtrs(nullptr, &one), -1);
    EXPECT_EQ(CompareDoublePtrs(nullptr, nullptr), 0);
    // 2 < 0 < 1
    EXPECT_EQ(CompareTriState(2, 0), -1);
    EXPECT_EQ(CompareTriState(0, 1), -1);
    EXPECT_EQ(CompareTriState(1, 2), 1);
    EXPECT_EQ(CompareTriState(5, 5), 0);
}

}  // namespace
