/*
 * These two tab pages of the workflow dialog show and edit what hangs on each state: one the
 * initial state and the allowed events, the other the assignment rules and the priorities of the
 * resulting states. Both read one shared workflow edit object through a raw pointer. The order is
 * constructor, Init, LoadControls, then Refresh after outside changes. A list row holds only a
 * state's key, so each action goes from row to key to state to its live transition, and a null on
 * the way shows nothing or does nothing. Editing runs in a modal dialog, and after OK the page
 * refills itself around the remembered key.
 */
#include "client/config/workflow/config_workflow_transitions_pages.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <QItemSelectionModel>
#include <QPointer>
#include <QShortcut>

#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/config/workflow/config_workflow_states_pages.h"
#include "client/config/workflow/edit_transition_dlg.h"
#include "client/config/workflow/edit_workflow_assignment_rules_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "model/workflow/workflow_edit.h"

namespace {

// The placeholders stay raw in these constants. LoadControls expands them through NBConfigQText,
// which needs the document that Init supplies, so the constructors cannot set these texts yet.
constexpr char kTransitionsIntro[] =
    "You can define the initial state for a new %DFLS_L%.  You can also specify which events can "
    "be entered for each %DFLS_L% state.";
constexpr char kTransitionsInitialLabel[] = "Select the initial state for a new %DFLS_L%:";
constexpr char kAssignRulesIntro[] = "You can edit the assignment rules for each %DFLS_L% state.";

// The page becomes the Qt parent and so deletes the text with itself. An id of 0 means the text
// gets no control id, as with the fixed headings of the assignment rules page.
CNBStatic* WorkflowPageText(QWidget* page, int32_t id, bool wrap) {
    auto* text = new CNBStatic(page);
    text->setWordWrap(wrap);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (id != 0) {
        NBSetControlId(text, id);
    }
    return text;
}

CNBButton* WorkflowPageButton(QWidget* page, int32_t id, const char* text) {
    auto* button = new CNBButton(page);
    button->setText(QString::fromLatin1(text));
    NBSetControlId(button, id);
    return button;
}

// The height a text takes wrapped to the width, in the widget's font.
int32_t WrappedTextHeight(const QWidget& widget, const QString& text, int32_t width) {
    // The 10000 is only a generous height limit for the wrapped layout; the result is the height
    // really used plus two pixels. The width is raised to at least 1 because a page that is not
    // laid out yet can pass 0.
    return widget.fontMetrics()
               .boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, text)
               .height() +
           2;
}

// The shortcut works only while the focus is in the page or one of its children, so the tabs can
// each bind F1 to their own topic. The handler keeps the pointer and not the text, so the topic
// must outlive the page.
void BindWorkflowPageHelp(QWidget* page, const char* topic) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), page);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, page, [topic] { NBShowConfigHelp(topic); });
}

// Fills a list with the carrier's items (item data: the id) and selects
// the row, or the first one when the row is gone; -1 selects nothing.
void FillWorkflowRows(CCustomListCtrl& list, const CNBDropdownData& items, int32_t select,
                      const std::vector<QString>* second = nullptr) {
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(static_cast<size_t>(items.GetCount()));
    // The carrier counts from 1, the rows and the second column from 0: item 1 takes (*second)[0].
    // A caller that passes a second column must give it at least as many entries as there are
    // items.
    for (int32_t i = 1; i <= items.GetCount(); ++i) {
        const CNBString* text = items.GetItemTextPtr(i);
        CNBListRowModel::Row row{static_cast<ListValue>(items.GetItemId(i)),
                                 {NBToQString(text != nullptr ? text->GetText() : "")}};
        if (second != nullptr) {
            row.cells.push_back((*second)[static_cast<size_t>(i - 1)]);
        }
        rows.push_back(std::move(row));
    }
    // The count is taken before the rows are moved into the model, since the vector must not be
    // relied on afterwards.
    const int32_t count = static_cast<int32_t>(rows.size());
    list.Model().AssignRows(std::move(rows));
    if (count == 0 || select < 0) {
        return;
    }
    // With 3 rows a wish for row 5 ends on row 0. Callers can therefore pass a remembered row
    // without checking it against the new content.
    if (select >= count) {
        select = 0;
    }
    const QModelIndex index = list.Model().index(select, 0);
    list.SelectItem(select);
    // NoUpdate moves the current index, from which the arrow keys continue, without touching the
    // selection that SelectItem just made.
    list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    list.scrollTo(index);
}

