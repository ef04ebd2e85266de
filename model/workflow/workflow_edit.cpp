/*
 * Holds the editable form of a workflow: records can be added, changed, deleted or deactivated in
 * memory and sent through a request buffer before they have database ids. New records are keyed by
 * negative temporary ids that the state and event lists hand out, and the lists carry their
 * counters on the wire so numbering continues on the other side. The workflow object keeps states,
 * events and transitions consistent by clearing references before it removes their target. After a
 * save, the replace methods swap old ids for new ones wherever they are referenced.
 */
#include "model/workflow/workflow_edit.h"

#include <climits>
#include <unordered_map>
#include <utility>

#include "common/req_buffer.h"

namespace {

constexpr const char* kEditInvalidObjectText = "The object was invalid.";
constexpr const char* kNotAddedText =
    "The object was not added to the workflow.  There may be internal corruption.";
// The int16 temporary ids are used up; saving gives the new records their
// real ids and starts the temporary ids again.
constexpr const char* kNoTemporaryIdText =
    "No more records can be added to the workflow until it is saved.";
constexpr const char* kResetRefusedText =
    "You can only clear the workflow object if there are no defects in the project.";
constexpr const char* kContinueTail = "\r\nDo you want to continue?";

// Checks for the smallest possible record before any member is read, so a short buffer is refused
// up front.
template <class T>
bool ReadEditRecord(T& record, CNBReqBuffer& buffer) {
    return buffer.CanHold(1, T::kMinWireBytes) && NBReadMembers(record, buffer);
}

// The temporary id a list hands out; a stored record keeps its id.
template <class List>
bool CanTakeTemporaryId(const List& list, const CItemWithDBRecordId& record) {
    // INT16_MIN marks the end of the range and is never handed out. The last usable id is -32767;
    // using it moves the counter to -32768, and the next new record is refused.
    return !record.IsNew() || list.GetNextTemporaryId() != INT16_MIN;
}

// A new record takes the list's next temporary id, which then moves on;
// plain records and adds past the last id are refused.
template <class Edit, class List, class Add>
bool AddTakingTemporaryId(const List& list, int16_t& nextId,
                          std::unique_ptr<CWorkflowDefinition> definition, Add add) {
    auto* editable = dynamic_cast<Edit*>(definition.get());
    if (!editable || !CanTakeTemporaryId(list, *editable)) {
        return false;
    }
    // Read before the move, because the record may be gone once the add has failed.
    const bool takesId = editable->IsNew();
    if (takesId) {
        // Set before the add, so the record already has its final key when it enters the list.
        editable->SetTemporaryId(nextId);
    }
    if (!add(std::move(definition))) {
        return false;
    }
    if (takesId) {
        // Moves only after a successful add, so a refused record uses up no id. With the counter
        // at -5, the record gets -5 and the next one will get -6.
        --nextId;
    }
    return true;
}

// The int16 next temporary id behind a list; a value that is not a
// temporary id would give new records the keys of stored ones.
bool ReadNextTemporaryId(CNBReqBuffer& buffer, int16_t& next) {
    // One element of two bytes, the size of the short read below.
    if (!buffer.CanHold(1, 2)) {
        return false;
    }
    next = buffer.ReadShort();
    return next < 0;
}

template <class Record>
void AppendNames(CNBString& message, const char* heading, const std::vector<Record*>& records,
                 const char* tail) {
    // The heading replaces whatever the message held; the names and the tail are then appended to
    // it.
    message = heading;
    for (const Record* record : records) {
        message += record->GetName();
        message += "\r\n";
    }
    message += tail;
}

}  // namespace

const char* GetInformationalEventNotice() {
    return "By changing this event to informational it can now be entered from any state.\r\n  "
           "Click \"OK\" to proceed with save or \"Cancel\" to continue editing the event.";
}

// ---------------------------------------------------------------- records

