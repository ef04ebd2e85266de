/*
 * Builds editing copies of small stored workflows and checks the copied records, the usage marks,
 * the warning text and the verdict of the save check. One group of tests shares a fixture whose
 * fields and issues leave some records used and others only seemingly used; the rest assemble tiny
 * workflows with CWorkflowBuilder. Data runs from the stored workflow through BuildWorkflowEditObj
 * into a copy, marked from the issues, filters and reports given in that call. For the save check,
 * a marked copy plays the server and a CopyTo of it, altered by the test, plays the client.
 */
#include "model/workflow/defect_workflow_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/events/event_test_support.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/filters/field_restrictions.h"
#include "model/filters/filter.h"
#include "model/workflow/workflow_test_fixture.h"
#include "model/workflow/workflow_validation.h"

namespace {

using namespace nb_event_test;

// Null comes back both for an unknown id and for a record that is not an editable one, because
// dynamic_cast passes a null pointer through. Tests that dereference the result directly rely on
// the id being in the workflow.
CStateDefinitionEditObj* EditState(const CWorkflow& workflow, int32_t id) {
    return dynamic_cast<CStateDefinitionEditObj*>(workflow.FindStateDefinition(id));
}

CEventDefinitionEditObj* EditEvent(const CWorkflow& workflow, int32_t id) {
    return dynamic_cast<CEventDefinitionEditObj*>(workflow.FindEventDefinition(id));
}

// Searches by field id within one event, since a field id alone is ambiguous: id 1 exists under
// kFix, kComment and kClose. Positions count from 1 up to and including GetCount(). An unknown
// event and an unknown field both give null.
CNBFieldDefinitionEditObj* EventField(const CWorkflow& workflow, int32_t eventId, int32_t fieldId) {
    CEventDefinitionEditObj* event = EditEvent(workflow, eventId);
    if (!event) {
        return nullptr;
    }
    const CNBFieldDefinitionListEditObj& fields = event->GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        if (fields.GetEditObjAt(i)->GetFieldID() == fieldId) {
            return fields.GetEditObjAt(i);
        }
    }
    return nullptr;
}

// The lookup goes by the item's record id, not by its position in the list, and gives null when
// the field has no item list.
CFieldItemNameEditObj* PopupItem(const CNBFieldDefinitionEditObj& field, int32_t recordId) {
    CFieldItemNameEditObjList* items = GetFieldItemNameEditObjList(field);
    return items ? dynamic_cast<CFieldItemNameEditObj*>(items->FindItemByRecordID(recordId))
                 : nullptr;
}

// An owner of 0 makes an issue field, any other owner is the id of the event the field belongs to.
// The record id is not among the arguments of CreateDefinition, so it is set afterwards; issue
// values and the save check refer to fields by it.
CNBFieldDefinition* AddField(CNBFieldDefinitionList& project, int32_t recordId, int32_t owner,
                             int16_t fieldId, int16_t control, const char* code) {
    CNBFieldDefinition* field =
        project.CreateDefinition(kRecordKindDefect, owner, fieldId, code, 15, code, code, "",
                                 control, 0, true, false, true, 0, -1, -1, true);
    field->SetRecordID(recordId);
    return field;
}

// The issue has no events yet, so its current and initial state are all it can contribute to the
// marks until a caller adds some.
std::unique_ptr<CDefect> MakeIssue(int32_t recordId, int32_t current, int32_t initial) {
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(recordId);
    issue->SetDefectNum(recordId);
    issue->SetCurrentState(current);
    issue->SetInitialStateID(initial);
    return issue;
}

// A record that shows fields, as report definitions do.
class CTestReportRecord : public CItemToZaziz {
public:
    explicit CTestReportRecord(std::vector<int32_t> keys) : m_keys(std::move(keys)) {}
    void CollectFieldKeys(CAdvDynamicArray& keys) const override {
        for (int32_t key : m_keys) {
            keys.AddUnique(key);
        }
    }
    std::vector<int32_t> m_keys;
};

