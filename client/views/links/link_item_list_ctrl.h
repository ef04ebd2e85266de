#pragma once
// CLinkItemInfoListCtrl: linked items as rows of number, summary and status,
// either one entry (a link's parent) or a link's items in order through the
// index of their entries. Each row's data is its CLinkedItemInfo, which the
// list never owns; items that are not open are drawn dimmed.
//
//     children->InitColumns(&document);
//     children->ShowItems(&link.GetChildren(), &index);
//     CLinkedItemInfo* entry = children->GetEntryAt(row);

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"

class CHVDoc;
class CLinkedItemInfo;
class CLinkedItemInfoList;
class CLinkedItemList;

class CLinkItemInfoListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    enum : int32_t { kShowNone = 0, kShowEntry = 1, kShowList = 2 };

    explicit CLinkItemInfoListCtrl(QWidget* parent = nullptr);
    ~CLinkItemInfoListCtrl() override;

    // Without the document or its lookup the list gets no columns.
    void InitColumns(CHVDoc* document);
    // One row; a number of -1 or -2 shows empty.
    void ShowItem(CLinkedItemInfo* entry);
    // One row per item the index has an entry for, in the list's order.
    void ShowItems(const CLinkedItemList* items, const CLinkedItemInfoList* index);
    // Null outside the rows.
    CLinkedItemInfo* GetEntryAt(int32_t row) const;
    EListRowLook RowLook(int32_t row) const override;

private:
    CHVDoc* m_pDocument = nullptr;
    int32_t m_nShowKind = kShowNone;
    CLinkedItemInfo* m_pEntry = nullptr;
    const CLinkedItemList* m_pItems = nullptr;
    const CLinkedItemInfoList* m_pIndex = nullptr;
};
