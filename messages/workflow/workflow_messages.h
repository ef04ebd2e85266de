#pragma once
// The desktop client's workflow editing (203 load, 204 cancel, 205 save),
// the workflow as it stands (207), and the global users: promoting a project
// user (209, 208), the global user list (210) and adding global users to the
// project (213, 214).
//
// A server-filled response lends the session's editing copy or the cache's
// workflow, user or user list and must be PrepareBuffer'ed while the cache
// is locked; a response read from the wire owns what it made.
//
//     CNBRequestLoadEditWorkflowResp response(request);
//     response.m_nRecordType = request.m_nRecordType;
//     response.m_workflow.Lend(&session.EditCopy());
//     response.PrepareBuffer();
//
// 209, 210 and 213 answer without the common response body: a failure shows
// only in the header's error bit.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "messages/workflow/workflow_members.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"

enum : int16_t {
    kMsgTypeLoadEditWorkflow = 203,
    kMsgTypeCancelEditWorkflow = 204,
    kMsgTypeSaveEditWorkflow = 205,
    kMsgTypeDefectWorkflowDefinition = 207,
    kMsgTypePromoteUser = 208,
    kMsgTypeLoadEditPromoteUser = 209,
    kMsgTypeKHUserList = 210,
    kMsgTypeLoadEditAddGlobalUser = 213,
    kMsgTypeSaveAddGlobalUsers = 214,
};

// The one record type that has a workflow.
inline constexpr int32_t kWorkflowRecordType = NBKindCode("dfct");
// The record lock the workflow is edited under.
inline constexpr int32_t kLockTypeWorkflow = NBKindCode("wflw");

// A workflow after its presence flag. Only issues have one: a reader that
// meets the flag set for another record type refuses the message rather than
// read into an object it has no class for.
template <class Ar, class T>
void NBWorkflowOfRecordType(Ar& ar, int32_t recordType, NBHeld<T>& held) {
    if (ar.Presence(held)) {
        ar.Chosen(held, [recordType] {
            return recordType == kWorkflowRecordType ? NBObjectMaker<T>::Make() : nullptr;
        });
    }
}

// ---- 203, 204 ----------------------------------------------------------------

class CNBRequestLoadEditWorkflow : public CNBRequest {
public:
    CNBRequestLoadEditWorkflow() : CNBRequest(kMsgTypeLoadEditWorkflow) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordType);
        ar.Byte(m_bViewOnly);
    }

    int32_t m_nRecordType = kWorkflowRecordType;
    // Without it the server tries to take the workflow lock ('wflw').
    bool m_bViewOnly = false;
};

class CNBRequestLoadEditWorkflowResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditWorkflowResp() : CNBRequestResponse(kMsgTypeLoadEditWorkflow) {}
    explicit CNBRequestLoadEditWorkflowResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Kind(m_nRecordType, {kWorkflowRecordType});
        ar.Byte(m_bExclusive);
        NBWorkflowOfRecordType(ar, m_nRecordType, m_workflow);
        ar.Optional(m_lock);
    }

    int32_t m_nRecordType = 0;
    // The session holds the workflow lock and the project exclusively, which
    // saving requires.
    bool m_bExclusive = false;
    // The session's editing copy, lent by the server.
    NBHeld<CDefectWorkflowEditObj> m_workflow;
    // A copy of another session's workflow lock.
    NBHeld<CRecordLock> m_lock;
};

using CNBRequestCancelEditWorkflow = CNBRequestWithoutMembers<kMsgTypeCancelEditWorkflow>;

// ---- 205, 207 ----------------------------------------------------------------

// The request owns the copy it read; a desktop session takes it over as its
// editing copy (m_workflow.Release()).
class CNBRequestSaveEditWorkflow : public CNBRequest {
public:
    CNBRequestSaveEditWorkflow() : CNBRequest(kMsgTypeSaveEditWorkflow) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequest::Members(ar);
        ar.Kind(m_nRecordType, {kWorkflowRecordType});
        NBWorkflowOfRecordType(ar, m_nRecordType, m_workflow);
    }

    int32_t m_nRecordType = kWorkflowRecordType;
    NBHeld<CDefectWorkflowEditObj> m_workflow;
};

class CNBRequestSaveEditWorkflowResp : public CNBRequestResponse {
public:
    CNBRequestSaveEditWorkflowResp() : CNBRequestResponse(kMsgTypeSaveEditWorkflow) {}
    explicit CNBRequestSaveEditWorkflowResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Kind(m_nRecordType, {kWorkflowRecordType});
        NBWorkflowOfRecordType(ar, m_nRecordType, m_workflow);
    }

    int32_t m_nRecordType = 0;
    // The project's workflow after the save, lent from the cache.
    NBHeld<CDefectWorkflow> m_workflow;
};

using CNBRequestDefectWorkflowDefinition =
    CNBRequestWithoutMembers<kMsgTypeDefectWorkflowDefinition>;

