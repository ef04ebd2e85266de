// The web gateway's workflow pages over loopback, through the real
// dispatcher of the servers make run starts: a table of every page request
// with its answer, each dialog opened, changed and cancelled (the snapshot
// comes back) or confirmed, and the road from the begin request to the
// committing end request, during which nobody else may log on and after
// which a fresh logon's copy holds what the pages did.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "messages/web/web_event_messages.h"
#include "messages/web/web_workflow_messages.h"
#include "model/workflow/web_workflow_edit.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_web_workflow_requests_test {

using namespace nb_record_road_client;

// Drives the web workflow pages of a loopback server and checks the status number, the answer's
// type and its content. PageOf builds a request, Page sends it and wants status 0, and Begin, Tab
// and ShowTab are thin layers over these two. Almost every step needs the session's editing copy
// that Begin opens, and the end request or the log off gives it up again. Single exchanges are
// rows of WebCases, run one by one through the parameterized suite, while the tests after them
// walk through several pages in one session.
constexpr int32_t kStatesList = 0;
constexpr int32_t kEventsList = 1;
constexpr int32_t kTransitionsList = 2;
constexpr int32_t kAssignRulesList = 3;
// The tests compare these texts character for character with EXPECT_STREQ, so each has to stay
// exactly as the server sends it, spelling included.
constexpr char kMissingCopyText[] = "The workflow editing object was unable to be retrieved";
constexpr char kEventNotFoundText[] = "The event defintion was not found on the server.";
constexpr char kNotFoundText[] =
    "The object that this action was requested on was not found on the server.";

// Null when the answer is of another type, which is how the tests tell one page from another. The
// pointer looks into the answer and owns nothing, so it dies with the unique_ptr that holds the
// answer.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// One exchange that must answer status 0; the answer (null, the failure
// noted, otherwise).
std::unique_ptr<CNBRequest> Page(CClient& client, CNBRequest& request, const char* step) {
    std::unique_ptr<CNBRequest> answer;
    // A refusal counts as a failure here, so tests that expect a status other than 0 call Send
    // directly. The failure is kept in the client, which is why the assertions print Failure() of
    // the client and not a text from this function.
    if (client.Send(request, answer) != 0 || answer == nullptr) {
        client.Fail(step, answer.get());
        return nullptr;
    }
    return answer;
}

// T has to be named at the call, because it cannot be deduced from a lambda passed as a
// std::function. Once T is given, the lambda converts by itself.
template <class T>
std::unique_ptr<CNBRequest> PageOf(CClient& client, const char* step,
                                   const std::function<void(T&)>& fill = {}) {
    T request;
    // Calling an empty std::function throws, and fill is empty whenever the caller sends the
    // request with its default members.
    if (fill) {
        fill(request);
    }
    return Page(client, request, step);
}

// Has to come before the other workflow requests of a session, which otherwise find no copy and
// answer 12. Callers may drop the result, since a failure stays noted in the client.
std::unique_ptr<CNBRequest> Begin(CClient& client) {
    return PageOf<CNBReqBeginConfigWorkflow>(client, "begin the workflow");
}

// Only builds the request, so a table row can hand it over to be sent later, and a test can send
// it itself when it expects a warning or a refusal. The list numbers are the same ones ShowTab
// uses for its tabs. A delete with confirmed left false may answer with a warning instead of
// deleting.
std::unique_ptr<CNBReqCfgWfTabPageAction> TabAction(int32_t list, int32_t command, int32_t item,
                                                    bool confirmed = false) {
    auto action = std::make_unique<CNBReqCfgWfTabPageAction>();
    action->m_nCommandTabPage = list;
    action->m_nCommand = command;
    action->m_nObjectId = item;
    action->m_bConfirmed = confirmed;
    return action;
}

// The request is a temporary that lives until the end of the whole expression, so Page can take it
// by reference.
std::unique_ptr<CNBRequest> Tab(CClient& client, int32_t list, int32_t command, int32_t item) {
    return Page(client, *TabAction(list, command, item), "tab command");
}

// Builds the post of an event page without sending it. Id 0 addresses the event just added and not
// yet confirmed; without such an event, id 0 is answered with 12. The values are pairs of form key
// and text, and an empty list posts no form fields.
std::unique_ptr<CNBReqEventDefinitionEditAction> EventAction(
    int32_t eventId, int32_t command, const std::vector<std::pair<int32_t, std::string>>& values) {
    auto action = std::make_unique<CNBReqEventDefinitionEditAction>();
    action->m_nEventId = eventId;
    action->m_nCommand = command;
    for (const auto& [key, text] : values) {
        action->m_values.InsertItem(-1, key, text.c_str());
    }
    return action;
}

// The main page on the tab; null with the failure noted.
CNBReqDispConfigWorkflowDlgResp* ShowTab(CClient& client, int32_t tab,
                                         std::unique_ptr<CNBRequest>& answer) {
    // The page returned points into the caller's answer. Passing the same answer to a second
    // ShowTab destroys the first page, so ids and texts needed later must be copied out before
    // that.
    answer = PageOf<CNBReqDispConfigWorkflowDlg>(client, "show a tab",
                                                 [tab](CNBReqDispConfigWorkflowDlg& show) {
                                                     show.m_bChangeTab = true;
                                                     show.m_nTabPage = tab;
                                                 });
    auto* page = answer != nullptr ? As<CNBReqDispConfigWorkflowDlgResp>(*answer) : nullptr;
    // A null answer was already noted by Page, so only an answer of the wrong type is noted here.
    if (answer != nullptr && page == nullptr) {
        client.Fail("main page", answer.get());
    }
    return page;
}

// Rows count from 1, so a selection of 0 or less means that no row is selected and gives id 0
// without asking for a row.
int32_t SelectedId(const CNBDropdownData& rows) {
    return rows.GetSelection() > 0 ? rows.GetItemId(rows.GetSelection()) : 0;
}

// The start state, as the transitions tab selects it.
int32_t DefaultStateId(CClient& client) {
    // This sends a request of its own that asks for the transitions tab, so a test that needs
    // another tab's lists has to show that tab afterwards. The page lives in the local answer, and
    // only the id leaves the function. Without a begun copy the result is 0.
    std::unique_ptr<CNBRequest> answer;
    CNBReqDispConfigWorkflowDlgResp* page = ShowTab(client, kTransitionsList, answer);
    return page != nullptr ? SelectedId(page->m_states) : 0;
}

