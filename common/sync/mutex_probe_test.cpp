// Contention on the timed mutexes, built into the ThreadSanitizer run as well:
// the data below is plain (no atomics), so a lock the race detector cannot
// follow shows up there as a report and fails the run.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "common/sync/mutex_mgr.h"

namespace {

constexpr int32_t kProbeWaitMs = 60000;

TEST(MutexProbeTest, TimedContentionWithReentranceKeepsPlainDataConsistent) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    CNBMutex mutex;
    int64_t counter = 0;
    std::vector<int> trail;
    int timedOut = 0;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                CNBMutexMgr outer(&mutex);
                // Short time-outs fail now and then under contention; long
                // ones only in a hang.
                if (!outer.GetLock(i % 3 == 0 ? 0 : kProbeWaitMs)) {
                    CNBMutexMgr retry(&mutex);
                    ASSERT_TRUE(retry.GetLock(kProbeWaitMs));
                    ++timedOut;
                    continue;
                }
                ++counter;
                CNBMutexMgr inner(&mutex);  // the owner takes it again
                ASSERT_TRUE(inner.GetLock(0));
                trail.push_back(t);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter + timedOut, int64_t{kThreads} * kRounds);
    EXPECT_EQ(trail.size(), static_cast<size_t>(counter));
}

// A waiter that gives up must leave the mutex as it was, for its holder and
// for the next thread.
TEST(MutexProbeTest, TimedOutWaitLeavesTheHolderUndisturbed) {
    CNBMutex mutex;
    int shared = 0;
    std::latch held(1), tried(1);
    std::thread holder([&] {
        CNBMutexMgr guard(&mutex);
        ASSERT_TRUE(guard.GetLock(kProbeWaitMs));
        shared = 1;
        held.count_down();
        tried.wait();
        shared = 2;
    });
    held.wait();
    for (int32_t timeoutMs : {0, 1, 5}) {
        CNBMutexMgr guard(&mutex);
        EXPECT_FALSE(guard.GetLock(timeoutMs));
    }
    tried.count_down();
    CNBMutexMgr guard(&mutex);
    ASSERT_TRUE(guard.GetLock(kProbeWaitMs));
    EXPECT_EQ(shared, 2);
    guard.Unlock();
    holder.join();
}

// A producer hands items to a consumer through plain data guarded by the
// condition mutex; every item arrives once.
TEST(MutexProbeTest, ConditionMutexHandsOffPlainData) {
    constexpr int kItems = 500;
    CNBConditionMutex condition;
    std::vector<int> queue;
    bool finished = false;
    std::vector<int> received;
    std::thread consumer([&] {
        CNBMutexMgr guard(&condition);
        ASSERT_TRUE(guard.GetLock(kProbeWaitMs));
        for (;;) {
            received.insert(received.end(), queue.begin(), queue.end());
            queue.clear();
            if (finished) {
                break;
            }
            // Signals are kept, so a wait that times out means a hang.
            ASSERT_EQ(condition.Wait(kProbeWaitMs), NBWaitResult::kSignalled);
        }
    });
    for (int i = 0; i < kItems; ++i) {
        CNBMutexMgr guard(&condition);
        ASSERT_TRUE(guard.GetLock(kProbeWaitMs));
        queue.push_back(i);
        finished = i + 1 == kItems;
        condition.Signal();
    }
    consumer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) {
        EXPECT_EQ(received[i], i);
    }
}

}  // namespace
