/*
 * Sends requests through a session's HandleRequest for workflow graphs, link diagrams, link
 * editing, link searches and hyperlinks, then checks the answers together with the state they
 * leave in the session and the project cache. Helpers in the link fixture build a request, send it
 * and cast the answer, while the tests log sessions on, narrow their rights and compare status
 * codes and ids. Drawing writes into a temporary folder per test, so leftover files can be
 * counted. The project cache outlives a session: a test that stores or deletes records has to mind
 * what the tests after it expect. The hyperlink fixture builds on the link fixture and adds stored
 * hyperlinks.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/files/report_file_messages.h"
#include "messages/find/filter_messages.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/items/item_messages.h"
#include "messages/links/link_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/reports/report_messages.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/defect_hyperlink.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "platform/graphviz/dot_runner.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that picture bytes compare unchanged. A file that cannot be opened gives an
// empty string and no exception, so a missing picture shows up as a failed comparison in the
// caller.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The session's temporary folder is the system's here: a private one per test.
class LinkSessionTest : public UserSessionTest {
protected:
    // The base fixture comes first, then the folder is checked before its path is used. A fatal
    // failure here makes gtest skip the test body but still run TearDown, where resetting the
    // empty m_tmpdir does no harm.
    void SetUp() override {
        UserSessionTest::SetUp();
        ASSERT_TRUE(m_temp.Ok());
        m_root = m_temp.Root();
        // TMPDIR has to be in place before a test logs a session on and draws, since the tests
        // look for pictures under m_root.
        m_tmpdir = std::make_unique<NBScopedEnv>("TMPDIR", m_temp.Root());
    }
    void TearDown() override {
        // The variable goes before the base fixture is torn down and before m_temp, which lives as
        // long as the fixture object, is destroyed.
        m_tmpdir.reset();
        UserSessionTest::TearDown();
    }
    // The index counts from 0 while the seeded summaries count from 1: a search for "seeded 2"
    // finds IssueId(1). The seeded link joins IssueId(0) and IssueId(1).
    int32_t IssueId(size_t index) const { return m_project.Issues()[index]; }
    // Tests that need a real picture ask this first and skip where it is false. The hanging
    // program test needs no such check, as it brings its own script.
    static bool HasJpegDot() { return CNBDotRunner().HasJpegOutput(); }
    // A stand-in for dot: a shell script with the given body.
    std::string FakeDot(const std::string& body) {
        const fs::path path = m_root / "fake-dot";
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement. That matters because a file still open for writing may be refused when it is
        // executed.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        // A freshly written file has no execute permission, which the session needs to run it. The
        // script stays in m_root, so a listing of that folder has to expect it.
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    // Gives back the untyped answer: refusals are checked by status alone, and tests that want the
    // image cast it themselves.
    std::unique_ptr<CNBRequestResponse> Workflow(CNBUserSession& session, const char* graph = "") {
        CNBRequestRunWorkflowGraph request;
        request.GetGraph() = graph;
        return session.HandleRequest(request);
    }
    // The record is a defect here whatever the issue, so callers vary just the style and the id.
    // Styles 0 and 1 are the ones the tests draw.
    std::unique_ptr<CNBRequestResponse> Diagram(CNBUserSession& session, int16_t style,
                                                int32_t issueId) {
        CNBRequestGenerateLinkDiagram request;
        request.m_nStyle = style;
        request.m_nRecordKind = kItemKindDefect;
        request.m_nRecordId = issueId;
        return session.HandleRequest(request);
    }
    // The answer's picture: the path on the session's list, a JPEG, with no
    // graph text left beside it.
    void ExpectListedJpeg(CNBUserSession& session, CNBRequestResponse& answer, bool web) {
        // The ASSERT lines below leave just this helper when they fail; the calling test carries
        // on with its next statement.
        const std::string named = ImageOf(answer);
        ASSERT_EQ(answer.GetStatus(), 0) << answer.GetMessageText().GetText();
        // Guards the substr below: with a name shorter than four characters, size() - 4 would wrap
        // round and substr would throw. Exactly four is refused too, as ".jpg" alone has no stem.
        ASSERT_GT(named.size(), 4u);
        EXPECT_EQ(named.substr(named.size() - 4), ".jpg");
        fs::path path(named);
        if (web) {
            // A web answer gives a bare file name instead of a server path, so it is joined to
            // m_root before the file is looked up. Other sessions get the full path.
            EXPECT_EQ(named.find('/'), std::string::npos) << named;
            path = m_root / named;
        } else {
            EXPECT_EQ(path.parent_path(), m_root);
        }
        EXPECT_TRUE(session.IsTemporaryReportFile(path.c_str())) << path;
        // JPEG data starts with the bytes FF D8 FF, so an empty file or an error text under a .jpg
        // name fails here.
        EXPECT_EQ(ReadFile(path).substr(0, 3), "\xFF\xD8\xFF");
        if (web) {
            // The gateway fetches the picture by the bare name it was given.
            CNBRequestGetGraphicFile fetch;
            fetch.GetName() = named.c_str();
            auto sent = Typed<CNBRequestGetGraphicFileResp>(session.HandleRequest(fetch));
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->GetStatus(), 0);
            EXPECT_EQ(fs::path(sent->GetTransfer().GetPath().GetText()), path);
        }
        // The graph text is looked for under the picture's path without its extension: for
        // "/t/abc.jpg" that is "/t/abc".
        EXPECT_FALSE(fs::exists(path.string().substr(0, path.string().size() - 4)));
        // Exactly one file may be listed, so a caller that draws several pictures in one session
        // must call DeleteTemporaryReportFiles between them.
        EXPECT_EQ(session.GetTemporaryReportFiles().GetCount(), 1u);
    }

    // For a new link the callers pass -1 as the link id and give the issues in ids. For a stored
    // link they pass its id and leave ids empty.
    std::unique_ptr<CNBRequestLoadEditLinkResp> LoadLink(CNBUserSession& session, uint8_t mode,
                                                         int32_t linkId,
                                                         std::vector<int32_t> ids = {}) {
        CNBRequestLoadEditLink request;
        request.m_nMode = mode;
        request.m_nLinkId = linkId;
        for (int32_t id : ids) {
            request.m_issueIds.AppendItem(id);
        }
        return Typed<CNBRequestLoadEditLinkResp>(session.HandleRequest(request));
    }
    // The definition travels with each command, so a call can set the link's definition even when
    // the command itself moves nothing. The stored link test below uses it that way.
    std::unique_ptr<CNBRequestResponse> Update(CNBUserSession& session, int16_t command,
                                               int32_t issueId, int32_t definition) {
        CNBRequestUpdateEditLink request;
        request.m_nDefinitionId = definition;
        request.m_strComment = "why";
        request.m_nCommand = command;
        request.m_nIssueId = issueId;
        return session.HandleRequest(request);
    }
    // Dereferences the lookup directly, so the seeded link must still be in the cache. A test that
    // deletes links has to leave this one alone.
    int32_t SeededDefinition() {
        return Cache().GetProjectLinkManager().FindLink(m_project.LinkId())->GetDefinitionID();
    }
    // The children's issue ids in order.
    static std::vector<int32_t> Children(const CLink& link) {
        std::vector<int32_t> ids;
        // These collections count from 1, so the loop includes the count itself. The same holds
        // for the entry and hyperlink lists below.
        for (ArrayIndexT i = 1; i <= link.GetChildren().GetCount(); ++i) {
            ids.push_back(link.GetChildren().GetLinkedItemAt(i)->GetItemID());
        }
        return ids;
    }
    // Keeps the order and number of the entries. An entry hidden by group security shows up as -1,
    // so a link with two hidden issues gives {-1, -1}.
    static std::vector<int32_t> EntryIds(const CLinkedItemInfoList& index) {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
            ids.push_back(index.GetEntryAt(i)->GetItemID());
        }
        return ids;
    }
    std::unique_ptr<CNBRequestRetrieveLinkedItemInfoForFilterResponse> WebSearch(
        CNBUserSession& session,
        const std::function<void(CNBRequestWebRetrieveLinkedItemInfoForFilter&)>& fill) {
        // A fresh request per call means no field carries over from one search to the next. What
        // does carry over is the session's current filter, which m_bAddToFilter extends.
        CNBRequestWebRetrieveLinkedItemInfoForFilter request;
        fill(request);
        return Typed<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(
            session.HandleRequest(request));
    }

    // The picture a 260 or 347 answer names.
    static std::string ImageOf(CNBRequestResponse& answer) {
        // The two answer types share no accessor that is used here, so the type is probed:
        // workflow first, then link diagram. Another type, or none, records a failure and gives
        // "?", which differs from the empty name expected after a failed drawing.
        if (auto* graph = dynamic_cast<CNBRequestRunWorkflowGraphResp*>(&answer)) {
            return graph->GetImageFile().GetText();
        }
        auto* diagram = dynamic_cast<CNBRequestGenerateLinkDiagramResp*>(&answer);
        EXPECT_NE(diagram, nullptr);
        return diagram != nullptr ? diagram->GetImageFile().GetText() : "?";
    }

    NBTempFolder m_temp;
    fs::path m_root;
    // Held by pointer so that it can be created after the folder is known to exist and dropped in
    // TearDown, ahead of the folder.
    std::unique_ptr<NBScopedEnv> m_tmpdir;
};

// ---------------------------------------------------------------- diagrams

TEST_F(LinkSessionTest, WorkflowGraphAndLinkDiagramAreListedJpegs) {
    if (!HasJpegDot()) {
        GTEST_SKIP() << "dot with jpg output is missing";
    }
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "windows");
        auto session = LoggedOn(web ? CNBSession::kFlagWeb : 0);
        if (web) {
            // A web session must have a workflow open for editing before it may draw the graph.
            // Without this call the answer is status 16, as
            // DrawingNeedsItsRightAndAWebSessionItsWorkflowEdit shows.
            ASSERT_NE(session->SetEditingObject(NBKindCode("wflw"), 0, false), nullptr);
        }
        auto graph = Typed<CNBRequestRunWorkflowGraphResp>(Workflow(*session));
        ExpectListedJpeg(*session, *graph, web);
        // Empties the session's list, because ExpectListedJpeg accepts one listed file and the
        // diagrams below would add more.
        session->DeleteTemporaryReportFiles();
        for (const int16_t style : {0, 1}) {
            auto diagram =
                Typed<CNBRequestGenerateLinkDiagramResp>(Diagram(*session, style, IssueId(0)));
            ExpectListedJpeg(*session, *diagram, web);
            session->DeleteTemporaryReportFiles();
        }
        // Sets the edited object back to kind 0 before the session ends, undoing the web pass's
        // call. In the other pass nothing was set.
        session->SetEditingObject(0, 0, false);
    }
}

// The image is a FIFO: had dot opened it, the request would hang.
TEST_F(LinkSessionTest, AGraphNamingAServerFileDrawsWithoutIt) {
    if (!HasJpegDot()) {
        GTEST_SKIP() << "dot with jpg output is missing";
    }
    const fs::path secret = m_root / "secret.png";
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
    // A plain file would not tell whether it had been read.
    ASSERT_EQ(mkfifo(secret.c_str(), 0600), 0);
    auto session = LoggedOn(0);
    // Names the file in both ways a node can: as the image of a plain node and as the shapefile of
    // an epsf node. Both have to be ignored while the graph is still drawn.
    const std::string graph = "digraph g { a [image=\"" + secret.string() +
                              "\"]; b [shape=epsf, shapefile=\"" + secret.string() +
                              "\"]; a -> b; }";
    auto answer = Typed<CNBRequestRunWorkflowGraphResp>(Workflow(*session, graph.c_str()));
    ExpectListedJpeg(*session, *answer, false);
}

TEST_F(LinkSessionTest, AHangingDrawingProgramIsKilledAndAnswersTheFailureText) {
    // Both drawing requests share the failure path but answer different texts, so each case
    // carries its text and its way of sending.
    struct Case {
        const char* name;
        const char* text;
        std::function<std::unique_ptr<CNBRequestResponse>(CNBUserSession&)> send;
    };
    const Case cases[] = {
        {"workflow", "Unable to draw the workflow graph because the drawing program failed.",
         [&](CNBUserSession& s) { return Workflow(s); }},
        {"links", "Unable to draw the link diagram because the drawing program failed.",
         [&](CNBUserSession& s) { return Diagram(s, 0, IssueId(0)); }},
    };
    // The script sleeps for 300 seconds, so a prompt answer shows that the session gave up at the
    // limit set below and did not wait for the script to end.
    const std::string dot = FakeDot("sleep 300\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        session->SetDrawingProgram(dot.c_str(), 500);
        // Created before the request so that the failure line falls into it, and anew for each
        // case so that the first case's line cannot satisfy the second.
        nb_log_test::LogCapture log;
        auto answer = c.send(*session);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        EXPECT_EQ(ImageOf(*answer), "");
        // Neither the graph text nor a picture stays behind.
        EXPECT_EQ(session->GetTemporaryReportFiles().GetCount(), 0u);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(m_root)) {
            left.push_back(entry.path().filename().string());
        }
        // The script itself lives in the folder, so it is the one name allowed. Comparing the
        // whole listing also catches leftovers that are not on the session's list.
        EXPECT_EQ(left, std::vector<std::string>{"fake-dot"});
        bool logged = false;
        for (const std::string& line : log.Lines()) {
            // Once a matching line has been seen the flag stays true, whatever lines follow it.
            logged =
                logged || line.find("The drawing program failed: dot did not finish in time") !=
                              std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
}

TEST_F(LinkSessionTest, DrawingNeedsItsRightAndAWebSessionItsWorkflowEdit) {
    auto session = LoggedOn(0);
    GrantOnly(*session, {});
    // Status 5 is the answer for a missing right; 16 below is the answer for a request that cannot
    // be carried out in the session's present state.
    EXPECT_EQ(Workflow(*session)->GetStatus(), 5);
    EXPECT_EQ(Diagram(*session, 0, IssueId(0))->GetStatus(), 5);
    // No SetEditingObject call comes before the request, unlike in the first test, so the web
    // session is turned down and no file is listed.
    auto web = LoggedOn(CNBSession::kFlagWeb);
    EXPECT_EQ(Workflow(*web)->GetStatus(), 16);
    EXPECT_EQ(web->GetTemporaryReportFiles().GetCount(), 0u);
}

// ---------------------------------------------------------------- links

TEST_F(LinkSessionTest, ALinkOpenedForEditingElsewhereOpensReadOnlyWithItsHolder) {
    // The name holds an ampersand and angle brackets so that a holder name sent without HTML
    // encoding would differ from the expected one.
    User(0)->SetFirstName("Lee & <Co>");
    auto admin = LoggedOn(0);
    auto opened = LoadLink(*admin, kLinkEditChange, m_project.LinkId());
    ASSERT_EQ(opened->GetStatus(), 0);
    EXPECT_TRUE(opened->m_bEditable);
    ASSERT_TRUE(opened->m_link.IsHeld());
    EXPECT_EQ(opened->m_link->GetRecordID(), m_project.LinkId());
    EXPECT_EQ(EntryIds(*opened->m_items.Get()), (std::vector<int32_t>{IssueId(0), IssueId(1)}));
    EXPECT_GT(opened->m_definitions.GetCount(), 0);

    auto other = LoggedOn(0, 1, 0x2222);
    // Right 140 alone is enough to open a link for change. Further down, 138 and 139 without it
    // get status 5. The link therefore comes up read-only because of the lock and not for want of
    // a right.
    GrantOnly(*other, {140});
    auto shown = LoadLink(*other, kLinkEditChange, m_project.LinkId());
    ASSERT_EQ(shown->GetStatus(), 0);
    // A link held elsewhere is not an error: the status stays 0 and the caller has to look at
    // m_bEditable.
    EXPECT_FALSE(shown->m_bEditable);
    CNBString holder;
    User(0)->GetDisplayName(holder);
    // The expected text is built with the same encoding the answer should carry. The strstr check
    // proves that the encoding changed something; otherwise the comparison would hold for a plain
    // name too.
    holder.EncodeHtmlChars();
    EXPECT_NE(strstr(holder.GetText(), "&lt;Co&gt;"), nullptr);
    EXPECT_STREQ(shown->m_strLockHolder.GetText(), holder.GetText());

    // A cancel gives the lock up: the other session's next open may edit.
    CNBRequestCancelEditLink cancel;
    EXPECT_EQ(admin->HandleRequest(cancel)->GetStatus(), 0);
    EXPECT_EQ(admin->GetEditingLink(), nullptr);
    // This session had the link read-only and held no lock, yet its cancel also answers 0. It also
    // clears the way for opening the link again.
    EXPECT_EQ(other->HandleRequest(cancel)->GetStatus(), 0);
    EXPECT_TRUE(LoadLink(*other, kLinkEditChange, m_project.LinkId())->m_bEditable);
    EXPECT_EQ(other->HandleRequest(cancel)->GetStatus(), 0);

    // Modes need their rights; an unknown link is no link.
    GrantOnly(*admin, {138, 139});
    EXPECT_EQ(LoadLink(*admin, kLinkEditChange, m_project.LinkId())->GetStatus(), 5);
    // Opened for viewing, which the rights just granted allow, so status 16 comes from the unknown
    // id and not from a missing right. The failed load must leave no link being edited.
    auto missing = LoadLink(*admin, kLinkEditView, 99999);
    EXPECT_EQ(missing->GetStatus(), 16);
    EXPECT_STREQ(missing->m_strInvalidReason.GetText(),
                 "The link definition object is missing from the link.");
    EXPECT_EQ(admin->GetEditingLink(), nullptr);
}

TEST_F(LinkSessionTest, ANewLinkIsReorderedTrimmedAndSavedIntoTheCache) {
    auto session = LoggedOn(0);
    const std::vector<int32_t> ids = {IssueId(1), IssueId(2), IssueId(3)};
    auto opened = LoadLink(*session, kLinkEditNew, -1, ids);
    ASSERT_EQ(opened->GetStatus(), 0);
    // The session owns this link. The pointer is used through the steps below and after the
    // refused save, and must not be used once a save succeeds, as the session then drops the link.
    CLink* link = session->GetEditingLink();
    ASSERT_NE(link, nullptr);
    const int32_t definition = SeededDefinition();

    struct Step {
        int16_t command;
        int32_t issue;
        std::vector<int32_t> children;
    };
    // The steps build on one another: children is the order after that row and the starting point
    // of the next. From {ids[1], ids[0], ids[2]}, moving ids[2] up gives {ids[1], ids[2], ids[0]}.
    const Step steps[] = {
        {kLinkItemUp, ids[0], {ids[0], ids[1], ids[2]}},    // the first stays first
        {kLinkItemDown, ids[2], {ids[0], ids[1], ids[2]}},  // the last stays last
        {kLinkItemDown, ids[0], {ids[1], ids[0], ids[2]}},
        {kLinkItemUp, ids[2], {ids[1], ids[2], ids[0]}},
        // The definition has no parent: making one does nothing.
        {kLinkItemMakeParent, ids[1], {ids[1], ids[2], ids[0]}},
        {kLinkItemRemove, ids[2], {ids[1], ids[0]}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Update(*session, step.command, step.issue, definition)->GetStatus(), 0);
        EXPECT_EQ(Children(*link), step.children) << step.command << " " << step.issue;
    }
    EXPECT_FALSE(link->HasParent());
    // The item index has lost the removed issue as well, but keeps the order in which the issues
    // were loaded. The moves reordered just the link's children, which now read ids[1], ids[0].
    EXPECT_EQ(EntryIds(*session->GetEditingLinkItems()), (std::vector<int32_t>{ids[0], ids[1]}));
    // An issue that is not in the link is refused with status 16, and so is a call with -1 for
    // both the issue and the definition.
    EXPECT_EQ(Update(*session, kLinkItemUp, 99999, definition)->GetStatus(), 16);
    EXPECT_EQ(Update(*session, kLinkItemUp, -1, -1)->GetStatus(), 16);

    // 349 adds what the link lacks only; an unknown issue is refused.
    CNBRequestAddItemListToLink add;
    // One of each kind: ids[0] is in the link already, IssueId(0) is not, and 99999 does not
    // exist. Status 16 reports the unknown one, yet IssueId(0) is still added and ids[0] is not
    // doubled, leaving three children.
    for (int32_t id : {ids[0], IssueId(0), 99999}) {
        add.m_issueIds.AppendItem(id);
    }
    EXPECT_EQ(session->HandleRequest(add)->GetStatus(), 16);
    EXPECT_EQ(Children(*link), (std::vector<int32_t>{ids[1], ids[0], IssueId(0)}));
    EXPECT_EQ(session->GetEditingLinkItems()->GetEntryCount(), 3);

    // Without a definition the save says so and keeps the link.
    link->SetDefinitionID(99999);
    CNBRequestSaveEditLink save;
    auto refused = Typed<CNBRequestSaveEditLinkResp>(session->HandleRequest(save));
    // A link that fails validation still answers status 0. The verdict is in m_bLinkValid and the
    // reason in the message text, so a caller must not take the status alone as success.
    EXPECT_EQ(refused->GetStatus(), 0);
    EXPECT_FALSE(refused->m_bLinkValid);
    EXPECT_STREQ(refused->GetMessageText().GetText(), "The link must have a valid definition.");
    // The link has to survive the refusal, since the definition is put right on the same object
    // below and the same request is sent again.
    ASSERT_NE(session->GetEditingLink(), nullptr);

    link->SetDefinitionID(definition);
    const int32_t before = Cache().GetProjectLinkManager().GetLinkCount();
    auto saved = Typed<CNBRequestSaveEditLinkResp>(session->HandleRequest(save));
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_TRUE(saved->m_bLinkValid);
    EXPECT_EQ(session->GetEditingLink(), nullptr);
    // A successful save ends the edit altogether: the link is gone from the session and the filter
    // id of its item list is back at -1.
    EXPECT_EQ(session->GetLinkedItemListFilterId(), -1);
    EXPECT_EQ(Cache().GetProjectLinkManager().GetLinkCount(), before + 1);
    EXPECT_NE(Cache().GetProjectLinkManager().FindItemInfo(kItemKindDefect, ids[0]), nullptr);
    // With no link left in the session, a second save has nothing to store and answers 16.
    EXPECT_EQ(session->HandleRequest(save)->GetStatus(), 16);
    // The stored link is the issue's at once.
    CNBRequestRetrieveLinkManager links;
    // ids[1] belongs to this link and to no other, hence a count of one. A test that left another
    // stored link on IssueId(2) would upset this.
    links.m_item = CHalvornRecordIdentifier(kItemKindDefect, ids[1]);
    auto manager = Typed<CNBRequestRetrieveLinkManagerResp>(session->HandleRequest(links));
    ASSERT_TRUE(manager->m_object.IsHeld());
    EXPECT_EQ(manager->m_object->GetLinkCount(), 1);
}

TEST_F(LinkSessionTest, AStoredLinkIsSavedOnlyWithTheEditRightAndDeletedOnlyWithTheDeleteRight) {
    auto session = LoggedOn(0);
    // A link of the test's own: the suite's stored project keeps its seeded one.
    const CLinkList& links = Cache().GetProjectLinkManager().GetLinks();
    std::vector<int32_t> seeded;
    for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
        seeded.push_back(links.GetLinkAt(i)->GetRecordID());
    }
    ASSERT_EQ(LoadLink(*session, kLinkEditNew, -1, {IssueId(2), IssueId(3)})->GetStatus(), 0);
    // IssueId(2) is already first, so the move changes nothing. The call is there to give the link
    // its definition, without which the save would be refused.
    ASSERT_EQ(Update(*session, kLinkItemUp, IssueId(2), SeededDefinition())->GetStatus(), 0);
    CNBRequestSaveEditLink store;
    ASSERT_EQ(session->HandleRequest(store)->GetStatus(), 0);
    int32_t linkId = -1;
    for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
        const int32_t id = links.GetLinkAt(i)->GetRecordID();
        // Keeps the id that was not noted before the save. If nothing new was stored, linkId stays
        // -1.
        linkId = std::find(seeded.begin(), seeded.end(), id) == seeded.end() ? id : linkId;
    }
    // This is the real proof that the link was stored, because a save refused for an invalid link
    // answers status 0 as well.
    ASSERT_NE(linkId, -1);
    // Looks the link up afresh on each call, so no pointer is held across a save or a deletion
    // that may replace or free the object.
    const auto stored = [&] { return Cache().GetProjectLinkManager().FindLink(linkId); };
    const auto save = [&](const char* comment) {
        // Fetched for editing first, as the link dialog's caller does.
        CNBRequestGetItemToZaziz lock;
        lock.SetRecordKind(kItemKindLink);
        lock.SetRecordId(linkId);
        lock.SetLock(true);
        // The answer to the fetch is not looked at; what the lambda returns is the status of the
        // save that follows.
        session->HandleRequest(lock);
        CNBRequestSaveItemToZaziz request;
        request.m_nRecordKind = kItemKindLink;
        // Works on a clone, so the cached link changes only if the server accepts the save. The
        // request takes over the clone.
        std::unique_ptr<CLink> link = stored()->CloneLink();
        link->SetComment(comment);
        request.m_item.Own(std::move(link));
        return session->HandleRequest(request)->GetStatus();
    };
    const auto remove = [&] {
        CNBRequestDeleteRecords request;
        request.SetKind(kItemKindLink);
        request.GetIds().AppendItem(static_cast<uint32_t>(linkId));
        return session->HandleRequest(request)->GetStatus();
    };
    ASSERT_NE(stored(), nullptr);
    // Copies the text, as the comparison comes after the save attempt, when the link may be a
    // different object.
    const std::string before = stored()->GetComment().GetText();

    // Adding, viewing and deleting links is not editing one.
    GrantOnly(*session, {137, 138, 139, 141, 142});
    EXPECT_EQ(save("refused"), 5);
    EXPECT_EQ(stored()->GetComment().GetText(), before);
    // Nor does editing them allow deleting one.
    GrantOnly(*session, {137, 138, 139, 140, 142});
    EXPECT_EQ(remove(), 5);
    ASSERT_NE(stored(), nullptr);

    // The last grant still includes 140, so the same save that was refused above now goes through.
    EXPECT_EQ(save("saved"), 0);
    EXPECT_STREQ(stored()->GetComment().GetText(), "saved");
    // Right 141 alone is enough to delete. This also takes the test's own link out of the shared
    // project again.
    GrantOnly(*session, {141});
    EXPECT_EQ(remove(), 0);
    EXPECT_EQ(stored(), nullptr);
}

TEST_F(LinkSessionTest, ItemsTheGroupMayNotSeeAreHidden) {
    // The limit is set before the session logs on, so the session works under it from its first
    // request.
    LimitAdminToOwnIssues();
    auto session = LoggedOn(0);
    CNBRequestRetrieveLinkedItemInfo retrieve;
    retrieve.m_identifiers.AddIdentifier(new CHalvornRecordIdentifier(kItemKindDefect, IssueId(0)));
    auto info = Typed<CNBRequestRetrieveLinkedItemInfoResp>(session->HandleRequest(retrieve));
    ASSERT_EQ(info->GetStatus(), 0);
    ASSERT_TRUE(info->m_object.IsHeld());
    ASSERT_EQ(info->m_object->GetEntryCount(), 1);
    // A hidden item is not dropped from the answer: its entry stays, with -1 for the id and a
    // fixed text for the title.
    EXPECT_EQ(info->m_object->GetEntryAt(1)->GetItemID(), -1);
    EXPECT_STREQ(info->m_object->GetEntryAt(1)->GetTitle().GetText(),
                 "Hidden because of group security");

    auto view = LoadLink(*session, kLinkEditView, m_project.LinkId());
    ASSERT_EQ(view->GetStatus(), 0);
    // Both issues of the seeded link are hidden, and the link itself still opens, with two
    // entries.
    EXPECT_EQ(EntryIds(*view->m_items.Get()), (std::vector<int32_t>{-1, -1}));

    CNBRequestRetrieveLinkManager manager;
    manager.m_item = CHalvornRecordIdentifier(kItemKindDefect, IssueId(0));
    auto links = Typed<CNBRequestRetrieveLinkManagerResp>(session->HandleRequest(manager));
    ASSERT_TRUE(links->m_object.IsHeld());
    for (int32_t i = 1; i <= links->m_object->GetEntryCount(); ++i) {
        EXPECT_EQ(links->m_object->GetIndex().GetEntryAt(i)->GetItemID(), -1);
    }
    // Nor does a search find them.
    auto found = WebSearch(*session, [](auto& r) { r.m_nAction = kLinkSearchCurrentFilter; });
    ASSERT_TRUE(found->m_items.IsHeld());
    EXPECT_EQ(found->m_items->GetEntryCount(), 0);
}

TEST_F(LinkSessionTest, TheLinksOfAnItemAndTheirRights) {
    auto session = LoggedOn(0);
    CNBRequestRetrieveLinkManager request;
    request.m_item = CHalvornRecordIdentifier(kItemKindDefect, IssueId(0));
    auto linked = Typed<CNBRequestRetrieveLinkManagerResp>(session->HandleRequest(request));
    ASSERT_TRUE(linked->m_object.IsHeld());
    EXPECT_NE(linked->m_object->FindLink(m_project.LinkId()), nullptr);
    // IssueId(3) must have no stored link for this to hold. The new link test removes it from its
    // link before saving, and the stored link test deletes the link that held it.
    request.m_item = CHalvornRecordIdentifier(kItemKindDefect, IssueId(3));
    EXPECT_FALSE(Typed<CNBRequestRetrieveLinkManagerResp>(session->HandleRequest(request))
                     ->m_object.IsHeld());
    // Either grant is a single right: 141 is enough to read an item's links, while 137 is not.
    GrantOnly(*session, {141});
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 0);
    GrantOnly(*session, {137});
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 5);
    // The request names no items and is still refused, so the right is checked even when there is
    // nothing to look up.
    CNBRequestRetrieveLinkedItemInfo info;
    EXPECT_EQ(session->HandleRequest(info)->GetStatus(), 5);
}

TEST_F(LinkSessionTest, TheSearchFilterFollowsTheChoice) {
    auto session = LoggedOn(0);
    const int32_t stored = SaveTestFilter(Cache(), User(0)->GetRecordID(), 1, "links search");
    struct Case {
        int32_t choice;
        int32_t answered;
        bool hasFilter;
    };
    // The session default comes back under the ad hoc id, while the other choices come back
    // unchanged. An unknown id such as 99999 is no error: it answers status 0 without a filter,
    // and the full list of issues still comes.
    const Case cases[] = {
        {kLinkFilterSessionDefault, kLinkFilterAdHoc, true},
        {kLinkFilterAdHoc, kLinkFilterAdHoc, true},
        {kLinkFilterNone, kLinkFilterNone, false},
        {stored, stored, true},
        {99999, 99999, false},
    };
    for (const Case& c : cases) {
        CNBRequestRetrieveLinkedItemInfoForFilter request;
        request.m_nFilterId = c.choice;
        auto answer = Typed<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(
            session->HandleRequest(request));
        ASSERT_EQ(answer->GetStatus(), 0) << c.choice;
        EXPECT_EQ(answer->m_nFilterId, c.answered) << c.choice;
        EXPECT_EQ(answer->m_filter.IsHeld(), c.hasFilter) << c.choice;
        ASSERT_TRUE(answer->m_items.IsHeld());
        EXPECT_EQ(answer->m_items->GetEntryCount(), static_cast<int32_t>(IssueCount())) << c.choice;
    }
    // A sent filter on a field the user may not see is refused.
    session->GetFieldSecurity().SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    auto sent = std::make_unique<CDefectFilter>();
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
    row->m_pRestriction->SetFieldKey(2);
    sent->InsertRow(1, std::move(row));
    CNBRequestRetrieveLinkedItemInfoForFilter request;
    // The filter travels inside the request instead of being chosen by id, so its fields have to
    // be checked against the session's field security, giving status 5.
    request.m_nFilterId = kLinkFilterSent;
    request.m_filter.Own(std::move(sent));
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 5);
}

TEST_F(LinkSessionTest, TheWebSearchFindsByTextAndNumberWithinFieldSecurity) {
    auto session = LoggedOn(0);
    auto bySummary = WebSearch(*session, [](auto& r) {
        r.m_nAction = kLinkSearchText;
        r.m_nSearchField = 1;
        r.m_strSearchText = "seeded 2";
    });
    ASSERT_EQ(bySummary->GetStatus(), 0);
    EXPECT_EQ(bySummary->m_nFilterId, kLinkFilterAdHoc);
    ASSERT_TRUE(bySummary->m_items.IsHeld());
    // The summaries are numbered from 1, so "seeded 2" belongs to index 1.
    EXPECT_EQ(EntryIds(*bySummary->m_items.Get()), std::vector<int32_t>{IssueId(1)});

    const int32_t number = Issue(IssueId(2))->GetDefectNum();
    // An issue may have no number, in which case a search by number has nothing to look for and is
    // left out.
    if (number > 0) {
        auto byNumber = WebSearch(*session, [&](auto& r) {
            r.m_nAction = kLinkSearchIssueNumber;
            r.m_nIssueNumber = number;
        });
        ASSERT_TRUE(byNumber->m_items.IsHeld());
        EXPECT_EQ(EntryIds(*byNumber->m_items.Get()), std::vector<int32_t>{IssueId(2)});
    }

    // Twelve rows already: one more is refused with the text of the find.
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(WebSearch(*session,
                            [](auto& r) {
                                r.m_nAction = kLinkSearchText;
                                r.m_nSearchField = 1;
                                r.m_strSearchText = "seeded";
                                r.m_bAddToFilter = true;
                            })
                      ->GetStatus(),
                  0)
            << i;
    }
    auto full = WebSearch(*session, [](auto& r) {
        r.m_nAction = kLinkSearchText;
        r.m_nSearchField = 2;
        r.m_strSearchText = "x";
        r.m_bAddToFilter = true;
    });
    EXPECT_EQ(full->GetStatus(), 16);
    EXPECT_STREQ(full->GetMessageText().GetText(),
                 "This cannot be applied to the current filter since it contains the maximum "
                 "number of restrictions.");

    // The numbers used in m_nSearchField are not field keys: hiding keys 1 and 54 is what makes
    // search fields 2 and 4, and the search by issue number, answer status 5.
    for (int32_t field : {1, 54}) {
        session->GetFieldSecurity().SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
    }
    for (int32_t field : {2, 4}) {
        EXPECT_EQ(WebSearch(*session,
                            [&](auto& r) {
                                r.m_nAction = kLinkSearchText;
                                r.m_nSearchField = field;
                                r.m_strSearchText = "x";
                            })
                      ->GetStatus(),
                  5)
            << field;
    }
    EXPECT_EQ(WebSearch(*session,
                        [](auto& r) {
                            r.m_nAction = kLinkSearchIssueNumber;
                            r.m_nIssueNumber = 1;
                        })
                  ->GetStatus(),
              5);
    // Right 138 alone does not allow searching, not even with the current filter, which names no
    // field of its own.
    GrantOnly(*session, {138});
    EXPECT_EQ(
        WebSearch(*session, [](auto& r) { r.m_nAction = kLinkSearchCurrentFilter; })->GetStatus(),
        5);
}

TEST_F(LinkSessionTest, CandidatesForALinkComeThroughTheIssueListsFilter) {
    auto session = LoggedOn(0);
    // The find filter shown in the issue list: held as a copy under -3.
    CNBRequestFindDefects find;
    find.m_nFindKind = kFindKindField2;
    find.m_strText = "seeded 3";
    // The find has to come first: it leaves its filter in the session, and the load below, which
    // names no filter itself, draws its candidates through it.
    ASSERT_EQ(session->HandleRequest(find)->GetStatus(), 0);
    CNBRequestLoadAddDefects load;
    auto answer = Typed<CNBRequestLoadAddDefectsResp>(session->HandleRequest(load));
    ASSERT_EQ(answer->GetStatus(), 0);
    ASSERT_TRUE(answer->m_items.IsHeld());
    EXPECT_EQ(EntryIds(*answer->m_items.Get()), std::vector<int32_t>{IssueId(2)});
    const int32_t selected = answer->m_filters.GetSelection();
    // Positions count from 1, so a selection of 0 would not be a row. It is checked before it is
    // used as an index.
    ASSERT_GT(selected, 0);
    EXPECT_EQ(answer->m_filters.GetItemId(selected), kLinkFilterAdHoc);
    EXPECT_STREQ(answer->m_filters.GetItemTextPtr(selected)->GetText(), "Find Results");
}

// ---------------------------------------------------------------- hyperlinks

class HyperlinkSessionTest : public LinkSessionTest {
protected:
    // A hyperlink of ann's to the issue; its record id.
    int32_t AddHyperlink(int32_t issueId, int32_t timesUsed) {
        auto link = std::make_unique<CDefectHyperlink>();
        // The record id starts at -1 and is filled in when the cache stores the hyperlink; the
        // tests then find the record by that id.
        link->SetRecordID(-1);
        link->SetUserId(m_project.Users()[1]);
        link->SetDefectId(issueId);
        link->SetTimesUsed(timesUsed);
        link->SetCreated(CHVDateTime(CHVBaseDateTime::kKindNow));
        // Taken before the move, since link is null afterwards. Reading the id from it relies on
        // the cache keeping this very object.
        CDefectHyperlink* raw = link.get();
        CNBString key;
        EXPECT_EQ(Cache().AddDefectHyperlink(std::move(link), key, true), 0);
        return raw->GetRecordID();
    }
};

TEST_F(HyperlinkSessionTest, ListsGoOutWithoutKeysAndDeletionsAnswerTheRest) {
    const int32_t first = AddHyperlink(IssueId(0), 2);
    const int32_t second = AddHyperlink(IssueId(1), 0);
    auto session = LoggedOn(0);
    GrantOnly(*session, {});
    CNBReqGetDefectHyperlinkList get;
    EXPECT_EQ(session->HandleRequest(get)->GetStatus(), 5);
    // The flag is set unless cleared, which is why the first request needed a right. Listing
    // without editing is open to a user with no rights at all.
    get.m_bForEditing = false;
    auto listed = Typed<CNBReqGetDefectHyperlinkListResp>(session->HandleRequest(get));
    ASSERT_EQ(listed->GetStatus(), 0);
    // Counts exactly the two hyperlinks added above, so this test relies on starting with none
    // stored. The next test clears them first.
    ASSERT_EQ(listed->GetList()->GetCount(), 2u);
    // The wire form a client reads holds no key tail.
    CNBReqGetDefectHyperlinkListResp read;
    CNBReqBuffer buffer;
    // Writes the answer out and reads it back into a second object, so the check is made on what
    // was really sent and not on the server's own copy.
    Load(buffer, WireBytes(*listed));
    ASSERT_EQ(read.ReadFromBuffer(buffer), 0);
    for (ArrayIndexT i = 1; i <= read.GetList()->GetCount(); ++i) {
        EXPECT_STREQ(read.GetList()->GetHyperlinkAt(i)->GetKeyTail().GetText(), "");
    }

    CNBReqDeleteDefectHyperlink remove;
    remove.m_recordIds.AppendItem(first);
    remove.m_bReturnList = true;
    EXPECT_EQ(session->HandleRequest(remove)->GetStatus(), 5);
    GrantOnly(*session, {75});
    // The same request as the one refused above, now with right 75. With m_bReturnList set, the
    // answer carries the hyperlinks that remain, here just the second one.
    auto left = Typed<CNBReqDeleteDefectHyperlinkResp>(session->HandleRequest(remove));
    ASSERT_EQ(left->GetStatus(), 0);
    ASSERT_EQ(left->GetList()->GetCount(), 1u);
    EXPECT_EQ(left->GetList()->GetHyperlinkAt(1)->GetRecordID(), second);
}

TEST_F(HyperlinkSessionTest, TheWebRowsAreSortedOnceAndNameTheIssue) {
    // The suite's project keeps what earlier tests stored.
    CDefectHyperlinkList earlier;
    // A copy is walked to collect the ids, so the deletion does not disturb the list being read.
    ASSERT_TRUE(Cache().GetDefectHyperlinkListCopy(earlier));
    CAdvDynamicArray ids(4);
    for (ArrayIndexT i = 1; i <= earlier.GetCount(); ++i) {
        ids.AppendItem(earlier.GetHyperlinkAt(i)->GetRecordID());
    }
    // False is the good result of this call. The placeholder row checked below confirms that
    // nothing was left.
    EXPECT_FALSE(Cache().DeleteDefectHyperlinks(ids, true));
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CNBReqWebGetEditHyperlinkList get;
    get.m_nSortField = CDefectHyperlinkList::kSortByTimesUsed;
    auto none = Typed<CNBReqWebGetEditHyperlinkListResp>(session->HandleRequest(get));
    ASSERT_EQ(none->GetStatus(), 0);
    // An empty list still gives one row, a placeholder text, so a count of 1 does not by itself
    // mean that a hyperlink exists.
    ASSERT_EQ(none->m_hyperlinks.GetCount(), 1);
    EXPECT_STREQ(none->m_hyperlinks.GetItemTextPtr(1)->GetText(), "<None Defined>");

    const int32_t used = AddHyperlink(IssueId(2), 7);
    const int32_t unused = AddHyperlink(IssueId(3), 1);
    // With direction 2 the larger count comes first: the hyperlink used 7 times precedes the one
    // used once, and the first row is selected.
    get.m_nSortDirection = 2;
    auto rows = Typed<CNBReqWebGetEditHyperlinkListResp>(session->HandleRequest(get));
    ASSERT_EQ(rows->m_hyperlinks.GetCount(), 2);
    EXPECT_EQ(rows->m_hyperlinks.GetItemId(1), used);
    EXPECT_EQ(rows->m_hyperlinks.GetItemId(2), unused);
    EXPECT_EQ(rows->m_hyperlinks.GetSelection(), 1);
    const std::string text = rows->m_hyperlinks.GetItemTextPtr(1)->GetText();
    // The row shows the issue id and the use count in brackets: issue 12 used 7 times would read
    // "[12] [7]".
    EXPECT_NE(text.find("[" + std::to_string(IssueId(2)) + "] [7]"), std::string::npos) << text;
    CDefectHyperlinkList stored;
    ASSERT_TRUE(Cache().GetDefectHyperlinkListCopy(stored));
    for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
        // The row text must not contain a stored key tail. An empty tail would be found at
        // position 0 and fail, so the check also needs the stored tails to be non-empty.
        EXPECT_EQ(text.find(stored.GetHyperlinkAt(i)->GetKeyTail().GetText()), std::string::npos);
    }
    // Unlike the plain list request with its editing flag cleared, the web list needs a right, and
    // a session without one gets status 5.
    GrantOnly(*session, {});
    EXPECT_EQ(session->HandleRequest(get)->GetStatus(), 5);
}

}  // namespace
}  // namespace nb_user_session_test
