/*
 * Answers the requests that reach one account-server session: server and user logons, logoffs,
 * product registration, user lists, user saves, password changes and the merge of users during a
 * conversion. HandleRequest picks the handler by message type; the handler casts the request,
 * builds the matching response and works on the account cache or the list of connected products.
 * Code here that walks cached users holds a read lock meanwhile and sends back copies. The two
 * save handlers check under that lock, let it go, save through the cache, then lock again to read
 * the stored user. Version 1 messages have handlers of their own, which share helpers with the
 * newer ones where the work is the same.
 */
#include "accountserver/app/kh_server_session.h"

#include <string>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/ldap/ldap_directory.h"
#include "accountserver/protocol/account_messages_oldv1.h"
#include "common/crypto/password_compare.h"
#include "common/log_hook.h"
#include "common/wire/loopback_address.h"
#include "model/users/user_oldv1.h"
#include "serverbase/app/failed_logon_delay.h"

namespace {

constexpr char kNoDatabaseText[] = "There was an error accessing the database.";
constexpr char kUnhandledText[] = "Unhandled Request!.";
constexpr char kUserNameInUseText[] =
    "The specified username is already in use by another user or customer.  Please enter a "
    "unique username.";

// The search goes on behind the inserted name, so a login name that itself holds the mark is not
// expanded again and the loop ends. In "user %USERNAME%." with "bob" the mark is at 5 and the next
// search starts at 8.
std::string ReplaceUserName(const char* text, const CNBString& loginName) {
    std::string result = text;
    static const std::string kMark = "%USERNAME%";
    for (size_t at = result.find(kMark); at != std::string::npos;
         at = result.find(kMark, at + loginName.GetLength())) {
        result.replace(at, kMark.size(), loginName.GetText());
    }
    return result;
}

bool SameText(const CNBString& a, const CNBString& b) {
    return a.Compare(b.GetText(), true) == 0;
}

// Last names equal, and first names equal or the e-mail lists match.
bool IsSamePerson(const CHVUser& sent, const CHVUser& stored) {
    // A different last name settles it at once; neither the first name nor a shared address can
    // outweigh it.
    if (sent.GetLastName().Compare(stored.GetLastName().GetText()) != 0) {
        return false;
    }
    if (sent.GetFirstName().Compare(stored.GetFirstName().GetText()) == 0) {
        return true;
    }
    const CEmailList& mine = sent.GetEmails();
    const CEmailList& theirs = stored.GetEmails();
    // Two empty lists count as matching; an empty list against a filled one does not.
    if (mine.GetCount() == 0 || theirs.GetCount() == 0) {
        return mine.GetCount() == 0 && theirs.GetCount() == 0;
    }
    // One address common to both lists is enough, whatever its position. The lists count from 1,
    // so the bounds include GetCount().
    for (ArrayIndexT i = 1; i <= mine.GetCount(); ++i) {
        for (ArrayIndexT j = 1; j <= theirs.GetCount(); ++j) {
            if (mine.GetEntry(i)->GetText().Compare(theirs.GetEntry(j)->GetText().GetText()) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Both text sets below use this format. It takes the address, a text, an integer code and a text,
// so a reworded version must keep the number, order and types of its placeholders.
constexpr char kDirectoryRefusedText[] =
    "A user's attempt to log into the database from [%s] failed due to the following %s error "
    "code %d: %s.";

// Version 1 user logons share the user texts; the admin kind alone has its own. The sets are
// static, so the returned reference stays valid after the call.
const SKHLogonTexts& TextsOf(CKHServerSession::EKHLogonKind kind) {
    // The texts are assigned by position: unknown name, inactive user, wrong password, refusal by
    // the directory. A swapped pair would compile and log the wrong reason.
    static const SKHLogonTexts kUser = {
        "A user's attempt to log into the database from [%s] failed due to an invalid username.",
        "A user's attempt to log into the database from [%s] failed because the user was "
        "inactive.",
        "A user's attempt to log into the database from [%s] failed due to an invalid password.",
        kDirectoryRefusedText,
    };
    static const SKHLogonTexts kAdmin = {
        "A Nimbra admin attempt to log into the database from [%s] failed due to an invalid "
        "username.",
        "A Nimbra admin attempt to log into the database from [%s] failed because the user was "
        "inactive.",
        "A Nimbra admin attempt to log into the database from [%s] failed due to an invalid "
        "password.",
        kDirectoryRefusedText,
    };
    return kind == CKHServerSession::EKHLogonKind::kNimbraAdmin ? kAdmin : kUser;
}

}  // namespace

// The logon delay starts as the object GetFailedLogonDelay returns. AnswerLogon tests the pointer
// before using it, so a session whose pointer is null answers failed logons without a wait.
CKHServerSession::CKHServerSession(CKHConnectedProductList& products)
    : m_products(products), m_pLogonDelay(&GetFailedLogonDelay()) {
    SetFlag(kFlagServerSession, true);
    SetLoginText(kLoginText);
}

CKHServerSession::~CKHServerSession() = default;

// A clock set in m_clock replaces the system time. CheckLogon takes its time from here, so logon
// rules that depend on the date can be run against a chosen moment.
CHVDateTime CKHServerSession::Now() const {
    return m_clock ? m_clock() : CHVDateTime(CHVBaseDateTime::kKindNow);
}

// True means the response already carries status 12 and the error is logged, so the caller has to
// return it. After false the cache pointer is not null, which is what lets callers dereference
// GetKHDbCache() without a test of their own.
bool CKHServerSession::AnswerNoDatabase(CNBRequestResponse& response) {
    if (GetKHDbCache() != nullptr) {
        return false;
    }
    Fail(response, 12);
    LogServerMessage(kLogError, kNoDatabaseText);
    return true;
}

// An unknown type, a handler that returns null and an exception each end in a response built here,
// so Validate has an object to work on and the caller gets an answer.
std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleRequest(CNBRequest& request) {
    using Handler = std::unique_ptr<CNBRequestResponse> (CKHServerSession::*)(CNBRequest&);
    struct Row {
        int16_t type;
        Handler handler;
    };
    // A new message type needs a row here, or it is answered as unhandled. The handlers downcast
    // the request with static_cast, which checks nothing at run time, so a row must pair a type
    // with the handler written for that request class.
    static constexpr Row kTable[] = {
        {kMsgTypeHandshake, &CKHServerSession::HandleHandshakeRequest},
        {kMsgTypeKHServerLogon_Oldv1, &CKHServerSession::HandleKHServerLogon_Oldv1},
        {kMsgTypeKHSaveUser_Oldv1, &CKHServerSession::HandleKHSaveUser_Oldv1},
        {kMsgTypeKHNBAdminLogon, &CKHServerSession::HandleKHNBAdminLogon},
        {kMsgTypeKHGetUserList_Oldv1, &CKHServerSession::HandleKHGetUserList_Oldv1},
        {kMsgTypeKHUserLogon_Oldv1, &CKHServerSession::HandleKHUserLogon_Oldv1},
        {kMsgTypeKHUserLogoff_Oldv1, &CKHServerSession::HandleKHUserLogoff_Oldv1},
        {kMsgTypeKHProductServerStartup_Oldv1,
         &CKHServerSession::HandleKHProductServerStartupRequest_Oldv1},
        {kMsgTypeKHProductServerShutdown, &CKHServerSession::HandleKHProductServerShutdownRequest},
        {kMsgTypeKHUpdateProductServer_Oldv1,
         &CKHServerSession::HandleKHUpdateProductServerRequest_Oldv1},
        {kMsgTypeKHCheckUserName, &CKHServerSession::HandleKHCheckUserName},
        {kMsgTypeKHProductUserChangePassword, &CKHServerSession::HandleKHProductUserChangePassword},
        {kMsgTypeKHGetUpdateTimeStamp_Oldv1, &CKHServerSession::HandleKHGetUpdateTimeStamp_Oldv1},
        {kMsgTypeKHSaveUser, &CKHServerSession::HandleKHSaveUser},
        {kMsgTypeKHGetUserList, &CKHServerSession::HandleKHGetUserList},
        {kMsgTypeKHUpdateProductServer, &CKHServerSession::HandleKHUpdateProductServerRequest},
        {kMsgTypeKHProductServerStartup, &CKHServerSession::HandleKHProductServerStartupRequest},
        {kMsgTypeKHServerLogon, &CKHServerSession::HandleKHServerLogon},
        {kMsgTypeKHGetUpdateTimeStamp, &CKHServerSession::HandleKHGetUpdateTimeStamp},
        {kMsgTypeKHUserLogon, &CKHServerSession::HandleKHUserLogon},
        {kMsgTypeKHUserLogoff, &CKHServerSession::HandleKHUserLogoff},
        {kMsgTypeKHBatchUserUpdateForDBConversion,
         &CKHServerSession::HandleKHBatchUserUpdateForDBConversion},
    };
    NoteRequestStart(request.GetType());
    std::unique_ptr<CNBRequestResponse> response;
    try {
        const Row* row = nullptr;
        for (const Row& candidate : kTable) {
            if (candidate.type == request.GetType()) {
                row = &candidate;
                break;
            }
        }
        if (row == nullptr) {
            response = MakeResponse(request);
            // The connect message is told apart from other types without a row: it gets 16, the
            // others 15, with the same text.
            Fail(*response, request.GetType() == kMsgTypeConnect ? 16 : 15, kUnhandledText);
        } else {
            response = (this->*row->handler)(request);
            if (!response) {
                response = MakeResponse(request);
                Fail(*response, 16, kUnhandledText);
            }
        }
    } catch (...) {
        // Handlers without a try block of their own, such as the saves, the user lists and the
        // logons, depend on this catch. Whatever response they had begun is lost with the
        // exception, so a new one is made.
        LogServerMessage(kLogError, "An exception occurred in CKHServerSession::HandleRequest",
                         request.GetType(), "", GetLoginText().GetText());
        response = MakeResponse(request);
        Fail(*response, 16, "Exception Occurred While Processing Request");
    }
    // Runs for handled, unhandled and failed requests alike, as the paths above meet here.
    response->Validate();
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleHandshakeRequest(CNBRequest& request) {
    // No cache and no product list is touched, so a handshake is answered even while the database
    // is not available.
    return MakeResponse(request);
}

// ---- server logon

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHServerLogon(CNBRequest& request) {
    auto& logon = static_cast<CKHRequestServerLogon&>(request);
    auto response = MakeResponse<CKHRequestServerLogonResp>(request);
    CKeyholmDbCache* cache = GetKHDbCache();
    CKHDbOptions options;
    // The cache must exist, be initialized and deliver its options before the password can be
    // compared. If one of the three fails, control drops to the status 12 answer below instead of
    // reporting a wrong password.
    if (cache != nullptr && cache->IsInitialized() && cache->ReadKHDbOptions(options)) {
        // A match leaves the response as it was built. A mismatch answers 4 and logs the address
        // of the caller.
        if (!PasswordsEqualIgnoringCase(logon.m_strConnectionPassword.GetText(),
                                        options.GetCommPassword().GetText())) {
            Fail(*response, 4, "The specified connection password is incorrect.");
            LogWithAddress(kLogUnusualActivity,
                           "A Halvorn Server at [%s] attempted to log into a database with an "
                           "invalid password.",
                           GetClientAddress().GetText());
        }
        return response;
    }
    // Without a usable cache, the unusable one may still know what is wrong with the database, so
    // its status flags are asked instead. With neither at hand the flags are 0 and the text says
    // "invalid".
    CKeyholmDbCache* known = cache != nullptr ? cache : m_pUnusableCache;
    const int32_t flags = known != nullptr ? known->GetDatabase().GetStatusFlags(-1) : 0;
    // Either the version mismatch bit or bit 16 chooses the upgrade text. Flags of 0 choose the
    // other one; the status is 12 in both cases.
    Fail(*response, 12,
         (flags & (CConfigurableBackendServerDb::kStatusVersionMismatch | 16)) != 0
             ? "The Keyholm database needs to be upgraded."
             : "The Keyholm database is invalid.");
    LogServerMessage(kLogError, kNoDatabaseText);
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHServerLogon_Oldv1(
    CNBRequest& request) {
    // Version 1 logons refresh the time stamps of both product kinds for this address, since no
    // kind is taken from the request. The result is ignored, so an address that is not registered
    // still goes on to the password check.
    for (int16_t kind : {kKHProductKindIssueServer, kKHProductKindSourceControlServer}) {
        m_products.UpdateConnectedProductTimeStamp(GetClientAddress().GetText(), kind);
    }
    // The version-1 request is a 2092 body.
    std::unique_ptr<CNBRequestResponse> checked = HandleKHServerLogon(request);
    // The checked answer has the newer response class, so its status and text are carried over
    // into a version 1 response.
    auto response = MakeResponse<CKHRequestServerLogonResp_Oldv1>(request);
    response->SetStatus(checked->GetStatus());
    response->SetMessageText(checked->GetMessageText().GetText());
    CKeyholmDbCache* cache = GetKHDbCache();
    // Tested again because the check above also returns, with status 12, when there is no
    // initialized cache. In that case the stamp keeps the value the response was built with.
    if (cache != nullptr && cache->IsInitialized()) {
        cache->GetUpdateTimeStamp(response->m_updateTimeStamp);
    }
    return response;
}

// ---- registration

void CKHServerSession::RegisterProduct(CNBRequestResponse& response, int16_t kind, int32_t version,
                                       const char* place) {
    try {
        const char* address = GetClientAddress().GetText();
        // Address and kind together identify a connection. The old entry goes first, so a product
        // server that starts again without having signed off replaces its entry instead of adding
        // a second one.
        if (m_products.DeleteConnectedProduct(address, kind)) {
            LogServerMessage(kLogUnusualActivity,
                             "The keyholm has removed a previous connection from this server.");
        }
        // A product that could not be entered gets 16, so its server learns that it is not being
        // tracked.
        if (!m_products.AddConnectedProduct(address, kind, version)) {
            LogServerMessage(kLogError, "Could not add connected product to the tracking list.");
            Fail(response, 16);
        }
    } catch (...) {
        // The place comes from the caller, so the log tells the version 1 startup from the newer
        // one although both run through this code.
        LogUnexpectedError(kLogSevereError, place);
    }
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHProductServerStartupRequest(
    CNBRequest& request) {
    auto& startup = static_cast<CKHRequestProductServerStartup&>(request);
    auto response = MakeResponse(request);
    RegisterProduct(*response, startup.m_nProductKind, startup.m_nProductVersion,
                    "CKHServerSession::HandleKHProductServerStartupRequest");
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHProductServerStartupRequest_Oldv1(
    CNBRequest& request) {
    auto& startup = static_cast<CKHRequestProductServerStartup_Oldv1&>(request);
    auto response = MakeResponse(request);
    const int16_t kind = startup.m_nProductKind;
    // The version is derived from the kind here, not read from the request: the two known kinds
    // get their fixed version 1 number, another kind gets 0.
    const int32_t version = kind == kKHProductKindIssueServer ? kKHOldv1IssueServerVersion
                            : kind == kKHProductKindSourceControlServer
                                ? kKHOldv1SourceControlServerVersion
                                : 0;
    RegisterProduct(*response, kind, version,
                    "CKHServerSession::HandleKHProductServerStartupRequest_Oldv1");
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHProductServerShutdownRequest(
    CNBRequest& request) {
    auto& shutdown = static_cast<CKHRequestProductServerShutdown&>(request);
    auto response = MakeResponse(request);
    try {
        // A missing entry is worth a warning in the log, but the response is left as built: the
        // product server is going away, and its entry is gone either way.
        if (!m_products.DeleteConnectedProduct(GetClientAddress().GetText(),
                                               shutdown.m_nProductKind)) {
            LogServerMessage(kLogWarning,
                             "Could not delete connected product from the tracking list.");
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError,
                           "CKHServerSession::HandleKHProductServerShutdownRequest");
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHGetUpdateTimeStamp(
    CNBRequest& request) {
    auto& ask = static_cast<CKHRequestGetUpdateTimeStamp&>(request);
    auto response = MakeResponse<CKHRequestGetUpdateTimeStampResp>(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        // False means there was no entry to refresh for this address and kind, so the product
        // server is told to register again. The answer still carries the time stamp, so the same
        // round trip serves both purposes.
        if (!m_products.UpdateConnectedProductTimeStamp(GetClientAddress().GetText(),
                                                        ask.m_nProductKind)) {
            response->m_bRegisterAgain = true;
        }
        GetKHDbCache()->GetUpdateTimeStamp(response->m_updateTimeStamp);
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHGetUpdateTimeStamp");
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHGetUpdateTimeStamp_Oldv1(
    CNBRequest& request) {
    auto response = MakeResponse<CKHRequestGetUpdateTimeStampResp_Oldv1>(request);
    try {
        // Unlike the newer message, this one neither refreshes a registration nor asks for a new
        // one; for version 1 the refresh happens at the server logon.
        if (!AnswerNoDatabase(*response)) {
            GetKHDbCache()->GetUpdateTimeStamp(response->m_updateTimeStamp);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHGetUpdateTimeStamp_Oldv1");
    }
    return response;
}

// ---- user lists

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUpdateProductServerRequest(
    CNBRequest& request) {
    auto& ask = static_cast<CKHRequestUpdateProductServer&>(request);
    auto response = MakeResponse<CKHRequestUpdateProductServerResp>(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        CKeyholmDbCache& cache = *GetKHDbCache();
        CKHDbCacheLock lock(&cache.GetLockState());
        // Held until the function returns, so the users cannot change while they are compared and
        // copied.
        if (!lock.ReadLock()) {
            Fail(*response, 106);
            return response;
        }
        auto list = std::make_unique<CHVUserList>();
        const CHVUserList& users = cache.GetUsers();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const CHVUser* user = users.GetUserAt(i);
            // A changes-only request gets the users modified after its stamp. With a stamp of 3
            // May, a user modified on 4 May is sent, while one whose date compares equal to the
            // stamp is not. Deleted users are not filtered out here.
            if (user != nullptr &&
                (!ask.m_bChangesOnly ||
                 ask.m_lastUpdateTimeStamp.Compare(user->GetModifiedDate(), true) < 0)) {
                // The list takes over the released copy. Handing it the cached object instead
                // would leave two owners for one user.
                list->AddItem(user->CreateCopy().release());
            }
        }
        response->m_users.Own(std::move(list));
        // Read while the lock is still held, so stamp and list describe the same state. Taken
        // after the release, the stamp could already cover a change that the list lacks, and the
        // next changes-only request would skip it.
        cache.GetUpdateTimeStamp(response->m_updateTimeStamp);
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHUpdateProductServerRequest");
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUpdateProductServerRequest_Oldv1(
    CNBRequest& request) {
    auto response = MakeResponse<CKHRequestUpdateProductServerResp_Oldv1>(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        CKeyholmDbCache& cache = *GetKHDbCache();
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 106);
            return response;
        }
        // There is no changes-only mode in this version: the whole cache is converted user by
        // user, deleted ones included.
        auto list = std::make_unique<CHVUserList_Oldv1>();
        const CHVUserList& users = cache.GetUsers();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            if (const CHVUser* user = users.GetUserAt(i)) {
                list->AppendUser(new CHVUser_Oldv1(*user));
            }
        }
        response->m_users.Own(std::move(list));
        cache.GetUpdateTimeStamp(response->m_updateTimeStamp);
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHUpdateProductServerRequest_Oldv1");
    }
    return response;
}

// The answer of a named user list (2089, 2054): the named users that are
// active, or every user when none is named; version 1 leaves deleted users
// out. add puts one cached user into the answer's list.
template <class Response, class List, class Add>
std::unique_ptr<CNBRequestResponse> CKHServerSession::AnswerUserList(CNBRequest& request,
                                                                     const CNBDropdownData& names,
                                                                     bool skipDeleted, Add add) {
    // The typed response is built first, so a missing database or a failed lock is still answered
    // with the class the client expects.
    auto response = MakeResponse<Response>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CKHDbCacheLock lock(&cache.GetLockState());
    if (!lock.ReadLock()) {
        Fail(*response, 106);
        return response;
    }
    auto list = std::make_unique<List>();
    const CHVUserList& users = cache.GetUsers();
    // A name that is not found arrives as null and is simply absent from the answer. For the names
    // "ann" and "bob" with bob inactive, ann alone is returned; with no names given, bob is
    // returned too, because the active test is off for the full list.
    auto take = [&](const CHVUser* user, bool activeOnly) {
        if (user != nullptr && (!activeOnly || IsActiveUser(*user)) &&
            !(skipDeleted && user->IsDeleted())) {
            add(*list, *user);
        }
    };
    if (names.GetCount() > 0) {
        // The name list counts from 1, like the user lists.
        for (int32_t i = 1; i <= names.GetCount(); ++i) {
            CNBString name;
            names.GetItem(i, nullptr, &name);
            take(users.FindUserByLoginName(name.GetText()), true);
        }
    } else {
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            take(users.GetUserAt(i), false);
        }
    }
    // The list is handed over after it is complete, so an exception while copying frees it here
    // and the response does not hold half a list.
    response->m_users.Own(std::move(list));
    cache.GetUpdateTimeStamp(response->m_updateTimeStamp);
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHGetUserList(CNBRequest& request) {
    auto& ask = static_cast<CKHRequestGetUserList&>(request);
    // false keeps deleted users in the full list, which the version 1 variant leaves out.
    return AnswerUserList<CKHRequestGetUserListResp, CHVUserList>(
        request, ask.m_loginNames, false,
        [](CHVUserList& list, const CHVUser& user) { list.AddItem(user.CreateCopy().release()); });
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHGetUserList_Oldv1(
    CNBRequest& request) {
    auto& ask = static_cast<CKHRequestGetUserList_Oldv1&>(request);
    // The third argument drops deleted users. The lambda converts a cached user into a new version
    // 1 object, which the list takes over.
    return AnswerUserList<CKHRequestGetUserListResp_Oldv1, CHVUserList_Oldv1>(
        request, ask.m_loginNames, true, [](CHVUserList_Oldv1& list, const CHVUser& user) {
            list.AppendUser(new CHVUser_Oldv1(user));
        });
}

// ---- saving users

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHSaveUser(CNBRequest& request) {
    auto& save = static_cast<CKHRequestSaveUser&>(request);
    auto response = MakeResponse<CKHRequestSaveUserResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    // An empty body is refused before the user is dereferenced just below.
    if (!save.m_user) {
        Fail(*response, 11, "Invalid parameters");
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    // Work goes on in a copy because the record ID is replaced further down; the user inside the
    // request stays as it was sent.
    std::unique_ptr<CHVUser> user = save.m_user->CreateCopy();
    const CNBString& former = save.m_strFormerLoginName;
    // The password rules are skipped in two cases: a new user with an empty password who must
    // change it, and a password equal to the stored one. The second lets other fields be edited
    // after the rules have become stricter.
    bool checkRules = true;
    bool storedFound = false;
    bool newUser = save.m_bNewUser;
    {
        // The lock lives for this block alone, so that SaveUser below is not called while this
        // session is still reading. Pointers into the cached list, such as stored and history,
        // must not leave the block.
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 106);
            return response;
        }
        const CHVUserList& users = cache.GetUsers();
        // A user that says it is new counts as new even if the request flag is false; the flag
        // alone can also make it so. With LDAP-only support such a user is refused with 197.
        if (user->IsNew()) {
            if (cache.GetOptions().GetLDAPSupportMode() == kKHLDAPSupportLDAPOnly) {
                Fail(*response, 197,
                     "The keyholm is configured to only allow LDAP users. You can only add new "
                     "LDAP users from the keyholm.");
            } else {
                newUser = true;
                if (user->GetPassword().IsEmpty() && user->MustChangePassword()) {
                    checkRules = false;
                }
            }
        }
        // A name that exists is a conflict for a new user and for a rename, which is recognized by
        // its former name. An existing user sent without a former name is expected to be found
        // here and passes.
        if (users.FindUserByLoginName(user->GetLoginName().GetText()) != nullptr &&
            (user->IsNew() || !former.IsEmpty())) {
            Fail(*response, 86, kUserNameInUseText);
        }
        ArrayIndexT index = 0;
        // Looks for someone who once had this name, unless the request has already failed.
        const CHVUser* history =
            response->GetStatus() == 0
                ? users.FindUserByOldUsername(user->GetLoginName().GetText(), index)
                : nullptr;
        // The hit is allowed if it is the same person. If ann became ann2 and wants "ann" back,
        // the search finds ann2, which equals the former name, so the rename passes. Another user
        // asking for "ann" gets 86.
        if (history != nullptr && !SameText(history->GetLoginName(), user->GetLoginName()) &&
            !SameText(history->GetLoginName(), former)) {
            Fail(*response, 86,
                 "The specified username has been used by another user in the past. \n"
                 "Usernames cannot be reused because they may appear in historical log files. \n"
                 "Please enter a unique username.");
        }
        if (response->GetStatus() == 0) {
            // During a rename the cache still knows the user by the former name, so that one is
            // used to find the record.
            const CNBString& lookup = former.IsEmpty() ? user->GetLoginName() : former;
            for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
                const CHVUser* stored = users.GetUserAt(i);
                if (stored == nullptr || !SameText(stored->GetLoginName(), lookup)) {
                    continue;
                }
                if (stored->GetPassword().Compare(user->GetPassword().GetText()) == 0) {
                    checkRules = false;
                }
                // Reached, for example, when the request sets its new flag for a user whose IsNew
                // is false; the test further up lets that combination through.
                if (newUser) {
                    Fail(*response, 86, kUserNameInUseText);
                } else {
                    // The record to overwrite is chosen by the stored ID, not by the one the
                    // client sent.
                    user->SetRecordID(stored->GetRecordID());
                    storedFound = true;
                }
                break;
            }
        }
        CNBString message;
        // The rules come from the options in the cache, which is why they are checked before the
        // lock is given up.
        if (response->GetStatus() == 0 && checkRules &&
            !user->CheckPasswordRules(message, cache.GetOptions().GetPasswordOptions())) {
            Fail(*response, 4, message.GetText());
        }
    }
    if (response->GetStatus() != 0) {
        return response;
    }
    // Nothing was found to update, so -1 stands for a record that does not exist yet. Together
    // with the assignment above, this means the record ID in the request does not reach SaveUser.
    if (!storedFound) {
        user->SetRecordID(-1);
    }
    int32_t savedId = -1;
    // Zero means saved, and savedId then names the record. Other codes are turned into a status
    // and a text for the client.
    const int32_t code = cache.SaveUser(user.get(), &savedId);
    if (code != 0) {
        CNBString text;
        const uint8_t status = GetSaveErrorResult(code, text);
        Fail(*response, status, text.GetText());
        return response;
    }
    // A new lock is needed because the first one ended before the save. The user is looked up by
    // ID and sent back as the cache now holds it, so a new user's client learns the record ID.
    CKHDbCacheLock lock(&cache.GetLockState());
    if (lock.ReadLock()) {
        ArrayIndexT index = 0;
        if (const CHVUser* saved = cache.GetUsers().FindUserByRecordID(savedId, index)) {
            response->m_user.Own(saved->CreateCopy());
        } else {
            // The save reported success, yet the cache has no such record, so there is no user to
            // return.
            Fail(*response, 16);
        }
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHSaveUser_Oldv1(CNBRequest& request) {
    auto& save = static_cast<CKHRequestSaveUser_Oldv1&>(request);
    auto response = MakeResponse<CKHRequestSaveUserResp_Oldv1>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    if (!save.m_user) {
        Fail(*response, 11, "Invalid parameters");
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    const CHVUser_Oldv1& sent = *save.m_user.Get();
    auto user = std::make_unique<CHVUser>();
    // The converted user is what gets saved, while the comparisons and password rules below run on
    // the version 1 object as it was sent.
    user->CopyFromOldv1(sent);
    bool checkRules = true;
    bool newUser = save.m_bNewUser;
    bool storedFound = false;
    // -1 means no LDAP server. It stays that way unless a stored user supplies its own link.
    int32_t ldapServerId = -1;
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 106);
            return response;
        }
        const CHVUserList& users = cache.GetUsers();
        if (sent.IsNew()) {
            if (cache.GetOptions().GetLDAPSupportMode() == kKHLDAPSupportLDAPOnly) {
                Fail(*response, 197,
                     "The keyholm is configured to only allow LDAP users. You can only add new "
                     "LDAP users from the keyholm.");
            } else {
                newUser = true;
                // As in the newer save: an empty password is accepted for a new user who has to
                // change it.
                checkRules = !(sent.GetPassword().IsEmpty() && sent.MustChangePassword());
            }
        }
        if (response->GetStatus() == 0) {
            // This message has no former name, so the login name alone finds the record; a rename
            // cannot be expressed, and the history of old names is not searched.
            for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
                const CHVUser* stored = users.GetUserAt(i);
                if (stored == nullptr ||
                    stored->GetLoginName().Compare(sent.GetLoginName().GetText()) != 0) {
                    continue;
                }
                if (stored->GetPassword().Compare(sent.GetPassword().GetText()) == 0) {
                    checkRules = false;
                }
                if (newUser) {
                    // Tested in this order, a new user with a taken name gets 86 even if the
                    // holder comes from LDAP. A user linked to an LDAP server is refused with 197
                    // when the sent data differs; sent back unchanged, it passes.
                    Fail(*response, 86, kUserNameInUseText);
                } else if (stored->GetLdapServerId() != -1 && stored->DiffersFromOldv1(sent)) {
                    Fail(*response, 197,
                         "Unable to save this user because it is associated with a LDAP server.");
                } else {
                    user->SetRecordID(stored->GetRecordID());
                    // Remembered so that the link can be restored on the converted user before the
                    // save.
                    ldapServerId = stored->GetLdapServerId();
                    storedFound = true;
                }
                break;
            }
        }
        CNBString message;
        if (response->GetStatus() == 0 && checkRules &&
            !sent.CheckPasswordRules(message, cache.GetOptions().GetPasswordOptions())) {
            Fail(*response, 4, message.GetText());
        }
    }
    if (response->GetStatus() != 0) {
        return response;
    }
    if (!storedFound) {
        user->SetRecordID(-1);
    }
    // Set explicitly for found and new users alike. Without it the saved record would carry
    // whatever the conversion left there, and a stored LDAP link could be lost.
    user->SetLdapServerId(ldapServerId);
    int32_t savedId = -1;
    const int32_t code = cache.SaveUser(user.get(), &savedId);
    if (code != 0) {
        CNBString text;
        const uint8_t status = GetSaveErrorResult(code, text);
        Fail(*response, status, text.GetText());
        return response;
    }
    // The first lock has ended with its block. The stored user is found by its ID and converted
    // back to the version 1 form that this client can read.
    CKHDbCacheLock lock(&cache.GetLockState());
    if (lock.ReadLock()) {
        ArrayIndexT index = 0;
        if (const CHVUser* saved = cache.GetUsers().FindUserByRecordID(savedId, index)) {
            response->m_user.Own(std::make_unique<CHVUser_Oldv1>(*saved));
        } else {
            Fail(*response, 16);
        }
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHCheckUserName(CNBRequest& request) {
    auto& check = static_cast<CKHRequestCheckUserName&>(request);
    auto response = MakeResponse(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        CKeyholmDbCache& cache = *GetKHDbCache();
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 106);
            return response;
        }
        const CHVUserList& users = cache.GetUsers();
        // Deleted users are not skipped, so their names count as taken as well.
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const CHVUser* user = users.GetUserAt(i);
            if (user == nullptr) {
                continue;
            }
            // Both outcomes answer 86 and differ in their text. The first user in list order who
            // matches decides, and within one user the current name is tested before the old ones.
            if (SameText(user->GetLoginName(), check.m_strText)) {
                Fail(*response, 86,
                     "A user with the specified username already exists on the Keyholm");
                break;
            }
            if (user->HasOldUsername(check.m_strText.GetText())) {
                Fail(*response, 86,
                     "The specified username was already in use by another user in the past.");
                break;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHCheckUserName");
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHProductUserChangePassword(
    CNBRequest& request) {
    auto& change = static_cast<CKHRequestProductUserChangePassword&>(request);
    auto response = MakeResponse(request);
    try {
        if (AnswerNoDatabase(*response)) {
            // Returns early, so the session ID has to be set here too; the assignment at the end
            // is not reached on this path.
            response->SetSessionId(-1);
            return response;
        }
        CNBString message;
        int32_t saveCode = 0;
        const uint8_t status =
            ChangeUserPassword(change.m_strLoginName.GetText(), change.m_strPassword.GetText(), 106,
                               message, saveCode);
        // Called for success as well: the status is then 0. An empty message is passed as null
        // instead of an empty text.
        Fail(*response, status, message.IsEmpty() ? nullptr : message.GetText());
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHServerSession::HandleKHProductUserChangePassword");
        // An exception must not leave an answer that reads as success, so 16 is set and the
        // session ID below becomes -1.
        Fail(*response, 16);
    }
    // The issue server counts any session id from 0 up as success.
    if (response->GetStatus() != 0) {
        response->SetSessionId(-1);
    }
    return response;
}

// ---- logons

uint8_t CKHServerSession::CheckLogon(EKHLogonKind kind, const char* loginName, const char* password,
                                     const char* address, int32_t& userId,
                                     bool& mustChangePassword) {
    // The kind sets this rule for kUser and leaves it off for the other kinds; it also chooses the
    // log texts.
    SKHLogonRules rules;
    rules.builtInNeedsPassword = kind == EKHLogonKind::kUser;
    SKHLogonUser passed;
    const uint8_t status =
        CheckUserLogon(TextsOf(kind), rules, loginName, password, address, Now(), passed);
    // Copied whatever the status is. The caller uses the two values after status 0 alone.
    userId = passed.userId;
    mustChangePassword = passed.mustChangePassword;
    return status;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::AnswerLogon(
    CNBRequest& request, EKHLogonKind kind, const char* loginName, const char* password,
    const char* address, bool setsUser, std::unique_ptr<CNBRequestResponse> answer) {
    // A caller that needs its own response class passes it in; otherwise a plain response is made.
    std::unique_ptr<CNBRequestResponse> response =
        answer ? std::move(answer) : MakeResponse(request);
    // Starts out refused, so a path that sets no status of its own does not let the user in.
    Fail(*response, 3);
    if (AnswerNoDatabase(*response)) {
        response->SetSessionId(-1);
        return response;
    }
    int32_t userId = 0;
    bool mustChange = false;
    const uint8_t status = CheckLogon(kind, loginName, password, address, userId, mustChange);
    // One user's typing behind a product server must not slow its others.
    std::string delayKey = kind == EKHLogonKind::kUser
                               ? std::string(GetClientAddress().GetText()) + '\n' +
                                     (loginName != nullptr ? loginName : "")
                               : std::string(address != nullptr ? address : "");
    if (status == 0) {
        // A user who must change the password did pass the check: the user ID is set and the
        // success recorded. The answer is 148, though, and being non-zero it gets session ID -1
        // below.
        response->SetStatus(mustChange ? 148 : 0);
        // The admin logon passes false, so it leaves the user record ID of the session alone.
        if (setsUser) {
            SetUserRecordID(userId);
        }
        // Success and failure must be reported under the same key, or a correct logon would not
        // clear the failures counted before it. For kUser the key is client address, line break
        // and login name; for the other kinds it is the address alone.
        if (m_pLogonDelay != nullptr) {
            m_pLogonDelay->RecordSuccess(delayKey.c_str());
        }
    } else {
        response->SetStatus(status);
        // These three statuses count as failed attempts and are slowed before the answer goes out.
        // Another status, such as 106, is answered without a wait.
        if (m_pLogonDelay != nullptr && (status == 3 || status == 4 || status == 108)) {
            m_pLogonDelay->WaitAfterFailure(delayKey.c_str());
        }
    }
    if (response->GetStatus() != 0) {
        response->SetSessionId(-1);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUserLogon(CNBRequest& request) {
    auto& logon = static_cast<CKHRequestUserLogon&>(request);
    // Uses the address of the connection itself for the log and the delay.
    return AnswerLogon(request, EKHLogonKind::kUser, logon.m_strLoginName.GetText(),
                       logon.m_strPassword.GetText(), GetClientAddress().GetText(), true);
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUserLogon_Oldv1(CNBRequest& request) {
    auto& logon = static_cast<CKHRequestUserLogon_Oldv1&>(request);
    // The address comes from the request body here, and with this kind it is also the whole key of
    // the logon delay.
    return AnswerLogon(request, EKHLogonKind::kUserOldv1, logon.m_strLoginName.GetText(),
                       logon.m_strPassword.GetText(), logon.m_strClientAddress.GetText(), true);
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHNBAdminLogon(CNBRequest& request) {
    auto& logon = static_cast<CKHRequestNBAdminLogon&>(request);
    auto answer = MakeResponse<CKHRequestNBAdminLogonResp>(request);
    // Taken before the response is moved away. It stays valid because AnswerLogon returns the very
    // object it was given; if it made a new one, the flag below would be written to a destroyed
    // response.
    CKHRequestNBAdminLogonResp& typed = *answer;
    std::unique_ptr<CNBRequestResponse> response =
        AnswerLogon(request, EKHLogonKind::kNimbraAdmin, logon.m_strLoginName.GetText(),
                    logon.m_strPassword.GetText(), logon.m_strClientAddress.GetText(), false,
                    std::move(answer));
    // The issue server reads the flag, not the status alone.
    typed.m_bLoggedOn = response->GetStatus() == 0;
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::AnswerLogoff(CNBRequest& request,
                                                                   const char* loginName,
                                                                   const char* address) {
    auto response = MakeResponse(request);
    // 3 is the answer for an unknown name and stays in place on that path below; the others
    // overwrite it.
    Fail(*response, 3);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CKHDbCacheLock lock(&cache.GetLockState());
    if (!lock.ReadLock()) {
        Fail(*response, 106);
        return response;
    }
    // A null or empty name is not searched for and is treated like an unknown one.
    const CHVUser* user = loginName != nullptr && *loginName != '\0'
                              ? cache.GetUsers().FindUserByLoginName(loginName)
                              : nullptr;
    if (user == nullptr) {
        // Released before the log is written, so other sessions do not wait on the cache
        // meanwhile. No cached user may be used after this.
        lock.ReleaseAllLocks();
        LogWithAddress(kLogUnusualActivity,
                       "A user's attempt to logoff from the database from [%s] failed due to an "
                       "invalid username.",
                       address);
    } else if (user->IsDeleted() || !IsActiveUser(*user)) {
        lock.ReleaseAllLocks();
        Fail(*response, 108);
        LogWithAddress(kLogUnusualActivity,
                       "A user's attempt to logoff from the database from [%s] failed because the "
                       "user was inactive.",
                       address);
    } else {
        // The handler changes neither the cached user nor the user record ID of the session; 0
        // just confirms that the name belongs to an active user.
        response->SetStatus(0);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUserLogoff(CNBRequest& request) {
    auto& logoff = static_cast<CKHRequestUserLogoff&>(request);
    return AnswerLogoff(request, logoff.m_strLoginName.GetText(),
                        logoff.m_strClientAddress.GetText());
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHUserLogoff_Oldv1(
    CNBRequest& request) {
    auto& logoff = static_cast<CKHRequestUserLogoff_Oldv1&>(request);
    return AnswerLogoff(request, logoff.m_strLoginName.GetText(),
                        logoff.m_strClientAddress.GetText());
}

// ---- batch update of a server-database conversion

uint8_t CKHServerSession::MergeBatchUser(CHVUser& user, bool& save, CNBString& message) {
    // Logs a warning and lets the merge go on; the client does not see these texts in the
    // response.
    auto warn = [&](const char* text) {
        LogServerMessage(kLogWarning, ReplaceUserName(text, user.GetLoginName()).c_str());
    };
    // Logs the error, keeps its text for the response and returns the status, which ends the whole
    // batch.
    auto fail = [&](const char* text, uint8_t status) {
        message.Assign(ReplaceUserName(text, user.GetLoginName()).c_str());
        LogServerMessage(kLogError, message.GetText());
        return status;
    };
    static constexpr char kExistingUsed[] =
        "During an upgrade process a requested new user with the username %USERNAME% was found "
        "on the Keyholm. The existing Keyholm user was used instead.";
    CKeyholmDbCache& cache = *GetKHDbCache();
    CKHDbCacheLock lock(&cache.GetLockState());
    if (!lock.ReadLock()) {
        return fail("An upgrade process failed because of a cache read lock error on the Keyholm.",
                    106);
    }
    // Saving is the default, and the branches below withdraw it where this server's own record
    // wins. A user without a login name is not saved.
    save = !user.GetLoginName().IsEmpty();
    const CHVUserList& users = cache.GetUsers();
    const CHVUser* current = users.FindUserByLoginName(user.GetLoginName().GetText());
    ArrayIndexT index = 0;
    // The history is searched only when nobody holds the name now, so a current holder takes
    // precedence over a former one.
    const CHVUser* former = current == nullptr
                                ? users.FindUserByOldUsername(user.GetLoginName().GetText(), index)
                                : nullptr;
    if (user.IsNew()) {
        if (current != nullptr) {
            // A taken name is harmless if it is the same person: the stored record is kept and the
            // batch continues. A new "ann" named Ann Lee is skipped when the stored ann is Ann Lee
            // too; if the stored last name is Moss, the batch stops with 86.
            if (!IsSamePerson(user, *current)) {
                return fail(
                    "An upgrade process failed when attempting to add a new user with the same "
                    "username, %USERNAME%, as an existing Keyholm user.",
                    86);
            }
            warn(kExistingUsed);
            save = false;
        } else if (former != nullptr) {
            // The same test against someone who once had the name. If it is the same person, the
            // renamed record is kept.
            if (!IsSamePerson(user, *former)) {
                return fail(
                    "An upgrade process failed when attempting to add a new user with the "
                    "username, %USERNAME%, that exists in the username history for an existing "
                    "Keyholm user.",
                    86);
            }
            warn(kExistingUsed);
            save = false;
        }
        return 0;
    }
    // From here on the sender regards the user as known, so a match is the normal case and a
    // missing one needs explaining.
    if (current != nullptr) {
        if (current->IsDeleted()) {
            warn(
                "During an upgrade process a deleted user with the username %USERNAME% was found "
                "on the Keyholm. The Keyholm user was not updated.");
            save = false;
        } else {
            // The save must hit the record of this server, whatever ID the sender used.
            user.SetRecordID(current->GetRecordID());
            // Users linked to an LDAP server are left as they are; the skipped change is noted in
            // the log.
            if (current->GetLdapServerId() != -1) {
                warn(
                    "During an upgrade process a requested change for the username %USERNAME% "
                    "was ignored because the user is an LDAP user.");
                save = false;
            }
        }
    } else if (former != nullptr) {
        // The name was given up since. If the same person holds the record, the stored user stays
        // unchanged; if it is someone else, the batch stops.
        if (!IsSamePerson(user, *former)) {
            return fail(
                "An upgrade process failed when attempting to update a user with the username, "
                "%USERNAME%. The username exists in the username history for another Keyholm "
                "user.",
                86);
        }
        warn(
            "During an upgrade process a requested change for the username %USERNAME% was "
            "ignored because the username had been changed.");
        save = false;
    } else {
        warn(
            "During an upgrade process a user with the username %USERNAME% was no longer found "
            "on the Keyholm. A new user with the username was created instead.");
        // Neither a current nor a former holder exists, so the ID that was sent must not be used;
        // -1 makes the save create a record.
        user.SetRecordID(-1);
    }
    return 0;
}

std::unique_ptr<CNBRequestResponse> CKHServerSession::HandleKHBatchUserUpdateForDBConversion(
    CNBRequest& request) {
    auto& batch = static_cast<CKHRequestBatchUserUpdateForDBConversion&>(request);
    auto response = MakeResponse<CKHRequestBatchUserUpdateForDBConversionResp>(request);
    uint8_t status = 0;
    CNBString message;
    try {
        // The status of 16 also keeps the loop below from starting, so the cache is not touched.
        if (GetKHDbCache() == nullptr) {
            message.Assign(
                "An upgrade process failed on the Keyholm because of an error getting the "
                "Keyholm cache pointer.");
            LogServerMessage(kLogError, message.GetText());
            status = 16;
        }
        const int32_t count = static_cast<int32_t>(batch.m_users.GetCount());
        // The loop ends at the first failure. Users saved before it stay saved, as nothing here
        // takes them back.
        for (int32_t i = 1; i <= count && status == 0; ++i) {
            const CHVUser* sent = batch.m_users.GetUserAt(i);
            if (sent == nullptr) {
                message.Assign(
                    "An upgrade process failed on the Keyholm because of an error with the "
                    "upgrade user list.");
                LogServerMessage(kLogError, message.GetText());
                status = 16;
            } else {
                // MergeBatchUser may change the record ID, so it gets a copy and the request list
                // stays as received.
                std::unique_ptr<CHVUser> user = sent->CreateCopy();
                bool save = false;
                status = MergeBatchUser(*user, save, message);
                // The read lock taken in MergeBatchUser ended when it returned, so the save runs
                // outside it. A user with save false is passed over and still counts as done.
                if (status == 0 && save && GetKHDbCache()->SaveUser(user.get(), nullptr) != 0) {
                    message.Assign(
                        ReplaceUserName("An upgrade process failed when attempting to update a "
                                        "user with the username, %USERNAME%. The Keyholm was "
                                        "unable to save the user record.",
                                        user->GetLoginName())
                            .c_str());
                    LogServerMessage(kLogError, message.GetText());
                    status = 16;
                }
            }
            // Reports progress during long batches. For user 50 of 200 the text says 25%. The
            // 64-bit product matters for large batches: 32 bits would overflow from user
            // 21,474,837 on. The count cannot be 0 inside the loop.
            if (i % kBatchProgressStep == 0) {
                CNBString progress;
                progress.Format(64, "Keyholm user batch update - %d%% complete.",
                                static_cast<int>(static_cast<int64_t>(i) * 100 / count));
                SendStatusMessage(progress.GetText());
            }
        }
    } catch (...) {
        message.Assign(
            "An upgrade process failed on the Keyholm because of an exception in "
            "HandleKHBatchUserUpdateForDBConversion.");
        LogServerMessage(kLogError, message.GetText());
        status = 16;
    }
    response->SetStatus(status);
    // A successful batch carries no text, even if users were skipped; those are found in the log.
    if (status != 0) {
        response->SetMessageText(message.GetText());
    }
    return response;
}
