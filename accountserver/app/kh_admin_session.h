#pragma once
// CKHAdminSession: the session of the account server's administration
// program. The connection thread makes one for an administrator logon,
// sets its state from the logon gates and keeps it while the logon
// succeeds. It answers the logon and logoff, users, the message log, the
// database options, the LDAP server configurations and searches, the
// server-database location and its conversion.
//
//     CKHAdminSession session;
//     session.SetKHDbCache(cache);                  // null: no usable database
//     session.SetState(CKHAdminSession::kStateRestartPending);   // from the gates
//     std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(logon);
#include <cstdint>
#include <functional>
#include <memory>

#include "accountserver/app/kh_session.h"

class CConfigDbSupportOptions;
class CHVUpgradeConvertWorkerThread;
class CKHDbOptions;
class CKHRequestAdminLogon;
class CKHThreadContext;
class CNBDbRDBMSConnection;
class CNBFailedLogonDelay;
class CNBRegistryInd;
class CNBStringList;
class CServerDbLocation;

// What the location and conversion handlers need of the account server
// around the session. The application is one (SetThreadContext finds it);
// tests give their own.
class CKHAdminLocationHost {
public:
    virtual ~CKHAdminLocationHost() = default;
    // The location in the settings, which the next start takes.
    virtual void LoadServerDbLocation(CServerDbLocation& location) = 0;
    // Writes the location into the settings; false with the reason.
    virtual bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText) = 0;
    // The location the running database was opened on.
    virtual void GetServerDbLocationInUse(CServerDbLocation& location) = 0;
    virtual void GetDbSupportOptions(CConfigDbSupportOptions& options) = 0;
    // "InitialAdminPassword": the built-in administrator's first password.
    virtual void GetInitialAdminPassword(CNBString& password) = 0;
    // 38 characters with braces: the in-use check of an RDBMS location.
    virtual void GetServerUUIDText(CNBString& uuid) = 0;
    // Starts the conversion from the location in use on the worker; false
    // with the worker's reason.
    virtual bool StartServerDbConversion(const CServerDbLocation& destination, bool useConverted,
                                         const char* adminName, CNBString& text) = 0;
    // Null when the server has no worker.
    virtual CHVUpgradeConvertWorkerThread* GetUpgradeWorker() = 0;
};

class CKHAdminSession : public CKHSession {
public:
    static constexpr char kLoginText[] = "Admin Session Not Logged In";

    enum : int32_t {
        kStateDbLocation = 1,
        kStateRestartPending = 2,
        kStateConversionStatus = 4,
    };

    CKHAdminSession();
    ~CKHAdminSession() override;

