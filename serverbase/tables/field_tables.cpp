#include "serverbase/tables/field_tables.h"

#include <memory>
#include <string>

#include "model/fields/relational_field_record.h"
#include "serverbase/tables/tbl_generic.h"

void FieldRulesToText(const CRelationalFieldRecord& record, CNBString& target) {
    target.Empty();
    for (ArrayIndexT index = 1; index <= record.GetRuleCount(); ++index) {
        const CParentChildRule* rule = record.GetRuleAt(index);
        if (rule == nullptr) {
            continue;
        }
        if (!target.IsEmpty()) {
            target.AppendChar(' ');
        }
        target.AppendUnsigned(static_cast<uint32_t>(rule->GetParentItemId()));
        target.Append(" (");
        CNBString children;
        CTblGeneric::IDListToText(rule, children);
        target.AppendString(children);
        target.AppendChar(')');
    }
}

namespace nb_field_rules {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number with an optional sign at the position. Ids are written
// unsigned, so everything from INT32_MIN to UINT32_MAX is taken (the upper
// half as the negative id it stands for); a number beyond is refused rather
// than wrapped into another id. An entry with no digits reads as 0, which
// only a leading "0" makes valid.
bool ReadParentItemId(std::string_view text, size_t& at, int32_t& id) {
    const size_t start = at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        value = value * 10 + (text[at] - '0');
        if (value > (negative ? int64_t{2147483648} : int64_t{4294967295})) {
            return false;
        }
        ++at;
    }
    if (value == 0 && text[start] != '0') {
        return false;
    }
    id = static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
    return true;
}

}  // namespace nb_field_rules

bool AppendFieldRulesFromText(std::string_view text, CRelationalFieldRecord& record) {
    size_t at = 0;
    for (;;) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        if (at == text.size()) {
            return true;
        }
        int32_t parent = 0;
        if (!nb_field_rules::ReadParentItemId(text, at, parent)) {
            return false;
        }
        const size_t open = text.find('(', at);
        if (open == std::string_view::npos) {
            return false;
        }
        const size_t close = text.find(')', open + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        auto rule = std::make_unique<CParentChildRule>(parent);
        const std::string children(text.substr(open + 1, close - open - 1));
        CTblGeneric::TextToIDList(children.c_str(), rule.get());
        if (!record.AddRule(std::move(rule))) {
            return false;
        }
        at = close + 1;
    }
}
