#pragma once
// The customer list: CCustomerListWindow (the frame), CCustomerListCtrlView
// (its view: the list buttons, Retrieve Global Customer, Promote, Search and
// the list) and CCustomerListView (the list control, inactive customers in
// grey).
//
//     NBRegisterCustomerWindows();      // template 261 and the 'cust' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindCustomer);
//
// A customer row's value has bit 0 set when the customer is inactive or
// disabled; what the selection holds of it is read once per selection
// change.

#include <cstdint>

#include "client/issues/person_list_window.h"

enum : int32_t {
    kCustomerRowInactive = kPersonRowInactive,
};

class CCustomerListView : public CPersonListView {
    Q_OBJECT

public:
    static constexpr int32_t kColumnMenuResource = 230;
    static constexpr int32_t kContextMenuResource = 329;

    explicit CCustomerListView(QWidget* parent = nullptr);
};

class CCustomerListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t {
        kTemplateId = 261,
        kIdSearch = 1032,
        kIdRetrieveGlobal = CPersonListWindow::kIdRetrieveGlobal,
        kIdPromote = CPersonListWindow::kIdPromote,
    };

    CCustomerListCtrlView();

    CRecordListView* GetListControl() override { return &m_list; }
    void InitializeView() override;

    CCustomerListView m_list;
};

class CCustomerListWindow : public CPersonListWindow {
public:
    static constexpr int32_t kCmdMakeUser = 32788;
    static constexpr int32_t kCmdPromote = 434;
    static constexpr int32_t kCmdRetrieveGlobal = 468;
    // The Search button's code.
    static constexpr int32_t kCodeSearch = 0;

    // Rights of the customer commands.
    enum : int32_t {
        kRightDuplicate = 55,
        kRightAdd = 56,
        kRightView = 57,
        kRightEdit = 58,
        kRightDelete = 59,
        kRightMakeUser = 66,
        kRightActivation = 74,
    };

    CCustomerListWindow();
    ~CCustomerListWindow() override;

    TView* GetView() override { return &m_view; }
    CPersonListView& PersonList() override { return m_view.m_list; }
    void UpdateCommandButtons() override;
    void OnPersonButton(int32_t code) override;

    void OpenCustomer(int32_t mode, int32_t id) { OpenPerson(mode, id); }
    void FindCustomer();
    void MakeSelectedUsers() { TransferSelected(); }
    void RetrieveGlobalCustomers() { RetrieveGlobalPeople(); }

    CCustomerListCtrlView m_view;
};

// Template 261 and the list creator of 'cust'.
void NBRegisterCustomerWindows();
