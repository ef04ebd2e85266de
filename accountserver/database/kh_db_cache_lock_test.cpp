// The account cache's guards between threads, with the bounds shortened:
// the primitives, intention-to-write against new readers, the writer's drain
// and its sweep of ended readers, the failure texts and the thread's guard
// count.

#include "accountserver/database/kh_db_cache_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"

namespace {

// Bound for waits a test expects to run out, so a refusal costs about 30 ms; kLongMs bounds the
// waits expected to succeed and leaves a slow machine 5 s.
constexpr int32_t kShortMs = 30;
constexpr int32_t kLongMs = 5000;

// Atomic because the hook also runs on the second threads whose attempts fail.
std::atomic<int> g_reports{0};

void CountReport(const char*) {
    ++g_reports;
}

// Gives each test its own lock state with all five bounds at 5000 ms. A test then shortens only
// the bounds it wants to run out, so a wait that should succeed is not cut off by accident.
class KHDbCacheLockTest : public ::testing::Test {
protected:
    KHDbCacheLockTest() {
        m_state.m_nIntentionTimeoutMs = kLongMs;
        m_state.m_nDatabaseTimeoutMs = kLongMs;
        m_state.m_nReadRegistrationTimeoutMs = kLongMs;
        m_state.m_nDrainTimeoutMs = kLongMs;
        m_state.m_nDrainAfterCleanUpTimeoutMs = kLongMs;
        g_reports = 0;
        SetStatusReportHook(&CountReport);
    }
    // The hook is process-wide, so it is taken out again before the next test, which installs its
    // own.
    ~KHDbCacheLockTest() override { SetStatusReportHook(nullptr); }

    // Matches any part of a line, so the prefix "Unable to obtain" covers the read, write,
    // intention and database failure texts at once.
    bool Logged(const std::string& text) const {
        const std::vector<std::string> lines = m_log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    // Runs the step on a thread of its own and answers what it answered.
    template <class Step>
    static bool OnOtherThread(Step step) {
        // A plain bool is enough: the join ends the step before the result is read. The separate
        // thread matters because reader entries and guard counts belong to the thread that made
        // them.
        bool result = false;
        std::thread([&] { result = step(); }).join();
        return result;
    }

    nb_log_test::LogCapture m_log;
    CKHDbCacheLockState m_state;
};

TEST_F(KHDbCacheLockTest, AnIntentionHolderKeepsNewReadersOutButNotAThreadThatReadsAlready) {
    CKHDbCacheLock reader(&m_state);
    ASSERT_TRUE(reader.ReadLock());
    CKHDbCacheLock writer(&m_state);
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        // Succeeds although a reader is registered: the intention only stops new readers, and
        // waiting for the present ones is left to WriteLock.
        ASSERT_TRUE(writer.IntentionToWriteLock());
        held = true;
        while (!done) {
            std::this_thread::yield();
        }
        // Released on the thread that took it, so that the guard holds nothing when it is
        // destroyed on the main thread.
        writer.ReleaseAllLocks();
    });
    while (!held) {
        std::this_thread::yield();
    }
    // Shortened only once the first reader and the intention are in place, so just the late reader
    // is held to 30 ms.
    m_state.m_nReadRegistrationTimeoutMs = kShortMs;
    // A new reader waits its bound and fails.
    EXPECT_FALSE(OnOtherThread([&] {
        CKHDbCacheLock late(&m_state);
        return late.ReadLock();
    }));
    EXPECT_TRUE(Logged("Unable to obtain a CKHDbCacheLock read cache lock."));
    EXPECT_GE(g_reports.load(), 1);
    // This thread reads already: a further guard registers without the
    // mutex the writer holds.
    CKHDbCacheLock nested(&m_state);
    EXPECT_TRUE(nested.ReadLock());
    // One entry for reader and one for nested, both of this thread; the refused late reader left
    // none behind.
    EXPECT_EQ(m_state.m_readLocks.GetCount(), 2);
    done = true;
    holder.join();
}

