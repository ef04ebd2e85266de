// Workflow events in the issue window without a server: the event command
// picks the definition by its order, validity with and without the
// override flag, the link restrictions of both entry paths, editing and
// deleting events, and Override Workflow's enabling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/issues/event_test_document.h"
#include "client/issues/issue_window_test_suite.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/registry/program_keys.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_view_workflow_test {

using namespace nb_issue_event_test;

// Stands in for the application and keeps one entry in m_menus for each refresh of the activities
// menu, so a test can tell "not refreshed" (no entry) from "refreshed with no events" (an empty
// entry). A null list is recorded as an empty entry too.
class WorkflowApp : public CNBIssueWindowTestApp {
public:
    using CNBIssueWindowTestApp::CNBIssueWindowTestApp;
    void RefreshActivitiesMenu(const CAdvDynamicArray* eventIds) override {
        m_menus.emplace_back();
        // CAdvDynamicArray counts from 1, so the last index is GetCount() itself. The null test is
        // part of the loop condition because the entry above is wanted either way.
        for (ArrayIndexT i = 1; eventIds != nullptr && i <= eventIds->GetCount(); ++i) {
            m_menus.back().push_back(eventIds->GetValue(i));
        }
    }
    std::vector<std::vector<int32_t>> m_menus;
};

// Each test opens a real issue window on an in-memory project, sends it commands and then reads
// the issue object behind the view. The helpers below keep the modal dialog and the message boxes
// scripted, so no test waits for a person.
class DefectViewWorkflowTest : public NBIssueWindowSuite<WorkflowApp> {
protected:
    void CloseDocument() override { m_project.reset(); }

    // An add window on a fresh issue in the project.
    CDefectView& OpenAdd(const EventProject& project = {}) {
        // A second OpenAdd in the same test replaces the document, so a view or issue reference
        // from an earlier call must not be used after it.
        m_project = std::make_unique<EventDocument>(project);
        auto* window = new CDefectViewWindow(m_project->Doc());
        EXPECT_TRUE(window->Open());
        window->Setup(m_project->Doc(), kItemModeAdd, nullptr, 1, true, nullptr);
        m_project->Doc().GetWindowManager()->AddWindow(window);
        return window->View();
    }
    // Clicks the dialog's real OK button, found by its control id, so that the event is saved and
    // checked as it is for a person.
    static void ClickOk(QDialog& dialog) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdEventOk))->click();
    }
    // Enters the event of the command, the dialog answered OK.
    void EnterWithOk(CDefectView& view, int32_t command) {
        // The runner lives only for this one command. When the command is refused no dialog opens
        // and the queued click is simply not used, which lets the same helper serve the refusal
        // tests.
        CNBScriptedModalRunner runner;
        // Cleared before the command, so Texts() afterwards holds only the boxes this command
        // raised.
        m_boxes.Clear();
        runner.Queue(&ClickOk);
        view.OnCommand(command);
    }
    // Lists the definition ids in the issue's own event order, which counts from 1; an issue
    // without events gives an empty vector.
    static std::vector<int32_t> EventIds(const CDefect& issue) {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
            ids.push_back(issue.GetEvent(i)->GetEventDefinitionID());
        }
        return ids;
    }
    // Also expects the view to handle the id at all, so a disabled command cannot be confused with
    // an unknown one.
    bool Enabled(CDefectView& view, int32_t id) {
        CNBCommandRule rule;
        EXPECT_TRUE(view.OnUpdateCommand(id, rule)) << id;
        return rule.bEnabled;
    }

    std::unique_ptr<EventDocument> m_project;
};

// Orders 1, 2, 5 and 3: the command names the order, not the list place.
TEST_F(DefectViewWorkflowTest, EventCommandPicksTheDefinitionByOrder) {
    CDefectView& view = OpenAdd();
    CDefect& issue = *view.GetDefect();
    // The event with order 5 is Close, which stands third in the list. Had the command meant the
    // list place, 5 would have found nothing among four definitions.
    EnterWithOk(view, kDefectEventCommandFirst + 5);
    EXPECT_EQ(EventIds(issue), std::vector<int32_t>{kClose});
    // Close has a single resulting state, so the dialog offers no choice and the issue still moves
    // to Closed.
    EXPECT_EQ(issue.GetCurrentState(), kClosed);
    EXPECT_TRUE(view.IsModified());
    // An order no definition has enters nothing.
    EnterWithOk(view, kDefectEventCommandFirst + 4);
    EXPECT_EQ(EventIds(issue), std::vector<int32_t>{kClose});
}

