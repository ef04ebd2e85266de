/*
 * Checks against a live PostgreSQL schema that the report tables store records and give them back
 * unchanged. The Full... builders fill records with values away from their defaults, and each test
 * opens tables over the fixture's own database, writes through them, then compares either the wire
 * bytes of a record read back or the raw row text fetched by SQL. Reads and updates act on the
 * cursor's current row, so tests call Top or Skip first, and the order of writes matters because
 * the expected ids count up from 1 in each project. The later tests cover work on whole sets of
 * rows: a report's charts, its column formats, and the copy into another project.
 */
#include "serverbase/rdbms/qt_report_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db_record_parent_list.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_report_test {

// Project 7 is the default for Open; the tests that need a second project use 8, so rows of the
// two can be told apart by PROJECTID.
constexpr int32_t kProject = 7;
// Forty digits for columns that hold 32 characters. The repeating digits show where the cut falls:
// what is kept ends in 01, as in 01234567890123456789012345678901.
constexpr char kForty[] = "0123456789012345678901234567890123456789";

// Serializes a record so that two of them can be compared in one step, without a getter call per
// member. EXPECT_TRUE is used because a gtest ASSERT macro cannot stand in a function that returns
// a value; a failed write is therefore reported and the bytes gathered so far are still returned.
std::vector<uint8_t> WireOf(const CItemWithDBRecordId& record) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(record.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// The common members away from their defaults; the name of 40 characters is
// kept as its first 32.
void FillCommon(CReport& r) {
    r.SetName(kForty);
    r.SetTitle("Weekly review");
    // An owner of -1 tests the unsigned storage form: idOwner holds 4294967295 and must be read
    // back as -1.
    r.SetOwnerId(-1);
    r.SetAccessStat(kReportSharedWithUsers);
    CStyleSheet& sheet = r.GetStyleSheet();
    sheet.SetStyleName("Mine.xslt");
    sheet.SetStyleDir("/srv/sheets");
    sheet.SetReportKind(kStyleReportTrend);
    sheet.SetScope(kStyleScopeProject);
    sheet.SetDataProvider(-1);
    CReportSorting* sorting = r.GetSorting();
    // The sorting is reached through a pointer that is checked first, so this helper can serve
    // every report kind, including one that hands out no sorting.
    if (sorting != nullptr) {
        sorting->SetPrimaryField(5);
        sorting->SetPrimaryOrder(1);
        sorting->SetSecondaryField(-1);
        sorting->SetSecondaryOrder(2);
    }
}

// Like the other builders, returns the base class pointer, so that one case table can hold them
// all; the tests get the real class back with dynamic_cast.
std::unique_ptr<CItemWithDBRecordId> FullDetail() {
    auto r = std::make_unique<CDetailReport>();
    FillCommon(*r);
    r->SetBreakAfterItem(false);
    r->SetTypeToShow(kReportShowTasks);
    r->SetPrintAll(false);
    r->SetFilterId(-1);
    // The list has a plain id, a negative one and the largest signed value. It is stored as the
    // text "5 4294967295 2147483647", so reading must turn the middle number back into -1.
    r->SetShowList(NBIdArray({5, -1, 2147483647}));
    return r;
}

std::unique_ptr<CItemWithDBRecordId> FullDistrib() {
    auto r = std::make_unique<CDistribReport>();
    FillCommon(*r);
    // A small negative number that must stay negative in the row: ReportOn is stored as -3, not in
    // the unsigned form that ids get.
    r->SetReportOn(-3);
    r->SetUserAction(17);
    r->SetReportByField(-1);
    r->SetStatsByField(2);
    r->GetDateFrom().SetDate(2026, 1, 31);
    r->GetDateThru().SetDate(2026, 12, 15);
    r->SetIncludeTotals(false);
    r->SetFilterId(3);
    r->SetXAxisField(11);
    r->SetYAxisField(13);
    r->SetExcludedColumns(NBIdArray({4, 6}));
    r->SetRecordsPerPage(25);
    r->SetHideEmptyRows(false);
    r->SetHideEmptyColumns(false);
    return r;
}

std::unique_ptr<CItemWithDBRecordId> FullList() {
    auto r = std::make_unique<CListReport>();
    FillCommon(*r);
    r->SetGridLines(true);
    r->SetTypeToShow(kReportShowUsers);
    r->SetFilterId(9);
    r->SetShowList(NBIdArray({5, 7, 12}));
    // Without this second call the sorting values set at the top would be lost, and the record
    // would no longer have all its members away from their defaults.
    FillCommon(*r);  // the show list resets the sorting
    r->SetRecordsPerPage(25);
    return r;
}

// Dates unset: stored as NULL.
std::unique_ptr<CItemWithDBRecordId> FullTrend() {
    auto r = std::make_unique<CTrendReport>();
    FillCommon(*r);
    r->SetPeriodUnits(3);
    r->SetIncludeTotals(false);
    r->SetReportOn(2);
    r->SetDefiningState(-1);
    r->SetSecondField(19);
    r->SetFilterId(4);
    r->SetIncludeAllStates(true);
    r->SetIncludeOpenAtStart(true);
    // An empty list is set on purpose: its column is a memo, and CQtRowWriter stores a memo's
    // empty text as one blank.
    r->SetExcludedColumns(NBIdArray({}));
    r->SetRecordsPerPage(-1);
    r->SetHideEmptyColumns(false);
    return r;
}

// The chart gets no record id here, so it counts as new and the first save inserts it. Only the
// title varies, which lets the tests recognise a chart's row by its Title column.
std::unique_ptr<CReportChart> MakeChart(const char* title) {
    auto c = std::make_unique<CReportChart>();
    c->SetPosition(2);
    c->SetChartType(kChartType3DPie);
    c->SetTitle(title);
    c->SetTitleSize(kChartSizeVeryLarge);
    c->SetDataFieldID(-1);
    c->SetTitleColor(-1);
    c->SetWidth(640);
    c->SetHeight(-1);
    c->SetBackgroundColor(0xFFFF00);
    // The ids are out of order so that a store or read that sorted them would show up; the row
    // must hold "3 1 2".
    c->SetDataProviderList(NBIdArray({3, 1, 2}));
    c->SetPieLabels(false);
    c->SetPieLabelSize(-1);
    c->SetPieShowPercents(false);
    c->SetPieLabelPosition(2);
    c->SetPieLabelColor(0x008000);
    c->SetBarShowGrid(false);
    c->SetBarShowX(false);
    c->SetBarShowY(false);
    // Longer than its column, like the report name: the row keeps the first 32 characters, and the
    // round-trip test shortens its expected copy to match.
    c->SetBarXTitle(kForty);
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
    c->SetBarXColor(1);
    c->SetBarYColor(2);
    return c;
}

std::unique_ptr<CItemWithDBRecordId> FullChart() {
    return MakeChart("Open by priority");
}

// Colours past the signed range and 16-bit values at their limits.
std::unique_ptr<CItemWithDBRecordId> FullFormat() {
    auto f = std::make_unique<CReportColumnFormat>();
    f->SetFontFamily(32767);
    f->SetFontSize(-32768);
    f->SetFontWeight(700);
    // In unsigned 32-bit form -2 is 4294967294, and the -16777216 set below is 4278190080. Both
    // lie above 2147483647, so the column and the conversion back must handle more than the signed
    // range.
    f->SetFontColor(-2);
    f->SetBackgroundColor(0x7FFFFFFF);
    f->SetHAlign(1);
    f->SetVAlign(-1);
    f->SetWidth(250);
    f->SetHeight(0);
    f->SetBorderSize(3);
    f->SetTableBackgroundColor(-16777216);
    f->SetPadding(6);
    f->SetSpacing(-5);
    f->SetFormatType(5);
    f->SetParentType(kReportSectionDataCells);
    f->SetFieldID(-1);
    return f;
}

// Make and Empty turn a class into a plain function, so the case tables can hold constructors
// instead of objects. Each case then opens its own table and can ask for several blank records.
template <class T>
std::unique_ptr<CQtDbTblGeneric> Make() {
    return std::make_unique<T>();
}
template <class R>
std::unique_ptr<CItemWithDBRecordId> Empty() {
    return std::make_unique<R>();
}

// The relational columns a twin's member list walks, lower case and sorted.
template <class Table>
std::string WalkedColumns() {
    // The record only supplies the references that Columns needs. CQtRowSignature ignores the
    // values and notes just the column name and kind of each call.
    typename Table::Record record;
    CQtRowSignature<typename Table::Desc> signature;
    Table::Columns(signature, record);
    std::vector<std::string> names;
    for (const auto& entry : signature.Entries()) {
        std::string name = entry.column;
        // PostgreSQL folds unquoted names to lower case, while the descriptions use mixed case
        // such as idOwner. The lambda takes unsigned char because std::tolower is undefined for
        // negative char values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        names.push_back(name);
    }
    // Sorted and joined by line breaks to take the same shape as the result of Query with ORDER BY
    // 1, so that one string comparison covers both missing and extra columns.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : "\n") + name;
    }
    return joined;
}

