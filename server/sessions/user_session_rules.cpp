// Editing the notification and auto-assignment rules: the Windows client's
// whole-manager copy under its record lock (243, 244, 257, 258), the web
// gateway's page-by-page edit in the session's rule editor (249 to 255), and
// the rule-set choices that the preferences (35) and the web user page show.

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "common/log_hook.h"
#include "common/string_list.h"
#include "messages/message_texts.h"
#include "messages/rules/rule_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/rules/rule_manager.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// Right numbers as HasSecurityRight takes them. 123 and 126 guard the project's two rule sets, 81
// and 111 open the notification and display parts of the preferences, 134 shows the spelling
// settings and 135 lets the user change them.
constexpr int32_t kRulesRightAutoAssign = 123;
constexpr int32_t kRulesRightNotify = 126;
constexpr int32_t kRulesRightOwnNotifications = 81;
constexpr int32_t kRulesRightOwnSettings = 111;
constexpr int32_t kRulesRightSpellCheck = 134;
constexpr int32_t kRulesRightDictionary = 135;
// The assignment field: hidden, the preferences show its status option as 2.
constexpr int32_t kRulesAssignmentField = 101;
constexpr uint8_t kRulesHiddenAssignment = 2;
// Row descriptions are cut to this many characters, "..." at the end.
constexpr int32_t kRulesRowDescriptionLength = 40;

// Splits the kinds into two families that the handlers treat differently. A project set has a
// right and a lock of its own and is saved through the cache; the other kinds are personal rules
// that live in a user or customer record. An unknown kind also counts as personal here, so callers
// that accept personal kinds need their own range check.
bool IsProjectRuleSet(int32_t kind) {
    return kind == kRuleSetAutoAssign || kind == kRuleSetNotify;
}

// The right that edits a project rule set; -1 for personal rules.
int32_t RuleSetRight(int32_t kind) {
    // The -1 is no right number. Callers ask IsProjectRuleSet first, so it does not reach
    // HasSecurityRight.
    if (kind == kRuleSetAutoAssign) {
        return kRulesRightAutoAssign;
    }
    return kind == kRuleSetNotify ? kRulesRightNotify : -1;
}

// The kind comes from the request, the manager from the session's editor, and the two may
// disagree. Callers test this before they use the manager as its derived class. Kinds other than
// auto-assignment expect a CNotifyRulesManager, and a null manager fits nothing, because
// dynamic_cast of null gives null.
bool ManagerFitsRuleSet(const CFilterRulesManager* manager, int32_t kind) {
    if (kind == kRuleSetAutoAssign) {
        return dynamic_cast<const CAutoAssignRulesManager*>(manager) != nullptr;
    }
    return dynamic_cast<const CNotifyRulesManager*>(manager) != nullptr;
}

// 11 with the problems as the web page lists them.
void RefuseRuleProblems(CNBRequestResponse& response, const CNBStringList& problems) {
    CNBString text;
    problems.Join(text, nb_rule_texts::kProblemSeparator, nb_rule_texts::kProblemsHeader, nullptr,
                  false, nullptr);
    Refuse(response, 11, text.GetText());
}

// The cache's rules copied into the response; 106 when there are none.
template <class Response, class CopyOf>
void GiveRulesCopy(CNimbraDbCache* cache, Response& response, CopyOf copyOf) {
    // A missing cache and a missing copy end the same way: the raised 106 is caught in the
    // handler, which logs a busy server and refuses with that status. copyOf is not called without
    // a cache, so the lambdas may take it by reference. The response owns the copy afterwards.
    auto copy = cache != nullptr ? copyOf(*cache) : nullptr;
    if (copy == nullptr) {
        throw NBRaisedStatus{106};
    }
    response.SetManager(std::move(copy));
}

// The view borrows the rule's name text, so whatever stores it must not outlive the rule or a
// change of its name. A null text becomes an empty view, because a string_view must not be built
// from a null pointer; unnamed rules therefore compare equal to each other.
std::string_view RuleNameView(const CFilterRule& rule) {
    const char* text = rule.GetName().GetText();
    return text != nullptr ? std::string_view(text) : std::string_view();
}

void AppendRuleBracket(CNBString& row, const CNBString& text) {
    row += " [";
    row += text;
    row += "]";
}

}  // namespace

