/*
 * Sends filter requests to a user session through HandleRequest and checks the answer's status and
 * text together with the filter the session holds afterwards. Small builders turn a field and a
 * text into a restriction, a filter row and then a whole find request. A find leaves a find filter
 * in the session, and the execute, convert, row-saving, view-update and validation requests then
 * work on it, which is why those tests run a find first. Converting puts a copy into the session's
 * editing record, and later requests reach that copy by the filter id -1.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/wire/message_test_support.h"
#include "messages/find/filter_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "model/defects/defect.h"
#include "model/filters/defect_filter.h"
#include "model/items/reported_by.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class FilterRequestsTest : public UserSessionTest {};

// A contains restriction on an issue field.
std::unique_ptr<CFieldRestriction> ContainsOn(int32_t field, const char* text) {
    auto restriction = NBCreateDefectRestriction(kRestrictionStringContains);
    restriction->SetFieldKey(field);
    restriction->SetAttribute(kRestrictionCodeContains, CNBString(text));
    return restriction;
}

// Appends, because row numbers start at 1: an empty filter gets its first row at 0 + 1 = 1. The
// filter takes over the row, and the row takes over its restriction.
void AddContainsRow(CFilter& filter, int32_t field, const char* text, int16_t connector = 2) {
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = ContainsOn(field, text);
    row->m_nConnector = connector;
    filter.InsertRow(filter.GetRowCount() + 1, std::move(row));
}

// The filter passes into the request, which is gone when this returns. Tests therefore look at
// GetFindFilter() afterwards and keep no pointer to what they passed in.
std::unique_ptr<CNBRequestResponse> AdvancedFind(CNBUserSession& session,
                                                 std::unique_ptr<CDefectFilter> filter) {
    CNBRequestAdvancedFindDefects request;
    request.m_filter.Own(std::move(filter));
    return session.HandleRequest(request);
}

// Without withinCurrent a find replaces the one before it. With it, the new condition joins the
// rows already in the session's find filter.
std::unique_ptr<CNBRequestResponse> QuickFind(CNBUserSession& session, int32_t kind,
                                              const char* text, bool withinCurrent = false) {
    CNBRequestFindDefects request;
    request.m_nFindKind = kind;
    request.m_strText = text;
    request.m_bAddToCurrentFilter = withinCurrent;
    return session.HandleRequest(request);
}

// The record ids of the issue list a client reads from 7's answer.
std::set<int32_t> ListedIssueIds(CNBUserSession& session) {
    CNBRequestGetRecordList request;
    request.m_nListKind = kItemKindDefect;
    auto sent = Typed<CNBRequestGetRecordListResp>(session.HandleRequest(request));
    EXPECT_EQ(sent->GetStatus(), 0);
    CNBRequestGetRecordListResp read;
    // The answer is written to bytes and read back into a second response, so the ids are those
    // that survive the wire format and not just those in the server's object.
    const NBBytes bytes = WireBytes(*sent);
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    EXPECT_EQ(read.ReadFromBuffer(buffer), 0);
    std::set<int32_t> ids;
    // Rows count from 1. An answer without a record list ends the loop at once and gives an empty
    // set, so a caller cannot tell it from a list with no rows.
    for (int32_t row = 1; read.GetRecordList() && row <= read.GetRecordList()->GetRowCount();
         ++row) {
        int32_t id = 0;
        read.GetRecordList()->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        // A set drops the order of the rows, so the comparisons do not depend on how the list is
        // sorted.
        ids.insert(id);
    }
    return ids;
}

TEST_F(FilterRequestsTest, AQuickFindThenTheIssueListShowsOnlyVisibleMatches) {
    // Issues 1 and 2 found by the administrator; the group shows only those.
    for (int32_t n : {0, 1}) {
        auto found = std::make_unique<CReportedByRecord>();
        found->SetFoundByID(m_project.Users()[0]);
        Issue(m_project.Issues()[n])->AddReportedByRecord(std::move(found), true);
    }
    // Adding the found-by records first matters: from here the administrator sees issues 1 and 2
    // through them, while issue 3 has none from this test and stays hidden.
    LimitAdminToOwnIssues();
    auto session = LoggedOn(0);
    session->GetDisplaySettings().SetDefaultColumns();

    // Capitals on purpose: "SEEDED" here and "seeded 2" below both find issue 2, so the contains
    // match ignores letter case.
    ASSERT_EQ(QuickFind(*session, kFindKindField2, "SEEDED")->GetStatus(), 0);
    // The find also switches the issue list to its own filter id, so the plain list request below,
    // which names nothing but the record kind, comes back narrowed.
    EXPECT_EQ(session->GetIssueListFilterId(), -2);
    EXPECT_EQ(ListedIssueIds(*session),
              (std::set<int32_t>{m_project.Issues()[0], m_project.Issues()[1]}));

    ASSERT_EQ(QuickFind(*session, kFindKindField2, "seeded 2")->GetStatus(), 0);
    EXPECT_EQ(ListedIssueIds(*session), (std::set<int32_t>{m_project.Issues()[1]}));
    ASSERT_EQ(QuickFind(*session, kFindKindField2, "seeded 3")->GetStatus(), 0);
    EXPECT_TRUE(ListedIssueIds(*session).empty()) << "issue 3 matches but is hidden";

    // Within the current filter the new condition goes in front of the old.
    ASSERT_EQ(QuickFind(*session, kFindKindField2, "seeded", true)->GetStatus(), 0);
    ASSERT_NE(session->GetFindFilter(), nullptr);
    // The two rows are the new "seeded" and the "seeded 3" left by the find before it. Together
    // they still match issue 3 alone, which is hidden, so the list is empty.
    EXPECT_EQ(session->GetFindFilter()->GetRowCount(), 2);
    EXPECT_TRUE(ListedIssueIds(*session).empty());
}

TEST_F(FilterRequestsTest, QuickFindRefusals) {
    auto session = LoggedOn(0);
    EXPECT_EQ(QuickFind(*session, 4, "x")->GetStatus(), 5) << "an unknown find kind";

    // Field security belongs to a session, so hiding field 54 in this second one leaves the first
    // free for the full-filter case at the end.
    auto hiding = LoggedOn(0, 0, 0x2222);
    hiding->GetFieldSecurity().SetAccessLevel(54, kFieldSecurityEdit, kFieldAccessHidden);
    EXPECT_EQ(QuickFind(*hiding, kFindKindField54, "x")->GetStatus(), 5) << "a hidden field";

    // A find filter on a field hidden since: no find can go in front of it.
    auto withHidden = std::make_unique<CDefectFilter>();
    AddContainsRow(*withHidden, 54, "x");
    // The field is opened for the find and hidden again right after it. An advanced find on a
    // hidden field is itself refused, so this order is the way to get a find filter that holds a
    // hidden field.
    hiding->GetFieldSecurity().SetAccessLevel(54, kFieldSecurityEdit, 0);
    ASSERT_EQ(AdvancedFind(*hiding, std::move(withHidden))->GetStatus(), 0);
    hiding->GetFieldSecurity().SetAccessLevel(54, kFieldSecurityEdit, kFieldAccessHidden);
    // The new condition is on field 2, which is not hidden. The refusal comes from the row on
    // field 54 already in the filter, and its status is 16 and not the 5 given for a hidden field
    // in the find itself.
    auto refused = QuickFind(*hiding, kFindKindField2, "x", true);
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "This cannot be applied to the current filter since the filter contains hidden "
                 "fields.");

    auto full = std::make_unique<CDefectFilter>();
    // Fills every row the filter may have, so a single further condition is one too many.
    for (int32_t i = 0; i < kFilterMaxRows; ++i) {
        AddContainsRow(*full, 2, "x");
    }
    ASSERT_EQ(AdvancedFind(*session, std::move(full))->GetStatus(), 0);
    auto tooMany = QuickFind(*session, kFindKindField87, "x", true);
    EXPECT_EQ(tooMany->GetStatus(), 16);
    EXPECT_STREQ(tooMany->GetMessageText().GetText(),
                 "This cannot be applied to the current filter since it contains the maximum "
                 "number of restrictions.");
    EXPECT_EQ(session->GetFindFilter()->GetRowCount(), kFilterMaxRows) << "left as it was";
}

TEST_F(FilterRequestsTest, AnAdvancedFindOrSearchOnAHiddenFieldIsRefused) {
    auto session = LoggedOn(0);
    auto first = std::make_unique<CDefectFilter>();
    AddContainsRow(*first, 2, "seeded");
    ASSERT_EQ(AdvancedFind(*session, std::move(first))->GetStatus(), 0);
    // Kept to compare identity: after a refused find the session must still hold this very object,
    // not an equal one built anew.
    const CDefectFilter* kept = session->GetFindFilter();

    session->GetFieldSecurity().SetAccessLevel(6, kFieldSecurityEdit, kFieldAccessHidden);
    auto hidden = std::make_unique<CDefectFilter>();
    AddContainsRow(*hidden, 6, "x");
    auto refused = AdvancedFind(*session, std::move(hidden));
    EXPECT_EQ(refused->GetStatus(), 5);
    EXPECT_STREQ(refused->GetMessageText().GetText(), "Active filter contained restricted fields.");
    EXPECT_EQ(session->GetFindFilter(), kept) << "the refusal changes nothing";

    // Field 2 was visible when the find was accepted. Executing the search checks the fields
    // again, so a find that was fine earlier is refused once its field is hidden.
    session->GetFieldSecurity().SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    CNBRequestExecuteAdvancedSearch execute;
    EXPECT_EQ(session->HandleRequest(execute)->GetStatus(), 5);

    // A new session has had no find, so there is nothing to execute (16 with a text) and nothing
    // to convert (7).
    auto fresh = LoggedOn(0, 0, 0x2222);
    auto missing = fresh->HandleRequest(execute);
    EXPECT_EQ(missing->GetStatus(), 16);
    EXPECT_STREQ(missing->GetMessageText().GetText(), "Search filter does not exist.");
    CNBRequestConvertAdvancedSearchToFilter convert;
    EXPECT_EQ(fresh->HandleRequest(convert)->GetStatus(), 7);
}

TEST_F(FilterRequestsTest, TheSearchBecomesANewPrivateFilterOfTheUser) {
    auto session = LoggedOn(0);
    auto found = std::make_unique<CDefectFilter>();
    // Another user's id and wide sharing are set so that the checks below can tell replaced values
    // from copied ones: the conversion must put in the session's user and private access.
    found->SetOwnerId(m_project.Users()[1]);
    found->SetAccessStat(kFilterSharedWithEveryone);
    AddContainsRow(*found, 2, "seeded");
    ASSERT_EQ(AdvancedFind(*session, std::move(found))->GetStatus(), 0);
    CNBRequestConvertAdvancedSearchToFilter convert;
    ASSERT_EQ(session->HandleRequest(convert)->GetStatus(), 0);
    auto* edited = dynamic_cast<CDefectFilter*>(session->GetEditingRecord());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(session->GetEditingKind(), kItemKindDefectFilter);
    // A filter under edit that has not been saved carries the record id -1, and the clear request
    // below uses the same number to address it.
    EXPECT_EQ(edited->GetRecordID(), -1);
    EXPECT_EQ(edited->GetOwnerId(), m_project.Users()[0]);
    EXPECT_EQ(edited->GetAccessStat(), kFilterPrivate);
    EXPECT_EQ(edited->GetRowCount(), 1);
    EXPECT_NE(edited, session->GetFindFilter()) << "a copy";

    CNBRequestClearFilterRestrictions clear;
    clear.m_nFilterId = -1;
    ASSERT_EQ(session->HandleRequest(clear)->GetStatus(), 0);
    // Clearing empties the edited copy while the find filter keeps its one row, so the two share
    // no rows.
    EXPECT_EQ(edited->GetRowCount(), 0);
    EXPECT_EQ(session->GetFindFilter()->GetRowCount(), 1);
    clear.m_nFilterId = 5;
    EXPECT_EQ(session->HandleRequest(clear)->GetStatus(), 7) << "not the edited filter's id";
}

TEST_F(FilterRequestsTest, UseFilterStoresTheIssueListsFilter) {
    const int32_t id = SaveTestFilter(Cache(), m_project.Users()[0], kFilterPrivate, "mine");
    auto session = LoggedOn(0);
    CNBRequestUseFilter use;
    use.m_nValue = id;
    ASSERT_EQ(session->HandleRequest(use)->GetStatus(), 0);
    EXPECT_EQ(session->GetIssueListFilterId(), id);
    // Read from the cache and not from the session, to show that the choice is stored with the
    // user's settings and not just remembered by this session.
    CUserDisplaySettings stored;
    ASSERT_TRUE(Cache().GetUserDisplaySettings(m_project.Users()[0], stored));
    EXPECT_EQ(stored.GetFilterID(kItemKindDefect), id);
}

// ------------------------------------------------------------ 113, 111, 114

class FilterRowsTest : public UserSessionTest {
protected:
    // The base fixture has to be set up before a session can log on. The find with an empty filter
    // gives the session a find filter of 0 rows, which the row requests need as their target. If
    // it fails, the test body does not run.
    void SetUp() override {
        UserSessionTest::SetUp();
        m_session = LoggedOn(0);
        ASSERT_EQ(AdvancedFind(*m_session, std::make_unique<CDefectFilter>())->GetStatus(), 0);
    }
    // Undoes SetUp in reverse: the session goes first, while what the base fixture set up is still
    // there.
    void TearDown() override {
        m_session.reset();
        UserSessionTest::TearDown();
    }
    // Dereferences without a check and so relies on the find made in SetUp. It reads the session's
    // live filter, so changes made through it are seen by the next request.
    CDefectFilter& Find() { return *m_session->GetFindFilter(); }

    // 113 on the find filter: the field key first, then (code, text) pairs
    // with the codes as they travel.
    std::unique_ptr<CNBRequestResponse> SaveRestriction(
        uint8_t mode, int32_t row, int32_t field,
        std::initializer_list<std::pair<int32_t, const char*>> attributes,
        int32_t firstCode = kRestrictionAttributeFieldKey) {
        // Mode 0 inserts and mode 1 replaces. When inserting, row 0 appends at the end, while row
        // 1 puts the restriction in front of the present first row.
        CNBRequestSaveFilterRestriction request;
        request.m_bAdvancedFind = true;
        request.m_nMode = mode;
        request.m_nRowNumber = row;
        request.m_nFieldKey = field;
        // The leading code goes in as given, while the codes of the pairs below are byte-swapped
        // first. Passing another firstCode lets a test send a list that does not begin with the
        // field key.
        request.m_attributes.InsertItem(-1, firstCode, std::to_string(field).c_str());
        for (const auto& [code, text] : attributes) {
            // The swap works on an unsigned copy, as reversing the bytes of a code may set the top
            // bit, and the result is then cast back to the signed type InsertItem takes.
            uint32_t wire = static_cast<uint32_t>(code);
            SwapBytes32(wire);
            request.m_attributes.InsertItem(-1, static_cast<int32_t>(wire), text);
        }
        return m_session->HandleRequest(request);
    }

    std::unique_ptr<CNBUserSession> m_session;
};

TEST_F(FilterRowsTest, RestrictionsAreInsertedReplacedAndCheckedAsTheyArrive) {
    ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "first"}})->GetStatus(), 0);
    // Set by hand so that the next append has something to preserve: the former last row must keep
    // its OR now that a row follows it.
    Find().GetRow(1)->m_nConnector = kFilterConnectorOr;
    ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "second"}})->GetStatus(), 0);
    EXPECT_EQ(Find().GetRow(1)->m_nConnector, kFilterConnectorOr) << "the former last keeps OR";
    EXPECT_EQ(Find().GetRow(2)->m_nConnector, kFilterConnectorAnd);
    // Inserting at row 1 pushes the others down. The order becomes "zeroth", "first", "second", so
    // "second" moves from row 2 to row 3.
    ASSERT_EQ(SaveRestriction(0, 1, 2, {{kRestrictionCodeContains, "zeroth"}})->GetStatus(), 0);
    auto text = [&](int32_t row) {
        // The cast is unchecked and holds for rows with a contains restriction. Row 2 changes its
        // kind at the end of the test and must not be read through this.
        return std::string(
            static_cast<const CStringContainsRestriction*>(Find().GetRow(row)->m_pRestriction.get())
                ->GetSearchText()
                .GetText());
    };
    EXPECT_EQ(text(1), "zeroth");
    EXPECT_EQ(text(3), "second");

    // Three rows are in by now, and appending goes on up to the limit. The next insert is the
    // thirteenth and is refused, while a replacement leaves the count alone and passes.
    while (Find().GetRowCount() < kFilterMaxRows) {
        ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "more"}})->GetStatus(), 0);
    }
    auto thirteenth = SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "x"}});
    EXPECT_EQ(thirteenth->GetStatus(), 16);
    EXPECT_STREQ(thirteenth->GetMessageText().GetText(), "You may only have 12 restrictions.");
    ASSERT_EQ(SaveRestriction(1, 3, 2, {{kRestrictionCodeContains, "replaced"}})->GetStatus(), 0);
    EXPECT_EQ(text(3), "replaced") << "a full filter still takes a replacement";

    // Another field's restriction in the row: one of that field's kind.
    ASSERT_EQ(SaveRestriction(1, 2, 5, {{kRestrictionCodeList, "1,2"}})->GetStatus(), 0);
    const CFieldRestriction* items = Find().GetRow(2)->m_pRestriction.get();
    // Row 2 held a contains restriction on field 2. Replacing it for field 5 must give a
    // restriction of the items kind, not the old one with a new key.
    EXPECT_EQ(items->GetRestrictionKind(), kRestrictionItems);
    EXPECT_EQ(items->GetFieldKey(), 5);
}

TEST_F(FilterRowsTest, BadRestrictionsLeaveTheFilterAsItWas) {
    ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "kept"}})->GetStatus(), 0);
    // The first three cases are malformed requests and get 11: a mode that is neither insert nor
    // replace, a list that does not start with the field key, and a replacement of row 5 when
    // there is one row. The last two send an empty selection, once inserting and once replacing,
    // and get 23 with a text for the user.
    struct Case {
        uint8_t mode;
        int32_t row;
        int32_t field;
        int32_t firstCode;
        std::pair<int32_t, const char*> attribute;
        uint8_t status;
        const char* text;
    } cases[] = {
        {2, 0, 2, kRestrictionAttributeFieldKey, {kRestrictionCodeContains, "x"}, 11, nullptr},
        {0, 0, 2, NBKindCode("RSBY"), {kRestrictionCodeContains, "x"}, 11, nullptr},
        {1, 5, 2, kRestrictionAttributeFieldKey, {kRestrictionCodeContains, "x"}, 11, nullptr},
        {0,
         0,
         5,
         kRestrictionAttributeFieldKey,
         {kRestrictionCodeList, ""},
         23,
         "Error: At least one item must be selected in the list."},
        {1,
         1,
         5,
         kRestrictionAttributeFieldKey,
         {kRestrictionCodeList, ""},
         23,
         "Error: At least one item must be selected in the list."},
    };
    for (const Case& c : cases) {
        auto response = SaveRestriction(c.mode, c.row, c.field, {c.attribute}, c.firstCode);
        EXPECT_EQ(response->GetStatus(), c.status) << int(c.mode) << " " << c.field;
        if (c.text != nullptr) {
            EXPECT_STREQ(response->GetMessageText().GetText(), c.text);
        }
        // Checked after each case, since the next one relies on the same single row. In the last
        // case a replacement aimed at row 1 fails, so this also shows that the old restriction is
        // not lost when the new one is bad.
        ASSERT_EQ(Find().GetRowCount(), 1);
        EXPECT_EQ(Find().GetRow(1)->m_pRestriction->GetFieldKey(), 2);
    }
    // A row on a hidden field is answered with 16 and its own text, unlike a whole advanced find
    // on such a field, which gets 5.
    m_session->GetFieldSecurity().SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    auto hidden = SaveRestriction(0, 0, 5, {{kRestrictionCodeList, "1"}});
    EXPECT_EQ(hidden->GetStatus(), 16);
    EXPECT_STREQ(hidden->GetMessageText().GetText(),
                 "You do not have permission to access this field item.");
}

TEST_F(FilterRowsTest, TheViewUpdateLaysOutRowsAndGuardsSharing) {
    for (const char* text : {"a", "b", "c"}) {
        ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, text}})->GetStatus(), 0);
    }
    CNBRequestUpdateMainFilterView update;
    update.m_bAdvancedFind = true;
    update.m_nMode = kFilterModeEdit;
    // One layout entry goes in for each of the three rows. The entry for row 2 is null because
    // that row is removed by the same request.
    auto& rows = update.m_rows.Make();
    auto layout = std::make_unique<CNBFilterRowLayout>();
    layout->m_nRowNumber = 1;
    layout->m_bNot = true;
    layout->m_nOpenParens = 1;
    layout->m_nConnector = 7;
    rows.AddRow(std::move(layout));
    rows.AddRow(nullptr);
    auto last = std::make_unique<CNBFilterRowLayout>();
    // Row numbers in the layout count the rows as they were before the removal: this is "c", which
    // ends up as row 2. Its closing parenthesis pairs with the one opened on row 1, so the filter
    // is still valid without "b".
    last->m_nRowNumber = 3;
    last->m_nCloseParens = 1;
    // An OR on the last row has nothing to join, and the check below expects it to come back as
    // AND.
    last->m_nConnector = kFilterConnectorOr;
    rows.AddRow(std::move(last));
    update.m_nRemoveRow = 2;
    ASSERT_EQ(m_session->HandleRequest(update)->GetStatus(), 0);
    ASSERT_EQ(Find().GetRowCount(), 2);
    EXPECT_TRUE(Find().GetRow(1)->m_bNot);
    EXPECT_EQ(Find().GetRow(1)->m_nConnector, kFilterConnectorAnd) << "7 is no connector";
    EXPECT_EQ(Find().GetRow(2)->m_nConnector, kFilterConnectorAnd) << "the last row's";
    EXPECT_EQ(Find().ValidateRows(), kFilterRowsValid);

    // The edited filter takes name and sharing; sharing it needs right 82.
    ASSERT_EQ(m_session->HandleRequest(*std::make_unique<CNBRequestConvertAdvancedSearchToFilter>())
                  ->GetStatus(),
              0);
    CNBRequestUpdateMainFilterView header;
    // Addresses the filter under edit made by the conversion just above. m_bAdvancedFind stays
    // unset, so the find filter is not the target.
    header.m_nFilterId = -1;
    header.m_nMode = kFilterModeEdit;
    header.m_strName = "named";
    header.m_nSharing = kFilterSharedWithCustomers;
    // Without right 82 the request still succeeds and the name is taken. Just the sharing is
    // passed over, so the status alone does not tell the client that it was dropped.
    GrantOnly(*m_session, {84});
    ASSERT_EQ(m_session->HandleRequest(header)->GetStatus(), 0);
    auto* edited = static_cast<CDefectFilter*>(m_session->GetEditingRecord());
    EXPECT_STREQ(edited->GetName().GetText(), "named");
    EXPECT_EQ(edited->GetAccessStat(), kFilterPrivate) << "sharing 5 without 82 is ignored";
    // The same request is sent again unchanged, so the added right 82 is the one difference that
    // lets the sharing through.
    GrantOnly(*m_session, {82, 84});
    ASSERT_EQ(m_session->HandleRequest(header)->GetStatus(), 0);
    EXPECT_EQ(edited->GetAccessStat(), kFilterSharedWithCustomers);

    // The edited filter has the id -1, so any other id is answered with 7.
    header.m_nFilterId = 44;
    EXPECT_EQ(m_session->HandleRequest(header)->GetStatus(), 7);
    auto fresh = LoggedOn(0, 0, 0x2222);
    auto missing = fresh->HandleRequest(update);
    EXPECT_EQ(missing->GetStatus(), 16);
    EXPECT_STREQ(missing->GetMessageText().GetText(), "Advanced find defects not found.");
}

TEST_F(FilterRowsTest, ValidationChecksRowsThenTheName) {
    // Either the find filter is checked (find set, the id then passed as 0) or the edited filter,
    // by its id -1.
    auto validate = [&](int32_t id, bool find) {
        CNBRequestValidateEditingFilter request;
        request.m_nFilterId = id;
        request.m_bAdvancedFind = find;
        return Typed<CNBRequestValidateEditingFilterResp>(m_session->HandleRequest(request));
    };
    ASSERT_EQ(SaveRestriction(0, 0, 2, {{kRestrictionCodeContains, "a"}})->GetStatus(), 0);
    // Set on the row directly: one parenthesis opened and none closed. Setting it back to 0 makes
    // the same rows valid again.
    Find().GetRow(1)->m_nOpenParen = 1;
    EXPECT_EQ(validate(0, true)->m_nValue, kFilterCheckUnclosedParenthesis);
    Find().GetRow(1)->m_nOpenParen = 0;
    EXPECT_EQ(validate(0, true)->m_nValue, kFilterCheckValid);
    EXPECT_EQ(validate(-1, false)->GetStatus(), 7) << "no filter edited";

    // Saved as "Taken" and tried below as "taken", so the check for a used name ignores letter
    // case.
    SaveTestFilter(Cache(), m_project.Users()[0], kFilterSharedWithEveryone, "Taken");
    CNBRequestConvertAdvancedSearchToFilter convert;
    ASSERT_EQ(m_session->HandleRequest(convert)->GetStatus(), 0);
    auto* edited = static_cast<CDefectFilter*>(m_session->GetEditingRecord());
    // The rows already passed, so the check gets as far as the name, which the converted copy does
    // not have yet.
    EXPECT_EQ(validate(-1, false)->m_nValue, kFilterCheckNameEmpty);
    edited->SetName("taken");
    // Both filters are shared with everyone when the names are compared.
    edited->SetAccessStat(kFilterSharedWithEveryone);
    EXPECT_EQ(validate(-1, false)->m_nValue, kFilterCheckNameTaken);
    edited->SetName("free");
    auto valid = validate(-1, false);
    EXPECT_EQ(valid->GetStatus(), 0);
    EXPECT_EQ(valid->m_nValue, kFilterCheckValid);
}

}  // namespace nb_user_session_test
