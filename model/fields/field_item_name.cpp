#include "model/fields/field_item_name.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

// ---------------------------------------------------------------- items

CFieldItemName::CFieldItemName(const char* name, int32_t order, int32_t recordId)
    : m_strName(name), m_nOrder(order) {
    SetRecordID(recordId);
}

void CFieldItemName::Clear() {
    CItemWithDBRecordId::Reset();
    m_strName.Empty();
    m_nOrder = 0;
}

const char* CFieldItemName::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    return text.GetText();
}

std::unique_ptr<CItemToZaziz> CFieldItemName::Clone() const {
    return NBCopyThroughWire(*this);
}

bool CFieldItemName::CopyItemNamePart(const CFieldItemName& other) {
    CNBReqBuffer buffer;
    NBWriteMembers(static_cast<const CFieldItemName&>(other), buffer);
    buffer.RewindToBody();
    return NBReadMembers(static_cast<CFieldItemName&>(*this), buffer);
}

bool CFieldItemName::CopyFrom(const CFieldItemName& other) {
    Clear();
    return CopyItemNamePart(other);
}

void CFieldItemNameEditObj::Clear() {
    CFieldItemName::Clear();
    m_bInUse = false;
    m_nReassignTo = 0;
}

std::unique_ptr<CItemToZaziz> CFieldItemNameEditObj::Clone() const {
    return NBCopyThroughWire(*this);
}

bool CFieldItemNameEditObj::CopyFrom(const CFieldItemName& other) {
    Clear();
    if (const auto* edit = dynamic_cast<const CFieldItemNameEditObj*>(&other)) {
        CNBReqBuffer buffer;
        edit->WriteMembersToReqBuffer(buffer);
        buffer.RewindToBody();
        return ReadMembersFromReqBuffer(buffer);
    }
    return CopyItemNamePart(other);
}

// ---------------------------------------------------------------- list

CFieldItemNameList::CFieldItemNameList(int32_t itemKind, int32_t ownerValue)
    : CItemToZazizList(itemKind, ownerValue) {
    m_nPrimarySortField = 0;
}

int32_t CFieldItemNameList::CompareValues(ListValue a, ListValue b) const {
    const uint32_t orderA =
        static_cast<uint32_t>(reinterpret_cast<const CFieldItemName*>(a)->GetOrder());
    const uint32_t orderB =
        static_cast<uint32_t>(reinterpret_cast<const CFieldItemName*>(b)->GetOrder());
    return orderA < orderB ? -1 : (orderA > orderB ? 1 : 0);
}

CItemToZaziz* CFieldItemNameList::CreateItem() const {
    return new CFieldItemName;
}

std::unique_ptr<CItemToZazizList> CFieldItemNameList::CreateEmptyList() const {
    return std::make_unique<CFieldItemNameList>(m_nItemKind, m_nOwnerValue);
}

CFieldItemName* CFieldItemNameList::AddNewItem(const char* name, int32_t order, int32_t recordId) {
    auto item = std::make_unique<CFieldItemName>(name, order, recordId);
    if (!AddItem(item.get())) {
        return nullptr;
    }
    return item.release();
}

CFieldItemName* CFieldItemNameList::FindByOrder(int32_t order, ArrayIndexT* index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemName* item = GetItemNameAt(i);
        if (item && !item->IsDeleted() && item->GetOrder() == order) {
            if (index) {
                *index = i;
            }
            return item;
        }
    }
    if (index) {
        *index = 0;
    }
    return nullptr;
}

bool CFieldItemNameList::HasNewItems() const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldItemName* item = GetItemNameAt(i);
        if (item && item->IsNew()) {
            return true;
        }
    }
    return false;
}

void CFieldItemNameList::CopyItemsTo(CFieldItemNameList& target, bool includeDeleted) const {
    target.SetPrimarySortField(m_nPrimarySortField);
    target.SetPrimarySortDirection(m_nPrimarySortDirection);
    target.SetOwnerValue(m_nOwnerValue);
    target.RemoveAll();
    // The copies are new records: the target owns them.
    target.SetOwnsItems(true);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldItemName* item = GetItemNameAt(i);
        if (!item || (item->IsDeleted() && !includeDeleted)) {
            continue;
        }
        // The target's own class, so its wire form stays whole.
        std::unique_ptr<CItemToZaziz> created(target.CreateItem());
        auto* copy = dynamic_cast<CFieldItemName*>(created.get());
        if (!copy || !copy->CopyFrom(*item)) {
            continue;
        }
        if (target.AppendItem(reinterpret_cast<ListValue>(copy))) {
            created.release();
        }
    }
}

