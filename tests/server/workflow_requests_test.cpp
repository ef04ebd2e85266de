// The desktop client's workflow requests answered over loopback by the issue
// server as make run starts it: a table of single requests, then the
// editing as the workflow dialog runs it: opened alone (others kept out
// until it ends), a copy that deletes a state issues are in refused, and a
// good save that a fresh logon reads back.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messages/workflow/workflow_messages.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"

namespace nb_workflow_requests_test {

using namespace nb_record_road_client;

// The table below must send exactly these request numbers. The coverage test compares the two sets
// for equality, so a row with a number not listed here fails, and so does a listed number without
// a row.
const std::set<int16_t> kServedHere = {203, 204, 205, 207};

// Gives null when the answer is of another message type, so a caller that can't be sure of the
// type tests the pointer before using it, as LoadCopy and StateNames do.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// The record type defaults to the one the workflow is loaded under; the table passes 0 to provoke
// a refusal. The lambda captures both arguments by value.
std::unique_ptr<CNBRequest> Load(bool viewOnly, int32_t recordType = kWorkflowRecordType) {
    return Make<CNBRequestLoadEditWorkflow>([=](CNBRequestLoadEditWorkflow& load) {
        load.m_bViewOnly = viewOnly;
        load.m_nRecordType = recordType;
    });
}

// The copy a load answered, taken over; null with the failure noted.
std::unique_ptr<CDefectWorkflowEditObj> LoadCopy(CClient& client, bool& exclusive) {
    // The caller's exclusive flag is written only on success. After a null return it still holds
    // whatever it held before.
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(*Load(false), answer, "load the workflow")) {
        return nullptr;
    }
    auto* loaded = As<CNBRequestLoadEditWorkflowResp>(*answer);
    // Release below hands the object to a unique_ptr, so an answer that doesn't own its workflow
    // is turned into a noted failure instead of being taken over.
    if (loaded == nullptr || !loaded->m_workflow.IsOwned()) {
        client.Fail("load answer without a copy", answer.get());
        return nullptr;
    }
    // Both results are taken out before the answer is destroyed at the end of the function. The
    // flag belongs to the load answer and isn't read from the copy.
    exclusive = loaded->m_bExclusive;
    return loaded->m_workflow.Release();
}

// The state names of the project's workflow as a logon reads it (207).
std::set<std::string> StateNames(CClient& client) {
    // A failed request and an answer of another type both give an empty set, the first with the
    // failure noted by the client.
    CNBRequestDefectWorkflowDefinition get;
    std::unique_ptr<CNBRequest> answer;
    std::set<std::string> names;
    if (!client.Ask(get, answer, "read the workflow")) {
        return names;
    }
    auto* read = As<CNBRequestDefectWorkflowDefinitionResp>(*answer);
    const CWorkflow* workflow = read != nullptr ? read->m_workflow.Get() : nullptr;
    // The list counts from 1: with three states i runs 1, 2, 3. A null workflow ends the loop
    // before its list is touched.
    for (ArrayIndexT i = 1; workflow != nullptr && i <= workflow->GetStateList()->GetCount(); ++i) {
        const CStateDefinition* state = workflow->GetStateList()->GetAt(i);
        // A deleted state can still be in the list with its mark set, so it has to be left out by
        // hand.
        if (!state->IsDeleted()) {
            names.insert(state->GetName().GetText());
        }
    }
    return names;
}