// The row of the key among the carrier's items; the first row when it is
// not there.
int32_t WorkflowRowOfKey(const CNBDropdownData& items, int32_t key) {
    // Key 0 stands for "no key" and skips the search. Found indexes count from 1, so index 3 gives
    // row 2. An empty carrier also gives row 0, which FillWorkflowRows ignores because it returns
    // on a count of zero.
    const int32_t index = key != 0 ? items.FindIndexById(key) : 0;
    return index > 0 ? index - 1 : 0;
}

// The state's transition entry; a deleted one counts as none.
CTransition* LiveTransition(const CWorkflowEditObj* workflow, int32_t stateId) {
    // A non-null result also proves that the workflow is not null; the fill methods below rely on
    // this when they use m_pWorkflow without another test.
    CTransition* transition =
        workflow != nullptr ? workflow->FindTransitionsFromState(stateId) : nullptr;
    return transition != nullptr && !transition->IsDeleted() ? transition : nullptr;
}

// Returns 0 without a selected row, which WorkflowRowOfKey in turn maps to the first row.
int32_t SelectedKey(const CCustomListCtrl& list) {
    const int32_t row = list.GetSelectedIndex();
    return row >= 0 ? static_cast<int32_t>(list.GetItemData(row)) : 0;
}

}  // namespace

// ---------------------------------------------------------------- state list

CTransitionsStateListCtrl::CTransitionsStateListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

// The look is worked out from the state list by the row's key at each call and is not stored in
// the row. A key the list does not find, or a list not set yet, gives a hidden row.
EListRowLook CTransitionsStateListCtrl::RowLook(int32_t row) const {
    const CStateDefinition* state =
        m_pStates != nullptr ? m_pStates->FindState(static_cast<int32_t>(GetItemData(row)))
                             : nullptr;
    if (state == nullptr) {
        return EListRowLook::kHidden;
    }
    return state->IsActive() ? EListRowLook::kNormal : EListRowLook::kDisabled;
}

// ---------------------------------------------------------------- transitions

CConfigWorkflowTransitionsPage::CConfigWorkflowTransitionsPage(QWidget* parent)
    : CCustomTabCtrlPage(kTemplateId, parent) {
    // Only the controls and their connections are made here. The workflow is still null, so the
    // texts, columns and rows wait for LoadControls.
    m_pIntro = WorkflowPageText(this, kIdIntro, true);
    m_pInitialLabel = WorkflowPageText(this, kIdInitialLabel, false);
    m_pInitial = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pInitial, kIdInitialState);
    m_pStates = new CTransitionsStateListCtrl(this);
    NBSetControlId(m_pStates, kIdStates);
    m_pEvents = new CTransitionsAllowedEventsListCtrl(this);
    NBSetControlId(m_pEvents, kIdAllowedEvents);
    m_pEdit = WorkflowPageButton(this, kIdEdit, "Edit");
    setTabOrder(m_pInitial, m_pStates);
    setTabOrder(m_pStates, m_pEvents);
    setTabOrder(m_pEvents, m_pEdit);

    // This signal also comes when code changes the index, not only from a user's choice;
    // m_bFilling lets the handler tell the two apart.
    connect(m_pInitial, &QComboBox::currentIndexChanged, this, [this] { OnInitialStateChosen(); });
    // While FillStates replaces the rows, the selection signals are ignored; it refreshes the
    // events and the button itself, once, when the rows are complete.
    connect(m_pStates->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bFilling) {
            FillAllowedEvents();
            UpdateButtons();
        }
    });
    connect(m_pStates, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEdit();
        }
    });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    BindWorkflowPageHelp(this, kHelpTopic);
    UpdateButtons();
}

