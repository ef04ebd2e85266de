/*
 * Runs a window that lists the records of one kind: its rows, title, View, Add, Edit and Delete
 * buttons, Edit menu entries and exports. The rows stay in the document's cache and are looked up
 * at each use. Menu commands enter through OnCommand, while button clicks and the Enter key come
 * from the view as OnViewCommand codes. Changes made elsewhere come in through ApplyChangeList or
 * OnListDataReplaced and normally end in FillList, which refills the control and the title. The
 * view must have its document before the window opens.
 */
#include "client/windows/lists/record_list_window.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "client/shell/base/app_base.h"
#include "client/shell/base/fonts.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/command_handler.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/windows/lists/record_list_view.h"
#include "common/adv_dynamic_array.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace nb_record_list_window {

enum : int32_t {
    kIconAdd = 161,
    kIconView = 162,
    kIconEdit = 163,
    kIconDelete = 165,
};

// The application fonts' 9-point family font, bold or regular.
QFont ButtonFont(bool bold) {
    return CreateFontByFamily(1, 9, bold ? kFontBold : 0, true);
}

// True once a logoff is forced or the document has lost its connection. With a null document the
// forced flag alone decides.
bool IsLogoffPending(const CHVDoc* document) {
    return NBIsLogoffForced() || (document != nullptr && document->IsConnectionLost());
}

// The step through uint32_t keeps the id's 32 bits without extending its sign: where ListValue is
// wider than 32 bits, -1 goes in as 4294967295.
void AppendId(CAdvDynamicArray& ids, int32_t id) {
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

}  // namespace nb_record_list_window

using namespace nb_record_list_window;

// ---------------------------------------------------------------- the window

CRecordToZazizBaseWindow::CRecordToZazizBaseWindow() = default;

// The list data is the cache's: nothing to free here. The view and its
// control go after this part of the window: the control forgets it now.
CRecordToZazizBaseWindow::~CRecordToZazizBaseWindow() {
    // Only a control that still names this window as its owner is cleared. One that has since been
    // given to another window keeps that link.
    if (m_pAttachedList != nullptr && m_pAttachedList->GetOwningWindow() == this) {
        m_pAttachedList->SetOwningWindow(nullptr);
    }
}

