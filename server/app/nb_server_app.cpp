/*
 * Brings the issue server up, ties its parts together while it runs and takes it down again. The
 * constructor registers one adapter object, through which the server database, project caches,
 * log, account link and maintenance threads call back into the application. PerformInitialization
 * opens the server database, announces the server to Keyholm, opens the listening socket and then
 * starts the background threads. The project list is built once Keyholm is connected, either at
 * the end of that sequence or later from SetKeyholmConnected. Shutdown stops the threads that use
 * the server database before closing it, and the destructor withdraws the registered pointers.
 */
#include "server/app/nb_server_app.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "common/sync/read_lock_list.h"
#include "common/time/date_time.h"
#include "common/wire/socket.h"
#include "common/wire/winsock_text.h"
#include "messages/message_registry.h"
#include "messages/message_texts.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "server/app/mail/mail_stream.h"
#include "server/app/mail/mapi_mail.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/nb_thread.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"

namespace {

// Filled by position, so an entry added here has to follow the order of SNBServerAppNames.
const SNBServerAppNames kIssueServerNames = {
    NBProgram::kIssueServer,
    // Above the shutdown's 60 s wait for the connection threads.
    {"NimbraSrv", "Nimbra Pro Server", 120},
    "Startup.log",
    "Startup.old",
    "Prevent2ndNimbraInstance",
    "Nimbra Pro Server",
};

// The status report hook is a plain function with no room for an object, so it finds the
// application here. The constructor sets the pointer and the destructor clears it; it is atomic
// because a report may be asked for on another thread.
std::atomic<CNBServerApp*> g_pStatusReportApp{nullptr};

// Loads the pointer once, so the test and the call use the same value. Without an application
// there is simply no report.
void IssueServerStatusReport(const char* /*callerPart*/) {
    if (CNBServerApp* app = g_pStatusReportApp.load()) {
        app->GenerateReportString();
    }
}

}  // namespace

