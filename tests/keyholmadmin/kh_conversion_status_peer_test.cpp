// The conversion status window against a scripted peer, for the status
// sequences only a conversion in progress or a faulty server gives: running
// then ended, statuses no server sends, refused and unanswered requests,
// the three failures that end the polling, Close's results and its end box,
// Escape while polling.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_conversion_status_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/registry/nb_registry.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_kh_conversion_status_peer_test {

// A mark for the script, not a status: StartPeer turns it into a refusal and it does not go over
// the wire. Being negative, it cannot be mixed up with the statuses used in these tests.
constexpr int32_t kRefused = -1;      // an error answer with the note as its text
constexpr int32_t kSilentClose = -2;  // the connection closes unanswered

// This text and the next are compared in full within the notes, so a change of wording in the
// dialog has to be made here too.
constexpr char kFailed[] = "The attempt to determine the server database conversion status failed.";
constexpr char kGivingUp[] =
    "The maximum number of server status request failures has been exceeded.  Aborting "
    "conversion status retrieval.";
constexpr char kEndBox[] =
    "The database was converted successfully.  The keyholm admin application will now "
    "end.\r\nThe server must be restarted before servers and users can resume normal logins.";
// No timer tick during a test that polls by hand.
constexpr int32_t kNoTicks = 600000;

// status is a conversion status or one of the two negative marks. note goes out as the notes of a
// normal answer or as the message text of a refusal, and is unused when the connection closes.
struct Answer {
    int32_t status;
    const char* note;
};

// Each test scripts the statuses and mostly calls Poll itself, so it can look at the window
// between one status and the next.
class KHConversionStatusPeerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_hive.Ok()); }

    // The peer answers each status request with the next of the answers.
    void StartPeer(std::vector<Answer> answers) {
        // The script is called after StartPeer has returned, so the counter lives in a shared_ptr
        // the lambda holds. Each StartPeer makes a new one, which starts the answers from the
        // beginning again.
        auto next = std::make_shared<std::atomic<size_t>>(0);
        ASSERT_TRUE(m_peer.Start(
            [answers, next](CNBRequest& request, const CNBScriptedPeer::Note&) {
                CNBScriptedPeer::Reply reply;
                // Other types get the empty reply and do not use up an answer, so the connect and
                // logon around each poll do not shift the sequence.
                if (request.GetType() != kMsgTypeKHAdminGetServerDBConvertStatus) {
                    return reply;
                }
                const size_t at = next->fetch_add(1);
                // Past the end the conversion just goes on running: with three answers the fourth
                // request has index 3 and gets status 12 without a note. An extra poll therefore
                // never ends a test's conversion by accident.
                const Answer answer = at < answers.size() ? answers[at] : Answer{12, ""};
                if (answer.status == kSilentClose) {
                    reply.m_bClose = true;
                    return reply;
                }
                auto status =
                    std::make_unique<CKHAdminRequestGetServerDBConvertStatusResp>(request);
                if (answer.status == kRefused) {
                    // A refusal sets the status of the response itself and leaves m_nStatus alone;
                    // the dialog must treat it as a failed request and show the message text.
                    status->SetStatus(5);
                    status->SetMessageText(answer.note);
                } else {
                    status->m_nStatus = answer.status;
                    status->m_strNotes = answer.note;
                }
                reply.m_messages.push_back(std::move(status));
                return reply;
            },
            GetKeyholmServerFactory()));
        // Replaces the document of an earlier StartPeer. A dialog that was given the old one must
        // be gone by then, as it is in the loop below, where it lives for one round.
        m_pDoc = std::make_unique<CKHAdminDoc>();
        CKHAdminComms* comms = m_pDoc->GetComms();
        comms->SetServerAddress("127.0.0.1");
        comms->SetPort(m_peer.GetPort());
        comms->SetUserName("Administrator");
        comms->SetPassword("Peer-Pass-1");
        ASSERT_TRUE(comms->HandleInitialization());
    }

    static std::string Notes(CKHConversionStatusDlg& status) {
        return status.m_editNotes->toPlainText().toStdString();
    }

    // The order of the members matters: m_env is built from this folder's root, and in reverse
    // order it goes before the folder does. Likewise m_pDoc, declared last, is destroyed before
    // the peer it talks to.
    NBTempFolder m_hive;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_hive.Root()};
    CNBScriptedPeer m_peer;
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};

