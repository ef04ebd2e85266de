/*
 * Checks that the issue workflow creates its own kinds of lists and records, reads itself from a
 * message and copies only to a workflow of the same kind. The tests use workflows made in three
 * ways: freshly constructed, read from hand-built message bytes, and assembled by
 * CWorkflowBuilder.
 */
#include "model/workflow/defect_workflow.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

constexpr int32_t kTask = 0x7461736B;  // 'task'

// The number is spelled out because the record type is part of the message format: its four bytes
// are the letters 'dfct'.
TEST(DefectWorkflow, ConstructedWithIssueListsStampedDfct) {
    CDefectWorkflow workflow;
    EXPECT_EQ(workflow.GetRecordType(), 0x64666374);
    ASSERT_NE(workflow.GetStateList(), nullptr);
    ASSERT_NE(workflow.GetEventList(), nullptr);
    ASSERT_NE(workflow.GetTransitionList(), nullptr);
    EXPECT_NE(dynamic_cast<CDefectStateDefinitionList*>(workflow.GetStateList()), nullptr);
    EXPECT_NE(dynamic_cast<CDefectEventDefinitionList*>(workflow.GetEventList()), nullptr);
    EXPECT_EQ(workflow.GetStateList()->GetRecordType(), kWorkflowRecordTypeDefect);
    EXPECT_EQ(workflow.GetEventList()->GetRecordType(), kWorkflowRecordTypeDefect);
    EXPECT_EQ(workflow.GetTransitionList()->GetRecordType(), kWorkflowRecordTypeDefect);
}

// The lists are stamped with a foreign type first, so a record that always took the issue type
// would fail here.
TEST(DefectWorkflow, ListsCreateIssueRecordsWithTheListsRecordType) {
    CDefectStateDefinitionList states;
    states.SetRecordType(kTask);
    auto state = states.CreateDefinition();
    EXPECT_NE(dynamic_cast<CDefectStateDefinition*>(state.get()), nullptr);
    EXPECT_EQ(state->GetRecordType(), kTask);

    CDefectEventDefinitionList events;
    events.SetRecordType(kTask);
    auto event = events.CreateDefinition();
    EXPECT_NE(dynamic_cast<CDefectEventDefinition*>(event.get()), nullptr);
    EXPECT_EQ(event->GetRecordType(), kTask);
}

// The message holds the workflow's record type, then states, events and transitions in that order,
// each with a record type and a count. Only the state list has a record, with id 7. Without a
// transition no default state is set, so its id is 0 and validation refuses the workflow.
TEST(DefectWorkflow, ReadFromAMessageWithoutTransitionsHasNoDefaultState) {
    NBWireBuilder wire;
    wire.Long(kWorkflowRecordTypeDefect);
    wire.Long(kWorkflowRecordTypeDefect).Long(1);  // states
    wire.RecordPart(7).Long(1).Long(kWorkflowRecordTypeDefect).Text("Open").Text("");
    wire.Byte(1).Short(kStateAttributeOpen).Byte(0).Short(kMultiAssignFirstResponse);
    wire.Long(kWorkflowRecordTypeDefect).Long(0);  // events
    wire.Long(kWorkflowRecordTypeDefect).Long(0);  // transitions
    CNBReqBuffer buffer;
    wire.LoadInto(buffer);

    CDefectWorkflow workflow;
    ASSERT_TRUE(workflow.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(workflow.GetDefaultStateID(), 0);
    CStateDefinition* state = workflow.FindStateDefinition(7);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(dynamic_cast<CDefectStateDefinition*>(state), nullptr);
    EXPECT_STREQ(state->GetName().GetText(), "Open");
    CNBString message;
    EXPECT_FALSE(workflow.ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "You must select a default state before saving the workflow.");
}

// Differs from the issue workflow in nothing but the answer of IsEditable, so that answer alone
// decides the refusals below.
class CTestEditableWorkflow : public CDefectWorkflow {
public:
    bool IsEditable() const override { return true; }
};

TEST(DefectWorkflow, CopiesGoOnlyBetweenWorkflowsOfTheSameKind) {
    CWorkflowBuilder b;
    b.State(1, "New");
    b.Event(10, "Close", {1});
    b.Transition(1, {10}, true);

    CDefectWorkflow copy;
    ASSERT_TRUE(b.Workflow().CopyTo(&copy));
    EXPECT_EQ(copy.GetDefaultStateID(), 1);
    ASSERT_NE(copy.FindEventDefinition(10), nullptr);
    EXPECT_NE(dynamic_cast<CDefectEventDefinition*>(copy.FindEventDefinition(10)), nullptr);

    CTestEditableWorkflow editable;
    // Copying is refused in both directions, and a refused target keeps what it had: the editable
    // one stays empty, and the plain copy keeps default state 1.
    EXPECT_FALSE(b.Workflow().CopyTo(&editable));
    EXPECT_EQ(editable.GetStateList()->GetCount(), 0u);
    EXPECT_FALSE(editable.CopyTo(&copy));
    EXPECT_EQ(copy.GetDefaultStateID(), 1);
}

}  // namespace
