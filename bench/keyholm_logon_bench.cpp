// User logons through the account server, each against the machine's limit
// measured in the same run:
//  - a product server's user logon as the issue server makes it: a fresh
//    connection, the connect with the key exchange, the server logon (2092),
//    the user logon (2094) and the close, through CNBKeyholmConnection, with
//    1 and 8 clients at once;
//  - against a raw loopback connect, three round trips of the same byte
//    counts and a close.
// The account server runs as its own process on an empty NIMBRA_HOME with
// one local user and the failed-logon delay off. The LDAP half (a directory
// user's logon against bare binds) is not measured here.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "bench/wire_bench_support.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/socket.h"
#include "common/wire/socket_ind.h"
#include "platform/registry/key_store.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr char kBenchUser[] = "bench";
constexpr char kBenchPassword[] = "Harbour7";

int SendOnce(CNBRequest& request) {
    CNBKeyholmConnection connection;
    const CNBString password;
    std::unique_ptr<CNBRequest> answer;
    connection.HandleSendRequest(&request, &answer, {}, false, false, &password);
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 1000 + connection.GetLastStatus();
}

// The account server for the whole run, with its one user.
class CBenchKeyholm {
public:
    CBenchKeyholm() : m_env(kNBRegistryMachineEnv, m_home.Path("registry")) {
        m_nPort = NBFreeLoopbackPort();
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", std::to_string(m_nPort)},
            {"DiscoveryPort", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))},
            {"ServerListenAddress", "127.0.0.1"},
            {"FailedLogonDelayMs", "0"},
        };
        for (const auto& [name, value] : values) {
            store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                           CNBRegValue::Text(value));
        }
        m_link = std::make_unique<CNBLoopbackKeyholmLink>(m_nPort);
        SetKeyholmLink(m_link.get());
        if (!m_process.Start(m_home.Root())) {
            return;
        }
        for (int i = 0; i < 900 && !m_bReady; ++i) {
            CNBSocket probe;
            if (probe.Open("127.0.0.1", m_nPort)) {
                auto user = std::make_unique<CHVUser>();
                user->SetLoginName(kBenchUser);
                user->SetFirstName(kBenchUser);
                user->SetLastName("Bench");
                user->SetPassword(kBenchPassword);
                user->SetEnabled(true);
                CKHRequestSaveUser save;
                save.m_user.Own(std::move(user));
                save.m_bNewUser = true;
                m_bReady = SendOnce(save) == 0;
            }
            if (!m_bReady) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~CBenchKeyholm() {
        m_process.Signal(SIGTERM);
        m_process.Wait(std::chrono::seconds(90));
        SetKeyholmLink(nullptr);
    }
    bool IsReady() const { return m_bReady; }

private:
    NBTempFolder m_home;
    NBScopedEnv m_env;
    std::unique_ptr<CNBLoopbackKeyholmLink> m_link;
    NBServerProcess m_process{KEYHOLM_SERVER_PROGRAM};
    int32_t m_nPort = 0;
    bool m_bReady = false;
};

CBenchKeyholm& Keyholm() {
    static CBenchKeyholm keyholm;
    return keyholm;
}

// The bytes of one logon's three exchanges each way: the connect with its
// key-exchange value and the answer with the enciphered session key, the
// server logon, the user logon and their bare answers.
void LogonBytes(int64_t& requestBytes, int64_t& responseBytes) {
    CNBRequestConnect connect;
    connect.SetClientKind(kKHClientKindProductServer);
    connect.SetKeyExchangeValue(1);
    CNBRequestConnectResp connected(connect);
    connected.SetKeyExchangeValue(1);
    connected.GetWelcome().Assign("Welcome to Keyholm");
    // Only the block's size counts here.
    static_cast<void>(MakeRandomKey(connected.GetEnclosedBlock(), kCipherSessionKeyBits));
    CKHRequestServerLogon serverLogon;
    CKHRequestServerLogonResp serverAnswer(serverLogon);
    CKHRequestUserLogon userLogon;
    userLogon.m_strLoginName = kBenchUser;
    userLogon.m_strPassword = kBenchPassword;
    CKHRequestUserLogonResp userAnswer(userLogon);
    requestBytes = NBFrameBytes(connect) + NBFrameBytes(serverLogon) + NBFrameBytes(userLogon);
    responseBytes = NBFrameBytes(connected) + NBFrameBytes(serverAnswer) + NBFrameBytes(userAnswer);
}

void BM_KeyholmUserLogon(benchmark::State& state) {
    if (!Keyholm().IsReady()) {
        state.SkipWithError("the account server did not start");
        return;
    }
    for (auto _ : state) {
        CKHRequestUserLogon logon;
        logon.m_strLoginName = kBenchUser;
        logon.m_strPassword = kBenchPassword;
        if (SendOnce(logon) != 0) {
            state.SkipWithError("logon refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyholmUserLogon)->Threads(1)->Threads(8)->UseRealTime();

// Started on the first (single-thread) run, from the main thread, which
// outlives it.
CNBTestRawServer& RawServer() {
    static CNBTestRawServer raw;
    static const bool started = [] {
        int64_t requestBytes = 0;
        int64_t responseBytes = 0;
        LogonBytes(requestBytes, responseBytes);
        return raw.Start(requestBytes / 3, static_cast<int32_t>(responseBytes / 3));
    }();
    static_cast<void>(started);
    return raw;
}

void BM_Baseline_RawConnectThreeRoundTripsClose(benchmark::State& state) {
    int64_t requestBytes = 0;
    int64_t responseBytes = 0;
    LogonBytes(requestBytes, responseBytes);
    requestBytes /= 3;
    responseBytes /= 3;
    CNBTestRawServer& raw = RawServer();
    std::vector<uint8_t> out(static_cast<size_t>(requestBytes));
    std::vector<uint8_t> in(static_cast<size_t>(responseBytes));
    for (auto _ : state) {
        CNBSocket client;
        if (!client.Open("127.0.0.1", raw.GetPort())) {
            state.SkipWithError("no raw server");
            break;
        }
        for (int round = 0; round < 3; ++round) {
            client.Send(out.data(), static_cast<int32_t>(requestBytes), 0);
            client.Receive(in.data(), static_cast<int32_t>(responseBytes), MSG_WAITALL, 10);
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_out"] = static_cast<double>(requestBytes * 3);
    state.counters["bytes_in"] = static_cast<double>(responseBytes * 3);
}
BENCHMARK(BM_Baseline_RawConnectThreeRoundTripsClose)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
