// The issue workflow's editing copy: its warnings, the usage marks set from
// the project's issues, filters and reports, building the server's copy and
// checking a copy a client sends back against it.

#include "model/workflow/defect_workflow_edit.h"

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/items/tracked_item.h"
#include "model/workflow/workflow_validation.h"

namespace {

constexpr char kInvalidObjectText[] = "The object was invalid.";

// Looks up a state as an editable record. Id 0 stands for no state and skips the lookup. The
// result is also null when the record found is not an editing one, so callers test a single
// pointer for both cases.
CStateDefinitionEditObj* FindEditState(const CWorkflow& workflow, int32_t id) {
    return id == 0 ? nullptr
                   : dynamic_cast<CStateDefinitionEditObj*>(workflow.FindStateDefinition(id));
}

CEventDefinitionEditObj* FindEditEvent(const CWorkflow& workflow, int32_t id) {
    return id == 0 ? nullptr
                   : dynamic_cast<CEventDefinitionEditObj*>(workflow.FindEventDefinition(id));
}

// The event's definition of a field id, deleted ones included.
CNBFieldDefinitionEditObj* FindEventFieldById(const CEventDefinitionEditObj& event,
                                              int32_t fieldId) {
    const CNBFieldDefinitionListEditObj& fields = event.GetFieldDefinitions();
    // These lists count from 1: with three fields the loop visits 1, 2 and 3, so the upper bound
    // is inclusive.
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        CNBFieldDefinitionEditObj* field = fields.GetEditObjAt(i);
        if (field && field->GetFieldID() == fieldId) {
            return field;
        }
    }
    return nullptr;
}

// Searches by the definition's own record id, where FindEventFieldById searches by field id. Both
// are plain int32_t, so passing the wrong one compiles and simply finds another field or none.
CNBFieldDefinitionEditObj* FindEventFieldByRecordId(const CEventDefinitionEditObj& event,
                                                    int32_t recordId) {
    const CNBFieldDefinitionListEditObj& fields = event.GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        CNBFieldDefinitionEditObj* field = fields.GetEditObjAt(i);
        if (field && field->GetRecordID() == recordId) {
            return field;
        }
    }
    return nullptr;
}

// Resolves a popup choice to its item. Null covers both a field without an item list and an id
// that the list does not hold.
CFieldItemNameEditObj* FindPopupItem(const CNBFieldDefinitionEditObj& field, int32_t recordId) {
    CFieldItemNameEditObjList* items = GetFieldItemNameEditObjList(field);
    return items ? dynamic_cast<CFieldItemNameEditObj*>(items->FindItemByRecordID(recordId))
                 : nullptr;
}

void MarkStateInHistory(const CWorkflow& workflow, int32_t stateId) {
    if (CStateDefinitionEditObj* state = FindEditState(workflow, stateId)) {
        state->SetUsedInHistory(true);
    }
}

// One event entered on an issue: its definition, its resulting state, the
// definition's built-in fields and the fields its custom values fill.
void MarkEventUsage(const CWorkflow& workflow, CHVEvent& entered) {
    // Runs before the definition lookup, so an event whose definition can't be found still marks
    // the state it led to.
    MarkStateInHistory(workflow, entered.GetResultingState());
    CEventDefinitionEditObj* definition = FindEditEvent(workflow, entered.GetEventDefinitionID());
    if (!definition) {
        return;
    }
    definition->SetUsedInHistory(true);
    // Walks the whole id range from kEventFieldBy to kEventFieldReleaseVersion, so it relies on
    // those ids being contiguous. Built-in fields are marked for any entered event, whether or not
    // it filled them in; ids the definition lacks are skipped.
    for (int32_t fieldId = kEventFieldBy; fieldId <= kEventFieldReleaseVersion; ++fieldId) {
        if (CNBFieldDefinitionEditObj* field = FindEventFieldById(*definition, fieldId)) {
            field->SetUsedInHistory(true);
        }
    }
    const CCustomValueList& values = entered.GetCustomValueList();
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        const CCustomValue* value = values.GetValueAt(i);
        if (!value || value->IsDeleted()) {
            continue;
        }
        // An event's values go by the definitions' record ids.
        CNBFieldDefinitionEditObj* field =
            FindEventFieldByRecordId(*definition, value->GetFieldId());
        if (!field) {
            continue;
        }
        field->SetUsedInHistory(true);
        // For a popup field the stored integer is the record id of the chosen item. That item is
        // marked as well as the field, so an item nobody chose can be told apart from one in use.
        if (field->GetFieldType() == kFieldControlPopup) {
            if (CFieldItemNameEditObj* item = FindPopupItem(*field, value->GetIntValue())) {
                item->SetInUse(true);
            }
        }
    }
}

