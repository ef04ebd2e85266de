// The client's application and main frame without a server: the frame's
// place from "MainWindowPos", the toolbars' first-start layout and
// "ToolbarState", the start-up whose logon is cancelled, labels in tool
// tips and prompts, the tray click, and Ctrl+N reaching the logon.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <string>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/frame/status_bar.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_app_test {

// The application has to keep its stored values under this same key: SetValue puts "MainWindowPos"
// here before a start and GetValue looks here after a close.
constexpr char kClientKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

// Gives each test an application with a home folder and registry of its own, both inside a
// temporary folder and named to the program by environment variables. Tests therefore share no
// stored values, while two starts within one test do.
class NimbraAppTest : public ::testing::Test {
protected:
    NimbraAppTest()
        : m_home("NIMBRA_HOME", m_folder.Path("home")),
          m_registry("NIMBRA_REGISTRY_USER", m_folder.Path("registry")) {}

    // Opens the folder that NIMBRA_REGISTRY_USER names, so the test and the application read and
    // write the same store.
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_folder.Path("registry")); }
    // An ASSERT inside a helper ends only the helper: after a failed write the test is marked
    // failed but its body runs on.
    void SetValue(const char* name, const std::string& text) {
        CNBKeyStore store = Store();
        ASSERT_TRUE(store.SetText(kClientKey, name, text));
    }
    std::string GetValue(const char* name) {
        // The result of GetText is not looked at, so a failed read shows up only as a text that
        // differs from the expected one.
        std::string text;
        Store().GetText(kClientKey, name, text);
        return text;
    }
    // Start-up with every dialog cancelled (the new server entry, the logon).
    void Start() {
        // The new application is built before the assignment destroys an old one. A test that
        // starts twice must call TearDown in between, or two applications would be alive at once.
        m_pApp = std::make_unique<CNimbraApp>();
        ASSERT_TRUE(m_pApp->InitInstance());
        // Lets events posted during start-up be handled before the test looks at visibility,
        // geometry or timers.
        QApplication::processEvents();
    }
    // Must not be called after DetachMainFrame, when GetMainFrame returns null.
    CMainFrame& Frame() { return *m_pApp->GetMainFrame(); }
    // Some tests call this in mid-test to close the application, and the framework calls it again
    // at the end. The null check and the reset make the second call do nothing.
    void TearDown() override {
        if (m_pApp != nullptr) {
            m_pApp->ExitInstance();
        }
        m_pApp.reset();
    }

    // Order matters here: the two environment members take their paths from m_folder, so it comes
    // first. m_pApp comes last and is thus destroyed first, while the recorder, the runner and the
    // environment still exist.
    NBTempFolder m_folder;
    NBScopedEnv m_home;
    NBScopedEnv m_registry;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CNimbraApp> m_pApp;
};

TEST_F(NimbraAppTest, CancelledLogonLeavesTheFrameWithoutProject) {
    Start();
    EXPECT_EQ(m_runner.Titles().size(), 2u) << "the new server entry, then the logon";
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Nimbra Pro");
    EXPECT_FALSE(m_pApp->HasProject());
    // Actions hold what the last update pass gave them, so a pass has to run before their enabled
    // state is compared.
    Frame().UpdateCommands();
    // The application's rules without a connection, and commands nobody
    // handles yet.
    const struct {
        int32_t id;
        bool enabled;
    } kCases[] = {
        {kCmdConnectToServer, true},
        {kCmdSwitchProject, false},
        {kCmdLogoutAndDisconnect, false},
        {kCmdExit, true},
        {kCmdHelpContents, true},
        {kCmdEventToolbar, true},
        {kCmdCloseWindow, false},
        {32835, false},
        {kCmdPrint, false},
        {kCmdAbout, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Frame().FindAction(c.id), nullptr);
        EXPECT_EQ(Frame().FindAction(c.id)->isEnabled(), c.enabled);
        // QueryCommand asks the rule itself, the line above reads the menu action. Checking both
        // shows that the pass carried the rule over unchanged.
        EXPECT_EQ(Frame().QueryCommand(c.id).bEnabled, c.enabled);
    }
    // Cancelling the dialogs is not reported as an error: start-up ends without a message box.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(NimbraAppTest, ProjectOptionsChangingWithoutAFrameTouchNoMenu) {
    Start();
    // The test now owns the frame. As a local it is destroyed at the end of the body, so
    // ExitInstance in TearDown also runs without a frame.
    std::unique_ptr<CMainFrame> frame = m_pApp->DetachMainFrame();
    ASSERT_NE(frame, nullptr);
    m_pApp->RefreshActivitiesMenu();
    m_pApp->RebuildProjectMenus();
    EXPECT_EQ(m_pApp->GetMainFrame(), nullptr);
}

