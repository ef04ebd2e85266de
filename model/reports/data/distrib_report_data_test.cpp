/*
 * Tests the distribution report data from its preparation to its output. The fixture keeps one
 * data object over a small project with five live issues; a test changes the definition through
 * m_pReport, calls Prepare, and compares the table, copied out by RowsOf and ColumnsOf, with one
 * written by hand. The tests go through the four kinds, then refused input and hidden fields, then
 * the wire form, XML and HTML. The expected counts rest on the fixture's issues, so a change to
 * those issues moves numbers in many tests at once.
 */
#include "model/reports/data/distrib_report_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/time/time_zone_test_support.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"

namespace {

using nb_report_test::NBReportTestProject;

using nb_log_test::LogCapture;

// One table row: label, values, subtotal.
struct Row {
    std::string label;
    std::vector<double> values;
    double subtotal;
    bool operator==(const Row&) const = default;
};

struct Column {
    std::string label;
    int32_t id;
    double total;
    bool operator==(const Column&) const = default;
};

// Used by gtest to print rows, also those inside a vector, when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << row.label << " [";
    for (double v : row.values) {
        out << v << ' ';
    }
    return out << "] " << row.subtotal;
}

std::ostream& operator<<(std::ostream& out, const Column& column) {
    return out << column.label << " #" << column.id << " = " << column.total;
}

// A null list and an empty list both come back as an empty vector, so a test that must tell them
// apart asks GetRowList itself. Rows keep the report's order, which makes each comparison check
// the sorting too.
std::vector<Row> RowsOf(const CNBItemDistribReportData& data) {
    std::vector<Row> rows;
    const CNBReportDataRowInfoList* list = data.GetRowList();
    for (ArrayIndexT i = 1; list && i <= list->GetCount(); ++i) {
        const CNBReportDataRowInfo* row = list->GetAt(i);
        Row copy{row->m_strLabel.GetText(), {}, row->m_dSubtotal};
        for (int32_t v = 0; v < row->GetValueCount(); ++v) {
            copy.values.push_back(row->GetValue(v));
        }
        rows.push_back(copy);
    }
    return rows;
}

// Copies the total as the column stores it instead of adding up the rows, so a test that compares
// both checks that the two agree.
std::vector<Column> ColumnsOf(const CNBItemDistribReportData& data) {
    std::vector<Column> columns;
    const CNBReportDataColumnInfoList* list = data.GetColumnList();
    for (ArrayIndexT i = 1; list && i <= list->GetCount(); ++i) {
        const CNBReportDataColumnInfo* column = list->GetAt(i);
        columns.push_back({column->m_strLabel.GetText(), column->m_nId, column->m_dTotal});
    }
    return columns;
}

// The length is passed on explicitly, so the bytes need no terminating zero.
std::string TextOf(CNBMemFile& file) {
    return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                       static_cast<size_t>(file.GetLength()));
}

class DistribReportDataTest : public ::testing::Test {
protected:
    DistribReportDataTest() : m_zone("UTC") {
        auto report = std::make_unique<CDistribReport>();
        report->SetName("Spread");
        report->SetTitle("Issue Spread");
        report->SetHideEmptyRows(false);
        report->SetHideEmptyColumns(false);
        // Taken before the move below. The data object then owns the report, whose address does
        // not change, so this pointer stays good as long as m_data holds that report.
        m_pReport = report.get();
        m_data = std::make_unique<CNBItemDistribReportData>(std::move(report));
    }

    // May be called again after the definition or the issues change; the tests below rely on the
    // second call replacing the first table. User 1 is the default because that user sees all five
    // live issues.
    bool Prepare(int32_t userId = 1, CFieldSecurityList* security = nullptr) {
        return m_data->PrepareReportData(userId, &m_project, &m_project.Lookup(), security,
                                         nullptr);
    }

    // The fixed issue fields only; the caller adds more.
    CNBFieldDefinitionList& ReplaceFieldDefinitions() {
        // The lookup gets the list while it holds only the fixed fields, and the caller adds to
        // that same list through the returned reference.
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        m_project.Lookup().SetFieldDefinitions(fields, true);
        return *fields;
    }

    void AddReportedBy(int32_t issueId, int32_t user, const CHVDate& found) {
        CDefect* issue = m_project.Issue(issueId);
        auto record = std::make_unique<CReportedByRecord>();
        // Id and order number both follow the number of records already there. For issue 104 with
        // one record, the new record gets id 1042 and order 2.
        record->SetRecordID(issueId * 10 + issue->GetReportedByCount() + 1);
        record->SetOrderNumber(static_cast<int16_t>(issue->GetReportedByCount() + 1));
        record->SetFoundByID(user);
        record->SetDateFound(found);
        issue->AddReportedByRecord(std::move(record), false);
    }

