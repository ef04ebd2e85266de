// A 6.0/6.1 project written table by table, upgraded through the converter
// into a new native project, and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/serverdb/project_info.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/secret_columns.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/ver60_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver60_upgrade_test {

using namespace nb_legacy_fixture;

std::string Kind(const char (&code)[5]) {
    return std::to_string(NBKindCode(code));
}

std::string SealedLogin(const char* login) {
    CNBString stored;
    SealSecretColumn(login, 32, 5, 89, stored);
    return stored.GetText();
}

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// A small workflow (two states, two events, two transitions), two users,
// one issue with two events and a reported-by entry, one task.
Ver60Project SmallProject() {
    Ver60Project p;
    const std::string dfct = Kind("dfct");
    AddTwoStateWorkflow(p);
    // idRecord Active idUsrGroup FirstName LastName LoginName dateLogout Notes PhoneType1
    // PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr idTestConf
    // IsCustomer IsGlobal
    p.Rows("USERS").push_back({{"1",
                                "T",
                                "0",
                                "Ann",
                                "Lee",
                                SealedLogin("ann"),
                                "",
                                std::string(5000, 'n'),
                                "1",
                                "555",
                                "0",
                                "",
                                "F",
                                "Acme",
                                "",
                                "1",
                                "ann@example.com",
                                "11",
                                "F",
                                "F"}});
    p.Rows("USERS").push_back({{"2", "F", "0", "Bob", "Ray", "",  "", "",  "0", "",
                                "0", "",  "F", "",    "",    "1", "", "9", "T", "T"}});
    // idRecord ParentID... (DEFECTS)
    p.Rows("DEFECTS").push_back({{"10",
                                  "20240102 10:00:00",
                                  "1",
                                  "20240103 11:00:00",
                                  "2",
                                  "7",
                                  "Crash on save",
                                  "1",
                                  "1",
                                  "0",
                                  "0",
                                  "REF-1",
                                  "1",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "20240102 00:00:00",
                                  "1",
                                  "restart it",
                                  "0",
                                  "1 2"}});
    // idRecord ParentID EvtDefID OrderNum EvtMUParnt idUser dateEvent Notes AsgndUsers
    // TimeSpent RsltState RelVersion GenByType CreatorID DefAsgEff OvrWF OvrWFUsrID
    p.Rows("DEFECTEVTS")
        .push_back({{"100", "10", "1", "1", "-1", "1", "20240104 00:00:00", "first look", "2",
                     "1.5", "1", "", "0", "1", "0", "F", "0"}});
    p.Rows("DEFECTEVTS")
        .push_back({{"101", "10", "2", "2", "-1", "2", "20240105 00:00:00", "closing", "", "0", "2",
                     "", "0", "2", "0", "F", "0"}});
    // idRecord EntityRID EntityType Type FileName MacType MacCreator dateCreate dateModify
    // FileSize ArchvFile Compressed: each event one 'devt' file, and a 'dfct' file under the
    // first event's id that belongs to no event.
    p.Rows("ATTACHMT")
        .push_back({{"1", "100", Kind("devt"), "1", "C:\\logs\\a.log", "0", "0", "", "", "12",
                     "A1.ZIP", "F"}});
    p.Rows("ATTACHMT")
        .push_back(
            {{"2", "101", Kind("devt"), "1", "/tmp/b.log", "0", "0", "", "", "13", "A2.ZIP", "F"}});
    p.Rows("ATTACHMT")
        .push_back(
            {{"3", "100", Kind("dfct"), "1", "/tmp/c.log", "0", "0", "", "", "14", "A3.ZIP", "F"}});
    // idRecord idDefRec idFoundBy dateFound OrderNum VersnFound Descrptn idReprod ReproSteps
    // TstConType idConfig OtherHwSw Contact
    p.Rows("REPORTBY")
        .push_back({{"50", "10", "2", "20240101 00:00:00", "1", "1.0", "it crashes", "0",
                     "click save", "1", "9", "", "Bob"}});
    p.Rows("REPORTBY")
        .push_back({{"51", "10", "1", "20240106 00:00:00", "2", "1.1", "again", "0", "", "2", "11",
                     "", "Ann"}});
    // idRecord NotfSound NotfDialog DblClkEdit NameOrder RecPerPage AsgnInStat GrayClosed
    // WarnFldRel AftDefAdd SCCIUname SCCIPwd ProjName DBPath WebTzOpt WebTzOff
    for (const char* id : {"1", "2"}) {
        p.Rows("USERSET").push_back(
            {{id, "T", "F", "T", "1", "50", "F", "T", "F", "0", "", "", "", "", "0", "0"}});
    }
    // idRecord ConfType SysName, then 22 columns left blank: Ann's own one and a shared one.
    OldRow own({"9", "1", "Bob's box"});
    own.values.resize(25);
    OldRow shared({"11", "0", "Lab machine"});
    shared.values.resize(25);
    p.Rows("SYSCONF") = {own, shared};
    // idRecord dmtlex spellopt language lexsrch: the word lists as int32 counts (-1: none).
    p.Rows("SPELLCHK")
        .push_back({{"2147483647", std::string("\xff\xff\xff\xff", 4), "0", "1234", "0"}});
    p.Rows("SPELLCHK").push_back({{"1", std::string(4, '\0'), "3", "99", "0"}});
    // A count the memo cannot hold: Bob's settings do not read.
    p.Rows("SPELLCHK").push_back({{"2", std::string("\x7f\x7f\x7f\x7f", 4), "3", "99", "0"}});
    // idRecord Display
    p.Rows("DISPNAME").push_back({{"26005", "Area"}});
    // idRecord DTCreated UserID DefectID NmTimesUsd DTLastLogn Other
    p.Rows("HYPRLNK").push_back({{"6", "20240107 09:00:00", "1", "10", "3", "", ""}});
    // idRecord datetime loginname fullname entitytype entityid entityiden autoreason
    // manreason modsource modtype changes hash
    p.Rows("AUDITLOG")
        .push_back({{"4", "20240107 09:30:00", "ann", "Ann Lee", dfct, "10", "7", "", "typo",
                     "client", "edit", "Summary changed", ""}});
    // idRecord TaskType TaskStatus idPriority Summary VersionDue dateDue dateAssign idAsgToUsr
    // idAsgByUsr Desc
    p.Rows("TASK").push_back(
        {{"3", "1", "2", "0", "Write the manual", "2.0", "", "", "1", "2", "chapters"}});
    return p;
}