// An issue range condition; only its field key matters here.
class CIssueRangeRestriction : public CIntRangeRestriction {
public:
    int32_t GetItemType() const override { return kItemKindDefect; }
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override { return false; }
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

// The smallest concrete filter: one integer-range row per key.
class CKeyFilter : public CFilter {
public:
    // Inserting at GetRowCount() + 1 appends, so the rows keep the order of the keys. The
    // restriction must be filled in before it is moved into the row, because the local pointer is
    // null after the move.
    CKeyFilter(int32_t recordId, std::initializer_list<int32_t> keys) {
        SetRecordID(recordId);
        for (int32_t key : keys) {
            auto row = std::make_unique<CFilterRow>();
            auto restriction = std::make_unique<CIssueRangeRestriction>();
            restriction->SetFieldKey(key);
            restriction->SetRange(1, 2);
            row->m_pRestriction = std::move(restriction);
            InsertRow(GetRowCount() + 1, std::move(row));
        }
    }
    int16_t GetRestrictionKindForField(int32_t, CHVLookup*) const override {
        return kRestrictionIntRange;
    }
    void AppendFieldName(CNBString&, int32_t, CHVLookup*) const override {}
};

// The event workflow of the event tests, the project's fields of some of its
// events, and issues: the full issue (current Fixed, initial Open, events
// Assign, Fix x3, Comment; its last Fix fills the pop-up field 301 with item
// 2), a deleted issue in Rejected, and an issue in state 0 whose events name
// no known definition or are deleted.
class DefectWorkflowEditTest : public ::testing::Test {
protected:
    // Runs anew for each test on a fresh fixture object, so a test may change the lists without
    // affecting the next one.
    void SetUp() override {
        // Gives kFix the field ids 1, 2, 3 and 5 under the record ids 501, 502, 503 and 505.
        // Together with 301 and 302 below these are the six fields the build test counts.
        for (int16_t id : {1, 2, 3, 5}) {
            AddField(m_project, 500 + id, kFix, id, kFieldControlEdit, "Z_FIX");
        }
        CNBFieldDefinition* popup =
            AddField(m_project, 540, kFix, 301, kFieldControlPopup, "Z_FIXSEV");
        // The last argument is the item's record id, so Low is item 2 and High is item 3. The
        // value "2" stored in the issue below therefore means Low, although High stands second in
        // the list.
        popup->AddPopupItem(new CFieldItemName("Low", 1, 2));
        popup->AddPopupItem(new CFieldItemName("High", 2, 3));
        AddField(m_project, 541, kFix, 302, kFieldControlEdit, "Z_FIXTXT");
        AddField(m_project, 520, kComment, 1, kFieldControlPopup, "Z_COMBY");
        AddField(m_project, 530, kClose, 1, kFieldControlPopup, "Z_CLOBY");
        // An issue field with the same field id: the issue's own value 301
        // must not reach the events.
        AddField(m_project, 550, 0, 301, kFieldControlPopup, "SEVERITY");

        std::unique_ptr<CDefect> full = nb_defect_test::MakeFullDefect();
        // Under the definition's record id (540), not its number.
        full->GetEvent(5)->GetCustomValueList().SetValue(540, "2");
        m_defects.AddItem(full.release());

        // The state ids and the event of this issue all point to the Rejected side of the
        // workflow, which no other issue touches. A mark on kRejected or kReject would thus show
        // that a deleted issue had been evaluated.
        std::unique_ptr<CDefect> deleted = MakeIssue(60, kRejected, kRejected);
        deleted->AddEvent(
            nb_defect_test::MakeEvent(600, kReject, 1, CHVDate(2026, 3, 3), kRejected, -1, 1),
            false, nullptr);
        deleted->SetDeleted(true);
        m_defects.AddItem(deleted.release());

        // State 0 and event 999 have no definition in the workflow, so marking has to pass over
        // ids it cannot find.
        std::unique_ptr<CDefect> stateless = MakeIssue(61, 0, 0);
        stateless->AddEvent(nb_defect_test::MakeEvent(610, 999, 1, CHVDate(2026, 3, 3), 0, -1, 1),
                            false, nullptr);
        stateless->AddEvent(
            nb_defect_test::MakeEvent(611, kClose, 1, CHVDate(2026, 3, 4), kClosed, -1, 2), false,
            nullptr);
        // GetEvent counts from 1, so this is the kClose event. It is the only use of kClose and
        // kClosed among the issues, and being deleted it must mark neither.
        stateless->GetEvent(2)->SetDeleted(true);
        m_defects.AddItem(stateless.release());
    }

