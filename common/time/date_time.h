#pragma once
// Dates and times: one value type, the seconds since 0000-01-01 00:00:00 of
// the proleptic Gregorian calendar (year 0 exists and is a leap year) kept as
// a double, plus a set flag. An unset value always holds 0. Valid set values
// run from 0001-01-01 00:00:00 to 9999-12-31 23:59:59; arithmetic that leaves
// that range, a failed setter and a failed parse all leave the value unset.
//
//     CHVDate due(2004, 2, 29);
//     due.AddYears(1);             // 29 February 2005 does not exist: unset
//     CHVDateTime now(CHVBaseDateTime::kKindNow);   // UTC
//     CNBString text;
//     now.FormatLocalDateTime(text, false, false);  // "2/3/2001 4:05 PM"
//
// CHVDate is a date at midnight without a time zone; CHVDateTime is a UTC
// date and time, turned into local time (the system's time-zone database) only
// for display and for the calendar shortcuts filters use. Display texts and
// lenient parsing follow the Windows-style pictures of CHVDateSettings.

#include <cstdint>
#include <ctime>
#include <memory>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"

class CNBReqBuffer;

// The broken-down form of a value.
struct CHVDateParts {
    int32_t m_nSecond = 0;     // 0-59
    int32_t m_nMinute = 0;     // 0-59
    int32_t m_nHour = 0;       // 0-23
    int32_t m_nDay = 0;        // 1-31
    int32_t m_nMonth = 0;      // 0-11
    int32_t m_nYear = 0;       // full year
    int32_t m_nWeekday = 0;    // 0-6, Sunday 0
    int32_t m_nDayOfYear = 0;  // 1-366
};

// Calendar shortcuts of filters, on the local calendar.
enum class HVCalendarPoint : int32_t {
    kStartOfToday,
    kEndOfToday,
    kStartOfYesterday,
    kEndOfYesterday,
    kStartOfThisWeek,
    kEndOfThisWeek,
    kStartOfLastWeek,
    kEndOfLastWeek,
    kStartOfThisMonth,
    kEndOfThisMonth,
    kStartOfLastMonth,
    kEndOfLastMonth,
    kStartOfThisYear,
    kEndOfThisYear,
    kStartOfLastYear,
    kEndOfLastYear,
};

class CHVBaseDateTime {
public:
    static constexpr double kMinValue = 31622400.0;           // 0001-01-01 00:00:00
    static constexpr double kMaxValue = 315569519999.0;       // 9999-12-31 23:59:59
    static constexpr double kMaxDateValue = 315569433600.0;   // 9999-12-31 00:00:00
    static constexpr double kUnixEpochValue = 62167219200.0;  // 1970-01-01
    static constexpr double kMacEpochValue = 60084374400.0;   // 1904-01-01
    static constexpr int32_t kSecondsPerDay = 86400;
    // Set byte and double.
    static constexpr int32_t kWireBytes = 9;

    // Constructor kinds.
    static constexpr int32_t kKindToday = 1;
    static constexpr int32_t kKindNow = 2;
    static constexpr int32_t kKindMinDate = 3;
    static constexpr int32_t kKindMaxDate = 4;

    CHVBaseDateTime() = default;
    CHVBaseDateTime(const CHVBaseDateTime&) = default;
    CHVBaseDateTime& operator=(const CHVBaseDateTime&) = default;
    virtual ~CHVBaseDateTime() = default;

    // Set byte, then the little-endian double. A value read that is not a
    // valid set value (out of range, not a number) becomes unset and the read
    // answers false, as does a message too short to hold one.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    template <class Ar>
    void Members(Ar& ar) {
        ar.Byte(m_bSet);
        ar.Double(m_dValue);
    }

