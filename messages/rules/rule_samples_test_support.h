#pragma once
// Small, valid rule managers for the populator of the whole-catalogue tests
// (found by argument lookup): one list of one rule with an action each.

#include <memory>

#include "common/archive_test_support.h"
#include "messages/session/logon_samples_test_support.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"

inline void NBSampleFill(CNotifyRulesManager& manager, CNBArchivePopulator&) {
    CNotifyRulesManager sample;
    sample.SetOwnerId(12);
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetRecordID(4);
    rule->SetName("Mail QA");
    rule->SetRuleType(kRuleTypeCreated);
    rule->SetEmailTemplateId(3);
    rule->GetOrAddAction(1, kRuleTargetEnteredBy, 0);
    sample.AddRule(std::move(rule));
    NBFillThroughWire(manager, sample);
}

inline void NBSampleFill(CAutoAssignRulesManager& manager, CNBArchivePopulator&) {
    CAutoAssignRulesManager sample;
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetRecordID(6);
    rule->SetOrder(1);
    rule->SetName("To dev");
    rule->SetTypeOption(4);
    rule->SetEventId(2);
    rule->GetOrAddAction(1, kRuleTargetEventUsers, 2);
    sample.AddRule(std::move(rule));
    sample.FindAutoAssignRuleList(kRuleTypeStateChange, 4)->InitDefaultRule();
    NBFillThroughWire(manager, sample);
}
