#pragma once
// The member lists of the rule and mail-template tables (rule_tables.h),
// walked by both back ends' row archives, and the default mail templates a
// new project gets.

#include <cstdint>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "serverbase/tables/rule_tables.h"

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

struct CAutoAssignRulesColumns {
    template <class Ar>
    static void Columns(Ar& ar, CAutoAssignRule& r) {
        using D = CAutoAssignRulesDesc;
        FilterRuleColumns<D>(ar, r);
        int32_t event = r.GetEventId();
        ar.Long(D::EventID, event);
        if constexpr (Ar::kReading) {
            r.SetEventId(event);
        }
    }
};

// The owner (a user's id, 0 for the project) comes from the write's context
// and is not read back into the rule.
struct CNotifyRulesColumns {
    template <class Ar>
    static void Columns(Ar& ar, CNotifyRule& r) {
        using D = CNotifyRulesDesc;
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
};

struct CRuleActionsColumns {
    template <class Ar>
    static void Columns(Ar& ar, CRuleAction& r) {
        using D = CRuleActionsDesc;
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
};

struct CEmailTemplateColumns {
    // Groups: the ids in comma form; on read -1 is no group and an id held
    // already is not added twice.
    template <class Ar>
    static void Columns(Ar& ar, CEmailTemplate& r) {
        using D = CEmailTemplateDesc;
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
};

struct CDefaultEmailTemplate {
    int32_t id;
    const char* name;
    const char* description;
    const char* subject;
    std::string body;  // every line ends with CR LF
};

// The seven templates of a new project, in the order they are written (ids
// 1, 2, 3, 4, 7, 5, 6).
std::vector<CDefaultEmailTemplate> GetDefaultEmailTemplates();

// Calls write(id, mail) for each default template in order, on one template
// whose name, description, subject and body are set each time; its flags and
// groups stay those of a new template.
template <class Write>
void WriteDefaultEmailTemplates(Write&& write) {
    // One message for all, plain text, every group: the default rows of
    // both back ends alike.
    CEmailTemplate mail;
    mail.SetOneMessageForAll(true);
    mail.SetSendAsHTML(false);
    mail.SetForAllGroups(true);
    for (const CDefaultEmailTemplate& d : GetDefaultEmailTemplates()) {
        mail.SetName(d.name);
        mail.SetDescription(d.description);
        mail.SetSubject(d.subject);
        mail.SetBody(d.body.c_str());
        write(d.id, mail);
    }
}