TEST_F(KHDbCacheLockTest, AWriterWaitsForAReaderThatLetsGo) {
    CKHDbCacheLock reader(&m_state);
    ASSERT_TRUE(reader.ReadLock());
    std::atomic<bool> started{false};
    bool wrote = false;
    std::thread writerThread([&] {
        CKHDbCacheLock writer(&m_state);
        started = true;
        // A true answer is not enough: the successful drain must also have moved the state from
        // intention to write lock.
        wrote = writer.WriteLock() && writer.GetIntentionState() == CKHDbCacheLock::kWriteLockHeld;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The flag only tells that the thread runs; the pause gives it time to enter the drain wait.
    // If it gets there later the result is the same, as the 30 ms are far inside the 5000 ms drain
    // bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    reader.ReleaseAllLocks();
    writerThread.join();
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(Logged("Unable to obtain"));
}

TEST_F(KHDbCacheLockTest, AWriterSweepsTheEntriesOfEndedThreads) {
    // A reader that ended without letting go.
    std::thread([&] { ASSERT_NE(m_state.m_readLocks.AddLock(CHVDateTime(1)), 0u); }).join();
    // The stale entry never leaves by itself, so the first wait has to run out before the sweep
    // comes; 30 ms makes that quick, while the wait after the sweep keeps its 5000 ms.
    m_state.m_nDrainTimeoutMs = kShortMs;
    CKHDbCacheLock writer(&m_state);
    EXPECT_TRUE(writer.WriteLock());
    EXPECT_TRUE(Logged("deleted read lock from unused thread"));
    EXPECT_EQ(m_state.m_readLocks.GetCount(), 0);
}

TEST_F(KHDbCacheLockTest, AWriterFailsWhileALiveReaderHoldsOnAndGivesBackItsIntention) {
    CKHDbCacheLock reader(&m_state);
    ASSERT_TRUE(reader.ReadLock());
    // Both waits must fail here, one before and one after the sweep, about 60 ms together. The
    // reader's thread is alive, only blocked in the join, so the sweep finds nothing to delete.
    m_state.m_nDrainTimeoutMs = kShortMs;
    m_state.m_nDrainAfterCleanUpTimeoutMs = kShortMs;
    EXPECT_FALSE(OnOtherThread([&] {
        CKHDbCacheLock writer(&m_state);
        const bool wrote = writer.WriteLock();
        // The intention it took is given back at once.
        return wrote || writer.GetIntentionState() != CKHDbCacheLock::kNoIntention;
    }));
    EXPECT_TRUE(Logged("Unable to obtain a CKHDbCacheLock write cache lock."));
    EXPECT_FALSE(Logged("deleted read lock"));
    // The live reader's entry survived the sweep.
    EXPECT_EQ(m_state.m_readLocks.GetCount(), 1);
    EXPECT_GE(g_reports.load(), 1);
    // One that started from intention-to-write keeps it.
    EXPECT_TRUE(OnOtherThread([&] {
        CKHDbCacheLock writer(&m_state);
        // The intention came from a call of its own, so the failed WriteLock did not take it and
        // must leave it held.
        return writer.IntentionToWriteLock() && !writer.WriteLock() &&
               writer.GetIntentionState() == CKHDbCacheLock::kIntentionHeld;
    }));
}

TEST_F(KHDbCacheLockTest, IntentionAndDatabaseLocksFailWithTheirTextsWhenHeldElsewhere) {
    CKHDbCacheLock holder(&m_state);
    ASSERT_TRUE(holder.IntentionToWriteLock());
    ASSERT_TRUE(holder.GetDatabaseLock());
    // The holder has both mutexes already, so the short bounds apply only to the attempts on the
    // other threads.
    m_state.m_nIntentionTimeoutMs = kShortMs;
    m_state.m_nDatabaseTimeoutMs = kShortMs;
    EXPECT_FALSE(OnOtherThread([&] {
        CKHDbCacheLock other(&m_state);
        return other.IntentionToWriteLock();
    }));
    EXPECT_TRUE(Logged("Unable to obtain a CKHDbCacheLock intention to write cache lock."));
    EXPECT_FALSE(OnOtherThread([&] {
        CKHDbCacheLock other(&m_state);
        // Asked without an intention: the database mutex is independent of it, so this failure
        // comes from the database bound alone.
        return other.GetDatabaseLock();
    }));
    EXPECT_TRUE(Logged("Unable to obtain a CKHDbCacheLock database lock."));
}

TEST_F(KHDbCacheLockTest, AReaderNeverUpgradesAndAGuardWithoutStateGetsNothing) {
    CKHDbCacheLock reader(&m_state);
    ASSERT_TRUE(reader.ReadLock());
    // No other guard holds the intention mutex, so the refusal comes from the guard's own read
    // lock and not from a time-out. A reader draining readers would be waiting for itself.
    EXPECT_FALSE(reader.IntentionToWriteLock());
    EXPECT_FALSE(reader.WriteLock());
    CKHDbCacheLock none(nullptr);
    EXPECT_FALSE(none.ReadLock());
    EXPECT_FALSE(none.IntentionToWriteLock());
    EXPECT_FALSE(none.WriteLock());
    EXPECT_FALSE(none.GetDatabaseLock());
}

TEST_F(KHDbCacheLockTest, TheThreadCountsTheGuardsThatHoldSomething) {
    EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 0);
    {
        CKHDbCacheLock reader(&m_state);
        ASSERT_TRUE(reader.ReadLock());
        EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 1);
        CKHDbCacheLock writer(&m_state);
        // The database mutex alone counts as holding something, and it is had although a reader is
        // registered.
        ASSERT_TRUE(writer.GetDatabaseLock());
        EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 2);
        EXPECT_EQ(OnOtherThread([] { return KHCacheGuardsHeldByCurrentThread() == 0; }), true);
        reader.ReleaseAllLocks();
        // The count goes 0, 1, 2 and back to 1 when the reader lets go; the writer's destructor at
        // the end of the block brings it to 0. A guard that still exists but holds nothing is not
        // counted.
        EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 1);
    }
    EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 0);
}

}  // namespace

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

    // Starts as the opposite of the expected answer, so a step that never set it would show.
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
        // Counted inside the thread while the guard still lives; after the join its destructor has
        // removed the entry.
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
    // The reader stays registered for the whole 120 ms, so the wait must run out. The second wait
    // succeeds because the entry goes after about 60 ms, released by another thread as this one is
    // blocked waiting.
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
    // The intention mutex is free in this test; what fails is the list's own mutex, held by
    // another thread. The list gives up after 20 ms, well before the 200 ms hold ends.
    state.m_readLocks.SetMutexTimeout(20);
    nb_log_test::LogCapture log;
    CNBMutexMgr busy(&state.m_readLocks.GetMutexForTest());
    std::atomic<bool> taken{false};
    std::thread holder([&] {
        ASSERT_TRUE(busy.GetLock(1000));
        taken = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Taken and released on the same thread, although the guard object is declared outside it.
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

    // Must free the mutex itself and not just clear the flag, which the second attempt from
    // another thread proves.
    saver.ReleaseAllLocks();
    EXPECT_FALSE(saver.HasDatabaseLock());
    std::thread([&] {
        CKHDbCacheLock other(&state);
        second = other.GetDatabaseLock();
    }).join();
    EXPECT_TRUE(second);

    // The single attempts fail without a state just as ReadLock and the other combined calls do.
    CKHDbCacheLock unbound(nullptr);
    EXPECT_FALSE(unbound.AttemptReadLockOnce(10));
    EXPECT_FALSE(unbound.AttemptIntentionLock());
    EXPECT_FALSE(unbound.GetDatabaseLock());
}

}  // namespace kh_db_cache_lock_test
