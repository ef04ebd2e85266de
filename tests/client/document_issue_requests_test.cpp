// The document's issue requests, list windows and source-control
// configuration against the account server and the issue server as make run
// starts them: merges and numbering, one event for several issues, history
// deletion, going to a number, the quick find, bulk changes, bug files
// imported, and the configuration locked for edit against a second client.

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/desktop_services_recorder.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/edit/item_window.h"
#include "messages/events/event_entry_messages.h"
#include "messages/items/item_messages.h"
#include "messages/scc/scc_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/filters/filter.h"
#include "model/items/electronic_signature.h"
#include "model/items/record_lock.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "server/upgrade/fenlark_file_test_support.h"
#include "tests/client/helper_document_suite.h"
#include "tests/server/session_suite.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_document_issue_requests_test {

using namespace nb_record_road_client;

// Also keeps the list windows, the signatures and the add windows' extras.
class CListRecordingWindows : public CNBListWindowsRecorder {
public:
    using CNBListWindowsRecorder::CNBListWindowsRecorder;

    // The call is recorded and goes no further, so the recorder base sees nothing of it. Asking to
    // keep the window fails whichever test is running.
    void HideListWindow(int32_t kind, bool keep) override {
        m_hidden.push_back(kind);
        EXPECT_FALSE(keep);
    }
    // The base records the call first, and the extra is read after that, so this relies on the
    // base leaving the extra alive. Each call adds one text to m_extras: the not-logged-on flag
    // and the report type, or "none" for a null extra.
    void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                        const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                        CNBRetrieveExtra* extra) override {
        CNBRecordingWindowManager::OpenItemWindow(kind, mode, record, ids, position, ownsIds,
                                                  extra);
        m_extras.push_back(extra == nullptr ? "none"
                                            : std::to_string(extra->m_bNotLoggedOn) + " " +
                                                  std::to_string(extra->m_nReportType));
    }
    // The signature's reserved B value is kept even when the answer will be no, so refused
    // requests show up in m_signatureKinds too. With m_bForceLogoff the logoff flag is set before
    // this returns, and the caller finds it set while it handles the answer.
    bool RequestElectronicSignature(CElectronicSignature& signature) override {
        m_signatureKinds.push_back(signature.GetReservedB());
        if (m_bForceLogoff) {
            NBSetLogoffForced(true);
        }
        return m_bSign;
    }

    std::vector<int32_t> m_hidden;
    std::vector<std::string> m_extras;
    std::vector<int32_t> m_signatureKinds;
    bool m_bSign = true;
    bool m_bForceLogoff = false;
};

using CRecordingClient = CNBRecordingWindowsClient<CListRecordingWindows>;

// The issue as its window loads it for viewing.
struct SViewedIssue {
    // The -1 marks a view that was not read. ViewIssue writes 0 when the answer carries no
    // history, so the two cases stay apart.
    int32_t historyRows = -1;
    bool closed = false;
    int32_t number = 0;
    // The first priority offered after "<not set>".
    int32_t somePriority = 0;
    int32_t priority = 0;
};

// Reads the issue through the client's own session and copies out what the tests compare, so
// nothing in seen depends on the answer afterwards. A wrong or empty answer goes through Fail, and
// callers can print Failure() either way. Viewing leaves a working copy in that session; the bulk
// change test shows how to end it before the issue is read afresh.
bool ViewIssue(CClient& client, int32_t id, SViewedIssue& seen) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowView;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "view issue")) {
        return false;
    }
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
    if (loaded == nullptr || loaded->m_defect.Get() == nullptr) {
        return client.Fail("view answer", answer.get());
    }
    const CDefect& issue = *loaded->m_defect.Get();
    seen.historyRows = loaded->m_history ? loaded->m_history.Get()->GetRowCount() : 0;
    seen.closed = issue.IsClosed();
    seen.number = issue.GetDefectNum();
    seen.priority = issue.GetPriorityID();
    const CNBDropdownData* priorities =
        loaded->m_popups[CNBRequestLoadEditDefectResp::kPopupField5].Get();
    if (priorities != nullptr) {
        // Items count from 1 and the first is "<not set>". The result of GetItem is not looked at:
        // with no second item somePriority is expected to stay 0, which is why the bulk change
        // test checks it before use.
        priorities->GetItem(2, &seen.somePriority, nullptr);
    }
    return true;
}

class DocumentIssueRequestsTest : public NBHelperDocumentSuite<CRecordingClient> {
protected:
    DocumentIssueRequestsTest() : NBHelperDocumentSuite("helper") {}

