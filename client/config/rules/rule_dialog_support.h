#pragma once
// What the rule dialogs share: the rules kinds they pass on, and the message
// that lists a rule's problems under its heading.
//
//     CNBStringList problems;
//     if (!lookup->ValidateNotifyRule(&rule, &list, &manager, problems, false)) {
//         NBMessageBox(NBRuleProblemsText(document, kHeading, problems), kMbOk | kMbIconStop);
//     }

#include <cstdint>

#include "common/nb_string.h"

class CDBDoc;
class CNBStringList;

enum : int32_t {
    kRulesAutoAssign = 1,
    kRulesSystemNotify = 2,
    kRulesOwnNotify = 3,
    kRulesRecordNotify = 4,
};

// The notification rules' action type.
inline constexpr int32_t kNotifyActionType = 2;

// The heading, the first problem after "\r\n\r\n * " and each further one
// after "\r\n * ", the project's labels expanded.
CNBString NBRuleProblemsText(const CDBDoc* document, const char* heading,
                             const CNBStringList& problems);
