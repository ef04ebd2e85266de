// The workflow (states, events, transitions) and the notification and
// auto-assignment rules with their actions, and the references to states,
// events, e-mail templates and filters that go when those go.

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/workflow_edit.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/id_list_edit.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/row_image.h"
#include "serverbase/tables/rule_tables.h"
#include "serverbase/tables/workflow_columns.h"

namespace {

// The texts ending in "because " are first halves of log sentences. A reason follows, either one
// of the fixed texts below or the last error of the table that failed, so the trailing space must
// stay.
constexpr const char* kWfSaveWorkflow = "Unable to save the workflow definition because ";
constexpr const char* kWfSaveState = "Unable to save the state definition because ";
constexpr const char* kWfSaveEvent = "Unable to save the event definition because ";
constexpr const char* kWfSaveTransition = "Unable to save the transition definition because ";
constexpr const char* kWfReadWorkflow = "Unable to read the workflow definition because ";
constexpr const char* kWfSaveNotify = "Unable to save notification rules because ";
constexpr const char* kWfReadNotify = "Unable to read notification rules because ";
constexpr const char* kWfSaveAssign = "Unable to save auto-assignment rule because ";
constexpr const char* kWfReadAssign = "Unable to read the auto-assignment rules because ";
constexpr const char* kWfSaveAction = "Unable to save a rule's action because ";
constexpr const char* kWfReadActions = "Unable to read rule actions because ";
constexpr const char* kWfDeleteTemplate = "Unable to delete the email template because ";
constexpr const char* kWfDeleteFilter = "Unable to delete the filter because ";
constexpr const char* kWfNoConnection = "unable to get a connection from the connection pool.";
constexpr const char* kWfNotInitialized = "CNimbraDatabase is not initialized.";
constexpr const char* kWfInvalidObject = "an invalid object was encountered in the list.";
constexpr const char* kWfListNotEmpty = "the specified list is not empty.";

// Custom field definitions of an event: record type 'dfct', the count on the
// main window kept (-1), write mode 3.
constexpr int16_t kWfKeepMainWindowCount = -1;
constexpr int32_t kWfEventFieldWriteMode = 3;

// The texts of one workflow list's read.
struct SWfListRead {
    // The create and read texts are reasons that complete firstPart, while seek and seekNext are
    // whole messages that are logged alone.
    const char* firstPart;
    const char* create;
    const char* read;
    const char* seek;
    const char* seekNext;
};

constexpr SWfListRead kWfStateRead{
    "Unable to read the list of state definitions from the project because ",
    "creating a state definition object failed.", "reading a state definition object failed.",
    "Unable to seek on the state definition table",
    "Unable to seek next on the state definition table"};
constexpr SWfListRead kWfEventRead{
    "Unable to read the list of event definitions from the project because ",
    "creating an event definition object failed.", "reading an event definition object failed.",
    "Unable to seek on the event definition table",
    "Unable to seek next on the event definition table"};
constexpr SWfListRead kWfTransitionRead{
    "Unable to read the list of transition definitions from the project because ",
    "creating a transition definition object failed.",
    "reading a transition definition object failed.",
    "Unable to seek on the transition definition table",
    "Unable to seek next on the transition definition table"};

// The texts of one workflow list's save.
struct SWfListSave {
    const char* firstPart;
    // Used when the list or an item is null; the invalid text below is for an item that exists but
    // has the wrong type.
    const char* unreadable;
    const char* invalid;
};

constexpr SWfListSave kWfStateSave{kWfSaveState, "unable to read a state definition from the list.",
                                   "an invalid state definition was encountered."};
constexpr SWfListSave kWfEventSave{kWfSaveEvent,
                                   "unable to read an event definition from the list.",
                                   "an invalid event definition was encountered."};
constexpr SWfListSave kWfTransitionSave{kWfSaveTransition,
                                        "unable to read a transition definition from the list.",
                                        "an invalid transition definition was encountered."};

// Calls save on each item of the list in order while it answers true; a
// missing list or item, or an item of another kind, is logged and ends it.
template <class T, class Save>
bool WfSaveEachItem(const CNimbraDatabase& db, const CItemWithDBRecordIdList* list,
                    const SWfListSave& texts, Save&& save) {
    if (list == nullptr) {
        db.LogDatabaseMessageWithReason(kLogError, texts.firstPart, texts.unreadable);
        return false;
    }
    // Positions start at 1. The items before a failing one have already been handed to save, so
    // undoing them is left to the operation around this call.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        CItemWithDBRecordId* item = list->GetItemAt(i);
        T* typed = dynamic_cast<T*>(item);
        // A dynamic_cast of null gives null, so this one test covers both a missing item and one
        // of another type; the message then looks at item to tell them apart.
        if (typed == nullptr) {
            db.LogDatabaseMessageWithReason(kLogError, texts.firstPart,
                                            item == nullptr ? texts.unreadable : texts.invalid);
            return false;
        }
        // Nothing is logged here, because reporting a failed save is left to the callback, which
        // knows the table.
        if (!save(*typed)) {
            return false;
        }
    }
    return true;
}

