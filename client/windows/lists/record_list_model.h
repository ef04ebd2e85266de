#pragma once
// CRecordListModel: the table model of a CRecordListView. It reads the
// view's record list where it lies and turns a cell into text only when a
// view asks for it, so a list of 100,000 rows costs no more to show than the
// rows on screen. The texts of recently shown rows are kept; a fill, a sort,
// a column change or a lookup change drops them (Reset).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

class CNBRecordList;
class CRecordListView;

class CRecordListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Rows whose texts are kept; past it the kept texts start again.
    static constexpr size_t kCachedRows = 2048;

    explicit CRecordListModel(CRecordListView& view);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A row without cells cannot be selected: the view draws no highlight.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // One reset: rows, columns and kept texts read again.
    void Reset();
    // The kept texts go (the lookup's texts changed); the shape stays.
    void DropTexts();

    // The display text of a cell (row and column 0-based), through the kept
    // texts; empty outside the list or for a row without cells.
    QString CellText(int row, int column) const;
    // The same in Windows-1252, not kept.
    std::string CellBytes(int row, int column) const;
    // False for a row (0-based) without cells: it answers nothing and is
    // not drawn, not even its highlight. Known from the last reset, so the
    // selection model may ask while the list data is being replaced.
    bool RowHasCells(int row) const;
    // The kept text of a cell when there is one.
    const QString* FindCachedText(int row, int column) const;
    // How many rows hold kept texts.
    size_t GetCachedRowCount() const { return m_texts.size(); }
    // How many cells were turned into text since the last reset.
    uint64_t GetFormatCount() const { return m_nFormatted; }

private:
    // The record list's column (1-based) of each view column, 0 for none.
    void MapColumns();

    CRecordListView& m_view;
    CNBRecordList* m_pList = nullptr;
    int m_nRows = 0;
    int m_nColumns = 0;
    std::vector<int32_t> m_listColumns;
    // Rows without cells, ascending (rarely any).
    std::vector<int> m_rowsWithoutCells;
    struct CachedRow {
        std::vector<QString> texts;
        std::vector<bool> done;
    };
    mutable std::unordered_map<int, CachedRow> m_texts;
    mutable uint64_t m_nFormatted = 0;
};

// A cell's value as the list shows it: the lookup's text, cut to 128
// characters and "...", CR, LF and TAB as blanks.
std::string NBRecordListCellText(const CNBRecordList& list, int32_t row, int32_t listColumn,
                                 const class CNBLookup* lookup);
