/*
 * Sends filter requests to a user session and checks the status codes, the record left in editing
 * and the lists that come back. A test stores filters or reports in the shared cache, logs a
 * session on, narrows its rights or field security, and then sends requests through helpers that
 * hand back the typed response. The session keeps its editing record and its scratch filters
 * between requests, so the order of calls inside a test matters. The restriction editor, for
 * example, answers 7 until an advanced find has been opened.
 */
#include <gtest/gtest.h>

#include <vector>

#include "messages/find/filter_messages.h"
#include "messages/lists/record_list_messages.h"
#include "model/filters/defect_filter.h"
#include "model/reports/report.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class FilterEditTest : public UserSessionTest {
protected:
    // A stored filter of the owner with one summary row.
    int32_t StoredFilter(int32_t owner, int16_t access, const char* name, int32_t field = 2) {
        CDefectFilter filter;
        // Minus one marks a record not stored yet; the save reports the id it was given through
        // its last argument, and that id is what the helper returns.
        filter.SetRecordID(-1);
        filter.SetName(name);
        filter.SetOwnerId(owner);
        filter.SetAccessStat(access);
        // One row makes the filter depend on one field, so a test that passes 54 can hide field 54
        // later and see how the filter is treated.
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
        row->m_pRestriction->SetFieldKey(field);
        filter.InsertRow(1, std::move(row));
        int32_t id = 0;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // stand in a function that returns an id.
        EXPECT_EQ(Cache().SaveFilterRecord(filter, 0, &id), 0);
        return id;
    }
    // With advanced or linked set, the request is about one of the session's scratch filters, and
    // the tests then pass 0 as the id.
    std::unique_ptr<CNBRequestLoadEditFilterResp> Open(CNBUserSession& session, int32_t id,
                                                       uint8_t mode, bool advanced = false,
                                                       bool linked = false) {
        CNBRequestLoadEditFilter request;
        request.m_nFilterId = id;
        request.m_nMode = mode;
        request.m_bAdvancedFind = advanced;
        request.m_bFindResults = linked;
        return Typed<CNBRequestLoadEditFilterResp>(session.HandleRequest(request));
    }
    // Always works on the find filter, so an advanced find has to be opened first. Action 0 adds a
    // restriction and 1 edits a row; field 0 leaves the choice of field to the session.
    std::unique_ptr<CNBRequestAddEditInsertFilterRestrictionResp> Editor(CNBUserSession& session,
                                                                         uint8_t action,
                                                                         int32_t field) {
        CNBRequestAddEditInsertFilterRestriction request;
        request.m_nMode = action;
        request.m_nFieldKey = field;
        request.m_bAdvancedFind = true;
        return Typed<CNBRequestAddEditInsertFilterRestrictionResp>(session.HandleRequest(request));
    }
    // Expected titles contain label macros such as %DFUS_L%. Expanding them with the cache's own
    // lookup keeps the comparison true whatever labels are configured.
    CNBString Replaced(const char* text) {
        CNBString result(text);
        Cache().GetLookup().ReplaceLabelMacros(result);
        return result;
    }
};

