/*
 * Carries an issue's events over the wire, edits them, and works out from their order the workflow
 * state and the assigned users. Lists count positions from 1, with 0 for not found, and a response
 * points to its multi-user assignment through that event's link key. Replay walks backwards to
 * find the state and the deciding assignment, then forwards through the responses. The summary
 * holds list positions, so it must be recalculated after events are inserted, moved or removed. An
 * assignment needs a key before responses can be linked to it.
 */
#include "model/events/hv_event.h"

#include <algorithm>

#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/workflow/workflow.h"

namespace {

// The cast through uint32_t keeps negative ids, such as a special user, from being sign-extended
// in a wider ListValue.
void AppendUser(CAdvDynamicArray& users, int32_t id) {
    users.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

// Keeps the target's 32-bit items whatever the source's item size.
void CopyUsers(CAdvDynamicArray& target, const CAdvDynamicArray& source) {
    // The target is emptied before the source is read, so the two must not be the same array.
    target.RemoveAllItems();
    for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
        AppendUser(target, source.GetValue(i));
    }
}

// Adds behind the existing users and does not drop duplicates.
void AppendUsers(CAdvDynamicArray& target, const CAdvDynamicArray& source) {
    for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
        AppendUser(target, source.GetValue(i));
    }
}

// List entries may be null; such an entry is treated like a deleted event.
bool IsLive(const CHVEvent* event) {
    return event && !event->IsDeleted();
}

// The workflow's definition decides; an event whose definition is gone
// keeps the effect it was entered with.
int16_t EffectOf(const CHVEvent& event, const CWorkflow& workflow) {
    const CEventDefinition* definition = workflow.FindEventDefinition(event.GetEventDefinitionID());
    return definition ? definition->GetAssignmentEffect() : event.GetAssignmentEffect();
}

bool IsInformational(const CHVEvent& event, const CWorkflow& workflow) {
    const CEventDefinition* definition = workflow.FindEventDefinition(event.GetEventDefinitionID());
    // An event whose definition is not found counts as not informational, so it still takes part
    // in the search for a pending assignment.
    return definition && definition->IsInformational();
}

// Whether a new response p is placed before the response q.
bool Precedes(const CHVEvent& p, const CHVEvent& q) {
    // With both dates set, the day decides and then the add order: on one day, order 3 goes before
    // 5. An undated response goes before a dated one. Two undated responses give false, so the new
    // one goes behind.
    const bool pSet = p.GetDate().IsSet();
    const bool qSet = q.GetDate().IsSet();
    if (pSet && qSet) {
        const int32_t byDay = p.GetDate().Compare(q.GetDate(), false);
        return byDay < 0 || (byDay == 0 && p.GetAddOrder() < q.GetAddOrder());
    }
    return !pSet && qSet;
}

// Compares rather than subtracts, since a difference of unsigned values would wrap. Negative ids
// sort after positive ones; the index and its search share this order.
int32_t CompareDefinitionIds(uint32_t a, uint32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------- wire slots

bool CHVEventAssignedUsersSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return users->WriteToReqBuffer(buffer);
}

bool CHVEventAssignedUsersSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    users->RemoveAllItems();
    // No bytes left is a valid message without users, not an error.
    if (buffer.GetRemaining() == 0) {
        return true;
    }
    // The array arrives in a temporary, so a failed read leaves the user list empty and its item
    // size untouched.
    CAdvDynamicArray received(4);
    if (!received.ReadFromReqBuffer(buffer)) {
        return false;
    }
    CopyUsers(*users, received);
    return true;
}

bool CHVEventCustomValuesSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return values->WriteToReqBuffer(buffer);
}

bool CHVEventCustomValuesSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Old values are dropped before the check for remaining bytes; otherwise a message without
    // values would leave them in place.
    values->EmptyListAndDeleteContents();
    if (buffer.GetRemaining() == 0) {
        return true;
    }
    return NBReadListOrAbsent(*values, buffer);
}

bool CHVEventAttachmentsSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return attachments->WriteToReqBuffer(buffer);
}

bool CHVEventAttachmentsSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return attachments->ReadFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- CHVEvent

CHVEvent::CHVEvent() = default;

bool CHVEvent::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CHVEvent::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (NBReadMembers(*this, buffer)) {
        return true;
    }
    // A failed read may stop halfway through a list, so all three lists are emptied. The simple
    // members keep whatever was read up to then.
    m_assignedUsers.RemoveAllItems();
    m_customValues.EmptyListAndDeleteContents();
    m_attachments.EmptyListAndDeleteContents();
    return false;
}