TEST_F(DefectViewWorkflowTest, ValidityAndTheOverrideFlag) {
    EventProject denied;
    // Resolve is denied by security while the workflow would allow it from Open, which separates
    // the two reasons for refusal in the cases below.
    denied.deniedEvents = {kResolve};
    CDefectView& view = OpenAdd(denied);
    CDefect& issue = *view.GetDefect();
    ASSERT_EQ(issue.GetCurrentState(), kOpen);
    // One row is a definition, the state the issue is in, the override flag and the expected
    // verdict. Resolve in Open is refused for the missing right and accepted with the flag, so the
    // flag lifts security as well as the state rules.
    struct Case {
        int32_t definition;
        int32_t state;
        bool override;
        bool valid;
    } cases[] = {
        {kClose, kOpen, false, true},     {kResolve, kOpen, false, false},  // denied
        {kResolve, kOpen, true, true},    {kAssign, kFixed, false, false},  // assigned only
        {kAssign, kFixed, true, true},    {kResolve, kClosed, false, false},
        {kComment, kClosed, false, true},  // informational: anywhere
        {kResolve, kClosed, true, true},
    };
    for (const Case& c : cases) {
        // State and flag are set directly on the issue instead of by events, so no row depends on
        // the one before it.
        issue.SetCurrentState(c.state);
        issue.SetOverrideWorkflow(c.override);
        EXPECT_EQ(view.IsEventValidForIssue(m_project->Definition(c.definition)), c.valid)
            << c.definition << " in " << c.state << " override " << c.override;
        // The menu command must reach the same verdict as the direct call. It is addressed by
        // order, so the definition id has to be translated first.
        const int32_t order = m_project->Definition(c.definition)->GetOrder();
        EXPECT_EQ(Enabled(view, kDefectEventCommandFirst + order), c.valid);
    }
    // The flag enables every event command, even one no definition has.
    issue.SetOverrideWorkflow(true);
    EXPECT_TRUE(Enabled(view, kDefectEventCommandFirst + 40));
    issue.SetOverrideWorkflow(false);
    EXPECT_FALSE(Enabled(view, kDefectEventCommandFirst + 40));
}

TEST_F(DefectViewWorkflowTest, OverriddenEventNamesTheOverridingUser) {
    CDefectView& view = OpenAdd();
    CDefect& issue = *view.GetDefect();
    // Close is not allowed from Closed, so the event can come in only through the override flag
    // set below.
    issue.SetCurrentState(kClosed);
    EXPECT_FALSE(Enabled(view, kDefectEventCommandFirst + 5));
    issue.SetOverrideWorkflow(true);
    EnterWithOk(view, kDefectEventCommandFirst + 5);
    ASSERT_EQ(issue.GetEventCount(), 1);
    // The flag is copied from the issue onto the event, together with the id of the user who
    // overrode it, here 1.
    EXPECT_TRUE(issue.GetEvent(1)->IsOverrideWorkflow());
    EXPECT_EQ(issue.GetEvent(1)->GetOverrideUserID(), 1);
}

