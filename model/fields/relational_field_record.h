#pragma once
// Parent/child field relationships: while a parent field holds a value, the
// rule of that value takes some values away from the child field's pop-up.
// Field keys hold the owning record id in the high 16 bits (0 for the issue's
// own fields) and the field id in the low 16 bits; item id 0 is "no value".
//
//     CRelationalFieldRecord productToComponent;   // parent 3, child 24
//     productToComponent.EnsureRuleForParentItem(7);
//     productToComponent.FindRuleForParentItem(7)->AddChild(12);
//     productToComponent.IsChildAllowed(7, 12);    // false
//     productToComponent.IsChildAllowed(8, 12);    // true: no rule for 8

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/dropdown_data.h"

class CHVLookup;
class CNBReqBuffer;
class CNBString;

// Item ids of a parent field value entry.
inline constexpr int32_t kParentValueUnset = -1;
inline constexpr int32_t kParentValueConflict = -2;

// The child item ids listed for one parent item, in the order added.
class CParentChildRule : public LList {
public:
    // Parent item and count.
    static constexpr int32_t kMinWireBytes = 8;

    CParentChildRule() : LList(4, 0) {}
    explicit CParentChildRule(int32_t parentItemId) : LList(4, 0), m_nParentItemId(parentItemId) {}

    // Reading appends the ids; false for a count the message cannot hold.
    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nParentItemId);
        int32_t count = static_cast<int32_t>(GetCount());
        if (!ar.Count(count, 4)) {
            return false;
        }
        if constexpr (Ar::kReading) {
            Reserve(static_cast<uint32_t>(count));
        }
        for (int32_t i = 1; i <= count; ++i) {
            int32_t id = 0;
            if constexpr (!Ar::kReading) {
                id = GetChildAt(static_cast<ArrayIndexT>(i));
            }
            ar.Long(id);
            if constexpr (Ar::kReading) {
                if (!AddChild(id)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    int32_t GetParentItemId() const { return m_nParentItemId; }
    void SetParentItemId(int32_t id) { m_nParentItemId = id; }
    int32_t GetChildAt(ArrayIndexT index) const {
        return static_cast<int32_t>(static_cast<uint32_t>(ValueAt(index)));
    }
    bool AddChild(int32_t childItemId) { return AppendItem(static_cast<uint32_t>(childItemId)); }
    bool IsChildNotListed(int32_t childItemId) const;
    // Both list the same ids, whatever their order.
    bool ListsSameChildren(const CParentChildRule& other) const;

private:
    int32_t m_nParentItemId = -1;
};

class CRelationalFieldRecord : public CItemWithDBRecordId {
public:
    // Record part, two keys and the rule count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 12;

    CRelationalFieldRecord() = default;
    CRelationalFieldRecord(int32_t parentFieldKey, int32_t childFieldKey)
        : m_nParentFieldKey(parentFieldKey), m_nChildFieldKey(childFieldKey) {}

    template <class Ar>
    bool Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nParentFieldKey);
        ar.Long(m_nChildFieldKey);
        int32_t count = static_cast<int32_t>(m_rules.GetCount());
        if (!ar.Count(count, CParentChildRule::kMinWireBytes)) {
            return false;
        }
        for (int32_t i = 1; i <= count; ++i) {
            if constexpr (Ar::kReading) {
                auto rule = std::make_unique<CParentChildRule>();
                if (!rule->Members(ar) || !m_rules.Append(std::move(rule))) {
                    return false;
                }
            } else {
                m_rules.GetAt(static_cast<ArrayIndexT>(i))->Members(ar);
            }
        }
        return true;
    }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Appends the rules read; on a bad message false with no rules.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    int32_t GetParentFieldKey() const { return m_nParentFieldKey; }
    void SetParentFieldKey(int32_t key) { m_nParentFieldKey = key; }
    int32_t GetChildFieldKey() const { return m_nChildFieldKey; }
    void SetChildFieldKey(int32_t key) { m_nChildFieldKey = key; }
    ArrayIndexT GetRuleCount() const { return m_rules.GetCount(); }
    CParentChildRule* GetRuleAt(ArrayIndexT index) const { return m_rules.GetAt(index); }

    CParentChildRule* FindRuleForParentItem(int32_t parentItemId) const;
    // A parent item without a rule allows every child item.
    bool IsChildAllowed(int32_t parentItemId, int32_t childItemId) const;
    bool AddRule(std::unique_ptr<CParentChildRule> rule);
    void RemoveRule(int32_t parentItemId);
    // True when the item has a rule afterwards.
    bool EnsureRuleForParentItem(int32_t parentItemId);
    // An empty rule for every record of the list that has none, stopping at
    // the first failure, then one for parent item 0 (an empty parent field).
    bool EnsureRulesForParentItems(const CItemWithDBRecordIdList& parentItems);
    // A new child value is taken away under every existing parent value.
    bool AddChildValueToAllRules(int32_t childItemId);
    void DeleteAllRules() { m_rules.DeleteAll(); }
    std::unique_ptr<CRelationalFieldRecord> Clone() const;

private:
    int32_t m_nParentFieldKey = 0;
    int32_t m_nChildFieldKey = 0;
    CNBOwnedList<CParentChildRule> m_rules;
};

// Relationships borrowed from a list.
class CRelationalFieldRecordRefList : public LList {
public:
    CRelationalFieldRecord* GetAt(ArrayIndexT index) const {
        return PtrAt<CRelationalFieldRecord>(index);
    }
};

