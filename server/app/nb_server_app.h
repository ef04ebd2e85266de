#pragma once
// CNBServerApp: the issue server's application object. On the shared base
// it adds the server database, the account-server link and its global-user
// update, the server and project maintenance threads, the project loader,
// the upgrade worker and the default project, and it is what the server
// database, the log, the account-server exchanges and the maintenance
// threads reach the server through.
//
//     CNBServerApp app;
//     return app.RunServer(argc, argv);
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/nb_string.h"
#include "common/wire/message_factory.h"
#include "server/app/keyholm_update.h"
#include "server/app/mail/mail_stream.h"
#include "server/app/maint_threads.h"
#include "server/app/project_loader.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/app/server_app_ind.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/app/user_session_mgr.h"

class CNimbraServerDB;
class CNBServerAppHooks;

inline constexpr char kNimbraServerVersionText[] = "7.0.3 (Linux)";

class CNBServerApp : public CHVConfigurableServerDbServerAppInd {
public:
    static constexpr int32_t kDefaultKeyholmPort = 5100;
    static constexpr int16_t kDefaultMaxCodeBaseProjects = 250;
    static constexpr int32_t kReportLockTimeoutMs = 1000;

    CNBServerApp();
    ~CNBServerApp() override;

    void Shutdown(bool postClose) override;
    void SetKeyholmConnected(bool connected) override;
    bool QueueMailMessage(CNBMailMessage& message) override;
    bool QueueMailMessageList(CNBMailMessageList& list) override;
    bool SaveServerOptions(CServerDbOptions& options) override;
    void GetServerVersionText(CNBString& target) override {
        target.Assign(kNimbraServerVersionText);
    }
    bool PerformInitialization() override;
    bool StartConnectionThread(std::unique_ptr<CNBSocket> socket) override;

    CNimbraServerDB& GetServerDB() { return *m_pServerDb; }
    bool IsServerDbInitialized() const { return m_bServerDbInitialized.load(); }
    // The project's name in the server's project list; false when unlisted.
    bool GetProjectEntryName(int32_t projectId, CNBString& name);
    bool ReadKeyholmAddressAndPort(int32_t& port, CNBString& address);
    void GetKeyholmAddress(CNBString& address, int32_t& port);
    int16_t ReadMaxCodeBaseProjects();
    // "CodeBaseLogLimitMB" and "CodeBaseLogMaxAgeMinutes": when the logs of
    // the native databases opened from now on are checkpointed.
    void ApplyLogBounds();
    void ProcessServerUserUpdates();
    // A connection that finds the account server down announces the issue
    // server again at once rather than waiting for the maintenance pass, at
    // most once a second across all of them; true when it is up.
    bool ReconnectKeyholm();
    bool SetProjectUpgradeInProgress(bool inProgress);
    CNBKeyholmUpdate& GetKeyholmUpdate() { return m_keyholmUpdate; }
    CMaintThreadServerInterface& GetServerMaintThread() { return *m_pServerMaint; }
    CMaintThreadList& GetMaintThreadList() { return *m_pMaintList; }
    CProjectLoaderThread& GetProjectLoader() { return *m_pLoader; }
    CNBUpgradeConvertWorkerThread& GetUpgradeWorker() { return m_upgradeWorker; }
    CNBUserSessionMgr& GetUserSessionMgr() { return m_sessionMgr; }
    // "<home>/tmp", made 0700 and emptied: where the connections store the
    // files they receive, out of other local users' sight. Empty when it
    // cannot be made.
    static std::string PrepareTempFolder(const std::string& home);
    const std::string& GetTempFolder() const { return m_strTempFolder; }
    void SetServerDbConversionInProgress(bool on) { m_bConversionInProgress.store(on); }
    bool IsServerDbConversionInProgress() const { return m_bConversionInProgress.load(); }

protected:
    bool IsFirstLoadingPass() override;
    void AppendReportCounts(CNBString& text) override;
    void AppendStatusLines(CNBString& text) override;
    void AppendSessionReport(CNBString& text) override;
    void GetSessionCounts(int32_t& total, int32_t& web, int32_t& admin, int32_t& soap) override;
    const CNBMessageFactory* GetConnectionFactory() override { return &m_factory; }
    void GetNativeServerDbFolder(CNBString& target) override;

private:
    friend class CNBServerAppHooks;

    // The announcement to the account server; true when it was delivered.
    bool AnnounceToKeyholm(bool startup);
    void BuildProjectListAndLoad();
    // "DefaultProjectName" set and no project defined: the project is made.
    void CreateDefaultProject();

    static constexpr int64_t kKeyholmReconnectGapMs = 1000;

    std::unique_ptr<CNimbraServerDB> m_pServerDb;
    // Before the hooks and threads that reach it, after them at the end.
    CNBUserSessionMgr m_sessionMgr;
    std::unique_ptr<CNBServerAppHooks> m_pHooks;
    CNBMessageFactory m_factory;
    CNBKeyholmUpdate m_keyholmUpdate;
    CNBUpgradeConvertWorkerThread m_upgradeWorker;
    std::unique_ptr<CMaintThreadServerInterface> m_pServerMaint;
    std::unique_ptr<CMaintThreadList> m_pMaintList;
    std::unique_ptr<CProjectLoaderThread> m_pLoader;
    std::atomic<bool> m_bServerDbInitialized{false};
    std::atomic<bool> m_bConversionInProgress{false};
    // Read once at start, with its Warning, before the maintenance threads run.
    CNBMailTlsStartSettings m_mailTlsSettings;
    std::atomic<bool> m_bProjectUpgradeInProgress{false};
    std::atomic<bool> m_bBackgroundStarted{false};
    // The steady clock's millisecond of the last reconnection a connection tried.
    std::atomic<int64_t> m_nLastKeyholmReconnectMs{-kKeyholmReconnectGapMs};
    int16_t m_nMaxCodeBaseProjects = kDefaultMaxCodeBaseProjects;
    CNBMutex m_keyholmMutex;
    CNBString m_strKeyholmAddress;  // under m_keyholmMutex
    int32_t m_nKeyholmPort = kDefaultKeyholmPort;
    // Set at start, before the first connection.
    std::string m_strTempFolder;
};
