// Saves and deletions of links through the issue-project cache: the link's
// history is written by the server from the cached version, then the link
// goes to the project database and into the link manager, whose index and
// the cached items' link states follow.

#include <memory>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/items/change_notification.h"
#include "model/items/record_identifier.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_link_saves {
namespace {

// The live children of a link in their order, as (type, id).
std::vector<std::pair<int32_t, int32_t>> LiveChildren(const CLink& link) {
    // Positions in the item lists are 1-based, so the walk runs from 1 to GetCount(). Children
    // marked deleted are left out, which lets PrepareLinkHistory compare orders even after it has
    // appended removed items to the link.
    std::vector<std::pair<int32_t, int32_t>> out;
    const CLinkedItemList& children = link.GetChildren();
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        const CLinkedItem* child = children.GetLinkedItemAt(i);
        if (child != nullptr && !child->IsDeleted()) {
            out.emplace_back(child->GetItemType(), child->GetItemID());
        }
    }
    return out;
}

// Looks at the parent first and then at every child, deleted ones included. PrepareLinkHistory
// uses it to tell a row the cached link really had from a record id that merely arrived with the
// client's copy.
bool HoldsRecordId(const CLink& link, int32_t recordId) {
    if (link.GetParent() != nullptr && link.GetParent()->GetRecordID() == recordId) {
        return true;
    }
    const CLinkedItemList& children = link.GetChildren();
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        const CLinkedItem* child = children.GetLinkedItemAt(i);
        if (child != nullptr && child->GetRecordID() == recordId) {
            return true;
        }
    }
    return false;
}

// Order numbers follow list positions from 1 and count deleted children too: live A, live B and
// deleted C become 1, 2 and 3.
void RenumberChildren(CLink& link) {
    CLinkedItemList& children = link.GetChildren();
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        children.GetLinkedItemAt(i)->SetOrder(static_cast<int32_t>(i));
    }
}

// A link whose children are all marked deleted counts as empty, although its child list still has
// entries. SaveLinkRecord turns such a save into a deletion.
bool IsEmptyLink(const CLink& link) {
    return !link.HasParent() && LiveChildren(link).empty();
}

}  // namespace
}  // namespace nb_cache_link_saves

using namespace nb_cache_link_saves;

std::unique_ptr<CLinkedItemInfo> CNimbraDbCache::GetLinkedItemInfoFor(int32_t itemType,
                                                                      int32_t itemId) {
    return GetLinkedItemInfoCopy(itemType, itemId);
}

