/*
 * Checks CDefectWorkflow from two sides: the bytes it writes and reads, and the answers it gives
 * about states, events and transitions. WorkflowWire holds two of each, compares buffers with
 * bytes spelled out by hand and feeds the same bytes, or cut forms of them, back into an empty
 * workflow. WorkflowTest fills a larger workflow and runs tables of cases against it. GoogleTest
 * builds a new fixture object for each test, so a test may deactivate or delete entries without
 * disturbing the others.
 */
#include "model/workflow/workflow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_wire_test_support.h"

namespace {

// Differs from CDefectWorkflow only in what IsEditable answers, which is enough for CopyTo to
// refuse it as a target.
class CEditableTestWorkflow : public CDefectWorkflow {
public:
    bool IsEditable() const override { return true; }
};

// States 1 Open, 2 Fixed (only assigned users), 3 Closed, 4 Parked
// (inactive), 5 Lost (no transition). Events 10 Assign (assigns in place),
// 11 Fix -> 2, 12 Close -> 3, 13 Comment (informational), 14 Reopen -> 0 or 1,
// 15 Old (inactive, assigns in place).
class WorkflowTest : public ::testing::Test {
protected:
    // State 5 gets no transition, while state 4 gets one although it is inactive, so the tests can
    // tell a missing transition from an inactive state.
    void SetUp() override {
        State(1, "Open", kStateAttributeOpen);
        State(2, "Fixed", kStateAttributeOpen)->SetOnlyAssignedUsers(true);
        State(3, "Closed", kStateAttributeClosed);
        State(4, "Parked", kStateAttributeOpen)->SetActive(false);
        State(5, "Lost", kStateAttributeOpen);
        Event(10, "Assign", {0})->SetAssignmentEffect(kAssignEffectAssigns);
        Event(11, "Fix", {2});
        Event(12, "Close", {3});
        Event(13, "Comment", {0})->SetInformational(true);
        Event(14, "Reopen", {0, 1});
        CEventDefinition* old = Event(15, "Old", {0});
        old->SetAssignmentEffect(kAssignEffectAssigns);
        old->SetActive(false);
        // The second list ranks resulting states: 3 has place 1 and 2 has place 2. It runs against
        // numeric order, so a comparison by ID would give the wrong answer in
        // CompareStatePriority.
        Transition(1, {10, 11}, {3, 2})->SetDefault(true);
        Transition(2, {12, 10}, {});
        Transition(3, {14}, {});
        Transition(4, {15, 10}, {});
    }

    // Returns the raw pointer taken before the move, so callers can change further settings while
    // the state list owns the object. It must not be deleted and lasts only as long as the list
    // keeps the state.
    CStateDefinition* State(int32_t id, const char* name, int16_t attribute) {
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetStateAttribute(attribute);
        CStateDefinition* raw = state.get();
        m_workflow.GetStateList()->AddDefinition(std::move(state), true, false);
        return raw;
    }
    // The resulting states may hold 0, which stands for <No State Change>, next to real state IDs,
    // as Reopen does with 0 and 1.
    CEventDefinition* Event(int32_t id, const char* name, std::initializer_list<int32_t> states) {
        auto event = std::make_unique<CDefectEventDefinition>();
        event->SetRecordID(id);
        event->SetName(name);
        Ids(event->GetResultingStates(), states);
        CEventDefinition* raw = event.get();
        m_workflow.GetEventList()->AddDefinition(std::move(event), true, false);
        return raw;
    }
    CTransition* Transition(int32_t stateId, std::initializer_list<int32_t> events,
                            std::initializer_list<int32_t> priorities) {
        auto transition = std::make_unique<CTransition>();
        // State 3 gets transition 103: the record ID differs from the state ID, so a lookup that
        // mixed up the two would fail.
        transition->SetRecordID(100 + stateId);
        transition->SetStateId(stateId);
        Ids(transition->GetAllowedEvents(), events);
        Ids(transition->GetPriorities(), priorities);
        CTransition* raw = transition.get();
        m_workflow.GetTransitionList()->AddTransition(std::move(transition));
        return raw;
    }

