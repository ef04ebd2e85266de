/*
 * Exercises the workflow checks against small in-memory workflows and compares the resulting
 * messages character by character, so a change of wording, punctuation or line break fails here.
 * Most tests fill a CWorkflowBuilder with states, events and transitions tied together by record
 * ids, then call a check through Workflow(). Three kinds of check are covered: validation that
 * stops at the first fault, warnings that gather several sections into one report, and removal
 * checks that list the reasons for refusing. Many messages are preloaded with "left over" or
 * "kept", which shows whether a check empties the caller's string or leaves it alone.
 */
#include "model/workflow/workflow_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

// States and events share this text, so both case tables refer to it.
const char kNotUnique[] = "The name you entered is not unique.  Please enter a unique name.";
const char kInformational[] =
    "Informational event definitions must only allow <No State Change> as a resulting state and "
    "have an assignment effect of \"Event does not affect the current assignment.\"";

// The check order is name length, description length, attribute, uniqueness. The last three cases
// correct one fault at a time: with the name cut to "Open", the description is reported although
// the attribute 3 and the duplicate name are wrong too.
TEST(WorkflowValidation, StateChecksRunInOrderAndTheFirstFailureWins) {
    struct Case {
        std::string name;
        std::string description;
        int16_t attribute;
        const char* message;  // "" when valid
    };
    // Limits are tested from both sides: 32 characters pass and 33 fail, attributes 1 and 2 pass
    // while 0 and 3 fail. "open" is accepted beside the stored "Open", so names are compared with
    // case.
    const Case cases[] = {
        {std::string(32, 'a'), "", 1, ""},
        {std::string(33, 'a'), "", 1, "State names must be between 1 and 32 characters."},
        {"", "", 1, "State names must be between 1 and 32 characters."},
        {"Fine", std::string(255, 'd'), 2, ""},
        {"Fine", std::string(256, 'd'), 1, "State descriptionsmust be less than 255 characters."},
        {"Fine", "", 0, "Please choose a valid attribute for this state."},
        {"Fine", "", 3, "Please choose a valid attribute for this state."},
        {"Open", "", 1, kNotUnique},
        {"open", "", 1, ""},
        // Several faults: only the first in check order is reported.
        {std::string(33, 'a'), std::string(256, 'd'), 3,
         "State names must be between 1 and 32 characters."},
        {"Open", std::string(256, 'd'), 3, "State descriptionsmust be less than 255 characters."},
        {"Open", "", 3, "Please choose a valid attribute for this state."},
    };
    CWorkflowBuilder b;
    b.State(1, "Open");
    for (const Case& c : cases) {
        CDefectStateDefinition state;
        // The id must differ from that of the stored "Open", which is 1; a state is not a
        // duplicate of itself, so with the same id the duplicate case would prove nothing.
        state.SetRecordID(2);
        state.SetName(c.name.c_str());
        state.SetDescription(c.description.c_str());
        state.SetStateAttribute(c.attribute);
        // A valid state must end with an empty message, so the old text has to be cleared on
        // success as well.
        CNBString message("left over");
        const bool valid = *c.message == '\0';
        EXPECT_EQ(b.Workflow().ValidateState(&state, message), valid) << c.name;
        EXPECT_STREQ(message.GetText(), c.message) << c.name;
    }
}

// The stored state is passed back in, as when an existing record is edited, and must not collide
// with its own name. A deleted record no longer reserves its name, so "Gone" can be used again
// under id 3.
TEST(WorkflowValidation, AStateIsUniqueAgainstItselfAndDeletedStates) {
    CWorkflowBuilder b;
    CDefectStateDefinition* open = b.State(1, "Open");
    b.State(2, "Gone")->SetDeleted();
    CNBString message;
    EXPECT_TRUE(b.Workflow().ValidateState(open, message));
    CDefectStateDefinition reused;
    reused.SetRecordID(3);
    reused.SetName("Gone");
    EXPECT_TRUE(b.Workflow().ValidateState(&reused, message));
    // A null state is refused with a message of its own and is not dereferenced.
    EXPECT_FALSE(b.Workflow().ValidateState(nullptr, message));
    EXPECT_STREQ(message.GetText(), "An attempt to save an invalid workflow object has occurred.");
}

