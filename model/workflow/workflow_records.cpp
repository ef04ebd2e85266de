/*
 * Reads, writes and edits the states, events and transitions of a workflow, and fills dropdowns
 * and listboxes from their lists. A list read takes a record type and a count, makes each element
 * through CreateDefinition, lets it read its own members, and gives up the smart pointer only once
 * the element is in the list. Records refer to each other by id alone, so a lookup can come back
 * empty and the fills pass over such ids. List positions are 1-based and a search result of 0
 * means absent. Summary writers announce a count first, which must match the records that follow
 * it.
 */
#include "model/workflow/workflow_records.h"

#include <memory>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"

// Compares the full 32 bits, so 65537 is refused rather than being narrowed to 1.
bool IsValidStateAttribute(int32_t attribute) {
    return attribute == kStateAttributeOpen || attribute == kStateAttributeClosed;
}

const char* GetStateAttributeName(int32_t attribute) {
    switch (attribute) {
        case kStateAttributeOpen:
            return "Open";
        case kStateAttributeClosed:
            return "Closed";
        default:
            return "";
    }
}

const char* CStateDefinition::GetAssignRuleText() const {
    return m_bOnlyAssignedUsers
               ? "Only allow assigned users to enter an event when the %DFLS_L% is in this state."
               : "Any user can enter an event when the %DFLS_L% is in this state.";
}

const char* CStateDefinition::GetMultiAssignRuleText() const {
    // Reading a record does not check the rule's range, so a value outside the three rules can
    // arrive here and gets the empty text.
    switch (m_nMultiAssignRule) {
        case kMultiAssignFirstResponse:
            return "Use the state of the event entered by the first user to respond.";
        case kMultiAssignWaitForAll:
            return "Use the event with the highest priority resulting state.  Wait for all "
                   "assigned users to respond.";
        case kMultiAssignTopPriority:
            return "Use the event with the highest priority resulting state.  Proceed as soon as "
                   "an event with the highest resulting state priority is entered.";
        default:
            return "";
    }
}

bool CWorkflowTextGuard::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, 4)) {
        return false;
    }
    // The length is only peeked at: the position is put back so that the string read that follows
    // finds its own length again.
    const int32_t at = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    buffer.SetPosition(at);
    // With the position back at the start, the 4 length bytes count as well: a length of 10 needs
    // 14 bytes. The sum is made in 64 bits because a length near the int32 maximum would overflow,
    // and a negative length is refused before it is used.
    return count >= 0 && buffer.CanHold(static_cast<int64_t>(count) + 4, 1);
}

// ---------------------------------------------------------------- id lists

static void SetIdAt(CAdvDynamicArray& list, ArrayIndexT index, int32_t id) {
    // The cast keeps all 32 bits, so a negative id keeps its bit pattern in the list's unsigned
    // items.
    list.SetItem(index, static_cast<uint32_t>(id));
}

static void AppendId(CAdvDynamicArray& list, int32_t id) {
    list.AppendItem(static_cast<uint32_t>(id));
}

bool CStatePriorityList::MoveUp(int32_t id) {
    ArrayIndexT at = FindValue(id);
    // Covers both refusals at once: 0 is an absent id and 1 is the first place, which has no
    // neighbour above.
    if (at <= 1) {
        return false;
    }
    Swap(at, at - 1);
    return true;
}

bool CStatePriorityList::MoveDown(int32_t id) {
    ArrayIndexT at = FindValue(id);
    // The last place is refused because the swap would reach one past the end. In {2, 1, 3},
    // moving 1 down gives {2, 3, 1}, while moving 3 down returns false.
    if (at == 0 || at >= GetCount()) {
        return false;
    }
    Swap(at, at + 1);
    return true;
}

// Does not merge duplicates: replacing 2 by 1 in {1, 2} leaves {1, 1}.
void ReplaceIdInList(CAdvDynamicArray& list, int32_t oldId, int32_t newId) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (list.GetValue(i) == oldId) {
            SetIdAt(list, i, newId);
        }
    }
}

