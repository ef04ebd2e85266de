#include "server/serverdb/halvorn_server_db.h"

#include <memory>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "model/items/change_notification.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/db_list.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/codebase/cb_server_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_server_tables.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// The engine's answer for a damaged data file.
constexpr int32_t kServerDbDamagedFileError = -200;
// 'srvo': the server options as a change notification's record kind.
constexpr int32_t kServerOptionsKind = ('s' << 24) | ('r' << 16) | ('v' << 8) | 'o';
constexpr char kServerDbFolder[] = "NBServDb/";

const char* ServerTableName(const CTblMgr& manager, CNBString& buffer) {
    return manager.GetTableName(buffer);
}

template <class Table, class... Args>
void GiveServerTable(CTblMgr& manager, const Args&... args) {
    manager.SetTableObject(std::make_unique<Table>(args...), 0, false);
}

}  // namespace

CHalvornServerDB::CHalvornServerDB()
    : m_dataTables{&m_NBDatabaseTblMgr,      &m_ServerUsersTblMgr, &m_ServerOptionsTblMgr,
                   &m_MessageLogTblMgr,      &m_MailMessageTblMgr, &m_MailRecipientTblMgr,
                   &m_RDBMSConnectionsTblMgr} {}

CHalvornServerDB::~CHalvornServerDB() {
    try {
        m_pDbList.reset();
        CloseAllTables();
    } catch (...) {
    }
}

CNBString CHalvornServerDB::TakeLastError(CTblMgr& manager, int32_t& errorNumber) {
    errorNumber = manager.GetLastErrorCode();
    CNBString error;
    manager.GetLastError(error);
    return error;
}

void CHalvornServerDB::LogServerDbMessage(int32_t kind, const char* action, const char* reason,
                                          int32_t errorNumber) const {
    const std::string text =
        std::string(action != nullptr ? action : "") + (reason != nullptr ? reason : "");
    LogServerMessageForProject(kind, text.c_str(), errorNumber, kServerDatabaseProjectID);
}

void CHalvornServerDB::GetDefaultServerDbDirectory(CNBString& target) {
    GetServerDbHost().GetAppDirectory(target);
    if (target.IsEmpty() || (target.GetAt(target.GetLength() - 1) != '/' &&
                             target.GetAt(target.GetLength() - 1) != '\\')) {
        target.AppendChar('/');
    }
    target.Append(kServerDbFolder);
}

void CHalvornServerDB::CloseAllTables() {
    for (CTblMgr* manager : std::initializer_list<CTblMgr*>{
             &m_OwnershipLockTblMgr, &m_ServerIDTblMgr, &m_NBDatabaseTblMgr, &m_ServerUsersTblMgr,
             &m_ServerOptionsTblMgr, &m_MessageLogTblMgr, &m_MailMessageTblMgr,
             &m_MailRecipientTblMgr, &m_RDBMSConnectionsTblMgr}) {
        manager->CloseTable();
    }
}

CNimbraDbCache* CHalvornServerDB::GetDbCache(int32_t /*projectId*/) {
    return nullptr;
}

bool CHalvornServerDB::ReservedSlotOne(int32_t /*argument*/) {
    return false;
}

bool CHalvornServerDB::ReservedSlotThree(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/) {
    return true;
}

CHVDbList* CHalvornServerDB::GetDbList() {
    return nullptr;
}

int32_t CHalvornServerDB::ReservedSlotNone() {
    return 0;
}

int16_t CHalvornServerDB::GetProjectDefinitionValue(int32_t /*projectId*/, bool& found) {
    found = false;
    return 0;
}

void CHalvornServerDB::SetExplicitLocation(bool explicitLocation, const char* directory) {
    m_bExplicitLocation = explicitLocation;
    m_strExplicitDirectory.Assign(directory != nullptr ? directory : "");
}

// ---- Opening -----------------------------------------------------------------

