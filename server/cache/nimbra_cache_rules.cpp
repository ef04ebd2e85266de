// Auto-assignment rules and notification recipients of the issue-project
// cache. Nothing here takes the cache lock: callers hold a read lock or
// stronger. Filters are evaluated in place (CFilter keeps its tree behind its
// own guard), so no cached filter is ever changed.
//
// Every id a rule names is checked before the rule is used: an unknown filter
// or event definition skips the rule, an unknown, deleted or inactive user is
// left out, an unknown template refuses the recipient. Nothing unknown widens
// who is assigned or notified.

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_notification.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"

// The faults already logged since the cache was loaded, by rule (its state
// too: default rules that were never stored share record id 0), kind of id
// and id.
struct CNBRuleFaultLog {
    // The four parts are the rule's type option, its record id, the kind of fault and the missing
    // id. Insertion into the set fails for a combination already present, and that is the test for
    // "already logged".
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> m_logged;
};

namespace {

// The kind is part of the key, so a missing filter 88 and a missing event definition 88 named by
// one rule are logged separately.
constexpr int32_t kFaultFilter = 1;
constexpr int32_t kFaultEventDefinition = 2;
// A lock on a small set; a caller that cannot have it in time still skips the
// rule, it only does not log.
constexpr int32_t kRuleFaultLogWaitMs = 2000;

// Whether an issue of the list passes, tried in list order up to the first
// position that holds none.
template <class Fn>
bool AnyIssue(const CItemToZazizList& issues, Fn&& passes) {
    // Positions start at 1. An empty list gives false whatever the test is. The cast below is
    // unchecked, so callers must pass lists that hold nothing but CDefect items.
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const CItemToZaziz* item = issues.GetItemAt(i);
        if (!item) {
            break;
        }
        if (passes(static_cast<const CDefect&>(*item))) {
            return true;
        }
    }
    return false;
}

// An event leaves the state alone when it has no resulting states or exactly one entry that is 0.
// A list such as 0 and 3 offers a real state and therefore does not qualify.
bool LeadsToNoStateChange(const CEventDefinition& definition) {
    const CResultingStatesList& states = definition.GetResultingStates();
    return states.GetCount() == 0 || (states.GetCount() == 1 && states.GetValue(1) == 0);
}

}  // namespace

// ---- filters

CFilter* CNimbraDbCache::FindCachedFilter(int32_t filterId) {
    // The cast gives null both for an id the lookup does not know and for an entry that is not a
    // CFilter, so callers have one case to handle.
    return dynamic_cast<CFilter*>(GetLookup().FindFilter(filterId));
}

// The two reserved ids are settled before the lookup, since no filter object stands behind them. A
// filter that cannot be found matches nothing; this method does not log that, IsRuleFilterKnown
// does.
bool CNimbraDbCache::DoesFilterMatchIssue(int32_t filterId, const CDefect& issue,
                                          int32_t currentUserId) {
    if (filterId == kRuleFilterEveryIssue) {
        return true;
    }
    if (filterId == kRuleFilterNoIssue) {
        return false;
    }
    CFilter* filter = FindCachedFilter(filterId);
    return filter && filter->Matches(issue, currentUserId, &GetLookup());
}

bool CNimbraDbCache::DoesFilterMatchAnyIssue(int32_t filterId, const CItemToZazizList& issues,
                                             int32_t currentUserId) {
    if (filterId == kRuleFilterEveryIssue) {
        // Even the filter for every issue needs an issue to match, so an empty list gives false
        // here too.
        return AnyIssue(issues, [](const CDefect&) { return true; });
    }
    if (filterId == kRuleFilterNoIssue) {
        return false;
    }
    CFilter* filter = FindCachedFilter(filterId);
    if (!filter) {
        return false;
    }
    // One scan serves the whole list, so the filter, user and lookup are set up once rather than
    // for each issue.
    CFilterScan scan = filter->BeginScan(currentUserId, &GetLookup());
    return AnyIssue(issues, [&](const CDefect& issue) { return scan.Matches(issue); });
}

// ---- ids a rule names

void CNimbraDbCache::ResetRuleFaultLog() {
    // Dropping the set makes each fault eligible for logging again. If the mutex cannot be had in
    // time, the old set stays and faults already in it remain quiet.
    CNBMutexMgr guard(&m_ruleFaultMutex);
    if (guard.GetLock(kRuleFaultLogWaitMs)) {
        m_pRuleFaults.reset();
    }
}

