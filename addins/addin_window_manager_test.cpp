// The add-ins' window manager against both servers as make run starts
// them, offscreen, on a project document of its own: the issue list as one
// modal dialog (a second request does nothing), an issue opened over it
// with the event toolbar, the close from inside a run, the project closed
// from the event loop once a window ends after a lost connection, and the
// list menus' items and states.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addins/addin_defect_view_window.h"
#include "addins/addin_list_windows.h"
#include "addins/addin_window_manager.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/tasks/task_list_window.h"
#include "client/views/tasks/task_view_window.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "common/wire/backend.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_window_manager_test {

// This is an event definition's ID, as SetEventDefinitionID takes it. The toolbar's command
// numbers are built from GetOrder instead, so the two must not be mixed.
constexpr int32_t kAssignEvent = 1;

// The headless client with the add-ins' window manager.
class CAddInTestClient : public CNBHeadlessClient {
public:
    using CNBHeadlessClient::CNBHeadlessClient;
    // The document's manager has to be of this type: the fixture's Manager() casts to it by
    // reference, and a different manager would end the test with std::bad_cast.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBAddInWindowManager(&document);
    }
};

// A 2 x 2 picture, 24 bits: what an event button's icon needs.
CNBBitmap TinyIcon() {
    const unsigned char bytes[] = {
        'B',  'M',  70,   0,    0, 0, 0,    0,    0,    0,    54,   0,    0,    0,
        40,   0,    0,    0,    2, 0, 0,    0,    2,    0,    0,    0,    1,    0,
        24,   0,    0,    0,    0, 0, 16,   0,    0,    0,    0x13, 0x0b, 0,    0,
        0x13, 0x0b, 0,    0,    0, 0, 0,    0,    0,    0,    0,    0,    0x00, 0xff,
        0x00, 0xff, 0x00, 0x00, 0, 0, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0,    0,
    };
    CNBBitmap bitmap;
    bitmap.SetName("icon.bmp");
    bitmap.Append(bytes, static_cast<int32_t>(sizeof(bytes)));
    return bitmap;
}

