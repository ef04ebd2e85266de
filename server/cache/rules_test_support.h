#pragma once
// A project cache that was never loaded, its lists (which its lookup is
// bound to from the start) filled by hand, for the rule and auto-assignment
// tests. The workflow is nb_event_test's (so MakeFullDefect replays on it)
// with these additions:
//   events 30 "Auto Assign" (assigns, no state change), 31 "Retired"
//          (assigns, inactive), 32 "Auto Clear" (clears, no state change)
//   state  8 "Parked" (inactive)
//   users  1 Ada (group 1), 2 Bob (group 2), 3 customer Carla (group 3),
//          4 Dan (group 1, inactive), 5 Eve (group 1, deleted), 6 Fay (group 1,
//          no mail address), 7 Gus (group 4), 8 Hal (group 9, not held);
//          all but Fay have a mail address
//   groups 1 Developers, 2 Testers (own issues only), 3 Customers (filter
//          7), 4 Lost (filter 99, which the cache does not hold)
//   filter 7 "High" (priority 1)
//   labels the defaults of a new project (%DFUS_L% is "Defect")
//   mail   template 1 "Notice" (all groups), 2 "Testers" (group 2 only)

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "model/defects/defect.h"
#include "model/events/event_test_support.h"
#include "model/fields/field_display_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/filters/defect_filter.h"
#include "model/items/reported_by.h"
#include "model/items/wire_copy.h"
#include "model/lookup/lookup_test_support.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"

namespace nb_rules_test {

inline constexpr int32_t kAutoAssign = 30, kRetired = 31, kAutoClear = 32;
inline constexpr int32_t kParked = 8;
inline constexpr int32_t kAda = 1, kBob = 2, kCarla = 3, kDan = 4, kEve = 5, kFay = 6, kGus = 7,
                         kHal = 8;
inline constexpr int32_t kHighFilter = 7, kMissingFilter = 99;
inline constexpr int32_t kNoticeTemplate = 1, kTestersTemplate = 2;

inline std::vector<int32_t> Ids(const CAdvDynamicArray& ids) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        out.push_back(ids.GetValue(i));
    }
    return out;
}

class RulesCacheTest : public ::testing::Test {
protected:
    RulesCacheTest() {
        using namespace nb_event_test;
        NBEventWorkflow flow;
        flow.b.Event(kAutoAssign, "Auto Assign", {}, kAssignEffectAssigns);
        flow.b.Event(kRetired, "Retired", {}, kAssignEffectAssigns)->SetActive(false);
        flow.b.Event(kAutoClear, "Auto Clear", {}, kAssignEffectClears);
        flow.b.State(kParked, "Parked", kStateAttributeOpen, false);
        EXPECT_TRUE(NBCopyIntoThroughWire<CWorkflow>(flow.b.Workflow(), cache.GetWorkflow()));

        AddFixedIssueFieldDefinitions(cache.GetFieldDefinitions());
        std::unique_ptr<CFieldDisplayNameList> labels = CFieldDisplayNameList::CreateDefaults();
        for (ArrayIndexT i = 1; i <= labels->GetCount(); ++i) {
            const CFieldDisplayName* label = labels->GetLabelAt(i);
            cache.GetFieldDisplayNames().AddLabel(label->GetRecordID(), label->GetText().GetText());
        }
        AddUsers();
        AddGroups();
        AddTemplates();

        AddHighFilter();
    }