void CFieldItemNameList::CopyTo(CFieldItemNameList& target, bool includeDeleted) const {
    if (&target != this) {
        CopyItemsTo(target, includeDeleted);
    }
}

// ---------------------------------------------------------------- edit list

CItemToZaziz* CFieldItemNameEditObjList::CreateItem() const {
    return new CFieldItemNameEditObj;
}

std::unique_ptr<CItemToZazizList> CFieldItemNameEditObjList::CreateEmptyList() const {
    return std::make_unique<CFieldItemNameEditObjList>(m_nItemKind, m_nOwnerValue);
}

bool CFieldItemNameEditObjList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteByte(m_nOption);
    return CFieldItemNameList::WriteToReqBuffer(buffer);
}

bool CFieldItemNameEditObjList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t start = buffer.GetPosition();
    const uint8_t option = buffer.ReadByte();
    if (!CFieldItemNameList::ReadFromReqBuffer(buffer)) {
        buffer.SetPosition(start);
        return false;
    }
    m_nOption = option;
    return true;
}

void CFieldItemNameEditObjList::CopyTo(CFieldItemNameList& target, bool includeDeleted) const {
    auto* editTarget = dynamic_cast<CFieldItemNameEditObjList*>(&target);
    if (!editTarget || editTarget == this) {
        return;
    }
    editTarget->m_nOption = m_nOption;
    CopyItemsTo(target, includeDeleted);
}

ArrayIndexT CFieldItemNameEditObjList::AddSorted(CFieldItemNameEditObj* item) {
    return item ? AddItem(item) : 0;
}

bool CFieldItemNameEditObjList::IsNameUsedElsewhere(const char* name, ArrayIndexT index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldItemName* item = GetItemNameAt(i);
        if (i != index && item && !item->IsDeleted() && item->GetName() == name) {
            return true;
        }
    }
    return false;
}

void CFieldItemNameEditObjList::RenumberOrders() {
    std::vector<std::pair<int32_t, int32_t>> newOrderOf;
    newOrderOf.reserve(GetCount());
    int32_t next = 1;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemName* item = GetItemNameAt(i);
        if (item && !item->IsDeleted()) {
            newOrderOf.emplace_back(item->GetOrder(), next);
            item->SetOrder(next++);
        }
    }
    // Stable, so of two live values with one old order the first still wins.
    std::stable_sort(newOrderOf.begin(), newOrderOf.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(i);
        // Only a positive reassignment names a value: 0, -3 and -4 are codes
        // whose rewriting would move or clear records' values.
        if (!item || !item->IsDeleted() || item->GetReassignTo() <= 0) {
            continue;
        }
        const int32_t target = item->GetReassignTo();
        auto found =
            std::lower_bound(newOrderOf.begin(), newOrderOf.end(), target,
                             [](const auto& entry, int32_t order) { return entry.first < order; });
        item->SetReassignTo(found != newOrderOf.end() && found->first == target ? found->second
                                                                                : 0);
    }
}

void CFieldItemNameEditObjList::SortByName(bool descending, bool natural) {
    std::vector<CFieldItemName*> values(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        values[i - 1] = GetItemNameAt(i);
    }
    std::stable_sort(values.begin(), values.end(),
                     [descending, natural](const CFieldItemName* a, const CFieldItemName* b) {
                         const int32_t result =
                             natural
                                 ? CompareNatural(a->GetName().GetText(), b->GetName().GetText())
                                 : CompareStringsNoCase(a->GetName(), b->GetName());
                         return descending ? result > 0 : result < 0;
                     });
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        SetValueAt(i, reinterpret_cast<ListValue>(values[i - 1]));
    }
    RenumberOrders();
}

void CFieldItemNameEditObjList::SortByOrder() {
    std::vector<CFieldItemName*> values(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        values[i - 1] = GetItemNameAt(i);
    }
    std::stable_sort(
        values.begin(), values.end(), [](const CFieldItemName* a, const CFieldItemName* b) {
            return static_cast<uint32_t>(a->GetOrder()) < static_cast<uint32_t>(b->GetOrder());
        });
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        SetValueAt(i, reinterpret_cast<ListValue>(values[i - 1]));
    }
}

