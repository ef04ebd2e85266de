// The workbook list window: its rows of tasks and issues, the commands that
// open, delete and duplicate them by kind, and its change lists.

#include "client/views/tasks/task_list_window.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QPointer>

#include "client/shell/base/app_base.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/tasks/task_view_window.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/lists/list_row_icons.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_row_delegate.h"
#include "common/adv_dynamic_array.h"
#include "model/items/change_notification.h"
#include "model/items/record_identifier.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace {

// Fills and drives the workbook list, where tasks and issues share one set of rows and the sign of
// a row's id tells them apart. Painting reads a row's flags and type from the record list, while
// commands first split the selection by kind into positive ids and then treat each kind
// separately. Tasks can be opened, deleted and duplicated here; issues can only be opened, under
// rights of their own. Message boxes and document calls may outlast the window, so the commands
// check a QPointer to it before going on. NBRegisterTaskWindows makes the window creatable through
// the window factory.
const SKindListWindowSpec kTaskListKind = {
    kItemKindTask,
    CTaskListCtrlView::kTemplateId,
    CTaskListWindow::kIconWorkbook,
    "TaskListPos",
    "About_Workbook.html",
    kStringWorkbook,
    kStringViewTaskCommand,
    kStringEditTaskCommand,
    kStringDeleteTaskCommand,
    kStringDuplicateTaskCommand,
    kStringDuplicateTasks,
    kTaskRightAdd,
    kTaskRightView,
    kTaskRightEdit,
    kTaskRightDelete,
    kTaskRightAdd,
    kTaskRightRunReports,
};

// Column keys as the record list reports them. The delegate, RowType and RefreshDisplay compare
// against these, so they must stay in step with the field numbers in kTaskColumnCommands.
constexpr int32_t kTaskFieldStatus = 1;
constexpr int32_t kTaskFieldType = 2;
constexpr int32_t kTaskFieldPriority = 3;
constexpr int32_t kTaskFieldAssignedTo = 8;
// Values held by the Type column's cell, not record kinds: they only choose the icon, while the
// commands tell issues from tasks by the sign of the row id.
constexpr int32_t kTaskTypeIssue = 1;
constexpr int32_t kTaskTypeTask = 2;

constexpr char kTaskNoIssueRights[] =
    "Items can not be viewed/edited because they are %DFLP_L%, and you don't have permission to "
    "view/edit them.";
constexpr char kTaskIssuesNotDeleted[] =
    "You cannot delete %DFLP_L% from the workbook. %DFUP_L% can only be deleted from the "
    "%DFUP_L% list window.";
constexpr char kTaskSomeNotDeleted[] =
    "One or more tasks will not be deleted because they are %DFLP_L%. You must delete %DFLP_L% "
    "from the %DFLS_L% list window.";
// Two blanks after the first sentence, as the message has always had.
constexpr char kTaskSomeNotDuplicated[] =
    "One or more tasks will not be duplicated because they are %DFLP_L%.  You must duplicate "
    "%DFLP_L% from the %DFLS_L% list window.";

// The column menu's commands of the eight fields.
constexpr CRecordListFieldCommand kTaskColumnCommands[] = {
    {1, 32844}, {2, 32845}, {3, 32846}, {4, 32847}, {5, 32848}, {6, 32849}, {7, 32850}, {8, 32851},
};

// A missing resource becomes an empty text, so callers can pass the result on without a null
// check.
const char* TaskString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

// The id a row of the workbook gives for a kind: issue rows hold the issue
// id negated. 0 for a row of the other kind.
int32_t TaskRowIdOfKind(int32_t rowId, int32_t kind) {
    // Row -7 gives 7 for the issue kind and 0 for the task kind; row 7 gives the reverse. Since 0
    // means "not this kind", a row id of 0 belongs to neither.
    if (kind == kItemKindDefect && rowId < 0) {
        return -rowId;
    }
    return kind == kItemKindTask && rowId > 0 ? rowId : 0;
}

