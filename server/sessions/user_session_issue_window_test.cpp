/*
 * Checks, through sessions logged on to a test project, what the issue window, the report save and
 * the group form produce. The issue tests change the cached issue or lookup first, then log on and
 * load the issue through the fixture's Load, which reports a nonzero status as a failure. Small
 * readers turn table cells and dropdown rows into strings for comparison. The report and group
 * tests give the session a record to edit, send it a request, and then look at the answer and at
 * the record the session holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/relational_field_record.h"
#include "model/items/defect_history_event.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

// Rows, columns and list indexes passed to the readers count from 1, as in the lists themselves.
class IssueWindowTest : public UserSessionTest {
protected:
    std::unique_ptr<CNBRequestLoadEditDefectResp> Load(CNBUserSession& session, int32_t id,
                                                       uint8_t mode) {
        auto loaded = LoadIssue(session, id, mode);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The
        // response comes back even after a failure, so tests check its pointers before using them.
        EXPECT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
        return loaded;
    }
    static std::string TextAt(const CNBDropdownData& list, int32_t index) {
        CNBString text;
        list.GetItem(index, nullptr, &text);
        return text.GetText();
    }
    static std::string CellText(const CNBRecordList& table, int32_t row, int32_t column) {
        const CNBRecordListCell* cell = nullptr;
        if (!table.GetCell(row, column, &cell, nullptr)) {
            return "<none>";
        }
        const CNBString* text = cell->GetObject<CNBString>();
        return text != nullptr ? text->GetText() : "";
    }
};

// The entries go in as 2, 1, 3 and must come out as 3, 2, 1, so neither the order of adding nor
// its reverse would pass.
TEST_F(IssueWindowTest, TheHistoryTableHasItsHeadingsThenTheNewestEntryFirst) {
    const int32_t id = m_project.Issues()[0];
    AddHistoryEntries(*Issue(id), m_project.Users()[0],
                      {{2, "Second change"}, {1, "First change"}, {3, "Third change"}});
    auto session = LoggedOn(0);
    auto loaded = Load(*session, id, kItemWindowView);
    ASSERT_NE(loaded->m_history.Get(), nullptr);
    const CNBRecordList& table = *loaded->m_history.Get();
    // One heading row and three entries make four rows, so the entries start at row 2.
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(CellText(table, 1, 1), "Date'");
    EXPECT_EQ(CellText(table, 1, 2), "Who");
    EXPECT_EQ(CellText(table, 1, 3), "Information about the modification");
    EXPECT_EQ(CellText(table, 2, 3), "Third change");
    EXPECT_EQ(CellText(table, 3, 3), "Second change");
    EXPECT_EQ(CellText(table, 4, 3), "First change");
    EXPECT_FALSE(CellText(table, 2, 2).empty()) << "the user's name";
    // Looks for the year alone, since the rest of the text depends on the session's time zone and
    // format settings.
    EXPECT_NE(CellText(table, 2, 1).find("2026"), std::string::npos) << CellText(table, 2, 1);
}

TEST_F(IssueWindowTest, TheWindowStepsThroughTheSelectionAndListsWhoIsNotified) {
    const std::vector<int32_t>& issues = m_project.Issues();
    // Three issues are needed to have a first, a middle and a last place in the selection.
    ASSERT_GE(issues.size(), 3u);
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    notify->AppendItem(static_cast<uint32_t>(m_project.Users()[1]));
    Issue(issues[1])->SetNotifyList(std::move(notify));

    auto session = LoggedOn(0);
    auto selected = std::make_unique<CAdvDynamicArray>(4);
    for (size_t i = 0; i < 3; ++i) {
        selected->AppendItem(static_cast<uint32_t>(issues[i]));
    }
    session->SetSelection(kItemKindDefect, std::move(selected));
    struct Case {
        int32_t cursor;
        int16_t bits;
    };
    // Each end of the selection has one of the two bits and the middle has both: 0x20 | 0x10 is
    // 0x30. The cursor counts from 1, so cursor 2 goes with issues[1].
    for (const Case c : {Case{1, 0x20}, Case{2, 0x30}, Case{3, 0x10}}) {
        SCOPED_TRACE(c.cursor);
        session->SetSelectionCursor(kItemKindDefect, c.cursor);
        auto loaded = Load(*session, issues[c.cursor - 1], kItemWindowView);
        EXPECT_EQ(loaded->m_anUnused[2], c.bits);
        EXPECT_EQ(loaded->m_relationshipData.Get(), nullptr) << "no script rows to view";
    }
    // The selection is still set, with its cursor at 3, so the 0 here comes from the issue being
    // new and not from an empty selection.
    auto added = Load(*session, -1, kItemWindowAdd);
    EXPECT_EQ(added->m_anUnused[2], 0) << "a new issue is in no selection";

    auto edited = Load(*session, issues[1], kItemWindowEdit);
    ASSERT_NE(edited->m_notifiedUsers.Get(), nullptr);
    ASSERT_EQ(edited->m_notifiedUsers->GetCount(), 1);
    int32_t notified = 0;
    edited->m_notifiedUsers->GetItem(1, &notified, nullptr, nullptr);
    EXPECT_EQ(notified, m_project.Users()[1]);
    const CNBListboxData& others = *edited->m_usersToNotify.Get();
    // Without this check an empty list would pass the loop below with nothing compared.
    EXPECT_GT(others.GetCount(), 0);
    for (int32_t i = 1; i <= others.GetCount(); ++i) {
        int32_t user = 0;
        others.GetItem(i, &user, nullptr, nullptr);
        EXPECT_NE(user, m_project.Users()[1]) << "a notified user is not offered again";
    }
    ASSERT_NE(edited->m_relationshipData.Get(), nullptr);
    // This option row comes before the relationship rows, which is why the next test reads its
    // first relationship from row 2.
    EXPECT_EQ(TextAt(*edited->m_relationshipData.Get(), 1), "0") << "the force-to-not-set option";
}

TEST_F(IssueWindowTest, RelationshipRowsListTheChildValuesEachParentValueAllows) {
    CNBLookup& lookup = Cache().GetLookup();
    CNBDropdownData types;
    CNBDropdownData priorities;
    lookup.FillFieldValueDropdown(types, 4, false);
    lookup.FillFieldValueDropdown(priorities, 5, false);
    // Two types are needed so that one has no rule, and two priorities so that one stays allowed
    // under the first type.
    ASSERT_GE(types.GetCount(), 2);
    ASSERT_GE(priorities.GetCount(), 2);
    const int32_t type = types.GetItemId(1);
    const int32_t excluded = priorities.GetItemId(1);
    // Under the first type the first priority may not be chosen.
    auto relations = new CRelationalFieldRecordList();
    auto relation = std::make_unique<CRelationalFieldRecord>();
    relation->SetParentFieldKey(4);
    relation->SetChildFieldKey(5);
    auto rule = std::make_unique<CParentChildRule>(type);
    // The rule names the values barred under a parent value, while the rows built from it list the
    // values that remain.
    rule->AddChild(excluded);
    relation->AddRule(std::move(rule));
    relations->Insert(-1, std::move(relation));
    lookup.SetRelationalFieldRecords(relations, true);

    auto session = LoggedOn(0);
    auto loaded = Load(*session, m_project.Issues()[0], kItemWindowEdit);
    const CNBDropdownData& rows = *loaded->m_relationshipData.Get();
    // One option row, one row for each type and a last one for the child field itself: with three
    // types that makes five.
    ASSERT_EQ(rows.GetCount(), 1 + types.GetCount() + 1);
    const std::string first = TextAt(rows, 2);
    // Searching backwards from position 0 can match just at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(
        first.rfind(
            "{name:\"field_4\",value:" + std::to_string(type) + ",child:\"field_5\",values:[", 0),
        0u)
        << first;
    // The excluded priority came first in the dropdown, so it would stand right after the bracket.
    // The comma keeps an id such as 1 from matching the start of 12.
    EXPECT_EQ(first.find("[" + std::to_string(excluded) + ","), std::string::npos) << first;
    const std::string second = TextAt(rows, 3);
    EXPECT_NE(second.find(std::to_string(excluded)), std::string::npos) << "allowed elsewhere";
    const std::string whole = TextAt(rows, rows.GetCount());
    EXPECT_EQ(whole.rfind("{name:\"field_5\",", 0), 0u) << whole;
    EXPECT_NE(whole.find(",texts:[\""), std::string::npos) << whole;
}

TEST_F(IssueWindowTest, AGraphingReportKeepsTotalsDataOnlyWithTotalsAndNeedsSomeData) {
    struct Case {
        int16_t kind;
        bool totals;
        std::vector<uint32_t> data;
        uint8_t status;
    };
    // Without totals, 400 and 401 are removed first, so a chart holding just these is refused with
    // 105 like the empty one in the last case. The 3 in the fourth case survives the removal and
    // lets the report through.
    const Case cases[] = {
        {4, false, {400}, 105},  {4, true, {400}, 0}, {2, false, {401, 400}, 105},
        {2, false, {3, 401}, 0}, {2, true, {401}, 0}, {4, false, {}, 105},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::unique_ptr<CGraphingReport> report;
        if (c.kind == 2) {
            auto distribution = std::make_unique<CDistribReport>();
            distribution->SetIncludeTotals(c.totals);
            report = std::move(distribution);
        } else {
            auto trend = std::make_unique<CTrendReport>();
            trend->SetIncludeTotals(c.totals);
            report = std::move(trend);
        }
        report->SetRecordID(-1);
        report->SetName(("Chart report " + std::to_string(n++)).c_str());
        // A style sheet the project does not have is not kept.
        report->GetStyleSheet().SetRecordID(999);
        report->GetStyleSheet().SetStyleName("Not the project's");
        auto chart = std::make_unique<CReportChart>();
        auto data = std::make_unique<CAdvDynamicArray>(4);
        for (uint32_t entry : c.data) {
            data->AppendItem(entry);
        }
        chart->SetDataProviderList(std::move(data));
        report->GetChartList().AddItem(chart.release());

        auto session = LoggedOn(0);
        // The session takes ownership on the next line, so this plain pointer is the way to look
        // at the report afterwards. It is read just in the refused cases, while the session still
        // has the report.
        CGraphingReport* editing = report.get();
        session->SetEditingRecord(kItemKindReport, std::move(report));
        CNBRequestSaveEditRecord save;
        save.m_nRecordId = -1;
        save.m_nRecordType = kItemKindReport;
        std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(save);
        EXPECT_EQ(answer->GetStatus(), c.status) << answer->GetMessageText().GetText();
        if (c.status == 105) {
            EXPECT_STREQ(answer->GetMessageText().GetText(),
                         "&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart "
                         "field.<br/>");
            // The unknown sheet was replaced by an empty one although the save was refused, which
            // shows that the replacement comes before the chart check.
            EXPECT_STREQ(editing->GetStyleSheet().GetStyleName().GetText(), "");
        }
    }
    // This session was given no report to edit, so the save has nothing to work on.
    auto none = LoggedOn(0, 0, 0x2222);
    CNBRequestSaveEditRecord save;
    save.m_nRecordId = -1;
    save.m_nRecordType = kItemKindReport;
    EXPECT_EQ(none->HandleRequest(save)->GetStatus(), 7) << "no report is being edited";
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

TEST_F(IssueWindowTest, TheGroupFormsEventPageDeniesTheActiveEventsItDoesNotAllow) {
    const CWorkflowDefinitionList* events = Cache().GetWorkflow().GetEventList();
    ASSERT_NE(events, nullptr);
    std::vector<int32_t> active;
    for (ArrayIndexT i = 1; i <= events->GetCount(); ++i) {
        const auto* event = events->GetRecordAt<CWorkflowDefinition>(i);
        if (event != nullptr && event->IsActive()) {
            active.push_back(event->GetDefinitionID());
        }
    }
    // One active event is allowed by the request, and at least one more is needed to see a denial.
    ASSERT_GE(active.size(), 2u);
    auto* stored = static_cast<CUserGroup*>(
        Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    ASSERT_NE(stored, nullptr);

    // Sends the same values whatever the page, so differing answers come from the page number and
    // the session's rights.
    const auto update = [&](CNBUserSession& session, int16_t page) {
        CNBRequestUpdateRecord request;
        request.m_nRecordId = stored->GetRecordID();
        request.m_bExisting = true;
        request.m_nOwner = kItemKindUserGroup;
        request.m_nPage = page;
        request.m_values.InsertItem(-1, NBWireOrderCode("ESCD"), std::to_string(active[0]).c_str());
        return session.HandleRequest(request);
    };
    auto session = LoggedOn(0);
    // The session edits a copy, so the cached group keeps its events. The returned pointer is the
    // session's record, where the result is read.
    auto* group = static_cast<CUserGroup*>(
        session->SetEditingRecord(kItemKindUserGroup, stored->CreateCopy()));
    EXPECT_EQ(update(*session, 2)->GetStatus(), 0);
    const CAdvDynamicArray& denied = group->GetDeniedEvents();
    EXPECT_EQ(denied.FindValue(active[0]), 0u) << "allowed by the form";
    for (size_t i = 1; i < active.size(); ++i) {
        EXPECT_NE(denied.FindValue(active[i]), 0u) << "not checked on the form: " << active[i];
    }

    auto blind = LoggedOn(0, 0, 0x2222);
    // These rights lack 13, so page 3 is refused while page 1 of the same record is accepted: the
    // check goes by page, not by record.
    GrantOnly(*blind, {9, 10, 11});
    blind->SetEditingRecord(kItemKindUserGroup, stored->CreateCopy());
    EXPECT_EQ(update(*blind, 3)->GetStatus(), 5) << "the security tabs need right 13";
    EXPECT_EQ(update(*blind, 1)->GetStatus(), 0);
}

}  // namespace nb_user_session_test
