#include "accountserver/admin/kh_change_password_dlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_change_password_dlg {

constexpr char kCaption[] = "Change Password";

}  // namespace kh_change_password_dlg

CKHChangePasswordDlg::CKHChangePasswordDlg(CKHAdminDoc* doc, QWidget* parent,
                                           const CNBString& userName)
    : KHChangePassword(parent, "Change Password", true), m_pDoc(doc), m_strUserName(userName) {
    if (m_strUserName.IsEmpty() && m_pDoc != nullptr && m_pDoc->GetComms() != nullptr) {
        m_strUserName = m_pDoc->GetComms()->GetUserName();
    }
    connect(m_buttonOK, &QPushButton::clicked, this, &CKHChangePasswordDlg::slotOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CKHChangePasswordDlg::slotCancel);
}

int CKHChangePasswordDlg::exec() {
    setWindowTitle(QString::fromLatin1(kh_change_password_dlg::kCaption));
    QCoreApplication::processEvents();
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHChangePasswordDlg::slotOK() {
    const QString caption = QString::fromLatin1(kh_change_password_dlg::kCaption);
    if (m_lineeditNewPassword->text() != m_lineeditConfirmPassword->text()) {
        ShowMessageBox(QStringLiteral("Passwords must match."), this, QMessageBox::Critical,
                       nullptr, caption);
        return;
    }
    if (m_pDoc == nullptr || m_pDoc->GetComms() == nullptr) {
        return;
    }
    CKHAdminComms& comms = *m_pDoc->GetComms();
    CNBString password = NBFromQString(m_lineeditNewPassword->text());
    bool changed = false;
    {
        const CHVChangeCursor wait(Qt::WaitCursor);
        changed = comms.ChangePassword(m_strUserName, password);
    }
    if (!changed) {
        NBWipeString(password);
        ShowMessageBox(
            QStringLiteral("Change Password failed: ") + NBToQString(comms.GetLastErrorText()),
            this, QMessageBox::Critical, nullptr, caption);
        return;
    }
    // The next logons use the new password.
    comms.SetPassword(password);
    NBWipeString(password);
    accept();
}

void CKHChangePasswordDlg::slotCancel() {
    reject();
}

void CKHChangePasswordDlg::keyPressEvent(QKeyEvent* event) {
    // The dialog has no page of its own: F1 opens nothing.
    if (event->key() == Qt::Key_F1 && m_pDoc != nullptr) {
        event->accept();
        return;
    }
    KHChangePassword::keyPressEvent(event);
}
