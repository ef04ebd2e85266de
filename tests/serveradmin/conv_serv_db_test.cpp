// The server-database conversion wizard against the real servers: the live
// native server database goes to an empty PostgreSQL database (its tables
// made through the table creation dialog on the way). Keeping the old one
// gives the administration lock back, so users log on at once; using the
// converted one hands the choice to the options sheet, and after a restart
// the server runs on PostgreSQL and takes logons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "messages/admin/server_location_messages.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"
#include "serveradmin/storage/conv_serv_db_status_dlg.h"
#include "tests/server/admin_client.h"
#include "tests/server/record_road_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_conv_serv_db_test {

using nb_admin_client::NBWithPgDatabase;
using Fields = CServerDbLocationFields;
// The longest wait for the status dialog to finish. When it runs out the waiting loop ends and the
// status check fails, so a stuck conversion does not hang the suite.
constexpr auto kConversionBound = std::chrono::seconds(180);

// A case logs on as Administrator, takes the lock with BeginAsTheSheetDoes, queues the dialog
// steps and the message box answers, and then runs the wizard, which blocks until the last dialog
// closes. UserLogonFailure looks at the server from outside that session, to show whether the lock
// is held.
class ConvServDbTest : public NBWithPgDatabase<NBAdminAppSuite> {
protected:
    // A user's logon on the default project: empty when it was taken.
    static std::string UserLogonFailure() {
        // A client with a connection of its own, so the application's administrator session stays
        // as it is while the logon is tried.
        nb_record_road_client::CClient user;
        if (!user.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                  Servers().GetAdminPassword())) {
            return user.Failure();
        }
        // A successful try is ended at once, so that its session does not remain during the steps
        // that follow.
        user.LogOff();
        return std::string();
    }
    // What the options sheet does before it opens the wizard: the lock
    // (318), and the type and directory of the database in use (315).
    bool BeginAsTheSheetDoes(CServerDbLocation& start) {
        // The lock comes first, so that the location read next is that of a server already held
        // for the conversion.
        CNBReqAdminBeginServDbConvDestConfig begin;
        std::unique_ptr<CNBRequest> answer;
        if (!App().Transact(&begin, answer)) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns bool, hence the recorded failure and the explicit return.
            ADD_FAILURE() << "318: " << NBAdminAnswerStatus(answer);
            return false;
        }
        CNBReqGetCurServDbLocationForEdit current;
        if (!App().Transact(&current, answer)) {
            ADD_FAILURE() << "315";
            return false;
        }
        // The reference points into the answer, so the fields are copied out before the answer
        // goes away. An answer of another type makes the cast throw.
        const auto& location =
            dynamic_cast<const CNBReqGetCurServDbLocationForEditResp&>(*answer).m_location;
        // Only the type and the directory are taken over; the remaining fields keep their cleared
        // values.
        start.Clear();
        start.m_nType = location.m_nType;
        start.m_strDirectory = location.m_strDirectory;
        return true;
    }
    // The wizard's steps: the PostgreSQL destination typed in and OK; the
    // table creation dialog with PostgreSQL; the status dialog followed
    // until the conversion ended, then Close.
    void QueueConversion(CNBScriptedModalRunner& runner, std::string& notes) {
        // The runner hands one step to each dialog in the order of opening, so these three must
        // stay in the order wizard, table creation, status.
        runner.Queue([](QDialog& wizard) {
            EXPECT_EQ(wizard.windowTitle().toStdString(), CConvServDbDestDlg::kCaption);
            qobject_cast<QComboBox*>(NBFindControl(&wizard, Fields::kIdDataSource))
                ->setEditText(QString::fromStdString(s_pDatabase->DataSource()));
            qobject_cast<QLineEdit*>(NBFindControl(&wizard, Fields::kIdUser))
                ->setText(QString::fromStdString(s_pDatabase->User()));
            qobject_cast<QLineEdit*>(NBFindControl(&wizard, Fields::kIdPassword))
                ->setText(QString::fromStdString(s_pDatabase->Password()));
            qobject_cast<QPushButton*>(NBFindControl(&wizard, CConvServDbDestDlg::kIdOk))->click();
        });
        runner.Queue([](QDialog& tables) {
            auto* vendors = dynamic_cast<CNBDropdownDataMenu*>(
                NBFindControl(&tables, CChooseRDBMSVendorDlg::kIdVendorList));
            // Inside a lambda a failed ASSERT leaves only this step, not the whole case.
            ASSERT_NE(vendors, nullptr);
            EXPECT_TRUE(vendors->SelectId(CServerDbLocation::kVendorPostgreSQL));
            qobject_cast<QPushButton*>(NBFindControl(&tables, 1))->click();
        });
        // The notes are captured by reference and filled while the wizard runs, so the caller's
        // string has to live until DoModal returns.
        runner.Queue([&notes](QDialog& shown) {
            auto& status = dynamic_cast<CConvServDbStatusDlg&>(shown);
            const auto deadline = std::chrono::steady_clock::now() + kConversionBound;
            // The polls are driven by the dialog's timer, so events have to be processed here;
            // sleeping alone would leave the status unchanged until the deadline.
            while (status.IsPolling() && std::chrono::steady_clock::now() < deadline) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(status.m_nStatus, CConvServDbStatusDlg::kStatusDone);
            // Read before Close is pressed, while the dialog still exists.
            notes = status.GetNotes().GetText();
            qobject_cast<QPushButton*>(NBFindControl(&status, CConvServDbStatusDlg::kIdClose))
                ->click();
        });
    }
    static std::vector<std::string> Expected(const char* last) {
        return {CConvServDbDestDlg::kBeginQuestion,
                "The server database tables were created successfully.",
                CConvServDbStatusDlg::kUseConvertedQuestion, last};
    }
};

