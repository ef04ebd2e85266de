#pragma once
// A one-column list whose rows the person reorders by dragging the grip at
// their left edge. The texts are the caller's: row i shows entry i + 1 of
// its list of text pointers, and a drag exchanges entries of that list as
// the pointer passes over rows.
//
//     LList texts;                     // const char* per row, caller's
//     table.SetTextList(&texts);
//     table.InsertColumn(0, "", kListFormatLeft, 200);
//     for (...) table.InsertItem(table.GetItemCount(), "");
#include <QElapsedTimer>
#include <QTimer>

#include "client/widgets/lists/list_row_model.h"

class CDraggableStringTable : public CNBReportView {
    Q_OBJECT

public:
    // The grip column at the left edge of each row.
    static constexpr int32_t kGripWidth = 16;
    // The least time between two scroll steps of a drag.
    static constexpr int32_t kScrollIntervalMs = 10;

    explicit CDraggableStringTable(QWidget* parent = nullptr);

    // Not owned; null shows empty rows.
    void SetTextList(LList* texts) { m_pTexts = texts; }
    LList* GetTextList() const { return m_pTexts; }
    // Null for a row without an entry.
    const char* RowText(int32_t row) const;

    bool IsDragging() const { return m_nDragRow >= 0; }
    bool IsDragMarkDrawn() const { return m_bDragMark; }

protected:
    // Where a press starts a drag: the grip. Lists that draw their own rows
    // choose another place.
    virtual bool IsDragHandle(QPoint at) const { return at.x() < kGripWidth; }
    // Exchanges what rows a and b (0-based) show as the pointer passes; the
    // text entries here, when both rows have one.
    virtual void SwapRowEntries(int32_t a, int32_t b);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    // One pass of the drag at the pointer: scroll near an edge, exchange
    // with the row under the pointer, mark the dragged row.
    void DragTo(QPoint at);
    // Scrolls one row when the pointer is within half a row of an edge.
    bool ScrollNearEdge(QPoint at);
    void EndDrag();
    QRect MarkerRect() const;
    void DrawGrip(QPainter& painter, const QRect& rowRect) const;

    LList* m_pTexts = nullptr;
    bool m_bDragMark = false;
    int32_t m_nDragRow = -1;
    int32_t m_nRowHeight = 0;
    QPoint m_lastPointer;
    QElapsedTimer m_sinceScroll;
    QTimer m_scrollTimer;
};
