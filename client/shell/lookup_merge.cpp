#include "client/shell/lookup_merge.h"

#include <algorithm>
#include <cstdint>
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

constexpr size_t kNowhere = SIZE_MAX;

// Where a received id stands as the merge goes on: a held index, a place in
// the added records, or nowhere.
struct IdPlace {
    ArrayIndexT held = 0;
    size_t added = kNowhere;
};

// Id to place, in one block: a table of nodes would cost an allocation and a
// free for every received record.
class CIdPlaces {
public:
    explicit CIdPlaces(size_t count) {
        size_t capacity = 16;
        while (capacity < 2 * count) {
            capacity *= 2;
        }
        m_slots.resize(capacity);
        m_nMask = capacity - 1;
    }

    IdPlace* Find(int32_t id) {
        for (size_t at = Hash(id);; at = (at + 1) & m_nMask) {
            Slot& slot = m_slots[at];
            if (!slot.used) {
                return nullptr;
            }
            if (slot.id == id) {
                return &slot.place;
            }
        }
    }

    // At most the count given at construction of distinct ids.
    IdPlace& Insert(int32_t id) {
        for (size_t at = Hash(id);; at = (at + 1) & m_nMask) {
            Slot& slot = m_slots[at];
            if (!slot.used) {
                slot.used = true;
                slot.id = id;
                return slot.place;
            }
            if (slot.id == id) {
                return slot.place;
            }
        }
    }

private:
    struct Slot {
        int32_t id = 0;
        bool used = false;
        IdPlace place;
    };

    size_t Hash(int32_t id) const {
        return static_cast<size_t>(
                   (static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >>
                   32) &
               m_nMask;
    }

    std::vector<Slot> m_slots;
    size_t m_nMask = 0;
};

// visit(index, record) for each record of the list, in order. Reading every
// held id is the merge's longest walk: the records are fetched ahead.
template <class Visit>
void ForEachRecord(const CItemToZazizList& list, Visit visit) {
    const ArrayIndexT count = list.GetCount();
    if (count == 0) {
        return;
    }
    if (list.GetItemSize() != sizeof(ListValue)) {
        for (ArrayIndexT i = 1; i <= count; ++i) {
            if (const CItemToZaziz* item = list.GetItemAt(i)) {
                visit(i, *item);
            }
        }
        return;
    }
    constexpr ArrayIndexT kAhead = 32;
    const auto* values = static_cast<const ListValue*>(list.ItemAddress(1));
    for (ArrayIndexT i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            __builtin_prefetch(reinterpret_cast<const void*>(values[i + kAhead]));
        }
        if (const auto* item = reinterpret_cast<const CItemToZaziz*>(values[i])) {
            visit(i + 1, *item);
        }
    }
}

// A bit per id between the least and the greatest received id, so that most
// held ids are passed over without a table probe. Answers maybe for every
// id when the range is too wide for the bits to pay.
class CReceivedIdFilter {
public:
    explicit CReceivedIdFilter(const CItemToZazizList& received) {
        bool any = false;
        for (ArrayIndexT i = 1; i <= received.GetCount(); ++i) {
            if (const CItemToZaziz* item = received.GetItemAt(i)) {
                const int64_t id = item->GetRecordID();
                m_nLeast = any ? std::min(m_nLeast, id) : id;
                m_nGreatest = any ? std::max(m_nGreatest, id) : id;
                any = true;
            }
        }
        const int64_t range = any ? m_nGreatest - m_nLeast + 1 : 0;
        if (!any || range > std::max<int64_t>(kMinBits, 64 * int64_t{received.GetCount()})) {
            m_bAll = any;
            return;
        }
        m_bits.assign(static_cast<size_t>((range + 63) / 64), 0);
        for (ArrayIndexT i = 1; i <= received.GetCount(); ++i) {
            if (const CItemToZaziz* item = received.GetItemAt(i)) {
                const auto bit = static_cast<uint64_t>(item->GetRecordID() - m_nLeast);
                m_bits[bit / 64] |= uint64_t{1} << (bit % 64);
            }
        }
    }

    bool MayHold(int32_t id) const {
        if (m_bAll) {
            return true;
        }
        if (id < m_nLeast || id > m_nGreatest) {
            return false;
        }
        const auto bit = static_cast<uint64_t>(id - m_nLeast);
        return (m_bits[bit / 64] >> (bit % 64)) & 1;
    }

private:
    static constexpr int64_t kMinBits = 1 << 16;
    int64_t m_nLeast = 0;
    int64_t m_nGreatest = -1;
    bool m_bAll = false;
    std::vector<uint64_t> m_bits;
};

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
    // Indexed by the received ids, the fewer side, so the held records are
    // walked once to read their ids and never put in a table.
    CIdPlaces places(received.GetCount());
    CReceivedIdFilter filter(received);
    for (ArrayIndexT i = 1; i <= received.GetCount(); ++i) {
        if (const CItemToZaziz* item = received.GetItemAt(i)) {
            places.Insert(item->GetRecordID());
        }
    }
    ForEachRecord(held, [&](ArrayIndexT i, const CItemToZaziz& item) {
        if (!filter.MayHold(item.GetRecordID())) {
            return;
        }
        IdPlace* place = places.Find(item.GetRecordID());
        // The first held record of an id is the one a find gives.
        if (place && place->held == 0) {
            place->held = i;
        }
    });
    std::vector<CItemToZaziz*> added;
    bool removed = false;
    for (ArrayIndexT i = 1; i <= received.GetCount(); ++i) {
        CItemToZaziz* item = received.GetItemAt(i);
        if (!item) {
            continue;
        }
        IdPlace& place = places.Insert(item->GetRecordID());
        if (place.held == 0 && place.added == kNowhere) {
            // Added whether or not it is marked deleted.
            place.added = added.size();
            added.push_back(item);
            continue;
        }
        CItemToZaziz* now = item;
        if (item->IsDeleted()) {
            delete item;
            now = nullptr;
            removed = true;
        }
        if (place.held != 0) {
            delete held.GetItemAt(place.held);
            held.SetValueAt(place.held, reinterpret_cast<ListValue>(now));
        } else {
            delete added[place.added];
            added[place.added] = now;
        }
        if (!now) {
            place = IdPlace{};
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
