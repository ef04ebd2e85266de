/*
 * Makes repeated failed logons from one address progressively slower. WaitAfterFailure has
 * RecordFailure count the failure and work out a delay, then sleeps for it after the table lock is
 * released, so one waiting caller does not hold up others. A success, or a long enough quiet time,
 * starts the address afresh. A base delay of 0 turns the delay off.
 */
#include "serverbase/app/failed_logon_delay.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/registry/nb_registry.h"

namespace nb_failed_logon {

int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMs(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The table is consulted under a short lock; a refusal never waits for it long.
constexpr int32_t kTableLockMs = 5000;

}  // namespace nb_failed_logon

CNBFailedLogonDelay::CNBFailedLogonDelay(int32_t baseDelayMs)
    : m_nBaseDelayMs(baseDelayMs > 0 ? baseDelayMs : 0),
      m_clock(nb_failed_logon::SteadyNowMs),
      m_sleeper(nb_failed_logon::SleepMs) {}

void CNBFailedLogonDelay::SetBaseDelayMs(int32_t baseDelayMs) {
    m_nBaseDelayMs = baseDelayMs > 0 ? baseDelayMs : 0;
}

void CNBFailedLogonDelay::LoadSetting(CNBRegistryInd& settings) {
    CNBString value;
    if (!settings.GetValue(kSettingName, value, 0) || value.IsEmpty()) {
        return;
    }
    char* end = nullptr;
    const long parsed = std::strtol(value.GetText(), &end, 10);
    // The whole value has to be a number in range: "250x" stops at the x and is ignored, leaving
    // the current delay in place.
    if (end != nullptr && *end == '\0' && parsed >= 0 && parsed <= kMaxDelayMs) {
        SetBaseDelayMs(static_cast<int32_t>(parsed));
    }
}

void CNBFailedLogonDelay::SetClockForTest(Clock clock, Sleeper sleeper) {
    m_clock = std::move(clock);
    m_sleeper = std::move(sleeper);
}

// The caller holds m_mutex. Stale entries go first; if the table is still full, the addresses that
// failed longest ago follow until one more fits.
void CNBFailedLogonDelay::MakeRoomLocked(int64_t now) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it = now - it->second.lastFailureMs > kForgetAfterMs ? m_entries.erase(it) : std::next(it);
    }
    while (m_entries.size() >= kMaxAddresses) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.lastFailureMs < oldest->second.lastFailureMs) {
                oldest = it;
            }
        }
        m_entries.erase(oldest);
    }
}

int32_t CNBFailedLogonDelay::RecordFailure(const char* address) {
    const int32_t base = m_nBaseDelayMs;
    if (base == 0) {
        return 0;
    }
    const int64_t now = m_clock();
    CNBMutexMgr guard(&m_mutex);
    if (!guard.GetLock(nb_failed_logon::kTableLockMs)) {
        // A busy table still costs the caller the base delay, though this failure is not counted.
        return base;
    }
    const std::string key = address != nullptr ? address : "";
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        MakeRoomLocked(now);
        it = m_entries.emplace(key, Entry{}).first;
    } else if (now - it->second.lastFailureMs > kForgetAfterMs) {
        it->second.nFailures = 0;
    }
    Entry& entry = it->second;
    entry.lastFailureMs = now;
    // A base above kMaxDelayMs becomes its own cap, so its delay stays constant.
    const int32_t cap = base > kMaxDelayMs ? base : kMaxDelayMs;
    int64_t delay = base;
    // Doubles once for each earlier failure: a base of 100 gives 100, 200, 400 and so on up to the
    // cap. Stopping at the cap keeps the 64-bit value from overflowing.
    for (int32_t i = 0; i < entry.nFailures && delay < cap; ++i) {
        delay *= 2;
    }
    // Counting further would change nothing, since 31 doublings take even a base of 1 past the
    // 32-bit range.
    if (entry.nFailures < 64) {
        ++entry.nFailures;
    }
    return static_cast<int32_t>(delay < cap ? delay : cap);
}

void CNBFailedLogonDelay::WaitAfterFailure(const char* address) {
    const int32_t delay = RecordFailure(address);
    if (delay > 0) {
        m_sleeper(delay);
    }
}

void CNBFailedLogonDelay::RecordSuccess(const char* address) {
    CNBMutexMgr guard(&m_mutex);
    if (guard.GetLock(nb_failed_logon::kTableLockMs)) {
        m_entries.erase(address != nullptr ? address : "");
    }
}

size_t CNBFailedLogonDelay::GetTrackedAddressCount() {
    CNBMutexMgr guard(&m_mutex);
    return guard.GetLock(nb_failed_logon::kTableLockMs) ? m_entries.size() : 0;
}

CNBFailedLogonDelay& GetFailedLogonDelay() {
    // Built on the first call and shared by all callers; the language makes that first
    // construction thread-safe.
    static CNBFailedLogonDelay delay;
    return delay;
}
