#pragma once
// The run helper (scripts/run-server) started as make run starts it, on a
// temporary NIMBRA_HOME and free loopback ports: the account server, then
// the issue server with its default project. Stopped by interrupt, as Ctrl-C
// stops it, when the object goes. To run against servers already started
// by hand (make run), set NIMBRA_TEST_SERVER_PORT and
// NIMBRA_TEST_ADMIN_PASSWORD: nothing is started or stopped then.
//
//     NBRunHelperServers servers;
//     servers.Start();
//     client.Connect("127.0.0.1", servers.GetIssueServerPort());

#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

inline constexpr auto kRunHelperStartBound = std::chrono::seconds(90);
inline constexpr auto kRunHelperStopBound = std::chrono::seconds(90);

class NBRunHelperServers {
public:
    NBRunHelperServers() : m_helper(NIMBRA_RUN_HELPER) {}
    ~NBRunHelperServers() { Stop(); }

    // Waits (bounded) for the helper to say both servers listen and for the
    // default project to be loaded.
    void Start() {
        const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
        const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
        if (port != nullptr && password != nullptr) {
            m_nIssueServerPort = std::atoi(port);
            m_strAdminPassword = password;
            m_bListening = true;
            return;
        }
        m_nIssueServerPort = m_issuePort.GetPort();
        m_nAccountServerPort = m_accountPort.GetPort();
        const std::filesystem::path program = NIMBRA_SERVER_PROGRAM;
        const std::string build = program.parent_path().parent_path().parent_path().string();
        if (!m_home.Ok() || m_nIssueServerPort == 0 || m_nAccountServerPort == 0 ||
            !m_helper.Start(
                m_home.Root(), {build},
                {{"SERVER_PORT", std::to_string(m_nIssueServerPort)},
                 {"KEYHOLM_PORT", std::to_string(m_nAccountServerPort)},
                 {"KEYHOLM_DISCOVERY_PORT", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))}},
                OutputPath())) {
            return;
        }
        m_bStarted = true;
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        while (Output().find("Stop with Ctrl-C here") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string said = Output();
        const std::string passwordLine = "Its built-in Administrator's first password is: ";
        const size_t at = said.find(passwordLine);
        if (at != std::string::npos) {
            const size_t from = at + passwordLine.size();
            m_strAdminPassword = said.substr(from, said.find('\n', from) - from);
        }
        m_bListening = said.find("The issue server listens on 127.0.0.1:" +
                                 std::to_string(m_nIssueServerPort) + ".") != std::string::npos &&
                       WaitForStatus("Project 1 [Default]: load status 3\n");
    }
    // The interrupt the helper's Ctrl-C sends; its exit code (-1: it did
    // not end within the bound).
    int Stop() {
        if (!m_bStarted) {
            return 0;
        }
        m_bStarted = false;
        m_helper.Signal(SIGINT);
        return m_helper.Wait(kRunHelperStopBound);
    }

    bool IsRunning() const { return m_bListening; }
    int32_t GetIssueServerPort() const { return m_nIssueServerPort; }
    const std::string& GetAdminPassword() const { return m_strAdminPassword; }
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

    // Asks the issue server for its status lines (SIGUSR1) until the log
    // shows the text (bounded).
    bool WaitForStatus(const std::string& text) const {
        const pid_t server = GetPid("issue-server");
        const auto deadline = std::chrono::steady_clock::now() + kRunHelperStartBound;
        while (server > 0 && std::chrono::steady_clock::now() < deadline) {
            kill(server, SIGUSR1);
            for (int i = 0; i < 20; ++i) {
                if (Log().find(text) != std::string::npos) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }

private:
    NBTempFolder m_home;
    // Held while the servers run, so the ports stay theirs from the start.
    NBLoopbackPortHold m_issuePort;
    NBLoopbackPortHold m_accountPort;
    NBServerProcess m_helper;
    int32_t m_nIssueServerPort = 0;
    int32_t m_nAccountServerPort = 0;
    std::string m_strAdminPassword;
    bool m_bStarted = false;
    bool m_bListening = false;
};