// The id of the first row whose text holds the part; 0 when none does.
int32_t RowId(const CNBDropdownData& rows, const std::string& part) {
    // Rows run from 1 up to and including the count. The match is on a part of the text, so
    // callers pass names made unique, or enough of the surrounding text to fit just one row.
    for (int32_t i = 1; i <= rows.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        rows.GetItem(i, &id, &text);
        if (std::string(text.GetText()).find(part) != std::string::npos) {
            return id;
        }
    }
    return 0;
}

// An id that is not in the list gives an empty string, the same result as a row without text.
std::string RowText(const CNBDropdownData& rows, int32_t id) {
    CNBString text;
    return rows.GetTextForId(id, text) ? text.GetText() : "";
}

// One folder for the whole test process, made on first use and kept until the program exits. A
// file written while a request is being built is therefore still there when the request is sent.
NBTempFolder& Files() {
    static NBTempFolder folder;
    return folder;
}

// A file of the size under the folder; its path.
std::string FileOf(const std::string& name, size_t bytes) {
    const std::string path = Files().Root() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Writing the same name again replaces the earlier content.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'i');
    return path;
}

// The file on disk is always icon.dat, and the name under test travels only as the caption. Names
// with folders, backslashes or dots can thus be sent without the local file system having to
// accept them.
std::unique_ptr<CNBRequest> IconUpload(int32_t eventId, const std::string& displayName,
                                       size_t bytes) {
    auto upload = std::make_unique<CNBReqUploadEventDefWinIconFile>();
    upload->m_nEventId = eventId;
    upload->GetTransfer().SetPath(FileOf("icon.dat", bytes).c_str());
    upload->GetTransfer().GetCaption() = displayName.c_str();
    upload->GetTransfer().SetDoNotCompress(true);
    return upload;
}

// A new event being edited in a begun copy.
void BeginNewEvent(CClient& client) {
    // The copy has to exist before the event can be added to it. Afterwards the new event is the
    // one being edited and answers to id 0. Any other id, such as 4242 in the table, is refused as
    // not found.
    Begin(client);
    Tab(client, kEventsList, kTabCommandAdd, 0);
}

// The request number serves the coverage test alone. Nothing compares it with the request the row
// really sends, so a new row must be given the right number by hand.
struct SWebCase {
    int16_t request;
    SRequestCase c;
};