    CNBScopedTimeZone m_zone;
    NBReportTestProject m_project;
    CDistribReport* m_pReport = nullptr;
    // Declared last and so destroyed first, while the project it was prepared from still exists.
    std::unique_ptr<CNBItemDistribReportData> m_data;
};

// ---------------------------------------------------------------- kind 1

TEST_F(DistribReportDataTest, ByUserGivesEveryUserARowThenUnknown) {
    m_pReport->SetReportOn(1);
    m_pReport->SetUserAction(9);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(m_data->GetRowHeadingTitle().GetText(), std::string("Username"));
    // Live issues found by Ada 101; Bob 102, 104; Carla 103, 106 (105 is deleted).
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Defect Found By", 9, 5}}));
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Ada Lovelace", {1}, 1},
                                                 {"Bob Stone", {2}, 2},
                                                 {"Carla Diaz", {2}, 2},
                                                 {"Dan Quiet", {0}, 0},
                                                 {"Eve Park", {0}, 0},
                                                 {"Unknown", {0}, 0}}));

    m_pReport->SetHideEmptyRows(true);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data),
              (std::vector<Row>{
                  {"Ada Lovelace", {1}, 1}, {"Bob Stone", {2}, 2}, {"Carla Diaz", {2}, 2}}));
}

// The row count comes from the users and not from the issues: five users and "Unknown" make six
// rows even when nothing can be counted.
TEST_F(DistribReportDataTest, ByUserWithoutIssuesHasOnlyZeroRows) {
    for (ArrayIndexT i = 1; i <= m_project.defects->GetCount(); ++i) {
        m_project.defects->GetItemAt(i)->SetDeleted(true);
    }
    m_pReport->SetReportOn(1);
    m_pReport->SetUserAction(1);
    ASSERT_TRUE(Prepare());
    const std::vector<Row> rows = RowsOf(*m_data);
    // Must be fatal, because rows.back() below needs at least one row.
    ASSERT_EQ(rows.size(), 6u);
    for (const Row& row : rows) {
        EXPECT_EQ(row.values, std::vector<double>{0}) << row;
    }
    EXPECT_EQ(rows.back().label, "Unknown");

    m_pReport->SetHideEmptyRows(true);
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(RowsOf(*m_data).empty());
    // The column stays with a total of 0 after its last row is gone, since hiding empty columns is
    // off.
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Found by User", 92, 0}}));
}

// User action 1 counts reported-by records instead of the issue's single finder, so one issue can
// be in two rows. Issue 104 counts for users 1 and 2 here, which is why three issues (103, 104 and
// 106) give a column total of 4.
TEST_F(DistribReportDataTest, FoundByUserCountsReportedByRecordsInThePeriod) {
    // 104 was also reported by Ada, after the start; 101 and 102 were found before it.
    AddReportedBy(104, 1, CHVDate(2026, 2, 21));
    m_pReport->SetReportOn(1);
    m_pReport->SetUserAction(1);
    m_pReport->SetHideEmptyRows(true);
    m_pReport->GetDateFrom() = CHVDate(2026, 2, 1);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Found by User", 92, 4}}));
    EXPECT_EQ(RowsOf(*m_data),
              (std::vector<Row>{
                  {"Ada Lovelace", {1}, 1}, {"Bob Stone", {1}, 1}, {"Carla Diaz", {2}, 2}}));

    // The end date is inclusive: issue 104, found by user 2 on 20 February, still counts. The
    // record user 1 added on 21 February and issue 106 of 1 March fall out, which leaves one row
    // without any issue to be hidden and user 3 with only 103.
    m_pReport->GetDateThru() = CHVDate(2026, 2, 20);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Bob Stone", {1}, 1}, {"Carla Diaz", {1}, 1}}));
}

// User 2 found 102 and 104 but has no row of his own below, since both are low priority and the
// group filter removes them before rows are counted.
TEST_F(DistribReportDataTest, RowsHoldOnlyWhatTheUserMaySee) {
    m_pReport->SetReportOn(1);
    m_pReport->SetUserAction(9);
    m_pReport->SetHideEmptyRows(true);
    // Bob's group filter shows high priority issues: 101, 103, 106.
    ASSERT_TRUE(Prepare(2));
    EXPECT_EQ(RowsOf(*m_data),
              (std::vector<Row>{{"Ada Lovelace", {1}, 1}, {"Carla Diaz", {2}, 2}}));
    // Carla sees only what she found.
    ASSERT_TRUE(Prepare(3));
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Carla Diaz", {2}, 2}}));
}

