// Keeping each transition's resulting-state priorities in step with the
// events it allows. In every id list the transition's own state stands in
// for 0 (no state change), so an event that stays ranks its own state.

#include "model/workflow/workflow.h"

namespace {

void RemoveAllOccurrences(CAdvDynamicArray& list, int32_t id) {
    for (ArrayIndexT at = list.FindValue(id); at != 0; at = list.FindValue(id)) {
        list.RemoveItems(1, at);
    }
}

void AppendMissing(CAdvDynamicArray& list, int32_t id) {
    if (!list.FindValue(id)) {
        list.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
}

}  // namespace

bool CWorkflow::ChangeAllowedEvents(CTransition* transition, const CAdvDynamicArray& eventIds,
                                    bool add) {
    if (!transition || !m_pEvents) {
        return false;
    }
    const int32_t own = transition->GetStateId();
    CWorkflowIdList reached;
    m_pEvents->CollectResultingStates(eventIds, reached, true, false, 0, true, own);
    CStateAllowedEventList& allowed = transition->GetAllowedEvents();
    CStatePriorityList& priorities = transition->GetPriorities();
    if (add) {
        for (ArrayIndexT i = 1; i <= eventIds.GetCount(); ++i) {
            AppendMissing(allowed, eventIds.GetValue(i));
        }
        AddPriorityStates(transition, reached);
        return true;
    }
    RemoveIdsOfList(allowed, eventIds);
    CWorkflowIdList stillReached;
    m_pEvents->CollectResultingStates(allowed, stillReached, true, false, 0, true, own);
    for (ArrayIndexT i = 1; i <= reached.GetCount(); ++i) {
        const int32_t id = reached.GetValue(i);
        if (!stillReached.FindValue(id)) {
            RemoveAllOccurrences(priorities, id);
        }
    }
    return true;
}

void CWorkflow::AddPriorityStates(CTransition* transition, const CAdvDynamicArray& stateIds) const {
    if (!transition) {
        return;
    }
    const int32_t own = transition->GetStateId();
    for (ArrayIndexT i = 1; i <= stateIds.GetCount(); ++i) {
        const int32_t id = stateIds.GetValue(i);
        AppendMissing(transition->GetPriorities(), id == 0 ? own : id);
    }
}

bool CWorkflow::SyncPrioritiesForEvent(const CEventDefinition* event) {
    if (!event) {
        return false;
    }
    if (!m_pTransitions || !m_pEvents) {
        return true;
    }
    const int32_t key = event->GetDefinitionID();
    for (ArrayIndexT i = 1; i <= m_pTransitions->GetCount(); ++i) {
        CTransition* transition = m_pTransitions->GetTransitionAt(static_cast<int32_t>(i));
        if (!transition || transition->IsDeleted() ||
            !transition->GetAllowedEvents().FindValue(key)) {
            continue;
        }
        if (event->IsInformational()) {
            // Informational events are allowed everywhere without a transition.
            RemoveAllOccurrences(transition->GetAllowedEvents(), key);
        }
        // The event's resulting states may have changed: keep only what the
        // allowed events still reach.
        CWorkflowIdList reached;
        m_pEvents->CollectResultingStates(transition->GetAllowedEvents(), reached, true, false, 0,
                                          true, transition->GetStateId());
        CStatePriorityList& priorities = transition->GetPriorities();
        for (ArrayIndexT at = priorities.GetCount(); at >= 1; --at) {
            if (!reached.FindValue(priorities.GetValue(at))) {
                priorities.RemoveItems(1, at);
            }
        }
        if (!event->IsInformational()) {
            AddPriorityStates(transition, event->GetResultingStates());
        }
    }
    return true;
}
