/*
 * Drives the table of a list window: it turns a kind's cached record list and the user's display
 * settings into columns, rows, sort marks and a selection, and writes column and sort changes back
 * to those settings. Set-up has an order: the kind and the document come before
 * TakeDisplaySettings, which picks the settings by both, and BuildColumns comes last because it
 * reads them. A sort or reload moves rows, so the selected ids are collected first, the rows are
 * rebuilt with notices muted by m_bBulkSelection, and the same ids are selected again. Column
 * numbers come in two forms: the menu and width methods count from 1, the sort marks and
 * SortByColumn from 0. Changes raise m_bDisplaySettingsChanged and reach the document in a later
 * save.
 */
#include "client/windows/lists/record_list_view.h"

#include <algorithm>
#include <unordered_set>

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/hv_doc.h"
#include "client/shell/record_list_data.h"
#include "client/shell/record_list_sort.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/record_header_ctrl.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "common/id_set.h"
#include "model/fields/column_attribute.h"
#include "model/items/record_identifier.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kRecordListLastColumnText[] =
    "Sorry, you cannot remove the last column in the list.";
// Heading for field id 0, which stands for a column without a field yet. A freshly inserted column
// and a settings entry with id 0 both show it.
constexpr char kRecordListNotSet[] = "<not set>";
// Only clicks in the header row open the column menu.
constexpr int kRecordListHeaderRowPixels = 16;
// A double-clicked divider leaves room beside the widest text.
constexpr int32_t kRecordListFitPadding = 16;

// Walks a menu and its sub-menus.
template <class Visit>
void ForEachRecordListMenuAction(QMenu& menu, const Visit& visit) {
    // An action that opens a sub-menu is not itself visited, just the actions inside it.
    // Separators are visited too, so a visitor has to check for the command property before using
    // it.
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            ForEachRecordListMenuAction(*sub, visit);
        } else {
            visit(action);
        }
    }
}

// A row without cells is not drawn at all: no highlight, no focus frame.
class CRecordListRowDelegate : public QStyledItemDelegate {
public:
    CRecordListRowDelegate(const CRecordListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_model.RowHasCells(index.row())) {
            QStyledItemDelegate::paint(painter, option, index);
        }
    }

private:
    // A reference, not ownership. The control deletes the model in its destructor while this
    // delegate, a child of the control, goes later with the base class, so the delegate's
    // destruction must not touch the model.
    const CRecordListModel& m_model;
};

}  // namespace