// Checks the entering user, the override user and the assigned users independently; one event can
// match in several places and still gives a single true.
bool CHVEvent::ReplaceUserID(int32_t oldId, int32_t newId) {
    bool replaced = false;
    if (m_nUser == oldId) {
        m_nUser = newId;
        replaced = true;
    }
    if (m_nOverrideUser == oldId) {
        m_nOverrideUser = newId;
        replaced = true;
    }
    // The new id takes the old one's place in the list, so the order of the assigned users stays
    // the same.
    if (ArrayIndexT at = m_assignedUsers.FindValue(oldId)) {
        m_assignedUsers.SetItem(at, static_cast<ListValue>(static_cast<uint32_t>(newId)));
        replaced = true;
    }
    return replaced;
}

bool CHVEvent::ReplaceCustomValue(const CNBFieldDefinition* field, int32_t oldValue,
                                  int32_t newValue) {
    if (!field) {
        return false;
    }
    // Values are stored under the field's record id, not its field number. A field without a
    // stored value is left alone, even when oldValue is 0.
    const CCustomValue* value = m_customValues.FindValue(field->GetRecordID());
    if (!value || value->GetIntValue() != oldValue) {
        return false;
    }
    return m_customValues.SetValueFromInt(field->GetRecordID(), newValue);
}

// Goes by the positions alone. The owner kind and code in a removal are not looked at, so pass
// removals meant for this event.
void CHVEvent::RemoveFileAttachments(const CHVAttachmentRemovalList& removals) {
    std::vector<int32_t> positions;
    for (const CHVAttachmentRemoval& removal : removals) {
        positions.push_back(removal.position);
    }
    // Working from the highest position down keeps the remaining positions valid. For 2, 4, 2 the
    // order is 4, 2; deleting 2 first would move the attachment at 4 to 3.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    // A position listed twice would otherwise delete the neighbour that moved into the gap.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int32_t position : positions) {
        CFileAttachment* attachment = m_attachments.GetAt(position);
        if (!attachment) {
            continue;
        }
        // A new attachment is taken out of the list at once. One that is not new stays, marked as
        // deleted, so its position and those after it do not change.
        if (attachment->IsNew()) {
            m_attachments.DeleteAt(position);
        } else {
            attachment->SetDeleted(true);
        }
    }
}

// Returns true when no file is missing. Otherwise it appends a question to the message and one
// removal per missing file, in the form RemoveFileAttachments takes.
bool CHVEvent::CheckAttachedFilesExist(CNBString& message, CHVAttachmentRemovalList& removals,
                                       int32_t ownerKind, int32_t code) const {
    CNBString names;
    // Runs from the end, so the names in the message and the removals come in reverse list order.
    for (int32_t i = m_attachments.GetEntryCount(); i >= 1; --i) {
        const CFileAttachment* attachment = m_attachments.GetAt(i);
        // An attachment without a local path came from the server: nothing to check.
        if (!attachment || attachment->IsDeleted() || attachment->GetLocalPathString().IsEmpty() ||
            attachment->LocalFileExists()) {
            continue;
        }
        if (!names.IsEmpty()) {
            names += ", \r\n";
        }
        names += attachment->GetFileName();
        removals.push_back(CHVAttachmentRemoval{ownerKind, i, code});
    }
    if (names.IsEmpty()) {
        return true;
    }
    message += "The following files do not exist:\r\n";
    message += names;
    message += ".\r\n";
    message += "Do you want to save without these attachments?";
    return false;
}

void CHVEvent::ClearMultiValueFields(const CHVLookup* lookup) {
    // The users are cleared first, so this happens even without a lookup or field definitions.
    m_assignedUsers.RemoveAllItems();
    const CNBFieldDefinitionList* fields = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (!fields) {
        return;
    }
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
        // Limits the reset to live custom checkbox fields of this event's own kind and definition.
        if (field && !field->IsDeleted() && field->GetEntityType() == GetItemKind() &&
            field->GetEntityRID() == m_nEventDefinition &&
            field->GetFieldID() > kEventFieldFirstCustom &&
            field->GetFieldType() == kFieldControlCheckBox) {
            // Stores an explicit "N" rather than removing the value; the change text treats both
            // as not ticked.
            m_customValues.SetValue(field->GetRecordID(), "N");
        }
    }
}

void CHVEvent::SetEventDefinition(const CEventDefinition& definition) {
    m_nEventDefinition = definition.GetDefinitionID();
    // The effect is copied into the event so that EffectOf has something to fall back on if the
    // definition later disappears.
    m_nAssignmentEffect = definition.GetAssignmentEffect();
    const CResultingStatesList& states = definition.GetResultingStates();
    // No possible state gives 0, and a single one is taken directly. With several, a state already
    // set is kept and 0 becomes kEventStateNotChosen: states 4 and 5 with nothing set leave the
    // choice open.
    if (states.GetCount() == 0) {
        m_nResultingState = 0;
    } else if (states.GetCount() == 1) {
        m_nResultingState = states.GetValue(1);
    } else if (m_nResultingState == 0) {
        m_nResultingState = kEventStateNotChosen;
    }
}

void CHVEvent::SetAssignedUsers(const CAdvDynamicArray& users) {
    CopyUsers(m_assignedUsers, users);
}

