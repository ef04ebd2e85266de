#pragma once
// A small loaded project for the report tests: CNBReportProject over lists
// held here, which the lookup (NBTestProject's, workflow Open/Assigned/Closed)
// borrows, so the lookup and the project see the same records.
//
//   users    1 "Ada Lovelace" (group 1), 2 "Bob Stone" (group 2),
//            3 customer "Carla Diaz" (group 3), 4 "Dan Quiet" (group 1,
//            inactive), 5 customer "Eve Park" (group 3),
//            6 "Finn Gone" (group 1, deleted)
//   groups   1 "Developers" (no restriction)
//            2 "Testers" (group filter 10 "High Priority")
//            3 "Customers" (only issues they found; denies right 13)
//   configs  1 "Build Box", 2 "Laptop", 3 "Old Rig" (deleted)
//   filters  10 "High Priority" (Priority in {1}), 11 "Closed" (Status in {3})
//   products 1 "Core", 2 "Web"
//   issues   (record id / number / summary / state / priority / product /
//            found by / date found; each entered by its finder that day)
//            101 #1 "Crash on save"            Open     High Core  Ada   2026-01-05
//            102 #2 "Slow search"              Assigned Low  Core  Bob   2026-01-12
//            103 #3 "Wrong total"              Closed   High Web   Carla 2026-02-02
//            104 #4 "Label <b> & \"quote\""    Open     Low  Web   Bob   2026-02-20
//            105 #5 "Old duplicate"            Closed   High Core  Ada   2026-01-20 deleted
//            106 #6 "Printer jam"              Assigned High Web   Carla 2026-03-01
//            type: 1 Bug for 101, 103, 104, 105; 2 Feature for 102, 106.
//            Events (Assign = 1 to state 2, Close = 2 to state 3, which
//            clears the assignment) give each issue its state, closed flag,
//            assignment and event summary, as a stored issue has them:
//            102 Assign by Ada 2026-01-13 (to Ada);
//            103 Assign by Ada 2026-02-03 (to Bob), Close by Bob 2026-02-10;
//            105 Close by Ada 2026-01-21;
//            106 Assign by Bob 2026-03-02 (to Bob).
//
// Visible issues by user: 1 and 4 see every live issue; 2 sees 101, 103, 106
// (the group filter); 3 sees 103, 106 (found by Carla).
//
// The record writer the project creates logs its calls into writerCalls,
// in order ("Defects", "Users", ..., "Totals", "FileFooter"), and the
// arguments of the last CreateReportRecordWriter are kept.

#include <memory>
#include <string>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/links/link_manager.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/reports/data/report_project.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace nb_report_test {

inline constexpr int32_t kGroupFilterId = 10;
inline constexpr int32_t kClosedFilterId = 11;
inline constexpr int32_t kRightSeeSecurityTabs = 13;

// An id array for a report's selection, columns or chart data providers.
inline std::unique_ptr<CAdvDynamicArray> MakeIdArray(const std::vector<int32_t>& ids) {
    auto array = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id : ids) {
        array->AddUnique(id);
    }
    return array;
}

class NBFakeRecordWriter : public CNBReportRecordWriter {
public:
    explicit NBFakeRecordWriter(std::vector<std::string>& calls) : m_calls(calls) {}
    void WriteDefects() override { m_calls.push_back("Defects"); }
    void WriteUsers() override { m_calls.push_back("Users"); }
    void WriteCustomers() override { m_calls.push_back("Customers"); }
    void WriteUserGroups() override { m_calls.push_back("UserGroups"); }
    void WriteTestConfigs() override { m_calls.push_back("TestConfigs"); }
    void WriteFilters() override { m_calls.push_back("Filters"); }
    void WriteReports() override { m_calls.push_back("Reports"); }
    void WriteTasks() override { m_calls.push_back("Tasks"); }
    void WriteTotals() override { m_calls.push_back("Totals"); }
    void WriteFileFooter() override { m_calls.push_back("FileFooter"); }

private:
    std::vector<std::string>& m_calls;
};

class NBReportTestProject : public CNBReportProject {
public:
    NBReportTestProject() {
        CNBLookup& lookup = base.lookup;
        using nb_lookup_test::AddTestUser;
        AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false, "Analytical");
        AddTestUser(*users, 2, "Bob", "Stone", "bob", 2, false);
        AddTestUser(*users, 3, "Carla", "Diaz", "", 3, true, "Acme")->SetBetaSite(true);
        AddTestUser(*users, 4, "Dan", "Quiet", "dan", 1, false)->SetActive(false);
        AddTestUser(*users, 5, "Eve", "Park", "", 3, true, "Acme");
        AddTestUser(*users, 6, "Finn", "Gone", "finn", 1, false)->SetDeleted(true);

