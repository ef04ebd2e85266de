/*
 * Checks the editing copies of a workflow against exact byte strings, message texts and list
 * contents. Most tests build a CDefectWorkflowEditObj from stored records (with a record id) and
 * new ones (without), call one operation, and then follow its effect through the three linked
 * lists: states, events and transitions. These lists refer to one another by key, so adding,
 * deleting or saving a record in one has to reach the others. The wire tests compare written
 * bodies with hand-built ones and feed cut or out-of-range bytes to the readers. No state is
 * shared between tests, as each builds its own objects.
 */
#include "model/workflow/workflow_edit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_wire_test_support.h"

namespace {

// A stored state (record id) with its stored transition.
CStateDefinitionEditObj* AddStoredState(CWorkflowEditObj& workflow, int32_t id, const char* name,
                                        bool isDefault = false) {
    // The record id is set before the list sees the state, which makes it a stored record: it
    // takes no temporary id and its key is the record id. Adding straight to the list goes round
    // AddState, so no transition comes with it and one has to be added by hand.
    auto state = std::make_unique<CDefectStateDefinitionEditObj>();
    state->SetRecordID(id);
    state->SetName(name);
    CStateDefinitionEditObj* raw = state.get();
    EXPECT_TRUE(workflow.GetStateEditList()->AddDefinition(std::move(state), true, false));
    // The transition gets a record id too, because deletion treats stored and new records
    // differently: a stored transition is marked deleted and can still be looked up, a new one
    // disappears from the list. The id 100 + id (state 2 gives 102) is distinct from the state's
    // own id.
    CTransition* transition = workflow.GetTransitionEditList()->AddNewTransition(id, isDefault);
    transition->SetRecordID(100 + id);
    return raw;
}

// Adds a stored event directly to the list, without the checks of AddEvent. The base class SetName
// is called by its qualified name, so the event's own SetName, which also renames the generated
// field texts, is not involved. A resulting list of {0} stands for no state change; an empty list
// is refused by UpdateEvent.
CEventDefinitionEditObj* AddStoredEvent(CWorkflowEditObj& workflow, int32_t id, const char* name,
                                        std::initializer_list<int32_t> resulting) {
    auto event = std::make_unique<CDefectEventDefinitionEditObj>();
    event->SetRecordID(id);
    event->CWorkflowDefinition::SetName(name);
    Ids(event->GetResultingStates(), resulting);
    CEventDefinitionEditObj* raw = event.get();
    EXPECT_TRUE(workflow.GetEventEditList()->AddDefinition(std::move(event), true, false));
    return raw;
}

// Makes a state without a record id, so it counts as new and receives its temporary id when it is
// added. The return type is the base pointer type because AddState takes a non-const reference to
// exactly that type; a unique_ptr to the derived class would not bind to it.
std::unique_ptr<CStateDefinitionEditObj> NewState(const char* name) {
    auto state = std::make_unique<CDefectStateDefinitionEditObj>();
    state->SetName(name);
    return state;
}

// Appends an event's icon part when no icon is set: an empty text and a zero int32. Returning the
// builder lets the caller chain the byte that follows.
NBWireBuilder& EmptyIcon(NBWireBuilder& b) {
    return b.Text("").Long(0);
}

// The body of a record written by its own writer.
template <class T>
std::vector<uint8_t> WrittenRecord(const T& record) {
    // A failed write is reported with EXPECT because the ASSERT macros return without a value and
    // so cannot be used in a function that returns one. The caller then goes on with whatever
    // bytes were produced.
    CNBReqBuffer buffer;
    EXPECT_TRUE(record.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// ---------------------------------------------------------------- wire forms

TEST(WorkflowEditWire, StateAddsItsMarksAndKeepsThePlainSummary) {
    CDefectStateDefinitionEditObj state;
    state.SetRecordID(7);
    state.SetOrder(2);
    state.SetModified(false);
    state.SetName("Open");
    state.SetDescription("Waiting");
    state.SetItemsInState(true);
    // -300 does not fit in one byte, and read as unsigned it would be 65236. The byte comparison
    // and the key check further down therefore fail if the id is shortened or loses its sign.
    state.SetTemporaryId(-300);

    NBWireBuilder expected;
    StateBytes(expected, 7, 2, "Open", "Waiting", true);
    // The three marks take exactly the four bytes by which the editable state's minimum wire size
    // exceeds the plain one: items in state, used in history, then the int16 id. A change to this
    // order or size has to be made in the member list and in kMinWireBytes together.
    expected.Byte(1).Byte(0).Short(-300);
    EXPECT_EQ(WrittenRecord(state), expected.Bytes());

    // The summary ends where the plain state ends: none of the four mark bytes follow, and an
    // empty text stands in place of the description "Waiting".
    CNBReqBuffer summary;
    ASSERT_TRUE(state.WriteSummaryToReqBuffer(summary));
    NBWireBuilder plain;
    StateBytes(plain, 7, 2, "Open", "", true);
    EXPECT_EQ(NBBodyBytes(summary), plain.Bytes());

    CNBReqBuffer in;
    NBWireBuilder readable;
    StateBytes(readable, -1, 1, "New", "", true);
    // The two marks have the opposite values from the written state above, 0 and 1 instead of 1
    // and 0, so a reader that swapped them would be noticed. The zero remainder after reading
    // shows that exactly the four mark bytes were taken.
    readable.Byte(0).Byte(1).Short(-300);
    readable.LoadInto(in);
    CDefectStateDefinitionEditObj read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_FALSE(read.HasItemsInState());
    EXPECT_TRUE(read.IsUsedInHistory());
    // New (record id -1): the key is the temporary id, sign-extended.
    EXPECT_EQ(read.GetKey(), -300);
    // Setting the record id alone switches the key to 44. The temporary id -300 is still held but
    // no longer counts, so it need not be cleared after saving.
    read.SetRecordID(44);
    EXPECT_EQ(read.GetKey(), 44);
}

TEST(WorkflowEditWire, EventAddsTemporaryIdMarksAndFieldList) {
    CDefectEventDefinitionEditObj event;
    event.SetRecordID(12);
    event.SetOrder(1);
    event.SetModified(false);
    event.CWorkflowDefinition::SetName("Fix");
    Ids(event.GetResultingStates(), {3});
    event.SetTemporaryId(-5);
    event.SetUsedInHistory(true);
    event.SetEnableForAllGroups(false);

    NBWireBuilder expected;
    expected.RecordPart(12).Long(1).Long(kTestDfct).Text("Fix").Text("");
    expected.Byte(1).Byte(0).Byte(0).Byte(0).Short(1).Short(2).Byte(0);
    IdList(expected, {3});
    expected.Text("");
    EmptyIcon(expected).Byte(1);
    // Unlike in the state, the temporary id comes first here, then the history and group marks,
    // then the int32 field count. That makes 2 + 1 + 1 + 4 = 8 bytes, the amount the member list
    // asks for before it reads any of them.
    expected.Short(-5).Byte(1).Byte(0).Long(0);
    EXPECT_EQ(WrittenRecord(event), expected.Bytes());

    // With a field: the list's own form follows the marks.
    CNBFieldDefinition* field = event.GetFieldDefinitions().CreateDefinition(
        kTestDfct, 12, 301, "Z_FIXCAU", 15, "Cause", "Fix Cause", "", 2, 0, true, false, true, 0,
        32, 1, true);
    ASSERT_NE(field, nullptr);
    // CreateDefinition returns the plain field type, and the cast relies on the editable list
    // having created an edit object behind it. With the mark set, the check after reading shows
    // that the field's editing marks travel inside the event.
    static_cast<CNBFieldDefinitionEditObj*>(field)->SetUsedInFilters(true);
    NBWireBuilder withField;
    // The empty list's int32 count is the last thing in the event, so dropping four bytes leaves
    // everything before it. A count of 1 and the field's own bytes then take its place, and
    // nothing follows the last field.
    withField.Append(std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end() - 4));
    withField.Long(1).Append(WrittenRecord(*static_cast<CNBFieldDefinitionEditObj*>(field)));
    EXPECT_EQ(WrittenRecord(event), withField.Bytes());

    CNBReqBuffer in;
    withField.LoadInto(in);
    CDefectEventDefinitionEditObj read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetTemporaryId(), -5);
    EXPECT_TRUE(read.IsUsedInHistory());
    EXPECT_FALSE(read.IsEnableForAllGroups());
    ASSERT_EQ(read.GetFieldDefinitions().GetCount(), 1u);
    // Positions in these lists start at 1, so this is the first and only field.
    CNBFieldDefinitionEditObj* readField = read.GetFieldDefinitions().GetEditObjAt(1);
    EXPECT_STREQ(readField->GetFieldCode().GetText(), "Z_FIXCAU");
    EXPECT_TRUE(readField->IsUsedInFilters());
    EXPECT_EQ(read.GetKey(), 12);
}

TEST(WorkflowEditWire, ListsAddTheNextTemporaryIdAndTheWorkflowItsItemCount) {
    CDefectWorkflowEditObj workflow;
    // The next ids -4 and -9 differ so that a state list and an event list written or read in the
    // wrong order would show up. Both lists are empty, which means the next id is carried even
    // when there is no record to derive it from.
    workflow.GetStateEditList()->SetNextTemporaryId(-4);
    workflow.GetEventEditList()->SetNextTemporaryId(-9);
    workflow.SetItemCount(250);

    NBWireBuilder expected;
    // The full form is the record kind, then states, events and transitions, then the item count.
    // Each list starts with its own kind and count. The state and event lists end with their next
    // temporary id; the transition list has none.
    expected.Long(kTestDfct);
    expected.Long(kTestDfct).Long(0).Short(-4);
    expected.Long(kTestDfct).Long(0).Short(-9);
    expected.Long(kTestDfct).Long(0);
    expected.Long(250);
    CNBReqBuffer out;
    ASSERT_TRUE(workflow.WriteMembersToReqBuffer(out));
    EXPECT_EQ(NBBodyBytes(out), expected.Bytes());

    // One state in the list: its editable form, then the next id.
    CDefectStateDefinitionListEditObj states;
    ASSERT_NE(states.AddStateFromValues("Open", "", true, 0, kStateAttributeOpen, false,
                                        kMultiAssignFirstResponse),
              nullptr);
    NBWireBuilder list;
    list.Long(kTestDfct).Long(1);
    StateBytes(list, -1, 0, "Open", "", true);
    // The -1 is the state's own temporary id and the -2 is the list's next one, already moved on
    // by the add. The two zero bytes before them are the state's unset marks.
    list.Byte(0).Byte(0).Short(-1).Short(-2);
    CNBReqBuffer listOut;
    ASSERT_TRUE(states.WriteToReqBuffer(listOut));
    EXPECT_EQ(NBBodyBytes(listOut), list.Bytes());

    CNBReqBuffer in;
    expected.LoadInto(in);
    CDefectWorkflowEditObj read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetItemCount(), 250);
    EXPECT_EQ(read.GetStateEditList()->GetNextTemporaryId(), -4);
    EXPECT_EQ(read.GetEventEditList()->GetNextTemporaryId(), -9);
}

