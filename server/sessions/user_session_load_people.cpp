// Opening a user (11), security group (12), customer (14) or test
// configuration (34) for adding, editing or viewing: the record becomes the
// session's editing record and goes out with the pop-ups of its window, and
// the list-window settings a user's web page edits.

#include <cstdio>

#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "messages/rules/rule_messages.h"
#include "messages/users/user_messages.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/user_session_mgr.h"

using namespace nb_user_session;

namespace {

// Opens a person, security group or test configuration on request and fills the response with the
// record, its lock state and the lists its window needs. Each handler calls OpenRecordForEditing
// first, since the window flags and lock details describe the session's current editing record.
// That record stays with the session and is only lent to the response, which FinishLentResponse
// completes at the end. Web sessions get extra dropdowns and lists from the Fill methods, which
// rely on a lookup set up from the cache. Failures inside those steps travel as NBRaisedStatus and
// become refusals in the handler.
bool IsKnownLoadMode(uint8_t mode) {
    return mode == kLoadEditAdd || mode == kLoadEditEdit || mode == kLoadEditView ||
           mode == kLoadEditAddToo;
}

}  // namespace

// ------------------------------------------------------------ shared steps

CItemToZaziz* CNBUserSession::OpenRecordForEditing(int32_t kind, int32_t recordId, uint8_t mode,
                                                   std::unique_ptr<CItemToZaziz> fresh,
                                                   CNBRequestResponse& response) {
    // Checks the request and the session's rights, then makes the record the session's editing
    // record. Null means the response already holds a refusal, so callers add no error of their
    // own. fresh is used only when adding and is otherwise discarded.
    NBKindRights rights{};
    if (!KindRightsOf(kind, rights) || !IsKnownLoadMode(mode)) {
        Refuse(response, 11, kInvalidParametersText);
        return nullptr;
    }
    const bool person = kind == kItemKindUser || kind == kItemKindCustomer;
    bool allowed = false;
    switch (mode) {
        case kLoadEditAdd:
            allowed = HasSecurityRight(rights.add);
            break;
        case kLoadEditEdit:
            allowed = HasSecurityRight(rights.edit);
            break;
        case kLoadEditView:
            allowed = HasSecurityRight(rights.view);
            break;
        // Only kLoadEditAddToo gets here, as IsKnownLoadMode has turned away other values. Kinds
        // other than people still need the view right.
        default:
            // Opened without a rights check: one's own user record only.
            allowed = person ? recordId == GetUserRecordID() : HasSecurityRight(rights.view);
            break;
    }
    if (!allowed) {
        Refuse(response, 5, kInsufficientRightsText);
        return nullptr;
    }
    if (mode == kLoadEditAdd) {
        // The previous editing record is let go before the new one is installed. The new record
        // carries ID -1 until it has a real one, and code further down tests for that value.
        SetEditingRecord(0, nullptr);
        fresh->SetRecordID(-1);
        return SetEditingRecord(kind, std::move(fresh));
    }
    uint8_t status = 0;
    // Only edit mode passes true; viewing and kLoadEditAddToo open the record with false.
    CItemToZaziz* record = SetEditingRecord(kind, recordId, mode == kLoadEditEdit, &status);
    // A record that comes back with a nonzero status is refused as well. A missing record without
    // a status is reported as 6.
    if (record == nullptr || status != 0) {
        Refuse(response, status != 0 ? status : 6);
        return nullptr;
    }
    // Users and customers share one list: each kind opens only its own.
    if (person &&
        static_cast<const CUserBase*>(record)->IsCustomer() != (kind == kItemKindCustomer)) {
        // Clears the editing record, so that a person of the wrong kind does not stay open in the
        // session after the refusal.
        SetEditingRecord(0, nullptr);
        Refuse(response, 6);
        return nullptr;
    }
    return record;
}

