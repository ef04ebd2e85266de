/*
 * Builds a small project in memory, runs trend report definitions over it and compares the
 * resulting columns, rows, subtotals and totals with values worked out by hand. A test adds issues
 * and events first, makes a definition, hands it to a data object and prepares that object; the
 * lists can be read after that, and the wire, XML and HTML tests write out what was prepared. The
 * fixture's project is shared by its helpers and outlives the data objects of a test. Further
 * tests cover refused definitions, hidden fields and damaged messages.
 */
#include "model/reports/data/trend_report_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"

namespace {

using nb_log_test::LogCapture;

// One zone at UTC, one behind it with daylight saving and one ahead by a half-hour offset. Day
// arithmetic done on elapsed seconds or on UTC days would slip by a day in at least one of them.
const char* const kZones[] = {"UTC", "America/New_York", "Asia/Kolkata"};

// Also the index into kResult in AddEvent, so the number, that table and the result state given to
// the workflow event in the constructor have to change together.
constexpr int32_t kReopenEvent = 3;

// The report project with issues of the test's own making: workflow Open (1),
// Assigned (2, open), Closed (3, closed); events Assign (1, to 2), Close (2,
// to 3) and Reopen (3, to 1); month labels 20201-20212.
class TrendReportDataTest : public ::testing::Test {
protected:
    // Starts from an empty issue list, so that each count in a test comes from its own AddIssue
    // calls. Googletest makes a new fixture per test, which keeps issues and changed options from
    // reaching the next one.
    TrendReportDataTest() {
        project.defects = std::make_unique<CDefectList>();
        project.base.workflow.Event(kReopenEvent, "Reopen", {1});
        auto labels = CFieldDisplayNameList::CreateDefaults();
        const char* months[] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
        // Month rows take their names from these labels: i = 0 gives 20201 for January and i = 11
        // gives 20212 for December. They must be in the lookup before a monthly report is
        // prepared.
        for (int32_t i = 0; i < 12; ++i) {
            labels->AddLabel(20201 + i, months[i]);
        }
        project.Lookup().SetLabels(labels.release(), true);
    }

    // Sets the entered date and the found date to the same day; a test that needs them apart
    // changes the entered date afterwards. The issue starts in state 1 without events and is not
    // deleted, and the returned pointer lets the caller adjust it in place.
    CDefect* AddIssue(int32_t number, const CHVDate& found, int32_t type = 1) {
        auto* issue = new CDefect;
        issue->SetRecordID(1000 + number);
        issue->SetDefectNum(number);
        issue->SetInitialStateID(1);
        issue->SetCurrentState(1);
        issue->SetTypeID(type);
        issue->SetEnteredByID(1);
        issue->SetDateEntered(found);
        // The found date is held in a reported-by record and not in the issue itself, so without
        // this record the issue would have no day on which it was found.
        auto record = std::make_unique<CReportedByRecord>();
        record->SetRecordID(number * 10);
        record->SetOrderNumber(1);
        record->SetFoundByID(1);
        record->SetDateFound(found);
        issue->AddReportedByRecord(std::move(record), false);
        project.defects->AddItem(issue);
        return issue;
    }

    // Event definition 1 Assign, 2 Close, 3 Reopen.
    void AddEvent(CDefect& issue, int32_t definition, const CHVDate& date) {
        // Indexed by event definition, with slot 0 as padding: 1 leads to state 2, 2 to state 3
        // and 3 back to state 1. A definition outside 1-3 would give a wrong state or read past
        // the table.
        static const int32_t kResult[] = {0, 2, 3, 1};
        // Events are numbered in the order of the calls, so a test adds them by date. The record
        // id is built from the same number: the first event of issue 1 gets 1001 * 10 + 1 = 10011.
        // Ids stay distinct up to ten events per issue; an eleventh would give 10021, the first
        // event of issue 2.
        const auto order = static_cast<int16_t>(issue.GetEventCount() + 1);
        issue.AddEvent(nb_defect_test::MakeEvent(issue.GetRecordID() * 10 + order, definition, 1,
                                                 date, kResult[definition], -1, order),
                       false, nullptr);
        // Brings the issue's current state in line with its events after each addition, because
        // AddIssue set it to 1 by hand.
        issue.UpdateStateFromEvents(&project.base.workflow.Workflow());
    }

    // Open at start is switched off here, so the first state column has index 0. A test that
    // switches it on finds that extra column at index 0 and the states moved up by one. An unset
    // date passed in stays unset and leaves the choice to the preparation.
    static std::unique_ptr<CTrendReport> MakeReport(int16_t on, int16_t units, const CHVDate& from,
                                                    const CHVDate& thru) {
        auto report = std::make_unique<CTrendReport>();
        report->SetName("Trend");
        report->SetTitle("Weekly trend");
        report->SetReportOn(on);
        report->SetPeriodUnits(units);
        report->GetDateFrom() = from;
        report->GetDateThru() = thru;
        report->SetIncludeOpenAtStart(false);
        return report;
    }

