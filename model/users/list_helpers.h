#pragma once
// Helpers the user and group records and lists share: list-row texts,
// import flags, field texts through the lookup and the light list form.

#include <cstdint>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/tracked_item.h"

// A text longer than a display width above 3 goes as a counted string of
// exactly that width: its first width - 3 bytes and "...".
inline void NBWriteListText(CNBReqBuffer& buffer, const CNBString& text, int32_t maxLength) {
    if (maxLength > 3 && text.GetLength() > maxLength) {
        buffer.WriteLong(maxLength);
        buffer.AppendBytes(text.GetText(), maxLength - 3);
        buffer.AppendBytes("...", 3);
        return;
    }
    buffer.WriteNBString(text);
}

// Import flags: true when the text's first character is '1'.
inline bool NBImportFlag(const CNBString& text) {
    return text.GetLength() > 0 && text.GetText()[0] == '1';
}

// Empties the text, takes the record's value and kind, and lets the lookup
// turn them into text; false for an unknown field and without a lookup.
inline bool NBFieldTextThroughLookup(const CItemToZaziz& item, int32_t field, CNBString& text,
                                     CHVLookup* lookup) {
    text.Empty();
    CNBFieldValue value;
    int32_t kind = kFieldValueKindNone;
    if (!item.GetFieldValue(field, value, kind, lookup)) {
        return false;
    }
    return lookup != nullptr && lookup->GetItemText(text, value, kind, false);
}

// A full list in the form of its light twin: the list's header with the
// light list's item kind (taken from lightHeader, an empty list of the light
// class), then writeLight(record, buffer) for each record. A missing list is
// the count -1.
template <class Record, class WriteLight>
bool NBWriteAsBaseList(const CItemToZazizList* list, CItemToZazizList& lightHeader,
                       CNBReqBuffer& buffer, WriteLight writeLight) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    lightHeader.SetPrimarySortDirection(list->GetPrimarySortDirection());
    lightHeader.SetPrimarySortField(list->GetPrimarySortField());
    lightHeader.SetSecondarySortField(list->GetSecondarySortField());
    lightHeader.SetOwnerValue(list->GetOwnerValue());
    lightHeader.SetOwnsItems(list->OwnsItems());
    lightHeader.SetSecondarySortDirection(list->GetSecondarySortDirection());
    buffer.WriteLong(static_cast<int32_t>(list->GetCount()));
    CNBArchiveWriter writer(buffer);
    lightHeader.HeaderMembers(writer);
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        writeLight(*list->GetRecordAt<Record>(i), buffer);
    }
    return true;
}