using Ver60Project60 = OldProjectOf<Ver60Project, WriteVer60Project>;

TEST(NBVer60Upgrade, IssuesUsersAndTasksArriveFieldByField) {
    Ver60Project60 project;
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Upgrade(SmallProject()));
    const std::vector<std::string> lines = log.Lines();
    // The 5000-character notes are kept cut, with the warning.
    EXPECT_TRUE(Logged(lines,
                       "3 Data is being truncated in the output database.  The following "
                       "record ID in the Users table had a Notes field with more than 4K "
                       "of data: 1"));
    // The user whose spell-check settings do not read is kept, with the warning.
    EXPECT_TRUE(Logged(lines, "3 There is not a spell check options record for userBob Ray"));

    UpgradedProject db(project.Target());
    ASSERT_TRUE(db.Ok());
    CUserList users;
    ASSERT_TRUE(db.Db().ReadAllUsersIntoUserList(&users));
    auto* ann = static_cast<CUser*>(users.FindItemByRecordID(1));
    auto* bob = static_cast<CUser*>(users.FindItemByRecordID(2));
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    EXPECT_STREQ(ann->GetFirstName().GetText(), "Ann");
    EXPECT_STREQ(ann->GetLoginName().GetText(), "ann");
    EXPECT_TRUE(ann->IsGlobal());
    EXPECT_TRUE(ann->IsEnabled());
    EXPECT_EQ(ann->GetNotes().GetLength(), 4000);
    // No login name: local, whatever IsGlobal held.
    EXPECT_FALSE(bob->IsGlobal());
    EXPECT_TRUE(bob->IsCustomer());

    // Bob's own configuration came with him; Ann's names a shared one, not hers.
    CSystemList configurations;
    ASSERT_TRUE(db.Db().ReadAllSystemsIntoSystemList(&configurations));
    EXPECT_NE(configurations.FindItemByRecordID(11), nullptr);
    EXPECT_EQ(bob->GetSystem()->GetRecordID(), 9);
    EXPECT_STREQ(bob->GetSystem()->GetName().GetText(), "Bob's box");
    EXPECT_NE(ann->GetSystem()->GetRecordID(), 11);

    CNBDbOptions options;
    ASSERT_TRUE(db.Db().ReadNBDbOptions(&options));
    EXPECT_EQ(options.GetLexiconInfo().GetLanguageId(), 1234);

    // The four link fields 6.0 did not have.
    CNBFieldDefinitionList definitions;
    ASSERT_TRUE(db.Db().ReadFieldDefinitionList(&definitions, false));
    for (int32_t field : {107, 108, 109, 110}) {
        EXPECT_NE(definitions.FindField(kRecordKindDefect, 0, field), nullptr) << field;
    }
    // The old workflow replaced the new project's.
    CDefectWorkflowEditObj workflow;
    ASSERT_TRUE(db.Db().ReadWorkflowDefinition(&workflow));
    ASSERT_NE(workflow.GetStateList()->FindByName("Closed"), nullptr);
    EXPECT_NE(workflow.GetEventList()->FindByName("Comment"), nullptr);

    // The 6.1 tables.
    CDefectHyperlinkList links;
    ASSERT_TRUE(db.Db().ReadDefectHyperlinks(&links));
    auto* link = static_cast<CDefectHyperlink*>(links.FindByRecordId(6));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDefectId(), 10);
    EXPECT_EQ(link->GetTimesUsed(), 3);
    int32_t audits = 0;
    ASSERT_TRUE(db.Db().ReadEachAuditLogEvent([&](CAuditEvent& event) {
        audits += event.GetRecordID() == 4 ? 1 : 0;
        return true;
    }));
    EXPECT_EQ(audits, 1);

    // The one renamed label replaces the new project's.
    CFieldDisplayNameList labels;
    ASSERT_TRUE(db.Db().ReadAllFieldDisplayNamesIntoList(&labels));
    auto* area = static_cast<CFieldDisplayName*>(labels.FindByRecordId(26005));
    ASSERT_NE(area, nullptr);
    EXPECT_STREQ(area->GetText().GetText(), "Area");
    int32_t labelCount = 0;
    for (ArrayIndexT i = 1; i <= labels.GetCount(); ++i) {
        labelCount += labels.GetRecordAt<CFieldDisplayName>(i)->GetRecordID() == 26005 ? 1 : 0;
    }
    EXPECT_EQ(labelCount, 1);

    CTaskList tasks;
    ASSERT_TRUE(db.Db().ReadAllTasksIntoTaskList(&tasks));
    ASSERT_EQ(tasks.GetCount(), 1u);

    CDefectList issues;
    ASSERT_TRUE(db.Db().ReadAllDefectsIntoDefectList(&issues, nullptr));
    ASSERT_EQ(issues.GetCount(), 1u);
    auto* issue = static_cast<CDefect*>(issues.FindItemByRecordID(10));
    ASSERT_NE(issue, nullptr);
    EXPECT_STREQ(issue->GetSummary().GetText(), "Crash on save");
    EXPECT_EQ(issue->GetDefectNum(), 7);
    EXPECT_STREQ(issue->GetReference().GetText(), "REF-1");
    ASSERT_NE(issue->GetNotifyList(), nullptr);
    EXPECT_EQ(issue->GetNotifyList()->GetCount(), 2u);
    ASSERT_EQ(issue->GetEventCount(), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        CDefectEvent* event = issue->GetEvent(i);
        ASSERT_NE(event, nullptr);
        // Each event has its own 'devt' file only.
        ASSERT_EQ(event->GetFileAttachmentCount(), 1) << i;
        const char* expected = event->GetRecordID() == 100 ? "A1.ZIP" : "A2.ZIP";
        EXPECT_STREQ(event->GetFileAttachment(1)->GetArchiveFile().GetText(), expected);
    }
    ASSERT_EQ(issue->GetReportedByCount(), 2);
    CReportedByRecord* found = issue->GetReportedByRecord(1);
    // Kind 1 is no configuration of its own, kind 2 names one.
    EXPECT_EQ(found->GetConfigID(), -3);
    EXPECT_STREQ(found->GetContact().GetText(), "Bob");
    EXPECT_EQ(issue->GetReportedByRecord(2)->GetConfigID(), 11);
}

