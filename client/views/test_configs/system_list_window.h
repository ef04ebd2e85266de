#pragma once
// The test configuration list: CSystemListWindow (the frame),
// CSystemListCtrlView (the four buttons and the list) and CSystemListView
// (the list control). Rights 14-17 gate add, view, edit and delete, 52
// duplicate.
//
//     NBRegisterSystemListWindow();    // template 144 and the 'scfg' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindSystem);

#include <cstdint>

#include "client/windows/lists/kind_list_window.h"
#include "client/windows/lists/record_list_view.h"

// Rights the list reads.
enum : int32_t {
    kSystemRightAdd = 14,
    kSystemRightView = 15,
    kSystemRightEdit = 16,
    kSystemRightDelete = 17,
    kSystemRightRunReports = 26,
    kSystemRightDuplicate = 52,
};

class CSystemListView : public CKindListView {
public:
    static constexpr int32_t kColumnMenuResource = 224;
    static constexpr int32_t kContextMenuResource = 332;

    explicit CSystemListView(QWidget* parent = nullptr);
};

class CSystemListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t { kTemplateId = 144 };

    CSystemListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }

    CSystemListView m_list;
};

class CSystemListWindow : public CKindListWindow {
public:
    CSystemListWindow();
    ~CSystemListWindow() override;

    TView* GetView() override { return &m_view; }

    CSystemListCtrlView m_view;
};

// Template 144 and the list creator of 'scfg'.
void NBRegisterSystemListWindow();
