#pragma once
// A project's field configuration, as both back ends store it: FLDDFNTN (the
// definition of every field), the eight pop-up value tables of the issue's
// drop-down fields (one layout under eight names), FLDCUSTM (the values of
// custom pop-up fields, each row tied to its definition), DISPNAME (the
// labels a project gives its fields) and FIELDREL (parent/child field
// relationships with their rules), with their interfaces and managers.
//
//     CFieldDefinitionsTblMgr definitions;        // given its table by the database
//     int32_t id = -1;
//     definitions.WriteRecordToDatabase(&definition, id, kFieldDefinitionAllParts);
//     CFieldNameTblMgr names;
//     names.SetFieldDisplayName(12, "Build");     // adds or changes one label
//
// FIELDREL keeps its rules as text: "7 (12 13) 8 ()" is parent item 7 with
// child items 12 and 13, then parent item 8 with none.

#include <cstdint>
#include <string_view>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CRelationalFieldRecord;

// The parts of a definition row a FLDDFNTN write stores (its context value).
inline constexpr int32_t kFieldDefinitionPart = 0x1;  // ids, codes, type, labels
inline constexpr int32_t kFieldSettingsPart = 0x2;    // required and default settings
inline constexpr int32_t kFieldDefinitionAllParts = kFieldDefinitionPart | kFieldSettingsPart;

struct CFieldDefinitionsDesc {
    static constexpr char kTableName[] = "FLDDFNTN";
    enum Column {
        ProjectID,
        idRecord,
        EntityType,
        EntityRID,
        FieldID,
        Position,
        FieldCode,
        FieldType,
        FieldOpts,
        AttFlag,
        ShortName,
        LongName,
        WebCode,
        MaxSize,
        Active,
        EdtReqDflt,
        DefaultVal,
        AllowDeflt,
        Required,
        kColumnCount
    };
    enum Tag { tRecordId, tEntType };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},   {"EntityType", 'N', 10, 0},
        {"EntityRID", 'N', 10, 0},  {"FieldID", 'N', 10, 0},    {"Position", 'N', 5, 0},
        {"FieldCode", 'C', 255, 0}, {"FieldType", 'N', 5, 0},   {"FieldOpts", 'N', 10, 0},
        {"AttFlag", 'N', 10, 0},    {"ShortName", 'C', 255, 0}, {"LongName", 'C', 255, 0},
        {"WebCode", 'C', 255, 0},   {"MaxSize", 'N', 5, 0},     {"Active", 'L', 1, 0},
        {"EdtReqDflt", 'L', 1, 0},  {"DefaultVal", 'N', 10, 0}, {"AllowDeflt", 'L', 1, 0},
        {"Required", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tEntType", "EntityType", false}};
};

// The one layout of the eight pop-up value tables; each table names itself
// (kFieldItemTableNames).
struct CFieldItemDesc {
    static constexpr char kTableName[] = "";
    enum Column { ProjectID, idRecord, FieldOrder, Descriptor, kColumnCount };
    enum Tag { tRecordId, tOrder };
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"FieldOrder", 'N', 10, 0},
                                                    {"Descriptor", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tOrder", "FieldOrder", false}};
};

// The pop-up value tables of the type, priority, severity, product,
// disposition, reproduced, component and version fields.
inline constexpr const char* kFieldItemTableNames[] = {
    "FLDTYPE", "FLDPRIOR", "FLDSEVER", "FLDPROD", "FLDDISPO", "FLDREPRO", "FLDCOMP", "FLDVERSN"};

struct CCustomFieldItemDesc {
    static constexpr char kTableName[] = "FLDCUSTM";
    enum Column { ProjectID, idRecord, idCustRec, FieldOrder, Descriptor, kColumnCount };
    enum Tag { tRecordId, tOrder };
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"idCustRec", 'N', 10, 0},
                                                    {"FieldOrder", 'N', 10, 0},
                                                    {"Descriptor", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tOrder", "FieldOrder", false}};
};

