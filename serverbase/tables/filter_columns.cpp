/*
 * Carries filter rows, list windows and columns between the model's objects and the small row
 * structs that the tables store. A filter row is written on its own by MakeFilterDisplayLine, but
 * the way back takes two steps: Add parses and keeps each line, and PutInto then sorts them and
 * places them in the filter. The list-window and column helpers come in pairs, one copying into a
 * row and one copying out of it.
 */
#include "serverbase/tables/filter_columns.h"

#include <algorithm>

#include "model/fields/column_attribute.h"
#include "model/filters/restriction.h"
#include "model/users/display_settings.h"

bool MakeFilterDisplayLine(const CFilter& filter, int32_t position, CFilterDisplayLineRow& line,
                           CNBString& reason) {
    const CFilterRow* row = filter.GetRow(position);
    // The condition's text goes straight into the line, so after a refusal the line may hold a
    // partial text while its other members are untouched.
    if (row == nullptr || !row->m_pRestriction ||
        !FormatRestrictionText(*row->m_pRestriction, line.m_strRestriction)) {
        reason.Format(128, "the condition of filter row %d cannot be stored.", position);
        return false;
    }
    line.m_nOrder = static_cast<int16_t>(position);
    line.m_bNot = row->m_bNot;
    line.m_nOpenParen = row->m_nOpenParen;
    line.m_nCloseParen = row->m_nCloseParen;
    line.m_nConnector = row->m_nConnector;
    return true;
}

bool CFilterDisplayLineCollector::Add(const CFilter& maker, const CFilterDisplayLineRow& line,
                                      int32_t recordId, CNBString& reason) {
    std::unique_ptr<CFieldRestriction> restriction =
        ParseRestrictionText(maker, line.m_strRestriction.GetText());
    // PutInto uses the order as a 1-based position, so 0 and negative values are refused here
    // together with unreadable conditions. The maker only creates the restriction; no row reaches
    // a filter yet.
    if (!restriction || line.m_nOrder < 1) {
        reason.Format(128, "the filter row with record ID %d could not be read.", recordId);
        return false;
    }
    auto row = std::make_unique<CFilterRow>();
    row->m_bNot = line.m_bNot;
    row->m_nOpenParen = line.m_nOpenParen;
    row->m_nCloseParen = line.m_nCloseParen;
    row->m_nConnector = line.m_nConnector;
    row->m_pRestriction = std::move(restriction);
    m_rows.emplace_back(line.m_nOrder, std::move(row));
    return true;
}

void CFilterDisplayLineCollector::PutInto(CFilter& filter) {
    // Rows must go in by ascending position. On an empty filter, 3 taken before 1 would be
    // inserted at 1 and then replaced by the row meant for 1.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, row] : m_rows) {
        // A row the filter does not hold yet goes after the last one, so that
        // positions missing in the table leave no gap.
        if (filter.GetRow(position) != nullptr) {
            filter.ReplaceRow(position, std::move(row));
        } else {
            // With an empty filter and lines at 2 and 5, the first goes in at min(2, 1) = 1 and
            // the second at min(5, 2) = 2.
            filter.InsertRow(std::min<int32_t>(position, filter.GetRowCount() + 1), std::move(row));
        }
    }
    // The pairs now hold only moved-from pointers, so they are dropped and the collector can
    // gather another filter.
    m_rows.clear();
}

void FillListWindowRow(CListWinAttributeRow& row, const CListWindowAttribute& settings,
                       int32_t listId) {
    row.m_nListId = listId;
    row.m_nPrimarySortField = settings.GetPrimarySortField();
    row.m_nSecondarySortField = settings.GetSecondarySortField();
    row.m_nSortOrder = settings.GetSortOrder();
    row.m_nFilterId = settings.GetFilterID();
    row.m_nQuickLinks = settings.GetQuickLinks();
    row.m_eventIds.CopyFrom(settings.GetEventList());
}

void ApplyListWindowRow(const CListWinAttributeRow& row, CDisplaySettings& settings) {
    const int32_t list = row.m_nListId;
    settings.SetPrimarySortField(list, row.m_nPrimarySortField);
    settings.SetSecondarySortField(list, row.m_nSecondarySortField);
    settings.SetSortOrder(list, row.m_nSortOrder);
    settings.SetFilterID(list, row.m_nFilterId);
    settings.SetQuickLinks(list, row.m_nQuickLinks);
    // Without an event array for this list the stored events are skipped, while the settings above
    // stay applied.
    if (CAdvDynamicArray* events = settings.GetEventList(list)) {
        events->AppendAll(row.m_eventIds);
    }
}

// The place in the window comes from the caller, since it is not taken from the column itself.
void FillListColumnRow(CListWinColAttributeRow& row, const CColumnAttribute& column, int32_t listId,
                       int16_t position) {
    row.m_nListId = listId;
    row.m_nOrder = position;
    row.m_nColumnId = column.GetColumnId();
    row.m_nWidth = column.GetWidth();
}

// The row's m_nOrder is not handed back, so the caller has to take the sequence of the columns
// from the row or from the order of reading.
void ApplyListColumnRow(const CListWinColAttributeRow& row, CColumnAttribute& column,
                        int32_t* listId) {
    column.SetColumnId(row.m_nColumnId);
    column.SetWidth(row.m_nWidth);
    if (listId != nullptr) {
        *listId = row.m_nListId;
    }
}
