// The mail queue and server users windows against the real servers. Two
// messages are put in the queue while the servers are stopped, with SMTP on
// and pointed at a closed loopback port, so they stay there until a test
// deletes one or sends it again to aiosmtpd.
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "common/time/date_time.h"
#include "messages/admin/server_options_messages.h"
#include "model/mail/mail_message.h"
#include "model/users/hv_user.h"
#include "serveradmin/viewers/mail_dlg.h"
#include "serveradmin/viewers/user_dlg.h"
#include "tests/server/option_table_rows.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/table_appender.h"

namespace {

// The tests find a message by looking for its subject in column 2 of the queue, so the two
// subjects have to differ.
constexpr char kRefusedSubject[] = "mail queue: refused once";
constexpr char kDoomedSubject[] = "mail queue: to delete";
// The seeded date in storage form. The queue test parses the same text and formats it as local
// time, so its expected cell follows the time zone of the machine.
constexpr char kQueuedAt[] = "2024030514:07:09";
// Server options: SMTP on, and its host.
constexpr int32_t kSmtpEnabledOption = 6;
constexpr int32_t kSmtpHostOption = 7;
// More tries than the mail thread makes: only a reattempt lets it go.
constexpr int32_t kTriesUsedUp = 9;
// Nothing listens there.
constexpr char kClosedSmtpHost[] = "127.0.0.1:1";

// One recipient to seed. couldNotSend is stored as "T" or "F", and type goes into AddrType as it
// stands, including a number the window has no text for.
struct SRecipientRow {
    const char* address;
    int16_t type;
    bool couldNotSend;
};

// Writes the message before its recipients, because the id that Append returns goes into idMailMsg
// of each recipient row. That id is the link from the recipients to their message.
void AppendMail(CTableAppender& messages, CTableAppender& recipients, const char* subject,
                const std::vector<SRecipientRow>& rows) {
    const int32_t id = messages.Append([&](const auto& field) {
        field("dateSent").AssignDateTime(kQueuedAt);
        field("SenderAddr").Assign("mail-queue@example.org");
        field("SenderName").Assign("Mail Queue");
        field("Subject").Assign(subject);
        field("MsgPerRecp").Assign("F");
        field("NumOfTries").AssignLong(kTriesUsedUp);
        field("MsgHTML").Assign("F");
        // The body is a memo field, so it is reached through the table's handle and not through
        // the field helper used for the other columns.
        nbcb::Field4memo(messages.Handle(), "BodyText")
            .Assign("Queued by the mail queue window's test.");
    });
    for (const SRecipientRow& row : rows) {
        recipients.Append([&](const auto& field) {
            field("idMailMsg").AssignLong(id);
            field("Name").Assign((std::string("Name of ") + row.address).c_str());
            field("Address").Assign(row.address);
            field("AddrType").AssignLong(row.type);
            field("RecipType").AssignLong(1);
            field("CldNotSend").Assign(row.couldNotSend ? "T" : "F");
        });
    }
}

// Gives the cells in column order, so a test can compare a whole row with one vector and see a
// column too many or too few.
std::vector<std::string> Row(const CCustomListCtrl& list, int32_t row) {
    std::vector<std::string> cells;
    for (int32_t column = 0; column < list.GetColumnCount(); ++column) {
        cells.push_back(list.GetItemText(row, column).GetText());
    }
    return cells;
}

// The row whose cell in the column holds the text; -1 when none does.
int32_t FindRow(const CCustomListCtrl& list, int32_t column, const std::string& text) {
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        if (text == list.GetItemText(row, column).GetText()) {
            return row;
        }
    }
    return -1;
}

