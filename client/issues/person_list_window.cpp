// The person list window, its view's buttons and its list control: the
// command rules by rights and by the selection's activity, opening people,
// delete, duplicate, moving between the user and customer lists,
// activation, promotion, change lists and the grey rows of inactive people.

#include "client/issues/person_list_window.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/hv_doc.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_row_delegate.h"
#include "common/adv_dynamic_array.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "model/users/user_base.h"

namespace nb_person_list_window {

// Set by the document when the order of first and last names changed.
constexpr int32_t kNameOrderChanged = 0x20000000;
// Tested by RefreshDisplay together with the name order bit; each counts only if the column it
// affects is shown.
constexpr int32_t kGroupsChanged = 0x2;

// The cast through uint32_t stores the plain 32 bits of the id: -1 goes in as 0xFFFFFFFF even if
// ListValue is wider. IdAt narrows it back to int32_t.
void AppendId(CAdvDynamicArray& ids, int32_t id) {
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

// Positions start at 1, so loops over an id array run from 1 up to and including GetCount().
int32_t IdAt(const CAdvDynamicArray& ids, ArrayIndexT index) {
    return ids.GetValue(index);
}

// Inactive rows in the palette's disabled text; the rest as every list.
class CPersonRowDelegate : public CRecordRowDelegate {
public:
    CPersonRowDelegate(CPersonListView& list, QObject* parent)
        : CRecordRowDelegate(parent), m_list(list) {}

    // Calls QStyledItemDelegate::paint directly, past CRecordRowDelegate, because PrepareCell has
    // already filled the option to draw with. When PrepareCell returns false the cell is not
    // painted here at all.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shown;
        int32_t key = 0;
        if (PrepareCell(m_list, option, index, shown, key)) {
            QStyledItemDelegate::paint(painter, shown, index);
        }
    }

private:
    // A plain reference is enough, since the list is also the delegate's QObject parent and
    // deletes it.
    CPersonListView& m_list;
};

}  // namespace nb_person_list_window

// Unity builds join files: no using-directive.
namespace npl = nb_person_list_window;

// ---------------------------------------------------------------- the view's controls

