// The server-database location set-up at logon against the real servers: a
// home whose server database points at an empty PostgreSQL database gets
// the question, the location logon, the dialog, the tables and the saved
// location, and after a restart the Administrator logs on. The in-use
// question's repeat with the force byte comes from a scripted peer (no
// second issue server claims the database here).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
#include "serveradmin/shell/login_dlg.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"
#include "serveradmin/storage/db_location_fields.h"
#include "serveradmin/storage/specify_db_location_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"

namespace nb_db_location_test {

using Fields = CServerDbLocationFields;

constexpr char kOffer[] =
    "Either the server database cannot be found or is unreadable.\r\nDo you want to configure "
    "the database location now?";

void ClickId(QDialog& dialog, int32_t id) {
    qobject_cast<QPushButton*>(NBFindControl(&dialog, id))->click();
}

class DbLocationTest : public nb_admin_client::NBWithPgDatabase<NBAdminAppSuite> {
protected:
    static void SetPgLocation(CServerDbLocation& location) {
        location.Clear();
        location.m_nType = CServerDbLocation::kODBC;
        location.m_strDataSource = s_pDatabase->DataSource().c_str();
        location.m_strUserName = s_pDatabase->User().c_str();
        location.m_strPassword = s_pDatabase->Password().c_str();
    }
    // The native default project's folder below the servers' home.
    static void RemoveDefaultProjectFolder() {
        const std::filesystem::path folder = Servers().Home().Path("NBServDb/NBDbs/Default");
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        ASSERT_FALSE(error) << error.message();
    }
    // The connect request as the logon dialog's Connect sends it.
    bool Connect() {
        CNBBackendServer& backend = App().GetBackend();
        if (!backend.Connect("127.0.0.1", Servers().GetIssueServerPort())) {
            return false;
        }
        CNBRequestConnect connect;
        CNimbraAdminApp::FillConnectRequest(connect);
        std::unique_ptr<CNBRequest> answer;
        return App().Transact(&connect, answer);
    }
};

// No keeps the dialog and asks again at the next OK; Yes checks once more
// with the force byte, and the save carries it.
TEST_F(DbLocationTest, TheInUseQuestionIsAskedOnceAndYesChecksAgainWithTheForceByte) {
    CNBScriptedPeer peer;
    ASSERT_TRUE(peer.Start([](CNBRequest& request, const CNBScriptedPeer::Note& note) {
        CNBScriptedPeer::Reply reply;
        if (auto* check = dynamic_cast<CNBRequestValidateServerDBLocationChanges*>(&request)) {
            note(check->m_bSkipInUseCheck ? "force" : "plain");
            if (!check->m_bSkipInUseCheck) {
                auto inUse =
                    std::make_unique<CNBRequestValidateServerDBLocationChangesResp>(request);
                inUse->m_nValue = 3;
                inUse->SetStatus(23);
                reply.m_messages.push_back(std::move(inUse));
            }
        } else if (auto* save = dynamic_cast<CNBReqSaveServerDbLocation*>(&request)) {
            note(std::string(save->m_location.m_strDataSource.GetText()) +
                 (save->m_bUnused ? " force" : " plain"));
        }
        return reply;
    }));
    ASSERT_EQ(NBAdminLogOnByHand(App(), peer.GetPort(), "Administrator", ""), 0);
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource = "Shared";
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        ClickId(dialog, CSpecifyDbLocationDlg::kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        ClickId(dialog, CSpecifyDbLocationDlg::kIdOk);
    });
    m_boxes.QueueAnswer(kIdNo);
    m_boxes.QueueAnswer(kIdYes);
    CSpecifyDbLocationDlg dialog(nullptr);
    dialog.SetLocation(&location);
    dialog.SetOpenedAtLogon(true);
    EXPECT_EQ(dialog.DoModal(), CSpecifyDbLocationDlg::kIdOk);

