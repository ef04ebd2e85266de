#pragma once
// The account server's background threads: the maintenance thread (thread
// clean-up every 30 s, password expiry hourly, the daily LDAP resync in its
// hour, pooled-connection validation) and the discovery answer.
//
//     CMaintThreadKHServerInterface maint(context);
//     maint.Start();                 ... maint.ShutdownAndJoin();
//     CKHBroadcastThreadState discovery;
//     discovery.Start(5999, "127.0.0.1", [] { return std::string("5100"); });
//     ...  discovery.Stop();
//
// The round itself is CMaintThreadKHServerProcessing, which tests drive
// with times of their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "accountserver/protocol/kh_db_options.h"
#include "common/time/date_time.h"
#include "serverbase/app/maint_thread_base.h"

// What the maintenance rounds call.
class CKHMaintContext {
public:
    virtual ~CKHMaintContext() = default;
    virtual bool ReadKHDbOptions(CKHDbOptions& options) = 0;
    virtual void CheckUserPasswordsForExpiration() = 0;
    virtual void KillInactiveThreads() = 0;
    virtual bool ResyncLDAPUsers() = 0;
    virtual void ValidateConnections(int32_t minutes) = 0;
    // "ValidatePooledConnectionMinutes"; 5 when missing.
    virtual int32_t ReadPoolValidationMinutes() = 0;
    // Seconds after local midnight of a UTC time.
    virtual int32_t LocalSecondsOfDay(const CHVDateTime& time);
};

class CMaintThreadKHServerProcessing {
public:
    static constexpr int32_t kCleanupSeconds = 30;
    static constexpr int32_t kExpirySeconds = 3600;
    static constexpr int32_t kSyncWindowSeconds = 3600;

    explicit CMaintThreadKHServerProcessing(CKHMaintContext& context) : m_context(context) {}

    // The thread's start: the period, the first validation, the options.
    void Begin(const CHVDateTime& now);
    // One round at now (UTC) with the reasons fetched for it.
    void RunRound(const CHVDateTime& now, bool reloadOptions, bool validateNow);
    bool ReloadOptions();

    const CHVDateTime& GetNextCleanup() const { return m_nextCleanup; }
    const CHVDateTime& GetNextExpiryCheck() const { return m_nextExpiryCheck; }
    const CHVDateTime& GetNextLDAPSyncCheck() const { return m_nextLDAPSyncCheck; }
    const CHVDateTime& GetNextPoolValidation() const { return m_nextPoolValidation; }
    int32_t GetPoolValidationMinutes() const { return m_nPoolMinutes; }

private:
    // Unset counts as due.
    static bool IsDue(const CHVDateTime& when, const CHVDateTime& now);

    CKHMaintContext& m_context;
    CKHDbOptions m_options;
    CHVDateTime m_nextCleanup;
    CHVDateTime m_nextExpiryCheck;
    CHVDateTime m_nextLDAPSyncCheck;
    CHVDateTime m_nextPoolValidation;
    int32_t m_nPoolMinutes = 5;
};

class CMaintThreadKHServerInterface : public CMaintThreadInterfaceBase {
public:
    static constexpr int32_t kWaitMs = 30000;

    explicit CMaintThreadKHServerInterface(CKHMaintContext& context) : m_context(context) {}
    ~CMaintThreadKHServerInterface() override;

    int32_t GetDatabaseID() const override { return 0; }
    bool SpawnMaintThread() override;
    // Stops the thread and waits for it to end.
    void ShutdownAndJoin();
    void FetchAndClearReasons(bool& reload, bool& validate);

    // Posted with WakeWithReason.
    bool m_bReloadOptionsReason = false;
    bool m_bValidatePoolReason = false;

private:
    void MaintenanceThreadLoop();

    CKHMaintContext& m_context;
    std::thread m_thread;
};

class CKHBroadcastThreadState {
public:
    using PortText = std::function<std::string()>;
    // One wait for a probe; a stop waits at most this long.
    static constexpr int32_t kRoundMs = 1000;

    CKHBroadcastThreadState() = default;
    ~CKHBroadcastThreadState();

    // Opens the discovery port and starts answering; false (logged) when
    // the thread cannot be created.
    bool Start(int32_t port, const char* address, PortText portText);
    void Stop();
    bool IsFinished() const { return m_bFinished.load(); }

private:
    void BroadcastThreadLoop(int32_t port, std::string address, PortText portText);

    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bFinished{true};
    std::thread m_thread;
};
