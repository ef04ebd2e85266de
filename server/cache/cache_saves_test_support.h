#pragma once
// A loaded copy of the seeded native project with two sessions of it: the
// saving session and another one whose notifications the tests read.
//
//     class MySavesTest : public nb_cache_test::NBCacheSavesTest {};
//     TEST_F(MySavesTest, ...) {
//         ASSERT_TRUE(Lock(id, kItemKindUser));
//         Take();
//         cache.SaveUserRecord(user, kSession, nullptr, false);
//         EXPECT_TRUE(Has(Take(), id, kItemKindUser, kChangeChanged));
//     }

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/cache_core_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_test {

class NBCacheSavesTest : public ::testing::Test {
protected:
    using Notice = NBFakeSessionRoad::Notice;
    static constexpr int32_t kSession = 41;
    static constexpr int32_t kOther = 42;

    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        road.AddSession(kSession, 1);
        road.AddSession(kOther, 1);
        ASSERT_TRUE(project.Load(cache));
    }

    int32_t Admin() const { return project.Users()[0]; }
    int32_t Ann() const { return project.Users()[1]; }
    int32_t Bob() const { return project.Users()[2]; }

    bool Lock(int32_t id, int32_t type, int32_t session = kSession) {
        return cache.GetRecordLockForUserSession(id, type, Admin(), session, nullptr);
    }
    // What the other session received since the last call.
    std::vector<Notice> Take() {
        std::vector<Notice> notices = road.PendingFor(kOther);
        road.RemoveSession(kOther);
        road.AddSession(kOther, 1);
        return notices;
    }
    static bool Has(const std::vector<Notice>& notices, int32_t id, int32_t kind, int16_t change) {
        return std::find(notices.begin(), notices.end(), Notice{id, kind, change}) != notices.end();
    }
    // The cache gives up its tables; a fresh one loads what they hold.
    std::unique_ptr<CNimbraDbCache> Reload() {
        EXPECT_TRUE(cache.Uninitialize());
        auto fresh = std::make_unique<CNimbraDbCache>();
        EXPECT_TRUE(project.Load(*fresh));
        return fresh;
    }
    // Bounds short enough that a writer elsewhere makes the cache busy.
    void ShortenLockWaits() {
        CHVCacheLockTimeouts quick;
        quick.writeMutexMs = 50;
        cache.SetLockTimeouts(quick);
    }

    NBSeededProject project;
    NBFakeSessionRoad road;
    CNimbraDbCache cache;
};

}  // namespace nb_cache_test
