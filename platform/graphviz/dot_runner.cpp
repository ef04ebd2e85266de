#include "platform/graphviz/dot_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The directory holds only files this runner (or dot) made in it.
void RemoveDirectory(const std::string& directory) {
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                unlinkat(dirfd(dir), entry->d_name, 0);
            }
        }
        closedir(dir);
    }
    rmdir(directory.c_str());
}

void SetLimit(int resource, rlim_t value) {
    rlimit limit{value, value};
    setrlimit(resource, &limit);
}

}  // namespace

const char* CNBDotRunner::GetStatusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::TextTooLarge:
            return "the graph text is too large";
        case Status::NoDirectory:
            return "no private directory for the graph could be made";
        case Status::SpawnFailed:
            return "dot could not be started";
        case Status::TimedOut:
            return "dot did not finish in time";
        case Status::Failed:
            return "dot failed";
        case Status::OutputTooLarge:
            return "the picture is too large";
        case Status::NoOutput:
            return "dot wrote no picture";
    }
    return "unknown";
}

std::string CNBDotRunner::MakeDirectory() const {
    std::string pattern = m_settings.m_strTempBase + "/nimbra-dot-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    // mkdtemp makes it with mode 0700.
    if (!mkdtemp(path.data())) {
        return {};
    }
    return std::string(path.data());
}

CNBDotRunner::Status CNBDotRunner::Run(const std::string& directory, char* const* arguments) {
    m_strError.clear();
    m_nExitCode = -1;
    static char kPath[] = "PATH=/usr/bin:/bin";
    static char kServerName[] = "SERVER_NAME=nimbra";
    char* const environment[] = {kPath, kServerName, nullptr};

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        return Status::SpawnFailed;
    }
    const rlim_t outputLimit = static_cast<rlim_t>(m_settings.m_nMaxOutputBytes) + 1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return Status::SpawnFailed;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull < 0 || chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(errorPipe[1], 2);
        SetLimit(RLIMIT_CPU, m_settings.m_nCpuSeconds);
        SetLimit(RLIMIT_AS, m_settings.m_nMemoryBytes);
        SetLimit(RLIMIT_FSIZE, outputLimit);
        SetLimit(RLIMIT_CORE, 0);
        execve(m_settings.m_strDotPath.c_str(), arguments, environment);
        _exit(127);
    }
    setpgid(pid, pid);
    close(errorPipe[1]);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.m_nTimeoutMs);
    int waitStatus = 0;
    bool exited = false;
    bool timedOut = false;
    bool pipeOpen = true;
    char chunk[4096];
    while (!exited) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (pipeOpen) {
            pollfd fd{errorPipe[0], POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50))) > 0) {
                ssize_t n = read(errorPipe[0], chunk, sizeof chunk);
                if (n > 0) {
                    size_t room = m_settings.m_nMaxErrorBytes -
                                  std::min(m_strError.size(), m_settings.m_nMaxErrorBytes);
                    m_strError.append(chunk, std::min(room, static_cast<size_t>(n)));
                } else if (n == 0 || errno != EINTR) {
                    pipeOpen = false;
                }
            }
        } else {
            usleep(static_cast<useconds_t>(std::min<long long>(left, 20)) * 1000);
        }
        pid_t done = waitpid(pid, &waitStatus, WNOHANG);
        exited = done == pid || (done < 0 && errno != EINTR);
    }
    if (timedOut) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait ends.
        while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    close(errorPipe[0]);
    if (timedOut) {
        return Status::TimedOut;
    }
    if (!WIFEXITED(waitStatus)) {
        return Status::Failed;
    }
    m_nExitCode = WEXITSTATUS(waitStatus);
    if (m_nExitCode == 127) {
        return Status::SpawnFailed;
    }
    return m_nExitCode == 0 ? Status::Ok : Status::Failed;
}

CNBDotRunner::Status CNBDotRunner::Render(std::string_view utf8Text, Format format,
                                          std::string& output) {
    output.clear();
    if (utf8Text.size() > m_settings.m_nMaxTextBytes) {
        return Status::TextTooLarge;
    }
    const std::string directory = MakeDirectory();
    if (directory.empty()) {
        return Status::NoDirectory;
    }
    const std::string textPath = directory + "/graph.dot";
    const bool isJpeg = format == Format::Jpeg;
    const std::string picturePath = textPath + (isJpeg ? ".jpg" : ".gv");
    int fd = open(textPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, std::string(utf8Text));
    if (fd >= 0 && close(fd) != 0) {
        fd = -1;
    }
    if (!written || fd < 0) {
        RemoveDirectory(directory);
        return Status::NoDirectory;
    }
    std::string dotPath = m_settings.m_strDotPath;
    std::string formatArg = isJpeg ? "-Tjpg" : "-Tcanon";
    std::string outputFlag = "-o";
    std::string textArg = textPath;
    std::string pictureArg = picturePath;
    char* const arguments[] = {dotPath.data(),    formatArg.data(),  textArg.data(),
                               outputFlag.data(), pictureArg.data(), nullptr};
    Status status = Run(directory, arguments);
    if (status == Status::Ok) {
        struct stat info {};
        int picture = open(picturePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (picture < 0 || fstat(picture, &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size == 0) {
            status = Status::NoOutput;
        } else if (static_cast<uint64_t>(info.st_size) > m_settings.m_nMaxOutputBytes) {
            status = Status::OutputTooLarge;
        } else {
            output.resize(static_cast<size_t>(info.st_size));
            size_t done = 0;
            while (done < output.size()) {
                ssize_t n = read(picture, output.data() + done, output.size() - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
            }
            if (done != output.size()) {
                output.clear();
                status = Status::NoOutput;
            }
        }
        if (picture >= 0) {
            close(picture);
        }
    }
    RemoveDirectory(directory);
    return status;
}

bool CNBDotRunner::HasJpegOutput() {
    const std::string directory = MakeDirectory();
    if (directory.empty()) {
        return false;
    }
    std::string dotPath = m_settings.m_strDotPath;
    std::string query = "-T?";
    char* const arguments[] = {dotPath.data(), query.data(), nullptr};
    const Status status = Run(directory, arguments);
    RemoveDirectory(directory);
    if (status != Status::Ok && status != Status::Failed) {
        return false;
    }
    const std::string padded = " " + m_strError + " ";
    for (const char* form : {" jpg ", " jpg\n"}) {
        if (padded.find(form) != std::string::npos) {
            return true;
        }
    }
    return false;
}
