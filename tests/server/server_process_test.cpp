// The issue server as its users run it: a process of its own on an empty
// NIMBRA_HOME, announced to a fake account server, stopped by SIGTERM.

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/keyholm_test_server.h"
#include "common/crypto/scramble.h"
#include "common/registry/program_keys.h"
#include "common/wire/message_factory.h"
#include "platform/registry/key_store.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_server_process_test {

constexpr auto kStartBound = std::chrono::seconds(90);
constexpr auto kStopBound = std::chrono::seconds(90);
constexpr char kInitializedLine[] =
    "Nimbra Pro server initialized. Accepting connection requests. [7.0.3 (Linux)]";

// The issue server's process.
class CServerProcess : public NBServerProcess {
public:
    explicit CServerProcess(std::string program = NIMBRA_SERVER_PROGRAM)
        : NBServerProcess(std::move(program)) {}
};

class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nPort = m_port.GetPort();
        ASSERT_NE(m_nPort, 0);
    }
    void TearDown() override { m_fake.Stop(); }

    void StartFake() {
        NBFakeKeyholmOptions options;
        options.m_strRecordFile = m_home.Path("keyholm.record");
        ASSERT_TRUE(m_fake.Start(options));
    }
    void Settings(int32_t keyholmPort) {
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::string port = std::to_string(m_nPort);
        const std::string keyholm = std::to_string(keyholmPort);
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", port},
            {"RebootServerPort", port},
            {"ServerListenAddress", "127.0.0.1"},
            {"KeyholmAddress", "127.0.0.1"},
            {"RebootKeyholmAddress", "127.0.0.1"},
            {"KeyholmPort", keyholm},
            {"RebootKeyholmPort", keyholm},
            {"DefaultProjectName", "Default"},
        };
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer), name,
                                       CNBRegValue::Text(value)));
        }
    }
    std::string Setting(const char* name) {
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        CNBRegValue value;
        return store.GetValue(GetProgramKeyPath(NBProgram::kIssueServer), name, value)
                   ? value.m_strData
                   : "";
    }
    std::string Log() const { return ReadWholeFile(m_home.Path("log/Startup.log")); }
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

    // A start again moves the last run's log aside to Startup.old first
    // (bounded): until then Startup.log is still the last run's.
    void WaitForLastRunsLog() {
        for (int i = 0;
             i < 900 && ReadWholeFile(m_home.Path("log/Startup.old")).find(kInitializedLine) ==
                            std::string::npos;
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    bool WaitForRecord(const std::string& line, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> record = m_fake.ReadRecord();
            if (std::find(record.begin(), record.end(), line) != record.end()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Asks for the status lines (SIGUSR1) until they show the text.
    bool WaitForStatus(pid_t server, const std::string& text) {
        for (int i = 0; i < 90; ++i) {
            kill(server, SIGUSR1);
            if (WaitForLog(text, std::chrono::seconds(1))) {
                return true;
            }
        }
        return false;
    }

    NBTempFolder m_home;
    std::optional<NBScopedEnv> m_env;
    CNBFakeKeyholm m_fake;
    // The issue server's port, held across its restarts.
    NBLoopbackPortHold m_port;
    int32_t m_nPort = 0;
};

}  // namespace nb_server_process_test

using namespace nb_server_process_test;

TEST_F(ServerProcessTest, StartsAnnouncesLoadsTheDefaultProjectAndStopsOnSigterm) {
    StartFake();
    Settings(m_fake.GetPort());
    CServerProcess server;
    ASSERT_TRUE(server.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine, kStartBound)) << Log();
    ASSERT_TRUE(WaitForStatus(server.GetPid(), "Project 1 [Default]: load status 3\n")) << Log();
    // The loader says so once its first pass is over, after the project is in.
    EXPECT_TRUE(WaitForLog("Nimbra Pro Server is running.\n", kStartBound)) << Log();
    EXPECT_NE(Log().find("The default project Default was created"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_home.Path("NBServDb/NBDbs/Default/DEFECTS.NBT")));
    EXPECT_FALSE(Setting("ServerID").empty());
    EXPECT_FALSE(Setting("ServerRefID").empty());
    const std::vector<std::string> startup = {"1 23", "2092 ", "2091 92 458752", "2093 92",
                                              "1 23", "2092 ", "2090 0"};
    std::vector<std::string> record = m_fake.ReadRecord();
    ASSERT_GE(record.size(), startup.size());
    EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 7), startup);

    // A client connection is served.
    CNBMessageFactory factory;
    RegisterConnectionMessages(factory);
    CNBSocket client(&factory);
    ASSERT_TRUE(client.Open("127.0.0.1", m_nPort));
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    connect.Validate();
    ASSERT_TRUE(client.SendRequest(&connect));
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(client.ReceiveRequest(answer, 10, false));
    EXPECT_EQ(answer->GetType(), kMsgTypeConnect);

    // A second instance is refused and the first runs on.
    CServerProcess second;
    ASSERT_TRUE(second.Start(m_home.Root()));
    EXPECT_EQ(second.Wait(kStopBound), 1);
    EXPECT_NE(Log().find("Nimbra Pro server is already running.  An attempt to start a second "
                         "instance of the server was discarded."),
              std::string::npos);

    EXPECT_NE(Log().find("Server Status Report"), std::string::npos);
    EXPECT_NE(Log().find("Listening on Port: " + std::to_string(m_nPort) + " \n"),
              std::string::npos);

    server.Signal(SIGTERM);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(kStopBound), 0) << Log();
    // The shutdown notice has no answer: the fake may read it after the
    // server has gone.
    EXPECT_TRUE(WaitForRecord("2072 92", kStopBound));

    // The next start keeps the project and moves the log aside.
    CServerProcess again;
    ASSERT_TRUE(again.Start(m_home.Root()));
    WaitForLastRunsLog();
    ASSERT_TRUE(WaitForStatus(again.GetPid(), "Project 1 [Default]: load status 3\n")) << Log();
    EXPECT_EQ(Log().find("The default project Default was created"), std::string::npos);
    EXPECT_NE(ReadWholeFile(m_home.Path("log/Startup.old")).find(kInitializedLine),
              std::string::npos);
    again.Signal(SIGINT);
    EXPECT_EQ(again.Wait(kStopBound), 0);
}