void CFieldItemNameEditObjList::ReplaceReassignTarget(int32_t oldOrder, int32_t newOrder) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(i);
        if (item && item->IsDeleted() && item->GetReassignTo() == oldOrder) {
            item->SetReassignTo(newOrder);
        }
    }
}

bool CFieldItemNameEditObjList::SwapOrders(CFieldItemNameEditObj& a, CFieldItemNameEditObj& b) {
    const int32_t orderA = a.GetOrder();
    const int32_t orderB = b.GetOrder();
    if (orderA == 0 || orderB == 0) {
        return false;
    }
    a.SetOrder(orderB);
    b.SetOrder(orderA);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(i);
        if (!item) {
            continue;
        }
        if (item->GetReassignTo() == orderA) {
            item->SetReassignTo(orderB);
        } else if (item->GetReassignTo() == orderB) {
            item->SetReassignTo(orderA);
        }
    }
    return true;
}

void CFieldItemNameEditObjList::DeleteValue(CFieldItemNameEditObj& item,
                                            CFieldItemNameEditObj* replacement, int32_t code,
                                            bool keepLeaveAsIs) {
    if (replacement && replacement != &item) {
        item.SetReassignTo(replacement->GetOrder());
        replacement->SetInUse(true);
    } else {
        item.SetReassignTo(code);
    }
    item.SetDeleted(true);
    RenumberAfterDelete(item, keepLeaveAsIs);
}

void CFieldItemNameEditObjList::RenumberAfterDelete(const CFieldItemNameEditObj& deleted,
                                                    bool keepLeaveAsIs) {
    const int32_t gone = deleted.GetOrder();
    const int32_t onward = deleted.GetReassignTo();
    auto moved = [gone](int32_t order) { return order > gone ? order - 1 : order; };
    // One pass moves the orders down and resolves what names the deleted
    // value; a reassignment naming anything else is checked against the
    // live orders afterwards. A deleted value's order may repeat a live
    // one's, so the value being deleted is matched by identity.
    std::vector<int32_t> liveOrders;
    liveOrders.reserve(GetCount());
    bool ascending = true;
    struct Check {
        CFieldItemNameEditObj* item;
        int32_t target;
    };
    std::vector<Check> checks;
    std::vector<std::pair<int32_t, int32_t>> deletedOrders;
    std::vector<ArrayIndexT> neverStored;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(i);
        if (!item) {
            continue;
        }
        const int32_t target = item->GetReassignTo();
        if (!item->IsDeleted()) {
            const int32_t order = moved(item->GetOrder());
            item->SetOrder(order);
            item->SetReassignTo(moved(target));
            ascending = ascending && (liveOrders.empty() || liveOrders.back() <= order);
            liveOrders.push_back(order);
            continue;
        }
        if (item->IsNew()) {
            neverStored.push_back(i);
        }
        if (item == &deleted) {
            item->SetReassignTo(moved(target));
            continue;
        }
        deletedOrders.emplace_back(item->GetOrder(), target);
        if (target == 0 || (keepLeaveAsIs && target == kReassignLeaveAsIs)) {
            continue;
        }
        if (target == gone) {
            // One step: the records go where the deleted value's go.
            item->SetReassignTo(moved(onward));
        } else {
            item->SetReassignTo(moved(target));
            checks.push_back({item, target});
        }
    }
    if (!checks.empty()) {
        if (!ascending) {
            std::sort(liveOrders.begin(), liveOrders.end());
        }
        // The first deleted value of each order.
        std::stable_sort(deletedOrders.begin(), deletedOrders.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const Check& check : checks) {
            if (std::binary_search(liveOrders.begin(), liveOrders.end(),
                                   check.item->GetReassignTo())) {
                continue;
            }
            auto other = std::lower_bound(
                deletedOrders.begin(), deletedOrders.end(), check.target,
                [](const auto& entry, int32_t order) { return entry.first < order; });
            check.item->SetReassignTo(other != deletedOrders.end() && other->first == check.target
                                          ? moved(other->second)
                                          : 0);
        }
    }
    for (auto i = neverStored.rbegin(); i != neverStored.rend(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(*i);
        RemoveItems(1, *i);
        if (OwnsItems()) {
            delete item;
        }
    }
}