    CListRecordingWindows& Windows() { return *m_client->m_pLists; }
    // The document logged on as a new user of a copy of the Administrator's
    // group, changed by adjust.
    void LogOnInGroup(const std::function<void(CUserGroup&)>& adjust) {
        // The group has to exist before the user, since its id is written into the new user's
        // record. The login comes from Unique, so repeated calls in one test each get a user of
        // their own. An ASSERT that fails here returns from this helper and not from the test that
        // called it.
        const int32_t group = AddGroup(*m_admin, adjust);
        ASSERT_NE(group, 0) << m_admin->Failure();
        const std::string login = Unique("doc");
        ASSERT_TRUE(m_admin->AddUserLikeMe(login, "pass-" + login, [group](CUser& user) {
            user.SetGroupId(group);
        })) << m_admin->Failure();
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), login, "pass-" + login))
            << m_client->Failure();
    }
    // Rights that are not listed stay as the copied group has them, so a case is described by what
    // it takes away.
    void LogOnWithout(const std::vector<int32_t>& denied) {
        LogOnInGroup([&](CUserGroup& g) {
            for (const int32_t right : denied) {
                g.DenyCommand(right);
            }
        });
    }
    // Meant as the text printed after a failed expectation. With no box shown it gives an empty
    // string, where back() on an empty list would be undefined.
    std::string LastBox() const { return Boxes().empty() ? "" : Boxes().back(); }
    // The issues' ids whose summaries start with the stem.
    std::vector<std::string> SummariesStartingWith(const std::string& stem) {
        // Gives back the summaries themselves. They are read through the administrator's client,
        // so this still works once the document is gone. An issue that cannot be fetched is passed
        // over, and rfind with position 0 matches at the start of the summary alone.
        std::vector<int32_t> ids;
        std::vector<std::string> found;
        EXPECT_TRUE(m_admin->ListIssues(ids)) << m_admin->Failure();
        for (const int32_t id : ids) {
            SIssue issue;
            if (m_admin->GetIssue(id, issue) && issue.summary.rfind(stem, 0) == 0) {
                found.push_back(issue.summary);
            }
        }
        // Sorting makes the result independent of the order in which the server lists the issues,
        // so tests can compare it with a fixed vector.
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(DocumentIssueRequestsTest,
       ListWindowsOpenOnAnyOfTheKindsRightsAndAddWindowsCarryTheirExtra) {
    struct Case {
        const char* what;
        std::vector<int32_t> denied;
        bool opens;
    };
    // Seven rights can open the filter list. The first case denies six and leaves 21, which must
    // be enough; the second denies 21 as well, and the list is then hidden instead of created.
    const Case cases[] = {
        {"right 21 alone", {83, 19, 18, 84, 20, 85}, true},
        {"none of the seven", {83, 19, 18, 84, 20, 85, 21}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogOnWithout(c.denied);
        Doc().ShowFilterList();
        EXPECT_EQ(Windows().m_created,
                  c.opens ? std::vector<int32_t>{kItemKindDefectFilter} : std::vector<int32_t>{});
        EXPECT_EQ(Windows().m_hidden,
                  c.opens ? std::vector<int32_t>{} : std::vector<int32_t>{kItemKindDefectFilter});
        // Each case needs its own log on because the rights come with the user. The expectations
        // also count on the window recorder starting empty with each log on: the second case
        // expects no created kinds although the first one recorded one.
        ASSERT_TRUE(m_client->CloseProject());
    }

    LogOnAsAdministrator();
    Doc().NewUser();
    Doc().NewReport(3);
    Doc().NewDefect();
    ASSERT_EQ(Windows().m_openedItems.size(), 3u);
    EXPECT_EQ(Windows().m_openedItems[0].m_nKind, kItemKindUser);
    EXPECT_EQ(Windows().m_openedItems[1].m_nKind, kItemKindReport);
    for (const auto& opened : Windows().m_openedItems) {
        EXPECT_EQ(opened.m_nMode, kItemModeAdd);
    }
    // The texts follow the order of the three calls above. A new user carries the not-logged-on
    // flag and no report type, NewReport(3) passes its 3 on as the report type, and a new issue
    // opens without an extra.
    EXPECT_EQ(Windows().m_extras, (std::vector<std::string>{"1 0", "0 3", "none"}));

    // Without a connection nothing opens.
    m_client->GetBackend().Disconnect();
    Doc().ShowDefectList();
    // This differs from a missing right, where the kind lands in m_hidden: with the connection
    // gone the list is neither created nor hidden.
    EXPECT_TRUE(Windows().m_created.empty());
    EXPECT_TRUE(Windows().m_hidden.empty());
}

// The status reads "Open, assigned to ..." as the user's setting says, by
// default; a group that hides Currently Assigned To sees the state alone.
TEST_F(DocumentIssueRequestsTest, AStatusShowsItsAssignmentUnlessTheAssignmentIsHidden) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "assignment hidden" : "assignment shown");
        LogOnInGroup([hidden](CUserGroup& g) {
            if (hidden) {
                g.GetFieldSecurityList().SetAccessLevel(101, kFieldSecurityEdit,
                                                        kFieldAccessHidden);
            }
        });
        const CNBLookup& lookup = *Doc().GetLookup();
        ASSERT_NE(lookup.GetWorkflow(), nullptr);
        const CStateDefinition* open = lookup.GetWorkflow()->FindStateByName("Open");
        ASSERT_NE(open, nullptr);
        // The issue exists in memory alone and is not saved. Its state key comes from the workflow
        // in the lookup and its assigned user is the one logged on, so the lookup can resolve both
        // when it builds the text.
        CDefect issue;
        issue.SetCurrentState(open->GetKey());
        CAdvDynamicArray assigned(4);
        assigned.AddUnique(Doc().GetUserID());
        issue.SetAssignedUsers(assigned);
        CNBFieldValue value;
        int32_t kind = 0;
        // The text takes two steps: the issue gives the raw value of field 6 with its kind, and
        // the lookup turns the pair into words. The cast is there because GetFieldValue takes a
        // lookup that is not const, while the document hands out a const one.
        ASSERT_TRUE(issue.GetFieldValue(6, value, kind, const_cast<CNBLookup*>(&lookup)));
        CNBString text;
        lookup.GetFieldValueText(text, value, kind);
        const std::string status = text.GetText();
        if (hidden) {
            EXPECT_EQ(status, "Open");
        } else {
            // Just the start is compared, since the rest names the user, who is made anew for each
            // pass.
            EXPECT_EQ(status.rfind("Open, assigned to ", 0), 0u) << status;
        }
        ASSERT_TRUE(m_client->CloseProject());
    }
}

