// The web gateway's workflow editor on projects of both back ends, through
// the session's dispatcher: the pages' changes reach the stored workflow
// only through the end request of a session alone in the project, a
// session that is not alone sees the pages in view mode and commits
// nothing, a transition takes at most 318 events, and an uploaded icon's
// file is gone after every answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/files/nb_file.h"
#include "messages/web/web_event_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_definition.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/sessions/audit_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {
namespace {

using nb_nimbra_test::NBBackEnd;

// The fixture owns the sessions and the manager they are registered with. Its helpers send
// requests through HandleRequest, so the tests take the same path as a client's messages.
class WebWorkflowTest : public NBAuditSessionTest {
protected:
    void TearDown() override {
        // The manager is given plain pointers, so each session is taken out of it before clear()
        // destroys the session. The base teardown comes last, when no session uses the project any
        // longer.
        for (const auto& session : m_sessions) {
            m_manager.Remove(session.get());
        }
        m_sessions.clear();
        NBAuditSessionTest::TearDown();
    }

    // A web session of the user with right 125, known to the session manager
    // until the test ends.
    CNBUserSession* LoggedOn(int32_t userId, int32_t low16) {
        // The qualified name is needed because this method hides the base class's LoggedOn.
        std::unique_ptr<CNBUserSession> session =
            NBAuditSessionTest::LoggedOn(userId, low16, true, {125});
        session->SetUserSessionMgr(&m_manager);
        // Being in the manager makes a session count as logged in for the others, which the test
        // with a second user depends on.
        EXPECT_TRUE(m_manager.Add(session.get()));
        // The vector holds owning pointers, so the address returned stays valid when a later login
        // makes the vector grow.
        m_sessions.push_back(std::move(session));
        return m_sessions.back().get();
    }

    static std::unique_ptr<CNBRequestResponse> Send(CNBUserSession& session, CNBRequest& request) {
        return session.HandleRequest(request);
    }
    // The request type can't be deduced and is named by the caller. Without a fill function the
    // request goes out just as its constructor left it.
    template <class T>
    static std::unique_ptr<CNBRequestResponse> SendNew(CNBUserSession& session,
                                                       const std::function<void(T&)>& fill = {}) {
        T request;
        if (fill) {
            fill(request);
        }
        return session.HandleRequest(request);
    }

    // In these tests list 0 holds the states, 1 the events and 2 the transitions. The item is the
    // object's key, or 0 when adding.
    static std::unique_ptr<CNBRequestResponse> TabCommand(CNBUserSession& session, int32_t list,
                                                          int32_t command, int32_t item,
                                                          bool confirmed = false) {
        return SendNew<CNBReqCfgWfTabPageAction>(session, [&](CNBReqCfgWfTabPageAction& r) {
            r.m_nCommandTabPage = list;
            r.m_nCommand = command;
            r.m_nObjectId = item;
            r.m_bConfirmed = confirmed;
        });
    }

    // The values are pairs of form key and text, as the page would post them. An event id of 0
    // stands for a new event that has no record yet.
    static std::unique_ptr<CNBRequestResponse> EventAction(
        CNBUserSession& session, int32_t eventId, int32_t command,
        const std::vector<std::pair<int32_t, std::string>>& values = {}) {
        return SendNew<CNBReqEventDefinitionEditAction>(
            session, [&](CNBReqEventDefinitionEditAction& r) {
                r.m_nEventId = eventId;
                r.m_nCommand = command;
                for (const auto& [key, text] : values) {
                    r.m_values.InsertItem(-1, key, text.c_str());
                }
            });
    }

    // Warnings are ignored so that ending never stops at a question. With save false the working
    // copy is dropped and the stored workflow stays as it was.
    static std::unique_ptr<CNBRequestResponse> End(CNBUserSession& session, bool save) {
        return SendNew<CNBReqEndConfigWorkflow>(session, [&](CNBReqEndConfigWorkflow& r) {
            r.m_bSave = save;
            r.m_bIgnoreWarnings = true;
        });
    }

