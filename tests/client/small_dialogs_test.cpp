// The logged-in users and send-mail dialogs on the real project, against the
// account server and the issue server as make run starts them: a second
// client's session listed and logged out from the dialog, and a mail to two
// people picked in the dialogs sent to the server (this program links no
// table engine to turn SMTP on in the server's files or read its queue).

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QListWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/active_users_dialog.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/edits/spell_edit.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_small_dialogs_client_test {

using nb_record_road_client::CClient;

// Runs two modal dialogs of a headless client against live servers, with scripts queued in a modal
// runner that work the controls while the dialog is open. Users are created over a separate
// administrator connection before the client under test logs on. The first test opens a rival
// session, logs it out from the dialog and steps the refresh timer by hand. The second fills the
// mail dialog through a nested picker, sends through the document, and checks the recipients
// against the user list the client holds.
class SmallDialogsTest : public NBRunHelperSuite {
protected:
    // The base class goes first because the tests need its servers; the client then gets a
    // preferences folder of its own.
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    }
    void TearDown() override {
        // The client is dropped before the base class tears down what it was connected to.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    // The process id keeps logins from colliding with those another run may have left on the same
    // server.
    static std::string Login(const char* what) { return what + std::to_string(getpid()); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // Users of their own, made by the administrator, with a mail address
    // when one is given.
    static void AddUser(const std::string& login, const std::string& address = "") {
        // This connection belongs to the call alone and is logged off at the end, so the
        // administrator's session does not linger in the list of logged-in users.
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << admin.Failure();
        // The password is the login plus \"-pass\"; a test that logs on as this user has to build
        // it the same way.
        ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass", [&](CUser& user) {
            // Without an address both mail fields stay untouched, which is how the second test
            // gets a user who cannot be picked.
            if (!address.empty()) {
                user.SetEmailType(1);
                user.SetEmailAddress(address.c_str());
            }
        })) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
    }
    void LogOnAsAdministrator() {
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << m_client->Failure();
    }

    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNBScriptedModalRunner m_runner;
};

// A copy of a list row, so a test can still look at it after the dialog has rebuilt its list.
struct SListedRow {
    QString text;
    int id;
};

std::vector<SListedRow> ListedRows(QDialog& dialog) {
    auto* list = qobject_cast<QListWidget*>(NBFindControl(&dialog, 1121));
    std::vector<SListedRow> rows;
    // A missing list gives an empty result instead of a crash, and the checks in the callers then
    // fail.
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        // The number under Qt::UserRole identifies the session: -1 marks the client's own row, and
        // another client's row has a positive id.
        rows.push_back({list->item(i)->text(), list->item(i)->data(Qt::UserRole).toInt()});
    }
    return rows;
}

TEST_F(SmallDialogsTest, ASecondClientsSessionIsListedAndLoggedOutFromTheDialog) {
    const std::string login = Login("sessions");
    AddUser(login);
    CClient other;
    // The second session has to exist before the dialog is filled, or there would be no row to log
    // out.
    ASSERT_TRUE(other.ConnectAndLogOn(Port(), login, login + "-pass")) << other.Failure();
    LogOnAsAdministrator();

    CActiveUsersDialog dialog(nullptr);
    dialog.SetDocument(&Doc());
    dialog.SetLogoutRight(true);
    m_runner.Queue([&](QDialog& shown) {
        std::vector<SListedRow> rows = ListedRows(shown);
        auto own = std::find_if(rows.begin(), rows.end(),
                                [](const SListedRow& row) { return row.id == -1; });
        ASSERT_NE(own, rows.end());
        EXPECT_TRUE(own->text.contains(QStringLiteral("Administrator"))) << own->text.toStdString();
        // The login is unique to this run, so finding it in the text picks out the second client's
        // row.
        auto theirs = std::find_if(rows.begin(), rows.end(), [&](const SListedRow& row) {
            return row.text.contains(QString::fromStdString(login));
        });
        ASSERT_NE(theirs, rows.end());
        EXPECT_GT(theirs->id, 0);
        EXPECT_FALSE(theirs->text.endsWith(QStringLiteral(" (Web)")));

        auto* list = qobject_cast<QListWidget*>(NBFindControl(&shown, 1121));
        auto* logout = qobject_cast<QAbstractButton*>(NBFindControl(&shown, 1458));
        list->item(static_cast<int>(own - rows.begin()))->setSelected(true);
        // The own session cannot be logged out from here: with just that row selected the button
        // stays disabled, and it takes the other client's row to enable it.
        EXPECT_FALSE(logout->isEnabled());
        list->item(static_cast<int>(theirs - rows.begin()))->setSelected(true);
        ASSERT_TRUE(logout->isEnabled());
        logout->click();
        // The logout leaves the dialog on its short refresh interval, in milliseconds.
        EXPECT_EQ(dialog.GetTimer().interval(), 2000);

        // The other client's session is over on the server; the next refresh
        // no longer lists it.
        std::vector<int32_t> ids;
        // A request on the ended session is the proof from the server's side; the list alone would
        // only show what the dialog believes.
        EXPECT_FALSE(other.ListIssues(ids));
        // The refresh is called directly, so the test neither waits two seconds nor depends on the
        // event loop.
        dialog.OnTimer();
        // Assigning to rows invalidates own and theirs, so neither iterator may be used from here
        // on.
        rows = ListedRows(shown);
        EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const SListedRow& row) {
            return row.text.contains(QString::fromStdString(login));
        }));
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [](const SListedRow& row) { return row.id == -1; }));
        // Five refreshes two seconds apart from the real project, then five minutes.
        for (int tick = 1; tick < 5; ++tick) {
            EXPECT_EQ(dialog.GetTimer().interval(), 2000) << tick;
            dialog.OnTimer();
            EXPECT_FALSE(ListedRows(shown).empty());
        }
        EXPECT_EQ(dialog.GetTimer().interval(), 300000);
        // Control 1 closes the dialog with the result 1 that NBRunModal hands back below.
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, 1))->click();
    });
    EXPECT_EQ(NBRunModal(dialog), 1);
    // The streamed front() is evaluated only when the check fails, that is when there is at least
    // one text, so it never reads an empty list.
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
}

