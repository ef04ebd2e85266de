// The project set-up dialog and the folder list against the real servers:
// the server's OS type and its folder rule, the folders that can be added
// (none, then one let go of by the list), and the projects of an RDBMS that
// can be added, those of another server only when asked for.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/projects/db_list_dlg.h"
#include "serveradmin/projects/db_set_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_db_set_dlg_server_test {

using nb_admin_client::AnswerAs;
using nb_admin_client::CAdminClient;

// Goes into the NBServUUID column of the 'Elsewhere' row, marking that project as held by some
// other server. The test needs a value that differs from the UUID of the server it runs against.
constexpr char kOtherServerUUID[] = "{0C0FFEE0-0000-4000-8000-0000000000EE}";

// The id must name a line edit of the dialog. For a control of another class the cast yields null,
// and the callers use the result unchecked.
QLineEdit* Edit(QDialog& dlg, int32_t id) {
    return qobject_cast<QLineEdit*>(NBFindControl(&dlg, id));
}

CNBDropdownDataMenu* Menu(QDialog& dlg, int32_t id) {
    return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dlg, id));
}

// The cast to the common button base lets one helper serve push buttons and check boxes. The click
// runs its handlers before it returns, so a modal dialog opened by the button has already closed
// again when the caller goes on.
void Click(QDialog& dlg, int32_t id) {
    qobject_cast<QAbstractButton*>(NBFindControl(&dlg, id))->click();
}

// The texts keep the order of the menu, so a comparison with a list checks the order of the
// entries as well as their presence.
std::vector<std::string> Items(CNBDropdownDataMenu* menu) {
    std::vector<std::string> items;
    for (int i = 0; i < menu->count(); ++i) {
        items.push_back(NBFromQString(menu->itemText(i)).GetText());
    }
    return items;
}

// Logging the program on is left to each test instead of SetUp, because a test may first need the
// Administrator's session for its own preparation through Preparer().
class DBSetDlgServerTest : public nb_admin_client::NBWithPgDatabase<NBAdminAppSuite> {
protected:
    // The base comes first because the administrator set-up needs its servers. That set-up runs
    // once for the suite; if it fails, the assertion returns before the flag is set, so the next
    // test tries again.
    void SetUp() override {
        nb_admin_client::NBWithPgDatabase<NBAdminAppSuite>::SetUp();
        if (!s_bAdministratorSet) {
            ASSERT_NO_FATAL_FAILURE(nb_admin_client::SetAdministrators(Servers(), "Administrator"));
            s_bAdministratorSet = true;
        }
    }
    // After what the test prepares: one administrator holds one session.
    void LogOnApp() { ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0); }
    // The flag outlives the suite within the process. Were it left set, a repeated run of the
    // suite in the same process would skip the administrator set-up.
    static void TearDownTestSuite() {
        s_bAdministratorSet = false;
        nb_admin_client::NBWithPgDatabase<NBAdminAppSuite>::TearDownTestSuite();
    }

    // The session that prepares what the test needs, before the program's.
    std::unique_ptr<CAdminClient> Preparer() {
        // The caller must log this session off before it calls LogOnApp(), as both use the
        // Administrator. A failed logon is only recorded here, since a fatal assertion cannot be
        // used in a function that returns a value; the client is returned either way.
        auto admin = std::make_unique<CAdminClient>(Servers().GetIssueServerPort());
        EXPECT_EQ(CAdminClient::Status(admin->LogOn("Administrator", Servers().GetAdminPassword())),
                  0);
        return admin;
    }

    // The connections as the Projects window has them (82).
    std::unique_ptr<CNBDbRDBMSConnectionList> Connections() {
        CNBRequestDataBaseList request;
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(App().Transact(&request, answer));
        auto list = std::make_unique<CNBDbRDBMSConnectionList>();
        // A missing answer or one of another type gives a null cast, and the caller then gets an
        // empty list, not a null pointer.
        if (auto* projects = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get())) {
            // Positions in this list count from 1, so the last valid one equals GetCount(). Each
            // connection is cloned because the answer, which holds the originals, is destroyed
            // when this method returns.
            for (ArrayIndexT i = 1; i <= projects->m_connections.GetCount(); ++i) {
                list->AddItem(projects->m_connections.GetConnectionAt(i)->Clone().release());
            }
        }
        return list;
    }

    // Static because the test framework makes a new fixture object for each test, while this has
    // to be remembered across the suite.
    static inline bool s_bAdministratorSet = false;
};

