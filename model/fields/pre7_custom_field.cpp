/*
 * Keeps definitions in a sorted list that stores them as untyped values and deletes them itself,
 * and field defaults in a second list that is searched from its end. Indexes count from 1 in both,
 * which leaves 0 free to mean that nothing was added. A definition whose read fails goes back to
 * its initial values.
 */
#include "model/fields/pre7_custom_field.h"

#include <memory>

#include "common/compare.h"
#include "model/fields/field_definition.h"

// Kind 4, a date held as text, takes the default branch together with 1 and any unlisted number.
int32_t GetFieldOptsForPre7ValueKind(int16_t valueKind) {
    switch (valueKind) {
        case 2:
            return kFieldValueInteger;
        case 3:
            return kFieldValueDecimal;
        case 5:
            return kFieldValueDateTime;
        default:
            return kFieldValueText;
    }
}

bool CPre7CustomFieldDefinitionEditObj::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The call sees this class's own type, so its Members runs and the value list is read along
    // with the base members.
    if (!NBReadMembers(*this, buffer)) {
        // A read may fail with some members already filled, so each is put back. The numbers
        // repeat the initializers in the base class and must change together with them.
        CItemWithDBRecordId::Reset();
        m_nOrder = 0;
        m_strName.Empty();
        m_nControlKind = 2;
        m_nValueKind = 1;
        m_nMaxLength = 255;
        m_items.RemoveAll();
        return false;
    }
    return true;
}

CPre7CustomFieldDefinitionEditObjList::~CPre7CustomFieldDefinitionEditObjList() {
    DeleteAll();
}

// Only the order counts, so two definitions with the same order compare as equal whatever their
// record ids.
int32_t CPre7CustomFieldDefinitionEditObjList::CompareValues(ListValue a, ListValue b) const {
    return CompareLongs(reinterpret_cast<const CPre7CustomFieldDefinitionEditObj*>(a)->GetOrder(),
                        reinterpret_cast<const CPre7CustomFieldDefinitionEditObj*>(b)->GetOrder());
}

ArrayIndexT CPre7CustomFieldDefinitionEditObjList::AddDefinition(
    std::unique_ptr<CPre7CustomFieldDefinitionEditObj> definition) {
    if (!definition) {
        return 0;
    }
    ArrayIndexT at = AddSorted(reinterpret_cast<ListValue>(definition.get()));
    // The smart pointer gives up the definition only once the list reports a position. If the
    // result is 0, the definition is destroyed on return and the caller's object is gone either
    // way.
    if (at) {
        definition.release();
    }
    return at;
}

CPre7CustomFieldDefinitionEditObj* CPre7CustomFieldDefinitionEditObjList::FindByRecordId(
    int32_t recordId) const {
    // The list is sorted by order, not by record id, so this has to be a linear scan; among equal
    // ids the lowest position wins.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CPre7CustomFieldDefinitionEditObj* d = GetDefinitionAt(i);
        if (d && d->GetRecordID() == recordId) {
            return d;
        }
    }
    return nullptr;
}

void CPre7CustomFieldDefinitionEditObjList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetDefinitionAt(i);
    }
    // Drops the pointers just deleted, so a later DeleteAll, such as the destructor's, does not
    // delete them again.
    RemoveAllItems();
}

CPre7NBFieldDefault* CPre7NBFieldDefaultList::FindDefault(int32_t fieldId) const {
    // Walking backwards makes the latest entry win when a field occurs twice. An empty list starts
    // at 0 and skips the loop.
    for (ArrayIndexT i = m_entries.GetCount(); i >= 1; --i) {
        CPre7NBFieldDefault* entry = m_entries.GetAt(i);
        if (entry->m_nFieldId == fieldId) {
            return entry;
        }
    }
    return nullptr;
}

void CPre7NBFieldDefaultList::SetDefault(int32_t fieldId, bool required, bool allowDefault,
                                         int32_t defaultValue) {
    // Changes the very entry that FindDefault returns, so a later search sees the new values;
    // earlier entries of the same field stay as they are.
    if (CPre7NBFieldDefault* entry = FindDefault(fieldId)) {
        entry->m_bRequired = required;
        entry->m_bAllowDefault = allowDefault;
        entry->m_nDefaultValue = defaultValue;
        return;
    }
    m_entries.Append(
        std::make_unique<CPre7NBFieldDefault>(fieldId, required, allowDefault, defaultValue));
}

void CPre7NBFieldDefaultList::SetStandardDefaults() {
    static constexpr struct {
        int32_t fieldId;
        bool required;
        bool allowDefault;
        int32_t defaultValue;
    } kStandard[] = {
        {2, true, false, -4},   {4, true, true, 0},     {3, false, true, 0},
        {25, false, false, -4}, {28, true, true, -2},   {43, false, true, 0},
        {5, false, true, 0},    {24, false, true, 0},   {33, false, true, 0},
        {27, false, true, 1},   {55, false, false, -4}, {9, true, true, -2},
        {8, false, true, 1},    {12, false, true, 0},   {54, false, false, -4},
        {11, false, true, 0},   {58, false, false, -4}, {13, false, true, -3},
        {64, false, false, -4},
    };
    // Entries from before are dropped, not merged, which also invalidates pointers obtained
    // earlier from FindDefault or GetAt. No field id repeats in the table, so each row ends up as
    // its own entry, in table order.
    Clear();
    for (const auto& d : kStandard) {
        SetDefault(d.fieldId, d.required, d.allowDefault, d.defaultValue);
    }
}
