// A 3.0 project written table by table, upgraded through the converter into
// a new native project and read back; and the 3.0 reader's own operations
// on such a directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/defect_history_event.h"
#include "model/reports/report.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/serverdb/project_info.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/ver30_reader.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/old_project_upgrade.h"
#include "tests/fixtures/legacy/opened_reader.h"
#include "tests/fixtures/legacy/ver30_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver30_upgrade_test {

using namespace nb_legacy_fixture;

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Three users, a group with field security, four issues with the events
// whose columns 3.0 added, log entries, a filter with three rows out of
// order and one without rows, field defaults, a list report.
Ver30Project SmallProject() {
    Ver30Project p;
    // idRecord Active idUsrGroup FirstName LastName LoginName Password dateLogout Notes
    // PhoneType1 PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr
    // idTestConf IsCustomer
    for (const char* id : {"5", "7", "8"}) {
        p.Rows("USERS").push_back({{id, "T", "1", "User", id, "", "",  "", "",  "0",
                                    "", "0", "",  "F",    "", "", "0", "", "0", "F"}});
    }
    // idRecord Name Desc Notes InUsrPopup InCstPopup idDefFilt OnlyMyAdd CommDenied FieldSec
    p.Rows("USERGRP").push_back(
        {{"1", "Testers", "test", "", "T", "T", "0", "F", "", "12 1 2,13 2 1"}});
    // idRecord dateCreate idCreateBy dateModify idModifyBy DefectNum Summary Status idType
    // idProduct Reference idEnterBy idDisposit idPriority idCompon idSeverity dateEnter
    // AddLocat Workaround Notify
    for (const char* id : {"10", "11", "12", "13"}) {
        p.Rows("DEFECTS").push_back({{id,      "2001010209:00:00",
                                      "5",     "2001010310:00:00",
                                      "7",     id,
                                      "Crash", "1",
                                      "0",     "0",
                                      "0",     "",
                                      "5",     "0",
                                      "0",     "0",
                                      "0",     "2001010200:00:00",
                                      "1",     "",
                                      ""}});
    }
    // idRecord idDefRec idUser dateEvent OrderNum Notes AsgnByUser
    p.Rows("ASSIGN").push_back({{"100", "10", "7", "2001010400:00:00", "1", "take it", "5"}});
    p.Rows("ASSIGN").push_back({{"104", "13", "0", "2001010400:00:00", "1", "nobody", "0"}});
    // idRecord idDefRec idUser dateEvent OrderNum Notes HoursToFix AffDoc AffTstPlan
    // NeedVerify Resolution Version
    p.Rows("FIXED").push_back(
        {{"101", "10", "7", "2001010500:00:00", "2", "fixed", "1.5", "T", "F", "n", "0", "1.2"}});
    p.Rows("FIXED").push_back(
        {{"105", "12", "7", "2001010500:00:00", "1", "fixed", "2", "F", "F", " ", "0", "1.3"}});
    p.Rows("FIXED").push_back(
        {{"106", "13", "7", "2001010500:00:00", "2", "fixed", "2", "F", "F", "C", "0", "1.4"}});
    // idRecord idDefRec idUser dateEvent OrderNum Notes RelType Version
    p.Rows("RELTEST").push_back(
        {{"102", "11", "5", "2001010600:00:00", "1", "to customer", "2", "2.0"}});
    // idRecord idDefRec idUser dateEvent OrderNum Notes VerifyType PassVerify Version
    p.Rows("VERIFY").push_back(
        {{"103", "11", "8", "2001010700:00:00", "2", "works", "2", "Y", "2.1"}});
    // idRecord idDefRec idUser dateLog Notes
    p.Rows("DEFLOG").push_back({{"1", "10", "5", "2001010800:00:00", "called the customer"}});
    p.Rows("DEFLOG").push_back({{"2", "10", "7", "2001010900:00:00", "sent a patch"}});
    p.Rows("DEFLOG").push_back({{"3", "10", "7", "2001010900:00:00", "gone"}, true});
    // idRecord Type Name Desc idOwner AccessStat
    p.Rows("FILTER").push_back({{"20", "0", "Mine", "three rows", "5", "1"}});
    p.Rows("FILTER").push_back({{"21", "0", "Empty", "", "5", "1"}});
    // idRecord FilterID Order Not OpenParen CloseParen Type Restrict
    p.Rows("FILTDISP").push_back({{"1", "20", "3", "F", "0", "0", "2", "4,0,2,0,crash,"}});
    p.Rows("FILTDISP").push_back({{"2", "20", "1", "T", "1", "0", "3", "7,0,1,0,1,70000,"}});
    p.Rows("FILTDISP").push_back({{"3", "20", "2", "F", "0", "1", "2", "9,0,4,0,1 2,"}});
    // idRecord FieldCode DefaultVal AllowDeflt Required: the later row for field 4 wins.
    p.Rows("DEFLTFLD").push_back({{"1", "4", "0", "F", "F"}});
    p.Rows("DEFLTFLD").push_back({{"2", "4", "0", "F", "T"}});
    // idRecord Name Title idOwner AccessStat GridLines TypeToShow ShowList idFilter
    p.Rows("RPLIST").push_back({{"30", "List", "All", "5", "1", "F", "0", "58 201", "0"}});
    // idRecord FieldOrder Descriptor
    p.Rows("FLDVERSN").push_back({{"1", "1", "1.2"}});
    return p;
}

