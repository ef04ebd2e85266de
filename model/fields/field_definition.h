#pragma once
// Field definitions: one field of a record kind (issues, link fields, users,
// customers, ...), its control, value kind, labels and codes, its place in the
// entry form, required/default settings and, for a pop-up field, its values.
// A field is named by (record kind, owning record id, field id):
//   owner 0          the record kind's own fields;
//   owner 1..1000    fields of a workflow event (the event's id);
//   owner 2001..3000 fields of a link definition, which belong to every kind.
// Field ids below 300 are fixed fields, above 300 custom fields (first 301).
// A field key packs owner (high 16 bits) and field id (low 16 bits).
//
//     CNBFieldDefinitionList fields;
//     AddFixedIssueFieldDefinitions(fields);
//     const CNBFieldDefinition* summary = fields.FindField(kRecordKindDefect, 0, 2);
//     CNBString message;
//     if (!summary->ValidateLengths(message, false, kMaxFieldNameLength)) { ... }
//
// Every copy of a definition goes through its wire form.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"

class CNBDropdownData;
class CNBReqBuffer;
class CFieldItemName;
class CFieldItemNameList;
class CFieldItemNameEditObjList;

// Record kinds of field definitions (EntityType).
inline constexpr int32_t kRecordKindDefect = kItemKindDefect;
inline constexpr int32_t kRecordKindLinkField = NBKindCode("lfld");

// Control kinds (FieldType).
enum : int16_t {
    kFieldControlNone = 0,
    kFieldControlPopup = 1,
    kFieldControlEdit = 2,
    kFieldControlCheckBox = 3,
    kFieldControlDate = 4,
    kFieldControlVersionPopup = 5,
};

// Value kinds (FieldOpts).
enum : int32_t {
    kFieldValueText = 0,
    kFieldValueInteger = 1,
    kFieldValueDecimal = 2,
    kFieldValueDateTime = 3,
    kFieldValueMultiLine = 5,
    kFieldValueHyperlink = 6,
};

// DefaultVal codes besides item ids and 0/1.
enum : int32_t {
    kFieldDefaultNone = -1,
    kFieldDefaultCurrentUser = -2,
    kFieldDefaultUserTestConfig = -3,
    kFieldDefaultNoDefault = -4,
};

// AttFlag bits.
enum : int32_t {
    kFieldAttImport = 1,
    kFieldAttExport = 2,
    kFieldAttExportSelected = 4,
    kFieldAttImportSelected = 8,
};

// The own fields of a workflow event (owner = the event's id).
enum : int16_t {
    kEventFieldBy = 1,
    kEventFieldDate = 2,
    kEventFieldNotes = 3,
    kEventFieldHours = 4,
    kEventFieldResultingState = 5,
    kEventFieldAssignTo = 6,
    kEventFieldReleaseVersion = 7,
};

inline constexpr int16_t kFirstCustomFieldId = 301;
inline constexpr int32_t kMaxFieldNameLength = 32;
inline constexpr int32_t kMaxFieldLongLabelLength = 64;
inline constexpr const char* kGeneratedNamePrefix = "Z_";

int32_t MakeFieldAttributeFlags(bool import, bool exportable, bool importSelected,
                                bool exportSelected);
constexpr int32_t MakeFieldKey(int32_t owner, int32_t fieldId) {
    return static_cast<int32_t>((static_cast<uint32_t>(owner) << 16) |
                                (static_cast<uint32_t>(fieldId) & 0xFFFFu));
}
constexpr int32_t FieldKeyOwner(int32_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(key) >> 16);
}
constexpr int32_t FieldKeyFieldId(int32_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(key) & 0xFFFFu);
}
constexpr bool IsEventOwner(int32_t owner) {
    return owner >= 1 && owner <= 1000;
}
constexpr bool IsLinkOwner(int32_t owner) {
    return owner >= 2001 && owner <= 3000;
}
constexpr bool IsEventFieldKey(int32_t key) {
    return IsEventOwner(FieldKeyOwner(key));
}
constexpr bool IsLinkFieldKey(int32_t key) {
    return IsLinkOwner(FieldKeyOwner(key));
}