CConfigWorkflowTransitionsPage::~CConfigWorkflowTransitionsPage() = default;

void CConfigWorkflowTransitionsPage::Init(int32_t mode, CWorkflowEditObj* workflow,
                                          CDBDoc* document, CConfigWorkflowDlg* owner) {
    // Only the pointers are stored, so the workflow, document and owner must live as long as the
    // page uses them. Nothing is shown before LoadControls.
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pOwner = owner;
}

void CConfigWorkflowTransitionsPage::LoadControls() {
    m_pStates->SetStateList(m_pWorkflow != nullptr ? m_pWorkflow->GetStateList() : nullptr);
    m_pEvents->SetEventList(m_pWorkflow != nullptr ? m_pWorkflow->GetEventEditList() : nullptr);
    // The texts are set before PlaceControls because it measures the intro's height and the
    // label's width from them.
    m_pIntro->setText(NBConfigQText(m_pDocument, kTransitionsIntro));
    m_pInitialLabel->setText(NBConfigQText(m_pDocument, kTransitionsInitialLabel));
    PlaceControls();
    // The columns take their widths from lists that are already placed, so this follows
    // PlaceControls. The test on the column count keeps a second call from adding them again.
    if (m_pStates->GetColumnCount() == 0) {
        const int32_t width = ListClientWidth(*m_pStates);
        // A width of 205 gives 123 for the first column and 82 for the second. Taking the second
        // as the remainder loses no pixel to rounding.
        const int32_t first = width * 60 / 100;
        m_pStates->InsertColumn(0, "Current State", kListFormatLeft, first);
        m_pStates->InsertColumn(1, "Assigned Only", kListFormatLeft, width - first);
        m_pStates->SubclassHeader();
        m_pEvents->InsertColumn(0, "Allowed Events", kListFormatLeft, ListClientWidth(*m_pEvents));
        m_pEvents->SubclassHeader();
    }
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
        m_pInitial->setEnabled(false);
        m_pInitial->SetMouseWheelEnabled(false);
    }
    FillInitialStates();
    FillStates(0);
}

void CConfigWorkflowTransitionsPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    PlaceControls();
}

void CConfigWorkflowTransitionsPage::PlaceControls() {
    // The distances are dialog units turned into pixels for the page's font, so the layout grows
    // with the font.
    const CNBDialogUnits units(font());
    const int32_t left = units.ToPixelsX(7);
    const int32_t top = units.ToPixelsY(7);
    const int32_t gap = units.ToPixelsX(7);
    const int32_t inner = std::max(0, width() - 2 * left);
    const int32_t buttonW = units.ToPixelsX(52);
    const int32_t buttonH = units.ToPixelsY(14);
    int32_t y = top;
    const int32_t introH = WrappedTextHeight(*this, m_pIntro->text(), inner);
    m_pIntro->setGeometry(left, y, inner, introH);
    y += introH + units.ToPixelsY(4);
    // The label whole, the choice at least wide enough for a state's name.
    const int32_t labelW =
        std::max(0, std::min(inner - units.ToPixelsX(70),
                             fontMetrics().horizontalAdvance(m_pInitialLabel->text()) + 4));
    const int32_t menuH = m_pInitial->sizeHint().height();
    // The label is centred on the taller dropdown: a menu of 24 pixels and a text line of 16 put
    // it 4 pixels lower.
    m_pInitialLabel->setGeometry(left, y + (menuH - units.ToPixelsY(8)) / 2, labelW,
                                 units.ToPixelsY(8) + 2);
    m_pInitial->setGeometry(left + labelW + gap / 2, y,
                            std::min(units.ToPixelsX(120), inner - labelW - gap / 2), menuH);
    y += menuH + units.ToPixelsY(6);
    // The lists get what is left under the rows above, less the bottom margin, the Edit button and
    // its gap. They never get lower than a button, so on a very low page the Edit button moves
    // past the bottom edge.
    const int32_t listH = std::max(buttonH, height() - y - top - buttonH - units.ToPixelsY(4));
    // An inner width of 607 with a gap of 7 leaves 600 to share: 330 for the states and 270 for
    // the events.
    const int32_t statesW = (inner - gap) * 55 / 100;
    m_pStates->setGeometry(left, y, statesW, listH);
    m_pEvents->setGeometry(left + statesW + gap, y, inner - statesW - gap, listH);
    m_pEdit->setGeometry(left, y + listH + units.ToPixelsY(4), buttonW, buttonH);
}