// Wires header, model and delegate together in that order. The delegate takes a reference to the
// model, so the model has to exist first. No columns or rows appear until the set-up calls have
// run.
CRecordListView::CRecordListView(QWidget* parent) : QTableView(parent) {
    m_pHeader = new CRecordHeaderCtrl(*this);
    setHorizontalHeader(m_pHeader);
    // The table view fits a column to its visible rows on a divider
    // double-click; the header fits it over all rows instead.
    disconnect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    // The model reads the columns and rows out of this control, so the two depend on each other's
    // lifetime. The destructor takes the model out of the view and deletes it by hand for that
    // reason.
    m_pModel = new CRecordListModel(*this);
    setModel(m_pModel);
    // A reset drops the selection without a selection signal.
    connect(m_pModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_nSelectedCount = -1; });
    // Lets rows without cells stay blank even while they are selected, which the default delegate
    // would highlight.
    setItemDelegate(new CRecordListRowDelegate(*m_pModel, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Sorting reorders the record list itself through SortByColumn and SetSortColumns. The view's
    // own sorting would ask the model to sort and bypass the settings and the header marks.
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One fixed row height: the view never measures rows.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font at construction: a font 13 pixels high gives rows of 17 pixels.
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->hide();
}

CRecordListView::~CRecordListView() {
    // Dropping the model below changes the selection; nobody hears of it,
    // and the window may be gone already.
    m_pOwningWindow = nullptr;
    // With the flag up, selectionChanged sends no notice, so neither the signal nor the window
    // call goes out while the object is half torn down.
    m_bBulkSelection = true;
    // Uses m_pDocument when changes are pending, so the document must still exist when the control
    // is destroyed, or must have been replaced through SetDocument before.
    SaveDisplaySettingsIfChanged();
    // The model reads this control's members; it goes before them.
    setModel(nullptr);
    delete m_pModel;
    m_pModel = nullptr;
}

// ---- set-up -------------------------------------------------------------------

void CRecordListView::SetDocument(CHVDoc* document) {
    // Everything learned from the previous document is dropped, apart from the record kind, the
    // list data and the settings pointer. Those are set by their own calls, so SetListData and
    // TakeDisplaySettings must follow before the control is used with the new document.
    m_pDocument = document;
    m_nPrimarySortField = -1;
    m_nSecondarySortField = -1;
    m_nSortDirection = 1;
    m_nPrimarySortColumn = -1;
    m_nSecondarySortColumn = -1;
    m_columns.clear();
    m_nContextColumn = 0;
    // The owning window stays: the view attaches the control to its frame
    // before the document comes.
    m_pHeader->SetRecordKind(m_nRecordKind);
    m_pHeader->SetPrimarySortColumn(-1);
    m_pHeader->SetSecondarySortColumn(-1);
    // The flag spoke of the previous document's settings. Left up, the next save would go to the
    // new document for changes it never had.
    m_bDisplaySettingsChanged = false;
    m_pModel->Reset();
}

void CRecordListView::SetOwningWindow(CRecordToZazizBaseWindow* window) {
    m_pOwningWindow = window;
    // The window detaches itself when it goes first.
    if (window != nullptr) {
        // Attaching tells the window about this control, so that both ends can be undone whichever
        // of them is destroyed first.
        window->AttachListControl(this);
    }
}

void CRecordListView::SetRecordKind(int32_t kind) {
    // Set the kind before TakeDisplaySettings and BuildColumns: it chooses the settings entry,
    // decides whether there is a fixed column and is used to look up field names.
    m_nRecordKind = kind;
    m_pHeader->SetRecordKind(kind);
}

// A fixed column shifts the control's columns by one against the display settings, which do not
// list it. Code that converts between the two asks this method, directly or through
// GetDisplayColumnIndex.
bool CRecordListView::HasFixedColumn() const {
    return m_nRecordKind == kItemKindDefect || m_nRecordKind == kItemKindTask;
}

void CRecordListView::TakeDisplaySettings() {
    // Cleared first, so a missing document or missing settings leaves no pointer into an earlier
    // document. Methods that use the pointer treat null as a list without settings.
    m_pDisplaySettings = nullptr;
    if (m_pDocument == nullptr) {
        return;
    }
    // The document owns the user's settings; the control edits its kind's.
    auto* settings = const_cast<CUserDisplaySettings*>(m_pDocument->GetUserDisplaySettings());
    if (settings == nullptr) {
        return;
    }
    m_pDisplaySettings = settings->GetListWindowAttribute(m_nRecordKind);
    if (m_pDisplaySettings != nullptr) {
        m_nPrimarySortField = m_pDisplaySettings->GetPrimarySortField();
        m_nSecondarySortField = m_pDisplaySettings->GetSecondarySortField();
        // Order 2 stays 2 and every other stored value becomes 1, so the direction in the control
        // is one of two values and SortByColumn can simply flip it.
        m_nSortDirection = m_pDisplaySettings->GetSortOrder() == 2 ? 2 : 1;
    }
}

void CRecordListView::SaveDisplaySettingsIfChanged() {
    if (!m_bDisplaySettingsChanged) {
        return;
    }
    auto* project = dynamic_cast<CDBDoc*>(m_pDocument);
    // The flag falls only after a successful save. When the save fails, or the document is not a
    // CDBDoc, it stays up and the next call tries again.
    if (project != nullptr && project->SaveDisplaySettingsQuietly(m_nRecordKind)) {
        m_bDisplaySettingsChanged = false;
    }
}

// ---- what the control shows ---------------------------------------------------------

void CRecordListView::SetListData(CNBRecordListData* data) {
    // The control keeps a bare pointer and does not delete the data. Whoever replaces the data
    // must hand over the new pointer, as ReloadAndReselect does after a fetch.
    m_pListData = data;
    ResetRows();
}

CNBRecordList* CRecordListView::GetRecordList() const {
    return m_pListData != nullptr ? m_pListData->GetRecordList() : nullptr;
}

// Rebuilds the whole column list from the settings, then the rows, then the sort marks. Without
// settings, an issue or task list keeps just its fixed column and other kinds have none.
void CRecordListView::BuildColumns() {
    int16_t fixedWidth = kFixedColumnWidth;
    if (!m_columns.empty() && m_columns.front().m_nFieldKey == -1) {
        // The fixed column's width is not stored in the display settings, so it is carried over
        // from the old list. Without this, each rebuild would undo the user's change of that
        // width.
        fixedWidth = m_columns.front().m_nWidth;
    }
    m_columns.clear();
    if (HasFixedColumn()) {
        CRecordListColumn fixed;
        fixed.m_nFieldKey = -1;
        fixed.m_nSortKey = 0;
        fixed.m_nWidth = fixedWidth;
        fixed.m_nMinWidth = kFixedColumnWidth;
        // Bit 1 marks the column as fixed. CreateColumnMenu tests it and opens no menu there.
        fixed.m_nFlags = 1;
        AddColumn(fixed);
    }
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (m_pDisplaySettings != nullptr) {
        const CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
        // The settings list counts from 1, unlike m_columns.
        for (ArrayIndexT at = 1; at <= entries.GetCount(); ++at) {
            const CColumnAttribute* entry = entries.GetAt(at);
            if (entry == nullptr) {
                continue;
            }
            CRecordListColumn column;
            column.m_nFieldKey = entry->GetColumnId();
            column.m_nSortKey = entry->GetColumnId();
            // A stored width under 20 is taken as unusable and replaced by 64: 19 becomes 64,
            // while 20 stays 20. The settings entry itself is not changed.
            column.m_nWidth = entry->GetWidth() < 20 ? 64 : entry->GetWidth();
            if (entry->GetColumnId() == 0) {
                column.m_strHeading = kRecordListNotSet;
            } else if (lookup != nullptr) {
                CNBString name;
                lookup->GetFieldName(m_nRecordKind, entry->GetColumnId(), name, false);
                // A name without text gives a null pointer, which must not be assigned to a
                // string, so it becomes an empty heading.
                column.m_strHeading = name.GetText() != nullptr ? name.GetText() : "";
            }
            AddColumn(column);
        }
    }
    // The header needs its sections before the marks below can name them, so the model is reset
    // first.
    ResetRows();
    if (m_pDisplaySettings != nullptr) {
        m_nPrimarySortColumn = SortMarkOfField(m_pDisplaySettings->GetPrimarySortField());
        m_nSecondarySortColumn = SortMarkOfField(m_pDisplaySettings->GetSecondarySortField());
    } else {
        m_nPrimarySortColumn = -1;
        m_nSecondarySortColumn = -1;
    }
    m_pHeader->SetPrimarySortColumn(m_nPrimarySortColumn);
    m_pHeader->SetSecondarySortColumn(m_nSecondarySortColumn);
}

// Gives the position of a field among the control's columns, counted from 0, or -1 when the field
// is not shown or no settings exist. With settings columns 3 and 2, field 2 is found at entry 2:
// its mark is 2 in an issue list and 1 in a kind without the fixed column.
int16_t CRecordListView::SortMarkOfField(int32_t field) const {
    if (m_pDisplaySettings == nullptr || field == -1) {
        return -1;
    }
    const CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
    for (ArrayIndexT at = 1; at <= entries.GetCount(); ++at) {
        const CColumnAttribute* entry = entries.GetAt(at);
        if (entry != nullptr && entry->GetColumnId() == field) {
            // The fixed column comes first in issue and task lists.
            return static_cast<int16_t>(HasFixedColumn() ? at : at - 1);
        }
    }
    return -1;
}

void CRecordListView::AddColumn(const CRecordListColumn& column) {
    CRecordListColumn added = column;
    added.m_nX = 0;
    if (!m_columns.empty()) {
        // Each column starts where the one before it ends, so columns must be added from left to
        // right.
        added.m_nX = static_cast<int16_t>(m_columns.back().m_nX + m_columns.back().m_nWidth);
    }
    m_columns.push_back(std::move(added));
}

// Has to run after any change to the widths or the order of m_columns, because CreateColumnMenu
// finds the clicked column by these positions. Widths of 20, 100 and 60 give positions 0, 20 and
// 120.
void CRecordListView::RecomputeColumnX() {
    int16_t x = 0;
    for (CRecordListColumn& column : m_columns) {
        column.m_nX = x;
        x = static_cast<int16_t>(x + column.m_nWidth);
    }
}

void CRecordListView::ApplyColumnWidths() {
    // resizeSection emits the same signal as a drag by the user. The flag is up meanwhile to mark
    // the change as the control's own.
    m_bApplyingColumns = true;
    for (size_t at = 0; at < m_columns.size(); ++at) {
        m_pHeader->resizeSection(static_cast<int>(at), m_columns[at].m_nWidth);
    }
    m_bApplyingColumns = false;
}

void CRecordListView::ResetRows() {
    // Read before the reset, which drops the selection silently. Afterwards there would be no way
    // to tell that something had been lost.
    const bool hadSelection = HasSelection();
    const int scroll = verticalScrollBar()->value();
    m_pModel->Reset();
    ApplyColumnWidths();
    // The range must follow the new rows before the old place is restored.
    updateGeometries();
    verticalScrollBar()->setValue(scroll);
    // The reset cleared the selection without a signal.
    if (hadSelection && !m_bBulkSelection) {
        // Muted while a caller that is about to reselect holds the bulk flag: that caller's
        // reselection sends the notice, and the window does not see an empty selection in between.
        NotifySelectionChanged();
    }
}

void CRecordListView::Refill(CNBRecordListData* data) {
    m_pListData = data;
    // Sorting comes before BuildColumns, which resets the rows, so the view shows them once and
    // already in order.
    SortRecords();
    BuildColumns();
}

void CRecordListView::RebuildAndReselect(const CAdvDynamicArray& selected) {
    // One notice, from the reselection, when rows are selected again.
    m_bBulkSelection = selected.GetCount() > 0;
    // With an empty array the flag stays down. If the selected rows had no usable ids, the array
    // is empty although rows were selected, and the notice for losing them then comes from
    // ResetRows.
    BuildColumns();
    m_bBulkSelection = false;
    ReselectIds(selected);
}

void CRecordListView::RefreshDisplay(int32_t changeFlags) {
    (void)changeFlags;
    // Names shown in cells may have changed while the rows have not, so dropping the cached texts
    // is enough. Selection and scroll position stay as they are.
    m_pModel->DropTexts();
    m_pHeader->viewport()->update();
}

std::vector<int32_t> CRecordListView::GetColumnSet() const {
    std::vector<int32_t> fields;
    fields.reserve(m_columns.size());
    for (const CRecordListColumn& column : m_columns) {
        // The result follows the columns on screen and includes -1 for the fixed column and 0 for
        // a column without a field.
        fields.push_back(column.m_nFieldKey);
    }
    return fields;
}

void CRecordListView::FillRows() {
    // An owning window is asked to fill the list, so that it can do its own work around it. A
    // control without one just shows its present data again.
    if (m_pOwningWindow != nullptr) {
        m_pOwningWindow->FillList();
    } else {
        ResetRows();
    }
}

std::string CRecordListView::GetCellText(int32_t row, int32_t column) const {
    // The row counts from 1 but the column from 0, as in the model. The first cell of the list is
    // row 1, column 0.
    return m_pModel->CellBytes(row - 1, column);
}

// ---- columns ----------------------------------------------------------------------

int32_t CRecordListView::GetDisplayColumnIndex(int32_t column) const {
    // Turns a control column counted from 1 into an index of the settings list, also counted from
    // 1. In an issue list, column 2 is entry 1, and the fixed column gives 0, which callers must
    // reject as out of range.
    return HasFixedColumn() ? column - 1 : column;
}

int32_t CRecordListView::GetColumnFieldId(int32_t commandId) const {
    int32_t field = 0;
    // Returns 0 both for an unknown command and for the field id 0. FindColumnField tells the two
    // apart by its result.
    return FindColumnField(commandId, &field) ? field : 0;
}

bool CRecordListView::FindColumnField(int32_t commandId, int32_t* fieldId) const {
    for (const CRecordListFieldCommand& entry : m_fieldCommands) {
        if (entry.m_nCommandId == commandId) {
            if (fieldId != nullptr) {
                *fieldId = entry.m_nFieldId;
            }
            return true;
        }
    }
    return false;
}

void CRecordListView::UpdateColumnMenuTexts(QMenu& menu) const {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    // Just the actions that stand for a field get a new text. Others, such as inserting or
    // removing a column, are not in m_fieldCommands and keep theirs.
    ForEachRecordListMenuAction(menu, [&](QAction* action) {
        int32_t field = 0;
        const QVariant id = action->property(kNBCommandProperty);
        if (id.isValid() && FindColumnField(id.toInt(), &field)) {
            CNBString name;
            lookup->GetFieldName(m_nRecordKind, field, name, false);
            // A field name is the project's text, never a shortcut.
            action->setText(NBToQString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        }
    });
}

// Carries out a choice from the column menu. The column counts from 1, and the value is
// kColumnInsert, kColumnRemove or the id of the field to show there. Inserting and removing work
// on the data at hand, while a new field needs a fetch.
void CRecordListView::ApplyColumnCommand(int32_t column, int32_t value) {
    if (value == kColumnInsert) {
        CAdvDynamicArray selected(4);
        GetSelectedIds(selected);
        // One past the last column is allowed and means append. With three columns, 4 gives
        // position 3, the end of the vector, and larger numbers are pulled back to it.
        const int32_t at = std::clamp(column, 1, GetColumnCount() + 1) - 1;
        CRecordListColumn inserted;
        inserted.m_nFieldKey = 0;
        // An empty column has nothing to sort by: SetSortColumns reads this key and then sets no
        // mark.
        inserted.m_nSortKey = -1;
        inserted.m_strHeading = kRecordListNotSet;
        // Marks are positions, so those at or right of the new column move along with their field.
        // With marks 1 and 2 and an insertion at 2, the primary stays 1 and the secondary becomes
        // 3.
        if (m_nPrimarySortColumn >= at) {
            ++m_nPrimarySortColumn;
        }
        if (m_nSecondarySortColumn >= at) {
            ++m_nSecondarySortColumn;
        }
        m_columns.insert(m_columns.begin() + at, inserted);
        RecomputeColumnX();
        if (m_pDisplaySettings != nullptr) {
            CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
            const int32_t display = GetDisplayColumnIndex(at + 1);
            // Keeps the settings in the same order as the columns. In an issue list with two
            // settings columns, inserting at column 3 goes before entry 2. At column 4 the index 3
            // is past the end, so the entry is appended.
            const ArrayIndexT before =
                display >= 1 && static_cast<ArrayIndexT>(display) <= entries.GetCount()
                    ? static_cast<ArrayIndexT>(display)
                    : kArrayLastIndex;
            entries.Insert(before, std::make_unique<CColumnAttribute>(0, 64));
        }
        m_pHeader->SetPrimarySortColumn(m_nPrimarySortColumn);
        m_pHeader->SetSecondarySortColumn(m_nSecondarySortColumn);
        m_bBulkSelection = selected.GetCount() > 0;
        ResetRows();
        m_bBulkSelection = false;
        ReselectIds(selected);
        m_bDisplaySettingsChanged = true;
        return;
    }
    if (value == kColumnRemove) {
        // The fixed column is not the user's: only display-settings columns count.
        const int32_t shown =
            m_pDisplaySettings != nullptr
                ? static_cast<int32_t>(m_pDisplaySettings->GetColumnAttributeList().GetCount())
                : 0;
        // Counted from the settings and not from m_columns, so the fixed column does not make a
        // single remaining field look like two. This also proves that the settings pointer is not
        // null for the code below.
        if (shown < 2) {
            NBMessageBox(kRecordListLastColumnText, kMbOk | kMbIconExclamation);
            return;
        }
        if (column < 1 || column > GetColumnCount() || m_columns[column - 1].m_nFieldKey == -1) {
            return;
        }
        const int32_t removed = column - 1;
        m_columns.erase(m_columns.begin() + removed);
        RecomputeColumnX();
        int32_t primary = m_nPrimarySortColumn;
        int32_t secondary = m_nSecondarySortColumn;
        // Removing the primary sort column promotes the secondary. With the primary at 1 and the
        // secondary at 2, removing position 1 leaves the old secondary at position 1 as primary
        // and no secondary. In the other cases, marks right of the gap just move one to the left.
        if (primary == removed) {
            primary = secondary > removed ? secondary - 1 : secondary;
            secondary = -1;
        } else if (secondary == removed) {
            secondary = -1;
            if (primary > removed) {
                --primary;
            }
        } else {
            if (primary > removed) {
                --primary;
            }
            if (secondary > removed) {
                --secondary;
            }
        }
        // The settings still have their old length here, so the original column number gives the
        // right entry even though m_columns has already shrunk.
        const int32_t display = GetDisplayColumnIndex(column);
        CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
        if (display >= 1 && static_cast<ArrayIndexT>(display) <= entries.GetCount()) {
            entries.RemoveAttribute(static_cast<ArrayIndexT>(display));
        }
        // SetSortColumns rebuilds the rows and keeps the selection.
        SetSortColumns(primary, secondary);
        m_bDisplaySettingsChanged = true;
        return;
    }
    // A field: the server must send its values, so the list comes again.
    if (m_pDisplaySettings == nullptr) {
        return;
    }
    const int32_t display = GetDisplayColumnIndex(column);
    CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
    if (display < 1 || static_cast<ArrayIndexT>(display) > entries.GetCount()) {
        return;
    }
    // The entry keeps its width and place and changes its field alone. The columns on screen are
    // not touched here; they are rebuilt from the settings after the reload.
    entries.GetAt(static_cast<ArrayIndexT>(display))->SetColumnId(value);
    // Raised before the reload, because the reload saves the settings first when this flag is up,
    // and the new field is part of them.
    m_bDisplaySettingsChanged = true;
    ReloadAndReselect();
}

// Sets both sort columns at once, as positions from 0 with -1 for none. The fields go into the
// settings, the record list and the header marks, so the three agree before the rows are sorted
// and rebuilt.
void CRecordListView::SetSortColumns(int32_t primaryColumn, int32_t secondaryColumn) {
    CAdvDynamicArray selected(4);
    // Ids are taken while the selection still matches the rows, since sorting moves records to
    // other rows.
    GetSelectedIds(selected);
    m_bDisplaySettingsChanged = true;
    CNBRecordList* list = GetRecordList();
    const auto fieldOf = [&](int32_t column) {
        // A position outside the columns gives -1, so callers may pass marks that no longer apply
        // without checking them.
        return column >= 0 && column < GetColumnCount() ? m_columns[column].m_nSortKey : -1;
    };
    m_nPrimarySortField = fieldOf(primaryColumn);
    m_nSecondarySortField = fieldOf(secondaryColumn);
    m_nPrimarySortColumn = static_cast<int16_t>(m_nPrimarySortField == -1 ? -1 : primaryColumn);
    m_nSecondarySortColumn =
        static_cast<int16_t>(m_nSecondarySortField == -1 ? -1 : secondaryColumn);
    if (m_pDisplaySettings != nullptr) {
        m_pDisplaySettings->SetPrimarySortField(m_nPrimarySortField);
        m_pDisplaySettings->SetSecondarySortField(m_nSecondarySortField);
    }
    if (list != nullptr) {
        list->SetPrimarySortField(m_nPrimarySortField);
        list->SetSecondarySortField(m_nSecondarySortField);
        if (m_pDisplaySettings != nullptr) {
            list->SetSortOrder(m_pDisplaySettings->GetSortOrder());
        }
    }
    m_pHeader->SetPrimarySortColumn(m_nPrimarySortColumn);
    m_pHeader->SetSecondarySortColumn(m_nSecondarySortColumn);
    // Without a primary field there is nothing to order by, and the rows stay in their present
    // order. The rebuild still runs, because the columns may have changed.
    if (m_nPrimarySortField != -1) {
        SortRecords();
    }
    RebuildAndReselect(selected);
}

// Answers a sort request on one column, counted from 0. As primary, a column that is already
// primary flips the direction and a different one takes over in ascending order. As secondary, it
// changes the second field and leaves the direction alone.
void CRecordListView::SortByColumn(int32_t column, bool secondary) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    const int32_t field = m_columns[column].m_nFieldKey;
    if (field == -1) {
        // The fixed column has no field to sort by. Nothing is reordered, and the rows found
        // selected are just selected again.
        ReselectIds(selected);
        return;
    }
    m_bDisplaySettingsChanged = true;
    CNBRecordList* list = GetRecordList();
    if (secondary) {
        m_nSecondarySortField = field;
        m_nSecondarySortColumn = static_cast<int16_t>(column);
        if (m_pDisplaySettings != nullptr) {
            m_pDisplaySettings->SetSecondarySortField(field);
        }
        if (list != nullptr) {
            list->SetSecondarySortField(field);
        }
        m_pHeader->SetSecondarySortColumn(m_nSecondarySortColumn);
    } else if (field == m_nPrimarySortField) {
        // Repeated requests on the same column go 1, 2, 1 and so on. The new value reaches the
        // settings and the list in the block after this chain.
        m_nSortDirection = m_nSortDirection == 2 ? 1 : 2;
    } else {
        m_nPrimarySortField = field;
        m_nPrimarySortColumn = static_cast<int16_t>(column);
        // A new primary column always starts ascending.
        m_nSortDirection = 1;
        if (m_pDisplaySettings != nullptr) {
            m_pDisplaySettings->SetPrimarySortField(field);
        }
        if (list != nullptr) {
            list->SetPrimarySortField(field);
        }
        m_pHeader->SetPrimarySortColumn(m_nPrimarySortColumn);
    }
    if (!secondary) {
        if (m_pDisplaySettings != nullptr) {
            m_pDisplaySettings->SetSortOrder(m_nSortDirection);
        }
        if (list != nullptr) {
            list->SetSortOrder(m_nSortDirection);
        }
    }
    SortRecords();
    RebuildAndReselect(selected);
}

void CRecordListView::SortRecords() {
    CNBRecordList* list = GetRecordList();
    // The user's settings name both sort fields, whatever the list came with.
    if (list != nullptr && m_pDisplaySettings != nullptr) {
        // Overwrites the list's own sort fields, so a changed sort must be in the settings before
        // this runs. Without settings, the fields the callers put into the list stay in force.
        list->SetSortFrom(*m_pDisplaySettings);
    }
    SortRecordList(list, m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr);
}

// Takes a column counted from 1 and keeps four places in step: the column, its settings entry, the
// positions of the columns to its right and the header section.
void CRecordListView::SetColumnWidth(int32_t column, int32_t width) {
    if (column < 1 || column > GetColumnCount()) {
        return;
    }
    CRecordListColumn& descriptor = m_columns[column - 1];
    m_bDisplaySettingsChanged = true;
    descriptor.m_nWidth = static_cast<int16_t>(width);
    // The fixed column has no settings entry, so its width lives in m_columns alone, and
    // BuildColumns carries it over.
    if (descriptor.m_nFieldKey != -1 && m_pDisplaySettings != nullptr) {
        const int32_t display = GetDisplayColumnIndex(column);
        CColumnAttributeList& entries = m_pDisplaySettings->GetColumnAttributeList();
        if (display >= 1 && static_cast<ArrayIndexT>(display) <= entries.GetCount()) {
            entries.GetAt(static_cast<ArrayIndexT>(display))->SetWidth(static_cast<int16_t>(width));
        }
    }
    RecomputeColumnX();
    m_bApplyingColumns = true;
    m_pHeader->resizeSection(column - 1, width);
    m_bApplyingColumns = false;
    viewport()->update();
}

// Measures the widest text over all rows, not just the visible ones, and does not go below the
// column's minimum. The fixed column answers with its minimum width, and an invalid column with 0.
int32_t CRecordListView::GetBestColumnWidth(int32_t column) const {
    if (column < 1 || column > GetColumnCount()) {
        return 0;
    }
    const CRecordListColumn& descriptor = m_columns[column - 1];
    if (descriptor.m_nFieldKey == -1) {
        return descriptor.m_nMinWidth;
    }
    const QFontMetrics metrics(font());
    int32_t widest = descriptor.m_nMinWidth;
    const int rows = m_pModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Texts that were already converted for drawing are measured directly. The others are
        // converted for the measurement alone, so on a long list the cost grows with the rows that
        // were not drawn yet.
        const QString* kept = m_pModel->FindCachedText(row, column - 1);
        const int width = kept != nullptr ? metrics.horizontalAdvance(*kept)
                                          : metrics.horizontalAdvance(NBToQString(
                                                m_pModel->CellBytes(row, column - 1).c_str()));
        widest = std::max<int32_t>(widest, width);
    }
    return widest;
}

