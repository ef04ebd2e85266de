#include "serverbase/rdbms/qt_field_tables.h"

#include <memory>
#include <string_view>

#include "common/db_record_parent_list.h"

// FLDDFNTN

bool CQtDbTblFieldDefinitions::WriteParts(CItemWithDBRecordId* record, int32_t parts,
                                          int32_t newId) {
    if (parts == 0) {
        return true;
    }
    return CQtDbTblRows::WriteEachField(record, parts, 0, newId);
}

bool CQtDbTblFieldDefinitions::WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) {
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        CItemWithDBRecordId* record = nullptr;
        if (!list.GetItemAt(i, &record) || !WriteParts(record, kFieldDefinitionAllParts, -1)) {
            return false;
        }
    }
    return true;
}

int32_t CQtDbTblFieldDefinitions::GetFieldID() {
    return GuardOperation(kClassName, "GetFieldID", int32_t{0},
                          [&] { return int32_t{GetCurrentShort(QtColumnName<D>(D::FieldID), 0)}; });
}

int32_t CQtDbTblFieldDefinitions::GetEntityRecID() {
    return GuardOperation(kClassName, "GetEntityRecID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::EntityRID), -1); });
}

int32_t CQtDbTblFieldDefinitions::GetDefaultValue() {
    return GuardOperation(kClassName, "GetDefaultValue", int32_t{0},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::DefaultVal), 0); });
}

bool CQtDbTblFieldDefinitions::SetDefaultValue(int32_t value) {
    return GuardOperation(kClassName, "SetDefaultValue", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::DefaultVal), QtDbLongValue(value));
    });
}

int32_t CQtDbTblFieldDefinitions::GetEntityType() {
    return GuardOperation(kClassName, "GetEntityType", int32_t{0},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::EntityType), 0); });
}

bool CQtDbTblFieldDefinitions::SetShortName(const char* text) {
    return GuardOperation(kClassName, "SetShortName", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::ShortName), QtDbText(text));
    });
}

bool CQtDbTblFieldDefinitions::SetLongName(const char* text) {
    return GuardOperation(kClassName, "SetLongName", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::LongName), QtDbText(text));
    });
}

const char* CQtDbTblFieldDefinitions::GetLongName(CNBString& target) {
    return GuardOperation(kClassName, "GetLongName", target.GetText(),
                          [&] { return GetCurrentText(QtColumnName<D>(D::LongName), target); });
}

int16_t CQtDbTblFieldDefinitions::GetType() {
    return GuardOperation(kClassName, "GetType", int16_t{0},
                          [&] { return GetCurrentShort(QtColumnName<D>(D::FieldType), 0); });
}

// Pop-up value tables

bool CQtDbTblFieldItem::SortByOrder() {
    return SortByColumn(QtColumnName<D>(D::FieldOrder));
}

const char* CQtDbTblFieldItem::GetStrDescriptor(CNBString& target) {
    return GuardOperation(kClassName, "GetStrDescriptor", target.GetText(),
                          [&] { return GetCurrentText(QtColumnName<D>(D::Descriptor), target); });
}

// FLDCUSTM

bool CQtDbTblCustomFieldItem::ReadEachField(CItemWithDBRecordId* record, int32_t& definitionId) {
    return GuardOperation(kClassName, "ReadEachField", false, [&] {
        if (!ReadEachField(record)) {
            return false;
        }
        definitionId = GetCurrentLong(QtColumnName<D>(D::idCustRec), -1);
        return true;
    });
}

int32_t CQtDbTblCustomFieldItem::GetFieldDefinitionRecID() {
    return GuardOperation(kClassName, "GetFieldDefinitionRecID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idCustRec), -1); });
}

bool CQtDbTblCustomFieldItem::SortByOrder() {
    return SortByColumn(QtColumnName<D>(D::FieldOrder));
}

// DISPNAME

void CQtDbTblFieldName::SetFieldDisplayName(int32_t labelId, const char* text) {
    GuardOperation(kClassName, "SetFieldDisplayName", false, [&] {
        bool found = false;
        if (SeekByRecordID(labelId, found) && found) {
            // The caller sees a failure only in the last error text.
            if (!UpdateCurrentColumn(QtColumnName<D>(D::Display), QtDbText(text))) {
                SetLastError("the field display name could not be updated.");
                return false;
            }
            return true;
        }
        CFieldDisplayName name;
        name.SetText(text != nullptr ? text : "");
        if (!InsertRecordInDatabase(&name, labelId, 0)) {
            SetLastError("the field display name could not be added.");
            return false;
        }
        // The id was given, not allocated: later allocations must pass it.
        if (static_cast<uint32_t>(labelId) >= GetNextAvailableValue() &&
            !InitializeNextAvailableRecID()) {
            SetLastError("the next available record ID could not be set.");
            return false;
        }
        return true;
    });
}

// FIELDREL

bool CQtDbTblFieldRelationship::ReadEachField(CItemWithDBRecordId* record) {
    return GuardOperation(kClassName, "ReadEachField", false, [&] {
        auto* relation = dynamic_cast<CRelationalFieldRecord*>(record);
        if (relation == nullptr || !CQtDbTblRows::ReadEachField(record)) {
            return false;
        }
        CNBString text;
        GetCurrentText(QtColumnName<D>(D::Rules), text);
        if (!AppendFieldRulesFromText(
                std::string_view(text.GetText(), static_cast<size_t>(text.GetLength())),
                *relation)) {
            SetLastError(kFieldRulesInvalidFormat);
            return false;
        }
        return true;
    });
}

bool CQtDbTblFieldRelationship::ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) {
    ClearLastError();
    if (!Top()) {
        // An empty table reads nothing; a failed selection left its text.
        return GetLastErrorText().GetLength() == 0;
    }
    while (!Eof()) {
        auto record = std::make_unique<CRelationalFieldRecord>();
        if (!ReadEachField(record.get())) {
            return false;
        }
        list.AddItem(std::move(record));
        Skip(1);
    }
    return true;
}

int32_t CQtDbTblFieldRelationship::GetParentFieldID() {
    return GuardOperation(kClassName, "GetParentFieldID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idParent), -1); });
}

int32_t CQtDbTblFieldRelationship::GetChildFieldID() {
    return GuardOperation(kClassName, "GetChildFieldID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idChild), -1); });
}
