// Local time: the system's time-zone database through localtime_r, which
// applies the daylight-saving rule in force at each date. The calendar
// shortcuts of filters are computed on the local calendar.

#include <cmath>
#include <ctime>

#include "common/time/date_time.h"

namespace {

// Dates before this year use the offset in force now, as the system did.
constexpr int32_t kZoneDatabaseFirstYear = 1601;

// The value counts seconds, and the floor puts a fraction into the second that holds it, before
// 1970 too: half a second before the epoch gives -1, where a plain cast would give 0.
int64_t UnixSecondsOf(double value) {
    return static_cast<int64_t>(std::floor(value - CHVBaseDateTime::kUnixEpochValue));
}

// Local minus UTC, in seconds, at an instant.
bool OffsetAt(int64_t unixSeconds, int32_t& offset, bool* isDst = nullptr) {
    // On failure neither offset nor isDst is written, so callers must look at the result before
    // they use them.
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (!localtime_r(&t, &local)) {
        return false;
    }
    // tm_gmtoff is positive east of Greenwich: 3600 for Berlin in winter, -18000 for New York in
    // winter.
    offset = static_cast<int32_t>(local.tm_gmtoff);
    if (isDst) {
        *isDst = local.tm_isdst > 0;
    }
    return true;
}

// The fallback of both conversions, for dates before the zone database and for instants that
// localtime_r cannot break down.
bool CurrentOffset(int32_t& offset) {
    return OffsetAt(time(nullptr), offset);
}

// The offset that turns a local wall-clock time into UTC. Offsets a day before
// and after bracket any change of offset near the time; each is tried, and
// a time that exists twice is taken as standard time, one that does not
// exist with the offset in force before it.
bool OffsetForLocal(double localValue, int32_t& offset) {
    // The wall-clock reading is counted here as if it were UTC, so it misses the true instant by
    // the unknown offset. Probing a full day to each side is wide enough to land on both sides of
    // a change near that time.
    int64_t wall = UnixSecondsOf(localValue);
    int32_t early = 0;
    int32_t late = 0;
    if (!OffsetAt(wall - 86400, early) || !OffsetAt(wall + 86400, late)) {
        return false;
    }
    bool dstEarly = false;
    bool dstLate = false;
    int32_t actual = 0;
    // A candidate offset holds only if the instant it yields really has that offset. Berlin,
    // 2004-10-31 02:30: early is 7200 and gives 00:30 UTC, late is 3600 and gives 01:30 UTC, and
    // both hold, so the time exists twice. On 2004-03-28 at 02:30 the candidates give 01:30 UTC,
    // already at 7200, and 00:30 UTC, still at 3600, so neither holds.
    bool validEarly = OffsetAt(wall - early, actual, &dstEarly) && actual == early;
    bool validLate = OffsetAt(wall - late, actual, &dstLate) && actual == late;
    if (validEarly && validLate && early != late) {
        if (dstEarly != dstLate) {
            offset = dstEarly ? late : early;
        } else {
            // Both readings carry the same daylight-saving flag, so the flag cannot decide. UTC is
            // wall time minus offset, hence the smaller offset gives the later instant.
            offset = early < late ? early : late;  // the later instant
        }
    } else {
        // Late is taken only when it alone holds. Early covers the rest: it alone holds, both
        // offsets are equal, or neither holds because the clocks skipped this time.
        offset = validLate && !validEarly ? late : early;
    }
    return true;
}

bool IsBeforeZoneDatabase(const CHVBaseDateTime& value) {
    return value.GetYear() < kZoneDatabaseFirstYear;
}

// The local date at `now`.
bool LocalToday(time_t now, CHVDate& today) {
    struct tm local {};
    if (!localtime_r(&now, &local)) {
        // A failed lookup must not leave an old date in the output.
        today.Clear();
        return false;
    }
    return today.SetDate(static_cast<int16_t>(local.tm_year + 1900),
                         static_cast<int16_t>(local.tm_mon + 1),
                         static_cast<int16_t>(local.tm_mday));
}

// The local midnight that starts the span of a calendar point; for an end
// point the midnight that starts the span after it (isEnd), so the end is
// one step before that.
bool CalendarAnchor(HVCalendarPoint point, time_t now, CHVDate& anchor, bool& isEnd) {
    using P = HVCalendarPoint;
    if (!LocalToday(now, anchor)) {
        return false;
    }
    CHVDateParts parts;
    // The parts are taken while the anchor is still today; the year case needs today's year.
    anchor.SplitParts(parts);
    switch (point) {
        // The end of yesterday lies one step before today's midnight, so both points share this
        // anchor unchanged.
        case P::kStartOfToday:
        case P::kEndOfYesterday:
            break;
        case P::kEndOfToday:
            anchor.AddDays(1);
            break;
        case P::kStartOfYesterday:
            anchor.AddDays(-1);
            break;
        case P::kStartOfThisWeek:
        case P::kEndOfLastWeek:
        case P::kEndOfThisWeek:
        case P::kStartOfLastWeek:
            // The anchor first snaps to the week's start and then moves by whole weeks. For Sunday
            // 2004-03-28 the end of this week anchors on 2004-04-04, and the caller steps back
            // from there.
            anchor.SetToStartOfWeek();
            anchor.AddWeeks(point == P::kEndOfThisWeek ? 1 : point == P::kStartOfLastWeek ? -1 : 0);
            break;
        case P::kStartOfThisMonth:
        case P::kEndOfLastMonth:
        case P::kEndOfThisMonth:
        case P::kStartOfLastMonth:
            // Moving to the first of the month before changing the month avoids days that the
            // other month lacks: 31 March becomes 1 March and then 1 February.
            anchor.SetToStartOfMonth();
            anchor.AddMonths(point == P::kEndOfThisMonth     ? 1
                             : point == P::kStartOfLastMonth ? -1
                                                             : 0);
            break;
        case P::kStartOfThisYear:
        case P::kEndOfLastYear:
        case P::kEndOfThisYear:
        case P::kStartOfLastYear:
            anchor.SetDate(static_cast<int16_t>(parts.m_nYear), 1, 1);
            anchor.AddYears(point == P::kEndOfThisYear ? 1 : point == P::kStartOfLastYear ? -1 : 0);
            break;
    }
    // Every end point is listed here. One left out would be reported as the start of the span that
    // follows it.
    isEnd = point == P::kEndOfToday || point == P::kEndOfYesterday || point == P::kEndOfThisWeek ||
            point == P::kEndOfLastWeek || point == P::kEndOfThisMonth ||
            point == P::kEndOfLastMonth || point == P::kEndOfThisYear || point == P::kEndOfLastYear;
    // If the steps above left the anchor without a date, the whole request fails.
    return anchor.IsSet();
}

}  // namespace

