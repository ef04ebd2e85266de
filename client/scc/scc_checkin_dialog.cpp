/*
 * Runs the modal windows that ask for a check-in comment: a full dialog with path, options and an
 * optional fix event, and a small prompt for a single file. Two free functions prepare the input,
 * one choosing the fix event and whether it is allowed, the other expanding the comment template.
 * The full dialog builds its controls in the constructor and fills them once in InitDialog,
 * reached from DoModal or from the first show. A check-in button copies the controls back into the
 * members and sets the result code before closing; cancelling leaves those inputs untouched.
 */
#include "client/scc/scc_checkin_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/defects/defect.h"
#include "model/fields/record_form.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/workflow/workflow.h"

namespace scc_checkin_dialog {

// The controls are placed at fixed coordinates inside these sizes, so a change here needs the
// setGeometry calls changed too. The right-hand buttons end at 384 + 146 = 530, which leaves a
// margin of 10.
constexpr int32_t kCheckinDialogWidth = 540;
constexpr int32_t kCheckinDialogHeight = 300;
constexpr int32_t kPromptWidth = 400;
constexpr int32_t kPromptHeight = 220;
// The fix button's label names the event on its second line.
constexpr int32_t kFixLabelRoom = 100;

// A plain-text edit has no length limit of its own: cut what goes past it,
// keeping the cursor where the typing ended.
void LimitPlainText(QPlainTextEdit* edit, int32_t limit) {
    // The edit is also the context object, so the connection ends with it and the captured pointer
    // is not used after its destruction.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit) {
            return;
        }
        QTextCursor cursor = edit->textCursor();
        // Read before the text is replaced, because setPlainText puts the cursor back at the
        // start.
        const int position = cursor.position();
        // Keeps setPlainText from emitting textChanged and running this handler inside itself.
        const QSignalBlocker blocker(edit);
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        // With a limit of 10 and a full text, a character typed at position 2 leaves the cursor at
        // 3 and drops the last character. A paste at the end that reaches position 13 puts the
        // cursor at 10, since it cannot stand past the cut text.
        cursor.setPosition(position < limit ? position : limit);
        edit->setTextCursor(cursor);
    });
}

// The comment keeps a few pixels clear of its right edge.
class CCommentEdit : public QPlainTextEdit {
public:
    explicit CCommentEdit(QWidget* parent) : QPlainTextEdit(parent) {}
    // setViewportMargins is protected in QPlainTextEdit's base, so a subclass is needed to call it
    // from the dialog.
    void SetSideMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }
};

// Zero and negative lengths count as no limit given and take the default.
int32_t EffectiveLimit(int32_t limit) {
    return limit > 0 ? limit : kSCCDefaultCommentLength;
}

}  // namespace scc_checkin_dialog

// Works out what the fix button offers. The early returns leave the name "Fix" and the struct's
// initial values, so the button has a label even when no event is configured.
SCCICheckinFixEvent NBSCCCheckinFixEvent(const CNBDbOptions* options, const CWorkflow* workflow,
                                         const CSecurity* security, const CDefect* issue,
                                         int32_t userId) {
    SCCICheckinFixEvent fix;
    fix.name.Assign("Fix");
    if (options == nullptr || workflow == nullptr || !options->GetFlag(kOptIncludeFixEvent)) {
        return fix;
    }
    const int32_t eventId = options->GetNumber(kOptFixEventId);
    // An id of 0 or -1 is turned away before the workflow is asked, and an id without a definition
    // in the workflow is treated the same way.
    if (eventId == 0 || eventId == -1 || workflow->FindEventDefinition(eventId) == nullptr) {
        return fix;
    }
    workflow->GetEventName(fix.name, eventId);
    fix.eventId = eventId;
    // The id and name are already set, so a refused event is still named on the disabled button.
    // The null tests come first because the later terms use both pointers; a missing security or
    // issue means not allowed.
    fix.allowed = security != nullptr && issue != nullptr && security->IsEventAllowed(eventId) &&
                  workflow->IsEventAllowedInState(eventId, issue->GetCurrentState(),
                                                  issue->IsAssignedToUser(userId));
    return fix;
}

// Proposes the comment for an issue. An empty template gives an empty comment without building a
// form.
CNBString NBSCCExpandCheckinTemplate(const CNBString& templateText, const CItemToZaziz* issue,
                                     CHVLookup* lookup) {
    CNBString comment;
    if (templateText.IsEmpty()) {
        return comment;
    }
    CRecordForm form;
    if (form.ExpandTemplate(issue, templateText.GetText(), -1, lookup, false) ==
        CRecordForm::kFormOk) {
        comment.Assign(form.GetText());
    } else {
        // An expansion that failed half-way proposes the template as written.
        comment = templateText;
    }
    return comment;
}

