// A 5.0 project written table by table, upgraded through the converter into
// a new native project and read back: the reports with their style sheets,
// sortings, charts and column formats, the auto-assignment rules of
// AUTOASGN and issues whose events 5.0 reads as 4.0 did.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/rules/auto_assign_rule.h"
#include "model/serverdb/project_info.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/ver50_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver50_upgrade_test {

using namespace nb_legacy_fixture;

std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Two users, two issues (Assign then Close; a Fix that needs no
// verification), a distribution report with a chart, a list report with
// two column formats, two auto-assignment rules.
Ver50Project SmallProject() {
    Ver50Project p;
    // idRecord Active idUsrGroup FirstName LastName LoginName Password dateLogout Notes
    // PhoneType1 PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr
    // idTestConf IsCustomer
    for (const char* id : {"5", "7"}) {
        p.Rows("USERS").push_back({{id, "T", "1", "User", id, "", "",  "", "",  "0",
                                    "", "0", "",  "F",    "", "", "0", "", "0", "F"}});
    }
    // idRecord dateCreate idCreateBy dateModify idModifyBy DefectNum Summary Status idType
    // idProduct Reference idEnterBy idDisposit idPriority idCompon idSeverity dateEnter
    // AddLocat Workaround idTicket Notify
    for (const char* id : {"10", "11"}) {
        p.Rows("DEFECTS").push_back({{id,
                                      "2001010209:00:00",
                                      "5",
                                      "2001010310:00:00",
                                      "7",
                                      id,
                                      "Crash",
                                      "3",
                                      "0",
                                      "0",
                                      "",
                                      "5",
                                      "0",
                                      "0",
                                      "0",
                                      "0",
                                      "2001010200:00:00",
                                      "1",
                                      "",
                                      "0",
                                      ""}});
    }
    // idRecord idDefRec idUser dateEvent OrderNum Notes AsgnByUser
    p.Rows("ASSIGN").push_back({{"100", "10", "7", "2001010400:00:00", "1", "take it", "5"}});
    // idRecord idDefRec idUser dateEvent OrderNum Notes Resolution
    p.Rows("CLOSED").push_back({{"101", "10", "5", "2001010500:00:00", "2", "done", "0"}});
    // idRecord idDefRec idUser dateEvent OrderNum Notes HoursToFix AffDoc AffTstPlan
    // NeedVerify Resolution Version
    p.Rows("FIXED").push_back(
        {{"102", "11", "7", "2001010500:00:00", "1", "fixed", "2", "T", "F", "N", "0", "1.3"}});
    // The report tables: idRecord Name Title idOwner AccessStat StyleName StyleDir
    // StylRepTyp StylScope StylDtPrv, then their own columns.
    // RPDIST: ReportOn UserAction ReprtByFld StatsByFld datePrFrom datePrThru IncTotals
    // idFilter XAxisFldID YAxisFldID SrtPrFldID SrtScFldID SrtPrOrder SrtScOrder ExclCols
    // RecPerPg
    p.Rows("RPDIST").push_back({{"7",    "Spread", "",  "5", "1", "Mine.xslt", "Distribution",
                                 "2",    "1",      "3", "1", "2", "1",         "1",
                                 "",     "",       "T", "0", "4", "8",         "4",
                                 "9999", "2",      "1", "",  "20"}});
    // RPCHRT: idRecord ChrtRptID ChrtPos ChrtTyp Title, the rest empty.
    std::vector<std::string> chart(36);
    chart[0] = "1";
    chart[1] = "7";
    chart[2] = "1";
    chart[3] = "2";
    chart[4] = "By type";
    p.Rows("RPCHRT").push_back(OldRow(chart));
    // RPLIST: GridLines TypeToShow ShowList idFilter SrtPrFldID SrtScFldID SrtPrOrder
    // SrtScOrder RecPerPg
    p.Rows("RPLIST").push_back({{"30", "List", "All", "5", "1", "List.xslt", "List", "3", "1", "0",
                                 "F", "0", "4 8", "0", "8", "4", "1", "2", "50"}});
    // RPFRMT: idRecord ChrtRptID FrmtFnt FntSz FntWt FntClr FntBkgClr HAlign VAlign Width
    // Height BrdrSz TblBkgClr FrmtPad FrmtSp FrmtTyp PrntTyp FrmtFldID
    p.Rows("RPFRMT").push_back({{"1", "30", "1", "10", "4", "255", "0", "1", "1", "80", "0", "0",
                                 "0", "0", "0", "3000", "3", "4"}});
    p.Rows("RPFRMT").push_back({{"2", "30", "1", "12", "7", "16777215", "0", "1", "1", "120", "0",
                                 "0", "0", "0", "0", "3000", "3", "8"}});
    // AUTOASGN: idRecord Order RuleName idFilter AAType idUser DAType Disable
    p.Rows("AUTOASGN").push_back({{"1", "-1", "Default", "0", "2", "0", "0", "F"}});
    p.Rows("AUTOASGN").push_back({{"2", "1", "To the lead", "0", "6", "7", "1", "F"}});
    return p;
}

using Ver50Upgrade = OldProjectOf<Ver50Project, WriteVer50Project>;

TEST(NBVer50Upgrade, ReportsRulesAndIssuesArriveFieldByField) {
    Ver50Upgrade project;
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Upgrade(SmallProject()));
    UpgradedProject db(project.Target());
    ASSERT_TRUE(db.Ok());

    // Assign then Close, in their order; the state replayed from the events,
    // the initial state the one of the old state 1.
    CDefectList issues;
    ASSERT_TRUE(db.Db().ReadAllDefectsIntoDefectList(&issues, nullptr));
    ASSERT_EQ(issues.GetCount(), 2u);
    auto* closed = static_cast<CDefect*>(issues.FindItemByRecordID(10));
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(closed->GetEventCount(), 2);
    EXPECT_EQ(closed->GetEvent(1)->GetEventDefinitionID(), db.EventId("Assign"));
    EXPECT_EQ(closed->GetEvent(2)->GetEventDefinitionID(), db.EventId("Force Close"));
    EXPECT_EQ(closed->GetCurrentState(), db.StateId("Closed"));
    EXPECT_EQ(closed->GetInitialState(), db.StateId("Open"));
    // A Fix with NeedVerify "N" needs no verification.
    auto* fixed = static_cast<CDefect*>(issues.FindItemByRecordID(11));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(fixed->GetEventCount(), 1);
    EXPECT_EQ(fixed->GetEvent(1)->GetResultingState(), db.StateId("Closed (Fixed)"));

    // The distribution report keeps its style sheet and chart; the sort
    // fields are new field ids, an unknown code 0.
    CReportList distributions;
    ASSERT_TRUE(db.Db().ReadAllDistribReportsIntoReportList(&distributions));
    auto* distrib = static_cast<CDistribReport*>(distributions.FindItemByRecordID(7));
    ASSERT_NE(distrib, nullptr);
    EXPECT_STREQ(distrib->GetStyleSheet().GetStyleName().GetText(), "Mine.xslt");
    EXPECT_EQ(distrib->GetStyleSheet().GetDataProvider(), 3);
    EXPECT_EQ(distrib->GetRecordsPerPage(), 20);
    ASSERT_NE(distrib->GetSorting(), nullptr);
    EXPECT_EQ(distrib->GetSorting()->GetPrimaryField(), 6);
    EXPECT_EQ(distrib->GetSorting()->GetSecondaryField(), 0);
    EXPECT_EQ(distrib->GetSorting()->GetPrimaryOrder(), 2);
    ASSERT_EQ(distrib->GetChartList().GetCount(), 1u);
    EXPECT_STREQ(distrib->GetChartList().GetAt(1)->GetTitle().GetText(), "By type");

    // The list report's formats are those of RPFRMT; its columns and their
    // formats take the pre-7 field ids, its sorting the filter codes' map.
    CReportList lists;
    ASSERT_TRUE(db.Db().ReadAllListReportsIntoReportList(&lists));
    auto* list = static_cast<CListReport*>(lists.FindItemByRecordID(30));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetStyleSheet().GetStyleDir().GetText(), "List");
    EXPECT_EQ(Ids(list->GetColumns()), (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(list->GetSorting()->GetPrimaryField(), 54);
    EXPECT_EQ(list->GetSorting()->GetSecondaryField(), 6);
    EXPECT_EQ(list->GetRecordsPerPage(), 50);
    const CReportColumnFormatList& formats = *list->GetColumnFormatList();
    ASSERT_EQ(formats.GetCount(), 2u);
    std::vector<int32_t> fields;
    for (ArrayIndexT i = 1; i <= formats.GetCount(); ++i) {
        fields.push_back(formats.GetFormatAt(i)->GetFieldID());
    }
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, (std::vector<int32_t>{4, 8}));

    // The Fix rule of AUTOASGN under the Fixed state.
    CAutoAssignRulesManager rules;
    ASSERT_TRUE(db.Db().ReadAutoAssignRulesManager(&rules));
    CAutoAssignRuleList* fix = rules.FindAutoAssignRuleList(1, db.StateId("Fixed"));
    ASSERT_NE(fix, nullptr);
    ASSERT_EQ(fix->GetCount(), 1u);
    EXPECT_STREQ(fix->GetAutoAssignRuleAt(1)->GetName().GetText(), "To the lead");

    // The hours fields and the spell-check language, as for 4.0.
    CNBDbOptions options;
    ASSERT_TRUE(db.Db().ReadNBDbOptions(&options));
    ASSERT_EQ(options.GetEstimatedHoursFieldsList()->GetCount(), 1u);
    EXPECT_EQ(options.GetEstimatedHoursFieldsList()->GetValue(1),
              db.EventId("Estimate") * 65536 + 4);
    ASSERT_EQ(options.GetActualHoursFieldsList()->GetCount(), 1u);
    EXPECT_EQ(options.GetActualHoursFieldsList()->GetValue(1), db.EventId("Fix") * 65536 + 4);
    EXPECT_EQ(options.GetLexiconInfo().GetLanguageId(), 24941);
}

}  // namespace nb_ver50_upgrade_test
