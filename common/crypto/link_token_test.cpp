/*
 * Checks link tokens from both sides: tokens put together by hand must decode, tokens from
 * EncodeLinkToken must read back, and altered ones must be refused. AssembleToken writes the
 * layout a second time, so a mistake shared by encoder and decoder would still show against it.
 * Encoded supplies real tokens, and ExpectRefused checks a refusal together with its zeroed
 * outputs. Further tests cover the random tail and the comparison.
 */
#include "common/crypto/link_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/crypto/system_random.h"
#include "common/test_support.h"

namespace {

// A character's position is its value: '0' is 0, 'A' is 10, 'a' is 36 and 'z' is 61.
const std::string kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int32_t Value(char c) {
    return static_cast<int32_t>(kDigits.find(c));
}

// A token put together by hand from its parts as link_token.h lays them out:
// S with C at the places of row (K mod 4), then R, then K.
std::string AssembleToken(const std::string& scrambled, const std::string& user,
                          const std::string& random, int32_t linkDigitSum, int32_t checkShift = 0) {
    static const int32_t places[4][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 6, 7}, {2, 3, 4, 5}};
    int32_t sum = linkDigitSum;
    for (char c : user + random) {
        sum += Value(c);
    }
    // checkShift makes a wrong check character on purpose. The row is taken from the shifted value
    // too, so the user digits still stand where the decoder looks and only the sum disagrees.
    const int32_t check = (sum + checkShift) % 62;
    std::string token = scrambled.substr(0, scrambled.size() - 4);
    // Needs at least four characters in scrambled; with fewer the subtraction wraps and substr
    // throws.
    std::string rest = scrambled.substr(scrambled.size() - 4);
    // With user 0009, rest RTJX and row 0 the eight characters become 0R0T0J9X; with row 3 they
    // become RT0009JX. The test u < 4 keeps the row index in range once the user digits are used
    // up.
    for (int32_t i = 0, u = 0, r = 0; i < 8; ++i) {
        token += (u < 4 && places[check % 4][u] == i) ? user[u++] : rest[r++];
    }
    return token + random + kDigits[check];
}

std::string ScrambledLink(const char* text) {
    CNBString stored;
    EXPECT_TRUE(ScrambleText(text, stored, static_cast<int32_t>(std::strlen(text)), 13));
    return Text(stored);
}

std::string Encoded(uint32_t a, uint32_t b, uint32_t c) {
    CNBString token;
    EXPECT_TRUE(EncodeLinkToken(a, b, c, token));
    return Text(token);
}

void ExpectRefused(const std::string& token) {
    // Starting at 99 proves that a refusal writes the zeros itself.
    uint32_t a = 99;
    uint32_t b = 99;
    EXPECT_FALSE(DecodeLinkToken(token.c_str(), a, b)) << token;
    EXPECT_EQ(a, 0u) << token;
    EXPECT_EQ(b, 0u) << token;
}

TEST(LinkTokenDecode, TokenBuiltByHand) {
    // S: the fixed stored form of "5-07" (strength 13) from
    // testdata/make_scramble_golden.py; C "0009"; R "ABCDEFGHI"; K from
    // 5 + 7 + 9 + (10 + ... + 18) = 147, 147 mod 62 = 23: 'N', row 3.
    const char token[] = "SGPHFMDBCBDBJRT0009JXABCDEFGHIN";
    uint32_t a = 0;
    uint32_t b = 0;
    EXPECT_TRUE(DecodeLinkToken(token, a, b));
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 7u);
    EXPECT_EQ(AssembleToken("SGPHFMDBCBDBJRTJX", "0009", "ABCDEFGHI", 12), token);
}

