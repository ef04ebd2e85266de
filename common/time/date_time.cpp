// Values, calendar arithmetic, storage texts, the wire form and the list.
// Local time lives in date_zone.cpp, display and parsing in date_format.cpp.

#include "common/time/date_time.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "common/req_buffer.h"

namespace {

// Counts for a common year, indexed by month minus one. The leap day is handled in DayNumberOf.
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Fixed English names, independent of the date settings. They are indexed by m_nWeekday, where
// Sunday is 0, and m_nMonth, where January is 0.
const char* const kRfcDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kRfcMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rounds down where C++ division rounds toward zero: -1 / 12 is 0, but here it gives -1. AddMonths
// needs that to go from January back to December of the year before.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsValidSetValue(double value) {
    // Written so that a NaN fails too.
    return value >= CHVBaseDateTime::kMinValue && value <= CHVBaseDateTime::kMaxValue;
}

// Position pattern of a storage text: D any digit, otherwise the highest digit
// allowed there, or the literal ':'.
constexpr char kStoragePattern[] = "DDDD1D3D2D:5D:5D";

// Reads 16 bytes without looking for an end, so the caller checks the length first. It is a coarse
// filter: month 19 and hour 29 fit the pattern and are refused later by the setters.
bool MatchesStoragePattern(const char* text) {
    for (int i = 0; i < 16; ++i) {
        char want = kStoragePattern[i];
        char c = text[i];
        if (want == ':') {
            if (c != ':') {
                return false;
            }
        } else if (c < '0' || c > (want == 'D' ? '9' : want)) {
            return false;
        }
    }
    return true;
}

// Expects digits already checked by the pattern. Four of them reach 9999 at most, which fits 16
// bits.
int16_t DigitsAt(const char* text, int position, int count) {
    int16_t v = 0;
    for (int i = 0; i < count; ++i) {
        v = static_cast<int16_t>(v * 10 + (text[position + i] - '0'));
    }
    return v;
}

}  // namespace

// --- Calendar -------------------------------------------------------------

bool CHVBaseDateTime::IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t CHVBaseDateTime::DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Has to come before the table lookup, which would otherwise read outside its twelve entries.
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The quotients count leap days including that of the year itself, so January and February of a
// leap year take one back. For 0001-01-01 the sum is 365 + 0 + 1 = 366, and 366 * 86400 is
// kMinValue. The month must be 1 to 12, because it indexes the table.
int64_t CHVBaseDateTime::DayNumberOf(int32_t year, int32_t month, int32_t day) {
    int64_t y = year;
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + day + kDaysBeforeMonth[month - 1];
    return IsLeapYear(year) && month <= 2 ? n - 1 : n;
}

// --- Setting --------------------------------------------------------------

void CHVBaseDateTime::Clear() {
    // The number goes back to 0 along with the flag, since Compare finds two unset values equal by
    // comparing both.
    m_dValue = 0.0;
    m_bSet = false;
}

// Results of arithmetic and values from outside pass through here, so a number out of range never
// stays behind with the flag set.
void CHVBaseDateTime::SetValueChecked(double value) {
    if (IsValidSetValue(value)) {
        m_dValue = value;
        m_bSet = true;
    } else {
        Clear();
    }
}

// Takes 64-bit parts so that a sum from AddMonths or AddYears cannot wrap into a valid year. The
// value is cleared first, so callers must read what they need from the old one beforehand.
bool CHVBaseDateTime::SetParts(int64_t year, int64_t month, int64_t day, int64_t seconds) {
    Clear();
    // The order matters: year and month are known to be in range before they are cut to 32 bits
    // for DaysInMonth.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(static_cast<int32_t>(year), static_cast<int32_t>(month)) || seconds < 0 ||
        seconds >= kSecondsPerDay) {
        return false;
    }
    int64_t days = DayNumberOf(static_cast<int32_t>(year), static_cast<int32_t>(month),
                               static_cast<int32_t>(day));
    // The product is formed in 64 bits, as the last valid day alone is over 315 thousand million
    // seconds. A double holds whole numbers of that size exactly.
    m_dValue = static_cast<double>(days * kSecondsPerDay + seconds);
    m_bSet = true;
    return true;
}