TEST(NBVer60Upgrade, AProjectWithoutTheLaterTablesUpgradesAsSixPointZero) {
    Ver60Project60 project;
    Ver60Project p = SmallProject();
    p.missing = {"AUDITLOG", "HYPRLNK", "SPELLCHK"};
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Upgrade(p));
    const std::vector<std::string> lines = log.Lines();
    for (const char* file : {"AUDITLOG.NBT", "HYPRLNK.NBT", "SPELLCHK.NBT"}) {
        EXPECT_TRUE(Logged(lines, std::string("The ") + file +
                                      " file was not found, therefore this appears to be a 6.0 "
                                      "project and not a 6.1 project; continuing conversion."))
            << file;
    }
    UpgradedProject db(project.Target());
    ASSERT_TRUE(db.Ok());
    CNBDbOptions options;
    ASSERT_TRUE(db.Db().ReadNBDbOptions(&options));
    EXPECT_EQ(options.GetLexiconInfo().GetLanguageId(), 24941);
}

// One id-list memo over the limit refuses the upgrade with its table's
// sentence; exactly 4000 characters pass.
TEST(NBVer60Upgrade, IdListsOverFourThousandCharactersRefuseTheUpgrade) {
    std::string ids;
    while (ids.size() < 3998) {
        ids += "1 ";
    }
    ids.resize(4000, '1');
    for (const bool over : {false, true}) {
        Ver60Project p = SmallProject();
        p.Rows("DEFECTS")[0].values[21] = over ? ids + "1" : ids;
        Ver60Project60 project;
        nb_log_test::LogCapture log;
        EXPECT_EQ(project.Upgrade(p), !over);
        EXPECT_EQ(Logged(log.Lines(),
                         "The project can not be upgraded because the following record ID in the "
                         "Defects table has a Notify field with more than 4K of data: 10"),
                  over);
    }
}

