/*
 * Checks the stored form against fixed vectors, a separate length formula, round trips, altered
 * and malformed input, and key changes while other threads work. The key is shared by the whole
 * process, so each test that replaces it first declares a ShippedKeyAfterwards, and the tests
 * after it find the shipped key again. Random texts come from generators with fixed seeds, so a
 * failing text comes up again on the next run, though the nonces drawn by ScrambleText differ.
 */
#include "common/crypto/scramble.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts the shipped key back when a test that changed it ends.
class ShippedKeyAfterwards {
public:
    ShippedKeyAfterwards() = default;
    // An empty key stands for the shipped one. As a destructor this also runs when a failed ASSERT
    // leaves the test early.
    ~ShippedKeyAfterwards() { SetPasswordStoreKey(CNBString()); }
    ShippedKeyAfterwards(const ShippedKeyAfterwards&) = delete;
    ShippedKeyAfterwards& operator=(const ShippedKeyAfterwards&) = delete;
};

struct GoldenForm {
    // Must not begin or end with white space, because ExpectGolden compares it with the trimmed
    // result.
    const char* text;
    int32_t minimumLength;
    int32_t strength;
    // Needs exactly the nonce size of the padded length, or ScrambleWithNonce refuses it: 1 byte
    // for 3 characters, 6 for 32, 12 for 64.
    std::vector<uint8_t> nonce;
    const char* stored;
};

// Made by testdata/make_scramble_golden.py with Python's cryptography package.
const GoldenForm kGolden[] = {
    {"secret",
     32,
     16,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
     "NDSMJRLRNMNLFPSMKJBRHHCHTGQFCQSNNLTNPCDGGPSQPNQDQHLSTNGRLHSRSRJNBCBDBFBGBHBJCDTPPPHLBDPHW"},
    {"P\xe4ssw\xf6rd \xff\x80",
     64,
     1,
     {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xab},
     "QDJRRNCQCCGBKMPKNSLDGRJDPJBKJFDMFMRBBNQJMKRGTJMMDQPHTPKJGJPLDSDBSRRMTHSJCRSGJRNTDPBDNJRGQPQNJ"
     "DDFCBNBDMLDBDNSSQFBJDBHRRDQMPSTLCGKNBNCNDNFNGNHNJNKNLNMNNNPTQPRJTJNFMLLHFJPFKFDMHBTX"},
    {"abc", 0, 20, {0x5a}, "RPBDRMHNV"},
    {"5-07", 4, 13, {0x10, 0x20}, "SGPHFMDBCBDBJRTJX"},
    {"x",
     90,
     7,
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e},
     "NRRSNJPPHPKCPSTPPJPCSSNDRHBFHCJQJNBTPPRGCFDCQHTSMJNTNLMKJNBSCMCPMKGGDLNGKFMTQDSSDFQBKJJHDKJT"
     "QNHHCPKSNTPJNBSNNCGCSNQCGPLDFKNRMFGHPMDLSBKPLSRBFTKGFQBLPQTHPSCCJDGGPBLQJBCNLKLPMBCPBJNLBBBC"
     "BDBFBGBHBJBKBLBMBNBPBQBRBSKMDDHBRTCDTTTCDDFNPHQPMCHJNCTDV"},
};