    // Passes null for reports and filters, so a copy built here can only have marks that come from
    // the issues.
    bool BuildServerCopy(CDefectWorkflowEditObj& copy, bool markUsage = true) {
        return copy.BuildWorkflowEditObj(m_stored.Workflow(), &m_project, &m_defects, nullptr,
                                         nullptr, markUsage);
    }

    NBEventWorkflow m_stored;
    CNBFieldDefinitionList m_project;
    CDefectList m_defects;
};

// Built without marks, the copy shows what comes from the stored workflow and the project fields
// alone.
TEST_F(DefectWorkflowEditTest, BuildCopiesStoredRecordsAndLoadsEventFields) {
    CDefectWorkflowEditObj copy;
    // Twice: the second build starts from an empty copy.
    ASSERT_TRUE(BuildServerCopy(copy, false));
    ASSERT_TRUE(BuildServerCopy(copy, false));
    const CWorkflow& stored = m_stored.Workflow();
    ASSERT_EQ(copy.GetStateList()->GetCount(), stored.GetStateList()->GetCount());
    ASSERT_EQ(copy.GetEventList()->GetCount(), stored.GetEventList()->GetCount());
    ASSERT_EQ(copy.GetTransitionList()->GetCount(), stored.GetTransitionList()->GetCount());
    EXPECT_EQ(copy.GetDefaultStateID(), kOpen);
    // The counter still stands at -1 after two builds: stored records keep their record ids and
    // use up no temporary id, so the first new record can take -1.
    EXPECT_EQ(copy.GetStateEditList()->GetNextTemporaryId(), -1);
    EXPECT_EQ(copy.GetEventEditList()->GetNextTemporaryId(), -1);

    CStateDefinitionEditObj* review = EditState(copy, kReview);
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->IsNew());
    EXPECT_EQ(review->GetTemporaryId(), 0);
    EXPECT_EQ(Text(review->GetName()), "Review");
    EXPECT_EQ(review->GetMultiAssignRule(), kMultiAssignTopPriority);
    CEventDefinitionEditObj* last = EditEvent(copy, kLogLast);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTimeTrackingOption(), kTimeTrackingLast);
    EXPECT_EQ(copy.FindTransitionsFromState(kFixed)->GetPriorities().GetCount(), 3u);
    // The cast proves that the copy holds editable transitions of its own kind and not plain ones
    // like those of the stored workflow.
    EXPECT_NE(dynamic_cast<CTransitionEditObj*>(copy.FindTransitionsFromState(kFixed)), nullptr);

    // Fix has its six fields, texts fixed; the issue field stays out.
    EXPECT_EQ(EditEvent(copy, kFix)->GetFieldDefinitions().GetCount(), 6u);
    ASSERT_NE(EventField(copy, kFix, 301), nullptr);
    EXPECT_TRUE(EventField(copy, kFix, 301)->IsExisting());
    // The project defines no field owned by kAssign, so its list exists but is empty.
    EXPECT_EQ(EditEvent(copy, kAssign)->GetFieldDefinitions().GetCount(), 0u);
    // The count of issues is taken without marks too, so a reset stays refused.
    EXPECT_EQ(copy.GetItemCount(), 3);
    // The full issue is currently in Fixed, so only the missing markUsage keeps this mark off.
    EXPECT_FALSE(EditState(copy, kFixed)->HasItemsInState());
}

