/*
 * Runs the life of a server process: start-up checks, the poll loop that accepts connections and
 * hands socket events to their threads, and the way down. RunServer calls InitInstance, RunLoop
 * and ExitInstance in turn, while a second thread does the longer initialization. Signals and stop
 * requests from other threads reach the loop through pipes in its poll set, and atomic flags tell
 * the threads how far the shutdown has come. The settings store supplies port, limits, identity
 * and, in the configurable variant, the location of the server database.
 */
#include "serverbase/app/server_app_ind.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "common/crypto/base64.h"
#include "common/crypto/scramble.h"
#include "common/crypto/system_random.h"
#include "common/crypto/uuid_text.h"
#include "common/log_hook.h"
#include "common/wire/socket_ind.h"
#include "model/serverdb/server_db_location.h"
#include "platform/process/heap_policy.h"
#include "platform/process/program_folder.h"
#include "platform/registry/key_store.h"
#include "platform/service/event_log.h"
#include "serverbase/app/xml_import_support.h"

namespace {

// The wait is bounded so that the loop looks at its end flag at least this often when nothing
// happens, even if the wake pipe could not be made.
constexpr int32_t kPollStepMs = 1000;
// Tags of the loop's own handles in the poll set; a connection socket's tag
// is its handle.
constexpr uint64_t kSignalTag = uint64_t{1} << 40;
// These tags lie above 32 bits, so a socket handle, which is an int, can never equal one of them.
constexpr uint64_t kWakeTag = uint64_t{2} << 40;
constexpr uint64_t kListenTag = uint64_t{3} << 40;
// Handles that are ready beyond this number are reported by the next wait.
constexpr int kEventsPerWait = 64;
// Connections taken per wake-up before the loop serves its other handles.
constexpr int kAcceptsPerWake = 64;
// Windows' codes for the two single-instance refusals.
constexpr int32_t kErrorAccessDenied = 5;
constexpr int32_t kErrorAlreadyExists = 183;

// The texts begin with a blank because callers append them to the server's name. Null means that
// the status has no text, and callers then show none.
const char* StatusTipText(int32_t status) {
    switch (status) {
        case kServerStatusInitializing:
            return " is initializing.";
        case kServerStatusRunning:
            return " is running.";
        case kServerStatusShuttingDown:
            return " is shutting down.";
        case kServerStatusNoKeyholm:
            return " cannot find Keyholm.";
        case kServerStatusNoServerDb:
            return " cannot initialize server database.";
        case kServerStatusLoading:
            return " is loading active projects.";
        default:
            return nullptr;
    }
}

// Accepts a text only if all of it is a number that fits 32 bits: "12x" and "3000000000" fail,
// while strtol lets leading blanks pass. On failure the value is left untouched, so callers can
// preset a default.
bool ParseDecimal(const CNBString& text, int32_t& value) {
    const char* p = text.GetText();
    if (p == nullptr || *p == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

// A pipe or poll set that cannot be made is not reported here; RunLoop finds the missing poll set
// and stops the server. The watch hook lets connection threads put their sockets back into this
// object's poll set.
CHVServerAppInd::CHVServerAppInd(const SNBServerAppNames& names)
    : m_names(names),
      m_registry(names.m_program),
      m_log(names.m_pszStartupLogName, names.m_pszOldLogName) {
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // With both ends at -1, WakeLoop and the destructor pass over the pipe.
        m_wakePipe[0] = m_wakePipe[1] = -1;
    }
    m_nPollSet = epoll_create1(EPOLL_CLOEXEC);
    WatchHandle(m_wakePipe[0], kWakeTag, EPOLLIN);
    m_threadMgr.SetWatchHook([this](int32_t handle) { WatchConnection(handle); });
}

CHVServerAppInd::~CHVServerAppInd() {
    // Destroying a std::thread that is still joinable ends the process, and the thread works on
    // this object, so it is waited for before anything is taken down.
    if (m_initThread.joinable()) {
        m_initThread.join();
    }
    m_log.RemoveLogHook();
    for (int handle : {m_wakePipe[0], m_wakePipe[1], m_nPollSet}) {
        if (handle >= 0) {
            close(handle);
        }
    }
    // Closing the handle also lets go of the instance lock.
    if (m_nInstanceLock >= 0) {
        close(m_nInstanceLock);
    }
}

void CHVServerAppInd::WakeLoop() {
    if (m_wakePipe[1] >= 0) {
        const char byte = 1;
        if (write(m_wakePipe[1], &byte, 1) < 0) {
            // A full pipe already wakes the loop.
        }
    }
}

void CHVServerAppInd::PostClose() {
    // The flag is set before the wake-up, so that a loop woken by the byte finds it and does not
    // go back to wait.
    m_bLoopEnded.store(true);
    WakeLoop();
}

void CHVServerAppInd::GetAppDirectory(CNBString& target) {
    target.Assign(GetProgramFolder().c_str());
}

// False covers both a missing setting and one that is not a number; either way the caller's value
// stays as it was.
bool CHVServerAppInd::ReadNumberSetting(const char* name, int32_t& value) {
    CNBString text;
    return m_registry.GetValue(name, text, 0) && ParseDecimal(text, value);
}

void CHVServerAppInd::SetLogFolderFromSettings() {
    CNBString folder;
    std::string path;
    if (m_registry.GetValue("LogDirectory", folder, 0) && !folder.IsEmpty()) {
        path = folder.GetText();
    } else {
        const std::string home = NBNimbraHome();
        path = (home.empty() ? std::string(".") : home) + "/log";
        // Only the default folder is created here, and the error code overload keeps a failure
        // from throwing. A configured folder is passed on as it stands.
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    }
    m_log.SetLogFolder(path);
}

// Returns the process's exit code: the one set by InitInstance when the start is refused,
// otherwise the service's stop code after the loop has ended. A refused start skips ExitInstance,
// so the XML library is released here.
int32_t CHVServerAppInd::RunServer(int argc, char** argv) {
    int32_t exitCode = 0;
    if (!InitInstance(argc, argv, exitCode)) {
        NBReportDetachedStart(false, exitCode);
        if (m_initThread.joinable()) {
            m_initThread.join();
        }
        TerminateXMLPlatform();
        return exitCode;
    }
    RunLoop();
    ExitInstance();
    return GetServiceStopCode();
}

// The order of the steps matters. The settings give the log folder, the log must be in place
// before anything is reported, and the instance lock comes before whatever a running server would
// notice, such as the pid file or a restarted log. The initialization thread goes last because it
// relies on all of this. False means that the process should end with exitCode.
bool CHVServerAppInd::InitInstance(int argc, char** argv, int32_t& exitCode) {
    NBKeepServerHeapWarm();
    // A stop or status signal that comes early waits in the pipe for the loop.
    NBInstallStopSignals();
    // A key can be open without holding any value, so IsLoaded is asked as well when Load gives no
    // positive number.
    bool opened = m_registry.Load() > 0 || m_registry.IsLoaded();
    if (!opened) {
        // A first start on this machine: the program's key is made.
        CNBKeyStore store(GetProgramKey(m_names.m_program).m_hive);
        opened = store.CreateKey(m_registry.GetKeyPath()) &&
                 (m_registry.Load() > 0 || m_registry.IsLoaded());
    }
    SetLogFolderFromSettings();
    if (m_pEventLogOverride != nullptr) {
        m_log.SetEventLogSink(m_pEventLogOverride);
    } else {
        m_pEventLog = std::make_unique<CNBSyslogSink>(
            std::filesystem::path(argc > 0 ? argv[0] : "nimbra").filename().string());
        m_log.SetEventLogSink(m_pEventLog.get());
    }
    m_log.InstallAsLogHook();
    m_log.OpenStartupLogForAppend();
    // False ends the start before the settings failure is reported and before the instance lock is
    // tried.
    if (!ProcessAsHVService(m_names.m_service, argc, argv, exitCode)) {
        return false;
    }
    if (!opened) {
        m_log.InitStartupLog(true);
        CNBString text;
        text.Assign(m_names.m_pszProductName);
        text.Append(" is unable to read registry settings. ");
        text.Append(m_registry.GetErrorText().GetText());
        LogServerMessage(kLogWarning, text.GetText());
        SignalServiceStop(kStopCodeSettings);
        exitCode = kStopCodeSettings;
        return false;
    }
    int32_t error = 0;
    if (!CheckSingleInstance(error)) {
        // With this flag down BeginShutdown refuses, so an instance that never started does not go
        // through a shutdown.
        m_bStarted.store(false);
        const std::string name = m_names.m_pszProductName;
        std::string text =
            name +
            " is already running.  An attempt to start a second instance of the server "
            "was discarded.";
        // A lock file that could not be opened or locked for another reason gets its own text,
        // since a running server is then just one possible cause.
        if (error == kErrorAccessDenied) {
            m_log.InitStartupLog(true);
            text = name +
                   " is unable to create an application mutex.  The problem could be that "
                   "another instance of " +
                   name +
                   " is already running.  If this is not the case, then there is a security "
                   "permission issue.";
        }
        // The running server's log stays where it is: the warning is appended.
        LogServerMessage(kLogWarning, text.c_str());
        SignalServiceStop(kStopCodeSecondInstance);
        exitCode = kStopCodeSecondInstance;
        return false;
    }
    // The pid file is written once the lock is held, so a refused second instance cannot replace
    // the running server's file.
    if (IsRunningDetached()) {
        NBWritePidFile(m_names.m_service.m_pszServiceName);
    }
    NBReportDetachedStart(true, 0);
    m_log.InitStartupLog(true);
    // The installation's key must be settled before the next call reads it from the settings, or a
    // key made now would not be used in this run.
    EnsureInstallationKey();
    ApplyPasswordStoreKey(m_registry);
    ApplyWireSettings(m_registry);
    if (!InitializeXMLPlatform()) {
        SignalServiceStop(kStopCodeXmlLibrary);
        exitCode = kStopCodeXmlLibrary;
        return false;
    }
    int32_t number = 0;
    // Flushing is off only when the setting reads as 0. A missing setting, a text that is no
    // number, or any other number leaves it on.
    m_bFlushFilesAfterWrite = !(ReadNumberSetting("FlushFilesAfterWrite", number) && number == 0);
    CNBString waitText;
    if (m_registry.GetValue("SMTPSendMailReplyWaitTime", waitText, 0)) {
        m_nSmtpReplyWait = ClampSmtpReplyWait(waitText);
    }
    // Zero, negative or unreadable values keep the limit that the member already has.
    if (ReadNumberSetting("MaxConnections", number) && number > 0) {
        m_nMaxConnections = number;
    }
    SetServerStatus(kServerStatusInitializing);
    // The std::thread constructor throws when the system cannot start a thread. Running the
    // initialization beside the loop lets the server react to signals while it is still starting.
    try {
        m_initThread = std::thread([this] { PerformInitialization(); });
    } catch (...) {
        LogServerMessage(kLogSevereError,
                         "Failure during startup.  Unable to spawn the initialization thread.");
        SignalServiceStop(kStopCodeStartup);
        exitCode = kStopCodeStartup;
        return false;
    }
    return true;
}

// A text that is not a number leaves 0 and so ends at the lower limit: "abc" and "5" give 20, "60"
// stays 60, "900" gives 180.
int32_t CHVServerAppInd::ClampSmtpReplyWait(const CNBString& text) {
    int32_t wait = 0;
    ParseDecimal(text, wait);
    return std::clamp(wait, 20, 180);
}

// Waits for the initialization thread first, so that neither the shutdown nor the release of the
// XML library runs beside it. Shutdown is called here only if nobody has begun one.
void CHVServerAppInd::ExitInstance() {
    if (m_initThread.joinable()) {
        m_initThread.join();
    }
    if (!m_bShuttingDown.load()) {
        Shutdown(false);
    }
    TerminateXMLPlatform();
    NBRemovePidFile();
}

// Gives an installation a random key of its own, but only while nothing can have been sealed under
// the shipped one. Each failure leaves the settings as they were and the start goes on.
void CHVServerAppInd::EnsureInstallationKey() {
    CNBString key;
    m_registry.GetValue(kPasswordStoreKeySetting, key, 0);
    // A stored key equal to the shipped one counts as none, so such an installation still
    // qualifies for its own.
    if (!key.IsEmpty() && std::strcmp(key.GetText(), kDefaultPasswordStoreKey) != 0) {
        return;
    }
    // Values sealed under the shipped key exist once the server has an
    // identity, stored credentials or a database; a new key would lose them.
    CNBString sealed;
    // One of these settings being present is enough to keep the key. The database check stands
    // last and runs only when none of them is found.
    if (m_registry.GetValue("ServerID", sealed, 0) ||
        m_registry.GetValue("DBPassword", sealed, 0) ||
        m_registry.GetValue("DBUsername", sealed, 0) || HasExistingServerDatabase()) {
        return;
    }
    uint8_t bytes[32];
    // 32 bytes become 44 Base64 characters, which fit here with the closing null.
    char text[64];
    if (!GetSystemRandomBytes(bytes, sizeof bytes) ||
        Base64Encode(bytes, sizeof bytes, text, sizeof text) < 0) {
        LogServerMessage(kLogError,
                         "Unable to make a password store key for this installation because the "
                         "system gave no random bytes; the shipped key stays in force.");
        return;
    }
    if (!m_registry.SetValue(kPasswordStoreKeySetting, CNBString(text), 0)) {
        LogServerMessage(kLogError,
                         "Unable to store the password store key made for this installation; the "
                         "shipped key stays in force.");
        return;
    }
    LogServerMessage(kLogUnusualActivity,
                     "A password store key of its own was made for this installation and stored "
                     "in the machine settings.");
}

// Tries to change the entry first and adds it when epoll answers that the handle is unknown. A
// one-shot socket stays in the set after it has reported, so its later calls take the first way; a
// new handle takes the second.
bool CHVServerAppInd::WatchHandle(int32_t handle, uint64_t tag, uint32_t events) {
    if (m_nPollSet < 0 || handle < 0) {
        return false;
    }
    epoll_event entry{};
    entry.events = events;
    entry.data.u64 = tag;
    return epoll_ctl(m_nPollSet, EPOLL_CTL_MOD, handle, &entry) == 0 ||
           (errno == ENOENT && epoll_ctl(m_nPollSet, EPOLL_CTL_ADD, handle, &entry) == 0);
}

// The handle doubles as the tag, which is how the loop knows the connection again. EPOLLRDHUP
// wakes it also when the peer has closed its sending side.
void CHVServerAppInd::WatchConnection(int32_t handle) {
    // Called on the waiting thread; the socket reports once, then it is its
    // thread's again until that thread waits once more.
    WatchHandle(handle, static_cast<uint64_t>(handle), EPOLLIN | EPOLLRDHUP | EPOLLONESHOT);
}

void CHVServerAppInd::RunLoop() {
    // Without a poll set or the signal pipe the server could neither accept nor be stopped, so it
    // shuts down instead of looping.
    if (m_nPollSet < 0 || !WatchHandle(NBSignalPipeHandle(), kSignalTag, EPOLLIN)) {
        CNBString text;
        text.Format(128, "The server could not make its poll set: %s", std::strerror(errno));
        LogServerMessage(kLogSevereError, text.GetText());
        SignalServiceStop(kStopCodeStartup);
        Shutdown(false);
        return;
    }
    epoll_event events[kEventsPerWait];
    while (!m_bLoopEnded.load()) {
        // A failed wait, for instance one interrupted by a signal, gives -1; the inner loop is
        // then skipped and the end flag is tested again.
        const int ready = epoll_wait(m_nPollSet, events, kEventsPerWait, kPollStepMs);
        for (int i = 0; i < ready; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kSignalTag) {
                // One report may stand for several signals, so they are read until 0 says that
                // none is left.
                while (const int number = NBReadSignal()) {
                    OnSignal(number);
                }
            } else if (tag == kWakeTag) {
                char drain[64];
                // Emptying the pipe merges any number of wake-ups into one. A byte left behind
                // would make the next wait return at once. The pipe does not block, so the last
                // read fails and ends the loop.
                while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
                }
            } else if (tag == kListenTag) {
                // A stale report for a closed listener is passed over.
                for (int accepted = 0;
                     accepted < kAcceptsPerWake && m_nListenHandle.load() >= 0 && OnAcceptSocket();
                     ++accepted) {
                }
            } else {
                // The second argument tells a broken connection from one with data. A peer that
                // merely closed its sending side does not count as broken here.
                m_threadMgr.HandleSocketEvent(static_cast<int32_t>(tag),
                                              (events[i].events & (EPOLLHUP | EPOLLERR)) != 0);
            }
        }
    }
}

