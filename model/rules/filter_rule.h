#pragma once
// Filter rules: a named, ordered record that names a trigger (rule type and
// type option), the filter an issue must pass and the actions to take (whom
// to assign the issue to, or whom to send mail to). Rules of one trigger are
// kept in one ordered CFilterRuleList; the lists of one owner in a rule
// manager (rule_manager.h). Notification and auto-assignment rules derive
// from CFilterRule and append their members behind its wire form.
//
// The filter id of a rule:
//   kRuleFilterEveryIssue (0)  no filter chosen: the rule applies to every
//                              issue. A built or Reset rule starts here, so a
//                              rule the user left without a filter (and the
//                              default rule of an auto-assignment list) fires.
//   kRuleFilterNoIssue (-1)    the rule applies to no issue: the mark a deleted
//                              filter leaves in the rules that used it.
//   any other id               the stored filter decides.
//
// A subclass adds its members like this:
//
//     template <class Ar> bool Members(Ar& ar) {
//         if (!CFilterRule::Members(ar)) return false;
//         ar.Long(m_nEventId);
//         return true;
//     }
//     NB_RULE_MEMBERS_IO

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"

class CNBDropdownData;
class CNBStringList;

// Owner tables of rule actions.
inline constexpr int32_t kRuleOwnerNotify = NBKindCode("ntfy");
inline constexpr int32_t kRuleOwnerAutoAssign = NBKindCode("aass");

inline constexpr int32_t kRuleFilterEveryIssue = 0;
inline constexpr int32_t kRuleFilterNoIssue = -1;

// Whom an action names.
enum : int32_t {
    kRuleTargetNobody = 1,         // the issue is made unassigned
    kRuleTargetEnteredBy = 2,      // the user who entered the issue
    kRuleTargetFoundBy = 3,        // option 1 the first, 2 the last, 3 every found-by user
    kRuleTargetEventUsers = 4,     // option: the event definition id (-1: deleted)
    kRuleTargetListedUsers = 5,    // the user ids (and the option text)
    kRuleTargetRulesOwner = 6,     // the owner of the rules
    kRuleTargetAssignedUsers = 7,  // the users of the last assignment event
};

// The triggers.
enum : int32_t {
    kRuleTypeStateChange = 1,  // type option: the state entered
    kRuleTypeCreated = 2,
    kRuleTypeMerged = 3,
    kRuleTypeNumbered = 4,
    kRuleTypeRenumbered = 5,
    kRuleTypeChanged = 6,
    kRuleTypeEventChanged = 7,
    kRuleTypeAssigned = 8,  // type option: the user
};

inline constexpr int32_t kRuleNameMaxLength = 100;
// The member write and read of a rule class whose Members() answers false
// when a read must stop (a rule's action list could not be read).
template <class T>
bool NBWriteRuleMembers(const T& rule, CNBReqBuffer& buffer) {
    CNBArchiveWriter writer(buffer);
    return const_cast<T&>(rule).Members(writer) && writer.Ok();
}
template <class T>
bool NBReadRuleMembers(T& rule, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    bool ok = rule.Members(reader);
    return ok && reader.Ok();
}
#define NB_RULE_MEMBERS_IO                                              \
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override { \
        return NBWriteRuleMembers(*this, buffer);                       \
    }                                                                   \
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override {      \
        return NBReadRuleMembers(*this, buffer);                        \
    }

// Ids taken from one comma-separated text; the rest is ignored.
inline constexpr int32_t kRuleMaxListedUsers = 4096;

// Appends the numbers of a comma-separated text to ids, at most
// kRuleMaxListedUsers of them; empty pieces are skipped.
void NBParseRuleUserIds(const char* text, CAdvDynamicArray& ids);
// The signed decimal prefix of a text; 0 for none or a null text.
int32_t NBRuleTextNumber(const char* text);

class CRuleAction : public CItemWithDBRecordId {
public:
    // Record part, four int32, empty text, int32, empty id count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 16 + 4 + 4 + 4;

    CRuleAction() = default;

