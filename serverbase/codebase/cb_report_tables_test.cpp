/*
 * Checks the native report tables against real files in a temporary-style NativeDatabase: their
 * layouts, whole records written and read back, the exact stored bytes, and the operations on one
 * report's charts and formats. The Full builders produce records with distinctive values, and the
 * round-trip test compares them through their wire bytes. Several later tests reuse the same
 * builders and assert their numbers directly, so a changed value there must be changed in those
 * tests as well. The chart tests share a fixture that stores rows for two reports before each
 * test.
 */
#include "serverbase/codebase/cb_report_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_cbreport_test {
namespace {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

// The project the tables are created for.
constexpr int32_t kProject = 7;

// The layout comparison is made per table class, so a new report table needs its own line here.
TEST(CbReportTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblReportIdTbl>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblDetailReport>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblDistributionReport>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblListReport>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblTrendReport>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblReportChart>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblReportFormat>();
}

// RPIDS is absent because its table writes and reads its columns by hand instead of through a
// member list.
TEST(CbReportTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblDetailReport>("RPDETL");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblDistributionReport>("RPDIST");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblListReport>("RPLIST");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblTrendReport>("RPTREND");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblReportChart>("RPCHRT");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblReportFormat>("RPFRMT");
}

// Comparing bytes saves a getter check per member, and a member added to the wire form is covered
// without a change here. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
std::vector<uint8_t> WireOf(const CItemWithDBRecordId& record) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(record.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Every common member away from its default.
void FillCommon(CReport& r) {
    // The name has 43 characters, more than the 32 its column holds, so the cut is exercised by
    // each report kind that is filled here.
    r.SetName("Open issues by owner, long enough to be cut");
    r.SetTitle("Weekly review");
    r.SetOwnerId(41);
    r.SetAccessStat(kReportSharedWithUsers);
    // The sheet is taken by reference; a copy would leave the report's own style sheet at its
    // defaults.
    CStyleSheet& sheet = r.GetStyleSheet();
    sheet.SetStyleName("Mine.xslt");
    sheet.SetStyleDir("/srv/sheets");
    sheet.SetReportKind(kStyleReportTrend);
    sheet.SetScope(kStyleScopeProject);
    sheet.SetDataProvider(kStyleProviderTasks);
}

// The four values differ from each other, so two swapped sorting columns would show. The
// stored-row test expects them as 5, 7, 1, 2: both fields first, then both orders.
void FillSorting(CReportSorting& s) {
    s.SetPrimaryField(5);
    s.SetPrimaryOrder(1);  // ascending
    s.SetSecondaryField(7);
    s.SetSecondaryOrder(2);  // descending
}

// Returned as the common base so that the builder fits the factory type in RoundTripCase.
std::unique_ptr<CItemWithDBRecordId> FullDetail() {
    auto r = std::make_unique<CDetailReport>();
    FillCommon(*r);
    r->SetBreakAfterItem(false);
    r->SetTypeToShow(kReportShowTasks);
    r->SetPrintAll(false);
    r->SetFilterId(12);
    // 2147483647 is the largest int32_t, so the list's text form must carry all ten digits back
    // without overflow.
    r->SetShowList(NBIdArray({5, 9, 2147483647}));
    FillSorting(*r->GetSorting());
    return r;
}

// The two dates, the two axis fields and the two grouping fields hold unequal values, so a pair
// read back in the wrong order changes the wire bytes.
std::unique_ptr<CItemWithDBRecordId> FullDistrib() {
    auto r = std::make_unique<CDistribReport>();
    FillCommon(*r);
    r->SetReportOn(3);
    r->SetUserAction(17);
    r->SetReportByField(8);
    r->SetStatsByField(2);
    r->GetDateFrom().SetDate(2026, 1, 31);
    r->GetDateThru().SetDate(2026, 12, 15);
    r->SetIncludeTotals(false);
    r->SetFilterId(3);
    r->SetXAxisField(11);
    r->SetYAxisField(13);
    FillSorting(*r->GetSorting());
    r->SetExcludedColumns(NBIdArray({4, 6}));
    r->SetRecordsPerPage(25);
    r->SetHideEmptyRows(false);
    r->SetHideEmptyColumns(false);
    return r;
}

// Filter 9, columns 5, 7 and 12, and 25 records per page are looked for again in the raw row of
// RowsAreStoredInTheFileForm, and the manager test relies on the owner set by FillCommon.
std::unique_ptr<CItemWithDBRecordId> FullList() {
    auto r = std::make_unique<CListReport>();
    FillCommon(*r);
    r->SetGridLines(true);
    r->SetTypeToShow(kReportShowUsers);
    r->SetFilterId(9);
    r->SetShowList(NBIdArray({5, 7, 12}));
    FillSorting(*r->GetSorting());
    r->SetRecordsPerPage(25);
    return r;
}

std::unique_ptr<CItemWithDBRecordId> FullTrend() {
    auto r = std::make_unique<CTrendReport>();
    FillCommon(*r);
    // The dates fall in different years and on either side of a month's end, so year, month and
    // day each have to survive on their own.
    r->GetDateFrom().SetDate(2025, 2, 28);
    r->GetDateThru().SetDate(2026, 3, 1);
    r->SetPeriodUnits(3);
    r->SetIncludeTotals(false);
    r->SetReportOn(2);
    r->SetDefiningState(6);
    r->SetSecondField(19);
    r->SetFilterId(4);
    r->SetIncludeAllStates(true);
    r->SetIncludeOpenAtStart(true);
    r->SetExcludedColumns(NBIdArray({1}));
    // A negative count checks that the sign is stored along with the digits.
    r->SetRecordsPerPage(-1);
    r->SetHideEmptyColumns(false);
    return r;
}

// Charts have many neighbouring members of the same type, so most titles, sizes and colors are
// given values that tell them apart.
std::unique_ptr<CItemWithDBRecordId> FullChart() {
    auto c = std::make_unique<CReportChart>();
    c->SetPosition(2);
    c->SetChartType(kChartType3DPie);
    c->SetTitle("Open by priority");
    c->SetTitleSize(kChartSizeVeryLarge);
    c->SetDataFieldID(33);
    c->SetTitleColor(0x800000);
    c->SetWidth(640);
    c->SetHeight(-1);
    c->SetBackgroundColor(0xFFFF00);
    // The ids are out of order on purpose of the comparison: a table that sorted them would return
    // 1, 2, 3 and fail.
    c->SetDataProviderList(NBIdArray({3, 1, 2}));
    c->SetPieLabels(false);
    c->SetPieLabelSize(kChartSizeMedium);
    c->SetPieShowPercents(false);
    c->SetPieLabelPosition(2);
    c->SetPieLabelColor(0x008000);
    c->SetBarShowGrid(false);
    c->SetBarShowX(false);
    c->SetBarShowY(false);
    c->SetBarXTitle("Priority");
    c->SetBarXTitleSize(kChartSizeSmall);
    c->SetBarYTitle("Count");
    c->SetBarYTitleSize(kChartSizeVerySmall);
    c->SetBarAxisLabels(false);
    c->SetBarXLabelSize(kChartSizeLarge);
    c->SetBarXLabelColor(0x0000FF);
    c->SetBarYLabelSize(kChartSizeLarge);
    c->SetBarYLabelColor(0x00FFFF);
    c->SetBarLabelSpacing(9);
    c->SetBarDensity(60);
    c->SetBarXTitleColor(0x808000);
    c->SetBarYTitleColor(0x800080);
    c->SetBarGridColor(0x808080);
    // Two adjacent colors that differ by one unit show both a swap and a loss of the lowest bits.
    c->SetBarXColor(0x000001);
    c->SetBarYColor(0x000002);
    return c;
}

// The owning report's id is not among these members; a format gets it from the context passed to
// the write.
std::unique_ptr<CItemWithDBRecordId> FullFormat() {
    auto f = std::make_unique<CReportColumnFormat>();
    f->SetFontFamily(3);
    f->SetFontSize(12);
    f->SetFontWeight(7);
    f->SetFontColor(0xFF0000);
    f->SetBackgroundColor(0xC0C0C0);
    f->SetHAlign(2);
    f->SetVAlign(3);
    f->SetWidth(120);
    f->SetHeight(18);
    f->SetBorderSize(1);
    f->SetTableBackgroundColor(0xFFFFFF);
    f->SetPadding(4);
    f->SetSpacing(2);
    f->SetFormatType(0);
    f->SetParentType(kReportSectionDataCells);
    f->SetFieldID(1000);
    return f;
}

// Factories are held instead of objects, so each case builds its table and records inside the
// loop, after its own database exists.
struct RoundTripCase {
    const char* label;
    std::function<std::unique_ptr<CTblGeneric>()> table;
    std::function<std::unique_ptr<CItemWithDBRecordId>()> full;
    std::function<std::unique_ptr<CItemWithDBRecordId>()> empty;
};

template <class T>
std::unique_ptr<CTblGeneric> Make() {
    return std::make_unique<T>();
}
// Gives the target of the read. Its members start at their defaults, so a column that is not read
// leaves a difference from the full record.
template <class R>
std::unique_ptr<CItemWithDBRecordId> Empty() {
    return std::make_unique<R>();
}

// Each record with every stored member away from its default comes back
// whole: its wire form (which carries every member) is the same. The name is
// cut to its 32 characters.
TEST(CbReportTablesRowTest, RecordsComeBackWholeFromTheirTables) {
    const RoundTripCase cases[] = {
        {"RPDETL", Make<CCbDbTblDetailReport>, FullDetail, Empty<CDetailReport>},
        {"RPDIST", Make<CCbDbTblDistributionReport>, FullDistrib, Empty<CDistribReport>},
        {"RPLIST", Make<CCbDbTblListReport>, FullList, Empty<CListReport>},
        {"RPTREND", Make<CCbDbTblTrendReport>, FullTrend, Empty<CTrendReport>},
        {"RPCHRT", Make<CCbDbTblReportChart>, FullChart, Empty<CReportChart>},
        {"RPFRMT", Make<CCbDbTblReportFormat>, FullFormat, Empty<CReportColumnFormat>},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the table so that it is destroyed after it; the table must not outlive
        // the database its files belong to.
        NativeDatabase db;
        std::unique_ptr<CTblGeneric> table = c.table();
        // The downcast is unchecked, which holds because the table factories in the list all make
        // classes built on CCbDbTblGeneric.
        CreateIn(db, static_cast<CCbDbTblGeneric&>(*table), kProject);
        std::unique_ptr<CItemWithDBRecordId> record = c.full();
        int32_t id = 0;
        // The context 44 matters to RPCHRT and RPFRMT, whose rows need an owner and refuse -1. The
        // same call serves the report tables.
        ASSERT_TRUE(table->WriteRecordToDatabase(record.get(), id, 44));  // the owning report
        ASSERT_EQ(id, 1);
        // The wire form includes the record id, so the original must take the id the table gave it
        // before the two are compared.
        record->SetRecordID(id);
        if (auto* report = dynamic_cast<CReport*>(record.get())) {
            // The expected name is cut the same way as the stored one: 43 characters become the
            // first 32.
            report->SetName(std::string(report->GetName().GetText()).substr(0, 32).c_str());
        }
        ASSERT_TRUE(table->Top());
        std::unique_ptr<CItemWithDBRecordId> back = c.empty();
        ASSERT_TRUE(table->ReadCurrentRecord(back.get()));
        EXPECT_EQ(WireOf(*back), WireOf(*record));
        EXPECT_EQ(table->GetRecordProjectID(), 7);

        // A record of another class is refused.
        CDetailReport other;
        CReportChart chart;
        CItemWithDBRecordId* wrong = &other;
        // The wrong object has to be of a class the table does not hold: a chart for the four
        // report tables, a detail report for the chart and format tables.
        if (dynamic_cast<CReport*>(record.get()) != nullptr) {
            wrong = &chart;
        }
        EXPECT_FALSE(table->ReadCurrentRecord(wrong));
    }
}

TEST(CbReportTablesRowTest, RowsAreStoredInTheFileForm) {
    NativeDatabase db;
    {
        CCbDbTblReportIdTbl ids;
        CreateIn(db, ids, 3);
        CListReport report;
        int32_t id = 0;
        ASSERT_TRUE(ids.WriteRecordToDatabase(&report, id, 0));
        CReportChart notAReport;
        // A chart is a record but no CReport, so the cast in WriteEachField gives null and the
        // write fails. The file check below finds one row, so the refused write left nothing
        // behind.
        EXPECT_FALSE(ids.WriteRecordToDatabase(&notAReport, id, 0));
        // A row reads back as its id, into a report of its stored kind only.
        ASSERT_TRUE(ids.Top());
        EXPECT_EQ(ids.GetStoredReportKind(), kReportKindList);
        CListReport back;
        ASSERT_TRUE(ids.ReadCurrentRecord(&back));
        EXPECT_EQ(back.GetRecordID(), 1);
        // The row's kind is that of a list report, so the kind comparison refuses a detail report
        // although it is a CReport.
        CDetailReport otherKind;
        EXPECT_FALSE(ids.ReadCurrentRecord(&otherKind));
        CReportChart notAReportEither;
        EXPECT_FALSE(ids.ReadCurrentRecord(&notAReportEither));
        // The file is read directly below, so buffered rows have to be written out and the table
        // closed first.
        ids.Flush();
        ids.CloseTable();
        // One leading byte, then project 3 and record 1 in ten places each, then the kind in five,
        // right-aligned: 26 bytes in total. The last 3 is the list kind, not the project.
        EXPECT_EQ(
            StoredRecords(db.Path("RPIDS.NBT")),
            (std::vector<std::string>{" " + Right("3", 10) + Right("1", 10) + Right("3", 5)}));
    }
    {
        CCbDbTblListReport lists;
        CreateIn(db, lists, 3);
        std::unique_ptr<CItemWithDBRecordId> report = FullList();
        int32_t id = 0;
        ASSERT_TRUE(lists.WriteRecordToDatabase(report.get(), id, 0));
        ASSERT_TRUE(lists.Top());
        CNBString shown;
        // The ids are kept in the memo as decimal text with single blanks between them.
        EXPECT_STREQ(lists.ColumnMemo(CListReportDesc::ShowList).GetString(shown), "5 7 12");
        lists.Flush();
        lists.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("RPLIST.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        // After the common part (1 + 10 + 10 + 32 + 255 + 10 + 1 + 255 + 255
        // + 2 + 2 + 10 bytes): GridLines, TypeToShow, the memo's block,
        // idFilter, the sorting and RecPerPg right-aligned in 53 digits.
        const std::string tail = rows[0].substr(843);
        EXPECT_EQ(tail.substr(0, 3), "Y 1");
        // GridLines takes 1 byte, TypeToShow 2 and the memo's block 10, so idFilter starts at 13.
        // The block number itself is left unchecked.
        EXPECT_EQ(tail.substr(13), Right("9", 10) + Right("5", 10) + Right("7", 10) +
                                       Right("1", 2) + Right("2", 2) + Right("25", 53));
        // Byte 0 precedes the project id, which fills bytes 1 to 10; the record id fills 11 to 20,
        // so the name starts at 21.
        EXPECT_EQ(rows[0].substr(1, 10), Right("3", 10));
        EXPECT_EQ(rows[0].substr(21, 32), "Open issues by owner, long enoug");
    }
}

// A damaged id list reads as the numbers it still holds.
TEST(CbReportTablesRowTest, AnIdListMemoReadsOnlyItsNumbers) {
    NativeDatabase db;
    CCbDbTblDistributionReport table;
    CreateIn(db, table, kProject);
    std::unique_ptr<CItemWithDBRecordId> report = FullDistrib();
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(report.get(), id, 0));
    ASSERT_TRUE(table.Top());
    // Overwrites the memo that held 4 and 6. Of the new text, 3, 12 and 0 are read; the gap
    // between the commas, the lone x and x9 give nothing, so 9 does not appear.
    ASSERT_TRUE(table.ColumnMemo(CDistributionReportDesc::ExclCols).AssignString("3,,x 12  x9 0"));
    CDistribReport back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    const CAdvDynamicArray& excluded = back.GetExcludedColumns();
    ASSERT_EQ(excluded.GetCount(), 3u);
    EXPECT_EQ(excluded.GetValue(1), 3);
    EXPECT_EQ(excluded.GetValue(2), 12);
    EXPECT_EQ(excluded.GetValue(3), 0);
}

TEST(CbReportTablesInterfaceTest, ManagersWorkOnTheCurrentRow) {
    NativeDatabase db;
    auto owned = std::make_unique<CCbDbTblListReport>();
    // Keeps the concrete type at hand for the setup calls; the pointer itself is handed to the
    // manager further down.
    CCbDbTblListReport& table = *owned;
    CreateIn(db, table, kProject);
    std::unique_ptr<CItemWithDBRecordId> stored = FullList();
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(stored.get(), id, 0));

    CListReportTblMgr manager;
    manager.SetTableObject(std::move(owned), 7, false);
    bool found = false;
    // The calls below take no id: they work on the row this seek leaves current.
    ASSERT_TRUE(manager.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(manager.GetAccessState(), kReportSharedWithUsers);
    EXPECT_EQ(manager.GetOwnerUserID(), 41);
    EXPECT_TRUE(manager.SetOwnerUserID(52));
    CListReport other;
    // This report has a new column list and is otherwise at its defaults. Reading owner 52 back
    // afterwards shows that saving the list did not write the other report's owner over it.
    other.SetShowList(NBIdArray({8, 3}));
    EXPECT_TRUE(manager.SaveFieldsToShowList(&other));
    CListReport back;
    ASSERT_TRUE(manager.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetOwnerId(), 52);
    ASSERT_EQ(back.GetColumns().GetCount(), 2u);
    // The order 8, 3 is kept as given, which matters because it is the order of the shown columns.
    EXPECT_EQ(back.GetColumns().GetValue(1), 8);
    EXPECT_EQ(back.GetColumns().GetValue(2), 3);

    // A list-report manager needs both interfaces: a detail table is refused
    // without an error text.
    CListReportTblMgr detailManager;
    detailManager.SetTableObject(std::make_unique<CCbDbTblDetailReport>(), 7, false);
    EXPECT_FALSE(detailManager.Initialize(&db.Manager()));
    // With no usable table the manager answers -1, the same value the table gives when it has no
    // current row.
    EXPECT_EQ(detailManager.GetOwnerUserID(), -1);
    CNBString error;
    EXPECT_STREQ(detailManager.GetLastError(error), "");
    // The same detail table suits this manager, since CCbDbTblDetailReport implements
    // CReportTblGeneric but not CListReportTblGeneric.
    CReportTblMgr reportManager;
    reportManager.SetTableObject(std::make_unique<CCbDbTblDetailReport>(), 7, false);
    EXPECT_TRUE(reportManager.Initialize(&db.Manager()));
}

// Charts of two reports in one table, report 10's second chart between
// report 20's rows.
class CbReportChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateIn(m_db, m_table, kProject);
        // Report 20's chart is saved during the first pass and report 10's three after the loop,
        // so row 1 belongs to report 20 and rows 2, 3 and 4 to report 10.
        for (int32_t position : {1, 2, 3}) {
            auto chart = std::make_unique<CReportChart>();
            chart->SetPosition(position);
            m_first.GetChartList().AddChart(std::move(chart));
            if (position == 1) {
                auto theirs = std::make_unique<CReportChart>();
                theirs->SetTitle("theirs");
                m_second.GetChartList().AddChart(std::move(theirs));
                ASSERT_TRUE(m_table.SaveChartsForReport(&m_second, 20));
            }
        }
        // Saving takes the report id as an argument, but reading picks rows by the id inside the
        // report object, so both reports need theirs set.
        m_first.SetRecordID(10);
        m_second.SetRecordID(20);
        ASSERT_TRUE(m_table.SaveChartsForReport(&m_first, 10));
    }

