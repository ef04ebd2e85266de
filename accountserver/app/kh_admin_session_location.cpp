// The server-database location, the options edit object, table creation
// and connection tests on an RDBMS, and the conversion to another location
// with its status.
#include <memory>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/app/kh_server_app.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/keyholm_db_converter.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/qt_kh_tables.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/database/odbc_data_sources.h"
#include "serverbase/database/rdbms_validator.h"
#include "serverbase/serverdb/server_db_location_change.h"
#include "serverbase/serverdb/server_db_location_validator.h"
#include "serverbase/tables/connection_types.h"

namespace kh_admin_session_location {

// The name under which the options edit object's minutes are read and later written. Both handlers
// use this constant; with two different names a saved value would not show up again.
constexpr char kPoolMinutesSetting[] = "ValidatePooledConnectionMinutes";
// The administration program shows its Unix log label for this code.
constexpr int32_t kPlatformUnix = 2;

// The running application as the handlers see it.
class CKHAppLocationHost : public CKHAdminLocationHost {
public:
    // Keeps a reference and owns nothing, so the application has to outlive the adapter and the
    // session that holds it.
    explicit CKHAppLocationHost(CKHServerApp& app) : m_app(app) {}
    void LoadServerDbLocation(CServerDbLocation& location) override {
        m_app.LoadServerDbLocation(location);
    }
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText) override {
        return m_app.SaveServerDbLocation(location, errorText);
    }
    void GetServerDbLocationInUse(CServerDbLocation& location) override {
        m_app.GetServerDbLocationInUse(location);
    }
    // The application sets no limits of its own here: the options are all switched on, whatever
    // the caller passed in.
    void GetDbSupportOptions(CConfigDbSupportOptions& options) override { options.SetAll(); }
    void GetInitialAdminPassword(CNBString& password) override {
        m_app.GetInitialAdminPassword(password);
    }
    void GetServerUUIDText(CNBString& uuid) override { m_app.GetServerUUIDText(uuid); }
    bool StartServerDbConversion(const CServerDbLocation& destination, bool useConverted,
                                 const char* adminName, CNBString& text) override {
        return m_app.StartServerDbConversion(destination, useConverted, adminName, text);
    }
    // The worker is part of the application, so this host does not return null. Callers still have
    // to test for it, because the interface allows a host without a worker.
    CHVUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_app.GetUpgradeWorker(); }

private:
    CKHServerApp& m_app;
};

// A plain function for each table class, so that its address can stand in the table description.
// The location checks can then make a table object when they need one, without knowing the account
// database's classes.
template <class Table>
std::unique_ptr<CTblGeneric> MakeKHTable() {
    return std::make_unique<Table>();
}

// The account database's tables to the location checks, the server's
// identity from the host.
SServerDbTableKind KeyholmTableKind(CKHAdminLocationHost* host) {
    SServerDbTableKind kind;
    kind.requiredNames = CKHServerDbBuilder::kRequiredTableNames;
    kind.requiredCount = CKHServerDbBuilder::kRequiredTableCount;
    kind.ownerLockVersion = CKHServerDbBuilder::kDatabaseVersion;
    kind.dataTables = {
        {CKHUserDesc::kTableName, MakeKHTable<CQtDbTblKHUser>},
        {CKHDbOptionsDesc::kTableName, MakeKHTable<CQtDbTblKHDbOptions>},
        {CKHPhoneEmailTypeDesc::kTableName, MakeKHTable<CQtDbTblKHPhoneEmailType>},
        {CKHPhoneNumberDesc::kTableName, MakeKHTable<CQtDbTblKHPhoneNumber>},
        {CKHEmailDesc::kTableName, MakeKHTable<CQtDbTblKHEmail>},
        {CKHOldPasswordDesc::kTableName, MakeKHTable<CQtDbTblKHOldPassword>},
        {CKHMessageLogDesc::kTableName, MakeKHTable<CQtDbTblKHMessageLog>},
        {CKHLDAPServerDesc::kTableName, MakeKHTable<CQtDbTblKHLDAPServer>},
        {CKHOldUsernameDesc::kTableName, MakeKHTable<CQtDbTblKHOldUsername>},
    };
    kind.makeUsersTable = MakeKHTable<CQtDbTblKHUser>;
    // The host pointer is copied into the function and used when a check asks for the identity.
    // The host must therefore live as long as the description does. Without a host the text is
    // left as the caller passed it.
    kind.getServerUUID = [host](CNBString& uuid) {
        if (host != nullptr) {
            host->GetServerUUIDText(uuid);
        }
    };
    return kind;
}