int32_t CStateDefinitionEditObj::GetKey() const {
    // Temporary ids are negative, so a new record can be told from a stored one by its key.
    // Transitions and resulting state lists refer to states by this key, not by the record id.
    return IsNew() ? static_cast<int32_t>(m_nTemporaryId) : GetRecordID();
}
bool CStateDefinitionEditObj::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    // Both write methods produce the same bytes, and ReadEditRecord reads them back member by
    // member.
    return WriteDefinitionToReqBuffer(buffer);
}
bool CStateDefinitionEditObj::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadEditRecord(*this, buffer);
}
bool CStateDefinitionEditObj::WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

int32_t CEventDefinitionEditObj::GetKey() const {
    // An event's fields are owned under this key, so a change of key has to be passed on to them,
    // as AddEvent does.
    return IsNew() ? static_cast<int32_t>(m_nTemporaryId) : GetRecordID();
}
bool CEventDefinitionEditObj::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteDefinitionToReqBuffer(buffer);
}
bool CEventDefinitionEditObj::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadEditRecord(*this, buffer);
}
bool CEventDefinitionEditObj::WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

// ---------------------------------------------------------------- lists

bool CStateDefinitionListEditObj::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The records come first and the counter follows them, so the counter is read only after the
    // base class has succeeded. If either part fails, the list is emptied and no half-read records
    // remain.
    if (!CStateDefinitionList::ReadFromReqBuffer(buffer) ||
        !ReadNextTemporaryId(buffer, m_nNextTemporaryId)) {
        RemoveAll();
        return false;
    }
    return true;
}

bool CStateDefinitionListEditObj::WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const {
    bool ok = CStateDefinitionList::WriteDefinitionsToReqBuffer(buffer);
    // The counter has to stay behind the records, where ReadFromReqBuffer expects it. It is
    // written even when the base class reports a failure, and the return value carries that
    // failure to the caller.
    buffer.WriteShort(m_nNextTemporaryId);
    return ok;
}

bool CStateDefinitionListEditObj::AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition,
                                                    bool renumber, bool atItsOrder) {
    // The counter is passed by reference so that the helper can advance it. The lambda names the
    // base class explicitly; an unqualified call would come back to this override and never end.
    return AddTakingTemporaryId<CStateDefinitionEditObj>(
        *this, m_nNextTemporaryId, std::move(definition),
        [&](std::unique_ptr<CWorkflowDefinition> owned) {
            return CStateDefinitionList::AddDefinitionItem(std::move(owned), renumber, atItsOrder);
        });
}

CStateDefinitionEditObj* CStateDefinitionListEditObj::AddStateFromValues(
    const char* name, const char* description, bool active, int32_t order, int16_t attribute,
    bool onlyAssignedUsers, int16_t multiAssignRule) {
    std::unique_ptr<CWorkflowDefinition> created = CreateDefinition();
    // The cast comes before the release: if the created record has another type, the first pointer
    // still owns it and frees it.
    auto* state = dynamic_cast<CStateDefinitionEditObj*>(created.get());
    if (!state) {
        return nullptr;
    }
    // Ownership moves from the general pointer to one of the type that AddDefinition takes, with
    // nothing in between that could return early.
    created.release();
    std::unique_ptr<CStateDefinition> owned(state);
    state->SetName(name ? name : "");
    state->SetDescription(description ? description : "");
    state->SetActive(active);
    state->SetOrder(order);
    state->SetStateAttribute(attribute);
    state->SetOnlyAssignedUsers(onlyAssignedUsers);
    state->SetMultiAssignRule(multiAssignRule);
    // The list owns the record from here on, and the caller gets a plain pointer to it. After a
    // failed add the record may be freed, so null is returned instead.
    return AddDefinition(std::move(owned), false, false) ? state : nullptr;
}

CStateDefinitionEditObj* CStateDefinitionListEditObj::GetEditAt(int32_t index) const {
    // A null record passes through the cast as null, and so does a record that is not of the edit
    // type, so callers need one check for both.
    return dynamic_cast<CStateDefinitionEditObj*>(GetDefinitionAt(index));
}