// What the server database, the project caches, the log, the
// account-server exchanges and the maintenance threads ask of the issue
// server.
class CNBServerAppHooks : public CServerDbHost,
                          public CNBCacheServerRoad,
                          public CErrorLogTargets,
                          public CNBKeyholmLink,
                          public CNBMaintContext,
                          public CHVThreadServer,
                          public CNBAdminServerLink {
public:
    // Runs while the application is still being constructed, so it may only store the reference
    // and must not call through it.
    explicit CNBServerAppHooks(CNBServerApp& app) : m_app(app) {}

    // ---- CServerDbHost
    bool IsShuttingDown() override { return m_app.CHVServerAppInd::IsShuttingDown(); }
    // The qualified name picks the base class's version and bypasses virtual dispatch; the same
    // holds for the other calls written this way.
    bool GetFlushFilesAfterWrite() override {
        return m_app.CHVServerAppInd::GetFlushFilesAfterWrite();
    }
    // Every program's data lives under NIMBRA_HOME, so the server database's
    // folder goes there rather than beside the program.
    void GetAppDirectory(CNBString& target) override {
        // The result ends in a slash: a home of /srv/nb gives /srv/nb/, and without a home it is
        // ./, the working directory.
        const std::string home = NBNimbraHome();
        target.Assign((home.empty() ? std::string(".") : home).c_str());
        target.AppendChar('/');
    }
    void GetTempFolder(CNBString& target) override {
        // The application's folder is empty until PrepareTempFolder has run, and stays empty when
        // that failed; the host's own choice then serves instead.
        if (m_app.GetTempFolder().empty()) {
            CServerDbHost::GetTempFolder(target);
        } else {
            target.Assign(m_app.GetTempFolder().c_str());
        }
    }
    void GetServerUUIDText(CNBString& target) override { target = m_app.GetServerUUIDText(); }
    int32_t GetServerRefID() override { return m_app.CHVServerAppInd::GetServerRefID(); }
    bool UpdateServerRefID(int32_t /*serverId*/) override {
        return m_app.CHVServerAppInd::UpdateServerRefID();
    }
    uint16_t ReadMaxCodeBaseProjects() override {
        return static_cast<uint16_t>(m_app.ReadMaxCodeBaseProjects());
    }
    // The application's loader reports no result, so the answer here is true in every case.
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        m_app.CHVConfigurableServerDbServerAppInd::LoadServerDbLocation(location);
        return true;
    }
    bool ReadDBOptionsFromRegistry(int16_t connectionType, CServerDbLocation& settings) override {
        // The type is set before the read, so the caller has it even when the other settings
        // cannot be read.
        settings.m_nType = connectionType;
        return m_app.CHVConfigurableServerDbServerAppInd::ReadDBOptionsFromRegistry(
            &settings.m_strUserName, &settings.m_strPassword, &settings.m_strDataSource,
            &settings.m_strHostName, &settings.m_strPort, connectionType);
    }
    bool WriteDBOptionsToRegistry(const CServerDbLocation& settings) override {
        CNBString error;
        return m_app.SaveServerDbLocation(settings, error);
    }
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        return m_app.SetProjectUpgradeInProgress(inProgress);
    }
    // The automatic project upgrade: one run of the whole list, the users'
    // conflicts resolved automatically (merge mode 3).
    bool StartProjectUpgrades(const CNBDbProjectList& projects) override {
        CNBString reply;
        if (m_app.m_upgradeWorker.StartProjectUpgradeConvert(reply, true, projects, projects, 1, 3,
                                                             nullptr, false, 0)) {
            return true;
        }
        // The worker gives its reason for not starting in the reply; it goes to the log because
        // the caller gets only the false.
        LogServerMessage(kLogError, reply.GetText());
        return false;
    }
    void WakeProjectLoader() override {
        // The destructor resets the threads before it withdraws this object, so a late call can
        // find null here. The other wake and maintenance calls test their pointers for the same
        // reason.
        if (m_app.m_pLoader) {
            m_app.m_pLoader->Wake();
        }
    }
    void WakeMailThread() override {
        if (m_app.m_pServerMaint) {
            m_app.m_pServerMaint->WakeWithReason(&m_app.m_pServerMaint->m_mailReason);
        }
    }
    bool StartProjectMaintThread(int32_t projectId) override {
        return m_app.m_pMaintList && m_app.m_pMaintList->StartProjectMaintThread(projectId);
    }
    void ShutdownSingleMaintThread(int32_t projectId) override {
        if (m_app.m_pMaintList) {
            m_app.m_pMaintList->ShutdownSingleMaintThread(projectId);
        }
    }
    // The upgrade's conflict search compares a project's users with these.
    CHVUserList* CloneUserList(CHVDateTime* timeStamp) override {
        // The copy belongs to the caller. The overload for the caches below wraps the same kind of
        // copy in a unique_ptr.
        return m_app.m_keyholmUpdate.CloneUserList(timeStamp);
    }

    // ---- CNBCacheServerRoad (the project loads merge the global users
    // through it, so the server database's own account link stays off)
    bool QueueMailMessage(std::unique_ptr<CNBMailMessage> message) override {
        // A null message answers false. The message object is deleted on return whether or not it
        // was queued, since the queue keeps a record and not the object.
        return message && m_app.QueueMailMessage(*message);
    }
    // The list is emptied after a failure too, so a caller cannot try again with the same list.
    bool QueueMailMessageList(CNBMailMessageList& messages) override {
        const bool queued = m_app.QueueMailMessageList(messages);
        messages.RemoveAll();
        return queued;
    }
    // SMTP counts only together with a host, while MAPI is enough by itself. SMTP switched on with
    // no host and MAPI off therefore answers false, as do options that cannot be read.
    bool IsEmailNotificationEnabled() override {
        CServerDbOptions options;
        return ReadServerDbOptions(options) &&
               ((options.m_bSmtpEnabled && !options.m_strSmtpHost.IsEmpty()) ||
                options.m_bMapiEnabled);
    }
    bool GetProjectEntryName(int32_t projectId, CNBString& name) override {
        return m_app.GetProjectEntryName(projectId, name);
    }
    bool IsUpdateNeeded(const CHVDateTime& since) override {
        return m_app.m_keyholmUpdate.IsUpdateNeeded(&since);
    }
    std::unique_ptr<CHVUserList> CloneChangedUserList(const CHVDateTime& since,
                                                      CHVDateTime& stampOut) override {
        return std::unique_ptr<CHVUserList>(
            m_app.m_keyholmUpdate.CloneChangedUserList(since, &stampOut));
    }
    std::unique_ptr<CHVUserList> CloneUserList(CHVDateTime& stampOut) override {
        return std::unique_ptr<CHVUserList>(m_app.m_keyholmUpdate.CloneUserList(&stampOut));
    }

    // ---- CErrorLogTargets
    CNBSyncObject* GetServerDbMutex() override { return &m_app.m_pServerDb->GetServerDbLock(); }
    bool WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                         const char* userName) override {
        // The database answers -1 when the entry was not written; this turns it into the log's
        // true or false.
        return m_app.m_pServerDb->WriteLogMessage(kind, text, errorNumber, dbDir, userName,
                                                  nullptr) != -1;
    }
    // Before the server database is open the log has to live with its own settings, so this
    // answers false without touching the options.
    bool ReadLogOptions(SNBLogOptions& options) override {
        if (!m_app.IsServerDbInitialized()) {
            return false;
        }
        return m_app.m_pServerDb->ReadLogOptions(
            options.m_nMessageLogLevel, options.m_nEventLogLevel, options.m_nErrorMailLevel,
            options.m_strErrorMailAddress, options.m_strErrorMailSender,
            options.m_bWriteAllToStartupLog, options.m_nRecipientKind);
    }
    bool QueueMailMessage(CNBMailMessage& message) override {
        return m_app.QueueMailMessage(message);
    }

    // ---- CNBKeyholmLink
    void GetKeyholmAddress(CNBString& address, int32_t& port) override {
        m_app.GetKeyholmAddress(address, port);
    }
    bool IsServerDbInitialized() override { return m_app.IsServerDbInitialized(); }
    // The password lives in the server database's options, which is why start-up opens that
    // database before it announces the server. On false the caller's string is unchanged.
    bool GetKeyholmConnectionPassword(CNBString& password) override {
        CServerDbOptions options;
        if (!m_app.m_pServerDb->ReadServerDbOptions(options)) {
            return false;
        }
        password = options.m_strAccountServerPassword;
        return true;
    }
    void SetKeyholmConnected(bool connected) override { m_app.SetKeyholmConnected(connected); }
    // Only sets the reason and wakes the thread, so the caller does not wait for the exchange with
    // Keyholm.
    void WakeKeyholmCheck() override {
        if (m_app.m_pServerMaint) {
            m_app.m_pServerMaint->WakeWithReason(&m_app.m_pServerMaint->m_keyholmCheckReason);
        }
    }
    bool PerformUpdateFromKeyholm(const CHVDateTime& timeStamp) override {
        return m_app.m_keyholmUpdate.PerformUpdateFromKeyholm(timeStamp);
    }

    // ---- CNBMaintContext
    bool IsKeyholmConnected() override { return m_app.IsKeyholmConnected(); }
    bool ReconnectKeyholm() override { return m_app.ReconnectKeyholm(); }
    // The announcement's result goes through SetKeyholmConnected, which also updates the users,
    // builds the project list if still needed and sets the status. Unlike ReconnectKeyholm, it
    // keeps no gap between attempts itself.
    void PerformKeyholmConnect() override {
        m_app.SetKeyholmConnected(m_app.AnnounceToKeyholm(true));
    }
    // Hands over no request and no place for an answer: what counts is whether the exchange itself
    // succeeded.
    bool CheckKeyholmForUpdates() override {
        CNBKeyholmConnection connection;
        return connection.HandleSendRequest(nullptr, nullptr, {}, false, true, nullptr);
    }
    void ProcessServerUserUpdates() override { m_app.ProcessServerUserUpdates(); }
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        return m_app.IsServerDbInitialized() && m_app.m_pServerDb->ReadServerDbOptions(options);
    }
    void KillInactiveThreads() override { m_app.GetThreadMgr().KillInactiveThreads(); }
    void TimeoutWebSessionsInactiveSince(const CHVDateTime& when) override {
        m_app.m_sessionMgr.TimeoutWebSessionsInactiveSince(when, 0);
    }
    void TimeoutSoapSessionsInactiveSince(const CHVDateTime& when) override {
        m_app.m_sessionMgr.TimeoutSoapSessionsInactiveSince(when, 0);
    }
    // PerformSendMail of the maintenance thread sends from this queue.
    CHalvornServerDB* GetMailQueue() override {
        // The pointer stays the application's; null tells the mail step that there is no queue to
        // read yet.
        return m_app.IsServerDbInitialized() ? m_app.m_pServerDb.get() : nullptr;
    }
    int32_t GetSmtpReplyWaitSeconds() override { return m_app.GetSmtpReplyWaitSeconds(); }
    NBMailTlsSettings GetMailTlsSettings() override { return m_app.m_mailTlsSettings.Get(); }
    std::string GetSendmailPath() override {
        // Read from the registry at each call, so a changed path applies without a restart.
        return CMAPIMail::ReadSendmailPath(m_app.GetRegistry());
    }
    // Connections sit in two places, the common pool and the server database itself, and both need
    // the check.
    void ValidatePooledConnections(int32_t minutes) override {
        GetDBConnectionPool().ValidateConnections(minutes);
        m_app.m_pServerDb->ValidateConnections(minutes);
    }
    int32_t ReadServerDbStatusFlags(int32_t timeoutMs) override {
        return m_app.m_pServerDb->GetStatusFlags(timeoutMs);
    }
    // Clears the mark in both places that hold it, the application and the database's status
    // flags. If the database's flag stayed, the next maintenance pass would find a conversion
    // still under way.
    void EndFailedServerDbConversion() override {
        m_app.SetServerDbConversionInProgress(false);
        m_app.m_pServerDb->ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_app.m_upgradeWorker; }
    int32_t ReadValidatePoolMinutes() override {
        int32_t minutes = 5;
        // Falls back to 5 when the setting cannot be read, whatever the failed read left in the
        // variable.
        return m_app.ReadNumberSetting("ValidatePooledConnectionMinutes", minutes) ? minutes : 5;
    }
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return m_app.m_pServerDb->GetDbCache(projectId);
    }
    // Copies the options while the read lock is held and lets the lock go on return, so the
    // maintenance thread works on its copy without holding up the cache. A lock not obtained and a
    // project without a cache both answer false.
    bool ReadProjectOptions(int32_t projectId, CNBDbOptions& options) override {
        CNBCacheReadLock lock(projectId);
        CNimbraDbCache* cache = lock.ReadLock() ? lock.GetNimbraDbCache() : nullptr;
        return cache != nullptr && cache->GetDbOptions().Clone(options);
    }
    CNBKeyholmUpdate* GetKeyholmUpdate() override { return &m_app.m_keyholmUpdate; }

    // ---- CNBAdminServerLink (the rest is shared with the faces above)
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText) override {
        return m_app.SaveServerDbLocation(location, errorText);
    }
    bool IsFirstLoadingPass() override { return m_app.IsFirstLoadingPass(); }
    CNBUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_app.m_upgradeWorker; }
    void SetServerDbConversionInProgress(bool on) override {
        m_app.SetServerDbConversionInProgress(on);
    }
    void SetServerStatusFlags(int32_t flags) override { m_app.SetServerStatusFlags(flags); }

    // ---- server options (CNBAdminServerLink; ReadSetting is the threads')
    bool WriteSetting(const char* name, const CNBString& value, CNBString& errorText) override {
        if (m_app.GetRegistry().SetValue(name, value, 0)) {
            return true;
        }
        errorText = m_app.GetRegistry().GetErrorText();
        return false;
    }
    bool SaveServerOptions(CServerDbOptions& options) override {
        return m_app.SaveServerOptions(options);
    }
    // Changes the running value only and writes nothing to the registry. Later connections pick it
    // up through GetKeyholmAddress, which reads under the same mutex.
    void TakeOverKeyholmPort(int32_t port) override {
        CNBMutexMgr guard(&m_app.m_keyholmMutex);
        guard.GetLock(CHVServerAppInd::kLongLockTimeoutMs);
        m_app.m_nKeyholmPort = port;
    }
    void TakeOverKeyholmAddress(const CNBString& address) override {
        CNBMutexMgr guard(&m_app.m_keyholmMutex);
        guard.GetLock(CHVServerAppInd::kLongLockTimeoutMs);
        m_app.m_strKeyholmAddress = address;
    }
    bool GetRunningServerDbLocation(CServerDbLocation& location) override {
        // The server database keeps the type and the data source it opened;
        // the other RDBMS settings it reads from the registry at each
        // reconnect.
        CNimbraServerDB& serverDb = *m_app.m_pServerDb;
        m_app.CHVConfigurableServerDbServerAppInd::LoadServerDbLocation(location);
        // The registry may already name another type than the one in use. Its user, host and port
        // then belong to that other database, so they are cleared rather than mixed with the
        // running type.
        if (location.m_nType != serverDb.GetConnectionType()) {
            location.Clear();
            location.m_nType = serverDb.GetConnectionType();
        }
        // Only this kind of connection has a data source to give; for another one, or for none,
        // the cast yields null and the registry's value stays.
        if (auto* connection = dynamic_cast<CQtDbConnection*>(serverDb.GetConnection())) {
            location.m_strDataSource = connection->GetDataSource();
        }
        if (location.m_nType == CServerDbLocation::kNative) {
            serverDb.GetDefaultServerDbDirectory(location.m_strDirectory);
        }
        // The location is filled in either way; the answer tells whether the database behind it is
        // open.
        return m_app.IsServerDbInitialized();
    }
    bool ListMapiProfiles(CNBDropdownData& profiles, CNBString& defaultProfile) override {
        CMAPIMail mapi(IsRunningAsService(), CMAPIMail::ReadSendmailPath(m_app.GetRegistry()));
        // Stops at the first step that fails, so after false the profiles may be filled while the
        // default name is not.
        return mapi.Initialize() && mapi.GetProfileNames(profiles) &&
               mapi.GetDefaultProfileName(defaultProfile);
    }

    // ---- CHVThreadServer
    CHalvornServerDB* GetServerDB() override { return m_app.m_pServerDb.get(); }
    CNBUserSessionMgr* GetUserSessionMgr() override { return &m_app.m_sessionMgr; }
    int32_t ReadServerDbStatusFlags() override { return m_app.m_pServerDb->GetStatusFlags(-1); }
    int32_t GetServerStatusFlags() override { return m_app.GetServerStatusFlags(); }
    void GetServerVersionText(CNBString& text) override { m_app.GetServerVersionText(text); }
    bool ReadSetting(const char* name, CNBString& value) override {
        return m_app.GetRegistry().GetValue(name, value, 0);
    }

