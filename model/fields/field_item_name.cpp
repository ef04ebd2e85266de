/*
 * Implements the values of a pop-up field and the lists that hold them: copying, wire form,
 * sorting, and keeping reassignments in step with orders. List entries are pointer-sized values
 * that hold item pointers; positions count from 1 and 0 means no position. A deleted value stays
 * in the list under its old order while its reassignment names another value by order, so code
 * that changes live orders must rewrite those reassignments too. SortByName ends in RenumberOrders
 * and DeleteValue in RenumberAfterDelete. Neither puts the list back in order sequence;
 * SortByOrder does that.
 */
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

// The returned pointer points into text, not into this item, so it is good only while the caller
// keeps text alive and unchanged.
const char* CFieldItemName::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    return text.GetText();
}

// The clone carries what Members puts on the wire and nothing else, so a field added to the class
// but not to Members would have its default value in every clone.
std::unique_ptr<CItemToZaziz> CFieldItemName::Clone() const {
    return NBCopyThroughWire(*this);
}

// The casts select CFieldItemName's own Members on both sides, so even between two edit objects
// only the record part, order and name travel. The in-use mark and the reassignment of this object
// are not touched.
bool CFieldItemName::CopyItemNamePart(const CFieldItemName& other) {
    CNBReqBuffer buffer;
    NBWriteMembers(static_cast<const CFieldItemName&>(other), buffer);
    buffer.RewindToBody();
    return NBReadMembers(static_cast<CFieldItemName&>(*this), buffer);
}

// The source must be a different object: Clear runs first and would empty it before its members
// are written to the buffer.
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

// Two edit objects exchange the full wire form. A plain source has no in-use byte and no
// reassignment to write, so only the shared part is read from it and the two extra fields keep
// what Clear gave them, false and 0. As in the base class, the source must not be this object.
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

// Comparing as unsigned puts negative orders behind all others: -1 becomes 4294967295 and sorts
// after 5. SortByOrder uses the same rule and has to change together with this one, or sorted
// insertion and sorting would disagree.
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

// CreateItem is virtual, so an edit list gets an edit object here. Name, order and id are set
// before AddItem because the place in the list depends on the order. Until AddItem reports a
// position, created still owns the item and frees it on an early return; release then leaves it to
// the list.
CFieldItemName* CFieldItemNameList::AddNewItem(const char* name, int32_t order, int32_t recordId) {
    // The list's own kind of item, so an edit list's wire form stays whole.
    std::unique_ptr<CItemToZaziz> created(CreateItem());
    auto* item = dynamic_cast<CFieldItemName*>(created.get());
    if (item == nullptr) {
        return nullptr;
    }
    item->SetName(name);
    item->SetOrder(order);
    item->SetRecordID(recordId);
    if (!AddItem(item)) {
        return nullptr;
    }
    created.release();
    return item;
}

// Deleted values are passed over because one may share its order with a live value. With live 1,
// deleted 2 and live 2, order 2 gives the third item and index 3. When nothing matches, index is
// set to 0 rather than left alone.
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

// The target must not be this list, since RemoveAll would empty the source before the loop reads
// it; both CopyTo methods check that first. A value that cannot be copied or appended is left out
// and freed by created, and the remaining ones still go across.
void CFieldItemNameList::CopyItemsTo(CFieldItemNameList& target, bool includeDeleted) const {
    target.SetPrimarySortField(m_nPrimarySortField);
    target.SetPrimarySortDirection(m_nPrimarySortDirection);
    target.SetOwnerValue(m_nOwnerValue);
    // The old values are removed while the target's previous ownership setting still applies; only
    // the copies come under the new one.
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
        // Appending keeps the source's sequence, deleted values included, whereas a sorted insert
        // would place each copy by its order.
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

// Kind and owner value carry over, but the option byte starts at its default of 1; CopyTo is what
// transfers the option.
std::unique_ptr<CItemToZazizList> CFieldItemNameEditObjList::CreateEmptyList() const {
    return std::make_unique<CFieldItemNameEditObjList>(m_nItemKind, m_nOwnerValue);
}

bool CFieldItemNameEditObjList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteByte(m_nOption);
    return CFieldItemNameList::WriteToReqBuffer(buffer);
}