// Text, minimum length, strength and nonce equal those of kGolden[0], so only the key accounts for
// the different letters. It holds under the key "site key".
const GoldenForm kSiteKeyGolden = {
    "secret",
    32,
    16,
    {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
    "CBQPBMKBBFDRMJDSKBCCKCDGMQPJCLBMLPDFSJTFBNCFTPTHPDLSSDTFPSNRTTKLBCBDBFBGBHBJBTSJTRGHRSDMW"};

// Tests each direction against the fixed letters on its own, so a matching error in sealing and
// opening cannot hide. A failed ASSERT returns from this helper only, and the loop that calls it
// goes on to the next form.
void ExpectGolden(const GoldenForm& g) {
    SCOPED_TRACE(g.stored);
    CNBString stored;
    ASSERT_TRUE(scramble_internal::ScrambleWithNonce(g.text, stored, g.minimumLength, g.strength,
                                                     g.nonce.data(), g.nonce.size()));
    EXPECT_EQ(Text(stored), g.stored);
    CNBString back;
    EXPECT_TRUE(UnscrambleText(g.stored, back, g.strength));
    EXPECT_EQ(Text(back), g.text);
}

// The stored length as the column widths expect it, computed apart from the code.
int32_t ExpectedLength(int32_t n) {
    if (n == 0) {
        return 0;
    }
    int32_t filled = n + (n + 2) / 3;
    // For 32 characters filled is 43, (43 + 3) / 4 = 11 groups, and 8 * 11 + 1 = 89.
    return 8 * ((filled + 3) / 4) + 1;
}

// NUL-free bytes 1 to 255 whose ends are not white space.
std::string RandomText(std::mt19937& random, int32_t length) {
    // Zero is left out because ScrambleText takes a C string and would stop there.
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text;
    for (int32_t i = 0; i < length; ++i) {
        text += static_cast<char>(byte(random));
    }
    // Opening trims both ends, so a blank there would not come back and the round trip would fail.
    // The cast is needed because std::isspace is undefined for negative values.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    if (length > 0) {
        if (blank(text.front())) {
            text.front() = '\xE9';
        }
        if (blank(text.back())) {
            text.back() = '#';
        }
    }
    return text;
}

// Takes all of A to Z, which is wider than the alphabet in use; an empty text passes, as the loop
// over n = 0 needs.
bool IsLettersOnly(const CNBString& s) {
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        if (s.GetAt(i) < 'A' || s.GetAt(i) > 'Z') {
            return false;
        }
    }
    return true;
}

// A failure is recorded but the caller runs on with an empty result: ASSERT cannot be used in a
// function that returns a value.
CNBString Scrambled(const char* text, int32_t minimumLength, int32_t strength) {
    CNBString stored;
    EXPECT_TRUE(ScrambleText(text, stored, minimumLength, strength));
    return stored;
}

TEST(ScrambleTextGolden, MatchesFormsMadeIndependently) {
    for (const GoldenForm& g : kGolden) {
        ExpectGolden(g);
    }
}

TEST(ScrambleTextGolden, SiteKeyGivesItsOwnForms) {
    ShippedKeyAfterwards restore;
    CNBString back;
    // The shipped key is still in force here, so a form made under the site key must not open.
    EXPECT_FALSE(UnscrambleText(kSiteKeyGolden.stored, back, kSiteKeyGolden.strength));
    SetPasswordStoreKey("site key");
    ExpectGolden(kSiteKeyGolden);
    // The other way round: under the site key, a form of the shipped key is refused.
    EXPECT_FALSE(UnscrambleText(kGolden[0].stored, back, kGolden[0].strength));
    EXPECT_EQ(Text(back), "");
}

TEST(ScrambleTextLength, ColumnWidths) {
    struct Case {
        const char* text;
        int32_t minimumLength;
        int32_t length;
    };
    // "abcdef" is longer than its minimum of 3, so 6 + 2 = 8 bytes give 17 letters; "x" with
    // minimum -5 counts as 1 character, which fills 2 bytes, rounds up to 4 and gives 9.
    const Case cases[] = {
        {"", 32, 89},  {"pw", 32, 89},  {"", 64, 177},     {"", 90, 241},
        {"", 0, 0},    {nullptr, 0, 0}, {nullptr, 32, 89}, {"a", 0, 9},
        {"abc", 0, 9}, {"abcd", 0, 17}, {"abcdef", 3, 17}, {"x", -5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimumLength);
        CNBString stored;
        EXPECT_TRUE(ScrambleText(c.text, stored, c.minimumLength, 3));
        EXPECT_EQ(stored.GetLength(), c.length);
    }
}

