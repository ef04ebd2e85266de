#include "client/views/links/link_windows.h"

#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/views/links/config_link_definition_dlg.h"
#include "client/widgets/message_box.h"

void NBRegisterLinkWindows() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    entries.m_configLinkDefinitionDlg = [](CDBDoc& document, bool canEdit,
                                           CLinkDefinitionList& list) {
        CHVWinAppBase* app = NBGetAppBase();
        CConfigLinkDefinitionDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetData(&document,
                       canEdit ? CConfigLinkDefinitionDlg::kModeFull
                               : CConfigLinkDefinitionDlg::kModeRestricted,
                       &list);
        return dialog.DoModal() == kIdOk;
    };
}
