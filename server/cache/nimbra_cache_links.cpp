// Upkeep of the link manager: its index entries and the cached items' link
// summaries follow every load, edit, merge and deletion of a linked item and
// every change of the link definitions. Everything here runs under the
// caller's cache write lock (or during the load) and takes no lock of its
// own; notifications are collected for the caller to send after it let go.
//
// Link states are recomputed over the whole manager: an item's summary
// depends on all its links, and a partial pass would have to reset exactly
// the entries it then rebuilds. The cost is one walk of the links per change
// of a linked item.

#include <algorithm>
#include <cassert>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/change_notification.h"
#include "model/items/record_identifier.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

// Named, so that the helpers meet no namesake when sources are built together.
namespace nb_cache_links {
namespace {

// ValidateLinkDefinitionName cuts longer texts down to these limits instead of refusing them.
constexpr int32_t kMaxLinkDefinitionNameLength = 32;
constexpr int32_t kMaxLinkDefinitionDescriptionLength = 255;
// The four link-state pseudo fields, kinds 0 to 3, are the link fields 1 to 4.
constexpr int32_t kLinkStateFieldKinds = 4;

// A null item is ignored, so a link without a parent can be passed through unchecked. Items
// already in the list are not added twice, which the walks that extend the list rely on to come to
// an end.
void CollectItem(const CLinkedItem* item, CHalvornRecordIdentifierList& collected) {
    if (item != nullptr) {
        collected.FindOrAddIdentifier(item->GetItemType(), item->GetItemID());
    }
}

void CollectItemsOfLink(const CLink& link, CHalvornRecordIdentifierList& collected) {
    CollectItem(link.GetParent(), collected);
    const CLinkedItemList& children = link.GetChildren();
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        CollectItem(children.GetLinkedItemAt(i), collected);
    }
}

// The link ids of an entry, for walks that change the entry.
std::vector<int32_t> LinkIdsOf(const CLinkedItemInfo& entry) {
    // A copy is needed because removing an id moves the later ones up: with ids 3, 5, 8, dropping
    // 3 at position 1 would make a direct walk continue at 8 and miss 5.
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(entry.GetLinkIDCount()));
    for (int32_t i = 1; i <= entry.GetLinkIDCount(); ++i) {
        ids.push_back(entry.GetLinkIDAt(i));
    }
    return ids;
}

// Keeps the ids in the order they were first met, which RemoveItemFromLinkManager later walks from
// the end.
void AddUniqueLinkId(std::vector<int32_t>& ids, int32_t linkId) {
    for (int32_t held : ids) {
        if (held == linkId) {
            return;
        }
    }
    ids.push_back(linkId);
}

// Compares the written form of the behaviors byte by byte. If either cannot be written the two
// count as different, so the error leads to a needless refresh and not to a missed one.
bool SameBehaviors(const CLinkDefinition& a, const CLinkDefinition& b) {
    CNBReqBuffer first;
    CNBReqBuffer second;
    return a.GetBehaviors().WriteToReqBuffer(first) && b.GetBehaviors().WriteToReqBuffer(second) &&
           first.IsEqual(second);
}

// Trimming comes first so that leading blanks do not use up the length: with a limit of 32, three
// blanks followed by 32 characters keep all 32.
void TrimAndCut(CNBString& text, int32_t maxLength) {
    text.Trim();
    text.Truncate(maxLength);
}

}  // namespace
}  // namespace nb_cache_links

// Copies the facts shown for a linked issue into its index entry: number, summary, status text and
// whether it is closed. They are a snapshot, so the entry must be filled again after the issue
// changes.
void CNimbraDbCache::FillLinkedItemInfoFromIssue(CLinkedItemInfo& entry, const CDefect& issue) {
    CNBString status;
    issue.GetFieldValueAsStringForProject(6, status, &GetLookup());
    entry.SetFromIssue(issue.GetRecordID(), issue.GetDefectNum(), issue.GetSummary().GetText(),
                       status.GetText(), issue.IsClosed());
}

