#pragma once
// CNBInstanceGuard: one client per user. The first start holds an flock on
// "PreventSecondInstanceOfThisApp.lock" in $NIMBRA_HOME/run and listens on
// the local socket beside it; a later start finds the lock held, sends
// "activate" and ends once the first answers "ok". Without an answer within
// two seconds the later start runs as if it were the first.
//
//     CNBInstanceGuard guard;
//     if (guard.IsOtherInstanceRunning() && guard.ActivateOtherInstance()) {
//         return false;                      // the first instance took over
//     }
//     ...
//     guard.Listen([&] { RaiseTheFrame(); });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class CNBInstanceGuard {
public:
    static constexpr char kLockName[] = "PreventSecondInstanceOfThisApp.lock";
    static constexpr char kSocketName[] = "PreventSecondInstanceOfThisApp.sock";
    static constexpr char kActivate[] = "activate";
    static constexpr char kAnswer[] = "ok";
    static constexpr int32_t kAnswerWaitMs = 2000;
    // The listener reads no more of a request.
    static constexpr int32_t kMaxRequestBytes = 16;

    CNBInstanceGuard();
    ~CNBInstanceGuard();
    CNBInstanceGuard(const CNBInstanceGuard&) = delete;
    CNBInstanceGuard& operator=(const CNBInstanceGuard&) = delete;

    // Takes the lock when it is free (and keeps it until Release); true when
    // another process holds it. No run folder: false.
    bool IsOtherInstanceRunning();
    // Asks the holder to come to the front; true once it answered.
    bool ActivateOtherInstance();
    // The holder's listener, from the frame's creation on; a request of the
    // one word runs the callback. False when it cannot listen.
    bool Listen(std::function<void()> activate);
    void Release();
    bool HoldsLock() const { return m_nLockFd >= 0; }

private:
    std::string Path(const char* name) const;

    std::string m_strFolder;
    int m_nLockFd = -1;
    std::unique_ptr<QLocalServer> m_pServer;
    std::function<void()> m_activate;
};
