#pragma once
// A project's rule and mail-template tables, as both back ends store them:
// AASGNRULE (auto-assignment rules), NTFYRULE (notification rules, keyed by
// their owner: a user's id, 0 for the project's own), RULEACTN (the actions
// of both rule kinds) and EMAILTMP (the notification mail templates), with
// their interfaces and managers.
//
// The two rule tables number their rules independently, so an action names
// its owner by table code and rule id; ReadOwnRuleActions gathers one rule's
// actions and passes over those of the other table's rule with the same id:
//
//     CNBString reason;
//     if (!ReadOwnRuleActions(actionsMgr, kRuleOwnerNotify, rule.GetRecordID(),
//                             rule.GetActions(), reason)) {
//         // reason: "unable to seek on rule actions table." and the like
//     }

#include <cstdint>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CRuleActionList;

struct CAutoAssignRulesDesc {
    static constexpr char kTableName[] = "AASGNRULE";
    enum Column {
        ProjectID,
        idRecord,
        Name,
        RuleType,
        TypeOpt,
        FilterID,
        Order,
        Disabled,
        EventID,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"Name", 'C', 100, 0},
        {"RuleType", 'N', 10, 0},  {"TypeOpt", 'N', 10, 0},  {"FilterID", 'N', 10, 0},
        {"Order", 'N', 10, 0},     {"Disabled", 'L', 1, 0},  {"EventID", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Order, "RuleOrder"}};
};

struct CNotifyRulesDesc {
    static constexpr char kTableName[] = "NTFYRULE";
    enum Column {
        ProjectID,
        idRecord,
        Name,
        OwnerID,
        RuleType,
        TypeOpt,
        FilterID,
        Order,
        Disabled,
        EmailID,
        OwnChanges,
        OnlyIfAsgn,
        kColumnCount
    };
    enum Tag { tRecordId, tOwnerID };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},  {"Name", 'C', 100, 0},
        {"OwnerID", 'N', 10, 0},   {"RuleType", 'N', 10, 0},  {"TypeOpt", 'N', 10, 0},
        {"FilterID", 'N', 10, 0},  {"Order", 'N', 10, 0},     {"Disabled", 'L', 1, 0},
        {"EmailID", 'N', 10, 0},   {"OwnChanges", 'L', 1, 0}, {"OnlyIfAsgn", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tOwnerID", "OwnerID", false}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Order, "NtfyOrder"}};
};

struct CRuleActionsDesc {
    static constexpr char kTableName[] = "RULEACTN";
    enum Column {
        ProjectID,
        idRecord,
        OwnrTblID,
        OwnrRuleID,
        ActType,
        ActTarget,
        ActOpULong,
        ActOpStr,
        kColumnCount
    };
    enum Tag { tRecordId, tRuleRecID };
    // OwnrTblID is 100 wide in the file format, not 10.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0}, {"OwnrTblID", 'N', 100, 0},
        {"OwnrRuleID", 'N', 10, 0}, {"ActType", 'N', 10, 0},  {"ActTarget", 'N', 10, 0},
        {"ActOpULong", 'N', 10, 0}, {"ActOpStr", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tRuleRecID", "OwnrRuleID", false}};
};

struct CEmailTemplateDesc {
    static constexpr char kTableName[] = "EMAILTMP";
    enum Column {
        ProjectID,
        idRecord,
        Desc,
        SUbject,
        Template,
        Name,
        Multiple,
        Groups,
        HTML,
        AllowAll,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"Desc", 'C', 255, 0},
        {"SUbject", 'C', 255, 0},  {"Template", 'M', 10, 0}, {"Name", 'C', 32, 0},
        {"Multiple", 'L', 1, 0},   {"Groups", 'M', 10, 0},   {"HTML", 'L', 1, 0},
        {"AllowAll", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "EmailDesc"},
                                                         {Groups, "MAILGROUPS"}};
};

