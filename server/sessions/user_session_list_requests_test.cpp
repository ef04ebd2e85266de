/*
 * Exercises how a user session answers list requests: going to an issue by number, exporting,
 * listing, selecting, SOAP lists and the web form that edits list columns. Small helpers build a
 * request, pass it straight to HandleRequest and hand back the response. The tests first change
 * cached records, rights or display settings, then send the request, because the answer is worked
 * out from that state. Some answers are also turned into wire bytes and read again, so that the
 * streamed form is checked as well as the object. Rows, columns and array items count from 1 here,
 * while the seeded Issues() and Users() count from 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/files/fs_helpers.h"
#include "common/wire/message_test_support.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class ListsTest : public UserSessionTest {
protected:
    // Gives the record held in the cache, not a copy, so a setter called on it changes what the
    // sessions of the test see. The result of the lookup is dereferenced at once, so the index
    // must name a seeded issue that is still in the cache.
    CDefect& CachedIssue(size_t index) {
        return *static_cast<CDefect*>(
            m_db.m_cache.GetDefectList().FindItemByRecordID(m_project.Issues()[index]));
    }
};

// Looks an issue up by its number, not its record id. Refusals are read through Typed as well, so
// the handler has to answer with this response type even when the status is not 0.
std::unique_ptr<CNBReqGetGotoDefectInfoResp> GoTo(CNBUserSession& session, int32_t number) {
    CNBReqGetGotoDefectInfo request;
    request.m_nDefectNumber = number;
    request.m_bByNumber = true;
    return Typed<CNBReqGetGotoDefectInfoResp>(session.HandleRequest(request));
}

TEST_F(ListsTest, GoingToAnIssueNumberFindsOnlyWhatTheUserMaySee) {
    CachedIssue(0).SetDefectNum(15);
    CachedIssue(1).SetDefectNum(16);
    // A deleted issue still has its number, so the lookup for 16 ends in status 5 (no access),
    // whereas 77, which no issue carries here, ends in 6.
    CachedIssue(1).SetDeleted(true);
    auto session = LoggedOn(0);
    auto found = GoTo(*session, 15);
    EXPECT_EQ(found->GetStatus(), 0);
    EXPECT_EQ(found->m_nRecordId, m_project.Issues()[0]);
    EXPECT_NE(found->m_nCommandFlags & kGotoMayEdit, 0);

    auto deleted = GoTo(*session, 16);
    EXPECT_EQ(deleted->GetStatus(), 5);
    EXPECT_STREQ(deleted->GetMessageText().GetText(),
                 "You do not have security access to view the specified record.");
    EXPECT_EQ(GoTo(*session, 77)->GetStatus(), 6);

    auto viewer = LoggedOn(0, 0, 0x2222);
    // Right 2 alone lets the user view issues. The same issue 15 is found as before, and just the
    // edit bit drops out of the command flags.
    GrantOnly(*viewer, {2});
    auto viewed = GoTo(*viewer, 15);
    EXPECT_EQ(viewed->GetStatus(), 0);
    EXPECT_EQ(viewed->m_nCommandFlags & kGotoMayEdit, 0) << "no edit bit without right 3";

    // Comes after the checks that need user 0 to see issue 15, and before the logon of the session
    // that is to feel the limit.
    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x3333);
    EXPECT_EQ(GoTo(*limited, 15)->GetStatus(), 5) << "the admin found none of the seeded issues";
}

// An empty id list asks for every visible record of the kind; otherwise the ids narrow the export.
// The number of fields decides the number of columns in the result.
std::unique_ptr<CNBRequestGetExportRecordListResp> Export(CNBUserSession& session, int32_t kind,
                                                          std::initializer_list<int32_t> fields,
                                                          std::initializer_list<int32_t> ids) {
    CNBRequestGetExportRecordList request;
    request.SetKind(kind);
    for (int32_t field : fields) {
        request.GetFieldIds().AppendItem(static_cast<uint32_t>(field));
    }
    for (int32_t id : ids) {
        request.GetIds().AppendItem(static_cast<uint32_t>(id));
    }
    return Typed<CNBRequestGetExportRecordListResp>(session.HandleRequest(request));
}

TEST_F(ListsTest, AnExportListsTheVisibleRecordsOfItsKindOnly) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(bob))->SetCustomer(true);
    auto session = LoggedOn(0);
    // Three ids go in and one row comes out: ann stays, bob drops out because he was just made a
    // customer, and 999999 matches no user. Dropped ids do not make the request fail, so the
    // status is still 0.
    auto users = Export(*session, kItemKindUser, {1, 2}, {ann, bob, 999999});
    ASSERT_EQ(users->GetStatus(), 0);
    ASSERT_NE(users->GetRecordList(), nullptr);
    EXPECT_EQ(users->GetRecordList()->GetRowCount(), 1) << "the customer and the unknown id go";
    EXPECT_EQ(users->GetRecordList()->GetColumnCount(), 2);
    int32_t id = 0;
    // The row index starts at 1, and null is passed for the details that are not wanted.
    users->GetRecordList()->GetRowInfo(1, &id, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(id, ann);
    EXPECT_TRUE(users->HasPreparedBuffer());

    auto issues = Export(*session, kItemKindDefect, {7}, {});
    EXPECT_EQ(issues->GetRecordList()->GetRowCount(),
              static_cast<int32_t>(m_project.Issues().size()));

    auto noExport = LoggedOn(0, 0, 0x2222);
    // Issue export needs two rights together. This session can view issues (2) but lacks 72; the
    // next has 72 but lacks 2. Both are refused with 5.
    GrantOnly(*noExport, {2, 6});
    EXPECT_EQ(Export(*noExport, kItemKindDefect, {7}, {})->GetStatus(), 5);
    auto noView = LoggedOn(0, 0, 0x3333);
    GrantOnly(*noView, {72, 6});
    EXPECT_EQ(Export(*noView, kItemKindDefect, {7}, {})->GetStatus(), 5);

    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x4444);
    // A limit to own issues is not a refusal here: the export still carries a record list, only
    // with no rows. Going to a single issue under the same limit gives status 5 instead.
    EXPECT_EQ(Export(*limited, kItemKindDefect, {7}, {})->GetRecordList()->GetRowCount(), 0);
}

TEST_F(ListsTest, TheListFlagsCarryTheLabelsAndTheGlobalUserRights) {
    auto session = LoggedOn(0);
    CNBRequestGetListAvailFlagsAndFieldLookupList request;
    auto response =
        Typed<CNBRequestGetListAvailFlagsAndFieldLookupListResp>(session->HandleRequest(request));
    EXPECT_EQ(response->GetStatus(), 0);
    ASSERT_TRUE(response->m_displayNames);
    EXPECT_GT(response->m_displayNames->GetCount(), 0);
    // The masks are compared with what the session itself reports, so this test holds when the
    // meaning of a bit changes and fails when the answer and the session disagree.
    EXPECT_EQ(response->m_nCommandMask, session->GetWebNavigationFlags());
    EXPECT_EQ(response->m_nGlobalUserRights, session->GetGlobalUserRightsMask());
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

// A first position of 1 or more asks for the list from that row; 0 from a web session means the
// position used last.
std::unique_ptr<CNBRequestGetRecordListResp> ListOf(CNBUserSession& session, int32_t kind,
                                                    int32_t first) {
    CNBRequestGetRecordList request;
    request.m_nListKind = kind;
    request.m_nFirstPosition = first;
    return Typed<CNBRequestGetRecordListResp>(session.HandleRequest(request));
}

// What the client reads from the streamed answer.
std::unique_ptr<CNBRequestGetRecordListResp> ReadBack(CNBRequestGetRecordListResp& sent) {
    // Sends the answer through bytes into a fresh object, so whatever the callers check has really
    // been on the wire. A failed read is reported with EXPECT, since ASSERT cannot be used in a
    // function that returns a value; the caller then gets a partly filled response.
    auto back = std::make_unique<CNBRequestGetRecordListResp>();
    const NBBytes bytes = WireBytes(sent);
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    EXPECT_EQ(back->ReadFromBuffer(buffer), 0);
    return back;
}

TEST_F(ListsTest, AnIssueListStreamsEveryVisibleIssueAndTheWebResumesItsPage) {
    auto session = LoggedOn(0);
    // What the logon reads for a user with no settings of its own.
    session->GetDisplaySettings().SetDefaultColumns();
    auto issues = ListOf(*session, kItemKindDefect, 0);
    ASSERT_EQ(issues->GetStatus(), 0) << issues->GetMessageText().GetText();
    auto read = ReadBack(*issues);
    ASSERT_NE(read->GetRecordList(), nullptr);
    EXPECT_EQ(read->GetRecordList()->GetRowCount(), static_cast<int32_t>(IssueCount()));
    EXPECT_EQ(read->m_nRowsSent, static_cast<int32_t>(IssueCount()));
    EXPECT_GT(read->m_nColumnCount, 0);
    EXPECT_EQ(session->GetShownList(kItemKindDefect), nullptr) << "a non-web list is dropped";

    auto web = LoggedOn(CNBSession::kFlagWeb, 0, 0x2222);
    // The first request moves the web session's page to 2. The second sends 0 and must report 2
    // back, so the two have to run in this order on the same session.
    ASSERT_EQ(ListOf(*web, kItemKindDefect, 2)->GetStatus(), 0);
    auto resumed = ListOf(*web, kItemKindDefect, 0);
    EXPECT_EQ(resumed->m_nFirstPosition, 2) << "a first index of 0 resumes where the page was";

    EXPECT_EQ(ListOf(*session, NBKindCode("zzzz"), 1)->GetStatus(), 11);
    auto blind = LoggedOn(0, 0, 0x3333);
    // Right 3, the one that gives the edit bit, does not include viewing: without right 2 the list
    // is refused.
    GrantOnly(*blind, {3});
    EXPECT_EQ(ListOf(*blind, kItemKindDefect, 1)->GetStatus(), 5);
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

// The issue window shows the number (1) and the summary (2), sorted on the
// summary first and the id second.
void ShowIdAndSummary(CNBUserSession& session, int16_t perPage) {
    // A failed ASSERT in here leaves only this helper, and the calling test runs on with whatever
    // settings were made so far.
    CUserDisplaySettings& settings = session.GetDisplaySettings();
    settings.SetDefaultColumns();
    CColumnAttributeList* columns = settings.GetColumnAttributeList(kItemKindDefect);
    ASSERT_NE(columns, nullptr);
    // The default columns were just filled in, so they are removed first; otherwise the two added
    // below would not be the whole list. Afterwards field 1 is column 1 and field 2 is column 2,
    // which lets the tests use the same number for both.
    columns->EmptyListAndDeleteContents();
    columns->AddColumn(1, 64);
    columns->AddColumn(2, 64);
    settings.SetPrimarySortField(kItemKindDefect, 2);
    settings.SetSecondarySortField(kItemKindDefect, 1);
    settings.SetRecordsPerPage(perPage);
}

// Searches the rows by record id, so callers need not know the sort order. Returns null when the
// record has no row or the cell cannot be read. The text belongs to the list, which must stay
// alive while the pointer is used.
const CNBString* CellText(const CNBRecordList& list, int32_t recordId, int32_t column) {
    for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        const CNBRecordListCell* cell = nullptr;
        if (id == recordId && list.GetCell(row, column, &cell, nullptr)) {
            return cell->GetObject<CNBString>();
        }
    }
    return nullptr;
}

bool HeadingEndsWith(const CNBRequestGetRecordListResp& list, int32_t column, const char* end) {
    CNBString heading;
    list.m_columns.GetItem(column, nullptr, &heading);
    const std::string text = heading.GetText();
    const std::string suffix = end;
    // The length is compared first because the subtraction on the next line is unsigned: a heading
    // shorter than the suffix would wrap around to a huge offset.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST_F(ListsTest, AWebPageCutsLongCellsMarksSortHeadingsAndComesFromTheKeptIds) {
    // With a limit of 8, "Twelve chars" (12 bytes) keeps 8 - 3 = 5 bytes and gains three dots,
    // which makes "Twelv...", again 8 long. "Eight ch" is exactly 8 and must not be touched. Limit
    // and summaries have to be set before the list is requested.
    Cache().GetProjectOptions().SetNumber(kOptColumnTextLimit, 8);
    CachedIssue(0).SetSummary("Twelve chars");
    CachedIssue(1).SetSummary("Eight ch");
    auto web = LoggedOn(CNBSession::kFlagWeb);
    ShowIdAndSummary(*web, 10);
    auto first = ListOf(*web, kItemKindDefect, 1);
    ASSERT_EQ(first->GetStatus(), 0) << first->GetMessageText().GetText();
    EXPECT_TRUE(HeadingEndsWith(*first, 1, "&#039;&#039;")) << "the secondary sort column";
    // A heading that ends in two marks also ends in one, so the primary column is only told apart
    // by checking that the double mark is absent.
    EXPECT_TRUE(HeadingEndsWith(*first, 2, "&#039;") && !HeadingEndsWith(*first, 2, "&#039;&#039;"))
        << "the primary sort column";
    auto read = ReadBack(*first);
    ASSERT_NE(read->GetRecordList(), nullptr);
    const CNBString* cut = CellText(*read->GetRecordList(), m_project.Issues()[0], 2);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->GetText(), "Twelv...") << "N-3 bytes and \"...\"";
    const CNBString* exact = CellText(*read->GetRecordList(), m_project.Issues()[1], 2);
    ASSERT_NE(exact, nullptr);
    EXPECT_STREQ(exact->GetText(), "Eight ch") << "a text of exactly N stays whole";

    // Between pages the session holds ids, not pointers into the cache.
    EXPECT_EQ(web->GetShownList(kItemKindDefect), nullptr);
    ASSERT_NE(web->GetShownIds(kItemKindDefect), nullptr);
    EXPECT_EQ(web->GetShownIds(kItemKindDefect)->GetCount(), IssueCount());
    // Deleted after the session has kept its ids. The next page still reports the full item count,
    // because the id is still kept, but sends one row fewer, because the record no longer
    // qualifies when the row is built.
    CachedIssue(2).SetDeleted(true);
    // The response from ListOf is a temporary that lives to the end of this statement. That is
    // enough, since ReadBack returns an object of its own.
    auto next = ReadBack(*ListOf(*web, kItemKindDefect, 1));
    EXPECT_EQ(next->m_nItemCount, static_cast<int32_t>(IssueCount()));
    EXPECT_EQ(next->m_nRowsSent, static_cast<int32_t>(IssueCount()) - 1)
        << "a record gone since the list was kept is skipped and not counted";
    EXPECT_EQ(next->GetRecordList()->GetRowCount(), next->m_nRowsSent);

    // A Windows client gets typed cells cut to the same limit, never the markers.
    auto windows = LoggedOn(0, 0, 0x2222);
    ShowIdAndSummary(*windows, 10);
    EXPECT_FALSE(HeadingEndsWith(*ListOf(*windows, kItemKindDefect, 1), 2, "&#039;"));
}

// Returns the plain response, as callers look only at the status and the message. The mode decides
// which rights are asked: with the same filters and user, mode 1 lets one through and mode 2 none.
std::unique_ptr<CNBRequestResponse> Select(CNBUserSession& session, int32_t kind, uint8_t mode,
                                           std::initializer_list<int32_t> ids) {
    CNBRequestSaveSelectedList request;
    request.SetKind(kind);
    request.SetOperation(mode);
    for (int32_t id : ids) {
        request.GetIds().AppendItem(static_cast<uint32_t>(id));
    }
    return session.HandleRequest(request);
}

TEST_F(ListsTest, ASelectionIsTheWholeListAtOneIdOrTheGivenIdsThatPassTheRights) {
    const int32_t admin = m_project.Users()[0];
    const int32_t ann = m_project.Users()[1];
    auto session = LoggedOn(0);
    // One id: the whole current list, positioned on it.
    ASSERT_EQ(Select(*session, kItemKindUser, 1, {ann})->GetStatus(), 0);
    bool next = false;
    bool previous = false;
    // One id went in, but the selection holds all 3 users, with ann as the current one. The two
    // flags are outputs that this test does not check.
    const CAdvDynamicArray* users = session->GetSelection(kItemKindUser, next, previous);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->GetCount(), 3u);
    EXPECT_EQ(session->GetSelectedId(kItemKindUser), ann);

    // A negative to-do id is an issue: the issues of the to-do list.
    CAdvDynamicArray assignee(4);
    assignee.AppendItem(static_cast<uint32_t>(admin));
    // Issues 1 and 3 become the admin's to-do entries, which is where the expected count of 2
    // comes from. The request names the task kind, yet the selection is stored under the issue
    // kind and the selected id is positive again.
    CachedIssue(1).SetAssignedUsers(assignee);
    CachedIssue(3).SetAssignedUsers(assignee);
    const int32_t issue = m_project.Issues()[3];
    ASSERT_EQ(Select(*session, kItemKindTask, 1, {-issue})->GetStatus(), 0);
    const CAdvDynamicArray* issues = session->GetSelection(kItemKindDefect, next, previous);
    ASSERT_NE(issues, nullptr);
    EXPECT_EQ(issues->GetCount(), 2u);
    EXPECT_EQ(session->GetSelectedId(kItemKindDefect), issue);

    // Two filters, one of which the rights refuse: the other is stored.
    const int32_t own = SaveTestFilter(Cache(), admin, kFilterSharedWithEveryone, "own");
    // Both filters are shared with everyone and differ only in their owner. Right 84 is enough for
    // the admin's own filter but not for ann's.
    const int32_t anns = SaveTestFilter(Cache(), ann, kFilterSharedWithEveryone, "ann's");
    auto editor = LoggedOn(0, 0, 0x2222);
    GrantOnly(*editor, {84});
    auto partly = Select(*editor, kItemKindDefectFilter, 1, {own, anns});
    // A partial result has a status of its own, 18, and still stores what passed; a caller must
    // not read a status other than 0 as nothing stored.
    EXPECT_EQ(partly->GetStatus(), 18);
    EXPECT_STREQ(partly->GetMessageText().GetText(),
                 "Not all of the selected items passed security restrictions.");
    const CAdvDynamicArray* filters = editor->GetSelection(kItemKindDefectFilter, next, previous);
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->GetCount(), 1u);
    EXPECT_EQ(filters->GetValue(1), own);
    auto none = Select(*editor, kItemKindDefectFilter, 2, {own, anns});
    EXPECT_STREQ(none->GetMessageText().GetText(),
                 "None of the selected items passed security restrictions.")
        << "mode 2 asks for the view rights";

    // The session still has ann selected from the first request, so the 0 that follows shows that
    // an empty list really clears the selection and is not merely ignored.
    EXPECT_EQ(Select(*session, kItemKindUser, 1, {})->GetStatus(), 0);
    EXPECT_EQ(session->GetSelectedId(kItemKindUser), 0) << "no ids clear the selection";
    EXPECT_EQ(Select(*session, NBKindCode("zzzz"), 1, {1})->GetStatus(), 11);
}

// The column list is made even when no fields are given; an empty one asks for every field that
// SOAP may receive.
std::unique_ptr<CNBRequestGetSoapRecordListResp> SoapList(CNBUserSession& session, int32_t kind,
                                                          int32_t filter,
                                                          std::initializer_list<int32_t> fields) {
    CNBRequestGetSoapRecordList request;
    request.m_nListKind = kind;
    request.m_nFilterId = filter;
    CColumnAttributeList& columns = request.MakeColumns();
    for (int32_t field : fields) {
        columns.AddColumn(field, 64);
    }
    return Typed<CNBRequestGetSoapRecordListResp>(session.HandleRequest(request));
}

TEST_F(ListsTest, ASoapListSendsTextCellsAndLeavesTheIssueWindowsFilterAlone) {
    CachedIssue(0).SetSummary("Soap summary");
    // The window's own filter, which a missing filter would otherwise replace with none.
    const int32_t kept =
        SaveTestFilter(Cache(), m_project.Users()[0], kFilterSharedWithEveryone, "kept");
    auto soap = LoggedOn(CNBSession::kFlagSoap);
    // The filter is set both in the display settings and as the session's current issue filter, so
    // the session starts from an agreed state. The SOAP request then names a filter that does not
    // exist: it lists all issues unfiltered and must leave the stored one as it was.
    soap->GetDisplaySettings().SetFilterID(kItemKindDefect, kept);
    soap->SetCurrentIssueFilterId(kept);
    const int32_t missingFilter = 987654;
    auto listed = SoapList(*soap, kItemKindDefect, missingFilter, {1, 2});
    ASSERT_EQ(listed->GetStatus(), 0) << listed->GetMessageText().GetText();
    EXPECT_EQ(soap->GetDisplaySettings().GetFilterID(kItemKindDefect), kept);
    EXPECT_EQ(listed->m_nRowCount, static_cast<int32_t>(IssueCount()));
    EXPECT_EQ(listed->m_columns.GetCount(), 2);
    const CNBString* summary = CellText(listed->m_recordList, m_project.Issues()[0], 2);
    ASSERT_NE(summary, nullptr);
    EXPECT_STREQ(summary->GetText(), "Soap summary");
    EXPECT_NE(soap->GetShownIds(kItemKindDefect), nullptr) << "the list stays as ids";

    // No columns asked: every issue field but the ones SOAP never gets.
    auto every = SoapList(*soap, kItemKindDefect, -1, {});
    ASSERT_EQ(every->GetStatus(), 0);
    // Makes sure there are columns to look at; with none the loop below would pass without
    // checking anything.
    EXPECT_GT(every->m_recordList.GetColumnCount(), 2);
    for (int32_t c = 1; c <= every->m_recordList.GetColumnCount(); ++c) {
        const int32_t field = every->m_recordList.GetColumnKey(c);
        // Left out are 86, 87 and 89 to 92; field 88 lies between them and is allowed.
        EXPECT_TRUE(field != 86 && field != 87 && (field < 89 || field > 92)) << field;
    }

    EXPECT_EQ(SoapList(*soap, NBKindCode("zzzz"), 5, {1})->GetStatus(), 11);
    EXPECT_EQ(soap->GetDisplaySettings().GetFilterID(kItemKindDefect), kept)
        << "also when the kind is refused";
}

// A web user form's page 8 as the gateway sends it: codes in the client's
// byte order, numbers as text.
void AddFormValue(CNBDropdownData& form, int32_t code, uint32_t value) {
    // Only the code is swapped. The value is written as decimal text, so 7 travels as "7".
    uint32_t swapped = static_cast<uint32_t>(code);
    SwapBytes32(swapped);
    form.InsertItem(-1, static_cast<int32_t>(swapped), std::to_string(value).c_str());
}

TEST_F(ListsTest, AWebFormSetsAListWindowsColumnsAndAShortFormKeepsThemAndTheirSorting) {
    struct Case {
        int32_t columns;  // COL0 .. COL(n-1)
        std::vector<int32_t> expectFields;
        int32_t expectPrimary;
        int32_t expectSecondary;
    };
    // Before: columns 7, 1, 2; primary sort on the 1st (field 7), secondary on the 3rd (field 2).
    const std::vector<int32_t> form10 = {2, 3, 7, 0, 0, 0, 0, 0, 0, 0};
    // Sort settings here are column positions, and they must follow their field when columns move.
    // With the full form of ten, field 7 goes from place 1 to 3 and field 2 from place 3 to 1, so
    // the sorts 1 and 3 become 3 and 1. The zeros are stored as columns too. With nine values the
    // form is short, so the columns 7, 1, 2 and the sorts 1 and 3 stay.
    for (const Case& c : std::vector<Case>{
             {10, form10, 3, 1},
             {9, {7, 1, 2}, 1, 3},
         }) {
        // The edit works on a clone, so the cached user is not changed by preparing the window and
        // each case starts from the same user.
        std::unique_ptr<CItemToZaziz> copy = User(1)->Clone();
        CListWindowAttribute* before =
            static_cast<CUser&>(*copy).GetDisplaySettings().GetListWindowAttribute(kItemKindUser);
        ASSERT_NE(before, nullptr);
        before->GetColumnAttributeList().EmptyListAndDeleteContents();
        for (int32_t field : {7, 1, 2}) {
            before->GetColumnAttributeList().AddColumn(field, 80);
        }
        before->SetPrimarySortField(1);
        before->SetSecondarySortField(3);
        CNBRequestUpdateRecord update;
        CNBDropdownData& form = update.m_values;
        AddFormValue(form, NBKindCode("BTSD"), static_cast<uint32_t>(kItemKindUser));
        for (int32_t i = 0; i < c.columns; ++i) {
            // Adding i steps the last character of the code, COL0 to COL9. This works for ten
            // columns at most, because the next value is no longer a digit.
            AddFormValue(form, NBKindCode("COL0") + i,
                         static_cast<uint32_t>(form10[static_cast<size_t>(i)]));
        }
        auto session = LoggedOn(CNBSession::kFlagWeb);
        // The session takes over the copy, and the pointer returned is only borrowed, so the
        // session must outlive it. The window is fetched again through this pointer after the
        // update.
        CItemToZaziz* edited = session->SetEditingRecord(kItemKindUser, std::move(copy));
        update.m_nRecordId = edited->GetRecordID();
        update.m_bExisting = true;
        update.m_nOwner = kItemKindUser;
        update.m_nPage = 8;
        EXPECT_EQ(session->HandleRequest(update)->GetStatus(), 0) << c.columns;
        CListWindowAttribute* window =
            static_cast<CUser*>(edited)->GetDisplaySettings().GetListWindowAttribute(kItemKindUser);
        const CColumnAttributeList& columns = window->GetColumnAttributeList();
        ASSERT_EQ(columns.GetCount(), c.expectFields.size()) << c.columns;
        for (size_t i = 0; i < c.expectFields.size(); ++i) {
            int32_t field = 0;
            int16_t width = 0;
            columns.GetColumnAt(static_cast<ArrayIndexT>(i + 1), field, width);
            EXPECT_EQ(field, c.expectFields[i]) << c.columns << " column " << i;
        }
        EXPECT_EQ(window->GetPrimarySortField(), c.expectPrimary) << c.columns;
        EXPECT_EQ(window->GetSecondarySortField(), c.expectSecondary) << c.columns;
    }
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

// What a peer reads of a list answer (7), member by member as its member list
// gives them, as far as the record list's sort fields.
struct NBPeerListHead {
    // Starts at -1 so that a count that was never read cannot pass for an empty list.
    int32_t columnCount = -1;           // member 5
    std::vector<int32_t> popupColumns;  // member 17, the field codes
    int16_t sortOrder = 0;              // member 18, the record list's
    int32_t primarySort = 0;
    int32_t secondarySort = 0;
    bool ok = false;
};

// Reads the bytes value by value instead of through the response's own ReadFromBuffer, so a layout
// change made alike in its writer and reader still shows here. The order and width of the reads
// are the contract: one read too many or too few shifts everything after it.
NBPeerListHead PeerReadListHead(const NBBytes& bytes) {
    CNBReqBuffer b;
    Load(b, bytes);
    CNBString text;
    // A dropdown is a count, a selection, then pairs of id and text. Null means read past it
    // without keeping the ids. The check on remaining bytes ends the loop early when a misread
    // count is far too large.
    auto dropdown = [&](std::vector<int32_t>* ids) {
        const int32_t count = b.ReadLong();
        b.ReadLong();  // selection
        for (int32_t i = 0; i < count && b.GetRemaining() > 0; ++i) {
            const int32_t id = b.ReadLong();
            b.ReadString(text);
            if (ids != nullptr) {
                ids->push_back(id);
            }
        }
    };
    NBPeerListHead head;
    b.ReadLong();  // the header's session id
    b.ReadByte();  // the common response body
    b.ReadLong();
    b.ReadString(text);
    b.ReadShort();      // 1
    dropdown(nullptr);  // 2 filters
    b.ReadLong();       // 3
    b.ReadLong();       // 4
    head.columnCount = b.ReadLong();
    b.ReadLong();  // 6
    for (int i = 7; i <= 12; ++i) {
        b.ReadShort();
    }
    b.ReadLong();  // 13
    b.ReadByte();  // 14
    b.ReadByte();  // 15
    // Member 16: a count, then two texts and a number for each entry. They are not kept, but must
    // be consumed to reach the popup columns.
    const int32_t names = b.ReadLong();
    for (int32_t i = 0; i < names && b.GetRemaining() > 0; ++i) {
        b.ReadString(text);
        b.ReadString(text);
        b.ReadLong();
    }
    dropdown(&head.popupColumns);
    // Member 18 starts here. Its columns take two numbers each and come before the record type and
    // the sort fields.
    const int32_t columns = b.ReadLong();
    for (int32_t i = 0; i < columns && b.GetRemaining() > 0; ++i) {
        b.ReadLong();
        b.ReadLong();
    }
    b.ReadLong();  // record type
    head.sortOrder = b.ReadShort();
    head.primarySort = b.ReadLong();
    head.secondarySort = b.ReadLong();
    // Data must still follow the sort fields, so running out of bytes by this point marks the head
    // as unusable.
    head.ok = b.GetRemaining() > 0;
    return head;
}

// The seeded users as the project's load leaves them: the administrator made
// with the project, bob saved as a new user; each list window with its
// default columns once and its own sort.
TEST_F(ListsTest, AListAnswerCarriesTheWindowsColumnsOnceAndItsOwnSort) {
    struct Case {
        const char* name;
        int32_t userIndex;
        int32_t kind;
        std::vector<int32_t> columns;
        int16_t sortOrder;
        int32_t primary;
        int32_t secondary;
    };
    const Case cases[] = {
        {"admin's issues", 0, kItemKindDefect, {1, 2, 4, 5, 6}, 1, 2, -1},
        {"admin's users", 0, kItemKindUser, {1, 2, 11}, 1, 1, -1},
        {"admin's tasks", 0, kItemKindTask, {1, 2, 4, 5, 3}, 1, 1, -1},
        {"bob's issues", 2, kItemKindDefect, {1, 2, 4, 5, 6}, 1, 2, -1},
    };
    // Raised before each logon, so the sessions of the four cases get different values, 0x5001 to
    // 0x5004.
    int32_t low16 = 0x5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0, c.userIndex, ++low16);
        // The administrator keeps his own rights; bob gets only the one that his single case, the
        // issue list, needs.
        if (c.userIndex != 0) {
            GrantOnly(*session, {2});  // view issues
        }
        // What the logon reads.
        ASSERT_TRUE(Cache().GetUserDisplaySettings(m_project.Users()[c.userIndex],
                                                   session->GetDisplaySettings()));
        auto list = ListOf(*session, c.kind, 1);
        ASSERT_EQ(list->GetStatus(), 0) << list->GetMessageText().GetText();
        const NBPeerListHead head = PeerReadListHead(WireBytes(*list));
        ASSERT_TRUE(head.ok);
        // Compares order as well as content, so columns added twice would show up as ten entries
        // where five are expected.
        EXPECT_EQ(head.popupColumns, c.columns);
        EXPECT_EQ(head.columnCount, static_cast<int32_t>(c.columns.size()));
        EXPECT_EQ(head.sortOrder, c.sortOrder);
        EXPECT_EQ(head.primarySort, c.primary);
        EXPECT_EQ(head.secondarySort, c.secondary);
    }
}

}  // namespace nb_user_session_test