TEST_F(NimbraAppTest, MainWindowPosPlacesTheFrame) {
    const struct {
        // Five numbers: 1 for maximised or 0 for not, then left, top, width and height. "1 10 20
        // 700 500" opens maximised and restores to 700 by 500 at (10, 20).
        const char* value;  // null: none stored
        bool maximized;
        QRect normal;  // checked when not empty
    } kCases[] = {
        {nullptr, true, {}},
        {"1 10 20 700 500", true, QRect(10, 20, 700, 500)},
        {"0 10 20 700 500", false, QRect(10, 20, 700, 500)},
        // Fewer than five numbers, or a place on no screen: maximised.
        {"0 10 20 700", true, {}},
        {"", true, {}},
        {"0 -5000 -5000 700 500", true, {}},
        {"0 10 20 0 500", true, {}},
    };
    // All rounds share one registry and nothing removes the value, so the case without a stored
    // value has to come first. Each later round overwrites what the one before left behind.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "none");
        if (c.value != nullptr) {
            SetValue(CNimbraApp::kMainWindowPosValue, c.value);
        }
        Start();
        EXPECT_EQ(Frame().isMaximized(), c.maximized);
        if (!c.normal.isEmpty()) {
            // While the frame is maximised, geometry() is the maximised rectangle; the stored one
            // is then found in normalGeometry().
            EXPECT_EQ(c.maximized ? Frame().normalGeometry() : Frame().geometry(), c.normal);
        }
        // Closes the application inside the loop, both to make it write the value checked next and
        // to clear m_pApp for the next Start.
        TearDown();
        if (c.value != nullptr && !c.normal.isEmpty()) {
            // Written back at the close as read.
            EXPECT_EQ(GetValue(CNimbraApp::kMainWindowPosValue), c.value);
        }
    }
}

TEST_F(NimbraAppTest, ClosingWritesTheRestoredRectangle) {
    SetValue(CNimbraApp::kMainWindowPosValue, "0 40 30 640 480");
    Start();
    Frame().showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(Frame().close());
    // Only the first number changes, from 0 to 1. The rectangle is still the one from before
    // maximising, so the next start can restore to it. It is already written when close() returns,
    // ahead of TearDown.
    EXPECT_EQ(GetValue(CNimbraApp::kMainWindowPosValue), "1 40 30 640 480");
}

TEST_F(NimbraAppTest, EventToolbarStartsHiddenBesideTheMainToolbar) {
    Start();
    QToolBar* main = Frame().GetMainToolbar();
    QToolBar* events = Frame().GetEventToolbar();
    EXPECT_FALSE(events->isVisible());
    EXPECT_FALSE(Frame().QueryCommand(kCmdEventToolbar).bChecked);
    // Gives the bar a button whose command id lies just above kCmdEventBase.
    events->addAction(QStringLiteral("Resolve"))
        ->setProperty(kNBCommandProperty, kCmdEventBase + 1);
    // The command works as a switch: the bar was hidden and unchecked, and one call shows it and
    // checks the command.
    EXPECT_TRUE(Frame().RouteCommand(kCmdEventToolbar));
    QApplication::processEvents();
    EXPECT_TRUE(events->isVisible());
    EXPECT_TRUE(Frame().QueryCommand(kCmdEventToolbar).bChecked);
    EXPECT_EQ(Frame().toolBarArea(events), Qt::TopToolBarArea);
    // No break before the bar, the same top and a larger left together mean that it stands in the
    // main toolbar's row, to its right.
    EXPECT_FALSE(Frame().toolBarBreak(events));
    EXPECT_EQ(events->geometry().top(), main->geometry().top());
    EXPECT_GT(events->geometry().left(), main->geometry().left());
}