// Each row holds the request number, the test's name, the expected answer type, a function that
// prepares the session and returns the request under test, the expected status and a check of the
// answer. Preparing steps such as Begin are sent inside that function. An empty pair of braces in
// the last place means the row has no check of its own. A refusal usually carries the type of the
// request itself, though the icon upload is refused with the type of the event page.
std::vector<SWebCase> WebCases() {
    return {
        {221,
         {"BeginAloneShowsTheMainPageInEditMode", kMsgTypeDispConfigWorkflowDlg,
          [](CClient&) { return Make<CNBReqBeginConfigWorkflow>(); }, 0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispConfigWorkflowDlgResp>(answer);
              // An ASSERT leaves only the lambda it stands in, and it compiles there because the
              // lambda returns void. It keeps the lines below from reading through a null page.
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_nEditMode, kWorkflowEditModeChange);
              EXPECT_GT(page->m_states.GetCount(), 0);
          }}},
        {222,
         {"EndWithoutCommitEndsTheEditing", kMsgTypeEndConfigWorkflow,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqEndConfigWorkflow>();
          },
          0,
          [](CNBRequest&, CClient& c) {
              // Status 0 alone would not show that the copy is gone, so another page is asked for,
              // and it must fail with 12 and the text for a missing copy.
              CNBReqDispConfigWorkflowDlg show;
              std::unique_ptr<CNBRequest> answer;
              EXPECT_EQ(c.Send(show, answer), 12);
              ASSERT_NE(answer, nullptr);
              EXPECT_STREQ(As<CNBRequestResponse>(*answer)->GetMessageText().GetText(),
                           kMissingCopyText);
          }}},
        {222,
         {"EndWithoutBeginFindsNoCopy", kMsgTypeEndConfigWorkflow,
          [](CClient&) { return Make<CNBReqEndConfigWorkflow>(); }, 12,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           kMissingCopyText);
          }}},
        {223,
         {"DisplayMovesToTheEventsTab", kMsgTypeDispConfigWorkflowDlg,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqDispConfigWorkflowDlg>([](CNBReqDispConfigWorkflowDlg& r) {
                  r.m_bChangeTab = true;
                  r.m_nTabPage = kEventsList;
              });
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispConfigWorkflowDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_nTabPage, kEventsList);
              EXPECT_GT(page->m_events.GetCount(), 0);
              EXPECT_EQ(page->m_states.GetCount(), 0) << "only the tab's lists";
          }}},
        {225,
         {"EvaluateAnswersTheCheck", kMsgTypeEvaluateWorkflowEditObj,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqEvaluateWorkflowEditObj>();
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* check = As<CNBReqEvaluateWorkflowEditObjResp>(answer);
              ASSERT_NE(check, nullptr);
              EXPECT_FALSE(check->m_strText.IsEmpty());
              // Searches for the two characters together, so the check fails on a CR LF pair but
              // would let a single line feed pass.
              EXPECT_EQ(std::string(check->m_strText.GetText()).find("\r\n"), std::string::npos);
          }}},
        {226,
         {"TransitionsRefreshIsAPlainAnswer",
          kMsgTypeCfgWfTabPageAction,
          [](CClient& c) {
              // Refresh on this tab answers with the action's own type and no page, unlike the
              // edit command on the same tab, which opens the transition page.
              Begin(c);
              return TabAction(kTransitionsList, kTabCommandRefresh, 0);
          },
          0,
          {}}},
        {226,
         {"AssignRulesOtherCommandIsUnhandled", kMsgTypeCfgWfTabPageAction,
          [](CClient& c) {
              // A command that exists but has no meaning on this tab answers 16. The dialogs' own
              // empty commands, tried in a later test, answer 15.
              Begin(c);
              return TabAction(kAssignRulesList, kTabCommandDelete, 0);
          },
          16,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           "Unhandled Request!.");
          }}},
        {226,
         {"DeleteOfAMissingStateIsNotFound", kMsgTypeCfgWfTabPageAction,
          [](CClient& c) {
              Begin(c);
              return TabAction(kStatesList, kTabCommandDelete, 987654);
          },
          12,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           kNotFoundText);
          }}},
        {226,
         {"AddStateOpensANewStatePage", kMsgTypeGetStateDefinitionEditObj,
          [](CClient& c) {
              Begin(c);
              return TabAction(kStatesList, kTabCommandAdd, 0);
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqGetStateDefinitionEditObjResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_nPageMode, kWorkflowPageModeNew);
              ASSERT_TRUE(page->m_state.IsHeld());
              // The begun copy already holds states, so the order offered for a new one lies
              // behind the first.
              EXPECT_GT(page->m_state->GetOrder(), 1);
          }}},
        {226,
         {"TransitionEditOpensTheTransitionPage", kMsgTypeDispStateTransitionDlg,
          [](CClient& c) {
              Begin(c);
              // DefaultStateId sends a request too, so it must run after Begin. Before it, the id
              // would be 0 and the edit would have no state to open.
              return TabAction(kTransitionsList, kTabCommandEdit, DefaultStateId(c));
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispStateTransitionDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_FALSE(page->m_strStateName.IsEmpty());
              // How the events divide between the two lists depends on the start state, and either
              // list may be empty, so only their sum is checked.
              EXPECT_GT(page->m_allowedEvents.GetCount() + page->m_otherEvents.GetCount(), 0);
          }}},
        {226,
         {"AssignRulesEditOpensTheRulesPage",
          kMsgTypeDispWorkflowAssignRulesDlg,
          [](CClient& c) {
              Begin(c);
              return TabAction(kAssignRulesList, kTabCommandEdit, DefaultStateId(c));
          },
          0,
          {}}},
        {226,
         {"EventAddOpensANewEventPage", kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              Begin(c);
              return TabAction(kEventsList, kTabCommandAdd, 0);
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispEventDefinitionDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_nPageMode, kWorkflowPageModeNew);
              EXPECT_TRUE(page->m_bNewEvent);
          }}},
        {228,
         {"AddStateShowsItEncodedOnTheMainPage", kMsgTypeDispConfigWorkflowDlg,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqAddCommitEditStateDefinition>(
                  [](CNBReqAddCommitEditStateDefinition& r) {
                      r.m_strName = "Table <state> & co";
                      // A high order puts the new state at the end of the list, where the check
                      // reads the row numbered GetCount().
                      r.m_nOrder = 999;
                  });
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispConfigWorkflowDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              CNBString last;
              ASSERT_TRUE(page->m_states.GetItem(page->m_states.GetCount(), nullptr, &last));
              // The angle brackets come back encoded while the ampersand stays as typed: Table
              // <state> & co becomes Table &lt;state&gt; & co. The brackets around the searched
              // text tie the match to the whole name within the row, not just a part of it.
              EXPECT_NE(std::string(last.GetText()).find("] Table &lt;state&gt; & co ["),
                        std::string::npos)
                  << last.GetText();
          }}},
        {228,
         {"CommitOfAMissingStateIsNotFound",
          kMsgTypeAddCommitEditStateDefinition,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqAddCommitEditStateDefinition>(
                  [](CNBReqAddCommitEditStateDefinition& r) {
                      // A blank name is refused with 11, so a name is given here to make the
                      // missing state the only reason for a refusal.
                      r.m_strName = "Nowhere";
                      r.m_nStateId = 987654;
                  });
          },
          12,
          {}}},
        {229,
         {"MissingTransitionIsNotFound",
          kMsgTypeEditStateTransition,
          [](CClient& c) {
              Begin(c);
              return Make<CNBReqEditStateTransition>([](CNBReqEditStateTransition& r) {
                  r.m_nStateId = 987654;
                  r.m_nCommand = kTransitionCommandOk;
              });
          },
          12,
          {}}},
        {229,
         {"TransitionOkReturnsToTheMainPage",
          kMsgTypeDispConfigWorkflowDlg,
          [](CClient& c) {
              Begin(c);
              const int32_t state = DefaultStateId(c);
              // OK is sent straight after Begin, without opening the transition page first. A
              // begun copy and an existing state are enough for it.
              return Make<CNBReqEditStateTransition>([state](CNBReqEditStateTransition& r) {
                  r.m_nStateId = state;
                  r.m_nCommand = kTransitionCommandOk;
              });
          },
          0,
          {}}},
        {232,
         {"AssignRulesOkReturnsToTheMainPage",
          kMsgTypeDispConfigWorkflowDlg,
          [](CClient& c) {
              Begin(c);
              const int32_t state = DefaultStateId(c);
              return Make<CNBReqEditWorkflowAssignRules>([state](CNBReqEditWorkflowAssignRules& r) {
                  r.m_nStateId = state;
                  r.m_nCommand = kAssignRulesCommandOk;
              });
          },
          0,
          {}}},
        {234,
         {"EventActionWithoutAnEditedEventIsNotFound", kMsgTypeEventDefinitionEditAction,
          [](CClient& c) {
              // The copy is begun but no event was added, so id 0 matches nothing. The next row
              // adds an event first, and the same command then succeeds.
              Begin(c);
              return EventAction(0, kEventCommandApply, {});
          },
          12,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           kEventNotFoundText);
          }}},
        {234,
         {"ApplyOnANewEventAnswersPlainly",
          kMsgTypeEventDefinitionEditAction,
          [](CClient& c) {
              BeginNewEvent(c);
              return EventAction(0, kEventCommandApply, {{kWebFormKeyName, "Table event"}});
          },
          0,
          {}}},
        {236,
         {"IconOfAnEventNotEditedIsNotFound", kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              BeginNewEvent(c);
              // The event being edited has id 0. An upload for another id is refused even though
              // an event page is open.
              return IconUpload(4242, "check.ico", 100);
          },
          12,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           kEventNotFoundText);
          }}},
        {236,
         {"IconShowsOnTheIconTabByItsLastNamePart", kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              BeginNewEvent(c);
              // The upload answers with the event page on its current tab, so the icon tab is
              // chosen first. Otherwise the check of m_nTab would not find kEventTabIcon.
              auto toIconTab = EventAction(0, kEventCommandApplyAndRedisplay, {});
              toIconTab->m_bChangeTab = true;
              toIconTab->m_nNewTab = kEventTabIcon;
              Page(c, *toIconTab, "icon tab");
              // The doubled backslashes are single ones in the name sent. Of the whole path, with
              // its parent folder step, only the part after the last separator may show:
              // check.ico.
              return IconUpload(0, "C:\\Users\\someone\\..\\check.ico", 300);
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispEventDefinitionDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_nTab, kEventTabIcon);
              EXPECT_EQ(RowText(page->m_windowsIcon, kEventIconItemId), "check.ico");
          }}},
        {236,
         {"IconOverOneMebibyteIsRefused", kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              BeginNewEvent(c);
              // 1 << 20 is 1048576, so the file has 1048577 bytes, the smallest size over one
              // mebibyte. A file of exactly one mebibyte is not tried.
              return IconUpload(0, "big.ico", (size_t{1} << 20) + 1);
          },
          16,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           "The icon file is too large.");
          }}},
        {236,
         {"IconNamedOnlyByDotsIsRefused",
          kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              BeginNewEvent(c);
              // The last part of this name is just two dots, which leaves no usable file name. The
              // refusal is 11, unlike the 16 for a file that is too large.
              return IconUpload(0, "icons/..", 10);
          },
          11,
          {}}},
        {238,
         {"FieldPageWithoutCommitShowsTheEventPage",
          kMsgTypeDispEventDefinitionDlg,
          [](CClient& c) {
              BeginNewEvent(c);
              // m_bSave keeps its default here, and the answer is the event page. The two rows
              // that follow set it, and their refusals carry the type of the field request
              // instead.
              return Make<CNBReqEventDefFieldEditAction>(
                  [](CNBReqEventDefFieldEditAction& r) { r.m_nFieldId = 1; });
          },
          0,
          {}}},
        {238,
         {"FieldOfAnEventNotEditedIsNotFound", kMsgTypeEventDefFieldEditAction,
          [](CClient& c) {
              BeginNewEvent(c);
              return Make<CNBReqEventDefFieldEditAction>([](CNBReqEventDefFieldEditAction& r) {
                  r.m_nEventId = 4242;
                  r.m_nFieldId = 1;
                  r.m_bSave = true;
              });
          },
          12,
          [](CNBRequest& answer, CClient&) {
              EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                           kEventNotFoundText);
          }}},
        {238,
         {"FieldCodeWithAPercentIsRefused",
          kMsgTypeEventDefFieldEditAction,
          [](CClient& c) {
              BeginNewEvent(c);
              return Make<CNBReqEventDefFieldEditAction>([](CNBReqEventDefFieldEditAction& r) {
                  r.m_nFieldId = 1;
                  r.m_bSave = true;
                  r.m_strFieldName = "Name";
                  r.m_strLongLabel = "Long name";
                  // The name and label are filled in so that the code is the only value left to
                  // refuse. The road test finds a stored code shown between percent signs, as in
                  // %Z_ROADBY%, where a percent inside the code could not be told from the closing
                  // one.
                  r.m_strFieldCode = "A%B";
              });
          },
          11,
          {}}},
        {265,
         {"ResetWithoutIssuesKeepsTheStartState", kMsgTypeDispConfigWorkflowDlg,
          [](CClient& c) {
              Begin(c);
              std::unique_ptr<CNBRequest> shown;
              // The main page fills only the lists of its current tab. The states tab is shown
              // first so that the page answering the reset carries the states to be counted.
              ShowTab(c, kStatesList, shown);
              return Make<CNBReqWebResetWorkflowEditObj>();
          },
          0,
          [](CNBRequest& answer, CClient&) {
              auto* page = As<CNBReqDispConfigWorkflowDlgResp>(answer);
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(page->m_states.GetCount(), 1);
          }}},
    };
}

