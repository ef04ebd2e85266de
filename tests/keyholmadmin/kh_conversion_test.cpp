// The live native account database converted into an empty PostgreSQL
// database with the converted database to be used: the destination typed,
// the confirmation, the tables made for PostgreSQL, the status polled until
// the conversion has ended, the end box, the program closing; after a
// restart the account server runs on PostgreSQL and Administrator logs on.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"
#include "accountserver/admin/kh_conversion_status_dlg.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/program_keys.h"
#include "common/string_list.h"
#include "common/wire/socket.h"
#include "platform/registry/key_store.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_kh_conversion_test {

// Drives one conversion through the real dialogs. Four steps queued on a scripted modal runner
// answer the destination, confirmation, vendor and status dialogs in the order they open, while a
// recorder takes the message boxes. The suite makes the PostgreSQL database before the servers and
// deletes it after them. The order inside the test matters: the steps are queued before exec(),
// the window is checked while the document must end, and the account server is killed and started
// again after that. StoredSetting reads the servers' registry directly, so what was saved is
// checked apart from what the server reports over the connection.
constexpr char kEndBox[] =
    "The database was converted successfully.  The keyholm admin application will now "
    "end.\r\nThe server must be restarted before servers and users can resume normal logins.";

class KHConversionTest : public NBKeyholmAdminSuite {
protected:
    // The data source's ini is named in the environment the servers inherit:
    // the database comes first.
    static void SetUpTestSuite() {
        s_pDatabase = new NBPgTestDatabase("UTF8");
        NBKeyholmAdminSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        // The base suite goes first because its servers may still be using the database.
        NBKeyholmAdminSuite::TearDownTestSuite();
        delete s_pDatabase;
        s_pDatabase = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from here, so neither the base set-up nor the database check runs,
        // and the test body is not entered.
        if (std::getenv("NIMBRA_TEST_SERVER_PORT") != nullptr) {
            GTEST_SKIP() << "servers started by hand have a home of their own";
        }
        NBKeyholmAdminSuite::SetUp();
        ASSERT_TRUE(s_pDatabase->Ok()) << s_pDatabase->Error();
    }

    // Reads an account server setting from the key store under the servers' home. A missing value
    // gives an empty string, and a DWORD becomes decimal text, so a caller can compare with "2"
    // however the setting was stored.
    static std::string StoredSetting(const char* name) {
        CNBKeyStore store(NBRegHive::kMachine, Servers().Home().Path("registry"));
        CNBRegValue value;
        if (!store.GetValue(GetProgramKeyPath(NBProgram::kAccountServer), name, value)) {
            return "";
        }
        return value.IsDword() ? std::to_string(value.GetDword()) : value.m_strData;
    }
    // Stopped, then started again as the helper starts it.
    static bool RestartAccountServer() {
        const pid_t pid = Servers().GetPid("account-server");
        // A pid of 0 or less must not reach kill(): 0 would signal the test's own process group,
        // and -1 every process it may signal.
        if (pid <= 0 || kill(pid, SIGKILL) != 0) {
            return false;
        }
        // Waits until the port no longer takes a connection, at most 600 rounds of 50 ms or about
        // 30 seconds. A server started while the old one still listens could not be told from it.
        for (int i = 0; i < 600; ++i) {
            CNBSocket probe;
            if (!probe.Create(0, SOCK_STREAM, 0, "127.0.0.1") ||
                !probe.Connect("127.0.0.1", KeyholmPort())) {
                return Servers().RestartAccountServer();
            }
            QTest::qWait(50);
        }
        return false;
    }

    // Owned by the suite and static because the suite functions run without a fixture object; it
    // is reset to null after the delete.
    static inline NBPgTestDatabase* s_pDatabase = nullptr;
};

