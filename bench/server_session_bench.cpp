// A product-server peer's issue list (request 266, every issue the user may
// see) over loopback, answered by a real server session on a loaded project
// of 1,000 and 10,000 issues, from 1 and 8 clients. The server is a forked
// copy of this process holding the loaded caches; each connection gets its
// own logged-on CNBServerSession, so the clients share the cache's read lock.
// Baseline in the same run: a raw TCP ping-pong of the same frame sizes (the
// 266 request, its answer for that project) against CNBTestRawServer.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "bench/server_bench_support.h"
#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "common/wire/socket_ind.h"
#include "messages/message_registry.h"
#include "messages/peer/peer_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/server_session.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int32_t kWait = 30;
constexpr const char kPassword[] = "bench";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "server_session_bench: %s\n", what);
    std::abort();
}

// A default project with issues added to its cache, and the forked server
// that answers its peers.
class CPeerProject {
public:
    explicit CPeerProject(int32_t issues) {
        const std::string root = NBMakeBenchRoot("peer_bench");
        m_strRoot = root;
        const std::string dir = root + "/P/";
        CUser& admin = NBLoadBenchProject(m_db.m_cache, dir, "padmin",
                                          "{6F1C2B7A-0D54-4E0B-9C55-5A3E2B1D0C02}");
        admin.SetPassword(kPassword);
        NBAddBenchIssues(m_db.m_cache, issues, admin);
        SetProcessServerDB(&m_db);
        NBBenchServerDB* db = &m_db;
        if (!m_server.Start([db](CNBSocket& connection) { Serve(connection, db); })) {
            Fail("the peer server did not start");
        }
        SetProcessServerDB(nullptr);
    }
    ~CPeerProject() {
        m_server.Stop();
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }
    int32_t GetPort() const { return m_server.GetPort(); }

private:
    // In the forked child: connect, then everything to the connection's session.
    static void Serve(CNBSocket& connection, NBBenchServerDB* db) {
        SetProcessServerDB(db);
        connection.SetMessageFactory(&NBServerBenchFactory());
        CNBServerSession session;
        session.SetSessionID((1 << 16) | 7);
        session.SetServerDB(db);
        session.SetClientAddress("127.0.0.1");
        for (;;) {
            std::unique_ptr<CNBRequest> message;
            if (!connection.ReceiveRequest(message, kWait, true) || message == nullptr ||
                message->GetType() == kMsgTypeDisconnect) {
                return;
            }
            std::unique_ptr<CNBRequestResponse> answer;
            if (message->GetType() == kMsgTypeConnect) {
                answer = std::make_unique<CNBRequestConnectResp>(*message);
                answer->CopyHeaderFrom(*message);
                answer->Validate();
            } else {
                answer = session.HandleRequest(*message);
            }
            if (!connection.SendRequest(answer.get())) {
                return;
            }
        }
    }

    std::string m_strRoot;
    NBBenchServerDB m_db;
    CNBForkedServer m_server;
};

CPeerProject& Project(int32_t issues) {
    // Built on the main thread before the benchmarks run (see main).
    static std::map<int32_t, std::unique_ptr<CPeerProject>> projects;
    auto& slot = projects[issues];
    if (!slot) {
        slot = std::make_unique<CPeerProject>(issues);
    }
    return *slot;
}

std::unique_ptr<CNBSocket> LoggedOnPeer(int32_t port) {
    auto socket = std::make_unique<CNBSocket>(&NBServerBenchFactory());
    CNBRequestConnect connect;
    connect.SetClientKind(16);
    connect.SetSequence(1);
    connect.Validate();
    std::unique_ptr<CNBRequest> answer;
    if (!socket->Open("127.0.0.1", port) || !socket->SendRequest(&connect) ||
        !socket->ReceiveRequest(answer, kWait, true)) {
        return nullptr;
    }
    CNBRequestServerLogon logon;
    logon.SetSequence(2);
    logon.m_nProjectId = 1;
    logon.m_strUserName = "padmin";
    logon.m_strPassword = kPassword;
    logon.Validate();
    if (!socket->SendRequest(&logon) || !socket->ReceiveRequest(answer, kWait, true)) {
        return nullptr;
    }
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr && response->GetStatus() == 0 ? std::move(socket) : nullptr;
}

void ListRequest(CNBRequestServerFetchDefectListByFilterID& request, int32_t sequence) {
    request.SetSequence(sequence);
    request.m_strUserName = "padmin";
    request.m_nFilterId = -1;
    request.Validate();
}

// The frame sizes of one 266 exchange on the project, measured once.
struct SFrames {
    int64_t request = 0;
    int32_t response = 0;
    size_t rows = 0;
};

SFrames& Frames(int32_t issues) {
    static std::map<int32_t, SFrames> frames;
    SFrames& f = frames[issues];
    if (f.request == 0) {
        std::unique_ptr<CNBSocket> peer = LoggedOnPeer(Project(issues).GetPort());
        CNBRequestServerFetchDefectListByFilterID request;
        ListRequest(request, 3);
        std::unique_ptr<CNBRequest> answer;
        if (peer == nullptr || !peer->SendRequest(&request) ||
            !peer->ReceiveRequest(answer, kWait, true)) {
            Fail("the peer list was not answered");
        }
        auto* list = dynamic_cast<CNBRequestServerFetchDefectListByFilterIDResp*>(answer.get());
        f.rows = list != nullptr && list->m_rows ? list->m_rows->GetCount() : 0;
        f.request = NBFrameBytes(request);
        f.response = static_cast<int32_t>(NBFrameBytes(*answer));
    }
    return f;
}

void BM_Peer266(benchmark::State& state) {
    const auto issues = static_cast<int32_t>(state.range(0));
    const SFrames& frames = Frames(issues);
    std::unique_ptr<CNBSocket> peer = LoggedOnPeer(Project(issues).GetPort());
    if (peer == nullptr) {
        state.SkipWithError("no peer logon");
        return;
    }
    int32_t sequence = 10;
    std::unique_ptr<CNBRequest> answer;
    for (auto _ : state) {
        CNBRequestServerFetchDefectListByFilterID request;
        ListRequest(request, ++sequence);
        if (!peer->SendRequest(&request) || !peer->ReceiveRequest(answer, kWait, true)) {
            state.SkipWithError(peer->GetErrorText().GetText());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = static_cast<double>(frames.rows);
    state.counters["response_bytes"] = static_cast<double>(frames.response);
}
BENCHMARK(BM_Peer266)->Arg(1000)->Arg(10000)->Threads(1)->Threads(8)->UseRealTime();

void BM_Baseline_RawPingPong266(benchmark::State& state) {
    const SFrames& frames = Frames(static_cast<int32_t>(state.range(0)));
    static std::map<int64_t, std::unique_ptr<CNBTestRawServer>> servers;
    auto& raw = servers[state.range(0)];
    if (!raw) {
        raw = std::make_unique<CNBTestRawServer>();
        if (!raw->Start(frames.request, frames.response)) {
            Fail("the raw server did not start");
        }
    }
    CNBSocket client;
    if (!client.Open("127.0.0.1", raw->GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(frames.request));
    std::vector<uint8_t> in(static_cast<size_t>(frames.response));
    for (auto _ : state) {
        client.Send(out.data(), frames.request, 0);
        client.Receive(in.data(), frames.response, MSG_WAITALL, kWait);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["response_bytes"] = static_cast<double>(frames.response);
}
BENCHMARK(BM_Baseline_RawPingPong266)->Arg(1000)->Arg(10000)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The servers are forked from the main thread, which outlives them.
    for (int32_t issues : {1000, 10000}) {
        Frames(issues);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
