// The workflow's state, transition and assignment-rule editors on the issue
// server's own editing copy, against both servers as make run starts them,
// offscreen: A alone edits (B logged off), the editors change the copy 203
// handed out, 205 stores it, and a fresh 203 shows what they did, the new
// state under the number the server gave it.

#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

#include "client/config/workflow/edit_state_definition_dlg.h"
#include "client/config/workflow/edit_transition_dlg.h"
#include "client/config/workflow/edit_workflow_assignment_rules_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "model/items/record_lock.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_workflow_editors_road_test {

// Loads one editing copy of the workflow, runs the transition, assignment-rule and new-state
// editors on it in turn, saves it once and reads it back from a second load. Each dialog's script
// is queued before its DoModal call, which returns when the script presses OK. The scripts press
// buttons by control id through a helper whose ASSERT leaves only the helper, not the calling
// script or the test. The last lines end the editing session and log B back on.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class WorkflowEditorsRoadTest : public NBTwoClientWindowSuite {
protected:
    WorkflowEditorsRoadTest() : NBTwoClientWindowSuite("wfed") {}
    void RegisterWindows() override {}

    // The lock object is destroyed on return; the caller gets only the copy. gtest's ASSERT macros
    // need a void function, so a failed load is merely recorded here and callers must test the
    // pointer themselves.
    std::unique_ptr<CDefectWorkflowEditObj> LoadAlone() {
        bool canEdit = false;
        std::unique_ptr<CRecordLock> lock;
        std::unique_ptr<CDefectWorkflowEditObj> workflow =
            Doc().LoadEditWorkflow(&canEdit, &lock, kItemModeEdit);
        EXPECT_NE(workflow, nullptr);
        EXPECT_TRUE(canEdit) << "A is alone";
        return workflow;
    }
};

TEST_F(WorkflowEditorsRoadTest, TheServersCopyKeepsWhatTheEditorsChanged) {
    ASSERT_TRUE(m_b.LogOff()) << m_b.Failure();
    std::unique_ptr<CDefectWorkflowEditObj> workflow = LoadAlone();
    ASSERT_NE(workflow, nullptr);
    const int32_t stateId = workflow->GetDefaultStateID();
    CStateDefinition* state = workflow->FindStateDefinition(stateId);
    CTransition* transition = workflow->FindTransitionsFromState(stateId);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(transition, nullptr);
    // Counted before the editor runs, because the dialog edits this same transition object in
    // place.
    const uint32_t allowedBefore = transition->GetAllowedEvents().GetCount();

    CNBScriptedModalRunner runner;
    int32_t added = 0;
    runner.Queue([&](QDialog& dialog) {
        CCustomListCtrl* configured = static_cast<CEditTransitionDlg&>(dialog).GetConfiguredList();
        ASSERT_GT(configured->GetItemCount(), 0) << "an event the state does not allow yet";
        // Read before the click on Add, while row 0 still holds the event being moved; the value
        // is looked up again in the reloaded transition.
        added = static_cast<int32_t>(configured->GetItemData(0));
        Click(&dialog, CEditTransitionDlg::kIdAdd);
        Click(&dialog, kIdOk);
    });
    CEditTransitionDlg transitions;
    transitions.Init(kConfigModeEdit, workflow.get(), &Doc(), transition,
                     state->GetName().GetText());
    ASSERT_EQ(transitions.DoModal(), kIdOk);

    runner.Queue([&](QDialog& dialog) {
        // Pressed only when it is off, since a press would otherwise switch it off. Either
        // starting value ends with the option on.
        if (!qobject_cast<QAbstractButton*>(
                 NBFindControl(&dialog, CEditWorkflowAssignmentRulesDlg::kIdOnlyAssigned))
                 ->isChecked()) {
            Click(&dialog, CEditWorkflowAssignmentRulesDlg::kIdOnlyAssigned);
        }
        Click(&dialog, CEditWorkflowAssignmentRulesDlg::kIdTopPriority);
        Click(&dialog, kIdOk);
    });
    CEditWorkflowAssignmentRulesDlg rules;
    rules.Init(kConfigModeEdit, workflow.get(), &Doc(), transition, state);
    ASSERT_EQ(rules.DoModal(), kIdOk);

    runner.Queue([&](QDialog& dialog) {
        auto* name =
            qobject_cast<CNBEdit*>(NBFindControl(&dialog, CEditStateDefinitionDlg::kIdName));
        // The name field takes focus first so that the typed keys belong to it.
        name->setFocus();
        nb_widget_input::KeyClicks(name, QStringLiteral("Escalated"));
        // The entry at index 1 is the one read back after the reload as kStateAttributeClosed.
        qobject_cast<QComboBox*>(NBFindControl(&dialog, CEditStateDefinitionDlg::kIdAttribute))
            ->setCurrentIndex(1);
        Click(&dialog, kIdOk);
    });
    CEditStateDefinitionDlg newState;
    // Add mode has no existing state to show, hence the null; the dialog puts the new state into
    // the copy itself.
    newState.Init(kConfigModeAdd, workflow.get(), &Doc(), nullptr);
    ASSERT_EQ(newState.DoModal(), kIdOk);
    EXPECT_EQ(runner.LeftOpen(), 0);

    ASSERT_TRUE(Doc().SaveEditWorkflow(*workflow));

    // The lookups are repeated on the new copy, because the earlier pointers lead into the edited
    // one and would prove nothing about what was stored.
    std::unique_ptr<CDefectWorkflowEditObj> fresh = LoadAlone();
    ASSERT_NE(fresh, nullptr);
    const CStateDefinition* stored = fresh->FindStateDefinition(stateId);
    const CTransition* storedTransition = fresh->FindTransitionsFromState(stateId);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(storedTransition, nullptr);
    // One event was added, so a transition that allowed 3 events before must now allow 4.
    EXPECT_EQ(storedTransition->GetAllowedEvents().GetCount(), allowedBefore + 1);
    EXPECT_NE(storedTransition->GetAllowedEvents().FindValue(added), 0u);
    EXPECT_TRUE(stored->IsOnlyAssignedUsers());
    EXPECT_EQ(stored->GetMultiAssignRule(), kMultiAssignTopPriority);
    const CStateDefinition* escalated = fresh->FindStateByName("Escalated");
    ASSERT_NE(escalated, nullptr);
    EXPECT_GT(escalated->GetRecordID(), 0) << "numbered by the server";
    EXPECT_EQ(escalated->GetStateAttribute(), kStateAttributeClosed);
    // No step created transitions for the new state, yet it must have an entry of its own, found
    // by its key.
    EXPECT_NE(fresh->FindTransitionsFromState(escalated->GetKey()), nullptr);
    Doc().CancelEditWorkflow();
    ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
}

}  // namespace nb_workflow_editors_road_test
