// Saving a global user at the account server: the issue server keeps only
// a copy of it, so the account server's answer is what the project stores.

#include "model/users/user.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "model/users/hv_user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"

namespace {

// The account server's id of its user with the login name, asked of the
// account server itself; -1 when it has none or cannot be asked.
int32_t AskGlobalUserId(const char* loginName) {
    CKHRequestGetUserList named;
    named.m_loginNames.InsertItem(-1, 0, loginName);
    CNBKeyholmConnection connection;
    std::unique_ptr<CNBRequest> answer;
    connection.HandleSendRequest(&named, &answer, {}, false, false, nullptr);
    const auto* list = dynamic_cast<const CKHRequestGetUserListResp*>(answer.get());
    if (list == nullptr || list->GetStatus() != 0 || !list->m_users ||
        list->m_users->GetCount() != 1) {
        return -1;
    }
    return list->m_users->GetUserAt(1)->GetRecordID();
}

}  // namespace

uint8_t CNBUserSession::SaveGlobalUser(CUser& user, CNBString* errorText, const char* loginName) {
    // Never wait for the account server while holding the cache.
    UnlockDbCache();
    CKHRequestSaveUser request;
    // The account server's own form of the user, not the project's, and a
    // copy, not lent: the connection stamps the header just before it sends,
    // too late for bytes fixed now.
    auto global = std::make_unique<CHVUser>();
    global->CopyFrom(user);
    request.m_bNewUser = user.GetRecordID() == -1;
    if (!request.m_bNewUser) {
        // The account server knows its users by its own ids, never the
        // project's; a user just promoted is not in the cache's copy yet.
        const char* known = loginName != nullptr ? loginName : user.GetLoginName().GetText();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        int32_t globalId = cache != nullptr ? cache->GetGlobalUserIdByLoginName(known) : -1;
        if (globalId == -1) {
            globalId = AskGlobalUserId(known);
        }
        if (globalId != -1) {
            global->SetRecordID(globalId);
        }
    }
    request.m_user.Own(std::move(global));
    if (loginName != nullptr) {
        request.m_strFormerLoginName = loginName;
    }
    request.Validate();
    CNBKeyholmConnection connection;
    std::unique_ptr<CNBRequest> answer;
    const bool sent = connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr);
    const auto* response = dynamic_cast<const CKHRequestSaveUserResp*>(answer.get());
    if (response == nullptr) {
        const auto* plain = dynamic_cast<const CNBRequestResponse*>(answer.get());
        if (plain == nullptr) {
            if (errorText != nullptr) {
                *errorText = connection.GetLastErrorText();
            }
            return connection.GetLastStatus() != 0 ? connection.GetLastStatus() : 127;
        }
        if (errorText != nullptr) {
            *errorText = plain->GetMessageText();
        }
        return plain->GetStatus();
    }
    if (sent && response->GetStatus() == 0) {
        if (response->m_user) {
            user.TakeGlobalUserData(response->m_user.Get(), true);
        }
        return 0;
    }
    if (errorText != nullptr) {
        *errorText = response->GetMessageText();
    }
    // A disabled user the account server no longer knows is the project's alone.
    const char* name = loginName != nullptr ? loginName : user.GetLoginName().GetText();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    const bool known = cache != nullptr && cache->FindGlobalUserByLoginName(name);
    if (user.GetRecordID() != -1 && !user.IsEnabled() && !known) {
        return 0;
    }
    return response->GetStatus();
}
