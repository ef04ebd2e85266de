// The project destination and the table creation against the real server on
// a fresh PostgreSQL database: the tables checked once per chosen connection
// and made for the vendor chosen, a cancelled vendor question keeping the
// destination open, the server's refusal of a taken folder, list mode
// taking the names the server generated, and the Projects window taking an
// inactive native project's conversion through its confirmation to the
// converted project beside it on PostgreSQL.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <chrono>

#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/project_destination_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/scripted_modal_runner.h"

namespace {

using Dest = CProjectDestinationDlg;
using Vendor = CProjectRDBMSVendorDlg;

// Runs the Test Connection dialog by itself (OK until it closes, which it
// does once its test has ended); every other dialog takes the queued steps.
class CDestinationRunner : public CNBScriptedModalRunner {
public:
    // Runs a dialog titled "Test Connection" here and returns before the base class sees it. It
    // therefore takes no queued step and does not appear in Titles(). A test can queue steps for
    // its other dialogs without knowing how many connection tests run in between, and reads that
    // number from m_nTests.
    int32_t Run(QDialog& dialog) override {
        if (dialog.windowTitle() == QStringLiteral("Test Connection")) {
            ++m_nTests;
            // The loop below ends as soon as the dialog is not visible, so the dialog has to be
            // shown first. Without this the loop would not run at all.
            nb_widget_input::ShowNow(&dialog);
            QElapsedTimer waited;
            waited.start();
            while (dialog.isVisible() && waited.elapsed() < 120000) {
                // The button is looked up anew in each round and clicked whether or not the test
                // has ended. Qt ignores click() on a disabled button, so an early click does no
                // harm.
                if (auto* ok = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, 1))) {
                    ok->click();
                }
                // Delivers pending events so that the dialog can make progress and close. The 120
                // seconds above bound the whole wait, so a dialog that stays open cannot hang the
                // run.
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            // A closed dialog still exists here, so its results can be read after the loop. A
            // dialog without a text area leaves m_lastTest as it was.
            if (auto* results = dialog.findChild<QPlainTextEdit*>()) {
                m_lastTest = results->toPlainText().toStdString();
            }
            return dialog.result();
        }
        return CNBScriptedModalRunner::Run(dialog);
    }

    // The last test's results as shown.
    std::string m_lastTest;
    // Counts the dialogs handled above. PresentTablesAreCheckedOncePerChosenConnection uses it to
    // tell a repeated check from a skipped one.
    int m_nTests = 0;
};

// The click runs its handlers before it returns, including any dialog they open through the
// runner. The tests rely on this when they read the dialog's state on the next line. The id must
// belong to a button of the dialog.
void DestClick(QWidget& dialog, int32_t id) {
    qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id))->click();
}

// Replaces the whole text of the field. The text is read as Latin-1, so it must not hold UTF-8
// sequences for other characters.
void DestSetText(QWidget& dialog, int32_t id, const char* text) {
    qobject_cast<QLineEdit*>(NBFindControl(&dialog, id))->setText(QString::fromLatin1(text));
}

// Gives null when the control is absent or of another class. The callers use the result directly,
// so the id must name a dropdown.
CNBDropdownDataMenu* DestCombo(QWidget& dialog, int32_t id) {
    return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, id));
}

// The window's row of the project described so, or -1.
int32_t DestRowOf(CDataBaseDlg& window, const char* description) {
    // Rows count from 0 and column 1 holds the description. The comparison is for the exact text,
    // so "Archive" does not match the row of "ArchiveOnPostgres".
    CProjectListCtrl& list = window.GetList();
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, 1).Compare(description) == 0) {
            return row;
        }
    }
    return -1;
}

// Searches the project list the window last fetched, not the rows it shows. Positions run from 1
// to GetCount(). The result points into the window's list, so the tests look the project up again
// after a refresh and do not keep the pointer.
const CNBDbProject* DestProjectNamed(const CDataBaseDlg& window, const char* description) {
    const CNBDbProjectList* projects = window.GetProjectList();
    for (ArrayIndexT i = 1; projects != nullptr && i <= projects->GetCount(); ++i) {
        const CNBDbProject* project = projects->GetProjectAt(i);
        if (project != nullptr && project->m_strDescription.Compare(description) == 0) {
            return project;
        }
    }
    return nullptr;
}

