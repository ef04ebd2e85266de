// The issue workflow's edit session (load for edit or view, the workflow
// dialog, save or cancel) and the workflow graph drawn on the server.

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/reports/report_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_definition.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"

namespace nb_doc_workflow {

constexpr char kIssueWindowOpen[] =
    "You cannot configure the workflow because the Add/View/Edit %DFUP_L% window is open. Do "
    "you want to view the configured workflow?";
constexpr char kOthersLoggedIn[] =
    "You cannot configure the workflow because other users are logged in to Nimbra Pro. Do you "
    "want to view the configured workflow?";

}  // namespace nb_doc_workflow

using namespace nb_doc_workflow;

std::unique_ptr<CDefectWorkflowEditObj> CDBDoc::LoadEditWorkflow(bool* canEdit,
                                                                 std::unique_ptr<CRecordLock>* lock,
                                                                 int32_t mode) {
    if (canEdit != nullptr) {
        *canEdit = false;
    }
    if (lock != nullptr) {
        lock->reset();
    }
    CNBRequestLoadEditWorkflow request;
    request.m_nRecordType = kItemKindDefect;
    request.m_bViewOnly = mode == kItemModeView;
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestLoadEditWorkflowResp*>(response.get());
    if (answer == nullptr) {
        return nullptr;
    }
    if (canEdit != nullptr) {
        *canEdit = answer->m_bExclusive;
    }
    if (lock != nullptr) {
        *lock = answer->m_lock.Release();
    }
    return answer->m_workflow.Release();
}

void CDBDoc::CancelEditWorkflow() {
    CNBRequestCancelEditWorkflow request;
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

bool CDBDoc::SaveEditWorkflow(const CDefectWorkflowEditObj& workflow) {
    CNBRequestSaveEditWorkflow request;
    request.m_nRecordType = kItemKindDefect;
    request.m_workflow.Lend(&workflow);
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestSaveEditWorkflowResp*>(response.get());
    if (answer == nullptr || answer->GetStatus() != 0) {
        return false;
    }
    if (std::unique_ptr<CDefectWorkflow> saved = answer->m_workflow.Release()) {
        SetWorkflow(std::move(saved));
    }
    return true;
}

void CDBDoc::ConfigureWorkflow() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_configWorkflowDlg) {
        return;
    }
    const bool issueWindowOpen =
        m_pWindowManager != nullptr && m_pWindowManager->CountItemWindows(kItemKindDefect) > 0;
    bool canEdit = false;
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CDefectWorkflowEditObj> workflow =
        LoadEditWorkflow(&canEdit, &lock, issueWindowOpen ? kItemModeView : kItemModeEdit);
    if (workflow == nullptr) {
        return;
    }
    bool saved = false;
    if (canEdit) {
        if (workflow->GetFieldDefinitions() == nullptr && m_pLookup != nullptr &&
            m_pLookup->GetFieldDefinitions() != nullptr) {
            // The event fields are checked against the issue fields.
            auto fields = std::make_unique<CNBFieldDefinitionListEditObj>();
            fields->CopyOwnerDefinitions(*m_pLookup->GetFieldDefinitions(), kItemKindDefect, 0);
            workflow->SetFieldDefinitions(std::move(fields));
        }
        saved = entries.m_configWorkflowDlg(*this, *workflow, true) && SaveEditWorkflow(*workflow);
    } else {
        CNBString question(issueWindowOpen ? kIssueWindowOpen : kOthersLoggedIn);
        ExpandDocFieldLabels(this, question);
        if (NBMessageBox(question, kMbOkCancel | kMbIconExclamation) == kIdOk) {
            entries.m_configWorkflowDlg(*this, *workflow, false);
        }
    }
    if (!saved) {
        // The server drops its editing copy (and the locks an edit took).
        CancelEditWorkflow();
    }
}

bool CDBDoc::RunWorkflowGraph(const char* options, CNBString& path, CNBString& message) {
    path.Empty();
    CNBRequestRunWorkflowGraph request;
    request.GetGraph() = options != nullptr ? options : "";
    std::unique_ptr<CNBRequest> response;
    // Quiet: the caller shows a refusal's text itself, with the error icon.
    const bool ok = SendRequest(&request, response, {}, 0, true);
    auto* answer = dynamic_cast<CNBRequestRunWorkflowGraphResp*>(response.get());
    if (answer != nullptr && message.IsEmpty()) {
        answer->CopyMessageTo(message);
    }
    if (!ok && message.IsEmpty() && m_pServer != nullptr && m_pServer->IsConnected()) {
        // A refusal without a text of its own still tells the person why.
        ReportBackendError();
    }
    return ok && answer != nullptr && FetchResultFile(answer->GetImageFile(), path);
}