// Separators come out as "-", so an expected menu can be written as one flat list in which
// separators count as positions. Mnemonic ampersands stay in the texts.
std::vector<std::string> Texts(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

// Finds an action by its command number and answers null when there is none. Id 0 is no usable
// search value: an action without the property also reads as 0, because toInt on an invalid
// QVariant gives 0.
QAction* Item(const QMenu& menu, int32_t id) {
    for (QAction* action : menu.actions()) {
        if (action->property(kNBCommandProperty).toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// Each test gets its own client and document on the shared servers, while the second login is made
// once per process. Windows run modally, so a test first queues a step for each dialog it expects
// and then makes the call that opens the first one. Steps are queued in the order the dialogs
// open, the outer one before the one opened from inside it.
class AddInWindowManagerTest : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // A second user, for what another client sees: made before A logs
        // on, since one user has one session.
        if (s_strOtherLogin.empty()) {
            nb_record_road_client::CClient admin;
            // The process ID keeps this login apart from that of another test process on the same
            // servers. Process 4711, for example, gets the login addinwm4711 and the password
            // addinwm4711-pass, which StoredEventCount puts together again from the login alone.
            const std::string login = "addinwm" + std::to_string(getpid());
            ASSERT_TRUE(admin.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
                << admin.Failure();
            ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass")) << admin.Failure();
            admin.LogOff();
            // Stored after both ASSERTs have passed. If the account could not be made, SetUp has
            // already returned, the string is still empty and the next test tries again.
            s_strOtherLogin = login;
        }
        // The factory outlives a single test, so it is emptied before the window kinds are
        // registered. The registrations must be in place before a window is opened: when the
        // factory delivers no fitting window, CreateListWindow answers 0 and OpenItemWindow
        // returns without a run.
        NBGetWindowFactory().Clear();
        NBRegisterIssueListWindow();
        NBRegisterIssueWindows();
        NBRegisterTaskWindows();
        m_client = std::make_unique<CAddInTestClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        // The client goes before the registrations it worked with are cleared, the reverse of
        // SetUp. GoogleTest calls TearDown even after a failed ASSERT in SetUp; if that happened
        // before the client was made, reset on the empty pointer does nothing.
        m_client.reset();
        NBGetWindowFactory().Clear();
        NBClearTemplates();
        NBRunHelperSuite::TearDown();
    }

    // Usable only while a project is open, since the pointer is dereferenced unchecked. The
    // lost-connection tests therefore ask m_client->GetDBDoc() directly once the project may be
    // closed.
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    CNBAddInWindowManager& Manager() {
        return dynamic_cast<CNBAddInWindowManager&>(*Doc().GetWindowManager());
    }
    // Null outside a list run, because the manager holds the pointer just for the length of the
    // run, and null too when the running list is the task list. Call it from inside a queued step.
    CDefectListWindow* IssueList() {
        return dynamic_cast<CDefectListWindow*>(Manager().GetListWindow());
    }
    // A's session holds every right but those given.
    void DenyOnly(const std::vector<int32_t>& rights) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        for (const int32_t number : rights) {
            denied->AppendItem(static_cast<ListValue>(number));
        }
        // The call replaces the three lists together instead of adding to them. The second one,
        // empty here, is where the event test puts a denied event, so DenyOnly({}) lifts that
        // denial as well as denied commands.
        Doc().SetUserSecurity(std::move(denied), std::make_unique<CAdvDynamicArray>(4),
                              std::make_unique<CAdvDynamicArray>(4));
    }
    // A saves an issue assigned to itself (it then lists in the workbook
    // too); false when the save failed.
    bool AddAssignedIssue(const char* summary) {
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        // A borrowed view of the record that made still owns, so the early return needs no delete.
        auto* issue = dynamic_cast<CDefect*>(made.get());
        if (issue == nullptr) {
            return false;
        }
        issue->SetSummary(summary);
        // The issue window asks for a type before it saves.
        issue->SetTypeID(1);
        CAdvDynamicArray assigned(4);
        assigned.AddUnique(Doc().GetUserID());
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(kAssignEvent);
        event->SetUserID(Doc().GetUserID());
        CHVDate today;
        today.SetToday();
        event->SetDate(today);
        event->SetAssignedUsers(assigned);
        issue->AddEvent(std::move(event), true, Doc().GetWorkflow());
        // release() ends this function's ownership whether or not the save succeeds, so issue must
        // not be used after this call.
        return Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr);
    }
    static void SelectAll(CRecordToZazizBaseWindow& window) {
        if (CRecordListView* list = window.GetListControl()) {
            list->SelectAll();
        }
        // Lets work that the selection change left in the event queue run first, so that a menu
        // built or a command sent next sees the new selection.
        QApplication::processEvents();
    }

    // The issue's events as another client reads them from the server.
    static int32_t StoredEventCount(int32_t id) {
        // Reads over a connection of its own, so the count is what the server holds and not what
        // the client under test has in memory. The answer is -1 when the logon fails or no issue
        // comes back, which cannot be mistaken for an issue without events.
        nb_record_road_client::CClient other;
        if (!other.ConnectAndLogOn(Servers().GetIssueServerPort(), s_strOtherLogin,
                                   s_strOtherLogin + "-pass")) {
            return -1;
        }
        std::unique_ptr<CNBRequest> answer;
        const auto* issue =
            dynamic_cast<const CDefect*>(other.GetRecord(kItemKindDefect, id, answer));
        const int32_t count = issue != nullptr ? issue->GetEventCount() : -1;
        // The record is unlocked before the logoff, so that this look at it does not stand in the
        // way of the edit window the event test opens on the same issue.
        other.UnlockRecord(kItemKindDefect, id);
        other.LogOff();
        return count;
    }

    // Static, since the account lives on the servers for the whole process and each test builds a
    // new fixture object. The static StoredEventCount needs it too.
    static inline std::string s_strOtherLogin;
    NBTempFolder m_prefs;
    std::unique_ptr<CAddInTestClient> m_client;
    CNBScriptedModalRunner m_runner;
};

// The two runs nest. CreateListWindow blocks while the first step runs, and OpenSelected inside
// that step blocks while the second one runs. That is why the first step can check issueRan and
// the cleared record pointer straight after OpenSelected.
TEST_F(AddInWindowManagerTest, TheListRunsAloneAndAnIssueOpensOverItWithItsEventToolbar) {
    ASSERT_TRUE(AddAssignedIssue("opened from the add-in list"));
    // Every active event gets a toolbar button; one name is longer than a
    // tip holds.
    const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
    ASSERT_NE(events, nullptr);
    const std::string longName(100, 'n');
    // The list counts from 1, so the loop runs to GetCount() inclusive. The definitions are
    // changed in the client's memory before the list opens, because the event toolbar is attached
    // to the issue window before its modal run begins.
    for (uint32_t i = 1; i <= events->GetCount(); ++i) {
        auto* event = const_cast<CEventDefinition*>(
            static_cast<const CEventDefinition*>(events->GetAt(static_cast<int32_t>(i))));
        event->SetIncludeEventIcon(true);
        event->GetIcon() = TinyIcon();
        if (i == 1) {
            event->SetName(longName.c_str());
        }
    }
    bool issueRan = false;
    m_runner.Queue([&](QDialog& list) {
        CDefectListWindow* window = IssueList();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetHostDialog(), &list);
        EXPECT_NE(list.windowTitle().toStdString().find("selected)"), std::string::npos)
            << list.windowTitle().toStdString();
        // A second list while one runs: nothing, no dialog.
        EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 0);
        // The task list is refused as well, because both kinds share the manager's one list slot.
        // That slot is tested before the rights are.
        EXPECT_EQ(Manager().CreateListWindow(kItemKindTask), 0);
        EXPECT_EQ(m_runner.Titles().size(), 1u);
        SelectAll(*window);
        window->OpenSelected(kItemModeView);
        EXPECT_TRUE(issueRan);
        EXPECT_EQ(Manager().GetRecordWindow(), nullptr);
        EXPECT_EQ(Manager().GetListWindow(), window) << "back to the list";
    });
    m_runner.Queue([&](QDialog& issue) {
        // Set ahead of the first ASSERT. A failed ASSERT leaves just this lambda, and the list
        // step must still be able to tell that the issue window ran.
        issueRan = true;
        auto* window = dynamic_cast<CDefectViewWindow*>(Manager().GetRecordWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_NE(Manager().GetListWindow(), nullptr) << "the list stays under it";
        CNBAddInDefectViewWindow* added = CNBAddInDefectViewWindow::Find(*window);
        ASSERT_NE(added, nullptr);
        CDefectEventToolbar* toolbar = added->GetToolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(NBFindControl(&issue, CNBAddInDefectViewWindow::kToolbarId), toolbar);
        ASSERT_FALSE(toolbar->actions().isEmpty());
        // The view sits right below the toolbar, the dialog grown by it.
        EXPECT_EQ(issue.contentsMargins().top(), toolbar->height());
        EXPECT_EQ(window->geometry().top(), toolbar->height());
        // Tips: the event's name, cut to 79 characters.
        const int32_t first = toolbar->actions().front()->property(kNBCommandProperty).toInt();
        CNBString tip;
        ASSERT_TRUE(added->OnToolTipText(first, tip));
        EXPECT_EQ(std::string(tip.GetText()), longName.substr(0, 79));
        EXPECT_FALSE(added->OnToolTipText(0, tip));
        // A view-mode window enters no event: every button disabled.
        for (const QAction* action : toolbar->actions()) {
            EXPECT_FALSE(action->isEnabled()) << action->toolTip().toStdString();
        }
        // With only enterable events shown the disabled buttons hide, else
        // they show greyed.
        auto* options = const_cast<CNBDbOptions*>(Doc().GetProjectOptions());
        ASSERT_NE(options, nullptr);
        options->SetFlag(kOptEnabledEventsOnly, true);
        // The option was changed directly on the options object, so the buttons are brought up to
        // date by hand.
        added->UpdateEventButtons();
        for (const QAction* action : toolbar->actions()) {
            EXPECT_FALSE(action->isVisible());
        }
        options->SetFlag(kOptEnabledEventsOnly, false);
        added->UpdateEventButtons();
        for (const QAction* action : toolbar->actions()) {
            EXPECT_TRUE(action->isVisible());
        }
        // The version-names button never shows, also once the record is
        // shown again (after a save, a lock change or a navigation).
        CNBButton* versions = window->View().GetConfigureVersionButton();
        ASSERT_NE(versions, nullptr);
        EXPECT_TRUE(versions->isHidden());
        window->View().DisplayRecord();
        EXPECT_TRUE(versions->isHidden());
        // A second record window while this one runs: nothing.
        Doc().OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, 1, false, nullptr);
        // The two titles are the list's and the issue's; a record window that was not refused
        // would have made it three.
        EXPECT_EQ(m_runner.Titles().size(), 2u);
    });
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
    // A step that never ran would take its checks with it and the test would pass without them, so
    // the runner is asked whether each queued step was used.
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(Manager().GetListWindow(), nullptr);
    EXPECT_TRUE(Manager().CloseAllWindows());
}

