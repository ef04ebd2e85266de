/*
 * Carries wake and stop requests from other threads to a background thread through two flags and a
 * condition. WakeWithReason and Shutdown set a flag and signal; WaitForRequest uses the flag up
 * and tells the thread to work or to leave. The condition's mutex guards the flags and the
 * reasons, while the running flag has a mutex of its own, so it can be polled without disturbing
 * the wait.
 */
#include "serverbase/app/maint_thread_base.h"

#include <chrono>
#include <thread>

#include "common/log_hook.h"

namespace {

// A lock the Part takes without limit: a long bound, and a line when it passes.
bool LockLong(CNBMutexMgr& guard, const char* place) {
    // 600000 ms is ten minutes. On false the lock is not held, and the caller must leave the
    // guarded fields alone.
    if (guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
        return true;
    }
    LogUnexpectedError(kLogSevereError, place);
    return false;
}

}  // namespace

CMaintThreadInterfaceBase::CMaintThreadInterfaceBase() = default;

CMaintThreadInterfaceBase::~CMaintThreadInterfaceBase() = default;

bool CMaintThreadInterfaceBase::Start() {
    {
        CNBMutexMgr guard(&m_condition);
        if (!LockLong(guard, "CMaintThreadInterfaceBase::Start")) {
            return false;
        }
        // Cleared before the thread exists: a stop request left from an earlier run would end the
        // new thread at its first wait.
        m_bStopRequested = false;
        m_bWakeRequested = false;
    }
    return SpawnMaintThread();
}

void CMaintThreadInterfaceBase::WakeWithReason(bool* reason) {
    if (reason == nullptr) {
        return;
    }
    CNBMutexMgr guard(&m_condition);
    if (!LockLong(guard, "CMaintThreadInterfaceBase::WakeWithReason")) {
        return;
    }
    *reason = true;
    m_bWakeRequested = true;
    m_condition.Signal();
}

int16_t CMaintThreadInterfaceBase::WaitForRequest(int32_t milliseconds) {
    CNBMutexMgr guard(&m_condition);
    if (!LockLong(guard, "CMaintThreadInterfaceBase::WaitForRequest")) {
        return 1;
    }
    for (int round = 0; round < 2; ++round) {
        // Checked before the wait and once more after it, so a request posted during a pass is
        // served without waiting. A wake goes before a stop: with both set, this call returns 1
        // and the next one 0.
        if (m_bWakeRequested) {
            m_bWakeRequested = false;
            return 1;
        }
        if (m_bStopRequested) {
            m_bStopRequested = false;
            return 0;
        }
        if (round == 0) {
            m_condition.Wait(milliseconds);
        }
    }
    return 1;
}

bool CMaintThreadInterfaceBase::IsRunning() {
    CNBMutexMgr guard(&m_runningMutex);
    return LockLong(guard, "CMaintThreadInterfaceBase::IsRunning") && m_bRunning;
}

void CMaintThreadInterfaceBase::SetRunning(bool running) {
    CNBMutexMgr guard(&m_runningMutex);
    if (LockLong(guard, "CMaintThreadInterfaceBase::SetRunning")) {
        m_bRunning = running;
    }
}

void CMaintThreadInterfaceBase::Shutdown() {
    CNBMutexMgr interfaceGuard(&m_interfaceMutex);
    if (!LockLong(interfaceGuard, "CMaintThreadInterfaceBase::Shutdown")) {
        return;
    }
    {
        CNBMutexMgr guard(&m_condition);
        if (!LockLong(guard, "CMaintThreadInterfaceBase::Shutdown")) {
            return;
        }
        m_bStopRequested = true;
        m_condition.Signal();
    }
    // The condition has been released by now; the thread needs it to see the stop request.
    while (IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownPollMs));
    }
}

void CMaintThreadInterfaceBase::TakeReasons(
    std::initializer_list<std::pair<bool*, bool*>> reasons) {
    CNBMutexMgr guard(&m_condition);
    const bool locked = LockLong(guard, "CMaintThreadInterfaceBase::TakeReasons");
    for (const auto& [reason, target] : reasons) {
        *target = locked && *reason;
        if (locked) {
            *reason = false;
        }
    }
}

void CMaintThreadInterfaceBase::ClearReason(bool* reason) {
    CNBMutexMgr guard(&m_condition);
    if (LockLong(guard, "CMaintThreadInterfaceBase::ClearReason")) {
        *reason = false;
    }
}