// True means that a connection was taken off the queue, even if it was then refused, and that the
// loop may ask again. False ends the round because the accept brought none.
bool CHVServerAppInd::OnAcceptSocket() {
    auto socket = std::make_unique<CNBSocket>(GetConnectionFactory());
    if (!m_listenSocket.Accept(*socket)) {
        return false;
    }
    // The connection has to be accepted before it can be turned away; left in the queue it would
    // keep the listener ready and wake the loop again and again.
    if (m_threadMgr.GetThreadCount() >= m_nMaxConnections) {
        socket->Close();
        ++m_nRefused;
        const auto now = std::chrono::steady_clock::now();
        // A zero time means that no refusal has been logged yet, so the first is reported at once.
        // Later ones add up: if 40 come within the interval, the next one after it reports 41.
        if (m_lastRefusalLog == std::chrono::steady_clock::time_point{} ||
            now - m_lastRefusalLog >= std::chrono::seconds(kRefusalLogSeconds)) {
            CNBString text;
            text.Format(160,
                        "Nimbra Pro server refused %d connection(s) because it already serves "
                        "the most connections allowed (MaxConnections %d).",
                        m_nRefused, m_nMaxConnections);
            LogServerMessage(kLogUnusualActivity, text.GetText());
            m_nRefused = 0;
            m_lastRefusalLog = now;
        }
        return true;
    }
    // Set before the hand-over, because the move leaves this pointer empty and the socket then
    // belongs to the connection's side.
    socket->SetLogsProtocolErrors(true);
    StartConnectionThread(std::move(socket));
    return true;
}