// gtest builds a new fixture object for each test, so each has its own m_db. The literal ids in
// the expectations, starting at 1, rely on the tables being empty when a test begins.
class QtReportTablesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // that did not come up.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // The project id set here is what WriteRow puts into PROJECTID, so tables opened under 7 and 8
    // keep their rows apart in one relational table.
    void Open(CQtDbTblGeneric& table, int32_t project = kProject) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager()));
        table.SetProjectID(project);
        ASSERT_TRUE(table.OpenTable(false));
    }
    // Stores a report's chart rows under reportId as new rows.
    void SaveCharts(CQtDbTblReportChart& charts, int32_t reportId,
                    std::initializer_list<const char*> titles) {
        // The report is a mere carrier for the charts and has no id of its own; the rows get the
        // reportId passed to the save. A fresh report for each call means charts from earlier
        // calls are not written again.
        CDistribReport report;
        for (const char* title : titles) {
            ASSERT_TRUE(report.GetChartList().AddChart(MakeChart(title)));
        }
        ASSERT_TRUE(charts.SaveChartsForReport(&report, reportId));
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

// Each twin walks exactly the columns of its relational table but the two
// the frame writes, under their relational names.
TEST_F(QtReportTablesTest, MemberListsWalkTheColumnsOfTheirTables) {
    struct Case {
        const char* table;
        std::string walked;
    };
    const Case cases[] = {
        {"rpdetl", WalkedColumns<CQtDbTblDetailReport>()},
        {"rpdist", WalkedColumns<CQtDbTblDistributionReport>()},
        {"rplist", WalkedColumns<CQtDbTblListReport>()},
        {"rptrend", WalkedColumns<CQtDbTblTrendReport>()},
        {"rpchrt", WalkedColumns<CQtDbTblReportChart>()},
        {"rpfrmt", WalkedColumns<CQtDbTblReportFormat>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The two excluded columns are filled by WriteRow itself and never appear in a member
        // list. A column added to the schema but not to the list, or the reverse, makes the
        // strings differ.
        EXPECT_EQ(Query(std::string("SELECT column_name FROM information_schema.columns WHERE "
                                    "table_name = '") +
                        c.table + "' AND column_name NOT IN ('projectid', 'idrecord') ORDER BY 1"),
                  c.walked);
    }
}

// Each record with its members away from their defaults comes back whole:
// its wire form (which carries every member) is the same, but for the cuts.
TEST_F(QtReportTablesTest, RecordsComeBackWholeFromTheirTables) {
    struct Case {
        const char* label;
        std::function<std::unique_ptr<CQtDbTblGeneric>()> table;
        std::function<std::unique_ptr<CItemWithDBRecordId>()> full;
        std::function<std::unique_ptr<CItemWithDBRecordId>()> empty;
    };
    const Case cases[] = {
        {"RPDETL", Make<CQtDbTblDetailReport>, FullDetail, Empty<CDetailReport>},
        {"RPDIST", Make<CQtDbTblDistributionReport>, FullDistrib, Empty<CDistribReport>},
        {"RPLIST", Make<CQtDbTblListReport>, FullList, Empty<CListReport>},
        {"RPTREND", Make<CQtDbTblTrendReport>, FullTrend, Empty<CTrendReport>},
        {"RPCHRT", Make<CQtDbTblReportChart>, FullChart, Empty<CReportChart>},
        {"RPFRMT", Make<CQtDbTblReportFormat>, FullFormat, Empty<CReportColumnFormat>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CQtDbTblGeneric> table = c.table();
        Open(*table);
        std::unique_ptr<CItemWithDBRecordId> record = c.full();
        int32_t id = 0;
        // The 44 travels as the first context value. The chart and format tables store it as their
        // ChrtRptID; the report tables are given it too, but it must not affect what they store.
        ASSERT_TRUE(table->WriteRecordToDatabase(record.get(), id, 44))  // the owning report
            << table->GetLastErrorText().GetText();
        ASSERT_EQ(id, 1);
        // The record now has the id that ReadRow will assign to the copy, so the two can match. It
        // is also no longer new, which sends the next write down the update path instead of the
        // insert path.
        record->SetRecordID(id);
        // Shortens the expected record, not the one read back: the row already holds 32
        // characters, and comparing with the full 40 would fail.
        if (auto* report = dynamic_cast<CReport*>(record.get())) {
            report->SetName(std::string(kForty).substr(0, 32).c_str());
        }
        if (auto* chart = dynamic_cast<CReportChart*>(record.get())) {
            chart->SetBarXTitle(std::string(kForty).substr(0, 32).c_str());
        }
        // ReadRow refuses to work unless the cursor stands on a valid row, so the cursor is placed
        // before the read.
        ASSERT_TRUE(table->Top());
        std::unique_ptr<CItemWithDBRecordId> back = c.empty();
        ASSERT_TRUE(table->ReadCurrentRecord(back.get()));
        EXPECT_EQ(WireOf(*back), WireOf(*record));

        // An update rewrites the row in place.
        ASSERT_TRUE(table->Top());
        // If this write inserted instead of updating, the id would move on to 2 or the count would
        // rise; the two checks below catch either.
        ASSERT_TRUE(table->WriteRecordToDatabase(record.get(), id, 44));
        EXPECT_EQ(id, 1);
        EXPECT_EQ(table->RecordCount(), 1);

        // A record of another class is refused, and so is a read off a row.
        CDetailReport other;
        CReportChart chart;
        // Picks a record the table cannot accept. A detail report will do for charts and formats,
        // but RPDETL would take it, so every report table gets a chart instead. WriteRow and
        // ReadRow refuse it because their dynamic_cast to the table's record class gives null.
        CItemWithDBRecordId* wrong = &other;
        if (dynamic_cast<CReport*>(record.get()) != nullptr) {
            wrong = &chart;
        }
        EXPECT_FALSE(table->WriteRecordToDatabase(wrong, id, 44));
        ASSERT_TRUE(table->Top());
        EXPECT_FALSE(table->ReadCurrentRecord(wrong));
        // The table has one row, so this step leaves the cursor past the end. ReadRow must then
        // fail before it assigns the id or any member, which the byte comparison confirms.
        table->Skip(1);
        std::unique_ptr<CItemWithDBRecordId> untouched = c.empty();
        const std::vector<uint8_t> before = WireOf(*untouched);
        EXPECT_FALSE(table->ReadCurrentRecord(untouched.get()));
        EXPECT_EQ(WireOf(*untouched), before);
    }
}

// Looks at the rows by SQL instead of through the table classes. A writer and reader that shared
// the same wrong form would still pass a round trip, but not this test.
TEST_F(QtReportTablesTest, RowsKeepTheStoredForms) {
    {
        CQtDbTblDetailReport table;
        Open(table);
        int32_t id = 0;
        // The temporary from FullDetail lives until the end of the full expression, so the raw
        // pointer stays valid for the whole call.
        ASSERT_TRUE(table.WriteRecordToDatabase(FullDetail().get(), id, 0));
        // Here -1 has two forms. A 32-bit value goes through QtDbLongValue, so idOwner and
        // idFilter hold 4294967295, while StylDtPrv is stored signed and stays -1.
        EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, Name, idOwner, StylDtPrv, idFilter, ShowList, "
                        "SrtScFldID FROM RPDETL"),
                  "7|1|01234567890123456789012345678901|4294967295|-1|4294967295|5 4294967295 "
                  "2147483647|4294967295");
    }
    {
        CQtDbTblDistributionReport table;
        Open(table);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(FullDistrib().get(), id, 0));
        EXPECT_EQ(Query("SELECT ReportOn, RecPerPg, datePrFrom, datePrThru FROM RPDIST"),
                  "-3|25|2026-01-31 00:00:00|2026-12-15 00:00:00");
    }
    {
        // An empty id list is one blank; unset dates are NULL.
        CQtDbTblTrendReport table;
        Open(table);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(FullTrend().get(), id, 0));
        // The brackets make the single blank visible. They also prove that the column is not NULL,
        // since joining NULL with text in SQL gives NULL.
        EXPECT_EQ(Query("SELECT '[' || ExclCols || ']', datePrFrom IS NULL, datePrThru IS NULL, "
                        "RecPerPg FROM RPTREND"),
                  "[ ]|t|t|-1");
    }
    {
        CQtDbTblReportChart table;
        Open(table);
        int32_t id = 0;
        // The report id -2 becomes 4294967294, which is 4294967296 less 2. It shows that the
        // context value is stored in the same unsigned form as the record's own 32-bit members.
        ASSERT_TRUE(table.WriteRecordToDatabase(FullChart().get(), id, -2));
        EXPECT_EQ(Query("SELECT ChrtRptID, BarXTtle, TitleClr, DataFldID, PieLblSz, Height, "
                        "DatPrvLst FROM RPCHRT"),
                  "4294967294|01234567890123456789012345678901|4294967295|4294967295|"
                  "4294967295|-1|3 1 2");
    }
    {
        // A column format with every member unset holds -1 everywhere.
        CQtDbTblReportFormat table;
        Open(table);
        CReportColumnFormat unset;
        unset.SetFieldID(-1);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&unset, id, 3));
        unset.SetRecordID(id);
        EXPECT_EQ(Query("SELECT FrmtFnt, FntClr, FrmtType, PrntTyp, FrmtFldID FROM RPFRMT"),
                  "-1|4294967295|-1|-1|4294967295");
        ASSERT_TRUE(table.Top());
        CReportColumnFormat back;
        // The 5 is a marker: if the read left the field id alone, the copy would still hold 5 and
        // differ from the stored -1.
        back.SetFieldID(5);
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_EQ(WireOf(back), WireOf(unset));
    }
}