private:
    // The application owns this object, so the reference stays good for as long as the object
    // lives.
    CNBServerApp& m_app;
};

// Builds the parts first and registers the adapter afterwards, so a call that comes in through it
// finds them in place. Nothing is started here: the maintenance and loader threads wait for
// PerformInitialization.
CNBServerApp::CNBServerApp()
    : CHVConfigurableServerDbServerAppInd(kIssueServerNames),
      m_pServerDb(std::make_unique<CNimbraServerDB>()),
      m_pHooks(std::make_unique<CNBServerAppHooks>(*this)) {
    RegisterServerMessages(m_factory);
    m_pServerMaint = std::make_unique<CMaintThreadServerInterface>(*m_pHooks);
    m_pMaintList = std::make_unique<CMaintThreadList>(*m_pHooks);
    // The first callback loads one project at a time and the second sets the running status. Both
    // hold a plain pointer to this object, so the loader must be gone before the application is;
    // the destructor resets it ahead of the other threads.
    m_pLoader = std::make_unique<CProjectLoaderThread>(
        [this] { return m_pServerDb->LoadNextProjectIntoCache(); },
        [this] { SetServerStatus(kServerStatusRunning); });
    // Without this hook the conversion mark would stay set after the worker is done.
    m_upgradeWorker.SetConversionDoneHook([this] { SetServerDbConversionInProgress(false); });
    m_upgradeWorker.SetServerDb(m_pServerDb.get());
    m_upgradeWorker.SetLog(&GetLog());
    SetServerDbHost(m_pHooks.get());
    SetProcessServerDB(m_pServerDb.get());
    SetKeyholmLink(m_pHooks.get());
    SetCacheServerRoad(m_pHooks.get());
    // The thread manager and the session manager have to know each other, so the link is made in
    // both directions.
    GetThreadMgr().SetSessionMgr(&m_sessionMgr);
    GetThreadMgr().SetServer(m_pHooks.get());
    m_sessionMgr.SetThreadMgr(&GetThreadMgr());
    // Stored before the hook is set, so the first report already finds the application.
    g_pStatusReportApp.store(this);
    SetStatusReportHook(&IssueServerStatusReport);
}

