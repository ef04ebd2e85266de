// The checks of CWorkflow: hard errors of one state or event, the warnings of
// the whole workflow, and whether a state or event may go.

#include "model/workflow/workflow_validation.h"

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/workflow/workflow.h"

namespace {

// Used when the state or event to be checked is null.
constexpr char kInvalidSaveText[] = "An attempt to save an invalid workflow object has occurred.";
constexpr char kNotUniqueText[] =
    "The name you entered is not unique.  Please enter a unique name.";
constexpr char kInvalidAttributeText[] = "Please choose a valid attribute for this state.";
constexpr char kNoResultingStateText[] =
    "An event must have at least one resulting state selected to be valid.";
constexpr char kInformationalText[] =
    "Informational event definitions must only allow <No State Change> as a resulting state and "
    "have an assignment effect of \"Event does not affect the current assignment.\"";
constexpr char kNoStatesText[] = "At least one state must exist to save your workflow changes.";
constexpr char kNoDefaultStateText[] =
    "You must select a default state before saving the workflow.";

constexpr char kOrphanedStatesHeading[] = "The following are orphaned states:\r\n";
constexpr char kOrphanedTreeHeading[] =
    "The following states are orphaned portions of the workflow tree:\r\n";
constexpr char kOrphanedEventsHeading[] = "The following are orphaned events:\r\n";
constexpr char kOpenEndedHeading[] = "The following are potential open ended states:\r\n";
constexpr char kAssignOnlyHeading[] =
    "The following states only allow assigned users to enter events but can be reached through "
    "non-assignment events:\r\n";

constexpr char kCannotDeleteStateHeading[] =
    "The state cannot be deleted for the following reason(s):\r\n";
constexpr char kCannotDeactivateStateHeading[] =
    "The state cannot be deactivated for the following reason(s):\r\n";
// An event has just one possible reason, so heading and reason form a single text. The double line
// break gives the same blank line that CheckStateRemoval puts between its heading and the first
// reason.
constexpr char kCannotDeleteEventText[] =
    "The event cannot be deleted for the following reason(s):\r\n\r\nIt is used in historical "
    "%DFLS_L% information.";
constexpr char kDefaultStateReason[] = "It is the default workflow state.";
constexpr char kItemsInStateReason[] = "%DFUP_L% are currently in this state.";
constexpr char kUsedInHistoryReason[] = "It is used in historical %DFLS_L% information.";

// "<head><limit><tail>", e.g. "State names must be between 1 and 32 characters.".
void SetLimitText(CNBString& message, const char* head, int32_t limit, const char* tail) {
    message = head;
    message.AppendInt(limit);
    message += tail;
}

// Both ends of the range are allowed: with a limit of 32, names of 1 and 32 characters pass, while
// 0 and 33 fail.
bool IsBadName(const CNBString& name) {
    return name.IsEmpty() || name.GetLength() > kWorkflowNameMaxLength;
}

// Accepts null, so the loops below can pass on what GetAt returns without a check of their own.
bool IsLive(const CWorkflowDefinition* definition) {
    return definition && !definition->IsDeleted() && definition->IsActive();
}

// The one resulting state must be 0, <No State Change>. {0} passes, while {0, 1}, {2} and an empty
// list fail, as does any assignment effect other than kAssignEffectNone.
bool IsValidInformationalEvent(const CEventDefinition& event) {
    const CResultingStatesList& states = event.GetResultingStates();
    return states.GetCount() == 1 && states.GetValue(1) == 0 &&
           event.GetAssignmentEffect() == kAssignEffectNone;
}

bool AddName(CNBStringList& names, const CWorkflowDefinition& definition) {
    return names.AddText(definition.GetName());
}

// The state checks of a deletion or deactivation: reasons in the order
// default, items in it, history.
bool CheckStateRemoval(const CWorkflow& workflow, const CStateDefinition* state, CNBString* message,
                       const char* heading, bool withHistory) {
    // Null is refused without touching the message, so a caller that shows the message must not
    // count on a reason being there.
    if (!state) {
        return false;
    }
    const int32_t defaultId = workflow.GetDefaultStateID();
    // 0 means that no default is set. Without the first test a state whose key is 0 would match it
    // and count as the default.
    const bool isDefault = defaultId != 0 && defaultId == state->GetKey();
    const bool hasItems = state->HasItemsInState();
    // Deactivation passes withHistory as false, so past use blocks only a deletion, and
    // IsUsedInHistory is not even called.
    const bool inHistory = withHistory && state->IsUsedInHistory();
    if (!isDefault && !hasItems && !inHistory) {
        return true;
    }
    // The message is optional, and when removal is allowed it keeps its old content.
    if (message) {
        *message = heading;
        // Collects all reasons that apply instead of stopping at the first. The heading ends with
        // a line break and each reason starts with one, so a default state with items gives the
        // heading, a blank line and two lines of reasons.
        const char* const reasons[] = {isDefault ? kDefaultStateReason : nullptr,
                                       hasItems ? kItemsInStateReason : nullptr,
                                       inHistory ? kUsedInHistoryReason : nullptr};
        for (const char* reason : reasons) {
            if (reason) {
                *message += "\r\n";
                *message += reason;
            }
        }
    }
    return false;
}

}  // namespace

