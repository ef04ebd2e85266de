/*
 * Exercises the web gateway's editing copy of a workflow, the posting of an event form and the
 * pop-up field list, by comparing results with literal values and hand-built wire bytes. Form
 * tests post a drop-down of key and text pairs to one event and look at what it kept. Workflow
 * tests fill a copy through the fixture's helpers, which hand ownership to the copy and return
 * plain pointers, then run snapshot, change and restore in that order. The tests of page lists and
 * pop-up fields compare whole lists, so order and entry ids count as well as the texts.
 */
#include "model/workflow/web_workflow_edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_definition.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_wire_test_support.h"

namespace {

// A form key from the bytes the gateway sends, read as the wire's int32.
int32_t KeyFromWire(const char* letters) {
    // Exactly four bytes are taken, so the letters passed must be at least four long. Going
    // through a buffer gives the number a reader of the wire would see, independently of
    // NBWireOrderCode.
    NBWireBuilder bytes;
    bytes.Raw(letters, 4);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    return buffer.ReadLong();
}

// The value defaults to "1" because a switch such as "atch" is posted just by having its key in
// the form; an absent key means the box was not ticked.
void AddFormItem(CNBDropdownData& form, const char* key, const char* value = "1") {
    form.InsertItem(-1, KeyFromWire(key), value);
}

// CommaIds(1, 3) gives "1,2,3", and a count of 0 gives an empty text. The form carries its
// resulting states in this shape.
std::string CommaIds(int32_t first, int32_t count) {
    std::string text;
    for (int32_t id = first; id < first + count; ++id) {
        // The comma is written only once there is text before it, so the list never begins with an
        // empty piece.
        text += (text.empty() ? "" : ",") + std::to_string(id);
    }
    return text;
}

// Each test gets a fresh copy, since the test framework builds a new fixture object for every
// test; selections and snapshots do not leak from one to the next.
class WebWorkflowTest : public ::testing::Test {
protected:
    CDefectStateDefinitionEditObj* AddState(int32_t id, const char* name, bool active = true,
                                            int16_t attribute = kStateAttributeOpen) {
        auto state = std::make_unique<CDefectStateDefinitionEditObj>();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetActive(active);
        state->SetStateAttribute(attribute);
        // Taken before the move below, which leaves the local pointer empty. The returned pointer
        // is borrowed: the list owns the state and the test must not delete it.
        CDefectStateDefinitionEditObj* raw = state.get();
        EXPECT_TRUE(m_copy.GetStateEditList()->AddDefinition(std::move(state), true, false));
        return raw;
    }

    CDefectEventDefinitionEditObj* AddEvent(int32_t id, const char* name,
                                            const char* description = "") {
        auto event = std::make_unique<CDefectEventDefinitionEditObj>();
        event->SetRecordID(id);
        // The qualified call picks the base class's SetName whatever the event overrides, so
        // nothing a derived SetName adds runs while the event is being set up.
        event->CWorkflowDefinition::SetName(name);
        event->SetDescription(description);
        CDefectEventDefinitionEditObj* raw = event.get();
        EXPECT_TRUE(m_copy.GetEventEditList()->AddDefinition(std::move(event), true, false));
        return raw;
    }

    CWebDefectWorkflowEditObj m_copy;
};

// ---------------------------------------------------------------- form keys

TEST(WebFormKeys, EachKeyIsItsLettersInWireOrder) {
    // The bytes are spelled as numbers here so that one key is checked without relying on
    // character literals. The first byte, 0x6E, ends up as the lowest byte of 0x656D616E.
    const uint8_t name[] = {0x6E, 0x61, 0x6D, 0x65};
    NBWireBuilder bytes;
    bytes.Raw(name, sizeof(name));
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    EXPECT_EQ(buffer.ReadLong(), kWebFormKeyName);
    EXPECT_EQ(kWebFormKeyName, 0x656D616E);

    const std::pair<const char*, int32_t> keys[] = {
        {"name", kWebFormKeyName},
        {"desc", kWebFormKeyDescription},
        {"aeff", kWebFormKeyAssignEffect},
        {"ttot", kWebFormKeyTimeTrackingOption},
        {"rsst", kWebFormKeyResultingStates},
        {"wbfl", kWebFormKeyQuickLinkIcon},
        {"info", kWebFormKeyInformational},
        {"atch", kWebFormKeyAllowAttachments},
        {"dttf", kWebFormKeyTimeTracking},
        {"irel", kWebFormKeyReleaseNotes},
        {"inic", kWebFormKeyIncludeIcon},
        {"enfg", kWebFormKeyEnableForAllGroups},
    };
    for (const auto& [letters, key] : keys) {
        // The letters are printed on failure because the loop runs the same check for every key
        // and the numbers alone would not show which one is wrong.
        EXPECT_EQ(KeyFromWire(letters), key) << letters;
    }
}

// ---------------------------------------------------------------- ApplyWebForm

class ApplyWebFormTest : public ::testing::Test {
protected:
    // There are 400 live states, more than the limit of 363, so the posts of 364 and 390 ids are
    // stopped by the limit and not by ids that match no state.
    void SetUp() override {
        for (int32_t id = 1; id <= 400; ++id) {
            auto state = std::make_unique<CDefectStateDefinition>();
            state->SetRecordID(id);
            m_states.AddDefinition(std::move(state), false, false);
        }
        // The name is set before the fields are created, and the field texts are built from it:
        // FormWithoutNameKeepsTheName expects the first field to be called "Fix By".
        m_event.CWorkflowDefinition::SetName("Fix");
        m_event.CreateEventFields();
    }

