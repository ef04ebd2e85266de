/*
 * Turns the old rules into auto-assignment rules. CConversionAssignRuleList::ConvertInto walks its
 * rules in sorted order, converts each into a new CAutoAssignRule and appends it, renumbers the
 * result, then converts the default rule straight into the target list's default rule. The list
 * owns its rules through raw pointers stored as ListValue, so adding and emptying have to take
 * over or delete them by hand. Its default rule is held in a unique_ptr outside the sorted
 * entries.
 */
#include "model/rules/conversion_assign_rule.h"

#include <memory>
#include <new>

#include "common/adv_dynamic_array.h"
#include "common/compare.h"
#include "model/rules/auto_assign_rule.h"

namespace {


// The old format wrote 0 (and its default rules -1) for "no filter". The new
// rules' "no filter" applies the rule to every issue, which is what the old
// rule did; their -1 would apply it to none.
int32_t ConvertFilterId(int32_t oldId) {
    return oldId == 0 || oldId == -1 ? kRuleFilterEveryIssue : oldId;
}

}  // namespace

bool CConversionAssignRule::ConvertInto(CAutoAssignRule& rule,
                                        const CConversionTargets& targets) const {
    // Reset clears what the target held, so the record id is set aside and put back.
    int32_t recordId = rule.GetRecordID();
    rule.Reset();
    rule.SetRecordID(recordId);
    rule.SetName(m_strName.GetText());
    // Old default rules carry -1 and become 0, the order that marks a default rule in the new
    // lists; 3 stays 3.
    rule.SetOrder(m_nOrder < 0 ? 0 : m_nOrder);
    rule.SetFilterId(ConvertFilterId(m_nFilterId));
    rule.SetRuleType(kRuleTypeStateChange);
    rule.SetTypeOption(targets.nStateId);
    // Mode 0 records no event. Mode 1 does get the assignment event, although its action is the
    // same nobody action.
    rule.SetEventId(m_nAssignMode == kConversionModeUnassign ? 0 : targets.nAssignEventId);
    bool keptAssignment = false;
    switch (m_nAssignMode) {
        case kConversionModeUnassign:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetNobody, 0);
            break;
        case kConversionModeKeepAssignment:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetNobody, 0);
            keptAssignment = true;
            break;
        case kConversionModeEnteredBy:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetEnteredBy, 0);
            break;
        case kConversionModeFirstFoundBy:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetFoundBy, 1);
            break;
        case kConversionModeEventUserA:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetEventUsers, targets.nModeAEventId);
            break;
        case kConversionModeEventUserB:
            rule.GetOrAddAction(kAssignActionType, kRuleTargetEventUsers, targets.nModeBEventId);
            break;
        case kConversionModeListedUser: {
            CAdvDynamicArray ids(4);
            // The user travels as a list of one id; the option stays 0.
            ids.AddUnique(m_nUserId);
            rule.GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &ids);
            break;
        }
        // An unknown mode, say 7, leaves the rule with its name, filter, state and event but
        // without an action.
        default:
            break;
    }
    return keptAssignment;
}

// ---------------------------------------------------------------- list

int32_t CConversionAssignRuleList::CompareValues(ListValue a, ListValue b) const {
    return CompareLongs(reinterpret_cast<const CConversionAssignRule*>(a)->GetOrder(),
                        reinterpret_cast<const CConversionAssignRule*>(b)->GetOrder());
}

CConversionAssignRule* CConversionAssignRuleList::GetRule(int32_t position) const {
    if (position < 1 || static_cast<uint32_t>(position) > GetCount()) {
        return nullptr;
    }
    return PtrAt<CConversionAssignRule>(static_cast<ArrayIndexT>(position));
}

bool CConversionAssignRuleList::AddRule(std::unique_ptr<CConversionAssignRule> rule) {
    // The list stores the bare pointer. Ownership is released after that has succeeded, so a
    // refused rule is deleted by the unique_ptr.
    if (!rule || !AddSorted(reinterpret_cast<ListValue>(rule.get()))) {
        return false;
    }
    rule.release();
    return true;
}

void CConversionAssignRuleList::SetDefaultRule(std::unique_ptr<CConversionAssignRule> rule) {
    m_pDefaultRule = std::move(rule);
}

CConversionAssignRule* CConversionAssignRuleList::BuildDefaultRule(int32_t actionKind,
                                                                   int32_t assignMode) {
    std::unique_ptr<CConversionAssignRule> rule(new (std::nothrow) CConversionAssignRule);
    if (!rule) {
        // A default rule held before stays in place when memory runs out.
        return nullptr;
    }
    rule->SetName("Default");
    rule->SetOrder(-1);
    rule->SetFilterId(-1);
    rule->SetUserId(0);
    rule->SetActionKind(actionKind);
    rule->SetAssignMode(assignMode);
    m_pDefaultRule = std::move(rule);
    // Still owned by the list: the pointer is good until the default rule is replaced or the list
    // is emptied.
    return m_pDefaultRule.get();
}

void CConversionAssignRuleList::Empty() {
    // The entries are deleted while the list can still reach them; RemoveAllItems then drops the
    // pointers.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete PtrAt<CConversionAssignRule>(i);
    }
    RemoveAllItems();
    m_pDefaultRule.reset();
    m_bMarked = false;
}

bool CConversionAssignRuleList::ConvertInto(CAutoAssignRuleList& list,
                                            const CConversionTargets& targets,
                                            int32_t* keptAssignments) const {
    int32_t kept = 0;
    for (int32_t i = 1; i <= GetRuleCount(); ++i) {
        std::unique_ptr<CAutoAssignRule> rule(new (std::nothrow) CAutoAssignRule);
        if (!rule) {
            // Rules appended so far stay in the target list, and keptAssignments is not written.
            return false;
        }
        kept += GetRule(i)->ConvertInto(*rule, targets) ? 1 : 0;
        if (!list.AppendRule(std::move(rule))) {
            return false;
        }
    }
    // Old orders may start at 0, which marks a default rule: number them 1..n
    // in the order they were kept.
    list.Renumber();
    // Without an old default rule the target's default rule is left as it was.
    if (m_pDefaultRule) {
        CAutoAssignRule& target = list.GetDefaultRule();
        kept += m_pDefaultRule->ConvertInto(target, targets) ? 1 : 0;
        // SetDefaultRule also accepts a rule with a positive order, which the conversion would
        // carry over.
        target.SetOrder(0);
    }
    if (keptAssignments) {
        *keptAssignments = kept;
    }
    return true;
}

// ---------------------------------------------------------------- project

void CConversionDefectActionRules::EmptyAll() {
    for (CConversionAssignRuleList& list : m_lists) {
        list.Empty();
    }
}