void CRecordListView::FitColumnWidth(int32_t column) {
    if (column < 1 || column > GetColumnCount()) {
        return;
    }
    const bool fixed = m_columns[column - 1].m_nFieldKey == -1;
    // If the widest text is 80 pixels, the column becomes 96 wide. The fixed column gets exactly
    // its minimum width, without padding.
    SetColumnWidth(column, GetBestColumnWidth(column) + (fixed ? 0 : kRecordListFitPadding));
}

// Finds the clicked column and builds its menu, or returns null when no menu should open: without
// the right, outside the header row, on a divider's margin or on the fixed column. The caller owns
// the menu. m_nContextColumn is set as a side effect and later tells the menu's commands which
// column they act on.
std::unique_ptr<QMenu> CRecordListView::CreateColumnMenu(const QPoint& headerPoint) {
    auto* project = dynamic_cast<CDBDoc*>(m_pDocument);
    const CSecurity* security = project != nullptr ? project->GetSecurity() : nullptr;
    if (security == nullptr || security->IsCommandEnabled(kColumnMenuRight) == 0) {
        return nullptr;
    }
    // Column positions count from the start of the contents, while the click counts from the
    // visible edge. With the header scrolled by 50 pixels, a click at 30 is position 80.
    const int x = headerPoint.x() + m_pHeader->offset();
    if (headerPoint.y() < 0 || headerPoint.y() >= kRecordListHeaderRowPixels ||
        m_nColumnMenu == 0) {
        return nullptr;
    }
    // The widths the user dragged to are the ones clicked on.
    for (int at = 0; at < GetColumnCount(); ++at) {
        m_columns[at].m_nWidth = static_cast<int16_t>(m_pHeader->sectionSize(at));
    }
    RecomputeColumnX();
    int32_t context = 0;
    // A strip on both sides of each divider belongs to no column, so a click meant for dragging
    // does not open a menu. The context stays 0 when no column matches.
    for (int at = 0; at < GetColumnCount(); ++at) {
        const CRecordListColumn& column = m_columns[at];
        if (x >= column.m_nX + kDividerMargin &&
            x < column.m_nX + column.m_nWidth - kDividerMargin) {
            context = at + 1;
            break;
        }
    }
    const int end = m_columns.empty() ? 0 : m_columns.back().m_nX + m_columns.back().m_nWidth;
    auto menu = std::make_unique<QMenu>(this);
    if (context != 0) {
        if ((m_columns[context - 1].m_nFlags & 1) != 0) {
            return nullptr;
        }
        if (!BuildColumnMenu(*menu)) {
            return nullptr;
        }
        PrepareColumnMenu(*menu);
        UpdateColumnMenuTexts(*menu);
    } else if (x >= end + kDividerMargin) {
        // One past the last column. ApplyColumnCommand takes this number as a request to append.
        context = GetColumnCount() + 1;
        // Menu 334: a single "Insert Column".
        QAction* insert = menu->addAction(QStringLiteral("Insert Column"));
        insert->setProperty(kNBCommandProperty, kCmdInsertColumn);
    } else {
        // On a divider's margin.
        return nullptr;
    }
    m_nContextColumn = context;
    ForEachRecordListMenuAction(*menu, [this](QAction* action) {
        const QVariant id = action->property(kNBCommandProperty);
        if (!id.isValid()) {
            return;
        }
        const int32_t command = id.toInt();
        // The command is captured by value because the lambda outlives this loop. Naming the
        // control as the receiver ends the connection when the control is destroyed.
        connect(action, &QAction::triggered, this,
                [this, command] { OnColumnMenuCommand(command); });
    });
    return menu;
}