TEST(WorkflowEditWire, CopyToGoesBetweenEditableCopiesOnly) {
    CDefectWorkflowEditObj source;
    AddStoredState(source, 1, "Open", true);
    CEventDefinitionEditObj* fix = AddStoredEvent(source, 4, "Fix", {0});
    fix->SetUsedInHistory(true);
    std::unique_ptr<CStateDefinitionEditObj> added = NewState("Verified");
    ASSERT_TRUE(source.AddState(added, true, nullptr, false));
    // By now the source holds both kinds of record: state 1 and event 4 with record ids, and
    // "Verified" under the temporary id -1 with the transition that AddState made for it.
    source.SetItemCount(3);

    CDefectWorkflowEditObj copy;
    ASSERT_TRUE(source.CopyTo(&copy));
    EXPECT_EQ(copy.GetItemCount(), 3);
    // "Verified" took -1, so the copy has to continue at -2. If it started again at -1, the next
    // state added to the copy would share its key with "Verified", and lookups by key could no
    // longer tell them apart.
    EXPECT_EQ(copy.GetStateEditList()->GetNextTemporaryId(), -2);
    ASSERT_NE(copy.FindStateDefinition(-1), nullptr);
    EXPECT_STREQ(copy.FindStateDefinition(-1)->GetName().GetText(), "Verified");
    EXPECT_NE(copy.FindTransitionsFromState(-1), nullptr);
    EXPECT_TRUE(copy.FindEventDefinition(4)->IsUsedInHistory());
    EXPECT_EQ(copy.GetDefaultStateID(), 1);

    CDefectWorkflow plain;
    EXPECT_FALSE(source.CopyTo(&plain));
    EXPECT_FALSE(plain.CopyTo(&copy));
}

