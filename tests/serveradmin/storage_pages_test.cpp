// The options sheet's Server Database and RDBMS Connections pages against the
// real servers: the location as the server reports it and as a Change leaves
// it, the connection rules (unique, away from the server database's own
// RDBMS, pool limits only while projects depend on it), what OK sends, and
// the conversion lock let go after a cancelled wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_rdbms_page.h"
#include "serveradmin/options/option_server_db_page.h"
#include "serveradmin/storage/rdbms_connection_dlg.h"
#include "serveradmin/storage/test_connection_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/server/record_road_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_storage_pages_test {

using nb_admin_client::NBWithPgDatabase;

// A missing label gives an empty string too, but it also records a failure, so a comparison with
// "" can't pass unnoticed when the control isn't there.
std::string LabelText(const QWidget& page, int32_t id) {
    auto* label = qobject_cast<QLabel*>(NBFindControl(&page, id));
    EXPECT_NE(label, nullptr) << "label " << id;
    return label != nullptr ? NBFromQString(label->text()).GetText() : std::string();
}

// Asks for the control's own hidden flag and not isVisible(), which is also false while a parent
// is off screen. The answer therefore doesn't depend on whether the sheet itself is showing.
bool Shown(const QWidget& page, int32_t id) {
    QWidget* control = NBFindControl(&page, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control != nullptr && !control->isHidden();
}

// What a row of the connection list shows.
std::vector<std::string> RowTexts(const CCustomListCtrl& list, int32_t row) {
    // The columns are the connection's kind, its data source and its user name, for example
    // "ODBC", "Projects", "nimbra".
    return {list.GetItemText(row, 0).GetText(), list.GetItemText(row, 1).GetText(),
            list.GetItemText(row, 2).GetText()};
}

// As a click leaves it: that row alone.
void SelectRow(CCustomListCtrl& list, int32_t row) {
    list.clearSelection();
    list.SelectItem(row);
}

// Counts what the page should show: a stored connection that was deleted stays in the list with a
// mark until OK sends it, so GetCount() can be higher than the number of rows. Positions run from
// 1 to GetCount().
int32_t LiveCount(const CNBDbRDBMSConnectionList& list) {
    int32_t live = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        live += list.GetConnectionAt(i)->IsDeleted() ? 0 : 1;
    }
    return live;
}

// Gives the first match or null. Connections marked as deleted are found as well, which the delete
// checks rely on. The pointer is to the list's own entry, so tests can compare it with what
// ConnectionOfRow returns, and it must not outlive the list.
const CNBDbRDBMSConnection* FindOnDataSource(const CNBDbRDBMSConnectionList& list,
                                             const std::string& dataSource) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = list.GetConnectionAt(i);
        if (connection->m_strDataSource.Compare(dataSource.c_str()) == 0) {
            return connection;
        }
    }
    return nullptr;
}

// Adds to the base suite an administrator logon, ways to reach the sheet's pages, and sample
// connections. The tests work on a COptionDlg in memory, and the server sees a change only through
// Save() or a request sent with App().Transact.
class StoragePagesTest : public NBWithPgDatabase<NBAdminAppSuite> {
protected:
    void SetUp() override {
        NBWithPgDatabase<NBAdminAppSuite>::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the logon would be tried against servers or a database that may not have come up.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(LogOnAsAdministrator());
    }

    // The sheet loaded from the server, on the page (built).
    static std::unique_ptr<COptionDlg> LoadedSheet(int32_t page) {
        auto sheet = std::make_unique<COptionDlg>(nullptr, page);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns the sheet.
        EXPECT_TRUE(sheet->Prepare());
        EXPECT_NE(sheet->GetPage(page), nullptr);
        return sheet;
    }
    // The sheet must have been loaded on kPageServerDb, since the cast result is used without a
    // null check. The reference is good only while the sheet lives.
    static COptionServerDB& ServerDbPage(COptionDlg& sheet) {
        return *dynamic_cast<COptionServerDB*>(sheet.GetPage(COptionDlg::kPageServerDb));
    }
    static CRDBMSConnections& RDBMSPage(COptionDlg& sheet) {
        return *dynamic_cast<CRDBMSConnections*>(sheet.GetPage(COptionDlg::kPageRDBMS));
    }
    static CCustomListCtrl& List(CRDBMSConnections& page) {
        return *qobject_cast<CCustomListCtrl*>(NBFindControl(&page, CRDBMSConnections::kIdList));
    }