// The check order is name, description, icon path, uniqueness, at least one resulting state, then
// the rule for informational events. An informational event with an empty list therefore gets the
// resulting-state message, not kInformational.
TEST(WorkflowValidation, EventChecksRunInOrderAndTheFirstFailureWins) {
    struct Case {
        std::string name;
        std::string description;
        std::string iconPath;
        bool informational;
        std::vector<int32_t> resulting;
        int16_t effect;
        const char* message;
    };
    const std::string longText(256, 'x');
    // Resulting state 0 is the <No State Change> entry. An informational event passes only with
    // the list {0} and effect 2: {0, 3} fails because of the extra state, and effects 1 and 3 fail
    // even with {0}. An ordinary event may mix 0 with real states, as "Move" does.
    const Case cases[] = {
        {std::string(32, 'e'), std::string(255, 'd'), std::string(255, 'p'), false, {2}, 1, ""},
        {std::string(33, 'e'),
         "",
         "",
         false,
         {2},
         1,
         "Event names must be between 1 and 32 characters."},
        {"", "", "", false, {2}, 1, "Event names must be between 1 and 32 characters."},
        {"Go", longText, "", false, {2}, 1, "Event descriptionsmust be less than 255 characters."},
        {"Go",
         "",
         longText,
         false,
         {2},
         1,
         "Quick link icon paths must be less than 255 characters."},
        {"Fix", "", "", false, {2}, 2, kNotUnique},
        {"FIX", "", "", false, {2}, 2, ""},
        {"Go",
         "",
         "",
         false,
         {},
         2,
         "An event must have at least one resulting state selected to be valid."},
        // Uniqueness comes before the resulting states.
        {"Fix", "", "", false, {}, 2, kNotUnique},
        {"Note", "", "", true, {0}, 2, ""},
        {"Note", "", "", true, {0, 3}, 2, kInformational},
        {"Note", "", "", true, {3}, 2, kInformational},
        {"Note", "", "", true, {0}, 1, kInformational},
        {"Note", "", "", true, {0}, 3, kInformational},
        {"Note",
         "",
         "",
         true,
         {},
         2,
         "An event must have at least one resulting state selected to be valid."},
        {"Move", "", "", false, {0, 3}, 1, ""},
    };
    CWorkflowBuilder b;
    b.Event(10, "Fix", {2});
    for (const Case& c : cases) {
        CDefectEventDefinition event;
        event.SetRecordID(11);
        event.SetName(c.name.c_str());
        event.SetDescription(c.description.c_str());
        event.SetQuickLinkIconPath(c.iconPath.c_str());
        event.SetInformational(c.informational);
        event.SetAssignmentEffect(c.effect);
        // The ids go straight into the event's own list, so this has to happen before
        // ValidateEvent looks at the resulting states.
        AppendIds(event.GetResultingStates(), c.resulting);
        CNBString message("left over");
        EXPECT_EQ(b.Workflow().ValidateEvent(&event, message), *c.message == '\0') << c.name;
        EXPECT_STREQ(message.GetText(), c.message) << c.name;
    }
}

// Here both spellings are already stored, so each event is checked against the other as well as
// against itself.
TEST(WorkflowValidation, EventsDifferingOnlyInCaseAreBothAccepted) {
    CWorkflowBuilder b;
    CDefectEventDefinition* upper = b.Event(10, "Fix", {2});
    CDefectEventDefinition* lower = b.Event(11, "fix", {2});
    CNBString message;
    EXPECT_TRUE(b.Workflow().ValidateEvent(upper, message));
    EXPECT_TRUE(b.Workflow().ValidateEvent(lower, message));
}

// The steps build on one workflow: empty, then only a deleted state, then a live state without a
// default, then valid. The order matters, since each expectation depends on what was added before
// it.
TEST(WorkflowValidation, ValidateStatesNeedsALiveStateAndADefault) {
    CWorkflowBuilder b;
    CNBString message;
    EXPECT_FALSE(b.Workflow().ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "At least one state must exist to save your workflow changes.");

    b.State(1, "Gone")->SetDeleted();
    EXPECT_FALSE(b.Workflow().ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "At least one state must exist to save your workflow changes.");

    b.State(2, "Open");
    // The default flag is left off here, so state 2 counts as a live state but the default is
    // still missing.
    b.Transition(2, {});
    EXPECT_FALSE(b.Workflow().ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "You must select a default state before saving the workflow.");

    ASSERT_TRUE(b.Workflow().SetDefaultState(2));
    // Unlike ValidateState and ValidateEvent, a successful ValidateStates does not touch the
    // message.
    message = "kept";
    EXPECT_TRUE(b.Workflow().ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "kept");
}

