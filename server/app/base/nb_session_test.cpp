/*
 * Tests how a session hands out the cache: which calls create a lock object, how long its read
 * lock is held, and when a failed lock is tried again. The tests count lock objects through
 * m_nLocksCreated and held guards per thread, so they see reuse as well as results.
 */
#include "server/app/base/nb_session.h"

#include <gtest/gtest.h>

#include "server/app/base/session_test_support.h"
#include "server/cache/locks/cache_core_test_support.h"

namespace nb_session_base_test {

using nb_session_test::FakeSession;

TEST(SessionBaseTest, StartsAsNobodyUntilLogon) {
    FakeSession session(0, 0, 0);
    EXPECT_STREQ(session.GetLoginText().GetText(), "Not Logged In");
    EXPECT_STREQ(session.GetClientAddress().GetText(), "unknown");
    EXPECT_EQ(session.GetSessionID(), 0);
    EXPECT_EQ(session.GetUserRecordID(), 0);
    EXPECT_EQ(session.GetFlags(), 0u);
    EXPECT_EQ(session.GetThread(), nullptr);
}

TEST(SessionBaseTest, ProjectZeroNeverMakesALockObject) {
    NBTestCacheCore cache;
    // The other arguments would allow a lock, so project 0 alone decides; the counter proves that
    // no object was made and then dropped.
    FakeSession session(CNBSession::kFlagUserSession, 0, 5, &cache);
    EXPECT_EQ(session.GetLockedDbCache(), nullptr);
    EXPECT_EQ(session.m_nLocksCreated, 0);
}

TEST(SessionBaseTest, ReadLockLastsTheRequestAndGetDbCacheGivesItUp) {
    NBTestCacheCore cache;
    FakeSession session(CNBSession::kFlagUserSession, 1, 5, &cache);
    EXPECT_EQ(session.GetLockedDbCache(), &cache);
    EXPECT_EQ(session.GetLockedDbCache(), &cache);
    EXPECT_EQ(session.m_nLocksCreated, 1);
    // Two calls, one object and one guard: the second call reuses the first lock.
    EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 1);

    EXPECT_EQ(session.GetDbCache(), &cache);
    EXPECT_EQ(session.GetCacheReadLock(), nullptr);
    EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 0);
}

TEST(SessionBaseTest, AFailedReadLockIsNotRetriedWithinTheRequest) {
    NBTestCacheCore cache;
    FakeSession session(CNBSession::kFlagUserSession, 1, 5, &cache);
    {
        NBWriterElsewhere writer(cache);
        ASSERT_TRUE(writer.Holds());
        EXPECT_EQ(session.GetLockedDbCache(), nullptr);
        EXPECT_EQ(session.GetLockedDbCache(), nullptr);
        EXPECT_TRUE(session.AcquireCacheReadLock());  // the kept object answers
        EXPECT_EQ(session.m_nLocksCreated, 1);
    }
    // The writer is gone, yet the answer stays null, because the failed lock object is kept until
    // UnlockDbCache drops it.
    EXPECT_EQ(session.GetLockedDbCache(), nullptr);
    EXPECT_TRUE(session.UnlockDbCache());
    EXPECT_EQ(session.GetLockedDbCache(), &cache);  // the next request tries again
    EXPECT_EQ(session.m_nLocksCreated, 2);
}

}  // namespace nb_session_base_test
