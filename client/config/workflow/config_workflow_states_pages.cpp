/*
 * Shows the states or the events of a workflow in a two-column list and carries out add, edit,
 * activate, inactivate, delete and move from buttons, double clicks and a context menu. The shared
 * page holds the command flow and calls virtual hooks, through which the two derived pages supply
 * the right list, column text, editor and workflow calls. Init has to store the mode, workflow,
 * document and owner before LoadControls binds and fills the list. After a successful change the
 * owner dialog is told and the rows are rebuilt from the model. Rows carry definition keys, so
 * commands look up the selected definition afresh.
 */
#include "client/config/workflow/config_workflow_states_pages.h"

#include <algorithm>
#include <vector>

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/config/workflow/edit_event_definition_dlg.h"
#include "client/config/workflow/edit_state_definition_dlg.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "model/fields/hv_lookup.h"
#include "model/workflow/workflow_edit.h"

namespace {

// The strings are matched to the fields of Texts by position: two column titles, two questions,
// four menu captions and the help topic. Both tables must keep that order.
constexpr CConfigWorkflowListPage::Texts kStatesPageTexts = {
    "State",
    "Attribute",
    "Are you sure you want to delete the selected state?",
    "Are you sure you want to inactivate the selected state?",
    "Edit State...",
    "Delete State",
    "Inactivate State",
    "Activate State",
    "Define_wflow_state.html",
};

constexpr CConfigWorkflowListPage::Texts kEventsPageTexts = {
    "Event",
    "Description",
    "Are you sure you want to delete the selected event?",
    "Are you sure you want to inactivate the selected event?",
    "Edit Event...",
    "Delete Event",
    "Inactivate Event",
    "Activate Event",
    "Define_wflow_event.html",
};

// The look is worked out from the definition at the time of asking, so a row needs no copy of the
// active flag. A missing list or a key that is no longer found hides the row.
EListRowLook WorkflowRowLook(const CWorkflowDefinitionList* list, ListValue key) {
    const CWorkflowDefinition* entry =
        list != nullptr ? list->FindDefinition(static_cast<int32_t>(key)) : nullptr;
    if (entry == nullptr) {
        return EListRowLook::kHidden;
    }
    return entry->IsActive() ? EListRowLook::kNormal : EListRowLook::kDisabled;
}

}  // namespace

// The width is computed from the outer size less the frame on both sides: 300 pixels with a frame
// of 1 give 298. The lower bound keeps a list that is not laid out yet from giving a negative
// width.
int32_t ListClientWidth(const CCustomListCtrl& list) {
    // The viewport follows the list's geometry only at the next layout.
    return std::max(0, list.width() - 2 * list.frameWidth());
}

// ---------------------------------------------------------------- list controls

CStateDefinitionListCtrl::CStateDefinitionListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

// The row's item data is the definition key that FillList stored, and m_pStates is the list to
// search for it.
EListRowLook CStateDefinitionListCtrl::RowLook(int32_t row) const {
    return WorkflowRowLook(m_pStates, GetItemData(row));
}

CEventDefinitionListCtrl::CEventDefinitionListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

EListRowLook CEventDefinitionListCtrl::RowLook(int32_t row) const {
    return WorkflowRowLook(m_pEvents, GetItemData(row));
}

// ---------------------------------------------------------------- shared page

