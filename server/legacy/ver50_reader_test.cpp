// The 5.0 project reader on projects written byte by byte from the 5.0
// format: what 5.0 added to the 4.0 reading.
#include "server/legacy/ver50_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/users/display_settings.h"
#include "server/legacy/pro_db_reader_factory.h"
#include "tests/fixtures/legacy/opened_reader.h"
#include "tests/fixtures/legacy/ver50_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver50_reader_test {

using namespace nb_legacy_fixture;

// The reader with its tables in reach, opened on a written project.
class OpenedReader : public OpenedReaderOf<CVer50NimbraProDB, Ver50Project, WriteVer50Project> {
public:
    CTblGeneric& DetailReports() { return m_tblDetailReports5; }
    CTblGeneric& DistribReports() { return m_tblDistribReports5; }
    CTblGeneric& ListReports() { return m_tblListReports5; }
    CTblGeneric& TrendReports() { return m_tblTrendReports5; }
};

class NBVer50Reader : public ::testing::Test {
protected:
    std::string Dir() const { return m_temp.Root() + "/"; }
    size_t Count(const std::string& line) const {
        const std::vector<std::string> lines = m_log.Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    NBTempFolder m_temp;
    nb_log_test::LogCapture m_log;
};

std::vector<int32_t> Ids(const CAdvDynamicArray& ids) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        values.push_back(ids.GetValue(i));
    }
    return values;
}

// A chart row: record id, report, position, title; the rest left empty.
OldRow ChartRow(const std::string& id, const std::string& report, const std::string& position,
                const std::string& title, bool deleted = false) {
    std::vector<std::string> values(36);
    values[0] = id;
    values[1] = report;
    values[2] = position;
    values[3] = "2";
    values[4] = title;
    values[11] = "4 5";
    return OldRow(values, deleted);
}

TEST_F(NBVer50Reader, TheFactoryMakesItAndFourZeroReportLayoutsDoNotOpen) {
    std::unique_ptr<CVerIndependentNimbraProDB> made = CreateNimbraProDbReader("5.0");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetVersionString(), "5.0");
    EXPECT_EQ(made->GetGeneration(), 5);

    // A report table without the style-sheet columns does not bind.
    Ver50Project p;
    p.columns["RPLIST"] = Ver40Columns("RPLIST");
    OpenedReader reader;
    EXPECT_FALSE(reader.Open(Dir(), p));
}