void NBBuildPersonListViewControls(QWidget& view, const std::vector<SPersonListButton>& extra) {
    // The base controls have to exist first: the loop below looks buttons up by id and creates
    // only those it does not find.
    NBBuildRecordListViewControls(view);
    const CNBDialogUnits units(view.font());
    // Places are in dialog units, as x, y, width and height. The texts are null because these four
    // are expected from the base builder, and a button that is found keeps its own text.
    std::vector<SPersonListButton> buttons = {
        {CRecordToZazizBaseView::kIdView, nullptr, {3, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdAdd, nullptr, {54, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdEdit, nullptr, {105, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdDelete, nullptr, {156, 2, 50, 14}},
    };
    buttons.insert(buttons.end(), extra.begin(), extra.end());
    int32_t right = 0;
    for (const SPersonListButton& entry : buttons) {
        // A found button is only moved, so an extra entry with the id of an existing button
        // repositions it instead of adding a second one.
        QWidget* button = NBFindControl(&view, entry.id);
        if (button == nullptr) {
            auto* created = new CNBButton(&view);
            created->setText(QString::fromLatin1(entry.text));
            NBSetControlId(created, entry.id);
            button = created;
        }
        button->setGeometry(units.ToPixels(entry.place));
        // QRect::right() is x + width - 1, so the 1 gives the true edge: the delete button at 156
        // with width 50 ends at 206. The list below takes the largest such edge as its width and
        // so spans the whole button row.
        right = std::max(right, entry.place.right() + 1);
    }
    if (QWidget* list = NBFindControl(&view, CRecordToZazizBaseView::kIdList)) {
        list->setGeometry(units.ToPixels(QRect(0, 17, right, 31)));
    }
}

// Expects the buttons to exist already, as NBBuildPersonListViewControls leaves them. An entry
// whose id is missing, or belongs to something other than a CNBButton, is skipped and the rest are
// still set up.
void NBSetUpPersonListButtons(CRecordToZazizBaseView& view, CHVDoc* document,
                              const std::vector<SPersonListExtraButton>& buttons) {
    QPointer<CRecordToZazizBaseView> self(&view);
    for (const SPersonListExtraButton& entry : buttons) {
        CNBButton* button = qobject_cast<CNBButton*>(NBFindControl(&view, entry.id));
        if (button == nullptr) {
            continue;
        }
        button->SetIcon(entry.icon);
        // Tips may contain field labels that the document can rename, so they are expanded on a
        // copy before display.
        CNBString tip(entry.tip);
        ExpandDocFieldLabels(document, tip);
        button->setToolTip(NBToQString(tip).toHtmlEscaped());
        button->setEnabled(entry.enabled);
        // Copied out of the entry because the lambda runs long after this loop and its vector may
        // be gone.
        const int32_t code = entry.code;
        QObject::connect(button, &QPushButton::clicked, &view, [self, code] {
            // The owning window is looked up at each click, not at set-up, so the view need not
            // belong to a window yet. A click without a CPersonListWindow behind it is ignored.
            auto* window = self != nullptr
                               ? dynamic_cast<CPersonListWindow*>(self->GetOwningWindow())
                               : nullptr;
            if (window != nullptr) {
                window->OnPersonButton(code);
            }
        });
    }
}

// ---------------------------------------------------------------- the list control

CPersonListView::CPersonListView(const SPersonListKind& kind, int32_t columnMenu,
                                 std::vector<CRecordListFieldCommand> columns, QWidget* parent)
    : CRecordListView(parent), m_kind(kind), m_columns(std::move(columns)) {
    SetRecordKind(kind.kind);
    SetColumnMenu(columnMenu);
    // The parameter was moved into m_columns and is empty by now, so the member is what must be
    // passed.
    SetFieldCommandMap(m_columns);
    // Qt views do not take ownership of a delegate; passing this list as its parent is what gets
    // it deleted.
    setItemDelegate(new npl::CPersonRowDelegate(*this, this));
}

// Tells whether a row gets the disabled text colour. A selected row answers false and so keeps its
// selection colours, and a list without data or a row without info counts as not grey.
bool CPersonListView::IsRowGreyed(int32_t row, bool selected) const {
    const CNBRecordList* list = GetRecordList();
    int32_t value = 0;
    return !selected && list != nullptr &&
           list->GetRowInfo(row, nullptr, &value, nullptr, nullptr, nullptr) &&
           (value & kPersonRowInactive) != 0;
}

// Fills the header menu from m_columns in their given order. Each action carries its command id in
// kNBCommandProperty, which is how an action is matched to its command later.
bool CPersonListView::BuildColumnMenu(QMenu& menu) {
    auto add = [](QMenu& into, int32_t command, const char* text) {
        QAction* action = into.addAction(QString::fromLatin1(text));
        action->setProperty(kNBCommandProperty, command);
    };
    add(menu, kCmdInsertColumn, "Insert Column");
    add(menu, kCmdRemoveColumn, "Remove Column");
    menu.addSeparator();
    QMenu* statistics = nullptr;
    for (const CRecordListFieldCommand& entry : m_columns) {
        // The submenu opens at the entry for kFirstStatisticsField, and a later entry joins it if
        // its field is among the kind's statistics fields. Order therefore matters: a statistics
        // field listed before the first one lands in the main menu.
        const bool underStatistics =
            entry.m_nFieldId == kFirstStatisticsField ||
            (statistics != nullptr &&
             std::find(m_kind.statisticsFields.begin(), m_kind.statisticsFields.end(),
                       entry.m_nFieldId) != m_kind.statisticsFields.end());
        if (entry.m_nFieldId == kFirstStatisticsField) {
            statistics = menu.addMenu(QStringLiteral("Statistics"));
        }
        // Texts come from the lookup (UpdateColumnMenuTexts).
        add(underStatistics ? *statistics : menu, entry.m_nCommandId, "");
    }
    return true;
}

// Looks only at the columns now shown, so the answer changes as the user inserts or removes
// columns.
bool CPersonListView::ShowsField(int32_t field) const {
    for (const CRecordListColumn& column : GetColumns()) {
        if (column.m_nFieldKey == field) {
            return true;
        }
    }
    return false;
}

// Skips the base refresh unless a shown column is affected. With changeFlags 0x2, a list showing
// its group column refreshes, while one without it does nothing. A groupField of 0 means the kind
// has no group column, so that bit is then ignored.
void CPersonListView::RefreshDisplay(int32_t changeFlags) {
    if (((changeFlags & npl::kNameOrderChanged) != 0 && ShowsField(kNameField)) ||
        ((changeFlags & npl::kGroupsChanged) != 0 && m_kind.groupField != 0 &&
         ShowsField(m_kind.groupField))) {
        CRecordListView::RefreshDisplay(changeFlags);
    }
}

std::unique_ptr<QMenu> CPersonListView::CreateContextMenu() {
    // Created without a parent, so closing the window does not delete the menu as a child and the
    // returned pointer stays its single owner.
    auto menu = std::make_unique<QMenu>(QString::fromLatin1(m_kind.contextTitle));
    auto* window = dynamic_cast<CPersonListWindow*>(GetOwningWindow());
    for (const int32_t command : m_kind.contextCommands) {
        // A 0 in the command list stands for a separator.
        if (command == 0) {
            menu->addSeparator();
            continue;
        }
        CNBCommandRule rule;
        // Starts disabled, so a command that nobody answers, or a list without a person window,
        // shows a grey entry. The text comes from the same rule, which keeps the menu in step with
        // OnUpdateCommand.
        rule.bEnabled = false;
        if (window != nullptr) {
            window->OnUpdateCommand(command, rule);
        }
        QAction* action = menu->addAction(NBToQString(rule.strText.c_str()));
        action->setProperty(kNBCommandProperty, command);
        action->setEnabled(rule.bEnabled);
        // The window can be gone by the time the action fires, so the lambda holds a guarded
        // pointer and not the raw one.
        QPointer<CPersonListWindow> target(window);
        connect(action, &QAction::triggered, this, [target, command] {
            if (target != nullptr) {
                target->OnCommand(command);
            }
        });
    }
    return menu;
}

void CPersonListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

// ---------------------------------------------------------------- the window

CPersonListWindow::CPersonListWindow(const SPersonListKind& kind) : m_kind(kind) {
    SetPositionValueName(kind.positionName);
    SetViewTemplateId(kind.templateId);
}

CPersonListWindow::~CPersonListWindow() = default;

// Null both without a document and with one of another type. The commands below take that as no
// project being open and do nothing.
CDBDoc* CPersonListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

// Without a project document or its security data the answer is no, so commands start out disabled
// instead of failing.
bool CPersonListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

bool CPersonListWindow::HasGlobalUserRight() const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->HasAnyGlobalUserRight();
}

// Null means that this window has no prompt of its own: OnUpdateCommand then leaves the prompt
// untouched and GetMessageString asks the main frame. The transfer command differs by kind and is
// known only at run time, hence comparisons and not a switch.
const char* CPersonListWindow::OwnPromptOf(int32_t command) const {
    if (command == kCmdDuplicate) {
        return m_kind.promptDuplicate;
    }
    if (command == m_kind.cmdTransfer) {
        return m_kind.promptTransfer;
    }
    if (command == kCmdActivate) {
        return m_kind.promptActivate;
    }
    if (command == kCmdInactivate) {
        return m_kind.promptInactivate;
    }
    return nullptr;
}

// Kind, title and help topic are set before OpenListWindow so that the window opens with them in
// place.
void CPersonListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(m_kind.kind);
    SetBaseTitle(m_kind.title);
    SetHelpTopic(m_kind.helpTopic);
    QPointer<CPersonListWindow> self(this);
    CNBRecordListData* data = document.RefreshRecordList(m_kind.kind, nullptr, false, false);
    // The order of the tests matters: self comes first, because the refresh may have destroyed the
    // window and OpenListWindow is a member call. Without list data the window is not opened.
    if (self == nullptr || data == nullptr || !OpenListWindow(document)) {
        return;
    }
    // From here the view exists, so the default action, the activity flags and the buttons can be
    // brought in line with rights and selection.
    ShowDefaultOpenAction(m_kind.rightEdit);
    ReadSelectionActivity();
    UpdateCommandButtons();
}

// Caches whether the selection holds inactive and active people, for the activation rules in
// OnUpdateCommand. A mixed selection sets both flags, so both Activate and Inactivate are offered;
// an empty one clears both.
void CPersonListWindow::ReadSelectionActivity() {
    std::vector<int32_t> flags;
    PersonList().GetSelectedFlags(flags);
    m_bSelectionHasInactive = false;
    m_bSelectionHasActive = false;
    for (const int32_t value : flags) {
        ((value & kPersonRowInactive) != 0 ? m_bSelectionHasInactive : m_bSelectionHasActive) =
            true;
    }
}

void CPersonListWindow::OnSelectionChanged() {
    // The flags are read before the base class reacts, so command states asked for during its call
    // already fit the new selection.
    ReadSelectionActivity();
    CRecordToZazizBaseWindow::OnSelectionChanged();
}

// Null unless exactly one row is selected and the lookup knows its id; the row alone does not hold
// the person's global and active state.
const CUserBase* CPersonListWindow::SingleSelectedPerson() const {
    const CDBDoc* document = GetDBDoc();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr || PersonList().GetSelectedCount() != 1) {
        return nullptr;
    }
    CAdvDynamicArray ids(4);
    PersonList().GetSelectedIds(ids);
    return ids.GetCount() == 1 ? lookup->FindUser(npl::IdAt(ids, 1)) : nullptr;
}

