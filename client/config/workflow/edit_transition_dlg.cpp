/*
 * Lets the user move events between those a state could allow and those it already allows, editing
 * the transition in place. Init stores the pointers and writes the transition into a snapshot,
 * DoModal refuses to run without them, and the first show event fills the controls. From then on
 * each move goes through the workflow, after which both lists are rebuilt from the model, so the
 * lists hold no state of their own. OK therefore only closes, while Cancel compares the live
 * transition with the snapshot and can read it back.
 */
#include "client/config/workflow/edit_transition_dlg.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/config/workflow/workflow_editor_run.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/workflow/workflow_edit.h"

namespace {

// MoveEvents casts the row data back to 32 bits, so an id of -2 returns with the same bit pattern,
// 0xFFFFFFFE.
ListValue TransitionRowData(int32_t eventId) {
    // Sign-extended: new events carry negative temporary ids.
    return static_cast<ListValue>(static_cast<intptr_t>(eventId));
}

void TransitionListColumn(CCustomListCtrl& list, const char* heading) {
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The single column fills the list inside its frame. The width is read once, so the list must
    // already have its place in the dialog.
    list.InsertColumn(0, heading, kListFormatLeft, list.width() - 2 * list.frameWidth());
    list.SubclassHeader();
}

}  // namespace

CEditTransitionDlg::CEditTransitionDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // Positions and sizes are in dialog units, which follow the font. The 346 x 200 area leaves a
    // margin of 7: Cancel ends at 289 + 50 = 339 across and 179 + 14 = 193 down.
    setFixedSize(units.ToPixelsX(346), units.ToPixelsY(200));
    CNBTemplatePlacer t(*this);
    m_pState = t.Place(new CNBStatic(this), kIdState, QRect(7, 7, 332, 8));
    // The state name goes into this control. As plain text, a name that contains markup is shown
    // literally.
    m_pState->setTextFormat(Qt::PlainText);
    m_pConfigured = t.Place(new CCustomListCtrl(this), kIdConfigured, QRect(7, 20, 130, 152));
    m_pAdd = t.Button(kIdAdd, ">> Add >>", QRect(142, 70, 62, 14));
    m_pRemove = t.Button(kIdRemove, "<< Remove <<", QRect(142, 90, 62, 14));
    m_pAllowed =
        t.Place(new CTransitionsAllowedEventsListCtrl(this), kIdAllowed, QRect(209, 20, 130, 152));
    m_pOk = t.Button(kIdOk, "OK", QRect(232, 179, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(289, 179, 50, 14));
    TransitionListColumn(*m_pConfigured, "Configured Events");
    TransitionListColumn(*m_pAllowed, "Allowed Events");

    setTabOrder(m_pConfigured, m_pAdd);
    setTabOrder(m_pAdd, m_pRemove);
    setTabOrder(m_pRemove, m_pAllowed);
    setTabOrder(m_pAllowed, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pAdd, &QPushButton::clicked, this, &CEditTransitionDlg::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CEditTransitionDlg::OnRemove);
    connect(m_pOk, &QPushButton::clicked, this, &CEditTransitionDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditTransitionDlg::reject);
    // The cast gives both entries one type, which the braced list needs. The connections hang on
    // the selection models present now, so the lists must keep their models; FillLists replaces
    // only the rows.
    for (CCustomListCtrl* list : {m_pConfigured, static_cast<CCustomListCtrl*>(m_pAllowed)}) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { UpdateButtons(); });
        connect(list, &QAbstractItemView::clicked, this, [this] { UpdateButtons(); });
    }
    // The double click moves the whole current selection, not just the index passed in; the index
    // only tells whether a row was hit. View mode is refused inside OnAdd and OnRemove.
    connect(m_pConfigured, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) {
                    OnAdd();
                }
            });
    connect(m_pAllowed, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnRemove();
        }
    });
}

