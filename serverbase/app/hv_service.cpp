/*
 * Handles the switches that install, remove or detach a server program and reports its start and
 * stop to the service manager and to the parent of a detached process. ProcessAsHVService comes
 * first and may fork; under the service manager it also starts a thread that keeps extending the
 * start timeout until SignalInitComplete or the first SignalServiceStop ends it. Stop signals
 * travel from the handler to NBReadSignal through a non-blocking pipe.
 */
#include "serverbase/app/hv_service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/log_hook.h"
#include "platform/registry/key_store.h"
#include "platform/service/service_notify.h"
#include "platform/service/unit_file.h"

namespace {

// The manager hears from a starting program every 2.5 s and then waits 5 s more.
constexpr int32_t kStartPendingStepMs = 2500;
// In microseconds, so 5 s: twice the step, which leaves 2.5 s to spare when the next message is
// due.
constexpr const char* kExtendTimeout = "EXTEND_TIMEOUT_USEC=5000000";

// -1 means no stop yet; a code from 0 up is both the stop flag and the exit code.
std::atomic<int32_t> g_nStopCode{-1};
std::atomic<bool> g_bDetached{false};
// The write end towards the waiting parent; -1 except in a detached child that has not reported
// yet.
int g_nReportPipe = -1;
std::string g_strPidFile;
int g_signalPipe[2] = {-1, -1};

std::mutex g_startMutex;
std::condition_variable g_startChanged;
bool g_bStartEnded = false;
std::thread g_startPending;

// The lock is released before the join because the loop needs it to wake and leave. A later call
// finds nothing joinable, and the id test keeps the loop's thread from joining itself.
void EndStartPending() {
    {
        std::lock_guard<std::mutex> guard(g_startMutex);
        g_bStartEnded = true;
        g_startChanged.notify_all();
    }
    if (g_startPending.joinable() && g_startPending.get_id() != std::this_thread::get_id()) {
        g_startPending.join();
    }
}

void StartPendingLoop() {
    std::unique_lock<std::mutex> lock(g_startMutex);
    // wait_for answers the flag: false after a full step without an end, which sends another
    // extension, true as soon as the start has ended.
    while (!g_startChanged.wait_for(lock, std::chrono::milliseconds(kStartPendingStepMs),
                                    [] { return g_bStartEnded; })) {
        NBNotifyServiceManager(kExtendTimeout);
    }
}

// Only the argument is lowered, so the option must be passed in lower case. It matches anywhere in
// an argument: "--INSTALL" contains "-install".
bool CommandLineHas(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        for (char& c : argument) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (argument.find(option) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PrintServiceError(const char* operation, const std::string& error) {
    std::printf("%s failed: %s\n", operation, error.c_str());
}

// The link names the running binary whatever argv[0] says. If it cannot be read, the path is empty
// and nothing is thrown.
std::string ProgramPath() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

int32_t InstallOrRemove(const SNBServiceNames& names, bool install) {
    std::string error;
    if (install) {
        // An existing unit is left as it is, so repeating "-install" still succeeds but does not
        // print "Created".
        if (!NBIsServiceUnitInstalled(names.m_pszServiceName)) {
            SNBServiceUnit unit{names.m_pszServiceName, names.m_pszDisplayName, ProgramPath(),
                                NBNimbraHome(), names.m_nStopTimeoutSeconds};
            if (!NBInstallServiceUnit(unit, error)) {
                PrintServiceError("CreateService", error);
                return 1;
            }
            std::printf("%s Created\n", names.m_pszServiceName);
        }
        std::string text = std::string(names.m_pszDisplayName) +
                           " was installed (as specified by the command line parameter).";
        LogServerMessage(kLogInformation, text.c_str());
        return 0;
    }
    if (!NBRemoveServiceUnit(names.m_pszServiceName, error)) {
        PrintServiceError("DeleteService", error);
        return 1;
    }
    std::printf("%s removed\n", names.m_pszServiceName);
    std::string text = std::string(names.m_pszDisplayName) +
                       " was removed (as specified by the command line parameter).";
    LogServerMessage(kLogInformation, text.c_str());
    return 0;
}

// Forks; the parent waits for the child's word and answers with its code.
bool Detach(int32_t& exitCode) {
    int report[2];
    // Close-on-exec keeps the write end out of programs the child starts; one of them holding it
    // would keep the parent waiting after the child's death.
    if (pipe2(report, O_CLOEXEC) != 0) {
        exitCode = kStopCodeStartup;
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        exitCode = kStopCodeStartup;
        return false;
    }
    if (child > 0) {
        // While the parent held its own write end, the read below could not see end of file if the
        // child died without reporting.
        close(report[1]);
        int32_t code = kStopCodeStartup;
        const ssize_t got = read(report[0], &code, sizeof code);
        close(report[0]);
        // Without a whole code the child's exit status stands in: a child that exits with 3 gives
        // 3, one killed by a signal gives kStopCodeStartup.
        if (got != sizeof code) {
            int status = 0;
            waitpid(child, &status, 0);
            code = WIFEXITED(status) ? WEXITSTATUS(status) : kStopCodeStartup;
        }
        exitCode = code;
        return false;
    }
    close(report[0]);
    g_nReportPipe = report[1];
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // With a standard stream closed at entry, open may return 0, 1 or 2; closing that would
        // undo the redirection.
        if (null > STDERR_FILENO) {
            close(null);
        }
    }
    g_bDetached.store(true);
    return true;
}

// Runs in signal context, so it does no more than write. errno is restored because the interrupted
// code may be about to read it.
void OnStopSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    if (write(g_signalPipe[1], &byte, 1) < 0) {
        // A full pipe already holds a signal to act on.
    }
    errno = saved;
}

}  // namespace