// Turns the client's copy into what the database is to store: the cached history followed by new
// entries for each difference, plus the departed items as deleted children. The caller must have
// cleared the copy's own history first, or the cached entries would be appended to whatever the
// client sent. Returns 1 when there is no cached link to compare with, otherwise 0.
int32_t CNimbraDbCache::PrepareLinkHistory(CLink& link, const CLink* cached, int32_t userId) {
    if (cached == nullptr) {
        return 1;
    }
    CHVLookup* lookup = &GetLookup();
    // An item known neither to the index nor to the cache still gets an entry with its bare type
    // and id, so the history calls below can dereference the result.
    auto entryOf = [&](const CLinkedItem& item) {
        std::unique_ptr<CLinkedItemInfo> entry =
            GetLinkedItemInfoCopy(item.GetItemType(), item.GetItemID());
        return entry ? std::move(entry)
                     : std::make_unique<CLinkedItemInfo>(item.GetItemType(), item.GetItemID());
    };
    auto addHistory = [&](auto fill) {
        auto history = std::make_unique<CLinkHistoryItem>();
        fill(*history);
        link.AddHistoryItem(std::move(history));
    };
    // The old entries are cloned before any new one is added, which keeps the history in
    // chronological order and leaves the cached link untouched.
    const CLinkHistoryItemList& old = cached->GetHistory();
    for (ArrayIndexT i = 1; i <= old.GetCount(); ++i) {
        if (const CLinkHistoryItem* item = old.GetHistoryItemAt(i)) {
            link.AddHistoryItem(item->Clone());
        }
    }
    // Items that left the link are carried as deleted children, so that the
    // database deletes their rows.
    auto carryRemoved = [&](const CLinkedItem& item) {
        std::unique_ptr<CLinkedItem> removed = item.Clone();
        removed->SetDeleted(true);
        addHistory([&](CLinkHistoryItem& h) { h.ItemRemoved(lookup, userId, *entryOf(item)); });
        link.AddChild(std::move(removed));
    };
    const CLinkedItem* oldParent = cached->GetParent();
    const CLinkedItem* newParent = link.GetParent();
    // The previous parent now a child: one replacement, nothing removed.
    bool swapped = false;
    // With cached parent A and child B, a copy with parent B and child A is a swap and gets one
    // ParentReplaced entry. A copy with parent B and no A instead carries A as a removed item.
    if (oldParent != nullptr && newParent != nullptr &&
        !newParent->IsItem(oldParent->GetItemType(), oldParent->GetItemID())) {
        swapped = link.GetChildren().FindItem(oldParent->GetItemType(), oldParent->GetItemID()) !=
                  nullptr;
        if (swapped) {
            addHistory([&](CLinkHistoryItem& h) {
                h.ParentReplaced(lookup, userId, *entryOf(*newParent), *entryOf(*oldParent));
            });
        } else {
            carryRemoved(*oldParent);
        }
    }
    const CLinkedItemList& oldChildren = cached->GetChildren();
    // The containment test looks at the whole link, so a child promoted to parent is not taken for
    // a removed one.
    for (ArrayIndexT i = 1; i <= oldChildren.GetCount(); ++i) {
        const CLinkedItem* child = oldChildren.GetLinkedItemAt(i);
        if (child == nullptr || child->IsDeleted() ||
            link.ContainsItem(child->GetItemType(), child->GetItemID())) {
            continue;
        }
        carryRemoved(*child);
    }
    // A record id the cached link never held is not the client's to name.
    CLinkedItemList& children = link.GetChildren();
    // Walks backwards because Take shortens the list: removing position 3 leaves positions 2 and 1
    // where they were.
    for (ArrayIndexT i = children.GetCount(); i >= 1; --i) {
        CLinkedItem* child = children.GetLinkedItemAt(i);
        if (child == nullptr || child->IsDeleted()) {
            continue;
        }
        // The former parent is a new child row after a swap, but its move is already told by the
        // ParentReplaced entry, so it gets no ItemAdded entry as well.
        const bool wasParent =
            swapped && child->IsItem(oldParent->GetItemType(), oldParent->GetItemID());
        if (child->IsNew()) {
            if (!wasParent) {
                addHistory(
                    [&](CLinkHistoryItem& h) { h.ItemAdded(lookup, userId, *entryOf(*child)); });
            }
        } else if (!HoldsRecordId(*cached, child->GetRecordID())) {
            // The child is dropped from the copy before the save, so a row belonging to some other
            // link cannot be changed through this one.
            children.Take(child).reset();
        }
    }
    // A parent row can be new while naming the same item as before; comparing type and id keeps
    // that from being recorded as an addition.
    if (newParent != nullptr && newParent->IsNew() && !swapped &&
        !(oldParent != nullptr &&
          newParent->IsItem(oldParent->GetItemType(), oldParent->GetItemID()))) {
        addHistory([&](CLinkHistoryItem& h) { h.ItemAdded(lookup, userId, *entryOf(*newParent)); });
    }
    // Two children that stayed but changed their order to each other.
    std::vector<std::pair<int32_t, int32_t>> before;
    const std::vector<std::pair<int32_t, int32_t>> after = LiveChildren(link);
    // Both lists are cut down to the children present before and after, one in the old order and
    // one in the new. From A, B, C to B, A, D they are A, B and B, A, which differ, so a reorder
    // is noted. From A, B, C to A, D, C both are A, C, and the addition and removal alone are
    // recorded.
    for (const auto& item : LiveChildren(*cached)) {
        for (const auto& now : after) {
            if (now == item) {
                before.push_back(item);
            }
        }
    }
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const auto& now : after) {
        for (const auto& item : before) {
            if (now == item) {
                kept.push_back(now);
            }
        }
    }
    if (kept != before) {
        addHistory([&](CLinkHistoryItem& h) { h.ItemsReordered(lookup, userId); });
    }
    // Comes last because children were appended and dropped above; numbering earlier would leave
    // gaps or unnumbered entries.
    RenumberChildren(link);
    return 0;
}

