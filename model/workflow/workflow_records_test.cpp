#include "model/workflow/workflow_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_wire_test_support.h"

namespace {

std::unique_ptr<CDefectStateDefinition> MakeState(int32_t id, const char* name, bool active = true,
                                                  const char* description = "") {
    auto state = std::make_unique<CDefectStateDefinition>();
    state->SetRecordID(id);
    state->SetName(name);
    state->SetDescription(description);
    state->SetActive(active);
    return state;
}

NBWireBuilder StateBytes(int32_t id, int32_t order, const char* name, const char* description,
                         bool active) {
    NBWireBuilder b;
    StateBytes(b, id, order, name, description, active);
    return b;
}

// ---------------------------------------------------------------- wire forms

TEST(WorkflowRecordsWire, StateFullAndSummaryForms) {
    CDefectStateDefinition state;
    state.SetRecordID(7);
    state.SetModified(true);
    state.SetOrder(2);
    state.SetName("Fixed");
    state.SetDescription("Waiting for test");
    state.SetStateAttribute(kStateAttributeClosed);
    state.SetOnlyAssignedUsers(true);
    state.SetMultiAssignRule(kMultiAssignTopPriority);

    auto expected = [](const char* description) {
        NBWireBuilder b;
        b.RecordPart(7, true, false).Long(2).Long(kTestDfct).Text("Fixed").Text(description);
        b.Byte(1).Short(2).Byte(1).Short(3);
        return b.Bytes();
    };
    CNBReqBuffer full;
    ASSERT_TRUE(state.WriteDefinitionToReqBuffer(full));
    EXPECT_EQ(NBBodyBytes(full), expected("Waiting for test"));
    CNBReqBuffer members;
    ASSERT_TRUE(state.WriteMembersToReqBuffer(members));
    EXPECT_EQ(NBBodyBytes(members), expected("Waiting for test"));
    CNBReqBuffer summary;
    ASSERT_TRUE(state.WriteSummaryToReqBuffer(summary));
    EXPECT_EQ(NBBodyBytes(summary), expected(""));

    NBWireBuilder in;
    in.Append(expected("Waiting for test"));
    CNBReqBuffer buffer;
    in.LoadInto(buffer);
    CDefectStateDefinition read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 7);
    EXPECT_EQ(read.GetOrder(), 2);
    EXPECT_STREQ(read.GetDescription().GetText(), "Waiting for test");
    EXPECT_EQ(read.GetStateAttribute(), kStateAttributeClosed);
    EXPECT_TRUE(read.IsOnlyAssignedUsers());
    EXPECT_EQ(read.GetMultiAssignRule(), kMultiAssignTopPriority);
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(WorkflowRecordsWire, EventFullAndSummaryForms) {
    CDefectEventDefinition event;
    event.SetRecordID(12);
    event.SetOrder(1);
    event.SetModified(false);
    event.SetName("Fix");
    event.SetDescription("Mark fixed");
    event.SetAllowAttachments(true);
    event.SetTimeTracking(true);
    event.SetTimeTrackingOption(kTimeTrackingLast);
    event.SetAssignmentEffect(kAssignEffectAssigns);
    event.SetIncludeInReleaseNotes(true);
    Ids(event.GetResultingStates(), {0, 3});
    event.SetQuickLinkIconPath("icons/fix.bmp");
    const uint8_t picture[] = {0xAB, 0xCD, 0xEF};
    CNBReqBuffer iconBuffer;
    NBWireBuilder iconBytes;
    iconBytes.Text("fix.bmp").Long(3).Raw(picture, 3);
    iconBytes.LoadInto(iconBuffer);
    ASSERT_TRUE(event.GetIcon().ReadFromReqBuffer(iconBuffer));
    event.SetIncludeEventIcon(false);

    auto expected = [&](bool summary) {
        NBWireBuilder b;
        b.RecordPart(12).Long(1).Long(kTestDfct).Text("Fix").Text(summary ? "" : "Mark fixed");
        b.Byte(1).Byte(0).Byte(1).Byte(1).Short(2).Short(1).Byte(1);
        IdList(b, {0, 3});
        b.Text("icons/fix.bmp");
        if (summary) {
            b.Text("").Long(0);
        } else {
            b.Text("fix.bmp").Long(3).Raw(picture, 3);
        }
        b.Byte(0);
        return b.Bytes();
    };
    CNBReqBuffer full;
    ASSERT_TRUE(event.WriteDefinitionToReqBuffer(full));
    EXPECT_EQ(NBBodyBytes(full), expected(false));
    CNBReqBuffer summary;
    ASSERT_TRUE(event.WriteSummaryToReqBuffer(summary));
    EXPECT_EQ(NBBodyBytes(summary), expected(true));

    full.RewindToBody();
    CDefectEventDefinition read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(full));
    EXPECT_EQ(full.GetRemaining(), 0);
    EXPECT_EQ(Values(read.GetResultingStates()), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(read.GetTimeTrackingOption(), kTimeTrackingLast);
    EXPECT_EQ(read.GetAssignmentEffect(), kAssignEffectAssigns);
    EXPECT_FALSE(read.IsIncludeEventIcon());
    CNBString iconName;
    read.GetIconNameText(iconName);
    EXPECT_STREQ(iconName.GetText(), "fix.bmp");
    read.ClearIcon();
    read.GetIconNameText(iconName);
    EXPECT_STREQ(iconName.GetText(), "<not set>");
}

TEST(WorkflowRecordsWire, TransitionForm) {
    CTransition transition;
    transition.SetRecordID(30);
    transition.SetStateId(2);
    transition.SetDefault(true);
    Ids(transition.GetAllowedEvents(), {11, 12});
    Ids(transition.GetPriorities(), {3});

    NBWireBuilder b;
    b.RecordPart(30).Long(kTestDfct).Long(2).Byte(1);
    IdList(b, {11, 12});
    IdList(b, {3});
    CNBReqBuffer full;
    ASSERT_TRUE(transition.WriteDefinitionToReqBuffer(full));
    EXPECT_EQ(NBBodyBytes(full), b.Bytes());
    CNBReqBuffer summary;
    ASSERT_TRUE(transition.WriteSummaryToReqBuffer(summary));
    EXPECT_EQ(NBBodyBytes(summary), b.Bytes());

    CNBReqBuffer in;
    b.LoadInto(in);
    CTransition read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(read.GetStateId(), 2);
    EXPECT_TRUE(read.IsDefault());
    EXPECT_EQ(Values(read.GetAllowedEvents()), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(Values(read.GetPriorities()), (std::vector<int32_t>{3}));
}

TEST(WorkflowRecordsWire, StateListFullAndSummaryForms) {
    CDefectStateDefinitionList list;
    list.AddDefinition(MakeState(1, "Open", true, "new"), true, false);
    list.AddDefinition(MakeState(2, "Parked", false, "idle"), true, false);
    list.AddDefinition(MakeState(3, "Closed", true, "done"), true, false);

    NBWireBuilder full;
    full.Long(kTestDfct).Long(3);
    full.Cat(StateBytes(1, 1, "Open", "new", true));
    full.Cat(StateBytes(2, 2, "Parked", "idle", false));
    full.Cat(StateBytes(3, 3, "Closed", "done", true));
    // The modified marks come from the renumbering.
    CNBReqBuffer written;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        list.GetAt(static_cast<int32_t>(i))->SetModified(false);
    }
    ASSERT_TRUE(list.WriteDefinitionsToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), full.Bytes());