// Takes the global right and a single selected person who is active and not global yet. With two
// rows selected the answer is no, even if each could be promoted alone.
bool CPersonListWindow::CanPromoteSelection() const {
    const CUserBase* person = HasGlobalUserRight() ? SingleSelectedPerson() : nullptr;
    return person != nullptr && !person->IsGlobal() && person->IsActive();
}

void CPersonListWindow::UpdateCommandButtons() {
    QWidget* promote = NBFindControl(GetView(), kIdPromote);
    QWidget* retrieve = NBFindControl(GetView(), kIdRetrieveGlobal);
    // Without the edit and delete buttons the view's controls are not ready and nothing is
    // changed. Promote and retrieve may be absent, and the lambda below passes over any null
    // button.
    if (m_pEditButton == nullptr || m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = PersonList().HasSelection();
    auto enable = [](QWidget* button, bool on) {
        if (button != nullptr) {
            button->setEnabled(on);
        }
    };
    // Adding and retrieving depend on rights alone, as they act on no row; the others need a
    // selection too.
    enable(m_pAddButton, HasRight(m_kind.rightAdd));
    enable(retrieve, HasGlobalUserRight());
    enable(m_pViewButton, selected && HasRight(m_kind.rightView));
    enable(m_pEditButton, selected && HasRight(m_kind.rightEdit));
    enable(m_pDeleteButton, selected && HasRight(m_kind.rightDelete));
    enable(promote, selected && CanPromoteSelection());
}

void CPersonListWindow::OnViewCommand(int32_t code, int32_t value) {
    if (GetDBDoc() == nullptr) {
        return;
    }
    switch (code) {
        case kCodeAdd:
            OpenSelected(kItemModeAdd);
            return;
        case kCodeView:
            OpenSelected(kItemModeView);
            return;
        case kCodeEdit:
            OpenSelected(kItemModeEdit);
            return;
        case kCodeDelete:
            DeleteSelected();
            return;
        case kCodePromote:
            PromoteSelected();
            return;
        case kCodeRetrieveGlobal:
            RetrieveGlobalPeople();
            return;
        // A double click edits if the user has the edit right and the setting asks for it. With
        // the right but without the setting, or with no settings at all, it opens for viewing. A
        // user with just the view right views, and one with neither right gets nothing.
        case kCodeOpen: {
            const CUserDisplaySettings* settings = m_pDocument->GetUserDisplaySettings();
            if (HasRight(m_kind.rightEdit)) {
                OpenSelected(settings != nullptr && settings->GetDoubleClickEdits()
                                 ? kItemModeEdit
                                 : kItemModeView);
            } else if (HasRight(m_kind.rightView)) {
                OpenSelected(kItemModeView);
            }
            return;
        }
        // The default action depends on the double click setting, so it is shown anew when the
        // settings change.
        case kCodeDisplaySettingsChanged:
            ShowDefaultOpenAction(m_kind.rightEdit);
            return;
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

// Adding needs no selection and passes no ids. One selected row opens with the whole list to
// browse, several open with just themselves: of rows 10, 20 and 30, selecting 20 passes all three,
// selecting 10 and 30 passes those two and starts at the first.
void CPersonListWindow::OpenSelected(int32_t mode) {
    if (m_pDocument == nullptr) {
        return;
    }
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(m_kind.kind, kItemModeAdd, nullptr, 1, false, nullptr);
        return;
    }
    CAdvDynamicArray selected(4);
    PersonList().GetSelectedIds(selected);
    if (selected.GetCount() == 0) {
        return;
    }
    if (selected.GetCount() == 1) {
        OpenPerson(mode, npl::IdAt(selected, 1));
        return;
    }
    // A heap copy is needed because the item window keeps the array, while the local one ends with
    // this method.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        npl::AppendId(*ids, npl::IdAt(selected, i));
    }
    // The item window takes the list over.
    m_pDocument->OpenItemWindow(m_kind.kind, mode, ids.release(), 1, true, nullptr);
}

// Opens one person within all ids of the list, so that the item window can move to the neighbours.
// Modes other than edit and view are refused, since they have no place in an existing list.
void CPersonListWindow::OpenPerson(int32_t mode, int32_t id) {
    if (m_pDocument == nullptr || (mode != kItemModeEdit && mode != kItemModeView)) {
        return;
    }
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 0;
    PersonList().GetAllIds(*ids, id, &position);
    if (ids->GetCount() == 0) {
        return;
    }
    // Positions count from 1, so a position still at 0 is raised to the first entry. The release
    // hands the ids to the item window.
    m_pDocument->OpenItemWindow(m_kind.kind, mode, ids.release(), std::max(position, 1), true,
                                nullptr);
}

void CPersonListWindow::DeleteSelected() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    PersonList().GetSelectedIds(ids);
    if (ids.GetCount() == 0) {
        return;
    }
    // One global person in the selection is enough to switch to the global question. Ids the
    // lookup does not know count as local, and so does the whole selection when there is no
    // lookup.
    const CNBLookup* lookup = document->GetLookup();
    bool global = false;
    for (ArrayIndexT i = 1; lookup != nullptr && i <= ids.GetCount(); ++i) {
        const CUserBase* person = lookup->FindUser(npl::IdAt(ids, i));
        global = global || (person != nullptr && person->IsGlobal());
    }
    // The message box runs its own event loop, in which the window can be closed, so self is
    // tested before any member is used again. The same holds after DeleteRecords.
    QPointer<CPersonListWindow> self(this);
    if (LabelMessageBox(global ? m_kind.globalDeleteQuestion : m_kind.localDeleteQuestion,
                        m_kind.deleteQuestionStyle) != kIdYes ||
        self == nullptr) {
        return;
    }
    m_pDocument->DeleteRecords(m_kind.kind, &ids, nullptr);
    if (self == nullptr) {
        return;
    }
    // The rows go with the server's change list.
    ClearSelection();
}