    // An issue of the workflow, replayed: entered by Ada, found by the given
    // users (one reported-by record each), priority 1 or 2.
    std::unique_ptr<CDefect> MakeIssue(int32_t recordId, std::initializer_list<int32_t> foundBy,
                                       int32_t priority = 2) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(recordId);
        issue->SetEnteredByID(kAda);
        issue->SetPriorityID(priority);
        issue->SetInitialStateID(nb_event_test::kOpen);
        int32_t id = 100 * recordId;
        for (int32_t user : foundBy) {
            auto record = std::make_unique<CReportedByRecord>();
            record->SetRecordID(++id);
            record->SetFoundByID(user);
            issue->AddReportedByRecord(std::move(record), true);
        }
        issue->UpdateStateFromEvents(&cache.GetWorkflow());
        return issue;
    }

    // A rule of the state's list; order 0 makes it the list's default rule.
    CAutoAssignRule* AddRule(int32_t stateId, int32_t order, const char* name, int32_t filterId,
                             int32_t eventId) {
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetRecordID(500 + m_nNextRule++);
        rule->SetTypeOption(stateId);
        rule->SetOrder(order);
        rule->SetName(name);
        rule->SetFilterId(filterId);
        rule->SetEventId(eventId);
        CAutoAssignRule* raw = rule.get();
        cache.GetAutoAssignRulesManager().AddRule(std::move(rule));
        if (order == 0) {
            return &cache.GetAutoAssignRulesManager()
                        .FindAutoAssignRuleList(kRuleTypeStateChange, stateId)
                        ->GetDefaultRule();
        }
        return raw;
    }

    static void AddAction(CAutoAssignRule& rule, int32_t target, int32_t option = 0,
                          std::initializer_list<int32_t> ids = {}) {
        CAdvDynamicArray list(4);
        for (int32_t id : ids) {
            list.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
        }
        rule.GetOrAddAction(kAssignActionType, target, option, ids.size() ? &list : nullptr);
    }

    CNimbraDbCache cache;

private:
    void AddUsers() {
        struct UserRow {
            int32_t id;
            const char* first;
            const char* last;
            int32_t group;
            bool customer;
        };
        const UserRow rows[] = {
            {kAda, "Ada", "Lovelace", 1, false}, {kBob, "Bob", "Stone", 2, false},
            {kCarla, "Carla", "Diaz", 3, true},  {kDan, "Dan", "Quiet", 1, false},
            {kEve, "Eve", "Gone", 1, false},     {kFay, "Fay", "Mute", 1, false},
            {kGus, "Gus", "Lost", 4, false},     {kHal, "Hal", "Stray", 9, false}};
        for (const UserRow& row : rows) {
            CUser* user = nb_lookup_test::AddTestUser(cache.GetUserList(), row.id, row.first,
                                                      row.last, row.first, row.group, row.customer);
            user->SetEmailType(1);
            if (row.id != kFay) {
                CNBString address;
                address.Format(64, "%s@example.com", row.first);
                user->SetEmailAddress(address.GetText());
            }
        }
        static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(kDan))->SetActive(false);
        cache.GetUserList().FindItemByRecordID(kEve)->SetDeleted(true);
    }

    void AddGroups() {
        const char* names[] = {"Developers", "Testers", "Customers", "Lost"};
        for (int32_t i = 0; i < 4; ++i) {
            auto* group = new CUserGroup;
            group->SetRecordID(i + 1);
            group->SetName(names[i]);
            cache.GetUserGroupList().AddItem(group);
        }
        auto group = [&](int32_t id) {
            return static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(id));
        };
        group(2)->SetOnlyMyAdded(true);
        group(3)->SetDefaultFilterId(kHighFilter);
        group(4)->SetDefaultFilterId(kMissingFilter);
    }

    void AddTemplates() {
        auto notice = std::make_unique<CEmailTemplate>();
        notice->SetRecordID(kNoticeTemplate);
        notice->SetName("Notice");
        cache.GetEmailTemplates().AddItem(notice.release());
        auto testers = std::make_unique<CEmailTemplate>();
        testers->SetRecordID(kTestersTemplate);
        testers->SetName("Testers");
        testers->SetForAllGroups(false);
        testers->AddGroup(2);
        cache.GetEmailTemplates().AddItem(testers.release());
    }

    void AddHighFilter() {
        auto* filter = new CDefectFilter;
        filter->SetRecordID(kHighFilter);
        filter->SetName("High");
        auto restriction = filter->CreateRestrictionForField(5, &cache.GetLookup());
        ASSERT_NE(restriction, nullptr);
        restriction->SetFieldKey(5);
        restriction->SetAttribute(kRestrictionCodeList, CNBString("1"));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        ASSERT_TRUE(filter->InsertRow(1, std::move(row)));
        cache.GetFilterList().AddItem(filter);
    }

    int32_t m_nNextRule = 1;
};

}  // namespace nb_rules_test