    // The editor begun and a new event, leading to the default state, added
    // through its dialog; null (the failure recorded) when either is refused.
    static CEventDefinition* BeginWithNewEvent(CNBUserSession& session, const char* name,
                                               CWebDefectWorkflowEditObj*& copy) {
        // Cleared first, so that a refused begin leaves the caller with null and not with a
        // pointer from an earlier edit.
        copy = nullptr;
        if (SendNew<CNBReqBeginConfigWorkflow>(session)->GetStatus() == 0) {
            copy = session.GetWorkflowEditObj();
        }
        // The null test comes first, so the add command isn't sent when there is no copy to add
        // to.
        if (copy == nullptr || TabCommand(session, 1, kTabCommandAdd, 0)->GetStatus() != 0) {
            ADD_FAILURE() << "no event dialog";
            return nullptr;
        }
        // The new event is addressed by 0, and its resulting state is posted as decimal text, the
        // form in which the page sends a list of states.
        auto ok =
            EventAction(session, 0, kEventCommandOk,
                        {{kWebFormKeyName, name},
                         {kWebFormKeyResultingStates, std::to_string(copy->GetDefaultStateID())}});
        if (ok->GetStatus() != 0) {
            ADD_FAILURE() << "the event was refused: " << ok->GetMessageText().GetText();
            return nullptr;
        }
        // The event belongs to the session's copy, so the pointer is good only until the event is
        // deleted or the edit ends.
        return copy->GetEventList()->FindByName(name);
    }

    // Counts in the project's cached workflow and not in the session's copy, so it changes only
    // when an edit is really committed.
    int32_t LiveStateCount() { return Cache().GetWorkflow().GetStateList()->CountLiveItems(); }

    CNBUserSessionMgr m_manager;
    std::vector<std::unique_ptr<CNBUserSession>> m_sessions;
};

// One edit followed from begin to reload: a state, an event leading to it, a renamed field of that
// event, and a transition that allows it. Each stage uses keys from the one before, so the order
// matters.
TEST_P(WebWorkflowTest, TheWebRoadSavesWhatThePagesDid) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    auto begun = SendNew<CNBReqBeginConfigWorkflow>(*ada);
    // A warning or a refusal comes back as another response type. The cast then gives null, and
    // the assertion prints the server's text.
    auto* main = dynamic_cast<CNBReqDispConfigWorkflowDlgResp*>(begun.get());
    ASSERT_NE(main, nullptr) << begun->GetMessageText().GetText();
    EXPECT_EQ(main->m_nEditMode, kWorkflowEditModeChange);
    EXPECT_TRUE(main->m_bResetAllowed);
    // Beginning the edit takes the project's admin lock for this session; the end request must
    // give it back, which is checked further down.
    EXPECT_EQ(Cache().GetProjectAdminLockSessionID(), ada->GetSessionID());
    CWebDefectWorkflowEditObj* copy = ada->GetWorkflowEditObj();
    ASSERT_NE(copy, nullptr);
    const int32_t start = copy->GetDefaultStateID();
    ASSERT_NE(start, 0);

    // A state added first, its name encoded once on the page.
    auto statePage = TabCommand(*ada, 0, kTabCommandAdd, 0);
    ASSERT_EQ(statePage->GetType(), kMsgTypeGetStateDefinitionEditObj);
    EXPECT_EQ(static_cast<CNBReqGetStateDefinitionEditObjResp&>(*statePage).m_nPageMode,
              kWorkflowPageModeNew);
    auto added = SendNew<CNBReqAddCommitEditStateDefinition>(
        *ada, [](CNBReqAddCommitEditStateDefinition& r) {
            // The angle brackets tell the two forms apart: the page row must show them encoded,
            // while the copy keeps the name as typed.
            r.m_strName = "Checked <twice>";
            r.m_nOrder = 0;
        });
    auto* states = dynamic_cast<CNBReqDispConfigWorkflowDlgResp*>(added.get());
    ASSERT_NE(states, nullptr) << added->GetMessageText().GetText();
    CNBString first;
    // Rows count from 1, and an order of 0 puts the new state ahead of the others.
    ASSERT_TRUE(states->m_states.GetItem(1, nullptr, &first));
    const std::string text = first.GetText();
    // Encoded twice, the row would hold "&amp;lt;" and this search would fail.
    EXPECT_NE(text.find("] Checked &lt;twice&gt; ["), std::string::npos) << text;
    const CStateDefinition* checked = copy->FindStateByName("Checked <twice>");
    ASSERT_NE(checked, nullptr);
    const int32_t checkedKey = checked->GetKey();

