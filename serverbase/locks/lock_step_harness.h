#pragma once
// Test helper: holds threads at named points of the cache code (see
// cache_lock_test_hooks.h) so that a test forces an interleaving instead of
// hoping for it.
//
//     NBLockStepHarness steps;
//     steps.HoldAt(kStepWriterDraining);            // the next writer to drain stops
//     std::thread writer([&] { lock.WriteLock(); });
//     ASSERT_TRUE(steps.WaitUntilHeld(kStepWriterDraining));
//     ...                                           // the writer holds intention
//     steps.Release(kStepWriterDraining);
//
// One harness at a time: it installs the process's step hook. Every wait is
// bounded (kWaitMs), so a broken interleaving fails the test instead of
// hanging it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "serverbase/locks/cache_lock_test_hooks.h"

class NBLockStepHarness {
public:
    static constexpr int kWaitMs = 10000;

    NBLockStepHarness() {
        {
            std::lock_guard<std::mutex> lock(Gate());
            Current() = this;
        }
        m_previous = SetCacheStepHook(&NBLockStepHarness::Reached);
    }
    ~NBLockStepHarness() {
        ReleaseAll();
        {
            // A thread of the code under test may reach a point as the test
            // ends: it must be out of Stop before the harness goes.
            std::unique_lock<std::mutex> lock(Gate());
            Current() = nullptr;
            GateChanged().wait(lock, [this] { return m_nInside == 0; });
        }
        SetCacheStepHook(m_previous);
    }
    NBLockStepHarness(const NBLockStepHarness&) = delete;
    NBLockStepHarness& operator=(const NBLockStepHarness&) = delete;

    // The next thread to reach the point stops there until Release.
    void HoldAt(const char* point) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Point& p = m_points[point];
        p.bArmed = true;
        p.bReleased = false;
    }
    // True once a thread stands held at the point.
    bool WaitUntilHeld(const char* point) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return m_points[point].nHeld > 0; });
    }
    // True once the point has been passed (or reached) count times in all.
    bool WaitUntilPassed(const char* point, int count = 1) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return m_points[point].nPassed >= count; });
    }
    int Passed(const char* point) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_points[point].nPassed;
    }
    void Release(const char* point) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Point& p = m_points[point];
        p.bArmed = false;
        p.bReleased = true;
        m_changed.notify_all();
    }

private:
    struct Point {
        bool bArmed = false;
        bool bReleased = false;
        int nHeld = 0;
        int nPassed = 0;
    };

    // Current and each harness's m_nInside are guarded by Gate.
    static NBLockStepHarness*& Current() {
        static NBLockStepHarness* current = nullptr;
        return current;
    }
    static std::mutex& Gate() {
        static std::mutex gate;
        return gate;
    }
    static std::condition_variable& GateChanged() {
        static std::condition_variable changed;
        return changed;
    }
    static void Reached(const char* point) {
        NBLockStepHarness* harness = nullptr;
        {
            std::lock_guard<std::mutex> lock(Gate());
            harness = Current();
            if (harness == nullptr) {
                return;
            }
            ++harness->m_nInside;
        }
        harness->Stop(point);
        std::lock_guard<std::mutex> lock(Gate());
        --harness->m_nInside;
        GateChanged().notify_all();
    }
    void Stop(const char* name) {
        std::unique_lock<std::mutex> lock(m_mutex);
        Point& p = m_points[name];
        ++p.nPassed;
        if (p.bArmed) {
            p.bArmed = false;
            ++p.nHeld;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                               [&] { return p.bReleased; });
            --p.nHeld;
        }
        m_changed.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_points) {
            entry.second.bArmed = false;
            entry.second.bReleased = true;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Point> m_points;
    NBCacheStepHook m_previous = nullptr;
    int m_nInside = 0;
};

// Fails the run when the scope it guards outlives its bound: a call that
// hangs aborts with its name instead of stalling the suite. The bound is
// many times what the call may take, so it never judges speed.
class NBCallWatchdog {
public:
    NBCallWatchdog(const char* what, int boundMs) {
        m_thread = std::thread([this, what, boundMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_stopped.wait_for(lock, std::chrono::milliseconds(boundMs),
                                    [this] { return m_bDone; })) {
                std::fprintf(stderr, "watchdog: %s outlived %d ms\n", what, boundMs);
                std::abort();
            }
        });
    }
    ~NBCallWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_stopped.notify_all();
        m_thread.join();
    }
    NBCallWatchdog(const NBCallWatchdog&) = delete;
    NBCallWatchdog& operator=(const NBCallWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_bDone = false;
    std::thread m_thread;
};
