#pragma once
// CSelectItemsForLinkDlg: "Select <issues> to Add", a search for issues
// (a saved filter, a text, the filter window or a number) whose selected
// results join a link as children. It changes the link and the index of
// its items only on Add.
//
//     CSelectItemsForLinkDlg select(this);
//     select.SetData(document, link, index);
//     if (NBRunModal(select) == kIdOk) { /* the link holds the new items */ }

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <QDialog>
#include <QSize>

#include "client/widgets/layout/dialog_layout.h"

class CDBDoc;
class CDefectFilter;
class CLink;
class CLinkedItem;
class CLinkedItemInfoList;
class CLinkedItemList;
class CLinkItemInfoListCtrl;
class CNBDropdownDataMenu;
class QLabel;
class QPushButton;

class CSelectItemsForLinkDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 525;
    static constexpr int32_t kIdFilterLabel = 1108;
    static constexpr int32_t kIdFilter = 2829;
    static constexpr int32_t kIdResults = 2830;
    static constexpr int32_t kIdFind = 2831;
    static constexpr int32_t kIdAdvancedFind = 2832;
    static constexpr int32_t kIdGoTo = 2835;
    static constexpr int32_t kIdAdd = 1;
    static constexpr int32_t kIdCancel = 2;
    // The sort directions the next click on the sorted column uses.
    static constexpr int32_t kSortDescending = 0;
    static constexpr int32_t kSortAscending = 1;

    explicit CSelectItemsForLinkDlg(QWidget* parent = nullptr);
    ~CSelectItemsForLinkDlg() override;

    // Neither is owned; both must outlive the dialog.
    void SetData(CDBDoc* document, CLink* link, CLinkedItemInfoList* index);

    // The filter of the last search: a saved one's id, or for the custom
    // filter -1 (the server answers its ad-hoc id, -3).
    int32_t GetFilterId() const { return m_nFilterId; }
    const CDefectFilter* GetCustomFilter() const { return m_pCustomFilter.get(); }
    CLinkItemInfoListCtrl& Results() const { return *m_pResults; }
    QSize GetMinimumSize() const { return m_minimumSize; }

    // Empties the list and asks the server again for the filter id or the
    // custom filter.
    void RunSearch();
    void OnFilterChanged();
    void OnFind();
    void OnAdvancedFind();
    void OnGoTo();
    // A click on a heading: the stored direction on the last sorted column,
    // else ascending.
    void OnColumnClick(int32_t column);
    void UpdateAddButton();
    // The selected issues the link lacks join it, in the list's order.
    void OnAdd();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void FillFilterDropdown();
    void ClearResults();

    CDBDoc* m_pDocument = nullptr;
    CLink* m_pLink = nullptr;
    CLinkedItemInfoList* m_pIndex = nullptr;
    std::unique_ptr<CLinkedItemInfoList> m_pResultIndex;
    std::unique_ptr<CLinkedItemList> m_pResultItems;
    // The result items by item, for Add.
    std::unordered_map<uint64_t, const CLinkedItem*> m_resultByItem;
    std::unique_ptr<CDefectFilter> m_pCustomFilter;
    int32_t m_nFilterId = 0;
    int32_t m_nSortColumn = 0;
    int32_t m_nSortDirection = kSortDescending;
    bool m_bInitialised = false;
    QSize m_minimumSize;
    CDialogLayout m_layout;

    CLinkItemInfoListCtrl* m_pResults;
    QPushButton* m_pFind;
    QPushButton* m_pAdvancedFind;
    QPushButton* m_pGoTo;
    QLabel* m_pFilterLabel;
    CNBDropdownDataMenu* m_pFilter;
    QPushButton* m_pAdd;
    QPushButton* m_pCancel;
};
