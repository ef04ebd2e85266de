#pragma once
// CRecordListView: the grid of every list window, one row per record of the
// window's record list and one column per field the user's display settings
// name for the kind. A QTableView over a model that reads the record list
// where it lies (no item per row): rows have one fixed height and only the
// visible cells are turned into text. The header marks the sort columns,
// sorts on a click, and offers the column menu. Sorting and column edits
// mark the display settings changed; they go to the server with the next
// refresh, reload or when the control goes.
//
//     m_list.SetDocument(&document);
//     m_list.SetListData(cache.GetListData(kItemKindDefect));
//     m_list.TakeDisplaySettings();
//     m_list.BuildColumns();
//
// Rows count from 1 in every operation below and follow the record list's
// row order. The list data is the cache's: callers hand the control the
// cache's current object after any call that can send a request.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QIcon>
#include <QTableView>

#include "client/widgets/layout/nb_location.h"

class CAdvDynamicArray;
class CHalvornRecordIdentifierList;
class CHVDoc;
class CListWindowAttribute;
class CNBRecordList;
class CNBRecordListData;
class CRecordHeaderCtrl;
class CRecordListModel;
class CRecordToZazizBaseWindow;
class QMenu;

// One column of the control, in column order.
struct CRecordListColumn {
    // The fixed first column of issue and task lists has -1.
    int32_t m_nFieldKey = 0;
    int16_t m_nWidth = 64;
    int16_t m_nMinWidth = 20;
    int16_t m_nMaxWidth = 400;
    // 130: right-aligned.
    int16_t m_nFormat = 129;
    std::string m_strHeading;
    // Bit 0: no column menu on this column.
    int16_t m_nFlags = 0;
    // The column's left edge: the widths before it.
    int16_t m_nX = 0;
    // The field key the cells are found and sorted by.
    int32_t m_nSortKey = -1;
};

// A column-menu command and the field it shows.
struct CRecordListFieldCommand {
    int16_t m_nFieldId;
    int32_t m_nCommandId;
};

class CRecordListView : public QTableView, public CNBLocation {
    Q_OBJECT

public:
    // The fixed first column of issue and task lists.
    static constexpr int16_t kFixedColumnWidth = 28;
    static constexpr int32_t kMaxCellText = 128;
    // A right-click within this many pixels of a divider opens no menu.
    static constexpr int32_t kDividerMargin = 3;
    // The menu right of the last column: a single "Insert Column".
    static constexpr int32_t kInsertColumnMenu = 334;
    static constexpr int32_t kCmdInsertColumn = 32842;
    static constexpr int32_t kCmdRemoveColumn = 32843;
    // The right that opens the header's column menu.
    static constexpr int32_t kColumnMenuRight = 116;
    // Column-command values besides a field id.
    static constexpr int32_t kColumnInsert = 1000;
    static constexpr int32_t kColumnRemove = 1001;

    explicit CRecordListView(QWidget* parent = nullptr);
    ~CRecordListView() override;

    // ---- set-up
    // Remembers the document and resets: no sort fields, ascending, no
    // columns, no context column, nothing changed. The owning window stays.
    void SetDocument(CHVDoc* document);
    CHVDoc* GetDocument() const { return m_pDocument; }
    // The window hears of selection changes; it detaches itself when it goes.
    void SetOwningWindow(CRecordToZazizBaseWindow* window);
    CRecordToZazizBaseWindow* GetOwningWindow() const { return m_pOwningWindow; }
    // The four-letter code of the records listed.
    void SetRecordKind(int32_t kind);
    int32_t GetRecordKind() const { return m_nRecordKind; }
    // Issue and task lists carry the fixed first column.
    bool HasFixedColumn() const;
    // Set by the concrete control: the header's column menu (0: none) and
    // the commands of its field entries.
    void SetColumnMenu(int32_t menuId) { m_nColumnMenu = menuId; }
    int32_t GetColumnMenu() const { return m_nColumnMenu; }
    void SetFieldCommandMap(std::vector<CRecordListFieldCommand> map) {
        m_fieldCommands = std::move(map);
    }
    // Takes the user's display settings of the kind from the document (not
    // owned; null when the user has none).
    void TakeDisplaySettings();
    CListWindowAttribute* GetDisplaySettings() const { return m_pDisplaySettings; }
    bool IsDisplaySettingsChanged() const { return m_bDisplaySettingsChanged; }
    void SetDisplaySettingsChanged(bool changed) { m_bDisplaySettingsChanged = changed; }
    // Sends the changed display settings of the kind, quietly, and clears
    // the flag; nothing without a connection or a change.
    void SaveDisplaySettingsIfChanged();

