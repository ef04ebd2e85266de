#pragma once
// The native field configuration tables (serverbase/tables/field_tables.h), each
// a member list over its description.
//
// The member lists are shared with the relational twins
// (serverbase/tables/field_columns.h).
//
// The eight pop-up value tables share CCbDbTblFieldItem, which gives every
// one the same layout; a subclass only names its table. FLDCUSTM keeps the
// owning definition's whole 32-bit record id (the write's context value).

#include <cstddef>
#include <cstdint>

#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/field_columns.h"
#include "serverbase/tables/field_tables.h"

class CCbDbTblFieldDefinitions
    : public CCbDbTblRows<CFieldDefinitionsDesc, CNBFieldDefinition, CCbDbTblFieldDefinitions>,
      public CFieldDefinitionsTblGeneric,
      public CFieldDefinitionsColumns {
public:
    using D = CFieldDefinitionsDesc;

    int32_t GetFieldID() override;
    int32_t GetEntityRecID() override;
    int32_t GetDefaultValue() override;
    bool SetDefaultValue(int32_t value) override;
    int32_t GetEntityType() override;
    bool SetShortName(const char* text) override;
    bool SetLongName(const char* text) override;
    const char* GetLongName(CNBString& target) override;
    int16_t GetType() override;
};

class CCbDbTblFieldItem : public CCbDbTblRows<CFieldItemDesc, CFieldItemName, CCbDbTblFieldItem>,
                          public CFieldItemTblGeneric,
                          public CFieldItemColumns {
public:
    using D = CFieldItemDesc;

    // The subclass's table name with the layout all eight share.
    bool Initialize(CCurrentDBConnectionMgr* manager) override;

    bool SortByOrder() override;
    const char* GetStrDescriptor(CNBString& target) override;

protected:
    explicit CCbDbTblFieldItem(const char* tableName) { m_strTableName.Assign(tableName); }
};

// A pop-up value table named by its place in kFieldItemTableNames.
template <size_t N>
class CCbDbTblFieldItemNamed : public CCbDbTblFieldItem {
public:
    CCbDbTblFieldItemNamed() : CCbDbTblFieldItem(kFieldItemTableNames[N]) {}
};

class CCbDbTblFieldDefectType : public CCbDbTblFieldItemNamed<0> {};
class CCbDbTblFieldPriority : public CCbDbTblFieldItemNamed<1> {};
class CCbDbTblFieldSeverity : public CCbDbTblFieldItemNamed<2> {};
class CCbDbTblFieldProduct : public CCbDbTblFieldItemNamed<3> {};
class CCbDbTblFieldDisposition : public CCbDbTblFieldItemNamed<4> {};
class CCbDbTblFieldReproduced : public CCbDbTblFieldItemNamed<5> {};
class CCbDbTblFieldComponent : public CCbDbTblFieldItemNamed<6> {};
class CCbDbTblFieldVersion : public CCbDbTblFieldItemNamed<7> {};

class CCbDbTblCustomFieldItem
    : public CCbDbTblRows<CCustomFieldItemDesc, CFieldItemName, CCbDbTblCustomFieldItem>,
      public CCustomFieldTblGeneric,
      public CCustomFieldItemColumns {
public:
    using D = CCustomFieldItemDesc;

    int32_t GetFieldDefinitionRecID() override;
    bool SortByOrder() override;
};

class CCbDbTblFieldName : public CCbDbTblRows<CFieldNameDesc, CFieldDisplayName, CCbDbTblFieldName>,
                          public CFieldNameTblGeneric,
                          public CFieldNameColumns {
public:
    using D = CFieldNameDesc;

    void SetFieldDisplayName(int32_t labelId, const char* text) override;
};

class CCbDbTblFieldRelationship
    : public CCbDbTblRows<CFieldRelationshipDesc, CRelationalFieldRecord,
                          CCbDbTblFieldRelationship>,
      public CFieldRelationshipTblGeneric,
      public CFieldRelationshipColumns {
public:
    using D = CFieldRelationshipDesc;

    // False, with the invalid-format text, on a malformed rules text; the
    // rules before the fault stay in the record.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    int32_t GetParentFieldID() override;
    int32_t GetChildFieldID() override;
};