    // A connection to the suite's real PostgreSQL database, for the steps where the server has to
    // create tables through it.
    static std::unique_ptr<CNBDbRDBMSConnection> PgConnection() {
        auto connection = std::make_unique<CNBDbRDBMSConnection>();
        connection->m_strDataSource = s_pDatabase->DataSource().c_str();
        connection->m_strUserName = s_pDatabase->User().c_str();
        connection->m_strPassword = s_pDatabase->Password().c_str();
        return connection;
    }
    // A made-up connection for the uniqueness, edit and delete rules, which compare entries and
    // need no database behind the name.
    static std::unique_ptr<CNBDbRDBMSConnection> OdbcConnection(const char* dataSource,
                                                                const char* user) {
        auto connection = std::make_unique<CNBDbRDBMSConnection>();
        connection->m_strDataSource = dataSource;
        connection->m_strUserName = user;
        connection->m_strPassword = "secret";
        return connection;
    }

    // Empty when a user's logon to the default project works.
    static std::string UserLogonFailure() {
        // A new client for each call, so a refused logon leaves nothing behind that could affect
        // the next attempt. It goes through the issue server's port, the way a user comes in, and
        // not through the administrator session that App() holds.
        nb_record_road_client::CClient user;
        if (!user.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                  Servers().GetAdminPassword())) {
            return user.Failure();
        }
        // Ends the session, so that the check itself leaves no user logged on for the steps that
        // follow.
        user.LogOff();
        return std::string();
    }

    // Takes the place of the message boxes for one test. Texts() collects them in order and is
    // never reset within a test, so the later counts include the earlier boxes. An answer has to
    // be queued before the call that asks, because the question comes up inside that call.
    CNBMessageBoxRecorder m_boxes;
};

