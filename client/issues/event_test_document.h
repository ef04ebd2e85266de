/*
 * Builds a small project in memory and opens a real document on it, so that dialogs can be run
 * with no server. The constructor fills a logon response with labels, fields, users, options,
 * denied rights and field security, opens the document from it, and then sets the relationships
 * and the workflow on the opened document. The settings struct is read only during that
 * construction, so changing it later has no effect. Afterwards callers take the document, its
 * workflow and new events from the one object, and they all share its state. The private helpers
 * each turn a few plain values into workflow, pop-up or relationship records.
 */
#pragma once
// A project document opened without a server for the event tests: users
// 1 Ada (the logged-on user) and 2 Bob, states 1 Open, 2 Fixed, 3 Closed,
// and four event definitions with their seven basic fields:
//   10 "Comment" order 1: informational, no resulting state;
//   11 "Resolve" order 2: -> 2 or 3, time tracking on;
//   12 "Close"   order 5: -> 3 only;
//   13 "Assign"  order 3: assigns, -> 0 or 1, release notes, custom field 301.
// With relationships: Assign's pop-ups 302 "Cause" (1 "Code", 2 "Docs") and
// 303 "Area" (1 "Parser", 2 "Manual"), versions 1 "1.10" 2 "1.9" 3 "v2";
// priority "High" (1) takes Cause "Docs" away, Cause "Docs" takes Area
// "Parser" away, an empty Area takes version "1.9" away.
//
//     nb_issue_event_test::EventDocument project;
//     dialog.Setup(&project.Doc(), kEventDlgAdd, project.Doc().GetWorkflow(), 0, ...);

#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/session/logon_messages.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_issue_event_test {

// Record IDs of the definitions and states. They also serve as the values in the resulting-state
// and allowed-event lists, so an ID changed here changes those lists with it.
constexpr int32_t kComment = 10, kResolve = 11, kClose = 12, kAssign = 13;
constexpr int32_t kOpen = 1, kFixed = 2, kClosed = 3;

// What a test varies about the project. Left at its defaults it denies no command or event, sets
// no field security and leaves out the pop-ups, the version list and the relationships.
struct EventProject {
    // Field key, setting kind, level.
    std::vector<std::tuple<int32_t, int16_t, int16_t>> security;
    std::vector<int32_t> denied;
    // Event definition IDs, such as kClose, as opposed to the command rights in the list above.
    std::vector<int32_t> deniedEvents;
    bool versionPickList = false;
    // Takes effect at two points: the pop-ups and versions go into the logon before the document
    // is opened, the relationship records into the document's lookup after.
    bool relations = false;
    // Children a parent no longer allows are forced to not set.
    bool forceChildren = false;
};

constexpr int32_t kCauseField = 302, kAreaField = 303;
// Positions, counted from 1, in the name lists the constructor passes: "Docs" is second in
// {"Code", "Docs"}, "Parser" first in {"Parser", "Manual"}, "1.9" second among the versions.
// Reordering those names means changing these too.
constexpr int32_t kCauseDocs = 2, kAreaParser = 1, kVersionOneNine = 2;