    // Setters make the value unset first and set it only from valid parts.
    bool SetDateAndSeconds(int16_t year, int16_t month, int16_t day, int32_t seconds);
    // Negative parts are invalid.
    bool SetDateTime(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                     int16_t second);
    void SetMinDate();
    // 9999-12-31 00:00:00.
    void SetMaxDate();
    bool IsMaxDate() const { return m_bSet && m_dValue == kMaxDateValue; }
    void Clear();
    void Assign(const CHVBaseDateTime& other) { *this = other; }
    // "yyyymmddhh:mm:ss"; 16 blanks (or a null text) are a valid unset value.
    bool SetFromStorageText(const char* text, bool withTime);
    // Seconds since 1904-01-01; all bits set means "no date" (unset, true).
    bool SetFromMacSeconds(uint32_t seconds);
    // Lenient parse by the date settings; flag kParseDateOnly drops the time.
    bool ParseText(int32_t flags, const char* text);
    static constexpr int32_t kParseDateOnly = 2;

    bool IsSet() const { return m_bSet; }
    double GetValue() const { return m_dValue; }
    // Whole days since 0000-01-01; 0 when unset.
    int32_t GetDayNumber() const;
    bool SplitParts(CHVDateParts& parts) const;
    int32_t GetDay() const;
    // 1-12.
    int32_t GetMonth() const;
    int32_t GetYear() const;
    int32_t GetSecondsOfDay() const;
    // Seconds since 1970-01-01 00:00:00; -1 for a value before 1970 and unset.
    time_t ToTimeT() const;

    // -1, 0 or 1; an unset value sorts before a set one. Without the time
    // flag two values compare by day.
    int32_t Compare(const CHVBaseDateTime& other, bool withTime) const;
    bool IsEarlier(const CHVBaseDateTime& other) const { return Compare(other, true) < 0; }
    bool IsLater(const CHVBaseDateTime& other) const { return Compare(other, true) > 0; }
    bool IsLaterDay(const CHVBaseDateTime& other) const { return Compare(other, false) > 0; }
    bool IsEarlierDay(const CHVBaseDateTime& other) const { return Compare(other, false) < 0; }
    bool IsSameDay(const CHVBaseDateTime& other) const { return Compare(other, false) == 0; }
    bool IsDifferentDay(const CHVBaseDateTime& other) const { return Compare(other, false) != 0; }
    bool IsSameOrLaterDay(const CHVBaseDateTime& other) const { return Compare(other, false) >= 0; }
    bool IsSameOrEarlierDay(const CHVBaseDateTime& other) const {
        return Compare(other, false) <= 0;
    }
    // Whole days from the other value to this one, truncated toward zero.
    int32_t DaysSince(const CHVBaseDateTime& other) const;

    // Changes do nothing on an unset value; a result out of range unsets it.
    void AddSeconds(double count, double unit);
    void AddDays(int32_t n) { AddSeconds(n, kSecondsPerDay); }
    void AddWeeks(int32_t n) { AddSeconds(7.0 * n, kSecondsPerDay); }
    // The same day and time n months on, or the month's last day when shorter.
    void AddMonths(int32_t n);
    // Unset when the same day does not exist n years on (29 February).
    void AddYears(int32_t n);
    void StripTime();
    // Midnight of the Sunday of its week.
    void SetToStartOfWeek();
    void SetToStartOfMonth();

    // Texts answer false and the unset form for an unset value.
    bool GetStorageText(CNBString& text) const;
    bool GetDateStorageText(CNBString& text) const;
    // "Mon, 5 Jan 2004 09:03:07 GMT" of the value as it is.
    bool GetRFC822Text(CNBString& text) const;
    // No time-zone conversion. Years up to 1600 show the date as "m/d/yyyy".
    bool FormatForDisplay(CNBString& text, bool withDate, bool withTime, bool longDate,
                          bool withSeconds, bool use24Hour) const;

    static bool IsLeapYear(int32_t year);
    // 0 for a month outside 1-12.
    static int32_t DaysInMonth(int32_t year, int32_t month);
    // Days since 0000-01-01 of a date; the parts are not checked.
    static int64_t DayNumberOf(int32_t year, int32_t month, int32_t day);

protected:
    // Takes a candidate value, or becomes unset when it is not a valid one.
    void SetValueChecked(double value);
    // SetDateTime without the 16-bit cut, for parts computed here.
    bool SetParts(int64_t year, int64_t month, int64_t day, int64_t seconds);