    std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request) override;
    // The state gate: whether the request may be handled, else the refusal.
    bool CheckRequestAllowedInState(const CNBRequest& request, CNBString& text) const;

    int32_t GetState() const { return m_nState; }
    void SetState(int32_t state) { m_nState = state; }
    bool IsImportExportAllowed() const { return m_bImportExportAllowed; }
    // Logged on by a user whose rights are to manage global users only: the
    // server's settings, log and database are refused to him, and so are
    // full access and the users who have it.
    bool IsUserAdministrationOnly() const { return m_bUserAdministrationOnly; }
    // Logged on with a password that must be changed first: only 3, 2049
    // and 2076 for its own login are served until 2076 succeeds.
    bool IsPasswordChangePending() const { return m_bPasswordChangePending; }

    // The cache of a database that could not be opened: the logon tells from
    // it whether an upgrade is due.
    void SetUnusableDbCache(CKeyholmDbCache* cache) { m_pUnusableCache = cache; }
    // The account server's settings ("RebootServerPort", "ServerPort").
    void SetSettings(CNBRegistryInd* settings) { m_pSettings = settings; }
    // Tests set the clock of the password age and the failed-logon delay.
    void SetClock(std::function<CHVDateTime()> clock) { m_clock = std::move(clock); }
    void SetFailedLogonDelay(CNBFailedLogonDelay* delay) { m_pLogonDelay = delay; }
    // The account server the location and conversion handlers use; a
    // context that is not the application leaves the session without one.
    void SetThreadContext(CKHThreadContext* context);
    void SetLocationHost(CKHAdminLocationHost* host) { m_pLocationHost = host; }

    std::unique_ptr<CNBRequestResponse> HandleHandshakeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminLogon(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminLogoff(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminChangePassword(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminLogList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminDeleteLog(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminSaveServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminAddEditUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminDeleteUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminUserList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminExportRecords(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminImportXMLFile(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminSaveLDAPServerList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminLDAPServerList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminQueryLDAPServers(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminQueryExistingLDAPUsers(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHAdminValidateLDAPServerConnection(
        CNBRequest& request);

    // ---- the server-database location, options edit object and conversion
    std::unique_ptr<CNBRequestResponse> HandleKHAdminGetKHOptionsEditObj(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHReqAdminSaveKHOptionsEditObj(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleValidateServDbLocChanges(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHReqAdminCreateServerDbTablesOnRDBMS(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminTestRDBMSConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetServDbLocation(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveServDbLocation(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminStartServerDBConversion(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminGetServerDBConversionStatus(CNBRequest& request);

    // 0 valid, 1 the entries refused (their text), else the validator's
    // result with its text.
    int16_t ValidateServerDbLocationChange(const CServerDbLocation& location, bool checkOtherServer,
                                           CNBString& text);
    // 0, 26 (the settings refused it) or 16 (the server id not written into
    // an RDBMS location).
    uint8_t SaveNewServerDbLocation(const CServerDbLocation& location, CNBString& text);
    // 0 or 12 with the builder's lines.
    uint8_t CreateServerDbTables(const CServerDbLocation& location, bool insertDefaults,
                                 CNBString& text);
    int16_t TestRDBMSConnection(const CNBDbRDBMSConnection& connection, CNBString& text);
    static void ListODBCSystemDataSources(CNBStringList& names);

    // 2061's options: the cache's, with the port the next start takes.
    uint8_t FillServerOptions(CKHDbOptions& options, int32_t& ntSystem);
    // 2062: the options into the database, their port into the settings.
    uint8_t SaveServerOptions(const CKHDbOptions& options, CNBString& text);

private:
    using Handler = std::unique_ptr<CNBRequestResponse> (CKHAdminSession::*)(CNBRequest&);
    static Handler FindHandler(int16_t type);
    std::unique_ptr<CNBRequestResponse> Dispatch(CNBRequest& request);
    // No cache: status 1 and its log line; true when the caller must answer.
    bool AnswerNoDatabase(CNBRequestResponse& response);
    // Status 1 and the no-database log line.
    void AnswerInvalidDatabase(CNBRequestResponse& response);
    void LogAdminLogon(const char* format, const char* loginName);
    // The logon's checks against the cache (steps of the common check,
    // denied commands, expiry); 0 or the refusal's status, with its text.
    uint8_t CheckAdminLogon(const CKHRequestAdminLogon& logon, SKHLogonUser& passed,
                            CNBString& text);
    CHVDateTime Now() const;

    bool m_bImportExportAllowed = false;
    bool m_bUserAdministrationOnly = false;
    int32_t m_nState = 0;
    bool m_bPasswordChangePending = false;
    CKeyholmDbCache* m_pUnusableCache = nullptr;
    CNBRegistryInd* m_pSettings = nullptr;
    CNBFailedLogonDelay* m_pLogonDelay = nullptr;
    std::function<CHVDateTime()> m_clock;

    // ---- location block
    // The configured location with the default native directory filled in;
    // false without a cache.
    bool LoadConfiguredLocation(CServerDbLocation& location);
    // A placeholder password stands for the configured location's only
    // when the location names its connection; otherwise it is no password.
    void ResolveLocationPassword(CServerDbLocation& location);
    void LogLocationError(const char* place);
    CKHAdminLocationHost* m_pLocationHost = nullptr;
    std::unique_ptr<CKHAdminLocationHost> m_pOwnLocationHost;
};