std::vector<SRequestCase> Cases() {
    std::vector<SRequestCase> cases;
    // The loop keeps the temporary vector alive to its end, so the cases can be moved out of it by
    // reference. The request numbers are left behind.
    for (SWebCase& web : WebCases()) {
        cases.push_back(std::move(web.c));
    }
    return cases;
}

// Joins the session suite with one table row per test. The row arrives through GetParam(), so the
// class needs no members.
class WebWorkflowRequestTable : public NBSessionSuite,
                                public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(WebWorkflowRequestTable, AnswersWithTheStatusAndPageOfTheRequest) {
    RunRequestCase(GetParam());
}

// GoogleTest calls Cases() while it registers the tests, before any of them runs. Building the
// table must therefore not talk to a server; the lambdas in the rows do that later, when their own
// test runs.
INSTANTIATE_TEST_SUITE_P(Requests, WebWorkflowRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             // The row's name becomes the end of the test's name. GoogleTest
                             // accepts only letters, digits and underscores there and stops on a
                             // duplicate, so each row needs a plain name of its own.
                             return std::string(info.param.m_pName);
                         });

// The table leaves out none of the web workflow's requests.
TEST(WebWorkflowRequestTableCoverage, SendsEveryRequestOfTheWebWorkflow) {
    // Sends nothing and only collects the number of each row; repeated numbers such as 226 fold
    // into one. The comparison works both ways: a number without a row fails, and so does a row
    // whose number is not in the list below.
    std::set<int16_t> sent;
    for (const SWebCase& web : WebCases()) {
        sent.insert(web.request);
    }
    EXPECT_EQ(sent,
              (std::set<int16_t>{221, 222, 223, 225, 226, 228, 229, 232, 234, 236, 238, 265}));
}

// ------------------------------------------------------------ sequences

class WebWorkflowRoadTest : public NBSessionSuite {};

// A command a page does not know answers 15 and changes nothing.
TEST_F(WebWorkflowRoadTest, UnknownPageCommandsAnswerFifteen) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ASSERT_NE(Begin(*admin), nullptr) << admin->Failure();
    const int32_t start = DefaultStateId(*admin);
    // Both requests name the existing start state, so the lookup of the state succeeds and the
    // empty command is what gets answered.
    CNBReqEditStateTransition transition;
    transition.m_nStateId = start;
    transition.m_nCommand = kTransitionCommandNone;
    CNBReqEditWorkflowAssignRules rules;
    rules.m_nStateId = start;
    rules.m_nCommand = kAssignRulesCommandNone;
    // An event has to be open, or the event request would end with 12 for a missing event before
    // its command mattered.
    Tab(*admin, kEventsList, kTabCommandAdd, 0);
    std::unique_ptr<CNBReqEventDefinitionEditAction> event = EventAction(0, kEventCommandNone, {});
    // The three requests have different types, so the list is spelled out as pointers to their
    // common base. It owns none of them; they live in the variables above until the test ends.
    for (CNBRequest* request :
         std::initializer_list<CNBRequest*>{&transition, &rules, event.get()}) {
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(admin->Send(*request, answer), 15) << request->GetType();
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetType(), request->GetType());
    }
    EXPECT_NE(PageOf<CNBReqEndConfigWorkflow>(*admin, "end"), nullptr) << admin->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