    bool Apply(const CNBDropdownData& form, int32_t mode) {
        return m_event.ApplyWebForm(form, mode, &m_message, &m_states);
    }

    CDefectStateDefinitionList m_states;
    CDefectEventDefinitionEditObj m_event;
    // Starts with a text of its own, so a successful post that expects an empty message proves
    // that ApplyWebForm clears it.
    CNBString m_message{"stale"};
};

// A post over the limit fails but does not leave the event as it was. With 364 or 390 ids the list
// ends at 364, one past the limit, because reading stops at the first id too many. A caller that
// gets false therefore still has a changed event, and must restore its snapshot to get the old one
// back.
TEST_F(ApplyWebFormTest, ResultingStatesLimit) {
    struct Case {
        int32_t ids;
        bool ok;
        uint32_t kept;
    } cases[] = {{363, true, 363}, {364, false, 364}, {390, false, 364}};
    for (const Case& c : cases) {
        CNBDropdownData form;
        AddFormItem(form, "name", "Fix");
        AddFormItem(form, "rsst", CommaIds(1, c.ids).c_str());
        EXPECT_EQ(Apply(form, kWebFormModeGeneral), c.ok) << c.ids;
        // The same event goes through all the cases, so a count of 364 after the earlier 363 also
        // shows that a post replaces the resulting states instead of adding to them.
        EXPECT_EQ(m_event.GetResultingStates().GetCount(), c.kept) << c.ids;
        EXPECT_STREQ(
            m_message.GetText(),
            c.ok ? "" : "The maximum number of resulting states that may be specified is 363")
            << c.ids;
    }
}

TEST_F(ApplyWebFormTest, ResultingStatesKeepOnlyLiveStatesAndNoChange) {
    // The state stays in the list with its deleted mark, so finding the id is not enough for it to
    // be accepted as a resulting state.
    m_states.FindState(7)->SetDeleted(true);
    CNBDropdownData form;
    AddFormItem(form, "name", "Fix");
    // No state has the id 0, yet 0 is kept because it stands for no state change. It comes out
    // twice, so repeated ids are not merged.
    AddFormItem(form, "rsst", "5,0,,9999,7,x,12");
    EXPECT_TRUE(Apply(form, kWebFormModeGeneral));
    // 7 is deleted, 9999 unknown; a piece without digits reads as 0.
    EXPECT_EQ(Values(m_event.GetResultingStates()), (std::vector<int32_t>{5, 0, 0, 12}));
}

// A browser leaves unticked boxes out of the post, so an absent key has to clear its flag, but
// only for the tab that was posted. A general post without "atch" clears attachments and leaves
// the icon flag alone; an icon post without "inic" does the reverse. The flag for all groups is
// cleared in both modes.
TEST_F(ApplyWebFormTest, ModesDecideWhichFlagsThePostClears) {
    struct Case {
        int32_t mode;
        const char* extraKey;
        bool attachments;
        bool includeIcon;
    } cases[] = {
        {kWebFormModeGeneral, nullptr, false, true},
        {kWebFormModeGeneral, "atch", true, true},
        {kWebFormModeIcon, nullptr, true, false},
        {kWebFormModeIcon, "inic", true, true},
    };
    for (const Case& c : cases) {
        // The event is shared by the cases, so the three flags are set again each time; otherwise
        // a flag cleared by one case would make the next one pass or fail for the wrong reason.
        m_event.SetAllowAttachments(true);
        m_event.SetIncludeEventIcon(true);
        m_event.SetEnableForAllGroups(true);
        CNBDropdownData form;
        AddFormItem(form, "name", "Fix");
        if (c.extraKey) {
            AddFormItem(form, c.extraKey);
        }
        EXPECT_TRUE(Apply(form, c.mode));
        EXPECT_EQ(m_event.IsAllowAttachments(), c.attachments) << c.mode;
        EXPECT_EQ(m_event.IsIncludeEventIcon(), c.includeIcon) << c.mode;
        EXPECT_FALSE(m_event.IsEnableForAllGroups()) << c.mode;
    }
}

TEST_F(ApplyWebFormTest, GeneralTabAppliesTextsNumbersAndFlags) {
    // Both texts are longer than the event keeps: 40 letters are cut to 32 and 300 to 255, and the
    // post still succeeds.
    const std::string longName(40, 'N');
    const std::string longDescription(300, 'd');
    CNBDropdownData form;
    AddFormItem(form, "name", longName.c_str());
    AddFormItem(form, "desc", longDescription.c_str());
    AddFormItem(form, "aeff", "9");  // not an effect: ignored
    AddFormItem(form, "ttot", "2");
    AddFormItem(form, "wbfl", "icons/fix.gif");
    AddFormItem(form, "dttf");
    AddFormItem(form, "irel");
    AddFormItem(form, "enfg");
    AddFormItem(form, "zzzz", "unknown keys are ignored");
    // Read before the post, because the check is that the invalid effect leaves the previous value
    // in place rather than setting some default.
    const int16_t effect = m_event.GetAssignmentEffect();

    EXPECT_TRUE(Apply(form, kWebFormModeGeneral));
    EXPECT_EQ(std::string(m_event.GetName().GetText()), longName.substr(0, 32));
    EXPECT_EQ(m_event.GetDescription().GetLength(), 255);
    EXPECT_EQ(m_event.GetAssignmentEffect(), effect);
    EXPECT_EQ(m_event.GetTimeTrackingOption(), kTimeTrackingLast);
    EXPECT_STREQ(m_event.GetQuickLinkIconPath().GetText(), "icons/fix.gif");
    EXPECT_TRUE(m_event.IsTimeTracking());
    EXPECT_TRUE(m_event.IsIncludeInReleaseNotes());
    EXPECT_TRUE(m_event.IsEnableForAllGroups());
    // The optional fields follow the switches.
    EXPECT_NE(m_event.FindEventField(4), nullptr);
    // CreateEventFields alone gives the fields 1, 2, 3 and 5, as EventFieldLines shows, so 4 and 7
    // can only have been added by this post.
    EXPECT_NE(m_event.FindEventField(7), nullptr);
}

// The informational switch wins over the rest of the same form: states 3 and 4 are live and effect
// 1 is posted after the switch, yet the event ends with the single entry 0 and no assignment
// effect.
TEST_F(ApplyWebFormTest, InformationalLeavesNoStateChangeOnly) {
    CNBDropdownData form;
    AddFormItem(form, "name", "Fix");
    AddFormItem(form, "rsst", "3,4");
    AddFormItem(form, "info");
    AddFormItem(form, "aeff", "1");
    // The message pointer may be null when the caller does not want the text.
    EXPECT_TRUE(m_event.ApplyWebForm(form, kWebFormModeGeneral, nullptr, &m_states));
    EXPECT_TRUE(m_event.IsInformational());
    EXPECT_EQ(Values(m_event.GetResultingStates()), std::vector<int32_t>{0});
    EXPECT_EQ(m_event.GetAssignmentEffect(), kAssignEffectNone);
}

// The icon tab posts no name. Treating the missing key as an empty text would wipe the name and
// the field texts built from it.
TEST_F(ApplyWebFormTest, FormWithoutNameKeepsTheName) {
    CNBDropdownData form;
    AddFormItem(form, "inic");
    EXPECT_TRUE(Apply(form, kWebFormModeIcon));
    EXPECT_STREQ(m_event.GetName().GetText(), "Fix");
    EXPECT_STREQ(m_event.FindEventField(1)->GetShortName().GetText(), "Fix By");
}

// ---------------------------------------------------------------- snapshots

TEST_F(WebWorkflowTest, EventRestoresOnlyFromItsOwnSnapshot) {
    CDefectEventDefinitionEditObj* fix = AddEvent(4, "Fix", "before");
    CDefectEventDefinitionEditObj* verify = AddEvent(5, "Verify");
    fix->CreateEventFields();
    EXPECT_TRUE(m_copy.SnapshotEvent(fix));
    EXPECT_FALSE(m_copy.IsEventChanged(fix));

    // The description, the resulting states and a field's text are changed in turn, so the restore
    // below shows that one event snapshot covers the event's own values and its field definitions
    // too.
    fix->SetDescription("after");
    fix->GetResultingStates().AppendItem(9);
    fix->FindEventField(1)->GetShortName() = "Renamed";
    EXPECT_TRUE(m_copy.IsEventChanged(fix));
    // The snapshot was taken of event 4, so reading it into event 5 is refused and leaves that
    // event untouched.
    EXPECT_FALSE(m_copy.RestoreEvent(verify));
    EXPECT_STREQ(verify->GetName().GetText(), "Verify");

    EXPECT_TRUE(m_copy.RestoreEvent(fix));
    EXPECT_STREQ(fix->GetDescription().GetText(), "before");
    EXPECT_EQ(fix->GetResultingStates().GetCount(), 0u);
    EXPECT_STREQ(fix->FindEventField(1)->GetShortName().GetText(), "Fix By");
    // Restoring does not use the snapshot up; it is still there to compare with.
    EXPECT_FALSE(m_copy.IsEventChanged(fix));

    // Another kind of snapshot with the same key does not restore an event.
    CTransition transition;
    // The state id equals the event's id, 4, so only the kind of snapshot can tell the two apart.
    transition.SetStateId(4);
    // There is one item snapshot for events and transitions together. Taking this one drops the
    // event's, so event 4 can no longer be restored even though it was snapshotted earlier.
    m_copy.SnapshotTransition(&transition);
    fix->SetDescription("again");
    EXPECT_FALSE(m_copy.RestoreEvent(fix));
    EXPECT_STREQ(fix->GetDescription().GetText(), "again");
}

TEST_F(WebWorkflowTest, TransitionSnapshotIsKeyedByState) {
    AddState(3, "Open");
    CTransitionEditObj* transition = m_copy.GetTransitionEditList()->AddNewTransition(3, false);
    Ids(transition->GetAllowedEvents(), {4});
    EXPECT_TRUE(m_copy.SnapshotTransition(transition));
    EXPECT_EQ(m_copy.GetSnapshotKind(), CWebDefectWorkflowEditObj::kSnapshotTransition);
    // The 3 is the id of the state the transition belongs to.
    EXPECT_EQ(m_copy.GetSnapshotId(), 3);

    Ids(transition->GetAllowedEvents(), {5});
    transition->SetDefault(true);
    EXPECT_TRUE(m_copy.IsTransitionChanged(transition));
    EXPECT_TRUE(m_copy.RestoreTransition(transition));
    // The list holds only 4 again, not 5 and 4, so reading the snapshot back replaces the allowed
    // events.
    EXPECT_EQ(Values(transition->GetAllowedEvents()), std::vector<int32_t>{4});
    EXPECT_FALSE(transition->IsDefault());
}

TEST_F(WebWorkflowTest, AssignRulesForm) {
    CDefectStateDefinitionEditObj* state = AddState(3, "Open");
    state->SetOnlyAssignedUsers(true);
    state->SetMultiAssignRule(kMultiAssignTopPriority);
    CTransition transition;
    Ids(transition.GetPriorities(), {7, 3});

    CNBReqBuffer buffer;
    EXPECT_TRUE(
        CWebDefectWorkflowEditObj::WriteAssignRulesToReqBuffer(buffer, *state, &transition));
    NBWireBuilder expected;
    // The form is one byte for the only-assigned-users flag, a short for the multiple assignment
    // rule, then the priorities as an id list in their own order.
    expected.Byte(1).Short(3);
    IdList(expected, {7, 3});
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    // Without the reset the second form would follow the first in the buffer and the comparison
    // would fail.
    buffer.Reset();
    EXPECT_TRUE(CWebDefectWorkflowEditObj::WriteAssignRulesToReqBuffer(buffer, *state, nullptr));
    NBWireBuilder withoutTransition;
    withoutTransition.Byte(1).Short(3);
    // With no transition an empty id list is still written, so the form keeps its shape and a
    // reader need not know whether there was one.
    IdList(withoutTransition, {});
    EXPECT_EQ(NBBodyBytes(buffer), withoutTransition.Bytes());
}

TEST_F(WebWorkflowTest, AssignRulesSnapshotAndRestore) {
    CDefectStateDefinitionEditObj* open = AddState(3, "Open");
    CDefectStateDefinitionEditObj* closed = AddState(4, "Closed");
    CTransition transition;
    Ids(transition.GetPriorities(), {4, 3});

    EXPECT_TRUE(m_copy.SnapshotAssignRules(open, &transition));
    EXPECT_FALSE(m_copy.IsAssignRulesChanged(open, &transition));
    open->SetMultiAssignRule(kMultiAssignWaitForAll);
    EXPECT_TRUE(m_copy.IsAssignRulesChanged(open, &transition));
    open->SetMultiAssignRule(kMultiAssignFirstResponse);
    // Turns {4, 3} into {3, 4}: the same ids in another order. The restore below has to bring back
    // {4, 3}, so the order of the priorities is part of the snapshot.
    transition.GetPriorities().MoveUp(3);
    EXPECT_TRUE(m_copy.IsAssignRulesChanged(open, &transition));

    open->SetOnlyAssignedUsers(true);
    // The snapshot belongs to state 3, so state 4 is refused although the transition passed is the
    // same one.
    EXPECT_FALSE(m_copy.RestoreAssignRules(closed, &transition));
    EXPECT_TRUE(m_copy.RestoreAssignRules(open, &transition));
    EXPECT_FALSE(open->IsOnlyAssignedUsers());
    EXPECT_EQ(Values(transition.GetPriorities()), (std::vector<int32_t>{4, 3}));

    // Without a transition only the state's values are kept.
    EXPECT_TRUE(m_copy.SnapshotAssignRules(closed, nullptr));
    EXPECT_FALSE(m_copy.IsAssignRulesChanged(closed, nullptr));
    closed->SetOnlyAssignedUsers(true);
    EXPECT_TRUE(m_copy.RestoreAssignRules(closed, nullptr));
    EXPECT_FALSE(closed->IsOnlyAssignedUsers());
}

TEST_F(WebWorkflowTest, EventFieldsSnapshot) {
    CDefectEventDefinitionEditObj* fix = AddEvent(4, "Fix");
    fix->CreateEventFields();
    CNBFieldDefinitionListEditObj& fields = fix->GetFieldDefinitions();
    const uint32_t count = fields.GetCount();
    // With an empty list the next check, that a restore without a snapshot leaves the list alone,
    // would prove nothing.
    ASSERT_GT(count, 0u);

    // No snapshot yet: restoring must not empty the list.
    EXPECT_FALSE(m_copy.RestoreEventFields(fields));
    EXPECT_EQ(fields.GetCount(), count);

    EXPECT_TRUE(m_copy.SnapshotEventFields(fields));
    EXPECT_FALSE(m_copy.AreEventFieldsChanged(fields));
    fix->FindEventField(3)->GetLongName() = "Changed";
    EXPECT_TRUE(m_copy.AreEventFieldsChanged(fields));
    EXPECT_TRUE(m_copy.RestoreEventFields(fields));
    // The count would have doubled if the restore had appended the fields it read.
    EXPECT_EQ(fields.GetCount(), count);
    EXPECT_STREQ(fix->FindEventField(3)->GetLongName().GetText(), "Fix Notes");
}

TEST_F(WebWorkflowTest, WorkflowSnapshotIsTheFullForm) {
    AddState(3, "Open");
    AddEvent(4, "Fix");
    m_copy.SetItemCount(12);
    EXPECT_TRUE(m_copy.SnapshotWorkflow());
    // Written straight from the copy, whose form the snapshot must match byte for byte.
    CNBReqBuffer direct;
    m_copy.WriteMembersToReqBuffer(direct);
    EXPECT_TRUE(direct.IsEqual(m_copy.GetWorkflowSnapshot()));

    CNBReqBuffer snapshot;
    // The snapshot is reachable only as a constant, and reading moves a buffer's position, so its
    // content is copied first. The header is skipped because the new buffer has its own; copying
    // it too would shift every value read.
    snapshot.AppendBytes(m_copy.GetWorkflowSnapshot().GetData() + CNBReqBuffer::kHeaderSize,
                         m_copy.GetWorkflowSnapshot().GetLength() - CNBReqBuffer::kHeaderSize);
    // Appending leaves the position elsewhere, so it is put back to the start of the body before
    // the read.
    snapshot.RewindToBody();
    CDefectWorkflowEditObj copy;
    ASSERT_TRUE(copy.ReadMembersFromReqBuffer(snapshot));
    EXPECT_EQ(copy.GetItemCount(), 12);
    EXPECT_NE(copy.FindStateDefinition(3), nullptr);
    EXPECT_NE(copy.FindEventDefinition(4), nullptr);
}

// ---------------------------------------------------------------- selection

TEST_F(WebWorkflowTest, SelectionGoesToTheCurrentTab) {
    AddState(3, "Open");
    AddState(4, "Closed");
    m_copy.GetTransitionEditList()->AddNewTransition(3, true);
    m_copy.GetTransitionEditList()->AddNewTransition(4, false);

    m_copy.SetCurrentTab(CWebDefectWorkflowEditObj::kTabEvents);
    m_copy.SetSelection({false, 9, 0});
    EXPECT_EQ(m_copy.GetSelectedEvent(), 0);
    // The id is stored as the request gives it: no event 9 exists in this workflow, so whoever
    // uses the selection must be ready to find nothing.
    m_copy.SetSelection({true, 9, 0});
    EXPECT_EQ(m_copy.GetSelectedEvent(), 9);

    m_copy.SetCurrentTab(CWebDefectWorkflowEditObj::kTabStates);
    m_copy.SetSelection({true, 3, 0});
    m_copy.SetCurrentTab(CWebDefectWorkflowEditObj::kTabAssignRules);
    m_copy.SetSelection({true, 4, 0});
    // Each tab has its own selection. Choosing state 4 on the assignment rules tab changes neither
    // the 3 chosen on the states tab nor the default state.
    EXPECT_EQ(m_copy.GetSelectedState(), 3);
    EXPECT_EQ(m_copy.GetSelectedAssignRulesState(), 4);
    EXPECT_EQ(m_copy.GetDefaultStateID(), 3);

    m_copy.SetCurrentTab(CWebDefectWorkflowEditObj::kTabTransitions);
    // The second selection is the transition's event, never the default state.
    m_copy.SetSelection({true, 3, 4});
    EXPECT_EQ(m_copy.GetSelectedTransitionState(), 3);
    EXPECT_EQ(m_copy.GetSelectedTransitionEvent(), 4);
    // The second selection was 4, which is also the id of a state with a transition. Taking it for
    // a default state would give 4 here.
    EXPECT_EQ(m_copy.GetDefaultStateID(), 3);
}

// ---------------------------------------------------------------- edited event

TEST_F(WebWorkflowTest, NewEventIsOwnedAndOutsideTheList) {
    AddEvent(4, "Fix");
    EXPECT_TRUE(m_copy.BeginNewEvent());
    CEventDefinitionEditObj* event = m_copy.GetEditedEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(m_copy.OwnsEditedEvent());
    EXPECT_FALSE(m_copy.IsEditingExistingEvent());
    // Still just the event added above. The new one is in the workflow only after it has been
    // taken and added.
    EXPECT_EQ(m_copy.GetEventList()->GetCount(), 1u);
    for (int32_t id : {1, 2, 3, 5}) {
        ASSERT_NE(event->FindEventField(id), nullptr) << id;
        EXPECT_FALSE(event->FindEventField(id)->IsExisting()) << id;  // texts follow the name
    }
    EXPECT_EQ(m_copy.GetEditedEvent(event->GetKey()), event);
    // Event 4 exists in the workflow but is not the one being edited; the lookup compares with the
    // edited event and does not search the list.
    EXPECT_EQ(m_copy.GetEditedEvent(4), nullptr);
    // Beginning another releases (destroys) this one; the sanitizer checks it.
    EXPECT_TRUE(m_copy.BeginNewEvent());
    m_copy.ReleaseEditedEvent();
    EXPECT_EQ(m_copy.GetEditedEvent(), nullptr);
}

TEST_F(WebWorkflowTest, BorrowedEventStaysInTheWorkflow) {
    AddState(3, "Open");
    CDefectEventDefinitionEditObj* fix = AddEvent(4, "Fix");
    CDefectEventDefinitionEditObj* note = AddEvent(5, "Note");
    // Event 5 is in the allowed events of state 3 just like event 4, so being informational is
    // what makes IsEditedEventAllowedSomewhere answer false for it below.
    note->CEventDefinition::SetInformational(true);
    CTransitionEditObj* transition = m_copy.GetTransitionEditList()->AddNewTransition(3, true);
    Ids(transition->GetAllowedEvents(), {4, 5});

    m_copy.BeginEditEvent(fix);
    EXPECT_TRUE(m_copy.IsEditingExistingEvent());
    EXPECT_FALSE(m_copy.OwnsEditedEvent());
    EXPECT_TRUE(m_copy.IsEditedEventAllowedSomewhere());
    EXPECT_EQ(m_copy.GetEditedEvent(4), fix);

    m_copy.BeginEditEvent(note);
    EXPECT_FALSE(m_copy.IsEditedEventAllowedSomewhere());
    m_copy.ReleaseEditedEvent();
    EXPECT_EQ(m_copy.GetEditedEvent(), nullptr);
    // Both events are still there, so neither switching from one borrowed event to another nor
    // releasing the last one destroys anything.
    EXPECT_EQ(m_copy.GetEventList()->GetCount(), 2u);
    EXPECT_STREQ(m_copy.FindEventDefinition(5)->GetName().GetText(), "Note");
}

TEST_F(WebWorkflowTest, TakenNewEventBelongsToTheWorkflow) {
    ASSERT_TRUE(m_copy.BeginNewEvent());
    // Ownership moves to the caller while the copy goes on pointing to the event. The caller must
    // keep it alive, by adding it or by handing it back, as long as the copy may use it.
    std::unique_ptr<CEventDefinitionEditObj> event = m_copy.TakeEditedEvent();
    ASSERT_NE(event, nullptr);
    CEventDefinitionEditObj* raw = event.get();
    raw->SetName("Fix");
    Ids(raw->GetResultingStates(), {0});
    CNBString message;
    // The pointer is passed by reference, not moved, so an event that is refused can still be in
    // the caller's hands for ReturnEditedEvent.
    ASSERT_TRUE(m_copy.AddEvent(event, false, &message, false)) << message.GetText();
    EXPECT_EQ(m_copy.GetEditedEvent(), raw);
    EXPECT_FALSE(m_copy.OwnsEditedEvent());
    // The event is only borrowed by now. Had the copy still owned it, this release would destroy
    // an event that the workflow holds.
    m_copy.ReleaseEditedEvent();
    EXPECT_EQ(m_copy.FindEventDefinition(raw->GetKey()), raw);
}

// ---------------------------------------------------------------- page lists

TEST_F(WebWorkflowTest, EmptyWorkflowListsShowNoneDefined) {
    CNBDropdownData states;
    CNBDropdownData events;
    CNBDropdownData rules;
    m_copy.FillStateList(states);
    m_copy.FillEventList(events);
    m_copy.FillAssignRulesList(rules);
    for (const CNBDropdownData* list : {&states, &events, &rules}) {
        EXPECT_EQ(EntriesOf(*list), (Entries{{0, "<None Defined>"}}));
    }
}

TEST_F(WebWorkflowTest, StateAndAssignRulesLines) {
    AddState(3, "Open");
    CDefectStateDefinitionEditObj* closed =
        AddState(4, "<b>\"Done\"</b>", false, kStateAttributeClosed);
    closed->SetOnlyAssignedUsers(true);
    AddState(5, "Gone")->SetDeleted(true);
    // No record id is set, and the entry id comes out as -1. The order 9 is not what the page
    // shows: the line is numbered [3], its place among the lines listed, with the deleted state
    // left out.
    auto fresh = std::make_unique<CDefectStateDefinitionEditObj>();
    fresh->SetName("New");
    fresh->SetOrder(9);
    ASSERT_TRUE(m_copy.GetStateEditList()->AddDefinition(std::move(fresh), true, false));

    CNBDropdownData states;
    // Stands for entries a page may have put in beforehand. They stay in front, the numbering of
    // the states still starts at [1], and the selection of 1 falls on this entry.
    states.InsertItem(-1, 77, "kept");
    m_copy.FillStateList(states);
    EXPECT_EQ(EntriesOf(states),
              (Entries{{77, "kept"},
                       {3, "[1] Open [Open] [No] [Active]"},
                       {4, "[2] &lt;b&gt;&quot;Done&quot;&lt;/b&gt; [Closed] [Yes] [Inactive]"},
                       {-1, "[3] New [Open] [No] [Active]"}}));
    EXPECT_EQ(states.GetSelection(), 1);

    CNBDropdownData rules;
    m_copy.FillAssignRulesList(rules);
    // These lines leave out the number and the open or closed attribute; the names are encoded as
    // in the state list.
    EXPECT_EQ(EntriesOf(rules),
              (Entries{{3, "Open [No] [Active]"},
                       {4, "&lt;b&gt;&quot;Done&quot;&lt;/b&gt; [Yes] [Inactive]"},
                       {-1, "New [No] [Active]"}}));
    EXPECT_EQ(rules.GetSelection(), 1);
}

TEST_F(WebWorkflowTest, EventLines) {
    // The description is cut to 29 characters and three dots, 32 in all, so a long text cannot
    // stretch the line.
    AddEvent(4, "Fix", "A description that is far longer than thirty-two characters");
    AddEvent(5, "It's", "<i>short</i>")->SetActive(false);
    CNBDropdownData events;
    m_copy.FillEventList(events);
    EXPECT_EQ(EntriesOf(events),
              (Entries{{4, "[1] Fix [A description that is far lon...] [Active]"},
                       {5, "[2] It&#39;s [&lt;i&gt;short&lt;/i&gt;] [Inactive]"}}));
    EXPECT_EQ(events.GetSelection(), 1);
}

TEST_F(WebWorkflowTest, EventFieldLines) {
    CDefectEventDefinitionEditObj* fix = AddEvent(4, "Fix");
    fix->CreateEventFields();
    // An inactive field stays in the list and is only marked as such; deactivating is not
    // deleting.
    fix->FindEventField(2)->SetActive(false);
    fix->FindEventField(3)->GetShortName() = "<Notes>";

    CNBDropdownData fields;
    m_copy.FillEventFieldList(fields, fix);
    EXPECT_EQ(EntriesOf(fields),
              (Entries{{1, "Fix By [Fix By User] [%Z_FIXBY%] [Active]"},
                       {2, "Date [Fix Date] [%Z_FIXDTE%] [Inactive]"},
                       {3, "&lt;Notes&gt; [Fix Notes] [%Z_FIXNTE%] [Active]"},
                       {5, "Resulting State [Fix Resulting State] [%Z_FIXRST%] [Active]"}}));
    EXPECT_EQ(fields.GetSelection(), 1);

    CNBDropdownData none;
    m_copy.FillEventFieldList(none, nullptr);
    EXPECT_EQ(none.GetCount(), 0);
}

// ---------------------------------------------------------------- pop-up fields

NBWireBuilder EntryBytes(const char* text, int32_t kind, int32_t owner, int32_t position,
                         int32_t ownerOrder) {
    NBWireBuilder b;
    // The numbers go out in wire order, position before owner order. All are int32, so swapping
    // two of them would compile and show up only in the byte comparison.
    b.Text(text).Long(kind).Long(owner).Long(position).Long(ownerOrder);
    return b;
}

TEST(WebDropdownFieldDefEditInfoList, GoldenBytes) {
    CWebDropdownFieldDefEditInfoList list;
    // AddEntry takes the owner order before the position; the wire the other way.
    ASSERT_TRUE(list.AddEntry("Cause", kWebDropdownKindEventField, 4, 2, 7));
    ASSERT_TRUE(list.AddEntry(nullptr, kWebDropdownKindIssueField, 0, 0, 301));
    CNBReqBuffer buffer;
    EXPECT_TRUE(list.WriteToReqBuffer(buffer));

    NBWireBuilder expected;
    expected.Long(2);
    expected.Cat(EntryBytes("Cause", 0x65646469, 4, 7, 2));
    expected.Cat(EntryBytes("", 0x7A646463, 0, 301, 0));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CWebDropdownFieldDefEditInfoList read;
    // The read starts from the hand-built bytes, not from what the list wrote, so a mistake made
    // the same way in writing and reading would not cancel out.
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    // Entries are counted from 1, not 0.
    const CWebDropdownFieldDefEditInfo* first = read.GetEntryAt(1);
    EXPECT_STREQ(first->GetText().GetText(), "Cause");
    EXPECT_EQ(first->GetKind(), kWebDropdownKindEventField);
    EXPECT_EQ(first->GetOwnerId(), 4);
    EXPECT_EQ(first->GetOwnerOrder(), 2);
    EXPECT_EQ(first->GetPosition(), 7);
    EXPECT_STREQ(read.GetEntryAt(2)->GetText().GetText(), "");
}

TEST(WebDropdownFieldDefEditInfoList, BadInputAddsNothing) {
    NBWireBuilder unknownKind;
    // The first entry is valid and is read before the second one is refused, so the list has to
    // give up an entry it had already accepted.
    unknownKind.Long(2).Cat(EntryBytes("A", 0x7A646463, 0, 1, 0));
    unknownKind.Cat(EntryBytes("B", 0x64666374, 0, 2, 0));
    NBWireBuilder cut;
    // Ends after two of the four numbers.
    cut.Long(1).Text("A").Long(0x7A646463).Long(0);
    NBWireBuilder tooMany;
    // 1000 entries need at least 20000 bytes at 20 each, and the message holds one entry, so the
    // count itself is refused.
    tooMany.Long(1000).Cat(EntryBytes("A", 0x7A646463, 0, 1, 0));
    NBWireBuilder negative;
    negative.Long(-2);
    NBWireBuilder longText;
    // The text claims 5000 bytes while only the four numbers, 16 bytes, follow.
    longText.Long(1).Long(5000).Long(0x7A646463).Long(0).Long(0).Long(0);

    for (const NBWireBuilder* bytes : {&unknownKind, &cut, &tooMany, &negative, &longText}) {
        CNBReqBuffer buffer;
        bytes->LoadInto(buffer);
        CWebDropdownFieldDefEditInfoList list;
        // An entry is there before each read, so a count of 1 shows both that nothing was added
        // and that the failure did not empty the list.
        list.AddEntry("kept", kWebDropdownKindIssueField, 0, 0, 1);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
        EXPECT_EQ(list.GetCount(), 1u);
    }

    NBWireBuilder none;
    // -1 is an accepted count meaning no entries, unlike the -2 refused above.
    none.Long(-1);
    CNBReqBuffer buffer;
    none.LoadInto(buffer);
    CWebDropdownFieldDefEditInfoList list;
    EXPECT_TRUE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetCount(), 0u);
}

