#pragma once
// Runs a program as a confined, bounded child process.
//
// The program is started with an argument vector (no shell) and only the
// environment given, in its own process group, with every descriptor above 2
// closed, stdin on /dev/null (or a pipe fed the input text), and CPU, address-space, file-size and
// core limits; optionally in a session of its own. Why exec failed comes back through a
// close-on-exec pipe. At the wall-clock limit the whole process group is killed, so programs it
// started go too. stdout and stderr are read up to their caps; the rest is read and dropped, so a
// chatty child never blocks on a full pipe.
//
//     CNBChildProcess::Options options;
//     options.m_arguments = {"/usr/bin/dot", "-T?"};
//     options.m_environment = {"PATH=/usr/bin:/bin"};
//     const CNBChildProcess::Result result = CNBChildProcess::Run(options);
//     if (result.m_outcome == CNBChildProcess::Outcome::Exited && result.m_nExitCode == 0) ...

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CNBChildProcess {
public:
    static constexpr uint32_t kNoCpuLimit = UINT32_MAX;
    static constexpr uint64_t kNoFileLimit = UINT64_MAX;

    struct Options {
        // argv; the first is the program's path as well.
        std::vector<std::string> m_arguments;
        // "NAME=value" entries; nothing of the caller's own environment passes.
        std::vector<std::string> m_environment;
        // Empty: the caller's working directory.
        std::string m_strDirectory;
        int32_t m_nTimeoutMs = 30000;
        // kNoCpuLimit: none (the wall-clock limit still holds).
        uint32_t m_nCpuSeconds = 20;
        // 0: no address-space limit (a sanitized child cannot run under one).
        uint64_t m_nMemoryBytes = 1024ull * 1024 * 1024;
        // The largest file the child may write; kNoFileLimit: none.
        uint64_t m_nMaxFileBytes = 32ull * 1024 * 1024;
        // stdout kept; 0 sends it to /dev/null.
        size_t m_nMaxOutputBytes = 0;
        size_t m_nMaxErrorBytes = 16 * 1024;
        // Written to the child's stdin, which is then closed; without it the
        // child reads /dev/null. A child that stops reading early does not
        // block the caller: the rest is dropped.
        std::optional<std::string> m_input;
        // The child leads a session of its own (setsid), with no
        // controlling terminal, so it cannot prompt on the caller's.
        bool m_bNewSession = false;
        // stderr goes where stdout goes, in the order written (to stdout's
        // capture, or /dev/null when stdout is not kept).
        bool m_bErrorToOutput = false;
    };

    enum class Outcome {
        Exited,       // m_nExitCode holds its status; 127 also when exec failed
        Signaled,     // m_nSignal ended it (a CPU or file-size limit included)
        TimedOut,     // killed with its process group at the wall-clock limit
        SpawnFailed,  // no pipe, no fork or no program path
        Lost,         // its end could not be learnt (SIGCHLD ignored, say)
    };

    struct Result {
        Outcome m_outcome = Outcome::SpawnFailed;
        int m_nExitCode = -1;
        int m_nSignal = 0;
        // The errno of a failed chdir or execve (the outcome then is Exited
        // with 127) or of the pipe or fork that failed (SpawnFailed); 0 when
        // the program started.
        int m_nStartError = 0;
        std::string m_strOutput;
        std::string m_strError;
    };

    [[nodiscard]] static Result Run(const Options& options);
};