// View, Edit and Delete need a record to act on, so they follow the selection; Add is left alone.
// Nothing changes until SetButtons has supplied all three.
void CRecordToZazizBaseWindow::UpdateCommandButtons() {
    CRecordListView* list = GetListControl();
    if (list == nullptr || m_pViewButton == nullptr || m_pEditButton == nullptr ||
        m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = list->HasSelection();
    m_pViewButton->setEnabled(selected);
    m_pEditButton->setEnabled(selected);
    m_pDeleteButton->setEnabled(selected);
}

// The row count comes from the cached list and the selected count from the control, so both must
// be current when this runs. With the base title "Parts", 12 rows and 2 selected, the title reads
// "Parts - (12 items, 2 selected)". No cached list counts as 0 items.
void CRecordToZazizBaseWindow::UpdateTitle() {
    // Held by ApplyChangeList during its refill, when the selected count would be wrong for a
    // moment.
    if (m_bTitleHeld) {
        return;
    }
    const CNBRecordListData* data = GetListData();
    const CNBRecordList* rows = data != nullptr ? data->GetRecordList() : nullptr;
    const int32_t n = rows != nullptr ? rows->GetRowCount() : 0;
    CRecordListView* list = GetListControl();
    const int32_t s = list != nullptr ? list->GetSelectedCount() : 0;
    CNBString title;
    if (n == 1) {
        title.Format(static_cast<int32_t>(m_strBaseTitle.size()) + 64, "%s - (1 item, %d selected)",
                     m_strBaseTitle.c_str(), s);
    } else {
        // The 64 added to the base title's length covers the rest of the text: 22 fixed characters
        // and two numbers of at most 11 characters each make 44.
        title.Format(static_cast<int32_t>(m_strBaseTitle.size()) + 64,
                     "%s - (%d items, %d selected)", m_strBaseTitle.c_str(), n, s);
    }
    SetTitle(title.GetText());
}

namespace nb_record_list_window_gate {

// The static is built at the first call, so a gate can be set during another source file's static
// initialization, whatever order those run in.
CNBListCommandGate& ListCommandGate() {
    static CNBListCommandGate gate;
    return gate;
}

}  // namespace nb_record_list_window_gate

// Replaces the gate as a whole. Passing an empty one removes it, and NBPassListCommandGate then
// lets commands through.
void NBSetListCommandGate(CNBListCommandGate gate) {
    nb_record_list_window_gate::ListCommandGate() = std::move(gate);
}

// With no gate set the answer is true. A gate that is set runs again on each call, so its answer
// can differ from one command to the next.
bool NBPassListCommandGate() {
    const CNBListCommandGate& gate = nb_record_list_window_gate::ListCommandGate();
    return !gate || gate();
}

// A null document returns true with nothing opened. FillList runs whatever LoadWindowPosition
// returns, and does nothing if the control or the cached list is not there by then. Only the
// result 1 places the window and gives it the focus, which happens after the rows are in.
bool CRecordToZazizBaseWindow::OpenInDialog(CHVDoc* document) {
    if (document == nullptr) {
        return true;
    }
    InitListWindow(*document);
    const int32_t visible = LoadWindowPosition(
        true, QSize(CNBWindowManager::kDefaultListWidth, CNBWindowManager::kDefaultListHeight),
        QPoint(CNBWindowManager::kMinimumListWidth, CNBWindowManager::kMinimumListHeight),
        QPoint(kNoLimit, kNoLimit));
    FillList();
    if (visible == 1) {
        PlaceWindow();
        setFocus();
    }
    return true;
}

// False means that Open failed. A window without a list control still counts as opened.
bool CRecordToZazizBaseWindow::OpenListWindow(CHVDoc& document) {
    m_pDocument = &document;
    // The view expands its tool tips through the document while it opens.
    if (auto* view = dynamic_cast<CRecordToZazizBaseView*>(GetView())) {
        view->SetDocument(&document);
    }
    if (!Open()) {
        return false;
    }
    if (CRecordListView* list = GetListControl()) {
        // The kind is set even when the cache holds no list for it yet; the data and the display
        // settings then wait for FillList.
        list->SetRecordKind(m_nRecordKind);
        if (CNBRecordListData* data = GetListData()) {
            list->SetListData(data);
            list->TakeDisplaySettings();
        }
    }
    UpdateCommandButtons();
    return true;
}

// The common last step of opening, refreshing and applying changes. Without a control or cached
// data it returns early, and the title keeps its old counts.
void CRecordToZazizBaseWindow::FillList() {
    CRecordListView* list = GetListControl();
    CNBRecordListData* data = GetListData();
    if (list == nullptr || data == nullptr) {
        return;
    }
    // A window opened before its kind's list came takes the settings now.
    if (list->GetDisplaySettings() == nullptr) {
        list->TakeDisplaySettings();
    }
    // One model reset: the data sorted as the header sorts (the user's
    // settings, not the fields the list came with), the columns and the
    // rows; the scroll value stays.
    list->Refill(data);
    UpdateTitle();
}

// GetListControl has no const form, hence the cast; the control is then used through a const
// pointer only. With no control, ids stays as the caller passed it.
void CRecordToZazizBaseWindow::GetSelectedIds(CAdvDynamicArray& ids) const {
    if (const CRecordListView* list =
            const_cast<CRecordToZazizBaseWindow*>(this)->GetListControl()) {
        list->GetSelectedIds(ids);
    }
}

void CRecordToZazizBaseWindow::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    if (const CRecordListView* list =
            const_cast<CRecordToZazizBaseWindow*>(this)->GetListControl()) {
        list->GetSelectedRecords(records);
    }
}

// Does nothing while the dialog entry is unset or the document is not a CDBDoc. With nothing
// selected the entry gets null instead of an empty list. The list lives in this call, so the entry
// may use it only until it returns.
void CRecordToZazizBaseWindow::ExportText() {
    auto* document = dynamic_cast<CDBDoc*>(m_pDocument);
    const auto& entry = NBGetDialogEntries().m_exportText;
    if (document == nullptr || !entry) {
        return;
    }
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    entry(*document, m_nRecordKind, ids.GetCount() > 0 ? &ids : nullptr);
}