    // A new event leading there; a resulting state outside the workflow is dropped.
    auto eventPage = TabCommand(*ada, 1, kTabCommandAdd, 0);
    ASSERT_EQ(eventPage->GetType(), kMsgTypeDispEventDefinitionDlg)
        << eventPage->GetMessageText().GetText();
    // 99999 is no state of this workflow. The event is accepted all the same, and only the state
    // just added remains, hence the count of 1 below.
    auto ok = EventAction(*ada, 0, kEventCommandOk,
                          {{kWebFormKeyName, "Check"},
                           {kWebFormKeyResultingStates, std::to_string(checkedKey) + ",99999"}});
    ASSERT_EQ(ok->GetType(), kMsgTypeDispConfigWorkflowDlg) << ok->GetMessageText().GetText();
    CEventDefinition* check = copy->GetEventList()->FindByName("Check");
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->GetResultingStates().GetCount(), 1u);
    EXPECT_EQ(check->GetResultingStates().GetValue(1), checkedKey);

    // Its first field renamed on the field page.
    ASSERT_EQ(TabCommand(*ada, 1, kTabCommandEdit, check->GetKey())->GetStatus(), 0);
    auto fieldPage =
        SendNew<CNBReqEventDefinitionEditAction>(*ada, [&](CNBReqEventDefinitionEditAction& r) {
            r.m_nEventId = check->GetKey();
            r.m_nCommand = kEventCommandOpenField;
            r.m_nSelectedFieldId = 1;
            // Nothing is applied here, so the request's empty value list can't touch the event;
            // the command only opens the field page.
            r.m_bApply = false;
        });
    ASSERT_EQ(fieldPage->GetType(), kMsgTypeDispEventDefFieldEditDlg)
        << fieldPage->GetMessageText().GetText();
    auto renamed =
        SendNew<CNBReqEventDefFieldEditAction>(*ada, [&](CNBReqEventDefFieldEditAction& r) {
            r.m_nEventId = check->GetKey();
            r.m_nFieldId = 1;
            r.m_bSave = true;
            r.m_strFieldName = "Checked By";
            r.m_strLongLabel = "Checked By Whom";
            // Sent without the prefix, as the page shows it. The reload at the end finds it stored
            // as "Z_CHECKBY".
            r.m_strFieldCode = "CHECKBY";
        });
    ASSERT_EQ(renamed->GetStatus(), 0) << renamed->GetMessageText().GetText();
    // The renamed field sits in the event being edited. This OK files the event in the workflow
    // copy and closes its dialog, with no values posted.
    ASSERT_EQ(EventAction(*ada, check->GetKey(), kEventCommandOk)->GetStatus(), 0);

    // The start state lets the event in.
    auto transitionPage = TabCommand(*ada, 2, kTabCommandEdit, start);
    ASSERT_EQ(transitionPage->GetType(), kMsgTypeDispStateTransitionDlg);
    auto allowed = SendNew<CNBReqEditStateTransition>(*ada, [&](CNBReqEditStateTransition& r) {
        r.m_nStateId = start;
        r.m_nCommand = kTransitionCommandAddEvent;
        r.m_nAddEventId = check->GetKey();
    });
    ASSERT_EQ(allowed->GetStatus(), 0) << allowed->GetMessageText().GetText();
    auto& rows = static_cast<CNBReqDispStateTransitionDlgResp&>(*allowed).m_allowedEvents;
    // Positions count from 1, so 0 means the event isn't among the allowed ones.
    EXPECT_NE(rows.FindIndexByCText("Check [Active]"), 0);
    ASSERT_EQ(SendNew<CNBReqEditStateTransition>(*ada,
                                                 [&](CNBReqEditStateTransition& r) {
                                                     r.m_nStateId = start;
                                                     r.m_nCommand = kTransitionCommandOk;
                                                 })
                  ->GetStatus(),
              0);

    // Saving also ends the edit: the copy is gone and both locks are released. The pointers copy,
    // checked and check must not be used after this line.
    auto saved = End(*ada, true);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(ada->GetWorkflowEditObj(), nullptr);
    EXPECT_EQ(Cache().GetProjectAdminLockSessionID(), 0);
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockTypeWorkflow, nullptr));

    // What a fresh load of the project reads.
    m_manager.Remove(ada);
    // No session is left when the project is loaded again, so the checks below read what was
    // stored and nothing an open session still holds. TearDown then finds an empty list.
    m_sessions.clear();
    Reload();
    const CDefectWorkflow& stored = Cache().GetWorkflow();
    const CStateDefinition* storedState = stored.FindStateByName("Checked <twice>");
    ASSERT_NE(storedState, nullptr);
    const CEventDefinition* storedEvent = stored.GetEventList()->FindByName("Check");
    ASSERT_NE(storedEvent, nullptr);
    ASSERT_EQ(storedEvent->GetResultingStates().GetCount(), 1u);
    // Compared with the record number of the state found by name, not with checkedKey, which came
    // from the working copy before it was saved.
    EXPECT_EQ(storedEvent->GetResultingStates().GetValue(1), storedState->GetRecordID());
    EXPECT_TRUE(
        stored.IsEventAllowedInState(storedEvent->GetRecordID(), stored.GetDefaultStateID(), true));
    const CNBFieldDefinitionList& fields = Cache().GetFieldDefinitions();
    const CNBFieldDefinition* field = nullptr;
    // The project keeps the fields of different owners in one list, so the event's first field is
    // picked by both the owner's record number and field id 1.
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition* one = fields.GetDefinitionAt(i);
        if (one->GetEntityRID() == storedEvent->GetRecordID() && one->GetFieldID() == 1) {
            field = one;
        }
    }
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetShortName().GetText(), "Checked By");
    EXPECT_STREQ(field->GetFieldCode().GetText(), "Z_CHECKBY");
}

