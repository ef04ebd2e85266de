#pragma once
// The native filter and list-window tables (serverbase/tables/filter_tables.h),
// over the member lists and rows of serverbase/tables/filter_columns.h. A new
// row is written through the base's write under the next free id, which on
// a recalled id fills the recalled record instead of adding a second row
// with that id.

#include <cstdint>

#include "model/filters/filter.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/filter_columns.h"
#include "serverbase/tables/filter_tables.h"

class CCbDbTblFilter : public CCbDbTblRows<CFilterDesc, CFilter, CCbDbTblFilter>,
                       public CFilterTblGeneric,
                       public CFilterColumns {
public:
    using D = CFilterDesc;

    int16_t GetAccessState() override;
    bool SetOwnerUserID(int32_t userId) override;
    int32_t GetOwnerUserID() override;
};

// The rows of one parent (a filter, a user) by the table's parent tag.
template <class D, class Row, class Table>
class CCbDbTblFilterChildRows : public CCbDbTblParentRows<D, Row, Table, D::tParent> {
public:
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
};

struct CFilterDisplayLineRowDesc : CFilterDisplayLineDesc {
    static constexpr int32_t tParent = tFiltID;
};

class CCbDbTblFilterDisplayLine
    : public CCbDbTblFilterChildRows<CFilterDisplayLineRowDesc, CFilterDisplayLineRow,
                                     CCbDbTblFilterDisplayLine>,
      public CFilterDisplayLineTblGeneric,
      public CFilterDisplayLineColumns {
public:
    using D = CFilterDisplayLineDesc;

    bool WriteDisplayLines(const CFilter* filter) override;
    bool DeleteRecordsByParentID(int32_t filterId) override;
    bool ReadDisplayLines(CFilter* filter) override;
};

struct CListWinAttributeRowDesc : CListWinAttributeDesc {
    static constexpr int32_t tParent = tUser;
};

class CCbDbTblListWinAttribute
    : public CCbDbTblFilterChildRows<CListWinAttributeRowDesc, CListWinAttributeRow,
                                     CCbDbTblListWinAttribute>,
      public CListWinAttributeTblGeneric,
      public CListWinAttributeColumns {
public:
    using D = CListWinAttributeDesc;

    // Into the user's settings, the list window the row names.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    int32_t GetListID() override;
    bool InsertListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                int32_t listId) override;
    bool WriteCurrentListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                      int32_t listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};

struct CListWinColAttributeRowDesc : CListWinColAttributeDesc {
    static constexpr int32_t tParent = tUser;
};

class CCbDbTblListWinColAttribute
    : public CCbDbTblFilterChildRows<CListWinColAttributeRowDesc, CListWinColAttributeRow,
                                     CCbDbTblListWinColAttribute>,
      public CListWinColAttributeTblGeneric,
      public CListWinColAttributeColumns {
public:
    using D = CListWinColAttributeDesc;

    int32_t GetListID() override;
    int16_t GetOrder() override;
    bool InsertListColumnRecord(const CColumnAttribute* column, int32_t userId, int32_t listId,
                                int16_t position) override;
    bool WriteCurrentUserSettingRecord(const CColumnAttribute* column, int32_t userId,
                                       int32_t listId, int16_t position) override;
    bool ReadCurrentUserSettingRecord(CColumnAttribute* column, int32_t* listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};
