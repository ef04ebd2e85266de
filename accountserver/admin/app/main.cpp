// keyholm-admin: the account server's administration program. It takes no
// options of its own; Qt takes its own (-platform, -style ...).

#include <QApplication>
#include <QMessageBox>

#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_admin_window_app.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "client/shell/base/qt_seams.h"
#include "client/widgets/storable_text.h"
#include "common/codepage.h"

int main(int argc, char** argv) {
    // Before the application: Qt's warnings are dropped, a fatal message
    // ends the program with 1.
    InstallQuietMessageHandler();
    QApplication qt(argc, argv);
    // QApplication took the desktop's locale; numbers on the wire stay "C".
    KeepNumericLocaleC();
    // After the application exists, so its platform plug-in is loaded
    // already; no other plug-in is loaded.
    QApplication::setLibraryPaths({});
    CNBQtMessageBox boxes;
    CNBQtDesktopSeam desktop;
    // Names and texts go to the server in Windows-1252.
    NBInstallStorableTextGuard(qt);
    if (!LoadAllPixmaps()) {
        ShowMessageBox(QStringLiteral("There was an error loading the resources.  It is possible "
                                      "that your executable has become corrupt."),
                       nullptr, QMessageBox::Critical, nullptr, QStringLiteral("Error"));
    }
    int code = 0;
    {
        CKHAdminWindowApp app;
        QObject::connect(&qt, &QGuiApplication::lastWindowClosed, &qt, &QCoreApplication::quit);
        code = app.Run();
        FreeAllPixmaps();
    }
    return code;
}