// Going through uint32_t first keeps the conversion free of sign extension should ListValue be
// wider than 32 bits. The ids passed in are already positive, as TaskRowIdOfKind returns them.
void AppendTaskId(CAdvDynamicArray& ids, int32_t id) {
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

// Grey flagged rows, icon 187 in the fixed column and the type icons in the
// Type column; the other cells as every list draws them.
class CTaskRowDelegate : public CRecordRowDelegate {
public:
    // Keeps a reference to the list, so the delegate must not outlive it; the list's constructor
    // ensures this by making itself the parent.
    CTaskRowDelegate(CTaskListView& list, QObject* parent)
        : CRecordRowDelegate(parent), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shown;
        int32_t key = 0;
        if (!PrepareCell(m_list, option, index, shown, key)) {
            return;
        }
        // Qt counts model rows from 0, the record list from 1: index row 0 is asked for as row 1
        // in RowFlags and RowType.
        const int32_t row = index.row() + 1;
        // Key -1 is the fixed column. Only that and the Type column hold icons here; all others
        // take the styled text path with the prepared option.
        if (key != -1 && key != kTaskFieldType) {
            QStyledItemDelegate::paint(painter, shown, index);
            return;
        }
        // Must come before the icon, which is drawn over it. A row that is not closed, or whose
        // type is neither 1 nor 2, leaves the icon null.
        PaintEmptyCell(painter, shown, index);
        QIcon icon;
        if (key == -1) {
            if ((m_list.RowFlags(row) & CTaskListView::kTaskRowClosed) != 0) {
                icon = NBListRowIcon(CTaskListView::kIconClosed);
            }
        } else if (const int32_t type = m_list.RowType(row); type == kTaskTypeIssue) {
            icon = NBLoadIcon(CTaskListView::kIconIssueType);
        } else if (type == kTaskTypeTask) {
            icon = NBLoadIcon(CTaskListView::kIconTaskType);
        }
        PaintCellIcon(painter, option.rect, 2, icon);
    }

private:
    CTaskListView& m_list;
};

}  // namespace

// ---------------------------------------------------------------- the list control

CTaskListView::CTaskListView(QWidget* parent)
    : CKindListView(kItemKindTask, kColumnMenuResource,
                    std::vector<CRecordListFieldCommand>(std::begin(kTaskColumnCommands),
                                                         std::end(kTaskColumnCommands)),
                    "Workbook Actions", parent) {
    // Parented to the list, so Qt deletes the delegate along with it.
    setItemDelegate(new CTaskRowDelegate(*this, this));
}

// Filters the mixed selection and keeps its order: selected rows 12, -5, 8 give {5} for issues and
// {12, 8} for tasks. The array is emptied first, so nothing selected of that kind means an empty
// result.
void CTaskListView::GetSelectedIdsOfKind(CAdvDynamicArray& ids, int32_t kind) const {
    CAdvDynamicArray rows(4);
    GetSelectedIds(rows);
    ids.RemoveAllItems();
    for (ArrayIndexT at = 1; at <= rows.GetCount(); ++at) {
        if (const int32_t id = TaskRowIdOfKind(rows.GetValue(at), kind); id != 0) {
            AppendTaskId(ids, id);
        }
    }
}

// Collects the ids of one kind in row order and reports where rowId stands among them, counted
// from 1. rowId is the signed row id, not the record's id: with rows 4, -9, 6, -2, asking for
// issues and rowId -2 gives {9, 2} and position 2. The position stays 0 if the row is absent or of
// the other kind.
void CTaskListView::GetAllIdsOfKind(CAdvDynamicArray& ids, int32_t kind, int32_t rowId,
                                    int32_t* position) const {
    ids.RemoveAllItems();
    if (position != nullptr) {
        *position = 0;
    }
    const CNBRecordList* list = GetRecordList();
    // The smaller of the two counts keeps the walk within both the control and the record list;
    // without a list there is nothing to walk.
    const int32_t rows = list != nullptr ? std::min(GetRowCount(), list->GetRowCount()) : 0;
    // The rows themselves: the base's walk skips id -1, which here is issue 1.
    for (int32_t row = 1; row <= rows; ++row) {
        int32_t id = 0;
        // The result is not tested because id starts at 0: a row that leaves it unset maps to 0
        // below and is skipped.
        list->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        const int32_t ofKind = TaskRowIdOfKind(id, kind);
        if (ofKind == 0) {
            continue;
        }
        AppendTaskId(ids, ofKind);
        if (id == rowId && position != nullptr) {
            *position = static_cast<int32_t>(ids.GetCount());
        }
    }
}

