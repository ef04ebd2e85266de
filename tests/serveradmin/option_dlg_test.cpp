// The server options sheet against the real servers: its tabs per logon
// mode, a save that survives a reopen, Cancel, the stored password kept, a
// failed save that keeps the edits, the restart question and help.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/admin/server_options_messages.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_keyholm_page.h"
#include "serveradmin/options/option_server_page.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace {

// The full text of the box shown when password and confirmation differ, line break included, since
// the test compares it as a whole.
constexpr char kMismatch[] =
    "The entered password is not the same as the confirmed password.\r\nMake sure you have typed "
    "in the correct password to confirm the password.";

class OptionDlgTest : public NBAdminAppSuite {
protected:
    // The cast to a reference throws std::bad_cast if the open dialog is not the options sheet, so
    // a script cannot go on with the wrong dialog.
    static COptionDlg& Sheet(QDialog& dialog) { return dynamic_cast<COptionDlg&>(dialog); }
    // Gives null when there is no line edit with this id. The callers use the result at once, so
    // the page that holds the field has to be built before.
    static QLineEdit* Field(QWidget& parent, int32_t id) {
        return qobject_cast<QLineEdit*>(NBFindControl(&parent, id));
    }
    // A click on a disabled button does nothing in Qt and is not reported here. The checks after
    // the press have to show that it had an effect.
    static void Press(QDialog& dialog, int32_t id) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, id))->click();
    }
    // Titles from left to right, so that a comparison covers the order of the tabs as well as
    // their presence.
    static std::vector<std::string> Tabs(const COptionDlg& sheet) {
        std::vector<std::string> titles;
        for (int i = 0; i < sheet.GetTabs()->count(); ++i) {
            titles.push_back(sheet.GetTabs()->tabText(i).toStdString());
        }
        return titles;
    }
    // The Server page's field as the server has it now, through a sheet
    // opened on that page and cancelled.
    QString StoredField(int32_t id) {
        // Filled by the script while DoModal runs, so it is complete when DoModal returns. The
        // logon has to be one that gets the Server page, which the local administrator does not.
        QString text;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            text = Field(dialog, id)->text();
            Press(dialog, kIdCancel);
        });
        // Opening directly on the Server page builds its fields, so the script can read them
        // without changing tabs.
        COptionDlg sheet(nullptr, COptionDlg::kPageServer);
        EXPECT_EQ(sheet.DoModal(), kIdCancel);
        return text;
    }
    // The local administrator password still logs on (this logon ends
    // the one before).
    bool LocalPasswordWorks() {
        // The administrator's session is gone after this call, so tests make it after the checks
        // that need that session.
        App().LogoffAndDisconnect();
        return LogOnAsLocalAdministrator();
    }
};

