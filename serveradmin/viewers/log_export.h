#pragma once
// The texts of a server-log entry as the log viewer shows and exports them,
// and the export's file form: one line per entry, in the log's order,
//
//     <local date-time> TAB <level> TAB <error #> TAB <message> TAB <project> TAB <user> CR LF
//
// with a TAB, CR or LF inside a field written as a blank, so that a
// multi-line message stays one line of the file. Bytes are Windows-1252, as
// the server keeps them.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/nb_string.h"

class CHVDateTime;
class CNBLogMessage;

// "Severe Error" ... "Information"; empty for an unknown level.
const char* NBLogLevelName(int32_t level);
// The local short date and the time with seconds; empty when unset.
void NBLogDateText(const CHVDateTime& when, CNBString& text);
// NBLogDateText of many values, for a whole log at a time: each local day's
// date text and each minute's time form are made once, and the offset from
// UTC is read once per hour in which it does not change. Values it cannot
// vouch for (before 1602, fractions of a second, an hour with a change of
// offset, a time picture whose seconds it cannot place) go the single way.
class CLogDateTexts {
public:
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
    std::unordered_map<int64_t, std::string> m_dates;
    std::array<SMinuteForm, 24 * 60> m_minutes;
};

// The entry's line of the export, appended.
void NBAppendLogExportLine(const CNBLogMessage& entry, std::string& out);
void NBAppendLogExportLine(const CNBLogMessage& entry, CLogDateTexts& dates, std::string& out);
