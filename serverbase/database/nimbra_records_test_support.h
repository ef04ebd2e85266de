#pragma once
// Small helpers the option and link storage tests share.

#include <algorithm>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_records_test {

// A project's failure to start, with the PostgreSQL fixture's reason.
inline std::string ProjectError(const nb_nimbra_test::NBTestProject& project) {
    const auto* pg = dynamic_cast<const nb_nimbra_test::NBPgProject*>(&project);
    return pg != nullptr ? pg->Error() : "the native project could not be built";
}

inline std::string Text(const CNBString& s) {
    return std::string(s.GetText(), s.GetLength());
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace nb_records_test