// An empty list adds nothing, not even the heading. CheckWorkflow depends on this, because it
// takes an empty message to mean that there are no warnings.
void NBAppendWorkflowWarningSection(CNBString& message, const char* heading,
                                    const CNBStringList& names) {
    if (names.GetCount() == 0) {
        return;
    }
    message += "\r\n";
    message += heading;
    names.JoinAsSentence(message, true, nullptr, nullptr);
    message += "\r\n";
}

// Adds the stranded states to the warnings of CheckWorkflow and returns true only if there are
// none at all. When one of the lists is missing it returns false and leaves the message as it was.
bool NBCheckDefectWorkflow(const CWorkflow& workflow, CNBString& message) {
    if (!workflow.GetStateList() || !workflow.GetEventList() || !workflow.GetTransitionList()) {
        return false;
    }
    // Qualified, so that an override of CheckWorkflow can call this.
    workflow.CWorkflow::CheckWorkflow(message);
    CNBStringList stranded;
    if (workflow.FindStrandedStates(stranded)) {
        NBAppendWorkflowWarningSection(message, kStrandedStatesHeading, stranded);
    }
    // The general heading goes in last: put in earlier, it would make the message non-empty even
    // for a workflow without warnings.
    if (!message.IsEmpty()) {
        message.Insert(kWorkflowWarningsHeading, 0);
    }
    return message.IsEmpty();
}

// Stops at the first failed check, so the message names one problem at a time; on success it is
// empty.
bool CWorkflow::ValidateState(const CStateDefinition* state, CNBString& message) const {
    message.Empty();
    if (!state) {
        message = kInvalidSaveText;
        return false;
    }
    if (IsBadName(state->GetName())) {
        SetLimitText(message, "State names must be between 1 and ", kWorkflowNameMaxLength,
                     " characters.");
        return false;
    }
    // A description of exactly kWorkflowTextMaxLength characters still passes.
    if (state->GetDescription().GetLength() > kWorkflowTextMaxLength) {
        // The missing blank is part of the text users know.
        SetLimitText(message, "State descriptionsmust be less than ", kWorkflowTextMaxLength,
                     " characters.");
        return false;
    }
    if (!IsValidStateAttribute(state->GetStateAttribute())) {
        message = kInvalidAttributeText;
        return false;
    }
    // Without a state list there is nothing to compare with, and the name counts as unique.
    if (m_pStates && !IsDefinitionNameUnique(*m_pStates, state)) {
        message = kNotUniqueText;
        return false;
    }
    return true;
}

// Runs in the same manner as ValidateState, with further checks for the icon path, the resulting
// states and informational events.
bool CWorkflow::ValidateEvent(const CEventDefinition* event, CNBString& message) const {
    message.Empty();
    if (!event) {
        message = kInvalidSaveText;
        return false;
    }
    if (IsBadName(event->GetName())) {
        SetLimitText(message, "Event names must be between 1 and ", kWorkflowNameMaxLength,
                     " characters.");
        return false;
    }
    if (event->GetDescription().GetLength() > kWorkflowTextMaxLength) {
        SetLimitText(message, "Event descriptionsmust be less than ", kWorkflowTextMaxLength,
                     " characters.");
        return false;
    }
    if (event->GetQuickLinkIconPath().GetLength() > kWorkflowTextMaxLength) {
        SetLimitText(message, "Quick link icon paths must be less than ", kWorkflowTextMaxLength,
                     " characters.");
        return false;
    }
    if (m_pEvents && !IsDefinitionNameUnique(*m_pEvents, event)) {
        message = kNotUniqueText;
        return false;
    }
    // Must come before the informational check: an informational event without resulting states
    // would fail there too, but with the less fitting text.
    if (event->GetResultingStates().GetCount() == 0) {
        message = kNoResultingStateText;
        return false;
    }
    if (event->IsInformational() && !IsValidInformationalEvent(*event)) {
        message = kInformationalText;
        return false;
    }
    return true;
}