TEST_F(DistribReportDataTest, ByEventUserChecksTheEventDate) {
    // Assign By (event 1, field 1) is dated by the Assign event: Ada assigned
    // 102 on 13 January and 103 on 3 February, Bob 106 on 2 March. Closed By
    // is dated by the closing event: Bob closed 103 on 10 February. An issue
    // without the event is in no row of the event's field; one never closed
    // is "Unknown" by Closed By until dates ask for a closing event.
    CNBFieldDefinitionList& fields = ReplaceFieldDefinitions();
    nb_lookup_test::AddTestField(fields, 9100, 1, kEventFieldBy, "EBY", "By", "Assign By",
                                 kFieldControlPopup, kFieldValueInteger, 1);
    // The key joins the event number with the field within the event, so it names the By field of
    // event 1 only. The same key comes back as the column's id at the end.
    const int32_t assignBy = MakeFieldKey(1, kEventFieldBy);
    // In this table 104 is the number of the Closed By field, not of an issue. Several cases put a
    // limit right on an event's day: 3 February keeps 103, 2 March keeps 106, and 10 February as
    // both start and end keeps the closing of 103. Both limits are therefore inclusive, and one
    // day earlier or later loses the event.
    const struct {
        int32_t field;
        CHVDate from;
        CHVDate thru;
        std::vector<Row> rows;
    } cases[] = {
        {assignBy, {}, {}, {{"Ada Lovelace", {2}, 2}, {"Bob Stone", {1}, 1}}},
        // By the date found, Bob's 106 (found 1 March) would count instead of 103
        // and Ada's 102 (found 12 January) in the last Assign By case.
        {assignBy, CHVDate(2026, 2, 3), CHVDate(2026, 3, 1), {{"Ada Lovelace", {1}, 1}}},
        {assignBy, CHVDate(2026, 3, 2), {}, {{"Bob Stone", {1}, 1}}},
        {assignBy, {}, CHVDate(2026, 1, 12), {}},
        {104, {}, {}, {{"Bob Stone", {1}, 1}, {"Unknown", {4}, 4}}},
        {104, CHVDate(2026, 2, 10), CHVDate(2026, 2, 10), {{"Bob Stone", {1}, 1}}},
        {104, CHVDate(2026, 2, 11), {}, {}},
    };
    m_pReport->SetReportOn(1);
    m_pReport->SetHideEmptyRows(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Field and both dates are set again in each turn, so an unset date in a case also clears
        // the one left by the case before.
        m_pReport->SetUserAction(c.field);
        m_pReport->GetDateFrom() = c.from;
        m_pReport->GetDateThru() = c.thru;
        ASSERT_TRUE(Prepare());
        EXPECT_EQ(RowsOf(*m_data), c.rows) << "case " << i;
    }
    m_pReport->SetUserAction(assignBy);
    // The last case left a start date of 11 February, which has to go before the full total of 2 +
    // 1 = 3 can be expected.
    m_pReport->GetDateFrom() = CHVDate();
    m_pReport->GetDateThru() = CHVDate();
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Assign By", assignBy, 3}}));
}

// ---------------------------------------------------------------- kind 2

TEST_F(DistribReportDataTest, ByValuesCountsEachValueAndUnknownOnlyWhenUsed) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(m_data->GetRowHeadingTitle().GetText(), std::string("Priority"));
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Found", 98, 5}}));
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", {3}, 3}, {"Low", {2}, 2}}));

    // Priority 0 is not in the list, so issue 104 moves from "Low" to "Unknown" and the column
    // total would still be 3 + 1 + 1 = 5.
    m_project.Issue(104)->SetPriorityID(0);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data),
              (std::vector<Row>{{"High", {3}, 3}, {"Low", {1}, 1}, {"Unknown", {1}, 1}}));
}