// The stored rows of one workflow list by record id, to tell an edited
// item whose row would be written unchanged.
template <class Columns, class T>
class CWfStoredRows {
public:
    // Keeps pointers into the stored list without copying, so the stored workflow must outlive
    // this object. A null list leaves the map empty, and then each edited item counts as changed
    // and is written. Of two rows with the same id the first stays.
    explicit CWfStoredRows(const CItemWithDBRecordIdList* stored) {
        for (ArrayIndexT i = 1; stored != nullptr && i <= stored->GetCount(); ++i) {
            if (T* row = dynamic_cast<T*>(stored->GetItemAt(i))) {
                m_rows.emplace(row->GetRecordID(), row);
            }
        }
    }
    // An item is unchanged only if it is not new, a stored row has its id, and both agree in the
    // columns that Columns describes. A new item is written even when its id happens to match a
    // stored row.
    bool IsUnchanged(T& edited) const {
        const auto found = m_rows.find(edited.GetRecordID());
        return !edited.IsNew() && found != m_rows.end() &&
               NBSameRow<Columns>(edited, *found->second);
    }

private:
    // Not owned; the pointers belong to the stored workflow's list.
    std::unordered_map<int32_t, T*> m_rows;
};

// Columns and T are named by the caller, and List is deduced from the getter. Without a stored
// workflow the getter is not called and the result knows no rows.
template <class Columns, class T, class List>
CWfStoredRows<Columns, T> WfStoredRowsOf(CWorkflow* stored, List* (CWorkflow::*list)() const) {
    return CWfStoredRows<Columns, T>(stored != nullptr ? (stored->*list)() : nullptr);
}

// Every live row whose reference (read by get) is id gets -1 through set.
template <class Get, class Set>
bool WfClearReferences(CTblMgr& table, int32_t id, Get&& get, Set&& set) {
    // A row that refers to something else answers true untouched, so only matching rows are
    // written. For id 12, a row holding 12 gets -1 and a row holding 7 is left alone; a failed set
    // answers false.
    return ForEachLiveRow(table, [&] { return get() != id || set(-1); });
}

// Changes the objects only. SaveRuleActions later finds the marks and deletes the rows, which is
// how a rule's actions go together with the rule. Null entries are passed over here.
void WfMarkActionsDeleted(CFilterRule& rule) {
    CRuleActionList& actions = rule.GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        if (CRuleAction* action = actions.GetActionAt(i)) {
            action->SetDeleted(true);
        }
    }
}

}  // namespace

// ---- Workflow ----

bool CNimbraDatabase::SaveWorkflowDefinition(CWorkflowEditObj* workflow, bool* customFieldsChanged,
                                             CWorkflow* stored, int32_t* rowsWritten) {
    // A null workflow gets a plain false with no log line, and the two output values stay as the
    // caller left them.
    if (workflow == nullptr) {
        return false;
    }
    // The connection is taken first, so that its failure names the workflow.
    CDBConnectionSmartPtr connection;
    if (!GetDBConnection(connection)) {
        LogDatabaseMessageWithReason(kLogError, kWfSaveWorkflow, kWfNoConnection);
        return false;
    }
    // Starts from the caller's value, so a true from earlier work survives a save that changes no
    // custom fields.
    bool changed = customFieldsChanged != nullptr && *customFieldsChanged;
    // Shared by the three saves below: stored is what they compare against and may be null, and
    // written adds up across all three.
    SWorkflowRows rows{.stored = stored};
    const bool ok =
        RunRecordOperation(kWfSaveState, "CNimbraDatabase::SaveWorkflowDefinition", true, [&] {
            // The order matters. States and events get their record ids first and pass them on to
            // the rest of the workflow, so the transitions are written with final ids. A failing
            // step keeps the later ones from running.
            return SaveStateDefinitions(*workflow, rows) &&
                   SaveEventDefinitions(*workflow, changed, rows) &&
                   SaveTransitionDefinitions(*workflow, rows);
        });
    // Both outputs are filled on failure as well, so they tell what was attempted and mean stored
    // changes only when the result is true.
    if (customFieldsChanged != nullptr) {
        *customFieldsChanged = changed;
    }
    if (rowsWritten != nullptr) {
        *rowsWritten = rows.written;
    }
    connection.ReleaseDBConnection();
    return ok;
}

// Deletes, skips or writes each state. A written state hands its record id back to the workflow,
// so this has to run before anything that stores state ids.
bool CNimbraDatabase::SaveStateDefinitions(CWorkflowEditObj& workflow, SWorkflowRows& rows) {
    const auto stored = WfStoredRowsOf<CStateDefinitionsColumns, CStateDefinition>(
        rows.stored, &CWorkflow::GetStateList);
    return WfSaveEachItem<CStateDefinition>(
        *this, workflow.GetStateList(), kWfStateSave, [&](CStateDefinition& state) {
            if (state.IsDeleted()) {
                // Counted before the call, so a delete that fails is counted too; the same goes
                // for the writes.
                ++rows.written;
                return DeleteStateDefinition(state.GetRecordID());
            }
            // Compared whether marked modified or not: deactivating sets no mark.
            if (stored.IsUnchanged(state)) {
                return true;
            }
            ++rows.written;
            // Has to be read before SetRecordID: it is the value by which the rest of the workflow
            // still knows this state.
            const int32_t oldKey = state.GetKey();
            int32_t recordId = -1;
            if (!m_StateTblMgr.WriteRecordToDatabase(&state, recordId, 0)) {
                LogLastTableError(kWfSaveState, m_StateTblMgr);
                return false;
            }
            state.SetRecordID(recordId);
            // For example, if the state was known as 3 and its row got id 17, each 3 that refers
            // to it in the workflow becomes 17. With equal values there is nothing to replace.
            if (oldKey != recordId) {
                workflow.ReplaceStateIdEverywhere(oldKey, recordId);
            }
            return true;
        });
}

