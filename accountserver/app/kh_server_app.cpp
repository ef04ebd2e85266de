/*
 * Brings the account server up and down and serves as the context its cache, worker, log and
 * background threads call back into. PerformInitialization applies the settings, opens or upgrades
 * the database, listens and then starts the threads; Shutdown undoes this, closing the database
 * after its users have ended. m_bCacheInitialized is the gate between the two: callbacks that need
 * the database return early while it is false. m_settingsMutex covers the settings that several
 * threads read, and m_locationMutex the database location in use.
 */
#include "accountserver/app/kh_server_app.h"

#include <chrono>
#include <thread>

#include "accountserver/app/kh_server_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/ldap/ldap_settings.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "accountserver/protocol/keyholm_server_probe.h"
#include "common/log_hook.h"
#include "common/wire/compression.h"
#include "common/wire/winsock_text.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/app/upload_limit.h"
#include "serverbase/tables/connection_types.h"

namespace {

const SNBServerAppNames kAccountServerNames = {
    NBProgram::kAccountServer,
    // Above the shutdown's 60 s wait for the connection threads.
    {"KeyholmSrv", "Keyholm", 120},
    "KHStartup.log",
    "KHStartup.old",
    "Prevent2ndKeyholmInstance",
    "Keyholm",
    "Keyholm",
};

// The whole text must be a number from 1 to 65535, and port is written only on success. "5100"
// gives 5100; "5100x" stops at the x and fails; "0" and "70000" are out of range, as is a number
// too long for strtol, which returns its limit.
bool ParseKeyholmPort(const CNBString& text, int32_t& port) {
    const char* p = text.GetText();
    if (p == nullptr || *p == '\0') {
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (*end != '\0' || value <= 0 || value > 65535) {
        return false;
    }
    port = static_cast<int32_t>(value);
    return true;
}

}  // namespace

CKHServerApp::CKHServerApp()
    : CHVConfigurableServerDbServerAppInd(kAccountServerNames),
      m_pCache(std::make_unique<CKeyholmDbCache>(*this)),
      m_pMaint(std::make_unique<CMaintThreadKHServerInterface>(*this)),
      m_pWorker(std::make_unique<CKHUpgradeConvertWorkerThread>(*this)),
      m_pLocationInUse(std::make_unique<CServerDbLocation>()) {
    // Sessions and threads refer to each other, so both links are set before any connection can
    // start.
    GetThreadMgr().SetSessionMgr(&m_sessions);
    m_sessions.SetThreadMgr(&GetThreadMgr());
    // A change of options reaches the maintenance thread as a posted reason, so that thread
    // reloads its own copy, while the log options are read again on the thread that made the
    // change. The hook uses m_pMaint, which the initializer list has created by now.
    m_pCache->SetOptionsChangedHook([this] {
        m_pMaint->WakeWithReason(&m_pMaint->m_bReloadOptionsReason);
        GetLog().ReadLogOptions();
    });
}

CKHServerApp::~CKHServerApp() {
    // The log holds a pointer to this object as its target, and both threads call back into it, so
    // all three are cut off before the members go. After a normal Shutdown these calls find
    // nothing left to do.
    GetLog().SetTargets(nullptr);
    m_broadcast.Stop();
    m_pMaint->ShutdownAndJoin();
}

void CKHServerApp::GetAppDirectory(CNBString& target) {
    // The program's folder holds shipped files only; its data lives under
    // NIMBRA_HOME.
    const std::string home = NBNimbraHome();
    target.Assign((home.empty() ? std::string(".") : home).c_str());
    target.AppendChar('/');
}

bool CKHServerApp::UpdateServerRefID(int32_t /*serverId*/) {
    return CHVServerAppInd::UpdateServerRefID();
}

void CKHServerApp::GetInitialAdminPassword(CNBString& target) {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    if (!GetRegistry().GetValue("InitialAdminPassword", target, 0)) {
        target.Empty();
    }
}

bool CKHServerApp::IsServerDbConversionRunning() {
    return m_pWorker->IsConversionRunning();
}

// Fills the user, password, data source, host and port only; the type in location stays as the
// caller left it.
bool CKHServerApp::ReadServerDbLocation(int16_t connectionType, CServerDbLocation& location) {
    return ReadDBOptionsFromRegistry(&location.m_strUserName, &location.m_strPassword,
                                     &location.m_strDataSource, &location.m_strHostName,
                                     &location.m_strPort, connectionType);
}

void CKHServerApp::GetNativeServerDbFolder(CNBString& target) {
    // Where PerformInitialization opens it.
    CNBString home;
    GetAppDirectory(home);
    CKeyholmDB::BuildDefaultDbDirectory(home.GetText(), target, false);
}

// ---- The upgrade and conversion worker -------------------------------------------

bool CKHServerApp::StartServerDbConversion(const CServerDbLocation& destination, bool useConverted,
                                           const char* adminName, CNBString& text) {
    // The source is a copy, so m_locationMutex is already free again when the worker starts.
    CServerDbLocation source;
    GetServerDbLocationInUse(source);
    return m_pWorker->StartServerDbConversion(source, destination, useConverted, adminName, text);
}

void CKHServerApp::SetSessionWaitTimes(int32_t timeoutMs, int32_t pollMs, SteadyClock clock) {
    m_nSessionWaitTimeoutMs = timeoutMs;
    m_nSessionWaitPollMs = pollMs;
    m_sessionWaitClock = std::move(clock);
}

// Announces the attempt with a status flag, polls until one session is left, then exchanges that
// flag for the converting one. A time-out clears the attempt flag again, so a later attempt does
// not find it still set.
bool CKHServerApp::WaitForActiveSessions(CNBString& text) {
    CKeyholmDB& database = m_pCache->GetDatabase();
    if (!database.SetFlagAttemptToStartServerDbConversion(text)) {
        return false;
    }
    const auto now = [this] {
        return m_sessionWaitClock ? m_sessionWaitClock() : std::chrono::steady_clock::now();
    };
    const auto deadline = now() + std::chrono::milliseconds(m_nSessionWaitTimeoutMs);
    // Exactly one: the requesting administrator's.
    while (m_sessions.GetCountOfSessions() != 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nSessionWaitPollMs));
        // Checked after the sleep, so the wait can run past the deadline by about one poll
        // interval. A count of 0 keeps waiting just as 2 does.
        if (now() > deadline) {
            database.ClearStatusFlags(CKeyholmDB::kStatusAttemptingConversion);
            text.Assign(
                "The server timed out waiting for active sessions to finish while trying to start "
                "the conversion process.");
            return false;
        }
    }
    // The converting flag is set before the attempt flag is cleared, so there is no moment between
    // them in which neither shows.
    database.OrStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    database.ClearStatusFlags(CKeyholmDB::kStatusAttemptingConversion);
    return true;
}