void CRecordListView::OpenColumnMenu(const QPoint& headerPoint) {
    std::unique_ptr<QMenu> menu = CreateColumnMenu(headerPoint);
    if (menu != nullptr) {
        // exec returns once the menu is closed, so the menu may be destroyed at the end of this
        // scope.
        menu->exec(m_pHeader->mapToGlobal(headerPoint));
    }
}

// Returns true when the command was one of the column menu's and has been handled, and false for a
// command it does not know. The column acted on is the one CreateColumnMenu stored.
bool CRecordListView::OnColumnMenuCommand(int32_t commandId) {
    if (commandId == kCmdInsertColumn) {
        ApplyColumnCommand(m_nContextColumn, kColumnInsert);
        return true;
    }
    if (commandId == kCmdRemoveColumn) {
        ApplyColumnCommand(m_nContextColumn, kColumnRemove);
        return true;
    }
    int32_t field = 0;
    if (FindColumnField(commandId, &field)) {
        ApplyColumnCommand(m_nContextColumn, field);
        return true;
    }
    return false;
}

// ---- selection ----------------------------------------------------------------------

int32_t CRecordListView::GetRowCount() const {
    return m_pModel->rowCount();
}

std::vector<int> CRecordListView::SelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) {
        return rows;
    }
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // A row can appear in more than one range, and ranges come in the order of selection. Sorting
    // and removing repeats gives each row once, from top to bottom, which the methods that collect
    // ids and values rely on.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool CRecordListView::RowInfo(int32_t row, int32_t* id, int32_t* rowValue) const {
    const CNBRecordList* list = GetRecordList();
    // The row counts from 1, so callers that start from the view's rows add one. Either output may
    // be null when it is not wanted, and the result is false when there is no list.
    return list != nullptr && list->GetRowInfo(row, id, rowValue, nullptr, nullptr, nullptr);
}