CConfigWorkflowListPage::CConfigWorkflowListPage(int32_t templateId, const Texts& texts,
                                                 CCustomListCtrl* list, QWidget* parent)
    : CCustomTabCtrlPage(templateId, parent), m_texts(texts), m_pList(list) {
    // The derived constructors create the list without a parent. From here on it belongs to this
    // page, and Qt deletes it with the page.
    m_pList->setParent(this);
    NBSetControlId(m_pList, kIdList);
    const auto button = [this](int32_t id, const char* text) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        NBSetControlId(made, id);
        return made;
    };
    m_pAdd = button(kIdAdd, "Add");
    m_pEdit = button(kIdEdit, "Edit");
    m_pInactivate = button(kIdInactivate, "Inactivate");
    m_pDelete = button(kIdDelete, "Delete");
    m_pUp = button(kIdUp, "Up");
    m_pDown = button(kIdDown, "Down");
    // Each call puts its second widget right after its first, so the pairs have to be chained in
    // this order to give one run from the list down to the Down button.
    setTabOrder(m_pList, m_pAdd);
    setTabOrder(m_pAdd, m_pEdit);
    setTabOrder(m_pEdit, m_pInactivate);
    setTabOrder(m_pInactivate, m_pDelete);
    setTabOrder(m_pDelete, m_pUp);
    setTabOrder(m_pUp, m_pDown);

    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pInactivate, &QPushButton::clicked, this, [this] { OnInactivate(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnDown(); });
    // The connection is to the selection model the list has now. Giving the list another item
    // model later would replace it, and the buttons would stop following the selection.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    // Double clicks are left connected in view mode too, because OnEdit then opens the editor
    // read-only by passing the view mode.
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEdit();
        }
    });
    // The viewport is the rows area: a right click on the header never
    // reaches it.
    m_pList->viewport()->installEventFilter(this);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // With this context F1 works while the page or one of its children, such as the list, has the
    // focus, and does not answer for other parts of the dialog.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { NBShowConfigHelp(m_texts.helpTopic); });
}

CConfigWorkflowListPage::~CConfigWorkflowListPage() = default;

// Only stores the pointers and the mode; the controls do not change until LoadControls runs.
void CConfigWorkflowListPage::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                                   CConfigWorkflowDlg* owner) {
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pOwner = owner;
}

// The order matters: the list control needs its definitions before rows are drawn, and the list
// needs its size before the column widths are taken from it.
void CConfigWorkflowListPage::LoadControls() {
    BindList();
    PlaceControls();
    // The columns are inserted on the first call only, so loading again does not add them twice or
    // reset their widths.
    if (m_pList->GetColumnCount() == 0) {
        const int32_t width = ListClientWidth(*m_pList);
        // The first column gets 30 percent rounded down and the second takes the rest, so no pixel
        // is lost: a width of 401 splits into 120 and 281.
        const int32_t first = width * 30 / 100;
        m_pList->InsertColumn(0, m_texts.firstColumn, kListFormatLeft, first);
        m_pList->InsertColumn(1, m_texts.secondColumn, kListFormatLeft, width - first);
        m_pList->SubclassHeader();
    }
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
    }
    FillList(0);
    UpdateButtons();
}

void CConfigWorkflowListPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    PlaceControls();
}

// Sizes are given in dialog units and converted with the page's font, so the layout grows with the
// font. The list takes whatever width the margins, the gap and the button column leave.
void CConfigWorkflowListPage::PlaceControls() {
    const CNBDialogUnits units(font());
    const int32_t gap = units.ToPixelsX(7);
    const int32_t buttonW = units.ToPixelsX(52);
    const int32_t buttonH = units.ToPixelsY(14);
    const int32_t step = buttonH + units.ToPixelsY(3);
    const int32_t top = units.ToPixelsY(7);
    const int32_t left = units.ToPixelsX(7);
    // A page smaller than its margins and buttons would give negative sizes. The width then stops
    // at 0 and the height at that of one button.
    const int32_t listW = std::max(0, width() - 2 * left - gap - buttonW);
    const int32_t listH = std::max(buttonH, height() - 2 * top);
    m_pList->setGeometry(left, top, listW, listH);
    const int32_t x = left + listW + gap;
    int32_t y = top;
    for (CNBButton* b : {m_pAdd, m_pEdit, m_pInactivate, m_pDelete}) {
        b->setGeometry(x, y, buttonW, buttonH);
        y += step;
    }
    // An extra half step sets the two move buttons apart from the four above: with a step of 20
    // pixels they start 10 lower than the even spacing would put them.
    y += step / 2;
    for (CNBButton* b : {m_pUp, m_pDown}) {
        b->setGeometry(x, y, buttonW, buttonH);
        y += step;
    }
}

// Returns null when nothing is selected, when there is no workflow, or when the key is not found.
// The commands rely on this one test for all three cases.
CWorkflowDefinition* CConfigWorkflowListPage::GetSelectedEntry() const {
    const CWorkflowDefinitionList* list = GetWorkflowList();
    const int32_t row = m_pList->GetSelectedIndex();
    if (list == nullptr || row < 0) {
        return nullptr;
    }
    return list->FindDefinition(static_cast<int32_t>(m_pList->GetItemData(row)));
}