bool CHVBaseDateTime::SetDateAndSeconds(int16_t year, int16_t month, int16_t day, int32_t seconds) {
    return SetParts(year, month, day, seconds);
}

bool CHVBaseDateTime::SetDateTime(int16_t year, int16_t month, int16_t day, int16_t hour,
                                  int16_t minute, int16_t second) {
    // Each part is checked by itself because SetParts sees only the sum: 1:75 would pass there as
    // 2:15.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        Clear();
        return false;
    }
    return SetParts(year, month, day, hour * 3600 + minute * 60 + second);
}

void CHVBaseDateTime::SetMinDate() {
    SetParts(1, 1, 1, 0);
}

void CHVBaseDateTime::SetMaxDate() {
    SetParts(9999, 12, 31, 0);
}

// True means the text was acceptable, not that a date is set; null and blanks give true with an
// unset value. Text after the first 16 characters is ignored.
bool CHVBaseDateTime::SetFromStorageText(const char* text, bool withTime) {
    Clear();
    if (!text) {
        return true;
    }
    if (strnlen(text, 16) < 16) {
        return false;
    }
    if (std::strncmp(text, "                ", 16) == 0) {
        return true;
    }
    // The time digits are checked even when they are not wanted. "2001020329:00:00" passes without
    // time, since 29 fits the pattern, but fails with time because there is no hour 29.
    if (!MatchesStoragePattern(text)) {
        return false;
    }
    int16_t year = DigitsAt(text, 0, 4);
    int16_t month = DigitsAt(text, 4, 2);
    int16_t day = DigitsAt(text, 6, 2);
    if (!withTime) {
        return SetDateAndSeconds(year, month, day, 0);
    }
    return SetDateTime(year, month, day, DigitsAt(text, 8, 2), DigitsAt(text, 11, 2),
                       DigitsAt(text, 14, 2));
}

bool CHVBaseDateTime::SetFromMacSeconds(uint32_t seconds) {
    Clear();
    if (seconds == UINT32_MAX) {
        return true;
    }
    // The sum is a double, so large counts do not wrap at 32 bits.
    SetValueChecked(kMacEpochValue + seconds);
    return m_bSet;
}

// --- Reading --------------------------------------------------------------

int32_t CHVBaseDateTime::GetDayNumber() const {
    // The largest day number is 3652424, well within 32 bits. Set values start at 366, so 0 can
    // only mean unset.
    return m_bSet ? static_cast<int32_t>(std::floor(m_dValue / kSecondsPerDay)) : 0;
}

// Breaks the value down by finding the year, then the month, whose first day is the last one not
// after the day number. For 2001-02-03 the day number is 730884 and 1 January is 730851, so the
// day of the year is 34. The parts are reset first, so an unset value leaves them all 0.
bool CHVBaseDateTime::SplitParts(CHVDateParts& parts) const {
    parts = CHVDateParts();
    if (!m_bSet) {
        return false;
    }
    int64_t days = GetDayNumber();
    // Rounding down drops a fraction of a second and keeps the result below 86400.
    auto seconds = static_cast<int32_t>(std::floor(m_dValue - static_cast<double>(days) * 86400));
    // An estimate from the mean Gregorian year, then exact by the day numbers
    // of 1 January, so splitting is the true inverse of DayNumberOf.
    auto year = static_cast<int32_t>(days * 400 / 146097);
    // The two loops correct the estimate in either direction, so it only needs to be close.
    while (DayNumberOf(year + 1, 1, 1) <= days) {
        ++year;
    }
    while (DayNumberOf(year, 1, 1) > days) {
        --year;
    }
    int32_t dayOfYear = static_cast<int32_t>(days - DayNumberOf(year, 1, 1));
    int32_t month = 1;
    // Stops at December, since DayNumberOf must not be asked for month 13.
    while (month < 12 && DayNumberOf(year, month + 1, 1) <= days) {
        ++month;
    }
    parts.m_nYear = year;
    // Kept from 0 for the name tables. GetMonth and the numeric texts add 1.
    parts.m_nMonth = month - 1;
    parts.m_nDay = static_cast<int32_t>(days - DayNumberOf(year, month, 1)) + 1;
    parts.m_nDayOfYear = dayOfYear + 1;
    // Day 1 (0000-01-02) was a Sunday; set values start at day 366.
    parts.m_nWeekday = static_cast<int32_t>((days - 1) % 7);
    parts.m_nHour = seconds / 3600;
    parts.m_nMinute = seconds / 60 % 60;
    parts.m_nSecond = seconds % 60;
    return true;
}

