#include "common/crypto/base62.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Values and digit sums worked out by hand (and with Python's int).
struct Case {
    uint32_t number;
    const char* text;
    int32_t digitSum;
};
const Case kCases[] = {
    {0, "0", 0},
    {9, "9", 9},
    {10, "A", 10},
    {35, "Z", 35},
    {36, "a", 36},
    {61, "z", 61},
    {62, "10", 1},
    {123, "1z", 62},
    {3843, "zz", 122},
    {14776336, "10000", 1},
    {916132831, "zzzzz", 305},
    {916132832, "100000", 1},
    {2147483648u, "2LKcb2", 120},
    {4294967295u, "4gfFC3", 117},
};

TEST(Base62Write, Table) {
    for (const Case& c : kCases) {
        CNBString out("old");
        int32_t sum = 1000;
        ToBase62(c.number, out, sum);
        EXPECT_EQ(Text(out), c.text);
        EXPECT_EQ(sum, 1000 + c.digitSum) << c.text;
    }
}

TEST(Base62Read, Table) {
    for (const Case& c : kCases) {
        uint32_t number = 77;
        int32_t sum = 5;
        EXPECT_TRUE(FromBase62(c.text, number, sum)) << c.text;
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(sum, 5 + c.digitSum) << c.text;
    }
}

TEST(Base62Read, LeadingZerosAndEmpty) {
    uint32_t number = 9;
    int32_t sum = 0;
    EXPECT_TRUE(FromBase62("00000000001z", number, sum));
    EXPECT_EQ(number, 123u);
    EXPECT_EQ(sum, 62);
    EXPECT_TRUE(FromBase62("", number, sum));
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(sum, 62);
}

TEST(Base62Read, BadDigitsAndOverflowAreRefused) {
    const char* cases[] = {
        "4gfFC4",        // 2^32
        "zzzzzz",        // 62^6 - 1
        "1000000",       // 62^6
        "4gfFC30",       // 2^32 - 1 then one more digit
        "zzzzzzzzzzzz",  // would wrap a 64-bit total too
        "1-2",          "1 ", " 1", "a\xE9", "+1", "-1", "1.5",
    };
    for (const char* text : cases) {
        uint32_t number = 9;
        int32_t sum = 3;
        EXPECT_FALSE(FromBase62(text, number, sum)) << text;
        EXPECT_EQ(number, 0u) << text;
        EXPECT_EQ(sum, 3) << text;
    }
    uint32_t number = 9;
    int32_t sum = 3;
    EXPECT_FALSE(FromBase62(nullptr, number, sum));
    EXPECT_EQ(sum, 3);
}

TEST(Base62Read, LengthBounded) {
    uint32_t number = 0;
    int32_t sum = 0;
    EXPECT_TRUE(FromBase62("1z-junk", 2, number, sum));
    EXPECT_EQ(number, 123u);
    EXPECT_FALSE(FromBase62("1z-junk", 3, number, sum));
    EXPECT_FALSE(FromBase62("1z", -1, number, sum));
}

TEST(Base62RoundTrip, RandomValues) {
    std::mt19937 random(62);
    for (int32_t i = 0; i < 10000; ++i) {
        const uint32_t value = random();
        CNBString text;
        int32_t written = 0;
        ToBase62(value, text, written);
        uint32_t back = 0;
        int32_t read = 0;
        ASSERT_TRUE(FromBase62(text, back, read));
        ASSERT_EQ(back, value);
        ASSERT_EQ(read, written);
    }
}

}  // namespace
