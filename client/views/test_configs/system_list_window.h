#pragma once
// The test configuration list: CSystemListWindow (the frame),
// CSystemListCtrlView (the four buttons and the list) and CSystemListView
// (the list control). Rights 14-17 gate add, view, edit and delete, 52
// duplicate.
//
//     NBRegisterSystemListWindow();    // template 144 and the 'scfg' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindSystem);

#include <cstdint>
#include <memory>

#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CDBDoc;
class QMenu;

// Rights the list reads.
enum : int32_t {
    kSystemRightAdd = 14,
    kSystemRightView = 15,
    kSystemRightEdit = 16,
    kSystemRightDelete = 17,
    kSystemRightRunReports = 26,
    kSystemRightDuplicate = 52,
};

class CSystemListView : public CRecordListView {
public:
    static constexpr int32_t kColumnMenuResource = 224;
    static constexpr int32_t kContextMenuResource = 332;

    explicit CSystemListView(QWidget* parent = nullptr);

    // "Test Config Actions" with the window's states; its default item is
    // what Enter does.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CSystemListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 144 };

    CSystemListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CSystemListView m_list;
};

class CSystemListWindow : public CRecordToZazizBaseWindow {
public:
    CSystemListWindow();
    ~CSystemListWindow() override;

    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CSystemListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void ViewSelected() override { OpenItem(kItemModeView); }
    void EditSelected() override { OpenItem(kItemModeEdit); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(kSystemRightEdit); }
    bool CanView() const override { return HasRight(kSystemRightView); }

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // Mode 0 add, 1 edit, 2 view.
    void OpenItem(int32_t mode);

    CSystemListCtrlView m_view;

private:
    bool HasRight(int32_t right) const;
};

// Template 144 and the list creator of 'scfg'.
void NBRegisterSystemListWindow();
