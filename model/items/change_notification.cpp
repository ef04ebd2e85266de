#include "model/items/change_notification.h"

#include <initializer_list>

#include "common/req_buffer.h"

namespace {

enum class Merge { kGoOn, kDrop, kReplace };

constexpr bool IsOneOf(int16_t type, std::initializer_list<int16_t> types) {
    for (int16_t t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// What a held entry of the same record with type `held` makes of a new one.
constexpr Merge Judge(int16_t added, int16_t held) {
    switch (added) {
        case kChangeAdded:
            if (IsOneOf(held, {kChangeAdded, kChangeDeleted})) {
                return Merge::kDrop;
            }
            return IsOneOf(held, {kChangeChanged, kChangeUserStatistics, kChangeLockReleased})
                       ? Merge::kReplace
                       : Merge::kGoOn;
        case kChangeChanged:
            if (IsOneOf(held, {kChangeAdded, kChangeChanged, kChangeDeleted})) {
                return Merge::kDrop;
            }
            return IsOneOf(held, {kChangeUserStatistics, kChangeLockReleased}) ? Merge::kReplace
                                                                               : Merge::kGoOn;
        case kChangeDeleted:
            return held == kChangeDeleted ? Merge::kDrop : Merge::kReplace;
        case kChangeMovedToKind:
            return IsOneOf(held, {kChangeDeleted, kChangeMovedToKind}) ? Merge::kDrop
                                                                       : Merge::kGoOn;
        case kChangeUserStatistics:
            return IsOneOf(held,
                           {kChangeAdded, kChangeChanged, kChangeDeleted, kChangeUserStatistics})
                       ? Merge::kDrop
                       : Merge::kGoOn;
        case kChangeLockReleased:
            return IsOneOf(held,
                           {kChangeAdded, kChangeChanged, kChangeDeleted, kChangeLockReleased})
                       ? Merge::kDrop
                       : Merge::kGoOn;
        case kChangeNewlyAssigned:
            return IsOneOf(held, {kChangeDeleted, kChangeNewlyAssigned}) ? Merge::kDrop
                                                                         : Merge::kGoOn;
        case kChangeAllOfKind:
            return held == kChangeAllOfKind ? Merge::kDrop : Merge::kGoOn;
        default:
            return Merge::kGoOn;
    }
}

// The types the merge pairs with one another; with any other type on either
// side, a new entry other than a deletion goes on.
constexpr bool IsMergingType(int16_t type) {
    return type >= kChangeAdded && type <= kChangeAllOfKind;
}

// The index passes over held entries of other types, and gives a new entry of
// another type no look at all: the scan would have gone on past them.
constexpr bool SkipsOnlyWhatTheScanGoesPast() {
    for (int16_t added = -2; added <= 14; ++added) {
        for (int16_t held = -2; held <= 14; ++held) {
            const bool looked =
                added == kChangeDeleted || (IsMergingType(added) && IsMergingType(held));
            if (!looked && Judge(added, held) != Merge::kGoOn) {
                return false;
            }
        }
    }
    return true;
}
static_assert(SkipsOnlyWhatTheScanGoesPast());

uint64_t RecordKey(const CChangeNotification& notification) {
    return static_cast<uint64_t>(static_cast<uint32_t>(notification.GetRecordId())) << 32 |
           static_cast<uint32_t>(notification.GetRecordKind());
}

}  // namespace

// Decides as a scan of the whole list in order: the first held entry of the
// same record whose type drops or is replaced by the new one.
bool CChangeNotificationList::AddUnique(std::unique_ptr<CChangeNotification> notification) {
    if (!notification) {
        return false;
    }
    RecordEntries* entries = nullptr;
    ArrayIndexT deciding = 0;
    if (GetCount() < kIndexFromCount) {
        ReleaseIndex();
        deciding = ScanForDecidingEntry(*notification);
    } else {
        if (m_nIndexedChangeCount != GetChangeCount()) {
            BuildIndex();
        }
        entries = &m_recordEntries[RecordKey(*notification)];
        deciding = FindDecidingEntry(*entries, notification->GetChangeType());
    }
    if (!deciding) {
        return AppendEntry(std::move(notification), entries);
    }
    if (Judge(notification->GetChangeType(), GetAt(deciding)->GetChangeType()) == Merge::kDrop) {
        return true;
    }
    ReplaceEntry(deciding, std::move(notification), entries);
    return true;
}

ArrayIndexT CChangeNotificationList::ScanForDecidingEntry(
    const CChangeNotification& notification) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CChangeNotification* held = GetAt(static_cast<int32_t>(i));
        if (held && held->IsSameRecord(notification) &&
            Judge(notification.GetChangeType(), held->GetChangeType()) != Merge::kGoOn) {
            return i;
        }
    }
    return 0;
}