TEST_F(NBVer50Reader, ReportsReadTheirStyleSheetSortingAndNewColumns) {
    Ver50Project p;
    const std::string style[] = {"Detail.xslt", "/styles/mine", "1", "2", "70000"};
    auto row = [&style](std::vector<std::string> head, std::vector<std::string> rest) {
        head.insert(head.end(), std::begin(style), std::end(style));
        head.insert(head.end(), rest.begin(), rest.end());
        return OldRow(head);
    };
    // Own columns after the style sheet, then the sorting.
    p.Rows("RPDETL").push_back(row({"1", "Details", "All of it", "3", "1"},
                                   {"T", "0", "F", "12", "1 2 3", "8", "4", "1", "2"}));
    p.Rows("RPDIST").push_back(row(
        {"2", "Spread", "By field", "3", "4"},
        {"1", "2", "5", "1", "", "", "T", "13", "70000", "9", "8", "4", "2", "1", "7 8", "25"}));
    p.Rows("RPLIST").push_back(
        row({"3", "Listed", "", "3", "1"}, {"T", "0", "201 4", "14", "4", "8", "1", "1", "50"}));
    p.Rows("RPTREND").push_back(row({"4", "Trend", "", "3", "1"},
                                    {"", "", "2", "T", "1", "2", "3", "15", "T", "F", "9", "40"}));
    // An excluded-columns text over 4000 characters refuses its row.
    std::string tooLong;
    while (tooLong.size() <= 4000) {
        tooLong += "1234 ";
    }
    p.Rows("RPTREND").push_back(
        row({"5", "Too long", "", "3", "1"},
            {"", "", "2", "T", "1", "2", "3", "15", "T", "F", tooLong, "40"}));
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    ASSERT_TRUE(OpenedReader::At(reader.DetailReports(), 1));
    CDetailReport detail;
    ASSERT_TRUE(reader.ReadDetailReportRecord(detail));
    EXPECT_EQ(detail.GetRecordID(), 1);
    EXPECT_STREQ(detail.GetName().GetText(), "Details");
    EXPECT_EQ(detail.GetFilterId(), 12);
    const CStyleSheet& sheet = detail.GetStyleSheet();
    EXPECT_STREQ(sheet.GetStyleName().GetText(), "Detail.xslt");
    EXPECT_STREQ(sheet.GetStyleDir().GetText(), "/styles/mine");
    EXPECT_EQ(sheet.GetReportKind(), 1);
    EXPECT_EQ(sheet.GetScope(), 2);
    // The data provider is a 16-bit value.
    EXPECT_EQ(sheet.GetDataProvider(), static_cast<int16_t>(70000));
    ASSERT_NE(detail.GetSorting(), nullptr);
    EXPECT_EQ(detail.GetSorting()->GetPrimaryField(), 8);
    EXPECT_EQ(detail.GetSorting()->GetSecondaryField(), 4);
    EXPECT_EQ(detail.GetSorting()->GetPrimaryOrder(), 1);
    EXPECT_EQ(detail.GetSorting()->GetSecondaryOrder(), 2);

    ASSERT_TRUE(OpenedReader::At(reader.DistribReports(), 2));
    CDistribReport distrib;
    ASSERT_TRUE(reader.ReadDistribReportRecord(distrib));
    EXPECT_EQ(distrib.GetStyleSheet().GetScope(), 2);
    EXPECT_EQ(distrib.GetUserAction(), 2);
    EXPECT_EQ(distrib.GetFilterId(), 13);
    EXPECT_EQ(distrib.GetXAxisField(), static_cast<int16_t>(70000));
    EXPECT_EQ(distrib.GetYAxisField(), 9);
    EXPECT_EQ(distrib.GetSorting()->GetPrimaryField(), 8);
    EXPECT_EQ(distrib.GetSorting()->GetSecondaryOrder(), 1);
    EXPECT_EQ(Ids(distrib.GetExcludedColumns()), (std::vector<int32_t>{7, 8}));
    // RecPerPg is stored 53 wide.
    EXPECT_EQ(distrib.GetRecordsPerPage(), 25);

    ASSERT_TRUE(OpenedReader::At(reader.ListReports(), 3));
    CListReport list;
    ASSERT_TRUE(reader.ReadListReportRecord(list));
    // Grid lines as stored, the shown fields as stored (old field codes).
    EXPECT_TRUE(list.GetGridLines());
    EXPECT_EQ(Ids(list.GetColumns()), (std::vector<int32_t>{201, 4}));
    EXPECT_EQ(list.GetFilterId(), 14);
    EXPECT_EQ(list.GetSorting()->GetPrimaryField(), 4);
    EXPECT_EQ(list.GetSorting()->GetSecondaryField(), 8);
    EXPECT_EQ(list.GetRecordsPerPage(), 50);
    EXPECT_STREQ(list.GetStyleSheet().GetStyleName().GetText(), "Detail.xslt");

    ASSERT_TRUE(OpenedReader::At(reader.TrendReports(), 4));
    CTrendReport trend;
    ASSERT_TRUE(reader.ReadTrendReportRecord(trend));
    EXPECT_EQ(trend.GetFilterId(), 15);
    EXPECT_TRUE(trend.GetIncludeAllStates());
    EXPECT_FALSE(trend.GetIncludeOpenAtStart());
    EXPECT_EQ(Ids(trend.GetExcludedColumns()), (std::vector<int32_t>{9}));
    EXPECT_EQ(trend.GetRecordsPerPage(), 40);
    EXPECT_STREQ(trend.GetStyleSheet().GetStyleDir().GetText(), "/styles/mine");

    ASSERT_TRUE(OpenedReader::At(reader.TrendReports(), 5));
    CTrendReport refused;
    EXPECT_FALSE(reader.ReadTrendReportRecord(refused));
    EXPECT_EQ(Count("2 The project can not be upgraded because the following record ID in the "
                    "Trend Report table has a Excluded Columns field with more than 4K of data: 5"),
              1u);
}