// Rebuilds the rows from the model and selects the given zero-based row. kSelectLast or a row past
// the end selects the last one: after deleting row 4 of five, four rows remain and row 3 is
// chosen.
void CConfigWorkflowListPage::FillList(int32_t select) {
    const CWorkflowDefinitionList* list = GetWorkflowList();
    // The scroll position has to be read before the rows are replaced, as the reset loses it.
    int32_t top = std::max(0, m_pList->GetTopIndex());
    std::vector<const CWorkflowDefinition*> entries;
    // Definitions count from 1, rows from 0. Deleted definitions can still be in the list and are
    // skipped, so a row number must not be used as a list position.
    for (ArrayIndexT i = 1; list != nullptr && i <= list->GetCount(); ++i) {
        const CWorkflowDefinition* entry = list->GetDefinitionAt(static_cast<int32_t>(i));
        if (entry != nullptr && !entry->IsDeleted()) {
            entries.push_back(entry);
        }
    }
    std::vector<QString> seconds;
    seconds.reserve(entries.size());
    SecondColumnTexts(entries, seconds);
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The texts are paired with the entries by index. Should the hook return fewer texts than
        // entries, the remaining rows get an empty second column.
        rows.push_back(
            {static_cast<ListValue>(entries[i]->GetKey()),
             {NBToQString(entries[i]->GetName()), i < seconds.size() ? seconds[i] : QString()}});
    }
    const int32_t count = static_cast<int32_t>(rows.size());
    m_pList->Model().AssignRows(std::move(rows));
    // With no rows there is no index to select or scroll to; only the buttons need to be brought
    // up to date.
    if (count == 0) {
        UpdateButtons();
        return;
    }
    if (select == kSelectLast || select >= count) {
        select = count - 1;
    }
    // A selection above the old top row pulls the top up to it: with top 10 and row 7 selected,
    // the list starts at row 7.
    if (select >= 0 && select < top) {
        top = select;
    }
    // The refill leaves the rows where they were on the screen (a reset
    // model starts at the top: no layout forced for that).
    if (top > 0) {
        // The old top may lie past the end when rows have gone, hence the limit to the last row.
        m_pList->scrollTo(m_pList->Model().index(std::min(top, count - 1), 0),
                          QAbstractItemView::PositionAtTop);
    }
    if (select >= 0) {
        const QModelIndex index = m_pList->Model().index(select, 0);
        m_pList->SelectItem(select);
        // NoUpdate moves the current index, from which the arrow keys start, without touching the
        // selection that SelectItem has just made.
        m_pList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        // Scrolls only if the row is still out of sight, for example below the bottom edge after
        // an add.
        m_pList->scrollTo(index);
    }
    // Called directly because a model reset clears the selection without a selectionChanged
    // signal, and because the caption of the inactivate button can change while the row stays the
    // same.
    UpdateButtons();
}

// An override must append one text for each entry and in the same order, since FillList pairs them
// by index. This version asks for them one by one.
void CConfigWorkflowListPage::SecondColumnTexts(
    const std::vector<const CWorkflowDefinition*>& entries, std::vector<QString>& texts) const {
    for (const CWorkflowDefinition* entry : entries) {
        texts.push_back(NBToQString(SecondColumnText(*entry)));
    }
}

// Rebuilds the list after a change made elsewhere and keeps the same definition selected, even if
// its row has moved. If nothing was selected, or the definition is now deleted, the first row is
// chosen.
void CConfigWorkflowListPage::Refresh() {
    const CWorkflowDefinition* kept = GetSelectedEntry();
    const CWorkflowDefinitionList* list = GetWorkflowList();
    int32_t select = 0;
    int32_t row = 0;
    for (ArrayIndexT i = 1; kept != nullptr && list != nullptr && i <= list->GetCount(); ++i) {
        const CWorkflowDefinition* entry = list->GetDefinitionAt(static_cast<int32_t>(i));
        // Rows are counted by the same test as in FillList. With A, a deleted B and C in the
        // model, C is found at row 1, not 2.
        if (entry == nullptr || entry->IsDeleted()) {
            continue;
        }
        if (entry == kept) {
            select = row;
            break;
        }
        ++row;
    }
    FillList(select);
}