// Walks through four pages in one begun copy. Changes are made, cancelled or refused, and the page
// or list is then fetched again, so each comparison uses what the server holds and not what was
// posted. The end request at the bottom does not ask for a save.
TEST_F(WebWorkflowRoadTest, EachDialogCancelRestoresItsItemAndOkKeepsIt) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ASSERT_NE(Begin(*admin), nullptr) << admin->Failure();
    const int32_t start = DefaultStateId(*admin);
    ASSERT_NE(start, 0) << admin->Failure();

    // The transition page: an event added, cancelled, then added and kept.
    std::unique_ptr<CNBRequest> answer = Tab(*admin, kTransitionsList, kTabCommandEdit, start);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    auto* transition = As<CNBReqDispStateTransitionDlgResp>(*answer);
    ASSERT_NE(transition, nullptr);
    ASSERT_GT(transition->m_otherEvents.GetCount(), 0) << "an event the start state lacks";
    // Copied out now, because the page it comes from is destroyed when answer is assigned again a
    // few lines down.
    const int32_t joining = transition->m_otherEvents.GetItemId(1);
    auto editTransition = [&](int32_t command, int32_t add) {
        return PageOf<CNBReqEditStateTransition>(*admin, "transition command",
                                                 [&](CNBReqEditStateTransition& r) {
                                                     r.m_nStateId = start;
                                                     r.m_nCommand = command;
                                                     r.m_nAddEventId = add;
                                                 });
    };
    answer = editTransition(kTransitionCommandAddEvent, joining);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    // FindIndexById counts from 1 and gives 0 for an id that is not in the list. Not 0 therefore
    // means the event is allowed, and 0 means it is not.
    EXPECT_NE(As<CNBReqDispStateTransitionDlgResp>(*answer)->m_allowedEvents.FindIndexById(joining),
              0);
    answer = editTransition(kTransitionCommandCancel, 0);
    ASSERT_NE(As<CNBReqDispConfigWorkflowDlgResp>(*answer), nullptr);
    answer = Tab(*admin, kTransitionsList, kTabCommandEdit, start);
    EXPECT_EQ(As<CNBReqDispStateTransitionDlgResp>(*answer)->m_allowedEvents.FindIndexById(joining),
              0);
    // The cancel took the event out again, so it is added a second time before OK. The page opened
    // afterwards only to look is closed with OK as well, which keeps the event.
    editTransition(kTransitionCommandAddEvent, joining);
    editTransition(kTransitionCommandOk, 0);
    answer = Tab(*admin, kTransitionsList, kTabCommandEdit, start);
    EXPECT_NE(As<CNBReqDispStateTransitionDlgResp>(*answer)->m_allowedEvents.FindIndexById(joining),
              0);
    editTransition(kTransitionCommandOk, 0);

    // The assignment rules: changed, cancelled back; an invalid pair refused on OK.
    answer = Tab(*admin, kAssignRulesList, kTabCommandEdit, start);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    auto* rules = As<CNBReqDispWorkflowAssignRulesDlgResp>(*answer);
    ASSERT_NE(rules, nullptr);
    // Both values are saved before the first change. They are what the page must show again after
    // the cancel, and the page itself is gone once answer is assigned anew.
    const bool onlyAssigned = rules->m_bOnlyAssignedUsers;
    const int16_t rule = rules->m_nAssignmentRule;
    // Uses Send and returns the status beside the answer, because one of the calls expects a
    // refusal, which Page would note as a failure of the client.
    auto editRules = [&](int32_t command, bool only, int16_t multi) {
        auto request = std::make_unique<CNBReqEditWorkflowAssignRules>();
        request->m_nStateId = start;
        request->m_nCommand = command;
        request->m_bOnlyAssignedUsers = only;
        request->m_nAssignmentRule = multi;
        std::unique_ptr<CNBRequest> got;
        const int32_t status = admin->Send(*request, got);
        return std::make_pair(status, std::move(got));
    };
    // The move command also takes over the two settings posted with it, and it answers with the
    // rules page still open, so the changed values can be read back at once.
    auto [upStatus, up] = editRules(kAssignRulesCommandUp, true, kMultiAssignTopPriority);
    ASSERT_EQ(upStatus, 0);
    EXPECT_TRUE(As<CNBReqDispWorkflowAssignRulesDlgResp>(*up)->m_bOnlyAssignedUsers);
    EXPECT_EQ(As<CNBReqDispWorkflowAssignRulesDlgResp>(*up)->m_nAssignmentRule,
              kMultiAssignTopPriority);
    // The cancel posts the changed values once more, yet the reopened page must show the original
    // ones. Values sent along with a cancel do not count.
    EXPECT_EQ(editRules(kAssignRulesCommandCancel, true, kMultiAssignTopPriority).first, 0);
    answer = Tab(*admin, kAssignRulesList, kTabCommandEdit, start);
    rules = As<CNBReqDispWorkflowAssignRulesDlgResp>(*answer);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->m_bOnlyAssignedUsers, onlyAssigned);
    EXPECT_EQ(rules->m_nAssignmentRule, rule);
    // This pair is refused: not limited to assigned users, but waiting for all of them.
    auto [okStatus, refused] = editRules(kAssignRulesCommandOk, false, kMultiAssignWaitForAll);
    EXPECT_EQ(okStatus, 11);
    const std::string refusal = As<CNBRequestResponse>(*refused)->GetMessageText().GetText();
    // The marker must have been replaced before the text reaches the page; finding it in raw form
    // means the replacement was skipped.
    EXPECT_EQ(refusal.find("%DFLS_L%"), std::string::npos) << refusal;
    // A refused OK leaves the page open, so a cancel still answers 0 and clears the way for the
    // next page.
    EXPECT_EQ(editRules(kAssignRulesCommandCancel, false, kMultiAssignWaitForAll).first, 0);

    // An event renamed on its page, then cancelled: its name comes back.
    std::unique_ptr<CNBRequest> tabAnswer;
    CNBReqDispConfigWorkflowDlgResp* events = ShowTab(*admin, kEventsList, tabAnswer);
    ASSERT_NE(events, nullptr) << admin->Failure();
    // The list lives in tabAnswer, separate from answer, and the id is copied in any case, so the
    // exchanges below cannot disturb it.
    const int32_t eventId = events->m_events.GetItemId(1);
    answer = Tab(*admin, kEventsList, kTabCommandEdit, eventId);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    const std::string name = As<CNBReqDispEventDefinitionDlgResp>(*answer)->m_strName.GetText();
    ASSERT_NE(
        Page(*admin, *EventAction(eventId, kEventCommandApply, {{kWebFormKeyName, "Renamed"}}),
             "rename"),
        nullptr)
        << admin->Failure();
    // Apply answers without a page, so the name has to be asked for separately. This request posts
    // no values, and the new name can only come from the session's copy.
    answer = Page(*admin, *EventAction(eventId, kEventCommandRedisplay, {}), "redisplay");
    EXPECT_STREQ(As<CNBReqDispEventDefinitionDlgResp>(*answer)->m_strName.GetText(), "Renamed");
    answer = Page(*admin, *EventAction(eventId, kEventCommandCancel, {}), "cancel");
    ASSERT_NE(As<CNBReqDispConfigWorkflowDlgResp>(*answer), nullptr);
    answer = Tab(*admin, kEventsList, kTabCommandEdit, eventId);
    EXPECT_EQ(As<CNBReqDispEventDefinitionDlgResp>(*answer)->m_strName.GetText(), name);
    Page(*admin, *EventAction(eventId, kEventCommandCancel, {}), "cancel again");

    // A state page refused on OK keeps the state as it was.
    CNBReqDispConfigWorkflowDlgResp* states = ShowTab(*admin, kStatesList, tabAnswer);
    ASSERT_NE(states, nullptr);
    ASSERT_GE(states->m_states.GetCount(), 2);
    const int32_t second = states->m_states.GetItemId(2);
    // Kept as a string because the next ShowTab replaces tabAnswer and with it the list this row
    // was read from.
    const std::string before = RowText(states->m_states, second);
    answer = Tab(*admin, kStatesList, kTabCommandEdit, second);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    const auto* statePage = As<CNBReqGetStateDefinitionEditObjResp>(*answer);
    ASSERT_NE(statePage, nullptr);
    ASSERT_TRUE(statePage->m_state.IsHeld());
    // Only the name is left out; the id and the order are filled in. The same row text afterwards
    // shows that the refused post left the row as it was.
    CNBReqAddCommitEditStateDefinition blank;
    blank.m_nStateId = second;
    blank.m_nOrder = 1;
    std::unique_ptr<CNBRequest> refusedState;
    EXPECT_EQ(admin->Send(blank, refusedState), 11) << "a state needs a name";
    states = ShowTab(*admin, kStatesList, tabAnswer);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(RowText(states->m_states, second), before);

    EXPECT_NE(PageOf<CNBReqEndConfigWorkflow>(*admin, "end"), nullptr) << admin->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

