#pragma once
// Test helper: while one lives, the process's peer log limiter reads a clock
// that moves a minute on at every reading, so every line of a peer is
// written; tests of the lines themselves need them all.

#include <chrono>
#include <memory>

#include "serverbase/app/peer_log_limiter.h"

namespace nb_peer_log_test {

class EveryPeerLineWritten {
public:
    EveryPeerLineWritten() {
        auto now = std::make_shared<std::chrono::steady_clock::time_point>();
        NBPeerLogLimiter().SetClockForTest([now] { return *now += std::chrono::minutes(1); });
    }
    ~EveryPeerLineWritten() { NBPeerLogLimiter().SetClockForTest(nullptr); }
    EveryPeerLineWritten(const EveryPeerLineWritten&) = delete;
    EveryPeerLineWritten& operator=(const EveryPeerLineWritten&) = delete;
};

}  // namespace nb_peer_log_test