struct CFieldNameDesc {
    static constexpr char kTableName[] = "DISPNAME";
    enum Column { ProjectID, idRecord, Display, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"Display", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CFieldRelationshipDesc {
    static constexpr char kTableName[] = "FIELDREL";
    enum Column { ProjectID, idRecord, idParent, idChild, Rules, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"idParent", 'N', 10, 0},
                                                    {"idChild", 'N', 10, 0},
                                                    {"Rules", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// Owner ids that an older write kept in 16 signed bits (-32768 to -2 for
// 32768 to 65534) read as what was meant; -1 and every other value as stored.
constexpr int32_t FieldOwnerIdFromStored(int32_t stored) {
    return stored >= -32768 && stored <= -2 ? stored + 65536 : stored;
}

// The rules of a relationship as FIELDREL's text: per rule the parent item
// id ("%u"), " (", the child ids one blank apart (cut after the last whole
// id within 4000 characters), ")"; rules one blank apart.
void FieldRulesToText(const CRelationalFieldRecord& record, CNBString& target);
// Appends the rules the text holds to the record. False on a malformed text
// (an entry without its "(" or ")", a parent id that is no number or does
// not fit 32 bits); the rules before it stay. Never reads past the text.
bool AppendFieldRulesFromText(std::string_view text, CRelationalFieldRecord& record);

inline constexpr char kFieldRulesInvalidFormat[] =
    "the field relationship rules have an invalid format";

// On the current FLDDFNTN row.
class CFieldDefinitionsTblGeneric {
public:
    virtual ~CFieldDefinitionsTblGeneric() = default;
    virtual int32_t GetFieldID() = 0;
    virtual int32_t GetEntityRecID() = 0;
    virtual int32_t GetDefaultValue() = 0;
    virtual bool SetDefaultValue(int32_t value) = 0;
    virtual int32_t GetEntityType() = 0;
    virtual bool SetShortName(const char* text) = 0;
    virtual bool SetLongName(const char* text) = 0;
    virtual const char* GetLongName(CNBString& target) = 0;
    virtual int16_t GetType() = 0;
};

// On the current row of a pop-up value table.
class CFieldItemTblGeneric {
public:
    virtual ~CFieldItemTblGeneric() = default;
    // Walking the table then visits the values in sort order.
    virtual bool SortByOrder() = 0;
    virtual const char* GetStrDescriptor(CNBString& target) = 0;
};

// On the current FLDCUSTM row.
class CCustomFieldTblGeneric {
public:
    virtual ~CCustomFieldTblGeneric() = default;
    // The owning FLDDFNTN row's record id.
    virtual int32_t GetFieldDefinitionRecID() = 0;
    virtual bool SortByOrder() = 0;
};

class CFieldNameTblGeneric {
public:
    virtual ~CFieldNameTblGeneric() = default;
    // Adds the label's row or changes its text; a failure shows only in the
    // table's last error text.
    virtual void SetFieldDisplayName(int32_t labelId, const char* text) = 0;
};

// On the current FIELDREL row.
class CFieldRelationshipTblGeneric {
public:
    virtual ~CFieldRelationshipTblGeneric() = default;
    virtual int32_t GetParentFieldID() = 0;
    virtual int32_t GetChildFieldID() = 0;
};

class CFieldDefinitionsTblMgr : public CTypedTblMgr<CFieldDefinitionsTblGeneric> {
public:
    using T = CFieldDefinitionsTblGeneric;
    int32_t GetFieldID() {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetFieldID", int32_t{0}, &T::GetFieldID);
    }
    int32_t GetEntityRecID() {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetEntityRecID", int32_t{-1},
                            &T::GetEntityRecID);
    }
    int32_t GetDefaultValue() {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetDefaultValue", int32_t{0},
                            &T::GetDefaultValue);
    }
    bool SetDefaultValue(int32_t value) {
        return ForwardTyped("CFieldDefinitionsTblMgr::SetDefaultValue", false, &T::SetDefaultValue,
                            value);
    }
    int32_t GetEntityType() {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetEntityType", int32_t{0},
                            &T::GetEntityType);
    }
    bool SetShortName(const char* text) {
        return ForwardTyped("CFieldDefinitionsTblMgr::SetShortName", false, &T::SetShortName, text);
    }
    bool SetLongName(const char* text) {
        return ForwardTyped("CFieldDefinitionsTblMgr::SetLongName", false, &T::SetLongName, text);
    }
    const char* GetLongName(CNBString& target) {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetLongName", static_cast<const char*>(""),
                            &T::GetLongName, target);
    }
    int16_t GetType() {
        return ForwardTyped("CFieldDefinitionsTblMgr::GetType", int16_t{0}, &T::GetType);
    }
};

// One manager for each of the eight pop-up value tables.
class CFieldItemTblMgr : public CTypedTblMgr<CFieldItemTblGeneric> {
public:
    using T = CFieldItemTblGeneric;
    bool SortByOrder() {
        return ForwardTyped("CFieldItemTblMgr::SortByOrder", false, &T::SortByOrder);
    }
    const char* GetStrDescriptor(CNBString& target) {
        return ForwardTyped("CFieldItemTblMgr::GetStrDescriptor", static_cast<const char*>(""),
                            &T::GetStrDescriptor, target);
    }
};

class CCustomFieldItemTblMgr : public CTypedTblMgr<CCustomFieldTblGeneric> {
public:
    using T = CCustomFieldTblGeneric;
    int32_t GetFieldDefinitionRecID() {
        return ForwardTyped("CCustomFieldItemTblMgr::GetFieldDefinitionRecID", int32_t{-1},
                            &T::GetFieldDefinitionRecID);
    }
    bool SortByOrder() {
        return ForwardTyped("CCustomFieldItemTblMgr::SortByOrder", false, &T::SortByOrder);
    }
};

class CFieldNameTblMgr : public CTypedTblMgr<CFieldNameTblGeneric> {
public:
    void SetFieldDisplayName(int32_t labelId, const char* text) {
        ForwardTyped("CFieldNameTblMgr::SetFieldDisplayName", false,
                     [&](CFieldNameTblGeneric& table) {
                         table.SetFieldDisplayName(labelId, text);
                         return true;
                     });
    }
};

class CFieldRelationshipTblMgr : public CTypedTblMgr<CFieldRelationshipTblGeneric> {
public:
    using T = CFieldRelationshipTblGeneric;
    int32_t GetParentFieldID() {
        return ForwardTyped("CFieldRelationshipTblMgr::GetParentFieldID", int32_t{0},
                            &T::GetParentFieldID);
    }
    int32_t GetChildFieldID() {
        return ForwardTyped("CFieldRelationshipTblMgr::GetChildFieldID", int32_t{0},
                            &T::GetChildFieldID);
    }
};