// Creates and wires the controls but does not fill them. The path and the comment limit are not
// parameters; InitDialog reads them from the members, so they must be set before DoModal or the
// first show.
CSCCICheckinDialog::CSCCICheckinDialog(bool fixAllowed, const CNBString& comment,
                                       const CNBString& fixEventName, void* context,
                                       CSCCIControllerBase* controller, uint8_t flag,
                                       QWidget* parent)
    : CSCCIDialogBase(0, kHelpTopic, context, controller, flag, parent),
      m_bFixAllowed(fixAllowed),
      m_comment(comment),
      m_fixEventName(fixEventName) {
    using namespace scc_checkin_dialog;
    setWindowTitle(CaptionForKind(NBSCCProviderKindOf(controller)));
    setFixedSize(kCheckinDialogWidth, kCheckinDialogHeight);
    auto* pathLabel = new QLabel("Path", this);
    pathLabel->setGeometry(10, 11, 40, 20);
    m_pPath = new QLineEdit(this);
    NBSetControlId(m_pPath, kIdPath);
    m_pPath->setGeometry(52, 10, 302, 22);
    m_pBrowse = new QPushButton("Browse...", this);
    NBSetControlId(m_pBrowse, kIdBrowse);
    m_pBrowse->setGeometry(362, 9, 80, 24);
    m_pAdvanced = new QPushButton("Advanced", this);
    NBSetControlId(m_pAdvanced, kIdAdvanced);
    m_pAdvanced->setGeometry(448, 9, 82, 24);
    m_pKeepCheckedOut = new QCheckBox("Keep checked out", this);
    NBSetControlId(m_pKeepCheckedOut, kIdKeepCheckedOut);
    m_pKeepCheckedOut->setGeometry(10, 42, 200, 20);
    m_pRemoveLocal = new QCheckBox("Remove local file", this);
    NBSetControlId(m_pRemoveLocal, kIdRemoveLocal);
    m_pRemoveLocal->setGeometry(220, 42, 200, 20);
    auto* commentEdit = new CCommentEdit(this);
    m_pComment = commentEdit;
    NBSetControlId(m_pComment, kIdComment);
    m_pComment->setGeometry(10, 70, 364, 190);
    commentEdit->SetSideMargins(0, 5);
    m_pCheckinFix = new QPushButton(this);
    NBSetControlId(m_pCheckinFix, kIdCheckinFix);
    m_pCheckinFix->setGeometry(384, 70, 146, 48);
    auto* checkin = new QPushButton("Check in", this);
    NBSetControlId(checkin, kIdCheckin);
    checkin->setGeometry(384, 126, 146, 26);
    checkin->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(384, 158, 146, 26);
    m_pApplyToAll = new QCheckBox("Apply comment to all files", this);
    NBSetControlId(m_pApplyToAll, kIdApplyToAll);
    m_pApplyToAll->setGeometry(10, 268, 300, 20);
    // Both check-in buttons share one handler and differ just in the code it stores, which tells
    // the caller whether to run the fix event.
    connect(checkin, &QPushButton::clicked, this, [this] { OnCheckin(kResultCheckin); });
    connect(m_pCheckinFix, &QPushButton::clicked, this, [this] { OnCheckin(kResultCheckinFix); });
    connect(cancel, &QPushButton::clicked, this, &CSCCICheckinDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSCCICheckinDialog::OnBrowse);
    connect(m_pAdvanced, &QPushButton::clicked, this, &CSCCICheckinDialog::OnAdvanced);
}

CSCCICheckinDialog::~CSCCICheckinDialog() = default;

const char* CSCCICheckinDialog::CaptionForKind(int32_t kind) {
    switch (kind) {
        case kSCCProviderPerforce:
            return "Submit File(s)";
        case kSCCProviderCVS:
            return "Commit File(s)";
        default:
            return "Check in File(s)";
    }
}

// Filling the controls before the run means a runner that never shows the window still works on
// complete values.
int32_t CSCCICheckinDialog::DoModal() {
    InitDialog();
    const int32_t answer = NBRunModal(*this);
    // A runner or the window manager may end it without a button.
    if (m_nResultCode == kResultNotRun || answer == kIdCancel) {
        m_nResultCode = kResultCancel;
    }
    return m_nResultCode;
}

