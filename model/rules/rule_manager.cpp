#include "model/rules/rule_manager.h"

#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/string_list.h"

namespace {

// The fewest bytes one rule list takes: the count -1 of an absent one.
constexpr int32_t kMinListWireBytes = 4;

bool SameBody(const CNBReqBuffer& a, const CNBReqBuffer& b) {
    const int32_t n = a.GetLength();
    if (n != b.GetLength()) {
        return false;
    }
    const int32_t body = n - CNBReqBuffer::kHeaderSize;
    return body <= 0 ||
           std::memcmp(a.GetData() + CNBReqBuffer::kHeaderSize,
                       b.GetData() + CNBReqBuffer::kHeaderSize, static_cast<size_t>(body)) == 0;
}

}  // namespace

// ---------------------------------------------------------------- manager

CFilterRulesManager::~CFilterRulesManager() {
    DeleteAllRuleLists();
}

CFilterRuleList* CFilterRulesManager::GetListAt(int32_t position) const {
    if (position < 1 || static_cast<uint32_t>(position) > m_lists.GetCount()) {
        return nullptr;
    }
    return m_lists.PtrAt<CFilterRuleList>(static_cast<ArrayIndexT>(position));
}

bool CFilterRulesManager::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nOwnerId);
    buffer.WriteLong(static_cast<int32_t>(m_lists.GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= m_lists.GetCount(); ++i) {
        ok = m_lists.PtrAt<CFilterRuleList>(i)->WriteToReqBuffer(buffer) && ok;
    }
    return ok;
}

bool CFilterRulesManager::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAllRuleLists();
    // The lists read are created here, so they are the manager's.
    m_bOwnsLists = true;
    m_nOwnerId = buffer.ReadLong();
    const int32_t count = buffer.ReadLong();
    if (count < 0 || !buffer.CanHold(count, kMinListWireBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CFilterRuleList> list = CreateRuleList();
        // An absent list is kept empty, as the lists around it are kept.
        if (!list || !NBReadListOrAbsent(*list, buffer)) {
            // The rest of the message is out of step: keep nothing of it.
            DeleteAllRuleLists();
            return false;
        }
        AddRuleList(std::move(list));
    }
    return true;
}

bool CFilterRulesManager::CopyInto(CFilterRulesManager& other) const {
    if (&other == this) {
        return true;
    }
    other.DeleteAllRuleLists();
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    return other.ReadFromReqBuffer(buffer);
}

std::unique_ptr<CFilterRuleList> CFilterRulesManager::CreateRuleList() const {
    return std::make_unique<CFilterRuleList>();
}

bool CFilterRulesManager::AddRuleList(std::unique_ptr<CFilterRuleList> list) {
    if (!list || !m_lists.AppendItem(reinterpret_cast<ListValue>(list.get()))) {
        return false;
    }
    list.release();
    return true;
}

CFilterRuleList* CFilterRulesManager::FindOrAddRuleList(int32_t ruleType, int32_t typeOption) {
    if (CFilterRuleList* found = FindRuleList(ruleType, typeOption)) {
        return found;
    }
    std::unique_ptr<CFilterRuleList> list = CreateRuleList();
    if (!list) {
        return nullptr;
    }
    list->SetKey(ruleType, typeOption);
    CFilterRuleList* added = list.get();
    return AddRuleList(std::move(list)) ? added : nullptr;
}

bool CFilterRulesManager::AddRule(std::unique_ptr<CFilterRule> rule) {
    if (!rule) {
        return false;
    }
    CFilterRuleList* list = FindOrAddRuleList(rule->GetRuleType(), rule->GetTypeOption());
    if (!list || !list->AddItem(rule.get())) {
        return false;
    }
    rule.release();
    return true;
}

void CFilterRulesManager::DeleteAllRuleLists() {
    if (m_bOwnsLists) {
        for (ArrayIndexT i = 1; i <= m_lists.GetCount(); ++i) {
            delete m_lists.PtrAt<CFilterRuleList>(i);
        }
    }
    m_lists.RemoveAllItems();
}