// The tests read column 3 for the status, column 4 for the kind of project and column 5 for the
// connection.
std::string DestCell(CDataBaseDlg& window, int32_t row, int32_t column) {
    return window.GetList().GetItemText(row, column).GetText();
}

// One name serves as both description and folder. The connection id of -1 stands for no
// connection: an upgrade that stays native must leave it so, while a conversion replaces it with
// the stored connection's id.
std::unique_ptr<CNBDbProject> DestNativeProject(const char* name) {
    auto project = std::make_unique<CNBDbProject>();
    project->m_strDescription = name;
    project->m_strDirectory = name;
    project->m_nProjectType = CNBDbProject::kNativeProject;
    project->m_nConnectionId = -1;
    return project;
}

}  // namespace

// The database and the stored connection are shared by the tests of the suite, while the logon and
// m_connections are renewed for each test. Tables made by one test are still there for the next,
// so a test must either call EnsureTables() or cope with both states.
class ProjectDestinationTest : public nb_admin_client::NBWithPgDatabase<NBAdminAppSuite> {
protected:
    void SetUp() override {
        NBWithPgDatabase<NBAdminAppSuite>::SetUp();
        // The connection is saved by the first test that gets this far, and later tests find the
        // pointer set. If a step in this block fails, the pointer stays null and the next test
        // tries again.
        if (s_pConnection == nullptr) {
            nb_admin_client::SetAdministrators(Servers(), "Administrator");
            nb_admin_client::CAdminClient admin(Servers().GetIssueServerPort());
            ASSERT_EQ(nb_admin_client::CAdminClient::Status(
                          admin.LogOn("Administrator", Servers().GetAdminPassword())),
                      0);
            // Describes how the server is to reach the test database. It carries no record id,
            // because that exists only once the server has stored the connection.
            CNBDbRDBMSConnection reach;
            reach.m_strDataSource = s_pDatabase->DataSource().c_str();
            reach.m_strUserName = s_pDatabase->User().c_str();
            reach.m_strPassword = s_pDatabase->Password().c_str();
            ASSERT_EQ(nb_admin_client::SaveConnection(admin, reach), 0) << Servers().ServerOutput();
            // Reads the connection back by its data source to get the stored record, whose id the
            // tests compare with the projects' m_nConnectionId. The raw pointer takes over
            // ownership, and TearDownTestSuite() deletes it.
            s_pConnection =
                nb_admin_client::StoredConnection(admin, s_pDatabase->DataSource()).release();
            // The helper's session ends before the application under test logs on with the same
            // account below.
            admin.LogOff();
            ASSERT_NE(s_pConnection, nullptr);
        }
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
        // The list gets a copy of its own, because it is destroyed with each test while
        // s_pConnection has to last for the suite.
        m_connections.AddItem(s_pConnection->Clone().release());
    }
    // The pointer is set back to null so that a repeated run of the suite in one process saves a
    // new connection for its new database and does not use the deleted one.
    static void TearDownTestSuite() {
        delete s_pConnection;
        s_pConnection = nullptr;
        NBWithPgDatabase<NBAdminAppSuite>::TearDownTestSuite();
    }

