#include "serverbase/codebase/cb_filter_tables.h"

#include "model/fields/column_attribute.h"
#include "model/users/display_settings.h"

// FILTER

int16_t CCbDbTblFilter::GetAccessState() {
    return OnCurrentRow(kFilterPrivate,
                        [&] { return static_cast<int16_t>(Column(D::AccessStat).GetLong()); });
}

bool CCbDbTblFilter::SetOwnerUserID(int32_t userId) {
    return OnCurrentRow(false, [&] { return Column(D::idOwner).AssignLong(userId); });
}

int32_t CCbDbTblFilter::GetOwnerUserID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::idOwner).GetLong(); });
}

// FILTDISP

bool CCbDbTblFilterDisplayLine::WriteDisplayLines(const CFilter* filter) {
    if (filter == nullptr) {
        SetLastError("No object information was specified.");
        return false;
    }
    return Guarded("WriteDisplayLines", [&] { return StoreFilterDisplayLines(*this, *filter); });
}

bool CCbDbTblFilterDisplayLine::DeleteRecordsByParentID(int32_t filterId) {
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(filterId); });
}

bool CCbDbTblFilterDisplayLine::ReadDisplayLines(CFilter* filter) {
    if (filter == nullptr) {
        return false;
    }
    return LoadFilterDisplayLines(*this, *filter);
}

// WININFO

namespace {

auto WindowRowFiller(int32_t listId) {
    return [listId](CListWinAttributeRow& row, const CListWindowAttribute& settings) {
        FillListWindowRow(row, settings, listId);
    };
}

}  // namespace

bool CCbDbTblListWinAttribute::ReadEachField(CItemWithDBRecordId* record) {
    auto* settings = dynamic_cast<CDisplaySettings*>(record);
    CListWinAttributeRow row;
    if (settings == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    ApplyListWindowRow(row, *settings);
    return true;
}

int32_t CCbDbTblListWinAttribute::GetListID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idList).GetLong(); });
}

bool CCbDbTblListWinAttribute::InsertListWindowRecord(const CListWindowAttribute* settings,
                                                      int32_t userId, int32_t listId) {
    return StoreChildRow<CListWinAttributeRow>(*this, settings, userId, true,
                                               WindowRowFiller(listId));
}

bool CCbDbTblListWinAttribute::WriteCurrentListWindowRecord(const CListWindowAttribute* settings,
                                                            int32_t userId, int32_t listId) {
    return StoreChildRow<CListWinAttributeRow>(*this, settings, userId, false,
                                               WindowRowFiller(listId));
}

bool CCbDbTblListWinAttribute::DeleteRecordsByParentID(int32_t userId) {
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(userId); });
}

// COLINFO

namespace {

auto ColumnRowFiller(int32_t listId, int16_t position) {
    return [listId, position](CListWinColAttributeRow& row, const CColumnAttribute& column) {
        FillListColumnRow(row, column, listId, position);
    };
}

}  // namespace

int32_t CCbDbTblListWinColAttribute::GetListID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idList).GetLong(); });
}

int16_t CCbDbTblListWinColAttribute::GetOrder() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::ColOrder).GetLong()); });
}

bool CCbDbTblListWinColAttribute::InsertListColumnRecord(const CColumnAttribute* column,
                                                         int32_t userId, int32_t listId,
                                                         int16_t position) {
    return StoreChildRow<CListWinColAttributeRow>(*this, column, userId, true,
                                                  ColumnRowFiller(listId, position));
}

bool CCbDbTblListWinColAttribute::WriteCurrentUserSettingRecord(const CColumnAttribute* column,
                                                                int32_t userId, int32_t listId,
                                                                int16_t position) {
    return StoreChildRow<CListWinColAttributeRow>(*this, column, userId, false,
                                                  ColumnRowFiller(listId, position));
}

bool CCbDbTblListWinColAttribute::ReadCurrentUserSettingRecord(CColumnAttribute* column,
                                                               int32_t* listId) {
    CListWinColAttributeRow row;
    if (column == nullptr || !ReadCurrentRow(row)) {
        return false;
    }
    ApplyListColumnRow(row, *column, listId);
    return true;
}

bool CCbDbTblListWinColAttribute::DeleteRecordsByParentID(int32_t userId) {
    return Guarded("DeleteRecordsByParentID", [&] { return DeleteRowsOfParent(userId); });
}