void CPersonListWindow::DuplicateSelected() {
    CAdvDynamicArray ids(4);
    PersonList().GetSelectedIds(ids);
    if (GetDBDoc() != nullptr && ids.GetCount() > 0) {
        m_pDocument->DuplicateRecords(m_kind.kind, &ids, nullptr);
    }
}

void CPersonListWindow::TransferSelected() {
    CAdvDynamicArray ids(4);
    PersonList().GetSelectedIds(ids);
    // m_kind.toCustomers gives the direction, so the same method serves the user list and the
    // customer list.
    if (CDBDoc* document = GetDBDoc(); document != nullptr && ids.GetCount() > 0) {
        // The rows move with the server's change list.
        document->ToggleUserCustomer(&ids, m_kind.toCustomers);
    }
}

void CPersonListWindow::ChangeSelectedActivation(bool activate) {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    PersonList().GetSelectedIds(ids);
    CInactivateUserDialog ask(this);
    // Read before any question is shown, while the window is sure to exist; the dialog itself
    // appears only for global people.
    ask.m_bMayAdministerGlobalUsers = HasGlobalUserRight();
    const CNBLookup* lookup = document->GetLookup();
    if (ids.GetCount() == 0 || lookup == nullptr) {
        return;
    }
    QPointer<CPersonListWindow> self(this);
    // Only inactivating asks first; activating goes straight on. The answer is tested before self,
    // but either a refusal or a closed window ends it here.
    if (!activate &&
        (LabelMessageBox(m_kind.inactivateQuestion, m_kind.inactivateQuestionStyle) != kIdYes ||
         self == nullptr)) {
        return;
    }
    // People already so both here and globally drop out, in one pass.
    bool global = false;
    CAdvDynamicArray changing(4);
    changing.Reserve(ids.GetCount());
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = npl::IdAt(ids, i);
        const CUserBase* person = lookup->FindUser(id);
        // Both states must already match for a person to drop out. When activating, someone active
        // and enabled is left out, while someone active but disabled stays in, as does someone
        // enabled but inactive.
        if (person == nullptr ||
            (person->IsActive() == activate && person->IsEnabled() == activate)) {
            continue;
        }
        npl::AppendId(changing, id);
        // Counts only people who will change, so a global person who dropped out does not bring up
        // the dialog.
        global = global || person->IsGlobal();
    }
    // The array is now the filtered one and may be empty; then global is false too, so no dialog
    // and no request follow, just the repaint.
    ids.TakeFrom(changing);
    int32_t action =
        activate ? CInactivateUserDialog::kActivateHere : CInactivateUserDialog::kInactivateHere;
    // For purely local people the action is the local one chosen above. With a global person among
    // them the dialog decides, and its result applies to all ids in the request.
    if (global) {
        ask.SetMode(activate);
        ask.DoModal();
        if (self == nullptr || ask.GetResult() == CInactivateUserDialog::kCancelled) {
            return;
        }
        action = ask.GetResult();
    }
    if (ids.GetCount() > 0) {
        m_pDocument->ChangeActivation(m_kind.kind, &ids, action);
        if (self == nullptr) {
            return;
        }
    }
    update();
    PersonList().viewport()->update();
}

