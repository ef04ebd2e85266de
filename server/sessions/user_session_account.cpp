// A logged-on user's own account: the change of the user's password at the
// account server (262) and the projects the user may switch to (354).
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "messages/projects/project_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "model/items/record_lock.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/nb_thread.h"
#include "server/sessions/user_session.h"

// The account server decides first and the project's copy follows. The new password goes to
// StoreChangedPassword only when the message was sent and the answer is a response without the
// error flag and with status 0. Otherwise the project's record is not touched.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUserChangePassword(CNBRequest& request) {
    auto response = std::make_unique<CNBRequestUserChangePasswordResp>(request);
    response->CopyHeaderFrom(request);
    try {
        auto& change = static_cast<CNBRequestUserChangePassword&>(request);
        response->SetStatus(0);
        // Never wait for the account server while holding the cache.
        UnlockDbCache();
        CKHRequestProductUserChangePassword message;
        // The login name comes from the session and only the new password from the request, so a
        // user can change no password but the one of the login used here.
        message.m_strLoginName = m_strLoginName;
        message.m_strPassword = change.m_strNewPassword;
        message.Validate();
        CNBKeyholmConnection connection;
        std::unique_ptr<CNBRequest> answer;
        const bool sent =
            connection.HandleSendRequest(&message, &answer, {}, false, false, nullptr);
        // A missing answer and an answer of another type both give a null reply here, and so both
        // end in the last branch below.
        const auto* reply = dynamic_cast<const CNBRequestResponse*>(answer.get());
        if (sent && reply != nullptr && !reply->HasFlag(kMsgFlagError) && reply->GetStatus() == 0) {
            response->m_nLogonFlags = m_nLogonRights;
            response->m_nClientLevel = m_nClientLogonValue;
            response->m_strProjectName = m_strProjectName;
            response->m_strUserDisplayName = m_strUserDisplayName;
            StoreChangedPassword(change.m_strNewPassword);
        } else if (reply != nullptr && (sent || reply->GetStatus() != 0)) {
            // The account server's own refusal goes on to the client: its status 4, say, is
            // answered as 4 together with its text.
            response->SetStatus(reply->GetStatus());
            response->SetMessageText(reply->GetMessageText().GetText());
        } else {
            // 127 stands in when the connection kept no status of its own, so that a failed
            // exchange is not answered with 0, which means success.
            response->SetStatus(connection.GetLastStatus() != 0 ? connection.GetLastStatus() : 127);
            response->SetMessageText(connection.GetLastErrorText().GetText());
        }
    } catch (...) {
        LogHandlerException("HandleUserChangePassword");
        response->SetStatus(16);
    }
    response->Validate();
    return response;
}

// Works on a clone, so the cache's own record stays as it is until SaveUserRecord takes the
// change. Each early return leaves the stored password unchanged.
void CNBUserSession::StoreChangedPassword(const CNBString& password) {
    // The clone is made before the unlock below, and the pointer into the cache ends with the if,
    // so nothing reads the cached record after the lock is gone.
    std::unique_ptr<CItemToZaziz> copy;
    if (CUser* user = GetCurrentUser()) {
        copy = user->Clone();
    }
    // The save takes the cache's write lock.
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    // This points into the clone, which copy still owns. With no current user the cast yields
    // null, caught by the check below.
    auto* user = dynamic_cast<CUser*>(copy.get());
    if (cache == nullptr || user == nullptr) {
        return;
    }
    user->SetPassword(password.GetText());
    const int32_t userId = user->GetRecordID();
    std::unique_ptr<CRecordLock> holder;
    if (!cache->GetRecordLockForUserSession(userId, kItemKindUser, GetUserRecordID(),
                                            GetSessionID(), &holder)) {
        return;
    }
    // The save gives the lock back only when it succeeds.
    if (cache->SaveUserRecord(*user, GetSessionID(), nullptr, false) != 0) {
        cache->ReleaseRecordLock(userId, kItemKindUser, GetSessionID());
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetProjectListRequest(
    CNBRequest& request) {
    auto response = std::make_unique<CNBRequestGetProjectListResponse>(request);
    response->CopyHeaderFrom(request);
    try {
        response->SetStatus(0);
        // Filling the list can mean waiting for its mutex, and the cache must not stay held during
        // that wait.
        UnlockDbCache();
        // A list mutex not had in time leaves the list empty, unlogged.
        CNBThread::AppendOfferedProjects(static_cast<CNimbraServerDB*>(GetServerDB()),
                                         response->m_projects, IsWebSession());
    } catch (...) {
        LogHandlerException("HandleGetProjectListRequest");
        response->SetStatus(16);
    }
    response->Validate();
    return response;
}
