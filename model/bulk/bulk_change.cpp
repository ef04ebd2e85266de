/*
 * Works out which fields a bulk change touches, applies its text changes, and reads and writes its
 * wire members. Setters fill a record, ComputeChangedFields lists the field numbers whose values
 * differ from "no change" (-1, an empty text, an unset date), and GetChangedFields hands out a
 * copy of that list. On the wire side, each slot checks that its bytes are there before it reads.
 * A refused slot moves the buffer to its end, so the slots after it fail their own checks too.
 */
#include "model/bulk/bulk_change.h"

#include "common/req_buffer.h"

// The search runs on the text after the addition, so added text can be replaced as well. With
// "ab", "b" put in front, and "b" replaced by "bb", the text goes from "bab" to "bbabb". An empty
// replacement removes what is found.
void NBApplyBulkTextChange(CNBString& field, const CNBString& add, const CNBString& find,
                           const CNBString& replacement, bool append) {
    if (!add.IsEmpty()) {
        if (append) {
            field.AppendString(add);
        } else {
            CNBString changed(add);
            changed.AppendString(field);
            field = changed;
        }
    }
    if (!find.IsEmpty()) {
        // One pass over the text: what a replacement brings in is not searched.
        field.Replace(find.GetText(), replacement.GetText());
    }
}

// ---------------------------------------------------------------- wire slots

namespace {

// Returns false so that a reader can end with "check || RefuseRest(buffer)", giving true on
// success and a refusal otherwise.
bool RefuseRest(CNBReqBuffer& buffer) {
    buffer.SetPosition(buffer.GetLength());
    return false;
}

}  // namespace

bool CBulkWireGuard::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Only looks ahead and takes no bytes: a guard of 6 stands before an int32 and an int16, which
    // are then read from the same position.
    return buffer.CanHold(1, bytes) || RefuseRest(buffer);
}

bool CBulkTextSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteNBString(*text);
    return true;
}

bool CBulkTextSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, 4) || !buffer.ReadString(*text)) {
        // A text cut short must not stay behind as if it had arrived.
        text->Empty();
        return RefuseRest(buffer);
    }
    return true;
}

bool CBulkDateSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return date->WriteToReqBuffer(buffer);
}

bool CBulkDateSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The result of the date's own read is ignored below, so this check alone tells a cut message
    // from a value out of range.
    if (!buffer.CanHold(1, CHVBaseDateTime::kWireBytes)) {
        return RefuseRest(buffer);
    }
    // A peer's value out of range arrives unset; that is not a broken message.
    date->ReadFromReqBuffer(buffer);
    return true;
}

template <>
bool CBulkIdListSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Read into a separate array first: if the read fails, the held ids stay as they were. The
    // other two list slots empty theirs before reading.
    CAdvDynamicArray received(4);
    if (!received.ReadFromReqBuffer(buffer)) {
        return RefuseRest(buffer);
    }
    // Whatever item size arrived, the ids are kept as 4-byte values.
    list->RemoveAllItems();
    // Positions in these arrays run from 1 to the count, inclusive.
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(received.GetCount()); ++i) {
        list->AppendItem(received.GetValue(i));
    }
    return true;
}

namespace {

// Empties the list, then reads it; the count -1 reads as none.
template <class List, class Empty>
bool ReadReplacingList(CNBReqBuffer& buffer, List& list, Empty empty) {
    // Emptied before the first check, so the old entries are gone even when the read is refused.
    empty(list);
    if (!buffer.CanHold(1, 4)) {
        return RefuseRest(buffer);
    }
    return NBReadListOrAbsent(list, buffer) || RefuseRest(buffer);
}

}  // namespace

template <>
bool CBulkCustomValuesSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReplacingList(buffer, *list,
                             [](CCustomValueList& held) { held.EmptyListAndDeleteContents(); });
}

template <>
bool CBulkDropdownSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReplacingList(buffer, *list, [](CNBDropdownData& held) { held.RemoveAll(); });
}

// ---------------------------------------------------------------- records

void CBulkChange::GetChangedFields(CAdvDynamicArray& output) const {
    // Before ComputeChangedFields has run, the output is simply empty, which looks the same as a
    // change of nothing.
    output.RemoveAllItems();
    if (m_changedFields.GetCount() > 0) {
        output.CopyFrom(m_changedFields);
    }
}

// An empty result is kept too. Setters do not clear the computed flag, so a value set after the
// first call is not listed: with the priority computed and the severity set later, the list still
// holds 5 alone.
bool CBulkChange::ComputeOnce() {
    if (m_bComputed) {
        return m_bHasChanges;
    }
    m_changedFields.RemoveAllItems();
    AppendChangedFields();
    m_bComputed = true;
    m_bHasChanges = m_changedFields.GetCount() > 0;
    return m_bHasChanges;
}

void CBulkChange::AppendChangedField(int32_t field) {
    m_changedFields.AppendItem(field);
}

