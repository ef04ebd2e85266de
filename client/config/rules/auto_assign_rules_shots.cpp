// Screenshots of the auto-assignment rule dialogs over a hand-built project:
// a state's rules (one inactive, one whose filter is gone) with a default
// action that assigns listed users, and the rule editor with "Make it
// unassigned" checked. They need no server.

#include <memory>

#include <QCheckBox>

#include "client/config/config_dialog.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/config/rules/auto_assign_action_controls.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/config/rules/edit_auto_assign_rule_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/edits/nb_edit.h"
#include "common/adv_dynamic_array.h"
#include "model/filters/filter.h"
#include "model/rules/auto_assign_rule.h"
#include "model/workflow/workflow_test_fixture.h"

namespace nb_auto_assign_rules_shots {

constexpr int32_t kFixedState = 4;
constexpr int32_t kAssignEvent = 1;

// The data behind both shots. The dialogs get plain pointers to the list, the document and the
// manager held here, so this object has to outlive them.
struct AutoAssignShotProject {
    CWorkflowBuilder workflow;
    std::unique_ptr<CDBDoc> document;
    CAutoAssignRulesManager manager;
    CAutoAssignRuleList* list = nullptr;

    AutoAssignShotProject() {
        workflow.State(1, "Open");
        workflow.State(kFixedState, "Fixed");
        workflow.State(8, "Closed", kStateAttributeClosed);
        workflow.Event(kAssignEvent, "Assign", {}, kAssignEffectAssigns);
        workflow.Event(3, "Fix", {kFixedState});
        workflow.Event(5, "Verify", {8});
        // Only Assign and Verify can be used from Fixed, and only the first of them assigns.
        workflow.Transition(kFixedState, {kAssignEvent, 5});
        document = nb_mail_options_test::MailProject({});
        CNBLookup& lookup = *document->GetLookup();
        lookup.SetWorkflow(&workflow.Workflow());
        auto* users = new CUserList;
        nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
        nb_lookup_test::AddTestUser(*users, 2, "Bob", "Stone", "bob", 1, false);
        nb_lookup_test::AddTestUser(*users, 3, "Carla", "Diaz", "carla", 1, false);
        lookup.SetList(kItemKindUser, users, true);
        auto* filters = new CFilterBaseList;
        const char* names[] = {"Crashes", "User Interface", "Release Blockers"};
        for (int32_t i = 0; i < 3; ++i) {
            auto* filter = new CFilterBase;
            // Ids run from 1 to 3, one above the array index. A rule that names filter 9 therefore
            // finds none.
            filter->SetRecordID(i + 1);
            filter->SetName(names[i]);
            filter->SetOwnerId(1);
            filter->SetAccessStat(3);
            filters->AddItem(filter);
        }
        lookup.SetList(NBKindCode("dflt"), filters, true);

        auto made = std::make_unique<CAutoAssignRuleList>(kRuleTypeStateChange, kFixedState);
        made->InitDefaultRule();
        // Taken before the move hands the list to the manager; AddRule below works through this
        // pointer.
        list = made.get();
        manager.AddRuleList(std::move(made));
        AddRule("Crashes to the lead", 1, kRuleTargetListedUsers, false);
        AddRule("Interface work", 2, kRuleTargetFoundBy, true);
        // The missing filter makes this rule fail its check, which brings up the warning row and
        // the warning text in the shot.
        AddRule("Old blockers", 9, kRuleTargetEnteredBy, false);
        CAutoAssignRule& fallback = list->GetDefaultRule();
        // InitDefaultRule left "Make it unassigned" in place. It has to go before the listed users
        // are added, or the default would carry both.
        fallback.GetActions().RemoveByType(kRuleTargetNobody);
        CAdvDynamicArray ids(4);
        // Ids of the second and third user added above.
        ids.AppendItem(2);
        ids.AppendItem(3);
        fallback.GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &ids);
        fallback.SetEventId(kAssignEvent);
    }

    void AddRule(const char* name, int32_t filter, int32_t target, bool inactive) {
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetName(name);
        rule->SetFilterId(filter);
        rule->SetTypeOption(kFixedState);
        // Counted before the append, so the three rules get the orders 1, 2 and 3.
        rule->SetOrder(list->CountLiveItems() + 1);
        rule->SetDisabled(inactive);
        CAdvDynamicArray ids(4);
        ids.AppendItem(1);
        // The option is set for Found by alone, and the user list is passed for listed users
        // alone; other targets get 0 and null.
        rule->GetOrAddAction(kAssignActionType, target, target == kRuleTargetFoundBy ? 3 : 0,
                             target == kRuleTargetListedUsers ? &ids : nullptr);
        rule->SetEventId(kAssignEvent);
        list->AppendRule(std::move(rule));
    }
};

// Built on the first call and then shared by both shots. It is never deleted, so the pointers held
// by a dialog stay good until the program ends.
AutoAssignShotProject& ShotProject() {
    static AutoAssignShotProject* project = new AutoAssignShotProject;
    return *project;
}

const NBShotRegistrar kRules("config", "ConfigAutoAssignRulesDlg", "", [] {
    AutoAssignShotProject& project = ShotProject();
    auto dialog = std::make_unique<ConfigAutoAssignRulesDlg>();
    dialog->Init(project.list, project.document.get(), kConfigModeEdit, &project.manager);
    // Called directly because DoModal would start a modal run; this fills the dialog and leaves it
    // ready to be drawn.
    dialog->OnInitDialog();
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kUnassigned("config", "CEditAutoAssignRuleDlg", "unassigned", [] {
    AutoAssignShotProject& project = ShotProject();
    auto editor = std::make_unique<CEditAutoAssignRuleDlg>();
    // Position 1 is the first rule added, which assigns to listed users, so the shot shows a rule
    // switched over to unassigned.
    editor->Init(kConfigModeEdit, project.list, 1, project.document.get(), &project.manager);
    editor->OnInitDialog();
    // Changes the controls only. The rule is written when the editor is accepted or rejected,
    // neither of which happens here, so the other shot still sees the original rule.
    editor->GetAssignControls().GetUnassigned()->setChecked(true);
    return NBShotWidget(std::move(editor));
});

}  // namespace nb_auto_assign_rules_shots