// A row of another project is not seen; the kind comes back from Type.
TEST_F(QtReportTablesTest, ReportIdsHandOutTheIdsAndCopyByKind) {
    CQtDbTblReportIdTbl ids;
    Open(ids);
    CTrendReport trend;
    CListReport list;
    int32_t id = 0;
    ASSERT_TRUE(ids.WriteRecordToDatabase(&trend, id, 0)) << ids.GetLastErrorText().GetText();
    EXPECT_EQ(id, 1);
    // The variable still holds 1 from the write before, and it is overwritten with the new row's
    // id, 2.
    ASSERT_TRUE(ids.WriteRecordToDatabase(&list, id, 0));
    EXPECT_EQ(id, 2);
    CReportChart notAReport;
    EXPECT_FALSE(ids.WriteRecordToDatabase(&notAReport, id, 0));
    EXPECT_EQ(
        Query("SELECT PROJECTID, IDRECORD, Type FROM RPIDS ORDER BY 2"),
        "7|1|" + std::to_string(kReportKindTrend) + "\n7|2|" + std::to_string(kReportKindList));

    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(ids.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);
    CItemWithDBRecordId* record = nullptr;
    // List positions start at 1, so 2 is the last item. The pointer is borrowed: the list owns the
    // record, and the test must not delete it.
    ASSERT_TRUE(rows.GetItemAt(2, &record));
    ASSERT_NE(dynamic_cast<CListReport*>(record), nullptr);
    EXPECT_EQ(record->GetRecordID(), 2);
    // The first row is a trend report's: it reads into nothing else.
    ASSERT_TRUE(ids.Top());
    EXPECT_EQ(ids.GetStoredReportKind(), kReportKindTrend);
    CListReport otherKind;
    EXPECT_FALSE(ids.ReadCurrentRecord(&otherKind));

    CQtDbTblReportIdTbl copy;
    Open(copy, 8);
    // The records already have ids, so an ordinary write would look for rows to update, and
    // project 8 has none. This mode inserts them under the ids they bring.
    copy.SetInsertWithGivenID(true);
    ASSERT_TRUE(copy.WriteAllRecordsFromList(rows)) << copy.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, Type FROM RPIDS WHERE PROJECTID = 8 ORDER BY 1"),
              "1|" + std::to_string(kReportKindTrend) + "\n2|" + std::to_string(kReportKindList));

    // A kind no report class has cannot be read back.
    ASSERT_TRUE(m_db.Pg().Exec("UPDATE RPIDS SET Type = 9 WHERE IDRECORD = 2"));
    CItemWithDBRecordIdAndParentIdList bad;
    // One unreadable row fails the whole read, even though the trend row before it is still good.
    EXPECT_FALSE(ids.ReadAllRecordsIntoList(bad));
}