TEST_F(AddInWindowManagerTest, AnEventEnteredFromTheToolbarIsSavedWithTheIssue) {
    ASSERT_TRUE(AddAssignedIssue("an event from the toolbar"));
    std::vector<int32_t> listed;
    {
        nb_record_road_client::CClient other;
        ASSERT_TRUE(other.ConnectAndLogOn(Servers().GetIssueServerPort(), s_strOtherLogin,
                                          s_strOtherLogin + "-pass"))
            << other.Failure();
        ASSERT_TRUE(other.ListIssues(listed)) << other.Failure();
        other.LogOff();
    }
    ASSERT_FALSE(listed.empty());
    // Issues from earlier tests may still be on the servers. The one just saved is taken to be the
    // one with the highest ID.
    const int32_t id = *std::max_element(listed.begin(), listed.end());
    const int32_t before = StoredEventCount(id);
    // The assignment event that AddAssignedIssue entered makes it at least 1. A failed read, -1,
    // stops the test here too.
    ASSERT_GE(before, 1);
    // An informational event, allowed in every state, with a button.
    int32_t command = 0;
    const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
    // Stops at the first fitting event, since command is no longer 0 then.
    for (uint32_t i = 1; command == 0 && i <= events->GetCount(); ++i) {
        auto* event = const_cast<CEventDefinition*>(
            static_cast<const CEventDefinition*>(events->GetAt(static_cast<int32_t>(i))));
        if (event->IsActive() && !event->IsDeleted() && event->IsInformational()) {
            event->SetIncludeEventIcon(true);
            event->GetIcon() = TinyIcon();
            // A button's command is 33075 plus the event's order: order 5 gives 33080, and command
            // - 33075 leads FindByOrder back to 5 further down.
            command = 33075 + event->GetOrder();
        }
    }
    ASSERT_NE(command, 0) << "the project's workflow has no informational event";
    bool entered = false;
    m_runner.Queue([&](QDialog&) {
        auto* window = dynamic_cast<CDefectViewWindow*>(Manager().GetRecordWindow());
        ASSERT_NE(window, nullptr);
        CNBAddInDefectViewWindow* added = CNBAddInDefectViewWindow::Find(*window);
        ASSERT_NE(added, nullptr);
        QAction* button = nullptr;
        for (QAction* action : added->GetToolbar()->actions()) {
            if (action->property(kNBCommandProperty).toInt() == command) {
                button = action;
            }
        }
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled()) << "an edit window enters the event";
        // Denied by the rights, the event stays off, workflow override or not.
        const auto* event = static_cast<const CEventDefinition*>(
            Doc().GetWorkflow()->GetEventList()->FindByOrder(command - 33075));
        ASSERT_NE(event, nullptr);
        window->View().GetDefect()->SetOverrideWorkflow(true);
        auto deniedEvents = std::make_unique<CAdvDynamicArray>(4);
        // Events are denied by record ID, not by order, and in the second list. The empty first
        // list leaves the commands granted, so the refusal can come only from the event right.
        deniedEvents->AppendItem(static_cast<ListValue>(event->GetRecordID()));
        Doc().SetUserSecurity(std::make_unique<CAdvDynamicArray>(4), std::move(deniedEvents),
                              std::make_unique<CAdvDynamicArray>(4));
        // CanEnterEvent goes by the rights as they are now, while the button keeps its earlier
        // state until the record is displayed again. The two are therefore checked separately.
        EXPECT_FALSE(added->CanEnterEvent(*event));
        // The button follows once the record is shown again (a save, a lock
        // change, the next issue of the navigation list).
        window->View().DisplayRecord();
        EXPECT_FALSE(button->isEnabled());
        DenyOnly({});
        window->View().GetDefect()->SetOverrideWorkflow(false);
        EXPECT_TRUE(added->CanEnterEvent(*event));
        window->View().DisplayRecord();
        EXPECT_TRUE(button->isEnabled());
        // The event dialog runs modally inside trigger(), so the second queued step has finished
        // when it returns. The new event is then in the window's issue, and the server gets it
        // with the save that follows.
        button->trigger();
        EXPECT_TRUE(entered);
        EXPECT_EQ(window->View().GetDefect()->GetEventCount(), before + 1);
        window->View().OnDefectSaveButton();
    });
    // The event dialog: notes, OK.
    m_runner.Queue([&](QDialog& dialog) {
        entered = true;
        if (auto* notes = NBFindControl(&dialog, kIdEventNotes)) {
            // Called by name, so the test does not depend on the class of the notes control;
            // QTextEdit and QPlainTextEdit both have this slot.
            QMetaObject::invokeMethod(notes, "setPlainText",
                                      Q_ARG(QString, QStringLiteral("Entered from the add-in")));
        }
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdEventOk))->click();
    });
    // Passed with ownsIds true. The manager deletes the array if it refuses to open a window and
    // otherwise hands the ownership on with SetDialogSetup, so the test must not delete it.
    auto* ids = new CAdvDynamicArray(4);
    ids->AppendItem(static_cast<ListValue>(id));
    Doc().OpenItemWindow(kItemKindDefect, kItemModeEdit, ids, 1, true, nullptr);
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(StoredEventCount(id), before + 1) << "another client reads the saved event";
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
}