CEditTransitionDlg::~CEditTransitionDlg() = default;

CNBString CEditTransitionDlg::GetLimitText() {
    CNBString text;
    // The number comes from the same constant that OnAdd tests, so the text and the limit cannot
    // drift apart.
    text.Format(64, kLimitText, kMaxAllowedEvents);
    return text;
}

void CEditTransitionDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                              CTransition* transition, const char* stateName) {
    // Any mode other than view becomes edit, so the rest of the class has only two cases to tell
    // apart.
    m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pTransition = transition;
    m_strStateName = stateName != nullptr ? stateName : "";
    // The snapshot has to be taken here, before any move, because moves change the live transition
    // at once. The reset drops what an earlier Init wrote.
    m_snapshot.Reset();
    if (transition != nullptr) {
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { transition->WriteMembersToReqBuffer(b); });
    }
}

int32_t CEditTransitionDlg::DoModal() {
    // OnInitDialog and FillLists use the workflow and the transition without further checks, so
    // this test has to come before the dialog is shown.
    if (m_pWorkflow == nullptr || m_pDocument == nullptr || m_pTransition == nullptr) {
        return kConfigNotShown;
    }
    return NBRunWorkflowEditor(*this, kHelpTopic, m_bHelpBound, m_bInitialised);
}

void CEditTransitionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get several show events. The flag lets only the first one fill the controls; a
    // later one would reset the selection to the starting rows.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditTransitionDlg::OnInitDialog() {
    CNBString caption(m_nMode == kConfigModeView ? kCaptionView : kCaptionEdit);
    caption.AppendString(m_strStateName);
    setWindowTitle(NBToQString(caption));
    CNBString state("State: ");
    state.AppendString(m_strStateName);
    m_pState->setText(NBToQString(state));
    m_pAllowed->SetEventList(m_pWorkflow->GetEventEditList());
    // The first configured event starts selected, so Add is usable at once in edit mode if there
    // is one. Nothing is selected on the right, which leaves Remove disabled.
    FillLists(0, -1);
    if (m_nMode == kConfigModeView) {
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        // Takes the default over from OK, which the constructor gave it.
        m_pCancel->setDefault(true);
    }
    UpdateButtons();
}

// Rebuilds both lists from the model. The allowed list is walked first because the configured rows
// leave out the ids collected there. With events 1, 2 and 3, where 2 is allowed and 3
// informational, the left list shows 1 and the right one 2.
void CEditTransitionDlg::FillLists(int32_t configuredRow, int32_t allowedRow) {
    const CEventDefinitionList* events = m_pWorkflow->GetEventList();
    const CStateAllowedEventList& allowed = m_pTransition->GetAllowedEvents();
    // One pass over each list: a state may allow hundreds of events.
    std::unordered_map<int32_t, const CEventDefinition*> byId;
    // The model lists count from 1. A null event list skips the loop, and the allowed ids then
    // still get rows, without names.
    for (int32_t i = 1; events != nullptr && i <= static_cast<int32_t>(events->GetCount()); ++i) {
        if (const CEventDefinition* event = events->GetAt(i)) {
            byId.emplace(event->GetDefinitionID(), event);
        }
    }
    std::unordered_set<int32_t> allowedIds;
    std::vector<CNBListRowModel::Row> allowedRows;
    allowedRows.reserve(allowed.GetCount());
    for (ArrayIndexT i = 1; i <= allowed.GetCount(); ++i) {
        const int32_t id = allowed.GetValue(i);
        allowedIds.insert(id);
        const auto found = byId.find(id);
        // An allowed id with no matching event keeps a row with an empty name, so it can still be
        // selected and removed. Deleted or inactive events stay listed here too, unlike on the
        // left.
        allowedRows.push_back(
            {TransitionRowData(id),
             {found != byId.end() ? NBToQString(found->second->GetName()) : QString()}});
    }
    std::vector<CNBListRowModel::Row> configuredRows;
    for (int32_t i = 1; events != nullptr && i <= static_cast<int32_t>(events->GetCount()); ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (event == nullptr || event->IsDeleted() || !event->IsActive() ||
            event->IsInformational() || allowedIds.count(event->GetDefinitionID()) > 0) {
            continue;
        }
        configuredRows.push_back(
            {TransitionRowData(event->GetDefinitionID()), {NBToQString(event->GetName())}});
    }
    m_pConfigured->Model().AssignRows(std::move(configuredRows));
    m_pAllowed->Model().AssignRows(std::move(allowedRows));
    // Selecting comes after both assignments, as the indexes refer to the new rows.
    m_pConfigured->SelectItem(configuredRow);
    m_pAllowed->SelectItem(allowedRow);
}