// A new report's row in its kind table takes the id RPIDS gave it.
TEST_F(QtReportTablesTest, AKindRowIsInsertedUnderTheGivenId) {
    CQtDbTblListReport table;
    Open(table);
    auto report = FullList();
    // The report is new, so WriteRow takes the id passed in. In an empty table a generated id
    // would have been 1; the row must show 12.
    ASSERT_TRUE(table.InsertRecordInDatabase(report.get(), 12, 0))
        << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, RecPerPg FROM RPLIST"), "12|25");
}

TEST_F(QtReportTablesTest, TheSingleColumnOperationsWorkOnTheCurrentRow) {
    CQtDbTblListReport table;
    Open(table);
    int32_t id = 0;
    auto report = FullList();
    ASSERT_TRUE(table.WriteRecordToDatabase(report.get(), id, 0));
    auto second = FullList();
    // Adds a row with the same contents as the first, so that a change that reached both rows
    // would be seen.
    ASSERT_TRUE(table.WriteRecordToDatabase(second.get(), id, 0));

    // Off a row: the defaults.
    EXPECT_EQ(table.GetAccessState(), 0);
    // Off a row -1 is the default, while the same answer after Top comes from the stored
    // 4294967295. The access state tells the two cases apart, because it changes from 0 to the
    // shared value.
    EXPECT_EQ(table.GetOwnerUserID(), -1);
    EXPECT_FALSE(table.SetOwnerUserID(3));
    EXPECT_FALSE(table.SaveFieldsToShowList(static_cast<CListReport*>(report.get())));

    ASSERT_TRUE(table.Top());
    EXPECT_EQ(table.GetAccessState(), kReportSharedWithUsers);
    EXPECT_EQ(table.GetOwnerUserID(), -1);
    EXPECT_TRUE(table.SetOwnerUserID(41));
    // Only the first row's owner changed, and the walk goes on.
    ASSERT_TRUE(table.Skip(1));
    EXPECT_EQ(table.GetRecordID(), 2);
    EXPECT_EQ(Query("SELECT IDRECORD, idOwner, Name FROM RPLIST ORDER BY 1"),
              "1|41|01234567890123456789012345678901\n2|4294967295|"
              "01234567890123456789012345678901");

    // The show list written alone: an empty list is an empty text.
    CListReport shown;
    shown.SetShowList(NBIdArray({}));
    // The target is the current row, now the second, and not a row looked up by the record's id,
    // since this report was never given one. The first row therefore keeps "5 7 12". Unlike a
    // whole-row write, which stores a blank for an empty list, this one stores no character.
    EXPECT_TRUE(table.SaveFieldsToShowList(&shown));
    EXPECT_EQ(Query("SELECT '[' || ShowList || ']' FROM RPLIST ORDER BY IDRECORD"), "[5 7 12]\n[]");
}