// Checks that view mode holds to the end: requests in between may be answered with 0, but even an
// end request that asks for saving leaves the stored workflow alone.
TEST_P(WebWorkflowTest, NotAloneThePagesAreViewOnlyAndTheEndCommitsNothing) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    LoggedOn(m_project.BobId(), 0x22);  // a second user in the project
    auto begun = SendNew<CNBReqBeginConfigWorkflow>(*ada);
    // The warning comes with status 0, so the message type is what tells it from a normal begin.
    ASSERT_EQ(begun->GetType(), kMsgTypeConfigWorkflowWarning);
    EXPECT_EQ(begun->GetStatus(), 0);
    EXPECT_STREQ(static_cast<CNBReqConfigWorkflowWarningResp&>(*begun).m_strWarning.GetText(),
                 "You cannot configure the workflow because other users are logged in to Nimbra "
                 "Pro.");
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), ada->GetSessionID());
    // The editor can still be opened after the warning, but in view mode and without the admin
    // lock.
    auto shown = SendNew<CNBReqDispConfigWorkflowDlg>(*ada);
    ASSERT_EQ(shown->GetType(), kMsgTypeDispConfigWorkflowDlg);
    EXPECT_EQ(static_cast<CNBReqDispConfigWorkflowDlgResp&>(*shown).m_nEditMode,
              kWorkflowEditModeViewOnly);

    // Taken before the attempt, so that the count after the end request shows whether a state
    // slipped into the stored workflow.
    const int32_t before = LiveStateCount();
    auto added = SendNew<CNBReqAddCommitEditStateDefinition>(
        *ada, [](CNBReqAddCommitEditStateDefinition& r) { r.m_strName = "Never stored"; });
    // The add request itself is answered without an error. That nothing was stored can only be
    // seen after the end request.
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    auto ended = End(*ada, true);
    EXPECT_EQ(ended->GetStatus(), 0);
    EXPECT_EQ(ada->GetWorkflowEditObj(), nullptr);
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockTypeWorkflow, nullptr));
    EXPECT_EQ(LiveStateCount(), before);
    EXPECT_EQ(Cache().GetWorkflow().FindStateByName("Never stored"), nullptr);
}