// The person is taken from the selection at the time of the call. Unlike the other changes, this
// one refreshes the list itself, provided the window survived the request.
void CPersonListWindow::PromoteSelected() {
    CDBDoc* document = GetDBDoc();
    const CUserBase* person = SingleSelectedPerson();
    if (document == nullptr || person == nullptr) {
        return;
    }
    QPointer<CPersonListWindow> self(this);
    document->PromoteToGlobal(m_kind.kind, *person);
    if (self != nullptr) {
        Refresh();
    }
}

void CPersonListWindow::RetrieveGlobalPeople() {
    if (m_pDocument == nullptr) {
        return;
    }
    // The added rows come with the change list.
    CAddGlobalUsersDlg add(this);
    add.SetTarget(m_pDocument, m_kind.kind);
    add.DoModal();
}

// Cuts the list down to the entries that concern this window and passes the base class a new list,
// or nothing at all if none are left. Ids and order are kept, so an added person followed by a
// changed one arrives that way round.
void CPersonListWindow::ApplyChangeList(const CChangeNotificationList& changes) {
    CChangeNotificationList people;
    // Searched for once per change list, at its first statistics entry.
    int32_t showsStatistics = -1;
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (change == nullptr) {
            continue;
        }
        const int16_t code = change->GetChangeType();
        const int32_t id = change->GetRecordId();
        // A user made a person comes, a person made a user goes: the
        // fetch by id answers either.
        if (code == kChangeMovedToKind) {
            people.AddNotification(id, m_kind.kind, kChangeChanged);
            continue;
        }
        if (change->GetRecordKind() != m_kind.kind) {
            continue;
        }
        // Statistics are worth fetching only if a column shows them; the entry is then passed on
        // as an ordinary change. Otherwise it is dropped and the row stays as it is.
        if (code == kChangeUserStatistics) {
            if (showsStatistics == -1) {
                showsStatistics = 0;
                for (const int32_t field : m_kind.statisticsFields) {
                    // Once one field is found the value stays 1, and the short circuit skips the
                    // remaining column searches.
                    showsStatistics =
                        showsStatistics == 1 || PersonList().ShowsField(field) ? 1 : 0;
                }
            }
            if (showsStatistics == 1) {
                people.AddNotification(id, m_kind.kind, kChangeChanged);
            }
        } else if (code == kChangeAdded || code == kChangeChanged || code == kChangeDeleted) {
            people.AddNotification(id, m_kind.kind, code);
        }
    }
    if (people.GetEntryCount() > 0) {
        CRecordToZazizBaseWindow::ApplyChangeList(people);
    }
}

