// The client's application against both servers as make run starts them:
// the automatic logon at start-up, the application's commands' rules in
// each state, the questions of Connect to Server and Logout and
// Disconnect, a window that refuses the close, and the logoff the client
// forces on itself when the servers go away.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/server_list.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/frame/status_bar.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_app_integration_test {

// The client with a window manager whose windows can refuse the close (or
// the client's own), and a program folder of its own with the English
// lexicon.
class CTestApp : public CNimbraApp {
public:
    // The folder is joined to "lexicons" by plain concatenation, so programFolder must end in a
    // slash: "program/" gives "program/lexicons".
    explicit CTestApp(const std::string& programFolder, bool realWindows = false)
        : m_strProgramFolder(programFolder), m_bRealWindows(realWindows) {
        std::filesystem::create_directories(m_strProgramFolder + "lexicons");
        // An ofstream does not create missing folders, hence the call before it. The stream is a
        // temporary, so the lexicon file is flushed and closed at the end of this statement,
        // before InitInstance can look for it.
        std::ofstream(m_strProgramFolder + "lexicons/" + CNBHeadlessClient::kAmericanLexicon)
            << CNBHeadlessClient::kDictionary << "\n";
    }
    std::string GetModuleFolder() const override { return m_strProgramFolder; }
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        if (m_bRealWindows) {
            return CNimbraApp::CreateWindowManager(document);
        }
        // The pointer is kept so that a test can switch m_bKeepWindowOpen later; this class does
        // not delete it. With realWindows set it stays null, so such tests must not use
        // m_pWindows.
        m_pWindows = new CNBRecordingWindowManager(&document);
        return m_pWindows;
    }
    CNBRecordingWindowManager* m_pWindows = nullptr;
    std::string m_strProgramFolder;
    bool m_bRealWindows;
};

// Preferences that log on by themselves: the server entry, the stored
// logon, AutoLogin.
void PrepareAutoLogon(int32_t port, const std::string& password) {
    // Has to run before InitInstance, and with the scoped environment already in place, so that
    // the entry and the logon are written to the test's own folders. A failed ASSERT returns from
    // this helper alone; the callers find out through their own checks of InitInstance and
    // HasProject.
    CServerList servers;
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = "Local";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = port;
    ASSERT_TRUE(servers.Add(std::move(entry)));
    CGeneralPrefs prefs;
    ASSERT_TRUE(prefs.Load());
    prefs.GetLocalOptions().m_nAutoLogin = 1;
    // Must equal the entry's m_strServerName above, since the name is what links the last server
    // to its address and port.
    prefs.m_strLastServer = "Local";
    prefs.SetStoredLogin("Administrator", password.c_str(), 1);
    ASSERT_TRUE(prefs.Save());
}

class ClientAppEnvironment {
protected:
    ClientAppEnvironment()
        : m_home("NIMBRA_HOME", m_folder.Path("home")),
          m_registry("NIMBRA_REGISTRY_USER", m_folder.Path("registry")) {}

    // Declaration order matters: the two environment settings below take their paths from this
    // folder in the constructor. Members are destroyed in reverse, so the folder also outlives
    // both settings.
    NBTempFolder m_folder;
    NBScopedEnv m_home;
    NBScopedEnv m_registry;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
};

class NimbraAppServerTest : public NBRunHelperSuite, protected ClientAppEnvironment {
protected:
    // Leaves the test with a logged-on application and an open project. The preferences come first
    // because InitInstance performs the logon itself; the recorded message texts are printed if no
    // project was opened, as they may tell why.
    void StartLoggedOn() {
        PrepareAutoLogon(Servers().GetIssueServerPort(), Servers().GetAdminPassword());
        m_pApp = std::make_unique<CTestApp>(m_folder.Path("program/"));
        ASSERT_TRUE(m_pApp->InitInstance());
        ASSERT_TRUE(m_pApp->HasProject()) << ::testing::PrintToString(m_boxes.Texts());
        QApplication::processEvents();
    }
    CMainFrame& Frame() { return *m_pApp->GetMainFrame(); }
    // Ends the application while the servers and the temporary folders still exist. The null check
    // covers a test that stopped before the application was made.
    void TearDown() override {
        if (m_pApp != nullptr) {
            m_pApp->ExitInstance();
            m_pApp.reset();
        }
        NBRunHelperSuite::TearDown();
    }

    std::unique_ptr<CTestApp> m_pApp;
};

