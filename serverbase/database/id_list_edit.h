#pragma once
// The one editor of ids kept as text in a column ("12 7 12", "12,7"): a
// deleted record's id leaves every place it was written, not only the first,
// so no entry is left to name a later record that takes the id.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/nb_string.h"

namespace nb_id_list {

inline bool ReadWholeNumber(const std::string& token, int32_t& value) {
    if (token.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long number = std::strtoll(token.c_str(), &end, 10);
    if (*end != '\0') {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

}  // namespace nb_id_list

// Every occurrence of id in a list of ids joined by separator is dropped, or
// replaced when a replacement is given; the other entries stay as written.
// False when the id was not there.
inline bool EditIdList(const char* text, int32_t id, char separator, const char* replacement,
                       CNBString& edited) {
    const std::string whole = text != nullptr ? text : "";
    std::string out;
    bool changed = false;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find(separator, start);
        if (end == std::string::npos) {
            end = whole.size();
        }
        const std::string token = whole.substr(start, end - start);
        int32_t value = 0;
        const bool match = nb_id_list::ReadWholeNumber(token, value) && value == id;
        changed = changed || match;
        const std::string kept = match ? (replacement != nullptr ? replacement : "") : token;
        if (!kept.empty()) {
            if (!out.empty()) {
                out += separator;
            }
            out += kept;
        }
        start = end + 1;
    }
    edited.Assign(out.c_str());
    return changed;
}