    // Reads into a fresh report, because a chart list that already holds entries is refused. The
    // target can be a distribution report even for the trend report's rows: they are matched by
    // report id. List positions count from 1.
    std::vector<int32_t> PositionsReadFor(int32_t reportId) {
        CDistribReport copy;
        copy.SetRecordID(reportId);
        EXPECT_TRUE(m_table.ReadChartsForReport(&copy));
        std::vector<int32_t> positions;
        for (ArrayIndexT i = 1; i <= copy.GetChartList().GetCount(); ++i) {
            positions.push_back(copy.GetChartList().GetAt(i)->GetPosition());
        }
        return positions;
    }

    // Members are destroyed in reverse order, so the table goes before the database it lives in.
    NativeDatabase m_db;
    CCbDbTblReportChart m_table;
    CDistribReport m_first;
    CTrendReport m_second;
};

TEST_F(CbReportChartTest, SavedChartsTakeTheirIdsAndReadBackOnlyForTheirReport) {
    const CReportChartList& charts = m_first.GetChartList();
    ASSERT_EQ(charts.GetCount(), 3u);
    // Id 1 went to report 20's chart, so report 10's first chart has 2 and its third has 4.
    EXPECT_EQ(charts.GetAt(1)->GetRecordID(), 2);
    EXPECT_EQ(charts.GetAt(3)->GetRecordID(), 4);
    EXPECT_EQ(PositionsReadFor(10), (std::vector<int32_t>{1, 2, 3}));
    // Report 20's chart had no position set, so it reads back with the default 0.
    EXPECT_EQ(PositionsReadFor(20), (std::vector<int32_t>{0}));
    // A report without rows is no error: the read succeeds and leaves the list empty.
    EXPECT_EQ(PositionsReadFor(30), (std::vector<int32_t>{}));
}