// Ends the threads while the adapter is still registered, because a running thread may call
// through it until it stops. Only then are the process-wide pointers withdrawn, so nothing that
// outlives the application keeps a pointer into it.
CNBServerApp::~CNBServerApp() {
    CNBUserSessionMgr::UninstallCacheSessionRoad();
    GetThreadMgr().SetServer(nullptr);
    GetThreadMgr().SetSessionMgr(nullptr);
    GetLog().SetTargets(nullptr);
    m_pLoader.reset();
    m_pMaintList.reset();
    m_pServerMaint.reset();
    // The reverse of the constructor: first the hook, then the pointer that it reads.
    SetStatusReportHook(nullptr);
    g_pStatusReportApp.store(nullptr);
    SetCacheServerRoad(nullptr);
    SetKeyholmLink(nullptr);
    SetProcessServerDB(nullptr);
    SetServerDbHost(nullptr);
}

bool CNBServerApp::IsFirstLoadingPass() {
    // The flag is tested first, so before the background threads are started the answer is false
    // and the loader is not asked.
    return m_bBackgroundStarted.load() && m_pLoader->IsFirstPass();
}

void CNBServerApp::AppendReportCounts(CNBString& text) {
    CNBString counts;
    CHVDbList* list = m_pServerDb->GetDbList();
    // Two counts of ten digits need 46 characters, so 64 leaves room. A missing project list
    // counts as 0 databases.
    counts.Format(64, "Databases: %d Global Users: %d",
                  list != nullptr ? static_cast<int>(list->GetCount()) : 0,
                  m_keyholmUpdate.GetUserCount());
    text.Append(counts.GetText());
}

void CNBServerApp::GetSessionCounts(int32_t& total, int32_t& web, int32_t& admin, int32_t& soap) {
    // The counts are fetched one after another, so they need not add up while sessions come and
    // go.
    total = m_sessionMgr.GetCountOfSessions();
    web = m_sessionMgr.GetCountOfWebSessions();
    admin = m_sessionMgr.GetCountOfAdminSessions();
    soap = m_sessionMgr.GetCountOfSoapSessions();
}

void CNBServerApp::AppendSessionReport(CNBString& text) {
    CNBString sessions;
    m_sessionMgr.GenerateReportString(sessions);
    text.Append(sessions.GetText());
}

void CNBServerApp::AppendStatusLines(CNBString& text) {
    CHVDbList* list = m_pServerDb->GetDbList();
    if (list == nullptr) {
        return;
    }
    CNBMutexMgr guard(&list->GetListMutex());
    // A report gives up after the time limit and leaves the lines out rather than hang behind a
    // thread that holds the list.
    if (!guard.GetLock(kReportLockTimeoutMs)) {
        return;
    }
    // Positions in the list count from 1, so the last one equals the count.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        const CHVDbListItem* item = list->GetItemAt(i);
        if (item == nullptr) {
            continue;
        }
        CNBString line;
        line.Format(160, "Project %d [%s]: load status %d\n", item->m_nProjectRecordId,
                    item->m_strProjectName.GetText(), item->m_nLoadStatus);
        text.Append(line.GetText());
    }
}

// Answers false without touching the name when there is no list yet, when the lock is not had in
// time, or when the project is unknown.
bool CNBServerApp::GetProjectEntryName(int32_t projectId, CNBString& name) {
    CHVDbList* list = m_pServerDb->GetDbList();
    if (list == nullptr) {
        return false;
    }
    CNBMutexMgr guard(&list->GetListMutex());
    if (!guard.GetLock(kReportLockTimeoutMs)) {
        return false;
    }
    const CHVDbListItem* item = list->FindItemByProjectId(projectId);
    if (item == nullptr) {
        return false;
    }
    // Copied while the list is locked, because the item belongs to the list and may change once
    // the lock is gone.
    name = item->m_strProjectName;
    return true;
}

