/*
 * Offers a builder that owns one CDefectWorkflow and fills it through State, Event and Transition,
 * plus state and event types whose usage answers come from public members. Each builder method
 * sets up an object, moves it into the matching list and returns a raw pointer for later changes.
 * The workflow keeps ownership, so these pointers must not outlive the builder.
 */
#pragma once
// Builds small issue workflows by hand for the workflow tests.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "model/workflow/defect_workflow.h"

// A state or event whose in-use marks a test sets, as editing copies would.
class CTestInUseState : public CDefectStateDefinition {
public:
    bool HasItemsInState() const override { return m_bItems; }
    bool IsUsedInHistory() const override { return m_bHistory; }
    bool m_bItems = false;
    bool m_bHistory = false;
};

// With the mark set, CanDeleteEvent refuses the event.
class CTestInUseEvent : public CDefectEventDefinition {
public:
    bool IsUsedInHistory() const override { return m_bHistory; }
    bool m_bHistory = false;
};

template <class Ids = std::initializer_list<int32_t>>
void AppendIds(CAdvDynamicArray& list, const Ids& ids) {
    for (int32_t id : ids) {
        // Going through uint32_t keeps the 32-bit pattern of a negative ID: -1 becomes 4294967295
        // and is not sign-extended if ListValue is wider.
        list.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
}

class CWorkflowBuilder {
public:
    // Pass CTestInUseState as T to get back a pointer on which the usage marks can be set.
    template <class T = CDefectStateDefinition>
    T* State(int32_t id, const char* name, int16_t attribute = kStateAttributeOpen,
             bool active = true) {
        auto state = std::make_unique<T>();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetStateAttribute(attribute);
        state->SetActive(active);
        T* raw = state.get();
        m_workflow.GetStateList()->AddDefinition(std::move(state), true, false);
        return raw;
    }

    template <class T = CDefectEventDefinition>
    T* Event(int32_t id, const char* name, std::initializer_list<int32_t> resulting,
             int16_t effect = kAssignEffectNone) {
        auto event = std::make_unique<T>();
        event->SetRecordID(id);
        event->SetName(name);
        event->SetAssignmentEffect(effect);
        AppendIds(event->GetResultingStates(), resulting);
        T* raw = event.get();
        m_workflow.GetEventList()->AddDefinition(std::move(event), true, false);
        return raw;
    }

    CTransition* Transition(int32_t stateId, std::initializer_list<int32_t> events,
                            bool isDefault = false) {
        auto transition = std::make_unique<CTransition>();
        // Keeps record IDs apart from state IDs: state 3 gets transition 1003.
        transition->SetRecordID(1000 + stateId);
        transition->SetStateId(stateId);
        transition->SetDefault(isDefault);
        AppendIds(transition->GetAllowedEvents(), events);
        CTransition* raw = transition.get();
        m_workflow.GetTransitionList()->AddTransition(std::move(transition));
        return raw;
    }

    // Hands out the builder's own workflow, not a copy, so changes made through it show up in
    // later builder calls.
    CDefectWorkflow& Workflow() { return m_workflow; }

private:
    CDefectWorkflow m_workflow;
};