    // Makes the project tables unless they are there already.
    void EnsureTables() {
        // Asks first and creates only when the answer is no, so it can be called in any order of
        // tests. A failed ASSERT leaves this helper but not the calling test, which then goes on
        // without tables.
        CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
        verify.m_connection.CopyFrom(*s_pConnection);
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&verify, answer)) << Status(answer);
        // The cast is to a reference, so an answer of another type throws and fails the test and
        // is not read as "no tables".
        if (dynamic_cast<CNBAdminVerifyTablesExistForRDBMSConnResponse&>(*answer).m_bTablesExist) {
            return;
        }
        CNBAdminCreateTablesForProjectDBRequest create;
        create.m_connection.CopyFrom(*s_pConnection);
        // The same vendor id that the vendor dialog's test selects for this database. Id 1 is the
        // one the server refuses here, see ARefusedTableCreationIsShownInItsOwnBox.
        create.m_nVendor = 3;
        ASSERT_TRUE(App().Transact(&create, answer)) << Status(answer);
    }

    // The destination dialog for the conversion of one native project.
    void ConvertOne(CDestinationRunner& runner, CNBDbProject& project, int32_t expected) {
        // DoModal() blocks until the queued steps have closed the dialog, so the runner must exist
        // and its steps must be queued before this is called. The dialog writes the chosen
        // destination into the caller's project, which the tests check afterwards.
        Dest dialog(nullptr);
        dialog.SetConnections(&m_connections);
        dialog.SetProject(&project);
        dialog.SetConvert(true);
        EXPECT_EQ(dialog.DoModal(), expected) << runner.m_lastTest;
        // A step left in the queue means that an expected dialog did not open, which the result
        // code alone would not show.
        EXPECT_TRUE(runner.AllStepsTaken());
    }

    // Owned by the suite and null until the first SetUp() has stored the connection.
    static inline CNBDbRDBMSConnection* s_pConnection = nullptr;
    CNBDbRDBMSConnectionList m_connections;
};

// The first OK leads to the vendor dialog, which is cancelled, and the second OK leads to it
// again, where PostgreSQL is chosen. The vendor steps are queued after the destination's step but
// run inside it, during its two clicks.
TEST_F(ProjectDestinationTest, MissingTablesAreMadeForTheChosenVendorAndCancelKeepsTheDialog) {
    CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
    verify.m_connection.CopyFrom(*s_pConnection);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(App().Transact(&verify, answer));
    // The order of tests may change and the tables last for the suite, so this case can find them
    // made already. It then has nothing to show and is skipped, not failed.
    if (dynamic_cast<CNBAdminVerifyTablesExistForRDBMSConnResponse&>(*answer).m_bTablesExist) {
        GTEST_SKIP() << "another case of the suite made the tables first";
    }
    auto project = DestNativeProject("Legacy");
    CDestinationRunner runner;
    std::vector<std::string> vendors;
    runner.Queue([&](QDialog& dialog) {
        // A native project is converted into an RDBMS only.
        CNBDropdownDataMenu* types = DestCombo(dialog, Dest::kIdTypeList);
        EXPECT_EQ(types->GetSelectedId(), CNBDbProject::kRDBMSProject);
        EXPECT_FALSE(types->isEnabled());
        EXPECT_FALSE(NBFindControl(&dialog, Dest::kIdDirectory)->isVisible());
        EXPECT_TRUE(NBFindControl(&dialog, Dest::kIdProjectName)->isVisible());
        CNBDropdownDataMenu* list = DestCombo(dialog, Dest::kIdConnectionList);
        // A failed ASSERT inside a step leaves that step alone. The test body continues when
        // DoModal() returns.
        ASSERT_EQ(list->count(), 1);
        list->setCurrentIndex(0);
        // The trailing dot and space are taken off, so "Remote. " arrives in the project as
        // "Remote". A leading space is treated differently: it is refused with a message, as the
        // next test shows.
        DestSetText(dialog, Dest::kIdProjectName, "Remote. ");
        auto& destination = static_cast<Dest&>(dialog);
        DestClick(dialog, Dest::kIdOk);
        // Cancel at the vendor: nothing made, the destination stays.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(destination.IsTablesVerified());
        // The name and connection are still filled in after the cancel, so pressing OK again is
        // enough to get back to the vendor question.
        DestClick(dialog, Dest::kIdOk);
        EXPECT_TRUE(destination.IsTablesVerified());
    });
    // Builds a step for the vendor dialog. The flag is captured by value because the returned step
    // runs long after this call has ended, while the vendors list lives in the test and is
    // captured by reference.
    auto vendorStep = [&](bool choose) {
        return [&vendors, choose](QDialog& dialog) {
            CNBDropdownDataMenu* list = DestCombo(dialog, Vendor::kIdVendorList);
            // The step runs twice. Without clearing, the three names of the first opening would be
            // followed by the same three of the second, and the comparison below would find six.
            vendors.clear();
            for (int i = 0; i < list->count(); ++i) {
                vendors.push_back(list->itemText(i).toStdString());
            }
            // No vendor is preselected, in the second opening as well as the first, so the user
            // has to make the choice.
            EXPECT_EQ(list->currentIndex(), -1);
            if (!choose) {
                DestClick(dialog, Vendor::kIdCancel);
                return;
            }
            ASSERT_TRUE(list->SelectId(3));
            DestClick(dialog, Vendor::kIdOk);
        };
    };
    runner.Queue(vendorStep(false));
    runner.Queue(vendorStep(true));
    ConvertOne(runner, *project, Dest::kIdOk);
    // Comparing with an empty list, not just testing for empty, makes a failure print the text of
    // the unexpected box.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
    // Connection tests are absent from these titles because the runner handles them apart. The
    // vendor dialog appears once for each press of OK.
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Project Destination", "Choose RDBMS Vendor",
                                        "Choose RDBMS Vendor"}));
    EXPECT_EQ(vendors, (std::vector<std::string>{"Oracle", "Microsoft SQL Server", "PostgreSQL"}));
    // The query can answer only if the table exists, and the 0 shows that choosing a destination
    // creates the tables but does not yet enter the project.
    EXPECT_EQ(s_pDatabase->Query("SELECT count(*) FROM NBPROJECTS"), "0");
    // The destination went into the caller's project, trimmed.
    EXPECT_EQ(project->m_nProjectType, CNBDbProject::kRDBMSProject);
    EXPECT_STREQ(project->m_strProjectName.GetText(), "Remote");
    EXPECT_STREQ(project->m_strDirectory.GetText(), "Remote");
    // The id comes from the connection picked by its position in the list, and must be the id the
    // server gave when it was stored.
    EXPECT_EQ(project->m_nConnectionId, s_pConnection->GetRecordID());
    EXPECT_STREQ(project->m_connection.m_strDataSource.GetText(),
                 s_pConnection->m_strDataSource.GetText());
}