int32_t CHVBaseDateTime::GetDay() const {
    CHVDateParts parts;
    return SplitParts(parts) ? parts.m_nDay : 0;
}

int32_t CHVBaseDateTime::GetMonth() const {
    CHVDateParts parts;
    return SplitParts(parts) ? parts.m_nMonth + 1 : 0;
}

int32_t CHVBaseDateTime::GetYear() const {
    CHVDateParts parts;
    return SplitParts(parts) ? parts.m_nYear : 0;
}

int32_t CHVBaseDateTime::GetSecondsOfDay() const {
    if (!m_bSet) {
        return 0;
    }
    return static_cast<int32_t>(
        std::floor(m_dValue - static_cast<double>(GetDayNumber()) * kSecondsPerDay));
}

time_t CHVBaseDateTime::ToTimeT() const {
    // The test comes before the subtraction, so dates before 1970 give -1 instead of other
    // negative numbers.
    if (!m_bSet || m_dValue < kUnixEpochValue) {
        return -1;
    }
    return static_cast<time_t>(m_dValue - kUnixEpochValue);
}

int32_t CHVBaseDateTime::Compare(const CHVBaseDateTime& other, bool withTime) const {
    // Covers two unset values too, since both hold 0. After this, an unset side means that the
    // other one is set.
    if (m_bSet == other.m_bSet && m_dValue == other.m_dValue) {
        return 0;
    }
    if (!m_bSet || !other.m_bSet) {
        return m_bSet ? 1 : -1;
    }
    if (withTime) {
        // Equal values have already returned, so there is no 0 case left here.
        return m_dValue > other.m_dValue ? 1 : -1;
    }
    int32_t a = GetDayNumber();
    int32_t b = other.GetDayNumber();
    return (a > b) - (a < b);
}

int32_t CHVBaseDateTime::DaysSince(const CHVBaseDateTime& other) const {
    if (!m_bSet || !other.m_bSet) {
        return 0;
    }
    // Counts full 24-hour spans, not calendar days: from 23:00 to 01:00 the next day is 0,
    // although IsLaterDay is true. 36 hours give 1, and minus 36 hours give -1.
    return static_cast<int32_t>(std::trunc((m_dValue - other.m_dValue) / kSecondsPerDay));
}

// --- Changing -------------------------------------------------------------

void CHVBaseDateTime::AddSeconds(double count, double unit) {
    if (m_bSet) {
        // Multiplied as doubles, since 30000 days are already more seconds than 32 bits hold.
        SetValueChecked(m_dValue + count * unit);
    }
}

// Counts months from 0 so that the year carry is a plain division: November (10) plus 3 is 13,
// which gives one year and month 2.
void CHVBaseDateTime::AddMonths(int32_t n) {
    CHVDateParts parts;
    if (!SplitParts(parts)) {
        return;
    }
    int64_t total = int64_t{parts.m_nMonth} + n;
    int64_t years = FloorDiv(total, 12);
    int64_t month = total - years * 12 + 1;
    int64_t year = parts.m_nYear + years;
    // Read before the loop, because SetParts clears the value on each attempt.
    int64_t seconds = GetSecondsOfDay();
    // Steps the day down until it exists: 31 January plus one month tries 31, 30 and 29, then
    // takes 28 in a common year. If the year is out of range every attempt fails, and the last one
    // leaves the value unset.
    for (int32_t day = parts.m_nDay; day > 0; --day) {
        if (SetParts(year, month, day, seconds)) {
            return;
        }
    }
}

void CHVBaseDateTime::AddYears(int32_t n) {
    CHVDateParts parts;
    if (SplitParts(parts)) {
        // The arguments are worked out before SetParts clears the value, so the time of day
        // survives.
        SetParts(int64_t{parts.m_nYear} + n, parts.m_nMonth + 1, parts.m_nDay, GetSecondsOfDay());
    }
}

void CHVBaseDateTime::StripTime() {
    if (m_bSet) {
        // Cannot unset a valid value, since the lower limit is itself a midnight.
        SetValueChecked(static_cast<double>(GetDayNumber()) * kSecondsPerDay);
    }
}

