#pragma once
// CFilterRulesManager holds every rule list of one owner (the project's
// auto-assignment or notification rules, or one user's own notification
// rules), one list per trigger (rule type, type option), in insertion order.
// The project cache keeps it, sends it for editing, validates and saves what
// comes back, and mends it when states, events, filters or users go away.
// Subclasses choose the list class through CreateRuleList, so a manager's
// wire form is read by a manager of the same class.
//
// CFilterRulesMgrWebEditObj is one web session's working state while it
// edits a manager page by page: manager, then one list, then one rule. Each
// level keeps the wire form it had when its editing began; letting a level go
// lets the levels below it go first.

#include <cstdint>
#include <memory>

#include "common/l_array.h"
#include "common/req_buffer.h"
#include "model/rules/filter_rule.h"

class CAdvDynamicArray;
class CNBStringList;

class CFilterRulesManager {
public:
    // Owner id, list count, no lists.
    static constexpr int32_t kMinWireBytes = 8;

    CFilterRulesManager() = default;
    virtual ~CFilterRulesManager();
    CFilterRulesManager(const CFilterRulesManager&) = delete;
    CFilterRulesManager& operator=(const CFilterRulesManager&) = delete;

    // int32 owner id, int32 number of lists, then each list in its own form.
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Deletes the held lists first. Stops at the first list that cannot be
    // read and answers false, holding no lists then.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // The other manager's lists deleted, then this one read into it through
    // its wire form.
    virtual bool CopyInto(CFilterRulesManager& other) const;
    virtual std::unique_ptr<CFilterRuleList> CreateRuleList() const;
    virtual bool HasRuleLists() const { return m_lists.GetCount() > 0; }
    // Appended; the manager takes it over. False for null.
    virtual bool AddRuleList(std::unique_ptr<CFilterRuleList> list);
    // Appended at the end of the list of its trigger, which is created when
    // there is none. False for null.
    virtual bool AddRule(std::unique_ptr<CFilterRule> rule);
    virtual void Clear() { DeleteAllRuleLists(); }
    // Owned lists are deleted with their rules; then none is held.
    virtual void DeleteAllRuleLists();
    // Appends every problem to errors. A valid rule of a trigger without a
    // list fails unless allowMissingList.
    virtual bool ValidateRule(const CFilterRule* rule, bool allowMissingList, CNBStringList& errors,
                              bool skipNameCheck) const;
    // Each answers how many rules changed.
    virtual int32_t ReplaceFilterIDs(const CAdvDynamicArray& oldIds, int32_t newId);
    virtual int32_t ReplaceFilterID(int32_t oldId, int32_t newId);

    // The first list with the key, or null.
    CFilterRuleList* FindRuleList(int32_t ruleType, int32_t typeOption) const;
    // Deletes the state-change list of the state with its rules; answers how
    // many rules it held (live and deleted).
    int32_t DeleteRuleListForState(int32_t stateId);
    int32_t DeleteRuleListsForStates(const CAdvDynamicArray& stateIds);
    int32_t ReplaceEventID(int32_t oldId, int32_t newId);
    int32_t ReplaceEventIDs(const CAdvDynamicArray& oldIds, int32_t newId);
    int32_t RemoveUserFromActions(int32_t userId);

    int32_t GetOwnerId() const { return m_nOwnerId; }
    void SetOwnerId(int32_t id) { m_nOwnerId = id; }
    int32_t GetListCount() const { return static_cast<int32_t>(m_lists.GetCount()); }
    // 1-based; null outside 1..count.
    CFilterRuleList* GetListAt(int32_t position) const;
    bool OwnsLists() const { return m_bOwnsLists; }
    // A manager that lends its lists leaves them to their owner when emptied.
    void SetOwnsLists(bool owns) { m_bOwnsLists = owns; }

protected:
    // The list of the trigger, created, keyed and appended when there is none.
    CFilterRuleList* FindOrAddRuleList(int32_t ruleType, int32_t typeOption);

    // The sum of each(list) over the lists, of each(id) over the ids.
    template <class Each>
    int32_t SumOverLists(Each each) const;
    template <class Each>
    static int32_t SumOverIds(const CAdvDynamicArray& ids, Each each);

private:
    int32_t m_nOwnerId = 0;
    LList m_lists;
    bool m_bOwnsLists = true;
};

class CFilterRulesMgrWebEditObj {
public:
    CFilterRulesMgrWebEditObj() = default;
    virtual ~CFilterRulesMgrWebEditObj();
    CFilterRulesMgrWebEditObj(const CFilterRulesMgrWebEditObj&) = delete;
    CFilterRulesMgrWebEditObj& operator=(const CFilterRulesMgrWebEditObj&) = delete;

    // Lets the current manager go, then takes this one (owned when owns) and
    // keeps its wire form.
    void BeginManagerEdit(CFilterRulesManager* manager, bool owns);
    // The manager when its owner id is ownerId, else null.
    CFilterRulesManager* GetManager(int32_t ownerId) const;
    // Out of the edit object without being deleted (the caller's to delete
    // when the edit object owned it); then everything is let go.
    CFilterRulesManager* DetachManager();
    void ReleaseManager();

    // A list not in the manager is the edit object's until committed.
    void BeginListEdit(CFilterRuleList* list, bool inManager);
    CFilterRuleList* GetEditedRuleList(int32_t ruleType, int32_t typeOption) const;
    // The list's rules deleted and read back from the list's wire form taken
    // when its editing began.
    bool RestoreList(CFilterRuleList* list);
    // A new list joins the manager only when it changed; then it is let go.
    void CommitList();
    void ReleaseList();

    // A rule not in the list is the edit object's until committed.
    void BeginRuleEdit(CFilterRule* rule, int32_t ruleKey, bool inList);
    CFilterRule* GetEditedRule(int32_t ruleType, int32_t typeOption, int32_t ruleKey) const;
    // A new rule joins the list in order of its order number (without a list
    // it is deleted); then it is let go.
    void CommitRule();
    void ReleaseRule();

    CFilterRulesManager* GetEditedManager() const { return m_pManager; }
    CFilterRuleList* GetEditedList() const { return m_pList; }
    CFilterRule* GetEditedRuleObject() const { return m_pRule; }
    bool IsListInManager() const { return m_bListInManager; }
    bool IsRuleInList() const { return m_bRuleInList; }
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetRulePosition() const { return m_nRulePosition; }
    void SetRulePosition(int32_t position) { m_nRulePosition = position; }
    const CNBReqBuffer& GetManagerSnapshot() const { return m_managerSnapshot; }
    const CNBReqBuffer& GetListSnapshot() const { return m_listSnapshot; }
    const CNBReqBuffer& GetRuleSnapshot() const { return m_ruleSnapshot; }

private:
    CFilterRulesManager* m_pManager = nullptr;
    bool m_bOwnsManager = false;
    int32_t m_nKind = 0;
    CFilterRuleList* m_pList = nullptr;
    bool m_bListInManager = false;
    int32_t m_nRulePosition = 0;
    CNBReqBuffer m_managerSnapshot;
    CNBReqBuffer m_listSnapshot;
    CNBReqBuffer m_ruleSnapshot;
    CFilterRule* m_pRule = nullptr;
    bool m_bRuleInList = false;
    int32_t m_nRuleKey = 0;
};
