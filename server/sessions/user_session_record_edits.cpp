// An item window's conversation with its session: load an issue into the
// editing slot (8), change the working copy of an issue (9) or of another
// record (15), and store it (17) through the path of its kind.

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/rules/filter_rule.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/user_session_mgr.h"

using namespace nb_user_session;

namespace {

// The command rights the issue window's bits stand for.
struct NBIssueRightBit {
    // The flag as the issue window reads it; GetIssueWindowRights ORs these together, so no two
    // rows may share a bit.
    int32_t bit;
    // The right number handed to HasSecurityRight when the bit is worked out.
    int32_t right;
};
// The bits do not run in the order of the rights: 0x4 stands for right 76, while 0x1 stands for
// 79. Bit 0x2000 is left out on purpose, because GetIssueWindowRights sets it under a further
// condition. A new row must keep clear of it.
constexpr NBIssueRightBit kIssueRightBits[] = {
    {0x1, 79},       {0x2, 80},      {0x4, 76},      {0x8, 77},      {0x10, 78},
    {0x20, 94},      {0x40, 95},     {0x80, 96},     {0x100, 97},    {0x200, 98},
    {0x400, 99},     {0x800, 100},   {0x1000, 101},  {0x4000, 102},  {0x8000, 131},
    {0x10000, 134},  {0x20000, 138}, {0x40000, 139}, {0x80000, 140}, {0x100000, 141},
    {0x200000, 142}, {0x400000, 2},
};

// The parent fields whose children a forced reset may clear.
constexpr int32_t kPopupFields[] = {43, 4, 5, 3, 24, 33, 11, 13};

// The page of a web user form that holds a list window's columns.
constexpr int16_t kWebListWindowPage = 8;

// Tells the fields kept in a reported-by record from those of the issue itself.
// HandleUpdateDefectRequest needs the difference because a stored issue can gain a new reported-by
// record, whose fields then follow the add rules.
bool IsReportedByField(int32_t field) {
    return (field >= 8 && field <= 13) || field == 54 || field == 58 || field == 64;
}

}  // namespace

