/*
 * Serves a view's record list to Qt as a table and formats cells on demand. Reset takes the list
 * pointer, the row and column counts and the column mapping from the view; the other methods work
 * from that state until the next Reset. A display request runs from data through CellText, which
 * keeps texts by row, to CellBytes and NBRecordListCellText, which ask the lookup for the text.
 * Model rows and columns count from 0, those of the record list from 1, so calls into the list add
 * 1 to the row and use the mapped column.
 */
#include "client/windows/lists/record_list_model.h"

#include <algorithm>

#include "client/shell/hv_doc.h"
#include "client/widgets/control_text.h"
#include "client/windows/lists/record_list_view.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"

std::string NBRecordListCellText(const CNBRecordList& list, int32_t row, int32_t listColumn,
                                 const CNBLookup* lookup) {
    const CNBRecordListCell* cell = nullptr;
    int32_t valueKind = 0;
    // Without a lookup no value can be turned into text, so the cell comes back empty, just as for
    // a position the list does not have.
    if (lookup == nullptr || !list.GetCell(row, listColumn, &cell, &valueKind)) {
        return {};
    }
    CNBFieldValue value;
    CNBItemListReportData::CellToFieldValue(*cell, valueKind, value);
    CNBString text;
    lookup->GetItemText(text, value, valueKind, true);
    std::string shown(text.GetText() != nullptr ? text.GetText() : "");
    // The limit counts bytes and the dots come on top: at 128, a text of 200 bytes ends up 131
    // long, and one of exactly 128 stays whole.
    if (shown.size() > static_cast<size_t>(CRecordListView::kMaxCellText)) {
        shown.resize(static_cast<size_t>(CRecordListView::kMaxCellText));
        shown += "...";
    }
    // A cell is drawn on one line.
    for (char& c : shown) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return shown;
}

CRecordListModel::CRecordListModel(CRecordListView& view)
    : QAbstractTableModel(&view), m_view(view) {}

int CRecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int CRecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nColumns;
}

QVariant CRecordListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int column = index.column();
    if (!index.isValid() || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) {
        return {};
    }
    // A row without cells answers nothing for any role, so it has neither icon nor alignment.
    if (!RowHasCells(row)) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return CellText(row, column);
    }
    if (role == Qt::DecorationRole && column == 0) {
        const QIcon icon = m_view.GetRowIcon(row + 1);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool right = m_view.m_columns[static_cast<size_t>(column)].m_nFormat == 130;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

Qt::ItemFlags CRecordListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() && !RowHasCells(index.row()) ? flags & ~Qt::ItemIsSelectable : flags;
}

QVariant CRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_nColumns) {
        return {};
    }
    return NBToQString(m_view.m_columns[static_cast<size_t>(section)].m_strHeading.c_str());
}

void CRecordListModel::Reset() {
    beginResetModel();
    // The pointer is borrowed from the view and kept until the next reset, so a replaced list
    // calls for another Reset before cells are read again.
    m_pList = m_view.GetRecordList();
    m_nRows = m_pList != nullptr ? m_pList->GetRowCount() : 0;
    m_nColumns = static_cast<int>(m_view.m_columns.size());
    MapColumns();
    m_rowsWithoutCells.clear();
    for (int row = 0; row < m_nRows; ++row) {
        // Starts as null for each row, so a row for which the call hands back no cells is counted
        // as one without them. Rows are added in ascending order, which the binary search in
        // RowHasCells relies on.
        const CNBRecordListCells* cells = nullptr;
        m_pList->GetRowInfo(row + 1, nullptr, nullptr, &cells, nullptr, nullptr);
        if (cells == nullptr || cells->empty()) {
            m_rowsWithoutCells.push_back(row);
        }
    }
    m_texts.clear();
    m_nFormatted = 0;
    endResetModel();
}

void CRecordListModel::DropTexts() {
    m_texts.clear();
    // Uses the column count of the last Reset, so the view must still have at least that many
    // columns. After a change in their number, Reset is the call to make.
    MapColumns();
    // An empty table has no valid corner indexes to report, so no signal is sent.
    if (m_nRows > 0 && m_nColumns > 0) {
        emit dataChanged(index(0, 0), index(m_nRows - 1, m_nColumns - 1), {Qt::DisplayRole});
    }
}

void CRecordListModel::MapColumns() {
    m_listColumns.assign(static_cast<size_t>(m_nColumns), 0);
    if (m_pList == nullptr) {
        return;
    }
    for (int column = 0; column < m_nColumns; ++column) {
        const int32_t key = m_view.m_columns[static_cast<size_t>(column)].m_nSortKey;
        // The first list column with the same key wins. With list keys 3, 7, 9 a view column of
        // key 7 maps to 2; a key that is not found leaves 0, which CellBytes answers with an empty
        // text.
        for (int32_t at = 1; at <= m_pList->GetColumnCount(); ++at) {
            if (m_pList->GetColumnKey(at) == key) {
                m_listColumns[static_cast<size_t>(column)] = at;
                break;
            }
        }
    }
}

std::string CRecordListModel::CellBytes(int row, int column) const {
    if (m_pList == nullptr || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) {
        return {};
    }
    const int32_t listColumn = m_listColumns[static_cast<size_t>(column)];
    if (listColumn == 0) {
        return {};
    }
    ++m_nFormatted;
    const CHVDoc* document = m_view.GetDocument();
    return NBRecordListCellText(*m_pList, row + 1, listColumn,
                                document != nullptr ? document->GetLookup() : nullptr);
}

bool CRecordListModel::RowHasCells(int row) const {
    return row >= 0 && row < m_nRows &&
           !std::binary_search(m_rowsWithoutCells.begin(), m_rowsWithoutCells.end(), row);
}

// The result points into m_texts, so it must not be held across Reset, DropTexts or a CellText
// call for a new row, each of which can clear the map. Nothing is formatted here.
const QString* CRecordListModel::FindCachedText(int row, int column) const {
    const auto found = m_texts.find(row);
    if (found == m_texts.end() || column < 0 ||
        static_cast<size_t>(column) >= found->second.texts.size() ||
        !found->second.done[static_cast<size_t>(column)]) {
        return nullptr;
    }
    return &found->second.texts[static_cast<size_t>(column)];
}

QString CRecordListModel::CellText(int row, int column) const {
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) {
        return {};
    }
    auto found = m_texts.find(row);
    if (found == m_texts.end()) {
        // Bounded: a long scroll keeps only what was shown lately.
        if (m_texts.size() >= kCachedRows) {
            // Everything goes at once instead of the oldest row: with 2048 rows kept, the next new
            // row leaves just itself. Rows still on screen are formatted again when they are next
            // asked for.
            m_texts.clear();
        }
        found = m_texts.emplace(row, CachedRow{}).first;
        found->second.texts.resize(static_cast<size_t>(m_nColumns));
        found->second.done.resize(static_cast<size_t>(m_nColumns), false);
    }
    CachedRow& cached = found->second;
    const auto at = static_cast<size_t>(column);
    // Only the cells asked for are formatted: columns scrolled away cost nothing.
    if (!cached.done[at]) {
        cached.texts[at] = NBToQString(CellBytes(row, column).c_str());
        cached.done[at] = true;
    }
    return cached.texts[at];
}