// Takes out one occurrence per entry of the other list: {4, 5, 4} without {4} becomes {5, 4}, and
// naming 4 twice would remove both. The two lists must be different objects, since removing from
// the list being walked shifts the entries still to come and some would be missed.
void RemoveIdsOfList(CAdvDynamicArray& list, const CAdvDynamicArray& other) {
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        ArrayIndexT at = list.FindValue(other.GetValue(i));
        if (at) {
            // The arguments are a count and then a position.
            list.RemoveItems(1, at);
        }
    }
}

// Present ids keep their places and new ones go to the end, so an existing ranking is not
// disturbed: {2, 1} with {2, 3} added becomes {2, 1, 3}.
void AddMissingIdsOfList(CAdvDynamicArray& list, const CAdvDynamicArray& other) {
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        list.AddUnique(other.GetValue(i));
    }
}

// Makes no check for duplicates; a caller that needs each id once has to test first.
void AppendDefinitionId(CAdvDynamicArray& list, const CWorkflowDefinition* definition) {
    if (definition) {
        AppendId(list, definition->GetDefinitionID());
    }
}

// ---------------------------------------------------------------- states and events

// Checked against the fixed size first, so a cut record reads as refused.
template <class T>
static bool ReadRecord(T& record, CNBReqBuffer& buffer) {
    // The size test comes first, so a buffer too short for the fixed part changes no member. Cuts
    // further in, behind texts or lists of varying length, are left to the guards among the
    // members; when one of those refuses, the record may already be partly filled and should be
    // discarded.
    return buffer.CanHold(1, T::kMinWireBytes) && NBReadMembers(record, buffer);
}

template <class T>
static bool WriteSummary(const T& record, CNBReqBuffer& buffer) {
    // The writer is set up here because the usual path goes through Members, which always asks for
    // the full form and has no way to pass the summary flag.
    CNBArchiveWriter writer(buffer);
    // FormMembers is shared with the reader, so it cannot be const.
    const_cast<T&>(record).FormMembers(writer, true);
    return writer.Ok();
}

bool CStateDefinition::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    // Goes through the virtual full-form writer, so a derived record that overrides that one
    // changes both calls together.
    return WriteDefinitionToReqBuffer(buffer);
}
bool CStateDefinition::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadRecord(*this, buffer);
}
bool CStateDefinition::WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}
bool CStateDefinition::WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteSummary(*this, buffer);
}

bool CEventDefinition::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteDefinitionToReqBuffer(buffer);
}
bool CEventDefinition::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadRecord(*this, buffer);
}
bool CEventDefinition::WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}
bool CEventDefinition::WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteSummary(*this, buffer);
}

// The built-in event fields in table order; the first four are the basic ones.
static constexpr int32_t kEventFieldTable[] = {
    kEventFieldBy,       kEventFieldDate,  kEventFieldNotes,          kEventFieldResultingState,
    kEventFieldAssignTo, kEventFieldHours, kEventFieldReleaseVersion,
};
// Also the index where the optional fields begin, so moving entries across this border in the
// table changes which fields count as basic.
static constexpr int kBasicEventFields = 4;

// The end index is exclusive: 0 to 4 gives the basic fields and 4 to 7 the optional ones, with no
// overlap.
static void FillIds(CAdvDynamicArray& ids, int first, int end) {
    ids.RemoveAllItems();
    for (int i = first; i < end; ++i) {
        AppendId(ids, kEventFieldTable[i]);
    }
}

bool CEventDefinition::IsEventField(int32_t fieldId) const {
    for (int32_t id : kEventFieldTable) {
        if (id == fieldId) {
            return true;
        }
    }
    return false;
}

bool CEventDefinition::IsBasicEventField(int32_t fieldId) const {
    for (int i = 0; i < kBasicEventFields; ++i) {
        if (kEventFieldTable[i] == fieldId) {
            return true;
        }
    }
    return false;
}

void CEventDefinition::GetEventFieldIds(CAdvDynamicArray& ids) const {
    // The 7 is the table's length and has to change with it, as do the field counts returned by
    // the class.
    FillIds(ids, 0, 7);
}

void CEventDefinition::GetBasicEventFieldIds(CAdvDynamicArray& ids) const {
    FillIds(ids, 0, kBasicEventFields);
}

