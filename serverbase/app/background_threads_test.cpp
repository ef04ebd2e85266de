// The background-thread protocol and the upgrade worker's status.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "serverbase/app/maint_thread_base.h"
#include "serverbase/app/upgrade_convert_worker.h"

namespace nb_background_threads_test {

// A thread that counts its passes and can be held inside one.
class CCountingMaintThread : public CMaintThreadInterfaceBase {
public:
    // Shutdown makes WaitForRequest return 0, which ends the loop, and only then can the join
    // return. It is done here because the thread uses this class's members, which are gone by the
    // time the base destructor runs. A test may have joined already, hence the joinable check.
    ~CCountingMaintThread() override {
        Shutdown();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    int32_t GetDatabaseID() const override { return 7; }
    bool SpawnMaintThread() override {
        m_thread = std::thread([this] {
            while (WaitForRequest(60000) != 0) {
                SetRunning(true);
                bool reason = false;
                // The reason is taken before the hold below, so one posted while the pass is held
                // stays set for the next pass.
                TakeReasons({{&m_reason, &reason}});
                if (reason) {
                    ++m_nReasonsServed;
                }
                // Counted after the reason is served and before the hold. Once WaitForPasses(1)
                // sees the count, the first pass has already taken its reason and cannot finish
                // while m_bHold is set.
                ++m_nPasses;
                while (m_bHold.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                SetRunning(false);
            }
            m_bEnded.store(true);
        });
        return true;
    }
    // Polls up to 5000 times with a sleep of 1 ms, so a stuck thread cannot hang the test. Running
    // out of time is not reported, so the caller has to check m_nPasses itself.
    void WaitForPasses(int32_t n) {
        for (int i = 0; i < 5000 && m_nPasses.load() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool m_reason = false;
    std::atomic<bool> m_bHold{false};
    std::atomic<int32_t> m_nPasses{0};
    std::atomic<int32_t> m_nReasonsServed{0};
    std::atomic<bool> m_bEnded{false};
    std::thread m_thread;
};

// WaitForRequest on a bare interface.
class CBareInterface : public CMaintThreadInterfaceBase {
public:
    int32_t GetDatabaseID() const override { return 0; }
    bool SpawnMaintThread() override { return true; }
};

}  // namespace nb_background_threads_test

using namespace nb_background_threads_test;

TEST(MaintThreadBaseTest, WaitAnswersOneOnTimeOutAndWakeAndZeroOnStop) {
    CBareInterface bare;
    EXPECT_EQ(bare.WaitForRequest(5), 1);
    bare.WakeWithReason(nullptr);
    // The answer is 1 for a wake and for a time-out alike; a caller learns what to do from its
    // reason flags, not from this value.
    EXPECT_EQ(bare.WaitForRequest(5), 1);
    bool reason = false;
    bare.WakeWithReason(&reason);
    EXPECT_TRUE(reason);
    // The long time-out shows that the wake was kept: it came before the wait began, and the call
    // still returns without sitting out the minute.
    EXPECT_EQ(bare.WaitForRequest(60000), 1);
    bare.Shutdown();
    EXPECT_EQ(bare.WaitForRequest(60000), 0);
}

TEST(MaintThreadBaseTest, AReasonPostedDuringAPassIsServedByTheNextOne) {
    CCountingMaintThread thread;
    ASSERT_TRUE(thread.Start());
    // Set before the wake, so that the first pass cannot slip through before the second reason is
    // posted.
    thread.m_bHold.store(true);
    thread.WakeWithReason(&thread.m_reason);
    thread.WaitForPasses(1);
    ASSERT_EQ(thread.m_nPasses.load(), 1);
    EXPECT_TRUE(thread.IsRunning());
    thread.WakeWithReason(&thread.m_reason);
    thread.m_bHold.store(false);
    thread.WaitForPasses(2);
    // A signal left pending may add a pass with nothing to do.
    EXPECT_GE(thread.m_nPasses.load(), 2);
    // Exactly two, even if there was an extra pass, because TakeReasons clears the flag and such a
    // pass finds nothing to serve.
    EXPECT_EQ(thread.m_nReasonsServed.load(), 2);
}

TEST(MaintThreadBaseTest, ShutdownWaitsForThePassInProgress) {
    CCountingMaintThread thread;
    ASSERT_TRUE(thread.Start());
    thread.m_bHold.store(true);
    thread.WakeWithReason(&thread.m_reason);
    thread.WaitForPasses(1);
    // Shutdown blocks this thread, so the hold has to be released from another one. The 50 ms give
    // Shutdown time to meet a pass still in progress.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        thread.m_bHold.store(false);
    });
    thread.Shutdown();
    EXPECT_FALSE(thread.IsRunning());
    release.join();
    // Shutdown waits for the pass, not for the thread function to return. m_bEnded is set after
    // the loop, so it can be relied on only after this join.
    thread.m_thread.join();
    EXPECT_TRUE(thread.m_bEnded.load());
}

TEST(UpgradeConvertWorkerTest, StatusLinesAreGivenOnceWhenCleared) {
    CHVUpgradeConvertWorkerThread worker;
    worker.SetStatusText("Converting users.", 3);
    worker.SetStatusText("Converting issues.", 4);
    int32_t code = 0;
    CNBString text;
    ASSERT_TRUE(worker.GetStatus(code, text, true));
    EXPECT_EQ(code, 4);
    // The lines are joined by CR LF, and each starts with a bracketed prefix. The code returned is
    // that of the last line, 4 and not 3.
    EXPECT_NE(std::string(text.GetText()).find("] Converting users.\r\n["), std::string::npos);
    // Clearing empties the text but keeps the code, so a second call still succeeds with 4 and an
    // empty string.
    ASSERT_TRUE(worker.GetStatus(code, text, true));
    EXPECT_EQ(code, 4);
    EXPECT_STREQ(text.GetText(), "");
}

TEST(UpgradeConvertWorkerTest, OfStartsAtOnceOneIsAcceptedAndTheNextAfterItsEnd) {
    CHVUpgradeConvertWorkerThread worker;
    std::atomic<bool> release{false};
    std::atomic<int> accepted{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> starters;
    for (int i = 0; i < 8; ++i) {
        starters.emplace_back([&] {
            // The accepted job stays busy until release is set, so the other seven starts meet a
            // running worker however the threads are scheduled.
            if (worker.StartWorkerThread([&](CHVUpgradeConvertWorkerThread&) {
                    ++ran;
                    while (!release.load()) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                })) {
                ++accepted;
            }
        });
    }
    for (std::thread& starter : starters) {
        starter.join();
    }
    EXPECT_EQ(accepted.load(), 1);
    release.store(true);
    while (!worker.IsFinished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Shows that a finished worker can be used again. The second job is empty, so ran stays at 1.
    EXPECT_TRUE(worker.StartWorkerThread([](CHVUpgradeConvertWorkerThread&) {}));
    worker.WaitForWorkerToFinish();
    EXPECT_EQ(ran.load(), 1);
}

TEST(UpgradeConvertWorkerTest, AJobSeesItsCancelAndTheShutdownWaitsForIt) {
    CHVUpgradeConvertWorkerThread worker;
    std::atomic<bool> sawCancel{false};
    ASSERT_TRUE(worker.StartWorkerThread([&](CHVUpgradeConvertWorkerThread& w) {
        bool lockFailed = false;
        // The limit ends the job after 5000 sleeps if no cancel arrives, so a failure shows in
        // sawCancel and not as a hang.
        for (int i = 0; i < 5000 && !w.IsCancelRequested(lockFailed); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawCancel.store(w.IsCancelRequested(lockFailed));
    }));
    EXPECT_FALSE(worker.IsFinished());
    // Nothing else in this test asks for the cancel, so this call must request it as well as wait
    // for the job to end.
    worker.WaitForWorkerToFinish();
    EXPECT_TRUE(worker.IsFinished());
    EXPECT_TRUE(sawCancel.load());

    bool done = false;
    worker.SetConversionDoneHook([&] { done = true; });
    // With nothing pending there is nothing to consume. After SetPendingResult, one call consumes
    // the result and runs the hook, and the next finds it gone.
    EXPECT_FALSE(worker.ConsumePendingResult());
    ASSERT_TRUE(worker.SetPendingResult(1));
    EXPECT_TRUE(worker.ConsumePendingResult());
    EXPECT_TRUE(done);
    EXPECT_FALSE(worker.ConsumePendingResult());
}