// Answers null when the type has no cached list or the list has no such item. An item the caller
// already holds is returned without a search when its record id matches.
CItemToZaziz* CNimbraDbCache::FindLinkedCachedItem(int32_t itemType, int32_t itemId,
                                                   CItemToZaziz* given) {
    CItemToZazizList* list = GetCachedListForRecordType(itemType);
    if (list == nullptr) {
        return nullptr;
    }
    return given != nullptr && given->GetRecordID() == itemId ? given
                                                              : list->FindItemByRecordID(itemId);
}

// Recomputes the states of the whole manager, then hands them to the collected items and notes a
// notification for each one updated. The flag resetUnindexed decides about items without an index
// entry: link saves and definition changes reset and announce them, while edits, removals and
// merges leave them alone.
void CNimbraDbCache::RefreshLinkedItems(const CHalvornRecordIdentifierList& collected,
                                        CItemToZaziz* given, bool resetUnindexed,
                                        CChangeNotificationList& notifications) {
    CLinkManager& manager = GetProjectLinkManager();
    // Must come before the loop, since the items take their summaries from the entries this call
    // brings up to date.
    manager.ComputeLinkStates(GetLinkDefinitions());
    for (ArrayIndexT i = 1; i <= collected.GetCount(); ++i) {
        const CHalvornRecordIdentifier* identifier = collected.GetAt(i);
        const int32_t type = identifier->GetItemKind();
        const int32_t id = identifier->GetRecordID();
        CItemToZaziz* item = FindLinkedCachedItem(type, id, given);
        // An entry can name an item the cache does not hold; there is nothing to update then, and
        // no notification is sent for it.
        if (item == nullptr) {
            continue;
        }
        if (const CLinkedItemInfo* entry = manager.FindItemInfo(type, id)) {
            item->UpdateLinkState(*entry, 0);
            item->SetLinkAttributes(manager.GetLinkAttributesForItem(*entry).get());
        } else if (resetUnindexed) {
            item->ResetLinkState();
        } else {
            continue;
        }
        notifications.AddNotification(id, type, kChangeLinkState);
    }
}