int32_t CRecordListView::GetFirstSelectedRow() const {
    if (selectionModel() == nullptr) {
        return 0;
    }
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first) {
            first = range.top();
        }
    }
    // The search starts at -1, so an empty selection gives 0, and a selection starting in the
    // view's row 0 gives 1.
    return first + 1;
}

std::vector<uint8_t> CRecordListView::GetSelectedRowMarks() const {
    // One byte per row, for callers that test many rows, instead of one query per row. With five
    // rows and the second and third selected, the marks are 0, 1, 1, 0, 0.
    std::vector<uint8_t> marked(static_cast<size_t>(std::max(0, GetRowCount())), 0);
    if (selectionModel() == nullptr) {
        return marked;
    }
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Ranges are cut to the rows that exist now, so the writes below stay inside the vector.
        const int bottom = std::min(range.bottom(), static_cast<int>(marked.size()) - 1);
        for (int row = std::max(0, range.top()); row <= bottom; ++row) {
            marked[static_cast<size_t>(row)] = 1;
        }
    }
    return marked;
}

bool CRecordListView::IsRowSelected(int32_t row) const {
    return selectionModel() != nullptr && selectionModel()->isRowSelected(row - 1, QModelIndex());
}

void CRecordListView::EnsureRowVisible(int32_t row) {
    // Rows count from 1, and a row outside the list is ignored, so 0 for no row needs no check by
    // the caller.
    if (row >= 1 && row <= GetRowCount()) {
        scrollTo(m_pModel->index(row - 1, 0), QAbstractItemView::EnsureVisible);
    }
}

