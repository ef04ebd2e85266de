/*
 * Lists the notification rules of one trigger in a modal dialog and edits them in place in the
 * caller's list. Init must come before DoModal, since it stores the list and document and takes
 * the snapshot that edits are later compared with. The first show event runs OnInitDialog, which
 * builds the columns and fills the rows; after an add, edit, delete or toggle, FillList rebuilds
 * and rechecks them. Closing compares the list's serialized form with the snapshot, so the result
 * is kIdOk only for a list that differs, and answering No to the save question reads the snapshot
 * back.
 */
#include "client/config/rules/config_notify_rules_dlg.h"

#include <QPointer>

#include "client/config/rules/edit_notify_rule_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/string_list.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The recipients' description is cut here.
constexpr int32_t kRecipientsTextLength = 255;

}  // namespace

CConfigNotifyRulesDlg::CConfigNotifyRulesDlg(int32_t rulesKind, QWidget* parent)
    : QDialog(parent), m_nKind(rulesKind) {
    // Kinds other than system and own rules share the last topic. The member keeps only a pointer,
    // which is fine for string literals but would dangle with a temporary string.
    m_pHelpTopic = rulesKind == kRulesSystemNotify ? "Define_wflow_notify.html"
                   : rulesKind == kRulesOwnNotify  ? "email_options.html"
                                                   : "Configure_user_notify.html";
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Positions are in dialog units and scale with the font. The right margin is 7 units: the
    // frame ends at 7 + 330 = 337 and Cancel at 285 + 52 = 337, in a width of 344.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(344), units.ToPixelsY(212));
    CNBTemplatePlacer t(*this);
    m_pAction = t.Place(new CNBStatic(this), kIdAction, QRect(7, 7, 330, 8));
    m_pAction->setText(QStringLiteral("Action:"));
    m_pFrame = t.Place(new CNBGroupBox(this), kIdFrame, QRect(7, 20, 330, 158));
    m_pFrame->setTitle(QStringLiteral("Notification rules using filters"));
    m_pIntro = t.Place(new CNBStatic(this), kIdIntro, QRect(14, 32, 316, 8));
    m_pIntro->setText(QStringLiteral(
        "All rules are evaluated. Users will not receive multiple emails from the same template."));
    m_pRules = t.Place(new CNotifyRuleListCtrl(this), kIdList, QRect(14, 44, 254, 126));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(276, 44, 52, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(276, 61, 52, 14));
    m_pActivate = t.Button(kIdActivate, "Inactivate", QRect(276, 78, 52, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(276, 95, 52, 14));
    m_pWarning = t.Place(new CNBWarnStatic(this), kIdWarning, QRect(7, 183, 216, 8));
    m_pWarning->hide();
    m_pOk = t.Button(kIdOk, "OK", QRect(230, 192, 52, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(285, 192, 52, 14));

    setTabOrder(m_pRules, m_pAdd);
    setTabOrder(m_pAdd, m_pEdit);
    setTabOrder(m_pEdit, m_pActivate);
    setTabOrder(m_pActivate, m_pDelete);
    setTabOrder(m_pDelete, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pAdd, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::OnEdit);
    connect(m_pActivate, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::OnActivate);
    connect(m_pDelete, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::OnDelete);
    connect(m_pOk, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CConfigNotifyRulesDlg::reject);
    // This binds to the selection model the list has now; giving the list another model or
    // selection model later would cut the link and leave the buttons stale.
    connect(m_pRules->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pRules, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) {
            return;
        }
        // The row clicked is the one edited.
        m_pRules->clearSelection();
        m_pRules->SelectItem(index.row());
        // SelectItem has already run UpdateButtons through selectionChanged, so the button's state
        // here belongs to the row just clicked.
        if (m_pEdit->isEnabled()) {
            OnEdit();
        }
    });
    NBBindConfigHelp(*this, m_pHelpTopic);
}

CConfigNotifyRulesDlg::~CConfigNotifyRulesDlg() = default;

// Stores the pointers without taking ownership, so list, document and manager must outlive the
// dialog.
void CConfigNotifyRulesDlg::Init(CNotifyRuleList* list, CDBDoc* document, int32_t mode,
                                 CFilterRulesManager* manager) {
    m_pList = list;
    m_pDocument = document;
    m_nMode = mode;
    m_pManager = manager;
    m_pRules->SetRuleList(list);
    // The snapshot has to be taken before any edit, because rules are changed directly in the
    // list. View mode takes none, so accept and reject test the mode before they compare.
    if (list != nullptr && mode != kConfigModeView) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { list->WriteToReqBuffer(b); });
    }
}

void CConfigNotifyRulesDlg::SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer) {
    m_nOwnerId = recordId;
    m_nOwnerGroup = groupId;
    m_bOwnerIsCustomer = isCustomer;
    // A separate flag records that an owner was given; RunEditor passes the owner on only when it
    // is set, so call this before an editor can open.
    m_bHasOwner = true;
}

