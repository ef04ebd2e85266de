/*
 * Edits a state's only-assigned flag, its rule for several assigned users and the priority order
 * of its resulting states. The data reaches the model at two different times: Up and Down change
 * the transition's priorities at once, while the check box and radio buttons are written to the
 * state only by Gather, on OK or Cancel. Init has the workflow take a snapshot before either can
 * happen, and Cancel uses it to detect and undo changes. The priority list shows only active
 * states, so its rows and the positions in the priorities can differ.
 */
#include "client/config/workflow/edit_workflow_assignment_rules_dlg.h"

#include <utility>
#include <vector>

#include <QCheckBox>
#include <QRadioButton>

#include "client/config/workflow/workflow_editor_run.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/template_placer.h"
#include "model/workflow/defect_workflow_edit.h"

namespace {

// The index ties three arrays together: text i, rule value i below and radio button m_pRules[i]
// belong to one choice, so they must be reordered together. A text that does not fit in 112
// characters with its terminator fails to compile.
constexpr char kAssignRuleTexts[3][112] = {
    "Use the state entered by the first user to respond",
    "Wait for all assigned users to respond then use the state with the highest priority",
    ("Use the state with the highest priority and proceed as soon as an event with the highest "
     "priority is entered"),
};
constexpr int16_t kAssignRules[3] = {kMultiAssignFirstResponse, kMultiAssignWaitForAll,
                                     kMultiAssignTopPriority};

}  // namespace

