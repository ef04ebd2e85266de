#include "model/rules/rule_import.h"

#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/nb_string.h"
#include "model/rules/filter_rule.h"

void NBImportRuleAttributes(CFilterRule& rule, const CNBDropdownData& attributes, int32_t kind) {
    for (int32_t i = 1; i <= attributes.GetCount(); ++i) {
        int32_t id = 0;
        const CNBString* text = attributes.GetItemTextPtr(i);
        attributes.GetItem(i, &id, nullptr);
        uint32_t code = static_cast<uint32_t>(id);
        SwapBytes32(code);
        rule.SetFieldFromImportCode(static_cast<int32_t>(code), text ? text->GetText() : nullptr);
    }
    rule.ImportActions(attributes, kind);
}
