#pragma once
// What a logged-on session asks about itself and its project: its security
// data (55), releasing record locks (67), the change notifications queued
// for it (68), and the project's other sessions, which an administrator
// user can end (93, 94).
//
//     CNBRequestGetSessionSecurityListResp response(request);
//     response.GetDeniedCommands().Lend(group.GetDeniedCommands());   // the cache's
//     response.GetGlobalUserRights().Own(std::move(rights));          // made here
//     response.PrepareBuffer();                                       // under the cache lock

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"

enum : int16_t {
    kMsgTypeGetSessionSecurityList = 55,
    kMsgTypeUnlockItemToZaziz = 67,
    kMsgTypeGetChangeNotifications = 68,
    kMsgTypeGetActiveSessions = 93,
    kMsgTypeTimeoutSessions = 94,
};

// Two int32 and nothing else; the classes that have this form name them.
class CNBRequestTwoNumbers : public CNBRequest {
public:
    explicit CNBRequestTwoNumbers(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFirst);
        ar.Long(m_nSecond);
    }

protected:
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
};

using CNBRequestGetSessionSecurityList = CNBRequestWithoutMembers<kMsgTypeGetSessionSecurityList>;

// The group's arrays and field security are lent by the cache; the global
// user rights are made for the answer. A read response owns all four.
class CNBRequestGetSessionSecurityListResp : public CNBRequestResponse {
public:
    CNBRequestGetSessionSecurityListResp() : CNBRequestResponse(kMsgTypeGetSessionSecurityList) {}
    explicit CNBRequestGetSessionSecurityListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    // The commands the user's security group denies.
    NBHeld<CAdvDynamicArray>& GetDeniedCommands() { return m_deniedCommands; }
    // The global-user rights (1, 2) the user is denied.
    NBHeld<CAdvDynamicArray>& GetGlobalUserRights() { return m_globalUserRights; }
    NBHeld<CFieldSecurityList>& GetFieldSecurity() { return m_fieldSecurity; }
    NBHeld<CAdvDynamicArray>& GetDeniedEvents() { return m_deniedEvents; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_deniedCommands);
        ar.Optional(m_globalUserRights);
        ar.Optional(m_fieldSecurity);
        ar.Optional(m_deniedEvents);
    }

private:
    NBHeld<CAdvDynamicArray> m_deniedCommands;
    NBHeld<CAdvDynamicArray> m_globalUserRights;
    NBHeld<CFieldSecurityList> m_fieldSecurity;
    NBHeld<CAdvDynamicArray> m_deniedEvents;
};

// Type and id 0 release every lock of the session.
class CNBRequestUnlockItemToZaziz : public CNBRequestTwoNumbers {
public:
    CNBRequestUnlockItemToZaziz() : CNBRequestTwoNumbers(kMsgTypeUnlockItemToZaziz) {}

    // The lock's four-letter code.
    int32_t GetRecordType() const { return m_nFirst; }
    void SetRecordType(int32_t type) { m_nFirst = type; }
    int32_t GetRecordId() const { return m_nSecond; }
    void SetRecordId(int32_t id) { m_nSecond = id; }
};

using CNBRequestGetChangeNotifications = CNBRequestWithoutMembers<kMsgTypeGetChangeNotifications>;

class CNBRequestGetChangeNotificationsResp : public CNBRequestResponse {
public:
    CNBRequestGetChangeNotificationsResp() : CNBRequestResponse(kMsgTypeGetChangeNotifications) {}
    explicit CNBRequestGetChangeNotificationsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    // Handed over by the session: the response owns them.
    const CChangeNotificationList* GetNotifications() const { return m_notifications.Get(); }
    void SetNotifications(std::unique_ptr<CChangeNotificationList> list) {
        m_notifications.Own(std::move(list));
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_notifications);
    }

private:
    NBHeld<CChangeNotificationList> m_notifications;
};

using CNBRequestGetActiveSessions = CNBRequestWithoutMembers<kMsgTypeGetActiveSessions>;

// The project's logged-on web sessions and other sessions, one item each
// (item id the session id, text its description); either may be absent.
class CNBSessionListResponse : public CNBRequestResponse {
public:
    explicit CNBSessionListResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBSessionListResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    const CNBDropdownData* GetWebSessions() const { return m_webSessions.Get(); }
    const CNBDropdownData* GetOtherSessions() const { return m_otherSessions.Get(); }
    void SetWebSessions(std::unique_ptr<CNBDropdownData> list) {
        m_webSessions.Own(std::move(list));
    }
    void SetOtherSessions(std::unique_ptr<CNBDropdownData> list) {
        m_otherSessions.Own(std::move(list));
    }
    std::unique_ptr<CNBDropdownData> ReleaseWebSessions() { return m_webSessions.Release(); }
    std::unique_ptr<CNBDropdownData> ReleaseOtherSessions() { return m_otherSessions.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBHeldList(ar, m_webSessions);
        NBHeldList(ar, m_otherSessions);
    }

private:
    NBHeld<CNBDropdownData> m_webSessions;
    NBHeld<CNBDropdownData> m_otherSessions;
};

class CNBRequestGetActiveSessionsResp : public CNBSessionListResponse {
public:
    CNBRequestGetActiveSessionsResp() : CNBSessionListResponse(kMsgTypeGetActiveSessions) {}
    explicit CNBRequestGetActiveSessionsResp(const CNBRequest& request)
        : CNBSessionListResponse(request) {}
};

class CNBRequestTimeoutSessions : public CNBRequest {
public:
    CNBRequestTimeoutSessions() : CNBRequest(kMsgTypeTimeoutSessions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    // The web sessions to time out.
    CAdvDynamicArray& GetWebSessionIds() { return m_webSessionIds; }
    // The other sessions to log off.
    CAdvDynamicArray& GetOtherSessionIds() { return m_otherSessionIds; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_webSessionIds);
        ar.List(&m_otherSessionIds);
    }

private:
    CAdvDynamicArray m_webSessionIds{4};
    CAdvDynamicArray m_otherSessionIds{4};
};

// The session lists after the action.
class CNBRequestTimeoutSessionsResp : public CNBSessionListResponse {
public:
    CNBRequestTimeoutSessionsResp() : CNBSessionListResponse(kMsgTypeTimeoutSessions) {}
    explicit CNBRequestTimeoutSessionsResp(const CNBRequest& request)
        : CNBSessionListResponse(request) {}
};
