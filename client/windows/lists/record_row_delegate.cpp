/*
 * Draws list cells in separate steps for derived delegates: a greyed copy of the option, the bare
 * cell through the widget's own style, then a small icon. The bare cell goes first, because its
 * background would cover the icon.
 */
#include "client/windows/lists/record_row_delegate.h"

#include <QApplication>
#include <QPainter>

QStyleOptionViewItem CRecordRowDelegate::GreyedOption(const QStyleOptionViewItem& option) {
    QStyleOptionViewItem greyed(option);
    const QColor grey = option.palette.color(QPalette::Disabled, QPalette::Text);
    greyed.palette.setColor(QPalette::Text, grey);
    greyed.palette.setColor(QPalette::WindowText, grey);
    return greyed;
}

void CRecordRowDelegate::PaintEmptyCell(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QStyleOptionViewItem empty(option);
    // Fills in text, icon and features from the model, so the clearing has to follow it.
    initStyleOption(&empty, index);
    empty.text.clear();
    empty.icon = QIcon();
    empty.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle* style = empty.widget != nullptr ? empty.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &empty, painter, empty.widget);
}

void CRecordRowDelegate::PaintCellIcon(QPainter* painter, const QRect& cell, int left,
                                       const QIcon& icon) {
    if (icon.isNull()) {
        return;
    }
    // A 20-pixel cell puts the icon (20 - 12) / 2 = 4 pixels below its top.
    const int top = cell.top() + (cell.height() - kCellIconSize) / 2;
    icon.paint(painter, QRect(cell.left() + left, top, kCellIconSize, kCellIconSize));
}
