// The signature prompt against a scripted peer (the issue server does not
// serve the check yet): what it sends, the attempts counted to the
// project's limit, what it shows, and its keyboard.

#include "client/shell/manager/electronic_signature_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/widget_test_input.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_signature_dialog_test {

using Dialog = CElectronicSignatureDialog;
using Reply = CNBScriptedPeer::Reply;

constexpr char kRight[] = "right";
constexpr char kServersText[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

// What a test varies of the project, in the order of the braces: Open({true, false, 3}) asks for
// the password alone, needs no reason and allows three attempts.
struct Options {
    bool passwordOnly = true;
    bool reasonRequired = false;
    int32_t maxAttempts = 3;
};

// The time the server gives its signatures.
CHVDateTime SignedAt() {
    // A fixed moment in the past, so a copy stamped with the current time would fail the
    // comparison.
    CHVDateTime when;
    when.SetDateTime(2024, 3, 5, 10, 30, 0);
    return when;
}

Reply One(std::unique_ptr<CNBRequest> message) {
    Reply reply;
    reply.m_messages.push_back(std::move(message));
    return reply;
}

// The peer logs on with the options and accepts the password "right"
// alone; each check is noted as "user|password|reason".
CNBScriptedPeer::Script Peer(Options options) {
    // The options are captured by value because the script runs long after Peer has returned.
    return [options](CNBRequest& request, const CNBScriptedPeer::Note& note) -> Reply {
        if (request.GetType() == kMsgTypeConnect) {
            auto answer = std::make_unique<CNBRequestConnectResp>(request);
            answer->GetList().AddItemSorted(1, "Default");
            return One(std::move(answer));
        }
        if (request.GetType() == kMsgTypeLogon) {
            auto answer = std::make_unique<CNBRequestLogonResp>(request);
            answer->m_nUserId = 4;
            answer->m_lookup.Make();
            // The dialog reads these options through the document: component-only hides the user
            // name, meaning-required refuses an empty reason, and the number limits the attempts.
            CNBDbOptions& project = answer->m_options.Make();
            project.SetFlag(kOptAuditTrailEnabled, true);
            project.SetFlag(kOptSignaturesRequired, true);
            project.SetFlag(kOptSignatureComponentOnly, options.passwordOnly);
            project.SetFlag(kOptSignatureMeaningRequired, options.reasonRequired);
            project.SetNumber(kOptMaxSignatureAttempts, options.maxAttempts);
            answer->m_displaySettings.Make();
            answer->m_deniedCommands.Make(4);
            return One(std::move(answer));
        }
        // Any other message gets an empty reply.
        if (request.GetType() != kMsgTypeValidateSignature) {
            return {};
        }
        auto& check = dynamic_cast<CNBRequestValidateSignature&>(request);
        // With the user name hidden the note starts with the bar, as in "|right|Fixed the build".
        note(std::string(check.m_strUserName.GetText()) + "|" + check.m_strPassword.GetText() +
             "|" + check.m_strReason.GetText());
        auto answer = std::make_unique<CNBRequestValidateSignatureResp>(request);
        // The user name plays no part in the decision, so the same peer serves both kinds of
        // prompt. A wrong password gets status 1 and no signature, and ValidateSignature stops at
        // the status.
        if (std::string(check.m_strPassword.GetText()) == kRight) {
            CElectronicSignature& signature = answer->m_object.Make();
            signature.SetSignatureText(kServersText);
            signature.SetSigner(check.m_strUserName.GetText());
            signature.SetMeaning(check.m_strReason.GetText());
            signature.SetDateSigned(SignedAt());
        } else {
            answer->SetStatus(1);
        }
        return One(std::move(answer));
    };
}

class SignatureDialogTest : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    void Open(Options options) {
        // Closing first lets one test open several times, each with a new client and a new dialog.
        Close();
        ASSERT_TRUE(m_peer.Start(Peer(options)));
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret"))
            << m_client->Failure();
        m_dialog = std::make_unique<Dialog>();
        m_dialog->SetServer(m_client->GetDBDoc()->GetServer());
        m_dialog->SetDocument(m_client->GetDBDoc());
    }
    void Close() {
        // The dialog goes first, as it holds plain pointers to the client's document and server;
        // the client goes before the peer it is connected to.
        m_dialog.reset();
        m_client.reset();
        m_peer.Stop();
    }
    // The checks the peer was asked for.
    std::vector<std::string> Checks() const {
        // Only lines starting with "> " are checks, and the two characters are cut off: ">
        // |wrong|" becomes "|wrong|".
        std::vector<std::string> checks;
        for (const std::string& line : m_peer.Received()) {
            if (line.rfind("> ", 0) == 0) {
                checks.push_back(line.substr(2));
            }
        }
        return checks;
    }
    // The boxes belong to the client, which Open makes anew, so they start empty each time, unlike
    // the peer's log. Valid only after Open.
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }

    // A prompt answered with the texts and OK, or cancelled.
    void Sign(const char* password, const char* reason = "", const char* user = "") {
        // The step runs later, inside DoModal, and captures the pointers, not the characters: the
        // texts must live until then, as literals do.
        m_runner.Queue([=](QDialog& dialog) {
            // Filled in even when the field is hidden; accept then stores an empty name whatever
            // the field holds.
            Edit(dialog, Dialog::kIdUserName)->setText(QString::fromLatin1(user));
            Edit(dialog, Dialog::kIdPassword)->setText(QString::fromLatin1(password));
            Reason(dialog)->setPlainText(QString::fromLatin1(reason));
            Button(dialog, kIdOk)->click();
        });
    }
    void Cancel() {
        m_runner.Queue([](QDialog& dialog) { Button(dialog, kIdCancel)->click(); });
    }
    static QLineEdit* Edit(QDialog& dialog, int32_t id) {
        return qobject_cast<QLineEdit*>(NBFindControl(&dialog, id));
    }
    static CNBSpellEdit* Reason(QDialog& dialog) {
        return qobject_cast<CNBSpellEdit*>(NBFindControl(&dialog, Dialog::kIdReason));
    }
    static QPushButton* Button(QDialog& dialog, int32_t id) {
        return qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
    }

    NBTempFolder m_prefs;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBHeadlessClient> m_client;
    std::unique_ptr<Dialog> m_dialog;
    // Each prompt shown takes one queued step, so a test queues as many steps as DoModal is to
    // prompt times.
    CNBScriptedModalRunner m_runner;
};