TEST_F(AddInWindowManagerTest, AClosedProjectAsksForNothingAndAListWithoutRightsNeverOpens) {
    // Without any issue right no window and no box.
    DenyOnly({2, 1, 3, 4});
    // The refusal for missing rights comes before a window is created and is silent, unlike the
    // connection check further down.
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 0);
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    // Not logged on: the connection check says so once.
    DenyOnly({});
    m_client->GetBackend().Disconnect();
    // The connection is checked before the rights, so this call ends there although each right is
    // granted again.
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 0);
    EXPECT_TRUE(m_runner.Titles().empty());
    ASSERT_EQ(m_client->m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_client->m_boxes.Texts().front(),
              "You must first connect to a server before executing this command.");
}

TEST_F(AddInWindowManagerTest, AListsServerCommandsAfterTheSessionWentSayOnceAndDoNothing) {
    ASSERT_TRUE(AddAssignedIssue("listed before the session went"));
    // Each command on a fresh run: the box once, no record window.
    const std::function<void(CDefectListWindow&)> commands[] = {
        [](CDefectListWindow& window) {
            window.OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
        },
        [](CDefectListWindow& window) { window.OnCommand(CRecordToZazizBaseWindow::kCmdEditItem); },
        [](CDefectListWindow& window) { window.OnAssignNumbers(); },
        [](CDefectListWindow& window) { window.OnRenumber(); },
    };
    // Each pass cuts the session, so each one needs a list run of its own and a new logon at its
    // end.
    for (const auto& command : commands) {
        m_runner.Queue([&](QDialog&) {
            CDefectListWindow* window = IssueList();
            ASSERT_NE(window, nullptr);
            SelectAll(*window);
            // The server side of the session is gone; the document is not
            // told yet.
            m_client->GetBackend().Disconnect();
            // The titles add up over the passes, one list run each: 1 in the first pass, 2 in the
            // second. The count is therefore compared with its value just before the command, not
            // with a fixed number.
            const size_t runs = m_runner.Titles().size();
            command(*window);
            EXPECT_EQ(m_runner.Titles().size(), runs) << "no window, no dialog";
            EXPECT_EQ(m_client->m_boxes.Texts(),
                      std::vector<std::string>{
                          "You must first connect to a server before executing this command."});
        });
        // Still 1 although the session is gone: the list did run, and the manager asks the
        // document whether the connection was lost, which has not been told.
        EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
        // Emptied for the next pass, which again expects exactly one text.
        m_client->m_boxes.Clear();
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
}

TEST_F(AddInWindowManagerTest, EscapeAndTheCloseBoxEndTheRunThroughTheWindowsCloseRequest) {
    const std::function<void(QDialog&)> closings[] = {
        [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](QDialog& dialog) { dialog.close(); },
    };
    for (const auto& closing : closings) {
        // Capturing closing by reference is sound because the step runs within this same pass,
        // inside CreateListWindow below.
        m_runner.Queue([&](QDialog& list) {
            // The window's own close stores 0 through its open flag.
            int32_t open = 1;
            ASSERT_NE(IssueList(), nullptr);
            IssueList()->SetOpenFlag(&open);
            closing(list);
            EXPECT_FALSE(list.isVisible());
            EXPECT_EQ(open, 0);
            // The flag is a local of this lambda, while the window lives on until its run has
            // returned. The pointer is taken back so that the window cannot write to a variable
            // that is gone.
            IssueList()->SetOpenFlag(nullptr);
        });
        EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
    }
    // Zero means that the runner did not have to end a dialog itself.
    EXPECT_EQ(m_runner.LeftOpen(), 0) << "each run ended by its own close";
}

TEST_F(AddInWindowManagerTest, AnAddWindowOpensAsAddOnceWhenTheUserClosesAfterAdding) {
    auto* settings = const_cast<CUserDisplaySettings*>(Doc().GetUserDisplaySettings());
    ASSERT_NE(settings, nullptr);
    const int16_t before = settings->GetAfterAdd();
    int32_t mode = -1;
    // Reads the mode through the base class the issue and task windows share, so the same step
    // serves both. The -1 it starts from shows when no record window was seen.
    const auto seeMode = [&](QDialog&) {
        if (auto* item = dynamic_cast<CNBItemWindow*>(Manager().GetRecordWindow())) {
            mode = item->GetMode();
        }
    };
    settings->SetAfterAdd(CUserDisplaySettings::kAfterAddClose);
    m_runner.Queue(seeMode);
    Doc().OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, 1, false, nullptr);
    EXPECT_EQ(mode, kItemModeAddOnce);
    // The second half needs a setting other than closing after the add. The user's own value is
    // used unless it is that very one, in which case 0 takes its place.
    settings->SetAfterAdd(before == CUserDisplaySettings::kAfterAddClose ? 0 : before);
    m_runner.Queue(seeMode);
    Doc().OpenItemWindow(kItemKindTask, kItemModeAdd, nullptr, 1, false, nullptr);
    EXPECT_EQ(mode, kItemModeAdd) << "a task window, the mode as asked";
    settings->SetAfterAdd(before);
}