bool CHalvornServerDB::CreateServerTableObjects(int16_t connectionType) {
    m_pRDBMSServerIDTable = nullptr;
    // SERVOPTN answers the initial password, hashed, until one is stored.
    CNBString initialAdminPassword;
    GetServerDbHost().GetInitialLocalAdminPassword(initialAdminPassword);
    if (IsNativeConnectionType(connectionType)) {
        GiveServerTable<CCbDbTblOwnershipLock>(m_OwnershipLockTblMgr);
        GiveServerTable<CCbDbTblServerID>(m_ServerIDTblMgr);
        GiveServerTable<CCbDbTblNBDatabase>(m_NBDatabaseTblMgr);
        GiveServerTable<CCbDbTblServerUsers>(m_ServerUsersTblMgr);
        GiveServerTable<CCbDbTblServerOptions>(m_ServerOptionsTblMgr,
                                               initialAdminPassword.GetText());
        GiveServerTable<CCbDbTblMessageLog>(m_MessageLogTblMgr);
        GiveServerTable<CCbDbTblMailMessage>(m_MailMessageTblMgr);
        GiveServerTable<CCbDbTblMailRecipient>(m_MailRecipientTblMgr);
        GiveServerTable<CCbDbTblRDBMSConnections>(m_RDBMSConnectionsTblMgr);
    } else {
        GiveServerTable<CQtDbTblOwnershipLock>(m_OwnershipLockTblMgr);
        auto serverId = std::make_unique<CQtDbTblServerID>();
        m_pRDBMSServerIDTable = serverId.get();
        m_ServerIDTblMgr.SetTableObject(std::move(serverId), 0, false);
        GiveServerTable<CQtDbTblNBDatabase>(m_NBDatabaseTblMgr);
        GiveServerTable<CQtDbTblServerUsers>(m_ServerUsersTblMgr);
        GiveServerTable<CQtDbTblServerOptions>(m_ServerOptionsTblMgr,
                                               initialAdminPassword.GetText());
        GiveServerTable<CQtDbTblMessageLog>(m_MessageLogTblMgr);
        GiveServerTable<CQtDbTblMailMessage>(m_MailMessageTblMgr);
        GiveServerTable<CQtDbTblMailRecipient>(m_MailRecipientTblMgr);
        GiveServerTable<CQtDbTblRDBMSConnections>(m_RDBMSConnectionsTblMgr);
    }
    return true;
}

bool CHalvornServerDB::CheckRequiredTables(CQtDbConnection& connection) {
    int32_t present = 0;
    CNBStringList missing;
    if (!connection.FindMissingTables(CNBServerDbBuilder::kRequiredTableNames,
                                      CNBServerDbBuilder::kRequiredTableCount, present, &missing)) {
        SetStatusFlags(kStatusFailed);
        LogServerDbMessage(kLogError,
                           "An error was encountered when verifying that all required server "
                           "database tables were present.",
                           nullptr);
        return true;
    }
    if (present == 0) {
        SetNoDatabaseStatus();
        LogServerDbMessage(kLogError, "The server database contained no Nimbra Pro tables.",
                           nullptr);
        return false;
    }
    if (missing.GetCount() > 0) {
        SetStatusFlags(kStatusFailed);
        std::string names;
        for (ArrayIndexT i = 1; i <= missing.GetCount(); ++i) {
            if (i > 1) {
                names += ", ";
            }
            names += missing.GetAt(i)->GetText();
        }
        const std::string text =
            "The server database is missing the following required tables: {" + names + "}";
        LogServerDbMessage(kLogError, text.c_str(), nullptr);
    }
    return true;
}

void CHalvornServerDB::AdoptConnection(std::unique_ptr<CDbConnection> connection) {
    SetConnection(std::move(connection));
    m_connectionMgr.SetDBConnection(m_pConnection.get(), m_nConnectionType);
}

bool CHalvornServerDB::AdoptRDBMSConnection(std::unique_ptr<CQtDbConnection> connection) {
    CQtDbConnection& rdbms = *connection;
    AdoptConnection(std::move(connection));
    return CheckRequiredTables(rdbms);
}