// Stored passwords go to the administration program as the placeholder.
void ShowPasswordAsPlaceholder(CNBString& password) {
    if (!password.IsEmpty()) {
        password.AssignString(PasswordPlaceholder);
    }
}

}  // namespace kh_admin_session_location

using namespace kh_admin_session_location;

// Makes the adapter for the running application. A null context, or one of another class, fails
// the cast and changes nothing.
void CKHAdminSession::SetThreadContext(CKHThreadContext* context) {
    auto* app = dynamic_cast<CKHServerApp*>(context);
    if (app == nullptr) {
        return;
    }
    // The session owns this adapter, whereas a host given through SetLocationHost stays with its
    // caller. Assigning the owner destroys an adapter made earlier, so the plain pointer has to be
    // set again straight afterwards.
    m_pOwnLocationHost = std::make_unique<CKHAppLocationHost>(*app);
    m_pLocationHost = m_pOwnLocationHost.get();
}

void CKHAdminSession::ListODBCSystemDataSources(CNBStringList& names) {
    ListODBCDataSources(names);
}

int16_t CKHAdminSession::ValidateServerDbLocationChange(const CServerDbLocation& location,
                                                        bool checkOtherServer, CNBString& text) {
    const SServerDbTableKind kind = KeyholmTableKind(m_pLocationHost);
    // The leading colons reach the shared function of the same name. Without them the name would
    // find this method, which takes no table description.
    return ::ValidateServerDbLocationChange(location, checkOtherServer, text, kind);
}

// Hands the shared store function a way to write the settings and the database to work with.
// Callers resolve the password and validate the location beforehand; nothing here checks it.
uint8_t CKHAdminSession::SaveNewServerDbLocation(const CServerDbLocation& location,
                                                 CNBString& text) {
    ServerDbLocationSaver save;
    // Without a host the saver stays empty, and the store function gets it that way.
    if (m_pLocationHost != nullptr) {
        save = [this](const CServerDbLocation& saved, CNBString& reason) {
            return m_pLocationHost->SaveServerDbLocation(saved, reason);
        };
    }
    // A database that could not be opened still counts here, because a session started to correct
    // the location has only the unusable cache. The pointer passed on is null when there is
    // neither.
    CKeyholmDbCache* cache = GetKHDbCache() != nullptr ? GetKHDbCache() : m_pUnusableCache;
    return ::StoreServerDbLocation(location, save,
                                   cache != nullptr ? &cache->GetDatabase() : nullptr, text);
}

// Lets the builder create the tables at the given location. The location is used as it comes, so a
// placeholder password must have been resolved before the call.
uint8_t CKHAdminSession::CreateServerDbTables(const CServerDbLocation& location,
                                              bool insertDefaults, CNBString& text) {
    CNBString password;
    // The first password of the built-in administrator comes from the host. Without one the
    // builder gets the text as it was constructed.
    if (m_pLocationHost != nullptr) {
        m_pLocationHost->GetInitialAdminPassword(password);
    }
    CKHServerDbBuilder builder(false, password.GetText());
    builder.SetInsertDefaults(insertDefaults);
    builder.SetLocation(location);
    if (builder.BuildServerDb()) {
        return 0;
    }
    // Reached only when the build failed: the builder's messages go into text for the
    // administrator, and 12 is the status the handler passes on.
    builder.GetMessages(
        text, "There was an error in creating the server database tables on the configured RDBMS.",
        nullptr);
    return 12;
}

