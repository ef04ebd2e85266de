/*
 * Moves filters and users' list-window settings between their model objects and table rows. Saving
 * a filter's conditions deletes its old rows and appends one per condition; loading gathers and
 * checks the rows before placing them in the filter. List windows and columns are copied into
 * small row structs by filler lambdas, then appended or written over the current row by one shared
 * helper. The single-value accessors and the "WriteCurrent" and "ReadCurrent" methods work on the
 * row the table stands on, so the caller has to position it first.
 */
#include "server/codebase/cb_filter_tables.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/fields/column_attribute.h"
#include "model/filters/restriction.h"
#include "model/users/display_settings.h"

namespace {

// The rows come by position; a row the filter does not hold yet goes after
// the last one, so that positions missing in the file leave no gap.
bool PutRowAt(CFilter& filter, int32_t position, std::unique_ptr<CFilterRow> row) {
    // A position already held is replaced, so of two rows landing on the same position the later
    // one wins.
    if (filter.GetRow(position) != nullptr) {
        return filter.ReplaceRow(position, std::move(row));
    }
    // With stored positions 1, 2 and 5 and an empty filter, the third row finds two rows held, and
    // min(5, 3) puts it at 3.
    return filter.InsertRow(std::min(position, filter.GetRowCount() + 1), std::move(row));
}

}  // namespace

// FILTER

int16_t CCbDbTblFilter::GetAccessState() {
    // The fallback is private, so an access state that cannot be read does not make the filter
    // look shared.
    return OnCurrentRow(kFilterPrivate,
                        [&] { return static_cast<int16_t>(Column(D::AccessStat).GetLong()); });
}

bool CCbDbTblFilter::SetOwnerUserID(int32_t userId) {
    return OnCurrentRow(false, [&] { return Column(D::idOwner).AssignLong(userId); });
}

int32_t CCbDbTblFilter::GetOwnerUserID() {
    // The fallback is -1 rather than 0, so a failed read differs from an owner id of 0.
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::idOwner).GetLong(); });
}

// FILTDISP

bool CCbDbTblFilterDisplayLine::WriteDisplayLines(const CFilter* filter) {
    if (filter == nullptr) {
        SetLastError("No object information was specified.");
        return false;
    }
    // The filter needs its record id by now, since the old rows are found by it and the new ones
    // stored under it.
    const int32_t filterId = filter->GetRecordID();
    // Deleting first keeps a shortened filter correct: going from five rows to three, rows 4 and 5
    // would otherwise come back on the next load.
    if (!DeleteRecordsByParentID(filterId)) {
        return false;
    }
    return Guarded("WriteDisplayLines", [&] {
        for (int32_t i = 1; i <= filter->GetRowCount(); ++i) {
            const CFilterRow* row = filter->GetRow(i);
            CFilterDisplayLineRow line;
            // The order of the tests matters: the row and its restriction are checked for null
            // before the restriction is dereferenced. A failure at any of the three ends the save
            // with the row's position in the error text.
            if (row == nullptr || !row->m_pRestriction ||
                !FormatRestrictionText(*row->m_pRestriction, line.m_strRestriction)) {
                CNBString text;
                text.Format(128, "the condition of filter row %d cannot be stored.", i);
                SetLastError(text.GetText());
                return false;
            }
            // Stored positions count from 1, as the loop does; ReadDisplayLines refuses anything
            // lower.
            line.m_nOrder = static_cast<int16_t>(i);
            line.m_bNot = row->m_bNot;
            line.m_nOpenParen = row->m_nOpenParen;
            line.m_nCloseParen = row->m_nCloseParen;
            line.m_nConnector = row->m_nConnector;
            // The line's own m_nFilterId stays 0, because Columns takes the parent id from the
            // write's context.
            if (!AppendRow(line, filterId)) {
                return false;
            }
        }
        return true;
    });
}

bool CCbDbTblFilterDisplayLine::DeleteRecordsByParentID(int32_t filterId) {
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(filterId); });
}

bool CCbDbTblFilterDisplayLine::ReadDisplayLines(CFilter* filter) {
    if (filter == nullptr) {
        return false;
    }
    const int32_t filterId = filter->GetRecordID();
    // Parsed rows wait here, so a row that fails halfway through does not leave the filter with
    // some of the stored rows placed.
    std::vector<std::pair<int16_t, std::unique_ptr<CFilterRow>>> kept;
    bool found = false;
    if (!SeekByParentID(filterId, found)) {
        return false;
    }
    // A filter without stored rows skips the loop and the read succeeds, leaving its present rows
    // alone.
    while (found) {
        CFilterDisplayLineRow line;
        if (!ReadCurrentRow(line)) {
            return false;
        }
        std::unique_ptr<CFieldRestriction> restriction =
            ParseRestrictionText(*filter, line.m_strRestriction.GetText());
        // A damaged row refuses the whole filter: half a filter would select
        // other records than the one saved.
        if (!restriction || line.m_nOrder < 1) {
            CNBString text;
            text.Format(128, "the filter row with record ID %d could not be read.", GetRecordID());
            SetLastError(text.GetText());
            return false;
        }
        auto row = std::make_unique<CFilterRow>();
        row->m_bNot = line.m_bNot;
        row->m_nOpenParen = line.m_nOpenParen;
        row->m_nCloseParen = line.m_nCloseParen;
        row->m_nConnector = line.m_nConnector;
        row->m_pRestriction = std::move(restriction);
        kept.emplace_back(line.m_nOrder, std::move(row));
        // The seek reports failure and the end of the rows separately: false aborts the load,
        // while found turning false just ends the loop.
        if (!SeekToNextByParentID(filterId, found)) {
            return false;
        }
    }
    // PutRowAt relies on ascending positions. Read as 3, 1, 2 into an empty filter, row 3 would be
    // inserted at 1 and then replaced by row 1, and so lost. The stable sort keeps rows of equal
    // position in the order they were read.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, row] : kept) {
        PutRowAt(*filter, position, std::move(row));
    }
    return true;
}