// Leaves exactly the given rows selected: the old selection is cleared first, then each row is
// added to it. The dialog follows every step, so for two rows it sees an empty selection, then one
// row, then both.
void SelectRows(CCustomListCtrl& list, const std::vector<int32_t>& rows) {
    list.clearSelection();
    for (int32_t row : rows) {
        list.selectionModel()->select(list.Model().index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Clicks as a user could: a missing or disabled button is a failure, not a click without effect.
// The ASSERT macros leave only this function, so after such a failure the calling script goes on
// with its next line.
void Click(QDialog& dialog, int32_t id) {
    auto* button = qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

class MailUserDlgTest : public NBAdminAppSuite {
protected:
    // Runs once for all tests here. The order matters: the suite starts the servers, they are
    // stopped while the tables are changed on disk, and the restart makes them read the new rows
    // and options.
    static void SetUpTestSuite() {
        NBAdminAppSuite::SetUpTestSuite();
        // Without running servers nothing is seeded and s_bSeeded stays false, so the check in
        // SetUp cannot pass.
        if (!Servers().IsRunning()) {
            return;
        }
        Servers().Stop();
        const std::string folder = Servers().Home().Path("NBServDb/");
        {
            // The block ends the life of both appenders before the option table is changed and the
            // servers start again.
            CTableAppender messages(folder + "MAILMSG.NBT");
            CTableAppender recipients(folder + "MAILRECP.NBT");
            // One recipient marked as could not send and one without the mark, so that the window
            // has to show both forms of the last column.
            AppendMail(messages, recipients, kRefusedSubject,
                       {{"kim@example.org", kMailAddressInternet, true},
                        {"lee@example.org", kMailAddressInternet, false}});
            // One recipient for each remaining case of the type column: MAPI, Other, and 7, for
            // which the window is expected to show an empty cell.
            AppendMail(messages, recipients, kDoomedSubject,
                       {{"mapi-user", kMailAddressMAPI, false},
                        {"other-user", kMailAddressOther, false},
                        {"odd-user", 7, false}});
            s_bSeeded = messages.Ok() && recipients.Ok();
        }
        const std::string options = folder + "SERVOPTN.NBT";
        // s_bSeeded stands last in the condition, so a failed append does not keep the options
        // from being written, yet still makes the result false.
        s_bSeeded = NBSetOptionRow(options, kSmtpEnabledOption, "Y") &&
                    NBSetOptionRow(options, kSmtpHostOption, kClosedSmtpHost) && s_bSeeded;
        Servers().Restart();
    }

    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a queue
    // that was not filled.
    void SetUp() override {
        NBAdminAppSuite::SetUp();
        ASSERT_TRUE(s_bSeeded) << "the queue could not be seeded";
    }

    // Administrator named an administrator (212 by hand), then logged on.
    void LogOnAsAdministrator() {
        // This function hides the suite's bool function of the same name. It returns nothing, and
        // its ASSERT macros end only itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        ASSERT_TRUE(LogOnAsLocalAdministrator());
        CNBRequestUserList list;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&list, answer));
        auto* users = dynamic_cast<CNBRequestUserListResp*>(answer.get());
        ASSERT_NE(users, nullptr);
        // The received list stays as it is. The change is made in a copy, which is then handed
        // over to the save request.
        std::unique_ptr<CHVUserList> administrators = users->GetAdministrators()->CreateCopy();
        // An earlier test may already have saved him as an administrator. Then there is nothing to
        // add and no save is sent, which keeps the tests independent of their order.
        if (administrators->FindUserByLoginName("Administrator") == nullptr) {
            ArrayIndexT at = 0;
            const CHVUser* user =
                users->GetOthers()->FindUserByLoginNameAndIndex("Administrator", at);
            ASSERT_NE(user, nullptr);
            // After release() the list is the only holder of the copied user.
            administrators->AddItem(user->CreateCopy().release());
            CNBRequestSaveCancelAdminUsers save;
            save.OwnAdministrators(std::move(administrators));
            // The answer variable is used again here, so users and user, which point into the
            // first answer, must not be read after this call.
            ASSERT_TRUE(App().Transact(&save, answer));
        }
        // The local logon was needed only to name the administrator. The named logon is a new one,
        // and 0 is its success result.
        App().LogoffAndDisconnect();
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    }

    // 87, then 90 with the SMTP host changed; the mail thread reads the
    // options again and may send at once.
    void SetSmtpHost(const std::string& host) {
        // The save request carries the whole record, not single changes. So the current options
        // are fetched first, everything is copied over, and only the SMTP host is replaced.
        CNBRequestServerDbOptions get;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&get, answer));
        auto* shown = dynamic_cast<CNBRequestServerDbOptionsResp*>(answer.get());
        ASSERT_TRUE(shown != nullptr && shown->m_options);
        CNBRequestSaveServerDbOptions save;
        CServerDbOptions& options = save.m_options.Make();
        shown->m_options->CopyTo(options);
        options.m_strSmtpHost = host.c_str();
        // These members lie beside m_options in the request and are not covered by the copy above.
        // Each has to be carried over, or the save would send its initial value in place of the
        // server's.
        save.m_nServerPort = shown->m_nServerPort;
        save.m_nAccountServerPort = shown->m_nAccountServerPort;
        save.m_strAccountServerAddress = shown->m_strAccountServerAddress;
        save.m_connections.CopyFrom(shown->m_connections);
        shown->m_nextLocation.CopyTo(save.m_nextLocation);
        std::unique_ptr<CNBRequest> saved;
        ASSERT_TRUE(App().Transact(&save, saved));
    }

    // Shared by all tests of the suite, since the seeding happens once. It starts as false, so an
    // early return from SetUpTestSuite counts as not seeded.
    static inline bool s_bSeeded = false;
};

