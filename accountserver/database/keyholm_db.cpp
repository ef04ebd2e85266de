#include "accountserver/database/keyholm_db.h"

#include <functional>
#include <memory>
#include <new>
#include <string>

#include "accountserver/database/cb_kh_tables.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "server/codebase/cb_db_connection.h"
#include "server/codebase/cb_identity_tables.h"
#include "server/database/connection_holder.h"
#include "server/database/halvorn_database.h"
#include "server/tables/connection_types.h"
#include "server/tables/storage_paths.h"

namespace keyholm_db {

// The engine's code for a file that is not a valid data file.
constexpr int32_t kDamagedFileError = -200;
// SERVERID's status when another server holds the database.
constexpr int32_t kOtherServerStatus = 16;

template <class Table>
void GiveTable(CTblMgr& manager) {
    manager.SetTableObject(std::make_unique<Table>(), 0, false);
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
    return Initialize(location, flushAfterCommit, true);
}

bool CKeyholmDB::CreateTableObjects(int16_t connectionType) {
    if (!IsNativeConnectionType(connectionType)) {
        return false;
    }
    keyholm_db::GiveTable<CCbDbTblKHUser>(m_KHUserTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHDbOptions>(m_KHDbOptionsTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHPhoneEmailType>(m_PhoneEmailTypeTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHPhoneNumber>(m_PhoneNumberTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHEmail>(m_EmailTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHOldPassword>(m_OldPasswordTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHMessageLog>(m_KHMessageLogTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHLDAPServer>(m_LDAPServerTblMgr);
    keyholm_db::GiveTable<CCbDbTblKHOldUsername>(m_OldUsernameTblMgr);
    keyholm_db::GiveTable<CCbDbTblServerID>(m_ServerIDTblMgr);
    keyholm_db::GiveTable<CCbDbTblOwnershipLock>(m_OwnershipLockTblMgr);
    return true;
}

bool CKeyholmDB::ConnectRDBMS(const CServerDbLocation&) {
    LogDb(kLogError, "Unable to initialize the Keyholm database because ",
          "relational account databases are not available in this build.");
    SetStatusFlags(kStatusNoDatabase);
    return false;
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