TEST(NBVer60Upgrade, AnEventDefinitionIdOverOneThousandStopsTheUpgrade) {
    for (const char* id : {"1000", "1001"}) {
        Ver60Project p = SmallProject();
        p.Rows("EVENTS")[1].values[0] = id;
        p.Rows("TRANSITION")[0].values[4] = std::string("1 ") + id;
        Ver60Project60 project;
        nb_log_test::LogCapture log;
        const bool over = std::string(id) == "1001";
        EXPECT_EQ(project.Upgrade(p), !over) << id;
        EXPECT_EQ(Logged(log.Lines(),
                         "an event definition was encountered with a record id over "
                         "1000. Please contact Halvorn support."),
                  over)
            << id;
    }
}

// The default workflow's eight first events, so that Fix and Force Close
// stand where the upgrade looks for them; each has its resolution field,
// whose items 6.0 kept in FLDRESOL and whose event values name them.
Ver60Project ResolutionProject() {
    Ver60Project p = SmallProject();
    const std::string dfct = Kind("dfct");
    const char* const names[] = {"Assign",
                                 "Estimate",
                                 "Fix",
                                 "Release to Testing",
                                 "Verify",
                                 "Release to Customer Testing",
                                 "Customer Verify",
                                 "Force Close"};
    p.Rows("EVENTS").clear();
    for (int i = 0; i < 8; ++i) {
        const std::string id = std::to_string(i + 1);
        p.Rows("EVENTS").push_back({{id, dfct, names[i], "", "T", id, "F", "T", "F", "0", "0", "2",
                                     "", "", "F", "", "F"}});
    }
    // idRecord EntityType EntityRID FieldID Position FieldCode FieldType FieldOpts AttFlag
    // ShortName LongName WebCode MaxSize Active EdtReqDflt DefaultVal AllowDeflt Required
    // The Fix field's default names an old item.
    p.Rows("FLDDFNTN")
        .push_back({{"500", dfct, "3", "303", "1", "", "1", "0", "0", "Resolution", "Resolution",
                     "", "-1", "T", "F", "40", "T", "F"}});
    p.Rows("FLDDFNTN")
        .push_back({{"501", dfct, "8", "301", "1", "", "1", "0", "0", "Resolution", "Resolution",
                     "", "-1", "T", "F", "0", "T", "F"}});
    // Old ids far from any new one, and one deleted row that must not arrive.
    p.Rows("FLDRESOL") = {{{"40", "1", "Fixed it"}},
                          {{"41", "2", "Won't fix"}},
                          {{"42", "3", "Duplicate"}},
                          OldRow({"43", "4", "Gone"}, true)};
    // FLDFXRES has no role in 6.0: its items never arrive.
    p.Rows("FLDFXRES") = {{{"60", "1", "Not read"}}};
    // The second event becomes a Fix, a third a Force Close.
    p.Rows("DEFECTEVTS")[1].values[2] = "3";
    p.Rows("DEFECTEVTS")
        .push_back({{"102", "10", "8", "3", "-1", "2", "20240106 00:00:00", "dup", "", "0", "2", "",
                     "0", "2", "0", "F", "0"}});
    // idRecord idDefEvt idCustRec CustValue
    p.Rows("CSTDEVTVAL").push_back({{"1", "101", "500", "41"}});
    p.Rows("CSTDEVTVAL").push_back({{"2", "102", "501", "42"}});
    // A value naming no old item names none in the new project either.
    p.Rows("CSTDEVTVAL").push_back({{"3", "100", "500", "99"}});
    return p;
}