// Records the fault under the mutex and writes the message after the inner block has released it,
// so other readers are not held up by logging. Several readers may get here at once, because the
// cache's read lock is shared.
void CNimbraDbCache::LogRuleFaultOnce(const CFilterRule& rule, int32_t faultKind, int32_t id) {
    {
        CNBMutexMgr guard(&m_ruleFaultMutex);
        if (!guard.GetLock(kRuleFaultLogWaitMs)) {
            return;
        }
        if (!m_pRuleFaults) {
            m_pRuleFaults = std::make_shared<CNBRuleFaultLog>();
        }
        // The second part of the result is false when the key was there before. The first caller
        // to insert it goes on to log; later ones return.
        if (!m_pRuleFaults->m_logged
                 .emplace(rule.GetTypeOption(), rule.GetRecordID(), faultKind, id)
                 .second) {
            return;
        }
    }
    const char* what = faultKind == kFaultFilter ? "filter" : "event definition";
    CNBString text;
    // The fixed words, the longer of the two kinds and an eleven-character id come to 103
    // characters, so the 160 added to the name's length leaves room to spare.
    text.Format(static_cast<int32_t>(rule.GetName().GetLength()) + 160,
                "The AutoAssign rule \"%s\" was skipped because the %s with the ID %d does not "
                "exist.",
                rule.GetName().GetText(), what, id);
    LogCacheMessage(kLogWarning, text.GetText(), 0, -1);
}

// Tells a filter that is missing from one that merely does not match, and logs the former. The
// reserved ids count as known although FindCachedFilter has nothing for them.
bool CNimbraDbCache::IsRuleFilterKnown(const CFilterRule& rule) {
    const int32_t filterId = rule.GetFilterId();
    if (filterId == kRuleFilterEveryIssue || filterId == kRuleFilterNoIssue ||
        FindCachedFilter(filterId)) {
        return true;
    }
    LogRuleFaultOnce(rule, kFaultFilter, filterId);
    return false;
}

// One undeleted action with an unknown event definition disqualifies the whole rule, even if
// another action lists valid users. Only the first such id is logged on a call, because the loop
// ends there.
bool CNimbraDbCache::AreActionEventsKnown(const CAutoAssignRule& rule) {
    const CRuleActionList& actions = rule.GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        const CRuleAction* action = actions.GetActionAt(i);
        if (action && !action->IsDeleted() && action->GetTarget() == kRuleTargetEventUsers &&
            !GetWorkflow().FindEventDefinition(action->GetOption())) {
            LogRuleFaultOnce(rule, kFaultEventDefinition, action->GetOption());
            return false;
        }
    }
    return true;
}

// ---- auto-assignment rules

bool CNimbraDbCache::IsAutoAssignRuleUsable(const CAutoAssignRule& rule) {
    // The rule's event has to exist, be active, have an effect on the assignment and leave the
    // issue in its state. An event that moves the issue to another state is refused even if it
    // assigns users.
    const CEventDefinition* definition = GetWorkflow().FindEventDefinition(rule.GetEventId());
    return definition && definition->IsActive() &&
           definition->GetAssignmentEffect() != kAssignEffectNone &&
           LeadsToNoStateChange(*definition);
}