void CEventDefinition::GetOptionalEventFieldIds(CAdvDynamicArray& ids) const {
    FillIds(ids, kBasicEventFields, 7);
}

bool CEventDefinition::IsFieldInUse(int32_t kind, EFieldUse use) const {
    switch (kind) {
        case kEventFieldHours:
            return m_bTimeTracking;
        case kEventFieldResultingState:
            // A field choice is only worth offering with two or more results. An event with the
            // single result {2} is therefore not in use for this reading, yet it is for the event
            // dialog, where it does change the state.
            if (use == EFieldUse::kFieldChoice) {
                return m_resultingStates.GetCount() > 1;
            }
            if (m_resultingStates.GetCount() == 0) {
                return false;
            }
            // A lone 0 means no state change and does not count as a use. {0} gives false, while
            // {2} and {0, 2} give true.
            return !(m_resultingStates.GetCount() == 1 && m_resultingStates.GetValue(1) == 0);
        case kEventFieldAssignTo:
            // An event that clears the assignment has no user to pick, so it answers false just
            // like one without an effect.
            return m_nAssignmentEffect == kAssignEffectAssigns;
        case kEventFieldReleaseVersion:
            return m_bIncludeInReleaseNotes;
        // Reached by the user, date and notes fields as well as by ids outside the built-in table.
        default:
            return true;
    }
}

void CEventDefinition::ReplaceResultingState(int32_t oldId, int32_t newId) {
    ReplaceIdInList(m_resultingStates, oldId, newId);
}

void CEventDefinition::GetIconNameText(CNBString& text) const {
    // Decided by the picture's size, not its name, so a name left without a picture still reads as
    // not set.
    if (m_icon.GetSize() > 0) {
        text = m_icon.GetName();
    } else {
        text = "<not set>";
    }
}

void CEventDefinition::ClearIcon() {
    m_icon.Free();
    m_icon.SetName("");
}

// ---------------------------------------------------------------- transitions

bool CTransition::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteDefinitionToReqBuffer(buffer);
}

bool CTransition::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadRecord(*this, buffer);
}

bool CTransition::WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CTransition::WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteDefinitionToReqBuffer(buffer);
}

void CTransition::AddAllowedEvent(const CEventDefinition* event) {
    AppendDefinitionId(m_allowedEvents, event);
}

void CTransition::AddPriorityState(const CStateDefinition* state) {
    AppendDefinitionId(m_priorities, state);
}

// Leaves the priorities as they are, even when no remaining event leads to one of the states
// ranked there; bringing them in line is up to the caller.
bool CTransition::RemoveAllowedEvent(const CEventDefinition* event) {
    if (!event) {
        return false;
    }
    // Searches by the same id that AddAllowedEvent stores, so events that still have a temporary
    // id are found too.
    ArrayIndexT at = m_allowedEvents.FindValue(event->GetDefinitionID());
    if (!at) {
        return false;
    }
    m_allowedEvents.RemoveItems(1, at);
    return true;
}

void CTransition::ReplaceStateId(int32_t oldId, int32_t newId) {
    if (m_nStateId == oldId) {
        m_nStateId = newId;
    }
    // A transition can rank its own state, because an event without a state change leads back to
    // it. Both places must therefore change together, or the ranking would keep naming the old id.
    ReplaceIdInList(m_priorities, oldId, newId);
}

void CTransition::ReplaceEventId(int32_t oldId, int32_t newId) {
    ReplaceIdInList(m_allowedEvents, oldId, newId);
}

// The state id and the default flag stay, so the entry still belongs to its state but allows
// nothing.
void CTransition::ClearLists() {
    m_allowedEvents.RemoveAllItems();
    m_priorities.RemoveAllItems();
}

// ---------------------------------------------------------------- definition lists

