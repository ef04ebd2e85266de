#pragma once
// Pending notification mail: whom to notify with which template, collected
// while an issue change is processed and then sent one template at a time.
//
//     CEmailNotificationList pending;
//     pending.AddNotification(userId, templateId);
//     USortedList templateIds;
//     pending.CollectSecondIds(templateIds);
//     for (ArrayIndexT i = 1; i <= templateIds.GetCount(); ++i) {
//         CEmailNotificationList one;
//         pending.MoveEntriesForId(one, static_cast<int32_t>(templateIds.GetValueAt(i)));
//         ...  // one mail from that template for the users of `one`
//     }

#include <cstdint>

#include "common/sorted_list.h"

class CAdvDynamicArray;

class CEmailNotification {
public:
    CEmailNotification() = default;
    CEmailNotification(int32_t userId, int32_t templateId, int32_t extraValue = 0)
        : m_userId(userId), m_templateId(templateId), m_extraValue(extraValue) {}

    // The user or customer to notify.
    int32_t GetUserId() const { return m_userId; }
    int32_t GetTemplateId() const { return m_templateId; }
    // 0, or the reported-by record whose own address gets the mail.
    int32_t GetExtraValue() const { return m_extraValue; }

private:
    int32_t m_userId = -1;
    int32_t m_templateId = -1;
    int32_t m_extraValue = 0;
};

// Owns its entries, ordered by template id, then user id, then extra value,
// each compared unsigned (so a negative id sorts after every positive one).
class CEmailNotificationList : public USortedList {
public:
    CEmailNotificationList() = default;
    ~CEmailNotificationList() override { EmptyListAndDeleteContents(); }
    CEmailNotificationList(const CEmailNotificationList&) = delete;
    CEmailNotificationList& operator=(const CEmailNotificationList&) = delete;

    // A missing entry sorts first.
    int32_t CompareValues(ListValue a, ListValue b) const override;

    // True when a new entry is held; false when an equal one (all three
    // values) was already there, or the entry could not be added.
    bool AddNotification(int32_t userId, int32_t templateId) {
        return AddNotificationWithFlag(userId, templateId, 0);
    }
    bool AddNotificationWithFlag(int32_t userId, int32_t templateId, int32_t extraValue);
    // AddNotification for each user id; answers how many were new.
    int32_t AddNotificationsForIds(const CAdvDynamicArray& userIds, int32_t templateId);
    // Adds each entry's template id to the ids unless present.
    void CollectSecondIds(USortedList& ids) const;
    // Takes the entries of the template out, from the last to the first, and
    // appends them to the target (which so holds them in reverse order).
    // Answers the target's count.
    int32_t MoveEntriesForId(CEmailNotificationList& target, int32_t templateId);

    CEmailNotification* GetEntryAt(ArrayIndexT index) const {
        return PtrAt<CEmailNotification>(index);
    }
    void EmptyListAndDeleteContents();
};