// Starts from no rights and adds one bit for each right held, so a user with only rights 79 and 76
// gets 0x1 | 0x4 = 0x5.
int32_t CNBUserSession::GetIssueWindowRights() {
    int32_t rights = 0;
    for (const NBIssueRightBit& b : kIssueRightBits) {
        rights |= HasSecurityRight(b.right) ? b.bit : 0;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    // This bit needs a database option as well as right 109, which a table row cannot express.
    // Without a cache the option cannot be read, and the bit stays off while the others are still
    // returned.
    if (HasSecurityRight(109) && cache != nullptr &&
        cache->GetDbOptions().GetFlag(kOptWendmereEnabled)) {
        rights |= 0x2000;
    }
    return rights;
}

// ------------------------------------------------------------ 8

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditDefectRequest(
    CNBRequest& request) {
    // The cast is unchecked, so this handler may only be given requests of this type.
    auto& load = static_cast<CNBRequestLoadEditDefect&>(request);
    auto response = StartResponse<CNBRequestLoadEditDefectResp>(request);
    response->m_nUserId = GetUserRecordID();
    // Set before the try block so that the last handler below can still use it in its log text.
    const char* doing = load.m_nMode == kItemWindowAdd ? "Adding" : "Editing";
    try {
        // Adding asks for right 1, viewing for 2 and every other mode for 3, so a mode value not
        // known here falls under the edit right.
        const int32_t right = load.m_nMode == kItemWindowAdd    ? 1
                              : load.m_nMode == kItemWindowView ? 2
                                                                : 3;
        if (!HasSecurityRight(right)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CDefect* issue = nullptr;
        if (load.m_nMode == kItemWindowAdd) {
            issue = StartNewIssue();
        } else {
            issue = LoadIssueForEditing(load, *response);
        }
        // LoadIssueForEditing has already put its refusal into the response when it returns null,
        // so nothing is added here.
        if (issue == nullptr || response->GetStatus() != 0) {
            return response;
        }
        FillIssueWindow(load, *issue, *response);
        // Refused loads have returned by now, so only a response that FillIssueWindow has
        // completed gets this far.
        FinishLentResponse(*response, "HandledLoadEditDefectRequest");
    } catch (const NBRaisedStatus& raised) {
        // StartNewIssue and FillIssueWindow throw status 106 when the lookup or the cache cannot
        // be had. The status is passed to the client as raised, instead of ending as the general
        // error 16 below.
        LogBusyServer("Failed to load a defect because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s while %s defect number %d (record id %d).",
                    "HandleLoadEditDefectRequest", doing, 0, static_cast<int>(load.m_nRecordId));
        LogServerMessage(kLogError, text.GetText());
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Puts the stored issue into the session's editing slot and returns it from there. The caller gets
// a borrowed pointer, which is good only until the slot is set again. On failure it returns null
// with the refusal already in the response.
CDefect* CNBUserSession::LoadIssueForEditing(CNBRequestLoadEditDefect& load,
                                             CNBRequestLoadEditDefectResp& response) {
    // Remembers which object was in the slot so that a reopened window can be told from a fresh
    // load. It is only compared further down, never dereferenced, because SetEditingRecord may
    // have replaced the object by then.
    const CItemToZaziz* before = GetEditingKind() == kItemKindDefect ? GetEditingRecord() : nullptr;
    const bool edit = load.m_nMode == kItemWindowEdit;
    uint8_t status = 0;
    auto* issue =
        static_cast<CDefect*>(SetEditingRecord(kItemKindDefect, load.m_nRecordId, edit, &status));
    if (issue == nullptr) {
        // A null record with no status given is reported as 6.
        Refuse(response, status != 0 ? status : 6);
        return nullptr;
    }
    // The group's restriction holds for ids the client names.
    if (!IsIssueVisible(*issue)) {
        // The issue is in the slot by now. It has to be dropped before refusing, or a later update
        // request could still find it there and change it.
        SetEditingRecord(0, nullptr);
        Refuse(response, 5, kInsufficientRightsText);
        return nullptr;
    }
    // When the slot gave back the same object, its changed flag is left alone, so reopening the
    // window does not make pending custom values look unchanged.
    if (issue != before) {
        issue->SetCustomValuesChanged(false);
        if (edit && !issue->IsEditAllowed(&m_security, GetUserRecordID())) {
            SetEditingRecord(0, nullptr);
            Refuse(response, 5, kInsufficientRightsText);
            return nullptr;
        }
    }
    return issue;
}

// Builds an unsaved issue and hands it to the editing slot. The steps build on each other: the
// reported-by record must exist before the defaults are applied, and the remembered popup values
// go in last, over those defaults.
CDefect* CNBUserSession::StartNewIssue() {
    if (!SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    auto issue = std::make_unique<CDefect>();
    // Record id -1 marks the issue as new. The update handler then uses the add rules, and the
    // save asks for right 1 instead of 3 and does without an edit lock.
    issue->SetRecordID(-1);
    issue->SetCreationMethod(kDefectAddedByWindow);
    auto reportedBy = std::make_unique<CReportedByRecord>();
    // With id -1 here too, HandleUpdateDefectRequest checks the fields of this record under the
    // add rules.
    reportedBy->SetRecordID(-1);
    issue->AddReportedByRecord(std::move(reportedBy), true);
    issue->ApplyFieldDefaults(&m_lookup, GetUserRecordID(), false);
    // The defaults have just been written by the program, so the flag is reset to keep them from
    // counting as a change by the user.
    issue->SetCustomValuesChanged(false);
    RestorePopupValues(*issue);
    // The slot takes ownership, and the pointer returned is only borrowed from it.
    return static_cast<CDefect*>(SetEditingRecord(kItemKindDefect, std::move(issue)));
}

// Fills the response from three sources: the issue in the editing slot, the shared database cache
// and this session's own security and lookup data. It throws status 106 when cache or lookup is
// missing, which HandleLoadEditDefectRequest turns into a refusal.
void CNBUserSession::FillIssueWindow(CNBRequestLoadEditDefect& load, CDefect& issue,
                                     CNBRequestLoadEditDefectResp& response) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    CNBString holder;
    CHVDateTime lockTime;
    // A lock held by someone else does not stop the load. The window is told who holds it, and
    // further down it gets no list of denied events.
    const bool lockedByOther = GetEditRecordLockInfo(holder, lockTime);
    if (lockedByOther) {
        response.m_nLockState = kRecordLockedByOther;
        response.m_strLockHolder = holder;
    }
    response.m_nItemWindowFlags = GetWebNavigationFlags();
    // A new issue has no place in the selection yet, so it has no neighbours to report. For a
    // stored one with both neighbours the value is 0x10 | 0x20 = 0x30.
    if (load.m_nMode != kItemWindowAdd) {
        bool hasNext = false;
        bool hasPrevious = false;
        GetSelection(kItemKindDefect, hasNext, hasPrevious);
        // Beside the navigation flags, whose 0x10 and 0x20 mean other rights.
        response.m_anUnused[2] =
            static_cast<int16_t>((hasPrevious ? 0x10 : 0) | (hasNext ? 0x20 : 0));
    }
    response.m_workflow.Lend(&cache->GetWorkflow());
    // Right 142 alone does not show links; one of the rights 138 to 141 has to come with it.
    const bool anyLinkRight = HasSecurityRight(138) || HasSecurityRight(139) ||
                              HasSecurityRight(140) || HasSecurityRight(141);
    if (issue.GetRecordID() != -1 && HasSecurityRight(142) && anyLinkRight) {
        // No manager may come back for this issue. The response then carries none, but the link
        // definitions below are still lent.
        if (std::unique_ptr<CLinkManager> links =
                cache->GetProjectLinkManager().CreateManagerForItem(kItemKindDefect,
                                                                    issue.GetRecordID())) {
            // The manager was created for this response alone, so its list can be trimmed through
            // the const_cast without touching the cache. It must happen before Own takes the
            // manager away.
            HideRestrictedLinkedItems(const_cast<CLinkedItemInfoList&>(links->GetIndex()));
            response.m_linkManager.Own(std::move(links));
        }
        response.m_linkDefinitions.Lend(cache->GetLookup().GetLinkDefinitions());
    }
    // Denied events matter only where the user could add one, so a viewer or a user shut out by
    // another's lock gets no list.
    if (!lockedByOther && load.m_nMode != kItemWindowView) {
        response.m_deniedEvents.Lend(m_security.GetDeniedEvents());
    }
    response.m_defect.Lend(&issue);
    issue.GetFieldValueAsString(6, response.m_strStatusText, &m_lookup);
    auto& definitions = response.m_fieldDefinitions.Make();
    m_lookup.GetFieldDefinitionsOfOwner(definitions, kItemKindDefect, 0);
    // Zero or a negative number from the client means the first reported-by record; numbering
    // starts at 1.
    const int32_t reportedBy = load.m_nReportedBy > 0 ? load.m_nReportedBy : 1;
    FillIssuePopups(issue, reportedBy, response.m_popups, response.m_field12Values);
    BuildUserChooserLists(issue.GetNotifyList(), response.m_notifiedUsers.Make(),
                          response.m_usersToNotify.Make(), false);
    FillIssueEventList(response.m_eventHistory.Make(), issue);
    response.m_nIssueRights = GetIssueWindowRights();
    response.m_fieldSecurity.Lend(&m_fieldSecurity);
    const CNBDbOptions& options = cache->GetDbOptions();
    response.m_nMainPageCustomFields =
        static_cast<int16_t>(options.GetNumber(kOptCustomFieldsOnMain));
    response.m_bSpellingOff = options.GetFlag(kOptWebSpellCheckOff);
    // An issue that already has history keeps showing it after the option is turned off. Only with
    // the option off and no history events is the table left out.
    if (options.GetFlag(kOptLogHistory) || issue.GetHistoryEventCount() > 0) {
        BuildHistoryTable(response.m_history.Make(), issue, m_lookup);
    }
    // A view window cannot change a parent field, so it gets no relationship rows.
    if (load.m_nMode != kItemWindowView) {
        const bool add = load.m_nMode == kItemWindowAdd;
        CNBDropdownData& rows = response.m_relationshipData.Make();
        // Row -1 is not a relationship: its text, "1" or "0", tells the window whether children
        // are reset by force. It uses the same two options as HandleUpdateDefectRequest, so window
        // and server act alike.
        rows.InsertItem(
            -1, 0,
            options.GetFlag(add ? kOptAddForceRelNotSet : kOptEditForceRelNotSet) ? "1" : "0");
        PopulateRelationalDataDropdown(rows, m_lookup, false,
                                       add ? kFieldSecurityAdd : kFieldSecurityEdit,
                                       m_fieldSecurity, nullptr, kItemKindDefect, false);
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
}

// ------------------------------------------------------------ 9

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateDefectRequest(CNBRequest& request) {
    // Changes only the working copy in the editing slot. Nothing reaches the database until
    // HandleSaveEditRecordRequest is called, so a window can send its pages one after another.
    auto& update = static_cast<CNBRequestUpdateDefect&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto* issue = dynamic_cast<CDefect*>(GetEditingRecord());
        // The slot may have moved on to another record since the window was opened. An existing
        // issue must therefore match by id, while for a new one m_bExisting is off and the kind
        // alone decides.
        if (GetEditingKind() != kItemKindDefect || issue == nullptr ||
            (update.m_bExisting && issue->GetRecordID() != update.m_nRecordId)) {
            Refuse(*response, 7);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const CNBDbOptions& options = GetNimbraDbCache()->GetDbOptions();
        const bool isNew = issue->GetRecordID() == -1;
        // Stays null when forced resets are off, and that null is what skips the clearing step at
        // the end.
        std::unique_ptr<CDefect> before;
        if (options.GetFlag(isNew ? kOptAddForceRelNotSet : kOptEditForceRelNotSet)) {
            // The copy has to be taken before the first value is written, because
            // ClearInvalidChildFieldValues is given it as the state before this request.
            before = issue->CreateCopy();
        }
        // Runs before the loop, so a value the client does send for a field is written after this
        // step and wins.
        issue->AddUncheckedCheckBoxValues(update.m_nPage, &m_lookup,
                                          options.GetNumber(kOptCustomFieldsOnMain));
        const int32_t reportedBy = update.m_nOwner > 0 ? update.m_nOwner : 1;
        const CReportedByRecord* record = issue->GetReportedByRecord(reportedBy);
        // An absent record counts as new just like one with id -1. For a stored issue with a new
        // second reported-by record, field 9 is checked in add mode while field 4 stays in edit
        // mode.
        const bool newReportedBy = record == nullptr || record->GetRecordID() == -1;
        for (int32_t i = 1; i <= update.m_values.GetCount(); ++i) {
            int32_t field = 0;
            CNBString text;
            update.m_values.GetItem(i, &field, &text);
            const int16_t mode = isNew || (IsReportedByField(field) && newReportedBy)
                                     ? kFieldSecurityAdd
                                     : kFieldSecurityEdit;
            // A field the group may not change is left as it is, silently.
            if (m_fieldSecurity.GetAccessLevel(field, mode) != kFieldAccessReadWrite) {
                continue;
            }
            // Only field numbers above 300 are given the lookup; 300 itself is not.
            issue->SetFieldFromText(field, text.GetText(), reportedBy, 0,
                                    field > 300 ? &m_lookup : nullptr, false);
        }
        // Waits until all values are in. A request may name a child before its parent, and
        // clearing after each value would judge the child against a parent that is about to
        // change.
        if (before != nullptr) {
            CAdvDynamicArray cleared(4);
            for (const int32_t parent : kPopupFields) {
                issue->ClearInvalidChildFieldValues(parent, &m_lookup,
                                                    isNew ? kFieldSecurityAdd : kFieldSecurityEdit,
                                                    &m_fieldSecurity, true, before.get(), cleared);
            }
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to update a defect because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleUpdateDefectRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 15

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateRecordRequest(CNBRequest& request) {
    // Handles the kinds of record that send their values by import code instead of field number.
    // Users, filters and the remaining kinds are treated differently, and as with issues only the
    // working copy is changed.
    auto& update = static_cast<CNBRequestUpdateRecord&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CItemToZaziz* record = GetEditingRecord();
        const int32_t kind = update.m_nOwner;
        // The kind comes from the client and must agree with the slot, because the casts below
        // rely on it.
        if (record == nullptr || GetEditingKind() != kind ||
            (update.m_bExisting && record->GetRecordID() != update.m_nRecordId)) {
            Refuse(*response, 7);
            return response;
        }
        // Pages 2 and 3 of a user group need right 13 on top of whatever was needed to open the
        // record, so the check is made here for each request.
        if (kind == kItemKindUserGroup && (update.m_nPage == 2 || update.m_nPage == 3)) {
            if (!HasSecurityRight(13)) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
            // The denied events are rebuilt before the values of the page are applied to the
            // group.
            if (update.m_nPage == 2) {
                RebuildDeniedEventsForForm(static_cast<CUserGroup&>(*record));
            }
        }
        auto* user = dynamic_cast<CUser*>(record);
        // A filter takes no codes here, so clearing its page would only lose values.
        if (user == nullptr && kind != kItemKindDefectFilter) {
            // The page is cleared first so that a field the request leaves out ends up empty and
            // does not keep its former value. Users are spared this and keep what is not sent.
            record->ClearFieldGroup(update.m_nPage);
        }
        // The notify-rules page edits the rule the editor holds.
        CFilterRule* rule = user != nullptr ? m_webRuleEditor.GetEditedRuleObject() : nullptr;
        const bool global = HasSecurityRight(GetGlobalUserRightsMask() != 0 ? 0 : -1) ||
                            GetGlobalUserRightsMask() != 0;
        CNBString newPassword;
        CNBString confirmation;
        bool passwordSent = false;
        for (int32_t i = 1; i <= update.m_values.GetCount(); ++i) {
            int32_t code = 0;
            CNBString text;
            update.m_values.GetItem(i, &code, &text);
            // The codes arrive in the opposite byte order to the one NBKindCode compares with. An
            // incoming 0x52444441 becomes 0x41444452, and without the swap none of the tests below
            // would match.
            uint32_t swapped = static_cast<uint32_t>(code);
            SwapBytes32(swapped);
            const int32_t field = static_cast<int32_t>(swapped);
            if (kind == kItemKindDefectFilter) {
                continue;
            }
            // The rule gets the value first, and the user handling below still runs for the same
            // code.
            if (rule != nullptr) {
                rule->SetFieldFromImportCode(field, text.GetText());
            }
            if (user != nullptr) {
                const bool accountField =
                    field == NBKindCode("ADDR") || field == NBKindCode("PWRD") ||
                    field == NBKindCode("PWD2") || field == NBKindCode("UNAM");
                // These fields are skipped silently unless the user is global, has no LDAP server,
                // and the session has the global user rights. The rest of the page is still
                // applied.
                if (accountField &&
                    (!user->IsGlobal() || user->GetLdapServerId() != 0 || !global)) {
                    continue;
                }
                // The password and its confirmation are held back until the loop is done, since
                // they can arrive in either order and have to be compared with each other.
                if (field == NBKindCode("PWRD")) {
                    newPassword = text;
                    passwordSent = true;
                    continue;
                }
                if (field == NBKindCode("PWD2")) {
                    confirmation = text;
                    continue;
                }
                // Result 4 means the notes text is too long. The refusal goes into the response,
                // and the remaining values are still applied.
                if (user->SetFieldFromImportCode(field, text) == 4) {
                    CNBString message;
                    message.Format(100, "The maximum length for the Notes field is %d.", 4000);
                    Refuse(*response, 16, message.GetText());
                }
                continue;
            }
            record->SetFieldFromImportCode(field, text);
        }
        if (user != nullptr) {
            // Page 8 of a web user form: the user's list-window columns.
            if (update.m_nPage == kWebListWindowPage && IsWebSession()) {
                ApplyWebListWindowSettings(user->GetDisplaySettings(), update.m_values);
            }
            // A user who is not global has neither login name nor password here, whichever page
            // was sent.
            if (!user->IsGlobal()) {
                user->SetLoginName("");
                // An empty password is still a password sent, which is why a flag is tested and
                // not the text. For a user with an LDAP server the loop has skipped the field, so
                // the flag is off and this branch is not taken.
                user->SetPassword("");
            } else if (passwordSent && update.m_nPage == 1 && global) {
                CNBString message;
                if (user->GetPassword().CheckPasswordConfirmation(newPassword, confirmation,
                                                                  &message)) {
                    // Starts from a copy of the current password, so that this one stands when the
                    // client only sent the placeholder back.
                    CNBString password(user->GetPassword());
                    password.AssignUnlessPlaceholder(newPassword);
                    user->SetPassword(password.GetText());
                } else {
                    Refuse(*response, 23, message.GetText());
                }
            }
        }
    } catch (...) {
        LogHandlerException("HandleUpdateRecordRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 17

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditRecordRequest(
    CNBRequest& request) {
    // Sends the record in the slot to the save path of its kind. The paths report failure through
    // the status of the response, and that status decides whether the slot is emptied.
    auto& save = static_cast<CNBRequestSaveEditRecord&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // An unchanged record skips all checks and the store. The status stays 0, so the slot is
        // released just as after a successful save.
        if (GetHasEditRecordChanged()) {
            switch (save.m_nRecordType) {
                case kItemKindUser:
                case kItemKindCustomer:
                    SaveEditedUser(save, *response);
                    break;
                case kItemKindDefect:
                    SaveEditedIssue(save, *response);
                    break;
                case kItemKindReport:
                case kItemKindUserGroup:
                case kItemKindDefectFilter:
                case kItemKindSystem:
                case kItemKindTask:
                    SaveEditedRecord(save, *response);
                    break;
                default:
                    Refuse(*response, 6);
                    break;
            }
        }
        // After a refusal the working copy stays in the slot, so the user can correct the fields
        // and save again without losing the edit.
        if (response->GetStatus() == 0) {
            SetEditingRecord(0, nullptr);
            if (IsWebSession()) {
                // The cache lock is released before the notifications are processed. When nothing
                // had changed, no save path has run that could have released it earlier.
                UnlockDbCache();
                ProcessChangeNotificationsForWebSession();
            }
        }
    } catch (...) {
        LogHandlerException("HandleSaveEditRecordRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// The common gate of the three save paths. It confirms that the slot still holds the record the
// client means and that the session may write it, and puts status 7 into the response otherwise.
bool CNBUserSession::PassesEditedRecordChecks(CNBRequestSaveEditRecord& save, int32_t kind,
                                              CNBRequestResponse& response) {
    const CItemToZaziz* record = GetEditingRecord();
    // Users and customers are accepted for each other, as both are saved through SaveEditedUser,
    // which works out from the record itself which of the two it has.
    const bool kindMatches = GetEditingKind() == kind ||
                             (kind == kItemKindCustomer && GetEditingKind() == kItemKindUser) ||
                             (kind == kItemKindUser && GetEditingKind() == kItemKindCustomer);
    // An object still being edited inside the record blocks the save, so GetEditingObject must be
    // null. A stored record also needs its edit lock to be held; one with id -1 is not in the
    // database yet and has nothing to lock.
    if (!kindMatches || GetEditingObject() != nullptr || record == nullptr ||
        record->GetRecordID() != save.m_nRecordId ||
        (record->GetRecordID() != -1 && !HoldsEditRecordLock())) {
        Refuse(response, 7);
        return false;
    }
    return true;
}

void CNBUserSession::SaveEditedIssue(CNBRequestSaveEditRecord& save, CNBRequestResponse& response) {
    // Read outside the try block so that the last handler can log the defect number. The cast is
    // confirmed only by PassesEditedRecordChecks, which must therefore come first.
    auto* issue = static_cast<CDefect*>(GetEditingRecord());
    try {
        if (!PassesEditedRecordChecks(save, kItemKindDefect, response)) {
            return;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        // The events added while editing go back in their order over the
        // initial state, and the workflow sets state and assignment again.
        const CDefectWorkflow& workflow = cache->GetWorkflow();
        std::vector<std::unique_ptr<CDefectEvent>> added;
        CDefectEventList& events = issue->GetEventList();
        // Runs from the end because removing event i moves only the ones behind it. With one
        // stored event followed by new A and new B, B is taken at 3 and A at 2; inserting each at
        // the front gives A, B again.
        for (int32_t i = static_cast<int32_t>(events.GetCount()); i >= 1; --i) {
            auto* event = static_cast<CDefectEvent*>(events.GetEventAt(i));
            if (event != nullptr && event->GetRecordID() == -1) {
                // The event is cloned before RemoveEvent, so the copy does not depend on what the
                // list does with its own object.
                added.insert(added.begin(),
                             std::unique_ptr<CDefectEvent>(
                                 static_cast<CDefectEvent*>(event->Clone().release())));
                issue->RemoveEvent(i);
            }
        }
        issue->SetInitialState(&workflow);
        for (std::unique_ptr<CDefectEvent>& event : added) {
            issue->AddEvent(std::move(event), false, &workflow);
        }
        issue->UpdateStateFromEvents(&workflow);
        issue->CopyFirstReportedByFields();
        // Fixed before the save, so the choice of right and the decision to remember popup values
        // do not depend on the id the record has afterwards.
        const bool isNew = issue->GetRecordID() == -1;
        // The right is asked for again at this point because an issue can get into the slot
        // through a view window, which needs only right 2.
        if (!HasSecurityRight(isNew ? 1 : 3)) {
            Refuse(response, 5, kInsufficientRightsText);
            return;
        }
        issue->CheckNumericCustomValues(0, &m_lookup);
        CNBString message;
        if (!CheckRequiredDateFields(*issue, message)) {
            Refuse(response, 23, message.GetText());
            return;
        }
        CAdvDynamicArray missing(4);
        // False means that at least one required field is empty; the array then holds their keys,
        // which BuildMissingFieldsText turns into text.
        if (!issue->ListMissingRequiredFields(&m_lookup, missing)) {
            BuildMissingFieldsText(*issue, missing, message);
            Refuse(response, 23, message.GetText());
            return;
        }
        // The signature is judged by the status and not by the pointer: any status but 0 stops the
        // save.
        uint8_t status = 0;
        std::unique_ptr<CElectronicSignature> signature = ValidateElectronicSignature(
            save.m_signature.Get(),
            "User %s tried to save a defect with an invalid electronic signature.", status);
        if (status != 0) {
            Refuse(response, status, kProcessingErrorText);
            return;
        }
        issue->SetElectronicSignature(std::move(signature));
        // Popup values are remembered only for an added issue, only when the user's settings ask
        // for it, and further down only once the save has succeeded.
        const bool remember =
            isNew && m_displaySettings.GetAfterAdd() == CUserDisplaySettings::kAfterAddKeepPopups;
        // The save runs without this session's cache lock and fetches the cache anew. The cache
        // pointer and the workflow reference above were obtained under the lock and must not be
        // used from here on.
        UnlockDbCache();
        const int32_t result = GetNimbraDbCacheWithoutLock()->SaveDefectRecord(
            *issue, GetUserRecordID(), GetSessionID(), nullptr);
        if (result != 0) {
            const uint8_t failure = GetRecordErrorText(result, message);
            Refuse(response, failure, message.GetText());
        } else if (remember) {
            SavePopupValues(*issue);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to add a defect event because the server was busy.");
        Refuse(response, raised.status);
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s while %s defect number %d (record id %d).",
                    "HandleSaveEditDefectRequest", "Saving",
                    issue != nullptr ? static_cast<int>(issue->GetDefectNum()) : 0,
                    static_cast<int>(save.m_nRecordId));
        LogServerMessage(kLogError, text.GetText());
        Refuse(response, 16, kProcessingErrorText);
    }
}

// Builds one text with the label of each missing field, in the order of the array. For a later
// reported-by record it adds who found it and when, or failing that the number of the record.
void CNBUserSession::BuildMissingFieldsText(const CDefect& issue, const CAdvDynamicArray& missing,
                                            CNBString& message) {
    message.Allocate(512);
    message = "The following field(s) are required:";
    for (ArrayIndexT i = 1; i <= missing.GetCount(); ++i) {
        // One number carries two: the low 16 bits are the field, the bits above them the
        // reported-by record. Key 131081 is 0x20009, so it means field 9 of record 2.
        const int32_t key = missing.GetValue(i);
        // Reported-by fields of a later record say which record they are in.
        const int32_t field = key & 0xFFFF;
        const int32_t record = key >> 16;
        CNBString label;
        m_lookup.GetFieldLabelText(field, label);
        message += " <BR> ";
        message += label.GetText();
        // With record 0 or 1, or when the issue has only one reported-by record, the label alone
        // is clear enough.
        if (record > 1 && issue.GetReportedByCount() > 1) {
            const CReportedByRecord* reported = issue.GetReportedByRecord(record);
            CNBString who;
            // The hidden test comes first, so the name is not even looked up for a group that may
            // not see field 9. The name is also left out when the record or the user cannot be
            // found.
            const bool showWho = !m_fieldSecurity.IsFieldHidden(9) && reported != nullptr &&
                                 m_lookup.GetUserName(who, reported->GetFoundByID());
            CNBString when;
            // The date follows the same pattern with field 8, and an unset date counts as nothing
            // to show.
            const bool showWhen = !m_fieldSecurity.IsFieldHidden(8) && reported != nullptr &&
                                  reported->GetDateFound().IsSet();
            if (showWhen) {
                reported->GetDateFound().FormatForDisplay(when, true, false, false, false, false);
            }
            if (showWho || showWhen) {
                message += " (in found by ";
                if (showWho) {
                    message += who.GetText();
                }
                if (showWhen) {
                    message += " on ";
                    message += when.GetText();
                }
                message += ")";
            } else {
                // With neither name nor date to show, the position identifies the record, as in
                // "record #2".
                CNBString number;
                number.Format(20, " (in found by record #%d)", static_cast<int>(record));
                message += number.GetText();
            }
        }
    }
}

void CNBUserSession::SaveEditedUser(CNBRequestSaveEditRecord& save, CNBRequestResponse& response) {
    // The marker lasts for one user save, whatever its outcome.
    struct SClearMarker {
        // The object is declared outside the try block, so its destructor runs on each early
        // return and after the handlers. The marker is therefore still set when it is read further
        // down.
        CNBUserSession& session;
        ~SClearMarker() { session.MarkUserEdit(0); }
    } clearMarker{*this};
    try {
        if (!PassesEditedRecordChecks(save, save.m_nRecordType, response)) {
            return;
        }
        auto* user = static_cast<CUser*>(GetEditingRecord());
        const bool isNew = user->GetRecordID() == -1;
        // The right depends on the record and not on the kind the client names: 56 adds and 58
        // edits a customer, 5 adds and 7 edits another user.
        const int32_t right = user->IsCustomer() ? (isNew ? 56 : 58) : (isNew ? 5 : 7);
        // One's own record needs no right to edit users; what it may not
        // change is kept from the stored record.
        const bool own = user->GetRecordID() == GetUserRecordID();
        if (!HasSecurityRight(right) && !own) {
            Refuse(response, 5, kInsufficientRightsText);
            return;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        // Null for a new user, and also when the stored record is not found. The steps that
        // compare with the former state are then skipped.
        const auto* stored = isNew ? nullptr
                                   : static_cast<const CUser*>(
                                         FindRecordOfKind(save.m_nRecordType, user->GetRecordID()));
        // Reached without the right only for one's own record. The protected fields are put back
        // before validation, so the check sees the values that will be stored.
        if (stored != nullptr && !HasSecurityRight(right)) {
            KeepProtectedUserFields(*user, *stored);
        }
        CNBString message;
        if (!user->Validate(message, 0, 0, 0)) {
            Refuse(response, 11, message.GetText());
            return;
        }
        // Stays empty unless a global user's login name differs from the stored one.
        // StoreUserRecord gets null in that case, which tells it apart from a real rename.
        CNBString former;
        if (stored != nullptr && user->IsGlobal() &&
            stored->GetLoginName().CompareString(user->GetLoginName(), true) != 0) {
            former = stored->GetLoginName();
        }
        if (!user->IsGlobal()) {
            user->SetLoginName("");
            user->SetPassword("");
        }
        // Whether the user is logged on nowhere is told only for the user the
        // edit marker names.
        bool alone = false;
        CNBUserSessionMgr* manager = GetUserSessionMgr();
        // The marker must name this very user; one left for another record does not count, and the
        // flag then stays false.
        if (manager != nullptr && m_bUserEditMarked && m_nUserEditMarkId == user->GetRecordID()) {
            alone = manager->FindUserSessionUsingUserRecordID(user->GetRecordID(), m_nDatabaseId,
                                                              true, true, true) == 0;
        }
        // A copy is made because the stored record belongs to someone else, and its former values
        // must outlast the store.
        std::unique_ptr<CUser> before = stored != nullptr ? stored->CreateCopy() : nullptr;
        const uint8_t status = StoreUserRecord(
            *user, before.get(), former.IsEmpty() ? nullptr : former.GetText(), alone, message);
        if (status != 0) {
            Refuse(response, status, message.GetText());
        } else if (user->GetRecordID() == GetUserRecordID()) {
            // The user has saved their own record, so what this session keeps about its user is
            // brought up to date at once.
            RefreshOwnUserState();
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to save a user record because the server was busy.");
        Refuse(response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveEditUserRecordRequest");
        Refuse(response, 16, kProcessingErrorText);
    }
}

void CNBUserSession::SaveEditedRecord(CNBRequestSaveEditRecord& save,
                                      CNBRequestResponse& response) {
    const int32_t kind = save.m_nRecordType;
    // Used only for the log, so that an unexpected exception names the path it came from. Any kind
    // not listed counts as a task.
    const char* handler = kind == kItemKindReport      ? "HandleSaveEditReportRecordRequest"
                          : kind == kItemKindUserGroup ? "HandleSaveEditUserGroupRecordRequest"
                          : kind == kItemKindDefectFilter
                              ? "HandleSaveEditDefectFilterRecordRequest"
                          : kind == kItemKindSystem ? "HandleSaveEditSystemConfigRecordRequest"
                                                    : "HandleSaveEditToDoRecordRequest";
    try {
        if (kind == kItemKindReport) {
            // This comes before PassesEditedRecordChecks, so the type of the record is not
            // confirmed yet and a checked cast is needed.
            auto* report = dynamic_cast<CReport*>(GetEditingRecord());
            if (report == nullptr) {
                Refuse(response, 7);
                return;
            }
            // Only reports need the lookup here, as they are prepared before they are stored.
            if (!SetUpLookup()) {
                throw NBRaisedStatus{106};
            }
            if (!PrepareReportForSave(*report, response)) {
                return;
            }
        }
        if (!PassesEditedRecordChecks(save, kind, response)) {
            return;
        }
        // From here on the kind is known to match the slot, which the static casts in the switch
        // depend on.
        CItemToZaziz* record = GetEditingRecord();
        // A filter editor saves a new filter with right 18 and a stored one
        // with either of its two edit rights, whoever owns it.
        const bool allowed = kind != kItemKindDefectFilter ? MayEditRecord(kind, *record)
                             : record->GetRecordID() == -1
                                 ? HasSecurityRight(18)
                                 : HasSecurityRight(20) || HasSecurityRight(84);
        if (!allowed) {
            Refuse(response, 5, kInsufficientRightsText);
            return;
        }
        // As with issues, the lock is given up first and the save goes through a cache pointer
        // fetched without it.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            return;
        }
        int32_t result = 0;
        switch (kind) {
            case kItemKindReport:
                result = cache->SaveReport(static_cast<const CReport&>(*record), GetSessionID(),
                                           nullptr);
                break;
            case kItemKindUserGroup:
                result = cache->SaveUserGroupRecord(static_cast<const CUserGroup&>(*record),
                                                    GetSessionID(), nullptr);
                // The group just saved may be the one this user belongs to, so the session's
                // security is set up again. This happens whatever the result of the save.
                SetUpSecurity();
                break;
            case kItemKindDefectFilter:
                result = cache->SaveFilterRecord(static_cast<const CFilter&>(*record),
                                                 GetSessionID(), nullptr);
                break;
            case kItemKindSystem:
                result = cache->SaveTestConfigRecord(static_cast<const CSystem&>(*record),
                                                     GetSessionID(), nullptr);
                break;
            // HandleSaveEditRecordRequest lets five kinds through to this method, and the other
            // four have their own cases, so this one is the task.
            default:
                result =
                    cache->SaveTask(static_cast<const CTask&>(*record), GetSessionID(), nullptr);
                break;
        }
        // Zero is success. Any other result is translated into both the status and the text for
        // the client, and the caller then keeps the record in the slot.
        if (result != 0) {
            CNBString message;
            const uint8_t failure = GetRecordErrorText(result, message);
            Refuse(response, failure, message.GetText());
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to save a report record because the server was busy.");
        Refuse(response, raised.status);
    } catch (...) {
        LogHandlerException(handler);
        Refuse(response, 16, kProcessingErrorText);
    }
}