// A row holds the test's name, the request number, a function that builds the request, the
// expected status and a check of the answer's body, or {} where the status says enough. Requests
// are built inside the lambdas, so calling Cases() sends nothing and the coverage test can call it
// too.
std::vector<SRequestCase> Cases() {
    return {
        {"ReadTheWorkflow", 207,
         [](CClient&) { return Make<CNBRequestDefectWorkflowDefinition>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             const CDefectWorkflow* workflow =
                 As<CNBRequestDefectWorkflowDefinitionResp>(answer)->m_workflow.Get();
             // An ASSERT, because the lines after it dereference the pointer.
             ASSERT_NE(workflow, nullptr);
             EXPECT_GT(workflow->GetStateList()->GetCount(), 0u);
             EXPECT_NE(workflow->GetDefaultStateID(), 0);
         }},
        {"LoadForViewingTakesNoLock", 203, [](CClient&) { return Load(true); }, 0,
         [](CNBRequest& answer, CClient&) {
             // Viewing still delivers a full workflow. What sets it apart from an edit is that the
             // answer is neither exclusive nor carries a lock.
             auto* loaded = As<CNBRequestLoadEditWorkflowResp>(answer);
             EXPECT_EQ(loaded->m_nRecordType, kWorkflowRecordType);
             EXPECT_FALSE(loaded->m_bExclusive);
             EXPECT_FALSE(loaded->m_lock);
             ASSERT_TRUE(loaded->m_workflow);
             EXPECT_GT(loaded->m_workflow->GetStateList()->GetCount(), 0u);
         }},
        {"LoadOfRecordTypeZero", 203, [](CClient&) { return Load(false, 0); }, 11,
         [](CNBRequest& answer, CClient&) {
             EXPECT_FALSE(As<CNBRequestLoadEditWorkflowResp>(answer)->m_workflow);
         }},
        {"CancelWithoutLoad",
         204,
         [](CClient&) { return Make<CNBRequestCancelEditWorkflow>(); },
         0,
         {}},
        // Without the exclusive lock nothing is read or saved.
        {"SaveWithoutTheExclusiveLock",
         205,
         [](CClient&) {
             // No load comes before this save, so the session holds no edit. The row expects 5
             // even though a workflow object is attached.
             return Make<CNBRequestSaveEditWorkflow>([](CNBRequestSaveEditWorkflow& save) {
                 save.m_workflow.Own(std::make_unique<CDefectWorkflowEditObj>());
             });
         },
         5,
         {}},
        {"SaveWithoutACopy",
         205,
         [](CClient& client) {
             // The load puts the session into an exclusive edit first. That gets the save past the
             // refusal of the row above, so the expected status is 11 for the absent workflow and
             // not 5 for the lock. A failed load has already been noted by LoadCopy, so only a
             // load that wasn't exclusive is noted here.
             bool exclusive = false;
             if (LoadCopy(client, exclusive) != nullptr && !exclusive) {
                 client.Fail("the load was not exclusive", nullptr);
             }
             return Make<CNBRequestSaveEditWorkflow>();
         },
         11,
         {}},
    };
}

class WorkflowRequestTable : public NBSessionSuite,
                             public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(WorkflowRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    RunRequestCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, WorkflowRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             // The row's name becomes part of the test name, where GoogleTest
                             // accepts only letters, digits and underscores and wants each name
                             // once.
                             return std::string(info.param.m_pName);
                         });

// Needs no server, as it looks only at the rows. The set folds repeated numbers: 207, 203, 203,
// 204, 205, 205 becomes 203, 204, 205, 207.
TEST(WorkflowRequestTableCoverage, SendsEveryRequestOfTheDesktopWorkflow) {
    std::set<int16_t> sent;
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    EXPECT_EQ(sent, kServedHere);
}

class WorkflowEditingTest : public NBSessionSuite {
protected:
    // Another user of the project, whose logons the edit must keep out.
    void SetUp() override {
        NBSessionSuite::SetUp();
        std::unique_ptr<CClient> admin = LogOnAdmin();
        ASSERT_FALSE(admin->Failed()) << admin->Failure();
        m_strOther = Unique("other");
        ASSERT_TRUE(admin->AddUserLikeMe(m_strOther, "pass-" + m_strOther)) << admin->Failure();
        // The administrator has to leave again: a load is exclusive only while its session is
        // alone in the project, so a session left over from here would spoil the first load of
        // each test.
        ASSERT_TRUE(admin->LogOff()) << admin->Failure();
    }
    // The password is derived from the login name the same way as in SetUp. Change both together.
    std::unique_ptr<CClient> LogOnOther() { return LogOn(m_strOther, "pass-" + m_strOther); }

