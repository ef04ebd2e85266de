/*
 * Builds the question at a fixed size in dialog units and turns its buttons into an answer. Yes
 * and No end the modal run with their own ids, while the check box only updates a flag, so the
 * caller reads the answer from DoModal and the flag afterwards. F1 opens a help page and leaves
 * the question open.
 */
#include "serveradmin/shell/change_password_dlg.h"

#include <QKeyEvent>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "serveradmin/shell/admin_app.h"

CChangePassword::CChangePassword(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(CNimbraAdminApp::kTitle));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(250), units.ToPixelsY(104));
    // Sets the id by which NBFindControl finds the control, and scales its rectangle from dialog
    // units to pixels.
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto* warning = new CNBStatic(this);
    warning->setText(QString::fromLatin1(kWarning));
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(warning, 1001, QRect(7, 7, 236, 36));
    auto* question = new CNBStatic(this);
    question->setText(QString::fromLatin1(kQuestion));
    place(question, 1002, QRect(7, 50, 236, 8));
    m_pDoNotAsk = new CNBButton(this, CNBButton::Kind::kCheckBox);
    m_pDoNotAsk->setText(QStringLiteral("Don't ask me about this again"));
    place(m_pDoNotAsk, kIdDoNotAsk, QRect(7, 64, 150, 10));
    // Its state counts as it is at every click, whichever answer follows.
    connect(m_pDoNotAsk, &QPushButton::clicked, this,
            [this] { m_bDoNotAsk = m_pDoNotAsk->GetCheck() == 1; });
    auto* yes = new CNBButton(this);
    yes->setText(QStringLiteral("Yes"));
    place(yes, kIdYes, QRect(68, 83, 50, 14));
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, [this] { done(kIdYes); });
    auto* no = new CNBButton(this);
    no->setText(QStringLiteral("No"));
    place(no, kIdNo, QRect(132, 83, 50, 14));
    // A push button in a dialog is auto-default, so without this No would take the default from
    // Yes on getting the focus.
    no->setAutoDefault(false);
    connect(no, &QPushButton::clicked, this, [this] { done(kIdNo); });
    setTabOrder(m_pDoNotAsk, yes);
    setTabOrder(yes, no);
}

int32_t CChangePassword::DoModal() {
    return NBRunModal(*this);
}

// Keys other than F1 must reach QDialog, whose handling of Escape closes the question.
void CChangePassword::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