TEST(WorkflowEditBadInput, ReadersRefuseCutAndOutOfRangeInput) {
    NBWireBuilder state;
    StateBytes(state, 7, 1, "Open", "", true);
    state.Byte(0).Byte(0).Short(-1);
    NBWireBuilder event;
    event.RecordPart(12).Long(1).Long(kTestDfct).Text("Fix").Text("");
    event.Byte(1).Byte(0).Byte(0).Byte(0).Short(1).Short(2).Byte(0);
    IdList(event, {3});
    event.Text("");
    EmptyIcon(event).Byte(1);
    event.Short(-5).Byte(1).Byte(0).Long(0);

    // Drops the given number of bytes from the end; the number must not exceed the size. An event
    // ends with the temporary id (2 bytes), two marks and the field count (4 bytes), so cutting 4
    // removes just the count, while cutting 6 leaves the temporary id and removes both marks as
    // well.
    auto cut = [](const NBWireBuilder& b, size_t less) {
        NBWireBuilder out;
        out.Append(std::vector<uint8_t>(b.Bytes().begin(), b.Bytes().end() - less));
        return out;
    };
    struct Case {
        const char* name;
        NBWireBuilder bytes;
        bool isEvent;
    };
    // The state cut by four bytes is exactly a complete plain state, and the editable reader must
    // still refuse it. The last case has intact marks but announces 100000 fields with no bytes
    // behind the count.
    std::vector<Case> cases = {
        {"state without its temporary id", cut(state, 2), false},
        {"state without any mark", cut(state, 4), false},
        {"event without the field list count", cut(event, 4), true},
        {"event cut inside the marks", cut(event, 6), true},
        {"event with a field count beyond the message", cut(event, 4).Long(100000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        if (c.isEvent) {
            CDefectEventDefinitionEditObj read;
            EXPECT_FALSE(read.ReadMembersFromReqBuffer(in));
            // A refused event must not keep a partly filled field list.
            EXPECT_EQ(read.GetFieldDefinitions().GetCount(), 0u);
        } else {
            CDefectStateDefinitionEditObj read;
            EXPECT_FALSE(read.ReadMembersFromReqBuffer(in));
        }
    }

    struct ListCase {
        const char* name;
        NBWireBuilder bytes;
    };
    std::vector<ListCase> lists;
    // A complete state list is kind, count, states and the int16 next id. This one stops right
    // after its single state, which is itself complete, so the refusal can come only from the
    // absent id.
    lists.push_back({"no next temporary id", NBWireBuilder().Long(kTestDfct).Long(1).Cat(state)});
    lists.push_back({"half a next temporary id",
                     NBWireBuilder().Long(kTestDfct).Long(1).Cat(state).Byte(0xFF)});
    // 0 or a positive next id would hand new records stored records' keys.
    lists.push_back(
        {"next temporary id 0", NBWireBuilder().Long(kTestDfct).Long(1).Cat(state).Short(0)});
    // The list is empty here, so the value 5 alone causes the refusal, whether or not any record
    // could clash with it.
    lists.push_back({"next temporary id 5", NBWireBuilder().Long(kTestDfct).Long(0).Short(5)});
    lists.push_back(
        {"count beyond the message", NBWireBuilder().Long(kTestDfct).Long(3).Cat(state).Short(-1)});
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.name);
        CDefectStateDefinitionListEditObj read;
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        EXPECT_FALSE(read.ReadFromReqBuffer(in));
        // In the cases with a state, a good one comes before the bad part. The count of 0 shows
        // that states already read are dropped again when a later part of the list fails.
        EXPECT_EQ(read.GetCount(), 0u);
    }

    // A workflow form complete up to its item count: one state with next id -1, no events with
    // next id -1, and no transitions. The cases below differ only in what follows it.
    NBWireBuilder empty;
    empty.Long(kTestDfct);
    empty.Long(kTestDfct).Long(1).Cat(state).Short(-1);
    empty.Long(kTestDfct).Long(0).Short(-1);
    empty.Long(kTestDfct).Long(0);
    std::vector<ListCase> workflows;
    workflows.push_back({"no item count", empty});
    // Two bytes of the four that the item count needs.
    workflows.push_back({"cut item count", NBWireBuilder().Cat(empty).Short(3)});
    workflows.push_back({"negative item count", NBWireBuilder().Cat(empty).Long(-1)});
    for (const ListCase& c : workflows) {
        SCOPED_TRACE(c.name);
        CDefectWorkflowEditObj read;
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(in));
        EXPECT_EQ(read.GetStateList()->GetCount(), 0u);
    }
    // The same bytes followed by an item count of 0 are accepted and yield the one state. This
    // ties the three refusals above to the item count and not to the lists before it.
    CDefectWorkflowEditObj good;
    CNBReqBuffer in;
    NBWireBuilder().Cat(empty).Long(0).LoadInto(in);
    EXPECT_TRUE(good.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(good.GetStateList()->GetCount(), 1u);
}

// ---------------------------------------------------------------- adding

TEST(WorkflowEditAdd, NewStatesTakeTemporaryIdsThatReachTheTransitions) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    std::vector<int32_t> keys;
    for (const char* name : {"A", "B", "C"}) {
        std::unique_ptr<CStateDefinitionEditObj> state = NewState(name);
        // The plain pointer has to be taken before the call, since a successful AddState empties
        // the unique_ptr. It stays valid afterwards because the workflow's list now owns the
        // state.
        CStateDefinitionEditObj* raw = state.get();
        CNBString message;
        ASSERT_TRUE(workflow.AddState(state, true, &message, false)) << Text(message);
        EXPECT_EQ(state, nullptr);
        keys.push_back(raw->GetKey());
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{-1, -2, -3}));
    for (int32_t key : keys) {
        // AddState also created a transition keyed by the new temporary id. Without it, nothing
        // could record which events are allowed from the new state. It is not the default one, as
        // "Open" already is.
        CTransition* transition = workflow.FindTransitionsFromState(key);
        ASSERT_NE(transition, nullptr);
        EXPECT_FALSE(transition->IsDefault());
    }
    EXPECT_EQ(workflow.GetStateEditList()->GetNextTemporaryId(), -4);

    // After saving, the database layer replaces the temporary ids.
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {-2, 1});
    CTransition* open = workflow.FindTransitionsFromState(1);
    Ids(open->GetAllowedEvents(), {4});
    Ids(open->GetPriorities(), {-2, 1});
    // -2 is the key of "B". Its replacement must reach the three places that refer to a state by
    // id: resulting states of events, priorities of transitions and the transition's own state id.
    // Positions are kept, so {-2, 1} becomes {17, 1}; a place left out would point to a state that
    // no longer has that key.
    workflow.ReplaceStateIdEverywhere(-2, 17);
    EXPECT_EQ(Values(fix->GetResultingStates()), (std::vector<int32_t>{17, 1}));
    EXPECT_EQ(Values(open->GetPriorities()), (std::vector<int32_t>{17, 1}));
    ASSERT_NE(FindTransitionOfState(*workflow.GetTransitionList(), 17), nullptr);
    EXPECT_EQ(FindTransitionOfState(*workflow.GetTransitionList(), -2), nullptr);
    workflow.ReplaceEventIdEverywhere(4, 40);
    EXPECT_EQ(Values(open->GetAllowedEvents()), (std::vector<int32_t>{40}));
}