TEST_F(DocumentIssueRequestsTest, MergesNumbersAndRenumbers) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(
        AddIssues(*m_admin, {Unique("merge a "), Unique("merge b "), Unique("renum ")}, ids))
        << m_admin->Failure();
    LogOnAsAdministrator();

    // The 7 is a value no outcome below expects, so finding -1 after the refused call proves that
    // MergeDefects wrote it and did not leave the variable alone.
    int32_t merged = 7;
    // The -1 does not count as an issue. The list has two entries but one real id, which is too
    // few to merge, and the call answers 255.
    const auto one = NBIdList({ids[0], -1});
    EXPECT_EQ(Doc().MergeDefects(one.get(), &merged, nullptr), 255);
    EXPECT_EQ(merged, -1);
    const auto two = NBIdList({ids[0], ids[1]});
    EXPECT_EQ(Doc().MergeDefects(two.get(), &merged, nullptr), 0) << LastBox();
    // Which of the two issues survives is left open; the test requires that the result is one of
    // those passed in.
    EXPECT_TRUE(merged == ids[0] || merged == ids[1]) << merged;

    const int32_t proposed = Doc().LoadRenumber();
    ASSERT_GT(proposed, 0) << LastBox();
    const auto renumbered = NBIdList({ids[2]});
    // A null list is turned down by the return value alone. The check for boxes at the end of the
    // test covers this call and the one to NumberDefects.
    EXPECT_FALSE(Doc().RenumberDefects(nullptr, proposed, true, nullptr));
    EXPECT_TRUE(Doc().RenumberDefects(renumbered.get(), proposed, true, nullptr));
    SViewedIssue seen;
    // The number is read back through the administrator's session, so it shows what the server
    // stored and not what the document believes. With one issue in the list, the first number
    // given out is the proposed one itself.
    ASSERT_TRUE(ViewIssue(*m_admin, ids[2], seen)) << m_admin->Failure();
    EXPECT_EQ(seen.number, proposed);

    EXPECT_TRUE(Doc().NumberDefects(renumbered.get(), nullptr)) << LastBox();
    EXPECT_FALSE(Doc().NumberDefects(nullptr, nullptr));
    EXPECT_TRUE(Boxes().empty()) << LastBox();
}

// The default workflow's "Force Close" event.
constexpr int32_t kForceCloseEvent = 8;

TEST_F(DocumentIssueRequestsTest, OneEventClosesSeveralIssuesAndHistoryGoesByScope) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("act a "), Unique("act b "), Unique("open ")}, ids))
        << m_admin->Failure();
    // A second history row for the issue that stays open.
    ASSERT_TRUE(m_admin->SaveIssueSummary(ids[2], Unique("still open "))) << m_admin->Failure();
    LogOnAsAdministrator();

    CNBRequestLoadAddDefectAction load;
    load.m_nEventDefinitionId = kForceCloseEvent;
    load.m_issueIds.CopyFrom(*NBIdList({ids[0], ids[1]}));
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(Doc().SendRequest(&load, answer)) << LastBox();
    auto* loaded = dynamic_cast<CNBRequestLoadAddDefectActionResp*>(answer.get());
    ASSERT_TRUE(loaded != nullptr && loaded->m_event.Get() && loaded->m_fieldDefinitions.Get());
    // The event and the field list are references into the loaded answer. The answer must
    // therefore stay alive until the last SaveDefectAction below, which sends the same event again
    // for a second set of issues.
    CDefectEvent& event = *loaded->m_event.GetOwned();
    const CNBFieldDefinitionList& fields = *loaded->m_fieldDefinitions.Get();
    // Definitions count from 1. Each required custom field gets the value 1, so that the save is
    // not held up by a required field without a value.
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        if (field != nullptr && field->IsRequired()) {
            event.GetCustomValueList().SetValueFromInt(field->GetRecordID(), 1);
        }
    }
    // The -1 between the two ids must be passed over without stopping the list: the issue after it
    // is expected to be closed as well.
    const auto closing = NBIdList({ids[0], -1, ids[1]});
    EXPECT_TRUE(Doc().SaveDefectAction(event, nullptr, nullptr)) << "nothing to save";
    EXPECT_TRUE(Doc().SaveDefectAction(event, closing.get(), nullptr)) << LastBox();
    EXPECT_EQ(m_client->GetBusyDepth(), 0) << "the wait cursor ended once";
    const std::vector<std::string>& desktop = m_client->m_desktop.m_events;
    // The count runs over a reference to the live event list, so each call sees the events added
    // since the last one. It gives 0 after the two issues and 1 after the eleven.
    const auto processing = [&] {
        return std::count(desktop.begin(), desktop.end(), "progress: Processing...");
    };
    EXPECT_EQ(processing(), 0);
    // Above ten issues the server's progress shows.
    std::vector<std::string> many;
    for (int i = 0; i < 11; ++i) {
        many.push_back(Unique("many "));
    }
    std::vector<int32_t> manyIds;
    ASSERT_TRUE(AddIssues(*m_admin, many, manyIds)) << m_admin->Failure();
    EXPECT_TRUE(Doc().SaveDefectAction(event, NBIdList(manyIds).get(), nullptr)) << LastBox();
    EXPECT_EQ(processing(), 1);

    std::vector<SViewedIssue> seen(3);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(ViewIssue(*m_admin, ids[i], seen[i])) << m_admin->Failure();
        EXPECT_EQ(seen[i].closed, i < 2) << i;
        // A deletion leaves one row, so an issue that started with a single row would look the
        // same before and after, and the steps below would prove nothing. The closed issues have
        // their extra row from the event, the open one from its changed summary.
        ASSERT_GT(seen[i].historyRows, 1) << i;
    }

    // A date long past keeps everything; then the listed issue, the closed
    // ones, and all.
    CHVDate past;
    ASSERT_TRUE(past.SetFromStorageText("2000010100:00:00", false));
    const auto first = NBIdList({ids[0]});
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<bool> emptied;
    };
    // The steps build on one another and their order matters, because deleted history does not
    // come back: the emptied flags add up from {false, false, false} to {true, true, true}. In the
    // calls a null date sets no limit by age. Running "all" first would leave nothing for the
    // narrower scopes to show.
    const Step steps[] = {
        {"a past date",
         [&] { Doc().DeleteHistoryForAllIssues(&past, nullptr); },
         {false, false, false}},
        {"selected",
         [&] { Doc().DeleteHistoryForSelectedIssues(nullptr, first.get(), nullptr); },
         {true, false, false}},
        {"closed",
         [&] { Doc().DeleteHistoryForClosedIssues(nullptr, nullptr); },
         {true, true, false}},
        {"all", [&] { Doc().DeleteHistoryForAllIssues(nullptr, nullptr); }, {true, true, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        for (size_t i = 0; i < 3; ++i) {
            SViewedIssue now;
            ASSERT_TRUE(ViewIssue(*m_admin, ids[i], now)) << m_admin->Failure();
            // A deletion leaves the one row that records it.
            EXPECT_EQ(now.historyRows, step.emptied[i] ? 1 : seen[i].historyRows) << i;
        }
    }
    EXPECT_TRUE(Boxes().empty()) << LastBox();
}

TEST_F(DocumentIssueRequestsTest, GoToOpensForEditOnlyWithTheRightAndNamesAMissingNumber) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("goto ")}, ids)) << m_admin->Failure();
    // GoToIssue takes the issue's number, while AddIssues gives back record ids, so the number has
    // to be read from the server first.
    SViewedIssue seen;
    ASSERT_TRUE(ViewIssue(*m_admin, ids[0], seen)) << m_admin->Failure();

    LogOnAsAdministrator();
    EXPECT_TRUE(Doc().GoToIssue(seen.number, kItemModeEdit));
    ASSERT_EQ(Windows().m_openedItems.size(), 1u);
    EXPECT_EQ(Windows().m_openedItems[0].m_nMode, kItemModeEdit);

    const int32_t missing = 987654;
    EXPECT_FALSE(Doc().GoToIssue(missing, kItemModeView));
    // The placeholder is expanded with the document's own field labels, as the expected text must
    // follow whatever the project calls its issues.
    CNBString expected("%DFUS_L% number 987654 does not exist.");
    ExpandDocFieldLabels(&Doc(), expected);
    ASSERT_EQ(m_client->m_boxes.Boxes().size(), 1u) << "one text";
    EXPECT_EQ(m_client->m_boxes.Boxes()[0].text, expected.GetText());
    EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOk | kMbIconInformation);
    EXPECT_EQ(std::count(m_client->m_desktop.m_events.begin(), m_client->m_desktop.m_events.end(),
                         "system sound SystemAsterisk"),
              1)
        << "one sound";
}

