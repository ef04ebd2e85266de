#pragma once
// A server program run as its users run it: a process of its own on a given
// NIMBRA_HOME, waited for with a bound, signalled, killed when the test ends;
// and the loopback ports such a server is given.
//
//     NBServerProcess server(NIMBRA_SERVER_PROGRAM);
//     server.Start(home.Root());
//     server.Signal(SIGTERM);
//     EXPECT_EQ(server.Wait(std::chrono::seconds(90)), 0);

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/wire/socket.h"

class NBServerProcess {
public:
    explicit NBServerProcess(std::string program) : m_strProgram(std::move(program)) {}
    ~NBServerProcess() { Kill(); }
    NBServerProcess(const NBServerProcess&) = delete;
    NBServerProcess& operator=(const NBServerProcess&) = delete;

    // The environment's pairs are set over the test's own; the program's
    // output goes to the file when one is named.
    bool Start(const std::string& home, std::vector<std::string> arguments = {},
               const std::vector<std::pair<std::string, std::string>>& environment = {},
               const std::string& output = {}) {
        m_nPid = fork();
        if (m_nPid != 0) {
            return m_nPid > 0;
        }
        setenv("NIMBRA_HOME", home.c_str(), 1);
        unsetenv("NIMBRA_REGISTRY_MACHINE");
        unsetenv("NOTIFY_SOCKET");
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (!output.empty()) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, STDOUT_FILENO);
            dup2(file, STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.push_back(m_strProgram.data());
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(m_strProgram.c_str(), argv.data());
        _exit(127);
    }
    // The exit code, or -1 when it did not end within the bound.
    int Wait(std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!HasEnded()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_nExitCode;
    }
    // Reaps the program once it has ended; Wait then gives its exit code.
    bool HasEnded() {
        if (m_nPid <= 0) {
            return true;
        }
        int status = 0;
        if (waitpid(m_nPid, &status, WNOHANG) != m_nPid) {
            return false;
        }
        m_nPid = -1;
        m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    void Signal(int number) {
        if (m_nPid > 0) {
            kill(m_nPid, number);
        }
    }
    pid_t GetPid() const { return m_nPid; }
    void Kill() {
        if (m_nPid > 0) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
            m_nPid = -1;
        }
    }

private:
    std::string m_strProgram;
    pid_t m_nPid = -1;
    int m_nExitCode = -1;
};

// A TCP port on 127.0.0.1 held for a server the test starts later: bound,
// not listening, with SO_REUSEADDR, so that the server's listener (which
// sets it too) binds beside it while no other bind and no outgoing
// connection of the machine can take the port in between, nor between two
// runs of the server. A port only probed and let go is free for anyone
// until the server binds it, which a loaded machine makes a real gap.
class NBLoopbackPortHold {
public:
    NBLoopbackPortHold() {
        m_nHandle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_nHandle < 0 || setsockopt(m_nHandle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            bind(m_nHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_nHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_nPort = ntohs(address.sin_port);
    }
    ~NBLoopbackPortHold() {
        if (m_nHandle >= 0) {
            ::close(m_nHandle);
        }
    }
    NBLoopbackPortHold(const NBLoopbackPortHold&) = delete;
    NBLoopbackPortHold& operator=(const NBLoopbackPortHold&) = delete;

    // 0 when no port could be held.
    int32_t GetPort() const { return m_nPort; }

private:
    int m_nHandle = -1;
    int32_t m_nPort = 0;
};

// A port of the kind the kernel has free on 127.0.0.1 now (0 when none).
// Another process may take it before it is bound: a TCP port a server is to
// listen on is better held (NBLoopbackPortHold).
inline int32_t NBFreeLoopbackPort(int type = SOCK_STREAM) {
    CNBSocket probe;
    if (!probe.Create(0, type, 0, "127.0.0.1")) {
        return 0;
    }
    return probe.GetLocalPort();
}
