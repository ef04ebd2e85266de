/*
 * Asks what becomes of the local copy when a check-out is undone, and keeps the answer for the
 * caller. The constructor builds the controls with Advanced hidden; InitDialog then fills them
 * from the provider kind and the stored Shift-key flag, whether DoModal or a plain show triggers
 * it. OnOk turns the selected text into an undo option and saves the flag, while Cancel changes
 * neither.
 */
#include "client/scc/scc_undo_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/template_placer.h"

namespace nb_scc_undo_dialog {

constexpr char kReplace[] = "Replace";
constexpr char kLeave[] = "Leave";
constexpr char kDelete[] = "Delete";

}  // namespace nb_scc_undo_dialog

CSCCIUnCheckoutDialog::CSCCIUnCheckoutDialog(CSCCIDefectTab* tab, CSCCIControllerBase* controller,
                                             bool supportsCommandOptions, QWidget* parent)
    : CSCCIDialogWithShiftKeySupport(kSCCClientKeyPath, kValueName, kTemplateId, kHelpTopic, tab,
                                     controller, supportsCommandOptions ? 1 : 0, parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(184), units.ToPixelsY(58));
    CNBTemplatePlacer t(*this);
    m_localFileCombo = t.Place(new CNBComboBox(this), kIdLocalFile, QRect(42, 6, 80, 60));
    // The template's height includes the open list; the closed box keeps its own.
    m_localFileCombo->resize(m_localFileCombo->width(), m_localFileCombo->sizeHint().height());
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(128, 6, 50, 14));
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(128, 24, 50, 14));
    m_showOnShiftCheck = t.Check(kIdShiftKeyOnly, "Only show dialog when Shift key is pressed",
                                 QRect(6, 44, 153, 10));
    t.Label(0, "Local file:", QRect(6, 8, 32, 8));
    m_advancedButton = t.Button(kIdAdvanced, "Advanced", QRect(72, 24, 50, 14));
    m_advancedButton->setVisible(false);
    setWindowTitle(CaptionForKind(NBSCCProviderKindOf(controller)));
    connect(ok, &QPushButton::clicked, this, &CSCCIUnCheckoutDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_advancedButton, &QPushButton::clicked, this, &CSCCIUnCheckoutDialog::OnAdvanced);
}

CSCCIUnCheckoutDialog::~CSCCIUnCheckoutDialog() = default;

const char* CSCCIUnCheckoutDialog::CaptionForKind(int32_t kind) {
    switch (kind) {
        case kSCCProviderPerforce:
            return "Revert File(s)";
        case kSCCProviderStarTeam:
            return "Unlock File(s)";
        default:
            return "Undo Check out";
    }
}

// The controls are filled before the runner starts; the tests see 1 come back for OK and 2 for
// Cancel.
int32_t CSCCIUnCheckoutDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCIUnCheckoutDialog::InitDialog() {
    // DoModal and showEvent both lead here. Without this guard a later show would rebuild the list
    // and drop the user's selection and tick.
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    const int32_t kind = NBSCCProviderKindOf(GetController());
    m_showOnShiftCheck->setChecked(!GetDisplayOnShiftKeyUp());
    m_localFileCombo->clear();
    m_localFileCombo->addItem(nb_scc_undo_dialog::kReplace);
    // Each list is a prefix of Replace, Leave, Delete: ClearCase gets one entry, Perforce two,
    // other kinds three. Positions therefore equal the kUndo values 0, 1 and 2, which
    // setCurrentIndex below relies on.
    if (kind != kSCCProviderClearCase) {
        m_localFileCombo->addItem(nb_scc_undo_dialog::kLeave);
    }
    if (kind != kSCCProviderPerforce && kind != kSCCProviderClearCase) {
        m_localFileCombo->addItem(nb_scc_undo_dialog::kDelete);
    }
    if (GetFlag() != 0) {
        m_advancedButton->setVisible(true);
    }
    m_localFileCombo->setCurrentIndex(m_undoOption);
    setWindowTitle(CaptionForKind(kind));
}

// The box is the inverse of the flag: a tick saves false, so the dialog then appears only with
// Shift held.
void CSCCIUnCheckoutDialog::OnOk() {
    SetDisplayOnShiftKeyUp(!m_showOnShiftCheck->isChecked());
    // With nothing selected the index is -1 and m_undoOption keeps its value. Under Perforce the
    // second entry reads "Leave" and gives kUndoLeave, 1.
    if (m_localFileCombo->currentIndex() >= 0) {
        const QString text = m_localFileCombo->currentText();
        if (text == QLatin1String(nb_scc_undo_dialog::kReplace)) {
            m_undoOption = kUndoReplace;
        } else if (text == QLatin1String(nb_scc_undo_dialog::kLeave)) {
            m_undoOption = kUndoLeave;
        } else if (text == QLatin1String(nb_scc_undo_dialog::kDelete)) {
            m_undoOption = kUndoDelete;
        }
    }
    accept();
}

// Brasswick has its own controller class and options call; other kinds are tried as the
// provider-library class. For a controller that is neither, such as the CVS one, the cast gives
// null and the click has no effect.
void CSCCIUnCheckoutDialog::OnAdvanced() {
    CSCCIControllerBase* controller = GetController();
    if (NBSCCProviderKindOf(controller) == kSCCProviderBrasswick) {
        if (auto* own = dynamic_cast<CSCCIMasterController_HVSccApi*>(controller)) {
            own->ShowCommandOptions(this, kSCCCommandUnCheckout);
        }
    } else if (auto* library = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller)) {
        library->GetCommandOptions(this, kSCCCommandUnCheckout);
    }
}

// Covers a dialog shown without DoModal, whose list would otherwise be empty.
void CSCCIUnCheckoutDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogWithShiftKeySupport::showEvent(event);
}
