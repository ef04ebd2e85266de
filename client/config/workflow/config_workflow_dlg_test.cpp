// The workflow dialog offscreen over a hand-built edit copy, without a
// server: what it answers without its inputs, the clean evaluation, the
// reset a project with issues forbids, and Cancel → Yes that still runs OK's
// checks. The edit session against the real servers is in
// tests/client/workflow_dialog_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/config/workflow/config_workflow_transitions_pages.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_config_workflow_dlg_test {

using Dlg = CConfigWorkflowDlg;

QAbstractButton* Button(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// Open and Closed, Close from one to the other and Reopen back: nothing to
// find.
void BuildCleanWorkflow(CDefectWorkflowEditObj& workflow) {
    // The keys are read back from the created entries, because the events and transitions below
    // refer to states by key and not by name.
    CStateDefinitionListEditObj* states = workflow.GetStateEditList();
    const int32_t open =
        states->AddStateFromValues("Open", "", true, 1, kStateAttributeOpen, false, 1)->GetKey();
    const int32_t closed =
        states->AddStateFromValues("Closed", "", true, 2, kStateAttributeClosed, false, 1)
            ->GetKey();
    CEventDefinitionListEditObj* events = workflow.GetEventEditList();
    CEventDefinitionEditObj* close =
        events->AddEventFromValues("Close", "", true, 1, false, true, false, 0, 0, "", false);
    // Casting through uint32_t first keeps a negative key from being sign-extended if ListValue is
    // wider than 32 bits.
    close->GetResultingStates().AppendItem(static_cast<ListValue>(static_cast<uint32_t>(closed)));
    CEventDefinitionEditObj* reopen =
        events->AddEventFromValues("Reopen", "", true, 2, false, true, false, 0, 0, "", false);
    reopen->GetResultingStates().AppendItem(static_cast<ListValue>(static_cast<uint32_t>(open)));
    CTransitionListEditObj* transitions = workflow.GetTransitionEditList();
    // Open is added with true and Closed with false, so the workflow has one default state and
    // passes the check that asks for it.
    transitions->AddNewTransition(open, true)
        ->GetAllowedEvents()
        .AppendItem(static_cast<ListValue>(static_cast<uint32_t>(close->GetKey())));
    transitions->AddNewTransition(closed, false)
        ->GetAllowedEvents()
        .AppendItem(static_cast<ListValue>(static_cast<uint32_t>(reopen->GetKey())));
}

// Members are built in declaration order: the folder has to exist before the client that takes its
// root, and the workflow is filled in the constructor body once all of them stand.
class ConfigWorkflowDlgTest : public ::testing::Test {
protected:
    ConfigWorkflowDlgTest() { BuildCleanWorkflow(m_workflow); }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CDefectWorkflowEditObj m_workflow;
};

TEST_F(ConfigWorkflowDlgTest, WithoutTheCopyOrTheDocumentNothingShows) {
    CNBScriptedModalRunner runner;
    // Each pass leaves out one input: first the workflow without a document, then the document
    // without a workflow.
    for (const bool withDocument : {false, true}) {
        Dlg dialog;
        dialog.Init(kConfigModeEdit, withDocument ? nullptr : &m_workflow,
                    withDocument ? m_document.get() : nullptr);
        EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    }
    // The runner would have recorded a title for a dialog that ran, so an empty list shows that
    // DoModal returned before its event loop.
    EXPECT_TRUE(runner.Titles().empty());
}

TEST_F(ConfigWorkflowDlgTest, ACleanWorkflowSaysSoFromTheButtonAndOkGoesStraightOn) {
    Dlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get());
    nb_widget_input::ShowNow(&dialog);
    CNBScriptedModalRunner runner;
    Button(&dialog, Dlg::kIdEvaluate)->click();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Dlg::kCleanText});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconInformation);
    EXPECT_TRUE(runner.Titles().empty()) << "no findings box";

    // Unchanged: OK ends as Cancel without a further box.
    Button(&dialog, kIdOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

TEST_F(ConfigWorkflowDlgTest, AProjectWithIssuesKeepsResetDisabledFromTheStart) {
    struct Case {
        int32_t items;
        int32_t mode;
        bool enabled;
    };
    // No issues in edit mode enables Reset; three issues, or view mode, each disable it alone.
    for (const Case c : {Case{0, kConfigModeEdit, true}, Case{3, kConfigModeEdit, false},
                         Case{0, kConfigModeView, false}}) {
        m_workflow.SetItemCount(c.items);
        Dlg dialog;
        dialog.Init(c.mode, &m_workflow, m_document.get());
        nb_widget_input::ShowNow(&dialog);
        EXPECT_EQ(Button(&dialog, Dlg::kIdReset)->isEnabled(), c.enabled) << c.items << c.mode;
        // Reset asks nothing where it is forbidden.
        dialog.OnReset();
        EXPECT_EQ(m_boxes.Texts().empty(), !c.enabled);
        m_boxes.Clear();
        dialog.close();
    }
}

TEST_F(ConfigWorkflowDlgTest, CancelYesRunsOksChecksAndAFailingOneKeepsTheDialog) {
    Dlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get());
    nb_widget_input::ShowNow(&dialog);
    // The Transitions page's choice is what OK and Cancel compare.
    CNBDropdownDataMenu* initial = dialog.GetTransitionsPage()->GetInitialStateMenu();
    // Index -1 means no choice. Cancel commits that, which clears the default state, so the copy
    // differs from the snapshot and the save question appears.
    initial->setCurrentIndex(-1);
    // Answers are queued before the click, because the box is answered while click is still
    // running.
    m_boxes.QueueAnswer(kIdYes);
    Button(&dialog, kIdCancel)->click();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{
                                   kConfigChangesQuestion,
                                   "You must select a default state before saving the workflow."}));
    EXPECT_TRUE(dialog.isVisible());

    // Put right, the same Yes saves.
    ASSERT_TRUE(initial->SelectId(m_workflow.GetStateList()->GetAt(1)->GetKey()));
    // Choosing Open again restores the default state, so another change is needed for Cancel to
    // have something to ask about.
    m_workflow.GetStateList()->GetAt(2)->SetDescription("Done with.");
    m_boxes.Clear();
    m_boxes.QueueAnswer(kIdYes);
    Button(&dialog, kIdCancel)->click();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ConfigWorkflowDlgTest, EscapeIsCancelAndEnterInViewModeLeavesByTheButtonReadingOk) {
    {
        Dlg dialog;
        dialog.Init(kConfigModeEdit, &m_workflow, m_document.get());
        nb_widget_input::ShowNow(&dialog);
        // Edits the model behind the pages. IsChanged serializes the workflow itself, so the
        // change is noticed without any page reporting it.
        m_workflow.GetStateList()->GetAt(1)->SetDescription("Just reported.");
        m_boxes.QueueAnswer(kIdCancel);
        // QDialog turns Escape into reject, which the dialog overrides, so the question comes up.
        // The queued Cancel takes the default branch and leaves the dialog open.
        nb_widget_input::KeyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
        EXPECT_TRUE(dialog.isVisible());
    }
    Dlg dialog;
    dialog.Init(kConfigModeView, &m_workflow, m_document.get());
    nb_widget_input::ShowNow(&dialog);
    // Return presses the default button, which in view mode is the Cancel button relabelled OK.
    // Its reject leaves before the comparison, although the description was changed above.
    nb_widget_input::KeyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The one box counted here is the question from the first dialog.
    EXPECT_EQ(m_boxes.Texts().size(), 1u) << "view mode asks nothing";
}

}  // namespace nb_config_workflow_dlg_test
