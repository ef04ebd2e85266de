/*
 * Fills the tables from which the shell makes the client's windows, mostly by calling each group's
 * own registration routine. The full routine calls the smaller one after the issue windows and the
 * issue list are registered, which keeps the order the header describes. No window is created
 * here; the creators run later, on demand.
 */
#include "client/views/view_windows.h"

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/customer_list_window.h"
#include "client/issues/customer_view_window.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/filter_view.h"
#include "client/reports/item_report_body.h"
#include "client/reports/release_notes_dlg.h"
#include "client/reports/report_missing_stylesheet_dlg.h"
#include "client/reports/report_view.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/groups/group_windows.h"
#include "client/views/links/link_windows.h"
#include "client/views/tasks/task_list_window.h"
#include "client/views/test_configs/test_config_windows.h"
#include "client/views/users/user_list_window.h"

void NBRegisterViewWindows() {
    NBRegisterUserWindows();
    NBRegisterGroupWindows();
    NBRegisterLinkWindows();
    NBRegisterTestConfigWindows();
    NBRegisterTaskWindows();
}

// The report and preview creators are set here directly, as lambdas that ignore the document and
// return a new window. A window group added to NBRegisterViewWindows is picked up here as well.
void NBRegisterClientWindows() {
    NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    NBRegisterIssueWindows();
    NBRegisterCustomerItemWindow();
    NBRegisterBulkDialogEntries();
    NBRegisterDefectEventToolbar();
    NBRegisterIssueListWindow();
    NBRegisterViewWindows();
    NBRegisterCustomerWindows();
    NBRegisterReleaseNotesEntry();
    NBRegisterReportStylesheetDlg();
    NBRegisterFilterWindows();
    NBRegisterReportWindows();
}
