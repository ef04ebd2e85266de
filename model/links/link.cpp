/*
 * Keeps links between items: an optional parent, a numbered list of children and a history of text
 * records, along with the summaries and attributes sent beside them. Edits in CLink match an item
 * by type and id, stamp it with the link's record id and renumber the children. Items are held by
 * unique_ptr until a list, which stores raw pointers, takes them over. Readers check a count
 * against the bytes left before creating entries. CLinkedItemInfoList also holds an index by type
 * and id, which must change together with its array.
 */
#include "model/links/link.h"

#include <new>

#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"
#include "model/users/user_base.h"

std::unique_ptr<CLinkedItem> CLinkedItem::Clone() const {
    // Every member travels on the wire, so the plain copy (of this class's
    // part) is what a peer would read; it spares a buffer per item.
    return std::make_unique<CLinkedItem>(*this);
}

CItemWithDBRecordId* CLinkedItemList::CreateItem() const {
    return new (std::nothrow) CLinkedItem;
}

ArrayIndexT CLinkedItemList::FindItemIndex(int32_t itemType, int32_t itemId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetLinkedItemAt(i)->IsItem(itemType, itemId)) {
            return i;
        }
    }
    return 0;
}

CLinkedItem* CLinkedItemList::FindItem(int32_t itemType, int32_t itemId) const {
    ArrayIndexT index = FindItemIndex(itemType, itemId);
    return index ? GetLinkedItemAt(index) : nullptr;
}

// Hands the item to the caller and drops its slot. RemoveChild and RemoveItem pass FindItem's
// result unchecked, so they depend on a null item giving index 0 here.
std::unique_ptr<CLinkedItem> CLinkedItemList::Take(const CLinkedItem* item) {
    ArrayIndexT index = IndexOfItem(item);
    if (!index) {
        return nullptr;
    }
    std::unique_ptr<CLinkedItem> taken(GetLinkedItemAt(index));
    RemoveItems(1, index);
    return taken;
}

std::unique_ptr<CLinkHistoryItem> CLinkHistoryItem::Clone() const {
    return NBCopyThroughWire(*this);
}

CItemWithDBRecordId* CLinkHistoryItemList::CreateItem() const {
    return new (std::nothrow) CLinkHistoryItem;
}

// Stamps the record with a user's name and the current time. A null lookup, a missing list or an
// unknown id leaves both names empty, but the time is still set. For userId -2 the whole display
// name goes into the first name; otherwise the record must be a CUserBase, and dynamic_cast turns
// anything else into no name.
void CLinkHistoryItem::SetUserAndTime(CHVLookup* lookup, int32_t userId) {
    m_strFirstName.Empty();
    m_strLastName.Empty();
    CItemToZazizList* users = lookup ? lookup->GetListByCode(kItemKindUser) : nullptr;
    CItemToZaziz* user = users ? users->FindItemByRecordID(userId) : nullptr;
    if (userId == -2) {
        if (user) {
            CNBString text;
            user->GetDisplayName(text);
            m_strFirstName.AssignString(text);
        }
    } else if (auto* named = dynamic_cast<CUserBase*>(user)) {
        m_strFirstName.AssignString(named->GetFirstName());
        m_strLastName.AssignString(named->GetLastName());
    }
    m_date.SetNow();
}

namespace {

// Unsigned, as the history has always shown it.
void AppendNumber(CNBString& text, const CLinkedItemInfo& entry) {
    text.AppendUnsigned(static_cast<uint32_t>(entry.GetNumber()));
}

void AppendNumberOrNothing(CNBString& text, const CLinkedItemInfo& entry) {
    // FormatNumber empties the text it is given, so it gets one of its own; passing text would
    // wipe the sentence built so far.
    CNBString number;
    entry.FormatNumber(number);
    text.AppendString(number);
}

}  // namespace

void CLinkHistoryItem::InitialCreation(CHVLookup* lookup, int32_t userId) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Initial Creation");
}