// Every warning once, with one, two and three names in a section.
class WorkflowWarnings : public ::testing::Test {
protected:
    // Each record is placed to trigger a certain warning or to stay just outside one. New has no
    // event leading to it but is the default, so it is not orphaned; Done allows no events but is
    // closed, so it is not open ended.
    void SetUp() override {
        b.State(1, "New");
        b.State(2, "Working");
        b.State(3, "Done", kStateAttributeClosed);
        // Only the deleted event 19 leads here and there is no transition, so Limbo is both
        // orphaned and open ended.
        b.State(4, "Limbo");
        // Has a transition of its own, but only the inactive event 18 leads to it. That makes it
        // an orphaned portion of the tree instead of a plain orphan.
        b.State(5, "Island");
        // Inactive states are left out of the warnings, although this one is unreachable and
        // allows nothing.
        b.State(6, "Gone", kStateAttributeOpen, false);
        b.State(7, "Review")->SetOnlyAssignedUsers(true);
        // Reached through event 11 but without a transition, so it is open ended and not orphaned.
        b.State(8, "Parked");
        // Restricted to assigned users like Review, but reached only through event 16, which
        // assigns, so it draws no warning.
        b.State(9, "Mine")->SetOnlyAssignedUsers(true);
        b.State(20, "Deleted")->SetDeleted();

        b.Event(10, "Start", {2});
        b.Event(11, "Finish", {3, 8});
        b.Event(12, "Send", {7}, kAssignEffectNone);
        b.Event(13, "Lost", {2});
        b.Event(14, "Stray", {2});
        b.Event(15, "Unused", {2});
        b.Event(16, "Assign", {9}, kAssignEffectAssigns);
        // No transition allows this event, yet it is not reported as orphaned because it is
        // informational.
        b.Event(17, "Comment", {0})->SetInformational(true);
        b.Event(18, "Old", {5})->SetActive(false);
        b.Event(19, "Erased", {4})->SetDeleted();

        b.Transition(1, {10, 16}, true);
        b.Transition(2, {11, 12});
        b.Transition(3, {});
        b.Transition(5, {10});
        b.Transition(7, {11});
        b.Transition(9, {11});
        // Events 13, 14 and 15 are allowed only here. Since the transition is deleted it does not
        // count, and all three become orphaned events.
        b.Transition(20, {13, 14, 15})->SetDeleted();
    }

    CWorkflowBuilder b;
};

// Sections are independent of each other, so Limbo appears in two of them. The report replaces the
// old message instead of being appended to it.
TEST_F(WorkflowWarnings, CheckWorkflowReportsEverySectionInOrder) {
    CNBString message("left over");
    EXPECT_FALSE(b.Workflow().CheckWorkflow(message));
    EXPECT_STREQ(message.GetText(),
                 "\r\nThe following are orphaned states:\r\nLimbo\r\n"
                 "\r\nThe following states are orphaned portions of the workflow tree:\r\n"
                 "Island\r\n"
                 "\r\nThe following are orphaned events:\r\nLost, Stray, and Unused\r\n"
                 "\r\nThe following are potential open ended states:\r\nLimbo and Parked\r\n"
                 "\r\nThe following states only allow assigned users to enter events but can be "
                 "reached through non-assignment events:\r\nReview\r\n");
}

// The tree portions go to the first list and the plain orphans to the second. A count of 1 in each
// proves that the stale entry was dropped; GetAt counts from 1.
TEST_F(WorkflowWarnings, SearchesEmptyTheirListsFirst) {
    CNBStringList tree;
    CNBStringList orphans;
    tree.AddText("stale");
    orphans.AddText("stale");
    EXPECT_TRUE(b.Workflow().FindOrphanedStates(tree, orphans));
    ASSERT_EQ(tree.GetCount(), 1u);
    ASSERT_EQ(orphans.GetCount(), 1u);
    EXPECT_STREQ(tree.GetAt(1)->GetText(), "Island");
    EXPECT_STREQ(orphans.GetAt(1)->GetText(), "Limbo");
}

// A transition with an empty list (state 3) and no transition at all (state 4) both give a count
// of 0.
TEST_F(WorkflowWarnings, SupportingCounts) {
    const CDefectWorkflow& w = b.Workflow();
    EXPECT_EQ(w.GetAllowedEventCount(1), 2);
    EXPECT_EQ(w.GetAllowedEventCount(3), 0);
    EXPECT_EQ(w.GetAllowedEventCount(4), 0);  // no transition
    EXPECT_TRUE(w.IsResultingStateOfActiveEvent(9));
    EXPECT_FALSE(w.IsResultingStateOfActiveEvent(5));  // only an inactive event leads there
    EXPECT_FALSE(w.IsResultingStateOfActiveEvent(4));  // only a deleted event leads there
    EXPECT_TRUE(w.IsReachedByNonAssignmentEvent(7));
    EXPECT_FALSE(w.IsReachedByNonAssignmentEvent(9));
}