// Does not check for duplicates. A user added twice counts twice where the code asks for at least
// two assigned users.
void CHVEvent::AddAssignedUser(int32_t userId) {
    AppendUser(m_assignedUsers, userId);
}

// Translates the field number, which has meaning within this event's kind and definition, into the
// record id that values are stored under. Null covers a missing lookup, a standard field, an
// unknown field and a value that was not set.
CCustomValue* CHVEvent::GetCustomFieldInt(const CHVLookup* lookup, int32_t fieldNumber) const {
    if (!lookup || fieldNumber <= kEventFieldFirstCustom) {
        return nullptr;
    }
    const CNBFieldDefinition* field =
        lookup->FindFieldDefinition(GetItemKind(), m_nEventDefinition, fieldNumber);
    return field ? m_customValues.FindValue(field->GetRecordID()) : nullptr;
}

void CHVEvent::SetCustomFieldInt(const CHVLookup* lookup, int32_t fieldNumber, int32_t value) {
    if (!lookup || fieldNumber <= kEventFieldFirstCustom) {
        return;
    }
    const CNBFieldDefinition* field =
        lookup->FindFieldDefinition(GetItemKind(), m_nEventDefinition, fieldNumber);
    // An unknown field is silently ignored; the caller gets no sign that nothing was stored.
    if (field) {
        m_customValues.SetValueFromInt(field->GetRecordID(), value);
    }
}

// The returned pointer belongs to `text` and is good until that string changes. A null date is
// treated like an unset one.
const char* FormatDateOrNotSet(const CHVLookup* lookup, const CHVBaseDateTime* date,
                               CNBString& text) {
    if (date && date->IsSet()) {
        date->FormatForDisplay(text, true, false, false, false, false);
        return text.GetText();
    }
    if (!lookup || !lookup->GetFieldLabel(text, 24700, 10)) {
        text.Assign("<not set>");
    }
    return text.GetText();
}

// ---------------------------------------------------------------- comparator

int32_t CHVEventListCacheComparator::Compare(const void* a, const void* b, uint32_t,
                                             uint32_t) const {
    // The compared items are 32-bit positions in the event list, not ids or pointers, so the event
    // has to be fetched first.
    const CHVEvent* first = m_list.GetEventAt(*static_cast<const uint32_t*>(a));
    const CHVEvent* second = m_list.GetEventAt(*static_cast<const uint32_t*>(b));
    // Missing events sort behind existing ones, and two missing events are equal.
    if (!first || !second) {
        return first == second ? 0 : (first ? -1 : 1);
    }
    return CompareDefinitionIds(static_cast<uint32_t>(first->GetEventDefinitionID()),
                                static_cast<uint32_t>(second->GetEventDefinitionID()));
}

// Key is a definition id while the item is a position. It must order ids just as Compare does, or
// the binary search would miss entries.
int32_t CHVEventListCacheComparator::CompareToKey(const void* item, uint32_t,
                                                  const void* key) const {
    const CHVEvent* event = m_list.GetEventAt(*static_cast<const uint32_t*>(item));
    if (!event) {
        return 0;
    }
    return CompareDefinitionIds(static_cast<uint32_t>(event->GetEventDefinitionID()),
                                *static_cast<const uint32_t*>(key));
}

// ---------------------------------------------------------------- CHVEventList

CHVEventList::CHVEventList() : m_comparator(*this) {}

// Position 0 means append. The list stores the pointer itself, and events from this position on
// move up by one, which outdates positions held in the summary.
void CHVEventList::InsertEventAt(CHVEvent* event, ArrayIndexT position) {
    ListValue value = reinterpret_cast<ListValue>(event);
    InsertItems(1, position == 0 ? GetCount() + 1 : position, &value);
}

// Looks for the same object, not for an event with equal contents; 0 means it is not in the list.
ArrayIndexT CHVEventList::PositionOf(const CHVEvent* event) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetEventAt(i) == event) {
            return i;
        }
    }
    return 0;
}

// Counts changed events, not replaced ids: an event entered by and assigned to the old user counts
// once. Deleted events keep the old id.
int32_t CHVEventList::ReplaceUserID(int32_t oldId, int32_t newId) {
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        if (IsLive(event) && event->ReplaceUserID(oldId, newId)) {
            ++count;
        }
    }
    return count;
}

int32_t CHVEventList::ReplaceCustomValue(const CNBFieldDefinition* field, int32_t oldValue,
                                         int32_t newValue) {
    if (!field) {
        return 0;
    }
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        // The field belongs to one event definition, so events of other definitions are passed
        // over before their values are searched.
        if (IsLive(event) && event->GetEventDefinitionID() == field->GetEntityRID() &&
            event->ReplaceCustomValue(field, oldValue, newValue)) {
            ++count;
        }
    }
    return count;
}