    // Clears type, target, option number, option text and user ids; the
    // record id and the owner stay.
    void Reset() override;
    NB_MEMBERS_IO

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nOwnerTableId);
        ar.Long(m_nOwnerRuleId);
        ar.Long(m_nActionType);
        ar.Long(m_nTarget);
        ar.Text(m_strOption);
        ar.Long(m_nOption);
        int32_t count = static_cast<int32_t>(m_userIds.GetCount());
        if constexpr (Ar::kReading) {
            // A reader starts from no ids rather than appending to stale ones.
            m_userIds.RemoveAllItems();
            if (!ar.Count(count, 4)) {
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                int32_t id = 0;
                ar.Long(id);
                m_userIds.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            }
        } else {
            ar.Count(count, 4);
            for (ArrayIndexT i = 1; i <= m_userIds.GetCount(); ++i) {
                int32_t id = m_userIds.GetValue(i);
                ar.Long(id);
            }
        }
    }

    // False, with the reason in text, for a listed-users action without users.
    virtual bool Validate(CNBString& text) const;

    int32_t GetOwnerTableId() const { return m_nOwnerTableId; }
    void SetOwnerTableId(int32_t table) { m_nOwnerTableId = table; }
    int32_t GetOwnerRuleId() const { return m_nOwnerRuleId; }
    void SetOwnerRuleId(int32_t id) { m_nOwnerRuleId = id; }
    int32_t GetActionType() const { return m_nActionType; }
    void SetActionType(int32_t type) { m_nActionType = type; }
    int32_t GetTarget() const { return m_nTarget; }
    void SetTarget(int32_t target) { m_nTarget = target; }
    int32_t GetOption() const { return m_nOption; }
    void SetOption(int32_t option) { m_nOption = option; }
    const CNBString& GetOptionText() const { return m_strOption; }
    void SetOptionText(const char* text) { m_strOption = text ? text : ""; }
    const CAdvDynamicArray& GetUserIds() const { return m_userIds; }
    CAdvDynamicArray& GetUserIds() { return m_userIds; }
    // The ids, and the option text rebuilt from them ("3,9").
    void SetUserIds(const CAdvDynamicArray& ids);

private:
    int32_t m_nOwnerTableId = 0;
    int32_t m_nOwnerRuleId = 0;
    int32_t m_nActionType = 0;
    int32_t m_nTarget = 0;
    int32_t m_nOption = 0;
    CNBString m_strOption;
    CAdvDynamicArray m_userIds{4};
};

// The actions of one rule. Two list values travel ahead of the items.
class CRuleActionList : public CItemWithDBRecordIdList {
public:
    CRuleActionList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CRuleAction; }
    int32_t GetMinItemWireBytes() const override { return CRuleAction::kMinWireBytes; }
    // int32, int32, then the record list form.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;

    CRuleAction* GetActionAt(ArrayIndexT index) const { return GetRecordAt<CRuleAction>(index); }
    // The first live action with the target, or null.
    CRuleAction* FindByType(int32_t target) const;
    // Deletes every live action with the target; true when one was.
    bool RemoveByType(int32_t target);

    int32_t m_nListValueA = 0;
    int32_t m_nListValueB = 0;
};

class CFilterRule : public COrderedItemWithDBRecordID {
public:
    // Record part, order, empty name, filter, disabled, empty action list,
    // rule type, type option.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 4 + 4 + 1 + 12 + 8;

    CFilterRule() = default;
    CFilterRule(const CFilterRule&) = delete;
    CFilterRule& operator=(const CFilterRule&) = delete;

    // The record id stays; order 0, no name, every issue, enabled, no
    // actions, rule type and type option 0.
    void Reset() override;
    NB_RULE_MEMBERS_IO

    // False when the action list could not be read; subclasses then stop.
    template <class Ar>
    bool Members(Ar& ar) {
        COrderedItemWithDBRecordID::Members(ar);
        ar.Text(m_strName);
        ar.Long(m_nFilterId);
        ar.Byte(m_bDisabled);
        if (!ar.List(&m_actions)) {
            return false;
        }
        ar.Long(m_nRuleType);
        ar.Long(m_nTypeOption);
        return true;
    }

