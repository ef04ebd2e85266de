#include "common/sync/mutex_mgr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/log_hook.h"
#include "tests/support/thread_state.h"

namespace {

// Long enough never to pass in a healthy run; a test that reaches it has failed.
constexpr int32_t kLongMs = 60000;

// Whether another thread could take the object right now.
bool FreeForOtherThread(CNBSyncObject& object) {
    bool got = false;
    std::thread([&] {
        got = object.Lock(0);
        if (got) {
            object.Unlock();
        }
    }).join();
    return got;
}

TEST(CNBMutexMgrTest, GetLockTwiceLocksOnceAndOneUnlockReleases) {
    CNBMutex mutex;
    CNBMutexMgr guard(&mutex);
    EXPECT_TRUE(guard.GetLock(0));
    EXPECT_TRUE(guard.GetLock(0));
    EXPECT_TRUE(guard.IsLocked());
    EXPECT_FALSE(FreeForOtherThread(mutex));
    guard.Unlock();
    EXPECT_FALSE(guard.IsLocked());
    EXPECT_TRUE(FreeForOtherThread(mutex));
    guard.Unlock();  // not held: nothing happens
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(CNBMutexMgrTest, WithoutObjectGetLockFails) {
    CNBMutexMgr guard(nullptr);
    EXPECT_FALSE(guard.GetLock(0));
    EXPECT_FALSE(guard.GetLock(-1));
    EXPECT_FALSE(guard.IsLocked());
    guard.Unlock();
}

TEST(CNBMutexMgrTest, DestroyedGuardReleases) {
    CNBMutex mutex;
    {
        CNBMutexMgr guard(&mutex);
        EXPECT_TRUE(guard.GetLock(kLongMs));
        EXPECT_FALSE(FreeForOtherThread(mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(CNBMutexMgrTest, TimeOutWhileAnotherThreadHoldsLeavesNothingHeld) {
    CNBMutex mutex;
    std::latch held(1), done(1);
    std::thread holder([&] {
        CNBMutexMgr guard(&mutex);
        EXPECT_TRUE(guard.GetLock(kLongMs));
        held.count_down();
        done.wait();
    });
    held.wait();
    CNBMutexMgr guard(&mutex);
    for (int32_t timeoutMs : {0, 1, 20}) {
        EXPECT_FALSE(guard.GetLock(timeoutMs)) << timeoutMs;
        EXPECT_FALSE(guard.IsLocked()) << timeoutMs;
    }
    done.count_down();
    holder.join();
    EXPECT_TRUE(guard.GetLock(0));
}

TEST(CNBMutexMgrTest, NoLimitWaitsForTheHolder) {
    CNBMutex mutex;
    CNBMutexMgr first(&mutex);
    ASSERT_TRUE(first.GetLock(-1));
    std::atomic<pid_t> waiterTid{0};
    std::atomic<bool> returned{false}, got{false};
    std::latch started(1);
    std::thread waiter([&] {
        waiterTid = gettid();
        started.count_down();
        CNBMutexMgr second(&mutex);
        got = second.GetLock(-1);
        returned = true;
    });
    started.wait();
    // The holder lets go only once the waiter sleeps in GetLock (or gave up),
    // so the lock the waiter gets comes from waiting.
    while (!returned && NBThreadState(waiterTid) != 'S') {
        std::this_thread::yield();
    }
    EXPECT_FALSE(returned) << "GetLock(-1) came back while another thread held the mutex";
    EXPECT_FALSE(got);
    first.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
}

// Threads that wait for a held mutex: those of GetLock, then one of
// GetLockAhead. Released, the mutex goes to the one ahead first; one ahead
// that gives up leaves the others their turn.
TEST(CNBMutexMgrTest, AWaiterAheadGetsTheMutexBeforeThoseThatCameEarlier) {
    CNBMutex mutex;
    CNBMutexMgr holder(&mutex);
    ASSERT_TRUE(holder.GetLock(-1));
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    auto waitFor = [&](int id, bool ahead, int32_t timeoutMs) {
        std::atomic<pid_t> tid{0};
        threads.emplace_back([&, id, ahead, timeoutMs] {
            tid = gettid();
            CNBMutexMgr guard(&mutex);
            if (ahead ? guard.GetLockAhead(timeoutMs) : guard.GetLock(timeoutMs)) {
                std::lock_guard<std::mutex> record(orderLock);
                order.push_back(id);
            }
        });
        while (tid == 0) {
            std::this_thread::yield();
        }
        NBWaitUntilAsleep(tid);
    };
    for (int id = 1; id <= 3; ++id) {
        waitFor(id, false, -1);
    }
    waitFor(0, true, -1);
    waitFor(9, true, 1);  // gives up while the mutex is held
    threads.back().join();
    holder.Unlock();
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), 0);
}

TEST(CNBMutexMgrTest, MutexReentersForItsOwnerThread) {
    CNBMutex mutex;
    CNBMutexMgr outer(&mutex), inner(&mutex);
    ASSERT_TRUE(outer.GetLock(0));
    ASSERT_TRUE(inner.GetLock(0));  // same thread: the mutex is re-entrant
    inner.Unlock();
    EXPECT_FALSE(FreeForOtherThread(mutex));
    outer.Unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(CNBMutexMgrTest, MutexRefusesUnlockByAThreadThatDoesNotOwnIt) {
    CNBMutex mutex;
    EXPECT_FALSE(mutex.Unlock());
    ASSERT_TRUE(mutex.Lock(0));
    bool otherUnlocked = true;
    std::thread([&] { otherUnlocked = mutex.Unlock(); }).join();
    EXPECT_FALSE(otherUnlocked);
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.IsHeldByCurrentThread());
}

TEST(CNBMutexMgrTest, SetSyncObjectReleasesTheOldObject) {
    CNBMutex a, b;
    CNBMutexMgr guard(&a);
    ASSERT_TRUE(guard.GetLock(0));
    guard.SetSyncObject(&a);  // the same object: still held
    EXPECT_TRUE(guard.IsLocked());
    EXPECT_FALSE(FreeForOtherThread(a));
    guard.SetSyncObject(&b);
    EXPECT_FALSE(guard.IsLocked());
    EXPECT_TRUE(FreeForOtherThread(a));
    EXPECT_TRUE(FreeForOtherThread(b));
    ASSERT_TRUE(guard.GetLock(0));
    EXPECT_FALSE(FreeForOtherThread(b));
}

class ThrowingSyncObject : public CNBSyncObject {
public:
    bool Lock(int32_t) override { throw std::runtime_error("lock failed"); }
    bool Unlock() override {
        ++m_nUnlocks;
        return true;
    }
    int m_nUnlocks = 0;
};

std::vector<std::string> g_mutexLogged;

void CaptureMutexLog(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_mutexLogged.push_back(std::to_string(kind) + "|" + text);
}

TEST(CNBMutexMgrTest, ExceptionWhileLockingIsLoggedOnlyWithTheFlag) {
    NBLogHook previous = SetLogServerMessageHook(&CaptureMutexLog);
    g_mutexLogged.clear();
    ThrowingSyncObject object;
    {
        CNBMutexMgr quiet(&object, false);
        EXPECT_FALSE(quiet.GetLock(0));
        EXPECT_TRUE(g_mutexLogged.empty());
        CNBMutexMgr logged(&object, true);
        EXPECT_FALSE(logged.GetLock(-1));
        EXPECT_FALSE(logged.IsLocked());
    }
    SetLogServerMessageHook(previous);
    ASSERT_EQ(g_mutexLogged.size(), 1u);
    EXPECT_EQ(g_mutexLogged[0], "2|An unexpected error occurred in CNBMutexMgr::GetLock");
    EXPECT_EQ(object.m_nUnlocks, 0);  // nothing was held, so nothing released
}

TEST(CNBConditionMutexTest, WaitZeroTimesOutAndKeepsTheMutex) {
    CNBConditionMutex condition;
    CNBMutexMgr guard(&condition);
    ASSERT_TRUE(guard.GetLock(0));
    EXPECT_EQ(condition.Wait(0), NBWaitResult::kTimedOut);
    EXPECT_TRUE(condition.IsHeldByCurrentThread());
    EXPECT_FALSE(FreeForOtherThread(condition));
    guard.Unlock();
    EXPECT_TRUE(FreeForOtherThread(condition));
}

TEST(CNBConditionMutexTest, OneSignalWakesOneWait) {
    CNBConditionMutex condition;
    CNBMutexMgr guard(&condition);
    ASSERT_TRUE(guard.GetLock(0));
    condition.Signal();
    condition.Signal();  // auto-reset: a second Signal before a Wait adds nothing
    EXPECT_EQ(condition.Wait(0), NBWaitResult::kSignalled);
    EXPECT_EQ(condition.Wait(0), NBWaitResult::kTimedOut);
    EXPECT_TRUE(condition.IsHeldByCurrentThread());
}

// The fault being mended: the worker is busy, holding the mutex, when the
// Signal comes; its next Wait must not sleep out the whole time-out.
TEST(CNBConditionMutexTest, SignalWhileTheWaiterIsBusyIsNotLost) {
    CNBConditionMutex condition;
    std::latch busy(1), signalled(1);
    NBWaitResult result = NBWaitResult::kTimedOut;
    std::thread worker([&] {
        CNBMutexMgr guard(&condition);
        EXPECT_TRUE(guard.GetLock(kLongMs));
        busy.count_down();
        signalled.wait();
        result = condition.Wait(kLongMs);
        EXPECT_TRUE(condition.IsHeldByCurrentThread());
    });
    busy.wait();
    condition.Signal();
    signalled.count_down();
    worker.join();
    EXPECT_EQ(result, NBWaitResult::kSignalled);
}

// The signaller can take the mutex only because Wait released it; the waiter
// then sees what the signaller wrote under the mutex.
TEST(CNBConditionMutexTest, WaitReleasesTheMutexUntilSignalled) {
    CNBConditionMutex condition;
    bool work = false;
    CNBMutexMgr guard(&condition);
    ASSERT_TRUE(guard.GetLock(0));
    bool signallerLocked = false;
    std::thread signaller([&] {
        CNBMutexMgr other(&condition);
        signallerLocked = other.GetLock(kLongMs);
        work = true;
        condition.Signal();
    });
    while (!work) {
        if (condition.Wait(kLongMs) != NBWaitResult::kSignalled) {
            break;
        }
    }
    signaller.join();
    EXPECT_TRUE(signallerLocked);
    EXPECT_TRUE(work);
    EXPECT_TRUE(condition.IsHeldByCurrentThread());
}

TEST(CNBConditionMutexTest, NoLimitWaitEndsOnSignal) {
    CNBConditionMutex condition;
    NBWaitResult result = NBWaitResult::kTimedOut;
    std::latch waiting(1);
    std::thread waiter([&] {
        CNBMutexMgr guard(&condition);
        EXPECT_TRUE(guard.GetLock(-1));
        waiting.count_down();
        result = condition.Wait(-1);
    });
    waiting.wait();
    condition.Signal();  // before or during the Wait: either way it is kept
    waiter.join();
    EXPECT_EQ(result, NBWaitResult::kSignalled);
}

// Each Signal wakes exactly one of several waiters; none is lost.
TEST(CNBConditionMutexTest, SignalsReachEveryWaiterOnce) {
    constexpr int kWaiters = 4;
    CNBConditionMutex condition;
    int woken = 0;
    std::latch ready(kWaiters);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            CNBMutexMgr guard(&condition);
            EXPECT_TRUE(guard.GetLock(kLongMs));
            ready.count_down();
            if (condition.Wait(kLongMs) == NBWaitResult::kSignalled) {
                ++woken;
            }
        });
    }
    ready.wait();
    for (int i = 0; i < kWaiters; ++i) {
        condition.Signal();
        // The next Signal only once this one is taken: a pending Signal
        // absorbs another (auto-reset).
        for (;;) {
            CNBMutexMgr guard(&condition);
            EXPECT_TRUE(guard.GetLock(kLongMs));
            if (woken > i) {
                EXPECT_EQ(woken, i + 1);
                break;
            }
            guard.Unlock();
            std::this_thread::yield();
        }
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken, kWaiters);
}

}  // namespace
