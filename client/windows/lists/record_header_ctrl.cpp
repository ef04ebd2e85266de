/*
 * Draws the headings of a CRecordListView and turns mouse actions on them into calls on that view.
 * The constructor connects the click, resize and divider signals of QHeaderView to handlers, which
 * pass sorting, widths and fitting on to the view. Sections count from 0 here and in SortByColumn,
 * but the view's width calls count from 1, hence the + 1 in two handlers. A click needs two steps:
 * the press stores the modifier keys and the later click signal reads them.
 */
#include "client/windows/lists/record_header_ctrl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "client/windows/lists/record_list_view.h"

CRecordHeaderCtrl::CRecordHeaderCtrl(CRecordListView& list)
    : QHeaderView(Qt::Horizontal, &list), m_list(list) {
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    // The columns' own minimums apply while dragging (the fixed column's is
    // higher); nothing narrower than the lowest of them.
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionClicked, this, &CRecordHeaderCtrl::OnSectionClicked);
    connect(this, &QHeaderView::sectionResized, this, &CRecordHeaderCtrl::OnSectionResized);
    connect(this, &QHeaderView::sectionHandleDoubleClicked, this,
            &CRecordHeaderCtrl::OnHandleDoubleClicked);
}

void CRecordHeaderCtrl::SetPrimarySortColumn(int16_t column) {
    m_nPrimarySortColumn = column;
    // QHeaderView paints on its viewport, so the update must go there. The default of -1 matches
    // no section and so marks none.
    viewport()->update();
}

void CRecordHeaderCtrl::SetSecondarySortColumn(int16_t column) {
    m_nSecondarySortColumn = column;
    viewport()->update();
}

QString CRecordHeaderCtrl::GetPaintedText(int column) const {
    QString text;
    if (model() != nullptr) {
        text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // A column can carry both marks.
    if (column == m_nPrimarySortColumn) {
        text += QStringLiteral(" '");
    }
    if (column == m_nSecondarySortColumn) {
        text += QStringLiteral(" ''");
    }
    return text;
}

void CRecordHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) {
        return;
    }
    // The style draws only the empty section: text and sort indicator are cleared, and the heading
    // with its marks is drawn by hand afterwards.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.sortIndicator = QStyleOptionHeader::None;
    option.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The text sits 2 pixels in on the left and 4 on the right, one line.
    const QRect textRect = rect.adjusted(2, 0, -4, 0);
    // The marks are part of the text that gets elided, so a narrow column loses them first. A
    // section 60 pixels wide leaves 54 for the text.
    const QString text =
        fontMetrics().elidedText(GetPaintedText(logicalIndex), Qt::ElideRight, textRect.width());
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

void CRecordHeaderCtrl::mousePressEvent(QMouseEvent* event) {
    // The click signal comes on release; Shift counts as it was at the press.
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void CRecordHeaderCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // The view opens the menu; accepting the event then keeps Qt from offering it to the parent
    // widget too.
    m_list.OpenColumnMenu(event->pos());
    event->accept();
}

void CRecordHeaderCtrl::OnSectionClicked(int logicalIndex) {
    m_list.SortByColumn(logicalIndex, (m_pressModifiers & Qt::ShiftModifier) != 0);
}

void CRecordHeaderCtrl::OnSectionResized(int logicalIndex, int oldSize, int newSize) {
    (void)oldSize;
    // Two kinds of resize are ignored: those made while the view applies its columns, and the
    // nested signal that resizeSection below raises before it returns.
    if (m_bClamping || m_list.m_bApplyingColumns || logicalIndex < 0 ||
        logicalIndex >= m_list.GetColumnCount()) {
        return;
    }
    const int minimum = m_list.m_columns[static_cast<size_t>(logicalIndex)].m_nMinWidth;
    int width = newSize;
    // With a minimum of 40, a drag to 25 sets the section back to 40. The nested signal stops at
    // m_bClamping, so the view is told once, with 40.
    if (width < minimum) {
        width = minimum;
        m_bClamping = true;
        resizeSection(logicalIndex, width);
        m_bClamping = false;
    }
    m_list.SetColumnWidth(logicalIndex + 1, width);
}

void CRecordHeaderCtrl::OnHandleDoubleClicked(int logicalIndex) {
    m_list.FitColumnWidth(logicalIndex + 1);
}
