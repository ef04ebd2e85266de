#pragma once
// CHVServerAppInd: the application core every server program shares. It
// owns the settings, the log, the thread manager and the listening socket,
// runs the process (RunServer: start-up on the main thread, the long part on
// an initialization thread, then the poll loop until the stop), and keeps
// the server's identity, status and status flags.
//
// The poll loop stands in for the hidden window: it watches the listening
// socket (accept -> StartConnectionThread), the sockets of the connection
// threads waiting for data (readable -> WakeForRead, closed -> RequestExit)
// and the signal pipe (SIGTERM/SIGINT -> Shutdown; SIGUSR1 -> the status
// lines and the status report in the start-up log).
//
//     class CMyServerApp : public CHVConfigurableServerDbServerAppInd { ... };
//     int main(int argc, char** argv) { return app.RunServer(argc, argv); }
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/nb_string.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/sync/mutex_mgr.h"
#include "common/wire/socket.h"
#include "serverbase/app/error_logging.h"
#include "serverbase/app/hv_service.h"
#include "serverbase/app/hv_thread.h"

class CNBMailMessage;
class CNBMailMessageList;
class CNBMessageFactory;
class CServerDbLocation;
class CServerDbOptions;
class CNBEventLogSink;

// Status the log and the status lines show.
enum : int32_t {
    kServerStatusInitializing = 1,
    kServerStatusRunning = 2,
    kServerStatusShuttingDown = 4,
    kServerStatusNoKeyholm = 8,
    kServerStatusNoServerDb = 16,
    kServerStatusLoading = 32,
};

struct SNBServerAppNames {
    NBProgram m_program;
    SNBServiceNames m_service;
    // "Startup.log" / "Startup.old", the account server's "KHStartup.log" ...
    const char* m_pszStartupLogName;
    const char* m_pszOldLogName;
    // The single-instance lock file in the run folder.
    const char* m_pszInstanceLockName;
    // The name the tip texts begin with ("Nimbra Pro Server").
    const char* m_pszStatusName;
    // The name the start-up refusals begin with ("Keyholm is already running.").
    const char* m_pszProductName = "Nimbra Pro server";
};

class CHVServerAppInd {
public:
    // What stands for the waits "without limit"; logged when it passes.
    static constexpr int32_t kLongLockTimeoutMs = 600000;
    static constexpr int32_t kReportIntervalSeconds = 5;
    static constexpr int32_t kDefaultMaxConnections = 512;
    static constexpr int32_t kRefusalLogSeconds = 60;

    explicit CHVServerAppInd(const SNBServerAppNames& names);
    virtual ~CHVServerAppInd();
    CHVServerAppInd(const CHVServerAppInd&) = delete;
    CHVServerAppInd& operator=(const CHVServerAppInd&) = delete;

    // The process: the run mode, the start-up, the loop, the shutdown; the
    // answer is the exit code (the stop code).
    int32_t RunServer(int argc, char** argv);

    // ---- the operations every part of the server reaches the core through
    virtual void GetAppDirectory(CNBString& target);
    virtual void Shutdown(bool postClose) = 0;
    virtual void SetKeyholmConnected(bool connected) { m_bKeyholmConnected.store(connected); }
    virtual bool IsKeyholmConnected() { return m_bKeyholmConnected.load(); }
    virtual bool QueueMailMessage(CNBMailMessage& message) = 0;
    virtual bool QueueMailMessageList(CNBMailMessageList& list) = 0;
    virtual bool SaveServerOptions(CServerDbOptions& options) = 0;
    virtual void GetServerVersionText(CNBString& target) = 0;
    virtual bool SetServerStatus(int32_t status);
    virtual bool CheckSingleInstance(int32_t& error);
    virtual bool PerformInitialization() = 0;
    virtual bool StartConnectionThread(std::unique_ptr<CNBSocket> socket) = 0;
    virtual bool InitializeXMLPlatform();
    virtual void TerminateXMLPlatform();

    // ---- identity, status flags and the status report
    bool ReadServerIDs();
    bool UpdateServerRefID();
    const CNBString& GetServerUUIDText() const { return m_strServerUUID; }
    int32_t GetServerRefID() const { return m_nServerRefID; }
    void SetServerStatusFlags(int32_t flags);
    int32_t GetServerStatusFlags();
    // Appends the report to the start-up log unless one was written in the
    // last 5 seconds (force: at once).
    void GenerateReportString(bool force = false);
    void BuildReportString(CNBString& text);

    // ---- settings
    int32_t ReadServerPort();
    CNBRegistry& GetRegistry() { return m_registry; }
    // A decimal setting; false when missing or not a number.
    bool ReadNumberSetting(const char* name, int32_t& value);
    bool GetFlushFilesAfterWrite() const { return m_bFlushFilesAfterWrite; }
    int32_t GetSmtpReplyWaitSeconds() const { return m_nSmtpReplyWait; }
    // "SMTPSendMailReplyWaitTime" read as seconds, held to 20..180.
    static int32_t ClampSmtpReplyWait(const CNBString& text);
    int32_t GetListeningPort();

    // ---- state
    bool IsShuttingDown() const { return m_bShuttingDown.load(); }
    bool IsStarted() const { return m_bStarted.load(); }
    int32_t GetServerStatus() const { return m_nStatus.load(); }
    CErrorLogging& GetLog() { return m_log; }
    CHVThreadMgr& GetThreadMgr() { return m_threadMgr; }
    const SNBServerAppNames& GetNames() const { return m_names; }
    // Ends the poll loop (the window's close message).
    void PostClose();