// The test does not log on. Each window must then answer Cancel after one message box, and the
// runner must have seen no dialog at all.
TEST_F(MailUserDlgTest, WithoutAConnectionNeitherWindowOpensAndTheStatusTextIsShown) {
    CNBScriptedModalRunner runner;
    CMailDlg mail(nullptr);
    EXPECT_EQ(mail.DoModal(), kIdCancel);
    CUserDlg users(nullptr);
    EXPECT_EQ(users.DoModal(), kIdCancel);
    // gtest evaluates the streamed part only when the check fails, and then the list has an entry.
    // That is why front() is not called on an empty list.
    EXPECT_TRUE(runner.Titles().empty()) << runner.Titles().front();
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_FALSE(box.text.empty());
        // The style also holds the button flags, so the mask leaves only the icon for the
        // comparison.
        EXPECT_EQ(box.style & kMbIconMask, static_cast<uint32_t>(kMbIconExclamation));
    }
}

// The row of the user with the login name in one of the dialog's lists; -1
// when he is not there.
int32_t RowOfLogin(const CCustomListCtrl& list, const CHVUserList& users, const char* login) {
    // Goes from login name to user, and from the user's record ID to the row that carries this ID
    // as its data. The cast through uint32_t widens the ID without its sign.
    ArrayIndexT at = 0;
    const CHVUser* user = users.FindUserByLoginNameAndIndex(login, at);
    return user == nullptr ? -1
                           : list.FindItemByData(static_cast<ListValue>(
                                 static_cast<uint32_t>(user->GetRecordID())));
}