void CConfigWorkflowTransitionsPage::FillInitialStates() {
    CNBDropdownData states;
    if (m_pWorkflow != nullptr && m_pWorkflow->GetStateList() != nullptr) {
        m_pWorkflow->GetStateList()->FillDropdownFromList(states, true, nullptr, false, false);
    }
    // Loading and selecting change the index. Without the flag, OnInitialStateChosen would take
    // those changes for a user's choice and write them into the workflow.
    m_bFilling = true;
    m_pInitial->LoadDropdownData(&states);
    // No default leaves the choice empty, so OK refuses the workflow.
    if (m_pWorkflow == nullptr || !m_pInitial->SelectId(m_pWorkflow->GetDefaultStateID())) {
        m_pInitial->setCurrentIndex(-1);
    }
    m_bFilling = false;
}

void CConfigWorkflowTransitionsPage::OnInitialStateChosen() {
    if (m_bFilling || m_pWorkflow == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    const int32_t id = m_pInitial->GetSelectedId();
    // Index -1 means nothing is chosen, and the workflow's default is left as it is here.
    // CommitInitialState is the one that clears it in that case.
    if (m_pInitial->currentIndex() >= 0) {
        m_pWorkflow->SetDefaultState(id);
    }
}

void CConfigWorkflowTransitionsPage::CommitInitialState() {
    // In view mode the workflow stays untouched, even when the dropdown shows no state.
    if (m_pWorkflow == nullptr || m_nMode == kConfigModeView) {
        return;
    }
    // Id 0 stands for no choice. Otherwise the default is set and then read back: if 5 is chosen
    // but GetDefaultStateID does not answer 5, the default is cleared, so the workflow never keeps
    // one that differs from the choice shown.
    const int32_t id = m_pInitial->currentIndex() >= 0 ? m_pInitial->GetSelectedId() : 0;
    // A mark on a deleted transition would be no default either.
    if (id == 0 || !m_pWorkflow->SetDefaultState(id) || m_pWorkflow->GetDefaultStateID() != id) {
        m_pWorkflow->ClearDefaultState();
    }
}

CStateDefinition* CConfigWorkflowTransitionsPage::SelectedState() const {
    // Null without a selected row, workflow or state list. The constructor already reaches this
    // through UpdateButtons, before Init has run, so these tests are needed.
    const int32_t row = m_pStates->GetSelectedIndex();
    if (row < 0 || m_pWorkflow == nullptr || m_pWorkflow->GetStateList() == nullptr) {
        return nullptr;
    }
    return m_pWorkflow->GetStateList()->FindState(
        static_cast<int32_t>(m_pStates->GetItemData(row)));
}

void CConfigWorkflowTransitionsPage::FillStates(int32_t keepKey) {
    CNBDropdownData states;
    std::vector<QString> assignedOnly;
    const CStateDefinitionList* list =
        m_pWorkflow != nullptr ? m_pWorkflow->GetStateList() : nullptr;
    if (list != nullptr) {
        list->FillDropdownFromList(states, false, nullptr, false, false);
        // One pass over the list, not a search of it for each row.
        std::unordered_map<int32_t, bool> onlyAssigned;
        onlyAssigned.reserve(static_cast<size_t>(list->GetCount()));
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            if (const CStateDefinition* state = list->GetAt(static_cast<int32_t>(i))) {
                // The first entry wins if an id occurs twice. The map is keyed by the record id,
                // and the lookup below uses the ids of the dropdown items.
                onlyAssigned.try_emplace(state->GetRecordID(), state->IsOnlyAssignedUsers());
            }
        }
        const QString yes = QStringLiteral("Yes");
        const QString no = QStringLiteral("No");
        assignedOnly.reserve(static_cast<size_t>(states.GetCount()));
        // One text is pushed for each item, in item order, as FillWorkflowRows expects of its
        // second column. An id that is missing from the map shows "No".
        for (int32_t i = 1; i <= states.GetCount(); ++i) {
            const auto found = onlyAssigned.find(states.GetItemId(i));
            assignedOnly.push_back(found != onlyAssigned.end() && found->second ? yes : no);
        }
    }
    // Replacing the rows and selecting one can send several selection signals. The flag holds them
    // back, so the events are filled once below, for the final selection.
    m_bFilling = true;
    FillWorkflowRows(*m_pStates, states, WorkflowRowOfKey(states, keepKey), &assignedOnly);
    m_bFilling = false;
    FillAllowedEvents();
    UpdateButtons();
}

