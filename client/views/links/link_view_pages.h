#pragma once
// The link dialog's two pages: "Linked Items" (the parent and the ordered
// children, or the peers, with the buttons that arrange them) and "Link
// History". Both work on the dialog's link in place; nothing here is owned.
//
//     m_pItemPage->SetData(document, mode, link, index, this);
//     m_pTabs->AddPage(CLinkedItemPage::kTemplateId, "Linked Items", m_pItemPage.get());

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"

class CDBDoc;
class CHVDoc;
class CLink;
class CLinkHistoryItemList;
class CLinkItemInfoListCtrl;
class CLinkViewDlg;
class CLinkedItemInfoList;
class QLabel;
class QPushButton;

class CLinkedItemPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 523,
        kIdParentList = 1002,
        kIdChildrenList = 1003,
        kIdFirstLabel = 2848,
        kIdSecondLabel = 2849,
        kIdSelect = 1004,
        kIdMoveUp = 1435,
        kIdMoveDown = 1436,
        kIdMakeParent = 1437,
        kIdRemove = 1005,
    };
    // Rows to select on a refill besides a row number.
    enum : int32_t { kSelectNone = -1, kSelectLast = -2 };

    explicit CLinkedItemPage(QWidget* parent = nullptr);
    ~CLinkedItemPage() override;

    void SetData(CDBDoc* document, int32_t mode, CLink* link, CLinkedItemInfoList* index,
                 CLinkViewDlg* owner);
    void LoadControls() override;

    // The link's definition decides the labels and whether a parent may be.
    void ApplyDefinition();
    void Refill(int32_t selectChild);
    void UpdateButtons();
    void OnChildClicked(int32_t row);
    void OnParentClicked();
    void OnMoveUp();
    void OnMoveDown();
    void OnMakeParent();
    void OnRemove();
    void OnSelectItems();

    CLinkItemInfoListCtrl* GetParentList() const { return m_pParentList; }
    CLinkItemInfoListCtrl* GetChildrenList() const { return m_pChildrenList; }
    int32_t GetMode() const { return m_nMode; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    void MoveSelected(bool up);
    // The child of the selected row; null without one.
    class CLinkedItem* SelectedChild() const;
    void AfterChange(int32_t selectChild);

    CDBDoc* m_pDocument = nullptr;
    int32_t m_nMode = 2;
    CLink* m_pLink = nullptr;
    CLinkedItemInfoList* m_pIndex = nullptr;
    CLinkViewDlg* m_pOwner = nullptr;

    QLabel* m_pFirstLabel;
    CLinkItemInfoListCtrl* m_pParentList;
    QLabel* m_pSecondLabel;
    CLinkItemInfoListCtrl* m_pChildrenList;
    QPushButton* m_pSelect;
    QPushButton* m_pMoveUp;
    QPushButton* m_pMoveDown;
    QPushButton* m_pMakeParent;
    QPushButton* m_pRemove;
};

// Who changed the link, when and how, oldest first.
class CLinkHistoryListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CLinkHistoryListCtrl(QWidget* parent = nullptr);

    void InitColumns(CHVDoc* document);
    void ShowHistory(const CLinkHistoryItemList* history);

private:
    CHVDoc* m_pDocument = nullptr;
};

class CLinkHistoryPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    enum : int32_t { kTemplateId = 524, kIdHistory = 2113 };

    explicit CLinkHistoryPage(QWidget* parent = nullptr);
    ~CLinkHistoryPage() override;

    void SetData(CDBDoc* document, int32_t mode, CLink* link, CLinkViewDlg* owner);
    void LoadControls() override;
    CLinkHistoryListCtrl* GetHistoryList() const { return m_pHistory; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDBDoc* m_pDocument = nullptr;
    int32_t m_nMode = 2;
    CLink* m_pLink = nullptr;
    CLinkViewDlg* m_pOwner = nullptr;
    CLinkHistoryListCtrl* m_pHistory;
};