TEST_F(NBVer50Reader, ChartsAreTheLiveRowsOfTheirReport) {
    Ver50Project p;
    p.Rows("RPCHRT").push_back(ChartRow("1", "7", "1", "Mine"));
    p.Rows("RPCHRT").push_back(ChartRow("2", "9", "1", "Other report"));
    p.Rows("RPCHRT").push_back(ChartRow("3", "7", "2", "Gone", true));
    // A data provider list over 4000 characters fails its chart.
    p.Rows("RPCHRT").push_back(ChartRow("4", "12", "1", "Fine"));
    OldRow tooLong = ChartRow("5", "12", "2", "Too long");
    while (tooLong.values[11].size() <= 4000) {
        tooLong.values[11] += " 1234";
    }
    p.Rows("RPCHRT").push_back(tooLong);
    p.Rows("RPCHRT").push_back(ChartRow("6", "12", "3", "After"));
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CDistribReport distrib;
    distrib.SetRecordID(7);
    ASSERT_TRUE(reader.ReadReportCharts(distrib));
    ASSERT_EQ(distrib.GetChartList().GetCount(), 1u);
    const CReportChart* chart = distrib.GetChartList().GetAt(1);
    EXPECT_EQ(chart->GetRecordID(), 1);
    EXPECT_STREQ(chart->GetTitle().GetText(), "Mine");
    ASSERT_NE(chart->GetDataProviderList(), nullptr);
    EXPECT_EQ(Ids(*chart->GetDataProviderList()), (std::vector<int32_t>{4, 5}));

    CTrendReport without;
    without.SetRecordID(8);
    EXPECT_TRUE(reader.ReadReportCharts(without));
    EXPECT_EQ(without.GetChartList().GetCount(), 0u);

    // A report that holds charts already is refused and keeps them.
    CTrendReport holding;
    holding.SetRecordID(9);
    holding.GetChartList().AddItem(new CReportChart());
    EXPECT_FALSE(reader.ReadReportCharts(holding));
    EXPECT_EQ(holding.GetChartList().GetCount(), 1u);

    // A failing chart ends the walk; the charts before it stay.
    CDistribReport failing;
    failing.SetRecordID(12);
    EXPECT_FALSE(reader.ReadReportCharts(failing));
    ASSERT_EQ(failing.GetChartList().GetCount(), 1u);
    EXPECT_EQ(failing.GetChartList().GetAt(1)->GetRecordID(), 4);
    EXPECT_EQ(Count("2 The project can not be upgraded because the following record ID in the "
                    "Report Chart table has a Data Provider List field with more than 4K of data: "
                    "5"),
              1u);
}

