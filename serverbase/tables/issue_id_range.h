#pragma once
// The issues a bulk read of the issue tables takes: those whose record id
// lies in [first, last], with every row that hangs off them. The default
// range is the whole project, read without a test on the id.
//
//     CIssueIdRange batch{1001, 2000};
//     values.ReadAllCustomFieldValuesIntoDefects(&list, batch);

#include <cstdint>
#include <limits>

struct CIssueIdRange {
    int32_t first = std::numeric_limits<int32_t>::min();
    int32_t last = std::numeric_limits<int32_t>::max();

    bool IsWhole() const {
        return first == std::numeric_limits<int32_t>::min() &&
               last == std::numeric_limits<int32_t>::max();
    }
};
