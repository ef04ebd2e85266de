#pragma once
// The automatic assignment of the oldest project format, as the upgrade reads
// it: per issue action of the old built-in workflow a default rule and a list
// of filtered rules. The upgrade then turns each action's rules into an
// auto-assignment rule list (ConvertInto).
//
//     CConversionDefectActionRules rules;          // eight lists, kinds 0..7
//     rules.GetList(2)->BuildDefaultRule(2, 3);    // "Default", order -1
//     CAutoAssignRuleList converted(1, stateOfKind2);
//     rules.GetList(2)->ConvertInto(converted, targets, nullptr);
//
// Wire form: record part; text name; int32 filter id, user id; byte flag
// (only the byte 1 reads as set); int32 assignment mode, action kind, order.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"

class CAutoAssignRule;
class CAutoAssignRuleList;

// How an old rule assigned.
enum : int32_t {
    kConversionModeUnassign = 0,
    kConversionModeKeepAssignment = 1,
    kConversionModeEnteredBy = 2,
    kConversionModeFirstFoundBy = 3,
    kConversionModeEventUserA = 4,
    kConversionModeEventUserB = 5,
    kConversionModeListedUser = 6,
};

// The old actions, kinds 0 to 7.
inline constexpr int32_t kConversionActionKinds = 8;

// What the upgraded workflow gives the rules of one old action: the state the
// action leads to, the assignment event of every rule that assigns, and the
// events the two event-user modes name.
struct CConversionTargets {
    int32_t nStateId = 0;
    int32_t nAssignEventId = 0;
    int32_t nModeAEventId = 0;
    int32_t nModeBEventId = 0;
};

class CConversionAssignRule : public CItemWithDBRecordId {
public:
    // Record part, the name's count, five int32 and the flag byte.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 5 * 4 + 1;

    CConversionAssignRule() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strName);
        ar.Long(m_nFilterId);
        ar.Long(m_nUserId);
        uint8_t flag = m_bFlag ? 1 : 0;
        ar.Byte(flag);
        if constexpr (Ar::kReading) {
            m_bFlag = flag == 1;
        }
        ar.Long(m_nAssignMode);
        ar.Long(m_nActionKind);
        ar.Long(m_nOrder);
    }

    // The rule as an auto-assignment rule of rule type 1 for the targets'
    // state: name, order, the filter (an old 0, "no filter", becomes -1, the
    // new rules' "no filter") and the action of its mode. The target rule is
    // Reset first; its record id stays. True when the old rule kept the
    // current assignment, which the new rules cannot express: it became
    // "make unassigned", and the upgrade logs that.
    bool ConvertInto(CAutoAssignRule& rule, const CConversionTargets& targets) const;

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName.Assign(name); }
    int32_t GetFilterId() const { return m_nFilterId; }
    void SetFilterId(int32_t id) { m_nFilterId = id; }
    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    bool GetFlag() const { return m_bFlag; }
    void SetFlag(bool flag) { m_bFlag = flag; }
    int32_t GetAssignMode() const { return m_nAssignMode; }
    void SetAssignMode(int32_t mode) { m_nAssignMode = mode; }
    int32_t GetActionKind() const { return m_nActionKind; }
    void SetActionKind(int32_t kind) { m_nActionKind = kind; }
    int32_t GetOrder() const { return m_nOrder; }
    void SetOrder(int32_t order) { m_nOrder = order; }

protected:
    CNBString m_strName;
    int32_t m_nFilterId = -1;
    // The user assigned in mode 6.
    int32_t m_nUserId = 0;
    // Carried, not interpreted by the upgrade.
    bool m_bFlag = false;
    int32_t m_nAssignMode = kConversionModeUnassign;
    int32_t m_nActionKind = 0;
    // -1 for a default rule.
    int32_t m_nOrder = 0;
};

// The rules of one old action, by order (signed, ascending; equal orders keep
// the order they came in), and the action's default rule apart from them.
class CConversionAssignRuleList : public USortedList {
public:
    CConversionAssignRuleList() = default;
    ~CConversionAssignRuleList() override { Empty(); }
    CConversionAssignRuleList(const CConversionAssignRuleList&) = delete;
    CConversionAssignRuleList& operator=(const CConversionAssignRuleList&) = delete;

    int32_t CompareValues(ListValue a, ListValue b) const override;

    int32_t GetRuleCount() const { return static_cast<int32_t>(GetCount()); }
    // 1-based; null outside 1..count.
    CConversionAssignRule* GetRule(int32_t position) const;
    // Ownership passes to the list; false, and nothing taken, for null.
    bool AddRule(std::unique_ptr<CConversionAssignRule> rule);

    CConversionAssignRule* GetDefaultRule() const { return m_pDefaultRule.get(); }
    // Replaces (and deletes) a default rule held before.
    void SetDefaultRule(std::unique_ptr<CConversionAssignRule> rule);
    // The default rule of an old action: "Default", order -1, no filter, user
    // 0, the action's kind and the given mode. Held as the default rule.
    CConversionAssignRule* BuildDefaultRule(int32_t actionKind, int32_t assignMode);

    bool GetMarked() const { return m_bMarked; }
    void SetMarked(bool marked) { m_bMarked = marked; }

    // Deletes every rule and the default rule; the mark is cleared.
    void Empty();

    // Every rule appended to the list in order, then the default rule copied
    // into the list's default rule (the list keeps its own). The list's key is
    // the caller's. Answers how many rules kept the current assignment (see
    // CConversionAssignRule::ConvertInto). False when a rule could not be
    // made.
    bool ConvertInto(CAutoAssignRuleList& list, const CConversionTargets& targets,
                     int32_t* keptAssignments) const;

private:
    std::unique_ptr<CConversionAssignRule> m_pDefaultRule;
    bool m_bMarked = false;
};

// The eight action lists of one old project, kinds 0 to 7 in that order.
class CConversionDefectActionRules {
public:
    CConversionDefectActionRules() = default;
    virtual ~CConversionDefectActionRules() = default;
    CConversionDefectActionRules(const CConversionDefectActionRules&) = delete;
    CConversionDefectActionRules& operator=(const CConversionDefectActionRules&) = delete;

    // Null outside 0..7.
    CConversionAssignRuleList* GetList(int32_t actionKind) {
        return actionKind >= 0 && actionKind < kConversionActionKinds ? &m_lists[actionKind]
                                                                      : nullptr;
    }
    void EmptyAll();

private:
    CConversionAssignRuleList m_lists[kConversionActionKinds];
};