// SIGUSR1 asks for the status and a forced report and leaves the server running; any other number
// that arrives here is taken as a stop request.
void CHVServerAppInd::OnSignal(int number) {
    if (number == SIGUSR1) {
        WriteStatusLines();
        GenerateReportString(true);
        return;
    }
    // The exchange lets the first stop signal through and drops repeats, so the line is logged
    // once and Shutdown is not entered again from here.
    if (m_bStopLogged.exchange(true)) {
        return;
    }
    CNBString text;
    text.Format(128, "%s was shutdown because the service received a stop control request.",
                m_names.m_service.m_pszDisplayName);
    LogServerMessage(kLogInformation, text.GetText());
    Shutdown(true);
}

// Gives 0 while nothing is listening, which WriteStatusLines shows as an unknown port.
int32_t CHVServerAppInd::GetListeningPort() {
    return m_nListenHandle.load() >= 0 ? m_listenSocket.GetLocalPort() : 0;
}

void CHVServerAppInd::GetSessionCounts(int32_t& total, int32_t& web, int32_t& admin,
                                       int32_t& soap) {
    // This class knows no sessions of its own, so it reports zeros that the status lines can print
    // as they are.
    total = web = admin = soap = 0;
}

void CHVServerAppInd::WriteStatusLines() {
    CNBString text;
    // What the tray icon's tip showed.
    if (const char* tip = StatusTipText(m_nStatus.load())) {
        text.Assign(m_names.m_pszStatusName);
        text.Append(tip);
        text.Append("\n");
    }
    CNBString port;
    if (const int32_t listening = GetListeningPort()) {
        port.Format(64, "Listening on Port: %d \n", listening);
    } else {
        port.Assign("IP: ??\n");
    }
    text.Append(port.GetText());
    int32_t total = 0;
    int32_t web = 0;
    int32_t admin = 0;
    int32_t soap = 0;
    GetSessionCounts(total, web, admin, soap);
    CNBString sessions;
    sessions.Format(96, "Sessions: [%d total] [%d web] [%d admin] [%d SOAP]\n", total, web, admin,
                    soap);
    text.Append(sessions.GetText());
    AppendStatusLines(text);
    m_log.AppendToFile(text.GetText());
}

