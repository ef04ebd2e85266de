#pragma once
// Notification rules: who gets mail when something happens to an issue. A
// project has one notification manager of its own (owner 0); every user has
// one more (owner = the user's record id) for his personal rules, carried in
// the user's wire form.
//
// Wire form of a rule: the filter-rule form, then int32 e-mail template id,
// byte own changes, byte only if assigned. Lists and the manager use the
// forms of their bases.
//
//     CNotifyRulesManager mine;
//     mine.SetOwnerId(userId);
//     auto rule = std::make_unique<CNotifyRule>();
//     rule->SetRuleType(kRuleTypeCreated);
//     rule->SetEmailTemplateId(templateId);
//     mine.AddRule(std::move(rule));

#include <cstdint>
#include <memory>

#include "common/l_array.h"
#include "model/rules/filter_rule.h"
#include "model/rules/rule_manager.h"

class CNotifyRule : public CFilterRule {
public:
    static constexpr int32_t kMinWireBytes = CFilterRule::kMinWireBytes + 4 + 1 + 1;

    CNotifyRule() = default;

    // The filter-rule Reset, and the mail members back to their defaults.
    void Reset() override;
    NB_RULE_MEMBERS_IO

    template <class Ar>
    bool Members(Ar& ar) {
        if (!CFilterRule::Members(ar)) {
            return false;
        }
        ar.Long(m_nEmailTemplateId);
        ar.Byte(m_bOwnChanges);
        ar.Byte(m_bOnlyIfAssigned);
        return true;
    }

    // 'DNOC' own changes off, 'EMTM' the template, 'OIAC' only if assigned;
    // other codes go to the filter rule.
    bool SetFieldFromImportCode(int32_t code, const char* text) override;
    // Own changes on and only if assigned off unless the items say otherwise.
    void ImportFromAttributeList(const CNBDropdownData& attributes, int32_t kind) override;

    int32_t GetEmailTemplateId() const { return m_nEmailTemplateId; }
    void SetEmailTemplateId(int32_t id) { m_nEmailTemplateId = id; }
    bool GetOwnChanges() const { return m_bOwnChanges; }
    void SetOwnChanges(bool on) { m_bOwnChanges = on; }
    bool GetOnlyIfAssigned() const { return m_bOnlyIfAssigned; }
    void SetOnlyIfAssigned(bool on) { m_bOnlyIfAssigned = on; }

protected:
    int32_t m_nEmailTemplateId = 0;
    // Mail also about changes the recipient made himself.
    bool m_bOwnChanges = true;
    // Mail only to recipients the issue is assigned to.
    bool m_bOnlyIfAssigned = false;
};

class CNotifyRuleList : public CFilterRuleList {
public:
    CNotifyRuleList() = default;
    CNotifyRuleList(int32_t ruleType, int32_t typeOption) : CFilterRuleList(ruleType, typeOption) {}

    CItemWithDBRecordId* CreateItem() const override { return new CNotifyRule; }
    int32_t GetMinItemWireBytes() const override { return CNotifyRule::kMinWireBytes; }

    CNotifyRule* GetNotifyRuleAt(ArrayIndexT index) const {
        return GetRecordAt<CNotifyRule>(index);
    }
    // Live rules whose template was oldId and is now newId.
    virtual int32_t ReplaceEmailTemplateID(int32_t oldId, int32_t newId);
};

class CNotifyRulesManager : public CFilterRulesManager {
public:
    CNotifyRulesManager() = default;

    std::unique_ptr<CFilterRuleList> CreateRuleList() const override;
    // The sum over every list; 0 without lists.
    virtual int32_t ReplaceEmailTemplateID(int32_t oldId, int32_t newId);
};

// The changes an issue went through, as the notification lists they select:
// one (rule type, type option) pair each, the option being the state entered
// for a state change and 0 otherwise.
class CActionOnDefList : public LArray {
public:
    struct Pair {
        int32_t nRuleType;
        int32_t nTypeOption;
    };

    CActionOnDefList() : LArray(sizeof(Pair)) {}

    bool Add(int32_t ruleType, int32_t typeOption) {
        Pair pair{ruleType, typeOption};
        return InsertItems(1, kArrayLastIndex, &pair, sizeof(pair)) != 0;
    }
    // False outside 1..count.
    bool GetPair(ArrayIndexT index, int32_t& ruleType, int32_t& typeOption) const {
        Pair pair{};
        if (!GetItem(index, &pair)) {
            return false;
        }
        ruleType = pair.nRuleType;
        typeOption = pair.nTypeOption;
        return true;
    }
};
