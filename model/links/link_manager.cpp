/*
 * Keeps three structures in step: m_links holds the links, m_linkById finds the same objects by
 * record id, and m_index has an entry per item with the ids of its links. AddLink fills all three,
 * while HoldLink fills only the list and the map. ReadFromReqBuffer loads the index and the list
 * and then rebuilds the map. ComputeLinkStates derives the parent, child, broken and may-change
 * flags from links, entries and definitions, so they describe the state at its last run. The
 * remaining methods look links up, swap them or copy parts out.
 */
#include "model/links/link_manager.h"

#include <set>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "model/links/link_definition.h"

CLinkManager::CLinkManager() = default;

CLinkManager::~CLinkManager() = default;

void CLinkManager::Clear() {
    // The map holds bare pointers to the links in m_links, so it is emptied before the list.
    m_linkById.Clear();
    m_index.DeleteAll();
    m_links.RemoveAll();
}

// Needed whenever m_links was filled without HoldLink, as when reading from a buffer; until then
// FindLink would not know the links.
void CLinkManager::RebuildLinkMap() {
    m_linkById.Clear();
    m_linkById.Reserve(m_links.GetCount());
    for (ArrayIndexT i = 1; i <= m_links.GetCount(); ++i) {
        CLink* link = m_links.GetLinkAt(i);
        m_linkById.Insert(link->GetRecordID(), link);
    }
}

void CLinkManager::Reserve(int32_t links) {
    // Zero and negative counts stop here, before the cast: -1 would become 4294967295.
    if (links <= 0) {
        return;
    }
    const auto more = static_cast<uint32_t>(links);
    m_links.Reserve(more);
    // Asked for as a total: with 40 links held and 10 to come, the map gets 50.
    m_linkById.Reserve(m_linkById.Size() + more);
    m_index.ReserveEntries(more);
}

bool CLinkManager::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The index goes before the links, and ReadFromReqBuffer relies on that order.
    return m_index.WriteToReqBuffer(buffer) && m_links.WriteToReqBuffer(buffer);
}

bool CLinkManager::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    Clear();
    // A failure in either part empties the manager again, so a half-read set is never left behind.
    if (!m_index.ReadFromReqBuffer(buffer) || !m_links.ReadFromReqBuffer(buffer)) {
        Clear();
        return false;
    }
    RebuildLinkMap();
    return true;
}

CLink* CLinkManager::FindLink(int32_t linkId) const {
    return m_linkById.Find(linkId);
}

CLinkedItemInfo* CLinkManager::FindItemInfo(int32_t itemType, int32_t itemId) const {
    return m_index.FindItem(itemType, itemId);
}

// Refuses an item that already has an entry, and the entry handed in is then destroyed. It must
// not be null, as it is read before any check.
bool CLinkManager::AppendEntry(std::unique_ptr<CLinkedItemInfo> entry) {
    if (FindItemInfo(entry->GetItemType(), entry->GetItemID())) {
        return false;
    }
    return m_index.Append(std::move(entry));
}

CLinkedItemInfo* CLinkManager::EnsureEntry(int32_t itemType, int32_t itemId) {
    if (CLinkedItemInfo* entry = FindItemInfo(itemType, itemId)) {
        return entry;
    }
    // Known absent, so no second look-up through AppendEntry.
    auto entry = std::make_unique<CLinkedItemInfo>(itemType, itemId);
    // Taken before the move, which leaves the unique_ptr empty. Callers get null when the index
    // does not accept the entry.
    CLinkedItemInfo* raw = entry.get();
    return m_index.Append(std::move(entry)) ? raw : nullptr;
}

// Puts a link into the map and the list without touching the item index. Ownership is given up
// only after both have accepted it; until then a refused link is destroyed on return.
bool CLinkManager::HoldLink(std::unique_ptr<CLink> link) {
    if (!link) {
        return false;
    }
    CLink* raw = link.get();
    if (!m_linkById.Insert(raw->GetRecordID(), raw)) {
        return false;
    }
    // A result of 0 means that the list did not take the link. The map entry must go again, or it
    // would point at a link about to be destroyed.
    if (m_links.AddItem(raw) == 0) {
        m_linkById.Erase(raw->GetRecordID());
        return false;
    }
    link.release();
    return true;
}

