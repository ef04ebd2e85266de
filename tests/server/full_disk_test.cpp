// Both servers as make run starts them, with NIMBRA_HOME on a small file
// system of its own, clients adding issues while the rest of its space is
// filled for a while; then either the space is freed, the same servers left
// running, and a clean stop follows, or the servers are stopped while the
// disk is still full and the space freed after. Then a start on the same
// home: every save whose answer arrived is there exactly once, the project
// loads, and saves work again once space returns. The file system is a tmpfs the test mounts
// (CI runs as root); where it may not mount one, the test says so and skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

namespace nb_full_disk_test {

using namespace nb_record_road_client;

constexpr int kClients = 8;
constexpr const char* kSize = "size=64m";
constexpr auto kBeforeFill = std::chrono::milliseconds(1500);
constexpr auto kFull = std::chrono::seconds(3);
// The saves of a slow machine may all fit the space the files already hold:
// the disk stays full until one was refused, within this bound.
constexpr auto kFullAtMost = std::chrono::seconds(60);
constexpr auto kAfterFree = std::chrono::seconds(3);
constexpr auto kLogonBound = std::chrono::seconds(60);

std::string Login(int client) {
    return "disk" + std::to_string(client);
}
std::string Password(int client) {
    return "pass" + std::to_string(client);
}

// Writes `path` until the file system has no byte left; the bytes written.
int64_t FillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return -1;
    }
    int64_t written = 0;
    std::vector<char> chunk(1u << 20, 'x');
    for (size_t size = chunk.size(); size >= 512; size /= 2) {
        for (;;) {
            const ssize_t n = ::write(fd, chunk.data(), size);
            if (n <= 0) {
                break;
            }
            written += n;
        }
    }
    ::close(fd);
    return written;
}

enum class NBStop { kAfterTheSpaceReturns, kWhileTheDiskIsFull };

class FullDiskTest : public ::testing::TestWithParam<NBStop> {
protected:
    void SetUp() override {
        const std::string home = m_servers.Home().Root();
        if (::mount("tmpfs", home.c_str(), "tmpfs", 0, kSize) != 0) {
            GTEST_SKIP() << "no small file system for NIMBRA_HOME: mounting a tmpfs on " << home
                         << " failed (" << std::strerror(errno) << "); run as root to test a "
                         << "full disk";
        }
        m_bMounted = true;
        m_servers.Start();
        ASSERT_TRUE(m_servers.IsRunning()) << m_servers.Output() << m_servers.Log();
        std::unique_ptr<CClient> admin = LogOnAdmin();
        ASSERT_FALSE(admin->Failed()) << admin->Failure();
        for (int c = 0; c < kClients; ++c) {
            ASSERT_TRUE(admin->AddUserLikeMe(Login(c), Password(c))) << admin->Failure();
        }
        ASSERT_TRUE(admin->LogOff()) << admin->Failure();
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string output = m_servers.ServerOutput();
            std::cerr << "The issue server's start-up log:\n"
                      << m_servers.Log() << "\nIts output:\n"
                      << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
        }
        m_servers.Stop();
        if (m_bMounted) {
            ::umount2(m_servers.Home().Root().c_str(), MNT_DETACH);
        }
    }

    std::unique_ptr<CClient> LogOn(const std::string& user, const std::string& password) {
        return LogOnWithin(m_servers.GetIssueServerPort(), user, password, kLogonBound);
    }
    std::unique_ptr<CClient> LogOnAdmin() {
        return LogOn("Administrator", m_servers.GetAdminPassword());
    }

    NBRunHelperServers m_servers;
    bool m_bMounted = false;
};