TEST_F(NimbraAppServerTest, AutoLogonOpensTheProjectAndTheRulesFollowTheState) {
    StartLoggedOn();
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Nimbra Pro - Default");
    // Comparing rfind(prefix, 0) with 0 is a starts-with test: the search may match at position 0
    // alone. The name after the prefix is left open.
    EXPECT_EQ(
        std::string(Frame().GetStatusBar()->GetPaneText(1).GetText()).rfind("Logged in as: ", 0),
        0u);
    // Each row gives one command's expected enabled state in the three situations the test passes
    // through. The row for kCmdSwitchProject, for example, expects enabled with a project, enabled
    // with just a connection, and disabled once that is gone.
    struct Rule {
        int32_t id;
        bool open;       // project open
        bool connected;  // connected without a project
        bool none;       // no connection
    };
    const Rule kRules[] = {
        {kCmdConnectToServer, true, true, true},
        {kCmdSwitchProject, true, true, false},
        {kCmdLogoutAndDisconnect, true, true, false},
        {kCmdAbout, true, true, true},
    };
    for (const Rule& rule : kRules) {
        EXPECT_EQ(Frame().QueryCommand(rule.id).bEnabled, rule.open) << rule.id;
    }
    // Closing the project keeps the connection.
    ASSERT_TRUE(m_pApp->CloseProject());
    EXPECT_TRUE(m_pApp->GetBackend().IsConnected());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Nimbra Pro");
    for (const Rule& rule : kRules) {
        EXPECT_EQ(Frame().QueryCommand(rule.id).bEnabled, rule.connected) << rule.id;
    }
    // The states are visited from most to least: project, bare connection, nothing. Disconnecting
    // comes last because the middle column can be checked only while the connection is still up.
    ASSERT_TRUE(m_pApp->GetBackend().Disconnect());
    for (const Rule& rule : kRules) {
        EXPECT_EQ(Frame().QueryCommand(rule.id).bEnabled, rule.none) << rule.id;
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(NimbraAppServerTest, TheActivitiesMenuListsTheWorkflowsActiveEvents) {
    StartLoggedOn();
    const CEventDefinitionList* events = m_pApp->GetDBDoc()->GetWorkflow()->GetEventList();
    std::vector<std::string> expected;
    // The list counts from 1, and n is the position among all events, active or not. Inactive
    // events therefore leave gaps in the command IDs: with events 1 and 3 active and 2 inactive,
    // the menu holds kCmdEventBase + 1 and kCmdEventBase + 3.
    for (uint32_t n = 1; n <= events->GetCount(); ++n) {
        const CEventDefinition* event = events->GetAt(static_cast<int32_t>(n));
        if (event->IsActive()) {
            expected.push_back(std::to_string(kCmdEventBase + n) + " " +
                               event->GetName().GetText());
        }
    }
    ASSERT_FALSE(expected.empty());
    // Reads the menu afresh at each call, so the same lambda serves before and after a rebuild.
    // Entries whose command ID lies outside the event range are passed over, as are those without
    // the property, for which toInt gives 0.
    auto listed = [this] {
        std::vector<std::string> items;
        for (QAction* action : Frame().FindMainMenu("&Activities")->actions()) {
            const int32_t id = action->property(kNBCommandProperty).toInt();
            if (id >= kCmdFirstEvent && id <= kCmdLastEvent) {
                // Qt takes a single & in a menu text as the shortcut mark and && as a literal one.
                // An event named "R&D" is thus listed as "R&&D" and has to be turned back before
                // it is compared with its name.
                items.push_back(std::to_string(id) + " " +
                                action->text().replace("&&", "&").toStdString());
            }
        }
        return items;
    };
    EXPECT_EQ(listed(), expected);
    // A second rebuild replaces them; no record window handles them here.
    m_pApp->RebuildProjectMenus();
    EXPECT_EQ(listed(), expected);
    EXPECT_FALSE(Frame().QueryCommand(kCmdFirstEvent).bEnabled);
    // The custom-field submenu holds what the project's lookup offers.
    const size_t fields =
        NBCollectFieldItemCommands(*m_pApp->GetDBDoc()->GetLookup(), false).size();
    // Counting the submenus instead of stopping at the first one also catches a rebuild that adds
    // a second copy. The expected count is one if the lookup offers fields and none if it does
    // not, so an empty submenu would fail too.
    size_t submenus = 0;
    for (QAction* action : Frame().FindMainMenu("&Tools/Configure &List Values")->actions()) {
        if (action->menu() != nullptr && action->text() == "C&ustom Field Items") {
            ++submenus;
            EXPECT_EQ(static_cast<size_t>(action->menu()->actions().size()), fields);
        }
    }
    EXPECT_EQ(submenus, fields > 0 ? 1u : 0u);
    // The application's command list covers both variants of the lookup's field items, the false
    // and the true one, while the submenu above holds the false variant alone.
    EXPECT_EQ(m_pApp->GetFieldItemCommands().size(),
              fields + NBCollectFieldItemCommands(*m_pApp->GetDBDoc()->GetLookup(), true).size());
    ASSERT_TRUE(m_pApp->CloseProject());
    m_pApp->RebuildProjectMenus();
    EXPECT_TRUE(listed().empty());
}

TEST_F(NimbraAppServerTest, NoToConnectToServerLeavesTheProject) {
    StartLoggedOn();
    CDBDoc* document = m_pApp->GetDBDoc();
    // The answer is queued first because the question is asked and answered inside RouteCommand.
    m_boxes.QueueAnswer(kIdNo);
    EXPECT_TRUE(Frame().RouteCommand(kCmdConnectToServer));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CNimbraApp::kCloseProjectQuestion});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbDefButton2);
    // The same pointer as before shows that the document was not replaced, which HasProject alone
    // would not tell.
    EXPECT_EQ(m_pApp->GetDBDoc(), document);
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(NimbraAppServerTest, LogoutAndDisconnectAsksThenEndsTheConnection) {
    StartLoggedOn();
    m_boxes.QueueAnswer(kIdNo);
    Frame().RouteCommand(kCmdLogoutAndDisconnect);
    EXPECT_TRUE(m_pApp->HasProject());
    m_boxes.QueueAnswer(kIdYes);
    Frame().RouteCommand(kCmdLogoutAndDisconnect);
    EXPECT_FALSE(m_pApp->HasProject());
    EXPECT_FALSE(m_pApp->GetBackend().IsConnected());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Nimbra Pro");
    // The recorder keeps texts across both attempts, so the question appears twice: once for the
    // No that changed nothing and once for the Yes that ended the connection.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{CNimbraApp::kCloseServerQuestion,
                                                         CNimbraApp::kCloseServerQuestion}));
}

