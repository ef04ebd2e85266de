// The rule dialogs over a project built here: the trigger selection of the
// system notification and the auto-assignment rules, a rule list with a rule
// whose filter is gone, and the rule editor for the project and for a
// person's own rules. They need no server.

#include <memory>

#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/config_rules_main_dlg.h"
#include "client/config/rules/edit_notify_rule_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/rules/rule_dialogs_test_support.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/gallery/shot_registry.h"
#include "common/adv_dynamic_array.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"

namespace nb_rules_shots {

using namespace nb_rule_dialogs_test;

RulesProject& ShotProject() {
    static auto* project = new RulesProject;
    return *project;
}

// The project's rules: two on new issues (one switched off), one whose
// filter was deleted on entering Closed.
CNotifyRulesManager& ShotNotifyRules() {
    static auto* manager = [] {
        auto* made = new CNotifyRulesManager;
        auto created = std::make_unique<CNotifyRuleList>(kRuleTypeCreated, 0);
        CNotifyRule* leads = AddNotifyRule(*created, "Tell the leads", kMyOpen);
        leads->GetOrAddAction(kNotifyActionType, kRuleTargetFoundBy, 3);
        CAdvDynamicArray ids(4);
        const int32_t bob = 2;
        ids.InsertItems(1, kArrayLastIndex, &bob, sizeof(bob));
        leads->GetOrAddAction(kNotifyActionType, kRuleTargetListedUsers, 0, &ids);
        AddNotifyRule(*created, "Weekend watch", kAllClosed, kNotice, true);
        made->AddRuleList(std::move(created));
        auto closed = std::make_unique<CNotifyRuleList>(kRuleTypeStateChange, kClosed);
        AddNotifyRule(*closed, "Closed by support", 99);
        AddNotifyRule(*closed, "Closed anywhere", 0)
            ->GetOrAddAction(kNotifyActionType, kRuleTargetAssignedUsers, 0);
        made->AddRuleList(std::move(closed));
        return made;
    }();
    return *manager;
}

const NBShotRegistrar kMainNotify("config", "CConfigRulesMainDlg", "notify", [] {
    auto dialog = std::make_unique<CConfigRulesMainDlg>(kRulesSystemNotify);
    dialog->Init(&ShotNotifyRules(), &ShotProject().Doc(), kConfigModeEdit);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kMainAutoAssign("config", "CConfigRulesMainDlg", "auto-assign", [] {
    static auto* manager = new CAutoAssignRulesManager;
    auto dialog = std::make_unique<CConfigRulesMainDlg>(kRulesAutoAssign);
    dialog->Init(manager, &ShotProject().Doc(), kConfigModeEdit);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kInvalidRule("config", "CConfigNotifyRulesDlg", "invalid-rule", [] {
    auto dialog = std::make_unique<CConfigNotifyRulesDlg>(kRulesSystemNotify);
    auto* list = dynamic_cast<CNotifyRuleList*>(
        ShotNotifyRules().FindRuleList(kRuleTypeStateChange, kClosed));
    dialog->Init(list, &ShotProject().Doc(), kConfigModeEdit, &ShotNotifyRules());
    NBShotWidget shot(std::move(dialog));
    // The good rule selected, so that the one in error shows its colour.
    shot.afterShow = [](QWidget& shown) {
        CRuleListCtrl* rules = static_cast<CConfigNotifyRulesDlg&>(shown).GetListCtrl();
        rules->clearSelection();
        rules->SelectItem(1);
    };
    return shot;
});

const NBShotRegistrar kEditSystem("config", "CEditNotifyRuleDlg", "system", [] {
    auto dialog = std::make_unique<CEditNotifyRuleDlg>(kRulesSystemNotify);
    auto* list =
        dynamic_cast<CNotifyRuleList*>(ShotNotifyRules().FindRuleList(kRuleTypeCreated, 0));
    dialog->Init(kConfigModeEdit, list, 1, &ShotProject().Doc(), &ShotNotifyRules());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kEditOwn("config", "CEditNotifyRuleDlg", "own", [] {
    static auto* list = new CNotifyRuleList(kRuleTypeAssigned, 0);
    auto dialog = std::make_unique<CEditNotifyRuleDlg>(kRulesOwnNotify);
    dialog->SetRulesOwner(1, 1, false);
    dialog->Init(kConfigModeAdd, list, 0, &ShotProject().Doc(), nullptr);
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_rules_shots