    CDefectWorkflow m_workflow;
};

// ---------------------------------------------------------------- wire forms

void EventBytes(NBWireBuilder& b, int32_t id, int32_t order, const char* name,
                const char* description, bool active, std::initializer_list<int32_t> states) {
    // Only the parameters vary; the other values are fixed because the fixture leaves those
    // settings of its events alone. Order and width of each value matter, since the tests compare
    // whole buffers.
    b.RecordPart(id).Long(order).Long(kTestDfct).Text(name).Text(description);
    b.Byte(active ? 1 : 0).Byte(0).Byte(0).Byte(0).Short(1).Short(2).Byte(0);
    IdList(b, states);
    b.Text("").Text("").Long(0).Byte(1);
}

// Holds an active and an inactive state, an active and an inactive event, and a transition from
// each state, so that the full and the summary form give different bytes.
class WorkflowWire : public ::testing::Test {
protected:
    void SetUp() override {
        auto* states = m_workflow.GetStateList();
        for (auto [id, name, active] :
             {std::tuple{1, "Open", true}, std::tuple{2, "Parked", false}}) {
            auto state = std::make_unique<CDefectStateDefinition>();
            state->SetRecordID(id);
            state->SetName(name);
            state->SetDescription("about");
            state->SetActive(active);
            states->AddDefinition(std::move(state), true, false);
        }
        auto* events = m_workflow.GetEventList();
        for (auto [id, name, active] :
             {std::tuple{10, "Fix", true}, std::tuple{11, "Old", false}}) {
            auto event = std::make_unique<CDefectEventDefinition>();
            event->SetRecordID(id);
            event->SetName(name);
            event->SetDescription("why");
            event->SetActive(active);
            Ids(event->GetResultingStates(), {1});
            events->AddDefinition(std::move(event), true, false);
        }
        // The lists count from 1, so this reaches both states and both events.
        for (ArrayIndexT i = 1; i <= 2; ++i) {
            states->GetAt(static_cast<int32_t>(i))->SetModified(false);
            events->GetAt(static_cast<int32_t>(i))->SetModified(false);
        }
        // The inactive state 2 gets a transition too, so the summary test can show it being left
        // out along with its state.
        for (int32_t stateId : {1, 2}) {
            auto transition = std::make_unique<CTransition>();
            transition->SetRecordID(100 + stateId);
            transition->SetStateId(stateId);
            transition->SetDefault(stateId == 1);
            Ids(transition->GetAllowedEvents(), {10});
            m_workflow.GetTransitionList()->AddTransition(std::move(transition));
        }
    }

    // Mirrors the transition loop in SetUp, with no priorities. A change to its length also
    // changes the cut lengths in CutOrBrokenWorkflowIsRefusedAndLeftEmpty.
    static void TransitionBytes(NBWireBuilder& b, int32_t stateId) {
        b.RecordPart(100 + stateId).Long(kTestDfct).Long(stateId).Byte(stateId == 1 ? 1 : 0);
        IdList(b, {10});
        IdList(b, {});
    }

    // The workflow's record type leads, then come states, events and transitions, each list opened
    // by its own record type and a count that must agree with the entries after it.
    NBWireBuilder Full() const {
        NBWireBuilder b;
        b.Long(kTestDfct);
        b.Long(kTestDfct).Long(2);
        StateBytes(b, 1, 1, "Open", "about", true);
        StateBytes(b, 2, 2, "Parked", "about", false);
        b.Long(kTestDfct).Long(2);
        EventBytes(b, 10, 1, "Fix", "why", true, {1});
        EventBytes(b, 11, 2, "Old", "why", false, {1});
        b.Long(kTestDfct).Long(2);
        TransitionBytes(b, 1);
        TransitionBytes(b, 2);
        return b;
    }

    CDefectWorkflow m_workflow;
};

TEST_F(WorkflowWire, FullForm) {
    CNBReqBuffer buffer;
    ASSERT_TRUE(m_workflow.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), Full().Bytes());

    CDefectWorkflow read;
    CNBReqBuffer in;
    Full().LoadInto(in);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    // A reader that stopped early could still return true, but it would leave bytes behind.
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetStateList()->GetCount(), 2u);
    EXPECT_EQ(read.GetEventList()->GetCount(), 2u);
    EXPECT_EQ(read.GetTransitionList()->GetCount(), 2u);
    // The default state is not sent as a value of the workflow; it comes back through the default
    // byte of the transition from state 1.
    EXPECT_EQ(read.GetDefaultStateID(), 1);
}

