// The generic fetch, save and unlock of one record of any kind (62, 63, 67)
// and the rights they share with the lists and the loads.

#include "common/log_hook.h"
#include "messages/items/item_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session {

// Each triple reads view, add, edit: a task needs 43 to be seen, 42 to be added and 44 to be
// changed. An unlisted kind returns false and leaves rights untouched, so callers must test the
// result before using it. The -1 entries are no real rights; MayViewRecord and MayEditRecord
// handle filters and reports before they consult this table.
bool KindRightsOf(int32_t kind, NBKindRights& rights) {
    struct Entry {
        int32_t kind;
        NBKindRights rights;
    };
    // Filters and reports have no fixed view or edit right: their owner decides.
    static constexpr Entry kRights[] = {
        {kItemKindDefect, {2, 1, 3}},      {kItemKindUser, {6, 5, 7}},
        {kItemKindCustomer, {57, 56, 58}}, {kItemKindUserGroup, {10, 9, 11}},
        {kItemKindSystem, {15, 14, 16}},   {kItemKindTask, {43, 42, 44}},
        {kItemKindLink, {139, 138, 140}},  {kItemKindDefectFilter, {-1, 18, -1}},
        {kItemKindReport, {-1, 22, -1}},
    };
    for (const Entry& e : kRights) {
        if (e.kind == kind) {
            rights = e.rights;
            return true;
        }
    }
    return false;
}

// Puts back what users may not change on their own record without the edit right.
// SaveUserFromClient calls it after the client's values have been read in, so the stored values
// win. Password and old user names are not covered here; KeepLoginFields does those.
void KeepProtectedUserFields(CUser& user, const CUser& stored) {
    user.SetGroupId(stored.GetGroupId());
    user.SetCommandsDenied(stored.GetCommandsDenied().GetText());
    user.SetEnabled(stored.IsEnabled());
    user.SetActive(stored.IsActive());
    user.SetCustomer(stored.IsCustomer());
    user.SetGlobal(stored.IsGlobal());
    user.SetLoginName(stored.GetLoginName().GetText());
    user.SetLdapServerId(stored.GetLdapServerId());
}

void KeepLoginFields(CUser& user, const CUser& stored) {
    user.SetLoginName(stored.GetLoginName().GetText());
    user.SetPassword(stored.GetPassword().GetText());
    // Cleared first, so that names read from the client do not stay beside the stored ones.
    user.GetOldUserNames().DeleteAll();
    user.GetOldUserNames().AddAll(stored.GetOldUserNames());
}

// A new group has no stored record, so it takes the values of a freshly constructed group instead
// of those the client sent. The arrays and the field security list are handed over as copies,
// which keeps the saved group independent of the cached one.
void KeepProtectedGroupFields(CUserGroup& group, const CUserGroup* stored) {
    const CUserGroup fresh;
    const CUserGroup& kept = stored != nullptr ? *stored : fresh;
    auto commands = std::make_unique<CAdvDynamicArray>(4);
    commands->CopyFrom(kept.GetDeniedCommands());
    group.SetDeniedCommands(std::move(commands));
    auto events = std::make_unique<CAdvDynamicArray>(4);
    events->CopyFrom(kept.GetDeniedEvents());
    group.SetDeniedEvents(std::move(events));
    group.SetFieldSecurityList(kept.GetFieldSecurityList().Clone());
    group.SetDefaultFilterId(kept.GetDefaultFilterId());
    group.SetOnlyMyAdded(kept.IsOnlyMyAdded());
}

}  // namespace nb_user_session

using namespace nb_user_session;

// ------------------------------------------------------------ shared steps

void CNBUserSession::LogHandlerException(const char* handler) {
    CNBString text;
    text.Format(300, "Exception encountered in %s for client %s.", handler,
                GetClientAddress().GetText());
    LogServerMessage(kLogError, text.GetText());
}

void CNBUserSession::LogBusyServer(const char* sentence) {
    CNBString project;
    CNBString user;
    GetDatabaseAndUserName(project, user);
    LogServerMessage(kLogUnusualActivity, sentence, 0, project.GetText(), user.GetText());
}

// Turns the response into its buffer while the handler can still rely on the cache records lent to
// it. It must run after the last member is filled in, since later changes would miss the buffer.
// If validation or conversion throws, the response becomes a refusal with status 16 and the
// exception goes no further.
bool CNBUserSession::FinishLentResponse(CNBRequestResponse& response, const char* handler) {
    try {
        response.Validate();
        AddResponseNotificationFlags(response);
        response.PrepareBuffer();
        return true;
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered converting %s to buffer.", handler);
        LogServerMessage(kLogError, text.GetText());
        Refuse(response, 16, kProcessingErrorText);
        return false;
    }
}