TEST_F(DocumentIssueRequestsTest, TheViewerWithoutEditRightGetsTheIssueForViewing) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("goto view ")}, ids)) << m_admin->Failure();
    SViewedIssue seen;
    ASSERT_TRUE(ViewIssue(*m_admin, ids[0], seen)) << m_admin->Failure();
    // Without right 3 the request for editing is not refused. GoToIssue still succeeds and the
    // window opens in view mode instead.
    LogOnWithout({3});
    EXPECT_TRUE(Doc().GoToIssue(seen.number, kItemModeEdit)) << LastBox();
    ASSERT_EQ(Windows().m_openedItems.size(), 1u);
    EXPECT_EQ(Windows().m_openedItems[0].m_nMode, kItemModeView);
    ASSERT_NE(Windows().m_openedItems[0].m_pRecord, nullptr);
    // A number went in and a record id comes out, which proves that the number was resolved to the
    // right issue.
    EXPECT_EQ(Windows().m_openedItems[0].m_pRecord->GetRecordID(), ids[0]);
}

TEST_F(DocumentIssueRequestsTest, QuickFindOnTheDescriptionBringsTheServersFindResults) {
    const std::string tag = Unique("needle");
    LogOnAsAdministrator();
    // One issue with the tag in its description, one with it in its summary.
    std::vector<int32_t> added;
    // The order fixes the meaning of added: added[0] has the tag in its description and added[1]
    // in its summary. Both contain the tag, so a find in the wrong field would list the wrong
    // issue.
    for (const bool inDescription : {true, false}) {
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        ASSERT_NE(issue, nullptr);
        issue->SetSummary(inDescription ? "quick find plain" : ("quick find " + tag).c_str());
        issue->GetReportedByRecord(1)->SetDescription(inDescription ? ("found by " + tag).c_str()
                                                                    : "nothing here");
        const size_t before = Windows().m_notices.size();
        // SaveItem is given the bare pointer and the test gives up its ownership here, so issue
        // must not be used after this line.
        ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr))
            << LastBox();
        for (size_t i = before; i < Windows().m_notices.size(); ++i) {
            const std::string& notice = Windows().m_notices[i];
            // The new id is taken from the notices sent during the save. From "dfct 42 1", for
            // example, substr(5) leaves "42 1" and stoi stops at the blank, giving 42. The test
            // for "dfct " comes first and guarantees at least five characters, so size() - 2
            // cannot wrap round.
            if (notice.rfind("dfct ", 0) == 0 && notice.compare(notice.size() - 2, 2, " 1") == 0) {
                added.push_back(std::stoi(notice.substr(5)));
            }
        }
    }
    ASSERT_EQ(added.size(), 2u);

    // No entry: nothing happens.
    Doc().QuickFind();
    EXPECT_TRUE(Windows().m_created.empty());

    std::vector<NBFindDefectQuery> asked;
    NBGetDialogEntries().m_findDefectDlg = [&](CDBDoc&, NBFindDefectQuery& query) {
        // The query is copied before it is filled in, so asked holds what the document offered and
        // not what this dialog answers.
        asked.push_back(query);
        query.strText = tag.c_str();
        query.nFieldChoice = 1;
        return true;
    };
    // The issue list shows no filter.
    CUserDisplaySettings unfiltered;
    Doc().GetUserDisplaySettings()->CopyTo(unfiltered);
    // Filter id 0 means the list is unfiltered. There is then nothing to build on, and the query
    // says so without giving a reason.
    unfiltered.SetFilterID(kItemKindDefect, 0);
    Doc().ApplyUserDisplaySettings(unfiltered);
    Doc().QuickFind();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].bCanBaseOnFilter);
    EXPECT_TRUE(asked[0].strReason.IsEmpty());
    EXPECT_EQ(Windows().m_created, std::vector<int32_t>{kItemKindDefect});
    // After the find, the issue list's filter is -2, the id under which it shows the find results.
    // This is also what the next find may build on.
    EXPECT_EQ(Doc().GetUserDisplaySettings()->GetFilterID(kItemKindDefect), -2);
    EXPECT_EQ(ListedIssues(), std::vector<int32_t>{added[0]});

    // The next find starts from the last answer and may build on the
    // results.
    Doc().QuickFind();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_STREQ(asked[1].strText.GetText(), tag.c_str());
    EXPECT_EQ(asked[1].nFieldChoice, 1);
    EXPECT_TRUE(asked[1].bCanBaseOnFilter);
    EXPECT_TRUE(Boxes().empty()) << LastBox();
}