// Presses OK four times. The first tests the connection and fails on the slash, the second fails
// on the leading space, the third has no connection chosen, and the fourth tests again and
// succeeds. That makes two connection tests and three message boxes.
TEST_F(ProjectDestinationTest, PresentTablesAreCheckedOncePerChosenConnection) {
    EnsureTables();
    auto project = DestNativeProject("Legacy");
    CDestinationRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto& destination = static_cast<Dest&>(dialog);
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(0);
        DestSetText(dialog, Dest::kIdProjectName, "My/Name");
        DestClick(dialog, Dest::kIdOk);
        // Refused by the name after the tables were found: they stay checked.
        EXPECT_TRUE(dialog.isVisible());
        // The flag is set although the name was refused, which shows that the tables are checked
        // before the name.
        EXPECT_TRUE(destination.IsTablesVerified());
        // The same choice is not checked again.
        DestSetText(dialog, Dest::kIdProjectName, " Lead");
        // This click must not add to m_nTests. If the check ran again here, the count at the end
        // would be 3 and not 2.
        DestClick(dialog, Dest::kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        // Another choice of connection asks again.
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(-1);
        // The flag falls when the selection changes, not at the next OK, so a check made for one
        // connection cannot count for another.
        EXPECT_FALSE(destination.IsTablesVerified());
        // OK without a connection gives the kSelectConnection message. It starts no connection
        // test, since there is nothing to test.
        DestClick(dialog, Dest::kIdOk);
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(0);
        DestSetText(dialog, Dest::kIdProjectName, "MyName");
        DestClick(dialog, Dest::kIdOk);
    });
    ConvertOne(runner, *project, Dest::kIdOk);
    // The vendor dialog is missing from the titles because the tables were already there.
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Project Destination"});
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{
                  "The project name will also be used as a directory name on the server.\nIt "
                  "cannot contain any of the following characters:\n\t/",
                  Dest::kProjectNameSpace, Dest::kSelectConnection}));
    EXPECT_STREQ(project->m_strProjectName.GetText(), "MyName");
    // Once for the first choice, once after it was chosen again; the
    // results shown are the server's.
    EXPECT_EQ(runner.m_nTests, 2);
    EXPECT_NE(runner.m_lastTest.find("Testing the connection..."), std::string::npos);
}