TEST_F(NimbraAppTest, ToolbarStateKeepsTheLayoutAndUnreadableBytesGiveTheFirstOne) {
    Start();
    // Moves the main toolbar away from its first place, so that the second start can find it at
    // the bottom only by reading the stored layout.
    Frame().addToolBar(Qt::BottomToolBarArea, Frame().GetMainToolbar());
    TearDown();
    Start();
    EXPECT_EQ(Frame().toolBarArea(Frame().GetMainToolbar()), Qt::BottomToolBarArea);
    TearDown();
    CNBKeyStore store = Store();
    // Written after TearDown because closing stores the current layout and would replace these
    // bytes.
    ASSERT_TRUE(store.SetBinary(kClientKey, CMainFrame::kToolbarStateValue, "not a layout"));
    Start();
    EXPECT_EQ(Frame().toolBarArea(Frame().GetMainToolbar()), Qt::TopToolBarArea);
    EXPECT_EQ(Frame().toolBarArea(Frame().GetEventToolbar()), Qt::TopToolBarArea);
    EXPECT_FALSE(Frame().GetEventToolbar()->isVisible());
}

TEST_F(NimbraAppTest, ToolTipsAndPromptsShowLabelsNotMacros) {
    Start();
    for (const int32_t id : NBMainToolbarButtons()) {
        // An id of 0 in the button list is a separator, which has neither tip nor prompt.
        if (id == 0) {
            continue;
        }
        SCOPED_TRACE(id);
        const std::string tip = Frame().GetToolTipText(id).GetText();
        const std::string prompt = Frame().GetMessageString(id).GetText();
        EXPECT_FALSE(tip.empty());
        EXPECT_FALSE(prompt.empty());
        EXPECT_EQ(tip.find('%'), std::string::npos);
        EXPECT_EQ(prompt.find('%'), std::string::npos);
        EXPECT_EQ(prompt.find('\n'), std::string::npos);
    }
    // Expanded here by the same function instead of being spelled out, so the test holds whatever
    // label the macro stands for.
    CNBString expected("Open the %DFUS_L% list");
    ExpandFieldLabels(expected);
    EXPECT_EQ(std::string(Frame().GetMessageString(32835).GetText()), expected.GetText());
    // A hovered item's prompt goes through the same expansion into pane 0.
    Frame().FindAction(32835)->showStatusText(Frame().GetMainToolbar());
    EXPECT_EQ(std::string(Frame().GetStatusBar()->GetPaneText(0).GetText()), expected.GetText());
    // An id without a text gives an empty tip, not an error.
    EXPECT_TRUE(Frame().GetToolTipText(kCmdCloseWindow + 1).IsEmpty());
}

TEST_F(NimbraAppTest, StatusBarKeepsSixPanesWithTheLockKeysHidden) {
    Start();
    CNBStatusBar& bar = *Frame().GetStatusBar();
    m_pApp->SetStatusPaneText(1, "Logged in as: Administrator");
    m_pApp->SetStatusPaneText(5, "Q&A");
    // Panes run from 0 to 5. A text for pane 6 is dropped, and the call must do no harm.
    m_pApp->SetStatusPaneText(6, "ignored");
    EXPECT_EQ(std::string(bar.GetPaneText(1).GetText()), "Logged in as: Administrator");
    // The ampersand stays in the text instead of being taken as a shortcut mark.
    EXPECT_EQ(std::string(bar.GetPaneText(5).GetText()), "Q&A");
    for (int32_t pane = 2; pane <= 4; ++pane) {
        EXPECT_FALSE(bar.GetPane(pane)->isVisible());
    }
    // The pane is 150 units wide unless its text needs more: nothing is cut.
    QLabel& user = *bar.GetPane(1);
    for (const char* text : {"Logged in as: Administrator", "Logged in as: System Administrator"}) {
        m_pApp->SetStatusPaneText(1, text);
        EXPECT_GT(user.contentsRect().width(), user.fontMetrics().horizontalAdvance(user.text()))
            << text;
    }
    m_pApp->SetStatusPaneText(1, "Ann");
    // After the long names the pane shrinks back to its minimum, scaled by the screen's
    // resolution: 150 pixels at 96 dpi, 225 at 144 dpi.
    EXPECT_EQ(user.width(), 150 * bar.logicalDpiX() / 96);
}

