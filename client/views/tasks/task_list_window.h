#pragma once
// The workbook: CTaskListWindow (the frame), CTaskListCtrlView (the four
// buttons and the list) and CTaskListView (the list control). The list
// mixes the user's tasks with the issues assigned to the user: a task row
// carries the task's id, an issue row the issue's id negated, and every
// operation by kind turns an issue row's id back.
//
//     NBRegisterTaskWindows();          // templates 146 and 205, the 'task' creators
//     document.GetWindowManager()->CreateListWindow(kItemKindTask);

#include <cstdint>
#include <memory>

#include "client/windows/lists/kind_list_window.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

// Rights the workbook reads.
enum : int32_t {
    kTaskRightViewIssues = 2,
    kTaskRightEditIssues = 3,
    kTaskRightRunReports = 26,
    kTaskRightAdd = 42,
    kTaskRightView = 43,
    kTaskRightEdit = 44,
    kTaskRightDelete = 45,
};

class CTaskListView : public CKindListView {
    Q_OBJECT

public:
    static constexpr int32_t kColumnMenuResource = 228;
    static constexpr int32_t kContextMenuResource = 328;
    // Row flag bit 0: a closed issue or a done task, grey and marked.
    static constexpr int32_t kTaskRowClosed = 0x1;
    static constexpr int32_t kIconClosed = 187;
    static constexpr int32_t kIconIssueType = 201;
    static constexpr int32_t kIconTaskType = 202;
    // Lookup changes: a refill, and repaints of the columns that read them.
    static constexpr int32_t kLookupRefill = 0x80000;
    static constexpr int32_t kLookupStatus = 0x1000;
    static constexpr int32_t kLookupPriorities = 0x40;
    static constexpr int32_t kLookupUsers = 0x4;

    explicit CTaskListView(QWidget* parent = nullptr);

    // Issue rows give 'dfct' and the issue's id, task rows 'task' and theirs;
    // row order, other kinds nothing.
    void GetSelectedIdsOfKind(CAdvDynamicArray& ids, int32_t kind) const override;
    // The ids of every row of the kind; position: where the row with the
    // row id given (minus the issue's id for an issue) is among them, from 1.
    void GetAllIdsOfKind(CAdvDynamicArray& ids, int32_t kind, int32_t rowId,
                         int32_t* position) const override;
    void GetNavigationListOfKind(CHalvornRecordIdentifierList& records, int32_t kind, int32_t rowId,
                                 int32_t* position) const override;
    // The selected issue rows as ('dfct', issue id); tasks are not records
    // other windows take.
    void GetSelectedRecords(CHalvornRecordIdentifierList& records) const override;
    void GetSelectedRecordsOfKind(CHalvornRecordIdentifierList& records,
                                  int32_t kind) const override;
    // 0x80000 refills; 0x1000, 0x40 and 0x4 repaint while the status,
    // priority or assigned-to column shows.
    void RefreshDisplay(int32_t changeFlags) override;

    // The row's flag word (0 for no row); rows from 1.
    int32_t RowFlags(int32_t row) const;
    // The task type the row's Type cell holds, 0 when none.
    int32_t RowType(int32_t row) const;
    // Unselected flagged rows when the user greys closed items out.
    bool IsRowGreyed(int32_t row, bool selected) const;
};

class CTaskListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 146 };

    CTaskListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CTaskListView m_list;
};

// Rights and texts through the kind list's table; what differs is by kind:
// issue rows open by the issue rights, are neither deleted nor duplicated,
// and change lists of issues reach their negated rows.
class CTaskListWindow : public CKindListWindow {
public:
    static constexpr int32_t kIconWorkbook = 409;

    CTaskListWindow();
    ~CTaskListWindow() override;

    TView* GetView() override { return &m_view; }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    void GetSelectedRecords(CHalvornRecordIdentifierList& records) const override;
    bool GetChangeRowId(const CChangeNotification& change, int32_t* rowId) const override;

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    // Mode 0 add, 1 edit, 2 view: issue rows open issue windows, task rows a
    // task window.
    void OpenItem(int32_t mode) override;

    CTaskListCtrlView m_view;

private:
    // Opens the selected ids of one kind: with one row selected in all the
    // navigation list is every row of the kind, else the selection.
    void OpenSelectedOfKind(int32_t kind, int32_t mode, const CAdvDynamicArray& selected,
                            int32_t selectedRows);
};

// Templates 146 and 205, and the list and item creators of 'task'.
void NBRegisterTaskWindows();