// Works in two passes over the index after a load. The first fills the entries from the issues,
// the second hands the computed states to the cached items. No notifications are collected.
// Returns false only when an exception was caught, in which case some items may already have been
// updated.
bool CNimbraDbCache::GenerateLinkManagerItemInformation() {
    try {
        CLinkManager& manager = GetProjectLinkManager();
        const CLinkedItemInfoList& index = manager.GetIndex();
        // The issues are in number order, so a search by id is a scan: one
        // walk builds the map instead of a scan per entry.
        std::unordered_map<int32_t, CDefect*> issues;
        // A project without linked items skips the walk over its issues altogether.
        if (index.GetEntryCount() > 0) {
            const CDefectList& list = GetDefectList();
            issues.reserve(list.GetCount());
            for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
                if (CDefect* issue = list.GetDefectAt(i)) {
                    issues.emplace(issue->GetRecordID(), issue);
                }
            }
        }
        // Serves both passes. Null means either that the entry is not for an issue or that the
        // issue is not in the list, so callers that care must check the type as well.
        auto issueOf = [&issues](const CLinkedItemInfo& entry) -> CDefect* {
            if (entry.GetItemType() != kItemKindDefect) {
                return nullptr;
            }
            auto found = issues.find(entry.GetItemID());
            return found == issues.end() ? nullptr : found->second;
        };
        for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
            CLinkedItemInfo* entry = index.GetEntryAt(i);
            if (entry->GetItemType() != kItemKindDefect) {
                continue;
            }
            if (const CDefect* issue = issueOf(*entry)) {
                FillLinkedItemInfoFromIssue(*entry, *issue);
            } else {
                // The link still names this issue although the project has none with that id; the
                // entry stays in the index and is marked instead of being dropped.
                entry->SetNotFound();
            }
        }
        // Has to stand between the two passes, because the second one copies the states computed
        // here.
        manager.ComputeLinkStates(GetLinkDefinitions());
        for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
            const CLinkedItemInfo* entry = index.GetEntryAt(i);
            CItemToZaziz* item = issueOf(*entry);
            // Only types other than issues are looked up one at a time; for an issue the map has
            // already given the final answer, and a second search would find nothing new.
            if (item == nullptr && entry->GetItemType() != kItemKindDefect) {
                item = FindLinkedCachedItem(entry->GetItemType(), entry->GetItemID(), nullptr);
            }
            if (item != nullptr) {
                item->UpdateLinkState(*entry, 0);
                item->SetLinkAttributes(manager.GetLinkAttributesForItem(*entry).get());
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GenerateLinkManagerItemInformation", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// Called after an item was edited. Its index entry is refreshed from the cached item, and every
// item sharing a link with it is updated too, since their summaries may depend on it. The edited
// copy serves only as a sign that there was an edit; no values are read from it.
void CNimbraDbCache::UpdateLinkedItemInManager(int32_t itemType, int32_t itemId,
                                               CItemToZaziz* editedCopy, CItemToZaziz* cachedItem,
                                               CChangeNotificationList& notifications) {
    try {
        CLinkManager& manager = GetProjectLinkManager();
        CHalvornRecordIdentifierList collected;
        collected.FindOrAddIdentifier(itemType, itemId);
        CLinkedItemInfo* entry = manager.FindItemInfo(itemType, itemId);
        // Without an entry the item is in no link. An issue then has its link state cleared, so
        // that nothing brought in by the edit remains, and no other item is concerned.
        if (entry == nullptr) {
            if (itemType == kItemKindDefect) {
                if (CItemToZaziz* item = FindLinkedCachedItem(itemType, itemId, cachedItem)) {
                    item->ResetLinkState();
                }
            }
            return;
        }
        // The entry keeps its own link facts: a client's copy carries link
        // bytes that count for nothing and no link attributes.
        if (itemType == kItemKindDefect && editedCopy != nullptr && cachedItem != nullptr) {
            if (const auto* issue = dynamic_cast<const CDefect*>(cachedItem)) {
                FillLinkedItemInfoFromIssue(*entry, *issue);
            }
        }
        // Goes one step from the item: if link 1 joins A and B and link 2 joins B and C, an edit
        // of A collects A and B but not C.
        for (int32_t linkId : nb_cache_links::LinkIdsOf(*entry)) {
            if (const CLink* link = manager.FindLink(linkId)) {
                nb_cache_links::CollectItemsOfLink(*link, collected);
            }
        }
        // The cached item is passed along so that it need not be searched for again in its list.
        RefreshLinkedItems(collected, cachedItem, false, notifications);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::UpdateLinkedItemInManager", 0,
                           GetDatabaseDirectory());
    }
}

