#pragma once
// Test support for the rule dialogs' tests, shots and benchmark: a project
// document without a server whose workflow has three active states and one
// inactive one, with users, filters and a mail template.
//
//   states   1 "Open" (allows Assign, which assigns in place), 2 "Fixed",
//            5 "Closed", 7 "Retired" (inactive)
//   events   1 "Assign" (assigns, no state change), 2 "Fix" (to 2), 3 "Close"
//   users    1 "Ada Lovelace" (the logged-on user, group 1), 2 "Bob Stone",
//            3 customer "Carla Diaz"; extra users from 100 on when asked
//   filters  1 "My Open" (everyone), 2 "All Closed" (Bob's, shared with users)
//   mail     template 1 "Notice" (all groups)

#include <cstdint>
#include <memory>
#include <string>

#include "client/config/rules/rule_dialog_support.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "model/lookup/lookup_test_support.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/workflow_test_fixture.h"

namespace nb_rule_dialogs_test {

constexpr int32_t kOpen = 1, kFixed = 2, kClosed = 5, kRetired = 7;
constexpr int32_t kAssign = 1, kFix = 2, kClose = 3;
constexpr int32_t kMyOpen = 1, kAllClosed = 2, kNotice = 1;
constexpr int32_t kFirstExtraUser = 100;

// A rule at the end of the list mailing the entered-by user with the
// template.
inline CNotifyRule* AddNotifyRule(CNotifyRuleList& list, const char* name, int32_t filter,
                                  int32_t mailTemplate = kNotice, bool disabled = false) {
    auto* rule = new CNotifyRule;
    rule->SetName(name);
    rule->SetFilterId(filter);
    rule->SetEmailTemplateId(mailTemplate);
    rule->SetRuleType(list.GetRuleType());
    rule->SetTypeOption(list.GetTypeOption());
    rule->SetDisabled(disabled);
    rule->GetOrAddAction(kNotifyActionType, kRuleTargetEnteredBy, 0);
    list.InsertAtOrder(rule, list.CountLiveItems() + 1, true);
    return rule;
}

class RulesProject {
public:
    explicit RulesProject(int32_t extraUsers = 0) {
        m_workflow.State(kOpen, "Open");
        m_workflow.State(kFixed, "Fixed");
        m_workflow.State(kClosed, "Closed", kStateAttributeClosed);
        m_workflow.State(kRetired, "Retired", kStateAttributeClosed, false);
        m_workflow.Event(kAssign, "Assign", {0}, kAssignEffectAssigns);
        m_workflow.Event(kFix, "Fix", {kFixed});
        m_workflow.Event(kClose, "Close", {kClosed});
        m_workflow.Transition(kOpen, {kAssign, kFix}, true);
        m_workflow.Transition(kFixed, {kClose});
        m_workflow.Transition(kClosed, {});
        m_workflow.Transition(kRetired, {kAssign});
        m_document = nb_defect_links_test::LinkProject({});
        CNBLookup& lookup = *m_document->GetLookup();
        lookup.SetWorkflow(&m_workflow.Workflow());
        auto* users = new CUserList;
        nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
        nb_lookup_test::AddTestUser(*users, 2, "Bob", "Stone", "bob", 2, false);
        nb_lookup_test::AddTestUser(*users, 3, "Carla", "Diaz", "", 3, true, "Acme");
        for (int32_t i = 0; i < extraUsers; ++i) {
            const std::string last = "Extra" + std::to_string(i);
            nb_lookup_test::AddTestUser(*users, kFirstExtraUser + i, "Ed", last.c_str(),
                                        ("ed" + std::to_string(i)).c_str(), 1, false);
        }
        lookup.SetList(kItemKindUser, users, true);
        auto* groups = new CUserGroupList;
        for (int32_t id = 1; id <= 3; ++id) {
            auto* group = new CUserGroup;
            group->SetRecordID(id);
            group->SetName(id == 3 ? "Customers" : id == 2 ? "Testers" : "Developers");
            group->SetInCustomerPopups(id == 3);
            groups->AddItem(group);
        }
        lookup.SetList(NBKindCode("ugrp"), groups, true);
        auto* filters = new CFilterBaseList;
        auto* mine = new CFilterBase;
        mine->SetRecordID(kMyOpen);
        mine->SetName("My Open");
        mine->SetOwnerId(1);
        mine->SetAccessStat(3);
        filters->AddItem(mine);
        auto* closed = new CFilterBase;
        closed->SetRecordID(kAllClosed);
        closed->SetName("All Closed");
        closed->SetOwnerId(2);
        closed->SetAccessStat(1);
        filters->AddItem(closed);
        lookup.SetList(NBKindCode("dflt"), filters, true);
        auto* templates = new CEmailTemplateBaseList;
        auto* notice = new CEmailTemplateBase;
        notice->SetRecordID(kNotice);
        notice->SetName("Notice");
        notice->SetForAllGroups(true);
        templates->AddItem(notice);
        lookup.SetEmailTemplates(templates, true);
    }
    ~RulesProject() {
        if (m_document != nullptr && m_document->GetLookup() != nullptr) {
            m_document->GetLookup()->SetWorkflow(nullptr);
        }
    }
    RulesProject(const RulesProject&) = delete;
    RulesProject& operator=(const RulesProject&) = delete;

    CDBDoc& Doc() { return *m_document; }
    CNBLookup& Lookup() { return *m_document->GetLookup(); }

private:
    CWorkflowBuilder m_workflow;
    std::unique_ptr<CDBDoc> m_document;
};

}  // namespace nb_rule_dialogs_test