TEST_F(NimbraAppTest, TimerOneTakesTheDocumentsInterval) {
    Start();
    EXPECT_EQ(Frame().GetTimerInterval(), CMainFrame::kFrameTimerMs);
    m_pApp->SetMainFrameTimer(1000);
    EXPECT_EQ(Frame().GetTimerInterval(), 1000);
    // Another timer's interval must not change what GetTimerInterval reports, which is timer 1's.
    Frame().SetTimer(2, 50);
    EXPECT_EQ(Frame().GetTimerInterval(), 1000);
}

TEST_F(NimbraAppTest, TrayClickActivatesTheFrameAndRemovesTheIcon) {
    Start();
    // Made after Start so that nothing from start-up enters the list, which is compared whole
    // below. Being local, it is gone before TearDown closes the application.
    CNBDesktopRecorder desktop;
    m_pApp->NotifyNewAssignment();
    ASSERT_TRUE(m_pApp->IsTrayIconShown());
    Frame().showMinimized();
    Frame().OnTrayIconClicked();
    EXPECT_FALSE(Frame().isMinimized());
    EXPECT_FALSE(m_pApp->IsTrayIconShown());
    EXPECT_EQ(desktop.m_events,
              (std::vector<std::string>{"tray 243 New Bug Assignment", "tray removed"}));
}

TEST_F(NimbraAppTest, CtrlNReachesConnectToServerFromAnMdiChild) {
    Start();
    auto* child = Frame().GetMdiArea()->addSubWindow(new QWidget);
    child->show();
    Frame().activateWindow();
    // Qt matches a window's shortcuts only while that window is the active one, so the frame is
    // made active before the key is sent.
    QApplication::setActiveWindow(&Frame());
    child->widget()->setFocus();
    QApplication::processEvents();
    const size_t before = m_runner.Titles().size();
    // Offered to the shortcuts first, as the platform delivers a key.
    QTest::keyClick(child->widget(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    // Compared with the count taken before the key, since start-up has already run dialogs of its
    // own.
    EXPECT_GT(m_runner.Titles().size(), before);
}

// A record window stands first on the command's road.
class CCommandChild : public QMdiSubWindow, public CNBCommandTarget {
public:
    bool OnCommand(int32_t id) override {
        // Records refused ids as well, so a test can see that the child was asked before the
        // command went on.
        m_commands.push_back(id);
        return id == 32835 || id == kCmdConnectToServer;
    }
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        if (id != 32835) {
            return false;
        }
        // Sets the check mark and both texts but leaves bEnabled as it came in. The test expects
        // the action enabled, so the rule has to arrive that way.
        rule.bChecked = true;
        rule.strText = "&Bugs of the child";
        rule.strPrompt = "Open the child's bugs";
        return true;
    }
    std::vector<int32_t> m_commands;
};

TEST_F(NimbraAppTest, TheActiveChildComesFirstOnTheRoute) {
    Start();
    auto* child = new CCommandChild;
    child->setWidget(new QWidget);
    Frame().GetMdiArea()->addSubWindow(child);
    child->show();
    Frame().GetMdiArea()->setActiveSubWindow(child);
    const size_t dialogs = m_runner.Titles().size();
    EXPECT_TRUE(Frame().RouteCommand(kCmdConnectToServer));
    EXPECT_EQ(m_runner.Titles().size(), dialogs) << "the child took it";
    // The child passed it on; the command handler takes it (and, without a
    // project, does nothing).
    EXPECT_TRUE(Frame().RouteCommand(32836));
    // Both commands were offered to the child, in this order. It took the first, which is why no
    // dialog ran, and refused 32836, which then travelled on to the handler.
    EXPECT_EQ(child->m_commands, (std::vector<int32_t>{kCmdConnectToServer, 32836}));
    Frame().UpdateCommands();
    QAction* issues = Frame().FindAction(32835);
    EXPECT_TRUE(issues->isEnabled());
    EXPECT_TRUE(issues->isChecked());
    EXPECT_EQ(issues->text().toStdString(), "&Bugs of the child");
    EXPECT_EQ(issues->statusTip().toStdString(), "Open the child's bugs");
    EXPECT_FALSE(Frame().FindAction(32836)->isEnabled());
    // Without the child the handler's rule stands: no project, disabled,
    // and the table's prompt again.
    delete child;
    // The action belongs to the frame and outlives the child, but it shows the child's texts until
    // this pass replaces them.
    Frame().UpdateCommands();
    EXPECT_FALSE(issues->isEnabled());
    // The action keeps the prompt with its macro unexpanded. The expansion happens when the prompt
    // is shown, as the hover check in the tool tip test relies on.
    EXPECT_EQ(issues->statusTip().toStdString(), "Open the %DFUS_L% list");
}

// A record window's views come before the window: an issue window's events
// from the Activities menu are its view's.
class CRouteView : public TView {
public:
    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
    bool OnCommand(int32_t id) override {
        // Counts only the event command, so the test can tell that it arrived exactly once.
        m_nTaken += id == kEventCommand ? 1 : 0;
        return id == kEventCommand;
    }
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        rule.bEnabled = true;
        return id == kEventCommand;
    }
    // Lies in the range of event commands, two above kCmdEventBase, which is 33075.
    static constexpr int32_t kEventCommand = 33077;
    int m_nTaken = 0;
};