// Takes a deleted item out of its links in stages: each link is changed as a copy and stored, the
// item's index entry is dropped, the items reachable from there are refreshed, and links left
// without any item are deleted. The caller must hold the write and database locks, which the
// assertion checks in debug builds. An item that is in no link costs only the lookup.
void CNimbraDbCache::RemoveItemFromLinkManager(const CHVDbCacheLock& heldGuard, int32_t itemType,
                                               int32_t itemId, int32_t userId,
                                               CChangeNotificationList& notifications) {
    // Links are written under the caller's write and database locks.
    assert(heldGuard.GetWriteState() == 2 && heldGuard.HoldsDatabaseLock());
    (void)heldGuard;
    try {
        CLinkManager& manager = GetProjectLinkManager();
        const CLinkedItemInfo* found = manager.FindItemInfo(itemType, itemId);
        if (found == nullptr) {
            return;
        }
        // The history texts take the removed item's number and title.
        std::unique_ptr<CLinkedItemInfo> removed = found->Clone();
        CHalvornRecordIdentifierList collected;
        std::vector<int32_t> working;
        // Walks the ids of the cloned entry, so the index may change meanwhile. An id whose link
        // is gone or no longer contains the item is passed over.
        for (int32_t linkId : nb_cache_links::LinkIdsOf(*removed)) {
            const CLink* held = manager.FindLink(linkId);
            if (held == nullptr || !held->ContainsItem(itemType, itemId)) {
                continue;
            }
            // The held link stays as it is until the copy has been stored, so a failed save leaves
            // the cache matching the database.
            std::unique_ptr<CLink> link = held->CloneLink();
            if (!link) {
                continue;
            }
            // Read before the item is marked deleted, because both the history text and the broken
            // flag depend on the role it had.
            const bool wasParent = link->IsParent(itemType, itemId);
            // The item is only marked here. The database needs to see it to delete its row, and
            // StoreChangedLink takes it out once the save has succeeded.
            link->MarkItemDeleted(itemType, itemId);
            auto history = std::make_unique<CLinkHistoryItem>();
            if (wasParent) {
                history->LinkBrokenItemRemoved(&GetLookup(), userId, *removed);
            } else {
                history->ItemRemoved(&GetLookup(), userId, *removed);
            }
            link->AddHistoryItem(std::move(history));
            // Broken before the save, so that the database holds what the
            // cache shows.
            if (wasParent) {
                link->SetBroken(true);
            }
            // A link the database could not change keeps the item, as the
            // database does.
            StoreChangedLink(std::move(link), itemType, {itemId});
            // Noted whether or not the store succeeded; the last loop looks at the held link again
            // and skips it if it still has items.
            nb_cache_links::AddUniqueLinkId(working, linkId);
            // The link is fetched again because a successful store has released the one held
            // pointed to, and the copy was moved away.
            nb_cache_links::CollectItemsOfLink(*manager.FindLink(linkId), collected);
        }
        // Runs after the links have been stored, since it drops only the ids of links that no
        // longer contain the item.
        ForgetLinkedItem(itemType, itemId);
        // Follows links from item to item until nothing new turns up, reading the growing count on
        // each pass. Every link met on the way also joins the candidates for deletion below.
        for (ArrayIndexT i = 1; i <= collected.GetCount(); ++i) {
            const CHalvornRecordIdentifier* identifier = collected.GetAt(i);
            const CLinkedItemInfo* entry =
                manager.FindItemInfo(identifier->GetItemKind(), identifier->GetRecordID());
            if (entry == nullptr) {
                continue;
            }
            for (int32_t linkId : nb_cache_links::LinkIdsOf(*entry)) {
                if (const CLink* link = manager.FindLink(linkId)) {
                    nb_cache_links::AddUniqueLinkId(working, linkId);
                    nb_cache_links::CollectItemsOfLink(*link, collected);
                }
            }
        }
        RefreshLinkedItems(collected, nullptr, false, notifications);
        for (auto it = working.rbegin(); it != working.rend(); ++it) {
            const CLink* link = manager.FindLink(*it);
            // A link goes only if it has neither parent nor children left and nobody has it
            // locked; one open in an editor stays for now.
            if (link == nullptr || link->HasParent() || link->GetChildren().GetCount() > 0 ||
                !IsRecordNotLocked(*it, kItemKindLink)) {
                continue;
            }
            // A link the database still holds stays in the cache too.
            if (!GetNimbraDatabase().DeleteLinkRecord(*it)) {
                continue;
            }
            // Reached only after the database has deleted its row. The manager gives up ownership
            // and the link is freed at once.
            manager.RemoveLink(*it).reset();
            notifications.AddNotification(*it, kItemKindLink, kChangeDeleted);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::RemoveItemFromLinkManager", 0,
                           GetDatabaseDirectory());
    }
}