enum class EFieldUse { kFilters, kReports };

// Shared loop behind the filter and report marks. Each live record lists the field keys it uses; a
// key that belongs to an event field is split into the owning event and the field id, and that one
// field is marked. Keys whose event or field is not in the workflow are passed over.
void MarkEventFieldsUsedIn(const CWorkflow& workflow, const CItemToZazizList& records,
                           EFieldUse use) {
    for (ArrayIndexT i = 1; i <= records.GetCount(); ++i) {
        const CItemToZaziz* record = records.GetItemAt(i);
        if (!record || record->IsDeleted()) {
            continue;
        }
        // Declared inside the loop so that every record starts with an empty key list and keys of
        // the previous one are not marked again.
        CAdvDynamicArray keys(4);
        record->CollectFieldKeys(keys);
        for (ArrayIndexT k = 1; k <= keys.GetCount(); ++k) {
            const int32_t key = keys.GetValue(k);
            // Must precede the split below, since FieldKeyOwner is read here as an event id and
            // other kinds of key have no such owner.
            if (!IsEventFieldKey(key)) {
                continue;
            }
            CEventDefinitionEditObj* event = FindEditEvent(workflow, FieldKeyOwner(key));
            CNBFieldDefinitionEditObj* field =
                event ? FindEventFieldById(*event, FieldKeyFieldId(key)) : nullptr;
            if (!field) {
                continue;
            }
            if (use == EFieldUse::kFilters) {
                field->SetUsedInFilters(true);
            } else {
                field->SetUsedInReports(true);
            }
        }
    }
}

// A plain or editable record's plain form read into a record of another
// class: the marks and temporary id of the target stay new.
template <class Plain>
bool CopyPlainForm(const Plain& source, Plain& target) {
    CNBReqBuffer buffer;
    // The qualified calls bypass virtual dispatch: even when the target is an editing record,
    // Plain's own writer and reader run, so both ends agree on one layout.
    if (!source.Plain::WriteDefinitionToReqBuffer(buffer)) {
        return false;
    }
    // Writing leaves the position at the end, so the buffer has to be rewound before the target
    // can read from the start of the body.
    buffer.RewindToBody();
    return target.Plain::ReadMembersFromReqBuffer(buffer);
}

// Fills the editing lists from the stored ones: states, then events, then transitions. Each record
// is created by the target list, which picks the editing class, and then takes over the stored
// content. The first failure returns false with the records added so far still in the copy;
// BuildWorkflowEditObj empties it then.
bool CopyStoredRecords(const CWorkflow& stored, CWorkflowEditObj& copy) {
    CStateDefinitionListEditObj* states = copy.GetStateEditList();
    CEventDefinitionListEditObj* events = copy.GetEventEditList();
    CTransitionListEditObj* transitions = copy.GetTransitionEditList();
    if (!states || !events || !transitions || !stored.GetStateList() || !stored.GetEventList() ||
        !stored.GetTransitionList()) {
        return false;
    }
    const CStateDefinitionList& storedStates = *stored.GetStateList();
    for (int32_t i = 1; i <= static_cast<int32_t>(storedStates.GetCount()); ++i) {
        std::unique_ptr<CWorkflowDefinition> made = states->CreateDefinition();
        auto* state = dynamic_cast<CStateDefinition*>(made.get());
        if (!state || !storedStates.GetAt(i) || !CopyPlainForm(*storedStates.GetAt(i), *state)) {
            return false;
        }
        // Ownership moves from the base-class pointer to one of the derived type. The release
        // comes only after the cast and the copy have succeeded; on the failure path above, made
        // still owns the record and frees it.
        made.release();
        if (!states->AddDefinition(std::unique_ptr<CStateDefinition>(state), false, false)) {
            return false;
        }
    }
    const CEventDefinitionList& storedEvents = *stored.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(storedEvents.GetCount()); ++i) {
        std::unique_ptr<CWorkflowDefinition> made = events->CreateDefinition();
        auto* event = dynamic_cast<CEventDefinition*>(made.get());
        if (!event || !storedEvents.GetAt(i) || !CopyPlainForm(*storedEvents.GetAt(i), *event)) {
            return false;
        }
        made.release();
        if (!events->AddDefinition(std::unique_ptr<CEventDefinition>(event), false, false)) {
            return false;
        }
    }
    const CTransitionList& storedTransitions = *stored.GetTransitionList();
    for (int32_t i = 1; i <= static_cast<int32_t>(storedTransitions.GetCount()); ++i) {
        std::unique_ptr<CTransition> transition = transitions->CreateDefinition();
        const CTransition* source = storedTransitions.GetTransitionAt(i);
        if (!transition || !source || !CopyPlainForm(*source, *transition) ||
            !transitions->AddTransition(std::move(transition))) {
            return false;
        }
    }
    return true;
}