TEST_F(SmallDialogsTest, AMailToTwoPeoplePickedInTheDialogsGoesToTheServer) {
    const std::string first = Login("mail-a");
    const std::string second = Login("mail-b");
    AddUser(first, first + "@example.org");
    AddUser(second, second + "@example.org");
    // This user has no mail address and is there to be left out by the picker.
    AddUser(Login("mail-none"));
    LogOnAsAdministrator();

    const std::string subject = "Build " + std::to_string(getpid()) + " is out";
    // The dialog fills this array through the pointer given to SetTarget, so it must outlive the
    // dialog's run.
    CAdvDynamicArray recipients(4);
    CSendMailDlg dialog(nullptr);
    dialog.SetTarget(&Doc(), &recipients);
    m_runner.Queue([&](QDialog& shown) {
        // The picker opens modally on the click on 1341 below, so its script is queued before that
        // click.
        m_runner.Queue([&](QDialog& add) {
            auto* list = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(&add, 1346));
            for (int32_t row = 0; row < list->GetCount(); ++row) {
                const std::string text = list->GetItemText(row).GetText();
                EXPECT_EQ(text.find(Login("mail-none")), std::string::npos) << "has no address";
                if (text.find(first) != std::string::npos ||
                    text.find(second) != std::string::npos) {
                    // Select adds the row to the selection; a mode that clears first would leave
                    // only the second person picked.
                    list->selectionModel()->select(list->model()->index(row, 0),
                                                   QItemSelectionModel::Select);
                }
            }
            qobject_cast<QAbstractButton*>(NBFindControl(&add, 1))->click();
        });
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, 1341))->click();
        // The picker has closed by now, and its two people must stand in the recipients list of
        // the mail dialog.
        EXPECT_EQ(qobject_cast<CNBDropdownDataListBox*>(NBFindControl(&shown, 1351))->GetCount(),
                  2);
        qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, 1345))
            ->setPlainText(QString::fromStdString(subject));
        qobject_cast<CNBSpellEdit*>(NBFindControl(&shown, 1344))
            ->setPlainText(QStringLiteral("Get it\nwhile it lasts."));
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, 1))->click();
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    // Checked before the values are read, since entries 1 and 2 are taken without a further test.
    ASSERT_EQ(recipients.GetCount(), 2);
    EXPECT_EQ(std::string(dialog.GetSubject()), subject);
    // The edit holds a bare line feed, while the dialog hands out the message with a carriage
    // return before it.
    EXPECT_STREQ(dialog.GetMessage(), "Get it\r\nwhile it lasts.");
    // The dialog only collects the mail; sending it is a separate step by the document.
    Doc().SendEmail(&recipients, dialog.GetSubject(), dialog.GetMessage());
    // The server took the request; without a way out for mail (no SMTP
    // host in the test's server options) it answers so, and the document
    // shows that answer.
    EXPECT_EQ(m_client->m_boxes.Texts(),
              std::vector<std::string>{"Mail is not enabled on the Nimbra Pro server.\nPlease use "
                                       "the Nimbra Pro Server Admin Utility to setup the send mail "
                                       "options."});
    // The array counts from 1, so its two entries are 1 and 2.
    std::vector<int32_t> sentTo = {recipients.GetValue(1), recipients.GetValue(2)};
    std::vector<int32_t> expected;
    for (const std::string& login : {first, second}) {
        // The lookup list also counts from 1 and includes its last index; a record of another
        // type, or none, comes back as null and is skipped.
        for (ArrayIndexT i = 1;
             i <= Doc().GetLookup()->GetListByCode(NBKindCode("user"))->GetCount(); ++i) {
            const auto* user =
                Doc().GetLookup()->GetListByCode(NBKindCode("user"))->GetRecordAt<CUserBase>(i);
            if (user != nullptr && login == user->GetLoginName().GetText()) {
                expected.push_back(user->GetRecordID());
            }
        }
    }
    // The order of picking and the order of the lookup list need not agree, so both sides are
    // sorted and only the set of ids is compared.
    std::sort(sentTo.begin(), sentTo.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sentTo, expected);
}

}  // namespace nb_small_dialogs_client_test