TEST_F(QtReportTablesTest, ChartsAreSavedReadAndDeletedPerReport) {
    CQtDbTblReportChart charts;
    Open(charts);
    SaveCharts(charts, 5, {"first of 5", "second of 5"});
    SaveCharts(charts, 6, {"of 6"});
    // Saved after report 6 so that the charts of report 5 are not next to each other: they get ids
    // 1, 2 and 4. Reads and deletes must then select by report, not take a run of ids.
    SaveCharts(charts, 5, {"third of 5"});
    CQtDbTblReportChart other;
    Open(other, 8);
    // The same report number in another project. The reads and deletes for project 7 must leave
    // this row alone.
    SaveCharts(other, 5, {"of 5 in project 8"});

    EXPECT_EQ(Query("SELECT IDRECORD, ChrtRptID, Title FROM RPCHRT WHERE PROJECTID = 7 ORDER BY 1"),
              "1|5|first of 5\n2|5|second of 5\n3|6|of 6\n4|5|third of 5");
    ASSERT_TRUE(charts.Top());
    EXPECT_EQ(charts.GetReportRecordID(), 5);

    CDistribReport report;
    // ReadChartsForReport takes no separate id, so the report must have its own before the call.
    report.SetRecordID(5);
    ASSERT_TRUE(charts.ReadChartsForReport(&report));
    ASSERT_EQ(report.GetChartList().GetCount(), 3);
    EXPECT_STREQ(report.GetChartList().GetAt(3)->GetTitle().GetText(), "third of 5");
    EXPECT_EQ(report.GetChartList().GetAt(3)->GetRecordID(), 4);

    // A list that holds charts is not read into.
    {
        // The capture is confined to this block, so the lines it sees come from the refused read
        // alone.
        nb_log_test::LogCapture log;
        EXPECT_FALSE(charts.ReadChartsForReport(&report));
        EXPECT_EQ(report.GetChartList().GetCount(), 3);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0],
                  "2 Unable to read the list of charts from the database because the specified "
                  "list is not empty.");
    }

    // The report's first chart is the selection's first row: deleted too.
    ASSERT_TRUE(charts.DeleteChartsForReportFromDatabase(5));
    EXPECT_EQ(charts.GetReportRecordID(), -1);  // the walk ended off a row
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD FROM RPCHRT ORDER BY 1, 2"), "7|3\n8|1");
    // Having nothing to delete counts as success, so a caller need not check for charts first.
    EXPECT_TRUE(charts.DeleteChartsForReportFromDatabase(5));
}