// Takes ownership of the saved link and brings the index, the items' link states and the
// notifications in line with it. The caller holds the write lock, and previous must be a separate
// copy, since the held link is replaced here. An exception is logged and not passed on, because
// the database change has already been made by then.
void CNimbraDbCache::UpdateLinkInManager(std::unique_ptr<CLink> link, const CLink* previous,
                                         CChangeNotificationList& notifications) {
    try {
        CLinkManager& manager = GetProjectLinkManager();
        const int32_t linkId = link->GetRecordID();
        // The flag is worked out afresh: it is cleared here and set again below when one of the
        // link's items has a missing entry.
        link->SetBroken(false);
        // Rows the save deleted leave the cached link.
        CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT i = children.GetCount(); i >= 1; --i) {
            CLinkedItem* child = children.GetLinkedItemAt(i);
            if (child != nullptr && child->IsDeleted()) {
                children.Take(child).reset();
            }
        }
        // Must be read before the move into the manager, as must the item pointers collected next.
        // Moving the unique_ptr does not move the link itself, so those pointers still lead to its
        // items afterwards.
        const bool empty = IsEmptyLink(*link);
        CHalvornRecordIdentifierList collected;
        std::vector<const CLinkedItem*> items;
        if (link->GetParent() != nullptr) {
            items.push_back(link->GetParent());
        }
        for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
            items.push_back(children.GetLinkedItemAt(i));
        }
        CLink* held = link.get();
        std::unique_ptr<CLink> replaced = manager.ReplaceLink(std::move(link));
        // The manager does not keep an empty link, so it must not be touched through held any
        // more. The null also makes the loop below run over no items.
        if (empty) {
            held = nullptr;
        }
        for (const CLinkedItem* item :
             held != nullptr ? items : std::vector<const CLinkedItem*>{}) {
            const int32_t type = item->GetItemType();
            const int32_t id = item->GetItemID();
            // An item linked for the first time has no index entry yet. One is made from the
            // cached issue, or marked as not found when no such issue is there, and that in turn
            // marks the link as broken.
            CLinkedItemInfo* entry = manager.FindItemInfo(type, id);
            if (entry == nullptr) {
                auto added = std::make_unique<CLinkedItemInfo>(type, id);
                const auto* issue =
                    dynamic_cast<const CDefect*>(FindLinkedCachedItem(type, id, nullptr));
                if (issue != nullptr) {
                    FillLinkedItemInfoFromIssue(*added, *issue);
                } else {
                    added->SetNotFound();
                }
                entry = added.get();
                manager.AddLinkedItemInfo(std::move(added));
            }
            entry->AddLinkID(linkId);
            if (entry->IsMissing()) {
                held->SetBroken(true);
            }
            collected.FindOrAddIdentifier(type, id);
        }
        // A new link has no previous version, so nothing can have left it. For an emptied link,
        // none stands in as a link without items that still carries the id, which is needed to
        // take the link out of the old items' entries.
        if (previous != nullptr) {
            CLink none;
            none.SetRecordID(linkId);
            const CLink& now = held != nullptr ? *held : none;
            if (const CLinkedItem* parent = previous->GetParent()) {
                LookForRemovedItemInLink(*parent, now, notifications, collected);
            }
            const CLinkedItemList& oldChildren = previous->GetChildren();
            for (ArrayIndexT i = 1; i <= oldChildren.GetCount(); ++i) {
                LookForRemovedItemInLink(*oldChildren.GetLinkedItemAt(i), now, notifications,
                                         collected);
            }
        }
        // Every item reachable through the touched items' links.
        for (ArrayIndexT i = 1; i <= collected.GetCount(); ++i) {
            // The list grows while it is walked and its count is read again on each pass. If link
            // 1 joins A and B and link 2 joins B and C, saving link 1 starts with A and B, reaches
            // link 2 through B and appends C. Identifiers are added once, so circular links still
            // end the walk.
            const CHalvornRecordIdentifier* identifier = collected.GetAt(i);
            const CLinkedItemInfo* entry =
                manager.FindItemInfo(identifier->GetItemKind(), identifier->GetRecordID());
            for (int32_t n = 1; entry != nullptr && n <= entry->GetLinkIDCount(); ++n) {
                if (const CLink* other = manager.FindLink(entry->GetLinkIDAt(n))) {
                    if (other->GetParent() != nullptr) {
                        collected.FindOrAddIdentifier(other->GetParent()->GetItemType(),
                                                      other->GetParent()->GetItemID());
                    }
                    for (ArrayIndexT c = 1; c <= other->GetChildren().GetCount(); ++c) {
                        const CLinkedItem* child = other->GetChildren().GetLinkedItemAt(c);
                        collected.FindOrAddIdentifier(child->GetItemType(), child->GetItemID());
                    }
                }
            }
        }
        // Passing true also resets items that have just lost their last index entry.
        RefreshLinkedItems(collected, nullptr, true, notifications);
        if (empty) {
            notifications.AddNotification(linkId, kItemKindLink, kChangeDeleted);
        }
        replaced.reset();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::UpdateLinkInManager", 0,
                           GetDatabaseDirectory());
    }
}