bool CMultiBulkChange::HasTextChange() const {
    return !m_strTextToAdd.IsEmpty() || !m_strTextToFind.IsEmpty() ||
           !m_strReplacementText.IsEmpty();
}

void CMultiBulkChange::ApplyTextChange(CNBString& field) const {
    NBApplyBulkTextChange(field, m_strTextToAdd, m_strTextToFind, m_strReplacementText, m_bAppend);
}

// Ids are compared with -1, not tested for being positive, so 0 counts as a change. The version
// found is a member of the base class, but this record is the one that reports it.
void CReportedByBulkChange::AppendChangedFields() {
    if (m_nFoundBy != -1) {
        AppendChangedField(kBulkFieldFoundBy);
    }
    if (m_dateFound.IsSet()) {
        AppendChangedField(kBulkFieldDateFound);
    }
    if (HasTextChange()) {
        AppendChangedField(kBulkFieldDescription);
    }
    if (m_nVersionFound != -1) {
        AppendChangedField(kBulkFieldVersionFound);
    }
}

// The constructor of the derived record supplies both numbers: 11 and 58 for the steps, 13 and 64
// for the test configuration. An item of -3 differs from -1 and is therefore reported.
void CItemMultiBulkChange::AppendChangedFields() {
    if (m_nItem != -1) {
        AppendChangedField(m_nItemField);
    }
    if (HasTextChange()) {
        AppendChangedField(m_nTextField);
    }
}

// Does not go through ComputeOnce, so it leaves IsComputed and HasChanges as they were; the return
// value is the answer to use.
bool CDefectEventBulkChange::ComputeChangedFields() {
    m_changedFields.RemoveAllItems();
    if (m_nEventBy != -1) {
        AppendChangedField(kBulkEventFieldBy);
    }
    if (m_eventDate.IsSet()) {
        AppendChangedField(kBulkEventFieldDate);
    }
    // The flag decides, not the list of users: with the flag off, an empty list is still reported
    // as a change.
    if (!m_bKeepAssignment) {
        AppendChangedField(kBulkEventFieldAssignedUsers);
    }
    // The time is kept as text, so "0" is a change and only an empty text is none.
    if (!m_strTime.IsEmpty()) {
        AppendChangedField(kBulkEventFieldTime);
    }
    if (HasTextChange()) {
        AppendChangedField(kBulkEventFieldNotes);
    }
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(m_customValues.GetCount()); ++i) {
        const CCustomValue* value = m_customValues.GetValueAt(i);
        // -1 is the "no change" value of a pop-up or number.
        if (value && !value->GetValue().IsEmpty() && value->GetIntValue() != -1) {
            // Custom numbers (301 and up) share the list with the event's own numbers 1 to 7 and
            // do not collide with them.
            AppendChangedField(value->GetFieldId());
        }
    }
    if (m_nResultingState != -1) {
        AppendChangedField(kBulkEventFieldResultingState);
    }
    if (!m_strReleaseNotes.IsEmpty()) {
        AppendChangedField(kBulkEventFieldReleaseNotes);
    }
    return m_changedFields.GetCount() > 0;
}

bool CGeneralBulkChange::HasSummaryChange() const {
    return !m_strSummaryToAdd.IsEmpty() || !m_strSummaryToFind.IsEmpty() ||
           !m_strSummaryReplacement.IsEmpty();
}

void CGeneralBulkChange::ApplySummaryChange(CNBString& summary) const {
    NBApplyBulkTextChange(summary, m_strSummaryToAdd, m_strSummaryToFind, m_strSummaryReplacement,
                          m_bAppend);
}

void CGeneralBulkChange::AppendChangedFields() {
    if (HasSummaryChange()) {
        AppendChangedField(kBulkFieldSummary);
    }
    // Each row pairs a value with the number it reports, so a new id member needs a row here to be
    // noticed. A summary text, priority 5, severity 3 and an entered date give the list 2, 5, 33,
    // 27.
    const struct {
        int32_t value;
        int32_t field;
    } ids[] = {{m_nType, kBulkFieldType},           {m_nProduct, kBulkFieldProduct},
               {m_nEnteredBy, kBulkFieldEnteredBy}, {m_nDisposition, kBulkFieldDisposition},
               {m_nPriority, kBulkFieldPriority},   {m_nComponent, kBulkFieldComponent},
               {m_nSeverity, kBulkFieldSeverity}};
    for (const auto& id : ids) {
        if (id.value != -1) {
            AppendChangedField(id.field);
        }
    }
    if (m_dateEntered.IsSet()) {
        AppendChangedField(kBulkFieldDateEntered);
    }
}

// False here does not mean there is nothing to apply. A caller that skips records without changed
// fields has to handle custom field changes separately.
bool CCustomFieldBulkChange::ComputeChangedFields() {
    if (!m_bComputed) {
        m_changedFields.RemoveAllItems();
        m_bComputed = true;
        m_bHasChanges = false;
    }
    return false;
}
