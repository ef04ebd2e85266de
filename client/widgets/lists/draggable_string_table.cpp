/*
 * Turns a press on a row's grip into a live reorder of the caller's text list. The press records
 * the dragged row and starts a timer; mouse moves and timer ticks then both run the same drag
 * pass, which may scroll, exchanges two entries and asks for a repaint, until the left button is
 * released. The model's rows never move: painting looks each text up again, so an exchange shows
 * as soon as the rows repaint. A dragged row of -1 means no drag, and the handlers and the marker
 * test for it.
 */
#include "client/widgets/lists/draggable_string_table.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "client/widgets/control_text.h"

CDraggableStringTable::CDraggableStringTable(QWidget* parent) : CNBReportView(parent) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change when the pointer merely hovers over a grip.
    viewport()->setMouseTracking(true);
    m_scrollTimer.setInterval(kScrollIntervalMs);
    // A pointer held still near an edge sends no move events, so the timer repeats the pass at its
    // last position to keep the list scrolling.
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        if (IsDragging()) {
            DragTo(m_lastPointer);
        }
    });
}

const char* CDraggableStringTable::RowText(int32_t row) const {
    if (!m_pTexts || row < 0 || static_cast<uint32_t>(row) >= m_pTexts->GetCount()) {
        return nullptr;
    }
    // Rows count from 0 and the list from 1: row 0 reads entry 1. The bounds test above has
    // already refused rows at or past the entry count.
    return m_pTexts->PtrAt<const char>(static_cast<ArrayIndexT>(row) + 1);
}

void CDraggableStringTable::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid() || !IsDragHandle(at)) {
        CNBReportView::mousePressEvent(event);
        return;
    }
    // Measured once per drag from the first row; the scroll zones and the per-pixel scroll step
    // both depend on it.
    m_nRowHeight = GetItemCount() > 0 ? visualRect(Model().index(0, 0)).height() : 0;
    m_nDragRow = index.row();
    m_bDragMark = true;
    m_lastPointer = at;
    m_sinceScroll.start();
    m_scrollTimer.start();
    viewport()->update();
    event->accept();
}

void CDraggableStringTable::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (IsDragging()) {
        m_lastPointer = at;
        DragTo(at);
        event->accept();
        return;
    }
    if (IsDragHandle(at)) {
        viewport()->setCursor(Qt::SizeVerCursor);
    } else {
        viewport()->unsetCursor();
    }
    CNBReportView::mouseMoveEvent(event);
}

void CDraggableStringTable::mouseReleaseEvent(QMouseEvent* event) {
    if (IsDragging() && event->button() == Qt::LeftButton) {
        EndDrag();
        event->accept();
        return;
    }
    CNBReportView::mouseReleaseEvent(event);
}

bool CDraggableStringTable::ScrollNearEdge(QPoint at) {
    if (m_sinceScroll.elapsed() <= kScrollIntervalMs) {
        return false;
    }
    QScrollBar* bar = verticalScrollBar();
    const int32_t half = m_nRowHeight / 2;
    int32_t step = 0;
    // With rows 20 pixels high and a viewport of 200, half is 10: a pointer at y 0 to 9 scrolls up
    // and one past 190 scrolls down. At the end of the bar's range the step stays 0.
    if (at.y() < half && bar->value() > bar->minimum()) {
        step = -1;
    } else if (at.y() > viewport()->height() - half && bar->value() < bar->maximum()) {
        step = 1;
    }
    if (step == 0) {
        return false;
    }
    m_bDragMark = false;
    // The bar counts pixels in this mode and rows in the other, so one row is 20 units here for a
    // row 20 pixels high, but a single unit below.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setValue(bar->value() + step * m_nRowHeight);
    } else {
        bar->setValue(bar->value() + step);
    }
    m_sinceScroll.start();
    return true;
}

void CDraggableStringTable::DragTo(QPoint at) {
    const QModelIndex index = indexAt(at);
    // A pointer over no row, such as below the last one, neither scrolls nor exchanges anything;
    // the drag itself goes on.
    if (!index.isValid()) {
        return;
    }
    ScrollNearEdge(at);
    const int32_t row = index.row();
    if (row != m_nDragRow) {
        m_bDragMark = false;
        // This is an exchange, not an insertion. Dragging A down from A, B, C through each row
        // gives B, A, C and then B, C, A; a jump straight to the last row gives C, B, A.
        SwapRowEntries(m_nDragRow, row);
        update(Model().index(m_nDragRow, 0));
        update(Model().index(row, 0));
        m_nDragRow = row;
    }
    // A cleared mark means that this pass scrolled or changed rows, so the whole viewport is
    // repainted and the marker leaves its former place. A pass that did neither costs no repaint.
    if (!m_bDragMark) {
        m_bDragMark = true;
        viewport()->update();
    }
}