// On the current AASGNRULE row.
class CAutoAssignRulesTblGeneric {
public:
    virtual ~CAutoAssignRulesTblGeneric() = default;
    virtual int32_t GetFilterID() = 0;
    virtual int32_t GetEventID() = 0;
    virtual int32_t GetType() = 0;
    virtual int32_t GetOption() = 0;
    virtual bool SetFilterID(int32_t filterId) = 0;
    virtual bool SetEventID(int32_t eventId) = 0;
    virtual bool SetType(int32_t type) = 0;
};

// On the current NTFYRULE row.
class CNotifyRulesTblGeneric {
public:
    virtual ~CNotifyRulesTblGeneric() = default;
    virtual int32_t GetFilterID() = 0;
    virtual int32_t GetOwnerID() = 0;
    virtual int32_t GetType() = 0;
    virtual int32_t GetEmailTemplateID() = 0;
    virtual int32_t GetOption() = 0;
    virtual bool SetFilterID(int32_t filterId) = 0;
    virtual bool SetOwnerID(int32_t ownerId) = 0;
    virtual bool SetType(int32_t type) = 0;
    virtual bool SetEmailTemplateID(int32_t templateId) = 0;
};

// On the current RULEACTN row.
class CRuleActionsTblGeneric {
public:
    virtual ~CRuleActionsTblGeneric() = default;
    virtual int32_t GetActionTarget() = 0;
    virtual int32_t GetActionOptionULong() = 0;
    virtual int32_t GetOwnerTableID() = 0;
    virtual int32_t GetOwnerRuleID() = 0;
    virtual const char* GetActionOptionStr(CNBString& target) = 0;
    virtual bool SetActionOptionULong(int32_t value) = 0;
    virtual bool SetActionOptionStr(const char* text) = 0;
};

// On the current EMAILTMP row: the group ids in comma form.
class CEmailTemplateTblGeneric {
public:
    virtual ~CEmailTemplateTblGeneric() = default;
    virtual const char* GetStrUserGroupsField(CNBString& target) = 0;
    virtual bool SetStrUserGroups(const char* text) = 0;
};

// Without a table: record and user ids -1, other numbers 0.
class CAutoAssignRulesTblMgr : public CTypedTblMgr<CAutoAssignRulesTblGeneric> {
public:
    using T = CAutoAssignRulesTblGeneric;
    int32_t GetFilterID() {
        return ForwardTyped("CAutoAssignRulesTblMgr::GetFilterID", int32_t{-1}, &T::GetFilterID);
    }
    int32_t GetEventID() {
        return ForwardTyped("CAutoAssignRulesTblMgr::GetEventID", int32_t{-1}, &T::GetEventID);
    }
    int32_t GetType() {
        return ForwardTyped("CAutoAssignRulesTblMgr::GetType", int32_t{0}, &T::GetType);
    }
    int32_t GetOption() {
        return ForwardTyped("CAutoAssignRulesTblMgr::GetOption", int32_t{0}, &T::GetOption);
    }
    bool SetFilterID(int32_t filterId) {
        return ForwardTyped("CAutoAssignRulesTblMgr::SetFilterID", false, &T::SetFilterID,
                            filterId);
    }
    bool SetEventID(int32_t eventId) {
        return ForwardTyped("CAutoAssignRulesTblMgr::SetEventID", false, &T::SetEventID, eventId);
    }
    bool SetType(int32_t type) {
        return ForwardTyped("CAutoAssignRulesTblMgr::SetType", false, &T::SetType, type);
    }
};

