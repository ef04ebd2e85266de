/*
 * Runs the server side of one client session, from the request gate to the session's end.
 * HandleRequest works the waiting change notices, checks whether the session is logged on, and
 * passes the request to its handler through a table keyed by message type. Notices from other work
 * land in a mutex-guarded queue. A web session answers them by dropping the lists it shows, while
 * other sessions gather a partial lookup and a list of notices that their client fetches once
 * response flags announce them. Handlers read the project through a cache lock that HandleRequest
 * gives back after the handler returns or throws. Rights are rebuilt from the user and group
 * records, and the closing methods release record locks and temporary files.
 */
#include "server/sessions/user_session.h"

#include <unistd.h>

#include <functional>

#include "common/log_hook.h"
#include "common/wire/message.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/files/report_file_messages.h"
#include "messages/find/filter_messages.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/items/item_messages.h"
#include "messages/links/link_definition_messages.h"
#include "messages/links/link_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/options/option_messages.h"
#include "messages/peer/peer_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/reports/report_messages.h"
#include "messages/rules/rule_messages.h"
#include "messages/scc/scc_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "messages/users/user_messages.h"
#include "messages/web/web_event_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/filters/defect_filter.h"
#include "model/items/tracked_item.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session_support.h"

namespace nb_user_session {

// Longest wait for the project list's mutex in GetDatabaseAndUserName: 25000 ms, which is 25
// seconds.
constexpr int32_t kProjectListMs = 25000;
constexpr const char kNotLoggedInText[] = "Session not logged in.";
constexpr const char kAlreadyLoggedInText[] = "Session already logged in.";
constexpr const char kExceptionText[] = "Exception Occurred While Processing Request";

// Builds the gate's own answers, those given without a handler. Status and text are set after the
// header is copied from the request, so they stand whatever that copy brings along.
std::unique_ptr<CNBRequestResponse> SessionAnswer(const CNBRequest& request, uint8_t status,
                                                  const char* text) {
    auto response = std::make_unique<CNBRequestResponse>(request);
    response->CopyHeaderFrom(request);
    response->SetStatus(status);
    response->SetMessageText(text);
    return response;
}

// The lookup-update bit of each list kind the client fetches again.
int32_t LookupUpdateBitOf(int32_t kind) {
    struct Entry {
        int32_t kind;
        int32_t bit;
    };
    // Each entry has a bit of its own, from 0x10 upwards; the four bits below that belong to
    // kHeaderKinds, and both sets share m_nLookupUpdateFlags. A new entry needs a bit that neither
    // table uses, and FillLookupObject tests the same values, so a bit changed here must be
    // changed there too.
    static constexpr Entry kBits[] = {
        {NBKindCode("comp"), 0x200},     {NBKindCode("etmp"), 0x1000000},
        {NBKindCode("fdef"), 0x2000},    {NBKindCode("fldn"), 0x80000},
        {NBKindCode("fldr"), 0x10000},   {NBKindCode("fres"), 0x20000},
        {NBKindCode("ldfn"), 0x2000000}, {NBKindCode("prio"), 0x40},
        {NBKindCode("prod"), 0x80},      {NBKindCode("reso"), 0x20},
        {NBKindCode("rpro"), 0x100},     {NBKindCode("sevr"), 0x400},
        {NBKindCode("srvo"), 0x40000},   {NBKindCode("stat"), 0x1000},
        {NBKindCode("styb"), 0x400000},  {NBKindCode("styd"), 0x100000},
        {NBKindCode("styl"), 0x800000},  {NBKindCode("styt"), 0x200000},
        {NBKindCode("type"), 0x10},      {NBKindCode("usta"), 0x800},
        {NBKindCode("vrsn"), 0x4000},
    };
    for (const Entry& e : kBits) {
        if (e.kind == kind) {
            return e.bit;
        }
    }
    // Zero means the kind has no list bit. ApplyChangeToLookupUpdate then ignores the notice
    // unless kHeaderKinds supplies a bit instead.
    return 0;
}

// Header kinds: the full kind whose cached record is the header, and the bit.
struct HeaderKind {
    // The kind as it arrives in a change notice; ApplyChangeToLookupUpdate compares against this
    // one.
    int32_t header;
    // The code of the list that AddHeaderToLookupUpdate reads in the project's lookup and also
    // fills in the update.
    int32_t full;
    // One of 1, 2, 4 and 8, kept clear of the list bits, which start at 0x10.
    int32_t bit;
};
constexpr HeaderKind kHeaderKinds[] = {
    {kItemKindFilterBase, kItemKindDefectFilter, 8},
    {kItemKindSystemBase, kItemKindSystem, 1},
    {kItemKindUserGroupBase, kItemKindUserGroup, 2},
    {kItemKindUserBase, kItemKindUser, 4},
};

// The owner sees the record whatever its access value is; other users see it only with one of the
// three shared values. With an access value outside those three and owner 12, user 12 gets true
// and user 13 gets false.
bool IsVisibleShared(int16_t access, int32_t ownerId, int32_t userId) {
    return access == kFilterSharedWithEveryone || access == kFilterSharedWithUsers ||
           access == kFilterSharedWithCustomers || ownerId == userId;
}

}  // namespace nb_user_session

using namespace nb_user_session;

// The array's size is fixed by kListKindCount, so the two must change together. More kinds than
// the count do not compile, while fewer leave zero entries at the end without any error.
const std::array<int32_t, CNBUserSession::kListKindCount> CNBUserSession::kListKinds = {
    kItemKindDefect, kItemKindUser,         kItemKindCustomer, kItemKindUserGroup,
    kItemKindSystem, kItemKindDefectFilter, kItemKindReport,   kItemKindTask};

// SetUpSecurity runs here so that the session starts from denied rights. With no current user it
// stops after the denying part, and rights come only from a later run, once a user is set.
CNBUserSession::CNBUserSession() {
    SetFlag(kFlagUserSession, true);
    SetUpSecurity();
}

// The clean-up sits in a try block because an exception leaving a destructor ends the whole
// process. Steps that come after a throw are skipped, and the failure is only logged with the
// client's address.
CNBUserSession::~CNBUserSession() {
    try {
        LogoffCurrentUserFromKeyholm(nullptr, true);
        RestoreIssueListFilter();
        // A session without a user record id skips the release of record and administration locks.
        if (GetUserRecordID() != 0) {
            ReleaseAllLocks();
        }
        DeleteTemporaryReportFiles();
        DeleteUnsavedArchiveFiles();
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "~CNBUserSession",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
    }
    // Placed after the try block so that the cache lock is given up whether the clean-up finished
    // or threw.
    UnlockDbCache();
}

// ------------------------------------------------------------ cache access

CHalvornDbCacheCore* CNBUserSession::FindProjectCache(int32_t projectId) {
    // The cast is unchecked, so GetServerDB must give a CNimbraServerDB or null. Null survives the
    // cast and is caught by the test below, and the caller then gets null as well.
    auto* serverDb = static_cast<CNimbraServerDB*>(GetServerDB());
    return serverDb != nullptr ? serverDb->GetDbCache(projectId) : nullptr;
}

// Lends the lock object, which the session keeps owning. The result is null before
// CreateCacheReadLock and again after DeleteCacheReadLock.
CHVDbCacheLock* CNBUserSession::GetCacheReadLock() {
    return m_pCacheReadLock.get();
}

// Makes the lock for the database the session names right now, so m_nDatabaseId has to be set
// first. An earlier lock object is destroyed when the new one is assigned, and pointers to it must
// not be used any more.
CHVDbCacheLock* CNBUserSession::CreateCacheReadLock() {
    m_pCacheReadLock = std::make_unique<CNBCacheReadLock>(m_nDatabaseId);
    return m_pCacheReadLock.get();
}

// Destroys the lock object, so a pointer from GetCacheReadLock is invalid afterwards. Calling it
// with no lock object does nothing.
void CNBUserSession::DeleteCacheReadLock() {
    m_pCacheReadLock.reset();
}

// Goes through GetLockedDbCache, so the caller works under the cache lock until UnlockDbCache;
// HandleRequest does that once the handler is finished. The result is null without a cache and
// also when the cache is of another class, because the cast is checked at run time.
CNimbraDbCache* CNBUserSession::GetNimbraDbCache() {
    return dynamic_cast<CNimbraDbCache*>(GetLockedDbCache());
}

// For callers that must not hold the read lock, such as ReleaseAllLocks, or that only want to know
// whether a cache exists. Null has the same two causes as in GetNimbraDbCache.
CNimbraDbCache* CNBUserSession::GetNimbraDbCacheWithoutLock() {
    return dynamic_cast<CNimbraDbCache*>(GetDbCache());
}

// A null return means that the response already carries status 12, so the caller only has to hand
// it back.
CNimbraDbCache* CNBUserSession::GetNimbraDbCacheWithoutLockOrRefuse(CNBRequestResponse& response) {
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        nb_user_session::Refuse(response, 12, nb_user_session::kDatabaseErrorText);
    }
    return cache;
}

