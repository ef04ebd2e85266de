// The record road of a Windows client, each against its floor in the same run:
// - BM_IssueList (7) and BM_IssueSave (8 in add mode, 9, 17) through both
//   servers as make run starts them (the run helper, a temporary home), one
//   logged-on user a client, at 1 and 64 clients (saves also at 8 and 16);
//   baselines BM_Baseline_RawListPingPong and BM_Baseline_RawSavePingPong:
//   raw TCP ping-pongs of the same frame sizes (one for the list, three for a
//   save) against CNBTestRawServer, from as many clients. Save goals: 64
//   clients at least 8x the one-client rate, one client at least a quarter
//   of its raw ping-pong. Each save row counts the issue server's syncs
//   (fsync, fdatasync) per save ("syncs/save", through a counting library
//   preloaded into the servers; at most 0.25 at 64 clients is the goal).
// The list of 100,000 issues is issue_list_answer_bench's.
// Has its own main: the servers fork from the main thread before the
// benchmarks run.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/io_counts.h"
#include "bench/raw_ping_pong.h"
#include "common/wire/socket.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/wire_test_server.h"

using namespace nb_record_road_client;

namespace {

constexpr int kMaxClients = 64;
constexpr int kSeededIssues = 200;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "record_road_bench: %s\n", what.c_str());
    std::abort();
}

std::string Login(int client) {
    return "bench" + std::to_string(client);
}
std::string Password(int client) {
    return "pass" + std::to_string(client);
}

// What main sets up before the benchmarks run.
struct SRun {
    // The servers' counts, which they write through the preloaded library.
    SNBIoCounts* serverIo = nullptr;
    NBRunHelperServers servers;
    std::vector<NBExchangeBytes> listFrames;
    std::vector<NBExchangeBytes> saveFrames;
    std::unique_ptr<CNBTestRawServer> rawList;
    std::vector<std::unique_ptr<CNBTestRawServer>> rawSave;
    int32_t listedIssues = 0;
};
SRun* g_pRun = nullptr;

void SetUpServers(SRun& run) {
    const std::string counts = "/tmp/record_road_bench_io." + std::to_string(::getpid());
    run.serverIo = NBMapIoCounts(counts.c_str());
    if (run.serverIo == nullptr) {
        Fail("no count file " + counts);
    }
    // The servers inherit both; what starts later does not.
    ::setenv("NIMBRA_IO_COUNT_FILE", counts.c_str(), 1);
    ::setenv("LD_PRELOAD", NIMBRA_IO_PRELOAD, 1);
    run.servers.Start();
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("NIMBRA_IO_COUNT_FILE");
    ::unlink(counts.c_str());
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    CClient admin;
    if (!admin.ConnectAndLogOn(run.servers.GetIssueServerPort(), "Administrator",
                               run.servers.GetAdminPassword())) {
        Fail(admin.Failure());
    }
    for (int c = 0; c < kMaxClients; ++c) {
        if (!admin.AddUserLikeMe(Login(c), Password(c))) {
            Fail(admin.Failure());
        }
    }
    for (int i = 0; i < kSeededIssues; ++i) {
        if (!admin.AddIssue("Seeded issue " + std::to_string(i))) {
            Fail(admin.Failure());
        }
    }
    admin.RecordExchanges();
    std::vector<int32_t> ids;
    admin.ListIssues(ids);
    run.listFrames = admin.TakeExchanges();
    run.listedIssues = static_cast<int32_t>(ids.size());
    admin.AddIssue("Measured issue");
    run.saveFrames = admin.TakeExchanges();
    if (run.listFrames.size() != 1 || run.saveFrames.size() != 3 || !admin.LogOff()) {
        Fail("the frames were not measured: " + admin.Failure());
    }
    run.rawList = std::make_unique<CNBTestRawServer>();
    if (!run.rawList->Start(run.listFrames[0].request,
                            static_cast<int32_t>(run.listFrames[0].response))) {
        Fail("no raw server");
    }
    for (const NBExchangeBytes& frame : run.saveFrames) {
        run.rawSave.push_back(std::make_unique<CNBTestRawServer>());
        if (!run.rawSave.back()->Start(frame.request, static_cast<int32_t>(frame.response))) {
            Fail("no raw server");
        }
    }
}

