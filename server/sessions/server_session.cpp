/*
 * Serves a product-server peer that has logged on to one project as one of its users. A logon
 * checks the project, the user and the password, then stores the project id and user id on which
 * cache access, rights and record locks depend. From then on HandleRequest looks the request's
 * type up in a table and runs the handler found there. Handlers reach project data through a cache
 * read lock that the session owns, so pointers into the cache hold only while that lock is held.
 * After a request the borrowed lists are released first and the lock second, even when a handler
 * threw.
 */
#include "server/sessions/server_session.h"

#include "common/crypto/password_compare.h"
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "messages/message_texts.h"
#include "messages/peer/peer_messages.h"
#include "model/defects/defect.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/event_rights.h"
#include "server/sessions/server_session_answers.h"
#include "server/sessions/session_lookup.h"
#include "serverbase/database/server_db_host.h"

namespace {

constexpr const char kServerExceptionText[] = "Exception Occurred While Processing Request";
constexpr const char kServerNotLoggedInText[] = "Server Session Not Logged In";

}  // namespace

CNBServerSession::CNBServerSession() {
    SetFlag(kFlagServerSession, true);
    // Stands in for the user's name in log texts until a logon replaces it with the display name.
    SetLoginText(kServerNotLoggedInText);
    // A new CSecurity grants everything; nothing is granted before the logon.
    m_security.SetDeniedCommands(nullptr);
    m_security.SetDeniedEvents(nullptr);
}

CNBServerSession::~CNBServerSession() {
    // This has to happen here and not in the base destructor, because by then m_pCacheReadLock is
    // destroyed and virtual calls no longer reach this class's lock overrides.
    UnlockDbCache();
}

// ------------------------------------------------------------ cache access

CHalvornDbCacheCore* CNBServerSession::FindProjectCache(int32_t projectId) {
    // The cast is unchecked, so the server database given to this session must be a
    // CNimbraServerDB. A null one stays null and yields no cache.
    auto* serverDb = static_cast<CNimbraServerDB*>(GetServerDB());
    return serverDb != nullptr ? serverDb->GetDbCache(projectId) : nullptr;
}

CHVDbCacheLock* CNBServerSession::GetCacheReadLock() {
    return m_pCacheReadLock.get();
}

CHVDbCacheLock* CNBServerSession::CreateCacheReadLock() {
    // The lock is bound to the project id at this moment, so m_nProjectId must be set before the
    // cache is first asked for. A lock still stored here is destroyed only after the new one is
    // built.
    m_pCacheReadLock = std::make_unique<CNBCacheReadLock>(GetDatabaseID());
    return m_pCacheReadLock.get();
}

void CNBServerSession::DeleteCacheReadLock() {
    m_pCacheReadLock.reset();
}

CNimbraDbCache* CNBServerSession::GetNimbraDbCache() {
    // Null both when no cache could be locked and when the locked cache is of another type, so
    // callers test just the result.
    return dynamic_cast<CNimbraDbCache*>(GetLockedDbCache());
}

bool CNBServerSession::SetUpLookup() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    // The lookup now refers to lists inside the locked cache. HandleRequest releases them when the
    // request ends, so a handler that needs the lookup has to set it up again in its own request.
    NBBorrowProjectLists(m_lookup, cache->GetLookup());
    m_lookup.SetNameFormat(m_displaySettings.GetNameOrder());
    return true;
}

CUser* CNBServerSession::GetSessionUser() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    // User id 0 means that no logon has succeeded yet.
    if (cache == nullptr || m_nServerUserId == 0) {
        return nullptr;
    }
    // The user is searched anew on each call instead of being kept, since the record belongs to
    // the cache and the pointer must not outlive the read lock.
    return static_cast<CUser*>(cache->GetUserList().FindItemByRecordID(m_nServerUserId));
}