TEST_F(CbReportChartTest, AChartMarkedDeletedLosesItsRowAndThenLeavesTheList) {
    CReportChart* second = m_first.GetChartList().GetAt(2);
    second->SetDeleted(true);
    second->SetPosition(9);  // a deleted chart is not written
    m_first.GetChartList().GetAt(3)->SetPosition(5);
    // Saving removes row 3, rewrites rows 2 and 4 and drops the deleted entry from the list. The
    // former third chart moves to place 2, and three rows remain of four.
    ASSERT_TRUE(m_table.SaveChartsForReport(&m_first, 10));
    ASSERT_EQ(m_first.GetChartList().GetCount(), 2u);
    EXPECT_EQ(m_first.GetChartList().GetAt(2)->GetPosition(), 5);
    EXPECT_EQ(PositionsReadFor(10), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(PositionsReadFor(20), (std::vector<int32_t>{0}));
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 3);

    // A failed save keeps the deleted entries in the list.
    m_first.GetChartList().GetAt(1)->SetDeleted(true);
    m_first.GetChartList().AddChart(std::make_unique<CReportChart>());
    nb_log_test::LogCapture log;
    // The id -1 is refused by the row write, which makes the save fail after one entry was marked
    // deleted. The list still holds three: the marked one, the one at position 5 and the new one.
    EXPECT_FALSE(m_table.SaveChartsForReport(&m_first, -1));
    EXPECT_EQ(m_first.GetChartList().GetCount(), 3u);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Unable to save the charts for a report because Writing the "
                               "record values failed"}));
}

