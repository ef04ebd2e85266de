/*
 * Runs a modal dialog whose four tab pages edit one CWorkflowEditObj in place. Init sorts the
 * object's lists, stores a serialized snapshot and hands the same pointers to the pages; it has to
 * run before DoModal, because the first show reads the mode and builds the tabs. Page edits come
 * back through OnStatesOrEventsChanged and OnTransitionsChanged, which refresh the dependent
 * pages. In edit mode OK and Cancel both commit the initial state choice and compare a new
 * serialization with the snapshot, so the dialog ends as accepted just for real changes that
 * passed validation and evaluation.
 */
#include "client/config/workflow/config_workflow_dlg.h"

#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

#include "client/config/workflow/config_workflow_states_pages.h"
#include "client/config/workflow/config_workflow_transitions_pages.h"
#include "client/reports/html_preview.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"
#include "client/widgets/message_box.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/widgets/template_placer.h"
#include "model/workflow/workflow_diagram.h"
#include "model/workflow/workflow_edit.h"

namespace {

constexpr const char* kWorkflowPageTitles[CConfigWorkflowDlg::kPageCount] = {
    "States", "Events", "Transitions", "Assignment Rules"};

}  // namespace

CConfigWorkflowDlg::CConfigWorkflowDlg(QWidget* parent)
    : QDialog(parent),
      m_pStatesPage(std::make_unique<CConfigWorkflowStatesPage>()),
      m_pEventsPage(std::make_unique<CConfigWorkflowEventsPage>()),
      m_pTransitionsPage(std::make_unique<CConfigWorkflowTransitionsPage>()),
      m_pAssignRulesPage(std::make_unique<CConfigWorkflowAssignRulesPage>()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // Sizes are in dialog units and scale with the font. The tabs end at 7 + 406 = 413 of 420 and
    // the buttons at 271 + 14 = 285 of 292, which leaves the same margin of 7 on both sides.
    setFixedSize(units.ToPixelsX(420), units.ToPixelsY(292));
    CNBTemplatePlacer t(*this);
    m_pTabs = t.Place(new CCustomTabCtrl(this), kIdTabs, QRect(7, 7, 406, 256));
    m_pEvaluate = t.Button(kIdEvaluate, "Evaluate Workflow", QRect(7, 271, 72, 14));
    m_pDiagram = t.Button(kIdDiagram, "Diagram Workflow", QRect(84, 271, 72, 14));
    m_pReset = t.Button(kIdReset, "Reset", QRect(161, 271, 52, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(304, 271, 52, 14));
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(361, 271, 52, 14));
    m_pOk->setDefault(true);

    setTabOrder(m_pTabs, m_pEvaluate);
    setTabOrder(m_pEvaluate, m_pDiagram);
    setTabOrder(m_pDiagram, m_pReset);
    setTabOrder(m_pReset, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    // The lambda drops the checked flag that clicked carries. A direct connection would pass that
    // flag, false for a plain button, as showWhenClean.
    connect(m_pEvaluate, &QPushButton::clicked, this, [this] { EvaluateWorkflow(true); });
    connect(m_pDiagram, &QPushButton::clicked, this, &CConfigWorkflowDlg::OnDiagram);
    connect(m_pReset, &QPushButton::clicked, this, &CConfigWorkflowDlg::OnReset);
    connect(m_pOk, &QPushButton::clicked, this, &CConfigWorkflowDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CConfigWorkflowDlg::reject);
}

CConfigWorkflowDlg::~CConfigWorkflowDlg() = default;

void CConfigWorkflowDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document) {
    // A mode other than kConfigModeEdit becomes view mode, so an unexpected value gives a dialog
    // that cannot save.
    m_nMode = mode == kConfigModeEdit ? kConfigModeEdit : kConfigModeView;
    m_pWorkflow = workflow;
    m_pDocument = document;
    if (workflow != nullptr) {
        if (workflow->GetStateList() != nullptr) {
            workflow->GetStateList()->Sort();
        }
        if (workflow->GetEventList() != nullptr) {
            workflow->GetEventList()->Sort();
        }
        // Taken after the sorting, so the order that Sort leaves belongs to the baseline and does
        // not count as a change made by the user.
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { workflow->WriteMembersToReqBuffer(b); });
    }
    m_pStatesPage->Init(m_nMode, workflow, document, this);
    m_pEventsPage->Init(m_nMode, workflow, document, this);
    m_pTransitionsPage->Init(m_nMode, workflow, document, this);
    m_pAssignRulesPage->Init(m_nMode, workflow, document, this);
}

int32_t CConfigWorkflowDlg::DoModal() {
    if (m_pWorkflow == nullptr || m_pDocument == nullptr) {
        return kConfigNotShown;
    }
    // The dialog can be destroyed while its event loop runs. QPointer then turns null, and the
    // method returns without touching a member.
    QPointer<CConfigWorkflowDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CConfigWorkflowDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog appears; the flag keeps the pages from being
    // added a second time.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CConfigWorkflowDlg::OnInitDialog() {
    const bool view = m_nMode == kConfigModeView;
    setWindowTitle(QString::fromLatin1(view ? kCaptionView : kCaptionConfigure));
    m_pReset->setEnabled(!view && !IsResetForbidden());
    if (view) {
        // The only way out reads "OK" and ends with kIdCancel.
        m_pOk->setEnabled(false);
        m_pOk->setDefault(false);
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
    }
    // The array has to keep the order of the kPage enum, since the same index picks the title here
    // and the help topic in GetCurrentTopic.
    QWidget* pages[kPageCount] = {m_pStatesPage.get(), m_pEventsPage.get(),
                                  m_pTransitionsPage.get(), m_pAssignRulesPage.get()};
    for (int32_t i = 0; i < kPageCount; ++i) {
        const auto* page = static_cast<CCustomTabCtrlPage*>(pages[i]);
        m_pTabs->AddPage(page->GetTemplateId(), kWorkflowPageTitles[i], pages[i]);
    }
}

