// Test Connection against the real issue server on a PostgreSQL data
// source: the server's lines in the results, the dialog held open while the
// worker runs, the connection-in-use flag around the request, and the test
// started from the connection dialog with what was typed there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/storage/rdbms_connection_dlg.h"
#include "serveradmin/storage/test_connection_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_test_connection_test {

using TestDlg = CTestConnectionStatusProgressDialog;

// The success case compares this text whole, so an extra or missing line in the results fails it.
// kFailed is only searched for, which leaves room for other text around it.
constexpr char kWorks[] = "Testing the connection...\n\nThe RDBMS connection was successful.\n";
constexpr char kFailed[] = "The RDBMS connection failed.";
// So long that no tick comes while a case runs: the worker then ends only
// when DoModal joins it.
constexpr int32_t kNoTickMs = 3600 * 1000;

// Gives null when the id is missing or names another kind of control. Callers dereference the
// result at once, so pass only ids of push buttons the dialog has.
QPushButton* Button(QWidget& dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
}

// Events until the dialog's OK is enabled again; a guard, not a timing.
bool PumpUntilOkEnabled(QDialog& dialog) {
    QDeadlineTimer guard(120 * 1000);
    while (!Button(dialog, TestDlg::kIdOk)->isEnabled() && !guard.hasExpired()) {
        // The dialog lives on this thread, so its timers and queued events run only while events
        // are pumped here.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Reads the button again rather than reporting the guard, so an OK enabled in the very last
    // pass still counts as success.
    return Button(dialog, TestDlg::kIdOk)->isEnabled();
}

class TestConnectionTest : public nb_admin_client::NBWithPgDatabase<NBAdminAppSuite> {
protected:
    void SetUp() override {
        nb_admin_client::NBWithPgDatabase<NBAdminAppSuite>::SetUp();
        // A failed logon is fatal here, and GoogleTest then skips the test body.
        ASSERT_TRUE(LogOnAsLocalAdministrator());
    }

    // Null means the database's own password. Any other pointer is used as given, which is how the
    // cases below supply a wrong one.
    void FillDatabase(CNBDbRDBMSConnection& connection, const char* password = nullptr) {
        connection.m_nType = CNBDbRDBMSConnection::kStoredODBC;
        connection.m_strDataSource = s_pDatabase->DataSource().c_str();
        connection.m_strUserName = s_pDatabase->User().c_str();
        connection.m_strPassword = password != nullptr ? password : s_pDatabase->Password().c_str();
    }
};

TEST_F(TestConnectionTest, NothingClosesTheDialogUntilTheWorkerEnds) {
    CNBDbRDBMSConnection connection;
    FillDatabase(connection);
    TestDlg test(nullptr, connection, kNoTickMs);
    test.SetTexts(TestDlg::kCaption, TestDlg::kGroupCaption, TestDlg::kFirstText);
    // Each flag starts at the opposite of what is expected below, so a script that never ran
    // cannot pass.
    bool inUse = false;
    bool okEnabled = true;
    bool openAfterAll = false;
    CNBScriptedModalRunner runner;
    // Queued before DoModal, which blocks until the dialog is finished. The lambda writes to
    // locals by reference, so they must outlive that call.
    runner.Queue([&](QDialog& shown) {
        inUse = App().m_bConnectionInUse.load();
        okEnabled = Button(shown, TestDlg::kIdOk)->isEnabled();
        // Four ways out are tried in turn: Escape, the window's close, a click on the disabled OK
        // and a direct done(). Visibility is read after the last, so one that hid the dialog would
        // show up.
        nb_widget_input::KeyClick(&shown, Qt::Key_Escape);
        shown.close();
        Button(shown, TestDlg::kIdOk)->click();
        shown.done(TestDlg::kIdOk);
        openAfterAll = shown.isVisible();
    });
    test.DoModal();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Test Connection"});
    EXPECT_TRUE(inUse);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(openAfterAll);
    EXPECT_FALSE(test.IsRunning());
    EXPECT_FALSE(App().m_bConnectionInUse.load());
    EXPECT_EQ(test.m_nTestResult, 0);
    EXPECT_EQ(test.GetResultsText().toStdString(), kWorks);
}

TEST_F(TestConnectionTest, TheResultsGrowWhileTheDialogRunsAndOkClosesItThen) {
    CNBDbRDBMSConnection connection;
    FillDatabase(connection, "not the password");
    std::string shown;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        // Inside a lambda a failed ASSERT leaves only the lambda. The text then stays empty and
        // the prefix check below fails too.
        ASSERT_TRUE(PumpUntilOkEnabled(dialog));
        EXPECT_FALSE(App().m_bConnectionInUse.load());
        shown = dynamic_cast<CStatusProgressDialog&>(dialog).GetResultsText().toStdString();
        Button(dialog, TestDlg::kIdOk)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // The 1 comes back although the connection failed, so it is not the verdict of the test. That
    // is found only in the results text.
    EXPECT_EQ(NBShowTestConnection(nullptr, connection), 1);
    EXPECT_EQ(runner.LeftOpen(), 0);
    // rfind from position 0 is a prefix check: it yields 0 when the text starts this way and npos
    // otherwise.
    EXPECT_EQ(shown.rfind("Testing the connection...\n\n", 0), 0u) << shown;
    EXPECT_NE(shown.find(kFailed), std::string::npos) << shown;
    // The session goes on: the next request is answered.
    EXPECT_TRUE(App().VerifyServerDbInited());
}

TEST_F(TestConnectionTest, TheConnectionDialogTestsWhatWasTyped) {
    CNBDbRDBMSConnection typed;
    FillDatabase(typed);
    // The dialog starts with a data source and password that differ from the real ones, so success
    // shows that the typed values were tested. The user name is already right and is not typed.
    CNBDbRDBMSConnection start;
    FillDatabase(start, "wrong");
    start.m_strDataSource = "Elsewhere";
    std::string shown;
    CNBDesktopServicesRecorder desktop;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& add) {
        nb_widget_input::KeyClick(&add, Qt::Key_F1);
        // The two leading spaces are deliberate: the last check expects the name back without
        // them.
        qobject_cast<QComboBox*>(NBFindControl(&add, CAddRDBMSConnection::kIdDataSource))
            ->setEditText(QString::fromStdString("  " + s_pDatabase->DataSource()));
        auto* password =
            qobject_cast<QLineEdit*>(NBFindControl(&add, CAddRDBMSConnection::kIdPassword));
        // Clears the field first, since the keystrokes would otherwise join the password already
        // in it.
        password->selectAll();
        password->del();
        nb_widget_input::KeyClicks(password, QString::fromStdString(s_pDatabase->Password()));
        // This click opens the second dialog, which the next queued script handles before the
        // click on OK here closes the first.
        Button(add, CAddRDBMSConnection::kIdTest)->click();
        Button(add, CAddRDBMSConnection::kIdOk)->click();
    });
    runner.Queue([&](QDialog& test) {
        ASSERT_TRUE(PumpUntilOkEnabled(test));
        shown = dynamic_cast<CStatusProgressDialog&>(test).GetResultsText().toStdString();
        Button(test, TestDlg::kIdHelp)->click();
        Button(test, TestDlg::kIdOk)->click();
    });
    CAddRDBMSConnection add(nullptr);
    add.SetConnection(start);
    add.SetServerOSType(4);
    ASSERT_EQ(add.DoModal(), CAddRDBMSConnection::kIdOk);
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Add Connection", "Test Connection"}));
    EXPECT_EQ(shown, kWorks);
    // The order matters: F1 in the connection dialog comes first, then the Help button of the test
    // dialog.
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{QStringLiteral("ConfigureRDBMS.html"),
                                    QStringLiteral("TroubleshootRDBMS.html")}));
    EXPECT_STREQ(add.GetConnection().m_strDataSource.GetText(), s_pDatabase->DataSource().c_str());
}

}  // namespace nb_test_connection_test