// Builds a state, an event leading to it, a renamed field and a transition in one session, saves
// them, and looks for each of them in a new session. Names are made unique so that they can be
// found again by text.
TEST_F(WebWorkflowRoadTest, TheRoadSavesWhatThePagesDidWhileNobodyElseLogsOn) {
    const std::string stateName = Unique("Road <state> ");
    const std::string eventName = Unique("Road event ");
    const std::string other = Unique("road-user-");
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // The second user is added before the editing begins. The successful logon with the same
    // password after the save shows that the refusals in between come from the editing and not
    // from a wrong account.
    ASSERT_TRUE(admin->AddUserLikeMe(other, "pass-" + other)) << admin->Failure();
    std::unique_ptr<CNBRequest> answer = Begin(*admin);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    ASSERT_EQ(As<CNBReqDispConfigWorkflowDlgResp>(*answer)->m_nEditMode, kWorkflowEditModeChange);
    // LogOn hands back a client even when the server refuses it, so the refusal is read from
    // Failed() and not from a null pointer.
    EXPECT_TRUE(LogOn(other, "pass-" + other)->Failed()) << "the session alone holds the project";
    const int32_t start = DefaultStateId(*admin);

    // 226 and 228: a new state.
    ASSERT_NE(Tab(*admin, kStatesList, kTabCommandAdd, 0), nullptr) << admin->Failure();
    answer = PageOf<CNBReqAddCommitEditStateDefinition>(
        *admin, "add a state",
        [&](CNBReqAddCommitEditStateDefinition& r) { r.m_strName = stateName.c_str(); });
    ASSERT_NE(answer, nullptr) << admin->Failure();
    // The rows carry encoded names, so the search text is encoded the same way. The <state> in the
    // name would otherwise never match its &lt;state&gt; in the list.
    CNBString encoded(stateName.c_str());
    encoded.EncodeHtmlChars();
    const int32_t stateId =
        RowId(As<CNBReqDispConfigWorkflowDlgResp>(*answer)->m_states, encoded.GetText());
    // Before the save only an id other than 0 is required. A positive id is demanded later, once
    // the state has been stored.
    ASSERT_NE(stateId, 0);

    // 226 and 234: a new event leading there; a state outside the workflow is refused.
    ASSERT_NE(Tab(*admin, kEventsList, kTabCommandAdd, 0), nullptr) << admin->Failure();
    // The resulting states travel as one text of ids separated by commas. The unknown id is
    // dropped while the request as a whole still answers 0; the stored event is later checked to
    // lead to exactly one state.
    answer = Page(*admin,
                  *EventAction(0, kEventCommandOk,
                               {{kWebFormKeyName, eventName},
                                {kWebFormKeyResultingStates, std::to_string(stateId) + ",987654"}}),
                  "add the event");
    ASSERT_NE(answer, nullptr) << admin->Failure();
    std::unique_ptr<CNBRequest> tabAnswer;
    CNBReqDispConfigWorkflowDlgResp* events = ShowTab(*admin, kEventsList, tabAnswer);
    ASSERT_NE(events, nullptr);
    const int32_t eventId = RowId(events->m_events, eventName);
    ASSERT_NE(eventId, 0);

    // 234 and 238: its first field renamed.
    ASSERT_NE(Tab(*admin, kEventsList, kTabCommandEdit, eventId), nullptr) << admin->Failure();
    auto openField = EventAction(eventId, kEventCommandOpenField, {});
    openField->m_nSelectedFieldId = 1;
    // The open command carries no form values, so it is told not to apply any.
    openField->m_bApply = false;
    answer = Page(*admin, *openField, "open the field");
    ASSERT_NE(answer, nullptr) << admin->Failure();
    ASSERT_NE(As<CNBReqDispEventDefFieldEditDlgResp>(*answer), nullptr);
    answer = PageOf<CNBReqEventDefFieldEditAction>(*admin, "rename the field",
                                                   [&](CNBReqEventDefFieldEditAction& r) {
                                                       r.m_nEventId = eventId;
                                                       r.m_nFieldId = 1;
                                                       r.m_bSave = true;
                                                       r.m_strFieldName = "Road By";
                                                       r.m_strLongLabel = "Road By Whom";
                                                       r.m_strFieldCode = "ROADBY";
                                                   });
    ASSERT_NE(answer, nullptr) << admin->Failure();
    auto toFields = EventAction(eventId, kEventCommandApplyAndRedisplay, {});
    toFields->m_bChangeTab = true;
    toFields->m_nNewTab = kEventTabFields;
    // The details tab posts its values as the page shows them.
    toFields->m_values.InsertItem(-1, kWebFormKeyResultingStates, std::to_string(stateId).c_str());
    answer = Page(*admin, *toFields, "fields tab");
    ASSERT_NE(answer, nullptr) << admin->Failure();
    // The bracket after the name matters: it matches a row where Road By is the whole name, and
    // not one that merely goes on with Road By Whom.
    EXPECT_NE(RowId(As<CNBReqDispEventDefinitionDlgResp>(*answer)->m_fields, "Road By ["), 0);
    ASSERT_NE(Page(*admin, *EventAction(eventId, kEventCommandOk, {}), "event ok"), nullptr)
        << admin->Failure();

    // 226 and 229: the start state lets the event in.
    ASSERT_NE(Tab(*admin, kTransitionsList, kTabCommandEdit, start), nullptr) << admin->Failure();
    answer = PageOf<CNBReqEditStateTransition>(*admin, "allow the event",
                                               [&](CNBReqEditStateTransition& r) {
                                                   r.m_nStateId = start;
                                                   r.m_nCommand = kTransitionCommandAddEvent;
                                                   r.m_nAddEventId = eventId;
                                               });
    ASSERT_NE(answer, nullptr) << admin->Failure();
    // The event was added only on the open transition page. As the dialog test shows, a cancel
    // would take it out again, so OK has to follow before the save.
    PageOf<CNBReqEditStateTransition>(*admin, "transition ok", [&](CNBReqEditStateTransition& r) {
        r.m_nStateId = start;
        r.m_nCommand = kTransitionCommandOk;
    });

    EXPECT_TRUE(LogOn(other, "pass-" + other)->Failed()) << "still alone before the save";
    // The end request commits only with m_bSave. Without m_bIgnoreWarnings it could answer 0 with
    // a list of issues instead and leave the editing open, so the answer's type is checked below
    // as well.
    answer = PageOf<CNBReqEndConfigWorkflow>(*admin, "save", [](CNBReqEndConfigWorkflow& r) {
        r.m_bSave = true;
        r.m_bIgnoreWarnings = true;
    });
    ASSERT_NE(answer, nullptr) << admin->Failure();
    EXPECT_EQ(answer->GetType(), kMsgTypeEndConfigWorkflow);

    // Others log on again, and a fresh logon's copy holds what the pages did.
    std::unique_ptr<CClient> again = LogOn(other, "pass-" + other);
    ASSERT_FALSE(again->Failed()) << again->Failure();
    EXPECT_TRUE(again->LogOff()) << again->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
    std::unique_ptr<CClient> fresh = LogOnAdmin();
    ASSERT_FALSE(fresh->Failed()) << fresh->Failure();
    ASSERT_NE(Begin(*fresh), nullptr) << fresh->Failure();
    CNBReqDispConfigWorkflowDlgResp* states = ShowTab(*fresh, kStatesList, tabAnswer);
    ASSERT_NE(states, nullptr) << fresh->Failure();
    // The state is looked up by name again, not by the id from before the save. The id found here
    // is the one the stored event has to point to.
    const int32_t storedState = RowId(states->m_states, encoded.GetText());
    ASSERT_GT(storedState, 0) << "stored with a record id";
    events = ShowTab(*fresh, kEventsList, tabAnswer);
    ASSERT_NE(events, nullptr);
    const int32_t storedEvent = RowId(events->m_events, eventName);
    ASSERT_GT(storedEvent, 0);
    answer = Tab(*fresh, kEventsList, kTabCommandEdit, storedEvent);
    ASSERT_NE(answer, nullptr) << fresh->Failure();
    const auto* eventPage = As<CNBReqDispEventDefinitionDlgResp>(*answer);
    // Exactly one state is left, so the unknown id was never stored. Its value equals the new id
    // of the state, which shows that the event's reference was saved along with it. GetValue
    // counts from 1.
    ASSERT_EQ(eventPage->m_resultingStates.GetCount(), 1u);
    EXPECT_EQ(eventPage->m_resultingStates.GetValue(1), storedState);
    auto fields = EventAction(storedEvent, kEventCommandApplyAndRedisplay, {});
    fields->m_bApply = true;
    fields->m_bChangeTab = true;
    fields->m_nNewTab = kEventTabFields;
    fields->m_values.InsertItem(-1, kWebFormKeyResultingStates,
                                std::to_string(storedState).c_str());
    answer = Page(*fresh, *fields, "stored fields");
    ASSERT_NE(answer, nullptr) << fresh->Failure();
    // The code was entered as ROADBY and is shown as [%Z_ROADBY%] after the save, so the search
    // uses the stored form.
    EXPECT_NE(RowId(As<CNBReqDispEventDefinitionDlgResp>(*answer)->m_fields, "[%Z_ROADBY%]"), 0);
    // The id of the start state comes from the first session. It is still valid here because the
    // save did not change it.
    answer = Tab(*fresh, kTransitionsList, kTabCommandEdit, start);
    ASSERT_NE(answer, nullptr) << fresh->Failure();
    EXPECT_NE(
        As<CNBReqDispStateTransitionDlgResp>(*answer)->m_allowedEvents.FindIndexById(storedEvent),
        0);
    EXPECT_NE(PageOf<CNBReqEndConfigWorkflow>(*fresh, "end"), nullptr) << fresh->Failure();
    EXPECT_TRUE(fresh->LogOff()) << fresh->Failure();
}