void CLinkHistoryItem::ItemRemoved(CHVLookup* lookup, int32_t userId,
                                   const CLinkedItemInfo& entry) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Defect Removed - Defect #");
    AppendNumberOrNothing(m_strInfo, entry);
    m_strInfo.Append(", ").AppendString(entry.GetTitle());
}

void CLinkHistoryItem::LinkBrokenItemRemoved(CHVLookup* lookup, int32_t userId,
                                             const CLinkedItemInfo& entry) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Link Broken - Defect Removed - Defect #");
    AppendNumberOrNothing(m_strInfo, entry);
    m_strInfo.Append(", ").AppendString(entry.GetTitle());
}

void CLinkHistoryItem::ItemAdded(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& entry) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Defect Added - Defect #");
    // An unnumbered or missing item shows no number rather than 4294967294.
    AppendNumberOrNothing(m_strInfo, entry);
    m_strInfo.Append(", ").AppendString(entry.GetTitle());
}

// The sentence names the arguments in reverse: into 7 and merged 12 give "Defect #12 was merged
// into Defect #7". Swapping them at a call still compiles, since both have the same type.
void CLinkHistoryItem::ItemMerged(CHVLookup* lookup, int32_t userId, const CLinkedItemInfo& into,
                                  const CLinkedItemInfo& merged) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Defect Merged - Defect #");
    AppendNumber(m_strInfo, merged);
    m_strInfo.Append(" was merged into Defect #");
    AppendNumber(m_strInfo, into);
}

void CLinkHistoryItem::ParentMergedIntoChild(CHVLookup* lookup, int32_t userId,
                                             const CLinkedItemInfo& child,
                                             const CLinkedItemInfo& parent) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("Link Broken - The parent defect #");
    AppendNumber(m_strInfo, parent);
    m_strInfo.Append(" was merged into child defect #");
    AppendNumber(m_strInfo, child);
}

void CLinkHistoryItem::ParentReplaced(CHVLookup* lookup, int32_t userId,
                                      const CLinkedItemInfo& newParent,
                                      const CLinkedItemInfo& oldParent) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("The previous parent defect #");
    AppendNumber(m_strInfo, oldParent);
    m_strInfo.Append(" was replaced with defect #");
    AppendNumber(m_strInfo, newParent);
}

void CLinkHistoryItem::ItemsReordered(CHVLookup* lookup, int32_t userId) {
    SetUserAndTime(lookup, userId);
    m_strInfo.Assign("The defects in the link were reordered");
}

// ---- CLink

CLink::CLink(const CLinkedItemInfoList& entries) {
    // Every entry becomes a child and no parent is set. AddChild drops a repeated type and id, so
    // the link can end up with fewer children than there are entries.
    for (int32_t i = 1; i <= entries.GetEntryCount(); ++i) {
        const CLinkedItemInfo* entry = entries.GetEntryAt(i);
        AddChild(std::make_unique<CLinkedItem>(entry->GetItemType(), entry->GetItemID()));
    }
}

bool CLink::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Cleared first, or one failed read would make the next good one fail too. The result needs
    // NBReadMembers to succeed and the flag to stay clear; NBCopyThroughWire turns false into a
    // null clone.
    m_bReadFailed = false;
    bool ok = NBReadMembers(*this, buffer);
    return ok && !m_bReadFailed;
}

std::unique_ptr<CItemToZaziz> CLink::Clone() const {
    return CloneLink();
}

std::unique_ptr<CLink> CLink::CloneLink() const {
    return NBCopyThroughWire(*this);
}

// The parent and the children carry a copy of the link's id, so a link that gets its id late has
// to pass it on to items already added.
void CLink::SetRecordID(int32_t id) {
    CItemWithDBRecordId::SetRecordID(id);
    if (m_pParent) {
        m_pParent->SetLinkId(id);
    }
    for (ArrayIndexT i = 1; i <= m_children.GetCount(); ++i) {
        m_children.GetLinkedItemAt(i)->SetLinkId(id);
    }
}