// Must run after the record is opened, because the lock query is about the session's editing
// record. lockState and lockHolder are written only when a lock is reported; otherwise the
// response keeps its initial values.
int16_t CNBUserSession::GetItemWindowFlags(int32_t kind, uint8_t mode, uint8_t& lockState,
                                           CNBString& lockHolder) {
    CNBString holder;
    CHVDateTime lockTime;
    if (GetEditRecordLockInfo(holder, lockTime)) {
        lockState = kLoadEditLockedElsewhere;
        CNBString when;
        lockTime.FormatLocalDateTime(when, false, false);
        // The holder and the local lock time are joined into one text of the form "name (time)".
        lockHolder = holder;
        lockHolder.Append(" (");
        lockHolder.AppendString(when);
        lockHolder.Append(")");
    }
    int16_t flags = GetWebNavigationFlags();
    // A new record has no neighbours in the list. For others 0x10 marks a next record and 0x20 a
    // previous one, so a record in the middle of the selection adds 0x30 to the navigation flags.
    if (mode != kLoadEditAdd) {
        bool hasNext = false;
        bool hasPrevious = false;
        GetSelection(kind, hasNext, hasPrevious);
        flags = static_cast<int16_t>(flags | (hasNext ? 0x10 : 0) | (hasPrevious ? 0x20 : 0));
    }
    return flags;
}

// Works out whether the opened user has no session in this database, remembers it with the user's
// ID and returns it. The answer is sent to the client as m_bMayChangeLogon.
bool CNBUserSession::NoteOpenedUser(int32_t recordId, uint8_t mode) {
    switch (mode) {
        case kLoadEditAdd:
        case kLoadEditAddToo:
            m_bOpenUserNotLoggedOn = true;
            m_nOpenUserId = recordId;
            break;
        case kLoadEditEdit:
            // The session manager is asked only when a different user is opened. Opening user 7
            // for editing twice in a row keeps the first answer, while viewing in between resets
            // the ID to -1 and so forces a new check.
            if (recordId != m_nOpenUserId) {
                CNBUserSessionMgr* manager = GetUserSessionMgr();
                m_bOpenUserNotLoggedOn =
                    manager == nullptr || manager->FindUserSessionUsingUserRecordID(
                                              recordId, m_nDatabaseId, false, false, false) == 0;
                m_nOpenUserId = recordId;
            }
            break;
        default:
            m_bOpenUserNotLoggedOn = false;
            m_nOpenUserId = -1;
            break;
    }
    // The save of this user tells the cache whether it is logged on nowhere.
    MarkUserEdit(m_nOpenUserId > 0 ? m_nOpenUserId : 0);
    return m_bOpenUserNotLoggedOn;
}

// ------------------------------------------------------------ 11, 14

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditUserRequest(CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadEditUserResp>(request);
    LoadPerson(static_cast<CNBRequestLoadEditUser&>(request), *response, nullptr);
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditCustomerRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadEditCustomerResp>(request);
    // Passing the reported issues holder is also what makes LoadPerson treat the request as one
    // for a customer.
    LoadPerson(static_cast<CNBRequestLoadEditUser&>(request), *response,
               &response->m_reportedIssues);
    return response;
}

// Shared by the user and customer handlers. A null reported means a user; otherwise it receives
// the customer's table of reported issues.
void CNBUserSession::LoadPerson(CNBRequestLoadEditUser& load, CNBUserLoadResponse& response,
                                NBHeld<CNBRecordList>* reported) {
    const bool customer = reported != nullptr;
    const int32_t kind = customer ? kItemKindCustomer : kItemKindUser;
    const char* handler = customer ? "HandleLoadEditCustomerRequest" : "HandleLoadEditUserRequest";
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        auto fresh = std::make_unique<CUser>();
        fresh->SetCustomer(customer);
        // A new person starts as global only if it is a user and the session holds some global
        // user right; a new customer never does.
        fresh->SetGlobal(!customer && m_security.HasAnyGlobalUserRight());
        auto* user = static_cast<CUser*>(
            OpenRecordForEditing(kind, load.m_nRecordId, load.m_nMode, std::move(fresh), response));
        // The refusal is already in the response, so it only needs to be validated.
        if (user == nullptr) {
            response.Validate();
            return;
        }
        // The cache is fetched and checked again once the record is open, and not assumed to be
        // there still.
        cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        response.m_nItemWindowFlags =
            GetItemWindowFlags(kind, load.m_nMode, response.m_nLockState, response.m_strLockHolder);
        response.m_nLoggedOnUserId = GetUserRecordID();
        response.m_bHasGlobalUserRight = m_security.HasAnyGlobalUserRight();
        response.m_bHasRight134 = HasSecurityRight(134);
        response.m_bHasRight38 = HasSecurityRight(38);
        response.m_bHasRight122 = HasSecurityRight(122);
        // Uses the opened record's own ID and not the requested one, so adding passes -1.
        response.m_bMayChangeLogon = NoteOpenedUser(user->GetRecordID(), load.m_nMode);
        // Lent: the response writes the client form, never the password.
        response.m_user.Lend(user);
        const bool web = IsWebSession();
        // Customers need field labels on every client, users only on the web. The lookup set up
        // here also serves FillPersonWebPage, which does not set it up itself.
        if (web || customer) {
            if (!SetUpLookup()) {
                throw NBRaisedStatus{106};
            }
            BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
        }
        // A customer still being added has ID -1 and so cannot have reported issues yet.
        if (customer && load.m_nMode != kLoadEditAdd) {
            auto table = std::make_unique<CNBRecordList>();
            BuildReportedIssuesTable(*table, user->GetRecordID());
            reported->Own(std::move(table));
        }
        if (web) {
            FillPersonWebPage(load, *user, response);
        }
        // Comes last, once every field and table of the response is set.
        FinishLentResponse(response, handler);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(customer ? "Failed to load a customer because the server was busy."
                               : "Failed to load a user because the server was busy.");
        Refuse(response, raised.status);
        response.Validate();
    } catch (...) {
        LogHandlerException(handler);
        Refuse(response, 16, kProcessingErrorText);
        response.Validate();
    }
    UnlockDbCache();
}