void CConfigWorkflowTransitionsPage::FillAllowedEvents() {
    CNBDropdownData events;
    const CStateDefinition* state = SelectedState();
    const CTransition* transition =
        state != nullptr ? LiveTransition(m_pWorkflow, state->GetKey()) : nullptr;
    // The transition is only non-null when the workflow is, so just the event list needs a test.
    // Without a transition the carrier stays empty, and the call below clears the old events away.
    if (transition != nullptr && m_pWorkflow->GetEventList() != nullptr) {
        m_pWorkflow->GetEventList()->FillDropdownFromList(
            events, false, &transition->GetAllowedEvents(), true, true);
    }
    // Row -1 selects nothing: the list shows which events the state allows, and no handler on this
    // page reads a selection from it.
    FillWorkflowRows(*m_pEvents, events, -1);
    m_pEvents->clearSelection();
}

void CConfigWorkflowTransitionsPage::UpdateButtons() {
    m_pEdit->setEnabled(SelectedState() != nullptr);
}

void CConfigWorkflowTransitionsPage::Refresh() {
    // The key is read before the rows are replaced. The selection then follows the state and not
    // the row number: a state that moved from row 2 to row 0 stays selected.
    const int32_t key = SelectedKey(*m_pStates);
    FillInitialStates();
    FillStates(key);
}

void CConfigWorkflowTransitionsPage::OnEdit() {
    CStateDefinition* state = SelectedState();
    CTransition* transition =
        state != nullptr ? LiveTransition(m_pWorkflow, state->GetKey()) : nullptr;
    // A state without a live transition has nothing to edit, so a double click or the button opens
    // no dialog.
    if (transition == nullptr) {
        return;
    }
    const int32_t key = state->GetKey();
    QPointer<CConfigWorkflowTransitionsPage> alive(this);
    CEditTransitionDlg editor(this);
    editor.Init(m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit, m_pWorkflow,
                m_pDocument, transition, state->GetName().GetText());
    // The order of the tests matters: the dialog runs first, and m_nMode, a member of the page, is
    // read only after the pointer has shown that the page still exists. In view mode nothing is
    // refreshed, whatever the dialog answers.
    if (editor.DoModal() != kIdOk || alive.isNull() || m_nMode == kConfigModeView) {
        return;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->OnTransitionsChanged();
    }
    FillStates(key);
}

// ---------------------------------------------------------------- assignment rules