// Places two projects in one dialog. Both have the description and folder "Default", so they would
// collide if the names were used as they are. The new names are written into the caller's list.
TEST_F(ProjectDestinationTest, ListModeTakesTheNamesTheServerGenerated) {
    EnsureTables();
    CNBDbProjectList projects;
    for (int i = 0; i < 2; ++i) {
        auto project = DestNativeProject("Default");
        // Gives the projects the list orders 1 and 2, so that AddInListOrder() has a distinct
        // place for each. The list takes over the released project.
        project->m_nListOrder = static_cast<int16_t>(i + 1);
        projects.AddInListOrder(project.release());
    }
    CDestinationRunner runner;
    runner.Queue([&](QDialog& dialog) {
        EXPECT_FALSE(DestCombo(dialog, Dest::kIdTypeList)->isEnabled());
        // One destination for all: no folder or name of its own.
        EXPECT_FALSE(NBFindControl(&dialog, Dest::kIdProjectName)->isVisible());
        EXPECT_FALSE(NBFindControl(&dialog, Dest::kIdDirectory)->isVisible());
        EXPECT_TRUE(NBFindControl(&dialog, Dest::kIdRDBMSText)->isVisible());
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(0);
        DestClick(dialog, Dest::kIdOk);
    });
    // ConvertOne() handles a single project, so the dialog is set up by hand here with
    // SetProjectList() in place of SetProject().
    Dest dialog(nullptr);
    dialog.SetConnections(&m_connections);
    dialog.SetProjectList(&projects);
    dialog.SetConvert(true);
    // On failure the message shows how many boxes came up, a hint at whether the dialog complained
    // or was closed otherwise.
    ASSERT_EQ(dialog.DoModal(), Dest::kIdOk) << m_boxes.Texts().size();
    ASSERT_EQ(projects.GetCount(), 2);
    const CNBDbProject* first = projects.GetProjectAt(1);
    const CNBDbProject* second = projects.GetProjectAt(2);
    for (const CNBDbProject* project : {first, second}) {
        EXPECT_EQ(project->m_nProjectType, CNBDbProject::kRDBMSProject);
        EXPECT_EQ(project->m_nConnectionId, s_pConnection->GetRecordID());
        // Searching backwards from position 0 finds the text only at the start, so this tests for
        // a prefix. "Default2" would pass and "MyDefault" would not. The exact suffix is left to
        // the server.
        EXPECT_EQ(std::string(project->m_strProjectName.GetText()).rfind("Default", 0), 0u);
    }
    // Two projects of one name came back unique.
    EXPECT_NE(std::string(first->m_strProjectName.GetText()),
              std::string(second->m_strProjectName.GetText()));
    // The folders are compared as well as the names, because two projects with different names
    // could still share a folder.
    EXPECT_NE(std::string(first->m_strDirectory.GetText()),
              std::string(second->m_strDirectory.GetText()));
}

// SetConvert() is not called here, so the dialog serves an upgrade: the type starts as native and
// can be changed. Three folders are tried in turn, "Default", " Fresh" and "Fresh..", and the last
// is accepted.
TEST_F(ProjectDestinationTest, AnUpgradeToATakenFolderShowsTheServersRefusalAndStays) {
    auto project = DestNativeProject("Old");
    CDestinationRunner runner;
    runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(DestCombo(dialog, Dest::kIdTypeList)->GetSelectedId(),
                  CNBDbProject::kNativeProject);
        EXPECT_TRUE(DestCombo(dialog, Dest::kIdTypeList)->isEnabled());
        EXPECT_FALSE(NBFindControl(&dialog, Dest::kIdConnectionList)->isVisible());
        // This folder belongs to the default project, so the refusal has to come from the server.
        DestSetText(dialog, Dest::kIdDirectory, "Default");
        DestClick(dialog, Dest::kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        DestSetText(dialog, Dest::kIdDirectory, " Fresh");
        DestClick(dialog, Dest::kIdOk);
        // Trailing dots are removed without a message, so this succeeds and the project receives
        // "Fresh".
        DestSetText(dialog, Dest::kIdDirectory, "Fresh..");
        DestClick(dialog, Dest::kIdOk);
    });
    Dest dialog(nullptr);
    dialog.SetConnections(&m_connections);
    dialog.SetProject(project.get());
    EXPECT_EQ(dialog.DoModal(), Dest::kIdOk);
    // Two boxes for three presses of OK: the last press raised none. The count is asserted before
    // the entries are read, so the indexes below are within range.
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    // The wording of the server's refusal is left open here. It is enough that something was
    // shown.
    EXPECT_FALSE(m_boxes.Texts()[0].empty());
    EXPECT_EQ(m_boxes.Texts()[1], Dest::kDirectorySpace);
    EXPECT_EQ(project->m_nProjectType, CNBDbProject::kNativeProject);
    EXPECT_STREQ(project->m_strDirectory.GetText(), "Fresh");
    EXPECT_EQ(project->m_nConnectionId, -1);
}

