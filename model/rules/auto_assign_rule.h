#pragma once
// Auto-assignment rules: to whom an issue is assigned when it enters a state.
// The project has one manager of them (owner 0) with one list per state,
// keyed (1, state id). Each list also holds a default rule (order 0) that
// decides when none of its rules does.
//
// Wire forms: a rule is the filter-rule form, then int32 event id (the
// assignment event recorded). A list is the filter-rule list form, then its
// default rule in the rule form; the default rule is read also after the
// rule count -1. The manager uses the form of its base.
//
//     CAutoAssignRulesManager rules;
//     auto rule = std::make_unique<CAutoAssignRule>();
//     rule->SetTypeOption(stateId);
//     rule->SetOrder(0);
//     rules.AddRule(std::move(rule));   // becomes the list's default rule

#include <cstdint>
#include <memory>

#include "model/rules/filter_rule.h"
#include "model/rules/rule_manager.h"

// The action type of an auto-assignment rule's assign action.
inline constexpr int32_t kAssignActionType = 1;

class CAutoAssignRule : public CFilterRule {
public:
    static constexpr int32_t kMinWireBytes = CFilterRule::kMinWireBytes + 4;

    // Rule type 1, state entered; the type option is the caller's state.
    CAutoAssignRule() { m_nRuleType = kRuleTypeStateChange; }

    // The filter-rule Reset, and no event.
    void Reset() override;
    NB_RULE_MEMBERS_IO

    template <class Ar>
    bool Members(Ar& ar) {
        if (!CFilterRule::Members(ar)) {
            return false;
        }
        ar.Long(m_nEventId);
        return true;
    }

    // 'ASEV' the event id; other codes go to the filter rule.
    bool SetFieldFromImportCode(int32_t code, const char* text) override;
    void ImportFromAttributeList(const CNBDropdownData& attributes, int32_t kind) override;
    // Also the rule's own event id; true when anything changed.
    bool ReplaceEventID(int32_t oldId, int32_t newId) override;

    int32_t GetEventId() const { return m_nEventId; }
    void SetEventId(int32_t id) { m_nEventId = id; }

protected:
    int32_t m_nEventId = 0;
};

class CAutoAssignRuleList : public CFilterRuleList {
public:
    CAutoAssignRuleList() = default;
    CAutoAssignRuleList(int32_t ruleType, int32_t typeOption)
        : CFilterRuleList(ruleType, typeOption) {}

    CItemWithDBRecordId* CreateItem() const override { return new CAutoAssignRule; }
    int32_t GetMinItemWireBytes() const override { return CAutoAssignRule::kMinWireBytes; }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // After the count -1 (absent rules) the default rule is still read and
    // answers; after a refused count nothing more is read.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // The rules' own operations, and the default rule's.
    int32_t ReplaceFilterID(int32_t oldId, int32_t newId) override;
    int32_t ReplaceEventID(int32_t oldId, int32_t newId) override;
    int32_t RemoveUserFromActions(int32_t userId) override;

    CAutoAssignRule* GetAutoAssignRuleAt(ArrayIndexT index) const {
        return GetRecordAt<CAutoAssignRule>(index);
    }
    // Appended at the end; the list takes it over. False, and nothing taken,
    // for null.
    bool AppendRule(std::unique_ptr<CAutoAssignRule> rule);

    CAutoAssignRule& GetDefaultRule() { return m_defaultRule; }
    const CAutoAssignRule& GetDefaultRule() const { return m_defaultRule; }
    // The default rule takes the list's key and gets its "make unassigned"
    // action unless it has one. Running it again changes nothing.
    void InitDefaultRule();

private:
    CAutoAssignRule m_defaultRule;
};

class CAutoAssignRulesManager : public CFilterRulesManager {
public:
    CAutoAssignRulesManager() = default;

    std::unique_ptr<CFilterRuleList> CreateRuleList() const override;
    // A rule of order 0 is copied into its list's default rule (record id
    // included) and deleted here; any other is appended to its list. The list
    // is found or made first either way. False for null.
    bool AddRule(std::unique_ptr<CFilterRule> rule) override;

    CAutoAssignRuleList* FindAutoAssignRuleList(int32_t ruleType, int32_t typeOption) const;
};