TEST_F(DBSetDlgServerTest, LinuxServerRefusesOnlyASlashInAFolderName) {
    // Without an application nothing is asked.
    CDBSetDlg unasked(nullptr);
    unasked.GetServerOSType();
    EXPECT_EQ(unasked.m_nServerOSType, 0);
    ASSERT_NO_FATAL_FAILURE(LogOnApp());

    CDBSetDlg dlg(nullptr);
    dlg.SetApplication(&App());
    CNBScriptedModalRunner runner;
    // The step is only stored here and runs inside DoModal(), once the dialog is up. It can
    // therefore expect the OS type to have been fetched by then, and what it captures by reference
    // must live until DoModal() returns.
    runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(dlg.m_nServerOSType, CDBManageBaseDlg::kOSLinux);
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Demo"));
        Edit(shown, CDBSetDlg::kIdDirectory)->setText(QStringLiteral("a/b"));
        Click(shown, CDBSetDlg::kIdOkButton);
        // The refused name has to leave the dialog open, because the rest of the step types a
        // second name into the same dialog.
        ASSERT_TRUE(shown.isVisible());
        // A colon and an asterisk are not allowed in Windows file names but are in Linux ones, so
        // this name tells the two rules apart.
        Edit(shown, CDBSetDlg::kIdDirectory)->setText(QStringLiteral("a:b*"));
        Click(shown, CDBSetDlg::kIdOkButton);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // One box for two clicks on OK: "a/b" raised it and "a:b*" passed without any. The list of
    // forbidden characters in the text holds just the slash.
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "The directory name cannot contain any of the following characters:\n\t/"});
    EXPECT_STREQ(dlg.GetProject().m_strDirectory.GetText(), "a:b*");
}

TEST_F(DBSetDlgServerTest, FolderListOffersWhatTheServerFound) {
    ASSERT_NO_FATAL_FAILURE(LogOnApp());
    {
        // This runner gets no steps. Its empty list of titles shows that the folder list never
        // came up as a dialog, and the box with the message is all the user sees.
        CNBScriptedModalRunner runner;
        CDBListDlg list(nullptr);
        EXPECT_EQ(list.DoModal(), CDBListDlg::kNotShown);
        EXPECT_TRUE(runner.Titles().empty());
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CDBListDlg::kNothingToAdd});
        EXPECT_TRUE(list.GetChosenDirectory().IsEmpty());
    }

    // A project the list lets go of leaves its folder to be added again.
    App().LogoffAndDisconnect();
    {
        // The program's own session was ended just above, so that the Administrator is free for
        // this one.
        std::unique_ptr<CAdminClient> admin = Preparer();
        CNBRequestCreateDataBase create;
        create.m_project.m_strDescription = "Spare";
        create.m_project.m_strDirectory = "Spare";
        std::unique_ptr<CNBRequest> created = admin->Ask(create);
        ASSERT_EQ(CAdminClient::Status(created), 0) << CAdminClient::Text(created);
        std::unique_ptr<CNBDbProject> spare = nb_admin_client::SettledProject(*admin, "Spare");
        ASSERT_NE(spare, nullptr);
        CNBRequestDeleteDataBase letGo;
        // The delete request works by record ID. The ID is taken from the project as looked up on
        // the server, not from the local create request.
        letGo.m_recordIds.AddUnique(spare->GetRecordID());
        ASSERT_EQ(CAdminClient::Status(admin->Ask(letGo)), 0);
        admin->LogOff();
    }
    ASSERT_NO_FATAL_FAILURE(LogOnApp());

    CDBSetDlg dlg(nullptr);
    dlg.SetApplication(&App());
    dlg.SetMode(CDBSetDlg::kModeAddExisting);
    CNBScriptedModalRunner runner;
    // Steps are used up in the order in which dialogs open. This one belongs to the set-up dialog;
    // its click on Browse opens the folder list, which takes the second step and closes before the
    // click returns. The two checks after the click therefore already see the chosen folder.
    runner.Queue([](QDialog& shown) {
        EXPECT_TRUE(NBFindControl(&shown, CDBSetDlg::kIdBrowse)->isVisible());
        Click(shown, CDBSetDlg::kIdBrowse);
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDirectory)->text(), QStringLiteral("Spare"));
        // Nobody typed a description, so choosing the folder has filled in this field along with
        // the directory.
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDescription)->text(), QStringLiteral("Spare"));
        Click(shown, CDBSetDlg::kIdOkButton);
    });
    runner.Queue([](QDialog& shown) {
        auto* rows = qobject_cast<CCustomListCtrl*>(NBFindControl(&shown, CDBListDlg::kIdList));
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->GetItemCount(), 1);
        EXPECT_STREQ(rows->GetItemText(0, 0).GetText(), "Spare");
        auto* ok = NBFindControl(&shown, CDBListDlg::kIdOkButton);
        // OK stays disabled until a row is selected, so the list cannot be accepted without a
        // choice.
        EXPECT_FALSE(ok->isEnabled());
        rows->SelectItem(0);
        EXPECT_TRUE(ok->isEnabled());
        Click(shown, CDBListDlg::kIdOkButton);
    });
    // The "nothing to add" box from the first part is still recorded and would spoil the check
    // below that no box appeared.
    m_boxes.Clear();
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Add Existing Project", "Select Project"}));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_STREQ(dlg.GetProject().m_strDirectory.GetText(), "Spare");
    EXPECT_EQ(dlg.GetProject().m_nProjectType, CNBDbProject::kNativeProject);
}