void CEditTransitionDlg::UpdateButtons() {
    const bool edit = m_nMode != kConfigModeView;
    m_pAdd->setEnabled(edit && m_pConfigured->GetItemCount() > 0 &&
                       m_pConfigured->selectionModel()->hasSelection());
    m_pRemove->setEnabled(edit && m_pAllowed->GetItemCount() > 0 &&
                          m_pAllowed->selectionModel()->hasSelection());
}

void CEditTransitionDlg::OnAdd() {
    LList chosen;
    // The mode is tested again because a double click gets here without passing the disabled
    // button.
    if (m_nMode == kConfigModeView || m_pConfigured->GetSelectedItemData(chosen) == 0) {
        return;
    }
    // All or nothing: with 316 events allowed, two more make 318 and pass, while three make 319
    // and none is moved. The sum is taken in 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(chosen.GetCount()) + m_pTransition->GetAllowedEvents().GetCount() >
        kMaxAllowedEvents) {
        NBMessageBox(GetLimitText(), kMbOk);
        return;
    }
    MoveEvents(chosen, true);
}

void CEditTransitionDlg::OnRemove() {
    LList chosen;
    if (m_nMode == kConfigModeView || m_pAllowed->GetSelectedItemData(chosen) == 0) {
        return;
    }
    MoveEvents(chosen, false);
}

void CEditTransitionDlg::MoveEvents(const LList& chosen, bool add) {
    CWorkflowIdList ids;
    for (ArrayIndexT i = 1; i <= chosen.GetCount(); ++i) {
        ids.AppendItem(static_cast<uint32_t>(chosen.ValueAt(i)));
    }
    // The row indexes are read before the refill replaces the rows. Reusing them keeps the user's
    // place: after the event in row 2 of five leaves, the former row 3 stands in row 2 and is
    // selected.
    const int32_t configuredRow = m_pConfigured->GetSelectedIndex();
    const int32_t allowedRow = m_pAllowed->GetSelectedIndex();
    m_pWorkflow->ChangeAllowedEvents(m_pTransition, ids, add);
    FillLists(configuredRow, allowedRow);
    UpdateButtons();
}

bool CEditTransitionDlg::IsChanged() const {
    // Writes the transition out again and compares it with the snapshot, so the end state counts
    // and not the number of moves made.
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pTransition->WriteMembersToReqBuffer(b); });
}

// Nothing is gathered here, since every move is already in the transition. View mode ends with the
// rejected result even through OK.
void CEditTransitionDlg::accept() {
    if (m_nMode == kConfigModeView) {
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

// Escape and the window's close button arrive here as well. Without a transition there is nothing
// to compare, so the dialog just closes.
void CEditTransitionDlg::reject() {
    if (m_nMode == kConfigModeView || m_pTransition == nullptr) {
        QDialog::reject();
        return;
    }
    NBCancelWorkflowEditor(*this, IsChanged(), [this] {
        // Reading starts at the buffer's current position, so it is set back to the start of the
        // body first.
        m_snapshot.RewindToBody();
        m_pTransition->ReadMembersFromReqBuffer(m_snapshot);
    });
}