bool CHalvornServerDB::RefuseConnectionType(int32_t kind) {
    LogServerDbMessage(kind, "The server database type is invalid.", nullptr);
    m_bInitialized = false;
    SetStatusFlags(kStatusFailed);
    return false;
}

void CHalvornServerDB::SwitchToGivenIds() {
    m_ServerIDTblMgr.SetInsertWithGivenID(true);
    for (CTblMgr* manager : m_dataTables) {
        manager->SetInsertWithGivenID(true);
    }
}

void CHalvornServerDB::AddConnectionsToPool() {
    CNBDbRDBMSConnectionList connections;
    ReadAllRDBMSConnectionsIntoList(&connections);
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        auto* definition = connections.PtrAt<CNBDbRDBMSConnection>(i);
        if (definition == nullptr || GetDBConnectionPool().AddRDBMSConnection(*definition)) {
            continue;
        }
        CNBString text;
        text.Format(512,
                    "The server was unable to create database connection for the datasource: %s.",
                    RDBMSDataSourceDisplayName(definition->m_strDataSource.GetText()).c_str());
        LogServerDbMessage(kLogError, text.GetText(), nullptr);
    }
}

bool CHalvornServerDB::Initialize(int16_t connectionType) {
    bool result = true;
    try {
        // A conversion or move deleted the list with the old location.
        if (!m_pDbList) {
            m_pDbList = CreateDbList();
        }
        SetStatusFlags(kStatusInitializing);
        if (m_bExplicitLocation) {
            m_strServerDirectory.AssignString(m_strExplicitDirectory);
        } else {
            GetDefaultServerDbDirectory(m_strServerDirectory);
        }
        if (IsNativeConnectionType(connectionType)) {
            m_nConnectionType = connectionType;
            CreateServerTableObjects(connectionType);
            m_bFlushAfterCommit = GetServerDbHost().GetFlushFilesAfterWrite();
            CNBString ownerLock;
            BuildTableDataFilePath(ownerLock, m_strServerDirectory.GetText(),
                                   COwnershipLockDesc::kTableName);
            if (!CheckPathAccess(ownerLock.GetText(), 'r')) {
                CNBString directory;
                GetDefaultServerDbDirectory(directory);
                CNBServerDbBuilder builder(true);
                if (!builder.BuildCodeBaseServerDbInDirectory(directory.GetText())) {
                    SetNoDatabaseStatus();
                }
            }
            auto connection = std::make_unique<CCbDbConnection>();
            if (!connection->Initialize(m_strServerDirectory.GetText(), false)) {
                m_bInitialized = false;
                OrStatusFlags(kStatusFailed);
                return false;
            }
            AdoptConnection(std::move(connection));
        } else if (IsRDBMSConnectionType(connectionType)) {
            CreateServerTableObjects(connectionType);
            m_nConnectionType = connectionType;
            std::unique_ptr<CQtDbConnection> connection = CreateRDBMSConnection("ServerConnection");
            if (!connection) {
                m_bInitialized = false;
                result = false;
            } else {
                // The connection carries no folder: native projects with bare
                // folder names stay under the native server directory, not
                // the process's working directory.
                result = AdoptRDBMSConnection(std::move(connection));
            }
        } else {
            result = RefuseConnectionType(kLogSevereError);
        }

        if (result) {
            if (m_bExplicitLocation) {
                SwitchToGivenIds();
            }
            bool possiblyCorrupt = false;
            result = OpenServerDatabase(&possiblyCorrupt);
            if (!result && possiblyCorrupt) {
                result = RecoverAndReopen();
            }
            if (result) {
                AddConnectionsToPool();
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::Initialize", 0, kServerDatabaseLogName);
        result = false;
    }
    if (!result) {
        OrStatusFlags(kStatusFailed);
    }
    return result;
}

bool CHalvornServerDB::RecoverAndReopen() {
    CNBString logPath;
    m_pConnection->GetLastLogFilePath(logPath);
    CloseDatabaseTables();
    UnitializeDatabaseTables();
    m_pConnection->Uninitialize();
    if (!IsNativeConnectionType(m_nConnectionType) ||
        !FixHalvornDatabase(m_pConnection->GetText().GetText(), logPath.GetText())) {
        return false;
    }
    // The connection opens again on the repaired files.
    if (!m_pConnection->Initialize()) {
        return false;
    }
    bool possiblyCorrupt = false;
    if (OpenServerDatabase(&possiblyCorrupt)) {
        return true;
    }
    if (possiblyCorrupt) {
        LogServerDbMessage(kLogError,
                           "Fixing the database returned successfully, but the server database "
                           "still could not be opened.",
                           nullptr);
    }
    return false;
}

bool CHalvornServerDB::InitializeForConversion(const CServerDbLocation& location, bool destination,
                                               CDBConnectionSmartPtr& scope) {
    if (!m_bExplicitLocation) {
        return false;
    }
    bool result = true;
    bool possiblyCorrupt = false;
    try {
        m_nConnectionType = location.m_nType;
        m_strServerDirectory.AssignString(location.m_strDirectory);
        if (IsNativeConnectionType(m_nConnectionType)) {
            CreateServerTableObjects(m_nConnectionType);
            m_bFlushAfterCommit = false;
            CNBString ownerLock;
            BuildTableDataFilePath(ownerLock, m_strServerDirectory.GetText(),
                                   COwnershipLockDesc::kTableName);
            auto connection = std::make_unique<CCbDbConnection>();
            if (CheckPathAccess(ownerLock.GetText(), 'r') &&
                connection->Initialize(m_strServerDirectory.GetText(), !destination)) {
                AdoptConnection(std::move(connection));
            } else {
                result = false;
            }
        } else if (IsRDBMSConnectionType(m_nConnectionType)) {
            CreateServerTableObjects(m_nConnectionType);
            auto connection = std::make_unique<CQtDbConnection>();
            ConfigureRDBMSConnection(*connection, m_nConnectionType, location,
                                     "ServerDbConversionConnection");
            connection->SetText(m_strServerDirectory.GetText());
            if (!connection->Initialize()) {
                m_bInitialized = false;
                SetNoDatabaseStatus();
                result = false;
            } else {
                result = AdoptRDBMSConnection(std::move(connection));
            }
        } else {
            result = RefuseConnectionType(kLogError);
        }

        if (result) {
            SwitchToGivenIds();
            if (destination) {
                result = OpenServerDatabase(&possiblyCorrupt);
                if (result) {
                    if (!GetDBConnection(scope)) {
                        LogServerDbMessage(kLogError,
                                           "Unable to get a connection from the connection pool "
                                           "before transferring server data.",
                                           nullptr);
                        result = false;
                    } else if (!scope.StartTransaction()) {
                        LogServerDbMessage(kLogError,
                                           "Unable to start a transaction before transferring "
                                           "server data.",
                                           nullptr);
                        result = false;
                    }
                }
            } else {
                result = InitializeTables() && m_ServerIDTblMgr.Initialize(&m_connectionMgr) &&
                         OpenDatabaseTables(&possiblyCorrupt) && ReadServerDbOptionsFromDatabase();
                m_bInitialized = result;
            }
        }
        if (possiblyCorrupt) {
            LogServerDbMessage(kLogError,
                               "While initializing a new server database, open database tables "
                               "returned possbly corrupt.",
                               nullptr);
            result = false;
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::InitializeForConversion", 0,
                           kServerDatabaseLogName);
        result = false;
    }
    return result;
}

bool CHalvornServerDB::GetServerDBLock(bool* possiblyCorrupt) {
    try {
        int32_t status = 0;
        if (!m_OwnershipLockTblMgr.ObtainDatabaseLock(&m_connectionMgr, kServerDatabaseVersion,
                                                      &status, &m_strStoredVersion)) {
            int32_t errorNumber = 0;
            const CNBString error = TakeLastError(m_OwnershipLockTblMgr, errorNumber);
            LogServerDbMessage(kLogError, error.GetText(), nullptr, errorNumber);
            if (status == kLockStatusVersionMismatch) {
                SetStatusFlags(kStatusVersionMismatch);
            }
            // The first table a start opens is OWNERLCK: after a crash it is
            // the one that asks for the repair.
            if (possiblyCorrupt != nullptr && IsNativeConnectionType(m_nConnectionType) &&
                errorNumber == kServerDbDamagedFileError) {
                *possiblyCorrupt = true;
            }
            return false;
        }
        CNBString serverUUID;
        CServerDbHost& host = GetServerDbHost();
        host.GetServerUUIDText(serverUUID);
        const int32_t referenceId = host.GetServerRefID();
        status = 0;
        if (!m_ServerIDTblMgr.ObtainDatabaseLock(&m_connectionMgr, serverUUID.GetText(),
                                                 referenceId, &status)) {
            int32_t errorNumber = 0;
            const CNBString error = TakeLastError(m_ServerIDTblMgr, errorNumber);
            LogServerDbMessage(kLogError, error.GetText(), nullptr, errorNumber);
            // Only a relational claim that could not be written marks the
            // status; another server's claim is left for the administrator.
            if (status == kDbStatusFailure) {
                SetStatusFlags(kStatusFailed);
            }
            return false;
        }
        if (!m_bExplicitLocation && !host.UpdateServerRefID(referenceId + 1)) {
            SetStatusFlags(kStatusFailed);
            return false;
        }
        if (status != 0) {
            return false;
        }
        return InitializeTables();
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::GetServerDBLock", 0,
                           kServerDatabaseLogName);
        return false;
    }
}

bool CHalvornServerDB::InitializeTables() {
    bool result = true;
    for (CTblMgr* manager : m_dataTables) {
        if (!manager->Initialize(&m_connectionMgr)) {
            result = false;
        }
    }
    if (!result) {
        LogServerDbMessage(kLogError, "The CHalvornServerDB object's table initialization failed.",
                           nullptr);
    }
    return result;
}

bool CHalvornServerDB::OpenDatabaseTables(bool* possiblyCorrupt) {
    try {
        for (CTblMgr* manager : m_dataTables) {
            if (manager->OpenTable(false)) {
                continue;
            }
            int32_t errorNumber = 0;
            const CNBString error = TakeLastError(*manager, errorNumber);
            CNBString name;
            const std::string text = std::string("Unable to open the ") +
                                     ServerTableName(*manager, name) +
                                     " table due to the following error: " + error.GetText();
            LogServerDbMessage(kLogInformation, text.c_str(), nullptr, errorNumber);
            if (possiblyCorrupt != nullptr && IsNativeConnectionType(m_nConnectionType) &&
                errorNumber == kServerDbDamagedFileError) {
                *possiblyCorrupt = true;
            }
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::OpenDatabaseTables", 0,
                           kServerDatabaseLogName);
        return false;
    }
}

bool CHalvornServerDB::CompactDatabaseTables() {
    try {
        if (!IsNativeConnectionType(m_nConnectionType)) {
            return true;
        }
        for (CTblMgr* manager : m_dataTables) {
            if (manager->PackDatabaseTable()) {
                continue;
            }
            int32_t errorNumber = 0;
            const CNBString error = TakeLastError(*manager, errorNumber);
            CNBString name;
            const std::string text = std::string("Unable to pack the ") +
                                     ServerTableName(*manager, name) +
                                     " table due to the following error: " + error.GetText();
            LogServerDbMessage(kLogWarning, text.c_str(), nullptr, errorNumber);
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::CompactDatabaseTables", 0,
                           kServerDatabaseLogName);
        return false;
    }
}

bool CHalvornServerDB::OpenServerDatabase(bool* possiblyCorrupt) {
    if (!GetServerDBLock(possiblyCorrupt)) {
        m_bInitialized = false;
        return false;
    }
    if (!CompactDatabaseTables()) {
        return false;
    }
    if (!m_pConnection || !OpenDatabaseTables(possiblyCorrupt)) {
        return false;
    }
    m_pConnection->RotateLogFiles();
    ReadServerDbOptionsFromDatabase();
    m_bInitialized = true;
    return true;
}

void CHalvornServerDB::CloseDatabaseTables() {
    try {
        if (m_pConnection) {
            m_pConnection->Flush();
        }
        for (CTblMgr* manager : m_dataTables) {
            manager->CloseTable();
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornServerDB::CloseDatabaseTables", 0,
                           kServerDatabaseLogName);
    }
}

void CHalvornServerDB::UnitializeDatabaseTables() {
    try {
        for (CTblMgr* manager : std::initializer_list<CTblMgr*>{
                 &m_NBDatabaseTblMgr, &m_ServerUsersTblMgr, &m_ServerOptionsTblMgr,
                 &m_MessageLogTblMgr, &m_MailMessageTblMgr, &m_MailRecipientTblMgr,
                 &m_OwnershipLockTblMgr, &m_ServerIDTblMgr, &m_RDBMSConnectionsTblMgr}) {
            manager->Uninitialize();
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornServerDB::UnitializeDatabaseTables", 0,
                           kServerDatabaseLogName);
    }
}

void CHalvornServerDB::CleanupForConversionUpgradeMove() {
    try {
        if (IsRDBMSConnectionType(m_nConnectionType) && m_pRDBMSServerIDTable != nullptr) {
            m_pRDBMSServerIDTable->ClearServerUUID();
        }
        for (CTblMgr* manager : m_dataTables) {
            manager->CloseTable();
            manager->Uninitialize();
            manager->SetTableObject(nullptr, 0, false);
        }
        for (CTblMgr* manager : {static_cast<CTblMgr*>(&m_OwnershipLockTblMgr),
                                 static_cast<CTblMgr*>(&m_ServerIDTblMgr)}) {
            manager->CloseTable();
            manager->Uninitialize();
            manager->SetTableObject(nullptr, 0, false);
        }
        m_pRDBMSServerIDTable = nullptr;
        m_bFlushAfterCommit = GetServerDbHost().GetFlushFilesAfterWrite();
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornServerDB::CleanupForConversionUpgradeMove", 0,
                           kServerDatabaseLogName);
    }
    if (m_pDbList) {
        m_pDbList->DeleteAllItemsWithoutUninitialize();
        m_pDbList.reset();
    }
    m_bInitialized = false;
    DropConnection();
}