bool CNimbraDbCache::AddUserToAutoAssignRuleAssignedUsersList(CAdvDynamicArray& users,
                                                              int32_t userId) {
    try {
        const CUserBase* user = GetLookup().FindUser(userId);
        // FindValue gives a position counted from 1, so 0 means the user is not listed yet. This
        // keeps each user in the list once, at the place where they were first named.
        if (!user || user->IsDeleted() || !user->IsActive() || users.FindValue(userId) != 0) {
            return false;
        }
        users.InsertItems(1, kArrayLastIndex, &userId, sizeof(userId));
        return true;
    } catch (...) {
        // An exception costs just this one user: it is logged, and the caller's loop carries on
        // with the next id.
        LogUnexpectedError(kLogError, "CNimbraDbCache::AddUserToAutoAssignRuleAssignedUsersList", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

void CNimbraDbCache::AddAutoAssignRuleUsers(const CDefect& issue, const CAutoAssignRule& rule,
                                            CAdvDynamicArray& users) {
    // The list starts empty for each rule, so users left by a rule that was tried and rejected
    // cannot leak into the next one.
    users.RemoveAllItems();
    const CRuleActionList& actions = rule.GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        const CRuleAction* action = actions.GetActionAt(i);
        if (!action || action->IsDeleted()) {
            continue;
        }
        switch (action->GetTarget()) {
            case kRuleTargetNobody:
                // Nobody outranks what came before and after it: users added by earlier actions
                // are removed and later actions are not read. A rule with "every finder" and then
                // "nobody" ends up with no users.
                users.RemoveAllItems();
                return;
            case kRuleTargetEnteredBy:
                AddUserToAutoAssignRuleAssignedUsersList(users, issue.GetEnteredByID());
                break;
            case kRuleTargetFoundBy:
                // Option 1 adds the first finder, 2 the last and 3 all of them, where someone who
                // found the issue twice is still added once. Other options add no one.
                if (action->GetOption() == 1) {
                    AddUserToAutoAssignRuleAssignedUsersList(users, issue.GetFoundByUserID());
                } else if (action->GetOption() == 2) {
                    AddUserToAutoAssignRuleAssignedUsersList(users, issue.GetLastFoundByUserID());
                } else if (action->GetOption() == 3) {
                    CAdvDynamicArray found(4);
                    issue.CollectFoundByUserIDs(found, nullptr);
                    for (ArrayIndexT n = 1; n <= found.GetCount(); ++n) {
                        AddUserToAutoAssignRuleAssignedUsersList(users, found.GetValue(n));
                    }
                }
                break;
            case kRuleTargetEventUsers:
                // Whatever id comes back for the latest event of that kind passes through the same
                // user check, so an id that belongs to no user adds nobody.
                AddUserToAutoAssignRuleAssignedUsersList(
                    users, issue.GetLatestEventByUser(action->GetOption()));
                break;
            case kRuleTargetListedUsers: {
                const CAdvDynamicArray& listed = action->GetUserIds();
                for (ArrayIndexT n = 1; n <= listed.GetCount(); ++n) {
                    AddUserToAutoAssignRuleAssignedUsersList(users, listed.GetValue(n));
                }
                break;
            }
            default:
                break;
        }
    }
}

// Decides whether one rule applies and fills in its users. On false the list may still hold names,
// for instance when the users were found but the event is missing or not usable, so callers must
// not read it then.
bool CNimbraDbCache::TryAutoAssignRule(const CDefect& issue, const CAutoAssignRule& rule,
                                       bool withFilter, int32_t currentUserId,
                                       CAdvDynamicArray& users) {
    if (rule.IsDisabled() || rule.IsDeleted()) {
        return false;
    }
    // Known is asked before matching, because a missing filter would otherwise look like an
    // ordinary mismatch and go unlogged. Without withFilter the rule's filter id is neither
    // checked nor logged.
    if (withFilter && (!IsRuleFilterKnown(rule) ||
                       !DoesFilterMatchIssue(rule.GetFilterId(), issue, currentUserId))) {
        return false;
    }
    if (!AreActionEventsKnown(rule)) {
        return false;
    }
    // The users first: a rule that names nobody (a default rule left as
    // "unassigned") has no event to check.
    AddAutoAssignRuleUsers(issue, rule, users);
    if (users.GetCount() == 0) {
        return false;
    }
    // Asked separately from IsAutoAssignRuleUsable so that a missing event is logged, while an
    // event that exists but does not fit is refused without a message.
    if (!GetWorkflow().FindEventDefinition(rule.GetEventId())) {
        LogRuleFaultOnce(rule, kFaultEventDefinition, rule.GetEventId());
        return false;
    }
    return IsAutoAssignRuleUsable(rule);
}

void CNimbraDbCache::ApplyAutoAssignRules(const CDefect& issue, int32_t stateId,
                                          int32_t currentUserId, bool& matched,
                                          CAdvDynamicArray& users, int32_t& eventDefinitionId,
                                          CNBString& ruleName) {
    const CStateDefinition* state = GetWorkflow().FindStateDefinition(stateId);
    // An unknown or inactive state returns before any output is touched, so the caller's own
    // values survive. From here on the outputs are reset, and "no rule" reads as false, no users,
    // -1 and an empty name.
    if (!state || !state->IsActive()) {
        return;
    }
    matched = false;
    eventDefinitionId = -1;
    ruleName.Empty();
    users.RemoveAllItems();
    const CAutoAssignRuleList* list =
        GetAutoAssignRulesManager().FindAutoAssignRuleList(kRuleTypeStateChange, stateId);
    if (!list) {
        return;
    }
    // The cached list is shared with other readers: it is walked in order
    // through a sorted view rather than sorted in place.
    std::vector<const CAutoAssignRule*> ordered;
    // The view borrows pointers into the cached list, so it is valid only while the caller's lock
    // keeps that list in place.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        if (const CAutoAssignRule* rule = list->GetAutoAssignRuleAt(i)) {
            ordered.push_back(rule);
        }
    }
    // Rules with the same order value keep their list positions, which makes the choice between
    // them repeatable. Orders 5, 2, 1, 3 are tried as 1, 2, 3, 5.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CAutoAssignRule* a, const CAutoAssignRule* b) {
                         return a->GetOrder() < b->GetOrder();
                     });
    const CAutoAssignRule* applied = nullptr;
    for (const CAutoAssignRule* rule : ordered) {
        // The first rule that succeeds wins and its users are already in the output. A rule that
        // yields no users does not stop the search.
        if (TryAutoAssignRule(issue, *rule, true, currentUserId, users)) {
            applied = rule;
            break;
        }
    }
    // The default rule gets its turn after the listed ones have failed, and its filter id is
    // ignored.
    if (!applied && TryAutoAssignRule(issue, list->GetDefaultRule(), false, currentUserId, users)) {
        applied = &list->GetDefaultRule();
    }
    if (!applied) {
        // A rule refused late can leave its users behind, so they are cleared before reporting
        // that none applied.
        users.RemoveAllItems();
        return;
    }
    matched = true;
    eventDefinitionId = applied->GetEventId();
    ruleName = applied->GetName();
}

