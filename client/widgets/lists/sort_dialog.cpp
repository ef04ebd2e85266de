/*
 * Builds a modal choice between two radio buttons and hands the result back through a public
 * member. The constructor wires OK and Cancel to the dialog's slots, each show resets the choice,
 * and only accepting copies it into m_bAscending, so after a cancel that member still holds its
 * earlier value.
 */
#include "client/widgets/lists/sort_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"

CSortDialog::CSortDialog(QWidget* parent)
    : QDialog(parent),
      m_pAscending(new QRadioButton(QStringLiteral("Ascending (A-Z)"), this)),
      m_pDescending(new QRadioButton(QStringLiteral("Descending (Z-A)"), this)) {
    setWindowTitle(QStringLiteral("Sort Confirmation"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral(
            "This command will sort all the items in the list box in the order selected below:"),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    NBSetControlId(m_pAscending, kAscendingId);
    NBSetControlId(m_pDescending, kDescendingId);
    layout->addWidget(m_pAscending);
    layout->addWidget(m_pDescending);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    NBSetControlId(ok, kIdOk);
    NBSetControlId(cancel, kIdCancel);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSortDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSortDialog::reject);
    layout->addWidget(buttons);

    m_pAscending->setChecked(true);
    // Each call links one pair, so the chain runs ascending, descending, OK, Cancel.
    setTabOrder(m_pAscending, m_pDescending);
    setTabOrder(m_pDescending, ok);
    setTabOrder(ok, cancel);
}

void CSortDialog::showEvent(QShowEvent* event) {
    // Runs on every show, so a reused dialog does not reopen on the direction picked last time.
    m_pAscending->setChecked(true);
    m_pAscending->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void CSortDialog::accept() {
    // Stored before the base call, which closes the dialog and emits accepted, so handlers already
    // read the new value.
    m_bAscending = m_pAscending->isChecked();
    QDialog::accept();
}

void CSortDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (m_pszHelpTopic && *m_pszHelpTopic) {
            NBShowHelpTopic(NBToQString(m_pszHelpTopic));
        }
        // F1 is consumed even without a topic, so it does not travel on to the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
