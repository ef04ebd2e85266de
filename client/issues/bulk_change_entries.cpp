// The bulk change as the issue list runs it, and the dialog entries through
// which the document reaches these dialogs.

#include <memory>

#include "client/issues/bulk_change_messages.h"
#include "client/issues/bulk_change_sheet.h"
#include "client/issues/find_defect_dlg.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/bulk/bulk_field_change.h"

// Returns true once the change has been handed to the document, and false for an empty selection,
// where no sheet is opened, or for a sheet closed without OK.
bool NBRunBulkChange(CDBDoc& document, const CAdvDynamicArray& ids, QWidget* parent) {
    if (ids.GetCount() == 0) {
        return false;
    }
    BulkChangeSheet sheet(parent);
    sheet.SetDocument(&document);
    if (sheet.DoModal() != kIdOk) {
        return false;
    }
    // The document takes over the change itself, while the ids and the signature are passed by
    // address, so the sheet that holds the signature has to live through this call.
    document.SaveBulkFieldChanges(sheet.TakeBulkFieldChange(), &ids, &sheet.GetSignature());
    return true;
}

void NBRegisterBulkDialogEntries() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    entries.m_findDefectDlg = &NBRunFindDefectDlg;
    entries.m_gotoDefectNumberDlg = &NBRunGotoDefectNumberDlg;
    entries.m_bulkChangeMessages = [](CDBDoc&, const char* text) {
        CHVWinAppBase* app = NBGetAppBase();
        // Without an application object the dialog runs with no parent.
        CBulkChangeMessages messages(app != nullptr ? app->GetMDIClientArea() : nullptr);
        messages.SetText(CNBString(text));
        NBRunModal(messages);
    };
}