// Compares every mark with what the three issues justify. Each used record has an unused
// counterpart, so marking too much fails as surely as marking too little.
TEST_F(DefectWorkflowEditTest, IssuesMarkStatesEventsFieldsAndPopupItems) {
    CDefectWorkflowEditObj copy;
    ASSERT_TRUE(BuildServerCopy(copy));

    struct StateMarks {
        int32_t id;
        bool items;
        bool history;
    };
    // Fixed is current and a result; Open the initial state; Assigned a
    // result. Rejected only in a deleted issue, Closed only in a deleted event.
    const StateMarks states[] = {{kOpen, false, true},      {kAssigned, false, true},
                                 {kReview, false, false},   {kFixed, true, true},
                                 {kRejected, false, false}, {kClosed, false, false},
                                 {kSingle, false, false}};
    // The two marks are independent: Open has history without holding an issue, and Fixed has both
    // because it is the current state of one issue and the result of an event. Review and Single
    // appear in no issue at all.
    for (const StateMarks& expected : states) {
        SCOPED_TRACE(expected.id);
        CStateDefinitionEditObj* state = EditState(copy, expected.id);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->HasItemsInState(), expected.items);
        EXPECT_EQ(state->IsUsedInHistory(), expected.history);
    }
    for (int32_t id : {kAssign, kFix, kComment}) {
        EXPECT_TRUE(EditEvent(copy, id)->IsUsedInHistory()) << id;
    }
    for (int32_t id : {kReject, kClose, kNote, kReviewEvent}) {
        EXPECT_FALSE(EditEvent(copy, id)->IsUsedInHistory()) << id;
    }

    for (int32_t id : {1, 2, 3, 5, 301}) {
        EXPECT_TRUE(EventField(copy, kFix, id)->IsUsedInHistory()) << id;
    }
    // Fix itself is used, yet field 302 stays unmarked, so the use of an event does not spread to
    // every custom field it defines.
    EXPECT_FALSE(EventField(copy, kFix, 302)->IsUsedInHistory());
    EXPECT_TRUE(EventField(copy, kComment, 1)->IsUsedInHistory());
    // The same field id 1 is marked under kComment just above, so marks have to be kept per event
    // and not per field id.
    EXPECT_FALSE(EventField(copy, kClose, 1)->IsUsedInHistory());
    const CNBFieldDefinitionEditObj& popup = *EventField(copy, kFix, 301);
    ASSERT_NE(PopupItem(popup, 2), nullptr);
    // The item's mark comes from the stored value "2", matched against record ids; item 3 belongs
    // to the same used field but was never chosen.
    EXPECT_TRUE(PopupItem(popup, 2)->IsInUse());
    EXPECT_FALSE(PopupItem(popup, 3)->IsInUse());
    EXPECT_FALSE(popup.IsUsedInFilters());
    EXPECT_FALSE(popup.IsUsedInReports());
}

// Puts marks on a state and a field that no issue justifies and then runs the marking over them.
// If marking began by clearing, or assigned its findings instead of adding them, these two would
// be lost. The mark on Fixed shows that the pass really did its work.
TEST_F(DefectWorkflowEditTest, MarksAreOnlySet) {
    CDefectWorkflowEditObj copy;
    ASSERT_TRUE(BuildServerCopy(copy, false));
    EditState(copy, kSingle)->SetUsedInHistory(true);
    EventField(copy, kFix, 302)->SetUsedInHistory(true);
    copy.MarkUsageFromItems(m_defects);
    EXPECT_TRUE(EditState(copy, kSingle)->IsUsedInHistory());
    EXPECT_TRUE(EventField(copy, kFix, 302)->IsUsedInHistory());
    EXPECT_TRUE(EditState(copy, kFixed)->HasItemsInState());
}