void CRecordToZazizBaseWindow::ExportXML() {
    auto* document = dynamic_cast<CDBDoc*>(m_pDocument);
    const auto& entry = NBGetDialogEntries().m_exportXML;
    if (document == nullptr || !entry) {
        return;
    }
    // This entry takes ownership of the id list, so it is built on the heap, unlike the one in
    // ExportText. An empty selection again becomes null.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    GetSelectedIds(*ids);
    if (ids->GetCount() == 0) {
        ids.reset();
    }
    entry(*document, m_nRecordKind, std::move(ids));
}

void CRecordToZazizBaseWindow::OnSelectionChanged() {
    ScheduleSelectionUpdate();
}

// Folds a burst of selection changes into one update. If 500 changes arrive in one turn of the
// event loop, the first sets the flag and starts the timer, and the other 499 return at once.
void CRecordToZazizBaseWindow::ScheduleSelectionUpdate() {
    if (m_bSelectionUpdatePending) {
        return;
    }
    m_bSelectionUpdatePending = true;
    QPointer<CRecordToZazizBaseWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self == nullptr) {
            return;
        }
        // Cleared before the updates run, so that a selection change they cause schedules a new
        // turn instead of being dropped.
        self->m_bSelectionUpdatePending = false;
        self->UpdateCommandButtons();
        self->UpdateTitle();
    });
}

// Brings the cached rows in line with a list of changes. Rows named by an add, a change or a
// delete are removed, and the added and changed ones are fetched again. For "5 changed, 7 deleted,
// 5 changed", removeIds is 5, 7 and fetch is 5.
void CRecordToZazizBaseWindow::ApplyChangeList(const CChangeNotificationList& changes) {
    CRecordListView* list = GetListControl();
    CNBRecordListData* data = GetListData();
    CNBRecordList* rows = data != nullptr ? data->GetRecordList() : nullptr;
    if (list == nullptr || rows == nullptr || m_pDocument == nullptr) {
        return;
    }
    // Taken before any row goes: the selection is restored by id after the refill, since row
    // positions may have shifted.
    CAdvDynamicArray selected(4);
    list->GetSelectedIds(selected);
    // Each record once, however often the list names it.
    std::unordered_set<int32_t> removed;
    std::unordered_set<int32_t> noted;
    CAdvDynamicArray removeIds(4);
    CAdvDynamicArray fetch(4);
    // Entries count from 1. Null entries and those GetChangeRowId turns down are passed over.
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        int32_t id = 0;
        if (change == nullptr || !GetChangeRowId(*change, &id)) {
            continue;
        }
        const int16_t code = change->GetChangeType();
        if (code != kChangeAdded && code != kChangeChanged && code != kChangeDeleted) {
            continue;
        }
        if (removed.insert(id).second) {
            AppendId(removeIds, id);
        }
        // A delete does not cancel a fetch noted by another entry for the same id. For "5 changed,
        // 5 deleted" the id is in both lists, and the row returns only if the fetch brings it.
        if (code != kChangeDeleted && noted.insert(id).second) {
            AppendId(fetch, id);
        }
    }
    if (removeIds.GetCount() == 0) {
        return;
    }
    // One pass over the rows, whatever the number of ids.
    // A paint while the fetch runs finds fewer rows than the model had:
    // the model checks every row it is asked for.
    const bool rowsRemoved = rows->RemoveRowsWithIds(removeIds) > 0;
    bool fetched = false;
    if (fetch.GetCount() > 0) {
        // The window can be destroyed while the fetch runs, so self is tested before any member is
        // touched, and the control is looked up anew.
        QPointer<CRecordToZazizBaseWindow> self(this);
        m_pDocument->GetRecordList(m_nRecordKind, &fetch, true);
        if (self == nullptr) {
            return;
        }
        fetched = true;
        list = GetListControl();
        if (list == nullptr) {
            return;
        }
    }
    // Merged rows show only after a refill, removed or not.
    if (rowsRemoved || fetched) {
        // One title, once the selection is back.
        m_bTitleHeld = true;
        FillList();
        m_bTitleHeld = false;
        list->SelectRecordIds(&selected, false);
        UpdateTitle();
    }
}