void CSCCICheckinDialog::InitDialog() {
    using namespace scc_checkin_dialog;
    // A second pass would overwrite what was typed, connect the length limit again and move Browse
    // further right.
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    const int32_t kind = NBSCCProviderKindOf(GetController());
    // For the other providers the path is shown for information: it cannot be edited and Browse is
    // disabled.
    const bool pathChosen = kind == kSCCProviderSourceSafe;
    m_pPath->setReadOnly(!pathChosen);
    m_pBrowse->setEnabled(pathChosen);
    m_pComment->setPlainText(NBToQString(m_comment));
    m_pPath->setText(NBToQString(m_path));
    // The start of a long folder is what tells it apart.
    m_pPath->setCursorPosition(0);
    CNBString label;
    // Qt shows a doubled ampersand as one and takes a single one as a shortcut mark. With the name
    // "Fix" the button reads "Check in &" above "Fix".
    label.Format(kFixLabelRoom, "Check in &&\n%s", m_fixEventName.GetText());
    m_pCheckinFix->setText(NBToQString(label));
    m_pCheckinFix->setEnabled(m_bFixAllowed);
    LimitPlainText(m_pComment, EffectiveLimit(m_nCommentLength));
    // The hidden box stays unticked, so OnCheckin reads false from it for these providers.
    if (kind == kSCCProviderSourceOffSite || kind == kSCCProviderClearCase) {
        m_pRemoveLocal->setVisible(false);
    }
    if (kind == kSCCProviderCVS) {
        // A cvs commit leaves the working copy in place.
        m_pKeepCheckedOut->setChecked(true);
        // Disabled but still ticked, so OnCheckin reports the file as kept checked out.
        m_pKeepCheckedOut->setEnabled(false);
    }
    m_pAdvanced->setVisible(GetFlag() != 0);
    if (GetFlag() == 0) {
        // Browse takes the hidden Advanced's place and the path its room.
        const int shift = m_pAdvanced->geometry().right() - m_pBrowse->geometry().right();
        m_pBrowse->move(m_pBrowse->x() + shift, m_pBrowse->y());
        m_pPath->resize(m_pPath->width() + shift, m_pPath->height());
    }
    setWindowTitle(CaptionForKind(kind));
}

// The members must be filled before accept, which ends the modal run and lets the caller read
// them. The path is trimmed; the comment is kept as typed.
void CSCCICheckinDialog::OnCheckin(int32_t code) {
    m_path = NBFromQString(m_pPath->text());
    m_path.Trim();
    m_comment = NBFromQString(m_pComment->toPlainText());
    m_bKeepCheckedOut = m_pKeepCheckedOut->isChecked();
    m_bRemoveLocalFile = m_pRemoveLocal->isChecked();
    m_bApplyToAll = m_pApplyToAll->isChecked();
    m_nResultCode = code;
    accept();
}

// Overrides the base so that Escape as well as the Cancel button records a cancel.
void CSCCICheckinDialog::reject() {
    m_nResultCode = kResultCancel;
    CSCCIDialogBase::reject();
}

void CSCCICheckinDialog::OnBrowse() {
    CNBString folder;
    BrowseForFolder(&folder);
    // An empty folder means nothing was chosen, and the path already shown is kept.
    if (!folder.IsEmpty()) {
        m_pPath->setText(NBToQString(folder));
    }
}

// Each of the two controller classes has its own options call. A null controller or another class
// fails both casts, and the click does nothing.
void CSCCICheckinDialog::OnAdvanced() {
    CSCCIControllerBase* controller = GetController();
    if (auto* own = dynamic_cast<CSCCIMasterController_HVSccApi*>(controller)) {
        own->ShowCommandOptions(this, kSCCCommandCheckin);
    } else if (auto* library = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller)) {
        library->GetCommandOptions(this, kSCCCommandCheckin);
    }
}

// Covers a dialog shown without DoModal; filling comes before the base handler so the window
// appears complete.
void CSCCICheckinDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogBase::showEvent(event);
}

// Everything the prompt needs arrives as a parameter, so it is filled here with no later
// initialisation step.
CSCCICheckinCommentPrompt::CSCCICheckinCommentPrompt(int16_t commentLength,
                                                     const CNBString& fileName,
                                                     const CNBString& comment, QWidget* parent)
    : QDialog(parent), m_comment(comment) {
    using namespace scc_checkin_dialog;
    setWindowTitle("Check in Comment");
    setFixedSize(kPromptWidth, kPromptHeight);
    auto* fileLabel = new QLabel("File:", this);
    fileLabel->setGeometry(10, 11, 40, 20);
    auto* file = new QLineEdit(NBToQString(fileName), this);
    NBSetControlId(file, kIdFile);
    file->setReadOnly(true);
    file->setCursorPosition(0);
    file->setGeometry(52, 10, 338, 22);
    m_pComment = new QPlainTextEdit(NBToQString(comment), this);
    NBSetControlId(m_pComment, kIdComment);
    m_pComment->setGeometry(10, 42, 380, 130);
    LimitPlainText(m_pComment, EffectiveLimit(commentLength));
    auto* ok = new QPushButton("Check in", this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(224, 184, 80, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(310, 184, 80, 26);
    connect(ok, &QPushButton::clicked, this, &CSCCICheckinCommentPrompt::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CSCCICheckinCommentPrompt::~CSCCICheckinCommentPrompt() = default;

// Hands on the runner's answer as it is, with no result code of its own.
int32_t CSCCICheckinCommentPrompt::DoModal() {
    return NBRunModal(*this);
}

// The one place where the prompt changes its stored comment; after Cancel it still holds the text
// passed in.
void CSCCICheckinCommentPrompt::OnOk() {
    m_comment = NBFromQString(m_pComment->toPlainText());
    accept();
}