    NBWireBuilder summary;
    summary.Long(kTestDfct).Long(2);
    summary.Cat(StateBytes(1, 1, "Open", "", true));
    summary.Cat(StateBytes(3, 3, "Closed", "", true));
    CNBReqBuffer summaryWritten;
    ASSERT_TRUE(list.WriteSummariesToReqBuffer(summaryWritten));
    EXPECT_EQ(NBBodyBytes(summaryWritten), summary.Bytes());

    // Read back, every element keeps its position and order.
    CDefectStateDefinitionList read;
    CNBReqBuffer in;
    full.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    ASSERT_EQ(read.GetCount(), 3u);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(read.GetAt(i)->GetRecordID(), i);
        EXPECT_EQ(read.GetAt(i)->GetOrder(), i);
        EXPECT_EQ(read.GetAt(i)->GetRecordType(), kTestDfct);
    }
    read.Renumber();
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_FALSE(read.GetAt(i)->IsModified());
    }
}

TEST(WorkflowRecordsWire, TransitionSummaryKeepsOnlyActiveStates) {
    CDefectStateDefinitionList states;
    states.AddDefinition(MakeState(1, "Open"), true, false);
    states.AddDefinition(MakeState(2, "Parked", false), true, false);
    CTransitionList transitions;
    for (int32_t stateId : {1, 2, 9}) {
        auto transition = std::make_unique<CTransition>();
        transition->SetRecordID(stateId + 100);
        transition->SetStateId(stateId);
        transitions.AddTransition(std::move(transition));
    }
    NBWireBuilder b;
    b.Long(kTestDfct).Long(1).RecordPart(101).Long(kTestDfct).Long(1).Byte(0);
    IdList(b, {});
    IdList(b, {});
    CNBReqBuffer written;
    ASSERT_TRUE(transitions.WriteSummariesToReqBuffer(written, &states));
    EXPECT_EQ(NBBodyBytes(written), b.Bytes());
}