TEST_F(NimbraAppServerTest, AWindowThatRefusesTheCloseKeepsTheProgramAndTheProject) {
    StartLoggedOn();
    m_pApp->m_pWindows->m_bKeepWindowOpen = true;
    // QWidget::close returns false when the close event is refused. The frame must then still be
    // visible, with project and connection untouched, so the refusal has to come before anything
    // is torn down.
    EXPECT_FALSE(Frame().close());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(m_pApp->HasProject());
    EXPECT_TRUE(m_pApp->GetBackend().IsConnected());
    m_pApp->m_pWindows->m_bKeepWindowOpen = false;
    EXPECT_TRUE(Frame().close());
    EXPECT_FALSE(m_pApp->HasProject());
}

// Servers of its own: this test stops them.
class NimbraAppForcedLogoffTest : public ::testing::Test, protected ClientAppEnvironment {};

TEST_F(NimbraAppForcedLogoffTest, StoppedServersLogTheClientOffWithoutAQuestion) {
    // Held by pointer so that the test can stop the servers by destroying the object while the
    // client is still running.
    auto servers = std::make_unique<NBRunHelperServers>();
    servers->Start();
    ASSERT_TRUE(servers->IsRunning()) << servers->Output();
    PrepareAutoLogon(servers->GetIssueServerPort(), servers->GetAdminPassword());
    CTestApp app(m_folder.Path("program/"));
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.HasProject());
    uint32_t now = 1000;
    // The document reads this variable through the reference instead of the real time, so a
    // keep-alive period passes by adding to a number and the test does not have to wait.
    app.GetDBDoc()->SetClock([&now] { return now; });
    servers.reset();
    // Timer steps with the keep-alive due each time, until the lost
    // connection turns into the logoff, which runs from this (the main) loop.
    for (int step = 0; step < 10 && app.HasProject(); ++step) {
        now += CHVDoc::kKeepAliveSeconds + 1;
        app.OnMainFrameTimer();
        QApplication::processEvents();
    }
    EXPECT_FALSE(app.HasProject());
    EXPECT_FALSE(app.GetBackend().IsConnected());
    EXPECT_EQ(app.GetMainFrame()->windowTitle().toStdString(), "Nimbra Pro");
    // One notice is allowed but not required. The loop below accepts just an OK button on it, so a
    // box that asks the person to choose fails the test.
    EXPECT_LE(m_boxes.Boxes().size(), 1u) << ::testing::PrintToString(m_boxes.Texts());
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.style & kMbButtonsMask, static_cast<uint32_t>(kMbOk)) << box.text;
    }
    app.ExitInstance();
}

