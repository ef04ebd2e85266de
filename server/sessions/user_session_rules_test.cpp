// The rule saves on a project of either back end: the Windows client's
// notification (244) and auto-assignment (258) managers and the web
// gateway's commit (252) come back from a fresh load of the project, and the
// lock each save ends lets another session in.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/files/fs_helpers.h"
#include "messages/rules/rule_messages.h"
#include "model/items/record_lock.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/defect_workflow.h"
#include "server/sessions/audit_session_test_support.h"

namespace nb_rule_saves_test {
namespace {

using nb_nimbra_test::NBBackEnd;
using nb_user_session_test::GrantOnly;
using nb_user_session_test::Typed;

// A page value's key as the gateway sends it.
int32_t PageKey(const char (&code)[5]) {
    // The array reference of size 5 takes only a four-letter literal plus its terminator, so a key
    // of another length does not compile. The swap works on an unsigned copy of the code, and the
    // result goes back to the signed type that InsertItem is given.
    uint32_t key = static_cast<uint32_t>(NBKindCode(code));
    SwapBytes32(key);
    return static_cast<int32_t>(key);
}

class RuleSavesTest : public nb_user_session_test::NBAuditSessionTest {
protected:
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16,
                                             const std::vector<int32_t>& rights) {
        // The base class name is needed: this overload hides the four-argument one, so an
        // unqualified call would not compile. Every session of these tests passes false as the
        // third argument.
        return NBAuditSessionTest::LoggedOn(userId, low16, false, rights);
    }
    // A state that auto-assignment rules may serve.
    int32_t AssignmentState() {
        CNBDropdownData states;
        m_project.Cache().GetWorkflow().FillAssignmentStates(states);
        // Item positions start at 1. An empty list gives 0, which callers must reject before using
        // the state in a rule or a list key.
        return states.GetCount() > 0 ? states.GetItemId(1) : 0;
    }
    // Looks the list up in the current cache on each call, so call it after Reload() to see what
    // was stored.
    const CFilterRuleList* StoredNotifyList() {
        return m_project.Cache().GetNotifyRulesManager().FindRuleList(kRuleTypeCreated, 0);
    }
};

TEST_P(RuleSavesTest, WindowsClientNotificationRulesAreStoredAndTheLockEnds) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, {126});
    // Bob gets the same right as Ada, so a missing right cannot explain why his save is refused
    // below. What sets them apart is that only Ada asked for the manager for editing.
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, {126});
    CNBReqGetNotifyRulesManagerForEdit get;
    get.SetOwnerId(0);
    auto copy = Typed<CNBReqGetNotifyRulesManagerForEditResp>(ada->HandleRequest(get));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetStatus(), 0);
    std::unique_ptr<CNotifyRulesManager> rules = copy->ReleaseManager();
    ASSERT_NE(rules, nullptr);
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetName("new issues");
    rule->SetRuleType(kRuleTypeCreated);
    rule->GetOrAddAction(kRuleSetNotify, kRuleTargetEnteredBy, 0);
    rules->AddRule(std::move(rule));

    CNBReqEndEditOfNotifyRulesManager end;
    end.SetOwnerId(0);
    end.SetSave(true);
    end.SetManager(std::move(rules));
    // Bob must try first, while Ada's edit is still open, because her save ends the lock. The same
    // request object is then sent again for Ada, so the refused attempt must leave its manager,
    // with the new rule, in place.
    auto saved = bob->HandleRequest(end);
    EXPECT_EQ(saved->GetStatus(), 22);
    saved = ada->HandleRequest(end);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    // Checked before Reload(), so the answer comes from the cache that served the save.
    EXPECT_TRUE(m_project.Cache().IsRecordNotLocked(0, kLockTypeNotifyRules));

    Reload();
    const CFilterRuleList* list = StoredNotifyList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->CountRules(), 1);
    // The index is GetCount() itself, not one less, because rule positions start at 1; this reads
    // the last rule.
    EXPECT_STREQ(list->GetRuleAt(list->GetCount())->GetName().GetText(), "new issues");
    EXPECT_FALSE(list->GetRuleAt(list->GetCount())->IsNew());
}

TEST_P(RuleSavesTest, WindowsClientAutoAssignRulesAreStored) {
    const int32_t state = AssignmentState();
    ASSERT_NE(state, 0);
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, {123});
    CNBReqEditAutoAssignRulesManager edit;
    edit.SetForEditing(true);
    auto copy = Typed<CNBReqEditAutoAssignRulesManagerResp>(ada->HandleRequest(edit));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetStatus(), 0);
    std::unique_ptr<CAutoAssignRulesManager> rules = copy->ReleaseManager();
    ASSERT_NE(rules, nullptr);
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetName("to nobody");
    // The state is half of the key under which the list is found after the reload; the other half
    // is kRuleTypeStateChange, which is not set on the rule here.
    rule->SetTypeOption(state);
    rule->SetOrder(1);
    rule->SetFilterId(kRuleFilterEveryIssue);
    rule->GetOrAddAction(kRuleSetAutoAssign, kRuleTargetNobody, 0);
    rules->AddRule(std::move(rule));

    CNBReqSaveCancelAutoAssignRulesManager save;
    save.SetSave(true);
    save.SetManager(std::move(rules));
    auto saved = ada->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();

    Reload();
    const CAutoAssignRuleList* list =
        m_project.Cache().GetAutoAssignRulesManager().FindAutoAssignRuleList(kRuleTypeStateChange,
                                                                             state);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->CountRules(), 1);
    EXPECT_STREQ(list->GetRuleAt(list->GetCount())->GetName().GetText(), "to nobody");
}

