// The operation each configuration dialog signs for: the kind its signature
// carries to the server, and the operations that never ask for one. Offline:
// the window manager answers the signature and a backend keeps the signature
// of each request the dialogs send.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/config/admin/delete_defect_history_dlg.h"
#include "client/config/interchange/import_dlg.h"
#include "client/config/interchange/import_status.h"
#include "client/config/interchange/import_test_support.h"
#include "client/config/interchange/import_xml_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/mail/mail_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/users/user_messages.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "tests/client/helper_document_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_signed_operation_kinds_test {

// Runs the import and history deletion dialogs between two test doubles: a window manager that
// counts and grants signature requests, and a backend that notes the signature kind on each
// request it accepts. The fixture creates the application client first, then a project bound to
// that backend, and its helpers carry one operation from the opening of its dialog to the last
// request. The test clears both records, runs a case and compares them, so a signature asked for
// but not sent, or sent unasked, shows up.
class CSignatureCountingWindows : public CNBRecordingWindowManager {
public:
    using CNBRecordingWindowManager::CNBRecordingWindowManager;
    bool RequestElectronicSignature(CElectronicSignature&) override {
        ++m_nAsked;
        return true;
    }
    int32_t m_nAsked = 0;
};

// Keeps the operation kind of each sent signature (0: none went) and
// answers plainly; the document's other requests fail.
class CSignatureKeepingBackend : public CNBBackendServer {
public:
    bool IsConnected() const override { return true; }
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& = {}) override {
        // The request types keep their signature in different places, so the cast that succeeds
        // decides where it is read. User and customer imports match the last cast, leave the
        // pointer null and are recorded as 0.
        const CElectronicSignature* signature = nullptr;
        if (auto* issue = dynamic_cast<CNBRequestImportDefect*>(request)) {
            signature = issue->m_signature.Get();
        } else if (auto* xml = dynamic_cast<CNBRequestImportXMLFile*>(request)) {
            signature = xml->GetSignature();
        } else if (auto* history = dynamic_cast<CNBRequestDeleteDefectHistoryLog*>(request)) {
            signature = history->m_signature.Get();
        } else if (dynamic_cast<CNBRequestImportUserOrCustomer*>(request) == nullptr) {
            // Leaving here adds nothing to m_kinds, so unrelated requests cannot disturb the
            // expected lists.
            return false;
        }
        m_kinds.push_back(signature != nullptr ? signature->GetReservedB() : 0);
        response = std::make_unique<CNBRequestResponse>(*request);
        return true;
    }
    std::vector<int32_t> m_kinds;
};

void ClickControl(QWidget* dialog, int32_t id) {
    // The cast gives null both for a missing control and for one that is not a button; the
    // assertion then returns before the click.
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class SignedOperationKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The document's window manager comes from the application.
        m_pClient = std::make_unique<CNBRecordingWindowsClient<CSignatureCountingWindows>>(
            m_folder.Path("prefs"));
        m_pProject = nb_import_test::ImportProject(false, &m_backend);
        ASSERT_NE(m_pProject, nullptr);
        ASSERT_NE(m_pClient->m_pLists, nullptr);
        // The settings are reached through the class and not through one dialog, so without this
        // reset the choices of an earlier import would carry over.
        CImportDlg::SessionSettings() = CNBTemplateFileOptions{};
    }

    // The text import of two records of the kind, run to its end.
    void ImportText(int32_t kind) {
        const std::string path = m_folder.Path("records.txt");
        WriteWholeFile(path, "Ann\tone\r\nBo\ttwo\r\n");
        CImportDlg dialog(m_pProject.get());
        // The script has to be queued before NBRunModal, which returns only when the dialog is
        // done. It may hold dialog and path by reference because both outlive that call.
        m_runner.Queue([&](QDialog& shown) {
            dialog.SetRecordKind(kind);
            m_desktop.QueueFileName(QString::fromStdString(path));
            ClickControl(&shown, CImportDlg::kIdBrowse);
            // OK brings up the status dialog inside the running one, so its script must be waiting
            // before the click.
            m_runner.Queue([](QDialog& run) {
                static_cast<CImportStatus&>(run).RunImport();
                ClickControl(&run, CImportStatus::kIdClose);
            });
            ClickControl(&shown, kIdOk);
        });
        NBRunModal(dialog);
    }
    void ImportXml(bool validateOnly) {
        const std::string path = m_folder.Path("issues.xml");
        WriteWholeFile(path, "<a/>");
        CImportXMLDlg dialog(nullptr);
        dialog.SetDocument(m_pProject.get());
        // OnBrowse takes its answer from this queue, so the name goes in first.
        m_desktop.QueueFileName(QString::fromStdString(path));
        dialog.OnBrowse();
        dialog.Run(validateOnly);
    }
    void DeleteHistory() {
        CDeleteDefectHistoryDlg dialog(nullptr);
        dialog.SetDocument(m_pProject.get());
        // The confirmation is answered from the queue while OnDeleteForAll runs.
        m_pClient->m_boxes.QueueAnswer(kIdYes);
        dialog.OnDeleteForAll();
    }

    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    CNBScriptedModalRunner m_runner;
    CSignatureKeepingBackend m_backend;
    std::unique_ptr<CNBRecordingWindowsClient<CSignatureCountingWindows>> m_pClient;
    // Declared last and so destroyed first, while the backend it was given and the application
    // client still exist.
    std::unique_ptr<CDBDoc> m_pProject;
};

TEST_F(SignedOperationKindsTest, EachOperationSignsForItsOwnKindAndTheOthersNeverAsk) {
    // The kinds as the server reads them.
    struct Case {
        const char* name;
        std::function<void()> run;
        int32_t asked;
        // The kinds of the accepted requests in the order sent. The issue import asks once for two
        // records but signs both requests, hence {11, 11} beside one question; a validation still
        // sends its request, unsigned, hence {0}.
        std::vector<int32_t> sent;
    } cases[] = {
        {"history deletion", [&] { DeleteHistory(); }, 1, {8}},
        {"xml import", [&] { ImportXml(false); }, 1, {10}},
        {"xml validation", [&] { ImportXml(true); }, 0, {0}},
        {"text import of issues", [&] { ImportText(kItemKindDefect); }, 1, {11, 11}},
        {"text import of users", [&] { ImportText(kItemKindUser); }, 0, {0, 0}},
        {"text import of customers", [&] { ImportText(kItemKindCustomer); }, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so both records start empty or a case would be charged with
        // its predecessor's requests.
        m_backend.m_kinds.clear();
        m_pClient->m_pLists->m_nAsked = 0;
        c.run();
        EXPECT_EQ(m_pClient->m_pLists->m_nAsked, c.asked) << c.name;
        EXPECT_EQ(m_backend.m_kinds, c.sent) << c.name;
    }
}

}  // namespace nb_signed_operation_kinds_test
