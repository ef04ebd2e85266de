#include "serveradmin/viewers/log_export.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "common/time/date_time.h"
#include "messages/message_texts.h"
#include "model/serverdb/log_message.h"

namespace {

// TAB, CR and LF become blanks from start on. Most texts hold none: the
// library's memchr finds that fastest.
void BlankBreaks(std::string& out, size_t start) {
    char* const begin = out.data() + start;
    const size_t length = out.size() - start;
    for (const char breaker : {'\t', '\r', '\n'}) {
        char* at = begin;
        size_t left = length;
        while (left > 0) {
            auto* found = static_cast<char*>(std::memchr(at, breaker, left));
            if (found == nullptr) {
                break;
            }
            *found = ' ';
            left -= static_cast<size_t>(found + 1 - at);
            at = found + 1;
        }
    }
}

void AppendField(std::string& out, const char* text, size_t length) {
    const size_t start = out.size();
    out.append(text, length);
    BlankBreaks(out, start);
}

void AppendField(std::string& out, const CNBString& text) {
    AppendField(out, text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

const char* NBLogLevelName(int32_t level) {
    const auto count = static_cast<int32_t>(kAdminLogKindTexts.size());
    return level >= 1 && level <= count ? kAdminLogKindTexts[level - 1] : "";
}

void NBLogDateText(const CHVDateTime& when, CNBString& text) {
    if (!when.FormatLocalDateTime(text, true, false)) {
        text.Empty();
    }
}

namespace {

constexpr int32_t kOffsetChanges = std::numeric_limits<int32_t>::min();
// 1602-01-01: the zone database's dates, with a day to spare.
constexpr double kFirstCachedValue = 50554281600.0;
constexpr double kLastCachedValue = 315537984000.0;  // 9999-01-01

std::string TimeText(const CHVBaseDateTime& local) {
    CNBString text;
    local.FormatForDisplay(text, false, true, false, true, false);
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

void AppendSeconds(std::string& out, int32_t seconds, int32_t digits) {
    if (digits == 2 || seconds >= 10) {
        out += static_cast<char>('0' + seconds / 10);
    }
    out += static_cast<char>('0' + seconds % 10);
}

void AppendDateTime(const CHVDateTime& when, std::string& out) {
    CNBString date;
    NBLogDateText(when, date);
    AppendField(out, date);
}

void AppendRest(const CNBLogMessage& entry, std::string& out) {
    out += '\t';
    out += NBLogLevelName(entry.m_nLogLevel);
    out += '\t';
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, entry.m_nErrorNumber);
    out.append(number, written.ptr);
    out += '\t';
    AppendField(out, entry.m_strMessage);
    out += '\t';
    AppendField(out, entry.m_strDatabaseName);
    out += '\t';
    AppendField(out, entry.m_strUserName);
    out += "\r\n";
}

}  // namespace

bool CLogDateTexts::OffsetAt(int64_t unixSeconds, int32_t& offset) {
    const time_t at = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (localtime_r(&at, &local) == nullptr) {
        return false;
    }
    offset = static_cast<int32_t>(local.tm_gmtoff);
    return true;
}

const CLogDateTexts::SMinuteForm& CLogDateTexts::MinuteForm(const CHVDateTime& when, int32_t offset,
                                                            int32_t secondOfDay) {
    SMinuteForm& form = m_minutes[static_cast<size_t>(secondOfDay / 60)];
    if (form.m_bMade) {
        return form;
    }
    form.m_bMade = true;
    CHVBaseDateTime start(when);
    start.AddSeconds(offset - secondOfDay % 60, 1);
    const auto at = [&](int32_t second) {
        CHVBaseDateTime moved(start);
        moved.AddSeconds(second, 1);
        return TimeText(moved);
    };
    // Where the seconds stand: the texts of :00 and :11 differ only there.
    const std::string zero = at(0);
    const std::string eleven = at(11);
    size_t before = 0;
    while (before < zero.size() && before < eleven.size() && zero[before] == eleven[before]) {
        ++before;
    }
    size_t after = 0;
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
        return form;
    }
    form.m_strBefore = zero.substr(0, before);
    form.m_strAfter = zero.substr(zero.size() - after);
    // The form must give what the single way gives.
    form.m_bUsable = true;
    for (const int32_t second : {7, 45, 59}) {
        std::string made = form.m_strBefore;
        if (form.m_nSecondDigits != 0) {
            AppendSeconds(made, second, form.m_nSecondDigits);
        }
        made += form.m_strAfter;
        if (made != at(second)) {
            form.m_bUsable = false;
        }
    }
    return form;
}

void CLogDateTexts::Append(const CHVDateTime& when, std::string& out) {
    const double value = when.GetValue();
    if (!when.IsSet() || value < kFirstCachedValue || value >= kLastCachedValue ||
        value != std::floor(value)) {
        AppendDateTime(when, out);
        return;
    }
    const auto unixSeconds = static_cast<int64_t>(value - CHVBaseDateTime::kUnixEpochValue);
    const int64_t hour = unixSeconds / 3600;
    auto found = m_offsets.find(hour);
    if (found == m_offsets.end()) {
        int32_t first = 0;
        int32_t last = 0;
        const bool known = OffsetAt(hour * 3600, first) && OffsetAt(hour * 3600 + 3599, last);
        found = m_offsets.emplace(hour, known && first == last ? first : kOffsetChanges).first;
    }
    const int32_t offset = found->second;
    if (offset == kOffsetChanges) {
        AppendDateTime(when, out);
        return;
    }
    const auto local = static_cast<int64_t>(value) + offset;
    const int64_t day = local / CHVBaseDateTime::kSecondsPerDay;
    const auto secondOfDay = static_cast<int32_t>(local % CHVBaseDateTime::kSecondsPerDay);
    const SMinuteForm& form = MinuteForm(when, offset, secondOfDay);
    if (!form.m_bUsable) {
        AppendDateTime(when, out);
        return;
    }
    auto date = m_dates.find(day);
    if (date == m_dates.end()) {
        CHVBaseDateTime localValue(when);
        localValue.AddSeconds(offset, 1);
        CNBString text;
        localValue.FormatForDisplay(text, true, false, false, false, false);
        date = m_dates.emplace(day, std::string(text.GetText(), text.GetLength())).first;
    }
    const size_t start = out.size();
    out += date->second;
    if (!date->second.empty()) {
        out += ' ';
    }
    out += form.m_strBefore;
    if (form.m_nSecondDigits != 0) {
        AppendSeconds(out, secondOfDay % 60, form.m_nSecondDigits);
    }
    out += form.m_strAfter;
    // As AppendField has it: the texts are the settings', which may hold anything.
    BlankBreaks(out, start);
}

void NBAppendLogExportLine(const CNBLogMessage& entry, std::string& out) {
    AppendDateTime(entry.m_logDate, out);
    AppendRest(entry, out);
}

void NBAppendLogExportLine(const CNBLogMessage& entry, CLogDateTexts& dates, std::string& out) {
    dates.Append(entry.m_logDate, out);
    AppendRest(entry, out);
}
