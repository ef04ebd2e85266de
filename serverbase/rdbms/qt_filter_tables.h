#pragma once
// The relational filter and list-window tables (serverbase/tables/filter_tables.h)
// over the member lists and rows of serverbase/tables/filter_columns.h: FILTER,
// FILTDISP (sought by FilterID), WININFO and COLINFO (sought by idUser). A
// list copy carries the rows with their parent as parent value.

#include <cstdint>

#include "model/filters/defect_filter.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/filter_columns.h"
#include "serverbase/tables/filter_tables.h"

// The issue filter is the one filter that is stored.
class CQtDbTblFilter : public CQtDbTblRows<CFilterDesc, CDefectFilter, CQtDbTblFilter>,
                       public CFilterTblGeneric,
                       public CFilterColumns {
public:
    using D = CFilterDesc;
    static constexpr char kClassName[] = "CQtDbTblFilter";

    int16_t GetAccessState() override;
    bool SetOwnerUserID(int32_t userId) override;
    int32_t GetOwnerUserID() override;
};

// The rows of one parent (a filter, a user), added under the next free id
// and rewritten in place.
template <class D, class Row, class Table, int32_t kParentColumn>
class CQtDbTblFilterChildRows : public CQtDbTblParentRows<D, Row, Table, kParentColumn> {
public:
    using Rows = CQtDbTblRows<D, Row, Table>;

    // The row's columns over the current row, its id and project kept and
    // the cursor left on it, so that a caller walking the parent's rows goes
    // on to the next.
    bool WriteCurrentRow(Row& row, int32_t parentId) {
        return CQtDbTblGeneric::GuardOperation(Table::kClassName, "WriteCurrentRow", false, [&] {
            this->PrepareForWrite();
            CHVQSqlCursor* cursor = this->GetCursor();
            QSqlRecord* buffer = cursor != nullptr ? cursor->PrimeUpdate() : nullptr;
            if (buffer == nullptr) {
                return false;
            }
            CQtRowWriter<D> writer(*this, buffer, parentId, 0);
            Table::Columns(writer, row);
            if (!writer.Ok()) {
                return false;
            }
            if (cursor->Update(false) != 1) {
                this->LogDatabaseMessage();
                return false;
            }
            return true;
        });
    }
    bool ReadCurrentRow(Row& row) { return Rows::ReadEachField(&row); }

protected:
    bool DeleteRowsOfParent(int32_t parentId) {
        return this->DeleteAllRecordsForParentID(QtColumnName<D>(kParentColumn), parentId);
    }
};

class CQtDbTblFilterDisplayLine
    : public CQtDbTblFilterChildRows<CFilterDisplayLineDesc, CFilterDisplayLineRow,
                                     CQtDbTblFilterDisplayLine, CFilterDisplayLineDesc::FilterID>,
      public CFilterDisplayLineTblGeneric,
      public CFilterDisplayLineColumns {
public:
    using D = CFilterDisplayLineDesc;
    static constexpr char kClassName[] = "CQtDbTblFilterDisplayLine";

    bool WriteDisplayLines(const CFilter* filter) override;
    bool DeleteRecordsByParentID(int32_t filterId) override;
    bool ReadDisplayLines(CFilter* filter) override;
};

class CQtDbTblListWinAttribute
    : public CQtDbTblFilterChildRows<CListWinAttributeDesc, CListWinAttributeRow,
                                     CQtDbTblListWinAttribute, CListWinAttributeDesc::idUser>,
      public CListWinAttributeTblGeneric,
      public CListWinAttributeColumns {
public:
    using D = CListWinAttributeDesc;
    static constexpr char kClassName[] = "CQtDbTblListWinAttribute";

    // Into the user's settings (CDisplaySettings), the list window the row
    // names. A list copy reads the rows themselves.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    int32_t GetListID() override;
    bool InsertListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                int32_t listId) override;
    bool WriteCurrentListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                      int32_t listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};

class CQtDbTblListWinColAttribute
    : public CQtDbTblFilterChildRows<CListWinColAttributeDesc, CListWinColAttributeRow,
                                     CQtDbTblListWinColAttribute, CListWinColAttributeDesc::idUser>,
      public CListWinColAttributeTblGeneric,
      public CListWinColAttributeColumns {
public:
    using D = CListWinColAttributeDesc;
    static constexpr char kClassName[] = "CQtDbTblListWinColAttribute";

    int32_t GetListID() override;
    int16_t GetOrder() override;
    bool InsertListColumnRecord(const CColumnAttribute* column, int32_t userId, int32_t listId,
                                int16_t position) override;
    bool WriteCurrentUserSettingRecord(const CColumnAttribute* column, int32_t userId,
                                       int32_t listId, int16_t position) override;
    bool ReadCurrentUserSettingRecord(CColumnAttribute* column, int32_t* listId) override;
    bool DeleteRecordsByParentID(int32_t userId) override;
};