TEST_F(DistribReportDataTest, ByValuesAppliesTheReportFilterAndDates) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    // Only issue 103 is closed, and it is high priority. "Low" stays as a zero row, unlike
    // "Unknown", which needs an issue to appear.
    m_pReport->SetFilterId(nb_report_test::kClosedFilterId);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", {1}, 1}, {"Low", {0}, 0}}));

    // Dates check the date found: 103 (2 February) and 104 (20 February).
    m_pReport->SetFilterId(0);
    m_pReport->SetHideEmptyRows(true);
    m_pReport->GetDateFrom() = CHVDate(2026, 2, 1);
    m_pReport->GetDateThru() = CHVDate(2026, 2, 28);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", {1}, 1}, {"Low", {1}, 1}}));
}

TEST_F(DistribReportDataTest, ByValuesOfAMissingFieldLogsAndFails) {
    // Set up before Prepare so that it catches the line logged there. Comparing the whole vector
    // also proves that nothing else was logged.
    LogCapture log;
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(299);
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"2 Field specified in the Distribution report is missing."});
}

TEST_F(DistribReportDataTest, RowsFollowTheReportSorting) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    // Primary field 98 (the only column), ascending.
    CReportSorting& sorting = *m_pReport->GetSorting();
    CNBReqBuffer buffer;
    buffer.WriteLong(98);
    buffer.WriteLong(0);
    buffer.WriteShort(1);
    buffer.WriteShort(0);
    // Reading has to start again at the beginning of the body after the writes.
    buffer.RewindToBody();
    ASSERT_TRUE(sorting.ReadFromReqBuffer(buffer));
    ASSERT_TRUE(Prepare());
    // Ascending by count puts "Low" with 2 before "High" with 3, the reverse of the lookup's
    // order, so the result cannot come from unsorted rows.
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Low", {2}, 2}, {"High", {3}, 3}}));
}

// ---------------------------------------------------------------- kind 3

TEST_F(DistribReportDataTest, ByStateCountsTheColumnKindOfEachState) {
    m_pReport->SetReportOn(3);
    m_pReport->SetStatsByField(1);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(m_data->GetRowHeadingTitle().GetText(), std::string("Status"));
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Bug", 1, 3}, {"Feature", 2, 2}}));
    EXPECT_EQ(
        RowsOf(*m_data),
        (std::vector<Row>{{"Open", {2, 0}, 2}, {"Assigned", {0, 2}, 2}, {"Closed", {1, 0}, 1}}));
}

TEST_F(DistribReportDataTest, ByStateDropsEmptyInactiveStatesAndEmptyRowsWhenAsked) {
    // State 4 holds no issue and is made inactive. It must be left out even though empty rows are
    // kept, while the active states "Open" and "Assigned" stay with zeros.
    m_project.base.workflow.State(4, "Parked");
    m_project.base.workflow.Workflow().GetStateList()->GetAt(4)->SetActive(false);
    m_pReport->SetReportOn(3);
    m_pReport->SetStatsByField(2);
    m_pReport->SetFilterId(nb_report_test::kClosedFilterId);
    ASSERT_TRUE(Prepare());
    // Only 103 (closed, high) passes the filter; the active empty rows stay.
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"High", 1, 1}, {"Low", 2, 0}}));
    EXPECT_EQ(
        RowsOf(*m_data),
        (std::vector<Row>{{"Open", {0, 0}, 0}, {"Assigned", {0, 0}, 0}, {"Closed", {1, 0}, 1}}));

    // With hiding on, being active no longer saves a state without issues.
    m_pReport->SetHideEmptyRows(true);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Closed", {1, 0}, 1}}));
}

// ---------------------------------------------------------------- kind 4

TEST_F(DistribReportDataTest, FieldByFieldCountsRowValuesAgainstColumnValues) {
    m_pReport->SetReportOn(4);
    m_pReport->SetXAxisField(5);
    m_pReport->SetYAxisField(4);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Bug", 1, 3}, {"Feature", 2, 2}}));
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", {2, 1}, 3}, {"Low", {1, 1}, 2}}));
}

