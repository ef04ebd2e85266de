/*
 * Checks the field codec through its public functions, comparing exact bytes as well as return
 * codes, since the bytes are what ends up in a record. Most tests walk a table of cases and name
 * the current one with SCOPED_TRACE, so a failure shows which row broke. Expected values come from
 * outside the codec where that is possible: snprintf for number formatting and std::chrono for the
 * day number. The remaining tests cover round trips, refused input that must leave the field
 * untouched, and the limits of a descriptor.
 */
#include "platform/codebase/field_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace nbcb {
namespace {

// Takes the width explicitly because fields have no terminator and may contain zero bytes.
std::string Bytes(const char* field, size_t width) {
    return std::string(field, width);
}

// One table row. kind selects which of text, number and real is passed to the codec, and the other
// two are placeholders. expectBytes has to be exactly width long, because the whole field is
// compared.
struct AssignCase {
    const char* label;
    char type;
    uint16_t width;
    uint8_t decimals;
    enum { kText, kLong, kDouble } kind;
    std::string text;
    int32_t number;
    double real;
    int32_t expectRc;
    std::string expectBytes;
};

// The rows sit on both sides of the limits: 9 fits N 1 while -1 needs two places, and INT32_MIN
// takes 11 of 53 places, leaving 42 blanks. 2^332 has exactly the 100 digits its field can hold,
// and 2^336 has 102.
TEST(FieldCodecTest, AssignByTypeCutsFillsAndFlagsOverflow) {
    const std::string longText(300, 'x');
    const std::vector<AssignCase> cases = {
        {"300 chars into C 255", 'C', 255, 0, AssignCase::kText, longText, 0, 0, kOk,
         std::string(255, 'x')},
        {"short text blank-filled", 'C', 6, 0, AssignCase::kText, "ab", 0, 0, kOk, "ab    "},
        {"zero byte kept", 'C', 4, 0, AssignCase::kText, std::string("a\0b", 3), 0, 0, kOk,
         std::string("a\0b ", 4)},
        {"text into N right-aligned", 'N', 6, 0, AssignCase::kText, " 42 ", 0, 0, kOk, "    42"},
        {"text too wide for N", 'N', 2, 0, AssignCase::kText, "123", 0, 0, kErrOverflow, "**"},
        {"-1 into N 1", 'N', 1, 0, AssignCase::kLong, "", -1, 0, kErrOverflow, "*"},
        {"9 into N 1", 'N', 1, 0, AssignCase::kLong, "", 9, 0, kOk, "9"},
        {"long into N 5", 'N', 5, 0, AssignCase::kLong, "", -42, 0, kOk, "  -42"},
        {"long into N 10.2", 'N', 10, 2, AssignCase::kLong, "", 7, 0, kOk, "      7.00"},
        {"INT32_MIN into N 53", 'N', 53, 0, AssignCase::kLong, "", INT32_MIN, 0, kOk,
         std::string(42, ' ') + "-2147483648"},
        {"F 20.2 rounds", 'F', 20, 2, AssignCase::kDouble, "", 0, 12.345, kOk,
         std::string(15, ' ') + "12.35"},
        {"F 20.2 negative", 'F', 20, 2, AssignCase::kDouble, "", 0, -0.5, kOk,
         std::string(15, ' ') + "-0.50"},
        {"tiny negative writes no sign", 'F', 6, 2, AssignCase::kDouble, "", 0, -0.001, kOk,
         "  0.00"},
        {"double too wide", 'N', 4, 0, AssignCase::kDouble, "", 0, 12345.0, kErrOverflow, "****"},
        {"NaN overflows", 'F', 8, 2, AssignCase::kDouble, "", 0, std::nan(""), kErrOverflow,
         "********"},
        {"2^332 (100 digits) into N 100", 'N', 100, 0, AssignCase::kDouble, "", 0,
         std::ldexp(1.0, 332), kOk,
         "87490028991320476974900089084704854614126777235728497457030824256398119967975036928940"
         "52708092215296"},
        {"2^336 (102 digits) into N 100", 'N', 100, 0, AssignCase::kDouble, "", 0,
         std::ldexp(1.0, 336), kErrOverflow, std::string(100, '*')},
        {"L takes text", 'L', 1, 0, AssignCase::kText, "Yes", 0, 0, kOk, "Y"},
        {"long into L refused", 'L', 1, 0, AssignCase::kLong, "", 1, 0, kErrParam, "?"},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CNBFieldDesc desc = MakeFieldDesc("F", c.type, c.width, c.decimals);
        // Pre-filled with '?' so that a byte the codec failed to write would show. The row that
        // puts a long into an L field relies on it to prove the field was left alone.
        std::vector<char> field(c.width, '?');
        int32_t rc = kOk;
        switch (c.kind) {
            case AssignCase::kText:
                rc = AssignText(desc, field.data(), c.text.data(), c.text.size());
                break;
            case AssignCase::kLong:
                rc = AssignLong(desc, field.data(), c.number);
                break;
            case AssignCase::kDouble:
                rc = AssignDouble(desc, field.data(), c.real);
                break;
        }
        EXPECT_EQ(rc, c.expectRc);
        EXPECT_EQ(Bytes(field.data(), c.width), c.expectBytes);
    }
}

// The numbers as the codec used to write them through snprintf: the bytes a
// faster formatting must keep.
std::string PrintfNumber(const CNBFieldDesc& desc, bool isLong, int32_t number, double real) {
    const bool numeric = desc.m_cType == 'N' || desc.m_cType == 'F';
    const int decimals = numeric ? desc.m_nDecimals : 0;
    char text[400];
    int length = 0;
    // Takes the same fork as AssignLong: a long without decimals is printed as an integer, and one
    // with decimals goes through the double branch.
    if (isLong && decimals == 0) {
        length = std::snprintf(text, sizeof text, "%d", number);
    } else {
        double value = isLong ? number : real;
        if (!std::isfinite(value) || std::fabs(value) >= 1e254) {
            return std::string(desc.m_nWidth, '*');
        }
        // Removes the sign of values that round to zero, which "%.*f" would keep: -0.001 with 2
        // decimals would otherwise print as "-0.00".
        if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) {
            value = 0.0;
        }
        length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    }
    // Too wide means a field full of '*', so the caller can read the expected return code from the
    // bytes.
    if (static_cast<size_t>(length) > desc.m_nWidth) {
        return std::string(desc.m_nWidth, '*');
    }
    return std::string(desc.m_nWidth - length, ' ') + std::string(text, length);
}