// --- Conversions ----------------------------------------------------------

void CHVDateTime::ToLocal(CHVBaseDateTime& target) const {
    if (!m_bSet) {
        target.Clear();
        return;
    }
    int32_t offset = 0;
    // The lookup at the value's own date comes first. Years before 1601, and a failed lookup, fall
    // through to the offset of now. If that fails as well, the target keeps the UTC value
    // unshifted.
    bool known = (!IsBeforeZoneDatabase(*this) && OffsetAt(UnixSecondsOf(m_dValue), offset)) ||
                 CurrentOffset(offset);
    target.Assign(*this);
    if (known) {
        target.AddSeconds(offset, 1);
    }
}

void CHVDateTime::FromLocal(const CHVBaseDateTime& local) {
    // After this copy m_dValue still holds the local reading; it becomes UTC only when the offset
    // is subtracted below.
    Assign(local);
    if (!m_bSet) {
        return;
    }
    int32_t offset = 0;
    bool known =
        (!IsBeforeZoneDatabase(local) && OffsetForLocal(m_dValue, offset)) || CurrentOffset(offset);
    if (known) {
        // The offset is local minus UTC, so it is taken away here: New York midnight at -18000
        // becomes 05:00 UTC.
        AddSeconds(-offset, 1);
    }
}

bool CHVDateTime::SetFromLocalMacSeconds(uint32_t seconds) {
    CHVBaseDateTime local;
    // The result says whether the seconds were accepted, not whether a time came out: UINT32_MAX
    // gives true and leaves the value unset.
    bool ok = local.SetFromMacSeconds(seconds);
    FromLocal(local);
    return ok;
}

CHVBaseDateTime CHVDateTime::LocalCopy() const {
    // Each getter below converts afresh through this copy, so reading six parts costs six zone
    // lookups.
    CHVBaseDateTime local;
    ToLocal(local);
    return local;
}

int32_t CHVDateTime::GetLocalDay() const {
    return LocalCopy().GetDay();
}

int32_t CHVDateTime::GetLocalMonth() const {
    return LocalCopy().GetMonth();
}

int32_t CHVDateTime::GetLocalYear() const {
    return LocalCopy().GetYear();
}