// Makes the checks shared by saves of edited settings, in a fixed order: the right, the edited
// copy, the edit lock, then the cache. The cache comes last, so a save stopped by an earlier check
// does not fetch it here. Null tells SaveEditedConfiguration to return the response as it stands.
CNimbraDbCache* CNBUserSession::BeginEditedSave(CNBRequestResponse& response,
                                                const SEditedSave& kind) {
    // The two callbacks answer in opposite senses: refusedWithoutRight returns true to stop,
    // findEdited returns true to go on. A kind that needs no right leaves the first one empty, and
    // the check is then skipped.
    if ((kind.refusedWithoutRight && kind.refusedWithoutRight(response)) ||
        !kind.findEdited(response)) {
        return nullptr;
    }
    // Only kinds that ask for it need the edit record lock. Without it the save ends with status
    // 5, the same answer as for insufficient rights.
    if (kind.bNeedsEditLock && !HoldsEditRecordLock()) {
        nb_user_session::Refuse(response, 5, nb_user_session::kInsufficientRightsText);
        return nullptr;
    }
    // The kind chooses how the cache is reached. A save that takes the cache's write side must use
    // the unlocked way, since it would otherwise wait for this session's own read lock.
    CNimbraDbCache* cache = kind.bLockedCache ? GetNimbraDbCache() : GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        nb_user_session::Refuse(response, kind.nNoCacheStatus, kind.pszNoCacheText);
    }
    return cache;
}

// Runs a whole save, with the differences between settings supplied by the callbacks in kind. The
// response is made before the try block, so the same object is returned on success, refusal and
// exception. An exception turns it into status 16 and is logged under the kind's handler name.
std::unique_ptr<CNBRequestResponse> CNBUserSession::SaveEditedConfiguration(
    CNBRequest& request, const SEditedSave& kind) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNimbraDbCache* cache = BeginEditedSave(*response, kind);
        if (cache == nullptr) {
            return response;
        }
        const int32_t code = kind.save(*cache);
        // Works the queue once more after the save, so that notices the save queued for this very
        // session can raise the flags on this response instead of waiting for the next request.
        // For a web session the call returns at once.
        ProcessChangeNotificationsForNonWebSession();
        if (code != 0) {
            RefuseSaveResult(*response, code);
        }
        // Reached after any save that returned, including one with a nonzero code. An exception
        // skips it.
        kind.endEditing();
    } catch (...) {
        LogHandlerException(kind.pszHandler);
        nb_user_session::Refuse(*response, 16, nb_user_session::kProcessingErrorText);
    }
    return response;
}

// Makes a check that fits SEditedSave's refusedWithoutRight: false lets the save go on, true means
// the response was refused with status 5. The right is captured by value but the session by
// pointer, so the returned function must not outlive the session.
std::function<bool(CNBRequestResponse&)> CNBUserSession::RightCheck(int32_t right) const {
    return [this, right](CNBRequestResponse& response) {
        if (HasSecurityRight(right)) {
            return false;
        }
        nb_user_session::Refuse(response, 5, nb_user_session::kInsufficientRightsText);
        return true;
    };
}

// ------------------------------------------------------------ user and rights

void CNBUserSession::SetLoggedOnUser(int32_t databaseId, int32_t userRecordId,
                                     const char* loginName, const char* displayName) {
    // Stores who is logged on and where, and nothing else. Rights are not rebuilt here:
    // SetUpSecurity finds the user through these values, so it has to run after this method to
    // have any effect for the new user.
    m_nDatabaseId = databaseId;
    SetUserRecordID(userRecordId);
    m_strLoginName = loginName;
    m_strUserDisplayName = displayName;
}