// Shared by the button state and by OnReset, so both follow one rule. A null workflow counts as
// forbidden, which lets OnReset dereference the pointer after this check.
bool CConfigWorkflowDlg::IsResetForbidden() const {
    // The copy counts the project's issues; a project with issues keeps its
    // states and events.
    return m_pWorkflow == nullptr || m_pWorkflow->GetItemCount() != 0;
}

const char* CConfigWorkflowDlg::GetCurrentTopic() const {
    const int32_t page = m_pTabs->GetCurSel();
    // A selection outside 0 to 3, such as -1 for no tab, falls back to the States topic.
    return page >= 0 && page < kPageCount ? kPageTopics[page] : kPageTopics[kPageStates];
}

void CConfigWorkflowDlg::keyPressEvent(QKeyEvent* event) {
    // F1 on the dialog's own buttons: the page on top explains the dialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        NBShowConfigHelp(GetCurrentTopic());
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConfigWorkflowDlg::OnStatesOrEventsChanged() {
    m_pTransitionsPage->Refresh();
    m_pAssignRulesPage->Refresh();
}

void CConfigWorkflowDlg::OnTransitionsChanged() {
    m_pAssignRulesPage->Refresh();
}

void CConfigWorkflowDlg::CommitInitialState() {
    m_pTransitionsPage->CommitInitialState();
}

// Compares content and keeps no dirty flag, so an edit that is undone by hand counts as unchanged.
bool CConfigWorkflowDlg::IsChanged() const {
    return m_pWorkflow != nullptr && NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) {
               m_pWorkflow->WriteMembersToReqBuffer(b);
           });
}

int32_t CConfigWorkflowDlg::EvaluateWorkflow(bool showWhenClean) {
    if (m_pWorkflow == nullptr) {
        return kIdCancel;
    }
    CNBString findings;
    if (m_pWorkflow->CheckWorkflow(findings)) {
        if (!showWhenClean) {
            return kIdOk;
        }
        return NBMessageBox(kCleanText, kMbOk | kMbIconInformation);
    }
    const CNBString text = NBConfigText(m_pDocument, findings.GetText());
    CScrollableMessageDlg box(this);
    box.SetMessage(text.GetText(), true, !showWhenClean, true, true, kEvaluationTitle,
                   kEvaluationTopic);
    if (!showWhenClean) {
        box.SetButtonTexts("Continue");
    }
    box.SetSaveDefaults(kEvaluationSaveTitle, kEvaluationFileName);
    return NBRunModal(box);
}

void CConfigWorkflowDlg::OnDiagram() {
    if (m_pWorkflow == nullptr || m_pDocument == nullptr) {
        return;
    }
    CNBString graph;
    BuildDotGraph(*m_pWorkflow, graph);
    CNBString path;
    CNBString message;
    // Success with an empty path falls through to the message below; if that is empty too, nothing
    // is shown.
    if (m_pDocument->RunWorkflowGraph(graph.GetText(), path, message) && !path.IsEmpty()) {
        ShowHtmlPreview(kDiagramTitle, path.GetText(), true, true, true);
        return;
    }
    if (!message.IsEmpty()) {
        NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
    }
}

void CConfigWorkflowDlg::OnReset() {
    if (m_nMode == kConfigModeView || IsResetForbidden()) {
        return;
    }
    if (NBMessageBox(kResetQuestion, kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk) {
        return;
    }
    CNBString message;
    if (!m_pWorkflow->ResetToDefaultState(&message)) {
        NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // The reset works on the model directly, so no page reports a change and all four are
    // refreshed here.
    m_pTransitionsPage->Refresh();
    m_pAssignRulesPage->Refresh();
    m_pStatesPage->Refresh();
    m_pEventsPage->Refresh();
}

void CConfigWorkflowDlg::accept() {
    if (m_nMode == kConfigModeView || m_pWorkflow == nullptr) {
        QDialog::reject();
        return;
    }
    // Must come before ValidateStates and IsChanged: an emptied initial state menu reaches the
    // model just through this commit.
    CommitInitialState();
    CNBString message;
    if (!m_pWorkflow->ValidateStates(message)) {
        NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // An answer other than kIdOk to the findings returns to the open dialog with the edits kept.
    if (EvaluateWorkflow(false) != kIdOk) {
        return;
    }
    // Unchanged ends as Cancel, so the document sends no save.
    if (IsChanged()) {
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}

// Escape and the window's close button also arrive here through QDialog, so they ask the same
// question as the Cancel button.
void CConfigWorkflowDlg::reject() {
    if (m_nMode == kConfigModeView || m_pWorkflow == nullptr) {
        QDialog::reject();
        return;
    }
    CommitInitialState();
    if (!IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges(0)) {
        case kIdYes:
            // Goes through accept, so a workflow that fails the checks keeps the dialog open even
            // after Yes.
            accept();
            return;
        case kIdNo:
            QDialog::reject();
            return;
        default:
            return;
    }
}
