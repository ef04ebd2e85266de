#include "accountserver/admin/forms/kh_conv_serv_db_dest.h"

#include <QLabel>

KHConvServDbDest::KHConvServDbDest(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : KHServDbLocationForm(parent, name, "KHConvServDbDest", modal, flags, 260) {
    languageChange();
    FinishLayout(QSize(553, 355));
}

void KHConvServDbDest::languageChange() {
    setWindowTitle(tr("Keyholm Database Conversion"));
    textLabel1->setText(
        tr("Select the Keyholm database type and enter the required "
           "information for the converted database."));
    SetSharedTexts();
}
