#pragma once
// The relational rule and mail-template tables (serverbase/tables/rule_tables.h)
// over the member lists of serverbase/tables/rule_columns.h. NTFYRULE rows are
// found by OwnerID and RULEACTN rows by OwnrRuleID; EMAILTMP writes the
// default templates of a new project under fixed ids.

#include <cstdint>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/rule_columns.h"

class CQtDbTblAutoAssignRules
    : public CQtDbTblRows<CAutoAssignRulesDesc, CAutoAssignRule, CQtDbTblAutoAssignRules>,
      public CAutoAssignRulesTblGeneric,
      public CAutoAssignRulesColumns {
public:
    using D = CAutoAssignRulesDesc;
    static constexpr char kClassName[] = "CQtDbTblAutoAssignRules";

    int32_t GetFilterID() override;
    int32_t GetEventID() override;
    int32_t GetType() override;
    int32_t GetOption() override;
    bool SetFilterID(int32_t filterId) override;
    bool SetEventID(int32_t eventId) override;
    bool SetType(int32_t type) override;
};

// Every write sets the owner again: the write's context (a user's id, 0 for
// the project's own rules).
class CQtDbTblNotifyRules
    : public CQtDbTblParentRows<CNotifyRulesDesc, CNotifyRule, CQtDbTblNotifyRules,
                                CNotifyRulesDesc::OwnerID>,
      public CNotifyRulesTblGeneric,
      public CNotifyRulesColumns {
public:
    using D = CNotifyRulesDesc;
    static constexpr char kClassName[] = "CQtDbTblNotifyRules";

    using CQtDbTblParentRows::ReadEachField;
    // The row read, then the row's owner into ownerId.
    bool ReadEachField(CItemWithDBRecordId* record, int32_t& ownerId);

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
class CQtDbTblRuleActions
    : public CQtDbTblParentRows<CRuleActionsDesc, CRuleAction, CQtDbTblRuleActions,
                                CRuleActionsDesc::OwnrRuleID>,
      public CRuleActionsTblGeneric,
      public CRuleActionsColumns {
public:
    using D = CRuleActionsDesc;
    static constexpr char kClassName[] = "CQtDbTblRuleActions";

    int32_t GetActionTarget() override;
    int32_t GetActionOptionULong() override;
    int32_t GetOwnerTableID() override;
    int32_t GetOwnerRuleID() override;
    // Off a row target keeps its text.
    const char* GetActionOptionStr(CNBString& target) override;
    bool SetActionOptionULong(int32_t value) override;
    bool SetActionOptionStr(const char* text) override;
};

class CQtDbTblEmailTemplate
    : public CQtDbTblRows<CEmailTemplateDesc, CEmailTemplate, CQtDbTblEmailTemplate>,
      public CEmailTemplateTblGeneric,
      public CEmailTemplateColumns {
public:
    using D = CEmailTemplateDesc;
    static constexpr char kClassName[] = "CQtDbTblEmailTemplate";

    // The seven default templates, each written whole under its id over
    // whatever row holds it; failures leave that template missing.
    void InsertDefaultRecords() override;
    // The template under a fixed id: the row updated when it exists, else
    // inserted with that id.
    bool WriteRecordWithID(int32_t recordId, CEmailTemplate& mail);

    // Off a row target keeps its text.
    const char* GetStrUserGroupsField(CNBString& target) override;
    bool SetStrUserGroups(const char* text) override;
};
