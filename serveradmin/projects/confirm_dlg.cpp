/*
 * Asks a question in a fixed-size modal dialog with an icon, a plain-text message and two buttons
 * the caller can label. The constructor places the controls and fills in the texts through
 * OnInitDialog, so DoModal only runs a finished dialog. A click on a button, or Enter while it has
 * the focus, closes the dialog with that button's control id as result. The button focused at
 * opening therefore decides what a bare Enter answers.
 */
#include "serveradmin/projects/confirm_dlg.h"

#include <QKeyEvent>
#include <QStyle>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"

CConfirmDlg::CConfirmDlg(const char* caption, const char* message, const char* okLabel,
                         const char* cancelLabel, QWidget* parent, int32_t defaultButton)
    : QDialog(parent),
      m_strCaption(caption ? caption : ""),
      m_strMessage(message ? message : ""),
      m_strOkLabel(okLabel ? okLabel : "OK"),
      m_strCancelLabel(cancelLabel ? cancelLabel : "Cancel"),
      m_nDefaultButton(defaultButton) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(260), units.ToPixelsY(92));
    auto* icon = new CNBStatic(this);
    NBSetControlId(icon, kIdIcon);
    icon->setGeometry(units.ToPixels(QRect(7, 7, 21, 20)));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new CNBStatic(this);
    NBSetControlId(text, kIdMessage);
    text->setGeometry(units.ToPixels(QRect(36, 7, 217, 56)));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pOk = new CNBButton(this);
    NBSetControlId(m_pOk, kIdOk);
    m_pOk->setGeometry(units.ToPixels(QRect(76, 71, 50, 14)));
    // Without auto-default buttons QDialog has none to press on Enter, which leaves that key to
    // keyPressEvent.
    m_pOk->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, [this] { done(kIdOk); });
    m_pCancel = new CNBButton(this);
    NBSetControlId(m_pCancel, kIdCancel);
    m_pCancel->setGeometry(units.ToPixels(QRect(134, 71, 50, 14)));
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    OnInitDialog();
}

int32_t CConfirmDlg::DoModal() {
    return NBRunModal(*this);
}

void CConfirmDlg::OnInitDialog() {
    setWindowTitle(NBToQString(m_strCaption));
    qobject_cast<CNBStatic*>(NBFindControl(this, kIdMessage))->setText(NBToQString(m_strMessage));
    m_pOk->setText(NBToQString(m_strOkLabel));
    m_pCancel->setText(NBToQString(m_strCancelLabel));
    FocusDefaultButton();
}

// A value other than kIdCancel selects the OK button.
void CConfirmDlg::FocusDefaultButton() {
    (m_nDefaultButton == kIdCancel ? m_pCancel : m_pOk)->setFocus(Qt::OtherFocusReason);
}

// Focus is set again after the base class has handled the show, so the opening focus is the chosen
// button.
void CConfirmDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusDefaultButton();
}

void CConfirmDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closes nothing when neither button has the focus, though keyPressEvent still accepts the key.
void CConfirmDlg::OnOK() {
    // The dialog's own focus child: the window need not be active (offscreen).
    QWidget* focus = focusWidget();
    if (focus == m_pOk) {
        done(kIdOk);
    } else if (focus == m_pCancel) {
        done(kIdCancel);
    }
}
