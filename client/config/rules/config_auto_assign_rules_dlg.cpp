/*
 * Lets the user order, switch off, delete and edit the auto-assignment rules of one list and set
 * its default action. Init stores the list and a snapshot of it, OnInitDialog fills the controls,
 * and the button handlers then change the list directly, refilling the rows after each change. The
 * default action stays in its controls until accept or reject writes it to the default rule.
 * Whether anything changed is decided by comparing the list with the snapshot, and answering No on
 * closing reads the snapshot back. Init must therefore run before DoModal or OnInitDialog.
 */
#include "client/config/rules/config_auto_assign_rules_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/config/rules/edit_auto_assign_rule_dlg.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/template_placer.h"
#include "common/string_list.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr char kRulesFrameText[] = "Auto-assignment rules using filters";
// Holds a placeholder, so OnInitDialog passes it through NBConfigQText with the document instead
// of setting it on the label as it stands.
constexpr char kRulesExplained[] =
    "Rules are checked in top-down order.  If a %DFLS_L% passes a filter, that rule's action is "
    "applied and subsequent rules are not checked.";
constexpr char kDefaultFrameText[] = "Default auto-assignment action";
constexpr char kDefaultExplained[] =
    "Apply the following action if there are no auto-assignment rules or a %DFLS_L% does not "
    "pass a rule filter:";
// The list's maximum length of an action text.
constexpr int32_t kRuleActionTextLength = 255;

}  // namespace

// The first problem follows a blank line, later ones a plain line break: heading H with problems a
// and b gives "H\r\n\r\n * a\r\n * b". With no problems the heading is returned alone.
CNBString NBRuleProblemsText(const char* heading, const CNBStringList& problems) {
    CNBString text(heading);
    for (ArrayIndexT i = 1; i <= problems.GetCount(); ++i) {
        text.Append(i == 1 ? "\r\n\r\n * " : "\r\n * ");
        // A null entry keeps its bullet but adds no text.
        if (const CNBString* problem = problems.GetAt(i)) {
            text.AppendString(*problem);
        }
    }
    return text;
}

// Creates and connects the controls only. Whatever depends on the list or the document waits for
// OnInitDialog, because neither is known yet.
ConfigAutoAssignRulesDlg::ConfigAutoAssignRulesDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // Sizes and positions are in dialog units, converted to pixels by the font, so the layout
    // grows with the font.
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(304));
    CNBTemplatePlacer t(*this);
    m_pAction = t.Label(kIdAction, "Action:", QRect(7, 7, 316, 8));
    m_pAction->setTextFormat(Qt::PlainText);
    t.Place(new QGroupBox(QString::fromLatin1(kRulesFrameText), this), kIdRulesFrame,
            QRect(7, 19, 316, 136));
    m_pRulesText = t.Label(kIdRulesText, "", QRect(14, 30, 302, 18));
    m_pRulesText->setWordWrap(true);
    m_pList = t.Place(new CAutoAssignRuleListCtrl(this), kIdRuleList, QRect(14, 50, 240, 98));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(262, 50, 54, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(262, 67, 54, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(262, 84, 54, 14));
    m_pActivate = t.Button(kIdActivate, "Inactivate", QRect(262, 101, 54, 14));
    m_pMoveUp = t.Button(kIdMoveUp, "Move Up", QRect(262, 118, 54, 14));
    m_pMoveDown = t.Button(kIdMoveDown, "Move Down", QRect(262, 135, 54, 14));
    t.Place(new QGroupBox(QString::fromLatin1(kDefaultFrameText), this), kIdDefaultFrame,
            QRect(7, 159, 316, 120));
    m_pDefaultText = t.Label(kIdDefaultText, "", QRect(14, 170, 302, 18));
    m_pDefaultText->setWordWrap(true);
    m_default.Create(*this, QPoint(14, 190), kIdFirstAssign);
    m_pWarning = t.Place(new CNBWarnStatic(this), kIdWarning, QRect(7, 286, 200, 10));
    // Stays hidden until FillList meets a rule that fails its check.
    m_pWarning->hide();
    m_pOk = t.Button(kIdOk, "OK", QRect(218, 284, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(273, 284, 50, 14));

    // The handlers act on one selected row, so more than one must not be possible.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Bound to the selection model the list has at this point; setting another model on the list
    // later would lose the link.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pActivate, &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(m_pMoveUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_pMoveDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_pOk, &QPushButton::clicked, this, &ConfigAutoAssignRulesDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &ConfigAutoAssignRulesDlg::reject);
}

ConfigAutoAssignRulesDlg::~ConfigAutoAssignRulesDlg() = default;

void ConfigAutoAssignRulesDlg::Init(CAutoAssignRuleList* list, CDBDoc* document, int32_t mode,
                                    CFilterRulesManager* manager) {
    m_pRules = list;
    m_pDocument = document;
    m_nMode = mode;
    m_pManager = manager;
    // Has to happen before any control can touch the list: the snapshot is both the measure for
    // IsChanged and the source for undoing. View mode goes without, since accept and reject return
    // there before looking at it.
    if (mode != kConfigModeView && list != nullptr) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { list->WriteToReqBuffer(b); });
    }
    m_strHelpTopic =
        mode == kConfigModeEdit || mode == kConfigModeView ? "Edit_rule.html" : "Add_rule.html";
    NBBindConfigHelp(*this, m_strHelpTopic.GetText());
}