// The text is set in every case; false for an unknown kind (text empty).
bool GetFieldValueTypeName(int32_t valueKind, CNBString& text);
bool GetFieldControlName(int16_t controlKind, int32_t valueKind, CNBString& text);
// Cuts to 30 characters, then puts "Z_" in front.
CNBString& AddGeneratedNamePrefix(CNBString& text);
CNBString& StripGeneratedNamePrefix(CNBString& text);
// No '<', '>', '%', '&', and no "_L" / "_LL" at the end (case counts).
bool IsValidFieldLabelText(const CNBString& text);
// An empty check box equals "No", an empty date "<not set>".
bool FieldValueTextsDiffer(int16_t controlKind, const CNBString& a, const CNBString& b);

class CNBFieldDefinition : public CItemWithDBRecordId {
public:
    CNBFieldDefinition();
    ~CNBFieldDefinition() override;
    CNBFieldDefinition(const CNBFieldDefinition&) = delete;
    CNBFieldDefinition& operator=(const CNBFieldDefinition&) = delete;

    // The values of a new definition; the item list is deleted.
    void Reset() override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // On false (a refused item list) the definition is reset.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    // Deletes the current list and answers a new empty one (owned).
    virtual CFieldItemNameList* CreateItemList();
    // Ownership passes to the definition; nothing for null.
    virtual void AddPopupItem(CFieldItemName* item);

    // Every member but the item list.
    void Set(int32_t entityType, int32_t entityRID, int16_t fieldId, const char* fieldCode,
             int32_t attFlag, const char* shortName, const char* longName, const char* webCode,
             int16_t fieldType, int32_t fieldOpts, bool edtReqDflt, bool required,
             bool allowDefault, int32_t defaultValue, int16_t maxSize, int32_t position,
             bool active);
    // Through the wire form; a definition of another class is converted
    // (marks stay new). False when the copy could not be read.
    bool CopyFrom(const CNBFieldDefinition& other);

    // Pop-up fields only: the record id of the first item named so, else 0.
    int32_t FindPopupItemIdByName(const char* name) const;
    void FillPopupItemDropdown(CNBDropdownData& dropdown, bool addNotSet,
                               bool addDoNotChange) const;
    void SortPopupItems();
    void ApplyDefaultValueRules();
    bool GetControlDescription(CNBString& text) const;
    CNBString& GetShortName(CNBString& text) const { return text.AssignString(m_strShortName); }
    CNBString& GetLongNameText(CNBString& text) const { return text.AssignString(m_strLongName); }
    bool IsEventField() const { return IsEventOwner(m_nEntityRID); }
    bool IsLinkField() const { return IsLinkOwner(m_nEntityRID); }
    bool IsCustomField() const { return m_nFieldID > 300; }
    bool IsFixedField() const { return m_nFieldID < 300; }
    // "%CODE_L%" and "%CODE_LL%".
    CNBString& GetLabelMacro(CNBString& text) const;
    CNBString& GetLongLabelMacro(CNBString& text) const;
    int32_t GetFieldKey() const { return MakeFieldKey(m_nEntityRID, m_nFieldID); }
    // Whether the definition is of the kind: its own, or a link field.
    bool IsOfKind(int32_t kind) const { return m_nEntityType == kind || IsLinkField(); }

    // Collects problems; false with the message set, true with it untouched.
    bool ValidateLengths(CNBString& message, bool hasPrefix, int32_t maxNameLength) const;
    static bool IsValidFieldCode(const CNBString& code, bool hasPrefix);

