#pragma once
// The security group list: CUserGroupListWindow (the frame),
// CUserGroupListCtrlView (the four buttons and the list) and
// CUserGroupListView (the list control). Rights 9-12 gate add, view, edit
// and delete, 51 duplicate.
//
//     NBRegisterUserGroupListWindow();    // template 143 and the 'ugrp' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindUserGroup);

#include <cstdint>
#include <memory>

#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CDBDoc;
class QMenu;

// Rights the list reads.
enum : int32_t {
    kGroupRightAdd = 9,
    kGroupRightView = 10,
    kGroupRightEdit = 11,
    kGroupRightDelete = 12,
    kGroupRightDuplicate = 51,
    kGroupRightRunSharedReports = 26,
};

class CUserGroupListView : public CRecordListView {
public:
    static constexpr int32_t kColumnMenuResource = 225;
    static constexpr int32_t kContextMenuResource = 331;

    explicit CUserGroupListView(QWidget* parent = nullptr);

    // "Security Group Actions" with the window's states; its default item is
    // what Enter does.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CUserGroupListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 143 };

    CUserGroupListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CUserGroupListView m_list;
};

class CUserGroupListWindow : public CRecordToZazizBaseWindow {
public:
    CUserGroupListWindow();
    ~CUserGroupListWindow() override;

    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CUserGroupListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void ViewSelected() override { OpenItem(2); }
    void EditSelected() override { OpenItem(1); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(kGroupRightEdit); }
    bool CanView() const override { return HasRight(kGroupRightView); }

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // Mode 0 add, 1 edit, 2 view.
    void OpenItem(int32_t mode);

    CUserGroupListCtrlView m_view;

private:
    bool HasRight(int32_t right) const;
    CDBDoc* GetDBDoc() const;
};

// Template 143 and the list creator of 'ugrp'.
void NBRegisterUserGroupListWindow();
