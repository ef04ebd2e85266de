/*
 * Checks the codec in both directions, the "?" replacement and the case tables, with expected
 * bytes written out as escapes so that the source file's own encoding plays no part.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodepageTest, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // Covers the five undefined bytes as well, which survive because each maps to the control of
    // the same value.
    for (int i = 1; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xe9"), "\xe2\x82\xac\xc3\xa9");  // euro sign, e acute
}

TEST(CodepageTest, CharactersWithoutAFormBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xe2\x82\xac", "\x80"},     // euro sign
        {"\xe4\xb8\xad", "?"},        // CJK
        {"\xf0\x9f\x98\x80!", "?!"},  // emoji
        {"\xc3", "?"},                // truncated sequence
        {"\xc0\xaf", "??"},           // overlong slash
        {"a\xff"
         "b",
         "a?b"},  // stray byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << c.utf8;
    }
}

TEST(CodepageTest, CaseTablesCoverTheUpperHalf) {
    EXPECT_EQ(Cp1252ToUpper('a'), 'A');
    EXPECT_EQ(Cp1252ToUpper(0xE9), 0xC9);
    EXPECT_EQ(Cp1252ToUpper(0x9A), 0x8A);
    EXPECT_EQ(Cp1252ToUpper(0xFF), 0x9F);
    EXPECT_EQ(Cp1252ToUpper(0xF7), 0xF7);  // division sign has no case
    EXPECT_EQ(Cp1252ToUpper(0xDF), 0xDF);
    EXPECT_EQ(Cp1252ToLower(0xC9), 0xE9);
    // The sharp s is unchanged by both case tables, so only the explicit list in IsCp1252Letter
    // makes it a letter.
    EXPECT_TRUE(IsCp1252Letter(0xDF));
    EXPECT_FALSE(IsCp1252Letter('1'));
}

}  // namespace
