// The issue window's save on a project that requires electronic
// signatures, against a scripted peer (the issue server does not serve the
// signature check yet): a cancelled prompt sends no save and keeps the
// window, an accepted one saves the issue carrying the server's signature,
// and a save the peer refuses as locked elsewhere keeps the window, its
// input and, in an edit window, the lock it holds.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/signature_peer_answers.h"
#include "client/widgets/control_id.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/items/item_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_defect_view_signature_test {

using Reply = CNBScriptedPeer::Reply;

constexpr const char* kRight = kNBSignaturePassword;
constexpr const char* kServersText = kNBSignatureServersText;
constexpr char kRefused[] = "Refused change";
// Files over this many bytes are refused as the server refuses a file over
// its limit.
constexpr int32_t kUploadLimit = 100;
constexpr char kTooLarge[] =
    "The file is too large to attach. The server accepts files up to 1 MB.";
constexpr int32_t kStoredId = 42;

// Logs on to the test project with signatures required, accepts the
// password "right", and notes the signature each saved issue carries.
Reply Answer(CNBRequest& request, const CNBScriptedPeer::Note& note) {
    if (request.GetType() == kMsgTypeConnect) {
        return NBPeerConnectAnswer(request);
    }
    if (request.GetType() == kMsgTypeLogon) {
        return NBPeerTestProjectLogon(
            request, [](CNBDbOptions& options) { NBSetSignatureOptions(options, true, true, 2); });
    }
    if (request.GetType() == kMsgTypeValidateSignature) {
        return NBPeerSignatureAnswer(request, 2026);
    }
    if (request.GetType() == kMsgTypeGetItemToZaziz) {
        // The stored issue, without a lock: the asking window holds it.
        auto answer = std::make_unique<CNBRequestGetItemToZazizResp>(request);
        answer->m_nRecordKind = kItemKindDefect;
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(kStoredId);
        issue->SetDefectNum(kStoredId);
        issue->SetSummary(kRefused);
        issue->SetTypeID(1);
        issue->SetEnteredByID(1);
        auto report = std::make_unique<CReportedByRecord>();
        report->SetFoundByID(1);
        issue->AddReportedByRecord(std::move(report), true);
        answer->m_item.Own(std::move(issue));
        return NBPeerReply(std::move(answer));
    }
    if (request.GetType() == kMsgTypeArchiveFile) {
        auto& upload = static_cast<CNBRequestArchiveFile&>(request);
        const int32_t bytes = upload.GetTransfer().GetByteCount();
        note("bytes " + std::to_string(bytes));
        if (bytes > kUploadLimit) {
            auto answer = std::make_unique<CNBRequestResponse>(request);
            answer->SetStatus(16);
            answer->SetMessageText(kTooLarge);
            return NBPeerReply(std::move(answer));
        }
        auto answer = std::make_unique<CNBRequestArchiveFileResp>(request);
        answer->GetArchiveName() = ("0000000" + std::to_string(bytes) + ".dat").c_str();
        return NBPeerReply(std::move(answer));
    }
    if (request.GetType() == kMsgTypeSaveItemToZaziz) {
        const auto* issue = dynamic_cast<const CDefect*>(
            static_cast<CNBRequestSaveItemToZaziz&>(request).m_item.Get());
        if (issue != nullptr && issue->GetReportedByCount() > 0) {
            const CReportedByRecord* record = issue->GetReportedByRecord(1);
            std::string files = "files";
            for (int32_t i = 1; i <= record->GetFileAttachmentCount(); ++i) {
                files += " ";
                files += record->GetFileAttachment(i)->GetArchiveFile().GetText();
            }
            if (record->GetFileAttachmentCount() > 0) {
                note(files);
            }
        }
        const CElectronicSignature* signature =
            issue != nullptr ? issue->GetElectronicSignature() : nullptr;
        note(signature != nullptr ? signature->GetSignatureText().GetText() : "unsigned");
        // An issue of this summary is refused as another session's lock.
        if (issue != nullptr && std::string(issue->GetSummary().GetText()) == kRefused) {
            auto answer = std::make_unique<CNBRequestResponse>(request);
            answer->SetStatus(22);
            answer->SetMessageText("Record was locked.");
            return NBPeerReply(std::move(answer));
        }
    }
    return {};
}

class DefectViewSignatureTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ShowFrame(1000, 800);
        NBGetWindowFactory().Clear();
        NBRegisterIssueWindows();
        ASSERT_TRUE(m_peer.Start(Answer));
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret"))
            << m_client->Failure();
    }
    void TearDown() override {
        NBSetLogoffForced(false);
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client.reset();
        m_peer.Stop();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // An add window that closes after its add, on a prepared issue with
    // the files given attached to its first report.
    CDefectViewWindow* OpenAdd(const char* summary = "Signed change",
                               const std::vector<std::string>& files = {}) {
        std::unique_ptr<CItemToZaziz> made = m_client->GetDBDoc()->CreateNewItem(kItemKindDefect);
        m_prepared.reset(dynamic_cast<CDefect*>(made.release()));
        m_prepared->SetSummary(summary);
        m_prepared->SetTypeID(1);  // the project requires a type
        if (m_prepared->GetReportedByCount() == 0) {
            m_prepared->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
        }
        for (const std::string& path : files) {
            auto attachment = std::make_unique<CFileAttachment>();
            attachment->SetLocalPath(path.c_str());
            m_prepared->GetReportedByRecord(1)->AddFileAttachment(std::move(attachment));
        }
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        dynamic_cast<CNBWindowManager&>(*m_client->GetDBDoc()->GetWindowManager())
            .OpenItemWindow(kItemKindDefect, kItemModeAddOnce, m_prepared.get(), nullptr, 1, false,
                            nullptr);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                return dynamic_cast<CDefectViewWindow*>(window);
            }
        }
        return nullptr;
    }

    // What the peer noted about the saves it was sent.
    std::vector<std::string> Saves() const {
        const std::vector<std::string> lines = m_peer.Received();
        const std::string type = std::to_string(kMsgTypeSaveItemToZaziz);
        std::vector<std::string> saves;
        for (size_t at = 0; at < lines.size(); ++at) {
            if (lines[at] == type) {
                saves.push_back(at + 1 < lines.size() ? lines[at + 1] : "");
            }
        }
        return saves;
    }

    // A prompt answered with the right password and OK.
    void Sign() {
        m_runner.Queue([](QDialog& dialog) {
            qobject_cast<QLineEdit*>(
                NBFindControl(&dialog, CElectronicSignatureDialog::kIdPassword))
                ->setText(QString::fromLatin1(kRight));
            qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdOk))->click();
        });
    }

    NBTempFolder m_prefs;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBWindowManagerClient> m_client;
    std::unique_ptr<CDefect> m_prepared;
    CNBScriptedModalRunner m_runner;
};

TEST_F(DefectViewSignatureTest, ACancelledSignatureSendsNoSaveAndKeepsTheWindow) {
    CDefectViewWindow* window = OpenAdd();
    ASSERT_NE(window, nullptr);
    m_runner.Queue([](QDialog& dialog) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdCancel))->click();
    });
    EXPECT_FALSE(window->View().SaveRecord());
    EXPECT_EQ(m_runner.Titles().size(), 1U);
    EXPECT_TRUE(m_client->m_boxes.Texts().empty())
        << testing::PrintToString(m_client->m_boxes.Texts());
    EXPECT_TRUE(Saves().empty()) << testing::PrintToString(m_peer.Received());
    EXPECT_TRUE(m_pArea->subWindowList().contains(window));
    EXPECT_EQ(window->View().GetDefect()->GetElectronicSignature(), nullptr);
}

TEST_F(DefectViewSignatureTest, AnAcceptedSignatureTravelsWithTheSavedIssue) {
    CDefectViewWindow* window = OpenAdd();
    ASSERT_NE(window, nullptr);
    Sign();
    EXPECT_TRUE(window->View().SaveRecord()) << testing::PrintToString(m_client->m_boxes.Texts());
    EXPECT_EQ(Saves(), (std::vector<std::string>{std::string("> ") + kServersText}))
        << testing::PrintToString(m_peer.Received());
}

// The server refuses the save as locked elsewhere: the refusal is shown and
// the window stays with what was typed, still unsaved, and holds no lock it
// did not have.
TEST_F(DefectViewSignatureTest, ASaveTheServerRefusesKeepsTheWindowAndItsInput) {
    CDefectViewWindow* window = OpenAdd(kRefused);
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    Sign();
    EXPECT_FALSE(view.SaveRecord());
    EXPECT_EQ(Saves(), (std::vector<std::string>{std::string("> ") + kServersText}));
    EXPECT_TRUE(m_pArea->subWindowList().contains(window));
    EXPECT_STREQ(view.GetDefect()->GetSummary().GetText(), kRefused);
    EXPECT_EQ(view.GetRecordId(), -1);
    EXPECT_FALSE(view.IsHoldingLock());
    EXPECT_FALSE(view.IsSaved());
    EXPECT_EQ(m_client->m_boxes.Texts(),
              (std::vector<std::string>{"Could not obtain record lock.  Record was locked."}));
}

