/*
 * Writes a workflow's states, events and transitions to a request buffer and reads them back,
 * answers questions that join the three lists by id, and fills pop-ups from them. The transition
 * of a state is the link between the lists: it holds the ids of the events allowed there and the
 * ranking of resulting states, and those ids are resolved through the state and event lists. The
 * lists must have been created before a read can succeed; with a list missing, lookups give null,
 * 0 or false. List positions start at 1, so a search result of 0 means "not found", while a state
 * id of 0 means "no state change".
 */
#include "model/workflow/workflow.h"

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"

// The list pointers start out null and stay so until the concrete kind creates the lists, which is
// why the methods below test them before use.
CWorkflow::CWorkflow() = default;

CWorkflow::~CWorkflow() = default;

bool CWorkflow::CopyTo(CWorkflow* target) const {
    if (!target || target == this || target->IsEditable() != IsEditable()) {
        return false;
    }
    // The block is written in full before the target is touched, so a failed write leaves the
    // target as it was. A failed read does not: by then its old contents are gone.
    CNBReqBuffer buffer;
    if (!WriteMembersToReqBuffer(buffer)) {
        return false;
    }
    // Writing leaves the buffer at its end; the read has to start again at the record type.
    buffer.RewindToBody();
    // The transition list appends, so the target starts empty.
    target->EmptyLists();
    return target->ReadMembersFromReqBuffer(buffer);
}

bool CWorkflow::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Taken over even when a list is refused afterwards, since EmptyLists clears the lists and not
    // the record type.
    m_nRecordType = buffer.ReadLong();
    // A list refused leaves the rest of the message out of step, so a cut
    // workflow is refused whole rather than taken in part.
    bool ok = m_pStates && m_pStates->ReadFromReqBuffer(buffer) && m_pEvents &&
              m_pEvents->ReadFromReqBuffer(buffer) && m_pTransitions &&
              m_pTransitions->ReadFromReqBuffer(buffer);
    // The chain above stops at the first missing or refused list, so the lists before it may
    // already hold records; these are dropped here.
    if (!ok) {
        EmptyLists();
    }
    return ok;
}

// Each list through write; a missing one goes as the record type and the
// count -1, which readers refuse.
template <class List, class Write>
static bool WriteWorkflowList(const List* list, int32_t recordType, CNBReqBuffer& buffer,
                              Write write) {
    if (!list) {
        buffer.WriteLong(recordType);
        buffer.WriteLong(-1);
        return false;
    }
    return write(*list);
}

bool CWorkflow::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRecordType);
    // Generic, so that one lambda serves three unrelated list types through the method name they
    // share.
    auto full = [&](const auto& list) { return list.WriteDefinitionsToReqBuffer(buffer); };
    bool ok = WriteWorkflowList(m_pStates.get(), m_nRecordType, buffer, full);
    // The write stands to the left of && so that it runs even after an earlier list has failed.
    // With ok first, the list would be skipped and the block would lack one of its three parts.
    ok = WriteWorkflowList(m_pEvents.get(), m_nRecordType, buffer, full) && ok;
    return WriteWorkflowList(m_pTransitions.get(), m_nRecordType, buffer, full) && ok;
}

bool CWorkflow::WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRecordType);
    auto summary = [&](const auto& list) { return list.WriteSummariesToReqBuffer(buffer); };
    bool ok = WriteWorkflowList(m_pStates.get(), m_nRecordType, buffer, summary);
    ok = WriteWorkflowList(m_pEvents.get(), m_nRecordType, buffer, summary) && ok;
    // Transitions get a lambda of their own because their summary also needs the state list, to
    // leave out those of inactive states. That pointer may be null here.
    return WriteWorkflowList(m_pTransitions.get(), m_nRecordType, buffer,
                             [&](const CTransitionList& list) {
                                 return list.WriteSummariesToReqBuffer(buffer, m_pStates.get());
                             }) &&
           ok;
}

// Empties the lists but keeps the list objects, so the workflow can be read into again without
// creating them anew.
void CWorkflow::EmptyLists() {
    if (m_pStates) {
        m_pStates->RemoveAll();
    }
    if (m_pEvents) {
        m_pEvents->RemoveAll();
    }
    if (m_pTransitions) {
        m_pTransitions->RemoveAll();
    }
}