    // Passes no field security, so no field counts as hidden here; the security tests call
    // PrepareReportData themselves. The user matters because of group filters, which restrict user
    // 2 but not user 1.
    bool Run(CNBItemTrendReportData& data, int32_t userId = 1) {
        return data.PrepareReportData(userId, &project, &project.Lookup(), nullptr, nullptr);
    }

    // Every row's values, one vector per row.
    static std::vector<std::vector<double>> Values(const CNBItemTrendReportData& data) {
        std::vector<std::vector<double>> rows;
        const CNBReportDataRowInfoList* list = data.GetRowList();
        // The report lists count from 1, while the vectors returned here count from 0: row r of
        // the list is element r - 1. A missing list gives an empty result, unlike in the helpers
        // below, which need both lists to exist.
        for (ArrayIndexT r = 1; list && r <= list->GetCount(); ++r) {
            const CNBReportDataRowInfo* row = list->GetAt(r);
            rows.emplace_back(row->GetValues(), row->GetValues() + row->GetValueCount());
        }
        return rows;
    }
    static std::vector<double> Column(const CNBItemTrendReportData& data, int32_t column) {
        std::vector<double> values;
        for (const auto& row : Values(data)) {
            // The column is 0-based. The checked access makes a row with too few values throw and
            // fail the test instead of reading past its end.
            values.push_back(row.at(static_cast<size_t>(column)));
        }
        return values;
    }
    static std::vector<double> Subtotals(const CNBItemTrendReportData& data) {
        std::vector<double> values;
        for (ArrayIndexT r = 1; r <= data.GetRowList()->GetCount(); ++r) {
            values.push_back(data.GetRowList()->GetAt(r)->m_dSubtotal);
        }
        return values;
    }
    // Reads the totals stored in the columns and does not add up the cells, so a test can tell a
    // total that was left at zero, or formed as a difference, from a plain sum.
    static std::vector<double> Totals(const CNBItemTrendReportData& data) {
        std::vector<double> values;
        for (ArrayIndexT c = 1; c <= data.GetColumnList()->GetCount(); ++c) {
            values.push_back(data.GetColumnList()->GetAt(c)->m_dTotal);
        }
        return values;
    }
    static std::vector<std::string> Labels(const CNBItemTrendReportData& data) {
        std::vector<std::string> labels;
        for (ArrayIndexT c = 1; c <= data.GetColumnList()->GetCount(); ++c) {
            labels.push_back(data.GetColumnList()->GetAt(c)->m_strLabel.GetText());
        }
        return labels;
    }
    static std::vector<std::string> RowLabels(const CNBItemTrendReportData& data) {
        std::vector<std::string> labels;
        for (ArrayIndexT r = 1; r <= data.GetRowList()->GetCount(); ++r) {
            labels.push_back(data.GetRowList()->GetAt(r)->m_strLabel.GetText());
        }
        return labels;
    }

    nb_report_test::NBReportTestProject project;
};

using V = std::vector<double>;
using Rows = std::vector<std::vector<double>>;
using Texts = std::vector<std::string>;

// The weekly case ends at 25 January because the next step, 1 February, lies after 31 January. In
// the long daily case row 801 is still made, as 800 rows do not yet exceed the limit; 800 days are
// 366 for 2000, 365 for 2001 and 69 more, which is 11 March 2002.
TEST_F(TrendReportDataTest, RowsStepByPeriodFromTheStartInEveryZone) {
    struct Case {
        int16_t units;
        CHVDate from, thru;
        size_t rows;
        Texts firstLabels;
        const char* lastLabel;
    } cases[] = {
        {kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1), 1, {"1/1/2004"}, "1/1/2004"},
        {kTrendPeriodWeek,
         CHVDate(2004, 1, 4),
         CHVDate(2004, 1, 31),
         4,
         {"1/4/2004", "1/11/2004"},
         "1/25/2004"},
        // Whole months from the start: the day is lowered where a month is
        // shorter and comes back where it is not.
        {kTrendPeriodMonth,
         CHVDate(2004, 1, 31),
         CHVDate(2004, 6, 15),
         5,
         {"January 2004", "February 2004", "March 2004", "April 2004"},
         "May 2004"},
        // Ten years of days stop after 801 rows: 2000-01-01 plus 800 days.
        {kTrendPeriodDay,
         CHVDate(2000, 1, 1),
         CHVDate(2009, 12, 31),
         801,
         {"1/1/2000"},
         "3/11/2002"},
    };
    for (const char* zone : kZones) {
        // Holds the zone for one pass of the loop. The dates of the cases were built before it, so
        // the same labels come out only if a date means the same calendar day in each zone.
        CNBScopedTimeZone pinned(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.lastLabel);
            CNBItemTrendReportData data(MakeReport(kTrendByState, c.units, c.from, c.thru));
            ASSERT_TRUE(Run(data));
            const Texts labels = RowLabels(data);
            // Has to stop the test on a wrong row count: the lines below take a prefix of the
            // labels and the last label, which would be undefined on a vector that is too short or
            // empty.
            ASSERT_EQ(labels.size(), c.rows);
            EXPECT_EQ(Texts(labels.begin(), labels.begin() + c.firstLabels.size()), c.firstLabels);
            EXPECT_EQ(labels.back(), c.lastLabel);
        }
    }
    CNBItemTrendReportData monthly(
        MakeReport(kTrendByState, kTrendPeriodMonth, CHVDate(2004, 1, 31), CHVDate(2004, 6, 15)));
    ASSERT_TRUE(Run(monthly));
    // The month labels hide the day, so the row dates are compared too. Stepping from the previous
    // row would turn 29 February into 29 March; counting months from the start brings back the
    // 31st.
    const CHVDate expected[] = {CHVDate(2004, 1, 31), CHVDate(2004, 2, 29), CHVDate(2004, 3, 31),
                                CHVDate(2004, 4, 30), CHVDate(2004, 5, 31)};
    for (int32_t r = 0; r < 5; ++r) {
        EXPECT_TRUE(monthly.GetRowList()->GetAt(r + 1)->m_date.IsSameDay(expected[r])) << r;
    }
}

