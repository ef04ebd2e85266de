// The options sheet's Keyholm page against both servers: Test Connection
// through the issue server to the real account server and to a closed
// port, and Find Keyholms through the issue server's discovery probe, which
// this suite points at a second account server on 127.0.0.2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_keyholm_page.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/account_server_elsewhere.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_keyholm_page_test {

constexpr char kSucceeded[] = "Test Connection Successful";
constexpr char kPortText[] = "The port must be a valid number between 1 and 65535.";
constexpr char kStoredElsewhere[] =
    "The stored keyholm password is only used with the stored keyholm address and port. Type the "
    "password to test another keyholm.";

QLineEdit* Edit(QWidget& page, int32_t id) {
    return qobject_cast<QLineEdit*>(NBFindControl(&page, id));
}

std::string Text(QWidget& page, int32_t id) {
    return NBFromQString(Edit(page, id)->text()).GetText();
}

QPushButton* Button(QWidget& dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
}

class KeyholmPageTest : public NBAdminAppSuite {
protected:
    // The order matters. The second account server starts first because its discovery port is
    // needed for the settings, and the settings are written before the issue server starts so that
    // it finds them. For that reason s_pServers is filled here and the base's version is not
    // called.
    static void SetUpTestSuite() {
        s_pElsewhere = new CAccountServerElsewhere();
        s_bElsewhereRunning = s_pElsewhere->Start();
        s_pServers = new NBRunHelperServers();
        // If the second server did not start or the settings could not be written, the servers
        // stay unstarted.
        if (s_bElsewhereRunning &&
            NBSetProgramSettings(
                s_pServers->Home().Path("registry"), NBProgram::kIssueServer,
                {{"DiscoveryAddress", CAccountServerElsewhere::kAddress},
                 {"DiscoveryPort", std::to_string(s_pElsewhere->GetDiscoveryPort())}})) {
            s_pServers->Start();
        }
    }
    // The base's teardown runs while the second account server still exists, since the issue
    // server's discovery settings point at it.
    static void TearDownTestSuite() {
        NBAdminAppSuite::TearDownTestSuite();
        delete s_pElsewhere;
        s_pElsewhere = nullptr;
    }
    // A fatal failure here keeps the test body from running, and the message carries the output of
    // the server that did not start.
    void SetUp() override {
        ASSERT_TRUE(s_bElsewhereRunning) << s_pElsewhere->Output();
        NBAdminAppSuite::SetUp();
    }

    // The sheet loaded in the local administrator's mode, its Keyholm page
    // shown and active.
    COptionKeyholm* OpenPage(COptionDlg& sheet) {
        // A session left by an earlier test is used again; the logon runs only when there is none.
        // Prepare() is reached only with a session, and null means that either of the two failed.
        if ((!App().m_bLoggedOn.load() && !LogOnAsLocalAdministrator()) || !sheet.Prepare()) {
            return nullptr;
        }
        auto* page = sheet.findChild<COptionKeyholm*>();
        if (page != nullptr) {
            // The page's controls must exist before the tests look them up by ID.
            page->EnsureCreated();
            nb_widget_input::ShowNow(&sheet);
            // Qt reports a focus widget only for the active window, and a test below checks where
            // the focus is.
            QApplication::setActiveWindow(&sheet);
        }
        return page;
    }

    static inline CAccountServerElsewhere* s_pElsewhere = nullptr;
    static inline bool s_bElsewhereRunning = false;
};