ArrayIndexT CChangeNotificationList::FindDecidingEntry(const RecordEntries& entries,
                                                       int16_t added) const {
    if (added == kChangeDeleted) {
        // A deletion drops or replaces whatever it meets first.
        return entries.first;
    }
    if (!IsMergingType(added)) {
        return 0;
    }
    for (ArrayIndexT at = entries.firstMerging; at; at = m_nextMerging[at - 1]) {
        if (Judge(added, GetAt(at)->GetChangeType()) != Merge::kGoOn) {
            return at;
        }
    }
    return 0;
}

// With the record's entries (the index in use), the index follows only a
// change that is the one asked for; any other leaves it behind the change
// count, to be built again.
bool CChangeNotificationList::AppendEntry(std::unique_ptr<CChangeNotification> notification,
                                          RecordEntries* entries) {
    const CChangeNotification* appended = notification.get();
    const uint64_t before = GetChangeCount();
    if (!Append(std::move(notification))) {
        return false;
    }
    const ArrayIndexT position = GetCount();
    if (entries && GetChangeCount() == before + 1 &&
        GetAt(static_cast<int32_t>(position)) == appended) {
        m_nextMerging.push_back(0);
        IndexEntry(position, appended->GetChangeType(), *entries);
        m_nIndexedChangeCount = GetChangeCount();
    }
    return true;
}

void CChangeNotificationList::ReplaceEntry(ArrayIndexT position,
                                           std::unique_ptr<CChangeNotification> notification,
                                           RecordEntries* entries) {
    const CChangeNotification* replacing = notification.get();
    const bool wasMerging = IsMergingType(GetAt(position)->GetChangeType());
    const uint64_t before = GetChangeCount();
    ReplaceAt(static_cast<int32_t>(position), std::move(notification));
    if (!entries || GetChangeCount() != before + 1 ||
        GetAt(static_cast<int32_t>(position)) != replacing) {
        return;
    }
    // Only an added, changed or deleted entry replaces another, so the entry
    // merges now; one that did not was the record's first (a deletion's
    // target) and heads the chain.
    if (!wasMerging) {
        m_nextMerging[position - 1] = entries->firstMerging;
        entries->firstMerging = position;
        if (!entries->lastMerging) {
            entries->lastMerging = position;
        }
    }
    m_nIndexedChangeCount = GetChangeCount();
}

void CChangeNotificationList::IndexEntry(ArrayIndexT position, int16_t type,
                                         RecordEntries& entries) {
    if (!entries.first) {
        entries.first = position;
    }
    if (!IsMergingType(type)) {
        return;
    }
    if (entries.lastMerging) {
        m_nextMerging[entries.lastMerging - 1] = position;
    } else {
        entries.firstMerging = position;
    }
    entries.lastMerging = position;
}

void CChangeNotificationList::ReleaseIndex() {
    if (!m_recordEntries.empty()) {
        std::unordered_map<uint64_t, RecordEntries>().swap(m_recordEntries);
        std::vector<ArrayIndexT>().swap(m_nextMerging);
    }
}

void CChangeNotificationList::BuildIndex() {
    m_recordEntries.clear();
    m_nextMerging.assign(GetCount(), 0);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // An empty slot belongs to no record; the scan passed over it too.
        if (const CChangeNotification* held = GetAt(static_cast<int32_t>(i))) {
            IndexEntry(i, held->GetChangeType(), m_recordEntries[RecordKey(*held)]);
        }
    }
    m_nIndexedChangeCount = GetChangeCount();
}

bool CChangeNotificationList::AddNotification(int32_t recordId, int32_t recordKind,
                                              int16_t changeType) {
    return AddUnique(std::make_unique<CChangeNotification>(recordId, recordKind, changeType));
}

void CChangeNotificationList::AddNotificationsFor(std::span<const CChangeNotification> entries) {
    for (const CChangeNotification& entry : entries) {
        AddUnique(std::make_unique<CChangeNotification>(entry));
    }
}

void CChangeNotificationList::AddCopies(const CChangeNotificationList& other) {
    if (&other == this) {
        return;
    }
    for (int32_t i = 1; i <= other.GetEntryCount(); ++i) {
        const CChangeNotification* notification = other.GetAt(i);
        if (notification) {
            AddUnique(std::make_unique<CChangeNotification>(*notification));
        }
    }
}

bool CChangeNotificationList::WriteToReqBuffer(const CChangeNotificationList* list,
                                               CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    // Checked first: a count followed by fewer entries would mislead the reader.
    for (int32_t i = 1; i <= list->GetEntryCount(); ++i) {
        if (!list->GetAt(i)) {
            return false;
        }
    }
    buffer.WriteLong(list->GetEntryCount());
    for (int32_t i = 1; i <= list->GetEntryCount(); ++i) {
        list->GetAt(i)->WriteToReqBuffer(buffer);
    }
    return true;
}

bool CChangeNotificationList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    if (!buffer.CanHold(count, CChangeNotification::kWireBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto notification = std::make_unique<CChangeNotification>();
        notification->ReadFromReqBuffer(buffer);
        AddUnique(std::move(notification));
    }
    return true;
}
