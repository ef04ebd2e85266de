// The account cache's lock primitives with real threads and short bounds.

#include "accountserver/database/kh_db_cache_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/log_test_support.h"

namespace kh_db_cache_lock_test {

bool Logged(const nb_log_test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.Lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(CKHDbCacheLockTest, AnIntentionKeepsNewReadersOutUntilItIsReleased) {
    CKHDbCacheLockState state;
    CKHDbCacheLock writer(&state);
    ASSERT_TRUE(writer.AttemptIntentionLock());
    EXPECT_TRUE(writer.AttemptIntentionLock());  // held once however often asked

    bool readDuringIntention = true;
    std::thread([&] {
        CKHDbCacheLock reader(&state);
        readDuringIntention = reader.AttemptReadLockOnce(100);
    }).join();
    EXPECT_FALSE(readDuringIntention);
    EXPECT_EQ(state.m_readLocks.GetCount(), 0);

    writer.ReleaseIntentionLock();
    bool readAfter = false;
    std::thread([&] {
        CKHDbCacheLock reader(&state);
        readAfter = reader.AttemptReadLockOnce(100);
        EXPECT_EQ(state.m_readLocks.GetCount(), 1);
    }).join();
    EXPECT_TRUE(readAfter);
    EXPECT_EQ(state.m_readLocks.GetCount(), 0);  // released when the lock ended
}

TEST(CKHDbCacheLockTest, AWriterWaitsForRegisteredReaders) {
    CKHDbCacheLockState state;
    CKHDbCacheLock reader(&state);
    ASSERT_TRUE(reader.AttemptReadLockOnce(100));
    EXPECT_TRUE(reader.HasReadLock());

    CKHDbCacheLock writer(&state);
    EXPECT_FALSE(writer.WaitForNoReadLocks(120));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        reader.ReleaseReadLock();
    });
    EXPECT_TRUE(writer.WaitForNoReadLocks(5000));
    release.join();
}

TEST(CKHDbCacheLockTest, AReaderThatCannotRegisterIsRefused) {
    CKHDbCacheLockState state;
    state.m_readLocks.SetMutexTimeout(20);
    nb_log_test::LogCapture log;
    CNBMutexMgr busy(&state.m_readLocks.GetMutexForTest());
    std::atomic<bool> taken{false};
    std::thread holder([&] {
        ASSERT_TRUE(busy.GetLock(1000));
        taken = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        busy.Unlock();
    });
    while (!taken) {
        std::this_thread::yield();
    }
    CKHDbCacheLock reader(&state);
    EXPECT_FALSE(reader.AttemptReadLockOnce(100));
    EXPECT_FALSE(reader.HasReadLock());
    holder.join();
    EXPECT_TRUE(Logged(log, "Error adding lock to the list of cache read locks."));
}

TEST(CKHDbCacheLockTest, TheDatabaseLockIsBoundedAndReleasedWithTheRest) {
    CKHDbCacheLockState state;
    state.m_nDatabaseTimeoutMs = 50;
    CKHDbCacheLock saver(&state);
    ASSERT_TRUE(saver.GetDatabaseLock());
    nb_log_test::LogCapture log;
    bool second = true;
    std::thread([&] {
        CKHDbCacheLock other(&state);
        second = other.GetDatabaseLock();
    }).join();
    EXPECT_FALSE(second);
    EXPECT_TRUE(Logged(log, "Unable to obtain a CKHDbCacheLock database lock."));

    saver.ReleaseAllLocks();
    EXPECT_FALSE(saver.HasDatabaseLock());
    std::thread([&] {
        CKHDbCacheLock other(&state);
        second = other.GetDatabaseLock();
    }).join();
    EXPECT_TRUE(second);

    CKHDbCacheLock unbound(nullptr);
    EXPECT_FALSE(unbound.AttemptReadLockOnce(10));
    EXPECT_FALSE(unbound.AttemptIntentionLock());
    EXPECT_FALSE(unbound.GetDatabaseLock());
}

}  // namespace kh_db_cache_lock_test
