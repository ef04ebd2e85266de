// Both servers as make run starts them, 16 clients (one user each) adding
// issues, and one server killed with SIGKILL at a seeded moment, then
// started again on the same NIMBRA_HOME, a few times over: every save whose
// answer arrived is there exactly once, nothing else is half there, the
// project's issue table holds what the list shows, and a further save works.
// NIMBRA_TEST_SEED replays a run.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

namespace nb_crash_restart_test {

using namespace nb_record_road_client;

constexpr int kClients = 16;
// Kills a case makes; an issue-server restart (make run again, the project
// recovered and compacted) costs more than an account-server one.
constexpr int kIssueServerCycles = 2;
constexpr int kAccountServerCycles = 3;
// A restarted server may need a moment before a logon passes (the project
// loading, the issue server announcing itself to the account server again).
constexpr auto kLogonBound = std::chrono::seconds(60);

// New logons after the account server accepts again: within about a second
// (two under the sanitizers on a busy machine).
constexpr auto kLogonAfterAccountServerBound = std::chrono::seconds(5);
// The project open after the restarted issue server listens: within a
// second for this load; the bound is many times that, to judge no speed.
constexpr auto kProjectOpenAfterListeningBound = std::chrono::seconds(10);

enum class NBVictim { kIssueServer, kAccountServer };

std::string Login(int client) {
    return "crash" + std::to_string(client);
}
std::string Password(int client) {
    return "pass" + std::to_string(client);
}

// The live rows of a table file, read by the engine once no server holds it
// (-1 when it cannot be opened).
int32_t CountLiveRows(const std::string& path) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_bReadOnly = true;
    c4.m_nAccessMode = nbcb::kAccessDenyNone;
    nbcb::DATA4* data = nbcb::d4open(&c4, path.c_str());
    int32_t live = data != nullptr ? 0 : -1;
    for (int32_t rc = data != nullptr ? nbcb::d4top(data) : nbcb::kNoRecord; rc == nbcb::kOk;
         rc = nbcb::d4skip(data, 1)) {
        live += nbcb::d4deleted(data) ? 0 : 1;
    }
    nbcb::code4initUndo(&c4);
    return live;
}

class CrashRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* given = std::getenv("NIMBRA_TEST_SEED");
        m_nSeed = given != nullptr ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                                   : std::random_device()();
        RecordProperty("seed", std::to_string(m_nSeed));
        std::cerr << "NIMBRA_TEST_SEED=" << m_nSeed << "\n";
        m_random.seed(m_nSeed);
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
            std::cerr << "NIMBRA_TEST_SEED=" << m_nSeed << "\nThe issue server's start-up log:\n"
                      << m_servers.Log() << "\nIts output:\n"
                      << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
        }
    }

    // Bounded retries while the restarted servers come up; the client of
    // the last try.
    std::unique_ptr<CClient> LogOn(const std::string& user, const std::string& password) {
        return LogOnWithin(m_servers.GetIssueServerPort(), user, password, kLogonBound);
    }
    std::unique_ptr<CClient> LogOnAdmin() {
        return LogOn("Administrator", m_servers.GetAdminPassword());
    }

    // One cycle: the clients add issues until the victim is killed at a
    // seeded moment (1-5 s in), then the victim starts again.
    void KillDuringSaves(NBVictim victim, int cycle) {
        const auto killAfter =
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 5000)(m_random));
        std::vector<std::vector<std::string>> saved(kClients);
        std::vector<std::string> trying(kClients);
        std::vector<std::string> failures(kClients);
        std::vector<std::unique_ptr<CClient>> clients(kClients);
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                clients[c] = std::make_unique<CClient>();
                CClient& client = *clients[c];
                if (!client.ConnectAndLogOn(m_servers.GetIssueServerPort(), Login(c),
                                            Password(c))) {
                    failures[c] = client.Failure();
                    return;
                }
                for (int i = 0; !stop.load(); ++i) {
                    trying[c] = Login(c) + " cycle " + std::to_string(cycle) + " issue " +
                                std::to_string(i);
                    if (!client.AddIssue(trying[c])) {
                        return;
                    }
                    saved[c].push_back(trying[c]);
                    trying[c].clear();
                }
            });
        }
        std::this_thread::sleep_for(killAfter);
        const pid_t pid =
            m_servers.GetPid(victim == NBVictim::kIssueServer ? "issue-server" : "account-server");
        const bool killed = pid > 0 && kill(pid, SIGKILL) == 0;
        if (victim == NBVictim::kAccountServer) {
            // Saves go on without the account server for a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        stop = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_TRUE(killed) << "no live "
                            << (victim == NBVictim::kIssueServer ? "issue" : "account")
                            << " server to kill (pid " << pid << ")";
        for (int c = 0; c < kClients; ++c) {
            EXPECT_EQ(failures[c], "") << "client " << c << " could not log on";
            m_acknowledged.insert(saved[c].begin(), saved[c].end());
            if (!trying[c].empty()) {
                m_inFlight.insert(trying[c]);
            }
        }
        if (victim == NBVictim::kIssueServer) {
            m_servers.Restart();
            ASSERT_TRUE(m_servers.IsRunning()) << m_servers.Output();
            std::cerr << "the project was open " << m_servers.GetLoadAfterListening().count()
                      << " ms after the issue server listened\n";
            EXPECT_LT(m_servers.GetLoadAfterListening(), kProjectOpenAfterListeningBound);
        } else {
            // A logon in the gap fails and leaves the issue server knowing
            // its account server gone.
            CClient early;
            EXPECT_FALSE(
                early.ConnectAndLogOn(m_servers.GetIssueServerPort(), Login(0), Password(0)));
            ASSERT_TRUE(m_servers.RestartAccountServer());
        }
        const auto accepting = std::chrono::steady_clock::now();
        // The kill left the database open: the new start repaired it.
        const std::string startLog =
            victim == NBVictim::kIssueServer
                ? m_servers.Log()
                : ReadWholeFile(m_servers.Home().Path("log/KHStartup.log"));
        EXPECT_NE(startLog.find("Database file was successfully recovered."), std::string::npos)
            << startLog;
        if (victim == NBVictim::kAccountServer) {
            // Logged off only now, so that the issue server meets the new
            // account server at its next request, not the gap.
            for (std::unique_ptr<CClient>& client : clients) {
                if (!client->Failed()) {
                    client->LogOff();
                }
            }
            // A logon that finds the account server gone reconnects at once,
            // not at the issue server's next maintenance pass (25 s on).
            std::unique_ptr<CClient> again = LogOnAdmin();
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - accepting);
            std::cerr << "logons passed " << waited.count()
                      << " ms after the account server accepted again\n";
            ASSERT_FALSE(again->Failed()) << again->Failure();
            EXPECT_LT(waited, kLogonAfterAccountServerBound);
            EXPECT_TRUE(again->LogOff()) << again->Failure();
        }
    }

    // Every answered save once, in-flight ones at most once, every listed
    // issue readable with a number of its own, and a further save listed.
    void CheckProject(NBVictim victim, std::vector<int32_t>& ids) {
        std::unique_ptr<CClient> owner = LogOnAdmin();
        CClient& reader = *owner;
        ASSERT_FALSE(reader.Failed()) << reader.Failure();
        ASSERT_TRUE(reader.ListIssues(ids)) << reader.Failure();
        std::map<std::string, int> summaries;
        std::set<int32_t> numbers;
        for (int32_t id : ids) {
            SIssue issue;
            ASSERT_TRUE(reader.GetIssue(id, issue)) << "issue " << id << ": " << reader.Failure();
            ++summaries[issue.summary];
            EXPECT_TRUE(numbers.insert(issue.number).second)
                << "number " << issue.number << " twice";
        }
        for (const std::string& summary : m_acknowledged) {
            EXPECT_EQ(summaries[summary], 1) << summary;
        }
        for (const auto& [summary, count] : summaries) {
            EXPECT_TRUE(m_acknowledged.count(summary) == 1 || m_inFlight.count(summary) == 1 ||
                        m_further.count(summary) == 1)
                << "unknown issue " << summary;
            EXPECT_EQ(count, 1) << summary;
        }
        const std::string further = "further save " + std::to_string(m_further.size());
        ASSERT_TRUE(reader.AddIssue(further)) << reader.Failure();
        m_further.insert(further);
        m_acknowledged.insert(further);
        ASSERT_TRUE(reader.ListIssues(ids)) << reader.Failure();
        EXPECT_EQ(ids.size(), summaries.size() + 1);
        EXPECT_TRUE(reader.LogOff()) << reader.Failure();
        if (victim == NBVictim::kAccountServer) {
            // The accounts made before the kills are all there.
            for (int c = 0; c < kClients; ++c) {
                std::unique_ptr<CClient> user = LogOn(Login(c), Password(c));
                EXPECT_TRUE(!user->Failed() && user->LogOff())
                    << Login(c) << ": " << user->Failure();
            }
        }
    }

    void RunKillCycles(NBVictim victim, int cycles) {
        std::vector<int32_t> ids;
        for (int cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle) {
            SCOPED_TRACE("cycle " + std::to_string(cycle));
            KillDuringSaves(victim, cycle);
            if (!HasFatalFailure()) {
                CheckProject(victim, ids);
            }
        }
        if (HasFatalFailure()) {
            return;
        }
        // Stopped cleanly, the project's issue table holds the listed rows.
        ASSERT_EQ(m_servers.Stop(), 0);
        EXPECT_EQ(CountLiveRows(m_servers.Home().Path("NBServDb/NBDbs/Default/DEFECTS.NBT")),
                  static_cast<int32_t>(ids.size()));
    }

    uint32_t m_nSeed = 0;
    std::mt19937 m_random;
    NBRunHelperServers m_servers;
    std::set<std::string> m_acknowledged;
    std::set<std::string> m_inFlight;
    std::set<std::string> m_further;
};

}  // namespace nb_crash_restart_test

using namespace nb_crash_restart_test;

TEST_F(CrashRestartTest, AnIssueServerKilledDuringSavesOpensItsProjectAgainWithEveryAnsweredSave) {
    RunKillCycles(NBVictim::kIssueServer, kIssueServerCycles);
}

TEST_F(CrashRestartTest, AnAccountServerKilledDuringSavesOpensItsDatabaseAgainWithEveryAccount) {
    RunKillCycles(NBVictim::kAccountServer, kAccountServerCycles);
}