// The order and widths here must match ReadSummaryFromReqBuffer: index, two flag bytes, then two
// longs.
bool CHVEventList::WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const {
    m_definitionIndex.WriteToReqBuffer(buffer);
    buffer.WriteByte(m_bHasAttachments ? 1 : 0);
    buffer.WriteByte(m_bHasReleaseNotes ? 1 : 0);
    buffer.WriteLong(m_nClosingEvent);
    buffer.WriteLong(m_nLastAssignment);
    return true;
}

bool CHVEventList::ReadSummaryFromReqBuffer(CNBReqBuffer& buffer) {
    // Clearing first means that an empty buffer or a failed read leaves no summary rather than an
    // old one.
    ClearSummary();
    if (buffer.GetRemaining() == 0) {
        return true;
    }
    CAdvDynamicArray received(4);
    if (!received.ReadFromReqBuffer(buffer)) {
        return false;
    }
    CopyUsers(m_definitionIndex, received);
    m_bHasAttachments = buffer.ReadByte() != 0;
    m_bHasReleaseNotes = buffer.ReadByte() != 0;
    m_nClosingEvent = buffer.ReadLong();
    m_nLastAssignment = buffer.ReadLong();
    return true;
}

void CHVEventList::ClearSummary() {
    m_definitionIndex.RemoveAllItems();
    m_bHasAttachments = false;
    m_bHasReleaseNotes = false;
    m_nClosingEvent = 0;
    m_nLastAssignment = 0;
}

// Sets position in both outcomes, to 0 when nothing matches. Deleted events are found as well.
CHVEvent* CHVEventList::FindEventByRecordID(int32_t recordId, ArrayIndexT& position) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        if (event && event->GetRecordID() == recordId) {
            position = i;
            return event;
        }
    }
    position = 0;
    return nullptr;
}

// Returns the match nearest the front of the list, deleted or not.
CHVEvent* CHVEventList::FindEventOfDefinition(int32_t definitionId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        if (event && event->GetEventDefinitionID() == definitionId) {
            return event;
        }
    }
    return nullptr;
}

CHVEvent* CHVEventList::FindLastEventOfDefinition(int32_t definitionId) const {
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CHVEvent* event = GetEventAt(i);
        if (event && event->GetEventDefinitionID() == definitionId) {
            return event;
        }
    }
    return nullptr;
}

// Appends matches starting from the end of this list, so the last one comes first. Entries already
// in the target stay.
void CHVEventList::CollectEventsOfDefinition(int32_t definitionId, CHVEventList& list) const {
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CHVEvent* event = GetEventAt(i);
        if (event && event->GetEventDefinitionID() == definitionId) {
            list.AppendEvent(event);
        }
    }
}

// Relies on the position kept by the summary; 0 there means no closing event.
CHVEvent* CHVEventList::GetClosingEvent() const {
    return m_nClosingEvent > 0 ? GetEventAt(static_cast<ArrayIndexT>(m_nClosingEvent)) : nullptr;
}

CHVEvent* CHVEventList::GetLastAssignmentEvent() const {
    return m_nLastAssignment > 0 ? GetEventAt(static_cast<ArrayIndexT>(m_nLastAssignment))
                                 : nullptr;
}

CHVEvent* CHVEventList::GetLatestEvent(bool includeChildEvents) const {
    CHVEvent* latest = GetCount() > 0 ? GetEventAt(1) : nullptr;
    for (ArrayIndexT i = 2; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        if (!event || (!includeChildEvents && !event->IsTopLevel())) {
            continue;
        }
        // Equal days let the later position win: with events 2 and 5 on the same day, 5 is
        // returned.
        if (!latest || latest->GetDate().Compare(event->GetDate(), false) <= 0) {
            latest = event;
        }
    }
    return latest;
}

// Keeps responses attached when the key of their assignment changes, for example from a temporary
// to a permanent one. Deleted events are updated too.
void CHVEventList::ReplaceParentEventID(int32_t oldKey, int32_t newKey) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* event = GetEventAt(i);
        if (event && event->GetMultiUserParent() == oldKey) {
            event->SetMultiUserParent(newKey);
        }
    }
}