TEST_F(OptionDlgTest, AnAdministratorHasEveryTabAndOnlyTheShownPageIsBuilt) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_boxes.Texts().size();
    COptionDlg sheet(nullptr);
    // Loads the options and sets up the tabs without showing the sheet, so this test needs no
    // modal script.
    ASSERT_TRUE(sheet.Prepare());
    EXPECT_EQ(sheet.windowTitle(), "Options");
    EXPECT_EQ(Tabs(sheet),
              (std::vector<std::string>{"Log", "Send Mail", "Server", "Server Database",
                                        "RDBMS Connections", "Keyholm"}));
    EXPECT_EQ(sheet.m_nServerPlatform, 4) << "this server runs on Linux";
    EXPECT_TRUE(sheet.OffersStoragePages());
    EXPECT_EQ(NBFindControl(&sheet, COptionDlg::kIdTabs), sheet.GetTabs());
    EXPECT_EQ(qobject_cast<QPushButton*>(NBFindControl(&sheet, kIdCancel))->text(), "Cancel");
    EXPECT_EQ(qobject_cast<QPushButton*>(NBFindControl(&sheet, COptionDlg::kIdHelp))->text(),
              "Help");
    // Pages are built on demand. After Prepare only the first one has its controls, and looking
    // for a control of another page would find none.
    EXPECT_TRUE(sheet.GetPage(0)->IsCreated());
    for (int32_t i = 1; i < sheet.GetPageCount(); ++i) {
        EXPECT_FALSE(sheet.GetPage(i)->IsCreated()) << i;
    }
    // Showing a tab builds its page.
    ASSERT_TRUE(sheet.SetActivePage(COptionDlg::kPageServer));
    EXPECT_TRUE(sheet.GetServerPage()->IsCreated());
    EXPECT_NE(NBFindControl(sheet.GetServerPage(), COptionServer::kIdPassword), nullptr);
    // Moving from the first tab to the Server tab must not build the pages in between.
    EXPECT_FALSE(sheet.GetPage(1)->IsCreated());

    // With another start page, the first tab is the one that stays unbuilt.
    COptionDlg onServer(nullptr, COptionDlg::kPageServer);
    ASSERT_TRUE(onServer.Prepare());
    EXPECT_EQ(onServer.GetActivePage(), onServer.GetServerPage());
    EXPECT_TRUE(onServer.GetServerPage()->IsCreated());
    EXPECT_FALSE(onServer.GetPage(COptionDlg::kPageLog)->IsCreated());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();

    // The storage pages belong to the platforms with RDBMS storage.
    COptionDlg unloaded(nullptr);
    // The sheet has loaded nothing; the platform is set by hand. Of the four values 1, 2 and 4
    // offer the storage pages and 3 does not.
    for (int16_t platform : {1, 2, 3, 4}) {
        unloaded.m_nServerPlatform = platform;
        EXPECT_EQ(unloaded.OffersStoragePages(), platform != 3) << platform;
    }
}

TEST_F(OptionDlgTest, TheLocalAdministratorHasOnlyTheKeyholmPageAndSavesTheLoadedRecord) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    // Holds the options as they were before the save, for the comparison at the end.
    COptionDlg before(nullptr);
    ASSERT_TRUE(before.Prepare());
    EXPECT_EQ(Tabs(before), std::vector<std::string>{"Keyholm"});
    EXPECT_EQ(before.GetServerPage(), nullptr);

    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) { Press(dialog, kIdOk); });
    // Asks for the Server page, which this logon does not have. The sheet must open all the same,
    // and OK must save.
    COptionDlg sheet(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(sheet.DoModal(), kIdOk) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Options"});

    COptionDlg after(nullptr);
    // Only the record is needed here, so LoadOptions is enough and no pages are made.
    ASSERT_TRUE(after.LoadOptions());
    // These values belong to pages this logon never sees. That they are equal before and after
    // shows that OK sent them back as loaded, not blank.
    EXPECT_EQ(after.m_pOptions->m_nWebTimeout, before.m_pOptions->m_nWebTimeout);
    EXPECT_STREQ(after.m_pOptions->m_strWebWelcome.GetText(),
                 before.m_pOptions->m_strWebWelcome.GetText());
    EXPECT_EQ(after.m_nAccountServerPort, before.m_nAccountServerPort);
    EXPECT_STREQ(after.m_strAccountServerAddress.GetText(),
                 before.m_strAccountServerAddress.GetText());
    // The sheet shows a placeholder, not the stored password. A logon is the way to see that
    // saving did not store the placeholder in its place.
    EXPECT_TRUE(LocalPasswordWorks());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(OptionDlgTest, ChangesOnTheServerPageSurviveOkAndAReopenAndKeepThePassword) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Picks a value that differs from the stored one, so the change is real even when the test
    // runs again: a stored "45" gives "46", anything else gives "45".
    const QString minutes = StoredField(COptionServer::kIdWebLogout) == "45" ? "46" : "45";
    const QString welcome = StoredField(COptionServer::kIdWelcome) == "Hello" ? "Welcome" : "Hello";

    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        COptionDlg& sheet = Sheet(dialog);
        // The sheet opens on its first tab, so the fields of the Server page do not exist until
        // this call.
        ASSERT_TRUE(sheet.SetActivePage(COptionDlg::kPageServer));
        Field(dialog, COptionServer::kIdWebLogout)->setText(minutes);
        Field(dialog, COptionServer::kIdWelcome)->setText(welcome);
        Press(dialog, kIdOk);
    });
    COptionDlg sheet(nullptr);
    EXPECT_EQ(sheet.DoModal(), kIdOk) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
    // OK must not build a page just to read it. The options of such a page are saved as they were
    // loaded.
    EXPECT_FALSE(sheet.GetPage(COptionDlg::kPageMail)->IsCreated()) << "never shown, never read";

    // Reads the value through a new sheet, so it comes from the server and not from the sheet that
    // made the change.
    EXPECT_EQ(StoredField(COptionServer::kIdWebLogout), minutes);
    EXPECT_EQ(StoredField(COptionServer::kIdWelcome), welcome);
    EXPECT_TRUE(LocalPasswordWorks()) << "the placeholder kept the stored password";
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(OptionDlgTest, CancelSendsNothing) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const QString stored = StoredField(COptionServer::kIdSoapLogout);
    const QString changed = stored == "77" ? "78" : "77";
    // Starts as true, so the check below also fails if the script never runs.
    bool sent = true;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        // Loading the sheet has already sent a request, so the flag is cleared only now that the
        // dialog is open.
        App().m_bRequestSent.store(false);
        Field(dialog, COptionServer::kIdSoapLogout)->setText(changed);
        Press(dialog, kIdCancel);
        // Has to be read inside the script, before StoredField opens another sheet and sends
        // requests of its own.
        sent = App().m_bRequestSent.load();
    });
    COptionDlg sheet(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    EXPECT_FALSE(sent);
    EXPECT_EQ(StoredField(COptionServer::kIdSoapLogout), stored);
}