TEST_F(NBVer50Reader, ColumnFormatsReplaceTheFormatsAListReportHeld) {
    Ver50Project p;
    // idRecord ChrtRptID FrmtFnt FntSz FntWt FntClr FntBkgClr HAlign VAlign Width Height
    // BrdrSz TblBkgClr FrmtPad FrmtSp FrmtTyp PrntTyp FrmtFldID
    p.Rows("RPFRMT").push_back({{"1", "4", "2", "300", "7", "16777215", "255", "1", "2", "120",
                                 "20", "1", "65280", "3", "4", "2000", "3", "8"}});
    p.Rows("RPFRMT").push_back({{"2", "5", "1", "10"}});
    p.Rows("RPFRMT").push_back({{"3", "4", "1", "12"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CListReport list;
    list.SetRecordID(4);
    ASSERT_GE(list.GetColumnFormatList()->GetCount(), 2u);
    ASSERT_TRUE(reader.ReadReportColumnFormats(list));
    const CReportColumnFormatList& formats = *list.GetColumnFormatList();
    ASSERT_EQ(formats.GetCount(), 2u);
    const CReportColumnFormat* first = formats.GetFormatAt(1);
    EXPECT_EQ(first->GetRecordID(), 1);
    EXPECT_EQ(first->GetFontFamily(), 2);
    EXPECT_EQ(first->GetFontSize(), 300);
    EXPECT_EQ(first->GetFontWeight(), 7);
    EXPECT_EQ(first->GetFontColor(), 16777215);
    EXPECT_EQ(first->GetBackgroundColor(), 255);
    EXPECT_EQ(first->GetHAlign(), 1);
    EXPECT_EQ(first->GetVAlign(), 2);
    EXPECT_EQ(first->GetWidth(), 120);
    EXPECT_EQ(first->GetHeight(), 20);
    EXPECT_EQ(first->GetBorderSize(), 1);
    EXPECT_EQ(first->GetTableBackgroundColor(), 65280);
    EXPECT_EQ(first->GetPadding(), 3);
    EXPECT_EQ(first->GetSpacing(), 4);
    EXPECT_EQ(first->GetFormatType(), 2000);
    EXPECT_EQ(first->GetParentType(), 3);
    // An old field code, as stored.
    EXPECT_EQ(first->GetFieldID(), 8);
    EXPECT_EQ(formats.GetFormatAt(2)->GetRecordID(), 3);

    CListReport without;
    without.SetRecordID(6);
    EXPECT_TRUE(reader.ReadReportColumnFormats(without));
    EXPECT_EQ(without.GetColumnFormatList()->GetCount(), 0u);
}

TEST_F(NBVer50Reader, AutoAssignRulesAreFiledByTheirActionKind) {
    Ver50Project p;
    // idRecord Order RuleName idFilter AAType idUser DAType Disable
    p.Rows("AUTOASGN").push_back({{"1", "-1", "Default", "0", "2", "0", "3", "F"}});
    p.Rows("AUTOASGN").push_back({{"2", "2", "Second", "5", "6", "11", "3", "y"}});
    p.Rows("AUTOASGN").push_back({{"3", "1", "First", "4", "-1", "12", "3", " "}});
    p.Rows("AUTOASGN").push_back({{"4", "-1", "Another default", "0", "2", "0", "3", "F"}});
    p.Rows("AUTOASGN").push_back({{"5", "0", "No such action", "0", "2", "0", "9", "F"}});
    p.Rows("AUTOASGN").push_back({{"6", "0", "Gone", "0", "2", "0", "5", "F"}, true});
    p.Rows("AUTOASGN").push_back({{"7", "0", "Five", "0", "6", "13", "5", "T"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CConversionDefectActionRules rules;
    EXPECT_FALSE(reader.ReadDefectActionRules(rules, nullptr));
    EXPECT_EQ(Count("2 Error reading auto assign rules"), 2u);

    CConversionAssignRuleList& three = *rules.GetList(3);
    EXPECT_TRUE(three.GetMarked());
    ASSERT_NE(three.GetDefaultRule(), nullptr);
    EXPECT_EQ(three.GetDefaultRule()->GetRecordID(), 1);
    ASSERT_EQ(three.GetRuleCount(), 2);
    const CConversionAssignRule* first = three.GetRule(1);
    EXPECT_EQ(first->GetRecordID(), 3);
    EXPECT_STREQ(first->GetName().GetText(), "First");
    EXPECT_EQ(first->GetOrder(), 1);
    EXPECT_EQ(first->GetFilterId(), 4);
    EXPECT_EQ(first->GetAssignMode(), -1);
    EXPECT_EQ(first->GetUserId(), 12);
    EXPECT_EQ(first->GetActionKind(), 3);
    EXPECT_FALSE(first->GetFlag());
    const CConversionAssignRule* second = three.GetRule(2);
    EXPECT_EQ(second->GetRecordID(), 2);
    EXPECT_TRUE(second->GetFlag());

    CConversionAssignRuleList& five = *rules.GetList(5);
    EXPECT_FALSE(five.GetMarked());
    ASSERT_EQ(five.GetRuleCount(), 1);
    EXPECT_EQ(five.GetRule(1)->GetRecordID(), 7);
    EXPECT_EQ(five.GetRule(1)->GetActionKind(), 5);
    EXPECT_TRUE(five.GetRule(1)->GetFlag());
    for (int32_t kind : {0, 1, 2, 4, 6, 7}) {
        EXPECT_EQ(rules.GetList(kind)->GetRuleCount(), 0);
        EXPECT_EQ(rules.GetList(kind)->GetDefaultRule(), nullptr);
    }
}

TEST_F(NBVer50Reader, ListWindowsTakeTheirQuickLinks) {
    const int32_t issues = NBKindCode("dfct");
    const int32_t tasks = NBKindCode("task");
    Ver50Project p;
    // idRecord idUser idList PriSort SecSort SortOrder Filter QuickLinks
    p.Rows("WININFO").push_back({{"1", "3", std::to_string(issues), "4", "8", "1", "12", "3"}});
    p.Rows("WININFO").push_back({{"2", "3", std::to_string(tasks), "1", "2", "0", "0", "0"}});
    p.Rows("WININFO").push_back({{"3", "3", "99", "1", "2", "0", "0", "7"}});
    p.Rows("WININFO").push_back({{"4", "4", std::to_string(tasks), "1", "2", "0", "0", "9"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CConversionUserDisplaySettings settings;
    settings.GetListWindowAttribute(tasks)->SetQuickLinks(5);
    ASSERT_TRUE(reader.ReadListWindowSettings(3, settings));
    const CListWindowAttribute* issueWindow = settings.GetListWindowAttribute(issues);
    EXPECT_EQ(issueWindow->GetQuickLinks(), 3);
    EXPECT_EQ(issueWindow->GetPrimarySortField(), 4);
    EXPECT_EQ(issueWindow->GetFilterID(), 12);
    EXPECT_EQ(settings.GetListWindowAttribute(tasks)->GetQuickLinks(), 0);
}

TEST_F(NBVer50Reader, SortFieldsBecomeNewFieldIdsOrZero) {
    OpenedReader reader;
    CReportSorting sorting;
    sorting.SetPrimaryField(9999);
    sorting.SetSecondaryField(4);
    sorting.SetPrimaryOrder(2);
    EXPECT_TRUE(reader.ConvertReportSorting(sorting));
    EXPECT_EQ(sorting.GetPrimaryField(), 0);
    int32_t expected = 0;
    ASSERT_TRUE(reader.ConvertOldFieldCode(4, &expected));
    EXPECT_EQ(sorting.GetSecondaryField(), expected);
    EXPECT_EQ(sorting.GetPrimaryOrder(), 2);
    EXPECT_EQ(sorting.GetSecondaryOrder(), 1);
}

TEST_F(NBVer50Reader, RelationshipsKeepTheirStoredFieldIds) {
    Ver50Project p;
    // idRecord idParent idChild Rules
    p.Rows("FIELDREL").push_back({{"1", "4", "999", "1 (2 3)"}});
    p.Rows("FIELDREL").push_back({{"2", "4", "5", "1 (2 3"}});
    p.Rows("FIELDREL").push_back({{"3", "5", "4", ""}});
    OpenedReader reader;
    CRelationalFieldRecordList none;
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(none));
    EXPECT_EQ(Count("2 Unable to read the list of field relationships from the database because "
                    "CVer50NimbraProDB is not initialized."),
              1u);
    SCCIProjectPathRecordList paths;
    EXPECT_FALSE(reader.ReadSCCIProjectsIntoList(paths));
    EXPECT_EQ(Count("2 Unable to read the list of SCCI project paths from the database because "
                    "CVer50NimbraProDB is not initialized."),
              1u);

    ASSERT_TRUE(reader.Open(Dir(), p));
    CRelationalFieldRecordList list;
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(list));
    EXPECT_EQ(Count("2 Unable to read the list of field relationships from the database because "
                    "Upgrading field relationships failed due to an error reading from the "
                    "database"),
              1u);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1)->GetParentFieldKey(), 4);
    EXPECT_EQ(list.GetAt(1)->GetChildFieldKey(), 999);
    EXPECT_EQ(list.GetAt(2)->GetRecordID(), 3);
    EXPECT_EQ(list.GetAt(2)->GetParentFieldKey(), 5);
}

}  // namespace nb_ver50_reader_test