// Each setting exists twice: the Reboot value is the one wanted from the next start on, the other
// the one in force. When they differ, the Reboot value is made current here. With
// RebootKeyholmPort 1600 and KeyholmPort 1500, the registry gets 1600 and the port is 1600; if
// that write fails, this run stays on 1500.
bool CNBServerApp::ReadKeyholmAddressAndPort(int32_t& port, CNBString& address) {
    port = kDefaultKeyholmPort;
    address.Assign("localhost");
    CNBRegistry& settings = GetRegistry();
    const struct {
        const char* reboot;
        const char* current;
        bool isPort;
    } pairs[] = {{"RebootKeyholmPort", "KeyholmPort", true},
                 {"RebootKeyholmAddress", "KeyholmAddress", false}};
    // Turns false only when a value cannot be read; a failed write leaves it true.
    // PerformInitialization skips its announcement to Keyholm on false.
    bool result = true;
    for (const auto& pair : pairs) {
        CNBString reboot;
        CNBString current;
        if (!settings.GetValue(pair.reboot, reboot, 0)) {
            LogServerMessage(
                kLogWarning,
                (std::string("Unable to read from registry entry: ") + pair.reboot).c_str());
            result = false;
            // Goes on with the next pair, so a missing port does not keep the address from being
            // read. The default set at the top stands for the pair that failed.
            continue;
        }
        if (!settings.GetValue(pair.current, current, 0)) {
            LogServerMessage(
                kLogWarning,
                (std::string("Unable to read from registry entry: ") + pair.current).c_str());
            result = false;
            continue;
        }
        CNBString chosen = current;
        if (std::strcmp(reboot.GetText(), current.GetText()) != 0) {
            if (settings.SetValue(pair.current, reboot, 0)) {
                chosen = reboot;
            } else {
                LogServerMessage(
                    kLogWarning,
                    (std::string("Unable to write to registry entry: ") + pair.current).c_str());
            }
        }
        if (pair.isPort) {
            port = chosen.ParseLong();
        } else {
            address = chosen;
        }
    }
    return result;
}

void CNBServerApp::GetKeyholmAddress(CNBString& address, int32_t& port) {
    CNBMutexMgr guard(&m_keyholmMutex);
    guard.GetLock(kLongLockTimeoutMs);
    // Copies both values out under the mutex, so no caller reads the string while
    // TakeOverKeyholmAddress replaces it.
    address = m_strKeyholmAddress;
    port = m_nKeyholmPort;
}

int16_t CNBServerApp::ReadMaxCodeBaseProjects() {
    int32_t value = 0;
    if (!ReadNumberSetting("MaxNumberOfCodeBaseDBsToLoad", value)) {
        // A missing setting is written back with the default, so that it can be found and changed
        // in the registry.
        CNBString text;
        text.SetInt(kDefaultMaxCodeBaseProjects);
        GetRegistry().SetValue("MaxNumberOfCodeBaseDBsToLoad", text, 0);
        return kDefaultMaxCodeBaseProjects;
    }
    return static_cast<int16_t>(value);
}

// Succeeds only when the call really changes the flag. If two callers ask for true, the first gets
// true and the second false, so one upgrade at a time can claim it; clearing a flag that is not
// set answers false too.
bool CNBServerApp::SetProjectUpgradeInProgress(bool inProgress) {
    bool expected = !inProgress;
    return m_bProjectUpgradeInProgress.compare_exchange_strong(expected, inProgress);
}

// The answer message is received but not read: the result says only whether the exchange
// succeeded. Only the start-up request carries the version.
bool CNBServerApp::AnnounceToKeyholm(bool startup) {
    CNBKeyholmConnection connection;
    std::unique_ptr<CNBRequest> answer;
    if (startup) {
        CKHRequestProductServerStartup request;
        request.m_nProductKind = kKHProductKindIssueServer;
        request.m_nProductVersion = kKHIssueServerVersion;
        return connection.HandleSendRequest(&request, &answer, {}, false, true, nullptr);
    }
    CKHRequestProductServerShutdown request;
    request.m_nProductKind = kKHProductKindIssueServer;
    return connection.HandleSendRequest(&request, &answer, {}, false, true, nullptr);
}

// Lets any connection try to restore the link, but at most one at a time and not more often than
// the gap allows. During shutdown it refuses, and without the server database there would be no
// password to connect with.
bool CNBServerApp::ReconnectKeyholm() {
    if (IsKeyholmConnected()) {
        return true;
    }
    if (IsShuttingDown() || !IsServerDbInitialized()) {
        return false;
    }
    // A steady clock, so a change of the system time cannot stretch or shorten the gap.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // The exchange decides between threads that both saw the gap pass: the first stores its time,
    // the second finds the value changed and answers false. The time is stored before the attempt,
    // so a failed attempt also starts a new gap.
    int64_t last = m_nLastKeyholmReconnectMs.load();
    // One connection tries; the others meanwhile answer that it is down.
    if (now - last < kKeyholmReconnectGapMs ||
        !m_nLastKeyholmReconnectMs.compare_exchange_strong(last, now)) {
        return false;
    }
    SetKeyholmConnected(AnnounceToKeyholm(true));
    return IsKeyholmConnected();
}

// Brings the server's user table up to the global users when they are newer than the time the
// table holds. A copy that cannot be had, or a table update that fails, returns before that time
// is moved, so the next call tries again.
void CNBServerApp::ProcessServerUserUpdates() {
    try {
        const CHVDateTime held = m_pServerDb->GetGlobalUserUpdateTime();
        if (m_keyholmUpdate.IsUpdateNeeded(&held)) {
            CHVDateTime stamp;
            std::unique_ptr<CHVUserList> copy(m_keyholmUpdate.CloneUserList(&stamp));
            if (!copy) {
                LogServerMessage(kLogUnusualActivity,
                                 "Unable to update the server user table at this time because the "
                                 "global user list was being used.");
                return;
            }
            // The table update works from a private copy, so the shared global list is not held
            // for its duration; the copy is deleted at the end of the block.
            if (!m_pServerDb->UpdateServerUsersFromGlobalUserList(copy.get())) {
                return;
            }
        }
        const CHVDateTime stamp = m_keyholmUpdate.GetTimeStamp();
        if (stamp.IsSet()) {
            m_pServerDb->SetGlobalUserUpdateTime(&stamp);
        }
    } catch (...) {
        // Stops the exception here, so that trouble with the user table ends neither the
        // maintenance thread nor the connection step that called.
        LogUnexpectedError(kLogError, "ProcessServerUserUpdates");
    }
}