CKeyholmDB& CKHServerApp::GetConversionServerDb() {
    return m_pCache->GetDatabase();
}

CKHDbCacheLockState* CKHServerApp::GetConversionLockState() {
    return &m_pCache->GetLockState();
}

void CKHServerApp::GetServerDbLocationInUse(CServerDbLocation& location) {
    std::lock_guard<std::mutex> guard(m_locationMutex);
    m_pLocationInUse->CopyTo(location);
}

bool CKHServerApp::SaveConvertedServerDbLocation(const CServerDbLocation& location,
                                                 CNBString& errorText) {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    return SaveServerDbLocation(location, errorText);
}

void CKHServerApp::SetLocationChangedFlag() {
    // Combined with the current flags, so those already set stay set.
    SetServerStatusFlags(CHVServerAppInd::GetServerStatusFlags() |
                         CKHThread::kServerFlagLocationChanged);
}

// Runs the upgrade to its end on the calling thread, then opens the cache again with the same type
// and folder. True means that the upgraded database is open, not just that the worker succeeded.
bool CKHServerApp::RunAutomaticUpgrade(int16_t type, const CNBString& programDirectory) {
    LogServerMessage(kLogWarning, "Keyholm will attempt to auto-upgrade its database.");
    CKeyholmDB& database = m_pCache->GetDatabase();
    // Copied before the clean-up, so the worker's path does not depend on what the clean-up leaves
    // in the database object.
    const CNBString directory(database.GetLocationText());
    database.CleanupForConversionUpgradeMove();
    if (!m_pWorker->StartAutoUpgrade(directory.GetText())) {
        return false;
    }
    m_pWorker->WaitUntilIdle(kUpgradePollMs, -1);
    m_pWorker->WaitForWorkerToFinish();
    // The result is read only after the worker has finished; 0 is success.
    if (m_pWorker->GetResult() != 0) {
        return false;
    }
    m_bCacheInitialized.store(
        m_pCache->Initialize(type, programDirectory.GetText(), GetFlushFilesAfterWrite()));
    return m_bCacheInitialized.load();
}