void CDraggableStringTable::SwapRowEntries(int32_t a, int32_t b) {
    if (m_pTexts && RowText(a) && RowText(b)) {
        m_pTexts->Swap(static_cast<ArrayIndexT>(a) + 1, static_cast<ArrayIndexT>(b) + 1);
    }
}

void CDraggableStringTable::EndDrag() {
    m_scrollTimer.stop();
    m_nDragRow = -1;
    m_bDragMark = false;
    viewport()->update();
}

QRect CDraggableStringTable::MarkerRect() const {
    if (!IsDragging()) {
        return QRect();
    }
    const QRect row = visualRect(Model().index(m_nDragRow, 0));
    const int32_t left =
        header()->count() > 0 ? header()->sectionViewportPosition(0) + header()->sectionSize(0) : 0;
    return QRect(QPoint(left, row.top()), QPoint(viewport()->width() - 1, row.bottom()));
}

void CDraggableStringTable::paintEvent(QPaintEvent* event) {
    CNBReportView::paintEvent(event);
    if (m_bDragMark && IsDragging()) {
        // Drawn here, not by the style: styles draw a focus frame only after
        // keyboard navigation, and the marker must show during a mouse drag.
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws an outline one pixel wider and higher than its rectangle, so the
        // rectangle shrinks by one to keep the right and bottom edges visible.
        painter.drawRect(MarkerRect().adjusted(0, 0, -1, -1));
    }
}

void CDraggableStringTable::DrawGrip(QPainter& painter, const QRect& rowRect) const {
    // Three short bars, 16 pixels high, centred in the row.
    const int32_t top = rowRect.top() + (rowRect.height() - kGripWidth) / 2;
    painter.save();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid));
    // For a row 20 pixels high with its top at 0, the centred top is 2 and the bars lie at y 7, 10
    // and 13.
    for (const int32_t y : {top + 5, top + 8, top + 11}) {
        painter.drawLine(rowRect.left() + 3, y, rowRect.left() + 12, y);
    }
    painter.restore();
}

void CDraggableStringTable::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const char* text = RowText(index.row());
    // A row without an entry is left wholly undrawn: no background, grip or focus frame.
    if (!text) {
        return;
    }
    const bool selected = selectionModel()->isRowSelected(index.row(), QModelIndex());
    const bool enabled = isEnabled();
    QRect rowRect = option.rect;
    rowRect.setLeft(0);
    rowRect.setRight(viewport()->width() - 1);
    // The disabled look wins over selection, both for the background here and for the text colour
    // below.
    if (!enabled) {
        painter->fillRect(rowRect, palette().color(QPalette::Disabled, QPalette::Button));
    } else if (selected) {
        painter->fillRect(rowRect, palette().color(QPalette::Base));
        // The highlight starts right of the grip, so the grip keeps the base colour even in a
        // selected row.
        painter->fillRect(rowRect.adjusted(kGripWidth, 0, 0, 0),
                          palette().color(QPalette::Highlight));
    } else {
        painter->fillRect(rowRect, palette().color(QPalette::Base));
    }
    if (currentIndex().row() == index.row() && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rowRect.adjusted(kGripWidth, 0, 0, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    QColor colour = palette().color(QPalette::Text);
    if (!enabled) {
        colour = palette().color(QPalette::Disabled, QPalette::Text);
    } else if (selected) {
        colour = palette().color(QPalette::HighlightedText);
    }
    // The grip must follow the fills, which cover the full row width and would paint over it.
    DrawGrip(*painter, rowRect);
    const QRect textRect = rowRect.adjusted(kGripWidth, 0, 0, 0);
    painter->save();
    painter->setPen(colour);
    painter->drawText(
        textRect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft,
        option.fontMetrics.elidedText(NBToQString(text), Qt::ElideRight, textRect.width()));
    painter->restore();
}