// Adds one record per id in the same order, so the position from GetAllIdsOfKind also fits the
// record list, 0 included.
void CTaskListView::GetNavigationListOfKind(CHalvornRecordIdentifierList& records, int32_t kind,
                                            int32_t rowId, int32_t* position) const {
    records.EmptyListAndDeleteContents();
    CAdvDynamicArray ids(4);
    GetAllIdsOfKind(ids, kind, rowId, position);
    for (ArrayIndexT at = 1; at <= ids.GetCount(); ++at) {
        records.AddIdentifier(new CHalvornRecordIdentifier(kind, ids.GetValue(at)));
    }
}

// Only issues are ever handed out as records; for another kind the list comes back empty even when
// tasks are selected.
void CTaskListView::GetSelectedRecordsOfKind(CHalvornRecordIdentifierList& records,
                                             int32_t kind) const {
    records.EmptyListAndDeleteContents();
    if (kind != kItemKindDefect) {
        return;
    }
    CAdvDynamicArray ids(4);
    GetSelectedIdsOfKind(ids, kItemKindDefect);
    for (ArrayIndexT at = 1; at <= ids.GetCount(); ++at) {
        records.FindOrAddIdentifier(kItemKindDefect, ids.GetValue(at));
    }
}

void CTaskListView::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    GetSelectedRecordsOfKind(records, kItemKindDefect);
}

// A refill reloads the rows and makes the other flags irrelevant. Otherwise the list is refreshed
// only if a column it has depends on what changed: a change of users alone does nothing without
// the Assigned To column.
void CTaskListView::RefreshDisplay(int32_t changeFlags) {
    if ((changeFlags & kLookupRefill) != 0) {
        FillRows();
        return;
    }
    bool repaint = false;
    for (const CRecordListColumn& column : GetColumns()) {
        const int32_t field = column.m_nFieldKey;
        repaint = repaint || (field == kTaskFieldStatus && (changeFlags & kLookupStatus) != 0) ||
                  (field == kTaskFieldPriority && (changeFlags & kLookupPriorities) != 0) ||
                  (field == kTaskFieldAssignedTo && (changeFlags & kLookupUsers) != 0);
    }
    if (repaint) {
        CRecordListView::RefreshDisplay(changeFlags);
    }
}

// Returns 0 without a list or for a row it does not know, so such a row counts as not closed.
int32_t CTaskListView::RowFlags(int32_t row) const {
    const CNBRecordList* list = GetRecordList();
    int32_t flags = 0;
    if (list == nullptr || !list->GetRowInfo(row, nullptr, &flags, nullptr, nullptr, nullptr)) {
        return 0;
    }
    return flags;
}

// The type is read from the row's Type cell, so it is known only while the list carries that
// column; otherwise the answer is 0 and no icon is chosen.
int32_t CTaskListView::RowType(int32_t row) const {
    const CNBRecordList* list = GetRecordList();
    if (list == nullptr) {
        return 0;
    }
    for (int32_t column = 1; column <= list->GetColumnCount(); ++column) {
        if (list->GetColumnKey(column) != kTaskFieldType) {
            continue;
        }
        const CNBRecordListCell* cell = nullptr;
        int32_t valueKind = 0;
        // The order matters: the cell pointer is valid to read only after GetCell succeeds, and
        // its value only if it holds one.
        return list->GetCell(row, column, &cell, &valueKind) && cell->IsValue() ? cell->GetValue()
                                                                                : 0;
    }
    return 0;
}

// A selected row is not greyed, even when closed. For the rest the user's setting decides first,
// and without a document or settings nothing is greyed.
bool CTaskListView::IsRowGreyed(int32_t row, bool selected) const {
    if (selected) {
        return false;
    }
    const CHVDoc* document = GetDocument();
    const CUserDisplaySettings* settings =
        document != nullptr ? document->GetUserDisplaySettings() : nullptr;
    return settings != nullptr && settings->GetGreyClosed() &&
           (RowFlags(row) & kTaskRowClosed) != 0;
}