TEST(WorkflowEditAdd, RefusalsLeaveTheRecordWithTheCaller) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);

    std::unique_ptr<CStateDefinitionEditObj> duplicate = NewState("Open");
    CNBString message;
    EXPECT_FALSE(workflow.AddState(duplicate, true, &message, false));
    // The pointer is passed by reference and moved from only on success, so after a refusal the
    // caller can correct the record and try again.
    EXPECT_NE(duplicate, nullptr);
    EXPECT_FALSE(message.IsEmpty());

    // The int16 next id must not wrap into the positive (stored) ids.
    workflow.GetStateEditList()->SetNextTemporaryId(INT16_MIN + 1);
    std::unique_ptr<CStateDefinitionEditObj> last = NewState("Last");
    ASSERT_TRUE(workflow.AddState(last, true, &message, false));
    EXPECT_NE(workflow.FindStateDefinition(INT16_MIN + 1), nullptr);
    // The last id given out is -32767. The next id then rests at -32768, which serves as the stop
    // value and is not handed to a record; one step further down the int16 would be 32767, in the
    // range of stored ids.
    EXPECT_EQ(workflow.GetStateEditList()->GetNextTemporaryId(), INT16_MIN);
    std::unique_ptr<CStateDefinitionEditObj> more = NewState("More");
    EXPECT_FALSE(workflow.AddState(more, true, &message, false));
    EXPECT_EQ(Text(message), "No more records can be added to the workflow until it is saved.");
    EXPECT_NE(more, nullptr);
    // Two states and two transitions are "Open" and "Last" with theirs. The refused add left
    // neither a state nor a transition behind, and the next id did not move.
    EXPECT_EQ(workflow.GetStateList()->GetCount(), 2u);
    EXPECT_EQ(workflow.GetTransitionList()->GetCount(), 2u);
    EXPECT_EQ(workflow.GetStateEditList()->GetNextTemporaryId(), INT16_MIN);
    // A stored record needs no temporary id.
    auto stored = std::make_unique<CDefectStateDefinitionEditObj>();
    stored->SetRecordID(9);
    stored->SetName("Stored");
    EXPECT_TRUE(workflow.GetStateEditList()->AddDefinition(std::move(stored), true, false));

    // The editable lists take only editable records.
    auto plain = std::make_unique<CDefectStateDefinition>();
    plain->SetName("Plain");
    // Here the pointer is moved into the call, so a refused record is destroyed. That differs from
    // AddState and AddEvent, which leave it with the caller.
    EXPECT_FALSE(workflow.GetStateEditList()->AddDefinition(std::move(plain), true, false));
    auto plainEvent = std::make_unique<CDefectEventDefinition>();
    EXPECT_FALSE(workflow.GetEventEditList()->AddDefinition(std::move(plainEvent), true, false));
    EXPECT_EQ(workflow.GetEventList()->GetCount(), 0u);
}

TEST(WorkflowEditAdd, StateLimitIsAThousandLiveStates) {
    CDefectWorkflowEditObj workflow;
    CStateDefinitionListEditObj* states = workflow.GetStateEditList();
    for (int i = 1; i <= 999; ++i) {
        CNBString name("S");
        name.AppendInt(i);
        ASSERT_NE(states->AddStateFromValues(name.GetText(), "", true, 0, kStateAttributeOpen,
                                             false, kMultiAssignFirstResponse),
                  nullptr);
    }
    // A deleted stored state does not count.
    AddStoredState(workflow, 5000, "Gone")->SetDeleted(true);
    // The list now holds 1000 records, 999 of them live. The next add brings the live ones to
    // exactly 1000 and is accepted; it would be refused if the limit went by the list's size. The
    // add after it would make 1001 and is refused.
    CNBString message;
    std::unique_ptr<CStateDefinitionEditObj> thousandth = NewState("S1000");
    EXPECT_TRUE(workflow.AddState(thousandth, true, &message, false)) << Text(message);
    std::unique_ptr<CStateDefinitionEditObj> over = NewState("S1001");
    EXPECT_FALSE(workflow.AddState(over, true, &message, false));
    EXPECT_EQ(Text(message), "The maximum number of states that can be added is 1000.");
    EXPECT_NE(over, nullptr);
}

TEST(WorkflowEditAdd, EventLimitIsAThousandLiveEvents) {
    CDefectWorkflowEditObj workflow;
    for (int i = 1; i <= 999; ++i) {
        CNBString name("E");
        name.AppendInt(i);
        AddStoredEvent(workflow, i, name.GetText(), {0});
    }
    // Builds a new event that passes the event checks, so that only the limit can refuse it. The
    // resulting list needs the entry 0, since an event with an empty list is not accepted. The
    // return converts to the base pointer type that AddEvent takes by reference.
    auto make = [](const char* name) {
        auto event = std::make_unique<CDefectEventDefinitionEditObj>();
        event->CWorkflowDefinition::SetName(name);
        Ids(event->GetResultingStates(), {0});
        return std::unique_ptr<CEventDefinitionEditObj>(std::move(event));
    };
    CNBString message;
    std::unique_ptr<CEventDefinitionEditObj> thousandth = make("E1000");
    EXPECT_TRUE(workflow.AddEvent(thousandth, false, &message, false)) << Text(message);
    std::unique_ptr<CEventDefinitionEditObj> over = make("E1001");
    EXPECT_FALSE(workflow.AddEvent(over, false, &message, false));
    EXPECT_EQ(Text(message), "The maximum number of events that can be added is 1000.");
    EXPECT_NE(over, nullptr);
}

