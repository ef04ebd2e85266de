#pragma once
// Opening users (11), security groups (12), customers (14) and test
// configurations (34) for editing, and the small list edits of the item
// windows: group members (13), an issue's reported-by records (24) and
// notification list (25), the go-to of an issue (26), turning users into
// customers and back (32), and the history deletion (123) and sort (124).
//
// A load response lends the session's edit copy of the record and owns the
// pop-up lists it made; a response read from the wire owns everything. Pop-up
// lists and listbox data filled only for web sessions go as -1 otherwise.
//
//     CNBRequestLoadEditUserResp response(request);
//     response.m_user.Lend(&editCopy);
//     response.m_groups.Own(std::move(groups));      // web sessions only
//     response.PrepareBuffer();

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "common/wire/message.h"
#include "messages/items/item_messages.h"
#include "messages/message_members.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_display_name.h"
#include "model/items/date_member.h"
#include "model/items/electronic_signature.h"
#include "model/reports/record_list.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

enum : int16_t {
    kMsgTypeLoadEditUser = 11,
    kMsgTypeLoadEditUserGroup = 12,
    kMsgTypeAddRemoveUsers = 13,
    kMsgTypeLoadEditCustomer = 14,
    kMsgTypeAddRemoveReportedBy = 24,
    kMsgTypeAddRemoveNotifyUser = 25,
    kMsgTypeGetGotoDefectInfo = 26,
    kMsgTypeToggleUserCustomer = 32,
    kMsgTypeLoadEditSystemConfig = 34,
    kMsgTypeDeleteDefectHistoryLog = 123,
    kMsgTypeSetDefectHistorySortColumn = 124,
};

// The mode byte of the load requests.
enum : uint8_t {
    kLoadEditAdd = 0,
    kLoadEditEdit = 1,
    kLoadEditView = 2,
    kLoadEditAddToo = 3,
};

// The lock state of a load response when another session holds the lock.
inline constexpr uint8_t kLoadEditLockedElsewhere = 89;

// 11 and 14: a user or customer by record id, and whether the list settings
// travel with it (for list window m_nDisplayWindow, or window 0 with
// m_bUseDefault).
class CNBRequestLoadEditUser : public CNBRequest {
public:
    explicit CNBRequestLoadEditUser(int16_t type = kMsgTypeLoadEditUser) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_nMode);
        ar.Byte(m_bIncludeDisplayInfo);
        ar.Long(m_nDisplayWindow);
        ar.Byte(m_bUseDefault);
    }

    int32_t m_nRecordId = 0;
    uint8_t m_nMode = kLoadEditAdd;
    bool m_bIncludeDisplayInfo = false;
    int32_t m_nDisplayWindow = 0;
    bool m_bUseDefault = false;
};

class CNBRequestLoadEditCustomer : public CNBRequestLoadEditUser {
public:
    CNBRequestLoadEditCustomer() : CNBRequestLoadEditUser(kMsgTypeLoadEditCustomer) {}
};

// What the user and customer responses share; the customer's response adds
// the issues the customer reported after the three pop-up lists.
class CNBUserLoadResponse : public CNBRequestResponse {
public:
    explicit CNBUserLoadResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBUserLoadResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;

    int16_t m_nItemWindowFlags = 0;
    uint8_t m_nLockState = 0;
    CNBString m_strLockHolder;
    // Empty when the user can be sent mail.
    CNBString m_strNoMailReason;
    bool m_bHasRight38 = false;
    bool m_bHasRight122 = false;
    // The session's edit copy, lent by the server; written in its client form.
    NBHeld<CUser> m_user;
    NBHeld<CNBDropdownData> m_groups;
    NBHeld<CNBDropdownData> m_phoneTypes;
    NBHeld<CNBDropdownData> m_mailTransports;
    // The session user's time-zone choice and offset in seconds.
    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // Adding, or editing a user who is not logged on.
    bool m_bMayChangeLogon = false;
    CDisplaySettingsDispInfo m_displayInfo;
    // The choices of the user's notification rules, the current one selected.
    CNBDropdownData m_notifyRuleChoices;
    int32_t m_nLoggedOnUserId = -1;
    bool m_bHasGlobalUserRight = false;
    bool m_bSpellCheckOff = false;
    bool m_bHasRight134 = true;

protected:
    // reported is null for a user.
    template <class Ar>
    void UserMembers(Ar& ar, NBHeld<CNBRecordList>* reported) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(1024, true); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Text(m_strNoMailReason);
        ar.Byte(m_bHasRight38);
        ar.Byte(m_bHasRight122);
        ar.OptionalForClient(m_user);
        NBHeldList(ar, m_groups);
        NBHeldList(ar, m_phoneTypes);
        NBHeldList(ar, m_mailTransports);
        if (reported) {
            NBHeldList(ar, *reported);
        }
        ar.Short(m_nTimeZoneChoice);
        ar.Long(m_nTimeOffset);
        if constexpr (Ar::kReading) {
            // Both readers append.
            m_fieldDisplayNames.EmptyListAndDeleteContents();
            m_notifyRuleChoices.RemoveAll();
        }
        ar.List(&m_fieldDisplayNames);
        ar.Byte(m_bMayChangeLogon);
        ar.List(&m_displayInfo);
        ar.List(&m_notifyRuleChoices);
        ar.Long(m_nLoggedOnUserId);
        ar.Byte(m_bHasGlobalUserRight);
        ar.Byte(m_bSpellCheckOff);
        ar.Byte(m_bHasRight134);
    }
};

