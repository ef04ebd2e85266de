// The 6.0 project reader on tables written byte by byte from the 6.0
// layouts: the texts 6.0 kept in its own forms and the joins it makes.

#include "server/legacy/ver60_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/fixtures/legacy/opened_reader.h"
#include "tests/fixtures/legacy/ver60_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver60_reader_test {

using namespace nb_legacy_fixture;

std::string Kind(const char (&code)[5]) {
    return std::to_string(NBKindCode(code));
}

// The reader with its tables in reach, opened on a written project.
class OpenedReader : public OpenedReaderOf<CVer60NimbraProDB, Ver60Project, WriteVer60Project> {
public:
    CTblGeneric* Filters() { return m_pTblFilters; }
    CTblGeneric* Groups() { return m_pTblUserGroups; }
    CTblGeneric* Templates() { return m_pTblEmailTemplates; }
    CTblGeneric* Users() { return m_pTblUsers; }
    CTblGeneric* DistribReports() { return m_pTblDistribReports; }
};

class NBVer60Reader : public ::testing::Test {
protected:
    std::string Dir() const { return m_temp.Root() + "/"; }
    NBTempFolder m_temp;
    nb_log_test::LogCapture m_log;
};

TEST_F(NBVer60Reader, FilterRowsComeInTheirOrderWithTheirRestrictions) {
    Ver60Project p;
    // idRecord Type Name Desc idOwner AccessStat
    p.Rows("FILTER").push_back({{"4", "1", "Open ones", "", "0", "1"}});
    // idRecord FilterID Order Not OpenParen CloseParen Type Restrict
    p.Rows("FILTDISP").push_back({{"1", "4", "3", "F", "0", "1", "0", "4,0,2,0,crash,"}});
    p.Rows("FILTDISP").push_back({{"2", "4", "1", "T", "1", "0", "1", "7,1,12,0,70000,-5,"}});
    p.Rows("FILTDISP").push_back({{"3", "4", "2", "F", "0", "0", "1", "9,0,6,1,3 4,"}});
    p.Rows("FILTDISP").push_back({{"4", "5", "1", "F", "0", "0", "0", "7,0,12,0,1"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    ASSERT_TRUE(OpenedReader::First(reader.Filters()));
    CDefectFilter filter;
    ASSERT_TRUE(reader.ReadFilterRecord(filter));
    EXPECT_STREQ(filter.GetName().GetText(), "Open ones");
    ASSERT_TRUE(reader.ReadFilterDisplayLines(filter));
    ASSERT_EQ(filter.GetRowCount(), 3);
    const CFilterRow* first = filter.GetRow(1);
    EXPECT_TRUE(first->m_bNot);
    EXPECT_EQ(first->m_nOpenParen, 1);
    auto* range = dynamic_cast<CIntRangeRestriction*>(first->m_pRestriction.get());
    ASSERT_NE(range, nullptr);
    // 70000 narrowed to 16 bits.
    EXPECT_EQ(range->GetMinimum(), 4464);
    EXPECT_EQ(range->GetMaximum(), -5);
    EXPECT_EQ(range->GetFieldKey(), 12);
    EXPECT_NE(dynamic_cast<CItemsRestriction*>(filter.GetRow(2)->m_pRestriction.get()), nullptr);
    EXPECT_TRUE(filter.GetRow(2)->m_pRestriction->GetNegateFlag());
    EXPECT_NE(dynamic_cast<CStringContainsRestriction*>(filter.GetRow(3)->m_pRestriction.get()),
              nullptr);

    // A text that ends before its last value gives no restriction.
    CDefectFilter truncated;
    truncated.SetRecordID(5);
    EXPECT_FALSE(reader.ReadFilterDisplayLines(truncated));
}

TEST_F(NBVer60Reader, GroupSecurityRelationshipRulesAndTemplateGroups) {
    Ver60Project p;
    // idRecord Name Desc Notes InUsrPopup InCstPopup idDefFilt OnlyMyAdd CommDenied FieldSec
    // EvtDenied
    p.Rows("USERGRP").push_back(
        {{"2", "Testers", "", "", "T", "F", "0", "F", "31 40", "7 1 2,8 2 1", "5"}});
    // idRecord idParent idChild Rules
    p.Rows("FIELDREL").push_back({{"1", "5", "6", "5(1 2) 6(3)"}});
    p.Rows("FIELDREL").push_back({{"2", "5", "7", "5(1 2"}});
    // idRecord Desc SUbject Template Name Multiple Groups HTML AllowAll
    p.Rows("EMAILTMP").push_back({{"1", "", "Hello", "Body", "Mail", "F", "3,4,3", "F", "F"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    ASSERT_TRUE(OpenedReader::First(reader.Groups()));
    CConversionUserGroup group;
    ASSERT_TRUE(reader.ReadUserGroupRecord(group));
    EXPECT_EQ(group.GetFieldSecurityList().GetAccessLevel(7, 1), 2);
    EXPECT_EQ(group.GetFieldSecurityList().GetAccessLevel(8, 2), 1);
    EXPECT_TRUE(group.IsCommandDenied(31));
    EXPECT_TRUE(group.IsCommandDenied(40));

    CRelationalFieldRecordList relationships;
    // The malformed row is dropped, the walk goes on.
    EXPECT_FALSE(reader.ReadFieldRelationshipsIntoList(relationships));
    ASSERT_EQ(relationships.GetCount(), 1u);
    const CRelationalFieldRecord* record = relationships.GetAt(1);
    ASSERT_EQ(record->GetRuleCount(), 2u);
    EXPECT_EQ(record->GetRuleAt(1)->GetParentItemId(), 5);
    EXPECT_EQ(record->GetRuleAt(1)->GetChildAt(2), 2);
    EXPECT_EQ(record->GetRuleAt(2)->GetParentItemId(), 6);
    EXPECT_EQ(record->GetRuleAt(2)->GetChildAt(1), 3);

    ASSERT_TRUE(OpenedReader::First(reader.Templates()));
    CEmailTemplate mail;
    ASSERT_TRUE(reader.ReadEmailTemplateRecord(mail));
    ASSERT_EQ(mail.GetGroups().GetCount(), 2u);
    EXPECT_EQ(mail.GetGroups().GetValue(1), 3);
    EXPECT_EQ(mail.GetGroups().GetValue(2), 4);
}

TEST_F(NBVer60Reader, RuleActionsJoinOnlyTheirOwnKindOfRule) {
    Ver60Project p;
    // idRecord Name OwnerID RuleType TypeOpt FilterID Order Disabled EmailID OwnChanges
    // OnlyIfAsgn
    p.Rows("NTFYRULE").push_back({{"8", "Mine", "3", "1", "0", "0", "1", "F", "0", "F", "F"}});
    // idRecord Name RuleType TypeOpt FilterID Order Disabled EventID
    p.Rows("AASGNRULE").push_back({{"8", "Default", "1", "2", "0", "0", "F", "0"}});
    p.Rows("AASGNRULE").push_back({{"9", "First", "1", "2", "0", "1", "F", "0"}});
    // idRecord OwnrTblID OwnrRuleID ActType ActTarget ActOpULong ActOpStr
    p.Rows("RULEACTN").push_back({{"1", Kind("ntfy"), "8", "5", "0", "0", "4,6"}});
    p.Rows("RULEACTN").push_back({{"2", Kind("aass"), "8", "1", "0", "0", ""}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CNotifyRulesManager mine;
    ASSERT_TRUE(reader.ReadNotifyRulesManagerFor(mine, 3));
    EXPECT_EQ(mine.GetOwnerId(), 3);
    ASSERT_EQ(mine.GetListCount(), 1);
    CFilterRule* rule = mine.GetListAt(1)->GetRuleAt(1);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->GetActions().GetCount(), 1u);
    const CRuleAction* action = rule->GetActions().GetActionAt(1);
    ASSERT_EQ(action->GetUserIds().GetCount(), 2u);
    EXPECT_EQ(action->GetUserIds().GetValue(2), 6);

    CAutoAssignRulesManager assignments;
    ASSERT_TRUE(reader.ReadAutoAssignRulesManager(assignments));
    CAutoAssignRuleList* list = assignments.FindAutoAssignRuleList(1, 2);
    ASSERT_NE(list, nullptr);
    // The order-0 rule is the list's default, not one of its rules.
    EXPECT_EQ(list->GetDefaultRule().GetRecordID(), 8);
    EXPECT_EQ(list->GetDefaultRule().GetActions().GetCount(), 1u);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetRuleAt(1)->GetRecordID(), 9);
}

TEST_F(NBVer60Reader, LabelsLinkFieldsAndAWorkflowIntoFullLists) {
    Ver60Project p;
    p.Rows("DISPNAME").push_back({{"26005", "Area"}});
    const std::string dfct = Kind("dfct");
    // idRecord EntityType Name Desc Active Order Attrib OnlyAssign MultiRule
    p.Rows("STATES").push_back({{"1", dfct, "Open", "", "T", "1", "1", "F", "0"}});
    p.Rows("STATES").push_back({{"2", dfct, "Closed", "", "T", "2", "2", "F", "0"}});
    p.Rows("STATES").push_back({{"3", Kind("task"), "Elsewhere", "", "T", "1", "1", "F", "0"}});
    // idRecord EntityType Name Desc Active Order Inform AllowAttch TimeTrk TimeTrkOpt
    // AssignEff RsltStates QkLinkIcon EventIcon IncEvtIcon EvtIconNm EvtIncRel
    p.Rows("EVENTS").push_back(
        {{"1", dfct, "Close", "", "T", "1", "F", "T", "F", "0", "0", "2", "", "", "F", "", "F"}});
    // idRecord EntityType StateRecID IsDefault EventIDs RsltStPrty
    p.Rows("TRANSITION").push_back({{"1", dfct, "1", "T", "1", "2"}});
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CFieldDisplayNameList labels;
    ASSERT_TRUE(reader.ReadFieldDisplayNamesIntoList(labels));
    ASSERT_EQ(labels.GetCount(), 1u);
    EXPECT_EQ(labels.GetRecordAt<CFieldDisplayName>(1)->GetRecordID(), 26005);

    CNBFieldDefinitionListEditObj definitions;
    ASSERT_TRUE(reader.ReadFieldDefintionList(definitions));
    const ArrayIndexT before = definitions.GetCount();
    EXPECT_FALSE(reader.AddNewFieldDefintionsToList(definitions, nullptr));
    EXPECT_EQ(definitions.GetCount(), before);
    std::vector<std::string> lines = m_log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 Field Definition list was unexpectedly empty during upgrade."),
              lines.end());

    // A workflow read into empty lists, then again into the filled ones.
    CDefectWorkflowEditObj workflow;
    ASSERT_TRUE(reader.ReadWorkflowDefinition(workflow));
    ASSERT_EQ(workflow.GetStateList()->GetCount(), 2u);
    ASSERT_EQ(workflow.GetEventList()->GetCount(), 1u);
    ASSERT_EQ(workflow.GetTransitionList()->GetCount(), 1u);
    EXPECT_STREQ(workflow.GetStateList()->GetAt(2)->GetName().GetText(), "Closed");
    EXPECT_EQ(workflow.GetTransitionList()->GetTransitionAt(1)->GetAllowedEvents().GetCount(), 1u);
    EXPECT_FALSE(reader.ReadWorkflowDefinition(workflow));
    lines = m_log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 Unable to read the list of state definitions from the database because "
                        "the specified list is not empty."),
              lines.end());
}

// Only a configuration of kind 1 is the user's own; a login name alone makes
// the user global.
TEST_F(NBVer60Reader, UsersTakeOnlyTheirOwnTestConfiguration) {
    Ver60Project p;
    // idRecord Active idUsrGroup FirstName LastName LoginName dateLogout Notes PhoneType1
    // PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr idTestConf
    // IsCustomer IsGlobal
    p.Rows("USERS").push_back({{"1", "F", "0", "Ann", "Lee", "",  "", "",  "0", "",
                                "0", "",  "F", "",    "",    "1", "", "9", "F", "T"}});
    p.Rows("USERS").push_back({{"2", "T", "0", "Bob", "Ray", "",  "", "",   "0", "",
                                "0", "",  "F", "",    "",    "1", "", "11", "F", "F"}});
    OldRow own({"9", "1", "Ann's box"});
    own.values.resize(25);
    OldRow shared({"11", "0", "Lab machine"});
    shared.values.resize(25);
    p.Rows("SYSCONF") = {own, shared};
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));
    ASSERT_TRUE(OpenedReader::First(reader.Users()));
    CUser ann;
    ASSERT_TRUE(reader.ReadUserRecord(ann));
    EXPECT_FALSE(ann.IsGlobal());
    EXPECT_EQ(ann.GetSystem()->GetRecordID(), 9);
    EXPECT_STREQ(ann.GetSystem()->GetName().GetText(), "Ann's box");
    reader.Users()->Skip(1);
    CUser bob;
    ASSERT_TRUE(reader.ReadUserRecord(bob));
    EXPECT_EQ(bob.GetSystem()->GetRecordID(), -1);
    EXPECT_STREQ(bob.GetSystem()->GetName().GetText(), "");
}

TEST_F(NBVer60Reader, CustomItemsChartsAndListWindowsJoinTheirOwners) {
    Ver60Project p;
    const std::string dfct = Kind("dfct");
    // idRecord EntityType EntityRID FieldID Position FieldCode FieldType FieldOpts AttFlag
    // ShortName LongName WebCode MaxSize Active EdtReqDflt DefaultVal AllowDeflt Required
    const auto definition = [&](const char* id, const char* field, const char* type) {
        return OldRow({id, dfct, "0", field, "1", "", type, "0", "0", "Custom", "Custom", "", "40",
                       "T", "F", "0", "T", "F"});
    };
    p.Rows("FLDDFNTN") = {definition("5", "301", "1"), definition("6", "300", "1"),
                          definition("7", "302", "2")};
    // idRecord idCustRec FieldOrder Descriptor
    p.Rows("FLDCUSTM") = {OldRow({"21", "5", "2", "Beta"}), OldRow({"22", "5", "1", "Alpha"}),
                          OldRow({"23", "6", "1", "Not custom"}),
                          OldRow({"24", "7", "1", "Not a pop-up"})};
    // The report's ten common columns, then ReportOn ... HideEmptyC (28 in all).
    OldRow report({"30", "By state", "", "0", "0", "", "", "0", "0", "0"});
    report.values.resize(28);
    p.Rows("RPDIST") = {report};
    // idRecord ChrtRptID ChrtPos ChrtTyp Title, then 31 columns left blank.
    OldRow chart({"40", "30", "1", "2", "Open issues"});
    chart.values.resize(36);
    OldRow other({"41", "31", "1", "2", "Another report's"});
    other.values.resize(36);
    p.Rows("RPCHRT") = {chart, other};
    // idRecord idUser idList PriSort SecSort SortOrder Filter QuickLinks Events
    p.Rows("WININFO").push_back({{"1", "3", Kind("task"), "4", "5", "1", "8", "2", "11 12"}});
    // idRecord idUser idList ColOrder idItem Width Flags
    p.Rows("COLINFO") = {OldRow({"1", "3", Kind("task"), "2", "70", "120", "0"}),
                         OldRow({"2", "3", Kind("task"), "1", "71", "80", "0"}, true),
                         OldRow({"3", "4", Kind("task"), "1", "72", "80", "0"})};
    OpenedReader reader;
    ASSERT_TRUE(reader.Open(Dir(), p));

    CNBFieldDefinitionListEditObj definitions;
    ASSERT_TRUE(reader.ReadFieldDefintionList(definitions));
    ASSERT_EQ(definitions.GetCount(), 3u);
    const CFieldItemNameList* items =
        definitions.FindByRecordId(kRecordKindDefect, 5)->GetItemList();
    ASSERT_EQ(items->GetCount(), 2u);
    EXPECT_STREQ(items->GetItemNameAt(1)->GetName().GetText(), "Alpha");
    for (int32_t passedOver : {6, 7}) {
        const CNBFieldDefinition* d = definitions.FindByRecordId(kRecordKindDefect, passedOver);
        EXPECT_TRUE(d->GetItemList() == nullptr || d->GetItemList()->GetCount() == 0) << passedOver;
    }

    ASSERT_TRUE(OpenedReader::First(reader.DistribReports()));
    CDistribReport distribution;
    ASSERT_TRUE(reader.ReadDistribReportRecord(distribution));
    ASSERT_TRUE(reader.ReadReportCharts(distribution));
    ASSERT_EQ(distribution.GetChartList().GetCount(), 1u);
    // A report that holds a chart already takes no more.
    EXPECT_FALSE(reader.ReadReportCharts(distribution));
    EXPECT_EQ(distribution.GetChartList().GetCount(), 1u);

    // Deleted rows count for the list windows; the columns come in ColOrder.
    CConversionUserDisplaySettings settings;
    settings.SetRecordID(3);
    ASSERT_TRUE(reader.ReadListWindowSettings(3, settings));
    const CListWindowAttribute* tasks = settings.GetListWindowAttribute(NBKindCode("task"));
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->GetPrimarySortField(), 4);
    EXPECT_EQ(tasks->GetFilterID(), 8);
    ASSERT_EQ(tasks->GetEventList().GetCount(), 2u);
    const CColumnAttributeList& columns = tasks->GetColumnAttributeList();
    ASSERT_EQ(columns.GetCount(), 2u);
    EXPECT_EQ(columns.GetAt(1)->GetColumnId(), 71);
    EXPECT_EQ(columns.GetAt(2)->GetColumnId(), 70);
}

}  // namespace nb_ver60_reader_test
