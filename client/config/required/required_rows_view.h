#pragma once
// CRequiredDlgRowsView: the scrolling window of the required fields dialog.
// It owns its rows, stacks them from its top, each as wide as the space
// beside the scroll bar, and scrolls them in 8-pixel lines, pages of its
// own height, or to the thumb. The position stays within 0 and the rows'
// height less the page.
//
//     auto* view = new CRequiredDlgRowsView;
//     view->Create(placeholder->geometry(), dialog);
//     view->AddRow(std::move(row));
//     view->LayoutRows();

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "client/widgets/layout/nb_location.h"

class CReqFieldRow;
class QScrollBar;

class CRequiredDlgRowsView : public QWidget {
    Q_OBJECT

public:
    enum : int32_t { kControlId = 498, kLineStep = 8 };

    CRequiredDlgRowsView();
    ~CRequiredDlgRowsView() override;

    // A child of the parent on the rectangle (parent coordinates).
    void Create(const QRect& rect, QWidget* parent);
    // Rows are made as children of the content.
    QWidget* GetContent() const { return m_pContent; }
    void AddRow(std::unique_ptr<CReqFieldRow> row);
    void RemoveAllRows();
    void ResetScroll();
    void LayoutRows();
    // Remembers the view's place; ResizeWithParent keeps its top and
    // follows the parent's change of height since then.
    void Anchor();
    void ResizeWithParent(int32_t dx, int32_t dy);

    int32_t GetScrollPos() const { return m_nScrollPos; }
    int32_t GetPageHeight() const { return m_nPageHeight; }
    int32_t GetTotalHeight() const { return m_nTotalHeight; }
    QScrollBar* GetScrollBar() const { return m_pScrollBar; }
    const std::vector<std::unique_ptr<CReqFieldRow>>& GetRows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBar();
    void ScrollTo(int32_t position);
    int32_t ClientWidth() const;

    int32_t m_nScrollPos = 0;
    int32_t m_nPageHeight = 0;
    int32_t m_nTotalHeight = 0;
    int32_t m_nLineStep = kLineStep;
    bool m_bAnchored = false;
    CNBLocation m_anchor;
    QWidget* m_pContent = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    std::vector<std::unique_ptr<CReqFieldRow>> m_rows;
};
