// The issue server's connection handling and log, each against the
// machine's limit measured in the same run:
//  - connection-test round trips (type -8739) through a running issue
//    server with 1, 8 and 64 clients, against the same bytes echoed by a raw
//    loopback TCP server;
//  - logon-free round trips answered by the connection thread's dispatcher
//    (handshake 3 and about text 121 before any logon) with 1 and 64
//    clients, against a raw echo of the same byte counts;
//  - connect + connect request + disconnect, against a raw connect and close;
//  - the server's memory and thread count with 1000 idle connections, against
//    none (counters);
//  - entries written to the start-up log, against a bare open-append-close
//    and against an append with fsync.
// The server runs as its own process on an empty NIMBRA_HOME, without an
// account server (it listens all the same).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/lists/server_check_messages.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/error_logging.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace {

const CNBMessageFactory& BenchFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterConnectionMessages(made);
        made.RegisterResponse<CNBRequestTestingResp>(kMsgTypeTesting);
        made.RegisterResponse<CNBRequestResponse>(kMsgTypeHandshake);
        return made;
    }();
    return factory;
}

int32_t BenchFreePort() {
    CNBSocket probe;
    return probe.Create(0, SOCK_STREAM, 0, "127.0.0.1") ? probe.GetLocalPort() : 0;
}

