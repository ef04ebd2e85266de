/*
 * Keeps the rows, headings and formats of a report list in a flat table model and wraps them in a
 * tree view with calls based on row and column numbers. Changes go from the view through the
 * model, which brackets structural changes with Qt's begin and end calls so that the view, its
 * selection and its header stay in step. Rows may store fewer cells than there are columns;
 * reading a cell that is not stored gives an empty text. Invalid rows or columns are mostly
 * answered with -1, false or an empty value.
 */
#include "client/widgets/lists/list_row_model.h"

#include <algorithm>
#include <numeric>

#include <QFontMetrics>
#include <QHeaderView>

#include "client/widgets/control_text.h"

namespace {

const QString& EmptyListText() {
    // The cell and heading getters return references, so their empty answer needs a string that
    // outlives the call.
    static const QString empty;
    return empty;
}

}  // namespace

CNBListRowModel::CNBListRowModel(QObject* parent) : QAbstractTableModel(parent) {}

int CNBListRowModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children. A tree view asks for them, and returning the full count would make
    // every row repeat the whole table beneath it.
    return parent.isValid() ? 0 : GetRowCount();
}

int CNBListRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetColumnCount();
}

QVariant CNBListRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return CellText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        // The mask keeps only the alignment bits, so other flags in the format do not disturb the
        // choice; left is the fallback.
        switch (ColumnFormat(index.column()) & kListFormatJustifyMask) {
            case kListFormatRight:
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            case kListFormatCenter:
                return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            default:
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant CNBListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return Heading(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int32_t CNBListRowModel::InsertColumn(int32_t column, const QString& heading, int32_t format) {
    if (column < 0) {
        return -1;
    }
    // A position past the end appends: asking for 10 with three columns inserts at 3, and 3 is
    // returned.
    column = std::min(column, GetColumnCount());
    beginInsertColumns(QModelIndex(), column, column);
    m_headings.insert(m_headings.begin() + column, heading);
    m_formats.insert(m_formats.begin() + column, format);
    for (Row& row : m_rows) {
        // Only rows with a cell at or after this position need shifting. With one stored cell,
        // inserting at 0 moves its text to column 1, while inserting at 1 leaves the row as it was
        // and the new cell reads as empty.
        if (static_cast<int32_t>(row.cells.size()) > column) {
            row.cells.insert(row.cells.begin() + column, QString());
        }
    }
    endInsertColumns();
    return column;
}

bool CNBListRowModel::DeleteColumn(int32_t column) {
    if (!IsColumn(column)) {
        return false;
    }
    beginRemoveColumns(QModelIndex(), column, column);
    m_headings.erase(m_headings.begin() + column);
    m_formats.erase(m_formats.begin() + column);
    for (Row& row : m_rows) {
        // A row too short to have this cell has nothing to remove, and erasing there would run
        // past its end.
        if (static_cast<int32_t>(row.cells.size()) > column) {
            row.cells.erase(row.cells.begin() + column);
        }
    }
    endRemoveColumns();
    return true;
}

int32_t CNBListRowModel::InsertRow(int32_t row, const QString& text) {
    if (row < 0) {
        return -1;
    }
    row = std::min(row, GetRowCount());
    beginInsertRows(QModelIndex(), row, row);
    Row added;
    // A new row stores just its first cell, however many columns exist; SetCellText adds the
    // others when they are first written.
    added.cells.push_back(text);
    m_rows.insert(m_rows.begin() + row, std::move(added));
    endInsertRows();
    return row;
}

bool CNBListRowModel::RemoveRow(int32_t row) {
    if (!IsRow(row)) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void CNBListRowModel::AssignRows(std::vector<Row> rows) {
    // A reset drops the view's selection and current row, unlike StableSortRows, which carries
    // them along.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CNBListRowModel::RemoveAllRows() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool CNBListRowModel::SetCellText(int32_t row, int32_t column, const QString& text) {
    if (!IsRow(row) || !IsColumn(column)) {
        return false;
    }
    std::vector<QString>& cells = m_rows[static_cast<size_t>(row)].cells;
    // Writing column 3 of a row with one cell grows it to four cells; columns 1 and 2 become empty
    // strings.
    if (static_cast<int32_t>(cells.size()) <= column) {
        cells.resize(static_cast<size_t>(column) + 1);
    }
    cells[static_cast<size_t>(column)] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

// The reference points into the row's storage, so it must not be kept across changes to the rows
// or their cells.
const QString& CNBListRowModel::CellText(int32_t row, int32_t column) const {
    if (!IsRow(row) || column < 0) {
        return EmptyListText();
    }
    const std::vector<QString>& cells = m_rows[static_cast<size_t>(row)].cells;
    return column < static_cast<int32_t>(cells.size()) ? cells[static_cast<size_t>(column)]
                                                       : EmptyListText();
}

const QString& CNBListRowModel::Heading(int32_t column) const {
    return IsColumn(column) ? m_headings[static_cast<size_t>(column)] : EmptyListText();
}

void CNBListRowModel::SetHeading(int32_t column, const QString& heading) {
    if (IsColumn(column)) {
        m_headings[static_cast<size_t>(column)] = heading;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

int32_t CNBListRowModel::ColumnFormat(int32_t column) const {
    return IsColumn(column) ? m_formats[static_cast<size_t>(column)] : kListFormatLeft;
}

void CNBListRowModel::SetColumnFormat(int32_t column, int32_t format) {
    if (IsColumn(column)) {
        m_formats[static_cast<size_t>(column)] = format;
        // With no rows there is no valid first or last cell to name in the signal, and nothing to
        // realign.
        if (!m_rows.empty()) {
            emit dataChanged(index(0, column), index(GetRowCount() - 1, column),
                             {Qt::TextAlignmentRole});
        }
    }
}

ListValue CNBListRowModel::RowData(int32_t row) const {
    return IsRow(row) ? m_rows[static_cast<size_t>(row)].data : 0;
}

bool CNBListRowModel::SetRowData(int32_t row, ListValue data) {
    if (!IsRow(row)) {
        return false;
    }
    // No signal is sent because data() offers this value under no role, so nothing on screen
    // depends on it.
    m_rows[static_cast<size_t>(row)].data = data;
    return true;
}

// The comparison receives row numbers from before the sort. Only a list of numbers is rearranged
// while it runs, so it can read the model's rows by those numbers. Equal rows keep their order.
void CNBListRowModel::StableSortRows(const std::function<bool(int32_t, int32_t)>& less) {
    if (m_rows.size() < 2) {
        return;
    }
    // This must come before the rows move and before the persistent indexes are read, since views
    // may create such indexes in answer to it to remember selection and current row.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int32_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int32_t> newRowOf(m_rows.size());
    for (size_t at = 0; at < order.size(); ++at) {
        // This is the inverse of the order: with order 2, 0, 1, old row 2 goes to 0, old row 0 to
        // 1 and old row 1 to 2. Without it, the indexes below could not be moved to their new
        // rows.
        newRowOf[static_cast<size_t>(order[at])] = static_cast<int32_t>(at);
        sorted.push_back(std::move(m_rows[static_cast<size_t>(order[at])]));
    }
    m_rows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        to.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    }
    // Every persistent index now points to the new place of its old row, so selection and current
    // row stay with the content and not with the position.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

CNBReportView::CNBReportView(QWidget* parent) : CNBReportView(parent, nullptr) {}

CNBReportView::CNBReportView(QWidget* parent, QHeaderView* ownHeader) : QTreeView(parent) {
    if (ownHeader != nullptr) {
        // A header passed in must be in place first, so that the model and the header settings
        // below apply to it and not to the default one.
        setHeader(ownHeader);
    }
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view may then measure one row and use its height for all, which GetCountPerPage also
    // relies on when it reads only the first row.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Columns go as narrow as their owners make them.
    header()->setMinimumSectionSize(0);
}

int32_t CNBReportView::InsertColumn(int32_t column, const char* heading, int32_t format,
                                    int32_t width, int32_t /*subItem*/) {
    const int32_t at = m_model.InsertColumn(column, NBToQString(heading), format);
    // A negative width leaves the header's default size, and a refused column, returned as -1, has
    // no section to resize.
    if (at >= 0 && width >= 0) {
        header()->resizeSection(at, width);
    }
    return at;
}

bool CNBReportView::DeleteColumn(int32_t column) {
    return m_model.DeleteColumn(column);
}

int32_t CNBReportView::GetColumnWidth(int32_t column) const {
    return header()->sectionSize(column);
}

void CNBReportView::SetColumnWidth(int32_t column, int32_t width) {
    header()->resizeSection(column, width);
}

int32_t CNBReportView::InsertItem(int32_t row, const char* text) {
    return m_model.InsertRow(row, NBToQString(text));
}

bool CNBReportView::DeleteItem(int32_t row) {
    return m_model.RemoveRow(row);
}

void CNBReportView::DeleteAllItems() {
    m_model.RemoveAllRows();
}

bool CNBReportView::SetItemText(int32_t row, int32_t column, const char* text) {
    return m_model.SetCellText(row, column, NBToQString(text));
}

CNBString CNBReportView::GetItemText(int32_t row, int32_t column) const {
    return NBFromQString(m_model.CellText(row, column));
}

bool CNBReportView::SetItemData(int32_t row, ListValue data) {
    return m_model.SetRowData(row, data);
}

ListValue CNBReportView::GetItemData(int32_t row) const {
    return m_model.RowData(row);
}

void CNBReportView::SortItemsStable(const std::function<bool(int32_t, int32_t)>& less) {
    m_model.StableSortRows(less);
}

int32_t CNBReportView::GetTopIndex() const {
    if (GetItemCount() == 0) {
        return -1;
    }
    const QModelIndex top = indexAt(QPoint(0, 0));
    // An empty list has already returned -1, so if no row lies at the viewport's corner the answer
    // is row 0.
    return top.isValid() ? top.row() : 0;
}

int32_t CNBReportView::GetCountPerPage() const {
    const int32_t rowPixels = GetItemCount() > 0 ? rowHeight(m_model.index(0, 0)) : 0;
    const int32_t height = viewport()->height();
    if (rowPixels <= 0) {
        // An empty list has no row to measure, so the font height stands in for it. The inner
        // minimum prevents a division by zero.
        return std::max(1, height / std::max(1, fontMetrics().height()));
    }
    // Only whole rows count: a viewport of 205 pixels with rows of 20 gives 10. The result is at
    // least 1, even when the viewport is lower than a row.
    return std::max(1, height / rowPixels);
}

int32_t CNBReportView::GetStringWidth(const QString& text) const {
    return fontMetrics().horizontalAdvance(text);
}
