/*
 * Asks for the number from which the selected issues are renumbered, and takes an electronic
 * signature before it looks at what was typed. NBRunRenumberDefectsDlg seeds the dialog, runs it
 * modally and hands the number and the signature back on OK; OnOK is the one place that accepts.
 */
#include "client/issues/renumber_dlg.h"

#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/manager/operation_signature.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/items/electronic_signature.h"

CRenumberDefectsDlg::CRenumberDefectsDlg(CDBDoc* document, QWidget* parent)
    : QDialog(parent),
      m_pDocument(document),
      m_pSignature(std::make_unique<CElectronicSignature>()) {
    CNBString caption("Renumber %DFUP_L%");
    ExpandDocFieldLabels(document, caption);
    setWindowTitle(NBToQString(caption));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(166), units.ToPixelsY(68));
    auto* label = new QLabel(QStringLiteral("Starting number:"), this);
    label->setGeometry(units.ToPixels(QRect(7, 9, 96, 8)));
    m_pNumber = NBAddIssueNumberControls(*this, kIdNumber, kHelpPage, [this] { OnOK(); });
}

CRenumberDefectsDlg::~CRenumberDefectsDlg() = default;

// The start number arrives through SetStartNumber after construction, so the edit is filled at the
// first show. The flag keeps a later show from overwriting what was typed.
void CRenumberDefectsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CRenumberDefectsDlg::OnInitDialog() {
    NBShowIssueNumber(*m_pNumber, m_nStartNumber);
}

void CRenumberDefectsDlg::OnOK() {
    if (m_pDocument == nullptr) {
        return;
    }
    // The dialog may be gone when signing returns, so this is tested before a member is touched
    // again.
    QPointer<CRenumberDefectsDlg> alive(this);
    const NBSignatureAnswer answer =
        NBSignForOperation(*m_pDocument, *m_pSignature, kSignedOperationRenumber);
    if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
        return;
    }
    if (answer == NBSignatureAnswer::kLoggedOff) {
        reject();
        return;
    }
    // A number out of range leaves the dialog open, and the next OK asks for a signature again.
    if (NBCheckIssueNumber(*m_pNumber, m_nStartNumber)) {
        accept();
    }
}

bool NBRunRenumberDefectsDlg(CDBDoc& document, QWidget* parent, int32_t& startNumber,
                             CElectronicSignature& signature) {
    CRenumberDefectsDlg dialog(&document, parent);
    dialog.SetStartNumber(startNumber > 0 ? static_cast<uint32_t>(startNumber) : 0);
    if (NBRunModal(dialog) != kIdOk) {
        return false;
    }
    // Written only past the OK test: after Cancel the caller's number and signature are as they
    // were.
    startNumber = static_cast<int32_t>(dialog.GetStartNumber());
    signature = dialog.GetSignature();
    return true;
}