// Binary search in an index that holds event positions sorted by definition id. Returns the entry
// counted from 1, or 0 and, if asked, the place where a new entry keeps the order.
ArrayIndexT CHVEventList::FindIndexEntry(int32_t definitionId, ArrayIndexT* insertAt) const {
    const uint32_t key = static_cast<uint32_t>(definitionId);
    // Signed 64-bit bounds let high drop to 0 and keep the sum from overflowing. With ids 10, 20,
    // 30 and key 25, the search tries entries 2 and 3, ends with low at 3 and high at 2, and gives
    // 3 as the insert place.
    int64_t low = 1;
    int64_t high = m_definitionIndex.GetCount();
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const uint32_t position =
            static_cast<uint32_t>(m_definitionIndex.GetValue(static_cast<ArrayIndexT>(middle)));
        const int32_t r = m_comparator.CompareToKey(&position, 4, &key);
        if (r == 0) {
            return static_cast<ArrayIndexT>(middle);
        }
        if (r < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (insertAt) {
        *insertAt = static_cast<ArrayIndexT>(low);
    }
    return 0;
}

CHVEvent* CHVEventList::GetEventByFieldKey(int32_t fieldKey) const {
    // The definition part of the key selects the entry; the field number in it plays no role here.
    // After a recalculation the entry leads to the last live event of that definition.
    const ArrayIndexT entry = FindIndexEntry(FieldKeyOwner(fieldKey), nullptr);
    if (entry == 0) {
        return nullptr;
    }
    const int32_t position = m_definitionIndex.GetValue(entry);
    return position > 0 ? GetEventAt(static_cast<ArrayIndexT>(position)) : nullptr;
}

// shownAsText matters for the user, state and assigned-to fields, which are longer as names than
// as ids; the rest have one length. Unknown standard fields give 0.
int32_t CHVEventList::GetEventFieldMaxLength(int32_t fieldNumber, bool shownAsText) {
    switch (fieldNumber) {
        case kEventFieldBy:
        case kEventFieldResultingState:
            return shownAsText ? 32 : 4;
        case kEventFieldDate:
            return 10;
        case kEventFieldNotes:
            return 64;
        case kEventFieldHours:
            return 4;
        case kEventFieldAssignTo:
            return shownAsText ? 32 : 8;
        case kEventFieldReleaseVersion:
            return 8;
        default:
            return fieldNumber >= kEventFieldFirstCustom ? 40 : 0;
    }
}

int32_t CHVEventList::GetEventFieldValueKind(int32_t fieldNumber) {
    switch (fieldNumber) {
        case kEventFieldBy:
            return 0x75736572;  // 'user'
        case kEventFieldDate:
            return 25;
        case kEventFieldNotes:
        case kEventFieldReleaseVersion:
            return 13;
        case kEventFieldHours:
            return 4;
        case kEventFieldResultingState:
            return 0x77737465;  // 'wste'
        case kEventFieldAssignTo:
            return 42;
        default:
            return fieldNumber >= kEventFieldFirstCustom ? 43 : 2;
    }
}

// ---------------------------------------------------------------- assignment

bool CHVEventList::HasChildEvents(const CHVEvent* event) const {
    // A key of -1 means none, and top-level events carry the same value as their parent. Without
    // this check they would all pass for children.
    if (!event || event->GetLinkKey() == -1) {
        return false;
    }
    const int32_t key = event->GetLinkKey();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CHVEvent* other = GetEventAt(i);
        if (other && other->GetMultiUserParent() == key) {
            return true;
        }
    }
    return false;
}

// Walks back to the last event that decided something and returns it if it is an assignment still
// handled by several users. Anything else gives null and position 0.
CHVEvent* CHVEventList::FindPendingMultiUserAssignment(const CWorkflow& workflow,
                                                       int32_t currentStateId,
                                                       ArrayIndexT* position) const {
    if (position) {
        *position = 0;
    }
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CHVEvent* event = GetEventAt(i);
        // Responses are skipped because they belong to an assignment further up and do not end it.
        if (!IsLive(event) || IsInformational(*event, workflow) || !event->IsTopLevel()) {
            continue;
        }
        const int16_t effect = EffectOf(*event, workflow);
        // An event that neither touches the assignment nor sets a state, such as a comment, does
        // not hide the assignment before it.
        if (effect == kAssignEffectNone && event->GetResultingState() == 0) {
            continue;
        }
        // A state change or a clearing event came after any earlier assignment, so nothing is
        // pending.
        if (effect != kAssignEffectAssigns) {
            return nullptr;
        }
        const CStateDefinition* state = workflow.FindStateDefinition(currentStateId);
        // The rule comes from the current state passed in, not from the state the assignment led
        // to. Under the first-response rule, or with fewer than two users, there is nothing to
        // wait for.
        if (!state || state->GetMultiAssignRule() == kMultiAssignFirstResponse ||
            event->GetAssignedUsers().GetCount() < 2) {
            return nullptr;
        }
        if (position) {
            *position = i;
        }
        return event;
    }
    return nullptr;
}

// Run it before the event is inserted: it sets the parent key and adjusts insertPosition, and the
// caller does the insert.
void CHVEventList::LinkToPendingAssignment(CHVEvent& event, const CWorkflow& workflow,
                                           int32_t currentStateId,
                                           ArrayIndexT& insertPosition) const {
    // An assignment that has responses of its own must stay top-level, or those responses would
    // hang below another response.
    if (event.IsDeleted() || HasChildEvents(&event) || IsInformational(event, workflow)) {
        return;
    }
    ArrayIndexT pendingAt = 0;
    const CHVEvent* pending = FindPendingMultiUserAssignment(workflow, currentStateId, &pendingAt);
    // Only a user named in the assignment can respond to it, and the event must be going in
    // somewhere after it.
    if (!pending || pending->GetLinkKey() == -1 ||
        !pending->GetAssignedUsers().FindValue(event.GetUserID()) || pendingAt >= insertPosition) {
        return;
    }
    const int32_t key = pending->GetLinkKey();
    event.SetMultiUserParent(key);
    // Responses directly follow their assignment, ordered by Precedes. With the assignment at 3
    // and responses from day 1 at 4 and day 5 at 5, one from day 3 goes in at 5. If the list ends
    // first, insertPosition stays as passed.
    for (ArrayIndexT i = pendingAt + 1; i <= GetCount(); ++i) {
        const CHVEvent* other = GetEventAt(i);
        if (other && (other->GetMultiUserParent() != key || Precedes(event, *other))) {
            insertPosition = i;
            return;
        }
    }
}