// ------------------------------------------------------------ 243 and 244

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetNotifyRulesManagerForEdit(
    CNBRequest& request) {
    // Checks the right, takes the record lock and then copies the rules, in that order, so that
    // the client edits rules that no other session can change meanwhile. A false from
    // TakeRulesLock means the response is already filled in and is returned as it stands.
    auto& get = static_cast<CNBReqGetNotifyRulesManagerForEdit&>(request);
    auto response = StartResponse<CNBReqGetNotifyRulesManagerForEditResp>(request);
    try {
        if (!HasSecurityRight(kRulesRightNotify)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!TakeRulesLock(get.GetOwnerId(), kLockTypeNotifyRules, *response)) {
            return response;
        }
        // Owner 0 stands for the project's own rules. For another owner ID the answer confirms the
        // lock but carries no manager.
        if (get.GetOwnerId() == 0) {
            GiveRulesCopy(GetNimbraDbCacheWithoutLock(), *response,
                          [](CNimbraDbCache& cache) { return cache.GetSystemNotifyRulesCopy(); });
        }
        UnlockDbCache();
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        // The raised status, 106 in this path, goes to the client unchanged. Without this separate
        // catch it would fall into the general one and be reported as 16.
        LogBusyServer(nb_rule_texts::kServerBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetNotifyRulesManagerForEdit");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Returns true when this session holds the lock, whether from before or from now. Returns false
// when another session has it; the response is then complete and the caller must only return it. A
// missing cache is raised as 106, so callers need a catch for NBRaisedStatus. It is a template
// because the responses share SetLock by name.
template <class Response>
bool CNBUserSession::TakeRulesLock(int32_t recordId, int32_t lockType, Response& response) {
    // The lock is taken under the cache's own locks.
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        throw NBRaisedStatus{106};
    }
    // A lock this session already holds counts as success, so opening the same rules a second time
    // does not collide with the session's own lock.
    if (cache->IsRecordLockedBy(recordId, lockType, GetSessionID())) {
        return true;
    }
    std::unique_ptr<CRecordLock> holder;
    if (cache->GetRecordLockForUserSession(recordId, lockType, GetUserRecordID(), GetSessionID(),
                                           &holder)) {
        return true;
    }
    // Answered with status 0: the client shows who holds the rules.
    if (holder != nullptr) {
        response.SetLock(std::move(holder));
    }
    AddResponseNotificationFlags(response);
    return false;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEndEditOfNotifyRulesManager(
    CNBRequest& request) {
    auto& end = static_cast<CNBReqEndEditOfNotifyRulesManager&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Saving and cancelling both come through here. The lock record is the owner ID of the
        // request, the same one that HandleGetNotifyRulesManagerForEdit locked.
        SaveRulesManagerAndUnlock<CNotifyRulesManager>(end, kRulesRightNotify, kLockTypeNotifyRules,
                                                       end.GetOwnerId(), *response);
    } catch (...) {
        LogHandlerException("HandleEndEditOfNotifyRulesManager");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Ends an edit begun by the matching load request. The checks run from cheap to binding: the right
// (5), the cache, then the lock (22), and the rules are not touched before the session is known to
// hold the lock. Without the save flag this is a cancel, which just gives the lock back.
template <class Manager>
void CNBUserSession::SaveRulesManagerAndUnlock(CNBRulesManagerSaveRequest<Manager>& request,
                                               int32_t right, int32_t lockType, int32_t recordId,
                                               CNBRequestResponse& response) {
    if (!HasSecurityRight(right)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(response);
    if (cache == nullptr) {
        return;
    }
    if (!cache->IsRecordLockedBy(recordId, lockType, GetSessionID())) {
        Refuse(response, 22);
        return;
    }
    if (request.GetSave()) {
        // A save without the rules would answer success for nothing saved.
        std::unique_ptr<Manager> manager = request.ReleaseManager();
        // ReleaseManager hands the manager over, so it is destroyed at the end of this branch; the
        // cache's save gets it by reference.
        if (manager == nullptr) {
            Refuse(response, 11, kInvalidParametersText);
            // The auto-assignment end gives its lock back all the same.
            if constexpr (std::is_same_v<Manager, CAutoAssignRulesManager>) {
                cache->ReleaseRecordLock(recordId, lockType, GetSessionID());
            }
            return;
        }
        int32_t code = 0;
        // The choice is made at compile time, because each save call takes one manager class and
        // the other call would not compile for this Manager.
        if constexpr (std::is_same_v<Manager, CNotifyRulesManager>) {
            code = cache->SaveSystemNotifyRules(*manager, lockType, recordId, GetSessionID());
        } else {
            code = cache->SaveSystemAutoAssignRules(*manager, lockType, recordId, GetSessionID());
        }
        // A failed save returns before the release below, so the session keeps its lock and the
        // client can correct the rules and send them again.
        if (code != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(code, text);
            Refuse(response, status, text.GetText());
            return;
        }
    }
    cache->ReleaseRecordLock(recordId, lockType, GetSessionID());
    AddResponseNotificationFlags(response);
}

// ------------------------------------------------------------ 257 and 258

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEditAutoAssignRulesManager(
    CNBRequest& request) {
    // One request serves viewing and editing. Both need the auto-assignment right and both get a
    // copy of the rules, but the lock is taken just for editing; a viewer therefore may see rules
    // that another session is changing.
    auto& edit = static_cast<CNBReqEditAutoAssignRulesManager&>(request);
    auto response = StartResponse<CNBReqEditAutoAssignRulesManagerResp>(request);
    try {
        if (!HasSecurityRight(kRulesRightAutoAssign)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (GetNimbraDbCacheWithoutLockOrRefuse(*response) == nullptr) {
            return response;
        }
        // The && keeps TakeRulesLock from running for a viewer. Record 0 is the lock record of the
        // project's auto-assignment rules, and HandleSaveCancelAutoAssignRulesManager must release
        // the same one.
        if (edit.GetForEditing() && !TakeRulesLock(0, kLockTypeAutoAssignRules, *response)) {
            return response;
        }
        GiveRulesCopy(GetNimbraDbCacheWithoutLock(), *response,
                      [](CNimbraDbCache& cache) { return cache.GetSystemAutoAssignRulesCopy(); });
        UnlockDbCache();
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_rule_texts::kServerBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleEditAutoAssignRulesManager");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveCancelAutoAssignRulesManager(
    CNBRequest& request) {
    auto& end = static_cast<CNBReqSaveCancelAutoAssignRulesManager&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        SaveRulesManagerAndUnlock<CAutoAssignRulesManager>(end, kRulesRightAutoAssign,
                                                           kLockTypeAutoAssignRules, 0, *response);
    } catch (...) {
        LogHandlerException("HandleSaveCancelAutoAssignRulesManager");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ the web editor's manager

CFilterRulesManager* CNBUserSession::GetFilterRulesManagerFromWebEO(int32_t managerId, int32_t kind,
                                                                    CNBRequestResponse& response,
                                                                    int32_t& pageMode) {
    // The common gate for 251, 253 and 255. It finds the manager that the session's editor holds
    // under this ID and decides whether the page may change it. A null result means that the
    // response has been refused already, so the caller adds no status. It does not compare the
    // manager's class with the kind; the callers do that with ManagerFitsRuleSet.
    try {
        pageMode = kRuleEditModeView;
        CFilterRulesManager* manager = m_webRuleEditor.GetManager(managerId);
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(response, 106);
            return nullptr;
        }
        if (IsProjectRuleSet(kind) && !HasSecurityRight(RuleSetRight(kind))) {
            Refuse(response, 5, kInsufficientRightsText);
            return nullptr;
        }
        // The two constants are used as the lowest and highest valid kind, so a new kind has to be
        // numbered between them. The test also covers kinds that passed the right check above just
        // because they are not project sets.
        if (manager == nullptr || kind < kRuleSetAutoAssign || kind > kRuleSetCustomerNotify) {
            Refuse(response, 7, kObjectNotFoundText);
            return nullptr;
        }
        int32_t lockType =
            kind == kRuleSetAutoAssign ? kLockTypeAutoAssignRules : kLockTypeNotifyRules;
        const CUser* edited = nullptr;
        // Personal rules have no lock of their own. They are guarded by the lock of the user or
        // customer record under edit, so the lock type becomes that record's item kind, and
        // without such a record there is nothing to work on.
        if (!IsProjectRuleSet(kind)) {
            edited = dynamic_cast<const CUser*>(GetEditingRecord());
            if (edited == nullptr ||
                (GetEditingKind() != kItemKindUser && GetEditingKind() != kItemKindCustomer)) {
                Refuse(response, 7, kObjectNotFoundText);
                return nullptr;
            }
            lockType = GetEditingKind();
        }
        // Project rules without the lock are refused with 22, while personal rules are then still
        // shown. A user who has not been saved yet may be changed without a lock; a stored one
        // opens in view mode, and RunRuleListCommand later answers changing commands with 5.
        if (cache->IsRecordLockedBy(managerId, lockType, GetSessionID())) {
            pageMode = kRuleEditModeChange;
        } else if (edited == nullptr) {
            Refuse(response, 22);
            return nullptr;
        } else {
            pageMode = edited->IsNew() ? kRuleEditModeChange : kRuleEditModeView;
        }
        return manager;
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in GetFilterRulesManagerFromWebEO.");
        Refuse(response, 16, kProcessingErrorText);
        return nullptr;
    }
}

const CUser* CNBUserSession::GetRulesOwner(int32_t kind) {
    // Project rules have no owner record, so the logged-on user stands in: the choices on the page
    // are then filled for the person who edits. For personal rules the result is null when the
    // record under edit is not a user.
    if (IsProjectRuleSet(kind)) {
        return GetCurrentUser();
    }
    return dynamic_cast<const CUser*>(GetEditingRecord());
}

void CNBUserSession::FillRuleManagerPage(CNBDropdownData& dropdown, int32_t kind,
                                         const CUser* user) {
    // Fills the drop-down of rule lists. Clearing it first means that kind 0 yields an empty
    // drop-down rather than old entries.
    dropdown.RemoveAll();
    if (kind == 0) {
        return;
    }
    const CFilterRulesManager* manager = nullptr;
    // The project's rules come from the working copy in the web editor, so uncommitted edits show;
    // personal rules come straight from the user record. The const_cast is there because
    // GetNotifyRules is called on a non-const user.
    if (IsProjectRuleSet(kind)) {
        manager = m_webRuleEditor.GetEditedManager();
    } else if (user != nullptr) {
        manager = &const_cast<CUser*>(user)->GetNotifyRules();
    }
    // The kind words the "is assigned" choice: to me (3), to the user (4).
    m_lookup.FillRuleManagerChoices(dropdown, manager, kind);
    if (dropdown.GetCount() > 0) {
        // FindIndexById answers 0 for an ID that is not in the list, and positions start at 1. If
        // the remembered choice is gone, the first entry is selected, so a filled drop-down has a
        // selection.
        const int32_t remembered = dropdown.FindIndexById(m_nRuleManagerChoice);
        dropdown.SetSelection(remembered != 0 ? remembered : 1);
    }
}

void CNBUserSession::BuildEditFilterRulesManagerResp(CNBReqWebDispEditFilterRulesManagerResp& page,
                                                     int32_t kind) {
    // The lookup must be set up before this call, because both the rule choices and the field
    // labels come from it. Both routes to this page, the start of the edit and the closing of a
    // rule list, do so in their handlers.
    FillRuleManagerPage(page.GetRuleLists(), kind, GetRulesOwner(kind));
    BuildFieldLabelTokens(m_lookup.GetLabels(), page.GetFieldDisplayNames());
    page.SetFeatureFlags(GetWebNavigationFlags());
    AddResponseNotificationFlags(page);
}

// ------------------------------------------------------------ 249 and 252

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebBeginEditFilterRulesManager(
    CNBRequest& request) {
    auto& begin = static_cast<CNBReqWebBeginEditFilterRulesManager&>(request);
    auto page = StartResponse<CNBReqWebDispEditFilterRulesManagerResp>(request);
    try {
        const int32_t kind = begin.GetKind();
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*page, 12, kDatabaseErrorText);
            return page;
        }
        // Kinds other than auto-assignment are held to the notification right. A personal kind can
        // pass this test, but the IsProjectRuleSet check further down turns it away with 11.
        if (!HasSecurityRight(kind == kRuleSetAutoAssign ? kRulesRightAutoAssign
                                                         : kRulesRightNotify)) {
            Refuse(*page, 5, kInsufficientRightsText);
            return page;
        }
        if (kind == kRuleSetAutoAssign) {
            if (!SetUpLookup()) {
                throw NBRaisedStatus{106};
            }
            // Without a state that takes auto-assignment the edit is refused here, before a lock
            // is taken. The text is HTML-encoded because it ends up in a web page.
            if (!m_lookup.HasAutoAssignStates()) {
                CNBString text(nb_rule_texts::kNoAutoAssignStates);
                text.EncodeHtmlChars();
                UnlockDbCache();
                Refuse(*page, 16, text.GetText());
                return page;
            }
        }
        // Refused before the lock, which nothing would release otherwise.
        if (!IsProjectRuleSet(kind)) {
            UnlockDbCache();
            Refuse(*page, 11, kInvalidParametersText);
            return page;
        }
        const int32_t lockType =
            kind == kRuleSetAutoAssign ? kLockTypeAutoAssignRules : kLockTypeNotifyRules;
        // The cache lock is given up before the record lock is requested, as in TakeRulesLock, and
        // the cache is fetched again through the call that takes no lock. Asking for the record
        // lock with the cache still held would break that order.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        // The first test lets a session that already holds the lock go on, for example when the
        // page is opened again. The holder argument is null because the page answers a bare 22 and
        // does not name who has the lock.
        if (!cache->IsRecordLockedBy(begin.GetOwnerId(), lockType, GetSessionID()) &&
            !cache->GetRecordLockForUserSession(begin.GetOwnerId(), lockType, GetUserRecordID(),
                                                GetSessionID(), nullptr)) {
            Refuse(*page, 22);
            return page;
        }
        std::unique_ptr<CFilterRulesManager> manager;
        if (kind == kRuleSetAutoAssign) {
            manager = cache->GetSystemAutoAssignRulesCopy();
        } else {
            manager = cache->GetSystemNotifyRulesCopy();
        }
        if (manager == nullptr) {
            throw NBRaisedStatus{106};
        }
        // The editor takes over the copy from here, hence release(). The web pages change this
        // copy, and the project's rules stay as they are until HandleWebEndEditFilterRulesManager
        // saves it.
        m_webRuleEditor.BeginManagerEdit(manager.release(), true);
        m_webRuleEditor.SetKind(kind);
        // The notification path has not set up the lookup yet, and the auto-assignment path has
        // given up the cache lock since it did, so both do it here before the page is built.
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        BuildEditFilterRulesManagerResp(*page, kind);
        UnlockDbCache();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_rule_texts::kServerBusy);
        Refuse(*page, raised.status);
    } catch (...) {
        LogHandlerException("HandleWebBeginEditFilterRulesManager");
        Refuse(*page, 16, kProcessingErrorText);
    }
    // Reached from the normal path and from both catches, so an exception does not leave the cache
    // locked.
    UnlockDbCache();
    return page;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEndEditFilterRulesManager(
    CNBRequest& request) {
    auto& end = static_cast<CNBReqWebEndEditFilterRulesManager&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const int32_t kind = end.GetKind();
        // Personal kinds skip the right check because they cannot save here: with the save flag
        // they are refused with 11, and without it only the editor's manager is dropped.
        if (IsProjectRuleSet(kind) && !HasSecurityRight(RuleSetRight(kind))) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        const int32_t lockType =
            kind == kRuleSetAutoAssign ? kLockTypeAutoAssignRules : kLockTypeNotifyRules;
        const int32_t managerId = end.GetOwnerId();
        if (end.GetSave()) {
            // Personal rules are saved with their user's record.
            CFilterRulesManager* manager = m_webRuleEditor.GetManager(managerId);
            // The class check is what makes the static_casts below valid, since they do not test
            // the type themselves.
            if (manager == nullptr || !IsProjectRuleSet(kind) ||
                !ManagerFitsRuleSet(manager, kind)) {
                Refuse(*response, 11, kInvalidParametersText);
                return response;
            }
            if (!cache->IsRecordLockedBy(managerId, lockType, GetSessionID())) {
                Refuse(*response, 22);
                return response;
            }
            int32_t code = 0;
            if (kind == kRuleSetNotify) {
                code = cache->SaveSystemNotifyRules(static_cast<CNotifyRulesManager&>(*manager),
                                                    lockType, managerId, GetSessionID());
            } else {
                code = cache->SaveSystemAutoAssignRules(
                    static_cast<CAutoAssignRulesManager&>(*manager), lockType, managerId,
                    GetSessionID());
            }
            // On failure the working copy stays in the editor and the lock stays with the session,
            // so the user can correct the rules and save again.
            if (code != 0) {
                CNBString text;
                const uint8_t status = GetRecordErrorText(code, text);
                Refuse(*response, status, text.GetText());
                return response;
            }
        }
        // Runs after a good save and on cancel alike. On cancel the changes vanish with the
        // working copy, as they were not written to the cache.
        m_webRuleEditor.ReleaseManager();
        // Personal rules live under their user's record lock, which stays.
        if (IsProjectRuleSet(kind)) {
            cache->ReleaseRecordLock(managerId, lockType, GetSessionID());
        }
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleWebEndEditFilterRulesManager");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 251

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebDispSetupFilterRuleListPage(
    CNBRequest& request) {
    // Opens one rule list, named by rule type and option, for editing. The manager comes from an
    // earlier step: GetFilterRulesManagerFromWebEO finds nothing unless the session's editor holds
    // one under this owner ID.
    auto& open = static_cast<CNBReqWebDispSetupFilterRuleListPage&>(request);
    auto page = StartResponse<CNBReqWebDispSetupFilterRuleListPageResp>(request);
    try {
        const int32_t kind = open.GetKind();
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*page, 12, kDatabaseErrorText);
            UnlockDbCache();
            return page;
        }
        int32_t mode = kRuleEditModeView;
        CFilterRulesManager* manager =
            GetFilterRulesManagerFromWebEO(open.GetOwnerId(), kind, *page, mode);
        if (manager == nullptr) {
            UnlockDbCache();
            return page;
        }
        page->SetEditMode(mode);
        const int32_t ruleType = open.GetRuleType();
        const int32_t typeOption = open.GetTypeOption();
        // An existing list goes to the editor as the manager holds it, marked true. It is sorted
        // before the page is built because rows are addressed by position, and a later sort would
        // make the positions sent by the page point at other rules.
        if (CFilterRuleList* list = manager->FindRuleList(ruleType, typeOption)) {
            if (auto* assign = dynamic_cast<CAutoAssignRuleList*>(list)) {
                assign->Sort();
            }
            m_webRuleEditor.BeginListEdit(list, true);
        } else {
            // No list exists yet for this type and option. The new one is marked false, as the
            // manager does not hold it, and cancelling can then simply drop it. An auto-assignment
            // list also needs its default rule, which the page shows beside the other rules.
            std::unique_ptr<CFilterRuleList> created = manager->CreateRuleList();
            created->SetKey(ruleType, typeOption);
            if (auto* assign = dynamic_cast<CAutoAssignRuleList*>(created.get())) {
                assign->InitDefaultRule();
            }
            m_webRuleEditor.BeginListEdit(created.release(), false);
        }
        // Remembered in the session so that FillRuleManagerPage can select the same entry when the
        // user returns from this list.
        m_nRuleManagerChoice = open.GetSelectedEntry();
        if (!ManagerFitsRuleSet(manager, kind)) {
            Refuse(*page, 12, kObjectNotFoundText);
            UnlockDbCache();
            return page;
        }
        if (!SetUpLookup()) {
            Refuse(*page, 106, nb_rule_texts::kServerBusy);
            UnlockDbCache();
            return page;
        }
        BuildWebDispSetupFilterRuleListPageResp(*page, *m_webRuleEditor.GetEditedList(), *manager,
                                                kind);
    } catch (...) {
        LogHandlerException("HandleWebDispSetupFilterRuleListPage");
        Refuse(*page, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    return page;
}

// Builds one line for the rule list. Despite its name it replaces the row's earlier content. A
// project rule named N with filter F and description D reads "N [F] [D]" and then the active or
// inactive word; personal rules leave out the second bracket. The length limit applies to the
// description, not to the name or filter.
void CNBUserSession::AppendRuleRowText(CNBString& row, const CFilterRule& rule, int32_t kind) {
    row = rule.GetName();
    CNBString text;
    m_lookup.GetFilterName(text, rule.GetFilterId());
    AppendRuleBracket(row, text);
    // The same string held the filter name, which must not run into the description.
    text.Empty();
    if (kind == kRuleSetNotify) {
        m_lookup.DescribeAssignActions(&rule.GetActions(), text, -1);
    } else if (kind == kRuleSetAutoAssign) {
        m_lookup.DescribeAutoAssignRule(dynamic_cast<const CAutoAssignRule*>(&rule), text, -1);
    }
    if (kind == kRuleSetNotify || kind == kRuleSetAutoAssign) {
        text.TruncateWithEllipsis(kRulesRowDescriptionLength);
        AppendRuleBracket(row, text);
    }
    row += " ";
    row += rule.IsDisabled() ? nb_rule_texts::kRuleInactive : nb_rule_texts::kRuleActive;
}

bool CNBUserSession::CheckRule(const CFilterRule& rule, const CFilterRuleList& list,
                               const CFilterRulesManager& manager, int32_t kind,
                               CNBStringList& problems, bool skipOwnChecks) const {
    // Picks the validator by kind; the comparison relies on kRuleSetAutoAssign being the lowest
    // kind. False means that the rule is not acceptable, and the reasons are then in problems. The
    // list and the manager are passed along because a rule is judged among its neighbours and not
    // just by itself.
    if (kind <= kRuleSetAutoAssign) {
        return m_lookup.ValidateAutoAssignRule(&rule, &list, &manager, problems, skipOwnChecks);
    }
    return m_lookup.ValidateNotifyRule(&rule, &list, &manager, problems, skipOwnChecks);
}

void CNBUserSession::BuildWebDispSetupFilterRuleListPageResp(
    CNBReqWebDispSetupFilterRuleListPageResp& page, CFilterRuleList& list,
    const CFilterRulesManager& manager, int32_t kind) {
    CNBDropdownData& rows = page.GetRules();
    rows.RemoveAll();
    bool someInvalid = false;
    try {
        // A notification rule's check looks at its list only for another
        // rule of the same name: checked against those alone, a long list
        // is not walked once per row.
        const bool byName = kind != kRuleSetAutoAssign;
        // The keys are views into the rules' names, which do not change while the page is built.
        // Deleted rules are left out, so a rule may take the name of a deleted one. For
        // auto-assignment the loop does not run.
        std::unordered_map<std::string_view, int32_t> nameCounts;
        for (ArrayIndexT i = 1; byName && i <= list.GetCount(); ++i) {
            const CFilterRule* rule = list.GetRuleAt(i);
            if (rule != nullptr && !rule->IsDeleted()) {
                ++nameCounts[RuleNameView(*rule)];
            }
        }
        CFilterRuleList sameName(list.GetRuleType(), list.GetTypeOption());
        // The helper list just points at rules that belong to the real list. If it owned them,
        // emptying it for the next row or destroying it would delete rules that are still in use.
        sameName.m_bOwnsItems = false;
        CNBString row;
        // Positions start at 1 and deleted rules keep theirs. With three rules and the second
        // deleted, the rows carry IDs 1 and 3, and a command for the last row comes back as 3,
        // which is its place in the list.
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            CFilterRule* rule = list.GetRuleAt(i);
            if (rule == nullptr || rule->IsDeleted()) {
                continue;
            }
            AppendRuleRowText(row, *rule, kind);
            sameName.RemoveAll();
            const std::string_view name = RuleNameView(*rule);
            if (!byName) {
                // Auto-assignment lists are short and checked whole.
            } else if (nameCounts[name] == 1) {
                sameName.AppendItem(reinterpret_cast<ListValue>(rule));
            } else {
                for (ArrayIndexT j = 1; j <= list.GetCount(); ++j) {
                    CFilterRule* other = list.GetRuleAt(j);
                    if (other != nullptr && !other->IsDeleted() && name == RuleNameView(*other)) {
                        sameName.AppendItem(reinterpret_cast<ListValue>(other));
                    }
                }
            }
            const CFilterRuleList& checkedIn = byName ? sameName : list;
            CNBStringList problems;
            // An invalid rule stays in the list with a mark added, so that the user can open and
            // correct it. The problem texts are not shown here; the flag for the whole page is set
            // at the end.
            if (!CheckRule(*rule, checkedIn, manager, kind, problems, false)) {
                row += nb_rule_texts::kRuleInvalid;
                someInvalid = true;
            }
            // Encoded once, after the last part is appended. Rule and filter names may contain
            // characters such as <, and encoding earlier would encode parts twice.
            row.EncodeHtmlChars();
            rows.AppendItemString(static_cast<int32_t>(i), &row);
        }
    } catch (...) {
        // The exception ends the list of rows but not the page: the rows built so far are kept,
        // and the title and choices below are still filled in.
        LogServerMessage(kLogError,
                         "Exception encountered in BuildWebDispSetupFilterRuleListPageResp.");
    }
    if (rows.GetCount() > 0) {
        // The position is that of the rule last opened, moved or saved. If its row is gone, for
        // example after a deletion, the first row is selected.
        const int32_t selected = rows.FindIndexById(m_webRuleEditor.GetRulePosition());
        rows.SetSelection(selected != 0 ? selected : 1);
    }

    CNBString owner;
    const int32_t ruleType = list.GetRuleType();
    const int32_t typeOption = list.GetTypeOption();
    if (ruleType == kRuleTypeStateChange) {
        // Option 0 is the list of every state change.
        if (typeOption != 0) {
            // The state may be missing from the workflow although the list still refers to it; the
            // title then uses the text for an unknown state.
            const CStateDefinition* state =
                GetNimbraDbCache() != nullptr
                    ? GetNimbraDbCache()->GetWorkflow().FindStateDefinition(typeOption)
                    : nullptr;
            owner = state != nullptr ? state->GetName().GetText() : nb_rule_texts::kUnknownState;
        }
        DescribeNotifyTrigger(page.GetTitle(), ruleType, owner.GetText(), nullptr);
    } else {
        owner.SetInt(static_cast<int32_t>(static_cast<uint32_t>(kind)));
        DescribeNotifyTrigger(page.GetTitle(), ruleType, nullptr, owner.GetText());
    }

    // Emptied first because the block below fills them for auto-assignment lists; a notification
    // list sends them empty.
    for (int32_t which = 0; which < kRuleListChoiceCount; ++which) {
        page.GetChoices(which).RemoveAll();
    }
    auto* assign = dynamic_cast<CAutoAssignRuleList*>(&list);
    if (kind == kRuleSetAutoAssign && assign != nullptr) {
        // The page gets a pointer to the default rule, which stays inside the list. The list
        // therefore has to live until the page has been written out.
        page.LendDefaultRule(&assign->GetDefaultRule());
        m_lookup.FillEventDropdown(page.GetChoices(kRuleListEvents), typeOption, true);
        m_lookup.AddLastEventUserChoices(page.GetChoices(kRuleListLastUserChoices), 1);
        m_lookup.FillUserDropdown(page.GetChoices(kRuleListUsers), false, true, false, -1, false,
                                  false, false);
        m_lookup.FillUserDropdown(page.GetChoices(kRuleListCustomers), true, false, false, -1,
                                  false, false, false);
        m_lookup.FillFilterDropdown(page.GetChoices(kRuleListFilters), GetUserRecordID(), false,
                                    assign->GetDefaultRule().GetFilterId(), true);
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), page.GetFieldDisplayNames());
    page.SetFeatureFlags(GetWebNavigationFlags());
    page.SetSomeRuleInvalid(someInvalid);
    AddResponseNotificationFlags(page);
}

uint8_t CNBUserSession::BuildWebDispFilterRuleResp(CNBReqWebDispFilterRuleResp& page,
                                                   CFilterRule& rule,
                                                   const CFilterRulesManager& manager, int32_t kind,
                                                   int32_t place) {
    // Fills the page for one rule and returns 0, or 16 when that fails; the caller does the
    // refusing. Place 0 means a new rule that is not in the list yet. The rule is lent like the
    // default rule, so it must outlive the page.
    try {
        page.SetKind(kind);
        page.SetOwnerId(manager.GetOwnerId());
        page.SetPlace(place);
        page.LendRule(&rule);
        if (auto* notify = dynamic_cast<CNotifyRule*>(&rule)) {
            const CUser* owner = GetRulesOwner(kind);
            // Compares addresses: the manager has to be the very object inside the user record
            // under edit. If the session has moved on to another record, the filters and templates
            // would be filled for the wrong person, so the call fails instead.
            if (!IsProjectRuleSet(kind) &&
                (owner == nullptr || &const_cast<CUser*>(owner)->GetNotifyRules() != &manager)) {
                return 16;
            }
            // Filters and the template group follow the owner of the rules and not the editor, so
            // an administrator who edits another user's rules sees that user's choices. For
            // project rules the owner is the logged-on user.
            const int32_t ownerId = owner != nullptr ? owner->GetRecordID() : GetUserRecordID();
            const bool customer = owner != nullptr && owner->IsCustomer();
            m_lookup.FillEmailTemplateDropdown(page.GetTemplatesOrEvents(),
                                               owner != nullptr ? owner->GetGroupId() : 0,
                                               notify->GetEmailTemplateId(), false);
            m_lookup.FillUserDropdown(page.GetUsers(), false, true, false, -1, false, false, false);
            m_lookup.FillUserDropdown(page.GetCustomers(), true, false, false, -1, false, false,
                                      false);
            m_lookup.FillFilterDropdown(page.GetFilters(), ownerId, customer, rule.GetFilterId(),
                                        true);
            m_lookup.AddLastEventUserChoices(page.GetLastUserChoices(), 2);
        } else {
            // An auto-assignment rule sends no mail, so the slot that holds e-mail templates for a
            // notification rule carries the events here, and the list of customers is left
            // unfilled.
            m_lookup.FillEventDropdown(page.GetTemplatesOrEvents(), rule.GetTypeOption(), true);
            m_lookup.FillUserDropdown(page.GetUsers(), false, true, false, -1, false, false, false);
            m_lookup.AddLastEventUserChoices(page.GetLastUserChoices(), 1);
            m_lookup.FillFilterDropdown(page.GetFilters(), GetUserRecordID(), false,
                                        rule.GetFilterId(), true);
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), page.GetFieldDisplayNames());
        page.SetFeatureFlags(GetWebNavigationFlags());
        AddResponseNotificationFlags(page);
        return 0;
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in BuildWebDispFilterRuleResp.");
        return 16;
    }
}

// ------------------------------------------------------------ 253

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebSetupRuleSetCmd(CNBRequest& request) {
    auto& cmd = static_cast<CNBReqWebHandleSetupRuleSetCmd&>(request);
    std::unique_ptr<CNBRequestResponse> answer = StartResponse<CNBRequestResponse>(request);
    try {
        // The cache lock taken here is held while the command runs and is given up at the single
        // exit below, which is why RunRuleListCommand can return from many places without
        // unlocking.
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const int32_t kind = cmd.GetKind();
        int32_t mode = kRuleEditModeView;
        CFilterRulesManager* manager =
            GetFilterRulesManagerFromWebEO(cmd.GetOwnerId(), kind, *answer, mode);
        if (manager != nullptr && !ManagerFitsRuleSet(manager, kind)) {
            Refuse(*answer, 12, kObjectNotFoundText);
        } else if (manager != nullptr) {
            // The plain answer moves into the command, which returns either it or a page in its
            // place. If the command throws, answer is left null, so the catches below make a new
            // response before they refuse.
            answer = RunRuleListCommand(cmd, *manager, kind, mode, std::move(answer));
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_rule_texts::kServerBusy);
        if (answer == nullptr) {
            answer = StartResponse<CNBRequestResponse>(request);
        }
        Refuse(*answer, raised.status);
    } catch (...) {
        LogHandlerException("HandleWebSetupRuleSetCmd");
        answer = StartResponse<CNBRequestResponse>(request);
        Refuse(*answer, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    return answer;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::RunRuleListCommand(
    CNBReqWebHandleSetupRuleSetCmd& cmd, CFilterRulesManager& manager, int32_t kind, int32_t mode,
    std::unique_ptr<CNBRequestResponse> plain) {
    // Runs one command of the rule list page. Refusals and unknown commands return the plain
    // answer, Add and Open return the rule page, and Delete, the active switch and the moves
    // rebuild the list page. The list must be the one the editor has open for this type and
    // option.
    CFilterRuleList* list =
        m_webRuleEditor.GetEditedRuleList(cmd.GetRuleType(), cmd.GetTypeOption());
    if (list == nullptr) {
        Refuse(*plain, 12, kObjectNotFoundText);
        return plain;
    }
    const int32_t index = cmd.GetRule();
    const int32_t command = cmd.GetCommand();
    // The index comes from the page and starts at 1. An index of 0 or past the end gives a null
    // rule, which is refused below unless the command needs none.
    CFilterRule* rule = index >= 1 && index <= static_cast<int32_t>(list->GetCount())
                            ? list->GetRuleAt(index)
                            : nullptr;
    const bool needsRule =
        command != kRuleListCmdAdd && command != kRuleListCmdOk && command != kRuleListCmdCancel;
    if (needsRule && (rule == nullptr || rule->IsDeleted())) {
        Refuse(*plain, 12, kObjectNotFoundText);
        return plain;
    }
    // The range test depends on the numeric order of the command constants: a new command numbered
    // from Delete to Ok counts as a change and needs change mode.
    const bool changes =
        command == kRuleListCmdAdd || (command >= kRuleListCmdDelete && command <= kRuleListCmdOk);
    if (changes && mode != kRuleEditModeChange) {
        Refuse(*plain, 5, kInsufficientRightsText);
        return plain;
    }
    auto* assignList = dynamic_cast<CAutoAssignRuleList*>(list);
    // The page sends the default rule's fields with its commands, so they are stored before the
    // command runs. Otherwise a move or a deletion, which rebuilds the page from the list, would
    // lose what the user had just entered there.
    if (kind == kRuleSetAutoAssign && assignList != nullptr) {
        assignList->GetDefaultRule().ImportFromAttributeList(cmd.GetValues(), kind);
    }

    int32_t selected = index;
    switch (command) {
        case kRuleListCmdAdd:
        case kRuleListCmdOpen: {
            const bool adding = command == kRuleListCmdAdd;
            m_webRuleEditor.SetRulePosition(index);
            if (adding) {
                std::unique_ptr<CFilterRule> fresh = NBMakeRuleOfKind(kind);
                fresh->SetRuleType(cmd.GetRuleType());
                fresh->SetTypeOption(cmd.GetTypeOption());
                // A new rule goes to the end: with three rules in the list it gets order 4. It
                // starts with the filter that covers every issue until the user picks another.
                fresh->SetOrder(list->CountRules() + 1);
                fresh->SetFilterId(kRuleFilterEveryIssue);
                // The rule is not put into the list here; the editor takes it over with place 0.
                // It joins the list when HandleWebEndFilterRuleEdit commits it, so a cancelled new
                // rule leaves the list unchanged.
                rule = fresh.release();
            }
            m_webRuleEditor.BeginRuleEdit(rule, adding ? 0 : index, !adding);
            auto page = StartResponse<CNBReqWebDispFilterRuleResp>(cmd);
            const uint8_t status =
                BuildWebDispFilterRuleResp(*page, *rule, manager, kind, adding ? 0 : index);
            if (status != 0) {
                Refuse(*page, status, kProcessingErrorText);
            }
            return page;
        }
        case kRuleListCmdDelete: {
            // A new rule is freed by its deletion: the rule page must not
            // keep pointing at it.
            if (m_webRuleEditor.GetEditedRuleObject() == rule) {
                m_webRuleEditor.ReleaseRule();
            }
            CItemWithDBRecordId* item = rule;
            list->DeleteItem(&item);
            break;
        }
        case kRuleListCmdToggleActive:
            rule->SetDisabled(!rule->IsDisabled());
            rule->SetModified();
            break;
        case kRuleListCmdMoveUp:
        case kRuleListCmdMoveDown:
            // Notification rules all fire: their order means nothing.
            if (kind != kRuleSetAutoAssign) {
                Refuse(*plain, 15, kUnhandledRequestText);
                return plain;
            }
            // The selection follows the rule: moving row 3 up selects row 2. Moving the first row
            // up gives 0, an ID that no row has, and the page builder then falls back to the first
            // row.
            if (command == kRuleListCmdMoveUp) {
                list->MoveItemUp(rule);
                --selected;
            } else {
                list->MoveItemDown(rule);
                ++selected;
            }
            break;
        case kRuleListCmdOk:
        case kRuleListCmdCancel:
            return CloseRuleList(cmd, *list, manager, kind, command == kRuleListCmdOk,
                                 std::move(plain));
        default:
            AddResponseNotificationFlags(*plain);
            return plain;
    }
    m_webRuleEditor.SetRulePosition(selected);
    auto page = StartResponse<CNBReqWebDispSetupFilterRuleListPageResp>(cmd);
    page->SetEditMode(mode);
    BuildWebDispSetupFilterRuleListPageResp(*page, *list, manager, kind);
    return page;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::CloseRuleList(
    CNBReqWebHandleSetupRuleSetCmd& cmd, CFilterRuleList& list, CFilterRulesManager& manager,
    int32_t kind, bool commit, std::unique_ptr<CNBRequestResponse> plain) {
    // Ends the edit of one list. Project rules return to the manager page, while personal rules
    // get the plain answer, since their choices belong to the page of the user record.
    if (commit) {
        auto* assignList = dynamic_cast<CAutoAssignRuleList*>(&list);
        if (kind == kRuleSetAutoAssign && assignList != nullptr) {
            // The default rule has no name or filter of its own to check.
            CNBStringList problems;
            // The final true skips the checks on name and filter. On a problem nothing is
            // committed and the list stays open in the editor, so the user can correct it and
            // press OK again.
            if (!m_lookup.ValidateAutoAssignRule(&assignList->GetDefaultRule(), &list, &manager,
                                                 problems, true)) {
                RefuseRuleProblems(*plain, problems);
                return plain;
            }
        }
        m_webRuleEditor.CommitList();
    } else {
        // A list that came from the manager may have been changed in place, so cancelling has to
        // put its former content back. A new list is not in the manager and needs no restoring.
        // The restore must come before ReleaseList, after which the editor no longer has the list
        // open.
        if (m_webRuleEditor.IsListInManager()) {
            m_webRuleEditor.RestoreList(&list);
        }
        m_webRuleEditor.ReleaseList();
    }
    if (!IsProjectRuleSet(kind)) {
        AddResponseNotificationFlags(*plain);
        return plain;
    }
    auto page = StartResponse<CNBReqWebDispEditFilterRulesManagerResp>(cmd);
    BuildEditFilterRulesManagerResp(*page, kind);
    return page;
}

// ------------------------------------------------------------ 255

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEndFilterRuleEdit(
    CNBRequest& request) {
    // Saves or cancels the edit of one rule and answers with the list page. The rule must be the
    // one the editor has open for this type, option and place; a request from an outdated page
    // finds none and gets 12.
    auto& end = static_cast<CNBReqWebEndFilterRuleEdit&>(request);
    auto page = StartResponse<CNBReqWebDispSetupFilterRuleListPageResp>(request);
    try {
        if (GetNimbraDbCache() == nullptr) {
            throw NBRaisedStatus{106};
        }
        const int32_t kind = end.GetKind();
        int32_t mode = kRuleEditModeView;
        CFilterRulesManager* manager =
            GetFilterRulesManagerFromWebEO(end.GetOwnerId(), kind, *page, mode);
        if (manager != nullptr && !ManagerFitsRuleSet(manager, kind)) {
            // Clearing the manager joins this refusal with the one already made by
            // GetFilterRulesManagerFromWebEO, so both leave through the same unlock and return.
            Refuse(*page, 12, kObjectNotFoundText);
            manager = nullptr;
        }
        if (manager == nullptr) {
            UnlockDbCache();
            return page;
        }
        const int32_t ruleType = end.GetRuleType();
        const int32_t typeOption = end.GetTypeOption();
        CFilterRuleList* list = m_webRuleEditor.GetEditedRuleList(ruleType, typeOption);
        CFilterRule* rule = m_webRuleEditor.GetEditedRule(ruleType, typeOption, end.GetPlace());
        if (list == nullptr || rule == nullptr) {
            Refuse(*page, 12, kObjectNotFoundText);
            UnlockDbCache();
            return page;
        }
        // Just saving needs change mode. A user in view mode can still close the rule page, which
        // comes here without the save flag.
        if (end.GetSave() && mode != kRuleEditModeChange) {
            Refuse(*page, 5, kInsufficientRightsText);
            UnlockDbCache();
            return page;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        if (end.GetSave()) {
            // A refused rule keeps what it had, so that a later cancel
            // leaves the list as it was.
            CNBReqBuffer before;
            // The new values go into the live rule before the check, because the validators read
            // the rule itself. The members written to the buffer are the way back: after a failed
            // check the buffer is rewound to its body and read in again, so the write and read
            // methods of a rule class have to stay in step.
            rule->WriteMembersToReqBuffer(before);
            rule->ImportFromAttributeList(end.GetValues(), kind);
            CNBStringList problems;
            if (!CheckRule(*rule, *list, *manager, kind, problems, false)) {
                before.RewindToBody();
                rule->ReadMembersFromReqBuffer(before);
                RefuseRuleProblems(*page, problems);
                UnlockDbCache();
                return page;
            }
            m_webRuleEditor.CommitRule();
            // Asked after the commit, because a new rule has no place in the list before it. The
            // page then selects the saved rule.
            m_webRuleEditor.SetRulePosition(static_cast<int32_t>(list->IndexOfItem(rule)));
        } else {
            m_webRuleEditor.ReleaseRule();
        }
        page->SetEditMode(mode);
        BuildWebDispSetupFilterRuleListPageResp(*page, *list, *manager, kind);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_rule_texts::kServerBusy);
        Refuse(*page, raised.status);
    } catch (...) {
        LogHandlerException("HandleWebEndFilterRuleEdit");
        Refuse(*page, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    return page;
}

// ------------------------------------------------------------ 35

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditPrefsRequest(
    CNBRequest& request) {
    // Loads the logged-on user's own record for the preferences page. With the edit flag the
    // record is opened for editing first; without it the page is shown again from the record that
    // is already open.
    auto& load = static_cast<CNBRequestLoadEditPrefs&>(request);
    auto response = StartResponse<CNBRequestLoadEditPrefsResp>(request);
    try {
        response->m_nItemWindowFlags = GetWebNavigationFlags();
        CUser* user = nullptr;
        if (load.m_bEdit) {
            uint8_t status = 0;
            // The cache lock is dropped before the record is opened, and it is taken again by
            // GetNimbraDbCache further down. If opening fails without a status of its own, the
            // answer is 12.
            UnlockDbCache();
            user = dynamic_cast<CUser*>(
                SetEditingRecord(kItemKindUser, GetUserRecordID(), true, &status));
            if (user == nullptr) {
                Refuse(*response, status != 0 ? status : 12);
                return response;
            }
        } else {
            user = dynamic_cast<CUser*>(GetEditedRecordOfKind(kItemKindUser));
            // The open record may be another user, for instance when an administrator is editing
            // one. The preferences show just the session's own user, so that case is refused with
            // 7.
            if (user == nullptr || user->GetRecordID() != GetUserRecordID()) {
                Refuse(*response, 7);
                return response;
            }
        }
        CNBString holder;
        CHVDateTime since;
        // Somebody else holds the record. It is closed again before the refusal, so that the
        // session is not left with a record under edit that it cannot save.
        if (GetEditRecordLockInfo(holder, since)) {
            CNBString text(nb_option_texts::kRecordLockedBy);
            text += holder;
            SetEditingRecord(0, nullptr);
            Refuse(*response, 22, text.GetText());
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        // The lookup is needed for the rule choices, the mail reason and the field labels that
        // FillPrefsResponse puts into the response.
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        FillPrefsResponse(*response, *user, cache->GetDbOptions());
        UnlockDbCache();
        AddResponseNotificationFlags(*response);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to load the preference record because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditPrefsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    return response;
}

void CNBUserSession::FillPrefsResponse(CNBRequestLoadEditPrefsResp& response, CUser& user,
                                       const CNBDbOptions& options) {
    // The rights decide which parts are filled. A part whose right is missing keeps the values the
    // response was made with, so the page must look at these flags before it reads the fields. The
    // password flag comes from the session and not from a right checked here.
    response.m_bMayEditNotification = HasSecurityRight(kRulesRightOwnNotifications);
    response.m_bMayEditDisplay = HasSecurityRight(kRulesRightOwnSettings);
    response.m_bMayChangePassword = m_bMayChangePassword;
    if (response.m_bMayEditNotification) {
        response.m_bIsCustomer = user.IsCustomer();
        response.m_nUserId = user.GetRecordID();
        FillRuleManagerPage(response.m_notificationRules, kRuleSetUserNotify, &user);
    }
    if (response.m_bMayEditDisplay) {
        const CUserDisplaySettings& settings = user.GetDisplaySettings();
        response.m_nRecordsPerPage = settings.GetRecordsPerPage();
        // Reduced to the two values the page offers: a stored 1 stays 1, and another value such as
        // 2 becomes 0.
        response.m_nNameOrder = settings.GetNameOrder() == 1 ? 1 : 0;
        // The field's visibility wins over the user's setting: with the field hidden the answer is
        // 2 even if the setting is on, and otherwise 1 or 0.
        response.m_nStateShowsAssignment = IsFieldHidden(kRulesAssignmentField)
                                               ? kRulesHiddenAssignment
                                               : (settings.GetAssignmentInStatus() ? 1 : 0);
        response.m_nGreyClosed = settings.GetGreyClosed() ? 1 : 0;
        response.m_bWarnFieldRelation = settings.GetWarnFieldRelation();
        response.m_nAfterAdd = settings.GetAfterAdd();
        response.m_nTimeZoneChoice = settings.GetWebTimeZoneOption();
        response.m_nTimeOffset = settings.GetWebTimeZoneOffset();
        CHVLookup::FillTimeZoneDropdown(response.m_timeZones.Make());
    }
    m_lookup.GetCannotMailReason(&user, true, options.GetFlag(kOptMailEnabled),
                                 response.m_strNoMailReason);
    response.m_bSpellingOffInProject = options.GetFlag(kOptWebSpellCheckOff);
    // Needs both the right and the project's consent. The project flag is also sent by itself, so
    // the page can tell "switched off for the project" from "no right".
    response.m_bSpellingAvailable =
        HasSecurityRight(kRulesRightSpellCheck) && !response.m_bSpellingOffInProject;
    if (response.m_bSpellingAvailable) {
        const CUserLexiconInfo& spelling = user.GetLexiconInfo();
        // A user with the spelling right but without the dictionary right gets the current
        // settings, but this flag is then false.
        response.m_bMayChangeSpelling = HasSecurityRight(kRulesRightDictionary);
        response.m_nSpellingOptions = spelling.GetOptionBits();
        response.m_nSpellingLanguage = spelling.GetLanguageId();
        response.m_nLexiconSearch = spelling.GetLexiconSearch();
        FillLexiconDropdown(response.m_lexicons);
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
}
