// The window manager's signature step against a scripted peer (the issue
// server does not serve the check yet): cancelled, accepted, locked out,
// not required, no audit trail.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QLineEdit>
#include <QPushButton>

#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/signature_peer_answers.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box.h"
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

namespace nb_manager_signature_test {

using Reply = CNBScriptedPeer::Reply;
using Dialog = CElectronicSignatureDialog;

constexpr const char* kRight = kNBSignaturePassword;
constexpr const char* kServersText = kNBSignatureServersText;

// The defaults make Open({}) a project that asks for a signature and allows two attempts.
struct Project {
    bool audit = true;
    bool required = true;
    int32_t maxAttempts = 2;
};

// Logs on with the project's options and accepts the password "right".
CNBScriptedPeer::Script Peer(Project project) {
    // The options are captured by value, because the script runs long after Peer has returned.
    return [project](CNBRequest& request, const CNBScriptedPeer::Note& note) -> Reply {
        if (request.GetType() == kMsgTypeConnect) {
            return NBPeerConnectAnswer(request);
        }
        if (request.GetType() == kMsgTypeLogon) {
            auto answer = std::make_unique<CNBRequestLogonResp>(request);
            answer->m_nUserId = 4;
            answer->m_lookup.Make();
            CNBDbOptions& options = answer->m_options.Make();
            NBSetSignatureOptions(options, project.audit, project.required, project.maxAttempts);
            answer->m_displaySettings.Make();
            answer->m_deniedCommands.Make(4);
            return NBPeerReply(std::move(answer));
        }
        if (request.GetType() != kMsgTypeValidateSignature) {
            return {};
        }
        note(dynamic_cast<CNBRequestValidateSignature&>(request).m_strPassword.GetText());
        // The year given here is the one the accepted test expects back in the signature's date.
        return NBPeerSignatureAnswer(request, 2024);
    };
}

class ManagerSignatureTest : public ::testing::Test {
protected:
    // The manager works on the client's document, so it goes before the client; the peer stops
    // once its client is gone.
    void TearDown() override {
        m_manager.reset();
        m_client.reset();
        m_peer.Stop();
    }
    // The order is fixed: the peer must have a port before the client can connect, and the manager
    // is built on the document the client holds.
    void Open(Project project) {
        ASSERT_TRUE(m_peer.Start(Peer(project)));
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret"))
            << m_client->Failure();
        m_manager = std::make_unique<CNBWindowManager>(m_client->GetDBDoc());
    }
    // A prompt answered with the password and OK.
    void Sign(const char* password) {
        // Answers are queued before the request, since the modal prompt blocks until it is
        // answered. One entry serves one attempt, so a wrong password followed by the right one
        // takes two.
        m_runner.Queue([password](QDialog& dialog) {
            qobject_cast<QLineEdit*>(NBFindControl(&dialog, Dialog::kIdPassword))
                ->setText(QString::fromLatin1(password));
            qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdOk))->click();
        });
    }
    // Counted at the peer, so a prompt that was cancelled before any check adds nothing.
    int ChecksSent() const {
        int checks = 0;
        for (const int32_t type : m_peer.ReceivedTypes()) {
            checks += type == kMsgTypeValidateSignature ? 1 : 0;
        }
        return checks;
    }

    // Declared first and therefore destroyed last, after the client that was given this folder.
    NBTempFolder m_prefs;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBHeadlessClient> m_client;
    std::unique_ptr<CNBWindowManager> m_manager;
    CNBScriptedModalRunner m_runner;
};

TEST_F(ManagerSignatureTest, CancelledAnswersFalseAndSignsNothing) {
    Open({});
    m_runner.Queue([](QDialog& dialog) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdCancel))->click();
    });
    CElectronicSignature signature;
    EXPECT_FALSE(m_manager->RequestElectronicSignature(signature));
    // A cancel returns before the step reaches the completion flag.
    EXPECT_EQ(signature.GetCompletionFlag(), 0);
    EXPECT_EQ(ChecksSent(), 0);
}

// The server's signature is copied with its time; a failed attempt before
// it no longer counts afterwards.
TEST_F(ManagerSignatureTest, AcceptedSignatureIsCopiedAndCompleted) {
    Open({true, true, 3});
    Sign("wrong");
    Sign(kRight);
    CElectronicSignature signature;
    EXPECT_TRUE(m_manager->RequestElectronicSignature(signature));
    EXPECT_EQ(std::string(signature.GetSignatureText().GetText()), kServersText);
    EXPECT_EQ(signature.GetDateSigned().GetYear(), 2024);
    EXPECT_EQ(signature.GetCompletionFlag(), 1);
    EXPECT_FALSE(NBIsLogoffForced());
    // One check for the wrong password and one for the right one.
    EXPECT_EQ(ChecksSent(), 2);
    // Two more wrong ones do not reach the limit of three.
    Sign("wrong");
    Sign("wrong");
    Sign(kRight);
    CElectronicSignature second;
    // Had the failure of the first request been kept, this would be 1 + 2 = 3 attempts and a
    // lock-out. The accepted signature set the count back to 0, so it only reaches 2 before the
    // right password.
    EXPECT_TRUE(m_manager->RequestElectronicSignature(second));
    EXPECT_FALSE(NBIsLogoffForced());
}

TEST_F(ManagerSignatureTest, LockOutMarksTheSessionForAForcedLogoff) {
    Open({true, true, 2});
    Sign("wrong");
    Sign("wrong");
    CElectronicSignature signature;
    EXPECT_TRUE(m_manager->RequestElectronicSignature(signature));
    EXPECT_EQ(m_client->m_boxes.Texts().back(), Dialog::kAttemptsExceeded);
    EXPECT_TRUE(NBIsLogoffForced());
    // The step calls MarkLoggingOff on the document, which then reports its connection as lost.
    EXPECT_TRUE(m_client->GetDBDoc()->IsConnectionLost());
    // The answer above was true, so this flag and the forced-logoff flag are what tell a lock-out
    // from a signature.
    EXPECT_EQ(signature.GetCompletionFlag(), 0);
    EXPECT_TRUE(signature.GetSignatureText().IsEmpty());
}

// Without required signatures the time is stamped; without the audit trail
// nothing but the completion flag.
TEST_F(ManagerSignatureTest, NotRequiredStampsTheTime) {
    // The attempt limit plays no part here, because the dialog is never run.
    Open({true, false, 2});
    CElectronicSignature signature;
    EXPECT_TRUE(m_manager->RequestElectronicSignature(signature));
    EXPECT_TRUE(signature.GetDateSigned().IsSet());
    EXPECT_EQ(signature.GetCompletionFlag(), 1);
    EXPECT_EQ(ChecksSent(), 0);
    // No title recorded means that no modal dialog came up at all.
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(ManagerSignatureTest, WithoutAnAuditTrailNothingIsAsked) {
    // Signatures are marked as required here, but the audit trail is tested first and the
    // requirement is never looked at.
    Open({false, true, 2});
    CElectronicSignature signature;
    EXPECT_TRUE(m_manager->RequestElectronicSignature(signature));
    EXPECT_FALSE(signature.GetDateSigned().IsSet());
    EXPECT_EQ(signature.GetCompletionFlag(), 1);
    EXPECT_TRUE(m_runner.Titles().empty());
}

}  // namespace nb_manager_signature_test
