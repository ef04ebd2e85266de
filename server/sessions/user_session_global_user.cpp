// Saving a global user at the account server: the issue server keeps only
// a copy of it, so the account server's answer is what the project stores.

#include "model/users/user.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "model/users/hv_user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"

uint8_t CNBUserSession::SaveGlobalUser(CUser& user, CNBString* errorText, const char* loginName) {
    // Never wait for the account server while holding the cache.
    UnlockDbCache();
    CKHRequestSaveUser request;
    // A copy, not lent: the connection stamps the header just before it
    // sends, too late for bytes fixed now.
    request.m_user.Own(user.CreateCopy());
    request.m_bNewUser = user.GetRecordID() == -1;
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