// Unlike ValidateState, this does not empty the message first, so on success earlier content
// stays.
bool CWorkflow::ValidateStates(CNBString& message) const {
    if (!m_pStates || m_pStates->CountLiveItems() == 0) {
        message = kNoStatesText;
        return false;
    }
    // GetDefaultStateID also gives 0 when the default transition is deleted, so that case ends
    // here as well.
    if (GetDefaultStateID() == 0) {
        message = kNoDefaultStateText;
        return false;
    }
    return true;
}

// Looks only at the resulting states of live events, not at whether a transition allows the event.
// A state therefore counts as reached even if its event cannot be entered anywhere.
bool CWorkflow::IsResultingStateOfActiveEvent(int32_t stateId) const {
    if (!m_pEvents) {
        return false;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
        const CEventDefinition* event = m_pEvents->GetAt(i);
        if (IsLive(event) && event->GetResultingStates().FindValue(stateId) != 0) {
            return true;
        }
    }
    return false;
}

// Counts the entries of the transition as they stand, without looking up the events, so inactive
// ones count too. A state without a transition gives 0.
int32_t CWorkflow::GetAllowedEventCount(int32_t stateId) const {
    const CTransition* transition = FindTransitionsFromState(stateId);
    return transition ? static_cast<int32_t>(transition->GetAllowedEvents().GetCount()) : 0;
}

// One live event without the assigning effect is enough; other events that lead to the same state
// and do assign make no difference.
bool CWorkflow::IsReachedByNonAssignmentEvent(int32_t stateId) const {
    if (!m_pEvents) {
        return false;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
        const CEventDefinition* event = m_pEvents->GetAt(i);
        if (IsLive(event) && event->GetResultingStates().FindValue(stateId) != 0 &&
            event->GetAssignmentEffect() != kAssignEffectAssigns) {
            return true;
        }
    }
    return false;
}

// Finds live states that are neither the default nor a result of a live event, and sorts them by
// whether anything leads on from them. State 7 with allowed events goes to treeList as the head of
// a detached branch; without events it goes to orphanList. Both lists are emptied first.
bool CWorkflow::FindOrphanedStates(CNBStringList& treeList, CNBStringList& orphanList) const {
    treeList.DeleteAll();
    orphanList.DeleteAll();
    if (!m_pStates) {
        return false;
    }
    const int32_t defaultId = GetDefaultStateID();
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
        const CStateDefinition* state = m_pStates->GetAt(i);
        // With no default set, this exempts no state, so a start state that no event leads to is
        // reported too.
        if (!IsLive(state) || (defaultId != 0 && state->GetKey() == defaultId) ||
            IsResultingStateOfActiveEvent(state->GetKey())) {
            continue;
        }
        AddName(GetAllowedEventCount(state->GetKey()) > 0 ? treeList : orphanList, *state);
    }
    return treeList.GetCount() > 0 || orphanList.GetCount() > 0;
}

bool CWorkflow::FindOrphanedEvents(CNBStringList& names) const {
    names.DeleteAll();
    if (!m_pEvents) {
        return false;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
        const CEventDefinition* event = m_pEvents->GetAt(i);
        // Informational events are left out, since they need no transition to be allowed.
        if (IsLive(event) && !event->IsInformational() && !IsEventInAnyTransition(event)) {
            AddName(names, *event);
        }
    }
    return names.GetCount() > 0;
}

