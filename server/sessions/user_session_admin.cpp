// Session administration and mail to users: the project's active sessions
// (93) and the ending of some of them (94), a mail to listed users through
// the server's mail queue (95), and a user's name by record id (292).

#include "common/dropdown_data.h"
#include "messages/mail/mail_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/hv_thread.h"
#include "serverbase/app/user_session_mgr.h"

using namespace nb_user_session;

namespace {

// The two rights are checked apart from each other: 30 alone does not let a user end sessions, and
// 75 alone does not open request 93.
constexpr int32_t kListSessionsRight = 30;
constexpr int32_t kEndSessionsRight = 75;
// The session manager's reason for a time-out an administrator asked for.
constexpr int32_t kAdministratorTimeout = 2;

}  // namespace

// Shared by 93 and 94, so both answer in the same form. Both lists are limited to this session's
// database. Without a session manager the response gets no lists, and its status is left as it
// was.
void CNBUserSession::FillActiveSessionLists(CNBSessionListResponse& response) {
    CNBUserSessionMgr* manager = GetUserSessionMgr();
    if (manager == nullptr) {
        return;
    }
    // Both lists are filled completely before either is handed over. The response then owns them,
    // so an exception while filling leaves it without a half-made pair.
    auto web = std::make_unique<CNBDropdownData>();
    auto other = std::make_unique<CNBDropdownData>();
    manager->GetDropdownOfWebSessions(*web, GetDatabaseID());
    manager->GetDropdownOfNonWebSessions(*other, GetDatabaseID());
    response.SetWebSessions(std::move(web));
    response.SetOtherSessions(std::move(other));
}

// ------------------------------------------------------------ 93

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetActiveSessionsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetActiveSessionsResp>(request);
    try {
        if (!HasSecurityRight(kListSessionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        FillActiveSessionLists(*response);
    } catch (...) {
        LogHandlerException("HandleGetActiveSessionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 94

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleTimeoutSessionsRequest(
    CNBRequest& request) {
    auto& timeout = static_cast<CNBRequestTimeoutSessions&>(request);
    auto response = StartResponse<CNBRequestTimeoutSessionsResp>(request);
    try {
        if (!HasSecurityRight(kEndSessionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        // Without a manager there is nothing to check the ids against, so no session is ended and
        // the response goes back as it was started.
        if (manager == nullptr) {
            return response;
        }
        // Only the project's own user sessions may be ended: an id is acted
        // on when the manager lists it for this project, and never this
        // session's own.
        CNBDropdownData web;
        // Taken once, before anything is ended, these two lists decide which ids of the request
        // count. Each id array is later checked against the list of its own kind.
        CNBDropdownData other;
        manager->GetDropdownOfWebSessions(web, GetDatabaseID());
        manager->GetDropdownOfNonWebSessions(other, GetDatabaseID());
        const CAdvDynamicArray& webIds = timeout.GetWebSessionIds();
        // Positions run from 1 to the count, so counting down stops at 0 and an empty array skips
        // the loop.
        for (ArrayIndexT i = webIds.GetCount(); i >= 1; --i) {
            // The array hands out its values unsigned, while session ids are int32_t. The cast
            // brings the id back to the form that GetSessionID and the lists use.
            const auto id = static_cast<int32_t>(webIds.GetValue(i));
            // A found id has a position of 1 or more. An id from another project is missing from
            // the list and is passed over without an error, as is the requester's own.
            if (id != GetSessionID() && web.FindIndexById(id) > 0) {
                manager->TimeoutWebSession(id, kAdministratorTimeout);
            }
        }
        const CAdvDynamicArray& otherIds = timeout.GetOtherSessionIds();
        CHVThreadMgr* threads = GetThreadMgr();
        // Without a thread manager this loop does not run at all, but the web sessions above have
        // been dealt with by then.
        for (ArrayIndexT i = otherIds.GetCount(); i >= 1 && threads != nullptr; --i) {
            const auto id = static_cast<int32_t>(otherIds.GetValue(i));
            if (id != GetSessionID() && other.FindIndexById(id) > 0) {
                // Sessions that are not web sessions are ended through their thread, whereas web
                // sessions are timed out by the session manager.
                threads->LogoffSessionThread(id);
            }
        }
        // The manager is asked again here. The lists web and other date from before the endings
        // and would still name the sessions just ended.
        FillActiveSessionLists(*response);
    } catch (...) {
        LogHandlerException("HandleTimeoutSessionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 95

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSendEmailRequest(CNBRequest& request) {
    auto& mail = static_cast<CNBRequestSendEmail&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        // The sender is the requesting user's record. The result becomes the status as it is: 31
        // when a listed user has no address, 30 while the project's mail is off.
        const int32_t result = cache->SendEmailMessageToUserList(
            &mail.GetUserIds(), GetUserRecordID(), mail.GetSubject().GetText(),
            mail.GetBody().GetText());
        response->SetStatus(static_cast<uint8_t>(result));
    } catch (...) {
        LogHandlerException("HandleSendEmailRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 292

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetUsernameRequest(CNBRequest& request) {
    auto& ask = static_cast<CNBRequestGetUsername&>(request);
    auto response = StartResponse<CNBRequestGetUsernameResp>(request);
    try {
        // Unlike 95, this does not use the getter without lock, because the record found below is
        // read in place in the cache's list.
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        // Users and customers share the list.
        if (const auto* user = static_cast<const CUserBase*>(
                cache->GetUserList().FindItemByRecordID(ask.m_nValue))) {
            // An id that is not found skips this line and leaves the name empty with the status
            // still good, so a client tells an unknown user by the empty name.
            user->GetDisplayName(response->GetUsername());
        }
    } catch (...) {
        LogHandlerException("HandleGetUsernameRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
