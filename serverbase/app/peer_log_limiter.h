#pragma once
// CNBPeerLogLimiter: bounds what a peer can make a server write to its log,
// where every line is a durable record. Per connection address the first
// line is written at once, later ones at most one a minute; and at most
// kLinesPerMinute such lines a minute in all. What is held back is counted,
// and the next line written for the address, or the maintenance thread's
// next round, says how many:
//
//     NBPeerLogLimiter().Log(address, kLogUnusualActivity, text);  // peer lines
//     NBPeerLogLimiter().WriteHeldCounts();                        // each round
//
// A logged-on session's protocol errors come here too, counted per session
// (CHVThreadInd::LogProtocolErrorLine); its other lines never do. Both
// servers share the one process-wide object.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CNBPeerLogLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int32_t kLinesPerMinute = 30;
    static constexpr std::chrono::seconds kAddressInterval{60};
    // Beyond this many addresses the held lines of new ones are counted together.
    static constexpr size_t kMaxAddresses = 4096;
    static constexpr const char kHeldFormat[] = "%d similar entries from [%s] were not written.";
    static constexpr const char kOtherAddresses[] = "other addresses";

    CNBPeerLogLimiter();

    // Writes the line (after the address's count of held lines, if any) or
    // counts it; true when written. A null or empty address counts as one.
    // The project and user (either may be null) go with the line.
    bool Log(const char* address, int32_t kind, const char* text, const char* project = nullptr,
             const char* user = nullptr);
    // Writes the held count of every address whose minute has passed, within
    // the budget, and forgets addresses that have been quiet for a minute.
    void WriteHeldCounts();
    // Lines held back and not yet reported, over all addresses.
    int32_t GetHeldCount();
    // Null restores the steady clock; the state starts over.
    void SetClockForTest(Clock clock);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct SAddress {
        TimePoint lastWritten;
        int32_t held = 0;
    };
    struct SLine {
        int32_t kind;
        std::string text;
        std::string project;
        std::string user;
    };
    // Under the lock: one line of the minute's budget, if any is left.
    bool TakeSlotLocked(TimePoint now);
    static SLine HeldLine(const std::string& address, int32_t count);
    static void Write(const std::vector<SLine>& lines);

    // Not a CNBMutex: every connection without a session passes here, and
    // that lock's release signals a condition variable each time.
    std::timed_mutex m_mutex;
    Clock m_clock;
    std::unordered_map<std::string, SAddress> m_addresses;
    int32_t m_nOtherHeld = 0;
    TimePoint m_windowStart{};
    int32_t m_nWrittenInWindow = 0;
};

// The process's limiter.
CNBPeerLogLimiter& NBPeerLogLimiter();