TEST_F(DistribReportDataTest, FieldByFieldPicksColumnsByValueKind) {
    m_pReport->SetReportOn(4);
    m_pReport->SetXAxisField(5);

    // A check box counts in the first column when set.
    m_project.Issue(101)->SetWorkaround("reboot");
    m_pReport->SetYAxisField(34);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(ColumnsOf(*m_data), (std::vector<Column>{{"Found", 1, 1}}));
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", {1}, 1}, {"Low", {0}, 0}}));

    // An id array counts once for each id: 102 is assigned to Ada, 106 to Bob.
    m_pReport->SetYAxisField(101);
    ASSERT_TRUE(Prepare());
    const std::vector<Column> columns = ColumnsOf(*m_data);
    // Gives the column's index by label, or the number of columns when the label is not there.
    auto at = [&columns](const char* label) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].label == label) {
                return i;
            }
        }
        return columns.size();
    };
    // These checks must stop the test, as a missing label would make the writes to high and low
    // below run past the end.
    ASSERT_LT(at("Ada Lovelace"), columns.size());
    ASSERT_LT(at("Bob Stone"), columns.size());
    // The expected rows are built from the label positions, so the test does not depend on how
    // many users have a column or in which order. Issue 106 is high priority and 102 low, so each
    // row has a single 1; the closed issue 103 adds nothing.
    std::vector<double> high(columns.size(), 0);
    std::vector<double> low(columns.size(), 0);
    high[at("Bob Stone")] = 1;
    low[at("Ada Lovelace")] = 1;
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"High", high, 1}, {"Low", low, 1}}));
}

TEST_F(DistribReportDataTest, FieldByFieldHoursByStateCanGoNegative) {
    // Two text fields hold the hours: 305 actual, 306 estimated.
    CNBFieldDefinitionList& fields = ReplaceFieldDefinitions();
    nb_lookup_test::AddTestField(fields, 9005, 0, 305, "ACTH", "Actual", "Actual",
                                 kFieldControlEdit, kFieldValueText, 1);
    nb_lookup_test::AddTestField(fields, 9007, 0, 306, "ESTH", "Estimate", "Estimate",
                                 kFieldControlEdit, kFieldValueText, 2);
    // The options name the fields that hold hours; without these two lists the custom values set
    // below would not be known as actual or estimated hours.
    auto actual = new CAdvDynamicArray(4);
    actual->AddUnique(305);
    auto estimated = new CAdvDynamicArray(4);
    estimated->AddUnique(306);
    m_project.options.SetActualHoursFieldsList(actual);
    m_project.options.SetEstimatedHoursFieldsList(estimated);
    m_project.Issue(103)->GetCustomValueList()->SetValue(305, "3");
    m_project.Issue(103)->GetCustomValueList()->SetValue(306, "5");
    // Open issues never count, whatever their hours.
    m_project.Issue(101)->GetCustomValueList()->SetValue(305, "7");
    m_project.Issue(101)->GetCustomValueList()->SetValue(306, "1");

    m_pReport->SetReportOn(4);
    m_pReport->SetXAxisField(6);
    // Field 90 switches the cells from counts to hours, with one column for actual and one for
    // estimated. The subtotal is then actual minus estimated, not a sum: 3 - 5 = -2 for the closed
    // issue 103.
    m_pReport->SetYAxisField(90);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(ColumnsOf(*m_data),
              (std::vector<Column>{{"Actual Hours", 19, 3}, {"Estimated Hours", 31, 5}}));
    EXPECT_EQ(
        RowsOf(*m_data),
        (std::vector<Row>{{"Open", {0, 0}, 0}, {"Assigned", {0, 0}, 0}, {"Closed", {3, 5}, -2}}));

    // A negative subtotal must not be taken for an empty row; only the two rows without hours go.
    m_pReport->SetHideEmptyRows(true);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(RowsOf(*m_data), (std::vector<Row>{{"Closed", {3, 5}, -2}}));
}

// The failure comes back as false with one logged line that names the preparing method, and no
// exception reaches the caller.
TEST_F(DistribReportDataTest, FieldByFieldOnARangeFieldLogsAndFails) {
    LogCapture log;
    m_pReport->SetReportOn(4);
    m_pReport->SetXAxisField(8);
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"2 Exception encountered in Distribution report "
                                       "PrepareReportOnNewDefectEventField"});
}

// ---------------------------------------------------------------- frame

TEST_F(DistribReportDataTest, PrepareRefusesWhatItCannotRun) {
    EXPECT_FALSE(m_data->PrepareReportData(1, nullptr, &m_project.Lookup(), nullptr, nullptr));
    EXPECT_FALSE(m_data->PrepareReportData(1, &m_project, nullptr, nullptr, nullptr));
    // A report of another class is refused, and so is a data object without any report below.
    CNBItemDistribReportData foreign(std::make_unique<CTrendReport>());
    EXPECT_FALSE(foreign.PrepareReportData(1, &m_project, &m_project.Lookup(), nullptr, nullptr));
    CNBItemDistribReportData none;
    EXPECT_FALSE(none.PrepareReportData(1, &m_project, &m_project.Lookup(), nullptr, nullptr));
    // An unknown kind leaves empty lists.
    m_pReport->SetReportOn(7);
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(RowsOf(*m_data).empty());
    EXPECT_TRUE(ColumnsOf(*m_data).empty());
}