void CHVBaseDateTime::SetToStartOfWeek() {
    CHVDateParts parts;
    if (SplitParts(parts)) {
        // The Sunday before 0001-01-01 (a Monday) lies out of range: unset.
        SetValueChecked(static_cast<double>(GetDayNumber() - parts.m_nWeekday) * kSecondsPerDay);
    }
}

void CHVBaseDateTime::SetToStartOfMonth() {
    CHVDateParts parts;
    if (SplitParts(parts)) {
        SetParts(parts.m_nYear, parts.m_nMonth + 1, 1, 0);
    }
}

// --- Fixed texts ----------------------------------------------------------

bool CHVBaseDateTime::GetStorageText(CNBString& text) const {
    CHVDateParts p;
    if (!SplitParts(p)) {
        // The same 16 blanks that SetFromStorageText accepts as an unset value, so the two stay
        // inverse.
        text.Assign("                ");
        return false;
    }
    const int32_t twoDigits[] = {p.m_nMonth + 1, p.m_nDay, p.m_nHour, p.m_nMinute, p.m_nSecond};
    // The digit writer keeps only the low digits of a number, so anything wider than its columns
    // goes through Format instead.
    bool plain = p.m_nYear >= 0 && p.m_nYear <= 9999;
    for (int32_t part : twoDigits) {
        plain = plain && part >= 0 && part <= 99;
    }
    if (!plain) {
        text.Format(16, "%04d%02d%02d%02d:%02d:%02d", p.m_nYear, p.m_nMonth + 1, p.m_nDay,
                    p.m_nHour, p.m_nMinute, p.m_nSecond);
        return true;
    }
    // Every table write of a date comes here: the digits by hand, not by the formatter.
    char out[16];
    // Fills from the right, lowest digit first, which also pads: 3 in two columns becomes "03".
    auto put = [&out](int at, int32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out[at + i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, p.m_nYear, 4);
    put(4, twoDigits[0], 2);
    put(6, twoDigits[1], 2);
    put(8, twoDigits[2], 2);
    out[10] = ':';
    put(11, twoDigits[3], 2);
    out[13] = ':';
    put(14, twoDigits[4], 2);
    // The buffer has no terminating zero, so the length must be given.
    text.AssignBytes(out, 16);
    return true;
}

bool CHVBaseDateTime::GetDateStorageText(CNBString& text) const {
    CHVDateParts p;
    if (!SplitParts(p)) {
        // Unset gives an empty text here, not blanks as in GetStorageText.
        text.Empty();
        return false;
    }
    text.Format(8, "%04d%02d%02d", p.m_nYear, p.m_nMonth + 1, p.m_nDay);
    return true;
}

bool CHVBaseDateTime::GetRFC822Text(CNBString& text) const {
    CHVDateParts p;
    if (!SplitParts(p)) {
        text.Empty();
        return false;
    }
    // GMT is fixed text and nothing is converted, so the value must already be UTC. The day is not
    // padded.
    text.Format(32, "%s, %d %s %d %02d:%02d:%02d GMT", kRfcDayNames[p.m_nWeekday], p.m_nDay,
                kRfcMonthNames[p.m_nMonth], p.m_nYear, p.m_nHour, p.m_nMinute, p.m_nSecond);
    return true;
}

bool CHVDateTime::GetXmlText(CNBString& text) const {
    CHVDateParts p;
    if (!SplitParts(p)) {
        // The blanks cover date and time only; a set value is six characters longer because of the
        // "-00:00" at its end.
        text.Assign("                   ");
        return false;
    }
    text.Format(25, "%04d-%02d-%02dT%02d:%02d:%02d-00:00", p.m_nYear, p.m_nMonth + 1, p.m_nDay,
                p.m_nHour, p.m_nMinute, p.m_nSecond);
    return true;
}

// --- Wire form ------------------------------------------------------------

bool CHVBaseDateTime::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CHVBaseDateTime::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Asked before reading, since the read uses up the bytes being counted.
    bool whole = buffer.CanHold(1, kWireBytes);
    NBReadMembers(*this, buffer);
    if (!m_bSet) {
        // A peer may send a number along with a cleared flag; dropping it keeps unset values equal
        // to each other. This is a valid unset value, so the answer depends on the length alone.
        m_dValue = 0.0;
        return whole;
    }
    // A peer's value out of range would break splitting and arithmetic.
    SetValueChecked(m_dValue);
    return whole && m_bSet;
}