// An unset start is taken from the issue with the earliest entered date, and that issue's found
// date is moved back to the start of its period. An unset end becomes today.
TEST_F(TrendReportDataTest, UnsetDatesComeFromTheFirstEnteredIssueAndToday) {
    // Entered first, though found later than the other: its found date
    // (a Tuesday) moves back to Sunday 4 January.
    CDefect* first = AddIssue(1, CHVDate(2004, 1, 6));
    first->SetDateEntered(CHVDate(2004, 1, 7));
    CDefect* second = AddIssue(2, CHVDate(2004, 1, 1));
    second->SetDateEntered(CHVDate(2004, 1, 8));
    // Found a year before the others but without an entered date, so it must not be chosen. If it
    // were, the rows would begin in 2003.
    AddIssue(3, CHVDate(2003, 1, 1))->ClearDateEntered();

    for (const char* zone : kZones) {
        CNBScopedTimeZone pinned(zone);
        auto report = MakeReport(kTrendByState, kTrendPeriodWeek, CHVDate(), CHVDate());
        CNBItemTrendReportData data(std::move(report));
        // Must come before the run, or the unset end date would follow the clock. With 20 January
        // the rows start on the 4th, 11th and 18th, and the 25th is too late.
        data.SetToday(CHVDate(2004, 1, 20));
        ASSERT_TRUE(Run(data)) << zone;
        EXPECT_EQ(RowLabels(data), (Texts{"1/4/2004", "1/11/2004", "1/18/2004"})) << zone;
        // The definition keeps its own (unset) dates for the report period.
        auto* trend = static_cast<CTrendReport*>(data.GetReport());
        EXPECT_FALSE(trend->GetDateFrom().IsSet());
    }

    auto monthly = MakeReport(kTrendByState, kTrendPeriodMonth, CHVDate(), CHVDate(2004, 3, 1));
    CNBItemTrendReportData data(std::move(monthly));
    ASSERT_TRUE(Run(data));
    // The found date of 6 January moves back to the first of the month. Had the rows started on
    // the 6th, the third would fall on 6 March, after the end date of 1 March, and be missing.
    EXPECT_EQ(RowLabels(data), (Texts{"January 2004", "February 2004", "March 2004"}));
    EXPECT_TRUE(data.GetRowList()->GetAt(1)->m_date.IsSameDay(CHVDate(2004, 1, 1)));
}

// Issue three, found before the start, is in no Found cell but is open at the start of each row.
// On 3 January all three live issues are open, then issue one closes, which leaves two for 4
// January.
TEST_F(TrendReportDataTest, StatusTrendCountsFoundIssuesAndLaterStateChanges) {
    // Days 1-4 January 2004.
    CDefect* one = AddIssue(1, CHVDate(2004, 1, 1));
    AddEvent(*one, 1, CHVDate(2004, 1, 1));  // first period: not counted
    AddEvent(*one, 2, CHVDate(2004, 1, 3));
    CDefect* two = AddIssue(2, CHVDate(2004, 1, 2));
    AddEvent(*two, 1, CHVDate(2004, 1, 2));
    AddEvent(*two, 2, CHVDate(2004, 1, 4));
    CDefect* three = AddIssue(3, CHVDate(2003, 12, 30));  // found before the start
    AddEvent(*three, 1, CHVDate(2004, 1, 3));
    // A deleted issue may appear in no column; counted, it would raise Found on 2 January from 1
    // to 2.
    AddIssue(4, CHVDate(2004, 1, 2))->SetDeleted(true);

    auto report =
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 4));
    report->SetIncludeOpenAtStart(true);
    CNBItemTrendReportData data(std::move(report));
    ASSERT_TRUE(Run(data));

    EXPECT_EQ(Labels(data), (Texts{"Open at Start", "Found", "Assigned", "Closed"}));
    EXPECT_EQ(data.GetColumnList()->GetAt(1)->m_nId, kTrendOpenAtStartColumnId);
    EXPECT_EQ(data.GetColumnList()->GetAt(2)->m_nId, 1);
    EXPECT_EQ(Values(data), (Rows{{1, 1, 0, 0}, {2, 1, 1, 0}, {3, 0, 1, 1}, {2, 0, 0, 1}}));
    // Open at start stays out of the subtotals; its total is last minus first.
    EXPECT_EQ(Subtotals(data), (V{1, 2, 2, 1}));
    // Open at start goes from 1 in the first row to 2 in the last, so its total is 2 - 1 = 1,
    // where a sum of the cells would give 8. The other columns are summed.
    EXPECT_EQ(Totals(data), (V{1, 2, 2, 2}));
}