        const char* groupNames[] = {"Developers", "Testers", "Customers"};
        for (int32_t i = 0; i < 3; ++i) {
            auto* group = new CUserGroup;
            group->SetRecordID(i + 1);
            group->SetName(groupNames[i]);
            groups->AddItem(group);
        }
        Group(1)->AddUserID(1);
        Group(1)->AddUserID(4);
        Group(1)->AddUserID(6);
        Group(2)->AddUserID(2);
        Group(2)->SetDefaultFilterId(kGroupFilterId);
        Group(3)->AddUserID(3);
        Group(3)->AddUserID(5);
        Group(3)->SetOnlyMyAdded(true);
        Group(3)->DenyCommand(kRightSeeSecurityTabs);

        const char* configNames[] = {"Build Box", "Laptop", "Old Rig"};
        for (int32_t i = 0; i < 3; ++i) {
            auto* config = new CSystem;
            config->SetRecordID(i + 1);
            config->SetName(configNames[i]);
            configs->AddItem(config);
        }
        configs->GetItemAt(3)->SetDeleted(true);

        lookup.SetList(kItemKindUser, users.get(), false);
        lookup.SetList(kItemKindUserGroup, groups.get(), false);
        lookup.SetList(kItemKindSystem, configs.get(), false);
        lookup.SetList(kItemKindDefectFilter, filters.get(), false);
        lookup.SetList(NBKindCode("prod"),
                       nb_lookup_test::MakeValueList(NBKindCode("prod"), {"Core", "Web"}), true);

        AddFilter(kGroupFilterId, "High Priority", 5, "1");
        AddFilter(kClosedFilterId, "Closed", 6, "3");

        AddIssue(101, 1, "Crash on save", 1, 1, 1, 1, CHVDate(2026, 1, 5));
        CDefect* slow = AddIssue(102, 2, "Slow search", 2, 2, 1, 2, CHVDate(2026, 1, 12));
        AddAssign(*slow, 1021, 1, CHVDate(2026, 1, 13), 1);
        CDefect* total = AddIssue(103, 3, "Wrong total", 1, 1, 2, 3, CHVDate(2026, 2, 2));
        AddAssign(*total, 1031, 1, CHVDate(2026, 2, 3), 2);
        AddClose(*total, 1032, 2, CHVDate(2026, 2, 10));
        AddIssue(104, 4, "Label <b> & \"quote\"", 2, 1, 2, 2, CHVDate(2026, 2, 20));
        CDefect* old = AddIssue(105, 5, "Old duplicate", 1, 1, 1, 1, CHVDate(2026, 1, 20));
        AddClose(*old, 1051, 1, CHVDate(2026, 1, 21));
        old->SetDeleted(true);
        CDefect* jam = AddIssue(106, 6, "Printer jam", 1, 2, 2, 3, CHVDate(2026, 3, 1));
        AddAssign(*jam, 1061, 2, CHVDate(2026, 3, 2), 2);

