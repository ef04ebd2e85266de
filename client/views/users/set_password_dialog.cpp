/*
 * Changes a user's password through a modal dialog that stays open between steps. DoModal fetches
 * the record, runs the dialog and then saves, unlocks or forces a logoff, depending on the result
 * and on m_bLogoffForced. While it runs, each OK calls accept(), which moves m_nStep on or back
 * and closes the dialog only on a matching retype or when the server reports the attempts used up.
 * CheckOldPassword asks the server about the first entry; the new password waits in
 * m_strNewPassword until DoModal puts it into a copy of the record.
 */
#include "client/views/users/set_password_dialog.h"

#include <memory>

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "messages/projects/project_messages.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/users/user.h"

namespace {

// The server's answers to the old password.
enum : int32_t {
    // These are compared with the status CheckOldPassword returns. Any value not listed, such as
    // its -1 for a failed request, leaves the dialog on the first step.
    kOldPasswordMatches = 0,
    kOldPasswordAttemptsExceeded = 17,
    kOldPasswordMisses = 185,
};

}  // namespace

CSetPasswordDialog::CSetPasswordDialog(CDBDoc& document, int32_t userId, const CNBString& loginName,
                                       QWidget* parent)
    : QDialog(parent), m_document(document), m_nUserId(userId), m_strLoginName(loginName) {
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Sizes and positions below are in dialog units converted with the dialog's font, so the
    // layout scales with it. A control moved here must stay inside the 186 by 78 area.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(186), units.ToPixelsY(78));

    m_pPrompt = new QLabel(QString::fromLatin1(kPromptOld), this);
    NBSetControlId(m_pPrompt, kIdPrompt);
    m_pPrompt->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pPrompt->setTextFormat(Qt::PlainText);
    m_pPrompt->setGeometry(units.ToPixels(QRect(7, 7, 172, 10)));
    auto* label = new QLabel(QStringLiteral("Password:"), this);
    label->setGeometry(units.ToPixels(QRect(7, 28, 40, 8)));
    m_pEdit = new QLineEdit(this);
    NBSetControlId(m_pEdit, kIdPassword);
    m_pEdit->setEchoMode(QLineEdit::Password);
    m_pEdit->setGeometry(units.ToPixels(QRect(50, 26, 129, 12)));
    NBLimitTextBytes(m_pEdit, kPasswordBytes);

    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(39, 54, 50, 14)));
    ok->setDefault(true);
    // OK goes to the class's own accept(), which takes one step and need not close the dialog. As
    // the default button it also answers Enter.
    connect(ok, &QPushButton::clicked, this, &CSetPasswordDialog::accept);
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(97, 54, 50, 14)));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpTopic); });
}

CSetPasswordDialog::~CSetPasswordDialog() {
    m_strNewPassword.Empty();
}

int32_t CSetPasswordDialog::DoModal() {
    m_nStep = kStepOld;
    m_bLogoffForced = false;
    m_pUser =
        dynamic_cast<CUser*>(m_document.GetItem(kItemKindUser, m_nUserId, kItemModeEdit, nullptr));
    if (m_pUser == nullptr) {
        return kIdCancel;
    }
    // Another session's lock: the fetch handed the record without it.
    const CNBCache* cache = m_document.GetCache();
    // A lock counts as this session's own only if both user and session match. The same user
    // logged on twice, say user 7 with the lock in session 2 and this dialog in session 1, is
    // turned away here. That path sends no unlock, because the lock belongs to the other session.
    if (const CRecordLock* lock =
            cache != nullptr ? cache->FindRecordLock(kItemKindUser, m_nUserId) : nullptr;
        lock != nullptr && !(lock->GetUserId() == m_document.GetUserID() &&
                             lock->GetSessionId() == m_document.GetSessionID())) {
        m_pUser = nullptr;
        CLockedDlg dialog(&m_document, lock, m_document.GetUserID(), parentWidget());
        NBRunModal(dialog);
        return kIdCancel;
    }
    // The modal run spins an event loop in which the dialog may be destroyed. The guarded pointer
    // then reads null, and no member may be touched, so the function returns at once.
    QPointer<CSetPasswordDialog> self(this);
    int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    if (result == kIdOk) {
        // A copy is sent, so a refused save leaves the cache's record as it was.
        std::unique_ptr<CUser> changed = m_pUser->CreateCopy();
        // kIdOk comes from a matching retype, so m_strNewPassword holds the confirmed text at this
        // point.
        changed->SetPassword(m_strNewPassword.GetText());
        if (!m_document.SaveItem(kItemKindUser, changed.release(), true, false, nullptr)) {
            // A failed save is turned into a cancel, which also sends it through the unlock branch
            // below.
            result = kIdCancel;
        }
    }
    m_strNewPassword.Empty();
    m_pUser = nullptr;
    // This is tested before the result, because running out of attempts closes the dialog through
    // reject() and would otherwise look like a plain cancel and send an unlock.
    if (m_bLogoffForced) {
        // The server ends the session: no unlock goes out on it. The logoff
        // rejects what is still open and runs from the main loop.
        CElectronicSignatureDialog::ShowAttemptsExceeded();
        m_document.MarkLoggingOff();
        if (CHVWinAppBase* app = NBGetAppBase()) {
            app->ForceLogoff();
        }
    } else if (result != kIdOk && !NBIsLogoffForced()) {
        // Reached after a cancel or a failed save while no logoff is under way. After a successful
        // save no unlock is sent from here.
        m_document.UnlockItem(kItemKindUser, m_nUserId);
    }
    return result;
}

