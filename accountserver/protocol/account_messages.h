#pragma once
// The messages a product server (the issue server) sends the account server,
// and their answers. Users travel in their server form: the account server
// and the product servers exchange real passwords and password history.

#include <cstdint>
#include <type_traits>

#include "common/archive.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "model/items/date_member.h"
#include "model/users/hv_user.h"

enum : int16_t {
    kMsgTypeKHNBAdminLogon = 2053,
    kMsgTypeKHChangeActivation = 2058,
    kMsgTypeKHProductServerShutdown = 2072,
    kMsgTypeKHCheckUserName = 2074,
    kMsgTypeKHProductUserChangePassword = 2077,
    kMsgTypeKHReconnectProductServer = 2080,
    kMsgTypeKHSaveUser = 2088,
    kMsgTypeKHGetUserList = 2089,
    kMsgTypeKHUpdateProductServer = 2090,
    kMsgTypeKHProductServerStartup = 2091,
    kMsgTypeKHServerLogon = 2092,
    kMsgTypeKHGetUpdateTimeStamp = 2093,
    kMsgTypeKHUserLogon = 2094,
    kMsgTypeKHUserLogoff = 2095,
    kMsgTypeKHBatchUserUpdateForDBConversion = 2110,
};

// What a product server names itself by, and the issue server's version
// (major in the upper 16 bits, minor in bits 8-15, third number in 0-7).
enum : int16_t {
    kKHProductKindIssueServer = 92,
    kKHProductKindSourceControlServer = 94,
};
constexpr int32_t kKHIssueServerVersion = 0x00070000;

// A mark the account server always sends as 1, then the time stamp. A reader
// that finds 0 leaves the time stamp as it was (unset after Init).
template <class Mark, class Ar>
void KHMarkedTimeStampMembers(Ar& ar, CHVBaseDateTime& stamp) {
    Mark mark = 1;
    if constexpr (std::is_same_v<Mark, int16_t>) {
        ar.Short(mark);
    } else {
        ar.Byte(mark);
    }
    if (std::is_same_v<Ar, CNBArchiveSignature> || mark != 0) {
        NBDateMember(ar, stamp);
    }
}

// A request whose one member is an int16 product kind, 0 by default.
template <int16_t kType>
class CKHRequestWithProductKind : public CNBRequest {
public:
    CKHRequestWithProductKind() : CNBRequest(kType) {}
    bool Init() override {
        m_nProductKind = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nProductKind);
    }

    int16_t m_nProductKind = 0;
};

// A login name and a password: a user's logon to a product server (2094),
// checked against the global user directly or through its LDAP server, and
// a user's new password (2077), checked by the password rules.
template <int16_t kType>
class CKHRequestLoginAndPassword : public CNBRequest {
public:
    CKHRequestLoginAndPassword() : CNBRequest(kType) {}
    bool Init() override {
        m_strLoginName.Empty();
        m_strPassword.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strLoginName);
        ar.Secret(m_strPassword);
    }

    CNBString m_strLoginName;
    CNBString m_strPassword;
};

using CKHRequestUserLogon = CKHRequestLoginAndPassword<kMsgTypeKHUserLogon>;
using CKHRequestProductUserChangePassword =
    CKHRequestLoginAndPassword<kMsgTypeKHProductUserChangePassword>;

// A user who logs off: login name and the user's client address.
class CKHRequestUserLogoff : public CNBRequest {
public:
    CKHRequestUserLogoff() : CNBRequest(kMsgTypeKHUserLogoff) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strLoginName);
        ar.Text(m_strClientAddress);
    }

    CNBString m_strLoginName;
    CNBString m_strClientAddress;
};

// An administrator logon of the administration program, checked against
// the global users; the address is that program's computer, for the log.
class CKHRequestNBAdminLogon : public CNBRequest {
public:
    CKHRequestNBAdminLogon() : CNBRequest(kMsgTypeKHNBAdminLogon) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strLoginName);
        ar.Secret(m_strPassword);
        ar.Text(m_strClientAddress);
    }

    CNBString m_strLoginName;
    CNBString m_strPassword;
    CNBString m_strClientAddress;
};
// The common body and one bool, 1 only when the administrator is logged on.
class CKHRequestNBAdminLogonResp : public CNBRequestResponse {
public:
    CKHRequestNBAdminLogonResp() : CNBRequestResponse(kMsgTypeKHNBAdminLogon) {}
    explicit CKHRequestNBAdminLogonResp(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_bLoggedOn = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bLoggedOn);
    }

    bool m_bLoggedOn = false;
};

// The first message of a product-server connection after Connect.
class CKHRequestServerLogon : public CNBRequest {
public:
    CKHRequestServerLogon() : CNBRequest(kMsgTypeKHServerLogon) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Secret(m_strConnectionPassword);
    }

    CNBString m_strConnectionPassword;
};
using CKHRequestServerLogonResp = CNBResponseWithoutMembers<kMsgTypeKHServerLogon>;

using CKHRequestUserLogonResp = CNBResponseWithoutMembers<kMsgTypeKHUserLogon>;
using CKHRequestUserLogoffResp = CNBResponseWithoutMembers<kMsgTypeKHUserLogoff>;

// Is a login name free for a new global user: the answer's status says.
using CKHRequestCheckUserName = CNBRequestWithText<kMsgTypeKHCheckUserName>;