// --- CHVDate and CHVDateTime basics ---------------------------------------

CHVDate::CHVDate(int32_t kind) {
    if (kind == kKindToday || kind == kKindNow) {
        SetToday();
    } else if (kind == kKindMinDate) {
        SetMinDate();
    } else if (kind == kKindMaxDate) {
        SetMaxDate();
    }
}

bool CHVDate::SetDate(int16_t year, int16_t month, int16_t day) {
    return SetDateAndSeconds(year, month, day, 0);
}

void CHVDate::AssignDateOf(const CHVBaseDateTime& other) {
    // Keeps the day of the value as it stands, without converting to local time, so 23:30 UTC
    // stays on its UTC day.
    Assign(other);
    StripTime();
}

CHVDateTime::CHVDateTime(int32_t kind) {
    if (kind == kKindToday || kind == kKindNow) {
        SetNow();
    } else if (kind == kKindMinDate) {
        SetMinDate();
    } else if (kind == kKindMaxDate) {
        SetMaxDate();
    }
}

// Unset gives 0, the same as midnight, so callers who need the difference must ask IsSet.
int32_t CHVDateTime::GetHour() const {
    return GetSecondsOfDay() / 3600;
}

int32_t CHVDateTime::GetMinute() const {
    return GetSecondsOfDay() / 60 % 60;
}

int32_t CHVDateTime::GetSecond() const {
    return GetSecondsOfDay() % 60;
}

double CHVDateTime::SecondsSince(const CHVBaseDateTime& other) const {
    if (!m_bSet || !other.IsSet()) {
        return 0.0;
    }
    return m_dValue - other.GetValue();
}

// --- List and compare functions -------------------------------------------

CHVDateTimeList::~CHVDateTimeList() {
    DeleteAll();
}

// Ownership passes even on failure: an item that cannot be appended is deleted here, so the caller
// must not use or delete it after the call.
bool CHVDateTimeList::Add(CHVDateTime* dateTime) {
    if (!dateTime) {
        return false;
    }
    if (!AppendItem(reinterpret_cast<ListValue>(dateTime))) {
        delete dateTime;
        return false;
    }
    return true;
}

void CHVDateTimeList::DeleteAll() {
    // List positions run from 1 to GetCount(). The slots are removed only after the loop, which
    // still reads the pointers from them.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

bool CHVDateTimeList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CHVDateTime* item = GetAt(i);
        // A null slot still takes its place, so the count stays true.
        (item ? *item : CHVDateTime()).WriteToReqBuffer(buffer);
    }
    return true;
}

// Keeps a missing list apart from an empty one: null writes -1, which reads back as false, while
// an empty list writes 0 and reads back as true.
bool CHVDateTimeList::WriteToReqBuffer(const CHVDateTimeList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CHVDateTimeList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    // The count comes from the message, so it is checked against the remaining bytes, nine for
    // each item, before memory is reserved for it.
    if (count == -1 || !buffer.CanHold(count, CHVBaseDateTime::kWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CHVDateTime>();
        // The read stands left of the && so that it runs even after an earlier failure; otherwise
        // the remaining items would stay unread in the buffer.
        ok = item->ReadFromReqBuffer(buffer) && ok;
        // An item that failed to read is added as well, unset, so later items keep their
        // positions.
        Add(item.release());
    }
    return ok;
}

int32_t CompareDateTimes(const CHVBaseDateTime* a, const CHVBaseDateTime* b, bool withTime) {
    if (!a || !b) {
        // Gives -1 when only the first is null, 1 when only the second is, and 0 for two nulls.
        return (a != nullptr) - (b != nullptr);
    }
    return a->Compare(*b, withTime);
}

int32_t CompareDateTimesAlt(ListValue a, ListValue b, void* userData) {
    // Only whether userData is null matters; it is never read through.
    return CompareDateTimes(reinterpret_cast<const CHVBaseDateTime*>(a),
                            reinterpret_cast<const CHVBaseDateTime*>(b), userData != nullptr);
}