// Follows one user through a full round: taken off the list, refused at logon, put back, accepted
// at logon, and seen in the list again. Each of the three dialogs has its own script, queued
// before its DoModal.
TEST_F(MailUserDlgTest, ServerUsersRemovesAndAddsAdministratorWhoseLogonFollows) {
    CNBDesktopServicesRecorder desktop;
    CNBScriptedModalRunner runner;
    // Without administrators a named logon is refused (128).
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    runner.Queue([&](QDialog& dialog) {
        auto& dlg = static_cast<CUserDlg&>(dialog);
        const int32_t row =
            RowOfLogin(*dlg.GetAdministratorList(), *dlg.GetAdministrators(), "Administrator");
        // Whether he is an administrator at this point depends on the tests that ran before. He is
        // removed only if present, and the checks below hold either way.
        if (row >= 0) {
            SelectRows(*dlg.GetAdministratorList(), {row});
            Click(dialog, CUserDlg::kIdRemove);
        }
        // The list must be empty, not merely without him: the refusal expected below is the one
        // for a server that has no administrators.
        EXPECT_EQ(dlg.GetAdministratorList()->GetItemCount(), 0);
        EXPECT_GE(RowOfLogin(*dlg.GetAvailableList(), *dlg.GetAvailable(), "Administrator"), 0);
        Click(dialog, CUserDlg::kIdSave);
    });
    CUserDlg none(nullptr);
    EXPECT_EQ(none.DoModal(), kIdOk);
    App().LogoffAndDisconnect();
    EXPECT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 128);
    App().LogoffAndDisconnect();

    ASSERT_TRUE(LogOnAsLocalAdministrator());
    runner.Queue([&](QDialog& dialog) {
        auto& dlg = static_cast<CUserDlg&>(dialog);
        // The only F1 in this test, so the recorder must hold exactly one help topic at the end.
        nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
        const int32_t row =
            RowOfLogin(*dlg.GetAvailableList(), *dlg.GetAvailable(), "Administrator");
        ASSERT_GE(row, 0);
        SelectRows(*dlg.GetAvailableList(), {row});
        Click(dialog, CUserDlg::kIdAdd);
        EXPECT_GE(
            RowOfLogin(*dlg.GetAdministratorList(), *dlg.GetAdministrators(), "Administrator"), 0);
        // Loading the dialog sends requests too, so the flag is cleared right before the click and
        // then tells about this click alone.
        App().m_bRequestSent.store(false);
        Click(dialog, CUserDlg::kIdSave);
        EXPECT_TRUE(App().m_bRequestSent.load());
    });
    CUserDlg add(nullptr);
    EXPECT_EQ(add.DoModal(), kIdOk);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{CUserDlg::kHelpPage});

    App().LogoffAndDisconnect();
    ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    EXPECT_FALSE(App().m_bLocalAdministrator.load());
    // A second look shows him among the administrators; Cancel sends nothing.
    runner.Queue([&](QDialog& dialog) {
        auto& shown = static_cast<CUserDlg&>(dialog);
        EXPECT_NE(shown.GetAdministrators()->FindUserByLoginName("Administrator"), nullptr);
        App().m_bRequestSent.store(false);
        Click(dialog, CUserDlg::kIdCancelButton);
        EXPECT_FALSE(App().m_bRequestSent.load());
    });
    CUserDlg again(nullptr);
    EXPECT_EQ(again.DoModal(), kIdCancel);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>(3, CUserDlg::kCaption));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(MailUserDlgTest, AFailedSaveOfTheAdministratorsKeepsTheDialogOpen) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        // The connection is cut after the dialog has loaded its lists, so it opens normally and
        // only the save fails.
        App().GetBackend().Disconnect();
        Click(dialog, CUserDlg::kIdSave);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_boxes.Boxes().size(), 1u) << "the status text";
        // The dialog is still open after the failed save, and DoModal returns only once it is
        // closed.
        Click(dialog, CUserDlg::kIdCancelButton);
    });
    CUserDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// Walks through the whole life of the queue in one dialog. The steps build on each other: the