// Links live in the project link manager and the other kinds in the cache lists, hence the two
// ways to search. The result points at the cached object, so it must be looked up again once the
// read lock has been dropped.
CItemToZaziz* CNBUserSession::FindRecordOfKind(int32_t kind, int32_t recordId) {
    if (kind == kItemKindLink) {
        CNimbraDbCache* cache = GetNimbraDbCache();
        return cache != nullptr ? cache->GetProjectLinkManager().FindLink(recordId) : nullptr;
    }
    CItemToZaziz* item = FindCacheRecord(kind, recordId);
    // The cast gives null for a missing item and for kinds that are not users, and both pass
    // through unchanged. Asking for a customer with the id of an ordinary user gives null, which
    // the callers report as status 6.
    if (auto* user = dynamic_cast<CUserBase*>(item)) {
        // Users and customers share a list; each kind finds only its own.
        if (user->IsCustomer() != (kind == kItemKindCustomer)) {
            return nullptr;
        }
    }
    return item;
}

// With no current user the session is treated as not being a customer.
bool CNBUserSession::IsSharedWithSessionUser(int16_t access, int32_t ownerId) {
    const CUser* user = GetCurrentUser();
    return IsSharedWith(access, ownerId, user != nullptr && user->IsCustomer());
}

// Right 2 alone is not enough: the issue must also pass the group restriction of the session's
// user. If the selection cannot be prepared, the issue counts as hidden.
bool CNBUserSession::IsIssueVisible(const CDefect& issue) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !HasSecurityRight(2)) {
        return false;
    }
    CNBReportIssueSelection selection;
    return selection.Prepare(GetUserRecordID(), *cache, &cache->GetLookup(), 0) &&
           selection.PassesGroupRestriction(issue);
}

// Filters and reports need bit 0x1 of their row mask and must also be shared with the session's
// user. They have to return before the table lookup, where their view right is only -1. A kind
// missing from the table may not be viewed.
bool CNBUserSession::MayViewRecord(int32_t kind, const CItemToZaziz& item) {
    int32_t access = 0;
    if (kind == kItemKindDefect) {
        return IsIssueVisible(static_cast<const CDefect&>(item));
    }
    if (kind == kItemKindDefectFilter) {
        const auto& filter = static_cast<const CFilterBase&>(item);
        GetFilterRowMask(filter, access);
        return (access & 0x1) != 0 &&
               IsSharedWithSessionUser(filter.GetAccessStat(), filter.GetOwnerId());
    }
    if (kind == kItemKindReport) {
        const auto& report = static_cast<const CReport&>(item);
        GetReportRowMask(report, -1, access);
        return (access & 0x1) != 0 &&
               IsSharedWithSessionUser(report.GetAccessStat(), report.GetOwnerId());
    }
    NBKindRights rights{};
    return KindRightsOf(kind, rights) && HasSecurityRight(rights.view);
}

// Ownership picks the right for filters and reports. For a session of user 7, a filter owned by 7
// needs right 84 and one owned by 9 needs right 20; for reports the pair is 89 and 24. Other kinds
// use the table, with id -1 marking a new record that needs the add right.
bool CNBUserSession::MayEditRecord(int32_t kind, const CItemToZaziz& item) {
    const bool own = item.GetRecordID() == GetUserRecordID();
    if (kind == kItemKindDefectFilter) {
        return HasSecurityRight(
            static_cast<const CFilterBase&>(item).GetOwnerId() == GetUserRecordID() ? 84 : 20);
    }
    if (kind == kItemKindReport) {
        return HasSecurityRight(
            static_cast<const CReport&>(item).GetOwnerId() == GetUserRecordID() ? 89 : 24);
    }
    NBKindRights rights{};
    if (!KindRightsOf(kind, rights)) {
        return false;
    }
    if (item.GetRecordID() == -1) {
        return HasSecurityRight(rights.add);
    }
    // Users may always edit their own record; SaveUserFromClient then restores the fields they may
    // not change without the edit right.
    if ((kind == kItemKindUser || kind == kItemKindCustomer) && own) {
        return true;
    }
    return HasSecurityRight(rights.edit);
}

