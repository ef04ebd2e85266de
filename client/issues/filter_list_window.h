#pragma once
// The filter list: CFilterListWindow (the frame), CFilterListCtrlView (the
// four buttons and the list) and CFilterListView (the list control). Each
// row's value carries what the user may do with that filter (view, edit,
// delete, duplicate); opening, deleting and duplicating keep only the rows
// whose bit allows it and say so when some or all were dropped.
//
//     NBRegisterFilterWindows();      // template 147 and the 'dflt' creators
//     document.GetWindowManager()->CreateListWindow(kItemKindDefectFilter);

#include <cstdint>

#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CAdvDynamicArray;
class CDBDoc;

// What a filter row's value allows.
enum : int32_t {
    kFilterRowView = 0x1,
    kFilterRowEdit = 0x2,
    kFilterRowDelete = 0x4,
    kFilterRowDuplicate = 0x8,
};

constexpr char kFilterNoEditOne[] = "You don't have permission to edit the selected filter.";
constexpr char kFilterNoViewOne[] = "You don't have permission to view the selected filter.";
constexpr char kFilterNoEditAny[] =
    "None of the selected filters can be displayed because you don't have permission to edit "
    "them.";
constexpr char kFilterNoViewAny[] =
    "None of the selected filters can be displayed because you don't have permission to view "
    "them.";
constexpr char kFilterNoEditSome[] =
    "Some of the selected filters can not be displayed because you don't have permission to "
    "edit them.";
constexpr char kFilterNoViewSome[] =
    "Some of the selected filters can not be displayed because you don't have permission to "
    "view them.";
constexpr char kFilterNoDeleteOne[] = "You don't have permission to delete the selected filter.";
constexpr char kFilterNoDeleteAny[] =
    "You don't have permission to delete any of the selected filters.";
constexpr char kFilterDeleteSome[] =
    "Not all of the selected filters will be deleted because you don't have permission to "
    "delete them. Are you sure you want to delete some of the filter(s)? There is no undo "
    "available.";
constexpr char kFilterDeleteAll[] =
    "Are you sure you want to delete the selected item(s)? There is no undo available.";
constexpr char kFilterNoDuplicateOne[] =
    "You don't have permission to duplicate the selected filter.";
constexpr char kFilterNoDuplicateAny[] =
    "You don't have permission to duplicate any of the selected filters.";
constexpr char kFilterDuplicateSome[] =
    "Not all of the selected filters will be duplicated because you don't have permission to "
    "duplicate them. Do you still want to duplicate the other(s)?";

class CFilterListView : public CRecordListView {
public:
    static constexpr int32_t kColumnMenuResource = 226;

    explicit CFilterListView(QWidget* parent = nullptr);

    // A change of user names repaints the Owner column.
    void RefreshDisplay(int32_t changeFlags) override;
};

class CFilterListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 147 };

    CFilterListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CFilterListView m_list;
};

class CFilterListWindow : public CRecordToZazizBaseWindow {
public:
    CFilterListWindow();
    ~CFilterListWindow() override;

    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CFilterListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void ViewSelected() override { OpenSelected(2); }
    void EditSelected() override { OpenSelected(1); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(84) || HasRight(20); }
    bool CanView() const override { return HasRight(83) || HasRight(19); }

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // Mode 0 add, 1 edit, 2 view.
    void OpenSelected(int32_t mode);
    // The row value of the filter; 0 for an id the list lacks.
    int32_t RowBits(int32_t id) const;
    // The ids whose row has a bit of the mask, in their order.
    void KeepPermitted(const CAdvDynamicArray& ids, int32_t mask, CAdvDynamicArray& kept) const;

    CFilterListCtrlView m_view;

private:
    bool HasRight(int32_t right) const;
    CDBDoc* GetDBDoc() const;
};

// Template 147 and the list creator of 'dflt'.
void NBRegisterFilterListWindow();