// Sets the status and logs its text when it differs from the one shown last. Shutting down is
// final: later calls change nothing and return true. A status of 0 keeps the current one and
// merely shows it if that has not been done, and 0xFFFF forgets what was shown so that the current
// text is logged again.
bool CHVServerAppInd::SetServerStatus(int32_t status) {
    if (m_nStatus.load() == kServerStatusShuttingDown) {
        return true;
    }
    if (status == 0xFFFF) {
        m_nShownStatus.store(0);
    } else if (status != 0) {
        // During the first loading pass a request for the running status is recorded as loading,
        // so the log does not announce a running server too early.
        if (status == kServerStatusRunning && IsFirstLoadingPass()) {
            status = kServerStatusLoading;
        }
        m_nStatus.store(status);
    }
    const int32_t current = m_nStatus.load();
    const char* tip = StatusTipText(current);
    // The exchange makes a repeated call silent: setting the running status twice logs one line. A
    // status without text is neither logged nor noted as shown.
    if (tip != nullptr && m_nShownStatus.exchange(current) != current) {
        std::string text = std::string(m_names.m_pszStatusName) + tip;
        LogServerMessage(kLogInformation, text.c_str());
    }
    return m_nShownStatus.load() == current;
}

// The lock counts, not the file: a file left by an ended server can be locked again, since the
// system drops the lock with its last handle. A lock held elsewhere gives 183, while any other
// failure to open or lock gives 5.
bool CHVServerAppInd::CheckSingleInstance(int32_t& error) {
    const std::string folder = NBRunFolder();
    const std::string path =
        (folder.empty() ? std::string(".") : folder) + "/" + m_names.m_pszInstanceLockName;
    // O_CLOEXEC matters because a started program that inherited the handle would keep the lock
    // alive after the server has ended.
    const int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) {
        error = kErrorAccessDenied;
        return false;
    }
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? kErrorAlreadyExists : kErrorAccessDenied;
        close(handle);
        return false;
    }
    // Held until the process ends.
    m_nInstanceLock = handle;
    return true;
}