using Ver30Upgrade = OldProjectOf<Ver30Project, WriteVer30Project>;

class Upgraded30 : public UpgradedProject {
public:
    using UpgradedProject::UpgradedProject;
    // The text of field number of the named event in the event's values.
    std::string EventField(CDefectEvent& event, const char* eventName, int32_t number) {
        const CNBFieldDefinition* field = FindEventField(eventName, number);
        const char* text = field != nullptr
                               ? event.GetCustomValueList().GetValueText(field->GetRecordID())
                               : nullptr;
        return text != nullptr ? text : "<none>";
    }
};

TEST(NBVer30Upgrade, IssuesFiltersGroupsAndDefaultsArriveFieldByField) {
    Ver30Upgrade project;
    nb_log_test::LogCapture log;
    ASSERT_TRUE(project.Upgrade(SmallProject()));
    Upgraded30 db(project.Target());
    ASSERT_TRUE(db.Ok());

    CDefectList issues;
    ASSERT_TRUE(db.Db().ReadAllDefectsIntoDefectList(&issues, nullptr));
    ASSERT_EQ(issues.GetCount(), 4u);
    auto issue = [&](int32_t id) {
        auto* found = static_cast<CDefect*>(issues.FindItemByRecordID(id));
        EXPECT_NE(found, nullptr) << id;
        // The list read brings the events; the history is read apart.
        if (found != nullptr && found->GetHistoryEventCount() == 0) {
            EXPECT_TRUE(db.Db().ReadDefectHistory(found));
        }
        return found;
    };

    // Creator and last modifier; Assign by AsgnByUser to idUser; Fix with
    // NeedVerify "n" closes the issue.
    CDefect* closed = issue(10);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetCreatedByID(), 5);
    EXPECT_EQ(closed->GetModifiedByID(), 7);
    ASSERT_EQ(closed->GetEventCount(), 2);
    CDefectEvent* assign = closed->GetEvent(1);
    EXPECT_EQ(assign->GetEventDefinitionID(), db.EventId("Assign"));
    EXPECT_EQ(assign->GetUserID(), 5);
    EXPECT_EQ(Ids(assign->GetAssignedUsers()), std::vector<int32_t>{7});
    CDefectEvent* fix = closed->GetEvent(2);
    EXPECT_EQ(fix->GetResultingState(), db.StateId("Closed (Fixed)"));
    EXPECT_EQ(db.EventField(*fix, "Fix", 304), "1.2");
    EXPECT_EQ(closed->GetCurrentState(), db.StateId("Closed (Fixed)"));
    // The two live log entries, the deleted one left out.
    ASSERT_EQ(closed->GetHistoryEventCount(), 2);
    std::vector<std::string> notes;
    for (int32_t i = 1; i <= closed->GetHistoryEventCount(); ++i) {
        notes.push_back(closed->GetHistoryEvent(i)->GetText().GetText());
    }
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"called the customer", "sent a patch"}));

    // Release to Customer Testing and Customer Verify with their versions.
    CDefect* verified = issue(11);
    ASSERT_NE(verified, nullptr);
    ASSERT_EQ(verified->GetEventCount(), 2);
    CDefectEvent* release = verified->GetEvent(1);
    EXPECT_EQ(release->GetEventDefinitionID(), db.EventId("Release to Customer Testing"));
    EXPECT_EQ(release->GetResultingState(), db.StateId("Released to Customer Testing"));
    EXPECT_EQ(db.EventField(*release, "Release to Customer Testing", 301), "2.0");
    CDefectEvent* verify = verified->GetEvent(2);
    EXPECT_EQ(verify->GetEventDefinitionID(), db.EventId("Customer Verify"));
    EXPECT_EQ(verify->GetResultingState(), db.StateId("Closed (Customer Verified)"));
    EXPECT_EQ(db.EventField(*verify, "Customer Verify", 301), "2.1");
    EXPECT_EQ(verified->GetHistoryEventCount(), 0);

    // A blank NeedVerify still needs verification, "C" a customer's.
    CDefect* fixed = issue(12);
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(fixed->GetEventCount(), 1);
    EXPECT_EQ(fixed->GetEvent(1)->GetResultingState(), db.StateId("Fixed"));
    CDefect* customer = issue(13);
    ASSERT_NE(customer, nullptr);
    ASSERT_EQ(customer->GetEventCount(), 2);
    EXPECT_EQ(customer->GetEvent(1)->GetUserID(), 0);
    EXPECT_EQ(customer->GetEvent(1)->GetAssignedUsers().GetCount(), 0u);
    EXPECT_EQ(customer->GetEvent(2)->GetResultingState(),
              db.StateId("Needs Customer Verification"));

    // Rows by Order (1, 2, 3 from the Orders 3, 1, 2); the other filter has none.
    CDefectFilterList filters;
    ASSERT_TRUE(db.Db().ReadAllFiltersIntoFilterList(&filters));
    CFilter* mine = filters.FindFilter(20);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->GetRowCount(), 3);
    const CFilterRow* first = mine->GetRow(1);
    EXPECT_TRUE(first->m_bNot);
    EXPECT_EQ(first->m_nOpenParen, 1);
    EXPECT_EQ(first->m_nConnector, kFilterConnectorOr);
    const auto* range = dynamic_cast<const CIntRangeRestriction*>(first->m_pRestriction.get());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetMaximum(), 4464);
    const auto* states =
        dynamic_cast<const CItemsRestriction*>(mine->GetRow(2)->m_pRestriction.get());
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(mine->GetRow(2)->m_nCloseParen, 1);
    EXPECT_EQ(Ids(states->GetItemList()),
              (std::vector<int32_t>{db.StateId("Open"), db.StateId("Fixed")}));
    EXPECT_NE(
        dynamic_cast<const CStringContainsRestriction*>(mine->GetRow(3)->m_pRestriction.get()),
        nullptr);
    CFilter* empty = filters.FindFilter(21);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRowCount(), 0);

    // The customer pop-up flag and the field security of the group.
    CUserGroupList groups;
    ASSERT_TRUE(db.Db().ReadAllUserGroupsIntoUserGroupList(&groups));
    auto* group = static_cast<CUserGroup*>(groups.FindItemByRecordID(1));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsInCustomerPopups());
    EXPECT_EQ(group->GetFieldSecurityList().GetAccessLevel(12, kFieldSecurityAdd),
              kFieldAccessHidden);
    EXPECT_EQ(group->GetFieldSecurityList().GetAccessLevel(13, kFieldSecurityEdit),
              kFieldAccessReadOnly);
    EXPECT_EQ(group->GetFieldSecurityList().GetAccessLevel(12, kFieldSecurityEdit),
              kFieldAccessReadWrite);

    // The later DEFLTFLD row of the field decides.
    const CNBFieldDefinition* type = db.Fields().FindField(kRecordKindDefect, 0, 4);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsRequired());

    // 3.0 list reports hold the later codes: 201 is not 2.0's Workaround (55)
    // but a code the upgrade does not know.
    CReportList reports;
    ASSERT_TRUE(db.Db().ReadAllListReportsIntoReportList(&reports));
    auto* list = static_cast<CListReport*>(reports.FindItemByRecordID(30));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Ids(list->GetColumns()), (std::vector<int32_t>{58, 0}));
    EXPECT_TRUE(Logged(log.Lines(),
                       "3 Upgrading list report: the old code 201 has no current "
                       "value and was stored as 0."));
}

