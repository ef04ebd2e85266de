#pragma once
// The issue window's Links page (template 526): the links the issue belongs
// to, the items of the selected link, and the buttons that act on them. The
// page decides nothing: its lists' notices and its buttons go to the issue
// view, which owns the issue, its link manager and the document.
//
//     page->SetDefectView(view);
//     links->InitColumns(document);
//     links->LoadLinks(&manager->GetLinks());   // rows point at the links
//     details->InitColumns(document, manager);  // rows name index entries

#include <cstdint>

#include <QWidget>

#include "client/issues/defect_pages.h"
#include "client/widgets/lists/custom_list_ctrl.h"

class CHVDoc;
class CLink;
class CLinkList;
class CLinkManager;
class CLinkedItemInfo;

// Controls of the Links page.
enum : int32_t {
    kIdDefectLinksList = 2841,
    kIdDefectLinkDetailsLabel = 2843,
    kIdDefectLinkDetails = 2842,
    kIdDefectAddLink = 2833,
    kIdDefectViewLink = 2834,
    kIdDefectEditLink = 2836,
    kIdDefectDeleteLink = 2837,
    kIdDefectDiagramLinks = 2838,
    kIdDefectViewLinkedIssue = 2839,
    kIdDefectEditLinkedIssue = 2840,
};

// The mark of a broken link in the links list.
constexpr int32_t kIconDefectBrokenLink = 530;

constexpr char kDefectDeleteLinkQuestion[] =
    "Are you sure you want to delete the link? \nThis action affects all items in the link and "
    "cannot be undone.";

// The links of the issue, one row a link whose definition the project
// knows; each row's data is its CLink, which the list never owns.
class CDefectLinksListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    static constexpr int32_t kMarkColumnWidth = 24;

    explicit CDefectLinksListCtrl(QWidget* parent = nullptr);

    // Without the document's lookup the list gets no columns.
    void InitColumns(CHVDoc* document);
    void LoadLinks(const CLinkList* links);
    // Null outside the rows.
    CLink* GetLinkAt(int32_t row) const;
    // The icon a broken link's row shows; null when it has none.
    const QPixmap& GetBrokenMark() const { return m_brokenMark; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    CHVDoc* m_pDocument = nullptr;
    const CLinkList* m_pLinks = nullptr;
    QPixmap m_brokenMark;
};

// The items of the selected link; each row's data is the 1-based position
// of its entry in the link manager's index. Items that are not open are
// drawn dimmed.
class CDefectLinkDetailsListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CDefectLinkDetailsListCtrl(QWidget* parent = nullptr);

    // Without the document's lookup the list gets no columns.
    void InitColumns(CHVDoc* document, CLinkManager* manager);
    // The manager the rows' positions refer to (after a refetch).
    void SetLinkManager(CLinkManager* manager) { m_pManager = manager; }
    // The entry of the row; null when the manager has none there.
    CLinkedItemInfo* GetEntryAt(int32_t row) const;
    EListRowLook RowLook(int32_t row) const override;

private:
    CHVDoc* m_pDocument = nullptr;
    CLinkManager* m_pManager = nullptr;
};

class CDefectLinkTab : public QWidget, public CNBLocation, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CDefectLinkTab(QWidget* parent = nullptr);
    // Anchors, and the lists' notices and the buttons to the view.
    void ConnectControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDefectPageAnchors m_anchors;
};

// Template 526 of the Links page.
void NBRegisterDefectLinkTemplate();