    int32_t GetEntityType() const { return m_nEntityType; }
    void SetEntityType(int32_t v) { m_nEntityType = v; }
    int32_t GetEntityRID() const { return m_nEntityRID; }
    void SetEntityRID(int32_t v) { m_nEntityRID = v; }
    int16_t GetFieldID() const { return m_nFieldID; }
    void SetFieldID(int16_t v) { m_nFieldID = v; }
    int16_t GetFieldType() const { return m_nFieldType; }
    void SetFieldType(int16_t v) { m_nFieldType = v; }
    int32_t GetFieldOpts() const { return m_nFieldOpts; }
    void SetFieldOpts(int32_t v) { m_nFieldOpts = v; }
    int32_t GetAttFlag() const { return m_nAttFlag; }
    void SetAttFlag(int32_t v) { m_nAttFlag = v; }
    const CNBString& GetWebCode() const { return m_strWebCode; }
    CNBString& GetWebCode() { return m_strWebCode; }
    const CNBString& GetShortName() const { return m_strShortName; }
    CNBString& GetShortName() { return m_strShortName; }
    const CNBString& GetLongName() const { return m_strLongName; }
    CNBString& GetLongName() { return m_strLongName; }
    const CNBString& GetFieldCode() const { return m_strFieldCode; }
    CNBString& GetFieldCode() { return m_strFieldCode; }
    int16_t GetMaxSize() const { return m_nMaxSize; }
    void SetMaxSize(int16_t v) { m_nMaxSize = v; }
    int32_t GetPosition() const { return m_nPosition; }
    void SetPosition(int32_t v) { m_nPosition = v; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool v) { m_bActive = v; }
    bool GetEdtReqDflt() const { return m_bEdtReqDflt; }
    void SetEdtReqDflt(bool v) { m_bEdtReqDflt = v; }
    bool IsRequired() const { return m_bRequired; }
    void SetRequired(bool v) { m_bRequired = v; }
    bool GetAllowDeflt() const { return m_bAllowDeflt; }
    void SetAllowDeflt(bool v) { m_bAllowDeflt = v; }
    int32_t GetDefaultVal() const { return m_nDefaultVal; }
    void SetDefaultVal(int32_t v) { m_nDefaultVal = v; }
    // Null when the definition has no item list.
    CFieldItemNameList* GetItemList() const { return m_pItemList.get(); }
    void DeleteItemList();

    // Everything up to DefaultVal, in wire order.
    template <class Ar>
    void ScalarMembers(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nEntityType);
        ar.Long(m_nEntityRID);
        ar.Short(m_nFieldID);
        ar.Short(m_nFieldType);
        ar.Long(m_nFieldOpts);
        ar.Long(m_nAttFlag);
        ar.Text(m_strWebCode);
        ar.Text(m_strShortName);
        ar.Text(m_strLongName);
        ar.Text(m_strFieldCode);
        ar.Short(m_nMaxSize);
        ar.Long(m_nPosition);
        ar.Byte(m_bActive);
        ar.Byte(m_bEdtReqDflt);
        ar.Byte(m_bRequired);
        ar.Byte(m_bAllowDeflt);
        ar.Long(m_nDefaultVal);
    }

    // The scalars, then byte 1 and the item list in its own form, or byte 0.
    template <class Ar>
    void Members(Ar& ar) {
        ScalarMembers(ar);
        bool hasItems = m_pItemList != nullptr;
        if (ar.Byte(hasItems)) {
            if constexpr (Ar::kReading) {
                CreateItemList();
            }
            ItemListSlot slot{this};
            ar.Record(slot);
        } else if constexpr (Ar::kReading) {
            DeleteItemList();
        }
    }

protected:
    // Lets a refused item list fail the definition's read.
    struct ItemListSlot {
        CNBFieldDefinition* owner;
        bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
        bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
        template <class Ar>
        void Members(Ar& ar) {
            ar.List(owner->m_pItemList.get());
        }
    };

    void ResetMembers();
    // The source's scalars, and its values converted to this definition's
    // item class (a pop-up source's non-empty list only, when asked).
    void CopyConverting(const CNBFieldDefinition& source, bool popupItemsOnly);
    void SetItemList(std::unique_ptr<CFieldItemNameList> list);

    int32_t m_nEntityType = 0;
    int32_t m_nEntityRID = 0;
    int16_t m_nFieldID = 0;
    int16_t m_nFieldType = -1;
    int32_t m_nFieldOpts = 0;
    int32_t m_nAttFlag = 0;
    CNBString m_strWebCode;
    CNBString m_strShortName;
    CNBString m_strLongName;
    CNBString m_strFieldCode;
    int16_t m_nMaxSize = 0;
    int32_t m_nPosition = 0;
    bool m_bActive = true;
    bool m_bEdtReqDflt = true;
    bool m_bRequired = false;
    bool m_bAllowDeflt = true;
    int32_t m_nDefaultVal = kFieldDefaultNoDefault;
    std::unique_ptr<CFieldItemNameList> m_pItemList;
};

