// The account server as its users run it: a process of its own on an empty
// NIMBRA_HOME, reached over loopback through the issue server's
// account-server connection (connect with the key exchange, server logon,
// one request), probed for discovery and stopped by SIGTERM.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_process_test {

// Upper limits, not delays: WaitForLog returns as soon as its text appears, so a quick start costs
// little. kStopBound also limits the wait for a second instance to give up.
constexpr auto kStartBound = std::chrono::seconds(90);
constexpr auto kStopBound = std::chrono::seconds(90);
// Searched for as a substring of the start-up log, so whatever precedes it on the line does not
// matter, but the wording must match the server's exactly or the start wait runs to its bound.
constexpr char kInitializedLine[] = "Keyholm initialized. Accepting connection requests.";

// Gives a test its own home folder, two ports and the settings for them, but leaves starting the
// server to the test body. The settings must be stored before that start. The helpers then reach
// the server over loopback, most of them through Exchange, and read its log from the same home.
class KeyholmProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nPort = NBFreeLoopbackPort();
        // TCP and UDP ports are numbered separately, so a port that is free for one may be taken
        // for the other; the discovery port is therefore looked up for datagrams.
        m_nDiscoveryPort = NBFreeLoopbackPort(SOCK_DGRAM);
        ASSERT_NE(m_nPort, 0);
        ASSERT_NE(m_nDiscoveryPort, 0);
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        // Port numbers are stored as text like the rest. The listen address matches the loopback
        // address the helpers use, and the zero delay is what lets the run of refused logons
        // further down finish quickly.
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", std::to_string(m_nPort)},
            {"DiscoveryPort", std::to_string(m_nDiscoveryPort)},
            {"ServerListenAddress", "127.0.0.1"},
            {"FailedLogonDelayMs", "0"},
        };
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
        // The link is registered as a raw pointer while m_link keeps ownership. Exchange names no
        // host or port, so it depends on this registration.
        m_link = std::make_unique<CNBLoopbackKeyholmLink>(m_nPort);
        SetKeyholmLink(m_link.get());
    }
    // Runs before the fixture's members are destroyed, so the registered pointer is cleared while
    // the link still exists.
    void TearDown() override { SetKeyholmLink(nullptr); }

    std::string Log() const { return ReadWholeFile(m_home.Path("log/KHStartup.log")); }
    // Rereads the whole log about every 50 ms. Text that is already there matches at once, so this
    // cannot wait for a second occurrence of a line. A bound of zero returns false without reading
    // the log.
    bool WaitForLog(const std::string& text, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // One exchange on a connection of its own: connect, logon with the
    // empty connection password, the request. The answer's status, or the
    // connection's when there was no answer.
    int Exchange(CNBRequest& request, std::unique_ptr<CNBRequest>* answer = nullptr) {
        CNBKeyholmConnection connection;
        const CNBString password;
        std::unique_ptr<CNBRequest> local;
        // A caller that passes no answer still needs somewhere to hold the reply; local keeps it
        // alive until the status has been read.
        std::unique_ptr<CNBRequest>& target = answer != nullptr ? *answer : local;
        connection.HandleSendRequest(&request, &target, {}, false, false, &password);
        // The cast yields null both for a missing answer and for one that is not a response, and
        // both fall through to the connection's status.
        if (auto* response = dynamic_cast<CNBRequestResponse*>(target.get())) {
            return response->GetStatus();
        }
        // The offset keeps the two sources apart: a connection status of 4 comes back as 1004 and
        // cannot pass for the server's own 4.
        return 1000 + connection.GetLastStatus();
    }

    int Logon(const char* login, const char* password) {
        CKHRequestUserLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        return Exchange(logon);
    }

    // Returns 0 only if the reply also carries the saved user. A success without one becomes 2000,
    // so callers that expect 0 or 86 fail visibly. With any other status the reply's type is not
    // examined.
    int SaveNewUser(const char* login, const char* password, bool active, bool mustChange) {
        auto user = std::make_unique<CHVUser>();
        user->SetLoginName(login);
        user->SetFirstName(login);
        user->SetLastName("Tester");
        user->SetPassword(password);
        user->SetEnabled(active);
        user->SetMustChangePassword(mustChange);
        CKHRequestSaveUser save;
        // The request takes over the user here; the local pointer is empty afterwards.
        save.m_user.Own(std::move(user));
        save.m_bNewUser = true;
        std::unique_ptr<CNBRequest> answer;
        const int status = Exchange(save, &answer);
        auto* saved = dynamic_cast<CKHRequestSaveUserResp*>(answer.get());
        if (status == 0 && (saved == nullptr || !saved->m_user)) {
            return 2000;
        }
        return status;
    }

    // The discovery answer to one datagram ("" when none came).
    std::string Probe() {
        const int handle = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(m_nDiscoveryPort));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        std::string answer;
        // Datagrams can be lost, so each attempt sends again. Twenty attempts of up to 500 ms give
        // about ten seconds before the empty result.
        for (int attempt = 0; attempt < 20 && answer.empty(); ++attempt) {
            sendto(handle, "gREQ", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            // Waiting with a limit first keeps recv from blocking forever when nothing arrives.
            pollfd watched{handle, POLLIN, 0};
            if (poll(&watched, 1, 500) > 0) {
                char bytes[64];
                const ssize_t n = recv(handle, bytes, sizeof bytes, 0);
                // A failed recv returns -1, which is turned into length 0; the answer stays empty
                // and the loop tries again.
                answer.assign(bytes, n > 0 ? static_cast<size_t>(n) : 0);
            }
        }
        close(handle);
        return answer;
    }

    // Members are destroyed in reverse order, so the link and the environment setting go before
    // the folder that the setting points into.
    NBTempFolder m_home;
    std::optional<NBScopedEnv> m_env;
    std::unique_ptr<CNBLoopbackKeyholmLink> m_link;
    int32_t m_nPort = 0;
    int32_t m_nDiscoveryPort = 0;
};

}  // namespace nb_keyholm_process_test