// One state, one event and one transition remain: state 2 and event 11 are inactive, and the
// transition from state 2 goes with its state. Descriptions are sent empty although the fixture
// set them to "about" and "why".
TEST_F(WorkflowWire, SummaryFormSendsActiveStatesEventsAndTheirTransitions) {
    NBWireBuilder b;
    b.Long(kTestDfct);
    b.Long(kTestDfct).Long(1);
    StateBytes(b, 1, 1, "Open", "", true);
    b.Long(kTestDfct).Long(1);
    EventBytes(b, 10, 1, "Fix", "", true, {1});
    b.Long(kTestDfct).Long(1);
    TransitionBytes(b, 1);
    CNBReqBuffer buffer;
    ASSERT_TRUE(m_workflow.WriteSummaryToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), b.Bytes());

    // The same method reads both forms, since the summary keeps the layout and just has fewer
    // entries and empty descriptions.
    CDefectWorkflow read;
    CNBReqBuffer in;
    b.LoadInto(in);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(read.GetStateList()->GetCount(), 1u);
}

// A failed read must leave all three lists empty, even those whose bytes were complete before the
// break.
TEST_F(WorkflowWire, CutOrBrokenWorkflowIsRefusedAndLeftEmpty) {
    const std::vector<uint8_t> full = Full().Bytes();
    NBWireBuilder missingEvents;
    missingEvents.Long(kTestDfct)
        .Long(kTestDfct)
        .Long(0)
        .Long(kTestDfct)
        .Long(-1)
        .Long(kTestDfct)
        .Long(0);
    // The two transitions take 35 bytes each, so cutting 70 removes both but leaves a list header
    // that still announces 2 entries. Cutting 8 more, the Long record type and the Long count,
    // removes the transition list altogether.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"last transition cut", std::vector<uint8_t>(full.begin(), full.end() - 4)},
        {"transitions without elements", std::vector<uint8_t>(full.begin(), full.end() - 70)},
        {"transition list missing", std::vector<uint8_t>(full.begin(), full.end() - 78)},
        {"record type only", std::vector<uint8_t>(full.begin(), full.begin() + 4)},
        {"event list -1", missingEvents.Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDefectWorkflow read;
        CNBReqBuffer in;
        NBWireBuilder().Append(c.bytes).LoadInto(in);
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(in));
        EXPECT_EQ(read.GetStateList()->GetCount(), 0u);
        EXPECT_EQ(read.GetEventList()->GetCount(), 0u);
        EXPECT_EQ(read.GetTransitionList()->GetCount(), 0u);
    }
}

TEST_F(WorkflowWire, CopyToNeedsTheSameKindAndReplacesTheTarget) {
    CDefectWorkflow target;
    ASSERT_TRUE(m_workflow.CopyTo(&target));
    // A second copy must not pile transitions onto the first.
    ASSERT_TRUE(m_workflow.CopyTo(&target));
    EXPECT_EQ(target.GetTransitionList()->GetCount(), 2u);
    CNBReqBuffer copied;
    target.WriteMembersToReqBuffer(copied);
    // Comparing bytes covers names, descriptions, flags and ID lists in one step, where the count
    // above covers only the number of transitions.
    EXPECT_EQ(NBBodyBytes(copied), Full().Bytes());

    // A refused target stays empty, and a null target is answered with false.
    CEditableTestWorkflow editable;
    EXPECT_FALSE(m_workflow.CopyTo(&editable));
    EXPECT_EQ(editable.GetStateList()->GetCount(), 0u);
    EXPECT_FALSE(m_workflow.CopyTo(nullptr));
}

// ---------------------------------------------------------------- lookups

TEST_F(WorkflowTest, IsEventAllowedInState) {
    // An informational event passes whatever the state. Any other must be listed in the state's
    // transition, and state 2 also asks for an assigned user: Close (12) is refused there without
    // one and allowed with one.
    struct Case {
        int32_t event, state;
        bool assigned, allowed;
    } cases[] = {
        {11, 1, false, true},                         // listed
        {12, 1, false, false},                        // not listed
        {13, 5, false, true},                         // informational, even without a transition
        {13, 99, false, true},                        // informational, unknown state
        {12, 2, false, false},                        // only assigned users
        {12, 2, true, true},   {99, 1, true, false},  // unknown event
        {11, 99, true, false},                        // unknown state
        {10, 5, true, false},                         // no transition
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_workflow.IsEventAllowedInState(c.event, c.state, c.assigned), c.allowed)
            << c.event << " in " << c.state << (c.assigned ? " assigned" : "");
    }
}

