// The desktop client's workflow save on a project of either back end: a copy
// whose own marks hide that issues are in a state it deletes is refused on
// the server's marks and leaves the store as it was; a good copy is stored,
// and a fresh load reads it back. Both end the edit and its locks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/sessions/audit_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_test {
namespace {

using nb_nimbra_test::NBBackEnd;

// Plays the client against one logged-on session and checks the answer's status, the cached
// workflow and the release of the edit's locks. LoadCopy copies the lent workflow out of the
// load's answer, a test changes that copy, and Save hands it back inside a request. The load has
// to come first, because it takes the administrator lock that the save looks for. Reload separates
// what was stored from what was only cached.
constexpr int32_t kConfigureWorkflow = 125;

class WorkflowSaveTest : public NBAuditSessionTest {
protected:
    // The issue makes one state of the workflow occupied, which the refusal test needs; its record
    // id leads that test to the state.
    void Seed() override { m_nIssue = m_project.AddIssue("In a state", 11); }
    void SetUp() override {
        NBAuditSessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before the project is used.
        if (HasFatalFailure()) {
            return;
        }
        m_pSession = LoggedOn(m_project.AdaId(), 0x31, false, {kConfigureWorkflow});
        m_pSession->SetUserSessionMgr(&m_manager);
        ASSERT_TRUE(m_manager.Add(m_pSession.get()));
    }
    void TearDown() override {
        EndSession();
        NBAuditSessionTest::TearDown();
    }
    void EndSession() {
        if (m_pSession != nullptr) {
            // The manager was given a raw pointer, so the session leaves it before reset destroys
            // the object. A second call finds a null pointer and does nothing, which lets a test
            // end the session ahead of TearDown.
            m_manager.Remove(m_pSession.get());
            m_pSession.reset();
        }
    }
    // The exclusive load's copy, as the client gets it over the wire.
    std::unique_ptr<CDefectWorkflowEditObj> LoadCopy() {
        CNBRequestLoadEditWorkflow load;
        auto loaded = Typed<CNBRequestLoadEditWorkflowResp>(m_pSession->HandleRequest(load));
        // Status 0 is not enough: a load that cannot get the locks still answers with a copy, but
        // with m_bExclusive false, and that copy is no start for a save.
        if (loaded == nullptr || loaded->GetStatus() != 0 || !loaded->m_bExclusive ||
            !loaded->m_workflow) {
            ADD_FAILURE() << "no exclusive copy: status "
                          << (loaded != nullptr ? int(loaded->GetStatus()) : -1) << " exclusive "
                          << (loaded != nullptr && loaded->m_bExclusive);
            return nullptr;
        }
        // The answer only lends the session's own edit object. Copying it lets a test change the
        // workflow without touching what the session holds.
        auto copy = std::make_unique<CDefectWorkflowEditObj>();
        EXPECT_TRUE(loaded->m_workflow->CopyTo(copy.get()));
        return copy;
    }
    std::unique_ptr<CNBRequestResponse> Save(std::unique_ptr<CDefectWorkflowEditObj> copy) {
        CNBRequestSaveEditWorkflow save;
        save.m_workflow.Own(std::move(copy));
        return m_pSession->HandleRequest(save);
    }
    void ExpectEditEnded() {
        EXPECT_NE(Cache().GetProjectAdminLockSessionID(), m_pSession->GetSessionID());
        EXPECT_FALSE(Cache().IsRecordLocked(1, kLockTypeWorkflow, nullptr));
    }
    const CStateDefinition* CachedState(const char* name) {
        return Cache().GetWorkflow().GetStateList()->FindByName(name);
    }