// Handles three things per event in a fixed order: its own row, its custom field definitions, and,
// for a deleted event, the references other records hold to it. The fields come after the row
// because they need the event's record id as owner.
bool CNimbraDatabase::SaveEventDefinitions(CWorkflowEditObj& workflow, bool& customFieldsChanged,
                                           SWorkflowRows& rows) {
    const auto stored = WfStoredRowsOf<CEventDefinitionsColumns, CEventDefinition>(
        rows.stored, &CWorkflow::GetEventList);
    return WfSaveEachItem<CEventDefinition>(
        *this, workflow.GetEventList(), kWfEventSave, [&](CEventDefinition& event) {
            // Null for an event that is not an edit object; such an event has its row saved, and
            // the field steps are left out.
            auto* editable = dynamic_cast<CEventDefinitionEditObj*>(&event);
            // An unchanged event keeps its row; its fields are saved as any event's.
            if (event.IsDeleted()) {
                ++rows.written;
                // Only the event row goes here; the custom fields and the references from other
                // tables follow further down in the same pass.
                if (!m_EventTblMgr.DeleteRecordFromDatabase(event.GetRecordID())) {
                    LogLastTableError(kWfSaveEvent, m_EventTblMgr);
                    return false;
                }
            } else if (!stored.IsUnchanged(event)) {
                ++rows.written;
                const int32_t oldKey = event.GetKey();
                int32_t recordId = -1;
                if (!m_EventTblMgr.WriteRecordToDatabase(&event, recordId, 0)) {
                    LogLastTableError(kWfSaveEvent, m_EventTblMgr);
                    return false;
                }
                event.SetRecordID(recordId);
                if (editable != nullptr) {
                    // Done whenever the row was written, before the fields are saved, so that they
                    // are stored under the event's record id and not under its earlier key.
                    editable->ReplaceFieldOwner(oldKey, recordId);
                }
                if (oldKey != recordId) {
                    workflow.ReplaceEventIdEverywhere(oldKey, recordId);
                }
            }
            if (editable != nullptr) {
                CNBFieldDefinitionListEditObj& fields = editable->GetFieldDefinitions();
                // Marking the definitions deleted lets the ordinary field save below remove them,
                // so a deleted event needs no separate path for its fields.
                if (event.IsDeleted()) {
                    for (ArrayIndexT f = 1; f <= fields.GetCount(); ++f) {
                        fields.GetDefinitionAt(f)->SetDeleted(true);
                    }
                }
                // Fresh for each event, then merged into customFieldsChanged, so a later event
                // without field changes cannot reset what an earlier one reported.
                bool updated = false;
                const bool saved = SaveCustomFieldDefinitions(kWorkflowRecordTypeDefect, &fields,
                                                              kWfKeepMainWindowCount,
                                                              kWfEventFieldWriteMode, &updated);
                // Merged before the result is checked, so the caller learns of a field change even
                // when this save then fails.
                customFieldsChanged = customFieldsChanged || updated;
                if (!saved) {
                    return false;
                }
            }
            // A kept event ends here with true. For a deleted one the references go last, after
            // its row and fields, and their outcome decides the result.
            return !event.IsDeleted() || ClearEventReferences(event.GetRecordID());
        });
}

// Removes a deleted event's id from auto-assignment rules, rule actions, the fix-event option and
// the groups' denied lists. It stops at the first table that fails and logs that table's error, so
// the caller must treat false as a half-done job.
bool CNimbraDatabase::ClearEventReferences(int32_t eventId) {
    if (!WfClearReferences(
            m_AutoAssignRulesTblMgr, eventId, [&] { return m_AutoAssignRulesTblMgr.GetEventID(); },
            [&](int32_t id) { return m_AutoAssignRulesTblMgr.SetEventID(id); })) {
        LogLastTableError(kWfSaveEvent, m_AutoAssignRulesTblMgr);
        return false;
    }
    const bool actionsCleared = WfClearReferences(
        m_RuleActionsTblMgr, eventId,
        [&] {
            // The option number holds an event id only for this target. Other targets are reported
            // as -1, so when event 12 goes, an action of another kind whose number is also 12
            // keeps it.
            return m_RuleActionsTblMgr.GetActionTarget() == kRuleTargetEventUsers
                       ? m_RuleActionsTblMgr.GetActionOptionULong()
                       : -1;
        },
        [&](int32_t id) { return m_RuleActionsTblMgr.SetActionOptionULong(id); });
    if (!actionsCleared) {
        LogLastTableError(kWfSaveEvent, m_RuleActionsTblMgr);
        return false;
    }
    // The option is written only if it names this event; the && skips the write otherwise, and
    // only a failed write enters the branch.
    if (m_DbOptionsTblMgr.GetFixEventID() == eventId && !m_DbOptionsTblMgr.SetFixEventID(-1)) {
        LogLastTableError(kWfSaveEvent, m_DbOptionsTblMgr);
        return false;
    }
    // Every occurrence goes, so that no group keeps a dangling denial.
    const bool groupsCleared = ForEachLiveRow(m_UserGroupTblMgr, [&] {
        CNBString text;
        CNBString edited;
        // EditIdList answers false when the list does not contain the id, and the row is then left
        // unwritten. The ids are separated by spaces here: removing 12 from "4 12 7 12" leaves 4
        // and 7.
        return !EditIdList(m_UserGroupTblMgr.GetStrEventSecurityDenied(text), eventId, ' ', nullptr,
                           edited) ||
               m_UserGroupTblMgr.SetStrEventSecurityDenied(edited.GetText());
    });
    if (!groupsCleared) {
        LogLastTableError(kWfSaveEvent, m_UserGroupTblMgr);
        return false;
    }
    return true;
}