void CHalvornServerDB::CloseAllDatabases() {
    try {
        if (!m_bInitialized) {
            return;
        }
        if (m_pDbList) {
            // The caches log as they close; the list lock is let go first.
            NBDeferredLogScope deferLog;
            CNBMutexMgr listLock(&m_pDbList->GetListMutex());
            if (!listLock.GetLock(ListLockTimeoutMs())) {
                LogServerDbMessage(kLogWarning,
                                   "Unable to obtain database list's mutex when closing all "
                                   "databases.",
                                   nullptr);
            }
            m_pDbList->DeleteAllDbItemsFromList();
        }
        m_bInitialized = false;
        CloseDatabaseTables();
    } catch (...) {
    }
}

bool CHalvornServerDB::CommitTransaction(CDBConnectionSmartPtr& scope) {
    const bool committed = scope.CommitTransaction();
    if (committed && m_bFlushAfterCommit) {
        for (CTblMgr* manager : m_dataTables) {
            manager->FlushIfModified();
        }
    }
    return committed;
}

// ---- The frame of a write ------------------------------------------------------

bool CHalvornServerDB::RunWrite(const SWriteFrame& frame,
                                const std::function<bool(CNBString& reason)>& work) {
    CDBConnectionSmartPtr scope;
    try {
        if (!m_bInitialized) {
            LogServerDbMessage(kLogError, frame.action, "CHalvornServerDB is not initialized.");
            return false;
        }
        if (!GetDBConnection(scope)) {
            LogServerDbMessage(kLogError, frame.action,
                               "the server database connection has been broken.");
            return false;
        }
        CNBMutexMgr lock(&m_serverDbLock);
        if (!lock.GetLock(-1)) {
            LogServerDbMessage(kLogError, frame.action, "error getting server database lock.");
            return false;
        }
        CNBMutexMgr innerLock(frame.innerLock);
        if (frame.innerLock != nullptr && !innerLock.GetLock(-1)) {
            LogServerDbMessage(kLogError, frame.action, frame.innerLockReason);
            return false;
        }
        if (!scope.StartTransaction()) {
            LogServerDbMessage(kLogError, frame.action, "could not start a transaction.");
            return false;
        }
        try {
            CNBString reason;
            if (!work(reason)) {
                scope.RollbackTransaction();
                if (!reason.IsEmpty()) {
                    LogServerDbMessage(kLogError, frame.action, reason.GetText());
                }
                return false;
            }
        } catch (...) {
            scope.RollbackTransaction();
            LogServerDbMessage(kLogError, frame.action, frame.exceptionReason);
            return false;
        }
        if (!CommitTransaction(scope)) {
            return false;
        }
        if (frame.afterCommit) {
            frame.afterCommit();
        }
        return true;
    } catch (...) {
        LogServerDbMessage(kLogError, frame.action, frame.exceptionReason);
        return false;
    }
}

