#pragma once
// Editing a project's rule managers: the desktop client fetches a whole
// notification (243, 244) or auto-assignment manager (257, 258) with its
// lock and sends it back; the web gateway edits one page at a time through
// the session's rule-manager editing object (249 to 255): the rule-set page
// (250), the page of one rule list (251) and the page of one rule (254).
//
//     CNBReqWebDispFilterRuleResp page(request);     // header of the request
//     page.SetKind(kRuleSetNotify);
//     page.LendRule(editObject.GetEditedRuleObject());
//
// A web request names its manager by (owner id, rule-set kind) and its list
// by (rule type, type option).

#include <cstdint>
#include <memory>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "messages/session/session_messages.h"
#include "messages/web/web_page_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/filter_rule.h"
#include "model/rules/notify_rule.h"

enum : int16_t {
    kMsgTypeGetNotifyRulesManagerForEdit = 243,
    kMsgTypeEndEditOfNotifyRulesManager = 244,
    kMsgTypeWebBeginEditFilterRulesManager = 249,
    kMsgTypeWebDispEditFilterRulesManager = 250,
    kMsgTypeWebDispSetupFilterRuleListPage = 251,
    kMsgTypeWebEndEditFilterRulesManager = 252,
    kMsgTypeWebHandleSetupRuleSetCmd = 253,
    kMsgTypeWebDispFilterRule = 254,
    kMsgTypeWebEndFilterRuleEdit = 255,
    kMsgTypeEditAutoAssignRulesManager = 257,
    kMsgTypeSaveCancelAutoAssignRulesManager = 258,
};

// The record locks of the two managers (the same codes as their action
// owner tables).
inline constexpr int32_t kLockTypeNotifyRules = kRuleOwnerNotify;
inline constexpr int32_t kLockTypeAutoAssignRules = kRuleOwnerAutoAssign;

// Rule-set kinds of the web messages.
enum : int32_t {
    kRuleSetAutoAssign = 1,
    kRuleSetNotify = 2,
    // The notification rules of the user or customer the session edits.
    kRuleSetUserNotify = 3,
    kRuleSetCustomerNotify = 4,
};

// Edit modes of the web pages.
enum : int32_t {
    kRuleEditModeChange = 1,
    kRuleEditModeView = 2,
};

// The buttons of the rule-list page (253).
enum : int32_t {
    kRuleListCmdAdd = 1,
    kRuleListCmdOpen = 2,
    kRuleListCmdDelete = 3,
    kRuleListCmdToggleActive = 4,
    kRuleListCmdMoveUp = 5,
    kRuleListCmdMoveDown = 6,
    kRuleListCmdOk = 7,
    kRuleListCmdCancel = 8,
};

// The rule class of a rule-set kind: 1 auto-assignment, 2 to 4
// notification, any other a plain filter rule.
std::unique_ptr<CFilterRule> NBMakeRuleOfKind(int32_t kind);

// The five choice lists of an auto-assignment list page (251).
enum : int32_t {
    kRuleListEvents = 0,
    kRuleListFilters = 1,
    kRuleListUsers = 2,
    kRuleListCustomers = 3,
    kRuleListLastUserChoices = 4,
    kRuleListChoiceCount = 5,
};

// ---- types 243, 244, 257, 258 -----------------------------------------------

// A copy of a manager for the desktop client, or the other session's lock.
// The response owns both, whether made by the server or read.
template <class Manager>
class CNBRulesManagerCopyResp : public CNBRequestResponse {
public:
    bool Init() override {
        m_manager.Reset();
        m_lock.Reset();
        return true;
    }
    NB_MESSAGE_IO

    const Manager* GetManager() const { return m_manager.Get(); }
    void SetManager(std::unique_ptr<Manager> manager) { m_manager.Own(std::move(manager)); }
    std::unique_ptr<Manager> ReleaseManager() { return m_manager.Release(); }
    const CRecordLock* GetLock() const { return m_lock.Get(); }
    void SetLock(std::unique_ptr<CRecordLock> lock) { m_lock.Own(std::move(lock)); }
    std::unique_ptr<CRecordLock> ReleaseLock() { return m_lock.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_manager);
        ar.Optional(m_lock);
    }

protected:
    explicit CNBRulesManagerCopyResp(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBRulesManagerCopyResp(const CNBRequest& request) : CNBRequestResponse(request) {}

private:
    NBHeld<Manager> m_manager;
    NBHeld<CRecordLock> m_lock;
};

