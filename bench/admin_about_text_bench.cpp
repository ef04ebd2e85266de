// The about text (121) without a session through the issue server as make
// run starts it, at 1 and 64 clients from one address, against its floor in
// the same run: BM_Baseline_RawAboutTextPingPong, a raw loopback ping-pong
// of the same request and answer byte counts against CNBTestRawServer, from
// as many clients. Goals: 75 % of raw at one client, 50 % at 64.
// Every request writes a refusal line unless the peer log limiter holds it
// back; after the run the servers are stopped and the MSGLOG rows those
// requests left are counted against the limiter's bound.
// Has its own main: the servers fork from the main thread before the
// benchmarks run.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/server_bench_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "tests/server/message_log_reader.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int32_t kWait = 30;
constexpr int16_t kAdminProgramKind = 4;
constexpr char kAboutLine[] = "An attempt to obtain server version information from [127.0.0.1]";
constexpr char kHeldLine[] = " similar entries from [127.0.0.1] were not written.";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_about_text_bench: %s\n", what.c_str());
    std::abort();
}

// What main sets up before the benchmarks run.
struct SRun {
    NBRunHelperServers servers;
    std::unique_ptr<CNBTestRawServer> raw;
    int64_t requestBytes = 0;
    int64_t answerBytes = 0;
    std::atomic<int64_t> requests{0};
};
SRun* g_pRun = nullptr;

// A connection as the administration program, not logged on.
bool OpenWithoutSession(CNBSocket& client) {
    if (!client.Open("127.0.0.1", g_pRun->servers.GetIssueServerPort())) {
        return false;
    }
    CNBRequestConnect connect;
    connect.SetClientKind(kAdminProgramKind);
    connect.SetSessionId(-1);
    connect.Validate();
    std::unique_ptr<CNBRequest> answer;
    return client.SendRequest(&connect) && client.ReceiveRequest(answer, kWait, false);
}

// One about text; false unless it is the refusal it always was.
bool AskAboutText(CNBSocket& client, std::unique_ptr<CNBRequest>& answer) {
    CNBRequestGetAboutText about;
    about.SetSessionId(-1);
    about.Validate();
    if (!client.SendRequest(&about) || !client.ReceiveRequest(answer, kWait, false)) {
        return false;
    }
    auto* text = dynamic_cast<CNBRequestGetAboutTextResp*>(answer.get());
    return text != nullptr && text->GetStatus() == 17;
}

void SetUp(SRun& run) {
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    g_pRun = &run;
    CNBSocket client(&NBServerBenchFactory());
    std::unique_ptr<CNBRequest> answer;
    if (!OpenWithoutSession(client) || !AskAboutText(client, answer)) {
        Fail("no about-text refusal");
    }
    CNBRequestGetAboutText about;
    about.SetSessionId(-1);
    run.requestBytes = NBFrameBytes(about);
    run.answerBytes = NBFrameBytes(*answer);
    run.requests.fetch_add(1);
    run.raw = std::make_unique<CNBTestRawServer>();
    if (!run.raw->Start(run.requestBytes, static_cast<int32_t>(run.answerBytes))) {
        Fail("no raw server");
    }
}

void BM_AboutTextWithoutSession(benchmark::State& state) {
    CNBSocket client(&NBServerBenchFactory());
    if (!OpenWithoutSession(client)) {
        state.SkipWithError("no connection");
        return;
    }
    std::unique_ptr<CNBRequest> answer;
    for (auto _ : state) {
        if (!AskAboutText(client, answer)) {
            state.SkipWithError("about text not refused");
            break;
        }
    }
    g_pRun->requests.fetch_add(static_cast<int64_t>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AboutTextWithoutSession)->Threads(1)->Threads(64)->UseRealTime();

void BM_Baseline_RawAboutTextPingPong(benchmark::State& state) {
    CNBSocket client;
    if (!client.Open("127.0.0.1", g_pRun->raw->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(g_pRun->requestBytes));
    std::vector<uint8_t> in(static_cast<size_t>(g_pRun->answerBytes));
    for (auto _ : state) {
        client.Send(out.data(), g_pRun->requestBytes, 0);
        client.Receive(in.data(), static_cast<int32_t>(g_pRun->answerBytes), MSG_WAITALL, kWait);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_RawAboutTextPingPong)->Threads(1)->Threads(64)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The servers are forked from the main thread, which outlives them.
    SRun run;
    const auto start = std::chrono::steady_clock::now();
    SetUp(run);
    std::printf("about text: request %lld bytes, answer %lld bytes\n",
                static_cast<long long>(run.requestBytes), static_cast<long long>(run.answerBytes));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    run.servers.Stop();
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
    // The address's first line, then one a minute, each after a held count.
    const long long bound = 1 + 2 * static_cast<long long>(std::ceil(minutes));
    const std::vector<std::string> rows = NBReadMessageLog(run.servers.Home().Path("NBServDb"));
    const long long written = static_cast<long long>(NBCountRowsWith(rows, kAboutLine) +
                                                     NBCountRowsWith(rows, kHeldLine));
    std::printf(
        "MSGLOG: %lld rows for %lld about-text refusals from 127.0.0.1 over %.1f min "
        "(limiter's bound %lld)\n",
        written, static_cast<long long>(run.requests.load()), minutes, bound);
    g_pRun = nullptr;
    return written <= bound ? 0 : 1;
}