TEST_F(CbReportChartTest, AChartIsNotWrittenWithoutItsReport) {
    CReportChart chart;
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&chart, id, -1));
    // The variable started at 0, so the -1 was set by the refused write. A caller cannot count on
    // its earlier value after a failure.
    EXPECT_EQ(id, -1);
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 4);

    CDistribReport fresh;
    fresh.GetChartList().AddChart(std::make_unique<CReportChart>());
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_table.SaveChartsForReport(&fresh, -1));
    // The chart has no row, and its id says so; a later save with a real report id can still treat
    // it as new.
    EXPECT_EQ(fresh.GetChartList().GetAt(1)->GetRecordID(), -1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Unable to save the charts for a report because Writing the "
                               "record values failed"}));
}

TEST_F(CbReportChartTest, ReadingIntoAListThatHoldsChartsIsRefused) {
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_table.ReadChartsForReport(&m_first));
    // The refusal comes before anything is changed, so the three charts already in the list are
    // kept.
    EXPECT_EQ(m_first.GetChartList().GetCount(), 3u);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Unable to read the list of charts from the database because "
                               "the specified list is not empty."}));
}

TEST_F(CbReportChartTest, DeletingAReportsChartsLeavesTheOthers) {
    EXPECT_TRUE(m_table.DeleteChartsForReportFromDatabase(10));
    EXPECT_EQ(PositionsReadFor(10), (std::vector<int32_t>{}));
    EXPECT_EQ(PositionsReadFor(20), (std::vector<int32_t>{0}));
    EXPECT_TRUE(m_table.DeleteChartsForReportFromDatabase(10));  // none left: still true

    // A closed table's walk throws inside: logged as unexpected.
    m_table.CloseTable();
    nb_log_test::LogCapture log;
    CDistribReport copy;
    EXPECT_FALSE(m_table.ReadChartsForReport(&copy));
    // The place name passed to LoggedListOperation ends up in this line, so renaming it there
    // changes the expected text.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2 An unexpected error occurred in "
                                                     "CCbDbTblReportChart::ReadChartsForReport"}));
}

