/*
 * Pins down the behaviour of the date classes: calendar setters, arithmetic, comparison, text
 * forms, and the byte form for single values and lists. A value is a double counting seconds, with
 * 0001-01-01 at 31622400 (366 days of 86400), so 0 is free to mean unset. Tests mostly build a
 * value, change it, then check it through its storage text, its raw number or IsSet. One rule runs
 * through them: a refused or out-of-range result leaves the value unset and at 0, with no old date
 * behind. Wire tests need a rewind between writing and reading the same buffer.
 */
#include "common/time/date_time.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/sorted_list.h"
#include "common/time/date_test_support.h"

namespace {

// Renders a value as YYYYMMDDHH:MM:SS so that date and time can be checked in one comparison. An
// unset value gives blanks, which lets the tables below expect unset results as text too. The
// std::string is built before the local text object goes away, so the caller holds its own copy.
std::string Storage(const CHVBaseDateTime& v) {
    CNBString text;
    v.GetStorageText(text);
    return text.GetText();
}

// The expected numbers fix the zero point of the count: 1970-01-01 is day 719528, and 719528 *
// 86400 = 62167219200. Day limits depend on month and year, so 29 February passes in 2000 but not
// in 1900, a century year that 400 does not divide.
TEST(CHVBaseDateTimeTest, SetDateAndSecondsChecksEveryPart) {
    struct Case {
        int16_t y, m, d;
        int32_t s;
        double expected;  // 0: refused
    } cases[] = {
        {1, 1, 1, 0, 31622400.0},
        {9999, 12, 31, 86399, 315569519999.0},
        {1970, 1, 1, 0, 62167219200.0},
        {1904, 1, 1, 0, 60084374400.0},
        {2000, 2, 29, 0, 63119001600.0},
        {1900, 2, 29, 0, 0},
        {2003, 2, 29, 0, 0},
        {2004, 4, 31, 0, 0},
        {2004, 1, 1, 86400, 0},
        {2004, 1, 1, -1, 0},
        {0, 12, 31, 0, 0},
        {10000, 1, 1, 0, 0},
        {2004, 0, 1, 0, 0},
        {2004, 13, 1, 0, 0},
        {2004, 1, 0, 0, 0},
        {2004, 1, 32, 0, 0},
    };
    for (const auto& c : cases) {
        CHVBaseDateTime v;
        v.SetMaxDate();  // a failed setter must not leave the old value
        bool ok = v.SetDateAndSeconds(c.y, c.m, c.d, c.s);
        EXPECT_EQ(ok, c.expected != 0) << c.y << "-" << c.m << "-" << c.d << " " << c.s;
        // The return value, the set flag and the number have to agree: a refusal gives false,
        // unset and 0 together.
        EXPECT_EQ(v.IsSet(), ok);
        EXPECT_EQ(v.GetValue(), c.expected);
    }
}

TEST(CHVBaseDateTimeTest, SetDateTimeRefusesNegativeAndOverflowingParts) {
    CHVBaseDateTime v;
    EXPECT_TRUE(v.SetDateTime(2004, 1, 5, 23, 59, 59));
    EXPECT_EQ(v.GetSecondsOfDay(), 86399);
    // Each part needs its own range check. 0:60:0 adds up to 3600 seconds and 0:0:60 to 60, both
    // valid seconds of a day, so checking only the total would let them through.
    for (auto parts : {std::array<int16_t, 3>{-1, 0, 0}, std::array<int16_t, 3>{0, -1, 0},
                       std::array<int16_t, 3>{0, 0, -1}, std::array<int16_t, 3>{24, 0, 0},
                       std::array<int16_t, 3>{0, 60, 0}, std::array<int16_t, 3>{0, 0, 60}}) {
        EXPECT_FALSE(v.SetDateTime(2004, 1, 5, parts[0], parts[1], parts[2]));
        EXPECT_FALSE(v.IsSet());
        EXPECT_EQ(v.GetValue(), 0.0);
    }
}

// Splitting against the standard library's civil calendar, over the whole
// range in steps that meet every weekday and both ends of every month.
TEST(CHVBaseDateTimeTest, SplitPartsMatchesCivilCalendar) {
    using namespace std::chrono;
    // Day number of 1970-01-01 in the class's own count. Subtracting it turns dn into the days
    // since 1970 that sys_days expects.
    constexpr int64_t kDaysTo1970 = 719528;
    const int64_t first = CHVBaseDateTime::DayNumberOf(1, 1, 1);
    const int64_t last = CHVBaseDateTime::DayNumberOf(9999, 12, 31);
    for (int64_t dn = first; dn <= last; dn += 3) {
        CHVBaseDateTime v;
        v.SetDateAndSeconds(1, 1, 1, 0);
        // AddSeconds takes a count and the size of one unit in seconds, here whole days. For dn
        // 719528 it adds 719162 * 86400 = 62135596800 to the 31622400 of the first day, giving
        // 62167219200.
        v.AddSeconds(static_cast<double>(dn - first), 86400);
        v.AddSeconds(45296, 1);  // 12:34:56
        CHVDateParts p;
        // ASSERT rather than EXPECT, because the loop makes over a million passes and one wrong
        // rule would otherwise report a failure for a great many of them.
        ASSERT_TRUE(v.SplitParts(p));
        year_month_day ymd{sys_days{days{dn - kDaysTo1970}}};
        weekday wd{sys_days{days{dn - kDaysTo1970}}};
        ASSERT_EQ(p.m_nYear, static_cast<int>(ymd.year())) << dn;
        // Months in CHVDateParts run from 0 to 11, while the library counts from 1. The weekday
        // below uses 0 for Sunday, and the day of the year starts at 1.
        ASSERT_EQ(p.m_nMonth + 1, static_cast<int>(static_cast<unsigned>(ymd.month()))) << dn;
        ASSERT_EQ(p.m_nDay, static_cast<int>(static_cast<unsigned>(ymd.day()))) << dn;
        ASSERT_EQ(p.m_nWeekday, static_cast<int>(wd.c_encoding())) << dn;
        ASSERT_EQ(p.m_nDayOfYear, dn - CHVBaseDateTime::DayNumberOf(p.m_nYear, 1, 1) + 1);
        ASSERT_EQ(p.m_nHour * 3600 + p.m_nMinute * 60 + p.m_nSecond, 45296);
    }
}

// An unset value can be queried and changed without becoming a date: getters give 0, texts are
// emptied even if they held something, and arithmetic leaves it unset.
TEST(CHVBaseDateTimeTest, UnsetValueAnswersZeroes) {
    CHVDateTime v;
    CHVDateParts p;
    CNBString text("x");
    EXPECT_FALSE(v.SplitParts(p));
    EXPECT_EQ(v.GetDay() + v.GetMonth() + v.GetYear() + v.GetSecondsOfDay() + v.GetHour(), 0);
    // The same -1 comes back for dates before 1970, so this result alone cannot tell an unset
    // value from an early one.
    EXPECT_EQ(v.ToTimeT(), -1);
    EXPECT_FALSE(v.GetDateStorageText(text));
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_FALSE(v.GetRFC822Text(text));
    EXPECT_STREQ(text.GetText(), "");
    v.AddDays(3);
    v.AddMonths(1);
    v.StripTime();
    EXPECT_FALSE(v.IsSet());
    EXPECT_EQ(v.GetValue(), 0.0);
}

TEST(CHVBaseDateTimeTest, MinMaxAndKinds) {
    CHVDate min(CHVBaseDateTime::kKindMinDate);
    CHVDateTime max(CHVBaseDateTime::kKindMaxDate);
    EXPECT_EQ(min.GetValue(), CHVBaseDateTime::kMinValue);
    EXPECT_TRUE(max.IsMaxDate());
    EXPECT_EQ(Storage(max), "9999123100:00:00");
    // The maximum is midnight at the start of 9999-12-31, not the last second of that day. One
    // second more is still inside the range but no longer equals the maximum.
    max.AddSeconds(1, 1);
    EXPECT_FALSE(max.IsMaxDate());
    // A kind number outside the known ones, such as 7 or 0 here, yields an unset value.
    EXPECT_FALSE(CHVDate(7).IsSet());
    EXPECT_FALSE(CHVDateTime(0).IsSet());
    EXPECT_TRUE(CHVDate(CHVBaseDateTime::kKindToday).IsSet());
    EXPECT_TRUE(CHVDateTime(CHVBaseDateTime::kKindNow).IsSet());
}

TEST(CHVBaseDateTimeTest, LeavingTheRangeUnsets) {
    CHVDateTime last = At(9999, 12, 31, 23, 59, 59);
    last.AddSecondsCount(1);
    EXPECT_FALSE(last.IsSet());
    EXPECT_EQ(last.GetValue(), 0.0);
    // After falling out of the range the value must compare equal to a freshly built unset one,
    // even with the time included.
    EXPECT_EQ(last.Compare(CHVDateTime(), true), 0);
    EXPECT_EQ(CompareDateTimes(&last, &last, false), 0);

    CHVDateTime first = At(1, 1, 1);
    first.AddSecondsCount(-1);
    EXPECT_FALSE(first.IsSet());

    CHVDateTime v = At(2004, 1, 5);
    // NaN is neither below the minimum nor above the maximum, so a range check that only looks for
    // values outside the limits would accept it.
    v.AddSeconds(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_FALSE(v.IsSet());
    v = At(2004, 1, 5);
    // INT32_MAX days is about 1.9e14 seconds, far beyond 32 bits, so the product has to be formed
    // in a wider type before the range is checked.
    v.AddDays(INT32_MAX);
    EXPECT_FALSE(v.IsSet());
}

// Months and years treat a missing day differently. AddMonths cuts it to the end of the target
// month: 2004-05-31 plus 25 months has zero-based month 4 + 25 = 29, which is two years and June,
// so 31 becomes 30. AddYears does not cut, so 2004-02-29 plus one year is unset, while plus four
// finds a leap year again.
TEST(CHVBaseDateTimeTest, AddMonthsAndYears) {
    struct Case {
        int16_t y, m, d;
        bool years;
        int32_t n;
        const char* expected;  // storage text, or null for unset
    } cases[] = {
        {2003, 1, 31, false, 1, "2003022810:20:30"},
        {2004, 1, 31, false, 1, "2004022910:20:30"},
        {2004, 1, 15, false, -12, "2003011510:20:30"},
        {2004, 1, 15, false, -1, "2003121510:20:30"},
        {2004, 3, 31, false, -1, "2004022910:20:30"},
        {2004, 5, 31, false, 25, "2006063010:20:30"},
        {2004, 1, 15, false, -13, "2002121510:20:30"},
        {9999, 12, 1, false, 1, nullptr},
        {1, 1, 1, false, -1, nullptr},
        {2004, 1, 1, false, INT32_MAX, nullptr},
        {2004, 1, 1, false, INT32_MIN, nullptr},
        {2004, 2, 29, true, 1, nullptr},
        {2004, 2, 29, true, 4, "2008022910:20:30"},
        {2004, 2, 28, true, -1, "2003022810:20:30"},
        // A year that a 16-bit cut would bring back into range.
        {2004, 1, 1, true, 65536, nullptr},
        {2004, 1, 1, true, INT32_MIN, nullptr},
        {9999, 1, 1, true, 1, nullptr},
    };
    for (const auto& c : cases) {
        CHVDateTime v = At(c.y, c.m, c.d, 10, 20, 30);
        if (c.years) {
            v.AddYears(c.n);
        } else {
            // Negative counts must borrow whole years: January 2004 minus 13 months is zero-based
            // month -13, that is -2 years plus 11, or December 2002. Plain truncating division
            // would give the wrong year here.
            v.AddMonths(c.n);
        }
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " by " << c.n);
        if (c.expected) {
            EXPECT_EQ(Storage(v), c.expected);
        } else {
            EXPECT_FALSE(v.IsSet());
        }
    }
}

// Weeks start on Sunday, and moving to the start of a week or month also clears the time.
// Wednesday 2004-01-07 therefore goes back three days to 2004-01-04 at midnight.
TEST(CHVBaseDateTimeTest, TimeOfDayAndWeekAndMonthStarts) {
    CHVDateTime v = At(2004, 1, 7, 10, 11, 12);  // a Wednesday
    CHVDateTime w = v;
    w.SetToStartOfWeek();
    EXPECT_EQ(Storage(w), "2004010400:00:00");
    w = At(2004, 1, 4, 23);  // a Sunday stays
    w.SetToStartOfWeek();
    EXPECT_EQ(Storage(w), "2004010400:00:00");
    w = v;
    w.SetToStartOfMonth();
    EXPECT_EQ(Storage(w), "2004010100:00:00");
    w = v;
    w.StripTime();
    EXPECT_EQ(Storage(w), "2004010700:00:00");
    w = At(1, 1, 1, 5);  // a Monday: its Sunday lies before the range
    w.SetToStartOfWeek();
    EXPECT_FALSE(w.IsSet());
    EXPECT_EQ(v.GetHour() * 10000 + v.GetMinute() * 100 + v.GetSecond(), 101112);
}

// The flag passed to Compare decides whether the time counts. Without it, two times on the same
// day are equal. An unset value sorts before any set one in both modes.
TEST(CHVBaseDateTimeTest, CompareAndDayDifferences) {
    CHVDateTime morning = At(2004, 3, 1, 10);
    CHVDateTime night = At(2004, 3, 1, 23);
    CHVDateTime next = At(2004, 3, 2, 0, 0, 1);
    CHVDateTime unset;
    EXPECT_EQ(morning.Compare(night, false), 0);
    EXPECT_EQ(morning.Compare(night, true), -1);
    EXPECT_EQ(night.Compare(morning, true), 1);
    EXPECT_EQ(next.Compare(night, false), 1);
    EXPECT_EQ(unset.Compare(morning, false), -1);
    EXPECT_EQ(morning.Compare(unset, true), 1);
    EXPECT_TRUE(morning.IsEarlier(night));
    EXPECT_TRUE(night.IsLater(morning));
    EXPECT_TRUE(morning.IsSameDay(night));
    EXPECT_TRUE(next.IsLaterDay(night));
    EXPECT_TRUE(next.IsDifferentDay(night));
    EXPECT_TRUE(morning.IsSameOrEarlierDay(night) && morning.IsSameOrLaterDay(night));
    EXPECT_TRUE(night.IsEarlierDay(next));

    EXPECT_EQ(next.DaysSince(night), 0);  // one hour apart, on different days
    // DaysSince counts full 24-hour spans and cuts toward zero, independent of calendar days. Here
    // the difference is -2.5 days and gives -2, where rounding down would give -3.
    EXPECT_EQ(At(2004, 3, 1).DaysSince(At(2004, 3, 3, 12)), -2);
    EXPECT_EQ(At(2004, 3, 4, 12).DaysSince(At(2004, 3, 1, 13)), 2);
    // Differences with an unset operand are 0, so a caller who must tell this from equal dates has
    // to check IsSet first.
    EXPECT_EQ(next.DaysSince(unset), 0);
    EXPECT_EQ(next.SecondsSince(night), 3601.0);
    EXPECT_EQ(next.MinutesSince(night), 3601.0 / 60);
    EXPECT_EQ(next.SecondsSince(unset), 0.0);
}

// Everything before 1970 collapses to -1: midnight on 1969-12-31 would be -86400 but also gives
// -1. The last case needs a 64-bit result, as 253402300799 does not fit in 32 bits.
TEST(CHVBaseDateTimeTest, ToTimeT) {
    EXPECT_EQ(At(1969, 12, 31, 23, 59, 59).ToTimeT(), -1);
    EXPECT_EQ(At(1969, 12, 31).ToTimeT(), -1);
    EXPECT_EQ(At(1970, 1, 1).ToTimeT(), 0);
    EXPECT_EQ(At(2004, 1, 5, 9, 3, 7).ToTimeT(), 1073293387);
    EXPECT_EQ(At(9999, 12, 31, 23, 59, 59).ToTimeT(), 253402300799);
}

TEST(CHVBaseDateTimeTest, MacSeconds) {
    CHVBaseDateTime v;
    EXPECT_TRUE(v.SetFromMacSeconds(0));
    EXPECT_EQ(Storage(v), "1904010100:00:00");
    EXPECT_TRUE(v.SetFromMacSeconds(3156105600u));  // 2004-01-05
    EXPECT_EQ(Storage(v), "2004010500:00:00");
    // The highest 32-bit count stands for no date. The call succeeds yet leaves the value unset,
    // so true alone does not mean that a date is present.
    EXPECT_TRUE(v.SetFromMacSeconds(UINT32_MAX));
    EXPECT_FALSE(v.IsSet());
}

// Reading goes in two stages: a pattern check over the 16 characters, then the calendar setter.
// The pattern also covers the time when withTime is false, so minute 63 is refused there, while
// hour 24 fits the pattern and is merely ignored. Null and 16 blanks are accepted as an unset
// value, and text after the sixteenth character is ignored.
TEST(CHVBaseDateTimeTest, StorageText) {
    struct Case {
        const char* text;
        bool withTime;
        bool ok;
        const char* stored;  // storage text after, blanks for unset
    } cases[] = {
        {"2004010509:03:07", true, true, "2004010509:03:07"},
        {"2004010509:03:07", false, true, "2004010500:00:00"},
        {"2004010509:03:07 and more", true, true, "2004010509:03:07"},
        {"                ", true, true, "                "},
        {"                x", false, true, "                "},
        {nullptr, true, true, "                "},
        {"200401050903:07", true, false, "                "},
        {"2004010509:03:0", true, false, "                "},
        {"", false, false, "                "},
        {"2004130509:03:07", true, false, "                "},  // pattern passes, setter refuses
        {"2004230509:03:07", true, false, "                "},  // pattern refuses
        {"2004013209:03:07", false, false, "                "},
        {"2004010524:00:00", true, false, "                "},
        {"2004010524:00:00", false, true, "2004010500:00:00"},  // the time is not read
        {"2004010509:63:07", false, false, "                "},
        {"2004-01-05 09:03", true, false, "                "},
        {"0000010100:00:00", false, false, "                "},
    };
    for (const auto& c : cases) {
        CHVBaseDateTime v;
        // Starting from a set value shows that refused and blank inputs both clear it.
        v.SetMaxDate();
        EXPECT_EQ(v.SetFromStorageText(c.text, c.withTime), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(Storage(v), c.stored) << (c.text ? c.text : "null");
    }
    CNBString text;
    // The year is padded to four digits, which keeps the text at a fixed width.
    EXPECT_TRUE(At(812, 7, 4).GetDateStorageText(text));
    EXPECT_STREQ(text.GetText(), "08120704");
}

// The RFC 822 form leaves the day of the month unpadded but pads the time. Both forms print the
// stored time as it is, with GMT or a zero offset after it.
TEST(CHVBaseDateTimeTest, Rfc822AndXmlTexts) {
    CNBString text;
    EXPECT_TRUE(At(2004, 1, 5, 9, 3, 7).GetRFC822Text(text));
    EXPECT_STREQ(text.GetText(), "Mon, 5 Jan 2004 09:03:07 GMT");
    EXPECT_TRUE(At(2001, 12, 30, 23, 0, 0).GetRFC822Text(text));
    EXPECT_STREQ(text.GetText(), "Sun, 30 Dec 2001 23:00:00 GMT");

    EXPECT_TRUE(At(2004, 1, 5, 9, 3, 7).GetXmlText(text));
    EXPECT_STREQ(text.GetText(), "2004-01-05T09:03:07-00:00");
    EXPECT_FALSE(CHVDateTime().GetXmlText(text));
    // For an unset value this text is filled with blanks, unlike the RFC 822 and date storage
    // texts, which end up empty.
    EXPECT_STREQ(text.GetText(), "                   ");
}

// Building from parts or through AssignDateOf gives midnight.
TEST(CHVDateTest, DatesDropTheTime) {
    CHVDate d(2004, 2, 29);
    EXPECT_EQ(Storage(d), "2004022900:00:00");
    EXPECT_FALSE(CHVDate(2003, 2, 29).IsSet());
    CHVDate of;
    of.AssignDateOf(At(2004, 1, 5, 9, 3, 7));
    EXPECT_EQ(Storage(of), "2004010500:00:00");
    CHVDate copy(At(2004, 1, 5, 9, 3, 7));  // a plain copy keeps what it copies
    EXPECT_EQ(Storage(copy), "2004010509:03:07");
    copy.Assign(CHVDate());
    EXPECT_FALSE(copy.IsSet());
}

// --- Wire form --------------------------------------------------------------

const uint8_t* Body(const CNBReqBuffer& b) {
    // Skips the header, so the byte comparisons cover only what the writers put in the body.
    return b.GetData() + CNBReqBuffer::kHeaderSize;
}

// Builds a message whose body is exactly the given bytes, then rewinds so that the next read
// starts at the first of them. A list that is too short thus becomes a message that ends early.
CNBReqBuffer BufferWith(std::initializer_list<uint8_t> bytes) {
    CNBReqBuffer b;
    for (uint8_t byte : bytes) {
        b.WriteByte(byte);
    }
    b.RewindToBody();
    return b;
}

// Each value takes nine bytes, a set flag and an eight-byte double, so two values make 18. An
// unset value writes zeros in all nine. This layout is shared with whoever reads the message, so a
// failure here means that the format has changed.
TEST(CHVBaseDateTimeTest, WireFormGoldenBytes) {
    CNBReqBuffer b;
    At(2004, 1, 5, 9, 3, 7).WriteToReqBuffer(b);
    CHVDate().WriteToReqBuffer(b);
    // 63240512587 seconds as a little-endian IEEE double, then an unset value.
    const uint8_t expected[] = {0x01, 0x00, 0x00, 0x96, 0x48, 0xdb, 0x72, 0x2d, 0x42,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(b.GetLength(), CNBReqBuffer::kHeaderSize + 18);
    EXPECT_EQ(0, std::memcmp(Body(b), expected, sizeof expected));

    b.RewindToBody();
    CHVDateTime a;
    // Begins as a real date so that the unset value read into it has something to clear. Reads
    // must follow the order of the writes, since each goes on where the last one stopped.
    CHVDate u(2004, 1, 1);
    EXPECT_TRUE(a.ReadFromReqBuffer(b));
    EXPECT_TRUE(u.ReadFromReqBuffer(b));
    EXPECT_EQ(Storage(a), "2004010509:03:07");
    EXPECT_FALSE(u.IsSet());
    CHVDateTime member;
    EXPECT_EQ(NBMemberSignature(member), "byte double");
}

// A set flag is not believed on its own: the number must also lie in the date range. "year 0"
// holds 1.0, far below the minimum of 31622400, "huge" is infinity, and "short" has only four of
// the double's eight bytes.
TEST(CHVBaseDateTimeTest, WireReadRefusesBadValues) {
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> bytes;
    } cases[] = {
        {"NaN", {1, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f}},
        {"zero", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative", {1, 0, 0, 0, 0, 0x50, 0x28, 0x7e, 0xc1}},
        {"year 0", {1, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"huge", {1, 0, 0, 0, 0, 0, 0, 0xf0, 0x7f}},
        {"short", {1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CNBReqBuffer b = BufferWith(c.bytes);
        // Starts out set, so the checks below show that a refused read also discards the earlier
        // date.
        CHVDateTime v = At(2004, 1, 5);
        EXPECT_FALSE(v.ReadFromReqBuffer(b)) << c.what;
        EXPECT_FALSE(v.IsSet()) << c.what;
        EXPECT_EQ(v.GetValue(), 0.0) << c.what;
    }
    // An unset flag with a stray value: unset and 0, as every unset value.
    CNBReqBuffer b = BufferWith({0, 0, 0, 0, 0, 0x50, 0x28, 0x7e, 0x41});
    CHVDateTime v = At(2004, 1, 5);
    EXPECT_TRUE(v.ReadFromReqBuffer(b));
    EXPECT_FALSE(v.IsSet());
    EXPECT_EQ(v.GetValue(), 0.0);
    // The minimum date, written by hand: 31622400.0.
    b = BufferWith({1, 0, 0, 0, 0, 0x50, 0x28, 0x7e, 0x41});
    EXPECT_TRUE(v.ReadFromReqBuffer(b));
    EXPECT_EQ(Storage(v), "0001010100:00:00");
}

// --- List -------------------------------------------------------------------

TEST(CHVDateTimeListTest, WireFormAppendsAndRefusesBadCounts) {
    CHVDateTimeList list;
    EXPECT_FALSE(list.Add(nullptr));
    list.Add(new CHVDateTime(At(1, 1, 1)));
    list.Add(new CHVDateTime());
    CNBReqBuffer b;
    list.WriteToReqBuffer(b);
    // A four-byte little-endian count comes first, then nine bytes for each entry: 4 + 2 * 9 = 22.
    const uint8_t expected[] = {2,    0,    0, 0, 1, 0, 0, 0, 0, 0x50, 0x28,
                                0x7e, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,    0};
    ASSERT_EQ(b.GetLength(), CNBReqBuffer::kHeaderSize + 22);
    EXPECT_EQ(0, std::memcmp(Body(b), expected, sizeof expected));

    b.RewindToBody();
    CHVDateTimeList other;
    other.Add(new CHVDateTime(At(2004, 1, 5)));
    EXPECT_TRUE(other.ReadFromReqBuffer(b));
    // Reading appends to what the list already holds, so one old entry and two new ones make
    // three. Positions start at 1.
    ASSERT_EQ(other.GetCount(), 3u);
    EXPECT_EQ(Storage(*other.GetAt(1)), "2004010500:00:00");
    EXPECT_EQ(Storage(*other.GetAt(2)), "0001010100:00:00");
    EXPECT_FALSE(other.GetAt(3)->IsSet());

    CNBReqBuffer none;
    // A null list is written as count -1, which keeps it distinct from an empty one. Reading that
    // count returns false.
    CHVDateTimeList::WriteToReqBuffer(nullptr, none);
    EXPECT_EQ(0, std::memcmp(Body(none), "\xff\xff\xff\xff", 4));
    none.RewindToBody();
    EXPECT_FALSE(other.ReadFromReqBuffer(none));

    // Counts the message cannot hold create nothing.
    for (auto bytes : {std::initializer_list<uint8_t>{0x40, 0x42, 0x0f, 0x00, 1, 0, 0, 0, 0},
                       std::initializer_list<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                       std::initializer_list<uint8_t>{0xfb, 0xff, 0xff, 0xff}}) {
        CNBReqBuffer bad = BufferWith(bytes);
        EXPECT_FALSE(other.ReadFromReqBuffer(bad));
        // The counts are 1000000 with five bytes following, 2 with ten bytes where 18 are needed,
        // and -5. In the second case the first entry would be readable, so the count has to be
        // weighed against the remaining bytes before anything is appended.
        EXPECT_EQ(other.GetCount(), 3u);
    }
    other.DeleteAll();
    EXPECT_EQ(other.GetCount(), 0u);
}

// The order is null, then unset, then set values by date.
TEST(CHVDateTimeCompareTest, NullFirstAndSortByWithTimeFlag) {
    CHVDateTime late = At(2004, 3, 1, 23);
    CHVDateTime early = At(2004, 3, 1, 10);
    CHVDateTime before = At(2004, 2, 29, 12);
    CHVDateTime unset;
    EXPECT_EQ(CompareDateTimes(nullptr, &unset, true), -1);
    EXPECT_EQ(CompareDateTimes(&unset, nullptr, true), 1);
    EXPECT_EQ(CompareDateTimes(nullptr, nullptr, false), 0);
    EXPECT_EQ(CompareDateTimes(&unset, &before, false), -1);

    auto sorted = [&](void* withTime) {
        USortedList list;
        for (CHVDateTime* v : {&late, &early, &unset, &before}) {
            // The list holds bare pointers to the locals above, so they must outlive it. Adding
            // late before early matters for the by-day sort, where the two tie.
            list.AppendItem(reinterpret_cast<ListValue>(v));
        }
        list.SortBy(CompareDateTimesAlt, withTime);
        std::vector<const CHVDateTime*> out;
        // Positions run from 1 up to and including the count.
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            out.push_back(list.GetPtrAt<CHVDateTime>(i));
        }
        return out;
    };
    static int withTimeFlag = 1;
    // A pointer to 1 makes the sort include the time, and a null pointer makes it compare by day
    // only.
    EXPECT_EQ(sorted(&withTimeFlag),
              (std::vector<const CHVDateTime*>{&unset, &before, &early, &late}));
    // By day the two times of 1 March are equal and keep their order.
    EXPECT_EQ(sorted(nullptr), (std::vector<const CHVDateTime*>{&unset, &before, &late, &early}));
}

}  // namespace