// Moves the links of merged issues over to the survivor. Each touched link is changed in one copy,
// the copies are stored, then the merged items' entries are cleared and the reachable items
// refreshed. The entries of merged items must live until the links are changed, because the
// history texts are made from them.
void CNimbraDbCache::UpdateMergedItemInManager(const CHVDbCacheLock& heldGuard, int32_t itemType,
                                               int32_t survivorId, int32_t userId,
                                               CDefect* survivor, const CAdvDynamicArray& mergedIds,
                                               CChangeNotificationList& notifications) {
    assert(heldGuard.GetWriteState() == 2 && heldGuard.HoldsDatabaseLock());
    (void)heldGuard;
    if (itemType == 0 || survivorId == -1 || survivor == nullptr) {
        return;
    }
    try {
        CLinkManager& manager = GetProjectLinkManager();
        CHalvornRecordIdentifierList collected;
        collected.FindOrAddIdentifier(itemType, survivorId);
        CLinkedItemInfo* survivorEntry = manager.FindItemInfo(itemType, survivorId);
        // A survivor that was in no link needs an entry to take over the others' links.
        if (survivorEntry == nullptr) {
            auto entry = std::make_unique<CLinkedItemInfo>(itemType, survivorId);
            // The pointer is taken before the move, which leaves the local variable null, and is
            // used only if the index accepted the entry.
            survivorEntry = entry.get();
            if (!manager.AddLinkedItemInfo(std::move(entry))) {
                return;
            }
        }
        // The merge may have closed or retitled a survivor already linked.
        FillLinkedItemInfoFromIssue(*survivorEntry, *survivor);
        // The touched links are changed as copies, each stored whole before
        // it takes the held link's place.
        std::vector<std::pair<int32_t, std::unique_ptr<CLink>>> touched;
        // Gives out one copy per link, so several merged items in the same link change the same
        // object. If 12 and 15 are both in link 4, both changes land in one copy that is saved
        // once. The pointers stay valid when the vector grows, because only the unique_ptr moves
        // and not the link. Null means the link is gone or could not be cloned.
        auto copyOf = [&](int32_t linkId) -> CLink* {
            for (auto& [id, copy] : touched) {
                if (id == linkId) {
                    return copy.get();
                }
            }
            const CLink* held = manager.FindLink(linkId);
            std::unique_ptr<CLink> copy = held != nullptr ? held->CloneLink() : nullptr;
            if (!copy) {
                return nullptr;
            }
            return touched.emplace_back(linkId, std::move(copy)).second.get();
        };
        std::vector<int32_t> merged;
        for (ArrayIndexT i = mergedIds.GetCount(); i >= 1; --i) {
            const int32_t mergedId = mergedIds.GetValue(i);
            const CLinkedItemInfo* mergedEntry = manager.FindItemInfo(itemType, mergedId);
            // The survivor may appear among the merged ids and must not be merged into itself.
            // Merged items without an entry have no links to hand over.
            if (mergedId == survivorId || mergedEntry == nullptr) {
                continue;
            }
            merged.push_back(mergedId);
            for (int32_t linkId : nb_cache_links::LinkIdsOf(*mergedEntry)) {
                CLink* link = copyOf(linkId);
                if (link == nullptr || !link->ContainsItem(itemType, mergedId)) {
                    continue;
                }
                auto history = std::make_unique<CLinkHistoryItem>();
                history->ItemMerged(&GetLookup(), userId, *survivorEntry, *mergedEntry);
                link->AddHistoryItem(std::move(history));
                // If the survivor is already in the link, the merged item is deleted from it;
                // otherwise its place is renamed to the survivor. With survivor 10 and merged ids
                // 12, 15 in a link without 10, the walk from the end first renames 15 to 10, then
                // finds 10 present and marks 12 as deleted. The survivor thus ends up in the link
                // once.
                if (link->ContainsItem(itemType, survivorId)) {
                    // The survivor was a child and its parent disappears into it, so the link
                    // loses its parent and is marked broken, with a second history entry saying
                    // why.
                    if (link->IsParent(itemType, mergedId)) {
                        link->SetBroken(true);
                        auto broken = std::make_unique<CLinkHistoryItem>();
                        broken->ParentMergedIntoChild(&GetLookup(), userId, *survivorEntry,
                                                      *mergedEntry);
                        link->AddHistoryItem(std::move(broken));
                    }
                    // Marked so that the save deletes its row; out of the
                    // link once saved.
                    link->MarkItemDeleted(itemType, mergedId);
                } else {
                    // Only the item id changes; the linked item keeps its role and its place in
                    // the link.
                    link->FindItem(itemType, mergedId)->SetItemID(survivorId);
                }
            }
        }
        // A link the database could not change keeps its merged items, and
        // their entries keep it.
        for (auto& [linkId, link] : touched) {
            // The survivor gets the link id only when the store succeeded, so its entry does not
            // name a link that fails to contain it.
            if (StoreChangedLink(std::move(link), itemType, merged)) {
                survivorEntry->AddLinkID(linkId);
            }
            // Looks the link up again: the copy has been moved away, and the manager now holds
            // either the new link or, after a failure, the old one.
            nb_cache_links::CollectItemsOfLink(*manager.FindLink(linkId), collected);
        }
        // Comes after all stores, both because the entries were needed for the history and because
        // ForgetLinkedItem judges by the links now held.
        for (int32_t mergedId : merged) {
            ForgetLinkedItem(itemType, mergedId);
        }
        // The links taken over keep their id order, as a load lists them.
        std::vector<int32_t> linkIds = nb_cache_links::LinkIdsOf(*survivorEntry);
        // If the survivor had links 3 and 9 and takes over 5, the list reads 3, 9, 5. All ids are
        // then removed and added again in rising order, giving 3, 5, 9.
        if (!std::is_sorted(linkIds.begin(), linkIds.end())) {
            for (int32_t linkId : linkIds) {
                survivorEntry->RemoveLinkID(linkId);
            }
            std::sort(linkIds.begin(), linkIds.end());
            for (int32_t linkId : linkIds) {
                survivorEntry->AddLinkID(linkId);
            }
        }
        RefreshLinkedItems(collected, survivor, false, notifications);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::UpdateMergedItemInManager", 0,
                           GetDatabaseDirectory());
    }
}

