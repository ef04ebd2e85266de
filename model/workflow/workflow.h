#pragma once
// CWorkflow: the workflow of one record type. It owns one state list, one
// event list and one transition list, travels as one block, and answers the
// questions asked while items are edited: the start state, whether an event
// may be entered in a state, where an event leads, how resulting states rank
// when several assigned users respond, and what states and events are called.
//
// The concrete kind (CDefectWorkflow for issues) creates the lists. The
// checks and warnings are declared here and defined with the validation.
//
//     CDefectWorkflow workflow;
//     workflow.ReadMembersFromReqBuffer(buffer);   // false: refuse the message
//     if (!workflow.IsEventAllowedInState(eventId, stateId, userIsAssigned)) ...

#include <cstdint>
#include <memory>

#include "model/workflow/workflow_records.h"

class CAdvDynamicArray;
class CHVLookup;
class CNBDropdownData;
class CNBReqBuffer;
class CNBString;
class CNBStringList;

class CWorkflow {
public:
    CWorkflow();
    virtual ~CWorkflow();
    CWorkflow(const CWorkflow&) = delete;
    CWorkflow& operator=(const CWorkflow&) = delete;

    // Creates the three lists of the concrete kind, stamped with the record
    // type; false when one could not be made (those made stay).
    virtual bool CreateLists() = 0;
    // Editing copies carry extra members, so copies go only between equal kinds.
    virtual bool IsEditable() const { return false; }

    // Through the full form into a fresh target of the same kind (emptied
    // first). False for null, for a target of the other kind, or a refused read.
    virtual bool CopyTo(CWorkflow* target) const;
    // int32 record type, then the state, event and transition lists; reads
    // the full and the summary form. Read only into an empty workflow. False,
    // with the lists emptied, when any list is refused.
    virtual bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    // int32 record type, then each list in full form.
    virtual bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // Active states and events without descriptions or icons, and the
    // transitions of active states.
    virtual bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const;
    void EmptyLists();

    // ---- checks and warnings (defined with the validation)
    virtual bool ValidateState(const CStateDefinition* state, CNBString& message) const;
    virtual bool ValidateEvent(const CEventDefinition* event, CNBString& message) const;
    virtual bool ValidateStates(CNBString& message) const;
    // True when there is no warning.
    virtual bool CheckWorkflow(CNBString& message) const;
    virtual bool FindOrphanedStates(CNBStringList& treeList, CNBStringList& orphanList) const;
    virtual bool FindOrphanedEvents(CNBStringList& names) const;
    virtual bool FindOpenEndedStates(CNBStringList& names) const;
    virtual bool FindAssignOnlyStatesReachedByNonAssignment(CNBStringList& names) const;
    bool IsResultingStateOfActiveEvent(int32_t stateId) const;
    int32_t GetAllowedEventCount(int32_t stateId) const;
    bool IsReachedByNonAssignmentEvent(int32_t stateId) const;
    int32_t GetStatesWithItems(CAdvDynamicArray& ids) const;
    bool FindStrandedStates(CNBStringList& names) const;
    // The message may be null.
    bool CanDeleteState(const CStateDefinition* state, CNBString* message) const;
    bool CanDeactivateState(const CStateDefinition* state, CNBString* message) const;
    bool CanDeleteEvent(const CEventDefinition* event, CNBString* message) const;