TEST(LinkTokenDecode, SeparatorRules) {
    struct Case {
        const char* text;
        int32_t digitSum;
        bool ok;
        uint32_t a;
        uint32_t b;
    };
    // digitSum adds the base-62 digits on both sides of the separator: 1z-zz gives 1 + 61 + 61 +
    // 61 = 184. The decoder takes a one-digit b, as in 5_7, though the encoder writes at least
    // two. A doubled separator must repeat the same character, so 5--07 passes and 5-~07 does not.
    const Case cases[] = {
        {"5-07", 12, true, 5, 7},
        {"5--07", 12, true, 5, 7},
        {"5~07", 12, true, 5, 7},
        {"5..07", 12, true, 5, 7},
        {"5_7", 12, true, 5, 7},
        {"1z-zz", 184, true, 123, 3843},
        {"4gfFC3-4gfFC3", 234, true, 4294967295u, 4294967295u},
        {"5-~07", 12, false, 0, 0},
        {"5-0-7", 12, false, 0, 0},
        {"5---07", 12, false, 0, 0},
        {"507", 12, false, 0, 0},
        {"5-", 5, false, 0, 0},
        {"-07", 7, false, 0, 0},
        {"5-0!", 5, false, 0, 0},
        {"5 -07", 12, false, 0, 0},
        {"4gfFC4-01", 118, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // For 5-07 the sum is 12 + 9 + 219 = 240, and 240 mod 62 = 54 gives 's' and row 2.
        std::string token = AssembleToken(ScrambledLink(c.text), "0009", "Zz09aA5bQ", c.digitSum);
        uint32_t a = 99;
        uint32_t b = 99;
        EXPECT_EQ(DecodeLinkToken(token.c_str(), a, b), c.ok);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        if (c.ok) {
            ExpectRefused(AssembleToken(ScrambledLink(c.text), "0009", "Zz09aA5bQ", c.digitSum, 1));
        }
    }
}

TEST(LinkTokenRoundTrip, Table) {
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t c;
    };
    // 14776336 is 62 to the fourth, so its last four digits are 0000; UINT32_MAX also has more
    // digits than the user field holds. 61 and 62 lie on either side of the step from one digit to
    // two.
    const Case cases[] = {
        {5, 7, 9},
        {0, 0, 0},
        {61, 62, 3},
        {123, 1, UINT32_MAX},
        {1, 9, 14776336},
        {UINT32_MAX, UINT32_MAX, 12345678},
        {2147483647, 100, 5},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 20; ++i) {
            std::string token = Encoded(c.a, c.b, c.c);
            SCOPED_TRACE(token);
            for (char ch : token) {
                ASSERT_NE(kDigits.find(ch), std::string::npos);
            }
            uint32_t a = 0;
            uint32_t b = 0;
            ASSERT_TRUE(DecodeLinkToken(token.c_str(), a, b));
            EXPECT_EQ(a, c.a);
            EXPECT_EQ(b, c.b);
        }
    }
}

TEST(LinkTokenRoundTrip, BlanksAroundAreIgnored) {
    std::string token = Encoded(5, 7, 9);
    uint32_t a = 0;
    uint32_t b = 0;
    EXPECT_TRUE(DecodeLinkToken(("  " + token + " \t").c_str(), a, b));
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 7u);
}

TEST(LinkTokenTamper, AnyChangedCharacterFails) {
    for (int32_t round = 0; round < 10; ++round) {
        const std::string token = Encoded(5, 7, 9);
        for (size_t p = 0; p < token.size(); ++p) {
            const char original = token[p];
            const int32_t v = Value(original);
            const char swapped = std::isupper(static_cast<unsigned char>(original))
                                     ? static_cast<char>(std::tolower(original))
                                     : static_cast<char>(std::toupper(original));
            // Both neighbours in the alphabet (v + 61 steps back by one), one half-way round, the
            // other case, and fixed characters. A blank put at either end is trimmed, which leaves
            // a token one character short that must fail as well.
            const char substitutes[] = {kDigits[(v + 1) % 62],
                                        kDigits[(v + 61) % 62],
                                        kDigits[(v + 31) % 62],
                                        swapped,
                                        '0',
                                        'z',
                                        'B',
                                        'X',
                                        '-',
                                        ' '};
            for (char s : substitutes) {
                if (s == original) {
                    continue;
                }
                std::string altered = token;
                altered[p] = s;
                ExpectRefused(altered);
            }
            ExpectRefused(token.substr(0, p) + token.substr(p + 1));
            ExpectRefused(token.substr(0, p) + "B" + token.substr(p));
        }
        ExpectRefused(token + "0");
    }
}