// Null before the database is open and again once Shutdown has cleared the flag, so callers must
// test the result. The app keeps ownership.
CKeyholmDbCache* CKHServerApp::GetUsableDbCache() {
    return m_bCacheInitialized.load() ? m_pCache.get() : nullptr;
}

bool CKHServerApp::QueueMailMessage(CNBMailMessage& /*message*/) {
    // The account server sends no mail.
    return false;
}

bool CKHServerApp::QueueMailMessageList(CNBMailMessageList& /*list*/) {
    return false;
}

bool CKHServerApp::SaveServerOptions(CServerDbOptions& /*options*/) {
    return false;
}

bool CKHServerApp::StartConnectionThread(std::unique_ptr<CNBSocket> socket) {
    if (socket) {
        // An upload over the limit is refused before it is written.
        socket->SetMaxRequestFileBytes(m_nMaxUploadBytes.load());
    }
    auto thread = std::make_unique<CKHThread>(GetThreadMgr(), *this);
    // If Start fails, the unique_ptr deletes the thread object here. After a successful Start the
    // object may already have deleted itself, so nothing may be called on it; release() only drops
    // the pointer.
    if (!thread->Start(std::move(socket))) {
        return false;
    }
    // The thread deletes itself when it ends.
    thread.release();
    return true;
}

// Settles the port for this start and makes a pending change permanent. With ServerPort 5100 and
// RebootServerPort 5200 it stores 5200 as ServerPort and returns 5200; at the next start both are
// equal and nothing is written. A missing or invalid ServerPort gives the default, and
// RebootServerPort is then not looked at.
int32_t CKHServerApp::ReadKeyholmServerPort() {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    CNBRegistry& settings = GetRegistry();
    CNBString reboot;
    CNBString current;
    const bool hasCurrent = settings.GetValue("ServerPort", current, 0);
    int32_t port = kDefaultPort;
    if (!hasCurrent || !ParseKeyholmPort(current, port)) {
        LogServerMessage(kLogWarning, "Unable to read from registry entry: ServerPort");
        return kDefaultPort;
    }
    int32_t rebootPort = port;
    if (!settings.GetValue("RebootServerPort", reboot, 0) ||
        !ParseKeyholmPort(reboot, rebootPort)) {
        // No port chosen for this start: the current one stays.
        return port;
    }
    if (rebootPort != port) {
        // The new port is used only once it is stored. If the write fails the old one stays, so
        // the port listened on still matches the ServerPort that ReadDiscoveryAnswer sends out.
        if (settings.SetValue("ServerPort", reboot, 0)) {
            return rebootPort;
        }
        LogServerMessage(kLogWarning, "Unable to write to registry entry: ServerPort");
    }
    return port;
}

