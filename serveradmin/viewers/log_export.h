#pragma once
// The texts of a server-log entry as the log viewer shows and exports them,
// and the export's file form: one line per entry, in the log's order,
//
//     <local date-time> TAB <level> TAB <error #> TAB <message> TAB <project> TAB <user> CR LF
//
// with a TAB, CR or LF inside a field written as a blank, so that a
// multi-line message stays one line of the file. Bytes are Windows-1252, as
// the server keeps them.

#include <cstdint>
#include <string>

#include "common/nb_string.h"
#include "common/time/local_date_texts.h"

class CHVDateTime;
class CNBLogMessage;

// "Severe Error" ... "Information"; empty for an unknown level.
const char* NBLogLevelName(int32_t level);
// The local short date and the time with seconds; empty when unset.
void NBLogDateText(const CHVDateTime& when, CNBString& text);
// The entry's line of the export, appended.
void NBAppendLogExportLine(const CNBLogMessage& entry, std::string& out);
void NBAppendLogExportLine(const CNBLogMessage& entry, CHVLocalDateTexts& dates, std::string& out);