int32_t CSetPasswordDialog::CheckOldPassword(const CNBString& typed) {
    CNBRequestValidateSignature request;
    request.m_strUserName = m_strLoginName;
    request.m_strPassword = typed;
    std::unique_ptr<CNBRequest> response;
    m_document.SendRequest(&request, response, {}, 0, true);
    // Emptied before the answer is looked at, so both ways out leave no password in the request.
    request.m_strPassword.Empty();
    const auto* answer = dynamic_cast<const CNBRequestResponse*>(response.get());
    // No response and a response of another type both end here. The error is reported at this
    // point, so accept() shows no message of its own for -1.
    if (answer == nullptr) {
        m_document.ReportBackendError();
        return -1;
    }
    return answer->GetStatus();
}

void CSetPasswordDialog::accept() {
    // The text is taken and the edit cleared before anything else, so every step, repeated ones
    // included, begins with an empty edit.
    CNBString typed = NBFromQString(m_pEdit->text());
    m_pEdit->clear();
    switch (m_nStep) {
        case kStepOld: {
            const int32_t status = CheckOldPassword(typed);
            typed.Empty();
            if (status == kOldPasswordAttemptsExceeded) {
                // Set before the dialog closes, since DoModal reads it after the run to tell this
                // exit from the user's cancel.
                m_bLogoffForced = true;
                QDialog::reject();
                return;
            }
            if (status == kOldPasswordMatches) {
                m_nStep = kStepNew;
                ShowStep(kPromptNew);
                return;
            }
            if (status == kOldPasswordMisses) {
                NBMessageBox(kOldMismatch, kMbIconExclamation);
            }
            ShowStep(kPromptOld);
            return;
        }
        case kStepNew:
            m_strNewPassword = typed;
            typed.Empty();
            m_nStep = kStepRetype;
            ShowStep(kPromptRetype);
            return;
        // This is the retype step; Compare returns 0 for equal texts.
        default: {
            const bool same = typed.Compare(m_strNewPassword.GetText()) == 0;
            typed.Empty();
            if (same) {
                QDialog::accept();
                return;
            }
            NBMessageBox(kRetypeMismatch, kMbIconExclamation);
            // A mismatch goes back to the new password, not to the old one, which the server has
            // already accepted. Both new entries must then be typed again.
            m_strNewPassword.Empty();
            m_nStep = kStepNew;
            ShowStep(kPromptNew);
            return;
        }
    }
}

void CSetPasswordDialog::ShowStep(const char* prompt) {
    m_pPrompt->setText(QString::fromLatin1(prompt));
    m_pEdit->setFocus();
}

void NBRegisterSetPasswordDialog() {
    NBGetDialogEntries().m_setPasswordDialog = [](CDBDoc& document, const CUserBase& user) {
        // Only the id and the login name are taken from user; DoModal fetches the editable record
        // itself.
        CSetPasswordDialog dialog(document, user.GetRecordID(), user.GetLoginName());
        dialog.DoModal();
    };
}
