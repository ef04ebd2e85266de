/*
 * Keeps a list of text values keyed by field id and moves it to and from a request buffer. Adding,
 * setting and reading a field all go through FindValue first, which is what holds the list to one
 * value a field. The list stores owned pointers as plain list items, so a path that drops an item
 * also deletes the value behind it. Numbers are stored as unsigned decimals and come back through
 * CustomValueTextToInt32, which wraps them to the same 32 bits.
 */
#include "model/items/custom_value.h"

#include <limits>

#include "common/req_buffer.h"

int32_t CustomValueTextToInt32(const char* text) {
    if (!text) {
        return 0;
    }
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Saturates at the 64-bit range rather than overflowing.
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Tested before multiplying, because magnitude * 10 + digit stays within kLimit exactly
        // when magnitude <= (kLimit - digit) / 10. Once at the limit, further digits leave it
        // there.
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // Keeps the low 32 bits: 4294967293 is 0xFFFFFFFD, which reads as -3, and "-3" ends in the
    // same bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

bool CCustomValueList::AddValue(std::unique_ptr<CCustomValue> value) {
    if (!value || value->GetFieldId() == -1) {
        return false;
    }
    ArrayIndexT at = 0;
    if (CCustomValue* held = FindValue(value->GetFieldId(), &at)) {
        // The slot gets the new pointer before the old value is deleted, so the list does not
        // point at freed memory.
        SetItem(at, reinterpret_cast<ListValue>(value.release()));
        delete held;
        return true;
    }
    // Passes get() and releases only after success, so a failed append leaves the unique_ptr to
    // delete the value.
    if (!AppendItem(reinterpret_cast<ListValue>(value.get()))) {
        return false;
    }
    value.release();
    return true;
}

bool CCustomValueList::SetValue(int32_t fieldId, const char* text) {
    if (CCustomValue* held = FindValue(fieldId)) {
        held->SetValue(text);
        return true;
    }
    return AddValue(std::make_unique<CCustomValue>(fieldId, text));
}

bool CCustomValueList::SetValueFromInt(int32_t fieldId, int32_t number) {
    CNBString text;
    text.SetUnsigned(static_cast<uint32_t>(number));
    return SetValue(fieldId, text.GetText());
}

CCustomValue* CCustomValueList::FindValue(int32_t fieldId, ArrayIndexT* position) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CCustomValue* value = GetValueAt(i);
        if (value->GetFieldId() == fieldId) {
            if (position) {
                *position = i;
            }
            return value;
        }
    }
    if (position) {
        *position = 0;
    }
    return nullptr;
}

const CNBString* CCustomValueList::GetValueString(int32_t fieldId) const {
    const CCustomValue* value = FindValue(fieldId);
    return value ? &value->GetValue() : nullptr;
}

const char* CCustomValueList::GetValueText(int32_t fieldId) const {
    const CCustomValue* value = FindValue(fieldId);
    return value ? value->GetValue().GetText() : nullptr;
}

int32_t CCustomValueList::GetValueAsInt(int32_t fieldId) const {
    const CCustomValue* value = FindValue(fieldId);
    return value ? value->GetIntValue() : 0;
}

void CCustomValueList::RemoveValue(int32_t fieldId) {
    // Runs from the end because a removal shifts the later items down, which leaves the positions
    // still to visit unchanged.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CCustomValue* value = GetValueAt(i);
        if (value->GetFieldId() == fieldId) {
            RemoveItems(1, i);
            delete value;
        }
    }
}

bool CCustomValueList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetValueAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

bool CCustomValueList::WriteToReqBuffer(const CCustomValueList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CCustomValueList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count == -1) {
        return false;
    }
    // Checked before any value is created. A refused count puts the position back in front of it,
    // while the -1 above stays consumed.
    if (!buffer.CanHold(count, CCustomValue::kMinWireBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto value = std::make_unique<CCustomValue>();
        value->ReadMembersFromReqBuffer(buffer);
        // A value without a field id is dropped, as AddValue refuses it.
        AddValue(std::move(value));
    }
    return true;
}

void CCustomValueList::EmptyListAndDeleteContents() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetValueAt(i);
    }
    // The loop leaves the slots pointing at deleted values, so they are dropped at once.
    RemoveAllItems();
}
