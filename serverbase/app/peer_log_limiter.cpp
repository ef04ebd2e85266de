/*
 * Decides, for one line at a time, whether a peer's message reaches the server log or is merely
 * counted. Log looks up the address under the table lock, checks its interval and then the shared
 * minute budget, and collects what may be written. WriteHeldCounts walks the same table later,
 * reports counts whose interval has passed and drops idle entries. Both draw on the same budget
 * through TakeSlotLocked and call Write after the lock is released.
 */
#include "serverbase/app/peer_log_limiter.h"

#include <cstdio>
#include <mutex>

#include "common/log_hook.h"

namespace nb_peer_log_limiter {

// The lock guards a few map operations; a limiter that cannot get it within
// this time writes nothing rather than stall a connection thread.
constexpr std::chrono::milliseconds kTableLockWait{5000};

// Uncontended: one atomic operation. The deadline is on the system clock,
// whose timed lock the race detector follows.
std::unique_lock<std::timed_mutex> LockTable(std::timed_mutex& mutex) {
    std::unique_lock<std::timed_mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // The result is dropped because the returned lock itself tells whether it is held; callers
        // must test owns_lock before they touch the table.
        static_cast<void>(lock.try_lock_until(std::chrono::system_clock::now() + kTableLockWait));
    }
    return lock;
}

}  // namespace nb_peer_log_limiter

using namespace nb_peer_log_limiter;

CNBPeerLogLimiter::CNBPeerLogLimiter() {
    SetClockForTest(nullptr);
}

void CNBPeerLogLimiter::SetClockForTest(Clock clock) {
    const std::unique_lock<std::timed_mutex> guard = LockTable(m_mutex);
    if (!guard.owns_lock()) {
        return;
    }
    m_clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
    // Times taken from the previous clock cannot be compared with the new one, so entries, counts
    // and budget all start afresh.
    m_addresses.clear();
    m_nOtherHeld = 0;
    m_windowStart = m_clock();
    m_nWrittenInWindow = 0;
}

// The budget works in fixed windows, not a sliding minute: with a window begun at 0 s, 30 lines at
// 59 s and 30 more at 60 s are all allowed. A refused call changes no count.
bool CNBPeerLogLimiter::TakeSlotLocked(TimePoint now) {
    if (now - m_windowStart >= std::chrono::minutes(1)) {
        m_windowStart = now;
        m_nWrittenInWindow = 0;
    }
    if (m_nWrittenInWindow >= kLinesPerMinute) {
        return false;
    }
    ++m_nWrittenInWindow;
    return true;
}

CNBPeerLogLimiter::SLine CNBPeerLogLimiter::HeldLine(const std::string& address, int32_t count) {
    char text[160];
    // An address too long for the buffer is cut off by snprintf, which still ends the text with a
    // null.
    std::snprintf(text, sizeof text, kHeldFormat, count, address.c_str());
    return SLine{kLogUnusualActivity, text, "", ""};
}

void CNBPeerLogLimiter::Write(const std::vector<SLine>& lines) {
    for (const SLine& line : lines) {
        LogServerMessage(line.kind, line.text.c_str(), 0,
                         line.project.empty() ? nullptr : line.project.c_str(),
                         line.user.empty() ? nullptr : line.user.c_str());
    }
}

bool CNBPeerLogLimiter::Log(const char* address, int32_t kind, const char* text,
                            const char* project, const char* user) {
    // The lines are written after the lock is let go: the log takes locks of
    // its own.
    std::vector<SLine> lines;
    bool written = false;
    {
        const std::unique_lock<std::timed_mutex> guard = LockTable(m_mutex);
        if (!guard.owns_lock()) {
            // Without the lock the line is neither written nor counted as held.
            return false;
        }
        const TimePoint now = m_clock();
        const std::string key = address != nullptr ? address : "";
        auto it = m_addresses.find(key);
        if (it == m_addresses.end()) {
            if (m_addresses.size() >= kMaxAddresses) {
                ++m_nOtherHeld;
                return false;
            }
            // Dating the last write one interval back makes a new address due at once, because the
            // difference is then exactly the interval and not less.
            it = m_addresses.emplace(key, SAddress{now - kAddressInterval, 0}).first;
        }
        SAddress& entry = it->second;
        // The interval is tested first, so a line held for its address uses up no slot. When the
        // budget refuses, lastWritten stays unchanged and the address remains due.
        if (now - entry.lastWritten < kAddressInterval || !TakeSlotLocked(now)) {
            ++entry.held;
            return false;
        }
        entry.lastWritten = now;
        if (entry.held > 0) {
            lines.push_back(HeldLine(key, entry.held));
            entry.held = 0;
            // The count took the slot; the line itself waits for the next one.
            if (!TakeSlotLocked(now)) {
                // This 1 stands for the line just passed in. The older count is already in the
                // list, so it is still written although the call returns false.
                entry.held = 1;
            }
        }
        if (entry.held == 0) {
            lines.push_back(SLine{kind, text != nullptr ? text : "",
                                  project != nullptr ? project : "", user != nullptr ? user : ""});
            written = true;
        }
    }
    Write(lines);
    return written;
}

void CNBPeerLogLimiter::WriteHeldCounts() {
    std::vector<SLine> lines;
    {
        const std::unique_lock<std::timed_mutex> guard = LockTable(m_mutex);
        if (!guard.owns_lock()) {
            return;
        }
        const TimePoint now = m_clock();
        for (auto it = m_addresses.begin(); it != m_addresses.end();) {
            SAddress& entry = it->second;
            // A due entry with a count is reported if a slot is left, and one without a count is
            // erased. When the budget is spent, the entry stays with its count for a later round.
            const bool due = now - entry.lastWritten >= kAddressInterval;
            if (due && entry.held > 0 && TakeSlotLocked(now)) {
                lines.push_back(HeldLine(it->first, entry.held));
                entry.held = 0;
                entry.lastWritten = now;
                ++it;
            } else if (due && entry.held == 0) {
                it = m_addresses.erase(it);
            } else {
                ++it;
            }
        }
        if (m_nOtherHeld > 0 && TakeSlotLocked(now)) {
            lines.push_back(HeldLine(kOtherAddresses, m_nOtherHeld));
            m_nOtherHeld = 0;
        }
    }
    Write(lines);
}

int32_t CNBPeerLogLimiter::GetHeldCount() {
    const std::unique_lock<std::timed_mutex> guard = LockTable(m_mutex);
    if (!guard.owns_lock()) {
        return 0;
    }
    int32_t held = m_nOtherHeld;
    for (const auto& entry : m_addresses) {
        held += entry.second.held;
    }
    return held;
}

// The local static is built on first use, and C++ makes that safe when several threads arrive
// together.
CNBPeerLogLimiter& NBPeerLogLimiter() {
    static CNBPeerLogLimiter limiter;
    return limiter;
}