// All the field choices are set once and only the kind changes, so the passing cases show that
// choices of other kinds are ignored. Hiding field 5 is accepted for kind 3, although both the
// kind 2 field and the X axis are set to it, and refused for kinds 2 and 4.
TEST_F(DistribReportDataTest, FieldSecurityRefusesHiddenReportFieldsAndFilters) {
    struct Case {
        int16_t reportOn;
        int32_t hiddenField;
        bool passes;
    } cases[] = {
        {1, 9, false},                 // "Found by User" reads field 9
        {1, 6, true},  {2, 5, false},  // the row field
        {3, 6, false},                 // Status
        {3, 4, false},                 // the type column
        {3, 5, true},  {4, 5, false},  // row field
        {4, 4, false},                 // column field
        {4, 6, true},
    };
    m_pReport->SetUserAction(1);
    m_pReport->SetReportByField(5);
    // Value 1 makes the type the column of kind 3, so hiding field 4 has to refuse that kind.
    m_pReport->SetStatsByField(1);
    m_pReport->SetXAxisField(5);
    m_pReport->SetYAxisField(4);
    for (const Case& c : cases) {
        // A new list for each case, so exactly one field is hidden at a time.
        CFieldSecurityList security;
        security.SetAccessLevel(c.hiddenField, kFieldSecurityEdit, kFieldAccessHidden);
        m_pReport->SetReportOn(c.reportOn);
        EXPECT_EQ(m_data->CheckFieldSecurity(&security, &m_project.Lookup()), c.passes)
            << c.reportOn << " / " << c.hiddenField;
    }
    EXPECT_TRUE(m_data->CheckFieldSecurity(nullptr, &m_project.Lookup()));

    // The "Closed" filter tests Status: hiding it refuses the report and its
    // preparation.
    CFieldSecurityList security;
    security.SetAccessLevel(6, kFieldSecurityEdit, kFieldAccessHidden);
    m_pReport->SetReportOn(2);
    m_pReport->SetFilterId(nb_report_test::kClosedFilterId);
    EXPECT_FALSE(m_data->CheckFieldSecurity(&security, &m_project.Lookup()));
    EXPECT_FALSE(Prepare(1, &security));
    // The same definition runs without a security list, so the refusal above came from the hidden
    // field and not from the filter itself.
    EXPECT_TRUE(Prepare(1, nullptr));
}

// ---------------------------------------------------------------- wire

TEST_F(DistribReportDataTest, WireFormRoundTripsAndEndsWithListsAndTitle) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    ASSERT_TRUE(Prepare());
    CNBReqBuffer buffer;
    ASSERT_TRUE(m_data->WriteToReqBuffer(buffer));

    // The tail written by hand: columns, rows, title.
    CNBReqBuffer tail;
    // A string is its length as a long followed by the bytes without a terminating zero: "Found"
    // is 5 and then five bytes.
    auto text = [&tail](const char* s) {
        tail.WriteLong(static_cast<int32_t>(std::strlen(s)));
        tail.AppendBytes(s, static_cast<int32_t>(std::strlen(s)));
    };
    tail.WriteShort(1);
    tail.WriteLong(1);
    tail.WriteShort(1);
    text("Found");
    tail.WriteLong(98);
    tail.WriteDouble(5);
    tail.WriteShort(1);
    tail.WriteLong(2);
    for (auto [label, value] : {std::pair{"High", 3.0}, std::pair{"Low", 2.0}}) {
        tail.WriteShort(1);
        text(label);
        tail.WriteShort(1);
        tail.WriteDouble(value);
    }
    text("Priority");
    // Both buffers begin with a header that GetLength counts. It is taken off here so that only
    // the body written by hand is compared.
    const int32_t tailLength = tail.GetLength() - CNBReqBuffer::kHeaderSize;
    // Keeps the pointer below from starting before the buffer.
    ASSERT_GT(buffer.GetLength(), tailLength);
    // Counting back from the end leaves out what the base class wrote in front, so this test fixes
    // only the part the distribution data adds.
    const uint8_t* written = buffer.GetData() + buffer.GetLength() - tailLength;
    EXPECT_EQ(std::memcmp(written, tail.GetData() + CNBReqBuffer::kHeaderSize, tailLength), 0);

    buffer.RewindToBody();
    CNBItemDistribReportData copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(buffer));
    // Nothing may be left over; a reader that stops early would leave the next item in a shared
    // buffer misaligned.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(copy.GetReportKind(), 2);
    EXPECT_EQ(copy.GetRowHeadingTitle().GetText(), std::string("Priority"));
    EXPECT_EQ(ColumnsOf(copy), ColumnsOf(*m_data));
    // Row subtotals are not part of the wire form and read back as 0, while column totals travel
    // and match. Code that needs a subtotal after reading has to add up the row's values.
    EXPECT_EQ(RowsOf(copy), (std::vector<Row>{{"High", {3}, 0}, {"Low", {2}, 0}}));
}