// Covers a dialog without a project, one without connections and one given a null project list. In
// these cases DoModal() answers with a code of its own, so that a caller can tell this from a
// cancel.
TEST_F(ProjectDestinationTest, NothingToPlaceEndsWithoutShowing) {
    // No steps are queued. The runner is here so that a dialog opened by mistake would be noted in
    // Titles(), which must stay empty.
    CDestinationRunner runner;
    auto project = DestNativeProject("Old");
    Dest withoutProject(nullptr);
    withoutProject.SetConnections(&m_connections);
    EXPECT_EQ(withoutProject.DoModal(), Dest::kNothingToPlace);
    Dest withoutConnections(nullptr);
    withoutConnections.SetProject(project.get());
    EXPECT_EQ(withoutConnections.DoModal(), Dest::kNothingToPlace);
    Dest withoutList(nullptr);
    withoutList.SetConnections(&m_connections);
    withoutList.SetProjectList(nullptr);
    EXPECT_EQ(withoutList.DoModal(), Dest::kNothingToPlace);
    EXPECT_TRUE(runner.Titles().empty());
}

// Calls NBCreateProjectTables() directly, without the destination dialog. The stored connection
// works, so the failure comes from the choice of vendor and not from reaching the database.
TEST_F(ProjectDestinationTest, ARefusedTableCreationIsShownInItsOwnBox) {
    CDestinationRunner runner;
    runner.Queue([](QDialog& dialog) {
        ASSERT_TRUE(DestCombo(dialog, Vendor::kIdVendorList)->SelectId(1));
        DestClick(dialog, Vendor::kIdOk);
    });
    std::string shown;
    QSize size;
    runner.Queue([&](QDialog& dialog) {
        auto* box = qobject_cast<CScrollableMessageDlg*>(&dialog);
        ASSERT_NE(box, nullptr);
        // The text and size are copied out while the box is open and compared after the call.
        shown = box->GetTextArea()->toPlainText().toStdString();
        size = box->size();
        // One button, the OK.
        EXPECT_TRUE(NBFindControl(box, box->GetOkId())->isVisible());
        // The dialog class has further button ids. This checks that the one at index 2 is hidden
        // in this use of it.
        EXPECT_FALSE(
            NBFindControl(box, CScrollableMessageDlg::kAdminIds.m_nButtons[2])->isVisible());
        DestClick(dialog, box->GetOkId());
    });
    // Oracle's statements on a PostgreSQL database: the server refuses.
    EXPECT_FALSE(NBCreateProjectTables(nullptr, *s_pConnection));
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Choose RDBMS Vendor", "Error Creating Tables"}));
    EXPECT_FALSE(shown.empty());
    // The box opens at a fixed size whatever the length of the server's text.
    EXPECT_EQ(size, QSize(600, 400));
    // Cancel at the vendor sends nothing and answers false.
    runner.Queue([](QDialog& dialog) { DestClick(dialog, Vendor::kIdCancel); });
    EXPECT_FALSE(NBCreateProjectTables(nullptr, *s_pConnection));
    // The count goes from 2 to 3: the vendor dialog opened once more and no error box followed it.
    EXPECT_EQ(runner.Titles().size(), 3u);
}

