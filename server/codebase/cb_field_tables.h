#pragma once
// The native field configuration tables (server/tables/field_tables.h), each
// a member list over its description.
//
// A FLDDFNTN write takes the parts to store as its context value: the
// definition part and the settings part are saved separately, so a write of
// one leaves the other's columns as they are (blank on a new row).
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
#include "server/codebase/cb_row_archive.h"
#include "server/tables/field_tables.h"

class CCbDbTblFieldDefinitions
    : public CCbDbTblRows<CFieldDefinitionsDesc, CNBFieldDefinition, CCbDbTblFieldDefinitions>,
      public CFieldDefinitionsTblGeneric {
public:
    using D = CFieldDefinitionsDesc;

    // In write order; a write stores only the parts its context names.
    template <class Ar>
    static void Columns(Ar& ar, CNBFieldDefinition& r) {
        int32_t everyPart = kFieldDefinitionAllParts;
        const int32_t parts = ar.Context1(everyPart);
        int32_t entityType = r.GetEntityType();
        int32_t entityRID = r.GetEntityRID();
        int16_t fieldId = r.GetFieldID();
        int32_t position = r.GetPosition();
        int16_t fieldType = r.GetFieldType();
        int32_t fieldOpts = r.GetFieldOpts();
        int32_t attFlag = r.GetAttFlag();
        int16_t maxSize = r.GetMaxSize();
        bool active = r.IsActive();
        bool edtReqDflt = r.GetEdtReqDflt();
        int32_t defaultVal = r.GetDefaultVal();
        bool required = r.IsRequired();
        bool allowDeflt = r.GetAllowDeflt();
        if ((parts & kFieldDefinitionPart) != 0) {
            ar.Long(D::EntityType, entityType);
            ar.Long(D::EntityRID, entityRID);
            ar.Short(D::FieldID, fieldId);
            ar.Long(D::Position, position);
            ar.Short(D::FieldType, fieldType);
            ar.Long(D::FieldOpts, fieldOpts);
            ar.Long(D::AttFlag, attFlag);
            ar.Text(D::ShortName, r.GetShortName());
            ar.Text(D::LongName, r.GetLongName());
            ar.Text(D::FieldCode, r.GetFieldCode());
            ar.Short(D::MaxSize, maxSize);
            ar.Text(D::WebCode, r.GetWebCode());
            ar.Byte(D::Active, active);
        }
        if ((parts & kFieldSettingsPart) != 0) {
            ar.Byte(D::EdtReqDflt, edtReqDflt);
            ar.Long(D::DefaultVal, defaultVal);
            ar.Byte(D::Required, required);
            ar.Byte(D::AllowDeflt, allowDeflt);
        }
        if constexpr (Ar::kReading) {
            r.SetEntityType(entityType);
            r.SetEntityRID(entityRID);
            r.SetFieldID(fieldId);
            r.SetPosition(position);
            r.SetFieldType(fieldType);
            r.SetFieldOpts(fieldOpts);
            r.SetAttFlag(attFlag);
            r.SetMaxSize(maxSize);
            r.SetActive(active);
            r.SetEdtReqDflt(edtReqDflt);
            r.SetDefaultVal(defaultVal);
            r.SetRequired(required);
            r.SetAllowDeflt(allowDeflt);
        }
    }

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

// The order and name of a pop-up value, in write order.
template <class Desc, class Ar>
void WalkFieldItemName(Ar& ar, CFieldItemName& r) {
    int32_t order = r.GetOrder();
    CNBString name(r.GetName());
    ar.Long(Desc::FieldOrder, order);
    ar.Text(Desc::Descriptor, name);
    if constexpr (Ar::kReading) {
        r.SetOrder(order);
        r.SetName(name.GetText());
    }
}

class CCbDbTblFieldItem : public CCbDbTblRows<CFieldItemDesc, CFieldItemName, CCbDbTblFieldItem>,
                          public CFieldItemTblGeneric {
public:
    using D = CFieldItemDesc;

    template <class Ar>
    static void Columns(Ar& ar, CFieldItemName& r) {
        WalkFieldItemName<D>(ar, r);
    }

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
      public CCustomFieldTblGeneric {
public:
    using D = CCustomFieldItemDesc;

    // The owning definition's id comes from the write's context (-1 is
    // stored like any other); a read leaves it to GetFieldDefinitionRecID.
    template <class Ar>
    static void Columns(Ar& ar, CFieldItemName& r) {
        if constexpr (!Ar::kReading) {
            int32_t owner = 0;
            ar.Long(D::idCustRec, ar.Context1(owner));
        }
        WalkFieldItemName<D>(ar, r);
    }

    int32_t GetFieldDefinitionRecID() override;
    bool SortByOrder() override;
};

class CCbDbTblFieldName : public CCbDbTblRows<CFieldNameDesc, CFieldDisplayName, CCbDbTblFieldName>,
                          public CFieldNameTblGeneric {
public:
    using D = CFieldNameDesc;

    template <class Ar>
    static void Columns(Ar& ar, CFieldDisplayName& r) {
        CNBString text(r.GetText());
        ar.Text(D::Display, text);
        if constexpr (Ar::kReading) {
            r.SetText(text.GetText());
        }
    }

    void SetFieldDisplayName(int32_t labelId, const char* text) override;
};

class CCbDbTblFieldRelationship
    : public CCbDbTblRows<CFieldRelationshipDesc, CRelationalFieldRecord,
                          CCbDbTblFieldRelationship>,
      public CFieldRelationshipTblGeneric {
public:
    using D = CFieldRelationshipDesc;

    // The rules text is parsed by ReadEachField, which can refuse it.
    template <class Ar>
    static void Columns(Ar& ar, CRelationalFieldRecord& r) {
        int32_t parent = r.GetParentFieldKey();
        int32_t child = r.GetChildFieldKey();
        ar.Long(D::idParent, parent);
        ar.Long(D::idChild, child);
        if constexpr (Ar::kReading) {
            r.SetParentFieldKey(parent);
            r.SetChildFieldKey(child);
        } else {
            CNBString rules;
            FieldRulesToText(r, rules);
            ar.Text(D::Rules, rules);
        }
    }

    // False, with the invalid-format text, on a malformed rules text; the
    // rules before the fault stay in the record.
    bool ReadEachField(CItemWithDBRecordId* record) override;

    int32_t GetParentFieldID() override;
    int32_t GetChildFieldID() override;
};
