#pragma once
// Custom field values of an issue or event, kept as text whatever the field's
// type: numbers and pop-up item ids in decimal, check boxes "Y"/"N", dates in
// their storage form. A value is tagged with its field id; a list holds at
// most one value a field, in the order they were added.
//
// Wire form: record id part, int32 field id, string value; the list is an
// int32 count (-1: missing) and the values.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/l_array.h"
#include "common/nb_string.h"

class CNBReqBuffer;

// A decimal number from the start of a text (blanks skipped, sign allowed,
// stops at the first non-digit; 0 without digits), read as a 64-bit number and
// wrapped to 32 bits: ids stored as unsigned decimals ("4294967293") and as
// signed ones ("-3") give the same value.
int32_t CustomValueTextToInt32(const char* text);

class CCustomValue : public CItemWithDBRecordId {
public:
    // Record part, field id, text count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 4;

    CCustomValue() = default;
    CCustomValue(int32_t fieldId, const char* text) : m_nFieldId(fieldId), m_strValue(text) {}

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nFieldId);
        ar.Text(m_strValue);
    }

    int32_t GetFieldId() const { return m_nFieldId; }
    void SetFieldId(int32_t fieldId) { m_nFieldId = fieldId; }
    const CNBString& GetValue() const { return m_strValue; }
    void SetValue(const char* text) { m_strValue.Assign(text); }
    // Takes the text's block, leaving it empty.
    void TakeValue(CNBString& text) { m_strValue.TakeString(text); }
    // 0 for an empty text.
    int32_t GetIntValue() const { return CustomValueTextToInt32(m_strValue.GetText()); }

private:
    int32_t m_nFieldId = -1;
    CNBString m_strValue;
};

class CCustomValueList : public LList {
public:
    CCustomValueList() = default;
    ~CCustomValueList() override { EmptyListAndDeleteContents(); }
    CCustomValueList(const CCustomValueList&) = delete;
    CCustomValueList& operator=(const CCustomValueList&) = delete;

    // The list takes the value; it replaces a held value of the same field in
    // its place. False (the value deleted) for a null value or field id -1.
    bool AddValue(std::unique_ptr<CCustomValue> value);
    // Sets the field's text, adding a value when the field has none.
    bool SetValue(int32_t fieldId, const char* text);
    // The number as an unsigned decimal, the stored form peers expect.
    bool SetValueFromInt(int32_t fieldId, int32_t number);
    CCustomValue* FindValue(int32_t fieldId, ArrayIndexT* position = nullptr) const;
    // Null outside 1..count.
    CCustomValue* GetValueAt(ArrayIndexT position) const { return PtrAt<CCustomValue>(position); }
    const CNBString* GetValueString(int32_t fieldId) const;
    const char* GetValueText(int32_t fieldId) const;
    // 0 when the field has no value or an empty one.
    int32_t GetValueAsInt(int32_t fieldId) const;
    void RemoveValue(int32_t fieldId);

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is written as the count -1 alone.
    static bool WriteToReqBuffer(const CCustomValueList* list, CNBReqBuffer& buffer);
    // Adds to what the list holds; a value of a held field replaces it. False
    // for a missing list (-1) and for a count that is negative or more than
    // the rest of the message can hold; then the list is unchanged.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    void EmptyListAndDeleteContents();
};
