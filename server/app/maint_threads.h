#pragma once
// The issue server's maintenance threads on the background-thread base: the
// server maintenance thread (session time-outs, the account-server link, the
// server options, mail, pooled connections, a stalled server-database
// conversion), one maintenance thread per loaded project (record locks,
// global users, lexicons, style sheets, hyperlinks, imports, the audit log)
// and the list of the project threads.
//
// Each thread is an interface (held by other threads, to wake or stop it)
// and a processing object on the thread's own stack with the timers. Both
// processing objects reach the server through a context, so tests drive
// their passes with a clock of their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/options/db_options.h"
#include "model/serverdb/server_db_options.h"
#include "server/app/mail/mail_stream.h"
#include "serverbase/app/maint_thread_base.h"

class CHalvornServerDB;
class CHVUpgradeConvertWorkerThread;
class CNBMailMessage;
class CNBMailServer;
class CNBKeyholmUpdate;
class CNimbraDbCache;

// What the maintenance threads ask of the server.
class CNBMaintContext {
public:
    virtual ~CNBMaintContext() = default;
    virtual CHVDateTime Now() { return CHVDateTime(CHVBaseDateTime::kKindNow); }
    virtual bool IsShuttingDown() = 0;
    virtual bool IsKeyholmConnected() = 0;
    // The start-up announcement; its result becomes the connected flag.
    virtual void PerformKeyholmConnect() = 0;
    // The update check over a logon; false when it failed.
    virtual bool CheckKeyholmForUpdates() = 0;
    virtual void ProcessServerUserUpdates() = 0;
    virtual bool ReadServerDbOptions(CServerDbOptions& options) = 0;
    virtual void KillInactiveThreads() = 0;
    // The user sessions' time-outs (the session manager's).
    virtual void TimeoutWebSessionsInactiveSince(const CHVDateTime& when) = 0;
    virtual void TimeoutSoapSessionsInactiveSince(const CHVDateTime& when) = 0;
    // The mail queue of the server database; null while it is not open.
    virtual CHalvornServerDB* GetMailQueue() = 0;
    // What the transports are made with: "SMTPSendMailReplyWaitTime" as the
    // server holds it, the TLS settings, "SendmailPath", the service flag.
    virtual int32_t GetSmtpReplyWaitSeconds() { return 20; }
    virtual NBMailTlsSettings GetMailTlsSettings() { return {}; }
    virtual std::string GetSendmailPath() { return "/usr/sbin/sendmail"; }
    virtual bool IsRunningAsService() { return false; }
    virtual void ValidatePooledConnections(int32_t minutes) = 0;
    // The server database's status flags (-1 when the lock is not had) and
    // the end of a stalled conversion.
    virtual int32_t ReadServerDbStatusFlags(int32_t timeoutMs) = 0;
    virtual void EndFailedServerDbConversion() = 0;
    virtual CHVUpgradeConvertWorkerThread* GetConversionWorker() = 0;
    virtual int32_t ReadValidatePoolMinutes() = 0;

    // Project threads.
    virtual CNimbraDbCache* GetDbCache(int32_t projectId) = 0;
    // The project's options under its cache's read lock; false without a cache.
    virtual bool ReadProjectOptions(int32_t projectId, CNBDbOptions& options) = 0;
    virtual CNBKeyholmUpdate* GetKeyholmUpdate() = 0;
};

class CMaintThreadServerInterface : public CMaintThreadInterfaceBase {
public:
    explicit CMaintThreadServerInterface(CNBMaintContext& context);
    ~CMaintThreadServerInterface() override;

    int32_t GetDatabaseID() const override { return 0; }
    bool SpawnMaintThread() override;
    // Stops the thread and waits for it to end.
    void ShutdownAndJoin();
    CNBMaintContext& GetContext() { return m_context; }

    bool m_mailReason = false;
    bool m_optionsReason = false;
    bool m_validateReason = false;
    bool m_keyholmCheckReason = false;

private:
    CNBMaintContext& m_context;
    std::thread m_thread;
};

// A transport's retry state: failed connections in a row and the time
// before which the transport is not tried again (unset: any time).
struct SNBMailRetryState {
    int16_t m_count = 0;
    CHVDateTime m_time;
};

class CMaintThreadServerProcessing {
public:
    static constexpr int32_t kWaitMilliseconds = 30000;
    static constexpr int32_t kSessionCheckSeconds = 30;
    static constexpr int32_t kStalledConversionMinutes = 10;

    explicit CMaintThreadServerProcessing(CMaintThreadServerInterface& owner);
    void Run();
    // The thread's first steps, then one pass of work as the loop runs it
    // after each wait.
    void Begin();
    void RunPass();
    void PerformReadOptionsFromDatabase();
    void PerformSessionTimeoutCheck();
    void PerformKeyholmCheck();
    void PerformServerDbConversionCheck();
    void PerformValidatePooledConnections();

    // Sending the mail queue.
    void PerformSendMail();
    bool IsMailReadyToSend(const SNBMailRetryState& retry);
    void SendEmailViaSMTP();
    void SendEmailViaMAPI();
    bool SendEmailForThisDatabase(CNBMailServer& transport, bool onePerConnection);
    bool SendEmailForMessage(CNBMailMessage& message, CNBMailServer& transport);
    void ResetRetryCount(SNBMailRetryState& retry);
    // 5, 15, 30, then 60 minutes after the 1st, 2nd, 3rd and later failures.
    void ScheduleRetry(SNBMailRetryState& retry);

    const SNBMailRetryState& GetSmtpRetry() const { return m_smtpRetry; }
    const SNBMailRetryState& GetMapiRetry() const { return m_mapiRetry; }
    bool IsMailWaiting() const { return m_mailWaiting; }

