#include "serveradmin/shell/change_user_password_dlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "messages/admin/admin_user_messages.h"
#include "serveradmin/shell/admin_app.h"

CChangeUserPasswordDlg::CChangeUserPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Change Password"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(186), units.ToPixelsY(66));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto password = [&](const char* label, int32_t id, int y) {
        auto* text = new QLabel(QString::fromLatin1(label), this);
        place(text, 0, 7, y + 2, 64, 8);
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        place(edit, id, 74, y, 105, 12);
        text->setBuddy(edit);
        return edit;
    };
    m_pNewPassword = password("New Password:", kIdNewPassword, 7);
    m_pConfirmPassword = password("Confirm Password:", kIdConfirmPassword, 25);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, kIdOk, 75, 45, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 129, 45, 50, 14);
    cancel->setAutoDefault(false);
    setTabOrder(m_pNewPassword, m_pConfirmPassword);
    setTabOrder(m_pConfirmPassword, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, &CChangeUserPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CChangeUserPasswordDlg::reject);
}

int32_t CChangeUserPasswordDlg::DoModal() {
    return NBRunModal(*this);
}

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