TEST_F(FilterEditTest, OpeningNeedsTheModesRightAndTheFiltersSharing) {
    const int32_t ann = m_project.Users()[1];
    // Ann owns each filter and user 0 opens it, once as an ordinary user and once as a customer. A
    // filter shared with users opens for the first and is refused with 5 for the second; sharing
    // with customers works the other way round.
    struct Case {
        int16_t access;
        bool customer;
        uint8_t status;
    } cases[] = {
        {kFilterPrivate, false, 5},
        {kFilterSharedWithUsers, false, 0},
        {kFilterSharedWithCustomers, false, 5},
        {kFilterSharedWithUsers, true, 5},
        {kFilterSharedWithCustomers, true, 0},
        {kFilterSharedWithEveryone, true, 0},
    };
    int32_t low16 = 0x2000;
    for (const Case& c : cases) {
        // The number keeps the filter names apart: the first is "ann's 8192", and its session then
        // logs on with 0x2001.
        const int32_t id = StoredFilter(ann, c.access, ("ann's " + std::to_string(low16)).c_str());
        User(0)->SetCustomer(c.customer);
        auto session = LoggedOn(0, 0, ++low16);
        // Right 19 is the same in each case, so a differing status can come only from the sharing
        // and the customer flag.
        GrantOnly(*session, {19});
        auto opened = Open(*session, id, kFilterModeView);
        EXPECT_EQ(opened->GetStatus(), c.status) << c.access << " " << c.customer;
        EXPECT_EQ(session->GetEditingRecord() != nullptr, c.status == 0);
    }
    // The last cases left user 0 a customer, and the sessions below log on as the same user.
    User(0)->SetCustomer(false);

    const int32_t own = StoredFilter(m_project.Users()[0], kFilterPrivate, "own");
    auto session = LoggedOn(0);
    ASSERT_EQ(Open(*session, own, kFilterModeView)->GetStatus(), 0);
    const CItemToZaziz* editing = session->GetEditingRecord();
    // Right 18 is the one missing here. The add is refused before the session lets go of the
    // filter it was viewing, which the pointer comparison below confirms.
    GrantOnly(*session, {19, 83, 84});
    EXPECT_EQ(Open(*session, 0, kFilterModeAdd)->GetStatus(), 5);
    EXPECT_EQ(session->GetEditingRecord(), editing) << "a refused add leaves the edit alone";
    // Without 83 even the owner is refused. Unlike the refused add, this refusal ends the earlier
    // edit.
    GrantOnly(*session, {19, 84});
    EXPECT_EQ(Open(*session, own, kFilterModeView)->GetStatus(), 5) << "own filters need 83";
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_EQ(Open(*session, 999999, kFilterModeEdit)->GetStatus(), 6);

    // Right 18 alone is enough to start a new filter. It carries id -1 until it is saved, and
    // sharing stays out of reach.
    GrantOnly(*session, {18});
    auto added = Open(*session, 0, kFilterModeAdd);
    ASSERT_EQ(added->GetStatus(), 0);
    EXPECT_EQ(added->m_nFilterId, -1);
    EXPECT_FALSE(added->m_bMayChangeSharing);
    EXPECT_EQ(added->m_sharingChoices.GetCount(), 1) << "only Private without right 82";
}

TEST_F(FilterEditTest, AHiddenFieldOpensReadOnlyAndRefusesTheAdvancedFind) {
    const int32_t id = StoredFilter(m_project.Users()[0], kFilterPrivate, "hides", 54);
    auto web = LoggedOn(CNBSession::kFlagWeb);
    // Field security is set on this session, after the filter was stored with its one row on field
    // 54.
    web->GetFieldSecurity().SetAccessLevel(54, kFieldSecurityEdit, kFieldAccessHidden);
    auto opened = Open(*web, id, kFilterModeEdit);
    ASSERT_EQ(opened->GetStatus(), 0);
    // Edit mode was asked for, yet the filter opens with state H: no lock is taken and the row is
    // withheld, but the filter still becomes the editing record.
    EXPECT_EQ(opened->m_nLockState, 'H');
    EXPECT_STREQ(opened->m_strLockHolder.GetText(), "Contains hidden field(s)");
    EXPECT_STREQ(opened->m_strFilterText.GetText(),
                 "Restrictions not displayed due to field security.");
    EXPECT_FALSE(opened->m_rows) << "the hidden field's restriction is not shown";
    EXPECT_FALSE(web->HoldsEditRecordLock());
    EXPECT_EQ(web->GetEditingRecord()->GetRecordID(), id);

    // Choosing the filter for the list succeeds, since that request just records the id. The
    // refusal comes when the advanced find tries to start from the list's filter.
    CNBRequestUseFilter use;
    use.m_nValue = id;
    ASSERT_EQ(web->HandleRequest(use)->GetStatus(), 0);
    auto find = Open(*web, 0, kFilterModeEdit, true);
    EXPECT_EQ(find->GetStatus(), 5);
    EXPECT_STREQ(find->GetMessageText().GetText(), "Active filter contained restricted fields.");
    EXPECT_EQ(web->GetIssueListFilterId(), 0) << "the list's filter is cleared";
}