constexpr int32_t kDescriptionField = 54;

// The issue list's filter, as the display settings choose it.
void ShowFilter(CDBDoc& document, int32_t filterId) {
    // The settings are applied as a whole, so they are copied first and one value is changed;
    // starting from fresh settings would overwrite the user's other choices.
    CUserDisplaySettings settings;
    document.GetUserDisplaySettings()->CopyTo(settings);
    settings.SetFilterID(kItemKindDefect, filterId);
    document.ApplyUserDisplaySettings(settings);
}

TEST_F(DocumentIssueRequestsTest, QuickFindBuildsOnTheListsFilterUnlessItCannot) {
    const std::string tag = Unique("hay");
    // Builds a filter of the given number of rows, all with the same restriction. A connector
    // belongs to the row before the join, so it is set on row i just before row i + 1 goes in.
    // With 3 rows, rows 1 and 2 get the connector and row 3 keeps its default. Each row needs its
    // own clone, because the restriction is owned by its row.
    const auto summaryRows = [&](int rows, int16_t connector) {
        auto filter = ContainsFilter(kSummaryField, tag.c_str());
        for (int i = 1; i < rows; ++i) {
            filter->GetRow(i)->m_nConnector = connector;
            auto row = std::make_unique<CFilterRow>();
            row->m_pRestriction = filter->GetRow(1)->m_pRestriction->Clone();
            filter->InsertRow(i + 1, std::move(row));
        }
        return filter;
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDefectFilter>()> make;
        // The user's group hides the description.
        bool hidden;
        const char* reason;
    };
    const Case cases[] = {
        {"the most rows", [&] { return summaryRows(kFilterMaxRows, kFilterConnectorAnd); }, false,
         "This cannot be applied to the current filter since it contains the maximum number of "
         "restrictions."},
        {"parentheses at their limit",
         [&] {
             // Rows joined by "or" need brackets around them before another condition can be
             // joined on. The first row already opens, and the last already closes, as many
             // parentheses as a row may have, so no further pair fits. Three rows stay below the
             // row limit, which keeps this reason apart from the case above.
             auto filter = summaryRows(3, kFilterConnectorOr);
             filter->GetRow(1)->m_nOpenParen = kFilterMaxParentheses;
             filter->GetRow(3)->m_nCloseParen = kFilterMaxParentheses;
             return filter;
         },
         false,
         "This cannot be applied to the current filter since parentheses need to be added, "
         "resulting in an invalid filter."},
        {"a hidden field", [&] { return ContainsFilter(kDescriptionField, tag.c_str()); }, true,
         "This cannot be applied to the current filter since the filter contains hidden fields."},
    };
    std::vector<NBFindDefectQuery> asked;
    NBGetDialogEntries().m_findDefectDlg = [&](CDBDoc&, NBFindDefectQuery& query) {
        asked.push_back(query);
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The administrator stores the filter, since in the last case the user who shows it has no
        // access to its field.
        const int32_t filter = AddStoredFilter(*m_admin, c.make());
        ASSERT_NE(filter, 0) << m_admin->Failure();
        if (c.hidden) {
            LogOnInGroup([](CUserGroup& g) {
                g.GetFieldSecurityList().SetAccessLevel(kDescriptionField, kFieldSecurityEdit,
                                                        kFieldAccessHidden);
            });
        } else {
            LogOnAsAdministrator();
        }
        ShowFilter(Doc(), filter);
        // The vector outlives the cases, and each of them expects exactly one query.
        asked.clear();
        Doc().QuickFind();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(asked[0].bCanBaseOnFilter);
        EXPECT_STREQ(asked[0].strReason.GetText(), c.reason);
        EXPECT_TRUE(Windows().m_created.empty()) << "cancelled: nothing sent";
        ASSERT_TRUE(m_client->CloseProject());
    }

    // Based on a one-row filter: the summary holds both texts.
    std::vector<int32_t> ids;
    const std::string other = Unique("straw");
    // The three issues tell the possible mistakes apart. Joined with "and", the filter and the
    // find leave ids[0] alone. Joined with "or" they would list all three, and a find that ignored
    // the filter would list ids[0] and ids[2].
    ASSERT_TRUE(AddIssues(*m_admin, {tag + " " + other, tag, other}, ids)) << m_admin->Failure();
    const int32_t filter = AddStoredFilter(*m_admin, ContainsFilter(kSummaryField, tag.c_str()));
    ASSERT_NE(filter, 0) << m_admin->Failure();
    LogOnAsAdministrator();
    ShowFilter(Doc(), filter);
    NBGetDialogEntries().m_findDefectDlg = [&](CDBDoc&, NBFindDefectQuery& query) {
        asked.push_back(query);
        query.strText = other.c_str();
        query.nFieldChoice = 0;
        query.bBaseOnFilter = true;
        query.nConnector = kFilterConnectorAnd;
        return true;
    };
    asked.clear();
    Doc().QuickFind();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].bCanBaseOnFilter);
    EXPECT_TRUE(asked[0].strReason.IsEmpty());
    EXPECT_EQ(ListedIssues(), std::vector<int32_t>{ids[0]});
    EXPECT_TRUE(Boxes().empty()) << LastBox();
}

