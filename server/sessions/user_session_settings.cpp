// The session's view of its user's list-window settings, field security and
// project options, by list id (the record kind of the list); and the
// requests that serve the user's own settings and the project's e-mail
// templates and source-control configuration: column headings (21), the
// session's security lists (55), display settings (58), source control (59,
// 60), templates (96, 97, 129 to 132), the administration rights (149) and
// the bulk change's cancel (202).
#include "messages/bulk/bulk_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/scc/scc_messages.h"
#include "messages/session/session_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/bulk/bulk_change.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/serverdb/server_db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/web_workflow_edit.h"
#include "model/workflow/workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

CColumnAttributeList* CNBUserSession::GetColumnAttributeList(int32_t listKind) {
    return m_displaySettings.GetColumnAttributeList(listKind);
}

// CopyFrom takes the sent list over whole, while a web session merges it because of the missing
// widths. False also means that the list kind has no settings.
bool CNBUserSession::SetColumnAttributes(int32_t listKind, CColumnAttributeList& columns) {
    CColumnAttributeList* current = m_displaySettings.GetColumnAttributeList(listKind);
    if (current == nullptr) {
        return false;
    }
    // A web page sends the chosen columns without their widths.
    return IsWebSession() ? current->MergeFrom(columns) : current->CopyFrom(columns);
}

// A kind without window settings sorts ascending.
int16_t CNBUserSession::GetSortOrder(int32_t listKind) const {
    const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(listKind);
    return window != nullptr ? window->GetSortOrder() : kSortAscending;
}

void CNBUserSession::SetSortOrder(int32_t listKind, int16_t order) {
    m_displaySettings.SetSortOrder(listKind, order);
}

int32_t CNBUserSession::GetPrimarySortField(int32_t listKind) const {
    return m_displaySettings.GetPrimarySortField(listKind);
}

void CNBUserSession::SetPrimarySortField(int32_t listKind, int32_t field) {
    m_displaySettings.SetPrimarySortField(listKind, field);
}

int32_t CNBUserSession::GetSecondarySortField(int32_t listKind) const {
    return m_displaySettings.GetSecondarySortField(listKind);
}

void CNBUserSession::SetSecondarySortField(int32_t listKind, int32_t field) {
    m_displaySettings.SetSecondarySortField(listKind, field);
}

int32_t CNBUserSession::GetQuickLinks(int32_t listKind) const {
    const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(listKind);
    return window != nullptr ? window->GetQuickLinks() : 0;
}

void CNBUserSession::SetQuickLinks(int32_t listKind, int32_t value) {
    m_displaySettings.SetQuickLinks(listKind, value);
}

bool CNBUserSession::IsFieldHidden(int32_t field) const {
    return m_fieldSecurity.IsFieldHidden(field);
}

// The pointer leads into the cache, so it should be used before the cache lock is given up. It is
// null when the cache could not be had.
CNBDbOptions* CNBUserSession::GetProjectOptions() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr ? &cache->GetProjectOptions() : nullptr;
}

// Returns the column text limit from the project options, narrowed to 16 bits, or 0 without a
// cache.
int16_t CNBUserSession::GetProjectOptionValue() {
    const CNBDbOptions* options = GetProjectOptions();
    return options != nullptr ? static_cast<int16_t>(options->GetNumber(kOptColumnTextLimit)) : 0;
}

