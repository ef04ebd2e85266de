/*
 * Implements the table-specific calls for stored filters, their condition rows, and the list
 * windows and columns saved per user. Single-column getters and the owner setter work on the row
 * under the cursor, so a caller must position the table first. The other calls pass a row struct
 * between model objects and the database: fill functions load it before a write, apply functions
 * unpack it after a read. Failure is reported through the return value, and the getters fall back
 * to 0 or -1.
 */
#include "serverbase/rdbms/qt_filter_tables.h"

#include "model/fields/column_attribute.h"
#include "model/users/display_settings.h"
#include "serverbase/rdbms/qt_sql_cursor.h"

// FILTER

int16_t CQtDbTblFilter::GetAccessState() {
    // The 0 is given twice: as the result of the guarded call and as the default of the column
    // read, so both paths yield the same value.
    return GuardOperation(kClassName, "GetAccessState", int16_t{0},
                          [&] { return GetCurrentShort(QtColumnName<D>(D::AccessStat), 0); });
}

// Updates the owner column of the current row alone; the other columns and the cursor's selection
// stay as they are. Without a current row the result is false.
bool CQtDbTblFilter::SetOwnerUserID(int32_t userId) {
    return GuardOperation(kClassName, "SetOwnerUserID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::idOwner), QtDbLongValue(userId));
    });
}

int32_t CQtDbTblFilter::GetOwnerUserID() {
    return GuardOperation(kClassName, "GetOwnerUserID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idOwner), -1); });
}

// FILTDISP

bool CQtDbTblFilterDisplayLine::WriteDisplayLines(const CFilter* filter) {
    // The null check must come before the lambda, which dereferences the pointer to pass a
    // reference.
    if (filter == nullptr) {
        SetLastError("No object information was specified.");
        return false;
    }
    return GuardOperation(kClassName, "WriteDisplayLines", false,
                          [&] { return StoreFilterDisplayLines(*this, *filter); });
}

bool CQtDbTblFilterDisplayLine::DeleteRecordsByParentID(int32_t filterId) {
    return DeleteRowsOfParent(filterId);
}

// A null filter is refused before the table is touched. The filter's own record id selects the
// rows, so the caller sets it before the call.
bool CQtDbTblFilterDisplayLine::ReadDisplayLines(CFilter* filter) {
    if (filter == nullptr) {
        return false;
    }
    return GuardOperation(kClassName, "ReadDisplayLines", false,
                          [&] { return LoadFilterDisplayLines(*this, *filter); });
}

// WININFO

bool CQtDbTblListWinAttribute::ReadEachField(CItemWithDBRecordId* record) {
    auto* settings = dynamic_cast<CDisplaySettings*>(record);
    CListWinAttributeRow row;
    // The cast is tested first, so a null record or one of another type returns before the row is
    // read. ReadCurrentRow calls the base ReadEachField by its qualified name and so does not
    // recurse into this override.
    if (settings == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    ApplyListWindowRow(row, *settings);
    return true;
}

int32_t CQtDbTblListWinAttribute::GetListID() {
    return GuardOperation(kClassName, "GetListID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idList), -1); });
}

bool CQtDbTblListWinAttribute::InsertListWindowRecord(const CListWindowAttribute* settings,
                                                      int32_t userId, int32_t listId) {
    // The true asks for a new row, where the rewrite below passes false. The list id is captured
    // by the lambda because it comes as an argument beside the settings.
    return StoreChildRow<CListWinAttributeRow>(
        *this, settings, userId, true,
        [&](auto& row, const auto& source) { FillListWindowRow(row, source, listId); });
}

bool CQtDbTblListWinAttribute::WriteCurrentListWindowRecord(const CListWindowAttribute* settings,
                                                            int32_t userId, int32_t listId) {
    return StoreChildRow<CListWinAttributeRow>(
        *this, settings, userId, false,
        [&](auto& row, const auto& source) { FillListWindowRow(row, source, listId); });
}

// Removes the user's windows for all lists, not just one of them.
bool CQtDbTblListWinAttribute::DeleteRecordsByParentID(int32_t userId) {
    return DeleteRowsOfParent(userId);
}

// COLINFO

int32_t CQtDbTblListWinColAttribute::GetListID() {
    return GuardOperation(kClassName, "GetListID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idList), -1); });
}

int16_t CQtDbTblListWinColAttribute::GetOrder() {
    return GuardOperation(kClassName, "GetOrder", int16_t{0},
                          [&] { return GetCurrentShort(QtColumnName<D>(D::ColOrder), 0); });
}

bool CQtDbTblListWinColAttribute::InsertListColumnRecord(const CColumnAttribute* column,
                                                         int32_t userId, int32_t listId,
                                                         int16_t position) {
    return StoreChildRow<CListWinColAttributeRow>(
        *this, column, userId, true,
        [&](auto& row, const auto& source) { FillListColumnRow(row, source, listId, position); });
}

bool CQtDbTblListWinColAttribute::WriteCurrentUserSettingRecord(const CColumnAttribute* column,
                                                                int32_t userId, int32_t listId,
                                                                int16_t position) {
    return StoreChildRow<CListWinColAttributeRow>(
        *this, column, userId, false,
        [&](auto& row, const auto& source) { FillListColumnRow(row, source, listId, position); });
}

bool CQtDbTblListWinColAttribute::ReadCurrentUserSettingRecord(CColumnAttribute* column,
                                                               int32_t* listId) {
    CListWinColAttributeRow row;
    // The row is read into a local first, so a failed read leaves both outputs untouched. Only the
    // column is required; listId may be null when the caller doesn't need it.
    if (column == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    ApplyListColumnRow(row, *column, listId);
    return true;
}

bool CQtDbTblListWinColAttribute::DeleteRecordsByParentID(int32_t userId) {
    return DeleteRowsOfParent(userId);
}