// ---------------------------------------------------------------- lookups

CStateDefinition* CWorkflow::FindStateDefinition(int32_t stateId) const {
    return m_pStates ? m_pStates->FindState(stateId) : nullptr;
}

CEventDefinition* CWorkflow::FindEventDefinition(int32_t eventId) const {
    return m_pEvents ? m_pEvents->FindEvent(eventId) : nullptr;
}

CStateDefinition* CWorkflow::FindStateByName(const char* name) const {
    if (!m_pStates || !name) {
        return nullptr;
    }
    for (ArrayIndexT i = 1; i <= m_pStates->GetCount(); ++i) {
        auto* state = m_pStates->GetRecordAt<CStateDefinition>(i);
        // Deleted records stay in the list and still count towards GetCount, so each walk over the
        // records has to pass over them itself.
        if (!state->IsDeleted() && state->GetName() == name) {
            return state;
        }
    }
    return nullptr;
}

CTransition* CWorkflow::FindTransitionsFromState(int32_t stateId) const {
    return m_pTransitions ? FindTransitionOfState(*m_pTransitions, stateId) : nullptr;
}

CTransition* CWorkflow::FindDefaultTransition() const {
    if (!m_pTransitions) {
        return nullptr;
    }
    for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
        auto* transition = m_pTransitions->GetRecordAt<CTransition>(i);
        if (!transition->IsDeleted() && transition->IsDefault()) {
            return transition;
        }
    }
    return nullptr;
}

int32_t CWorkflow::GetDefaultStateID() const {
    CTransition* transition = FindDefaultTransition();
    return transition ? transition->GetStateId() : 0;
}

bool CWorkflow::SetDefaultState(int32_t stateId) {
    if (!m_pTransitions) {
        return false;
    }
    CTransition* target = nullptr;
    if (stateId != 0) {
        target = FindTransitionOfState(*m_pTransitions, stateId);
        // Checked before anything changes, so a failed call keeps the old default.
        if (!target) {
            return false;
        }
        if (target == FindDefaultTransition()) {
            return true;
        }
    }
    // Every flag, so that at most one transition ever carries it.
    for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
        // Deleted transitions are cleared too, although FindDefaultTransition would skip them.
        m_pTransitions->GetRecordAt<CTransition>(i)->SetDefault(false);
    }
    if (target) {
        target->SetDefault(true);
    }
    return true;
}

void CWorkflow::ClearDefaultState() {
    // The result can be ignored: with id 0 the call fails only when there is no transition list,
    // and then there is no flag to clear.
    SetDefaultState(0);
}

CStateAllowedEventList* CWorkflow::GetAllowedEvents(int32_t stateId) const {
    CTransition* transition = FindTransitionsFromState(stateId);
    // Points into the transition itself and is no copy, so a change made through it changes the
    // workflow.
    return transition ? &transition->GetAllowedEvents() : nullptr;
}

bool CWorkflow::IsEventAllowedInState(int32_t eventId, int32_t stateId, bool userIsAssigned) const {
    CEventDefinition* event = FindEventDefinition(eventId);
    // Tested before the state is looked up, so an informational event passes even for a state id
    // that does not exist.
    if (event && event->IsInformational()) {
        return true;
    }
    CStateDefinition* state = FindStateDefinition(stateId);
    CTransition* transition = FindTransitionsFromState(stateId);
    // A null event gets past the test above and is turned away here.
    if (!event || !state || !transition || !transition->GetAllowedEvents().FindValue(eventId)) {
        return false;
    }
    if (state->IsOnlyAssignedUsers()) {
        return userIsAssigned;
    }
    return true;
}