// Called on the discovery thread in each of its rounds, hence the mutex. ReadKeyholmServerPort has
// to run before that thread starts, so that the answer names the port chosen for this start.
std::string CKHServerApp::ReadDiscoveryAnswer() {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    CNBString text;
    if (!GetRegistry().GetValue("ServerPort", text, 0) || text.IsEmpty()) {
        return "5100";
    }
    return text.GetText();
}

int32_t CKHServerApp::ReadPoolValidationMinutes() {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    int32_t minutes = 0;
    // Zero and negative values fall back to 5: with a period of 0, RunRound would find the
    // validation due in each round.
    return ReadNumberSetting(kPoolMinutesSetting, minutes) && minutes > 0 ? minutes : 5;
}

// Must run before the server listens, so that the first connection already gets the upload limit.
// ReadNumberSetting is called with m_settingsMutex held, here and elsewhere, and must not lock it
// itself, because a std::mutex cannot be taken twice by one thread.
void CKHServerApp::ApplyAccountServerSettings() {
    std::lock_guard<std::mutex> guard(m_settingsMutex);
    CNBRegistry& settings = GetRegistry();
    CKHLDAPSettings ldap;
    settings.GetValue(kLDAPCACertFileValue, ldap.m_strCACertFile, 0);
    int32_t number = 0;
    if (ReadNumberSetting(kLDAPTLSVerifyValue, number)) {
        ldap.m_bTLSVerify = number != 0;
    }
    // A missing, zero or negative time-out keeps the default of CKHLDAPSettings; for the verify
    // setting above, 0 is a valid value and means off.
    if (ReadNumberSetting(kLDAPTimeoutSecondsValue, number) && number > 0) {
        ldap.m_nTimeoutSeconds = number;
    }
    SetLDAPSettings(ldap);
    GetFailedLogonDelay().LoadSetting(settings);
    m_nMaxUploadBytes.store(NBReadMaxAttachmentBytes(settings));
    // Only the account server and its administration program compress.
    SetSZLIBCompressionEnabled(true);
}

void CKHServerApp::WarnAboutConfiguration() {
    CKHDbOptions options;
    if (m_pCache->ReadKHDbOptions(options) && !options.GetUseTransactionEncryption()) {
        LogServerMessage(kLogWarning,
                         "Use Transaction Encryption is off: logon passwords travel to Keyholm "
                         "in clear.");
    }
    CKHDbCacheLock lock(&m_pCache->GetLockState());
    if (lock.ReadLock()) {
        const CHVUser* admin = m_pCache->GetUsers().FindUserByLoginName(kKHBuiltInAdministrator);
        if (admin != nullptr && admin->GetPassword().IsEmpty() && admin->IsActive()) {
            // The lock is given up before logging, because a log line can come back through
            // WriteLogMessage into the same database. The admin pointer must not be used after
            // this.
            lock.ReleaseAllLocks();
            LogServerMessage(kLogWarning,
                             "The built-in Administrator has no password; until one is set it "
                             "may log on only from this computer.");
        }
    }
}

// The maintenance thread starts even without a database, since the callbacks here that need one
// check m_bCacheInitialized first. Discovery is answered only when the database is open.
void CKHServerApp::StartBackgroundThreads() {
    m_pMaint->Start();
    if (!m_bCacheInitialized.load()) {
        return;
    }
    CNBString address;
    int32_t port = CKeyholmServerProbe::kDefaultDiscoveryPort;
    {
        std::lock_guard<std::mutex> guard(m_settingsMutex);
        GetRegistry().GetValue("ServerListenAddress", address, 0);
        int32_t number = 0;
        if (ReadNumberSetting(kDiscoveryPortSetting, number) && number > 0) {
            port = number;
        }
    }
    // m_settingsMutex is free again by now; the new thread takes it in ReadDiscoveryAnswer. An
    // empty listen address is passed as null.
    m_broadcast.Start(port, address.IsEmpty() ? nullptr : address.GetText(),
                      [this] { return ReadDiscoveryAnswer(); });
    m_bBackgroundStarted.store(true);
}