// The option is held in a local until the list behind it has been read, so a refused list leaves
// m_nOption unchanged. The position goes back to before the option byte, not merely to the start
// of the list form. The byte must be read first, as WriteToReqBuffer writes it first.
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

// A target that is not an edit list has no option and no reassignments to receive, so the call
// returns without clearing it. The check against this keeps CopyItemsTo from emptying its own
// source.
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

// The value at index is left out so that it does not clash with its own name. An index of 0 leaves
// out nothing, which suits a name that is not in the list yet.
bool CFieldItemNameEditObjList::IsNameUsedElsewhere(const char* name, ArrayIndexT index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldItemName* item = GetItemNameAt(i);
        if (i != index && item && !item->IsDeleted() && item->GetName() == name) {
            return true;
        }
    }
    return false;
}

// Works in two passes, because a deleted value may stand before the live one it names. The first
// gives live values 1..n and records pairs of old and new order; the second looks up each positive
// reassignment by old order. With live orders 1 and 7 the pairs are 1 to 1 and 7 to 2, so a
// reassignment to 7 becomes 2 and one to 9 becomes 0. The orders of deleted values do not change.
void CFieldItemNameEditObjList::RenumberOrders() {
    const std::vector<CFieldItemNameEditObj*> values = GetValuesInPlace();
    std::vector<std::pair<int32_t, int32_t>> newOrderOf;
    newOrderOf.reserve(values.size());
    int32_t next = 1;
    for (CFieldItemNameEditObj* item : values) {
        if (item && !item->IsDeleted()) {
            newOrderOf.emplace_back(item->GetOrder(), next);
            item->SetOrder(next++);
        }
    }
    // Stable, so of two live values with one old order the first still wins.
    std::stable_sort(newOrderOf.begin(), newOrderOf.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (CFieldItemNameEditObj* item : values) {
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

std::vector<CFieldItemNameEditObj*> CFieldItemNameEditObjList::GetValuesInPlace() const {
    // One block of pointer-sized items: read at once rather than item by item.
    std::vector<CFieldItemNameEditObj*> values(GetCount());
    const auto* block = static_cast<const ListValue*>(GetItemAddress(1));
    // Entry i is the list's item i + 1. For an empty list the loop does not run, so the block
    // address is not read.
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = reinterpret_cast<CFieldItemNameEditObj*>(block[i]);
    }
    return values;
}

// Deleted values are sorted along with the live ones but keep their old orders in RenumberOrders.
// The list then follows the names, not ascending orders, until SortByOrder is called.
void CFieldItemNameEditObjList::SortByName(bool descending, bool natural) {
    struct Key {
        // Null for a name without a block, which sorts first without case.
        const char* text;
        ListValue value;
    };
    std::vector<Key> keys;
    keys.reserve(GetCount());
    for (CFieldItemNameEditObj* item : GetValuesInPlace()) {
        const CNBString& name = item->GetName();
        // The condition groups as (natural or has data), so a null text arises only for the
        // comparison without case. The text pointers are borrowed from the items, whose names must
        // not change before the sort is done.
        keys.push_back({natural || name.GetData() ? name.GetText() : nullptr,
                        reinterpret_cast<ListValue>(item)});
    }
    // Descending swaps the test instead of reversing the result, so equal names keep their places
    // in both directions. Both tests are strict, as stable_sort requires.
    std::stable_sort(keys.begin(), keys.end(), [descending, natural](const Key& a, const Key& b) {
        const int32_t result =
            natural ? CompareNatural(a.text, b.text) : CompareTextsNoCase(a.text, b.text);
        return descending ? result > 0 : result < 0;
    });
    std::vector<ListValue> sorted(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        sorted[i] = keys[i].value;
    }
    // The same item pointers go back in a new sequence; no item is created or destroyed.
    // RenumberOrders must follow, as it numbers by list position.
    AssignValues(sorted.data(), static_cast<uint32_t>(sorted.size()));
    RenumberOrders();
}

// Only positions change here, not orders or reassignments. Call it after a renumbering or a swap
// to bring the positions back in line with the orders.
void CFieldItemNameEditObjList::SortByOrder() {
    std::vector<CFieldItemNameEditObj*> values = GetValuesInPlace();
    std::stable_sort(
        values.begin(), values.end(), [](const CFieldItemName* a, const CFieldItemName* b) {
            return static_cast<uint32_t>(a->GetOrder()) < static_cast<uint32_t>(b->GetOrder());
        });
    std::vector<ListValue> sorted(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        sorted[i] = reinterpret_cast<ListValue>(values[i]);
    }
    AssignValues(sorted.data(), static_cast<uint32_t>(sorted.size()));
}

// The old order is compared as it stands, so passing 0 or one of the negative codes would match
// the deleted values that carry it.
void CFieldItemNameEditObjList::ReplaceReassignTarget(int32_t oldOrder, int32_t newOrder) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(i);
        if (item && item->IsDeleted() && item->GetReassignTo() == oldOrder) {
            item->SetReassignTo(newOrder);
        }
    }
}