// Tries the connection exactly as given and returns the validator's own code. The message is taken
// over on success as well as on failure.
int16_t CKHAdminSession::TestRDBMSConnection(const CNBDbRDBMSConnection& connection,
                                             CNBString& text) {
    CRDBMSValidator validator(connection.m_nType, connection.m_strDataSource.GetText(),
                              connection.m_strUserName.GetText(),
                              connection.m_strPassword.GetText(),
                              connection.m_strHostName.GetText(), connection.m_strPort.GetText());
    const int16_t result = validator.TestConnection();
    text = validator.GetMessage();
    return result;
}

// On false the location is left untouched, so a caller that ignores the result goes on with what
// it passed in, for example a newly constructed location.
bool CKHAdminSession::LoadConfiguredLocation(CServerDbLocation& location) {
    // The usable cache has precedence. The unusable one serves sessions whose database could not
    // be opened, which still have to see and change the location.
    CKeyholmDbCache* cache = GetKHDbCache() != nullptr ? GetKHDbCache() : m_pUnusableCache;
    if (cache == nullptr) {
        return false;
    }
    // Clears the caller's object first, so that no entry of an earlier location remains where the
    // host sets none.
    location.Clear();
    if (m_pLocationHost != nullptr) {
        m_pLocationHost->LoadServerDbLocation(location);
    }
    // The account database's own default directory; the process-wide
    // server-database host is the issue server's.
    CNBString directory;
    cache->GetDatabase().GetDefaultServerDbDirectory(directory);
    location.m_strDirectory.AssignString(directory);
    return true;
}

// Has to run before a sent location is compared, validated, saved or used to build tables: until
// then its password may be only the placeholder.
void CKHAdminSession::ResolveLocationPassword(CServerDbLocation& location) {
    CServerDbLocation stored;
    const bool loaded = LoadConfiguredLocation(stored);
    // Null tells the function that there is no configured location to take a password from. The
    // stored type is passed separately because the same function also serves the connection test,
    // whose object is not a location.
    KeepPlaceholderOfSameConnection(location, location.m_nType, loaded ? &stored : nullptr,
                                    stored.m_nType);
}

// Called from the handlers' catch blocks. The line names the directory of the database in use,
// which can differ from the configured one while a restart is pending, and the login it happened
// under.
void CKHAdminSession::LogLocationError(const char* place) {
    CServerDbLocation inUse;
    if (m_pLocationHost != nullptr) {
        m_pLocationHost->GetServerDbLocationInUse(inUse);
    }
    LogUnexpectedError(kLogError, place, 0, inUse.m_strDirectory.GetText(),
                       GetLoginText().GetText());
}

// Collects what the options pages show: the configured and the current location, the data sources,
// the options and the pool minutes. The comparison of the two locations needs the real passwords,
// so the placeholders are put in at the end.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminGetKHOptionsEditObj(
    CNBRequest& request) {
    auto response = MakeResponse<CKHReqAdminGetKHOptionsEditObjResp>(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        CKHOptionsEditObj& edit = response->m_editObj;
        uint8_t status = 0;
        {
            // The guard covers the locations and the data sources and ends with this block, before
            // FillServerOptions is called.
            CKHDbCacheLock lock(&GetKHDbCache()->GetLockState());
            if (!lock.ReadLock()) {
                Fail(*response, 22);
                return response;
            }
            LoadConfiguredLocation(edit.m_configuredLocation);
            if (m_pLocationHost != nullptr) {
                m_pLocationHost->GetServerDbLocationInUse(edit.m_currentLocation);
                m_pLocationHost->GetDbSupportOptions(edit.m_supportOptions);
            }
            // Restart pending, in the member the location's wire form leaves out.
            edit.m_configuredLocation.m_nReserved =
                edit.m_configuredLocation.DiffersFrom(edit.m_currentLocation, true) ? 1 : 0;
            ListODBCSystemDataSources(response->m_dataSources);
        }
        // FillServerOptions takes the read lock itself.
        status = FillServerOptions(edit.m_options, edit.m_nNTSystem);
        if (status != 0) {
            Fail(*response, status);
            return response;
        }
        // Replaces the value FillServerOptions has just written, so it must stay after that call.
        edit.m_nNTSystem = kPlatformUnix;
        // Without settings the minutes keep the value the edit object was made with, and the
        // request still succeeds.
        if (m_pSettings != nullptr) {
            m_pSettings->GetValue(CNBString(kPoolMinutesSetting),
                                  edit.m_strValidatePooledConnectionMinutes, 0);
        }
        ShowPasswordAsPlaceholder(edit.m_configuredLocation.m_strPassword);
        ShowPasswordAsPlaceholder(edit.m_currentLocation.m_strPassword);
        // The options give their password out and take it back through methods, so it is changed
        // in a copy. The save handler does the reverse when the placeholder is returned.
        CNBString commPassword(edit.m_options.GetCommPassword());
        ShowPasswordAsPlaceholder(commPassword);
        edit.m_options.SetCommPassword(commPassword.GetText());
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleKHAdminGetKHOptionsEditObj");
        Fail(*response, 16);
        return response;
    }
}

