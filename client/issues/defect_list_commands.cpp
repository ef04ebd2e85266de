// The issue list's commands on its selection: merge, numbers, renumber,
// bulk change, reply to the submitters, a new link, the link diagram and
// one event on many issues.

#include <algorithm>

#include <QPointer>

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/diagram_link_dlg.h"
#include "client/issues/renumber_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/shell/manager/operation_signature.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_defect_list_commands {

// Runs the issue list's commands on the selected rows, from merging and numbering to replying and
// entering an event. A handler gathers the selected record ids, lets the user confirm, sign or
// fill in a dialog where the command asks for it, and then hands the ids to the document. A dialog
// or a server call can end with the window deleted, so handlers that go on using the window
// afterwards hold a QPointer to it and return once it is null. The rows on screen mostly change
// later, when the server's change list arrives, so a handler seldom touches them itself.
constexpr uint8_t kMergeConflicts = 24;

// Positions in the id arrays run from 1 to GetCount(), so loops over them start at 1 and the first
// id is IdAt(ids, 1).
int32_t IdAt(const CAdvDynamicArray& ids, uint32_t index) {
    return ids.GetValue(static_cast<ArrayIndexT>(index));
}

}  // namespace nb_defect_list_commands

using namespace nb_defect_list_commands;

// Callers put this last in their || chain. The short circuit then keeps the message from appearing
// when the document is missing or an earlier check has already refused the command.
bool CDefectListWindow::SelectedIdsOrSay(CAdvDynamicArray& ids, const char* none) {
    GetSelectedIds(ids);
    if (ids.GetCount() == 0) {
        LabelMessageBox(none, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

// An empty selection ends silently, a single issue gets a message, and two or more go on to the
// warning and the signature.
void CDefectListWindow::MergeSelected() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    if (document == nullptr || ids.GetCount() == 0) {
        return;
    }
    if (ids.GetCount() == 1) {
        LabelMessageBox("You must select two or more %DFLP_L% to merge.",
                        kMbOk | kMbIconExclamation);
        return;
    }
    // The message boxes and the signature step let other events run, and one of those may close
    // this window. The QPointer turns null then, so it is tested after each step before a member
    // is used again.
    QPointer<CDefectListWindow> self(this);
    if (LabelMessageBox("Warning! The selected %DFLP_L% will be merged into the lowest numbered "
                        "%DFLS_L%. The original %DFLP_L% will be deleted.",
                        kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    CElectronicSignature signature;
    const NBSignatureAnswer signed_ =
        NBSignForOperation(*document, signature, kSignedOperationMerge);
    if (self == nullptr || signed_ != NBSignatureAnswer::kSigned) {
        return;
    }
    // Stays -1 unless MergeDefects writes the id of the resulting issue. The test below relies on
    // that before it opens a window for it.
    int32_t merged = -1;
    const uint8_t status = document->MergeDefects(&ids, &merged, &signature);
    // Status 24 alone goes on to the question about conflicting fields; every other status,
    // success included, leaves here.
    if (self == nullptr || status != kMergeConflicts) {
        // Success and refusals both show through change lists, or not at all.
        return;
    }
    const int32_t answer = LabelMessageBox(
        "%DFUP_L% were successfully merged but one or more of the fields (e.g., %TYPE_L%) "
        "conflicted. Do you want to view the resulting %DFLS_L%?",
        kMbYesNo | kMbIconQuestion | kMbDefButton2);
    if (self == nullptr) {
        return;
    }
    if (answer == kIdYes && merged != -1) {
        // The array is built on the heap because its ownership passes to the item window through
        // release(). A local array would be gone while that window still used it.
        auto one = std::make_unique<CAdvDynamicArray>(4);
        one->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(merged)));
        document->OpenItemWindow(kItemKindDefect, kItemModeView, one.release(), 1, true, nullptr);
        return;
    }
    // Reached when the user declines to view the result, or when no id came back.
    Refresh();
}

void CDefectListWindow::OnAssignNumbers() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CAdvDynamicArray ids(4);
    if (document == nullptr || !NBPassListCommandGate() ||
        !SelectedIdsOrSay(ids, "Numbering will not occur since zero items were selected")) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    CElectronicSignature signature;
    const NBSignatureAnswer signed_ =
        NBSignForOperation(*document, signature, kSignedOperationAssignNumbers);
    if (self == nullptr || signed_ != NBSignatureAnswer::kSigned) {
        return;
    }
    // Nothing of the window is used after this call, so no further test of self is needed.
    document->NumberDefects(&ids, &signature);
}

void CDefectListWindow::OnRenumber() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CAdvDynamicArray ids(4);
    if (document == nullptr || !NBPassListCommandGate() ||
        !SelectedIdsOrSay(ids, "Renumbering will not occur since zero items were selected")) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    // The document proposes the first number to give out, and -1 means there is none, so the
    // dialog is not opened.
    const int32_t proposed = document->LoadRenumber();
    if (self == nullptr || proposed == -1) {
        return;
    }
    // The dialog starts from the proposed number, and whatever start holds when it closes goes to
    // RenumberDefects together with the signature.
    int32_t start = proposed;
    CElectronicSignature signature;
    if (!NBRunRenumberDefectsDlg(*document, this, start, signature) || self == nullptr) {
        return;
    }
    document->RenumberDefects(&ids, start, true, &signature);
}