// Owns the document. What Doc, Workflow and Definition return points into it, so this object has
// to outlive the dialogs and events that use them.
class EventDocument {
public:
    explicit EventDocument(const EventProject& project = {}) {
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        // After release() nothing here deletes the labels. The same holds for the field and user
        // lists below, which are handed over as plain pointers.
        lookup.SetLabels(labels.release(), true);
        auto* fields = nb_lookup_test::MakeTestProjectFields();
        int32_t recordId = 7000;
        // The first entry is a filler: field numbers run from 1 to 7, so names[field] needs no
        // offset.
        const char* names[] = {"",           "Entered By",      "Date",      "Notes",
                               "Time Spent", "Resulting State", "Assign To", "Release Version"};
        for (const int32_t event : {kComment, kResolve, kClose, kAssign}) {
            for (int16_t field = 1; field <= 7; ++field) {
                // Record IDs run on across the events: Comment takes 7000 to 7006, Resolve starts
                // at 7007 and Assign ends at 7027, well below the fixed 7900 to 7902 used for the
                // custom fields.
                CNBFieldDefinition* definition = nb_lookup_test::AddTestField(
                    *fields, recordId++, event, field, "", names[field], names[field],
                    kFieldControlNone, kFieldValueText, field);
                // New events: the logged-on user, today.
                if (field == kEventFieldBy || field == kEventFieldDate) {
                    definition->SetAllowDeflt(true);
                    definition->SetDefaultVal(field == kEventFieldBy ? kFieldDefaultCurrentUser
                                                                     : 1);
                }
            }
        }
        nb_lookup_test::AddTestField(*fields, 7900, kAssign, 301, "RISK", "Risk", "Risk",
                                     kFieldControlEdit, kFieldValueText, 8);
        if (project.relations) {
            // The pop-ups join the field list before the lookup receives it below. They belong to
            // Assign alone, as does custom field 301.
            AddPopup(*fields, 7901, kCauseField, "Cause", {"Code", "Docs"});
            AddPopup(*fields, 7902, kAreaField, "Area", {"Parser", "Manual"});
            lookup.SetList(NBKindCode("vrsn"),
                           nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"1.10", "1.9", "v2"}),
                           true);
        }
        lookup.SetFieldDefinitions(fields, true);
        auto* users = new CUserList;
        nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
        nb_lookup_test::AddTestUser(*users, 2, "Bob", "Stone", "bob", 1, false);
        lookup.SetList(kItemKindUser, users, true);
        CNBDbOptions& options = logon.m_options.Make();
        options.SetNumber(kOptVersionFormat, project.versionPickList ? 1 : 0);
        // Adding and editing have separate options, and one switch sets both, so a test sees the
        // same forcing in either mode.
        options.SetFlag(kOptAddForceRelNotSet, project.forceChildren);
        options.SetFlag(kOptEditForceRelNotSet, project.forceChildren);
        // With the preference on, NBReportForcedNotSet shows its message box, so a test that
        // forces fields has to expect one.
        logon.m_displaySettings.Make().SetWarnFieldRelation(true);
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : project.denied) {
            denied.AddUnique(right);
        }
        CAdvDynamicArray& deniedEvents = logon.m_deniedEvents.Make(4);
        for (const int32_t event : project.deniedEvents) {
            deniedEvents.AddUnique(event);
        }
        // Made but left empty: the logon carries the list with no global right in it.
        logon.m_deniedGlobalRights.Make(4);
        CFieldSecurityList& security = logon.m_fieldSecurity.Make();
        for (const auto& [field, kind, level] : project.security) {
            security.SetAccessLevel(field, kind, level);
        }
        {
            // The project has no spelling files.
            CNBMessageBoxRecorder quiet;
            // The inner block ends the recorder's life right after opening, so it takes no message
            // boxes raised later. The result is kept for Opened(); the steps below do not look at
            // it.
            m_bOpened = m_document.OpenDocument(1, logon, nullptr);
        }
        if (project.relations) {
            // The three rules form a chain. With forcing on, take Area "Parser" and version "1.9"
            // and choose Cause "Docs": Area loses "Parser" and becomes not set, and its empty
            // value 0 then takes "1.9" away. One choice so reaches two levels down.
            m_document.GetLookup()->SetRelationalFieldRecords(
                Relations({{5, MakeFieldKey(kAssign, kCauseField), 1, kCauseDocs},
                           {MakeFieldKey(kAssign, kCauseField), MakeFieldKey(kAssign, kAreaField),
                            kCauseDocs, kAreaParser},
                           {MakeFieldKey(kAssign, kAreaField),
                            MakeFieldKey(kAssign, kEventFieldReleaseVersion), 0, kVersionOneNine}})
                    .release(),
                true);
        }
        auto workflow = std::make_unique<CDefectWorkflow>();
        State(*workflow, kOpen, "Open", kStateAttributeOpen);
        State(*workflow, kFixed, "Fixed", kStateAttributeOpen);
        State(*workflow, kClosed, "Closed", kStateAttributeClosed);
        Event(*workflow, kComment, "Comment", 1, {})->SetInformational(true);
        Event(*workflow, kResolve, "Resolve", 2, {kFixed, kClosed})->SetTimeTracking(true);
        Event(*workflow, kClose, "Close", 5, {kClosed});
        CEventDefinition* assign = Event(*workflow, kAssign, "Assign", 3, {0, kOpen});
        assign->SetAssignmentEffect(kAssignEffectAssigns);
        assign->SetIncludeInReleaseNotes(true);
        // Open allows every event and is where issues start; Fixed allows
        // Close and Assign to assigned users only; Closed allows none.
        Transition(*workflow, kOpen, {kResolve, kClose, kAssign}, true);
        Transition(*workflow, kFixed, {kClose, kAssign}, false);
        // The state is looked up by ID and used at once, so State must have added Fixed before
        // this line.
        workflow->FindStateDefinition(kFixed)->SetOnlyAssignedUsers(true);
        // The workflow is filled completely before it is handed over, since the local pointer is
        // null after the move.
        m_document.SetWorkflow(std::move(workflow));
    }

    CDBDoc& Doc() { return m_document; }
    bool Opened() const { return m_bOpened; }
    const CDefectWorkflow& Workflow() { return *m_document.GetWorkflow(); }
    // Not const, although Workflow() is: a caller can change a definition in place, as the
    // attachments shot does with SetAllowAttachments, and the change stays for the project's later
    // events.
    CEventDefinition* Definition(int32_t id) { return Workflow().FindEventDefinition(id); }

    // A new event of the definition, as the event commands make it.
    std::unique_ptr<CDefectEvent> NewEvent(int32_t definition) {
        auto event = std::make_unique<CDefectEvent>();
        // The definition is dereferenced without a test, so the ID has to be one of the project's
        // four.
        event->SetEventDefinition(*Definition(definition));
        // A fixed day keeps tests and screenshots the same whenever they run.
        event->SetDate(CHVDate(2026, 12, 1));
        return event;
    }