class CRouteWindow : public TWindow {
public:
    // The view is a member and not a heap object: it goes with the window, just before the TWindow
    // part is destroyed.
    CRouteWindow() { AddView(&m_view); }
    TView* GetView() override { return &m_view; }
    CRouteView m_view;
};

TEST_F(NimbraAppTest, AChildWindowsViewTakesItsCommandsFromTheRoute) {
    Start();
    auto* window = new CRouteWindow;
    Frame().GetMdiArea()->addSubWindow(window);
    window->show();
    Frame().GetMdiArea()->setActiveSubWindow(window);
    EXPECT_TRUE(Frame().QueryCommand(CRouteView::kEventCommand).bEnabled);
    EXPECT_TRUE(Frame().RouteCommand(CRouteView::kEventCommand));
    EXPECT_EQ(window->m_view.m_nTaken, 1);
    // Takes the window and its view away while the frame still exists, ahead of the application's
    // close.
    delete window;
}

// A list window's commands go directly below Select All, separators as 0,
// texts and states from the update pass; they come out again as the frame
// takes them out on deactivation.
TEST_F(NimbraAppTest, ListCommandsGoBelowSelectAllAndComeOutAgain) {
    Start();
    QMenu* edit = Frame().FindMainMenu("&Edit");
    ASSERT_NE(edit, nullptr);
    // Reads the menu in the form InsertEditMenuCommands takes, command ids with 0 for a separator,
    // so menu and list can be compared directly.
    auto ids = [edit] {
        std::vector<int32_t> out;
        for (QAction* action : edit->actions()) {
            out.push_back(action->isSeparator() ? 0 : action->property(kNBCommandProperty).toInt());
        }
        return out;
    };
    const std::vector<int32_t> before = ids();
    const auto selectAll = std::find(before.begin(), before.end(), kCmdEditSelectAll);
    ASSERT_NE(selectAll, before.end());
    // Something has to stand below Select All, since nothing is inserted when it is the last item.
    ASSERT_NE(selectAll + 1, before.end());
    const std::vector<int32_t> list = {0, 32787, 0, 32789, 32790, 32791};
    Frame().InsertEditMenuCommands(list);
    // Builds the expected menu from three pieces: everything up to and including Select All, the
    // list in its own order, then the old rest.
    std::vector<int32_t> expected(before.begin(), selectAll + 1);
    expected.insert(expected.end(), list.begin(), list.end());
    expected.insert(expected.end(), selectAll + 1, before.end());
    EXPECT_EQ(ids(), expected);
    ASSERT_NE(Frame().FindAction(32789), nullptr);
    for (const int32_t id : {32787, 32791, 32789, 32790}) {
        // The flag is set for two of the four ids. Six items went in, four commands and two
        // separators, and the size check below requires the separators to be gone as well.
        Frame().RemoveEditMenuCommand(id, id == 32787 || id == 32791);
    }
    std::vector<int32_t> after = ids();
    EXPECT_EQ(std::count(after.begin(), after.end(), 32789), 0);
    EXPECT_EQ(after.size(), before.size());
}