TEST(ScrambleTextLength, FormulaAndLettersForEveryPaddedLength) {
    std::mt19937 random(7);
    for (int32_t n = 0; n <= 300; ++n) {
        SCOPED_TRACE(n);
        // Half the length, so that n is reached by padding; taking every n up to 300 meets each
        // remainder of the rounding many times.
        std::string text = RandomText(random, n / 2);
        CNBString stored;
        ASSERT_TRUE(ScrambleText(text.c_str(), stored, n, 9));
        const int32_t padded = std::max(n, static_cast<int32_t>(text.size()));
        EXPECT_EQ(stored.GetLength(), ExpectedLength(padded));
        EXPECT_EQ(ScrambledLength(padded), ExpectedLength(padded));
        EXPECT_TRUE(IsLettersOnly(stored));
    }
}

TEST(ScrambleTextRoundTrip, EveryStrengthAndLength) {
    std::mt19937 random(20240611);
    for (int32_t strength = kScrambleMinStrength; strength <= kScrambleMaxStrength; ++strength) {
        for (int32_t length = 0; length <= 300; ++length) {
            std::string text = RandomText(random, length);
            // Lengths divisible by 3 use the minimum 32, which pads those up to 30 and has no
            // effect from 33 on; the others are stored without padding.
            const int32_t minimumLength = (length % 3 == 0) ? 32 : length;
            CNBString stored;
            CNBString back;
            ASSERT_TRUE(ScrambleText(text.c_str(), stored, minimumLength, strength));
            ASSERT_TRUE(UnscrambleText(stored, back, strength))
                << "strength " << strength << " length " << length;
            ASSERT_EQ(Text(back), text) << "strength " << strength << " length " << length;
        }
    }
}

TEST(ScrambleTextRoundTrip, StrengthIsClamped) {
    struct Case {
        int32_t scrambleWith;
        int32_t readWith;
    };
    // Each value outside the range is read back with the nearest limit and with itself, so both
    // sealing and opening must clamp.
    const Case cases[] = {{0, 1}, {-7, 1}, {INT32_MIN, 1}, {21, 20}, {1000, 20}, {INT32_MAX, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrambleWith);
        CNBString stored = Scrambled("clamped", 32, c.scrambleWith);
        CNBString back;
        EXPECT_TRUE(UnscrambleText(stored, back, c.readWith));
        EXPECT_EQ(Text(back), "clamped");
        EXPECT_TRUE(UnscrambleText(stored, back, c.scrambleWith));
        EXPECT_EQ(Text(back), "clamped");
    }
}