// One of three files refused by the server: its text is shown, that file
// leaves the issue, and the save goes on with the other two.
TEST_F(DefectViewSignatureTest, ARefusedUploadOfThreeSavesTheIssueWithTheOtherTwo) {
    std::vector<std::string> files;
    for (const auto& [name, bytes] :
         {std::pair{"a.log", 10}, std::pair{"big.bin", 500}, std::pair{"c.txt", 20}}) {
        files.push_back(m_prefs.Path(name));
        std::ofstream(files.back(), std::ios::binary) << std::string(bytes, 'x');
    }
    CDefectViewWindow* window = OpenAdd("Three files", files);
    ASSERT_NE(window, nullptr);
    Sign();
    EXPECT_TRUE(window->View().SaveRecord()) << testing::PrintToString(m_client->m_boxes.Texts());
    const std::vector<std::string> shown = m_client->m_boxes.Texts();
    ASSERT_EQ(shown.size(), 1U) << testing::PrintToString(shown);
    EXPECT_NE(shown[0].find(kTooLarge), std::string::npos) << shown[0];
    const std::vector<std::string> lines = m_peer.Received();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "> files 000000010.dat 000000020.dat"),
              lines.end())
        << testing::PrintToString(lines);
}

// An edit window's refused save keeps the lock it holds: nothing gives it
// back, and the typed summary stays.
TEST_F(DefectViewSignatureTest, ARefusedSaveInAnEditWindowKeepsItsLockAndInput) {
    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    auto* ids = new CAdvDynamicArray(4);
    ids->AppendItem(kStoredId);
    m_client->GetDBDoc()->OpenItemWindow(kItemKindDefect, kItemModeEdit, ids, 1, true, nullptr);
    CDefectViewWindow* window = nullptr;
    for (QMdiSubWindow* opened : m_pArea->subWindowList()) {
        if (!before.contains(opened)) {
            window = dynamic_cast<CDefectViewWindow*>(opened);
        }
    }
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    ASSERT_TRUE(view.IsHoldingLock());
    Sign();
    EXPECT_FALSE(view.SaveRecord());
    EXPECT_EQ(Saves(), (std::vector<std::string>{std::string("> ") + kServersText}));
    EXPECT_EQ(m_client->m_boxes.Texts(),
              (std::vector<std::string>{"Could not obtain record lock.  Record was locked."}));
    EXPECT_TRUE(m_pArea->subWindowList().contains(window));
    EXPECT_TRUE(view.IsHoldingLock());
    EXPECT_FALSE(view.IsSaved());
    EXPECT_STREQ(view.GetDefect()->GetSummary().GetText(), kRefused);
    const std::vector<int32_t> types = m_peer.ReceivedTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 67), 0);  // no unlock
}

// The attempts run out at the save: nothing is saved, the edit lock goes
// back and the session is logged off.
TEST_F(DefectViewSignatureTest, SignatureAttemptsRunOutSendNoSaveAndGiveTheLockBack) {
    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    auto* ids = new CAdvDynamicArray(4);
    ids->AppendItem(kStoredId);
    m_client->GetDBDoc()->OpenItemWindow(kItemKindDefect, kItemModeEdit, ids, 1, true, nullptr);
    CDefectViewWindow* window = nullptr;
    for (QMdiSubWindow* opened : m_pArea->subWindowList()) {
        if (!before.contains(opened)) {
            window = dynamic_cast<CDefectViewWindow*>(opened);
        }
    }
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->View().IsHoldingLock());
    for (int i = 0; i < 2; ++i) {
        m_runner.Queue([](QDialog& dialog) {
            qobject_cast<QLineEdit*>(
                NBFindControl(&dialog, CElectronicSignatureDialog::kIdPassword))
                ->setText(QStringLiteral("wrong"));
            qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdOk))->click();
        });
    }
    EXPECT_FALSE(window->View().SaveRecord());
    EXPECT_TRUE(Saves().empty()) << testing::PrintToString(m_peer.Received());
    const std::vector<int32_t> types = m_peer.ReceivedTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 67), 1);  // the unlock
    EXPECT_NE(std::find(m_client->m_events.begin(), m_client->m_events.end(), "force logoff"),
              m_client->m_events.end());
}

}  // namespace nb_defect_view_signature_test
