#pragma once
// CErrorLogging: the server log. Each entry goes to up to four targets, each
// with its own level (an entry of kind k reaches a target whose level is k or
// more; level 0 is off): the message log in the server database, the system
// log, an error mail to the administrator, and the start-up log file. Until
// the levels are read from the server database, and whenever the message log
// refuses an entry, entries go to the start-up log so nothing is lost.
//
//     CErrorLogging log("Startup.log", "Startup.old");
//     log.SetLogFolder(folder);
//     log.InitStartupLog(true);           // the last run's log becomes Startup.old
//     log.InstallAsLogHook();             // LogServerMessage now lands here
//     ...                                 // the server database is open
//     log.SetTargets(&targets);
//     log.Initialize(true);               // levels read
//     log.EndStartupPhase();              // the server is up
//
// Logging never throws and never blocks past its bounds: the server
// database's lock, then the writer's own, 15000 ms each; an entry that cannot
// have them is dropped.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"

class CNBEventLogSink;
class CNBMailMessage;

// The levels and the error-mail settings of the server options.
struct SNBLogOptions {
    int16_t m_nMessageLogLevel = 0;
    int16_t m_nEventLogLevel = 0;
    int16_t m_nErrorMailLevel = 0;
    int16_t m_nRecipientKind = 1;
    CNBString m_strErrorMailAddress;
    CNBString m_strErrorMailSender;
    bool m_bWriteAllToStartupLog = false;
};

// What the log needs of the server database around it.
class CErrorLogTargets {
public:
    virtual ~CErrorLogTargets() = default;
    // Taken before the writer's own lock; null when there is none.
    virtual CNBSyncObject* GetServerDbMutex() = 0;
    // False when the message log refused the entry.
    virtual bool WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber,
                                 const char* dbDir, const char* userName) = 0;
    // False when the server database is not open.
    virtual bool ReadLogOptions(SNBLogOptions& options) = 0;
    virtual bool QueueMailMessage(CNBMailMessage& message) = 0;
};

class CErrorLogging {
public:
    static constexpr int32_t kLockTimeoutMs = 15000;

    CErrorLogging(const char* startupLogName, const char* oldLogName);
    ~CErrorLogging();
    CErrorLogging(const CErrorLogging&) = delete;
    CErrorLogging& operator=(const CErrorLogging&) = delete;

    // The folder of the start-up log; a closing "/" is added.
    void SetLogFolder(const std::string& folder);
    const std::string& GetStartupLogPath() const { return m_strStartupLogPath; }
    const std::string& GetOldLogPath() const { return m_strOldLogPath; }
    void SetTargets(CErrorLogTargets* targets) { m_pTargets.store(targets); }
    // The system log; none drops what would go there.
    void SetEventLogSink(CNBEventLogSink* sink) { m_pEventLog = sink; }
    // Local time of the records; tests fix it.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // Makes this object the program's log hook (the previous one is given
    // back by RemoveLogHook).
    void InstallAsLogHook();
    void RemoveLogHook();

    // The last run's "Startup.log" becomes "Startup.old"; with the blank
    // line a new log is created at once. True when the log is ready.
    bool InitStartupLog(bool writeBlankLine);
    // Appends to the log as it stands (a program run that only installs or
    // removes, before the start-up proper).
    void OpenStartupLogForAppend() { m_bStartupLogReady.store(true); }
    // Reads the levels; without an event log its level stays 0.
    bool Initialize(bool eventLogAvailable);
    bool ReadLogOptions();
    void EndStartupPhase() { m_bStartupPhase.store(false); }
    // While on (a server-database conversion) entries go only to the
    // start-up log.
    void SetStartupLogOnly(bool on) { m_bStartupLogOnly.store(on); }

    void LogMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                    const char* userName, bool withoutMail);
    // Appends a text as it is (the status report); false when it cannot.
    bool AppendToFile(const std::string& text);

    // One start-up log record, as the file holds it.
    static std::string FormatStartupRecord(std::time_t when, int32_t kind, const char* text,
                                           int32_t errorNumber, const char* dbDir,
                                           const char* userName);
    // "MM/DD/YY HH:MM:SS" in local time.
    static std::string FormatLocalStamp(std::time_t when);
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

private:
    void WriteEntry(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                    const char* userName, bool withoutMail);
    void WriteToStartupLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                           const char* userName);
    void WriteToEventLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                         const char* userName);
    void SendErrorMail(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                       const char* userName);

    std::string m_strStartupLogName;
    std::string m_strOldLogName;
    std::string m_strFolder;
    std::string m_strStartupLogPath;
    std::string m_strOldLogPath;
    std::atomic<CErrorLogTargets*> m_pTargets{nullptr};
    CNBEventLogSink* m_pEventLog = nullptr;
    std::function<std::time_t()> m_clock;

    std::atomic<bool> m_bEventLogAvailable{false};
    std::atomic<bool> m_bStartupLogReady{false};
    std::atomic<bool> m_bOptionsRead{false};
    std::atomic<bool> m_bStartupPhase{true};
    std::atomic<bool> m_bStartupLogOnly{false};
    SNBLogOptions m_options;  // under m_mutex
    CNBMutex m_mutex;
    bool m_bWriting = false;  // under m_mutex
};
