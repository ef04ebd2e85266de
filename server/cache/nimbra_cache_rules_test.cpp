/*
 * Exercises rule filters, auto-assignment and notification recipients on a cache filled by the
 * RulesCacheTest fixture. Tests of rule choice add rules for a state and send an issue through
 * Apply, which presets each output so that "left alone" and "reset" look different. Others call a
 * single step directly, such as collecting a rule's users or comparing two assignments. Tables of
 * cases carry the expected result in each row, with a trace naming the row that failed.
 */
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/mail/email_notification.h"
#include "model/rules/notify_rule.h"
#include "server/cache/rules_test_support.h"

namespace {

using namespace nb_rules_test;
using nb_event_test::kAssign;
using nb_event_test::kAssigned;
using nb_event_test::kComment;
using nb_event_test::kFix;
using nb_event_test::kOpen;

// Issues of one change, not owned.
struct IssueView {
    CDefectList list;
    explicit IssueView(std::initializer_list<CDefect*> issues) {
        // The tests hold their issues in unique_ptrs, and one issue may sit in several views. An
        // owning list would delete them a second time.
        list.SetOwnsItems(false);
        for (CDefect* issue : issues) {
            list.AddItem(issue);
        }
    }
};

class CacheRulesTest : public RulesCacheTest {
protected:
    struct Outcome {
        bool matched = true;
        std::vector<int32_t> users;
        int32_t eventId = 0;
        std::string name;
    };
    // Hands the call values it would not produce itself: matched true, user 9, event 555 and the
    // name "untouched". A test can then see whether the outputs were left alone, cleared or
    // filled.
    Outcome Apply(const CDefect& issue, int32_t stateId) {
        Outcome out;
        CAdvDynamicArray users(4);
        int32_t preset = 9;
        users.InsertItems(1, kArrayLastIndex, &preset, sizeof(preset));
        CNBString name("untouched");
        out.eventId = 555;
        cache.ApplyAutoAssignRules(issue, stateId, kAda, out.matched, users, out.eventId, name);
        out.users = Ids(users);
        out.name = name.GetText();
        return out;
    }
};

TEST_F(CacheRulesTest, FilterZeroMatchesEveryIssueMinusOneAndUnknownNone) {
    auto low = MakeIssue(1, {kAda}, 2);
    auto high = MakeIssue(2, {kAda}, 1);
    struct Case {
        int32_t filterId;
        bool low;
        bool high;
    };
    // The two flags give the expected answer for the low and the high issue. The missing filter
    // behaves like the one for no issue rather than like the one for every issue.
    const Case cases[] = {{kRuleFilterEveryIssue, true, true},
                          {kRuleFilterNoIssue, false, false},
                          {kHighFilter, false, true},
                          {kMissingFilter, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterId);
        EXPECT_EQ(cache.DoesFilterMatchIssue(c.filterId, *low, kAda), c.low);
        EXPECT_EQ(cache.DoesFilterMatchIssue(c.filterId, *high, kAda), c.high);
        IssueView both({low.get(), high.get()});
        // No row matches the low issue alone, so the answer for both issues together equals the
        // one for the high issue.
        EXPECT_EQ(cache.DoesFilterMatchAnyIssue(c.filterId, both.list, kAda), c.high);
        IssueView lowOnly({low.get()});
        EXPECT_EQ(cache.DoesFilterMatchAnyIssue(c.filterId, lowOnly.list, kAda), c.low);
    }
    IssueView none({});
    EXPECT_FALSE(cache.DoesFilterMatchAnyIssue(kRuleFilterEveryIssue, none.list, kAda));
}

TEST_F(CacheRulesTest, InactiveOrUnknownStateLeavesEveryOutputAsItWas) {
    // This rule would assign the user who entered the issue if the state were accepted, so
    // untouched outputs show that the state check came first. The other state, 77, does not exist.
    CAutoAssignRule* rule = AddRule(kParked, 1, "parked", 0, kAutoAssign);
    AddAction(*rule, kRuleTargetEnteredBy);
    auto issue = MakeIssue(1, {kAda});
    for (int32_t state : {kParked, 77}) {
        Outcome out = Apply(*issue, state);
        EXPECT_TRUE(out.matched);
        EXPECT_EQ(out.users, std::vector<int32_t>{9});
        EXPECT_EQ(out.eventId, 555);
        EXPECT_EQ(out.name, "untouched");
    }
}

TEST_F(CacheRulesTest, RulesAreTriedInOrderUntilOneNamesUsers) {
    // Added out of order: the list's order decides.
    CAutoAssignRule* listed = AddRule(kAssigned, 5, "listed", 0, kAutoAssign);
    AddAction(*listed, kRuleTargetListedUsers, 0, {kBob});
    // Second in order: it collects Carla as finder, then the nobody action clears the list. With
    // no users left the rule does not apply, and the search goes on.
    CAutoAssignRule* nobody = AddRule(kAssigned, 2, "found then nobody", 0, kAutoAssign);
    AddAction(*nobody, kRuleTargetFoundBy, 3);
    AddAction(*nobody, kRuleTargetNobody);
    // Lowest order and therefore first in line, but a disabled rule is passed over before its
    // filter or actions are looked at.
    CAutoAssignRule* disabled = AddRule(kAssigned, 1, "disabled", 0, kAutoAssign);
    AddAction(*disabled, kRuleTargetEnteredBy);
    disabled->SetDisabled(true);
    CAutoAssignRule* noIssue = AddRule(kAssigned, 3, "no issue", kRuleFilterNoIssue, kAutoAssign);
    AddAction(*noIssue, kRuleTargetEnteredBy);

    auto issue = MakeIssue(1, {kCarla});
    // Tried as disabled (1), found then nobody (2), no issue (3) and listed (5). The first three
    // fail for different reasons, so Bob comes from the rule that was added first.
    Outcome out = Apply(*issue, kAssigned);
    EXPECT_TRUE(out.matched);
    EXPECT_EQ(out.users, std::vector<int32_t>{kBob});
    EXPECT_EQ(out.eventId, kAutoAssign);
    EXPECT_EQ(out.name, "listed");
}

TEST_F(CacheRulesTest, DefaultRuleDecidesWhenNoListedRuleMatches) {
    CAutoAssignRule* high = AddRule(kOpen, 1, "high only", kHighFilter, kAutoAssign);
    AddAction(*high, kRuleTargetListedUsers, 0, {kBob});
    // The default rule has no filter, even one that would refuse the issue.
    CAutoAssignRule* fallback = AddRule(kOpen, 0, "enterer", kRuleFilterNoIssue, kAutoAssign);
    AddAction(*fallback, kRuleTargetEnteredBy);

    // This issue does not pass the high filter, so the listed rule fails and the default one
    // assigns Ada, who entered it.
    auto low = MakeIssue(1, {kCarla}, 2);
    Outcome out = Apply(*low, kOpen);
    EXPECT_TRUE(out.matched);
    EXPECT_EQ(out.users, std::vector<int32_t>{kAda});
    EXPECT_EQ(out.name, "enterer");

    // Here the listed rule matches and the default rule is not consulted, so Ada is not added
    // beside Bob.
    auto high2 = MakeIssue(2, {kCarla}, 1);
    EXPECT_EQ(Apply(*high2, kOpen).users, std::vector<int32_t>{kBob});
}

TEST_F(CacheRulesTest, NoRuleAppliesGivesNothing) {
    CAutoAssignRule* empty = AddRule(kOpen, 1, "nobody", 0, kAutoAssign);
    AddAction(*empty, kRuleTargetNobody);
    auto issue = MakeIssue(1, {kAda});
    Outcome out = Apply(*issue, kOpen);
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(out.users.empty());
    // Having found no rule, the call resets the outputs: the preset 555 becomes -1, and the name
    // and users are emptied.
    EXPECT_EQ(out.eventId, -1);
    EXPECT_EQ(out.name, "");
}

TEST_F(CacheRulesTest, RulesNamingMissingIdsAreSkippedAndLoggedOnce) {
    nb_log_test::LogCapture log;
    // The first three rules each name Carla, a valid user, so her absence from the result shows
    // that the whole rule was skipped and not just the part with the unknown id.
    CAutoAssignRule* lostFilter = AddRule(kOpen, 1, "lost filter", kMissingFilter, kAutoAssign);
    AddAction(*lostFilter, kRuleTargetListedUsers, 0, {kCarla});
    CAutoAssignRule* lostEvent = AddRule(kOpen, 2, "lost event", 0, 88);
    AddAction(*lostEvent, kRuleTargetListedUsers, 0, {kCarla});
    // The unknown id sits in an action here, while the rule's own event is fine. That alone is
    // enough to skip it.
    CAutoAssignRule* lostAction = AddRule(kOpen, 3, "lost action event", 0, kAutoAssign);
    AddAction(*lostAction, kRuleTargetEventUsers, -1);
    AddAction(*lostAction, kRuleTargetListedUsers, 0, {kCarla});
    // Users that are unknown, deleted or inactive are left out, not assigned.
    CAutoAssignRule* ghosts = AddRule(kOpen, 4, "ghosts", 0, kAutoAssign);
    // With all three users dropped the rule names nobody, and the next one is tried. Missing users
    // add no line to the log, as the expected list shows.
    AddAction(*ghosts, kRuleTargetListedUsers, 0, {77, kEve, kDan});
    CAutoAssignRule* good = AddRule(kOpen, 5, "good", 0, kAutoAssign);
    // Dan and 77 are dropped and the second Bob is a duplicate, which leaves Bob once.
    AddAction(*good, kRuleTargetListedUsers, 0, {kDan, kBob, 77, kBob});

    auto issue = MakeIssue(1, {kAda});
    // The second pass gives the same assignment but must not add log lines, so three faults remain
    // three lines over two calls.
    for (int32_t pass = 0; pass < 2; ++pass) {
        Outcome out = Apply(*issue, kOpen);
        EXPECT_EQ(out.users, std::vector<int32_t>{kBob});
        EXPECT_EQ(out.name, "good");
    }
    const std::vector<std::string> expected = {
        "3 The AutoAssign rule \"lost filter\" was skipped because the filter with the ID 99 "
        "does not exist.",
        "3 The AutoAssign rule \"lost event\" was skipped because the event definition with the "
        "ID 88 does not exist.",
        "3 The AutoAssign rule \"lost action event\" was skipped because the event definition "
        "with the ID -1 does not exist."};
    EXPECT_EQ(log.Lines(), expected);

    // A new load logs them again.
    cache.ResetRuleFaultLog();
    Apply(*issue, kOpen);
    // After the reset the same three faults are logged once more: 3 and 3 make 6.
    EXPECT_EQ(log.Lines().size(), 6u);

    // Default rules never stored share record id 0; each state's is logged.
    for (int32_t state : {kAssigned, nb_event_test::kReview}) {
        CAutoAssignRule* fallback = AddRule(state, 0, "default", 0, 88);
        fallback->SetRecordID(0);
        AddAction(*fallback, kRuleTargetEnteredBy);
        EXPECT_FALSE(Apply(*issue, state).matched);
    }
    EXPECT_EQ(log.Lines().size(), 8u);
}

TEST_F(CacheRulesTest, OnlyEventsThatAssignWithoutStateChangeAreUsable) {
    struct Case {
        int32_t eventId;
        bool usable;
    };
    const Case cases[] = {{kAutoAssign, true}, {kAutoClear, true}, {kRetired, false},
                          {kComment, false},   {kAssign, false},   {kFix, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventId);
        // A bare rule with nothing but an event id is enough, since usability depends on the event
        // definition and not on filter, actions or order.
        CAutoAssignRule rule;
        rule.SetEventId(c.eventId);
        EXPECT_EQ(cache.IsAutoAssignRuleUsable(rule), c.usable);
    }
}

TEST_F(CacheRulesTest, ActionsNameTheirUsersInOrderOnceEach) {
    // Entered by Ada, found by Ada then Carla, the latest Comment by Ada.
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    // Brings the issue's state in line with its events before any rule reads it.
    ASSERT_TRUE(issue->UpdateStateFromEvents(&cache.GetWorkflow()));
    struct Action {
        int32_t target;
        int32_t option;
        std::vector<int32_t> ids;
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        std::vector<int32_t> users;
    };
    // Each row lists the actions in the order they are added and the users expected from them. The
    // row with finders and then nobody ends empty, and the last row shows that Ada, added as
    // enterer, is not repeated when she is also listed.
    const std::vector<Case> cases = {
        {"entered by", {{kRuleTargetEnteredBy, 0, {}}}, {kAda}},
        {"first finder", {{kRuleTargetFoundBy, 1, {}}}, {kAda}},
        {"last finder", {{kRuleTargetFoundBy, 2, {}}}, {kCarla}},
        {"every finder", {{kRuleTargetFoundBy, 3, {}}}, {kAda, kCarla}},
        {"latest comment", {{kRuleTargetEventUsers, kComment, {}}}, {kAda}},
        {"listed", {{kRuleTargetListedUsers, 0, {kCarla, kBob}}}, {kCarla, kBob}},
        {"finders then nobody", {{kRuleTargetFoundBy, 3, {}}, {kRuleTargetNobody, 0, {}}}, {}},
        {"enterer then listed",
         {{kRuleTargetEnteredBy, 0, {}}, {kRuleTargetListedUsers, 0, {kAda, kBob}}},
         {kAda, kBob}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutoAssignRule rule;
        for (const Action& a : c.actions) {
            CAdvDynamicArray ids(4);
            for (int32_t id : a.ids) {
                ids.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            }
            // An action without ids passes null rather than an empty array.
            rule.GetOrAddAction(kAssignActionType, a.target, a.option,
                                a.ids.empty() ? nullptr : &ids);
        }
        CAdvDynamicArray users(4);
        // Called directly, so neither a filter nor an event has to be set on the rule.
        cache.AddAutoAssignRuleUsers(*issue, rule, users);
        EXPECT_EQ(Ids(users), c.users);
    }
}

TEST_F(CacheRulesTest, AssignmentChangeNamesOnlyNewAssignees) {
    auto before = MakeIssue(1, {kAda});
    // Adds one assignment event on the given day of May and updates the state afterwards. The
    // different days make it clear which assignment is the later one.
    auto assign = [&](CDefect& issue, std::initializer_list<int32_t> users, int16_t day) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(kAssign);
        event->SetResultingState(kAssigned);
        event->SetDate(CHVDate(2026, 5, day));
        for (int32_t user : users) {
            event->AddAssignedUser(user);
        }
        issue.AddEvent(std::move(event), true, &cache.GetWorkflow());
        issue.UpdateStateFromEvents(&cache.GetWorkflow());
    };
    assign(*before, {kAda, kBob}, 1);
    // The second assignment goes to a copy, so the original still ends with Ada and Bob and can
    // serve as the old version.
    std::unique_ptr<CDefect> after = before->CreateCopy();
    ASSERT_NE(after, nullptr);
    assign(*after, {kBob, kCarla}, 2);

    auto pairs = [](const CActionOnDefList& actions) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
            int32_t code = 0;
            int32_t user = 0;
            actions.GetPair(i, code, user);
            out.emplace_back(code, user);
        }
        return out;
    };
    CActionOnDefList reassigned;
    cache.DetermineAssignmentChangeActions(reassigned, *after, before.get());
    // Bob was assigned before and Ada is no longer assigned, so Carla alone is reported. The 8 is
    // the code the cache adds for an assignment.
    EXPECT_EQ(pairs(reassigned), (std::vector<std::pair<int32_t, int32_t>>{{8, kCarla}}));

    CActionOnDefList added;
    cache.DetermineAssignmentChangeActions(added, *after, nullptr);
    // With no old issue the latest assignment counts in full. Ada is missing because she appears
    // only in the earlier event.
    EXPECT_EQ(pairs(added), (std::vector<std::pair<int32_t, int32_t>>{{8, kBob}, {8, kCarla}}));

    CActionOnDefList unassigned;
    // The new version has no assignment event, so nothing is reported even though the old one had
    // assignees.
    cache.DetermineAssignmentChangeActions(unassigned, *MakeIssue(2, {kAda}), before.get());
    EXPECT_EQ(unassigned.GetCount(), 0u);
}