// Saves in three steps: the location, the options, then the pool minutes. A failing step ends the
// request with its own status, so a refused location leaves the options and the minutes unwritten.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHReqAdminSaveKHOptionsEditObj(
    CNBRequest& request) {
    auto& save = static_cast<CKHReqAdminSaveKHOptionsEditObj&>(request);
    auto response = MakeResponse<CKHReqAdminSaveKHOptionsEditObjResp>(request);
    try {
        CKHOptionsEditObj& edit = save.m_editObj;
        CNBString text;
        CServerDbLocation configured;
        LoadConfiguredLocation(configured);
        // Must come before the comparison below. An unresolved placeholder would differ from the
        // stored password and make an untouched location look changed.
        ResolveLocationPassword(edit.m_configuredLocation);
        // An unchanged location is neither checked nor written, so the other options can be saved
        // even while the configured location would not pass validation.
        if (edit.m_configuredLocation.DiffersFrom(configured, true)) {
            // The check for another server is left out here; a request to validate the location
            // can ask for it separately. A refusal is answered with 23 and the validator's text.
            if (ValidateServerDbLocationChange(edit.m_configuredLocation, false, text) != 0) {
                Fail(*response, 23, text.GetText());
                return response;
            }
            const uint8_t status = SaveNewServerDbLocation(edit.m_configuredLocation, text);
            if (status != 0) {
                Fail(*response, status, text.GetText());
                return response;
            }
        }
        if (CKeyholmDbCache* cache = GetKHDbCache()) {
            CKHDbOptions stored;
            if (cache->ReadKHDbOptions(stored)) {
                // Same rule as for the bind passwords: the stored value is kept unless a real
                // password was sent.
                CNBString password(stored.GetCommPassword());
                password.AssignUnlessPlaceholder(edit.m_options.GetCommPassword());
                edit.m_options.SetCommPassword(password.GetText());
            }
        }
        const uint8_t status = SaveServerOptions(edit.m_options, text);
        if (status != 0) {
            // A null text tells Fail that the step gave no reason of its own.
            Fail(*response, status, text.IsEmpty() ? nullptr : text.GetText());
            return response;
        }
        // A session without settings is refused just like a failed write, both with 26. Only the
        // failed write has an error text to pass on.
        if (m_pSettings == nullptr ||
            !m_pSettings->SetValue(CNBString(kPoolMinutesSetting),
                                   edit.m_strValidatePooledConnectionMinutes, 0)) {
            Fail(*response, 26,
                 m_pSettings != nullptr ? m_pSettings->GetErrorText().GetText() : nullptr);
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleKHReqAdminSaveKHOptionsEditObj");
        Fail(*response, 16);
        return response;
    }
}

// Checks a location without saving it, so the administration program can ask before it commits to
// a change.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleValidateServDbLocChanges(
    CNBRequest& request) {
    auto& validate = static_cast<CKHReqAdminValidateServDbLocChanges&>(request);
    auto response = MakeResponse<CKHReqAdminValidateServDbLocChangesResp>(request);
    try {
        ResolveLocationPassword(validate.m_location);
        CNBString text;
        // The request says what to skip and the method takes what to check, hence the negation:
        // m_bSkipOtherServerCheck set to true means checkOtherServer is false.
        response->m_nResult = ValidateServerDbLocationChange(
            validate.m_location, !validate.m_bSkipOtherServerCheck, text);
        // The answer carries the outcome twice: m_nResult keeps the validator's code, for instance
        // 1 for refused entries, while the status is 23 for every refusal.
        if (response->m_nResult != 0) {
            Fail(*response, 23, text.GetText());
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleValidateServDbLocChanges");
        Fail(*response, 16);
        return response;
    }
}

// Builds the tables at the sent location without making it the configured one. The request's flag
// decides whether the default rows are inserted too.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHReqAdminCreateServerDbTablesOnRDBMS(
    CNBRequest& request) {
    auto& create = static_cast<CKHReqAdminCreateServerDbTablesOnRDBMS&>(request);
    auto response = MakeResponse(request);
    try {
        ResolveLocationPassword(create.m_location);
        CNBString text;
        const uint8_t status = CreateServerDbTables(create.m_location, create.m_bFlag, text);
        if (status != 0) {
            Fail(*response, status, text.GetText());
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleKHReqAdminCreateServerDbTablesOnRDBMS");
        Fail(*response, 16);
        return response;
    }
}

// Tests a connection that need not be saved yet. The stored password is put in for the placeholder
// only when the connection is the configured one, so an edited connection needs its password typed
// in again.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleAdminTestRDBMSConnection(
    CNBRequest& request) {
    auto& test = static_cast<CKHRequestAdminTestRDBMSConnection&>(request);
    auto response = MakeResponse<CKHRequestAdminTestRDBMSConnectionResp>(request);
    try {
        CServerDbLocation stored;
        const bool loaded = LoadConfiguredLocation(stored);
        // The kind is taken from the connection itself, and stored.m_nType can be read even when
        // nothing was loaded, because stored is a constructed object either way.
        KeepPlaceholderOfSameConnection(test.m_connection, test.m_connection.GetConnectionKind(),
                                        loaded ? &stored : nullptr, stored.m_nType);
        // A failed connection is the result of the test, not a failure of the request: code and
        // text go into the answer and the status is left alone.
        response->m_nResult = TestRDBMSConnection(test.m_connection, response->m_strText);
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleAdminTestRDBMSConnection");
        Fail(*response, 16);
        return response;
    }
}