TEST_P(FullDiskTest, SavesDuringAFullDiskFailAndEveryAnsweredOneSurvivesAStopAndAStart) {
    const bool stopWhileFull = GetParam() == NBStop::kWhileTheDiskIsFull;
    enum class NBPhase { kBefore, kFull, kFreed };
    std::atomic<NBPhase> phase{NBPhase::kBefore};
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::vector<std::string>> saved(kClients);
    std::vector<std::vector<std::string>> failed(kClients);
    std::vector<int> savedAfterFree(kClients, 0);
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            CClient client;
            if (!client.ConnectAndLogOn(m_servers.GetIssueServerPort(), Login(c), Password(c))) {
                failures[c] = client.Failure();
                return;
            }
            for (int i = 0; !stop.load(); ++i) {
                const NBPhase at = phase.load();
                const std::string summary = Login(c) + " issue " + std::to_string(i);
                if (client.AddIssue(summary)) {
                    saved[c].push_back(summary);
                    // Started and answered after the space came back.
                    if (at == NBPhase::kFreed) {
                        ++savedAfterFree[c];
                    }
                } else {
                    failed[c].push_back(summary + ": " + client.Failure());
                    if (at == NBPhase::kFull) {
                        ++refused;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            client.LogOff();
        });
    }
    std::this_thread::sleep_for(kBeforeFill);
    const std::string filler = m_servers.Home().Path("filler");
    phase = NBPhase::kFull;
    const int64_t filled = FillUp(filler);
    std::this_thread::sleep_for(kFull);
    const auto fullUntil = std::chrono::steady_clock::now() + kFullAtMost;
    while (refused.load() == 0 && std::chrono::steady_clock::now() < fullUntil) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!stopWhileFull) {
        ::unlink(filler.c_str());
        phase = NBPhase::kFreed;
        std::this_thread::sleep_for(kAfterFree);
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_GT(filled, 0);
    if (stopWhileFull) {
        // A clean stop that cannot write what it holds leaves the log for
        // the next start to recover from.
        m_servers.Stop();
        ::unlink(filler.c_str());
    }

    std::set<std::string> acknowledged;
    std::set<std::string> unanswered;
    size_t failedDuringFull = 0;
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(failures[c], "") << "client " << c << " could not log on";
        acknowledged.insert(saved[c].begin(), saved[c].end());
        for (const std::string& failure : failed[c]) {
            unanswered.insert(failure.substr(0, failure.find(':')));
        }
        failedDuringFull += failed[c].size();
        if (!stopWhileFull) {
            EXPECT_GT(savedAfterFree[c], 0)
                << Login(c) << ": no save worked once space "
                << "returned; " << (failed[c].empty() ? "" : failed[c].back());
        }
    }
    std::cerr << acknowledged.size() << " saves answered, " << failedDuringFull
              << " refused while the disk was full (" << filled << " bytes of filler)\n";
    EXPECT_GT(failedDuringFull, 0u) << "the disk never filled";

    // make run again on the same home (a clean stop first when the servers
    // still run): the project loads.
    m_servers.Restart();
    ASSERT_TRUE(m_servers.IsRunning()) << m_servers.Output() << m_servers.Log();
    std::unique_ptr<CClient> reader = LogOnAdmin();
    ASSERT_FALSE(reader->Failed()) << reader->Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(reader->ListIssues(ids)) << reader->Failure();
    std::map<std::string, int> summaries;
    for (int32_t id : ids) {
        SIssue issue;
        ASSERT_TRUE(reader->GetIssue(id, issue)) << "issue " << id << ": " << reader->Failure();
        ++summaries[issue.summary];
    }
    for (const std::string& summary : acknowledged) {
        EXPECT_EQ(summaries[summary], 1) << summary;
    }
    for (const auto& [summary, count] : summaries) {
        EXPECT_TRUE(acknowledged.count(summary) == 1 || unanswered.count(summary) == 1)
            << "unknown issue " << summary;
        EXPECT_EQ(count, 1) << summary;
    }
    ASSERT_TRUE(reader->AddIssue("after the start")) << reader->Failure();
    EXPECT_TRUE(reader->LogOff()) << reader->Failure();
}

INSTANTIATE_TEST_SUITE_P(Stops, FullDiskTest,
                         ::testing::Values(NBStop::kAfterTheSpaceReturns,
                                           NBStop::kWhileTheDiskIsFull),
                         [](const ::testing::TestParamInfo<NBStop>& info) {
                             return info.param == NBStop::kAfterTheSpaceReturns
                                        ? std::string("AfterTheSpaceReturns")
                                        : std::string("WhileTheDiskIsFull");
                         });

}  // namespace nb_full_disk_test