// The user logon is tried twice: refused with status 205 while the lock is held, and taken after
// the wizard has ended with No. The difference shows that the end request gave the lock back
// without a restart.
TEST_F(ConvServDbTest, KeepingTheOldDatabaseGivesTheLockBackAndUsersLogOnAtOnce) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CServerDbLocation start;
    ASSERT_TRUE(BeginAsTheSheetDoes(start));
    EXPECT_EQ(start.m_nType, CServerDbLocation::kNative);
    // The helper returns the failure as text, so the status is searched for within it; an empty
    // string, meaning a successful logon, fails here as well.
    EXPECT_NE(UserLogonFailure().find("status 205"), std::string::npos);

    // The wizard receives a pointer to this list, so the list is declared first and destroyed
    // last.
    CNBDbRDBMSConnectionList connections;
    CConvServDbDestDlg wizard(nullptr, 20);
    wizard.SetLocation(start);
    wizard.SetProjectConnections(&connections);
    wizard.SetServerOSType(4);
    CNBScriptedModalRunner runner;
    std::string notes;
    QueueConversion(runner, notes);
    // The answers follow the order of the boxes: Yes to begin, OK to the created tables, No to
    // using the converted database.
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    m_boxes.QueueAnswer(kIdNo);
    // 2 means that the wizard ended with the old database kept; the case below gets 1 for Yes.
    EXPECT_EQ(wizard.DoModal(), 2);
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
    std::vector<std::string> expected = Expected("");
    // The placeholder is dropped, which leaves the three texts that are compared in order, so an
    // additional box fails the case too.
    expected.pop_back();
    EXPECT_EQ(m_boxes.Texts(), expected);
    // The search begins at the bracket that closes the line's prefix, so what stands inside the
    // brackets does not matter.
    EXPECT_NE(notes.find("] Nimbra Pro server database was converted successfully."),
              std::string::npos)
        << notes;
    EXPECT_TRUE(wizard.EndRequestSent());
    EXPECT_EQ(wizard.GetUsedConverted(), 0);
    EXPECT_EQ(UserLogonFailure(), "");

    // The next case converts into the same database again: empty it.
    ASSERT_TRUE(s_pDatabase->Exec("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
}

// The case ends with the server on PostgreSQL and does not switch it back, whereas the case above
// expects a native start.
TEST_F(ConvServDbTest, UsingTheConvertedDatabaseTellsTheSheetAndTheServerRunsOnItAfterARestart) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CServerDbLocation start;
    ASSERT_TRUE(BeginAsTheSheetDoes(start));
    COptionDlg sheet(nullptr);
    // The sheet is the wizard's parent and is declared first. The wizard is thus destroyed before
    // it and leaves the sheet's children, so the sheet does not delete it a second time.
    CConvServDbDestDlg wizard(&sheet, 20);
    wizard.SetLocation(start);
    // The wizard works on the sheet's own lists through pointers, not on separate ones as in the
    // case above.
    wizard.SetDataSources(&sheet.m_dataSources);
    wizard.SetProjectConnections(&sheet.m_connections);
    wizard.SetServerOSType(4);
    CNBScriptedModalRunner runner;
    std::string notes;
    QueueConversion(runner, notes);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    // The third answer is the one difference in the queue: Yes takes the converted database.
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_EQ(wizard.DoModal(), 1);
    EXPECT_TRUE(runner.AllStepsTaken());
    std::vector<std::string> expected = Expected("");
    expected.pop_back();
    EXPECT_EQ(m_boxes.Texts(), expected);
    EXPECT_EQ(wizard.GetUsedConverted(), 1);
    // The wizard's choice has to reach its parent sheet as well, not just its own result.
    EXPECT_TRUE(sheet.m_bUsedConverted);
    // The vendor was picked in the table creation dialog, so finding it here shows that the pick
    // came back into the wizard's destination.
    EXPECT_EQ(wizard.GetDestination().m_nVendor, CServerDbLocation::kVendorPostgreSQL);

    // The session is ended in order before the server that holds it goes down.
    App().LogoffAndDisconnect();
    Servers().Restart();
    // Stops here with the server's output if it did not come up on the new database; the logons
    // below would fail without telling why.
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output() << Servers().Log();
    EXPECT_EQ(UserLogonFailure(), "");
    // The restart needs a new administrator session before the location can be asked for.
    ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    // Asks the server itself which database it uses, so the check does not rest on what the wizard
    // remembered.
    CNBReqGetCurServDbLocationForEdit current;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(App().Transact(&current, answer));
    const auto& running = dynamic_cast<const CNBReqGetCurServDbLocationForEditResp&>(*answer);
    EXPECT_EQ(running.m_location.m_nType, CServerDbLocation::kODBC);
    // GetText and c_str give character pointers, so the texts are compared rather than the
    // addresses.
    EXPECT_STREQ(running.m_location.m_strDataSource.GetText(), s_pDatabase->DataSource().c_str());
}

}  // namespace nb_conv_serv_db_test
