#pragma once
// A project document opened without a server for the issue window's table
// tests and shots: the test project's fields, two users, a small workflow
// and field security on one event definition.
//
//     nb_defect_tables_test::TablesDocument project;
//     table.InitColumns(&project.Doc());

#include <initializer_list>
#include <memory>

#include "client/shell/db_doc.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_defect_tables_test {

// Events 1 Assign (one state) and 3 Resolve (-> 2 or 3, time tracking);
// users 1 Ada Lovelace and 2 Bob Stone. Resolve's date field is hidden in
// edit and view mode (setting kind 2), its user and notes fields in the
// add modes.
constexpr int32_t kTableAssign = 1, kTableResolve = 3;

class TablesDocument {
public:
    TablesDocument() {
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        lookup.SetLabels(labels.release(), true);
        auto* fields = nb_lookup_test::MakeTestProjectFields();
        nb_lookup_test::AddTestField(*fields, 7304, kTableResolve, kEventFieldHours, "", "Hours",
                                     "Hours", kFieldControlNone, kFieldValueText, 4);
        lookup.SetFieldDefinitions(fields, true);
        auto* users = new CUserList;
        nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
        nb_lookup_test::AddTestUser(*users, 2, "Bob", "Stone", "bob", 1, false);
        lookup.SetList(kItemKindUser, users, true);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        CFieldSecurityList& security = logon.m_fieldSecurity.Make();
        security.SetAccessLevel(MakeFieldKey(kTableResolve, kEventFieldDate), kFieldSecurityEdit,
                                kFieldAccessHidden);
        security.SetAccessLevel(MakeFieldKey(kTableResolve, kEventFieldBy), kFieldSecurityAdd,
                                kFieldAccessHidden);
        security.SetAccessLevel(MakeFieldKey(kTableResolve, kEventFieldNotes), kFieldSecurityAdd,
                                kFieldAccessHidden);
        {
            // The project has no spelling files; what opening says of them is no one's concern.
            CNBMessageBoxRecorder quiet;
            m_bOpened = m_document.OpenDocument(1, logon, nullptr);
        }

        auto workflow = std::make_unique<CDefectWorkflow>();
        AddEventDefinition(*workflow, kTableAssign, "Assign", {2});
        AddEventDefinition(*workflow, kTableResolve, "Resolve", {2, 3})->SetTimeTracking(true);
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(2);
        state->SetName("Assigned");
        workflow->GetStateList()->AddDefinition(std::move(state), true, false);
        m_document.SetWorkflow(std::move(workflow));
    }

    CDBDoc& Doc() { return m_document; }
    bool Opened() const { return m_bOpened; }

private:
    static CDefectEventDefinition* AddEventDefinition(CDefectWorkflow& workflow, int32_t id,
                                                      const char* name,
                                                      std::initializer_list<int32_t> states) {
        auto event = std::make_unique<CDefectEventDefinition>();
        event->SetRecordID(id);
        event->SetName(name);
        for (const int32_t state : states) {
            event->GetResultingStates().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(state)));
        }
        CDefectEventDefinition* raw = event.get();
        workflow.GetEventList()->AddDefinition(std::move(event), true, false);
        return raw;
    }

    CDBDoc m_document;
    bool m_bOpened = false;
};

inline CDefectEvent* AddIssueEvent(CDefect& issue, int32_t definition, int32_t user, CHVDate date) {
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinitionID(definition);
    event->SetUserID(user);
    event->SetDate(date);
    CDefectEvent* raw = event.get();
    issue.AddEvent(std::move(event), true, nullptr);
    return raw;
}

}  // namespace nb_defect_tables_test