namespace {

constexpr int32_t kSettingsTemplatesRight = 120;
constexpr int32_t kSettingsSourceControlRight = 103;
constexpr int32_t kSettingsSourceControlLock = NBKindCode("scpp");
// This code names both the record lock of the template list and the object being edited, so the
// list requests (96) and the edit requests (129 to 132) meet on the same lock.
constexpr int32_t kSettingsTemplatesLock = NBKindCode("etmp");
constexpr uint8_t kSettingsLockedElsewhere = 'Y';

// The issue fields no list window shows as a column.
bool IsSettingsUnlistedColumn(int32_t key) {
    // The default columns of the SOAP list leave out the same keys, and 86 and 87 as well.
    return key >= 89 && key <= 92;
}

// Refused with status 5 unless the session holds the right.
bool RefusedWithoutSettingsRight(const CNBUserSession& session, CNBRequestResponse& response,
                                 int32_t right) {
    // True means the response already carries the refusal, so the caller returns it at once.
    if (session.HasSecurityRight(right)) {
        return false;
    }
    Refuse(response, 5, kInsufficientRightsText);
    return true;
}

}  // namespace

// Turns a nonzero result of a cache save into the status and text the client gets. Callers check
// for 0 first.
void CNBUserSession::RefuseWithRecordError(CNBRequestResponse& response, int32_t result) const {
    CNBString text;
    const uint8_t status = GetRecordErrorText(result, text);
    Refuse(response, status, text.GetText());
}

// ------------------------------------------------------------ 21

void CNBUserSession::FillColumnChoices(int32_t kind, CNBDropdownData& choices) {
    // The entry for field 0 comes first and is there even when the cache is not, so a column can
    // be set to unused.
    choices.InsertItem(-1, 0, "-- Not Used --");
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return;
    }
    const bool issues = kind == kItemKindDefect;
    const bool everyField = cache->GetDbOptions().GetFlag(kOptShowInactiveStates);
    const CWorkflow& workflow = cache->GetWorkflow();
    const CColumnAttributeList* shown = m_displaySettings.GetColumnAttributeList(kind);
    const int32_t count = m_lookup.GetFieldCount(kind);
    for (int32_t i = 1; i <= count; ++i) {
        CNBString name;
        int32_t key = 0;
        // An index without a field is skipped, so the choices can be fewer than count.
        if (!m_lookup.GetFieldByIndex(m_lookup.GetFieldDefinitions(), kind, i, name, key)) {
            continue;
        }
        if (issues && (m_fieldSecurity.IsFieldHidden(key) || IsSettingsUnlistedColumn(key))) {
            continue;
        }
        // Fields of deleted, inactive or unknown events are left out unless the option shows every
        // field. Link fields are exempt, and so is a field the window already shows: its entry
        // must stay in the choices for the page to present the current column.
        if (issues && !everyField && IsEventFieldKey(key) && !IsLinkFieldKey(key)) {
            const bool isShown = shown != nullptr && shown->ContainsColumn(key);
            const CEventDefinition* event = workflow.FindEventDefinition(FieldKeyOwner(key));
            const bool allowed = event != nullptr && !event->IsDeleted() && event->IsActive();
            if (!isShown && !allowed) {
                continue;
            }
        }
        choices.InsertItem(-1, key, name.GetText());
    }
}