    // Appends every problem found to errors; all checks always run.
    virtual bool Validate(CNBStringList& errors, bool skipNameCheck) const;
    virtual bool ValidateActions(CNBStringList& errors) const;
    // Event-users actions of the old event get the option -1.
    virtual bool ReplaceEventID(int32_t oldId, int32_t newId);
    virtual bool RemoveUserFromActions(int32_t userId);
    // Codes with the first letter in the most significant byte: 'FILT',
    // 'NAME', 'ORDR'; false for any other.
    virtual bool SetFieldFromImportCode(int32_t code, const char* text);
    virtual void ImportFromAttributeList(const CNBDropdownData& attributes, int32_t kind);
    virtual void ImportActions(const CNBDropdownData& attributes, int32_t kind);

    // Null leaves the name.
    void SetName(const char* name);
    // Updates the live action with the target or adds one. Given ids become
    // the action's user ids, and its option text their comma list, so that
    // the text a user deletion rebuilds from stays complete.
    bool GetOrAddAction(int32_t actionType, int32_t target, int32_t option,
                        const CAdvDynamicArray* ids = nullptr);
    void DeleteAllActions();
    // The other rule Reset, then given this rule's member form: id, flags,
    // order, actions and subclass members. False when the other cannot
    // read it (a rule of another class).
    bool CopyInto(CFilterRule& other) const;

    const CNBString& GetName() const { return m_strName; }
    int32_t GetFilterId() const { return m_nFilterId; }
    void SetFilterId(int32_t id) { m_nFilterId = id; }
    bool IsDisabled() const { return m_bDisabled; }
    void SetDisabled(bool disabled) { m_bDisabled = disabled; }
    int32_t GetRuleType() const { return m_nRuleType; }
    void SetRuleType(int32_t type) { m_nRuleType = type; }
    int32_t GetTypeOption() const { return m_nTypeOption; }
    void SetTypeOption(int32_t option) { m_nTypeOption = option; }
    CRuleActionList& GetActions() { return m_actions; }
    const CRuleActionList& GetActions() const { return m_actions; }

protected:
    CNBString m_strName;
    int32_t m_nFilterId = kRuleFilterEveryIssue;
    bool m_bDisabled = false;
    CRuleActionList m_actions;
    int32_t m_nRuleType = 0;
    int32_t m_nTypeOption = 0;
};

// The rules of one trigger (rule type, type option), kept in order.
class CFilterRuleList : public COrderedItemWithDBRecordIDList {
public:
    CFilterRuleList() = default;
    CFilterRuleList(int32_t ruleType, int32_t typeOption)
        : m_nRuleType(ruleType), m_nTypeOption(typeOption) {}

    CItemWithDBRecordId* CreateItem() const override { return new CFilterRule; }
    int32_t GetMinItemWireBytes() const override { return CFilterRule::kMinWireBytes; }
    // The record list form, then int32 rule type and int32 type option.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // The key is read only after the rules were (not after the count -1).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;

    CFilterRule* GetRuleAt(ArrayIndexT index) const { return GetRecordAt<CFilterRule>(index); }
    int32_t GetRuleType() const { return m_nRuleType; }
    int32_t GetTypeOption() const { return m_nTypeOption; }
    void SetKey(int32_t ruleType, int32_t typeOption) {
        m_nRuleType = ruleType;
        m_nTypeOption = typeOption;
    }
    bool HasKey(int32_t ruleType, int32_t typeOption) const {
        return m_nRuleType == ruleType && m_nTypeOption == typeOption;
    }

    // Each counts the live rules that changed.
    virtual int32_t ReplaceFilterID(int32_t oldId, int32_t newId);
    virtual int32_t ReplaceEventID(int32_t oldId, int32_t newId);
    virtual int32_t RemoveUserFromActions(int32_t userId);
    // False when another live rule has exactly the same name (case counts).
    bool IsNameUnique(const CFilterRule& rule) const;
    // False when another live rule has the same filter id.
    bool IsFilterUnique(const CFilterRule& rule) const;
    // Live rules; into enabled (when given) the live rules not disabled.
    int32_t CountRules(int32_t* enabled = nullptr) const;

private:
    int32_t m_nRuleType = 0;
    int32_t m_nTypeOption = 0;
};

// The text that describes a trigger, written into out and returned. The
// label macro "%DFUS_L%" stays for the caller to replace. A null state name
// or option text counts as empty.
const CNBString& DescribeNotifyTrigger(CNBString& out, int32_t ruleType, const char* stateName,
                                       const char* optionText);
