/*
 * Builds a small fixed-size modal dialog that turns a typed date into the UTC limit for a log
 * deletion. The constructor lays out the controls and wires OK to OnOK, which has LastSecondOfDay
 * parse the text into m_date and accepts only when that succeeds. m_date is therefore meaningful
 * only after the dialog has ended with OK.
 */
#include "serveradmin/viewers/log_dlg_df.h"

#include <QPushButton>
#include <QShortcut>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "serveradmin/shell/admin_app.h"

CLogDlgDF::CLogDlgDF(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    // Positions and sizes are dialog units scaled by the dialog's font, so the layout follows the
    // font.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(200), units.ToPixelsY(80));

    auto* prompt = new CNBStatic(this);
    NBSetControlId(prompt, kIdPrompt);
    prompt->setText(QString::fromLatin1(kPrompt));
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt->setGeometry(units.ToPixels(QRect(7, 7, 186, 26)));

    auto* label = new CNBStatic(this);
    NBSetControlId(label, kIdDateLabel);
    label->setText(QStringLiteral("Date:"));
    label->setGeometry(units.ToPixels(QRect(7, 40, 24, 8)));
    m_pDate = new CNBEdit(this);
    NBSetControlId(m_pDate, kIdDate);
    m_pDate->setGeometry(units.ToPixels(QRect(34, 38, 80, 12)));
    label->setBuddy(m_pDate);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(m_pOk, kIdOk);
    m_pOk->setGeometry(units.ToPixels(QRect(86, 59, 50, 14)));
    m_pOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(143, 59, 50, 14)));
    setTabOrder(m_pDate, m_pOk);
    setTabOrder(m_pOk, cancel);

    connect(m_pOk, &QPushButton::clicked, this, &CLogDlgDF::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
    m_pDate->setFocus(Qt::OtherFocusReason);
}

int32_t CLogDlgDF::DoModal() {
    return NBRunModal(*this);
}

bool CLogDlgDF::LastSecondOfDay(const char* text, CHVDateTime& limit) {
    // Cleared first, so a null or unreadable text leaves the limit unset instead of keeping an
    // earlier value.
    limit.Clear();
    CHVDate day;
    if (text == nullptr || !day.ParseText(text)) {
        return false;
    }
    CHVBaseDateTime local(day);
    // Added while the value is still local: one second less than a day takes 3/31/2024 00:00:00 to
    // 23:59:59 of the same day, and only then is it converted to UTC.
    local.AddSeconds(CHVBaseDateTime::kSecondsPerDay - 1, 1);
    limit.FromLocal(local);
    return limit.IsSet();
}

void CLogDlgDF::OnOK() {
    const CNBString text = m_pDate->GetText();
    if (!LastSecondOfDay(text.GetText(), m_date)) {
        // Returning without accept() keeps the dialog open; with the refused text focused and
        // selected, typing replaces it.
        NBMessageBox(kInvalidDate, kMbOk | kMbIconExclamation);
        m_pDate->setFocus(Qt::OtherFocusReason);
        m_pDate->selectAll();
        return;
    }
    accept();
}
