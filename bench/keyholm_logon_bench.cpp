// User logons through the account server, each against the machine's limit
// measured in the same run:
//  - a product server's user logon as the issue server makes it: a fresh
//    connection, the connect with the key exchange, the server logon (2092),
//    the user logon (2094) and the close, through CNBKeyholmConnection, with
//    1 and 8 clients at once;
//  - against a raw loopback connect, three round trips of the same byte
//    counts and a close;
//  - a directory user's logon (2094) answered by a product-server session
//    in this process, its password checked by the user's LDAP server, a
//    slapd of the benchmark's own;
//  - against a bare libldap connect, simple bind as that user and unbind
//    on the same slapd.
// The account server of the first two runs as its own process on an empty
// NIMBRA_HOME with one local user and the failed-logon delay off. The LDAP
// pair runs in process: a running account server gets its LDAP servers only
// through the administration session.
#include <benchmark/benchmark.h>
#include <ldap.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/app/kh_server_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/ldap/ldap_settings.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/socket.h"
#include "common/wire/socket_ind.h"
#include "platform/registry/key_store.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/server_process.h"
#include "tests/support/slapd_fixture.h"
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
        WriteLoopbackKeyholmSettings(m_home, m_nPort);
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

constexpr char kDirectoryPeople[] = R"ldif(dn: uid=svc,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Service
sn: Account
uid: svc
userPassword: svc pw

dn: uid=alee,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Ann Lee
sn: Lee
uid: alee
mail: ann@nimbra.test
userPassword: ann pw
)ldif";
constexpr char kDirectoryUserDN[] = "uid=alee,ou=people,dc=nimbra,dc=test";
constexpr char kDirectoryPassword[] = "ann pw";

// The slapd, an account cache whose one LDAP server it is, and a user
// linked to its entry, for the whole run.
class CBenchDirectory {
public:
    CBenchDirectory() : m_cache(m_host) {
        if (!m_slapd.Start(kDirectoryPeople)) {
            m_strError = "slapd: " + m_slapd.Error();
            return;
        }
        if (!m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true)) {
            m_strError = "the account database could not be made";
            return;
        }
        CKHLDAPSettings settings;
        settings.m_strCACertFile.Assign(m_slapd.CACertFile().c_str());
        settings.m_nTimeoutSeconds = 5;
        SetLDAPSettings(settings);
        auto server = std::make_unique<CHVLDAPServer>();
        server->SetName("Bench");
        server->SetHost("127.0.0.1");
        server->SetPort(static_cast<int16_t>(m_slapd.Port()));
        server->SetBase(NBSlapdFixture::kPeopleDN);
        server->SetUserName("svc");
        server->SetUserDN("uid=svc,ou=people,dc=nimbra,dc=test");
        server->SetPassword("svc pw");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        // Directory users only where the options allow them.
        CKHDbOptions options;
        if (!m_cache.ReadKHDbOptions(options)) {
            m_strError = "the account options could not be read";
            return;
        }
        options.SetLDAPSupportMode(kKHLDAPSupportBoth);
        if (m_cache.SaveKHDbOptions(options) != 0) {
            m_strError = "the account options were not saved";
            return;
        }
        CHVLDAPServerList list;
        list.AddItem(server.release());
        if (m_cache.SaveLDAPServerList(list) != 0) {
            m_strError = "the LDAP server was not saved";
            return;
        }
        CHVUser user;
        user.SetLoginName("alee");
        user.SetFirstName("Ann");
        user.SetLastName("Lee");
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetLdapServerId(m_cache.GetLDAPServers().GetServerAt(1)->GetRecordID());
        int32_t id = -1;
        m_bReady = m_cache.SaveUser(&user, &id) == 0;
        if (!m_bReady) {
            m_strError = "the directory user was not saved";
        }
    }
    ~CBenchDirectory() {
        m_cache.GetDatabase().Close();
        SetLDAPSettings(CKHLDAPSettings());
    }
    bool IsReady() const { return m_bReady; }
    const std::string& GetError() const { return m_strError; }
    CKeyholmDbCache& GetCache() { return m_cache; }
    int GetPort() const { return m_slapd.Port(); }

private:
    NBSlapdFixture m_slapd;
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDbCache m_cache;
    bool m_bReady = false;
    std::string m_strError;
};

CBenchDirectory& Directory() {
    static CBenchDirectory directory;
    return directory;
}

void BM_KeyholmDirectoryUserLogon(benchmark::State& state) {
    CBenchDirectory& directory = Directory();
    if (!directory.IsReady()) {
        state.SkipWithError(directory.GetError().c_str());
        return;
    }
    CKHConnectedProductList products;
    CKHServerSession session(products);
    session.SetKHDbCache(&directory.GetCache());
    session.SetClientAddress("127.0.0.1");
    session.SetFailedLogonDelay(nullptr);
    for (auto _ : state) {
        CKHRequestUserLogon logon;
        logon.m_strLoginName = "alee";
        logon.m_strPassword = kDirectoryPassword;
        if (session.HandleRequest(logon)->GetStatus() != 0) {
            state.SkipWithError("logon refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyholmDirectoryUserLogon)->UseRealTime();

void BM_Baseline_BareLdapBind(benchmark::State& state) {
    CBenchDirectory& directory = Directory();
    if (!directory.IsReady()) {
        state.SkipWithError(directory.GetError().c_str());
        return;
    }
    const std::string uri = "ldap://127.0.0.1:" + std::to_string(directory.GetPort());
    for (auto _ : state) {
        LDAP* ldap = nullptr;
        if (ldap_initialize(&ldap, uri.c_str()) != LDAP_SUCCESS) {
            state.SkipWithError("no connection");
            break;
        }
        const int version = LDAP_VERSION3;
        ldap_set_option(ldap, LDAP_OPT_PROTOCOL_VERSION, &version);
        berval password{static_cast<ber_len_t>(sizeof kDirectoryPassword - 1),
                        const_cast<char*>(kDirectoryPassword)};
        const int bound = ldap_sasl_bind_s(ldap, kDirectoryUserDN, LDAP_SASL_SIMPLE, &password,
                                           nullptr, nullptr, nullptr);
        ldap_unbind_ext_s(ldap, nullptr, nullptr);
        if (bound != LDAP_SUCCESS) {
            state.SkipWithError("bind refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_BareLdapBind)->UseRealTime();

}  // namespace