TEST_F(QtReportTablesTest, AChartMarkedDeletedLeavesTheListOnlyWhenAllIsSaved) {
    CQtDbTblReportChart charts;
    Open(charts);
    CTrendReport report;
    ASSERT_TRUE(report.GetChartList().AddChart(MakeChart("kept")));
    ASSERT_TRUE(report.GetChartList().AddChart(MakeChart("dropped")));
    ASSERT_TRUE(charts.SaveChartsForReport(&report, 9));
    // The save writes the new id back into the chart held by the list. The next save depends on it
    // to update or delete the right row.
    EXPECT_EQ(report.GetChartList().GetAt(2)->GetRecordID(), 2);

    report.GetChartList().GetAt(2)->SetDeleted(true);
    report.GetChartList().GetAt(1)->SetTitle("renamed");
    // One save does both jobs: the chart marked as deleted loses its row and its place in the
    // list, and the other is updated in place under id 1.
    ASSERT_TRUE(charts.SaveChartsForReport(&report, 9));
    EXPECT_EQ(report.GetChartList().GetCount(), 1);
    EXPECT_EQ(Query("SELECT IDRECORD, Title FROM RPCHRT"), "1|renamed");

    // A failed write keeps the deleted chart in the list, though its row is
    // gone.
    ASSERT_TRUE(report.GetChartList().AddChart(MakeChart("to drop")));
    ASSERT_TRUE(charts.SaveChartsForReport(&report, 9));
    report.GetChartList().GetAt(2)->SetDeleted(true);
    auto missing = MakeChart("never stored");
    // An id with no row behind it makes the write fail: the chart does not count as new, so the
    // save tries to update record 99 and finds nothing.
    missing->SetRecordID(99);
    // Added last, so that the deleted chart before it has already been handled when the failure
    // comes.
    ASSERT_TRUE(report.GetChartList().AddChart(std::move(missing)));
    nb_log_test::LogCapture log;
    EXPECT_FALSE(charts.SaveChartsForReport(&report, 9));
    // The three are the renamed chart, the one marked as deleted and the one that could not be
    // stored.
    EXPECT_EQ(report.GetChartList().GetCount(), 3);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0],
              "2 Unable to save the charts for a report because Record not found in database");
    EXPECT_EQ(Query("SELECT IDRECORD FROM RPCHRT ORDER BY 1"), "1");

    // A chart is not written without its report.
    CTrendReport orphan;
    ASSERT_TRUE(orphan.GetChartList().AddChart(MakeChart("orphan")));
    // An id of -1 stands for no report. A row written with it could not be found again through any
    // report, so the save must refuse and leave the count at 1.
    EXPECT_FALSE(charts.SaveChartsForReport(&orphan, -1));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM RPCHRT"), "1");
}