class CNotifyRulesTblMgr : public CTypedTblMgr<CNotifyRulesTblGeneric> {
public:
    using T = CNotifyRulesTblGeneric;
    int32_t GetFilterID() {
        return ForwardTyped("CNotifyRulesTblMgr::GetFilterID", int32_t{-1}, &T::GetFilterID);
    }
    int32_t GetOwnerID() {
        return ForwardTyped("CNotifyRulesTblMgr::GetOwnerID", int32_t{-1}, &T::GetOwnerID);
    }
    int32_t GetType() {
        return ForwardTyped("CNotifyRulesTblMgr::GetType", int32_t{0}, &T::GetType);
    }
    int32_t GetEmailTemplateID() {
        return ForwardTyped("CNotifyRulesTblMgr::GetEmailTemplateID", int32_t{-1},
                            &T::GetEmailTemplateID);
    }
    int32_t GetOption() {
        return ForwardTyped("CNotifyRulesTblMgr::GetOption", int32_t{0}, &T::GetOption);
    }
    bool SetFilterID(int32_t filterId) {
        return ForwardTyped("CNotifyRulesTblMgr::SetFilterID", false, &T::SetFilterID, filterId);
    }
    bool SetOwnerID(int32_t ownerId) {
        return ForwardTyped("CNotifyRulesTblMgr::SetOwnerID", false, &T::SetOwnerID, ownerId);
    }
    bool SetType(int32_t type) {
        return ForwardTyped("CNotifyRulesTblMgr::SetType", false, &T::SetType, type);
    }
    bool SetEmailTemplateID(int32_t templateId) {
        return ForwardTyped("CNotifyRulesTblMgr::SetEmailTemplateID", false, &T::SetEmailTemplateID,
                            templateId);
    }
};

class CRuleActionsTblMgr : public CTypedTblMgr<CRuleActionsTblGeneric> {
public:
    using T = CRuleActionsTblGeneric;
    int32_t GetActionTarget() {
        return ForwardTyped("CRuleActionsTblMgr::GetActionTarget", int32_t{0}, &T::GetActionTarget);
    }
    int32_t GetActionOptionULong() {
        return ForwardTyped("CRuleActionsTblMgr::GetActionOptionULong", int32_t{0},
                            &T::GetActionOptionULong);
    }
    int32_t GetOwnerTableID() {
        return ForwardTyped("CRuleActionsTblMgr::GetOwnerTableID", int32_t{0}, &T::GetOwnerTableID);
    }
    int32_t GetOwnerRuleID() {
        return ForwardTyped("CRuleActionsTblMgr::GetOwnerRuleID", int32_t{-1}, &T::GetOwnerRuleID);
    }
    const char* GetActionOptionStr(CNBString& target) {
        return ForwardTyped("CRuleActionsTblMgr::GetActionOptionStr", static_cast<const char*>(""),
                            &T::GetActionOptionStr, target);
    }
    bool SetActionOptionULong(int32_t value) {
        return ForwardTyped("CRuleActionsTblMgr::SetActionOptionULong", false,
                            &T::SetActionOptionULong, value);
    }
    bool SetActionOptionStr(const char* text) {
        return ForwardTyped("CRuleActionsTblMgr::SetActionOptionStr", false, &T::SetActionOptionStr,
                            text);
    }
};

class CEmailTemplateTblMgr : public CTypedTblMgr<CEmailTemplateTblGeneric> {
public:
    using T = CEmailTemplateTblGeneric;
    const char* GetStrUserGroupsField(CNBString& target) {
        return ForwardTyped("CEmailTemplateTblMgr::GetStrUserGroupsField",
                            static_cast<const char*>(""), &T::GetStrUserGroupsField, target);
    }
    bool SetStrUserGroups(const char* text) {
        return ForwardTyped("CEmailTemplateTblMgr::SetStrUserGroups", false, &T::SetStrUserGroups,
                            text);
    }
};

// Appends to actions every live RULEACTN row of the rule whose owner code is
// ownerKind (kRuleOwnerNotify or kRuleOwnerAutoAssign); rows of the other
// table's rule with the same id are passed over. A listed-users action gets
// its user ids back from its option text. On failure reason says why and
// the actions read so far stay in the list.
bool ReadOwnRuleActions(CRuleActionsTblMgr& actions, int32_t ownerKind, int32_t ruleId,
                        CRuleActionList& list, CNBString& reason);