// With a single row the first and the last value are the same cell, so the total is 1 - 1 = 0
// although one issue is open.
TEST_F(TrendReportDataTest, OpenAtStartOfOneRowTotalsZero) {
    AddIssue(1, CHVDate(2003, 12, 1));
    auto report =
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1));
    report->SetIncludeOpenAtStart(true);
    CNBItemTrendReportData data(std::move(report));
    ASSERT_TRUE(Run(data));
    EXPECT_EQ(Column(data, 0), V{1});
    EXPECT_EQ(Totals(data)[0], 0);
}

TEST_F(TrendReportDataTest, ReopenedIssueIsOpenAtStartOnlyWhileOpenByMonth) {
    // Month rows start 31 Jan, 29 Feb, 31 Mar, 30 Apr, 31 May: closed
    // 5 Feb, reopened 5 Mar, closed again 10 May.
    CDefect* issue = AddIssue(1, CHVDate(2004, 1, 10));
    AddEvent(*issue, 2, CHVDate(2004, 2, 5));
    AddEvent(*issue, kReopenEvent, CHVDate(2004, 3, 5));
    AddEvent(*issue, 2, CHVDate(2004, 5, 10));
    // The issue has to end closed: then the ones in the middle rows can come only from its event
    // history and not from its current state.
    ASSERT_TRUE(issue->IsClosed());

    // Without all status events the close of 5 February gives way to the later one of 10 May, so
    // 29 February still counts the issue as open. With all events that row drops to 0, and March
    // and April count it again after the reopening.
    struct Case {
        bool allStates;
        V openAtStart;
    } cases[] = {{false, {0, 1, 1, 1, 1}}, {true, {0, 0, 1, 1, 0}}};
    for (const Case& c : cases) {
        auto report = MakeReport(kTrendByState, kTrendPeriodMonth, CHVDate(2004, 1, 31),
                                 CHVDate(2004, 5, 31));
        report->SetIncludeOpenAtStart(true);
        report->SetIncludeAllStates(c.allStates);
        CNBItemTrendReportData data(std::move(report));
        ASSERT_TRUE(Run(data));
        EXPECT_EQ(Column(data, 0), c.openAtStart) << c.allStates;
    }
}

// The reopening leads back to state 1 and therefore counts in the Found column on 3 January. The
// close of 2 January shows up only when all events are included, since the close of 4 January is
// the last of its definition.
TEST_F(TrendReportDataTest, AllStatusEventsCountEveryChangeAndInactiveStatesFollowTheOption) {
    CDefect* issue = AddIssue(1, CHVDate(2004, 1, 1));
    AddEvent(*issue, 2, CHVDate(2004, 1, 2));
    AddEvent(*issue, kReopenEvent, CHVDate(2004, 1, 3));
    AddEvent(*issue, 2, CHVDate(2004, 1, 4));
    // State 2 stays in the workflow and merely loses its column unless inactive states are shown.
    // No issue enters it here, so the column is all zeros when it does appear.
    project.base.workflow.Workflow().GetStateList()->FindState(2)->SetActive(false);

    struct Case {
        bool allStates, showInactive;
        Texts labels;
        Rows values;
    } cases[] = {
        // Without all events only the last event of each definition counts.
        {false, false, {"Found", "Closed"}, {{1, 0}, {0, 0}, {1, 0}, {0, 1}}},
        {true, false, {"Found", "Closed"}, {{1, 0}, {0, 1}, {1, 0}, {0, 1}}},
        {true, true, {"Found", "Assigned", "Closed"}, {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        // The option belongs to the project, which the cases share, so it is written on each pass
        // and not only when it is on.
        project.options.SetFlag(kOptShowInactiveStates, c.showInactive);
        auto report =
            MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 4));
        report->SetIncludeAllStates(c.allStates);
        CNBItemTrendReportData data(std::move(report));
        ASSERT_TRUE(Run(data));
        EXPECT_EQ(Labels(data), c.labels);
        EXPECT_EQ(Values(data), c.values) << c.allStates << c.showInactive;
    }
}