bool CLinkManager::AddLink(std::unique_ptr<CLink> link) {
    // Kept because the move empties the parameter. It is used only after HoldLink succeeded, when
    // the link is known to be non-null and alive.
    CLink* raw = link.get();
    if (!HoldLink(std::move(link))) {
        return false;
    }
    if (const CLinkedItem* parent = raw->GetParent()) {
        if (CLinkedItemInfo* entry = EnsureEntry(parent->GetItemType(), parent->GetItemID())) {
            entry->AddLinkID(*raw);
        }
    }
    const CLinkedItemList& children = raw->GetChildren();
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        const CLinkedItem* child = children.GetLinkedItemAt(i);
        if (CLinkedItemInfo* entry = EnsureEntry(child->GetItemType(), child->GetItemID())) {
            entry->AddLinkID(*raw);
            // Holds until the next ComputeLinkStates, which resets the flag and goes by the
            // definition instead of by whether the link has a parent.
            if (raw->HasParent()) {
                entry->m_bIsChild = true;
            }
        }
    }
    return true;
}

std::unique_ptr<CLink> CLinkManager::RemoveLink(int32_t linkId) {
    CLink* link = FindLink(linkId);
    if (!link) {
        return nullptr;
    }
    // Every entry, not only the link's items: the held link may have been
    // changed since it was added.
    m_index.RemoveLinkFromItems(linkId);
    m_linkById.Erase(linkId);
    // The list lets go of the pointer here, and the unique_ptr returned below becomes its owner.
    m_links.RemoveItems(1, m_links.IndexOfItem(link));
    return std::unique_ptr<CLink>(link);
}

// Returns the link that had the same record id, or null if there was none; the caller owns it.
std::unique_ptr<CLink> CLinkManager::ReplaceLink(std::unique_ptr<CLink> link) {
    if (!link) {
        return nullptr;
    }
    std::unique_ptr<CLink> old = RemoveLink(link->GetRecordID());
    // A link with neither parent nor children is not stored, so replacing with an empty link
    // amounts to removing the old one.
    if (link->HasParent() || link->GetChildren().GetCount() > 0) {
        HoldLink(std::move(link));
    }
    return old;
}

// Swaps the object in place: the list position and the link ids in the item entries stay, whereas
// ReplaceLink goes through RemoveLink, which drops both. The argument is a reference so that the
// caller still owns the new link when null comes back.
std::unique_ptr<CLink> CLinkManager::ExchangeLink(std::unique_ptr<CLink>& link) {
    CLink* old = link ? FindLink(link->GetRecordID()) : nullptr;
    if (!old) {
        return nullptr;
    }
    const ArrayIndexT index = m_links.IndexOfItem(old);
    if (index == 0) {
        return nullptr;
    }
    // Released only now that the position is known, since from here on the list slot holds the
    // link.
    CLink* raw = link.release();
    m_links.SetValueAt(index, reinterpret_cast<ListValue>(raw));
    // The id is already in the map, so its pointer is overwritten; left alone, it would still lead
    // to the old link handed to the caller.
    m_linkById.Assign(raw->GetRecordID(), raw);
    return std::unique_ptr<CLink>(old);
}

void CLinkManager::RemoveLinkedItemInfo(int32_t itemType, int32_t itemId) {
    m_index.RemoveItem(itemType, itemId);
}

// Marks the links of a missing item as broken, and with them the entries of all items on those
// links, the missing item's own included.
void CLinkManager::MarkLinksOfMissingItem(const CLinkedItemInfo& entry) {
    if (!entry.m_bMissing) {
        return;
    }
    for (int32_t i = 1; i <= entry.GetLinkIDCount(); ++i) {
        CLink* link = FindLink(entry.GetLinkIDAt(i));
        if (!link) {
            continue;
        }
        link->SetBroken(true);
        if (CLinkedItemInfo* parent = FindEntry(link->GetParent())) {
            parent->m_bInBrokenLink = true;
        }
        const CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
            if (CLinkedItemInfo* child = FindEntry(children.GetLinkedItemAt(k))) {
                child->m_bInBrokenLink = true;
            }
        }
    }
}