// Relies on the state and event saves having run, since those replace provisional ids inside the
// workflow. The comparison with the stored rows therefore already sees the final ids.
bool CNimbraDatabase::SaveTransitionDefinitions(CWorkflowEditObj& workflow, SWorkflowRows& rows) {
    const auto stored = WfStoredRowsOf<CTransitionsColumns, CTransition>(
        rows.stored, &CWorkflow::GetTransitionList);
    return WfSaveEachItem<CTransition>(
        *this, workflow.GetTransitionList(), kWfTransitionSave, [&](CTransition& transition) {
            // The deleted check comes first, because a deleted transition may still equal its
            // stored row and would otherwise be skipped and stay in the table.
            if (!transition.IsDeleted() && stored.IsUnchanged(transition)) {
                return true;
            }
            ++rows.written;
            // A new transition's id is not handed back to it.
            int32_t recordId = -1;
            const bool ok =
                transition.IsDeleted()
                    ? m_TransitionTblMgr.DeleteRecordFromDatabase(transition.GetRecordID())
                    : m_TransitionTblMgr.WriteRecordToDatabase(&transition, recordId, 0);
            if (!ok) {
                LogLastTableError(kWfSaveTransition, m_TransitionTblMgr);
            }
            return ok;
        });
}

// Removes the state's row and then the rules in both rule tables that fire on a change to this
// state. It has its own initialization check and catch, so an exception becomes a logged false and
// does not leave the method.
bool CNimbraDatabase::DeleteStateDefinition(int32_t stateId) {
    try {
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, kWfSaveState, kWfNotInitialized);
            return false;
        }
        if (!m_StateTblMgr.DeleteRecordFromDatabase(stateId)) {
            LogLastTableError(kWfSaveState, m_StateTblMgr);
            return false;
        }
        // The state-change rules of the state go, each with its actions.
        auto deleteRules = [&](CTblMgr& rules, int32_t ownerKind, auto getType, auto getOption) {
            return ForEachLiveRow(rules, [&] {
                // Both conditions are needed: the option holds a state id only for state-change
                // rules, so a rule of another type with the same number in its option is kept.
                if (getType() != kRuleTypeStateChange || getOption() != stateId) {
                    return true;
                }
                // Read before the delete, because the row's id is still needed afterwards to find
                // the rule's actions.
                const int32_t ruleId = rules.GetRecordID();
                if (!rules.DeleteCurrentRecordFromDatabase(ruleId)) {
                    LogLastTableError(kWfSaveState, rules);
                    return false;
                }
                // The actions live in another table, so seeking there does not move the cursor of
                // the rule table being walked. The owner kind keeps the actions of a same-numbered
                // rule in the other table.
                return DeleteRuleActionRows(ownerKind, ruleId);
            });
        };
        // The getters are passed in because deleteRules sees only the CTblMgr base.
        // Auto-assignment rules are reached only if the notification rules went without failure.
        return deleteRules(
                   m_NotifyRulesTblMgr, kRuleOwnerNotify,
                   [&] { return m_NotifyRulesTblMgr.GetType(); },
                   [&] { return m_NotifyRulesTblMgr.GetOption(); }) &&
               deleteRules(
                   m_AutoAssignRulesTblMgr, kRuleOwnerAutoAssign,
                   [&] { return m_AutoAssignRulesTblMgr.GetType(); },
                   [&] { return m_AutoAssignRulesTblMgr.GetOption(); });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::DeleteStateDefinition", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Reads states, events and transitions into the three lists of an empty workflow. On failure the
