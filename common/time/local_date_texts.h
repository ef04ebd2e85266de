#pragma once
// The local short date and time with seconds (FormatLocalDateTime's text, as
// the log windows show and export it) of many values, for a whole log at a
// time: each local day's date text and each minute's time form are made
// once, and the offset from UTC is read once per hour in which it does not
// change. Values it cannot vouch for (before 1602, fractions of a second, an
// hour with a change of offset, a time picture whose seconds it cannot
// place) go the single way.
//
//     CHVLocalDateTexts dates;
//     for (...) dates.Append(entry.m_logDate, bytes);

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class CHVDateTime;

class CHVLocalDateTexts {
public:
    // The text appended; nothing for a value that has none (unset).
    void Append(const CHVDateTime& when, std::string& out);

private:
    struct SMinuteForm {
        bool m_bMade = false;
        // False: the minute's texts are made one by one.
        bool m_bUsable = false;
        // 0: no seconds shown; 1 or 2: the seconds' least digits.
        int32_t m_nSecondDigits = 0;
        std::string m_strBefore;
        std::string m_strAfter;
    };
    bool OffsetAt(int64_t unixSeconds, int32_t& offset);
    const SMinuteForm& MinuteForm(const CHVDateTime& when, int32_t offset, int32_t secondOfDay);

    std::unordered_map<int64_t, int32_t> m_offsets;
    // Entries come mostly in date order: the hour before is looked up once.
    int64_t m_nLastHour = INT64_MIN;
    int32_t m_nLastOffset = 0;
    std::unordered_map<int64_t, std::string> m_dates;
    std::array<SMinuteForm, 24 * 60> m_minutes;
};