// Also works for a session whose database could not be opened, since LoadConfiguredLocation
// accepts the unusable cache. Status 255 means there was neither cache.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleGetServDbLocation(CNBRequest& request) {
    auto response = MakeResponse<CKHReqAdminGetServerDbLocationResp>(request);
    try {
        if (!LoadConfiguredLocation(response->m_location)) {
            Fail(*response, 255);
            return response;
        }
        // Done before anything else is added, on the answer's own copy; the settings keep the real
        // password.
        ShowPasswordAsPlaceholder(response->m_location.m_strPassword);
        ListODBCSystemDataSources(response->m_dataSources);
        if (m_pLocationHost != nullptr) {
            m_pLocationHost->GetDbSupportOptions(response->m_supportOptions);
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleGetServDbLocation");
        Fail(*response, 16);
        return response;
    }
}

// Saves the location alone. Unlike the options save it validates first and compares afterwards, so
// an unchanged location that no longer passes is refused with 23 instead of being accepted
// silently.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleSaveServDbLocation(CNBRequest& request) {
    auto& save = static_cast<CKHReqAdminSaveServerDbLocation&>(request);
    auto response = MakeResponse(request);
    try {
        ResolveLocationPassword(save.m_location);
        CNBString text;
        if (ValidateServerDbLocationChange(save.m_location, false, text) != 0) {
            Fail(*response, 23, text.GetText());
            return response;
        }
        CServerDbLocation configured;
        LoadConfiguredLocation(configured);
        // Nothing would change in the settings, so the request succeeds without writing.
        if (!save.m_location.DiffersFrom(configured, true)) {
            return response;
        }
        const uint8_t status = SaveNewServerDbLocation(save.m_location, text);
        if (status != 0) {
            Fail(*response, status, text.GetText());
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleSaveServDbLocation");
        Fail(*response, 16);
        return response;
    }
}

