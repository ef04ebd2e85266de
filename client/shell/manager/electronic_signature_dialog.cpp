/*
 * Builds the signature prompt and runs the loop around it: prompt, local check of the reason,
 * check by the server, and again until one of them ends it. Texts go from the widgets into the
 * string members in accept, and from there into the request in ValidateSignature; InitDialog
 * writes the user name and password back when the prompt shows again. DoModal needs the server set
 * beforehand, while a missing document only means that no project option applies. The attempt
 * count and the accepted flag outlast a run and are not touched by Reset.
 */
#include "client/shell/manager/electronic_signature_dialog.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/projects/project_messages.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"

namespace nb_signature_dialog {

// The rectangle is in pixels already, converted by the caller, and the parent deletes the label.
QLabel* Label(QWidget* parent, int32_t id, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    NBSetControlId(label, id);
    label->setGeometry(place);
    return label;
}

QLineEdit* LoginEdit(QWidget* parent, int32_t id, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    NBSetControlId(edit, id);
    edit->setGeometry(place);
    NBLimitTextBytes(edit, CElectronicSignatureDialog::kLoginBytes);
    return edit;
}

}  // namespace nb_signature_dialog

CElectronicSignatureDialog::CElectronicSignatureDialog(QWidget* parent) : QDialog(parent) {
    using nb_signature_dialog::Label;
    using nb_signature_dialog::LoginEdit;
    setWindowTitle(QStringLiteral("Signature Required"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The factors come from the dialog's font, so a font set after this line would no longer fit
    // the fixed size and the rectangles below.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(301), units.ToPixelsY(159));

    // Qt tabs through widgets in the order they are made, so the order here is also the
    // keyboard's: user name, password, reason, OK, Cancel. This label is kept in a member because
    // InitDialog hides it together with its field.
    m_pUserNameLabel =
        Label(this, kIdUserNameLabel, "Username:", units.ToPixels(QRect(7, 10, 50, 8)));
    m_pUserName = LoginEdit(this, kIdUserName, units.ToPixels(QRect(60, 8, 150, 12)));
    Label(this, kIdPasswordLabel, "Password:", units.ToPixels(QRect(7, 28, 50, 8)));
    m_pPassword = LoginEdit(this, kIdPassword, units.ToPixels(QRect(60, 26, 150, 12)));
    m_pPassword->setEchoMode(QLineEdit::Password);
    Label(this, kIdReasonLabel, "Reason:", units.ToPixels(QRect(7, 46, 50, 8)));
    m_pReason = new CNBSpellEdit(this);
    NBSetControlId(m_pReason, kIdReason);
    m_pReason->setGeometry(units.ToPixels(QRect(60, 44, 234, 86)));
    m_pReason->SetLimitText(kReasonBytes);
    // As in any dialog, Tab leaves the reason.
    m_pReason->setTabChangesFocus(true);

    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(190, 138, 50, 14)));
    ok->setDefault(true);
    // OK goes through accept, which stores the texts; Cancel goes straight to reject, so the
    // members keep what the last OK stored.
    connect(ok, &QPushButton::clicked, this, &CElectronicSignatureDialog::accept);
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(244, 138, 50, 14)));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpTopic); });
}

// Defined here, where CElectronicSignature is a complete type, as the unique_ptr member needs to
// delete it; the header only declares the class.
CElectronicSignatureDialog::~CElectronicSignatureDialog() = default;

int32_t CElectronicSignatureDialog::DoModal() {
    // Without options the reason is neither trimmed nor required, and the number of attempts has
    // no limit.
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    if (m_pServer == nullptr) {
        return kNoConnection;
    }
    for (;;) {
        const int32_t result = NBRunModal(*this);
        if (result == kIdCancel) {
            return kIdCancel;
        }
        if (result != kIdOk) {
            NBMessageBox("Error 1", kMbIconExclamation);
            continue;
        }
        if (options != nullptr) {
            // Trimmed before the test, so a reason of blanks alone counts as missing, and the
            // trimmed text is the one sent.
            m_strReason.Trim();
            if (options->GetFlag(kOptSignatureMeaningRequired) && m_strReason.IsEmpty()) {
                NBMessageBox(kReasonMissing, kMbIconExclamation);
                continue;
            }
        }
        // Counted before the answer is known: an accepted check counts as well, and so does one
        // that fails in transport. A missing reason never gets this far.
        ++m_nAttempts;
        if (ValidateSignature()) {
            return kIdOk;
        }
        // Zero means no limit. With a limit of 3, failures one and two show the message and prompt
        // again, and the third returns kIdOk with the flag false, so a caller must ask IsAccepted
        // as well. Attempts from earlier prompts count too, since the counter carries over.
        const int32_t most = options != nullptr ? options->GetNumber(kOptMaxSignatureAttempts) : 0;
        if (most != 0 && most <= m_nAttempts) {
            m_bAccepted = false;
            return kIdOk;
        }
        NBMessageBox(kInvalid, kMbIconExclamation);
    }
}

