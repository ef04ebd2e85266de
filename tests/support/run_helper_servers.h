#pragma once
// The run helper (scripts/run-server) started as make run starts it, on a
// temporary NIMBRA_HOME and free loopback ports: the account server, then
// the issue server with its default project. Stopped by interrupt, as Ctrl-C
// stops it, when the object goes; servers that outlast the stop's bound are
// killed with the helper. To run against servers already started
// by hand (make run), set NIMBRA_TEST_SERVER_PORT and
// NIMBRA_TEST_ADMIN_PASSWORD: nothing is started or stopped then. Restart
// and RestartAccountServer start them again after a test killed one.
//
//     NBRunHelperServers servers;
//     servers.Start();
//     client.Connect("127.0.0.1", servers.GetIssueServerPort());
//
// Link nimbra_test_run_helper: it names the programs and builds them first.

#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/wire/socket.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

inline constexpr auto kRunHelperStartBound = std::chrono::seconds(90);
// The helper gives each of its two servers 90 s to end.
inline constexpr auto kRunHelperStopBound = std::chrono::seconds(2 * 90 + 10);

class NBRunHelperServers {
public:
    // Through env, every signal at its default: a test run in the background
    // ignores interrupts, a shell started so cannot trap them, and the
    // helper would never stop.
    NBRunHelperServers() : m_helper("/usr/bin/env") {}
    ~NBRunHelperServers() { Stop(); }