// Checks the native location as loaded first, then writes other kinds into m_nextLocation and
// redraws. Nothing is saved, so the server keeps its native location.
TEST_F(StoragePagesTest, TheServerDatabasePageShowsEachLocationKind) {
    auto sheet = LoadedSheet(COptionDlg::kPageServerDb);
    COptionServerDB& page = ServerDbPage(*sheet);
    ASSERT_TRUE(page.IsCreated());
    ASSERT_EQ(sheet->m_nextLocation.m_nType, CServerDbLocation::kNative);
    EXPECT_EQ(LabelText(page, COptionServerDB::kIdTypeName), "Nimbra Pro Native");
    // The expected directory is taken from what the server reported, so the test doesn't depend on
    // where the servers were set up.
    const std::string directory = sheet->m_nextLocation.m_strDirectory.GetText();
    ASSERT_FALSE(directory.empty());
    auto* line = qobject_cast<QLabel*>(NBFindControl(&page, COptionServerDB::kIdLocation));
    ASSERT_NE(line, nullptr);
    // Shortened in the middle when too wide; the tip then carries it whole.
    const std::string whole = line->toolTip().isEmpty()
                                  ? LabelText(page, COptionServerDB::kIdLocation)
                                  : NBFromQString(line->toolTip()).GetText();
    EXPECT_EQ(whole, "Database Directory: " + directory);
    // For a native location only the user label is hidden. The user name control stays shown with
    // empty text, unlike the unknown type below, where it is hidden as well.
    EXPECT_FALSE(Shown(page, COptionServerDB::kIdUserLabel));
    EXPECT_TRUE(Shown(page, COptionServerDB::kIdUserName));
    EXPECT_EQ(LabelText(page, COptionServerDB::kIdUserName), "");
    EXPECT_FALSE(Shown(page, COptionServerDB::kIdTest));
    EXPECT_TRUE(Shown(page, COptionServerDB::kIdChange));
    EXPECT_TRUE(Shown(page, COptionServerDB::kIdConvert));
    EXPECT_EQ(LabelText(page, COptionServerDB::kIdNote), "") << "nothing pending";

    struct Case {
        int16_t type;
        const char* typeName;
        // Also decides whether the location line is expected, since the three controls appear and
        // disappear together for these types.
        bool userShown;
        bool testShown;
    };
    // Only ODBC offers Test; Oracle shows the same data source and user without it. Type 7 stands
    // for a value the page doesn't know: it gets the name "Unknown" and hides the rest, even
    // though the data source and user are filled in.
    for (const Case& each : {Case{CServerDbLocation::kODBC, "ODBC", true, true},
                             Case{CServerDbLocation::kOracle, "Oracle Native", true, false},
                             Case{7, "Unknown", false, false}}) {
        sheet->m_nextLocation.m_nType = each.type;
        sheet->m_nextLocation.m_strDataSource = "Tracker";
        sheet->m_nextLocation.m_strUserName = "nimbra";
        // Changing the sheet's location doesn't by itself alter the controls; this call redraws
        // them from m_nextLocation.
        page.ShowLocation();
        EXPECT_EQ(LabelText(page, COptionServerDB::kIdTypeName), each.typeName) << each.type;
        EXPECT_EQ(Shown(page, COptionServerDB::kIdLocation), each.userShown) << each.type;
        EXPECT_EQ(Shown(page, COptionServerDB::kIdUserLabel), each.userShown) << each.type;
        EXPECT_EQ(Shown(page, COptionServerDB::kIdUserName), each.userShown) << each.type;
        EXPECT_EQ(Shown(page, COptionServerDB::kIdTest), each.testShown) << each.type;
        if (each.userShown) {
            EXPECT_EQ(LabelText(page, COptionServerDB::kIdLocation),
                      "Data Source/Service Name:  Tracker");
            // The padding belongs to the label's text: 27 blanks before the word and two after the
            // colon.
            EXPECT_EQ(LabelText(page, COptionServerDB::kIdUserLabel),
                      std::string(27, ' ') + "Username:  ");
            EXPECT_EQ(LabelText(page, COptionServerDB::kIdUserName), "nimbra");
        }
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(StoragePagesTest, TestTriesTheConfiguredODBCLocationOnTheServer) {
    auto sheet = LoadedSheet(COptionDlg::kPageServerDb);
    COptionServerDB& page = ServerDbPage(*sheet);
    // A reference, so the assignments below change the sheet's own location, which is what the
    // page reads.
    CServerDbLocation& location = sheet->m_nextLocation;
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource = s_pDatabase->DataSource().c_str();
    location.m_strUserName = s_pDatabase->User().c_str();
    location.m_strPassword = s_pDatabase->Password().c_str();
    page.ShowLocation();
    auto* test = qobject_cast<QPushButton*>(NBFindControl(&page, COptionServerDB::kIdTest));
    ASSERT_NE(test, nullptr);
    // click() works on a hidden button as well, so without this check the test could pass with a
    // button the user can't reach.
    ASSERT_FALSE(test->isHidden());
    // Filled inside the dialog step and compared after the click returns, when the dialog has
    // already been closed.
    std::string results;
    CNBScriptedModalRunner runner;
    // Queued before the click because the click doesn't return until the modal dialog has closed;
    // the step runs while that dialog is open.
    runner.Queue([&](QDialog& shown) {
        auto* ok = qobject_cast<QPushButton*>(
            NBFindControl(&shown, CTestConnectionStatusProgressDialog::kIdOk));
        ASSERT_NE(ok, nullptr);
        // Events until the worker has ended; a guard, not a timing.
        QDeadlineTimer guard(120 * 1000);
        // OK stays disabled while the connection is being tried. The step runs on the user
        // interface thread, so it has to process events itself, or the news that the worker has
        // ended would never arrive. Each pass handles events for up to 20 ms, and the guard gives
        // up after 120 seconds.
        while (!ok->isEnabled() && !guard.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Read before the click, which closes the dialog.
        results = dynamic_cast<CStatusProgressDialog&>(shown).GetResultsText().toStdString();
        ok->click();
    });
    test->click();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Test Connection"});
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(results, "Testing the connection...\n\nThe RDBMS connection was successful.\n");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Goes through the whole round: a changed location brings the note, OK with the answer No sends
// nothing, and going back to the location in use removes the note.
TEST_F(StoragePagesTest, AChangedLocationShowsThePendingNoteUntilChangedBackAndOkAsksFirst) {
    auto sheet = LoadedSheet(COptionDlg::kPageServerDb);
    COptionServerDB& page = ServerDbPage(*sheet);
    ASSERT_TRUE(page.IsCreated());

    // As the location dialog's OK leaves it: an ODBC location.
    sheet->m_nextLocation.m_nType = CServerDbLocation::kODBC;
    sheet->m_nextLocation.m_strDataSource = "Elsewhere";
    sheet->m_nextLocation.m_strUserName = "nimbra";
    sheet->m_nextLocation.m_strPassword = "secret";
    // Compares the next location with the one in use to decide on the note, and drops the RDBMS
    // entries when the next location is native.
    page.TakeChangedLocation();
    EXPECT_EQ(LabelText(page, COptionServerDB::kIdNote),
              "Note: This database configuration reflects changes made to the server database. "
              "These configuration changes will take effect when the server is restarted.");
    EXPECT_EQ(sheet->m_nextLocation.m_strPassword.GetText(), std::string("secret"))
        << "an RDBMS location keeps its login";

    // OK asks the one-line restart question; No keeps the sheet and sends
    // nothing, so the server's location stays.
    m_boxes.QueueAnswer(kIdNo);
    // Save() returns false when the question is answered No, so the sheet keeps its edits and can
    // go on being used below.
    EXPECT_FALSE(sheet->Save());
    ASSERT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Changes made to the server database configuration take "
                                       "effect the next time the server is restarted.\r\n\r\nDo "
                                       "you want to continue?"});
    // A second sheet reads the location from the server again. The first one still holds the ODBC
    // edit and would prove nothing.
    auto reloaded = LoadedSheet(COptionDlg::kPageServerDb);
    EXPECT_EQ(reloaded->m_nextLocation.m_nType, CServerDbLocation::kNative);

    // Back to the location in use: the note goes, and the native location
    // keeps no RDBMS login.
    sheet->m_nextLocation.Clear();
    // After the copy both locations are equal. The leftover data source and user are then put in
    // on purpose, so that there is something for TakeChangedLocation to remove. If they stayed,
    // the native location would carry entries that the one in use doesn't have.
    sheet->m_currentLocation.CopyTo(sheet->m_nextLocation);
    sheet->m_nextLocation.m_strDataSource = "Leftover";
    sheet->m_nextLocation.m_strUserName = "nimbra";
    page.TakeChangedLocation();
    EXPECT_EQ(LabelText(page, COptionServerDB::kIdNote), "");
    EXPECT_TRUE(sheet->m_nextLocation.m_strDataSource.IsEmpty());
    EXPECT_TRUE(sheet->m_nextLocation.m_strUserName.IsEmpty());
    // The one box is the question from Save() above; TakeChangedLocation added none.
    EXPECT_EQ(m_boxes.Texts().size(), 1U) << "no question once nothing differs";
}

// Works on the page's lists in memory and never calls Save(), so none of these connections reach
// the server. The refusals come from TakeNewConnection and TakeEditedConnection, which the Add and
// Edit dialogs also go through.
TEST_F(StoragePagesTest, AddRefusesTheServerDatabasesOwnRDBMSAndDuplicatesAndNewOnesGoWhenDeleted) {
    auto sheet = LoadedSheet(COptionDlg::kPageRDBMS);
    CRDBMSConnections& page = RDBMSPage(*sheet);
    ASSERT_TRUE(page.IsCreated());
    CCustomListCtrl& list = List(page);
    // The server may already hold connections, so rows are counted from here. New ones are
    // appended: the first taken is at rowsBefore, the second at rowsBefore + 1.
    const int32_t rowsBefore = list.GetItemCount();
    EXPECT_EQ(rowsBefore, LiveCount(sheet->m_connections));
    // Nothing is selected yet, and both buttons need a selected row.
    EXPECT_FALSE(NBFindControl(&page, CRDBMSConnections::kIdEdit)->isEnabled());
    EXPECT_FALSE(NBFindControl(&page, CRDBMSConnections::kIdDelete)->isEnabled());
    EXPECT_EQ(LabelText(page, CRDBMSConnections::kIdNote), "");

    // The server database on an ODBC data source, in memory: the same data
    // source (in another case, under another user) is its RDBMS.
    sheet->m_nextLocation.m_nType = CServerDbLocation::kODBC;
    sheet->m_nextLocation.m_strDataSource = "ServerDbSource";
    sheet->m_nextLocation.m_strUserName = "owner";
    // Only the data source counts, and its case doesn't: "serverdbsource" with user "someone"
    // matches "ServerDbSource" with user "owner".
    EXPECT_EQ(page.TakeNewConnection(*OdbcConnection("serverdbsource", "someone")),
              CRDBMSConnections::ENewConnection::kRefused);
    EXPECT_EQ(page.TakeNewConnection(*OdbcConnection("Projects", "nimbra")),
              CRDBMSConnections::ENewConnection::kTaken);
    // The same comparison between two connections: "PROJECTS" with user "other" collides with
    // "Projects" with user "nimbra".
    EXPECT_EQ(page.TakeNewConnection(*OdbcConnection("PROJECTS", "other")),
              CRDBMSConnections::ENewConnection::kRefused);
    EXPECT_EQ(page.TakeNewConnection(*OdbcConnection("Archive", "nimbra")),
              CRDBMSConnections::ENewConnection::kTaken);
    // Two refusals give two boxes, each with its own reason; the two connections that were taken
    // gave none.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{CRDBMSConnections::kSameAsServerDb,
                                                         CRDBMSConnections::kNotUnique}));
    EXPECT_EQ(std::string(CRDBMSConnections::kNotUnique),
              "An RDBMS connection already exists with the specified connection "
              "information.\nRDBMS connections must be unique.");
    ASSERT_EQ(list.GetItemCount(), rowsBefore + 2);
    EXPECT_EQ(RowTexts(list, rowsBefore), (std::vector<std::string>{"ODBC", "Projects", "nimbra"}));
    EXPECT_EQ(RowTexts(list, rowsBefore + 1),
              (std::vector<std::string>{"ODBC", "Archive", "nimbra"}));

    // Edit into the other's data source is refused and the entries restored.
    CNBDbRDBMSConnection* archive = page.ConnectionOfRow(rowsBefore + 1);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->IsNew());
    // The edit is made on a copy, as the dialog does it. The entry in the list changes only if the
    // page accepts the copy, so a refusal has nothing to undo.
    CNBDbRDBMSConnection renamed;
    renamed.CopyFrom(*archive);
    renamed.m_strDataSource = "projects";
    EXPECT_FALSE(page.TakeEditedConnection(*archive, renamed));
    EXPECT_EQ(archive->m_strDataSource.GetText(), std::string("Archive"));
    renamed.m_strDataSource = "Archive2";
    // The accepted values go into the same object, so the pointer from before the edit still leads
    // to the renamed connection, and its row is redrawn.
    EXPECT_TRUE(page.TakeEditedConnection(*archive, renamed));
    EXPECT_TRUE(archive->IsModified());
    EXPECT_EQ(RowTexts(list, rowsBefore + 1),
              (std::vector<std::string>{"ODBC", "Archive2", "nimbra"}));
    // Starts as true, so the false expected below can only come from MayEdit having written it.
    bool poolOnly = true;
    EXPECT_TRUE(page.MayEdit(*archive, poolOnly)) << "a new connection asks nothing";
    EXPECT_FALSE(poolOnly);

    // Deleting the first new one (both carry the id -1) removes that one
    // from the list: nothing is left to mark for the server.
    const ArrayIndexT countBefore = sheet->m_connections.GetCount();
    SelectRow(list, rowsBefore);
    EXPECT_TRUE(NBFindControl(&page, CRDBMSConnections::kIdDelete)->isEnabled());
    m_boxes.QueueAnswer(kIdYes);
    page.OnDelete();
    EXPECT_EQ(sheet->m_connections.GetCount(), countBefore - 1);
    EXPECT_EQ(FindOnDataSource(sheet->m_connections, "Projects"), nullptr);
    ASSERT_EQ(list.GetItemCount(), rowsBefore + 1);
    // The second connection has moved up into the freed row. Had the delete gone by the shared id,
    // it could have taken either of the two.
    EXPECT_EQ(RowTexts(list, rowsBefore), (std::vector<std::string>{"ODBC", "Archive2", "nimbra"}));
    EXPECT_EQ(m_boxes.Texts().back(), CRDBMSConnections::kDeleteQuestion);
}