CStateDefinitionEditObj* CStateDefinitionListEditObj::FindEditState(int32_t id) const {
    return dynamic_cast<CStateDefinitionEditObj*>(FindState(id));
}

bool CEventDefinitionListEditObj::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Same layout as the state list, but with a counter of its own. A new event and a new state
    // can therefore both have the key -3, and an id means nothing without knowing which list it
    // belongs to.
    if (!CEventDefinitionList::ReadFromReqBuffer(buffer) ||
        !ReadNextTemporaryId(buffer, m_nNextTemporaryId)) {
        RemoveAll();
        return false;
    }
    return true;
}

bool CEventDefinitionListEditObj::WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const {
    bool ok = CEventDefinitionList::WriteDefinitionsToReqBuffer(buffer);
    // Written after the events for the same reason as in the state list: the reader takes it from
    // there.
    buffer.WriteShort(m_nNextTemporaryId);
    return ok;
}

bool CEventDefinitionListEditObj::AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition,
                                                    bool renumber, bool atItsOrder) {
    // The edit type given here makes the helper refuse plain event records, just as the state list
    // refuses plain states.
    return AddTakingTemporaryId<CEventDefinitionEditObj>(
        *this, m_nNextTemporaryId, std::move(definition),
        [&](std::unique_ptr<CWorkflowDefinition> owned) {
            return CEventDefinitionList::AddDefinitionItem(std::move(owned), renumber, atItsOrder);
        });
}

CEventDefinitionEditObj* CEventDefinitionListEditObj::AddEventFromValues(
    const char* name, const char* description, bool active, int32_t order, bool informational,
    bool allowAttachments, bool timeTracking, int16_t timeTrackingOption, int16_t assignmentEffect,
    const char* quickLinkIconPath, bool includeInReleaseNotes) {
    std::unique_ptr<CWorkflowDefinition> created = CreateDefinition();
    auto* event = dynamic_cast<CEventDefinitionEditObj*>(created.get());
    if (!event) {
        return nullptr;
    }
    // As with states, the record changes owner only after the cast has proved its type.
    created.release();
    std::unique_ptr<CEventDefinition> owned(event);
    // Plain sets: the fields are created below from the final values.
    event->CWorkflowDefinition::SetName(name ? name : "");
    event->SetDescription(description ? description : "");
    event->SetActive(active);
    event->SetOrder(order);
    event->SetInformational(informational);
    event->SetAllowAttachments(allowAttachments);
    event->SetTimeTracking(timeTracking);
    event->SetTimeTrackingOption(timeTrackingOption);
    event->SetAssignmentEffect(assignmentEffect);
    event->SetQuickLinkIconPath(quickLinkIconPath ? quickLinkIconPath : "");
    event->SetIncludeInReleaseNotes(includeInReleaseNotes);
    // Leaves before any fields are created, since the event may no longer exist after a failed
    // add.
    if (!AddDefinition(std::move(owned), false, false)) {
        return nullptr;
    }
    // After the add, so the fields are owned by the temporary id.
    event->CreateEventFields();
    return event;
}

CEventDefinitionEditObj* CEventDefinitionListEditObj::GetEditAt(int32_t index) const {
    return dynamic_cast<CEventDefinitionEditObj*>(GetDefinitionAt(index));
}

CEventDefinitionEditObj* CEventDefinitionListEditObj::FindEditEvent(int32_t id) const {
    return dynamic_cast<CEventDefinitionEditObj*>(FindEvent(id));
}

std::unique_ptr<CTransition> CTransitionListEditObj::CreateDefinition() const {
    // Makes the list create edit transitions in place of plain ones, tagged with the list's own
    // record type.
    auto transition = std::make_unique<CTransitionEditObj>();
    transition->SetRecordType(m_nRecordType);
    return transition;
}

