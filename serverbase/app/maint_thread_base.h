#pragma once
// CMaintThreadInterfaceBase: the wake / wait / stop protocol of the
// background threads. Other threads hold the interface and post reasons; the
// thread itself loops on WaitForRequest, and a pass of work runs between two
// waits with the running flag set.
//
//     while (interface.WaitForRequest(30000) != 0) {   // 0: stop
//         interface.SetRunning(true);
//         bool mail = false;
//         interface.TakeReasons({{&m_mailReason, &mail}});
//         ...
//         interface.SetRunning(false);
//     }
//
// A reason posted during a pass stays posted and is served by the next pass,
// which starts at once: the condition keeps a signal given while nobody waits.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "common/sync/mutex_mgr.h"

class CMaintThreadInterfaceBase {
public:
    // What stands for the Part's waits "without limit"; logged when it passes.
    static constexpr int32_t kLongLockTimeoutMs = 600000;
    static constexpr int32_t kShutdownPollMs = 500;

    CMaintThreadInterfaceBase();
    virtual ~CMaintThreadInterfaceBase();
    CMaintThreadInterfaceBase(const CMaintThreadInterfaceBase&) = delete;
    CMaintThreadInterfaceBase& operator=(const CMaintThreadInterfaceBase&) = delete;

    virtual int32_t GetDatabaseID() const = 0;
    virtual bool SpawnMaintThread() = 0;

    bool Start();
    // Sets the reason and the wake request and signals; null does nothing.
    void WakeWithReason(bool* reason);
    // 1: woken or timed out (work to do); 0: stop requested.
    int16_t WaitForRequest(int32_t milliseconds);
    bool IsRunning();
    void SetRunning(bool running);
    // Asks the thread to stop and waits until its pass has ended.
    void Shutdown();
    // Copies each reason to its target and clears it, under the condition.
    void TakeReasons(std::initializer_list<std::pair<bool*, bool*>> reasons);
    void ClearReason(bool* reason);
    CNBMutex& GetInterfaceMutex() { return m_interfaceMutex; }

protected:
    CNBMutex m_interfaceMutex;
    CNBConditionMutex m_condition;
    CNBMutex m_runningMutex;
    bool m_bRunning = false;        // under m_runningMutex
    bool m_bStopRequested = false;  // under m_condition
    bool m_bWakeRequested = false;  // under m_condition
};
