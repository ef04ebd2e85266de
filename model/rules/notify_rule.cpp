/*
 * Adds the mail settings to the filter rule: their defaults, their import codes and the replacing
 * of a template id across all lists of a manager. Import runs from the attribute items through
 * SetFieldFromImportCode, which passes codes it does not know to the base class.
 */
#include "model/rules/notify_rule.h"

#include <new>

#include "model/items/tracked_item.h"
#include "model/rules/rule_import.h"

void CNotifyRule::Reset() {
    CFilterRule::Reset();
    m_nEmailTemplateId = 0;
    m_bOwnChanges = true;
    m_bOnlyIfAssigned = false;
}

bool CNotifyRule::SetFieldFromImportCode(int32_t code, const char* text) {
    switch (code) {
        // The item's presence is the whole message, so its text is ignored. This code can only
        // switch the flag off, which is why an import first sets it back to true.
        case NBKindCode("DNOC"):
            m_bOwnChanges = false;
            return true;
        case NBKindCode("EMTM"):
            m_nEmailTemplateId = NBRuleTextNumber(text);
            return true;
        case NBKindCode("OIAC"):
            m_bOnlyIfAssigned = true;
            return true;
        default:
            return CFilterRule::SetFieldFromImportCode(code, text);
    }
}

void CNotifyRule::ImportFromAttributeList(const CNBDropdownData& attributes, int32_t kind) {
    m_bOwnChanges = true;
    m_bOnlyIfAssigned = false;
    NBImportRuleAttributes(*this, attributes, kind);
}

int32_t CNotifyRuleList::ReplaceEmailTemplateID(int32_t oldId, int32_t newId) {
    int32_t changed = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CNotifyRule* rule = GetNotifyRuleAt(i);
        // Rules marked deleted keep their old template id and are not counted.
        if (rule && !rule->IsDeleted() && rule->GetEmailTemplateId() == oldId) {
            rule->SetEmailTemplateId(newId);
            ++changed;
        }
    }
    return changed;
}

std::unique_ptr<CFilterRuleList> CNotifyRulesManager::CreateRuleList() const {
    // Without memory this yields an empty pointer instead of throwing, so the caller has to check
    // it.
    return std::unique_ptr<CFilterRuleList>(new (std::nothrow) CNotifyRuleList);
}

int32_t CNotifyRulesManager::ReplaceEmailTemplateID(int32_t oldId, int32_t newId) {
    int32_t changed = 0;
    for (int32_t i = 1; i <= GetListCount(); ++i) {
        // A list of another class handed to AddRuleList holds no templates.
        if (auto* list = dynamic_cast<CNotifyRuleList*>(GetListAt(i))) {
            changed += list->ReplaceEmailTemplateID(oldId, newId);
        }
    }
    return changed;
}