std::vector<std::string> Texts(const CWebDropdownFieldDefEditInfoList& list) {
    std::vector<std::string> out;
    // The loop runs from 1 up to and including the count, since the list's indexes start at 1.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.emplace_back(list.GetEntryAt(i)->GetText().GetText());
    }
    return out;
}

TEST(WebDropdownFieldDefEditInfoList, SortModes) {
    CWebDropdownFieldDefEditInfoList list;
    list.AddEntry("zeta", kWebDropdownKindIssueField, 0, 0, 1);
    list.AddEntry("Beta", kWebDropdownKindEventField, 9, 10, 1);
    list.AddEntry("alpha", kWebDropdownKindEventField, 8, 2, 1);
    list.AddEntry("Gamma", kWebDropdownKindIssueField, 0, 0, 2);
    list.AddEntry("delta", kWebDropdownKindEventField, 8, 2, 2);
    EXPECT_EQ(list.GetSortMode(), CWebDropdownFieldDefEditInfoList::kSortByText);

    // In this mode every pair compares equal, and the sort leaves the entries in the order they
    // were added.
    list.SetSortMode(0);
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"zeta", "Beta", "alpha", "Gamma", "delta"}));

    list.SortByText();
    // Letter case is ignored; a comparison by bytes would put "Beta" and "Gamma" before "alpha".
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "Beta", "delta", "Gamma", "zeta"}));

    // Event fields ('eddi') before issue fields ('zddc'); owner order 10
    // after 2 as numbers.
    list.SortByOwner();
    EXPECT_EQ(list.GetSortMode(), CWebDropdownFieldDefEditInfoList::kSortByOwner);
    // "alpha" and "delta" share owner order 2 and fall back to their texts, "Beta" follows with
    // 10, and the issue fields, both with order 0, come last because the kind is compared first.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"alpha", "delta", "Beta", "Gamma", "zeta"}));
}

}  // namespace