// Gives an assignment without a key one that responses can refer to. An event that has a key keeps
// it, so calling this again changes nothing.
void CHVEventList::AssignTemporaryKey(CHVEvent& event, const CWorkflow& workflow) {
    if (event.IsDeleted() || event.GetLinkKey() != -1 ||
        EffectOf(event, workflow) != kAssignEffectAssigns) {
        return;
    }
    // Counting down before use makes the key differ from those this list handed out earlier.
    --m_nTemporaryKeyCounter;
    event.SetTemporaryKey(m_nTemporaryKeyCounter);
}

// Gathers an assignment's responses right behind it in their present order. Returns the
// assignment's position afterwards, which may be lower than before, or 0 if it is not in the list.
ArrayIndexT CHVEventList::MoveChildrenAfterParent(const CHVEvent& event, const CWorkflow& workflow,
                                                  int32_t, ArrayIndexT position) {
    // The passed position is a hint; it is checked and looked up again if another event is there.
    if (GetEventAt(position) != &event) {
        position = PositionOf(&event);
    }
    const int32_t key = event.GetLinkKey();
    if (position == 0 || event.IsDeleted() || key == -1 ||
        EffectOf(event, workflow) != kAssignEffectAssigns) {
        return position;
    }
    std::vector<CHVEvent*> children;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVEvent* other = GetEventAt(i);
        if (other && other->GetMultiUserParent() == key) {
            children.push_back(other);
        }
    }
    // Checks the first response alone: if it already follows the assignment, the list is left as
    // it is.
    if (children.empty() || GetEventAt(position + 1) == children.front()) {
        return position;
    }
    for (CHVEvent* child : children) {
        const ArrayIndexT at = PositionOf(child);
        // Taking out a response ahead of the assignment moves the assignment up by one. With the
        // assignment at 4 and responses at 2 and 6, it ends at 3 and they go to 4 and 5.
        if (at < position) {
            --position;
        }
        RemoveItems(1, at);
    }
    for (size_t k = 0; k < children.size(); ++k) {
        InsertEventAt(children[k], position + 1 + static_cast<ArrayIndexT>(k));
    }
    return position;
}

// ---------------------------------------------------------------- replay

void CHVEventList::ReplayWorkflow(int32_t& stateId, int32_t startStateId,
                                  CAdvDynamicArray& assignedUsers, const CWorkflow& workflow,
                                  std::unique_ptr<CHVEvent>& generated) const {
    // Reads the clock here, so the other overload can work with a fixed day and give repeatable
    // results.
    CHVDate today;
    today.SetToday();
    ReplayWorkflow(stateId, startStateId, assignedUsers, workflow, generated, today);
}

void CHVEventList::ReplayWorkflow(int32_t& stateId, int32_t startStateId,
                                  CAdvDynamicArray& assignedUsers, const CWorkflow& workflow,
                                  std::unique_ptr<CHVEvent>& generated,
                                  const CHVDate& today) const {
    // Reset before anything can throw, so an event from an earlier call is not mistaken for a new
    // result.
    generated.reset();
    // An unknown start state falls back to the workflow's default. If that is missing too, there
    // is no state to reason from and the replay throws.
    const CStateDefinition* state = workflow.FindStateDefinition(startStateId);
    if (!state) {
        state = workflow.FindStateDefinition(workflow.GetDefaultStateID());
    }
    if (!state) {
        throw CHVWorkflowReplayError();
    }

    // An event naming a state the workflow lacks is passed over, so the
    // state it would have replaced stays.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        const CHVEvent* event = GetEventAt(i);
        // Responses do not set the state directly; they count through ResolveMultiUserAssignment.
        // Events with state 0 leave the state alone.
        if (!IsLive(event) || !event->IsTopLevel() || event->GetResultingState() == 0) {
            continue;
        }
        if (const CStateDefinition* reached =
                workflow.FindStateDefinition(event->GetResultingState())) {
            state = reached;
            break;
        }
    }

    // A second pass from the end finds who is assigned. It stops at the first event that settles
    // this, which need not be the one that set the state.
    CAdvDynamicArray users(4);
    std::unique_ptr<CHVEvent> resolution;
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        const CHVEvent* event = GetEventAt(i);
        if (!IsLive(event) || !event->IsTopLevel()) {
            continue;
        }
        const int16_t effect = EffectOf(*event, workflow);
        // The assignment was cleared here, so the list stays empty and older events no longer
        // matter.
        if (effect == kAssignEffectClears) {
            break;
        }
        // A system event without an effect of its own, such as a stored resolution, already
        // carries the final users, so its list is taken over as it stands.
        if (effect == kAssignEffectNone && event->GetUserID() == kEventUserSystem) {
            CopyUsers(users, event->GetAssignedUsers());
            break;
        }
        if (effect == kAssignEffectAssigns) {
            CopyUsers(users, event->GetAssignedUsers());
            // Several users under a rule other than first response mean the responses decide. The
            // call may change both state and users; otherwise the assignment's own list stands.
            if (state->GetMultiAssignRule() != kMultiAssignFirstResponse && users.GetCount() >= 2) {
                ResolveMultiUserAssignment(i, workflow, state, users, resolution, today);
            }
            break;
        }
    }

    // Results are written at the very end, so a throw leaves the caller's state and users
    // unchanged.
    stateId = state->GetKey();
    CopyUsers(assignedUsers, users);
    generated = std::move(resolution);
}