// Reports OK only for kIdOk. A failed initialization and any other way of ending come back as
// Cancel.
int32_t ConfigAutoAssignRulesDlg::DoModal() {
    if (!OnInitDialog()) {
        return kIdCancel;
    }
    // Becomes null if the dialog is deleted while it runs; after that no member may be used.
    QPointer<ConfigAutoAssignRulesDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

// Returns false without a document lookup or a rule list, or when the list's state cannot be
// found; the dialog must not be run then.
bool ConfigAutoAssignRulesDlg::OnInitDialog() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup == nullptr || m_pRules == nullptr) {
        return false;
    }
    setWindowTitle(QString::fromLatin1(kCaption));
    CNBString stateName;
    const int32_t stateId = m_pRules->GetTypeOption();
    // Type option 0 means the list belongs to no state, so nothing is looked up and the state name
    // stays empty.
    if (stateId != 0) {
        const CWorkflow* workflow = lookup->GetWorkflow();
        const CStateDefinition* state =
            workflow != nullptr ? workflow->FindStateDefinition(stateId) : nullptr;
        if (state == nullptr) {
            NBMessageBox(kNoStateText, kMbOk | kMbIconStop);
            return false;
        }
        stateName = state->GetName();
    }
    CNBString trigger;
    DescribeNotifyTrigger(trigger, m_pRules->GetRuleType(), stateName.GetText(), nullptr);
    CNBString action("Action: ");
    action.AppendString(trigger);
    m_pAction->setText(NBConfigQText(m_pDocument, action.GetText()));

    m_pList->InsertColumn(0, "Rule Name", kListFormatLeft, 10);
    m_pList->InsertColumn(1, "Filter", kListFormatLeft, 10);
    m_pList->InsertColumn(2, "Action", kListFormatLeft, 10);
    const int32_t width = m_pList->width() - 2 * m_pList->frameWidth();
    m_pList->SetColumnWidth(0, width * 45 / 100);
    m_pList->SetColumnWidth(1, width * 20 / 100);
    // The last column takes the remainder, so rounding leaves no gap: a width of 333 splits into
    // 149, 66 and 118.
    m_pList->SetColumnWidth(2, width - width * 45 / 100 - width * 20 / 100);
    m_pList->SubclassHeader();
    FillList(0);

    // The order counts: the boxes need their entries before Read can select among them, and
    // ApplyUnassigned comes last because it sets the other choices according to what Read has
    // checked.
    m_default.Fill(m_pDocument, stateId);
    m_default.Read(m_pRules->GetDefaultRule());
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
        m_pOk->setEnabled(false);
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_default.DisableAll();
    } else {
        m_default.ApplyUnassigned();
    }
    m_pRulesText->setText(NBConfigQText(m_pDocument, kRulesExplained));
    m_pDefaultText->setText(NBConfigQText(m_pDocument, kDefaultExplained));
    UpdateButtons();
    return true;
}