TEST_F(CacheRulesTest, NotificationsGoOnlyToActiveUsersWhoCanReceiveMail) {
    CEmailNotificationList list;
    struct Case {
        int32_t userId;
        int32_t flag;
        bool added;
    };
    // The rows share one list and depend on their order: the second Ada row is refused because the
    // first already added her with the same template.
    const Case cases[] = {{kAda, 0, true},  {kAda, 0, false}, {kBob, 1, true},
                          {kDan, 0, false}, {kFay, 0, false}, {77, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(cache.AddUserNotification(list, c.userId, kNoticeTemplate, c.flag), c.added);
    }
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetEntryAt(1)->GetUserId(), kAda);
    EXPECT_EQ(list.GetEntryAt(1)->GetExtraValue(), 0);
    // A flag of 1 takes the other route into the list and ends up as the entry's extra value.
    // Without a flag that value is 0.
    EXPECT_EQ(list.GetEntryAt(2)->GetUserId(), kBob);
    EXPECT_EQ(list.GetEntryAt(2)->GetExtraValue(), 1);

    CEmailNotificationList many;
    CAdvDynamicArray ids(4);
    ids.ParseCommaList("1,2,4,6,77,1,3");
    // Seven ids yield three notifications. The second 1 repeats the first, and 77 belongs to no
    // user.
    EXPECT_EQ(cache.AddUsersNotifications(many, ids, kTestersTemplate), 3);
}