// The issue server for the whole run.
class CBenchServer {
public:
    CBenchServer() {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        m_nPort = BenchFreePort();
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::string port = std::to_string(m_nPort);
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", port},
            {"RebootServerPort", port},
            {"ServerListenAddress", "127.0.0.1"},
            {"MaxConnections", "4000"},
            {"KeyholmPort", "1"},
            {"RebootKeyholmPort", "1"},
            {"KeyholmAddress", "127.0.0.1"},
            {"RebootKeyholmAddress", "127.0.0.1"},
        };
        for (const auto& [name, value] : values) {
            store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer), name,
                           CNBRegValue::Text(value));
        }
        m_nPid = fork();
        if (m_nPid == 0) {
            setenv("NIMBRA_HOME", m_home.Root().c_str(), 1);
            unsetenv("NIMBRA_REGISTRY_MACHINE");
            execl(NIMBRA_SERVER_PROGRAM, NIMBRA_SERVER_PROGRAM, nullptr);
            _exit(127);
        }
        for (int i = 0; i < 600; ++i) {
            CNBSocket probe;
            if (probe.Open("127.0.0.1", m_nPort)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~CBenchServer() {
        kill(m_nPid, SIGTERM);
        waitpid(m_nPid, nullptr, 0);
    }
    int32_t GetPort() const { return m_nPort; }
    pid_t GetPid() const { return m_nPid; }

private:
    NBTempFolder m_home;
    int32_t m_nPort = 0;
    pid_t m_nPid = -1;
};

CBenchServer& Server() {
    static CBenchServer server;
    return server;
}

// One raw server for each pair of byte counts.
CNBTestRawServer& RawServer(int64_t requestBytes, int32_t responseBytes) {
    static std::mutex mutex;
    static std::map<std::pair<int64_t, int32_t>, std::unique_ptr<CNBTestRawServer>> servers;
    std::lock_guard<std::mutex> guard(mutex);
    auto& raw = servers[{requestBytes, responseBytes}];
    if (!raw) {
        raw = std::make_unique<CNBTestRawServer>();
        raw->Start(requestBytes, responseBytes);
    }
    return *raw;
}

// Connects as a Windows client, then sends the request of kType and reads
// its answer once per iteration. answerBytes: the last answer's size.
template <class Request>
void RunServerRoundTrips(benchmark::State& state, int64_t* answerBytes = nullptr) {
    CNBSocket client(&BenchFactory());
    if (!client.Open("127.0.0.1", Server().GetPort())) {
        state.SkipWithError("no server");
        return;
    }
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    connect.Validate();
    std::unique_ptr<CNBRequest> answer;
    client.SendRequest(&connect);
    client.ReceiveRequest(answer, 10, false);
    for (auto _ : state) {
        Request request;
        request.Validate();
        if (!client.SendRequest(&request) || !client.ReceiveRequest(answer, 10, false)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    if (answerBytes != nullptr && answer) {
        *answerBytes = NBFrameBytes(*answer);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same byte counts through a raw loopback echo.
void RunRawEcho(benchmark::State& state, int64_t requestBytes, int32_t responseBytes) {
    CNBTestRawServer& raw = RawServer(requestBytes, responseBytes);
    CNBSocket client;
    if (!client.Open("127.0.0.1", raw.GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(requestBytes));
    std::vector<uint8_t> in(static_cast<size_t>(responseBytes));
    for (auto _ : state) {
        client.Send(out.data(), requestBytes, 0);
        client.Receive(in.data(), responseBytes, MSG_WAITALL, 10);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TestingRoundTrip(benchmark::State& state) {
    RunServerRoundTrips<CNBRequestTesting>(state);
}
BENCHMARK(BM_TestingRoundTrip)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();

void BM_Baseline_RawEchoRoundTrip(benchmark::State& state) {
    CNBRequestTesting request;
    CNBRequestTestingResp response(request);
    RunRawEcho(state, NBFrameBytes(request), static_cast<int32_t>(NBFrameBytes(response)));
}
BENCHMARK(BM_Baseline_RawEchoRoundTrip)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();

// A request the thread answers itself before any logon.
template <int16_t kType>
void BM_LogonFreeRoundTrip(benchmark::State& state) {
    int64_t bytes = 0;
    RunServerRoundTrips<CNBRequestWithoutMembers<kType>>(state, &bytes);
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LogonFreeRoundTrip<kMsgTypeHandshake>)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK(BM_LogonFreeRoundTrip<kMsgTypeGetAboutText>)->Threads(1)->Threads(64)->UseRealTime();

// The same byte counts echoed raw: the request, and the thread's refusal
// (status 17 and its text) or the about text's answer.
template <int16_t kType>
void BM_Baseline_RawLogonFreeRoundTrip(benchmark::State& state) {
    CNBRequestWithoutMembers<kType> request;
    std::unique_ptr<CNBRequestResponse> response;
    if constexpr (kType == kMsgTypeGetAboutText) {
        auto about = std::make_unique<CNBRequestGetAboutTextResp>(request);
        about->GetAboutText() = "Client not logged in.";
        response = std::move(about);
    } else {
        response = std::make_unique<CNBRequestResponse>(request);
        response->SetMessageText("Your session has been dropped by an administrator.");
    }
    response->SetStatus(17);
    const int32_t responseBytes = static_cast<int32_t>(NBFrameBytes(*response));
    RunRawEcho(state, NBFrameBytes(request), responseBytes);
    state.counters["answer_bytes"] = static_cast<double>(responseBytes);
}
BENCHMARK(BM_Baseline_RawLogonFreeRoundTrip<kMsgTypeHandshake>)
    ->Threads(1)
    ->Threads(64)
    ->UseRealTime();
BENCHMARK(BM_Baseline_RawLogonFreeRoundTrip<kMsgTypeGetAboutText>)
    ->Threads(1)
    ->Threads(64)
    ->UseRealTime();

void BM_ConnectRequestDisconnect(benchmark::State& state) {
    for (auto _ : state) {
        CNBSocket client(&BenchFactory());
        if (!client.Open("127.0.0.1", Server().GetPort())) {
            state.SkipWithError("no server");
            break;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(1);
        connect.Validate();
        std::unique_ptr<CNBRequest> answer;
        client.SendRequest(&connect);
        client.ReceiveRequest(answer, 10, false);
        CNBRequestDisconnect disconnect;
        disconnect.Validate();
        client.SendRequest(&disconnect);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConnectRequestDisconnect)->UseRealTime();

void BM_Baseline_RawConnectClose(benchmark::State& state) {
    CNBTestRawServer& raw = RawServer(1, 1);
    for (auto _ : state) {
        CNBSocket client;
        client.Open("127.0.0.1", raw.GetPort());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_RawConnectClose)->UseRealTime();

// VmRSS in kB and the thread count of a process.
void ReadProcessStatus(pid_t pid, double& rssKb, double& threads) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            rssKb = std::stod(line.substr(6));
        } else if (line.rfind("Threads:", 0) == 0) {
            threads = std::stod(line.substr(8));
        }
    }
}

void BM_IdleConnectionsMemory(benchmark::State& state) {
    const int64_t count = state.range(0);
    double rss = 0;
    double threads = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CNBSocket>> clients;
        for (int64_t i = 0; i < count; ++i) {
            auto client = std::make_unique<CNBSocket>(&BenchFactory());
            if (client->Open("127.0.0.1", Server().GetPort())) {
                clients.push_back(std::move(client));
            }
        }
        // Every connection has its thread once the count settles.
        for (int i = 0; i < 100; ++i) {
            ReadProcessStatus(Server().GetPid(), rss, threads);
            if (threads >= static_cast<double>(count)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ReadProcessStatus(Server().GetPid(), rss, threads);
    }
    state.counters["rss_MB"] = rss / 1024.0;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_IdleConnectionsMemory)->Arg(0)->Arg(1000)->Iterations(1)->UseRealTime();

void BM_StartupLogEntry(benchmark::State& state) {
    NBTempFolder folder;
    CErrorLogging log("Startup.log", "Startup.old");
    log.SetLogFolder(folder.Root());
    log.InitStartupLog(true);
    for (auto _ : state) {
        log.LogMessage(5, "A benchmark entry of the start-up log.", 0, nullptr, nullptr, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartupLogEntry);

void AppendRecord(const std::string& path, bool sync) {
    static const std::string record = "01/02/03 04:05:06 <Info>     A benchmark entry.\n";
    const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (write(handle, record.data(), record.size()) < 0) {
        return;
    }
    if (sync) {
        fsync(handle);
    }
    close(handle);
}

// Arg 0: open, append, close; arg 1: the same with fsync.
void BM_Baseline_Append(benchmark::State& state) {
    NBTempFolder folder;
    const std::string path = folder.Path("plain.log");
    const bool sync = state.range(0) != 0;
    state.SetLabel(sync ? "fsync" : "close");
    for (auto _ : state) {
        AppendRecord(path, sync);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_Append)->Arg(0)->Arg(1);

}  // namespace

// Goals: each kind of round trip at least 85% of the raw echo's rate, at
// every client count.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const auto rate = [&](const std::string& run, int clients) {
        return runs.Counter(run + "/real_time/threads:" + std::to_string(clients),
                            "items_per_second");
    };
    for (const int clients : {1, 8, 64}) {
        const std::string name = "testing_" + std::to_string(clients) + "_of_raw";
        runs.Ratio("server_connection_bench", name.c_str(), rate("BM_TestingRoundTrip", clients),
                   rate("BM_Baseline_RawEchoRoundTrip", clients), ">=", 0.85);
    }
    for (const auto& [kind, type] :
         {std::pair<const char*, const char*>{"handshake", "kMsgTypeHandshake"},
          {"about_text", "kMsgTypeGetAboutText"}}) {
        for (const int clients : {1, 64}) {
            const std::string name = std::string(kind) + "_" + std::to_string(clients) + "_of_raw";
            runs.Ratio(
                "server_connection_bench", name.c_str(),
                rate(std::string("BM_LogonFreeRoundTrip<") + type + ">", clients),
                rate(std::string("BM_Baseline_RawLogonFreeRoundTrip<") + type + ">", clients),
                ">=", 0.85);
        }
    }
    return 0;
}