// Compares positions, where a smaller one ranks higher. With priorities {7, 4}, comparing 7 with 4
// gives positions 1 and 2 and so 1; comparing 4 with an unlisted 9 gives 2 and 0 and so -1. Two
// unlisted states both have 0 and tie.
int32_t CWorkflow::CompareStatePriority(int32_t stateId, int32_t firstId, int32_t secondId) const {
    CTransition* transition = FindTransitionsFromState(stateId);
    if (!transition) {
        return 0;
    }
    const CStatePriorityList& priorities = transition->GetPriorities();
    ArrayIndexT first = priorities.FindValue(firstId);
    ArrayIndexT second = priorities.FindValue(secondId);
    if (first < second) {
        return 1;
    }
    return first > second ? -1 : 0;
}

bool CWorkflow::IsTopPriorityState(int32_t stateId, int32_t candidateId) const {
    CTransition* transition = FindTransitionsFromState(stateId);
    // An unlisted candidate has position 0 and is not top, even though CompareStatePriority ranks
    // it ahead of the listed ones.
    return transition && transition->GetPriorities().FindValue(candidateId) == 1;
}

bool CWorkflow::IsEventInAnyTransition(const CEventDefinition* event) const {
    if (!event || !m_pTransitions) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
        auto* transition = m_pTransitions->GetRecordAt<CTransition>(i);
        // Matched by key and not by address, so a separate copy of the event gives the same
        // answer.
        if (!transition->IsDeleted() && transition->GetAllowedEvents().FindValue(event->GetKey())) {
            return true;
        }
    }
    return false;
}

void CWorkflow::GetEventName(CNBString& text, int32_t eventId) const {
    CEventDefinition* event = FindEventDefinition(eventId);
    text = event ? event->GetName().GetText() : "Unknown Event";
}

void CWorkflow::GetStateName(CNBString& text, int32_t stateId) const {
    if (stateId == 0) {
        text = "<No State Change>";
        return;
    }
    CStateDefinition* state = FindStateDefinition(stateId);
    text = state ? state->GetName().GetText() : "Unknown State";
}