TEST_F(DistribReportDataTest, WireFormWithoutListsAndBadInput) {
    CNBReqBuffer empty;
    // Nothing has been prepared yet, so both lists are null and each is written as a single 0.
    // Reading must give null again and not empty lists.
    ASSERT_TRUE(m_data->WriteToReqBuffer(empty));
    empty.RewindToBody();
    CNBItemDistribReportData copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(empty));
    EXPECT_EQ(copy.GetRowList(), nullptr);
    EXPECT_EQ(copy.GetColumnList(), nullptr);

    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    ASSERT_TRUE(Prepare());
    CNBReqBuffer full;
    ASSERT_TRUE(m_data->WriteToReqBuffer(full));
    // Every truncation is refused and leaves nothing behind.
    for (int32_t length = CNBReqBuffer::kHeaderSize; length < full.GetLength(); ++length) {
        CNBReqBuffer cut;
        cut.AppendBytes(full.GetData() + CNBReqBuffer::kHeaderSize,
                        length - CNBReqBuffer::kHeaderSize);
        cut.RewindToBody();
        CNBItemDistribReportData reader;
        EXPECT_FALSE(reader.ReadFromReqBuffer(cut)) << length;
        EXPECT_EQ(reader.GetRowList(), nullptr);
        EXPECT_EQ(reader.GetColumnList(), nullptr);
        EXPECT_EQ(reader.GetReport(), nullptr);
    }
}

// ---------------------------------------------------------------- XML and HTML

TEST_F(DistribReportDataTest, XmlDocumentOfASmallTable) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    ASSERT_TRUE(Prepare());
    CNBMemFile file;
    ASSERT_TRUE(file.OpenCreate());
    // The folder ends with a slash here, and the schema path expected below has just one slash
    // before the file name.
    m_data->WriteXML(&file, m_project.User(1), "/srv/app/", &m_project.Lookup(), nullptr,
                     &m_project, 0);
    std::string xml = TextOf(file);
    // Today's date is the one part not fixed here.
    const size_t date = xml.find("<Date>");
    const size_t dateEnd = xml.find("</Date>");
    ASSERT_TRUE(date != std::string::npos && dateEnd != std::string::npos);
    // The 6 is the length of the opening date tag, so only the text between the two tags is
    // replaced and the rest can be compared exactly.
    xml.replace(date + 6, dateEnd - date - 6, "D");
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<!-- Non-Detail Report XML data file generated by Nimbra Pro -->\r\n"
              "<HalvornReport xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"\r\n/srv/app/NonDetailReport.xsd\">\r\n"
              "<Name>Spread</Name><Title>Issue Spread</Title>"
              "<Report><TableHeader><ColHeading ID=\"1\"></ColHeading>"
              "<ColHeading ID=\"2\"><Label>Found</Label></ColHeading>"
              "<ColHeading ID=\"3\"><Label>Totals</Label></ColHeading></TableHeader>"
              "<DataRows>"
              "<Row ID=\"1\"><RowHeading ID=\"1\"><Label>High</Label></RowHeading>"
              "<Col ID=\"1\"><DataType>String</DataType><Data>3</Data></Col>"
              "<Subtotal><Data>3</Data></Subtotal></Row>"
              "<Row ID=\"2\"><RowHeading ID=\"2\"><Label>Low</Label></RowHeading>"
              "<Col ID=\"1\"><DataType>String</DataType><Data>2</Data></Col>"
              "<Subtotal><Data>2</Data></Subtotal></Row>"
              "</DataRows>"
              "<TableFooter><RowHeading><Label>Totals</Label></RowHeading>"
              "<Subtotal ID=\"1\"><DataType>String</DataType><Data>5</Data></Subtotal>"
              "<Subtotal ID=\"2\"><DataType>String</DataType><Data></Data></Subtotal>"
              "</TableFooter></Report>"
              "<User>Lovelace, Ada</User><Date>D</Date>"
              "<report_period>from first defect found through last defect found</report_period>"
              "<rows_per_page>0</rows_per_page></HalvornReport>");
}

