#include "common/db_record.h"

#include <atomic>
#include <memory>

#include "common/compare.h"
#include "common/req_buffer.h"

namespace {

std::atomic<uint64_t> g_recordIdEpoch{0};

}  // namespace

uint64_t CItemWithDBRecordId::GetRecordIdEpoch() {
    return g_recordIdEpoch.load(std::memory_order_relaxed);
}

void CItemWithDBRecordId::NoteRecordIdChange() {
    g_recordIdEpoch.fetch_add(1, std::memory_order_relaxed);
}

void CItemWithDBRecordId::Reset() {
    SetRecordID(-1);
    m_bModified = false;
    m_bDeleted = false;
}

// ---------------------------------------------------------------- record list

CItemWithDBRecordIdList::~CItemWithDBRecordIdList() {
    RemoveAll();
}

CItemWithDBRecordId* CItemWithDBRecordIdList::CreateItem() const {
    return new CItemWithDBRecordId;
}

bool CItemWithDBRecordIdList::AddItem(CItemWithDBRecordId* item) {
    return item && AppendItem(reinterpret_cast<ListValue>(item));
}

ArrayIndexT CItemWithDBRecordIdList::IndexOfItem(const CItemWithDBRecordId* item) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetItemAt(i) == item) {
            return i;
        }
    }
    return 0;
}

bool CItemWithDBRecordIdList::DeleteItem(CItemWithDBRecordId** item) {
    if (!item || !*item) {
        return false;
    }
    ArrayIndexT at = IndexOfItem(*item);
    if (!at) {
        return false;
    }
    if ((*item)->IsNew()) {
        RemoveItems(1, at);
        if (m_bOwnsItems) {
            delete *item;
        }
        *item = nullptr;
    } else {
        (*item)->SetDeleted(true);
    }
    return true;
}

void CItemWithDBRecordIdList::DeleteAllItems() {
    DeleteAllInOnePass();
}

void CItemWithDBRecordIdList::DeleteAllInOnePass() {
    // By position, from the end: looking each item up again would make
    // emptying a list of thousands quadratic.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CItemWithDBRecordId* item = GetItemAt(i);
        if (item == nullptr) {
            continue;
        }
        if (item->IsNew()) {
            RemoveItems(1, i);
            if (m_bOwnsItems) {
                delete item;
            }
        } else {
            item->SetDeleted(true);
        }
    }
}

void CItemWithDBRecordIdList::RemoveAll() {
    if (m_bOwnsItems) {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            delete GetItemAt(i);
        }
    }
    RemoveAllItems();
}

bool CItemWithDBRecordIdList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetItemAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

bool CItemWithDBRecordIdList::WriteToReqBuffer(const CItemWithDBRecordIdList* list,
                                               CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CItemWithDBRecordIdList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    RemoveAll();
    int32_t count = buffer.ReadLong();
    if (count == -1 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CItemWithDBRecordId> item(CreateItem());
        if (!item) {
            continue;
        }
        if (!item->ReadMembersFromReqBuffer(buffer)) {
            // A refused record leaves the rest of the message out of step.
            RemoveAll();
            return false;
        }
        if (AddItem(item.get())) {
            item.release();
        }
    }
    return true;
}

int32_t CItemWithDBRecordIdList::CountLiveItems() const {
    int32_t live = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (!GetItemAt(i)->IsDeleted()) {
            ++live;
        }
    }
    return live;
}

int32_t CItemWithDBRecordIdList::CompareValues(ListValue a, ListValue b) const {
    return CompareLongs(reinterpret_cast<const CItemWithDBRecordId*>(a)->GetRecordID(),
                        reinterpret_cast<const CItemWithDBRecordId*>(b)->GetRecordID());
}

CItemWithDBRecordId* CItemWithDBRecordIdList::FindByRecordId(int32_t id) const {
    ArrayIndexT at = IndexOfRecordId(id);
    return at ? GetItemAt(at) : nullptr;
}