    CNBString inUse;
    BuildInUseWarningText(inUse);
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{inUse.GetText(), inUse.GetText(),
                                                         CSpecifyDbLocationDlg::kSaved}));
    EXPECT_EQ(m_boxes.Boxes()[0].style, static_cast<uint32_t>(kMbYesNo | kMbIconExclamation));
    const std::vector<std::string> received = peer.Received();
    const std::vector<std::string> tail(received.end() - 8, received.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"313", "> plain", "313", "> plain", "313", "> force",
                                              "316", "> Shared force"}));
}

// The whole set-up from the logon loop: the server database points at an
// empty PostgreSQL database, the tables are made there for PostgreSQL, the
// location is saved, and the restarted server lets the Administrator on.
TEST_F(DbLocationTest, ALogonWithoutAUsableServerDatabaseSetsUpTheLocation) {
    // The server stores only a location it can use: tables first, the
    // location stored, then the tables dropped behind its back.
    ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    {
        CNBRequestAdminCreateServerDbTablesOnRDBMS create;
        SetPgLocation(create.m_location);
        create.m_location.m_nVendor = CServerDbLocation::kVendorPostgreSQL;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&create, answer)) << Status(answer);
        CNBReqSaveServerDbLocation save;
        SetPgLocation(save.m_location);
        ASSERT_TRUE(App().Transact(&save, answer)) << Status(answer);
    }
    App().LogoffAndDisconnect();
    ASSERT_TRUE(s_pDatabase->Exec("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning())
        << Servers().Output() << Servers().Log() << Servers().ServerOutput();

    CNBScriptedModalRunner runner;
    runner.Queue([this](QDialog& login) {
        ASSERT_TRUE(Connect());
        EXPECT_FALSE(App().VerifyServerDbInited());
        EXPECT_EQ(App().m_nDbLocationProblem, 1);
        login.done(CLoginDlg::kResultServerDbNotReady);
    });
    runner.Queue([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), CSpecifyDbLocationDlg::kCaption);
        auto* types =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, Fields::kIdTypeList));
        EXPECT_EQ(types->GetSelectedId(), CServerDbLocation::kODBC);
        auto* source = qobject_cast<QComboBox*>(NBFindControl(&dialog, Fields::kIdDataSource));
        EXPECT_EQ(source->currentText().toStdString(), s_pDatabase->DataSource());
        ClickId(dialog, CSpecifyDbLocationDlg::kIdOk);
    });
    runner.Queue([](QDialog& vendor) {
        EXPECT_EQ(vendor.windowTitle().toStdString(), CChooseRDBMSVendorDlg::kCaption);
        auto* vendors = qobject_cast<CNBDropdownDataMenu*>(
            NBFindControl(&vendor, CChooseRDBMSVendorDlg::kIdVendorList));
        ASSERT_TRUE(vendors->SelectId(CServerDbLocation::kVendorPostgreSQL));
        ClickId(vendor, CChooseRDBMSVendorDlg::kIdOk);
    });
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_FALSE(App().RunLoginLoop(nullptr));
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{kOffer, CChooseRDBMSVendorDlg::kCreated,
                                                         CSpecifyDbLocationDlg::kSaved}))
        << Servers().ServerOutput();
    EXPECT_FALSE(App().GetBackend().IsConnected());
    EXPECT_FALSE(App().m_bLoggedOn.load());
    EXPECT_EQ(App().m_nDbLocationProblem, 0);
    // The tables stand in the database before the server starts on it.
    const std::string tables = s_pDatabase->Query(
        "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'");
    EXPECT_FALSE(tables.empty());
    EXPECT_NE(std::stoi(tables.empty() ? "0" : tables), 0);

    // The new server database lists no projects, so the server makes its
    // default project anew: the old one's folder would be in its way.
    RemoveDefaultProjectFolder();
    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output() << Servers().Log();
    ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    CNBReqGetCurServDbLocationForEdit fetch;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(App().Transact(&fetch, answer));
    const auto* running = dynamic_cast<const CNBReqGetCurServDbLocationForEditResp*>(answer.get());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->m_location.m_nType, CServerDbLocation::kODBC);
    EXPECT_STREQ(running->m_location.m_strDataSource.GetText(), s_pDatabase->DataSource().c_str());
}

}  // namespace nb_db_location_test