TEST_F(DocumentIssueRequestsTest, ABulkChangeShowsWhatDidNotGoThrough) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("bulk a "), Unique("bulk b ")}, ids))
        << m_admin->Failure();
    SViewedIssue before;
    ASSERT_TRUE(ViewIssue(*m_admin, ids[0], before)) << m_admin->Failure();
    ASSERT_NE(before.somePriority, 0);
    // The view stays the session's working copy, and a second view of the
    // same issue in that session answers that copy again: end it as the
    // issue window does on closing, or the read below sees the old priority.
    CNBRequestCancelEditDefect endView;
    std::unique_ptr<CNBRequest> ended;
    ASSERT_TRUE(m_admin->Ask(endView, ended, "end the view")) << m_admin->Failure();
    // The second issue is held for editing by another user.
    const std::string holderLogin = Unique("holder");
    ASSERT_TRUE(m_admin->AddUserLikeMe(holderLogin, "pass-" + holderLogin)) << m_admin->Failure();
    std::unique_ptr<CClient> holder = LogOn(holderLogin, "pass-" + holderLogin);
    std::unique_ptr<CNBRequest> held;
    // Fetching with true takes the lock, and it has to last until the bulk change has run. The
    // holder therefore stays logged on and logs off at the end of the test.
    ASSERT_NE(holder->FetchIssue(ids[1], true, held), nullptr) << holder->Failure();

    LogOnAsAdministrator();
    std::vector<std::string> shown;
    // The messages arrive through this dialog entry and not as a message box, so the test can
    // check both that one text was shown and that no box appeared.
    NBGetDialogEntries().m_bulkChangeMessages = [&](CDBDoc&, const char* text) {
        shown.push_back(text);
    };
    auto change = std::make_unique<CBulkFieldChange>();
    auto general = std::make_unique<CGeneralBulkChange>();
    general->SetPriority(before.somePriority);
    change->SetGeneralChange(std::move(general));
    const auto both = NBIdList({ids[0], ids[1]});
    // The change is partly carried out: one locked issue does not stop the others. The first issue
    // gets the new priority while the second is reported in the text.
    Doc().SaveBulkFieldChanges(std::move(change), both.get(), nullptr);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("locked by another user"), std::string::npos) << shown[0];
    EXPECT_TRUE(Boxes().empty()) << "quiet: " << LastBox();
    EXPECT_NE(std::find(m_client->m_desktop.m_events.begin(), m_client->m_desktop.m_events.end(),
                        "progress: Performing Bulk Field Changes..."),
              m_client->m_desktop.m_events.end());
    SViewedIssue after;
    ASSERT_TRUE(ViewIssue(*m_admin, ids[0], after)) << m_admin->Failure();
    EXPECT_EQ(after.priority, before.somePriority);
    EXPECT_TRUE(holder->LogOff()) << holder->Failure();
}