TEST_F(FilterEditTest, AFilterLockedElsewhereOpensForViewing) {
    const int32_t id = StoredFilter(m_project.Users()[0], kFilterSharedWithEveryone, "locked");
    // Both sessions belong to user 0, which shows that the lock is held by a session and not by a
    // user; the holder's name reported below is therefore user 0's own.
    auto holder = LoggedOn(0, 0, 0x2222);
    ASSERT_EQ(Open(*holder, id, kFilterModeEdit)->GetStatus(), 0);
    ASSERT_TRUE(holder->HoldsEditRecordLock());

    auto web = LoggedOn(CNBSession::kFlagWeb);
    auto opened = Open(*web, id, kFilterModeEdit);
    ASSERT_EQ(opened->GetStatus(), 0);
    EXPECT_EQ(opened->m_nLockState, 'Y');
    CNBString name;
    User(0)->GetDisplayName(name);
    EXPECT_STREQ(opened->m_strLockHolder.GetText(), name.GetText());
    // The title says View although edit mode was requested, and the rows are still delivered
    // because no field is hidden.
    EXPECT_STREQ(opened->m_strTitle.GetText(), Replaced("View %DFUS_L% Filter").GetText());
    ASSERT_TRUE(opened->m_rows);
    EXPECT_EQ(opened->m_rows->GetCount(), 1);
    EXPECT_FALSE(opened->m_strFilterText.IsEmpty());
    EXPECT_GT(opened->m_fieldDisplayNames.GetCount(), 0);

    // The linked-item search has its own filter with id -3, owned by the user who is logged on,
    // and opens regardless of the lock above.
    auto linked = Open(*web, 0, kFilterModeEdit, false, true);
    ASSERT_EQ(linked->GetStatus(), 0);
    EXPECT_EQ(linked->m_nFilterId, -3);
    EXPECT_EQ(web->GetLinkedItemListFilterId(), -3);
    ASSERT_NE(web->GetLinkedItemSearchFilter(), nullptr);
    EXPECT_EQ(web->GetLinkedItemSearchFilter()->GetOwnerId(), m_project.Users()[0]);
    EXPECT_STREQ(linked->m_strTitle.GetText(), Replaced("Advanced Find %DFUP_L%").GetText());
}

TEST_F(FilterEditTest, TheRestrictionEditorSettlesTheFieldAndItsForm) {
    auto session = LoggedOn(0);
    EXPECT_EQ(Editor(*session, 0, 0)->GetStatus(), 7) << "no find filter yet";
    ASSERT_EQ(Open(*session, 0, kFilterModeEdit, true)->GetStatus(), 0);
    // Action 2 is neither an add nor an edit and is answered with 11.
    EXPECT_EQ(Editor(*session, 2, 2)->GetStatus(), 11);

    auto first = Editor(*session, 0, 0);
    ASSERT_EQ(first->GetStatus(), 0);
    ASSERT_TRUE(first->m_values);
    ASSERT_GT(first->m_values->GetCount(), 0);
    EXPECT_EQ(first->m_values->GetSelection(), 1) << "the first field that can be restricted";
    EXPECT_NE(first->m_nRestrictionKind, 0);

    // Editing row 1 without a key: its field and its text.
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
    row->m_pRestriction->SetFieldKey(2);
    row->m_pRestriction->SetNegateFlag(true);
    row->m_pRestriction->SetAttribute(kRestrictionCodeContains, CNBString("needle"));
    // The row goes straight into the session's find filter, so the request below can name it by
    // number.
    session->GetFindFilter()->InsertRow(1, std::move(row));
    CNBRequestAddEditInsertFilterRestriction edit;
    edit.m_nMode = 1;
    edit.m_nRowNumber = 1;
    edit.m_bAdvancedFind = true;
    auto edited = Typed<CNBRequestAddEditInsertFilterRestrictionResp>(session->HandleRequest(edit));
    ASSERT_EQ(edited->GetStatus(), 0);
    EXPECT_EQ(edited->m_nRestrictionKind, kRestrictionStringContains);
    EXPECT_STREQ(edited->m_strContains.GetText(), "needle");
    EXPECT_TRUE(edited->m_bExclude);
    EXPECT_EQ(edited->m_values->GetItemId(edited->m_values->GetSelection()), 2);
    edit.m_nRowNumber = 2;
    EXPECT_EQ(session->HandleRequest(edit)->GetStatus(), 11) << "no such row";

    // A date field not being edited: between two dates, one unit, both lists.
    int32_t dateField = 0;
    // An empty filter is enough to ask which kind of restriction a field takes. The loop counts
    // from 1 and stops at the first date field.
    CDefectFilter probe;
    for (int32_t i = 1; i <= first->m_values->GetCount() && dateField == 0; ++i) {
        const int32_t key = first->m_values->GetItemId(i);
        if (probe.GetRestrictionKindForField(key, &Cache().GetLookup()) == kRestrictionDateRange) {
            dateField = key;
        }
    }
    ASSERT_NE(dateField, 0);
    auto dates = Editor(*session, 0, dateField);
    ASSERT_EQ(dates->GetStatus(), 0);
    EXPECT_EQ(dates->m_nRestrictionKind, kRestrictionDateRange);
    EXPECT_EQ(dates->m_nDateRangeForm, kDateRangeFormBetween);
    EXPECT_STREQ(dates->m_strContains.GetText(), "1");
    ASSERT_TRUE(dates->m_periods);
    ASSERT_TRUE(dates->m_units);
    EXPECT_EQ(dates->m_periods->GetCount(), 11);
    EXPECT_EQ(dates->m_units->GetCount(), 4);

    // Field 100 takes a two-state form: item 1 is Open and comes marked, item 2 is Closed.
    auto state = Editor(*session, 0, 100);
    ASSERT_EQ(state->GetStatus(), 0);
    ASSERT_TRUE(state->m_twoStates);
    CNBString yes;
    CNBString no;
    int16_t marked = 0;
    state->m_twoStates->GetItem(1, nullptr, &marked, &yes);
    state->m_twoStates->GetItem(2, nullptr, nullptr, &no);
    EXPECT_STREQ(yes.GetText(), "Open");
    EXPECT_STREQ(no.GetText(), "Closed");
    EXPECT_EQ(marked, 1);

    // Every restrictable field hidden: nothing may be added.
    for (int32_t i = 1; i <= first->m_values->GetCount(); ++i) {
        session->GetFieldSecurity().SetAccessLevel(first->m_values->GetItemId(i),
                                                   kFieldSecurityEdit, kFieldAccessHidden);
    }
    // With no field named the answer is 5, as none is left to offer; a named field that is hidden
    // gives 16 instead.
    auto none = Editor(*session, 0, 0);
    EXPECT_EQ(none->GetStatus(), 5);
    EXPECT_STREQ(none->GetMessageText().GetText(),
                 "You do not have permission to add any filter restrictions.");
    EXPECT_EQ(Editor(*session, 0, 2)->GetStatus(), 16) << "a hidden field named";
}