// Returns 0 on success, 4 when the session does not hold the lock on an existing link, the
// database status when the database refuses, and 1 for other failures. An early return leaves the
// record lock with the session, so the editor can try again.
int32_t CNimbraDbCache::SaveLinkRecord(const CLink& link, int32_t userId, int32_t sessionId,
                                       int32_t* linkIdOut) {
    try {
        if (linkIdOut != nullptr) {
            *linkIdOut = link.GetRecordID();
        }
        std::unique_ptr<CLink> copy = link.CloneLink();
        if (!copy || copy->IsDeleted()) {
            return 1;
        }
        CHVDbCacheLock lock(this);
        // The history is prepared under the intention lock; the write and database locks are taken
        // only once there is something to store.
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        const bool isNew = copy->IsNew();
        if (!IsRecordNewOrLockedByUserSession(copy->GetRecordID(), kItemKindLink, sessionId)) {
            return 4;
        }
        CLinkManager& manager = GetProjectLinkManager();
        const CLink* cached = isNew ? nullptr : manager.FindLink(copy->GetRecordID());
        // Cloned because UpdateLinkInManager replaces the held link and still needs the old items
        // afterwards. A new link has no previous version.
        std::unique_ptr<CLink> previous = cached != nullptr ? cached->CloneLink() : nullptr;
        if (!IsEmptyLink(*copy)) {
            // Whatever history the client sent is discarded; the entries come from the server
            // alone.
            copy->GetHistory().RemoveAll();
            if (isNew) {
                auto history = std::make_unique<CLinkHistoryItem>();
                history->InitialCreation(&GetLookup(), userId);
                copy->AddHistoryItem(std::move(history));
                RenumberChildren(*copy);
            } else if (PrepareLinkHistory(*copy, cached, userId) != 0) {
                return 1;
            }
            if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
                return 1;
            }
            if (m_database.SaveLinkRecord(copy.get()) == -1) {
                return GetDatabaseStatus();
            }
        } else {
            if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
                return 1;
            }
            if (!isNew && !m_database.DeleteLinkRecord(copy->GetRecordID())) {
                return GetDatabaseStatus();
            }
        }
        // Read after the save, when a new link has received its id, and before the move below,
        // which leaves copy null.
        const int32_t linkId = copy->GetRecordID();
        const bool empty = IsEmptyLink(*copy);
        CChangeNotificationList notifications;
        UpdateLinkInManager(std::move(copy), previous.get(), notifications);
        // An emptied link is announced as deleted by UpdateLinkInManager, so no change notice is
        // added for it here.
        if (!empty) {
            notifications.AddNotification(linkId, kItemKindLink,
                                          isNew ? kChangeAdded : kChangeChanged);
        }
        // A successful save ends the edit: the next save of the same link needs the record lock
        // again.
        if (!isNew) {
            ReleaseRecordLockPrivate(lock, linkId, kItemKindLink, sessionId);
        }
        lock.ReleaseLock();
        previous.reset();
        if (linkIdOut != nullptr) {
            *linkIdOut = empty ? -1 : linkId;
        }
        SendOutChangeNotifications(notifications);
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveLinkRecord", 0, GetDatabaseDirectory());
        return 1;
    }
}

// Returns 1 for the id -1 or a failed lock, 2 when the link is locked, otherwise the database
// status or 0. There is no session parameter, so even the lock of the session asking for the
// deletion blocks it.
int32_t CNimbraDbCache::DeleteLinkRecord(int32_t linkId) {
    if (linkId == -1) {
        return 1;
    }
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        if (!IsRecordNotLocked(linkId, kItemKindLink)) {
            return 2;
        }
        if (!m_database.DeleteLinkRecord(linkId)) {
            return GetDatabaseStatus();
        }
        CChangeNotificationList notifications;
        if (const CLink* cached = GetProjectLinkManager().FindLink(linkId)) {
            std::unique_ptr<CLink> previous = cached->CloneLink();
            // A link with an id but no items tells UpdateLinkInManager to drop the held one and
            // clear it from its items' entries. A link absent from the manager skips this step but
            // is still deleted in the database and announced.
            auto none = std::make_unique<CLink>();
            none->SetRecordID(linkId);
            UpdateLinkInManager(std::move(none), previous.get(), notifications);
        }
        notifications.AddNotification(linkId, kItemKindLink, kChangeDeleted);
        // The notices go out only after the locks are released, as in SaveLinkRecord.
        lock.ReleaseLock();
        SendOutChangeNotifications(notifications);
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteLinkRecord", 0,
                           GetDatabaseDirectory());
        return 1;
    }
}