CTaskListCtrlView::CTaskListCtrlView() {
    SetToolTipTexts("Add Task", "View Task/%DFUS_L%", "Edit Task/%DFUS_L%", "Delete Task/%DFUS_L%");
}

// ---------------------------------------------------------------- the window

CTaskListWindow::CTaskListWindow() : CKindListWindow(kTaskListKind) {}

CTaskListWindow::~CTaskListWindow() = default;

void CTaskListWindow::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    m_view.m_list.GetSelectedRecords(records);
}

// The inverse of TaskRowIdOfKind: a change to issue 31 concerns row -31, one to task 31 row 31.
// For other kinds it returns false and leaves rowId untouched.
bool CTaskListWindow::GetChangeRowId(const CChangeNotification& change, int32_t* rowId) const {
    if (change.GetRecordKind() == kItemKindTask) {
        *rowId = change.GetRecordId();
        return true;
    }
    if (change.GetRecordKind() == kItemKindDefect) {
        *rowId = -change.GetRecordId();
        return true;
    }
    return false;
}

// With a single row selected the item window gets all rows of that kind, placed at the selected
// one, so the user can step through the list; with several it gets just the selected ids.
// selectedRows counts both kinds: one task plus one issue makes 2, and each window then gets its
// single id. The selected array must not be empty.
void CTaskListWindow::OpenSelectedOfKind(int32_t kind, int32_t mode,
                                         const CAdvDynamicArray& selected, int32_t selectedRows) {
    // The item window owns the list it is handed.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 1;
    if (selectedRows == 1) {
        const int32_t id = selected.GetValue(1);
        // Issue ids are negated back into row ids, because the position is looked up by row id.
        m_view.m_list.GetAllIdsOfKind(*ids, kind, kind == kItemKindDefect ? -id : id, &position);
        // A row not found gives 0, which is replaced by the first position.
        position = position >= 1 ? position : 1;
    } else {
        ids->CopyFrom(selected);
    }
    m_pDocument->OpenItemWindow(kind, mode, ids.release(), position, true, nullptr);
}

void CTaskListWindow::OpenItem(int32_t mode) {
    if (m_pDocument == nullptr || !NBPassListCommandGate()) {
        return;
    }
    // Adding needs no selection and passes no id list, so it is settled before the rows are looked
    // at.
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(kItemKindTask, kItemModeAdd, nullptr, 1, false, nullptr);
        return;
    }
    const int32_t rows = m_view.m_list.GetSelectedCount();
    if (rows == 0) {
        return;
    }
    // Both arrays are filled before any window or message box opens, so what happens meanwhile
    // cannot change which records are opened.
    CAdvDynamicArray issues(4);
    CAdvDynamicArray tasks(4);
    m_view.m_list.GetSelectedIdsOfKind(issues, kItemKindDefect);
    m_view.m_list.GetSelectedIdsOfKind(tasks, kItemKindTask);
    // Becomes null if the window is destroyed during a call below; members must not be touched
    // after that.
    QPointer<CTaskListWindow> self(this);
    if (issues.GetCount() > 0) {
        int32_t issueMode = -1;
        // Issues have their own rights. Edit without the edit right falls back to View when
        // viewing is allowed; View never turns into Edit. If neither applies the mode stays -1 and
        // the message is shown instead.
        if ((mode == kItemModeEdit && HasRight(kTaskRightEditIssues)) ||
            (mode == kItemModeView && HasRight(kTaskRightViewIssues))) {
            issueMode = mode;
        } else if (mode == kItemModeEdit && HasRight(kTaskRightViewIssues)) {
            issueMode = kItemModeView;
        }
        if (issueMode >= 0) {
            OpenSelectedOfKind(kItemKindDefect, issueMode, issues, rows);
        } else {
            LabelMessageBox(kTaskNoIssueRights, kMbOk | kMbIconExclamation);
        }
        if (self == nullptr) {
            return;
        }
    }
    if (tasks.GetCount() > 0) {
        // Tasks keep the requested mode, whatever was decided for the issues.
        OpenSelectedOfKind(kItemKindTask, mode, tasks, rows);
    }
}

