#pragma once
// The native filter and list-window tables (server/tables/filter_tables.h).
// FILTER stores a filter's header through its member list. One row of the
// other three is only part of a record (a filter row, one list window of a
// user's settings, one column), so each walks a small row of its own,
// filled by the table's operations; a new row is written through the base's
// write under the next free id, which on a recalled id fills the recalled
// record instead of adding a second row with that id.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "model/filters/filter.h"
#include "server/codebase/cb_row_archive.h"
#include "server/tables/filter_tables.h"

class CDisplaySettings;

class CCbDbTblFilter : public CCbDbTblRows<CFilterDesc, CFilter, CCbDbTblFilter>,
                       public CFilterTblGeneric {
public:
    using D = CFilterDesc;

    // The filter keeps its members protected: the walk goes through copies.
    template <class Ar>
    static void Columns(Ar& ar, CFilter& r) {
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

    int16_t GetAccessState() override;
    bool SetOwnerUserID(int32_t userId) override;
    int32_t GetOwnerUserID() override;
};

// The rows of one parent (a filter, a user) by the table's parent tag.
template <class D, class Row, class Table>
class CCbDbTblFilterChildRows : public CCbDbTblParentRows<D, Row, Table, D::tParent> {
protected:
    // Marks every row of the parent deleted; the answer is the last seek's.
    bool DeleteRowsOfParent(int32_t parentId) {
        bool found = false;
        bool ok = this->SeekByParentID(parentId, found);
        while (ok && found) {
            if (!this->DeleteCurrentRecord()) {
                return false;
            }
            ok = this->SeekToNextByParentID(parentId, found);
        }
        return ok;
    }
    // The row under the next free id, its parent the context.
    bool AppendRow(Row& row, int32_t parentId) {
        row.SetRecordID(-1);
        int32_t id = -1;
        return this->WriteRecordToDatabase(&row, id, parentId);
    }
    // The row made from the source (a settings block, a column), appended or
    // written over the current row.
    template <class Source, class Fill>
    bool StoreRowOf(const Source* source, int32_t parentId, bool append, Fill&& fill) {
        if (source == nullptr) {
            this->SetLastError("No object information was specified.");
            return false;
        }
        Row row;
        fill(row, *source);
        return append ? AppendRow(row, parentId) : WriteCurrentRow(row, parentId);
    }
    // The row's columns over the current row.
    bool WriteCurrentRow(Row& row, int32_t parentId) {
        return this->Guarded("WriteCurrentRow", [&] {
            CCbRowWriter writer(*this, parentId, 0);
            Table::Columns(writer, row);
            return writer.Ok();
        });
    }
    bool ReadCurrentRow(Row& row) {
        return this->Guarded("ReadCurrentRow", [&] {
            CCbRowReader reader(*this);
            Table::Columns(reader, row);
            return reader.Ok();
        });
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

struct CFilterDisplayLineRowDesc : CFilterDisplayLineDesc {
    static constexpr int32_t tParent = tFiltID;
};

class CCbDbTblFilterDisplayLine
    : public CCbDbTblFilterChildRows<CFilterDisplayLineRowDesc, CFilterDisplayLineRow,
                                     CCbDbTblFilterDisplayLine>,
      public CFilterDisplayLineTblGeneric {
public:
    using D = CFilterDisplayLineDesc;

    template <class Ar>
    static void Columns(Ar& ar, CFilterDisplayLineRow& r) {
        ar.Long(D::FilterID, ar.Context1(r.m_nFilterId));
        ar.Short(D::Order, r.m_nOrder);
        ar.Byte(D::Not, r.m_bNot);
        ar.Short(D::OpenParen, r.m_nOpenParen);
        ar.Short(D::CloseParen, r.m_nCloseParen);
        ar.Short(D::Type, r.m_nConnector);
        ar.Text(D::Restrictn, r.m_strRestriction);
    }

    bool WriteDisplayLines(const CFilter* filter) override;
    bool DeleteRecordsByParentID(int32_t filterId) override;
    bool ReadDisplayLines(CFilter* filter) override;
};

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

struct CListWinAttributeRowDesc : CListWinAttributeDesc {
    static constexpr int32_t tParent = tUser;
};

class CCbDbTblListWinAttribute
    : public CCbDbTblFilterChildRows<CListWinAttributeRowDesc, CListWinAttributeRow,
                                     CCbDbTblListWinAttribute>,
      public CListWinAttributeTblGeneric {
public:
    using D = CListWinAttributeDesc;

    template <class Ar>
    static void Columns(Ar& ar, CListWinAttributeRow& r) {
        ar.Long(D::idUser, ar.Context1(r.m_nUserId));
        ar.Long(D::idList, r.m_nListId);
        ar.Long(D::PriSort, r.m_nPrimarySortField);
        ar.Long(D::SecSort, r.m_nSecondarySortField);
        ar.Short(D::SortOrder, r.m_nSortOrder);
        ar.Long(D::Filter, r.m_nFilterId);
        ar.Long(D::QuickLinks, r.m_nQuickLinks);
        ar.IdList(D::Events, r.m_eventIds, CbIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
    }

    // Into the user's settings, the list window the row names.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    int32_t GetListID() override;
    bool InsertListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                int32_t listId) override;
    bool WriteCurrentListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                      int32_t listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};

// One list-window column as COLINFO stores it; Flags is left alone.
struct CListWinColAttributeRow : public CItemWithDBRecordId {
    int32_t m_nUserId = 0;
    int32_t m_nListId = 0;
    int16_t m_nOrder = 0;
    int32_t m_nColumnId = 0;
    int16_t m_nWidth = 0;
};

struct CListWinColAttributeRowDesc : CListWinColAttributeDesc {
    static constexpr int32_t tParent = tUser;
};

class CCbDbTblListWinColAttribute
    : public CCbDbTblFilterChildRows<CListWinColAttributeRowDesc, CListWinColAttributeRow,
                                     CCbDbTblListWinColAttribute>,
      public CListWinColAttributeTblGeneric {
public:
    using D = CListWinColAttributeDesc;

    template <class Ar>
    static void Columns(Ar& ar, CListWinColAttributeRow& r) {
        ar.Long(D::idUser, ar.Context1(r.m_nUserId));
        ar.Long(D::idList, r.m_nListId);
        ar.Long(D::idItem, r.m_nColumnId);
        ar.Short(D::Width, r.m_nWidth);
        ar.Short(D::ColOrder, r.m_nOrder);
    }

    int32_t GetListID() override;
    int16_t GetOrder() override;
    bool InsertListColumnRecord(const CColumnAttribute* column, int32_t userId, int32_t listId,
                                int16_t position) override;
    bool WriteCurrentUserSettingRecord(const CColumnAttribute* column, int32_t userId,
                                       int32_t listId, int16_t position) override;
    bool ReadCurrentUserSettingRecord(CColumnAttribute* column, int32_t* listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};