// WININFO

namespace {

// The list id is captured by value because the lambda is used after this function returns. The
// user id is not filled in here; it reaches the row as the parent id given to StoreRowOf.
auto WindowRowFiller(int32_t listId) {
    return [listId](CListWinAttributeRow& row, const CListWindowAttribute& settings) {
        row.m_nListId = listId;
        row.m_nPrimarySortField = settings.GetPrimarySortField();
        row.m_nSecondarySortField = settings.GetSecondarySortField();
        row.m_nSortOrder = settings.GetSortOrder();
        row.m_nFilterId = settings.GetFilterID();
        row.m_nQuickLinks = settings.GetQuickLinks();
        row.m_eventIds.CopyFrom(settings.GetEventList());
    };
}

}  // namespace

bool CCbDbTblListWinAttribute::ReadEachField(CItemWithDBRecordId* record) {
    // The cast gives null for a null record as well as for one of another type, and both are
    // refused before the row is read.
    auto* settings = dynamic_cast<CDisplaySettings*>(record);
    CListWinAttributeRow row;
    if (settings == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    // The row itself names the list window, so one CDisplaySettings can collect all of a user's
    // windows, one row per call.
    const int32_t list = row.m_nListId;
    settings->SetPrimarySortField(list, row.m_nPrimarySortField);
    settings->SetSecondarySortField(list, row.m_nSecondarySortField);
    settings->SetSortOrder(list, row.m_nSortOrder);
    settings->SetFilterID(list, row.m_nFilterId);
    settings->SetQuickLinks(list, row.m_nQuickLinks);
    // The list may be null, in which case the row's event ids are dropped and the read still
    // succeeds. AppendAll adds to the ids already there.
    if (CAdvDynamicArray* events = settings->GetEventList(list)) {
        events->AppendAll(row.m_eventIds);
    }
    return true;
}

int32_t CCbDbTblListWinAttribute::GetListID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idList).GetLong(); });
}

bool CCbDbTblListWinAttribute::InsertListWindowRecord(const CListWindowAttribute* settings,
                                                      int32_t userId, int32_t listId) {
    // True appends a row under the next free id.
    return StoreRowOf(settings, userId, true, WindowRowFiller(listId));
}

bool CCbDbTblListWinAttribute::WriteCurrentListWindowRecord(const CListWindowAttribute* settings,
                                                            int32_t userId, int32_t listId) {
    // False overwrites the current row, including its user and list ids, so the table must already
    // stand on the row meant.
    return StoreRowOf(settings, userId, false, WindowRowFiller(listId));
}

bool CCbDbTblListWinAttribute::DeleteRecordsByParentID(int32_t userId) {
    // Only the user id selects rows, so the settings of all the user's list windows go, not those
    // of one list.
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(userId); });
}

// COLINFO

namespace {

// The position comes from the caller as an argument and is not taken from the column object.
auto ColumnRowFiller(int32_t listId, int16_t position) {
    return [listId, position](CListWinColAttributeRow& row, const CColumnAttribute& column) {
        row.m_nListId = listId;
        row.m_nOrder = position;
        row.m_nColumnId = column.GetColumnId();
        row.m_nWidth = column.GetWidth();
    };
}

}  // namespace

int32_t CCbDbTblListWinColAttribute::GetListID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idList).GetLong(); });
}

int16_t CCbDbTblListWinColAttribute::GetOrder() {
    // The column is read as a 32-bit value and narrowed to the 16 bits in which Columns stores it.
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::ColOrder).GetLong()); });
}

bool CCbDbTblListWinColAttribute::InsertListColumnRecord(const CColumnAttribute* column,
                                                         int32_t userId, int32_t listId,
                                                         int16_t position) {
    return StoreRowOf(column, userId, true, ColumnRowFiller(listId, position));
}

bool CCbDbTblListWinColAttribute::WriteCurrentUserSettingRecord(const CColumnAttribute* column,
                                                                int32_t userId, int32_t listId,
                                                                int16_t position) {
    return StoreRowOf(column, userId, false, ColumnRowFiller(listId, position));
}

bool CCbDbTblListWinColAttribute::ReadCurrentUserSettingRecord(CColumnAttribute* column,
                                                               int32_t* listId) {
    CListWinColAttributeRow row;
    // Testing the target first means a null column costs no read; on either failure the caller's
    // column and list id stay unchanged.
    if (column == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    column->SetColumnId(row.m_nColumnId);
    column->SetWidth(row.m_nWidth);
    // The list id is optional, and a caller that doesn't need it passes null. The row's position
    // is not handed back here; GetOrder reads it.
    if (listId != nullptr) {
        *listId = row.m_nListId;
    }
    return true;
}

bool CCbDbTblListWinColAttribute::DeleteRecordsByParentID(int32_t userId) {
    // As with the list windows, this removes the user's columns across all lists.
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(userId); });
}