CTransitionEditObj* CTransitionListEditObj::AddNewTransition(int32_t stateId, bool isDefault) {
    auto transition = std::make_unique<CTransitionEditObj>();
    transition->SetRecordType(m_nRecordType);
    transition->SetStateId(stateId);
    transition->SetDefault(isDefault);
    // Taken before the move empties the unique pointer; it is returned only if the list accepted
    // the transition.
    CTransitionEditObj* raw = transition.get();
    return AddTransition(std::move(transition)) ? raw : nullptr;
}

// ---------------------------------------------------------------- workflow: wire form

bool CWorkflowEditObj::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The base class reads the three lists first and the item count follows them. A failure at the
    // count empties the lists again, so a refused buffer leaves no partly loaded workflow.
    if (!CWorkflow::ReadMembersFromReqBuffer(buffer)) {
        return false;
    }
    if (!buffer.CanHold(1, 4)) {
        EmptyLists();
        return false;
    }
    m_nItemCount = buffer.ReadLong();
    if (m_nItemCount < 0) {
        // A negative count would let a reset through on a project with items.
        m_nItemCount = 0;
        EmptyLists();
        return false;
    }
    return true;
}

bool CWorkflowEditObj::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    bool ok = CWorkflow::WriteMembersToReqBuffer(buffer);
    // Last on the wire, to match the reading order. ResetToDefaultState depends on this number on
    // the receiving side.
    buffer.WriteLong(m_nItemCount);
    return ok;
}

bool CWorkflowEditObj::ValidateEvent(const CEventDefinition* event, CNBString& message) const {
    // The general rules run first and supply the message if they fail. Field checks follow for
    // editable events only; a plain event has passed once the base class accepts it. AddEvent and
    // UpdateEvent both come through here.
    if (!CWorkflow::ValidateEvent(event, message)) {
        return false;
    }
    auto* editable = dynamic_cast<const CEventDefinitionEditObj*>(event);
    return !editable || ValidateEventFields(editable, message);
}

// ---------------------------------------------------------------- workflow: changes

bool CWorkflowEditObj::AddState(std::unique_ptr<CStateDefinitionEditObj>& state, bool renumber,
                                CNBString* message, bool atItsOrder) {
    // The message is optional. Without one the text goes into a local string, so the code below
    // can write it without asking each time.
    CNBString local;
    CNBString& text = message ? *message : local;
    // Refusals up to the release further down leave the record with the caller, who can correct it
    // and try again. This is why the pointer is passed by reference.
    if (!ValidateState(state.get(), text)) {
        return false;
    }
    CStateDefinitionListEditObj* states = GetStateEditList();
    CTransitionListEditObj* transitions = GetTransitionEditList();
    if (!states || !transitions) {
        text = kNotAddedText;
        return false;
    }
    // Deleted states do not count. With kMaxStates live states one more is refused, while deleting
    // one makes room again.
    if (states->CountLiveItems() + 1 > kMaxStates) {
        text = "The maximum number of states that can be added is ";
        text.AppendInt(kMaxStates);
        text += ".";
        return false;
    }
    // The list makes the same check, but asking here gives the user the specific reason and leaves
    // the caller's record untouched.
    if (!CanTakeTemporaryId(*states, *state)) {
        text = kNoTemporaryIdText;
        return false;
    }
    // Kept because the release empties the caller's pointer, and the key is needed after the add.
    CStateDefinitionEditObj* added = state.get();
    if (!states->AddDefinition(std::unique_ptr<CStateDefinition>(state.release()), renumber,
                               atItsOrder)) {
        text = kNotAddedText;
        return false;
    }
    // Each added state gets a transition of its own, empty at first and not the default. The key
    // is read only now because the add may have just assigned the temporary id.
    if (!transitions->AddNewTransition(added->GetKey(), false)) {
        text = kNotAddedText;
        return false;
    }
    return true;
}