// Gives the column editor the window's present columns and sorting together with the fields it may
// choose from. An unknown list kind leaves the window's values at their defaults and is not
// refused for that.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditColumnHeadingsRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditColumnHeadings&>(request);
    auto response = StartResponse<CNBRequestLoadEditColumnHeadingsResp>(request);
    try {
        const int32_t kind = load.m_nValue;
        response->m_nCommandMask = GetWebNavigationFlags();
        if (const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(kind)) {
            // The sort values are positions in the column list copied below, counted from 1, not
            // field ids; ApplyWebListWindowSettings writes them that way.
            response->m_nPrimarySortField = window->GetPrimarySortField();
            response->m_nSecondarySortField = window->GetSecondarySortField();
            response->m_nQuickLinks = window->GetQuickLinks();
            response->m_columns.CopyFrom(window->GetColumnAttributeList());
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            // Jumps to the handler below, which logs the busy server and answers with this status.
            throw NBRaisedStatus{106};
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_displayNames);
        FillColumnChoices(kind, response->m_fields);
        response->m_nKindRights = static_cast<int16_t>(GetKindPermissionMask(kind));
        if (kind == kItemKindDefect && IsWebSession()) {
            // The workflow belongs to the cache and the event list to the session's settings. Both
            // are only lent, so the response has to be finished while they still stand.
            response->Web().LendWorkflow(&cache->GetWorkflow());
            if (const CListWindowAttribute* window =
                    m_displaySettings.GetListWindowAttribute(kind)) {
                response->Web().EventIds().Lend(&window->GetEventList());
            }
        }
        FinishLentResponse(*response, "HandleLoadEditColumnHeadingsRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to get a column heading list because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditColumnHeadingsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 55

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetSessionSecurityListRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetSessionSecurityListResp>(request);
    try {
        // The answer starts out as a failure. Only a group that was found clears the status and
        // the flag, so a missing cache, user or group all end in the same reply without a branch
        // of their own.
        Refuse(*response, 17);
        response->SetFlag(kMsgFlagError, true);
        CNimbraDbCache* cache = GetNimbraDbCache();
        const CUser* user = GetCurrentUser();
        auto* group = cache != nullptr && user != nullptr
                          ? static_cast<CUserGroup*>(
                                cache->GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                          : nullptr;
        if (group != nullptr) {
            response->GetDeniedCommands().Lend(&group->GetDeniedCommands());
            // The denied global rights are computed into a new array, which the response must own;
            // the other three lists are the group's and are lent.
            auto denied = std::make_unique<CAdvDynamicArray>(4);
            m_security.GetDeniedGlobalUserRights(*denied);
            response->GetGlobalUserRights().Own(std::move(denied));
            response->GetFieldSecurity().Lend(&group->GetFieldSecurityList());
            response->GetDeniedEvents().Lend(&group->GetDeniedEvents());
            response->SetStatus(0);
            response->SetFlag(kMsgFlagError, false);
        }
        SetUpSecurity();
        // The group's lists are the cache's: written while the read lock holds.
        FinishLentResponse(*response, "HandleGetSessionSecurityListRequest");
    } catch (...) {
        LogHandlerException("HandleGetSessionSecurityListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 58

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveDisplaySettingsRequest(
    CNBRequest& request) {
    // Serves three cases: one list window, the windows of all list kinds, or the user's whole
    // settings when no record kind is given. The first two go window by window, the last as one
    // record.
    auto& save = static_cast<CNBRequestSaveDisplaySettings&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The save goes through the cache without the session's lock, so a lock still held from
        // earlier is given up first.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            return response;
        }
        const CUserDisplaySettings* sent = save.m_displaySettings.Get();
        // A request that carries neither a window nor settings keeps this 1 and is refused as a
        // record error.
        int32_t result = 1;
        if (save.m_nRecordKind != 0) {
            const bool ownCopyOnly = HasFlag(kFlagAddIn) || HasFlag(kFlagTarnwell);
            if (const CListWindowAttribute* window = save.m_listWindow.Get()) {
                if (ownCopyOnly) {
                    // For these sessions the window is copied into the session's own settings and
                    // nothing is stored. An unknown kind, or a copy that fails, counts as an
                    // error.
                    CListWindowAttribute* own =
                        m_displaySettings.GetListWindowAttribute(save.m_nRecordKind);
                    result = own != nullptr && window->CopyTo(*own) ? 0 : 1;
                } else {
                    result = cache->SaveListWindowAttributes(GetUserRecordID(), save.m_nRecordKind,
                                                             *window);
                }
            } else if (sent != nullptr) {
                for (int32_t kind : CUserDisplaySettings::kListKinds) {
                    const CListWindowAttribute* window = sent->GetListWindowAttribute(kind);
                    result = window != nullptr
                                 ? cache->SaveListWindowAttributes(GetUserRecordID(), kind, *window)
                                 : 1;
                }
            }
            // The session's settings are read again so that its later lists use what was stored.
            // The unlock after it makes sure the handler does not leave with the cache locked.
            if (!ownCopyOnly) {
                RefreshDisplaySettings();
                UnlockDbCache();
            }
        } else if (sent != nullptr) {
            // Only the user's own settings are stored, and a source-control
            // password sent back as the placeholder keeps the stored one.
            CUserDisplaySettings copy;
            sent->CopyTo(copy);
            // The record id is set to the session's user whatever the client sent, so a request
            // cannot address another user's settings.
            copy.SetRecordID(GetUserRecordID());
            // Starts from the password the session knows; AssignUnlessPlaceholder replaces it only
            // when the client sent a real one.
            CNBString password(m_displaySettings.GetSccPassword());
            password.AssignUnlessPlaceholder(sent->GetSccPassword());
            copy.SetSccPassword(password.GetText());
            result = cache->SaveUserDisplaySettings(copy, GetSessionID());
            ProcessChangeNotificationsForNonWebSession();
        }
        if (result != 0) {
            RefuseWithRecordError(*response, result);
        }
    } catch (...) {
        LogHandlerException("HandleSaveDisplaySettingsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 59 and 60

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveSCCIConfigurationDataRequest(
    CNBRequest& request) {
    // Stores the project's source-control paths and options together with the user's own
    // source-control texts in one cache call.
    auto& save = static_cast<CNBRequestSaveSCCIConfigurationData&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsSourceControlRight)) {
            return response;
        }
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            return response;
        }
        // Either part may be missing, but not both, and the user's settings are required.
        // Otherwise result stays 1 and the request is refused.
        SCCIProjectPathRecordList* paths = save.m_sccPaths.GetOwned();
        CNBSccSpecificDbOptions* options = save.m_sccOptions.GetOwned();
        const CUserDisplaySettings* settings = save.m_displaySettings.Get();
        int32_t result = 1;
        if (settings != nullptr && (paths != nullptr || options != nullptr)) {
            // The user's four source-control texts, as the cache reads them.
            CNBReqBuffer texts;
            // The order of the four texts is a contract with SaveSCCIConfiguration, which takes
            // them from the buffer: user name, password, project name, database path. Without the
            // rewind, reading would not begin at the first text.
            texts.WriteString(settings->GetSccUserName().GetText());
            texts.WriteString(settings->GetSccPassword().GetText());
            texts.WriteString(settings->GetSccProjectName().GetText());
            texts.WriteString(settings->GetSccDatabasePath().GetText());
            texts.RewindToBody();
            result = cache->SaveSCCIConfiguration(paths, options, texts, GetUserRecordID(),
                                                  GetSessionID());
        }
        // The session's settings are refreshed only when the save went through; change
        // notifications are processed in both cases.
        if (result == 0) {
            RefreshDisplaySettings();
            UnlockDbCache();
        }
        ProcessChangeNotificationsForNonWebSession();
        if (result != 0) {
            RefuseWithRecordError(*response, result);
        }
    } catch (...) {
        LogHandlerException("HandleSaveSCCIConfigurationDataRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Returns the source-control configuration, on request with the record lock that a later save
// needs. The lock is taken first and the values are read after it, so another holder of the lock
// cannot change them in between.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetSCCIConfigurationDataRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetSCCIConfigurationData&>(request);
    auto response = StartResponse<CNBRequestGetSCCIConfigurationDataResp>(request);
    // Declared outside the try block because giveBack is also called from the catch below.
    CNimbraDbCache* unlocked = nullptr;
    bool tookLock = false;
    // Without the settings the client never saves: a lock this request took
    // goes back.
    const auto giveBack = [&] {
        // Only a lock that is new with this request is released. One the session held before
        // belongs to an earlier request and stays.
        if (tookLock) {
            // The session's cache lock goes first, as the record lock is released through the
            // cache without it.
            UnlockDbCache();
            unlocked->ReleaseRecordLock(1, kSettingsSourceControlLock, GetSessionID());
        }
    };
    try {
        if (get.m_bLock) {
            if (RefusedWithoutSettingsRight(*this, *response, kSettingsSourceControlRight)) {
                return response;
            }
            UnlockDbCache();
            unlocked = GetNimbraDbCacheWithoutLock();
            std::unique_ptr<CRecordLock> holder;
            if (unlocked != nullptr) {
                // This must be asked before the lock is requested: afterwards the session would
                // hold it either way, and a new lock could not be told from an old one.
                const bool held =
                    unlocked->IsRecordLockedBy(1, kSettingsSourceControlLock, GetSessionID());
                if (unlocked->GetRecordLockForUserSession(1, kSettingsSourceControlLock,
                                                          GetUserRecordID(), GetSessionID(),
                                                          &holder)) {
                    tookLock = !held;
                } else if (holder != nullptr) {
                    // Someone else holds the lock. The client learns who, and still gets the
                    // settings below.
                    response->m_recordLock.Own(std::move(holder));
                }
            }
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        auto paths = std::make_unique<SCCIProjectPathRecordList>();
        // Filling a separate list keeps the response independent of the cache's own paths. Without
        // the cache or the paths there is nothing to edit, so the lock goes back.
        if (cache == nullptr || !cache->GetSCCIProjectPathsCopy(*paths)) {
            giveBack();
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        response->m_sccPaths.Own(std::move(paths));
        // The user's own source-control password goes as stored: the
        // client's source-control logon uses it.
        auto settings = std::make_unique<CUserDisplaySettings>();
        // The settings are read from the cache by user id, not taken from the session's
        // m_displaySettings.
        if (!cache->GetUserDisplaySettings(GetUserRecordID(), *settings)) {
            giveBack();
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        response->m_displaySettings.Own(std::move(settings));
        const CNBDbOptions& options = cache->GetProjectOptions();
        // Make creates the options inside the response, and the four project values are copied
        // into it.
        CNBSccSpecificDbOptions& scc = response->m_sccOptions.Make();
        scc.m_strCheckInCommentsTemplate = options.GetText(kOptSccCommentsTemplate);
        scc.m_bGetAllDirsAtOnce = options.GetFlag(kOptSccGetAllDirs);
        scc.m_bIncludeFixEventOption = options.GetFlag(kOptIncludeFixEvent);
        scc.m_nFixEventId = options.GetNumber(kOptFixEventId);
        FinishLentResponse(*response, "HandleGetSCCIConfigurationDataRequest");
    } catch (...) {
        giveBack();
        LogHandlerException("HandleGetSCCIConfigurationDataRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 96 and 97

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetEmailTemplatesListRequest(
    CNBRequest& request) {
    // Hands out the template list for editing, and only together with its record lock. When
    // another session holds the lock, the client gets the holder in place of the templates.
    auto response = StartResponse<CNBRequestGetEmailTemplateListResp>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        // On null the response is already refused, so it goes back as it is.
        CNimbraDbCache* unlocked = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (unlocked == nullptr) {
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        const bool locked = unlocked->GetRecordLockForUserSession(
            1, kSettingsTemplatesLock, GetUserRecordID(), GetSessionID(), &holder);
        // No lock and no holder means the lock could not be looked up at all, which is a failure
        // and not a busy list.
        if (!locked && holder == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        if (!locked) {
            response->SetLock(std::move(holder));
        }
        CServerDbOptions serverOptions;
        CHalvornServerDB* serverDb = GetServerDB();
        // Without a server database, or when its options cannot be read, the client is told that
        // MAPI is not used.
        response->SetUsesMAPI(serverDb != nullptr && serverDb->ReadServerDbOptions(serverOptions) &&
                              serverOptions.m_bMapiEnabled);
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (locked) {
            if (cache == nullptr) {
                // The lock was granted, but the templates cannot be sent. The client would never
                // save them, so the lock must not stay behind.
                unlocked->ReleaseRecordLock(1, kSettingsTemplatesLock, GetSessionID());
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            // The templates stay the cache's, so the response is finished before the cache lock is
            // given up.
            response->LendTemplates(&cache->GetEmailTemplates());
        }
        FinishLentResponse(*response, "HandleGetEmailTemplatesListRequest");
    } catch (...) {
        LogHandlerException("HandleGetEmailTemplatesListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEmailTemplateListRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveEmailTemplateList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        // The list is taken out of the request and lives until the end of this block; the save
        // only borrows it. A request without templates is invalid, which is different from one
        // that sends an empty list.
        std::unique_ptr<CEmailTemplateList> templates = save.ReleaseTemplates();
        if (templates == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        const int32_t result = cache->SaveEmailTemplates(templates.get(), GetSessionID());
        if (result != 0) {
            RefuseWithRecordError(*response, result);
            return response;
        }
        // Reached only after a successful save, since each failure above returns first.
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleSaveEmailTemplateListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 129 to 132

CEmailTemplateList* CNBUserSession::GetEditedEmailTemplates() {
    // Null until HandleLoadEditEmailTemplateRequest has started the editing with the same code and
    // id 0. The update and save requests answer null with status 7.
    return static_cast<CEmailTemplateList*>(GetCachedListFor(kSettingsTemplatesLock, 0));
}

// First step of the web editing: it starts the editing and returns one template with the choices
// its page needs. Later update requests change the edited list, the save request writes it to the
// cache, and the cancel request drops it.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditEmailTemplateRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditEmailTemplates&>(request);
    auto response = StartResponse<CNBRequestLoadEditEmailTemplatesResp>(request);
    try {
        response->m_nTemplateId = load.m_nTemplateId;
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        CNBDropdownData& choices = response->m_templates.Make();
        uint8_t status = 0;
        // Everything below works on the edited list, so this has to succeed first. If it fails
        // without a status of its own, 12 is sent.
        if (SetEditingObject(kSettingsTemplatesLock, 0, true, &status) == nullptr) {
            Refuse(*response, status != 0 ? status : 12, kDatabaseErrorText);
            return response;
        }
        CNBString holder;
        CHVDateTime since;
        // When someone else holds the lock, the answer carries just the lock text and no template.
        // The holder's text is encoded because it is shown in a page.
        if (!HoldsEditRecordLock() && GetEditRecordLockInfo(holder, since)) {
            response->m_nLocked = kSettingsLockedElsewhere;
            response->m_strLockText = holder;
            response->m_strLockText.EncodeHtmlChars();
            return response;
        }
        CEmailTemplateList* templates = GetEditedEmailTemplates();
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (templates == nullptr || cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        const CEmailTemplate* chosen = nullptr;
        // The id is a position in the edited list, counted from 1. -1 asks for a blank form, so no
        // template is lent and no group is preselected. With four templates, 1 to 4 are found,
        // while 0 and 5 get status 7.
        if (load.m_nTemplateId != -1) {
            chosen = load.m_nTemplateId >= 1 &&
                             static_cast<ArrayIndexT>(load.m_nTemplateId) <= templates->GetCount()
                         ? templates->GetFullTemplateAt(load.m_nTemplateId)
                         : nullptr;
            if (chosen == nullptr) {
                Refuse(*response, 7, kObjectNotFoundText);
                return response;
            }
            response->m_template.Lend(chosen);
        }
        m_lookup.FillItemListbox(response->m_groups, NBKindCode("ugrp"),
                                 chosen != nullptr ? &chosen->GetGroups() : nullptr, false, false);
        m_lookup.FillPlaceholderDropdown(kItemKindDefect, response->m_fields);
        const CUser* user = GetCurrentUser();
        // A session without a user is treated as group 0.
        templates->AppendToDropdown(user != nullptr ? user->GetGroupId() : 0, choices, false, true,
                                    true);
        // Must follow AppendToDropdown, because it rewrites the names that call put into the list.
        m_lookup.ReplaceLabelMacrosInDropdown(choices);
        response->m_bHasRight134 = HasSecurityRight(134);
        if (IsWebSession()) {
            response->m_bSpellingOff = cache->GetProjectOptions().GetFlag(kOptWebSpellCheckOff);
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        // The chosen template is lent from the edited list, so the response is finished before a
        // later request can change or delete it.
        FinishLentResponse(*response, "HandleLoadEditEmailTemplateRequest");
    } catch (const NBRaisedStatus& raised) {
        if (raised.status == 106) {
            LogBusyServer("Unable to load the email templates because the server was busy.");
        }
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditEmailTemplateRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Adds, changes or deletes one template in the list under edit. Nothing is stored here:
// HandleSaveEditEmailTemplateRequest writes the whole list later.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEmailTemplatesRequest(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateEmailTemplates&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        const CEmailTemplate* sent = update.m_template.Get();
        const int32_t position = update.m_nTemplatePosition;
        if (sent == nullptr && position == 0) {
            Refuse(*response, 2, kInvalidParametersText);
            return response;
        }
        CEmailTemplateList* templates = GetEditedEmailTemplates();
        if (templates == nullptr) {
            Refuse(*response, 7, kObjectNotFoundText);
            return response;
        }
        // A new template stays with this pointer until it is filled. If copying throws, it is
        // freed and the list never sees a half-filled entry.
        std::unique_ptr<CEmailTemplate> added;
        CEmailTemplate* target = nullptr;
        // -1 stands for a new template and 1 to the count for an existing one. Other positions
        // leave target null and are refused with 11.
        if (position == -1) {
            added = std::make_unique<CEmailTemplate>();
            target = added.get();
        } else if (position >= 1 && static_cast<ArrayIndexT>(position) <= templates->GetCount()) {
            target = templates->GetFullTemplateAt(position);
        }
        if (target == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if (update.m_bDelete) {
            if (added != nullptr) {
                // Never in the list: nothing is left to keep.
                added.reset();
                target = nullptr;
            } else {
                CItemWithDBRecordId* item = target;
                templates->DeleteItem(&item);
                // DeleteItem receives the address of the pointer, and target takes over what it
                // left there. When that is null, the copying below is skipped.
                target = static_cast<CEmailTemplate*>(item);
            }
        }
        // The texts, flags and groups are copied one by one, so the target stays the same object
        // in the list and keeps its record id.
        if (sent != nullptr && target != nullptr) {
            target->SetName(sent->GetName().GetText());
            target->SetForAllGroups(sent->IsForAllGroups());
            target->GetGroups().CopyFrom(sent->GetGroups());
            target->SetDescription(sent->GetDescription().GetText());
            target->SetSubject(sent->GetSubject().GetText());
            target->SetBody(sent->GetBody().GetText());
            target->SetOneMessageForAll(sent->IsOneMessageForAll());
            target->SetSendAsHTML(sent->IsSendAsHTML());
        }
        if (added != nullptr) {
            // The list takes over the new template here. After a delete added is null, and nothing
            // is appended.
            templates->AddItem(added.release());
        }
    } catch (...) {
        LogHandlerException("HandleUpdateEmailTemplatesRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditEmailTemplateRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        CEmailTemplateList* templates = GetEditedEmailTemplates();
        if (templates == nullptr) {
            Refuse(*response, 7, kObjectNotFoundText);
            return response;
        }
        // The session's lock is given up before the save, which works on the cache without it.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        // -1 stands for a missing cache as well as for that result from the save; both are
        // reported as a database error.
        const int32_t result =
            cache != nullptr ? cache->SaveEmailTemplates(templates, GetSessionID()) : -1;
        // The editing ends whether the save went through or not.
        SetEditingRecord(0, nullptr);
        // Must come after the save, which still reads templates. The pointer is not to be used
        // from here on.
        SetEditingObject(0, 0, false);
        if (result == -1) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        // Tested only after the editing has ended, so a refused save also leaves the session
        // without an open template list, and the client has to load it again.
        if (result != 0) {
            RefuseWithRecordError(*response, result);
            return response;
        }
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleSaveEditEmailTemplateRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditEmailTemplatesRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutSettingsRight(*this, *response, kSettingsTemplatesRight)) {
            return response;
        }
        // Ends the editing without a save, so the changes made by update requests are not stored.
        // It does not check that an editing is open.
        UnlockDbCache();
        SetEditingObject(0, 0, false);
    } catch (...) {
        LogHandlerException("HandleCancelEditEmailTemplatesRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 149

void CNBUserSession::FillDropdownFieldEditList(CWebDropdownFieldDefEditInfoList& list,
                                               const CNBFieldDefinitionList& definitions,
                                               const CWorkflow* workflow, int32_t owner, bool match,
                                               bool allOwners) {
    // Lists the active dropdown fields of one owner (match true), of everyone but that owner
    // (match false), or of all owners. Owner 0 stands for the issue itself, other owners for
    // events.
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
        if (definition == nullptr || definition->IsDeleted() || !definition->IsActive() ||
            definition->GetFieldType() != kFieldControlPopup) {
            continue;
        }
        const int32_t fieldOwner = definition->GetEntityRID();
        // For owner 0 and match false, an issue field compares as true and is skipped, while a
        // field of event 4 compares as false and is kept.
        if (!allOwners && (fieldOwner == owner) != match) {
            continue;
        }
        const int32_t fieldId = definition->GetFieldID();
        if (fieldOwner == 0) {
            // Of the issue's own fields only those with ids from 300 up are listed.
            if (fieldId < 300) {
                continue;
            }
            list.AddEntry(definition->GetShortName().GetText(), kWebDropdownKindIssueField, 0, 0,
                          definition->GetPosition());
            continue;
        }
        // Both ends of the range belong to it, so the two named fields are left out as well.
        if (fieldId >= kEventFieldBy && fieldId <= kEventFieldReleaseVersion) {
            continue;
        }
        // A field whose event is not found is still listed, with order 0.
        const CEventDefinition* event =
            workflow != nullptr ? workflow->FindEventDefinition(fieldOwner) : nullptr;
        list.AddEntry(definition->GetLongName().GetText(), kWebDropdownKindEventField, fieldOwner,
                      event != nullptr ? event->GetOrder() : 0, definition->GetPosition());
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetProjectAdminRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetProjectAdminAvail&>(request);
    auto response = StartResponse<CNBRequestGetProjectAdminAvailResp>(request);
    try {
        // GetProjectOptions may return null here, as the cache is checked only further down.
        response->m_nAdminRights = static_cast<int32_t>(GetConfigurationMask(GetProjectOptions()));
        response->m_nFeatureFlags = GetWebNavigationFlags();
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        // The two calls differ only in match, so each field that qualifies lands in exactly one of
        // the lists: issue fields in the first, event fields in the second.
        if (get.m_bIncludeDropdownFields) {
            const CNBFieldDefinitionList& definitions = cache->GetFieldDefinitions();
            FillDropdownFieldEditList(response->m_issueFields, definitions, &cache->GetWorkflow(),
                                      0, true, false);
            response->m_issueFields.SortByText();
            FillDropdownFieldEditList(response->m_eventFields, definitions, &cache->GetWorkflow(),
                                      0, false, false);
            response->m_eventFields.SortByOwner();
        }
        FinishLentResponse(*response, "HandleGetProjectAdminRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to get the project admin settings because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetProjectAdminRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 202

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditBulkFieldChanges(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Drops the bulk change the session was preparing. Resetting an empty pointer does
        // nothing, so a repeated cancel also succeeds.
        m_pBulkChange.reset();
    } catch (...) {
        LogHandlerException("HandleCancelEditBulkFieldChanges");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