// The result is 1 when the first state ranks higher, -1 when the second does and 0 for a tie. From
// state 1, 3 against 2 gives 1 (place 1 before place 2), 7 beats 3 (place 0 before 1), and 7 and 8
// tie.
TEST_F(WorkflowTest, CompareStatePriority) {
    // State 1 ranks 3 before 2; anything unlisted has place 0 and ranks first.
    struct Case {
        int32_t state, first, second, result;
    } cases[] = {
        {1, 3, 2, 1},  {1, 2, 3, -1}, {1, 2, 2, 0}, {1, 7, 3, 1},
        {1, 3, 7, -1}, {1, 7, 8, 0},  {5, 3, 2, 0},  // no transition
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_workflow.CompareStatePriority(c.state, c.first, c.second), c.result)
            << c.state << ": " << c.first << " vs " << c.second;
    }
    EXPECT_TRUE(m_workflow.IsTopPriorityState(1, 3));
    EXPECT_FALSE(m_workflow.IsTopPriorityState(1, 2));
    EXPECT_FALSE(m_workflow.IsTopPriorityState(5, 3));
}

// The default is a flag on a transition, so a state without one cannot become the default. Setting
// a new default must clear the old flag, and a failed call must leave it in place.
TEST_F(WorkflowTest, SetDefaultStateKeepsTheOldDefaultOnFailure) {
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 1);
    EXPECT_TRUE(m_workflow.SetDefaultState(1));
    EXPECT_FALSE(m_workflow.SetDefaultState(5));  // no transition
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 1);
    EXPECT_TRUE(m_workflow.SetDefaultState(3));
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 3);
    EXPECT_FALSE(m_workflow.FindTransitionsFromState(1)->IsDefault());
    // 0 means no default: setting it succeeds and takes the mark away from state 3.
    EXPECT_TRUE(m_workflow.SetDefaultState(0));
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 0);
    ASSERT_TRUE(m_workflow.SetDefaultState(3));
    m_workflow.ClearDefaultState();
    // Looks at the flag of each transition, not just at the ID that GetDefaultStateID derives from
    // them.
    for (ArrayIndexT i = 1; i <= m_workflow.GetTransitionList()->GetCount(); ++i) {
        EXPECT_FALSE(
            m_workflow.GetTransitionList()->GetTransitionAt(static_cast<int32_t>(i))->IsDefault());
    }

    // A deleted default transition is no default.
    ASSERT_TRUE(m_workflow.SetDefaultState(2));
    m_workflow.FindTransitionsFromState(2)->SetDeleted(true);
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 0);
}

TEST_F(WorkflowTest, NamesOfStatesAndEvents) {
    struct Case {
        bool state;
        int32_t id;
        const char* text;
    } cases[] = {
        {true, 0, "<No State Change>"}, {true, 3, "Closed"},
        {true, 99, "Unknown State"},    {false, 11, "Fix"},
        {false, 0, "Unknown Event"},
    };
    for (const Case& c : cases) {
        // Starts with text in it, so a method that appended to its output or left it alone would
        // fail. ID 0 has a text of its own for states but is unknown for events.
        CNBString text("stale");
        if (c.state) {
            m_workflow.GetStateName(text, c.id);
        } else {
            m_workflow.GetEventName(text, c.id);
        }
        EXPECT_STREQ(text.GetText(), c.text) << c.id;
    }
    // Lookup by name is case-sensitive and passes over deleted states.
    EXPECT_EQ(m_workflow.FindStateByName("Closed"), m_workflow.FindStateDefinition(3));
    EXPECT_EQ(m_workflow.FindStateByName("closed"), nullptr);
    m_workflow.FindStateDefinition(3)->SetDeleted(true);
    EXPECT_EQ(m_workflow.FindStateByName("Closed"), nullptr);
}

