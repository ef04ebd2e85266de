/*
 * Adds to the filter-rule classes what auto-assignment needs: an event id on the rule, a default
 * rule beside the list's own rules, and the routing of order-0 rules in the manager. The default
 * rule is a member of CAutoAssignRuleList and is not counted among its rules, so the upkeep
 * methods call the base first and then do the same to m_defaultRule. On the wire it follows
 * everything the base list writes, and reading has to keep that order.
 */
#include "model/rules/auto_assign_rule.h"

#include <new>

#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/rules/rule_import.h"

void CAutoAssignRule::Reset() {
    CFilterRule::Reset();
    m_nEventId = 0;
}

bool CAutoAssignRule::SetFieldFromImportCode(int32_t code, const char* text) {
    if (code == NBKindCode("ASEV")) {
        m_nEventId = NBRuleTextNumber(text);
        return true;
    }
    return CFilterRule::SetFieldFromImportCode(code, text);
}

void CAutoAssignRule::ImportFromAttributeList(const CNBDropdownData& attributes, int32_t kind) {
    NBImportRuleAttributes(*this, attributes, kind);
}

bool CAutoAssignRule::ReplaceEventID(int32_t oldId, int32_t newId) {
    bool changed = CFilterRule::ReplaceEventID(oldId, newId);
    if (m_nEventId == oldId) {
        m_nEventId = newId;
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------- list

bool CAutoAssignRuleList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    bool written = CFilterRuleList::WriteToReqBuffer(buffer);
    // The write stands left of &&, so the default rule is written even when the base reported
    // failure.
    return m_defaultRule.WriteMembersToReqBuffer(buffer) && written;
}

bool CAutoAssignRuleList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Asked before the base read, which consumes the count that tells absent rules (-1) from a
    // refused count.
    const bool absent = buffer.IsAbsentListNext();
    const bool rulesRead = CFilterRuleList::ReadFromReqBuffer(buffer);
    // Cleared ahead of the early return, so a refused list does not keep the default rule it had
    // before the read.
    m_defaultRule.Reset();
    m_defaultRule.SetRecordID(-1);
    if (!rulesRead && !absent) {
        // A refused count or rule: what follows is out of step.
        return false;
    }
    // Absent rules still leave the list its default rule.
    return m_defaultRule.ReadMembersFromReqBuffer(buffer);
}

int32_t CAutoAssignRuleList::ReplaceFilterID(int32_t oldId, int32_t newId) {
    int32_t changed = CFilterRuleList::ReplaceFilterID(oldId, newId);
    if (m_defaultRule.GetFilterId() == oldId) {
        m_defaultRule.SetFilterId(newId);
        ++changed;
    }
    return changed;
}

int32_t CAutoAssignRuleList::ReplaceEventID(int32_t oldId, int32_t newId) {
    // A changed default rule adds 1: two listed rules and the default rule give 3.
    return CFilterRuleList::ReplaceEventID(oldId, newId) +
           (m_defaultRule.ReplaceEventID(oldId, newId) ? 1 : 0);
}

int32_t CAutoAssignRuleList::RemoveUserFromActions(int32_t userId) {
    return CFilterRuleList::RemoveUserFromActions(userId) +
           (m_defaultRule.RemoveUserFromActions(userId) ? 1 : 0);
}

bool CAutoAssignRuleList::AppendRule(std::unique_ptr<CAutoAssignRule> rule) {
    if (!rule || !AddItem(rule.get())) {
        return false;
    }
    rule.release();
    return true;
}

void CAutoAssignRuleList::InitDefaultRule() {
    m_defaultRule.SetRuleType(GetRuleType());
    m_defaultRule.SetTypeOption(GetTypeOption());
    m_defaultRule.GetOrAddAction(kAssignActionType, kRuleTargetNobody, 0);
}

// ---------------------------------------------------------------- manager

std::unique_ptr<CFilterRuleList> CAutoAssignRulesManager::CreateRuleList() const {
    return std::unique_ptr<CFilterRuleList>(new (std::nothrow) CAutoAssignRuleList);
}

bool CAutoAssignRulesManager::AddRule(std::unique_ptr<CFilterRule> rule) {
    if (!rule) {
        return false;
    }
    // Null both when no list came back and when the list is of another class; CreateRuleList makes
    // the class this cast expects.
    auto* list = dynamic_cast<CAutoAssignRuleList*>(
        FindOrAddRuleList(rule->GetRuleType(), rule->GetTypeOption()));
    if (!list) {
        return false;
    }
    // The list exists by now, so an order-0 rule of a new state leaves a list with no rules and a
    // filled default rule.
    if (rule->GetOrder() == 0) {
        // The caller's rule is copied; this one goes when the call ends.
        return rule->CopyInto(list->GetDefaultRule());
    }
    if (!list->AddItem(rule.get())) {
        return false;
    }
    rule.release();
    return true;
}

CAutoAssignRuleList* CAutoAssignRulesManager::FindAutoAssignRuleList(int32_t ruleType,
                                                                     int32_t typeOption) const {
    return dynamic_cast<CAutoAssignRuleList*>(FindRuleList(ruleType, typeOption));
}