// Two formats whose section plus field is the same key (3000 + 1000 and
// 4000 + 0) are kept apart: both columns are stored as they are.
TEST(CbReportFormatTest, FormatsAreSavedAndReadBackInPlaceOfTheListsOwn) {
    NativeDatabase db;
    CCbDbTblReportFormat table;
    CreateIn(db, table, kProject);
    CListReport report;
    report.SetRecordID(5);
    CReportColumnFormatList& formats = *report.GetColumnFormatList();
    // A new list report already comes with section formats; they are removed so that exactly the
    // two added below are saved.
    formats.EmptyListAndDeleteContents();
    for (int16_t section : {kReportSectionColumnHeading, kReportSectionRowHeading}) {
        auto format = std::make_unique<CReportColumnFormat>();
        format->SetParentType(section);
        format->SetFieldID(section == kReportSectionColumnHeading ? 1000 : 0);
        // The list takes a raw pointer, so the unique_ptr has to give up ownership or the format
        // would be deleted twice.
        formats.AddItem(format.release());
    }
    ASSERT_TRUE(table.SaveColumnFormatsForReport(&report, 5));
    // Report 6 keeps its default formats, which gives the table rows that a read or deletion for
    // report 5 must leave alone.
    CListReport otherReport;
    ASSERT_TRUE(table.SaveColumnFormatsForReport(&otherReport, 6));

    CListReport copy;
    copy.SetRecordID(5);
    // More than two formats are present beforehand, so finding exactly two after the read proves
    // that the list was replaced, not added to.
    ASSERT_GT(copy.GetColumnFormatList()->GetCount(), 2u);  // its section formats
    ASSERT_TRUE(table.ReadColumnFormatsForReport(&copy));
    const CReportColumnFormatList& read = *copy.GetColumnFormatList();
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetFormatAt(1)->GetParentType(), kReportSectionColumnHeading);
    EXPECT_EQ(read.GetFormatAt(1)->GetFieldID(), 1000);
    EXPECT_EQ(read.GetFormatAt(2)->GetParentType(), kReportSectionRowHeading);
    EXPECT_EQ(read.GetFormatAt(2)->GetFieldID(), 0);
    EXPECT_EQ(read.GetFormatAt(1)->GetFormatKey(), read.GetFormatAt(2)->GetFormatKey());

    EXPECT_TRUE(table.DeleteColumnFormatsForReportFromDatabase(5));
    CListReport after;
    after.SetRecordID(5);
    ASSERT_TRUE(table.ReadColumnFormatsForReport(&after));
    // With no rows left the list ends up empty; the section formats the report started with do not
    // stay behind.
    EXPECT_EQ(after.GetColumnFormatList()->GetCount(), 0u);
    after.SetRecordID(6);
    ASSERT_TRUE(table.ReadColumnFormatsForReport(&after));
    // Report 6 still has as many formats as were saved, so the deletion for report 5 did not touch
    // its rows.
    EXPECT_EQ(after.GetColumnFormatList()->GetCount(),
              otherReport.GetColumnFormatList()->GetCount());
}