// Sums up an item's links per definition. The flags are ORed: if the item is the parent in a
// broken link and a child in an intact one of the same definition, the single record has all three
// flags set. No link ids gives null, while ids that lead to no link give an empty list.
std::unique_ptr<CLinkAttributesList> CLinkManager::GetLinkAttributesForItem(
    const CLinkedItemInfo& entry) const {
    if (entry.GetLinkIDCount() == 0) {
        return nullptr;
    }
    auto list = std::make_unique<CLinkAttributesList>();
    for (int32_t i = 1; i <= entry.GetLinkIDCount(); ++i) {
        const CLink* link = FindLink(entry.GetLinkIDAt(i));
        if (!link) {
            continue;
        }
        CLinkAttributes* attributes = list->FindById(link->GetDefinitionID());
        if (!attributes) {
            auto added = std::make_unique<CLinkAttributes>(link->GetDefinitionID());
            attributes = added.get();
            list->Add(std::move(added));
        }
        attributes->m_bBroken = attributes->m_bBroken || link->IsBroken();
        attributes->m_bIsParent =
            attributes->m_bIsParent || link->IsParent(entry.GetItemType(), entry.GetItemID());
        attributes->m_bIsChild =
            attributes->m_bIsChild ||
            link->IsChildInParentChildLink(entry.GetItemType(), entry.GetItemID());
    }
    return list;
}

// Gives clones, parent first and then the children in link order, so changing the result leaves
// the index alone. Items without an entry are left out; an unknown link gives null.
std::unique_ptr<CLinkedItemInfoList> CLinkManager::GetItemsOfLink(int32_t linkId) const {
    const CLink* link = FindLink(linkId);
    if (!link) {
        return nullptr;
    }
    auto items = std::make_unique<CLinkedItemInfoList>();
    if (const CLinkedItemInfo* parent = FindEntry(link->GetParent())) {
        items->Append(parent->Clone());
    }
    const CLinkedItemList& children = link->GetChildren();
    for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
        if (const CLinkedItemInfo* child = FindEntry(children.GetLinkedItemAt(k))) {
            items->Append(child->Clone());
        }
    }
    return items;
}

// Copies the item's links and the entries of the items on them into a new manager. The item itself
// gets in by way of its links, so one without links yields an empty manager; null means that it
// has no entry.
std::unique_ptr<CLinkManager> CLinkManager::CreateManagerForItem(int32_t itemType,
                                                                 int32_t itemId) const {
    const CLinkedItemInfo* center = FindItemInfo(itemType, itemId);
    if (!center) {
        return nullptr;
    }
    auto cut = std::make_unique<CLinkManager>();
    std::vector<std::pair<int32_t, int32_t>> items;
    // The set filters out items seen on an earlier link, while the vector keeps the order in which
    // they were first met.
    std::set<std::pair<int32_t, int32_t>> collected;
    auto collect = [&](const CLinkedItem* item) {
        if (item && collected.emplace(item->GetItemType(), item->GetItemID()).second) {
            items.emplace_back(item->GetItemType(), item->GetItemID());
        }
    };
    for (int32_t i = 1; i <= center->GetLinkIDCount(); ++i) {
        const CLink* link = FindLink(center->GetLinkIDAt(i));
        if (!link) {
            continue;
        }
        if (!cut->FindLink(link->GetRecordID())) {
            // HoldLink, not AddLink: AddLink would create blank entries, and the check below would
            // then pass over the full clones.
            cut->HoldLink(link->CloneLink());
        }
        collect(link->GetParent());
        const CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
            collect(children.GetLinkedItemAt(k));
        }
    }
    for (const auto& [type, id] : items) {
        if (const CLinkedItemInfo* entry = FindItemInfo(type, id)) {
            if (!cut->FindItemInfo(type, id)) {
                cut->AppendEntry(entry->Clone());
            }
        }
    }
    return cut;
}

