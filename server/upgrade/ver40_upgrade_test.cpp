// A 4.0 project written table by table, upgraded through the converter into
// a new native project and read back: what 4.0 added to the 3.0 project.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/serverdb/project_info.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/ver40_reader.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/ver40_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver40_upgrade_test {

using namespace nb_legacy_fixture;

// Two users, two issues (one fixed with a fixed resolution, with source
// files), both resolution lists with the same old id under different
// texts, a relationship, a project path, a renamed label, a trend report.
Ver40Project SmallProject() {
    Ver40Project p;
    // idRecord Active idUsrGroup FirstName LastName LoginName Password dateLogout Notes
    // PhoneType1 PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr
    // idTestConf IsCustomer
    for (const char* id : {"5", "7"}) {
        p.Rows("USERS").push_back({{id, "T", "1", "User", id, "", "",  "", "",  "0",
                                    "", "0", "",  "F",    "", "", "0", "", "0", "F"}});
    }
    p.Rows("USERGRP").push_back({{"1", "Testers", "", "", "T", "T", "0", "F", "", ""}});
    // The 3.0 columns with idTicket between Workaround and Notify.
    for (const char* id : {"10", "11"}) {
        p.Rows("DEFECTS").push_back({{id,
                                      "2001010209:00:00",
                                      "5",
                                      "2001010310:00:00",
                                      "7",
                                      id,
                                      "Crash",
                                      "1",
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
                                      id[1] == '0' ? "4711" : "0",
                                      ""}});
    }
    // idRecord idDefRec idUser dateEvent OrderNum Notes HoursToFix AffDoc AffTstPlan
    // NeedVerify Resolution Version
    p.Rows("FIXED").push_back(
        {{"101", "10", "7", "2001010500:00:00", "1", "fixed", "1.5", "F", "F", "n", "9", "1.2"}});
    // idRecord idDefRec FileName FixedRev dateFixed
    p.Rows("SCCFILE").push_back({{"1", "10", "src/a.c", "1.4", "2001010500:00:00"}});
    p.Rows("SCCFILE").push_back({{"2", "10", "src/old.c", "1.1", ""}, true});
    p.Rows("SCCFILE").push_back({{"3", "10", "src/b.c", "2.2", ""}});
    // idRecord FieldOrder Descriptor
    p.Rows("FLDRESOL").push_back({{"9", "1", "Won't fix"}});
    p.Rows("FLDFXRES").push_back({{"9", "1", "Fixed in code"}});
    // idRecord idParent idChild Rules
    p.Rows("FIELDREL").push_back({{"1", "3", "5", "1 (2 3)"}});
    // idRecord ProjPath
    p.Rows("SCCPROJ").push_back({{"1", "//depot/main"}});
    // idRecord Display
    p.Rows("DISPNAME").push_back({{"26001", "Ticket"}});
    // idRecord Type Name Desc idOwner AccessStat
    p.Rows("FILTER").push_back({{"20", "0", "Mine", "", "5", "1"}});
    // idRecord Name Title idOwner AccessStat datePrFrom datePrThru PerdUnits IncTotals
    // ReportOn DefEvtRept SecndField idFilter
    p.Rows("RPTREND").push_back(
        {{"40", "Trend", "Weekly", "5", "1", "", "", "1", "F", "1", "0", "0", "20"}});
    return p;
}

using Ver40OldProject = OldProjectOf<Ver40Project, WriteVer40Project>;

// Upgraded into a new native project, opened for reading back.
class Ver40Upgrade : public LoggedUpgrade {
public:
    explicit Ver40Upgrade(const Ver40Project& project)
        : LoggedUpgrade([&](const std::string& dir) { WriteVer40Project(dir, project); }) {}
    const CNBFieldDefinition* FixField(int32_t number) {
        return Project().FindEventField("Fix", number);
    }
};