// lists keep what was read up to then, so the caller should discard the object when this answers
// false.
bool CNimbraDatabase::ReadWorkflowDefinition(CWorkflow* workflow) {
    // Points to the texts of the list being read. mustBeEmpty moves it on, so it has to be called
    // before readList for the same list or a failure would name the wrong one.
    const SWfListRead* texts = &kWfStateRead;
    auto readList = [&](CTblMgr& table, CItemWithDBRecordIdList& list, int32_t recordType) {
        bool found = false;
        // Rows are found by the list's record type as parent id, so one pass gives the rows of
        // that type only.
        if (!table.SeekByParentID(recordType, found)) {
            LogDatabaseMessage(kLogError, texts->seek);
            return false;
        }
        while (found) {
            if (!table.IsDeleted()) {
                // Owned here until the list has accepted it, so the early returns free the object.
                std::unique_ptr<CItemWithDBRecordId> item(list.CreateItem());
                if (item == nullptr) {
                    LogDatabaseMessageWithReason(kLogError, texts->firstPart, texts->create);
                    return false;
                }
                if (!table.ReadCurrentRecord(item.get()) || !list.AddItem(item.get())) {
                    LogDatabaseMessageWithReason(kLogError, texts->firstPart, texts->read);
                    return false;
                }
                // Released only after AddItem succeeded; from then on the list owns the item, and
                // keeping it here would free it twice.
                item.release();
            }
            // Outside the deleted check on purpose: a deleted row is not read but must still be
            // stepped over, or the loop would stay on it.
            if (!table.SeekToNextByParentID(recordType, found)) {
                LogDatabaseMessage(kLogError, texts->seekNext);
                return false;
            }
        }
        return true;
    };
    // Besides checking the list it selects the texts for the read that follows. A missing list and
    // a list with items both fail, so rows never mix with earlier contents.
    auto mustBeEmpty = [&](const SWfListRead& next, const CItemWithDBRecordIdList* list) {
        texts = &next;
        if (list == nullptr) {
            LogDatabaseMessageWithReason(kLogError, next.firstPart, kWfInvalidObject);
            return false;
        }
        if (list->GetCount() != 0) {
            LogDatabaseMessageWithReason(kLogError, next.firstPart, kWfListNotEmpty);
            return false;
        }
        return true;
    };
    // The state list is checked before a connection is taken. The other two are checked only when
    // their turn comes, by which time the lists before them are already filled.
    if (workflow == nullptr || !mustBeEmpty(kWfStateRead, workflow->GetStateList())) {
        return false;
    }
    // The connection is taken first, so that its failure names the workflow.
    CDBConnectionSmartPtr connection;
    if (!GetDBConnection(connection)) {
        LogDatabaseMessageWithReason(kLogError, kWfReadWorkflow, kWfNoConnection);
        return false;
    }
    const bool ok = RunRecordOperation(
        kWfStateRead.firstPart, "CNimbraDatabase::ReadWorkflowDefinition", false, [&] {
            CStateDefinitionList* states = workflow->GetStateList();
            CEventDefinitionList* events = workflow->GetEventList();
            CTransitionList* transitions = workflow->GetTransitionList();
            // Each check stands directly before its read, and the && chain ends at the first
            // failure, with the message for that list already logged.
            return readList(m_StateTblMgr, *states, states->GetRecordType()) &&
                   mustBeEmpty(kWfEventRead, events) &&
                   readList(m_EventTblMgr, *events, events->GetRecordType()) &&
                   mustBeEmpty(kWfTransitionRead, transitions) &&
                   readList(m_TransitionTblMgr, *transitions, transitions->GetRecordType());
        });
    connection.ReleaseDBConnection();
    return ok;
}

// ---- Rules and their actions ----

bool CNimbraDatabase::SaveRuleActions(CFilterRule* rule, int32_t ownerKind, int32_t ruleId) {
    // Needs the rule's final record id in ruleId, so callers save the rule's row first. The same
    // pass serves deleted rules, whose actions have been marked deleted beforehand.
    CRuleActionList& actions = rule->GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        CRuleAction* action = actions.GetActionAt(i);
        if (action == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kWfSaveAction, kWfInvalidObject);
            return false;
        }
        if (action->IsDeleted()) {
            // An action never stored has no row to lose.
            if (action->GetRecordID() != -1 &&
                !m_RuleActionsTblMgr.DeleteRecordFromDatabase(action->GetRecordID())) {
                LogLastTableError(kWfSaveAction, m_RuleActionsTblMgr);
                return false;
            }
            // The deleted action stays in the list with its mark; only its row is gone.
            continue;
        }
        // Kind and rule id together name the owner, because the two rule tables number their rules
        // independently and the id alone could mean either.
        action->SetOwnerTableId(ownerKind);
        action->SetOwnerRuleId(ruleId);
        // For this target the user ids are stored as text in the option, separated by commas.
        // RemoveUserFromRuleActions edits the same text, so the format must stay the same in both
        // places.
        if (action->GetTarget() == kRuleTargetListedUsers) {
            CNBString text;
            action->GetUserIds().FormatCommaList(text);
            action->SetOptionText(text.GetText());
        }
        int32_t recordId = -1;
        if (!m_RuleActionsTblMgr.WriteRecordToDatabase(action, recordId, 0)) {
            LogLastTableError(kWfSaveAction, m_RuleActionsTblMgr);
            return false;
        }
        // Handing the id back makes a later save of the same object update this row, and lets a
        // later delete find it.
        action->SetRecordID(recordId);
    }
    return true;
}