private:
    static void AddPopup(CNBFieldDefinitionList& fields, int32_t recordId, int16_t field,
                         const char* name, std::initializer_list<const char*> items) {
        CNBFieldDefinition* popup =
            nb_lookup_test::AddTestField(fields, recordId, kAssign, field, "", name, name,
                                         kFieldControlPopup, kFieldValueInteger, field);
        popup->CreateItemList();
        // Item IDs count from 1 in the order given, which leaves 0 for an empty field, the parent
        // value the rule from Area to version relies on.
        int32_t id = 1;
        for (const char* item : items) {
            popup->AddPopupItem(new CFieldItemName(item, id, id));
            ++id;
        }
    }
    // Parent key, child key, the parent's item and the child item it takes away.
    struct Rule {
        int32_t parent, child, parentItem, removed;
    };
    static std::unique_ptr<CRelationalFieldRecordList> Relations(
        std::initializer_list<Rule> rules) {
        auto list = std::make_unique<CRelationalFieldRecordList>();
        int32_t id = 1;
        for (const Rule& rule : rules) {
            auto record = std::make_unique<CRelationalFieldRecord>(rule.parent, rule.child);
            record->SetRecordID(id++);
            // The rule has to be created before the next line looks it up and uses the result
            // unchecked.
            record->EnsureRuleForParentItem(rule.parentItem);
            record->FindRuleForParentItem(rule.parentItem)->AddChild(rule.removed);
            list->Append(std::move(record));
        }
        return list;
    }
    static void State(CDefectWorkflow& workflow, int32_t id, const char* name, int16_t attribute) {
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetStateAttribute(attribute);
        workflow.GetStateList()->AddDefinition(std::move(state), true, false);
    }
    static CEventDefinition* Event(CDefectWorkflow& workflow, int32_t id, const char* name,
                                   int32_t order, std::initializer_list<int32_t> states) {
        auto event = std::make_unique<CDefectEventDefinition>();
        event->SetRecordID(id);
        event->SetName(name);
        for (const int32_t state : states) {
            event->GetResultingStates().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(state)));
        }
        event->SetOrder(order);
        // Taken before the move, which leaves the unique_ptr null. The workflow owns the
        // definition from then on, and the returned pointer is good only while it keeps it.
        CDefectEventDefinition* raw = event.get();
        // Not renumbered: the gaps in the orders are the point.
        workflow.GetEventList()->AddDefinition(std::move(event), false, false);
        return raw;
    }

    static void Transition(CDefectWorkflow& workflow, int32_t state,
                           std::initializer_list<int32_t> events, bool isDefault) {
        auto transition = std::make_unique<CTransition>();
        // Derived from the state, so Open gets 101 and Fixed 102. The IDs stay distinct as long as
        // a state has no more than one transition.
        transition->SetRecordID(100 + state);
        transition->SetStateId(state);
        transition->SetDefault(isDefault);
        for (const int32_t event : events) {
            transition->GetAllowedEvents().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(event)));
        }
        workflow.GetTransitionList()->AddTransition(std::move(transition));
    }

    CDBDoc m_document;
    bool m_bOpened = false;
};

}  // namespace nb_issue_event_test