// Finds the user's record in the cache's user list. The pointer is borrowed from that list and
// must be used only while the cache lock is held. Null stands for nobody logged on, no cache, or a
// record id that the list does not contain.
CUser* CNBUserSession::GetCurrentUser() {
    // Tested before the cache is asked for, so a session without a user does not take the cache
    // lock here.
    if (GetUserRecordID() == 0) {
        return nullptr;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr
               ? static_cast<CUser*>(cache->GetUserList().FindItemByRecordID(GetUserRecordID()))
               : nullptr;
}

// Rebuilds the session's rights from nothing, in layers: deny, then the group's lists, then the
// user's own denied rights, then the restricted command set. It can be run again at any time, and
// ApplyWebNotification does so after a group change, because the opening resets leave nothing
// behind from the previous group.
void CNBUserSession::SetUpSecurity() {
    // A new CSecurity grants every command: nothing is granted until a
    // group says so.
    m_security.SetDeniedCommands(nullptr);
    m_security.SetDeniedEvents(nullptr);
    m_security.SetDeniedGlobalUserRights(nullptr);
    m_fieldSecurity.CopyFrom(nullptr);
    m_nGroupFilterId = 0;
    m_bGroupOwnIssues = false;
    // Without a user the method ends here, and the resets above remain in force.
    CUser* user = GetCurrentUser();
    if (user == nullptr) {
        return;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    auto* group = cache != nullptr
                      ? static_cast<CUserGroup*>(
                            cache->GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                      : nullptr;
    // A user whose group cannot be found keeps the denied commands and events from the resets, has
    // no group filter, and still gets the global rights set below.
    if (group != nullptr) {
        m_security.SetDeniedCommands(&group->GetDeniedCommands());
        m_security.SetDeniedEvents(&group->GetDeniedEvents());
        m_fieldSecurity.CopyFrom(&group->GetFieldSecurityList());
        m_nGroupFilterId = group->GetDefaultFilterId();
        m_bGroupOwnIssues = group->IsOnlyMyAdded();
    }
    // The user record holds its denied rights as comma-separated text. They belong to the user and
    // not to the group, so they are applied with or without a group record.
    CAdvDynamicArray deniedRights(4);
    deniedRights.ParseCommaList(user->GetCommandsDenied().GetText());
    m_security.SetDeniedGlobalUserRights(&deniedRights);
    // Runs last, on top of the lists set above. Placed earlier, it would be followed by
    // SetDeniedCommands, which could undo the restriction.
    if (m_bRestrictedCommandSet) {
        m_security.RestrictToBuiltInCommandSet();
    }
}

// ------------------------------------------------------------ the gate

std::unique_ptr<CNBRequestResponse> CNBUserSession::Dispatch(CNBRequest& request) {
    // Looks up the handler and calls it on this session. Null means either that the table has no
    // entry for the type or that the handler itself gave no response; HandleRequest therefore
    // checks the table first where it wants to tell the two apart.
    const auto& table = DispatchTable();
    auto found = table.find(request.GetType());
    return found != table.end() ? (this->*(found->second))(request) : nullptr;
}

// Takes a request from gate to finished response in two guarded stages. The first works notices,
// picks the answer and gives back the cache lock; the second cleans up and adds flags, and it runs
// even if the first threw. The gate's own statuses are 5 for a wrong logon state, 15 for a type
// with no table entry, and 16 for a request that ended with no response or with an exception.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRequest(CNBRequest& request) {
    const int16_t type = request.GetType();
    std::unique_ptr<CNBRequestResponse> response;
    try {
        NoteRequestStart(type);
        // A submission-page session bypasses the dispatch table and the logon check. A type other
        // than its two leaves the response null, which becomes status 16 below.
        if (IsReportBugSession()) {
            SetFlag(kFlagEndsWithConnection, true);
            // Only the submission page's own requests, which its handlers answer.
            if (type == kMsgTypeReportBugScreen) {
                response = HandleReportBugScreenRequest(request);
            } else if (type == kMsgTypeReportBug) {
                response = HandleReportBugRequest(request);
            }
        } else {
            // Notices are worked before dispatch, so the handler already sees dropped lists and
            // rebuilt rights. A SOAP session's queue is left alone at this point.
            if (IsWebSession()) {
                ProcessChangeNotificationsForWebSession();
            } else if (!IsSoapSession()) {
                ProcessChangeNotificationsForNonWebSession();
            }
            if (GetUserRecordID() == 0) {
                // Before logon only types 3, 4 and 277 reach a handler. Type 1 is left without a
                // response and ends as 16, and the others get status 5. Type 48, for instance, is
                // answered 5 here but 16 once a user is logged on.
                if (type == 3 || type == 4 || type == 277) {
                    response = Dispatch(request);
                } else if (type != 1) {
                    response = SessionAnswer(request, 5, kNotLoggedInText);
                }
            } else if (type == 4) {
                // Type 4 reaches its handler only while no user is set, so it cannot replace the
                // user of a running session.
                response = SessionAnswer(request, 5, kAlreadyLoggedInText);
            } else if (type != 1 && type != 6 && type != 48) {
                // Types 1, 6 and 48 do not come this far and end as 16. Asking the table before
                // dispatching separates a type with no entry, answered 15, from a handler that
                // returned null, answered 16.
                const auto& table = DispatchTable();
                response = table.count(type) != 0
                               ? Dispatch(request)
                               : SessionAnswer(request, 15, kUnhandledRequestText);
            }
        }
        // Only a failed response with a text has its label macros replaced by the project's own
        // labels. This needs the cache, so it must come before the unlock below; with no cache the
        // text goes out unchanged.
        if (response != nullptr && response->GetStatus() != 0 &&
            !response->GetMessageText().IsEmpty()) {
            if (CNimbraDbCache* cache = GetNimbraDbCache()) {
                CNBString text = response->GetMessageText();
                cache->GetLookup().ReplaceLabelMacros(text);
                response->SetMessageText(text.GetText());
            }
        }
        // The handler and the macro replacement are done with the cache, so the lock is given back
        // before the response leaves. A session that kept it would hold up whoever needs the
        // cache's write side.
        UnlockDbCache();
        if (response == nullptr) {
            response = SessionAnswer(request, 16, kUnhandledRequestText);
        }
    } catch (...) {
        // The normal unlock was skipped by the throw, so it is repeated here. A response that
        // already existed is kept, and a null one is filled in by the next stage.
        UnlockDbCache();
        LogServerMessage(kLogError, "An exception occurred in CNBUserSession::HandleRequest", type,
                         nullptr, GetLoginText().GetText());
    }
    try {
        // Borrowed lists are let go after each request, including one that failed, so none is
        // carried over to the next request when the cache is no longer locked.
        m_lookup.ReleaseBorrowedLists();
        // Null at this point can only come from the exception path, because the normal path has
        // already put a response in place.
        if (response == nullptr) {
            response = SessionAnswer(request, 16, kExceptionText);
        }
        // A web logoff requested by flag is carried out only now, when the response exists and the
        // handler no longer needs the session's state. Clearing the flag keeps a later request
        // from ending the session a second time.
        if (IsWebSession() && HasFlag(kFlagLogoffRequested)) {
            HandleWebTimeout(0);
            SetFlag(kFlagLogoffRequested, false);
            SetFlag(kFlagEndsWithConnection, true);
        }
        // Added at the end, so that answers made by the gate carry the flags as well as those made
        // by handlers.
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogServerMessage(kLogError,
                         "An exception occurred in the clean up of CNBUserSession::HandleRequest",
                         type, nullptr, GetLoginText().GetText());
    }
    return response;
}

// Only raises flags and does not lower them. The session's own flags stay set until the client
// fetches its lookup changes or its notices, so each response in between repeats the announcement.
void CNBUserSession::AddResponseNotificationFlags(CNBRequest& response) const {
    if (HasFlag(kFlagLookupsChanged)) {
        response.SetFlag(kMsgFlagLookupsChanged, true);
    }
    if (HasFlag(kFlagNotificationsWaiting)) {
        response.SetFlag(kMsgFlagNotificationsWaiting, true);
    }
}

// The table is built on the first call and then shared by all sessions, which works because it
// holds member pointers that Dispatch applies to the current session. A new request type needs a
// row here, or a logged-on session answers it 15. A type entered twice keeps just one of its
// handlers, without an error, so check for an existing row first.
const std::unordered_map<int16_t, CNBUserSession::Handler>& CNBUserSession::DispatchTable() {
    static const std::unordered_map<int16_t, Handler> table = {
        {kMsgTypeHandshake, &CNBUserSession::HandleHandshakeRequest},
        {kMsgTypeLogon, &CNBUserSession::HandleLogonRequest},
        {kMsgTypeLogoff, &CNBUserSession::HandleLogoffRequest},
        {kMsgTypeGetRecordList, &CNBUserSession::HandleGetRecordListRequest},
        {kMsgTypeLoadEditDefect, &CNBUserSession::HandleLoadEditDefectRequest},
        {kMsgTypeUpdateDefect, &CNBUserSession::HandleUpdateDefectRequest},
        {kMsgTypeLoadEditUser, &CNBUserSession::HandleLoadEditUserRequest},
        {kMsgTypeLoadEditUserGroup, &CNBUserSession::HandleLoadEditUserGroupRequest},
        {kMsgTypeLoadEditCustomer, &CNBUserSession::HandleLoadEditCustomerRequest},
        {kMsgTypeUpdateRecord, &CNBUserSession::HandleUpdateRecordRequest},
        {kMsgTypeSaveEditRecord, &CNBUserSession::HandleSaveEditRecordRequest},
        {kMsgTypeDeleteRecords, &CNBUserSession::HandleDeleteRecordsRequest},
        {kMsgTypeGetListAvailFlagsAndFieldLookupList,
         &CNBUserSession::HandleGetListAvailFlagsAndFieldLookupList},
        {kMsgTypeAddRemoveReportedBy, &CNBUserSession::HandleAddRemoveReportedByRequest},
        {kMsgTypeGetGotoDefectInfo, &CNBUserSession::HandleDefectNumberToRecordNumberRequest},
        {kMsgTypeSaveColumnHeadings, &CNBUserSession::HandleSaveColumnHeadingsRequest},
        {kMsgTypeSortOnColumn, &CNBUserSession::HandleSortOnColumnRequest},
        {kMsgTypeGetDisplaySettings, &CNBUserSession::HandleGetDisplaySettingsRequest},
        {kMsgTypeGetItemToZazizList, &CNBUserSession::HandleGetItemToZazizListRequest},
        {kMsgTypeGetNextPrevSelected, &CNBUserSession::HandleGetNextPrevSelectedRequest},
        {kMsgTypeSetDefectHistorySortColumn,
         &CNBUserSession::HandleSetDefectHistorySortColumnRequest},
        {kMsgTypeFindTaskBySummary, &CNBUserSession::HandleRequestFindTaskBySummary},
        {kMsgTypeFindDefectBySummaryOrID, &CNBUserSession::HandleRequestFindDefectBySummaryOrID},
        {kMsgTypeKHUserList, &CNBUserSession::HandleGetKHUserList},
        {kMsgTypeLoadAddDefectAction, &CNBUserSession::HandledLoadAddDefectActionRequest},
        {kMsgTypeEditDefectAction, &CNBUserSession::HandleEditDefectActionRequest},
        {kMsgTypeSaveDefectAction, &CNBUserSession::HandleSaveDefectActionRequest},
        {kMsgTypeCancelEditDefect, &CNBUserSession::HandleCancelEditDefectRequest},
        {kMsgTypeAddRemoveUsers, &CNBUserSession::HandleAddRemoveUsersRequest},
        {kMsgTypeAddRemoveNotifyUser, &CNBUserSession::HandleAddRemoveNotifyUserRequest},
        {kMsgTypeDeleteDefectAction, &CNBUserSession::HandleDeleteDefectActionRequest},
        {kMsgTypeCancelAddEditDefectAction,
         &CNBUserSession::HandleCancelAddEditDefectActionRequest},
        {kMsgTypeCancelEditRecord, &CNBUserSession::HandleCancelEditRecordRequest},
        {kMsgTypeUpdateEditPrefs, &CNBUserSession::HandleUpdateEditPrefsRequest},
        {kMsgTypeSaveEditPrefs, &CNBUserSession::HandleSaveEditPrefsRequest},
        {kMsgTypeLoadEditToDo, &CNBUserSession::HandleLoadEditToDoRequest},
        {kMsgTypeMergeDefects, &CNBUserSession::HandleMergeDefectsRequest},
        {kMsgTypeNumberDefects, &CNBUserSession::HandleNumberDefectsRequest},
        {kMsgTypeLoadRenumber, &CNBUserSession::HandleLoadRenumberRequest},
        {kMsgTypeRenumberDefects, &CNBUserSession::HandleRenumberDefectsRequest},
        {kMsgTypeDuplicateRecords, &CNBUserSession::HandleDuplicateRecordsRequest},
        {kMsgTypeLoadEditBulkFieldChanges, &CNBUserSession::HandleLoadEditBulkFieldChanges},
        {kMsgTypeUpdateEditBulkFieldChanges, &CNBUserSession::HandleUpdateEditBulkFieldChanges},
        {kMsgTypeSaveEditBulkFieldChanges, &CNBUserSession::HandleSaveEditBulkFieldChanges},
        {kMsgTypeToggleUserCustomer, &CNBUserSession::HandleToggleUserCustomerRequest},
        {kMsgTypeChangeActivation, &CNBUserSession::HandleChangeActivationRequest},
        {kMsgTypeLoadEditSystemConfig, &CNBUserSession::HandleLoadEditSystemConfigRequest},
        {kMsgTypeGetLookupObject, &CNBUserSession::HandleGetLookupObjectRequest},
        {kMsgTypeUseFilter, &CNBUserSession::HandleUserFilterRequest},
        {kMsgTypeFindDefects, &CNBUserSession::HandleFindDefectsRequest},
        {kMsgTypeUpdateMainFilterView, &CNBUserSession::HandleUpdateMainFilterViewRequest},
        {kMsgTypeSaveFilterRestriction, &CNBUserSession::HandleSaveFilterRestrictionRequest},
        {kMsgTypeValidateEditingFilter, &CNBUserSession::HandleValidateEditingFilterRequest},
        {kMsgTypeExecuteAdvancedSearch, &CNBUserSession::HandleExecuteAdvancedSearchRequest},
        {kMsgTypeClearFilterRestrictions, &CNBUserSession::HandleClearFilterRestrictionsRequest},
        {kMsgTypeConvertAdvancedSearchToFilter,
         &CNBUserSession::HandleConvertAdvancedSearchToFilterRequest},
        {kMsgTypeAdvancedFindDefects, &CNBUserSession::HandleAdvancedFindDefectsRequest},
        {kMsgTypeLoadEditFilter, &CNBUserSession::HandleLoadEditFilterRequest},
        {kMsgTypeAddEditInsertFilterRestriction,
         &CNBUserSession::HandleAddEditInsertFilterRestrictionRequest},
        {kMsgTypeFilterReportListByHiddenFields,
         &CNBUserSession::HandleFilterEditableReportListRequest},
        {kMsgTypeGetItemToZaziz, &CNBUserSession::HandleGetItemToZazizRequest},
        {kMsgTypeSaveItemToZaziz, &CNBUserSession::HandleSaveItemToZazizRequest},
        {kMsgTypeUnlockItemToZaziz, &CNBUserSession::HandleUnlockItemToZazizRequest},
        {kMsgTypeGetChangeNotifications, &CNBUserSession::HandleGetChangeNotificationsRequest},
        {kMsgTypeGetExportRecordList, &CNBUserSession::HandleGetExportRecordlistRequest},
        {kMsgTypeSaveSelectedList, &CNBUserSession::HandleSaveSelectedListRequest},
        {kMsgTypeDeleteDefectHistoryLog, &CNBUserSession::HandleDeleteDefectHistoryLogRequest},
        {kMsgTypeSoapInfo, &CNBUserSession::HandleRequestRetrieveSOAPInfo},
        {kMsgTypeGetSoapRecordList, &CNBUserSession::HandleGetSoapRecordListRequest},
        {kMsgTypeFindCustomer, &CNBUserSession::HandleFindCustomerRequest},
        {kMsgTypeAddEventAttachment, &CNBUserSession::HandleAddEventAttachmentRequest},
        {kMsgTypeAddAttachment, &CNBUserSession::HandleAddAttachmentRequest},
        {kMsgTypeRemoveAttachment, &CNBUserSession::HandleRemoveAttachmentRequest},
        {kMsgTypeDownloadAttachment, &CNBUserSession::HandleDownloadAttachmentRequest},
        {kMsgTypeArchiveFile, &CNBUserSession::HandleArchiveFileRequest},
        {kMsgTypeRetrieveArchivedFile, &CNBUserSession::HandleRetrieveArchivedFileRequest},
        {kMsgTypeRemoveEventAttachment, &CNBUserSession::HandleRemoveEventAttachmentRequest},
        {kMsgTypeDownloadEventAttachment, &CNBUserSession::HandleDownloadEventAttachmentRequest},
        {kMsgTypePromoteUser, &CNBUserSession::HandlePromoteUser},
        {kMsgTypeLoadEditPromoteUser, &CNBUserSession::HandleLoadEditPromoteUser},
        {kMsgTypeLoadEditAddGlobalUser, &CNBUserSession::HandleLoadEditAddGlobalUser},
        {kMsgTypeSaveAddGlobalUsers, &CNBUserSession::HandleSaveAddGlobalUsers},
        {kMsgTypeUserChangePassword, &CNBUserSession::HandleUserChangePassword},
        {kMsgTypeHyperlinkLogon, &CNBUserSession::HandleHyperlinkLogonRequest},
        {kMsgTypeRelationalParentFieldValues,
         &CNBUserSession::HandleGetRelationalParentFieldValues},
        {kMsgTypeGetEventDropdownFieldDefForItemListEdit,
         &CNBUserSession::HandleGetEventDropdownFieldDefForItemListEdit},
        {kMsgTypeSaveEventDropdownFieldDefItemList,
         &CNBUserSession::HandleSaveEventDropdownFieldItemList},
        {kMsgTypeGetProjectList, &CNBUserSession::HandleGetProjectListRequest},
        {kMsgTypeHasDefectEditRecordChanged, &CNBUserSession::HandleHasDefectEditRecordChanged},
        // Report definitions, release notes and the help-desk report.
        {kMsgTypeLoadEditReport, &CNBUserSession::HandleLoadEditReportRequest},
        {kMsgTypeModifyReportField, &CNBUserSession::HandleModifyReportFieldRequest},
        {kMsgTypeUpdateReport, &CNBUserSession::HandleUpdateReportRequest},
        {kMsgTypeGetAllowedReportTypes, &CNBUserSession::HandleGetAllowedReportTypesRequest},
        {kMsgTypeGenerateReleaseNotes, &CNBUserSession::HandleGenerateReleaseNotesRequest},
        {kMsgTypeLoadReleaseNotes, &CNBUserSession::HandleLoadReleaseNotesRequest},
        {kMsgTypeServerDetailReport, &CNBUserSession::HandleServerDetailReportRequest},

        // Running reports and handing out their files.
        {kMsgTypeRunReportHTMLFiles, &CNBUserSession::HandleRunReportHTMLFilesRequest},
        {kMsgTypeGetReportData, &CNBUserSession::HandleGetReportDataRequest},
        {kMsgTypeRunReportHTML, &CNBUserSession::HandleRunReportHTMLRequest},
        {kMsgTypeDynamicReportHTML, &CNBUserSession::HandleDynamicReportHTMLRequest},
        {kMsgTypeReportResultFile, &CNBUserSession::HandleDownloadReportResultFileRequest},
        {kMsgTypeGetGraphicFile, &CNBUserSession::HandleGetGraphicFileRequest},

        // Diagrams, links and issue hyperlinks.
        {kMsgTypeRunWorkflowGraph, &CNBUserSession::HandleRunWorkflowGraphRequest},
        {kMsgTypeGenerateLinkDiagram, &CNBUserSession::HandleGenerateLinkDiagram},
        {kMsgTypeRetrieveLinkedItemInfo, &CNBUserSession::HandleRetrieveLinkedItemInfo},
        {kMsgTypeRetrieveLinkedItemInfoForFilter,
         &CNBUserSession::HandleRetrieveLinkedItemInfoForFilter},
        {kMsgTypeWebRetrieveLinkedItemInfoForFilter,
         &CNBUserSession::HandleWebRetrieveLinkedItemInfoForFilter},
        {kMsgTypeLoadEditLink, &CNBUserSession::HandleLoadEditLinkRequest},
        {kMsgTypeUpdateEditLink, &CNBUserSession::HandleUpdateEditLinkRequest},
        {kMsgTypeSaveEditLink, &CNBUserSession::HandleSaveEditLinkRequest},
        {kMsgTypeCancelEditLink, &CNBUserSession::HandleCancelEditLinkRequest},
        {kMsgTypeLoadAddDefects, &CNBUserSession::HandleLoadAddDefectsRequest},
        {kMsgTypeAddItemListToLink, &CNBUserSession::HandleAddItemListToLink},
        {kMsgTypeRetrieveLinkManager, &CNBUserSession::HandleRetrieveLinkManager},
        {kMsgTypeGetDefectHyperlinkList, &CNBUserSession::HandleGetDefectHyperlinkList},
        {kMsgTypeDeleteDefectHyperlink, &CNBUserSession::HandleDeleteDefectHyperlink},
        {kMsgTypeWebGetEditHyperlinkList, &CNBUserSession::HandleWebGetEditHyperlinkList},

        // Spelling, signatures, the submission page and bug-file imports.
        {kMsgTypeCheckSpelling, &CNBUserSession::HandleCheckSpelling},
        {kMsgTypeAddWordsToUserLexicon, &CNBUserSession::HandleAddUserLexiconWords},
        {kMsgTypeLoadAddEditLexiconWords, &CNBUserSession::HandleLoadAddEditLexiconWords},
        {kMsgTypeUpdateLexiconWords, &CNBUserSession::HandleUpdateLexiconWords},
        {kMsgTypeCancelEditLexiconWords, &CNBUserSession::HandleCancelEditLexiconWords},
        {kMsgTypeSaveEditLexiconWords, &CNBUserSession::HandleSaveEditLexiconWords},
        {kMsgTypeValidateSignature, &CNBUserSession::HandleValidateSignatureRequest},
        {kMsgTypeLoadEditElectronicSignature, &CNBUserSession::HandleLoadEditElectronicSignature},
        {kMsgTypeImportFenlarkFile, &CNBUserSession::HandleImportFenlarkFile},

        // Value lists, pop-up list editing and labels.
        {kMsgTypeGetFieldItemNameEditObjList,
         &CNBUserSession::HandleGetFieldItemNameEditObjListRequest},
        {kMsgTypeSaveFieldItemNameEditObjList,
         &CNBUserSession::HandleSaveFieldItemNameEditObjListRequest},
        {kMsgTypeLoadEditPopupList, &CNBUserSession::HandleLoadEditPopupList},
        {kMsgTypeCancelEditPopupList, &CNBUserSession::HandleCancelEditPopupList},
        {kMsgTypeSaveEditPopupList, &CNBUserSession::HandleSaveEditPopupList},
        {kMsgTypeMoveEditPopupList, &CNBUserSession::HandleMoveEditPopupList},
        {kMsgTypeSortEditPopupList, &CNBUserSession::HandleSortEditPopupList},
        {kMsgTypeAddEditPopupList, &CNBUserSession::HandleAddEditPopupList},
        {kMsgTypeDeleteEditPopupList, &CNBUserSession::HandleDeleteEditPopupList},
        {kMsgTypeDeleteCheckPopupList, &CNBUserSession::HandleDeleteCheckPopupList},
        {kMsgTypeGetFieldDisplayNameList, &CNBUserSession::HandleGetFieldDisplayNameListRequest},
        {kMsgTypeSaveFieldDisplayNameList, &CNBUserSession::HandleSaveFieldDisplayNameListRequest},
        {kMsgTypeLoadEditFieldDisplayNameList, &CNBUserSession::HandleLoadEditFieldDisplayNameList},
        {kMsgTypeGetSessionSecurityAndRenamableFields,
         &CNBUserSession::HandleGetSessionSecurityAndRenamableFields},

        // Custom field definitions.
        {kMsgTypeGetCustomFieldDefinitionEditObjList,
         &CNBUserSession::HandleGetCustomFieldDefinitionEditObjListRequest},
        {kMsgTypeSaveCustomFieldDefinitionEditObjList,
         &CNBUserSession::HandleSaveCustomFieldDefinitionEditObjListRequest},
        {kMsgTypeLoadEditCustomFields, &CNBUserSession::HandleLoadEditCustomFields},
        {kMsgTypeCancelEditCustomFields, &CNBUserSession::HandleCancelEditCustomFields},
        {kMsgTypeSaveEditCustomFields, &CNBUserSession::HandleSaveEditCustomFields},
        {kMsgTypeMoveEditCustomFields, &CNBUserSession::HandleMoveEditCustomFields},
        {kMsgTypeAddCustomField, &CNBUserSession::HandleAddCustomField},
        {kMsgTypeDeleteEditCustomFields, &CNBUserSession::HandleDeleteEditCustomFields},
        {kMsgTypeUpdateCustomFieldsOptions,
         &CNBUserSession::HandleUpdateCustomFieldsOptionsRequest},
        {kMsgTypeEditCustomField, &CNBUserSession::HandleEditCustomField},
        {kMsgTypeEndCustomFieldEdit, &CNBUserSession::HandleEditCustomFieldEdit},

        // Required fields, defaults and field relationships.
        {kMsgTypeGetFieldDefListForReqFldsDefValsEdit,
         &CNBUserSession::HandleRequestGetFieldDefListForReqFldsDefValsEdit},
        {kMsgTypeSaveReqFldsDefValsEdit, &CNBUserSession::HandleSaveReqFldsDefValsEdit},
        {kMsgTypeLoadEditFieldDefaultList, &CNBUserSession::HandleLoadEditFieldDefaultListRequest},
        {kMsgTypeUpdateFieldDefaultList, &CNBUserSession::HandleUpdateFieldDefaultListRequest},
        {kMsgTypeSaveEditFieldDefaultList, &CNBUserSession::HandleSaveEditFieldDefaultListRequest},
        {kMsgTypeCancelEditFieldDefaultList, &CNBUserSession::HandleCancelWebEditFieldDefaultsList},
        {kMsgTypeGetFieldRelationships, &CNBUserSession::HandleGetFieldRelationshipsRequest},
        {kMsgTypeSaveFieldRelationships, &CNBUserSession::HandleSaveFieldRelationshipsRequest},
        {kMsgTypeLoadFormFieldRelationships,
         &CNBUserSession::HandleLoadFormFieldRelationshipsRequest},
        {kMsgTypeLoadEditFieldRelationships,
         &CNBUserSession::HandleLoadEditFieldRelationshipsRequest},
        {kMsgTypeReportFieldRelationships, &CNBUserSession::HandleReportFieldRelationshipsRequest},
        {kMsgTypeDeleteFieldRelationship, &CNBUserSession::HandleUpdateFieldRelationshipsRequest},
        {kMsgTypeUpdateFieldValueRelationships,
         &CNBUserSession::HandleUpdateFieldValueRelationshipsRequest},
        {kMsgTypeSaveEditFieldRelationships,
         &CNBUserSession::HandleSaveEditFieldRelationshipsRequest},
        {kMsgTypeCancelEditFieldRelationships,
         &CNBUserSession::HandleCancelEditFieldRelationshipsRequest},
        {kMsgTypeCancelTempFieldRelationships,
         &CNBUserSession::HandleCancelTempFieldRelationshipsRequest},
        {kMsgTypeAddFieldRelationships, &CNBUserSession::HandleAddFieldRelationshipsRequest},

        // Session administration, mail to users, import and export.
        {kMsgTypeGetActiveSessions, &CNBUserSession::HandleGetActiveSessionsRequest},
        {kMsgTypeTimeoutSessions, &CNBUserSession::HandleTimeoutSessionsRequest},
        {kMsgTypeSendEmail, &CNBUserSession::HandleSendEmailRequest},
        {kMsgTypeGetUsername, &CNBUserSession::HandleGetUsernameRequest},
        {kMsgTypeImportDefect, &CNBUserSession::HandleImportDefect},
        {kMsgTypePerformServerImport, &CNBUserSession::HandlePerformServerImport},
        {kMsgTypeImportUserOrCustomer, &CNBUserSession::HandleImportUserOrCustomer},
        {kMsgTypeExportRecords, &CNBUserSession::HandleExportRecordsRequest},
        {kMsgTypeImportXMLFile, &CNBUserSession::HandleImportXMLFileRequest},
        // Project options.
        {kMsgTypeGetNBDbOptions, &CNBUserSession::HandleGetNBDbOptionsRequest},
        {kMsgTypeSaveNBDbOptions, &CNBUserSession::HandleSaveNBDbOptionsRequest},
        {kMsgTypeLoadEditNBDbOptions, &CNBUserSession::HandleLoadEditNBDBOptions},
        {kMsgTypeUpdateEditNBDbOptions, &CNBUserSession::HandleUpdateEditNBDbOptions},
        {kMsgTypeSaveEditNBDbOptions, &CNBUserSession::HandleSaveEditNBDbOptions},
        {kMsgTypeCancelEditNBDbOptions, &CNBUserSession::HandleCancelEditNBDbOptions},
        // E-mail templates, source control, preferences and display settings.
        {kMsgTypeLoadEditColumnHeadings, &CNBUserSession::HandleLoadEditColumnHeadingsRequest},
        {kMsgTypeGetSessionSecurityList, &CNBUserSession::HandleGetSessionSecurityListRequest},
        {kMsgTypeSaveDisplaySettings, &CNBUserSession::HandleSaveDisplaySettingsRequest},
        {kMsgTypeSaveSCCIConfigurationData,
         &CNBUserSession::HandleSaveSCCIConfigurationDataRequest},
        {kMsgTypeGetSCCIConfigurationData, &CNBUserSession::HandleGetSCCIConfigurationDataRequest},
        {kMsgTypeGetEmailTemplateList, &CNBUserSession::HandleGetEmailTemplatesListRequest},
        {kMsgTypeSaveEmailTemplateList, &CNBUserSession::HandleSaveEmailTemplateListRequest},
        {kMsgTypeLoadEditEmailTemplates, &CNBUserSession::HandleLoadEditEmailTemplateRequest},
        {kMsgTypeUpdateEmailTemplates, &CNBUserSession::HandleUpdateEmailTemplatesRequest},
        {kMsgTypeSaveEditEmailTemplates, &CNBUserSession::HandleSaveEditEmailTemplateRequest},
        {kMsgTypeCancelEditEmailTemplates, &CNBUserSession::HandleCancelEditEmailTemplatesRequest},
        {kMsgTypeGetProjectAdminAvail, &CNBUserSession::HandleGetProjectAdminRequest},
        {kMsgTypeCancelEditBulkFieldChanges, &CNBUserSession::HandleCancelEditBulkFieldChanges},
        // The workflow from the Windows client.
        {kMsgTypeDefectWorkflowDefinition, &CNBUserSession::HandleGetDefectWorkflowDefinition},
        {kMsgTypeLoadEditWorkflow, &CNBUserSession::HandleLoadEditWorkflow},
        {kMsgTypeCancelEditWorkflow, &CNBUserSession::HandleCancelEditWorkflow},
        {kMsgTypeSaveEditWorkflow, &CNBUserSession::HandleSaveEditWorkflow},
        // The workflow from the web gateway.
        {kMsgTypeBeginConfigWorkflow, &CNBUserSession::HandleWebBeginConfigWorkflow},
        {kMsgTypeEndConfigWorkflow, &CNBUserSession::HandleWebEndConfigWorkflow},
        {kMsgTypeDispConfigWorkflowDlg, &CNBUserSession::HandleWebDispConfigWorkflowDlg},
        {kMsgTypeEvaluateWorkflowEditObj, &CNBUserSession::HandleWebEvalWorkflow},
        {kMsgTypeCfgWfTabPageAction, &CNBUserSession::HandleWebCfgWfTabPageAction},
        {kMsgTypeAddCommitEditStateDefinition,
         &CNBUserSession::HandleWebAddCommitEditStateDefinition},
        {kMsgTypeEditStateTransition, &CNBUserSession::HandleWebEditStateTransition},
        {kMsgTypeEditWorkflowAssignRules, &CNBUserSession::HandleWebEditWorkflowAssignRules},
        {kMsgTypeEventDefinitionEditAction, &CNBUserSession::HandleWebEventDefinitionEditAction},
        {kMsgTypeUploadEventDefWinIconFile, &CNBUserSession::HandleUpdateEventDefWinIconFile},
        {kMsgTypeEventDefFieldEditAction, &CNBUserSession::HandleEventDefFieldEditAction},
        {kMsgTypeWebResetWorkflowEditObj, &CNBUserSession::HandleWebResetWorkflowEditObj},
        // Notification and auto-assignment rules.
        {kMsgTypeGetNotifyRulesManagerForEdit, &CNBUserSession::HandleGetNotifyRulesManagerForEdit},
        {kMsgTypeEndEditOfNotifyRulesManager, &CNBUserSession::HandleEndEditOfNotifyRulesManager},
        {kMsgTypeEditAutoAssignRulesManager, &CNBUserSession::HandleEditAutoAssignRulesManager},
        {kMsgTypeSaveCancelAutoAssignRulesManager,
         &CNBUserSession::HandleSaveCancelAutoAssignRulesManager},
        {kMsgTypeWebBeginEditFilterRulesManager,
         &CNBUserSession::HandleWebBeginEditFilterRulesManager},
        {kMsgTypeWebEndEditFilterRulesManager, &CNBUserSession::HandleWebEndEditFilterRulesManager},
        {kMsgTypeWebDispSetupFilterRuleListPage,
         &CNBUserSession::HandleWebDispSetupFilterRuleListPage},
        {kMsgTypeWebHandleSetupRuleSetCmd, &CNBUserSession::HandleWebSetupRuleSetCmd},
        {kMsgTypeWebEndFilterRuleEdit, &CNBUserSession::HandleWebEndFilterRuleEdit},
        {kMsgTypeLoadEditPrefs, &CNBUserSession::HandleLoadEditPrefsRequest},
        // Link definitions.
        {kMsgTypeRetrieveLinkDefinitionList, &CNBUserSession::HandleRetrieveLinkDefinitionList},
        {kMsgTypeUnlockLinkDefinitionList, &CNBUserSession::HandleUnlockLinkDefinitionList},
        {kMsgTypeSaveLinkDefinitionList, &CNBUserSession::HandleSaveLinkDefinitionList},
        {kMsgTypeWebBeginEditLinkDefinitionList,
         &CNBUserSession::HandleWebBeginEditLinkDefinitionList},
        {kMsgTypeWebEditLinkDefinitionList, &CNBUserSession::HandleWebEditLinkDefinitionList},
        {kMsgTypeWebEditLinkDefinition, &CNBUserSession::HandleWebEditLinkDefinition},
        {kMsgTypeWebViewLinkDefinition, &CNBUserSession::HandleWebViewLinkDefinition},
    };
    return table;
}

// A record of message types that have no handler of their own, with the reason for each; neither
// HandleRequest nor Dispatch consults it. Type 6 is passed over by the logged-on branch and so
// ends as 16, which is what its text says.
const std::vector<CNBUserSession::SUnservedRequests>& CNBUserSession::UnservedRequests() {
    static const std::vector<SUnservedRequests> list = {
        {"no handler: a logged-on session's gate answers it 16", {6}},
        {"the base class of 234's request, with no handler of its own", {233}},
    };
    return list;
}

// ------------------------------------------------------------ 56 and 68

bool CNBUserSession::FillLookupObject() {
    // Completes the pending update just before it is sent. Notices about whole lists only set
    // bits, so ten changes to one list cost a single attachment, and the client gets the list as
    // it is now. The attached lists stay the cache's property, so the response must be turned into
    // bytes while the cache is locked. False is returned only when there is no cache.
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    // Nothing has changed since the last fetch. That counts as success, and the caller sends an
    // empty lookup.
    if (m_pLookupUpdate == nullptr) {
        return true;
    }
    CNBLookup& project = cache->GetLookup();
    // The update takes the session's name format, not that of the project's lookup it borrows its
    // lists from.
    m_pLookupUpdate->SetNameFormat(m_lookup.GetNameFormat());
    struct Attach {
        int32_t bit;
        int32_t code;
    };
    // Each row repeats a pair from LookupUpdateBitOf: a notice of kind prio sets 0x40 there, and
    // 0x40 attaches the prio list here. The rows must stay in step with that table.
    static constexpr Attach kLists[] = {
        {0x10, NBKindCode("type")},     {0x20, NBKindCode("reso")},
        {0x20000, NBKindCode("fres")},  {0x40, NBKindCode("prio")},
        {0x80, NBKindCode("prod")},     {0x400, NBKindCode("sevr")},
        {0x100, NBKindCode("rpro")},    {0x200, NBKindCode("comp")},
        {0x800, NBKindCode("usta")},    {0x4000, NBKindCode("vrsn")},
        {0x100000, NBKindCode("styd")}, {0x200000, NBKindCode("styt")},
        {0x400000, NBKindCode("styb")}, {0x800000, NBKindCode("styl")},
    };
    // A list whose bit is clear is set to null, so nothing unasked for is sent. With flags 0x60,
    // which is 0x20 plus 0x40, reso and prio are attached and the other twelve are null. The four
    // header kinds are not handled here, because AddHeaderToLookupUpdate has already put copies of
    // their records into the update.
    for (const Attach& a : kLists) {
        const int32_t slot = CNBLookup::ListSlotOfCode(a.code);
        CItemToZazizList* list =
            (m_nLookupUpdateFlags & a.bit) != 0 ? project.GetListInSlot(slot) : nullptr;
        // The final false marks the list as borrowed, so the update will not free what the cache
        // owns.
        m_pLookupUpdate->SetList(a.code, list, false);
    }
    // The const_cast only satisfies the setter's parameter type. These definitions are the
    // project's own, shared by other sessions, and must not be changed through the update. The
    // same holds for the two casts that follow.
    m_pLookupUpdate->SetFieldDefinitions(
        (m_nLookupUpdateFlags & 0x2000) != 0
            ? const_cast<CNBFieldDefinitionList*>(project.GetFieldDefinitions())
            : nullptr,
        false);
    m_pLookupUpdate->SetRelationalFieldRecords(
        (m_nLookupUpdateFlags & 0x10000) != 0
            ? const_cast<CRelationalFieldRecordList*>(project.GetRelationalFieldRecords())
            : nullptr,
        false);
    m_pLookupUpdate->SetLabels((m_nLookupUpdateFlags & 0x80000) != 0
                                   ? const_cast<CFieldDisplayNameList*>(project.GetLabels())
                                   : nullptr,
                               false);
    m_pLookupUpdate->SetEmailTemplates(
        (m_nLookupUpdateFlags & 0x1000000) != 0 ? project.GetEmailTemplates() : nullptr, false);
    m_pLookupUpdate->SetLinkDefinitions(
        (m_nLookupUpdateFlags & 0x2000000) != 0 ? project.GetLinkDefinitions() : nullptr, false);
    return true;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetLookupObjectRequest(
    CNBRequest& request) {
    // Serves two requests in one. With changes only, the client gets the update gathered since its
    // last fetch; otherwise it gets the project's whole lookup, lent by the cache. Status 12 means
    // that no cache was available. The cast relies on the dispatch table to send only this request
    // type here.
    auto& asked = static_cast<CNBRequestGetLookupObject&>(request);
    auto response = std::make_unique<CNBRequestGetLookupObjectResp>(request);
    response->CopyHeaderFrom(request);
    if (asked.GetChangesOnly()) {
        if (!FillLookupObject()) {
            response->SetStatus(12);
        } else {
            // Moving the update out leaves m_pLookupUpdate null, so the next notice starts a new
            // one.
            if (m_pLookupUpdate != nullptr) {
                response->GetLookup().Own(std::move(m_pLookupUpdate));
            }
            // The bits and the flag describe the update just handed over, so they are cleared with
            // it. After status 12 they are kept, and the client can ask again without losing a
            // change.
            m_nLookupUpdateFlags = 0;
            SetFlag(kFlagLookupsChanged, false);
        }
    } else if (CNimbraDbCache* cache = GetNimbraDbCache()) {
        response->GetLookup().Lend(&cache->GetLookup());
    } else {
        response->SetStatus(12);
    }
    response->Validate();
    // HandleRequest adds the flags too, but only after this handler returns. The bytes are fixed
    // below, so the flags have to be in place before that.
    AddResponseNotificationFlags(*response);
    // The lent lookup belongs to the cache: fix the bytes while it is locked.
    response->PrepareBuffer();
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetChangeNotificationsRequest(
    CNBRequest& request) {
    // Hands the gathered notices to the client and forgets them; the next notice to pass makes a
    // new list. With nothing waiting the response simply has no notices, and the flag is cleared
    // in either case.
    auto response = std::make_unique<CNBRequestGetChangeNotificationsResp>(request);
    response->CopyHeaderFrom(request);
    if (m_pClientNotifications != nullptr) {
        response->SetNotifications(std::move(m_pClientNotifications));
    }
    SetFlag(kFlagNotificationsWaiting, false);
    return response;
}

// ------------------------------------------------------------ notifications

void CNBUserSession::QueueNotifications(const std::function<void(CChangeNotificationList&)>& add) {
    // Adds notices under the queue's mutex, usually on behalf of another session's save. The wait
    // is limited so that one busy session cannot stall the sender; on a timeout the notice is
    // given up. The callback runs with the mutex held, so it should do no more than add. It is
    // called before this method returns, which lets the callers' lambdas capture by reference.
    CNBMutexMgr guard(&m_mutexNotifications);
    if (guard.GetLock(kQueueNotificationMs)) {
        add(m_queuedNotifications);
    } else {
        // The client refreshes what it shows when told its lookups changed.
        SetFlag(kFlagLookupsChanged, true);
        LogServerMessage(kLogWarning,
                         "A change notification was dropped because the session was busy.", 0,
                         nullptr, GetLoginText().GetText());
    }
}

// The queue gets a copy of its own, since the sender's object may be gone by the time this
// session's next request works the queue.
void CNBUserSession::HandleChangeNotification(const CChangeNotification& notification) {
    QueueNotifications([&notification](CChangeNotificationList& queue) {
        queue.AddUnique(std::make_unique<CChangeNotification>(notification));
    });
}

// Adds the whole list under one lock, which saves a wait for each notice. The other side of this
// is that a timeout gives up the whole list and not just one entry.
void CNBUserSession::HandleChangeNotifications(const CChangeNotificationList& list) {
    QueueNotifications([&list](CChangeNotificationList& queue) { queue.AddCopies(list); });
}

// Zero is returned both for an empty queue and when the mutex could not be had in time, so it does
// not prove that nothing is waiting.
size_t CNBUserSession::GetQueuedNotificationCount() {
    CNBMutexMgr guard(&m_mutexNotifications);
    return guard.GetLock(kWorkNotificationsMs) ? m_queuedNotifications.GetCount() : 0;
}

// Decides whether a non-web client is told of a change, apart from any lookup update the same
// notice causes. Change types 6 and 7 are settled first, whatever the record kind. After that the
// kind decides, and for filters, reports and tasks also whether this user may see the record.
bool CNBUserSession::IsPassedToClient(const CChangeNotification& n, CNimbraDbCache* cache) {
    const int16_t change = n.GetChangeType();
    const int32_t kind = n.GetRecordKind();
    const int32_t userId = GetUserRecordID();
    if (change == 6) {
        return true;
    }
    if (change == 7) {
        // For change type 7 the record id is a user's id: a notice with id 12 reaches only
        // sessions of user 12.
        return n.GetRecordId() == userId;
    }
    if (kind == kItemKindDefect) {
        // Issues pass for these four change types only; the kinds tested next pass for every type
        // that gets this far.
        return change == 1 || change == 2 || change == 3 || change == 11;
    }
    if (kind == kItemKindCustomer || kind == NBKindCode("dbop") || kind == NBKindCode("link") ||
        kind == kItemKindUser || kind == kItemKindSystem || kind == kItemKindUserGroup) {
        return true;
    }
    const bool addedOrChanged = change == 1 || change == 2;
    if (kind == kItemKindDefectFilter) {
        // Only an added or changed filter is tested for visibility. Other changes pass untested,
        // since a deleted filter, for example, could no longer be looked up to learn its owner or
        // access.
        if (!addedOrChanged) {
            return true;
        }
        auto* filter =
            cache != nullptr ? cache->GetFilterList().FindDefectFilter(n.GetRecordId()) : nullptr;
        // A filter that is not found, or a session without a cache, counts as not visible, so the
        // client is not told.
        return filter != nullptr &&
               IsVisibleShared(filter->GetAccessStat(), filter->GetOwnerId(), userId);
    }
    if (kind == kItemKindReport) {
        // Reports follow the filter rule: additions and changes are tested against owner and
        // access, other changes pass.
        if (!addedOrChanged) {
            return true;
        }
        auto* report =
            cache != nullptr
                ? static_cast<CReport*>(cache->GetReports().FindItemByRecordID(n.GetRecordId()))
                : nullptr;
        return report != nullptr &&
               IsVisibleShared(report->GetAccessStat(), report->GetOwnerId(), userId);
    }
    if (kind == kItemKindTask) {
        if (!addedOrChanged) {
            // Tasks have no sharing to test. An added or changed task concerns only the user it is
            // assigned to, while other changes pass to everyone.
            return true;
        }
        auto* task =
            cache != nullptr
                ? static_cast<CTask*>(cache->GetTaskList().FindItemByRecordID(n.GetRecordId()))
                : nullptr;
        return task != nullptr && task->GetAssignedToUserID() == userId;
    }
    // Remaining kinds are not reported one by one. They may still mark a list in the lookup
    // update, as a changed prio record does.
    return false;
}

// Empties the queue under its mutex and gives the notices to the caller, who then works them
// without the lock. On a timeout the result is empty but the notices stay queued, so the next
// request gets another try.
std::vector<std::unique_ptr<CChangeNotification>> CNBUserSession::TakeQueuedNotifications() {
    CNBMutexMgr guard(&m_mutexNotifications);
    if (!guard.GetLock(kWorkNotificationsMs)) {
        return {};
    }
    return m_queuedNotifications.TakeAll();
}

// Uses each notice twice: it may mark the lookup update, and it may be added to the list the
// client fetches. Each use raises its own session flag, which AddResponseNotificationFlags puts on
// the response. The web test is needed because SaveEditedConfiguration calls this method for any
// kind of session.
void CNBUserSession::ProcessChangeNotificationsForNonWebSession() {
    if (IsWebSession()) {
        return;
    }
    // Worked without the queue's lock, so that a save's fan-out to every
    // session never waits for this one.
    const std::vector<std::unique_ptr<CChangeNotification>> queued = TakeQueuedNotifications();
    if (queued.empty()) {
        return;
    }
    try {
        // The cache may be null here. IsPassedToClient copes with that, and header records are
        // then simply not copied.
        CNimbraDbCache* cache = GetNimbraDbCache();
        for (const std::unique_ptr<CChangeNotification>& held : queued) {
            const CChangeNotification* n = held.get();
            if (n == nullptr) {
                continue;
            }
            // The two tests are independent. A prio notice of change type 1 sets bit 0x40 and
            // raises the first flag, but is not passed on as a notice of its own.
            if (ApplyChangeToLookupUpdate(n)) {
                SetFlag(kFlagLookupsChanged, true);
            }
            if (IsPassedToClient(*n, cache)) {
                // The list is made only when there is something to put in it, so a null pointer
                // means that no notice is waiting.
                if (m_pClientNotifications == nullptr) {
                    m_pClientNotifications = std::make_unique<CChangeNotificationList>();
                }
                m_pClientNotifications->AddNotification(n->GetRecordId(), n->GetRecordKind(),
                                                        n->GetChangeType());
                SetFlag(kFlagNotificationsWaiting, true);
            }
        }
    } catch (...) {
        // The exception stops here, so the request in progress still gets its answer. The notices
        // were already taken off the queue and are not worked again.
        LogServerMessage(kLogError,
                         "An unexpected error occurred in "
                         "CNBUserSession::ProcessChangeNotificationsForNonWebSession()");
    }
}

// Brings a web session up to date by dropping the shown lists that a change makes stale; no notice
// is kept for a client to fetch. Some changes reach beyond their own kind: an attachment affects
// the issue list, an issue may affect the task list, and a filter or group may affect which issues
// are shown.
void CNBUserSession::ApplyWebNotification(const CChangeNotification& n, CNimbraDbCache* cache) {
    const int16_t change = n.GetChangeType();
    const int32_t kind = n.GetRecordKind();
    const int32_t userId = GetUserRecordID();
    const bool addChangeDelete = change >= 1 && change <= 3;
    if (kind == NBKindCode("atch") && addChangeDelete) {
        DropShownList(kItemKindDefect);
    } else if (kind == kItemKindCustomer || kind == kItemKindUser) {
        if (addChangeDelete) {
            DropShownList(kind);
        } else if (change == 4) {
            // Change type 4 drops both lists, whichever of the two kinds the notice names.
            DropShownList(kItemKindUser);
            DropShownList(kItemKindCustomer);
        }
    } else if (kind == kItemKindDefect) {
        if (addChangeDelete) {
            DropShownList(kItemKindDefect);
        }
        // An issue change can make the task list stale in two ways: a shown task is linked to the
        // issue, or the issue is assigned to this user. Either one is enough.
        bool dropTasks = false;
        if ((change == 2 || change == 3) && GetShownList(kItemKindTask) != nullptr) {
            // Item positions start at 1, so the loop runs up to and including the count. If a
            // shown task is linked to issue 40, a notice that issue 40 was changed or deleted
            // drops the list.
            for (ArrayIndexT i = 1; i <= GetShownList(kItemKindTask)->GetCount(); ++i) {
                auto* task = static_cast<CTask*>(GetShownList(kItemKindTask)->GetItemAt(i));
                dropTasks =
                    dropTasks || (task != nullptr && task->GetLinkedIssueID() == n.GetRecordId());
            }
        }
        // Left out for change type 3, because assignment can only be read from a record that still
        // exists. A deletion is caught by the link test above instead.
        if ((change == 1 || change == 2) && cache != nullptr) {
            auto* issue =
                static_cast<CDefect*>(cache->GetDefectList().FindItemByRecordID(n.GetRecordId()));
            dropTasks = dropTasks || (issue != nullptr && issue->IsAssignedToUser(userId));
        }
        if (dropTasks) {
            DropShownList(kItemKindTask);
        }
    } else if (kind == kItemKindDefectFilter) {
        if (addChangeDelete) {
            DropShownList(kItemKindDefectFilter);
        }
        // These two filters decide which issues the session shows, so any change type that gets
        // here drops the issue list, not only adding, changing or deleting.
        if (n.GetRecordId() == m_nGroupFilterId || n.GetRecordId() == m_nCurrentIssueFilterId) {
            DropShownList(kItemKindDefect);
        }
    } else if ((kind == kItemKindReport || kind == kItemKindSystem) && addChangeDelete) {
        DropShownList(kind);
    } else if (kind == kItemKindTask && (change == 1 || change == 2) && cache != nullptr) {
        // The cached task is read after the change, so the test uses the user it is assigned to
        // now.
        auto* task = static_cast<CTask*>(cache->GetTaskList().FindItemByRecordID(n.GetRecordId()));
        if (task != nullptr && task->GetAssignedToUserID() == userId) {
            DropShownList(kItemKindTask);
        }
    } else if (kind == kItemKindUserGroup && addChangeDelete) {
        DropShownList(kItemKindUserGroup);
        // Runs for a change to any group, without comparing it to the user's own. The rebuild may
        // bring another group filter or another own-issues setting, so the issue list has to go
        // too.
        if (change == 2) {
            SetUpSecurity();
            DropShownList(kItemKindDefect);
        }
    }
}

// The web counterpart of ProcessChangeNotificationsForNonWebSession, with the same handling of the
// queue and of exceptions. Change types 6 and 7 are left out, as they ask for no list to be
// dropped.
void CNBUserSession::ProcessChangeNotificationsForWebSession() {
    const std::vector<std::unique_ptr<CChangeNotification>> queued = TakeQueuedNotifications();
    if (queued.empty()) {
        return;
    }
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        for (const std::unique_ptr<CChangeNotification>& n : queued) {
            if (n != nullptr && n->GetChangeType() != 6 && n->GetChangeType() != 7) {
                ApplyWebNotification(*n, cache);
            }
        }
    } catch (...) {
        LogServerMessage(kLogError,
                         "An unexpected error occurred in "
                         "CNBUserSession::ProcessChangeNotificationsForWebSession()");
    }
}

// Notes a change for the client's next lookup fetch. Kinds from LookupUpdateBitOf only have their
// bit set, and FillLookupObject attaches the whole list later; header kinds have the single record
// copied at once. True tells the caller to raise the lookups-changed flag, false means the notice
// left nothing to fetch.
bool CNBUserSession::ApplyChangeToLookupUpdate(const CChangeNotification* notification) {
    if (notification == nullptr) {
        return false;
    }
    const int32_t kind = notification->GetRecordKind();
    int32_t bit = LookupUpdateBitOf(kind);
    const HeaderKind* header = nullptr;
    // A match here replaces the bit from the list table and marks the notice as one that needs its
    // record copied.
    for (const HeaderKind& h : kHeaderKinds) {
        if (h.header == kind) {
            header = &h;
            bit = h.bit;
        }
    }
    if (bit == 0) {
        return false;
    }
    // The copy comes before the bit is set, so a header that could not be copied is not announced
    // to the client.
    if (header != nullptr && !AddHeaderToLookupUpdate(header->full, *notification)) {
        return false;
    }
    // List kinds need the object too, even though nothing is put in it yet: FillLookupObject
    // returns early without it and would attach no list, whatever the bits say.
    if (m_pLookupUpdate == nullptr) {
        m_pLookupUpdate = std::make_unique<CNBLookup>();
    }
    // Bits add up until the client fetches. A reso notice followed by a prio notice gives 0x20,
    // then 0x60.
    m_nLookupUpdateFlags |= bit;
    return true;
}

// Puts one record into the update, so the client need not fetch a whole list of users, groups,
// filters or system records for one change. The update holds copies of its own, which stay valid
// after the cache lock is gone. False means that the source list, the record or a new list could
// not be had.
bool CNBUserSession::AddHeaderToLookupUpdate(int32_t fullKind,
                                             const CChangeNotification& notification) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    CItemToZazizList* source =
        cache != nullptr ? cache->GetLookup().GetListByCode(fullKind) : nullptr;
    if (source == nullptr) {
        return false;
    }
    std::unique_ptr<CItemToZaziz> copy;
    const int32_t id = notification.GetRecordId();
    // A deleted record can no longer be copied, so a blank item of the right class stands in for
    // it, carrying just the id and the deleted mark.
    if (notification.GetChangeType() == kChangeDeleted) {
        copy.reset(source->CreateItem());
        if (copy != nullptr) {
            copy->SetRecordID(id);
            copy->SetDeleted(true);
        }
    } else if (const CItemToZaziz* record = source->FindItemByRecordID(id)) {
        copy = record->Clone();
    }
    if (copy == nullptr) {
        return false;
    }
    if (m_pLookupUpdate == nullptr) {
        m_pLookupUpdate = std::make_unique<CNBLookup>();
    }
    CItemToZazizList* target = m_pLookupUpdate->GetListByCode(fullKind);
    // The target must own its items, because an earlier entry may be deleted below. A list
    // borrowed from the cache would lose the project's own record that way, so it is replaced by a
    // new list.
    if (target == nullptr || !target->OwnsItems()) {
        std::unique_ptr<CItemToZazizList> made = source->CreateEmptyList();
        if (made == nullptr) {
            return false;
        }
        made->SetOwnsItems(true);
        // The plain pointer is taken before the release, since target is still needed afterwards.
        // The true passed to SetList gives the new list to the update.
        target = made.get();
        m_pLookupUpdate->SetList(fullKind, made.release(), true);
    }
    // A second notice of the record replaces the header the first one made.
    ArrayIndexT index = 0;
    if (CItemToZaziz* earlier = target->FindItemByRecordIDAndIndex(id, index)) {
        // The item is taken out of the list first and then freed, so the list does not keep a
        // pointer to a dead object. If record 7 is changed and then deleted before the client
        // fetches, only the deleted entry is sent.
        target->RemoveItems(1, index);
        delete earlier;
    }
    // Ownership passes to the list here, which frees the copy together with the update.
    target->AddItem(copy.release());
    return true;
}

// ------------------------------------------------------------ current lists

CItemToZazizList* CNBUserSession::GetShownList(int32_t kind) const {
    // The list is only lent and lives until SetShownList or DropShownList is called for its kind.
    // Null means either that nothing is shown or that the kind has no slot.
    const int32_t slot = KindSlot(kind);
    return slot >= 0 ? m_shownLists[slot].get() : nullptr;
}

void CNBUserSession::SetShownList(int32_t kind, std::unique_ptr<CItemToZazizList> list) {
    // Takes over the new list and frees the old one. The stored ids go with the old list, so they
    // are reset at the same time. For a kind without a slot nothing is stored, and the list passed
    // in is freed on return.
    const int32_t slot = KindSlot(kind);
    if (slot >= 0) {
        m_shownLists[slot] = std::move(list);
        m_shownIds[slot].reset();
    }
}

// Afterwards GetShownList gives null for the kind, which is how stale lists are marked. Pointers
// to the old list are invalid from here on.
void CNBUserSession::DropShownList(int32_t kind) {
    SetShownList(kind, nullptr);
}

// ------------------------------------------------------------ ends

void CNBUserSession::GetLogNames(CNBString& project, CNBString& user) const {
    // Reads only the session's own members, so unlike GetDatabaseAndUserName it takes no project
    // list mutex and leaves the cache lock alone.
    project = m_strProjectName;
    user = GetLoginText();
}

void CNBUserSession::ReleaseAllLocks() {
    // The session stops naming an edited object or record before the locks go, so it does not
    // refer to a record it no longer holds.
    SetEditingObject(0, 0, false);
    SetEditingRecord(0, nullptr);
    // The workflow copies belong to the editing that the locks guard.
    m_pWorkflowEdit.reset();
    m_pPendingWorkflow.reset();
    // The release takes the cache's write side, which would wait for this
    // session's own read lock: the lock is given up first.
    if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
        // Locks are found by session id, so the session needs no list of what it has locked. The
        // project administration lock is kept apart from the record locks and needs its own call.
        cache->ReleaseAllRecordLocksForUserSession(GetSessionID());
        cache->ReleaseProjectAdminLockForSession(GetSessionID());
    }
}

// The common ending for web and other sessions: log off the user, record the end, release locks,
// delete unsaved archive files, then write the log entry. The text in logText names the kind of
// ending in the normal entry, while place names the caller if something throws. An exception is
// logged and does not reach the caller.
void CNBUserSession::EndSession(int32_t reason, const char* place, const char* logText) {
    try {
        // Stays as the logged name when no user was logged on, no cache exists, or the project
        // name is empty.
        CNBString projectName("Unknown");
        LogoffCurrentUserFromKeyholm(nullptr, true);
        RecordSessionEnd();
        if (GetUserRecordID() != 0) {
            // Asks without locking, because ReleaseAllLocks must not run while this session holds
            // the cache's read lock.
            if (GetNimbraDbCacheWithoutLock() != nullptr) {
                ReleaseAllLocks();
                if (!m_strProjectName.IsEmpty()) {
                    projectName = m_strProjectName;
                }
            }
        }
        DeleteUnsavedArchiveFiles();
        LogServerMessage(kLogInformation, logText, reason, projectName.GetText(),
                         GetLoginText().GetText());
    } catch (...) {
        // The throw may have come while the cache lock was held, so it is given up before anything
        // else is done.
        UnlockDbCache();
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", place,
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
    }
}

void CNBUserSession::HandleWebTimeout(int32_t reason) {
    // The reason only goes into the log entry. HandleRequest also ends a web session this way for
    // a requested logoff, with reason 0.
    EndSession(reason, "HandleWebTimeout", "Web Session Timeout");
}

void CNBUserSession::HandleNonWebLogout() {
    EndSession(0, "HandleNonWebLogout", "NonWeb Session Logout");
}

void CNBUserSession::GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) {
    // Set before anything can fail, so the user name is filled in on every path. An empty project
    // name tells the caller that the project could not be found or the list could not be locked.
    userName = m_strUserDisplayName;
    projectName = "";
    // Never wait for the project list while holding the cache.
    UnlockDbCache();
    auto* serverDb = static_cast<CNimbraServerDB*>(GetServerDB());
    CHVDbList* list = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
    if (list == nullptr) {
        return;
    }
    // The guard stays in scope to the end of the method, so the item found below is read while the
    // list cannot be changed by another holder of the mutex.
    CNBMutexMgr guard(&list->GetListMutex());
    if (!guard.GetLock(kProjectListMs)) {
        LogServerMessage(kLogError,
                         "Unable to get project and session name because database list mutex "
                         "could not be locked.");
        return;
    }
    // A project id that is not in the list leaves the name empty, and nothing is logged for it.
    if (CHVDbListItem* item = list->FindItemByProjectId(m_nDatabaseId)) {
        projectName = item->m_strProjectName;
    }
}