    // ---- what the control shows
    // Remembers the list data (the cache's) and resets the model at once.
    virtual void SetListData(CNBRecordListData* data);
    CNBRecordListData* GetListData() const { return m_pListData; }
    // The list data's record list; null without one.
    CNBRecordList* GetRecordList() const;
    // Rebuilds every column from the display settings and sets the
    // header's sort marks.
    virtual void BuildColumns();
    // One model reset that keeps the vertical scroll value; the cached cell
    // texts go. The reset clears the selection: the owning window hears once
    // when there was one.
    void ResetRows();
    // A fill: takes the list data (the cache's), sorts it (SortRecords: the
    // user's settings) and rebuilds the columns, all in one model reset
    // (BuildColumns').
    void Refill(CNBRecordListData* data);
    // The lookups changed: cell texts and headings drawn again. Nothing
    // more in the base.
    virtual void RefreshDisplay(int32_t changeFlags);
    const std::vector<CRecordListColumn>& GetColumns() const { return m_columns; }
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
    int32_t GetPrimarySortField() const { return m_nPrimarySortField; }
    int32_t GetSecondarySortField() const { return m_nSecondarySortField; }
    int16_t GetSortDirection() const { return m_nSortDirection; }
    // 0-based list column indexes of the header's marks, -1 for none.
    int16_t GetPrimarySortColumn() const { return m_nPrimarySortColumn; }
    int16_t GetSecondarySortColumn() const { return m_nSecondarySortColumn; }
    // The field key of every list column in order (-1: the fixed column).
    std::vector<int32_t> GetColumnSet() const;
    // The owning window's FillList; without one the rows are read again.
    void FillRows();
    // The icon drawn before the first column's text of a row (from 1); none
    // in the base.
    virtual QIcon GetRowIcon(int32_t row) const {
        (void)row;
        return {};
    }
    // The display text of one cell: the lookup's text of the value, cut to
    // 128 characters and "...", CR, LF and TAB as blanks. Rows from 1,
    // columns from 0; empty for a row without cells or out of range.
    std::string GetCellText(int32_t row, int32_t column) const;

    // ---- columns
    // The display-settings column of a list column (issue and task lists:
    // one less); the base answers the number unchanged.
    virtual int32_t GetDisplayColumnIndex(int32_t column) const;
    // Before the column menu shows; nothing in the base.
    virtual void PrepareColumnMenu(QMenu& menu) { (void)menu; }
    // The concrete control's column menu (GetColumnMenu()) filled in: its
    // entries carry their command ids (kNBCommandProperty). False, and no
    // menu, in the base.
    virtual bool BuildColumnMenu(QMenu& menu) {
        (void)menu;
        return false;
    }
    // The field id of a column-menu command, 0 when none.
    virtual int32_t GetColumnFieldId(int32_t commandId) const;
    // A row menu of the owning window's commands (0: a separator), each
    // with the text and state the window's update gives it; a chosen one
    // goes to the window while it lives.
    std::unique_ptr<QMenu> CreateCommandMenu(const char* title,
                                             const std::vector<int32_t>& commands);
    // The same, its default item the command Enter runs: Edit when the
    // window opens the selection for edit, else View.
    std::unique_ptr<QMenu> CreateActionMenu(const char* title,
                                            const std::vector<int32_t>& commands);
    virtual bool FindColumnField(int32_t commandId, int32_t* fieldId) const;
    // Every command entry of the menu and its sub-menus that the field map
    // knows gets the field's name for the kind.
    void UpdateColumnMenuTexts(QMenu& menu) const;
    // 1000 inserts before the column, 1001 removes it, any other value
    // shows that field in the column (the list is reloaded for it). Columns
    // from 1, as the context column.
    void ApplyColumnCommand(int32_t column, int32_t value);
    // -1 clears a mark; columns 0-based.
    void SetSortColumns(int32_t primaryColumn, int32_t secondaryColumn);
    // The sort of a header click on a 0-based column, Shift for the
    // secondary.
    void SortByColumn(int32_t column, bool secondary);
    // Columns from 1: the width goes to the descriptor, the list column and
    // (but for the fixed column) the display settings; the changed flag is set.
    virtual void SetColumnWidth(int32_t column, int32_t width);
    // The widest cell text over all rows, never under the minimum; the fixed
    // column's minimum for it. Columns from 1.
    int32_t GetBestColumnWidth(int32_t column) const;
    // A divider's double-click: the best width, + 16 but for the fixed column.
    void FitColumnWidth(int32_t column);
    int32_t GetContextColumn() const { return m_nContextColumn; }
    // The header's context menu at a point of the header (its own
    // coordinates); nothing without right 116.
    void OpenColumnMenu(const QPoint& headerPoint);
    // The menu OpenColumnMenu would track there, with its commands connected
    // to this control, and the context column set; null when none opens.
    std::unique_ptr<QMenu> CreateColumnMenu(const QPoint& headerPoint);
    // A command of the column menu: Insert Column, Remove Column or a field
    // of the field command map, on the context column. False for others.
    bool OnColumnMenuCommand(int32_t commandId);
    CRecordHeaderCtrl* GetHeader() const { return m_pHeader; }
    CRecordListModel* GetModel() const { return m_pModel; }