TEST_F(KHConversionTest, UsingTheConvertedDatabaseEndsTheProgramAndTheServerRestartsOnIt) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHOptionsEditObj edit;
    CNBStringList dataSources;
    // The present location and the data source names come from the server, and the destination
    // dialog is set up with both below.
    ASSERT_TRUE(Comms().GetKHOptionsEditObj(edit, dataSources))
        << Comms().GetLastErrorText().GetText();
    CKHAdminUtilityWin window(&Doc());
    window.show();

    // Both must exist before exec(): the conversion opens boxes and dialogs that would otherwise
    // wait for a user.
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    const QString source = QString::fromStdString(s_pDatabase->DataSource());
    runner.Queue([&](QDialog& dialog) {
        auto& destination = static_cast<CKHConvServDbDestDlg&>(dialog);
        const int odbc = destination.m_pDbTypeCombo->findText(QStringLiteral("ODBC"));
        ASSERT_GE(odbc, 0);
        destination.m_pDbTypeCombo->setCurrentIndex(odbc);
        // The slot is called directly so that the dialog has taken up the ODBC choice before its
        // fields are filled; setCurrentIndex() does not emit activated(), which Qt keeps for a
        // choice made by the user.
        destination.slotSelectionChanged();
        destination.m_pDSNEdit->setCurrentText(source);
        destination.m_pUsernameEdit->setText(QString::fromStdString(s_pDatabase->User()));
        destination.m_pPasswordEdit->setText(QString::fromStdString(s_pDatabase->Password()));
        destination.m_pOKBtn->click();
    });
    runner.Queue([](QDialog& confirm) {
        // Ticked before Yes, since the later checks of MustEnd(), the stored type and the restart
        // all rest on the server moving to the new database.
        confirm.findChild<QCheckBox*>(QStringLiteral("m_checkUseNew"))->setChecked(true);
        confirm.findChild<QPushButton*>(QStringLiteral("m_buttonYes"))->click();
    });
    runner.Queue([](QDialog& vendor) {
        auto* vendors = vendor.findChild<QComboBox*>(QStringLiteral("m_pVendorTypeCombo"));
        ASSERT_NE(vendors, nullptr);
        const int postgres = vendors->findText(QStringLiteral("PostgreSQL"));
        ASSERT_GE(postgres, 0);
        vendors->setCurrentIndex(postgres);
        vendor.findChild<QPushButton*>(QStringLiteral("m_pOKBtn"))->click();
    });
    std::string notes;
    // Starts as true, so the check after exec() fails if the status step never ran.
    bool closeWhileRunning = true;
    runner.Queue([&](QDialog& dialog) {
        auto& status = static_cast<CKHConversionStatusDlg&>(dialog);
        closeWhileRunning = status.m_buttonClose->isEnabled();
        // The enabled Close button marks the end of the conversion. qWait() keeps events running,
        // so the dialog can go on polling. After 1200 rounds of 100 ms, about two minutes, the
        // loop gives up and the status check decides.
        for (int i = 0; i < 1200 && !status.m_buttonClose->isEnabled(); ++i) {
            QTest::qWait(100);
        }
        // Copied out before Close, so that the checks after exec() can still print them.
        notes = status.m_editNotes->toPlainText().toStdString();
        EXPECT_EQ(status.GetStatus(), CKHConversionStatusDlg::kSucceeded) << notes;
        status.m_buttonClose->click();
    });
    CKHConvServDbDestDlg destination(&window);
    destination.Setup(&Doc(), &dataSources, &edit.m_currentLocation, &edit.m_supportOptions);
    // The other three dialogs open from within this exec(), so the conversion is over when it
    // returns; the four titles checked below show that each step had its dialog.
    EXPECT_EQ(destination.exec(), QDialog::Accepted) << notes;
    EXPECT_FALSE(closeWhileRunning);
    ASSERT_EQ(runner.Titles().size(), 4U) << (boxes.Texts().empty() ? "" : boxes.Texts().back());
    EXPECT_EQ(runner.Titles()[1], "Conversion Confirmation");
    EXPECT_EQ(runner.Titles()[3], "Conversion Status");
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, kEndBox);
    EXPECT_TRUE(Doc().MustEnd());

    // Server Options closed while the program must end closes the program;
    // the options loaded meanwhile tell of the restart the conversion needs.
    const size_t boxesBefore = boxes.Boxes().size();
    runner.Queue([](QDialog& options) { options.reject(); });
    window.slotactionServerOptions();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
    EXPECT_EQ(boxes.Boxes().back().text,
              "Users cannot login to this server until it is restarted.");

    // Read before the restart, so the value is known to come from the conversion and not from the
    // server's next start.
    EXPECT_EQ(StoredSetting("ServerDbType"), "2");
    ASSERT_TRUE(RestartAccountServer());
    // The flag belongs to the run that ended; clearing it lets the same document stand in for a
    // program started anew.
    Doc().SetMustEnd(false);
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHOptionsEditObj after;
    CNBStringList afterSources;
    ASSERT_TRUE(Comms().GetKHOptionsEditObj(after, afterSources));
    EXPECT_EQ(after.m_currentLocation.m_nType, CServerDbLocation::kODBC);
    EXPECT_EQ(std::string(after.m_currentLocation.m_strDataSource.GetText()),
              s_pDatabase->DataSource());
}

}  // namespace nb_kh_conversion_test