    // Hands back the answer itself, so a test can check its status or ignore it.
    static std::unique_ptr<CNBRequest> Cancel(CClient& client) {
        CNBRequestCancelEditWorkflow cancel;
        std::unique_ptr<CNBRequest> answer;
        client.Ask(cancel, answer, "cancel the workflow edit");
        return answer;
    }
    // Takes over the copy, so the caller's pointer is null afterwards and anything needed from the
    // copy must be read before. The status is returned for the test to judge, since one of the
    // tests expects a refusal.
    static int32_t Save(CClient& client, std::unique_ptr<CDefectWorkflowEditObj> copy,
                        std::unique_ptr<CNBRequest>& answer) {
        CNBRequestSaveEditWorkflow save;
        save.m_workflow.Own(std::move(copy));
        return client.Send(save, answer);
    }

    std::string m_strOther;
};

TEST_F(WorkflowEditingTest, AnEditAloneKeepsOtherLogonsOutUntilItIsCancelled) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    bool exclusive = false;
    // The returned copy is dropped at once. The edit belongs to the server's session and not to
    // this object, so it goes on.
    ASSERT_NE(LoadCopy(*admin, exclusive), nullptr) << admin->Failure();
    EXPECT_TRUE(exclusive);
    // A second load in the same session keeps the edit it holds.
    ASSERT_NE(LoadCopy(*admin, exclusive), nullptr) << admin->Failure();
    EXPECT_TRUE(exclusive);

    std::unique_ptr<CClient> other = LogOnOther();
    EXPECT_NE(other->Failure().find("status 22 Could not obtain record lock.  Project locked by:"),
              std::string::npos)
        << other->Failure();

    // The cancel alone must open the project again: the administrator stays logged on while the
    // next logon is tried.
    std::unique_ptr<CNBRequest> cancelled = Cancel(*admin);
    ASSERT_NE(cancelled, nullptr) << admin->Failure();
    EXPECT_EQ(As<CNBRequestResponse>(*cancelled)->GetStatus(), 0);
    std::unique_ptr<CClient> after = LogOnOther();
    ASSERT_FALSE(after->Failed()) << after->Failure();

    // Two sessions in the project: the lock goes back at once, and a later
    // load alone is exclusive again.
    ASSERT_NE(LoadCopy(*admin, exclusive), nullptr) << admin->Failure();
    // The load still succeeds and delivers a copy while the other user is in; only the flag tells
    // the client that it can't save.
    EXPECT_FALSE(exclusive);
    EXPECT_TRUE(after->LogOff()) << after->Failure();
    ASSERT_NE(LoadCopy(*admin, exclusive), nullptr) << admin->Failure();
    EXPECT_TRUE(exclusive);
    Cancel(*admin);
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(WorkflowEditingTest, TheEndOfTheEditingSessionLetsOthersIn) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    bool exclusive = false;
    ASSERT_NE(LoadCopy(*admin, exclusive), nullptr) << admin->Failure();
    ASSERT_TRUE(exclusive);
    // No cancel is sent before this, so the logoff by itself has to end the edit.
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    std::unique_ptr<CClient> other = LogOnOther();
    ASSERT_FALSE(other->Failed()) << other->Failure();
    // The lock went with the session: the next editor is refused nothing.
    ASSERT_NE(LoadCopy(*other, exclusive), nullptr) << other->Failure();
    EXPECT_TRUE(exclusive);
    Cancel(*other);
    EXPECT_TRUE(other->LogOff()) << other->Failure();
}

