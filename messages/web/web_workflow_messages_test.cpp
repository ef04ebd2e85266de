/*
 * Checks the workflow and event page answers on three points: which requests they accept as their
 * own, what bytes they and the workflow requests put on the wire, and who owns the state a state
 * page carries. The routing tests pair pages with bare requests or a real 226 and ask
 * IsResponseTo. The byte tests build the expected message by hand, head first and then the members
 * in wire order, and compare hex texts, so a reordered or resized member fails them. Pages are
 * also read back from their own bytes, to check what the receiver gets.
 */
#include "messages/web/web_workflow_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "messages/web/web_event_messages.h"

namespace {

// A request of any type id: page answers look only at its type and sequence.
class WorkflowPageRequest : public CNBRequestUndefined {
public:
    WorkflowPageRequest(int16_t type, int32_t sequence) {
        SetType(type);
        SetSequence(sequence);
    }
};

// Holds a maker rather than a page because the loop below changes the sequence and flags of the
// page it tests; each row starts from a fresh one.
struct WorkflowPageCase {
    const char* name;
    std::function<std::unique_ptr<CNBWebPageResponse>()> make;
    std::set<int16_t> answers;
};

// Every page answer of the workflow and event pages with the request types
// it answers, and nothing else of the family or its neighbours.
TEST(WorkflowPageRouting, EachPageAnswersExactlyItsRequestTypes) {
    // The sets are written out instead of taken from kAnswers, so adding or dropping a type there
    // fails here until this table is changed too.
    const WorkflowPageCase cases[] = {
        {"223",
         [] { return std::make_unique<CNBReqDispConfigWorkflowDlgResp>(); },
         {223, 221, 226, 228, 229, 232, 234, 265}},
        {"224",
         [] { return std::make_unique<CNBReqConfigWorkflowWarningResp>(); },
         {221, 226, 234}},
        {"225", [] { return std::make_unique<CNBReqEvaluateWorkflowEditObjResp>(); }, {225, 222}},
        {"227", [] { return std::make_unique<CNBReqGetStateDefinitionEditObjResp>(); }, {227, 226}},
        {"230",
         [] { return std::make_unique<CNBReqDispStateTransitionDlgResp>(); },
         {230, 226, 229}},
        {"231",
         [] { return std::make_unique<CNBReqDispWorkflowAssignRulesDlgResp>(); },
         {231, 226, 232}},
        {"235",
         [] { return std::make_unique<CNBReqDispEventDefinitionDlgResp>(); },
         {235, 164, 165, 226, 233, 234, 236, 238}},
        {"237", [] { return std::make_unique<CNBReqDispEventDefFieldEditDlgResp>(); }, {237, 234}},
    };
    // Listed types outside 221 to 238 (164, 165 and 265) stand here beside unlisted neighbours
    // such as 166, 220 and 239. A listed type missing from the candidates would never be tried, so
    // a new one outside the range has to be added here.
    std::set<int16_t> candidates = {0, 1, 164, 165, 166, 220, 239, 265, 306};
    for (int16_t type = 221; type <= 238; ++type) {
        candidates.insert(type);
    }
    for (const WorkflowPageCase& c : cases) {
        std::unique_ptr<CNBWebPageResponse> page = c.make();
        // Page and request share sequence 12, which leaves the type alone to decide the result in
        // the inner loop.
        page->SetSequence(12);
        for (int16_t type : candidates) {
            const bool listed = c.answers.count(type) > 0;
            EXPECT_EQ(page->IsResponseTo(WorkflowPageRequest(type, 12)), listed)
                << c.name << " for " << type;
        }
        // The set is ordered, so this is the row's highest listed type: 265 for page 223, 230 for
        // page 230. Being a listed type, it can be refused below only because of the sequence or
        // the flags. A row with an empty set would break this line.
        const int16_t answered = *c.answers.rbegin();
        EXPECT_FALSE(page->IsResponseTo(WorkflowPageRequest(answered, 13))) << c.name;
        // Type and sequence match again from here. An answer flagged as an error is not taken for
        // the page, and neither is a message without the response flag.
        page->SetFlags(kMsgFlagResponse | kMsgFlagError);
        EXPECT_FALSE(page->IsResponseTo(WorkflowPageRequest(answered, 12))) << c.name;
        page->SetFlags(0);
        EXPECT_FALSE(page->IsResponseTo(WorkflowPageRequest(answered, 12))) << c.name;
    }
}

TEST(WorkflowPageRouting, AnAnswerToATabCommandKeepsItsOwnType) {
    CNBReqCfgWfTabPageAction action;
    action.SetSequence(40);
    action.SetSessionId(5);
    action.SetFlag(kMsgFlagCompressionAllowed, true);
    // Building the page from the request takes over its sequence, session id and compression flag,
    // but not its type. IsResponseTo can then match 227 to a 226 through the page's own list.
    CNBReqGetStateDefinitionEditObjResp page(action);
    EXPECT_EQ(page.GetType(), kMsgTypeGetStateDefinitionEditObj);
    EXPECT_EQ(page.GetSessionId(), 5);
    EXPECT_TRUE(page.HasFlag(kMsgFlagCompressionAllowed));
    EXPECT_TRUE(page.IsResponseTo(action));

    // Read back as the receiver sees it: still 227, still the 226's answer.
    auto read = NBReadAs<CNBReqGetStateDefinitionEditObjResp>(WireBytes(page));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), kMsgTypeGetStateDefinitionEditObj);
    EXPECT_TRUE(read->IsResponseTo(action));

    // The same 226 may get a page or a warning, so the receiver has to tell them apart by the
    // answer's type, not by the request it sent.
    CNBReqConfigWorkflowWarningResp warning(action, "Deleting the selected state");
    EXPECT_EQ(warning.GetType(), kMsgTypeConfigWorkflowWarning);
    EXPECT_TRUE(warning.IsResponseTo(action));
}

