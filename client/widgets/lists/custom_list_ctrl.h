#pragma once
// The owner-drawn list of the configuration and detail lists: rows in one of
// three looks (normal, grey for inactive records, red for records that need
// attention) that a derived list chooses per row, a header that marks the
// sort column with " '", a divider double-click that widens the column to
// its widest visible text, and selection operations by item data.
//
//     class CStateList : public CCustomListCtrl {
//         EListRowLook RowLook(int32_t row) const override {
//             return StateAt(row)->IsActive() ? EListRowLook::kNormal : EListRowLook::kDisabled;
//         }
//     };
//
// CNBListCtrl is the plain list: its one rule is the column width on a
// divider double-click. CNBListBox is the plain list box.
#include <cstdint>

#include <QColor>
#include <QHeaderView>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "client/widgets/layout/nb_location.h"
#include "client/widgets/lists/list_row_model.h"

class CCustomListCtrl;

class CCustomHdrCtrl : public QHeaderView {
    Q_OBJECT

public:
    explicit CCustomHdrCtrl(QWidget* parent = nullptr);

    // What an item shows: its heading, followed by " '" on the sort column.
    QString ItemText(int32_t item) const;

    // Set by the list on a divider double-click; the next paint widens the
    // item to its own text when that is wider, then clears it.
    bool m_bAutosizePending = false;
    int32_t m_nAutosizeColumn = 0;
    // The column the derived list sorts by; -1 none. Lists that sort write it.
    int16_t m_nSortColumn = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

enum class EListRowLook {
    kNormal,
    kDisabled,
    kWarning,
    // Only the background is painted.
    kHidden,
};

// Draws one cell of a CCustomListCtrl in the look its list chooses for the row.
class CCustomListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CCustomListDelegate(CCustomListCtrl& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CCustomListCtrl& m_list;
};

class CCustomListCtrl : public CNBReportView, public CNBLocation {
    Q_OBJECT

public:
    static constexpr const char* kNoSelectionMessage =
        "You must first select an item in the list before taking this action!";

    explicit CCustomListCtrl(QWidget* parent = nullptr);

    // The list widens its last column to fit once the columns are in.
    // Further calls do nothing.
    void SubclassHeader();
    void FitLastColumn();

    // -2, or an index at or past the end, selects the last row; another
    // negative index nothing. Only the selected state changes: neither the
    // current row nor the scroll position moves.
    void SelectItem(int32_t index);
    // The one operation that tells the person: with complain set and no row
    // selected, the message (or kNoSelectionMessage) is shown.
    bool GetFirstSelectedItem(int32_t& index, bool complain = false,
                              const char* message = nullptr) const;
    int32_t GetSelectedIndex() const;
    ListValue GetSelectedData(ListValue defaultData = 0) const;
    // Appends the data of every selected row, in row order; the list's
    // count afterwards.
    uint32_t GetSelectedItemData(LList& list) const;
    int32_t FindItemByData(ListValue data) const;
    // Lists that own their records override it to delete the record too.
    virtual bool DeleteItemByData(ListValue data);
    int32_t DeleteItemsByData(const LList& list);
    bool SelectItemByData(ListValue data);
    void SelectItemsByData(const LList& list);
    // Deletes the selected rows through DeleteItemByData; how many went.
    int32_t RemoveSelectedRows();

    // The look of a row; derived lists choose it from the row's record.
    virtual EListRowLook RowLook(int32_t row) const;

    CCustomHdrCtrl& Header() const { return *m_pHeader; }
    QColor DisabledTextColour() const { return m_disabledTextColour; }
    QColor WarningTextColour() const { return m_warningTextColour; }
    QColor TextColour(bool selected, EListRowLook look) const;
    // The cell's text as painted: a right-aligned column gets a trailing blank.
    QString CellPaintText(int32_t row, int32_t column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void OnDividerDoubleClick(int32_t column);
    // Widens the autosize column to its widest visible text + 6.
    void MeasureVisibleRows();

    CCustomHdrCtrl* m_pHeader;
    CCustomListDelegate* m_pDelegate;
    int32_t m_nAutosizeColumn = -1;
    bool m_bHeaderSubclassed = false;
    QColor m_disabledTextColour;
    QColor m_warningTextColour;
};

class CNBListCtrl : public CNBReportView, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBListCtrl(QWidget* parent = nullptr);

    // The widest of the heading and the column's cells, + 12.
    void OnDividerDblClick(int32_t column);
};

class CNBListBox : public QListWidget, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBListBox(QWidget* parent = nullptr);
};