// Sweeps the three types that accept numbers over widths 1 to 20 and the decimals allowed at each
// width, so that each value meets both fields that hold it and fields that are too narrow.
TEST(FieldCodecTest, NumbersKeepThePrintfBytesAtEveryWidth) {
    const int32_t longs[] = {0,       1,       -1,        7,         -7,         9,
                             10,      -10,     99,        -100,      12345,      -98765,
                             1000000, -999999, INT32_MAX, INT32_MIN, 2000000000, -2000000000};
    // Many of these lie at or near a rounding tie. 0.125 is exact in binary and a true tie at 2
    // decimals, while 2.675 and 1.005 are stored slightly below theirs. 1e253 and 1e254 lie on
    // either side of the codec's magnitude limit.
    const double reals[] = {
        0.0,     -0.0,     0.5,    -0.5,      0.125,        -0.125,   2.675,    1.005,
        0.005,   -0.005,   0.015,  0.0049999, 1e-7,         -1e-7,    12.345,   -12.345,
        1.0 / 3, -2.0 / 3, 99.995, -99.995,   123456.789,   1e15,     -1e15,    1e19,
        1e20,    4.35,     1e253,  1e254,     std::nan(""), INFINITY, -INFINITY};
    for (char type : {'N', 'F', 'C'}) {
        for (uint16_t width = 1; width <= 20; ++width) {
            // width - 2 is the largest count CheckFieldDesc accepts. C fields are written without
            // decimals.
            const int maxDecimals = type == 'C' || width < 3 ? 0 : width - 2;
            for (int decimals = 0; decimals <= maxDecimals; ++decimals) {
                const CNBFieldDesc desc =
                    MakeFieldDesc("F", type, width, static_cast<uint8_t>(decimals));
                SCOPED_TRACE(testing::Message() << type << " " << width << "." << decimals);
                // Reused for all the numbers at this width, so a call that left some bytes
                // unwritten would show leftovers of the previous number.
                std::vector<char> field(width);
                for (int32_t number : longs) {
                    const std::string expected = PrintfNumber(desc, true, number, 0);
                    const int32_t rc = AssignLong(desc, field.data(), number);
                    EXPECT_EQ(Bytes(field.data(), width), expected) << number;
                    // Printed numbers start with a blank, a sign or a digit, so a '*' in front can
                    // only mean overflow.
                    EXPECT_EQ(rc, expected[0] == '*' ? kErrOverflow : kOk) << number;
                }
                for (double real : reals) {
                    const std::string expected = PrintfNumber(desc, false, 0, real);
                    const int32_t rc = AssignDouble(desc, field.data(), real);
                    EXPECT_EQ(Bytes(field.data(), width), expected) << real;
                    EXPECT_EQ(rc, expected[0] == '*' ? kErrOverflow : kOk) << real;
                }
            }
        }
    }
}

