#include "client/shell/lookup_merge.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/lookup/nb_lookup.h"

namespace {

// The held list made again from its kept records in their order and the
// added ones, each placed as AddItem would place it in that order.
void RebuildWithAdded(CItemToZazizList& held, std::vector<CItemToZaziz*>& added) {
    std::vector<ListValue> kept;
    kept.reserve(held.GetCount());
    for (ArrayIndexT i = 1; i <= held.GetCount(); ++i) {
        if (CItemToZaziz* item = held.GetItemAt(i)) {
            kept.push_back(reinterpret_cast<ListValue>(item));
        }
    }
    std::erase(added, nullptr);
    const auto before = [&held](ListValue a, ListValue b) { return held.CompareValues(a, b) < 0; };
    std::vector<ListValue> adding;
    adding.reserve(added.size());
    for (CItemToZaziz* item : added) {
        adding.push_back(reinterpret_cast<ListValue>(item));
    }
    // Stable, and each after the held records it ties with: the order
    // adding them one by one gives.
    std::stable_sort(adding.begin(), adding.end(), before);
    std::vector<ListValue> merged;
    merged.reserve(kept.size() + adding.size());
    auto from = kept.begin();
    for (ListValue item : adding) {
        auto to = std::upper_bound(from, kept.end(), item, before);
        merged.insert(merged.end(), from, to);
        merged.push_back(item);
        from = to;
    }
    merged.insert(merged.end(), from, kept.end());
    held.AssignValues(merged.data(), static_cast<uint32_t>(merged.size()));
}

void TakeSlot(CNBLookup& held, CNBLookup& received, int32_t slot) {
    CItemToZazizList* list = received.GetListInSlot(slot);
    if (!list) {
        return;
    }
    const bool owned = received.OwnsListInSlot(slot);
    const int32_t code = CNBLookup::ListCodeOfSlot(slot);
    held.SetList(code, list, owned);
    if (owned) {
        received.SetList(code, list, false);
    }
}

template <class T, class Get, class Owns, class Set>
void TakeMember(CNBLookup& held, CNBLookup& received, Get get, Owns owns, Set set) {
    T* member = (received.*get)();
    if (!member) {
        return;
    }
    const bool owned = (received.*owns)();
    (held.*set)(member, owned);
    if (owned) {
        (received.*set)(member, false);
    }
}

}  // namespace

bool MergeItemListById(CItemToZazizList& held, CItemToZazizList& received) {
    // A locked list (inside one of its own walks) could not be rebuilt.
    if (&held == &received || !held.OwnsItems() || !received.OwnsItems() || held.IsLocked()) {
        return false;
    }
    const ArrayIndexT heldCount = held.GetCount();
    // Where each id stands: a held index, or past the held count the place
    // in `added` (+ heldCount + 1). The first of equal held ids is found, as
    // a walk would.
    std::unordered_map<int32_t, ArrayIndexT> places;
    places.reserve(static_cast<size_t>(heldCount) + received.GetCount());
    for (ArrayIndexT i = 1; i <= heldCount; ++i) {
        if (const CItemToZaziz* item = held.GetItemAt(i)) {
            places.try_emplace(item->GetRecordID(), i);
        }
    }
    std::vector<CItemToZaziz*> added;
    bool removed = false;
    for (ArrayIndexT i = 1; i <= received.GetCount(); ++i) {
        CItemToZaziz* item = received.GetItemAt(i);
        if (!item) {
            continue;
        }
        const auto next = static_cast<ArrayIndexT>(heldCount + added.size() + 1);
        auto [at, isNew] = places.try_emplace(item->GetRecordID(), next);
        if (isNew) {
            // Added whether or not it is marked deleted.
            added.push_back(item);
            continue;
        }
        const ArrayIndexT place = at->second;
        CItemToZaziz* now = item;
        if (item->IsDeleted()) {
            delete item;
            now = nullptr;
            places.erase(at);
            removed = true;
        }
        if (place <= heldCount) {
            delete held.GetItemAt(place);
            held.SetValueAt(place, reinterpret_cast<ListValue>(now));
        } else {
            CItemToZaziz*& pending = added[place - heldCount - 1];
            delete pending;
            pending = now;
        }
    }
    // Every received record is the held list's or deleted now; the received
    // list keeps no pointer to either.
    received.SetOwnsItems(false);
    received.RemoveAll();
    if (removed || !added.empty()) {
        RebuildWithAdded(held, added);
    }
    return true;
}

void MergeLookupIntoCache(CNBLookup* held, CNBLookup* received) {
    if (!held || !received || held == received) {
        return;
    }
    held->SetNameFormat(received->GetNameFormat());
    held->SetShowAssignmentInState(received->ShowsAssignmentInState());
    held->SetMapiConfigured(received->IsMapiConfigured());
    held->SetSmtpConfigured(received->IsSmtpConfigured());
    held->SetNaturalVersionOrder(received->UsesNaturalVersionOrder());

    for (const int32_t slot : {CNBLookup::kListTestConfigs, CNBLookup::kListGroups,
                               CNBLookup::kListUsers, CNBLookup::kListFilters}) {
        CItemToZazizList* fresh = received->GetListInSlot(slot);
        CItemToZazizList* mine = held->GetListInSlot(slot);
        if (fresh && mine && held->OwnsListInSlot(slot)) {
            MergeItemListById(*mine, *fresh);
        }
    }
    for (int32_t slot = CNBLookup::kListType; slot < CNBLookup::kListCount; ++slot) {
        TakeSlot(*held, *received, slot);
    }
    held->TakeFieldListsFrom(*received);
    TakeMember<CEmailTemplateBaseList>(*held, *received, &CNBLookup::GetEmailTemplates,
                                       &CNBLookup::OwnsEmailTemplates,
                                       &CNBLookup::SetEmailTemplates);
    TakeMember<CLinkDefinitionList>(*held, *received, &CNBLookup::GetLinkDefinitions,
                                    &CNBLookup::OwnsLinkDefinitions,
                                    &CNBLookup::SetLinkDefinitions);
}