CConfigWorkflowAssignRulesPage::CConfigWorkflowAssignRulesPage(QWidget* parent)
    : CCustomTabCtrlPage(kTemplateId, parent) {
    m_pIntro = WorkflowPageText(this, kIdIntro, true);
    m_pStates = new CCustomListCtrl(this);
    NBSetControlId(m_pStates, kIdStates);
    // The two headings carry no placeholders, so unlike the intro and the explanation they get
    // their final text right here.
    m_pAssignHeading = WorkflowPageText(this, 0, false);
    m_pAssignHeading->setText(QStringLiteral("Assignment rule:"));
    m_pAssignRule = WorkflowPageText(this, kIdAssignRule, true);
    m_pMultiHeading = WorkflowPageText(this, 0, false);
    m_pMultiHeading->setText(QStringLiteral("Multi-user assignment rule:"));
    m_pMultiAssignRule = WorkflowPageText(this, kIdMultiAssignRule, true);
    m_pPriorities = new CCustomListCtrl(this);
    NBSetControlId(m_pPriorities, kIdPriorities);
    m_pExplanation = WorkflowPageText(this, kIdExplanation, true);
    m_pEdit = WorkflowPageButton(this, kIdEdit, "Edit");
    setTabOrder(m_pStates, m_pPriorities);
    setTabOrder(m_pPriorities, m_pEdit);

    // This handler has no filling flag; FillStates blocks the selection model's signals instead. A
    // newly selected state starts at its first priority.
    connect(m_pStates->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ShowSelectedState(0);
        UpdateButtons();
    });
    connect(m_pStates, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEdit();
        }
    });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    BindWorkflowPageHelp(this, kHelpTopic);
    UpdateButtons();
}

CConfigWorkflowAssignRulesPage::~CConfigWorkflowAssignRulesPage() = default;

void CConfigWorkflowAssignRulesPage::Init(int32_t mode, CWorkflowEditObj* workflow,
                                          CDBDoc* document, CConfigWorkflowDlg* owner) {
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pOwner = owner;
}

void CConfigWorkflowAssignRulesPage::LoadControls() {
    // Both caches and the measured heights depend on texts that may now expand differently. The
    // inner width is never below 0, so -1 cannot match it and makes PlaceControls measure again
    // even at an unchanged size. This has to happen before that call.
    m_ruleTexts.clear();
    m_stateTextWidths.clear();
    m_nMeasuredInner = -1;
    m_pIntro->setText(NBConfigQText(m_pDocument, kAssignRulesIntro));
    m_pExplanation->setText(NBConfigQText(m_pDocument, kExplanation));
    PlaceControls();
    if (m_pStates->GetColumnCount() == 0) {
        m_pStates->InsertColumn(0, "Current State", kListFormatLeft, ListClientWidth(*m_pStates));
        m_pStates->SubclassHeader();
        m_pPriorities->InsertColumn(0, "Resulting States Priority", kListFormatLeft,
                                    ListClientWidth(*m_pPriorities));
        m_pPriorities->SubclassHeader();
    }
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
    }
    FillStates(0);
    // FillStates keeps the selection signals back, so the rule texts, priorities and button must
    // be brought up to date by hand.
    ShowSelectedState(0);
    UpdateButtons();
}

void CConfigWorkflowAssignRulesPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    PlaceControls();
}

