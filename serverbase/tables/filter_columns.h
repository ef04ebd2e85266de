#pragma once
// The member lists of the filter and list-window tables, walked by both back
// ends, with the rows they store. FILTER stores a filter's header. One row of
// the other three is only part of a record (a filter row, one list window of
// a user's settings, one column), so each walks a small row of its own,
// filled by the table's operations through the helpers below; the parent id
// (the filter, the user) is the write's first context.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/filters/filter.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/tbl_generic.h"

class CColumnAttribute;
class CDisplaySettings;
class CListWindowAttribute;


struct CFilterColumns {
    // The filter keeps its members protected: the walk goes through copies.
    template <class Ar>
    static void Columns(Ar& ar, CFilter& r) {
        using D = CFilterDesc;
        int16_t type = r.GetFilterType();
        int32_t owner = r.GetOwnerId();
        int16_t access = r.GetAccessStat();
        CNBString name(r.GetName());
        CNBString description(r.GetDescription());
        ar.Short(D::Type, type);
        ar.Long(D::idOwner, owner);
        ar.Short(D::AccessStat, access);
        ar.Text(D::Name, name);
        ar.Text(D::Desc, description);
        if constexpr (Ar::kReading) {
            r.SetFilterType(type);
            r.SetOwnerId(owner);
            r.SetAccessStat(access);
            r.SetName(name.GetText());
            r.SetDescription(description.GetText());
        }
    }
};

// One filter row as FILTDISP stores it.
struct CFilterDisplayLineRow : public CItemWithDBRecordId {
    int32_t m_nFilterId = 0;
    int16_t m_nOrder = 0;  // 1-based
    bool m_bNot = false;
    int16_t m_nOpenParen = 0;
    int16_t m_nCloseParen = 0;
    int16_t m_nConnector = 0;
    CNBString m_strRestriction;
};

struct CFilterDisplayLineColumns {
    template <class Ar>
    static void Columns(Ar& ar, CFilterDisplayLineRow& r) {
        using D = CFilterDisplayLineDesc;
        ar.Long(D::FilterID, ar.Context1(r.m_nFilterId));
        ar.Short(D::Order, r.m_nOrder);
        ar.Byte(D::Not, r.m_bNot);
        ar.Short(D::OpenParen, r.m_nOpenParen);
        ar.Short(D::CloseParen, r.m_nCloseParen);
        ar.Short(D::Type, r.m_nConnector);
        ar.Text(D::Restrictn, r.m_strRestriction);
    }
};

// The stored line of the filter's row at the position; false with the
// reason for a row whose condition has no stored form.
bool MakeFilterDisplayLine(const CFilter& filter, int32_t position, CFilterDisplayLineRow& line,
                           CNBString& reason);

// The lines of one filter as they are read, handed to the filter by
// position once all of them were read (equal positions: the later wins).
class CFilterDisplayLineCollector {
public:
    // False with the reason for a line whose condition cannot be read: half
    // a filter would select other records than the one saved.
    bool Add(const CFilter& maker, const CFilterDisplayLineRow& line, int32_t recordId,
             CNBString& reason);
    void PutInto(CFilter& filter);

private:
    std::vector<std::pair<int16_t, std::unique_ptr<CFilterRow>>> m_rows;
};

// The operations both back ends share over a table of rows of one parent
// (Table: a table over Row whose first context is the parent id, with
// WriteCurrentRow(row, parentId) and ReadCurrentRow(row)).

// The row under the next free id.
template <class Row, class Table>
bool AppendChildRow(Table& table, Row& row, int32_t parentId) {
    row.SetRecordID(-1);
    int32_t id = -1;
    return table.WriteRecordToDatabase(&row, id, parentId);
}

// The row made from the source (a settings block, a column), appended or
// written over the current row.
template <class Row, class Table, class Source, class Fill>
bool StoreChildRow(Table& table, const Source* source, int32_t parentId, bool append, Fill&& fill) {
    if (source == nullptr) {
        table.SetLastError("No object information was specified.");
        return false;
    }
    Row row;
    fill(row, *source);
    return append ? AppendChildRow(table, row, parentId) : table.WriteCurrentRow(row, parentId);
}