bool CHVServerAppInd::InitializeXMLPlatform() {
    try {
        xercesc::XMLPlatformUtils::Initialize();
        // Marked only after Initialize has returned, so TerminateXMLPlatform does nothing when the
        // library never came up.
        m_bXmlInitialized.store(true);
        NBSetXmlPlatformInitialized(true);
    } catch (const xercesc::XMLException& exception) {
        // The text is allocated by the XML library and has to go back through its own release.
        char* message = xercesc::XMLString::transcode(exception.getMessage());
        CNBString text;
        text.Format(256, "Error in XML library, message: %s", message ? message : "");
        xercesc::XMLString::release(&message);
        LogServerMessage(kLogError, text.GetText());
    } catch (...) {
        LogServerMessage(kLogError, "Unknown failure in XML library.");
    }
    return true;
}

void CHVServerAppInd::TerminateXMLPlatform() {
    // The exchange allows this to be called from several ways out while Terminate runs at most
    // once for the one Initialize.
    if (m_bXmlInitialized.exchange(false)) {
        NBSetXmlPlatformInitialized(false);
        xercesc::XMLPlatformUtils::Terminate();
    }
}

// Takes over a port change at the start: RebootServerPort holds the wanted port and ServerPort the
// one in use. With 8080 and 80 stored, ServerPort becomes 8080 and 8080 is returned. If that write
// fails, the old port stays in use. A missing setting or a text that is no number gives 99.
int32_t CHVServerAppInd::ReadServerPort() {
    CNBString reboot;
    CNBString current;
    const bool hasReboot = m_registry.GetValue("RebootServerPort", reboot, 0);
    const bool hasCurrent = m_registry.GetValue("ServerPort", current, 0);
    if (!hasReboot || !hasCurrent) {
        LogServerMessage(kLogWarning, !hasReboot
                                          ? "Unable to read from registry entry: RebootServerPort"
                                          : "Unable to read from registry entry: ServerPort");
        return 99;
    }
    int32_t port = 99;
    if (std::strcmp(reboot.GetText(), current.GetText()) != 0) {
        if (m_registry.SetValue("ServerPort", reboot, 0)) {
            ParseDecimal(reboot, port);
            return port;
        }
        LogServerMessage(kLogWarning, "Unable to write to registry entry: ServerPort");
    }
    ParseDecimal(current, port);
    return port;
}