// Editing commands need both an edit mode and a selected entry. Edit needs only the entry, because
// in view mode the same button opens it for viewing.
void CConfigWorkflowListPage::UpdateButtons() {
    const int32_t rows = m_pList->GetItemCount();
    const int32_t row = m_pList->GetSelectedIndex();
    const CWorkflowDefinition* entry = GetSelectedEntry();
    const bool chosen = entry != nullptr;
    const bool editing = m_nMode != kConfigModeView;
    m_pAdd->setEnabled(editing);
    m_pEdit->setEnabled(chosen);
    m_pDelete->setEnabled(editing && chosen);
    m_pInactivate->setEnabled(editing && chosen);
    // The end rows cannot move outwards: of three rows, row 0 can only go down and row 2 can only
    // go up.
    m_pUp->setEnabled(editing && chosen && rows > 1 && row > 0);
    m_pDown->setEnabled(editing && chosen && rows > 1 && row < rows - 1);
    // The button names what a click would do, so an inactive entry offers Activate. With no
    // selection it falls back to Inactivate.
    m_pInactivate->setText(chosen && !entry->IsActive() ? QStringLiteral("Activate")
                                                        : QStringLiteral("Inactivate"));
}

// The commands call this after the model has changed and before they refill their own list. A page
// without an owner skips it.
void CConfigWorkflowListPage::Changed() {
    if (m_pOwner != nullptr) {
        m_pOwner->OnStatesOrEventsChanged();
    }
}

int32_t CConfigWorkflowListPage::Ask(const char* text, uint32_t style) const {
    return NBMessageBox(NBConfigText(m_pDocument, text), style);
}

void CConfigWorkflowListPage::OnAdd() {
    if (m_nMode == kConfigModeView || m_pWorkflow == nullptr) {
        return;
    }
    // The modal editor runs its own event loop, in which the page may be destroyed. The guard is
    // tested before any member is used again.
    QPointer<CConfigWorkflowListPage> alive(this);
    if (RunEditor(nullptr, kConfigModeAdd) != kIdOk || alive.isNull()) {
        return;
    }
    Changed();
    // Selects the last row, where a newly appended definition appears.
    FillList(kSelectLast);
}

void CConfigWorkflowListPage::OnEdit() {
    CWorkflowDefinition* entry = GetSelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // The row is noted before the editor opens, so the same row can be selected again after the
    // refill.
    const int32_t row = m_pList->GetSelectedIndex();
    QPointer<CConfigWorkflowListPage> alive(this);
    // Any mode other than view opens the editor for editing. In view mode the method returns after
    // the editor closes, even on OK, so no change is reported.
    const int32_t mode = m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    if (RunEditor(entry, mode) != kIdOk || alive.isNull() || mode == kConfigModeView) {
        return;
    }
    Changed();
    FillList(row);
}

