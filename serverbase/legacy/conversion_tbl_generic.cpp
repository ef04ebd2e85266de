#include "serverbase/legacy/conversion_tbl_generic.h"

#include <memory>

#include "common/adv_dynamic_array.h"
#include "model/fields/column_attribute.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"

namespace nb_conversion_tbl_generic {

constexpr int32_t kFirstOldListCode = 200;
constexpr int32_t kLastOldListCode = 209;
constexpr int32_t kFirstMappedListCode = 54;

bool Refuse(CCbDbConversionTblGeneric& table, const char* verb) {
    CNBString text;
    text.Format(256, "Unable to %s the old table %s: it is only read.", verb,
                table.GetTableName().GetText());
    table.SetLastError(text.GetText());
    return false;
}

}  // namespace nb_conversion_tbl_generic

using nb_conversion_tbl_generic::Refuse;

bool CCbDbConversionTblGeneric::CreateTable() {
    return Refuse(*this, "create");
}

bool CCbDbConversionTblGeneric::PackDatabaseTable() {
    return Refuse(*this, "pack");
}

bool CCbDbConversionTblGeneric::DeleteCurrentRecordFromDatabase(int32_t) {
    return Refuse(*this, "delete a row of");
}

bool CCbDbConversionTblGeneric::DeleteRecordFromDatabase(int32_t) {
    return Refuse(*this, "delete a row of");
}

bool CCbDbConversionTblGeneric::DeleteAllRecords() {
    return Refuse(*this, "delete the rows of");
}

bool CCbDbConversionTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId*, int32_t&, int32_t,
                                                      int32_t) {
    return Refuse(*this, "write");
}

bool CCbDbConversionTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId*, int32_t&, int32_t) {
    return Refuse(*this, "write");
}

bool CCbDbConversionTblGeneric::InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) {
    return Refuse(*this, "insert into");
}

bool CCbDbConversionTblGeneric::ReadCurrentRecord(CItemWithDBRecordId*) {
    return Refuse(*this, "read a generic record of");
}

const char* CCbDbConversionTblGeneric::ReadText(CNBField4& field, CNBString& target) {
    field.GetString(target);
    target.TrimRight();
    return target.GetText();
}

const char* CCbDbConversionTblGeneric::ReadMemo(CNBField4Memo& field, CNBString& target) {
    field.GetBytes(target);
    target.TrimRight();
    return target.GetText();
}

bool MapOldListFieldCode(int32_t code, int32_t* mapped) {
    using namespace nb_conversion_tbl_generic;
    if (mapped == nullptr || code < kFirstOldListCode || code > kLastOldListCode) {
        return false;
    }
    *mapped = kFirstMappedListCode + (code - kFirstOldListCode);
    return true;
}

void MapListReportFieldCodes(CListReport& report) {
    if (report.GetTypeToShow() != 0) {
        return;
    }
    CAdvDynamicArray shown(4);
    report.GetShowList(shown);
    auto mapped = std::make_unique<CAdvDynamicArray>(4);
    bool changed = false;
    for (ArrayIndexT i = 1; i <= shown.GetCount(); ++i) {
        int32_t code = shown.GetValue(i);
        changed = MapOldListFieldCode(code, &code) || changed;
        mapped->InsertItems(1, mapped->GetCount() + 1, &code);
    }
    // Setting the list sets up its formats again: only when a code moved.
    if (changed) {
        report.SetShowList(std::move(mapped));
    }
}

void MapListColumnFieldCodes(CListWindowAttribute& settings) {
    CColumnAttributeList& columns = settings.GetColumnAttributeList();
    for (ArrayIndexT i = columns.GetCount(); i >= 1; --i) {
        CColumnAttribute* column = columns.GetAt(i);
        int32_t code = column != nullptr ? column->GetColumnId() : 0;
        if (column != nullptr && MapOldListFieldCode(code, &code)) {
            column->SetColumnId(code);
        }
    }
}