// Stores a changed copy and then puts it in the held link's place. The order matters: when the
// database refuses, the function returns false before the manager is touched and the old link
// stays valid.
bool CNimbraDbCache::StoreChangedLink(std::unique_ptr<CLink> changed, int32_t itemType,
                                      const std::vector<int32_t>& leaving) {
    // The database logs its own failure.
    if (!changed || GetNimbraDatabase().SaveLinkRecord(changed.get()) == -1) {
        return false;
    }
    // The leaving items have to be in the link during the save so that their rows are deleted, and
    // out of it before other code sees it.
    for (int32_t itemId : leaving) {
        changed->RemoveItem(itemType, itemId);
    }
    // The link held until now is freed here, so callers must fetch it from the manager again
    // instead of using an earlier pointer.
    GetProjectLinkManager().ExchangeLink(changed).reset();
    return true;
}

// Removes from the item's entry the links that are gone or no longer contain it, and the entry
// itself once none are left. Ids that remain belong to links whose change could not be stored,
// which is why the links have to be processed before this is called.
void CNimbraDbCache::ForgetLinkedItem(int32_t itemType, int32_t itemId) {
    CLinkManager& manager = GetProjectLinkManager();
    CLinkedItemInfo* entry = manager.FindItemInfo(itemType, itemId);
    if (entry == nullptr) {
        return;
    }
    for (int32_t linkId : nb_cache_links::LinkIdsOf(*entry)) {
        const CLink* link = manager.FindLink(linkId);
        if (link == nullptr || !link->ContainsItem(itemType, itemId)) {
            entry->RemoveLinkID(linkId);
        }
    }
    // After the removal the entry pointer must not be used; the other branch is the only one that
    // still needs it.
    if (entry->GetLinkIDCount() == 0) {
        manager.RemoveLinkedItemInfo(itemType, itemId);
    } else if (FindLinkedCachedItem(itemType, itemId, nullptr) == nullptr) {
        // As a load shows a link naming an item the project no longer holds.
        entry->SetNotFound();
    }
}