// Deleting can take two answers: the general question first, then a second one if the workflow has
// a warning for this entry. A no or a cancel at either leaves the model as it was.
void CConfigWorkflowListPage::OnDelete() {
    CWorkflowDefinition* entry = GetSelectedEntry();
    if (m_nMode == kConfigModeView || entry == nullptr) {
        return;
    }
    const int32_t row = m_pList->GetSelectedIndex();
    if (Ask(m_texts.deleteQuestion, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        return;
    }
    CNBString warning;
    // ConfirmDelete returns true when there is something to warn about and fills the text. If it
    // returns false, the second box is not shown. In both boxes the second button, No or Cancel,
    // is the default.
    if (ConfirmDelete(warning, *entry) &&
        NBMessageBox(NBConfigText(m_pDocument, warning.GetText()),
                     kMbOkCancel | kMbIconQuestion | kMbDefButton2) != kIdOk) {
        return;
    }
    CNBString message;
    // The workflow can still refuse the deletion; its reason is shown and the list is left alone.
    if (!DeleteEntry(*entry, message)) {
        Ask(message.GetText(), kMbOk | kMbIconStop);
        return;
    }
    Changed();
    // The row number is used instead of the entry, which is gone from the list. The next entry has
    // moved up into that row, and FillList steps back if it was the last.
    FillList(row);
}

// Works as a switch. Activating sets the flag at once, without a question, while inactivating goes
// through the question, the workflow's warning and its possible refusal, as deleting does.
void CConfigWorkflowListPage::OnInactivate() {
    CWorkflowDefinition* entry = GetSelectedEntry();
    if (m_nMode == kConfigModeView || entry == nullptr) {
        return;
    }
    const int32_t row = m_pList->GetSelectedIndex();
    if (!entry->IsActive()) {
        entry->SetActive(true);
    } else {
        if (Ask(m_texts.inactivateQuestion, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
            return;
        }
        CNBString warning;
        if (ConfirmInactivate(warning, *entry) &&
            NBMessageBox(NBConfigText(m_pDocument, warning.GetText()),
                         kMbOkCancel | kMbIconQuestion | kMbDefButton2) != kIdOk) {
            return;
        }
        CNBString message;
        if (!InactivateEntry(*entry, message)) {
            Ask(message.GetText(), kMbOk | kMbIconStop);
            return;
        }
    }
    Changed();
    // An inactive entry keeps its row, shown as disabled, so the same row is selected again.
    FillList(row);
}

void CConfigWorkflowListPage::MoveSelected(bool up) {
    CWorkflowDefinitionList* list = GetWorkflowList();
    const CWorkflowDefinition* entry = GetSelectedEntry();
    if (m_nMode == kConfigModeView || list == nullptr || entry == nullptr) {
        return;
    }
    const int32_t row = m_pList->GetSelectedIndex();
    const int32_t rows = m_pList->GetItemCount();
    // Repeats the limits that UpdateButtons applies, so a move past either end does nothing
    // however the command was started.
    if ((up && row <= 0) || (!up && row >= rows - 1)) {
        return;
    }
    // The model moves by key, because deleted definitions can make list positions differ from row
    // numbers.
    const bool moved = up ? list->MoveUpById(entry->GetKey()) : list->MoveDownById(entry->GetKey());
    if (!moved) {
        return;
    }
    Changed();
    // The selection follows the moved entry by one row, so repeated clicks carry the same entry
    // on: moving row 2 up selects row 1.
    FillList(up ? row - 1 : row + 1);
}

void CConfigWorkflowListPage::OnUp() {
    MoveSelected(true);
}

void CConfigWorkflowListPage::OnDown() {
    MoveSelected(false);
}

// Builds the menu for the selected entry, or returns null without one. Each action carries a
// button id as its data, which RunCommand turns back into the command.
std::unique_ptr<QMenu> CConfigWorkflowListPage::CreateContextMenu() const {
    const CWorkflowDefinition* entry = GetSelectedEntry();
    if (entry == nullptr) {
        return nullptr;
    }
    const int32_t row = m_pList->GetSelectedIndex();
    const int32_t rows = m_pList->GetItemCount();
    const bool editing = m_nMode != kConfigModeView;
    // No Qt parent: the page may go while the menu runs.
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Workflow List Actions"));
    const auto add = [&](int32_t id, const char* text, bool enabled) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setEnabled(enabled);
    };
    // Stays enabled in view mode, like the button, since it then only opens the entry for viewing.
    add(kIdEdit, m_texts.menuEdit, true);
    add(kIdInactivate, entry->IsActive() ? m_texts.menuInactivate : m_texts.menuActivate, editing);
    add(kIdDelete, m_texts.menuDelete, editing);
    menu->addSeparator();
    add(kIdUp, "Move Up", editing && row > 0);
    add(kIdDown, "Move Down", editing && row < rows - 1);
    return menu;
}

// Returns whether a menu was run, not whether a command was chosen. A position outside the rows
// area is refused before the menu is built.
bool CConfigWorkflowListPage::ShowContextMenu(const QPoint& viewportPos) {
    if (!m_pList->viewport()->rect().contains(viewportPos)) {
        return false;
    }
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    if (menu == nullptr) {
        return false;
    }
    // The menu's event loop may outlive the page, so the guard is tested before RunCommand. The
    // chosen action belongs to the menu, which therefore has to live until its data has been read.
    QPointer<CConfigWorkflowListPage> alive(this);
    QAction* chosen = menu->exec(m_pList->viewport()->mapToGlobal(viewportPos));
    if (!alive.isNull() && chosen != nullptr) {
        RunCommand(chosen->data().toInt());
    }
    return true;
}

// Ids without a case are ignored. The handlers test the mode and the selection themselves, so the
// menu and the buttons follow the same rules.
void CConfigWorkflowListPage::RunCommand(int32_t id) {
    switch (id) {
        case kIdEdit:
            OnEdit();
            break;
        case kIdInactivate:
            OnInactivate();
            break;
        case kIdDelete:
            OnDelete();
            break;
        case kIdUp:
            OnUp();
            break;
        case kIdDown:
            OnDown();
            break;
        default:
            break;
    }
}

// The event is reported as handled even when no menu was shown, so that it goes no further. Other
// events take the normal path.
bool CConfigWorkflowListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList->viewport() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    }
    return CCustomTabCtrlPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- states

