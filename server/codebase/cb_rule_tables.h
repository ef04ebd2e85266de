#pragma once
// The native rule and mail-template tables (server/tables/rule_tables.h),
// each a member list over its description. NTFYRULE rows are found by their
// owner and RULEACTN rows by their rule; EMAILTMP writes the default
// templates of a new project under fixed ids.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "server/codebase/cb_row_archive.h"
#include "server/tables/rule_tables.h"

// The columns both rule tables share, over either description. The order is
// read through the rule's setter, so a stored order that differs marks the
// rule modified.
template <class D, class Ar>
void FilterRuleColumns(Ar& ar, CFilterRule& r) {
    CNBString name(r.GetName());
    int32_t type = r.GetRuleType();
    int32_t option = r.GetTypeOption();
    int32_t filter = r.GetFilterId();
    int32_t order = r.GetOrder();
    bool disabled = r.IsDisabled();
    ar.Text(D::Name, name);
    ar.Long(D::RuleType, type);
    ar.Long(D::TypeOpt, option);
    ar.Long(D::FilterID, filter);
    ar.Long(D::Order, order);
    ar.Byte(D::Disabled, disabled);
    if constexpr (Ar::kReading) {
        r.SetName(name.GetText());
        r.SetRuleType(type);
        r.SetTypeOption(option);
        r.SetFilterId(filter);
        r.SetOrder(order);
        r.SetDisabled(disabled);
    }
}

class CCbDbTblAutoAssignRules
    : public CCbDbTblRows<CAutoAssignRulesDesc, CAutoAssignRule, CCbDbTblAutoAssignRules>,
      public CAutoAssignRulesTblGeneric {
public:
    using D = CAutoAssignRulesDesc;

    template <class Ar>
    static void Columns(Ar& ar, CAutoAssignRule& r) {
        FilterRuleColumns<D>(ar, r);
        int32_t event = r.GetEventId();
        ar.Long(D::EventID, event);
        if constexpr (Ar::kReading) {
            r.SetEventId(event);
        }
    }

    int32_t GetFilterID() override;
    int32_t GetEventID() override;
    int32_t GetType() override;
    int32_t GetOption() override;
    bool SetFilterID(int32_t filterId) override;
    bool SetEventID(int32_t eventId) override;
    bool SetType(int32_t type) override;
};

// The owner (a user's id, 0 for the project) comes from the write's context
// and is not read back into the rule.
class CCbDbTblNotifyRules
    : public CCbDbTblParentRows<CNotifyRulesDesc, CNotifyRule, CCbDbTblNotifyRules,
                                CNotifyRulesDesc::tOwnerID>,
      public CNotifyRulesTblGeneric {
public:
    using D = CNotifyRulesDesc;

    template <class Ar>
    static void Columns(Ar& ar, CNotifyRule& r) {
        FilterRuleColumns<D>(ar, r);
        int32_t owner = 0;
        int32_t mail = r.GetEmailTemplateId();
        bool ownChanges = r.GetOwnChanges();
        bool onlyIfAssigned = r.GetOnlyIfAssigned();
        ar.Long(D::OwnerID, ar.Context1(owner));
        ar.Long(D::EmailID, mail);
        ar.Byte(D::OwnChanges, ownChanges);
        ar.Byte(D::OnlyIfAsgn, onlyIfAssigned);
        if constexpr (Ar::kReading) {
            r.SetEmailTemplateId(mail);
            r.SetOwnChanges(ownChanges);
            r.SetOnlyIfAssigned(onlyIfAssigned);
        }
    }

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
      public CRuleActionsTblGeneric {
public:
    using D = CRuleActionsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CRuleAction& r) {
        int32_t ownerTable = r.GetOwnerTableId();
        int32_t ownerRule = r.GetOwnerRuleId();
        int32_t type = r.GetActionType();
        int32_t target = r.GetTarget();
        int32_t option = r.GetOption();
        CNBString text(r.GetOptionText());
        ar.Long(D::OwnrTblID, ownerTable);
        ar.Long(D::OwnrRuleID, ownerRule);
        ar.Long(D::ActType, type);
        ar.Long(D::ActTarget, target);
        ar.Long(D::ActOpULong, option);
        ar.Text(D::ActOpStr, text);
        if constexpr (Ar::kReading) {
            r.SetOwnerTableId(ownerTable);
            r.SetOwnerRuleId(ownerRule);
            r.SetActionType(type);
            r.SetTarget(target);
            r.SetOption(option);
            r.SetOptionText(text.GetText());
        }
    }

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
      public CEmailTemplateTblGeneric {
public:
    using D = CEmailTemplateDesc;

    // Groups: the ids in comma form; on read -1 is no group and an id held
    // already is not added twice.
    template <class Ar>
    static void Columns(Ar& ar, CEmailTemplate& r) {
        CNBString description(r.GetDescription());
        CNBString subject(r.GetSubject());
        CNBString body(r.GetBody());
        CNBString name(r.GetName());
        bool multiple = r.IsOneMessageForAll();
        bool html = r.IsSendAsHTML();
        bool allGroups = r.IsForAllGroups();
        CNBString groups;
        if constexpr (!Ar::kReading) {
            r.GetGroups().FormatCommaList(groups);
        }
        ar.Text(D::Desc, description);
        ar.Text(D::SUbject, subject);
        ar.Text(D::Template, body);
        ar.Text(D::Name, name);
        ar.Byte(D::Multiple, multiple);
        ar.Text(D::Groups, groups);
        ar.Byte(D::HTML, html);
        ar.Byte(D::AllowAll, allGroups);
        if constexpr (Ar::kReading) {
            r.SetDescription(description.GetText());
            r.SetSubject(subject.GetText());
            r.SetBody(body.GetText());
            r.SetName(name.GetText());
            r.SetOneMessageForAll(multiple);
            r.SetSendAsHTML(html);
            r.SetForAllGroups(allGroups);
            CAdvDynamicArray ids(4);
            ids.ParseCommaList(groups.GetText());
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                if (ids.GetValue(i) != -1) {
                    r.AddGroup(ids.GetValue(i));
                }
            }
        }
    }

    // The seven templates of a new project, under ids 1 to 7.
    void InsertDefaultRecords() override;
    // An existing row gets the template's subject and body only; a missing
    // one is appended under the id with its name and description, one
    // message for all, plain text and every group. Failures are logged.
    bool SetEmailTemplate(int32_t templateId, const CEmailTemplate& mail);

    const char* GetStrUserGroupsField(CNBString& target) override;
    bool SetStrUserGroups(const char* text) override;
};
