#pragma once
// The native rule and mail-template tables (serverbase/tables/rule_tables.h),
// each a member list over its description. NTFYRULE rows are found by their
// owner and RULEACTN rows by their rule; EMAILTMP writes the default
// templates of a new project under fixed ids.

#include <cstdint>

#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/rule_columns.h"

class CCbDbTblAutoAssignRules
    : public CCbDbTblRows<CAutoAssignRulesDesc, CAutoAssignRule, CCbDbTblAutoAssignRules>,
      public CAutoAssignRulesTblGeneric,
      public CAutoAssignRulesColumns {
public:
    using D = CAutoAssignRulesDesc;

    int32_t GetFilterID() override;
    int32_t GetEventID() override;
    int32_t GetType() override;
    int32_t GetOption() override;
    bool SetFilterID(int32_t filterId) override;
    bool SetEventID(int32_t eventId) override;
    bool SetType(int32_t type) override;
};

class CCbDbTblNotifyRules
    : public CCbDbTblParentRows<CNotifyRulesDesc, CNotifyRule, CCbDbTblNotifyRules,
                                CNotifyRulesDesc::tOwnerID>,
      public CNotifyRulesTblGeneric,
      public CNotifyRulesColumns {
public:
    using D = CNotifyRulesDesc;

    int32_t GetFilterID() override;
    int32_t GetOwnerID() override;
    int32_t GetType() override;
    int32_t GetEmailTemplateID() override;
    int32_t GetOption() override;
    bool SetFilterID(int32_t filterId) override;
    bool SetOwnerID(int32_t ownerId) override;
    bool SetType(int32_t type) override;
    bool SetEmailTemplateID(int32_t templateId) override;
};

// Actions of both rule kinds, told apart by OwnrTblID.
class CCbDbTblRuleActions
    : public CCbDbTblParentRows<CRuleActionsDesc, CRuleAction, CCbDbTblRuleActions,
                                CRuleActionsDesc::tRuleRecID>,
      public CRuleActionsTblGeneric,
      public CRuleActionsColumns {
public:
    using D = CRuleActionsDesc;

    int32_t GetActionTarget() override;
    int32_t GetActionOptionULong() override;
    int32_t GetOwnerTableID() override;
    int32_t GetOwnerRuleID() override;
    const char* GetActionOptionStr(CNBString& target) override;
    bool SetActionOptionULong(int32_t value) override;
    bool SetActionOptionStr(const char* text) override;
};

class CCbDbTblEmailTemplate
    : public CCbDbTblRows<CEmailTemplateDesc, CEmailTemplate, CCbDbTblEmailTemplate>,
      public CEmailTemplateTblGeneric,
      public CEmailTemplateColumns {
public:
    using D = CEmailTemplateDesc;

    // The seven templates of a new project, under ids 1 to 7.
    void InsertDefaultRecords() override;
    // An existing row gets the template's subject and body only; a missing
    // one is appended under the id with its name and description, one
    // message for all, plain text and every group. Failures are logged.
    bool SetEmailTemplate(int32_t templateId, const CEmailTemplate& mail);

    const char* GetStrUserGroupsField(CNBString& target) override;
    bool SetStrUserGroups(const char* text) override;
};