// ---------------------------------------------------------------- bad input

TEST(WorkflowRecordsBadInput, ListReadsRefuseMissingOversizedAndCutLists) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"count -1", NBWireBuilder().Long(kTestDfct).Long(-1)});
    cases.push_back({"count -2", NBWireBuilder().Long(kTestDfct).Long(-2)});
    cases.push_back({"count beyond the message", NBWireBuilder().Long(kTestDfct).Long(1000000)});
    NBWireBuilder cut = StateBytes(1, 1, "Open", "", true);
    std::vector<uint8_t> cutBytes(cut.Bytes().begin(), cut.Bytes().end() - 3);
    NBWireBuilder twoButCut;
    twoButCut.Long(kTestDfct).Long(2).Cat(StateBytes(1, 1, "Open", "", true)).Append(cutBytes);
    cases.push_back({"second element cut", twoButCut});
    NBWireBuilder longName;
    longName.Long(kTestDfct).Long(1).RecordPart(1).Long(1).Long(kTestDfct).Long(5000).Text("x");
    longName.Raw("0123456789012345678901234567", 28);
    cases.push_back({"name longer than the message", longName});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDefectStateDefinitionList states;
        states.AddDefinition(MakeState(5, "Old"), true, false);
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        EXPECT_FALSE(states.ReadFromReqBuffer(in));
        EXPECT_EQ(states.GetCount(), 0u);
    }

    CDefectStateDefinitionList empty;
    CNBReqBuffer in;
    NBWireBuilder().Long(kTestDfct).Long(0).LoadInto(in);
    EXPECT_TRUE(empty.ReadFromReqBuffer(in));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(WorkflowRecordsBadInput, EventAndTransitionListsRefuseCutElements) {
    CDefectEventDefinition event;
    event.SetRecordID(1);
    Ids(event.GetResultingStates(), {1, 2});
    CNBReqBuffer one;
    event.WriteDefinitionToReqBuffer(one);
    std::vector<uint8_t> eventBytes = NBBodyBytes(one);
    // Cut inside the resulting states, and before the final byte.
    for (size_t cut : {eventBytes.size() - 1, eventBytes.size() - 20}) {
        SCOPED_TRACE(cut);
        NBWireBuilder b;
        b.Long(kTestDfct).Long(1).Raw(eventBytes.data(), cut);
        CNBReqBuffer in;
        b.LoadInto(in);
        CDefectEventDefinitionList events;
        EXPECT_FALSE(events.ReadFromReqBuffer(in));
        EXPECT_EQ(events.GetCount(), 0u);
    }

    CTransition transition;
    transition.SetStateId(4);
    Ids(transition.GetAllowedEvents(), {1, 2, 3});
    CNBReqBuffer two;
    transition.WriteDefinitionToReqBuffer(two);
    std::vector<uint8_t> transitionBytes = NBBodyBytes(two);
    NBWireBuilder b;
    b.Long(kTestDfct)
        .Long(2)
        .Append(transitionBytes)
        .Raw(transitionBytes.data(), transitionBytes.size() - 5);
    CNBReqBuffer in;
    b.LoadInto(in);
    CTransitionList transitions;
    EXPECT_FALSE(transitions.ReadFromReqBuffer(in));
    EXPECT_EQ(transitions.GetCount(), 0u);
}

// ---------------------------------------------------------------- list operations

