#pragma once
// The relational field configuration tables (serverbase/tables/field_tables.h),
// over the member lists they share with the native tables
// (serverbase/tables/field_columns.h).
//
// A FLDDFNTN write stores the parts its context value names; no part writes
// nothing and succeeds. The eight pop-up value tables share
// CQtDbTblFieldItem; a subclass only names its table. FLDCUSTM takes the
// owning definition's record id as its write's context value and gives it
// back as each row's parent in a bulk read.

#include <cstddef>
#include <cstdint>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/field_columns.h"
#include "serverbase/tables/field_tables.h"

class CQtDbTblFieldDefinitions
    : public CQtDbTblRows<CFieldDefinitionsDesc, CNBFieldDefinition, CQtDbTblFieldDefinitions>,
      public CFieldDefinitionsTblGeneric,
      public CFieldDefinitionsColumns {
public:
    using D = CFieldDefinitionsDesc;
    static constexpr char kClassName[] = "CQtDbTblFieldDefinitions";

    using CQtDbTblRows::InsertRecordInDatabase;
    using CQtDbTblRows::WriteEachField;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                int32_t parts) override {
        return WriteParts(record, parts, newId);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t parts) override {
        return WriteParts(record, parts, -1);
    }
    // Both parts of every definition.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override;

    int32_t GetFieldID() override;
    int32_t GetEntityRecID() override;
    int32_t GetDefaultValue() override;
    bool SetDefaultValue(int32_t value) override;
    int32_t GetEntityType() override;
    // The setters store the text whole: a text longer than its column is
    // refused by the database, not cut.
    bool SetShortName(const char* text) override;
    bool SetLongName(const char* text) override;
    const char* GetLongName(CNBString& target) override;
    int16_t GetType() override;

private:
    bool WriteParts(CItemWithDBRecordId* record, int32_t parts, int32_t newId);
};

class CQtDbTblFieldItem : public CQtDbTblRows<CFieldItemDesc, CFieldItemName, CQtDbTblFieldItem>,
                          public CFieldItemTblGeneric,
                          public CFieldItemColumns {
public:
    using D = CFieldItemDesc;
    static constexpr char kClassName[] = "CQtDbTblFieldItem";

    bool SortByOrder() override;
    const char* GetStrDescriptor(CNBString& target) override;

protected:
    explicit CQtDbTblFieldItem(const char* tableName) { m_strTableName.Assign(tableName); }
};

// A pop-up value table named by its place in kFieldItemTableNames.
template <size_t N>
class CQtDbTblFieldItemNamed : public CQtDbTblFieldItem {
public:
    CQtDbTblFieldItemNamed() : CQtDbTblFieldItem(kFieldItemTableNames[N]) {}
};

class CQtDbTblFieldDefectType : public CQtDbTblFieldItemNamed<0> {};
class CQtDbTblFieldPriority : public CQtDbTblFieldItemNamed<1> {};
class CQtDbTblFieldSeverity : public CQtDbTblFieldItemNamed<2> {};
class CQtDbTblFieldProduct : public CQtDbTblFieldItemNamed<3> {};
class CQtDbTblFieldDisposition : public CQtDbTblFieldItemNamed<4> {};
class CQtDbTblFieldReproduced : public CQtDbTblFieldItemNamed<5> {};
class CQtDbTblFieldComponent : public CQtDbTblFieldItemNamed<6> {};
class CQtDbTblFieldVersion : public CQtDbTblFieldItemNamed<7> {};

class CQtDbTblCustomFieldItem
    : public CQtDbTblRows<CCustomFieldItemDesc, CFieldItemName, CQtDbTblCustomFieldItem>,
      public CCustomFieldTblGeneric,
      public CCustomFieldItemColumns {
public:
    using D = CCustomFieldItemDesc;
    static constexpr char kClassName[] = "CQtDbTblCustomFieldItem";

    using CQtDbTblRows::ReadEachField;
    // The row, and the record id of the definition that owns the value.
    bool ReadEachField(CItemWithDBRecordId* record, int32_t& definitionId);

    int32_t GetFieldDefinitionRecID() override;
    bool SortByOrder() override;
};

class CQtDbTblFieldName : public CQtDbTblRows<CFieldNameDesc, CFieldDisplayName, CQtDbTblFieldName>,
                          public CFieldNameTblGeneric,
                          public CFieldNameColumns {
public:
    using D = CFieldNameDesc;
    static constexpr char kClassName[] = "CQtDbTblFieldName";

    // The label number is the row's record id; a label stored under a
    // number the counter has not reached moves the counter past it.
    void SetFieldDisplayName(int32_t labelId, const char* text) override;
};

class CQtDbTblFieldRelationship
    : public CQtDbTblRows<CFieldRelationshipDesc, CRelationalFieldRecord,
                          CQtDbTblFieldRelationship>,
      public CFieldRelationshipTblGeneric,
      public CFieldRelationshipColumns {
public:
    using D = CFieldRelationshipDesc;
    static constexpr char kClassName[] = "CQtDbTblFieldRelationship";

    // False, with the invalid-format text, on a malformed rules text; the
    // rules before the fault stay in the record.
    bool ReadEachField(CItemWithDBRecordId* record) override;
    // Each row through ReadEachField, so the rules are read too.
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) override;

    int32_t GetParentFieldID() override;
    int32_t GetChildFieldID() override;
};