// Decides whether a change concerns this window. For another record kind it returns false and
// leaves rowId unwritten, so callers may read rowId only after true.
bool CRecordToZazizBaseWindow::GetChangeRowId(const CChangeNotification& change,
                                              int32_t* rowId) const {
    if (change.GetRecordKind() != m_nRecordKind) {
        return false;
    }
    *rowId = change.GetRecordId();
    return true;
}

void CRecordToZazizBaseWindow::RefreshDisplay(int32_t flags) {
    // The lookup's texts and orders may have changed: the rows' order holds
    // no more for the next change list to place rows in.
    if (CNBRecordListData* data = GetListData(); data != nullptr && data->GetRecordList()) {
        data->GetRecordList()->ForgetSortedOrder();
    }
    if (CRecordListView* list = GetListControl()) {
        list->RefreshDisplay(flags);
    }
}

// Handles the cache putting a new list object in place for a kind; other kinds are ignored.
// Normally it refills at once. During a refresh, or when the cache now has no list, it only hands
// over the current pointer, which may be null, so the control stops using the old object.
void CRecordToZazizBaseWindow::OnListDataReplaced(int32_t kind) {
    CRecordListView* list = GetListControl();
    if (kind != m_nRecordKind || list == nullptr) {
        return;
    }
    CNBRecordListData* data = GetListData();
    if (m_bRefreshing || data == nullptr) {
        // The refresh refills; until then the control shows the new object.
        list->SetListData(data);
        UpdateTitle();
        return;
    }
    FillList();
}

// m_bRefreshing spans the fetch, so that OnListDataReplaced arriving within it swaps the pointer
// only and the rows are filled once, at the end. The save and the fetch can each end with the
// window destroyed, which is why self is tested after both.
void CRecordToZazizBaseWindow::Refresh() {
    CRecordListView* list = GetListControl();
    if (m_pDocument == nullptr || list == nullptr) {
        return;
    }
    QPointer<CRecordToZazizBaseWindow> self(this);
    list->SaveDisplaySettingsIfChanged();
    if (self == nullptr) {
        return;
    }
    // Fetched before anything is emptied: a failed fetch keeps the rows.
    m_bRefreshing = true;
    m_pDocument->RefreshRecordList(m_nRecordKind, nullptr, true, false);
    if (self == nullptr) {
        return;
    }
    m_bRefreshing = false;
    // One fill takes the list data the cache holds now.
    FillList();
}

