// Screenshots of the workflow's state, transition and assignment-rule
// editors and of the event field editor, over a hand-built issue workflow
// of a small support team. They need no server.

#include <memory>

#include "client/config/workflow/edit_event_field_dlg.h"
#include "client/config/workflow/edit_state_definition_dlg.h"
#include "client/config/workflow/edit_transition_dlg.h"
#include "client/config/workflow/edit_workflow_assignment_rules_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "model/workflow/defect_workflow_edit.h"

namespace nb_workflow_editors_shots {

CDBDoc* WorkflowEditorsShotDocument() {
    // Built on the first call and released from its unique_ptr, so the shots share one document
    // that stays alive until the process ends.
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// One shot's workflow with the two objects the dialogs are opened on; both pointers refer to
// objects inside the workflow, so they are good only as long as it is.
struct CWorkflowShotWorld {
    CDefectWorkflowEditObj workflow;
    CStateDefinitionEditObj* open = nullptr;
    CEventDefinitionEditObj* fix = nullptr;
};

CStateDefinitionEditObj* ShotState(CDefectWorkflowEditObj& workflow, const char* name,
                                   const char* description, int16_t attribute, bool active = true) {
    CStateDefinitionEditObj* state = workflow.GetStateEditList()->AddStateFromValues(
        name, description, active, 0, attribute, false, kMultiAssignFirstResponse);
    // Each state needs a transition record of its own, or FindTransitionsFromState() would have
    // nothing to give the transition and rules shots.
    workflow.GetTransitionEditList()->AddNewTransition(state->GetKey(), false);
    return state;
}

CEventDefinitionEditObj* ShotEvent(CDefectWorkflowEditObj& workflow, const char* name,
                                   const CStateDefinition* leadsTo, bool active = true,
                                   bool informational = false) {
    CEventDefinitionEditObj* event = workflow.GetEventEditList()->AddEventFromValues(
        name, "", active, 0, informational, false, false, kTimeTrackingSum, kAssignEffectNone, "",
        false);
    // Id 0 as the resulting state means that the event leaves the issue in the state it is in.
    event->GetResultingStates().AppendItem(
        static_cast<uint32_t>(leadsTo != nullptr ? leadsTo->GetKey() : 0));
    return event;
}

// A fresh workflow per shot: the editors change it in place.
CWorkflowShotWorld* WorkflowShotWorld() {
    // On the heap and not freed here: the dialog handed back is shown after the registrar's lambda
    // has returned, and it still works on this workflow.
    auto* world = new CWorkflowShotWorld;
    CDefectWorkflowEditObj& w = world->workflow;
    world->open = ShotState(w, "Open", "Reported, not yet looked at", kStateAttributeOpen);
    CStateDefinitionEditObj* assigned =
        ShotState(w, "Assigned", "Someone works on it", kStateAttributeOpen);
    CStateDefinitionEditObj* fixed = ShotState(w, "Fixed", "Waiting for QA", kStateAttributeOpen);
    CStateDefinitionEditObj* onHold = ShotState(w, "On Hold", "", kStateAttributeOpen, false);
    CStateDefinitionEditObj* verified = ShotState(w, "Verified", "", kStateAttributeOpen);
    CStateDefinitionEditObj* closed = ShotState(w, "Closed", "", kStateAttributeClosed);
    CEventDefinitionEditObj* assign = ShotEvent(w, "Assign", assigned);
    world->fix = ShotEvent(w, "Fix", fixed);
    ShotEvent(w, "Estimate", nullptr);
    ShotEvent(w, "Defer", onHold, false);
    ShotEvent(w, "Verify", verified);
    ShotEvent(w, "Close", closed);
    ShotEvent(w, "Reject", closed);
    ShotEvent(w, "Comment", nullptr, true, true);
    CEventDefinitionEditObj* force = ShotEvent(w, "Force Close", closed);
    ShotEvent(w, "Reopen", world->open);
    CTransition* fromOpen = w.FindTransitionsFromState(world->open->GetKey());
    CWorkflowIdList allowed;
    for (const CEventDefinitionEditObj* event : {assign, world->fix, force}) {
        allowed.AppendItem(static_cast<uint32_t>(event->GetKey()));
    }
    // Allowing events this way also ranks the states they lead to, here Assigned, Fixed and
    // Closed, which fills the priority list of the assignment rules shot.
    w.ChangeAllowedEvents(fromOpen, allowed, true);
    // The retired event stays allowed, drawn grey.
    const CEventDefinition* defer = w.GetEventList()->FindByName("Defer");
    // Appended straight to the id list, past ChangeAllowedEvents(), which is what keeps the ranked
    // states in step with the allowed events.
    fromOpen->GetAllowedEvents().AppendItem(static_cast<uint32_t>(defer->GetDefinitionID()));
    // Waiting for all can be chosen only while entry is limited to assigned users, so the two
    // settings go together.
    world->open->SetOnlyAssignedUsers(true);
    world->open->SetMultiAssignRule(kMultiAssignWaitForAll);
    return world;
}

const NBShotRegistrar kState("config", "CEditStateDefinitionDlg", "", [] {
    CWorkflowShotWorld* world = WorkflowShotWorld();
    auto dialog = std::make_unique<CEditStateDefinitionDlg>();
    dialog->Init(kConfigModeEdit, &world->workflow, WorkflowEditorsShotDocument(), world->open);
    return NBShotWidget(std::move(dialog));
});

// "Reopen" chosen on the left; the retired "Defer" grey on the right.
const NBShotRegistrar kTransition("config", "CEditTransitionDlg", "", [] {
    CWorkflowShotWorld* world = WorkflowShotWorld();
    auto dialog = std::make_unique<CEditTransitionDlg>();
    dialog->Init(kConfigModeEdit, &world->workflow, WorkflowEditorsShotDocument(),
                 world->workflow.FindTransitionsFromState(world->open->GetKey()), "Open");
    NBShotWidget shot(std::move(dialog));
    // The cast holds because this shot's widget is the CEditTransitionDlg made above. The editor
    // opens with its first row chosen, so the selection is cleared before another row is picked.
    shot.afterShow = [](QWidget& shown) {
        CCustomListCtrl* configured = static_cast<CEditTransitionDlg&>(shown).GetConfiguredList();
        configured->clearSelection();
        // Rows follow the order of creation. Estimate, Verify, Close, Reject and Reopen are left
        // to choose, so the last index is 4, Reopen; Comment is missing because it is
        // informational.
        configured->SelectItem(configured->GetItemCount() - 1);
    };
    return shot;
});

// Only assigned users, wait for all of them; the second state chosen.
const NBShotRegistrar kAssignRules("config", "CEditWorkflowAssignmentRulesDlg", "", [] {
    CWorkflowShotWorld* world = WorkflowShotWorld();
    auto dialog = std::make_unique<CEditWorkflowAssignmentRulesDlg>();
    dialog->Init(kConfigModeEdit, &world->workflow, WorkflowEditorsShotDocument(),
                 world->workflow.FindTransitionsFromState(world->open->GetKey()), world->open);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        CCustomListCtrl* list =
            static_cast<CEditWorkflowAssignmentRulesDlg&>(shown).GetPriorityList();
        list->clearSelection();
        // Rows count from 0, so this is the second state.
        list->SelectItem(1);
    };
    return shot;
});

// The Fix event's notes field.
const NBShotRegistrar kEventField("config", "CEditEventFieldDlg", "", [] {
    CWorkflowShotWorld* world = WorkflowShotWorld();
    auto dialog = std::make_unique<CEditEventFieldDlg>();
    dialog->Init(kConfigModeEdit, &world->workflow, WorkflowEditorsShotDocument(), world->fix,
                 world->fix->FindEventField(kEventFieldNotes));
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_workflow_editors_shots