TEST_F(QtReportTablesTest, FormatsReplaceTheReportsOwn) {
    CQtDbTblReportFormat formats;
    Open(formats);
    CListReport report;
    report.SetRecordID(4);
    report.SetShowList(NBIdArray({5, 7}));
    CReportColumnFormatList* list = report.GetColumnFormatList();
    ASSERT_NE(list, nullptr);
    // The formats come from SetShowList, which builds them for the fields listed. The count is
    // kept in a variable rather than written as a number, and the check that it is above 0 keeps
    // the later comparison from passing on an empty list.
    const int32_t generated = list->GetCount();
    ASSERT_GT(generated, 0);
    ASSERT_TRUE(formats.SaveColumnFormatsForReport(&report, 4));
    CListReport other;
    other.SetShowList(NBIdArray({8}));
    ASSERT_TRUE(formats.SaveColumnFormatsForReport(&other, 5));

    CListReport back;
    back.SetRecordID(4);
    // Gives this report formats of its own, for three fields instead of two, before the read.
    // Where the chart read refuses a list that is not empty, this one must throw the old entries
    // away and end with the stored count.
    back.SetShowList(NBIdArray({1, 2, 3}));
    ASSERT_TRUE(formats.ReadColumnFormatsForReport(&back));
    EXPECT_EQ(back.GetColumnFormatList()->GetCount(), generated);

    // A report without stored formats ends with an empty list.
    ASSERT_TRUE(formats.DeleteColumnFormatsForReportFromDatabase(4));
    // With no rows left the read still succeeds, and it must clear the formats loaded just before.
    ASSERT_TRUE(formats.ReadColumnFormatsForReport(&back));
    EXPECT_EQ(back.GetColumnFormatList()->GetCount(), 0);
    EXPECT_EQ(Query("SELECT DISTINCT ChrtRptID FROM RPFRMT"), "5");
}