TEST_F(FilterEditTest, ReportsWithAHiddenIssueColumnAreLeftOut) {
    auto addReport = [&](int32_t id, int16_t shows, int32_t column) {
        auto report = std::make_unique<CListReport>();
        report->SetRecordID(id);
        report->SetTypeToShow(shows);
        auto columns = std::make_unique<CAdvDynamicArray>(4);
        columns->AppendItem(static_cast<uint32_t>(column));
        report->SetShowList(std::move(columns));
        // The report list takes over the report, hence the release.
        Cache().GetReportList().AddItem(report.release());
    };
    addReport(9001, kReportShowDefects, 54);
    addReport(9002, kReportShowDefects, 2);
    // Shows users, so its column 54 is not an issue field and hiding issue field 54 must not
    // remove it.
    addReport(9003, kReportShowUsers, 54);
    auto session = LoggedOn(0);
    session->GetFieldSecurity().SetAccessLevel(54, kFieldSecurityEdit, kFieldAccessHidden);
    auto ask = [&](std::vector<int32_t> ids) {
        CNBRequestFilterReportListByHiddenFields request;
        if (!ids.empty()) {
            CAdvDynamicArray& held = request.m_reportIds.Make(4);
            for (int32_t id : ids) {
                held.AppendItem(static_cast<uint32_t>(id));
            }
        }
        return Typed<CNBRequestFilterReportListByHiddenFieldsResp>(session->HandleRequest(request));
    };
    EXPECT_FALSE(ask({})->m_reportIds) << "count 0";
    // 9001 has the hidden column and 777777 is not a known report, so both drop out; 9003 and 9002
    // stay in the order they were asked for.
    auto passed = ask({9003, 9001, 777777, 9002});
    ASSERT_EQ(passed->GetStatus(), 0);
    ASSERT_TRUE(passed->m_reportIds);
    ASSERT_EQ(passed->m_reportIds->GetCount(), 2u);
    EXPECT_EQ(passed->m_reportIds->GetValue(1), 9003);
    EXPECT_EQ(passed->m_reportIds->GetValue(2), 9002);
}

}  // namespace nb_user_session_test