TEST_F(AddInWindowManagerTest, CloseAllWindowsFromInsideARunEndsItAndAnswersFalse) {
    m_runner.Queue([&](QDialog& list) {
        // Closing hides the dialog at once, but the slot is cleared only after the modal run has
        // returned to RunInDialog. The list pointer is therefore still set here and the answer is
        // false.
        EXPECT_FALSE(Manager().CloseAllWindows()) << "the run is still on the stack";
        EXPECT_FALSE(list.isVisible()) << "its close ended the run";
    });
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    EXPECT_TRUE(Manager().CloseAllWindows());
}

TEST_F(AddInWindowManagerTest, ALostConnectionClosesTheProjectFromTheEventLoopOnceTheRunEnded) {
    m_runner.Queue([&](QDialog&) { Doc().NoteConnectionLost(); });
    // The list did run, yet the answer is 0: after the run the manager finds the connection lost,
    // posts the project's close and returns at once.
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 0);
    // The close is queued: the manager that ran the window is still alive.
    ASSERT_NE(m_client->GetDBDoc(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr) << "closed once control was back in the loop";
}

TEST_F(AddInWindowManagerTest, ARecordWindowOverTheListClosesTheProjectOnceBothRunsEnded) {
    // The forced logoff's part: the windows asked to close while the record
    // window runs over the list; the project stays until both ended.
    m_runner.Queue([&](QDialog&) {
        Doc().OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, 1, false, nullptr);
        // The record window's end has already posted one close, and this delivers it while the
        // list is still on the stack. The project must survive that. The close posted after the
        // list's own run is the one that ends it.
        QApplication::processEvents();
        EXPECT_NE(m_client->GetDBDoc(), nullptr) << "the list still runs";
    });
    m_runner.Queue([&](QDialog& record) {
        Doc().NoteConnectionLost();
        EXPECT_FALSE(Manager().CloseAllWindows());
        EXPECT_FALSE(record.isVisible());
    });
    Manager().CreateListWindow(kItemKindDefect);
    EXPECT_EQ(m_runner.LeftOpen(), 0) << "the close request ended both runs";
    ASSERT_NE(m_client->GetDBDoc(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
}

TEST_F(AddInWindowManagerTest, TheIssueMenuHasTheAddInsItemsAndStates) {
    ASSERT_TRUE(AddAssignedIssue("for the menu"));
    m_runner.Queue([&](QDialog&) {
        CDefectListWindow* window = IssueList();
        ASSERT_NE(window, nullptr);
        window->ClearSelection();
        std::unique_ptr<QMenu> menu = NBCreateAddInIssueMenu(window->m_view.m_list);
        ASSERT_NE(menu, nullptr);
        const std::vector<std::string> texts = Texts(*menu);
        // The items in between depend on the project's workflow events, so just the first six and
        // the last five entries are compared in full.
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
                  (std::vector<std::string>{"&View Item", "&Edit Item...", "Delete Item", "-",
                                            "&Reply to Submitter...", "-"}));
        EXPECT_EQ(std::vector<std::string>(texts.end() - 5, texts.end()),
                  (std::vector<std::string>{"Add Link...", "Diagram Links", "-",
                                            "Assign Defect Numbers", "Ren&umber Defects..."}));
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find("Bulk Field Changes"), std::string::npos);
            EXPECT_EQ(text.find('\t'), std::string::npos) << "no accelerator hints: " << text;
        }
        // The events from position 6, a separator after them.
        const int32_t at6 = menu->actions().value(6)->property(kNBCommandProperty).toInt();
        EXPECT_GE(at6, 33075);
        // What a state table says: no selection, then every row.
        struct Case {
            int32_t id;
            bool withoutRows;
            bool withRows;
        };
        const Case cases[] = {
            {kAddInCmdView, false, true},     {kAddInCmdEdit, false, true},
            {kAddInCmdDelete, false, true},   {kAddInCmdReplyToSubmitter, false, false},
            {kAddInCmdAddLink, false, false}, {kAddInCmdAssignNumbers, false, false},
        };
        for (const Case& entry : cases) {
            ASSERT_NE(Item(*menu, entry.id), nullptr) << entry.id;
            // Checked as the menu was created, without the update pass. The later rounds emit
            // aboutToShow first, so the states are covered both ways.
            EXPECT_EQ(Item(*menu, entry.id)->isEnabled(), entry.withoutRows) << entry.id;
        }
        SelectAll(*window);
        // Assigning the new menu deletes the old one and its actions. Actions are therefore looked
        // up afresh through Item() each time and not kept.
        menu = NBCreateAddInIssueMenu(window->m_view.m_list);
        // Qt emits this signal just before a menu pops up. Emitting it by hand runs the update
        // pass without opening a popup.
        emit menu->aboutToShow();
        for (const Case& entry : cases) {
            EXPECT_EQ(Item(*menu, entry.id)->isEnabled(), entry.withRows) << entry.id;
        }
        // Without right 2 View goes off, the update pass included.
        DenyOnly({2});
        menu = NBCreateAddInIssueMenu(window->m_view.m_list);
        emit menu->aboutToShow();
        EXPECT_FALSE(Item(*menu, kAddInCmdView)->isEnabled());
        EXPECT_TRUE(Item(*menu, kAddInCmdEdit)->isEnabled());
        DenyOnly({});
    });
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