// An order of 0 is refused because 0 in a reassignment means none: the loop would take each value
// without a reassignment for one that names this order. The items keep their positions in the
// list.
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
        // The second test must be an else: swapping 1 and 2 with two separate tests would turn a
        // reassignment of 1 into 2 and straight back into 1.
        if (item->GetReassignTo() == orderA) {
            item->SetReassignTo(orderB);
        } else if (item->GetReassignTo() == orderB) {
            item->SetReassignTo(orderA);
        }
    }
    return true;
}

// The replacement's order is taken before the renumbering, which then moves it down where needed:
// deleting order 3 in favour of 5 stores 5 first and ends with 4. A replacement that is the item
// itself counts as none. The deleted mark has to be set before RenumberAfterDelete, which would
// otherwise count the item as live. If the item was never stored and the list owns its items, it
// no longer exists on return.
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

// Deleted values keep the order they had, so the order asked for must be the one from before the
// live values moved down.
int32_t CFieldItemNameEditObjList::DeletedReassignOfOrder(
    int32_t order, const CFieldItemNameEditObj& skipped) const {
    for (const CFieldItemNameEditObj* item : GetValuesInPlace()) {
        if (item && item != &skipped && item->IsDeleted() && item->GetOrder() == order) {
            return item->GetReassignTo();
        }
    }
    return 0;
}

namespace {

// The live values from at on, up to the first deleted one (returned, end
// when none): orders and reassignments above gone move down by one. Apart,
// with no call in its loop, so that the counts stay in registers.
const ListValue* ShiftLiveItemNames(const ListValue* at, const ListValue* end, int32_t gone,
                                    int32_t& live, int32_t& outOfStep) {
    int32_t liveHere = live;
    int32_t stepHere = outOfStep;
    for (; at != end; ++at) {
        auto* item = reinterpret_cast<CFieldItemNameEditObj*>(*at);
        if (!item) {
            continue;
        }
        if (item->IsDeleted()) {
            break;
        }
        int32_t order = item->GetOrder();
        // The local copy is lowered as well, since the step check below has to see the new order.
        if (order > gone) {
            item->SetOrder(--order);
        }
        const int32_t target = item->GetReassignTo();
        if (target > gone) {
            item->SetReassignTo(target - 1);
        }
        // The exclusive or is 0 only when the order equals the value's place among the live ones,
        // and the or keeps any difference found. Orders 1, 4 give 0 and then 4 ^ 2 = 6, so the
        // result stays nonzero.
        stepHere |= order ^ ++liveHere;
    }
    live = liveHere;
    outOfStep = stepHere;
    return at;
}

}  // namespace