int32_t CWorkflowDefinitionList::CompareValues(ListValue a, ListValue b) const {
    auto* first = reinterpret_cast<const COrderedItemWithDBRecordID*>(a);
    auto* second = reinterpret_cast<const COrderedItemWithDBRecordID*>(b);
    if (!first || !second) {
        // A null sorts before a real element, and two nulls are equal.
        return (first != nullptr) - (second != nullptr);
    }
    // As an unsigned number an order of -1 becomes 4294967295 and sorts last. The values are
    // compared instead of subtracted, since a difference could wrap and give the wrong sign.
    uint32_t x = static_cast<uint32_t>(first->GetOrder());
    uint32_t y = static_cast<uint32_t>(second->GetOrder());
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Record type and count; a message that ends before them is cut, not empty.
static constexpr int32_t kListHeadBytes = 8;

bool CWorkflowDefinitionList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    RemoveAll();
    if (!buffer.CanHold(1, kListHeadBytes)) {
        return false;
    }
    // Stored before the loop because CreateDefinition stamps the list's record type on each new
    // element.
    m_nRecordType = buffer.ReadLong();
    int32_t count = buffer.ReadLong();
    // Checked before memory is reserved, so a huge count in a short message costs no allocation.
    // For states, at 28 bytes or more each, a count of 3 needs at least 84 remaining bytes.
    if (count == -1 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CWorkflowDefinition> item = CreateDefinition();
        // Until the release below, the smart pointer owns the element, so one that fails to read
        // or append is deleted on return.
        if (!item || !item->ReadMembersFromReqBuffer(buffer) ||
            !AppendItem(reinterpret_cast<ListValue>(item.get()))) {
            // The rest of the message is out of step; keep nothing of it.
            RemoveAll();
            return false;
        }
        item.release();
    }
    return true;
}

bool CWorkflowDefinitionList::WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRecordType);
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // The write stands before the && so that it still runs after an earlier failure; swapping
        // the two would skip the remaining elements while the count already written promises them.
        ok = GetRecordAt<CWorkflowDefinition>(i)->WriteDefinitionToReqBuffer(buffer) && ok;
    }
    return ok;
}

bool CWorkflowDefinitionList::WriteSummariesToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRecordType);
    // Must use the same test as the loop below, because the reader takes exactly this many
    // records. With five elements of which three are active, it writes 3 and then three summaries.
    buffer.WriteLong(CountActiveItems(*this));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        auto* item = GetRecordAt<CWorkflowDefinition>(i);
        if (item->IsActive()) {
            ok = item->WriteSummaryToReqBuffer(buffer) && ok;
        }
    }
    return ok;
}

CWorkflowDefinition* CWorkflowDefinitionList::GetDefinitionAt(int32_t index) const {
    // The lower bound is tested first, so the cast to unsigned never sees a negative index.
    if (index < 1 || static_cast<uint32_t>(index) > GetCount()) {
        return nullptr;
    }
    return GetRecordAt<CWorkflowDefinition>(static_cast<ArrayIndexT>(index));
}

CWorkflowDefinition* CWorkflowDefinitionList::FindDefinitionByName(const char* name) const {
    if (!name) {
        return nullptr;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        auto* item = GetRecordAt<CWorkflowDefinition>(i);
        // Deleted elements match here, whereas IsDefinitionNameUnique passes over them; a hit does
        // not prove that the name is taken.
        if (item->GetName() == name) {
            return item;
        }
    }
    return nullptr;
}

CWorkflowDefinition* CWorkflowDefinitionList::FindDefinition(int32_t id) const {
    return static_cast<CWorkflowDefinition*>(FindByRecordId(id));
}

// Takes the definition over in any case: when the insertion fails it is destroyed with the
// parameter, so a raw pointer kept by the caller is valid only after a true result.
bool CWorkflowDefinitionList::AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition,
                                                bool renumber, bool atItsOrder) {
    if (!definition) {
        return false;
    }
    CWorkflowDefinition* item = definition.get();
    if (atItsOrder) {
        if (!InsertAtOrder(item, item->GetOrder(), false)) {
            return false;
        }
    } else if (!AppendItem(reinterpret_cast<ListValue>(item))) {
        return false;
    }
    definition.release();
    // Inserting an element of order 2 in front of an existing 2 leaves both with that order.
    // ForEachStateByOrder asks for one state per order and would then miss one of them, so callers
    // that skip this step must renumber later.
    if (renumber) {
        Renumber();
    }
    return true;
}