// Restriction 1 refuses events that lead only to Open states, 2 those that lead only to Closed
// ones. One acceptable result is enough, and 0 counts as acceptable: Reopen passes restriction 1
// through its 0, although state 1 is Open. A null event is refused even without a restriction.
TEST_F(WorkflowTest, LinkRestrictionCodes) {
    CEventDefinition* fix = m_workflow.FindEventDefinition(11);     // -> 2 (Open)
    CEventDefinition* close = m_workflow.FindEventDefinition(12);   // -> 3 (Closed)
    CEventDefinition* reopen = m_workflow.FindEventDefinition(14);  // -> 0 or 1
    CEventDefinition nowhere;
    Ids(nowhere.GetResultingStates(), {99});
    struct Case {
        const CEventDefinition* event;
        int32_t restriction;
        bool allowed;
    } cases[] = {
        {fix, 0, true},       {fix, 3, false},     {fix, 1, false},     {fix, 2, true},
        {close, 1, true},     {close, 2, false},   {reopen, 1, true},   {reopen, 2, true},
        {&nowhere, 1, false}, {&nowhere, 0, true}, {nullptr, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_workflow.IsEventAllowedForLinkRestriction(c.event, c.restriction), c.allowed)
            << (c.event ? c.event->GetName().GetText() : "null") << " / " << c.restriction;
    }
}