TEST_F(SignatureDialogTest, WithoutAConnectionNothingIsPrompted) {
    Dialog dialog;
    // No server was set, so DoModal returns before the modal run and the runner sees no title.
    EXPECT_EQ(dialog.DoModal(), Dialog::kNoConnection);
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(SignatureDialogTest, AnAcceptedPasswordLeavesTheServersSignatureHeld) {
    Open({true, true, 3});
    // The three flags start opposite to what is expected, so they fail the test if the first step
    // never runs.
    bool userShown = true;
    bool passwordFocused = false;
    bool masked = false;
    m_runner.Queue([&](QDialog& dialog) {
        userShown = !Edit(dialog, Dialog::kIdUserName)->isHidden() ||
                    !NBFindControl(&dialog, Dialog::kIdUserNameLabel)->isHidden();
        passwordFocused = QApplication::focusWidget() == Edit(dialog, Dialog::kIdPassword);
        masked = Edit(dialog, Dialog::kIdPassword)->echoMode() == QLineEdit::Password;
        Edit(dialog, Dialog::kIdPassword)->setText(kRight);
        // Trims to nothing, so DoModal shows the missing-reason box and prompts again, which takes
        // the step queued next.
        Reason(dialog)->setPlainText(" \t\n ");
        Button(dialog, kIdOk)->click();
    });
    // The blanks and the line end around the reason show that the trimmed text is what reaches the
    // server.
    Sign(kRight, "  Fixed the build\n");
    EXPECT_EQ(m_dialog->DoModal(), kIdOk);
    EXPECT_FALSE(userShown);
    EXPECT_TRUE(passwordFocused);
    EXPECT_TRUE(masked);
    // The blank reason was refused before any check and not counted.
    EXPECT_EQ(Boxes(), std::vector<std::string>{Dialog::kReasonMissing});
    EXPECT_EQ(Checks(), std::vector<std::string>{"|right|Fixed the build"});
    // One, not two: the refused blank reason is left out, while the accepted check is counted.
    EXPECT_EQ(m_dialog->GetAttempts(), 1);
    EXPECT_TRUE(m_dialog->IsAccepted());
    ASSERT_NE(m_dialog->GetSignature(), nullptr);

    CElectronicSignature copy;
    ASSERT_TRUE(m_dialog->CopySignatureTo(copy));
    EXPECT_STREQ(copy.GetSignatureText().GetText(), kServersText);
    EXPECT_EQ(copy.GetDateSigned().GetValue(), SignedAt().GetValue()) << "the server's time";
    m_dialog->Reset();
    EXPECT_EQ(m_dialog->GetSignature(), nullptr);
    // Reset dropped the signature, so there is nothing left to copy and the call says so.
    EXPECT_FALSE(m_dialog->CopySignatureTo(copy));
    EXPECT_TRUE(m_dialog->GetPassword().IsEmpty());
    EXPECT_TRUE(m_dialog->GetReason().IsEmpty());
}

TEST_F(SignatureDialogTest, FailedChecksCountToTheProjectsLimit) {
    struct Case {
        const char* what;
        int32_t maxAttempts;
        int32_t wrongTries;
        bool cancelAfter;
        int32_t result;
        // True after a cancel as well: the flag starts true, and DoModal clears it only when the
        // limit is reached.
        bool accepted;
        size_t invalidBoxes;
    };
    // Each failure shows a box except the one that reaches the limit: four tries without a limit
    // give 4 boxes, a limit of 1 gives none, and a limit of 3 gives 2.
    const Case cases[] = {
        {"no limit: only Cancel ends it", 0, 4, true, kIdCancel, true, 4},
        {"a limit of 1 gives up at once", 1, 1, false, kIdOk, false, 0},
        {"the limit reached", 3, 3, false, kIdOk, false, 2},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so the count starts at 0 and the accepted flag at true.
        Open({true, false, c.maxAttempts});
        const size_t checked = Checks().size();  // the peer's log goes on
        for (int32_t i = 0; i < c.wrongTries; ++i) {
            Sign("wrong");
        }
        // Without a limit another wrong password would only prompt again, so a cancel has to end
        // the run.
        if (c.cancelAfter) {
            Cancel();
        }
        EXPECT_EQ(m_dialog->DoModal(), c.result) << c.what;
        EXPECT_EQ(m_dialog->IsAccepted(), c.accepted) << c.what;
        EXPECT_EQ(m_dialog->GetAttempts(), c.wrongTries) << c.what;
        EXPECT_EQ(Boxes(), std::vector<std::string>(c.invalidBoxes, Dialog::kInvalid)) << c.what;
        EXPECT_EQ(Checks().size() - checked, static_cast<size_t>(c.wrongTries)) << c.what;
        // Together with the result this shows that DoModal prompted as often as planned and did
        // not stop early.
        EXPECT_TRUE(m_runner.AllStepsTaken()) << c.what;
    }
}

TEST_F(SignatureDialogTest, ACancelledPromptKeepsItsCountForTheNext) {
    Open({true, false, 3});
    Sign("wrong");
    Sign("wrong");
    Cancel();
    // Two failures stay below the limit of 3, so the third prompt appears and takes the cancel.
    EXPECT_EQ(m_dialog->DoModal(), kIdCancel);
    EXPECT_EQ(m_dialog->GetAttempts(), 2);
    // Empties the texts but leaves the count at 2, so the single wrong password that follows makes
    // 3 and ends the run at once.
    m_dialog->Reset();
    Sign("wrong");
    EXPECT_EQ(m_dialog->DoModal(), kIdOk);
    EXPECT_FALSE(m_dialog->IsAccepted());
    EXPECT_EQ(m_dialog->GetAttempts(), 3);
    // Both boxes come from the first run; the failure that reached the limit added none.
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, Dialog::kInvalid));
    EXPECT_EQ(m_dialog->GetSignature(), nullptr);
}