TEST_F(KHConversionStatusPeerTest, PollingFollowsTheStatusesToTheirEnd) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        // The notes and whether Close is enabled after each poll.
        std::vector<std::pair<std::string, bool>> after;
        int32_t status;
        int result;
    };
    const std::string failed = std::string(kFailed) + "\n";
    // A note of a running or failed poll ends in a newline, the closing note does not, and an
    // empty one adds nothing. In the second case three failures in a row give up with status 15.
    // In the third, status 12 sets the count back: 1, 0, 1, 2, then 14 ends it. Without that reset
    // the fourth poll would be the third failure and would already give up.
    const Case cases[] = {
        {"running, running, ended",
         {{12, "Copying users."}, {12, ""}, {13, "Conversion complete."}},
         {{"Copying users.\n", false},
          {"Copying users.\n", false},
          {"Copying users.\nConversion complete.", true}},
         13,
         QDialog::Accepted},
        {"three statuses no server sends",
         {{99, ""}, {7, "odd"}, {99, ""}},
         {{failed, false},
          {failed + "odd\n" + failed, false},
          {failed + "odd\n" + failed + failed + kGivingUp, true}},
         15,
         QDialog::Rejected},
        {"a refusal, then running again counts from nought",
         {{kRefused, "The status is not readable."},
          {12, "Going on."},
          {kRefused, "Again."},
          {kRefused, "Once more."},
          {14, "The conversion failed."}},
         {{"The status is not readable.\n", false},
          {"The status is not readable.\nGoing on.\n", false},
          {"The status is not readable.\nGoing on.\nAgain.\n", false},
          {"The status is not readable.\nGoing on.\nAgain.\nOnce more.\n", false},
          {"The status is not readable.\nGoing on.\nAgain.\nOnce more.\nThe conversion failed.",
           true}},
         14,
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPeer(c.answers);
        CKHConversionStatusDlg status(nullptr, kNoTicks);
        // With false the converted database is not put to use, so Close shows no box and
        // GetEndsProgram stays false.
        status.Setup(m_pDoc.get(), false);
        CNBMessageBoxRecorder boxes;
        CNBScriptedModalRunner runner;
        // Queued before exec, which blocks; the steps run while the dialog is open.
        runner.Queue([&](QDialog&) {
            for (const auto& [notes, closable] : c.after) {
                // Checked before every poll, the first one too: Close must stay disabled until a
                // poll has ended the conversion.
                EXPECT_FALSE(status.m_buttonClose->isEnabled());
                status.Poll();
                EXPECT_EQ(Notes(status), notes);
                EXPECT_EQ(status.m_buttonClose->isEnabled(), closable);
            }
            EXPECT_FALSE(status.IsPolling());
            status.m_buttonClose->click();
        });
        // Status 13 alone gives Accepted. 14 and 15 both give Rejected, so a caller needs
        // GetStatus to tell a failed conversion from lost contact.
        EXPECT_EQ(status.exec(), c.result);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Conversion Status"});
        EXPECT_EQ(status.GetStatus(), c.status);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_FALSE(status.GetEndsProgram());
        // The next round starts the same m_peer again with other answers, so it has to be stopped
        // first.
        EXPECT_TRUE(m_peer.Stop());
    }
}

