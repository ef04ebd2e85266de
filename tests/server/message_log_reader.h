#pragma once
// The server database's message log (MSGLOG) read while no server holds
// the tables: the text of every live row, in the table's order.
//
//     Servers().Stop();
//     std::vector<std::string> rows = NBReadMessageLog(Servers().Home().Path("NBServDb"));
//     Servers().Restart();

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"

inline std::vector<std::string> NBReadMessageLog(const std::string& serverDbFolder) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_bReadOnly = true;
    c4.m_nAccessMode = nbcb::kAccessDenyNone;
    std::vector<std::string> rows;
    if (nbcb::DATA4* data = nbcb::d4open(&c4, (serverDbFolder + "/MSGLOG.NBT").c_str())) {
        nbcb::Field4 message(data, "Message");
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
            if (!nbcb::d4deleted(data)) {
                std::string text(message.Ptr(), message.Len());
                rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
            }
        }
        nbcb::d4close(data);
    }
    nbcb::code4initUndo(&c4);
    return rows;
}

// How many of the rows hold the text.
inline size_t NBCountRowsWith(const std::vector<std::string>& rows, const std::string& text) {
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.find(text) != std::string::npos;
    }));
}