TEST(WorkflowRecordsLists, FillsSkipDeletedOrders) {
    CDefectStateDefinitionList list;
    list.AddDefinition(MakeState(1, "Open"), true, false);
    list.AddDefinition(MakeState(2, "Gone"), true, false);
    list.AddDefinition(MakeState(3, "Parked", false), true, false);
    list.AddDefinition(MakeState(4, "Closed"), true, false);
    list.GetAt(4)->SetStateAttribute(kStateAttributeClosed);
    CItemWithDBRecordId* gone = list.FindState(2);
    ASSERT_TRUE(list.DeleteItem(&gone));  // stored: marked, order 0

    CNBDropdownData all;
    list.FillDropdown(all, false, 0);
    EXPECT_EQ(EntriesOf(all), (Entries{{1, "Open"}, {3, "Parked"}, {4, "Closed"}}));
    CNBDropdownData kept;
    list.FillDropdown(kept, true, 3);
    EXPECT_EQ(EntriesOf(kept), (Entries{{1, "Open"}, {3, "Parked"}, {4, "Closed"}}));
    CNBDropdownData active;
    list.FillDropdown(active, true, 0);
    EXPECT_EQ(EntriesOf(active), (Entries{{1, "Open"}, {4, "Closed"}}));

    CAdvDynamicArray listed(4);
    Ids(listed, {3});
    CNBDropdownData orListed;
    list.FillDropdownActiveOrListed(orListed, true, &listed);
    EXPECT_EQ(EntriesOf(orListed), (Entries{{1, "Open"}, {3, "Parked"}, {4, "Closed"}}));

    CAdvDynamicArray chosen(4);
    Ids(chosen, {4, 2, 99, 1});
    CNBDropdownData onlyListed;
    list.FillDropdownFromList(onlyListed, true, &chosen, true, true);
    EXPECT_EQ(EntriesOf(onlyListed), (Entries{{4, "Closed <Closed>"}, {1, "Open <Open>"}}));
    CNBDropdownData allBut;
    list.FillDropdownFromList(allBut, false, &chosen, false, false);
    EXPECT_EQ(EntriesOf(allBut), (Entries{{3, "Parked"}}));

    CNBDropdownData notClosed;
    list.AppendListedStates(notClosed, chosen, kStateAttributeClosed);
    EXPECT_EQ(EntriesOf(notClosed), (Entries{{1, "Open"}}));

    CNBListboxData box;
    CAdvDynamicArray checked(4);
    Ids(checked, {3});
    list.FillListbox(box, &checked, true, nullptr, false, false);
    ASSERT_EQ(box.GetCount(), 3);
    int32_t id = 0;
    int16_t kind = 0;
    ASSERT_TRUE(box.GetItem(2, &id, &kind, nullptr));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(kind, 1);
}

TEST(WorkflowRecordsLists, NamesAreExactAndCaseSensitive) {
    CDefectEventDefinitionList list;
    auto fix = std::make_unique<CDefectEventDefinition>();
    fix->SetRecordID(1);
    fix->SetName("Fix");
    list.AddDefinition(std::move(fix), true, false);
    EXPECT_NE(list.FindByName("Fix"), nullptr);
    EXPECT_EQ(list.FindByName("fix"), nullptr);

    CDefectEventDefinition lower;
    lower.SetRecordID(2);
    lower.SetName("fix");
    EXPECT_TRUE(IsDefinitionNameUnique(list, &lower));
    lower.SetName("Fix");
    EXPECT_FALSE(IsDefinitionNameUnique(list, &lower));
    list.GetAt(1)->SetDeleted(true);
    EXPECT_TRUE(IsDefinitionNameUnique(list, &lower));
    EXPECT_NE(list.FindByName("Fix"), nullptr);  // deleted ones are found too
}

TEST(WorkflowRecordsLists, AddDefinitionAtItsOrder) {
    CDefectStateDefinitionList list;
    list.AddDefinition(MakeState(1, "A"), true, false);
    list.AddDefinition(MakeState(2, "C"), true, false);
    auto b = MakeState(3, "B");
    b->SetOrder(2);
    list.AddDefinition(std::move(b), true, true);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.GetAt(2)->GetName().GetText(), "B");
    EXPECT_EQ(list.GetAt(3)->GetOrder(), 3);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
}

TEST(WorkflowRecordsEvents, EventFieldUse) {
    CEventDefinition event;
    EXPECT_FALSE(event.UsesEventField(5));  // no resulting state
    Ids(event.GetResultingStates(), {0});
    EXPECT_FALSE(event.UsesEventField(5));
    Ids(event.GetResultingStates(), {4});
    EXPECT_TRUE(event.UsesEventField(5));
    EXPECT_TRUE(event.ShowsEventField(5));
    event.GetResultingStates().RemoveAllItems();
    Ids(event.GetResultingStates(), {4});
    EXPECT_TRUE(event.UsesEventField(5));
    EXPECT_FALSE(event.ShowsEventField(5));

    struct Case {
        int32_t field;
        bool before;
    } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {6, false}, {7, false}, {301, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(event.UsesEventField(c.field), c.before) << c.field;
    }
    event.SetTimeTracking(true);
    event.SetAssignmentEffect(kAssignEffectAssigns);
    event.SetIncludeInReleaseNotes(true);
    for (int32_t field : {4, 6, 7}) {
        EXPECT_TRUE(event.UsesEventField(field)) << field;
    }

    CAdvDynamicArray ids(4);
    Ids(ids, {99});
    event.GetEventFieldIds(ids);
    EXPECT_EQ(Values(ids), (std::vector<int32_t>{1, 2, 3, 5, 6, 4, 7}));
    event.GetBasicEventFieldIds(ids);
    EXPECT_EQ(Values(ids), (std::vector<int32_t>{1, 2, 3, 5}));
    event.GetOptionalEventFieldIds(ids);
    EXPECT_EQ(Values(ids), (std::vector<int32_t>{6, 4, 7}));
}