// Tries to leave the page or save it three times, and the sheet must stay open each time: first
// with two different passwords, then with both blank, and last without a connection.
TEST_F(OptionDlgTest, ARefusedPasswordKeepsThePageAndAFailedSaveKeepsTheEdits) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CNBScriptedModalRunner runner;
    bool stayedOpen = false;
    runner.Queue([&](QDialog& dialog) {
        COptionDlg& sheet = Sheet(dialog);
        QLineEdit* password = Field(dialog, COptionServer::kIdPassword);
        QLineEdit* confirmation = Field(dialog, COptionServer::kIdConfirmation);
        // Another tab while the pair differs: the page stays.
        password->setText("one");
        confirmation->setText("two");
        // The refusal is told by the return value, and the active index must not have moved
        // either.
        EXPECT_FALSE(sheet.SetActivePage(COptionDlg::kPageLog));
        EXPECT_EQ(sheet.GetActiveIndex(), COptionDlg::kPageServer);
        // Both cleared: refused on OK.
        password->clear();
        confirmation->clear();
        App().m_bRequestSent.store(false);
        Press(dialog, kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(App().m_bRequestSent.load()) << "nothing sent";
        // After the refusal the focus is back in the field that has to be corrected.
        EXPECT_EQ(dialog.focusWidget(), password);

        // A save that fails: the sheet stays with the typed values.
        password->setText(QString::fromLatin1(PasswordPlaceholder.GetText()));
        Field(dialog, COptionServer::kIdWebLogout)->setText("99");
        App().GetBackend().Disconnect();
        Press(dialog, kIdOk);
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(Field(dialog, COptionServer::kIdWebLogout)->text(), "99");
        // The page's values go into the record before the send. After the failure both the field
        // and the record hold 99, so a second OK would work with the edits.
        EXPECT_EQ(sheet.m_pOptions->m_nWebTimeout, 99);
        EXPECT_STREQ(sheet.m_pOptions->m_strLocalAdminPassword.GetText(), "********");
        Press(dialog, kIdCancel);
    });
    COptionDlg sheet(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    EXPECT_TRUE(stayedOpen);
    const std::vector<std::string> texts = m_boxes.Texts();
    // One box for each attempt, in the order of the attempts. The third text comes from the
    // connection, so only its presence and its icon are checked.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], kMismatch);
    EXPECT_EQ(texts[1], COptionServer::kBlankPassword);
    EXPECT_FALSE(texts[2].empty()) << "the connection's status text";
    EXPECT_EQ(m_boxes.Boxes()[2].style & kMbIconMask, kMbIconExclamation);
}

TEST_F(OptionDlgTest, AChangedLocationAsksAboutTheRestartAndNoKeepsTheSheet) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        COptionDlg& sheet = Sheet(dialog);
        // The location is changed in the sheet's own member, without the storage page, which is
        // not built in this test.
        sheet.m_nextLocation.m_nType = CServerDbLocation::kODBC;
        sheet.m_nextLocation.m_strDataSource = "Elsewhere";
        App().m_bRequestSent.store(false);
        m_boxes.QueueAnswer(kIdNo);
        Press(dialog, kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        // The question comes before the send, so No leaves the server untouched and the changed
        // location in the sheet.
        EXPECT_FALSE(App().m_bRequestSent.load());
        EXPECT_STREQ(sheet.m_nextLocation.m_strDataSource.GetText(), "Elsewhere");
        Press(dialog, kIdCancel);
    });
    COptionDlg sheet(nullptr);
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CNBMessageBoxRecorder::Box& box = m_boxes.Boxes()[0];
    EXPECT_EQ(box.text,
              "Changes made to the server database configuration take effect the next time the "
              "server is restarted.\r\n\r\nDo you want to continue?");
    // The second button, No, is the default, so Enter alone does not confirm the change.
    EXPECT_EQ(box.style, kMbYesNo | kMbIconExclamation | kMbDefButton2);
    EXPECT_EQ(box.helpPage, "server_options.html");
}

