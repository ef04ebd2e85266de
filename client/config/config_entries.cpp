#include "client/config/config_entries.h"

#include "client/config/fields/setup_item_list_dialog.h"
#include "client/config/labels/edit_field_labels_dlg.h"
#include "client/config/required/required_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"

void NBRegisterConfigDialogEntries() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    entries.m_requiredDlg = [](CDBDoc& document) {
        CRequiredDlg dialog(&document);
        dialog.DoModal();
    };
    entries.m_editFieldLabelsDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CEditFieldLabelsDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_setupItemListDialog = [](CDBDoc& document, int32_t listKind) {
        CHVWinAppBase* app = NBGetAppBase();
        CSetupItemListDialog dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document, listKind);
        dialog.DoModal();
    };
}