class CNBRequestLoadEditUserResp : public CNBUserLoadResponse {
public:
    CNBRequestLoadEditUserResp() : CNBUserLoadResponse(kMsgTypeLoadEditUser) {}
    explicit CNBRequestLoadEditUserResp(const CNBRequest& request) : CNBUserLoadResponse(request) {}

    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        UserMembers(ar, nullptr);
    }
};

class CNBRequestLoadEditCustomerResp : public CNBUserLoadResponse {
public:
    CNBRequestLoadEditCustomerResp() : CNBUserLoadResponse(kMsgTypeLoadEditCustomer) {}
    explicit CNBRequestLoadEditCustomerResp(const CNBRequest& request)
        : CNBUserLoadResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        UserMembers(ar, &m_reportedIssues);
    }

    // The issues the customer reported, when an existing customer is opened.
    NBHeld<CNBRecordList> m_reportedIssues;
};

class CNBRequestLoadEditUserGroup : public CNBRequest {
public:
    CNBRequestLoadEditUserGroup() : CNBRequest(kMsgTypeLoadEditUserGroup) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_nMode);
        ar.Short(m_nFieldGroup);
    }

    int32_t m_nRecordId = 0;
    uint8_t m_nMode = kLoadEditAdd;
    // The field group whose fields the field-security list shows.
    int16_t m_nFieldGroup = 0;
};

class CNBRequestLoadEditUserGroupResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditUserGroupResp() : CNBRequestResponse(kMsgTypeLoadEditUserGroup) {}
    explicit CNBRequestLoadEditUserGroupResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Optional(m_group);
        NBHeldList(ar, m_members);
        NBHeldList(ar, m_nonMembers);
        NBHeldList(ar, m_defaultFilters);
        NBHeldList(ar, m_commandRights);
        NBHeldList(ar, m_fieldGroups);
        NBHeldList(ar, m_fields);
        NBHeldList(ar, m_accessLevels);
        NBFreshList(ar, m_fieldDisplayNames);
        NBHeldList(ar, m_events);
        ar.Byte(m_bSpellCheckOff);
        ar.Byte(m_bHasRight134);
    }

    int16_t m_nItemWindowFlags = 0;
    uint8_t m_nLockState = 0;
    CNBString m_strLockHolder;
    // The session's edit copy, lent by the server.
    NBHeld<CUserGroup> m_group;
    NBHeld<CNBListboxData> m_members;
    // Active users not in the group.
    NBHeld<CNBListboxData> m_nonMembers;
    NBHeld<CNBDropdownData> m_defaultFilters;
    // One item per command right: kind 1 granted, 0 denied.
    NBHeld<CNBListboxData> m_commandRights;
    NBHeld<CNBDropdownData> m_fieldGroups;
    NBHeld<CNBListboxData> m_fields;
    NBHeld<CNBDropdownData> m_accessLevels;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // One item per workflow event: kind 1 the group may enter it.
    NBHeld<CNBListboxData> m_events;
    bool m_bSpellCheckOff = false;
    bool m_bHasRight134 = true;
};

class CNBRequestLoadEditSystemConfig : public CNBRequest {
public:
    CNBRequestLoadEditSystemConfig() : CNBRequest(kMsgTypeLoadEditSystemConfig) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_nMode);
    }

    int32_t m_nRecordId = 0;
    uint8_t m_nMode = kLoadEditAdd;
};

class CNBRequestLoadEditSystemConfigResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditSystemConfigResp() : CNBRequestResponse(kMsgTypeLoadEditSystemConfig) {}
    explicit CNBRequestLoadEditSystemConfigResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Optional(m_system);
        NBFreshList(ar, m_fieldDisplayNames);
    }

    int16_t m_nItemWindowFlags = 0;
    uint8_t m_nLockState = 0;
    CNBString m_strLockHolder;
    // The session's edit copy, lent by the server.
    NBHeld<CSystem> m_system;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// Answered with a plain response. The ids are one text, "3,17,20".