// Compares the last assignment event of both versions and adds an action for each user who is in
// the new one but not in the old. Going from users 1 and 2 to users 2 and 3 adds user 3 alone.
// Users who lost the assignment produce nothing, and actions already in the list are kept.
void CNimbraDbCache::DetermineAssignmentChangeActions(CActionOnDefList& actions,
                                                      const CDefect& newIssue,
                                                      const CDefect* oldIssue) {
    try {
        const CHVEvent* latest = newIssue.GetEventList().GetLastAssignmentEvent();
        if (!latest) {
            return;
        }
        // Without an old issue, or with one that was never assigned, there is nothing to compare
        // against and each assigned user counts as new.
        const CHVEvent* before =
            oldIssue ? oldIssue->GetEventList().GetLastAssignmentEvent() : nullptr;
        const CAdvDynamicArray& assigned = latest->GetAssignedUsers();
        for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
            const int32_t userId = assigned.GetValue(i);
            if (!before || before->GetAssignedUsers().FindValue(userId) == 0) {
                actions.Add(kRuleTypeAssigned, userId);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DetermineAssignmentChangeActions", 0,
                           GetDatabaseDirectory());
    }
}

// ---- notification recipients

bool CNimbraDbCache::AddUserNotification(CEmailNotificationList& list, int32_t userId,
                                         int32_t templateId, int32_t flag) {
    // False means either that the user is unknown, inactive or cannot receive mail, or that the
    // list itself declined the entry, as it does for a repeated user and template. Callers
    // counting successes rely on both.
    const CUserBase* user = GetLookup().FindUser(userId);
    if (!user || !user->CanReceiveEmail(false) || !user->IsActive()) {
        return false;
    }
    return flag >= 1 ? list.AddNotificationWithFlag(userId, templateId, flag)
                     : list.AddNotification(userId, templateId);
}

int32_t CNimbraDbCache::AddUsersNotifications(CEmailNotificationList& list,
                                              const CAdvDynamicArray& userIds, int32_t templateId) {
    int32_t added = 0;
    for (ArrayIndexT i = 1; i <= userIds.GetCount(); ++i) {
        if (AddUserNotification(list, userIds.GetValue(i), templateId, 0)) {
            ++added;
        }
    }
    return added;
}

// Runs through the conditions one by one, and the first that fails refuses the user. Those about
// issues need one passing issue in the list, and it need not be the same issue for each, so an
// empty list fails them.
bool CNimbraDbCache::CanUserReceiveNotification(const CUserBase& user,
                                                const CItemToZazizList& issues,
                                                int32_t changedByUserId, const CNotifyRule& rule,
                                                bool checkTemplateGroups) {
    const CEmailTemplateBase* mailTemplate =
        GetEmailTemplates().FindTemplate(rule.GetEmailTemplateId());
    // Checked first because the template is used again for the group test at the end. It must
    // exist even when checkTemplateGroups is false.
    if (!mailTemplate) {
        return false;
    }
    const int32_t userId = user.GetRecordID();
    if (!rule.GetOwnChanges() && userId == changedByUserId) {
        return false;
    }
    if (rule.GetOnlyIfAssigned() &&
        !AnyIssue(issues, [&](const CDefect& issue) { return issue.IsAssignedToUser(userId); })) {
        return false;
    }
    const auto* group =
        dynamic_cast<const CUserGroup*>(GetLookup().FindUserGroup(user.GetGroupId()));
    // A user whose group cannot be found is refused, since the group's limits could not be
    // applied.
    if (!group) {
        return false;
    }
    if (group->IsOnlyMyAdded() &&
        !AnyIssue(issues, [&](const CDefect& issue) { return issue.IsFoundByUser(userId); })) {
        return false;
    }
    // A group filter limits what its members see; one the cache does not
    // hold lets nothing through.
    if (const int32_t filterId = group->GetDefaultFilterId(); filterId > 0) {
        CFilter* filter = FindCachedFilter(filterId);
        if (!filter) {
            return false;
        }
        // The filter runs with the recipient as current user, not the person who made the change,
        // so conditions that depend on the user are judged from the recipient's side.
        CFilterScan scan = filter->BeginScan(userId, &GetLookup());
        if (!AnyIssue(issues, [&](const CDefect& issue) { return scan.Matches(issue); })) {
            return false;
        }
    }
    return !checkTemplateGroups || mailTemplate->IsForAllGroups() ||
           mailTemplate->HasGroup(group->GetRecordID());
}