// ---- Options -------------------------------------------------------------------

bool CHalvornServerDB::ReadServerDbOptionsFromDatabase() {
    if (m_ServerOptionsTblMgr.GetOptions(m_cachedOptions)) {
        return true;
    }
    int32_t errorNumber = 0;
    const CNBString error = TakeLastError(m_ServerOptionsTblMgr, errorNumber);
    LogServerDbMessage(kLogError,
                       "Unable to read the server database options from the project because ",
                       error.GetText(), errorNumber);
    return false;
}

bool CHalvornServerDB::ReadServerDbOptions(CServerDbOptions& target) {
    static constexpr char kAction[] =
        "Unable to read the server database options from cache because ";
    try {
        if (!m_bInitialized) {
            LogServerDbMessage(kLogError, kAction, "CHalvornServerDB is not initialized.");
            return false;
        }
        CNBMutexMgr lock(&m_optionsCacheLock);
        if (!lock.GetLock(-1)) {
            LogServerDbMessage(kLogError, kAction, "of an error getting the server cache lock.");
            return false;
        }
        return m_cachedOptions.CopyTo(target);
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornServerDB::ReadServerDbOptions", 0,
                           kServerDatabaseLogName);
        return false;
    }
}

bool CHalvornServerDB::ReadStoredServerOption(int32_t number, CNBString& stored) {
    CNBMutexMgr lock(&GetServerDbLock());
    return lock.GetLock(-1) && m_ServerOptionsTblMgr.ReadStoredOption(number, stored);
}