// Known to every factory; no program sends or handles it.
using CKHRequestChangeActivation = CNBRequestWithoutMembers<kMsgTypeKHChangeActivation>;

using CKHRequestProductServerShutdown = CKHRequestWithProductKind<kMsgTypeKHProductServerShutdown>;
// Asked regularly; the issue server sends its product kind.
using CKHRequestGetUpdateTimeStamp = CKHRequestWithProductKind<kMsgTypeKHGetUpdateTimeStamp>;

// A product server announces that it started: product kind and version.
class CKHRequestProductServerStartup : public CNBRequest {
public:
    CKHRequestProductServerStartup() : CNBRequest(kMsgTypeKHProductServerStartup) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nProductKind);
        ar.Long(m_nProductVersion);
    }

    int16_t m_nProductKind = 0;
    int32_t m_nProductVersion = 0;
};

// The account database's update time stamp; register again is set when the
// account server holds no start-up announcement of the asking server.
class CKHRequestGetUpdateTimeStampResp : public CNBRequestResponse {
public:
    CKHRequestGetUpdateTimeStampResp() : CNBRequestResponse(kMsgTypeKHGetUpdateTimeStamp) {}
    explicit CKHRequestGetUpdateTimeStampResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        KHMarkedTimeStampMembers<int16_t>(ar, m_updateTimeStamp);
        ar.Byte(m_bRegisterAgain);
    }

    CHVDateTime m_updateTimeStamp;
    bool m_bRegisterAgain = false;
};

// The users a product server asked for and the current update time stamp
// (the answers of 2089 and 2090). A read answer owns its list.
class CKHUserListResponse : public CNBRequestResponse {
public:
    explicit CKHUserListResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CKHUserListResponse(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override;
    bool BorrowsObjects() const override { return m_users && !m_users.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_users);
        KHMarkedTimeStampMembers<uint8_t>(ar, m_updateTimeStamp);
    }

    NBHeld<CHVUserList> m_users;
    CHVDateTime m_updateTimeStamp;
};

// The users named by the items' texts (login names; ids unread); an empty
// carrier asks for every user.
class CKHRequestGetUserList : public CNBRequest {
public:
    CKHRequestGetUserList() : CNBRequest(kMsgTypeKHGetUserList) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBFreshList(ar, m_loginNames);
    }

    CNBDropdownData m_loginNames;
};

class CKHRequestGetUserListResp : public CKHUserListResponse {
public:
    CKHRequestGetUserListResp() : CKHUserListResponse(kMsgTypeKHGetUserList) {}
    explicit CKHRequestGetUserListResp(const CNBRequest& request) : CKHUserListResponse(request) {}
    NB_MESSAGE_IO
};

// Fetch the global users: with changes only, those modified after the
// time stamp the product server last received.
class CKHRequestUpdateProductServer : public CNBRequest {
public:
    CKHRequestUpdateProductServer() : CNBRequest(kMsgTypeKHUpdateProductServer) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bChangesOnly);
        NBDateMember(ar, m_lastUpdateTimeStamp);
    }

    bool m_bChangesOnly = false;
    CHVDateTime m_lastUpdateTimeStamp;
};

class CKHRequestUpdateProductServerResp : public CKHUserListResponse {
public:
    CKHRequestUpdateProductServerResp() : CKHUserListResponse(kMsgTypeKHUpdateProductServer) {}
    explicit CKHRequestUpdateProductServerResp(const CNBRequest& request)
        : CKHUserListResponse(request) {}
    NB_MESSAGE_IO
};

// Store a global user. New user: a stored user with the same login name
// fails the save; clear: that user is the one changed. The former login
// name is set only when the login name changes.
class CKHRequestSaveUser : public CNBRequest {
public:
    CKHRequestSaveUser() : CNBRequest(kMsgTypeKHSaveUser) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_user && !m_user.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_user);
        ar.Byte(m_bNewUser);
        ar.Text(m_strFormerLoginName);
    }

    NBHeld<CHVUser> m_user;
    bool m_bNewUser = false;
    CNBString m_strFormerLoginName;
};

// The user as stored.
class CKHRequestSaveUserResp : public CNBRequestResponse {
public:
    CKHRequestSaveUserResp() : CNBRequestResponse(kMsgTypeKHSaveUser) {}
    explicit CKHRequestSaveUserResp(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_user && !m_user.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_user);
    }

    NBHeld<CHVUser> m_user;
};

// Known to every factory; no program sends or handles it, and the meaning
// of its members is not fixed.
class CKHRequestReconnectProductServer : public CNBRequest {
public:
    CKHRequestReconnectProductServer() : CNBRequest(kMsgTypeKHReconnectProductServer) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nValue);
        ar.Optional(m_texts);
    }

    int16_t m_nValue = 0;
    NBHeld<CNBStringList> m_texts;
};

// The global users the account server updates in one request while the
// issue server converts its server database.
class CKHRequestBatchUserUpdateForDBConversion : public CNBRequest {
public:
    CKHRequestBatchUserUpdateForDBConversion()
        : CNBRequest(kMsgTypeKHBatchUserUpdateForDBConversion) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBFreshList(ar, m_users);
    }

    CHVUserList m_users;
};
using CKHRequestBatchUserUpdateForDBConversionResp =
    CNBResponseWithoutMembers<kMsgTypeKHBatchUserUpdateForDBConversion>;