void CNBServerSession::SetUpRights() {
    // Both sets are closed first, so that a user or group that is no longer found leaves the
    // session without rights instead of with its earlier ones.
    m_security.SetDeniedCommands(nullptr);
    m_security.SetDeniedEvents(nullptr);
    CUser* user = GetSessionUser();
    CNimbraDbCache* cache = GetNimbraDbCache();
    auto* group = user != nullptr && cache != nullptr
                      ? static_cast<CUserGroup*>(
                            cache->GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                      : nullptr;
    if (group != nullptr) {
        m_security.SetDeniedCommands(&group->GetDeniedCommands());
        m_security.SetDeniedEvents(&group->GetDeniedEvents());
    }
}

bool CNBServerSession::LockDefect(int32_t defectId) {
    // Taking a record lock writes to the cache: the read lock is given up first.
    CHalvornDbCacheCore* cache = GetDbCache();
    if (cache == nullptr) {
        return false;
    }
    const int32_t kind = NBKindCode("dfct");
    // The lock belongs to the session, not to the user: a second session of the same user does not
    // pass this test and has to ask for the lock itself.
    if (cache->IsRecordLockedBy(defectId, kind, GetSessionID())) {
        return true;
    }
    std::unique_ptr<CRecordLock> holder;  // a refused lock's holder is not needed
    return cache->GetRecordLockForUserSession(defectId, kind, m_nServerUserId, GetSessionID(),
                                              &holder);
}

void CNBServerSession::UnlockDefect(int32_t defectId) {
    // Record id 0 stands for no issue, so callers may pass an id that was never set.
    if (defectId == 0) {
        return;
    }
    if (CHalvornDbCacheCore* cache = GetDbCache()) {
        cache->ReleaseRecordLock(defectId, NBKindCode("dfct"), GetSessionID());
    }
}

bool CNBServerSession::MayAddEvent(int32_t eventId, const CDefect& issue) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    // A cache that cannot be had refuses the event. Otherwise both halves must hold: a user whom
    // the workflow allows the event is still refused when not assigned, without the issue's
    // override and without right 117.
    return cache != nullptr &&
           NBIsEventAllowedForUser(m_security, cache->GetWorkflow(), m_nServerUserId, eventId,
                                   issue) &&
           (issue.IsAssignedToUser(m_nServerUserId) || issue.IsOverrideWorkflow() ||
            HasSecurityRight(117));
}

bool CNBServerSession::GetDatabaseAndUserName(CNBString& projectName, CNBString& userName,
                                              int32_t waitMs) {
    // These defaults remain when the user or the project is not found. An unknown project still
    // returns true, with "Unknown" as its name.
    projectName = "Unknown";
    userName = "Unknown";
    if (CUser* user = GetSessionUser()) {
        user->GetDisplayNameForSettings(userName, &m_lookup);
        if (userName.IsEmpty()) {
            user->GetDisplayName(userName);
        }
    }
    // The user's name is already copied, so the cache is given up before the wait for the list
    // mutex, which may last waitMs. Callers must not use pointers into the cache after this call.
    UnlockDbCache();
    CHalvornServerDB* serverDb = GetServerDB();
    CHVDbList* list = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
    if (list == nullptr) {
        return false;
    }
    CNBMutexMgr guard(&list->GetListMutex());
    if (!guard.GetLock(waitMs)) {
        LogServerMessage(kLogWarning,
                         "Timed out in waiting for mutex in method "
                         "CNBUserSession::GetDatabaseAndUserName");
        // A timeout still counts as an answer: this text takes the place of the project name, and
        // the user name found above is kept.
        projectName = "Name was unable to be retrieved in time allotted";
        return true;
    }
    if (CHVDbListItem* item = list->FindItemByProjectId(GetDatabaseID())) {
        projectName = item->m_strProjectName;
    }
    return true;
}

void CNBServerSession::LogRefusal(const char* what) {
    CNBString text;
    // The caller's text ends the sentence after "was refused", so it has to be worded to fit
    // there.
    text.Format(300, "A SCM Server at [%s] logged on as %s was refused %s.",
                GetClientAddress().GetText(), GetLoginText().GetText(), what);
    LogServerMessageForProject(kLogUnusualActivity, text.GetText(), 5, GetDatabaseID(),
                               kPeerLogName);
}

// ------------------------------------------------------------ dispatch

const std::unordered_map<int16_t, CNBServerSession::Handler>& CNBServerSession::DispatchTable() {
    // Built once, on the first call, and shared by all sessions. A type added here must leave
    // CNBUserSession::UnservedRequests(), since the coverage test fails on an id found in both.
    static const std::unordered_map<int16_t, Handler> table = {
        {kMsgTypeHandshake, &CNBServerSession::HandleHandshakeRequest},
        {kMsgTypeServerFetchFullDefectDataForNBProIntegration,
         &CNBServerSession::HandleServerFetchFullDefectDataForNBProIntegration},
        {kMsgTypeServerAttachSCMFileToDefectActions,
         &CNBServerSession::HandleServerAttachSCMFileToDefectActions},
        {kMsgTypeServerFetchDefectListByFilterID,
         &CNBServerSession::HandleServerFetchDefectListByFilterID},
        {kMsgTypeServerFetchDefectFilterList, &CNBServerSession::HandleServerFetchDefectFilterList},
        {kMsgTypeServerFetchDefectEventForNBProIntegration,
         &CNBServerSession::HandleServerFetchDefectEventForNBProIntegration},
        {kMsgTypeServerFetchDefectSpecificDataForNBProIntegration,
         &CNBServerSession::HandleServerFetchDefectSpecificDataForNBProIntegration},
        {kMsgTypeServerSaveDefectEvent, &CNBServerSession::HandleServerSaveDefectEvent},
        {kMsgTypeServerLogon, &CNBServerSession::HandleServerLogon},
        {kMsgTypeServerDetailReport, &CNBServerSession::HandleServerDetailReportRequest},
        {kMsgTypeServerDefectAdd, &CNBServerSession::HandleServerDefectAddRequest},
    };
    return table;
}

