// What clients load about the project beside records: a SOAP client's
// session data (180), the parent values of relational fields over a set of
// issues (278), and the item lists of an event's drop-down field, edited
// under the project's 'eddi' lock (280, 281).

#include "common/log_hook.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/links/link_manager.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/user_session_mgr.h"

using namespace nb_user_session;

namespace {

// The lock is taken with record id 1 whichever field is asked for, so one session at a time edits
// event drop-down lists in the project.
constexpr int32_t kEventDropdownLock = NBKindCode("eddi");

}  // namespace

// Fills the members with copies that the message owns, so they don't depend on the cache
// afterwards. A lookup that can't be cloned is the one failure, and the caller answers it with
// 106; missing display settings or source control paths just leave their member unset.
bool CNBUserSession::FillClientSessionData(CNBSessionDataMembers& data, CNimbraDbCache& cache) {
    // A clone is needed because the assignment display is set below for one user, while the
    // cache's lookup serves other sessions too.
    std::unique_ptr<CNBLookup> lookup = cache.GetLookup().Clone();
    if (lookup == nullptr) {
        return false;
    }
    // The options go out in client form: their secrets as the placeholder.
    cache.GetDbOptions().Clone(data.m_options.Make());
    auto settings = std::make_unique<CUserDisplaySettings>();
    // Without stored settings the lookup keeps the display it was cloned with.
    if (cache.GetUserDisplaySettings(GetUserRecordID(), *settings)) {
        // The user's lookup shows a status with its assignment as the user
        // asked, unless the assignment is hidden from the user.
        lookup->SetShowAssignmentInState(settings->GetAssignmentInStatus(), &m_fieldSecurity);
        data.m_displaySettings.Own(std::move(settings));
    }
    // Handing the lookup over empties the local pointer, so its last change has to come before
    // this.
    data.m_lookup.Own(std::move(lookup));
    auto paths = std::make_unique<SCCIProjectPathRecordList>();
    if (cache.GetSCCIProjectPathsCopy(*paths)) {
        data.m_sccPaths.Own(std::move(paths));
    }
    return true;
}

// Takes the project's administrator lock if this session is the only one on the database, and
// returns whether it kept it. The count includes this session: 1 before and 1 after gives true,
// while 1 before and 2 after means someone logged on in between, so the lock is released and the
// result is false.
bool CNBUserSession::TakeAdminLockWhenAlone(CNimbraDbCache& cache) {
    // Counted again once taken, since another session may have logged on
    // in between.
    CNBUserSessionMgr* manager = GetUserSessionMgr();
    // Without a session manager nobody can be counted, which is treated as not being alone.
    if (manager == nullptr || manager->GetCountOfSessionsUsingDB(GetDatabaseID()) != 1) {
        return false;
    }
    cache.SetProjectAdminLock(GetSessionID(), GetUserRecordID());
    if (manager->GetCountOfSessionsUsingDB(GetDatabaseID()) == 1) {
        return true;
    }
    cache.ReleaseProjectAdminLockForSession(GetSessionID());
    return false;
}

// The entries are hidden in the index that the given manager holds, so the manager itself is
// changed and must not be one that others read unfiltered.
void CNBUserSession::PrepareLinkManager(CLinkManager& links) {
    HideRestrictedLinkedItems(const_cast<CLinkedItemInfoList&>(links.GetIndex()));
}