// Save or drop an edited manager; the request owns the one it carries.
template <class Manager>
class CNBRulesManagerSaveRequest : public CNBRequest {
public:
    bool Init() override {
        m_bSave = false;
        m_manager.Reset();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    bool GetSave() const { return m_bSave; }
    void SetSave(bool save) { m_bSave = save; }
    const Manager* GetManager() const { return m_manager.Get(); }
    void SetManager(std::unique_ptr<Manager> manager) { m_manager.Own(std::move(manager)); }
    // The caller keeps the manager.
    void LendManager(const Manager* manager) { m_manager.Lend(manager); }
    std::unique_ptr<Manager> ReleaseManager() { return m_manager.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bSave);
        ar.Optional(m_manager);
    }

protected:
    explicit CNBRulesManagerSaveRequest(int16_t type) : CNBRequest(type) {}

private:
    bool m_bSave = false;
    NBHeld<Manager> m_manager;
};

// The owner id is the record id locked under 'ntfy'; 0 the project's rules.
class CNBReqGetNotifyRulesManagerForEdit
    : public CNBRequestWithLong<kMsgTypeGetNotifyRulesManagerForEdit> {
public:
    CNBReqGetNotifyRulesManagerForEdit() { m_nValue = -1; }
    bool Init() override {
        m_nValue = -1;
        return true;
    }

    int32_t GetOwnerId() const { return m_nValue; }
    void SetOwnerId(int32_t id) { m_nValue = id; }
};

class CNBReqGetNotifyRulesManagerForEditResp : public CNBRulesManagerCopyResp<CNotifyRulesManager> {
public:
    CNBReqGetNotifyRulesManagerForEditResp()
        : CNBRulesManagerCopyResp(kMsgTypeGetNotifyRulesManagerForEdit) {}
    explicit CNBReqGetNotifyRulesManagerForEditResp(const CNBRequest& request)
        : CNBRulesManagerCopyResp(request) {}
};

// Answered with a plain response.
class CNBReqEndEditOfNotifyRulesManager : public CNBRulesManagerSaveRequest<CNotifyRulesManager> {
public:
    CNBReqEndEditOfNotifyRulesManager()
        : CNBRulesManagerSaveRequest(kMsgTypeEndEditOfNotifyRulesManager) {}

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRulesManagerSaveRequest::Members(ar);
        ar.Long(m_nOwnerId);
    }

private:
    int32_t m_nOwnerId = -1;
};

// For editing takes the lock 'aass' (record id 0) before the copy is made.
class CNBReqEditAutoAssignRulesManager
    : public CNBRequestWithFlag<kMsgTypeEditAutoAssignRulesManager> {
public:
    bool GetForEditing() const { return m_bFlag; }
    void SetForEditing(bool on) { m_bFlag = on; }
};

class CNBReqEditAutoAssignRulesManagerResp
    : public CNBRulesManagerCopyResp<CAutoAssignRulesManager> {
public:
    CNBReqEditAutoAssignRulesManagerResp()
        : CNBRulesManagerCopyResp(kMsgTypeEditAutoAssignRulesManager) {}
    explicit CNBReqEditAutoAssignRulesManagerResp(const CNBRequest& request)
        : CNBRulesManagerCopyResp(request) {}
};

// Answered with a plain response.
class CNBReqSaveCancelAutoAssignRulesManager
    : public CNBRulesManagerSaveRequest<CAutoAssignRulesManager> {
public:
    CNBReqSaveCancelAutoAssignRulesManager()
        : CNBRulesManagerSaveRequest(kMsgTypeSaveCancelAutoAssignRulesManager) {}
};

// ---- web requests -----------------------------------------------------------

// Owner id and rule-set kind: begin editing (249, only kinds 1 and 2).
class CNBReqWebBeginEditFilterRulesManager : public CNBRequestTwoNumbers {
public:
    CNBReqWebBeginEditFilterRulesManager()
        : CNBRequestTwoNumbers(kMsgTypeWebBeginEditFilterRulesManager) {}

    int32_t GetOwnerId() const { return m_nFirst; }
    void SetOwnerId(int32_t id) { m_nFirst = id; }
    int32_t GetKind() const { return m_nSecond; }
    void SetKind(int32_t kind) { m_nSecond = kind; }
};

// The manager (owner id, rule-set kind) and the list (rule type, type
// option) that a list page request works on.
class CNBRuleListRequest : public CNBRequest {
public:
    bool IsValid() override { return true; }

    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetRuleType() const { return m_nRuleType; }
    int32_t GetTypeOption() const { return m_nTypeOption; }
    void SetListKey(int32_t ruleType, int32_t typeOption) {
        m_nRuleType = ruleType;
        m_nTypeOption = typeOption;
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nOwnerId);
        ar.Long(m_nKind);
        ar.Long(m_nRuleType);
        ar.Long(m_nTypeOption);
    }