    const CHVDateTime& GetNextKeyholmCheck() const { return m_nextKeyholmCheck; }
    int32_t GetKeyholmCheckSeconds() const { return m_keyholmCheckSeconds; }

private:
    CMaintThreadServerInterface& m_owner;
    CNBMaintContext& m_context;
    CServerDbOptions m_options;
    CHVDateTime m_nextSessionCheck;
    CHVDateTime m_nextKeyholmCheck;
    CHVDateTime m_nextPoolValidation;
    bool m_mailWaiting = false;
    bool m_moreMail = false;
    SNBMailRetryState m_smtpRetry;
    SNBMailRetryState m_mapiRetry;
    int32_t m_keyholmCheckSeconds = 300;
    int32_t m_poolValidationMinutes = 5;
};

class CNBMaintThreadInterface : public CMaintThreadInterfaceBase {
public:
    CNBMaintThreadInterface(CNBMaintContext& context, int32_t databaseId);
    ~CNBMaintThreadInterface() override;

    int32_t GetDatabaseID() const override { return m_nDatabaseId; }
    // Records the thread in the project's cache; the cache is looked up
    // before the thread starts, so a missing one starts nothing.
    bool SpawnMaintThread() override;
    CNBMaintContext& GetContext() { return m_context; }
    // The thread's start delay (500 ms); tests shorten it.
    void SetStartDelayMs(int32_t delay) { m_nStartDelayMs = delay; }
    // Set by the thread once it has deleted its interface.
    std::shared_ptr<std::atomic<bool>> GetEndedFlag() const { return m_pEnded; }

    bool m_fenlarkReason = false;
    bool m_mailImportReason = false;
    bool m_lockCleanupReason = false;
    bool m_optionsReason = false;
    bool m_styleSheetReason = false;
    bool m_auditLogReason = false;
    bool m_globalUserReason = false;

private:
    static void ThreadProc(CNBMaintThreadInterface* owner);

    CNBMaintContext& m_context;
    int32_t m_nDatabaseId;
    int32_t m_nStartDelayMs = 500;
    std::shared_ptr<std::atomic<bool>> m_pEnded = std::make_shared<std::atomic<bool>>(false);
};

class CNBMaintThreadProcessing {
public:
    static constexpr int32_t kLockCleanupSeconds = 1800;
    static constexpr int32_t kGlobalUserSeconds = 15;
    static constexpr int32_t kLexiconSeconds = 300;
    // The global-user merge waits at most this long for the cache.
    static constexpr int32_t kGlobalUserWaitMs = 60000;

    explicit CNBMaintThreadProcessing(CNBMaintThreadInterface& owner);
    virtual ~CNBMaintThreadProcessing() = default;
    void Run();
    // The first steps of the thread, then one pass as the loop runs it.
    void Begin();
    void RunPass();

    void PerformReadOptionsFromDatabase();
    virtual void PerformLockCleanup();
    virtual void PerformKeyholmUpdate();
    virtual void PerformAuditLogArchive();
    virtual void PerformLexiconImport();
    virtual void PerformFenlarkImport();
    virtual void PerformPOP3Import();
    virtual void PerformStyleSheetImport();
    virtual void PerformExpiredHyperlinkRemoval();
    void ComputeNextHyperlinkCheck(CNimbraDbCache* cache);

    int32_t GetWaitMilliseconds() const { return m_waitMilliseconds; }
    const CHVDateTime& GetNextMailImport() const { return m_nextMailImport; }
    const CHVDateTime& GetNextHyperlinkCheck() const { return m_nextHyperlinks; }

protected:
    // The next run of a step: now + period, or never for period 0.
    CHVDateTime NextRun(int32_t periodSeconds);
    bool CheckMailImportSettings();
    CNimbraDbCache* GetCache();

    CNBMaintThreadInterface& m_owner;
    CNBMaintContext& m_context;
    int32_t m_databaseId = -1;
    CNBDbOptions m_options;
    CHVDateTime m_nextFenlark;
    CHVDateTime m_nextMailImport;
    CHVDateTime m_nextLockCleanup;
    CHVDateTime m_nextGlobalUsers;
    CHVDateTime m_nextHyperlinks;
    CHVDateTime m_nextLexicons;
    CHVDateTime m_nextStyleSheets;
    int32_t m_waitMilliseconds = 15000;
    int32_t m_mailImportSeconds = 0;
    int32_t m_fenlarkSeconds = 0;
    int32_t m_styleSheetSeconds = 0;
    CNBString m_strStyleSheetFolder;
};

// The project maintenance threads by database id.
class CMaintThreadList {
public:
    explicit CMaintThreadList(CNBMaintContext& context) : m_context(context) {}
    ~CMaintThreadList();

    bool AddMaintThreadToList(CNBMaintThreadInterface* thread);
    CNBMaintThreadInterface* FindMaintThread(int32_t databaseId, int32_t& index);
    bool StartProjectMaintThread(int32_t databaseId);
    void ShutdownSingleMaintThread(int32_t databaseId);
    void ShutdownAllMaintThreads();
    void WakeProjectThread(int32_t databaseId, bool CNBMaintThreadInterface::*reason);
    // For tests: the start delay of the threads made from now on.
    void SetStartDelayMs(int32_t delay) { m_nStartDelayMs = delay; }

private:
    // The shutdown returns once the thread no longer uses the context.
    void ShutdownAndWait(CNBMaintThreadInterface* thread);

    CNBMaintContext& m_context;
    CNBMutex m_mutex;
    std::vector<CNBMaintThreadInterface*> m_threads;  // under m_mutex
    int32_t m_nStartDelayMs = 500;
};