// The event dialog's resulting-state choices: an inactive (4), deleted or
// unknown (99) state never shows; the restriction leaves out its attribute.
TEST_F(WorkflowTest, ResultingStateChoicesPerRestriction) {
    State(6, "Gone", kStateAttributeClosed)->SetDeleted(true);
    // The 0 stands last here but comes second in the choices, directly after the -2 entry.
    CEventDefinition* many = Event(16, "Triage", {1, 3, 4, 6, 99, 0});
    struct Case {
        int32_t restriction;
        std::vector<int32_t> ids;
    } cases[] = {
        {0, {-2, 0, 1, 3}},
        {1, {-2, 0, 3}},
        {2, {-2, 0, 1}},
        {3, {-2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        CNBDropdownData choices;
        const int32_t count = m_workflow.BuildResultingStateChoices(choices, many, c.restriction);
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= choices.GetCount(); ++i) {
            ids.push_back(choices.GetItemId(i));
        }
        EXPECT_EQ(ids, c.ids) << c.restriction;
        // The returned count leaves out the -2 entry, "<not set>": {-2, 0, 1, 3} has 4 entries and
        // returns 3.
        EXPECT_EQ(count, static_cast<int32_t>(c.ids.size()) - 1) << c.restriction;
    }
    // Without the event only "<not set>".
    CNBDropdownData alone;
    EXPECT_EQ(m_workflow.BuildResultingStateChoices(alone, nullptr, 0), 0);
    EXPECT_EQ(alone.GetCount(), 1);
    EXPECT_STREQ(alone.GetItemTextPtr(1)->GetText(), "<not set>");
}

TEST_F(WorkflowTest, CollectResultingStates) {
    CEventDefinitionList* events = m_workflow.GetEventList();
    CAdvDynamicArray input(4);
    // Unfiltered, 11 gives 2, 12 gives 3, 14 gives 0 and 1, 13 and 99 give nothing, and the second
    // 12 gives 3 again. Skipping 12 drops both of its occurrences.
    Ids(input, {11, 12, 14, 13, 99, 12});
    struct Case {
        const char* name;
        bool unique, skipOne;
        int32_t skipped;
        bool replaceZero;
        int32_t replacement;
        std::vector<int32_t> expected;
    } cases[] = {
        {"all", false, false, 0, false, 0, {2, 3, 0, 1, 3}},
        {"unique", true, false, 0, false, 0, {2, 3, 0, 1}},
        {"skip 12", false, true, 12, false, 0, {2, 0, 1}},
        {"replace zero", true, false, 0, true, 2, {2, 3, 1}},
    };
    // In the last case the 0 of event 14 becomes 2, which event 11 already supplied, so it is
    // dropped: duplicates are judged after the replacement.
    for (const Case& c : cases) {
        CAdvDynamicArray output(4);
        events->CollectResultingStates(input, output, c.unique, c.skipOne, c.skipped, c.replaceZero,
                                       c.replacement);
        EXPECT_EQ(Values(output), c.expected) << c.name;
    }
}

TEST_F(WorkflowTest, StateDropdowns) {
    CNBDropdownData active;
    m_workflow.FillActiveStateDropdown(active, true);
    EXPECT_EQ(
        EntriesOf(active),
        (Entries{{0, "<No State Change>"}, {1, "Open"}, {2, "Fixed"}, {3, "Closed"}, {5, "Lost"}}));

    // With state 1 inactive, Reopen has just <No State Change> left besides the two extra entries
    // that the flags ask for.
    m_workflow.FindStateDefinition(1)->SetActive(false);
    CNBDropdownData forReopen;
    m_workflow.FillStateDropdown(forReopen, m_workflow.FindEventDefinition(14), true, true);
    EXPECT_EQ(EntriesOf(forReopen),
              (Entries{{-1, "<Do Not Change>"}, {-2, "<not set>"}, {0, "<No State Change>"}}));
    CNBDropdownData forClose;
    m_workflow.FillStateDropdown(forClose, m_workflow.FindEventDefinition(12), false, false);
    EXPECT_EQ(EntriesOf(forClose), (Entries{{3, "Closed"}}));
}

TEST_F(WorkflowTest, AssignmentDropdowns) {
    CNBDropdownData states;
    // Filling must replace the content, so this entry has to be gone afterwards.
    states.InsertItem(-1, 77, "stale");
    m_workflow.FillAssignmentStates(states);
    // State 4 allows Assign too but is inactive; 3 allows no assigning event.
    EXPECT_EQ(EntriesOf(states), (Entries{{1, "Open"}, {2, "Fixed"}}));

    CNBDropdownData events;
    // State 4 is inactive, yet its events can still be listed. It allows 15 and 10, of which only
    // 10 is active.
    m_workflow.FillAssignmentEvents(events, 4);
    EXPECT_EQ(EntriesOf(events), (Entries{{10, "Assign"}}));
    m_workflow.FillAssignmentEvents(events, 5);
    EXPECT_EQ(events.GetCount(), 0);
}

TEST_F(WorkflowTest, TimeTrackingFieldDropdown) {
    // Three events track time, but only 11 and 12 get a field definition and 12 is then
    // deactivated, so one event passes and the other two each fail for a different reason.
    for (int32_t id : {11, 12, 14}) {
        m_workflow.FindEventDefinition(id)->SetTimeTracking(true);
    }
    m_workflow.FindEventDefinition(12)->SetActive(false);
    auto definitions = std::make_unique<CNBFieldDefinitionList>();
    for (int32_t owner : {11, 12}) {
        auto field = std::make_unique<CNBFieldDefinition>();
        field->SetEntityType(kTestDfct);
        field->SetEntityRID(owner);
        field->SetFieldID(kEventFieldHours);
        field->GetShortName() = owner == 11 ? "Fix Hours" : "Close Hours";
        definitions->AddItem(field.release());
    }
    CHVLookup lookup;
    lookup.SetFieldDefinitions(definitions.release(), true);

    CNBDropdownData dropdown;
    // The item ID carries the event in its upper 16 bits: 11 << 16 | 4 is 720896 + 4 = 720900.
    m_workflow.FillTimeTrackingFieldDropdown(dropdown, &lookup);
    // 12 is inactive, 14 has no Hours field.
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{11 << 16 | 4, "Fix Hours"}}));
}

TEST_F(WorkflowTest, EventInAnyTransition) {
    // Reopen is listed only in the transition from state 3, so deleting that one is enough to
    // change the answer.
    EXPECT_TRUE(m_workflow.IsEventInAnyTransition(m_workflow.FindEventDefinition(14)));
    m_workflow.FindTransitionsFromState(3)->SetDeleted(true);
    EXPECT_FALSE(m_workflow.IsEventInAnyTransition(m_workflow.FindEventDefinition(14)));
    EXPECT_FALSE(m_workflow.IsEventInAnyTransition(nullptr));
    // A state without a transition yields null, not an empty list, so callers must check before
    // dereferencing.
    EXPECT_EQ(m_workflow.GetAllowedEvents(5), nullptr);
    EXPECT_EQ(Values(*m_workflow.GetAllowedEvents(1)), (std::vector<int32_t>{10, 11}));
}

}  // namespace