ArrayIndexT CItemWithDBRecordIdList::IndexOfRecordId(int32_t id) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetItemAt(i)->GetKey() == id) {
            return i;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- ordered records

void COrderedItemWithDBRecordID::SetOrder(int32_t order) {
    if (order != m_nOrder) {
        m_bModified = true;
    }
    m_nOrder = order;
}

int32_t CompareByOrderField(const COrderedItemWithDBRecordID* a,
                            const COrderedItemWithDBRecordID* b) {
    if (!a || !b) {
        return (a != nullptr) - (b != nullptr);
    }
    return CompareLongs(a->GetOrder(), b->GetOrder());
}

CItemWithDBRecordId* COrderedItemWithDBRecordIDList::CreateItem() const {
    return new COrderedItemWithDBRecordID;
}

int32_t COrderedItemWithDBRecordIDList::CompareValues(ListValue a, ListValue b) const {
    return CompareByOrderField(reinterpret_cast<const COrderedItemWithDBRecordID*>(a),
                               reinterpret_cast<const COrderedItemWithDBRecordID*>(b));
}

ArrayIndexT COrderedItemWithDBRecordIDList::AddSorted(ListValue value) {
    if (!value) {
        return 0;
    }
    auto* item = reinterpret_cast<COrderedItemWithDBRecordID*>(value);
    USortedList::AddSorted(value);
    Renumber();
    return IndexOfItem(item);
}

ArrayIndexT COrderedItemWithDBRecordIDList::InsertAtOrder(COrderedItemWithDBRecordID* item,
                                                          int32_t order, bool renumber) {
    if (!item) {
        return 0;
    }
    ArrayIndexT at = GetCount() + 1;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (static_cast<uint32_t>(GetOrderedAt(i)->GetOrder()) >= static_cast<uint32_t>(order)) {
            at = i;
            break;
        }
    }
    ListValue slot = reinterpret_cast<ListValue>(item);
    at = InsertItems(1, at, &slot, sizeof(slot));
    if (renumber) {
        Renumber();
    }
    return at;
}

bool COrderedItemWithDBRecordIDList::DeleteItem(CItemWithDBRecordId** item) {
    if (!item || !*item) {
        return false;
    }
    if (!CItemWithDBRecordIdList::DeleteItem(item)) {
        return false;
    }
    Renumber();
    return true;
}

void COrderedItemWithDBRecordIDList::DeleteAllItems() {
    DeleteAllInOnePass();
    Renumber();
}

void COrderedItemWithDBRecordIDList::Renumber() {
    int32_t next = 1;
    // Deleted records (order 0) only ahead of the others: already in order,
    // and the sort would move nothing.
    bool ordered = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        COrderedItemWithDBRecordID* item = GetOrderedAt(i);
        ordered = ordered && !(item->IsDeleted() && next > 1);
        item->SetOrder(item->IsDeleted() ? 0 : next++);
    }
    if (!ordered) {
        Sort();
    }
}

COrderedItemWithDBRecordID* COrderedItemWithDBRecordIDList::FindByOrder(int32_t order) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        COrderedItemWithDBRecordID* item = GetOrderedAt(i);
        if (!item->IsDeleted() && item->GetOrder() == order) {
            return item;
        }
    }
    return nullptr;
}

bool COrderedItemWithDBRecordIDList::SwapOrders(COrderedItemWithDBRecordID* a,
                                                COrderedItemWithDBRecordID* b) {
    if (!a || !b) {
        return false;
    }
    int32_t orderA = a->GetOrder();
    a->SetOrder(b->GetOrder());
    b->SetOrder(orderA);
    return true;
}

bool COrderedItemWithDBRecordIDList::MoveBy(int32_t order, int32_t step) {
    COrderedItemWithDBRecordID* item = FindByOrder(order);
    COrderedItemWithDBRecordID* other = FindByOrder(order + step);
    if (!item || !other) {
        return false;
    }
    SwapOrders(item, other);
    Sort();
    return true;
}

bool COrderedItemWithDBRecordIDList::MoveUp(int32_t order) {
    return MoveBy(order, -1);
}
bool COrderedItemWithDBRecordIDList::MoveDown(int32_t order) {
    return MoveBy(order, 1);
}

bool COrderedItemWithDBRecordIDList::MoveItemUp(COrderedItemWithDBRecordID* item) {
    return item && MoveUp(item->GetOrder());
}

bool COrderedItemWithDBRecordIDList::MoveItemDown(COrderedItemWithDBRecordID* item) {
    return item && MoveDown(item->GetOrder());
}

bool COrderedItemWithDBRecordIDList::MoveUpById(int32_t id) {
    return MoveItemUp(dynamic_cast<COrderedItemWithDBRecordID*>(FindByRecordId(id)));
}

bool COrderedItemWithDBRecordIDList::MoveDownById(int32_t id) {
    return MoveItemDown(dynamic_cast<COrderedItemWithDBRecordID*>(FindByRecordId(id)));
}
