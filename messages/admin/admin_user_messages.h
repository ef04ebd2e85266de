#pragma once
// The administration session: administrator logon (72) and logoff (73),
// the administrator list and its editing (77, 211, 212), and the checks of
// the built-in and local administrator accounts and their passwords (119,
// 217, 218, 261). The administration program sends them all; the web
// gateway's administration pages send the logon with its web members.
//
// Administration messages mark their optional objects with int16 flags.
// The two user lists go out in their client form (passwords as the
// placeholder); a response that the server fills from the session's editing
// lists only borrows them.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/archive.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "model/users/hv_user.h"

enum : int16_t {
    kMsgTypeAdminLogon = 72,
    kMsgTypeAdminLogoff = 73,
    kMsgTypeUserList = 77,
    kMsgTypeAdminUserWithNoPassword = 119,
    kMsgTypeAddRemoveAdminUsers = 211,
    kMsgTypeSaveCancelAdminUsers = 212,
    kMsgTypeAdminCheckSuperUserPassword = 217,
    kMsgTypeAdminIsSuperUser = 218,
    kMsgTypeAdminUserChangePassword = 261,
};

// Bit of the projects' start-up status: a project must be upgraded first.
enum : int32_t { kStartupStatusNeedsUpgrade = 4 };

// What the administrator-list messages share: a held list of global users
// behind an int16 flag, written to clients in the client form, and the
// off-wire flag that says whether the message owns its lists.
class CNBAdminUserLists {
public:
    // True after construction; false while the lists are someone else's.
    bool OwnsLists() const { return m_bOwnsLists; }

protected:
    template <class Ar>
    static void UserListMember(Ar& ar, NBHeld<CHVUserList>& held) {
        if (!ar.Presence16(held)) {
            return;
        }
        if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            held->WriteForClient(ar.Buffer());
        } else {
            ar.Object(held);
        }
    }

    bool m_bOwnsLists = true;
};

class CNBRequestAdminLogon : public CNBRequest {
public:
    CNBRequestAdminLogon() : CNBRequest(kMsgTypeAdminLogon) { Init(); }

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    // The end user's address without CR, LF and control bytes: what the
    // session may append to its own address or log.
    CNBString GetClientAddressForLog() const;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strUserName);
        ar.Secret(m_strPassword);
        ar.Text(m_strClientAddress);
        ar.Byte(m_bTakeOver);
        ar.Byte(m_bLocationSession);
    }

    // Empty: the local administrator password.
    CNBString m_strUserName;
    CNBString m_strPassword;
    // Sent by the web gateway: the end user's address.
    CNBString m_strClientAddress;
    // Web gateway: take the server-database lock over from an idle session.
    bool m_bTakeOver = false;
    // A session that only sets the server database's location.
    bool m_bLocationSession = false;
};

class CNBRequestAdminLogonResp : public CNBRequestResponse {
public:
    CNBRequestAdminLogonResp() : CNBRequestResponse(kMsgTypeAdminLogon) {}
    explicit CNBRequestAdminLogonResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nStartupStatus);
        ar.Byte(m_bLocalAdministrator);
    }

    // The projects' start-up status flags, ORed; 0 for the local administrator.
    int32_t m_nStartupStatus = 0;
    bool m_bLocalAdministrator = false;
};

// Answered by a plain response.
class CNBRequestAdminLogoff : public CNBRequest {
public:
    CNBRequestAdminLogoff() : CNBRequest(kMsgTypeAdminLogoff) {}

    bool Init() override {
        m_bStopWarning = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bStopWarning);
    }

    // No more warnings about the local administrator's default password.
    bool m_bStopWarning = false;
};

class CNBRequestUserList : public CNBRequest {
public:
    CNBRequestUserList() : CNBRequest(kMsgTypeUserList) {}

    bool Init() override {
        m_bKeepForEditing = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bKeepForEditing);
    }

    // The session keeps both lists for the add/remove and save requests.
    bool m_bKeepForEditing = false;
};