bool CFilterRulesManager::ValidateRule(const CFilterRule* rule, bool allowMissingList,
                                       CNBStringList& errors, bool skipNameCheck) const {
    if (!rule) {
        errors.AddText("An invalid object was passed in for validation.");
        return false;
    }
    const bool valid = rule->Validate(errors, skipNameCheck);
    if (valid && !allowMissingList && !FindRuleList(rule->GetRuleType(), rule->GetTypeOption())) {
        errors.AddText("The rule list this rule belongs to was unable to be retrieved.");
        return false;
    }
    return valid;
}

template <class Each>
int32_t CFilterRulesManager::SumOverLists(Each each) const {
    int32_t sum = 0;
    for (ArrayIndexT i = 1; i <= m_lists.GetCount(); ++i) {
        sum += each(*m_lists.PtrAt<CFilterRuleList>(i));
    }
    return sum;
}

template <class Each>
int32_t CFilterRulesManager::SumOverIds(const CAdvDynamicArray& ids, Each each) {
    int32_t sum = 0;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        sum += each(ids.GetValue(i));
    }
    return sum;
}

int32_t CFilterRulesManager::ReplaceFilterIDs(const CAdvDynamicArray& oldIds, int32_t newId) {
    return SumOverIds(oldIds, [&](int32_t id) { return ReplaceFilterID(id, newId); });
}

int32_t CFilterRulesManager::ReplaceFilterID(int32_t oldId, int32_t newId) {
    return SumOverLists([&](CFilterRuleList& list) { return list.ReplaceFilterID(oldId, newId); });
}

CFilterRuleList* CFilterRulesManager::FindRuleList(int32_t ruleType, int32_t typeOption) const {
    // A cursor, so a list added or removed meanwhile does not upset the walk.
    LArrayCursor cursor(const_cast<LList&>(m_lists));
    ListValue value = 0;
    while (cursor.Next(&value)) {
        auto* list = reinterpret_cast<CFilterRuleList*>(value);
        if (list && list->HasKey(ruleType, typeOption)) {
            return list;
        }
    }
    return nullptr;
}

int32_t CFilterRulesManager::DeleteRuleListForState(int32_t stateId) {
    for (ArrayIndexT i = 1; i <= m_lists.GetCount(); ++i) {
        auto* list = m_lists.PtrAt<CFilterRuleList>(i);
        if (list->HasKey(kRuleTypeStateChange, stateId)) {
            const auto held = static_cast<int32_t>(list->GetCount());
            m_lists.RemoveItems(1, i);
            if (m_bOwnsLists) {
                delete list;
            }
            return held;
        }
    }
    return 0;
}

int32_t CFilterRulesManager::DeleteRuleListsForStates(const CAdvDynamicArray& stateIds) {
    return SumOverIds(stateIds, [&](int32_t id) { return DeleteRuleListForState(id); });
}

int32_t CFilterRulesManager::ReplaceEventID(int32_t oldId, int32_t newId) {
    return SumOverLists([&](CFilterRuleList& list) { return list.ReplaceEventID(oldId, newId); });
}

int32_t CFilterRulesManager::ReplaceEventIDs(const CAdvDynamicArray& oldIds, int32_t newId) {
    return SumOverIds(oldIds, [&](int32_t id) { return ReplaceEventID(id, newId); });
}

int32_t CFilterRulesManager::RemoveUserFromActions(int32_t userId) {
    return SumOverLists([&](CFilterRuleList& list) { return list.RemoveUserFromActions(userId); });
}

// ---------------------------------------------------------------- web editing

CFilterRulesMgrWebEditObj::~CFilterRulesMgrWebEditObj() {
    ReleaseManager();
}

void CFilterRulesMgrWebEditObj::BeginManagerEdit(CFilterRulesManager* manager, bool owns) {
    ReleaseManager();
    m_pManager = manager;
    m_bOwnsManager = owns;
    if (manager) {
        manager->WriteToReqBuffer(m_managerSnapshot);
    }
}

