// The notification mail of one save in a cache of 500 users with 5 rules
// each (a filter on priority, the user notified by a shared template), in
// the same run as:
// - BM_FiltersDirectly, the floor: the same 2,500 filter evaluations for
//   the issue and each owner, nothing else;
// BM_BuildSaveMail collects the rules' recipients (filter, then the
// recipient test of each) and builds the messages; it should stay within a
// small factor of the floor.

#include <benchmark/benchmark.h>

#include <memory>

#include "model/defects/defect.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/filters/defect_filter.h"
#include "model/filters/restriction.h"
#include "model/lookup/lookup_test_support.h"
#include "model/mail/email_notification.h"
#include "model/mail/email_template.h"
#include "model/mail/mail_message.h"
#include "model/options/db_options.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"

namespace {

// Both benchmarks report kUsers * kRulesPerUser items per iteration, 500 * 5 = 2,500, so their
// items per second compare directly; changing either count moves both.
constexpr int32_t kUsers = 500;
constexpr int32_t kRulesPerUser = 5;
// Ties three places together: the record id given to the filter, the filter id in each rule and
// the id BM_FiltersDirectly evaluates.
constexpr int32_t kFilterId = 7;
constexpr int32_t kTemplateId = 1;

// Mail configured; nothing is queued in the benchmark.
class CBenchServerRoad : public CNBCacheServerRoad {
public:
    // The message arrives by value, so it is destroyed by the time the call is over, and true
    // reports it as queued.
    bool QueueMailMessage(std::unique_ptr<CNBMailMessage>) override { return true; }
    bool QueueMailMessageList(CNBMailMessageList& messages) override {
        messages.RemoveAll();
        return true;
    }
    bool IsEmailNotificationEnabled() override { return true; }
    bool GetProjectEntryName(int32_t, CNBString& name) override {
        name.Assign("Bench");
        return true;
    }
    // With no update reported and both clone calls returning null, the road supplies no user list;
    // the users are those CMailBench adds.
    bool IsUpdateNeeded(const CHVDateTime&) override { return false; }
    std::unique_ptr<CHVUserList> CloneChangedUserList(const CHVDateTime&, CHVDateTime&) override {
        return nullptr;
    }
    std::unique_ptr<CHVUserList> CloneUserList(CHVDateTime&) override { return nullptr; }
};

// Fills a cache in memory without loading a project. Every rule names the same filter and
// template, and the filter asks for the priority the issue is given (1), so a rule goes on to its
// recipient test instead of ending at the filter.
struct CMailBench {
    CMailBench() {
        SetCacheServerRoad(&road);
        AddFixedIssueFieldDefinitions(cache.GetFieldDefinitions());
        cache.GetProjectOptions().SetFlag(kOptMailEnabled, true);
        auto* group = new CUserGroup;
        group->SetRecordID(1);
        group->SetName("All");
        cache.GetUserGroupList().AddItem(group);
        auto mailTemplate = std::make_unique<CEmailTemplate>();
        mailTemplate->SetRecordID(kTemplateId);
        mailTemplate->SetName("Changed");
        mailTemplate->SetSubject("%summ% changed");
        mailTemplate->SetBody("%CHNG%");
        mailTemplate->SetOneMessageForAll(true);
        cache.GetEmailTemplates().AddItem(mailTemplate.release());
        auto* filter = new CDefectFilter;
        filter->SetRecordID(kFilterId);
        filter->SetName("High");
        auto restriction = filter->CreateRestrictionForField(5, &cache.GetLookup());
        restriction->SetFieldKey(5);
        restriction->SetAttribute(kRestrictionCodeList, CNBString("1"));
        auto row = std::make_unique<CFilterRow>();
        // The restriction has to be complete by now: this move and the one into InsertRow leave
        // both local pointers null.
        row->m_pRestriction = std::move(restriction);
        filter->InsertRow(1, std::move(row));
        cache.GetFilterList().AddItem(filter);
        for (int32_t id = 1; id <= kUsers; ++id) {
            // Ids run from 1 to kUsers without gaps; BM_FiltersDirectly counts through the same
            // range.
            CUser* user = nb_lookup_test::AddTestUser(cache.GetUserList(), id, "User",
                                                      std::to_string(id).c_str(), "", 1, false);
            user->SetEmailType(1);
            user->SetEmailAddress(("u" + std::to_string(id) + "@example.com").c_str());
            for (int32_t r = 0; r < kRulesPerUser; ++r) {
                // A user's five rules are identical and all target their owner, so one save
                // reaches each user through five rules.
                auto rule = std::make_unique<CNotifyRule>();
                rule->SetRuleType(kRuleTypeChanged);
                rule->SetFilterId(kFilterId);
                rule->SetEmailTemplateId(kTemplateId);
                rule->GetOrAddAction(0, kRuleTargetRulesOwner, 0, nullptr);
                user->GetNotifyRules().AddRule(std::move(rule));
            }
        }
        // Runs after the last user is in the list, so that the rebuilt memberships take in all
        // 500.
        cache.RebuildUserGroupMemberships();
        issue.SetRecordID(1);
        issue.SetSummary("Bench issue");
        issue.SetPriorityID(1);
    }
    // Unregisters the road while it still exists. The members then go in reverse order, issue,
    // cache, road, so the road also outlives the cache; keep it declared first.
    ~CMailBench() { SetCacheServerRoad(nullptr); }

    CBenchServerRoad road;
    CNimbraDbCache cache;
    CDefect issue;
};

// Built on the first call and shared by both benchmarks. Each calls it ahead of its timed loop, so
// the setup is not measured.
CMailBench& Bench() {
    static CMailBench bench;
    return bench;
}

void BM_BuildSaveMail(benchmark::State& state) {
    CMailBench& bench = Bench();
    CActionOnDefList triggers;
    // Must be the type the rules were given in CMailBench, or the rules would not be the ones this
    // save triggers.
    triggers.Add(kRuleTypeChanged, 0);
    for (auto _ : state) {
        // Entries and messages are new in each iteration, so the time includes allocating and
        // freeing them.
        CEmailNotificationList entries;
        bench.cache.GetRulesBasedNotifications(entries, triggers, -1, &bench.issue);
        CNBMailMessageList messages;
        bench.cache.BuildMessagesForNotifications(entries, messages, &bench.issue, -1, "changed");
        benchmark::DoNotOptimize(messages.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kUsers * kRulesPerUser);
}
BENCHMARK(BM_BuildSaveMail)->Unit(benchmark::kMillisecond);

void BM_FiltersDirectly(benchmark::State& state) {
    CMailBench& bench = Bench();
    for (auto _ : state) {
        // The sum gives every evaluation a visible result, which DoNotOptimize then keeps from
        // being discarded.
        int32_t matched = 0;
        for (int32_t id = 1; id <= kUsers; ++id) {
            for (int32_t r = 0; r < kRulesPerUser; ++r) {
                matched += bench.cache.DoesFilterMatchIssue(kFilterId, bench.issue, id) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * kUsers * kRulesPerUser);
}
BENCHMARK(BM_FiltersDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