// ---- the save check

// Every stored record the client sends (states, events, their fields,
// transitions) must be one the server has.
bool CheckStoredIds(const CWorkflowEditObj& received, const CWorkflowEditObj& server) {
    const CStateDefinitionList& states = *received.GetStateList();
    for (int32_t i = 1; i <= static_cast<int32_t>(states.GetCount()); ++i) {
        const CStateDefinition* state = states.GetAt(i);
        // New records pass, as the server can't know them yet. The cast also rejects null entries
        // and records that are not editing ones, which CheckRemovals and AdoptMarks depend on when
        // they use the entries without testing them again.
        if (!dynamic_cast<const CStateDefinitionEditObj*>(state) ||
            (!state->IsNew() && !FindEditState(server, state->GetRecordID()))) {
            return false;
        }
    }
    const CEventDefinitionList& events = *received.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(events.GetCount()); ++i) {
        const auto* event = dynamic_cast<const CEventDefinitionEditObj*>(events.GetAt(i));
        if (!event) {
            return false;
        }
        const CEventDefinitionEditObj* serverEvent =
            event->IsNew() ? nullptr : FindEditEvent(server, event->GetRecordID());
        if (!event->IsNew() && !serverEvent) {
            return false;
        }
        const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
        for (ArrayIndexT k = 1; k <= fields.GetCount(); ++k) {
            const CNBFieldDefinitionEditObj* field = fields.GetEditObjAt(k);
            // A stored field must belong to the same event on the server. If event 5 arrives with
            // field record 12, which the server holds under event 7, the check fails. A new event
            // has no server counterpart, so all its fields must be new too.
            if (!field ||
                (!field->IsNew() &&
                 (!serverEvent || !FindEventFieldByRecordId(*serverEvent, field->GetRecordID())))) {
                return false;
            }
        }
    }
    const CTransitionList& transitions = *received.GetTransitionList();
    for (int32_t i = 1; i <= static_cast<int32_t>(transitions.GetCount()); ++i) {
        const CTransition* transition = transitions.GetTransitionAt(i);
        if (!transition || (!transition->IsNew() && !server.GetTransitionList()->FindByRecordId(
                                                        transition->GetRecordID()))) {
            return false;
        }
    }
    return true;
}

// The removals the client made, judged on the server's marks.
bool CheckRemovals(const CWorkflowEditObj& received, const CWorkflowEditObj& server,
                   CNBString& message) {
    const CStateDefinitionList& states = *received.GetStateList();
    for (int32_t i = 1; i <= static_cast<int32_t>(states.GetCount()); ++i) {
        const CStateDefinition* state = states.GetAt(i);
        const CStateDefinitionEditObj* stored =
            state->IsNew() ? nullptr : FindEditState(server, state->GetRecordID());
        // New states have nothing on the server to compare with, so removing or deactivating one
        // needs no permission.
        if (!stored) {
            continue;
        }
        // Only a change counts: a state already deleted on the server is not judged for deletion
        // again. A state that arrives both deleted and inactive takes this branch, so it faces the
        // deletion test alone.
        if (state->IsDeleted() && !stored->IsDeleted()) {
            if (!server.CanDeleteState(stored, &message)) {
                return false;
            }
        } else if (!state->IsActive() && stored->IsActive() &&
                   !server.CanDeactivateState(stored, &message)) {
            return false;
        }
    }
    const CEventDefinitionList& events = *received.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(events.GetCount()); ++i) {
        const CEventDefinition* event = events.GetAt(i);
        const CEventDefinitionEditObj* stored =
            event->IsNew() ? nullptr : FindEditEvent(server, event->GetRecordID());
        // Events have a deletion test but no counterpart to the deactivation test for states.
        if (stored && event->IsDeleted() && !stored->IsDeleted() &&
            !server.CanDeleteEvent(stored, &message)) {
            return false;
        }
    }
    return true;
}

