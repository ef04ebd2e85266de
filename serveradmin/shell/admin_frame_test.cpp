// The main window without a server: which commands and buttons the logon
// state enables, the command table's menus and keys, the update pass, the
// view's Enter and Escape, and where the web and mail commands go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_frame.h"
#include "serveradmin/shell/main_view.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

class AdminFrameUnitTest : public ::testing::Test {
protected:
    // The frame's buttons look as the program's start sets them; the
    // process's other tests keep the usual look.
    void SetUp() override {
        CNBButton::SetAdministrationIconLook(true);
        m_pApp =
            std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
        m_pFrame = std::make_unique<CAdminMainFrame>(*m_pApp);
    }
    void TearDown() override {
        m_pFrame.reset();
        m_pApp.reset();
        CNBButton::SetAdministrationIconLook(false);
    }
    void SetSetting(const char* name, const char* text) {
        ASSERT_TRUE(m_pApp->GetPrefs().GetStore().SetText(kKey, name, text));
    }
    bool Enabled(int32_t id) {
        m_pFrame->GetCommands().UpdateCommands();
        return m_pFrame->FindAction(id)->isEnabled();
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
    std::unique_ptr<CAdminMainFrame> m_pFrame;
};

// The menu's Server Users and Server Options need the account server; the
// view's Server Options button needs only a logon.
TEST_F(AdminFrameUnitTest, TheLogonStateEnablesTheButtonsAndTheViewCommands) {
    struct Case {
        bool loggedOn, local, keyholm;
        // Buttons 1160 1161 1163 1164 1165, then the menu's 32773 32774
        // 32775 32776, then the menu's Projects.
        const char* buttons;
        const char* menu;
        bool projectsRule;
    };
    const Case cases[] = {
        {false, false, false, "00000", "0000", false}, {false, false, true, "00000", "0000", false},
        {false, true, false, "00000", "0000", false},  {false, true, true, "00000", "0000", false},
        {true, false, false, "10111", "1100", true},   {true, false, true, "11111", "1111", true},
        {true, true, false, "00001", "0000", false},   {true, true, true, "01001", "0011", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loggedOn) + std::to_string(c.local) +
                     std::to_string(c.keyholm));
        m_pApp->m_bLoggedOn = c.loggedOn;
        m_pApp->m_bLocalAdministrator = c.local;
        m_pApp->m_bKeyholm = c.keyholm;
        m_pFrame->UpdateMainButtons();
        std::string buttons;
        for (int32_t id : {1160, 1161, 1163, 1164, 1165}) {
            buttons += m_pFrame->GetView()->GetButton(id)->isEnabled() ? '1' : '0';
        }
        EXPECT_EQ(buttons, c.buttons);
        std::string menu;
        for (int32_t id : {kCmdServerLog, kCmdMailQueue, kCmdServerUsers, kCmdServerOptions}) {
            menu += Enabled(id) ? '1' : '0';
        }
        EXPECT_EQ(menu, c.menu);
        EXPECT_EQ(Enabled(kCmdProjects), c.projectsRule);
        // Connect and Exit work in every state.
        EXPECT_TRUE(Enabled(kCmdConnectToServer));
        EXPECT_TRUE(Enabled(kCmdExit));
    }
}