// A list report may come without a format list.
class CListReportWithoutFormats : public CListReport {
public:
    // The base class supplies a list, so the null case has to be made by an override.
    CReportColumnFormatList* GetColumnFormatList() const override { return nullptr; }
};

TEST(CbReportFormatTest, AReportWithoutAFormatListReadsNothing) {
    NativeDatabase db;
    CCbDbTblReportFormat table;
    CreateIn(db, table, kProject);
    CListReport stored;
    stored.SetRecordID(5);
    // Rows for report 5 are needed here: without them the read below would have nothing to do, and
    // Top would find no row for the single-row call.
    ASSERT_TRUE(table.SaveColumnFormatsForReport(&stored, 5));
    CListReportWithoutFormats report;
    report.SetRecordID(5);
    nb_log_test::LogCapture log;
    // Reading and saving a whole list treat a missing list as nothing to do and succeed. Reading
    // one row into it fails, and the single log line expected below comes from that call.
    EXPECT_TRUE(table.ReadColumnFormatsForReport(&report));
    EXPECT_TRUE(table.SaveColumnFormatsForReport(&report, 5));
    ASSERT_TRUE(table.Top());
    EXPECT_FALSE(table.ReadColumnFormatIntoList(&report));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Unable to read the list of report column formats from the "
                               "database because the column format list for the report object "
                               "is NULL."}));
}

}  // namespace
}  // namespace nb_cbreport_test