void CNBServerApp::BuildProjectListAndLoad() {
    // The list has to exist before the loader is woken, or the loader would find nothing to load.
    m_pServerDb->InitializeHVDatabaseList();
    m_pLoader->Wake();
    m_pServerDb->AutomaticProjectUpgrades();
}

// The one place where a change of the link takes effect while the server runs. Losing it changes
// the flag and the status; gaining it updates the users, builds the project list if that is still
// to do and sets the status last.
void CNBServerApp::SetKeyholmConnected(bool connected) {
    if (!connected) {
        m_bKeyholmConnected.store(false);
        // Before the server has started, or while its status is 0, the status is left alone.
        if (IsStarted() && GetServerStatus() != 0) {
            SetServerStatus(kServerStatusNoKeyholm);
        }
        return;
    }
    // The exchange lets just one caller go on when several report the connection at once, so the
    // steps below run once per change from down to up.
    if (m_bKeyholmConnected.exchange(true)) {
        return;
    }
    // Comes before the projects, whose loads merge the global users.
    ProcessServerUserUpdates();
    // Serves a server that started without Keyholm. Before the background threads run this is
    // skipped, and PerformInitialization builds the list itself.
    if (m_bBackgroundStarted.load() && m_pLoader->IsFirstPass()) {
        BuildProjectListAndLoad();
    }
    SetServerStatus(kServerStatusRunning);
}

bool CNBServerApp::QueueMailMessage(CNBMailMessage& message) {
    if (!IsServerDbInitialized() || m_pServerDb->SaveMailMessageRecord(&message) == -1) {
        return false;
    }
    // Woken only after the record is saved, so the mail thread finds it when it looks.
    m_pServerMaint->WakeWithReason(&m_pServerMaint->m_mailReason);
    return true;
}

bool CNBServerApp::QueueMailMessageList(CNBMailMessageList& list) {
    if (!IsServerDbInitialized() || !m_pServerDb->SaveMailMessageList(&list)) {
        return false;
    }
    // One wake is enough for the whole list, since it is saved as a unit before.
    m_pServerMaint->WakeWithReason(&m_pServerMaint->m_mailReason);
    return true;
}

bool CNBServerApp::SaveServerOptions(CServerDbOptions& options) {
    if (!m_pServerDb->SaveServerDbOptions(options, true)) {
        return false;
    }
    // The maintenance thread holds its own copy of the options, so it has to be told to read them
    // again; the log re-reads its part on the next line. When the save fails, both keep what they
    // had.
    m_pServerMaint->WakeWithReason(&m_pServerMaint->m_optionsReason);
    GetLog().ReadLogOptions();
    return true;
}