TEST_F(ServerProcessTest, WithoutTheAccountServerItListensAndSaysSo) {
    // Held and never listened on: every connection to it is refused.
    NBLoopbackPortHold nobody;
    Settings(nobody.GetPort());
    CServerProcess server;
    ASSERT_TRUE(server.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine, kStartBound)) << Log();
    ASSERT_TRUE(WaitForStatus(server.GetPid(), "Nimbra Pro Server cannot find Keyholm.\n"))
        << Log();
    EXPECT_NE(Log().find("The Nimbra Pro server was unable to establish a connection with "
                         "Keyholm on initialization."),
              std::string::npos);
    CNBSocket client;
    EXPECT_TRUE(client.Open("127.0.0.1", m_nPort));
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(kStopBound), 0) << Log();
}

TEST_F(ServerProcessTest, InstallAndRemoveWriteAndDeleteTheUnit) {
    NBScopedEnv units("NIMBRA_UNIT_DIR", m_home.Path("units"));
    for (const char* option : {"-INSTALL", "-install"}) {
        CServerProcess install;
        ASSERT_TRUE(install.Start(m_home.Root(), {option}));
        EXPECT_EQ(install.Wait(kStopBound), 0);
    }
    const std::string unit = ReadWholeFile(m_home.Path("units/NimbraSrv.service"));
    EXPECT_NE(unit.find("Type=notify"), std::string::npos);
    EXPECT_NE(unit.find("NIMBRA_HOME=" + m_home.Root()), std::string::npos);
    const std::string log = Log();
    const std::string installed =
        "Nimbra Pro Server was installed (as specified by the command line parameter).";
    ASSERT_NE(log.find(installed), std::string::npos) << log;
    EXPECT_NE(log.find(installed, log.find(installed) + 1), std::string::npos);

    CServerProcess remove;
    ASSERT_TRUE(remove.Start(m_home.Root(), {"-remove"}));
    EXPECT_EQ(remove.Wait(kStopBound), 0);
    EXPECT_FALSE(std::filesystem::exists(m_home.Path("units/NimbraSrv.service")));
    EXPECT_NE(Log().find("Nimbra Pro Server was removed (as specified by the command line "
                         "parameter)."),
              std::string::npos);
}

