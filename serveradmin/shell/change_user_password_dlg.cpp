/*
 * Asks for a new password twice and sends it to the server, closing only once the request has
 * succeeded. Both a mismatch and a failed request leave the dialog open with the typed text in
 * place, so the user can correct it or try again.
 */
#include "serveradmin/shell/change_user_password_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/new_password_layout.h"
#include "client/widgets/message_box.h"
#include "messages/admin/admin_user_messages.h"
#include "serveradmin/shell/admin_app.h"

CChangeUserPasswordDlg::CChangeUserPasswordDlg(QWidget* parent) : QDialog(parent) {
    const SNBNewPasswordFields fields =
        NBBuildNewPasswordLayout(*this, kIdNewPassword, kIdConfirmPassword);
    m_pNewPassword = fields.newPassword;
    m_pConfirmPassword = fields.confirmPassword;
}

int32_t CChangeUserPasswordDlg::DoModal() {
    return NBRunModal(*this);
}

// Sets the focus at every show, after the base class has done its own work.
void CChangeUserPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_pNewPassword->setFocus();
}

void CChangeUserPasswordDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Replaces QDialog's accept, which would close at once; the base version is called only after a
// successful answer. Two empty fields count as equal and are sent.
void CChangeUserPasswordDlg::accept() {
    const CNBString typed = NBFromQString(m_pNewPassword->text());
    if (typed != NBFromQString(m_pConfirmPassword->text())) {
        NBMessageBox(kMismatch, kMbOk | kMbIconExclamation);
        return;
    }
    CNimbraAdminApp& app = NBAdminApp();
    CNBRequestAdminUserChangePassword change;
    change.m_strNewPassword = typed;
    std::unique_ptr<CNBRequest> answer;
    if (app.Transact(&change, answer) && answer != nullptr) {
        QDialog::accept();
        return;
    }
    app.ShowStatusText();
    m_pNewPassword->setFocus();
}
