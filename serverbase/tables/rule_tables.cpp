#include "serverbase/tables/rule_tables.h"

#include <memory>

#include "model/rules/filter_rule.h"

bool ReadOwnRuleActions(CRuleActionsTblMgr& actions, int32_t ownerKind, int32_t ruleId,
                        CRuleActionList& list, CNBString& reason) {
    bool found = false;
    if (!actions.SeekByParentID(ruleId, found)) {
        reason.Assign("unable to seek on rule actions table.");
        return false;
    }
    while (found) {
        if (!actions.IsDeleted()) {
            auto action = std::make_unique<CRuleAction>();
            if (!actions.ReadCurrentRecord(action.get())) {
                reason.Assign("reading a rule action failed.");
                return false;
            }
            // Rule ids of the two rule tables coincide; the code tells them apart.
            if (action->GetOwnerTableId() == ownerKind) {
                if (action->GetTarget() == kRuleTargetListedUsers) {
                    action->GetUserIds().RemoveAllItems();
                    NBParseRuleUserIds(action->GetOptionText().GetText(), action->GetUserIds());
                }
                list.AddItem(action.release());
            }
        }
        if (!actions.SeekToNextByParentID(ruleId, found)) {
            reason.Assign("unable to seek next on rule actions table.");
            return false;
        }
    }
    return true;
}