TEST_F(DocumentIssueRequestsTest, ThreeBugFilesGoAsThreeSignedImportsUnlessTheLogoffIsForced) {
    NBTempFolder files;
    const std::string stem = Unique("fenlark bug ");
    QStringList chosen;
    for (const char* name : {"one.flk", "two.FLK", "three.flk"}) {
        // Each file holds one bug whose summary ends in the file's name, so the imported issues
        // show which files went through. The mixed case of the extensions checks that "two.FLK" is
        // taken like the others.
        nb_fenlark_test::NBBugFileBytes bytes;
        bytes.Header()
            .Bug(2, stem + name, "", "Crashes on start.", "Start it")
            .Personal("", "", "");
        bytes.End();
        ASSERT_TRUE(bytes.WriteTo(files.Path(name)));
        chosen << QString::fromStdString(files.Path(name));
    }
    CNBDesktopServicesRecorder desktop;
    LogOnAsAdministrator();

    // Cancelled at the file dialog, then at the signature.
    Doc().ImportFenlarkFiles();
    desktop.QueueFileNames(chosen);
    Windows().m_bSign = false;
    Doc().ImportFenlarkFiles();
    EXPECT_TRUE(SummariesStartingWith(stem).empty());

    Windows().m_bSign = true;
    desktop.QueueFileNames(chosen);
    Doc().ImportFenlarkFiles();
    EXPECT_EQ(desktop.m_fileDialogs,
              std::vector<QString>(3,
                                   "Fenlark Files to Import | Fenlark Files (*.flk *.FLK);;All "
                                   "Files (*)"));
    // Three calls showed three file dialogs but asked for two signatures: the refused one and the
    // accepted one. One signature therefore covers all three chosen files.
    EXPECT_EQ(Windows().m_signatureKinds, (std::vector<int32_t>{12, 12}));
    EXPECT_EQ(SummariesStartingWith(stem),
              (std::vector<std::string>{stem + "one.flk", stem + "three.flk", stem + "two.FLK"}));
    EXPECT_NE(std::find(m_client->m_desktop.m_events.begin(), m_client->m_desktop.m_events.end(),
                        "progress: Loading Fenlark files..."),
              m_client->m_desktop.m_events.end());
    EXPECT_TRUE(Boxes().empty()) << LastBox();

    // Without a path nothing goes; a path alone names the file.
    EXPECT_FALSE(Doc().ImportFenlarkFile("one.flk", "", nullptr));
    // A path that ends in a slash leaves no file name to take from it, so with a null name the
    // call is refused.
    EXPECT_FALSE(Doc().ImportFenlarkFile(nullptr, (files.Root() + "/").c_str(), nullptr));

    // The signature is still given this time; it is the logoff flag raised during the request that
    // stops the import. The document is gone afterwards, so neither Doc() nor Windows() may be
    // used below, and the summaries are read through the administrator.
    Windows().m_bForceLogoff = true;
    desktop.QueueFileNames(chosen);
    Doc().ImportFenlarkFiles();
    EXPECT_NE(std::find(m_client->m_events.begin(), m_client->m_events.end(), "force logoff"),
              m_client->m_events.end());
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    EXPECT_EQ(SummariesStartingWith(stem).size(), 3u) << "nothing more imported";
}

TEST_F(DocumentIssueRequestsTest, TheConfigurationForEditLocksOutASecondClientAndSaves) {
    const std::string login = Unique("scc");
    ASSERT_TRUE(m_admin->AddUserLikeMe(login, "pass-" + login)) << m_admin->Failure();
    std::unique_ptr<CClient> second = LogOn(login, "pass-" + login);
    ASSERT_FALSE(second->Failed()) << second->Failure();
    // Asks for the configuration with a lock and returns the lock that stands in the way, or null
    // when this client got it. Release takes the lock out of the answer, which is destroyed when
    // the lambda returns.
    const auto askForEdit = [](CClient& client) -> std::unique_ptr<CRecordLock> {
        CNBRequestGetSCCIConfigurationData get;
        get.m_bLock = true;
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(client.Send(get, answer), 0);
        auto* got = dynamic_cast<CNBRequestGetSCCIConfigurationDataResp*>(answer.get());
        return got != nullptr ? got->m_recordLock.Release() : nullptr;
    };

    LogOnAsAdministrator();
    std::unique_ptr<CRecordLock> lock;
    // The call succeeds whether or not the configuration is free. The lock pointer tells the two
    // apart: null means the document may edit, anything else describes the holder.
    ASSERT_TRUE(Doc().GetSCCIConfiguration(true, &lock)) << LastBox();
    EXPECT_EQ(lock, nullptr) << "ours to edit";
    ASSERT_NE(Doc().GetSCCProjectPaths(), nullptr);
    std::unique_ptr<CRecordLock> seen = askForEdit(*second);
    ASSERT_NE(seen, nullptr) << "the second client is locked out";
    EXPECT_EQ(seen->GetSessionId(), Doc().GetSessionID());

    // The save ends the edit; the options follow what was saved.
    CNBSccSpecificDbOptions options;
    // The %s must be stored as it stands. The checks after the save expect it unchanged, so the
    // template may not pass through a formatting call on the way.
    options.m_strCheckInCommentsTemplate = "Fixes %s";
    options.m_bGetAllDirsAtOnce = false;
    const CUserDisplaySettings* mine = Doc().GetUserDisplaySettings();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(Doc().SaveSCCIConfiguration(Doc().GetSCCProjectPaths(), &options, mine))
        << LastBox();
    EXPECT_STREQ(Doc().GetProjectOptions()->GetText(kOptSccCommentsTemplate).GetText(), "Fixes %s");
    EXPECT_FALSE(Doc().GetProjectOptions()->GetFlag(kOptSccGetAllDirs));

    // Now the second client holds it: our fetch for edit gets its lock, in
    // the cache and as our own copy.
    EXPECT_EQ(askForEdit(*second), nullptr);
    ASSERT_TRUE(Doc().GetSCCIConfiguration(true, &lock)) << LastBox();
    ASSERT_NE(lock, nullptr);
    EXPECT_NE(lock->GetSessionId(), Doc().GetSessionID());
    const CRecordLock* cached =
        Doc().GetCache()->FindRecordLock(lock->GetRecordType(), lock->GetRecordId());
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached, lock.get()) << "a copy of its own";
    EXPECT_EQ(cached->GetSessionId(), lock->GetSessionId());
    // Destroying the caller's copy must not touch the cached lock. The next line still reads
    // through cached to look it up again, which holds as long as the cache owns a separate object.
    lock.reset();
    EXPECT_NE(Doc().GetCache()->FindRecordLock(cached->GetRecordType(), cached->GetRecordId()),
              nullptr);
    EXPECT_STREQ(Doc().GetProjectOptions()->GetText(kOptSccCommentsTemplate).GetText(), "Fixes %s");
    EXPECT_TRUE(second->LogOff()) << second->Failure();
}

