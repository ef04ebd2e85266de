// The administration program's user list (2065) of 100,000 users from the
// account server run as its own program, over loopback with transaction
// encryption, against a plain loopback socket sending and receiving the same
// byte counts in the same run. The users are written into the program's
// native database in this process before it starts, under the identity its
// settings give it.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "bench/bench_ratio.h"
#include "common/registry/program_keys.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "platform/registry/key_store.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int32_t kUserCount = 100000;
constexpr char kServerUUID[] = "{71111111-2222-4333-8444-555555555555}";

uint8_t StatusOf(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

// The account server on a home whose database holds the users, and one
// administrator logged on for the whole run.
class CBenchAdminKeyholm {
public:
    CBenchAdminKeyholm()
        : m_env(kNBRegistryMachineEnv, m_home.Path("registry")),
          m_client(&GetKeyholmServerFactory()) {
        m_nPort = NBFreeLoopbackPort();
        if (!WriteLoopbackKeyholmSettings(m_home, m_nPort,
                                          {{"ServerID", kServerUUID}, {"ServerRefID", "1"}}) ||
            !WriteUsers() || !m_process.Start(m_home.Root())) {
            return;
        }
        for (int i = 0; i < 1200 && !m_bReady; ++i) {
            m_bReady = Connect();
            if (!m_bReady) {
                m_client.Disconnect();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~CBenchAdminKeyholm() {
        m_client.Disconnect();
        m_process.Signal(SIGTERM);
        m_process.Wait(std::chrono::seconds(90));
    }
    bool IsReady() const { return m_bReady; }
    std::unique_ptr<CNBRequest> Send(CNBRequest& request) {
        request.SetSessionId(m_client.GetSessionId());
        std::unique_ptr<CNBRequest> answer;
        m_client.TransactDefault(&request, answer);
        return answer;
    }

private:
    bool WriteUsers() {
        NBKHTestDbHost host(kServerUUID);
        CKeyholmDbCache cache(host);
        if (!cache.Initialize(kConnectionTypeNative, m_home.Root().c_str(), false)) {
            return false;
        }
        bool ok = true;
        for (int32_t i = 0; i < kUserCount && ok; ++i) {
            CHVUser user;
            const std::string login = "user" + std::to_string(i);
            user.SetLoginName(login.c_str());
            user.SetFirstName("First");
            user.SetLastName(login.c_str());
            user.SetPassword("Harbour7");
            user.SetEnabled(true);
            ok = cache.GetDatabase().SaveUserRecord(&user, true) > 0;
        }
        cache.GetDatabase().Close();
        return ok;
    }
    bool Connect() {
        if (!m_client.Init(true) || !m_client.Connect("127.0.0.1", m_nPort)) {
            return false;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(22);
        connect.SetSessionId(-1);
        if (StatusOf(Send(connect)) != 0) {
            return false;
        }
        CKHRequestAdminLogon logon;
        logon.m_strLoginName = "Administrator";
        std::unique_ptr<CNBRequest> answer = Send(logon);
        if (StatusOf(answer) != 0) {
            return false;
        }
        m_client.SetSessionId(answer->GetSessionId());
        return true;
    }

    NBTempFolder m_home;
    NBScopedEnv m_env;
    NBServerProcess m_process{KEYHOLM_SERVER_PROGRAM};
    CNBBackendServer m_client;
    int32_t m_nPort = 0;
    bool m_bReady = false;
};

CBenchAdminKeyholm& Keyholm() {
    static CBenchAdminKeyholm keyholm;
    return keyholm;
}

// The byte counts of one list exchange, from a real answer.
struct SListBytes {
    int64_t request = 0;
    int64_t response = 0;
    int32_t users = 0;
};

const SListBytes& ListBytes() {
    static const SListBytes bytes = [] {
        SListBytes counted;
        CKHRequestAdminUserList list;
        std::unique_ptr<CNBRequest> answer = Keyholm().Send(list);
        auto* response = dynamic_cast<CKHRequestAdminUserListResp*>(answer.get());
        if (response == nullptr || response->GetStatus() != 0 ||
            response->m_object.GetOwned() == nullptr) {
            return counted;
        }
        counted.users = response->m_object.GetOwned()->GetCount();
        counted.request = NBFrameBytes(list);
        counted.response = NBFrameBytes(*response);
        return counted;
    }();
    return bytes;
}

void BM_KeyholmAdminUserList(benchmark::State& state) {
    if (!Keyholm().IsReady() || ListBytes().users < kUserCount) {
        state.SkipWithError("the account server did not start with its users");
        return;
    }
    for (auto _ : state) {
        CKHRequestAdminUserList list;
        std::unique_ptr<CNBRequest> answer = Keyholm().Send(list);
        if (StatusOf(answer) != 0) {
            state.SkipWithError("the list was refused");
            break;
        }
    }
    state.counters["users"] = ListBytes().users;
    state.counters["bytes_in"] = static_cast<double>(ListBytes().response);
}
BENCHMARK(BM_KeyholmAdminUserList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_RawRoundTripOfTheListBytes(benchmark::State& state) {
    const SListBytes& bytes = ListBytes();
    static CNBTestRawServer raw;
    static const bool started =
        bytes.response > 0 && raw.Start(bytes.request, static_cast<int32_t>(bytes.response));
    CNBSocket client;
    if (!started || !client.Open("127.0.0.1", raw.GetPort())) {
        state.SkipWithError("no raw server");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(bytes.request));
    std::vector<uint8_t> in(static_cast<size_t>(bytes.response));
    for (auto _ : state) {
        client.Send(out.data(), static_cast<int32_t>(bytes.request), 0);
        client.Receive(in.data(), static_cast<int32_t>(bytes.response), MSG_WAITALL, 10);
    }
    state.counters["bytes_in"] = static_cast<double>(bytes.response);
}
BENCHMARK(BM_Baseline_RawRoundTripOfTheListBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Goal: the list within three times a raw round trip of its bytes.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("keyholm_admin_bench", "user_list_of_raw_round_trip",
               runs.RealSeconds("BM_KeyholmAdminUserList/real_time"),
               runs.RealSeconds("BM_Baseline_RawRoundTripOfTheListBytes/real_time"), "<=", 3);
    return 0;
}