// Adds what the web page of a person needs. The caller must have run SetUpLookup, as m_lookup is
// used straight away; a missing cache is thrown for LoadPerson to turn into a refusal.
void CNBUserSession::FillPersonWebPage(CNBRequestLoadEditUser& load, CUser& user,
                                       CNBUserLoadResponse& response) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        throw NBRaisedStatus{106};
    }
    const CNBDbOptions& options = cache->GetDbOptions();
    m_lookup.FillItemDropdown(kItemKindUserGroup, response.m_groups.Make(), user.GetGroupId(),
                              false, false, -1);
    CHVLookup::FillPhoneTypeDropdown(response.m_phoneTypes.Make());
    CHVLookup::FillMailTransportDropdown(response.m_mailTransports.Make());
    FillRuleManagerPage(response.m_notifyRuleChoices, kRuleSetCustomerNotify, &user);
    m_lookup.GetCannotMailReason(&user, user.GetRecordID() == GetUserRecordID(),
                                 options.GetFlag(kOptMailEnabled), response.m_strNoMailReason);
    response.m_bSpellCheckOff = options.GetFlag(kOptWebSpellCheckOff);
    if (load.m_bIncludeDisplayInfo) {
        // The person's group may not be found; the display settings are then filled without a
        // group restriction or group field security.
        const auto* group = static_cast<const CUserGroup*>(
            cache->GetUserGroupList().FindItemByRecordID(user.GetGroupId()));
        // A listKind of 0 asks for no particular list, so the first kind on offer is selected. The
        // call may change listKind, which is why SetId comes after it and reports the kind that
        // was actually chosen.
        int32_t listKind = load.m_bUseDefault ? 0 : load.m_nDisplayWindow;
        FillDisplaySettingsDropdowns(response.m_displayInfo, &user, listKind, listKind != 0, group,
                                     group != nullptr ? &group->GetFieldSecurityList() : nullptr);
        response.m_displayInfo.SetId(listKind);
    }
}

// ------------------------------------------------------------ 12

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditUserGroupRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditUserGroup&>(request);
    auto response = StartResponse<CNBRequestLoadEditUserGroupResp>(request);
    try {
        if (GetNimbraDbCache() == nullptr) {
            throw NBRaisedStatus{106};
        }
        // Adding starts from an empty CUserGroup; the other modes ignore it and open the stored
        // group.
        auto* group = static_cast<CUserGroup*>(
            OpenRecordForEditing(kItemKindUserGroup, load.m_nRecordId, load.m_nMode,
                                 std::make_unique<CUserGroup>(), *response));
        if (group != nullptr) {
            response->m_nItemWindowFlags =
                GetItemWindowFlags(kItemKindUserGroup, load.m_nMode, response->m_nLockState,
                                   response->m_strLockHolder);
            response->m_bHasRight134 = HasSecurityRight(134);
            response->m_group.Lend(group);
            if (IsWebSession()) {
                FillGroupWebPage(load, *group, *response);
            }
            FinishLentResponse(*response, "HandleLoadEditUserGroupRequest");
        } else {
            response->Validate();
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Failed to load a security group because the server was busy.");
        Refuse(*response, raised.status);
        response->Validate();
    } catch (...) {
        LogHandlerException("HandleLoadEditUserGroupRequest");
        Refuse(*response, 16, kProcessingErrorText);
        response->Validate();
    }
    // Success, refusal and both kinds of exception all meet here, so the unlock follows whichever
    // way the load ended.
    UnlockDbCache();
    return response;
}