TEST(WorkflowPageRequests, SendTheSelectionBeforeTheirOwnMembers) {
    CNBReqCfgWfTabPageAction action;
    // With nothing set, the four selection members from the base come first (0, 0, 0, 0), then the
    // command's own: tab page -1, command 8, object 0 and not confirmed.
    EXPECT_EQ(NBHexText(WireBytes(action)),
              NBHexText(NBMessageHead(kMsgTypeCfgWfTabPageAction, 0, 0, -1)
                            .Long(0)
                            .Long(0)
                            .Byte(0)
                            .Long(0)
                            .Long(-1)
                            .Long(kTabCommandNone)
                            .Long(0)
                            .Byte(0)
                            .Bytes()));

    // Neighbouring ids differ (3 and 4, then tab page 2), so swapping two of them would show in
    // the bytes. The empty description and the unused byte still take their places; without that
    // byte, the state id 17 would be read from the wrong offset.
    CNBReqAddCommitEditStateDefinition commit;
    commit.m_nSelectedId = 3;
    commit.m_nSelectedTransitionId = 4;
    commit.m_bSelectionPresent = true;
    commit.m_nTabPage = 2;
    commit.m_strName = "Verified";
    commit.m_nStateAttribute = kStateAttributeClosed;
    commit.m_nOrder = 1;
    commit.m_nStateId = 17;
    EXPECT_EQ(NBHexText(WireBytes(commit)),
              NBHexText(NBMessageHead(kMsgTypeAddCommitEditStateDefinition, 0, 0, -1)
                            .Long(3)
                            .Long(4)
                            .Byte(1)
                            .Long(2)
                            .Text("Verified")
                            .Text("")
                            .Short(kStateAttributeClosed)
                            .Long(1)
                            .Byte(0)
                            .Long(17)
                            .Bytes()));

    // This request derives from CNBRequest directly, so no selection precedes its members: the
    // state id 2 follows the head at once.
    CNBReqEditWorkflowAssignRules rules;
    rules.m_nStateId = 2;
    rules.m_nSelectedStateId = 5;
    EXPECT_EQ(NBHexText(WireBytes(rules)),
              NBHexText(NBMessageHead(kMsgTypeEditWorkflowAssignRules, 0, 0, -1)
                            .Long(2)
                            .Long(5)
                            .Long(kAssignRulesCommandNone)
                            .Short(1)
                            .Byte(0)
                            .Bytes()));
}

