// The main window against the real account server: the commands an
// administrator's rights enable, the about box naming the server and the
// logon gone stale, a cancelled reconnect keeping the server in use (or
// closing the window when that server is gone), F1, and the exit codes of
// a whole run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "accountserver/admin/kh_admin_window_app.h"
#include "accountserver/admin/kh_server_entry.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_kh_admin_window_test {

// Exercises the main window of the administration program against a running account server. Most
// tests log on through the shared comms object, build a window over the suite's document and then
// call its slots, buttons or actions. Modal dialogs are answered by steps queued beforehand, while
// recorders collect message boxes and help requests. The last test instead runs the whole
// application object twice and looks at its exit code. Window and tests share one document and
// connection, so a field changed in the comms affects the window at once.
class KHAdminWindowTest : public NBKeyholmAdminSuite {
protected:
    void TearDown() override {
        // The window holds a pointer to the suite's document, so it must go before the base class
        // tears the suite down.
        m_pWindow.reset();
        NBKeyholmAdminSuite::TearDown();
    }

    CKHAdminUtilityWin& MakeWindow() {
        // The new window is built before the assignment destroys the previous one. A reference
        // returned by an earlier call is dangling from then on.
        m_pWindow = std::make_unique<CKHAdminUtilityWin>(&Doc());
        m_pWindow->show();
        return *m_pWindow;
    }

    // The comms pointed at the account server as the login; its user list
    // fetched, which also reads the login's own rights.
    bool LogOnAs(const char* login, const std::string& password) {
        PointAt("127.0.0.1", KeyholmPort(), login, password);
        // The list is requested only if the connection was verified. Without that second call the
        // rights of this login would not be known when a window is built.
        return Comms().VerifyConnection() && Doc().RefreshUserList();
    }

    std::unique_ptr<CKHAdminUtilityWin> m_pWindow;
};