CConfigWorkflowStatesPage::CConfigWorkflowStatesPage(QWidget* parent)
    : CConfigWorkflowStatesPage(new CStateDefinitionListCtrl, parent) {}

// The parameterless list is created by the other constructor and passed in here, so that one
// pointer can serve both the shared page and, with its own type, m_pStates.
CConfigWorkflowStatesPage::CConfigWorkflowStatesPage(CStateDefinitionListCtrl* list,
                                                     QWidget* parent)
    : CConfigWorkflowListPage(kTemplateId, kStatesPageTexts, list, parent), m_pStates(list) {}

// Null until Init has supplied a workflow; the shared page then treats the list as empty.
CWorkflowDefinitionList* CConfigWorkflowStatesPage::GetWorkflowList() const {
    return m_pWorkflow != nullptr ? m_pWorkflow->GetStateList() : nullptr;
}

// Besides the rows, the control needs the definitions themselves, because it looks up each row's
// active state when asked for its look.
void CConfigWorkflowStatesPage::BindList() {
    m_pStates->SetStateList(m_pWorkflow != nullptr ? m_pWorkflow->GetStateList() : nullptr);
}

// The cast holds because the shared page passes only entries taken from GetWorkflowList, which is
// the state list here.
CNBString CConfigWorkflowStatesPage::SecondColumnText(const CWorkflowDefinition& entry) const {
    return CNBString(
        GetStateAttributeName(static_cast<const CStateDefinition&>(entry).GetStateAttribute()));
}

// A null entry means a new state is being added, and the cast leaves it null for the editor.
int32_t CConfigWorkflowStatesPage::RunEditor(CWorkflowDefinition* entry, int32_t mode) {
    CEditStateDefinitionDlg editor(this);
    editor.Init(mode, m_pWorkflow, m_pDocument, static_cast<CStateDefinition*>(entry));
    return editor.DoModal();
}

// The workflow is used without a test here and in the other hooks below: the caller already has an
// entry, and GetSelectedEntry finds none without a workflow.
bool CConfigWorkflowStatesPage::ConfirmDelete(CNBString& warning,
                                              const CWorkflowDefinition& entry) const {
    return m_pWorkflow->ConfirmDeleteState(warning, &static_cast<const CStateDefinition&>(entry));
}

bool CConfigWorkflowStatesPage::DeleteEntry(CWorkflowDefinition& entry, CNBString& message) {
    return m_pWorkflow->DeleteState(&static_cast<CStateDefinition&>(entry), &message);
}

bool CConfigWorkflowStatesPage::ConfirmInactivate(CNBString& warning,
                                                  const CWorkflowDefinition& entry) const {
    return m_pWorkflow->ConfirmDeactivateState(warning,
                                               &static_cast<const CStateDefinition&>(entry));
}

bool CConfigWorkflowStatesPage::InactivateEntry(CWorkflowDefinition& entry, CNBString& message) {
    return m_pWorkflow->DeactivateState(&static_cast<CStateDefinition&>(entry), &message);
}

// ---------------------------------------------------------------- events