// Timer steps with the keep-alive due each time, until the condition holds;
// the forced logoff runs from this (the main) loop.
bool StepTimerUntil(CNimbraApp& app, uint32_t& now, const std::function<bool()>& done) {
    // Returns at once, without a step, if the condition already holds, and gives up after ten
    // steps so that a loss that goes unnoticed fails the test instead of hanging it. The caller's
    // clock stays advanced, which lets a later call carry on from there.
    for (int step = 0; step < 10 && !done(); ++step) {
        now += CHVDoc::kKeepAliveSeconds + 1;
        app.OnMainFrameTimer();
        QApplication::processEvents();
    }
    return done();
}

TEST_F(NimbraAppForcedLogoffTest, AKilledIssueServerUnderAnEditedIssueWindowKeepsTheTypedText) {
    NBRegisterIssueWindows();
    CNBDesktopServicesRecorder desktop;
    auto servers = std::make_unique<NBRunHelperServers>();
    servers->Start();
    ASSERT_TRUE(servers->IsRunning()) << servers->Output();
    PrepareAutoLogon(servers->GetIssueServerPort(), servers->GetAdminPassword());
    // The second argument asks for the client's own window manager, since this test needs a real
    // issue window with text in it.
    CTestApp app(m_folder.Path("program/"), true);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.HasProject());
    uint32_t now = 1000;
    app.GetDBDoc()->SetClock([&now] { return now; });
    CNBStatusBar& status = *app.GetMainFrame()->GetStatusBar();
    // Makes sure the pane has text while logged on; otherwise finding it empty after the loss
    // would prove nothing.
    ASSERT_NE(std::string(status.GetPaneText(1).GetText()), "");

    // An issue window being added, its summary and description typed.
    QMdiArea* area = app.GetMainFrame()->GetMdiArea();
    ASSERT_NE(area, nullptr);
    app.GetDBDoc()->GetWindowManager()->OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr,
                                                       nullptr, 1, false, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto* window = dynamic_cast<CDefectViewWindow*>(area->subWindowList().front());
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    // The non-ASCII letters are there on purpose: they show later that the text file is written as
    // UTF-8.
    qobject_cast<CNBSpellEdit*>(NBFindControl(&view, kIdDefectSummary))
        ->setPlainText(QStringLiteral("Größe of the window"));
    auto* description = qobject_cast<CNBSpellEdit*>(NBFindControl(&view, kIdDefectDescription));
    ASSERT_NE(description, nullptr);
    description->setPlainText(QStringLiteral("First line\nsecond line"));
    // Taken after the typing, because both the question and the first line of the saved file must
    // quote the title as it stands then.
    const std::string title = window->windowTitle().toStdString();
    m_boxes.Clear();

    const pid_t issueServer = servers->GetPid("issue-server");
    // Needed before the kill: a process ID of 0 or below would make kill signal a whole group of
    // processes, the test itself possibly among them.
    ASSERT_GT(issueServer, 0);
    ASSERT_EQ(kill(issueServer, SIGKILL), 0);
    // The loss shows in the status bar as soon as a request meets it.
    ASSERT_TRUE(StepTimerUntil(app, now, [&] { return app.GetDBDoc()->IsConnectionLost(); }));
    EXPECT_EQ(std::string(status.GetPaneText(1).GetText()), "");
    EXPECT_EQ(std::string(status.GetPaneText(0).GetText()),
              "There is not a connection with the server.");
    EXPECT_TRUE(app.HasProject());
    // Boxes may have been shown already, so the later checks count from here.
    const size_t before = m_boxes.Boxes().size();

    // No: a text file; the first pick is cancelled, which asks again.
    const std::string kept = m_folder.Path("kept/typed");
    // Creates the folder alone; the file itself has to come from the client.
    std::filesystem::create_directories(m_folder.Path("kept"));
    m_boxes.QueueAnswer(kIdNo);
    m_boxes.QueueAnswer(kIdNo);
    // The empty name stands for a cancelled file dialog. Answers and names are used in turn: No,
    // no name, the question again, No, then the real name. That makes exactly two boxes.
    desktop.QueueFileName(QString());
    desktop.QueueFileName(QString::fromStdString(kept));
    EXPECT_TRUE(StepTimerUntil(app, now, [&] { return !app.HasProject(); }));
    ASSERT_EQ(m_boxes.Boxes().size(), before + 2) << ::testing::PrintToString(m_boxes.Texts());
    const std::string question = "The connection to the server was lost, so \"" + title +
                                 "\" could not be saved.\n\nDo you want to keep the text you "
                                 "typed?\nYes copies it to the clipboard, No saves it in a text "
                                 "file, Cancel discards it.";
    EXPECT_EQ(m_boxes.Boxes()[before].text, question);
    EXPECT_EQ(m_boxes.Boxes()[before].style, kMbYesNoCancel | kMbIconExclamation);
    EXPECT_EQ(m_boxes.Boxes()[before + 1].text, question);
    // The name was picked without an extension, and the file is expected with ".txt" added. Binary
    // mode keeps the line ends as they are on disk.
    std::ifstream file(kept + ".txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The literal is split after \x9F because the next letter, e, is itself a hexadecimal digit
    // and would otherwise be read as part of the escape.
    EXPECT_EQ(bytes, title +
                         "\n\nSummary:\nGr\xC3\xB6\xC3\x9F"
                         "e of the window\n\n"
                         "Description:\nFirst line\nsecond line\n");
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(std::string(status.GetPaneText(1).GetText()), "");
    app.ExitInstance();
}

}  // namespace nb_nimbra_app_integration_test

