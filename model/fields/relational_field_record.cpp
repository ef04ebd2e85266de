/*
 * Holds relations between a parent field and a child field and works out which child values a
 * parent value affects. A relation has rules by parent item, and a rule lists child items, which
 * IsChildAllowed refuses. CParentFieldValuesList gathers the parent fields of one owner,
 * MergeValue reduces several values of such a field to one or to a conflict, and
 * CFieldAllowedValuesList::Build collects the children listed for the result. List indexes start
 * at 1. The wire form also serves for copying: Clone and CopyTo write to a buffer, rewind it and
 * read it back.
 */
#include "model/fields/relational_field_record.h"

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"

namespace {

// GetFieldRoles treats this field specially, because event fields can stand in for it as a child.
constexpr int32_t kVersionFieldId = 12;

template <class T>
bool WriteWith(const T& item, CNBReqBuffer& buffer) {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<T&>(item).Members(writer);
}

// Both checks are needed for success: Members must accept what it read, and the reader must not
// have failed on the way.
template <class T>
bool ReadWith(T& item, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    return item.Members(reader) && reader.Ok();
}

// Reads the count of a list that deletes its entries before reading; false
// for -1, any other negative count and one the message cannot hold.
bool ReadListCount(CNBReqBuffer& buffer, int32_t bytesEach, int32_t& count) {
    count = buffer.ReadLong();
    return count >= 0 && buffer.CanHold(count, bytesEach);
}

}  // namespace

// ---------------------------------------------------------------- CParentChildRule

bool CParentChildRule::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteWith(*this, buffer);
}

bool CParentChildRule::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadWith(*this, buffer);
}

// Also true for a rule that lists nothing.
bool CParentChildRule::IsChildNotListed(int32_t childItemId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetChildAt(i) == childItemId) {
            return false;
        }
    }
    return true;
}

// Compares the lists as sets, so order and repeats do not matter: 1, 2 equals 2, 1, 1. Both
// directions are needed; the first loop alone would accept 1 against 1, 2.
bool CParentChildRule::ListsSameChildren(const CParentChildRule& other) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (other.IsChildNotListed(GetChildAt(i))) {
            return false;
        }
    }
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        if (IsChildNotListed(other.GetChildAt(i))) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- CRelationalFieldRecord

bool CRelationalFieldRecord::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteWith(*this, buffer);
}

bool CRelationalFieldRecord::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (ReadWith(*this, buffer)) {
        return true;
    }
    // A failed read may have stored some of the rules already, and a partial set must not be taken
    // for the whole.
    DeleteAllRules();
    return false;
}

// Null when the parent item has no rule. The relation keeps ownership of the rule, so the pointer
// is good only until that rule is deleted.
CParentChildRule* CRelationalFieldRecord::FindRuleForParentItem(int32_t parentItemId) const {
    for (ArrayIndexT i = 1; i <= m_rules.GetCount(); ++i) {
        CParentChildRule* rule = m_rules.GetAt(i);
        if (rule->GetParentItemId() == parentItemId) {
            return rule;
        }
    }
    return nullptr;
}

// A rule names what is forbidden: if parent 5 lists child 8, then 8 is refused under 5 and other
// children pass. A parent item without a rule restricts nothing.
bool CRelationalFieldRecord::IsChildAllowed(int32_t parentItemId, int32_t childItemId) const {
    const CParentChildRule* rule = FindRuleForParentItem(parentItemId);
    return !rule || rule->IsChildNotListed(childItemId);
}

// Does not look for an existing rule of the same parent item. EnsureRuleForParentItem does, and a
// second rule would stay hidden behind the first in FindRuleForParentItem.
bool CRelationalFieldRecord::AddRule(std::unique_ptr<CParentChildRule> rule) {
    return m_rules.Append(std::move(rule));
}