// Works without a selection too: wanted is then an empty list, and the dialog opens as long as the
// document answers with an item list.
void CDefectListWindow::OnAddLink() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (document == nullptr || !entries.m_linkDlg) {
        return;
    }
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    CLinkedItemInfoList wanted;
    for (uint32_t i = 1; i <= ids.GetCount(); ++i) {
        wanted.Append(std::make_unique<CLinkedItemInfo>(kItemKindDefect, IdAt(ids, i)));
    }
    std::unique_ptr<CLinkedItemInfoList> index = document->RetrieveLinkedItemInfo(&wanted);
    if (index == nullptr) {
        return;
    }
    // The link has to be built from the item list before the next call moves that list into the
    // dialog; the other order would read a null pointer.
    auto link = std::make_unique<CLink>(*index);
    // The list learns of the new link through the server's change list.
    entries.m_linkDlg(*document, 0, std::move(link), std::move(index), false);
}

// A diagram starts from one issue, so an empty or a multiple selection does nothing.
void CDefectListWindow::OnDiagramLinks() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    if (document == nullptr || ids.GetCount() != 1) {
        return;
    }
    NBShowLinkDiagram(*document, this, kItemKindDefect, IdAt(ids, 1));
}

void CDefectListWindow::OnBulkChange() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CAdvDynamicArray ids(4);
    if (document == nullptr ||
        !SelectedIdsOrSay(ids, "You must select at least one %DFUS_L% to change.")) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    if (!NBRunBulkChange(*document, ids, this) || self == nullptr) {
        return;
    }
    // The refill empties the selection and the ids come back: the menus
    // and the toolbar follow once.
    HoldSelectionState(true);
    // The hold taken above must be released on every path on which the window survives. If the
    // window is gone its counter is gone too, so the early return below owes nothing.
    Refresh();
    if (self == nullptr) {
        return;
    }
    // After a forced logoff or a lost connection the earlier rows are not selected again, but the
    // hold is still released below.
    if (!NBIsLogoffForced() && !document->IsConnectionLost()) {
        if (CRecordListView* list = GetListControl()) {
            list->SelectRecordIds(&ids, false);
        }
    }
    if (self != nullptr) {
        HoldSelectionState(false);
    }
}