// The flag and the status say the same thing, so both are set here; changing one alone would let
// them disagree.
void CLink::SetBroken(bool broken) {
    m_bBroken = broken;
    m_nStatus = broken ? kLinkStatusBroken : kLinkStatusIntact;
}

CLinkHistoryItem* CLink::AddHistoryItem(std::unique_ptr<CLinkHistoryItem> item) {
    if (!item) {
        return nullptr;
    }
    item->SetLinkId(GetRecordID());
    CLinkHistoryItem* added = item.get();
    if (!m_history.AddItem(item.get())) {
        return nullptr;
    }
    // Released only after the list has accepted the pointer; on the failing path above, the
    // unique_ptr still deletes the record.
    item.release();
    m_history.Renumber();
    return added;
}

// Adds an item once per type and id. When one is already held, that one is returned and the passed
// item is deleted, so a caller must go on with the result and not with a pointer kept from before.
CLinkedItem* CLink::AddChild(std::unique_ptr<CLinkedItem> item) {
    if (!item) {
        return nullptr;
    }
    if (CLinkedItem* held = m_children.FindItem(item->GetItemType(), item->GetItemID())) {
        return held;
    }
    item->SetLinkId(GetRecordID());
    CLinkedItem* added = item.get();
    if (!m_children.AddItem(item.get())) {
        return nullptr;
    }
    item.release();
    m_children.Renumber();
    return added;
}

// Skips the duplicate search of AddChild, so the caller must pass items the link does not hold
// yet. Renumber runs once at the end instead of for each item. Null entries are passed over, and
// an item the list refuses is deleted with the vector.
void CLink::AppendNewChildren(std::vector<std::unique_ptr<CLinkedItem>> items) {
    for (std::unique_ptr<CLinkedItem>& item : items) {
        if (item == nullptr) {
            continue;
        }
        item->SetLinkId(GetRecordID());
        if (m_children.AddItem(item.get())) {
            item.release();
        }
    }
    m_children.Renumber();
}

// The move empties m_pParent whatever AddChild does. If the children already hold this type and
// id, AddChild keeps theirs and deletes the old parent.
void CLink::DemoteParent() {
    if (m_pParent) {
        AddChild(std::move(m_pParent));
    }
}

std::unique_ptr<CLinkedItem> CLink::RemoveChild(const CLinkedItem& item) {
    std::unique_ptr<CLinkedItem> taken =
        m_children.Take(m_children.FindItem(item.GetItemType(), item.GetItemID()));
    if (taken) {
        m_children.Renumber();
    }
    return taken;
}

// Losing the parent marks the link broken and leaves the children as they are; losing a child only
// renumbers the rest. The item is deleted either way.
void CLink::RemoveItem(int32_t itemType, int32_t itemId) {
    if (m_pParent && m_pParent->IsItem(itemType, itemId)) {
        m_pParent.reset();
        SetBroken(true);
        return;
    }
    if (m_children.Take(m_children.FindItem(itemType, itemId))) {
        m_children.Renumber();
    }
}

// Keeps the item in the link, flagged as deleted, where RemoveItem would drop it. A deleted parent
// moves in among the children and leaves the link without a parent; SetBroken is not called here,
// so the status stays as it was.
void CLink::MarkItemDeleted(int32_t itemType, int32_t itemId) {
    if (m_pParent && m_pParent->IsItem(itemType, itemId)) {
        m_pParent->SetDeleted(true);
        CLinkedItem* parent = m_pParent.release();
        // Ownership was given up before the add, so a refused pointer has to be deleted by hand.
        if (!m_children.AddItem(parent)) {
            delete parent;
        }
    } else if (CLinkedItem* child = m_children.FindItem(itemType, itemId)) {
        child->SetDeleted(true);
        child->SetOrder(static_cast<int32_t>(m_children.GetCount()));
    }
    m_children.Renumber();
}

