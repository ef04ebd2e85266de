#pragma once
// Entering a workflow event on issues: load a new event for a definition and
// a set of issues (27), load an event of the issue being edited (28), save
// (29), cancel the pending event (245) and delete an event (30).
//
// A server-filled load response lends the session's event and field security
// and the cache's workflow, and owns the lists it made for the answer; a
// response read from the wire owns everything.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/edit/item_window.h"
#include "messages/message_members.h"
#include "messages/session/session_messages.h"
#include "messages/workflow/workflow_members.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/electronic_signature.h"
#include "model/workflow/defect_workflow.h"

enum : int16_t {
    kMsgTypeLoadAddDefectAction = 27,
    kMsgTypeEditDefectAction = 28,
    kMsgTypeSaveDefectAction = 29,
    kMsgTypeDeleteDefectAction = 30,
    kMsgTypeCancelAddEditDefectAction = 245,
};

// Open-closed state of the issues an event is entered on.
enum : int32_t {
    kIssuesStateUnknown = 0,
    kIssuesClosed = 1,
    kIssuesOpen = 2,
    kIssuesOpenAndClosed = 3,
};

// What the two event-window answers share after their own leading members:
// the assignable users and customers, the project option, the release
// versions and the field security.
class CNBEventWindowLists {
public:
    void ResetEventWindowLists();

    template <class Ar>
    void EventWindowLists(Ar& ar) {
        NBHeldList(ar, m_users);
        NBHeldList(ar, m_customers);
        ar.Short(m_nProjectOption);
        NBHeldList(ar, m_versions);
        ar.Optional(m_fieldSecurity);
    }

    // The user's time zone, the event rights, the two project options and the
    // issues' open-closed state, which close both answers.
    template <class Ar>
    void EventWindowTail(Ar& ar) {
        ar.Short(m_nTimeZoneChoice);
        ar.Long(m_nTimeOffset);
        ar.Long(m_nEventRights);
        ar.Byte(m_bProjectOption);
        ar.Byte(m_bSpellingOff);
        ar.Long(m_nOpenClosedState);
    }

    NBHeld<CNBDropdownData> m_users;
    NBHeld<CNBDropdownData> m_customers;
    int16_t m_nProjectOption = 0;
    NBHeld<CNBDropdownData> m_versions;
    // Lent from the session by the server.
    NBHeld<CFieldSecurityList> m_fieldSecurity;

    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    int32_t m_nEventRights = 0;
    bool m_bProjectOption = false;
    bool m_bSpellingOff = false;
    int32_t m_nOpenClosedState = kIssuesStateUnknown;
};

class CNBRequestLoadAddDefectAction : public CNBRequest {
public:
    CNBRequestLoadAddDefectAction() : CNBRequest(kMsgTypeLoadAddDefectAction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nEventDefinitionId);
        ar.List(&m_issueIds);
        ar.Byte(m_nMode);
    }

    int32_t m_nEventDefinitionId = 0;
    CAdvDynamicArray m_issueIds{4};
    uint8_t m_nMode = kItemWindowAdd;
};

class CNBRequestLoadAddDefectActionResp : public CNBRequestResponse, public CNBEventWindowLists {
public:
    CNBRequestLoadAddDefectActionResp() : CNBRequestResponse(kMsgTypeLoadAddDefectAction) {}
    explicit CNBRequestLoadAddDefectActionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.List(&m_issueIds);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Long(m_nEventDefinitionId);
        ar.Optional(m_event);
        EventWindowLists(ar);
        ar.Optional(m_fieldDefinitions);
        NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kSummary);
        NBHeldList(ar, m_relationshipData);
        ar.List(&m_allowedValues);
        EventWindowTail(ar);
    }

    int16_t m_nItemWindowFlags = 0;
    // The request's, copied.
    CAdvDynamicArray m_issueIds{4};
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int32_t m_nEventDefinitionId = 0;
    // The session's pending event, lent by the server.
    NBHeld<CDefectEvent> m_event;
    NBHeld<CNBFieldDefinitionList> m_fieldDefinitions;
    // Lent from the project cache by the server.
    NBHeld<CDefectWorkflow> m_workflow;
    // None in view mode.
    NBHeld<CNBDropdownData> m_relationshipData;
    // Empty in view mode.
    CFieldAllowedValuesList m_allowedValues;
};

