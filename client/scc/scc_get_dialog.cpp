/*
 * Runs a fixed-size dialog that asks for a folder and a writable choice, with its controls adapted
 * to the provider kind of the controller. The constructor creates and places the controls;
 * InitDialog then fills them once from m_path and m_bMakeWritable, reached from DoModal or from
 * showEvent, whichever comes first. OnOk copies the controls back into those members before it
 * accepts, while Cancel leaves them untouched. SetPath therefore has to come before the first
 * InitDialog: a later call changes m_path but not the text on screen.
 */
#include "client/scc/scc_get_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace {

constexpr int32_t kGetDialogWidth = 436;
constexpr int32_t kGetDialogHeight = 148;

}  // namespace

CSCCIGetDialog::CSCCIGetDialog(void* context, CSCCIControllerBase* controller, uint8_t flag,
                               QWidget* parent)
    : CSCCIDialogWithShiftKeySupport(kSCCClientKeyPath, kValueName, 0, kHelpTopic, context,
                                     controller, flag, parent) {
    setWindowTitle(CaptionForKind(NBSCCProviderKindOf(controller)));
    setFixedSize(kGetDialogWidth, kGetDialogHeight);
    auto* label = new QLabel("Path:", this);
    label->setGeometry(10, 11, 40, 20);
    m_pPath = new QLineEdit(this);
    NBSetControlId(m_pPath, kIdPath);
    m_pPath->setGeometry(52, 10, 200, 22);
    m_pBrowse = new QPushButton("Browse...", this);
    NBSetControlId(m_pBrowse, kIdBrowse);
    m_pBrowse->setGeometry(260, 9, 80, 24);
    m_pAdvanced = new QPushButton("Advanced", this);
    NBSetControlId(m_pAdvanced, kIdAdvanced);
    m_pAdvanced->setGeometry(346, 9, 80, 24);
    m_pMakeWritable = new QCheckBox("Make writable", this);
    NBSetControlId(m_pMakeWritable, kIdMakeWritable);
    m_pMakeWritable->setGeometry(10, 44, 300, 20);
    m_pShiftKeyOnly = new QCheckBox("Only show dialog when Shift key is pressed", this);
    NBSetControlId(m_pShiftKeyOnly, kIdShiftKeyOnly);
    m_pShiftKeyOnly->setGeometry(10, 70, 416, 20);
    auto* ok = new QPushButton("OK", this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(260, 112, 80, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(346, 112, 80, 26);
    connect(ok, &QPushButton::clicked, this, &CSCCIGetDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSCCIGetDialog::OnBrowse);
    connect(m_pAdvanced, &QPushButton::clicked, this, &CSCCIGetDialog::OnAdvanced);
}

CSCCIGetDialog::~CSCCIGetDialog() = default;

// Kinds without a case of their own, SourceSafe and SourceOffSite among them, get the general "Get
// File(s)".
const char* CSCCIGetDialog::CaptionForKind(int32_t kind) {
    switch (kind) {
        case kSCCProviderPerforce:
            return "Sync File(s) to Head Revision";
        case kSCCProviderCVS:
        case kSCCProviderStarTeam:
            return "Check out File(s)";
        case kSCCProviderClearCase:
            return "Update File(s)";
        default:
            return "Get File(s)";
    }
}

int32_t CSCCIGetDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCIGetDialog::InitDialog() {
    // DoModal comes here before the dialog is shown, and showEvent comes again. Without the flag
    // the second pass, or a later reopening, would overwrite what the person had entered.
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    const int32_t kind = NBSCCProviderKindOf(GetController());
    // The box states the opposite of the stored setting: true, show even with Shift up, leaves it
    // unchecked. OnOk inverts it back.
    m_pShiftKeyOnly->setChecked(!GetDisplayOnShiftKeyUp());
    // Only these providers let the person choose where the files go.
    const bool pathChosen = kind == kSCCProviderSourceSafe || kind == kSCCProviderBrasswick;
    m_pPath->setReadOnly(!pathChosen);
    m_pBrowse->setEnabled(pathChosen);
    m_pAdvanced->setVisible(GetFlag() != 0);
    m_pPath->setText(NBToQString(m_path));
    if (kind == kSCCProviderCVS) {
        // cvs leaves every file it writes writable.
        m_pMakeWritable->setChecked(true);
        // A disabled box still answers isChecked, so OnOk stores true for this provider.
        m_pMakeWritable->setEnabled(false);
    } else if (kind == kSCCProviderSourceOffSite) {
        // The hidden box stays unchecked, as Qt creates it, so OnOk stores false here.
        m_pMakeWritable->setVisible(false);
    } else {
        m_pMakeWritable->setChecked(m_bMakeWritable);
    }
    setWindowTitle(CaptionForKind(kind));
}

void CSCCIGetDialog::OnOk() {
    SetDisplayOnShiftKeyUp(!m_pShiftKeyOnly->isChecked());
    m_path = NBFromQString(m_pPath->text());
    m_path.Trim();
    m_bMakeWritable = m_pMakeWritable->isChecked();
    accept();
}

void CSCCIGetDialog::OnBrowse() {
    CNBString folder;
    BrowseForFolder(&folder);
    // An empty folder leaves the path already in the field.
    if (!folder.IsEmpty()) {
        m_pPath->setText(NBToQString(folder));
    }
}

void CSCCIGetDialog::OnAdvanced() {
    CSCCIControllerBase* controller = GetController();
    // The two controller classes offer their options through different methods, so the class
    // decides. For a null controller, or one of another class, both casts give null and the click
    // does nothing.
    if (auto* own = dynamic_cast<CSCCIMasterController_HVSccApi*>(controller)) {
        own->ShowCommandOptions(this, kSCCCommandGet);
    } else if (auto* library = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller)) {
        library->GetCommandOptions(this, kSCCCommandGet);
    }
}

void CSCCIGetDialog::showEvent(QShowEvent* event) {
    // Filled before the base class handles the event, so the provider's state is in place by then.
    InitDialog();
    CSCCIDialogWithShiftKeySupport::showEvent(event);
}
