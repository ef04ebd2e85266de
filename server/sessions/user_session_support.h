#pragma once
// What the user session's handler files share: the start of every answer,
// the two failure logs and the record kinds' rights.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/wire/message.h"
#include "serverbase/app/upload_limit.h"

class CDefectFilter;
class CFileAttachment;
class CItemToZaziz;
class CNBFile;
class CNBFileTransferData;
class CUser;
class CUserGroup;
class CNBUserSession;

namespace nb_user_session {

// "Add %DFUP_L%": the right every road that makes issues asks for.
inline constexpr int32_t kAddIssueRight = 1;

inline constexpr char kInsufficientRightsText[] =
    "You have insufficient security access to perform this action.";
inline constexpr char kInvalidParametersText[] =
    "Invalid parameters were passed for the transaction.";
inline constexpr char kDatabaseErrorText[] = "An error occurred while accessing the database.";
inline constexpr char kProcessingErrorText[] = "An error occurred processing this action.";
// A long handler stopped between records by an administrator's logout.
inline constexpr char kSessionDroppedText[] = "Your session has been dropped by an administrator.";

std::unique_ptr<CNBRequestResponse> Answer(const CNBRequest& request, uint8_t status,
                                           const char* text);

// A response of the request's type with its header copied and status 0.
template <class Response>
std::unique_ptr<Response> StartResponse(const CNBRequest& request) {
    auto response = std::make_unique<Response>(request);
    response->CopyHeaderFrom(request);
    response->SetStatus(0);
    return response;
}

inline void Refuse(CNBRequestResponse& response, uint8_t status, const char* text = "") {
    response.SetStatus(status);
    response.SetMessageText(text);
}

// A status a handler raises inside itself and answers as a busy server.
struct NBRaisedStatus {
    uint8_t status;
};

// The rights of one record kind: view and edit of a stored record, add of
// a new one; -1 where the kind has none.
struct NBKindRights {
    int32_t view;
    int32_t add;
    int32_t edit;
};
// False for a kind the generic requests do not serve.
bool KindRightsOf(int32_t kind, NBKindRights& rights);

// An empty filter, the user's own and private: the session's scratch filters.
std::unique_ptr<CDefectFilter> NewPrivateFilter(int32_t ownerId);

// What a user may not change in a user record without the right to edit
// users: the group, the rights text, the flags, the login and LDAP id.
void KeepProtectedUserFields(CUser& user, const CUser& stored);
// The stored login name, password and former login names, for a session
// that may not see another user's login.
void KeepLoginFields(CUser& user, const CUser& stored);

// The rights that guard a user record's group and login.
constexpr int32_t kRightViewUserLogin = 38;
constexpr int32_t kRightEditUserGroup = 122;

// What a group save from a session without right 13 cannot change: the
// denied commands and events, the field security, the default filter and
// the only-reported flag, kept from the stored group (a new group's from a
// new CUserGroup).
void KeepProtectedGroupFields(CUserGroup& group, const CUserGroup* stored);

// The file the connection stored for the request; a path the peer named is
// never one.
CNBFile* ReceivedFile(CNBFileTransferData& transfer);

// Deletes what is left of the received file when the handler ends.
class NBReceivedFileGuard {
public:
    explicit NBReceivedFileGuard(CNBFileTransferData& transfer) : m_transfer(transfer) {}
    ~NBReceivedFileGuard();
    NBReceivedFileGuard(const NBReceivedFileGuard&) = delete;
    NBReceivedFileGuard& operator=(const NBReceivedFileGuard&) = delete;

private:
    CNBFileTransferData& m_transfer;
};

// The largest file a client may attach (upload_limit.h). The issue server
// puts the setting in force at start-up, and each connection's socket
// refuses a larger file before writing it.
void SetMaxAttachmentBytes(int64_t limit);
int64_t GetMaxAttachmentBytes();
// The setting from the issue server's registry key; the default when unset
// or not a positive number.
int64_t ReadMaxAttachmentBytes();

// The received file archived as a new attachment under the name the client
// gave it (after its last separator) with its byte count; null with the
// response refused.
std::unique_ptr<CFileAttachment> ArchiveAsAttachment(CNBUserSession& session,
                                                     CNBFileTransferData& transfer,
                                                     CNBRequestResponse& response);

}  // namespace nb_user_session