// Works in three steps whose order matters: reset the entries, mark the links of missing items,
// then walk the links with their definitions. Returns the number of links held.
int32_t CLinkManager::ComputeLinkStates(const CLinkDefinitionList& definitions) {
    bool anyMissing = false;
    for (int32_t i = 1; i <= m_index.GetEntryCount(); ++i) {
        CLinkedItemInfo* entry = m_index.GetEntryAt(i);
        // The later steps only switch these three flags on, so a value left from an earlier run
        // would stick without this reset.
        entry->m_bIsParent = false;
        entry->m_bIsChild = false;
        entry->m_bInBrokenLink = false;
        entry->m_bMayReopen = true;
        entry->m_bMayClose = true;
        entry->m_bMissing = entry->m_nNumber == kLinkedItemNotFound;
        anyMissing = anyMissing || entry->m_bMissing;
    }
    // A second walk of every entry only when one is missing: marking the
    // others does nothing.
    for (int32_t i = 1; anyMissing && i <= m_index.GetEntryCount(); ++i) {
        MarkLinksOfMissingItem(*m_index.GetEntryAt(i));
    }
    // One pass, each item found once: what a definition sees of a link is its
    // entries' open and may-close / may-re-open flags, which the marking here
    // never writes. The view is reused, so its child list keeps its room.
    CLinkStateView view;
    // Links of one definition mostly come together: each run finds it once.
    int32_t definitionId = 0;
    const CLinkDefinition* definition = nullptr;
    for (ArrayIndexT i = 1; i <= m_links.GetCount(); ++i) {
        CLink* link = m_links.GetLinkAt(i);
        // The test for the first link is needed because its definition id could equal the starting
        // 0 and would then never be looked up. Ids 2001, 2001, 2005 take two look-ups.
        if (i == 1 || link->GetDefinitionID() != definitionId) {
            definitionId = link->GetDefinitionID();
            definition = definitions.FindDefinition(definitionId);
        }
        // Comes from the definition, whereas link->HasParent() tells whether this link really has
        // a parent item; the two can differ, and both cases are handled below.
        const bool parentChild = definition && definition->HasParent();
        link->SetParentChild(parentChild);
        view.bHasParent = link->HasParent();
        view.parent = CLinkStateEntry();
        view.children.clear();
        // Becomes true when the parent's entry is marked not found, or when the definition calls
        // for a parent and the link has none. The children are then flagged as being in a broken
        // link.
        bool lostParent = false;
        if (link->HasParent()) {
            if (CLinkedItemInfo* parent = FindEntry(link->GetParent())) {
                view.parent = CLinkStateEntry::Of(parent);
                // OR, so a later peer link never clears what an earlier
                // parent-child link set.
                parent->m_bIsParent = parent->m_bIsParent || parentChild;
                lostParent = parent->m_nNumber == kLinkedItemNotFound;
            }
        } else if (parentChild) {
            // No missing entry leads to this case, so MarkLinksOfMissingItem cannot have marked
            // the link.
            link->SetBroken(true);
            lostParent = true;
        }
        const CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
            const CLinkedItem* item = children.GetLinkedItemAt(k);
            if (!item) {
                continue;
            }
            CLinkedItemInfo* child = FindEntry(item);
            // Added even when the item has no entry, so the view keeps the order and number of the
            // link's children.
            view.children.push_back(CLinkStateEntry::Of(child));
            if (child) {
                child->m_bIsChild = child->m_bIsChild || parentChild;
                child->m_bInBrokenLink = child->m_bInBrokenLink || lostParent;
            }
        }
        if (definition && !definition->IsDeleted()) {
            definition->UpdateLinkState(view);
            // Written back before the next link's view is built, so a later link sees what earlier
            // ones did to a shared item. Links with an unknown or deleted definition leave the
            // may-close and may-re-open flags alone.
            view.ApplyToIndex();
        }
    }
    return static_cast<int32_t>(m_links.GetCount());
}
