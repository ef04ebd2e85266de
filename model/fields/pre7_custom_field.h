#pragma once
// The custom fields and field defaults of projects in the older native
// formats, held only while such a project is upgraded: the legacy readers
// fill them and the upgrade turns them into field definitions.

#include <cstdint>

#include "common/db_record.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"
#include "model/fields/field_item_name.h"

// The upgrade's mapping: custom field id = old id + 300, value kinds 2, 3
// and 5 become FieldOpts 1, 2 and 3, any other 0.
inline constexpr int32_t kPre7CustomFieldIdOffset = 300;
int32_t GetFieldOptsForPre7ValueKind(int16_t valueKind);

class CPre7CustomFieldDefinitionBase : public CItemWithDBRecordId {
public:
    CPre7CustomFieldDefinitionBase() = default;

    // The record part stays the member write of the base; the whole record
    // travels through WriteAllMembersToReqBuffer.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override {
        return NBReadMembers(*this, buffer);
    }
    virtual bool WriteAllMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nOrder);
        ar.Text(m_strName);
        ar.Short(m_nControlKind);
        ar.Short(m_nValueKind);
        ar.Short(m_nMaxLength);
    }

    int16_t GetOrder() const { return m_nOrder; }
    void SetOrder(int16_t order) { m_nOrder = order; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName = name; }
    // The numbers of FieldType.
    int16_t GetControlKind() const { return m_nControlKind; }
    void SetControlKind(int16_t kind) { m_nControlKind = kind; }
    // 2 integer, 3 decimal, 4 date as text, 5 date and time; others text.
    int16_t GetValueKind() const { return m_nValueKind; }
    void SetValueKind(int16_t kind) { m_nValueKind = kind; }
    int16_t GetMaxLength() const { return m_nMaxLength; }
    void SetMaxLength(int16_t length) { m_nMaxLength = length; }

protected:
    int16_t m_nOrder = 0;
    CNBString m_strName;
    int16_t m_nControlKind = 2;
    int16_t m_nValueKind = 1;
    int16_t m_nMaxLength = 255;
};

class CPre7CustomFieldDefinitionEditObj : public CPre7CustomFieldDefinitionBase {
public:
    CPre7CustomFieldDefinitionEditObj() = default;

    // On false the definition's values are empty.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteAllMembersToReqBuffer(CNBReqBuffer& buffer) const override {
        return NBWriteMembers(*this, buffer);
    }

    // The base members, then the values in the edit list's own form.
    template <class Ar>
    void Members(Ar& ar) {
        CPre7CustomFieldDefinitionBase::Members(ar);
        if constexpr (Ar::kReading) {
            m_items.RemoveAll();
        }
        ItemsSlot slot{&m_items};
        ar.Record(slot);
    }

    CFieldItemNameEditObjList& GetItems() { return m_items; }
    const CFieldItemNameEditObjList& GetItems() const { return m_items; }

private:
    // Lets a refused value list fail the definition's read.
    struct ItemsSlot {
        CFieldItemNameEditObjList* list;
        bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
            return list->WriteToReqBuffer(buffer);
        }
        bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
            if (!list->ReadFromReqBuffer(buffer)) {
                return false;
            }
            // Embedded: the values are the definition's whatever was sent.
            list->SetOwnsItems(true);
            return true;
        }
        template <class Ar>
        void Members(Ar& ar) {
            ar.List(list);
        }
    };

    CFieldItemNameEditObjList m_items{0, 0};
};

// Owns its definitions, in ascending order of their order member.
class CPre7CustomFieldDefinitionEditObjList : public USortedList {
public:
    CPre7CustomFieldDefinitionEditObjList() = default;
    ~CPre7CustomFieldDefinitionEditObjList() override;
    CPre7CustomFieldDefinitionEditObjList(const CPre7CustomFieldDefinitionEditObjList&) = delete;
    CPre7CustomFieldDefinitionEditObjList& operator=(const CPre7CustomFieldDefinitionEditObjList&) =
        delete;

    int32_t CompareValues(ListValue a, ListValue b) const override;
    // Ownership passes to the list; 0 for null.
    ArrayIndexT AddDefinition(std::unique_ptr<CPre7CustomFieldDefinitionEditObj> definition);
    CPre7CustomFieldDefinitionEditObj* GetDefinitionAt(ArrayIndexT index) const {
        return GetPtrAt<CPre7CustomFieldDefinitionEditObj>(index);
    }
    CPre7CustomFieldDefinitionEditObj* FindByRecordId(int32_t recordId) const;
    void DeleteAll();
};

// One issue field's required flag and default in the old model.
class CPre7NBFieldDefault {
public:
    CPre7NBFieldDefault() = default;
    CPre7NBFieldDefault(int32_t fieldId, bool required, bool allowDefault, int32_t defaultValue)
        : m_nFieldId(fieldId),
          m_bRequired(required),
          m_bAllowDefault(allowDefault),
          m_nDefaultValue(defaultValue) {}
    virtual ~CPre7NBFieldDefault() = default;

    int32_t m_nFieldId = 0;
    bool m_bRequired = false;
    bool m_bAllowDefault = false;
    // The codes of DefaultVal.
    int32_t m_nDefaultValue = 0;
};

class CPre7NBFieldDefaultList {
public:
    CPre7NBFieldDefaultList() = default;
    virtual ~CPre7NBFieldDefaultList() = default;
    CPre7NBFieldDefaultList(const CPre7NBFieldDefaultList&) = delete;
    CPre7NBFieldDefaultList& operator=(const CPre7NBFieldDefaultList&) = delete;

    // Updates the last entry of the field, or appends one.
    void SetDefault(int32_t fieldId, bool required, bool allowDefault, int32_t defaultValue);
    // The last entry of the field; null when there is none.
    CPre7NBFieldDefault* FindDefault(int32_t fieldId) const;
    void Clear() { m_entries.DeleteAll(); }
    // The required flags and defaults of a new old-format project.
    void SetStandardDefaults();
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.GetCount()); }
    // 1-based; null when absent.
    CPre7NBFieldDefault* GetAt(ArrayIndexT index) const { return m_entries.GetAt(index); }

private:
    CNBOwnedList<CPre7NBFieldDefault> m_entries;
};