// Overwrites the marks of a field and its popup items with those of the stored field. A null
// stored field clears them all, which is how new fields end up unmarked whatever the client sent.
void AdoptFieldMarks(CNBFieldDefinitionEditObj& field, const CNBFieldDefinitionEditObj* stored) {
    field.SetUsedInHistory(stored && stored->IsUsedInHistory());
    field.SetUsedInReports(stored && stored->IsUsedInReports());
    field.SetUsedInFilters(stored && stored->IsUsedInFilters());
    CFieldItemNameEditObjList* items = GetFieldItemNameEditObjList(field);
    for (ArrayIndexT i = 1; items && i <= items->GetCount(); ++i) {
        CFieldItemNameEditObj* item = items->GetEditObjAt(i);
        if (!item) {
            continue;
        }
        // A new item, or one the stored field lacks, gets no stored match and is therefore set to
        // not in use.
        const CFieldItemNameEditObj* storedItem =
            stored && !item->IsNew() ? FindPopupItem(*stored, item->GetRecordID()) : nullptr;
        item->SetInUse(storedItem && storedItem->IsInUse());
    }
}

// Replaces the usage marks that came from the client by the server's. If the client sends state 3
// as unused while the server has it marked in history, it ends up marked; a new state or event
// ends up without marks.
void AdoptMarks(CWorkflowEditObj& received, const CWorkflowEditObj& server) {
    const CStateDefinitionList& states = *received.GetStateList();
    for (int32_t i = 1; i <= static_cast<int32_t>(states.GetCount()); ++i) {
        // The static casts are valid because CheckStoredIds has already confirmed the class of
        // every state and event, so this must not run before that check has passed.
        auto* state = static_cast<CStateDefinitionEditObj*>(states.GetAt(i));
        const CStateDefinitionEditObj* stored =
            state->IsNew() ? nullptr : FindEditState(server, state->GetRecordID());
        state->SetItemsInState(stored && stored->HasItemsInState());
        state->SetUsedInHistory(stored && stored->IsUsedInHistory());
    }
    const CEventDefinitionList& events = *received.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(events.GetCount()); ++i) {
        auto* event = static_cast<CEventDefinitionEditObj*>(events.GetAt(i));
        const CEventDefinitionEditObj* stored =
            event->IsNew() ? nullptr : FindEditEvent(server, event->GetRecordID());
        event->SetUsedInHistory(stored && stored->IsUsedInHistory());
        const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
        for (ArrayIndexT k = 1; k <= fields.GetCount(); ++k) {
            CNBFieldDefinitionEditObj* field = fields.GetEditObjAt(k);
            AdoptFieldMarks(*field, stored && !field->IsNew()
                                        ? FindEventFieldByRecordId(*stored, field->GetRecordID())
                                        : nullptr);
        }
    }
    received.SetItemCount(server.GetItemCount());
}

}  // namespace

bool CDefectWorkflowEditObj::CheckWorkflow(CNBString& message) const {
    return NBCheckDefectWorkflow(*this, message);
}

// Sets marks and never clears them, so it expects a copy whose marks are still new. A live issue
// marks its current state as holding items, its initial state as used in history, and whatever its
// live events touched.
void CDefectWorkflowEditObj::MarkUsageFromItems(const CDefectList& defects) {
    for (ArrayIndexT i = 1; i <= defects.GetCount(); ++i) {
        const CDefect* issue = defects.GetDefectAt(i);
        if (!issue || issue->IsDeleted()) {
            continue;
        }
        if (CStateDefinitionEditObj* current = FindEditState(*this, issue->GetCurrentState())) {
            current->SetItemsInState(true);
        }
        MarkStateInHistory(*this, issue->GetInitialState());
        const CDefectEventList& events = issue->GetEventList();
        for (ArrayIndexT k = 1; k <= events.GetCount(); ++k) {
            CHVEvent* entered = events.GetEventAt(k);
            if (entered && !entered->IsDeleted()) {
                MarkEventUsage(*this, *entered);
            }
        }
    }
}