TEST_F(CacheRulesTest, RecipientTestFollowsRuleGroupAndTemplate) {
    auto low = MakeIssue(1, {kAda}, 2);
    auto other = MakeIssue(2, {kAda}, 2);
    auto mine = MakeIssue(3, {kBob}, 1);
    CAdvDynamicArray bob(4);
    bob.ParseCommaList("2");
    // Bob both found this issue and is assigned to it, so it can satisfy the assignment condition
    // as well as his group's limit to issues he found.
    mine->SetAssignedUsers(bob);
    auto user = [&](int32_t id) {
        return static_cast<const CUserBase*>(cache.GetUserList().FindItemByRecordID(id));
    };

    // Rule and call flags of a case.
    constexpr int32_t kOwn = 1, kAssignedOnly = 2, kGroups = 4, kUsual = kOwn | kGroups;
    CDefect* l = low.get();
    CDefect* o = other.get();
    CDefect* m = mine.get();
    struct Case {
        const char* name;
        int32_t userId;
        std::vector<CDefect*> issues;
        int32_t templateId;
        int32_t flags;
        bool expected;
    };
    // Several rows differ in one thing only. The two about Bob's own change differ in kOwn, and
    // the last two in kGroups, so a changed answer points to a single condition. In the row with
    // three issues the last one alone is assigned to Bob, which shows that the search does not
    // stop at the first issue.
    const std::vector<Case> cases = {
        {"plain", kAda, {l}, kNoticeTemplate, kUsual, true},
        {"unknown template", kAda, {l}, 55, kUsual, false},
        {"own change refused", kBob, {m}, kNoticeTemplate, kGroups, false},
        {"own change wanted", kBob, {m}, kNoticeTemplate, kUsual, true},
        {"third issue assigned", kBob, {l, o, m}, kNoticeTemplate, kOwn | kAssignedOnly, true},
        {"none assigned", kBob, {l, o}, kNoticeTemplate, kUsual | kAssignedOnly, false},
        {"own issues only, not found", kBob, {l}, kNoticeTemplate, kUsual, false},
        {"group filter matches one", kCarla, {l, m}, kNoticeTemplate, kUsual, true},
        {"group filter matches none", kCarla, {l}, kNoticeTemplate, kUsual, false},
        {"group filter not held", kGus, {l}, kNoticeTemplate, kUsual, false},
        {"group not held", kHal, {l}, kNoticeTemplate, kUsual, false},
        {"template lists the group", kBob, {m}, kTestersTemplate, kUsual, true},
        {"template rules the group out", kAda, {l}, kTestersTemplate, kUsual, false},
        {"template groups not asked", kAda, {l}, kTestersTemplate, kOwn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNotifyRule rule;
        rule.SetEmailTemplateId(c.templateId);
        rule.SetOwnChanges((c.flags & kOwn) != 0);
        rule.SetOnlyIfAssigned((c.flags & kAssignedOnly) != 0);
        IssueView view({});
        for (CDefect* issue : c.issues) {
            view.list.AddItem(issue);
        }
        // Bob is the one who made the change in each row, so the own-change condition can refuse
        // no one but him.
        EXPECT_EQ(cache.CanUserReceiveNotification(*user(c.userId), view.list, kBob, rule,
                                                   (c.flags & kGroups) != 0),
                  c.expected);
    }
}

}  // namespace
