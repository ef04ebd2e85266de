/*
 * Chooses the rule class for a rule-set kind and returns the rule messages to their empty state.
 * Each Init restores the defaults its class starts with, so a member added to a class needs a line
 * here as well, or a reused object keeps its old value.
 */
#include "messages/rules/rule_messages.h"

// The result is never null: 0 and unknown kinds give a plain CFilterRule.
std::unique_ptr<CFilterRule> NBMakeRuleOfKind(int32_t kind) {
    switch (kind) {
        case kRuleSetAutoAssign:
            return std::make_unique<CAutoAssignRule>();
        case kRuleSetNotify:
        case kRuleSetUserNotify:
        case kRuleSetCustomerNotify:
            return std::make_unique<CNotifyRule>();
        default:
            return std::make_unique<CFilterRule>();
    }
}

bool CNBReqEndEditOfNotifyRulesManager::Init() {
    CNBRulesManagerSaveRequest::Init();
    // The default is -1 because 0 is a real owner, the project's rules.
    m_nOwnerId = -1;
    return true;
}

bool CNBReqWebDispSetupFilterRuleListPage::Init() {
    ResetListMembers(0);
    m_nSelectedEntry = 0;
    return true;
}

bool CNBReqWebEndEditFilterRulesManager::Init() {
    m_bSave = false;
    m_nOwnerId = 0;
    m_nKind = 0;
    return true;
}

bool CNBReqWebHandleSetupRuleSetCmd::Init() {
    // Matches the -1 its constructor passes; the list page request starts from 0.
    ResetListMembers(-1);
    m_nRule = 0;
    m_nCommand = 0;
    m_values.RemoveAll();
    return true;
}

bool CNBReqWebEndFilterRuleEdit::Init() {
    m_nRuleType = 0;
    m_nTypeOption = 0;
    m_nOwnerId = 0;
    m_nKind = 0;
    m_nPlace = 0;
    m_bSave = false;
    m_values.RemoveAll();
    return true;
}

bool CNBReqWebDispEditFilterRulesManagerResp::Init() {
    m_ruleLists.RemoveAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    return true;
}

bool CNBReqWebDispSetupFilterRuleListPageResp::Init() {
    m_rules.RemoveAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_strTitle.Empty();
    m_bSomeRuleInvalid = false;
    m_defaultRule.Reset();
    for (CNBDropdownData& choices : m_choices) {
        choices.RemoveAll();
    }
    m_nEditMode = kRuleEditModeView;
    return true;
}

bool CNBReqWebDispFilterRuleResp::Init() {
    // The kind is reset together with the rule because a reader builds the rule from it. Whoever
    // lends a new rule must set the kind again, or it is read back as a plain CFilterRule.
    m_nKind = 0;
    m_templatesOrEvents.RemoveAll();
    m_rule.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_nPlace = 0;
    m_filters.RemoveAll();
    m_lastUserChoices.RemoveAll();
    m_users.RemoveAll();
    m_customers.RemoveAll();
    m_nOwnerId = 0;
    return true;
}