// Replaces the parent and keeps the old one as a child. With parent 4 and children 5 and 6,
// setting 5 leaves parent 5 and children 4 and 6. Null just demotes the present parent.
void CLink::SetParent(std::unique_ptr<CLinkedItem> item) {
    if (!item) {
        DemoteParent();
        return;
    }
    item->SetLinkId(GetRecordID());
    if (m_pParent) {
        if (m_pParent->GetRecordID() == item->GetRecordID() &&
            m_pParent->GetItemID() == item->GetItemID()) {
            return;
        }
        // Taken out of the children first, so the new parent is not listed in both places. The
        // child object removed here is deleted, as the result is ignored.
        RemoveChild(*item);
        DemoteParent();
    } else {
        RemoveChild(*item);
    }
    m_pParent = std::move(item);
    m_pParent->SetOrder(0);
}

bool CLink::IsParent(int32_t itemType, int32_t itemId) const {
    return m_pParent && m_pParent->IsItem(itemType, itemId);
}

bool CLink::IsChildInParentChildLink(int32_t itemType, int32_t itemId) const {
    return m_bParentChild && m_children.FindItem(itemType, itemId) != nullptr;
}

bool CLink::ContainsItem(int32_t itemType, int32_t itemId) const {
    return FindItem(itemType, itemId) != nullptr;
}

CLinkedItem* CLink::FindItem(int32_t itemType, int32_t itemId) const {
    if (IsParent(itemType, itemId)) {
        return m_pParent.get();
    }
    return m_children.FindItem(itemType, itemId);
}

CLinkList::CLinkList(int32_t ownerValue) : CItemToZazizList(kItemKindLink, ownerValue) {
    m_nPrimarySortField = kSortByRecordId;
}

CItemToZaziz* CLinkList::CreateItem() const {
    return new (std::nothrow) CLink;
}

std::unique_ptr<CItemToZazizList> CLinkList::CreateEmptyList() const {
    return std::make_unique<CLinkList>(m_nOwnerValue);
}

// ---- CLinkedItemInfo

bool CLinkedItemInfo::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nItemType);
    buffer.WriteLong(m_nItemId);
    buffer.WriteLong(m_nNumber);
    buffer.WriteNBString(m_strTitle);
    buffer.WriteNBString(m_strStatusText);
    for (bool flag : {m_bOpen, m_bSecondFlag, m_bMissing, m_bInBrokenLink, m_bIsParent, m_bIsChild,
                      m_bMayReopen, m_bMayClose}) {
        buffer.WriteByte(flag ? 1 : 0);
    }
    buffer.WriteLong(GetLinkIDCount());
    for (int32_t i = 1; i <= GetLinkIDCount(); ++i) {
        buffer.WriteLong(GetLinkIDAt(i));
    }
    return true;
}

bool CLinkedItemInfo::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    m_linkIds.clear();
    m_nItemType = buffer.ReadLong();
    m_nItemId = buffer.ReadLong();
    m_nNumber = buffer.ReadLong();
    buffer.ReadString(m_strTitle);
    buffer.ReadString(m_strStatusText);
    for (bool* flag : {&m_bOpen, &m_bSecondFlag, &m_bMissing, &m_bInBrokenLink, &m_bIsParent,
                       &m_bIsChild, &m_bMayReopen, &m_bMayClose}) {
        *flag = buffer.ReadByte() != 0;
    }
    int32_t count = buffer.ReadLong();
    // Checked before reserve, so a wild count can't claim memory: 1000 ids need 4000 bytes in the
    // buffer. On false the other members have already been overwritten, so the entry is no longer
    // usable; the list reader drops it.
    if (count < 0 || !buffer.CanHold(count, 4)) {
        return false;
    }
    m_linkIds.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        m_linkIds.push_back(buffer.ReadLong());
    }
    return true;
}

std::unique_ptr<CLinkedItemInfo> CLinkedItemInfo::Clone() const {
    // Every member travels on the wire, so the plain copy (of this class's
    // part) is what a peer would read; it spares a buffer per entry.
    return std::make_unique<CLinkedItemInfo>(*this);
}