// A field key combines owner and field id, and only a key whose owner is a known event with that
// field may leave a mark. Filters and reports set separate marks, so each key given to one is also
// checked for its absence in the other.
TEST_F(DefectWorkflowEditTest, FiltersAndReportsMarkOnlyEventFieldKeys) {
    CFilterList filters(kItemKindDefectFilter);
    // Issue field 5 (owner 0), an unknown event and a link owner mark nothing.
    filters.AddItem(
        new CKeyFilter(1, {MakeFieldKey(kFix, 302), MakeFieldKey(0, 5), MakeFieldKey(999, 1),
                           MakeFieldKey(2001, 1), MakeFieldKey(kFix, 399)}));
    // Its key names a real field of kFix, so the deleted flag is the only reason for field 1 to
    // stay unmarked.
    auto* deleted = new CKeyFilter(2, {MakeFieldKey(kFix, 1)});
    deleted->SetDeleted(true);
    filters.AddItem(deleted);

    CItemToZazizList reports(kItemKindReport, 0);
    // Both keys carry field id 301, but the second has owner 0 and means the issue field.
    reports.AddItem(new CTestReportRecord({MakeFieldKey(kFix, 301), MakeFieldKey(0, 301)}));
    auto* goneReport = new CTestReportRecord({MakeFieldKey(kComment, 1)});
    goneReport->SetDeleted(true);
    reports.AddItem(goneReport);

    CDefectWorkflowEditObj copy;
    // The issue list is null although marks are requested, which must be accepted: the item count
    // is then 0 and no history mark appears.
    ASSERT_TRUE(copy.BuildWorkflowEditObj(m_stored.Workflow(), &m_project, nullptr, &reports,
                                          &filters, true));
    EXPECT_TRUE(EventField(copy, kFix, 302)->IsUsedInFilters());
    EXPECT_FALSE(EventField(copy, kFix, 302)->IsUsedInReports());
    EXPECT_TRUE(EventField(copy, kFix, 301)->IsUsedInReports());
    EXPECT_FALSE(EventField(copy, kFix, 301)->IsUsedInFilters());
    // The filter does contain field id 5, but under owner 0. A match on the field id alone would
    // wrongly mark this field of kFix.
    EXPECT_FALSE(EventField(copy, kFix, 5)->IsUsedInFilters());
    EXPECT_FALSE(EventField(copy, kFix, 1)->IsUsedInFilters());
    EXPECT_FALSE(EventField(copy, kComment, 1)->IsUsedInReports());
    EXPECT_FALSE(EventField(copy, kFix, 301)->IsUsedInHistory());
    EXPECT_EQ(copy.GetItemCount(), 0);
}

// Event 11 belongs to no transition, which makes it an orphan and the only warning. Without it the
// workflow is complete: Open leads through Close to a state with the closed attribute, which needs
// no way out.
TEST(DefectWorkflowEditCheckTest, OneWarningComesUnderTheHeading) {
    for (bool withWarning : {false, true}) {
        SCOPED_TRACE(withWarning);
        CWorkflowBuilder b;
        b.State(1, "Open");
        b.State(2, "Closed", kStateAttributeClosed);
        b.Event(10, "Close", {2});
        if (withWarning) {
            b.Event(11, "Lonely", {2});
        }
        b.Transition(1, {10}, true);
        CDefectWorkflowEditObj copy;
        ASSERT_TRUE(
            copy.BuildWorkflowEditObj(b.Workflow(), nullptr, nullptr, nullptr, nullptr, true));
        // The old text must disappear in both runs. Without a warning the result is an empty
        // string, not the leftover of an earlier call.
        CNBString message("stale");
        EXPECT_EQ(copy.CheckWorkflow(message), !withWarning);
        EXPECT_EQ(Text(message), withWarning ? std::string(kWorkflowWarningsHeading) +
                                                   "\r\nThe following are orphaned events:\r\n"
                                                   "Lonely\r\n"
                                             : std::string());
    }
}

// Waiting has no transition out and is not closed, so it is reported as open ended whatever the
// issues are. It becomes stranded as well only when the marks show an issue in it, here issue 1
// with current state 2.
TEST(DefectWorkflowEditCheckTest, StrandedStatesComeFromIssueMarks) {
    CWorkflowBuilder b;
    b.State(1, "Open");
    b.State(2, "Waiting");
    b.State(3, "Done", kStateAttributeClosed);
    b.Event(10, "Wait", {2});
    b.Event(11, "Finish", {3});
    b.Transition(1, {10, 11}, true);
    CDefectList issues;
    issues.AddItem(MakeIssue(1, 2, 1).release());
    issues.AddItem(MakeIssue(2, 3, 1).release());

    const std::string openEnded =
        std::string(kWorkflowWarningsHeading) +
        "\r\nThe following are potential open ended states:\r\nWaiting\r\n";
    // Both runs receive the same issues. With markUsage false the state has no items mark, and the
    // stranded section is left out altogether.
    for (bool markUsage : {false, true}) {
        SCOPED_TRACE(markUsage);
        CDefectWorkflowEditObj copy;
        ASSERT_TRUE(
            copy.BuildWorkflowEditObj(b.Workflow(), nullptr, &issues, nullptr, nullptr, markUsage));
        CNBString message;
        EXPECT_FALSE(copy.CheckWorkflow(message));
        // Done holds an issue too but is Closed.
        EXPECT_EQ(Text(message), markUsage
                                     ? openEnded + "\r\n" + kStrandedStatesHeading + "Waiting\r\n"
                                     : openEnded);
    }
}

