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

// Whatever the answer, a checked box stops the warning.
void NoteAskAgain(const KHDefaultPasswdWarning& dialog, bool& askAgain) {
    if (dialog.m_pcheckNotAskAgain->isChecked()) {
        askAgain = false;
    }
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
    kh_confirm_default_passwd_dlg::NoteAskAgain(*this, m_bAskAgain);
    ConfirmDefaultAdminPasswd::accept();
}

void CKHConfirmDefaultAdminPasswdDlg::reject() {
    kh_confirm_default_passwd_dlg::NoteAskAgain(*this, m_bAskAgain);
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
    kh_confirm_default_passwd_dlg::NoteAskAgain(*this, m_bAskAgain);
    ConfirmDefaultCommPasswd::accept();
}

void CKHConfirmDefaultCommPasswdDlg::reject() {
    kh_confirm_default_passwd_dlg::NoteAskAgain(*this, m_bAskAgain);
    ConfirmDefaultCommPasswd::reject();
}