TEST_F(SignatureDialogTest, UserAndPasswordAndTheKeyboard) {
    // User name and password are both asked for, the reason is optional and the attempts have no
    // limit.
    Open({false, false, 0});
    std::vector<int32_t> order;
    std::string entered;
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_FALSE(Edit(dialog, Dialog::kIdUserName)->isHidden());
        // The first entry is the focus the prompt opens with, the user name, as set by InitDialog.
        order.push_back(NBGetControlId(QApplication::focusWidget()));
        // Five tabs for five controls: four reach the others and the fifth comes back round to the
        // user name.
        for (int i = 0; i < 5; ++i) {
            nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(NBGetControlId(QApplication::focusWidget()));
        }
        // 40 characters typed, 32 kept.
        Edit(dialog, Dialog::kIdUserName)->setFocus();
        nb_widget_input::KeyClicks(QApplication::focusWidget(), QString(40, u'a'));
        // Taken out now, because the next line replaces the text with the name to be sent.
        entered = NBFromQString(Edit(dialog, Dialog::kIdUserName)->text()).GetText();
        Edit(dialog, Dialog::kIdUserName)->setText("ann");
        Edit(dialog, Dialog::kIdPassword)->setText(kRight);
        Reason(dialog)->setFocus();
        nb_widget_input::KeyClicks(QApplication::focusWidget(), "Reviewed");
        nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier,
                                  "\r");
        EXPECT_TRUE(dialog.isVisible()) << "Return is a new line in the reason";
        // Moved out of the reason because in a single-line field Return presses the default
        // button, OK, and so ends the prompt.
        Edit(dialog, Dialog::kIdPassword)->setFocus();
        nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(m_dialog->DoModal(), kIdOk);
    EXPECT_EQ(order,
              (std::vector<int32_t>{Dialog::kIdUserName, Dialog::kIdPassword, Dialog::kIdReason,
                                    kIdOk, kIdCancel, Dialog::kIdUserName}));
    EXPECT_EQ(entered, std::string(Dialog::kLoginBytes, 'a'));
    EXPECT_EQ(Checks(), std::vector<std::string>{"ann|right|Reviewed"});
    EXPECT_TRUE(m_dialog->IsAccepted());

    // The same dialog prompts a second time, and Escape closes it through reject, which DoModal
    // reports as a cancel.
    m_runner.Queue([](QDialog& dialog) {
        nb_widget_input::KeyClick(Edit(dialog, Dialog::kIdPassword), Qt::Key_Escape);
    });
    EXPECT_EQ(m_dialog->DoModal(), kIdCancel);
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

}  // namespace nb_signature_dialog_test
