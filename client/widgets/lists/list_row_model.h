#pragma once
// The report view of the system's list controls: rows of cell texts, each
// row carrying one pointer-sized value (normally the record it shows), over
// a table model of its own. Indexes are 0-based as the list controls number
// their rows; texts cross as Windows-1252 bytes.
//
//     list.InsertColumn(0, "Name", kListFormatLeft, 120);
//     const int32_t row = list.InsertItem(list.GetItemCount(), "Open");
//     list.SetItemData(row, reinterpret_cast<ListValue>(state));
#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QTreeView>

#include "common/l_array.h"
#include "common/nb_string.h"

// Column formats: the alignment of a column's cells.
enum : int32_t {
    kListFormatLeft = 0,
    kListFormatRight = 1,
    kListFormatCenter = 2,
    kListFormatJustifyMask = 3,
};

class CNBListRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CNBListRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int32_t InsertColumn(int32_t column, const QString& heading, int32_t format);
    bool DeleteColumn(int32_t column);
    // At the end for an index past it; the index the row got.
    int32_t InsertRow(int32_t row, const QString& text);
    bool RemoveRow(int32_t row);
    void RemoveAllRows();
    bool SetCellText(int32_t row, int32_t column, const QString& text);

    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_headings.size()); }
    // Empty outside the table.
    const QString& CellText(int32_t row, int32_t column) const;
    const QString& Heading(int32_t column) const;
    void SetHeading(int32_t column, const QString& heading);
    int32_t ColumnFormat(int32_t column) const;
    void SetColumnFormat(int32_t column, int32_t format);
    ListValue RowData(int32_t row) const;
    bool SetRowData(int32_t row, ListValue data);
    // Reorders the rows stably in one layout change: less answers whether
    // the row at the first position (as they stand before the sort) goes
    // before the one at the second, so a caller compares keys it built once
    // per row. The selection and the current row follow their rows.
    void StableSortRows(const std::function<bool(int32_t, int32_t)>& less);

    struct Row {
        ListValue data = 0;
        std::vector<QString> cells;
    };
    // Every row at once, in one reset: a long list fills without a signal
    // per row and cell.
    void AssignRows(std::vector<Row> rows);

private:
    bool IsRow(int32_t row) const { return row >= 0 && row < GetRowCount(); }
    bool IsColumn(int32_t column) const { return column >= 0 && column < GetColumnCount(); }

    std::vector<Row> m_rows;
    std::vector<QString> m_headings;
    std::vector<int32_t> m_formats;
};

// A report view over a CNBListRowModel: the item operations every list
// control of the system has, whatever draws its rows.
class CNBReportView : public QTreeView {
    Q_OBJECT

public:
    explicit CNBReportView(QWidget* parent = nullptr);
    // Installs the header before the model, so the model is bound once and
    // not first to the tree view's own header.
    CNBReportView(QWidget* parent, QHeaderView* ownHeader);

    // The index the column got; -1 when it could not be inserted.
    virtual int32_t InsertColumn(int32_t column, const char* heading,
                                 int32_t format = kListFormatLeft, int32_t width = -1,
                                 int32_t subItem = -1);
    bool DeleteColumn(int32_t column);
    int32_t GetColumnCount() const { return m_model.GetColumnCount(); }
    int32_t GetColumnWidth(int32_t column) const;
    void SetColumnWidth(int32_t column, int32_t width);

    int32_t InsertItem(int32_t row, const char* text);
    bool DeleteItem(int32_t row);
    void DeleteAllItems();
    int32_t GetItemCount() const { return m_model.GetRowCount(); }
    bool SetItemText(int32_t row, int32_t column, const char* text);
    CNBString GetItemText(int32_t row, int32_t column) const;
    bool SetItemData(int32_t row, ListValue data);
    // 0 for a row that is not there.
    ListValue GetItemData(int32_t row) const;
    // The model's StableSortRows.
    void SortItemsStable(const std::function<bool(int32_t, int32_t)>& less);
    // The row above which the view's first visible row starts, -1 on an
    // empty list.
    int32_t GetTopIndex() const;
    // Whole rows the viewport shows.
    int32_t GetCountPerPage() const;
    // The width of a text in the list's font, no margin added.
    int32_t GetStringWidth(const QString& text) const;

    CNBListRowModel& Model() { return m_model; }
    const CNBListRowModel& Model() const { return m_model; }

private:
    CNBListRowModel m_model;
};