CFilterRulesManager* CFilterRulesMgrWebEditObj::GetManager(int32_t ownerId) const {
    return m_pManager && m_pManager->GetOwnerId() == ownerId ? m_pManager : nullptr;
}

CFilterRulesManager* CFilterRulesMgrWebEditObj::DetachManager() {
    CFilterRulesManager* manager = m_pManager;
    // The list being edited may belong to it: let the lower levels go first.
    ReleaseList();
    m_pManager = nullptr;
    m_bOwnsManager = false;
    ReleaseManager();
    return manager;
}

void CFilterRulesMgrWebEditObj::ReleaseManager() {
    // The list and rule may live in the manager: they go before it does.
    ReleaseList();
    if (m_bOwnsManager) {
        delete m_pManager;
    }
    m_pManager = nullptr;
    m_bOwnsManager = false;
    m_managerSnapshot.Reset();
    m_nKind = 0;
}

void CFilterRulesMgrWebEditObj::BeginListEdit(CFilterRuleList* list, bool inManager) {
    ReleaseList();
    m_pList = list;
    m_bListInManager = inManager;
    if (list) {
        list->WriteToReqBuffer(m_listSnapshot);
    }
}

CFilterRuleList* CFilterRulesMgrWebEditObj::GetEditedRuleList(int32_t ruleType,
                                                              int32_t typeOption) const {
    return m_pList && m_pList->HasKey(ruleType, typeOption) ? m_pList : nullptr;
}

bool CFilterRulesMgrWebEditObj::RestoreList(CFilterRuleList* list) {
    if (!list) {
        return false;
    }
    list->RemoveAll();
    m_listSnapshot.RewindToBody();
    return list->ReadFromReqBuffer(m_listSnapshot);
}

void CFilterRulesMgrWebEditObj::CommitList() {
    if (m_pList && !m_bListInManager) {
        CNBReqBuffer now;
        m_pList->WriteToReqBuffer(now);
        if (!SameBody(now, m_listSnapshot) && m_pManager) {
            std::unique_ptr<CFilterRuleList> list(m_pList);
            m_pList = nullptr;
            m_pManager->AddRuleList(std::move(list));
        }
    } else {
        m_pList = nullptr;
    }
    ReleaseList();
}

void CFilterRulesMgrWebEditObj::ReleaseList() {
    // The rule may be one of the list's: it goes first.
    ReleaseRule();
    if (m_pList && !m_bListInManager) {
        delete m_pList;
    }
    m_pList = nullptr;
    m_bListInManager = false;
    m_nRulePosition = 0;
    m_listSnapshot.Reset();
}

void CFilterRulesMgrWebEditObj::BeginRuleEdit(CFilterRule* rule, int32_t ruleKey, bool inList) {
    ReleaseRule();
    m_pRule = rule;
    m_nRuleKey = ruleKey;
    m_bRuleInList = inList;
    if (rule && inList) {
        rule->WriteMembersToReqBuffer(m_ruleSnapshot);
    }
}

CFilterRule* CFilterRulesMgrWebEditObj::GetEditedRule(int32_t ruleType, int32_t typeOption,
                                                      int32_t ruleKey) const {
    if (m_pRule && m_pRule->GetRuleType() == ruleType && m_pRule->GetTypeOption() == typeOption &&
        m_nRuleKey == ruleKey) {
        return m_pRule;
    }
    return nullptr;
}

void CFilterRulesMgrWebEditObj::CommitRule() {
    if (m_pRule && m_pList && !m_bRuleInList) {
        m_pList->AddSortedItem(m_pRule);
        m_pRule = nullptr;
    }
    ReleaseRule();
}

void CFilterRulesMgrWebEditObj::ReleaseRule() {
    if (m_pRule && !m_bRuleInList) {
        delete m_pRule;
    }
    m_pRule = nullptr;
    m_nRuleKey = 0;
    m_ruleSnapshot.Reset();
    m_bRuleInList = false;
}
