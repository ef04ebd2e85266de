// Workflow events against both servers as make run starts them, offscreen,
// with a second client (B, a record-road connection): an event entered in
// an issue window reaches the server with the save; one event on twelve
// issues, one of them locked by B, changes the other eleven.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_issue_events_test {

using nb_record_road_client::CClient;

// Takes a workflow event from the command through the event dialog to the saved issue, once in an
// issue window and once on a list of ids. B creates the issues, and the workflow in A's document
// supplies the command to send and the definition id to look for afterwards. The dialog is modal,
// so its answer is queued on a runner before the command is sent. Each test then reads the issues
// back with Stored and looks for that definition id, so an event held only by the open window does
// not pass.
class IssueEventsTest : public NBTwoClientWindowSuite {
protected:
    IssueEventsTest() : NBTwoClientWindowSuite("issueevt") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    // B adds issues; their ids.
    std::vector<int32_t> AddIssues(int32_t count) {
        // The new ids are the difference of two listings: with 1 to 7 listed before and 1 to 9
        // after, the result is 8 and 9. A failed add is only an EXPECT and the loop goes on, so
        // callers assert the size.
        std::vector<int32_t> before;
        EXPECT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_TRUE(m_b.AddIssue("Event issue " + std::to_string(i))) << m_b.Failure();
        }
        std::vector<int32_t> after;
        EXPECT_TRUE(m_b.ListIssues(after)) << m_b.Failure();
        std::vector<int32_t> added;
        for (const int32_t id : after) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                added.push_back(id);
            }
        }
        return added;
    }

    // An active informational event of the project's workflow: allowed in
    // every state and by every link; its command.
    int32_t InformationalCommand(int32_t& definitionId) {
        const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
        // Positions in the event list run from 1 to the count inclusive, and the first event that
        // fits wins.
        for (uint32_t i = 1; i <= events->GetCount(); ++i) {
            const CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
            if (event->IsActive() && !event->IsDeleted() && event->IsInformational()) {
                definitionId = event->GetRecordID();
                // The command is built from the event's order, not its record id: order 3 gives
                // kDefectEventCommandFirst + 3. The record id goes out separately, because stored
                // events are matched by it.
                return kDefectEventCommandFirst + event->GetOrder();
            }
        }
        // 0 stands for no such event and leaves definitionId as it was, so callers assert on the
        // command first.
        return 0;
    }

    // OK in the event dialog, with notes typed and a state chosen when it asks.
    static void NotesAndOk(QDialog& dialog) {
        if (auto* notes = NBFindControl(&dialog, kIdEventNotes)) {
            QMetaObject::invokeMethod(notes, "setPlainText",
                                      Q_ARG(QString, QStringLiteral("Seen on the build farm")));
        }
        // Index 1 exists only with two or more entries, hence the count. isVisibleTo asks whether
        // the dropdown would show with the dialog, whatever the state of the dialog itself.
        if (auto* state = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, kIdEventState));
            state != nullptr && state->isVisibleTo(&dialog) && state->count() > 1) {
            state->setCurrentIndex(1);
        }
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdEventOk))->click();
    }
};

TEST_F(IssueEventsTest, EventEnteredInTheIssueWindowIsSavedWithTheIssue) {
    const std::vector<int32_t> ids = AddIssues(1);
    ASSERT_EQ(ids.size(), 1U);
    int32_t definition = 0;
    const int32_t command = InformationalCommand(definition);
    ASSERT_NE(command, 0) << "the project's workflow has no informational event";
    const size_t eventsBefore = static_cast<size_t>(Stored(ids[0])->GetEventCount());

    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    auto* list = new CAdvDynamicArray(4);
    list->AppendItem(static_cast<ListValue>(ids[0]));
    Doc().OpenItemWindow(kItemKindDefect, kItemModeEdit, list, 1, true, nullptr);
    CDefectViewWindow* window = nullptr;
    // The new window is the one that was not in the area before the call.
    for (QMdiSubWindow* opened : m_pArea->subWindowList()) {
        if (!before.contains(opened)) {
            window = dynamic_cast<CDefectViewWindow*>(opened);
        }
    }
    ASSERT_NE(window, nullptr);
    {
        // The command returns only after the dialog has closed, so the answer must be queued ahead
        // of it.
        CNBScriptedModalRunner runner;
        runner.Queue(&NotesAndOk);
        window->View().OnCommand(command);
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    // Checked before the save, so a dialog that entered nothing is told apart from a save that
    // lost the event.
    ASSERT_EQ(window->View().GetDefect()->GetEventCount(), static_cast<int32_t>(eventsBefore) + 1);
    window->View().OnDefectSaveButton();
    // Objects released with deleteLater are destroyed here, without waiting for an event loop to
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::unique_ptr<CDefect> stored = Stored(ids[0]);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->GetEventCount(), static_cast<int32_t>(eventsBefore) + 1);
    bool found = false;
    for (int32_t i = 1; i <= stored->GetEventCount(); ++i) {
        const CDefectEvent* event = stored->GetEvent(i);
        found = found || (event->GetEventDefinitionID() == definition &&
                          std::string(event->GetNotes().GetText()) == "Seen on the build farm");
    }
    EXPECT_TRUE(found);
}

TEST_F(IssueEventsTest, EventOnTwelveIssuesWithOneLockedByTheOtherClientChangesEleven) {
    const std::vector<int32_t> ids = AddIssues(12);
    ASSERT_EQ(ids.size(), 12U);
    int32_t definition = 0;
    const int32_t command = InformationalCommand(definition);
    ASSERT_NE(command, 0);
    // The lock must be in place before the event is entered and stay until the call returns; it
    // covers the fifth issue alone.
    ASSERT_TRUE(m_b.LockRecord(kItemKindDefect, ids[4])) << m_b.Failure();

    CAdvDynamicArray selected(4);
    for (const int32_t id : ids) {
        selected.AppendItem(static_cast<ListValue>(id));
    }
    {
        CNBScriptedModalRunner runner;
        // One answer is queued for all twelve issues, as the event is asked for once.
        runner.Queue(&NotesAndOk);
        // The locked issue makes the answer a failure; the others took it.
        EXPECT_FALSE(NBEnterEventOnIssues(Doc(), nullptr, selected, command, 3));
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    ASSERT_TRUE(m_b.UnlockRecord(kItemKindDefect, ids[4])) << m_b.Failure();
    int32_t changed = 0;
    for (const int32_t id : ids) {
        std::unique_ptr<CDefect> stored = Stored(id);
        ASSERT_NE(stored, nullptr) << id;
        for (int32_t i = 1; i <= stored->GetEventCount(); ++i) {
            // The break makes this a count of issues, not of events: twelve less the locked one
            // gives 11.
            if (stored->GetEvent(i)->GetEventDefinitionID() == definition) {
                ++changed;
                EXPECT_NE(id, ids[4]);
                break;
            }
        }
    }
    EXPECT_EQ(changed, 11);
}

}  // namespace nb_issue_events_test