// Only live states with the Open attribute count, as a closed state may well be an end point. An
// open state that no event leads to, that is not the default and that allows no events appears
// here and among the orphans.
bool CWorkflow::FindOpenEndedStates(CNBStringList& names) const {
    names.DeleteAll();
    if (!m_pStates) {
        return false;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
        const CStateDefinition* state = m_pStates->GetAt(i);
        if (IsLive(state) && state->GetStateAttribute() == kStateAttributeOpen &&
            GetAllowedEventCount(state->GetKey()) == 0) {
            AddName(names, *state);
        }
    }
    return names.GetCount() > 0;
}

// Reports states where users could get stuck: the item arrives through an event that assigns
// nobody, yet only assigned users may enter the next one.
bool CWorkflow::FindAssignOnlyStatesReachedByNonAssignment(CNBStringList& names) const {
    names.DeleteAll();
    if (!m_pStates) {
        return false;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
        const CStateDefinition* state = m_pStates->GetAt(i);
        if (IsLive(state) && state->IsOnlyAssignedUsers() &&
            IsReachedByNonAssignmentEvent(state->GetKey())) {
            AddName(names, *state);
        }
    }
    return names.GetCount() > 0;
}

// Returns true when there is nothing to warn about; false covers both warnings and a missing list,
// and in the latter case the message is left untouched.
bool CWorkflow::CheckWorkflow(CNBString& message) const {
    if (!m_pStates || !m_pEvents || !m_pTransitions) {
        return false;
    }
    message.Empty();
    CNBStringList tree;
    CNBStringList orphans;
    FindOrphanedStates(tree, orphans);
    NBAppendWorkflowWarningSection(message, kOrphanedStatesHeading, orphans);
    NBAppendWorkflowWarningSection(message, kOrphanedTreeHeading, tree);
    CNBStringList names;
    // Each Find method empties its list first, so the same list can serve for the three remaining
    // sections without carrying names over.
    FindOrphanedEvents(names);
    NBAppendWorkflowWarningSection(message, kOrphanedEventsHeading, names);
    FindOpenEndedStates(names);
    NBAppendWorkflowWarningSection(message, kOpenEndedHeading, names);
    FindAssignOnlyStatesReachedByNonAssignment(names);
    NBAppendWorkflowWarningSection(message, kAssignOnlyHeading, names);
    return message.IsEmpty();
}

// Skips deleted states but includes inactive ones, since items can be in a state whether or not it
// is active. The result is replaced, not extended.
int32_t CWorkflow::GetStatesWithItems(CAdvDynamicArray& ids) const {
    ids.RemoveAllItems();
    if (!m_pStates) {
        return 0;
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
        const CStateDefinition* state = m_pStates->GetAt(i);
        if (state && !state->IsDeleted() && state->HasItemsInState()) {
            ids.AppendItem(static_cast<uint32_t>(state->GetKey()));
        }
    }
    return static_cast<int32_t>(ids.GetCount());
}

// Narrower than FindOpenEndedStates in that a state must hold items, but wider in that it may be
// inactive and have any attribute except Closed.
bool CWorkflow::FindStrandedStates(CNBStringList& names) const {
    names.DeleteAll();
    CWorkflowIdList ids;
    GetStatesWithItems(ids);
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = ids.GetValue(i);
        const CStateDefinition* state = FindStateDefinition(id);
        if (state && state->GetStateAttribute() != kStateAttributeClosed &&
            GetAllowedEventCount(id) == 0) {
            AddName(names, *state);
        }
    }
    return names.GetCount() > 0;
}

// Refused for the default state, for a state with items in it and for one used in history; null is
// refused without a message.
bool CWorkflow::CanDeleteState(const CStateDefinition* state, CNBString* message) const {
    return CheckStateRemoval(*this, state, message, kCannotDeleteStateHeading, true);
}

// Past use is no obstacle here, unlike in CanDeleteState; being the default or holding items still
// is.
bool CWorkflow::CanDeactivateState(const CStateDefinition* state, CNBString* message) const {
    return CheckStateRemoval(*this, state, message, kCannotDeactivateStateHeading, false);
}

// History is the only obstacle checked. An event that transitions still allow can be deleted as
// far as this method is concerned.
bool CWorkflow::CanDeleteEvent(const CEventDefinition* event, CNBString* message) const {
    if (!event) {
        return false;
    }
    if (!event->IsUsedInHistory()) {
        return true;
    }
    if (message) {
        *message = kCannotDeleteEventText;
    }
    return false;
}