    // ---- for tests: the system log and the time of the status report
    void SetEventLogSink(CNBEventLogSink* sink) { m_pEventLogOverride = sink; }
    void SetReportClock(std::function<std::chrono::steady_clock::time_point()> clock) {
        m_reportClock = std::move(clock);
    }

protected:
    // While the project loader's first pass runs, "running" shows as loading.
    virtual bool IsFirstLoadingPass() { return false; }
    // The counts of the report's first line and the session part.
    virtual void AppendReportCounts(CNBString& text) {
        text.Append("Databases: 0 Global Users: 0");
    }
    virtual void AppendSessionReport(CNBString& /*text*/) {}
    virtual void GetSessionCounts(int32_t& total, int32_t& web, int32_t& admin, int32_t& soap);
    // Further lines of the status lines (the projects and their load states).
    virtual void AppendStatusLines(CNBString& /*text*/) {}
    virtual const CNBMessageFactory* GetConnectionFactory() { return nullptr; }
    // Whether the server's database location already holds a database (one
    // copied in, or an old one to upgrade) whose secrets may be sealed under
    // the shipped key.
    virtual bool HasExistingServerDatabase() { return false; }

    // The listening socket: created and listening on the port, or false
    // with the socket's error logged (the texts of the start-up); false
    // without a word once a shutdown has begun.
    bool CreateListeningSocket(int32_t port, const char* address, bool& createFailed);
    void CloseListeningSocket();
    // After the shutdown's work: the stop code and the end of the loop.
    void FinishShutdown(bool postClose);
    // The settings' key for stored secrets, made for this installation at
    // its first start, unless its database already exists.
    void EnsureInstallationKey();
    CNBMutex& GetApplicationMutex() { return m_applicationMutex; }
    bool LockApplicationMutex(CNBMutexMgr& guard);
    bool BeginShutdown();

    std::atomic<bool> m_bShuttingDown{false};
    std::atomic<bool> m_bStarted{true};
    std::atomic<bool> m_bXmlInitialized{false};
    std::atomic<bool> m_bKeyholmConnected{false};
    bool m_bFlushFilesAfterWrite = true;
    int32_t m_nSmtpReplyWait = 20;

private:
    bool InitInstance(int argc, char** argv, int32_t& exitCode);
    void ExitInstance();
    void RunLoop();
    // The loop's poll set: what it watches stays in it between wake-ups,
    // and a connection socket reports once each time its thread waits.
    bool WatchHandle(int32_t handle, uint64_t tag, uint32_t events);
    void WatchConnection(int32_t handle);
    // False when no connection was pending.
    bool OnAcceptSocket();
    void OnSignal(int number);
    void WriteStatusLines();
    void SetLogFolderFromSettings();
    void WakeLoop();

    SNBServerAppNames m_names;
    CNBRegistry m_registry;
    CErrorLogging m_log;
    std::unique_ptr<CNBEventLogSink> m_pEventLog;
    CNBEventLogSink* m_pEventLogOverride = nullptr;
    CHVThreadMgr m_threadMgr;
    CNBSocket m_listenSocket;
    std::atomic<int32_t> m_nListenHandle{-1};
    CNBMutex m_applicationMutex;
    std::thread m_initThread;
    std::atomic<bool> m_bLoopEnded{false};
    int m_wakePipe[2] = {-1, -1};
    int m_nPollSet = -1;
    int m_nInstanceLock = -1;
    std::atomic<int32_t> m_nStatus{0};
    std::atomic<int32_t> m_nShownStatus{0};
    std::atomic<bool> m_bStopLogged{false};
    CNBString m_strServerUUID;
    int32_t m_nServerRefID = 0;
    CNBMutex m_statusMutex;
    int32_t m_nServerStatusFlags = 1;  // under m_statusMutex
    std::mutex m_reportMutex;
    std::chrono::steady_clock::time_point m_nextReport{};
    std::function<std::chrono::steady_clock::time_point()> m_reportClock;
    int32_t m_nMaxConnections = kDefaultMaxConnections;
    int32_t m_nRefused = 0;
    std::chrono::steady_clock::time_point m_lastRefusalLog{};
};

// Adds the server database's location kept in the settings.
class CHVConfigurableServerDbServerAppInd : public CHVServerAppInd {
public:
    // The sealed user name and password are padded to these lengths.
    static constexpr int32_t kUserNamePadding = 128;
    static constexpr int32_t kPasswordPadding = 64;
    // The one strength both sealed values use.
    static constexpr int32_t kCredentialStrength = 19;

    using CHVServerAppInd::CHVServerAppInd;

    int16_t GetServerDbConnectionType();
    // Null arguments are not read.
    bool ReadDBOptionsFromRegistry(CNBString* userName, CNBString* password, CNBString* dataSource,
                                   CNBString* host, CNBString* port, int16_t connectionType);
    void LoadServerDbLocation(CServerDbLocation& location);
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText);
    bool IsServerDbLocationDifferent(const CServerDbLocation& location);

protected:
    // The location read at start: a relational one cannot be looked into
    // before it is connected to, so it counts as holding one; a native
    // folder holds one when anything is in it.
    bool HasExistingServerDatabase() override;
    // Where the server opens its native database; empty: it has none.
    virtual void GetNativeServerDbFolder(CNBString& target) { target.Empty(); }
};