// An empty selection ends here and never reaches the document.
void CRecordToZazizBaseWindow::DuplicateSelected() {
    if (m_pDocument == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    if (ids.GetCount() > 0) {
        m_pDocument->DuplicateRecords(m_nRecordKind, &ids, nullptr);
    }
}

// With the right to edit, the user's double-click setting chooses between edit and view, and
// missing settings mean view. Without that right the answer is view if viewing is allowed, and
// otherwise -1, which callers must treat as "do not open".
int32_t CRecordToZazizBaseWindow::GetDefaultOpenMode() const {
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    if (CanEdit()) {
        return settings != nullptr && settings->GetDoubleClickEdits() ? kItemModeEdit
                                                                      : kItemModeView;
    }
    return CanView() ? kItemModeView : -1;
}

// Shows in bold whichever of View and Edit a double click stands for. Edit is bold only if the
// right is held and the user's setting says that a double click edits; otherwise View is. The
// right is stored before any return so that OnViewCommand can repeat the call, and -1 leaves the
// fonts as they are.
void CRecordToZazizBaseWindow::ShowDefaultOpenAction(int32_t right) {
    m_nDefaultOpenRight = right;
    // The -1 tells OnViewCommand that the form with one right was used last.
    m_nDefaultOpenOtherRight = -1;
    if (right == -1 || m_pViewButton == nullptr || m_pEditButton == nullptr) {
        return;
    }
    const auto* document = dynamic_cast<const CDBDoc*>(m_pDocument);
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    const bool edits = security != nullptr && security->IsCommandEnabled(right) != 0 &&
                       settings != nullptr && settings->GetDoubleClickEdits();
    m_pViewButton->setFont(ButtonFont(!edits));
    m_pEditButton->setFont(ButtonFont(edits));
}

// The form for kinds where either of two rights is enough. It asks the current CSecurity, not the
// document's. otherRight must not be -1, or OnViewCommand would later repeat the form with one
// right.
void CRecordToZazizBaseWindow::ShowDefaultOpenAction(int32_t right, int32_t otherRight) {
    m_nDefaultOpenRight = right;
    m_nDefaultOpenOtherRight = otherRight;
    if (m_pViewButton == nullptr || m_pEditButton == nullptr) {
        return;
    }
    const CSecurity* security = CSecurity::GetCurrent();
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    const bool hasRight = security != nullptr && (security->IsCommandEnabled(right) != 0 ||
                                                  security->IsCommandEnabled(otherRight) != 0);
    const bool edits = hasRight && settings != nullptr && settings->GetDoubleClickEdits();
    m_pViewButton->setFont(ButtonFont(!edits));
    m_pEditButton->setFont(ButtonFont(edits));
}

// Add needs no selection and passes no id list. For the other modes an empty selection opens
// nothing.
void CRecordToZazizBaseWindow::OpenSelectedItems(int32_t mode) {
    CRecordListView* list = GetListControl();
    if (m_pDocument == nullptr || list == nullptr) {
        return;
    }
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(m_nRecordKind, kItemModeAdd, nullptr, 1, false, nullptr);
        return;
    }
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (selected.GetCount() == 0) {
        return;
    }
    // One selected record is passed together with the ids GetAllIds gives, and position says where
    // it stands: with 10, 20, 30 in the list and 20 selected, all three go along with position 2.
    // Several selected records go alone, starting at position 1.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 1;
    if (selected.GetCount() == 1) {
        const int32_t id = selected.GetValue(1);
        list->GetAllIds(*ids, id, nullptr);
        const ArrayIndexT at = ids->FindValue(id);
        // Positions count from 1, so a result below 1 means the id was not found, and the first
        // entry is used.
        position = at >= 1 ? static_cast<int32_t>(at) : 1;
    } else {
        ids->CopyFrom(selected);
    }
    // The item window takes the list over.
    m_pDocument->OpenItemWindow(m_nRecordKind, mode, ids.release(), position, true, nullptr);
}

int32_t CRecordToZazizBaseWindow::GetSelectedCount() const {
    const CRecordListView* list = const_cast<CRecordToZazizBaseWindow*>(this)->GetListControl();
    return list != nullptr ? list->GetSelectedCount() : 0;
}

// The title is brought up to date at once, without waiting for a scheduled selection update.
void CRecordToZazizBaseWindow::ClearSelection() {
    if (CRecordListView* list = GetListControl()) {
        list->ClearSelection(true);
    }
    UpdateTitle();
}

// A button is null when the view has no button with that id; the methods that use these pointers
// test for it.
void CRecordToZazizBaseWindow::SetButtons(CNBButton* add, CNBButton* view, CNBButton* edit,
                                          CNBButton* remove) {
    m_pAddButton = add;
    m_pViewButton = view;
    m_pEditButton = edit;
    m_pDeleteButton = remove;
}

// Looked up at each call because the cache can replace the object, so a result must not be kept
// across a fetch. Null without a document, a cache or a list of this kind.
CNBRecordListData* CRecordToZazizBaseWindow::GetListData() const {
    const CNBCache* cache = m_pDocument != nullptr ? m_pDocument->GetCache() : nullptr;
    return cache != nullptr ? cache->GetListData(m_nRecordKind) : nullptr;
}

// A view of the list type supplies its own control, even if that is null. m_pAttachedList serves
// only windows that have no such view.
CRecordListView* CRecordToZazizBaseWindow::GetListControl() {
    auto* view = dynamic_cast<CRecordToZazizBaseView*>(GetView());
    return view != nullptr ? view->GetListControl() : m_pAttachedList.data();
}