CConfigWorkflowEventsPage::CConfigWorkflowEventsPage(QWidget* parent)
    : CConfigWorkflowEventsPage(new CEventDefinitionListCtrl, parent) {}

CConfigWorkflowEventsPage::CConfigWorkflowEventsPage(CEventDefinitionListCtrl* list,
                                                     QWidget* parent)
    : CConfigWorkflowListPage(kTemplateId, kEventsPageTexts, list, parent), m_pEvents(list) {}

CWorkflowDefinitionList* CConfigWorkflowEventsPage::GetWorkflowList() const {
    return m_pWorkflow != nullptr ? m_pWorkflow->GetEventList() : nullptr;
}

void CConfigWorkflowEventsPage::BindList() {
    m_pEvents->SetEventList(m_pWorkflow != nullptr ? m_pWorkflow->GetEventList() : nullptr);
}

// Serves the row-by-row path, which is taken when the project has no lookup.
CNBString CConfigWorkflowEventsPage::SecondColumnText(const CWorkflowDefinition& entry) const {
    return NBConfigText(m_pDocument, entry.GetDescription().GetText());
}

void CConfigWorkflowEventsPage::SecondColumnTexts(
    const std::vector<const CWorkflowDefinition*>& entries, std::vector<QString>& texts) const {
    // The label tokens are built once for the whole list, not for each row.
    const CHVLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetProjectLookup() : nullptr;
    // Without a document or its lookup, the texts come from the base version, which still gives
    // one text for each entry.
    if (lookup == nullptr) {
        CConfigWorkflowListPage::SecondColumnTexts(entries, texts);
        return;
    }
    CNBDropdownData descriptions;
    for (const CWorkflowDefinition* entry : entries) {
        // Only the descriptions matter, so the value is 0 throughout. They go in by entry order
        // and are read back by position below, which keeps them in step with the rows.
        descriptions.InsertItem(-1, 0, entry->GetDescription().GetText());
    }
    lookup->ReplaceLabelMacrosInDropdown(descriptions);
    // Dropdown items count from 1. A missing text still adds an empty string, as skipping it would
    // shift the later descriptions onto the wrong rows.
    for (int32_t i = 1; i <= descriptions.GetCount(); ++i) {
        const CNBString* text = descriptions.GetItemTextPtr(i);
        texts.push_back(NBToQString(text != nullptr ? text->GetText() : ""));
    }
}

int32_t CConfigWorkflowEventsPage::RunEditor(CWorkflowDefinition* entry, int32_t mode) {
    // The edit copy's event list holds edit objects only.
    auto* event = dynamic_cast<CEventDefinitionEditObj*>(entry);
    // A null result of the cast has two meanings. With a null entry it is an add and goes on; with
    // a real entry the type is wrong, and the cancel makes the caller leave without reporting a
    // change.
    if (entry != nullptr && event == nullptr) {
        return kIdCancel;
    }
    CEditEventDefinitionDlg editor(this);
    editor.Init(mode, m_pWorkflow, m_pDocument, event);
    return editor.DoModal();
}

bool CConfigWorkflowEventsPage::ConfirmDelete(CNBString& warning,
                                              const CWorkflowDefinition& entry) const {
    return m_pWorkflow->ConfirmDeleteEvent(warning, &static_cast<const CEventDefinition&>(entry));
}

// On refusal the workflow puts its reason into message, which OnDelete shows.
bool CConfigWorkflowEventsPage::DeleteEntry(CWorkflowDefinition& entry, CNBString& message) {
    return m_pWorkflow->DeleteEvent(&static_cast<CEventDefinition&>(entry), &message);
}

bool CConfigWorkflowEventsPage::ConfirmInactivate(CNBString& warning,
                                                  const CWorkflowDefinition& entry) const {
    return m_pWorkflow->ConfirmDeactivateEvent(warning,
                                               &static_cast<const CEventDefinition&>(entry));
}

// False leaves the entry active and makes OnInactivate show the message instead of refilling the
// list.
bool CConfigWorkflowEventsPage::InactivateEntry(CWorkflowDefinition& entry, CNBString& message) {
    return m_pWorkflow->DeactivateEvent(&static_cast<CEventDefinition&>(entry), &message);
}