TEST_F(AddInWindowManagerTest, TheWorkbookMenuDisablesDuplicateWithoutRight10) {
    ASSERT_TRUE(AddAssignedIssue("in the workbook"));
    m_runner.Queue([&](QDialog&) {
        auto* window = dynamic_cast<CTaskListWindow*>(Manager().GetListWindow());
        ASSERT_NE(window, nullptr);
        SelectAll(*window);
        // Without a selected task, a disabled Duplicate further down would prove nothing about
        // right 10.
        ASSERT_TRUE(window->m_view.m_list.HasSelection());
        std::unique_ptr<QMenu> menu = NBCreateAddInTaskMenu(window->m_view.m_list);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Texts(*menu), (std::vector<std::string>{"View Task...", "Edit Task...",
                                                          "Delete Task", "-", "Duplicate Task"}));
        EXPECT_TRUE(Item(*menu, kAddInCmdDuplicateTask)->isEnabled());
        DenyOnly({10});
        menu = NBCreateAddInTaskMenu(window->m_view.m_list);
        EXPECT_FALSE(Item(*menu, kAddInCmdDuplicateTask)->isEnabled());
        // View stays on, so denying right 10 reaches Duplicate alone and does not switch off the
        // menu as a whole.
        EXPECT_TRUE(Item(*menu, kAddInCmdView)->isEnabled());
        DenyOnly({});
        // The issue list's menu is not the workbook's.
        EXPECT_EQ(NBCreateAddInIssueMenu(window->m_view.m_list), nullptr);
    });
    EXPECT_EQ(Manager().CreateListWindow(kItemKindTask), 1);
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

// A project's manager that goes after the next project's came (a logon over
// a project whose connection was lost) leaves the next one's menus and
// connection check in place.
TEST(AddInListSeams, StayWhileAnyWindowManagerLives) {
    ASSERT_EQ(NBGetAppBase(), nullptr);
    // With no manager alive nothing is installed and the gate lets commands pass. This is the
    // state the last line expects back.
    ASSERT_TRUE(NBPassListCommandGate());
    auto first = std::make_unique<CNBAddInWindowManager>(nullptr);
    auto next = std::make_unique<CNBAddInWindowManager>(nullptr);
    // The older manager goes first, as in a change of project. Two installs and one removal must
    // leave the seams in place; a removal that ignored the second manager would make the next
    // check fail.
    first.reset();
    // Installed, and without an application there is no connected project.
    EXPECT_FALSE(NBPassListCommandGate());
    next.reset();
    EXPECT_TRUE(NBPassListCommandGate());
}

}  // namespace nb_addin_window_manager_test