// Type and id are kept, so a list that indexes the entry can still find it, and FormatNumber
// writes nothing for this number.
void CLinkedItemInfo::SetNotFound() {
    m_nNumber = kLinkedItemNotFound;
    m_strTitle.Assign("Defect not found in database");
    m_bMissing = true;
}

// Type and id can change here, so fill an entry before Append: the list files it under the key it
// has at that moment.
void CLinkedItemInfo::SetFromIssue(int32_t recordId, int32_t number, const char* summary,
                                   const char* statusText, bool closed) {
    m_nItemType = kItemKindDefect;
    m_nItemId = recordId;
    m_nNumber = number;
    m_strTitle.Assign(summary ? summary : "");
    m_strStatusText.Assign(statusText ? statusText : "");
    m_bOpen = !closed;
}

void CLinkedItemInfo::AddLinkID(const CLink& link) {
    AddLinkID(link.GetRecordID());
}

void CLinkedItemInfo::AddLinkID(int32_t linkId) {
    if (!HasLinkID(linkId)) {
        // Most items sit in a few links: room for four at once, not one by one.
        if (m_linkIds.empty()) {
            m_linkIds.reserve(4);
        }
        m_linkIds.push_back(linkId);
    }
}

void CLinkedItemInfo::RemoveLinkID(const CLink& link) {
    RemoveLinkID(link.GetRecordID());
}

void CLinkedItemInfo::RemoveLinkID(int32_t linkId) {
    // Runs from the end because erase moves later ids down. It goes on after a match, since ids
    // read from a buffer are not checked for repeats.
    for (int32_t i = GetLinkIDCount(); i >= 1; --i) {
        if (GetLinkIDAt(i) == linkId) {
            m_linkIds.erase(m_linkIds.begin() + (i - 1));
        }
    }
}

bool CLinkedItemInfo::HasLinkID(int32_t linkId) const {
    for (int32_t i = 1; i <= GetLinkIDCount(); ++i) {
        if (GetLinkIDAt(i) == linkId) {
            return true;
        }
    }
    return false;
}

int32_t CLinkedItemInfo::GetLinkIDAt(int32_t position) const {
    if (position < 1 || position > GetLinkIDCount()) {
        return -1;
    }
    return m_linkIds[static_cast<size_t>(position - 1)];
}

void CLinkedItemInfo::FormatNumber(CNBString& text) const {
    text.Empty();
    if (m_nNumber != kLinkedItemNoNumber && m_nNumber != kLinkedItemNotFound) {
        text.AppendUnsigned(static_cast<uint32_t>(m_nNumber));
    }
}

// ---- CLinkedItemInfoList

CLinkedItemInfoList::~CLinkedItemInfoList() {
    DeleteAll();
}

// Deletes the entries and clears the index and the duplicate mark with them; an index left behind
// would answer FindItem with freed entries.
void CLinkedItemInfoList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete PtrAt<CLinkedItemInfo>(i);
    }
    RemoveAllItems();
    m_byItem.Clear();
    m_bHasDuplicates = false;
}

// Takes an entry out of the index before it is deleted. With two entries of one type and id, the
// index knows the first; when that one goes, the scan finds the second and indexes it, or FindItem
// would miss it. If the index holds the other entry, nothing needs changing.
void CLinkedItemInfoList::Forget(const CLinkedItemInfo* entry) {
    const uint64_t key = Key(entry->GetItemType(), entry->GetItemID());
    if (m_byItem.Find(key) != entry) {
        return;
    }
    m_byItem.Erase(key);
    // Only DeleteAll clears this mark, so it means there may be duplicates; while it is off, the
    // scan is spared.
    if (!m_bHasDuplicates) {
        return;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CLinkedItemInfo* other = PtrAt<CLinkedItemInfo>(i);
        if (other && other != entry && other->IsItem(entry->GetItemType(), entry->GetItemID())) {
            m_byItem.Insert(key, other);
            return;
        }
    }
}

ArrayIndexT CLinkedItemInfoList::PositionOf(const CLinkedItemInfo* entry) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (PtrAt<CLinkedItemInfo>(i) == entry) {
            return i;
        }
    }
    return 0;
}