protected:
    explicit CNBRuleListRequest(int16_t type, int32_t ownerId = 0)
        : CNBRequest(type), m_nOwnerId(ownerId) {}
    void ResetListMembers(int32_t ownerId) {
        m_nOwnerId = ownerId;
        m_nKind = 0;
        m_nRuleType = 0;
        m_nTypeOption = 0;
    }

    int32_t m_nOwnerId;
    int32_t m_nKind = 0;
    int32_t m_nRuleType = 0;
    int32_t m_nTypeOption = 0;
};

// Open the page of one rule list; the selected entry is the item id of the
// list on the rule-set page, which selects it again.
class CNBReqWebDispSetupFilterRuleListPage : public CNBRuleListRequest {
public:
    CNBReqWebDispSetupFilterRuleListPage()
        : CNBRuleListRequest(kMsgTypeWebDispSetupFilterRuleListPage) {}

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetSelectedEntry() const { return m_nSelectedEntry; }
    void SetSelectedEntry(int32_t entry) { m_nSelectedEntry = entry; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRuleListRequest::Members(ar);
        ar.Long(m_nSelectedEntry);
    }

private:
    int32_t m_nSelectedEntry = 0;
};

// Save (or drop) the manager the editing object holds, then unlock.
class CNBReqWebEndEditFilterRulesManager : public CNBRequest {
public:
    CNBReqWebEndEditFilterRulesManager() : CNBRequest(kMsgTypeWebEndEditFilterRulesManager) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    bool GetSave() const { return m_bSave; }
    void SetSave(bool save) { m_bSave = save; }
    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bSave);
        ar.Long(m_nOwnerId);
        ar.Long(m_nKind);
    }

private:
    bool m_bSave = false;
    int32_t m_nOwnerId = 0;
    int32_t m_nKind = 0;
};

// A button of the list page on the rule at a 1-based place; for kind 1 the
// values of the list's default rule are applied before the command runs.
class CNBReqWebHandleSetupRuleSetCmd : public CNBRuleListRequest {
public:
    CNBReqWebHandleSetupRuleSetCmd() : CNBRuleListRequest(kMsgTypeWebHandleSetupRuleSetCmd, -1) {}

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetRule() const { return m_nRule; }
    void SetRule(int32_t place) { m_nRule = place; }
    int32_t GetCommand() const { return m_nCommand; }
    void SetCommand(int32_t command) { m_nCommand = command; }
    CNBDropdownData& GetValues() { return m_values; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRuleListRequest::Members(ar);
        ar.Long(m_nRule);
        ar.Long(m_nCommand);
        NBFreshList(ar, m_values);
    }

private:
    int32_t m_nRule = 0;
    int32_t m_nCommand = 0;
    CNBDropdownData m_values;
};

// OK (save) or Cancel of the rule page; the values are applied on save.
class CNBReqWebEndFilterRuleEdit : public CNBRequest {
public:
    CNBReqWebEndFilterRuleEdit() : CNBRequest(kMsgTypeWebEndFilterRuleEdit) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetRuleType() const { return m_nRuleType; }
    int32_t GetTypeOption() const { return m_nTypeOption; }
    void SetListKey(int32_t ruleType, int32_t typeOption) {
        m_nRuleType = ruleType;
        m_nTypeOption = typeOption;
    }
    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetPlace() const { return m_nPlace; }
    void SetPlace(int32_t place) { m_nPlace = place; }
    bool GetSave() const { return m_bSave; }
    void SetSave(bool save) { m_bSave = save; }
    CNBDropdownData& GetValues() { return m_values; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRuleType);
        ar.Long(m_nTypeOption);
        ar.Long(m_nOwnerId);
        ar.Long(m_nKind);
        ar.Long(m_nPlace);
        ar.Byte(m_bSave);
        NBFreshList(ar, m_values);
    }

private:
    int32_t m_nRuleType = 0;
    int32_t m_nTypeOption = 0;
    int32_t m_nOwnerId = 0;
    int32_t m_nKind = 0;
    int32_t m_nPlace = 0;
    bool m_bSave = false;
    CNBDropdownData m_values;
};

// ---- web pages --------------------------------------------------------------

// The rule-set page: the manager's rule lists as the lookup offers them for
// the kind, the one last shown selected.
class CNBReqWebDispEditFilterRulesManagerResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {kMsgTypeWebDispEditFilterRulesManager,
                                           kMsgTypeWebBeginEditFilterRulesManager,
                                           kMsgTypeWebHandleSetupRuleSetCmd};

    CNBReqWebDispEditFilterRulesManagerResp()
        : CNBWebPageResponse(kMsgTypeWebDispEditFilterRulesManager, kAnswers) {}
    explicit CNBReqWebDispEditFilterRulesManagerResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebDispEditFilterRulesManager, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CNBDropdownData& GetRuleLists() { return m_ruleLists; }
    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBFreshList(ar, m_ruleLists);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
    }

private:
    CNBDropdownData m_ruleLists;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
};