// The menu path judges both link flags; the Source Code page only opening.
TEST_F(DefectViewWorkflowTest, LinkRestrictionsOfBothPaths) {
    CDefectView& view = OpenAdd();
    CDefect& issue = *view.GetDefect();
    struct Case {
        bool mayOpen;
        bool mayClose;
        // The code adds 1 when the links forbid opening and 2 when they forbid closing, so a row
        // with both forbidden expects 3.
        int32_t code;
    } codes[] = {{true, true, 0}, {false, true, 1}, {true, false, 2}, {false, false, 3}};
    for (const Case& c : codes) {
        issue.SetLinkBytes(true, false, false, false, c.mayOpen, c.mayClose);
        EXPECT_EQ(view.GetEventLinkRestriction(*m_project->Definition(kClose)), c.code);
        // Comment does not change the state, so the links never restrict it, whatever the two
        // flags say.
        EXPECT_EQ(view.GetEventLinkRestriction(*m_project->Definition(kComment)), 0);
        EXPECT_EQ(NBLinkRestrictionCode(c.mayOpen, c.mayClose), c.code);
    }
    const std::string refused =
        "The specified event is not valid for this defect due to workflow restrictions set by "
        "item links.";
    // May not close: Close (only Closed) is refused from the menu.
    issue.SetLinkBytes(true, false, false, false, true, false);
    EnterWithOk(view, kDefectEventCommandFirst + 5);
    EXPECT_EQ(issue.GetEventCount(), 0);
    ASSERT_EQ(m_boxes.Texts().size(), 1U);
    EXPECT_EQ(m_boxes.Texts()[0], refused);
    // Neither: the menu refuses even Close, the Source Code page lets it in.
    issue.SetLinkBytes(true, false, false, false, false, false);
    m_boxes.Clear();
    EnterWithOk(view, kDefectEventCommandFirst + 5);
    EXPECT_EQ(issue.GetEventCount(), 0);
    EXPECT_EQ(m_boxes.Texts().size(), 1U);
    m_boxes.Clear();
    {
        CNBScriptedModalRunner runner;
        runner.Queue(&ClickOk);
        // The dialog is confirmed without typing, so the notes checked below can only have come
        // from the text passed here.
        view.AddEventFromSourceControl(kClose, "Checked in main.c");
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
    ASSERT_EQ(EventIds(issue), std::vector<int32_t>{kClose});
    EXPECT_STREQ(issue.GetEvent(1)->GetNotes().GetText(), "Checked in main.c");
    EXPECT_FALSE(issue.GetEvent(1)->IsOverrideWorkflow());
}

TEST_F(DefectViewWorkflowTest, EditingAndDeletingEvents) {
    EventProject noRights;
    noRights.denied = {76, 77, 78};
    CDefectView& view = OpenAdd(noRights);
    CDefect& issue = *view.GetDefect();
    EnterWithOk(view, kDefectEventCommandFirst + 5);  // Close
    ASSERT_EQ(issue.GetEventCount(), 1);
    QTabBar* tabs = view.GetTabCtrl()->GetTabBar();
    // The tab is found by its caption because its position depends on which other pages the window
    // has. The assertion after the loop fails if no such tab was there.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QStringLiteral("Workflow")) {
            tabs->setCurrentIndex(i);
        }
    }
    ASSERT_EQ(view.GetCurrentPageCode(), kDefectPageWorkflow);
    // Not yet stored: editable and deletable without 76, 77 and 78.
    EXPECT_TRUE(view.CanEditSelectedEvent());
    EXPECT_TRUE(view.CanDeleteSelectedEvent());
    {
        CNBScriptedModalRunner runner;
        runner.Queue(&ClickOk);
        view.EditEvent();
        // The dialog takes its title from the event definition, which shows that the existing
        // event was opened. The count below shows that editing added no second one.
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Close"});
    }
    EXPECT_EQ(issue.GetEventCount(), 1);
    // A stored event of another user: neither.
    issue.GetEvent(1)->SetRecordID(50);
    issue.GetEvent(1)->SetUserID(2);
    EXPECT_FALSE(view.CanEditSelectedEvent());
    EXPECT_FALSE(view.CanDeleteSelectedEvent());

    // Deleting a parent with a child and answering No removes only it.
    issue.GetEvent(1)->SetRecordID(-1);
    EnterWithOk(view, kDefectEventCommandFirst + 1);  // Comment
    ASSERT_EQ(issue.GetEventCount(), 2);
    // The test does not rely on where the new event lands in the list. With two events, 3 -
    // parentAt is the place of the other one: 1 gives 2 and 2 gives 1.
    const int parentAt = issue.GetEvent(1)->GetEventDefinitionID() == kClose ? 1 : 2;
    CDefectEvent* parent = issue.GetEvent(parentAt);
    // Neither event has a stored record id that could tell them apart, so the parent gets a
    // temporary key before the child is linked to it.
    parent->SetTemporaryKey(900);
    issue.GetEvent(3 - parentAt)->SetMultiUserParent(parent->GetLinkKey());
    // The table has to be rebuilt after the link was set directly on the events; only then is the
    // parent selected in it.
    view.RefreshEventList();
    ASSERT_TRUE(view.findChild<CDefectEventTable*>() != nullptr);
    ASSERT_TRUE(view.findChild<CDefectEventTable*>()->SelectEvent(parent));
    // Answers are used in the order queued: Yes to deleting the event, No to deleting its
    // children.
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdNo);
    view.DeleteEvent();
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{
                  "Are you sure you want to delete the selected event?",
                  "This event has child events. Do you want to delete the child events with this "
                  "event?"}));
    EXPECT_EQ(EventIds(issue), std::vector<int32_t>{kComment});
    // With Close gone, only the Comment is left, which has no effect on the state, so the issue is
    // Open again.
    EXPECT_EQ(issue.GetCurrentState(), kOpen);
}

// Answers Yes after the window went, as a change list or a forced logoff
// may take it while a question is open.
class NBClosingBoxes : public CNBMessageBoxSeam {
public:
    // Installs itself as the message box seam and remembers the previous one; the destructor puts
    // that back, so the object must end before any seam set earlier does.
    explicit NBClosingBoxes(QWidget* window)
        : m_window(window), m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~NBClosingBoxes() override { NBSetMessageBoxSeam(m_pPrevious); }
    int32_t Show(const char*, uint32_t, int32_t, const char*) override {
        ++m_nShown;
        // The QPointer becomes null with the window, so a second question would delete a null
        // pointer, which does nothing, and still be counted in m_nShown.
        delete m_window.data();
        return kIdYes;
    }
    int m_nShown = 0;

private:
    QPointer<QWidget> m_window;
    CNBMessageBoxSeam* m_pPrevious;
};