TEST_F(KHAdminWindowTest, TheAdministratorsRightsDecideTheServerCommands) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("usersonly", "Uma", "Users", "Users-only1", "2"));
    struct Case {
        const char* login;
        std::string password;
        bool serverCommands;
    };
    // The two rows differ only in the server commands: both logins may manage users, but just the
    // first may open the log and the options.
    const Case cases[] = {
        {"Administrator", AdminPassword(), true},
        {"usersonly", "Users-only1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        // The logon comes before the window is made, because the window enables its commands from
        // the rights read here.
        ASSERT_TRUE(LogOnAs(c.login, c.password));
        CKHAdminUtilityWin& window = MakeWindow();
        EXPECT_EQ(window.windowTitle().toStdString(), "Keyholm Admin Utility");
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "Ready");
        EXPECT_TRUE(window.m_buttonUsers->isEnabled());
        EXPECT_TRUE(window.GetMainActions()->m_pUsers->isEnabled());
        EXPECT_EQ(window.m_buttonServerLog->isEnabled(), c.serverCommands);
        EXPECT_EQ(window.m_buttonServerOptions->isEnabled(), c.serverCommands);
        EXPECT_EQ(window.m_labelServerOptions->text().toStdString(), "Manage server options");
        EXPECT_EQ(window.m_labelServerLog->text().toStdString(), "View and manage the server log");
        // A missing right disables a button but does not hide it, so visibility is expected for
        // both logins.
        EXPECT_TRUE(window.m_buttonServerLog->isVisible());
        EXPECT_TRUE(window.m_buttonServerOptions->isVisible());
        EXPECT_TRUE(window.m_buttonUsers->isVisible());
        // The menu actions are separate objects from the buttons and have to follow the same
        // right.
        EXPECT_EQ(window.GetMainActions()->m_pServerLog->isEnabled(), c.serverCommands);
        EXPECT_EQ(window.GetMainActions()->m_pServerOptions->isEnabled(), c.serverCommands);
        // The transfers and the help settings whatever the rights.
        for (QAction* always :
             {window.GetMainActions()->m_pXMLImport, window.GetMainActions()->m_pXMLExport,
              window.GetMainActions()->m_pHelpSettings}) {
            EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();
        }
        // Closing as anyone whose password is set asks nothing.
        CNBMessageBoxRecorder boxes;
        // Recorder and runner are in place before the close, so that a question or dialog raised
        // by it would be caught and fail the checks.
        CNBScriptedModalRunner runner;
        window.close();
        EXPECT_TRUE(runner.Titles().empty());
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

TEST_F(KHAdminWindowTest, TheAboutBoxNamesTheServerUntilTheLogonGoesStale) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CNBString serverText;
    // Fetched directly from the server first, so the box can be compared with the text the server
    // really gives.
    ASSERT_TRUE(Doc().GetComms()->GetAboutText(serverText));
    ASSERT_FALSE(serverText.IsEmpty());
    CKHAdminUtilityWin& window = MakeWindow();
    CNBScriptedModalRunner runner;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::Information;
    // Text and icon are copied out before accept, since the box belongs to the slot that opened
    // it. The cast relies on the step being used for message boxes only.
    auto readBox = [&](QDialog& dialog) {
        auto& about = static_cast<QMessageBox&>(dialog);
        text = about.text().toStdString();
        icon = about.icon();
        about.accept();
    };
    runner.Queue(readBox);
    window.slotactionHelpAbout();
    EXPECT_EQ(text,
              "Keyholm Admin Utility: \n            2.1.3 (Linux)\n\nKeyholm:               \n"
              "            " +
                  NBToQString(serverText).toStdString());
    EXPECT_EQ(icon, QMessageBox::NoIcon);

    // The one wrong password of this suite: the server refuses the logon.
    Doc().GetComms()->SetPassword("not the password");
    runner.Queue(readBox);
    window.slotactionHelpAbout();
    EXPECT_EQ(text,
              "Your user name and password are no longer valid. Please close the application and "
              "logon again.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The flag is set by the about command's refused logon; changing the password in the comms did
    // not contact the server.
    EXPECT_TRUE(Doc().IsCredentialsInvalid());
    // From then on no window opens,
    window.slotactionUsers();
    // No step was queued for the users command, and the titles still list only the two about
    // boxes, so it opened nothing.
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"About", "About"}));
    // until a logon works again.
    ASSERT_TRUE(
        Doc().GetServerList()->Add(new CKHServerEntry("Local", "127.0.0.1", KeyholmPort(), 0, 0)));
    // Kept in a local variable because the step captures it by reference and runs only later,
    // inside the connect command.
    const std::string password = AdminPassword();
    // Stands in for a user typing the right password: the step repairs the comms and accepts the
    // logon dialog.
    runner.Queue([this, &password](QDialog& logon) {
        Comms().SetPassword(password.c_str());
        logon.accept();
    });
    window.slotactionConnect();
    EXPECT_FALSE(Doc().IsCredentialsInvalid());
    runner.Queue([](QDialog& users) { users.reject(); });
    window.slotactionUsers();
    // The titles accumulate over the whole test: two about boxes, then the logon, then the user
    // list.
    EXPECT_EQ(runner.Titles().size(), 4U);
    EXPECT_EQ(runner.Titles()[2], "Keyholm Login");
    EXPECT_EQ(runner.Titles()[3], "Global Users");
    EXPECT_TRUE(runner.AllStepsTaken());
}