        // As a stored issue is: state, closed flag, assignment and the event
        // summary (event fields, closing event) from its events. Closing
        // clears the assignment, so closed issues are assigned to nobody.
        const CWorkflow& workflow = base.workflow.Workflow();
        workflow.FindEventDefinition(2)->SetAssignmentEffect(kAssignEffectClears);
        const CHVDate today(2026, 3, 31);
        for (ArrayIndexT i = 1; i <= defects->GetCount(); ++i) {
            static_cast<CDefect*>(defects->GetItemAt(i))->UpdateStateFromEvents(&workflow, &today);
        }
    }

    CDefectList& GetDefectList() override { return *defects; }
    CUserList& GetUserList() override { return *users; }
    CUserGroupList& GetUserGroupList() override { return *groups; }
    CSystemList& GetSystemList() override { return *configs; }
    CDefectFilterList& GetFilterList() override { return *filters; }
    const CNBDbOptions& GetDbOptions() override { return options; }
    CNBLookup& GetLookup() override { return base.lookup; }
    CReportList& GetReportList() override { return reports; }
    CTaskList& GetTaskList() override { return tasks; }
    const CLinkManager* GetLinkManager() override { return &linkManager; }

    std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(
        CNBFile* file, CItemToZazizList* items, const CUser* user,
        CFieldSecurityList* fieldSecurity, int32_t sessionValue) override {
        writerFile = file;
        writerItems = items;
        writerUser = user;
        writerFieldSecurity = fieldSecurity;
        writerSessionValue = sessionValue;
        writerCalls.push_back("Create");
        return std::make_unique<NBFakeRecordWriter>(writerCalls);
    }

    CNBLookup& Lookup() { return base.lookup; }
    CDefect* Issue(int32_t recordId) {
        return static_cast<CDefect*>(defects->FindItemByRecordID(recordId));
    }
    CUserGroup* Group(int32_t recordId) {
        return static_cast<CUserGroup*>(groups->FindItemByRecordID(recordId));
    }
    CUser* User(int32_t recordId) {
        return static_cast<CUser*>(users->FindItemByRecordID(recordId));
    }

    // Lists first: the lookup borrows them and never reads them on its way out.
    std::unique_ptr<CDefectList> defects = std::make_unique<CDefectList>();
    std::unique_ptr<CUserList> users = std::make_unique<CUserList>();
    std::unique_ptr<CUserGroupList> groups = std::make_unique<CUserGroupList>();
    std::unique_ptr<CSystemList> configs = std::make_unique<CSystemList>();
    std::unique_ptr<CDefectFilterList> filters = std::make_unique<CDefectFilterList>();
    CNBDbOptions options;
    // Empty unless a test fills them.
    CReportList reports;
    CTaskList tasks;
    CLinkManager linkManager;
    nb_lookup_test::NBTestProject base;

    std::vector<std::string> writerCalls;
    CNBFile* writerFile = nullptr;
    CItemToZazizList* writerItems = nullptr;
    const CUser* writerUser = nullptr;
    CFieldSecurityList* writerFieldSecurity = nullptr;
    int32_t writerSessionValue = 0;

private:
    void AddFilter(int32_t id, const char* name, int32_t fieldKey, const char* items) {
        auto* filter = new CDefectFilter;
        filter->SetRecordID(id);
        filter->SetName(name);
        filter->SetFilterType(kDefectFilterType);
        filter->SetOwnerId(1);
        auto restriction = filter->CreateRestrictionForField(fieldKey, &base.lookup);
        restriction->SetFieldKey(fieldKey);
        restriction->SetAttribute(kRestrictionCodeList, CNBString(items));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        filter->InsertRow(1, std::move(row));
        filters->AddItem(filter);
    }

    // The state comes from the events (see the constructor).
    CDefect* AddIssue(int32_t id, int32_t number, const char* summary, int32_t priority,
                      int32_t type, int32_t product, int32_t foundBy, const CHVDate& found) {
        auto* issue = new CDefect;
        issue->SetRecordID(id);
        issue->SetDefectNum(number);
        issue->SetSummary(summary);
        issue->SetInitialStateID(1);
        issue->SetTypeID(type);
        issue->SetPriorityID(priority);
        issue->SetProductID(product);
        issue->SetComponentID(1);
        issue->SetSeverityID(1);
        issue->SetEnteredByID(foundBy);
        issue->SetDateEntered(found);
        issue->SetCreatedByID(foundBy);
        CHVDateTime created;
        created.SetDateAndSeconds(found.GetYear(), found.GetMonth(), found.GetDay(), 3600);
        issue->SetDateCreated(created);
        issue->SetDateModified(created);
        auto report = std::make_unique<CReportedByRecord>();
        report->SetRecordID(id * 10);
        report->SetOrderNumber(1);
        report->SetFoundByID(foundBy);
        report->SetDateFound(found);
        report->SetDescription(summary);
        issue->AddReportedByRecord(std::move(report), false);
        defects->AddItem(issue);
        return issue;
    }

    static void AddAssign(CDefect& issue, int32_t id, int32_t user, const CHVDate& date,
                          int32_t assignee) {
        auto event = nb_defect_test::MakeEvent(id, 1, user, date, 2, -1,
                                               static_cast<int16_t>(issue.GetEventCount() + 1));
        event->AddAssignedUser(assignee);
        issue.AddEvent(std::move(event), false, nullptr);
    }

    static void AddClose(CDefect& issue, int32_t id, int32_t user, const CHVDate& date) {
        issue.AddEvent(nb_defect_test::MakeEvent(id, 2, user, date, 3, -1,
                                                 static_cast<int16_t>(issue.GetEventCount() + 1)),
                       false, nullptr);
    }
};

}  // namespace nb_report_test