// Drives OnAdd and OnEdit through their real dialogs. Each queued step handles one dialog, so a
// refusal needs a second step for the dialog that comes up again.
TEST_F(StoragePagesTest, ARefusedAddOrEditShowsItsDialogAgainWithTheEntriesKept) {
    auto sheet = LoadedSheet(COptionDlg::kPageRDBMS);
    CRDBMSConnections& page = RDBMSPage(*sheet);
    CCustomListCtrl& list = List(page);
    // Makes "ServerDbSource" the server database's own source, so that the first entry typed below
    // is refused.
    sheet->m_nextLocation.m_nType = CServerDbLocation::kODBC;
    sheet->m_nextLocation.m_strDataSource = "ServerDbSource";
    const int32_t rowsBefore = list.GetItemCount();

    const auto retype = [](QDialog& shown, int32_t id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(NBFindControl(&shown, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromLatin1(text));
    };
    const auto source = [](QDialog& shown) {
        return qobject_cast<QComboBox*>(NBFindControl(&shown, CAddRDBMSConnection::kIdDataSource));
    };
    const auto ok = [](QDialog& shown) {
        qobject_cast<QPushButton*>(NBFindControl(&shown, CAddRDBMSConnection::kIdOk))->click();
    };
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& shown) {
        source(shown)->setEditText(QStringLiteral("ServerDbSource"));
        retype(shown, CAddRDBMSConnection::kIdUser, "nimbra");
        // The blanks around the password are there to show that it isn't trimmed on the way.
        retype(shown, CAddRDBMSConnection::kIdPassword, "  pw ");
        ok(shown);
    });
    runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(source(shown)->currentText(), "ServerDbSource");
        EXPECT_EQ(
            qobject_cast<QLineEdit*>(NBFindControl(&shown, CAddRDBMSConnection::kIdUser))->text(),
            "nimbra");
        // Only the data source is typed again. The user and the password in the finished
        // connection must therefore come from the entries kept after the refusal.
        source(shown)->setEditText(QStringLiteral("Projects"));
        ok(shown);
    });
    page.OnAdd();
    // One call of OnAdd showed the dialog twice, with a single box in between.
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{CAddRDBMSConnection::kAddCaption,
                                                         CAddRDBMSConnection::kAddCaption}));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CRDBMSConnections::kSameAsServerDb});
    ASSERT_EQ(list.GetItemCount(), rowsBefore + 1);
    EXPECT_EQ(RowTexts(list, rowsBefore), (std::vector<std::string>{"ODBC", "Projects", "nimbra"}));
    const CNBDbRDBMSConnection* added = page.ConnectionOfRow(rowsBefore);
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->m_strPassword.GetText(), "  pw ") << "kept as typed";

    // Edit into another connection's data source: refused, shown again as
    // typed; Cancel leaves the connection as it was.
    ASSERT_EQ(page.TakeNewConnection(*OdbcConnection("Archive", "nimbra")),
              CRDBMSConnections::ENewConnection::kTaken);
    SelectRow(list, rowsBefore);
    runner.Queue([&](QDialog& shown) {
        EXPECT_TRUE(source(shown)->isEnabled()) << "a new connection edits everything";
        source(shown)->setEditText(QStringLiteral("archive"));
        ok(shown);
    });
    runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(source(shown)->currentText(), "archive");
        // Cancel ends the loop of refusal and new attempt; another OK with "archive" would be
        // refused again.
        shown.done(kIdCancel);
    });
    page.OnEdit();
    // The titles add up over the test: two dialogs from Add and two from Edit.
    EXPECT_EQ(runner.Titles().size(), 4U);
    EXPECT_EQ(runner.Titles().back(), CEditRDBMSConnection::kEditCaption);
    EXPECT_EQ(m_boxes.Texts().back(), CRDBMSConnections::kNotUnique);
    EXPECT_STREQ(added->m_strDataSource.GetText(), "Projects");
    // Neither the refused attempt nor Cancel may set the mark, since the connection still has its
    // first values.
    EXPECT_FALSE(added->IsModified());
    EXPECT_TRUE(runner.AllStepsTaken());
}

