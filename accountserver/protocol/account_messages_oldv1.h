#pragma once
// The messages of protocol version 1, which older product servers send and
// the account server still answers. Users travel in their version-1 form;
// the issue server never sends these ids.
#include <cstdint>

#include "accountserver/protocol/account_messages.h"
#include "model/users/user_oldv1.h"

enum : int16_t {
    kMsgTypeKHServerLogon_Oldv1 = 2050,
    kMsgTypeKHSaveUser_Oldv1 = 2052,
    kMsgTypeKHGetUserList_Oldv1 = 2054,
    kMsgTypeKHUserLogon_Oldv1 = 2067,
    kMsgTypeKHUserLogoff_Oldv1 = 2068,
    kMsgTypeKHProductServerStartup_Oldv1 = 2071,
    kMsgTypeKHUpdateProductServer_Oldv1 = 2073,
    kMsgTypeKHGetUpdateTimeStamp_Oldv1 = 2079,
};

// The versions a version-1 start-up announcement registers.
constexpr int32_t kKHOldv1IssueServerVersion = 0x00060100;
constexpr int32_t kKHOldv1SourceControlServerVersion = 0x00020100;

// 2092's body; the answer carries the update time stamp.
class CKHRequestServerLogon_Oldv1 : public CKHRequestServerLogon {
public:
    CKHRequestServerLogon_Oldv1() { SetType(kMsgTypeKHServerLogon_Oldv1); }
};

// The int16 mark (always 1) and the update time stamp: the answers of 2050
// and 2079.
template <int16_t kType>
class CKHTimeStampResponse_Oldv1 : public CNBRequestResponse {
public:
    CKHTimeStampResponse_Oldv1() : CNBRequestResponse(kType) {}
    explicit CKHTimeStampResponse_Oldv1(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_updateTimeStamp.Clear();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        KHMarkedTimeStampMembers<int16_t>(ar, m_updateTimeStamp);
    }

    CHVDateTime m_updateTimeStamp;
};
using CKHRequestServerLogonResp_Oldv1 = CKHTimeStampResponse_Oldv1<kMsgTypeKHServerLogon_Oldv1>;
using CKHRequestGetUpdateTimeStamp_Oldv1 =
    CNBRequestWithoutMembers<kMsgTypeKHGetUpdateTimeStamp_Oldv1>;
using CKHRequestGetUpdateTimeStampResp_Oldv1 =
    CKHTimeStampResponse_Oldv1<kMsgTypeKHGetUpdateTimeStamp_Oldv1>;

// Store a version-1 user; there is no former login name.
class CKHRequestSaveUser_Oldv1 : public CNBRequest {
public:
    CKHRequestSaveUser_Oldv1() : CNBRequest(kMsgTypeKHSaveUser_Oldv1) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_user && !m_user.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_user);
        ar.Byte(m_bNewUser);
    }

    NBHeld<CHVUser_Oldv1> m_user;
    bool m_bNewUser = false;
};

class CKHRequestSaveUserResp_Oldv1 : public CNBRequestResponse {
public:
    CKHRequestSaveUserResp_Oldv1() : CNBRequestResponse(kMsgTypeKHSaveUser_Oldv1) {}
    explicit CKHRequestSaveUserResp_Oldv1(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_user && !m_user.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_user);
    }

    NBHeld<CHVUser_Oldv1> m_user;
};

// 2089's body.
class CKHRequestGetUserList_Oldv1 : public CKHRequestGetUserList {
public:
    CKHRequestGetUserList_Oldv1() { SetType(kMsgTypeKHGetUserList_Oldv1); }
};

// Version-1 users and the update time stamp (2054, 2073); 2073's answer
// ends with a byte the account server always writes as 0.
template <int16_t kType, bool kTrailingByte>
class CKHUserListResponse_Oldv1 : public CNBRequestResponse {
public:
    CKHUserListResponse_Oldv1() : CNBRequestResponse(kType) {}
    explicit CKHUserListResponse_Oldv1(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_users.Reset();
        m_updateTimeStamp.Clear();
        m_nTrailer = 0;
        return true;
    }
    bool BorrowsObjects() const override { return m_users && !m_users.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_users);
        KHMarkedTimeStampMembers<uint8_t>(ar, m_updateTimeStamp);
        if constexpr (kTrailingByte) {
            ar.Byte(m_nTrailer);
        }
    }

    NBHeld<CHVUserList_Oldv1> m_users;
    CHVDateTime m_updateTimeStamp;
    uint8_t m_nTrailer = 0;
};
using CKHRequestGetUserListResp_Oldv1 =
    CKHUserListResponse_Oldv1<kMsgTypeKHGetUserList_Oldv1, false>;
using CKHRequestUpdateProductServerResp_Oldv1 =
    CKHUserListResponse_Oldv1<kMsgTypeKHUpdateProductServer_Oldv1, true>;
// Its int16 is not read: every user is sent.
using CKHRequestUpdateProductServer_Oldv1 =
    CKHRequestWithProductKind<kMsgTypeKHUpdateProductServer_Oldv1>;
// The product kind only; the account server supplies the version.
using CKHRequestProductServerStartup_Oldv1 =
    CKHRequestWithProductKind<kMsgTypeKHProductServerStartup_Oldv1>;

// A user's logon with the user's client address as a third text: 2053's body.
class CKHRequestUserLogon_Oldv1 : public CKHRequestNBAdminLogon {
public:
    CKHRequestUserLogon_Oldv1() { SetType(kMsgTypeKHUserLogon_Oldv1); }
};
using CKHRequestUserLogonResp_Oldv1 = CNBResponseWithoutMembers<kMsgTypeKHUserLogon_Oldv1>;

// 2095's body.
class CKHRequestUserLogoff_Oldv1 : public CKHRequestUserLogoff {
public:
    CKHRequestUserLogoff_Oldv1() { SetType(kMsgTypeKHUserLogoff_Oldv1); }
};
using CKHRequestUserLogoffResp_Oldv1 = CNBResponseWithoutMembers<kMsgTypeKHUserLogoff_Oldv1>;