TEST_F(AdminFrameUnitTest, TheMenusCarryTheCommandsWithTheirKeysAndPrompts) {
    EXPECT_EQ(m_pFrame->windowTitle(), QStringLiteral("Nimbra Pro Server Admin Utility"));
    std::vector<QString> tops;
    for (QAction* top : m_pFrame->menuBar()->actions()) {
        tops.push_back(top->text());
    }
    EXPECT_EQ(tops, (std::vector<QString>{"&File", "&View", "&Help"}));
    struct Row {
        int32_t id;
        const char* text;
        const char* keys;
        const char* prompt;
    };
    const Row rows[] = {
        {kCmdConnectToServer, "Co&nnect to Server...", "Ctrl+N", ""},
        {kCmdProjects, "&Projects", "Ctrl+P", "View, Add, Edit, Delete, projects"},
        {kCmdServerLog, "Server &Log", "Ctrl+L", "View, Delete, logged messages"},
        {kCmdMailQueue, "&Mail Queue", "Ctrl+M",
         "Reattempt send, Delete, mail messages still in the queue"},
        {kCmdServerUsers, "Server &Users", "Ctrl+U",
         "View, Add, Edit, Delete, administration users"},
        {kCmdServerOptions, "Server &Options", "Ctrl+O", "Set Options for the server"},
        {kCmdWebResourceCenter, "Resource &Center", "", ""},
        {kCmdAbout, "&About Nimbra Pro Admin...", "", ""},
        {kCmdHelp, "Help", "F1", ""},
    };
    for (const Row& row : rows) {
        QAction* action = m_pFrame->FindAction(row.id);
        ASSERT_NE(action, nullptr) << row.id;
        EXPECT_EQ(action->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.keys))) << row.id;
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(row.prompt));
    }
    QMenu* web = m_pFrame->GetCommands().FindMenu("&Help/&WWW Resources");
    ASSERT_NE(web, nullptr);
    std::vector<QString> items;
    for (QAction* item : web->actions()) {
        items.push_back(item->text());
    }
    EXPECT_EQ(items, (std::vector<QString>{"&Halvorn Software", "Nimbra Pro &Updates",
                                           "Resource &Center", "&Knowledgebase", "&Report a Bug"}));
}

TEST_F(AdminFrameUnitTest, OnePassRunsPerTurnAndTheStatusBarCommandFollowsTheBar) {
    m_pFrame->show();
    QApplication::processEvents();
    const uint64_t before = m_pFrame->GetCommands().GetPassesRun();
    for (int i = 0; i < 5; ++i) {
        m_pFrame->UpdateMainButtons();
    }
    QApplication::processEvents();
    EXPECT_EQ(m_pFrame->GetCommands().GetPassesRun(), before + 1);

    QAction* bar = m_pFrame->FindAction(kCmdStatusBar);
    EXPECT_TRUE(bar->isChecked());
    const int32_t lineY = m_pFrame->GetView()->GetLineY();
    EXPECT_EQ(m_pFrame->GetView()->grab().toImage().pixelColor(20, lineY), QColor(192, 192, 192));
    bar->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(m_pFrame->statusBar()->isHidden());
    EXPECT_FALSE(bar->isChecked());
    // The view has the bar's room now; its line is white.
    EXPECT_GT(m_pFrame->GetView()->GetLineY(), lineY);
    EXPECT_EQ(m_pFrame->GetView()->grab().toImage().pixelColor(20, m_pFrame->GetView()->GetLineY()),
              QColor(255, 255, 255));
    // The frame keeps its size either way.
    EXPECT_EQ(m_pFrame->minimumSize(), m_pFrame->maximumSize());
}

TEST_F(AdminFrameUnitTest, EnterRunsTheFocusedButtonsCommandAndEscapeNothing) {
    m_pApp->m_bLoggedOn = true;
    m_pApp->m_bKeyholm = true;
    m_pFrame->UpdateMainButtons();
    m_pFrame->show();
    QApplication::setActiveWindow(m_pFrame.get());
    CMainView* view = m_pFrame->GetView();
    // The view takes the focus onto its first enabled button.
    m_pFrame->FocusView();
    EXPECT_TRUE(view->GetButton(1160)->hasFocus());
    // Spy on the view alone: the frame would open the windows.
    QObject::disconnect(view, &CMainView::commandRequested, m_pFrame.get(), nullptr);
    QSignalSpy asked(view, &CMainView::commandRequested);
    for (const auto& [button, command] :
         {std::pair{1164, kCmdServerLog}, {1161, kCmdServerUsers}, {1165, kCmdServerOptions}}) {
        view->GetButton(button)->setFocus();
        QTest::keyClick(view->GetButton(button), Qt::Key_Return);
        ASSERT_EQ(asked.count(), 1) << button;
        EXPECT_EQ(asked.takeFirst().at(0).toInt(), command);
        EXPECT_TRUE(view->GetButton(button)->hasFocus());
    }
    QTest::keyClick(view->GetButton(1165), Qt::Key_Escape);
    // Enter without a focused button runs nothing.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Enter);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_TRUE(view->isVisible());
}