// The flag createFailed separates the reasons for a false result: it is true when the socket could
// not be created, and stays false for a stop during start-up or a failed Listen.
bool CHVServerAppInd::CreateListeningSocket(int32_t port, const char* address, bool& createFailed) {
    createFailed = false;
    // A stop that came during start-up: the port was never read, and a
    // server on its way out takes no port at all.
    if (m_bShuttingDown.load()) {
        return false;
    }
    if (!m_listenSocket.Create(port, SOCK_STREAM, 0, address)) {
        CNBString text;
        text.Assign("Error during Socket Create : ");
        text.Append(m_listenSocket.GetErrorText().GetText());
        LogServerMessage(kLogSevereError, text.GetText());
        createFailed = true;
        return false;
    }
    // A burst of clients must not overflow the queue while the loop accepts
    // (dropped handshakes come back only after a second).
    if (!m_listenSocket.Listen(SOMAXCONN)) {
        CNBString text;
        text.Assign("Error during Socket Listen : ");
        text.Append(m_listenSocket.GetErrorText().GetText());
        LogServerMessage(kLogSevereError, text.GetText());
        m_listenSocket.Close();
        return false;
    }
    // Each wake-up accepts what is pending, then the accept says none is left.
    const int flags = fcntl(m_listenSocket.GetHandle(), F_GETFL);
    // The loop accepts until an accept fails, so a blocking listener would hang it once the queue
    // is empty.
    fcntl(m_listenSocket.GetHandle(), F_SETFL, flags | O_NONBLOCK);
    // The handle is published before it joins the poll set, because the loop passes over listener
    // reports while this value is negative.
    m_nListenHandle.store(m_listenSocket.GetHandle());
    WatchHandle(m_listenSocket.GetHandle(), kListenTag, EPOLLIN);
    return true;
}

void CHVServerAppInd::CloseListeningSocket() {
    // The loop stops accepting before the handle goes; closing it takes it
    // out of the poll set.
    m_nListenHandle.store(-1);
    m_listenSocket.Close();
}

// The lock is taken through the caller's guard, so it outlasts this method and is the caller's to
// release. On a timeout the failure is logged and the caller must not go on as if it held the
// lock.
bool CHVServerAppInd::LockApplicationMutex(CNBMutexMgr& guard) {
    guard.SetSyncObject(&m_applicationMutex);
    if (guard.GetLock(kLongLockTimeoutMs)) {
        return true;
    }
    LogUnexpectedError(kLogSevereError, "CHVServerAppInd application mutex");
    return false;
}

bool CHVServerAppInd::BeginShutdown() {
    // Of several threads that ask, the exchange lets exactly one begin the shutdown. Before a
    // start the first test fails and the shutdown flag stays untouched.
    if (!m_bStarted.load() || m_bShuttingDown.exchange(true)) {
        return false;
    }
    SetServerStatus(kServerStatusShuttingDown);
    return true;
}

void CHVServerAppInd::FinishShutdown(bool /*postClose*/) {
    // The stop code is set before the loop is told to end, since RunServer reads it as soon as the
    // loop and ExitInstance are done.
    SignalServiceStop(kStopCodeNormal);
    PostClose();
}

