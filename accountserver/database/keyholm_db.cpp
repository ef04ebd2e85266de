#include "accountserver/database/keyholm_db.h"

#include <functional>
#include <memory>
#include <new>
#include <string>

#include "accountserver/database/cb_kh_tables.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/qt_kh_tables.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace keyholm_db {

// The engine's code for a file that is not a valid data file.
constexpr int32_t kDamagedFileError = -200;
// SERVERID's status when another server holds the database.
constexpr int32_t kOtherServerStatus = 16;

template <class Table>
void GiveTable(CTblMgr& manager) {
    manager.SetTableObject(std::make_unique<Table>(), 0, false);
}

template <class Native, class Relational>
void GiveTableOf(CTblMgr& manager, bool native) {
    if (native) {
        GiveTable<Native>(manager);
    } else {
        GiveTable<Relational>(manager);
    }
}

}  // namespace keyholm_db

CKeyholmDB::CKeyholmDB(CKHDbHost& host)
    : m_host(host), m_tables{&m_KHUserTblMgr,       &m_KHDbOptionsTblMgr, &m_PhoneEmailTypeTblMgr,
                             &m_PhoneNumberTblMgr,  &m_EmailTblMgr,       &m_OldPasswordTblMgr,
                             &m_KHMessageLogTblMgr, &m_LDAPServerTblMgr,  &m_OldUsernameTblMgr} {}

CKeyholmDB::~CKeyholmDB() {
    CloseAllTables();
}

void CKeyholmDB::LogDb(int32_t kind, const char* prefix, const char* reason, int32_t errorNumber) {
    std::string text = prefix != nullptr ? prefix : "";
    text += reason != nullptr ? reason : "";
    LogServerMessage(kind, text.c_str(), errorNumber, kLogName);
}

void CKeyholmDB::LogTableError(const char* prefix, CTblMgr& table) {
    const int32_t code = table.GetLastErrorCode();
    CNBString error;
    table.GetLastError(error);
    LogDb(kLogError, prefix, error.GetText(), code);
}

void CKeyholmDB::GetDefaultServerDbDirectory(CNBString& target) {
    CNBString program;
    m_host.GetAppDirectory(program);
    BuildDefaultDbDirectory(program.GetText(), target, false);
}

void CKeyholmDB::BuildDefaultDbDirectory(const char* directory, CNBString& target,
                                         bool directoryOnly) {
    std::string path = directory != nullptr ? directory : "";
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    if (!directoryOnly) {
        path += kDefaultDirectoryName;
    }
    target.Assign(path.c_str());
}

void CKeyholmDB::CloseAllTables() {
    CloseDatabaseTables();
}

// ---- Opening -------------------------------------------------------------------

bool CKeyholmDB::OpenServerDatabase(int16_t connectionType, const CNBString& baseDirectory,
                                    bool flushAfterCommit) {
    if (m_bConversionMode) {
        return false;
    }
    CServerDbLocation location;
    location.m_nType = connectionType;
    BuildDefaultDbDirectory(baseDirectory.GetText(), location.m_strDirectory, false);
    if (IsRDBMSConnectionType(connectionType) &&
        !m_host.ReadServerDbLocation(connectionType, location)) {
        m_bInitialized = false;
        SetStatusFlags(kStatusNoDatabase);
        return false;
    }
    return Initialize(location, flushAfterCommit, true);
}

bool CKeyholmDB::CreateTableObjects(int16_t connectionType) {
    using namespace keyholm_db;
    const bool native = IsNativeConnectionType(connectionType);
    if (!native && !IsRDBMSConnectionType(connectionType)) {
        return false;
    }
    GiveTableOf<CCbDbTblKHUser, CQtDbTblKHUser>(m_KHUserTblMgr, native);
    GiveTableOf<CCbDbTblKHDbOptions, CQtDbTblKHDbOptions>(m_KHDbOptionsTblMgr, native);
    GiveTableOf<CCbDbTblKHPhoneEmailType, CQtDbTblKHPhoneEmailType>(m_PhoneEmailTypeTblMgr, native);
    GiveTableOf<CCbDbTblKHPhoneNumber, CQtDbTblKHPhoneNumber>(m_PhoneNumberTblMgr, native);
    GiveTableOf<CCbDbTblKHEmail, CQtDbTblKHEmail>(m_EmailTblMgr, native);
    GiveTableOf<CCbDbTblKHOldPassword, CQtDbTblKHOldPassword>(m_OldPasswordTblMgr, native);
    GiveTableOf<CCbDbTblKHMessageLog, CQtDbTblKHMessageLog>(m_KHMessageLogTblMgr, native);
    GiveTableOf<CCbDbTblKHLDAPServer, CQtDbTblKHLDAPServer>(m_LDAPServerTblMgr, native);
    GiveTableOf<CCbDbTblKHOldUsername, CQtDbTblKHOldUsername>(m_OldUsernameTblMgr, native);
    GiveTableOf<CCbDbTblServerID, CQtDbTblServerID>(m_ServerIDTblMgr, native);
    GiveTableOf<CCbDbTblOwnershipLock, CQtDbTblOwnershipLock>(m_OwnershipLockTblMgr, native);
    return true;
}