bool ProcessAsHVService(const SNBServiceNames& names, int argc, char** argv, int32_t& exitCode) {
    exitCode = 0;
    if (CommandLineHas(argc, argv, "-install")) {
        exitCode = InstallOrRemove(names, true);
        return false;
    }
    if (CommandLineHas(argc, argv, "-remove")) {
        exitCode = InstallOrRemove(names, false);
        return false;
    }
    if (CommandLineHas(argc, argv, "-daemon") && !Detach(exitCode)) {
        return false;
    }
    // Started after Detach because fork carries only the calling thread into the child.
    if (NBIsUnderServiceManager()) {
        g_bStartEnded = false;
        g_startPending = std::thread(&StartPendingLoop);
    }
    return true;
}

bool IsRunningDetached() {
    return g_bDetached.load();
}

// Only the change from -1 succeeds: after code 2, a later 0 changes nothing and sends no second
// message. A stop during start-up ends the time extensions too.
void SignalServiceStop(int32_t code) {
    int32_t expected = -1;
    if (g_nStopCode.compare_exchange_strong(expected, code)) {
        EndStartPending();
        NBNotifyServiceManager("STOPPING=1");
    }
}

// Answers 0 both before a stop and after a normal one; IsServiceStopSignalled tells them apart.
int32_t GetServiceStopCode() {
    const int32_t code = g_nStopCode.load();
    return code < 0 ? kStopCodeNormal : code;
}

bool IsServiceStopSignalled() {
    return g_nStopCode.load() >= 0;
}

void SignalInitComplete() {
    EndStartPending();
    NBNotifyServiceManager("READY=1");
}

// The pipe is closed after the first report, so later calls do nothing and the parent gets one
// code.
void NBReportDetachedStart(bool running, int32_t exitCode) {
    if (g_nReportPipe < 0) {
        return;
    }
    const int32_t code = running ? 0 : exitCode;
    if (write(g_nReportPipe, &code, sizeof code) != sizeof code) {
        // The parent is gone; nobody waits for the word.
    }
    close(g_nReportPipe);
    g_nReportPipe = -1;
}

bool NBWritePidFile(const char* serviceName) {
    const std::string folder = NBRunFolder();
    if (folder.empty()) {
        return false;
    }
    g_strPidFile = folder + "/" + serviceName + ".pid";
    FILE* file = std::fopen(g_strPidFile.c_str(), "w");
    if (file == nullptr) {
        // A forgotten path keeps NBRemovePidFile from deleting a file this process could not open.
        // After a failed fclose the path stays, so the partial file is still removed.
        g_strPidFile.clear();
        return false;
    }
    std::fprintf(file, "%d\n", static_cast<int>(getpid()));
    return std::fclose(file) == 0;
}

void NBRemovePidFile() {
    if (!g_strPidFile.empty()) {
        std::remove(g_strPidFile.c_str());
        g_strPidFile.clear();
    }
}

bool NBInstallStopSignals() {
    // The pipe must exist before the handlers that write to it, and a repeated call keeps it.
    // Non-blocking ends mean that a full pipe cannot hang the handler nor an empty one the reader.
    if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGUSR1, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return true;
}

int NBSignalPipeHandle() {
    return g_signalPipe[0];
}

// Takes one byte a call, so several waiting signals need calls until 0 comes back.
int NBReadSignal() {
    char byte = 0;
    return g_signalPipe[0] >= 0 && read(g_signalPipe[0], &byte, 1) == 1 ? byte : 0;
}
