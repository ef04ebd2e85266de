#include "model/mail/email_notification.h"

#include <memory>

#include "common/adv_dynamic_array.h"

namespace {

ListValue IdValue(int32_t id) {
    return static_cast<ListValue>(static_cast<uint32_t>(id));
}

}  // namespace

int32_t CEmailNotificationList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CEmailNotification*>(a);
    const auto* y = reinterpret_cast<const CEmailNotification*>(b);
    if (!x || !y) {
        return (x != nullptr) - (y != nullptr);
    }
    // The base's comparison of plain values is the unsigned one.
    if (int32_t r =
            USortedList::CompareValues(IdValue(x->GetTemplateId()), IdValue(y->GetTemplateId()))) {
        return r;
    }
    if (int32_t r = USortedList::CompareValues(IdValue(x->GetUserId()), IdValue(y->GetUserId()))) {
        return r;
    }
    return USortedList::CompareValues(IdValue(x->GetExtraValue()), IdValue(y->GetExtraValue()));
}

bool CEmailNotificationList::AddNotificationWithFlag(int32_t userId, int32_t templateId,
                                                     int32_t extraValue) {
    auto entry = std::make_unique<CEmailNotification>(userId, templateId, extraValue);
    // A scan, not a bisection: a list filled by MoveEntriesForId is not in order.
    const auto value = reinterpret_cast<ListValue>(entry.get());
    if (IndexOfValue(value) != 0 || AddSorted(value) == 0) {
        return false;
    }
    entry.release();
    return true;
}

int32_t CEmailNotificationList::AddNotificationsForIds(const CAdvDynamicArray& userIds,
                                                       int32_t templateId) {
    int32_t added = 0;
    for (ArrayIndexT i = 1; i <= userIds.GetCount(); ++i) {
        added += AddNotification(userIds.GetValue(i), templateId) ? 1 : 0;
    }
    return added;
}

void CEmailNotificationList::CollectSecondIds(USortedList& ids) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CEmailNotification* entry = GetEntryAt(i);
        if (entry && ids.IndexOfValue(IdValue(entry->GetTemplateId())) == 0) {
            ids.AddSorted(IdValue(entry->GetTemplateId()));
        }
    }
}

int32_t CEmailNotificationList::MoveEntriesForId(CEmailNotificationList& target,
                                                 int32_t templateId) {
    if (&target != this) {
        for (ArrayIndexT i = GetCount(); i >= 1; --i) {
            CEmailNotification* entry = GetEntryAt(i);
            // An entry the target cannot take stays here rather than be lost.
            if (entry && entry->GetTemplateId() == templateId &&
                target.AppendItem(reinterpret_cast<ListValue>(entry))) {
                RemoveItems(1, i);
            }
        }
    }
    return static_cast<int32_t>(target.GetCount());
}

void CEmailNotificationList::EmptyListAndDeleteContents() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetEntryAt(i);
    }
    RemoveAllItems();
}