// Walks the web sequence of begin, open list, OK and commit in one session. The commit request
// carries only a kind and the save flag, so the edited rules have to be held on the server between
// requests.
TEST_P(RuleSavesTest, WebCommitOfAutoAssignRulesNeedsOnlyTheirRight) {
    const int32_t state = AssignmentState();
    ASSERT_NE(state, 0);
    // Right 123 without 126.
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, {123});
    ada->SetFlag(CNBSession::kFlagWeb, true);
    CNBReqWebBeginEditFilterRulesManager begin;
    begin.SetKind(kRuleSetAutoAssign);
    auto page = ada->HandleRequest(begin);
    ASSERT_EQ(page->GetStatus(), 0) << page->GetMessageText().GetText();

    CNBReqWebDispSetupFilterRuleListPage open;
    open.SetKind(kRuleSetAutoAssign);
    // The OK request and the final lookup use this same type and state; a different pair would
    // address another list.
    open.SetListKey(kRuleTypeStateChange, state);
    auto list = Typed<CNBReqWebDispSetupFilterRuleListPageResp>(ada->HandleRequest(open));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetStatus(), 0) << list->GetMessageText().GetText();
    ASSERT_NE(list->GetDefaultRule(), nullptr);
    EXPECT_GT(list->GetChoices(kRuleListEvents).GetCount(), 0);

    // OK with the default rule assigning to whoever entered the issue.
    const CNBDropdownData& events = list->GetChoices(kRuleListEvents);
    int32_t event = 0;
    // Stops at the first event with a positive id. With ids 0, -1 and 7, event becomes 0, then -1,
    // then 7, and the loop ends. If no id is positive, event keeps the last one read, or 0 for an
    // empty list, and the assertion below fails.
    for (int32_t i = 1; i <= events.GetCount() && event <= 0; ++i) {
        event = events.GetItemId(i);
    }
    ASSERT_GT(event, 0);
    CNBReqWebHandleSetupRuleSetCmd ok;
    ok.SetOwnerId(0);
    ok.SetKind(kRuleSetAutoAssign);
    ok.SetListKey(kRuleTypeStateChange, state);
    ok.SetCommand(kRuleListCmdOk);
    ok.GetValues().InsertItem(-1, PageKey("CUBE"), "1");
    // Without the event the default rule is refused and nothing is kept.
    auto refused = ada->HandleRequest(ok);
    EXPECT_EQ(refused->GetStatus(), 11);
    // Added to the request that was just refused, so the value inserted before it is sent again
    // along with the event.
    ok.GetValues().InsertItem(-1, PageKey("ASEV"), std::to_string(event).c_str());
    // An accepted OK answers with the page of the rules manager, not the list page, so the typed
    // result also shows that the command went through.
    auto sets = Typed<CNBReqWebDispEditFilterRulesManagerResp>(ada->HandleRequest(ok));
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetStatus(), 0) << sets->GetMessageText().GetText();

    CNBReqWebEndEditFilterRulesManager commit;
    commit.SetKind(kRuleSetAutoAssign);
    commit.SetSave(true);
    auto committed = ada->HandleRequest(commit);
    ASSERT_EQ(committed->GetStatus(), 0) << committed->GetMessageText().GetText();
    // Must come after the commit, which ends the lock taken for this edit, and before the reload
    // replaces the loaded state.
    EXPECT_TRUE(m_project.Cache().IsRecordNotLocked(0, kLockTypeAutoAssignRules));

    Reload();
    const CAutoAssignRuleList* stored =
        m_project.Cache().GetAutoAssignRulesManager().FindAutoAssignRuleList(kRuleTypeStateChange,
                                                                             state);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->GetDefaultRule().GetActions().FindByType(kRuleTargetEnteredBy), nullptr);
    // The id went out as text in the page values, so this also checks that it was read back as the
    // same number.
    EXPECT_EQ(stored->GetDefaultRule().GetEventId(), event);
}

// The TEST_P bodies above run only once the suite is instantiated with parameters, so without this
// line no back end would be tested.
NB_BOTH_BACK_ENDS(RuleSavesTest);

}  // namespace
}  // namespace nb_rule_saves_test