TEST(WorkflowEditAdd, NewEventMovesItsFieldsToTheTemporaryId) {
    CDefectWorkflowEditObj workflow;
    auto event = std::make_unique<CDefectEventDefinitionEditObj>();
    event->CWorkflowDefinition::SetName("Fix");
    Ids(event->GetResultingStates(), {0});
    // Built before it joined the workflow: owned by key 0.
    event->GetFieldDefinitions().CreateDefinition(kTestDfct, 0, 301, "Z_FIXCAU", 15, "Cause",
                                                  "Fix Cause", "", 2, 0, true, false, true, 0, 32,
                                                  1, true);
    CEventDefinitionEditObj* raw = event.get();
    std::unique_ptr<CEventDefinitionEditObj> owned(std::move(event));
    CNBString message;
    ASSERT_TRUE(workflow.AddEvent(owned, false, &message, false)) << Text(message);
    // An event outside a list has neither a record id nor a temporary id, so its key is 0 and its
    // fields are owned by 0. Joining the list changes the key to -1, and the fields' owner has to
    // move along, or they would no longer match their event.
    EXPECT_EQ(raw->GetKey(), -1);
    EXPECT_EQ(raw->GetFieldDefinitions().GetDefinitionAt(1)->GetEntityRID(), -1);
}

TEST(WorkflowEditAdd, FromValuesBuildsTheDefaultWorkflow) {
    CDefectWorkflowEditObj workflow;
    // Order 3 is given, so the state comes back marked modified. The state "Zero" below is added
    // with order 0 and stays unmodified.
    CStateDefinitionEditObj* open = workflow.GetStateEditList()->AddStateFromValues(
        "Open", "Waiting", true, 3, kStateAttributeClosed, true, kMultiAssignTopPriority);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetKey(), -1);
    EXPECT_TRUE(open->IsModified());
    EXPECT_STREQ(open->GetDescription().GetText(), "Waiting");
    EXPECT_EQ(open->GetStateAttribute(), kStateAttributeClosed);
    EXPECT_TRUE(open->IsOnlyAssignedUsers());
    EXPECT_EQ(open->GetMultiAssignRule(), kMultiAssignTopPriority);
    EXPECT_FALSE(workflow.GetStateEditList()
                     ->AddStateFromValues("Zero", "", true, 0, kStateAttributeOpen, false,
                                          kMultiAssignFirstResponse)
                     ->IsModified());

    // The options decide which fields are created beside the four basic ones. Time tracking adds
    // field 4 and the assigning effect adds field 6, while release notes are off and field 7 is
    // left out: 4 + 2 = 6 fields.
    CEventDefinitionEditObj* fix = workflow.GetEventEditList()->AddEventFromValues(
        "Fix", "", true, 1, false, true, true, kTimeTrackingLast, kAssignEffectAssigns,
        "icons/fix.bmp", false);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->GetKey(), -1);
    EXPECT_TRUE(fix->IsTimeTracking());
    EXPECT_EQ(fix->GetTimeTrackingOption(), kTimeTrackingLast);
    EXPECT_EQ(fix->GetAssignmentEffect(), kAssignEffectAssigns);
    EXPECT_STREQ(fix->GetQuickLinkIconPath().GetText(), "icons/fix.bmp");
    // Basic fields, Hours and Assign To, all owned by the temporary id.
    const CNBFieldDefinitionListEditObj& fields = fix->GetFieldDefinitions();
    EXPECT_EQ(fields.GetCount(), 6u);
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        EXPECT_EQ(fields.GetDefinitionAt(i)->GetEntityRID(), -1);
    }
    EXPECT_NE(fix->FindEventField(4), nullptr);
    EXPECT_EQ(fix->FindEventField(7), nullptr);
}

TEST(WorkflowEditAdd, EditableEventsAlsoCheckTheirFieldTexts) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    CEventDefinitionListEditObj* events = workflow.GetEventEditList();
    CEventDefinitionEditObj* fix = events->AddEventFromValues(
        "Fix", "", true, 0, false, false, false, kTimeTrackingSum, kAssignEffectNone, "", false);
    ASSERT_NE(fix, nullptr);
    // AddEventFromValues has no parameter for resulting states, so they have to be filled in
    // afterwards. With the list still empty, the plain event check would refuse the event before
    // its field texts were looked at.
    Ids(fix->GetResultingStates(), {0});
    CNBString message;
    EXPECT_TRUE(workflow.UpdateEvent(fix, &message)) << Text(message);
    // "Fixed" composes the same field codes (Z_FIXBY ...) as "Fix".
    CEventDefinitionEditObj* fixed = events->AddEventFromValues(
        "Fixed", "", true, 0, false, false, false, kTimeTrackingSum, kAssignEffectNone, "", false);
    ASSERT_NE(fixed, nullptr);
    Ids(fixed->GetResultingStates(), {0});
    // "Fix" was accepted while it was alone, so the refusal comes from the clash between the two
    // events. The clash is found at this check and not when the event is added: AddEventFromValues
    // returned the second event without complaint.
    EXPECT_FALSE(workflow.UpdateEvent(fixed, &message));
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // opening words. The problems that follow in the message are not compared.
    EXPECT_EQ(
        Text(message).rfind("The following problems were found for field(s) in this event:", 0), 0u)
        << Text(message);
}

TEST(WorkflowEditAdd, UpdatesCheckTheChangedRecord) {
    CDefectWorkflowEditObj workflow;
    CNBString message;
    EXPECT_FALSE(workflow.UpdateState(nullptr, &message));
    EXPECT_EQ(Text(message), "The object was invalid.");
    // Emptied so that the second comparison cannot succeed with the text left by the first call.
    message.Empty();
    EXPECT_FALSE(workflow.UpdateEvent(nullptr, &message));
    EXPECT_EQ(Text(message), "The object was invalid.");
    EXPECT_FALSE(workflow.UpdateEvent(nullptr, nullptr));

    CStateDefinitionEditObj* open = AddStoredState(workflow, 1, "Open", true);
    EXPECT_TRUE(workflow.UpdateState(open, &message));
    // The state is edited in place and UpdateState sees it through a const pointer. A refusal
    // therefore does not bring the old name back; that is up to the caller.
    open->SetName("");
    EXPECT_FALSE(workflow.UpdateState(open, &message));
    EXPECT_FALSE(message.IsEmpty());
    // The plain event checks come first.
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {});
    EXPECT_FALSE(workflow.UpdateEvent(fix, &message));
    EXPECT_FALSE(message.IsEmpty());
}