TEST_F(KeyholmPageTest, TestConnectionTriesTheTypedValuesAndSavesNothing) {
    COptionDlg sheet(nullptr);
    COptionKeyholm* page = OpenPage(sheet);
    ASSERT_NE(page, nullptr) << m_boxes.Texts().size();
    // Kept to show at the end that neither the sheet nor the server took over a typed port.
    const int16_t loadedPort = sheet.m_nAccountServerPort;

    // The loaded values are the issue server's own account server.
    Button(*page, 1195)->click();
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{kSucceeded});
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, kMbIconExclamation);

    // The placeholder stands for the stored password (none here), not for
    // the eight characters.
    Edit(*page, 1180)->setText(QStringLiteral("********"));
    Button(*page, 1195)->click();
    ASSERT_EQ(m_boxes.Texts(), (std::vector<std::string>{kSucceeded, kSucceeded}));
    // A wrong password that was really typed is refused. This also shows that the success just
    // before came from replacing the placeholder, and not from a server that accepts any password.
    Edit(*page, 1180)->setText(QStringLiteral("not the password"));
    Button(*page, 1195)->click();
    ASSERT_EQ(m_boxes.Texts().size(), 3u);
    EXPECT_EQ(m_boxes.Texts()[2], "The specified connection password is incorrect.");
    m_boxes.Clear();
    // The password is emptied again so that the next failure is due to the port alone.
    Edit(*page, 1180)->clear();

    // Nothing listens on this port, so the connection fails. The checks ask for some text other
    // than the success message, without fixing its wording.
    Edit(*page, 1185)->setText(QString::number(NBFreeLoopbackPort()));
    // The focus is moved away first. A click made by code does not move it, so finding it on the
    // button afterwards shows that the page put it there.
    Edit(*page, 1184)->setFocus(Qt::OtherFocusReason);
    Button(*page, 1195)->click();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0], kSucceeded);
    EXPECT_FALSE(m_boxes.Texts()[0].empty());
    EXPECT_EQ(NBGetControlId(QApplication::focusWidget()), 1195);

    // A port that is none sends nothing.
    App().m_bRequestSent.store(false);
    Edit(*page, 1185)->setText(QStringLiteral("abc"));
    Button(*page, 1195)->click();
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_EQ(m_boxes.Texts()[1], kPortText);
    EXPECT_FALSE(App().m_bRequestSent.load());

    EXPECT_EQ(sheet.m_nAccountServerPort, loadedPort) << "the sheet keeps what it loaded";
    // A second sheet loads its values from the server again, so an equal port here means that
    // testing a connection stored nothing.
    COptionDlg again(nullptr);
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(again.m_nAccountServerPort, loadedPort) << "the server kept its settings";
}

// The issue server never tries its stored password on a keyholm the page
// names in place of its own; a typed one goes anywhere.
TEST_F(KeyholmPageTest, ThePlaceholderTriesTheStoredPasswordOnlyOnTheStoredKeyholm) {
    COptionDlg sheet(nullptr);
    COptionKeyholm* page = OpenPage(sheet);
    ASSERT_NE(page, nullptr) << m_boxes.Texts().size();
    const QString port = Edit(*page, 1185)->text();
    const QString elsewherePort = QString::number(s_pElsewhere->GetPort());
    struct Case {
        QString address;
        QString port;
        QString password;
        const char* shown;
    };
    // The stored address is read from the page here, before the loop overwrites the field. Case 1
    // pairs the placeholder with the other keyholm and is refused. Case 2 goes to the same place
    // with an empty password and succeeds, so the place was not the reason. Case 3 changes only
    // the port and is refused in the same way, although nothing listens there. Case 4 uses the
    // placeholder with the stored address and port, and succeeds.
    const Case cases[] = {
        {CAccountServerElsewhere::kAddress, elsewherePort, QStringLiteral("********"),
         kStoredElsewhere},
        {CAccountServerElsewhere::kAddress, elsewherePort, QString(), kSucceeded},
        {Edit(*page, 1184)->text(), QString::number(NBFreeLoopbackPort()),
         QStringLiteral("********"), kStoredElsewhere},
        {Edit(*page, 1184)->text(), port, QStringLiteral("********"), kSucceeded},
    };
    // All three fields are set in each round, because the page keeps what the round before typed.
    // Clearing the boxes lets each round compare just its own.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.address + ":" + c.port + " " + c.password).toStdString());
        Edit(*page, 1184)->setText(c.address);
        Edit(*page, 1185)->setText(c.port);
        Edit(*page, 1180)->setText(c.password);
        Button(*page, 1195)->click();
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.shown});
        m_boxes.Clear();
    }
}