// Answers kConfigNotShown when Init supplied no list or document, and kIdCancel when the state is
// gone. The accept and reject handlers use m_pList unchecked and rely on this test.
int32_t CConfigNotifyRulesDlg::DoModal() {
    if (m_pDocument == nullptr || m_pList == nullptr) {
        return kConfigNotShown;
    }
    // A state's list whose state is gone has nothing to show.
    if (!FindListState()) {
        NBMessageBox(kNoStateText, kMbOk | kMbIconStop);
        return kIdCancel;
    }
    // Cleared for each run, so that a dialog opened a second time fills itself again.
    m_bInitialised = false;
    // The modal loop handles arbitrary events, and the dialog may be destroyed meanwhile, for
    // example along with its parent. After that no member may be touched.
    QPointer<CConfigNotifyRulesDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CConfigNotifyRulesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once in a run, for example after the window is restored; only
    // the first one fills the dialog.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

bool CConfigNotifyRulesDlg::FindListState() {
    m_strStateName.Empty();
    // Only a state-change list with a non-zero option is tied to a particular state. Other lists
    // succeed with an empty name, which OnInitDialog turns into a null state name.
    if (m_pList->GetRuleType() != kRuleTypeStateChange || m_pList->GetTypeOption() == 0) {
        return true;
    }
    const CNBLookup* lookup = m_pDocument->GetLookup();
    const CWorkflow* workflow = lookup != nullptr ? lookup->GetWorkflow() : nullptr;
    const CStateDefinition* state =
        workflow != nullptr ? workflow->FindStateDefinition(m_pList->GetTypeOption()) : nullptr;
    // A missing lookup or workflow ends here too, and counts the same as a deleted state.
    if (state == nullptr) {
        return false;
    }
    m_strStateName = state->GetName();
    return true;
}

bool CConfigNotifyRulesDlg::OnInitDialog() {
    if (m_pList == nullptr || m_pDocument == nullptr || !FindListState()) {
        return false;
    }
    CNBString kindText;
    kindText.SetInt(m_nKind);
    CNBString trigger;
    DescribeNotifyTrigger(trigger, m_pList->GetRuleType(),
                          m_strStateName.IsEmpty() ? nullptr : m_strStateName.GetText(),
                          kindText.GetText());
    CNBString action("Action: ");
    action.AppendString(trigger);
    m_pAction->setText(NBConfigQText(m_pDocument, action.GetText()));

    CNBString caption(m_nMode == kConfigModeView ? "View " : "Configure ");
    caption.Append(m_nKind == kRulesSystemNotify ? "System" : "User");
    caption.Append(" Notification Rules");
    setWindowTitle(NBToQString(caption));

    // The columns survive from an earlier run, so they are inserted only once.
    if (m_pRules->GetColumnCount() == 0) {
        const int32_t width = m_pRules->viewport()->width();
        // Integer percentages round down, and the last column takes what remains, so the widths
        // add up exactly. A 333 pixel viewport gives 149 for the name, 66 for the filter and 118
        // for the recipients; without recipients the filter gets 184.
        const int32_t nameWidth = width * 45 / 100;
        m_pRules->InsertColumn(0, "Rule Name", kListFormatLeft, nameWidth);
        if (m_nKind == kRulesSystemNotify) {
            const int32_t filterWidth = width * 20 / 100;
            m_pRules->InsertColumn(1, "Filter", kListFormatLeft, filterWidth);
            m_pRules->InsertColumn(2, "Recipients", kListFormatLeft,
                                   width - nameWidth - filterWidth);
        } else {
            m_pRules->InsertColumn(1, "Filter", kListFormatLeft, width - nameWidth);
        }
        m_pRules->SubclassHeader();
    }
    FillList(0);
    // Viewing leaves one way out: the real OK is disabled, and Cancel takes over its caption and
    // the Enter key.
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
        m_pOk->setEnabled(false);
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
    }
    UpdateButtons();
    return true;
}

// Rebuilds the rows from the list, checking each rule as its cells are made, then brings the
// warning and the buttons into line with the result.
void CConfigNotifyRulesDlg::FillList(int32_t select) {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const bool recipients = m_nKind == kRulesSystemNotify;
    const int32_t failed =
        m_pRules->FillRules(select, [&](const CFilterRule& rule, CRuleListCtrl::Cells& cells) {
            cells.push_back(NBToQString(rule.GetName()));
            CNBString text;
            if (lookup != nullptr) {
                lookup->GetFilterName(text, rule.GetFilterId());
            } else {
                text = "Not Found";
            }
            cells.push_back(NBToQString(text));
            // The number of cells must match the columns made in OnInitDialog, three for system
            // rules and two otherwise; both places decide by m_nKind.
            if (recipients) {
                text.Empty();
                if (lookup != nullptr) {
                    lookup->DescribeRuleActions(&rule.GetActions(), text, kRecipientsTextLength);
                }
                // The description comes with the project's labels in it.
                cells.push_back(NBToQString(text));
            }
            // The problem texts are dropped here, as the list needs only the verdict. Without a
            // lookup nothing can be checked and the rule does not pass.
            CNBStringList problems;
            return lookup != nullptr &&
                   lookup->ValidateNotifyRule(&rule, m_pList, m_pManager, problems, false);
        });
    m_bInvalidRule = failed > 0;
    // The warning also requires a lookup, since without one no rule was really examined.
    if (m_bInvalidRule && lookup != nullptr) {
        m_pWarning->setText(QString::fromLatin1(kProblemText));
        m_pWarning->show();
    } else {
        m_pWarning->hide();
    }
    UpdateButtons();
}