// The unnamed parameter is ignored: events are always added with renumbering on. Otherwise the
// steps match AddState, except that no transition is created.
bool CWorkflowEditObj::AddEvent(std::unique_ptr<CEventDefinitionEditObj>& event, bool,
                                CNBString* message, bool atItsOrder) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!ValidateEvent(event.get(), text)) {
        return false;
    }
    CEventDefinitionListEditObj* events = GetEventEditList();
    if (!events) {
        text = kNotAddedText;
        return false;
    }
    // Counts live events only, in the same way as the limit on states.
    if (events->CountLiveItems() + 1 > kMaxEvents) {
        text = "The maximum number of events that can be added is ";
        text.AppendInt(kMaxEvents);
        text += ".";
        return false;
    }
    if (!CanTakeTemporaryId(*events, *event)) {
        text = kNoTemporaryIdText;
        return false;
    }
    CEventDefinitionEditObj* added = event.get();
    // The event may arrive with fields already owned under its current key, and the add can change
    // that key.
    const int32_t oldKey = added->GetKey();
    if (!events->AddDefinition(std::unique_ptr<CEventDefinition>(event.release()), true,
                               atItsOrder)) {
        text = kNotAddedText;
        return false;
    }
    // Moves the fields to the new key. An event that arrives with key -1 while the counter stands
    // at -7 leaves with -7, and its fields would otherwise still point at -1. A stored event keeps
    // its key and skips this.
    if (added->GetKey() != oldKey) {
        added->ReplaceFieldOwner(oldKey, added->GetKey());
    }
    return true;
}

bool CWorkflowEditObj::UpdateEvent(const CEventDefinition* event, CNBString* message) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!event) {
        text = kEditInvalidObjectText;
        return false;
    }
    // Nothing is copied or stored here: the result only says whether the event, as it stands,
    // passes validation.
    return ValidateEvent(event, text);
}

bool CWorkflowEditObj::UpdateState(const CStateDefinition* state, CNBString* message) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!state) {
        text = kEditInvalidObjectText;
        return false;
    }
    // A check only, like UpdateEvent.
    return ValidateState(state, text);
}

bool CWorkflowEditObj::DeleteState(CStateDefinition* state, CNBString* message) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!state || !m_pStates || !m_pTransitions) {
        text = kEditInvalidObjectText;
        return false;
    }
    // The check comes before the first change, so a refused delete leaves events and transitions
    // as they were.
    if (!CanDeleteState(state, &text)) {
        return false;
    }
    // References go first and the state last, so no event or transition still names the state when
    // it is deleted. The key is taken once and used for both searches.
    const int32_t key = state->GetKey();
    RemoveStateFromResultingStates(key);
    CItemWithDBRecordId* transition = FindTransitionOfState(*m_pTransitions, key);
    if (transition) {
        m_pTransitions->DeleteItem(&transition);
    }
    // DeleteItem takes the address of a base class pointer, which the parameter cannot provide
    // with its derived type.
    CItemWithDBRecordId* item = state;
    return m_pStates->DeleteItem(&item);
}

bool CWorkflowEditObj::DeleteEvent(CEventDefinition* event, CNBString* message) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!event || !m_pEvents) {
        text = kEditInvalidObjectText;
        return false;
    }
    if (!CanDeleteEvent(event, &text)) {
        return false;
    }
    // Has to run before the delete, because it looks the event up in the list before it touches
    // any transition.
    RemoveEventFromTransitions(event->GetKey());
    CItemWithDBRecordId* item = event;
    return m_pEvents->DeleteItem(&item);
}

bool CWorkflowEditObj::DeactivateState(CStateDefinition* state, CNBString* message) {
    CNBString local;
    CNBString& text = message ? *message : local;
    if (!state) {
        text = kEditInvalidObjectText;
        return false;
    }
    if (!CanDeactivateState(state, &text)) {
        return false;
    }
    // Events stop leading to the state, but its own transition stays in place. This is the
    // difference from DeleteState, which removes that transition too.
    RemoveStateFromResultingStates(state->GetKey());
    state->SetActive(false);
    return true;
}

bool CWorkflowEditObj::DeactivateEvent(CEventDefinition* event, CNBString* message) {
    if (!event) {
        if (message) {
            *message = kEditInvalidObjectText;
        }
        return false;
    }
    // The transitions keep the event and ignore it while it is inactive.
    event->SetActive(false);
    return true;
}