TEST(WorkflowValidation, ACleanWorkflowHasNoWarnings) {
    CWorkflowBuilder b;
    b.State(1, "New");
    b.State(2, "Working");
    b.State(3, "Done", kStateAttributeClosed);
    b.State(4, "Retired", kStateAttributeOpen, false);  // inactive, allows nothing
    b.Event(10, "Start", {2});
    b.Event(11, "Finish", {3});
    b.Event(12, "Comment", {0})->SetInformational(true);
    b.Transition(1, {10}, true);
    b.Transition(2, {11});
    CNBString message("left over");
    EXPECT_TRUE(b.Workflow().CheckWorkflow(message));
    EXPECT_STREQ(message.GetText(), "");
}

// Simulates a workflow whose lists cannot be created.
class CListlessWorkflow : public CWorkflow {
public:
    bool CreateLists() override { return false; }
};

// False does not always mean that warnings were found. When the lists are unavailable the message
// keeps its old text, and NBCheckDefectWorkflow must not put its heading in front of that text.
TEST(WorkflowValidation, CheckWorkflowWithoutListsFailsAndLeavesTheMessage) {
    CListlessWorkflow workflow;
    CNBString message("kept");
    EXPECT_FALSE(workflow.CheckWorkflow(message));
    EXPECT_STREQ(message.GetText(), "kept");
    EXPECT_FALSE(NBCheckDefectWorkflow(workflow, message));
    EXPECT_STREQ(message.GetText(), "kept");
    EXPECT_FALSE(workflow.ValidateStates(message));
    CNBStringList names;
    EXPECT_FALSE(workflow.FindOpenEndedStates(names));
}

// Deletion is blocked by being the default, by current items and by history; deactivation only by
// the first two. With history alone, deletion is refused while deactivation is allowed and leaves
// its message untouched.
TEST(WorkflowValidation, StateRemovalListsEveryReasonInOrder) {
    struct Case {
        bool isDefault;
        bool items;
        bool history;
        const char* deleteText;      // null when allowed
        const char* deactivateText;  // null when allowed
    };
    const char* const del = "The state cannot be deleted for the following reason(s):\r\n";
    const char* const deact = "The state cannot be deactivated for the following reason(s):\r\n";
    const std::string d(del);
    const std::string a(deact);
    const std::string both =
        "\r\nIt is the default workflow state.\r\n%DFUP_L% are currently in "
        "this state.";
    const std::string all = both + "\r\nIt is used in historical %DFLS_L% information.";
    const std::string dBoth = d + both;
    const std::string aBoth = a + both;
    const std::string dAll = d + all;
    const std::string dHistory = d + "\r\nIt is used in historical %DFLS_L% information.";
    const std::string dItems = d + "\r\n%DFUP_L% are currently in this state.";
    const std::string aItems = a + "\r\n%DFUP_L% are currently in this state.";
    const std::string dItemsHistory = dItems + "\r\nIt is used in historical %DFLS_L% information.";
    // The cases hold c_str() pointers into the strings above, so those strings must stay alive and
    // unchanged until the loop has finished.
    const Case cases[] = {
        {false, false, false, nullptr, nullptr},
        {true, true, false, dBoth.c_str(), aBoth.c_str()},
        {true, true, true, dAll.c_str(), aBoth.c_str()},
        {false, false, true, dHistory.c_str(), nullptr},
        {false, true, true, dItemsHistory.c_str(), aItems.c_str()},
    };
    for (const Case& c : cases) {
        CWorkflowBuilder b;
        b.State(1, "Other");
        // When the target is not the default, state 1 takes that role, so each case has exactly
        // one default state.
        b.Transition(1, {}, !c.isDefault);
        auto* state = b.State<CTestInUseState>(2, "Target");
        b.Transition(2, {}, c.isDefault);
        state->m_bItems = c.items;
        state->m_bHistory = c.history;

        CNBString message("kept");
        EXPECT_EQ(b.Workflow().CanDeleteState(state, &message), c.deleteText == nullptr);
        EXPECT_STREQ(message.GetText(), c.deleteText ? c.deleteText : "kept");
        message = "kept";
        EXPECT_EQ(b.Workflow().CanDeactivateState(state, &message), c.deactivateText == nullptr);
        EXPECT_STREQ(message.GetText(), c.deactivateText ? c.deactivateText : "kept");
        // The message is optional; with null the answer must be the same.
        EXPECT_EQ(b.Workflow().CanDeleteState(state, nullptr), c.deleteText == nullptr);
    }
}