TEST_F(DocumentIssueRequestsTest, RelationalParentValuesComeFromTheIssuesAndShowWhenTheyDiffer) {
    constexpr int32_t kPriorityField = 5;
    constexpr int32_t kTypeField = 4;
    std::vector<int32_t> ids;
    ASSERT_TRUE(
        AddIssues(*m_admin, {Unique("parent a "), Unique("parent b "), Unique("parent c ")}, ids))
        << m_admin->Failure();
    // A priority for the first issue, and a type its rule takes away.
    CNBRequestLoadEditDefect view;
    view.m_nRecordId = ids[0];
    view.m_nMode = kItemWindowView;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(m_admin->Ask(view, answer, "view")) << m_admin->Failure();
    auto* viewed = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
    ASSERT_NE(viewed, nullptr);
    int32_t priority = 0;
    int32_t type = 0;
    ASSERT_TRUE(viewed->m_popups[CNBRequestLoadEditDefectResp::kPopupField5].Get()->GetItem(
        2, &priority, nullptr));
    ASSERT_TRUE(viewed->m_popups[CNBRequestLoadEditDefectResp::kPopupField4].Get()->GetItem(
        2, &type, nullptr));
    std::unique_ptr<CNBRequest> fetched;
    const CNBRequestGetItemToZazizResp* record = m_admin->FetchIssue(ids[0], true, fetched);
    // The fetched item belongs to the answer and is const, so the change is made on a copy. The
    // fetch with true locked the issue, and the Unlock after the save frees it again.
    ASSERT_NE(record, nullptr) << m_admin->Failure();
    std::unique_ptr<CDefect> changed =
        static_cast<const CDefect&>(*record->m_item.Get()).CreateCopy();
    changed->SetPriorityID(priority);
    ASSERT_TRUE(m_admin->SaveRecord(kItemKindDefect, std::move(changed)) && m_admin->Unlock(ids[0]))
        << m_admin->Failure();

    LogOnAsAdministrator();
    // Nothing is asked without ids, nor while no field has a parent.
    CParentFieldValuesList untouched;
    // The entry put in beforehand shows how the two calls differ although both return 0: null ids
    // leave the list as it was, while real ids with no parent field empty it.
    untouched.Append(std::make_unique<CParentFieldValue>(kPriorityField, 1));
    EXPECT_EQ(Doc().GetRelationalParentFieldValues(0, nullptr, kItemKindDefect, untouched), 0);
    EXPECT_EQ(untouched.GetCount(), 1);
    const auto first = NBIdList({ids[0]});
    EXPECT_EQ(Doc().GetRelationalParentFieldValues(0, first.get(), kItemKindDefect, untouched), 0);
    EXPECT_EQ(untouched.GetCount(), 0);

    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CRelationalFieldRecordList> relations = Doc().GetFieldRelationships(&lock);
    ASSERT_NE(relations, nullptr) << LastBox();
    ASSERT_EQ(lock, nullptr);
    // New relationships are appended, so the count taken here marks where those of this test
    // begin. The clean-up at the end relies on it.
    const ArrayIndexT before = relations->GetCount();
    auto relation = std::make_unique<CRelationalFieldRecord>(kPriorityField, kTypeField);
    relation->SetRecordID(-1);
    relation->EnsureRuleForParentItem(priority);
    // The rule was just ensured for this priority, so the lookup has one to find and its result is
    // used without a check.
    relation->FindRuleForParentItem(priority)->AddChild(type);
    relations->Append(std::move(relation));
    ASSERT_TRUE(Doc().SaveFieldRelationships(*relations)) << LastBox();
    // A fresh lookup knows the relationship.
    ASSERT_TRUE(m_client->CloseProject());
    LogOnAsAdministrator();

    struct Case {
        std::vector<int32_t> issues;
        int32_t result;
        int32_t value;
    };
    // Only ids[0] was given a priority; the other two still have 0. Together with ids[1] it
    // differs, which gives result 18 and the conflict value. The pair ids[1] and ids[2] agrees on
    // 0, and a single issue gives its own priority. The 18 is an answer and not a failure, so no
    // box may appear.
    const Case cases[] = {
        {{ids[0], ids[1]}, 18, kParentValueConflict},
        {{ids[1], ids[2]}, 0, 0},
        {{ids[0]}, 0, priority},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CParentFieldValuesList values;
        const auto issues = NBIdList(c.issues);
        EXPECT_EQ(Doc().GetRelationalParentFieldValues(0, issues.get(), kItemKindDefect, values),
                  c.result);
        ASSERT_EQ(values.GetCount(), 1);
        EXPECT_EQ(values.GetAt(1)->GetFieldKey(), kPriorityField);
        EXPECT_EQ(values.GetAt(1)->GetValue(), c.value);
    }
    EXPECT_TRUE(Boxes().empty()) << LastBox();

    // The relationship goes again.
    relations = Doc().GetFieldRelationships(&lock);
    ASSERT_NE(relations, nullptr);
    // Entries up to before belong to others and stay. With before at 2, for example, marking
    // starts at entry 3. The records are flagged and the save carries out the deletion. Left in
    // place, the relationship would break the check near the top of this test, which expects no
    // parent field, on another run against the same project.
    for (ArrayIndexT i = before + 1; i <= relations->GetCount(); ++i) {
        relations->GetAt(i)->SetDeleted();
    }
    EXPECT_TRUE(Doc().SaveFieldRelationships(*relations)) << LastBox();
}

}  // namespace nb_document_issue_requests_test