// Compares one item of a link's previous version with the present one and does nothing if it is
// still there in any role. Otherwise the link is taken out of the item's entry, and the item joins
// the collected list so that UpdateLinkInManager follows its remaining links as well.
void CNimbraDbCache::LookForRemovedItemInLink(const CLinkedItem& item, const CLink& link,
                                              CChangeNotificationList& notifications,
                                              CHalvornRecordIdentifierList& collected) {
    try {
        const int32_t type = item.GetItemType();
        const int32_t id = item.GetItemID();
        if (link.ContainsItem(type, id)) {
            return;
        }
        notifications.AddNotification(id, type, kChangeLinkState);
        collected.FindOrAddIdentifier(type, id);
        CLinkManager& manager = GetProjectLinkManager();
        CLinkedItemInfo* entry = manager.FindItemInfo(type, id);
        if (entry == nullptr) {
            return;
        }
        // Only the link's id matters for an emptied link, which is why the caller passes a link
        // without items but with the id set.
        entry->RemoveLinkID(link);
        if (entry->GetLinkIDCount() == 0) {
            // This was the item's last link, so the entry goes and the cached item's link state is
            // cleared with it.
            manager.RemoveLinkedItemInfo(type, id);
            if (CItemToZaziz* cached = FindLinkedCachedItem(type, id, nullptr)) {
                cached->ResetLinkState();
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::LookForRemovedItemInLink", 0,
                           GetDatabaseDirectory());
    }
}

// Compares the given definitions with the cached ones by behavior only, so a change of name or
// description concerns no item. Definitions the cache does not know are passed over, and the links
// are walked only if at least one behavior differs.
void CNimbraDbCache::UpdateLinksAfterLinkDefinitionChange(const CLinkDefinitionList& definitions,
                                                          CChangeNotificationList& notifications) {
    try {
        const CLinkDefinitionList& cachedDefinitions = GetLinkDefinitions();
        std::vector<int32_t> changed;
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            const CLinkDefinition* definition = definitions.GetDefinitionAt(i);
            const CLinkDefinition* cached =
                definition != nullptr ? cachedDefinitions.FindDefinition(definition->GetRecordID())
                                      : nullptr;
            if (cached != nullptr && !nb_cache_links::SameBehaviors(*definition, *cached)) {
                changed.push_back(definition->GetRecordID());
            }
        }
        if (changed.empty()) {
            return;
        }
        CHalvornRecordIdentifierList collected;
        const CLinkList& links = GetProjectLinkManager().GetLinks();
        for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
            const CLink* link = links.GetLinkAt(i);
            for (int32_t id : changed) {
                if (link->GetDefinitionID() == id) {
                    nb_cache_links::CollectItemsOfLink(*link, collected);
                    // One matching definition is enough to collect the link's items, and a link
                    // has a single definition id.
                    break;
                }
            }
        }
        RefreshLinkedItems(collected, nullptr, true, notifications);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::UpdateLinksAfterLinkDefinitionChange", 0,
                           GetDatabaseDirectory());
    }
}