void CLinkedItemInfoList::DeleteEntryAt(ArrayIndexT index) {
    CLinkedItemInfo* entry = PtrAt<CLinkedItemInfo>(index);
    // Forget reads the entry's type and id, so the delete has to come last.
    RemoveItems(1, index);
    if (entry) {
        Forget(entry);
        delete entry;
    }
}

bool CLinkedItemInfoList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    int32_t present = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        present += PtrAt<CLinkedItemInfo>(i) ? 1 : 0;
    }
    buffer.WriteLong(present);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CLinkedItemInfo* entry = PtrAt<CLinkedItemInfo>(i);
        if (!entry) {
            return false;
        }
        entry->WriteToReqBuffer(buffer);
    }
    return true;
}

// -1 in place of the count tells a missing list from an empty one. ReadFromReqBuffer returns false
// for it, with the list left empty.
bool CLinkedItemInfoList::WriteToReqBuffer(const CLinkedItemInfoList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

// Old contents go first, and a failure halfway deletes what was read, so false means an empty list
// and not a partial one.
bool CLinkedItemInfoList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = buffer.ReadLong();
    if (count < 0 || !buffer.CanHold(count, CLinkedItemInfo::kMinWireBytes)) {
        return false;
    }
    ReserveEntries(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CLinkedItemInfo>();
        if (!entry->ReadFromReqBuffer(buffer) || !Append(std::move(entry))) {
            DeleteAll();
            return false;
        }
    }
    return true;
}

void CLinkedItemInfoList::ReserveEntries(uint32_t more) {
    Reserve(more);
    m_byItem.Reserve(m_byItem.Size() + more);
}

bool CLinkedItemInfoList::Append(std::unique_ptr<CLinkedItemInfo> entry) {
    if (!entry || !AppendItem(reinterpret_cast<ListValue>(entry.get()))) {
        return false;
    }
    // Insert fails when the key is taken: the earlier entry stays the one FindItem returns, and
    // the new one is reached by position only.
    if (!m_byItem.Insert(Key(entry->GetItemType(), entry->GetItemID()), entry.get())) {
        m_bHasDuplicates = true;
    }
    entry.release();
    return true;
}

CLinkedItemInfo* CLinkedItemInfoList::GetEntryAt(int32_t position) const {
    if (position < 1 || position > GetEntryCount()) {
        return nullptr;
    }
    return PtrAt<CLinkedItemInfo>(static_cast<ArrayIndexT>(position));
}

CLinkedItemInfo* CLinkedItemInfoList::FindItem(int32_t itemType, int32_t itemId,
                                               ArrayIndexT* index) const {
    CLinkedItemInfo* entry = m_byItem.Find(Key(itemType, itemId));
    if (index) {
        *index = entry ? PositionOf(entry) : 0;
    }
    return entry;
}

void CLinkedItemInfoList::RemoveItem(int32_t itemType, int32_t itemId) {
    if (CLinkedItemInfo* entry = FindItem(itemType, itemId)) {
        DeleteEntryAt(PositionOf(entry));
    }
}

void CLinkedItemInfoList::RemoveLinkFromItems(const CLink& link) {
    RemoveLinkFromItems(link.GetRecordID());
}

void CLinkedItemInfoList::RemoveLinkFromItems(int32_t linkId) {
    // Backwards, since DeleteEntryAt shifts the entries after i. An entry with links 3 and 8
    // survives the removal of 3, one with 3 alone is deleted, and so is one that had no links to
    // begin with.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CLinkedItemInfo* entry = PtrAt<CLinkedItemInfo>(i);
        if (!entry) {
            continue;
        }
        entry->RemoveLinkID(linkId);
        if (entry->GetLinkIDCount() == 0) {
            DeleteEntryAt(i);
        }
    }
}

// ---- CLinkAttributes

bool CLinkAttributes::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nDefinitionId);
    buffer.WriteByte(m_bBroken ? 1 : 0);
    buffer.WriteByte(m_bIsParent ? 1 : 0);
    buffer.WriteByte(m_bIsChild ? 1 : 0);
    return true;
}

