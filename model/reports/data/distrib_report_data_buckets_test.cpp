/*
 * Compares the distribution table built in one pass over the issues with the table built by
 * selecting issues for one row at a time. The fixture adds 400 random issues to the test project,
 * Prepare builds one table from a copy of a definition, and TableOf flattens it into plain values
 * that compare and print. The test does this both ways for kinds 2, 3 and 4 under several periods,
 * filters and users, and takes the row-by-row table as the expected one. Both runs read the same
 * project, so nothing may change an issue between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/time/time_zone_test_support.h"
#include "model/items/reported_by.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/report.h"

namespace {

using nb_report_test::NBReportTestProject;

// A row as the report shows it, with the issues it holds.
struct BucketRow {
    std::string label;
    std::vector<double> values;
    double subtotal;
    std::vector<int32_t> issueIds;
    bool operator==(const BucketRow&) const = default;
};

// gtest finds this operator through the row's own namespace and uses it when a comparison fails;
// without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const BucketRow& row) {
    out << row.label << " [";
    for (double v : row.values) {
        out << v << ' ';
    }
    out << "] " << row.subtotal << " {";
    for (int32_t id : row.issueIds) {
        out << id << ' ';
    }
    return out << '}';
}

struct Table {
    std::vector<BucketRow> rows;
    std::vector<std::pair<int32_t, double>> columns;
    bool operator==(const Table&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Table& table) {
    for (const BucketRow& row : table.rows) {
        out << row << '\n';
    }
    for (const auto& [id, total] : table.columns) {
        out << '#' << id << " = " << total << '\n';
    }
    return out;
}

// The report's lists count from 1 but a row's values count from 0, hence the two loop styles. A
// null list gives no entries, and a row without an issue list gets an empty id list, so neither
// needs a case of its own in the comparison.
Table TableOf(const CNBItemDistribReportData& data) {
    Table table;
    const CNBReportDataRowInfoList* rows = data.GetRowList();
    for (ArrayIndexT i = 1; rows && i <= rows->GetCount(); ++i) {
        const CNBReportDataRowInfo* row = rows->GetAt(i);
        BucketRow copy{row->m_strLabel.GetText(), {}, row->m_dSubtotal, {}};
        for (int32_t v = 0; v < row->GetValueCount(); ++v) {
            copy.values.push_back(row->GetValue(v));
        }
        if (const LList* issues = row->GetItemListIfAny()) {
            for (ArrayIndexT k = 1; k <= issues->GetCount(); ++k) {
                copy.issueIds.push_back(issues->PtrAt<CItemToZaziz>(k)->GetRecordID());
            }
        }
        table.rows.push_back(copy);
    }
    const CNBReportDataColumnInfoList* columns = data.GetColumnList();
    for (ArrayIndexT i = 1; columns && i <= columns->GetCount(); ++i) {
        table.columns.emplace_back(columns->GetAt(i)->m_nId, columns->GetAt(i)->m_dTotal);
    }
    return table;
}

// The fixture's project plus a few hundred seeded issues: values inside and
// outside the lookup's lists, several finders and found dates, some deleted.
class DistribBucketsTest : public ::testing::Test {
protected:
    DistribBucketsTest() : m_zone("UTC") {
        // The seed is fixed, so a mismatch comes back on the next run of the same build.
        std::mt19937 random(20261215);
        auto pick = [&random](int32_t low, int32_t high) {
            return std::uniform_int_distribution<int32_t>(low, high)(random);
        };
        for (int32_t n = 0; n < 400; ++n) {
            auto* issue = new CDefect;
            const int32_t id = 1000 + n;
            issue->SetRecordID(id);
            issue->SetDefectNum(id);
            issue->SetCurrentState(pick(0, 4));
            issue->SetPriorityID(pick(0, 3));
            issue->SetTypeID(pick(0, 3));
            issue->SetProductID(pick(0, 3));
            issue->SetComponentID(pick(0, 3));
            issue->SetSeverityID(pick(0, 2));
            issue->SetDispositionID(pick(0, 2));
            issue->SetCreationMethod(static_cast<int16_t>(pick(0, 2)));
            const int32_t finder = pick(0, 7);
            issue->SetEnteredByID(finder);
            // The bound is drawn again on each turn. Turn 1 is always taken because the draw is at
            // least 1, turn 2 needs a draw of 2, and turn 3 can never pass, so an issue gets one
            // or two records.
            for (int32_t r = 1; r <= pick(1, 2); ++r) {
                auto record = std::make_unique<CReportedByRecord>();
                // With r at most 2 the ids cannot collide: issue 1000 gets 10001 and perhaps
                // 10002, issue 1001 starts at 10011.
                record->SetRecordID(id * 10 + r);
                record->SetOrderNumber(static_cast<int16_t>(r));
                // The first record repeats the issue's own finder, which may be 0; a second one
                // names some user from 1 to 5.
                record->SetFoundByID(r == 1 ? finder : pick(1, 5));
                record->SetDateFound(CHVDate(2026, pick(1, 4), pick(1, 28)));
                issue->AddReportedByRecord(std::move(record), false);
            }
            issue->SetDeleted(pick(0, 9) == 0);
            m_project.defects->AddItem(issue);
        }
    }

    // Works on a clone and a new data object, so the caller can pass the same definition for both
    // ways and no list is left over from an earlier run. The check is an EXPECT because gtest's
    // fatal ASSERT cannot be used in a function that returns a value.
    Table Prepare(CDistribReport& definition, int32_t userId, bool onePass) {
        CNBItemDistribReportData data(definition.CloneReport());
        data.SetOnePassSelection(onePass);
        EXPECT_TRUE(
            data.PrepareReportData(userId, &m_project, &m_project.Lookup(), nullptr, nullptr));
        return TableOf(data);
    }

    // Declared before the project, so the zone is in force while the project and its dates are
    // built.
    CNBScopedTimeZone m_zone;
    NBReportTestProject m_project;
};

// The one pass must give every kind exactly what selecting each row on its
// own gives: rows, counts, totals and the issues of each row in list order.
TEST_F(DistribBucketsTest, OnePassMatchesRowByRowSelection) {
    struct Shape {
        int16_t reportOn;
        int32_t first;   // kind 2: the field; 3: the column kind; 4: the row field
        int32_t second;  // kind 4: the column field
    };
    // These 16 shapes with three periods, three filters and five users give 720 pairs of tables.
    const Shape shapes[] = {
        {2, 5, 0}, {2, 3, 0}, {2, 4, 0}, {2, 6, 0}, {2, 24, 0}, {2, 33, 0}, {2, 9, 0},  {3, 1, 0},
        {3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {4, 5, 4}, {4, 6, 5},  {4, 3, 24}, {4, 24, 6}, {4, 4, 101},
    };
    struct Period {
        CHVDate from;
        CHVDate thru;
    };
    const Period periods[] = {
        {CHVDate(), CHVDate()},
        {CHVDate(2026, 2, 1), CHVDate()},
        {CHVDate(2026, 1, 15), CHVDate(2026, 3, 10)},
    };
    // User 2 sees only high priority issues and user 3 only what that user found, so the
    // visibility rules are compared as well.
    const int32_t users[] = {0, 1, 2, 3, 4};
    const int32_t filters[] = {0, nb_report_test::kGroupFilterId, nb_report_test::kClosedFilterId};

    int32_t nonEmpty = 0;
    for (const Shape& shape : shapes) {
        for (const Period& period : periods) {
            for (const int32_t filterId : filters) {
                CDistribReport definition;
                definition.SetReportOn(shape.reportOn);
                definition.SetReportByField(shape.first);
                definition.SetStatsByField(static_cast<int16_t>(shape.first));
                definition.SetXAxisField(shape.first);
                definition.SetYAxisField(shape.second);
                definition.GetDateFrom() = period.from;
                definition.GetDateThru() = period.thru;
                definition.SetFilterId(filterId);
                // Only the runs with the closed filter hide empty rows, so dropping rows and
                // keeping them are both covered.
                definition.SetHideEmptyRows(filterId == nb_report_test::kClosedFilterId);
                definition.SetHideEmptyColumns(false);
                for (const int32_t user : users) {
                    SCOPED_TRACE("kind " + std::to_string(shape.reportOn) + " " +
                                 std::to_string(shape.first) + "/" + std::to_string(shape.second) +
                                 " filter " + std::to_string(filterId) + " user " +
                                 std::to_string(user) + " from " +
                                 std::to_string(period.from.IsSet()));
                    const Table expected = Prepare(definition, user, false);
                    EXPECT_EQ(Prepare(definition, user, true), expected);
                    for (const BucketRow& row : expected.rows) {
                        nonEmpty += row.issueIds.empty() ? 0 : 1;
                    }
                }
            }
        }
    }
    // The comparison is only worth something over rows that hold issues.
    EXPECT_GT(nonEmpty, 1000);
}

}  // namespace