// ---------------------------------------------------------------- deleting and deactivating

TEST(WorkflowEditDelete, StoredRecordsAreMarkedNewOnesRemoved) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    CStateDefinitionEditObj* stored = AddStoredState(workflow, 2, "Fixed");
    std::unique_ptr<CStateDefinitionEditObj> added = NewState("Verified");
    CStateDefinitionEditObj* fresh = added.get();
    ASSERT_TRUE(workflow.AddState(added, true, nullptr, false));
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {2});
    CEventDefinitionEditObj* both = AddStoredEvent(workflow, 5, "Both", {2, -1, 1});

    CNBString message;
    // Deleting state 2 also takes it out of the resulting states of events. "Both" goes from {2,
    // -1, 1} to {-1, 1}. "Fix" had only {2}, and its list gets a 0 instead of staying empty,
    // because an empty list would not pass the event check.
    ASSERT_TRUE(workflow.DeleteState(stored, &message)) << Text(message);
    EXPECT_TRUE(stored->IsDeleted());
    EXPECT_EQ(stored->GetOrder(), 0);
    CTransition* storedTransition = FindTransitionOfState(*workflow.GetTransitionList(), 2);
    ASSERT_NE(storedTransition, nullptr);
    EXPECT_TRUE(storedTransition->IsDeleted());
    // The only resulting state gone: no state change.
    EXPECT_EQ(Values(fix->GetResultingStates()), (std::vector<int32_t>{0}));
    EXPECT_EQ(Values(both->GetResultingStates()), (std::vector<int32_t>{-1, 1}));

    // This destroys the state, so the pointer must not be used afterwards. The null message shows
    // that the text is optional.
    ASSERT_TRUE(workflow.DeleteState(fresh, nullptr));
    // The two states left are "Open" and "Fixed"; the latter is marked deleted but still counted.
    // The transitions behave the same way: the stored one stays, the new one is gone.
    EXPECT_EQ(workflow.GetStateList()->GetCount(), 2u);
    EXPECT_EQ(FindTransitionOfState(*workflow.GetTransitionList(), -1), nullptr);
    EXPECT_EQ(workflow.GetTransitionList()->GetCount(), 2u);
    EXPECT_EQ(Values(both->GetResultingStates()), (std::vector<int32_t>{1}));

    // The default state is refused with the check's text.
    EXPECT_FALSE(workflow.DeleteState(workflow.FindStateDefinition(1), &message));
    EXPECT_NE(Text(message).find("default"), std::string::npos) << Text(message);
    EXPECT_FALSE(workflow.DeleteState(nullptr, &message));
    EXPECT_EQ(Text(message), "The object was invalid.");
}

TEST(WorkflowEditDelete, EventsLeaveTheTransitions) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    AddStoredState(workflow, 2, "Fixed");
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {2});
    CEventDefinitionEditObj* used = AddStoredEvent(workflow, 5, "Used", {0});
    used->SetUsedInHistory(true);
    Ids(workflow.FindTransitionsFromState(1)->GetAllowedEvents(), {4, 5, 4});
    Ids(workflow.FindTransitionsFromState(2)->GetAllowedEvents(), {4});

    CNBString message;
    // Being used in history stops a deletion, and the refusal leaves the event unmarked.
    EXPECT_FALSE(workflow.DeleteEvent(used, &message));
    EXPECT_FALSE(message.IsEmpty());
    EXPECT_FALSE(used->IsDeleted());

    // The return value is the number of transitions changed, so an id that none of them contains
    // gives 0.
    EXPECT_EQ(workflow.RemoveEventFromTransitions(99), 0);
    ASSERT_TRUE(workflow.DeleteEvent(fix, &message));
    EXPECT_TRUE(fix->IsDeleted());
    // The first occurrence in each transition.
    EXPECT_EQ(Values(workflow.FindTransitionsFromState(1)->GetAllowedEvents()),
              (std::vector<int32_t>{5, 4}));
    EXPECT_EQ(workflow.FindTransitionsFromState(2)->GetAllowedEvents().GetCount(), 0u);

    auto event = std::make_unique<CDefectEventDefinitionEditObj>();
    event->CWorkflowDefinition::SetName("New");
    Ids(event->GetResultingStates(), {0});
    CEventDefinitionEditObj* fresh = event.get();
    std::unique_ptr<CEventDefinitionEditObj> owned(std::move(event));
    ASSERT_TRUE(workflow.AddEvent(owned, false, &message, false)) << Text(message);
    ASSERT_TRUE(workflow.DeleteEvent(fresh, &message));
    // The new event was destroyed with the delete, so it is looked up by its former key -1 and not
    // through the pointer. The two events still counted are "Fix", marked deleted, and "Used".
    EXPECT_EQ(workflow.FindEventDefinition(-1), nullptr);
    EXPECT_EQ(workflow.GetEventList()->GetCount(), 2u);
}

TEST(WorkflowEditDelete, DeactivatingEventsNeverFailsAndStatesFollowTheirChecks) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    CStateDefinitionEditObj* fixed = AddStoredState(workflow, 2, "Fixed");
    CStateDefinitionEditObj* busy = AddStoredState(workflow, 3, "Busy");
    busy->SetItemsInState(true);
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {2, 3});
    fix->SetUsedInHistory(true);
    Ids(workflow.FindTransitionsFromState(1)->GetAllowedEvents(), {4});

    // Event 4 is used in history and allowed from state 1, and neither prevents this. The
    // transition keeps its entry; an inactive event is ignored there, as the confirmation text for
    // the user also says.
    EXPECT_TRUE(workflow.DeactivateEvent(fix, nullptr));
    EXPECT_FALSE(fix->IsActive());
    EXPECT_EQ(Values(workflow.FindTransitionsFromState(1)->GetAllowedEvents()),
              (std::vector<int32_t>{4}));

    CNBString message;
    // Items in the state block the deactivation, and the state stays active with its place in the
    // resulting states.
    EXPECT_FALSE(workflow.DeactivateState(busy, &message));
    EXPECT_TRUE(busy->IsActive());
    EXPECT_FALSE(message.IsEmpty());
    // History does not stop a deactivation.
    fixed->SetUsedInHistory(true);
    EXPECT_TRUE(workflow.DeactivateState(fixed, &message));
    EXPECT_FALSE(fixed->IsActive());
    // Unlike an event, a deactivated state is taken out of the lists that refer to it: {2, 3}
    // becomes {3}.
    EXPECT_EQ(Values(fix->GetResultingStates()), (std::vector<int32_t>{3}));

    EXPECT_FALSE(workflow.DeactivateState(nullptr, &message));
    EXPECT_EQ(Text(message), "The object was invalid.");
    message.Empty();
    EXPECT_FALSE(workflow.DeactivateEvent(nullptr, &message));
    EXPECT_EQ(Text(message), "The object was invalid.");
}

