// A run of the administration program on a home whose account database
// cannot be opened (its settings name a data source that does not exist):
// the logon is refused for the database, the program offers to set the
// location, Yes opens the location dialog in the database-location session
// with what the account server has, the new location is stored for the next
// start, and the run ends with 1 either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_window_app.h"
#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_kh_db_location_start_test {

constexpr char kQuestion[] =
    "Either the server database cannot be found or is unreadable.\r\nDo you want to configure "
    "the database location now?";
constexpr char kMissingSource[] = "NoSuchKeyholmSource";

class KHDbLocationStartTest : public NBKeyholmAdminSuite {
protected:
    static void SetUpTestSuite() {
        s_pServers = new NBRunHelperServers();
        CNBKeyStore store(NBRegHive::kMachine, s_pServers->Home().Path("registry"));
        const std::string key = GetProgramKeyPath(NBProgram::kAccountServer);
        s_bSeeded = store.SetValue(key, "ServerDbType", CNBRegValue::Text("2")) &&
                    store.SetValue(key, "DBName", CNBRegValue::Text(kMissingSource));
        s_pServers->Start();
    }
    void SetUp() override {
        if (std::getenv("NIMBRA_TEST_SERVER_PORT") != nullptr) {
            GTEST_SKIP() << "servers started by hand have a home of their own";
        }
        // The issue server finds no account server to load its project
        // with: only the account server is waited for.
        ASSERT_TRUE(s_bSeeded);
        ASSERT_GT(KeyholmPort(), 0) << Servers().Output();
        CKHServerEntryList servers;
        ASSERT_TRUE(servers.Add(new CKHServerEntry("Local", "127.0.0.1", KeyholmPort(), 0, 0)));
    }

    static std::string StoredSetting(const char* name) {
        CNBKeyStore store(NBRegHive::kMachine, Servers().Home().Path("registry"));
        CNBRegValue value;
        if (!store.GetValue(GetProgramKeyPath(NBProgram::kAccountServer), name, value)) {
            return "";
        }
        return value.IsDword() ? std::to_string(value.GetDword()) : value.m_strData;
    }

    static void LogOn(QDialog& dialog) {
        auto& logon = static_cast<CKHLoginDlg&>(dialog);
        logon.m_comboServer->setCurrentText(QStringLiteral("Local"));
        logon.m_lineeditUsername->setText(QString::fromLatin1(kAdministrator));
        logon.m_lineeditPassword->setText(QString::fromStdString(AdminPassword()));
        logon.m_buttonConnect->click();
    }

    static inline bool s_bSeeded = false;
};

TEST_F(KHDbLocationStartTest, NoToTheLocationQuestionEndsTheRunWithOne) {
    CKHAdminWindowApp app;
    CNBMessageBoxRecorder boxes;
    boxes.QueueAnswer(1);
    CNBScriptedModalRunner runner;
    runner.Queue(&KHDbLocationStartTest::LogOn);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Keyholm Login"});
    EXPECT_NE(app.GetDoc()->GetServerDbStatus() & CKHLoginDlg::kServerDbUnusable, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, kQuestion);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Login error");
    EXPECT_FALSE(app.GetDoc()->GetComms()->IsDbLocationSession());
}

// Last of the suite: the home keeps the native location it stores.
TEST_F(KHDbLocationStartTest, YesSetsTheLocationForTheNextStartAndEndsTheRunWithOne) {
    CKHAdminWindowApp app;
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    runner.Queue(&KHDbLocationStartTest::LogOn);
    std::string shownSource;
    bool locationSession = false;
    runner.Queue([&](QDialog& dialog) {
        auto& configure = static_cast<CKHConfigServDbDlg&>(dialog);
        locationSession = app.GetDoc()->GetComms()->IsDbLocationSession();
        // What the server was started with, then the native database.
        shownSource = configure.m_pDSNEdit->currentText().toStdString();
        const int native = configure.m_pDbTypeCombo->findText(QStringLiteral("Keyholm Native"));
        ASSERT_GE(native, 0);
        configure.m_pDbTypeCombo->setCurrentIndex(native);
        dialog.accept();
    });
    EXPECT_EQ(app.Run(), 1);
    EXPECT_TRUE(locationSession);
    EXPECT_EQ(shownSource, kMissingSource);
    ASSERT_EQ(runner.Titles().size(), 2U);
    EXPECT_EQ(runner.Titles()[0], "Keyholm Login");
    ASSERT_GE(boxes.Boxes().size(), 2U) << boxes.Texts().front();
    EXPECT_EQ(boxes.Boxes()[0].text, kQuestion);
    EXPECT_EQ(boxes.Boxes().back().text,
              "The server database location has been successfully changed and will take effect "
              "when the server is restarted.");
    // Kept for the next start.
    EXPECT_EQ(StoredSetting("ServerDbType"), "1");
}

}  // namespace nb_kh_db_location_start_test