TEST_F(DistribReportDataTest, XmlWritesTheElementsInOrderAndChartsOnlyWithRows) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    m_pReport->SetFilterId(nb_report_test::kClosedFilterId);
    m_pReport->SetRecordsPerPage(25);
    // The chart list takes over the chart, so its position is set through the list, which counts
    // from 1.
    m_pReport->GetChartList().AddChart(std::make_unique<CReportChart>());
    m_pReport->GetChartList().GetAt(1)->SetPosition(1);
    // Makes sure the definition really has a chart, as its absence further down would otherwise
    // prove nothing.
    ASSERT_TRUE(m_data->HasCharts());
    ASSERT_TRUE(Prepare());

    CNBMemFile file;
    ASSERT_TRUE(file.OpenCreate());
    m_data->WriteXML(&file, m_project.User(1), "/srv/app", &m_project.Lookup(), nullptr, &m_project,
                     0);
    const std::string xml = TextOf(file);
    const char* order[] = {"<HalvornReport",
                           "<Name>Spread</Name>",
                           "<Title>Issue Spread</Title>",
                           "<Report>",
                           "<Chart>",
                           "<User>",
                           "<Date>",
                           "<report_period>",
                           "<filter>Closed</filter>",
                           "<rows_per_page>25</rows_per_page>",
                           "</HalvornReport>"};
    size_t at = 0;
    for (const char* piece : order) {
        // Each search starts at the previous hit, so a piece that is present but stands too early
        // is not found and fails the test.
        const size_t found = xml.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << xml;
        at = found;
    }

    // Hide empty rows with no row left: no charts.
    m_pReport->SetHideEmptyRows(true);
    m_pReport->SetFilterId(0);
    // With 105 already deleted, these five leave no live issue, and hiding empty rows then empties
    // the table. The definition still has its chart, so its absence from the output comes from the
    // missing rows.
    m_project.Issue(101)->SetDeleted(true);
    m_project.Issue(102)->SetDeleted(true);
    m_project.Issue(103)->SetDeleted(true);
    m_project.Issue(104)->SetDeleted(true);
    m_project.Issue(106)->SetDeleted(true);
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(RowsOf(*m_data).empty());
    CNBMemFile bare;
    ASSERT_TRUE(bare.OpenCreate());
    m_data->WriteXML(&bare, m_project.User(1), "/srv/app", &m_project.Lookup(), nullptr, &m_project,
                     0);
    const std::string noRows = TextOf(bare);
    EXPECT_EQ(noRows.find("<Chart>"), std::string::npos);
    EXPECT_EQ(noRows.find("<filter>"), std::string::npos);
    // With filter id 0 the filter element is left out altogether, and the page size is still the
    // last element before the closing tag.
    EXPECT_NE(noRows.find("<rows_per_page>25</rows_per_page></HalvornReport>"), std::string::npos);
}

TEST_F(DistribReportDataTest, HtmlShowsTheTableWithTotalsWhenAsked) {
    m_pReport->SetReportOn(2);
    m_pReport->SetReportByField(5);
    ASSERT_TRUE(Prepare());
    CNBMemFile file;
    ASSERT_TRUE(file.OpenCreate());
    m_data->WriteHTML(&file, &m_project.Lookup(), nullptr, nullptr);
    const std::string html = TextOf(file);
    EXPECT_NE(html.find("<FONT SIZE=5>Issue Spread</FONT>"), std::string::npos) << html;
    EXPECT_NE(html.find("<TD ALIGN=RIGHT>Found</TD>"), std::string::npos) << html;
    // A value row has a blank cell between the label and the first number, so the three cells are
    // searched as one piece.
    EXPECT_NE(html.find("<TD ALIGN=LEFT>High</TD><TD>&nbsp;</TD><TD ALIGN=RIGHT>3</TD>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Totals"), std::string::npos);

    // Prepare is not called again: whether totals are shown is read from the definition at writing
    // time, and the same table gives both outputs.
    m_pReport->SetIncludeTotals(false);
    CNBMemFile plain;
    ASSERT_TRUE(plain.OpenCreate());
    m_data->WriteHTML(&plain, &m_project.Lookup(), nullptr, nullptr);
    EXPECT_EQ(TextOf(plain).find("Totals"), std::string::npos);
}

}  // namespace