// A row takes an issue by the day it last entered the defining state, and the column follows its
// type. On 3 January issue 3 gives the Bug and issue 6 the Feature; if the first entry counted,
// issue 6 would stand on 1 January instead.
TEST_F(TrendReportDataTest, FieldTrendPlacesIssuesByLastEntryIntoTheState) {
    // Found a month before the rows, so a count placed by found date instead of closing date would
    // leave the rows empty.
    auto closeOn = [this](int32_t number, int32_t type, const CHVDate& date) {
        CDefect* issue = AddIssue(number, CHVDate(2003, 12, 1), type);
        AddEvent(*issue, 2, date);
    };
    closeOn(1, 1, CHVDate(2004, 1, 2));
    closeOn(2, 2, CHVDate(2004, 1, 2));
    closeOn(3, 1, CHVDate(2004, 1, 3));
    closeOn(4, 1, CHVDate(2003, 12, 31));  // before the rows
    AddIssue(5, CHVDate(2004, 1, 2));      // never closed
    CDefect* reclosed = AddIssue(6, CHVDate(2003, 12, 1), 2);
    AddEvent(*reclosed, 2, CHVDate(2004, 1, 1));
    AddEvent(*reclosed, kReopenEvent, CHVDate(2004, 1, 2));
    AddEvent(*reclosed, 2, CHVDate(2004, 1, 3));  // the last entry counts

    for (bool totals : {true, false}) {
        auto report = MakeReport(kTrendByFieldValue, kTrendPeriodDay, CHVDate(2004, 1, 1),
                                 CHVDate(2004, 1, 3));
        report->SetSecondField(4);
        report->SetDefiningState(3);
        report->SetIncludeTotals(totals);
        CNBItemTrendReportData data(std::move(report));
        ASSERT_TRUE(Run(data));
        EXPECT_EQ(Labels(data), (Texts{"Bug", "Feature"}));
        EXPECT_EQ(Values(data), (Rows{{0, 0}, {1, 1}, {1, 1}}));
        EXPECT_EQ(Subtotals(data), (V{0, 2, 2}));
        // Without totals the column totals stay at 0, while the row subtotals checked above are
        // filled in either way.
        EXPECT_EQ(Totals(data), (totals ? V{2, 2} : V{0, 0}));
    }

    // A field without listed values still gets one column.
    auto report =
        MakeReport(kTrendByFieldValue, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 3));
    report->SetSecondField(302);
    report->SetDefiningState(3);
    CNBItemTrendReportData data(std::move(report));
    ASSERT_TRUE(Run(data));
    EXPECT_EQ(Labels(data), Texts{""});
}