    // ---- lookups; ids are matched with GetKey
    CStateDefinition* FindStateDefinition(int32_t stateId) const;
    CEventDefinition* FindEventDefinition(int32_t eventId) const;
    // The first live state with exactly that name.
    CStateDefinition* FindStateByName(const char* name) const;
    CTransition* FindTransitionsFromState(int32_t stateId) const;
    // The first live transition with the default flag.
    CTransition* FindDefaultTransition() const;
    // 0 when there is none.
    int32_t GetDefaultStateID() const;
    // Moves the default flag to the state's transition; id 0 clears it. False,
    // with the old default kept, when the state has no transition.
    bool SetDefaultState(int32_t stateId);
    // No transition carries the default flag afterwards.
    void ClearDefaultState();
    // Null when the state has no transition.
    CStateAllowedEventList* GetAllowedEvents(int32_t stateId) const;
    // Informational events are allowed anywhere; others need the state's
    // transition to list them, and an assigned user where the state says so.
    bool IsEventAllowedInState(int32_t eventId, int32_t stateId, bool userIsAssigned) const;
    // 1 when first ranks ahead of second in the state's priorities, -1 when
    // behind, 0 when equal or without a transition. An unlisted state has
    // place 0 and so ranks ahead of every listed one.
    int32_t CompareStatePriority(int32_t stateId, int32_t firstId, int32_t secondId) const;
    bool IsTopPriorityState(int32_t stateId, int32_t candidateId) const;
    bool IsEventInAnyTransition(const CEventDefinition* event) const;
    // "Unknown Event" when there is no such event.
    void GetEventName(CNBString& text, int32_t eventId) const;
    // "<No State Change>" for 0, "Unknown State" when there is no such state.
    void GetStateName(CNBString& text, int32_t stateId) const;
    // Restriction 0 allows, 3 refuses; 1 and 2 allow an event that can stay
    // in its state or reach a state whose attribute is not the restriction.
    bool IsEventAllowedForLinkRestriction(const CEventDefinition* event, int32_t restriction) const;

    // ---- keeping a transition's resulting-state priorities in step with the
    // events it allows; in every id list 0 stands for the transition's own state.
    // Adds or removes the events; priorities follow: removing keeps a state
    // another still-allowed event reaches. False for no transition.
    bool ChangeAllowedEvents(CTransition* transition, const CAdvDynamicArray& eventIds, bool add);
    // Appends each state id the priorities lack; nothing for no transition.
    void AddPriorityStates(CTransition* transition, const CAdvDynamicArray& stateIds) const;
    // For every live transition allowing the event: an informational event is
    // dropped from it; the priorities are trimmed to what the allowed events
    // still reach; a non-informational event's resulting states are added.
    // False for no event.
    bool SyncPrioritiesForEvent(const CEventDefinition* event);

    // ---- pop-up fillers
    // Active states in list order; "<No State Change>" (0) first when asked.
    void FillActiveStateDropdown(CNBDropdownData& dropdown, bool addNoStateChange) const;
    // "<Do Not Change>" (-1), "<not set>" (-2), "<No State Change>" (0) when
    // the event can stay, then the event's active resulting states.
    void FillStateDropdown(CNBDropdownData& dropdown, const CEventDefinition* event, bool addNotSet,
                           bool addDoNotChange) const;
    // The resulting-state choices of the event dialog: "<not set>" (-2),
    // "<No State Change>" (0) when the event can stay, then the event's
    // live, active resulting states less those whose attribute the link
    // restriction leaves out (1 Open, 2 Closed; any other code none). The
    // answer is the number of choices other than "<not set>".
    int32_t BuildResultingStateChoices(CNBDropdownData& dropdown, const CEventDefinition* event,
                                       int32_t restriction) const;
    // The Hours field of each live, active, time-tracking event, keyed
    // event id << 16 | 4, labelled with the lookup's macros replaced.
    void FillTimeTrackingFieldDropdown(CNBDropdownData& dropdown, const CHVLookup* lookup) const;
    // States where an assignment can be made without a state change.
    void FillAssignmentStates(CNBDropdownData& dropdown) const;
    // Active assigning events allowed in the state, in transition order.
    void FillAssignmentEvents(CNBDropdownData& dropdown, int32_t stateId) const;

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t recordType) { m_nRecordType = recordType; }
    // Null when the list could not be created.
    CStateDefinitionList* GetStateList() const { return m_pStates.get(); }
    CEventDefinitionList* GetEventList() const { return m_pEvents.get(); }
    CTransitionList* GetTransitionList() const { return m_pTransitions.get(); }

protected:
    int32_t m_nRecordType = kWorkflowRecordTypeDefect;
    std::unique_ptr<CStateDefinitionList> m_pStates;
    std::unique_ptr<CEventDefinitionList> m_pEvents;
    std::unique_ptr<CTransitionList> m_pTransitions;
};
