// nimbra: the desktop client. The program has no options of its own; Qt
// takes its own (-platform, -style ...).

#include <QApplication>
#include <QFont>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/qt_seams.h"
#include "client/shell/commands/dialog_entries.h"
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
    // The dialogs of the later libraries (issue views, filters and reports,
    // user views, project configuration, source control) go into this table
    // before the first menu shows; a command whose entry stays empty is
    // disabled.
    CNBDialogEntries& dialogs = NBGetDialogEntries();
    (void)dialogs;
    CNimbraApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 0;
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