// True means the command was recognized, not that it did anything: Duplicate with nothing selected
// still returns true. Unknown ids go on to TWindow.
bool CRecordToZazizBaseWindow::OnCommand(int32_t id) {
    switch (id) {
        case kCmdSelectAll:
            if (CRecordListView* list = GetListControl()) {
                list->SelectAll();
            }
            return true;
        case kCmdRefresh:
            Refresh();
            return true;
        case kCmdPrint:
            PrintList();
            return true;
        case kCmdDuplicate:
            DuplicateSelected();
            return true;
        case kCmdViewItem:
            ViewSelected();
            return true;
        case kCmdEditItem:
            EditSelected();
            return true;
        case kCmdDeleteItem:
            DeleteSelected();
            return true;
        case kCmdTextExport:
            ExportText();
            return true;
        case kCmdXmlExport:
            ExportXML();
            return true;
        default:
            return TWindow::OnCommand(id);
    }
}

// Select all, refresh and print are enabled whatever the selection. The commands on single items
// are not decided here and fall through to TWindow.
bool CRecordToZazizBaseWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    switch (id) {
        case kCmdSelectAll:
        case kCmdRefresh:
        case kCmdPrint:
            rule.bEnabled = true;
            return true;
        case kCmdTextExport:
        case kCmdXmlExport: {
            // The export dialogs' library fills the entries; the rights are
            // the main menu's for the same commands.
            const CNBDialogEntries& entries = NBGetDialogEntries();
            const auto* document = dynamic_cast<const CDBDoc*>(m_pDocument);
            // The document is tested before the rights because the rights check reads its security
            // object.
            rule.bEnabled = (id == kCmdTextExport ? static_cast<bool>(entries.m_exportText)
                                                  : static_cast<bool>(entries.m_exportXML)) &&
                            document != nullptr &&
                            CNimbraCommandHandler::HoldsCommandRights(id, document->GetSecurity());
            return true;
        }
        default:
            return TWindow::OnUpdateCommand(id, rule);
    }
}

// This implementation acts on one code only: changed display settings can alter what a double
// click does, so the bold button is chosen again with the rights stored last.
void CRecordToZazizBaseWindow::OnViewCommand(int32_t code, int32_t value) {
    (void)value;
    if (code != kCodeDisplaySettingsChanged) {
        return;
    }
    if (m_nDefaultOpenOtherRight != -1) {
        ShowDefaultOpenAction(m_nDefaultOpenRight, m_nDefaultOpenOtherRight);
    } else {
        ShowDefaultOpenAction(m_nDefaultOpenRight);
    }
}

void CRecordToZazizBaseWindow::OnDeleteButton() {
    QPointer<CRecordToZazizBaseWindow> self(this);
    OnViewCommand(kCodeDelete, 0);
    // A delete can end in a signature lock-out and the forced logoff.
    if (self == nullptr || IsLogoffPending(m_pDocument)) {
        return;
    }
    OnSelectionChanged();
}

// The base class goes first, and on deactivation its part is all that is needed.
void CRecordToZazizBaseWindow::OnMdiActivate(bool active) {
    TWindow::OnMdiActivate(active);
    if (!active) {
        return;
    }
    // Every window hears the change, in the order they connected: the one
    // left takes its entries out in the same turn, so these go in at the next.
    QPointer<CRecordToZazizBaseWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        // By the next turn the window may be closed or another one may be active, and its entries
        // must then stay out.
        if (self != nullptr && self->IsActive()) {
            self->InsertEditMenuCommands();
        }
    });
}

// An inactive window has nothing to rebuild; its entries go in when it is next activated.
void CRecordToZazizBaseWindow::RebuildEditMenu() {
    if (!IsActive()) {
        return;
    }
    // Out with the old entries (as on deactivation), in with the new.
    TWindow::OnMdiActivate(false);
    InsertEditMenuCommands();
}

void CRecordToZazizBaseWindow::InsertEditMenuCommands() {
    CNBFrameHost* host = NBGetFrameHost();
    if (host == nullptr) {
        return;
    }
    // For a kind without special extras the finished list is 0, Duplicate, 0, View, Edit, Delete.
    std::vector<int32_t> ids{0};
    const std::vector<int32_t> extras = GetEditMenuExtras();
    ids.insert(ids.end(), extras.begin(), extras.end());
    ids.insert(ids.end(), {0, kCmdViewItem, kCmdEditItem, kCmdDeleteItem});
    host->InsertEditMenuCommands(ids);
}

