// The desktop client's document on both servers as make run starts them
// (the run helper, a temporary home, the default project with 300 users),
// each beside its floor in the same run:
// - BM_LogonAnswerRead: the logon answer's bytes read through the client's
//   factory; BM_LogonAnswerReadAndOpen: the same read and the document
//   opening the project from it. Goal: within 1.2x of the read alone (the
//   document moves what it keeps).
// - BM_HandshakeThroughDocument: a handshake on the document's road
//   (CHVDoc::SendRequest) to the issue server; BM_Baseline_RawPingPong: a raw
//   TCP ping-pong of the same frame sizes against CNBTestRawServer. Goal: 80 %
//   of the raw rate. BM_HandshakeThroughBackend shows the back end's share.
// Has its own main: the servers fork from the main thread before the
// benchmarks run.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_handshakes.h"
#include "client/shell/db_doc.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "tests/server/record_road_client.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

using nb_record_road_client::CClient;
using nb_record_road_client::NBExchangeBytes;

namespace {

constexpr int kSeededUsers = 300;
constexpr int32_t kWait = 60;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "client_document_bench: %s\n", what.c_str());
    std::abort();
}

// What main sets up before the benchmarks run.
struct SRun {
    NBRunHelperServers servers;
    NBTempFolder prefs;
    std::vector<uint8_t> logonAnswer;
    NBExchangeBytes handshakeFrames;
    std::unique_ptr<CNBTestRawServer> raw;
    std::unique_ptr<CNBHeadlessClient> client;
};
SRun* g_pRun = nullptr;

// The logon answer as the client's back end received it, written again.
std::vector<uint8_t> CaptureLogonAnswer(int32_t port, const std::string& password) {
    CNBBackendServer backend(&GetClientMessageFactory());
    backend.Init(true);
    std::unique_ptr<CNBRequest> answer;
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    CNBRequestLogon logon;
    logon.m_nProjectId = 1;
    logon.m_strUserName = "Administrator";
    logon.m_strPassword = password.c_str();
    if (!backend.Connect("127.0.0.1", port) || !backend.TransactDefault(&connect, answer) ||
        !backend.TransactDefault(&logon, answer) || answer == nullptr) {
        CNBString text;
        backend.GetStatusText(text);
        Fail(std::string("logon: ") + text.GetText());
    }
    std::unique_ptr<CNBReqBuffer> buffer;
    answer->GetReqBuffer(&buffer);
    CNBRequestLogoff logoff;
    backend.TransactDefault(&logoff, answer);
    if (buffer == nullptr) {
        Fail("the logon answer could not be written");
    }
    return std::vector<uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

void SetUp(SRun& run) {
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    const int32_t port = run.servers.GetIssueServerPort();
    CClient admin;
    if (!admin.ConnectAndLogOn(port, "Administrator", run.servers.GetAdminPassword())) {
        Fail(admin.Failure());
    }
    for (int u = 0; u < kSeededUsers; ++u) {
        if (!admin.AddUserLikeMe("user" + std::to_string(u), "pass" + std::to_string(u))) {
            Fail(admin.Failure());
        }
    }
    admin.LogOff();
    run.logonAnswer = CaptureLogonAnswer(port, run.servers.GetAdminPassword());

    CNBRequestHandshake handshake;
    handshake.SetSessionId(1);
    CNBRequestResponse answer(handshake);
    run.handshakeFrames = {NBFrameBytes(handshake), NBFrameBytes(answer)};
    run.raw = std::make_unique<CNBTestRawServer>();
    if (!run.raw->Start(run.handshakeFrames.request,
                        static_cast<int32_t>(run.handshakeFrames.response))) {
        Fail("no raw server");
    }
}

std::unique_ptr<CNBRequest> ReadLogonAnswer() {
    CNBReqBuffer buffer;
    buffer.LoadReceived(g_pRun->logonAnswer.data(),
                        static_cast<int32_t>(g_pRun->logonAnswer.size()));
    return CreateClientMessage(buffer);
}

void BM_LogonAnswerRead(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CNBRequest> answer = ReadLogonAnswer();
        benchmark::DoNotOptimize(answer.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_pRun->logonAnswer.size()));
}
BENCHMARK(BM_LogonAnswerRead);

void BM_LogonAnswerReadAndOpen(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CNBRequest> answer = ReadLogonAnswer();
        auto* logon = dynamic_cast<CNBRequestLogonResp*>(answer.get());
        // No application: the document opens without a frame or windows.
        CDBDoc document;
        if (logon == nullptr || !document.OpenDocument(1, *logon, nullptr)) {
            state.SkipWithError("the logon answer did not open the project");
            return;
        }
        benchmark::DoNotOptimize(document.GetLookup());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_pRun->logonAnswer.size()));
}
BENCHMARK(BM_LogonAnswerReadAndOpen);

// The client, logged on at the first use (after the opening benchmarks, whose
// documents must not meet an application).
CNBHeadlessClient& Client() {
    if (g_pRun->client == nullptr) {
        g_pRun->client = std::make_unique<CNBHeadlessClient>(g_pRun->prefs.Root());
        if (!g_pRun->client->ConnectAndLogOn(g_pRun->servers.GetIssueServerPort(), "Administrator",
                                             g_pRun->servers.GetAdminPassword())) {
            Fail(g_pRun->client->Failure());
        }
    }
    return *g_pRun->client;
}

void BM_HandshakeThroughDocument(benchmark::State& state) {
    CDBDoc& document = *Client().GetDBDoc();
    NBBenchHandshakes(state,
                      [&](CNBRequestHandshake& handshake, std::unique_ptr<CNBRequest>& response) {
                          return document.SendRequest(&handshake, response);
                      });
}
BENCHMARK(BM_HandshakeThroughDocument)->UseRealTime();

void BM_HandshakeThroughBackend(benchmark::State& state) {
    NBBenchBackendHandshakes(state, Client().GetBackend());
}
BENCHMARK(BM_HandshakeThroughBackend)->UseRealTime();

void BM_Baseline_RawPingPong(benchmark::State& state) {
    CNBSocket socket;
    if (!socket.Open("127.0.0.1", g_pRun->raw->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    const NBExchangeBytes& frames = g_pRun->handshakeFrames;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(frames.request, frames.response)));
    for (auto _ : state) {
        socket.Send(bytes.data(), static_cast<int32_t>(frames.request), 0);
        socket.Receive(bytes.data(), static_cast<int32_t>(frames.response), MSG_WAITALL, kWait);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_RawPingPong)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The servers are forked from the main thread, which outlives them.
    SRun run;
    SetUp(run);
    g_pRun = &run;
    std::printf("logon answer: %zu bytes; handshake frames %lld/%lld bytes\n",
                run.logonAnswer.size(), static_cast<long long>(run.handshakeFrames.request),
                static_cast<long long>(run.handshakeFrames.response));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run.client.reset();
    return 0;
}