TEST_F(KHConversionStatusPeerTest, AConnectionClosedUnansweredIsAFailureWithTheConnectionsText) {
    StartPeer({{kSilentClose, ""}, {12, "Back."}});
    CKHConversionStatusDlg status(nullptr, kNoTicks);
    status.Setup(m_pDoc.get(), false);
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        status.Poll();
        EXPECT_EQ(status.GetFailures(), 1);
        // The status is 15 after a single failure already, while the polling goes on, so 15 alone
        // does not mean that the dialog has given up.
        EXPECT_EQ(status.GetStatus(), 15);
        const std::string first = Notes(status);
        // The text is the connection's own and is not fixed here. More than one character means
        // that there is something besides the newline.
        EXPECT_GT(first.size(), 1U);
        EXPECT_EQ(first.back(), '\n');
        status.Poll();
        // The next good answer sets the count back to 0, and its note is added after the failure's
        // text, which stays.
        EXPECT_EQ(status.GetFailures(), 0);
        EXPECT_EQ(Notes(status), first + "Back.\n");
        // Escape and the close box leave a running conversion's window open.
        nb_widget_input::KeyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(status.m_buttonClose->isEnabled());
    });
    EXPECT_EQ(status.exec(), QDialog::Rejected);
    // The runner had to end it.
    EXPECT_EQ(runner.LeftOpen(), 1);
}

TEST_F(KHConversionStatusPeerTest, UsingTheConvertedDatabaseEndsWithTheBoxAndItsOk) {
    StartPeer({{13, "Conversion complete."}});
    CKHConversionStatusDlg status(nullptr, kNoTicks);
    // True means that the converted database is to be used: Close then shows the end box first,
    // and its answer decides whether the window closes.
    status.Setup(m_pDoc.get(), true);
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    // Noted inside the queued step, because after exec the window is closed in any case.
    bool openAfterEscape = false;
    runner.Queue([&](QDialog& dialog) {
        status.Poll();
        ASSERT_TRUE(status.m_buttonClose->isEnabled());
        // The box left by Escape keeps the window; its OK closes it.
        boxes.QueueAnswer(2);
        status.m_buttonClose->click();
        openAfterEscape = dialog.isVisible();
        status.m_buttonClose->click();
    });
    EXPECT_EQ(status.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(status.GetEndsProgram());
    // One box for each click, so the first click did ask before leaving the window open. The
    // second box is the one that let it close.
    ASSERT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_EQ(boxes.Boxes()[1].text, kEndBox);
    EXPECT_EQ(boxes.Boxes()[1].caption, "Note");
}

TEST_F(KHConversionStatusPeerTest, TheTimerPollsUntilTheConversionHasEnded) {
    StartPeer({{12, "Copying."}, {12, "Still copying."}, {13, "Done."}});
    // A tick every 20 ms; this is the test in which the dialog's own timer does the polling.
    CKHConversionStatusDlg status(nullptr, 20);
    status.Setup(m_pDoc.get(), false);
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog&) {
        // qWait keeps the event loop running, without which the timer could not fire. The loop
        // gives up after 500 rounds of 10 ms, about five seconds; a click on a button that is
        // still disabled then does nothing, and the result below is not Accepted.
        for (int i = 0; i < 500 && !status.m_buttonClose->isEnabled(); ++i) {
            QTest::qWait(10);
        }
        status.m_buttonClose->click();
    });
    EXPECT_EQ(status.exec(), QDialog::Accepted);
    EXPECT_EQ(Notes(status), "Copying.\nStill copying.\nDone.");
    // The notes alone would not show a timer left running, since a further poll gets an empty note
    // and adds nothing to the text.
    EXPECT_FALSE(status.IsPolling());
}

TEST_F(KHConversionStatusPeerTest, WithoutADocumentNothingIsShown) {
    CKHConversionStatusDlg status(nullptr);
    CNBScriptedModalRunner runner;
    // Without Setup there is no document to ask, so exec returns 0 at once. The runner's empty
    // list of titles shows that no window was opened.
    EXPECT_EQ(status.exec(), 0);
    EXPECT_TRUE(runner.Titles().empty());
}

}  // namespace nb_kh_conversion_status_peer_test