TEST_F(OptionDlgTest, HelpAndF1InAPageOpenItsTopicAndF1OverTheSheetTheSheets) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CNBDesktopServicesRecorder desktop;
    CNBScriptedModalRunner runner;
    // The focus is set first, as the user would have it. A key the widget does not handle goes on
    // to its parents, which is how F1 reaches the page or the sheet.
    const auto f1 = [](QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        nb_widget_input::KeyClick(widget, Qt::Key_F1);
    };
    // Each press or key adds one topic, and the nine expected below stand in the order of these
    // steps. Two come from the Server page, one each from the next two, two from Keyholm, one from
    // Log and two from the sheet.
    runner.Queue([&](QDialog& dialog) {
        Press(dialog, COptionDlg::kIdHelp);
        f1(Field(dialog, COptionServer::kIdPort));
        ASSERT_TRUE(Sheet(dialog).SetActivePage(COptionDlg::kPageServerDb));
        Press(dialog, COptionDlg::kIdHelp);
        ASSERT_TRUE(Sheet(dialog).SetActivePage(COptionDlg::kPageRDBMS));
        Press(dialog, COptionDlg::kIdHelp);
        // Keyholm is the last tab: six pages for this logon make its index 5.
        ASSERT_TRUE(Sheet(dialog).SetActivePage(Sheet(dialog).GetPageCount() - 1));
        Press(dialog, COptionDlg::kIdHelp);
        f1(Field(dialog, COptionKeyholm::kIdAddress));
        ASSERT_TRUE(Sheet(dialog).SetActivePage(COptionDlg::kPageLog));
        Press(dialog, COptionDlg::kIdHelp);
        // The tab bar is an inner child of the tab widget and belongs to no page. F1 there must
        // open the sheet's topic although the Log page is active.
        f1(NBFindControl(&dialog, COptionDlg::kIdTabs)->findChild<QTabBar*>());
        f1(NBFindControl(&dialog, kIdCancel));
        Press(dialog, kIdCancel);
    });
    COptionDlg sheet(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    EXPECT_EQ(
        desktop.m_helpTopics,
        (std::vector<QString>{"server_options.html", "server_options.html", "ConfigServerDb.html",
                              "ConfigureRDBMS.html", "Set_keyholm.html", "Set_keyholm.html",
                              "log_options.html", "server_options.html", "server_options.html"}));
}