CEditWorkflowAssignmentRulesDlg::CEditWorkflowAssignmentRulesDlg(QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(430), units.ToPixelsY(232));
    CNBTemplatePlacer t(*this);
    m_pStateText = t.Place(new CNBStatic(this), kIdState, QRect(7, 7, 416, 8));
    m_pStateText->setTextFormat(Qt::PlainText);
    m_pOnlyAssigned = t.Check(kIdOnlyAssigned, kOnlyAssignedText, QRect(7, 21, 416, 10));
    m_pMultiText = t.Place(new CNBStatic(this), kIdMultiText, QRect(7, 38, 416, 18));
    m_pMultiText->setWordWrap(true);
    constexpr int32_t kRuleIds[3] = {kIdFirstResponse, kIdWaitForAll, kIdTopPriority};
    for (int i = 0; i < 3; ++i) {
        // The rows are 13 units apart and 10 high, so the buttons stand at 59, 72 and 85. Sharing
        // one parent makes them exclusive: checking one clears the others.
        m_pRules[i] = t.Place(new QRadioButton(QString::fromLatin1(kAssignRuleTexts[i]), this),
                              kRuleIds[i], QRect(15, 59 + 13 * i, 408, 10));
        connect(m_pRules[i], &QRadioButton::clicked, this, [this] { UpdateButtons(); });
    }
    t.Label(kIdPriorityText, "Order the resulting states from highest to lowest priority",
            QRect(7, 104, 300, 8));
    m_pPriorities = t.Place(new CCustomListCtrl(this), kIdPriorities, QRect(7, 115, 200, 90));
    // Move shifts one state at a time, so only one row may be selected.
    m_pPriorities->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPriorities->InsertColumn(0, "Resulting States Priority", kListFormatLeft,
                                m_pPriorities->width() - 2 * m_pPriorities->frameWidth());
    m_pPriorities->SubclassHeader();
    m_pUp = t.Button(kIdUp, "Up", QRect(214, 115, 50, 14));
    m_pDown = t.Button(kIdDown, "Down", QRect(214, 132, 50, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(316, 211, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(373, 211, 50, 14));

    setTabOrder(m_pOnlyAssigned, m_pRules[0]);
    setTabOrder(m_pRules[0], m_pRules[1]);
    setTabOrder(m_pRules[1], m_pRules[2]);
    setTabOrder(m_pRules[2], m_pPriorities);
    setTabOrder(m_pPriorities, m_pUp);
    setTabOrder(m_pUp, m_pDown);
    setTabOrder(m_pDown, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    // The clicked signal comes from the user and not from setChecked, so code that sets the check
    // box or a radio button has to update the dependent controls itself.
    connect(m_pOnlyAssigned, &QCheckBox::clicked, this,
            &CEditWorkflowAssignmentRulesDlg::OnOnlyAssignedToggled);
    connect(m_pUp, &QPushButton::clicked, this, &CEditWorkflowAssignmentRulesDlg::OnUp);
    connect(m_pDown, &QPushButton::clicked, this, &CEditWorkflowAssignmentRulesDlg::OnDown);
    connect(m_pOk, &QPushButton::clicked, this, &CEditWorkflowAssignmentRulesDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditWorkflowAssignmentRulesDlg::reject);
    connect(m_pPriorities->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pPriorities, &QAbstractItemView::clicked, this, [this] { UpdateButtons(); });
}

CEditWorkflowAssignmentRulesDlg::~CEditWorkflowAssignmentRulesDlg() = default;

void CEditWorkflowAssignmentRulesDlg::Init(int32_t mode, CWorkflowEditObj* workflow,
                                           CDBDoc* document, CTransition* transition,
                                           CStateDefinition* state) {
    m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    // The snapshot of the rules is the issue workflow's own.
    m_pWorkflow = dynamic_cast<CDefectWorkflowEditObj*>(workflow);
    m_pDocument = document;
    m_pTransition = transition;
    m_pState = state;
    // The cast yields null for any other kind of workflow as well as for none. No snapshot is
    // taken then, and DoModal refuses to show the dialog.
    if (m_pWorkflow != nullptr && state != nullptr) {
        m_pWorkflow->SnapshotAssignRules(state, transition);
    }
}

int32_t CEditWorkflowAssignmentRulesDlg::DoModal() {
    // A null workflow here also covers one of the wrong kind. The handlers use these pointers
    // largely unchecked, so the dialog must not open without them.
    if (m_pWorkflow == nullptr || m_pDocument == nullptr || m_pTransition == nullptr ||
        m_pState == nullptr) {
        return kConfigNotShown;
    }
    return NBRunWorkflowEditor(*this, kHelpTopic, m_bHelpBound, m_bInitialised);
}

void CEditWorkflowAssignmentRulesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show event loads the controls. Loading again would overwrite choices that
    // Gather has not yet written to the state.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditWorkflowAssignmentRulesDlg::OnInitDialog() {
    CNBString caption(m_nMode == kConfigModeView ? kCaptionView : kCaptionEdit);
    caption.AppendString(m_pState->GetName());
    setWindowTitle(NBToQString(caption));
    CNBString state("State: ");
    state.AppendString(m_pState->GetName());
    m_pStateText->setText(NBToQString(state));
    // These two texts contain placeholders such as %DFLS_L% and need the document, which the
    // constructor does not have yet.
    m_pOnlyAssigned->setText(NBConfigQText(m_pDocument, kOnlyAssignedText));
    m_pMultiText->setText(NBConfigQText(m_pDocument, kMultiText));

    const bool onlyAssigned = m_pState->IsOnlyAssignedUsers();
    m_pOnlyAssigned->setChecked(onlyAssigned);
    for (int i = 0; i < 3; ++i) {
        // A stored rule that matches none of the three leaves every radio button unchecked.
        // SelectedRule then returns the stored value, so OK does not replace it.
        if (m_pState->GetMultiAssignRule() == kAssignRules[i]) {
            m_pRules[i]->setChecked(true);
        }
    }
    // The second and third rules need the only-assigned flag; the first stays available without
    // it.
    m_pRules[1]->setEnabled(onlyAssigned);
    m_pRules[2]->setEnabled(onlyAssigned);
    FillPriorities(0);
    // Has to follow the lines that enable the rules by the flag, which would otherwise make two of
    // them usable again in view mode.
    if (m_nMode == kConfigModeView) {
        m_pOnlyAssigned->setEnabled(false);
        for (QRadioButton* rule : m_pRules) {
            rule->setEnabled(false);
        }
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
    }
    UpdateButtons();
}

// Each row carries its state's id, because the row number does not give the position in the
// priorities. With priorities 5, 8 and 9, where 8 is inactive, row 0 is 5 and row 1 is 9.
void CEditWorkflowAssignmentRulesDlg::FillPriorities(int32_t select) {
    const CStatePriorityList& priorities = m_pTransition->GetPriorities();
    std::vector<CNBListRowModel::Row> rows;
    for (ArrayIndexT i = 1; i <= priorities.GetCount(); ++i) {
        const int32_t id = priorities.GetValue(i);
        const CStateDefinition* state = m_pWorkflow->FindStateDefinition(id);
        if (state == nullptr || state->IsDeleted() || !state->IsActive()) {
            continue;
        }
        rows.push_back(
            {static_cast<ListValue>(static_cast<intptr_t>(id)), {NBToQString(state->GetName())}});
    }
    m_pPriorities->Model().AssignRows(std::move(rows));
    m_pPriorities->SelectItem(select);
}

void CEditWorkflowAssignmentRulesDlg::OnOnlyAssignedToggled() {
    const bool onlyAssigned = m_pOnlyAssigned->isChecked();
    // Without the flag only the first rule is allowed, so it is checked before the others are
    // disabled. Ticking the box again does not bring back the earlier choice.
    if (!onlyAssigned) {
        m_pRules[0]->setChecked(true);
    }
    m_pRules[1]->setEnabled(onlyAssigned);
    m_pRules[2]->setEnabled(onlyAssigned);
    UpdateButtons();
}

// Falls back to the state's stored rule when no button is checked, so the result is usable even
// for a value this dialog does not offer.
int16_t CEditWorkflowAssignmentRulesDlg::SelectedRule() const {
    for (int i = 0; i < 3; ++i) {
        if (m_pRules[i]->isChecked()) {
            return kAssignRules[i];
        }
    }
    return m_pState->GetMultiAssignRule();
}

void CEditWorkflowAssignmentRulesDlg::UpdateButtons() {
    const int32_t rows = m_pPriorities->GetItemCount();
    const int32_t sel = m_pPriorities->GetSelectedIndex();
    // Under the first answer's rule the order decides nothing.
    const bool movable = m_nMode != kConfigModeView &&
                         SelectedRule() != kMultiAssignFirstResponse && rows >= 2 && sel >= 0;
    // With three rows, row 0 can only go down and row 2 only up, since 2 < 3 - 1 is false. Without
    // a selection the index is negative and both buttons are disabled.
    m_pUp->setEnabled(movable && sel > 0);
    m_pDown->setEnabled(movable && sel < rows - 1);
}

// Swaps the selected state with its shown neighbour in the live priorities. With 5, 8, 9 and 8
// hidden, moving 9 up takes two steps: 5, 9, 8 and then 9, 5, 8, where 9 stands before 5 and the
// loop ends.
void CEditWorkflowAssignmentRulesDlg::Move(int32_t step) {
    const int32_t row = m_pPriorities->GetSelectedIndex();
    const int32_t neighbourRow = row + step;
    // The row needs its own test: with no selection, -1 + 1 gives neighbour row 0, which looks
    // valid.
    if (row < 0 || neighbourRow < 0 || neighbourRow >= m_pPriorities->GetItemCount()) {
        return;
    }
    const auto id = static_cast<int32_t>(m_pPriorities->GetItemData(row));
    const auto neighbour = static_cast<int32_t>(m_pPriorities->GetItemData(neighbourRow));
    // Inactive states keep their places in the priorities but are not
    // shown: the state moves past them to pass its shown neighbour, so every
    // click moves a row.
    CStatePriorityList& priorities = m_pTransition->GetPriorities();
    // Both positions are looked up anew on each call because every step shifts them. A lower
    // position means a higher priority.
    const auto passed = [&] {
        const ArrayIndexT at = priorities.FindValue(id);
        const ArrayIndexT other = priorities.FindValue(neighbour);
        return step < 0 ? at < other : at > other;
    };
    while (!passed()) {
        // A refused step ends the loop, which would otherwise never finish.
        if (!(step < 0 ? priorities.MoveUp(id) : priorities.MoveDown(id))) {
            break;
        }
    }
    // Once past its neighbour the state occupies that row, so the selection follows it and
    // repeated clicks keep moving the same state.
    FillPriorities(neighbourRow);
    UpdateButtons();
}

void CEditWorkflowAssignmentRulesDlg::OnUp() {
    // OnUp and OnDown are public and can be called without a click. The button's state stands for
    // the mode, rule and range conditions from UpdateButtons; Move itself checks only the range.
    if (m_pUp->isEnabled()) {
        Move(-1);
    }
}

void CEditWorkflowAssignmentRulesDlg::OnDown() {
    if (m_pDown->isEnabled()) {
        Move(1);
    }
}

// The priorities are missing here because Move has already written them to the transition.
void CEditWorkflowAssignmentRulesDlg::Gather() {
    m_pState->SetOnlyAssignedUsers(m_pOnlyAssigned->isChecked());
    m_pState->SetMultiAssignRule(SelectedRule());
}

void CEditWorkflowAssignmentRulesDlg::accept() {
    // Returns before Gather, so view mode does not write to the state.
    if (m_nMode == kConfigModeView) {
        QDialog::reject();
        return;
    }
    Gather();
    QDialog::accept();
}

void CEditWorkflowAssignmentRulesDlg::reject() {
    if (m_nMode == kConfigModeView || m_pState == nullptr) {
        QDialog::reject();
        return;
    }
    // The comparison looks at the state and not at the controls, so they must be written first;
    // otherwise a changed check box or rule would go unnoticed. The restore then undoes this write
    // together with the moves.
    Gather();
    NBCancelWorkflowEditor(*this, m_pWorkflow->IsAssignRulesChanged(m_pState, m_pTransition),
                           [this] { m_pWorkflow->RestoreAssignRules(m_pState, m_pTransition); });
}
