#include "model/items/change_notification.h"

#include <initializer_list>

#include "common/req_buffer.h"

namespace {

enum class Merge { kGoOn, kDrop, kReplace };

bool IsOneOf(int16_t type, std::initializer_list<int16_t> types) {
    for (int16_t t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// What a held entry of the same record with type `held` makes of a new one.
Merge Judge(int16_t added, int16_t held) {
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

}  // namespace

bool CChangeNotificationList::AddUnique(std::unique_ptr<CChangeNotification> notification) {
    if (!notification) {
        return false;
    }
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CChangeNotification* held = GetAt(i);
        if (!held || !held->IsSameRecord(*notification)) {
            continue;
        }
        switch (Judge(notification->GetChangeType(), held->GetChangeType())) {
            case Merge::kDrop:
                return true;
            case Merge::kReplace:
                ReplaceAt(i, std::move(notification));
                return true;
            case Merge::kGoOn:
                break;
        }
    }
    return Append(std::move(notification));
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
