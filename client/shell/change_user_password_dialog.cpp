/*
 * Asks for a new password twice and sends it over the connection when both entries match. The
 * dialog closes after a successful answer, having passed that answer's session id to the
 * connection and kept the password for the caller; a mismatch or failure shows a message and
 * leaves it open.
 */
#include "client/shell/change_user_password_dialog.h"

#include <QLineEdit>

#include <memory>

#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/new_password_layout.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/spelling/spelling_messages.h"

CChangeUserPasswordDialog::CChangeUserPasswordDialog(QWidget* parent) : QDialog(parent) {
    const SNBNewPasswordFields fields =
        NBBuildNewPasswordLayout(*this, kIdNewPassword, kIdConfirmPassword);
    m_pNewPassword = fields.newPassword;
    m_pConfirmPassword = fields.confirmPassword;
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
    // A mismatch ends here, before a request is built, and leaves both entries as typed.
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
        // The backend and the response cannot be null here, as changed became true after both were
        // checked.
        m_pBackend->SetSessionId(response->GetSessionId());
        m_strNewPassword = typed;
        QDialog::accept();
        return;
    }
    CNBString text;
    // The response may be null or of another type; the cast then gives null and the connection's
    // status text is used.
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    if (answer != nullptr && !answer->GetMessageText().IsEmpty()) {
        text = answer->GetMessageText();
    } else if (m_pBackend != nullptr) {
        m_pBackend->GetStatusText(text);
    }
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    // Without a selection del() would remove the character after the cursor.
    if (m_pNewPassword->hasSelectedText()) {
        m_pNewPassword->del();
    }
    m_pNewPassword->setFocus();
}
