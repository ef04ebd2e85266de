/*
 * Checks how date values are written for display, how typed text is parsed, and how a mismatched
 * short date setting is reported. The tests share one piece of state, the process-wide date
 * settings: they install a CHVDateSettings, then format or parse against it, so the settings have
 * to be in place before the call under test. Show turns a value into display text, and Parsed
 * turns typed text into the fixed storage form, so tables of plain strings can state the expected
 * results. Texts without a year are compared with the current local year, which ties those rows to
 * the system clock.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/nb_string.h"
#include "common/time/date_test_support.h"
#include "common/time/date_time.h"

namespace {

// Each test starts from United States English and leaves it so.
class CHVDateTimeFormatTest : public testing::Test {
protected:
    // Default-constructed settings are the English ones. TearDown runs after a failed expectation
    // too, so a test may switch settings midway without restoring them.
    void SetUp() override { SetDateSettings(CHVDateSettings()); }
    void TearDown() override { SetDateSettings(CHVDateSettings()); }

    // Only the pictures, the date order and the names are replaced. AM, PM and the two-digit year
    // limit of 2029 keep their defaults, which is why "03.02.01" reads as 2001 under these
    // settings.
    static CHVDateSettings German() {
        CHVDateSettings s;
        s.m_strShortDate = "dd.MM.yyyy";
        s.m_strLongDate = "dddd, d. MMMM yyyy";
        s.m_strTime = "HH:mm:ss";
        // Day first, in step with the dd.MM.yyyy picture. With the default "0" a shown 07.03.2004
        // would read back as 3 July.
        s.m_strDateOrder = "1";
        const char* months[12] = {"Januar",    "Februar", "M\xe4rz",  "April",
                                  "Mai",       "Juni",    "Juli",     "August",
                                  "September", "Oktober", "November", "Dezember"};
        const char* days[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                               "Donnerstag", "Freitag", "Samstag"};
        for (int i = 0; i < 12; ++i) {
            s.m_astrMonthNames[i] = months[i];
            // Cuts by bytes, which equals letters here because the umlaut in "M\xe4rz" is a single
            // Windows-1252 byte. Every name has at least three bytes, so the count never runs past
            // its end.
            s.m_astrMonthAbbreviations[i] = std::string(months[i], 3).c_str();
        }
        for (int i = 0; i < 7; ++i) {
            s.m_astrDayNames[i] = days[i];
            s.m_astrDayAbbreviations[i] = std::string(days[i], 2).c_str();
        }
        return s;
    }
};

// Returns the display text alone and drops the bool. The text starts as "stale", so a call that
// should yield an empty text but leaves its target alone does not pass.
std::string Show(const CHVBaseDateTime& v, bool date, bool time, bool longDate, bool seconds,
                 bool h24) {
    CNBString text("stale");
    v.FormatForDisplay(text, date, time, longDate, seconds, h24);
    return text.GetText();
}

TEST_F(CHVDateTimeFormatTest, UnitedStatesPictures) {
    const CHVDateTime v = At(2001, 2, 3, 16, 5, 9);
    // All rows but the empty one use the pictures "M/d/yyyy", "dddd, MMMM dd, yyyy" and "h:mm:ss
    // tt". Without seconds the ":ss" goes together with its colon. The 24-hour flag drops the "tt"
    // and turns hour 4 into 16, although the picture says h.
    struct Case {
        bool date, time, longDate, seconds, h24;
        const char* expected;
    } cases[] = {
        {true, false, false, false, false, "2/3/2001"},
        {true, false, true, false, false, "Saturday, February 03, 2001"},
        {false, true, false, false, false, "4:05 PM"},
        {false, true, false, true, false, "4:05:09 PM"},
        {false, true, false, false, true, "16:05"},
        {false, true, false, true, true, "16:05:09"},
        {true, true, false, false, false, "2/3/2001 4:05 PM"},
        {true, true, true, true, false, "Saturday, February 03, 2001 4:05:09 PM"},
        {false, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(v, c.date, c.time, c.longDate, c.seconds, c.h24), c.expected);
    }
    // Hours 0 and 12 both show as 12 on the 12-hour clock, so only the marker tells 0:07 from
    // 12:07.
    EXPECT_EQ(Show(At(2001, 2, 3, 0, 7), false, true, false, false, false), "12:07 AM");
    EXPECT_EQ(Show(At(2001, 2, 3, 12, 7), false, true, false, false, false), "12:07 PM");
    // An unset value gives an empty text even with both date and time asked for, and FormatDate
    // also answers false.
    EXPECT_EQ(Show(CHVDateTime(), true, true, false, false, false), "");
    CNBString text;
    EXPECT_FALSE(CHVDateTime().FormatDate(text));
}

// Up to 1600 the date ignores both pictures, so the long form of 1600-12-31 is still 12/31/1600
// and year 1 is written without padding. The time part keeps following its own picture.
TEST_F(CHVDateTimeFormatTest, YearsUpTo1600AreWrittenPlain) {
    EXPECT_EQ(Show(At(1500, 7, 4, 9, 3), true, true, false, false, false), "7/4/1500 9:03 AM");
    EXPECT_EQ(Show(At(1600, 12, 31), true, false, true, false, false), "12/31/1600");
    EXPECT_EQ(Show(At(1, 1, 1), true, false, false, false, false), "1/1/1");
    SetDateSettings(German());
    // The German picture is passed over for 1500, and 1601 is the first year that follows it.
    EXPECT_EQ(Show(At(1500, 7, 4), true, false, false, false, false), "7/4/1500");
    EXPECT_EQ(Show(At(1601, 1, 1), true, false, false, false, false), "01.01.1601");
}

TEST_F(CHVDateTimeFormatTest, OtherPicturesAndQuotedText) {
    SetDateSettings(German());
    const CHVDateTime v = At(2004, 3, 7, 16, 5, 9);
    EXPECT_EQ(Show(v, true, true, false, false, false), "07.03.2004 16:05");
    EXPECT_EQ(Show(v, true, false, true, false, false), "Sonntag, 7. M\xe4rz 2004");

    CHVDateSettings s;
    // A doubled quote stands for one apostrophe, both outside quoted text (''yy gives '04) and
    // inside it ('o''clock' gives o'clock). Letters within quotes are copied, so the d in 'of' and
    // 'Day' style text is not taken for a day field.
    s.m_strShortDate = "'Day' d 'of' MMM, ''yy (ddd) gg";
    s.m_strTime = "tt h 'o''clock' mm:ss";
    SetDateSettings(s);
    EXPECT_EQ(Show(v, true, false, false, false, false), "Day 7 of Mar, '04 (Sun) A.D.");
    EXPECT_EQ(Show(v, false, true, false, true, false), "PM 4 o'clock 05:09");
    // A marker that leads the picture takes the text after it along.
    EXPECT_EQ(Show(v, false, true, false, false, true), "16 o'clock 05");
    // A single t writes just the first letter of the marker, and hh pads the hour 8 to 08.
    s.m_strTime = "hh:mm:ss t";
    SetDateSettings(s);
    EXPECT_EQ(Show(At(2004, 3, 7, 8, 5, 9), false, true, false, true, false), "08:05:09 A");
}

// An hour added to 23:30 on 5 January carries into the next day, giving 1/6/2004 0:30, and minus
// 86400 seconds gives the day before. The last check shows that v itself still reads 11:30:00 PM.
TEST_F(CHVDateTimeFormatTest, OffsetFormsMoveACopy) {
    const CHVDateTime v = At(2004, 1, 5, 23, 30);
    CNBString text;
    EXPECT_TRUE(v.FormatDateTimeWithOffset(text, 3600, false, true));
    EXPECT_STREQ(text.GetText(), "1/6/2004 0:30");
    EXPECT_TRUE(v.FormatWithOffset(text, -86400, true, false, true, false, false));
    EXPECT_STREQ(text.GetText(), "Sunday, January 04, 2004");
    EXPECT_TRUE(v.FormatTime(text, true, false));
    EXPECT_STREQ(text.GetText(), "11:30:00 PM");
}

// The year that parsing fills in when the text has none, taken from the local calendar. tm_year
// counts from 1900.
int32_t ThisYear() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Gives the storage text of a successful parse, such as "2001020316:05:09" for 16:05:09 on 3
// February 2001, or a word for failure.
std::string Parsed(const char* text, int32_t flags = 0) {
    CHVBaseDateTime v;
    // Starts from a set value, so a failed parse that forgot to unset its target would be noticed.
    v.SetMaxDate();
    bool ok = v.ParseText(flags, text);
    // The returned bool and the set flag must agree. A null text is replaced in the message
    // because streaming a null char pointer is undefined.
    EXPECT_EQ(ok, v.IsSet()) << (text ? text : "null");
    if (!ok) {
        // An unset value must hold 0, since comparison relies on it; a leftover number gets its
        // own word.
        return v.GetValue() == 0 ? "fail" : "fail with a value";
    }
    CNBString storage;
    v.GetStorageText(storage);
    return storage.GetText();
}

// With the limit at 2029, short years fall in 1930 to 2029: 29 reads as 2029, 30 as 1930 and 0 as
// 2000. Four typed digits are taken as they are, so 0099 is the year 99. Numbers are read month
// first, except where the first cannot be a month, as in 13/2/2001.
TEST_F(CHVDateTimeFormatTest, LenientParsing) {
    const std::string year = std::to_string(ThisYear());
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"2/3/2001", "2001020300:00:00"},
        {"  02/03/2001 16:05:09 ", "2001020316:05:09"},
        {"2-3-2001", "2001020300:00:00"},
        {"2001-02-03", "2001020300:00:00"},
        {"2/3/01", "2001020300:00:00"},
        {"2/3/29", "2029020300:00:00"},
        {"2/3/30", "1930020300:00:00"},
        {"2/3/99", "1999020300:00:00"},
        {"2/3/0", "2000020300:00:00"},
        {"2/3/0099", "0099020300:00:00"},
        {"13/2/2001", "2001021300:00:00"},  // typed day first
        {"2/3", year + "020300:00:00"},
        {"2/2001", "2001020100:00:00"},
        {"Feb 3, 2001", "2001020300:00:00"},
        {"3 february 2001", "2001020300:00:00"},
        {"FEBRUARY 3 01", "2001020300:00:00"},
        {"Saturday, February 03, 2001", "2001020300:00:00"},
        {"Sat Feb 3 2001 4:05 PM", "2001020316:05:00"},
        {"Feb. 2001", "2001020100:00:00"},
        {"Feb 3", year + "020300:00:00"},
        {"2/3/2001 4:05 PM", "2001020316:05:00"},
        {"2/3/2001 4:05:09 pm", "2001020316:05:09"},
        {"2/3/2001 12:00 AM", "2001020300:00:00"},
        {"2/3/2001 12:30 PM", "2001020312:30:00"},
        {"2/3/2001 4 PM", "2001020316:00:00"},
        {"2/3/2001 4:05 p", "2001020316:05:00"},
        {"2/3/2001 0:00 AM", "2001020300:00:00"},
        {"16:05 2/3/2001", "2001020316:05:00"},
        {"2/29/2004", "2004022900:00:00"},
        // Refused.
        {"", "fail"},
        {"   ", "fail"},
        {"hello", "fail"},
        {"16:05", "fail"},  // a time without a date
        {"2001", "fail"},
        {"2/30/2001", "fail"},
        {"2/29/2001", "fail"},
        {"13/13/2001", "fail"},
        {"0/3/2001", "fail"},
        {"2/3/10000", "fail"},
        {"1/2/3/4", "fail"},
        {"2/3/2001 xyz", "fail"},
        {"2/3/2001 +5", "fail"},
        {"Feb Mar 3 2001", "fail"},
        {"Sept 3 2001", "fail"},
        {"Feb 3 4 2001", "fail"},
        {"2/3/2001 13:00 PM", "fail"},
        {"2/3/2001 24:00", "fail"},
        {"2/3/2001 10:60", "fail"},
        {"2/3/2001 10:30:60", "fail"},
        {"2/3/2001 10:30:15:20", "fail"},
        {"2/3/2001 10: PM", "fail"},
        {"2/3/2001 4:05 PM PM", "fail"},
        {"2/3/2001 1:00 2:00", "fail"},
        {"PM 2/3/2001", "fail"},
        {"1234567890/1/1", "fail"},
        {"2/3/65537", "fail"},  // no 16-bit wrap into range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parsed(c.text), c.expected) << "'" << c.text << "'";
    }
    // Null stays out of the table, whose failure message streams the text itself.
    EXPECT_EQ(Parsed(nullptr), "fail");
}

TEST_F(CHVDateTimeFormatTest, DateOnlyAndOtherOrders) {
    EXPECT_EQ(Parsed("2/3/2001 16:05", CHVBaseDateTime::kParseDateOnly), "2001020300:00:00");
    // The time is dropped only after it has been checked, so an impossible hour still fails the
    // whole text.
    EXPECT_EQ(Parsed("2/3/2001 25:00", CHVBaseDateTime::kParseDateOnly), "fail");
    CHVDate d;
    EXPECT_TRUE(d.ParseText("2/3/2001 4:05 PM"));
    EXPECT_EQ(d.GetSecondsOfDay(), 0);
    CHVDateTime t;
    EXPECT_TRUE(t.ParseLocaleText("2/3/2001 4:05 PM"));
    EXPECT_EQ(t.GetHour(), 16);
    // The variable still holds the value parsed just before, so this also shows that failure
    // clears it.
    EXPECT_FALSE(t.ParseLocaleText("not a date"));
    EXPECT_FALSE(t.IsSet());

    SetDateSettings(German());
    EXPECT_EQ(Parsed("3.2.2001"), "2001020300:00:00");
    EXPECT_EQ(Parsed("03.02.01 16:05:09"), "2001020316:05:09");
    EXPECT_EQ(Parsed("3. M\xc4RZ 2004"), "2004030300:00:00");  // upper-case Windows-1252
    EXPECT_EQ(Parsed("Sonntag, 7. M\xe4rz 2004"), "2004030700:00:00");
    // Day first would make 13 the month, so the two numbers trade places and give 13 February.
    EXPECT_EQ(Parsed("2/13/2001"), "2001021300:00:00");

    CHVDateSettings ymd;
    ymd.m_strDateOrder = "2";
    // Moves the window to 1950 to 2049, so 49 reads as 2049 and 50 as 1950.
    ymd.m_nTwoDigitYearMax = 2049;
    SetDateSettings(ymd);
    EXPECT_EQ(Parsed("01/02/03"), "2001020300:00:00");
    EXPECT_EQ(Parsed("49/2/3"), "2049020300:00:00");
    EXPECT_EQ(Parsed("50 Feb 3"), "1950020300:00:00");
    EXPECT_EQ(Parsed("2/3/2001"), "2001020300:00:00");  // a full year at the end still reads
}

// Display and parsing must be inverse under each set of pictures, in both short and long form.
// Seconds have to be shown, because the comparison is exact to the second.
TEST_F(CHVDateTimeFormatTest, WhatIsShownReadsBack) {
    // The first entry stays at the defaults, so English settings take part as well.
    CHVDateSettings pictures[3];
    pictures[1] = German();
    pictures[2].m_strShortDate = "yyyy-MM-dd";
    pictures[2].m_strDateOrder = "2";
    pictures[2].m_strTime = "HH:mm:ss";
    // Covers a 24-hour value, the first second after midnight (12:00:01 AM), the hour after noon,
    // the last year of the two-digit window and the largest valid value.
    const CHVDateTime values[] = {At(2001, 2, 3, 16, 5, 9), At(1999, 12, 31, 0, 0, 1),
                                  At(2029, 1, 12, 12, 59, 59), At(9999, 12, 31, 23, 59, 59)};
    for (const CHVDateSettings& s : pictures) {
        SetDateSettings(s);
        for (const CHVDateTime& v : values) {
            for (bool longDate : {false, true}) {
                CNBString text;
                v.FormatForDisplay(text, true, true, longDate, true, false);
                CHVDateTime back;
                EXPECT_TRUE(back.ParseLocaleText(text.GetText())) << text.GetText();
                EXPECT_EQ(back.Compare(v, true), 0) << text.GetText();
            }
        }
    }
}

TEST_F(CHVDateTimeFormatTest, ShortDateConfigurationCheck) {
    // On success the text is left alone, so a caller may look at it only after false.
    CNBString text("untouched");
    EXPECT_TRUE(CheckShortDateConfiguration(text));
    EXPECT_STREQ(text.GetText(), "untouched");
    SetDateSettings(German());
    EXPECT_TRUE(CheckShortDateConfiguration(text));

    CHVDateSettings mismatch;
    // Day first in the picture but month first in the order: 3 February would be written 3/2/2001
    // and read back as 2 March.
    mismatch.m_strShortDate = "d/M/yyyy";
    SetDateSettings(mismatch);
    EXPECT_FALSE(CheckShortDateConfiguration(text));
    EXPECT_STREQ(text.GetText(),
                 "There is a problem with the short date configuration.  The current iDate "
                 "registry value is set to 0 and the sShortDate registry value is set to "
                 "d/M/yyyy.  Please modify these values to correspond with each other.");

    // Without a year the date reads back in the current year, which is not 2001.
    mismatch.m_strShortDate = "M/d";
    SetDateSettings(mismatch);
    EXPECT_FALSE(CheckShortDateConfiguration(text));

    // The two settings are cut to 3 and 81 characters.
    mismatch.m_strDateOrder = "0123";
    mismatch.m_strShortDate = ("M/d/yyyy '" + std::string(120, 'x') + "'").c_str();
    SetDateSettings(mismatch);
    EXPECT_FALSE(CheckShortDateConfiguration(text));
    const std::string message = text.GetText();
    EXPECT_NE(message.find("set to 012 and"), std::string::npos);
    // The picture up to and including the quote takes 10 characters, which leaves 71 of the 120
    // x's within the limit of 81.
    EXPECT_NE(message.find("set to M/d/yyyy '" + std::string(71, 'x') + ".  Please"),
              std::string::npos);
    EXPECT_LE(message.size(), 300u);
}

}  // namespace