bool IsDefinitionNameUnique(const CWorkflowDefinitionList& list,
                            const CWorkflowDefinition* definition) {
    if (!definition) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        auto* other = list.GetRecordAt<CWorkflowDefinition>(i);
        // An element with the same key counts as the same definition, so an edited copy does not
        // clash with its own original in the list.
        if (other != definition && !other->IsDeleted() && other->GetKey() != definition->GetKey() &&
            other->GetName() == definition->GetName()) {
            return false;
        }
    }
    return true;
}

int32_t CountActiveItems(const CWorkflowDefinitionList& list) {
    int32_t active = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        active += list.GetRecordAt<CWorkflowDefinition>(i)->IsActive() ? 1 : 0;
    }
    return active;
}

// ---------------------------------------------------------------- state list fills

static void AppendStateEntry(CNBDropdownData& dropdown, int32_t id, const CStateDefinition& state,
                             bool showAttribute) {
    // Works on a copy, as the attribute text must not end up in the state's stored name.
    CNBString text(state.GetName());
    if (showAttribute) {
        text += " <";
        // An attribute that is neither open nor closed has an empty name, so a state called Fixed
        // would show as "Fixed <>".
        text += GetStateAttributeName(state.GetStateAttribute());
        text += ">";
    }
    dropdown.AppendItemString(id, &text);
}

static bool Listed(const CAdvDynamicArray* ids, int32_t id) {
    // A missing list counts as an empty one, which lets callers pass null for no ids.
    return ids && ids->FindValue(id) != 0;
}

// The live state of each order 1..count, skipping orders without one.
template <class Fn>
static void ForEachStateByOrder(const CStateDefinitionList& list, Fn fn) {
    // Relies on orders that run from 1 to the count without gaps: of three states with orders 1, 2
    // and 5, the last is not visited.
    for (int32_t order = 1; order <= static_cast<int32_t>(list.GetCount()); ++order) {
        if (auto* state = static_cast<CStateDefinition*>(list.FindByOrder(order))) {
            fn(*state);
        }
    }
}

void CStateDefinitionList::FillDropdown(CNBDropdownData& dropdown, bool activeOnly,
                                        int32_t keptId) const {
    ForEachStateByOrder(*this, [&](const CStateDefinition& state) {
        // The kept id lets a form go on showing the state it already holds after that state was
        // made inactive.
        if (!activeOnly || state.IsActive() || state.GetKey() == keptId) {
            AppendStateEntry(dropdown, state.GetRecordID(), state, false);
        }
    });
}

void CStateDefinitionList::FillDropdownFromList(CNBDropdownData& dropdown, bool activeOnly,
                                                const CAdvDynamicArray* ids, bool onlyListed,
                                                bool showAttribute) const {
    // The id list has two opposite meanings. With states 1, 2, 3 and ids {3, 1}, onlyListed gives
    // 3 and then 1, while without it the ids are exclusions and only 2 is left. Without a list,
    // all live states qualify.
    if (ids && onlyListed) {
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            int32_t id = ids->GetValue(i);
            CStateDefinition* state = FindState(id);
            if (state && !state->IsDeleted() && (!activeOnly || state->IsActive())) {
                AppendStateEntry(dropdown, id, *state, showAttribute);
            }
        }
        // Needed because the loop below would treat the same ids as exclusions.
        return;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        auto* state = GetRecordAt<CStateDefinition>(i);
        if (state->IsDeleted() || (activeOnly && !state->IsActive()) ||
            Listed(ids, state->GetDefinitionID())) {
            continue;
        }
        AppendStateEntry(dropdown, state->GetDefinitionID(), *state, showAttribute);
    }
}

void CStateDefinitionList::FillDropdownActiveOrListed(CNBDropdownData& dropdown, bool activeOnly,
                                                      const CAdvDynamicArray* ids) const {
    ForEachStateByOrder(*this, [&](const CStateDefinition& state) {
        // Here the ids add inactive states to the active ones. With activeOnly off, every state
        // passes and the list has no effect.
        if (!activeOnly || state.IsActive() || Listed(ids, state.GetRecordID())) {
            AppendStateEntry(dropdown, state.GetRecordID(), state, false);
        }
    });
}