TEST(LinkTokenTamper, MalformedTokens) {
    const std::string good = Encoded(5, 7, 9);
    std::string lower = good;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string cases[] = {
        "",
        "   ",
        "a",
        "abc",
        "abcd",
        "0000000000000000000000000000000",
        std::string(good.size(), 'B'),
        lower,
        good.substr(0, 10) + " " + good.substr(11),
        good.substr(0, good.size() - 10),
        good.substr(good.size() - 10),
        std::string(5000, 'B'),
    };
    for (const std::string& token : cases) {
        ExpectRefused(token);
    }
    uint32_t a = 99;
    uint32_t b = 99;
    EXPECT_FALSE(DecodeLinkToken(nullptr, a, b));
    EXPECT_EQ(a, 0u);
}

TEST(LinkTokenTamper, OtherKeyFails) {
    const std::string token = Encoded(5, 7, 9);
    // The key applies to later calls rather than to one token, so the second call has to undo this
    // one; the final decode shows that the token reads again.
    SetPasswordStoreKey("another installation");
    ExpectRefused(token);
    SetPasswordStoreKey(CNBString());
    uint32_t a = 0;
    uint32_t b = 0;
    EXPECT_TRUE(DecodeLinkToken(token.c_str(), a, b));
}

TEST(LinkTokenRandom, TailsAreNewAndUseEveryDigit) {
    std::set<std::string> tails;
    std::set<char> seen;
    for (int32_t i = 0; i < 2000; ++i) {
        const std::string token = Encoded(5, 7, 9);
        const std::string tail = token.substr(token.size() - kLinkTokenTailLength);
        tails.insert(tail);
        // The check character is left out, so 18000 random digits must show all 62 values. As a, b
        // and c are fixed, it follows from the random digits, and distinct tails therefore mean
        // distinct draws.
        seen.insert(tail.begin(), tail.end() - 1);
    }
    EXPECT_EQ(tails.size(), 2000u);
    EXPECT_EQ(seen.size(), 62u);
}

TEST(LinkTokenRandom, RandomCharsHelper) {
    char out[32];
    ASSERT_TRUE(GetSystemRandomChars("q", 1, out, sizeof out));
    // A one-character alphabet makes the result predictable, and comparing all 32 places shows
    // that no terminator is written.
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'q'));
    EXPECT_FALSE(GetSystemRandomChars("", 0, out, sizeof out));
    EXPECT_FALSE(GetSystemRandomChars("ab", 257, out, sizeof out));
}

TEST(LinkTokenCompare, ConstantTimeEquality) {
    struct Case {
        const char* first;
        const char* second;
        bool equal;
    };
    const Case cases[] = {
        {"aB3dE5gH7j", "aB3dE5gH7j", true},
        {"aB3dE5gH7j", "aB3dE5gH7k", false},
        {"aB3dE5gH7j", "bB3dE5gH7j", false},
        {"aB3dE5gH7j", "aB3dE5gH7", false},
        {"", "", true},
        {nullptr, "", true},
        {nullptr, "a", false},
        {"ab", "AB", false},
    };
    for (const Case& c : cases) {
        // Both orders are tried, since a null or shorter text may stand on either side.
        EXPECT_EQ(LinkTokensEqual(c.first, c.second), c.equal)
            << (c.first ? c.first : "null") << " " << c.second;
        EXPECT_EQ(LinkTokensEqual(c.second, c.first), c.equal);
    }
}

}  // namespace