void CConfigWorkflowAssignRulesPage::PlaceControls() {
    const CNBDialogUnits units(font());
    const int32_t left = units.ToPixelsX(7);
    const int32_t top = units.ToPixelsY(7);
    const int32_t gap = units.ToPixelsX(7);
    const int32_t inner = std::max(0, width() - 2 * left);
    const int32_t buttonW = units.ToPixelsX(52);
    const int32_t buttonH = units.ToPixelsY(14);
    const int32_t line = units.ToPixelsY(8) + 2;
    int32_t y = top;
    // An inner width of 607 with a gap of 7 gives the state list 240 and the right column 360.
    const int32_t statesW = (inner - gap) * 40 / 100;
    const int32_t w = std::max(0, inner - statesW - gap);
    // Shaping the wrapped texts is the cost of a placement: measured again
    // only when a width changed.
    if (inner != m_nMeasuredInner || w != m_nMeasuredWidth) {
        m_nMeasuredInner = inner;
        m_nMeasuredWidth = w;
        // Room for the longest text of each rule, so the lists stay put while
        // the selection moves.
        CStateDefinition longest;
        // This temporary state belongs to no workflow and only supplies the texts to measure. If
        // the model's rule texts change, the settings here must still pick the longest ones, or a
        // longer text is cut off.
        longest.SetOnlyAssignedUsers(true);
        longest.SetMultiAssignRule(kMultiAssignTopPriority);
        const auto tall = [&](const QString& text) { return WrappedTextHeight(*this, text, w); };
        // The intro spans the whole page and is measured at the inner width, the other texts at
        // the width of the right column. That is why a change of either width triggers the
        // measuring.
        m_nIntroHeight = std::max(line, WrappedTextHeight(*this, m_pIntro->text(), inner));
        m_nAssignHeight = tall(RuleText(longest.GetAssignRuleText()));
        m_nMultiHeight = tall(RuleText(longest.GetMultiAssignRuleText()));
        m_nExplanationHeight = tall(m_pExplanation->text());
    }
    const int32_t introH = m_nIntroHeight;
    m_pIntro->setGeometry(left, y, inner, introH);
    y += introH + units.ToPixelsY(4);
    const int32_t body = y;
    const int32_t bottom = height() - top;
    const int32_t statesH = std::max(buttonH, bottom - body - buttonH - units.ToPixelsY(4));
    m_pStates->setGeometry(left, body, statesW, statesH);
    m_pEdit->setGeometry(left, body + statesH + units.ToPixelsY(4), buttonW, buttonH);

    const int32_t x = left + statesW + gap;
    const int32_t assignH = m_nAssignHeight;
    const int32_t multiH = m_nMultiHeight;
    const int32_t explanationH = m_nExplanationHeight;
    y = body;
    m_pAssignHeading->setGeometry(x, y, w, line);
    y += line;
    m_pAssignRule->setGeometry(x, y, w, assignH);
    y += assignH + units.ToPixelsY(3);
    m_pMultiHeading->setGeometry(x, y, w, line);
    y += line;
    m_pMultiAssignRule->setGeometry(x, y, w, multiH);
    y += multiH + units.ToPixelsY(4);
    // The priorities take the space the explanation leaves. With the bottom at 400, y at 150, an
    // explanation of 60 and a gap of 6 they get 184 and end at 334; the explanation then runs from
    // 340 to 400. On a low page the list keeps a button's height and the explanation shrinks, down
    // to 0.
    const int32_t prioritiesH = std::max(buttonH, bottom - y - explanationH - units.ToPixelsY(4));
    m_pPriorities->setGeometry(x, y, w, prioritiesH);
    y += prioritiesH + units.ToPixelsY(4);
    m_pExplanation->setGeometry(x, y, w, std::max(0, bottom - y));
}

CStateDefinition* CConfigWorkflowAssignRulesPage::SelectedState() const {
    const int32_t row = m_pStates->GetSelectedIndex();
    if (row < 0 || m_pWorkflow == nullptr || m_pWorkflow->GetStateList() == nullptr) {
        return nullptr;
    }
    return m_pWorkflow->GetStateList()->FindState(
        static_cast<int32_t>(m_pStates->GetItemData(row)));
}

void CConfigWorkflowAssignRulesPage::FillStates(int32_t keepKey) {
    CNBDropdownData states;
    if (m_pWorkflow != nullptr && m_pWorkflow->GetStateList() != nullptr) {
        m_pWorkflow->GetStateList()->FillDropdownFromList(states, true, nullptr, false, false);
    }
    // The signals stay blocked until the method returns, so the page's own handler does not run.
    // Each caller must follow up with ShowSelectedState and UpdateButtons.
    const QSignalBlocker quiet(m_pStates->selectionModel());
    FillWorkflowRows(*m_pStates, states, WorkflowRowOfKey(states, keepKey));
    // The last column as wide as its widest text. Shaping is the cost: a
    // name is shaped once while the page lives, and none whose every
    // character at the font's widest could not pass the widest so far.
    int32_t widest = ListClientWidth(*m_pStates);
    const int64_t widestChar = std::max(1, m_pStates->fontMetrics().maxWidth());
    for (int32_t row = 0; row < m_pStates->GetItemCount(); ++row) {
        const QString& text = m_pStates->Model().CellText(row, 0);
        // With a widest character of 20, a text of 10 characters needs at most 10 * 20 + 12 = 212
        // and is skipped when the column already has 220. The product is 64-bit, so a long name
        // cannot overflow it.
        if (text.size() * widestChar + 12 <= widest) {
            continue;
        }
        auto [at, added] = m_stateTextWidths.try_emplace(text, 0);
        if (added) {
            at->second = m_pStates->GetStringWidth(text);
        }
        // The 12 pixels are room beside the text and must equal the 12 in the test above, or that
        // test could skip a text that needs more width. A text of 230 widens a column of 220 to
        // 242.
        widest = std::max(widest, at->second + 12);
    }
    // The search for the widest text starts from the list's client width, so short names still
    // leave the column filling the list.
    m_pStates->SetColumnWidth(0, widest);
}