// Must run before connections are accepted, because it empties the folder and would otherwise
// delete uploads in progress. An empty result means no folder, and callers then use their
// defaults.
std::string CNBServerApp::PrepareTempFolder(const std::string& home) {
    if (home.empty()) {
        return {};
    }
    const std::string folder = home + "/tmp";
    std::error_code error;
    // An existing folder is no error here, so a later start passes as well as the first.
    std::filesystem::create_directories(folder, error);
    // Mode 0700 keeps the uploads readable for the server's own account only. errno is taken at
    // once, before another call can change it.
    if (!error && ::chmod(folder.c_str(), 0700) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    // What an earlier run left: uploads no handler finished.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // A leftover that cannot be removed does not matter for this run, so its error is kept
        // apart from the one that decides the result.
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
    // Reached with an error from creating the folder, from setting its mode or from walking
    // through it.
    if (error) {
        LogServerMessage(kLogError, nb_archive_file_texts::kTempFolderFailed, 0, folder.c_str());
        return {};
    }
    return folder;
}

bool CNBServerApp::StartConnectionThread(std::unique_ptr<CNBSocket> socket) {
    if (socket) {
        // An attachment over the limit is refused before it is written.
        socket->SetMaxRequestFileBytes(nb_user_session::GetMaxAttachmentBytes());
        // Without a prepared folder the socket keeps its own setting.
        if (!m_strTempFolder.empty()) {
            socket->SetTempFolder(m_strTempFolder.c_str());
        }
    }
    auto thread = std::make_unique<CNBThread>(GetThreadMgr());
    // If the start fails, the unique_ptr still owns the thread object and deletes it on return.
    if (!thread->Start(std::move(socket))) {
        return false;
    }
    // The thread deletes itself when it ends.
    thread.release();
    return true;
}

// Runs only when the registry names a default project and no project is defined yet, so a second
// start changes nothing. PerformInitialization calls it before the project list is built, so the
// list takes the new project in.
void CNBServerApp::CreateDefaultProject() {
    CNBString name;
    if (!GetRegistry().GetValue("DefaultProjectName", name, 0) || name.IsEmpty()) {
        return;
    }
    CNBDbProjectList defined;
    // A failed read is treated like an existing project: without knowing what is defined, none is
    // created.
    if (!m_pServerDb->ReadAllDbProjectsIntoList(&defined) || defined.GetCount() > 0) {
        return;
    }
    // The account server's built-in Administrator, so the first logon works.
    const uint8_t built = m_pServerDb->CreateNewProject(name.GetText(), false, 0, "Administrator");
    if (built != 0) {
        CNBString text;
        text.Format(160,
                    "Unable to create the default project %s; the project builder answered %d.",
                    name.GetText(), built);
        LogServerMessage(kLogError, text.GetText());
        return;
    }
    // The record is saved only after the builder succeeded, so the server database never lists a
    // default project that could not be built.
    CNBDbProject project;
    project.m_strDescription = name;
    project.SetDbPath(name.GetText());
    CNBString directory;
    if (m_pServerDb->SaveDbProjectRecord(&project, directory) == -1) {
        return;
    }
    bool placed = false;
    int32_t value = 0;
    m_pServerDb->UpdateDbProjectInList(&project, placed, value);
    CNBString text;
    text.Format(160, "The default project %s was created in %s.", name.GetText(),
                directory.GetText());
    LogServerMessage(kLogInformation, text.GetText());
}

void CNBServerApp::GetNativeServerDbFolder(CNBString& target) {
    // Where the server database's Initialize opens it.
    m_pServerDb->GetDefaultServerDbDirectory(target);
}

// Replaces a log bound only when its setting is usable, and otherwise passes the present value
// back in. A limit of 5 MB becomes 5,242,880 bytes, while 0 or less keeps the old bound. For the
// age, 10 minutes become 600 seconds, and 0 is accepted as a value. The cast comes before the
// shift because 4096 MB no longer fits into 32 bits.
void CNBServerApp::ApplyLogBounds() {
    int32_t megabytes = 0;
    int32_t minutes = 0;
    const uint64_t bytes = ReadNumberSetting("CodeBaseLogLimitMB", megabytes) && megabytes > 0
                               ? static_cast<uint64_t>(megabytes) << 20
                               : CCbDbConnection::GetLogBoundBytes();
    const uint32_t seconds = ReadNumberSetting("CodeBaseLogMaxAgeMinutes", minutes) && minutes >= 0
                                 ? static_cast<uint32_t>(minutes) * 60
                                 : CCbDbConnection::GetLogBoundSeconds();
    CCbDbConnection::SetLogBounds(bytes, seconds);
}

// Runs the whole start under the application mutex and then reports how it ended. The result is
// true as long as the server goes on running, even without Keyholm or without its server database.
// Most steps depend on an earlier one, so the order matters.
bool CNBServerApp::PerformInitialization() {
    if (CHVServerAppInd::IsShuttingDown()) {
        return false;
    }
    CNBMutexMgr applicationGuard;
    // Shutdown takes the same mutex before it stops anything, so it cannot pull parts away while
    // this still sets them up.
    LockApplicationMutex(applicationGuard);
    // These three flags carry the outcome to the end of the method: whether everything started,
    // whether the socket listens, and whether a failure still has to signal the stop.
    bool success = false;
    bool listening = false;
    bool stopOnFailure = true;
    try {
        if (!ReadServerIDs()) {
            SignalServiceStop(kStopCodeStartup);
            PostClose();
            return false;
        }
        int32_t keyholmPort = kDefaultKeyholmPort;
        CNBString keyholmAddress;
        const bool keyholmKnown = ReadKeyholmAddressAndPort(keyholmPort, keyholmAddress);
        {
            // A block of its own, so the mutex is free again before the long steps that follow.
            CNBMutexMgr guard(&m_keyholmMutex);
            guard.GetLock(kLongLockTimeoutMs);
            m_strKeyholmAddress = keyholmAddress;
            m_nKeyholmPort = keyholmPort;
        }
        GetFailedLogonDelay().LoadSetting(GetRegistry());
        nb_user_session::SetMaxAttachmentBytes(nb_user_session::ReadMaxAttachmentBytes());
        ApplyLogBounds();
        m_strTempFolder = PrepareTempFolder(NBNimbraHome());
        m_sessionMgr.InstallAsCacheSessionRoad();
        CServerDbLocation location;
        LoadServerDbLocation(location);
        m_bServerDbInitialized.store(m_pServerDb->Initialize(location.m_nType));
        // Bit 3: an old native server database, upgraded in place on the
        // upgrade worker before anything else uses it.
        if (m_pServerDb->GetStatusFlags(-1) &
            CConfigurableBackendServerDb::kStatusVersionMismatch) {
            // While the upgrade works on the files, whoever asks must hear that the server
            // database is not there.
            m_bServerDbInitialized.store(false);
            // Only a native database is upgraded in place: a relational one
            // hands over no directory, and the worker refuses it.
            const CNBString directory = IsNativeConnectionType(m_pServerDb->GetConnectionType())
                                            ? m_pServerDb->GetServerDirectory()
                                            : CNBString();
            // The directory was copied into its own string above, before this call takes the open
            // database apart.
            m_pServerDb->CleanupForConversionUpgradeMove();
            // The upgrade takes the directory's log for itself.
            m_pServerDb->GetConnectionManager().SetDBConnection(nullptr, 0);
            m_pServerDb->SetConnection(nullptr);
            m_upgradeWorker.StartAutomaticServerDbUpgrade(directory.GetText());
            // A million log rows take minutes; the bound only guards a hang.
            constexpr int32_t kUpgradeWaitSeconds = 6 * 60 * 60;
            // Waits in steps of one second, up to 21,600 of them. The application mutex stays
            // held, so the start goes no further until the worker is done.
            for (int32_t waited = 0; !m_upgradeWorker.IsFinished() && waited < kUpgradeWaitSeconds;
                 ++waited) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            // A worker still busy after the limit counts as failed with code 1, and the server
            // goes on without its server database.
            const int32_t code = m_upgradeWorker.IsFinished() ? m_upgradeWorker.GetResult() : 1;
            if (code != 0) {
                LogServerMessage(kLogError,
                                 "The server database upgrade failed with the following error "
                                 "code: ",
                                 code);
                SetServerStatus(kServerStatusNoServerDb);
            } else if (m_pServerDb->Initialize(location.m_nType)) {
                m_bServerDbInitialized.store(true);
                LogServerMessage(kLogUnusualActivity,
                                 "The server database was successfully upgraded and initialized.");
            } else {
                LogServerMessage(kLogError,
                                 "The server database was successfully upgraded but failed to "
                                 "initialize.");
                SetServerStatus(kServerStatusNoServerDb);
            }
        }
        if (!CHVServerAppInd::IsShuttingDown()) {
            // Set before the log is initialized, so that it can already ask for its options and
            // write to the server database.
            GetLog().SetTargets(m_pHooks.get());
            GetLog().Initialize(true);
        }
        // Once the log has its targets, so that the message log shows it.
        m_mailTlsSettings.Read(GetRegistry());
        int32_t port = 99;
        if (!CHVServerAppInd::IsShuttingDown()) {
            port = ReadServerPort();
            InitWinsock();
        }
        // The exchange needs the password from the server database, so there is no attempt without
        // it, nor with an address that could not be read.
        if (!IsKeyholmConnected() && keyholmKnown && m_bServerDbInitialized.load()) {
            if (AnnounceToKeyholm(true)) {
                // Sets the flag directly instead of through SetKeyholmConnected: the loader is not
                // running yet, and the project list and status follow further down.
                m_bKeyholmConnected.store(true);
                ProcessServerUserUpdates();
            } else {
                // Not fatal: the maintenance thread keeps trying to connect once it runs.
                LogServerMessage(kLogError,
                                 "The Nimbra Pro server was unable to establish a connection with "
                                 "Keyholm on initialization.");
            }
        }
        CNBString listenAddress;
        GetRegistry().GetValue("ServerListenAddress", listenAddress, 0);
        bool createFailed = false;
        listening = CreateListeningSocket(
            port, listenAddress.IsEmpty() ? nullptr : listenAddress.GetText(), createFailed);
        if (createFailed) {
            SignalServiceStop(kStopCodeSocket);
            // The stop has just been signalled with the socket's own code; this keeps the end of
            // the method from signalling a second one.
            stopOnFailure = false;
        }
        // Without the server database the socket may listen, but none of the background threads is
        // started.
        if (listening && m_bServerDbInitialized.load()) {
            m_pServerMaint->Start();
            m_nMaxCodeBaseProjects = ReadMaxCodeBaseProjects();
            // From here on SetKeyholmConnected may build the project list itself when the link
            // comes up later.
            m_bBackgroundStarted.store(true);
            m_pLoader->Start();
            CreateDefaultProject();
            // Without Keyholm the list is left for SetKeyholmConnected to build.
            if (IsKeyholmConnected()) {
                BuildProjectListAndLoad();
            }
            CNBString text;
            text.Assign("Nimbra Pro server initialized. Accepting connection requests. [");
            text.Append(kNimbraServerVersionText);
            text.Append("]");
            LogServerMessage(kLogInformation, text.GetText());
            if (m_pServerDb->ValidateSuperUserPassword("")) {
                LogServerMessage(kLogWarning,
                                 "The local administrator has no password; until one is set it "
                                 "may log on only from this computer.");
            }
            success = true;
            GetLog().EndStartupPhase();
        }
    } catch (...) {
        // The flags keep what was reached before the exception, and the branches below act on
        // them.
        LogServerMessage(kLogSevereError,
                         "Unexpected error occurred during initialization in "
                         "PerformInitialization()");
    }
    // Released before the ending is signalled, since closing leads to Shutdown, which needs this
    // mutex.
    applicationGuard.Unlock();
    if (!CHVServerAppInd::IsShuttingDown()) {
        if (success && IsKeyholmConnected()) {
            SignalInitComplete();
            CNBString text;
            if (!CheckShortDateConfiguration(text)) {
                LogServerMessage(kLogSevereError, text.GetText());
            }
            SetServerStatus(kServerStatusRunning);
        } else if (success) {
            SignalInitComplete();
            SetServerStatus(kServerStatusNoKeyholm);
        } else if (listening && !m_bServerDbInitialized.load()) {
            // The server stays up in this state and answers connections with the status that its
            // database is missing, so this counts as success.
            LogServerMessage(kLogSevereError,
                             "The server database failed to initialize during startup.");
            SignalInitComplete();
            SetServerStatus(kServerStatusNoServerDb);
            success = true;
        } else {
            if (stopOnFailure) {
                SignalServiceStop(kStopCodeStartup);
            }
            PostClose();
        }
    }
    // Logged only when the value differs from the usual 20 seconds.
    if (GetSmtpReplyWaitSeconds() != 20) {
        CNBString text;
        text.Format(96, "\"SMTPSendMailReplyWaitTime\" was found and was set to %d",
                    GetSmtpReplyWaitSeconds());
        LogServerMessage(kLogInformation, text.GetText());
    }
    return success;
}

// Takes the server down from the outside in: no new connections, then the threads at work, then
// the sessions, then maintenance, and the databases last. A second call returns at once, because
// BeginShutdown lets only the first through.
void CNBServerApp::Shutdown(bool postClose) {
    if (!BeginShutdown()) {
        return;
    }
    // Done while the server database is still open, because the exchange takes its password from
    // there. A failure is logged and the shutdown goes on.
    if (IsKeyholmConnected()) {
        if (AnnounceToKeyholm(false)) {
            SetKeyholmConnected(false);
        } else {
            LogServerMessage(kLogError,
                             "The Nimbra Pro server was unable to establish a connection with "
                             "Keyholm on termination.");
        }
    }
    {
        CNBMutexMgr applicationGuard;
        LockApplicationMutex(applicationGuard);
        // Closed first, so that no new connection thread appears while the existing ones are being
        // ended.
        CloseListeningSocket();
        m_pLoader->StopAndWait();
        // Waits for a running upgrade to end, since stopping the databases under it would cut it
        // off halfway.
        m_upgradeWorker.WaitForWorkerToFinish();
        GetThreadMgr().KillAllThreads();
        // The web and SOAP sessions outlive their connections.
        CHVDateTime everything;
        // A cut-off one day ahead makes every session count as inactive: at noon on 1 May it is
        // noon on 2 May, later than any last activity.
        everything.SetNow();
        everything.AddDays(1);
        m_sessionMgr.TimeoutWebSessionsInactiveSince(everything, -1);
        m_sessionMgr.TimeoutSoapSessionsInactiveSince(everything, -1);
        // The project threads end before the server's own, and both before the databases close,
        // because they reach them through the context.
        m_pMaintList->ShutdownAllMaintThreads();
        m_pServerMaint->ShutdownAndJoin();
    }
    CleanupWinsock();
    // The log must stop writing to the server database before the next line closes it.
    GetLog().SetTargets(nullptr);
    m_pServerDb->CloseAllDatabases();
    m_bServerDbInitialized.store(false);
    FinishShutdown(postClose);
}