// Goes through the responses in list order, striking off users as they answer and keeping the best
// state so far. Take users 1 and 2 under wait-for-all, with Fixed ranked above Rejected: 1 fixes,
// leaving 2; 2 rejects, leaving nobody. Fixed wins, and as that event has no assignment effect,
// users 1 and 2 are assigned again.
void CHVEventList::ResolveMultiUserAssignment(ArrayIndexT position, const CWorkflow& workflow,
                                              const CStateDefinition*& state,
                                              CAdvDynamicArray& assignedUsers,
                                              std::unique_ptr<CHVEvent>& generated,
                                              const CHVDate& today) const {
    const CHVEvent& assignment = *GetEventAt(position);
    const int32_t key = assignment.GetLinkKey();
    // Without a key every top-level event would pass for a response.
    if (key == -1) {
        return;
    }
    int32_t bestState = state->GetKey();
    const CHVEvent* bestResponse = nullptr;
    CAdvDynamicArray candidates(4);
    int16_t candidateEffect = kAssignEffectClears;
    // The result is dated today, or later if the assignment or a response that led or tied is
    // dated after that.
    CHVDate resolutionDate = today;
    if (assignment.GetDate().IsLaterDay(resolutionDate)) {
        resolutionDate = assignment.GetDate();
    }

    for (ArrayIndexT i = position + 1; i <= GetCount(); ++i) {
        const CHVEvent* response = GetEventAt(i);
        if (!response || response->GetMultiUserParent() != key) {
            continue;
        }
        // A user who has already answered is no longer in the list; a further response removes
        // nobody but still competes on state.
        if (ArrayIndexT at = assignedUsers.FindValue(response->GetUserID())) {
            assignedUsers.RemoveItems(1, at);
        }
        // A response without a state counts as a vote for staying in the current state.
        const int32_t responseState =
            response->GetResultingState() != 0 ? response->GetResultingState() : state->GetKey();
        // The first response wins outright, so the starting state does not compete with it.
        const int32_t rank =
            bestResponse ? workflow.CompareStatePriority(state->GetKey(), responseState, bestState)
                         : 1;
        if (rank > 0) {
            bestResponse = response;
            bestState = responseState;
            CopyUsers(candidates, response->GetAssignedUsers());
            candidateEffect = EffectOf(*response, workflow);
        } else if (rank == 0) {
            // On a tie both responses count: their users are combined, and the lower effect value
            // wins. Assigning is 1, leaving 2 and clearing 3, so one assigning response outweighs
            // a clearing one.
            AppendUsers(candidates, response->GetAssignedUsers());
            candidateEffect = std::min(candidateEffect, EffectOf(*response, workflow));
        }
        // A response that ranks lower has no influence on the date.
        if (rank >= 0 && response->GetDate().IsLaterDay(resolutionDate)) {
            resolutionDate = response->GetDate();
        }

        // Read again for each response, because a resolution may have moved the state to one with
        // another rule.
        const int16_t rule = state->GetMultiAssignRule();
        // Wait-for-all needs the last open user to answer. Top priority resolves as soon as the
        // best state cannot be beaten, even with users still open.
        const bool resolved = (rule == kMultiAssignWaitForAll && assignedUsers.GetCount() == 0) ||
                              (rule == kMultiAssignTopPriority &&
                               workflow.IsTopPriorityState(state->GetKey(), bestState));
        if (!resolved) {
            continue;
        }
        // If the workflow lacks the winning state, the current one is kept and the users are still
        // settled.
        if (const CStateDefinition* reached = workflow.FindStateDefinition(bestState)) {
            state = reached;
        }
        if (candidateEffect == kAssignEffectAssigns) {
            CopyUsers(assignedUsers, candidates);
        } else if (candidateEffect == kAssignEffectClears) {
            // Clearing leaves nobody assigned. When the effect is neither assigning nor clearing,
            // the original list comes back, since users were struck off it on the way.
            assignedUsers.RemoveAllItems();
        } else {
            CopyUsers(assignedUsers, assignment.GetAssignedUsers());
        }
        std::unique_ptr<CHVEvent> event = CreateEvent();
        // State and users are already updated at this point, so without an event the outcome still
        // reaches the caller.
        if (!event) {
            continue;
        }
        event->SetGeneratedBy(kEventGeneratedByResolution);
        event->SetEventDefinitionID(bestResponse->GetEventDefinitionID());
        // The system user marks the event; ReplayWorkflow looks for it to take over the stored
        // users instead of resolving again.
        event->SetUserID(kEventUserSystem);
        CNBString notes(kResolutionEventNotes);
        if (resolutionDate.IsLaterDay(today)) {
            notes += kResolutionEventFutureNotes;
        }
        event->SetNotes(notes.GetText());
        event->SetDate(resolutionDate);
        event->SetAssignedUsers(assignedUsers);
        event->SetResultingState(state->GetKey());
        // The loop goes on, so a later response that also meets the rule replaces this event.
        generated = std::move(event);
    }
}