// Select All as the menu's last item takes nothing below it.
TEST_F(NimbraAppTest, NoListCommandsBelowALastSelectAll) {
    Start();
    QMenu* edit = Frame().FindMainMenu("&Edit");
    ASSERT_NE(edit, nullptr);
    // A copy of the list: removing actions from the menu does not shift the indexes of the loop
    // below.
    const QList<QAction*> actions = edit->actions();
    // Walks up from the end and stops at Select All, which leaves it last. The index is signed, so
    // the loop also ends if the command is not found.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (actions[i]->property(kNBCommandProperty).toInt() == kCmdEditSelectAll) {
            break;
        }
        edit->removeAction(actions[i]);
    }
    const qsizetype count = edit->actions().size();
    Frame().InsertEditMenuCommands({0, 32787, 0, 32789, 32790, 32791});
    EXPECT_EQ(edit->actions().size(), count);
}

TEST_F(NimbraAppTest, MenusComeFromTheCommandTable) {
    Start();
    EXPECT_EQ(Frame().FindAction(kCmdHelpContents)->text().toStdString(), "&Contents...");
    EXPECT_EQ(Frame().FindAction(kCmdConnectToServer)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(Frame().FindMainMenu("&Window")->title().toStdString(), "&Window");
    // A submenu is found by a path of menu texts joined by a slash, ampersands included.
    EXPECT_NE(Frame().FindMainMenu("&Tools/Configure &List Values"), nullptr);
}

TEST_F(NimbraAppTest, HelpCommandsOpenOurPages) {
    Start();
    CNBDesktopServicesRecorder desktop;
    for (const int32_t id : {kCmdHelpContents, kCmdHelpIndex, kCmdHelpSearch, kCmdHelp}) {
        EXPECT_TRUE(Frame().RouteCommand(id)) << id;
    }
    // A page named directly is passed on as it stands, spaces included, while the commands above
    // map to fixed pages: contents to index.html and the other three to topics.html.
    NBWinHelp("Starting Nimbra Pro.html");
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"index.html", "topics.html", "topics.html", "topics.html",
                                    "Starting Nimbra Pro.html"}));
}

TEST_F(NimbraAppTest, AForcedLogoffRejectsTheOpenDialogAndRunsOnceFromTheMainLoop) {
    Start();
    QDialog dialog(&Frame());
    // open() returns at once, where exec() would start a nested loop. The queued logoff can
    // therefore run from the processEvents call below.
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    m_pApp->ForceLogoff();
    // A second request while one is waiting must be harmless: after a single round of events
    // nothing is queued any more.
    m_pApp->ForceLogoff();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The dialog is already rejected but the logoff has not run: ForceLogoff only queues it, and
    // the flag stays set until the event loop gets to it.
    EXPECT_TRUE(m_pApp->IsForcedLogoffQueued());
    EXPECT_TRUE(NBIsLogoffForced());
    QApplication::processEvents();
    EXPECT_FALSE(m_pApp->IsForcedLogoffQueued());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Nimbra Pro");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(NimbraAppTest, BarsKeepToTheWorkAreaOfTheirScreen) {
    Start();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QRect found;
    EXPECT_TRUE(CMainFrame::GetMonitorWorkArea(QRect(10, 10, 50, 50), found));
    EXPECT_EQ(found, work);
    // A rectangle that touches no screen has no work area, and the function says so with false.
    EXPECT_FALSE(CMainFrame::GetMonitorWorkArea(QRect(-5000, -5000, 50, 50), found));
    // Only the vertical place is corrected: above the top, below the bottom.
    const struct {
        QRect bar;
        // QRect::bottom() is top + height - 1, so a bar 40 high that ends at the work area's
        // bottom starts at bottom - 39. With a bottom of 599 it starts at 560 and covers 560 to
        // 599.
        QPoint expected;
    } kCases[] = {
        {QRect(20, work.top() - 10, 100, 40), QPoint(20, work.top())},
        {QRect(30, work.bottom() - 20, 100, 40), QPoint(30, work.bottom() - 39)},
        {QRect(40, 50, 100, 40), QPoint(40, 50)},
    };
    for (const auto& c : kCases) {
        QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        bar.setGeometry(c.bar);
        // Starts at (0, 0), so the last case shows that the position is filled in even when
        // nothing has to be corrected.
        QPoint topLeft;
        CMainFrame::KeepOnMonitor(&bar, topLeft);
        EXPECT_EQ(topLeft, c.expected) << c.bar.top();
    }
}

