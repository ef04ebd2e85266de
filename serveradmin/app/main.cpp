// nimbra-admin: the server administration program. The program has no
// options of its own; Qt takes its own (-platform, -style ...).

#include <QApplication>
#include <QFont>

#include "client/shell/base/qt_seams.h"
#include "client/widgets/storable_text.h"
#include "common/codepage.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_frame.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // QApplication took the desktop's locale; numbers on the wire and in
    // files stay "C".
    KeepNumericLocaleC();
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Helv"), QStringLiteral("DejaVu Sans"));
    CNBQtMessageBox boxes;
    CNBQtDesktopSeam desktop;
    // The options and names go to the server in Windows-1252: characters it
    // cannot hold stay out of every edit.
    NBInstallStorableTextGuard(qt);
    CNimbraAdminApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 0;
    }
    // Progress boxes centre on the frame.
    desktop.SetMainWindow(app.GetMainFrame());
    const int code = QApplication::exec();
    const int32_t exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