TEST_F(DBSetDlgServerTest, AddExistingOffersTheRDBMSProjectsOfOtherServersOnlyWhenAsked) {
    {
        std::unique_ptr<CAdminClient> admin = Preparer();
        CNBDbRDBMSConnection reach;
        reach.m_strDataSource = s_pDatabase->DataSource().c_str();
        reach.m_strUserName = s_pDatabase->User().c_str();
        reach.m_strPassword = s_pDatabase->Password().c_str();
        ASSERT_EQ(nb_admin_client::SaveConnection(*admin, reach), 0);
        // The connection is read back after the save, and the request for the tables is filled
        // from this stored copy instead of the local one.
        std::unique_ptr<CNBDbRDBMSConnection> stored =
            nb_admin_client::StoredConnection(*admin, s_pDatabase->DataSource());
        ASSERT_NE(stored, nullptr);
        CNBAdminCreateTablesForProjectDBRequest tables;
        tables.m_connection.CopyFrom(*stored);
        tables.m_nVendor = 3;
        std::unique_ptr<CNBRequest> made = admin->Ask(tables);
        ASSERT_EQ(CAdminClient::Status(made), 0) << CAdminClient::Text(made);
        admin->LogOff();
    }
    ASSERT_NO_FATAL_FAILURE(LogOnApp());
    // The rows are written straight into the table that the request above created, so this must
    // come after it. Row 101 names another server as its owner, while row 102 has an empty owner
    // and 0. That difference decides which of them is offered before the in-use box is ticked.
    ASSERT_TRUE(s_pDatabase->Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, NBProjVers, NBServUUID, "
        "NBServDBID) VALUES "
        "(101, 'Elsewhere', '{0C0FFEE0-0000-4000-8000-0000000000B1}', '7.0', '" +
        std::string(kOtherServerUUID) +
        "', 4), "
        "(102, 'Unclaimed', '{0C0FFEE0-0000-4000-8000-0000000000B3}', '7.0', '', 0)"));

    std::unique_ptr<CNBDbRDBMSConnectionList> connections = Connections();
    // The list is read from the server, so it holds the connection saved above and must hold no
    // other. Its position is 1 because the list counts from 1.
    ASSERT_EQ(connections->GetCount(), 1);
    const int32_t connectionId = connections->GetConnectionAt(1)->GetRecordID();
    CDBSetDlg dlg(nullptr);
    dlg.SetApplication(&App());
    dlg.SetMode(CDBSetDlg::kModeAddExisting);
    // The dialog gets a plain pointer. The list is declared before the dialog and so is destroyed
    // after it.
    dlg.SetConnections(connections.get());
    const std::string dataSource = s_pDatabase->DataSource();
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& shown) {
        // Choosing the RDBMS type swaps the controls: the menu of available projects appears, and
        // the project name and Browse are hidden. The menu stays empty until a connection is
        // chosen, because the projects are read from that connection's database.
        Menu(shown, CDBSetDlg::kIdProjectType)->SelectId(CNBDbProject::kRDBMSProject);
        CNBDropdownDataMenu* available = Menu(shown, CDBSetDlg::kIdAvailableProjects);
        EXPECT_TRUE(available->isVisible());
        EXPECT_FALSE(NBFindControl(&shown, CDBSetDlg::kIdProjectName)->isVisible());
        EXPECT_FALSE(NBFindControl(&shown, CDBSetDlg::kIdBrowse)->isVisible());
        EXPECT_EQ(available->count(), 0);
        Menu(shown, CDBSetDlg::kIdConnection)->SelectId(connectionId);
        EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&shown, CDBSetDlg::kIdDataSource))->text(),
                  QString::fromStdString(dataSource));
        // Row 101 is held back because another server owns it. The remaining entry is chosen by
        // itself, which is why the description already reads "Unclaimed" without any selection by
        // the test.
        EXPECT_EQ(Items(available), std::vector<std::string>{"Unclaimed"});
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDescription)->text(), QStringLiteral("Unclaimed"));
        Click(shown, CDBSetDlg::kIdShowInUse);
        EXPECT_EQ(Items(available), (std::vector<std::string>{"Elsewhere", "Unclaimed"}));
        // Entry 0 is now "Elsewhere", and the description must follow the choice instead of
        // keeping "Unclaimed".
        available->setCurrentIndex(0);
        EXPECT_EQ(Edit(shown, CDBSetDlg::kIdDescription)->text(), QStringLiteral("Elsewhere"));
        Click(shown, CDBSetDlg::kIdOkButton);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_TRUE(m_boxes.Texts().empty());
    const CNBDbProject& project = dlg.GetProject();
    EXPECT_EQ(project.m_nProjectType, CNBDbProject::kRDBMSProject);
    EXPECT_EQ(project.m_nConnectionId, connectionId);
    // Nothing was typed in this dialog, so project name, directory and description all come from
    // the chosen entry.
    EXPECT_STREQ(project.m_strProjectName.GetText(), "Elsewhere");
    EXPECT_STREQ(project.m_strDirectory.GetText(), "Elsewhere");
    EXPECT_STREQ(project.m_strDescription.GetText(), "Elsewhere");
}