// Each row gives, for the kinds 1..7 and a custom field (301), whether the
// event dialog shows the field and whether the lookup offers it.
TEST(WorkflowRecordsEvents, FieldInUseByOptionInBothForms) {
    using Use = CEventDefinition::EFieldUse;
    struct Case {
        const char* what;
        std::vector<int32_t> resulting;
        bool timeTracking;
        int16_t effect;
        bool releaseNotes;
        const char* dialog;  // kinds 1..7, then 301
        const char* choice;
    };
    const Case cases[] = {
        {"plain, no state change", {0}, false, kAssignEffectNone, false, "11100001", "11100001"},
        {"no resulting state", {}, false, kAssignEffectNone, false, "11100001", "11100001"},
        {"one real state", {4}, false, kAssignEffectNone, false, "11101001", "11100001"},
        {"stay or move", {0, 4}, false, kAssignEffectNone, false, "11101001", "11101001"},
        {"two states", {4, 5}, false, kAssignEffectNone, false, "11101001", "11101001"},
        {"time tracking", {0}, true, kAssignEffectNone, false, "11110001", "11110001"},
        {"assigns", {0}, false, kAssignEffectAssigns, false, "11100101", "11100101"},
        {"clears the assignment", {0}, false, kAssignEffectClears, false, "11100001", "11100001"},
        {"release notes", {0}, false, kAssignEffectNone, true, "11100011", "11100011"},
        {"everything", {3, 4}, true, kAssignEffectAssigns, true, "11111111", "11111111"},
    };
    const int32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 301};
    for (const Case& c : cases) {
        CEventDefinition event;
        for (int32_t id : c.resulting) {
            event.GetResultingStates().AppendItem(static_cast<uint32_t>(id));
        }
        event.SetTimeTracking(c.timeTracking);
        event.SetAssignmentEffect(c.effect);
        event.SetIncludeInReleaseNotes(c.releaseNotes);
        std::string dialog, choice;
        for (int32_t kind : kinds) {
            dialog += event.IsFieldInUse(kind) ? '1' : '0';
            choice += event.IsFieldInUse(kind, Use::kFieldChoice) ? '1' : '0';
        }
        EXPECT_EQ(dialog, c.dialog) << c.what;
        EXPECT_EQ(choice, c.choice) << c.what;
    }
}

TEST(WorkflowRecordsTransitions, IdListOperations) {
    CTransition transition;
    Ids(transition.GetAllowedEvents(), {5, 6, 5});
    CDefectEventDefinition five;
    five.SetRecordID(5);
    EXPECT_TRUE(transition.RemoveAllowedEvent(&five));
    EXPECT_EQ(Values(transition.GetAllowedEvents()), (std::vector<int32_t>{6, 5}));
    CDefectEventDefinition seven;
    seven.SetRecordID(7);
    EXPECT_FALSE(transition.RemoveAllowedEvent(&seven));

    transition.SetStateId(-1);
    Ids(transition.GetPriorities(), {-1, 2, -1});
    transition.ReplaceStateId(-1, 40);
    EXPECT_EQ(transition.GetStateId(), 40);
    EXPECT_EQ(Values(transition.GetPriorities()), (std::vector<int32_t>{40, 2, 40}));

    CStatePriorityList& priorities = transition.GetPriorities();
    EXPECT_TRUE(priorities.MoveUp(2));
    EXPECT_FALSE(priorities.MoveUp(2));
    EXPECT_FALSE(priorities.MoveDown(99));
    EXPECT_EQ(Values(priorities), (std::vector<int32_t>{2, 40, 40}));

    CAdvDynamicArray other(4);
    Ids(other, {40, 8});
    RemoveIdsOfList(priorities, other);
    EXPECT_EQ(Values(priorities), (std::vector<int32_t>{2, 40}));
    AddMissingIdsOfList(priorities, other);
    EXPECT_EQ(Values(priorities), (std::vector<int32_t>{2, 40, 8}));
}

}  // namespace