bool CWorkflow::IsEventAllowedForLinkRestriction(const CEventDefinition* event,
                                                 int32_t restriction) const {
    if (!event) {
        return false;
    }
    if (restriction == 0) {
        return true;
    }
    if (restriction != 1 && restriction != 2) {
        return false;
    }
    // One suitable result is enough. With restriction 1 and resulting states 5 (attribute 1) and 6
    // (attribute 2), state 5 is passed over and state 6 allows the event. Ids without a state are
    // ignored, and an empty list refuses.
    const CResultingStatesList& states = event->GetResultingStates();
    for (ArrayIndexT i = 1; i <= states.GetCount(); ++i) {
        int32_t id = states.GetValue(i);
        if (id == 0) {
            return true;
        }
        CStateDefinition* state = FindStateDefinition(id);
        if (state && state->GetStateAttribute() != restriction) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- pop-up fillers

void CWorkflow::FillActiveStateDropdown(CNBDropdownData& dropdown, bool addNoStateChange) const {
    if (m_pStates) {
        m_pStates->FillDropdownFromList(dropdown, true, nullptr, false, false);
    }
    if (addNoStateChange) {
        // Inserted after the states but at position 1, so it still ends up in front of them.
        dropdown.InsertItem(1, 0, "<No State Change>");
    }
}

void CWorkflow::FillStateDropdown(CNBDropdownData& dropdown, const CEventDefinition* event,
                                  bool addNotSet, bool addDoNotChange) const {
    // The dropdown is not emptied first, so the entries join whatever the caller has put there.
    // The negative ids keep both choices apart from 0, which is a real answer.
    if (addDoNotChange) {
        dropdown.InsertItem(-1, -1, "<Do Not Change>");
    }
    if (addNotSet) {
        dropdown.InsertItem(-1, -2, "<not set>");
    }
    if (!event) {
        return;
    }
    if (event->GetResultingStates().FindValue(0)) {
        dropdown.InsertItem(-1, 0, "<No State Change>");
    }
    if (m_pStates) {
        m_pStates->FillDropdownFromList(dropdown, true, &event->GetResultingStates(), true, false);
    }
}

int32_t CWorkflow::BuildResultingStateChoices(CNBDropdownData& dropdown,
                                              const CEventDefinition* event,
                                              int32_t restriction) const {
    FillStateDropdown(dropdown, nullptr, true, false);
    // Counted after "<not set>" is in, so the subtraction at the end leaves out that entry and
    // anything the dropdown held before. Starting empty, this is 1; with "<No State Change>" and
    // two states added the count is 4 and the answer 3.
    const int32_t notSet = dropdown.GetCount();
    if (event == nullptr) {
        return 0;
    }
    if (event->GetResultingStates().FindValue(0)) {
        dropdown.InsertItem(-1, 0, "<No State Change>");
    }
    // No state has attribute 0, so any other code leaves every state in.
    const int32_t leftOut =
        restriction == kStateAttributeOpen || restriction == kStateAttributeClosed ? restriction
                                                                                   : 0;
    if (m_pStates) {
        m_pStates->AppendListedStates(dropdown, event->GetResultingStates(), leftOut);
    }
    return dropdown.GetCount() - notSet;
}

void CWorkflow::FillTimeTrackingFieldDropdown(CNBDropdownData& dropdown,
                                              const CHVLookup* lookup) const {
    if (!m_pEvents || !lookup) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pEvents->GetCount(); ++i) {
        auto* event = m_pEvents->GetRecordAt<CEventDefinition>(i);
        if (event->IsDeleted() || !event->IsActive() || !event->IsTimeTracking()) {
            continue;
        }
        // The event id fills the upper half and the field number the lower: event 5 gives 5 *
        // 65536 + 4 = 327684. The same key finds the field and becomes the entry's id.
        int32_t key = MakeFieldKey(event->GetRecordID(), kEventFieldHours);
        const CNBFieldDefinition* field =
            lookup->FindFieldDefinitionByKey(kWorkflowRecordTypeDefect, key);
        if (!field) {
            continue;
        }
        // The macros are replaced in this local string, so the field definition keeps its
        // unexpanded label.
        CNBString text(field->GetShortName());
        lookup->ReplaceLabelMacros(text);
        dropdown.AppendItemString(key, &text);
    }
}

// An event that assigns without changing the state.
static bool AssignsInPlace(const CEventDefinition* event) {
    if (!event || !event->IsActive() || event->GetAssignmentEffect() != kAssignEffectAssigns) {
        return false;
    }
    const CResultingStatesList& states = event->GetResultingStates();
    // The single entry must be 0. An event listing {0, 5} may also move the item, so it does not
    // count.
    return states.GetCount() == 1 && states.GetValue(1) == 0;
}

void CWorkflow::FillAssignmentStates(CNBDropdownData& dropdown) const {
    dropdown.RemoveAll();
    if (!m_pStates) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pStates->GetCount(); ++i) {
        auto* state = m_pStates->GetRecordAt<CStateDefinition>(i);
        if (state->IsDeleted() || !state->IsActive()) {
            continue;
        }
        const CStateAllowedEventList* allowed = GetAllowedEvents(state->GetKey());
        // The second test keeps a state id that occurs twice in the list from being offered twice.
        if (!allowed || dropdown.FindIndexById(state->GetKey())) {
            continue;
        }
        for (ArrayIndexT e = 1; e <= allowed->GetCount(); ++e) {
            if (AssignsInPlace(FindEventDefinition(allowed->GetValue(e)))) {
                dropdown.AppendItemString(state->GetKey(), &state->GetName());
                // One such event qualifies the state; going on would append it again for each
                // further match.
                break;
            }
        }
    }
}

void CWorkflow::FillAssignmentEvents(CNBDropdownData& dropdown, int32_t stateId) const {
    dropdown.RemoveAll();
    const CStateAllowedEventList* allowed = GetAllowedEvents(stateId);
    if (!allowed) {
        return;
    }
    for (ArrayIndexT i = 1; i <= allowed->GetCount(); ++i) {
        CEventDefinition* event = FindEventDefinition(allowed->GetValue(i));
        // Wider than AssignsInPlace, as the resulting states are not looked at: an assigning event
        // that also changes the state is offered here.
        if (event && event->IsActive() && event->GetAssignmentEffect() == kAssignEffectAssigns) {
            dropdown.AppendItemString(event->GetKey(), &event->GetName());
        }
    }
}