// The rows cover both parsing paths of ReadDouble: short plain decimals, and text such as "1e3" or
// a 20-digit number that needs strtod. ReadLong stops at the first character that is not a digit,
// hence 1 for "1e3" and 12 for "12.75".
TEST(FieldCodecTest, ReadNumbersLikeAtolAndAtof) {
    struct Case {
        std::string bytes;
        int32_t asLong;
        double asDouble;
    };
    const std::vector<Case> cases = {
        {"    42", 42, 42.0},
        {"  12.75", 12, 12.75},
        {"  -3.25", -3, -3.25},
        {"*", 0, 0.0},  // overflow marker reads 0
        {"******", 0, 0.0},
        {"      ", 0, 0.0},
        {"abc", 0, 0.0},
        {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999.0},
        {"  1e3", 1, 1000.0},
        {"  nan", 0, 0.0},  // never a non-finite key
        {"0.1234567890123456789", 0, 0.1234567890123456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The width is the length of the text, so reading ends exactly at its last byte. Decimals
        // are 0 even for "12.75", because the readers go by the point in the text and not by the
        // descriptor.
        const CNBFieldDesc desc = MakeFieldDesc("N", 'N', static_cast<uint16_t>(c.bytes.size()), 0);
        EXPECT_EQ(ReadLong(desc, c.bytes.data()), c.asLong);
        EXPECT_DOUBLE_EQ(ReadDouble(desc, c.bytes.data()), c.asDouble);
    }
    // Wide fields read their whole width.
    const std::string wide = std::string(99, ' ') + "7";
    EXPECT_EQ(ReadLong(MakeFieldDesc("W", 'N', 100, 0), wide.data()), 7);
    const std::string f = std::string(15, ' ') + "12.35";
    EXPECT_DOUBLE_EQ(ReadDouble(MakeFieldDesc("T", 'F', 20, 2), f.data()), 12.35);
}

// Checks the stored bytes first and round trips second; a round trip alone would also pass if both
// directions shared the same mistake.
TEST(FieldCodecTest, DateTimeStorageMatchesJulianDayAndMilliseconds) {
    using namespace std::chrono;
    // Independent of the codec: days since 1970 plus the Julian day of 1970-01-01.
    const int64_t expectedDay = sys_days{year{2026} / 12 / 15}.time_since_epoch().count() + 2440588;
    // 5 h 56 min 39 s is 21399 seconds, stored as 21399000.
    const uint32_t expectedMs = (5 * 3600 + 56 * 60 + 39) * 1000;
    char field[8];
    ASSERT_EQ(AssignDateTime(field, "2026121505:56:39"), kOk);
    // Assembling the integers byte by byte keeps the check independent of the host's byte order,
    // and unsigned char stops bytes above 127 from being sign-extended.
    const auto* u = reinterpret_cast<const unsigned char*>(field);
    EXPECT_EQ(uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24,
              static_cast<uint32_t>(expectedDay));
    EXPECT_EQ(uint32_t{u[4]} | uint32_t{u[5]} << 8 | uint32_t{u[6]} << 16 | uint32_t{u[7]} << 24,
              expectedMs);

    char text[16];
    // Includes a leap day, the last second of a day and the years 1 and 9999, the last being the
    // highest ReadDateTime accepts.
    for (const char* value : {"2026121505:56:39", "2024022923:59:59", "0001010100:00:00",
                              "9999123123:59:59", "1970010100:00:01"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(AssignDateTime(field, value), kOk);
        EXPECT_FALSE(IsDateTimeEmpty(field));
        ReadDateTime(field, text);
        EXPECT_EQ(std::string(text, 16), value);
    }
}

TEST(FieldCodecTest, DateTimeEmptyVersusSetAndBadInput) {
    char field[8];
    char text[16];
    ASSERT_EQ(AssignDateTime(field, "                "), kOk);
    EXPECT_EQ(std::string(field, 8), std::string(8, ' '));
    EXPECT_TRUE(IsDateTimeEmpty(field));
    ReadDateTime(field, text);
    EXPECT_EQ(std::string(text, 16), std::string(16, ' '));

    std::memset(field, 0, sizeof field);  // other writers leave zero bytes
    EXPECT_TRUE(IsDateTimeEmpty(field));
    ReadDateTime(field, text);
    EXPECT_EQ(std::string(text, 16), std::string(16, ' '));

    ASSERT_EQ(AssignDateTime(field, "2026121505:56:39"), kOk);
    const std::string before(field, 8);
    // In order: month 13, 30 February, 29 February in a common year, hour 24, wrong separators,
    // minute 60, a blank inside the hour, and letters.
    for (const char* bad :
         {"2026131505:56:39", "2026023005:56:39", "2025022912:00:00", "2026121524:00:00",
          "2026121505-56-39", "2026121505:60:39", "20261215 5:56:39", "abcdefghijklmnop"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(AssignDateTime(field, bad), kErrParam);
        EXPECT_EQ(std::string(field, 8), before);
    }

    // A stored time of day past midnight is damage: read as empty, never garbage.
    const char damaged[8] = {0x01, 0x02, 0x25, 0x00, 0x00, 0x5C, 0x26, 0x05};
    // The day, 0x00250201 = 2425345, is in range. The time, 0x05265C00 = 86400000, is one past the
    // last millisecond of a day, so it alone causes the blanks.
    ReadDateTime(damaged, text);
    EXPECT_EQ(std::string(text, 16), std::string(16, ' '));

    // Text reads of a T field give the storage text.
    const CNBFieldDesc desc = MakeFieldDesc("CREATED", 'T', 8, 0);
    ASSERT_EQ(AssignText(desc, field, "2026121505:56:39", 16), kOk);
    // The capacity is 16 although the field is 8 bytes wide; a buffer of the field's width would
    // be overrun.
    std::vector<char> out(FieldTextCapacity(desc));
    ASSERT_EQ(FieldText(desc, field, out.data()), 16u);
    EXPECT_EQ(std::string(out.data(), 16), "2026121505:56:39");
}

// Block numbers are tested at 12, at the largest 32-bit value, which fills all ten places, and at
// 0, which is written as blanks rather than zeros.
TEST(FieldCodecTest, LogicalAndMemoBlockText) {
    for (const char* yes : {"T", "t", "Y", "y"}) {
        EXPECT_TRUE(ReadLogical(yes)) << yes;
    }
    for (const char* no : {"N", "F", " ", "?"}) {
        EXPECT_FALSE(ReadLogical(no)) << no;
    }

    const CNBFieldDesc memo = MakeFieldDesc("NOTES", 'M', 10, 0);
    char field[10];
    WriteMemoBlock(memo, field, 12);
    EXPECT_EQ(std::string(field, 10), "0000000012");
    WriteMemoBlock(memo, field, UINT32_MAX);
    EXPECT_EQ(std::string(field, 10), "4294967295");
    WriteMemoBlock(memo, field, 0);
    EXPECT_EQ(std::string(field, 10), std::string(10, ' '));

    struct Case {
        const char* text;
        bool ok;
        uint32_t block;
    };
    // Padding may stand on either side, but a blank between digits or a minus sign is damage.
    // 9999999999 consists of digits and still fails, being above 4294967295.
    for (const Case& c :
         {Case{"0000000012", true, 12}, Case{"        12", true, 12}, Case{"12        ", true, 12},
          Case{"          ", true, 0}, Case{"1 2       ", false, 0}, Case{"abc       ", false, 0},
          Case{"9999999999", false, 0}, Case{"-000000001", false, 0}}) {
        SCOPED_TRACE(c.text);
        // No row expects 77, so a call that answered true without setting block would be noticed.
        uint32_t block = 77;
        EXPECT_EQ(ReadMemoBlock(memo, c.text, block), c.ok);
        if (c.ok) {
            EXPECT_EQ(block, c.block);
        }
    }
}

// Pairs accepted descriptors with ones just past a limit: C 255 and 256, L 1 and 2. N 3 with 2
// decimals fails because the point and a leading digit need a width of 4.
TEST(FieldCodecTest, FieldDescriptorLimits) {
    struct Case {
        const char* name;
        char type;
        uint16_t width;
        uint8_t decimals;
        bool ok;
    };
    for (const Case& c : {
             Case{"OwnrTblID", 'N', 100, 0, true},
             Case{"RecPerPg", 'N', 53, 0, true},
             Case{"TimeSpent", 'F', 20, 2, true},
             Case{"Subject", 'C', 255, 0, true},
             Case{"tUserName", 'C', 89, 0, true},
             Case{"Flag", 'L', 1, 0, true},
             Case{"Created", 'T', 8, 0, true},
             Case{"Notes", 'M', 10, 0, true},
             Case{"Big", 'C', 256, 0, false},
             Case{"Zero", 'N', 0, 0, false},
             Case{"Dec", 'N', 3, 2, false},
             Case{"Flag", 'L', 2, 0, false},
             Case{"When", 'T', 16, 0, false},
             Case{"Memo", 'M', 4, 0, false},
             Case{"Odd", 'X', 4, 0, false},
             Case{"", 'C', 4, 0, false},
             Case{"1st", 'C', 4, 0, false},
             Case{"has space", 'C', 4, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        // The names go through MakeFieldDesc first, so lower-case letters pass; the empty name,
        // the leading digit and the blank still fail.
        EXPECT_EQ(CheckFieldDesc(MakeFieldDesc(c.name, c.type, c.width, c.decimals)) == kOk, c.ok);
    }
    // Eleven characters are cut to ten. EXPECT_STREQ also relies on the cut name being terminated.
    EXPECT_STREQ(MakeFieldDesc("tEntityType", 'N', 4, 0).m_szName, "TENTITYTYP");
}

}  // namespace
}  // namespace nbcb