// The editable copy handed to the client that configures fields. Its item
// list holds edit objects; the in-use marks come from that client.
class CNBFieldDefinitionEditObj : public CNBFieldDefinition {
public:
    // Marks 0, existing 1, AttFlag 15.
    CNBFieldDefinitionEditObj();
    // Copies the source's members; a pop-up source's items become edit
    // objects in the source order. The marks stay those of a new edit object.
    explicit CNBFieldDefinitionEditObj(const CNBFieldDefinition& source);

    void Reset() override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    CFieldItemNameList* CreateItemList() override;
    // A plain item is replaced by an edit-object copy, so the edit list's
    // wire form stays whole.
    void AddPopupItem(CFieldItemName* item) override;

    // The field's pop-up values copied into values (none when it has none),
    // to be edited apart from the field.
    void CopyItemsInto(CFieldItemNameEditObjList& values) const;
    // The edited values become the field's; a field without values keeps
    // none when none were made.
    void TakeItemsFrom(const CFieldItemNameEditObjList& values);

    // A copy with the four marks; null when it cannot be read back.
    std::unique_ptr<CNBFieldDefinitionEditObj> Clone() const;
    bool IsNotInUse() const { return !m_bUsedInHistory && !m_bUsedInReports && !m_bUsedInFilters; }
    // "This field cannot be deleted because it is being used in ... ."
    CNBString& GetInUseMessage(CNBString& text) const;

    bool IsUsedInHistory() const { return m_bUsedInHistory; }
    void SetUsedInHistory(bool v) { m_bUsedInHistory = v; }
    bool IsUsedInReports() const { return m_bUsedInReports; }
    void SetUsedInReports(bool v) { m_bUsedInReports = v; }
    bool IsUsedInFilters() const { return m_bUsedInFilters; }
    void SetUsedInFilters(bool v) { m_bUsedInFilters = v; }
    bool IsExisting() const { return m_bExisting; }
    void SetExisting(bool v) { m_bExisting = v; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBFieldDefinition::Members(ar);
        ar.Byte(m_bUsedInHistory);
        ar.Byte(m_bUsedInReports);
        ar.Byte(m_bUsedInFilters);
        ar.Byte(m_bExisting);
    }

private:
    void ResetMarks();

    bool m_bUsedInHistory = false;
    bool m_bUsedInReports = false;
    bool m_bUsedInFilters = false;
    bool m_bExisting = true;
};

// The edit object's list when it is an edit list; else null.
CFieldItemNameEditObjList* GetFieldItemNameEditObjList(const CNBFieldDefinitionEditObj& editObj);

struct CNBFDefUniquenessCheckResults {
    bool m_bShortNameUnique = true;
    bool m_bLongLabelUnique = true;
    bool m_bFieldCodeUnique = true;
};

// A project's definitions, owned and kept in record-id order. Filtered lists
// filled by the Get... operations do not own their definitions.
class CNBFieldDefinitionList : public CItemWithDBRecordIdList {
public:
    CNBFieldDefinitionList() = default;

    CItemWithDBRecordId* CreateItem() const override;
    // Record part 6, six int32 24, three int16 6, four text counts 16, four
    // bytes and the list byte.
    int32_t GetMinItemWireBytes() const override { return 6 + 24 + 6 + 16 + 4 + 1; }

    CNBFieldDefinition* GetDefinitionAt(ArrayIndexT index) const {
        return GetRecordAt<CNBFieldDefinition>(index);
    }

