/*
 * Gives field-level access to the current row of the native field configuration tables. The short
 * accessors hand OnCurrentRow a fallback value and a lambda that reads or writes one column, so
 * the caller must first have placed the table on a row. Setting a display name finds, revives or
 * appends a row under a given id, and reading a relationship adds the parsing of a rules text to
 * the shared column reading.
 */
#include "serverbase/codebase/cb_field_tables.h"

#include <string_view>

// FLDDFNTN

int32_t CCbDbTblFieldDefinitions::GetFieldID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::FieldID).GetLong(); });
}

int32_t CCbDbTblFieldDefinitions::GetEntityRecID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::EntityRID).GetLong(); });
}

int32_t CCbDbTblFieldDefinitions::GetDefaultValue() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::DefaultVal).GetLong(); });
}

// True does not prove that the number was stored: the column is ten characters wide, so
// -1000000000, which needs eleven, leaves an asterisk and still counts as written.
bool CCbDbTblFieldDefinitions::SetDefaultValue(int32_t value) {
    return OnCurrentRow(false, [&] { return Column(D::DefaultVal).AssignLong(value); });
}

int32_t CCbDbTblFieldDefinitions::GetEntityType() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::EntityType).GetLong(); });
}

bool CCbDbTblFieldDefinitions::SetShortName(const char* text) {
    return OnCurrentRow(false, [&] { return Column(D::ShortName).AssignString(text); });
}

bool CCbDbTblFieldDefinitions::SetLongName(const char* text) {
    return OnCurrentRow(false, [&] { return Column(D::LongName).AssignString(text); });
}

const char* CCbDbTblFieldDefinitions::GetLongName(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::LongName).GetString(target); });
}

// Narrowed from 32 bits, so only types from -32768 to 32767 come through unchanged.
int16_t CCbDbTblFieldDefinitions::GetType() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::FieldType).GetLong()); });
}

// Pop-up value tables

bool CCbDbTblFieldItem::Initialize(CCurrentDBConnectionMgr* manager) {
    // Built once and shared by all eight tables; being static, its arrays outlive the call that
    // passes their pointers on.
    static const CCbTableLayout layout(kDesc);
    const CNBString name(GetTableName());
    return CCbDbTblGeneric::Initialize(manager, name.GetText(), layout.fields.data(),
                                       layout.tags.data());
}

bool CCbDbTblFieldItem::SortByOrder() {
    return SelectTag(Tag(D::tOrder));
}

const char* CCbDbTblFieldItem::GetStrDescriptor(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::Descriptor).GetString(target); });
}

// FLDCUSTM

int32_t CCbDbTblCustomFieldItem::GetFieldDefinitionRecID() {
    // Undoes the old 16-bit form: a stored -2 reads as 65534, while -1 stays -1.
    return OnCurrentRow(int32_t{-1},
                        [&] { return FieldOwnerIdFromStored(Column(D::idCustRec).GetLong()); });
}

bool CCbDbTblCustomFieldItem::SortByOrder() {
    return SelectTag(Tag(D::tOrder));
}

// DISPNAME

void CCbDbTblFieldName::SetFieldDisplayName(int32_t labelId, const char* text) {
    try {
        if (!IsOpen()) {
            SetLastError("table was not open.");
            return;
        }
        bool found = false;
        // A false return means the seek itself failed; a missing id comes back as true with found
        // still false.
        if (!SeekByRecordID(labelId, found)) {
            SetLastError("seek failed.");
            return;
        }
        if (found) {
            Column(D::Display).AssignString(text);
            return;
        }
        MarkRecordModified();
        // A deleted row still holds the id in the unique tag: it is taken
        // back rather than given a second row with the same id.
        const bool reused =
            nbcb::d4seekDouble(GetDataFile(), static_cast<double>(labelId)) == nbcb::kSeekFound;
        if (reused) {
            nbcb::d4recall(GetDataFile());
        } else if (nbcb::d4appendStart(GetDataFile(), 0) != nbcb::kOk) {
            SetLastError("AppendStart failed.");
            return;
        }
        MarkRecordModified();
        // Clears a recalled row's old values too, so columns not assigned below are left blank.
        nbcb::d4blank(GetDataFile());
        Column(D::idRecord).AssignLong(labelId);
        Column(D::ProjectID).AssignLong(GetProjectID());
        Column(D::Display).AssignString(text);
        // A recalled row already has its place in the file; only a new one, begun by
        // d4appendStart, needs the append.
        if (!reused && nbcb::d4append(GetDataFile()) != nbcb::kOk) {
            SetLastError("Append failed.");
            return;
        }
        // The id was given, not allocated: later allocations must pass it.
        if (static_cast<uint32_t>(labelId) >= GetNextAvailableValue() &&
            !InitializeNextAvailableRecID()) {
            // The label's row is already stored and stays despite this error.
            SetLastError("the next available record ID could not be set.");
        }
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblFieldName::SetFieldDisplayName");
    }
}

// FIELDREL

bool CCbDbTblFieldRelationship::ReadEachField(CItemWithDBRecordId* record) {
    auto* relation = dynamic_cast<CRelationalFieldRecord*>(record);
    if (relation == nullptr || !CCbDbTblRows::ReadEachField(record)) {
        return false;
    }
    CNBString text;
    // Read after the key columns, so a refused rules text still leaves the parent and child keys
    // in the record.
    ColumnMemo(D::Rules).GetString(text);
    if (!AppendFieldRulesFromText(
            std::string_view(text.GetText(), static_cast<size_t>(text.GetLength())), *relation)) {
        SetLastError(kFieldRulesInvalidFormat);
        return false;
    }
    return true;
}

int32_t CCbDbTblFieldRelationship::GetParentFieldID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idParent).GetLong(); });
}

int32_t CCbDbTblFieldRelationship::GetChildFieldID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idChild).GetLong(); });
}