// The menu's keys work while their command is enabled, and only then.
TEST_F(AdminFrameUnitTest, TheKeysFollowTheirCommandsState) {
    m_pFrame->show();
    QApplication::setActiveWindow(m_pFrame.get());
    m_pFrame->GetView()->setFocus();
    QSignalSpy users(m_pFrame->FindAction(kCmdServerUsers), &QAction::triggered);
    QSignalSpy bar(m_pFrame->FindAction(kCmdStatusBar), &QAction::triggered);
    m_pFrame->GetCommands().UpdateCommands();
    QTest::keyClick(m_pFrame.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(users.count(), 0) << "not logged on";

    // Logged on without a connection: the window opens, or its load fails
    // and says so.
    CNBScriptedModalRunner runner;
    m_pApp->m_bLoggedOn = true;
    m_pApp->m_bKeyholm = true;
    m_pFrame->GetCommands().UpdateCommands();
    QTest::keyClick(m_pFrame.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(users.count(), 1);
    EXPECT_EQ(bar.count(), 0);
}

// After a conversion the program ends without the question at exit: no
// request goes out, where the exit check would ask the server.
TEST_F(AdminFrameUnitTest, AClosePostedAfterAConversionSkipsTheExitCheck) {
    m_pApp->m_bLoggedOn = true;
    m_pFrame->show();
    m_pFrame->PostCloseWithoutExitCheck();
    EXPECT_TRUE(m_pFrame->isVisible()) << "at the next turn";
    QApplication::processEvents();
    EXPECT_FALSE(m_pFrame->isVisible());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // The exit check itself asks, and a failed question lets the program end.
    m_pApp->m_bRequestSent = false;
    CAdminMainFrame asked(*m_pApp);
    asked.show();
    EXPECT_TRUE(asked.close());
    EXPECT_TRUE(m_pApp->m_bRequestSent.load());
}

// A setting with an https address opens it; an empty one, or anything but
// https, opens the command's section of our own resources page.
TEST_F(AdminFrameUnitTest, WebCommandsOpenTheirSettingElseOurResourcesPage) {
    CNBDesktopServicesRecorder desktop;
    SetSetting("UpdatesUrl", "https://updates.example.org/nimbra");
    SetSetting("KnowledgebaseUrl", "http://kb.example.org/");
    SetSetting("ReportBugUrl", "javascript:alert(1)");
    for (int32_t id : {kCmdWebHomePage, kCmdWebUpdates, kCmdWebResourceCenter, kCmdWebKnowledgebase,
                       kCmdWebReportBug}) {
        m_pFrame->FindAction(id)->trigger();
    }
    ASSERT_EQ(desktop.m_openedUrls.size(), 1u);
    EXPECT_EQ(desktop.m_openedUrls[0].toString(), "https://updates.example.org/nimbra");
    EXPECT_EQ(
        desktop.m_helpTopics,
        (std::vector<QString>{"Resources.html#home-page", "Resources.html#resource-center",
                              "Resources.html#knowledgebase", "Resources.html#report-a-bug"}));
    desktop.m_helpTopics.clear();
    for (int32_t id : {kCmdHelpContents, kCmdHelpIndex, kCmdHelpSearch, kCmdHelp}) {
        m_pFrame->FindAction(id)->trigger();
    }
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"contents.html", "index.html", "search.html", "index.html"}));
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Without a browser, a box names the page to open by hand.
    desktop.m_bHelpOpens = false;
    m_pFrame->FindAction(kCmdHelpContents)->trigger();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("contents.html"), std::string::npos) << m_boxes.Texts()[0];
}

TEST_F(AdminFrameUnitTest, TheSupportMailNeedsAPlainAddress) {
    CNBDesktopServicesRecorder desktop;
    EXPECT_FALSE(Enabled(kCmdEmailSupport)) << "no address";
    for (const char* refused : {"support@example.org?cc=all@example.org", "not an address"}) {
        SetSetting("SupportMailAddress", refused);
        EXPECT_FALSE(Enabled(kCmdEmailSupport)) << refused;
    }
    SetSetting("SupportMailAddress", "support@example.org");
    ASSERT_TRUE(Enabled(kCmdEmailSupport));
    m_pFrame->FindAction(kCmdEmailSupport)->trigger();
    ASSERT_EQ(desktop.m_mailToUrls.size(), 1u);
    EXPECT_EQ(desktop.m_mailToUrls[0].toString(), "mailto:support@example.org");
}

}  // namespace