// reattempt needs the refused message, which must therefore survive the deletion of the other one.
TEST_F(MailUserDlgTest, TheQueueShowsRefusedRecipientsDeletesOneMessageAndSendsTheOther) {
    ASSERT_NO_FATAL_FAILURE(LogOnAsAdministrator());
    NBSmtpFixture smtp;
    CNBDesktopServicesRecorder desktop;
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto& dlg = static_cast<CMailDlg&>(dialog);
        CCustomListCtrl& messages = *dlg.GetMessageList();
        CCustomListCtrl& recipients = *dlg.GetRecipientList();
        QWidget* remove = NBFindControl(&dialog, CMailDlg::kIdDelete);
        QWidget* reattempt = NBFindControl(&dialog, CMailDlg::kIdReattempt);
        nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
        // Nothing is selected when the window opens, so both actions and the recipient list must
        // be disabled.
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_FALSE(reattempt->isEnabled());
        EXPECT_FALSE(recipients.isEnabled());

        // The rows are looked up by subject, so the test does not depend on the order of the
        // queue.
        const int32_t refused = FindRow(messages, 2, kRefusedSubject);
        const int32_t doomed = FindRow(messages, 2, kDoomedSubject);
        ASSERT_GE(refused, 0);
        ASSERT_GE(doomed, 0);
        CHVDateTime queued;
        ASSERT_TRUE(queued.SetFromStorageText(kQueuedAt, true));
        CNBString date;
        queued.FormatLocalDateTime(date, false, false);
        EXPECT_EQ(Row(messages, refused),
                  (std::vector<std::string>{date.GetText(), "9", kRefusedSubject}));

        SelectRows(messages, {refused});
        EXPECT_TRUE(recipients.isEnabled());
        ASSERT_EQ(recipients.GetItemCount(), 2);
        // This address was seeded with couldNotSend set, so its last cell holds the text. The next
        // row was seeded without it and has an empty cell there.
        EXPECT_EQ(Row(recipients, 0),
                  (std::vector<std::string>{"Name of kim@example.org", "kim@example.org",
                                            "Internet", CMailDlg::kCouldNotSend}));
        EXPECT_EQ(Row(recipients, 1),
                  (std::vector<std::string>{"Name of lee@example.org", "lee@example.org",
                                            "Internet", ""}));
        // The same message again keeps the recipients as they are.
        recipients.SelectItem(1);
        dlg.OnSelectionChanged();
        // Filling the list anew would lose the selection, so index 1 shows that the rows were left
        // alone.
        EXPECT_EQ(recipients.GetSelectedIndex(), 1);

        SelectRows(messages, {doomed});
        ASSERT_EQ(recipients.GetItemCount(), 3);
        EXPECT_EQ(recipients.GetItemText(0, 2).GetText(), std::string("MAPI"));
        EXPECT_EQ(recipients.GetItemText(1, 2).GetText(), std::string("Other"));
        EXPECT_EQ(recipients.GetItemText(2, 2).GetText(), std::string());

        // With two messages selected there is no single one whose recipients could be shown, so
        // the list is emptied and disabled, while both actions stay possible.
        SelectRows(messages, {refused, doomed});
        EXPECT_EQ(recipients.GetItemCount(), 0);
        EXPECT_FALSE(recipients.isEnabled());
        EXPECT_FALSE(NBFindControl(&dialog, CMailDlg::kIdRecipientsLabel)->isEnabled());
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_TRUE(reattempt->isEnabled());

        // No keeps the message; Yes deletes it and reloads the queue.
        SelectRows(messages, {doomed});
        // The question comes up inside the click, so its answer has to be queued before.
        m_boxes.QueueAnswer(kIdNo);
        Click(dialog, CMailDlg::kIdDelete);
        EXPECT_NE(FindRow(messages, 2, kDoomedSubject), -1);
        m_boxes.QueueAnswer(kIdYes);
        Click(dialog, CMailDlg::kIdDelete);
        EXPECT_EQ(FindRow(messages, 2, kDoomedSubject), -1);
        EXPECT_FALSE(remove->isEnabled()) << "nothing is selected after the reload";

        // aiosmtpd up and named the SMTP host, the reattempt lets it go.
        ASSERT_TRUE(smtp.Start(NBSmtpFixture::Mode::NoAuth)) << smtp.Error();
        ASSERT_NO_FATAL_FAILURE(SetSmtpHost(smtp.HostOption()));
        // The deletion reloaded the list, so the row number found at the start may no longer be
        // right.
        const int32_t again = FindRow(messages, 2, kRefusedSubject);
        ASSERT_GE(again, 0);
        SelectRows(messages, {again});
        m_boxes.QueueAnswer(kIdYes);
        Click(dialog, CMailDlg::kIdReattempt);
        // The arrival of the mail and its removal from the queue are two events. This waits for
        // the first, and the loop below refreshes until the second shows or 30 seconds have
        // passed.
        ASSERT_TRUE(smtp.WaitForMails(1)) << Servers().ServerOutput();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (FindRow(messages, 2, kRefusedSubject) != -1 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Click(dialog, CMailDlg::kIdRefresh);
        }
        EXPECT_EQ(FindRow(messages, 2, kRefusedSubject), -1) << "sent, and gone from the queue";
        Click(dialog, CMailDlg::kIdClose);
    });
    CMailDlg dlg(nullptr);
    dlg.DoModal();
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{CMailDlg::kHelpPage});
    // Three questions in this order: delete answered with No, delete answered with Yes, and the
    // reattempt.
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{CMailDlg::kDeleteQuestion, CMailDlg::kDeleteQuestion,
                                        CMailDlg::kReattemptQuestion}));
    const std::vector<NBSmtpFixture::Mail> mails = smtp.ReadMails();
    // One mail for both addresses: the reattempt also reaches the recipient who was marked as
    // could not send.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_recipients,
              (std::vector<std::string>{"kim@example.org", "lee@example.org"}));
}

TEST_F(MailUserDlgTest, AFailedRefreshClosesTheQueue) {
    ASSERT_NO_FATAL_FAILURE(LogOnAsAdministrator());
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        App().GetBackend().Disconnect();
        Click(dialog, CMailDlg::kIdRefresh);
        // Unlike a failed save of the administrators, a failed refresh closes the window itself.
        // The script therefore needs no Cancel click to end DoModal.
        EXPECT_FALSE(dialog.isVisible());
    });
    CMailDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(m_boxes.Boxes().size(), 1u) << "the status text";
}

}  // namespace
