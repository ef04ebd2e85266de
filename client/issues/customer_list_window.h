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
#include <memory>
#include <string>

#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CDBDoc;
class CUserBase;
class QMenu;

enum : int32_t {
    kCustomerRowInactive = 0x1,
};

class CCustomerListView : public CRecordListView {
    Q_OBJECT

public:
    static constexpr int32_t kColumnMenuResource = 230;
    static constexpr int32_t kContextMenuResource = 329;
    static constexpr int32_t kNameField = 1;
    static constexpr int32_t kFoundField = 10;

    explicit CCustomerListView(QWidget* parent = nullptr);

    // Inactive and not selected: drawn in the disabled text colour.
    bool IsRowGreyed(int32_t row, bool selected) const;
    bool BuildColumnMenu(QMenu& menu) override;
    // Names changed: repainted when the Name column shows.
    void RefreshDisplay(int32_t changeFlags) override;
    bool ShowsField(int32_t field) const;
    // The context menu (329) with the window's states.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CCustomerListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t {
        kTemplateId = 261,
        kIdSearch = 1032,
        kIdRetrieveGlobal = 1033,
        kIdPromote = 1034,
    };

    CCustomerListCtrlView();

    CRecordListView* GetListControl() override { return &m_list; }
    void InitializeView() override;

    CCustomerListView m_list;
};

class CCustomerListWindow : public CRecordToZazizBaseWindow {
public:
    static constexpr int32_t kCmdMakeUser = 32788;
    static constexpr int32_t kCmdActivate = 32976;
    static constexpr int32_t kCmdInactivate = 32979;
    static constexpr int32_t kCmdPromote = 434;
    static constexpr int32_t kCmdRetrieveGlobal = 468;
    static constexpr int32_t kCodePromote = 30004;
    static constexpr int32_t kCodeRetrieveGlobal = 30005;

    // Rights of the customer commands.
    enum : int32_t {
        kRightPrint = 26,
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

    // ---- the list-window slots
    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CCustomerListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void OnSelectionChanged() override;
    void ApplyChangeList(const CChangeNotificationList& changes) override;
    void ViewSelected() override { OpenSelected(kItemModeView); }
    void EditSelected() override { OpenSelected(kItemModeEdit); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(kRightEdit); }
    bool CanView() const override { return HasRight(kRightView); }

    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;
    // The status-bar prompt, expanded: the list's own for duplicate, make
    // user, activate and inactivate, else the frame's.
    std::string GetMessageString(int32_t id) const;

    // ---- the customer list's own
    // Mode 0 add, 1 edit, 2 view.
    void OpenSelected(int32_t mode);
    // Modes 1 and 2: every row as the navigation list.
    void OpenCustomer(int32_t mode, int32_t id);
    void FindCustomer();
    void MakeSelectedUsers();
    void ChangeSelectedActivation(bool activate);
    void PromoteSelected();
    void RetrieveGlobalCustomers();
    // Of the selection, as last read: an inactive row, an active row.
    bool SelectionHasInactive() const { return m_bSelectionHasInactive; }
    bool SelectionHasActive() const { return m_bSelectionHasActive; }

    CCustomerListCtrlView m_view;

private:
    CDBDoc* GetDBDoc() const;
    bool HasRight(int32_t right) const;
    bool HasGlobalUserRight() const;
    // The selected customer when exactly one row is, found in the lookup.
    const CUserBase* SingleSelectedCustomer() const;
    bool CanPromoteSelection() const;
    void ReadSelectionActivity();

    bool m_bSelectionHasInactive = false;
    bool m_bSelectionHasActive = false;
};

// Template 261 and the list creator of 'cust'.
void NBRegisterCustomerWindows();