// Collects the recipients, subject and quoted text for one mail to the submitters of all selected
// issues. Issues that cannot be loaded are passed over, and an empty draft comes back when there
// is no lookup or no selection.
CDefectListWindow::ReplyDraft CDefectListWindow::BuildReplyDraft() {
    ReplyDraft draft;
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    if (lookup == nullptr || ids.GetCount() == 0) {
        return draft;
    }
    QPointer<CDefectListWindow> self(this);
    for (uint32_t i = 1; i <= ids.GetCount(); ++i) {
        auto* issue = dynamic_cast<CDefect*>(
            document->GetItem(kItemKindDefect, IdAt(ids, i), kItemModeView, nullptr));
        // Loading an issue may end with the window deleted. The empty draft returned here cannot
        // be told from a real one, so the caller tests its own QPointer as well.
        if (self == nullptr) {
            return {};
        }
        if (issue == nullptr) {
            continue;
        }
        const int32_t count = issue->GetReportedByCount();
        for (int32_t at = 1; at <= count; ++at) {
            const CReportedByRecord* report = issue->GetReportedByRecord(at);
            const int32_t submitter = report != nullptr ? report->GetFoundByID() : -1;
            // A missing report record was mapped to -1 above, so it is skipped together with a
            // submitter id of 0.
            if (submitter == -1 || submitter == 0) {
                continue;
            }
            const CUserBase* user = lookup->FindUser(submitter);
            if (user == nullptr || !user->CanReceiveEmail(false)) {
                continue;
            }
            // Keeps each submitter once, in the order first met: reports by 7, 9 and 7 give 7, 9.
            if (std::find(draft.recipients.begin(), draft.recipients.end(), submitter) ==
                draft.recipients.end()) {
                draft.recipients.push_back(submitter);
            }
        }
        // The first issue that loads names the mail. The ", etc." depends on the number of
        // selected ids, so it is added even if the others fail to load.
        if (draft.subject.empty()) {
            draft.subject = std::string("Re: ") + issue->GetSummary().GetText();
            if (ids.GetCount() > 1) {
                draft.subject += ", etc.";
            }
        }
        // Recipients come from every report of the issue, but only the first report's description
        // is quoted.
        const CReportedByRecord* first = count > 0 ? issue->GetReportedByRecord(1) : nullptr;
        if (first != nullptr && !first->GetDescription().IsEmpty()) {
            draft.body += NBQuoteForReply(first->GetDescription().GetText());
        }
    }
    return draft;
}

void CDefectListWindow::OnReplyToSubmitter() {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    if (document == nullptr || document->GetLookup() == nullptr || GetSelectedCount() == 0) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    const ReplyDraft draft = BuildReplyDraft();
    if (self == nullptr) {
        return;
    }
    // Having no recipients is no reason to stop: the dialog still opens after the message, so that
    // the user can add them by hand.
    if (draft.recipients.empty()) {
        LabelMessageBox(
            "The selected %DFLS_L% does not have any submitters that can receive email.  You "
            "will have to manually add recipients.",
            kMbOk | kMbIconExclamation);
    }
    CAdvDynamicArray recipients(4);
    for (const int32_t id : draft.recipients) {
        recipients.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    CSendMailDlg dialog(this);
    dialog.SetTarget(document, &recipients);
    dialog.SetSubject(draft.subject.c_str());
    dialog.SetMessage(draft.body.c_str());
    if (dialog.DoModal() != kIdOk || self == nullptr) {
        return;
    }
    document->SendEmail(&recipients, dialog.GetSubject(), dialog.GetMessage());
}

// The selection flags are the AND over all selected rows, so each of the two rights counts only if
// every row has it. Informational events are not restricted and give 0.
int32_t CDefectListWindow::GetLinkStateFor(const CEventDefinition& event) const {
    if (event.IsInformational()) {
        return 0;
    }
    return NBLinkRestrictionCode((m_nSelectionFlags & kIssueRowMayOpen) != 0,
                                 (m_nSelectionFlags & kIssueRowMayClose) != 0);
}

// The command id carries the event's order, not its record id: kFirstEventCommand + 2 means the
// event of order 2.
void CDefectListWindow::OnEventCommand(int32_t id) {
    CDBDoc* document = dynamic_cast<CDBDoc*>(m_pDocument);
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    if (workflow == nullptr || document->GetProjectOptions() == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    const CEventDefinitionList* events = workflow->GetEventList();
    const auto* definition =
        events != nullptr
            ? static_cast<const CEventDefinition*>(events->FindByOrder(id - kFirstEventCommand))
            : nullptr;
    if (definition == nullptr || ids.GetCount() == 0) {
        return;
    }
    // The checks, the dialog, the uploads and the save; the issues change
    // through change lists.
    // Change lists may take rows away while the dialog is open.
    QPointer<CDefectListWindow> alive(this);
    // The callback reads the selection afresh when asked, since rows may have gone in the
    // meantime. If the window itself has gone, the array is left as it was passed.
    NBEnterEventOnIssues(*document, this, ids, id, GetLinkStateFor(*definition),
                         [alive](CAdvDynamicArray& again) {
                             if (alive != nullptr) {
                                 alive->GetSelectedIds(again);
                             }
                         });
}