// Works from the stored rows by rule id, without the rule object, which suits deletes where only
// the id is known.
bool CNimbraDatabase::DeleteRuleActionRows(int32_t ownerKind, int32_t ruleId) {
    bool found = false;
    bool ok = m_RuleActionsTblMgr.SeekByParentID(ruleId, found);
    while (ok && found) {
        // The other rule table's rule with the same id keeps its actions.
        if (m_RuleActionsTblMgr.GetOwnerTableID() == ownerKind) {
            ok = m_RuleActionsTblMgr.DeleteCurrentRecordFromDatabase(
                m_RuleActionsTblMgr.GetRecordID());
        }
        // The test of ok comes first, so after a failed delete there is no further seek that could
        // hide its error from the log line below.
        ok = ok && m_RuleActionsTblMgr.SeekToNextByParentID(ruleId, found);
    }
    if (!ok) {
        LogLastTableError(kWfSaveAction, m_RuleActionsTblMgr);
    }
    return ok;
}

// Takes a deleted user's id out of the actions that list users. The first half of the message
// comes from the caller, so a failure is logged under the operation that needed the removal.
bool CNimbraDatabase::RemoveUserFromRuleActions(int32_t userId, const char* firstPart) {
    const bool ok = ForEachLiveRow(m_RuleActionsTblMgr, [&] {
        // Only this target keeps user ids in the option text; for other targets the text must not
        // be edited as an id list.
        if (m_RuleActionsTblMgr.GetActionTarget() != kRuleTargetListedUsers) {
            return true;
        }
        CNBString text;
        CNBString remaining;
        // An action that does not name the user is not written. One that loses its last user keeps
        // its row, with no ids left in the text.
        return !EditIdList(m_RuleActionsTblMgr.GetActionOptionStr(text), userId, ',', nullptr,
                           remaining) ||
               m_RuleActionsTblMgr.SetActionOptionStr(remaining.GetText());
    });
    if (!ok) {
        LogLastTableError(firstPart, m_RuleActionsTblMgr);
    }
    return ok;
}

// Does its work without RunRecordOperation, so it can be part of a larger save;
// SaveSystemNotifyRulesManager is the form that wraps it as an operation of its own.
bool CNimbraDatabase::SaveNotifyRulesManager(CNotifyRulesManager* manager) {
    if (manager == nullptr) {
        LogDatabaseMessageWithReason(kLogError, kWfSaveNotify, kWfInvalidObject);
        return false;
    }
    for (int32_t l = 1; l <= manager->GetListCount(); ++l) {
        CFilterRuleList* list = manager->GetListAt(l);
        if (list == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kWfSaveNotify, kWfInvalidObject);
            return false;
        }
        for (ArrayIndexT i = list->GetCount(); i >= 1; --i) {
            CFilterRule* rule = list->GetRuleAt(i);
            if (rule == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kWfSaveNotify, kWfInvalidObject);
                return false;
            }
            // Goes in as the rule's present id and comes back from the write as the stored one,
            // which the actions then take as their owner.
            int32_t recordId = rule->GetRecordID();
            bool written = false;
            if (rule->IsDeleted()) {
                // Must precede SaveRuleActions below, which deletes only rows of marked actions;
                // unmarked ones would be written again for a rule that no longer exists.
                WfMarkActionsDeleted(*rule);
                written = m_NotifyRulesTblMgr.DeleteRecordFromDatabase(recordId);
            } else {
                // The manager's owner id becomes the parent id, which is the key
                // ReadNotifyRulesManagerFor seeks by.
                written = m_NotifyRulesTblMgr.WriteRecordToDatabase(rule, recordId,
                                                                    manager->GetOwnerId());
                rule->SetRecordID(recordId);
            }
            if (!written) {
                LogLastTableError(kWfSaveNotify, m_NotifyRulesTblMgr);
                return false;
            }
            // Runs for deleted and kept rules alike: for the first it removes the action rows, for
            // the second it writes them under the rule's id.
            if (!SaveRuleActions(rule, kRuleOwnerNotify, recordId)) {
                return false;
            }
        }
    }
    return true;
}

// Runs the shared save as one operation. The methods here that write pass true to
// RunRecordOperation, and those that read pass false.
bool CNimbraDatabase::SaveSystemNotifyRulesManager(CNotifyRulesManager* manager) {
    return RunRecordOperation(kWfSaveNotify, "CNimbraDatabase::SaveSystemNotifyRulesManager", true,
                              [&] { return SaveNotifyRulesManager(manager); });
}