// The counterpart of the table row that resets a project without issues. The page already says
// that a reset is not allowed, and the request is sent all the same to show that the server
// refuses it by itself.
TEST_F(WebWorkflowRoadTest, WithIssuesTheResetIsRefused) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> ids;
    // The issue is added before the editing begins, so the copy is begun in a project that already
    // holds one.
    ASSERT_TRUE(AddIssues(*admin, {Unique("reset guard ")}, ids)) << admin->Failure();
    std::unique_ptr<CNBRequest> answer = Begin(*admin);
    ASSERT_NE(answer, nullptr) << admin->Failure();
    EXPECT_FALSE(As<CNBReqDispConfigWorkflowDlgResp>(*answer)->m_bResetAllowed);
    CNBReqWebResetWorkflowEditObj reset;
    EXPECT_EQ(admin->Send(reset, answer), 5);
    EXPECT_STREQ(As<CNBRequestResponse>(*answer)->GetMessageText().GetText(),
                 "You can only clear the workflow object if there are no defects in the project.");
    EXPECT_NE(PageOf<CNBReqEndConfigWorkflow>(*admin, "end"), nullptr) << admin->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

// A state an event leads to: one added with an event that reaches it, in a
// begun copy; its id (0 with the failure noted).
int32_t AddReachedState(CClient& client, const std::string& state, const std::string& event) {
    std::unique_ptr<CNBRequest> answer = PageOf<CNBReqAddCommitEditStateDefinition>(
        client, "add a state",
        [&](CNBReqAddCommitEditStateDefinition& r) { r.m_strName = state.c_str(); });
    if (answer == nullptr) {
        return 0;
    }
    // The name is searched as given, without encoding. Callers must pass a name free of characters
    // that the page encodes, such as angle brackets.
    const int32_t id = RowId(As<CNBReqDispConfigWorkflowDlgResp>(*answer)->m_states, state);
    Tab(client, kEventsList, kTabCommandAdd, 0);
    Page(client,
         *EventAction(0, kEventCommandOk,
                      {{kWebFormKeyName, event}, {kWebFormKeyResultingStates, std::to_string(id)}}),
         "add the event");
    return id;
}