// Leaving out the transition leaves no default state either, and that has to survive both the
// message and the build of an editing copy.
TEST(DefectWorkflowEditCheckTest, WorkflowReadWithoutTransitionsHasNoDefaultState) {
    CWorkflowBuilder b;
    b.State(1, "Open");
    b.Event(10, "Fix", {1});
    CNBReqBuffer buffer;
    ASSERT_TRUE(b.Workflow().WriteMembersToReqBuffer(buffer));
    // Writing leaves the position behind the data, so the buffer must go back to the start of its
    // body before it is read.
    buffer.RewindToBody();
    CDefectWorkflow read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetStateList()->GetCount(), 1u);
    EXPECT_EQ(read.GetTransitionList()->GetCount(), 0u);
    EXPECT_EQ(read.GetDefaultStateID(), 0);

    CDefectWorkflowEditObj copy;
    // The build accepts the missing default state as well as the null lists; it is ValidateStates
    // that reports it.
    ASSERT_TRUE(copy.BuildWorkflowEditObj(read, nullptr, nullptr, nullptr, nullptr, false));
    CNBString message;
    EXPECT_FALSE(copy.ValidateStates(message));
    EXPECT_EQ(Text(message), "You must select a default state before saving the workflow.");
}

// Covers the three conditions one at a time: variant 0 is new and without groups, variant 1 is
// enabled for all groups, and variant 2 is deleted. Only variant 0 may be collected.
TEST_F(DefectWorkflowEditTest, CollectsNewEventsWithoutGroups) {
    CDefectWorkflowEditObj copy;
    ASSERT_TRUE(BuildServerCopy(copy, false));
    // A stored event never counts, whatever its flag.
    EditEvent(copy, kFix)->SetEnableForAllGroups(false);
    CEventDefinitionEditObj* wanted = nullptr;
    for (int32_t variant = 0; variant < 3; ++variant) {
        auto event = std::make_unique<CDefectEventDefinitionEditObj>();
        // The qualified name calls the SetName of the base class directly, without virtual
        // dispatch to the event class.
        event->CWorkflowDefinition::SetName(variant == 0 ? "Hidden" : "Other");
        event->SetEnableForAllGroups(variant == 1);
        event->SetDeleted(variant == 2);
        if (variant == 0) {
            // The address is taken before the unique_ptr is moved away; it stays valid because the
            // list then owns the same object.
            wanted = event.get();
        }
        ASSERT_TRUE(copy.GetEventEditList()->AddDefinition(std::move(event), true, false));
    }
    // The vector starts with one entry to show that the function appends: the return value counts
    // only the one added event, while the size becomes 2 and the event stands at index 1.
    std::vector<CEventDefinitionEditObj*> events{nullptr};
    EXPECT_EQ(CollectNewEventsWithoutGroups(copy, events), 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], wanted);
}

// ---- the save check: the client's copy against the server's own

void ClearClientMarks(CDefectWorkflowEditObj& copy) {
    // Wipes the state, history and item marks together with the item count, so that a received
    // copy says nothing about usage. The static casts hold because the lists of an editing copy
    // create editable records. Filter and report marks are not touched; the fixture's copies have
    // none, being built without those lists.
    for (int32_t i = 1; i <= static_cast<int32_t>(copy.GetStateList()->GetCount()); ++i) {
        auto* state = static_cast<CStateDefinitionEditObj*>(copy.GetStateList()->GetAt(i));
        state->SetItemsInState(false);
        state->SetUsedInHistory(false);
    }
    for (int32_t i = 1; i <= static_cast<int32_t>(copy.GetEventList()->GetCount()); ++i) {
        auto* event = static_cast<CEventDefinitionEditObj*>(copy.GetEventList()->GetAt(i));
        event->SetUsedInHistory(false);
        for (ArrayIndexT k = 1; k <= event->GetFieldDefinitions().GetCount(); ++k) {
            CNBFieldDefinitionEditObj* field = event->GetFieldDefinitions().GetEditObjAt(k);
            field->SetUsedInHistory(false);
            // Fields without a pop-up have no item list, so the pointer decides whether there are
            // item marks to clear.
            if (CFieldItemNameEditObjList* items = GetFieldItemNameEditObjList(*field)) {
                for (ArrayIndexT j = 1; j <= items->GetCount(); ++j) {
                    items->GetEditObjAt(j)->SetInUse(false);
                }
            }
        }
    }
    copy.SetItemCount(0);
}

