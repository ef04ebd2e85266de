#include "client/shell/base/ui_utilities.h"

#include <gtest/gtest.h>

#include <string>

#include "common/files/fs_helpers.h"
#include "common/files/mem_file.h"
#include "common/nb_string.h"

namespace nb_ui_utilities_test {

TEST(UiUtilities, SecondsSince1904CountLeapDaysAndStopWhereThirtyTwoBitsEnd) {
    const struct {
        int32_t year, month, day, hour, minute, second;
        uint32_t seconds;
    } cases[] = {
        {1904, 1, 1, 0, 0, 0, 0},
        {1904, 3, 1, 0, 0, 0, 5184000},
        {1905, 1, 1, 0, 0, 0, 31622400},
        {1908, 3, 1, 0, 0, 1, (4 * 365 + 1 + 60) * 86400u + 1},
        {2040, 2, 6, 6, 28, 15, 4294967295u},
        {2040, 2, 6, 6, 28, 16, 0},
        {2040, 12, 31, 0, 0, 0, 0},
        {1903, 12, 31, 0, 0, 0, 0xFFFFFFFFu},
        {1950, 13, 1, 0, 0, 0, 0xFFFFFFFFu},
        {1950, 1, 32, 0, 0, 0, 0xFFFFFFFFu},
        {2041, 1, 1, 0, 0, 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToSeconds1904(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
    uint32_t now = 0;
    GetLocalTimeSeconds(&now);
    EXPECT_GT(now, DateToSeconds1904(2020, 1, 1, 0, 0, 0));
    GetLocalTimeSeconds(nullptr);
}

TEST(UiUtilities, NumbersAsText) {
    char buffer[12];
    IntToDecimalText(-2147483647 - 1, buffer);
    EXPECT_STREQ(buffer, "-2147483648");
    uint16_t pair = 0x1234;
    SwapBytes16(pair);
    EXPECT_EQ(pair, 0x3412);
}

TEST(UiUtilities, PascalStringsAreCutAtTwoHundredFiftyFiveAndRefusedAboveTheMaximum) {
    CNBMemFile file;
    const std::string longText(300, 'x');
    ASSERT_EQ(WritePascalString(file, longText.c_str()), 1);
    ASSERT_EQ(WritePascalString(file, "short"), 1);
    EXPECT_EQ(file.GetLength(), 1 + 255 + 1 + 5);
    file.SeekToStart();
    char buffer[256];
    ASSERT_EQ(ReadPascalString(file, buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    EXPECT_EQ(ReadPascalString(file, buffer, 4), 0);

    CNBMemFile inner;
    const char stored[] = {3, 'a', '\0', 'b'};
    inner.Write(stored, sizeof stored);
    inner.SeekToStart();
    ASSERT_EQ(ReadPascalString(inner, buffer, 10), 1);
    EXPECT_STREQ(buffer, "a b");
    // The file ends inside the text.
    CNBMemFile cut;
    const char shortened[] = {9, 'a', 'b'};
    cut.Write(shortened, sizeof shortened);
    cut.SeekToStart();
    EXPECT_EQ(ReadPascalString(cut, buffer, 10), 0);
}

TEST(UiUtilities, LineEndsChangeOnlyWhereTheyMust) {
    const struct {
        const char* text;
        const char* crlf;
        const char* cr;
    } cases[] = {
        {"a\rb\r\nc", "a\r\nb\r\nc", "a\rb\rc"},
        {"a\r\nb", "a\r\nb", "a\rb"},
        {"a\rb", "a\r\nb", "a\rb"},
        {"end\r", "end\r\n", "end\r"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        CNBString crlf(c.text);
        ConvertLoneCRToCRLF(crlf);
        EXPECT_EQ(std::string(crlf.GetText()), c.crlf);
        CNBString cr(c.text);
        ConvertCRLFToCR(cr);
        EXPECT_EQ(std::string(cr.GetText()), c.cr);
    }
    EXPECT_STREQ(GetFontFaceName(2), "Times New Roman");
    EXPECT_STREQ(GetFontFaceName(9), "System");
}

}  // namespace nb_ui_utilities_test