namespace keyholm_db {

void LogError(const char* text, const char* detail = "") {
    const std::string entry = std::string(text) + detail;
    LogServerMessage(kLogError, entry.c_str(), 0, CKeyholmDB::kLogName);
}

bool CheckRequiredTables(CKeyholmDB& db, CQtDbConnection& connection) {
    int32_t present = 0;
    CNBStringList missing;
    if (!connection.FindMissingTables(CKHServerDbBuilder::kRequiredTableNames,
                                      CKHServerDbBuilder::kRequiredTableCount, present, &missing)) {
        db.SetStatusFlags(CKeyholmDB::kStatusFailed);
        LogError("The Keyholm was unable to verify that the server database tables are present.");
        return true;
    }
    if (present == 0) {
        db.SetStatusFlags(CKeyholmDB::kStatusNoDatabase);
        LogError("The server database does not contain any Keyholm database tables.");
        return false;
    }
    if (missing.GetCount() > 0) {
        db.SetStatusFlags(CKeyholmDB::kStatusFailed);
        std::string names;
        for (ArrayIndexT i = 1; i <= missing.GetCount(); ++i) {
            names += i > 1 ? ", {" : "{";
            names += missing.GetAt(i)->GetText();
            names += "}";
        }
        LogError("The server database is missing the following tables: ", names.c_str());
    }
    return true;
}

}  // namespace keyholm_db

bool CKeyholmDB::ConnectRDBMS(const CServerDbLocation& location) {
    if (!IsRDBMSConnectionType(location.m_nType)) {
        LogDb(kLogError, "Server database type is unknown!", nullptr);
        m_bInitialized = false;
        return false;
    }
    CreateTableObjects(location.m_nType);
    auto connection = std::make_unique<CQtDbConnection>();
    connection->SetText(location.m_strDirectory.GetText());
    ConfigureRDBMSConnection(*connection, location.m_nType, location, "");
    if (m_strConnectionName.GetLength() == 0) {
        connection->SetConnectionName("ServerConnection", 1);
    } else {
        connection->SetConnectionName(m_strConnectionName.GetText(), 2);
    }
    if (!connection->Initialize()) {
        m_bInitialized = false;
        SetStatusFlags(kStatusNoDatabase);
        return false;
    }
    CQtDbConnection& rdbms = *connection;
    SetConnection(std::move(connection));
    m_connectionMgr.SetDBConnection(m_pConnection.get(), m_nConnectionType);
    if (!m_bConversionMode) {
        // A log entry written while a transaction is open goes through a
        // connection of its own, so the rollback that follows keeps it.
        auto settings = std::make_shared<CServerDbLocation>();
        location.CopyTo(*settings);
        auto log = std::make_unique<CQtDbTblKHMessageLog>();
        log->SetLogConnectionFactory([settings]() -> std::unique_ptr<CQtDbConnection> {
            auto opened = std::make_unique<CQtDbConnection>();
            ConfigureRDBMSConnection(*opened, settings->m_nType, *settings, "LogMessageConnection");
            // Its failure must not be logged: the log is what failed.
            if (!opened->Initialize(true, false)) {
                return nullptr;
            }
            return opened;
        });
        m_KHMessageLogTblMgr.SetTableObject(std::move(log), 0, false);
    }
    return keyholm_db::CheckRequiredTables(*this, rdbms);
}