// Replaces the filter's stored rows; the rows stored before a failure are
// the caller's transaction's.
template <class Table>
bool StoreFilterDisplayLines(Table& table, const CFilter& filter) {
    const int32_t filterId = filter.GetRecordID();
    if (!table.DeleteRecordsByParentID(filterId)) {
        return false;
    }
    for (int32_t i = 1; i <= filter.GetRowCount(); ++i) {
        CFilterDisplayLineRow line;
        CNBString reason;
        if (!MakeFilterDisplayLine(filter, i, line, reason)) {
            table.SetLastError(reason.GetText());
            return false;
        }
        if (!AppendChildRow(table, line, filterId)) {
            return false;
        }
    }
    return true;
}

// The filter's stored rows, handed over only when every one was read.
template <class Table>
bool LoadFilterDisplayLines(Table& table, CFilter& filter) {
    const int32_t filterId = filter.GetRecordID();
    CFilterDisplayLineCollector kept;
    bool found = false;
    if (!table.SeekByParentID(filterId, found)) {
        return false;
    }
    while (found) {
        CFilterDisplayLineRow line;
        if (!table.ReadCurrentRow(line)) {
            return false;
        }
        CNBString reason;
        if (!kept.Add(filter, line, line.GetRecordID(), reason)) {
            table.SetLastError(reason.GetText());
            return false;
        }
        if (!table.SeekToNextByParentID(filterId, found)) {
            return false;
        }
    }
    kept.PutInto(filter);
    return true;
}

// One list window of a user as WININFO stores it.
struct CListWinAttributeRow : public CItemWithDBRecordId {
    int32_t m_nUserId = 0;
    int32_t m_nListId = 0;
    int32_t m_nPrimarySortField = 0;
    int32_t m_nSecondarySortField = 0;
    int16_t m_nSortOrder = 0;
    int32_t m_nFilterId = 0;
    int32_t m_nQuickLinks = 0;
    CAdvDynamicArray m_eventIds{4};
};

struct CListWinAttributeColumns {
    template <class Ar>
    static void Columns(Ar& ar, CListWinAttributeRow& r) {
        using D = CListWinAttributeDesc;
        ar.Long(D::idUser, ar.Context1(r.m_nUserId));
        ar.Long(D::idList, r.m_nListId);
        ar.Long(D::PriSort, r.m_nPrimarySortField);
        ar.Long(D::SecSort, r.m_nSecondarySortField);
        ar.Short(D::SortOrder, r.m_nSortOrder);
        ar.Long(D::Filter, r.m_nFilterId);
        ar.Long(D::QuickLinks, r.m_nQuickLinks);
        ar.IdList(D::Events, r.m_eventIds, CIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
    }
};

void FillListWindowRow(CListWinAttributeRow& row, const CListWindowAttribute& settings,
                       int32_t listId);
// Into the user's settings, the list window the row names; the stored
// events are added to those the window holds.
void ApplyListWindowRow(const CListWinAttributeRow& row, CDisplaySettings& settings);

// One list-window column as COLINFO stores it; Flags is left alone.
struct CListWinColAttributeRow : public CItemWithDBRecordId {
    int32_t m_nUserId = 0;
    int32_t m_nListId = 0;
    int16_t m_nOrder = 0;
    int32_t m_nColumnId = 0;
    int16_t m_nWidth = 0;
};

struct CListWinColAttributeColumns {
    template <class Ar>
    static void Columns(Ar& ar, CListWinColAttributeRow& r) {
        using D = CListWinColAttributeDesc;
        ar.Long(D::idUser, ar.Context1(r.m_nUserId));
        ar.Long(D::idList, r.m_nListId);
        ar.Long(D::idItem, r.m_nColumnId);
        ar.Short(D::Width, r.m_nWidth);
        ar.Short(D::ColOrder, r.m_nOrder);
    }
};

void FillListColumnRow(CListWinColAttributeRow& row, const CColumnAttribute& column, int32_t listId,
                       int16_t position);
// listId may be none.
void ApplyListColumnRow(const CListWinColAttributeRow& row, CColumnAttribute& column,
                        int32_t* listId);