TEST_F(WebWorkflowRoadTest, DeletingAStateAnEventReachesWarnsFirst) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ASSERT_NE(Begin(*admin), nullptr) << admin->Failure();
    // The event is needed for the warning: it leads to the state, and deleting the state would
    // take away its target.
    const int32_t state = AddReachedState(*admin, Unique("Reached "), Unique("Reaching "));
    ASSERT_NE(state, 0) << admin->Failure();

    std::unique_ptr<CNBRequest> answer;
    // Sent without the confirmation. The status is 0 although nothing is deleted, so only the type
    // of the answer tells a warning from a finished delete.
    EXPECT_EQ(admin->Send(*TabAction(kStatesList, kTabCommandDelete, state), answer), 0);
    auto* warning = As<CNBReqConfigWorkflowWarningResp>(*answer);
    ASSERT_NE(warning, nullptr) << answer->GetType();
    EXPECT_FALSE(warning->m_strWarning.IsEmpty());
    EXPECT_EQ(std::string(warning->m_strWarning.GetText()).find("\r\n"), std::string::npos);
    std::unique_ptr<CNBRequest> tabAnswer;
    CNBReqDispConfigWorkflowDlgResp* states = ShowTab(*admin, kStatesList, tabAnswer);
    ASSERT_NE(states, nullptr);
    EXPECT_NE(states->m_states.FindIndexById(state), 0) << "not deleted before the confirmation";

    // The same command again, this time confirmed. It answers with the main page, from whose list
    // the state must be missing.
    answer = Page(*admin, *TabAction(kStatesList, kTabCommandDelete, state, true), "confirmed");
    ASSERT_NE(answer, nullptr) << admin->Failure();
    states = As<CNBReqDispConfigWorkflowDlgResp>(*answer);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->m_states.FindIndexById(state), 0);
    EXPECT_NE(PageOf<CNBReqEndConfigWorkflow>(*admin, "end"), nullptr) << admin->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(WebWorkflowRoadTest, TheEndWithWarningsKeepsEditingUntilTheyAreIgnored) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ASSERT_NE(Begin(*admin), nullptr) << admin->Failure();
    // A state nothing leads to is a potential issue.
    ASSERT_NE(PageOf<CNBReqAddCommitEditStateDefinition>(*admin, "add a state",
                                                         [](CNBReqAddCommitEditStateDefinition& r) {
                                                             r.m_strName =
                                                                 Unique("Stranded ").c_str();
                                                         }),
              nullptr)
        << admin->Failure();
    // The first try asks for a save but does not ignore warnings. It answers 0 with the result of
    // the check and keeps the copy, so a caller has to look at the answer's type to know whether
    // the editing has ended.
    CNBReqEndConfigWorkflow end;
    end.m_bSave = true;
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(admin->Send(end, answer), 0);
    auto* check = As<CNBReqEvaluateWorkflowEditObjResp>(*answer);
    ASSERT_NE(check, nullptr) << answer->GetType();
    EXPECT_TRUE(check->m_bHasIssues);
    std::unique_ptr<CNBRequest> tabAnswer;
    // ShowTab gets a page only while the session has a begun copy, which makes it a simple proof
    // that the first end request did not close it.
    EXPECT_NE(ShowTab(*admin, kStatesList, tabAnswer), nullptr) << "still editing";
    // The same request object is sent again with one more flag set. The first answer, and the
    // check pointer into it, are gone after the next assignment.
    end.m_bIgnoreWarnings = true;
    answer = Page(*admin, end, "save despite the warnings");
    ASSERT_NE(answer, nullptr) << admin->Failure();
    EXPECT_EQ(answer->GetType(), kMsgTypeEndConfigWorkflow);
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

// No end request is sent here. The log off alone has to free the project, and the second user's
// logon, refused before it, must succeed after it.
TEST_F(WebWorkflowRoadTest, TheSessionsEndGivesTheProjectBack) {
    const std::string other = Unique("end-user-");
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ASSERT_TRUE(admin->AddUserLikeMe(other, "pass-" + other)) << admin->Failure();
    ASSERT_NE(Begin(*admin), nullptr) << admin->Failure();
    EXPECT_TRUE(LogOn(other, "pass-" + other)->Failed());
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
    std::unique_ptr<CClient> again = LogOn(other, "pass-" + other);
    EXPECT_FALSE(again->Failed()) << again->Failure();
    EXPECT_TRUE(again->LogOff()) << again->Failure();
}

}  // namespace nb_web_workflow_requests_test
