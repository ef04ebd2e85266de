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
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "accountserver/app/kh_background_threads.h"
#include "accountserver/app/kh_connected_products.h"
#include "accountserver/app/kh_thread.h"
#include "accountserver/database/keyholm_db.h"
#include "server/app/base/server_app_ind.h"
#include "server/app/base/user_session_mgr.h"

class CKeyholmDbCache;

inline constexpr char kKeyholmVersionText[] = "2.1.3 (Linux)";
inline constexpr char kKeyholmInitializedText[] =
    "Keyholm initialized. Accepting connection requests.";

class CKHServerApp : public CHVConfigurableServerDbServerAppInd,
                     public CKHDbHost,
                     public CKHThreadContext,
                     public CKHMaintContext,
                     public CErrorLogTargets {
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

    // ---- the log's targets
    CNBSyncObject* GetServerDbMutex() override { return &m_logMutex; }
    bool WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                         const char* userName) override;
    bool ReadLogOptions(SNBLogOptions& options) override;

protected:
    void AppendReportCounts(CNBString& text) override;
    const CNBMessageFactory* GetConnectionFactory() override;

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

    CNBUserSessionMgr m_sessions;
    CKHConnectedProductList m_products;
    std::unique_ptr<CKeyholmDbCache> m_pCache;
    std::unique_ptr<CMaintThreadKHServerInterface> m_pMaint;
    CKHBroadcastThreadState m_broadcast;
    std::atomic<bool> m_bCacheInitialized{false};
    std::atomic<bool> m_bBackgroundStarted{false};
    CNBMutex m_logMutex;
    std::mutex m_settingsMutex;
};