TEST_P(WebWorkflowTest, ANewEventDeletedWhileItsDialogIsOpenLeavesTheDialogNothing) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    CWebDefectWorkflowEditObj* copy = nullptr;
    CEventDefinition* passing = BeginWithNewEvent(*ada, "Passing", copy);
    ASSERT_NE(passing, nullptr);
    // Kept as a number because the deletion below frees the event, and passing can't be read
    // afterwards.
    const int32_t key = passing->GetKey();
    // The new event's dialog opened, then the event deleted under it: the
    // deletion frees it, so the dialog must not act on it afterwards.
    ASSERT_EQ(TabCommand(*ada, 1, kTabCommandEdit, key)->GetStatus(), 0);
    // Sent as confirmed, so the deletion is carried out at once instead of being asked about.
    ASSERT_EQ(TabCommand(*ada, 1, kTabCommandDelete, key, true)->GetStatus(), 0);
    EXPECT_EQ(copy->GetEventList()->FindByName("Passing"), nullptr);
    // With the edit slot empty, WebWfEvEventFor finds no event for the key, and the OK that
    // follows is refused instead of reaching freed memory.
    EXPECT_EQ(copy->GetEditedEvent(), nullptr);
    EXPECT_NE(EventAction(*ada, key, kEventCommandOk)->GetStatus(), 0);
    EXPECT_EQ(End(*ada, false)->GetStatus(), 0);
}

TEST_P(WebWorkflowTest, AnEventFieldCodeMustDifferFromTheStoredPrefixedOnes) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    CWebDefectWorkflowEditObj* copy = nullptr;
    CEventDefinition* check = BeginWithNewEvent(*ada, "Check", copy);
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(TabCommand(*ada, 1, kTabCommandEdit, check->GetKey())->GetStatus(), 0);
    // Saves one field page and returns just the status. The event stays open after each save, so
    // the calls can follow one another without opening the dialog again.
    const auto rename = [&](int16_t field, const char* name, const char* code) {
        return SendNew<CNBReqEventDefFieldEditAction>(
                   *ada,
                   [&](CNBReqEventDefFieldEditAction& r) {
                       r.m_nEventId = check->GetKey();
                       r.m_nFieldId = field;
                       r.m_bSave = true;
                       r.m_strFieldName = name;
                       r.m_strLongLabel = (std::string(name) + " in full").c_str();
                       r.m_strFieldCode = code;
                   })
            ->GetStatus();
    };
    // Must succeed, or there would be no stored code for the second field to clash with.
    ASSERT_EQ(rename(1, "Checker", "SAMECODE"), 0);
    // Stored as "Z_SAMECODE": the second field's same code is a clash.
    EXPECT_EQ(rename(2, "Checked", "SAMECODE"), 11);
    // The same name and label pass with another code, which shows that the code alone caused the
    // refusal. The refused attempt left the second field usable.
    EXPECT_EQ(rename(2, "Checked", "OTHERCODE"), 0);
    EXPECT_EQ(End(*ada, false)->GetStatus(), 0);
}

TEST_P(WebWorkflowTest, ATransitionTakesThreeHundredEighteenEventsAndNoMore) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    ASSERT_EQ(SendNew<CNBReqBeginConfigWorkflow>(*ada)->GetStatus(), 0);
    CWebDefectWorkflowEditObj* copy = ada->GetWorkflowEditObj();
    ASSERT_NE(copy, nullptr);
    const int32_t start = copy->GetDefaultStateID();
    CTransition* transition = copy->FindTransitionsFromState(start);
    ASSERT_NE(transition, nullptr);
    // Enough new events to fill the transition, and one more.
    const int32_t missing = 318 - static_cast<int32_t>(transition->GetAllowedEvents().GetCount());
    // Receives the events that fill the transition. The one kept out of it is remembered in last.
    CAdvDynamicArray ids(4);
    int32_t last = 0;
    // The loop runs one step past missing. With 3 events already allowed, missing is 315, so 316
    // events are made: 315 go into ids and the last one stays outside.
    for (int32_t i = 0; i <= missing; ++i) {
        const std::string name = "Step " + std::to_string(i);
        // Added straight to the copy's list, without a dialog for each event, since only their
        // number matters here.
        CEventDefinitionEditObj* event = copy->GetEventEditList()->AddEventFromValues(
            name.c_str(), "", true, 0, false, false, false, 1, 1, "", false);
        ASSERT_NE(event, nullptr);
        last = event->GetKey();
        if (i < missing) {
            ids.AddUnique(last);
        }
    }
    // The new ids join the events already allowed, which the count of 318 confirms before the
    // limit is tried.
    ASSERT_TRUE(copy->ChangeAllowedEvents(transition, ids, true));
    ASSERT_EQ(transition->GetAllowedEvents().GetCount(), 318u);

    auto refused = SendNew<CNBReqEditStateTransition>(*ada, [&](CNBReqEditStateTransition& r) {
        r.m_nStateId = start;
        r.m_nCommand = kTransitionCommandAddEvent;
        r.m_nAddEventId = last;
    });
    // The refusal comes as the transition page itself, carrying status 16 and a text, and the
    // transition keeps its 318 events.
    EXPECT_EQ(refused->GetType(), kMsgTypeDispStateTransitionDlg);
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "The maximum number of allowed events is 318.");
    EXPECT_EQ(transition->GetAllowedEvents().GetCount(), 318u);
    EXPECT_EQ(End(*ada, false)->GetStatus(), 0);
}

