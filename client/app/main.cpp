// nimbra: the desktop client. The program has no options of its own; Qt
// takes its own (-platform, -style ...).

#include <QApplication>
#include <QFont>

#include "client/config/config_entries.h"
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
#include "client/scc/scc_entries.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/qt_seams.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/view_windows.h"
#include "client/widgets/storable_text.h"
#include "common/codepage.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // QApplication took the desktop's locale; numbers on the wire and in
    // files stay "C".
    KeepNumericLocaleC();
    QFont::insertSubstitution(QStringLiteral("ARIAL"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Helv"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif"));
    CNBQtMessageBox boxes;
    // Characters a record cannot hold stay out of every edit.
    NBInstallStorableTextGuard(qt);
    // The later libraries' dialogs go into the dialog table
    // (commands/dialog_entries.h) here, before the first menu shows.
    NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    NBRegisterIssueWindows();
    NBRegisterCustomerItemWindow();
    NBRegisterBulkDialogEntries();
    NBRegisterDefectEventToolbar();
    NBRegisterIssueListWindow();
    NBRegisterViewWindows();
    NBRegisterConfigDialogEntries();
    NBRegisterCustomerWindows();
    NBRegisterReleaseNotesEntry();
    NBRegisterReportStylesheetDlg();
    NBRegisterFilterWindows();
    NBRegisterReportWindows();
    NBRegisterSourceControlEntries();
    CNimbraApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 0;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