// Checks the destination against the database in use and then only starts the conversion. The work
// goes on in the worker after this answer, and the status request reports how far it is.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleAdminStartServerDBConversion(
    CNBRequest& request) {
    auto& start = static_cast<CKHAdminRequestStartServerDBConversion&>(request);
    auto response = MakeResponse<CKHAdminRequestStartServerDBConversionResp>(request);
    try {
        // Source, server identity and worker all come from the host, so nothing can be done
        // without one.
        if (m_pLocationHost == nullptr) {
            Fail(*response, 16);
            return response;
        }
        CServerDbLocation source;
        // The source is the location that is open now, not the configured one. After a location
        // change that still waits for its restart the two differ, and the data is in the open one.
        m_pLocationHost->GetServerDbLocationInUse(source);
        const SServerDbTableKind kind = KeyholmTableKind(m_pLocationHost);
        CServerDbLocationValidator validator(start.m_location, kind);
        response->m_nResult = validator.ValidateForConvDest(source);
        CNBString reason(validator.GetMessage());
        // Runs only for a native destination that passed the first check, so a refusal from the
        // validator keeps its own text.
        if (response->m_nResult == 0 && IsNativeConnectionType(start.m_location.m_nType)) {
            // Absolute, normalised, and neither the live directory nor in it.
            // A relational database in use holds no directory: its location
            // text is only the default one.
            CKeyholmDbCache* cache = GetKHDbCache();
            CNBString normalized;
            // Drops any text the validator left on success, so that a later refusal shows only the
            // reason from the directory check.
            reason.Empty();
            const bool nativeLive = cache != nullptr && IsNativeConnectionType(source.m_nType);
            if (!CKeyholmDbConverter::CheckNativeDestination(
                    start.m_location.m_strDirectory,
                    nativeLive ? cache->GetDatabase().GetLocationText() : CNBString(), normalized,
                    reason)) {
                // The same value that stands for refused entries in the location check.
                response->m_nResult = 1;
            }
        }
        if (response->m_nResult != 0) {
            // Tells a refused destination from a conversion that could not be started: the first
            // sets this flag and status 23, the second gives 16 with the worker's reason.
            response->m_bValidationFailed = true;
            Fail(*response, 23, reason.GetText());
            return response;
        }
        CNBString text;
        if (!m_pLocationHost->StartServerDbConversion(start.m_location, start.m_bFlag,
                                                      GetLoginText().GetText(), text)) {
            Fail(*response, 16, text.GetText());
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleAdminStartServerDBConversion");
        Fail(*response, 16);
        return response;
    }
}

// Can be asked repeatedly while a conversion runs. It reads the worker's state and needs no
// database cache.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleAdminGetServerDBConversionStatus(
    CNBRequest& request) {
    auto response = MakeResponse<CKHAdminRequestGetServerDBConvertStatusResp>(request);
    try {
        CHVUpgradeConvertWorkerThread* worker =
            m_pLocationHost != nullptr ? m_pLocationHost->GetUpgradeWorker() : nullptr;
        // No host, no worker and no status to report all give the same answer: 15 with empty
        // notes. The request itself still succeeds, so the caller has to look at m_nStatus. The
        // notes are emptied in case GetStatus wrote to them before it returned false.
        if (worker == nullptr ||
            !worker->GetStatus(response->m_nStatus, response->m_strNotes, true)) {
            response->m_nStatus = 15;
            response->m_strNotes.Empty();
        }
        return response;
    } catch (...) {
        LogLocationError("CKHAdminSession::HandleAdminGetServerDBConversionStatus");
        Fail(*response, 16);
        return response;
    }
}
