/*
 * Lets the user pick one of two diagram styles, then has the document generate the picture and
 * opens it in the HTML preview. The choice follows the drop-down as it changes, so it can be read
 * after the dialog has closed. The list is filled only when the dialog is first shown, which
 * leaves the caller time to preset a type.
 */
#include "client/issues/diagram_link_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "client/reports/html_preview.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"

CDiagramLinkDlg::CDiagramLinkDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Diagram Link Options"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(176), units.ToPixelsY(60));
    // Takes positions in dialog units; id 0 means the control gets no id, as for the plain label.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    place(new QLabel(QStringLiteral("Diagram type:"), this), 0, 7, 9, 50, 8);
    m_pType = new QComboBox(this);
    place(m_pType, kIdDiagramType, 60, 7, 109, 13);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, kIdOk, 64, 39, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 119, 39, 50, 14);
    setTabOrder(m_pType, ok);
    setTabOrder(ok, cancel);
    m_pType->setFocus(Qt::OtherFocusReason);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Adding the first entry to an empty combo box moves its index from -1 to 0. Without the
        // flag that would overwrite a preset type 1 with 0.
        if (m_bInitialised && index >= 0) {
            m_nDiagramType = index;
        }
    });
}

CDiagramLinkDlg::~CDiagramLinkDlg() = default;

void CDiagramLinkDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A second show must not add the two entries again.
    if (m_bInitialised) {
        return;
    }
    // The entry positions are the type values: 0 is kDefectBased, 1 is kLinkBased.
    m_pType->addItem(QStringLiteral("Defect-based"));
    m_pType->addItem(QStringLiteral("Link-based"));
    m_pType->setCurrentIndex(m_nDiagramType);
    m_bInitialised = true;
}

void NBShowLinkDiagram(CDBDoc& document, QWidget* parent, int32_t kind, int32_t id) {
    CDiagramLinkDlg options(parent);
    if (NBRunModal(options) != CDiagramLinkDlg::kIdOk) {
        return;
    }
    CNBString path;
    if (!document.GenerateLinkDiagram(static_cast<int16_t>(options.GetDiagramType()), kind, id,
                                      path) ||
        path.IsEmpty()) {
        return;
    }
    ShowHtmlPreview("Link Diagram", path.GetText(), true, true, true);
}
