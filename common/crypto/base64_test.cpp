#include "common/crypto/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes) {
    std::vector<char> out(4 * (bytes.size() / 3 + 1) + 1, 'X');
    int32_t length = -7;
    EXPECT_EQ(Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(),
                           static_cast<int32_t>(out.size()), &length),
              0);
    EXPECT_EQ(out[length], '\0');
    return std::string(out.data(), length);
}

// The decoded bytes, or "<n>" for a failure result n.
std::string Decode(const std::string& text, int32_t capacity = 64) {
    std::vector<char> out(capacity > 0 ? capacity : 1, 'X');
    int32_t count = -7;
    const int32_t result =
        Base64Decode(text.data(), static_cast<int32_t>(text.size()), out.data(), capacity, &count);
    if (result != 0) {
        return "<" + std::to_string(result) + ">";
    }
    EXPECT_EQ(out[count], '\0');
    return std::string(out.data(), count);
}

// RFC 4648 section 10, the alphabet's last two letters, and bytes above 127.
const struct {
    std::string bytes;
    std::string text;
} kVectors[] = {
    {"", ""},
    {"a", "YQ=="},
    {"ab", "YWI="},
    {"abc", "YWJj"},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff", "+/8="},
    {"\xfb\xef\xbe", "++++"},
    {std::string("\x00\x10\x83\x10\x51\x87", 6), "ABCDEFGH"},
};

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    for (const auto& v : kVectors) {
        EXPECT_EQ(Encode(v.bytes), v.text);
        EXPECT_EQ(Decode(v.text), v.bytes) << v.text;
    }
}

TEST(Base64Test, EncodeIntoExactBufferWritesNoNul) {
    char out[6] = "XXXXX";
    int32_t length = 0;
    EXPECT_EQ(Base64Encode("abc", 3, out, 4, &length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(out, 5), "YWJjX");
}

TEST(Base64Test, EncodeIntoShortBufferWritesNothingAndReportsTheLength) {
    char out[6] = "XXXXX";
    int32_t length = 0;
    EXPECT_EQ(Base64Encode("abcd", 4, out, 7, &length), -2);
    EXPECT_EQ(length, 8);
    EXPECT_STREQ(out, "XXXXX");
    EXPECT_EQ(Base64Encode("abc", 3, nullptr, 0, &length), -2);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(Base64Encode("abc", 3, out, 3, nullptr), -2);
    EXPECT_EQ(Base64Encode("", 0, nullptr, 0, &length), -2);  // no buffer at all
    EXPECT_EQ(Base64Encode("abc", -1, out, 6, &length), -1);
    EXPECT_EQ(Base64Encode(nullptr, 3, out, 6, &length), -1);
    EXPECT_STREQ(out, "XXXXX");
}

TEST(Base64Test, DecodeFollowsThePartsFraming) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"+ YWJj", "abc"},  // the continuation prefix is skipped
        {"+ ", ""},
        {"YWJjYQ", "abc"},          // characters after the last whole group are ignored
        {"YWJj\r\n", "abc"},        // so a line's CR LF is too
        {"YQ=", ""},                // no whole group
        {"YR==", "a"},              // unused low bits are not checked
        {"+YWJj", "\xf9\x85\x89"},  // without its blank the plus is a letter: "+YWJ"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodeRefusesBadCharactersAndWrongPadding) {
    const std::string refused[] = {
        "YW*j",                   // outside the alphabet
        "YW j",                   // a blank inside a group
        std::string("YW\0j", 4),  // a NUL
        "YW\xc3\xa9",             // above 127
        "\rYWJj",                 // starts with a carriage return
        "+ \rYWJ",                // ... after the prefix
        "=WJj",                   // "=" in the first place
        "Y=Jj",                   // ... or the second
        "====",
        "YW=j",      // "=" followed by a letter
        "YQ==YWJj",  // padding before the last group
        "YWI=YWJj",
        "YWJjYQ=j",
    };
    for (const auto& text : refused) {
        EXPECT_EQ(Decode(text), "<-1>") << text;
    }
}

TEST(Base64Test, DecodeFailureLeavesAnEmptyResult) {
    char out[8] = "XXXXXXX";
    int32_t count = 5;
    EXPECT_EQ(Base64Decode("YWJjYW*j", 8, out, 8, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(Base64Decode("YWJj", 4, nullptr, 8, &count), -1);
    EXPECT_EQ(Base64Decode(nullptr, 4, out, 8, &count), -1);
    EXPECT_EQ(Base64Decode("YWJj", -4, out, 8, &count), -1);
}

// The bytes and their NUL must fit; a bigger challenge is refused untouched.
TEST(Base64Test, DecodeRefusesOutputThatDoesNotFit) {
    const struct {
        const char* text;
        int32_t capacity;
        int32_t result;
        int32_t count;
    } cases[] = {
        {"YWJj", 4, 0, 3}, {"YWJj", 3, -2, 3}, {"YWJj", 0, -2, 3},     {"YWJj", -1, -2, 3},
        {"YWI=", 3, 0, 2}, {"YWI=", 2, -2, 2}, {"YQ==", 2, 0, 1},      {"YQ==", 1, -2, 1},
        {"", 1, 0, 0},     {"", 0, -2, 0},     {"Zm9vYmFy", 6, -2, 6},
    };
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, 'X', sizeof out);
        int32_t count = -7;
        EXPECT_EQ(Base64Decode(c.text, static_cast<int32_t>(std::strlen(c.text)), out, c.capacity,
                               &count),
                  c.result)
            << c.text << " " << c.capacity;
        EXPECT_EQ(count, c.count) << c.text << " " << c.capacity;
        if (c.result == -2) {
            EXPECT_EQ(out[0], 'X') << c.text << " " << c.capacity;
        }
    }
}

TEST(Base64Test, RoundTripsEveryLengthAndByteValue) {
    std::mt19937 random(1234);
    for (int32_t n = 0; n <= 300; ++n) {
        std::string bytes(n, '\0');
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = static_cast<char>(i < 256 ? i : random());
        }
        const std::string text = Encode(bytes);
        ASSERT_EQ(text.size(), 4 * static_cast<size_t>((n + 2) / 3)) << n;
        std::vector<char> out(n + 1);
        int32_t count = -1;
        ASSERT_EQ(
            Base64Decode(text.data(), static_cast<int32_t>(text.size()), out.data(), n + 1, &count),
            0)
            << n;
        ASSERT_EQ(std::string(out.data(), count), bytes) << n;
    }
}

}  // namespace