// The reader on a written 3.0 directory, its tables open, without a target.
class Ver30Reader : public OpenedReaderOf<CVer30NimbraProDB, Ver30Project, WriteVer30Project> {
public:
    using CVer30NimbraProDB::m_pTblFilters;
};

class NBVer30Reader : public ::testing::Test {
protected:
    bool Open(const Ver30Project& project) { return m_reader.Open(m_temp.Root() + "/", project); }

    NBTempFolder m_temp;
    Ver30Reader m_reader;
};

TEST_F(NBVer30Reader, EveryEventRuleHasItsOwnOptionPair) {
    Ver30Project project;
    project.options = {{6, "1"},  {7, "5"},  {8, "1"},  {9, "9"}, {40, "3"},
                       {41, "7"}, {50, "2"}, {52, "1"}, {53, "8"}};
    ASSERT_TRUE(Open(project));
    CConversionDefectActionRules rules;
    ASSERT_TRUE(m_reader.ReadDefectActionRules(rules, m_reader.GetOldOptionsTable()));
    struct Expected {
        int32_t mode;
        int32_t user;
    };
    // Rule 0 as in 2.0 (1 becomes 2); event rules from 40/41 ... 52/53, 8 and 9 unused.
    const Expected expected[8] = {
        {kConversionModeEnteredBy, 5}, {kConversionModeListedUser, 7},
        {kConversionModeUnassign, 0},  {kConversionModeUnassign, 0},
        {kConversionModeUnassign, 0},  {kConversionModeUnassign, 0},
        {kConversionModeEnteredBy, 0}, {kConversionModeKeepAssignment, 8}};
    for (int32_t kind = 0; kind < kConversionActionKinds; ++kind) {
        SCOPED_TRACE(kind);
        const CConversionAssignRule* rule = rules.GetList(kind)->GetDefaultRule();
        ASSERT_NE(rule, nullptr);
        EXPECT_STREQ(rule->GetName().GetText(), "Default");
        EXPECT_EQ(rule->GetAssignMode(), expected[kind].mode);
        EXPECT_EQ(rule->GetUserId(), expected[kind].user);
    }
}

TEST_F(NBVer30Reader, AFilterRowThatCannotBeReadLeavesTheFilterWithoutRows) {
    Ver30Project project;
    project.Rows("FILTER").push_back({{"20", "0", "Broken", "", "5", "1"}});
    project.Rows("FILTDISP").push_back({{"1", "20", "1", "F", "0", "0", "2", "10,0,16,0,1,"}});
    // A yes/no restriction whose text ends after the exclusion value.
    project.Rows("FILTDISP").push_back({{"2", "20", "2", "F", "0", "0", "2", "10,0,16,1"}});
    ASSERT_TRUE(Open(project));
    ASSERT_TRUE(m_reader.m_pTblFilters->Top());
    CDefectFilter filter;
    ASSERT_TRUE(m_reader.ReadFilterRecord(filter));
    EXPECT_EQ(filter.GetRecordID(), 20);
    EXPECT_STREQ(filter.GetName().GetText(), "Broken");
    EXPECT_FALSE(m_reader.ReadFilterDisplayLines(filter));
    EXPECT_EQ(filter.GetRowCount(), 0);
}

}  // namespace nb_ver30_upgrade_test