void CConfigNotifyRulesDlg::UpdateButtons() {
    const CFilterRule* chosen = m_pRules->GetSelectedRule();
    if (m_nMode == kConfigModeView) {
        m_pAdd->setEnabled(false);
        m_pEdit->setEnabled(chosen != nullptr);
        m_pActivate->setEnabled(false);
        m_pDelete->setEnabled(false);
        return;
    }
    m_pAdd->setEnabled(true);
    m_pEdit->setEnabled(chosen != nullptr);
    m_pActivate->setEnabled(chosen != nullptr);
    m_pDelete->setEnabled(chosen != nullptr);
    if (chosen != nullptr) {
        // The caption names what a click will do, not the present state: a disabled rule offers
        // Activate.
        m_pActivate->setText(chosen->IsDisabled() ? QStringLiteral("Activate")
                                                  : QStringLiteral("Inactivate"));
    }
}

// Runs the rule editor on the same list and refills the rows only if it was confirmed. The index
// addresses the rule for the editor, while selectAfter is meant for FillList.
void CConfigNotifyRulesDlg::RunEditor(int32_t mode, int32_t index, int32_t selectAfter) {
    CEditNotifyRuleDlg editor(m_nKind, this);
    if (m_bHasOwner) {
        editor.SetRulesOwner(m_nOwnerId, m_nOwnerGroup, m_bOwnerIsCustomer);
    }
    editor.Init(mode, m_pList, index, m_pDocument, m_pManager);
    if (editor.DoModal() == kIdOk) {
        FillList(selectAfter);
    }
}

void CConfigNotifyRulesDlg::OnAdd() {
    if (m_nMode != kConfigModeView && m_pAdd->isEnabled()) {
        RunEditor(kConfigModeAdd, 0, -2);
    }
}

void CConfigNotifyRulesDlg::OnEdit() {
    const int32_t row = m_pRules->GetSelectedIndex();
    // This also covers an empty selection, where no rule is found for the index.
    if (m_pRules->GetRuleAt(row) == nullptr) {
        return;
    }
    // The editor gets the number stored with the row, not the row itself; the row serves only to
    // select the same line again afterwards.
    RunEditor(m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit,
              static_cast<int32_t>(m_pRules->GetItemData(row)), row);
}

void CConfigNotifyRulesDlg::OnDelete() {
    const int32_t row = m_pRules->GetSelectedIndex();
    // The pointer is declared with the base type because its address is passed to DeleteItem, and
    // C++ does not convert a CFilterRule** to a CItemWithDBRecordId**.
    CItemWithDBRecordId* rule = m_pRules->GetRuleAt(row);
    if (m_nMode == kConfigModeView || rule == nullptr) {
        return;
    }
    m_pList->DeleteItem(&rule);
    FillList(row);
}

void CConfigNotifyRulesDlg::OnActivate() {
    const int32_t row = m_pRules->GetSelectedIndex();
    CFilterRule* rule = m_pRules->GetRuleAt(row);
    if (m_nMode == kConfigModeView || rule == nullptr) {
        return;
    }
    // The rule is changed directly in the list; the refill then checks it again and updates the
    // button caption.
    rule->SetDisabled(!rule->IsDisabled());
    FillList(row);
}

void CConfigNotifyRulesDlg::accept() {
    // Unchanged counts as Cancel, so that a new list stays out of the
    // manager and nothing is saved for it.
    if (m_nMode != kConfigModeView &&
        NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); })) {
        QDialog::accept();
        return;
    }
    QDialog::reject();
}

// Qt also calls this for Escape and the window's close button, so those routes ask about unsaved
// changes as well.
void CConfigNotifyRulesDlg::reject() {
    if (m_nMode == kConfigModeView ||
        !NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); })) {
        QDialog::reject();
        return;
    }
    const int32_t answer = NBAskSaveConfigChanges();
    if (answer == kIdYes) {
        // The base accept is enough here, because the list is already known to differ.
        QDialog::accept();
        return;
    }
    // Neither Yes nor No means staying in the dialog with the edits intact.
    if (answer != kIdNo) {
        return;
    }
    // Edits went straight into the caller's list, so dropping them means refilling it. It is
    // emptied first, and the snapshot is rewound so that reading starts at its beginning.
    m_pList->RemoveAll();
    m_snapshot.RewindToBody();
    m_pList->ReadFromReqBuffer(m_snapshot);
    QDialog::reject();
}