void CFieldItemNameEditObjList::RenumberAfterDelete(const CFieldItemNameEditObj& deleted,
                                                    bool keepLeaveAsIs) {
    const int32_t gone = deleted.GetOrder();
    // Read before the loop below, which rewrites the deleted value's own reassignment; taking it
    // from there afterwards could move it down twice.
    const int32_t onward = deleted.GetReassignTo();
    auto moved = [gone](int32_t order) { return order > gone ? order - 1 : order; };
    // One pass over the list's block moves the live orders down and notes
    // where the deleted values stand; those few are resolved from the notes
    // afterwards, so the pass over the many live values stays tight. A
    // reassignment naming anything but the deleted value is checked against
    // the live orders last. A deleted value's order may repeat a live one's,
    // so the value being deleted is matched by identity.
    const auto* block = static_cast<const ListValue*>(GetItemAddress(1));
    const ArrayIndexT count = GetCount();
    // Places in the block, so that the pass keeps few values in hand.
    std::vector<const ListValue*> deletedAt;
    // Live orders running 1, 2, 3 ... (the editors keep them so) need no
    // table: then no live order differs from its place among the live.
    int32_t live = 0;
    int32_t outOfStep = 0;
    const ListValue* const end = block + count;
    // The helper stops on a deleted value, which is noted here, and the loop's own increment then
    // steps past it.
    for (const ListValue* at = block; at != end; ++at) {
        at = ShiftLiveItemNames(at, end, gone, live, outOfStep);
        if (at == end) {
            break;
        }
        deletedAt.push_back(at);
    }
    const bool consecutive = outOfStep == 0;
    const int32_t lastLive = live;
    // Holds the reassignment as it was before moving down, because deleted values are looked up by
    // their unmoved orders.
    struct Check {
        CFieldItemNameEditObj* item;
        int32_t target;
    };
    std::vector<Check> checks;
    std::vector<ArrayIndexT> neverStored;
    for (const ListValue* at : deletedAt) {
        auto* item = reinterpret_cast<CFieldItemNameEditObj*>(*at);
        // Every deleted value that was never stored is noted, not only the one being deleted now.
        // The position is counted from 1, as GetEditObjAt expects.
        if (item->IsNew()) {
            neverStored.push_back(static_cast<ArrayIndexT>(at - block) + 1);
        }
        const int32_t target = item->GetReassignTo();
        // The value being deleted keeps its code or replacement without a check against the live
        // orders; only the shift is applied.
        if (item == &deleted) {
            item->SetReassignTo(moved(target));
            continue;
        }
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
        std::vector<int32_t> liveOrders;
        // The live orders were already moved down, so they compare directly with the moved
        // reassignments. Sorting is needed for the binary search, as the list may not be in
        // ascending order.
        if (!consecutive) {
            for (ArrayIndexT i = 0; i < count; ++i) {
                const auto* item = reinterpret_cast<const CFieldItemNameEditObj*>(block[i]);
                if (item && !item->IsDeleted()) {
                    liveOrders.push_back(item->GetOrder());
                }
            }
            std::sort(liveOrders.begin(), liveOrders.end());
        }
        auto isLive = [&](int32_t order) {
            return consecutive ? order >= 1 && order <= lastLive
                               : std::binary_search(liveOrders.begin(), liveOrders.end(), order);
        };
        for (const Check& check : checks) {
            // That value's reassignment was moved down in the pass already.
            if (!isLive(check.item->GetReassignTo())) {
                check.item->SetReassignTo(DeletedReassignOfOrder(check.target, deleted));
            }
        }
    }
    // Going from the back keeps the smaller positions right while items are taken out. This has to
    // come last: the steps above still use the block, the noted places and the value being
    // deleted. The pointer is fetched before RemoveItems because the position names something else
    // afterwards.
    for (auto i = neverStored.rbegin(); i != neverStored.rend(); ++i) {
        CFieldItemNameEditObj* item = GetEditObjAt(*i);
        RemoveItems(1, *i);
        if (OwnsItems()) {
            delete item;
        }
    }
}
