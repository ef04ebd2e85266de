#pragma once
// CNBFailedLogonDelay: the wait before a refused logon is answered, per
// client address, so that passwords cannot be tried at the speed of the
// network. The first refusal waits the base delay, each further one twice
// the last, up to kMaxDelayMs; a logon that succeeds from the address starts
// it over. The table is bounded: addresses idle for kForgetAfterMs are
// forgotten first, then the longest idle one.
//
//     GetFailedLogonDelay().WaitAfterFailure(address);   // before the refusal
//     GetFailedLogonDelay().RecordSuccess(address);      // after a logon
//
// Both servers share the one process-wide object; its base delay comes from
// the setting "FailedLogonDelayMs" (0 turns the wait off).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "common/sync/mutex_mgr.h"

class CNBRegistryInd;

class CNBFailedLogonDelay {
public:
    static constexpr int32_t kDefaultBaseDelayMs = 250;
    static constexpr int32_t kMaxDelayMs = 8000;
    static constexpr size_t kMaxAddresses = 4096;
    static constexpr int64_t kForgetAfterMs = 15 * 60 * 1000;
    static constexpr const char* kSettingName = "FailedLogonDelayMs";

    // Milliseconds of a steady clock; the wait itself.
    using Clock = std::function<int64_t()>;
    using Sleeper = std::function<void(int32_t)>;

    explicit CNBFailedLogonDelay(int32_t baseDelayMs = kDefaultBaseDelayMs);

    // Negative counts as 0.
    void SetBaseDelayMs(int32_t baseDelayMs);
    int32_t GetBaseDelayMs() const { return m_nBaseDelayMs; }
    // Reads "FailedLogonDelayMs"; a missing or unreadable value keeps the default.
    void LoadSetting(CNBRegistryInd& settings);
    void SetClockForTest(Clock clock, Sleeper sleeper);

    // Counts a refusal from the address and answers how long to wait before
    // answering it.
    int32_t RecordFailure(const char* address);
    // RecordFailure, then the wait.
    void WaitAfterFailure(const char* address);
    void RecordSuccess(const char* address);
    size_t GetTrackedAddressCount();

private:
    struct Entry {
        int32_t nFailures = 0;
        int64_t lastFailureMs = 0;
    };
    void MakeRoomLocked(int64_t now);

    int32_t m_nBaseDelayMs;
    Clock m_clock;
    Sleeper m_sleeper;
    CNBMutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // under m_mutex
};

CNBFailedLogonDelay& GetFailedLogonDelay();
