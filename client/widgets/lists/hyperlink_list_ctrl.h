#pragma once
// The e-mail notification hyperlinks of an issue: one row per live
// hyperlink, sorted by a click on a column heading (again: the other way),
// the selected rows kept selected across the sort.
//
//     list.SetDocument(NBGetControlContext());
//     list.SetHyperlinkList(&issue.GetHyperlinks());
//     list.SetupColumns();
//     list.FillList(false);
#include "client/widgets/lists/custom_list_ctrl.h"

class CDefectHyperlinkList;
class CNBControlContext;

class CHyperlinkListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    enum : int32_t {
        kColumnNotifyDate,
        kColumnUser,
        kColumnHyperlinkId,
        kColumnTimesUsed,
        kColumnLastUsed,
        kColumnCount,
    };

    explicit CHyperlinkListCtrl(QWidget* parent = nullptr);

    // Neither is owned.
    void SetDocument(CNBControlContext* document) { m_pDocument = document; }
    void SetHyperlinkList(CDefectHyperlinkList* hyperlinks) { m_pHyperlinks = hyperlinks; }
    CDefectHyperlinkList* GetHyperlinkList() const { return m_pHyperlinks; }

    // Five columns over the client width; the sort mark on "Hyperlink ID".
    void SetupColumns();
    // Nothing without a document, a list and the document's lookup.
    void FillList(bool resort);
    // Sorts by the column's field, the other way round from the last sort.
    void OnColumnClick(int32_t column);
    // The record leaves the list and is deleted, then the row goes; true
    // only when both happened.
    bool DeleteItemByData(ListValue data) override;

    // A row's item data for a hyperlink key and back.
    static ListValue DataOfKey(int32_t key);
    static int32_t KeyOfData(ListValue data);

private:
    CNBControlContext* m_pDocument = nullptr;
    CDefectHyperlinkList* m_pHyperlinks = nullptr;
};