void CRelationalFieldRecord::RemoveRule(int32_t parentItemId) {
    for (ArrayIndexT i = 1; i <= m_rules.GetCount(); ++i) {
        if (m_rules.GetAt(i)->GetParentItemId() == parentItemId) {
            m_rules.Delete(i);
            // Stops after the first match, so the index is not used again once Delete has shifted
            // the entries.
            return;
        }
    }
}

// An existing rule is left untouched, so repeated calls do no harm.
bool CRelationalFieldRecord::EnsureRuleForParentItem(int32_t parentItemId) {
    return FindRuleForParentItem(parentItemId) ||
           AddRule(std::make_unique<CParentChildRule>(parentItemId));
}

// Stops at the first missing item or failed addition; rules added before that remain.
bool CRelationalFieldRecord::EnsureRulesForParentItems(const CItemWithDBRecordIdList& parentItems) {
    bool ok = true;
    for (ArrayIndexT i = 1; i <= parentItems.GetCount(); ++i) {
        const CItemWithDBRecordId* item = parentItems.GetItemAt(i);
        if (!item || !EnsureRuleForParentItem(item->GetRecordID())) {
            ok = false;
            break;
        }
    }
    // The rule for parent item 0 is made even after a failure above, which is why its call stands
    // before ok.
    return EnsureRuleForParentItem(0) && ok;
}

// On failure the rules before the failing one have already taken the child.
bool CRelationalFieldRecord::AddChildValueToAllRules(int32_t childItemId) {
    for (ArrayIndexT i = 1; i <= m_rules.GetCount(); ++i) {
        if (!m_rules.GetAt(i)->AddChild(childItemId)) {
            return false;
        }
    }
    return true;
}

// The copy holds what Members() carries over the wire and shares no rules with the original. The
// rewind is needed because reading has to begin at the start of the body. Null when the read
// fails.
std::unique_ptr<CRelationalFieldRecord> CRelationalFieldRecord::Clone() const {
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    auto copy = std::make_unique<CRelationalFieldRecord>();
    if (!copy->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- CRelationalFieldRecordList

bool CRelationalFieldRecordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

// Replaces the content in full or leaves the list empty: one bad relation discards those read
// before it.
bool CRelationalFieldRecordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = 0;
    if (!ReadListCount(buffer, CRelationalFieldRecord::kMinWireBytes, count)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto relation = std::make_unique<CRelationalFieldRecord>();
        if (!relation->ReadMembersFromReqBuffer(buffer) || !Append(std::move(relation))) {
            DeleteAll();
            return false;
        }
    }
    return true;
}

// Returns 0 when the field is not a child in a relation that is still in force, so 0 cannot serve
// as a parent key.
int32_t CRelationalFieldRecordList::GetParentField(int32_t childFieldKey) const {
    const CRelationalFieldRecord* relation = FindRelationForChildField(childFieldKey);
    return relation ? relation->GetParentFieldKey() : 0;
}

// Climbs from child to parent. With relations 3 over 4 and 4 over 7, field 7 passes 4 and returns
// 3; field 3 has no parent and returns 0, not itself.
int32_t CRelationalFieldRecordList::GetRootParentField(int32_t fieldKey) const {
    int32_t root = 0;
    // The list holds no cycles; the bound keeps a corrupt one from hanging us.
    for (ArrayIndexT step = 0; step <= GetCount(); ++step) {
        int32_t parent = GetParentField(fieldKey);
        if (parent == 0) {
            break;
        }
        root = parent;
        fieldKey = parent;
    }
    return root;
}

bool CRelationalFieldRecordList::IsParentField(int32_t fieldKey) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CRelationalFieldRecord* relation = GetAt(i);
        if (!relation->IsDeleted() && relation->GetParentFieldKey() == fieldKey) {
            return true;
        }
    }
    return false;
}

// The first relation not marked deleted wins, so a field has one parent at most as far as the
// callers can tell. The list goes on owning the result.
CRelationalFieldRecord* CRelationalFieldRecordList::FindRelationForChildField(
    int32_t childFieldKey) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CRelationalFieldRecord* relation = GetAt(i);
        if (!relation->IsDeleted() && relation->GetChildFieldKey() == childFieldKey) {
            return relation;
        }
    }
    return nullptr;
}

