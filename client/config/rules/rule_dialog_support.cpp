/*
 * Builds the message for a refused rule from a heading and its bulleted problems, expanding the
 * project's labels last so that heading and problems are both covered.
 */
#include "client/config/rules/rule_dialog_support.h"

#include "client/config/config_dialog.h"
#include "common/string_list.h"

CNBString NBRuleProblemsText(const CDBDoc* document, const char* heading,
                             const CNBStringList& problems) {
    CNBString text(heading);
    for (ArrayIndexT i = 1; i <= problems.GetCount(); ++i) {
        const CNBString* problem = problems.GetAt(i);
        text.Append(i == 1 ? "\r\n\r\n * " : "\r\n * ");
        if (problem != nullptr) {
            text.AppendString(*problem);
        }
    }
    return NBConfigText(document, text.GetText());
}