TEST_F(StoragePagesTest, OkSendsTheConnectionsAndOneUsedByAnActiveProjectEditsItsPoolLimitsOnly) {
    {
        // The first sheet stores the connections and goes away with this block. The next one is
        // loaded afresh, so its entries have the record ids given by the server and are no longer
        // new.
        auto sheet = LoadedSheet(COptionDlg::kPageRDBMS);
        CRDBMSConnections& page = RDBMSPage(*sheet);
        ASSERT_EQ(page.TakeNewConnection(*PgConnection()),
                  CRDBMSConnections::ENewConnection::kTaken);
        ASSERT_EQ(page.TakeNewConnection(*OdbcConnection("UnusedSource", "nimbra")),
                  CRDBMSConnections::ENewConnection::kTaken);
        // There may be no box at all here, and back() on an empty list is undefined, hence the
        // check.
        ASSERT_TRUE(sheet->Save()) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().back());
    }
    auto sheet = LoadedSheet(COptionDlg::kPageRDBMS);
    const CNBDbRDBMSConnection* stored =
        FindOnDataSource(sheet->m_connections, s_pDatabase->DataSource());
    ASSERT_NE(stored, nullptr);
    ASSERT_FALSE(stored->IsNew());
    const CNBDbRDBMSConnection* unused = FindOnDataSource(sheet->m_connections, "UnusedSource");
    ASSERT_NE(unused, nullptr);

    // An RDBMS project on the stored connection, as the Projects window
    // makes one: the tables, then 86.
    CNBAdminCreateTablesForProjectDBRequest tables;
    // Copied from the stored entry, so the tables are made in the same database that the project
    // is then attached to.
    tables.m_connection.CopyFrom(*stored);
    tables.m_nVendor = CServerDbLocation::kVendorPostgreSQL;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(App().Transact(&tables, answer)) << Servers().ServerOutput();
    CNBRequestCreateDataBase create;
    create.m_project.m_strDescription = "OnPostgres";
    create.m_project.m_strDirectory = "OnPostgres";
    create.m_project.m_nProjectType = CNBDbProject::kRDBMSProject;
    create.m_project.m_strProjectName = "OnPostgres";
    // This id ties the project to the connection, and the count of active projects further down
    // looks for it.
    create.m_project.m_nConnectionId = stored->GetRecordID();
    create.m_project.m_connection.CopyFrom(*stored);
    ASSERT_TRUE(App().Transact(&create, answer)) << Servers().ServerOutput();

    CRDBMSConnections& page = RDBMSPage(*sheet);
    ASSERT_TRUE(page.IsCreated());
    // The question comes up for each attempt: No refuses the edit, Yes allows it but limits it to
    // the pool settings.
    m_boxes.QueueAnswer(kIdNo);
    bool poolOnly = true;
    EXPECT_FALSE(page.MayEdit(*stored, poolOnly));
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_TRUE(page.MayEdit(*stored, poolOnly));
    EXPECT_TRUE(poolOnly);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{CRDBMSConnections::kActiveProjectsQuestion,
                                        CRDBMSConnections::kActiveProjectsQuestion}));
    ASSERT_NE(page.GetProjectList(), nullptr);
    // The sheet was loaded before the project was made, so a project list from that moment would
    // give 0.
    EXPECT_EQ(page.GetProjectList()->CountActiveProjectsUsingRDBMSConnection(stored->GetRecordID()),
              1);
    // Through Edit: Yes opens the dialog on the pool limits alone.
    CCustomListCtrl& shownRows = List(page);
    for (int32_t row = 0; row < shownRows.GetItemCount(); ++row) {
        // Compares pointers, because the row of a stored connection depends on what else the
        // server holds.
        if (page.ConnectionOfRow(row) == stored) {
            SelectRow(shownRows, row);
        }
    }
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& shown) {
        // The data source and the user decide which database the project's data is found in, so
        // they are locked while the pool limits stay open.
        EXPECT_FALSE(NBFindControl(&shown, CAddRDBMSConnection::kIdDataSource)->isEnabled());
        EXPECT_FALSE(NBFindControl(&shown, CAddRDBMSConnection::kIdUser)->isEnabled());
        EXPECT_TRUE(NBFindControl(&shown, CAddRDBMSConnection::kIdMinimum)->isEnabled());
        EXPECT_TRUE(NBFindControl(&shown, CAddRDBMSConnection::kIdMaximum)->isEnabled());
        shown.done(kIdCancel);
    });
    m_boxes.QueueAnswer(kIdYes);
    page.OnEdit();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{CEditRDBMSConnection::kEditCaption});
    m_boxes.QueueAnswer(kIdNo);
    page.OnEdit();
    EXPECT_EQ(runner.Titles().size(), 1U) << "No opens nothing";
    // Two questions from calling MayEdit directly and two from OnEdit make four.
    EXPECT_EQ(m_boxes.Texts().size(), 4U);

    // No project uses this connection, so no question is asked, the count of boxes stays at four,
    // and poolOnly goes from true back to false.
    EXPECT_TRUE(page.MayEdit(*unused, poolOnly));
    EXPECT_FALSE(poolOnly);
    EXPECT_EQ(m_boxes.Texts().size(), 4U);

    // Delete: the used one stays; the unused stored one is only marked, and
    // OK sends the mark.
    CCustomListCtrl& list = List(page);
    // Looks the row up at the time of use, since a delete moves the rows below it. Gives -1 for a
    // connection that has no row.
    auto rowOf = [&](const CNBDbRDBMSConnection* connection) {
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            if (page.ConnectionOfRow(row) == connection) {
                return row;
            }
        }
        return -1;
    };
    SelectRow(list, rowOf(stored));
    m_boxes.QueueAnswer(kIdYes);
    page.OnDelete();
    EXPECT_EQ(m_boxes.Texts().back(), CRDBMSConnections::kInUse);
    EXPECT_FALSE(stored->IsDeleted());
    // Taken after the refused delete, so the one row less expected below comes from the unused
    // connection alone.
    const int32_t rows = list.GetItemCount();
    SelectRow(list, rowOf(unused));
    m_boxes.QueueAnswer(kIdYes);
    page.OnDelete();

    // A connection the server knows can't just be dropped from the list as a new one is: the mark
    // is what tells the server to delete it. The entry stays, so this pointer can still be read.
    EXPECT_TRUE(unused->IsDeleted()) << "stored: marked, still in the list";
    EXPECT_EQ(FindOnDataSource(sheet->m_connections, "UnusedSource"), unused);
    EXPECT_EQ(list.GetItemCount(), rows - 1);
    // Boxes have been shown by now, so back() needs no check for an empty list here.
    ASSERT_TRUE(sheet->Save()) << m_boxes.Texts().back();
    auto after = LoadedSheet(COptionDlg::kPageRDBMS);
    EXPECT_EQ(FindOnDataSource(after->m_connections, "UnusedSource"), nullptr);
    EXPECT_NE(FindOnDataSource(after->m_connections, s_pDatabase->DataSource()), nullptr);
}