void CDefectWorkflowEditObj::MarkEventFieldsUsedInFilters(const CItemToZazizList& filters) {
    MarkEventFieldsUsedIn(*this, filters, EFieldUse::kFilters);
}

void CDefectWorkflowEditObj::MarkEventFieldsUsedInReports(const CItemToZazizList& reports) {
    MarkEventFieldsUsedIn(*this, reports, EFieldUse::kReports);
}

// Rebuilds this object from the stored workflow, whatever it held before. The project lists are
// pointers because each may be absent, in which case its step is skipped. On failure the lists are
// emptied, so a caller never sees half a copy.
bool CDefectWorkflowEditObj::BuildWorkflowEditObj(const CWorkflow& stored,
                                                  const CNBFieldDefinitionList* projectFields,
                                                  const CDefectList* defects,
                                                  const CItemToZazizList* reports,
                                                  const CItemToZazizList* filters, bool markUsage) {
    EmptyLists();
    SetItemCount(0);
    if (CStateDefinitionListEditObj* states = GetStateEditList()) {
        // Temporary ids start again at -1 now that the records that used the earlier ones are
        // gone.
        states->SetNextTemporaryId(-1);
    }
    if (CEventDefinitionListEditObj* events = GetEventEditList()) {
        events->SetNextTemporaryId(-1);
    }
    SetRecordType(stored.GetRecordType());
    if (!CopyStoredRecords(stored, *this)) {
        EmptyLists();
        return false;
    }
    // The event fields have to be loaded before the marking below, which looks them up in each
    // event and silently skips those it can't find.
    if (projectFields) {
        LoadEventFields(*projectFields);
    }
    if (markUsage) {
        if (defects) {
            MarkUsageFromItems(*defects);
        }
        if (reports) {
            MarkEventFieldsUsedInReports(*reports);
        }
        if (filters) {
            MarkEventFieldsUsedInFilters(*filters);
        }
    }
    // Also without marks: the count is what keeps a reset from emptying a
    // workflow that issues still use.
    if (defects) {
        SetItemCount(static_cast<int32_t>(defects->GetCount()));
    }
    return true;
}

// Decides whether a client's changes may be accepted, with serverCopy as the reference. The ids
// are checked first, then the removals, and the marks are adopted only after both have passed. A
// refusal therefore leaves the marks of this object as they were received.
bool CDefectWorkflowEditObj::CheckAgainstServerCopy(CDefectWorkflowEditObj& serverCopy,
                                                    CNBString& message) {
    message.Empty();
    // The helpers dereference the three lists on both sides without testing them, so the null
    // tests have to come first in this condition.
    if (!GetStateList() || !GetEventList() || !GetTransitionList() || !serverCopy.GetStateList() ||
        !serverCopy.GetEventList() || !serverCopy.GetTransitionList() ||
        !CheckStoredIds(*this, serverCopy)) {
        message = kInvalidObjectText;
        return false;
    }
    // Moving the default state is the client's own change, not a mark; the
    // default reason is judged on the default the client sends.
    const int32_t serverDefault = serverCopy.GetDefaultStateID();
    const int32_t receivedDefault = GetDefaultStateID();
    // With server default 2 and received default 5, the copy temporarily gets 5, so state 2 is no
    // longer judged as the default while 5 is. If the copy can't take the received id, it is set
    // to 0, meaning no default, for the length of the check.
    if (receivedDefault != serverDefault && !serverCopy.SetDefaultState(receivedDefault)) {
        serverCopy.SetDefaultState(0);
    }
    const bool allowed = CheckRemovals(*this, serverCopy, message);
    // Restored before the result is looked at, so that serverCopy gets its own default back on
    // refusal as well as on success.
    serverCopy.SetDefaultState(serverDefault);
    if (!allowed) {
        return false;
    }
    AdoptMarks(*this, serverCopy);
    return true;
}

