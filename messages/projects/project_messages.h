#pragma once
// Six small requests of logged-on clients: which administration pages the
// user may open, with the pop-up fields whose values the web gateway edits
// (149); an electronic signature check (274); the common values of parent
// fields over a set of issues (278); editing the value list of a workflow
// event's pop-up field (280 opens it, 281 stores it); and the server's
// projects (354). Every message owns what it holds.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_members.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/electronic_signature.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/workflow/web_workflow_edit.h"

enum : int16_t {
    kMsgTypeGetProjectAdminAvail = 149,
    kMsgTypeValidateSignature = 274,
    kMsgTypeRelationalParentFieldValues = 278,
    kMsgTypeGetEventDropdownFieldDefForItemListEdit = 280,
    kMsgTypeSaveEventDropdownFieldDefItemList = 281,
    kMsgTypeGetProjectList = 354,
};

// 149's administration rights: one bit per right the user holds.
enum : int32_t {
    kAdminAvailRight29 = 0x1 | 0x2,
    kAdminAvailRight119 = 0x4,
    kAdminAvailRight120 = 0x8,
    kAdminAvailRight93 = 0x10,
    kAdminAvailRight105 = 0x20,
    kAdminAvailRight28 = 0x40,
    kAdminAvailRight30 = 0x80,
    kAdminAvailRight75 = 0x100,
    kAdminAvailRight118 = 0x200,
    kAdminAvailAutoAssignRules = 0x400,
    kAdminAvailNotifyRules = 0x800,
    kAdminAvailWorkflow = 0x1000,
    kAdminAvailHyperlinks = 0x2000,
    // Three switches of the project options; all set when they cannot be read.
    kAdminAvailOptionSwitches = 0x4000 | 0x8000 | 0x10000,
    kAdminAvailLinkDefinitions = 0x20000,
};

// 280 locks the event pop-up fields as this one record.
inline constexpr int32_t kEventDropdownLockRecordId = 1;
inline constexpr int32_t kLockTypeEventDropdowns = NBKindCode("eddi");

// 354: the project list is read under its mutex, waited for this long.
inline constexpr int32_t kProjectListWaitMs = 25000;

class CNBRequestGetProjectAdminAvail : public CNBRequest {
public:
    CNBRequestGetProjectAdminAvail() : CNBRequest(kMsgTypeGetProjectAdminAvail) {}

    bool Init() override {
        m_bIncludeDropdownFields = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bIncludeDropdownFields);
    }

    // 1 fills the two field lists of the answer.
    bool m_bIncludeDropdownFields = false;
};

// The issue fields' entries carry kWebDropdownKindIssueField, the event
// fields' kWebDropdownKindEventField; the lists' reader refuses other kinds.
class CNBRequestGetProjectAdminAvailResp : public CNBRequestResponse {
public:
    CNBRequestGetProjectAdminAvailResp() : CNBRequestResponse(kMsgTypeGetProjectAdminAvail) {}
    explicit CNBRequestGetProjectAdminAvailResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nAdminRights);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        if constexpr (Ar::kReading) {
            // Their reader appends.
            m_issueFields.DeleteAll();
            m_eventFields.DeleteAll();
        }
        ar.List(&m_issueFields);
        ar.List(&m_eventFields);
    }

    int32_t m_nAdminRights = 0;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    CWebDropdownFieldDefEditInfoList m_issueFields;
    CWebDropdownFieldDefEditInfoList m_eventFields;
};

class CNBRequestValidateSignature : public CNBRequest {
public:
    CNBRequestValidateSignature() : CNBRequest(kMsgTypeValidateSignature) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strUserName);
        ar.Secret(m_strPassword);
        ar.Text(m_strReason);
    }

    CNBString m_strUserName;
    // As the user typed it.
    CNBString m_strPassword;
    // Why the change is signed.
    CNBString m_strReason;
};

// A copy of the signature the session keeps for the issue being saved.
class CNBRequestValidateSignatureResp : public CNBOptionalObjectResponse<CElectronicSignature> {
public:
    CNBRequestValidateSignatureResp() : CNBOptionalObjectResponse(kMsgTypeValidateSignature) {}
    explicit CNBRequestValidateSignatureResp(const CNBRequest& request)
        : CNBOptionalObjectResponse(request) {}
};

class CNBRequestRelationalParentFieldValues : public CNBRequest {
public:
    CNBRequestRelationalParentFieldValues() : CNBRequest(kMsgTypeRelationalParentFieldValues) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_issueIds);
        ar.List(&m_parentFields);
        ar.Long(m_nRecordType);
        ar.Long(m_nChildFieldId);
    }

    CAdvDynamicArray m_issueIds{4};
    CParentFieldValuesList m_parentFields;
    // Only 'dfct' is served.
    int32_t m_nRecordType = 0;
    // Carried as given; the answer does not depend on it.
    int32_t m_nChildFieldId = -1;
};

class CNBRequestRelationalParentFieldValuesResp : public CNBRequestResponse {
public:
    CNBRequestRelationalParentFieldValuesResp()
        : CNBRequestResponse(kMsgTypeRelationalParentFieldValues) {}
    explicit CNBRequestRelationalParentFieldValuesResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_parentFields.DeleteAll();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.List(&m_parentFields);
    }

    // -1 no value yet, -2 values that differ.
    CParentFieldValuesList m_parentFields;
};

class CNBReqGetEventDropdownFieldDefForItemListEdit : public CNBRequest {
public:
    CNBReqGetEventDropdownFieldDefForItemListEdit()
        : CNBRequest(kMsgTypeGetEventDropdownFieldDefForItemListEdit) {}

    bool Init() override {
        m_nEventDefinitionId = -1;
        m_nFieldId = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nEventDefinitionId);
        ar.Short(m_nFieldId);
    }

    // The field's owner.
    int32_t m_nEventDefinitionId = -1;
    int16_t m_nFieldId = 0;
};

// Another session's lock instead of the field when that session holds it.
class CNBReqGetEventDropdownFieldDefForItemListEditResp : public CNBRequestResponse {
public:
    CNBReqGetEventDropdownFieldDefForItemListEditResp()
        : CNBRequestResponse(kMsgTypeGetEventDropdownFieldDefForItemListEdit) {}
    explicit CNBReqGetEventDropdownFieldDefForItemListEditResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bExclusive);
        ar.Optional(m_field);
        ar.Optional(m_lock);
    }

    // The session is the project's only one and now holds it exclusively.
    bool m_bExclusive = false;
    NBHeld<CNBFieldDefinitionEditObj> m_field;
    NBHeld<CRecordLock> m_lock;
};

// Answered with a plain response.
class CNBReqSaveEventDropdownFieldDefItemList : public CNBRequest {
public:
    CNBReqSaveEventDropdownFieldDefItemList()
        : CNBRequest(kMsgTypeSaveEventDropdownFieldDefItemList) {}

    bool Init() override {
        m_field.Reset();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_field);
    }

    NBHeld<CNBFieldDefinitionEditObj> m_field;
};

using CNBRequestGetProjectList = CNBRequestWithoutMembers<kMsgTypeGetProjectList>;

// The active projects (item id the project's id, text its name with a
// waiting or loading mark).
class CNBRequestGetProjectListResponse : public CNBRequestResponse {
public:
    CNBRequestGetProjectListResponse() : CNBRequestResponse(kMsgTypeGetProjectList) {}
    explicit CNBRequestGetProjectListResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_projects.RemoveAll();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_lists::FreshList(ar, m_projects);
    }

    CNBDropdownData m_projects;
};