bool CWorkflowEditObj::ResetToDefaultState(CNBString* message) {
    // Checked before anything is touched: items in the project may still use the states that a
    // reset would delete.
    if (m_nItemCount > 0) {
        if (message) {
            *message = kResetRefusedText;
        }
        return false;
    }
    if (!m_pStates || !m_pEvents || !m_pTransitions) {
        if (message) {
            *message = kEditInvalidObjectText;
        }
        return false;
    }
    // All events go, including those allowed from the default state; that state's transition lists
    // are cleared further down to match.
    m_pEvents->DeleteAllItems();
    const int32_t defaultId = GetDefaultStateID();
    // Deleting renumbers and re-sorts the list, so the states are taken first.
    std::vector<CStateDefinition*> states;
    for (int32_t i = static_cast<int32_t>(m_pStates->GetCount()); i >= 1; --i) {
        CStateDefinition* state = m_pStates->GetAt(i);
        // Already deleted states are left out, so they are not deleted a second time.
        if (state && !state->IsDeleted()) {
            states.push_back(state);
        }
    }
    for (CStateDefinition* state : states) {
        const int32_t key = state->GetKey();
        CTransition* transition = FindTransitionOfState(*m_pTransitions, key);
        // The default state survives, but its transition loses its lists. With states 10, 20 and
        // 30 and default 20, states 10 and 30 are deleted together with their transitions. Without
        // a default (id 0) no state is kept.
        if (defaultId != 0 && key == defaultId) {
            if (transition) {
                transition->ClearLists();
            }
            continue;
        }
        if (transition) {
            CItemWithDBRecordId* item = transition;
            m_pTransitions->DeleteItem(&item);
        }
        CItemWithDBRecordId* item = state;
        // The qualified call goes straight to the base list's delete and bypasses the state list's
        // own version; renumbering is done once after the loop.
        m_pStates->CItemWithDBRecordIdList::DeleteItem(&item);
    }
    m_pStates->Renumber();
    return true;
}

// ---------------------------------------------------------------- workflow: queries

int32_t CWorkflowEditObj::GetEventsLeadingToState(int32_t stateId,
                                                  std::vector<CEventDefinition*>& events) const {
    // Matches are appended and the return value is the size of the whole vector, so it counts this
    // search alone only if the vector arrives empty. Inactive events are included; only deleted
    // ones are left out.
    if (m_pEvents) {
        for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
            CEventDefinition* event = m_pEvents->GetAt(i);
            if (event && !event->IsDeleted() && event->GetResultingStates().FindValue(stateId)) {
                events.push_back(event);
            }
        }
    }
    return static_cast<int32_t>(events.size());
}

int32_t CWorkflowEditObj::GetStatesAllowingEvent(int32_t eventId,
                                                 std::vector<CStateDefinition*>& states) const {
    // Transitions hold the allowed events, so the search runs over them and maps each match back
    // to its state. A transition whose state is not found adds nothing. As above, the vector
    // should arrive empty for the count to be right.
    if (m_pTransitions) {
        for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
            CTransition* transition = m_pTransitions->GetTransitionAt(static_cast<int32_t>(i));
            if (!transition || transition->IsDeleted() ||
                !transition->GetAllowedEvents().FindValue(eventId)) {
                continue;
            }
            if (CStateDefinition* state = FindStateDefinition(transition->GetStateId())) {
                states.push_back(state);
            }
        }
    }
    return static_cast<int32_t>(states.size());
}

int32_t CWorkflowEditObj::RemoveStateFromResultingStates(int32_t stateId) {
    int32_t changed = 0;
    // Returns the number of events changed. Removing state 4 turns {4, 3} into {3}, while removing
    // state 2 from {2} leaves {0}, the entry for an event that keeps the state.
    if (!m_pEvents) {
        return 0;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
        CEventDefinition* event = m_pEvents->GetAt(i);
        if (!event || event->IsDeleted()) {
            continue;
        }
        CResultingStatesList& states = event->GetResultingStates();
        // Positions start at 1, so 0 is free to mean that the state was not found.
        ArrayIndexT at = states.FindValue(stateId);
        if (!at) {
            continue;
        }
        states.RemoveItems(1, at);
        if (states.GetCount() == 0) {
            // No state change rather than an event that leads nowhere.
            states.AppendItem(0);
        }
        ++changed;
    }
    return changed;
}