    // "Of kind K": EntityType K, or a link field (which belongs to every kind).
    CNBFieldDefinition* FindField(int32_t kind, int32_t owner, int32_t fieldId) const;
    CNBFieldDefinition* FindFieldByKey(int32_t kind, int32_t key) const {
        return FindField(kind, FieldKeyOwner(key), FieldKeyFieldId(key));
    }
    using CItemWithDBRecordIdList::FindByRecordId;
    // EntityType equal to the kind.
    CNBFieldDefinition* FindByRecordId(int32_t kind, int32_t recordId) const;
    // The field of an event definition (owner) that an event's custom value
    // names: events key their values by the definition's record id.
    CNBFieldDefinition* FindEventValueField(int32_t kind, int32_t owner, int32_t recordId) const;
    CNBFieldDefinition* FindByPosition(int32_t kind, int32_t owner, int32_t position) const;
    // Not marked deleted, EntityType equal to the kind.
    CNBFieldDefinition* FindActiveByPosition(int32_t kind, int32_t owner, int32_t position) const;
    CNBFieldDefinition* FindSameField(int32_t kind, int32_t owner, int32_t fieldId) const;
    CNBFieldDefinition* FindByShortLabel(int32_t kind, const char* text) const;
    CNBFieldDefinition* FindByLongLabel(int32_t kind, int32_t owner, const char* text) const;
    // Among live, active definitions, the first whose code equals the text;
    // strip drops the text's first and last character ("%SUMM%" -> "SUMM"),
    // and a text shorter than 2 characters finds nothing then. An empty code
    // never matches.
    int32_t FindFieldIdByCode(const char* code, bool strip, bool& found,
                              int32_t* owner = nullptr) const;
    // The key of the same search; 0 when absent.
    int32_t FindFieldKeyByCode(const char* code, bool strip, bool& found) const;

    int32_t CountFieldsOfRecordType(int32_t kind) const;
    int32_t CountCustomFieldsOfOwner(int32_t kind, int32_t owner) const;
    // The same, without those marked deleted: the fields the owner shows.
    int32_t CountLiveCustomFieldsOfOwner(int32_t kind, int32_t owner) const;
    int32_t CountCustomFields() const;
    int32_t NextCustomFieldId(int32_t minimum) const;

    // Each empties the target, makes it non-owning and fills it in list order.
    void GetFieldsOfRecordType(CNBFieldDefinitionList& target, int32_t kind) const;
    void GetFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind, int32_t owner,
                          bool same) const;
    void GetCustomFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind, int32_t owner) const;
    void GetFixedFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind, int32_t owner) const;
    void GetVersionPopupCustomFields(CNBFieldDefinitionList& target, int32_t kind) const;

    // Ownership passes to the list; false for null.
    bool InsertSortedIfNotNull(CNBFieldDefinition* definition);
    bool AddDefinition(CNBFieldDefinition* definition);
    // A new definition (an edit object in the edit list), set and appended.
    CNBFieldDefinition* CreateDefinition(int32_t entityType, int32_t entityRID, int16_t fieldId,
                                         const char* fieldCode, int32_t attFlag,
                                         const char* shortName, const char* longName,
                                         const char* webCode, int16_t fieldType, int32_t fieldOpts,
                                         bool edtReqDflt, bool required, bool allowDefault,
                                         int32_t defaultValue, int16_t maxSize, int32_t position,
                                         bool active);
    void ReplaceOwnerId(int32_t from, int32_t to);
    // The definition holds its new position already; the others of its kind
    // and owner between the two positions close up.
    void MoveToPosition(const CNBFieldDefinition* definition, int32_t previousPosition);
    void SortPopupItemLists();

    // Against every other live definition, without regard to case.
    bool CheckUniqueness(const CNBFieldDefinition* definition,
                         CNBFDefUniquenessCheckResults& results) const;
    // A short-name clash counts in this list only; label and code clashes in
    // either list, with the suffix when the second list holds the clash.
    bool ValidateUniqueness(const CNBFieldDefinition* definition,
                            const CNBFieldDefinitionList* secondList, CNBString& message,
                            const char* suffix) const;
};

class CNBFieldDefinitionListEditObj : public CNBFieldDefinitionList {
public:
    CNBFieldDefinitionListEditObj() = default;

    CItemWithDBRecordId* CreateItem() const override;
    int32_t GetMinItemWireBytes() const override {
        return CNBFieldDefinitionList::GetMinItemWireBytes() + 4;
    }
    CNBFieldDefinitionEditObj* GetEditObjAt(ArrayIndexT index) const {
        return GetRecordAt<CNBFieldDefinitionEditObj>(index);
    }

    void CopyOwnerDefinitions(const CNBFieldDefinitionList& source, int32_t kind, int32_t owner);
    void CopyAllDefinitions(const CNBFieldDefinitionList& source);
};