// First shows with the bare requests that the lock can be seen from outside, then that it is gone
// after the wizard. Without the first part, the logon that works at the end would prove little.
TEST_F(StoragePagesTest, ACancelledConversionWizardLetsTheServersLockGo) {
    auto sheet = LoadedSheet(COptionDlg::kPageServerDb);
    COptionServerDB& page = ServerDbPage(*sheet);
    // What the lock does: 318 keeps a user's logon out until 321.
    {
        CNBReqAdminBeginServDbConvDestConfig begin;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&begin, answer));
        // The message after << is built only when the check fails, so the second logon attempt
        // isn't made on a pass.
        EXPECT_NE(UserLogonFailure().find("status 205"), std::string::npos) << UserLogonFailure();
        // Has to be sent before the wizard part; a lock left from here would make the last check
        // fail whatever the page did.
        CNBReqAdminEndServDbConvProcess end;
        ASSERT_TRUE(App().Transact(&end, answer));
    }
    // Convert, and Cancel in the wizard: the page lets the lock go.
    CNBScriptedModalRunner runner;
    page.OnConvert();
    // front() is reached only on failure, when there is at least one text to show.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    EXPECT_EQ(sheet->result(), 0) << "the sheet stays open";
    EXPECT_EQ(sheet->m_nextLocation.m_nType, CServerDbLocation::kNative);
    // The logon that was refused with status 205 under the lock now works, so the page has ended
    // the conversion on the server.
    EXPECT_EQ(UserLogonFailure(), "");
}

}  // namespace nb_storage_pages_test
