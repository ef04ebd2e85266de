// The maintenance rounds' timers with times of the test's own, and the
// discovery answer on a loopback port.

#include "accountserver/app/kh_background_threads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/server_process.h"

namespace {

class FakeMaint : public CKHMaintContext {
public:
    bool ReadKHDbOptions(CKHDbOptions& options) override {
        options.SetLDAPSyncTime(m_syncTime);
        options.SetLDAPSyncFrequency(1);
        return true;
    }
    void CheckUserPasswordsForExpiration() override { ++m_nExpiry; }
    void KillInactiveThreads() override { ++m_nCleanup; }
    bool ResyncLDAPUsers() override {
        ++m_nResync;
        return true;
    }
    void ValidateConnections(int32_t minutes) override { m_validations.push_back(minutes); }
    int32_t ReadPoolValidationMinutes() override { return 2; }
    // The test's local time is UTC.
    int32_t LocalSecondsOfDay(const CHVDateTime& time) override { return time.GetSecondsOfDay(); }

    CHVDateTime m_syncTime;
    int m_nExpiry = 0;
    int m_nCleanup = 0;
    int m_nResync = 0;
    std::vector<int32_t> m_validations;
};

CHVDateTime At(int day, int hour, int minute) {
    CHVDateTime time;
    time.SetDateTime(2026, 5, static_cast<int16_t>(day), static_cast<int16_t>(hour),
                     static_cast<int16_t>(minute), 0);
    return time;
}

TEST(KHMaintenanceTest, TimersOfTheRounds) {
    FakeMaint context;
    context.m_syncTime = At(1, 2, 0);
    CMaintThreadKHServerProcessing rounds(context);
    rounds.Begin(At(10, 1, 59));
    EXPECT_EQ(rounds.GetPoolValidationMinutes(), 2);

    // Before the sync hour: clean-up and expiry due at once, no resync.
    rounds.RunRound(At(10, 1, 59), false, false);
    EXPECT_EQ(context.m_nCleanup, 1);
    EXPECT_EQ(context.m_nExpiry, 1);
    EXPECT_EQ(context.m_nResync, 0);
    EXPECT_TRUE(context.m_validations.empty());
    // 02:10: the resync runs, the next check is tomorrow's 00:00 UTC; the pool
    // is validated once its two minutes have passed.
    rounds.RunRound(At(10, 2, 10), false, false);
    EXPECT_EQ(context.m_nResync, 1);
    EXPECT_EQ(rounds.GetNextLDAPSyncCheck().Compare(At(11, 0, 0), true), 0);
    EXPECT_EQ(context.m_validations, std::vector<int32_t>{2});
    EXPECT_EQ(context.m_nCleanup, 2);
    EXPECT_EQ(context.m_nExpiry, 1);
    // 03:05 the next day is outside the hour: no resync, the check stays due.
    rounds.RunRound(At(11, 3, 5), false, true);
    EXPECT_EQ(context.m_nResync, 1);
    EXPECT_EQ(rounds.GetNextLDAPSyncCheck().Compare(At(11, 0, 0), true), 0);
    EXPECT_EQ(context.m_nExpiry, 2);
    EXPECT_EQ(context.m_validations.size(), 2u);
    // The day after at 02:30: due and inside the hour.
    rounds.RunRound(At(12, 2, 30), false, false);
    EXPECT_EQ(context.m_nResync, 2);
}

TEST(KHDiscoveryTest, AnyDatagramGetsThePortTextAndStopIsPrompt) {
    const int32_t port = NBFreeLoopbackPort(SOCK_DGRAM);
    ASSERT_NE(port, 0);
    CKHBroadcastThreadState discovery;
    ASSERT_TRUE(discovery.Start(port, "127.0.0.1", [] { return std::string("5100"); }));
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::string answer;
    for (int attempt = 0; attempt < 20 && answer.empty(); ++attempt) {
        sendto(handle, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd watched{handle, POLLIN, 0};
        if (poll(&watched, 1, 250) > 0) {
            char bytes[16];
            const ssize_t n = recv(handle, bytes, sizeof bytes, 0);
            answer.assign(bytes, n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    close(handle);
    EXPECT_EQ(answer, "5100");
    discovery.Stop();
    EXPECT_TRUE(discovery.IsFinished());
}

}  // namespace
