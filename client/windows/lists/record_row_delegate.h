#pragma once
// What the list controls' row delegates share: grey text for rows a list
// greys out, and cells that show an icon in place of their text.
//
//     void paint(QPainter* painter, const QStyleOptionViewItem& option,
//                const QModelIndex& index) const override {
//         QStyleOptionViewItem shown = greyed ? GreyedOption(option) : option;
//         PaintEmptyCell(painter, shown, index);
//         PaintCellIcon(painter, option.rect, 2, icon);
//     }

#include <QIcon>
#include <QStyledItemDelegate>

class CRecordRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCellIconSize = 12;

protected:
    // The option with its text in the palette's disabled colour.
    static QStyleOptionViewItem GreyedOption(const QStyleOptionViewItem& option);
    // The background and focus as any cell has them, without text or icon.
    void PaintEmptyCell(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    // The icon left pixels into the cell, centred in its height; nothing for
    // a null icon.
    static void PaintCellIcon(QPainter* painter, const QRect& cell, int left, const QIcon& icon);
};