// The copy of a conversion keeps each row's id and report.
TEST_F(QtReportTablesTest, TheBulkCopyKeepsIdsAndReports) {
    CQtDbTblReportChart source;
    Open(source);
    SaveCharts(source, 5, {"a", "b"});
    SaveCharts(source, 6, {"c"});
    // Leaves a gap at the start, so the remaining ids are 2 and 3. A copy that numbered its rows
    // afresh would produce 1 and 2 and be noticed.
    ASSERT_TRUE(m_db.Pg().Exec("DELETE FROM RPCHRT WHERE IDRECORD = 1"));

    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);
    // One parent for each row: ReadRow picks up the member a write takes from the first context,
    // here the report ids 5 and 6, and the list carries them to the copy.
    ASSERT_EQ(rows.GetParentIdCount(), 2);

    CQtDbTblReportChart target;
    Open(target, 8);
    target.SetInsertWithGivenID(true);
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, ChrtRptID, Title FROM RPCHRT WHERE PROJECTID = 8 ORDER BY 1"),
              "2|5|b\n3|6|c");

    // An item without its report stops the copy.
    CItemWithDBRecordIdAndParentIdList orphans;
    ASSERT_TRUE(orphans.AddItem(MakeChart("orphan")));
    EXPECT_FALSE(target.WriteAllRecordsFromList(orphans));

    // The kind tables copy without parents.
    CQtDbTblDetailReport details;
    Open(details);
    int32_t id = 0;
    ASSERT_TRUE(details.WriteRecordToDatabase(FullDetail().get(), id, 0));
    CItemWithDBRecordIdAndParentIdList reports;
    // WriteAllRecordsFromList passes parents on only if the list has some; for these rows it uses
    // 0 instead.
    ASSERT_TRUE(details.ReadAllRecordsIntoList(reports));
    ASSERT_EQ(reports.GetCount(), 1);
    CQtDbTblDetailReport copy;
    Open(copy, 8);
    copy.SetInsertWithGivenID(true);
    ASSERT_TRUE(copy.WriteAllRecordsFromList(reports));
    // Both projects now have a row with id 1, so an id identifies a report only together with its
    // project.
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, idFilter FROM RPDETL ORDER BY 1"),
              "7|1|4294967295\n8|1|4294967295");
}

}  // namespace qt_report_test
