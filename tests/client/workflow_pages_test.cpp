// The workflow dialog's pages over the workflow the real issue server hands
// out for editing, offscreen: the server's marks (an issue in a state) make
// the model refuse the States page's delete and inactivate with the
// project's labels; the initial state chosen on the Transitions page moves
// the default in the copy only, and a fresh load after the cancel shows the
// stored workflow unchanged.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_states_pages.h"
#include "client/config/workflow/config_workflow_transitions_pages.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "model/defects/defect.h"
#include "model/items/record_lock.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_workflow_pages_test {

using List = CConfigWorkflowListPage;

// Puts the States and Transitions pages over one editing copy loaded from the server and checks
// that a state holding an issue can be neither deleted nor inactivated. Both pages get the same
// workflow pointer, so a choice on one is at once visible to the model behind the other. The
// fixture logs a client on for each test, and its teardown closes the windows before the client
// they use goes away. Message boxes are answered from a queue and then read back from the client's
// recorder.
class WorkflowPagesServerTest : public NBRunHelperSuite, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ShowFrame(1000, 800);
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        CloseWindows();
        // Objects given to deleteLater are normally deleted by a running event loop. Here they are
        // flushed by hand, while the client's document still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBRunHelperSuite::TearDown();
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    std::unique_ptr<CDefectWorkflowEditObj> LoadForEdit() {
        bool canEdit = false;
        std::unique_ptr<CRecordLock> lock;
        std::unique_ptr<CDefectWorkflowEditObj> workflow =
            Doc().LoadEditWorkflow(&canEdit, &lock, kItemModeEdit);
        EXPECT_TRUE(canEdit);
        return workflow;
    }

    // Declared before the client, which is built on this folder's path, so the folder is destroyed
    // after it.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBWindowManagerClient> m_client;
};

TEST_F(WorkflowPagesServerTest, TheServersMarksRefuseTheStatesPagesDeleteAndInactivate) {
    // An issue in the project's initial state.
    std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
    auto* issue = dynamic_cast<CDefect*>(made.get());
    ASSERT_NE(issue, nullptr);
    issue->SetSummary("Held in its first state");
    // The release hands the issue over to the document, so neither made nor issue is used after
    // this call.
    ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr))
        << (m_client->m_boxes.Texts().empty() ? "" : m_client->m_boxes.Texts().back());

    // Loaded after the issue is saved, so that the server's marks in this copy already count it.
    std::unique_ptr<CDefectWorkflowEditObj> workflow = LoadForEdit();
    ASSERT_NE(workflow, nullptr);
    const int32_t initial = workflow->GetDefaultStateID();
    ASSERT_NE(initial, 0);
    CStateDefinition* held = workflow->FindStateDefinition(initial);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->HasItemsInState());

    CCustomTabCtrl tabs;
    tabs.resize(580, 340);
    CConfigWorkflowTransitionsPage transitions;
    transitions.Init(kConfigModeEdit, workflow.get(), &Doc(), nullptr);
    CConfigWorkflowStatesPage states;
    states.Init(kConfigModeEdit, workflow.get(), &Doc(), nullptr);
    tabs.AddPage(CConfigWorkflowStatesPage::kTemplateId, "States", &states);
    tabs.AddPage(CConfigWorkflowTransitionsPage::kTemplateId, "Transitions", &transitions);
    nb_widget_input::ShowNow(&tabs);

    // Another initial state at once, so only the issue holds the old one.
    CNBDropdownDataMenu& menu = *transitions.GetInitialStateMenu();
    ASSERT_GE(menu.count(), 2);
    // With the initial state selected this picks index 1, otherwise index 0. The check on the
    // chosen id confirms that the selection really moved.
    menu.setCurrentIndex(menu.GetSelectedId() == initial ? 1 : 0);
    const int32_t chosen = menu.GetSelectedId();
    EXPECT_NE(chosen, initial);
    EXPECT_EQ(workflow->GetDefaultStateID(), chosen);

    CCustomListCtrl& list = *states.GetListCtrl();
    // The row is found by state id, so the test does not depend on how the list is sorted.
    const int32_t row = list.FindItemByData(static_cast<ListValue>(initial));
    ASSERT_GE(row, 0);
    // Taken after the default has moved, so the snapshot includes that change. The refusals are
    // measured against this point, not against the stored workflow.
    const std::string before = [&] {
        CNBReqBuffer buffer;
        workflow->WriteMembersToReqBuffer(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    }();
    // Built through the same document, so the placeholder becomes the project's own label; the
    // next check makes sure no percent sign is left over.
    const std::string reason =
        NBConfigText(&Doc(), "%DFUP_L% are currently in this state.").GetText();
    EXPECT_EQ(reason.find('%'), std::string::npos);
    struct Case {
        int32_t button;
        const char* heading;
    };
    for (const Case& c : {Case{List::kIdDelete, "The state cannot be deleted"},
                          Case{List::kIdInactivate, "The state cannot be deactivated"}}) {
        SCOPED_TRACE(c.heading);
        // Emptied on each pass so that the last recorded box belongs to the button being tried.
        m_client->m_boxes.Clear();
        list.clearSelection();
        list.SelectItem(row);
        // Yes to the question, OK to any warning of events leading there.
        m_client->m_boxes.QueueAnswer(kIdYes);
        m_client->m_boxes.QueueAnswer(kIdOk);
        qobject_cast<QAbstractButton*>(NBFindControl(&states, c.button))->click();
        ASSERT_FALSE(m_client->m_boxes.Boxes().empty());
        // The refusal is the last box; the question and a possible warning come before it.
        const std::string refusal = m_client->m_boxes.Boxes().back().text;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(refusal.rfind(c.heading, 0), 0u) << refusal;
        EXPECT_NE(refusal.find(reason), std::string::npos) << refusal;
        EXPECT_EQ(m_client->m_boxes.Boxes().back().style & kMbIconMask,
                  static_cast<uint32_t>(kMbIconStop));
        // The whole copy is serialized again and compared byte for byte, which would also catch a
        // change in a part the other checks do not look at.
        CNBReqBuffer now;
        workflow->WriteMembersToReqBuffer(now);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.GetData()), now.GetLength()),
                  before);
        // The pointer found before the loop is still good here because the delete was refused and
        // the state stayed in the copy.
        EXPECT_TRUE(held->IsActive());
        EXPECT_EQ(list.GetSelectedIndex(), row);
    }

    // Nothing of the page reached the server: cancelled, the stored
    // default is the one it was.
    Doc().CancelEditWorkflow();
    std::unique_ptr<CDefectWorkflowEditObj> fresh = LoadForEdit();
    ASSERT_NE(fresh, nullptr);
    // The copy had moved to the chosen state, so finding the initial one here shows that the
    // cancel dropped the change.
    EXPECT_EQ(fresh->GetDefaultStateID(), initial);
    Doc().CancelEditWorkflow();
}

}  // namespace nb_workflow_pages_test
