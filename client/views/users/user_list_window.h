#pragma once
// The user list: CUserListWindow (the frame), CUserListCtrlView (its view:
// the list buttons, Retrieve Global User, Promote and the list) and
// CUserListView (the list control, inactive users in grey).
//
//     NBRegisterUserWindows();      // template 142 and the 'user' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindUser);

#include <cstdint>

#include "client/issues/person_list_window.h"

class CUserListView : public CPersonListView {
    Q_OBJECT

public:
    static constexpr int32_t kColumnMenuResource = 223;
    static constexpr int32_t kContextMenuResource = 330;
    static constexpr int32_t kGroupField = 2;
    static constexpr int32_t kFoundField = 10;
    static constexpr int32_t kAssignedField = 11;

    explicit CUserListView(QWidget* parent = nullptr);
};

class CUserListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t {
        kTemplateId = 142,
        kIdRetrieveGlobal = CPersonListWindow::kIdRetrieveGlobal,
        kIdPromote = CPersonListWindow::kIdPromote,
    };

    CUserListCtrlView();

    CRecordListView* GetListControl() override { return &m_list; }
    void InitializeView() override;

    CUserListView m_list;
};

class CUserListWindow : public CPersonListWindow {
public:
    static constexpr int32_t kCmdTransferToCustomers = 32788;
    static constexpr int32_t kCmdPromote = 433;
    static constexpr int32_t kCmdRetrieveGlobal = 467;

    // Rights of the user commands.
    enum : int32_t {
        kRightAdd = 5,
        kRightView = 6,
        kRightEdit = 7,
        kRightDelete = 8,
        kRightDuplicate = 50,
        kRightTransfer = 65,
        kRightActivation = 73,
    };

    CUserListWindow();
    ~CUserListWindow() override;

    TView* GetView() override { return &m_view; }
    CPersonListView& PersonList() override { return m_view.m_list; }

    CUserListCtrlView m_view;
};

// Template 142, the list creator of 'user' and the user window.
void NBRegisterUserWindows();