void CStateDefinitionList::AppendListedStates(CNBDropdownData& dropdown,
                                              const CAdvDynamicArray& ids,
                                              int32_t attribute) const {
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        CStateDefinition* state = FindState(ids.GetValue(i));
        // The given attribute is the one to leave out: passing closed appends only listed states
        // that are not closed. An id listed twice gives two entries.
        if (state && !state->IsDeleted() && state->IsActive() &&
            state->GetStateAttribute() != attribute) {
            AppendStateEntry(dropdown, state->GetRecordID(), *state, false);
        }
    }
}

void CStateDefinitionList::FillListbox(CNBListboxData& listbox, const CAdvDynamicArray* checkedIds,
                                       bool activeOnly, const CAdvDynamicArray* ids,
                                       bool onlyListed, bool showAttribute) const {
    auto add = [&](int32_t id, const CStateDefinition& state) {
        CNBString text(state.GetName());
        if (showAttribute) {
            text += " <";
            text += GetStateAttributeName(state.GetStateAttribute());
            text += ">";
        }
        listbox.AddTextItem(id, Listed(checkedIds, id) ? 1 : 0, &text);
    };
    if (ids && onlyListed) {
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            int32_t id = ids->GetValue(i);
            CStateDefinition* state = FindState(id);
            // Being checked does not help in this mode: with activeOnly, a listed but inactive
            // state is left out even when its id is in checkedIds.
            if (state && !state->IsDeleted() && (!activeOnly || state->IsActive())) {
                add(id, *state);
            }
        }
        return;
    }
    ForEachStateByOrder(*this, [&](const CStateDefinition& state) {
        int32_t id = state.GetRecordID();
        // Exclusion comes before the check marks, so a state in both lists gets no row.
        if (Listed(ids, state.GetDefinitionID())) {
            return;
        }
        // Keeps a selected state visible after it became inactive: with activeOnly and checkedIds
        // {3}, an inactive state 3 still gets its row, checked.
        if (!activeOnly || state.IsActive() || Listed(checkedIds, id)) {
            add(id, state);
        }
    });
}

// ---------------------------------------------------------------- event list

void CEventDefinitionList::FillDropdownFromList(CNBDropdownData& dropdown, bool activeOnly,
                                                const CAdvDynamicArray* ids, bool onlyListed,
                                                bool withInformational) const {
    // Shared by both loops below so that the listed and the unlisted mode filter alike.
    auto wanted = [&](const CEventDefinition& event) {
        return !event.IsDeleted() && (!activeOnly || event.IsActive()) &&
               (withInformational || !event.IsInformational());
    };
    if (ids && onlyListed) {
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            int32_t id = ids->GetValue(i);
            CEventDefinition* event = FindEvent(id);
            if (event && wanted(*event)) {
                dropdown.AppendItemString(id, &event->GetName());
            }
        }
        return;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        auto* event = GetRecordAt<CEventDefinition>(i);
        if (wanted(*event) && !Listed(ids, event->GetDefinitionID())) {
            dropdown.AppendItemString(event->GetDefinitionID(), &event->GetName());
        }
    }
}

// Adds to the output without emptying it, so results can be gathered over several calls. With
// events 4, 6 and 5 leading to {2}, {0} and {2, 3}, and 0 replaced by 1, unique gives {2, 1, 3};
// without unique it is {2, 1, 2, 3}.
void CEventDefinitionList::CollectResultingStates(const CAdvDynamicArray& eventIds,
                                                  CAdvDynamicArray& output, bool unique,
                                                  bool skipOne, int32_t skippedId, bool replaceZero,
                                                  int32_t replacementId) const {
    for (ArrayIndexT i = 1; i <= eventIds.GetCount(); ++i) {
        int32_t eventId = eventIds.GetValue(i);
        if (skipOne && eventId == skippedId) {
            continue;
        }
        CEventDefinition* event = FindEvent(eventId);
        if (!event || event->IsInformational()) {
            continue;
        }
        const CResultingStatesList& states = event->GetResultingStates();
        for (ArrayIndexT s = 1; s <= states.GetCount(); ++s) {
            int32_t id = states.GetValue(s);
            // Replaced before the duplicate test, so a 0 and an explicit mention of the same state
            // end up as one entry.
            if (replaceZero && id == 0) {
                id = replacementId;
            }
            if (unique) {
                output.AddUnique(id);
            } else {
                AppendId(output, id);
            }
        }
    }
}