// All failures give the same false, so DoModal treats a broken connection like a wrong password.
// The held signature is replaced only on success.
bool CElectronicSignatureDialog::ValidateSignature() {
    CNBRequestValidateSignature request;
    request.m_strUserName = m_strUserName;
    request.m_strPassword = m_strPassword;
    request.m_strReason = m_strReason;
    if (m_pServer == nullptr || !request.IsValid()) {
        return false;
    }
    std::unique_ptr<CNBRequest> response;
    if (!m_pServer->TransactDefault(&request, response)) {
        return false;
    }
    // The status is read through the base response before the signature is looked for; a null
    // response or one of another class gives a null cast and ends here.
    const auto* status = dynamic_cast<const CNBRequestResponse*>(response.get());
    if (status == nullptr || status->GetStatus() != 0) {
        return false;
    }
    auto* answer = dynamic_cast<CNBRequestValidateSignatureResp*>(response.get());
    std::unique_ptr<CElectronicSignature> signature = answer != nullptr ? answer->Take() : nullptr;
    // An accepting answer without the signature signs nothing.
    if (signature == nullptr) {
        return false;
    }
    m_pSignature = std::move(signature);
    return true;
}

void CElectronicSignatureDialog::ShowAttemptsExceeded() {
    NBMessageBox(kAttemptsExceeded, kMbIconExclamation);
}

void CElectronicSignatureDialog::Reset() {
    m_strUserName.Empty();
    m_strPassword.Empty();
    m_strReason.Empty();
    m_pUserName->clear();
    m_pPassword->clear();
    // InitDialog refills the user name and password but not the reason, so without this line the
    // next prompt would still show the old one.
    m_pReason->SetText(CNBString());
    m_pSignature.reset();
}

bool CElectronicSignatureDialog::CopySignatureTo(CElectronicSignature& target) const {
    if (m_pSignature == nullptr) {
        return false;
    }
    std::unique_ptr<CElectronicSignature> copy = m_pSignature->CreateCopy(false);
    if (copy == nullptr) {
        return false;
    }
    // Reached only with a copy in hand, so the target stays as it was whenever false is returned.
    target = *copy;
    return true;
}

void CElectronicSignatureDialog::accept() {
    // Stored before QDialog::accept ends the modal run, because DoModal reads the members as soon
    // as it returns.
    m_strReason = m_pReason->GetText();
    // A hidden user name is sent empty.
    m_strUserName = m_pUserName->isHidden() ? CNBString() : NBFromQString(m_pUserName->text());
    m_strPassword = NBFromQString(m_pPassword->text());
    QDialog::accept();
}

void CElectronicSignatureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // filling the fields then would overwrite what was typed.
    if (!event->spontaneous()) {
        InitDialog();
    }
}

void CElectronicSignatureDialog::InitDialog() {
    m_pUserName->setText(NBToQString(m_strUserName));
    m_pPassword->setText(NBToQString(m_strPassword));
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    bool passwordFirst = false;
    if (options != nullptr) {
        passwordFirst = options->GetFlag(kOptSignatureComponentOnly);
        // Set in both directions, since the same dialog can be shown again for a document with
        // other options.
        m_pUserName->setVisible(!passwordFirst);
        m_pUserNameLabel->setVisible(!passwordFirst);
        if (!passwordFirst) {
            m_pUserName->setFocus(Qt::OtherFocusReason);
        }
    }
    if (passwordFirst) {
        m_pPassword->setFocus(Qt::OtherFocusReason);
    }
}
