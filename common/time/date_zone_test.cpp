/*
 * Checks the conversions between UTC and local time, the local parts and texts, and the calendar
 * points, each under a time zone the test sets itself. The fixture saves the process zone and
 * restores it afterwards, so a test may switch zones as often as it needs. Most expectations are
 * storage texts, in which the date's eight digits run straight into the time. Tables of cases
 * place instants on both sides of a clock change and compare them in each direction. The last test
 * runs on the real clock and therefore checks bounds instead of fixed texts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>

#include "common/nb_string.h"
#include "common/time/date_test_support.h"
#include "common/time/date_time.h"

namespace {

// Pins the process time zone for one test and puts the old one back.
class CHVDateTimeZoneTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // The flag keeps an unset TZ apart from one that was set, so that TearDown can remove the
        // variable again.
        m_bHadZone = old != nullptr;
        // The text is copied because a later setenv may invalidate the pointer from getenv.
        m_strOldZone = old ? old : "";
    }
    void TearDown() override {
        if (m_bHadZone) {
            setenv("TZ", m_strOldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Without tzset the C library could go on using the zone of the finished test.
        tzset();
    }
    static void Zone(const char* zone) {
        setenv("TZ", zone, 1);
        // localtime_r need not look at TZ by itself, so each change of the variable has to be
        // followed by tzset.
        tzset();
    }

    bool m_bHadZone = false;
    std::string m_strOldZone;
};

std::string ZoneStorage(const CHVBaseDateTime& v) {
    CNBString text;
    v.GetStorageText(text);
    return text.GetText();
}

// The parts are read as UTC, so the result does not depend on the zone that is set.
time_t UnixTime(int16_t y, int16_t mo, int16_t d, int16_t h, int16_t mi = 0) {
    return At(y, mo, d, h, mi).ToTimeT();
}

struct ZoneCase {
    const char* utc;  // storage texts
    const char* local;
    // False for the first pass of a repeated hour, which reads back as the second.
    bool readsBack = true;
};

// Takes each case from UTC to local and back. ASSERT_TRUE leaves only this helper, so the cases
// after a text that cannot be read are not run.
void ExpectConversions(const ZoneCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        CHVDateTime utc;
        ASSERT_TRUE(utc.SetFromStorageText(cases[i].utc, true));
        CHVBaseDateTime local;
        utc.ToLocal(local);
        EXPECT_EQ(ZoneStorage(local), cases[i].local) << cases[i].utc;
        CHVDateTime back;
        back.FromLocal(local);
        // The comparison is itself compared with readsBack, so a case marked false must come back
        // different; a match would fail the test.
        EXPECT_EQ(ZoneStorage(back) == cases[i].utc, cases[i].readsBack) << cases[i].local;
    }
}

TEST_F(CHVDateTimeZoneTest, BerlinDaylightSavingEdges) {
    // The cases around each change are one second apart in UTC, so a rule applied even a second
    // early or late shows up.
    Zone("Europe/Berlin");
    const ZoneCase cases[] = {
        {"2004012712:00:00", "2004012713:00:00"},        {"2004072712:00:00", "2004072714:00:00"},
        {"2004032800:59:59", "2004032801:59:59"},         // last second of winter time
        {"2004032801:00:00", "2004032803:00:00"},         // clocks jump to 03:00
        {"2004103100:59:59", "2004103102:59:59", false},  // last second of summer time
        {"2004103101:00:00", "2004103102:00:00"},         // 02:00 again, now winter time
        {"2004123123:30:00", "2005010100:30:00"},         // across the year
    };
    ExpectConversions(cases, std::size(cases));
}

TEST_F(CHVDateTimeZoneTest, NewYorkDaylightSavingEdges) {
    // The clocks change at 2 a.m. local time, which is 07:00 UTC in spring and 06:00 UTC in
    // autumn. The case in March 2007 would read 02:00 under the rule of 2004, when the change came
    // in April.
    Zone("America/New_York");
    const ZoneCase cases[] = {
        {"2004040406:59:59", "2004040401:59:59"},        {"2004040407:00:00", "2004040403:00:00"},
        {"2004103105:59:59", "2004103101:59:59", false}, {"2004103106:00:00", "2004103101:00:00"},
        {"2007031107:00:00", "2007031103:00:00"},  // the rule of 2007 on
        {"2004010103:00:00", "2003123122:00:00"},
    };
    ExpectConversions(cases, std::size(cases));
}

// Local times that occur twice or never have one chosen reading.
TEST_F(CHVDateTimeZoneTest, AmbiguousAndMissingLocalTimes) {
    struct Case {
        const char* zone;
        const char* local;
        const char* utc;
    } cases[] = {
        {"Europe/Berlin", "2004103102:30:00", "2004103101:30:00"},     // twice: winter time
        {"Europe/Berlin", "2004032802:30:00", "2004032801:30:00"},     // never: winter offset
        {"America/New_York", "2004103101:30:00", "2004103106:30:00"},  // twice: EST
        {"America/New_York", "2004040402:30:00", "2004040407:30:00"},  // never: EST offset
    };
    for (const auto& c : cases) {
        // The zone changes inside the loop, so nothing about the previous zone may be remembered
        // by the conversion.
        Zone(c.zone);
        CHVBaseDateTime local;
        ASSERT_TRUE(local.SetFromStorageText(c.local, true));
        CHVDateTime utc;
        utc.FromLocal(local);
        EXPECT_EQ(ZoneStorage(utc), c.utc) << c.zone << " " << c.local;
    }
}

TEST_F(CHVDateTimeZoneTest, LocalPartsAndFormatting) {
    Zone("America/New_York");
    CHVDateTime v = At(2004, 1, 5, 3, 4, 5);
    // The parts are packed into one number so that a single check covers the date. Five hours back
    // from 03:04:05 crosses midnight, so the day changes along with the hour.
    EXPECT_EQ(v.GetLocalYear() * 10000 + v.GetLocalMonth() * 100 + v.GetLocalDay(), 20040104);
    EXPECT_EQ(v.GetLocalHour() * 10000 + v.GetLocalMinute() * 100 + v.GetLocalSecond(), 220405);
    CNBString text;
    EXPECT_TRUE(v.FormatLocalDateTime(text, false, false));
    EXPECT_STREQ(text.GetText(), "1/4/2004 10:04 PM");
    EXPECT_TRUE(v.FormatLocalLongDateTime(text, true, true));
    EXPECT_STREQ(text.GetText(), "Sunday, January 04, 2004 22:04:05");
    EXPECT_TRUE(v.FormatDateTime(text, false, false));  // no conversion
    EXPECT_STREQ(text.GetText(), "1/5/2004 3:04 AM");

    CHVDateTime mac;
    // The number is 36529 days of 86400 seconds, counted from the start of 1904. Local midnight in
    // New York is then 05:00 UTC.
    EXPECT_TRUE(mac.SetFromLocalMacSeconds(3156105600u));  // local 2004-01-05 00:00
    EXPECT_EQ(ZoneStorage(mac), "2004010505:00:00");
    EXPECT_TRUE(mac.SetFromLocalMacSeconds(UINT32_MAX));
    EXPECT_FALSE(mac.IsSet());

    CHVBaseDateTime target;
    // The target starts with a date, so the check below proves that converting an unset value
    // clears it.
    target.SetMaxDate();
    CHVDateTime().ToLocal(target);
    EXPECT_FALSE(target.IsSet());
}

TEST_F(CHVDateTimeZoneTest, EarlyDatesUseTheOffsetOfNowAndRangeHolds) {
    // A zone written this way has no daylight saving, so the offset of now is five hours whatever
    // day the test runs.
    Zone("EST5");
    CHVBaseDateTime local;
    At(1500, 7, 4, 12).ToLocal(local);
    EXPECT_EQ(ZoneStorage(local), "1500070407:00:00");
    CHVDateTime back;
    back.FromLocal(local);
    EXPECT_EQ(ZoneStorage(back), "1500070412:00:00");
    // Five hours before the first valid instant does not exist.
    At(1, 1, 1, 4, 59, 59).ToLocal(local);
    EXPECT_FALSE(local.IsSet());
    // East of Greenwich the other direction leaves the range: 08:00 on the first day minus nine
    // hours falls before the first valid instant.
    Zone("JST-9");
    back.FromLocal(At(1, 1, 1, 8));
    EXPECT_FALSE(back.IsSet());
}

TEST_F(CHVDateTimeZoneTest, UtcOffsetHoursIsUtcMinusLocal) {
    // The zone texts give hours to add to local time to reach UTC, the same sign as the function's
    // result. The two half-hour zones pin the rounding toward zero on both sides.
    struct Case {
        const char* zone;
        int16_t hours;
    } cases[] = {{"UTC0", 0}, {"EST5", 5}, {"JST-9", -9}, {"IST-5:30", -5}, {"NST3:30", 3}};
    for (const auto& c : cases) {
        Zone(c.zone);
        EXPECT_EQ(GetUtcOffsetHours(), c.hours) << c.zone;
    }
}

// Sunday 28 March 2004 in Berlin: the day has 23 hours, and the month
// starts on the UTC day before.
TEST_F(CHVDateTimeZoneTest, CalendarPointsOnTheLocalCalendar) {
    Zone("Europe/Berlin");
    // Noon UTC is 14:00 in Berlin. By then the clocks have already moved, so the day's start and
    // its end have different offsets.
    const time_t now = UnixTime(2004, 3, 28, 12);
    using P = HVCalendarPoint;
    struct Case {
        P point;
        const char* date;      // CHVDate
        const char* dateTime;  // CHVDateTime, UTC
    } cases[] = {
        {P::kStartOfToday, "2004032800:00:00", "2004032723:00:00"},
        {P::kEndOfToday, "2004032800:00:00", "2004032821:59:59"},
        {P::kStartOfYesterday, "2004032700:00:00", "2004032623:00:00"},
        {P::kEndOfYesterday, "2004032700:00:00", "2004032722:59:59"},
        {P::kStartOfThisWeek, "2004032800:00:00", "2004032723:00:00"},
        {P::kEndOfThisWeek, "2004040300:00:00", "2004040321:59:59"},  // Sunday to Saturday
        {P::kStartOfLastWeek, "2004032100:00:00", "2004032023:00:00"},
        {P::kEndOfLastWeek, "2004032700:00:00", "2004032722:59:59"},
        {P::kStartOfThisMonth, "2004030100:00:00", "2004022923:00:00"},
        {P::kEndOfThisMonth, "2004033100:00:00", "2004033121:59:59"},
        {P::kStartOfLastMonth, "2004020100:00:00", "2004013123:00:00"},
        {P::kEndOfLastMonth, "2004022900:00:00", "2004022922:59:59"},
        {P::kStartOfThisYear, "2004010100:00:00", "2003123123:00:00"},
        {P::kEndOfThisYear, "2004123100:00:00", "2004123122:59:59"},
        {P::kStartOfLastYear, "2003010100:00:00", "2002123123:00:00"},
        {P::kEndOfLastYear, "2003123100:00:00", "2003123122:59:59"},
    };
    for (const auto& c : cases) {
        // Names the failing point by its enum number, since all cases share the same checks.
        SCOPED_TRACE(static_cast<int>(c.point));
        CHVDate d;
        CHVDateTime t;
        EXPECT_TRUE(d.SetCalendarPoint(c.point, now));
        EXPECT_TRUE(t.SetCalendarPoint(c.point, now));
        EXPECT_EQ(ZoneStorage(d), c.date);
        EXPECT_EQ(ZoneStorage(t), c.dateTime);
        CHVBaseDateTime local;
        t.ToLocal(local);
        // Read back on the local calendar, the instant must fall on the very date that CHVDate
        // gives, at its first or its last second.
        EXPECT_EQ(ZoneStorage(local).substr(0, 8), std::string(c.date).substr(0, 8));
        EXPECT_TRUE(local.GetSecondsOfDay() == 0 || local.GetSecondsOfDay() == 86399);
    }
}

TEST_F(CHVDateTimeZoneTest, NamedShortcutsFollowTheClock) {
    Zone("America/New_York");
    CHVDate today;
    CHVDate endOfWeek;
    CHVDateTime start;
    CHVDateTime end;
    ASSERT_TRUE(today.SetToday());
    ASSERT_TRUE(endOfWeek.SetEndOfThisWeek());
    ASSERT_TRUE(start.SetStartOfToday());
    ASSERT_TRUE(end.SetEndOfToday());
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    EXPECT_LE(start.GetValue(), now.GetValue());
    // The second of slack allows for the clock passing midnight between the calls.
    EXPECT_GE(end.GetValue() + 1, now.GetValue());
    CHVDateParts parts;
    endOfWeek.SplitParts(parts);
    // Weekdays count from Sunday as 0, so 6 is Saturday, the last day of the week.
    EXPECT_EQ(parts.m_nWeekday, 6);
    EXPECT_LE(endOfWeek.DaysSince(today), 6);
    EXPECT_NEAR(now.GetValue(), CHVBaseDateTime::kUnixEpochValue + time(nullptr), 2);
}

}  // namespace