void CHalvornServerDB::LogSaveOptionsChanges(const CServerDbOptions& options) {
    struct SFlagChange {
        bool before;
        bool after;
        const char* on;
        const char* off;
    };
    const SFlagChange changes[] = {
        {m_cachedOptions.m_bSmtpEnabled, options.m_bSmtpEnabled,
         "Sending mail via SMTP was enabled through the Server Admin Utility.",
         "Sending mail via SMTP was disabled through the Server Admin Utility."},
        {m_cachedOptions.m_bMapiEnabled, options.m_bMapiEnabled,
         "Sending mail via MAPI was enabled through the Server Admin Utility.",
         "Sending mail via MAPI was disabled through the Server Admin Utility."},
        {m_cachedOptions.m_bSmtpPaused, options.m_bSmtpPaused,
         "Sending mail via SMTP was paused through the Server Admin Utility.",
         "Sending mail via SMTP was un-paused through the Server Admin Utility."},
        {m_cachedOptions.m_bMapiPaused, options.m_bMapiPaused,
         "Sending mail via MAPI was paused through the Server Admin Utility.",
         "Sending mail via MAPI was un-paused through the Server Admin Utility."},
    };
    for (const SFlagChange& change : changes) {
        if (change.before != change.after) {
            LogServerDbMessage(kLogInformation, change.after ? change.on : change.off, nullptr);
        }
    }
    const int16_t oldLevel = m_cachedOptions.m_nServerDbLogLevel;
    const int16_t newLevel = options.m_nServerDbLogLevel;
    if (oldLevel != newLevel) {
        CNBString oldName;
        CNBString newName;
        const std::string text =
            std::string(
                "Log options have changed through the Server Admin Utility.  The log "
                "level being written to the server database has changed from '") +
            GetLogKindText(oldLevel, oldName) + "' to '" + GetLogKindText(newLevel, newName) + "'.";
        LogServerDbMessage(kLogInformation, text.c_str(), nullptr);
        // The old level did not cover Information: the entry goes in directly.
        if (oldLevel < kLogInformation) {
            WriteLogMessage(kLogInformation, text.c_str(), 0, kServerDatabaseLogName, nullptr,
                            nullptr);
        }
    }
}