// The kind's own prompts come first, with field labels expanded as the document names them. Other
// ids go to the main frame, and without an application or frame the result is an empty string.
std::string CPersonListWindow::GetMessageString(int32_t id) const {
    if (const char* own = OwnPromptOf(id)) {
        CNBString prompt(own);
        ExpandDocFieldLabels(m_pDocument, prompt);
        return prompt.GetText();
    }
    CNimbraApp* app = NBGetNimbraApp();
    const CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    return frame != nullptr ? std::string(frame->GetMessageString(id).GetText()) : std::string();
}

bool CPersonListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (OwnPromptOf(id) != nullptr) {
        rule.strPrompt = GetMessageString(id);
    }
    const bool project = GetDBDoc() != nullptr;
    // Every selection rule builds on this, and a missing project makes it false, so HasRight and
    // CanPromoteSelection are not even called then.
    const bool selected = project && PersonList().HasSelection();
    struct Rule {
        int32_t command;
        bool enabled;
        const char* text;
    };
    // One table gives both state and text for menus. It is built afresh on each call, so it
    // reflects the present rights and selection; the first entry with the id wins. An id not
    // listed goes on to the print rule and then to the base class.
    const Rule rules[] = {
        {kCmdViewItem, selected && HasRight(m_kind.rightView), m_kind.textView},
        {kCmdEditItem, selected && HasRight(m_kind.rightEdit), m_kind.textEdit},
        {kCmdDeleteItem, selected && HasRight(m_kind.rightDelete), m_kind.textDelete},
        {kCmdDuplicate, selected && HasRight(m_kind.rightDuplicate), m_kind.textDuplicate},
        {m_kind.cmdTransfer, selected && HasRight(m_kind.rightTransfer), m_kind.textTransfer},
        {kCmdActivate, selected && HasRight(m_kind.rightActivation) && m_bSelectionHasInactive,
         m_kind.textActivate},
        {kCmdInactivate, selected && HasRight(m_kind.rightActivation) && m_bSelectionHasActive,
         m_kind.textInactivate},
        {m_kind.cmdPromote, selected && CanPromoteSelection(), m_kind.textPromote},
        {m_kind.cmdRetrieve, project && HasGlobalUserRight(), m_kind.textRetrieve},
    };
    for (const Rule& entry : rules) {
        if (entry.command == id) {
            rule.bEnabled = entry.enabled;
            rule.strText = entry.text;
            return true;
        }
    }
    if (id == kCmdPrint) {
        // Printing needs no selection: the print right together with either the view or the edit
        // right is enough.
        rule.bEnabled = project && (HasRight(m_kind.rightView) || HasRight(m_kind.rightEdit)) &&
                        HasRight(kRightPrint);
        return true;
    }
    return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
}

// Handles the commands whose work is done in this class and returns true for them even if the
// selection turns out empty. Without a project document, and for any other id, the base class
// decides.
bool CPersonListWindow::OnCommand(int32_t id) {
    if (GetDBDoc() != nullptr) {
        if (id == m_kind.cmdTransfer) {
            TransferSelected();
            return true;
        }
        if (id == kCmdActivate || id == kCmdInactivate) {
            ChangeSelectedActivation(id == kCmdActivate);
            return true;
        }
        if (id == m_kind.cmdPromote) {
            PromoteSelected();
            return true;
        }
        if (id == m_kind.cmdRetrieve) {
            RetrieveGlobalPeople();
            return true;
        }
    }
    return CRecordToZazizBaseWindow::OnCommand(id);
}
