/*
 * Pins down what the comma-text readers return, what they say through the found flag and where
 * they leave the position. The number and date tests run tables of texts, the string tests walk
 * one text from value to value, and one test writes values with AppendEscapedText and reads them
 * back. The position carries over from one read to the next, so a wrong step shows up in the reads
 * after it as well.
 */
#include "serverbase/tables/comma_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/time/date_time.h"

namespace nb_commatext_test {

// What one read must give: the value, the flag and the position after the read, not before it.
struct NumberStep {
    int32_t value;
    bool found;
    int32_t position;
};

TEST(CommaText, LongWalksValuesAndStopsAtTheEnd) {
    struct Case {
        const char* text;
        std::vector<NumberStep> steps;
    };
    // In "12,abc" the first read ends past the comma at 3, the second finds no digits but still
    // counts as a value (0, found, position 6), and the third is at the end and leaves 6 alone. In
    // ",,9" each empty value reads as a found 0.
    const Case cases[] = {
        {"12,abc", {{12, true, 3}, {0, true, 6}, {0, false, 6}}},
        {" -7,+3", {{-7, true, 4}, {3, true, 6}, {0, false, 6}}},
        {"5", {{5, true, 1}, {0, false, 1}}},
        {",,9", {{0, true, 1}, {0, true, 2}, {9, true, 3}}},
        {"99999999999,-99999999999",
         {{2147483647, true, 12}, {-2147483647 - 1, true, 24}, {0, false, 24}}},
        {"", {{0, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t position = 0;
        for (const NumberStep& step : c.steps) {
            // Starts as the opposite of the expected flag, so a reader that never writes it fails.
            bool found = !step.found;
            EXPECT_EQ(ReadCommaDelimitedLong(c.text, position, &found), step.value);
            EXPECT_EQ(found, step.found);
            EXPECT_EQ(position, step.position);
        }
    }
    int32_t position = 0;
    bool found = true;
    EXPECT_EQ(ReadCommaDelimitedLong(nullptr, position, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(position, 0);
    // The flag is optional.
    EXPECT_EQ(ReadCommaDelimitedLong("3,", position, nullptr), 3);
}

TEST(CommaText, DoubleAndBoolReadAsTheNumberDoes) {
    int32_t position = 0;
    bool found = false;
    const char* text = "2.5,-1e3,0,7,x";
    EXPECT_DOUBLE_EQ(ReadCommaDelimitedDouble(text, position, &found), 2.5);
    EXPECT_DOUBLE_EQ(ReadCommaDelimitedDouble(text, position, &found), -1000.0);
    EXPECT_FALSE(ReadCommaDelimitedBool(text, position, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(ReadCommaDelimitedBool(text, position, &found));
    // The "x" has no digits and reads as 0, hence false, yet it is there; only the found flag
    // tells it from the read at the end that follows.
    EXPECT_FALSE(ReadCommaDelimitedBool(text, position, &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(ReadCommaDelimitedBool(text, position, &found));
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(ReadCommaDelimitedDouble(text, position, &found), 0.0);
    EXPECT_FALSE(found);
}

TEST(CommaText, StringUndoesTheEscapes) {
    // Without the C++ escapes the middle value is a\,b\\c, which must come back as a,b\c.
    const char* text = "one,a\\,b\\\\c,three";
    int32_t position = 0;
    bool found = false;
    CNBString value;
    EXPECT_STREQ(ReadCommaDelimitedString(text, position, &found, value).GetText(), "one");
    EXPECT_STREQ(ReadCommaDelimitedString(text, position, &found, value).GetText(), "a,b\\c");
    EXPECT_STREQ(ReadCommaDelimitedString(text, position, &found, value).GetText(), "three");
    EXPECT_EQ(position, static_cast<int32_t>(std::string(text).size()));
    // At the end: empty, still found.
    found = false;
    // The value still holds "three" from the read before, so this also shows that the target is
    // emptied when nothing is left to read.
    EXPECT_TRUE(ReadCommaDelimitedString(text, position, &found, value).IsEmpty());
    EXPECT_TRUE(found);
    // A lone backslash at the end is dropped and nothing is read past it.
    position = 0;
    EXPECT_STREQ(ReadCommaDelimitedString("ab\\", position, &found, value).GetText(), "ab");
    EXPECT_EQ(position, 3);
    // No text: not found.
    position = 0;
    ReadCommaDelimitedString(nullptr, position, &found, value);
    EXPECT_FALSE(found);
}

TEST(CommaText, EscapedTextReadsBackAsWritten) {
    const std::vector<std::string> values = {"plain", "a,b", "back\\slash", ",\\,", ""};
    CNBString text;
    for (const std::string& value : values) {
        AppendEscapedText(text, value.c_str());
        text.AppendChar(',');
    }
    // The value ,\, has three characters to escape and becomes \,\\\, before its separator; the
    // empty value adds nothing but its separator, which is why the text ends in three commas.
    EXPECT_STREQ(text.GetText(), "plain,a\\,b,back\\\\slash,\\,\\\\\\,,,");
    // Must leave the text as it is, or the values read back below would no longer match.
    AppendEscapedText(text, nullptr);
    int32_t position = 0;
    bool found = false;
    CNBString value;
    for (const std::string& expected : values) {
        EXPECT_EQ(std::string(ReadCommaDelimitedString(text.GetText(), position, &found, value)
                                  .GetText()),
                  expected);
    }
}

TEST(CommaText, StorageDateTakesSixteenCharactersOnlyWhenThere) {
    struct Case {
        const char* text;
        int32_t start;
        bool found;
        int32_t position;
    };
    // A date and its separator take 17 characters, so the start at 2 ends at 19. Month 13 fails to
    // parse but is still passed over, while a text of only 15 characters leaves the position at 0.
    const Case cases[] = {
        {"2024030509:08:07,1", 0, true, 17},
        {"2024030509:08:07", 0, true, 16},   // ends the text: no separator to pass
        {"x,2024030509:08:07,", 2, true, 19},
        {"2024030509:08:0", 0, false, 0},    // one short
        {"2024139909:08:07,", 0, false, 17},  // no such month
        {"", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CHVBaseDateTime date;
        int32_t position = c.start;
        bool found = !c.found;
        ReadCommaDelimitedStorageDate(c.text, position, found, date);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(position, c.position);
        if (c.found) {
            CNBString stored;
            date.GetStorageText(stored);
            EXPECT_STREQ(stored.GetText(), "2024030509:08:07");
        }
    }
}

}  // namespace nb_commatext_test