// A row counts an issue found before its date and not yet closed on it, in the bucket of its age
// in days. Issue 2, found on the very date of the last row, is therefore not counted, nor is issue
// 1 in row 0.
TEST_F(TrendReportDataTest, AgeTrendCountsOpenIssuesByBucketAtEachRowDate) {
    // 16 weekly rows from Sunday 4 January to 18 April 2004.
    AddIssue(1, CHVDate(2004, 1, 4));   // open throughout
    AddIssue(2, CHVDate(2004, 4, 18));  // found in the last period
    CDefect* early = AddIssue(3, CHVDate(2003, 12, 1));
    AddEvent(*early, 2, CHVDate(2003, 12, 20));  // closed before the start
    CDefect* brief = AddIssue(4, CHVDate(2004, 1, 4));
    AddEvent(*brief, 2, CHVDate(2004, 1, 20));  // closed in the third period

    CNBItemTrendReportData data(
        MakeReport(kTrendByAge, kTrendPeriodWeek, CHVDate(2004, 1, 4), CHVDate(2004, 4, 18)));
    ASSERT_TRUE(Run(data));
    EXPECT_EQ(Labels(data), (Texts{"< 15 Days", "15 Days", "30 Days", "45 Days", "60 Days",
                                   "75 Days", "90+ Days"}));
    ASSERT_EQ(data.GetRowList()->GetCount(), 16u);
    // Issue 1 is 7r days old in row r (0-based) from row 1 on; issue 4 adds
    // rows 1 and 2 at 7 and 14 days.
    EXPECT_EQ(Totals(data), (V{4, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(Subtotals(data), (V{0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Values(data)[13], (V{0, 0, 0, 0, 0, 0, 1}));
}

// Hours go into the row of the closing day. Issue 4 gives 2.5 - 4 = -1.5 and issue 2 gives 6 - 2 =
// 4 as subtotals, so a subtotal may be negative.
TEST_F(TrendReportDataTest, HoursTrendCountsClosedIssuesAndSubtotalsActualMinusEstimated) {
    // Actual hours are the custom field 305, estimated the issue number.
    auto* actual = new CAdvDynamicArray(4);
    actual->AddUnique(305);
    project.options.SetActualHoursFieldsList(actual);
    auto* estimated = new CAdvDynamicArray(4);
    estimated->AddUnique(1);
    project.options.SetEstimatedHoursFieldsList(estimated);
    // Both pointers may be null: without hours the actual field stays unset, and without a closing
    // date the issue stays open. As the estimate is the issue number, each issue can be recognized
    // in the sums.
    auto withHours = [this](int32_t number, const char* hours, const CHVDate* closed) {
        CDefect* issue = AddIssue(number, CHVDate(2004, 1, 1));
        if (hours) {
            issue->SetFieldFromText(305, hours, 0, 0, &project.Lookup(), false);
        }
        if (closed) {
            AddEvent(*issue, 2, *closed);
        }
    };
    const CHVDate day1(2004, 1, 1);
    const CHVDate day2(2004, 1, 2);
    withHours(4, "2.5", &day1);
    withHours(2, "6", &day2);
    withHours(3, "9", nullptr);    // open: not counted
    withHours(5, nullptr, &day2);  // no actual hours: not counted

    CNBItemTrendReportData data(
        MakeReport(kTrendByHours, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2)));
    ASSERT_TRUE(Run(data));
    EXPECT_EQ(Labels(data), (Texts{"Actual Hours", "Estimated Hours"}));
    EXPECT_EQ(data.GetColumnList()->GetAt(1)->m_nId, 19);
    EXPECT_EQ(data.GetColumnList()->GetAt(2)->m_nId, 31);
    // Issue 5 closes on the second day without actual hours, and its estimate is left out as well;
    // otherwise the last cell would be 7 instead of 2.
    EXPECT_EQ(Values(data), (Rows{{2.5, 4}, {6, 2}}));
    EXPECT_EQ(Subtotals(data), (V{-1.5, 4}));
    EXPECT_EQ(Totals(data), (V{8.5, 6}));
}

TEST_F(TrendReportDataTest, GroupRestrictionAndReportFilterSelectTheIssues) {
    // Priority 1 passes the group filter of user 2 (group 2).
    AddIssue(1, CHVDate(2004, 1, 1))->SetPriorityID(1);
    AddIssue(2, CHVDate(2004, 1, 1))->SetPriorityID(2);
    CNBItemTrendReportData data(
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1)));
    ASSERT_TRUE(Run(data, 1));
    EXPECT_EQ(Column(data, 0), V{2});
    // The same object is prepared a second time. One row with the value 1 shows that the new lists
    // replace the old ones and that nothing is added to the earlier count of 2.
    ASSERT_TRUE(Run(data, 2));
    EXPECT_EQ(Column(data, 0), V{1});
}

// A trend definition that cannot be turned into rows logs exactly one line. A missing project,
// lookup or report, or a report of another kind, is refused without a log.
TEST_F(TrendReportDataTest, FailuresAnswerFalseAndLogTheTrendLine) {
    const std::vector<std::string> logged = {
        "2 Exception encountered in Trend report PrepareReportData"};
    struct Case {
        const char* what;
        int16_t units;
        CHVDate from, thru;
    } cases[] = {
        {"period 0", 0, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2)},
        {"period 4", 4, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2)},
        {"end before start", kTrendPeriodDay, CHVDate(2004, 1, 2), CHVDate(2004, 1, 1)},
        // No start date and no issue with an entry date.
        {"no start", kTrendPeriodDay, CHVDate(), CHVDate(2004, 1, 1)},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that each is compared with one line and not with the lines
        // of the cases before it.
        LogCapture capture;
        CNBItemTrendReportData data(MakeReport(kTrendByState, c.units, c.from, c.thru));
        EXPECT_FALSE(Run(data)) << c.what;
        EXPECT_EQ(capture.Lines(), logged) << c.what;
    }

    LogCapture capture;
    CNBItemTrendReportData data(MakeReport(kTrendByState, 1, CHVDate(2004, 1, 1), CHVDate()));
    EXPECT_FALSE(data.PrepareReportData(1, nullptr, &project.Lookup(), nullptr, nullptr));
    EXPECT_FALSE(data.PrepareReportData(1, &project, nullptr, nullptr, nullptr));
    CNBItemTrendReportData wrongKind(std::make_unique<CDistribReport>());
    EXPECT_FALSE(Run(wrongKind));
    CNBItemTrendReportData none;
    EXPECT_FALSE(Run(none));
    EXPECT_TRUE(capture.Lines().empty());
}

// State and age trends depend on the status field (6), a field value trend on the status and on
// its own field, and an hours trend on both hours columns (19 and 31). One hidden field among them
// is enough for a refusal. Kind 9 has no such fields and passes.
TEST_F(TrendReportDataTest, FieldSecurityRefusesHiddenTrendFieldsAndFilters) {
    struct Case {
        int16_t on;
        int32_t hidden;
        int32_t filterId;
        bool allowed;
    } cases[] = {
        {kTrendByState, 6, 0, false},
        {kTrendByState, 4, 0, true},
        {kTrendByAge, 6, 0, false},
        {kTrendByFieldValue, 6, 0, false},
        {kTrendByFieldValue, 4, 0, false},
        {kTrendByFieldValue, 5, 0, true},
        {kTrendByHours, 19, 0, false},
        {kTrendByHours, 31, 0, false},
        {kTrendByHours, 6, 0, true},
        {9, 6, 0, true},
        // Filter 10 is on the priority (5), filter 11 on the status (6).
        {kTrendByHours, 5, nb_report_test::kGroupFilterId, false},
        {kTrendByHours, 5, nb_report_test::kClosedFilterId, true},
    };
    for (const Case& c : cases) {
        auto report = MakeReport(c.on, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1));
        // Set for each kind on purpose: the state trend with field 4 hidden is still allowed,
        // which shows that this field matters only to the field value trend.
        report->SetSecondField(4);
        report->SetFilterId(c.filterId);
        CNBItemTrendReportData data(std::move(report));
        CFieldSecurityList security;
        security.SetAccessLevel(c.hidden, kFieldSecurityEdit, kFieldAccessHidden);
        EXPECT_EQ(data.CheckFieldSecurity(&security, &project.Lookup()), c.allowed)
            << c.on << " " << c.hidden << " " << c.filterId;
        EXPECT_TRUE(data.CheckFieldSecurity(nullptr, &project.Lookup()));
    }
}