const QString& CConfigWorkflowAssignRulesPage::RuleText(const char* text) {
    // The raw text is the key and null counts as an empty text, so each rule is expanded once
    // until LoadControls clears the cache. The returned reference is good only until then.
    auto [at, added] = m_ruleTexts.try_emplace(std::string(text != nullptr ? text : ""));
    if (added) {
        at->second = NBConfigQText(m_pDocument, at->first.c_str());
    }
    return at->second;
}

void CConfigWorkflowAssignRulesPage::ShowSelectedState(int32_t selectPriority) {
    const CStateDefinition* state = SelectedState();
    m_pAssignRule->setText(state != nullptr ? RuleText(state->GetAssignRuleText()) : QString());
    m_pMultiAssignRule->setText(state != nullptr ? RuleText(state->GetMultiAssignRuleText())
                                                 : QString());
    CNBDropdownData priorities;
    const CTransition* transition =
        state != nullptr ? LiveTransition(m_pWorkflow, state->GetKey()) : nullptr;
    // A transition here implies a state, and that state came out of the workflow's state list, so
    // neither the workflow nor the list needs another test. Without one, the empty carrier removes
    // the priorities of the state shown before.
    if (transition != nullptr) {
        m_pWorkflow->GetStateList()->FillDropdownFromList(
            priorities, true, &transition->GetPriorities(), true, false);
    }
    FillWorkflowRows(*m_pPriorities, priorities, selectPriority);
}

void CConfigWorkflowAssignRulesPage::UpdateButtons() {
    m_pEdit->setEnabled(SelectedState() != nullptr);
}

void CConfigWorkflowAssignRulesPage::Refresh() {
    // Key and priority row are both read before the refill. If the state with key 7 is still
    // there, priority row 2 stays selected; if it is gone, the first state is selected with its
    // row 0. A row beyond the new priorities also falls back to row 0.
    const int32_t key = SelectedKey(*m_pStates);
    const int32_t priority = m_pPriorities->GetSelectedIndex();
    FillStates(key);
    // Another state's priorities start at their first row.
    ShowSelectedState(SelectedKey(*m_pStates) == key ? std::max(0, priority) : 0);
    UpdateButtons();
}

void CConfigWorkflowAssignRulesPage::OnEdit() {
    CStateDefinition* state = SelectedState();
    CTransition* transition =
        state != nullptr ? LiveTransition(m_pWorkflow, state->GetKey()) : nullptr;
    if (transition == nullptr) {
        return;
    }
    // The refill after the dialog works from this key and row number and not from the state
    // pointer taken before the edit.
    const int32_t key = state->GetKey();
    const int32_t priority = m_pPriorities->GetSelectedIndex();
    QPointer<CConfigWorkflowAssignRulesPage> alive(this);
    CEditWorkflowAssignmentRulesDlg editor(this);
    editor.Init(m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit, m_pWorkflow,
                m_pDocument, transition, state);
    if (editor.DoModal() != kIdOk || alive.isNull() || m_nMode == kConfigModeView) {
        return;
    }
    FillStates(key);
    // The same state is normally selected again, so its priority row is kept; with no row selected
    // before, -1 becomes 0 and the first one is taken.
    ShowSelectedState(std::max(0, priority));
    UpdateButtons();
}