std::unique_ptr<CRelationalFieldRecordRefList>
CRelationalFieldRecordList::GetRelationsForParentField(int32_t parentFieldKey) const {
    auto found = std::make_unique<CRelationalFieldRecordRefList>();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CRelationalFieldRecord* relation = GetAt(i);
        if (!relation->IsDeleted() && relation->GetParentFieldKey() == parentFieldKey) {
            // Refers to this list's own relations rather than to copies, so the result must not be
            // used after those are deleted.
            found->AppendItem(reinterpret_cast<ListValue>(relation));
        }
    }
    // No match is reported as null, so callers test the pointer and never receive an empty list.
    if (found->IsEmpty()) {
        return nullptr;
    }
    return found;
}

std::unique_ptr<CAdvDynamicArray> CRelationalFieldRecordList::GetTopLevelParentFields() const {
    auto found = std::make_unique<CAdvDynamicArray>(4);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CRelationalFieldRecord* relation = GetAt(i);
        // Keeps a parent only if it is not itself a child. With 3 over 4 and 4 over 7, only 3 is
        // returned; AddUnique keeps a parent of several children from appearing twice.
        if (!relation->IsDeleted() && GetParentField(relation->GetParentFieldKey()) == 0) {
            found->AddUnique(relation->GetParentFieldKey());
        }
    }
    if (found->IsEmpty()) {
        return nullptr;
    }
    return found;
}

// The result is a set of bits: a field in the middle of a chain gets both kRoleParent and
// kRoleChild.
int32_t CRelationalFieldRecordList::GetFieldRoles(int32_t fieldKey, const CHVLookup* lookup) const {
    int32_t roles = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CRelationalFieldRecord* relation = GetAt(i);
        if (relation->GetParentFieldKey() == fieldKey) {
            roles |= kRoleParent;
        }
        int32_t child = relation->GetChildFieldKey();
        if (child == fieldKey) {
            roles |= kRoleChild;
        } else if (fieldKey == kVersionFieldId && lookup && IsEventFieldKey(child)) {
            const CNBFieldDefinition* definition =
                lookup->FindFieldDefinitionByKey(kRecordKindDefect, child);
            if (definition && definition->GetFieldType() == kFieldControlVersionPopup) {
                roles |= kRoleChild;
            }
        }
    }
    return roles;
}

std::unique_ptr<CRelationalFieldRecordList> CRelationalFieldRecordList::Clone() const {
    auto copy = std::make_unique<CRelationalFieldRecordList>();
    if (!CopyTo(*copy)) {
        return nullptr;
    }
    return copy;
}