// Preparation looks at the filter by itself, so a caller that skipped CheckFieldSecurity still
// gets no counts. With the priority hidden, the filter on priority is refused and the one on
// status goes through.
TEST_F(TrendReportDataTest, PreparationRefusesAFilterOnAHiddenFieldSilently) {
    AddIssue(1, CHVDate(2004, 1, 1))->SetPriorityID(1);
    CFieldSecurityList security;
    security.SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
    for (int32_t filterId : {nb_report_test::kGroupFilterId, nb_report_test::kClosedFilterId}) {
        LogCapture capture;
        auto report =
            MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1));
        report->SetFilterId(filterId);
        CNBItemTrendReportData data(std::move(report));
        EXPECT_EQ(data.PrepareReportData(1, &project, &project.Lookup(), &security, nullptr),
                  filterId == nb_report_test::kClosedFilterId);
        EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST_F(TrendReportDataTest, WireFormCarriesBothListsAndRefusesBadFlags) {
    AddIssue(1, CHVDate(2004, 1, 1));
    CNBItemTrendReportData data(
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2)));
    ASSERT_TRUE(Run(data));
    CNBReqBuffer buffer;
    ASSERT_TRUE(data.WriteToReqBuffer(buffer));
    const int32_t end = buffer.GetPosition();

    buffer.RewindToBody();
    CNBItemTrendReportData copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(buffer));
    // The reader must stop exactly where the writer did; a difference would shift whatever follows
    // in the same message.
    EXPECT_EQ(buffer.GetPosition(), end);
    EXPECT_EQ(copy.GetReportKind(), 4);
    EXPECT_EQ(Labels(copy), Labels(data));
    EXPECT_EQ(Values(copy), Values(data));
    EXPECT_EQ(RowLabels(copy), (Texts{"1/1/2004", "1/2/2004"}));

    // Without lists: two int16 zeros after the base.
    CNBItemTrendReportData empty(
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2)));
    CNBReqBuffer bare;
    ASSERT_TRUE(empty.WriteToReqBuffer(bare));
    const int32_t bareEnd = bare.GetPosition();
    // The two flags are the last things written, two bytes each, so they start four bytes before
    // the end.
    bare.SetPosition(bareEnd - 4);
    EXPECT_EQ(bare.ReadShort(), 0);
    EXPECT_EQ(bare.ReadShort(), 0);
    bare.RewindToBody();
    CNBItemTrendReportData bareCopy;
    ASSERT_TRUE(bareCopy.ReadFromReqBuffer(bare));
    EXPECT_EQ(bareCopy.GetColumnList(), nullptr);
    EXPECT_EQ(bareCopy.GetRowList(), nullptr);

    // A flag other than 0 and 1, and a message cut inside the lists.
    bare.SetPosition(bareEnd - 4);
    bare.WriteShort(2);
    // Writing ends the message at the current position, so the row flag has to be written again.
    // Without it the read could fail because the message is too short and not because of the flag
    // 2.
    bare.WriteShort(0);
    bare.RewindToBody();
    CNBItemTrendReportData refused;
    EXPECT_FALSE(refused.ReadFromReqBuffer(bare));
    EXPECT_EQ(refused.GetColumnList(), nullptr);

    // The cuts run from the longest message to the shortest because each one shortens the same
    // buffer for good. Both fall inside the row list, after the whole column list, so the missing
    // column list below shows that parts already read are dropped too.
    for (int32_t cut : {end - 1, end - 9}) {
        // Rewriting the byte before the cut ends the message there.
        buffer.SetPosition(cut - 1);
        const uint8_t kept = buffer.ReadByte();
        buffer.SetPosition(cut - 1);
        buffer.WriteByte(kept);
        buffer.RewindToBody();
        CNBItemTrendReportData shortCopy;
        EXPECT_FALSE(shortCopy.ReadFromReqBuffer(buffer)) << cut;
        EXPECT_EQ(shortCopy.GetRowList(), nullptr);
        EXPECT_EQ(shortCopy.GetColumnList(), nullptr);
    }
}

