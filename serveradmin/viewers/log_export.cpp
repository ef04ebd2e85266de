/*
 * Turns log entries into tab-separated lines appended to the caller's string. Both
 * NBAppendLogExportLine overloads write the date first and share AppendRest for the remaining
 * columns; they differ only in where the date text comes from. Dates and the entry's own texts
 * pass through BlankBreaks, so their content cannot add columns or lines.
 */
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
    // Text before start is left alone, as it may hold separators already written. Breaks are
    // replaced one for one, so a CR LF pair becomes two blanks and the length stays the same.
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
    // Kept as an offset, not a pointer, because append may move the buffer.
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
    // Levels count from 1 and the table from 0, so level 1 reads entry 0; zero, negative or too
    // large levels give an empty text.
    return level >= 1 && level <= count ? kAdminLogKindTexts[level - 1] : "";
}

void NBLogDateText(const CHVDateTime& when, CNBString& text) {
    if (!when.FormatLocalDateTime(text, true, false)) {
        text.Empty();
    }
}

namespace {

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
    // to_chars writes no terminating zero, so written.ptr is what marks the end of the digits.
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

void NBAppendLogExportLine(const CNBLogMessage& entry, std::string& out) {
    AppendDateTime(entry.m_logDate, out);
    AppendRest(entry, out);
}

void NBAppendLogExportLine(const CNBLogMessage& entry, CHVLocalDateTexts& dates, std::string& out) {
    // Where this line begins: blanking from here spares the tabs and line ends of lines already in
    // out.
    const size_t start = out.size();
    dates.Append(entry.m_logDate, out);
    // As AppendField has it: the texts are the settings', which may hold anything.
    BlankBreaks(out, start);
    AppendRest(entry, out);
}