    double m_dValue = 0.0;
    bool m_bSet = false;
};

class CHVDate : public CHVBaseDateTime {
public:
    CHVDate() = default;
    CHVDate(const CHVBaseDateTime& other) : CHVBaseDateTime(other) {}  // NOLINT: copies any
    CHVDate(int16_t year, int16_t month, int16_t day) { SetDate(year, month, day); }
    // kKindToday or kKindNow: today; kKindMinDate, kKindMaxDate; others unset.
    explicit CHVDate(int32_t kind);

    using CHVBaseDateTime::ParseText;
    bool SetDate(int16_t year, int16_t month, int16_t day);
    void AssignDateOf(const CHVBaseDateTime& other);
    // Date only (kParseDateOnly).
    bool ParseText(const char* text) { return CHVBaseDateTime::ParseText(kParseDateOnly, text); }

    // The local calendar at `now`; unset when the local time cannot be read.
    // End points are the last day of their span.
    bool SetCalendarPoint(HVCalendarPoint point, time_t now);
    bool SetToday();
    bool SetYesterday();
    bool SetStartOfThisWeek();
    bool SetEndOfThisWeek();
    bool SetStartOfLastWeek();
    bool SetEndOfLastWeek();
    bool SetStartOfThisMonth();
    bool SetEndOfThisMonth();
    bool SetStartOfLastMonth();
    bool SetEndOfLastMonth();
    bool SetStartOfThisYear();
    bool SetEndOfThisYear();
    bool SetStartOfLastYear();
    bool SetEndOfLastYear();
};

class CHVDateTime : public CHVBaseDateTime {
public:
    CHVDateTime() = default;
    CHVDateTime(const CHVBaseDateTime& other) : CHVBaseDateTime(other) {}  // NOLINT: copies any
    // kKindToday or kKindNow: now (UTC); kKindMinDate, kKindMaxDate; others unset.
    explicit CHVDateTime(int32_t kind);

    void SetNow();
    // Date and time by the date settings; any failure gives unset and false.
    bool ParseLocaleText(const char* text);

    int32_t GetHour() const;
    int32_t GetMinute() const;
    int32_t GetSecond() const;
    // 0 when either value is unset.
    double SecondsSince(const CHVBaseDateTime& other) const;
    double MinutesSince(const CHVBaseDateTime& other) const { return SecondsSince(other) / 60; }

    void AddSecondsCount(double n) { AddSeconds(n, 1); }
    void AddMinutes(double n) { AddSeconds(n, 60); }
    void AddHours(double n) { AddSeconds(n, 3600); }

    // "yyyy-mm-ddThh:mm:ss-00:00" of the UTC value; 19 blanks when unset.
    bool GetXmlText(CNBString& text) const;

    // The value as it is (UTC): short date; time; short date and time.
    bool FormatDate(CNBString& text) const;
    bool FormatTime(CNBString& text, bool withSeconds, bool use24Hour) const;
    bool FormatDateTime(CNBString& text, bool withSeconds, bool use24Hour) const;
    // The same after ToLocal.
    bool FormatLocal(CNBString& text, bool withDate, bool withTime, bool longDate, bool withSeconds,
                     bool use24Hour) const;
    bool FormatLocalDate(CNBString& text) const;
    bool FormatLocalTime(CNBString& text, bool withSeconds, bool use24Hour) const;
    bool FormatLocalDateTime(CNBString& text, bool withSeconds, bool use24Hour) const;
    bool FormatLocalLongDateTime(CNBString& text, bool withSeconds, bool use24Hour) const;
    // A copy moved by offsetSeconds, formatted without time-zone conversion.
    bool FormatWithOffset(CNBString& text, int32_t offsetSeconds, bool withDate, bool withTime,
                          bool longDate, bool withSeconds, bool use24Hour) const;
    bool FormatDateTimeWithOffset(CNBString& text, int32_t offsetSeconds, bool withSeconds,
                                  bool use24Hour) const;