int32_t CWorkflowEditObj::RemoveEventFromTransitions(int32_t eventId) {
    // An id that matches no event changes nothing, so the event must still be in the list when
    // this is called.
    if (!m_pTransitions || !FindEventDefinition(eventId)) {
        return 0;
    }
    int32_t removed = 0;
    for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
        CTransition* transition = m_pTransitions->GetTransitionAt(static_cast<int32_t>(i));
        if (!transition || transition->IsDeleted()) {
            continue;
        }
        CStateAllowedEventList& allowed = transition->GetAllowedEvents();
        // The position is declared inside the condition; 0 means that this transition does not
        // allow the event.
        if (ArrayIndexT at = allowed.FindValue(eventId)) {
            allowed.RemoveItems(1, at);
            ++removed;
        }
    }
    return removed;
}

// ---------------------------------------------------------------- confirmation texts

bool CWorkflowEditObj::ConfirmDeleteState(CNBString& message, const CStateDefinition* state) const {
    // True means there is a question to put to the user. False means that no event would be
    // affected, or that there is no state, and the message is then left as it was. Nothing is
    // deleted here; the caller follows up with DeleteState.
    std::vector<CEventDefinition*> events;
    if (!state || GetEventsLeadingToState(state->GetKey(), events) == 0) {
        return false;
    }
    AppendNames(message,
                "Deleting the selected state removes it from the resulting state list of the "
                "following event(s):\r\n\r\n",
                events, kContinueTail);
    return true;
}

bool CWorkflowEditObj::ConfirmDeactivateState(CNBString& message,
                                              const CStateDefinition* state) const {
    // Runs the same search as for a delete, because DeactivateState removes the state from the
    // same resulting lists.
    std::vector<CEventDefinition*> events;
    if (!state || GetEventsLeadingToState(state->GetKey(), events) == 0) {
        return false;
    }
    AppendNames(message,
                "Deactivating the selected state removes it from the resulting state list of the "
                "following event(s):\r\n\r\n",
                events, kContinueTail);
    return true;
}

bool CWorkflowEditObj::ConfirmDeleteEvent(CNBString& message, const CEventDefinition* event) const {
    // The affected records are states this time: those whose transitions allow the event and would
    // lose it.
    std::vector<CStateDefinition*> states;
    if (!event || GetStatesAllowingEvent(event->GetKey(), states) == 0) {
        return false;
    }
    AppendNames(message,
                "Deleting the selected event removes it from the following state "
                "transition(s):\r\n\r\n",
                states, kContinueTail);
    return true;
}

bool CWorkflowEditObj::ConfirmDeactivateEvent(CNBString& message,
                                              const CEventDefinition* event) const {
    // Uses the same search as for a delete but a tail of its own, because the transitions keep a
    // deactivated event and the user should know that.
    std::vector<CStateDefinition*> states;
    if (!event || GetStatesAllowingEvent(event->GetKey(), states) == 0) {
        return false;
    }
    AppendNames(message,
                "The event is associated with the following state(s) through "
                "transition(s):\r\n\r\n",
                states,
                "\r\nIf you deactivate the event, it will remain in the transition list for "
                "these states but will be ignored.\r\nDo you want to continue?");
    return true;
}

// ---------------------------------------------------------------- after saving