// Owned relationships; those marked deleted are skipped by every lookup but
// GetFieldRoles. Relationships form no cycles.
class CRelationalFieldRecordList : public CNBOwnedList<CRelationalFieldRecord> {
public:
    // Bits of GetFieldRoles.
    static constexpr int32_t kRoleParent = 0x1;
    static constexpr int32_t kRoleChild = 0x10;

    CRelationalFieldRecordList() = default;

    // int32 count, then each relationship.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Deletes the current relationships first; on a bad message false and empty.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // 0 when the field is no live relationship's child.
    int32_t GetParentField(int32_t childFieldKey) const;
    // The topmost ancestor; 0 when the field has no parent.
    int32_t GetRootParentField(int32_t fieldKey) const;
    bool IsParentField(int32_t fieldKey) const;
    CRelationalFieldRecord* FindRelationForChildField(int32_t childFieldKey) const;
    // In list order; null when there is none.
    std::unique_ptr<CRelationalFieldRecordRefList> GetRelationsForParentField(
        int32_t parentFieldKey) const;
    // Distinct parent keys that have no parent, in order of first appearance;
    // null when there is none.
    std::unique_ptr<CAdvDynamicArray> GetTopLevelParentFields() const;
    // kRoleParent and kRoleChild, counting deleted relationships too. The
    // Version field (12) is also a child when an event's version pop-up field
    // is a child.
    int32_t GetFieldRoles(int32_t fieldKey, const CHVLookup* lookup) const;
    std::unique_ptr<CRelationalFieldRecordList> Clone() const;
    // Replaces the other list's contents.
    bool CopyTo(CRelationalFieldRecordList& other) const;
};

class CParentFieldValue {
public:
    CParentFieldValue() = default;
    CParentFieldValue(int32_t fieldKey, int32_t value) : m_nFieldKey(fieldKey), m_nValue(value) {}

    int32_t GetFieldKey() const { return m_nFieldKey; }
    int32_t GetValue() const { return m_nValue; }
    void SetValue(int32_t value) { m_nValue = value; }

    // An unset entry takes the value; a different value makes the entry a
    // conflict unless both values have the same rules.
    void MergeValue(int32_t value, int32_t owner, const CRelationalFieldRecordList* relations);
    // For every live relationship from this field to a field of the owner,
    // both values have no rule, or rules listing the same ids.
    bool HaveSameRules(int32_t owner, const CRelationalFieldRecordList* relations,
                       int32_t otherValue) const;

private:
    int32_t m_nFieldKey = -1;
    int32_t m_nValue = kParentValueUnset;
};

// At most one entry a parent field.
class CParentFieldValuesList : public CNBOwnedList<CParentFieldValue> {
public:
    static constexpr int32_t kEntryWireBytes = 8;

    CParentFieldValuesList() = default;

    // int32 count, then per entry int32 field key and int32 value.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Deletes the current entries first; on a bad message false and empty.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // An unset entry for every issue field that is the parent of a field of
    // the owner; whether any was added.
    bool AddParentFieldsOf(int32_t owner, const CHVLookup& lookup);
    // -1 when the field has no entry.
    int32_t GetValueForField(int32_t fieldKey) const;
    CParentFieldValue* FindByField(int32_t fieldKey) const;
    bool HasNoConflicts() const;
    // The label of every conflicting field, each followed by a line feed.
    void AppendConflictLabels(CNBString& text, const CHVLookup& lookup) const;
};

// Despite the name: the child values that the rules of the given parent
// values take away.
class CFieldAllowedValues {
public:
    CFieldAllowedValues() : m_values(4) {}
    explicit CFieldAllowedValues(int32_t childFieldKey)
        : m_nChildFieldKey(childFieldKey), m_values(4) {}

    int32_t GetChildFieldKey() const { return m_nChildFieldKey; }
    void SetChildFieldKey(int32_t key) { m_nChildFieldKey = key; }
    CAdvDynamicArray& GetValues() { return m_values; }
    const CAdvDynamicArray& GetValues() const { return m_values; }

private:
    int32_t m_nChildFieldKey = -1;
    CAdvDynamicArray m_values;
};

class CFieldAllowedValuesList : public CNBOwnedList<CFieldAllowedValues> {
public:
    // Key, item size and count.
    static constexpr int32_t kMinEntryWireBytes = 12;

    CFieldAllowedValuesList() = default;

    // int32 count, then per entry int32 child field key and the id array.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Deletes the current entries first; on a bad message false and empty.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Collects, per child field of the owner, the ids that the rules of the
    // parent values list, each id once in the order first added.
    bool Build(const CParentFieldValuesList& parentValues, int32_t owner,
               const CRelationalFieldRecordList* relations);
    // Adds the id to the child field's entry, creating it when missing.
    bool AddValue(int32_t childFieldKey, int32_t childItemId);
    CFieldAllowedValues* FindByField(int32_t childFieldKey) const;
};

// Pop-up list type codes and the issue fields they fill: 'prod' 3, 'type' 4,
// 'prio' 5, 'rpro' 11, 'vrsn' 12, 'scfg' 13, 'comp' 24, 'sevr' 33, 'usta' 43;
// 0 for anything else.
int32_t FieldIdForListType(int32_t listType);
int32_t ListTypeForFieldId(int32_t fieldId);