// Writes the assignment rules in a fixed order that ReadAssignRulesFromReqBuffer mirrors: one
// byte, one short, then the priorities. Without a transition an empty priority list is written, so
// the layout stays the same and two buffers can still be compared.
bool CDefectWorkflowEditObj::WriteAssignRulesToReqBuffer(CNBReqBuffer& buffer,
                                                         const CStateDefinition& state,
                                                         const CTransition* transition) {
    buffer.WriteByte(state.IsOnlyAssignedUsers() ? 1 : 0);
    buffer.WriteShort(state.GetMultiAssignRule());
    if (!transition) {
        return CStatePriorityList().WriteToReqBuffer(buffer);
    }
    return transition->GetPriorities().WriteToReqBuffer(buffer);
}

bool CDefectWorkflowEditObj::ReadAssignRulesFromReqBuffer(CNBReqBuffer& buffer,
                                                          CStateDefinition& state,
                                                          CTransition* transition) {
    // Rewinding first lets the same snapshot be restored more than once.
    buffer.RewindToBody();
    // The three bytes are the flag byte plus the two-byte short. Testing them before the first
    // setter means that a buffer too short for them leaves the state unchanged.
    if (!buffer.CanHold(1, 3)) {
        return false;
    }
    state.SetOnlyAssignedUsers(buffer.ReadByte() != 0);
    state.SetMultiAssignRule(buffer.ReadShort());
    if (!transition) {
        return true;
    }
    // Cleared first so that the priorities read back replace the present ones instead of mixing
    // with them.
    transition->GetPriorities().RemoveAllItems();
    return transition->GetPriorities().ReadFromReqBuffer(buffer);
}

// Remembers the rules as they are now, for IsAssignRulesChanged and RestoreAssignRules. There is
// one snapshot per workflow, so a new one replaces the last; a null state returns early and keeps
// the existing one.
bool CDefectWorkflowEditObj::SnapshotAssignRules(const CStateDefinition* state,
                                                 const CTransition* transition) {
    if (!state) {
        return false;
    }
    m_assignRulesSnapshot.Reset();
    const bool written = WriteAssignRulesToReqBuffer(m_assignRulesSnapshot, *state, transition);
    m_assignRulesSnapshot.RewindToBody();
    m_bHasAssignRulesSnapshot = true;
    // The key ties the snapshot to its state, so that RestoreAssignRules refuses to apply the
    // rules to a different one.
    m_nAssignRulesSnapshotState = state->GetKey();
    return written;
}

// Detects edits by writing the current rules in the same form and comparing buffers, so no
// field-by-field comparison has to be maintained. The answer is meaningful for the state and
// transition that were given to SnapshotAssignRules. A null state counts as unchanged.
bool CDefectWorkflowEditObj::IsAssignRulesChanged(const CStateDefinition* state,
                                                  const CTransition* transition) const {
    if (!state) {
        return false;
    }
    CNBReqBuffer now;
    WriteAssignRulesToReqBuffer(now, *state, transition);
    return !now.IsEqual(m_assignRulesSnapshot);
}

// Puts the remembered rules back, and does nothing but return false when there is no snapshot or
// it was taken for another state. The snapshot is kept afterwards.
bool CDefectWorkflowEditObj::RestoreAssignRules(CStateDefinition* state, CTransition* transition) {
    if (!state || !m_bHasAssignRulesSnapshot || m_nAssignRulesSnapshotState != state->GetKey()) {
        return false;
    }
    return ReadAssignRulesFromReqBuffer(m_assignRulesSnapshot, *state, transition);
}

// Appends to the vector without clearing it and returns only the number added by this call: with
// two entries present and one match, it returns 1 and the size becomes 3. The pointers still
// belong to the workflow's event list and must not outlive it. A workflow without an event list
// gives 0.
int32_t CollectNewEventsWithoutGroups(const CWorkflowEditObj& workflow,
                                      std::vector<CEventDefinitionEditObj*>& events) {
    const CEventDefinitionList* list = workflow.GetEventList();
    int32_t appended = 0;
    for (int32_t i = 1; list && i <= static_cast<int32_t>(list->GetCount()); ++i) {
        auto* event = dynamic_cast<CEventDefinitionEditObj*>(list->GetAt(i));
        if (event && event->IsNew() && !event->IsDeleted() && !event->IsEnableForAllGroups()) {
            events.push_back(event);
            ++appended;
        }
    }
    return appended;
}
