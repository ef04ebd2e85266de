/*
 * These parameterized tests save workflows, rules, templates and filters through one test database
 * object and check the result by reading it back into fresh objects, so a pass depends on what was
 * stored and not on what the saving object still holds in memory. The fixture opens a new project
 * for each test and closes it afterwards. Tests that need states and an event call
 * SaveSmallWorkflow first, because it fills the record ids they look up. Deletes and direct table
 * writes run inside RunInTransaction, while direct table reads first take a connection into a
 * local holder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/filters/defect_filter.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/workflow_rows_test_support.h"

namespace nb_workflow_records_test {
namespace {

using nb_nimbra_test::MakeProject;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;
using nb_workflow_rows_test::RowsOf;
using nb_workflow_rows_test::SWorkflowRows;

// The text keeps the array's own order, so comparing it with a literal checks the sequence of ids
// as well as their presence.
std::string Ids(const CAdvDynamicArray& ids) {
    CNBString text;
    ids.FormatCommaList(text);
    return text.GetText();
}

// The caller owns the array. Passing .get() of an unnamed result lends a pointer that lasts only
// until the end of that statement.
std::unique_ptr<CAdvDynamicArray> IdArray(const char* commaList) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    ids->ParseCommaList(commaList);
    return ids;
}

// GoogleTest builds a new fixture object for each test and back end, so no rows or ids carry over
// between tests. m_project is declared before m_db and is therefore destroyed after it, which
// keeps the project alive as long as the database object that was opened on it.
class WorkflowRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        // The cast gives null for a project of the other kind. That only selects the failure text;
        // both kinds go through the same Ok and Open checks.
        const auto* pg = dynamic_cast<const NBPgProject*>(m_project.get());
        ASSERT_TRUE(m_project->Ok()) << (pg != nullptr ? pg->Error() : "native project");
        ASSERT_TRUE(m_project->Open(m_db));
    }
    // GoogleTest runs this even when an assertion in SetUp stopped early, so Close can be called
    // on a database that was never opened.
    void TearDown() override { NBTestProject::Close(m_db); }

    // The stored workflow, read as an editing copy.
    std::unique_ptr<CDefectWorkflowEditObj> ReadEditable() {
        // CreateLists comes before the read because the read fills lists that must already exist
        // and be empty. The checks are EXPECT and not ASSERT since ASSERT needs a function
        // returning void.
        auto workflow = std::make_unique<CDefectWorkflowEditObj>();
        EXPECT_TRUE(workflow->CreateLists());
        EXPECT_TRUE(m_db.ReadWorkflowDefinition(workflow.get()));
        return workflow;
    }
    // Each call reads the database again, so tests use the result both as proof of what is stored
    // and as the baseline for a compared save.
    std::unique_ptr<CDefectWorkflow> ReadPlain() {
        auto workflow = std::make_unique<CDefectWorkflow>();
        EXPECT_TRUE(workflow->CreateLists());
        EXPECT_TRUE(m_db.ReadWorkflowDefinition(workflow.get()));
        return workflow;
    }

    // Two states, one event from the first to the second, and a transition
    // from the first allowing the event; all new, saved once.
    void SaveSmallWorkflow() {
        CDefectWorkflowEditObj workflow;
        ASSERT_TRUE(workflow.CreateLists());
        CStateDefinitionEditObj* open =
            workflow.GetStateEditList()->AddStateFromValues("Open", "", true, 1, 1, false, 1);
        CStateDefinitionEditObj* fixed =
            workflow.GetStateEditList()->AddStateFromValues("Fixed", "", true, 2, 1, false, 1);
        CEventDefinitionEditObj* fix = workflow.GetEventEditList()->AddEventFromValues(
            "Fix", "", true, 1, false, true, true, 1, 2, "", false);
        ASSERT_TRUE(open && fixed && fix);
        // An unsaved state has a negative key. The event and the transition below refer to the
        // states through such keys, and the save has to swap them for real record ids.
        ASSERT_LT(open->GetKey(), 0);
        AppendDefinitionId(fix->GetResultingStates(), fixed);
        CTransitionEditObj* from =
            workflow.GetTransitionEditList()->AddNewTransition(open->GetKey(), true);
        ASSERT_NE(from, nullptr);
        from->AddAllowedEvent(fix);
        // Fixed goes in before Open, the reverse of the order in which they were created, so a
        // save or read that sorted the priorities would be noticed.
        from->AddPriorityState(fixed);
        from->AddPriorityState(open);
        bool changed = false;
        ASSERT_TRUE(m_db.SaveWorkflowDefinition(&workflow, &changed));
        // The ids are read from the same objects that were saved, so this works only after
        // SaveWorkflowDefinition has put the assigned record ids into them.
        m_nOpen = open->GetRecordID();
        m_nFixed = fixed->GetRecordID();
        m_nFix = fix->GetRecordID();
        ASSERT_GT(m_nOpen, 0);
        ASSERT_GT(m_nFixed, 0);
        ASSERT_GT(m_nFix, 0);
    }

    std::unique_ptr<NBTestProject> m_project = MakeProject(GetParam());
    NBTestNimbraDatabase m_db;
    // The three ids stay -1 in a test that does not call SaveSmallWorkflow.
    int32_t m_nOpen = -1;
    int32_t m_nFixed = -1;
    int32_t m_nFix = -1;
};

// The references were made while the states and the event were unsaved. If a list were written
// before its keys were translated, a negative number would come back here in place of the id.
TEST_P(WorkflowRecordsTest, NewStatesReachEventsAndTransitionsByTheirStoredIds) {
    SaveSmallWorkflow();
    auto stored = ReadPlain();
    ASSERT_EQ(stored->GetStateList()->GetCount(), 2u);
    ASSERT_EQ(stored->GetEventList()->GetCount(), 1u);
    ASSERT_EQ(stored->GetTransitionList()->GetCount(), 1u);
    const CEventDefinition* fix = stored->FindEventDefinition(m_nFix);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(Ids(fix->GetResultingStates()), std::to_string(m_nFixed));
    // Positions in these lists start at 1, so this is the first and only transition.
    const CTransition* from = stored->GetTransitionList()->GetTransitionAt(1);
    EXPECT_EQ(from->GetStateId(), m_nOpen);
    EXPECT_TRUE(from->IsDefault());
    EXPECT_EQ(Ids(from->GetAllowedEvents()), std::to_string(m_nFix));
    EXPECT_EQ(Ids(from->GetPriorities()), std::to_string(m_nFixed) + "," + std::to_string(m_nOpen));
}

// Deactivating sets no modified mark; the save writes the state anyway.
TEST_P(WorkflowRecordsTest, AnUnmarkedDeactivatedStateIsStored) {
    SaveSmallWorkflow();
    auto workflow = ReadEditable();
    CStateDefinition* fixed = workflow->FindStateDefinition(m_nFixed);
    ASSERT_NE(fixed, nullptr);
    fixed->SetActive(false);
    // The mark is cleared explicitly, so the test holds whatever SetActive does to it. No stored
    // workflow is passed to the save below, so there is no baseline that could reveal the change
    // either.
    fixed->SetModified(false);
    ASSERT_TRUE(m_db.SaveWorkflowDefinition(workflow.get(), nullptr));

    auto stored = ReadPlain();
    ASSERT_EQ(stored->GetStateList()->GetCount(), 2u);
    EXPECT_FALSE(stored->FindStateDefinition(m_nFixed)->IsActive());
    EXPECT_TRUE(stored->FindStateDefinition(m_nOpen)->IsActive());
    // Deactivating a state is not deleting it: its row stays, and so does the transition.
    EXPECT_EQ(stored->GetTransitionList()->GetCount(), 1u);
}

TEST_P(WorkflowRecordsTest, ReadingIntoANonEmptyStateListFailsBeforeAnyRow) {
    SaveSmallWorkflow();
    CDefectWorkflow workflow;
    ASSERT_TRUE(workflow.CreateLists());
    // One hand-made state is enough to make the list non-empty. The counts after the failed read,
    // still 1 state and 0 events, show that it stopped before adding anything.
    workflow.GetStateList()->AddItem(new CDefectStateDefinition);
    // The capture has to exist before the call whose messages it collects. The whole vector is
    // compared, so a second log line would fail the test as well as a different text.
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.ReadWorkflowDefinition(&workflow));
    EXPECT_EQ(workflow.GetStateList()->GetCount(), 1u);
    EXPECT_EQ(workflow.GetEventList()->GetCount(), 0u);
    const std::vector<std::string> expected{
        std::to_string(kLogError) +
        " Unable to read the list of state definitions from the project because the specified "
        "list is not empty."};
    EXPECT_EQ(log.Lines(), expected);
}

// A deleted event leaves no reference: auto-assignment rules, event-users
// actions of both rule kinds, option 90 and every occurrence in the groups'
// denied events.
TEST_P(WorkflowRecordsTest, DeletingAnEventClearsEveryReferenceToIt) {
    SaveSmallWorkflow();
    const int32_t fix = m_nFix;
    // Only one event is stored, so this number belongs to no event. With a fix id of 1 it is
    // \"8\", and the denied list below is \"1,8,1\".
    const std::string other = std::to_string(fix + 7);
    int32_t denyingGroup = -1;
    int32_t otherGroup = -1;
    ASSERT_TRUE(m_db.RunInTransaction([&] {
        CUserGroup denying;
        denying.SetName("Testers");
        // The event stands on both sides of the other id. Removing just the first occurrence would
        // leave \"8,1\" in the example above, and the test expects \"8\".
        denying.SetDeniedEvents(
            IdArray((std::to_string(fix) + "," + other + "," + std::to_string(fix)).c_str()));
        CUserGroup unrelated;
        unrelated.SetName("Others");
        unrelated.SetDeniedEvents(IdArray(other.c_str()));
        return m_db.m_UserGroupTblMgr.WriteRecordToDatabase(&denying, denyingGroup, 0) &&
               m_db.m_UserGroupTblMgr.WriteRecordToDatabase(&unrelated, otherGroup, 0) &&
               m_db.m_DbOptionsTblMgr.SetFixEventID(fix);
    }));

    CNotifyRulesManager notify;
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("Mail the fixers");
    mail->SetRuleType(kRuleTypeChanged);
    mail->GetOrAddAction(1, kRuleTargetEventUsers, fix);
    mail->GetOrAddAction(1, kRuleTargetFoundBy, fix);  // an option, not an event
    notify.AddRule(std::move(mail));
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));
    CAutoAssignRulesManager assign;
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetName("To the fixer");
    rule->SetTypeOption(m_nFixed);
    rule->SetOrder(1);
    // The rule refers to the event twice, in its own event id and in the option of the action
    // added next. Both have to become -1.
    rule->SetEventId(fix);
    rule->GetOrAddAction(kAssignActionType, kRuleTargetEventUsers, fix);
    assign.AddRule(std::move(rule));
    ASSERT_TRUE(m_db.SaveSystemAutoAssignRulesManager(&assign));

    auto workflow = ReadEditable();
    // This only marks the event. The save that follows removes the row and clears the references
    // held in the other tables.
    workflow->FindEventDefinition(fix)->SetDeleted(true);
    ASSERT_TRUE(m_db.SaveWorkflowDefinition(workflow.get(), nullptr));

    EXPECT_EQ(ReadPlain()->GetEventList()->GetCount(), 0u);
    CNotifyRulesManager notifyAfter;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&notifyAfter, 0));
    const CRuleActionList& mailActions = notifyAfter.GetListAt(1)->GetRuleAt(1)->GetActions();
    ASSERT_EQ(mailActions.GetCount(), 2u);
    EXPECT_EQ(mailActions.FindByType(kRuleTargetEventUsers)->GetOption(), -1);
    // The found-by action holds the same number as the deleted event, so clearing options by
    // number alone, without looking at the target, would turn this one into -1 too.
    EXPECT_EQ(mailActions.FindByType(kRuleTargetFoundBy)->GetOption(), fix);
    CAutoAssignRulesManager assignAfter;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&assignAfter));
    // No rule type was set on the rule, yet it is found under kRuleTypeStateChange, so that is the
    // kind a new auto-assignment rule is filed under.
    const CAutoAssignRule* stored =
        assignAfter.FindAutoAssignRuleList(kRuleTypeStateChange, m_nFixed)->GetAutoAssignRuleAt(1);
    EXPECT_EQ(stored->GetEventId(), -1);
    EXPECT_EQ(stored->GetActions().GetActionAt(1)->GetOption(), -1);

    // From here on the table managers are read directly, so the holder keeps a connection until
    // the end of the test.
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    EXPECT_EQ(m_db.m_DbOptionsTblMgr.GetFixEventID(), -1);
    for (const auto& [group, denied] : {std::pair{denyingGroup, other}, {otherGroup, other}}) {
        bool found = false;
        // The getter below reads the row the manager is positioned on, so the seek must come
        // first. The seek can succeed without finding a row, which is why found is checked
        // separately.
        ASSERT_TRUE(m_db.m_UserGroupTblMgr.SeekByRecordID(group, found) && found);
        CNBString text;
        EXPECT_EQ(std::string(m_db.m_UserGroupTblMgr.GetStrEventSecurityDenied(text)), denied);
    }
}

// The first rule of each table takes id 1, so their actions share an owner id.
TEST_P(WorkflowRecordsTest, RuleKindsKeepTheirOwnActionsThroughReadAndStateDelete) {
    SaveSmallWorkflow();
    CNotifyRulesManager notify;
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("On fixed");
    mail->SetRuleType(kRuleTypeStateChange);
    // The type option ties the rule to a state. This is what makes the rule go when Fixed is
    // deleted further down.
    mail->SetTypeOption(m_nFixed);
    mail->GetOrAddAction(1, kRuleTargetEnteredBy, 0);
    notify.AddRule(std::move(mail));
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));
    CAutoAssignRulesManager assign;
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetName("On open");
    rule->SetTypeOption(m_nOpen);
    rule->SetOrder(1);
    rule->GetOrAddAction(kAssignActionType, kRuleTargetFoundBy, 1);
    assign.AddRule(std::move(rule));
    // The list is looked up only after AddRule has put a rule for Open into the manager. The
    // default rule set up here brings an action of its own, which counts in the total at the end
    // of the test.
    assign.FindAutoAssignRuleList(kRuleTypeStateChange, m_nOpen)->InitDefaultRule();
    ASSERT_TRUE(m_db.SaveSystemAutoAssignRulesManager(&assign));
    // This is a precondition for the rest of the test. With different owner ids, a read or delete
    // that forgot to check the rule kind would still pick the right actions.
    ASSERT_EQ(notify.GetListAt(1)->GetRuleAt(1)->GetRecordID(),
              assign.GetListAt(1)->GetRuleAt(1)->GetRecordID());

    CNotifyRulesManager notifyRead;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&notifyRead, 0));
    ASSERT_EQ(notifyRead.GetListCount(), 1);
    const CRuleActionList& mailActions = notifyRead.GetListAt(1)->GetRuleAt(1)->GetActions();
    ASSERT_EQ(mailActions.GetCount(), 1u);
    EXPECT_EQ(mailActions.GetActionAt(1)->GetTarget(), kRuleTargetEnteredBy);
    CAutoAssignRulesManager assignRead;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&assignRead));
    const CRuleActionList& assignActions = assignRead.GetListAt(1)->GetRuleAt(1)->GetActions();
    ASSERT_EQ(assignActions.GetCount(), 1u);
    EXPECT_EQ(assignActions.GetActionAt(1)->GetTarget(), kRuleTargetFoundBy);

    // Fixed's notification rule goes with its action; Open's rule stays whole.
    ASSERT_TRUE(m_db.RunInTransaction([&] { return m_db.DeleteStateDefinition(m_nFixed); }));
    CNotifyRulesManager notifyAfter;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&notifyAfter, 0));
    // Losing its last rule removes the whole list for Fixed and does not leave an empty one
    // behind.
    EXPECT_EQ(notifyAfter.GetListCount(), 0);
    CAutoAssignRulesManager assignAfter;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&assignAfter));
    ASSERT_EQ(assignAfter.GetListCount(), 1);
    EXPECT_EQ(assignAfter.GetListAt(1)->GetRuleAt(1)->GetActions().GetCount(), 1u);
    EXPECT_EQ(ReadPlain()->GetStateList()->GetCount(), 1u);
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    // The open rule's action and its list's default "make unassigned".
    EXPECT_EQ(m_db.m_RuleActionsTblMgr.GetUndeletedRecordCount(), 2);
}

TEST_P(WorkflowRecordsTest, ListedUsersAreStoredAsTheirIdsJoinedByCommas) {
    CNotifyRulesManager notify;
    // Notification rules are stored per owner. Owner 0 is the one the other tests read, so a
    // different number shows here that the two sets stay apart.
    notify.SetOwnerId(5);
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("Tell them");
    mail->SetRuleType(kRuleTypeCreated);
    auto* action = new CRuleAction;
    action->SetTarget(kRuleTargetListedUsers);
    // This text contradicts the ids added below. Reading back \"9,3,12\" shows that the save
    // builds the stored text from the id array and ignores what was there before.
    action->SetOptionText("stale");
    // Each pass appends one id at the end. The ids are deliberately out of order, since a sorted
    // list would come back as \"3,9,12\".
    for (int32_t id : {9, 3, 12}) {
        action->GetUserIds().InsertItems(1, kArrayLastIndex, &id, sizeof(id));
    }
    mail->GetActions().AddItem(action);
    notify.AddRule(std::move(mail));
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));

    {
        // The inner block releases the connection before the rules are read back below. The row is
        // found through action, which is still used after being handed to the rule because the
        // save sets the record id in that object.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder));
        bool found = false;
        ASSERT_TRUE(m_db.m_RuleActionsTblMgr.SeekByRecordID(action->GetRecordID(), found) && found);
        CNBString text;
        EXPECT_EQ(std::string(m_db.m_RuleActionsTblMgr.GetActionOptionStr(text)), "9,3,12");
    }
    // On the SQL back end the column is also read with a plain query, so the check does not rest
    // on the same code that wrote it. On the other back end the cast is null and this step is
    // skipped.
    if (const auto* pg = dynamic_cast<const NBPgProject*>(m_project.get())) {
        EXPECT_EQ(pg->Pg().Query("SELECT ActOpStr FROM RULEACTN"), "9,3,12");
    }
    CNotifyRulesManager mine;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&mine, 5));
    EXPECT_EQ(mine.GetOwnerId(), 5);
    ASSERT_EQ(mine.GetListCount(), 1);
    EXPECT_EQ(Ids(mine.GetListAt(1)->GetRuleAt(1)->GetActions().GetActionAt(1)->GetUserIds()),
              "9,3,12");
    CNotifyRulesManager project;
    // Rules owned by 5 must not appear among those of owner 0.
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&project, 0));
    EXPECT_EQ(project.GetListCount(), 0);
}

// Every occurrence goes, so that no action names a user who is gone.
TEST_P(WorkflowRecordsTest, ARemovedUserLeavesEveryListedUsersAction) {
    CNotifyRulesManager notify;
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("Tell them");
    mail->SetRuleType(kRuleTypeCreated);
    mail->GetOrAddAction(1, kRuleTargetListedUsers, 0, IdArray("4,9,4").get());
    // The same number 4 is put into an action that does not list users, both as option and as
    // text. It must survive, because there it is not a user id.
    mail->GetOrAddAction(1, kRuleTargetFoundBy, 4);
    mail->GetActions().GetActionAt(2)->SetOptionText("4");
    notify.AddRule(std::move(mail));
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));

    ASSERT_TRUE(m_db.RunInTransaction([&] {
        return m_db.RemoveUserFromRuleActions(4, "Unable to delete user record because ");
    }));
    CNotifyRulesManager after;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&after, 0));
    const CRuleActionList& actions = after.GetListAt(1)->GetRuleAt(1)->GetActions();
    const CRuleAction* listed = actions.FindByType(kRuleTargetListedUsers);
    // The stored text and the ids read from it are both checked: \"4,9,4\" without 4 is \"9\".
    EXPECT_STREQ(listed->GetOptionText().GetText(), "9");
    EXPECT_EQ(Ids(listed->GetUserIds()), "9");
    EXPECT_STREQ(actions.FindByType(kRuleTargetFoundBy)->GetOptionText().GetText(), "4");
}

TEST_P(WorkflowRecordsTest, OrderZeroReadsBackAsTheListsDefaultRule) {
    CAutoAssignRulesManager assign;
    // The two rules share one type option and so one list; the order alone decides their place.
    // Order 0 becomes the default rule and order 1 the first numbered rule, so the list counts 1
    // and not 2.
    for (int32_t order : {0, 1}) {
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetName(order == 0 ? "Default" : "First");
        rule->SetTypeOption(4);
        rule->SetOrder(order);
        rule->GetOrAddAction(kAssignActionType,
                             order == 0 ? kRuleTargetNobody : kRuleTargetEnteredBy, 0);
        assign.AddRule(std::move(rule));
    }
    ASSERT_TRUE(m_db.SaveSystemAutoAssignRulesManager(&assign));

    CAutoAssignRulesManager read;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&read));
    ASSERT_EQ(read.GetListCount(), 1);
    CAutoAssignRuleList* list = read.FindAutoAssignRuleList(kRuleTypeStateChange, 4);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_STREQ(list->GetRuleAt(1)->GetName().GetText(), "First");
    EXPECT_STREQ(list->GetDefaultRule().GetName().GetText(), "Default");
    // A record id other than -1 shows that the default came from a stored row and was not just
    // made up in memory by the read.
    EXPECT_NE(list->GetDefaultRule().GetRecordID(), -1);
    ASSERT_EQ(list->GetDefaultRule().GetActions().GetCount(), 1u);
    EXPECT_EQ(list->GetDefaultRule().GetActions().GetActionAt(1)->GetTarget(), kRuleTargetNobody);

    // A deleted rule goes with its actions.
    list->GetRuleAt(1)->SetDeleted(true);
    ASSERT_TRUE(m_db.SaveSystemAutoAssignRulesManager(&read));
    CAutoAssignRulesManager after;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&after));
    // The list is still found although it has no numbered rule left, as the default rule remains
    // stored.
    EXPECT_EQ(after.FindAutoAssignRuleList(kRuleTypeStateChange, 4)->GetCount(), 0u);
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    // Two actions were stored, one per rule. The deleted rule takes its own along, and the
    // default's is the one left.
    EXPECT_EQ(m_db.m_RuleActionsTblMgr.GetUndeletedRecordCount(), 1);
}

TEST_P(WorkflowRecordsTest, DeletingATemplateClearsOnlyTheOptionsAndRulesThatUseIt) {
    int32_t kept = -1;
    int32_t kTemplate = -1;
    ASSERT_TRUE(m_db.RunInTransaction([&] {
        CEmailTemplate mail;
        mail.SetName("Closed");
        CEmailTemplate other;
        other.SetName("Imported");
        // The order in this chain matters: each write fills in the record id that the option
        // setters further along pass on. A failed step ends the chain, and the false result fails
        // the assertion.
        return m_db.m_EmailTemplateTblMgr.WriteRecordToDatabase(&mail, kTemplate, 0) &&
               m_db.m_EmailTemplateTblMgr.WriteRecordToDatabase(&other, kept, 0) &&
               m_db.m_DbOptionsTblMgr.SetCloseNotificationTemplateID(kTemplate) &&
               m_db.m_DbOptionsTblMgr.SetMailImportAckTemplateID(kept);
    }));
    CNotifyRulesManager notify;
    // One rule uses each template, so the delete has one reference to clear and one to leave
    // alone.
    for (int32_t id : {kTemplate, kept}) {
        auto rule = std::make_unique<CNotifyRule>();
        rule->SetName(("Mail " + std::to_string(id)).c_str());
        rule->SetRuleType(kRuleTypeCreated);
        rule->SetEmailTemplateId(id);
        notify.AddRule(std::move(rule));
    }
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));

    ASSERT_TRUE(m_db.RunInTransaction([&] { return m_db.DeleteEmailTemplate(kTemplate); }));
    CNotifyRulesManager after;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&after, 0));
    std::vector<int32_t> templates;
    // The ids are collected and sorted, so the test does not depend on the order in which the
    // rules are read. The cleared rule's -1 then comes first. The cast is needed because the
    // template id is reached through CNotifyRule and not through the list's rule type.
    for (ArrayIndexT i = 1; i <= after.GetListAt(1)->GetCount(); ++i) {
        templates.push_back(
            dynamic_cast<CNotifyRule*>(after.GetListAt(1)->GetRuleAt(i))->GetEmailTemplateId());
    }
    std::sort(templates.begin(), templates.end());
    EXPECT_EQ(templates, (std::vector<int32_t>{-1, kept}));
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    EXPECT_EQ(m_db.m_DbOptionsTblMgr.GetCloseNotificationTemplateID(), -1);
    EXPECT_EQ(m_db.m_DbOptionsTblMgr.GetMailImportAckTemplateID(), kept);
}

TEST_P(WorkflowRecordsTest, DeletingAFilterMakesTheRulesThatUsedItMatchNothing) {
    CDefectFilter filter;
    filter.SetName("Crashes");
    const int32_t filterId = m_db.SaveFilterRecord(&filter);
    ASSERT_NE(filterId, -1);
    CNotifyRulesManager notify;
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("Crash mail");
    mail->SetRuleType(kRuleTypeCreated);
    mail->SetFilterId(filterId);
    notify.AddRule(std::move(mail));
    ASSERT_TRUE(m_db.SaveSystemNotifyRulesManager(&notify));
    CAutoAssignRulesManager assign;
    // The second number belongs to no stored filter, and the rule is saved with it all the same.
    // It serves twice: as the reference that the first delete must leave alone, and later as the
    // missing filter whose delete must fail.
    for (int32_t filterUsed : {filterId, filterId + 1}) {
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetName(("Rule " + std::to_string(filterUsed)).c_str());
        rule->SetTypeOption(1);
        // Both orders are above 0, so neither rule becomes the list's default and both are counted
        // by the loops below.
        rule->SetOrder(filterUsed == filterId ? 1 : 2);
        rule->SetFilterId(filterUsed);
        assign.AddRule(std::move(rule));
    }
    ASSERT_TRUE(m_db.SaveSystemAutoAssignRulesManager(&assign));

    {
        // The capture covers only the call with the invalid id, so messages from the real delete
        // cannot mix with the expected line.
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_db.DeleteFilterRecord(-1));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   std::to_string(kLogError) +
                                   " Unable to delete the filter because record ID is invalid."}));
    }
    ASSERT_TRUE(m_db.DeleteFilterRecord(filterId));

    CNotifyRulesManager notifyAfter;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&notifyAfter, 0));
    EXPECT_EQ(notifyAfter.GetListAt(1)->GetRuleAt(1)->GetFilterId(), kRuleFilterNoIssue);
    CAutoAssignRulesManager assignAfter;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&assignAfter));
    std::vector<int32_t> filters;
    for (ArrayIndexT i = 1; i <= assignAfter.GetListAt(1)->GetCount(); ++i) {
        filters.push_back(assignAfter.GetListAt(1)->GetRuleAt(i)->GetFilterId());
    }
    std::sort(filters.begin(), filters.end());
    // With a filter id of 3 the rules started with 3 and 4 and now hold -1 and 4.
    EXPECT_EQ(filters, (std::vector<int32_t>{-1, filterId + 1}));

    // A filter that is not there fails the delete and changes no rule.
    EXPECT_FALSE(m_db.DeleteFilterRecord(filterId + 1));
    CAutoAssignRulesManager unchanged;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&unchanged));
    filters.clear();
    for (ArrayIndexT i = 1; i <= unchanged.GetListAt(1)->GetCount(); ++i) {
        filters.push_back(unchanged.GetListAt(1)->GetRuleAt(i)->GetFilterId());
    }
    std::sort(filters.begin(), filters.end());
    EXPECT_EQ(filters, (std::vector<int32_t>{-1, filterId + 1}));
}

// A save compared against the stored workflow writes only the rows that
// differ, and what it stores reads back exactly as the edited copy, as a
// save of every row does. The saves run in turn on one project.
TEST_P(WorkflowRecordsTest, AComparedSaveWritesOnlyChangedRowsAndStoresTheCopyExactly) {
    SaveSmallWorkflow();
    // Each case starts from what the previous one stored, so the order of the cases is part of the
    // test. Moving one, such as the removal of Closed ahead of its addition, breaks it.
    struct SCase {
        const char* name;
        std::function<void(CDefectWorkflowEditObj&)> edit;
        // Added, changed and deleted rows each count as one.
        int32_t rows;
    };
    const auto named = [](CDefectWorkflowEditObj& w, const char* name) {
        CStateDefinition* state = w.FindStateByName(name);
        EXPECT_NE(state, nullptr) << name;
        return state;
    };
    const std::vector<SCase> cases = {
        {"nothing changed", [](CDefectWorkflowEditObj&) {}, 0},
        {"one row changed",
         [&](CDefectWorkflowEditObj& w) { named(w, "Fixed")->SetDescription("done"); }, 1},
        {"a row added",
         [](CDefectWorkflowEditObj& w) {
             EXPECT_NE(w.GetStateEditList()->AddStateFromValues("Closed", "", true, 3, 2, false, 1),
                       nullptr);
         },
         1},
        {"rows reordered",
         [&](CDefectWorkflowEditObj& w) {
             // The orders go from 1 and 2 to 2 and 1, so both state rows differ from the stored
             // ones.
             named(w, "Open")->SetOrder(2);
             named(w, "Fixed")->SetOrder(1);
         },
         2},
        {"a transition's events emptied",
         [](CDefectWorkflowEditObj& w) {
             // All items from position 1 on are removed. The events belong to the transition, so
             // emptying the list costs one written row.
             CStateAllowedEventList& allowed =
                 w.GetTransitionList()->GetTransitionAt(1)->GetAllowedEvents();
             allowed.RemoveItems(static_cast<uint32_t>(allowed.GetCount()), 1);
         },
         1},
        {"a row removed", [&](CDefectWorkflowEditObj& w) { named(w, "Closed")->SetDeleted(true); },
         1},
        {"everything replaced",
         [](CDefectWorkflowEditObj& w) {
             // Marking an item as deleted does not shrink the list, so the ascending loop reaches
             // each state. The six rows are two states, one event and one transition deleted, plus
             // one state and one transition added.
             for (ArrayIndexT i = 1; i <= w.GetStateList()->GetCount(); ++i) {
                 w.GetStateList()->GetAt(int32_t(i))->SetDeleted(true);
             }
             w.GetEventList()->GetAt(1)->SetDeleted(true);
             w.GetTransitionList()->GetTransitionAt(1)->SetDeleted(true);
             CStateDefinitionEditObj* fresh =
                 w.GetStateEditList()->AddStateFromValues("New", "", true, 1, 1, false, 1);
             // This assertion leaves only the lambda, before fresh is dereferenced for its key.
             ASSERT_NE(fresh, nullptr);
             EXPECT_NE(w.GetTransitionEditList()->AddNewTransition(fresh->GetKey(), true), nullptr);
         },
         6},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline must match the database at the time of the save, so it is read again for
        // each case. The edited copy is a separate object, because changing the baseline itself
        // would hide the difference.
        auto stored = ReadPlain();
        auto edited = ReadEditable();
        c.edit(*edited);
        // Starting from -1 keeps a save that never sets the count from passing the case that
        // expects 0.
        int32_t written = -1;
        ASSERT_TRUE(m_db.SaveWorkflowDefinition(edited.get(), nullptr, stored.get(), &written));
        EXPECT_EQ(written, c.rows);
        EXPECT_EQ(RowsOf(*ReadPlain()), RowsOf(*edited));
    }
    // Two states at the start, one added, one removed, then both replaced by one, leaves 1.
    EXPECT_EQ(ReadPlain()->GetStateList()->GetCount(), 1u);
}

// A save that fails midway stores none of it, so the stored workflow it
// was compared against still holds and the same change is written in full
// by the next save.
TEST_P(WorkflowRecordsTest, AComparedSaveThatFailsMidwayLeavesTheOldWorkflow) {
    SaveSmallWorkflow();
    auto stored = ReadPlain();
    // The rows are taken before any edit and serve as the measure for the state after the failed
    // save.
    const SWorkflowRows before = RowsOf(*stored);
    auto edited = ReadEditable();
    edited->FindStateDefinition(m_nOpen)->SetDescription("changed");
    edited->FindEventDefinition(m_nFix)->SetDescription("changed");
    // A state where a transition belongs fails the transitions, the last step.
    ASSERT_TRUE(edited->GetTransitionList()->AddItem(new CDefectStateDefinition));
    {
        nb_log_test::LogCapture log;
        int32_t written = -1;
        EXPECT_FALSE(m_db.SaveWorkflowDefinition(edited.get(), nullptr, stored.get(), &written));
    }
    // The state and event changes come before the failing transitions, so equality here shows that
    // they were undone too.
    EXPECT_EQ(RowsOf(*ReadPlain()), before);

    // The first edited copy still contains the misplaced state and would fail again, so the retry
    // starts from a new one. The old baseline can be reused because the failed save stored
    // nothing.
    auto retried = ReadEditable();
    retried->FindStateDefinition(m_nOpen)->SetDescription("changed");
    retried->FindEventDefinition(m_nFix)->SetDescription("changed");
    int32_t written = -1;
    ASSERT_TRUE(m_db.SaveWorkflowDefinition(retried.get(), nullptr, stored.get(), &written));
    // One state row and one event row differ from the baseline, which makes 2.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(RowsOf(*ReadPlain()), RowsOf(*retried));
}

// Tests declared with TEST_P do not run until the suite is instantiated, and this line does that
// for the back ends GetParam returns.
NB_BOTH_BACK_ENDS(WorkflowRecordsTest);

}  // namespace
}  // namespace nb_workflow_records_test