// A fresh home gets a password store key of its own; a server database
// found without one in the settings (copied in, or the settings lost) keeps
// the shipped key its secrets were sealed under.
TEST_F(ServerProcessTest, OnlyAHomeWithoutAServerDatabaseGetsAKeyOfItsOwn) {
    const std::string ownKey =
        "A password store key of its own was made for this installation and stored in the "
        "machine settings.";
    NBLoopbackPortHold nobody;
    Settings(nobody.GetPort());
    CServerProcess fresh;
    ASSERT_TRUE(fresh.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine, kStartBound)) << Log();
    EXPECT_NE(Log().find(ownKey), std::string::npos) << Log();
    EXPECT_NE(Setting(kPasswordStoreKeySetting), "");
    fresh.Signal(SIGTERM);
    ASSERT_EQ(fresh.Wait(kStopBound), 0) << Log();
    ASSERT_TRUE(std::filesystem::exists(m_home.Path("NBServDb")));

    CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
    for (const char* name : {kPasswordStoreKeySetting, "ServerID", "ServerRefID"}) {
        ASSERT_TRUE(store.DeleteValue(GetProgramKeyPath(NBProgram::kIssueServer), name));
    }
    CServerProcess found;
    ASSERT_TRUE(found.Start(m_home.Root()));
    WaitForLastRunsLog();
    ASSERT_TRUE(WaitForLog(kInitializedLine, kStartBound)) << Log();
    EXPECT_EQ(Log().find(ownKey), std::string::npos) << Log();
    EXPECT_EQ(Setting(kPasswordStoreKeySetting), "");
    found.Signal(SIGTERM);
    EXPECT_EQ(found.Wait(kStopBound), 0) << Log();
}

// The run helper as a new user starts it: it writes the settings, points the
// lexicons folder at the English dictionary, starts the account server and
// then the issue server, and an interrupt stops both.
TEST_F(ServerProcessTest, TheRunHelperStartsBothServersWithSpellingAndStopsThemOnInterrupt) {
    const std::filesystem::path program = NIMBRA_SERVER_PROGRAM;
    NBRunHelperServers servers;
    servers.Start();
    // The project loads only once the issue server has logged on to the account server.
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    const std::string said = servers.Output();
    EXPECT_NE(said.find("The account server listens on 127.0.0.1:"), std::string::npos) << said;
    EXPECT_FALSE(servers.GetAdminPassword().empty()) << said;
    const pid_t server = servers.GetPid("issue-server");
    const pid_t account = servers.GetPid("account-server");
    if (std::filesystem::exists("/usr/share/hunspell/en_US.dic")) {
        EXPECT_EQ(ReadWholeFile((program.parent_path() / "lexicons/ssceam2.clx").string()),
                  "/usr/share/hunspell/en_US\n");
    }

    EXPECT_EQ(servers.Stop(), 0) << servers.Output();
    EXPECT_NE(kill(server, 0), 0);
    EXPECT_NE(kill(account, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(servers.Home().Path("run/issue-server.pid")));
    EXPECT_FALSE(std::filesystem::exists(servers.Home().Path("run/account-server.pid")));
}

// A test run in the background (make test &, a loop of runs) starts with the
// interrupt ignored, and so would the helper it starts: the helper must still
// stop both servers on Ctrl-C's interrupt.
TEST_F(ServerProcessTest, TheRunHelperStopsOnInterruptWhenItsTestIgnoresInterrupts) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGINT, &ignore, &previous), 0);
    NBRunHelperServers servers;
    servers.Start();
    sigaction(SIGINT, &previous, nullptr);
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    const pid_t server = servers.GetPid("issue-server");
    const pid_t account = servers.GetPid("account-server");
    EXPECT_EQ(servers.Stop(), 0) << servers.Output();
    EXPECT_NE(kill(server, 0), 0);
    EXPECT_NE(kill(account, 0), 0);
}

// A helper that does not end within the stop's bound (here: held stopped)
// takes both servers with it, and the second stop, the suite's after the
// test's own, has nothing left to do.
TEST_F(ServerProcessTest, AStopTheRunHelperDoesNotAnswerKillsBothServers) {
    NBRunHelperServers servers;
    servers.Start();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    const pid_t server = servers.GetPid("issue-server");
    const pid_t account = servers.GetPid("account-server");
    ASSERT_EQ(kill(servers.GetHelperPid(), SIGSTOP), 0);
    EXPECT_EQ(servers.Stop(std::chrono::seconds(2)), -1);
    EXPECT_EQ(servers.GetHelperPid(), -1);
    for (const pid_t pid : {server, account}) {
        // Gone, or a zombie its new parent has yet to reap.
        const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
        EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
    }
    EXPECT_EQ(servers.Stop(), 0);
}