using namespace nb_keyholm_process_test;

// One server serves all the blocks, and later ones build on earlier ones: the time stamp is taken
// before the users are saved, and the logons use those users. Moving a block can change the
// statuses expected after it.
TEST_F(KeyholmProcessTest, ServesAProductServerAndItsUsersThenStopsOnSigterm) {
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    ASSERT_TRUE(server.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine, kStartBound)) << Log();
    EXPECT_NE(Log().find("The built-in Administrator has no password"), std::string::npos);

    {
        SCOPED_TRACE("server logon: a wrong connection password, then the right one");
        CNBKeyholmConnection connection;
        const CNBString wrong("not-the-password");
        EXPECT_FALSE(connection.HandleSendRequestToServer("127.0.0.1", m_nPort, &wrong));
        EXPECT_EQ(connection.GetLastStatus(), 4);
        EXPECT_EQ(std::string(connection.GetLastErrorText().GetText()),
                  "The specified connection password is incorrect.");
        const CNBString right;
        EXPECT_TRUE(connection.HandleSendRequestToServer("127.0.0.1", m_nPort, &right));
    }
    {
        SCOPED_TRACE("registration and the update time stamp");
        // A product server that has not announced itself is told to register. After the startup
        // request the same question must come back with the flag cleared.
        CKHRequestGetUpdateTimeStamp before;
        before.m_nProductKind = kKHProductKindIssueServer;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_EQ(Exchange(before, &answer), 0);
        auto* stamp = dynamic_cast<CKHRequestGetUpdateTimeStampResp*>(answer.get());
        ASSERT_NE(stamp, nullptr);
        EXPECT_TRUE(stamp->m_bRegisterAgain);

        CKHRequestProductServerStartup startup;
        startup.m_nProductKind = kKHProductKindIssueServer;
        startup.m_nProductVersion = kKHIssueServerVersion;
        EXPECT_EQ(Exchange(startup), 0);
        CKHRequestGetUpdateTimeStamp after;
        after.m_nProductKind = kKHProductKindIssueServer;
        ASSERT_EQ(Exchange(after, &answer), 0);
        // The earlier pointer belonged to the previous answer, so it has to be taken again from
        // the new one.
        stamp = dynamic_cast<CKHRequestGetUpdateTimeStampResp*>(answer.get());
        ASSERT_NE(stamp, nullptr);
        EXPECT_FALSE(stamp->m_bRegisterAgain);
    }
    CHVDateTime beforeSaves;
    {
        // Taken after registration and before the first save, so it can serve as the lower limit
        // for the changes-only request below.
        CKHRequestGetUpdateTimeStamp ask;
        ask.m_nProductKind = kKHProductKindIssueServer;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_EQ(Exchange(ask, &answer), 0);
        beforeSaves = static_cast<CKHRequestGetUpdateTimeStampResp&>(*answer).m_updateTimeStamp;
    }
    {
        SCOPED_TRACE("users saved through 2088, then read through 2089 and 2090");
        EXPECT_EQ(SaveNewUser("alee", "Harbour7", true, false), 0);
        EXPECT_EQ(SaveNewUser("bidle", "Harbour7", false, false), 0);
        EXPECT_EQ(SaveNewUser("cnew", "Harbour7", true, true), 0);
        // Differs from the first login name only in case and is refused with 86, so login names
        // are unique regardless of case.
        EXPECT_EQ(SaveNewUser("ALEE", "Other9", true, false), 86);

        CKHRequestGetUserList named;
        named.m_loginNames.InsertItem(-1, 0, "alee");
        named.m_loginNames.InsertItem(-1, 0, "bidle");
        std::unique_ptr<CNBRequest> answer;
        ASSERT_EQ(Exchange(named, &answer), 0);
        auto* list = dynamic_cast<CKHRequestGetUserListResp*>(answer.get());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->m_users);
        // Two names were asked for but only alee returns, because bidle was saved disabled.
        // GetUserAt counts from 1.
        ASSERT_EQ(list->m_users->GetCount(), 1);
        // Product servers get the real password.
        EXPECT_STREQ(list->m_users->GetUserAt(1)->GetPassword().GetText(), "Harbour7");

        CKHRequestUpdateProductServer changes;
        changes.m_bChangesOnly = true;
        changes.m_lastUpdateTimeStamp = beforeSaves;
        ASSERT_EQ(Exchange(changes, &answer), 0);
        auto* changed = dynamic_cast<CKHRequestUpdateProductServerResp*>(answer.get());
        ASSERT_NE(changed, nullptr);
        ASSERT_TRUE(changed->m_users);
        // The three saved since; the built-in user may count as changed too.
        for (const char* name : {"alee", "bidle", "cnew"}) {
            // Unlike the list by name, the changes include the disabled bidle.
            EXPECT_NE(changed->m_users->FindUserByLoginName(name), nullptr) << name;
        }
    }
    {
        SCOPED_TRACE("user logons through 2094 and a logoff through 2095");
        // The password was saved as Harbour7, so this logon also shows that case is ignored when
        // passwords are compared.
        EXPECT_EQ(Logon("alee", "harbour7"), 0);
        // Refusals in a row are answered at once (the delay is off here).
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Logon("alee", "wrong"), 4);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(Logon("nobody", "x"), 3);
        // The password is right here and for cnew below, so the refusals come from the user's
        // flags: 108 for a disabled user, 148 for one who must change the password first.
        EXPECT_EQ(Logon("bidle", "Harbour7"), 108);
        EXPECT_EQ(Logon("cnew", "Harbour7"), 148);
        CKHRequestUserLogoff logoff;
        logoff.m_strLoginName = "alee";
        logoff.m_strClientAddress = "10.1.2.3";
        EXPECT_EQ(Exchange(logoff), 0);
    }
    {
        SCOPED_TRACE("the built-in Administrator without a password");
        EXPECT_EQ(Logon("Administrator", ""), 4);
        CKHRequestNBAdminLogon local;
        local.m_strLoginName = "Administrator";
        local.m_strClientAddress = "127.0.0.1";
        EXPECT_EQ(Exchange(local), 0);
        // Both administrator requests travel over loopback, so the different outcome comes from
        // the client address stated in the request, not from the socket's peer.
        CKHRequestNBAdminLogon remote;
        remote.m_strLoginName = "Administrator";
        remote.m_strClientAddress = "192.0.2.7";
        EXPECT_EQ(Exchange(remote), 4);
    }
    {
        SCOPED_TRACE("a batch update of 250 users reports its progress");
        CKHRequestBatchUserUpdateForDBConversion batch;
        for (int i = 0; i < 250; ++i) {
            auto user = std::make_unique<CHVUser>();
            const std::string name = "batch" + std::to_string(i);
            user->SetLoginName(name.c_str());
            user->SetFirstName(name.c_str());
            user->SetLastName("Batch");
            user->SetPassword("Harbour7");
            // The list stores the pointer as a plain value, so release() gives up ownership;
            // otherwise the user would be freed at the end of each pass while still listed.
            batch.m_users.AppendItem(reinterpret_cast<ListValue>(user.release()));
        }
        std::vector<std::string> progress;
        CNBKeyholmConnection connection;
        const CNBString password;
        std::unique_ptr<CNBRequest> answer;
        // Sent directly because Exchange passes an empty progress callback. Messages without text
        // are skipped.
        connection.HandleSendRequest(
            &batch, &answer,
            [&](CNBRequest* message) {
                if (const CNBString* text = message->GetMessage()) {
                    progress.push_back(text->GetText());
                }
            },
            false, false, &password);
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->GetStatus(), 0) << response->GetMessageText().GetText();
        // The figures fit one report per 100 users: 100 of 250 is 40%, 200 of 250 is 80%. The
        // remaining 50 bring no message of their own.
        EXPECT_EQ(progress,
                  (std::vector<std::string>{"Keyholm user batch update - 40% complete.",
                                            "Keyholm user batch update - 80% complete."}));
        // The highest index lies in that last partial group, so this logon shows that it was saved
        // too.
        EXPECT_EQ(Logon("batch249", "Harbour7"), 0);
    }
    // The discovery answer is the TCP port in decimal digits, so port 40123 would arrive as the
    // text 40123.
    EXPECT_EQ(Probe(), std::to_string(m_nPort));
    {
        SCOPED_TRACE("a second instance on the same home");
        NBServerProcess second(KEYHOLM_SERVER_PROGRAM);
        ASSERT_TRUE(second.Start(m_home.Root()));
        // The second process must end by itself with code 1. Its message is looked for after the
        // wait, in the log both instances share through the home folder.
        EXPECT_EQ(second.Wait(kStopBound), 1);
        EXPECT_NE(Log().find("Keyholm is already running.  An attempt to start a second instance "
                             "of the server was discarded."),
                  std::string::npos);
    }
    CKHRequestProductServerShutdown shutdown;
    shutdown.m_nProductKind = kKHProductKindIssueServer;
    // Announces that the product server is leaving and does not stop the account server, which
    // ends on the signal below. It needs an answer, so it must come before the signal; it also
    // shows that the first instance still serves.
    EXPECT_EQ(Exchange(shutdown), 0);
    server.Signal(SIGTERM);
    // The closing log lines are checked only after the process has ended, because the last one may
    // not be written until then.
    EXPECT_EQ(server.Wait(kStopBound), 0);
    EXPECT_NE(Log().find("Keyholm is shutting down."), std::string::npos) << Log();
    EXPECT_NE(Log().find("Keyholm was shut down."), std::string::npos) << Log();
}