TEST(ScrambleTextRoundTrip, WhiteSpaceTrimmed) {
    struct Case {
        const char* text;
        const char* back;
    };
    const Case cases[] = {
        {"  pass word  ", "pass word"}, {"\tx\r\n", "x"}, {"     ", ""}, {"", ""}, {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        CNBString stored = Scrambled(c.text, 32, 11);
        // Starts with a value so that a call which leaves its output untouched is noticed; the
        // blank and empty cases would pass otherwise.
        CNBString back("old");
        EXPECT_TRUE(UnscrambleText(stored, back, 11));
        EXPECT_EQ(Text(back), c.back);
    }
    CNBString stored = Scrambled("kept", 32, 11);
    CNBString back;
    // White space around the letters is cut off before they are counted; inside them it is
    // refused, as MalformedFormsAreRefused checks.
    std::string surrounded = "  " + Text(stored) + " \t ";
    EXPECT_TRUE(UnscrambleText(surrounded.c_str(), back, 11));
    EXPECT_EQ(Text(back), "kept");
}

TEST(ScrambleTextRandom, TwoScramblesDiffer) {
    std::set<std::string> forms;
    for (int32_t i = 0; i < 1000; ++i) {
        CNBString stored = Scrambled("secret", 32, 16);
        CNBString back;
        ASSERT_TRUE(UnscrambleText(stored, back, 16));
        ASSERT_EQ(Text(back), "secret");
        forms.insert(Text(stored));
    }
    // 32 characters get a 48-bit nonce. The 1000 forms make 499500 pairs, so a chance repeat has
    // odds of about one in 560 million.
    EXPECT_EQ(forms.size(), 1000u);
}

TEST(ScrambleTextTamper, EveryChangedLetterIsRefused) {
    const std::string stored = Text(Scrambled("secret", 32, 16));
    // The 16 data letters and the 3 markers. A marker among the data, or a data letter at the end,
    // fails on the shape; the remaining changes keep the shape and must be caught by the tag.
    const std::string letters = "BCDFGHJKLMNPQRSTVWX";
    int32_t tried = 0;
    for (size_t position = 0; position < stored.size(); ++position) {
        for (char letter : letters) {
            if (letter == stored[position]) {
                continue;
            }
            std::string altered = stored;
            altered[position] = letter;
            CNBString back("old");
            EXPECT_FALSE(UnscrambleText(altered.c_str(), back, 16)) << altered;
            EXPECT_EQ(Text(back), "");
            ++tried;
        }
    }
    // Each of the 89 positions takes the 18 other letters, 1602 forms in all; the count shows that
    // the loops skipped none.
    EXPECT_EQ(tried, 89 * 18);
}

TEST(ScrambleTextTamper, MalformedFormsAreRefused) {
    const std::string good = Text(Scrambled("secret", 32, 16));
    std::string lower = good;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string digit = good;
    digit[10] = '7';
    std::string badMarker = good;
    badMarker.back() = 'Y';
    std::string lastMarker = good;
    lastMarker.back() = 'X';
    // Many of these fail on length or alphabet, but some have a valid shape and fall to the tag
    // alone: eight letters cut out, added in front, or the marker 'X', which makes 44 - 2 = 42 and
    // so reads as 31 characters instead of 32.
    const std::string cases[] = {
        "B",
        "BB",
        "BCDFGHJKZ",
        good.substr(0, good.size() - 1),
        good.substr(0, good.size() - 9) + good.back(),
        good.substr(0, 80) + good,
        good + "BCDFGHJK",
        "BCDFGHJK" + good,
        lower,
        digit,
        badMarker,
        lastMarker,
        good.substr(0, 40) + " " + good.substr(40),
    };
    for (const std::string& text : cases) {
        CNBString back("old");
        EXPECT_FALSE(UnscrambleText(text.c_str(), back, 16)) << text;
        EXPECT_EQ(Text(back), "") << text;
    }
    CNBString back("old");
    EXPECT_FALSE(UnscrambleText(nullptr, back, 16));
    EXPECT_EQ(Text(back), "");
}

TEST(ScrambleTextTamper, OtherStrengthOrKeyIsRefused) {
    ShippedKeyAfterwards restore;
    CNBString stored = Scrambled("secret", 32, 5);
    CNBString back;
    // The strengths on either side have keys of their own, so the tag does not match.
    EXPECT_FALSE(UnscrambleText(stored, back, 4));
    EXPECT_FALSE(UnscrambleText(stored, back, 6));
    SetPasswordStoreKey("another installation");
    EXPECT_FALSE(UnscrambleText(stored, back, 5));
    EXPECT_EQ(Text(back), "");
    // The same key text derives the same keys, so a form made before the changes opens again.
    SetPasswordStoreKey(kDefaultPasswordStoreKey);
    EXPECT_TRUE(UnscrambleText(stored, back, 5));
    EXPECT_EQ(Text(back), "secret");
}

// The shape alone decides: a form sealed under another key is one, a value
// written in the clear (or a damaged form) is not.
TEST(ScrambleTextForm, ShapeWithoutTheKey) {
    ShippedKeyAfterwards restore;
    SetPasswordStoreKey("another installation");
    const std::string foreign = Text(Scrambled("secret", 32, 5));
    SetPasswordStoreKey(kDefaultPasswordStoreKey);
    std::string altered = foreign;
    // Picks a different letter that is still in the alphabet: the shape holds while the tag no
    // longer fits.
    altered[3] = altered[3] == 'B' ? 'C' : 'B';
    // "BV" ends in a marker but has one letter before it instead of a multiple of 8, and 'A' is
    // not a data letter. The blank inserted in the middle makes 90 characters, so the length
    // already rules it out.
    const struct {
        std::string text;
        bool form;
    } cases[] = {
        {foreign, true},
        {"  " + foreign + "\t", true},
        {altered, true},
        {Text(Scrambled("", 0, 5)), false},
        {"", false},
        {"   ", false},
        {"secret", false},
        {"BV", false},
        {foreign.substr(0, foreign.size() - 1), false},
        {foreign.substr(0, foreign.size() - 1) + "Y", false},
        {foreign.substr(0, 40) + "A" + foreign.substr(41), false},
        {foreign.substr(0, 40) + " " + foreign.substr(40), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsScrambledForm(c.text.c_str()), c.form) << c.text;
    }
    EXPECT_FALSE(IsScrambledForm(nullptr));
}

TEST(ScrambleTextKey, SetAndGet) {
    ShippedKeyAfterwards restore;
    // Holds only if every earlier test that changed the key has put it back.
    EXPECT_EQ(Text(GetPasswordStoreKey()), kDefaultPasswordStoreKey);
    SetPasswordStoreKey("k\xF6y with bytes");
    EXPECT_EQ(Text(GetPasswordStoreKey()), "k\xF6y with bytes");
    SetPasswordStoreKey(CNBString());
    EXPECT_EQ(Text(GetPasswordStoreKey()), kDefaultPasswordStoreKey);
}

TEST(ScrambleTextKey, ChangedWhileOtherThreadsScramble) {
    ShippedKeyAfterwards restore;
    // Counted here and checked once after the joins, so the workers report nothing themselves.
    std::atomic<int32_t> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int32_t t = 0; t < 4; ++t) {
        workers.emplace_back([&failures, t] {
            for (int32_t i = 0; i < 200; ++i) {
                CNBString stored;
                CNBString back;
                // Each worker has its own strength, and sealing and opening are separate calls
                // that may see different key sets.
                if (!ScrambleText("shared", stored, 32, t + 1) ||
                    !UnscrambleText(stored, back, t + 1) || !(back == "shared")) {
                    ++failures;
                }
            }
        });
    }
    std::thread setter([&done] {
        while (!done) {
            // The key text stays the same, so the derived keys do too, but each call stores a new
            // set with a new generation. The workers must therefore renew their copied contexts,
            // while forms sealed under the set before still open.
            SetPasswordStoreKey(kDefaultPasswordStoreKey);
        }
    });
    for (std::thread& w : workers) {
        w.join();
    }
    // Set only after the workers have finished, so the key keeps changing for as long as they run.
    done = true;
    setter.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ScrambleTextLimits, TooLongIsRefused) {
    // One byte over the limit; exactly kScrambleMaxLength would still be accepted.
    std::string longText(static_cast<size_t>(kScrambleMaxLength) + 1, 'a');
    CNBString stored("old");
    EXPECT_FALSE(ScrambleText(longText.c_str(), stored, 0, 1));
    EXPECT_EQ(Text(stored), "");
    // A short text meets the same limit through its minimum length.
    EXPECT_FALSE(ScrambleText("a", stored, kScrambleMaxLength + 1, 1));
    EXPECT_EQ(Text(stored), "");
}

TEST(ScrambleTextLimits, RoomSplit) {
    // The room is the stored bytes less the text: 300 characters fill 300 + 100 = 400 bytes,
    // already whole groups, which leaves 100. Half would be 50, but the tag stops at 16 and the
    // nonce takes 84.
    struct Case {
        int32_t room;
        int32_t nonce;
        int32_t tag;
    };
    // The room of 32, 64, 90, 3, 4 and 300 characters.
    const Case cases[] = {{12, 6, 6}, {24, 12, 12}, {30, 15, 15},
                          {1, 1, 0},  {4, 2, 2},    {100, 84, 16}};
    for (const Case& c : cases) {
        int32_t nonce = 0;
        int32_t tag = 0;
        scramble_internal::SplitRoom(c.room, nonce, tag);
        EXPECT_EQ(nonce, c.nonce) << c.room;
        EXPECT_EQ(tag, c.tag) << c.room;
    }
}

}  // namespace