// An interrupt that reaches the helper while it waits for a server it is
// stopping (the issue server ended, the account server still going) waits
// on for that server's end: a helper started again at once would otherwise
// find the old account server's port still held. Here the account server,
// held stopped, cannot end until it is let go.
TEST_F(ServerProcessTest, AnInterruptDuringAStopStillWaitsForTheServerBeingStopped) {
    NBRunHelperServers servers;
    servers.Start();
    ASSERT_TRUE(servers.IsRunning()) << servers.Output() << servers.Log();
    const pid_t helper = servers.GetHelperPid();
    const pid_t account = servers.GetPid("account-server");
    ASSERT_EQ(kill(account, SIGSTOP), 0);
    ASSERT_EQ(kill(servers.GetPid("issue-server"), SIGKILL), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (servers.Output().find("Stopping the account server") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(kill(helper, SIGINT), 0);
    // Longer than a step of the helper's wait, after which it sees the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(helper) + "/stat");
    EXPECT_TRUE(!stat.empty() && stat.find(") Z ") == std::string::npos)
        << "the helper ended before the account server\n"
        << servers.Output();
    kill(account, SIGCONT);
    EXPECT_EQ(servers.Stop(), 0) << servers.Output();
    EXPECT_NE(kill(account, 0), 0);
    EXPECT_NE(servers.Output().find("The account server has stopped."), std::string::npos)
        << servers.Output();
}

// The helper knows a server rebuilt while it runs ("<path> (deleted)") as
// its own and stops it, instead of leaving it running and saying nothing.
TEST_F(ServerProcessTest, TheRunHelperStopsAServerWhoseProgramWasRebuilt) {
    const std::filesystem::path build = m_home.Path("build");
    const std::filesystem::path program = build / "server/app/nimbra-server";
    const std::string pidFile = m_home.Path("run/issue-server.pid");
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_directories(m_home.Path("run"));
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));
    // Not the test's child, so that it is reaped once it ends, as the
    // helper's servers are.
    NBServerProcess shell("/bin/sh");
    ASSERT_TRUE(
        shell.Start(m_home.Root(), {"-c", "\"$0\" 600 </dev/null >/dev/null 2>&1 & echo $! >\"$1\"",
                                    program.string(), pidFile}));
    ASSERT_EQ(shell.Wait(std::chrono::seconds(10)), 0);
    const pid_t server = std::stoi(ReadWholeFile(pidFile));
    // Once it runs the program, the file is replaced as a link replaces it.
    const std::string exe = "/proc/" + std::to_string(server) + "/exe";
    std::error_code error;
    for (int i = 0; i < 500 && std::filesystem::read_symlink(exe, error) != program; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::remove(program));
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));

    NBServerProcess stop(NIMBRA_RUN_HELPER);
    ASSERT_TRUE(stop.Start(m_home.Root(), {"--stop", build.string()}, {}, m_home.Path("stop.out")));
    EXPECT_EQ(stop.Wait(kStopBound), 0) << ReadWholeFile(m_home.Path("stop.out"));
    EXPECT_NE(ReadWholeFile(m_home.Path("stop.out")).find("The issue server has stopped."),
              std::string::npos)
        << ReadWholeFile(m_home.Path("stop.out"));
    EXPECT_FALSE(std::filesystem::exists(pidFile));
    if (std::filesystem::read_symlink(exe, error).string().starts_with(program.string())) {
        kill(server, SIGKILL);
    }
}

// A server's port is held from the test's pick until the server binds it:
// nothing else may bind it meanwhile, the server's own listener may.
TEST(LoopbackPortHold, KeepsThePortFromOthersButLetsTheServerListen) {
    NBLoopbackPortHold hold;
    ASSERT_NE(hold.GetPort(), 0);
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(other, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(hold.GetPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(other);

    CNBSocket listener;
    ASSERT_TRUE(listener.Create(hold.GetPort(), SOCK_STREAM, 0, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    CNBSocket client;
    EXPECT_TRUE(client.Open("127.0.0.1", hold.GetPort()));
}
