#include "accountserver/admin/forms/kh_config_serv_db.h"

#include <QLabel>

KHConfigServDb::KHConfigServDb(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : KHServDbLocationForm(parent, name, "KHConfigServDb", modal, flags, 210) {
    languageChange();
    FinishLayout(QSize(554, 353));
}

void KHConfigServDb::languageChange() {
    setWindowTitle(tr("Keyholm Database Configuration"));
    textLabel1->setText(tr("Select the Keyholm database type and enter the required information."));
    SetSharedTexts();
}