// For an event only use in history is tested as a reason to refuse deletion. Null records are
// refused in all three removal checks.
TEST(WorkflowValidation, EventRemovalAndMissingObjects) {
    CWorkflowBuilder b;
    auto* event = b.Event<CTestInUseEvent>(10, "Fix", {1});
    CNBString message("kept");
    EXPECT_TRUE(b.Workflow().CanDeleteEvent(event, &message));
    EXPECT_STREQ(message.GetText(), "kept");
    event->m_bHistory = true;
    EXPECT_FALSE(b.Workflow().CanDeleteEvent(event, nullptr));
    EXPECT_FALSE(b.Workflow().CanDeleteEvent(event, &message));
    EXPECT_STREQ(message.GetText(),
                 "The event cannot be deleted for the following reason(s):\r\n\r\nIt is used in "
                 "historical %DFLS_L% information.");
    EXPECT_FALSE(b.Workflow().CanDeleteEvent(nullptr, &message));
    EXPECT_FALSE(b.Workflow().CanDeleteState(nullptr, &message));
    EXPECT_FALSE(b.Workflow().CanDeactivateState(nullptr, &message));
}

// A plain workflow's records are never in use.
TEST(WorkflowValidation, PlainStatesAreNeverStranded) {
    CWorkflowBuilder b;
    b.State(1, "Open");
    CNBStringList names;
    // The result tells whether any stranded state was found, so false is the good outcome here.
    EXPECT_FALSE(b.Workflow().FindStrandedStates(names));
    CWorkflowIdList ids;
    EXPECT_EQ(b.Workflow().GetStatesWithItems(ids), 0);
}

class StrandedStates : public ::testing::Test {
protected:
    // Done, Paused and Gone all hold items and allow no events, but only Paused is stranded: Done
    // is closed and Gone is deleted.
    void SetUp() override {
        b.State(1, "New");
        b.State<CTestInUseState>(2, "Done", kStateAttributeClosed)->m_bItems = true;
        // Inactive, so only the stranded-states warning names it.
        b.State<CTestInUseState>(3, "Paused", kStateAttributeOpen, false)->m_bItems = true;
        auto* gone = b.State<CTestInUseState>(4, "Gone");
        gone->m_bItems = true;
        gone->SetDeleted();
        b.Event(10, "Finish", {2});
        b.Transition(1, {10}, true);
        b.Transition(2, {});
    }

    CWorkflowBuilder b;
};

// GetStatesWithItems still includes closed and inactive states, giving ids 2 and 3 and skipping
// the deleted 4. FindStrandedStates then drops the closed one.
TEST_F(StrandedStates, OnlyStatesOtherThanClosedWithoutEventsAreStranded) {
    CWorkflowIdList ids;
    ASSERT_EQ(b.Workflow().GetStatesWithItems(ids), 2);
    EXPECT_EQ(ids.GetValue(1), 2);
    EXPECT_EQ(ids.GetValue(2), 3);
    CNBStringList names;
    ASSERT_TRUE(b.Workflow().FindStrandedStates(names));
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_STREQ(names.GetAt(1)->GetText(), "Paused");
}

// The common checks find nothing in this workflow, so the stranded section stands alone. The
// warnings heading ends with a line break and the section begins with one, which gives the blank
// line between them. Placeholders such as %DFLP_L% stay unreplaced in the report.
TEST_F(StrandedStates, TheIssueCheckPutsTheHeadingInFront) {
    CNBString message;
    EXPECT_FALSE(NBCheckDefectWorkflow(b.Workflow(), message));
    EXPECT_STREQ(
        message.GetText(),
        "Potential issues were found with the configured workflow.\r\nNote: These are only "
        "warnings.  The configured workflow may work as intended despite these "
        "warnings.\r\n"
        "\r\nThe following states have no defined transitions, which will cause some "
        "%DFLP_L% to become stranded in their current state:\r\nPaused\r\n");
}

// Items in a closed state are no reason to warn. With an empty report the heading is left out too,
// so callers can test the message for emptiness.
TEST(WorkflowValidation, TheIssueCheckOfACleanWorkflowIsEmpty) {
    CWorkflowBuilder b;
    b.State(1, "New");
    b.State<CTestInUseState>(2, "Done", kStateAttributeClosed)->m_bItems = true;
    b.Event(10, "Finish", {2});
    b.Transition(1, {10}, true);
    CNBString message("left over");
    EXPECT_TRUE(NBCheckDefectWorkflow(b.Workflow(), message));
    EXPECT_STREQ(message.GetText(), "");
}

}  // namespace