// Turns a replay without a usable state into false, leaving state and users unchanged and no
// generated event. Other exceptions pass through. A null today means the current day.
bool CHVEventList::TryReplayWorkflow(int32_t& stateId, int32_t startStateId,
                                     CAdvDynamicArray& assignedUsers, const CWorkflow& workflow,
                                     std::unique_ptr<CHVEvent>& generated,
                                     const CHVDate* today) const {
    try {
        if (today) {
            ReplayWorkflow(stateId, startStateId, assignedUsers, workflow, generated, *today);
        } else {
            ReplayWorkflow(stateId, startStateId, assignedUsers, workflow, generated);
        }
        return true;
    } catch (const CHVWorkflowReplayError&) {
        return false;
    }
}

// ---------------------------------------------------------------- summary

void CHVEventList::RecalculateEventSummary(const CWorkflow& workflow, int32_t currentStateId) {
    // The index is rebuilt by sorted inserts, so it must start empty.
    ClearSummary();
    const CStateDefinition* current = workflow.FindStateDefinition(currentStateId);
    const bool closed = current && current->GetStateAttribute() == kStateAttributeClosed;
    // Going backwards makes the first event met for a definition its last live one, and that is
    // the position the index keeps.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CHVEvent* event = GetEventAt(i);
        if (!IsLive(event)) {
            continue;
        }
        const CEventDefinition* definition =
            workflow.FindEventDefinition(event->GetEventDefinitionID());
        ArrayIndexT insertAt = 1;
        ArrayIndexT entry = FindIndexEntry(event->GetEventDefinitionID(), &insertAt);
        if (entry == 0) {
            const uint32_t value = i;
            // Inserting at the place the search returned keeps the index sorted, which the next
            // search in this loop already depends on.
            m_definitionIndex.InsertItems(1, insertAt, &value);
            entry = insertAt;
            // A negative total means no time recorded yet; it also drops the total of an earlier
            // calculation.
            event->SetTotalTimeSpent(-1.0);
            // A closing event exists only while the issue is in a closed state, and it must have
            // led to that very state.
            if (closed && m_nClosingEvent == 0 && event->GetResultingState() == currentStateId) {
                m_nClosingEvent = static_cast<int32_t>(i);
            }
            // Looks at top-level events, so the users of a response are not taken for the last
            // assignment.
            if (m_nLastAssignment == 0 && event->IsTopLevel() &&
                event->GetAssignedUsers().GetCount() > 0) {
                m_nLastAssignment = static_cast<int32_t>(i);
            }
        }
        if (definition && definition->IsTimeTracking()) {
            // Totals are kept on the last live event of the definition, whichever event the loop
            // is at.
            CHVEvent* latest =
                GetEventAt(static_cast<ArrayIndexT>(m_definitionIndex.GetValue(entry)));
            // Negative times count as not entered. Times of 2, -1 and 3.5 give 5.5: the first
            // valid one replaces the starting -1 and the next is added.
            if (definition->GetTimeTrackingOption() == kTimeTrackingSum) {
                if (event->GetTimeSpent() >= 0) {
                    latest->SetTotalTimeSpent(latest->GetTotalTimeSpent() < 0
                                                  ? event->GetTimeSpent()
                                                  : latest->GetTotalTimeSpent() +
                                                        event->GetTimeSpent());
                }
            } else {
                // Without summing, the last event's own time is the total; older events of the
                // definition merely set it again.
                latest->SetTotalTimeSpent(latest->GetTimeSpent());
            }
        }
        if (event->GetFileAttachmentCount() > 0) {
            m_bHasAttachments = true;
        }
        if (definition && definition->IsIncludeInReleaseNotes()) {
            m_bHasReleaseNotes = true;
        }
    }
}