TEST(FieldItemCommandsTest, PopupCustomFieldsByLabelAtMostAHundred) {
    nb_lookup_test::NBTestProject project;
    // Turns each field into "key label", so that one comparison checks the keys, the labels and
    // their order.
    auto labels = [](const std::vector<NBFieldItemCommand>& fields) {
        std::vector<std::string> texts;
        for (const NBFieldItemCommand& field : fields) {
            texts.push_back(std::to_string(field.nFieldKey) + " " + field.strLabel.GetText());
        }
        return texts;
    };
    // The project's one issue pop-up (not its check box, dates or edit), and
    // the active event's.
    EXPECT_EQ(labels(NBCollectFieldItemCommands(project.lookup, false)),
              std::vector<std::string>{"301 Platform"});
    // An event's field is known by a key made from the event and the field number, here event 1
    // and field 301, whereas an issue field's key is the plain number.
    EXPECT_EQ(labels(NBCollectFieldItemCommands(project.lookup, true)),
              std::vector<std::string>{std::to_string(MakeFieldKey(1, 301)) + " Assign Cause"});
    // 120 pop-ups: the first hundred by label.
    auto* fields = new CNBFieldDefinitionList;
    for (int16_t i = 0; i < 120; ++i) {
        char name[16];
        // Names run against the field numbers: 301 is "Field 119" and 420 is "Field 000". Sorting
        // by key instead of label would give another result. The zero padding makes text order
        // equal number order.
        std::snprintf(name, sizeof name, "Field %03d", 119 - i);
        nb_lookup_test::AddTestField(*fields, 100 + i, 0, static_cast<int16_t>(301 + i), "CODE",
                                     name, name, kFieldControlPopup, kFieldValueInteger, i + 1);
    }
    project.lookup.SetFieldDefinitions(fields, true);
    const std::vector<std::string> many = labels(NBCollectFieldItemCommands(project.lookup, false));
    ASSERT_EQ(many.size(), 100u);
    EXPECT_EQ(many.front(), "420 Field 000");
    // The hundredth label is "Field 099": 119 - i = 99 gives i = 20, and 301 + 20 = 321. Fields
    // 301 to 320, labelled 100 to 119, are cut off.
    EXPECT_EQ(many.back(), "321 Field 099");
}

TEST(EventMenuItemsTest, RemovingKeepsTheIdsAroundTheEventRange) {
    QMenu menu;
    // Takes ids at both ends of the event range, one inside it, and one just outside on either
    // side: 33075 below and 34076 above have to stay.
    for (const int32_t id :
         std::vector<int32_t>{kCmdEventBase, kCmdFirstEvent, 33500, kCmdLastEvent, 34076}) {
        menu.addAction(QString::number(id))->setProperty(kNBCommandProperty, id);
    }
    menu.addSeparator();
    CDBDoc::RemoveEventMenuItems(menu);
    std::vector<std::string> left;
    for (QAction* action : menu.actions()) {
        left.push_back(action->text().toStdString());
    }
    // The empty text is the separator, which carries no command id and must survive the removal
    // too.
    EXPECT_EQ(left, (std::vector<std::string>{"33075", "34076", ""}));
}

}  // namespace nb_nimbra_app_test
