/*
 * Asks which kind of report to create and keeps the answer for the caller. The constructor lays
 * out the dialog and fills the list with the kinds the document's rights allow; accept stores the
 * choice before the dialog closes.
 */
#include "client/reports/report_type_dlg.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/dropdown_data.h"
#include "model/lookup/nb_lookup.h"

CReportTypeDlg::CReportTypeDlg(const CDBDoc* document, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Create Report"));
    // Positions and sizes are given in dialog units, so the layout follows the font.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(186), units.ToPixelsY(62));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    place(new QLabel(QStringLiteral("What type of report do you wish to create?"), this), kIdPrompt,
          7, 7, 172, 8);
    m_pKinds = new CNBDropdownDataMenu(this);
    place(m_pKinds, kIdKinds, 7, 19, 172, 13);
    CNBDropdownData kinds;
    CNBLookup::FillReportKindDropdown(document != nullptr ? document->GetSecurity() : nullptr,
                                      kinds);
    m_pKinds->LoadDropdownData(&kinds);
    // An empty list is left without a selection.
    if (m_pKinds->count() > 0) {
        m_pKinds->setCurrentIndex(0);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, kIdOk, 74, 41, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 129, 41, 50, 14);
    setTabOrder(m_pKinds, ok);
    setTabOrder(ok, cancel);
    m_pKinds->setFocus(Qt::OtherFocusReason);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A shortcut covers the whole dialog window, so F1 works whichever control has the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CReportTypeDlg::~CReportTypeDlg() = default;

void CReportTypeDlg::accept() {
    // Read before the base closes the dialog, so the kind is set when the modal run returns.
    // Cancel goes through reject and leaves -1.
    m_nReportKind = static_cast<int16_t>(m_pKinds->GetSelectedId());
    QDialog::accept();
}