bool CNimbraDatabase::ReadRuleActionsFor(CFilterRule* rule, int32_t ownerKind, int32_t ruleId) {
    try {
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, kWfReadActions, kWfNotInitialized);
            return false;
        }
        if (rule == nullptr) {
            // Thrown to reach the catch below, so a missing rule is logged as an unexpected error
            // and still answers false to the caller.
            throw std::invalid_argument("no rule");
        }
        CNBString reason;
        if (!ReadOwnRuleActions(m_RuleActionsTblMgr, ownerKind, ruleId, rule->GetActions(),
                                reason)) {
            LogDatabaseMessageWithReason(kLogError, kWfReadActions, reason.GetText());
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::ReadRuleActionsFor", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Reads the notification rules stored under one owner, each with its actions. A rule row that
// cannot be read ends the whole read, whereas unreadable actions cost only that rule.
bool CNimbraDatabase::ReadNotifyRulesManagerFor(CNotifyRulesManager* manager, int32_t ownerId) {
    return RunRecordOperation(
        kWfReadNotify, "CNimbraDatabase::ReadNotifyRulesManagerFor", false, [&] {
            if (manager == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kWfReadNotify, kWfInvalidObject);
                return false;
            }
            bool found = false;
            if (!m_NotifyRulesTblMgr.SeekByParentID(ownerId, found)) {
                LogDatabaseMessageWithReason(kLogError, kWfReadNotify,
                                             "unable to seek on notification rules table.");
                return false;
            }
            while (found) {
                if (!m_NotifyRulesTblMgr.IsDeleted()) {
                    auto rule = std::make_unique<CNotifyRule>();
                    if (!m_NotifyRulesTblMgr.ReadCurrentRecord(rule.get())) {
                        LogDatabaseMessageWithReason(kLogError, kWfReadNotify,
                                                     "reading a notification object failed.");
                        return false;
                    }
                    // A rule without its complete actions is left out with a warning and the walk
                    // goes on; the unique_ptr frees it. ReadAutoAssignRulesManager is stricter and
                    // fails in the same situation.
                    if (ReadRuleActionsFor(rule.get(), kRuleOwnerNotify, rule->GetRecordID())) {
                        manager->AddRule(std::move(rule));
                    } else {
                        LogDatabaseMessage(kLogWarning,
                                           "Reading a notification rule's actions failed");
                    }
                }
                if (!m_NotifyRulesTblMgr.SeekToNextByParentID(ownerId, found)) {
                    LogDatabaseMessageWithReason(
                        kLogError, kWfReadNotify,
                        "unable to seek next on notification rules table.");
                    return false;
                }
            }
            // Set only after the last row was read, so a failed read leaves the manager's owner as
            // it was. A later save stores the rules under this id.
            manager->SetOwnerId(ownerId);
            return true;
        });
}

// Shared by the ordinary rules and each list's default rule. It logs its own failures, so the
// caller just passes the false on.
bool CNimbraDatabase::SaveAutoAssignRule(CAutoAssignRule* rule) {
    int32_t recordId = rule->GetRecordID();
    if (rule->IsDeleted()) {
        // As with notification rules, the marks make SaveRuleActions remove the action rows
        // instead of writing them.
        WfMarkActionsDeleted(*rule);
        if (!m_AutoAssignRulesTblMgr.DeleteRecordFromDatabase(recordId)) {
            LogLastTableError(kWfSaveAssign, m_AutoAssignRulesTblMgr);
            return false;
        }
        return SaveRuleActions(rule, kRuleOwnerAutoAssign, recordId);
    }
    // The parent id is 0 here, since these rules belong to no single user; the read walks the
    // whole table instead of seeking by owner.
    if (!m_AutoAssignRulesTblMgr.WriteRecordToDatabase(rule, recordId, 0)) {
        LogLastTableError(kWfSaveAssign, m_AutoAssignRulesTblMgr);
        return false;
    }
    // The actions below are stored under this id, so it has to be known before they are saved.
    rule->SetRecordID(recordId);
    return SaveRuleActions(rule, kRuleOwnerAutoAssign, recordId);
}

bool CNimbraDatabase::SaveSystemAutoAssignRulesManager(CAutoAssignRulesManager* manager) {
    return RunRecordOperation(
        kWfSaveAssign, "CNimbraDatabase::SaveSystemAutoAssignRulesManager", true, [&] {
            if (manager == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kWfSaveAssign, kWfInvalidObject);
                return false;
            }
            for (int32_t l = 1; l <= manager->GetListCount(); ++l) {
                // Null covers both a missing list and one of another type, and both end the save
                // with the same message.
                auto* list = dynamic_cast<CAutoAssignRuleList*>(manager->GetListAt(l));
                if (list == nullptr) {
                    LogDatabaseMessageWithReason(kLogError, kWfSaveAssign, kWfInvalidObject);
                    return false;
                }
                for (ArrayIndexT i = list->GetCount(); i >= 1; --i) {
                    CAutoAssignRule* rule = list->GetAutoAssignRuleAt(i);
                    if (rule == nullptr) {
                        LogDatabaseMessageWithReason(kLogError, kWfSaveAssign, kWfInvalidObject);
                        return false;
                    }
                    if (!SaveAutoAssignRule(rule)) {
                        return false;
                    }
                }
                // The default rule is kept apart from the numbered ones, so the loop above does
                // not reach it and it needs a save of its own in each list.
                if (!SaveAutoAssignRule(&list->GetDefaultRule())) {
                    return false;
                }
            }
            return true;
        });
}