// Success means that the server listens, not that it has a database: when the database does not
// open, the server still starts and reports kServerStatusNoServerDb. The application mutex is held
// from the settings to the background threads, so Shutdown cannot tear down a half-built state.
bool CKHServerApp::PerformInitialization() {
    if (CHVServerAppInd::IsShuttingDown()) {
        return false;
    }
    if (!ReadServerIDs()) {
        SignalServiceStop(kStopCodeStartup);
        PostClose();
        return false;
    }
    CNBMutexMgr applicationGuard;
    LockApplicationMutex(applicationGuard);
    bool success = false;
    bool stopOnFailure = true;
    bool upgraded = false;
    try {
        if (!CHVServerAppInd::IsShuttingDown()) {
            ApplyAccountServerSettings();
            CServerDbLocation location;
            LoadServerDbLocation(location);
            const int16_t type = location.m_nType == CServerDbLocation::kNoType
                                     ? static_cast<int16_t>(kConnectionTypeNative)
                                     : location.m_nType;
            CNBString directory;
            GetAppDirectory(directory);
            m_bCacheInitialized.store(
                m_pCache->Initialize(type, directory.GetText(), GetFlushFilesAfterWrite()));
            // An old native database is upgraded in place, then opened again.
            if (!m_bCacheInitialized.load() && m_pCache->NeedsUpgrade()) {
                upgraded = RunAutomaticUpgrade(type, directory);
            }
            // Records what is really in use: a location without a type was opened as native, and
            // for a native database the folder is the one the database itself reports.
            location.m_nType = type;
            if (m_bCacheInitialized.load() && IsNativeConnectionType(type)) {
                location.m_strDirectory.AssignString(m_pCache->GetDatabase().GetLocationText());
            }
            std::lock_guard<std::mutex> guard(m_locationMutex);
            location.CopyTo(*m_pLocationInUse);
        }
        // Asked again, because opening or upgrading the database can take long enough for a
        // shutdown to begin meanwhile.
        if (!CHVServerAppInd::IsShuttingDown()) {
            // The targets are set only after the attempt to open the database, which
            // WriteLogMessage needs. The upgrade's success is therefore kept in a flag and logged
            // below, where the line can reach the database log.
            GetLog().SetTargets(this);
            GetLog().Initialize(true);
            if (upgraded) {
                LogServerMessage(kLogWarning,
                                 "Keyholm auto-upgraded its database to current version. Old "
                                 "database was backed-up to a sub-directory.");
            }
            const int32_t port = ReadKeyholmServerPort();
            InitWinsock();
            CNBString listenAddress;
            {
                std::lock_guard<std::mutex> guard(m_settingsMutex);
                GetRegistry().GetValue("ServerListenAddress", listenAddress, 0);
            }
            bool createFailed = false;
            const bool listening = CreateListeningSocket(
                port, listenAddress.IsEmpty() ? nullptr : listenAddress.GetText(), createFailed);
            if (createFailed) {
                SignalServiceStop(kStopCodeSocket);
                // The socket failure has signalled its own stop code, so the general start-up code
                // must not follow it; PostClose still runs below.
                stopOnFailure = false;
            }
            if (listening) {
                if (m_bCacheInitialized.load()) {
                    WarnAboutConfiguration();
                }
                StartBackgroundThreads();
                LogServerMessage(kLogInformation, kKeyholmInitializedText);
                GetLog().EndStartupPhase();
                success = true;
            }
        }
    } catch (...) {
        LogServerMessage(kLogSevereError,
                         "Unexpected error occurred during initialization in "
                         "PerformInitialization()");
        success = false;
    }
    // Shutdown takes the same mutex, so it is released before the status is set or a close is
    // posted.
    applicationGuard.Unlock();
    if (!CHVServerAppInd::IsShuttingDown()) {
        if (success) {
            SignalInitComplete();
            SetServerStatus(m_bCacheInitialized.load() ? kServerStatusRunning
                                                       : kServerStatusNoServerDb);
        } else {
            if (stopOnFailure) {
                SignalServiceStop(kStopCodeStartup);
            }
            PostClose();
        }
    }
    return success;
}