// Only sets the deleted flags, on the state and on its transition if it has one; the records stay
// in their lists, where the check can still find them. The id must exist, since the state pointer
// is not tested.
void DeleteStoredState(CDefectWorkflowEditObj& copy, int32_t id) {
    copy.FindStateDefinition(id)->SetDeleted(true);
    if (CTransition* transition = copy.FindTransitionsFromState(id)) {
        transition->SetDeleted(true);
    }
}

// Each case alters a received copy without marks, so a refusal can only stem from what the
// server's copy knows.
TEST_F(DefectWorkflowEditTest, SaveCheckJudgesRemovalsOnTheServersMarks) {
    const std::string invalid = "The object was invalid.";
    struct Case {
        const char* name;
        std::function<void(CDefectWorkflowEditObj&)> change;
        std::string message;  // empty: accepted
    };
    // The expected texts follow the marks: deleting Fixed names two reasons, issues in it and
    // history, while deactivating it names only the issues. In the event field case, 530 is a
    // record id the server does know, but as the field of kClose, so it must not pass under kFix.
    const Case cases[] = {
        {"delete a state holding issues", [](auto& c) { DeleteStoredState(c, kFixed); },
         "The state cannot be deleted for the following reason(s):\r\n\r\n%DFUP_L% are "
         "currently in this state.\r\nIt is used in historical %DFLS_L% information."},
        {"deactivate a state holding issues",
         [](auto& c) { c.FindStateDefinition(kFixed)->SetActive(false); },
         "The state cannot be deactivated for the following reason(s):\r\n\r\n%DFUP_L% are "
         "currently in this state."},
        {"delete an event in history",
         [](auto& c) { c.FindEventDefinition(kFix)->SetDeleted(true); },
         "The event cannot be deleted for the following reason(s):\r\n\r\nIt is used in "
         "historical %DFLS_L% information."},
        // The copy sent has no default state any more (the save's own check
        // refuses that); the history of the state still refuses the deletion.
        {"delete the stored default", [](auto& c) { DeleteStoredState(c, kOpen); },
         "The state cannot be deleted for the following reason(s):\r\n\r\nIt is used in "
         "historical %DFLS_L% information."},
        {"state with an unknown stored id",
         [](auto& c) { c.FindStateDefinition(kSingle)->SetRecordID(77); }, invalid},
        {"event with an unknown stored id",
         [](auto& c) { c.FindEventDefinition(kNote)->SetRecordID(78); }, invalid},
        {"event field with a stored id of another event",
         [](auto& c) { EventField(c, kFix, 302)->SetRecordID(530); }, invalid},
        {"transition with an unknown stored id",
         [](auto& c) { c.FindTransitionsFromState(kReview)->SetRecordID(8888); }, invalid},
        {"delete unused records",
         [](auto& c) {
             // Rejected and Reject occur only in the deleted issue, so the server's copy has no
             // mark on them and both deletions go through.
             DeleteStoredState(c, kRejected);
             c.FindEventDefinition(kReject)->SetDeleted(true);
         },
         ""},
        // Moving the default is the client's own change: the old default may
        // then go inactive.
        {"deactivate the old default after moving it",
         [](auto& c) {
             // A failing ASSERT_TRUE leaves only this lambda, not the test, which is also why the
             // lambda has to return void.
             ASSERT_TRUE(c.SetDefaultState(kSingle));
             c.FindStateDefinition(kOpen)->SetActive(false);
         },
         ""},
    };
    // One server copy serves all cases, which works only because every check puts its default
    // state back.
    CDefectWorkflowEditObj server;
    ASSERT_TRUE(BuildServerCopy(server));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CDefectWorkflowEditObj received;
        ASSERT_TRUE(server.CopyTo(&received));
        ClearClientMarks(received);
        // A mark the client claims for a state nothing uses.
        EditState(received, kReview)->SetUsedInHistory(true);
        test.change(received);

        CNBString message;
        EXPECT_EQ(received.CheckAgainstServerCopy(server, message), test.message.empty());
        EXPECT_EQ(Text(message), test.message);
        // Holds for refused cases too. In the last case the check has to work with Single as the
        // default, or deactivating Open would be refused, and must still return the server's copy
        // to Open.
        EXPECT_EQ(server.GetDefaultStateID(), kOpen);
        if (!test.message.empty()) {
            // Refused: the received copy is left as it came.
            EXPECT_EQ(received.GetItemCount(), 0);
            EXPECT_TRUE(EditState(received, kReview)->IsUsedInHistory());
            continue;
        }
        // The count was set to 0 by ClearClientMarks, so the 3 can only come from the server's
        // copy.
        EXPECT_EQ(received.GetItemCount(), 3);
        EXPECT_TRUE(EditState(received, kFixed)->HasItemsInState());
        EXPECT_TRUE(EditState(received, kOpen)->IsUsedInHistory());
        // The marks are replaced and not merged: the mark claimed for Review has no equal in the
        // server's copy and is gone.
        EXPECT_FALSE(EditState(received, kReview)->IsUsedInHistory());
        EXPECT_TRUE(EditEvent(received, kFix)->IsUsedInHistory());
        EXPECT_TRUE(EventField(received, kFix, 301)->IsUsedInHistory());
        EXPECT_TRUE(PopupItem(*EventField(received, kFix, 301), 2)->IsInUse());
    }
}