TEST_F(KHAdminWindowTest, ACancelledReconnectKeepsTheServerInUseOrClosesWhenItIsGone) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Supplies a port on which no account server answers, for as long as the test runs.
    NBLoopbackPortHold closed;
    struct Case {
        const char* what;
        int32_t port;
        bool closes;
    };
    const Case cases[] = {
        {"the server in use answers", KeyholmPort(), false},
        {"the server in use is gone", closed.GetPort(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKHAdminComms* comms = Doc().GetComms();
        // Set before the reconnect, so that this port counts as part of the server in use, the one
        // a cancel has to return to.
        comms->SetPort(c.port);
        CKHAdminUtilityWin& window = MakeWindow();
        CNBMessageBoxRecorder boxes;
        CNBScriptedModalRunner runner;
        // Whatever the logon tried on its way, it was cancelled.
        auto cancel = [comms](QDialog& dialog) {
            // All four connection fields are overwritten, each with a value unlike the one in use,
            // so that a field left unrestored shows up below.
            comms->SetServerAddress("127.0.0.9");
            comms->SetPort(1);
            comms->SetUserName("someone");
            comms->SetPassword("else");
            dialog.reject();
        };
        runner.Queue(cancel);
        // A second logon dialog would be cancelled as well. The test does not check how many of
        // the two steps were used.
        runner.Queue(cancel);
        window.slotactionConnect();
        EXPECT_EQ(comms->GetServerAddress().GetText(), std::string("127.0.0.1"));
        // The old port comes back even when nothing answers on it; the window closes because of
        // the dead server, not because the settings were lost.
        EXPECT_EQ(comms->GetPort(), c.port);
        EXPECT_EQ(comms->GetUserName().GetText(), std::string("Administrator"));
        EXPECT_EQ(comms->GetPassword().GetText(), Servers().GetAdminPassword());
        EXPECT_EQ(window.isVisible(), !c.closes);
        // Stops the pass if the count is wrong, so that the first box is read only when there is
        // one.
        ASSERT_EQ(boxes.Boxes().size(), c.closes ? 1U : 0U);
        if (c.closes) {
            EXPECT_EQ(boxes.Boxes()[0].caption, "Keyholm Admin Utility");
            EXPECT_FALSE(boxes.Boxes()[0].text.empty());
        }
    }
}

TEST_F(KHAdminWindowTest, F1AndTheHelpCommandsOpenTheProgramsPage) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHAdminUtilityWin& window = MakeWindow();
    CNBDesktopServicesRecorder desktop;
    // F1 travels through the window's key handling, while the other three pages are requested by
    // calling the slots.
    nb_widget_input::KeyClick(&window, Qt::Key_F1);
    window.slotactionContents();
    window.slotactionHelpIndex();
    window.slotactionHelpSearch();
    const char* const pages[] = {"Keyholm.html", "Keyholm.html#contents", "Keyholm.html#index",
                                 "Keyholm.html#search"};
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(desktop.m_helpTopics.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i) {
        // Only the end is compared, because the folder in front of the page name depends on where
        // help is installed.
        EXPECT_TRUE(desktop.m_helpTopics[i].endsWith(QString::fromLatin1(pages[i])))
            << desktop.m_helpTopics[i].toStdString();
    }
}

// A whole run of the program's application object, its logon answered by
// the step; the main window, when one comes, closed from the event loop.
int RunApplication(const std::function<void(CKHAdminWindowApp&, QDialog&)>& logon,
                   bool& windowShown, std::vector<std::string>& titles) {
    CKHAdminWindowApp app;
    CNBScriptedModalRunner runner;
    // Both captures are references; they stay valid because the step runs inside Run, before this
    // function returns.
    runner.Queue([&app, &logon](QDialog& dialog) { logon(app, dialog); });
    windowShown = false;
    // The retries die with the run: none may fire into a later test.
    QObject retries;
    // A std::function rather than a plain lambda variable, because the body has to name itself to
    // schedule the next try. It stops rescheduling once it has closed a window.
    std::function<void()> closeWindow = [&]() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The logon dialog is also a top-level widget, so the cast picks out the main window,
            // and one not yet visible is left for a later try.
            if (auto* window = qobject_cast<CKHAdminUtilityWin*>(top);
                window != nullptr && window->isVisible()) {
                windowShown = true;
                window->close();
                return;
            }
        }
        // With retries as the context object, Qt drops the pending call when that object is
        // destroyed. After a cancelled logon no window ever comes, so the polling ends that way.
        QTimer::singleShot(10, &retries, closeWindow);
    };
    // Scheduled before Run but delivered only by an event loop inside it. A first call during the
    // logon finds no main window and tries again 10 ms later.
    QTimer::singleShot(0, &retries, closeWindow);
    const int code = app.Run();
    // Copied out because the runner is destroyed on return.
    titles = runner.Titles();
    return code;
}

TEST_F(KHAdminWindowTest, TheButtonsAndCommandsOpenTheirWindows) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHAdminUtilityWin& window = MakeWindow();
    CNBScriptedModalRunner runner;
    std::vector<std::string> opened;
    // One step for each of the six commands below. Each notes the dialog's class and rejects it,
    // so that the command returns and the next can start.
    for (int i = 0; i < 6; ++i) {
        runner.Queue([&opened](QDialog& dialog) {
            opened.emplace_back(dialog.metaObject()->className());
            dialog.reject();
        });
    }
    // The log and the options are opened twice, by button and by action, which is why their class
    // names appear twice in the expected list.
    window.m_buttonServerLog->click();
    window.m_buttonServerOptions->click();
    CKHMainActions& actions = *window.GetMainActions();
    actions.m_pServerLog->trigger();
    actions.m_pServerOptions->trigger();
    actions.m_pXMLImport->trigger();
    actions.m_pXMLExport->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{"CKHServerLogDlg", "CKHServerOptionsDlg",
                                                "CKHServerLogDlg", "CKHServerOptionsDlg",
                                                "CKHXMLImportDlg", "CKHXMLExportDlg"}));
    // A rejected options dialog without a conversion leaves the window open.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(runner.AllStepsTaken());
}

