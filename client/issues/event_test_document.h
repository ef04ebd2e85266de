#pragma once
// A project document opened without a server for the event tests: users
// 1 Ada (the logged-on user) and 2 Bob, states 1 Open, 2 Fixed, 3 Closed,
// and four event definitions with their seven basic fields:
//   10 "Comment" order 1: informational, no resulting state;
//   11 "Resolve" order 2: -> 2 or 3, time tracking on;
//   12 "Close"   order 5: -> 3 only;
//   13 "Assign"  order 3: assigns, -> 0 or 1, release notes, custom field 301.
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
#include "model/fields/field_security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_issue_event_test {

constexpr int32_t kComment = 10, kResolve = 11, kClose = 12, kAssign = 13;
constexpr int32_t kOpen = 1, kFixed = 2, kClosed = 3;

struct EventProject {
    // Field key, setting kind, level.
    std::vector<std::tuple<int32_t, int16_t, int16_t>> security;
    std::vector<int32_t> denied;
    std::vector<int32_t> deniedEvents;
    bool versionPickList = false;
};

class EventDocument {
public:
    explicit EventDocument(const EventProject& project = {}) {
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        lookup.SetLabels(labels.release(), true);
        auto* fields = nb_lookup_test::MakeTestProjectFields();
        int32_t recordId = 7000;
        const char* names[] = {"",           "Entered By",      "Date",      "Notes",
                               "Time Spent", "Resulting State", "Assign To", "Release Version"};
        for (const int32_t event : {kComment, kResolve, kClose, kAssign}) {
            for (int16_t field = 1; field <= 7; ++field) {
                nb_lookup_test::AddTestField(*fields, recordId++, event, field, "", names[field],
                                             names[field], kFieldControlNone, kFieldValueText,
                                             field);
            }
        }
        nb_lookup_test::AddTestField(*fields, 7900, kAssign, 301, "RISK", "Risk", "Risk",
                                     kFieldControlEdit, kFieldValueText, 8);
        lookup.SetFieldDefinitions(fields, true);
        auto* users = new CUserList;
        nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
        nb_lookup_test::AddTestUser(*users, 2, "Bob", "Stone", "bob", 1, false);
        lookup.SetList(kItemKindUser, users, true);
        CNBDbOptions& options = logon.m_options.Make();
        options.SetNumber(kOptVersionFormat, project.versionPickList ? 1 : 0);
        logon.m_displaySettings.Make();
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : project.denied) {
            denied.AddUnique(right);
        }
        CAdvDynamicArray& deniedEvents = logon.m_deniedEvents.Make(4);
        for (const int32_t event : project.deniedEvents) {
            deniedEvents.AddUnique(event);
        }
        logon.m_deniedGlobalRights.Make(4);
        CFieldSecurityList& security = logon.m_fieldSecurity.Make();
        for (const auto& [field, kind, level] : project.security) {
            security.SetAccessLevel(field, kind, level);
        }
        {
            // The project has no spelling files.
            CNBMessageBoxRecorder quiet;
            m_bOpened = m_document.OpenDocument(1, logon, nullptr);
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
        m_document.SetWorkflow(std::move(workflow));
    }

    CDBDoc& Doc() { return m_document; }
    bool Opened() const { return m_bOpened; }
    const CDefectWorkflow& Workflow() { return *m_document.GetWorkflow(); }
    CEventDefinition* Definition(int32_t id) { return Workflow().FindEventDefinition(id); }

    // A new event of the definition, as the event commands make it.
    std::unique_ptr<CDefectEvent> NewEvent(int32_t definition) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinition(*Definition(definition));
        event->SetDate(CHVDate(2026, 12, 1));
        return event;
    }

private:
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
        CDefectEventDefinition* raw = event.get();
        workflow.GetEventList()->AddDefinition(std::move(event), true, false);
        raw->SetOrder(order);
        return raw;
    }

    CDBDoc m_document;
    bool m_bOpened = false;
};

}  // namespace nb_issue_event_test
