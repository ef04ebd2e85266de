#pragma once
// The web gateway's editing conversation of one record with its session:
// load an issue with its lock (8), send changed values (9 for an issue, 15
// for any other record), ask whether the edit copy changed (355), save a
// record (17) and cancel (10, 16).
//
// A server-filled load response lends the session's edit copy, field
// security and denied events and the cache's workflow, and owns the lists it
// made for the answer; a response read from the wire owns everything.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/edit/item_window.h"
#include "messages/message_members.h"
#include "messages/workflow/workflow_members.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/reports/record_list.h"
#include "model/workflow/defect_workflow.h"

enum : int16_t {
    kMsgTypeLoadEditDefect = 8,
    kMsgTypeUpdateDefect = 9,
    kMsgTypeCancelEditDefect = 10,
    kMsgTypeUpdateRecord = 15,
    kMsgTypeCancelEditRecord = 16,
    kMsgTypeSaveEditRecord = 17,
    kMsgTypeHasDefectEditRecordChanged = 355,
};

// Lock state of a loaded record: another session holds its lock.
inline constexpr uint8_t kRecordLockedByOther = 89;

// The page of an issue update whose values come from the custom fields.
inline constexpr int16_t kUpdatePageCustomFields = 2;

class CNBRequestLoadEditDefect : public CNBRequest {
public:
    CNBRequestLoadEditDefect() : CNBRequest(kMsgTypeLoadEditDefect) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Long(m_nReportedBy);
        ar.Long(m_nUnused);
        ar.Byte(m_nMode);
        ar.Byte(m_bMark);
    }

    // Ignored when adding.
    int32_t m_nRecordId = 0;
    // The reported-by record the relational pop-up lists follow; 0 means 1.
    int32_t m_nReportedBy = 0;
    int32_t m_nUnused = 0;
    uint8_t m_nMode = kItemWindowAdd;
    // Already editing this issue: mark it modified instead of loading it.
    bool m_bMark = false;
};

class CNBRequestLoadEditDefectResp : public CNBRequestResponse {
public:
    // The pop-up lists, in wire order.
    enum PopupList {
        kPopupField43,
        kPopupResolution,
        kPopupFinalResolution,
        kPopupField28Users,
        kPopupFoundBy,
        kPopupField4,
        kPopupField5,
        kPopupField3,
        kPopupField24,
        kPopupField33,
        kPopupField11,
        kPopupField13,
        kPopupListCount
    };

    CNBRequestLoadEditDefectResp() : CNBRequestResponse(kMsgTypeLoadEditDefect) {}
    explicit CNBRequestLoadEditDefectResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar);

    int16_t m_nItemWindowFlags = 0;
    // The third holds the selection bits: 0x10 a previous issue, 0x20 a next one.
    int16_t m_anUnused[3] = {0, 0, 0};
    uint8_t m_nLockState = 0;
    // Who holds the lock, with lock state kRecordLockedByOther.
    CNBString m_strLockHolder;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int32_t m_nIssueRights = 0;
    int32_t m_nUserId = -1;
    NBHeld<CNBFieldDefinitionList> m_fieldDefinitions;
    // The session's edit copy, lent by the server.
    NBHeld<CDefect> m_defect;
    CNBString m_strStatusText;
    NBHeld<CNBDropdownData> m_popups[kPopupListCount];
    NBHeld<CNBListboxData> m_usersToNotify;
    NBHeld<CNBListboxData> m_notifiedUsers;
    NBHeld<CNBDropdownData> m_eventHistory;
    int16_t m_nMainPageCustomFields = 0;
    CNBString m_strCreatedBy;
    CNBString m_strTypeLabel;
    CNBString m_strModifiedBy;
    // Lent from the session by the server.
    NBHeld<CFieldSecurityList> m_fieldSecurity;
    int16_t m_nProjectOption = 0;
    NBHeld<CNBDropdownData> m_field12Values;
    NBHeld<CNBRecordList> m_history;
    // None in view mode.
    NBHeld<CNBDropdownData> m_relationshipData;
    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    // Event ids the user's security group denies; lent, only for an editable issue.
    NBHeld<CAdvDynamicArray> m_deniedEvents;
    // Lent from the project cache by the server.
    NBHeld<CDefectWorkflow> m_workflow;
    NBHeld<CLinkDefinitionList> m_linkDefinitions;
    NBHeld<CLinkManager> m_linkManager;
    bool m_bProjectOption = false;
    bool m_bSpellingOff = false;
};

