/*
 * Builds local date-time texts for many values by joining a cached date text and a cached time
 * form, and falls back to formatting a value by itself wherever the shortcut might give another
 * text. Append drives it: it picks the offset for the value's hour, splits the local time into day
 * and second, and fetches or makes the two pieces. MinuteForm learns where the seconds stand by
 * comparing finished texts, so it needs no knowledge of the time picture. The caches are never
 * emptied, so an object must not outlive a change of time zone or display format.
 */
#include "common/time/local_date_texts.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "common/nb_string.h"
#include "common/time/date_time.h"

namespace hv_local_date_texts {

// Marks an hour in the offset cache that has no single offset. No real offset comes near this
// value.
constexpr int32_t kOffsetChanges = std::numeric_limits<int32_t>::min();
// 1602-01-01: the zone database's dates, with a day to spare.
constexpr double kFirstCachedValue = 50554281600.0;
constexpr double kLastCachedValue = 315537984000.0;  // 9999-01-01

// Expects a value already shifted to local time; no conversion takes place here.
std::string TimeText(const CHVBaseDateTime& local) {
    CNBString text;
    local.FormatForDisplay(text, false, true, false, true, false);
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// With one digit asked for, 7 gives "7" and 45 still gives "45"; with two, 7 gives "07". The
// seconds must lie between 0 and 99.
void AppendSeconds(std::string& out, int32_t seconds, int32_t digits) {
    if (digits == 2 || seconds >= 10) {
        out += static_cast<char>('0' + seconds / 10);
    }
    out += static_cast<char>('0' + seconds % 10);
}

// The text made here is the one that the cached way has to reproduce. If formatting fails, nothing
// is appended.
void AppendSingle(const CHVDateTime& when, std::string& out) {
    CNBString text;
    if (when.FormatLocalDateTime(text, true, false)) {
        out.append(text.GetText(), static_cast<size_t>(text.GetLength()));
    }
}

}  // namespace hv_local_date_texts

bool CHVLocalDateTexts::OffsetAt(int64_t unixSeconds, int32_t& offset) {
    const time_t at = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (localtime_r(&at, &local) == nullptr) {
        return false;
    }
    offset = static_cast<int32_t>(local.tm_gmtoff);
    return true;
}

const CHVLocalDateTexts::SMinuteForm& CHVLocalDateTexts::MinuteForm(const CHVDateTime& when,
                                                                    int32_t offset,
                                                                    int32_t secondOfDay) {
    // The index is the local minute of the day, whatever the date, so one form serves that minute
    // on every day.
    SMinuteForm& form = m_minutes[static_cast<size_t>(secondOfDay / 60)];
    if (form.m_bMade) {
        return form;
    }
    // Set before the checks, so a minute whose form turns out unusable is not examined again.
    form.m_bMade = true;
    CHVBaseDateTime start(when);
    // Shifts to local time and back to the start of the minute in one step: at 22:04:45 with
    // offset -18000 it adds -18045.
    start.AddSeconds(offset - secondOfDay % 60, 1);
    const auto at = [&](int32_t second) {
        CHVBaseDateTime moved(start);
        moved.AddSeconds(second, 1);
        return hv_local_date_texts::TimeText(moved);
    };
    // Where the seconds stand: the texts of :00 and :11 differ only there.
    const std::string zero = at(0);
    // Eleven differs from zero in both digits. With 10 the last 0 would match and be counted into
    // the text after the seconds.
    const std::string eleven = at(11);
    size_t before = 0;
    while (before < zero.size() && before < eleven.size() && zero[before] == eleven[before]) {
        ++before;
    }
    size_t after = 0;
    // The bounds keep the tail from overlapping the head. For "10:04:00 PM" and "10:04:11 PM" the
    // head is "10:04:", the tail is " PM", and the middles are "00" and "11".
    while (after < zero.size() - before && after < eleven.size() - before &&
           zero[zero.size() - 1 - after] == eleven[eleven.size() - 1 - after]) {
        ++after;
    }
    const std::string middleZero = zero.substr(before, zero.size() - before - after);
    const std::string middleEleven = eleven.substr(before, eleven.size() - before - after);
    if (zero == eleven) {
        form.m_nSecondDigits = 0;
    } else if (middleEleven == "11" && (middleZero == "0" || middleZero == "00")) {
        form.m_nSecondDigits = static_cast<int32_t>(middleZero.size());
    } else {
        // The difference is not plain seconds, so the form stays unusable and Append formats each
        // value by itself.
        return form;
    }
    form.m_strBefore = zero.substr(0, before);
    form.m_strAfter = zero.substr(zero.size() - after);
    // The form must give what the single way gives.
    form.m_bUsable = true;
    // 7 checks the leading zero or its absence; 45 and 59 check two-digit seconds.
    for (const int32_t second : {7, 45, 59}) {
        std::string made = form.m_strBefore;
        if (form.m_nSecondDigits != 0) {
            hv_local_date_texts::AppendSeconds(made, second, form.m_nSecondDigits);
        }
        made += form.m_strAfter;
        if (made != at(second)) {
            form.m_bUsable = false;
        }
    }
    return form;
}

void CHVLocalDateTexts::Append(const CHVDateTime& when, std::string& out) {
    const double value = when.GetValue();
    if (!when.IsSet() || value < hv_local_date_texts::kFirstCachedValue ||
        value >= hv_local_date_texts::kLastCachedValue || value != std::floor(value)) {
        hv_local_date_texts::AppendSingle(when, out);
        return;
    }
    // The value is whole here, so the cast loses nothing. Second -1 divides to 0 with remainder
    // -1, and the correction puts it in hour -1.
    const auto unixSeconds = static_cast<int64_t>(value - CHVBaseDateTime::kUnixEpochValue);
    // Whole hours down, before 1970 too.
    const int64_t hour = unixSeconds / 3600 - (unixSeconds % 3600 < 0 ? 1 : 0);
    if (hour != m_nLastHour) {
        auto found = m_offsets.find(hour);
        if (found == m_offsets.end()) {
            int32_t first = 0;
            int32_t last = 0;
            // Equal offsets at the first and last second stand for the whole hour. A failed lookup
            // is stored as a changing hour and takes the single way too.
            const bool known = OffsetAt(hour * 3600, first) && OffsetAt(hour * 3600 + 3599, last);
            found = m_offsets
                        .emplace(hour, known && first == last ? first
                                                              : hv_local_date_texts::kOffsetChanges)
                        .first;
        }
        m_nLastHour = hour;
        m_nLastOffset = found->second;
    }
    const int32_t offset = m_nLastOffset;
    if (offset == hv_local_date_texts::kOffsetChanges) {
        hv_local_date_texts::AppendSingle(when, out);
        return;
    }
    // The lower bound checked above keeps this sum positive, so division and remainder give the
    // day and second directly.
    const auto local = static_cast<int64_t>(value) + offset;
    const int64_t day = local / CHVBaseDateTime::kSecondsPerDay;
    const auto secondOfDay = static_cast<int32_t>(local % CHVBaseDateTime::kSecondsPerDay);
    const SMinuteForm& form = MinuteForm(when, offset, secondOfDay);
    if (!form.m_bUsable) {
        hv_local_date_texts::AppendSingle(when, out);
        return;
    }
    // The key is the local day, so values on both sides of UTC midnight can share one text.
    auto date = m_dates.find(day);
    if (date == m_dates.end()) {
        CHVBaseDateTime localValue(when);
        localValue.AddSeconds(offset, 1);
        CNBString text;
        localValue.FormatForDisplay(text, true, false, false, false, false);
        date = m_dates.emplace(day, std::string(text.GetText(), text.GetLength())).first;
    }
    out += date->second;
    if (!date->second.empty()) {
        out += ' ';
    }
    out += form.m_strBefore;
    if (form.m_nSecondDigits != 0) {
        hv_local_date_texts::AppendSeconds(out, secondOfDay % 60, form.m_nSecondDigits);
    }
    out += form.m_strAfter;
}
