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

#include <cstdint>

#include <QIcon>
#include <QStyledItemDelegate>

#include "client/windows/lists/record_list_model.h"

class CRecordRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCellIconSize = 12;

protected:
    // The cell about to be drawn: false for a row without cells; else the
    // option as the row shows (grey when the list greys the row) and the
    // column's field key (0 outside the columns).
    template <class List>
    static bool PrepareCell(const List& list, const QStyleOptionViewItem& option,
                            const QModelIndex& index, QStyleOptionViewItem& shown, int32_t& key) {
        const CRecordListModel* model = list.GetModel();
        if (model == nullptr || !model->RowHasCells(index.row())) {
            return false;
        }
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        shown = list.IsRowGreyed(index.row() + 1, selected) ? GreyedOption(option) : option;
        const auto& columns = list.GetColumns();
        key = index.column() >= 0 && index.column() < static_cast<int>(columns.size())
                  ? columns[static_cast<size_t>(index.column())].m_nFieldKey
                  : 0;
        return true;
    }
    // The option with its text in the palette's disabled colour.
    static QStyleOptionViewItem GreyedOption(const QStyleOptionViewItem& option);
    // The background and focus as any cell has them, without text or icon.
    void PaintEmptyCell(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    // The icon left pixels into the cell, centred in its height; nothing for
    // a null icon.
    static void PaintCellIcon(QPainter* painter, const QRect& cell, int left, const QIcon& icon);
};