TEST_F(DBSetDlgServerTest, AvailableProjectsThatCannotBeReadLeaveTheListEmpty) {
    ASSERT_NO_FATAL_FAILURE(LogOnApp());
    CNBDbRDBMSConnectionList connections;
    // This connection exists only in the local list; it was never saved on the server, and its
    // data source does not exist. The list takes the raw pointer, so the test does not delete it.
    auto* missing = new CNBDbRDBMSConnection;
    missing->SetRecordID(99);
    missing->m_strDataSource = "nimbra_no_such_source";
    missing->m_strUserName = "nobody";
    connections.AddItem(missing);
    CDBSetDlg dlg(nullptr);
    dlg.SetApplication(&App());
    dlg.SetMode(CDBSetDlg::kModeAddExisting);
    dlg.SetConnections(&connections);
    // Type and connection are set before the dialog opens, so it tries to read the projects while
    // it comes up. The first box thus appears without any click.
    dlg.GetProject().m_nProjectType = CNBDbProject::kRDBMSProject;
    dlg.GetProject().m_nConnectionId = 99;
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& shown) {
        EXPECT_EQ(Menu(shown, CDBSetDlg::kIdAvailableProjects)->count(), 0);
        // With a description filled in, the refusal at OK can only be about the missing project.
        Edit(shown, CDBSetDlg::kIdDescription)->setText(QStringLiteral("Lost"));
        Click(shown, CDBSetDlg::kIdOkButton);
        EXPECT_TRUE(shown.isVisible());
    });
    // OK was refused and the step leaves the dialog open, so the result is 2 and not the 1 of an
    // accepted dialog.
    EXPECT_EQ(dlg.DoModal(), 2);
    // The server's refusal in a plain box, then the empty choice refused.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "An error occurred while accessing the database.");
    EXPECT_EQ(m_boxes.Boxes()[0].style, static_cast<uint32_t>(kMbOk));
    EXPECT_EQ(m_boxes.Boxes()[1].text, "You must specify a Nimbra Pro project to be added.");
}

}  // namespace nb_db_set_dlg_server_test