class CNBRequestDefectWorkflowDefinitionResp : public CNBRequestResponse {
public:
    CNBRequestDefectWorkflowDefinitionResp()
        : CNBRequestResponse(kMsgTypeDefectWorkflowDefinition) {}
    explicit CNBRequestDefectWorkflowDefinitionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kFull);
    }

    // The project's workflow, lent from the cache.
    NBHeld<CDefectWorkflow> m_workflow;
};

// ---- 208, 209 ----------------------------------------------------------------

// The first item of 209's list: a new global account for the user.
inline constexpr int32_t kNewGlobalUserId = -1;

// The text of kNewGlobalUserId's item for a user or, for 'cust', a customer.
const char* NewGlobalUserItemText(int32_t recordType);

// Answered with a plain response.
class CNBRequestPromoteUser : public CNBRequest {
public:
    CNBRequestPromoteUser() : CNBRequest(kMsgTypePromoteUser) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nUserId);
        ar.Long(m_nGlobalUserId);
        ar.Text(m_strLoginName);
    }

    int32_t m_nUserId = -1;
    // kNewGlobalUserId: a new global user with m_strLoginName.
    int32_t m_nGlobalUserId = kNewGlobalUserId;
    CNBString m_strLoginName;
};

class CNBRequestLoadEditPromoteUser : public CNBRequest {
public:
    CNBRequestLoadEditPromoteUser() : CNBRequest(kMsgTypeLoadEditPromoteUser) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nUserId);
        ar.Long(m_nRecordType);
    }

    int32_t m_nUserId = -1;
    // 'user' or 'cust'.
    int32_t m_nRecordType = 0;
};

class CNBRequestLoadEditPromoteUserResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditPromoteUserResp() : CNBRequestResponse(kMsgTypeLoadEditPromoteUser) {}
    explicit CNBRequestLoadEditPromoteUserResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    // No status or message text travels.
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        nb_lists::FreshList(ar, m_globalUsers);
        ar.OptionalForClient(m_user);
    }

    // kNewGlobalUserId first, then the global users of the kind that no
    // project user has taken yet.
    CNBDropdownData m_globalUsers;
    // The project user, lent from the cache; written in its client form.
    NBHeld<CUser> m_user;
};

// ---- 210 ---------------------------------------------------------------------

using CNBRequestKHUserList = CNBRequestWithoutMembers<kMsgTypeKHUserList>;

class CNBRequestKHUserListResp : public CNBRequestResponse {
public:
    CNBRequestKHUserListResp() : CNBRequestResponse(kMsgTypeKHUserList) {}
    explicit CNBRequestKHUserListResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    // No status or message text travels; every user in its client form.
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        if (ar.Presence(m_users)) {
            if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
                m_users->WriteForClient(ar.Buffer());
            } else {
                ar.Object(m_users);
            }
        }
    }

    // The cache's global users, lent.
    NBHeld<CHVUserList> m_users;
};

// ---- 213, 214 ----------------------------------------------------------------

class CNBRequestLoadEditAddGlobalUser : public CNBRequest {
public:
    CNBRequestLoadEditAddGlobalUser() : CNBRequest(kMsgTypeLoadEditAddGlobalUser) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordType);
        ar.Byte(m_bIncludeInactive);
    }

    // 'user' or 'cust'.
    int32_t m_nRecordType = -1;
    bool m_bIncludeInactive = false;
};

class CNBRequestLoadEditAddGlobalUserResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditAddGlobalUserResp() : CNBRequestResponse(kMsgTypeLoadEditAddGlobalUser) {}
    explicit CNBRequestLoadEditAddGlobalUserResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    // No status or message text travels.
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        nb_lists::FreshList(ar, m_globalUsers);
    }

    // Each item "name [login] [mail] " with the global user's record id.
    CNBDropdownData m_globalUsers;
};

// Answered with a plain response, after a progress message every
// kAddGlobalUsersProgressStep users.
class CNBRequestSaveAddGlobalUsers : public CNBRequest {
public:
    CNBRequestSaveAddGlobalUsers() : CNBRequest(kMsgTypeSaveAddGlobalUsers) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_globalUserIds);
        ar.Long(m_nUnused);
    }

    CAdvDynamicArray m_globalUserIds{4};
    // Sent, never read by the server.
    int32_t m_nUnused = 0;
};

inline constexpr int32_t kAddGlobalUsersProgressStep = 50;

// Whether the server reports progress after adding the done-th user.
inline bool IsAddGlobalUsersProgressPoint(int32_t done) {
    return done > 0 && done % kAddGlobalUsersProgressStep == 0;
}

// The progress message after done of total users (header flags 5, status 0).
std::unique_ptr<CNBRequestStatusResponse> MakeAddGlobalUsersProgress(const CNBRequest& request,
                                                                     int32_t done, int32_t total);