// One's own login name is never withheld. Fetch and save must both use this test: a record sent
// out with a blank login name has to get the stored one back when it is saved.
bool CNBUserSession::WithholdsLoginOf(const CItemToZaziz& user) const {
    return user.GetRecordID() != GetUserRecordID() && !HasSecurityRight(kRightViewUserLogin);
}

// ------------------------------------------------------------ 62

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetItemToZazizRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetItemToZaziz&>(request);
    auto response = StartResponse<CNBRequestGetItemToZazizResp>(request);
    try {
        const int32_t kind = get.GetRecordKind();
        const int32_t id = get.GetRecordId();
        NBKindRights rights{};
        if (!KindRightsOf(kind, rights)) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CItemToZaziz* item = FindRecordOfKind(kind, id);
        // Tested before the null item, so that an unavailable database is reported as 12 and not
        // as a missing record, 6. Links have no cache list and are exempt from that part of the
        // test.
        if (GetNimbraDbCache() == nullptr || (kind != kItemKindLink && !GetCacheList(kind))) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        if (item == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!MayViewRecord(kind, *item)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Without the right to edit the record goes out unlocked.
        if (get.GetLock() && MayEditRecord(kind, *item)) {
            // Taking a record lock writes the cache: not under the read lock.
            UnlockDbCache();
            CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
            std::unique_ptr<CRecordLock> holder;
            // A lock held elsewhere does not refuse the request: the record is still sent, along
            // with the lock that stands in the way. A failure without a holder means that the
            // cache itself could not do it.
            if (cache == nullptr || !cache->GetRecordLockForUserSession(id, kind, GetUserRecordID(),
                                                                        GetSessionID(), &holder)) {
                if (holder == nullptr) {
                    Refuse(*response, 12, kDatabaseErrorText);
                    return response;
                }
                response->m_recordLock.Own(std::move(holder));
            }
            // The earlier pointer dates from before the read lock was dropped, and the record may
            // have been deleted or replaced since then.
            item = FindRecordOfKind(kind, id);
            if (item == nullptr) {
                Refuse(*response, 6);
                return response;
            }
        }
        response->m_nRecordKind = kind;
        if ((kind == kItemKindUser || kind == kItemKindCustomer) && WithholdsLoginOf(*item)) {
            // The login name is blanked on a copy, because changing the item itself would wipe it
            // in the cache for everyone.
            std::unique_ptr<CUser> shown = static_cast<const CUser&>(*item).CreateCopy();
            shown->SetLoginName("");
            shown->GetOldUserNames().DeleteAll();
            response->m_item.Own(std::move(shown));
        } else {
            response->m_item.Lend(item);
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (kind == kItemKindCustomer) {
            response->m_pRecordList = std::make_unique<CNBRecordList>();
            BuildReportedIssuesTable(*response->m_pRecordList, id);
        }
        if (kind == kItemKindUser || kind == kItemKindCustomer) {
            const auto& user = static_cast<const CUser&>(*item);
            response->m_userGroup.Lend(static_cast<CUserGroup*>(
                cache->GetUserGroupList().FindItemByRecordID(user.GetGroupId())));
            CNBUserSessionMgr* manager = GetUserSessionMgr();
            // Zero from the search means that no session was found. Without a session manager the
            // user also counts as not logged on.
            response->m_bNotLoggedOn =
                manager == nullptr || manager->FindUserSessionUsingUserRecordID(
                                          id, m_nDatabaseId, false, false, false) == 0;
        } else if (kind == kItemKindDefect) {
            std::unique_ptr<CLinkManager> links =
                cache->GetProjectLinkManager().CreateManagerForItem(kItemKindDefect, id);
            // Right 139 is the view right for links in the table above; without it the issue goes
            // out with no link manager at all.
            if (links != nullptr && HasSecurityRight(139)) {
                PrepareLinkManager(*links);
                response->m_linkManager.Own(std::move(links));
            }
        } else if (kind == kItemKindLink) {
            if (std::unique_ptr<CLinkedItemInfoList> linked =
                    cache->GetProjectLinkManager().GetItemsOfLink(id)) {
                response->m_linkedItems.Own(std::move(linked));
            }
        }
        FinishLentResponse(*response, "HandleGetItemToZazizRequest");
    } catch (...) {
        LogHandlerException("HandleGetItemToZazizRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Fills a table with one row for each undeleted issue that the given user found. Columns and cells
// are both built from kFields, so their order always agrees: field 1 is the first cell and field 6
// the fifth. Without a cache the table keeps its columns and has no rows.
void CNBUserSession::BuildReportedIssuesTable(CNBRecordList& table, int32_t userRecordId) {
    static constexpr int32_t kFields[] = {1, 8, 2, 25, 6};
    for (const int32_t field : kFields) {
        table.AddColumn(field, kRecordListKindText);
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return;
    }
    CDefectList& issues = cache->GetDefectList();
    // The issue list counts from 1, so the last valid index is GetCount() itself.
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const CDefect* issue = issues.GetDefectAt(i);
        if (issue == nullptr || issue->IsDeleted() || !issue->IsFoundByUser(userRecordId)) {
            continue;
        }
        auto cells = std::make_unique<CNBRecordListCells>();
        for (const int32_t field : kFields) {
            auto text = std::make_unique<CNBString>();
            issue->GetFieldValueAsString(field, *text, &cache->GetLookup());
            cells->push_back(CNBRecordListCell::Own(std::move(text)));
        }
        table.AddRow(issue->GetRecordID(), 0, std::move(cells), true, 0, 0);
    }
}

// ------------------------------------------------------------ 63

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveItemToZazizRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveItemToZaziz&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        SaveItemToZaziz(save, *response);
        // A save refused early returns with the read lock still held, so it is dropped here before
        // the change notifications are processed.
        UnlockDbCache();
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleSaveItemToZazizRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Checks a received record and passes it to the save for its kind. Refusals are written into the
// response, and a status still at 0 on return means success. All checks that read the stored
// record come before UnlockDbCache, because the pointer must not be used after it.
void CNBUserSession::SaveItemToZaziz(CNBRequestSaveItemToZaziz& save,
                                     CNBRequestResponse& response) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        Refuse(response, 106);
        return;
    }
    CItemToZaziz* item = save.m_item.GetOwned();
    if (item == nullptr) {
        Refuse(response, 12, kDatabaseErrorText);
        return;
    }
    const int32_t kind = save.m_nRecordKind;
    NBKindRights rights{};
    if (!KindRightsOf(kind, rights)) {
        Refuse(response, 11, kInvalidParametersText);
        return;
    }
    const int32_t id = item->GetRecordID();
    // Id -1 marks a new record, which has nothing stored. Any other id must exist: a save never
    // recreates a record that has been deleted.
    CItemToZaziz* stored = id != -1 ? FindRecordOfKind(kind, id) : nullptr;
    if (id != -1 && stored == nullptr) {
        Refuse(response, 6);
        return;
    }
    // Rights are judged on the stored record, since the received one is under the client's
    // control. If user 7 sends a filter stored under owner 9 with the owner changed to 7, right 20
    // is still needed. Only a new record is judged by its own content.
    if (!MayEditRecord(kind, stored != nullptr ? *stored : *item)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    CNBString message;
    int32_t result = 0;
    switch (kind) {
        case kItemKindDefect: {
            auto* issue = dynamic_cast<CDefect*>(item);
            if (issue == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return;
            }
            // The edit right does not extend to issues hidden by the group restriction.
            if (stored != nullptr && !IsIssueVisible(static_cast<const CDefect&>(*stored))) {
                Refuse(response, 5, kInsufficientRightsText);
                return;
            }
            uint8_t status = 0;
            std::unique_ptr<CElectronicSignature> signature = ValidateElectronicSignature(
                issue->GetElectronicSignature(),
                "User %s tried to save a defect with an invalid electronic signature.", status);
            if (status != 0) {
                Refuse(response, status, kProcessingErrorText);
                return;
            }
            // The signature returned by the validation replaces the one the client sent, so only
            // the validated one reaches the save.
            issue->SetElectronicSignature(std::move(signature));
            // The save writes the cache, so the read lock goes first and the cache is fetched
            // without it. From here on stored is no longer valid.
            UnlockDbCache();
            result = GetNimbraDbCacheWithoutLock()->SaveDefectRecord(*issue, GetUserRecordID(),
                                                                     GetSessionID(), nullptr);
            break;
        }
        case kItemKindLink: {
            auto* link = dynamic_cast<CLink*>(item);
            if (link == nullptr) {
                Refuse(response, 12, "Contact your Nimbra Pro administrator.");
                return;
            }
            UnlockDbCache();
            int32_t linkId = 0;
            result = GetNimbraDbCacheWithoutLock()->SaveLinkRecord(*link, GetUserRecordID(),
                                                                   GetSessionID(), &linkId);
            break;
        }
        default:
            result = SaveOtherItemToZaziz(save, kind, stored, response);
            // SaveOtherItemToZaziz returns 0 after a refusal too, so the response status has to be
            // read to tell a refusal from success.
            if (response.GetStatus() != 0) {
                return;
            }
            break;
    }
    if (result != 0) {
        // A nonzero result is the cache's own code; it is translated here into a response status
        // and a text for the client.
        const uint8_t status = GetRecordErrorText(result, message);
        Refuse(response, status, message.GetText());
    }
}

// ------------------------------------------------------------ 67

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUnlockItemToZazizRequest(
    CNBRequest& request) {
    auto& unlock = static_cast<CNBRequestUnlockItemToZaziz&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The releases write the cache: never under this session's read lock.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        const int32_t kind = unlock.GetRecordType();
        const int32_t id = unlock.GetRecordId();
        if (cache == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
        } else if (kind == 0 && id == 0) {
            cache->ReleaseAllRecordLocksForUserSession(GetSessionID());
            cache->ReleaseProjectAdminLockForSession(GetSessionID());
        } else {
            cache->ReleaseRecordLock(id, kind, GetSessionID());
            if (kind == kItemKindLink) {
                bool empty = false;
                // Whether the link is empty, with no parent and no children, is read under the
                // read lock. The lock is dropped again before the deletion, which writes the
                // cache.
                if (CNimbraDbCache* locked = GetNimbraDbCache()) {
                    const CLink* link = locked->GetProjectLinkManager().FindLink(id);
                    empty = link != nullptr && !link->HasParent() &&
                            link->GetChildren().GetCount() == 0;
                }
                UnlockDbCache();
                if (empty) {
                    cache->DeleteLinkRecord(id);
                }
            } else if (IsLookupTableKind(kind)) {
                cache->ReleaseProjectAdminLockForSession(GetSessionID());
            }
        }
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleUnlockItemToZazizRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Tells the kinds whose unlock also releases the project admin lock. A new kind of that sort must
// be added here, or its unlock leaves the admin lock held.
bool CNBUserSession::IsLookupTableKind(int32_t kind) {
    static constexpr int32_t kKinds[] = {NBKindCode("comp"), NBKindCode("cudf"), NBKindCode("eddi"),
                                         NBKindCode("fres"), NBKindCode("prio"), NBKindCode("prod"),
                                         NBKindCode("reso"), NBKindCode("rpro"), NBKindCode("sevr"),
                                         NBKindCode("stat"), NBKindCode("type"), NBKindCode("usta"),
                                         NBKindCode("vrsn")};
    for (const int32_t code : kKinds) {
        if (code == kind) {
            return true;
        }
    }
    return false;
}

// Returns the cache's result code for the caller to translate. After a refusal it returns 0 and
// leaves the status in the response. In each case the cast checks that the object received really
// is of the kind the request claims, before anything is written.
int32_t CNBUserSession::SaveOtherItemToZaziz(CNBRequestSaveItemToZaziz& save, int32_t kind,
                                             CItemToZaziz* stored, CNBRequestResponse& response) {
    CItemToZaziz* item = save.m_item.GetOwned();
    CNimbraDbCache* cache = GetNimbraDbCache();
    CNBString message;
    switch (kind) {
        case kItemKindUser:
        case kItemKindCustomer: {
            auto* received = dynamic_cast<CUser*>(item);
            if (received == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            return SaveUserFromClient(save, kind, *received, static_cast<CUser*>(stored), response);
        }
        case kItemKindDefectFilter: {
            auto* filter = dynamic_cast<CFilter*>(item);
            if (filter == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            UnlockDbCache();
            return GetNimbraDbCacheWithoutLock()->SaveFilterRecord(*filter, GetSessionID(),
                                                                   nullptr);
        }
        case kItemKindSystem: {
            auto* config = dynamic_cast<CSystem*>(item);
            if (config == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            if (!config->Validate(message, 0, 0, 0)) {
                Refuse(response, 11, message.GetText());
                return 0;
            }
            UnlockDbCache();
            return GetNimbraDbCacheWithoutLock()->SaveTestConfigRecord(*config, GetSessionID(),
                                                                       nullptr);
        }
        case kItemKindTask: {
            auto* task = dynamic_cast<CTask*>(item);
            if (task == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            // Validation uses the cache's lookup data, so it has to run before the read lock is
            // dropped.
            if (!task->Validate(message, &cache->GetLookup(), 0, 0)) {
                Refuse(response, 11, message.GetText());
                return 0;
            }
            UnlockDbCache();
            return GetNimbraDbCacheWithoutLock()->SaveTask(*task, GetSessionID(), nullptr);
        }
        case kItemKindUserGroup: {
            auto* group = dynamic_cast<CUserGroup*>(item);
            if (group == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            // Must come before UnlockDbCache, since it copies from the stored group in the cache.
            // For a new group stored is null and the defaults are used.
            if (!HasSecurityRight(13)) {
                // Only the security pages change these, and they need the right.
                KeepProtectedGroupFields(*group, static_cast<const CUserGroup*>(stored));
            }
            UnlockDbCache();
            const int32_t result =
                GetNimbraDbCacheWithoutLock()->SaveUserGroupRecord(*group, GetSessionID(), nullptr);
            // The session's own group may have changed.
            SetUpSecurity();
            return result;
        }
        case kItemKindReport: {
            auto* report = dynamic_cast<CReport*>(item);
            if (report == nullptr) {
                Refuse(response, 11, kInvalidParametersText);
                return 0;
            }
            UnlockDbCache();
            return GetNimbraDbCacheWithoutLock()->SaveReport(*report, GetSessionID(), nullptr);
        }
        default:
            Refuse(response, 11, kInvalidParametersText);
            return 0;
    }
}

// Merges the received user into a copy of the stored one, restores the fields this session may not
// change, validates the outcome and stores it. The restoring steps must follow the read and
// precede Validate, so that the record checked is the one saved. It always returns 0, and failures
// are found in the response.
int32_t CNBUserSession::SaveUserFromClient(CNBRequestSaveItemToZaziz& save, int32_t kind,
                                           CUser& received, const CUser* stored,
                                           CNBRequestResponse& response) {
    // What came back is read over the stored record: a placeholder keeps
    // the stored password and the history stays the server's own.
    CNBReqBuffer wire;
    received.WriteMembersToReqBuffer(wire);
    // The buffer has just been written, so it is set back to the body before the members are read
    // from it.
    wire.RewindToBody();
    std::unique_ptr<CUser> user =
        stored != nullptr ? stored->CreateCopy() : std::make_unique<CUser>();
    if (!user->ReadMembersFromClient(wire)) {
        Refuse(response, 11, kInvalidParametersText);
        return 0;
    }
    NBKindRights rights{};
    KindRightsOf(kind, rights);
    if (stored != nullptr && !HasSecurityRight(rights.edit)) {
        // One's own record without the right: the rest of it only.
        KeepProtectedUserFields(*user, *stored);
    }
    // The client hides these fields without the rights; the server keeps
    // them so that a hand-made request cannot change them either.
    if (!HasSecurityRight(kRightEditUserGroup)) {
        // Without the right, an existing user keeps the stored group and a new one starts with
        // group id 0, whatever the client sent.
        user->SetGroupId(stored != nullptr ? stored->GetGroupId() : 0);
    }
    // A client without the right received this record with a blank login name and no old names.
    // Saving its version as it stands would erase both, so the stored values go back in.
    const bool keepLogin = stored != nullptr && WithholdsLoginOf(*stored);
    if (keepLogin) {
        KeepLoginFields(*user, *stored);
    }
    CNBString message;
    if (!user->Validate(message, 0, 0, 0)) {
        Refuse(response, 11, message.GetText());
        return 0;
    }
    // Stays false unless the client asked for the check; it becomes true only when no matching
    // session is found or there is no session manager.
    bool alone = false;
    if (save.m_bCheckOtherSessions) {
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        alone =
            manager == nullptr || manager->FindUserSessionUsingUserRecordID(
                                      user->GetRecordID(), m_nDatabaseId, true, true, true) == 0;
    }
    // A separate copy of the old state, so the comparison record does not depend on the cached
    // object while the new one is stored. It is null for a new user.
    std::unique_ptr<CUser> before = stored != nullptr ? stored->CreateCopy() : nullptr;
    const uint8_t status = StoreUserRecord(*user, before.get(),
                                           keepLogin || save.m_strFormerLoginName.IsEmpty()
                                               ? nullptr
                                               : save.m_strFormerLoginName.GetText(),
                                           alone, message);
    if (status != 0) {
        Refuse(response, status, message.GetText());
        return 0;
    }
    // The session holds state drawn from its own user record, which would be out of date after
    // this save.
    if (user->GetRecordID() == GetUserRecordID()) {
        RefreshOwnUserState();
    }
    return 0;
}