// The index entry is preferred because it also carries the item's link facts; an item in no link
// gets an entry built from the cached item. The caller owns the result and must be ready for null,
// which means the item is unknown or an exception was logged.
std::unique_ptr<CLinkedItemInfo> CNimbraDbCache::GetLinkedItemInfoCopy(int32_t itemType,
                                                                       int32_t itemId) {
    try {
        if (const CLinkedItemInfo* entry = GetProjectLinkManager().FindItemInfo(itemType, itemId)) {
            return entry->Clone();
        }
        const CItemToZaziz* item = FindLinkedCachedItem(itemType, itemId, nullptr);
        if (item == nullptr) {
            return nullptr;
        }
        auto entry = std::make_unique<CLinkedItemInfo>(itemType, itemId);
        item->GetLinkedItemInfo(*entry, &GetLookup());
        return entry;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetLinkedItemInfoCopy", 0,
                           GetDatabaseDirectory());
        return nullptr;
    }
}

// Sets the flag in the caller's list for every definition that some link uses. It does not clear
// any, so flags already set stay set.
void CNimbraDbCache::MarkLinkDefinitionsInUse(CLinkDefinitionList& definitions) {
    try {
        const CLinkList& links = GetProjectLinkManager().GetLinks();
        for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
            if (CLinkDefinition* used =
                    definitions.FindDefinition(links.GetLinkAt(i)->GetDefinitionID())) {
                used->SetInUse(true);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::MarkLinkDefinitionsInUse", 0,
                           GetDatabaseDirectory());
    }
}

// Tidies the description and the name in place and reports on the name: 0 when usable, 7 when
// empty, 1 after an exception. The definition is changed even when the name is refused.
int32_t CNimbraDbCache::ValidateLinkDefinitionName(CLinkDefinition& definition,
                                                   const CLinkDefinition* /*stored*/) {
    try {
        CNBString description = definition.GetDescription();
        nb_cache_links::TrimAndCut(description,
                                   nb_cache_links::kMaxLinkDefinitionDescriptionLength);
        definition.SetDescription(description);
        CNBString name = definition.GetName();
        nb_cache_links::TrimAndCut(name, nb_cache_links::kMaxLinkDefinitionNameLength);
        definition.SetName(name);
        // Tested after trimming, so a name made only of blanks is refused just like an empty one.
        return name.IsEmpty() ? 7 : 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ValidateLinkDefinitionName", 0,
                           GetDatabaseDirectory());
        return 1;
    }
}

// Adds one link field of a definition to the given list, or renames it there if it already exists.
// Returns false for a kind out of range, a field the model does not build, or a failed copy or
// insertion.
bool CNimbraDbCache::BuildLinkStateFieldDefinition(CNBFieldDefinitionList& fields,
                                                   const CLinkDefinition& definition,
                                                   int32_t kind) {
    // The kinds are the link fields' own ids, 1 to 4.
    if (kind < kLinkFieldHasLink || kind > nb_cache_links::kLinkStateFieldKinds) {
        return false;
    }
    try {
        const int32_t owner = definition.GetRecordID();
        const auto fieldId = static_cast<int16_t>(kind);
        // The model builds the four fields with their names and attributes;
        // the one asked for is taken from there.
        CNBFieldDefinitionList built;
        AddLinkDefinitionFields(built, owner, definition.GetName().GetText(), true);
        const CNBFieldDefinition* made = built.FindField(kRecordKindLinkField, owner, fieldId);
        if (made == nullptr) {
            return false;
        }
        // An existing field takes over only the two names, which follow the definition's name; its
        // other properties stay as the list has them.
        if (CNBFieldDefinition* held = fields.FindField(kRecordKindLinkField, owner, fieldId)) {
            held->GetShortName() = made->GetShortName();
            held->GetLongName() = made->GetLongName();
            return true;
        }
        auto* added = static_cast<CNBFieldDefinition*>(fields.CreateItem());
        if (!added->CopyFrom(*made)) {
            // The list does not own the new field until AddDefinition is called, so a failed copy
            // has to be freed here.
            delete added;
            return false;
        }
        return fields.AddDefinition(added);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::BuildLinkStateFieldDefinition", 0,
                           GetDatabaseDirectory());
        return false;
    }
}