// Rebuilds the rows from the list, checks each rule again and selects a row. Handlers call it
// after each change, so the row looks, the warning and the buttons keep up with the list.
void ConfigAutoAssignRulesDlg::FillList(int32_t selectRow) {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    m_pList->SetRuleList(m_pRules);
    const int32_t failed =
        m_pList->FillRules(-1, [&](const CFilterRule& rule, CRuleListCtrl::Cells& cells) {
            CNBString filter;
            CNBString actionText;
            // Stays false without a lookup, so such a rule counts as failing.
            bool valid = false;
            if (lookup != nullptr) {
                lookup->GetFilterName(filter, rule.GetFilterId());
                lookup->DescribeAutoAssignRule(static_cast<const CAutoAssignRule*>(&rule),
                                               actionText, kRuleActionTextLength);
                // Only the verdict is used here; the problem texts are dropped. The last argument
                // is false for a rule of the list and true for the default rule in accept.
                CNBStringList problems;
                valid =
                    lookup->ValidateAutoAssignRule(&rule, m_pRules, m_pManager, problems, false);
            } else {
                filter = "Not Found";
            }
            cells.push_back(NBToQString(rule.GetName()));
            cells.push_back(NBToQString(filter));
            cells.push_back(NBToQString(NBConfigText(m_pDocument, actionText.GetText())));
            return valid;
        });
    m_bInvalidRule = failed > 0;
    // Without a lookup all rows count as failing, yet the warning text stays hidden.
    if (m_bInvalidRule && lookup != nullptr) {
        m_pWarning->setText(QString::fromLatin1(kProblemText));
        m_pWarning->show();
    } else {
        m_pWarning->hide();
    }
    const int32_t count = m_pList->GetItemCount();
    if (count > 0) {
        // An index outside the rows means the last row. With three rows, -2 and 3 both give row 2,
        // while 1 stays 1.
        const int32_t row = selectRow < 0 || selectRow >= count ? count - 1 : selectRow;
        m_pList->setCurrentIndex(m_pList->model()->index(row, 0));
        m_pList->SelectItem(row);
    }
    m_pList->viewport()->update();
    UpdateButtons();
}

int32_t ConfigAutoAssignRulesDlg::SelectedRow() const {
    return m_pList->GetSelectedIndex();
}

CAutoAssignRule* ConfigAutoAssignRulesDlg::SelectedRule() const {
    const int32_t row = SelectedRow();
    if (row < 0 || m_pRules == nullptr) {
        return nullptr;
    }
    // The row's data is the rule's position in the list, which can differ from the row because
    // deleted rules have no row. With the first rule deleted, row 0 refers to position 2.
    return m_pRules->GetAutoAssignRuleAt(static_cast<ArrayIndexT>(m_pList->GetItemData(row)));
}

// Copes with no selection: the row is then negative, the rule null, and outside view mode only Add
// stays enabled.
void ConfigAutoAssignRulesDlg::UpdateButtons() {
    const int32_t row = SelectedRow();
    const CAutoAssignRule* rule = SelectedRule();
    if (m_nMode == kConfigModeView) {
        m_pEdit->setEnabled(rule != nullptr);
        for (CNBButton* button : {m_pAdd, m_pDelete, m_pActivate, m_pMoveUp, m_pMoveDown}) {
            button->setEnabled(false);
        }
        return;
    }
    m_pAdd->setEnabled(true);
    for (CNBButton* button : {m_pEdit, m_pDelete, m_pActivate}) {
        button->setEnabled(rule != nullptr);
    }
    m_pActivate->setText(rule != nullptr && rule->IsDisabled() ? QStringLiteral("Activate")
                                                               : QStringLiteral("Inactivate"));
    // Together the two conditions keep a single rule in place: row 0 has nothing above it and,
    // with a count of 1, nothing below.
    m_pMoveUp->setEnabled(rule != nullptr && row > 0);
    m_pMoveDown->setEnabled(rule != nullptr && row < m_pList->GetItemCount() - 1);
}

void ConfigAutoAssignRulesDlg::RunEditor(int32_t mode, int32_t ruleIndex, int32_t selectAfter) {
    CEditAutoAssignRuleDlg editor(this);
    editor.Init(mode, m_pRules, ruleIndex, m_pDocument, m_pManager);
    // Guards against this dialog being destroyed while the editor runs, since refilling would then
    // touch freed members.
    QPointer<ConfigAutoAssignRulesDlg> self(this);
    const int32_t result = editor.DoModal();
    if (self != nullptr && result == kIdOk) {
        FillList(selectAfter);
    }
}

void ConfigAutoAssignRulesDlg::OnAdd() {
    if (m_nMode != kConfigModeView) {
        // A new rule has no position yet, hence 0. The negative row makes FillList select the last
        // one, where the new rule lands.
        RunEditor(kConfigModeAdd, 0, -2);
    }
}