// The window goes while the delete question or the event menu is open:
// the view stops there (the menu has no parent that would delete it twice).
TEST_F(DefectViewWorkflowTest, TheWindowGoingDuringAQuestionOrTheMenuStopsTheView) {
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu);
        CDefectView& view = OpenAdd();
        EnterWithOk(view, kDefectEventCommandFirst + 5);
        QTabBar* tabs = view.GetTabCtrl()->GetTabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QStringLiteral("Workflow")) {
                tabs->setCurrentIndex(i);
            }
        }
        ASSERT_EQ(view.GetCurrentPageCode(), kDefectPageWorkflow);
        // The reference to the view dangles once the window is deleted, so the result is read
        // through this QPointer instead.
        QPointer<CDefectView> alive(&view);
        QPointer<QWidget> window;
        for (QWidget* up = &view; up != nullptr; up = up->parentWidget()) {
            if (dynamic_cast<CDefectViewWindow*>(up) != nullptr) {
                window = up;
            }
        }
        ASSERT_NE(window, nullptr);
        if (menu) {
            // The zero timer fires inside the event loop of the open menu, which is the moment
            // wanted. Closing the popup afterwards lets ShowEventContextMenu return; otherwise the
            // test would hang in the menu.
            QTimer::singleShot(0, [window] {
                delete window.data();
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                }
            });
            view.ShowEventContextMenu(QPoint(100, 100));
            QApplication::processEvents();
        } else {
            NBClosingBoxes boxes(window);
            view.DeleteEvent();
            // Exactly one box: after the answer the view must notice that it is gone and ask
            // nothing more.
            EXPECT_EQ(boxes.m_nShown, 1);
        }
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(DefectViewWorkflowTest, OverrideWorkflowEnabling) {
    CDefectView& view = OpenAdd();
    CDefect& issue = *view.GetDefect();
    // The command is offered only where the workflow blocks the user: not assigned in an issue
    // that is not closed, open but barred from closing, or closed but barred from reopening. A
    // link flag that forbids the opposite move does not count.
    struct Case {
        int32_t state;
        bool closed;
        bool links;
        bool mayOpen;
        bool mayClose;
        bool enabled;
    } cases[] = {
        {kOpen, false, false, true, true, false},
        {kFixed, false, false, true, true, true},  // assigned users only, not closed
        {kOpen, false, true, true, false, true},   // open and may not close
        {kOpen, false, true, false, true, false},
        {kClosed, true, true, false, true, true},  // closed and may not reopen
        {kClosed, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        issue.SetCurrentState(c.state);
        issue.SetClosed(c.closed);
        issue.SetLinkBytes(c.links, false, false, false, c.mayOpen, c.mayClose);
        EXPECT_EQ(Enabled(view, kIdDefectOverrideWorkflow), c.enabled)
            << c.state << " " << c.links << c.mayOpen << c.mayClose;
    }
    // The last row left the command disabled, so a state that enables it is set before the command
    // is sent.
    issue.SetCurrentState(kFixed);
    issue.SetClosed(false);
    view.OnCommand(kIdDefectOverrideWorkflow);
    EXPECT_TRUE(issue.IsOverrideWorkflow());
}

// Only with "Only show active events..." on: the valid events by order.
TEST_F(DefectViewWorkflowTest, ActivitiesMenuTakesTheIssuesValidEventsWithTheOptionOn) {
    CDefectView& view = OpenAdd();
    // Opening the window may already have refreshed the menu; only the calls from here on count.
    m_app.m_menus.clear();
    view.RefreshActivitiesMenu();
    EXPECT_TRUE(m_app.m_menus.empty());
    // The document hands its options out as const, and the test has to switch one on in place.
    auto* options = const_cast<CNBDbOptions*>(m_project->Doc().GetProjectOptions());
    options->SetFlag(kOptEnabledEventsOnly, true);
    view.RefreshActivitiesMenu();
    // Open allows Resolve, Close and Assign; Comment is informational.
    ASSERT_EQ(m_app.m_menus.size(), 1U);
    // Sorted by order: Comment 1, Resolve 2, Assign 3, Close 5.
    EXPECT_EQ(m_app.m_menus[0], (std::vector<int32_t>{kComment, kResolve, kAssign, kClose}));
    view.GetDefect()->SetCurrentState(kClosed);
    view.RefreshActivitiesMenu();
    EXPECT_EQ(m_app.m_menus[1], std::vector<int32_t>{kComment});
}

}  // namespace nb_defect_view_workflow_test
