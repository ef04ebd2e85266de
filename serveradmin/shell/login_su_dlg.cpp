/*
 * Logs on with the local administrator password alone and ends with the code its caller passes on.
 * The status given to the constructor is kept for the dialog's whole life: it picks the caption
 * and both text lines at the start and the result at the end. OK runs accept(), which sends the
 * password through the application object and closes the dialog on success, while a failure leaves
 * it open with the focus back in the field.
 */
#include "serveradmin/shell/login_su_dlg.h"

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

CLoginSUDlg::CLoginSUDlg(QWidget* parent, uint8_t status) : QDialog(parent), m_nStatus(status) {
    const bool keyholm = status == kStatusNoKeyholm;
    setWindowTitle(QString::fromLatin1(keyholm ? kKeyholmCaption : kCaption));
    const CNBDialogUnits units(font());
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto line = [&](const char* text, int32_t id, int y, int h) {
        auto* made = new QLabel(QString::fromLatin1(text), this);
        made->setWordWrap(true);
        made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(made, id, 7, y, 232, h);
        return made;
    };
    m_pReason = line(keyholm ? kNoKeyholm : kNoUsers, kIdReason, 7, 18);
    m_pAdvice = line(keyholm ? kSetUpKeyholm : kSetUpUsers, kIdAdvice, 29, 26);
    auto* caption = new QLabel(QStringLiteral("&Password:"), this);
    place(caption, 0, 7, 62, 44, 8);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    place(m_pPassword, kIdPassword, 54, 60, 124, 12);
    // The buddy makes Alt+P, from the & in the caption, move the focus to the field.
    caption->setBuddy(m_pPassword);
    NBLimitTextBytes(m_pPassword, kMaxPasswordBytes);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, kIdOk, 135, 80, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 189, 80, 50, 14);
    cancel->setAutoDefault(false);
    // The button row ends at 189 + 50 = 239 across and 80 + 14 = 94 down, so 246 by 101 keeps a
    // margin of 7 units to the right and below.
    setFixedSize(units.ToPixelsX(246), units.ToPixelsY(101));
    setTabOrder(m_pPassword, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, &CLoginSUDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLoginSUDlg::reject);
}

int32_t CLoginSUDlg::DoModal() {
    return NBRunModal(*this);
}

void CLoginSUDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_pPassword->setFocus();
}

void CLoginSUDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLoginSUDlg::accept() {
    CNimbraAdminApp& app = NBAdminApp();
    CNBRequestAdminLogon logon;
    logon.m_strPassword = NBFromQString(m_pPassword->text());
    std::unique_ptr<CNBRequest> answer;
    // Success needs an answer object as well as a true return; true without an answer is handled
    // like a refusal.
    if (app.Transact(&logon, answer) && answer != nullptr) {
        // Status 127 gives 68, any other value 67.
        done(m_nStatus == kStatusNoKeyholm ? 68 : 67);
        return;
    }
    app.ShowStatusText();
    m_pPassword->setFocus();
}
