#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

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

// The text the parent writes to the child's stdin, and how much of it went.
struct InputFeed {
    int m_nFd = -1;
    const std::string* m_pText = nullptr;
    size_t m_nDone = 0;

    void Close() {
        if (m_nFd >= 0) {
            close(m_nFd);
            m_nFd = -1;
        }
    }

    // A child that closed its stdin early must not end the caller with
    // SIGPIPE: the signal is held for the write and a pending one taken back.
    void WriteSome() {
        sigset_t pipeSignal;
        sigset_t previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t pendingBefore;
        sigpending(&pendingBefore);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const size_t left = m_pText->size() - m_nDone;
        const ssize_t n = write(m_nFd, m_pText->data() + m_nDone, std::min<size_t>(left, 65536));
        const int error = errno;
        if (n < 0 && error == EPIPE && sigismember(&pendingBefore, SIGPIPE) == 0) {
            const timespec none{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (n > 0) {
            m_nDone += static_cast<size_t>(n);
        }
        if (m_nDone == m_pText->size() ||
            (n < 0 && error != EAGAIN && error != EWOULDBLOCK && error != EINTR)) {
            // All of it went, or the child will not read the rest.
            Close();
        }
    }
};

// Reads from the open streams (and feeds the input) for at most waitMs;
// closes those at their end. Answers whether anything was ready.
bool Pump(std::vector<CaptureStream>& streams, InputFeed& input, int waitMs) {
    std::vector<pollfd> fds;
    for (const CaptureStream& stream : streams) {
        fds.push_back({stream.m_nFd, POLLIN, 0});
    }
    if (input.m_nFd >= 0) {
        fds.push_back({input.m_nFd, POLLOUT, 0});
    }
    if (poll(fds.data(), fds.size(), waitMs) <= 0) {
        return false;
    }
    if (input.m_nFd >= 0 && fds.back().revents != 0) {
        input.WriteSome();
    }
    for (size_t i = streams.size(); i-- > 0;) {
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
    // The limit is one byte past the largest file; a value at the top must not wrap to 0.
    const rlim_t fileLimit = options.m_nMaxFileBytes >= RLIM_INFINITY - 1
                                 ? RLIM_INFINITY
                                 : static_cast<rlim_t>(options.m_nMaxFileBytes) + 1;
    const rlim_t cpuLimit =
        options.m_nCpuSeconds == kNoCpuLimit ? RLIM_INFINITY : options.m_nCpuSeconds;
    const bool captureOutput = options.m_nMaxOutputBytes > 0;

    const bool feedInput = options.m_input.has_value();

    int errorPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    // Closed by a successful exec; the child writes its errno otherwise.
    int execPipe[2] = {-1, -1};
    const auto closePipes = [&] {
        for (int fd : {errorPipe[0], errorPipe[1], outputPipe[0], outputPipe[1], inputPipe[0],
                       inputPipe[1], execPipe[0], execPipe[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    };
    if (pipe2(errorPipe, O_CLOEXEC) != 0 || (captureOutput && pipe2(outputPipe, O_CLOEXEC) != 0) ||
        (feedInput && pipe2(inputPipe, O_CLOEXEC) != 0) || pipe2(execPipe, O_CLOEXEC) != 0) {
        // Taken before the clean-up can change errno.
        result.m_nStartError = errno;
        closePipes();
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.m_nStartError = errno;
        closePipes();
        return result;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        const auto fail = [&](int error) {
            const ssize_t ignored = write(execPipe[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        };
        if (options.m_bNewSession) {
            setsid();
        } else {
            setpgid(0, 0);
        }
        const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull < 0) {
            fail(errno);
        }
        if (directory && chdir(directory) != 0) {
            fail(errno);
        }
        dup2(feedInput ? inputPipe[0] : devNull, 0);
        dup2(captureOutput ? outputPipe[1] : devNull, 1);
        dup2(options.m_bErrorToOutput ? 1 : errorPipe[1], 2);
        // Descriptors the server opened without close-on-exec (client sockets,
        // files) stay out of the child's reach; the exec pipe is moved to 3
        // and closes itself at exec.
        if (execPipe[1] != 3) {
            dup3(execPipe[1], 3, O_CLOEXEC);
        }
        execPipe[1] = 3;
        close_range(4, ~0U, 0);
        SetLimit(RLIMIT_CPU, cpuLimit);
        if (options.m_nMemoryBytes > 0) {
            SetLimit(RLIMIT_AS, options.m_nMemoryBytes);
        }
        SetLimit(RLIMIT_FSIZE, fileLimit);
        SetLimit(RLIMIT_CORE, 0);
        execve(argv[0], argv.data(), envp.data());
        fail(errno);
    }
    // Made the group's leader first, the child could not start a session.
    if (!options.m_bNewSession) {
        setpgid(pid, pid);
    }
    close(execPipe[1]);
    {
        int error = 0;
        ssize_t n = 0;
        while ((n = read(execPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof error)) {
            result.m_nStartError = error;
        }
        close(execPipe[0]);
    }
    std::vector<CaptureStream> streams;
    close(errorPipe[1]);
    streams.push_back({errorPipe[0], options.m_nMaxErrorBytes, &result.m_strError});
    if (captureOutput) {
        close(outputPipe[1]);
        streams.push_back({outputPipe[0], options.m_nMaxOutputBytes, &result.m_strOutput});
    }
    InputFeed input;
    if (feedInput) {
        close(inputPipe[0]);
        input.m_nFd = inputPipe[1];
        input.m_pText = &*options.m_input;
        fcntl(input.m_nFd, F_SETFL, fcntl(input.m_nFd, F_GETFL) | O_NONBLOCK);
        if (input.m_pText->empty()) {
            input.Close();
        }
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
        if (!streams.empty() || input.m_nFd >= 0) {
            Pump(streams, input, MillisecondsLeft(deadline));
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
    input.Close();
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
        while (!streams.empty() && Clock::now() < deadline && Pump(streams, input, 0)) {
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