bool CRelationalFieldRecordList::CopyTo(CRelationalFieldRecordList& other) const {
    // Copying onto itself would delete and rebuild the entries, and pointers to the old ones would
    // dangle.
    if (&other == this) {
        return true;
    }
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    return other.ReadFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- CParentFieldValue

void CParentFieldValue::MergeValue(int32_t value, int32_t owner,
                                   const CRelationalFieldRecordList* relations) {
    // The first value is taken as it is. A later, different one is tolerated if its rules list the
    // same children, and the first value stays: 5 then 7 remains 5. Once there is a conflict, no
    // later value clears it.
    if (m_nValue == kParentValueUnset) {
        m_nValue = value;
    } else if (m_nValue != kParentValueConflict && m_nValue != value &&
               !HaveSameRules(owner, relations, value)) {
        m_nValue = kParentValueConflict;
    }
}

bool CParentFieldValue::HaveSameRules(int32_t owner, const CRelationalFieldRecordList* relations,
                                      int32_t otherValue) const {
    // With no relations there are no rules that could differ, so any two values go together.
    if (!relations) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= relations->GetCount(); ++i) {
        const CRelationalFieldRecord* relation = relations->GetAt(i);
        // Only relations from this parent field to child fields of the given owner count;
        // differences elsewhere do not matter to it.
        if (relation->IsDeleted() || relation->GetParentFieldKey() != m_nFieldKey ||
            FieldKeyOwner(relation->GetChildFieldKey()) != owner) {
            continue;
        }
        const CParentChildRule* mine = relation->FindRuleForParentItem(m_nValue);
        const CParentChildRule* theirs = relation->FindRuleForParentItem(otherValue);
        if (!mine && !theirs) {
            continue;
        }
        // A rule on one side only counts as a difference, even if that rule lists nothing.
        if (!mine || !theirs || !mine->ListsSameChildren(*theirs)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- CParentFieldValuesList

bool CParentFieldValuesList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // An entry is the key followed by the value, in the order ReadFromReqBuffer takes them.
        buffer.WriteLong(GetAt(i)->GetFieldKey());
        buffer.WriteLong(GetAt(i)->GetValue());
    }
    return true;
}

bool CParentFieldValuesList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = 0;
    if (!ReadListCount(buffer, kEntryWireBytes, count)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t key = buffer.ReadLong();
        int32_t value = buffer.ReadLong();
        if (!Append(std::make_unique<CParentFieldValue>(key, value))) {
            DeleteAll();
            return false;
        }
    }
    return true;
}

// Adds the parents of the owner's defect fields with no value yet, for MergeValue to fill. True
// only if at least one entry was new; false also when the lookup lacks definitions or relations.
bool CParentFieldValuesList::AddParentFieldsOf(int32_t owner, const CHVLookup& lookup) {
    const CNBFieldDefinitionList* definitions = lookup.GetFieldDefinitions();
    const CRelationalFieldRecordList* relations = lookup.GetRelationalFieldRecords();
    if (!definitions || !relations) {
        return false;
    }
    bool added = false;
    for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
        const auto* definition = definitions->GetRecordAt<CNBFieldDefinition>(i);
        if (!definition || definition->GetEntityType() != kRecordKindDefect ||
            definition->GetEntityRID() != owner) {
            continue;
        }
        int32_t parentKey = relations->GetParentField(definition->GetFieldKey());
        // Takes keys from 1 to 65535, which leaves out the 0 for no parent. FindByField keeps a
        // parent shared by several fields to one entry.
        if (parentKey > 0 && parentKey < 65536 && !FindByField(parentKey)) {
            // Append stands before added on purpose: the other way round, the first success would
            // keep later parents from being appended.
            added =
                Append(std::make_unique<CParentFieldValue>(parentKey, kParentValueUnset)) || added;
        }
    }
    return added;
}

// A field without an entry looks the same as one whose value is still unset; use FindByField to
// tell them apart.
int32_t CParentFieldValuesList::GetValueForField(int32_t fieldKey) const {
    const CParentFieldValue* entry = FindByField(fieldKey);
    return entry ? entry->GetValue() : kParentValueUnset;
}

CParentFieldValue* CParentFieldValuesList::FindByField(int32_t fieldKey) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetFieldKey() == fieldKey) {
            return GetAt(i);
        }
    }
    return nullptr;
}

bool CParentFieldValuesList::HasNoConflicts() const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetValue() == kParentValueConflict) {
            return false;
        }
    }
    return true;
}

// Adds to what text already holds, one label per line, each followed by a line break.
void CParentFieldValuesList::AppendConflictLabels(CNBString& text, const CHVLookup& lookup) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetValue() != kParentValueConflict) {
            continue;
        }
        CNBString label;
        lookup.GetFieldLabelText(GetAt(i)->GetFieldKey(), label);
        text += label;
        text += '\n';
    }
}

// ---------------------------------------------------------------- CFieldAllowedValuesList

bool CFieldAllowedValuesList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        buffer.WriteLong(GetAt(i)->GetChildFieldKey());
        GetAt(i)->GetValues().WriteToReqBuffer(buffer);
    }
    return true;
}

