/*
 * Fills the client's dialog table with functions that open the link dialogs, so callers need the
 * table and not the dialog classes. Each function builds its dialog on the stack, hands it the
 * data and runs it modally, so the dialog is gone when the call returns. The registration has to
 * run before a caller uses these entries.
 */
#include "client/views/links/link_windows.h"

#include <memory>

#include <QApplication>

#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/views/links/config_link_definition_dlg.h"
#include "client/views/links/link_view_dlg.h"
#include "client/widgets/message_box.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"

void NBRegisterLinkWindows() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    entries.m_configLinkDefinitionDlg = [](CDBDoc& document, bool canEdit,
                                           CLinkDefinitionList& list) {
        CHVWinAppBase* app = NBGetAppBase();
        // Without an application object the dialog simply has no parent.
        CConfigLinkDefinitionDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetData(&document,
                       canEdit ? CConfigLinkDefinitionDlg::kModeFull
                               : CConfigLinkDefinitionDlg::kModeRestricted,
                       &list);
        return dialog.DoModal() == kIdOk;
    };
    entries.m_linkDlg = [](CDBDoc& document, int32_t mode, std::unique_ptr<CLink> link,
                           std::unique_ptr<CLinkedItemInfoList> index, bool showNote) {
        CLinkViewDlg dialog(QApplication::activeWindow());
        // Adding starts from the index alone: a link passed in this mode is not used and is
        // destroyed when the call ends.
        if (mode == kLinkDlgAdd) {
            dialog.SetLink(&document, std::move(index), showNote);
        } else {
            dialog.SetData(&document, mode, std::move(link), std::move(index), showNote);
        }
        return dialog.DoModal() == kIdOk;
    };
    // Add Link of the main menu: a new link of the record, or without items.
    entries.m_linkViewDlg = [](CDBDoc& document, CItemToZaziz* record) {
        auto index = std::make_unique<CLinkedItemInfoList>();
        // Without a record the index stays empty, and the dialog opens on a link with no items.
        if (record != nullptr) {
            auto entry = std::make_unique<CLinkedItemInfo>();
            record->GetLinkedItemInfo(*entry, document.GetLookup());
            index->Append(std::move(entry));
        }
        CLinkViewDlg dialog(QApplication::activeWindow());
        dialog.SetLink(&document, std::move(index), false);
        dialog.DoModal();
    };
}