// The page of one rule list. Auto-assignment lists add their default rule
// (the list's own, lent by the server; a read page owns its copy) and five
// choice lists, which stay empty for notification lists.
class CNBReqWebDispSetupFilterRuleListPageResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {kMsgTypeWebDispSetupFilterRuleListPage,
                                           kMsgTypeWebHandleSetupRuleSetCmd,
                                           kMsgTypeWebEndFilterRuleEdit};

    CNBReqWebDispSetupFilterRuleListPageResp()
        : CNBWebPageResponse(kMsgTypeWebDispSetupFilterRuleListPage, kAnswers) {}
    explicit CNBReqWebDispSetupFilterRuleListPageResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebDispSetupFilterRuleListPage, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CNBDropdownData& GetRules() { return m_rules; }
    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    CNBString& GetTitle() { return m_strTitle; }
    bool GetSomeRuleInvalid() const { return m_bSomeRuleInvalid; }
    void SetSomeRuleInvalid(bool invalid) { m_bSomeRuleInvalid = invalid; }
    const CAutoAssignRule* GetDefaultRule() const { return m_defaultRule.Get(); }
    void LendDefaultRule(const CAutoAssignRule* rule) { m_defaultRule.Lend(rule); }
    void SetDefaultRule(std::unique_ptr<CAutoAssignRule> rule) {
        m_defaultRule.Own(std::move(rule));
    }
    // kRuleListEvents ... kRuleListLastUserChoices.
    CNBDropdownData& GetChoices(int32_t which) { return m_choices[which]; }
    int32_t GetEditMode() const { return m_nEditMode; }
    void SetEditMode(int32_t mode) { m_nEditMode = mode; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        NBFreshList(ar, m_rules);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        ar.Text(m_strTitle);
        ar.Byte(m_bSomeRuleInvalid);
        ar.Optional(m_defaultRule);
        for (CNBDropdownData& choices : m_choices) {
            NBFreshList(ar, choices);
        }
        ar.Long(m_nEditMode);
    }

private:
    CNBDropdownData m_rules;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    CNBString m_strTitle;
    bool m_bSomeRuleInvalid = false;
    NBHeld<CAutoAssignRule> m_defaultRule;
    CNBDropdownData m_choices[kRuleListChoiceCount];
    int32_t m_nEditMode = kRuleEditModeView;
};

// The page of one rule. The server's page refers to the rule the editing
// object holds; a read page owns the rule it made by the kind.
class CNBReqWebDispFilterRuleResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {kMsgTypeWebDispFilterRule,
                                           kMsgTypeWebHandleSetupRuleSetCmd};

    CNBReqWebDispFilterRuleResp() : CNBWebPageResponse(kMsgTypeWebDispFilterRule, kAnswers) {}
    explicit CNBReqWebDispFilterRuleResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebDispFilterRule, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    // Mail templates (notification rules) or workflow events (auto-assignment).
    CNBDropdownData& GetTemplatesOrEvents() { return m_templatesOrEvents; }
    const CFilterRule* GetRule() const { return m_rule.Get(); }
    void LendRule(const CFilterRule* rule) { m_rule.Lend(rule); }
    void SetRule(std::unique_ptr<CFilterRule> rule) { m_rule.Own(std::move(rule)); }
    std::unique_ptr<CFilterRule> ReleaseRule() { return m_rule.Release(); }
    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    // 0 for a new rule.
    int32_t GetPlace() const { return m_nPlace; }
    void SetPlace(int32_t place) { m_nPlace = place; }
    CNBDropdownData& GetFilters() { return m_filters; }
    CNBDropdownData& GetLastUserChoices() { return m_lastUserChoices; }
    CNBDropdownData& GetUsers() { return m_users; }
    CNBDropdownData& GetCustomers() { return m_customers; }
    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Kind(m_nKind, {kRuleSetAutoAssign, kRuleSetNotify, kRuleSetUserNotify,
                          kRuleSetCustomerNotify, 0});
        NBFreshList(ar, m_templatesOrEvents);
        if (ar.Presence(m_rule)) {
            ar.Chosen(m_rule, [this] { return NBMakeRuleOfKind(m_nKind); });
        }
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        ar.Long(m_nPlace);
        NBFreshList(ar, m_filters);
        NBFreshList(ar, m_lastUserChoices);
        NBFreshList(ar, m_users);
        NBFreshList(ar, m_customers);
        ar.Long(m_nOwnerId);
    }

private:
    int32_t m_nKind = 0;
    CNBDropdownData m_templatesOrEvents;
    NBHeld<CFilterRule> m_rule;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    int32_t m_nPlace = 0;
    CNBDropdownData m_filters;
    CNBDropdownData m_lastUserChoices;
    CNBDropdownData m_users;
    CNBDropdownData m_customers;
    int32_t m_nOwnerId = 0;
};