// ------------------------------------------------------------ 180

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRequestRetrieveSOAPInfo(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestSoapInfoResp>(request);
    try {
        // The security state comes before the parts that read it: the field security shapes the
        // lookup's assignment display, and m_security supplies the denied global rights.
        RefreshDisplaySettings();
        SetUpSecurity();
        response->m_nUserId = GetUserRecordID();
        CNimbraDbCache* cache = GetNimbraDbCache();
        // A missing cache and a lookup that can't be set up both count as a busy server and end in
        // the handler for raised statuses.
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        if (!FillClientSessionData(*response, *cache)) {
            throw NBRaisedStatus{106};
        }
        // The workflow is lent, not copied: it still belongs to the cache and may be read only
        // while the session holds its read lock.
        response->m_workflow.Lend(&cache->GetWorkflow());
        const CUser* user = GetCurrentUser();
        const auto* group =
            user != nullptr ? static_cast<const CUserGroup*>(
                                  cache->GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                            : nullptr;
        if (group != nullptr) {
            response->m_deniedCommands.Make(4).CopyFrom(group->GetDeniedCommands());
            m_security.GetDeniedGlobalUserRights(response->m_deniedGlobalRights.Make(4));
            // The group's list is cloned, so the message owns this part, unlike the workflow.
            response->m_fieldSecurity.Own(group->GetFieldSecurityList().Clone());
        }
        // This comes last because it writes the message out while the lent workflow is still under
        // the lock; a member set later would not be in the prepared buffer.
        FinishLentResponse(*response, "HandleRequestRetrieveSOAPInfo");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to retrieve soap info because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleRequestRetrieveSOAPInfo");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 278

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetRelationalParentFieldValues(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestRelationalParentFieldValues&>(request);
    auto response = StartResponse<CNBRequestRelationalParentFieldValuesResp>(request);
    try {
        // With no parent fields asked for, neither the cache nor the lookup is touched and the
        // client gets an empty list with status 0.
        if (get.m_parentFields.GetCount() > 0) {
            if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
                throw NBRaisedStatus{106};
            }
            // The client's ids: only issues the user's group may see, and
            // the issue this session edits, which may be new.
            CAdvDynamicArray visible(4);
            VisibleIssueIds(get.m_issueIds, visible);
            const CItemToZaziz* edited =
                GetEditingKind() == kItemKindDefect ? GetEditingRecord() : nullptr;
            // FindValue gives 0 for an id that is not in the list. The edited issue is added only
            // if the client asked for it and the visible list lacks it, so its values are not
            // counted twice.
            if (edited != nullptr && get.m_issueIds.FindValue(edited->GetRecordID()) != 0 &&
                visible.FindValue(edited->GetRecordID()) == 0) {
                visible.AppendItem(static_cast<uint32_t>(edited->GetRecordID()));
            }
            // The message carries the event definition as its last member.
            const int32_t result = CollectParentFieldValues(get.m_parentFields, visible,
                                                            get.m_nRecordType, get.m_nChildFieldId);
            // The lookup's borrowed lists are given back before the result is looked at, so a
            // failure does not leave them behind when it throws.
            m_lookup.ReleaseBorrowedLists();
            if (result != 0) {
                // The collector's result serves directly as the response status; asking with the
                // user kind, for example, ends in 11.
                throw NBRaisedStatus{static_cast<uint8_t>(result)};
            }
        }
        // The values were filled into the request's own entries, so the reply gets copies of
        // those. The list counts from 1, and an empty place is passed over.
        for (int32_t f = 1; f <= static_cast<int32_t>(get.m_parentFields.GetCount()); ++f) {
            if (const CParentFieldValue* entry = get.m_parentFields.GetAt(f)) {
                response->m_parentFields.Append(std::make_unique<CParentFieldValue>(*entry));
            }
        }
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetRelationalParentFieldValues");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 280, 281

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetEventDropdownFieldDefForItemListEdit(
    CNBRequest& request) {
    auto& get = static_cast<CNBReqGetEventDropdownFieldDefForItemListEdit&>(request);
    auto response = StartResponse<CNBReqGetEventDropdownFieldDefForItemListEditResp>(request);
    try {
        // The edit object is built under the cache's own read lock, and
        // taking the lock writes the cache: not under the session's.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        // The field is looked up before the lock is requested, so an unknown field ends in 6
        // without leaving a lock behind.
        std::unique_ptr<CNBFieldDefinitionEditObj> field =
            cache->BuildFieldDefinitionEditObjWithUsage(get.m_nEventDefinitionId, get.m_nFieldId,
                                                        false);
        if (field == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        // A failed call has two meanings. With a holder, another session has the lock, and its
        // record goes to the client with status 0; without one, taking the lock itself failed,
        // which is status 12.
        if (!cache->GetRecordLockForUserSession(1, kEventDropdownLock, GetUserRecordID(),
                                                GetSessionID(), &holder)) {
            if (holder == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            response->m_lock.Own(std::move(holder));
            AddResponseNotificationFlags(*response);
            return response;
        }
        // The edit object goes out only once the lock is held, so the client tells the two
        // successful replies apart by whether they carry m_field or m_lock.
        response->m_field.Own(std::move(field));
        // Alone on the project: the administrator lock keeps others out
        // until the lists are saved.
        response->m_bExclusive = TakeAdminLockWhenAlone(*cache);
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetEventDropdownFieldDefForItemListEdit");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Stores the item lists that the client edited. A success also gives up the administrator lock
// that the load may have taken; after a refused save that lock stays with the session, so the
// client can correct the lists and send them again.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEventDropdownFieldItemList(
    CNBRequest& request) {
    auto& save = static_cast<CNBReqSaveEventDropdownFieldDefItemList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The save takes the cache's write lock itself.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        // Only a field that the message itself owns is accepted; a request without one is refused
        // with 11 before the cache is changed.
        CNBFieldDefinitionEditObj* field = save.m_field.GetOwned();
        if (field == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CNBFieldDefinitionList definitions;
        // The list only borrows the field, which still belongs to the request. If it owned its
        // items, the field would be destroyed twice.
        definitions.m_bOwnsItems = false;
        definitions.AddItem(field);
        // The session id lets the cache check who holds the lock, so a save from another session
        // comes back with a code other than 0.
        const int32_t result = cache->SaveEventDropdownFieldItems(&definitions, GetSessionID());
        if (result != 0) {
            CNBString text;
            // The cache answers with a record-save code, which is no response status; this turns
            // it into one and fills in the text for the client.
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
        } else {
            cache->ReleaseProjectAdminLockForSession(GetSessionID());
        }
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveEventDropdownFieldItemList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