std::unique_ptr<CNBRequestResponse> CNBServerSession::Dispatch(CNBRequest& request) {
    const auto& table = DispatchTable();
    auto found = table.find(request.GetType());
    // Status 15 means that no handler exists for the type. A handler that exists but returns null
    // gets 16 with the same text in HandleRequest.
    return found != table.end() ? (this->*(found->second))(request)
                                : nb_server_session::Answer(request, 15, kUnhandledRequestText);
}

std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleRequest(CNBRequest& request) {
    std::unique_ptr<CNBRequestResponse> response;
    try {
        NoteRequestStart(request.GetType());
        response = Dispatch(request);
        if (response == nullptr) {
            response = nb_server_session::Answer(request, 16, kUnhandledRequestText);
        }
    } catch (...) {
        LogServerMessage(kLogError, "An exception occurred in CNBServerSession::HandleRequest",
                         request.GetType(), "", GetLoginText().GetText());
        // When the handler itself threw, nothing was assigned to response, so the peer still gets
        // an answer with status 16.
        if (response == nullptr) {
            response = nb_server_session::Answer(request, 16, kServerExceptionText);
        }
    }
    // The order matters: the lookup must let go of the cache's lists while the read lock still
    // protects them.
    m_lookup.ReleaseBorrowedLists();
    UnlockDbCache();
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleHandshakeRequest(CNBRequest& request) {
    return nb_server_session::Answer(request, 0, nullptr);
}

std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerLogon(CNBRequest& request) {
    return HandleServerLogonRequest(static_cast<CNBRequestServerLogon&>(request));
}

std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerLogonRequest(
    CNBRequestServerLogon& request) {
    // The format must contain exactly one %s, which takes the client's address. The reason goes
    // only to the log; the peer receives the bare status.
    auto refuse = [&](uint8_t status, const char* format, int32_t projectId) {
        CNBString text;
        text.Format(300, format, GetClientAddress().GetText());
        LogServerMessageForProject(kLogUnusualActivity, text.GetText(), 0, projectId, kPeerLogName);
        return nb_server_session::Answer(request, status, nullptr);
    };
    // The logon is also in the dispatch table, so a session already logged on can receive it
    // again. It is refused here with status 1, before the stored project or user changes.
    if (GetUserRecordID() != 0 || FindProjectCache(request.m_nProjectId) == nullptr) {
        return refuse(1, "A SCM Server at [%s] attempted to log into an invalid database.",
                      request.m_nProjectId);
    }
    // Set before the cache is asked for, because the read lock is created for the project that
    // GetDatabaseID returns.
    m_nProjectId = request.m_nProjectId;
    CNimbraDbCache* cache = GetNimbraDbCache();
    CUser* user = cache != nullptr
                      ? cache->GetUserList().FindUserByLoginName(request.m_strUserName.GetText())
                      : nullptr;
    constexpr const char kUnknownUser[] =
        "A SCM Server at [%s] attempted to log into a database with an invalid/unknown "
        "username.";
    constexpr const char kInactiveUser[] =
        "A SCM Server at [%s] attempted to log into a database with an inactive username.";
    // The first test that fails decides the status, and the order keeps null pointers from being
    // used. Case is ignored in passwords: with "Peer1" stored, "peer1" passes every test and the
    // status stays 0.
    uint8_t status = 0;
    const char* format = nullptr;
    if (cache == nullptr) {
        status = 1;
        format = "A SCM Server at [%s] attempted to log into an invalid database.";
    } else if (user == nullptr) {
        status = 3;
        format = kUnknownUser;
    } else if (!user->IsActive()) {
        // Inactive users never log on, deleted or not, whatever password they send.
        status = 108;
        format = kInactiveUser;
    } else if (user->IsDeleted() || request.m_strPassword.IsEmpty()) {
        // An empty password is answered like an unknown user, with 3 and not 4, even if the stored
        // password is empty too.
        status = 3;
        format = kUnknownUser;
    } else if (!PasswordsEqualIgnoringCase(request.m_strPassword.GetText(),
                                           user->GetPassword().GetText())) {
        status = 4;
        format = "A SCM Server at [%s] attempted to log into a database with an invalid password.";
    }
    if (status != 0) {
        // The id is copied because the refusal logs it after the session's own has been cleared.
        // Back at 0, the session can take another logon.
        const int32_t projectId = m_nProjectId;
        UnlockDbCache();
        m_nProjectId = 0;
        return refuse(status, format, projectId);
    }
    // Must precede SetUpRights, which finds the security group through this id. The record id set
    // next is what makes a second logon fail.
    m_nServerUserId = user->GetRecordID();
    SetUserRecordID(user->GetRecordID());
    CNBString name;
    user->GetDisplayName(name);
    SetLoginText(name.GetText());
    SetUpRights();
    m_lookup.ResetStatusList();
    return nb_server_session::Answer(request, 0, nullptr);
}