// Adds the web page's lists for a group. The people lists are filled for anyone who could open the
// group, while commands, events and fields are sent only to a session with right 13.
void CNBUserSession::FillGroupWebPage(CNBRequestLoadEditUserGroup& load, const CUserGroup& group,
                                      CNBRequestLoadEditUserGroupResp& response) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    m_lookup.FillFilterDropdown(response.m_defaultFilters.Make(), GetUserRecordID(), false,
                                group.GetDefaultFilterId(), true);
    const int16_t order = m_displaySettings.GetNameOrder();
    // Names are collected in two sorted sets first, so that each listbox is filled in name order
    // and not in the order of the cache.
    CNBSortedItems members;
    CNBSortedItems others;
    CUserList& people = cache->GetUserList();
    for (ArrayIndexT i = 1; i <= people.GetCount(); ++i) {
        const CUser* person = people.GetUserAt(i);
        if (person == nullptr || person->IsDeleted()) {
            continue;
        }
        CNBString name;
        person->GetFullName(name, order);
        // A group being added has ID -1 and gets no members, even if some person carries group ID
        // -1. Inactive people are listed when they belong to the group but are not offered as new
        // members.
        if (group.GetRecordID() != -1 && person->GetGroupId() == group.GetRecordID()) {
            members.Add(person->GetRecordID(), name.GetText());
        } else if (person->IsActive()) {
            others.Add(person->GetRecordID(), name.GetText());
        }
    }
    response.m_members.Make().AddItemsSorted(members);
    response.m_nonMembers.Make().AddItemsSorted(others);
    if (HasSecurityRight(13)) {
        CNBListboxData& rights = response.m_commandRights.Make();
        const CAdvDynamicArray& denied = group.GetDeniedCommands();
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            CNBString name;
            // Numbers without a command name are skipped, so a row's position can differ from its
            // command number; the number itself is sent as the row's ID.
            if (!m_security.GetCommandName(number, name, &m_lookup)) {
                continue;
            }
            // The group stores what is denied, not what is granted: a command missing from that
            // array gives 0 from FindValue and is sent as 1.
            const bool granted = denied.FindValue(number) == 0;
            rights.InsertItem(-1, number, granted ? 1 : 0, name.GetText());
        }
        CNBListboxData& events = response.m_events.Make();
        // With no event list the events box is created but stays empty.
        if (const CEventDefinitionList* list = cache->GetWorkflow().GetEventList()) {
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                const auto* event = static_cast<const CEventDefinition*>(list->GetItemAt(i));
                // Inactive events are left out of the page, whatever the group denies.
                if (event == nullptr || !event->IsActive()) {
                    continue;
                }
                // Same sense as for commands: 1 for an allowed event and 0 for a denied one.
                events.InsertItem(-1, event->GetRecordID(),
                                  group.IsEventDenied(event->GetRecordID()) ? 0 : 1,
                                  event->GetName().GetText());
            }
        }
        m_lookup.FillFieldGroupDropdown(response.m_fieldGroups.Make(), &cache->GetWorkflow(),
                                        false);
        // Each field of the group with its access level in the group's security.
        CNBListboxData fields;
        // Only the fields of the requested field group go into this temporary box; the loop copies
        // them to the response and adds the access level to each.
        m_lookup.FillFieldGroupListbox(fields, load.m_nFieldGroup, &cache->GetWorkflow());
        CNBListboxData& levels = response.m_fields.Make();
        for (int32_t i = 1; i <= fields.GetCount(); ++i) {
            int32_t field = 0;
            CNBString name;
            if (fields.GetItem(i, &field, nullptr, &name)) {
                levels.InsertItem(
                    -1, field,
                    group.GetFieldSecurityList().GetAccessLevel(field, kFieldSecurityEdit),
                    name.GetText());
            }
        }
        CNBLookup::FillAccessLevelDropdown(response.m_accessLevels.Make());
    }
    // Labels and the spell check setting go out with or without right 13.
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
    response.m_bSpellCheckOff = cache->GetDbOptions().GetFlag(kOptWebSpellCheckOff);
}