template <class Ar>
void CNBRequestLoadEditDefectResp::Members(Ar& ar) {
    ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
    CNBRequestResponse::Members(ar);
    // A failure carries the common body alone.
    if (!NBGuardedBy(ar, !HasFlag(kMsgFlagError))) {
        return;
    }
    ar.Short(m_nItemWindowFlags);
    for (int16_t& unused : m_anUnused) {
        ar.Short(unused);
    }
    ar.Byte(m_nLockState);
    ar.Text(m_strLockHolder);
    NBFreshList(ar, m_fieldDisplayNames);
    ar.Long(m_nIssueRights);
    ar.Long(m_nUserId);
    ar.Optional(m_fieldDefinitions);
    ar.Optional(m_defect);
    ar.Text(m_strStatusText);
    for (NBHeld<CNBDropdownData>& popup : m_popups) {
        NBHeldList(ar, popup);
    }
    NBHeldList(ar, m_usersToNotify);
    NBHeldList(ar, m_notifiedUsers);
    NBHeldList(ar, m_eventHistory);
    ar.Short(m_nMainPageCustomFields);
    ar.Text(m_strCreatedBy);
    ar.Text(m_strTypeLabel);
    ar.Text(m_strModifiedBy);
    ar.Optional(m_fieldSecurity);
    ar.Short(m_nProjectOption);
    NBHeldList(ar, m_field12Values);
    NBHeldList(ar, m_history);
    NBHeldList(ar, m_relationshipData);
    ar.Short(m_nTimeZoneChoice);
    ar.Long(m_nTimeOffset);
    ar.Optional(m_deniedEvents);
    int32_t workflowType = kItemKindDefect;
    NBTypedWorkflowMember(ar, m_workflow, workflowType, NBWorkflowForm::kFull,
                          NBIssueWorkflowOf<CDefectWorkflow>(workflowType));
    ar.Optional(m_linkDefinitions);
    ar.Optional(m_linkManager);
    ar.Byte(m_bProjectOption);
    ar.Byte(m_bSpellingOff);
}

// The changed values of an edit copy as (field, text) items: an issue's by
// field number (9), another record's by import code (15).
class CNBRequestUpdateEditCopy : public CNBRequest {
public:
    explicit CNBRequestUpdateEditCopy(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_bExisting);
        ar.Long(m_nOwner);
        ar.Short(m_nPage);
        NBFreshList(ar, m_values);
    }

    int32_t m_nRecordId = 0;
    // Edit (true) or add.
    bool m_bExisting = false;
    // An issue's reported-by number; another record's record type.
    int32_t m_nOwner = 0;
    // The window page (an issue's kUpdatePageCustomFields) or field group.
    int16_t m_nPage = 0;
    CNBDropdownData m_values;
};

// Answered with a plain response.
class CNBRequestUpdateDefect : public CNBRequestUpdateEditCopy {
public:
    CNBRequestUpdateDefect() : CNBRequestUpdateEditCopy(kMsgTypeUpdateDefect) {}
};

// Answered with a plain response. Item ids are import codes with their first
// letter in the lowest byte (NBWireOrderCode), so the bytes spell the code.
class CNBRequestUpdateRecord : public CNBRequestUpdateEditCopy {
public:
    CNBRequestUpdateRecord() : CNBRequestUpdateEditCopy(kMsgTypeUpdateRecord) {}
};

// Answered with a plain response; the server reads neither member.
class CNBRequestCancelEditDefect : public CNBRequest {
public:
    CNBRequestCancelEditDefect() : CNBRequest(kMsgTypeCancelEditDefect) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nUnused);
        ar.Byte(m_bUnused);
    }

    int32_t m_nUnused = 0;
    bool m_bUnused = false;
};

// Answered with a plain response.
class CNBRequestCancelEditRecord : public CNBRequest {
public:
    CNBRequestCancelEditRecord() : CNBRequest(kMsgTypeCancelEditRecord) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Long(m_nRecordType);
        ar.Byte(m_bUnused);
    }

    int32_t m_nRecordId = 0;
    int32_t m_nRecordType = 0;
    bool m_bUnused = false;
};

// Answered with a plain response. The request owns the signature it read.
class CNBRequestSaveEditRecord : public CNBRequest {
public:
    CNBRequestSaveEditRecord() : CNBRequest(kMsgTypeSaveEditRecord) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Long(m_nRecordType);
        ar.Byte(m_bExisting);
        ar.Byte(m_bUnused);
        ar.Optional(m_signature);
    }

    // -1: a new record.
    int32_t m_nRecordId = 0;
    int32_t m_nRecordType = 0;
    // Chooses the field security's edit settings, else its add settings.
    bool m_bExisting = false;
    bool m_bUnused = false;
    NBHeld<CElectronicSignature> m_signature;
};

using CNBRequestHasDefectEditRecordChanged =
    CNBRequestWithoutMembers<kMsgTypeHasDefectEditRecordChanged>;

class CNBRequestHasDefectEditRecordChangedResp : public CNBRequestResponse {
public:
    CNBRequestHasDefectEditRecordChangedResp()
        : CNBRequestResponse(kMsgTypeHasDefectEditRecordChanged) {}
    explicit CNBRequestHasDefectEditRecordChangedResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bChanged);
    }

    // Also true when the session holds no edit copy or no lock.
    bool m_bChanged = false;
};
