// nimbra: the desktop client. The program has no options of its own; Qt
// takes its own (-platform, -style ...).

#include <QApplication>

#include "client/config/config_entries.h"
#include "client/scc/scc_entries.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/fonts.h"
#include "client/shell/base/qt_seams.h"
#include "client/views/view_windows.h"
#include "client/widgets/storable_text.h"
#include "common/codepage.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // QApplication took the desktop's locale; numbers on the wire and in
    // files stay "C".
    KeepNumericLocaleC();
    SubstituteResourceFaces();
    CNBQtMessageBox boxes;
    // Characters a record cannot hold stay out of every edit.
    NBInstallStorableTextGuard(qt);
    // The later libraries' dialogs go into the dialog table
    // (commands/dialog_entries.h) here, before the first menu shows.
    NBRegisterClientWindows();
    NBRegisterConfigDialogEntries();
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