// The server administrators and the other global users.
class CNBRequestUserListResp : public CNBRequestResponse, public CNBAdminUserLists {
public:
    CNBRequestUserListResp() : CNBRequestResponse(kMsgTypeUserList) {}
    explicit CNBRequestUserListResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    // The session's editing lists, which outlive the response.
    void LendLists(const CHVUserList* administrators, const CHVUserList* others);
    void OwnLists(std::unique_ptr<CHVUserList> administrators, std::unique_ptr<CHVUserList> others);
    const CHVUserList* GetAdministrators() const { return m_administrators.Get(); }
    const CHVUserList* GetOthers() const { return m_others.Get(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if constexpr (Ar::kReading) {
            m_bOwnsLists = true;  // what a reader makes is its own
        }
        UserListMember(ar, m_administrators);
        UserListMember(ar, m_others);
    }

private:
    NBHeld<CHVUserList> m_administrators;
    NBHeld<CHVUserList> m_others;
};

// m_nValue: the record id of the built-in administrator while its password
// is empty, else -1.
class CNBRequestAdminUserWithNoPasswordResp : public CNBRequestOneLongResp {
public:
    CNBRequestAdminUserWithNoPasswordResp()
        : CNBRequestOneLongResp(kMsgTypeAdminUserWithNoPassword, -1) {}
    explicit CNBRequestAdminUserWithNoPasswordResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, -1) {}
};

using CNBRequestAdminUserWithNoPassword = CNBRequestWithoutMembers<kMsgTypeAdminUserWithNoPassword>;

// Moves global users between the session's two editing lists; answered by a
// plain response.
class CNBRequestAddRemoveAdminUsers : public CNBRequest {
public:
    CNBRequestAddRemoveAdminUsers() : CNBRequest(kMsgTypeAddRemoveAdminUsers) {}

    bool Init() override {
        m_bRemove = false;
        m_strIds.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bRemove);
        ar.Text(m_strIds);
    }

    // True: from the administrators to the others.
    bool m_bRemove = false;
    // Record ids separated by commas, taken in order; ids of 0 are skipped.
    CNBString m_strIds;
};

// Saves (or drops) the edited administrator list; answered by a plain
// response. Without a list the session's edited list is saved.
class CNBRequestSaveCancelAdminUsers : public CNBRequest, public CNBAdminUserLists {
public:
    CNBRequestSaveCancelAdminUsers() : CNBRequest(kMsgTypeSaveCancelAdminUsers) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    // A list the sender keeps alive.
    void LendAdministrators(const CHVUserList* administrators);
    void OwnAdministrators(std::unique_ptr<CHVUserList> administrators);
    const CHVUserList* GetAdministrators() const { return m_administrators.Get(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bCancel);
        if constexpr (Ar::kReading) {
            m_bOwnsLists = true;
        }
        UserListMember(ar, m_administrators);
    }

    bool m_bCancel = false;

private:
    NBHeld<CHVUserList> m_administrators;
};

// Answered by a plain response: status 0 while the local administrator
// password still holds its installation default.
using CNBRequestAdminCheckSuperUserPassword =
    CNBRequestWithoutMembers<kMsgTypeAdminCheckSuperUserPassword>;
// Answered by a plain response: 0 for a session opened with a user name.
using CNBRequestAdminIsSuperUser = CNBRequestWithoutMembers<kMsgTypeAdminIsSuperUser>;

class CNBRequestAdminUserChangePassword : public CNBRequest {
public:
    CNBRequestAdminUserChangePassword() : CNBRequest(kMsgTypeAdminUserChangePassword) {}

    bool Init() override {
        m_strNewPassword.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Secret(m_strNewPassword);
    }

    CNBString m_strNewPassword;
};

// m_nValue: always 0.
class CNBRequestAdminUserChangePasswordResp : public CNBRequestOneLongResp {
public:
    CNBRequestAdminUserChangePasswordResp()
        : CNBRequestOneLongResp(kMsgTypeAdminUserChangePassword) {}
    explicit CNBRequestAdminUserChangePasswordResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, 0) {}
};