// ------------------------------------------------------------ 34

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditSystemConfigRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditSystemConfig&>(request);
    auto response = StartResponse<CNBRequestLoadEditSystemConfigResp>(request);
    try {
        // The lookup is set up even before the record is opened, unlike in the person and group
        // handlers, and a failure ends in the same busy refusal as a missing cache.
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        auto* config = static_cast<CSystem*>(
            OpenRecordForEditing(kItemKindSystem, load.m_nRecordId, load.m_nMode,
                                 std::make_unique<CSystem>(), *response));
        if (config != nullptr) {
            response->m_nItemWindowFlags = GetItemWindowFlags(
                kItemKindSystem, load.m_nMode, response->m_nLockState, response->m_strLockHolder);
            // Set up again after opening, so that the labels below come from the cache's present
            // lists and not from those borrowed earlier.
            if (!SetUpLookup()) {
                throw NBRaisedStatus{106};
            }
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
            response->m_system.Lend(config);
            FinishLentResponse(*response, "HandleLoadEditSystemConfigRequest");
        } else {
            response->Validate();
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Failed to load a system config because the server was busy.");
        Refuse(*response, raised.status);
        response->Validate();
    } catch (...) {
        LogHandlerException("HandleLoadEditSystemConfigRequest");
        Refuse(*response, 16, kProcessingErrorText);
        response->Validate();
    }
    UnlockDbCache();
    return response;
}

// ------------------------------------------------------------ display settings

uint8_t CNBUserSession::FillDisplaySettingsDropdowns(CDisplaySettingsDispInfo& info, CUser* record,
                                                     int32_t& recordKind, bool selectGivenKind,
                                                     const CUserGroup* kindRestriction,
                                                     const CFieldSecurityList* recordSecurity) {
    // Fills the record type, filter, field and column choices for one person's list settings. It
    // returns 5 when it cannot fill them and 0 otherwise. recordKind goes in as the wanted kind
    // and comes out as the selected one.
    if (record == nullptr || !SetUpLookup()) {
        return 5;
    }
    // The session's field security is checked against the columns saved in the record's settings.
    // On failure the info is marked invalid and recordKind is left unchanged.
    if (!CNBLookup::ColumnsPassFieldSecurity(&m_fieldSecurity, &record->GetDisplaySettings(),
                                             IsWebSession())) {
        info.SetValid(false);
        return 5;
    }
    CNBDropdownData& kinds = info.GetRecordTypes();
    m_lookup.FillRecordTypeDropdown(kindRestriction, false, kinds, recordKind);
    // No record type on offer is not an error: the info is reset and recordKind becomes 0, so the
    // caller sees that nothing is selected.
    if (kinds.GetCount() == 0) {
        info.Reset();
        recordKind = 0;
        return 0;
    }
    // Positions start at 1. A wanted kind that is not on offer gives no valid index and falls back
    // to the first entry, whose ID then replaces recordKind.
    int32_t index = selectGivenKind ? kinds.FindIndexById(recordKind) : 1;
    if (index <= 0) {
        index = 1;
    }
    kinds.SetSelection(index);
    recordKind = kinds.GetItemId(index);
    // Only the issue list has a filter choice. For other kinds the box is emptied, so that filters
    // from an earlier fill do not remain.
    if (recordKind == kItemKindDefect) {
        m_lookup.FillFilterDropdown(info.GetFilters(), record->GetRecordID(), record->IsCustomer(),
                                    record->GetDisplaySettings().GetFilterID(kItemKindDefect),
                                    true);
    } else {
        info.GetFilters().RemoveAll();
    }
    // Takes two field securities: the session's own and the one given for the record, which may be
    // null when the person's group was not found.
    m_lookup.FillVisibleFieldDropdown(&m_fieldSecurity, recordSecurity, recordKind, true,
                                      info.GetFields());
    m_lookup.FillColumnDropdown(record, recordKind, info.GetColumns());
    return 0;
}
