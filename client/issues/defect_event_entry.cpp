// Entering one event on many issues: the relationship check, the link
// check, the event dialog, the new attachments' upload and the save. The
// issues change on the lists through the change lists that follow.

#include "client/issues/defect_event_entry.h"

#include <memory>

#include <QPointer>

#include "client/issues/defect_event_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/events/defect_event.h"
#include "model/fields/relational_field_record.h"
#include "model/items/file_attachment.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The one non-zero status of the relationship check that NBEnterEventOnIssues explains with a
// message of its own; on the others it just returns false.
constexpr int32_t kEntryParentsDiffer = 18;
constexpr char kEntryConflictHead[] =
    "The event cannot be entered. One or more fields in the\nselected %DFLP_L% contain values "
    "that result in a\nfield relationship conflict for this event.\n\nConflicting Fields:\n\n";
constexpr char kEntryConflictTail[] = "\nEnter the event for each %DFUS_L% individually.\n";
constexpr char kEntryLinkRefused[] =
    "The specified event is not valid for the selected items due to workflow restrictions set "
    "by item links.";

// The missing-file question, then each new file up; false when the person
// chose not to go on. A failed upload leaves the event without that file.
bool EntryUploadAttachments(CDBDoc& document, CDefectEvent& event) {
    CNBString question;
    CMissingAttachmentFileList missing;
    // A false answer means that files are missing and the question has been filled in. The second
    // button, No, is the default, and anything but Yes ends the entry before a file is removed or
    // uploaded.
    if (!event.ListMissingAttachmentFiles(question, &missing, 1)) {
        if (NBMessageBox(question, kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
            return false;
        }
        // Listed from the last to the first: the earlier indexes stay right.
        for (const CMissingAttachmentFile& entry : missing) {
            event.RemoveFileAttachmentAt(entry.attachmentIndex);
        }
    }
    // Indexes start at 1 and run downwards because a failed upload removes its entry. If number 2
    // of 3 is removed, the old number 3 moves to 2, but it has been handled already and the loop
    // goes on with 1.
    for (int32_t a = event.GetFileAttachmentCount(); a >= 1; --a) {
        CFileAttachment* attachment = event.GetFileAttachment(a);
        if (attachment == nullptr || !attachment->IsAwaitingUpload()) {
            continue;
        }
        if (!document.ArchiveFile(*attachment)) {
            event.RemoveFileAttachmentAt(a);
        }
    }
    return true;
}

}  // namespace

// The result works like two bits: 1 for opening forbidden, 2 for closing forbidden. With
// openAllowed false and closeAllowed true the first test fails and the second returns 1.
int32_t NBLinkRestrictionCode(bool openAllowed, bool closeAllowed) {
    if (openAllowed && closeAllowed) {
        return 0;
    }
    if (closeAllowed) {
        return 1;
    }
    if (openAllowed) {
        return 2;
    }
    return 3;
}

// The relationship and link checks run before the dialog, so nobody fills in an event that would
// be refused anyway. False covers a refusal, a cancelled dialog and a failed save alike, so the
// caller cannot tell them apart.
bool NBEnterEventOnIssues(CDBDoc& document, QWidget* parent, const CAdvDynamicArray& ids,
                          int32_t command, int32_t linkState,
                          const std::function<void(CAdvDynamicArray&)>& selectAgain) {
    const CDefectWorkflow* workflow = document.GetWorkflow();
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    if (events == nullptr || document.GetProjectOptions() == nullptr) {
        return false;
    }
    // Command 33080 looks up order 5. The cast lets a null through unchanged, so the test below
    // also catches an order that no event has.
    const auto* definition = static_cast<const CEventDefinition*>(
        events->FindByOrder(command - kDefectEventCommandFirst));
    if (definition == nullptr || definition->IsDeleted() || ids.GetCount() == 0) {
        return false;
    }
    // Filled by the relationship check and then lent to the dialog by pointer, so it has to be
    // declared before the dialog and outlive it.
    CParentFieldValuesList parentValues;
    const int32_t status = document.GetRelationalParentFieldValues(definition->GetRecordID(), &ids,
                                                                   kItemKindDefect, parentValues);
    if (status == kEntryParentsDiffer) {
        CNBString text(kEntryConflictHead);
        // Without a lookup the conflict is still reported, only without the field names.
        if (const CNBLookup* lookup = document.GetLookup()) {
            parentValues.AppendConflictLabels(text, *lookup);
        }
        text += kEntryConflictTail;
        LabelMessageBox(text.GetText(), kMbOk | kMbIconExclamation);
        return false;
    }
    if (status != 0) {
        return false;
    }
    // The dialog receives this adjusted code too, not the caller's linkState.
    const int32_t link = definition->IsInformational() ? 0 : linkState;
    if (!workflow->IsEventAllowedForLinkRestriction(definition, link)) {
        NBMessageBox(kEntryLinkRefused, kMbOk);
        return false;
    }
    // The dialog works on this event through a raw pointer. Ownership stays here, and declaring
    // the event first means it is destroyed after the dialog.
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinition(*definition);
    CDefectEventDlg dialog(parent);
    dialog.SetupDefectEvent(&document, kEventDlgAdd, workflow, link, event.get(), false, nullptr,
                            nullptr, &parentValues);
    // The modal loop handles other events, and the parent may be destroyed meanwhile; the QPointer
    // then turns null. A parent that was null from the start is no such sign, hence the extra
    // test.
    QPointer<QWidget> alive(parent);
    if (NBRunModal(dialog) != kIdOk || (parent != nullptr && alive.isNull())) {
        return false;
    }
    if (!EntryUploadAttachments(document, *event)) {
        return false;
    }
    // The selection is read after the question and the uploads, since both can take time in which
    // the list may change.
    CAdvDynamicArray selected(4);
    if (selectAgain) {
        selectAgain(selected);
    } else {
        selected.CopyFrom(ids);
    }
    CAdvDynamicArray targets(4);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        if (selected.GetValue(i) != -1) {
            targets.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(selected.GetValue(i))));
        }
    }
    if (targets.GetCount() == 0) {
        return false;
    }
    // The signature comes from the closed dialog, so the dialog object must live until the save.
    return document.SaveDefectAction(*event, &targets, &dialog.GetSignature());
}