void CTaskListWindow::DeleteSelected() {
    if (m_pDocument == nullptr) {
        return;
    }
    CAdvDynamicArray issues(4);
    CAdvDynamicArray tasks(4);
    m_view.m_list.GetSelectedIdsOfKind(issues, kItemKindDefect);
    m_view.m_list.GetSelectedIdsOfKind(tasks, kItemKindTask);
    QPointer<CTaskListWindow> self(this);
    // With issues alone there is nothing to delete, and the early return keeps the selection.
    if (issues.GetCount() > 0 && tasks.GetCount() == 0) {
        LabelMessageBox(kTaskIssuesNotDeleted, kMbOk | kMbIconExclamation);
        return;
    }
    if (tasks.GetCount() > 0) {
        if (issues.GetCount() > 0) {
            LabelMessageBox(kTaskSomeNotDeleted, kMbOk | kMbIconExclamation);
            if (self == nullptr) {
                return;
            }
        }
        // The second button is the default, so pressing Enter at once does not confirm the
        // deletion.
        const bool confirmed =
            LabelMessageBox(TaskString(kStringDeleteItemsQuestion),
                            kMbOkCancel | kMbIconExclamation | kMbDefButton2) == kIdOk;
        if (self == nullptr) {
            return;
        }
        if (confirmed) {
            // Only the task ids are passed; issues in the selection stay in place.
            m_pDocument->DeleteRecords(kItemKindTask, &tasks, nullptr);
            if (self == nullptr) {
                return;
            }
        }
    }
    // Whatever the answer; the rows go with the server's change list.
    ClearSelection();
}

// Unlike deleting, this asks for no confirmation and leaves the selection as it is. With only
// issues selected the message is all that happens.
void CTaskListWindow::DuplicateSelected() {
    if (m_pDocument == nullptr) {
        return;
    }
    CAdvDynamicArray issues(4);
    CAdvDynamicArray tasks(4);
    m_view.m_list.GetSelectedIdsOfKind(issues, kItemKindDefect);
    m_view.m_list.GetSelectedIdsOfKind(tasks, kItemKindTask);
    QPointer<CTaskListWindow> self(this);
    if (issues.GetCount() > 0) {
        LabelMessageBox(kTaskSomeNotDuplicated, kMbOk | kMbIconExclamation);
        if (self == nullptr) {
            return;
        }
    }
    if (tasks.GetCount() > 0) {
        m_pDocument->DuplicateRecords(kItemKindTask, &tasks, nullptr);
    }
}

bool CTaskListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    switch (id) {
        case kCmdDuplicate: {
            CKindListWindow::OnUpdateCommand(id, rule);
            // Only tasks are duplicated.
            CAdvDynamicArray tasks(4);
            // The base decides first and this can only narrow it: if the base disabled the command
            // the array stays empty and the command stays disabled.
            if (rule.bEnabled) {
                m_view.m_list.GetSelectedIdsOfKind(tasks, kItemKindTask);
            }
            rule.bEnabled = tasks.GetCount() > 0;
            return true;
        }
        case kCmdPrint:
            // Needs the report right plus at least one right to see tasks or issues; the selection
            // plays no part.
            rule.bEnabled = (CanView() || CanEdit() || HasRight(kTaskRightViewIssues) ||
                             HasRight(kTaskRightEditIssues)) &&
                            HasRight(kTaskRightRunReports);
            return true;
        default:
            return CKindListWindow::OnUpdateCommand(id, rule);
    }
}

// Has to run before the window factory is asked for a task list, since the creator is set here.
void NBRegisterTaskWindows() {
    NBRegisterTemplate(CTaskListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(TaskString(kStringWorkbook)));
    NBGetWindowFactory().SetListCreator(kItemKindTask,
                                        [](CHVDoc&) -> TWindow* { return new CTaskListWindow; });
    NBRegisterTaskItemWindow();
}