class CNBRequestEditDefectAction : public CNBRequest {
public:
    CNBRequestEditDefectAction() : CNBRequest(kMsgTypeEditDefectAction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Long(m_nUnused);
        ar.Long(m_nEventNumber);
        ar.Byte(m_nMode);
    }

    // The session's edit copy.
    int32_t m_nRecordId = 0;
    int32_t m_nUnused = 0;
    // 1-based within the issue.
    int32_t m_nEventNumber = 0;
    uint8_t m_nMode = kItemWindowAdd;
};

class CNBRequestEditDefectActionResp : public CNBRequestResponse, public CNBEventWindowLists {
public:
    CNBRequestEditDefectActionResp() : CNBRequestResponse(kMsgTypeEditDefectAction) {}
    explicit CNBRequestEditDefectActionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Long(m_nEventDefinitionId);
        ar.Optional(m_event);
        EventWindowLists(ar);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Optional(m_fieldDefinitions);
        NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kFull);
        NBHeldList(ar, m_relationshipData);
        ar.List(&m_allowedValues);
        EventWindowTail(ar);
    }

    int16_t m_nItemWindowFlags = 0;
    int32_t m_nEventDefinitionId = 0;
    // The session's working copy of the event, lent by the server.
    NBHeld<CDefectEvent> m_event;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    NBHeld<CNBFieldDefinitionList> m_fieldDefinitions;
    // Lent from the project cache by the server.
    NBHeld<CDefectWorkflow> m_workflow;
    NBHeld<CNBDropdownData> m_relationshipData;
    CFieldAllowedValuesList m_allowedValues;
};

// Answered with a plain response, after progress messages for many issues.
// The request owns the event and the signature it read.
class CNBRequestSaveDefectAction : public CNBRequest {
public:
    CNBRequestSaveDefectAction() : CNBRequest(kMsgTypeSaveDefectAction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nEventDefinitionId);
        ar.List(&m_issueIds);
        ar.Long(m_nEventNumber);
        ar.Byte(m_bUnused);
        ar.Byte(m_bSecondUnused);
        NBFreshList(ar, m_fieldValues);
        ar.Optional(m_event);
        ar.Optional(m_signature);
        ar.Byte(m_bValidateSignature);
    }

    int16_t m_nEventDefinitionId = 0;
    CAdvDynamicArray m_issueIds{4};
    // 0: a new event.
    int32_t m_nEventNumber = 0;
    bool m_bUnused = false;
    bool m_bSecondUnused = false;
    // (field number, text) items, applied for web-gateway sessions.
    CNBDropdownData m_fieldValues;
    // None: the session's pending event is saved.
    NBHeld<CDefectEvent> m_event;
    NBHeld<CElectronicSignature> m_signature;
    bool m_bValidateSignature = true;
};

// Answered with a plain response.
using CNBRequestCancelAddEditDefectAction =
    CNBRequestWithoutMembers<kMsgTypeCancelAddEditDefectAction>;

// Answered with a plain response: the issue's record id (the session's edit
// copy), then the 1-based number of the event.
class CNBRequestDeleteDefectAction : public CNBRequestTwoNumbers {
public:
    CNBRequestDeleteDefectAction() : CNBRequestTwoNumbers(kMsgTypeDeleteDefectAction) {}

    int32_t GetRecordId() const { return m_nFirst; }
    void SetRecordId(int32_t id) { m_nFirst = id; }
    int32_t GetEventNumber() const { return m_nSecond; }
    void SetEventNumber(int32_t number) { m_nSecond = number; }
};