TEST(WorkflowEditDelete, ConfirmationTexts) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open", true);
    CStateDefinitionEditObj* fixed = AddStoredState(workflow, 2, "Fixed");
    CStateDefinitionEditObj* alone = AddStoredState(workflow, 3, "Alone");
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {2});
    CEventDefinitionEditObj* undo = AddStoredEvent(workflow, 5, "Undo", {1, 2});
    CEventDefinitionEditObj* gone = AddStoredEvent(workflow, 6, "Gone", {2});
    gone->SetDeleted(true);
    CEventDefinitionEditObj* nowhere = AddStoredEvent(workflow, 7, "Nowhere", {0});
    Ids(workflow.FindTransitionsFromState(1)->GetAllowedEvents(), {4});
    Ids(workflow.FindTransitionsFromState(2)->GetAllowedEvents(), {5, 4});
    workflow.FindTransitionsFromState(3)->SetDeleted(true);
    Ids(workflow.FindTransitionsFromState(3)->GetAllowedEvents(), {4});

    CNBString message;
    // Three events lead to state 2, but "Gone" is deleted and not named. The others appear in list
    // order. Each call replaces the message as a whole, so the same string can be used for the
    // next one.
    ASSERT_TRUE(workflow.ConfirmDeleteState(message, fixed));
    EXPECT_EQ(Text(message),
              "Deleting the selected state removes it from the resulting state list of the "
              "following event(s):\r\n\r\nFix\r\nUndo\r\n\r\nDo you want to continue?");
    ASSERT_TRUE(workflow.ConfirmDeactivateState(message, fixed));
    EXPECT_EQ(Text(message),
              "Deactivating the selected state removes it from the resulting state list of the "
              "following event(s):\r\n\r\nFix\r\nUndo\r\n\r\nDo you want to continue?");
    // Event 4 is allowed from all three states. "Alone" is not named because its transition is
    // deleted, although the state itself is live.
    ASSERT_TRUE(workflow.ConfirmDeleteEvent(message, fix));
    EXPECT_EQ(Text(message),
              "Deleting the selected event removes it from the following state "
              "transition(s):\r\n\r\nOpen\r\nFixed\r\n\r\nDo you want to continue?");
    ASSERT_TRUE(workflow.ConfirmDeactivateEvent(message, undo));
    EXPECT_EQ(Text(message),
              "The event is associated with the following state(s) through "
              "transition(s):\r\n\r\nFixed\r\n\r\nIf you deactivate the event, it will remain in "
              "the transition list for these states but will be ignored.\r\nDo you want to "
              "continue?");

    // "Nowhere" is in no transition and no event leads to "Alone", so there is nothing to confirm.
    // The four calls must return false and leave this text as it is.
    message = "untouched";
    EXPECT_FALSE(workflow.ConfirmDeleteEvent(message, nowhere));
    EXPECT_FALSE(workflow.ConfirmDeactivateEvent(message, nowhere));
    EXPECT_FALSE(workflow.ConfirmDeleteState(message, alone));
    EXPECT_FALSE(workflow.ConfirmDeactivateState(message, alone));
    EXPECT_EQ(Text(message), "untouched");

    EXPECT_STREQ(GetInformationalEventNotice(),
                 "By changing this event to informational it can now be entered from any "
                 "state.\r\n  Click \"OK\" to proceed with save or \"Cancel\" to continue editing "
                 "the event.");
}

TEST(WorkflowEditReset, KeepsOnlyTheDefaultStateAndOnlyWithoutItems) {
    CDefectWorkflowEditObj workflow;
    AddStoredState(workflow, 1, "Open");
    CStateDefinitionEditObj* start = AddStoredState(workflow, 2, "Start", true);
    CStateDefinitionEditObj* closed = AddStoredState(workflow, 3, "Closed");
    std::unique_ptr<CStateDefinitionEditObj> added = NewState("Verified");
    ASSERT_TRUE(workflow.AddState(added, true, nullptr, false));
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {3});
    // The default state's transition refers to event 4 and state 3, both of which the reset
    // deletes. Its two lists have to be emptied, or they would keep ids of deleted records.
    CTransition* startTransition = workflow.FindTransitionsFromState(2);
    Ids(startTransition->GetAllowedEvents(), {4});
    Ids(startTransition->GetPriorities(), {3});

    // The project's item count alone decides here; no state is marked as holding items.
    workflow.SetItemCount(1);
    CNBString message;
    EXPECT_FALSE(workflow.ResetToDefaultState(&message));
    EXPECT_EQ(Text(message),
              "You can only clear the workflow object if there are no defects in the project.");
    EXPECT_FALSE(workflow.ResetToDefaultState());
    EXPECT_FALSE(fix->IsDeleted());
    // The four live states are Open, Start, Closed and Verified: a refused reset has changed
    // nothing.
    EXPECT_EQ(workflow.GetStateList()->CountLiveItems(), 4);

    workflow.SetItemCount(0);
    // The reset follows the rule for deletions: the stored "Closed" and "Fix" are marked deleted,
    // while the new "Verified" is removed and can no longer be found by -1.
    ASSERT_TRUE(workflow.ResetToDefaultState(&message));
    EXPECT_TRUE(fix->IsDeleted());
    EXPECT_TRUE(closed->IsDeleted());
    EXPECT_EQ(workflow.FindStateDefinition(-1), nullptr);
    EXPECT_EQ(workflow.GetStateList()->CountLiveItems(), 1);
    EXPECT_FALSE(start->IsDeleted());
    // "Start" was the second state and moves up to 1, since the remaining live states are numbered
    // again.
    EXPECT_EQ(start->GetOrder(), 1);
    EXPECT_EQ(workflow.GetDefaultStateID(), 2);
    EXPECT_EQ(startTransition->GetAllowedEvents().GetCount(), 0u);
    EXPECT_EQ(startTransition->GetPriorities().GetCount(), 0u);
    EXPECT_EQ(workflow.GetTransitionList()->CountLiveItems(), 1);
    EXPECT_TRUE(FindTransitionOfState(*workflow.GetTransitionList(), 3)->IsDeleted());

    // Without a default state nothing is kept.
    CDefectWorkflowEditObj noDefault;
    AddStoredState(noDefault, 1, "Open");
    // The missing default state is not an error: the call succeeds and leaves no live state.
    ASSERT_TRUE(noDefault.ResetToDefaultState());
    EXPECT_EQ(noDefault.GetStateList()->CountLiveItems(), 0);
}