TEST(WorkflowMainPage, ListsFollowTheTabAndMode) {
    CNBReqDispConfigWorkflowDlgResp page;
    page.SetSessionId(2);
    page.m_nEditMode = kWorkflowEditModeChange;
    page.m_nTabPage = CWebDefectWorkflowEditObj::kTabAssignRules;
    page.m_states.InsertItem(-1, 0, kNoneDefinedItemText);
    page.m_resultingStates.InsertItem(-1, 4, "Fixed");
    page.m_bOnlyAssignedUsers = true;
    page.m_nFeatureFlags = 0x11;
    page.m_bResetAllowed = true;
    // Lists have no presence byte. The event and transition lists, unused on this tab, still
    // travel as empty lists and keep the later members in place.
    const NBBytes empty = NBRecordBytes(CNBDropdownData());
    EXPECT_EQ(NBHexText(WireBytes(page)),
              NBHexText(NBResponseHead(kMsgTypeDispConfigWorkflowDlg, 1, 0, 2)
                            .Long(1)
                            .Long(3)
                            .Append(NBRecordBytes(page.m_states))
                            .Append(empty)
                            .Append(NBRecordBytes(page.m_resultingStates))
                            .Append(empty)
                            .Byte(1)
                            .Short(1)
                            .Append(NBRecordBytes(page.m_fieldDisplayNames))
                            .Short(0x11)
                            .Byte(1)
                            .Bytes()));

    // A page read into an object in use keeps nothing of what it held.
    auto read = NBReadAs<CNBReqDispConfigWorkflowDlgResp>(WireBytes(page));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_states.GetCount(), 1);
    EXPECT_EQ(read->m_resultingStates.GetCount(), 1);
}

TEST(WorkflowStatePage, OwnsANewStateAndBorrowsAnEditedOne) {
    auto state = std::make_unique<CDefectStateDefinitionEditObj>();
    state->SetName("Verified");
    state->SetOrder(3);
    // Taken before the state is moved into the page, since the pointer is null afterwards.
    const NBBytes stateBytes = NBRecordBytes(*state);

    CNBReqGetStateDefinitionEditObjResp add;
    add.m_nPageMode = kWorkflowPageModeNew;
    add.m_state.Own(std::move(state));
    EXPECT_FALSE(add.BorrowsObjects());
    // Mode 0 marks a new state, and the byte 1 after it says that a state follows. The closing
    // int32 0 is the empty list of field display names.
    EXPECT_EQ(NBHexText(WireBytes(add)),
              NBHexText(NBResponseHead(kMsgTypeGetStateDefinitionEditObj, 1, 0, -1)
                            .Long(0)
                            .Byte(1)
                            .Append(stateBytes)
                            .Short(0)
                            .Long(0)
                            .Bytes()));

    // Declared outside the block so that it outlives the page borrowing it. Were the page to
    // delete a lent state, the end of the block would free an object on the stack.
    CDefectStateDefinitionEditObj edited;
    {
        CNBReqGetStateDefinitionEditObjResp edit;
        edit.m_state.Lend(&edited);
        EXPECT_TRUE(edit.BorrowsObjects());
    }
    edited.SetName("still here");

    // The receiver has no editing object to borrow from, so the state read from the wire belongs
    // to the page that was read.
    auto read = NBReadAs<CNBReqGetStateDefinitionEditObjResp>(WireBytes(add));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->m_state.IsOwned());
    EXPECT_STREQ(read->m_state->GetName().GetText(), "Verified");
}

}  // namespace