int32_t CHVDateTime::GetLocalHour() const {
    return LocalCopy().GetSecondsOfDay() / 3600;
}

int32_t CHVDateTime::GetLocalMinute() const {
    // Second 79445 of the day is 22:04:05: 79445 / 60 is 1324 minutes, and 1324 % 60 is 4.
    return LocalCopy().GetSecondsOfDay() / 60 % 60;
}

int32_t CHVDateTime::GetLocalSecond() const {
    return LocalCopy().GetSecondsOfDay() % 60;
}

int16_t GetUtcOffsetHours() {
    int32_t offset = 0;
    if (!CurrentOffset(offset)) {
        return 0;
    }
    // The sign is turned round to UTC minus local, and the division drops part hours toward zero:
    // 19800 seconds east gives -5, not -6. A failed lookup returns 0, which looks the same as UTC.
    return static_cast<int16_t>(-offset / 3600);
}

void CHVDateTime::SetNow() {
    Clear();
    time_t now = time(nullptr);
    // time reports failure as -1. The value was cleared before, so it then stays unset.
    if (now != static_cast<time_t>(-1)) {
        SetValueChecked(kUnixEpochValue + static_cast<double>(now));
    }
}

// --- Calendar shortcuts ---------------------------------------------------

bool CHVDate::SetCalendarPoint(HVCalendarPoint point, time_t now) {
    CHVDate anchor;
    bool isEnd = false;
    if (!CalendarAnchor(point, now, anchor, isEnd)) {
        Clear();
        return false;
    }
    // The anchor is already a local date and is stored as such, with no conversion to UTC.
    Assign(anchor);
    if (isEnd) {
        AddDays(-1);
    }
    return IsSet();
}

bool CHVDateTime::SetCalendarPoint(HVCalendarPoint point, time_t now) {
    CHVDate anchor;
    bool isEnd = false;
    if (!CalendarAnchor(point, now, anchor, isEnd)) {
        Clear();
        return false;
    }
    // Conversion comes before the step back, so the end is the last second before the next span on
    // the UTC time line. For 2004-03-28 in Berlin the next midnight is 22:00 UTC, and the end is
    // 21:59:59.
    FromLocal(anchor);
    if (isEnd) {
        AddSeconds(-1, 1);
    }
    return IsSet();
}

// Each generated method reads the clock itself, so a start and an end fetched across midnight can
// belong to different days. Passing one time to SetCalendarPoint twice keeps a pair consistent.
#define NB_CALENDAR_SHORTCUT(cls, name, point)                          \
    bool cls::name() {                                                  \
        return SetCalendarPoint(HVCalendarPoint::point, time(nullptr)); \
    }

// A CHVDate has no time of day, so the start and the end of one day are the same date and a single
// method serves for both.
NB_CALENDAR_SHORTCUT(CHVDate, SetToday, kStartOfToday)
NB_CALENDAR_SHORTCUT(CHVDate, SetYesterday, kStartOfYesterday)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfThisWeek, kStartOfThisWeek)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfThisWeek, kEndOfThisWeek)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfLastWeek, kStartOfLastWeek)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfLastWeek, kEndOfLastWeek)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfThisMonth, kStartOfThisMonth)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfThisMonth, kEndOfThisMonth)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfLastMonth, kStartOfLastMonth)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfLastMonth, kEndOfLastMonth)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfThisYear, kStartOfThisYear)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfThisYear, kEndOfThisYear)
NB_CALENDAR_SHORTCUT(CHVDate, SetStartOfLastYear, kStartOfLastYear)
NB_CALENDAR_SHORTCUT(CHVDate, SetEndOfLastYear, kEndOfLastYear)

NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfToday, kStartOfToday)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfToday, kEndOfToday)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfYesterday, kStartOfYesterday)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfYesterday, kEndOfYesterday)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfThisWeek, kStartOfThisWeek)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfThisWeek, kEndOfThisWeek)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfLastWeek, kStartOfLastWeek)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfLastWeek, kEndOfLastWeek)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfThisMonth, kStartOfThisMonth)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfThisMonth, kEndOfThisMonth)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfLastMonth, kStartOfLastMonth)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfLastMonth, kEndOfLastMonth)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfThisYear, kStartOfThisYear)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetStartOfLastYear, kStartOfLastYear)
NB_CALENDAR_SHORTCUT(CHVDateTime, SetEndOfLastYear, kEndOfLastYear)

#undef NB_CALENDAR_SHORTCUT
