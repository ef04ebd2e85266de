#pragma once
// CAddGlobalUsersDlg: "Retrieve Global User" (or Customer), the global
// accounts the open project has not taken in yet, to add to it. Inactive
// accounts show, dimmed, only on request. After OK the chosen accounts have
// been added on the server.
//
//     CAddGlobalUsersDlg add(listWindow);
//     add.SetTarget(&document, kItemKindCustomer);
//     if (add.DoModal() == kIdOk) { ... }
//
// CGlobalUserListCtrl: its list, one shown user per row, drawn dimmed for
// an inactive one. The list of shown users points into the dialog's fetched
// users and never deletes them.

#include <cstdint>
#include <memory>

#include <QDialog>
#include <QSize>

#include "client/widgets/layout/dialog_layout.h"
#include "client/widgets/lists/custom_list_ctrl.h"

class CHVDoc;
class CHVUserList;
class CNBButton;
class CNBLookup;
class CNBStatic;

class CGlobalUserListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CGlobalUserListCtrl(QWidget* parent = nullptr);
    ~CGlobalUserListCtrl() override;

    // Takes the list of shown users, whose n-th user is row n's.
    void SetUserList(std::unique_ptr<CHVUserList> users);
    const CHVUserList* GetUserList() const { return m_pUsers.get(); }
    // Every row and the list of shown users go; the users stay their owner's.
    void ClearUsers();

    EListRowLook RowLook(int32_t row) const override;

private:
    std::unique_ptr<CHVUserList> m_pUsers;
};

class CAddGlobalUsersDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdList = 2722;
    static constexpr int32_t kIdPrompt = 2723;
    static constexpr int32_t kIdShowInactive = 1019;
    static constexpr int32_t kIdAdd = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kWidthUnits = 297;
    static constexpr int32_t kHeightUnits = 168;
    static constexpr char kHelpPage[] = "Add_global.html";

    explicit CAddGlobalUsersDlg(QWidget* parent = nullptr);
    ~CAddGlobalUsersDlg() override;

    // The kind changes only to 'user' or 'cust'.
    void SetTarget(CHVDoc* document, int32_t kind);
    int32_t GetKind() const { return m_nKind; }
    // The start, then the dialog run modally.
    int32_t DoModal();
    // The start without the run: texts, columns, the list, the layout.
    void OnInitDialog();
    // Fetches the global accounts again and shows those of the kind that
    // the project lacks.
    void FillList();
    void UpdateAddButton();
    void OnShowInactive();
    void OnAdd();

    CGlobalUserListCtrl& List() const { return *m_pList; }
    QSize GetInitialSize() const { return m_initialSize; }

protected:
    // The fetch; tests and benchmarks answer their own lists.
    virtual std::unique_ptr<CHVUserList> FetchGlobalUsers(class CDBDoc& document);
    void resizeEvent(QResizeEvent* event) override;

private:
    CGlobalUserListCtrl* m_pList;
    CNBStatic* m_pPrompt;
    CNBButton* m_pShowInactive;
    CNBButton* m_pAdd;
    CNBButton* m_pCancel;
    bool m_bShowInactive = false;
    CDialogLayout m_layout;
    QSize m_initialSize;
    CHVDoc* m_pDocument = nullptr;
    CNBLookup* m_pLookup = nullptr;
    // Declared after the list control's pointer; the control's list is
    // always cleared before these go (see the destructor).
    std::unique_ptr<CHVUserList> m_pFetched;
    int32_t m_nKind;
};
