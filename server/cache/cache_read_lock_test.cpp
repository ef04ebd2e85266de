#include "server/cache/cache_read_lock.h"

#include <gtest/gtest.h>

#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_cache_read_lock_test {
namespace {

TEST(CacheReadLockIndTest, WithoutACacheNothingIsHeld) {
    CNBCacheReadLockInd lock(nullptr);
    EXPECT_FALSE(lock.ReadLock());
    EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
}

// The typed cache is handed out only while the guard is a registered reader.
TEST(CacheReadLockIndTest, TheIssueProjectCacheIsReachedOnlyWhileRegistered) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    CNimbraDbCache cache;
    int32_t lockStatus = 0;
    ASSERT_TRUE(cache.Initialize(1, project.Dir().c_str(), false, &lockStatus, 1, -1,
                                 nb_nimbra_test::kTestProjectUUID));
    {
        CNBCacheReadLockInd lock(&cache);
        EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(lock.GetNimbraDbCache(), &cache);
        // A read inside the read registers again rather than wait.
        EXPECT_EQ(cache.GetDefectCount(), 0);
        lock.ReleaseLock();
        EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
    }
    {
        // A writer's ReadLock answers true without registering.
        CNBCacheReadLockInd lock(&cache);
        ASSERT_TRUE(lock.IntentionToWriteLock());
        EXPECT_TRUE(lock.ReadLock());
        EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
    }
    EXPECT_EQ(cache.GetReaderList().GetCount(), 0);
    cache.Uninitialize();
}

}  // namespace
}  // namespace nb_cache_read_lock_test