    // ---- selection
    int32_t GetRowCount() const;
    int32_t GetFirstSelectedRow() const;
    bool IsRowSelected(int32_t row) const;
    // One entry per row, 1 for a selected row (entry i for row i + 1), in
    // one pass over the selection's ranges: what CNBRecordList::RemoveRowsAt
    // takes.
    std::vector<uint8_t> GetSelectedRowMarks() const;
    void EnsureRowVisible(int32_t row);
    bool HasSelection() const;
    int32_t GetSelectedCount() const;
    // Every row in one call; the owning window hears once.
    void SelectAll();
    // With notify the owning window hears once at the end.
    void ClearSelection(bool notify);
    // Exactly the rows with those ids, in one call; with scroll the first
    // one comes into view; the owning window hears once.
    void SelectRecordIds(const CAdvDynamicArray* ids, bool scroll);
    // Ids of the selected rows in row order, 0 skipped.
    virtual void GetSelectedIds(CAdvDynamicArray& ids) const;
    // Each selected row's second value (the issue number); 0 kept.
    void GetSelectedNumbers(CAdvDynamicArray& numbers) const;
    virtual void GetSelectedRecords(CHalvornRecordIdentifierList& records) const;
    // Every row's id but -1; the 1-based position of the given id in the
    // returned list goes to position (0 when absent).
    void GetAllIds(CAdvDynamicArray& ids, int32_t id, int32_t* position) const;
    void GetNavigationList(CHalvornRecordIdentifierList& records, int32_t id,
                           int32_t* position) const;
    // The selected rows' flag words (the row's first value) and their AND:
    // all bits when nothing is selected.
    void GetSelectedFlags(std::vector<int32_t>& flags) const;
    int32_t GetSelectedFlagsAnd() const;
    // The ids of one kind among the selected or all rows (a task list holds
    // issues too); the base empties the list and adds nothing, as its
    // concrete controls fill them.
    virtual void GetSelectedIdsOfKind(CAdvDynamicArray& ids, int32_t kind) const;
    virtual void GetSelectedRecordsOfKind(CHalvornRecordIdentifierList& records,
                                          int32_t kind) const;
    virtual void GetAllIdsOfKind(CAdvDynamicArray& ids, int32_t kind, int32_t id,
                                 int32_t* position) const;
    virtual void GetNavigationListOfKind(CHalvornRecordIdentifierList& records, int32_t kind,
                                         int32_t id, int32_t* position) const;
    // True while a selection of many rows is under way.
    bool IsBulkSelection() const { return m_bBulkSelection; }
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    // ---- the list again
    // Saves the display settings, fetches the list again, lets the window
    // refill and selects the remembered ids without scrolling.
    void ReloadAndReselect();
    // Enter and Return open the selected record (9002); other keys as a
    // table view takes them.
    virtual void OnKey(int key, int repeatCount, Qt::KeyboardModifiers flags);

signals:
    // Once per change of the selection, never inside a bulk change.
    void selectionChangedOnce();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    friend class CRecordListModel;
    friend class CRecordHeaderCtrl;

public:
    // Appends a column: its x position follows the one before it.
    void AddColumn(const CRecordListColumn& column);

private:
    void RecomputeColumnX();
    // The header mark of a sort field: see BuildColumns.
    int16_t SortMarkOfField(int32_t field) const;
    // The list columns' widths from the descriptors, as one step that does
    // not count as the user's change.
    void ApplyColumnWidths();
    void SortRecords();
    void ReselectIds(const CAdvDynamicArray& ids);
    // BuildColumns, then the ids selected again, the window told once.
    void RebuildAndReselect(const CAdvDynamicArray& selected);
    // Row numbers (0-based) of the selection, in row order.
    std::vector<int> SelectedRows() const;
    bool RowInfo(int32_t row, int32_t* id, int32_t* rowValue) const;
    // Tells the owning window once.
    void NotifySelectionChanged();

    CHVDoc* m_pDocument = nullptr;
    CRecordToZazizBaseWindow* m_pOwningWindow = nullptr;
    CNBRecordListData* m_pListData = nullptr;
    CListWindowAttribute* m_pDisplaySettings = nullptr;
    CRecordListModel* m_pModel = nullptr;
    CRecordHeaderCtrl* m_pHeader = nullptr;
    std::vector<CRecordListColumn> m_columns;
    std::vector<CRecordListFieldCommand> m_fieldCommands;
    int32_t m_nRecordKind = 0;
    int32_t m_nPrimarySortField = -1;
    int32_t m_nSecondarySortField = -1;
    int16_t m_nPrimarySortColumn = -1;
    int16_t m_nSecondarySortColumn = -1;
    int16_t m_nSortDirection = 1;
    int32_t m_nContextColumn = 0;
    int32_t m_nColumnMenu = 0;
    bool m_bDisplaySettingsChanged = false;
    bool m_bBulkSelection = false;
    // Widths set by the control itself, not by a drag.
    bool m_bApplyingColumns = false;
    // The selected rows' count a selection by ids made, until the selection
    // or the rows change; -1: count the ranges.
    int32_t m_nSelectedCount = -1;
};

// The add-ins bring menus of their own for a list's rows: a provider set
// here builds the row menu of the issue and task lists; where it answers
// null (or none is set) the list shows its own.
using CNBListMenuProvider = std::function<std::unique_ptr<QMenu>(CRecordListView& list)>;
void NBSetListMenuProvider(CNBListMenuProvider provider);
std::unique_ptr<QMenu> NBProvideListMenu(CRecordListView& list);