    // Waits (bounded) for the helper to say both servers listen and for the
    // default project to be loaded.
    void Start() {
        const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
        const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
        if (port != nullptr && password != nullptr) {
            m_nIssueServerPort = std::atoi(port);
            m_strAdminPassword = password;
            if (const char* keyholm = std::getenv("NIMBRA_TEST_KEYHOLM_PORT")) {
                m_nAccountServerPort = std::atoi(keyholm);
            }
            m_bListening = true;
            return;
        }
        // The held ports stay this run's, so a restart finds its servers on
        // the same ones.
        m_nIssueServerPort = m_issuePort.GetPort();
        m_nAccountServerPort = m_accountPort.GetPort();
        if (m_nDiscoveryPort == 0) {
            m_nDiscoveryPort = NBFreeLoopbackPort(SOCK_DGRAM);
        }
        const std::filesystem::path program = NIMBRA_SERVER_PROGRAM;
        const std::string build = program.parent_path().parent_path().parent_path().string();
        if (!m_home.Ok() || m_nIssueServerPort == 0 || m_nAccountServerPort == 0 ||
            !m_helper.Start(m_home.Root(), {"--default-signal", NIMBRA_RUN_HELPER, build},
                            {{"SERVER_PORT", std::to_string(m_nIssueServerPort)},
                             {"KEYHOLM_PORT", std::to_string(m_nAccountServerPort)},
                             {"KEYHOLM_DISCOVERY_PORT", std::to_string(m_nDiscoveryPort)}},
                            OutputPath())) {
            return;
        }
        m_bStarted = true;
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        // A helper that gave up has said why in its output.
        while (Output().find("Stop with Ctrl-C here") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline && !m_helper.HasEnded()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string said = Output();
        const std::string passwordLine = "Its built-in Administrator's first password is: ";
        const size_t at = said.find(passwordLine);
        if (at != std::string::npos) {
            const size_t from = at + passwordLine.size();
            m_strAdminPassword = said.substr(from, said.find('\n', from) - from);
        }
        const std::string localLine = "Its local administrator's first password is: ";
        const size_t local = said.find(localLine);
        if (local != std::string::npos) {
            const size_t from = local + localLine.size();
            m_strLocalAdminPassword = said.substr(from, said.find('\n', from) - from);
        }
        const auto listening = std::chrono::steady_clock::now();
        // A server without a usable server database loads no project: not
        // waited for.
        const bool noServerDb =
            said.find("Its server database cannot be used;") != std::string::npos;
        m_bListening = said.find("The issue server listens on 127.0.0.1:" +
                                 std::to_string(m_nIssueServerPort) + ".") != std::string::npos &&
                       (noServerDb || WaitForStatus("Project 1 [Default]: load status 3\n"));
        m_loadAfterListening = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - listening);
    }
    // The interrupt the helper's Ctrl-C sends; its exit code, 0 when
    // nothing was started. -1: it did not end within the bound, and both
    // servers and the helper were killed then, so that none outlives the test.
    int Stop(std::chrono::seconds bound = kRunHelperStopBound) {
        if (!m_bStarted) {
            return 0;
        }
        m_bStarted = false;
        // Read first: the helper removes its pid files as it stops the servers.
        std::vector<pid_t> servers = ServerPids();
        m_helper.Signal(SIGINT);
        const int code = m_helper.Wait(bound);
        if (code != -1) {
            return code;
        }
        // And again, for a server the helper was still starting.
        for (const pid_t pid : ServerPids()) {
            servers.push_back(pid);
        }
        std::vector<pid_t> killed;
        for (const pid_t pid : servers) {
            if (IsServer(pid) && kill(pid, SIGKILL) == 0) {
                killed.push_back(pid);
            }
        }
        m_helper.Kill();
        // Their parent gone, they are reaped by init; the ports are free once
        // they have ended (a zombie holds none).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (const pid_t pid : killed) {
            while (std::chrono::steady_clock::now() < deadline) {
                const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
                if (stat.empty() || stat.find(") Z ") != std::string::npos) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return -1;
    }

    // make run again on the same NIMBRA_HOME and ports, after the issue
    // server ended (the helper has stopped the account server then). The
    // last run's start-up log is kept as Startup.run<n>, so that the new
    // one is waited for.
    void Restart() {
        Stop();
        m_bListening = false;
        std::error_code ignored;
        std::filesystem::rename(m_home.Path("log/Startup.log"),
                                m_home.Path("log/Startup.run" + std::to_string(++m_nRestarts)),
                                ignored);
        std::filesystem::remove(OutputPath(), ignored);
        Start();
    }
    // The account server alone started again as the helper starts it (in a
    // session of its own, its pid in the helper's file, so that the helper
    // stops it at the end); waits (bounded) until it accepts connections.
    bool RestartAccountServer() {
        const std::string run = m_home.Path("run/account-server.pid");
        NBServerProcess shell("/bin/sh");
        if (!shell.Start(m_home.Root(),
                         {"-c", "setsid \"$0\" >>\"$1\" 2>&1 </dev/null & echo $! >\"$2\"",
                          KEYHOLM_SERVER_PROGRAM, m_home.Path("log/account-server.out"), run}) ||
            shell.Wait(std::chrono::seconds(10)) != 0) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        while (std::chrono::steady_clock::now() < deadline) {
            CNBSocket probe;
            if (probe.Create(0, SOCK_STREAM, 0, "127.0.0.1") &&
                probe.Connect("127.0.0.1", m_nAccountServerPort)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The issue server listens and, unless it said it has no usable server
    // database, has loaded the default project.
    bool IsRunning() const { return m_bListening; }
    // From the helper saying the issue server listens to the default
    // project loaded, at the last start.
    std::chrono::milliseconds GetLoadAfterListening() const { return m_loadAfterListening; }
    int32_t GetIssueServerPort() const { return m_nIssueServerPort; }
    // With servers started by hand, NIMBRA_TEST_KEYHOLM_PORT (0 without it).
    int32_t GetAccountServerPort() const { return m_nAccountServerPort; }
    const std::string& GetAdminPassword() const { return m_strAdminPassword; }
    // The issue server's local administrator (an empty user name).
    const std::string& GetLocalAdminPassword() const { return m_strLocalAdminPassword; }
    const NBTempFolder& Home() const { return m_home; }
    std::string OutputPath() const { return m_home.Path("helper.out"); }
    std::string Output() const { return ReadWholeFile(OutputPath()); }
    std::string ServerOutput() const { return ReadWholeFile(m_home.Path("log/nimbra-server.out")); }
    std::string Log() const { return ReadWholeFile(m_home.Path("log/Startup.log")); }
    // 0 when the helper wrote none.
    pid_t GetPid(const char* server) const {
        const std::string text = ReadWholeFile(m_home.Path(std::string("run/") + server + ".pid"));
        return text.empty() ? 0 : std::stoi(text);
    }
    // The helper itself (-1 once it has ended).
    pid_t GetHelperPid() const { return m_helper.GetPid(); }

    // Asks the issue server for its status lines (SIGUSR1) until the log
    // shows the text (bounded).
    bool WaitForStatus(const std::string& text) const {
        const pid_t server = GetPid("issue-server");
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        while (server > 0 && std::chrono::steady_clock::now() < deadline) {
            kill(server, SIGUSR1);
            for (int i = 0; i < 2; ++i) {
                if (Log().find(text) != std::string::npos) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }

private:
    std::vector<pid_t> ServerPids() const {
        std::vector<pid_t> pids;
        for (const char* server : {"issue-server", "account-server"}) {
            if (const pid_t pid = GetPid(server); pid > 0) {
                pids.push_back(pid);
            }
        }
        return pids;
    }
    // Still one of the two programs (a rebuilt one shows as "(deleted)"),
    // not a zombie and not a process that took its pid since.
    static bool IsServer(pid_t pid) {
        std::error_code error;
        std::string exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
        const std::string deleted = " (deleted)";
        if (exe.ends_with(deleted)) {
            exe.resize(exe.size() - deleted.size());
        }
        return !error && (exe == std::filesystem::weakly_canonical(NIMBRA_SERVER_PROGRAM, error) ||
                          exe == std::filesystem::weakly_canonical(KEYHOLM_SERVER_PROGRAM, error));
    }

    NBTempFolder m_home;
    // Held while the servers run, so the ports stay theirs from the start.
    NBLoopbackPortHold m_issuePort;
    NBLoopbackPortHold m_accountPort;
    NBServerProcess m_helper;
    int32_t m_nIssueServerPort = 0;
    int32_t m_nAccountServerPort = 0;
    int32_t m_nDiscoveryPort = 0;
    int m_nRestarts = 0;
    std::chrono::milliseconds m_loadAfterListening{0};
    std::string m_strAdminPassword;
    std::string m_strLocalAdminPassword;
    bool m_bStarted = false;
    bool m_bListening = false;
};