namespace nb_nimbra_two_clients_test {

// Two nimbra programs of one user: the second hands over to the first and
// ends; with "MultipleInstances" 1 it runs beside it.
class TwoClientsTest : public ::testing::Test {
protected:
    // Both programs get the same registry folder, and the tests pass them the same home. This is
    // what lets the second start find the first one.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"NIMBRA_REGISTRY_USER", m_folder.Path("registry")},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    std::string Home() const { return m_folder.Path("home"); }
    // The first program listens once its frame exists.
    bool WaitForListener() const {
        const std::string socket = Home() + "/run/" + CNBInstanceGuard::kSocketName;
        // Looks every 100 ms for up to 600 times, so about a minute, and returns as soon as the
        // socket file is there.
        for (int i = 0; i < 600; ++i) {
            if (std::filesystem::exists(socket)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    NBTempFolder m_folder;
};

TEST_F(TwoClientsTest, SecondStartHandsOverAndEnds) {
    NBServerProcess first(NIMBRA_CLIENT_PROGRAM);
    ASSERT_TRUE(first.Start(Home(), {}, Environment(), m_folder.Path("first.out")));
    ASSERT_TRUE(WaitForListener()) << ReadWholeFile(m_folder.Path("first.out"));
    NBServerProcess second(NIMBRA_CLIENT_PROGRAM);
    ASSERT_TRUE(second.Start(Home(), {}, Environment(), m_folder.Path("second.out")));
    // Ending with 0 shows that the second program finished by itself; the minute is an upper
    // limit, not a delay.
    EXPECT_EQ(second.Wait(std::chrono::seconds(60)), 0);
    // The first is still there, in front.
    EXPECT_EQ(first.Wait(std::chrono::seconds(1)), -1);
}

TEST_F(TwoClientsTest, MultipleInstancesRunsBoth) {
    NBServerProcess first(NIMBRA_CLIENT_PROGRAM);
    ASSERT_TRUE(first.Start(Home(), {}, Environment(), m_folder.Path("first.out")));
    ASSERT_TRUE(WaitForListener()) << ReadWholeFile(m_folder.Path("first.out"));
    // The second start reads the option the first did not have.
    CNBKeyStore store(NBRegHive::kUser, m_folder.Path("registry"));
    // Written to the folder that both programs use as their registry, and only after the first has
    // started, so it affects the second start alone.
    ASSERT_TRUE(store.SetDword("SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client",
                               "MultipleInstances", 1));
    NBServerProcess second(NIMBRA_CLIENT_PROGRAM);
    ASSERT_TRUE(second.Start(Home(), {}, Environment(), m_folder.Path("second.out")));
    // A hand-over would have ended it well within this.
    EXPECT_EQ(second.Wait(std::chrono::seconds(5)), -1);
    EXPECT_EQ(first.Wait(std::chrono::seconds(1)), -1);
}

}  // namespace nb_nimbra_two_clients_test