class CNBRequestAddRemoveUsers : public CNBRequest {
public:
    CNBRequestAddRemoveUsers() : CNBRequest(kMsgTypeAddRemoveUsers) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bRemove);
        ar.Long(m_nUnused);
        ar.Text(m_strUserIds);
    }

    bool m_bRemove = false;
    // Sent, never read by the server.
    int32_t m_nUnused = 0;
    CNBString m_strUserIds;
};

// Answered with a plain response.
class CNBRequestAddRemoveNotifyUser : public CNBRequest {
public:
    CNBRequestAddRemoveNotifyUser() : CNBRequest(kMsgTypeAddRemoveNotifyUser) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bRemove);
        ar.Text(m_strUserIds);
    }

    bool m_bRemove = false;
    CNBString m_strUserIds;
};

// Adds a new empty reported-by record to the issue, or removes one by its
// 1-based number.
class CNBRequestAddRemoveReportedBy : public CNBRequestFlagAndTwoNumbers {
public:
    CNBRequestAddRemoveReportedBy() : CNBRequestFlagAndTwoNumbers(kMsgTypeAddRemoveReportedBy) {}

    bool GetRemove() const { return m_bFlag; }
    void SetRemove(bool remove) { m_bFlag = remove; }
    // The issue's record id: the edit copy's.
    int32_t GetDefectId() const { return m_nFirst; }
    void SetDefectId(int32_t id) { m_nFirst = id; }
    int32_t GetReportedBy() const { return m_nSecond; }
    void SetReportedBy(int32_t number) { m_nSecond = number; }
};

// m_nValue: the reported-by record the window shows next.
class CNBRequestAddRemoveReportedByResp : public CNBRequestOneLongResp {
public:
    CNBRequestAddRemoveReportedByResp() : CNBRequestOneLongResp(kMsgTypeAddRemoveReportedBy) {}
    explicit CNBRequestAddRemoveReportedByResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, 0) {}
};

class CNBReqGetGotoDefectInfo : public CNBRequest {
public:
    CNBReqGetGotoDefectInfo() : CNBRequest(kMsgTypeGetGotoDefectInfo) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nDefectNumber);
        ar.Long(m_nRecordId);
        ar.Byte(m_bByNumber);
    }

    int32_t m_nDefectNumber = 0;
    int32_t m_nRecordId = -1;
    // Find by the issue number, else by the record id.
    bool m_bByNumber = true;
};

// Bits of the go-to answer's command flags.
enum : int16_t {
    kGotoMayView = 0x1,
    kGotoMayAdd = 0x2,
    kGotoMayEdit = 0x4,
    kGotoMayDelete = 0x8,
};

class CNBReqGetGotoDefectInfoResp : public CNBRequestResponse {
public:
    CNBReqGetGotoDefectInfoResp() : CNBRequestResponse(kMsgTypeGetGotoDefectInfo) {}
    explicit CNBReqGetGotoDefectInfoResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nRecordId);
        ar.Short(m_nCommandFlags);
    }

    int32_t m_nRecordId = 0;
    int16_t m_nCommandFlags = 0;
};

// Answered with a plain response.
class CNBRequestToggleUserCustomer : public CNBRequest {
public:
    CNBRequestToggleUserCustomer() : CNBRequest(kMsgTypeToggleUserCustomer) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bToCustomers);
        ar.List(&m_recordIds);
    }

    // Users become customers, else customers become users.
    bool m_bToCustomers = true;
    CAdvDynamicArray m_recordIds{4};
};

// The scope of a history deletion.
enum : int16_t {
    kHistoryScopeListed = 1,
    kHistoryScopeClosed = 2,
    kHistoryScopeAll = 3,
};

// Answered with a plain response. The request owns the signature it read.
class CNBRequestDeleteDefectHistoryLog : public CNBRequest {
public:
    CNBRequestDeleteDefectHistoryLog() : CNBRequest(kMsgTypeDeleteDefectHistoryLog) {}

    bool Init() override;
    // A scope, a date when limited by one, and issues for the listed scope.
    bool IsValid() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nScope);
        ar.List(&m_defectIds);
        ar.Byte(m_bLimitByDate);
        if (NBGuardedBy(ar, m_bLimitByDate)) {
            NBDateMember(ar, m_date);
            ar.Text(m_strDate);
        }
        ar.Optional(m_signature);
    }

    int16_t m_nScope = 0;
    CAdvDynamicArray m_defectIds{4};
    // Only entries dated on or before m_date go.
    bool m_bLimitByDate = false;
    CHVDate m_date;
    // The same date as the user typed it; when not empty it wins.
    CNBString m_strDate;
    NBHeld<CElectronicSignature> m_signature;
};

// Answered with a plain response; the column is 1 to 3.
class CNBRequestSetDefectHistorySortColumn : public CNBRequest {
public:
    CNBRequestSetDefectHistorySortColumn() : CNBRequest(kMsgTypeSetDefectHistorySortColumn) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nColumn);
    }

    int16_t m_nColumn = 0;
};
