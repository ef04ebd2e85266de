#pragma once
// The member lists of the field configuration tables, one for both back
// ends (serverbase/tables/field_tables.h holds the descriptions).
//
// A FLDDFNTN write takes the parts to store as its context value: the
// definition part and the settings part are saved separately, so a write of
// one leaves the other's columns as they are (blank on a new row).
//
// The eight pop-up value tables share one layout and one list. FLDCUSTM
// keeps the owning definition's whole 32-bit record id (the write's context
// value), which a read gives back as the row's parent.

#include <cstdint>

#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "serverbase/tables/field_tables.h"

struct CFieldDefinitionsColumns {
    // In write order; a write stores only the parts its context names.
    template <class Ar>
    static void Columns(Ar& ar, CNBFieldDefinition& r) {
        using D = CFieldDefinitionsDesc;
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

struct CFieldItemColumns {
    template <class Ar>
    static void Columns(Ar& ar, CFieldItemName& r) {
        WalkFieldItemName<CFieldItemDesc>(ar, r);
    }
};

struct CCustomFieldItemColumns {
    // The owning definition's id comes from the write's context (-1 is
    // stored like any other); the value record does not hold it.
    template <class Ar>
    static void Columns(Ar& ar, CFieldItemName& r) {
        using D = CCustomFieldItemDesc;
        int32_t owner = 0;
        ar.Long(D::idCustRec, ar.Context1(owner));
        WalkFieldItemName<D>(ar, r);
    }
};

struct CFieldNameColumns {
    template <class Ar>
    static void Columns(Ar& ar, CFieldDisplayName& r) {
        CNBString text(r.GetText());
        ar.Text(CFieldNameDesc::Display, text);
        if constexpr (Ar::kReading) {
            r.SetText(text.GetText());
        }
    }
};

struct CFieldRelationshipColumns {
    // The rules text is parsed by each back end's ReadEachField, which can
    // refuse it.
    template <class Ar>
    static void Columns(Ar& ar, CRelationalFieldRecord& r) {
        using D = CFieldRelationshipDesc;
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
};