// ---------------------------------------------------------------- field definitions

TEST(WorkflowEditFields, OwnedAndBorrowedProjectDefinitions) {
    CDefectWorkflowEditObj workflow;
    EXPECT_EQ(workflow.GetFieldDefinitions(), nullptr);
    auto owned = std::make_unique<CNBFieldDefinitionList>();
    // Kept for the comparison, as the unique_ptr is empty after the move. It must not be followed
    // once the list has been replaced, because the workflow frees it then.
    const CNBFieldDefinitionList* ownedRaw = owned.get();
    workflow.SetFieldDefinitions(std::move(owned));
    EXPECT_EQ(workflow.GetFieldDefinitions(), ownedRaw);
    CNBFieldDefinitionList borrowed;
    // Replacing the owned list frees it (checked under the sanitizer).
    workflow.SetBorrowedFieldDefinitions(&borrowed);
    EXPECT_EQ(workflow.GetFieldDefinitions(), &borrowed);
    // The borrowed list is declared after the workflow and so is destroyed before it. Clearing the
    // pointer first means the workflow does not hold the address of a destroyed list.
    workflow.SetBorrowedFieldDefinitions(nullptr);
    EXPECT_EQ(workflow.GetFieldDefinitions(), nullptr);
}

TEST(WorkflowEditFields, EachEventLoadsItsOwnProjectFields) {
    CDefectWorkflowEditObj workflow;
    CEventDefinitionEditObj* fix = AddStoredEvent(workflow, 4, "Fix", {0});
    CEventDefinitionEditObj* close = AddStoredEvent(workflow, 5, "Close", {0});
    CNBFieldDefinitionList project;
    // Field ids follow the list's size, so the owners 4, 0, 5 and 4 get 301, 302, 303 and 304.
    // "Fix" takes 301 and 304, "Close" takes 303, and the field of owner 0 goes to neither.
    for (int32_t owner : {4, 0, 5, 4}) {
        project.CreateDefinition(kTestDfct, owner, static_cast<int16_t>(301 + project.GetCount()),
                                 "Z_X", 15, "X", "X", "", 2, 0, true, false, true, 0, 32, 1, true);
    }
    workflow.LoadEventFields(project);
    EXPECT_EQ(fix->GetFieldDefinitions().GetCount(), 2u);
    ASSERT_EQ(close->GetFieldDefinitions().GetCount(), 1u);
    EXPECT_EQ(close->GetFieldDefinitions().GetDefinitionAt(1)->GetFieldID(), 303);
}

// Loading every event at once gives each what it would take from the whole
// list itself: its own fields of issues, in list order, other kinds and
// other owners' fields left out, an event owning none left empty.
TEST(WorkflowEditFields, LoadingAllEventsMatchesEachLoadingTheWholeList) {
    CDefectWorkflowEditObj workflow;
    const std::vector<int32_t> eventIds = {4, 5, 6};
    for (int32_t id : eventIds) {
        AddStoredEvent(workflow, id, ("Event " + std::to_string(id)).c_str(), {0});
    }
    struct SField {
        int32_t kind;
        int32_t owner;
        int16_t fieldId;
    };
    // Event 4 should end up with 305, 303 and 301, because 302 is of another kind, and event 5
    // with 309 and 301. Event 6 owns nothing, and owners 0 and 9 have no event here. The ids are
    // out of numerical order, so sorting them would be noticed, and 301 appears under three
    // owners, so the id alone does not identify a field.
    const SField fields[] = {{kTestDfct, 5, 309}, {kTestDfct, 4, 305},
                             {kTestDfct, 0, 301}, {kRecordKindLinkField, 4, 302},
                             {kTestDfct, 4, 303}, {kTestDfct, 9, 304},
                             {kTestDfct, 5, 301}, {kTestDfct, 4, 301}};
    CNBFieldDefinitionList project;
    for (const SField& field : fields) {
        project.CreateDefinition(field.kind, field.owner, field.fieldId, "Z_X", 15, "X", "X", "", 2,
                                 0, true, false, true, 0, 32, 1, true);
    }
    workflow.LoadEventFields(project);
    auto idsOf = [](const CNBFieldDefinitionList& list) {
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            ids.push_back(list.GetDefinitionAt(i)->GetFieldID());
            EXPECT_EQ(list.GetDefinitionAt(i)->GetEntityType(), kTestDfct);
        }
        return ids;
    };
    for (int32_t id : eventIds) {
        SCOPED_TRACE(id);
        // A separate event with the same record id loads the whole project list by itself and
        // serves as the expected result. The record id has to be set first, since the fields are
        // chosen by comparing their owner with it.
        CDefectEventDefinitionEditObj alone;
        alone.SetRecordID(id);
        ASSERT_TRUE(alone.LoadFields(project));
        auto* event =
            dynamic_cast<CEventDefinitionEditObj*>(workflow.GetEventList()->FindByRecordId(id));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(idsOf(event->GetFieldDefinitions()), idsOf(alone.GetFieldDefinitions()));
    }
    auto* four = dynamic_cast<CEventDefinitionEditObj*>(workflow.GetEventList()->FindByRecordId(4));
    // The comparison above would not notice a mistake made in the same way by both ways of
    // loading. The ids written out here, and the empty list of event 6, do not depend on either.
    EXPECT_EQ(idsOf(four->GetFieldDefinitions()), (std::vector<int32_t>{305, 303, 301}));
    auto* six = dynamic_cast<CEventDefinitionEditObj*>(workflow.GetEventList()->FindByRecordId(6));
    EXPECT_EQ(six->GetFieldDefinitions().GetCount(), 0u);
}

}  // namespace