TEST(NBVer60UpgradeResolution, ResolutionItemsArriveInBothListsAndValuesFollowThem) {
    Ver60Project60 project;
    ASSERT_TRUE(project.Upgrade(ResolutionProject()));
    UpgradedProject db(project.Target());
    ASSERT_TRUE(db.Ok());
    CNBFieldDefinitionList definitions;
    ASSERT_TRUE(db.Db().ReadFieldDefinitionList(&definitions, false));
    const CNBFieldDefinition* fixed = definitions.FindField(kRecordKindDefect, 3, 303);
    const CNBFieldDefinition* closed = definitions.FindField(kRecordKindDefect, 8, 301);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(closed, nullptr);
    for (const CNBFieldDefinition* field : {fixed, closed}) {
        ASSERT_NE(field->GetItemList(), nullptr);
        std::vector<std::string> items;
        for (ArrayIndexT i = 1; i <= field->GetItemList()->GetCount(); ++i) {
            items.push_back(field->GetItemList()->GetItemNameAt(i)->GetName().GetText());
        }
        EXPECT_EQ(items, (std::vector<std::string>{"Fixed it", "Won't fix", "Duplicate"}))
            << field->GetFieldID();
    }

    CDefectList issues;
    ASSERT_TRUE(db.Db().ReadAllDefectsIntoDefectList(&issues, nullptr));
    auto* issue = static_cast<CDefect*>(issues.FindItemByRecordID(10));
    ASSERT_NE(issue, nullptr);
    ASSERT_EQ(issue->GetEventCount(), 3);
    const auto valueOf = [&](int32_t eventId, const CNBFieldDefinition* field) {
        for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
            CDefectEvent* event = issue->GetEvent(i);
            if (event->GetRecordID() == eventId) {
                return event->GetCustomValueList().GetValueAsInt(field->GetRecordID());
            }
        }
        return -1;
    };
    const int32_t wontFix = fixed->FindPopupItemIdByName("Won't fix");
    const int32_t duplicate = closed->FindPopupItemIdByName("Duplicate");
    ASSERT_GT(wontFix, 0);
    ASSERT_GT(duplicate, 0);
    EXPECT_EQ(valueOf(101, fixed), wontFix);
    EXPECT_EQ(valueOf(102, closed), duplicate);
    EXPECT_EQ(valueOf(100, fixed), 0);
    EXPECT_EQ(fixed->GetDefaultVal(), fixed->FindPopupItemIdByName("Fixed it"));
    EXPECT_EQ(closed->GetDefaultVal(), 0);
}

// A 6.0 workflow without the default events has no field to carry the items
// into: the rest of the project still upgrades.
TEST(NBVer60UpgradeResolution, AWorkflowWithoutTheResolutionEventsStillUpgrades) {
    Ver60Project p = SmallProject();
    p.Rows("FLDRESOL") = {{{"40", "1", "Fixed it"}}};
    Ver60Project60 project;
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Upgrade(p));
    EXPECT_TRUE(Logged(log.Lines(),
                       "3 Upgrading fixed resolution: the project's workflow has no field "
                       "for these items, so they were not carried over."));
}

}  // namespace nb_ver60_upgrade_test