// Walks the whole rule table and lets the manager place each rule. Rules added before a failure
// stay in the manager, so its contents are complete only when this answers true.
bool CNimbraDatabase::ReadAutoAssignRulesManager(CAutoAssignRulesManager* manager) {
    return RunRecordOperation(
        kWfReadAssign, "CNimbraDatabase::ReadAutoAssignRulesManager", false, [&] {
            if (manager == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kWfReadAssign, kWfInvalidObject);
                return false;
            }
            // Carries a failure out of the lambda, which can answer only true or false. It is
            // still null after the walk if no rule failed to read.
            const char* reason = nullptr;
            ForEachLiveRow(m_AutoAssignRulesTblMgr, [&] {
                auto rule = std::make_unique<CAutoAssignRule>();
                if (!m_AutoAssignRulesTblMgr.ReadCurrentRecord(rule.get())) {
                    reason = "Reading the auto-assignment rule object failed. ";
                    return false;
                }
                if (!ReadRuleActionsFor(rule.get(), kRuleOwnerAutoAssign, rule->GetRecordID())) {
                    reason = "reading the auto-assignment actions failed.";
                    return false;
                }
                // Order 0 becomes its list's default rule.
                manager->AddRule(std::move(rule));
                return true;
            });
            if (reason != nullptr) {
                LogDatabaseMessageWithReason(kLogError, kWfReadAssign, reason);
                return false;
            }
            return true;
        });
}

// ---- Deletes that other records refer to ----

bool CNimbraDatabase::DeleteEmailTemplate(int32_t templateId) {
    try {
        // The base class deletes the template itself; references are touched only once that
        // succeeded, so a refused delete leaves rules and options as they were.
        if (!CHalvornDatabase::DeleteEmailTemplate(templateId)) {
            return false;
        }
        if (!WfClearReferences(
                m_NotifyRulesTblMgr, templateId,
                [&] { return m_NotifyRulesTblMgr.GetEmailTemplateID(); },
                [&](int32_t id) { return m_NotifyRulesTblMgr.SetEmailTemplateID(id); })) {
            LogLastTableError(kWfDeleteTemplate, m_NotifyRulesTblMgr);
            return false;
        }
        // Options 91, 92, 93, 94 and 98, in this order.
        CNimbraDbOptionsTblMgr& o = m_DbOptionsTblMgr;
        // Pairs each option's getter with its setter as member pointers, so one loop can treat
        // them alike. Another option that names a template needs only a further pair here.
        const struct {
            int32_t (CNimbraDbOptionsTblMgr::*get)();
            bool (CNimbraDbOptionsTblMgr::*set)(int32_t);
        } options[] = {{&CNimbraDbOptionsTblMgr::GetMailImportAckTemplateID,
                        &CNimbraDbOptionsTblMgr::SetMailImportAckTemplateID},
                       {&CNimbraDbOptionsTblMgr::GetPostrillAckTemplateID,
                        &CNimbraDbOptionsTblMgr::SetPostrillAckTemplateID},
                       {&CNimbraDbOptionsTblMgr::GetCloseNotificationTemplateID,
                        &CNimbraDbOptionsTblMgr::SetCloseNotificationTemplateID},
                       {&CNimbraDbOptionsTblMgr::GetChangeNotificationTemplateID,
                        &CNimbraDbOptionsTblMgr::SetChangeNotificationTemplateID},
                       {&CNimbraDbOptionsTblMgr::GetFenlarkAckTemplateID,
                        &CNimbraDbOptionsTblMgr::SetFenlarkAckTemplateID}};
        for (const auto& option : options) {
            // Only an option that names the deleted template is reset to -1. The others are
            // skipped before the setter runs, and a failed write ends the loop with the options
            // before it already reset.
            if ((o.*option.get)() == templateId && !(o.*option.set)(-1)) {
                LogLastTableError(kWfDeleteTemplate, o);
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::DeleteEmailTemplate", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Deletes the filter and resets the auto-assignment and notification rules that used it. The rules
// themselves stay, and all steps run in one operation.
bool CNimbraDatabase::DeleteFilterRecord(int32_t filterId) {
    return RunRecordOperation(kWfDeleteFilter, "CNimbraDatabase::DeleteFilterRecord", true, [&] {
        // Has to be refused: -1 is the value the steps below write for a missing filter, so it can
        // never name a stored one.
        if (filterId == -1) {
            LogDatabaseMessageWithReason(kLogError, kWfDeleteFilter, "record ID is invalid.");
            return false;
        }
        if (!CHalvornDatabase::DeleteFilterRecord(filterId)) {
            return false;
        }
        // -1: the rules that used the filter match no issue.
        if (!WfClearReferences(
                m_AutoAssignRulesTblMgr, filterId,
                [&] { return m_AutoAssignRulesTblMgr.GetFilterID(); },
                [&](int32_t id) { return m_AutoAssignRulesTblMgr.SetFilterID(id); })) {
            LogLastTableError(kWfDeleteFilter, m_AutoAssignRulesTblMgr);
            return false;
        }
        if (!WfClearReferences(
                m_NotifyRulesTblMgr, filterId, [&] { return m_NotifyRulesTblMgr.GetFilterID(); },
                [&](int32_t id) { return m_NotifyRulesTblMgr.SetFilterID(id); })) {
            LogLastTableError(kWfDeleteFilter, m_NotifyRulesTblMgr);
            return false;
        }
        return true;
    });
}
