#pragma once
// CKHServerApp: the account server's application object. On the shared
// server base it adds the account cache, the connected product servers,
// the maintenance and discovery threads and the session manager its
// sessions register in; it is what the account database, the log, the
// connection threads and the maintenance rounds reach the server through.
//
//     CKHServerApp app;
//     return app.RunServer(argc, argv);
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "accountserver/app/kh_background_threads.h"
#include "accountserver/app/kh_connected_products.h"
#include "accountserver/app/kh_thread.h"
#include "accountserver/app/kh_upgrade_convert_worker.h"
#include "accountserver/database/keyholm_db.h"
#include "serverbase/app/server_app_ind.h"
#include "serverbase/app/upload_limit.h"
#include "serverbase/app/user_session_mgr.h"

class CKeyholmDbCache;

inline constexpr char kKeyholmVersionText[] = "2.1.3 (Linux)";
inline constexpr char kKeyholmInitializedText[] =
    "Keyholm initialized. Accepting connection requests.";

class CKHServerApp : public CHVConfigurableServerDbServerAppInd,
                     public CKHDbHost,
                     public CKHThreadContext,
                     public CKHMaintContext,
                     public CErrorLogTargets,
                     public CKHConversionHost {
public:
    static constexpr int32_t kDefaultPort = 5100;
    static constexpr char kDiscoveryPortSetting[] = "DiscoveryPort";
    static constexpr char kPoolMinutesSetting[] = "ValidatePooledConnectionMinutes";

    CKHServerApp();
    ~CKHServerApp() override;

    // ---- the server base
    void GetAppDirectory(CNBString& target) override;
    void Shutdown(bool postClose) override;
    bool QueueMailMessage(CNBMailMessage& message) override;
    bool QueueMailMessageList(CNBMailMessageList& list) override;
    bool SaveServerOptions(CServerDbOptions& options) override;
    void GetServerVersionText(CNBString& target) override { target.Assign(kKeyholmVersionText); }
    bool PerformInitialization() override;
    bool StartConnectionThread(std::unique_ptr<CNBSocket> socket) override;

    // "RebootServerPort" (else "ServerPort") becomes "ServerPort"; 5100 when
    // "ServerPort" cannot be read.
    int32_t ReadKeyholmServerPort();
    // The text the discovery answer sends: "ServerPort", or "5100".
    std::string ReadDiscoveryAnswer();
    bool IsDbCacheInitialized() const { return m_bCacheInitialized.load(); }

    // ---- the account database's host
    void GetServerUUIDText(CNBString& target) override { target = GetServerUUIDTextOfBase(); }
    int32_t GetServerRefID() override { return CHVServerAppInd::GetServerRefID(); }
    bool UpdateServerRefID(int32_t serverId) override;
    void GetInitialAdminPassword(CNBString& target) override;
    bool IsServerDbConversionRunning() override;
    bool ReadServerDbLocation(int16_t connectionType, CServerDbLocation& location) override;

    // ---- the connection threads
    CKeyholmDbCache* GetUsableDbCache() override;
    CKeyholmDbCache& GetDbCache() override { return *m_pCache; }
    CKHConnectedProductList& GetConnectedProducts() override { return m_products; }
    CNBUserSessionMgr& GetSessionMgr() override { return m_sessions; }
    int32_t GetServerStatusFlags() override { return CHVServerAppInd::GetServerStatusFlags(); }
    CNBRegistryInd* GetSettings() override { return &GetRegistry(); }

    // ---- the maintenance rounds
    bool ReadKHDbOptions(CKHDbOptions& options) override;
    void CheckUserPasswordsForExpiration() override;
    void KillInactiveThreads() override { GetThreadMgr().KillInactiveThreads(); }
    bool ResyncLDAPUsers() override;
    void ValidateConnections(int32_t minutes) override;
    int32_t ReadPoolValidationMinutes() override;

    // ---- the upgrade and conversion worker
    static constexpr int32_t kSessionWaitTimeoutMs = 60000;
    static constexpr int32_t kSessionWaitPollMs = 500;
    static constexpr int32_t kUpgradePollMs = 1000;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    CKHUpgradeConvertWorkerThread& GetUpgradeWorker() { return *m_pWorker; }
    // The handler of 2108: starts the conversion from the location in use.
    bool StartServerDbConversion(const CServerDbLocation& destination, bool useConverted,
                                 const char* adminName, CNBString& text);
    bool WaitForActiveSessions(CNBString& text) override;
    // For tests: the session wait's bound, poll and clock.
    void SetSessionWaitTimes(int32_t timeoutMs, int32_t pollMs, SteadyClock clock = nullptr);
    CKeyholmDB& GetConversionServerDb() override;
    CKHDbCacheLockState* GetConversionLockState() override;
    CKHDbHost& GetConversionDbHost() override { return *this; }
    void GetServerDbLocationInUse(CServerDbLocation& location) override;
    bool SaveConvertedServerDbLocation(const CServerDbLocation& location,
                                       CNBString& errorText) override;
    void SetLocationChangedFlag() override;
    void SetStartupLogOnly(bool on) override { GetLog().SetStartupLogOnly(on); }

    // ---- the log's targets
    CNBSyncObject* GetServerDbMutex() override { return &m_logMutex; }
    bool WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                         const char* userName) override;
    bool ReadLogOptions(SNBLogOptions& options) override;

protected:
    void AppendReportCounts(CNBString& text) override;
    const CNBMessageFactory* GetConnectionFactory() override;
    void GetNativeServerDbFolder(CNBString& target) override;

private:
    const CNBString& GetServerUUIDTextOfBase() const {
        return CHVServerAppInd::GetServerUUIDText();
    }
    // The settings read at start: the LDAP connection settings, the
    // failed-logon delay.
    void ApplyAccountServerSettings();
    // The Warnings a risky configuration deserves at start.
    void WarnAboutConfiguration();
    void StartBackgroundThreads();
    // The start-up's upgrade of an old native database; whether it was done.
    bool RunAutomaticUpgrade(int16_t type, const CNBString& programDirectory);

    CNBUserSessionMgr m_sessions;
    CKHConnectedProductList m_products;
    std::unique_ptr<CKeyholmDbCache> m_pCache;
    std::unique_ptr<CMaintThreadKHServerInterface> m_pMaint;
    CKHBroadcastThreadState m_broadcast;
    std::unique_ptr<CKHUpgradeConvertWorkerThread> m_pWorker;
    int32_t m_nSessionWaitTimeoutMs = kSessionWaitTimeoutMs;
    int32_t m_nSessionWaitPollMs = kSessionWaitPollMs;
    SteadyClock m_sessionWaitClock;
    // The location the cache opened, its directory the one in use.
    std::unique_ptr<CServerDbLocation> m_pLocationInUse;
    std::mutex m_locationMutex;
    std::atomic<bool> m_bCacheInitialized{false};
    std::atomic<bool> m_bBackgroundStarted{false};
    // The largest upload a connection accepts ("MaxAttachmentBytes").
    std::atomic<int64_t> m_nMaxUploadBytes{kDefaultMaxAttachmentBytes};
    CNBMutex m_logMutex;
    std::mutex m_settingsMutex;
};