// Each thread logs on as a user of its own, and off when done (a user may
// be logged on once at a time); ended runs between the two, once every
// client's loop is over (the library's barrier).
template <class Step, class Ended>
void RunClient(benchmark::State& state, Step step, Ended ended) {
    CClient client;
    if (!client.ConnectAndLogOn(g_pRun->servers.GetIssueServerPort(),
                                Login(static_cast<int>(state.thread_index())),
                                Password(static_cast<int>(state.thread_index())))) {
        state.SkipWithError(client.Failure().c_str());
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        if (!step(client, n++)) {
            state.SkipWithError(client.Failure().c_str());
            break;
        }
    }
    ended();
    client.LogOff();
    state.SetItemsProcessed(state.iterations());
}

template <class Step>
void RunClient(benchmark::State& state, Step step) {
    RunClient(state, step, [] {});
}

void BM_IssueList(benchmark::State& state) {
    std::vector<int32_t> ids;
    RunClient(state, [&](CClient& client, int64_t) { return client.ListIssues(ids); });
    // Per client, not summed over the threads.
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(ids.size()), benchmark::Counter::kAvgThreads);
    state.counters["answer_bytes"] = benchmark::Counter(
        static_cast<double>(g_pRun->listFrames[0].response), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_IssueList)->Threads(1)->Threads(kMaxClients)->UseRealTime();

void BM_Baseline_RawListPingPong(benchmark::State& state) {
    NBRunRawPingPongs(state, {g_pRun->rawList.get()}, g_pRun->listFrames);
}
BENCHMARK(BM_Baseline_RawListPingPong)->Threads(1)->Threads(kMaxClients)->UseRealTime();

// The servers' syncs when the first save of a row began: every client has
// logged on by then.
std::atomic<int64_t> g_nSyncsAtFirstSave{-1};

void BM_IssueSave(benchmark::State& state) {
    const std::string prefix = "Saved by " + std::to_string(state.thread_index()) + " #";
    std::atomic<int64_t>& syncs = g_pRun->serverIo->m_nSyncs;
    RunClient(
        state,
        [&](CClient& client, int64_t n) {
            if (n == 0) {
                int64_t unset = -1;
                g_nSyncsAtFirstSave.compare_exchange_strong(unset, syncs.load());
            }
            return client.AddIssue(prefix + std::to_string(n));
        },
        [&] {
            // The first thread reports for the row, before any client logs off.
            if (state.thread_index() == 0) {
                const double saves = static_cast<double>(state.iterations()) * state.threads();
                state.counters["syncs/save"] =
                    static_cast<double>(syncs.load() - g_nSyncsAtFirstSave.exchange(-1)) / saves;
            }
        });
}
BENCHMARK(BM_IssueSave)->Threads(1)->Threads(8)->Threads(16)->Threads(kMaxClients)->UseRealTime();

void BM_Baseline_RawSavePingPong(benchmark::State& state) {
    std::vector<const CNBTestRawServer*> servers;
    for (const auto& raw : g_pRun->rawSave) {
        servers.push_back(raw.get());
    }
    NBRunRawPingPongs(state, servers, g_pRun->saveFrames);
}
BENCHMARK(BM_Baseline_RawSavePingPong)
    ->Threads(1)
    ->Threads(8)
    ->Threads(16)
    ->Threads(kMaxClients)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The servers are forked from the main thread, which outlives them.
    SRun run;
    SetUpServers(run);
    g_pRun = &run;
    std::printf("issue list: %d rows; save frames %lld/%lld, %lld/%lld, %lld/%lld bytes\n",
                run.listedIssues, static_cast<long long>(run.saveFrames[0].request),
                static_cast<long long>(run.saveFrames[0].response),
                static_cast<long long>(run.saveFrames[1].request),
                static_cast<long long>(run.saveFrames[1].response),
                static_cast<long long>(run.saveFrames[2].request),
                static_cast<long long>(run.saveFrames[2].response));
    CNBRunsKept runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    g_pRun = nullptr;
    const auto saves = [&](const char* run, int clients) {
        return runs.Counter(std::string(run) + "/real_time/threads:" + std::to_string(clients),
                            "items_per_second");
    };
    runs.Ratio("record_road_bench", "saves_64_clients_of_1", saves("BM_IssueSave", 64),
               saves("BM_IssueSave", 1), ">=", 8);
    runs.Ratio("record_road_bench", "syncs_per_save_at_64_clients",
               runs.Counter("BM_IssueSave/real_time/threads:64", "syncs/save"), "<=", 0.25);
    runs.Ratio("record_road_bench", "save_1_client_of_raw", saves("BM_IssueSave", 1),
               saves("BM_Baseline_RawSavePingPong", 1), ">=", 0.25);
    return 0;
}
