#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/change_notification.h"
#include "model/items/tracked_item.h"
#include "serverbase/locks/cache_core_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace {

using Notice = NBFakeSessionRoad::Notice;
constexpr int32_t kDefect = NBKindCode("dfct");

// Two projects: sessions 11 and 12 in the first, 21 in the second.
class FanOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        road.AddSession(11, 1);
        road.AddSession(12, 1);
        road.AddSession(21, 2);
    }

    NBFakeSessionRoad road;
    // The first argument is the project id under which SetUp adds the sessions.
    NBTestCacheCore first{1, "/projects/first"};
    NBTestCacheCore second{2, "/projects/second"};
};

TEST_F(FanOutTest, EverySessionOfTheProjectHearsTheOriginatorIncluded) {
    ASSERT_TRUE(first.GetRecordLockForUserSession(5, kDefect, 3, 11, nullptr));
    ASSERT_TRUE(first.ReleaseRecordLock(5, kDefect, 11));
    // One notice is expected, not two: taking the lock announces nothing, only its release does.
    // Session 11 held the lock and still hears of it.
    const std::vector<Notice> released{{5, kDefect, kChangeLockReleased}};
    EXPECT_EQ(road.PendingFor(11), released);
    EXPECT_EQ(road.PendingFor(12), released);
    EXPECT_TRUE(road.PendingFor(21).empty());

    CChangeNotificationList list;
    list.AddNotification(8, kDefect, kChangeAdded);
    list.AddNotification(CChangeNotification::kAllRecords, NBKindCode("rprt"), kChangeChanged);
    second.SendOutChangeNotifications(list);
    // Both entries arrive in the order they were added, and kAllRecords shows as record id -1.
    EXPECT_EQ(road.PendingFor(21), (std::vector<Notice>{{8, kDefect, kChangeAdded},
                                                        {-1, NBKindCode("rprt"), kChangeChanged}}));
    // Session 12 has only the release from before, so the second project's list did not cross
    // over. Reading the pending notices does not remove them.
    EXPECT_EQ(road.PendingFor(12), released);
}

// The stand-in really notices a call made under a cache guard, so the tests
// that pass through it show the cache never makes one.
TEST_F(FanOutTest, TheStandInCatchesACallUnderACacheGuard) {
    // The macro passes only if the block yields exactly one non-fatal failure with this text; the
    // read lock is still held when the notification is sent.
    EXPECT_NONFATAL_FAILURE(
        {
            CHVDbCacheLock lock(&first);
            ASSERT_TRUE(lock.ReadLock());
            first.SendOutChangeNotifications(CChangeNotification(5, kDefect, kChangeChanged));
        },
        "called under a cache guard");
}

TEST(FanOutWithoutRoad, NotificationsAreDropped) {
    // A road left installed by another test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(GetCacheSessionRoad(), nullptr);
    NBTestCacheCore cache;
    nb_log_test::LogCapture log;
    cache.SendOutChangeNotifications(CChangeNotification(5, kDefect, kChangeChanged));
    ASSERT_TRUE(cache.GetRecordLockForUserSession(5, kDefect, 3, 11, nullptr));
    EXPECT_TRUE(cache.ReleaseRecordLock(5, kDefect, 11));
    // Having no road is a normal state: the lock calls succeed and nothing is logged.
    EXPECT_TRUE(log.Lines().empty());
}

class ThrowingRoad : public CNBCacheSessionRoad {
public:
    void HandleChangeNotifications(const CChangeNotificationList&, int32_t) override {
        throw std::runtime_error("queue full");
    }
    void HandleChangeNotification(const CChangeNotification&, int32_t) override {
        throw std::runtime_error("queue full");
    }
    // Pure virtual in the base, so it needs a body even though this test is about the two
    // handlers.
    bool FindUserSessionUsingCookie(int32_t) override { return true; }
};

TEST(FanOutFailure, AThrowingManagerIsLogged) {
    ThrowingRoad road;
    SetCacheSessionRoad(&road);
    NBTestCacheCore cache;
    nb_log_test::LogCapture log;
    cache.SendOutChangeNotifications(CChangeNotification(5, kDefect, kChangeChanged));
    CChangeNotificationList list;
    list.AddNotification(5, kDefect, kChangeChanged);
    cache.SendOutChangeNotifications(list);
    // road is a local object, so the global pointer must be cleared before it goes out of scope.
    SetCacheSessionRoad(nullptr);
    const std::string text =
        "3 An unexpected error occurred in CHalvornDbCache::SendOutChangeNotifications";
    // One line for each overload: neither exception reaches the caller, and both are logged under
    // the same name at the warning level.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{text, text}));
}

}  // namespace