TEST_F(KHAdminWindowTest, HelpSettingsArePrefilledFromWhatOkStored) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHAdminUtilityWin& window = MakeWindow();
    CNBScriptedModalRunner runner;
    std::vector<std::pair<std::string, std::string>> shown;
    // Called at the start of each step, before a field is edited, so it records what the dialog
    // was prefilled with.
    auto read = [&shown](QDialog& dialog) {
        shown.emplace_back(
            dialog.findChild<QLineEdit*>(QStringLiteral("m_peditBrowserPath"))
                ->text()
                .toStdString(),
            dialog.findChild<QLineEdit*>(QStringLiteral("m_peditHelpDir"))->text().toStdString());
    };
    runner.Queue([&](QDialog& dialog) {
        read(dialog);
        dialog.findChild<QLineEdit*>(QStringLiteral("m_peditBrowserPath"))
            ->setText(QStringLiteral("/opt/browser"));
        dialog.findChild<QLineEdit*>(QStringLiteral("m_peditHelpDir"))
            ->setText(QStringLiteral("/srv/keyholm-help"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_ppushOk"))->click();
    });
    // Cancel stores nothing.
    runner.Queue([&](QDialog& dialog) {
        read(dialog);
        dialog.findChild<QLineEdit*>(QStringLiteral("m_peditHelpDir"))
            ->setText(QStringLiteral("/elsewhere"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_ppushCancel"))->click();
    });
    // This third opening is the one that proves the cancel: it must show /srv/keyholm-help and not
    // /elsewhere.
    runner.Queue([&](QDialog& dialog) {
        read(dialog);
        dialog.reject();
    });
    // The first opening goes through the menu action, the other two call the slot it leads to.
    window.GetMainActions()->m_pHelpSettings->trigger();
    window.slotactionHelpSettings();
    window.slotactionHelpSettings();
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_EQ(shown[0].first, "");
    // Before anything is stored the help folder defaults to help beside the program, with a
    // closing slash: a program in /opt/kh would show /opt/kh/help/.
    EXPECT_EQ(shown[0].second,
              QDir(QCoreApplication::applicationDirPath()).filePath("help").toStdString() + "/");
    for (size_t i : {1U, 2U}) {
        EXPECT_EQ(shown[i].first, "/opt/browser");
        EXPECT_EQ(shown[i].second, "/srv/keyholm-help");
    }
    // The parentheses build three equal strings; braces would not express a repeat count here.
    EXPECT_EQ(runner.Titles(), std::vector<std::string>(3, "Help Settings"));
}

TEST_F(KHAdminWindowTest, ARunEndsWithZeroAfterACancelledLogonAndAfterTheWindowCloses) {
    const int32_t port = KeyholmPort();
    {
        // The saved server the logon offers.
        CKHServerEntryList servers;
        // This list object is gone before the runs start, so they find the server through what was
        // saved, not through this object.
        ASSERT_TRUE(servers.Add(new CKHServerEntry("Local", "127.0.0.1", port, 0, 0)));
    }
    CNBMessageBoxRecorder boxes;
    // Starts as true so that the false expected after the first run must have been written by that
    // run.
    bool shown = true;
    std::vector<std::string> titles;
    // Rejecting the logon must end the run with 0 and without a main window.
    EXPECT_EQ(
        RunApplication([](CKHAdminWindowApp&, QDialog& dialog) { dialog.reject(); }, shown, titles),
        0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(titles, std::vector<std::string>{"Keyholm Login"});

    const std::string password = Servers().GetAdminPassword();
    // Here the step fills in the connection and accepts, so the run goes on to the main window.
    // The polling closes it, and that too must give 0.
    EXPECT_EQ(RunApplication(
                  [&](CKHAdminWindowApp& app, QDialog& dialog) {
                      // What an accepted logon leaves in the connection.
                      CKHAdminComms* comms = app.GetDoc()->GetComms();
                      comms->SetServerAddress("127.0.0.1");
                      comms->SetPort(port);
                      comms->SetUserName("Administrator");
                      comms->SetPassword(password.c_str());
                      dialog.accept();
                  },
                  shown, titles),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(titles, std::vector<std::string>{"Keyholm Login"});
    // One recorder covers both runs, so neither the cancelled logon nor the closing window may
    // have shown a message.
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace nb_kh_admin_window_test
