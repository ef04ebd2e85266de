#include <algorithm>
#include <cstring>

#include "common/log_hook.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

void CHalvornDbCacheCore::MakeUniqueName(const char* base, CNBString& out, int32_t number,
                                         int32_t maxLength) {
    out.Empty();
    if (!base) {
        return;
    }
    CNBString suffix(".");
    suffix.AppendInt(number);
    const int32_t room = std::max(maxLength - suffix.GetLength(), 0);
    out.AppendText(base, std::min(static_cast<int32_t>(std::strlen(base)), room));
    out.AppendString(suffix);
}

// A line ends at a carriage return, which takes a line feed right after it
// along.
void CHalvornDbCacheCore::QuoteTextLines(const char* text, CNBString& out) {
    if (!text) {
        return;
    }
    while (*text) {
        const char* end = std::strchr(text, '\r');
        if (!end) {
            end = text + std::strlen(text);
        } else {
            end += end[1] == '\n' ? 2 : 1;
        }
        out.AppendChar('>');
        out.AppendText(text, static_cast<int32_t>(end - text));
        text = end;
    }
}

void CHalvornDbCacheCore::LogCacheMessage(int32_t kind, const char* text, int32_t errorNumber,
                                          int32_t userId) {
    CNBString userName;
    if (userId != -1) {
        LookupUserNameByID(userId, userName);
    }
    LogServerMessage(kind, text, errorNumber, GetDatabaseDirectory(),
                     userName.IsEmpty() ? nullptr : userName.GetText());
}

void CHalvornDbCacheCore::LogJoinedCacheMessage(int32_t kind, const char* first, const char* second,
                                                int32_t errorNumber) {
    CNBString joined(first);
    joined.Append(second);
    LogCacheMessage(kind, joined, errorNumber, -1);
}