TEST_F(WorkflowEditingTest, ACopyDeletingAStateIssuesAreInIsRefusedAndChangesNothing) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> ids;
    // A new issue starts in the default state, which makes that state occupied for the delete
    // tried below.
    ASSERT_TRUE(AddIssues(*admin, {Unique("in the default state")}, ids)) << admin->Failure();
    const std::set<std::string> before = StateNames(*admin);
    bool exclusive = false;
    std::unique_ptr<CDefectWorkflowEditObj> copy = LoadCopy(*admin, exclusive);
    ASSERT_NE(copy, nullptr) << admin->Failure();
    ASSERT_TRUE(exclusive);

    // The client's own marks say nothing uses the state.
    const int32_t occupied = copy->GetDefaultStateID();
    auto* state = static_cast<CStateDefinitionEditObj*>(copy->FindStateDefinition(occupied));
    ASSERT_NE(state, nullptr);
    state->SetItemsInState(false);
    state->SetUsedInHistory(false);
    state->SetDeleted(true);
    copy->FindTransitionsFromState(occupied)->SetDeleted(true);
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(Save(*admin, std::move(copy), answer), 11);
    ASSERT_NE(answer, nullptr);
    const std::string text = As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    // rfind with position 0 tests only the start of the text, so the reasons that follow may vary.
    EXPECT_EQ(text.rfind("The state cannot be deleted for the following reason(s):", 0), 0u)
        << text;
    // The token is expected as it stands: the server sends the label unreplaced.
    EXPECT_NE(text.find("%DFUP_L% are currently in this state."), std::string::npos) << text;
    EXPECT_FALSE(As<CNBRequestSaveEditWorkflowResp>(*answer)->m_workflow);

    // The refusal ended the edit: another logon gets in and reads the
    // workflow unchanged.
    std::unique_ptr<CClient> fresh = LogOnOther();
    ASSERT_FALSE(fresh->Failed()) << fresh->Failure();
    EXPECT_EQ(StateNames(*fresh), before);
    EXPECT_TRUE(fresh->LogOff()) << fresh->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(WorkflowEditingTest, AGoodSaveIsReadByAFreshLogon) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    bool exclusive = false;
    std::unique_ptr<CDefectWorkflowEditObj> copy = LoadCopy(*admin, exclusive);
    ASSERT_NE(copy, nullptr) << admin->Failure();
    ASSERT_TRUE(exclusive);
    const std::string name = Unique("Verified ");
    auto state = std::unique_ptr<CStateDefinitionEditObj>(new CDefectStateDefinitionEditObj());
    state->SetName(name.c_str());
    state->SetStateAttribute(1);
    // Places the new state after the existing ones: with five in the list it gets order 6.
    state->SetOrder(static_cast<int32_t>(copy->GetStateList()->GetCount()) + 1);
    CNBString why;
    ASSERT_TRUE(copy->AddState(state, true, &why, false)) << why.GetText();

    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(Save(*admin, std::move(copy), answer), 0)
        << (answer ? As<CNBRequestResponse>(*answer)->GetMessageText().GetText() : "");
    // Points into the answer, which therefore has to outlive the loop below.
    const CDefectWorkflow* saved = As<CNBRequestSaveEditWorkflowResp>(*answer)->m_workflow.Get();
    ASSERT_NE(saved, nullptr);
    bool answered = false;
    for (ArrayIndexT i = 1; i <= saved->GetStateList()->GetCount(); ++i) {
        answered = answered || name == saved->GetStateList()->GetAt(i)->GetName().GetText();
    }
    EXPECT_TRUE(answered) << "the answer carries the workflow before the save";
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    // The first session has logged off, so the name must come from what the server kept and not
    // from anything this client still holds.
    std::unique_ptr<CClient> fresh = LogOnAdmin();
    ASSERT_FALSE(fresh->Failed()) << fresh->Failure();
    EXPECT_EQ(StateNames(*fresh).count(name), 1u);
    EXPECT_TRUE(fresh->LogOff()) << fresh->Failure();
}

}  // namespace nb_workflow_requests_test
