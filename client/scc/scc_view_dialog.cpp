/*
 * Asks whether to view a file in the built-in viewer or its registered application, and remembers
 * the choice in the user's registry hive. For a text file the constructor loads the stored choice,
 * so a caller has an answer even when the dialog is not shown. InitDialog sets the controls once
 * before display; OK then saves flag and choice, while Cancel answers kViewNone.
 */
#include "client/scc/scc_view_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "client/scc/scc_configuration.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/template_placer.h"
#include "platform/registry/key_store.h"

CSCCIViewDialog::CSCCIViewDialog(bool isBinary, QWidget* parent)
    : CSCCIDialogWithShiftKeySupport(kSCCClientKeyPath, kValueName, kTemplateId, kHelpTopic,
                                     nullptr, nullptr, 0, parent),
      m_isBinary(isBinary) {
    // A binary file skips the stored choice and keeps the member's initial value, which the tests
    // see as 2, the registered application.
    if (!m_isBinary) {
        m_viewOption = LoadDefaultViewOption();
    }
    setWindowTitle("View File");
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(166), units.ToPixelsY(86));
    CNBTemplatePlacer t(*this);
    auto* group = t.Place(new CNBGroupBox(this), kIdViewingOptions, QRect(18, 6, 130, 40));
    group->setTitle("Viewing Options");
    m_viewerRadio = t.Place(new QRadioButton("Nimbra Viewer (text files only)", this), kIdViewer,
                            QRect(24, 18, 118, 10));
    m_registeredAppRadio = t.Place(new QRadioButton("Registered application", this),
                                   kIdRegisteredApp, QRect(24, 32, 118, 10));
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(25, 52, 50, 14));
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(91, 52, 50, 14));
    m_showOnShiftCheck = t.Check(kIdShiftKeyOnly, "Only prompt on view when Shift key is down",
                                 QRect(6, 70, 155, 10));
    connect(ok, &QPushButton::clicked, this, &CSCCIViewDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CSCCIViewDialog::reject);
}

CSCCIViewDialog::~CSCCIViewDialog() = default;

// A missing value gives kViewNone, which tells the caller that no choice has been stored yet.
int32_t CSCCIViewDialog::LoadDefaultViewOption() {
    CNBKeyStore store(NBRegHive::kUser);
    uint32_t value = 0;
    if (!store.GetDword(kSCCClientKeyPath, kDefaultViewOptionValue, value)) {
        return kViewNone;
    }
    return static_cast<int32_t>(value);
}

void CSCCIViewDialog::SaveDefaultViewOption() {
    // Before InitDialog has run the user has seen no choice, so nothing is written.
    if (!m_initialized) {
        return;
    }
    CNBKeyStore store(NBRegHive::kUser);
    store.SetDword(kSCCClientKeyPath, kDefaultViewOptionValue, static_cast<uint32_t>(m_viewOption));
}

int32_t CSCCIViewDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCIViewDialog::InitDialog() {
    if (m_initialized) {
        return;
    }
    m_showOnShiftCheck->setChecked(!GetDisplayOnShiftKeyUp());
    m_viewerRadio->setEnabled(!m_isBinary);
    // kViewNone falls to the else branch: with nothing stored the registered application is
    // preselected, and a plain OK saves 2.
    if (m_viewOption == kViewViewer && !m_isBinary) {
        m_viewerRadio->setChecked(true);
    } else {
        m_registeredAppRadio->setChecked(true);
    }
    m_initialized = true;
}

void CSCCIViewDialog::OnOk() {
    SetDisplayOnShiftKeyUp(!m_showOnShiftCheck->isChecked());
    // The option has to be set before SaveDefaultViewOption, which writes the member and not the
    // radio state.
    if (m_viewerRadio->isChecked()) {
        m_viewOption = kViewViewer;
    } else if (m_registeredAppRadio->isChecked()) {
        m_viewOption = kViewRegisteredApp;
    }
    SaveDefaultViewOption();
    accept();
}

// Overriding the virtual reject catches Escape as well as the Cancel button, since QDialog routes
// the key here.
void CSCCIViewDialog::reject() {
    // Storing the check box here would make every later View without Shift
    // silently view nothing, so Cancel writes nothing.
    m_viewOption = kViewNone;
    CSCCIDialogWithShiftKeySupport::reject();
}

// Prepares a dialog that is shown without DoModal; after DoModal the guard makes this call do
// nothing.
void CSCCIViewDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogWithShiftKeySupport::showEvent(event);
}