    CNBUserSessionMgr m_manager;
    std::unique_ptr<CNBUserSession> m_pSession;
    int32_t m_nIssue = -1;
};

TEST_P(WorkflowSaveTest, ACopyHidingThatIssuesAreInADeletedStateIsRefused) {
    std::unique_ptr<CDefect> issue = m_project.CachedCopy(m_nIssue);
    ASSERT_NE(issue, nullptr);
    const int32_t occupied = issue->GetCurrentState();
    std::unique_ptr<CDefectWorkflowEditObj> copy = LoadCopy();
    ASSERT_NE(copy, nullptr);
    auto* state = static_cast<CStateDefinitionEditObj*>(copy->FindStateDefinition(occupied));
    ASSERT_NE(state, nullptr);
    const std::string name = state->GetName().GetText();
    // With the client's marks cleared, nothing in the copy speaks against the deletion, so the
    // refusal must come from the marks the server builds itself.
    state->SetItemsInState(false);
    state->SetUsedInHistory(false);
    state->SetDeleted(true);
    if (CTransition* transition = copy->FindTransitionsFromState(occupied)) {
        transition->SetDeleted(true);
    }

    auto refused = Typed<CNBRequestSaveEditWorkflowResp>(Save(std::move(copy)));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 11);
    const std::string text = refused->GetMessageText().GetText();
    EXPECT_EQ(text.rfind("The state cannot be deleted for the following reason(s):", 0), 0u)
        << text;
    EXPECT_NE(text.find(" are currently in this state."), std::string::npos) << text;
    // The handler lends the cached workflow only after SavePendingWorkflow returned true, so a
    // refused save carries none.
    EXPECT_FALSE(refused->m_workflow);
    ExpectEditEnded();
    ASSERT_NE(CachedState(name.c_str()), nullptr);

    ASSERT_NO_FATAL_FAILURE(Reload());
    const CStateDefinition* stored = CachedState(name.c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->IsDeleted());
}

TEST_P(WorkflowSaveTest, AGoodCopyIsStoredAndAnsweredWithTheNewWorkflow) {
    std::unique_ptr<CDefectWorkflowEditObj> copy = LoadCopy();
    ASSERT_NE(copy, nullptr);
    auto state = std::unique_ptr<CStateDefinitionEditObj>(new CDefectStateDefinitionEditObj());
    state->SetName("Verified");
    state->SetStateAttribute(1);
    // One more than the number of states, so 7 in a workflow of six.
    state->SetOrder(static_cast<int32_t>(copy->GetStateList()->GetCount()) + 1);
    CNBString why;
    ASSERT_TRUE(copy->AddState(state, true, &why, false)) << why.GetText();

    auto saved = Typed<CNBRequestSaveEditWorkflowResp>(Save(std::move(copy)));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    // Compares addresses: a good save lends the cache's own workflow and builds no further copy.
    EXPECT_EQ(saved->m_workflow.Get(), &Cache().GetWorkflow());
    EXPECT_NE(CachedState("Verified"), nullptr);
    ExpectEditEnded();

    // The next load builds a fresh copy rather than reusing the saved one.
    std::unique_ptr<CDefectWorkflowEditObj> again = LoadCopy();
    ASSERT_NE(again, nullptr);
    const CStateDefinition* reloaded = again->GetStateList()->FindByName("Verified");
    ASSERT_NE(reloaded, nullptr);
    // The test gives the new state no record id, so a positive one came from the save.
    EXPECT_GT(reloaded->GetRecordID(), 0);
    CNBRequestCancelEditWorkflow cancel;
    EXPECT_EQ(m_pSession->HandleRequest(cancel)->GetStatus(), 0);
    ExpectEditEnded();

    EndSession();
    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_NE(CachedState("Verified"), nullptr);
}

TEST_P(WorkflowSaveTest, WithoutTheRightNothingIsLockedOrSaved) {
    // Right 125 is missing from this list, so the load stops at its rights check, before it asks
    // for a lock.
    GrantOnly(*m_pSession, {1});
    CNBRequestLoadEditWorkflow load;
    EXPECT_EQ(m_pSession->HandleRequest(load)->GetStatus(), 5);
    ExpectEditEnded();
    EXPECT_EQ(Save(std::make_unique<CDefectWorkflowEditObj>())->GetStatus(), 5);
}

NB_BOTH_BACK_ENDS(WorkflowSaveTest);

}  // namespace
}  // namespace nb_user_session_test
