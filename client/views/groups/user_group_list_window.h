#pragma once
// The security group list: CUserGroupListWindow (the frame),
// CUserGroupListCtrlView (the four buttons and the list) and
// CUserGroupListView (the list control). Rights 9-12 gate add, view, edit
// and delete, 51 duplicate.
//
//     NBRegisterUserGroupListWindow();    // template 143 and the 'ugrp' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindUserGroup);

#include <cstdint>

#include "client/windows/lists/kind_list_window.h"
#include "client/windows/lists/record_list_view.h"

// Rights the list reads.
enum : int32_t {
    kGroupRightAdd = 9,
    kGroupRightView = 10,
    kGroupRightEdit = 11,
    kGroupRightDelete = 12,
    kGroupRightDuplicate = 51,
    kGroupRightRunSharedReports = 26,
};

class CUserGroupListView : public CKindListView {
public:
    static constexpr int32_t kColumnMenuResource = 225;
    static constexpr int32_t kContextMenuResource = 331;

    explicit CUserGroupListView(QWidget* parent = nullptr);
};

class CUserGroupListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 143 };

    CUserGroupListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CUserGroupListView m_list;
};

class CUserGroupListWindow : public CKindListWindow {
public:
    CUserGroupListWindow();
    ~CUserGroupListWindow() override;

    TView* GetView() override { return &m_view; }

    CUserGroupListCtrlView m_view;
};

// Template 143 and the list creator of 'ugrp'.
void NBRegisterUserGroupListWindow();