    // This UTC value as local time; an unset value gives an unset target.
    void ToLocal(CHVBaseDateTime& target) const;
    // This value becomes the UTC time of a local value. A local time that
    // occurs twice (autumn) is taken as standard time; one that does not
    // exist (spring) is read with the offset in force before the gap.
    void FromLocal(const CHVBaseDateTime& local);
    void AssignFromLocal(const CHVBaseDateTime& local) { FromLocal(local); }
    bool SetFromLocalMacSeconds(uint32_t seconds);
    int32_t GetLocalDay() const;
    int32_t GetLocalMonth() const;
    int32_t GetLocalYear() const;
    int32_t GetLocalHour() const;
    int32_t GetLocalMinute() const;
    int32_t GetLocalSecond() const;

    // Local midnights converted to UTC; an end point is the UTC time one
    // second before the next span's local midnight, so spans stay whole
    // across daylight-saving changes. Unset when local time cannot be read.
    bool SetCalendarPoint(HVCalendarPoint point, time_t now);
    bool SetStartOfToday();
    bool SetEndOfToday();
    bool SetStartOfYesterday();
    bool SetEndOfYesterday();
    bool SetStartOfThisWeek();
    bool SetEndOfThisWeek();
    bool SetStartOfLastWeek();
    bool SetEndOfLastWeek();
    bool SetStartOfThisMonth();
    bool SetEndOfThisMonth();
    bool SetStartOfLastMonth();
    bool SetEndOfLastMonth();
    bool SetStartOfThisYear();
    bool SetStartOfLastYear();
    bool SetEndOfLastYear();

private:
    CHVBaseDateTime LocalCopy() const;
};

// Owns its date-times.
class CHVDateTimeList : public CHVGrowList {
public:
    CHVDateTimeList() = default;
    ~CHVDateTimeList() override;
    CHVDateTimeList(const CHVDateTimeList&) = delete;
    CHVDateTimeList& operator=(const CHVDateTimeList&) = delete;

    // Ownership passes to the list; false for null.
    bool Add(CHVDateTime* dateTime);
    CHVDateTime* GetAt(ArrayIndexT index) const { return PtrAt<CHVDateTime>(index); }
    void DeleteAll();

    // int32 count, then each date-time; a missing list is the count -1 alone.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CHVDateTimeList* list, CNBReqBuffer& buffer);
    // Appends what it reads. False for -1, and for a count that is negative or
    // more than the rest of the message can hold: nothing is created then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

// A null pointer first, then CHVBaseDateTime::Compare.
int32_t CompareDateTimes(const CHVBaseDateTime* a, const CHVBaseDateTime* b, bool withTime);
// For USortedList::SortBy: list values holding date-time pointers; a non-null
// userData means with time.
int32_t CompareDateTimesAlt(ListValue a, ListValue b, void* userData);

// Whole hours (truncated) by which UTC is ahead of local time now.
int16_t GetUtcOffsetHours();

// The date and time pictures of the user's locale, Windows-style: d dd ddd
// dddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, 'quoted text'.
struct CHVDateSettings {
    CNBString m_strShortDate = "M/d/yyyy";
    CNBString m_strLongDate = "dddd, MMMM dd, yyyy";
    CNBString m_strTime = "h:mm:ss tt";
    // Order of a numeric date: "0" month-day-year, "1" day-month-year, "2" year-month-day.
    CNBString m_strDateOrder = "0";
    CNBString m_strAM = "AM";
    CNBString m_strPM = "PM";
    CNBString m_astrMonthNames[12] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
    CNBString m_astrMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    CNBString m_astrDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
    CNBString m_astrDayAbbreviations[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Two-digit years read as the century that ends at this year.
    int32_t m_nTwoDigitYearMax = 2029;
};

// The process-wide settings, United States English until set. Readers keep
// the snapshot they got while the setter replaces it.
std::shared_ptr<const CHVDateSettings> GetDateSettings();
void SetDateSettings(const CHVDateSettings& settings);

// Whether a date written in the short picture reads back as itself; on a
// mismatch false and the message naming the date order and the picture.
bool CheckShortDateConfiguration(CNBString& text);