bool CHalvornServerDB::SaveServerDbOptions(CServerDbOptions& options, bool live) {
    SWriteFrame frame{"Unable to save project options because "};
    frame.innerLock = &m_optionsCacheLock;
    frame.innerLockReason = "error getting server cache lock.";
    if (live) {
        frame.afterCommit = [this, &options] {
            LogSaveOptionsChanges(options);
            options.CopyTo(m_cachedOptions);
            SendOutChangeNotifications(CChangeNotification(0, kServerOptionsKind, 2), true);
        };
    }
    return RunWrite(frame, [this, &options](CNBString& reason) {
        if (m_ServerOptionsTblMgr.SaveOptions(options)) {
            return true;
        }
        int32_t errorNumber = 0;
        reason = TakeLastError(m_ServerOptionsTblMgr, errorNumber);
        return false;
    });
}

bool CHalvornServerDB::ReadLogOptions(int16_t& serverDbLogLevel, int16_t& systemLogLevel,
                                      int16_t& emailLogLevel, CNBString& emailAddress,
                                      CNBString& returnAddress, bool& writeAllToStartupLog,
                                      int16_t& emailAddressType) {
    if (!m_bInitialized) {
        return false;
    }
    CNBMutexMgr lock(&m_optionsCacheLock);
    if (!lock.GetLock(-1)) {
        return false;
    }
    serverDbLogLevel = m_cachedOptions.m_nServerDbLogLevel;
    systemLogLevel = m_cachedOptions.m_nSystemLogLevel;
    emailLogLevel = m_cachedOptions.m_nEmailLogLevel;
    emailAddress.AssignString(m_cachedOptions.m_strLogEmailAddress);
    returnAddress.AssignString(m_cachedOptions.m_strReturnEmailAddress);
    writeAllToStartupLog = m_cachedOptions.m_bWriteAllToStartupLog;
    emailAddressType = m_cachedOptions.m_nEmailAddressType;
    return true;
}

bool CHalvornServerDB::IsMailSendingEnabled() {
    return m_cachedOptions.m_bSmtpEnabled || m_cachedOptions.m_bMapiEnabled;
}

void CHalvornServerDB::SendOutChangeNotifications(const CChangeNotification& notification,
                                                  bool /*flag*/) {
    try {
        GetServerDbHost().HandleChangeNotification(notification, 0);
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornServerDB::SendOutChangeNotifications", 0,
                           kServerDatabaseLogName);
    }
}