TEST_F(OptionDlgTest, EnterSavesAndEscapeCancels) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const QString stored = StoredField(COptionServer::kIdSoapLogout);
    const QString changed = stored == "21" ? "22" : "21";
    CNBScriptedModalRunner runner;
    bool sent = true;
    // The first script serves the first DoModal and the second the next one, so the order of the
    // two blocks must match the order of the sheets below.
    runner.Queue([&](QDialog& dialog) {
        App().m_bRequestSent.store(false);
        Field(dialog, COptionServer::kIdSoapLogout)->setText(changed);
        // The key goes to the line edit, as it would while typing, and must still reach the dialog
        // and cancel it.
        nb_widget_input::KeyClick(Field(dialog, COptionServer::kIdSoapLogout), Qt::Key_Escape);
        sent = App().m_bRequestSent.load();
    });
    runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(Sheet(dialog).GetOkButton(), NBFindControl(&dialog, kIdOk));
        // Enter in a line edit presses the default button of the dialog, so OK has to be that
        // button.
        EXPECT_TRUE(Sheet(dialog).GetOkButton()->isDefault());
        Field(dialog, COptionServer::kIdSoapLogout)->setText(changed);
        nb_widget_input::KeyClick(Field(dialog, COptionServer::kIdSoapLogout), Qt::Key_Return);
    });
    COptionDlg escaped(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(escaped.DoModal(), kIdCancel);
    EXPECT_FALSE(sent);
    COptionDlg entered(nullptr, COptionDlg::kPageServer);
    EXPECT_EQ(entered.DoModal(), kIdOk);
    EXPECT_EQ(runner.LeftOpen(), 0);
    // The escaped sheet left the stored value alone, so the new value can only come from the sheet
    // closed with Enter.
    EXPECT_EQ(StoredField(COptionServer::kIdSoapLogout), changed);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(OptionDlgTest, FetchingTheMAPIProfilesReplacesTheLoadedOnes) {
    ASSERT_TRUE(LogOnAsAdministrator());
    COptionDlg sheet(nullptr);
    ASSERT_TRUE(sheet.LoadOptions());
    App().m_bRequestSent.store(false);
    // Whether the server has profiles depends on the machine, so both results are accepted. The
    // return value, the status and the list must agree: false, for example, goes with a null list.
    const bool found = sheet.FetchMAPIOptions();
    EXPECT_TRUE(App().m_bRequestSent.load());
    EXPECT_EQ(found, sheet.m_nMapiStatus == kMapiProfilesFound);
    EXPECT_EQ(sheet.m_pProfiles != nullptr, found) << "a list only with profiles";
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    // Without a connection the fetch fails and says nothing.
    App().GetBackend().Disconnect();
    EXPECT_FALSE(sheet.FetchMAPIOptions());
    // The failed fetch reports through its return value only, unlike a failed load of the sheet,
    // which shows a box.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(OptionDlgTest, ASheetThatCannotLoadIsNotShown) {
    ASSERT_TRUE(LogOnAsAdministrator());
    App().GetBackend().Disconnect();
    CNBScriptedModalRunner runner;
    COptionDlg sheet(nullptr);
    // The load fails before anything is shown: the result says so, no pages exist, and the runner
    // has seen no dialog. The user gets one message box instead.
    EXPECT_EQ(sheet.DoModal(), COptionDlg::kResultNotLoaded);
    EXPECT_FALSE(sheet.m_bLoaded);
    EXPECT_EQ(sheet.GetPageCount(), 0);
    EXPECT_TRUE(runner.Titles().empty());
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, kMbIconExclamation);
}

}  // namespace
