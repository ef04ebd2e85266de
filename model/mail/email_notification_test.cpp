#include "model/mail/email_notification.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "common/adv_dynamic_array.h"

namespace {

// (template, user, extra) of each entry, in list order.
using PendingEntry = std::tuple<int32_t, int32_t, int32_t>;

std::vector<PendingEntry> PendingEntries(const CEmailNotificationList& list) {
    std::vector<PendingEntry> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CEmailNotification* e = list.GetEntryAt(i);
        out.emplace_back(e ? e->GetTemplateId() : 0, e ? e->GetUserId() : 0,
                         e ? e->GetExtraValue() : 0);
    }
    return out;
}

std::vector<int32_t> HeldIds(const USortedList& ids) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        out.push_back(static_cast<int32_t>(ids.GetValueAt(i)));
    }
    return out;
}

TEST(EmailNotificationList, EqualEntriesAreKeptOnce) {
    struct Case {
        const char* what;
        PendingEntry first, second;
        size_t count;
    };
    const Case cases[] = {
        {"same user and template", {4, 10, 0}, {4, 10, 0}, 1},
        {"extra value 0 and 5", {4, 10, 0}, {4, 10, 5}, 2},
        {"same extra value 5 twice", {4, 10, 5}, {4, 10, 5}, 1},
        {"other template", {4, 10, 0}, {5, 10, 0}, 2},
        {"other user", {4, 10, 0}, {4, 11, 0}, 2},
    };
    for (const Case& c : cases) {
        CEmailNotificationList list;
        auto [t1, u1, x1] = c.first;
        auto [t2, u2, x2] = c.second;
        EXPECT_TRUE(list.AddNotificationWithFlag(u1, t1, x1)) << c.what;
        EXPECT_EQ(list.AddNotificationWithFlag(u2, t2, x2), c.count == 2) << c.what;
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
    }

    // Without a flag the extra value is 0, so it meets an entry added with 0.
    CEmailNotificationList list;
    ASSERT_TRUE(list.AddNotificationWithFlag(10, 4, 0));
    EXPECT_FALSE(list.AddNotification(10, 4));

    CAdvDynamicArray users(4);
    users.ParseCommaList("10,11,11,12");
    EXPECT_EQ(list.AddNotificationsForIds(users, 4), 2);
    EXPECT_EQ(PendingEntries(list),
              (std::vector<PendingEntry>{{4, 10, 0}, {4, 11, 0}, {4, 12, 0}}));
}

TEST(EmailNotificationList, OrderedByTemplateUserAndExtraValueUnsigned) {
    CEmailNotificationList list;
    list.AddNotificationWithFlag(7, 3, 2);
    list.AddNotification(-2, 3);  // 0xFFFFFFFE: after every positive user
    list.AddNotification(9, -1);  // template 0xFFFFFFFF: last of all
    list.AddNotification(7, 3);
    list.AddNotification(8, 1);
    list.AddNotificationWithFlag(7, 3, -1);
    list.AddNotification(1, 3);
    list.AddSorted(0);  // a missing entry goes first
    EXPECT_EQ(PendingEntries(list), (std::vector<PendingEntry>{{0, 0, 0},
                                                               {1, 8, 0},
                                                               {3, 1, 0},
                                                               {3, 7, 0},
                                                               {3, 7, 2},
                                                               {3, 7, -1},
                                                               {3, -2, 0},
                                                               {-1, 9, 0}}));
}

TEST(EmailNotificationList, CollectSecondIdsGivesEachTemplateOnceInOrder) {
    CEmailNotificationList list;
    list.AddNotification(1, 8);
    list.AddNotification(2, 8);
    list.AddNotification(1, -1);
    list.AddNotification(1, 3);
    list.AddNotificationWithFlag(1, 3, 4);

    USortedList ids;
    ids.AddSorted(5);  // ids already there stay, and are not added twice
    ids.AddSorted(8);
    list.CollectSecondIds(ids);
    EXPECT_EQ(HeldIds(ids), (std::vector<int32_t>{3, 5, 8, -1}));

    CEmailNotificationList empty;
    USortedList none;
    empty.CollectSecondIds(none);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(EmailNotificationList, MoveEntriesForIdTakesLastToFirstAndAnswersTargetCount) {
    CEmailNotificationList list;
    for (int32_t user : {30, 10, 20}) {
        list.AddNotification(user, 4);
        list.AddNotification(user, 6);
    }
    list.AddNotificationWithFlag(10, 4, 2);

    CEmailNotificationList target;
    target.AddNotification(99, 1);
    EXPECT_EQ(list.MoveEntriesForId(target, 4), 5);
    EXPECT_EQ(
        PendingEntries(target),
        (std::vector<PendingEntry>{{1, 99, 0}, {4, 30, 0}, {4, 20, 0}, {4, 10, 2}, {4, 10, 0}}));
    EXPECT_EQ(PendingEntries(list),
              (std::vector<PendingEntry>{{6, 10, 0}, {6, 20, 0}, {6, 30, 0}}));

    // Nothing of the template left: the target's count alone.
    EXPECT_EQ(list.MoveEntriesForId(target, 4), 5);
    EXPECT_EQ(list.MoveEntriesForId(list, 6), 3);

    // The moved entries are out of order, yet an equal one is still refused.
    EXPECT_FALSE(target.AddNotificationWithFlag(10, 4, 2));
    EXPECT_FALSE(target.AddNotification(30, 4));
    EXPECT_EQ(target.GetCount(), 5u);
}

TEST(EmailNotificationList, SendingByTemplateTakesEveryEntryOnce) {
    CEmailNotificationList pending;
    CAdvDynamicArray users(4);
    users.ParseCommaList("5,3,-4");
    pending.AddNotificationsForIds(users, 12);
    pending.AddNotificationsForIds(users, 2);
    pending.AddNotificationWithFlag(3, 2, 1);

    USortedList templateIds;
    pending.CollectSecondIds(templateIds);
    ASSERT_EQ(HeldIds(templateIds), (std::vector<int32_t>{2, 12}));
    std::vector<std::vector<PendingEntry>> mails;
    for (ArrayIndexT i = 1; i <= templateIds.GetCount(); ++i) {
        CEmailNotificationList one;
        pending.MoveEntriesForId(one, static_cast<int32_t>(templateIds.GetValueAt(i)));
        mails.push_back(PendingEntries(one));
    }
    EXPECT_EQ(pending.GetCount(), 0u);
    EXPECT_EQ(mails, (std::vector<std::vector<PendingEntry>>{
                         {{2, -4, 0}, {2, 5, 0}, {2, 3, 1}, {2, 3, 0}},
                         {{12, -4, 0}, {12, 5, 0}, {12, 3, 0}},
                     }));
}

}  // namespace
