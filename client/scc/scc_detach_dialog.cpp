/*
 * Asks for confirmation before files are detached and lets the user limit the question to times
 * when Shift is down. The answer is kept in a flag that also holds a usable value when the dialog
 * is never shown. The check box is the inverse of the stored display setting: it is filled on
 * first show and written back by both ways of closing.
 */
#include "client/scc/scc_detach_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "client/scc/scc_configuration.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/modal_run.h"

namespace scc_detach_dialog {

constexpr int32_t kDetachDialogWidth = 480;
constexpr int32_t kDetachDialogHeight = 112;

}  // namespace scc_detach_dialog

CSCCIDetachDialog::CSCCIDetachDialog(QWidget* parent)
    : CSCCIDialogWithShiftKeySupport(kSCCClientKeyPath, kValueName, 0, kHelpTopic, nullptr, nullptr,
                                     0, parent),
      // Skipping the dialog confirms.
      m_bConfirmed(!GetDisplayOnShiftKeyUp()) {
    using namespace scc_detach_dialog;
    setWindowTitle("Detach File(s)");
    setFixedSize(kDetachDialogWidth, kDetachDialogHeight);
    auto* text = new QLabel("Are you sure you want to detach the selected file(s)?", this);
    NBSetControlId(text, kIdText);
    text->setGeometry(10, 12, 460, 20);
    m_pShiftKeyOnly = new QCheckBox("Only prompt on detach when Shift key is down", this);
    NBSetControlId(m_pShiftKeyOnly, kIdShiftKeyOnly);
    m_pShiftKeyOnly->setGeometry(10, 42, 460, 20);
    auto* yes = new QPushButton("Yes", this);
    NBSetControlId(yes, kIdYes);
    yes->setGeometry(304, 76, 80, 26);
    yes->setDefault(true);
    auto* no = new QPushButton("No", this);
    NBSetControlId(no, kIdNo);
    no->setGeometry(390, 76, 80, 26);
    connect(yes, &QPushButton::clicked, this, &CSCCIDetachDialog::OnYes);
    // Goes to the override below, which Escape and the window's close button also reach.
    connect(no, &QPushButton::clicked, this, &CSCCIDetachDialog::reject);
}

CSCCIDetachDialog::~CSCCIDetachDialog() = default;

int32_t CSCCIDetachDialog::DoModal() {
    return NBRunModal(*this);
}

void CSCCIDetachDialog::showEvent(QShowEvent* event) {
    // Loaded on the first show only, so hiding and showing the dialog again keeps a tick not yet
    // saved.
    if (!m_bInitialized) {
        m_bInitialized = true;
        m_pShiftKeyOnly->setChecked(!GetDisplayOnShiftKeyUp());
    }
    CSCCIDialogWithShiftKeySupport::showEvent(event);
}

// Both answers keep the check box.
void CSCCIDetachDialog::OnYes() {
    // Ticked stores false: with Shift up, the next detach goes ahead without asking.
    SetDisplayOnShiftKeyUp(!m_pShiftKeyOnly->isChecked());
    m_bConfirmed = true;
    accept();
}

void CSCCIDetachDialog::reject() {
    // Confirmed starts true when the dialog may be skipped; a shown dialog
    // left without Yes must not detach.
    SetDisplayOnShiftKeyUp(!m_pShiftKeyOnly->isChecked());
    m_bConfirmed = false;
    CSCCIDialogWithShiftKeySupport::reject();
}