bool CKeyholmDB::Initialize(const CServerDbLocation& location, bool flushAfterCommit,
                            bool fullOpen) {
    bool result = false;
    try {
        m_bFlushAfterCommit = flushAfterCommit;
        m_nConnectionType = location.m_nType;
        m_strLocation.AssignString(location.m_strDirectory);
        SetStatusFlags(kStatusInitializing);
        if (IsNativeConnectionType(m_nConnectionType)) {
            result = true;
            if (m_strLocation.GetLength() > kMaxDirectoryLength) {
                LogDb(kLogError, "Unable to initialize the Keyholm database because ",
                      "the specified directory is too long.");
                result = false;
            }
            if (result) {
                CreateTableObjects(m_nConnectionType);
                CNBString ownerLock;
                BuildTableDataFilePath(ownerLock, m_strLocation.GetText(),
                                       COwnershipLockDesc::kTableName);
                if (!CheckPathAccess(ownerLock.GetText(), 'r')) {
                    CNBString password;
                    m_host.GetInitialAdminPassword(password);
                    CKHServerDbBuilder builder(true, password.GetText());
                    if (m_bConversionMode ||
                        !builder.BuildCodeBaseServerDbInDirectory(m_strLocation.GetText())) {
                        SetStatusFlags(kStatusNoDatabase);
                        m_bInitialized = false;
                        result = false;
                    }
                }
            }
            if (result) {
                auto connection = std::make_unique<CCbDbConnection>();
                connection->SetLogNamePrefix(kLogNamePrefix);
                connection->SetText(m_strLocation.GetText());
                if (!connection->Initialize(m_strLocation.GetText(), !fullOpen)) {
                    m_bInitialized = false;
                    result = false;
                } else {
                    SetConnection(std::move(connection));
                    m_connectionMgr.SetDBConnection(m_pConnection.get(), m_nConnectionType);
                }
            }
        } else {
            // The relational branch.
            result = ConnectRDBMS(location);
        }
        if (result && m_pConnection) {
            bool possiblyCorrupt = false;
            if (fullOpen) {
                result = LockAndOpenDatabase(&possiblyCorrupt);
            } else {
                result = InitializeDatabaseTables() && OpenDatabaseTables(&possiblyCorrupt);
                m_bInitialized = result;
            }
            if (!result && possiblyCorrupt) {
                if (m_bConversionMode) {
                    LogDb(kLogError,
                          "While initializing a new server database, open database tables "
                          "returned possbly corrupt.",
                          nullptr);
                } else {
                    result = RecoverAndReopen();
                }
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::Initialize", 0, kLogName);
        result = false;
    }
    if (!result) {
        OrStatusFlags(kStatusFailed);
    }
    return result;
}

bool CKeyholmDB::RecoverAndReopen() {
    CNBString logPath;
    m_pConnection->GetLastLogFilePath(logPath);
    const CNBString directory(m_strLocation);
    CloseDatabaseTables();
    UnitializeDatabaseTables();
    m_pConnection->Uninitialize();
    if (!IsNativeConnectionType(m_nConnectionType) ||
        !FixHalvornDatabase(directory.GetText(), logPath.GetText())) {
        return false;
    }
    if (!m_pConnection->Initialize()) {
        return false;
    }
    bool possiblyCorrupt = false;
    if (LockAndOpenDatabase(&possiblyCorrupt)) {
        return true;
    }
    if (possiblyCorrupt) {
        LogDb(kLogError,
              "Fixing the database returned successfully, but the server database still could "
              "not be opened.",
              nullptr);
    }
    return false;
}

bool CKeyholmDB::LockAndOpenDatabase(bool* possiblyCorrupt) {
    if (!GetServerDBLock(m_strLocation.GetText(), possiblyCorrupt)) {
        m_bInitialized = false;
        return false;
    }
    CompactDatabaseTables();
    if (!OpenDatabaseTables(possiblyCorrupt)) {
        m_bInitialized = false;
        return false;
    }
    m_pConnection->RotateLogFiles();
    m_bInitialized = true;
    return true;
}

bool CKeyholmDB::GetServerDBLock(const char*, bool* possiblyCorrupt) {
    try {
        m_OwnershipLockTblMgr.SetInsertWithGivenID(m_bConversionMode);
        m_ServerIDTblMgr.SetInsertWithGivenID(m_bConversionMode);
        int32_t status = 0;
        CNBString storedVersion;
        if (!m_OwnershipLockTblMgr.ObtainDatabaseLock(
                &m_connectionMgr, CKHServerDbBuilder::kDatabaseVersion, &status, &storedVersion)) {
            const int32_t code = m_OwnershipLockTblMgr.GetLastErrorCode();
            LogTableError("", m_OwnershipLockTblMgr);
            if (status == kLockStatusVersionMismatch) {
                SetStatusFlags(kStatusVersionMismatch);
            }
            // The first table an open touches is OWNERLCK: after a crash it
            // is the one that asks for the repair.
            if (possiblyCorrupt != nullptr && code == keyholm_db::kDamagedFileError) {
                *possiblyCorrupt = true;
            }
            return false;
        }
        CNBString serverUUID;
        m_host.GetServerUUIDText(serverUUID);
        const int32_t referenceId = m_host.GetServerRefID();
        status = 0;
        if (!m_ServerIDTblMgr.ObtainDatabaseLock(&m_connectionMgr, serverUUID.GetText(),
                                                 referenceId, &status)) {
            LogTableError("", m_ServerIDTblMgr);
            SetStatusFlags(kStatusFailed);
            return false;
        }
        if (status == keyholm_db::kOtherServerStatus) {
            SetStatusFlags(kStatusFailed);
            return false;
        }
        if (!m_bConversionMode && !m_host.UpdateServerRefID(referenceId + 1)) {
            SetStatusFlags(kStatusFailed);
            return false;
        }
        return InitializeDatabaseTables();
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::GetServerDBLock", 0, kLogName);
        return false;
    }
}

bool CKeyholmDB::InitializeDatabaseTables() {
    bool result = true;
    for (CTblMgr* table : m_tables) {
        result = table->Initialize(&m_connectionMgr) && result;
    }
    if (!result) {
        LogDb(kLogError, "The CKeyholmDB object's table initialization failed.", nullptr);
    }
    return result;
}

int32_t CKeyholmDB::LogTableStepError(CTblMgr& table, const char* verb, int32_t kind) {
    const int32_t code = table.GetLastErrorCode();
    CNBString name;
    CNBString error;
    table.GetTableName(name);
    table.GetLastError(error);
    const std::string text = std::string("Unable to ") + verb + " the " + name.GetText() +
                             " table due to the following error: " + error.GetText();
    LogDb(kind, text.c_str(), nullptr, code);
    return code;
}

bool CKeyholmDB::OpenTable(CTblMgr& table, bool* possiblyCorrupt) {
    table.SetInsertWithGivenID(m_bConversionMode);
    if (table.OpenTable(false)) {
        return true;
    }
    const int32_t code = LogTableStepError(table, "open", kLogError);
    if (possiblyCorrupt != nullptr && code == keyholm_db::kDamagedFileError) {
        *possiblyCorrupt = true;
    }
    return false;
}

bool CKeyholmDB::OpenDatabaseTables(bool* possiblyCorrupt) {
    try {
        for (CTblMgr* table : m_tables) {
            if (!OpenTable(*table, possiblyCorrupt)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::OpenDatabaseTables", 0, kLogName);
        return false;
    }
}

bool CKeyholmDB::PackTable(CTblMgr& table) {
    if (table.PackDatabaseTable()) {
        return true;
    }
    LogTableStepError(table, "pack", kLogWarning);
    return false;
}

bool CKeyholmDB::CompactDatabaseTables() {
    try {
        if (!IsNativeConnectionType(m_nConnectionType)) {
            return true;
        }
        for (CTblMgr* table : m_tables) {
            if (!PackTable(*table)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::CompactDatabaseTables", 0, kLogName);
        return false;
    }
}

void CKeyholmDB::ForEveryTable(const char* place, const std::function<void(CTblMgr&)>& step) {
    try {
        for (CTblMgr* table : m_tables) {
            step(*table);
        }
        step(m_ServerIDTblMgr);
        step(m_OwnershipLockTblMgr);
    } catch (...) {
        LogUnexpectedError(kLogWarning, place, 0, kLogName);
    }
}

void CKeyholmDB::CloseDatabaseTables() {
    ForEveryTable("CKeyholmDB::CloseDatabaseTables", [](CTblMgr& table) { table.CloseTable(); });
}

void CKeyholmDB::UnitializeDatabaseTables() {
    ForEveryTable("CKeyholmDB::UnitializeDatabaseTables",
                  [](CTblMgr& table) { table.Uninitialize(); });
}

void CKeyholmDB::Close() {
    try {
        if (m_bInitialized) {
            m_bInitialized = false;
            CloseDatabaseTables();
        }
    } catch (...) {
    }
}

void CKeyholmDB::CleanupForConversionUpgradeMove() {
    ForEveryTable("CHalvornServerDB::CleanupForConversionUpgradeMove", [](CTblMgr& table) {
        table.CloseTable();
        table.Uninitialize();
        table.SetTableObject(nullptr, 0, false);
    });
    m_bInitialized = false;
    DropConnection();
}

// ---- Status --------------------------------------------------------------------

bool CKeyholmDB::IsConversionInProgress(bool& inProgress, CNBString* adminName) {
    CNBMutexMgr lock(&m_statusLock);
    if (!lock.GetLock(-1)) {
        LogDb(kLogError, "Could not get lock on status mutex.", nullptr);
        return false;
    }
    inProgress = (m_nStatusFlags & kStatusConverting) != 0;
    if (adminName != nullptr) {
        adminName->AssignString(m_strPrivilegedAdminName);
    }
    return true;
}

bool CKeyholmDB::GetPrivilegedAdminName(CNBString& target) {
    bool unused = false;
    return IsConversionInProgress(unused, &target);
}

bool CKeyholmDB::SetPrivilegedAdminName(const char* name) {
    CNBMutexMgr lock(&m_statusLock);
    if (!lock.GetLock(-1)) {
        LogDb(kLogError, "Could not get lock on status mutex.", nullptr);
        return false;
    }
    m_strPrivilegedAdminName.Assign(name != nullptr ? name : "");
    return true;
}

bool CKeyholmDB::SetFlagAttemptToStartServerDbConversion(CNBString& message) {
    try {
        CNBMutexMgr lock(&m_statusLock);
        if (!lock.GetLock(-1)) {
            message.Assign("Could not get lock to check server db status.");
            LogDb(kLogError, message.GetText(), nullptr);
            return false;
        }
        if ((m_nStatusFlags & kStatusConverting) != 0) {
            message.Assign(
                "The conversion process could not be started because another conversion is "
                "already in progress.");
            return false;
        }
        if ((m_nStatusFlags & kStatusAttemptingConversion) != 0) {
            message.Assign(
                "The conversion process could not be started because another admin user is "
                "attempting to start the conversion process.");
            return false;
        }
        m_nStatusFlags |= kStatusAttemptingConversion;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::SetFlagAttemptToStartServerDbConversion", 0,
                           kLogName);
        message.Assign(
            "An unexpected error occurred when trying to start the server db conversion "
            "process.");
        return false;
    }
}

bool CKeyholmDB::CommitTransactionWithFileFlushing(CDBConnectionSmartPtr& scope) {
    const bool committed = scope.CommitTransaction();
    if (committed && m_bFlushAfterCommit) {
        for (CTblMgr* table : m_tables) {
            table->FlushIfModified();
        }
    }
    return committed;
}

void CKeyholmDB::ReserveListForTable(CTblMgr& table, LArray& list, int32_t minimum,
                                     int32_t percent) {
    int32_t count = table.RecordCount();
    if (IsNativeConnectionType(m_nConnectionType) && count > 100 && count > minimum) {
        count = table.GetUndeletedRecordCount();
    }
    int32_t reserve = count;
    if (count < minimum) {
        reserve = minimum;
    } else if (count < 1048576 && percent > 0) {
        reserve = count + count * percent / 100;
    }
    if (reserve > 0) {
        list.Reserve(static_cast<uint32_t>(reserve));
    }
}

// ---- The frame of a write ------------------------------------------------------

bool CKeyholmDB::BeginWrite(const char* prefix, CDBConnectionSmartPtr& scope, bool ownTransaction) {
    if (!m_bInitialized) {
        LogDb(kLogError, prefix, kNotInitialized);
        return false;
    }
    if (!GetDBConnection(scope)) {
        LogDb(kLogError, prefix, kConnectionBroken);
        return false;
    }
    if (ownTransaction && !scope.StartTransaction()) {
        LogDb(kLogError, prefix, kNoTransaction);
        return false;
    }
    return true;
}

bool CKeyholmDB::EndWrite(CDBConnectionSmartPtr& scope, bool ownTransaction, bool ok) {
    if (!ownTransaction) {
        return ok;
    }
    if (ok) {
        return CommitTransactionWithFileFlushing(scope);
    }
    scope.RollbackTransaction();
    return false;
}