bool CFieldAllowedValuesList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = 0;
    if (!ReadListCount(buffer, kMinEntryWireBytes, count)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The key comes first and creates the entry, whose own reader then takes the values. If
        // that fails, the whole list is emptied.
        auto entry = std::make_unique<CFieldAllowedValues>(buffer.ReadLong());
        if (!entry->GetValues().ReadFromReqBuffer(buffer) || !Append(std::move(entry))) {
            DeleteAll();
            return false;
        }
    }
    return true;
}

CFieldAllowedValues* CFieldAllowedValuesList::FindByField(int32_t childFieldKey) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetChildFieldKey() == childFieldKey) {
            return GetAt(i);
        }
    }
    return nullptr;
}

bool CFieldAllowedValuesList::AddValue(int32_t childFieldKey, int32_t childItemId) {
    CFieldAllowedValues* entry = FindByField(childFieldKey);
    if (!entry) {
        if (!Append(std::make_unique<CFieldAllowedValues>(childFieldKey))) {
            return false;
        }
        // Append puts the entry last and indexes start at 1, so the count is its index.
        entry = GetAt(GetCount());
    }
    entry->GetValues().AddUnique(childItemId);
    return true;
}

// Gathers, per child field, the children listed in the rules for the current parent values. These
// are the items IsChildAllowed refuses for those values. Null relations give an empty list and
// true.
bool CFieldAllowedValuesList::Build(const CParentFieldValuesList& parentValues, int32_t owner,
                                    const CRelationalFieldRecordList* relations) {
    DeleteAll();
    if (!relations) {
        return true;
    }
    for (ArrayIndexT p = 1; p <= parentValues.GetCount(); ++p) {
        const CParentFieldValue* parent = parentValues.GetAt(p);
        for (ArrayIndexT r = 1; r <= relations->GetCount(); ++r) {
            const CRelationalFieldRecord* relation = relations->GetAt(r);
            if (relation->IsDeleted() || relation->GetParentFieldKey() != parent->GetFieldKey() ||
                FieldKeyOwner(relation->GetChildFieldKey()) != owner) {
                continue;
            }
            const CParentChildRule* rule = relation->FindRuleForParentItem(parent->GetValue());
            if (!rule) {
                // A parent value without a rule adds nothing, so a child field can end up with no
                // entry at all.
                continue;
            }
            for (ArrayIndexT c = 1; c <= rule->GetCount(); ++c) {
                // Several parents may lead to one child field; AddValue merges their lists without
                // repeats. Lists of 1, 2 and 2, 3 give 1, 2, 3.
                if (!AddValue(relation->GetChildFieldKey(), rule->GetChildAt(c))) {
                    return false;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- list types

namespace {

struct CListTypeField {
    int32_t m_nListType;
    int32_t m_nFieldId;
};

// Read in both directions, so list types and field IDs must each stay unique; with a repeat, only
// the first entry would be found.
constexpr CListTypeField kListTypeFields[] = {
    {NBKindCode("prod"), 3},  {NBKindCode("type"), 4},  {NBKindCode("prio"), 5},
    {NBKindCode("rpro"), 11}, {NBKindCode("vrsn"), 12}, {NBKindCode("scfg"), 13},
    {NBKindCode("comp"), 24}, {NBKindCode("sevr"), 33}, {NBKindCode("usta"), 43},
};

}  // namespace

// Returns 0 for a list type without a field, and no entry uses 0 as its field ID. For the types in
// the table, ListTypeForFieldId leads back to the same type.
int32_t FieldIdForListType(int32_t listType) {
    for (const CListTypeField& entry : kListTypeFields) {
        if (entry.m_nListType == listType) {
            return entry.m_nFieldId;
        }
    }
    return 0;
}

int32_t ListTypeForFieldId(int32_t fieldId) {
    for (const CListTypeField& entry : kListTypeFields) {
        if (entry.m_nFieldId == fieldId) {
            return entry.m_nListType;
        }
    }
    return 0;
}
