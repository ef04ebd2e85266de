#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void SetLimit(int resource, rlim_t value) {
    rlimit limit{value, value};
    setrlimit(resource, &limit);
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// One pipe the parent reads from, with what it kept of it.
struct CaptureStream {
    int m_nFd = -1;
    size_t m_nCap = 0;
    std::string* m_pText = nullptr;

    // False once the pipe is at its end.
    bool ReadOnce() {
        char chunk[4096];
        const ssize_t n = read(m_nFd, chunk, sizeof chunk);
        if (n > 0) {
            const size_t room = m_nCap - std::min(m_pText->size(), m_nCap);
            m_pText->append(chunk, std::min(room, static_cast<size_t>(n)));
            return true;
        }
        return n < 0 && errno == EINTR;
    }
};

// Reads from the open streams for at most waitMs; closes those at their end.
// Answers whether anything was ready.
bool Pump(std::vector<CaptureStream>& streams, int waitMs) {
    std::vector<pollfd> fds;
    for (const CaptureStream& stream : streams) {
        fds.push_back({stream.m_nFd, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), waitMs) <= 0) {
        return false;
    }
    for (size_t i = fds.size(); i-- > 0;) {
        if (fds[i].revents != 0 && !streams[i].ReadOnce()) {
            close(streams[i].m_nFd);
            streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 50));
}

}  // namespace

CNBChildProcess::Result CNBChildProcess::Run(const Options& options) {
    Result result;
    if (options.m_arguments.empty()) {
        return result;
    }
    // Everything the child needs is made before fork: it may not allocate.
    std::vector<std::string> argStore = options.m_arguments;
    std::vector<std::string> envStore = options.m_environment;
    const std::vector<char*> argv = PointersTo(argStore);
    const std::vector<char*> envp = PointersTo(envStore);
    const char* directory =
        options.m_strDirectory.empty() ? nullptr : options.m_strDirectory.c_str();
    const rlim_t fileLimit = static_cast<rlim_t>(options.m_nMaxFileBytes) + 1;
    const bool captureOutput = options.m_nMaxOutputBytes > 0;

    int errorPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        return result;
    }
    if (captureOutput && pipe2(outputPipe, O_CLOEXEC) != 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {errorPipe[0], errorPipe[1], outputPipe[0], outputPipe[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return result;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull < 0 || (directory && chdir(directory) != 0)) {
            _exit(127);
        }
        dup2(devNull, 0);
        dup2(captureOutput ? outputPipe[1] : devNull, 1);
        dup2(errorPipe[1], 2);
        // Descriptors the server opened without close-on-exec (client sockets,
        // files) stay out of the child's reach.
        close_range(3, ~0U, 0);
        SetLimit(RLIMIT_CPU, options.m_nCpuSeconds);
        if (options.m_nMemoryBytes > 0) {
            SetLimit(RLIMIT_AS, options.m_nMemoryBytes);
        }
        SetLimit(RLIMIT_FSIZE, fileLimit);
        SetLimit(RLIMIT_CORE, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
    std::vector<CaptureStream> streams;
    close(errorPipe[1]);
    streams.push_back({errorPipe[0], options.m_nMaxErrorBytes, &result.m_strError});
    if (captureOutput) {
        close(outputPipe[1]);
        streams.push_back({outputPipe[0], options.m_nMaxOutputBytes, &result.m_strOutput});
    }

    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(options.m_nTimeoutMs);
    int waitStatus = 0;
    bool ended = false;
    bool timedOut = false;
    // Once the pipes are closed the child is usually a moment from its end:
    // the waits start short and grow to 20 ms.
    int idleMs = 1;
    while (!ended) {
        if (Clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        if (!streams.empty()) {
            Pump(streams, MillisecondsLeft(deadline));
        } else {
            usleep(static_cast<useconds_t>(std::min(MillisecondsLeft(deadline), idleMs)) * 1000);
            idleMs = std::min(idleMs * 2, 20);
        }
        const pid_t done = waitpid(pid, &waitStatus, WNOHANG);
        if (done < 0 && errno != EINTR) {
            result.m_outcome = Outcome::Lost;
            ended = true;
        } else if (done == pid) {
            ended = true;
        }
    }
    if (timedOut) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait ends.
        while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        result.m_outcome = Outcome::TimedOut;
    } else {
        // What the child wrote just before it ended is still in the pipes. A
        // program it left running may hold them open, so this stops at the
        // first quiet moment (or the deadline).
        while (!streams.empty() && Clock::now() < deadline && Pump(streams, 0)) {
        }
    }
    for (const CaptureStream& stream : streams) {
        close(stream.m_nFd);
    }
    if (timedOut || result.m_outcome == Outcome::Lost) {
        return result;
    }
    if (WIFEXITED(waitStatus)) {
        result.m_outcome = Outcome::Exited;
        result.m_nExitCode = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.m_outcome = Outcome::Signaled;
        result.m_nSignal = WTERMSIG(waitStatus);
    } else {
        result.m_outcome = Outcome::Lost;
    }
    return result;
}