// Loads the server's UUID and reference number, or makes both on a first start. A stored UUID that
// is malformed is an error and is not replaced. False means that the server has no identity it
// could rely on, for example because a new one could not be stored.
bool CHVServerAppInd::ReadServerIDs() {
    try {
        CNBString stored;
        if (m_registry.GetValue("ServerID", stored, 0)) {
            if (!IsUUIDText(stored.GetText())) {
                // A new identity would not own the server database.
                LogServerMessage(kLogSevereError, "Exception occured initializing server UUID.");
                return false;
            }
            m_strServerUUID = stored;
            CNBString refText;
            // A missing or unreadable number does not stop the start: it becomes 1 and is written
            // back, and only a failed write gives false.
            if (!m_registry.GetValue("ServerRefID", refText, 0) ||
                !ParseDecimal(refText, m_nServerRefID)) {
                LogServerMessage(kLogSevereError,
                                 "Error occured reading the server reference ID from the "
                                 "registry.");
                m_nServerRefID = 1;
                if (!m_registry.SetValue("ServerRefID", CNBString("1"), 0)) {
                    LogServerMessage(kLogSevereError,
                                     "Error occured updating the server reference ID to the "
                                     "registry.");
                    return false;
                }
            }
            return true;
        }
        if (!MakeRandomUUIDText(m_strServerUUID) ||
            !m_registry.SetValue("ServerID", m_strServerUUID, 0)) {
            LogServerMessage(kLogSevereError, "Error occured writing new server UUID to registry.");
            return false;
        }
        m_nServerRefID = 1;
        if (!m_registry.SetValue("ServerRefID", CNBString("1"), 0)) {
            LogServerMessage(kLogSevereError,
                             "Error occured updating the server reference ID to the registry.");
            return false;
        }
        return true;
    } catch (...) {
        LogServerMessage(kLogSevereError, "Exception occured initializing server UUID.");
        return false;
    }
}

// Stores the next number but leaves the member alone: a server running with 4 writes 5, keeps
// using 4, and a later start reads 5. Calling it twice writes 5 both times.
bool CHVServerAppInd::UpdateServerRefID() {
    try {
        CNBString text;
        text.SetInt(m_nServerRefID + 1);
        if (m_registry.SetValue("ServerRefID", text, 0)) {
            return true;
        }
    } catch (...) {
    }
    LogServerMessage(kLogSevereError,
                     "Error occured updating the server reference ID to the registry.");
    return false;
}

// If the mutex cannot be had in time, the flags keep their old value.
void CHVServerAppInd::SetServerStatusFlags(int32_t flags) {
    CNBMutexMgr guard(&m_statusMutex);
    if (guard.GetLock(kLongLockTimeoutMs)) {
        m_nServerStatusFlags = flags;
    }
}

int32_t CHVServerAppInd::GetServerStatusFlags() {
    CNBMutexMgr guard(&m_statusMutex);
    // A lock that could not be had reads as 0, the same as no flags set.
    return guard.GetLock(kLongLockTimeoutMs) ? m_nServerStatusFlags : 0;
}

// Puts the report together from fixed headings, the thread manager's text and the parts that the
// counts and session hooks append, replacing whatever the target held.
void CHVServerAppInd::BuildReportString(CNBString& text) {
    text.Assign("Server Status Report\n*********************************\n");
    text.Append(CErrorLogging::FormatLocalStamp(m_log.Now()).c_str());
    text.Append("\n");
    AppendReportCounts(text);
    text.Append("\n\nThreads:\n");
    CNBString threads;
    m_threadMgr.GenerateReportString(threads);
    text.Append(threads.GetText());
    text.Append("\nSessions:\n");
    AppendSessionReport(text);
    text.Append("\n*********************************\n");
}

void CHVServerAppInd::GenerateReportString(bool force) {
    {
        std::lock_guard<std::mutex> guard(m_reportMutex);
        const auto now = m_reportClock ? m_reportClock() : std::chrono::steady_clock::now();
        // A zero time means that no report has been written yet, so the first call passes without
        // force.
        if (!force && m_nextReport != std::chrono::steady_clock::time_point{} &&
            now < m_nextReport) {
            return;
        }
        // The next time is claimed under the mutex and the report is built after its release, so a
        // second thread returns at once instead of waiting or writing the same report. A forced
        // report moves the next regular one back as well.
        m_nextReport = now + std::chrono::seconds(kReportIntervalSeconds);
    }
    CNBString text;
    BuildReportString(text);
    m_log.AppendToFile(text.GetText());
}

// A missing or non-numeric setting means the native database.
int16_t CHVConfigurableServerDbServerAppInd::GetServerDbConnectionType() {
    int32_t type = CServerDbLocation::kNative;
    if (!ReadNumberSetting("ServerDbType", type)) {
        type = CServerDbLocation::kNative;
    }
    return static_cast<int16_t>(type);
}