TEST(NBVer40Upgrade, WhatFourZeroAddedArrivesInTheNewProject) {
    Ver40Upgrade upgrade(SmallProject());
    ASSERT_TRUE(upgrade.Ok()) << ::testing::PrintToString(upgrade.Lines());

    CDefectList issues;
    ASSERT_TRUE(upgrade.Db().ReadAllDefectsIntoDefectList(&issues, nullptr));
    ASSERT_EQ(issues.GetCount(), 2u);
    auto* fixed = static_cast<CDefect*>(issues.FindItemByRecordID(10));
    auto* open = static_cast<CDefect*>(issues.FindItemByRecordID(11));
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(fixed->GetTicketID(), 4711);
    EXPECT_EQ(open->GetTicketID(), 0);

    // The issue list comes with the source files and events.
    std::vector<std::string> files;
    for (ArrayIndexT i = 1; i <= fixed->GetSCCFileList().GetCount(); ++i) {
        const SCCFileRecord* file = fixed->GetSCCFileList().GetAt(i);
        files.push_back(std::string(file->GetFileName().GetText()) + "@" +
                        file->GetRevisionFixed().GetText());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"src/a.c@1.4", "src/b.c@2.2"}));
    EXPECT_EQ(open->GetSCCFileList().GetCount(), 0u);

    // The Fix event's resolution is the FLDFXRES value, not the FLDRESOL one
    // of the same old id.
    ASSERT_EQ(fixed->GetEventCount(), 1);
    const CNBFieldDefinition* resolution = upgrade.FixField(303);
    ASSERT_NE(resolution, nullptr);
    const int32_t fixedInCode = resolution->FindPopupItemIdByName("Fixed in code");
    EXPECT_GT(fixedInCode, 0);
    const char* stored =
        fixed->GetEvent(1)->GetCustomValueList().GetValueText(resolution->GetRecordID());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored), std::to_string(fixedInCode));

    CRelationalFieldRecordList relationships;
    ASSERT_TRUE(upgrade.Db().ReadFieldRelationshipsIntoList(&relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    CVer40NimbraProDB codes;
    int32_t parent = 0;
    int32_t child = 0;
    ASSERT_TRUE(codes.ConvertPre7FieldID(3, &parent));
    ASSERT_TRUE(codes.ConvertPre7FieldID(5, &child));
    const CRelationalFieldRecord* relationship = relationships.GetAt(1);
    EXPECT_EQ(relationship->GetParentFieldKey(), parent);
    EXPECT_EQ(relationship->GetChildFieldKey(), child);
    ASSERT_EQ(relationship->GetRuleCount(), 1u);
    EXPECT_EQ(relationship->GetRuleAt(1)->GetParentItemId(), 1);
    EXPECT_EQ(relationship->GetRuleAt(1)->GetCount(), 2u);

    SCCIProjectPathRecordList paths;
    ASSERT_TRUE(upgrade.Db().ReadSCCIProjectPathsIntoList(&paths));
    ASSERT_EQ(paths.GetCount(), 1u);
    EXPECT_STREQ(paths.GetAt(1)->GetProjectPath().GetText(), "//depot/main");

    CFieldDisplayNameList labels;
    ASSERT_TRUE(upgrade.Db().ReadAllFieldDisplayNamesIntoList(&labels));
    ASSERT_NE(labels.GetDisplayName(kLabelIdDefectUpperSingular), nullptr);
    EXPECT_STREQ(labels.GetDisplayName(kLabelIdDefectUpperSingular)->GetText(), "Ticket");

    CReportList reports;
    ASSERT_TRUE(upgrade.Db().ReadAllTrendReportsIntoReportList(&reports));
    auto* trend = static_cast<CTrendReport*>(reports.FindItemByRecordID(40));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetFilterId(), 20);
}

TEST(NBVer40Upgrade, WhatFourZeroAddedArrivesInAPostgresProject) {
    nb_builder_test::NBPgBuildTarget pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*pg.Definition()));
    std::unique_ptr<CNBProjectInfo> info = nb_builder_test::MakeProjectInfo("Upgraded 4.0");
    Ver40OldProject old;
    old.Write(SmallProject());
    CNBProjCreateParam destination(kConnectionTypeODBC, old.Directory().c_str(), pg.Definition(),
                                   info.get());
    const bool upgraded = old.UpgradeInto(destination);
    GetDBConnectionPool().RemoveRDBMSConnection(pg.Definition()->GetRecordID());
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(pg.Value("SELECT idTicket FROM DEFECTS ORDER BY IDRECORD"), "4711\n0");
    EXPECT_EQ(pg.Value("SELECT FileName || '@' || FixedRev FROM SCCFILE WHERE idDefRec = 10 "
                       "ORDER BY FileName"),
              "src/a.c@1.4\nsrc/b.c@2.2");
    EXPECT_EQ(pg.Value("SELECT COUNT(*) FROM FIELDREL"), "1");
    EXPECT_EQ(pg.Value("SELECT ProjPath FROM SCCPROJ"), "//depot/main");
    EXPECT_EQ(pg.Value("SELECT Display FROM DISPNAME WHERE IDRECORD = 26001"), "Ticket");
    EXPECT_EQ(pg.Value("SELECT idFilter FROM RPTREND WHERE IDRECORD = 40"), "20");
}

}  // namespace nb_ver40_upgrade_test
