/*
 * Builds the modal check-out dialog and adapts it to the provider behind the controller. The
 * constructor puts the controls at fixed places. InitDialog then fills them once from the values
 * the caller has set, hides or disables what does not apply to the provider, and widens the path
 * when there is no Advanced button. What the user enters stays in the widgets until OnOk copies it
 * to the members, so Cancel copies nothing back. A setter called after the first fill no longer
 * reaches the widgets.
 */
#include "client/scc/scc_checkout_dialog.h"

#include <QCheckBox>
#include <QComboBox>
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

namespace scc_checkout_dialog {

// The rows end at x 490, 10 short of this width: 152 + 338 for the comment, 410 + 80 for the
// buttons.
constexpr int32_t kCheckoutDialogWidth = 500;
constexpr int32_t kCheckoutDialogHeight = 196;

}  // namespace scc_checkout_dialog

CSCCICheckoutDialog::CSCCICheckoutDialog(void* context, CSCCIControllerBase* controller,
                                         uint8_t flag, QWidget* parent)
    : CSCCIDialogWithShiftKeySupport(kSCCClientKeyPath, kValueName, 0, kHelpTopic, context,
                                     controller, flag, parent) {
    using namespace scc_checkout_dialog;
    setWindowTitle(CaptionForKind(NBSCCProviderKindOf(controller)));
    setFixedSize(kCheckoutDialogWidth, kCheckoutDialogHeight);
    auto* commentLabel = new QLabel("Comment:", this);
    commentLabel->setGeometry(10, 11, 140, 20);
    m_pComment = new QLineEdit(this);
    NBSetControlId(m_pComment, kIdComment);
    m_pComment->setGeometry(152, 10, 338, 22);
    auto* pathLabel = new QLabel("Path:", this);
    pathLabel->setGeometry(10, 41, 140, 20);
    m_pPath = new QLineEdit(this);
    NBSetControlId(m_pPath, kIdPath);
    m_pPath->setGeometry(152, 40, 166, 22);
    m_pBrowse = new QPushButton("Browse...", this);
    NBSetControlId(m_pBrowse, kIdBrowse);
    m_pBrowse->setGeometry(324, 39, 80, 24);
    m_pAdvanced = new QPushButton("Advanced", this);
    NBSetControlId(m_pAdvanced, kIdAdvanced);
    m_pAdvanced->setGeometry(410, 39, 80, 24);
    auto* replaceLabel = new QLabel("Replace writable:", this);
    replaceLabel->setGeometry(10, 71, 140, 20);
    m_pReplaceWritable = new QComboBox(this);
    NBSetControlId(m_pReplaceWritable, kIdReplaceWritable);
    m_pReplaceWritable->setGeometry(152, 70, 110, 22);
    m_pFileTimeLabel = new QLabel("Set file time:", this);
    NBSetControlId(m_pFileTimeLabel, kIdFileTimeLabel);
    m_pFileTimeLabel->setGeometry(272, 71, 106, 20);
    m_pFileTime = new QComboBox(this);
    NBSetControlId(m_pFileTime, kIdFileTime);
    m_pFileTime->setGeometry(380, 70, 110, 22);
    m_pShiftKeyOnly = new QCheckBox("Only show dialog when Shift key is pressed", this);
    NBSetControlId(m_pShiftKeyOnly, kIdShiftKeyOnly);
    m_pShiftKeyOnly->setGeometry(10, 110, 480, 20);
    auto* ok = new QPushButton("OK", this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(324, 160, 80, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(410, 160, 80, 26);
    connect(ok, &QPushButton::clicked, this, &CSCCICheckoutDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSCCICheckoutDialog::OnBrowse);
    connect(m_pAdvanced, &QPushButton::clicked, this, &CSCCICheckoutDialog::OnAdvanced);
}

CSCCICheckoutDialog::~CSCCICheckoutDialog() = default;

// A kind without wording of its own gets the general title.
const char* CSCCICheckoutDialog::CaptionForKind(int32_t kind) {
    switch (kind) {
        case kSCCProviderPerforce:
            return "Open File(s) for Edit";
        case kSCCProviderStarTeam:
            return "Check out File(s) with Lock";
        default:
            return "Check out File(s)";
    }
}

// Fills the controls before the run, so their final state is there when the window appears.
int32_t CSCCICheckoutDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCICheckoutDialog::InitDialog() {
    using namespace scc_checkout_dialog;
    // DoModal and showEvent both come here. A second pass would add the combo items again and
    // overwrite what the user has typed.
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    const int32_t kind = NBSCCProviderKindOf(GetController());
    // The check box says the opposite of the stored option: when the dialog also comes up without
    // Shift, the box is clear.
    m_pShiftKeyOnly->setChecked(!GetDisplayOnShiftKeyUp());
    m_pReplaceWritable->addItem("Ask");
    // StarTeam cannot replace a writable copy while locking.
    if (kind != kSCCProviderStarTeam) {
        m_pReplaceWritable->addItem("Replace");
    }
    m_pReplaceWritable->addItem("Skip");
    m_pFileTime->addItems({"Current", "Check in", "Modified"});
    // Has to come before the selection below, so that the forced choice is the one shown in the
    // combo, which is disabled further down.
    if (kind == kSCCProviderSourceOffSite) {
        m_nReplaceWritable = kSCCReplaceReplace;
    }
    if (m_nReplaceWritable >= 0 && m_nReplaceWritable < m_pReplaceWritable->count()) {
        m_pReplaceWritable->setCurrentIndex(m_nReplaceWritable);
    }
    // The choice is also the item's index: kSCCFileTimeModified, 2, selects "Modified". A value
    // out of range leaves the first item selected.
    if (m_nFileTime >= 0 && m_nFileTime < m_pFileTime->count()) {
        m_pFileTime->setCurrentIndex(m_nFileTime);
    }
    if (m_nCommentLength < 1) {
        m_pComment->setEnabled(false);
    } else {
        // Set before the text, because QLineEdit cuts a text to its limit: with 63, a preset
        // comment of 80 characters keeps its first 63, and OnOk reads back only those.
        m_pComment->setMaxLength(m_nCommentLength);
    }
    m_pComment->setText(NBToQString(m_comment));
    // Only SourceSafe lets the user pick the folder and the file time here; the others show the
    // folder read-only.
    const bool pathChosen = kind == kSCCProviderSourceSafe;
    m_pPath->setReadOnly(!pathChosen);
    m_pBrowse->setEnabled(pathChosen);
    m_pPath->setText(NBToQString(m_path));
    // The start of a long folder is what tells it apart.
    m_pPath->setCursorPosition(0);
    m_pFileTimeLabel->setVisible(pathChosen);
    m_pFileTime->setVisible(pathChosen);
    if (kind == kSCCProviderSourceOffSite) {
        m_pReplaceWritable->setEnabled(false);
    }
    m_pAdvanced->setVisible(GetFlag() != 0);
    if (GetFlag() == 0) {
        // Browse takes the hidden Advanced's place and the path its room.
        const int shift = m_pAdvanced->geometry().right() - m_pBrowse->geometry().right();
        // The shift is 410 - 324 = 86: Browse moves to x 410 and the path grows from 166 to 252,
        // which keeps the gap of 6 between them.
        m_pBrowse->move(m_pBrowse->x() + shift, m_pBrowse->y());
        m_pPath->resize(m_pPath->width() + shift, m_pPath->height());
    }
    setWindowTitle(CaptionForKind(kind));
}

void CSCCICheckoutDialog::OnOk() {
    SetDisplayOnShiftKeyUp(!m_pShiftKeyOnly->isChecked());
    m_comment = NBFromQString(m_pComment->text());
    m_path = NBFromQString(m_pPath->text());
    // Blanks typed around the folder must not become part of the path.
    m_path.Trim();
    // By text, since StarTeam's list has no "Replace" between the others.
    const QString replace = m_pReplaceWritable->currentText();
    if (replace == "Replace") {
        m_nReplaceWritable = kSCCReplaceReplace;
    } else if (replace == "Skip") {
        m_nReplaceWritable = kSCCReplaceSkip;
    } else {
        m_nReplaceWritable = kSCCReplaceAsk;
    }
    // Also read by text, so these words must stay equal to the items InitDialog adds; any other
    // text counts as "Current".
    const QString time = m_pFileTime->currentText();
    if (time == "Check in") {
        m_nFileTime = kSCCFileTimeCheckin;
    } else if (time == "Modified") {
        m_nFileTime = kSCCFileTimeModified;
    } else {
        m_nFileTime = kSCCFileTimeCurrent;
    }
    accept();
}

// Changes only the edit field; m_path follows when OK is pressed. An empty folder leaves the field
// as it is.
void CSCCICheckoutDialog::OnBrowse() {
    CNBString folder;
    BrowseForFolder(&folder);
    if (!folder.IsEmpty()) {
        m_pPath->setText(NBToQString(folder));
    }
}

// The two controller types offer their options through different calls, hence the casts. With any
// other controller, or none, the button does nothing.
void CSCCICheckoutDialog::OnAdvanced() {
    CSCCIControllerBase* controller = GetController();
    if (auto* own = dynamic_cast<CSCCIMasterController_HVSccApi*>(controller)) {
        own->ShowCommandOptions(this, kSCCCommandCheckout);
    } else if (auto* library = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller)) {
        library->GetCommandOptions(this, kSCCCommandCheckout);
    }
}

// Covers a dialog shown without DoModal; after DoModal the call returns at once.
void CSCCICheckoutDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogWithShiftKeySupport::showEvent(event);
}
