#pragma once
// A test's own server process (slapd, aiosmtpd, dovecot in the foreground):
// spawned with an argument vector and only the environment given, stdin on
// /dev/null and stdout and stderr appended to a log file, and ended by its
// pid. Header-only, for the fixture libraries.
//
//     pid_t pid = -1;
//     if (!NBSpawnDaemon({"/usr/sbin/slapd", "-d", "0", ...}, {"PATH=/usr/bin:/bin"}, log, pid))
//     ... NBStopDaemon(pid);   // SIGTERM, SIGKILL after 10 s; pid is -1 after

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

inline bool NBSpawnDaemon(std::vector<std::string> arguments, std::vector<std::string> environment,
                          const std::string& logFile, pid_t& pid) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid = -1;
    }
    return spawned == 0;
}

// True when the process has ended (it is then reaped and pid is -1).
inline bool NBDaemonEnded(pid_t& pid) {
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
    }
    return pid <= 0;
}

inline void NBStopDaemon(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}