std::vector<int32_t> CRecordToZazizBaseWindow::GetEditMenuExtras() const {
    switch (m_nRecordKind) {
        case kItemKindDefect:
            return {kCmdDuplicate, 32788};
        case kItemKindUser:
            return {kCmdDuplicate, 32788, 32976, 32979, 433, 467};
        case kItemKindCustomer:
            return {kCmdDuplicate, 32788, 32976, 32979, 434, 468};
        default:
            return {kCmdDuplicate};
    }
}

// ---------------------------------------------------------------- the view

CRecordToZazizBaseView::CRecordToZazizBaseView() = default;
CRecordToZazizBaseView::~CRecordToZazizBaseView() = default;

// Takes the view's present size as the base for later resizing, so it must run while the list
// still has the geometry that belongs to that size. The flag is set last; resize events before it
// leave the list alone.
void CRecordToZazizBaseView::AttachListAnchor() {
    CRecordListView* list = GetListControl();
    if (list == nullptr) {
        return;
    }
    list->AttachControl(list, CNBLocationRule{false, false, true, true});
    m_anchorSize = size();
    m_bListAnchored = true;
}

// Enter becomes the window's open command and does not reach the control, even when there is no
// window to take it. Other keys go to the control's own handler.
void CRecordToZazizBaseView::OnListKey(int key, int repeatCount, Qt::KeyboardModifiers flags) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13) {
        if (m_pWindow != nullptr) {
            m_pWindow->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
        }
        return;
    }
    if (CRecordListView* list = GetListControl()) {
        list->OnKey(key, repeatCount, flags);
    }
}

// Needs the buttons in place, the window attached and the tip texts set, since each is read once
// here. Only Add starts enabled; the others wait for a selection.
void CRecordToZazizBaseView::InitializeView() {
    TView::InitializeView();
    struct {
        int32_t id;
        int32_t icon;
        const std::string* tip;
    } const buttons[] = {
        {kIdAdd, kIconAdd, &m_strAddTip},
        {kIdView, kIconView, &m_strViewTip},
        {kIdEdit, kIconEdit, &m_strEditTip},
        {kIdDelete, kIconDelete, &m_strDeleteTip},
    };
    for (const auto& entry : buttons) {
        CNBButton* button = GetButton(entry.id);
        if (button == nullptr) {
            continue;
        }
        button->SetIcon(entry.icon);
        button->setEnabled(entry.id == kIdAdd);
        // The pre style keeps the tip's spaces and line breaks, which rich text would fold
        // together. An empty tip sets an empty string, so no tool tip appears.
        CNBString tip(entry.tip->c_str());
        ExpandDocFieldLabels(m_pDocument, tip);
        // The labels are the project's: never read as markup.
        button->setToolTip(tip.GetLength() > 0 ? QStringLiteral("<p style='white-space:pre'>%1</p>")
                                                     .arg(NBToQString(tip).toHtmlEscaped())
                                               : QString());
    }
    m_bToolTipsCreated = true;
    if (m_pWindow != nullptr) {
        m_pWindow->SetButtons(GetButton(kIdAdd), GetButton(kIdView), GetButton(kIdEdit),
                              GetButton(kIdDelete));
    }
    AttachListAnchor();
    // A resize to the present size differs from the anchor size by 0 by 0, so the list is laid out
    // once now without waiting for a real resize.
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
}

// Links the view, its list control and its buttons to the window. A frame of another type leaves
// m_pWindow null, and clicks then do nothing. Call it once per view: a second call would connect
// the buttons again, and one click would run its command twice.
void CRecordToZazizBaseView::AttachToFrame(TViewFrame* frame) {
    m_pWindow = dynamic_cast<CRecordToZazizBaseWindow*>(frame);
    if (CRecordListView* list = GetListControl()) {
        list->SetOwningWindow(m_pWindow);
    }
    QPointer<CRecordToZazizBaseView> self(this);
    auto connect = [this, self](int32_t id, int32_t code) {
        CNBButton* button = GetButton(id);
        if (button == nullptr) {
            return;
        }
        QObject::connect(button, &QPushButton::clicked, this, [self, code] {
            if (self == nullptr || self->m_pWindow == nullptr) {
                return;
            }
            // Delete has its own path because the buttons and the title must be updated after it,
            // and the window may not survive it.
            if (code == CRecordToZazizBaseWindow::kCodeDelete) {
                self->m_pWindow->OnDeleteButton();
            } else {
                self->m_pWindow->OnViewCommand(code, 0);
            }
        });
    };
    connect(kIdView, CRecordToZazizBaseWindow::kCodeView);
    connect(kIdAdd, CRecordToZazizBaseWindow::kCodeAdd);
    connect(kIdEdit, CRecordToZazizBaseWindow::kCodeEdit);
    connect(kIdDelete, CRecordToZazizBaseWindow::kCodeDelete);
}