bool CRecordListView::HasSelection() const {
    return selectionModel() != nullptr && selectionModel()->hasSelection();
}

int32_t CRecordListView::GetSelectedCount() const {
    if (selectionModel() == nullptr) {
        return 0;
    }
    // A count left by SelectRecordIds is used directly. At -1 it is unknown, and the heights of
    // the ranges are added up instead, without storing the sum.
    if (m_nSelectedCount >= 0) {
        return m_nSelectedCount;
    }
    int32_t count = 0;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        count += range.height();
    }
    return count;
}

void CRecordListView::SelectAll() {
    m_bBulkSelection = true;
    if (GetRowCount() > 0 && m_pModel->columnCount() > 0) {
        // One range over all rows and columns, so the cost does not grow with the number of rows.
        const QItemSelection all(m_pModel->index(0, 0),
                                 m_pModel->index(GetRowCount() - 1, m_pModel->columnCount() - 1));
        selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    }
    m_bBulkSelection = false;
    // Sent once for the whole action, even when the list is empty.
    NotifySelectionChanged();
}

void CRecordListView::ClearSelection(bool notify) {
    if (notify) {
        // Mutes the notice from selectionChanged, so that the explicit one below is the single
        // one. It is sent even when nothing was selected.
        m_bBulkSelection = true;
    }
    selectionModel()->clearSelection();
    if (notify) {
        m_bBulkSelection = false;
        NotifySelectionChanged();
    }
}

