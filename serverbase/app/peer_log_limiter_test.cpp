/*
 * Tests the limiter's per-address interval, its shared budget and its held counts with a clock
 * that the tests move by hand. Captured log lines show what was written, each beginning with the
 * number of its kind, while GetHeldCount shows what was not. Between them every line passed in
 * must be accounted for, also with several threads at once or a full address table.
 */
#include "serverbase/app/peer_log_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"

namespace nb_peer_log_limiter_test {

using std::chrono::seconds;

class PeerLogLimiterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The limiter reads m_now through this hook, so time stands still until Pass is called and
        // interval limits can be hit exactly.
        m_limiter.SetClockForTest([this] { return m_now; });
    }
    void Pass(seconds time) { m_now += time; }
    std::vector<std::string> Lines() const { return m_log.Lines(); }

    nb_log_test::LogCapture m_log;
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};
    CNBPeerLogLimiter m_limiter;
};

TEST_F(PeerLogLimiterTest, AnAddressWritesItsFirstLineThenOneAMinuteWithTheCountHeldBack) {
    EXPECT_TRUE(m_limiter.Log("10.0.0.1", kLogUnusualActivity, "first"));
    // These five lines fall at 10 to 50 seconds, inside the interval; the next one at 60 seconds
    // is exactly on the limit and is written.
    for (int i = 0; i < 5; ++i) {
        Pass(seconds(10));
        EXPECT_FALSE(m_limiter.Log("10.0.0.1", kLogError, "again"));
    }
    EXPECT_EQ(m_limiter.GetHeldCount(), 5);
    Pass(seconds(10));
    EXPECT_TRUE(m_limiter.Log("10.0.0.1", kLogError, "a minute on"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "4 first",
                           "4 5 similar entries from [10.0.0.1] were not written.",
                           "2 a minute on",
                       }));
    EXPECT_EQ(m_limiter.GetHeldCount(), 0);
}

TEST_F(PeerLogLimiterTest, ConnectionThreadsAtOnceLoseNoCount) {
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Eight threads share four addresses, two threads to each. As the clock does not move,
            // each address writes one line and the other 3996 of 4000 are counted.
            const std::string address = "10.0.0." + std::to_string(t % 4);
            for (int i = 0; i < kLines; ++i) {
                m_limiter.Log(address.c_str(), kLogUnusualActivity, "busy");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(m_limiter.GetHeldCount(), kThreads * kLines - 4);
}

TEST_F(PeerLogLimiterTest, AllAddressesTogetherWriteAtMostThirtyLinesAMinute) {
    // Every address is new and therefore due, so the budget alone holds back the last 15 of the
    // 45.
    for (int i = 0; i < 45; ++i) {
        m_limiter.Log(("10.0.1." + std::to_string(i)).c_str(), kLogUnusualActivity, "line");
    }
    EXPECT_EQ(Lines().size(), size_t{CNBPeerLogLimiter::kLinesPerMinute});
    EXPECT_EQ(m_limiter.GetHeldCount(), 15);
    // The maintenance round a minute later reports them, still within the budget.
    Pass(seconds(60));
    m_limiter.WriteHeldCounts();
    EXPECT_EQ(m_limiter.GetHeldCount(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), size_t{45});
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                // Position 2 is just past the kind's digit and the blank, so the
                                // match begins at the message text.
                                return line.find("1 similar entries from [10.0.1.") == 2;
                            }),
              15);
}

TEST_F(PeerLogLimiterTest, TheMaintenanceRoundReportsOnlyAfterTheMinuteAndForgetsQuietAddresses) {
    m_limiter.Log("10.0.0.2", kLogUnusualActivity, "first");
    m_limiter.Log("10.0.0.2", kLogUnusualActivity, "held");
    m_limiter.Log("10.0.0.3", kLogUnusualActivity, "quiet after this");
    Pass(seconds(30));
    m_limiter.WriteHeldCounts();
    // After 30 seconds neither address is due, so the round writes nothing and the two first lines
    // remain the only ones.
    EXPECT_EQ(Lines().size(), size_t{2});
    Pass(seconds(30));
    m_limiter.WriteHeldCounts();
    EXPECT_EQ(Lines().back(), "4 1 similar entries from [10.0.0.2] were not written.");
    // Nothing held for either: a minute on, both start over and write at once.
    Pass(seconds(60));
    m_limiter.WriteHeldCounts();
    EXPECT_TRUE(m_limiter.Log("10.0.0.3", kLogUnusualActivity, "back"));
    EXPECT_EQ(Lines().size(), size_t{4});
}

TEST_F(PeerLogLimiterTest, ACountWaitingForTheBudgetIsNotLost) {
    m_limiter.Log("10.0.0.4", kLogUnusualActivity, "first");
    m_limiter.Log("10.0.0.4", kLogUnusualActivity, "held");
    Pass(seconds(60));
    // Others spend all but one line of the new minute's budget.
    for (int i = 0; i < CNBPeerLogLimiter::kLinesPerMinute - 1; ++i) {
        m_limiter.Log(("10.0.2." + std::to_string(i)).c_str(), kLogUnusualActivity, "other");
    }
    // The count takes the last line; the new line is counted for later.
    EXPECT_FALSE(m_limiter.Log("10.0.0.4", kLogUnusualActivity, "waits"));
    EXPECT_EQ(Lines().back(), "4 1 similar entries from [10.0.0.4] were not written.");
    EXPECT_EQ(m_limiter.GetHeldCount(), 1);
    Pass(seconds(60));
    m_limiter.WriteHeldCounts();
    // The text equals the earlier one because both counts were 1; the held count falling to 0
    // proves that the second was written too.
    EXPECT_EQ(Lines().back(), "4 1 similar entries from [10.0.0.4] were not written.");
    EXPECT_EQ(m_limiter.GetHeldCount(), 0);
}

TEST_F(PeerLogLimiterTest, BeyondTheTableNewAddressesAreCountedTogether) {
    // Of 4099 addresses the first 4096 get entries and 30 of those write their line. That leaves
    // 4066 entries with one held line each and 3 lines counted together.
    for (size_t i = 0; i < CNBPeerLogLimiter::kMaxAddresses + 3; ++i) {
        m_limiter.Log(("a" + std::to_string(i)).c_str(), kLogUnusualActivity, "line");
    }
    EXPECT_EQ(Lines().size(), size_t{CNBPeerLogLimiter::kLinesPerMinute});
    // The quiet addresses are forgotten after the minute, the others' counts written.
    for (int round = 0; round < 200 && m_limiter.GetHeldCount() > 0; ++round) {
        Pass(seconds(60));
        m_limiter.WriteHeldCounts();
    }
    EXPECT_EQ(m_limiter.GetHeldCount(), 0);
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "4 3 similar entries from [other addresses] were not written."),
              lines.end());
}

}  // namespace nb_peer_log_limiter_test