TEST_F(KeyholmPageTest, FindKeyholmsListsTheServerElsewhereAndSelectFillsAddressAndPort) {
    COptionDlg sheet(nullptr);
    COptionKeyholm* page = OpenPage(sheet);
    ASSERT_NE(page, nullptr) << m_boxes.Texts().size();
    const std::string address = Text(*page, 1184);
    const std::string port = Text(*page, 1185);
    Edit(*page, 1180)->setText(QStringLiteral("typed secret"));
    const std::string elsewherePort = std::to_string(s_pElsewhere->GetPort());

    CNBDesktopServicesRecorder desktop;
    CNBScriptedModalRunner runner;
    // One step for each of the two clicks on the find button below: the first dialog is cancelled,
    // the second one is used.
    runner.Queue([](QDialog& find) { find.reject(); });
    runner.Queue([&](QDialog& find) {
        auto* list = qobject_cast<CCustomListCtrl*>(NBFindControl(&find, 1197));
        ASSERT_NE(list, nullptr);
        // The probe goes to the address and port from the suite's settings, so the issue server's
        // own account server does not show up in the list.
        ASSERT_EQ(list->GetItemCount(), 1) << "only the one elsewhere answers";
        EXPECT_STREQ(list->GetItemText(0, 0).GetText(), CAccountServerElsewhere::kAddress);
        EXPECT_EQ(list->GetItemText(0, 1).GetText(), elsewherePort);
        EXPECT_FALSE(Button(find, 1)->isEnabled());
        // The recorder receives the help topic that F1 asks for, and the test compares it at the
        // end.
        nb_widget_input::KeyClick(&find, Qt::Key_F1);
        list->SelectItem(0);
        ASSERT_TRUE(Button(find, 1)->isEnabled());
        Button(find, 1)->click();
    });
    Button(*page, 1198)->click();
    EXPECT_EQ(Text(*page, 1184), address) << "Cancel changes nothing";
    EXPECT_EQ(Text(*page, 1185), port);

    Button(*page, 1198)->click();
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Find Keyholms", "Find Keyholms"}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(Text(*page, 1184), CAccountServerElsewhere::kAddress);
    EXPECT_EQ(Text(*page, 1185), elsewherePort);
    EXPECT_EQ(Text(*page, 1180), "typed secret") << "the password stays";
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{QStringLiteral("Set_keyholm.html")});
    // The message after << is evaluated only when the check fails, which means there is at least
    // one box. That is why front() can be used here without a test for an empty list.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(KeyholmPageTest, OkSavesThePagesValuesAndAReopenShowsThem) {
    std::string address;
    std::string port;
    // The three original values are declared outside the block because they are needed to restore
    // the settings after the first sheet is gone.
    int32_t refresh = -1;
    {
        COptionDlg sheet(nullptr);
        COptionKeyholm* page = OpenPage(sheet);
        ASSERT_NE(page, nullptr) << m_boxes.Texts().size();
        address = Text(*page, 1184);
        port = Text(*page, 1185);
        refresh = qobject_cast<QComboBox*>(NBFindControl(page, 1183))->currentIndex();
        // A port above the int16 range crosses the wire as its bit pattern.
        Edit(*page, 1184)->setText(QStringLiteral("kh.example.net"));
        Edit(*page, 1185)->setText(QStringLiteral("40000"));
        qobject_cast<QComboBox*>(NBFindControl(page, 1183))->setCurrentIndex(3);
        sheet.PressOk();
        // The sheet could fail to close without showing a box, so the list is tested before its
        // front is read.
        ASSERT_EQ(sheet.result(), 1) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().front());
    }
    COptionDlg again(nullptr);
    COptionKeyholm* page = OpenPage(again);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(*page, 1184), "kh.example.net");
    // In an int16 field 40000 is held as 40000 - 65536 = -25536. The page must turn that back into
    // the unsigned value to show what was typed.
    EXPECT_EQ(Text(*page, 1185), "40000");
    EXPECT_EQ(qobject_cast<QComboBox*>(NBFindControl(page, 1183))->currentIndex(), 3);
    // The combo box position is not the stored value: position 3 was saved as 4.
    EXPECT_EQ(again.m_pOptions->m_nUserCacheRefresh, 4);

    // Back as they were, for the server's next start.
    Edit(*page, 1184)->setText(QString::fromStdString(address));
    Edit(*page, 1185)->setText(QString::fromStdString(port));
    qobject_cast<QComboBox*>(NBFindControl(page, 1183))->setCurrentIndex(refresh);
    // The tests of the suite share these servers, and others expect the loaded address and port to
    // be those of the issue server's own account server.
    again.PressOk();
    EXPECT_EQ(again.result(), 1);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

}  // namespace nb_keyholm_page_test