// Converts one project twice, answering No the first time and Yes the second. The first pass shows
// that a refusal leaves nothing held or changed, and the second depends on that to start.
TEST_F(ProjectDestinationTest,
       TheProjectsWindowTakesAnInactiveNativeProjectToTheConversionsConfirmation) {
    // With the tables present, OK in the destination opens no vendor dialog. Otherwise that dialog
    // would take the step queued for the confirmation.
    EnsureTables();
    {
        CNBRequestCreateDataBase create;
        create.m_project.m_strDescription = "Archive";
        create.m_project.m_strDirectory = "Archive";
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&create, answer)) << Status(answer);
    }
    CDataBaseDlg window(nullptr, 50);
    // The new project settled, then made inactive through the window.
    const auto settleBound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const CNBDbProject* archive = nullptr;
    // A refresh fetches a new list, so the project is looked up again in each round. The loop ends
    // when the project is neither waiting nor loading, or after 60 seconds.
    do {
        ASSERT_TRUE(window.RefreshProjectList());
        archive = DestProjectNamed(window, "Archive");
        ASSERT_NE(archive, nullptr);
    } while ((archive->m_nLoadStatus == kLoadStatusWaiting ||
              archive->m_nLoadStatus == kLoadStatusLoading) &&
             std::chrono::steady_clock::now() < settleBound);
    // The fetch above updates the window's data only. The rows have to be filled before one can be
    // selected.
    window.FillProjectList(false, false);
    CProjectListCtrl& list = window.GetList();
    list.clearSelection();
    ASSERT_TRUE(list.SelectItemByData(static_cast<ListValue>(archive->GetRecordID())));
    window.OnInactivate();
    const int32_t inactive = DestRowOf(window, "Archive");
    ASSERT_GE(inactive, 0);
    // Looked up again because the pointer from the loop may belong to a list that inactivating has
    // replaced.
    ASSERT_FALSE(DestProjectNamed(window, "Archive")->m_bActive);
    // OnConvert() works on the selected rows, so other rows are deselected first to leave just
    // this project.
    list.clearSelection();
    list.SelectItem(inactive);

    CDestinationRunner runner;
    // The values are noted in the steps and checked after OnConvert() has returned. They start as
    // false, so a step that did not run fails the checks.
    bool typesDisabled = false;
    bool tablesVerified = false;
    bool stayedOnTakenName = false;
    runner.Queue([&](QDialog& dialog) {
        CNBDropdownDataMenu* types = DestCombo(dialog, Dest::kIdTypeList);
        typesDisabled =
            !types->isEnabled() && types->GetSelectedId() == CNBDbProject::kRDBMSProject;
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(0);
        // The default project's folder is taken: the server's name check refuses.
        DestSetText(dialog, Dest::kIdProjectName, "Default");
        DestClick(dialog, Dest::kIdOk);
        stayedOnTakenName = dialog.isVisible();
        // True even though the name was refused, since the tables are checked before the name is
        // sent to the server.
        tablesVerified = static_cast<Dest&>(dialog).IsTablesVerified();
        DestSetText(dialog, Dest::kIdProjectName, "ArchiveOnPostgres");
        DestClick(dialog, Dest::kIdOk);
    });
    bool convertConfirmed = false;
    runner.Queue([&](QDialog& shown) {
        auto* confirm = dynamic_cast<CConfirmUpgradeDlg*>(&shown);
        ASSERT_NE(confirm, nullptr) << shown.windowTitle().toStdString();
        convertConfirmed = confirm->m_bConvert && confirm->m_bNativeSource;
        // No: the server's upgrade state goes back (326) and nothing moves.
        DestClick(shown, CConfirmUpgradeDlg::kIdNoButton);
    });
    // Both queued dialogs open and close inside this call, so what follows sees the finished
    // outcome.
    window.OnConvert();
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
    ASSERT_EQ(runner.Titles().size(), 2U);
    EXPECT_EQ(runner.Titles()[1], "Confirm Project Conversion");
    EXPECT_TRUE(typesDisabled);
    EXPECT_TRUE(tablesVerified);
    EXPECT_TRUE(stayedOnTakenName);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"The project directory already exists."});
    EXPECT_TRUE(convertConfirmed);
    // Answering No starts no conversion, so there is no progress for the window to follow.
    EXPECT_FALSE(window.IsRefreshTimerActive());
    const int32_t row = DestRowOf(window, "Archive");
    ASSERT_GE(row, 0);
    EXPECT_EQ(DestCell(window, row, 4), "Nimbra Pro Native");
    // The upgrade state was let go: a new conversion may begin at once.
    CNBUpgradeNBProjectRequest begin;
    // The request's list owns its items, so it gets a copy and the window keeps its own project.
    begin.m_sources.AddItem(DestProjectNamed(window, "Archive")->Clone().release());
    begin.m_bRefuseProjectsInUse = true;
    std::unique_ptr<CNBRequest> answer;
    EXPECT_TRUE(App().Transact(&begin, answer)) << Status(answer);
    // The request above took the upgrade state for itself. It has to be given back, or the
    // window's next conversion would find it held.
    CNBCancelUpgradeNBProjectRequest cancel;
    EXPECT_TRUE(App().Transact(&cancel, answer)) << Status(answer);

    // Yes: the run starts (325) and unloads the project while the window's
    // refreshes read the list; none of them fails or closes the window.
    list.clearSelection();
    ASSERT_TRUE(list.SelectItemByData(
        static_cast<ListValue>(DestProjectNamed(window, "Archive")->GetRecordID())));
    // The same name is accepted a second time because the No above created nothing under it.
    runner.Queue([&](QDialog& dialog) {
        DestCombo(dialog, Dest::kIdConnectionList)->setCurrentIndex(0);
        DestSetText(dialog, Dest::kIdProjectName, "ArchiveOnPostgres");
        DestClick(dialog, Dest::kIdOk);
    });
    runner.Queue([](QDialog& shown) { DestClick(shown, CConfirmUpgradeDlg::kIdYesButton); });
    // Taken as a baseline before the run, because other tests of the suite may have left rows in
    // the shared database.
    const std::string rowsBefore = s_pDatabase->Query("SELECT count(*) FROM NBPROJECTS");
    window.OnConvert();
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_TRUE(window.IsRefreshTimerActive());
    // One limit of 60 seconds covers the three waits that follow together. A slow first wait
    // leaves less time for the others.
    const auto runBound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Processing events lets the window's own timer fire. The loop ends when the window stops its
    // timer or the time is up.
    while (window.IsRefreshTimerActive() && std::chrono::steady_clock::now() < runBound) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_GE(window.GetTimerRefreshCount(), 1);
    // The destination is made with the stored connection's password.
    while (s_pDatabase->Query("SELECT count(*) FROM NBPROJECTS") == rowsBefore &&
           std::chrono::steady_clock::now() < runBound) {
        // The test refreshes the window itself here, since its timer may have stopped before the
        // new row is in the table.
        ASSERT_TRUE(window.RefreshAndFill(CDataBaseDlg::kResultRefreshFailed));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The loop above also ends when the time runs out, so the change in the count is checked once
    // more.
    EXPECT_NE(s_pDatabase->Query("SELECT count(*) FROM NBPROJECTS"), rowsBefore);
    // The converted project stands beside its source under its own name.
    std::string sourceStatus;
    // Either final text ends the wait, so a failed conversion is reported at once and not after
    // the full minute.
    while (std::chrono::steady_clock::now() < runBound) {
        ASSERT_TRUE(window.RefreshAndFill(CDataBaseDlg::kResultRefreshFailed));
        // The row is looked up after each refresh, because the converted project's new row may
        // move the source's row.
        sourceStatus = DestCell(window, DestRowOf(window, "Archive"), 3);
        if (sourceStatus == "Converted successfully" || sourceStatus == "Conversion failed") {
            break;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(sourceStatus, "Converted successfully");
    const int32_t converted = DestRowOf(window, "ArchiveOnPostgres");
    ASSERT_GE(converted, 0);
    EXPECT_EQ(DestCell(window, converted, 5),
              s_pDatabase->DataSource() + " : " + s_pDatabase->User());
    // The conversion leaves its source in place and still native, so both projects are listed.
    EXPECT_EQ(DestCell(window, DestRowOf(window, "Archive"), 4), "Nimbra Pro Native");
    // The one entry is from the first pass. The second pass, with its background refreshes, raised
    // no box.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"The project directory already exists."});
}