// Replaces the selection with the rows whose ids are in the array and sends one notice. A null or
// empty array changes nothing and sends none. Ids that are not in the list are ignored.
void CRecordListView::SelectRecordIds(const CAdvDynamicArray* ids, bool scroll) {
    if (ids == nullptr || ids->GetCount() == 0) {
        return;
    }
    m_bBulkSelection = true;
    const CNBIdSet wanted(*ids);
    const CNBRecordList* list = GetRecordList();
    // One range per run of wanted rows, selected in one call.
    QItemSelection selection;
    const int rows = GetRowCount();
    const int lastColumn = std::max(0, m_pModel->columnCount() - 1);
    int runStart = -1;
    int first = -1;
    int32_t taken = 0;
    // Runs one step past the last row, where take is false, so a run that reaches the end of the
    // list is closed as well. With five rows and the second, third and fifth wanted, the ranges
    // are rows 1 to 2 and row 4, counted from 0, and taken is 3.
    for (int row = 0; row <= rows; ++row) {
        int32_t id = 0;
        const bool take = row < rows && list != nullptr &&
                          list->GetRowInfo(row + 1, &id, nullptr, nullptr, nullptr, nullptr) &&
                          wanted.Contains(id);
        taken += take ? 1 : 0;
        if (take && runStart < 0) {
            runStart = row;
            if (first < 0) {
                first = row;
            }
        } else if (!take && runStart >= 0) {
            selection.append(QItemSelectionRange(m_pModel->index(runStart, 0),
                                                 m_pModel->index(row - 1, lastColumn)));
            runStart = -1;
        }
    }
    if (m_pModel->columnCount() > 0) {
        // ClearAndSelect with no ranges empties the selection, which is right when none of the
        // wanted ids is left in the list.
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // Exactly the rows taken, in ranges that do not overlap.
        m_nSelectedCount = taken;
    }
    m_bBulkSelection = false;
    if (scroll && first >= 0) {
        EnsureRowVisible(first + 1);
    }
    // Also sent when no row was found, so that the window learns that its earlier selection is
    // gone.
    NotifySelectionChanged();
}

void CRecordListView::ReselectIds(const CAdvDynamicArray& ids) {
    if (ids.GetCount() == 0) {
        // Nothing was selected, and the reset left nothing selected.
        return;
    }
    SelectRecordIds(&ids, false);
}

// Fills the array with the selected ids in row order, whatever order they were selected in.
// Earlier contents are dropped, and rows without an id are left out, so the array can be shorter
// than the selection.
void CRecordListView::GetSelectedIds(CAdvDynamicArray& ids) const {
    ids.RemoveAllItems();
    const auto rows = SelectedRows();
    ids.Reserve(static_cast<uint32_t>(rows.size()));
    for (const int row : rows) {
        int32_t id = 0;
        if (RowInfo(row + 1, &id, nullptr) && id != 0) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
    }
}

void CRecordListView::GetSelectedNumbers(CAdvDynamicArray& numbers) const {
    numbers.RemoveAllItems();
    for (const int row : SelectedRows()) {
        int32_t number = 0;
        if (RowInfo(row + 1, nullptr, &number)) {
            numbers.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(number)));
        }
    }
}

void CRecordListView::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    records.EmptyListAndDeleteContents();
    std::unordered_set<int32_t> added;
    for (const int row : SelectedRows()) {
        int32_t id = 0;
        // FindOrAdd's one entry per id, without a search of the list per row.
        if (RowInfo(row + 1, &id, nullptr) && id != 0 && added.insert(id).second) {
            records.AddIdentifier(new CHalvornRecordIdentifier(m_nRecordKind, id));
        }
    }
}

// Collects the ids of all rows in list order, leaving out rows whose id is -1. If the wanted id
// occurs, its place in the result is handed back counted from 1, otherwise 0. For rows 10, -1 and
// 12, the id 12 is at position 2, not 3.
void CRecordListView::GetAllIds(CAdvDynamicArray& ids, int32_t id, int32_t* position) const {
    ids.RemoveAllItems();
    if (position != nullptr) {
        *position = 0;
    }
    const int32_t rows = GetRowCount();
    for (int32_t row = 1; row <= rows; ++row) {
        int32_t rowId = 0;
        if (!RowInfo(row, &rowId, nullptr) || rowId == -1) {
            continue;
        }
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(rowId)));
        // The position in the list handed back, so skipped rows do not
        // shift the record the item window opens.
        if (rowId == id && position != nullptr) {
            *position = static_cast<int32_t>(ids.GetCount());
        }
    }
}

void CRecordListView::GetNavigationList(CHalvornRecordIdentifierList& records, int32_t id,
                                        int32_t* position) const {
    records.EmptyListAndDeleteContents();
    CAdvDynamicArray ids(4);
    // The position holds for the records as well, because both lists are filled in the same order
    // without gaps.
    GetAllIds(ids, id, position);
    for (ArrayIndexT at = 1; at <= ids.GetCount(); ++at) {
        records.AddIdentifier(new CHalvornRecordIdentifier(m_nRecordKind, ids.GetValue(at)));
    }
}

void CRecordListView::GetSelectedFlags(std::vector<int32_t>& flags) const {
    flags.clear();
    for (const int row : SelectedRows()) {
        int32_t value = 0;
        // The same row value that GetSelectedNumbers returns, here as a plain vector with one
        // entry per selected row that could be read.
        if (RowInfo(row + 1, nullptr, &value)) {
            flags.push_back(value);
        }
    }
}

int32_t CRecordListView::GetSelectedFlagsAnd() const {
    std::vector<int32_t> flags;
    GetSelectedFlags(flags);
    // Starts with all bits set, the neutral value for AND. Values 6 and 3 give 2, the bits common
    // to every selected row. An empty selection gives -1, so a caller that tests a bit must check
    // for a selection first.
    int32_t all = -1;
    for (const int32_t value : flags) {
        all &= value;
    }
    return all;
}

void CRecordListView::GetSelectedIdsOfKind(CAdvDynamicArray& ids, int32_t kind) const {
    (void)kind;
    ids.RemoveAllItems();
}

void CRecordListView::GetSelectedRecordsOfKind(CHalvornRecordIdentifierList& records,
                                               int32_t kind) const {
    (void)kind;
    records.EmptyListAndDeleteContents();
}

void CRecordListView::GetAllIdsOfKind(CAdvDynamicArray& ids, int32_t kind, int32_t id,
                                      int32_t* position) const {
    (void)kind, (void)id;
    ids.RemoveAllItems();
    if (position != nullptr) {
        *position = 0;
    }
}

void CRecordListView::GetNavigationListOfKind(CHalvornRecordIdentifierList& records, int32_t kind,
                                              int32_t id, int32_t* position) const {
    (void)kind, (void)id;
    records.EmptyListAndDeleteContents();
    if (position != nullptr) {
        *position = 0;
    }
}

void CRecordListView::NotifySelectionChanged() {
    // The signal goes out before the window is told, so code connected to it runs first.
    emit selectionChangedOnce();
    if (m_pOwningWindow != nullptr) {
        m_pOwningWindow->OnSelectionChanged();
    }
}

