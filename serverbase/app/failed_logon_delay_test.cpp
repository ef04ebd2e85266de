/*
 * Runs the failed-logon delay against a clock moved by hand and a sleeper that only records, so no
 * test really waits. SetUp hooks both into the test's own delay object; the tests then read back
 * the recorded waits or the delays RecordFailure returns.
 */
#include "serverbase/app/failed_logon_delay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nb_failed_logon_test {

class FailedLogonDelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_delay.SetClockForTest([this] { return m_nowMs; },
                                [this](int32_t ms) { m_slept.push_back(ms); });
    }
    int64_t m_nowMs = 1000000;
    std::vector<int32_t> m_slept;
    CNBFailedLogonDelay m_delay;
};

TEST_F(FailedLogonDelayTest, DoublesPerAddressUpToItsCapAndStartsOverOnSuccess) {
    const std::vector<int32_t> expected = {250, 500, 1000, 2000, 4000, 8000, 8000};
    for (size_t i = 0; i < expected.size(); ++i) {
        m_delay.WaitAfterFailure("10.0.0.1");
    }
    EXPECT_EQ(m_slept, expected);
    EXPECT_EQ(m_delay.RecordFailure("10.0.0.2"), 250);  // another address has its own count
    m_delay.RecordSuccess("10.0.0.1");
    EXPECT_EQ(m_delay.RecordFailure("10.0.0.1"), 250);
    // A second refusal still remembered would answer 500, so 250 shows that the first was dropped.
    m_nowMs += CNBFailedLogonDelay::kForgetAfterMs + 1;
    EXPECT_EQ(m_delay.RecordFailure("10.0.0.2"), 250);  // an idle count is forgotten
}

TEST_F(FailedLogonDelayTest, ZeroTurnsTheWaitOff) {
    m_delay.SetBaseDelayMs(0);
    m_delay.WaitAfterFailure("10.0.0.1");
    EXPECT_TRUE(m_slept.empty());
    EXPECT_EQ(m_delay.GetTrackedAddressCount(), 0u);
}

TEST_F(FailedLogonDelayTest, TheTableStaysBoundedUnderManyAddresses) {
    for (size_t i = 0; i < CNBFailedLogonDelay::kMaxAddresses + 100; ++i) {
        // One millisecond apart, no two addresses are equally idle, so which one is evicted is
        // never a tie.
        m_nowMs += 1;
        m_delay.RecordFailure(("192.168." + std::to_string(i)).c_str());
    }
    EXPECT_EQ(m_delay.GetTrackedAddressCount(), CNBFailedLogonDelay::kMaxAddresses);
    // The most recent address kept its count.
    const std::string last = "192.168." + std::to_string(CNBFailedLogonDelay::kMaxAddresses + 99);
    // This is the address's second refusal: 250 doubled.
    EXPECT_EQ(m_delay.RecordFailure(last.c_str()), 500);
}

}  // namespace nb_failed_logon_test
