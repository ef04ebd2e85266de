#include "serveradmin/viewers/log_export.h"

#include <charconv>

#include "common/time/date_time.h"
#include "model/serverdb/log_message.h"

namespace {

constexpr const char* kLevelNames[] = {"Severe Error", "Error", "Warning", "Unusual Activity",
                                       "Information"};

void AppendField(std::string& out, const char* text, size_t length) {
    const size_t start = out.size();
    out.append(text, length);
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') {
            out[i] = ' ';
        }
    }
}

void AppendField(std::string& out, const CNBString& text) {
    AppendField(out, text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

const char* NBLogLevelName(int32_t level) {
    return level >= 1 && level <= 5 ? kLevelNames[level - 1] : "";
}

void NBLogDateText(const CHVDateTime& when, CNBString& text) {
    if (!when.FormatLocalDateTime(text, true, false)) {
        text.Empty();
    }
}

void NBAppendLogExportLine(const CNBLogMessage& entry, std::string& out) {
    CNBString date;
    NBLogDateText(entry.m_logDate, date);
    AppendField(out, date);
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
