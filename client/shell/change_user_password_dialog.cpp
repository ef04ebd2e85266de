#include "client/shell/change_user_password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/spelling/spelling_messages.h"

CChangeUserPasswordDialog::CChangeUserPasswordDialog(QWidget* parent) : QDialog(parent) {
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
    connect(ok, &QPushButton::clicked, this, &CChangeUserPasswordDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 129, 45, 50, 14);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &CChangeUserPasswordDialog::reject);
    setTabOrder(m_pNewPassword, m_pConfirmPassword);
    setTabOrder(m_pConfirmPassword, ok);
    setTabOrder(ok, cancel);
}

int32_t CChangeUserPasswordDialog::DoModal() {
    return NBRunModal(*this);
}

void CChangeUserPasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_pNewPassword->setFocus();
}

void CChangeUserPasswordDialog::accept() {
    const CNBString typed = NBFromQString(m_pNewPassword->text());
    if (typed != NBFromQString(m_pConfirmPassword->text())) {
        NBMessageBox(kMismatch, kMbOk | kMbIconExclamation);
        return;
    }
    // Two empty entries match: whether an empty password will do is the
    // server's to say.
    CNBRequestUserChangePassword change;
    change.m_strNewPassword = typed;
    std::unique_ptr<CNBRequest> response;
    bool changed = false;
    if (m_pBackend != nullptr) {
        CNBWaitCursor wait;
        changed = m_pBackend->TransactDefault(&change, response) && response != nullptr;
    }
    if (changed) {
        m_pBackend->SetSessionId(response->GetSessionId());
        m_strNewPassword = typed;
        QDialog::accept();
        return;
    }
    CNBString text;
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    if (answer != nullptr && !answer->GetMessageText().IsEmpty()) {
        text = answer->GetMessageText();
    } else if (m_pBackend != nullptr) {
        m_pBackend->GetStatusText(text);
    }
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    if (m_pNewPassword->hasSelectedText()) {
        m_pNewPassword->del();
    }
    m_pNewPassword->setFocus();
}