void CRecordListView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    // Done before anything else, so that code reached through the notice below does not read an
    // outdated count.
    m_nSelectedCount = -1;
    // A bulk selection of many ranges repaints the rows shown rather than
    // working out the region of every range.
    if (m_bBulkSelection && !QAccessible::isActive()) {
        viewport()->update();
    } else {
        // The base class also reports the change to accessibility tools, which is why a bulk
        // change still takes this path while one is active.
        QTableView::selectionChanged(selected, deselected);
    }
    if (!m_bBulkSelection) {
        NotifySelectionChanged();
    }
}

// ---- the list again -------------------------------------------------------------------

void CRecordListView::ReloadAndReselect() {
    if (m_pDocument == nullptr) {
        return;
    }
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    // Saving and fetching can run code that destroys this control. The pointer turns null in that
    // case, and no member may be touched afterwards.
    QPointer<CRecordListView> self(this);
    if (m_pOwningWindow != nullptr) {
        // The window's Refresh: the quiet save, the fetch that keeps the rows
        // when it fails, one fill.
        m_bBulkSelection = selected.GetCount() > 0;
        // The flag is up during this call, so the reset inside the fill sends no notice and the
        // reselection below sends the one that counts. With nothing selected before, the flag
        // stays down.
        m_pOwningWindow->Refresh();
        if (self == nullptr) {
            return;
        }
        m_bBulkSelection = false;
        ReselectIds(selected);
        return;
    }
    SaveDisplaySettingsIfChanged();
    if (self == nullptr) {
        return;
    }
    m_pDocument->RefreshRecordList(m_nRecordKind, nullptr, true, false);
    if (self == nullptr) {
        return;
    }
    // The cache may have replaced the list data: the one it holds now.
    CNBCache* cache = m_pDocument->GetCache();
    m_pListData = cache != nullptr ? cache->GetListData(m_nRecordKind) : nullptr;
    // The fetched list is sorted by the user's settings before the columns and rows are built from
    // it.
    SortRecords();
    RebuildAndReselect(selected);
}

void CRecordListView::OnKey(int key, int repeatCount, Qt::KeyboardModifiers flags) {
    (void)repeatCount, (void)flags;
    // 13: the Enter of a caller that speaks character codes.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter || key == 13;
    if (enter && m_pOwningWindow != nullptr) {
        // Opening is left to the window, which knows the selection and how records are opened.
        // Other keys, and a control without a window, do nothing here.
        m_pOwningWindow->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
    }
}

void CRecordListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnKey(event->key(), event->isAutoRepeat() ? 2 : 1, event->modifiers());
        // Accepted here and not passed to the base class, so Enter neither activates a cell nor
        // travels on to the parent widget.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CRecordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // The base class has handled the click first, so the selection is up to date when the window
    // opens the record. A double-click below the last row hits no cell and opens nothing.
    if (indexAt(event->position().toPoint()).isValid() && m_pOwningWindow != nullptr) {
        m_pOwningWindow->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
    }
}

void CRecordListView::setSelectionModel(QItemSelectionModel* selectionModel) {
    // The stored count belongs to the previous selection model. setModel also installs a new
    // selection model through this method, so the count is dropped there too.
    m_nSelectedCount = -1;
    QTableView::setSelectionModel(selectionModel);
}

// Builds a menu from command numbers, with 0 for a separator. The text and state of each entry
// come from the owning window's rule. The menu has no parent, so the caller owns it through the
// returned pointer.
std::unique_ptr<QMenu> CRecordListView::CreateCommandMenu(const char* title,
                                                          const std::vector<int32_t>& commands) {
    auto menu = std::make_unique<QMenu>(QString::fromLatin1(title));
    CRecordToZazizBaseWindow* window = GetOwningWindow();
    for (const int32_t command : commands) {
        if (command == 0) {
            menu->addSeparator();
            continue;
        }
        CNBCommandRule rule;
        // Entries start disabled, and the window has to enable them. Without a window they all
        // stay that way.
        rule.bEnabled = false;
        if (window != nullptr) {
            window->OnUpdateCommand(command, rule);
        }
        QAction* action = menu->addAction(NBToQString(rule.strText.c_str()));
        action->setProperty(kNBCommandProperty, command);
        action->setEnabled(rule.bEnabled);
        // The window may go while the menu still exists. The guarded pointer then makes the entry
        // do nothing.
        QPointer<CRecordToZazizBaseWindow> target(window);
        connect(action, &QAction::triggered, this, [target, command] {
            if (target != nullptr) {
                target->OnCommand(command);
            }
        });
    }
    return menu;
}

std::unique_ptr<QMenu> CRecordListView::CreateActionMenu(const char* title,
                                                         const std::vector<int32_t>& commands) {
    std::unique_ptr<QMenu> menu = CreateCommandMenu(title, commands);
    const CRecordToZazizBaseWindow* window = GetOwningWindow();
    const int32_t mode = window != nullptr ? window->GetDefaultOpenMode() : -1;
    // The default follows the user's mode for opening items, so the menu points out the same
    // action. Any other mode, or no window, gives 0 and no default entry.
    const int32_t preferred = mode == kItemModeEdit   ? CRecordToZazizBaseWindow::kCmdEditItem
                              : mode == kItemModeView ? CRecordToZazizBaseWindow::kCmdViewItem
                                                      : 0;
    for (QAction* action : menu->actions()) {
        // Separators carry no command property and read as 0, so without the first test a
        // preferred value of 0 would match them.
        if (preferred != 0 && action->property(kNBCommandProperty).toInt() == preferred) {
            menu->setDefaultAction(action);
        }
    }
    return menu;
}

namespace nb_record_list_menu_provider {

CNBListMenuProvider& MenuProvider() {
    // Created on first use, so a provider can be set during start-up without depending on the
    // order in which static objects are built.
    static CNBListMenuProvider provider;
    return provider;
}

}  // namespace nb_record_list_menu_provider

void NBSetListMenuProvider(CNBListMenuProvider provider) {
    // Replaces the provider for all lists in the process. An empty provider switches the menus off
    // again.
    nb_record_list_menu_provider::MenuProvider() = std::move(provider);
}

std::unique_ptr<QMenu> NBProvideListMenu(CRecordListView& list) {
    const CNBListMenuProvider& provider = nb_record_list_menu_provider::MenuProvider();
    // Null means that no provider is set or that the provider has no menu for this list, so the
    // caller has to test the result.
    return provider ? provider(list) : nullptr;
}