bool CLinkAttributes::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Tested before anything is read, so false leaves the members as they were. The layout is a
    // long and three bytes, seven in all, and kWireBytes has to follow it.
    if (!buffer.CanHold(1, kWireBytes)) {
        return false;
    }
    m_nDefinitionId = buffer.ReadLong();
    m_bBroken = buffer.ReadByte() != 0;
    m_bIsParent = buffer.ReadByte() != 0;
    m_bIsChild = buffer.ReadByte() != 0;
    return true;
}

CLinkAttributesList::~CLinkAttributesList() {
    DeleteAll();
}

void CLinkAttributesList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete PtrAt<CLinkAttributes>(i);
    }
    RemoveAllItems();
}

int32_t CLinkAttributesList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CLinkAttributes*>(a);
    const auto* y = reinterpret_cast<const CLinkAttributes*>(b);
    // A null sorts before an entry, and two nulls tie. The ids are compared and not subtracted, so
    // large opposite values cannot overflow.
    if (!x || !y) {
        return x ? 1 : (y ? -1 : 0);
    }
    return x->m_nDefinitionId < y->m_nDefinitionId ? -1 : (x->m_nDefinitionId > y->m_nDefinitionId);
}

bool CLinkAttributesList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    int32_t present = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        present += PtrAt<CLinkAttributes>(i) ? 1 : 0;
    }
    buffer.WriteLong(present);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CLinkAttributes* entry = PtrAt<CLinkAttributes>(i);
        if (!entry) {
            return false;
        }
        entry->WriteToReqBuffer(buffer);
    }
    return true;
}

bool CLinkAttributesList::WriteToReqBuffer(const CLinkAttributesList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

// Add places each entry by definition id, so the order on the wire does not matter. A false result
// leaves the list empty.
bool CLinkAttributesList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = buffer.ReadLong();
    if (count < 0 || !buffer.CanHold(count, CLinkAttributes::kWireBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CLinkAttributes>();
        if (!entry->ReadFromReqBuffer(buffer) || !Add(std::move(entry))) {
            DeleteAll();
            return false;
        }
    }
    return true;
}

std::unique_ptr<CLinkAttributesList> CLinkAttributesList::Clone() const {
    auto copy = std::make_unique<CLinkAttributesList>();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (const CLinkAttributes* entry = PtrAt<CLinkAttributes>(i)) {
            copy->Add(std::make_unique<CLinkAttributes>(*entry));
        }
    }
    return copy;
}

bool CLinkAttributesList::IsEqual(const CLinkAttributesList& other) const {
    // Compares position by position, which works because Add keeps both lists sorted: ids added as
    // 3, 8 and as 8, 3 line up.
    if (GetEntryCount() != other.GetEntryCount()) {
        return false;
    }
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        if (!(*GetEntryAt(i) == *other.GetEntryAt(i))) {
            return false;
        }
    }
    return true;
}

bool CLinkAttributesList::Add(std::unique_ptr<CLinkAttributes> entry) {
    if (!entry) {
        return false;
    }
    AddSorted(reinterpret_cast<ListValue>(entry.release()));
    return true;
}

CLinkAttributes* CLinkAttributesList::GetEntryAt(int32_t position) const {
    if (position < 1 || position > GetEntryCount()) {
        return nullptr;
    }
    return PtrAt<CLinkAttributes>(static_cast<ArrayIndexT>(position));
}

// Scans from the start and returns the first match; index, when given, is written on a miss too,
// as 0.
CLinkAttributes* CLinkAttributesList::FindById(int32_t definitionId, ArrayIndexT* index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CLinkAttributes* entry = PtrAt<CLinkAttributes>(i);
        if (entry && entry->m_nDefinitionId == definitionId) {
            if (index) {
                *index = i;
            }
            return entry;
        }
    }
    if (index) {
        *index = 0;
    }
    return nullptr;
}