void ConfigAutoAssignRulesDlg::OnEdit() {
    const int32_t row = SelectedRow();
    if (SelectedRule() != nullptr) {
        // Passes the dialog's own mode, so view mode opens the rule for reading. The editor gets
        // the position in the list, while the row is kept for selecting it again.
        RunEditor(m_nMode, static_cast<int32_t>(m_pList->GetItemData(row)), row);
    }
}

void ConfigAutoAssignRulesDlg::OnDelete() {
    CAutoAssignRule* rule = SelectedRule();
    if (m_nMode == kConfigModeView || rule == nullptr) {
        return;
    }
    // Read before the delete, because refilling rebuilds the rows. The same row then shows the
    // next rule, or the last one if the bottom rule was deleted.
    const int32_t row = SelectedRow();
    // DeleteItem wants the address of a base class pointer, so the address of rule itself would
    // not fit.
    CItemWithDBRecordId* item = rule;
    m_pRules->DeleteItem(&item);
    FillList(row);
}

void ConfigAutoAssignRulesDlg::OnActivate() {
    CAutoAssignRule* rule = SelectedRule();
    if (m_nMode == kConfigModeView || rule == nullptr) {
        return;
    }
    rule->SetDisabled(!rule->IsDisabled());
    FillList(SelectedRow());
}

void ConfigAutoAssignRulesDlg::OnMoveUp() {
    const int32_t row = SelectedRow();
    CAutoAssignRule* rule = SelectedRule();
    // MoveItemUp comes last in the condition, so the list is changed only once the mode, the
    // selection and the row allow it. The selection then follows the rule.
    if (m_nMode != kConfigModeView && rule != nullptr && row > 0 && m_pRules->MoveItemUp(rule)) {
        FillList(row - 1);
    }
}

void ConfigAutoAssignRulesDlg::OnMoveDown() {
    const int32_t row = SelectedRow();
    CAutoAssignRule* rule = SelectedRule();
    if (m_nMode != kConfigModeView && rule != nullptr && row < m_pList->GetItemCount() - 1 &&
        m_pRules->MoveItemDown(rule)) {
        FillList(row + 1);
    }
}

// Compares what the list would write now with the snapshot, so a change that was taken back, such
// as activating a rule twice, does not count.
bool ConfigAutoAssignRulesDlg::IsChanged() const {
    return m_pRules != nullptr &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pRules->WriteToReqBuffer(b); });
}

void ConfigAutoAssignRulesDlg::accept() {
    if (m_nMode == kConfigModeView || m_pRules == nullptr) {
        return;
    }
    CAutoAssignRule& defaultRule = m_pRules->GetDefaultRule();
    // The check reads the rule, not the controls, so the controls are written first. After a
    // refusal the rule keeps these values while the dialog stays open, and reject can still undo
    // them.
    m_default.Write(defaultRule);
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    CNBStringList problems;
    // Asks for the default rule's verdict only; a failing rule in the list shows the warning but
    // does not hold back OK here.
    if (lookup != nullptr &&
        !lookup->ValidateAutoAssignRule(&defaultRule, m_pRules, m_pManager, problems, true)) {
        const CNBString text = NBRuleProblemsText(kDefaultProblemsHeading, problems);
        NBMessageBox(NBConfigText(m_pDocument, text.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // An unchanged list ends with Cancel, so the caller does not take it for something to save.
    done(IsChanged() ? kIdOk : kIdCancel);
}

void ConfigAutoAssignRulesDlg::reject() {
    if (m_nMode == kConfigModeView || m_pRules == nullptr) {
        QDialog::reject();
        return;
    }
    // Without this a change made only in the default controls would go unseen by IsChanged and be
    // lost without a question.
    m_default.Write(m_pRules->GetDefaultRule());
    if (!IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            // Yes goes through the same check as OK, so a refused default action leaves the dialog
            // open.
            accept();
            break;
        case kIdNo:
            // Reading must start at the body, and comparing may have moved the position in the
            // buffer. The whole list is then read back, default rule included.
            m_snapshot.RewindToBody();
            m_pRules->ReadFromReqBuffer(m_snapshot);
            QDialog::reject();
            break;
        // Cancel keeps the dialog open with the changes in place.
        default:
            break;
    }
}