void CWorkflowEditObj::LoadEventFields(const CNBFieldDefinitionList& projectFields) {
    if (!m_pEvents) {
        return;
    }
    // An event loads only definitions it owns: grouped by owner once, in list
    // order, each event looks at its own instead of the whole project's list.
    std::unordered_map<int32_t, CNBFieldDefinitionList> byOwner;
    for (ArrayIndexT i = 1; i <= projectFields.GetCount(); ++i) {
        CNBFieldDefinition* definition = projectFields.GetDefinitionAt(i);
        if (definition == nullptr) {
            continue;
        }
        // The index operator creates an empty group the first time an owner appears, so no
        // separate insert is needed.
        CNBFieldDefinitionList& owned = byOwner[definition->GetEntityRID()];
        // The group only borrows the definitions, which still belong to the project's list. If it
        // owned them, destroying the map would delete them.
        owned.m_bOwnsItems = false;
        // The list stores plain values, so the pointer is cast to fit.
        owned.AppendItem(reinterpret_cast<ListValue>(definition));
    }
    // Events without definitions are given this empty list, so LoadFields runs for them as well.
    const CNBFieldDefinitionList none;
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
        if (auto* event = dynamic_cast<CEventDefinitionEditObj*>(m_pEvents->GetAt(i))) {
            // Groups are keyed by the owner id stored in each definition, so an event finds its
            // own only if its definition id equals that value.
            const auto found = byOwner.find(event->GetDefinitionID());
            event->LoadFields(found != byOwner.end() ? found->second : none);
        }
    }
}

void CWorkflowEditObj::ReplaceStateIdEverywhere(int32_t oldId, int32_t newId) {
    // State ids are held in two places, the events' resulting states and the transitions, and both
    // must change together. If a state saved under -3 becomes 57, an entry left at -3 would no
    // longer lead to it.
    if (m_pEvents) {
        for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
            m_pEvents->GetAt(i)->ReplaceResultingState(oldId, newId);
        }
    }
    if (m_pTransitions) {
        for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
            m_pTransitions->GetTransitionAt(static_cast<int32_t>(i))->ReplaceStateId(oldId, newId);
        }
    }
}

void CWorkflowEditObj::ReplaceEventIdEverywhere(int32_t oldId, int32_t newId) {
    // Only transitions refer to events by id, so a single list needs the new value.
    if (m_pTransitions) {
        for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
            m_pTransitions->GetTransitionAt(static_cast<int32_t>(i))->ReplaceEventId(oldId, newId);
        }
    }
}

// ---------------------------------------------------------------- members

void CWorkflowEditObj::SetFieldDefinitions(std::unique_ptr<CNBFieldDefinitionList> definitions) {
    m_pOwnedFieldDefinitions = std::move(definitions);
    // Read back from the owner, because the parameter is empty after the move. The plain pointer
    // is what both setters keep current, whoever owns the list.
    m_pFieldDefinitions = m_pOwnedFieldDefinitions.get();
}

void CWorkflowEditObj::SetBorrowedFieldDefinitions(const CNBFieldDefinitionList* definitions) {
    // Passing in the list that is already owned keeps it alive. With any other pointer, null
    // included, the owned list is freed here, and the plain pointer is then set so that it does
    // not refer to the freed one.
    if (definitions != m_pOwnedFieldDefinitions.get()) {
        m_pOwnedFieldDefinitions.reset();
    }
    m_pFieldDefinitions = definitions;
}

CStateDefinitionListEditObj* CWorkflowEditObj::GetStateEditList() const {
    // Gives null both when the list is missing and when it is of the plain type. AddState and
    // AddEvent test for this and refuse to add, since only edit lists hand out temporary ids.
    return dynamic_cast<CStateDefinitionListEditObj*>(m_pStates.get());
}

CEventDefinitionListEditObj* CWorkflowEditObj::GetEventEditList() const {
    return dynamic_cast<CEventDefinitionListEditObj*>(m_pEvents.get());
}

CTransitionListEditObj* CWorkflowEditObj::GetTransitionEditList() const {
    // Needed because AddNewTransition belongs to the edit list; AddState fetches it before it adds
    // the state, so a missing list is noticed while nothing has changed yet.
    return dynamic_cast<CTransitionListEditObj*>(m_pTransitions.get());
}
