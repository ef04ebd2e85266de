// One request of the account server's administration program as its
// connection sends it (CKHAdminComms::GetAboutText: connect, the connect
// message, the administrator's logon 2048, 121, disconnect), against the
// same four messages sent by hand on a CNBBackendServer to the same account
// server in the same run. The account server runs as its own program on an
// empty home (its Administrator without a password), over loopback with
// transaction encryption.

#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "bench/bench_ratio.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "platform/registry/key_store.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace {

// Each exchange leaves a loopback port in TIME_WAIT: a fixed count keeps a
// run well inside the ephemeral range. The baseline runs first, so that
// the ports it leaves behind weigh on the measured run, not on it.
constexpr int kExchanges = 500;

uint8_t StatusOf(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

class CBenchKeyholm {
public:
    CBenchKeyholm() : m_env(kNBRegistryMachineEnv, m_home.Path("registry")) {
        m_nPort = NBFreeLoopbackPort();
        if (!WriteLoopbackKeyholmSettings(m_home, m_nPort) || !m_process.Start(m_home.Root())) {
            return;
        }
        CKHAdminComms probe;
        probe.SetServerAddress("127.0.0.1");
        probe.SetPort(m_nPort);
        probe.SetUserName("Administrator");
        probe.HandleInitialization();
        CNBString about;
        for (int i = 0; i < 1200 && !m_bReady; ++i) {
            m_bReady = probe.GetAboutText(about);
            if (!m_bReady) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~CBenchKeyholm() {
        m_process.Signal(SIGTERM);
        m_process.Wait(std::chrono::seconds(90));
    }
    bool IsReady() const { return m_bReady; }
    int32_t GetPort() const { return m_nPort; }

private:
    NBTempFolder m_home;
    NBScopedEnv m_env;
    NBServerProcess m_process{KEYHOLM_SERVER_PROGRAM};
    int32_t m_nPort = 0;
    bool m_bReady = false;
};

CBenchKeyholm& Keyholm() {
    static CBenchKeyholm keyholm;
    return keyholm;
}

// The same exchange written out on one back end.
void BM_Baseline_AboutTextByHand(benchmark::State& state) {
    if (!Keyholm().IsReady()) {
        state.SkipWithError("the account server did not start");
        return;
    }
    CNBBackendServer backend(&GetKeyholmServerFactory());
    backend.Init(false);
    for (auto _ : state) {
        if (!backend.Connect("127.0.0.1", Keyholm().GetPort())) {
            state.SkipWithError("no connection");
            break;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(kKHAdminClientKind);
        std::unique_ptr<CNBRequest> answer;
        backend.TransactDefault(&connect, answer);
        CKHRequestAdminLogon logon;
        logon.m_strLoginName = "Administrator";
        backend.TransactDefault(&logon, answer);
        if (StatusOf(answer) != 0) {
            state.SkipWithError("logon refused");
            break;
        }
        backend.SetSessionId(answer->GetSessionId());
        CNBRequestGetAboutText about;
        backend.TransactDefault(&about, answer);
        if (StatusOf(answer) != 0) {
            state.SkipWithError("no about text");
            break;
        }
        backend.Disconnect();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_AboutTextByHand)->Iterations(kExchanges)->UseRealTime();

void BM_AdminCommsAboutText(benchmark::State& state) {
    if (!Keyholm().IsReady()) {
        state.SkipWithError("the account server did not start");
        return;
    }
    CKHAdminComms comms;
    comms.SetServerAddress("127.0.0.1");
    comms.SetPort(Keyholm().GetPort());
    comms.SetUserName("Administrator");
    comms.HandleInitialization();
    CNBString about;
    for (auto _ : state) {
        if (!comms.GetAboutText(about)) {
            state.SkipWithError(comms.GetLastErrorText().GetText());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdminCommsAboutText)->Iterations(kExchanges)->UseRealTime();

// The name the library gives a run of a fixed count.
std::string RunName(const char* benchmark) {
    return std::string(benchmark) + "/iterations:" + std::to_string(kExchanges) + "/real_time";
}

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("keyholm_admin_exchange_bench", "about_text_exchange",
               runs.RealSeconds(RunName("BM_AdminCommsAboutText")),
               runs.RealSeconds(RunName("BM_Baseline_AboutTextByHand")), "<=", 1.2);
    return 0;
}