void CKHServerApp::Shutdown(bool postClose) {
    // Does nothing before the server has started or when a shutdown is already under way.
    if (!m_bStarted.load() || CHVServerAppInd::IsShuttingDown()) {
        return;
    }
    // The database closes below: the shutdown's lines go to the start-up log.
    GetLog().SetStartupLogOnly(true);
    if (!BeginShutdown()) {
        return;
    }
    {
        CNBMutexMgr applicationGuard;
        LockApplicationMutex(applicationGuard);
        // The listening socket closes first, so no new connections arrive while the existing
        // threads are ended. The background threads follow, as they also use the cache.
        CloseListeningSocket();
        GetThreadMgr().KillAllThreads();
        m_broadcast.Stop();
        m_pMaint->ShutdownAndJoin();
    }
    // A conversion ends before the database it reads closes.
    m_pWorker->WaitForWorkerToFinish();
    CleanupWinsock();
    LogServerMessage(kLogInformation, "Keyholm was shut down.");
    // The log lets go of this object and the flag is cleared before the database closes, so later
    // log lines and callbacks turn back instead of reaching a closed database.
    GetLog().SetTargets(nullptr);
    m_bCacheInitialized.store(false);
    m_pCache->GetDatabase().Close();
    FinishShutdown(postClose);
}

// Before the database is open this returns false without touching options, so a maintenance reload
// keeps the values it had.
bool CKHServerApp::ReadKHDbOptions(CKHDbOptions& options) {
    return m_bCacheInitialized.load() && m_pCache->ReadKHDbOptions(options);
}

void CKHServerApp::CheckUserPasswordsForExpiration() {
    if (m_bCacheInitialized.load()) {
        m_pCache->CheckUserPasswordsForExpiration();
    }
}

bool CKHServerApp::ResyncLDAPUsers() {
    return m_bCacheInitialized.load() && m_pCache->ResyncLDAPUsers();
}

void CKHServerApp::ValidateConnections(int32_t minutes) {
    if (m_bCacheInitialized.load()) {
        m_pCache->GetDatabase().ValidateConnections(minutes);
    }
}

// Returns false while the database is not open. The time is taken here, when the line is written,
// and a null user name is stored as an empty one.
bool CKHServerApp::WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber,
                                   const char* /*dbDir*/, const char* userName) {
    if (!m_bCacheInitialized.load()) {
        return false;
    }
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    return m_pCache->GetDatabase().GetKHMessageLogTblMgr().AddLogMessage(
        nullptr, static_cast<int16_t>(kind), text, errorNumber, userName != nullptr ? userName : "",
        &now, nullptr);
}

bool CKHServerApp::ReadLogOptions(SNBLogOptions& options) {
    if (!m_bCacheInitialized.load()) {
        return false;
    }
    int16_t recipients = 1;
    const bool read = m_pCache->GetLogOptions(
        options.m_nMessageLogLevel, options.m_nEventLogLevel, options.m_nErrorMailLevel,
        options.m_strErrorMailAddress, options.m_strErrorMailSender,
        options.m_bWriteAllToStartupLog, recipients);
    // Copied through a local of the type GetLogOptions takes; the recipient kind is set even when
    // the read fails.
    options.m_nRecipientKind = recipients;
    return read;
}

const CNBMessageFactory* CKHServerApp::GetConnectionFactory() {
    return &GetKeyholmServerFactory();
}

void CKHServerApp::AppendReportCounts(CNBString& text) {
    CNBString line;
    // The two counts are taken one after the other, so they need not describe the same instant.
    line.Format(96, "Sessions: %d Product Servers: %d", m_sessions.GetCountOfSessions(),
                static_cast<int>(m_products.GetConnectedProducts().size()));
    text.Append(line.GetText());
}
