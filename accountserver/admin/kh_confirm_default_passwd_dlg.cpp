#include "accountserver/admin/kh_confirm_default_passwd_dlg.h"

#include <QCheckBox>
#include <QLayout>

#include "client/widgets/dialogs/modal_run.h"

namespace kh_confirm_default_passwd_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The form has laid itself out; the warning keeps that size.
void FixSize(QDialog& dialog) {
    dialog.setWindowTitle(QStringLiteral("Keyholm Admin Utility"));
    if (dialog.layout() != nullptr) {
        dialog.layout()->activate();
    }
    dialog.setFixedSize(dialog.size());
}

int RunModal(QDialog& dialog) {
    const int32_t result = NBRunModal(dialog);
    return result == 2 ? QDialog::Rejected : result;
}

}  // namespace kh_confirm_default_passwd_dlg

CKHConfirmDefaultAdminPasswdDlg::CKHConfirmDefaultAdminPasswdDlg(QWidget* parent)
    : ConfirmDefaultAdminPasswd(parent, nullptr, true, kh_confirm_default_passwd_dlg::kFlags) {
    kh_confirm_default_passwd_dlg::FixSize(*this);
}

int CKHConfirmDefaultAdminPasswdDlg::exec() {
    return kh_confirm_default_passwd_dlg::RunModal(*this);
}

void CKHConfirmDefaultAdminPasswdDlg::accept() {
    if (m_pcheckNotAskAgain->isChecked()) {
        m_bAskAgain = false;
    }
    ConfirmDefaultAdminPasswd::accept();
}

void CKHConfirmDefaultAdminPasswdDlg::reject() {
    if (m_pcheckNotAskAgain->isChecked()) {
        m_bAskAgain = false;
    }
    ConfirmDefaultAdminPasswd::reject();
}

CKHConfirmDefaultCommPasswdDlg::CKHConfirmDefaultCommPasswdDlg(QWidget* parent)
    : ConfirmDefaultCommPasswd(parent, nullptr, true, kh_confirm_default_passwd_dlg::kFlags) {
    kh_confirm_default_passwd_dlg::FixSize(*this);
}

int CKHConfirmDefaultCommPasswdDlg::exec() {
    return kh_confirm_default_passwd_dlg::RunModal(*this);
}

void CKHConfirmDefaultCommPasswdDlg::accept() {
    if (m_pcheckNotAskAgain->isChecked()) {
        m_bAskAgain = false;
    }
    ConfirmDefaultCommPasswd::accept();
}

void CKHConfirmDefaultCommPasswdDlg::reject() {
    if (m_pcheckNotAskAgain->isChecked()) {
        m_bAskAgain = false;
    }
    ConfirmDefaultCommPasswd::reject();
}