// ---------------------------------------------------------------- transition list

std::unique_ptr<CTransition> CTransitionList::CreateDefinition() const {
    auto transition = std::make_unique<CTransition>();
    transition->SetRecordType(m_nRecordType);
    return transition;
}

bool CTransitionList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, kListHeadBytes)) {
        return false;
    }
    m_nRecordType = buffer.ReadLong();
    int32_t count = buffer.ReadLong();
    if (count == -1 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        return false;
    }
    // Marks where this read begins, so that a failure can be undone without touching the
    // transitions held before.
    const uint32_t held = GetCount();
    Reserve(held + static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CTransition> item = CreateDefinition();
        if (!item || !item->ReadMembersFromReqBuffer(buffer) || !AddTransition(std::move(item))) {
            // Drop what this read added; the rest of the message is out of step.
            while (GetCount() > held) {
                delete GetItemAt(GetCount());
                RemoveItems(1, GetCount());
            }
            return false;
        }
    }
    return true;
}

bool CTransitionList::WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRecordType);
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        ok = GetRecordAt<CTransition>(i)->WriteDefinitionToReqBuffer(buffer) && ok;
    }
    return ok;
}

// A missing state list or an id without a state counts as inactive, so such transitions stay out
// of summaries.
static bool IsStateActiveIn(const CStateDefinitionList* states, int32_t stateId) {
    CStateDefinition* state = states ? states->FindState(stateId) : nullptr;
    return state && state->IsActive();
}

bool CTransitionList::WriteSummariesToReqBuffer(CNBReqBuffer& buffer,
                                                const CStateDefinitionList* states) const {
    buffer.WriteLong(m_nRecordType);
    // Count and loop both rest on IsStateActiveIn and so agree. Without a state list the count is
    // 0 and the loop writes nothing, which still reads as a valid empty list.
    buffer.WriteLong(states ? CountTransitionsOfActiveStates(*this, *states) : 0);
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        auto* transition = GetRecordAt<CTransition>(i);
        if (IsStateActiveIn(states, transition->GetStateId())) {
            ok = transition->WriteSummaryToReqBuffer(buffer) && ok;
        }
    }
    return ok;
}

bool CTransitionList::AddTransition(std::unique_ptr<CTransition> transition) {
    if (!transition || !AppendItem(reinterpret_cast<ListValue>(transition.get()))) {
        return false;
    }
    // The list holds the pointer from here on; releasing before a successful append would leak a
    // refused transition.
    transition.release();
    return true;
}

CTransition* CTransitionList::GetTransitionAt(int32_t index) const {
    if (index < 1 || static_cast<uint32_t>(index) > GetCount()) {
        return nullptr;
    }
    return GetRecordAt<CTransition>(static_cast<ArrayIndexT>(index));
}

// AddTransition does not stop a second entry for the same state; if there is one, only the earlier
// is found here.
CTransition* FindTransitionOfState(const CTransitionList& transitions, int32_t stateId) {
    for (ArrayIndexT i = 1; i <= transitions.GetCount(); ++i) {
        auto* transition = transitions.GetRecordAt<CTransition>(i);
        if (transition->GetStateId() == stateId) {
            return transition;
        }
    }
    return nullptr;
}

int32_t CountTransitionsOfActiveStates(const CTransitionList& transitions,
                                       const CStateDefinitionList& states) {
    int32_t count = 0;
    for (ArrayIndexT i = 1; i <= transitions.GetCount(); ++i) {
        // Counts transitions, not states: two entries of one active state add 2, matching the two
        // records the summary writes.
        count += IsStateActiveIn(&states, transitions.GetRecordAt<CTransition>(i)->GetStateId());
    }
    return count;
}