// New records have no counterpart in the server's copy. They must be accepted, but whatever use
// they claim has to be cleared, at all levels: state, event field and pop-up item.
TEST_F(DefectWorkflowEditTest, SaveCheckGivesNewRecordsNoMarks) {
    CDefectWorkflowEditObj server;
    ASSERT_TRUE(BuildServerCopy(server));
    CDefectWorkflowEditObj received;
    ASSERT_TRUE(server.CopyTo(&received));

    auto state = std::make_unique<CDefectStateDefinitionEditObj>();
    state->SetName("Verified");
    state->SetItemsInState(true);
    state->SetUsedInHistory(true);
    // Kept for the checks at the end, since the unique_ptr is empty once the state has been handed
    // to the list.
    CStateDefinitionEditObj* added = state.get();
    ASSERT_TRUE(received.GetStateEditList()->AddDefinition(std::move(state), false, false));
    ASSERT_NE(received.GetTransitionEditList()->AddNewTransition(added->GetKey(), false), nullptr);
    // A new field claiming use, and a new item of a stored pop-up claiming use.
    CNBFieldDefinitionEditObj* field = nullptr;
    ASSERT_TRUE(EditEvent(received, kFix)
                    ->CreateCustomField(&field, "Extra", kFieldControlEdit, kFieldValueText, 0,
                                        false, false, 20, false, nullptr));
    ASSERT_NE(field, nullptr);
    field->SetUsedInReports(true);
    CFieldItemNameEditObjList* items =
        GetFieldItemNameEditObjList(*EventField(received, kFix, 301));
    ASSERT_NE(items, nullptr);
    // The item gets no record id and joins a stored pop-up, so the server knows the field around
    // it but not the item itself.
    auto item = new CFieldItemNameEditObj();
    item->SetName("Medium");
    item->SetOrder(3);
    item->SetInUse(true);
    items->AddSorted(item);

    CNBString message;
    ASSERT_TRUE(received.CheckAgainstServerCopy(server, message)) << Text(message);
    EXPECT_FALSE(added->HasItemsInState());
    EXPECT_FALSE(added->IsUsedInHistory());
    EXPECT_FALSE(field->IsUsedInReports());
    EXPECT_FALSE(item->IsInUse());
    // Clearing the new item must not cost its stored neighbour the mark it has on the server.
    EXPECT_TRUE(PopupItem(*EventField(received, kFix, 301), 2)->IsInUse());
}

}  // namespace