// Fills the targets that are not null and skips the others without counting them as failures. A
// missing setting makes the result false, but the remaining ones are still read.
bool CHVConfigurableServerDbServerAppInd::ReadDBOptionsFromRegistry(
    CNBString* userName, CNBString* password, CNBString* dataSource, CNBString* host,
    CNBString* port, int16_t connectionType) {
    bool result = true;
    try {
        CNBRegistry& settings = GetRegistry();
        const struct {
            const char* name;
            CNBString* target;
        } secrets[] = {{"DBUsername", userName}, {"DBPassword", password}};
        for (const auto& secret : secrets) {
            if (secret.target == nullptr) {
                continue;
            }
            CNBString sealed;
            if (!settings.GetValue(secret.name, sealed, 0)) {
                result = false;
                continue;
            }
            secret.target->Empty();
            // A text that cannot be unscrambled gives an empty target, never a half-decoded one,
            // and the result stays as it was.
            if (!sealed.IsEmpty() &&
                !UnscrambleText(sealed.GetText(), *secret.target, kCredentialStrength)) {
                secret.target->Empty();
            }
            secret.target->TrimRight();
        }
        if (dataSource != nullptr && !settings.GetValue("DBName", *dataSource, 0)) {
            result = false;
        }
        const bool oracle = connectionType == CServerDbLocation::kOracle;
        // The setting is read for every connection type, but its absence counts as a failure only
        // for kOracle. The port below follows the same rule.
        if (host != nullptr && !settings.GetValue("DBHost", *host, 0) && oracle) {
            result = false;
        }
        if (port != nullptr && !settings.GetValue("DBPort", *port, 0) && oracle) {
            result = false;
        }
    } catch (...) {
        LogUnexpectedError(kLogError,
                           "CHVConfigurableServerDbServerAppInd::ReadDBOptionsFromRegistry");
        return false;
    }
    return result;
}

void CHVConfigurableServerDbServerAppInd::LoadServerDbLocation(CServerDbLocation& location) {
    // Cleared first, so a native location comes back with empty names and no remains of the
    // caller's earlier values. For the other types a setting that cannot be read simply leaves its
    // field empty.
    location.Clear();
    location.m_nType = GetServerDbConnectionType();
    if (location.IsRDBMS()) {
        ReadDBOptionsFromRegistry(&location.m_strUserName, &location.m_strPassword,
                                  &location.m_strDataSource, &location.m_strHostName,
                                  &location.m_strPort, location.m_nType);
    }
}

bool CHVConfigurableServerDbServerAppInd::SaveServerDbLocation(const CServerDbLocation& location,
                                                               CNBString& errorText) {
    CNBRegistry& settings = GetRegistry();
    CNBString type;
    type.SetInt(location.m_nType);
    if (!settings.SetValue("ServerDbType", type, 0)) {
        errorText = settings.GetErrorText();
        return false;
    }
    const bool rdbms = location.IsRDBMS();
    CNBString sealedUser;
    CNBString sealedPassword;
    // For a native location empty texts are sealed and stored, which overwrites the credentials of
    // a database used before.
    ScrambleText(rdbms ? location.m_strUserName.GetText() : "", sealedUser, kUserNamePadding,
                 kCredentialStrength);
    ScrambleText(rdbms ? location.m_strPassword.GetText() : "", sealedPassword, kPasswordPadding,
                 kCredentialStrength);
    const struct {
        const char* name;
        CNBString value;
    } values[] = {{"DBUsername", sealedUser},
                  {"DBPassword", sealedPassword},
                  {"DBName", rdbms ? location.m_strDataSource : CNBString()},
                  {"DBHost", rdbms ? location.m_strHostName : CNBString()},
                  {"DBPort", rdbms ? location.m_strPort : CNBString()}};
    for (const auto& value : values) {
        // A failed write is an error only for a relational database, which needs these values; for
        // a native one they are just being blanked.
        if (!settings.SetValue(value.name, value.value, 0) && rdbms) {
            errorText = settings.GetErrorText();
            return false;
        }
    }
    return true;
}

// Tells EnsureInstallationKey whether a database may already exist, and leans towards yes when in
// doubt. A relational database counts as existing without being contacted.
bool CHVConfigurableServerDbServerAppInd::HasExistingServerDatabase() {
    CServerDbLocation location;
    location.m_nType = GetServerDbConnectionType();
    if (location.IsRDBMS()) {
        return true;
    }
    CNBString folder;
    GetNativeServerDbFolder(folder);
    if (folder.IsEmpty()) {
        return false;
    }
    std::error_code error;
    const std::filesystem::directory_iterator entries(folder.GetText(), error);
    // A folder that cannot be read may hold one too.
    if (error) {
        // A folder that does not exist proves there is no database; any other error, such as
        // denied access, counts as a possible one.
        return error != std::errc::no_such_file_or_directory;
    }
    // An iterator unlike the end iterator has found at least one entry, whatever it is, and that
    // is taken as a database.
    return entries != std::filesystem::directory_iterator();
}

bool CHVConfigurableServerDbServerAppInd::IsServerDbLocationDifferent(
    const CServerDbLocation& location) {
    CServerDbLocation stored;
    // The comparison uses the settings as they are stored at this moment, so a location saved
    // earlier in the run is taken into account.
    LoadServerDbLocation(stored);
    return stored.DiffersFrom(location, false);
}