void CRecordToZazizBaseView::SetDocument(CHVDoc* document) {
    m_pDocument = document;
    if (CRecordListView* list = GetListControl()) {
        list->SetDocument(document);
    }
}

// A null text is stored as empty, since a std::string cannot be assigned a null pointer. Texts set
// after InitializeView no longer reach the buttons.
void CRecordToZazizBaseView::SetToolTipTexts(const char* add, const char* view, const char* edit,
                                             const char* remove) {
    m_strAddTip = add != nullptr ? add : "";
    m_strViewTip = view != nullptr ? view : "";
    m_strEditTip = edit != nullptr ? edit : "";
    m_strDeleteTip = remove != nullptr ? remove : "";
}

// Null if the control with this id is not a CNBButton, as well as when none is found, so callers
// test the result.
CNBButton* CRecordToZazizBaseView::GetButton(int32_t id) const {
    return qobject_cast<CNBButton*>(NBFindControl(const_cast<CRecordToZazizBaseView*>(this), id));
}

void CRecordToZazizBaseView::resizeEvent(QResizeEvent* event) {
    TView::resizeEvent(event);
    CRecordListView* list = GetListControl();
    if (m_bListAnchored && list != nullptr) {
        // Measured from the anchor size, not from the previous event, so steps do not add up.
        // Anchored at 400 by 300 and now 500 by 280, the view passes 100 and -20.
        list->Apply(event->size().width() - m_anchorSize.width(),
                    event->size().height() - m_anchorSize.height());
    }
}

// ---------------------------------------------------------------- the template

void NBBuildRecordListViewControls(QWidget& view) {
    // Positions below are dialog units, converted with the view's own font so that the layout
    // grows with the text.
    const CNBDialogUnits units(view.font());
    // The buttons are 52 wide and start 54 apart, which leaves a gap of 2. They end at 16 from the
    // top, and the list starts at 18.
    struct {
        int32_t id;
        const char* text;
        int32_t x;
    } const buttons[] = {
        {CRecordToZazizBaseView::kIdView, "View", 2},
        {CRecordToZazizBaseView::kIdAdd, "Add", 56},
        {CRecordToZazizBaseView::kIdEdit, "Edit", 110},
        {CRecordToZazizBaseView::kIdDelete, "Delete", 164},
    };
    for (const auto& entry : buttons) {
        auto* button = new CNBButton(&view);
        button->setText(QString::fromLatin1(entry.text));
        // GetButton finds the buttons by this id, so the controls must be built before
        // InitializeView and AttachToFrame run.
        NBSetControlId(button, entry.id);
        button->setGeometry(units.ToPixels(QRect(entry.x, 2, 52, 14)));
    }
    // The list is the concrete view's own control, placed and numbered here.
    auto* owner = dynamic_cast<CRecordToZazizBaseView*>(&view);
    CRecordListView* list = owner != nullptr ? owner->GetListControl() : nullptr;
    // A view of another type, or one without a list control, gets the buttons only.
    if (list != nullptr) {
        list->setParent(&view);
        NBSetControlId(list, CRecordToZazizBaseView::kIdList);
        list->setGeometry(units.ToPixels(QRect(0, 18, 310, 182)));
    }
}

// The size has to agree with the layout made by the builder: the list starts at 18 and is 182
// high, which ends at 200, and it spans the full width of 310. A null caption becomes an empty
// one.
CNBTemplate NBRecordListViewTemplate(const char* caption) {
    return CNBTemplate{caption != nullptr ? caption : "", QSize(310, 200),
                       NBBuildRecordListViewControls};
}