TEST_P(WebWorkflowTest, TheUploadedIconFileIsGoneAfterEveryAnswer) {
    auto ada = LoggedOn(m_project.AdaId(), 0x11);
    ASSERT_EQ(SendNew<CNBReqBeginConfigWorkflow>(*ada)->GetStatus(), 0);
    // Opens the dialog of a new event, so the uploads below name it by 0.
    ASSERT_EQ(TabCommand(*ada, 1, kTabCommandAdd, 0)->GetStatus(), 0);
    NBTempFolder folder;
    // One upload and the answer it must get: the name sent, the file's size, the event named, then
    // the expected status and text.
    struct SUpload {
        const char* name;
        size_t bytes;
        int32_t eventId;
        uint8_t status;
        const char* text;
    };
    // Only the first row succeeds. The others each break one rule: one byte over the limit of
    // 1048576, a name with nothing left after cleaning, and an event that isn't being edited.
    const SUpload uploads[] = {
        {"C:\\icons\\check.ico", 300, 0, 0, ""},
        {"big.ico", (size_t{1} << 20) + 1, 0, 16, "The icon file is too large."},
        {"..", 10, 0, 11, "Invalid parameters were passed for the transaction."},
        {"other.ico", 10, 4242, 12, "The event defintion was not found on the server."},
    };
    for (const SUpload& upload : uploads) {
        SCOPED_TRACE(upload.name);
        const std::string path = folder.Root() + "/received.dat";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the request opens it. Each row writes the same path anew.
        std::ofstream(path, std::ios::binary) << std::string(upload.bytes, 'i');
        CNBReqUploadEventDefWinIconFile request;
        request.m_nEventId = upload.eventId;
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(path.c_str()));
        request.GetTransfer().GetCaption() = upload.name;
        // The announced count matches the real size, so the large file breaks both size limits of
        // the handler at once.
        request.GetTransfer().SetByteCount(static_cast<int32_t>(upload.bytes));
        auto answer = Send(*ada, request);
        EXPECT_EQ(answer->GetStatus(), upload.status);
        EXPECT_STREQ(answer->GetMessageText().GetText(), upload.text);
        // The request is still alive here, so the file was removed by the handler and not when the
        // request was destroyed. This holds for refusals as well as for the accepted upload.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const CEventDefinitionEditObj* event = ada->GetWorkflowEditObj()->GetEditedEvent();
    ASSERT_NE(event, nullptr);
    // Checked after all the rows: the icon is still the one from the first, with the folder cut
    // from its name and its 300 bytes, so the refused uploads replaced nothing.
    EXPECT_STREQ(event->GetIcon().GetName().GetText(), "check.ico");
    EXPECT_EQ(event->GetIcon().GetSize(), 300);
    EXPECT_EQ(End(*ada, false)->GetStatus(), 0);
}

// Runs every test above once for each back end. Parameterised tests don't run until they are
// instantiated like this.
NB_BOTH_BACK_ENDS(WebWorkflowTest);

}  // namespace
}  // namespace nb_user_session_test