// Compares bytes instead of reading back, since a reader and a writer changed in the same way
// would still agree with each other. Actual and estimated hours differ, 2.5 and 4, so swapped
// values would show.
TEST_F(TrendReportDataTest, WireFormAppendsTheColumnThenTheRowList) {
    auto* actual = new CAdvDynamicArray(4);
    actual->AddUnique(305);
    project.options.SetActualHoursFieldsList(actual);
    auto* estimated = new CAdvDynamicArray(4);
    estimated->AddUnique(1);
    project.options.SetEstimatedHoursFieldsList(estimated);
    CDefect* issue = AddIssue(4, CHVDate(2004, 1, 1));
    issue->SetFieldFromText(305, "2.5", 0, 0, &project.Lookup(), false);
    AddEvent(*issue, 2, CHVDate(2004, 1, 1));
    CNBItemTrendReportData data(
        MakeReport(kTrendByHours, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1)));
    ASSERT_TRUE(Run(data));

    // Each list is a flag, a count and its items. A column carries its label, id and total; a row
    // carries its label, the number of values and the values. The row's subtotal of -1.5 is not
    // part of the bytes.
    NBWireBuilder tail;
    tail.Short(1).Long(2);
    tail.Short(1).Text("Actual Hours").Long(19).Double(2.5);
    tail.Short(1).Text("Estimated Hours").Long(31).Double(4);
    tail.Short(1).Long(1);
    tail.Short(1).Text("1/1/2004").Short(2).Double(2.5).Double(4);
    const std::vector<uint8_t>& expected = tail.Bytes();

    CNBReqBuffer buffer;
    ASSERT_TRUE(data.WriteToReqBuffer(buffer));
    const int32_t end = buffer.GetPosition();
    const auto size = static_cast<int32_t>(expected.size());
    // Only the tail is compared: the base's part comes first and its length is not needed, because
    // the position is counted back from the end.
    buffer.SetPosition(end - size);
    std::vector<uint8_t> written(expected.size());
    ASSERT_EQ(buffer.ReadBytes(written.data(), size), size);
    EXPECT_EQ(written, expected);
}

TEST_F(TrendReportDataTest, XmlWritesTheTrendElementsInOrder) {
    // Priority 1 lets the issue through the filter set below. Without it the Found column would be
    // empty as well, and empty state columns are left out of the XML.
    AddIssue(1, CHVDate(2004, 1, 1))->SetPriorityID(1);
    auto report =
        MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 2));
    report->SetFilterId(nb_report_test::kGroupFilterId);
    report->SetRecordsPerPage(25);
    CNBItemTrendReportData data(std::move(report));
    ASSERT_TRUE(Run(data));
    CNBMemFile file;
    data.WriteXML(&file, project.User(1), "/srv/", &project.Lookup(), nullptr, &project, 0);
    const std::string xml(reinterpret_cast<const char*>(file.GetBytes()),
                          static_cast<size_t>(file.GetLength()));

    const char* order[] = {"<HalvornReport ",
                           "<Name>Trend</Name>",
                           "<Title>Weekly trend</Title>",
                           "<Report>",
                           "<Label>Found</Label>",
                           "<Label>Totals</Label>",
                           "<Label>1/2/2004</Label>",
                           "<TableFooter>",
                           "</Report>",
                           "<User>Lovelace, Ada</User>",
                           "<Date>",
                           "<report_period>from 1/1/2004 through 1/2/2004</report_period>",
                           "<filter>High Priority</filter>",
                           "<rows_per_page>25</rows_per_page>",
                           "</HalvornReport>"};
    size_t at = 0;
    for (const char* piece : order) {
        // Each search begins where the previous piece was found, so a piece that is present but
        // too early in the file fails like a missing one.
        const size_t found = xml.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << xml;
        at = found;
    }
    EXPECT_EQ(xml.find("<Chart>"), std::string::npos);
    // Empty state columns are skipped by default.
    EXPECT_EQ(xml.find("Assigned"), std::string::npos);
}

// Unlike the XML, the HTML keeps a state column without counts: no issue is ever assigned here,
// yet its heading must be there. The totals row follows the definition's option.
TEST_F(TrendReportDataTest, HtmlShowsEveryColumnAndTheTotalsRow) {
    AddIssue(1, CHVDate(2004, 1, 1));
    for (bool totals : {true, false}) {
        auto report =
            MakeReport(kTrendByState, kTrendPeriodDay, CHVDate(2004, 1, 1), CHVDate(2004, 1, 1));
        report->SetIncludeTotals(totals);
        CNBItemTrendReportData data(std::move(report));
        ASSERT_TRUE(Run(data));
        CNBMemFile file;
        data.WriteHTML(&file, &project.Lookup(), nullptr, nullptr);
        const std::string html(reinterpret_cast<const char*>(file.GetBytes()),
                               static_cast<size_t>(file.GetLength()));
        EXPECT_NE(html.find("Weekly trend"), std::string::npos);
        EXPECT_NE(html.find("<TD ALIGN=RIGHT>Assigned</TD>"), std::string::npos);
        EXPECT_EQ(html.find(">Totals<") != std::string::npos, totals);
    }
}

}  // namespace
