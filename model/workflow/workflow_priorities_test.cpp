/*
 * Checks that a transition's allowed events and its ranking of resulting states stay in step when
 * events are added, removed or redefined. SetUp leaves state 1 with an entry that allows nothing,
 * so each test starts from empty lists. The first test edits through ChangeAllowedEvents; the
 * second changes the records directly and then calls SyncPrioritiesForEvent to bring the
 * transitions back in line. The lists are compared position by position, so order counts as much
 * as content.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/workflow/workflow.h"
#include "model/workflow/workflow_test_fixture.h"
#include "model/workflow/workflow_wire_test_support.h"

namespace {

using IdVector = std::vector<int32_t>;

class WorkflowPriorities : public ::testing::Test {
protected:
    void SetUp() override {
        b.State(1, "Open");
        b.State(2, "Fixed");
        b.State(3, "Closed", kStateAttributeClosed);
        b.Event(4, "Fix", {2});
        b.Event(5, "Close", {2, 3});
        b.Event(6, "Comment", {0});
        m_info = b.Event(7, "Note", {0});
        m_info->SetInformational(true);
        m_open = b.Transition(1, {}, true);
    }

    CWorkflowBuilder b;
    CEventDefinition* m_info = nullptr;
    CTransition* m_open = nullptr;
};

TEST_F(WorkflowPriorities, ChangeAllowedEventsKeepsStatesOthersStillReach) {
    CWorkflow& workflow = b.Workflow();
    CWorkflowIdList ids;
    Ids(ids, {4, 6});
    ASSERT_TRUE(workflow.ChangeAllowedEvents(m_open, ids, true));
    EXPECT_EQ(Values(m_open->GetAllowedEvents()), (IdVector{4, 6}));
    // No state change ranks the transition's own state.
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{2, 1}));

    CWorkflowIdList close;
    // 4 is already allowed, so only 5 is appended. Close leads to 2 and 3; 2 is ranked already, so
    // 3 alone joins at the end.
    Ids(close, {5, 4});
    ASSERT_TRUE(workflow.ChangeAllowedEvents(m_open, close, true));
    EXPECT_EQ(Values(m_open->GetAllowedEvents()), (IdVector{4, 6, 5}));
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{2, 1, 3}));

    // Fix still reaches Fixed, so only Closed leaves the priorities.
    CWorkflowIdList remove;
    Ids(remove, {5});
    ASSERT_TRUE(workflow.ChangeAllowedEvents(m_open, remove, false));
    EXPECT_EQ(Values(m_open->GetAllowedEvents()), (IdVector{4, 6}));
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{2, 1}));

    ASSERT_TRUE(workflow.ChangeAllowedEvents(m_open, ids, false));
    EXPECT_EQ(m_open->GetAllowedEvents().GetCount(), 0u);
    EXPECT_EQ(m_open->GetPriorities().GetCount(), 0u);

    EXPECT_FALSE(workflow.ChangeAllowedEvents(nullptr, ids, true));

    CWorkflowIdList states;
    // 0 stands for the transition's own state, 1, and the repeated 3 is taken once.
    Ids(states, {0, 3, 3});
    workflow.AddPriorityStates(m_open, states);
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{1, 3}));
    workflow.AddPriorityStates(nullptr, states);
}

TEST_F(WorkflowPriorities, SyncDropsInformationalEventsAndFollowsChangedResults) {
    CWorkflow& workflow = b.Workflow();
    CTransition* fixed = b.Transition(2, {4});
    CTransition* gone = b.Transition(3, {7});
    gone->SetDeleted(true);
    Ids(m_open->GetAllowedEvents(), {4, 7});
    // No allowed event leads to 9, so the sync has to drop it along with event 7.
    Ids(m_open->GetPriorities(), {2, 9});

    ASSERT_TRUE(workflow.SyncPrioritiesForEvent(m_info));
    EXPECT_EQ(Values(m_open->GetAllowedEvents()), (IdVector{4}));
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{2}));
    // A deleted transition is left alone.
    EXPECT_EQ(Values(gone->GetAllowedEvents()), (IdVector{7}));

    // Fix now leads to Closed or stays: Fixed goes, the new results join in order.
    CEventDefinition* fix = workflow.FindEventDefinition(4);
    fix->GetResultingStates().RemoveAllItems();
    Ids(fix->GetResultingStates(), {3, 0});
    // In the entry of state 2 the result 0 means 2 itself, so 2 keeps its place and 3 follows it.
    Ids(fixed->GetPriorities(), {2});
    ASSERT_TRUE(workflow.SyncPrioritiesForEvent(fix));
    EXPECT_EQ(Values(m_open->GetPriorities()), (IdVector{3, 1}));
    EXPECT_EQ(Values(fixed->GetPriorities()), (IdVector{2, 3}));
    EXPECT_EQ(Values(m_open->GetAllowedEvents()), (IdVector{4}));

    EXPECT_FALSE(workflow.SyncPrioritiesForEvent(nullptr));
}

}  // namespace
