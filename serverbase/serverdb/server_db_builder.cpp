#include "serverbase/serverdb/server_db_builder.h"

#include <functional>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/server_user.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/codebase/cb_server_tables.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_server_tables.h"
#include "serverbase/serverdb/server_db_location_validator.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/storage_paths.h"
#include "serverbase/tables/tbl_generic.h"

namespace {

constexpr const char* kLocationNotSet = "The server db location object was not set.";
constexpr const char* kInitializeConnectionFailed = "Unable to initialize the connection object.";

bool EndsWithSeparator(const CNBString& text) {
    const int32_t length = text.GetLength();
    if (length == 0) {
        return false;
    }
    const char last = text.GetAt(length - 1);
    return last == '/' || last == '\\';
}

std::string TableNameOf(const CTblMgr& manager) {
    CNBString name;
    return manager.GetTableName(name);
}

}  // namespace

const char* GetStatementFileVendorFolder(int16_t vendor) {
    switch (vendor) {
        case kVendorOracle:
            return "Oracle";
        case kVendorSQLServer:
            return "SQLServer";
        case kVendorPostgreSQL:
            return "PostgreSQL";
        default:
            return nullptr;
    }
}

bool BuildStatementFilePath(CNBString& target, int16_t vendor, const char* fileName) {
    const char* folder = GetStatementFileVendorFolder(vendor);
    target.Empty();
    if (folder == nullptr) {
        return false;
    }
    CNBString vendorFolder;
    JoinPath(GetProgramDirectory().GetText(), folder, vendorFolder);
    JoinPath(vendorFolder.GetText(), fileName, target);
    return true;
}

CHVServerDbBuilder::CHVServerDbBuilder(bool logToServer) : m_bLogToServer(logToServer) {}

CHVServerDbBuilder::~CHVServerDbBuilder() = default;

bool CHVServerDbBuilder::CreateAdditionalDirectories(CNBString& /*message*/) {
    return true;
}

void CHVServerDbBuilder::CreateTableObjects() {
    AddTableOf<CCbDbTblOwnershipLock, CQtDbTblOwnershipLock>(m_OwnershipLockTblMgr);
    AddTableOf<CCbDbTblServerID, CQtDbTblServerID>(m_ServerIDTblMgr);
}

void CHVServerDbBuilder::SetLocation(const CServerDbLocation& location) {
    location.CopyTo(m_location);
    m_bLocationSet = true;
}

void CHVServerDbBuilder::Reset() {
    if (m_bLocationSet) {
        m_location.Clear();
        m_bLocationSet = false;
    }
    m_messages.DeleteAll();
    m_tables.clear();
}

bool CHVServerDbBuilder::BuildServerDb() {
    if (!m_bLocationSet) {
        LogMessage(kLogError, kLocationNotSet, false);
        return false;
    }
    if (IsNativeConnectionType(m_location.m_nType)) {
        return BuildCodeBaseServerDb();
    }
    if (IsRDBMSConnectionType(m_location.m_nType)) {
        return BuildODBCServerDb(m_location.m_nType);
    }
    LogMessage(kLogError, "Invalid server db type was specified for creation.", false);
    return false;
}

bool CHVServerDbBuilder::BuildCodeBaseServerDbInDirectory(const char* directory) {
    Reset();
    CServerDbLocation location;
    location.m_nType = kConnectionTypeNative;
    location.m_strDirectory.Assign(directory != nullptr ? directory : "");
    SetLocation(location);
    return BuildServerDb();
}

bool CHVServerDbBuilder::PrepareDirectories() {
    if (!m_bLocationSet) {
        LogMessage(kLogError, kLocationNotSet, false);
        return false;
    }
    if (m_location.m_strDirectory.IsEmpty()) {
        LogMessage(kLogError, "No directory was specified to create the server database in.",
                   false);
        return false;
    }
    if (!EndsWithSeparator(m_location.m_strDirectory)) {
        m_location.m_strDirectory.AppendChar('/');
    }
    CNBString message;
    CNBString logDirectory;
    BuildLogDirectoryPath(logDirectory, m_location.m_strDirectory.GetText());
    const bool created = CreateDatabaseDirectory(m_location.m_strDirectory.GetText(), message) &&
                         CreateDatabaseDirectory(logDirectory.GetText(), message) &&
                         CreateAdditionalDirectories(message);
    // With logging on, the creation has logged its failure itself.
    if (!created && !m_bLogToServer) {
        m_messages.AddText(message.GetText());
    }
    return created;
}

bool CHVServerDbBuilder::BuildCodeBaseServerDb() {
    CCbDbConnection connection;
    return RunBuild(
        connection, "CHVServerDbBuilder::BuildCodeBaseServerDb",
        [&](CCurrentDBConnectionMgr& connectionMgr) {
            if (!PrepareDirectories()) {
                return false;
            }
            if (!connection.Initialize(m_location.m_strDirectory.GetText(), false)) {
                LogMessage(kLogError, kInitializeConnectionFailed, false);
                return false;
            }
            connectionMgr.SetDBConnection(&connection, m_location.m_nType);
            CreateTableObjects();
            bool allInitialized = true;
            bool anyExists = false;
            for (CTblMgr* manager : m_tables) {
                if (manager->Initialize(&connectionMgr)) {
                    anyExists = manager->DoTableFilesExist() || anyExists;
                } else {
                    allInitialized = false;
                }
            }
            if (!allInitialized) {
                LogMessage(kLogError,
                           "While creating server database, unable to initialize table objects.",
                           false);
                return false;
            }
            // An existing native server database is not touched.
            if (anyExists) {
                return true;
            }
            for (CTblMgr* manager : m_tables) {
                if (!CreateTableWithLogging(*manager)) {
                    return false;
                }
            }
            return RunInTransaction(connectionMgr, [this] { return WriteInitialRows(); });
        });
}

bool CHVServerDbBuilder::RunBuild(CDbConnection& connection, const char* place,
                                  const std::function<bool(CCurrentDBConnectionMgr&)>& build) {
    bool result = false;
    {
        CCurrentDBConnectionMgr connectionMgr;
        m_pConnectionMgr = &connectionMgr;
        try {
            result = build(connectionMgr);
        } catch (...) {
            LogMessage(kLogError, place, true);
            result = false;
        }
        CloseAllTables();
        m_pConnectionMgr = nullptr;
    }
    connection.Uninitialize();
    return result;
}

bool CHVServerDbBuilder::RunInTransaction(CCurrentDBConnectionMgr& connectionMgr,
                                          const std::function<bool()>& step) {
    if (!connectionMgr.StartTransaction()) {
        return false;
    }
    if (step()) {
        return connectionMgr.CommitTransaction();
    }
    connectionMgr.RollbackTransaction();
    return false;
}

bool CHVServerDbBuilder::CreateTableWithLogging(CTblMgr& manager) {
    if (manager.CreateTable()) {
        return true;
    }
    CNBString text("Unable to create the ");
    text.Append(TableNameOf(manager).c_str());
    text.Append(" table due to the following error: ");
    CNBString error;
    text.Append(manager.GetLastError(error));
    LogMessage(kLogError, text.GetText(), false);
    return false;
}

bool CHVServerDbBuilder::BuildODBCServerDb(int16_t connectionType) {
    CQtDbConnection connection;
    return RunBuild(
        connection, "CHVServerDbBuilder::BuildODBCServerDb",
        [&](CCurrentDBConnectionMgr& connectionMgr) {
            connection.SetUserName(m_location.m_strUserName.GetText());
            connection.SetPassword(m_location.m_strPassword.GetText());
            connection.SetDataSource(m_location.m_strDataSource.GetText());
            connection.SetHostName(m_location.m_strHostName.GetText());
            connection.SetPort(m_location.m_strPort.GetText());
            connection.SetDriverName(GetQtDriverNameForConnectionType(connectionType));
            connection.SetConnectionName("ServerDBCreationConnection", 0);
            connection.SetText(m_location.m_strDirectory.GetText());
            connectionMgr.SetDBConnection(&connection, connectionType);
            if (!connection.Initialize(false, true)) {
                LogMessage(kLogError, kInitializeConnectionFailed, false);
                LogMessage(kLogError, connection.GetErrorText().GetText(), false);
                return false;
            }
            int32_t present = 0;
            if (!connection.FindMissingTables(GetRequiredTableNames(), GetRequiredTableCount(),
                                              present, nullptr)) {
                LogMessage(
                    kLogError,
                    "A problem was encountered while checking if all required server database "
                    "tables are present.",
                    false);
                return false;
            }
            if (present == 0 && !RunInTransaction(connectionMgr, [&] {
                    return CreateRDBMSTables(m_location.m_nVendor, connection);
                })) {
                return false;
            }
            CNBString optionsError;
            if (!connection.LoadRDBMSOptions(optionsError)) {
                LogMessage(kLogError, optionsError.GetText(), false);
                return false;
            }
            CreateTableObjects();
            for (CTblMgr* manager : m_tables) {
                if (!manager->Initialize(&connectionMgr)) {
                    LogMessage(kLogError,
                               ("Unable to intialize table: " + TableNameOf(*manager)).c_str(),
                               false);
                    return false;
                }
                if (!manager->OpenTable(false)) {
                    LogMessage(kLogError,
                               ("Unable to open table: " + TableNameOf(*manager)).c_str(), false);
                    return false;
                }
            }
            return RunInTransaction(connectionMgr, [this] { return WriteInitialRows(); });
        });
}

bool CHVServerDbBuilder::CreateRDBMSTables(int16_t vendor, CQtDbConnection& connection) {
    CNBString fileName;
    GetStatementFileName(fileName);
    CNBString path;
    if (!BuildStatementFilePath(path, vendor, fileName.GetText())) {
        LogMessage(kLogError, "Invalid vendor type for server database table creation.", false);
        return false;
    }
    // Its explanation is collected whatever the log setting.
    if (!connection.IsUnicodeCharset(vendor)) {
        m_messages.AddText(connection.GetErrorText().GetText());
        return false;
    }
    return connection.ExecuteSQLStatementFile(path.GetText(), true, m_messages);
}

bool CHVServerDbBuilder::TableIsEmpty(CTblMgr& manager) {
    if (IsNativeLocation()) {
        return true;
    }
    CNBString message;
    bool empty = false;
    return CServerDbLocationValidator::CheckTableEmpty(m_pConnectionMgr, manager, false, empty,
                                                       message) &&
           empty;
}

bool CHVServerDbBuilder::WriteInitialRows() {
    const bool writeOwnerLock = TableIsEmpty(m_OwnershipLockTblMgr);
    const bool writeServerID = TableIsEmpty(m_ServerIDTblMgr);
    bool result = true;
    if (writeOwnerLock) {
        CNBString version;
        GetOwnerLockVersion(version);
        if (!m_OwnershipLockTblMgr.InsertNewOwnerLockRecord(version.GetText())) {
            LogMessage(kLogError,
                       "Error creating the ServerDB.  Unable to write to the owner lock table.",
                       false);
            result = false;
        }
    }
    if (writeServerID) {
        if (!result) {
            return false;
        }
        if (!m_ServerIDTblMgr.InsertNewOwnerLockRecord()) {
            LogMessage(kLogError,
                       "Error creating the ServerDB.  Unable to insert required row to server id "
                       "table.",
                       false);
            return false;
        }
    }
    if (result && m_bInsertDefaults) {
        result = InsertDefaultRows();
        if (result) {
            LogMessage(kLogWarning, "The ServerDB database did not exist, so one was created.",
                       false);
        }
    }
    return result;
}

void CHVServerDbBuilder::CloseAllTables() {
    for (CTblMgr* manager : m_tables) {
        if (manager->IsTableOpen()) {
            manager->CloseTable();
        }
    }
}

bool CHVServerDbBuilder::IsNativeLocation() const {
    return IsNativeConnectionType(m_location.m_nType);
}

void CHVServerDbBuilder::GetMessages(CNBString& target, const char* header,
                                     const char* trailer) const {
    if (header != nullptr) {
        target.Append(header);
        target.Append("\r\n");
    }
    bool first = true;
    for (ArrayIndexT index = 1; index <= m_messages.GetCount(); ++index) {
        const CNBString* message = m_messages.GetAt(index);
        if (CNBString::IsEmpty(message)) {
            continue;
        }
        if (!first) {
            target.Append("\r\n");
        }
        target.AppendString(*message);
        first = false;
    }
    if (trailer != nullptr) {
        target.Append(trailer);
    }
}

void CHVServerDbBuilder::AddTable(CTblMgr& manager, std::unique_ptr<CTblGeneric> table) {
    manager.SetTableObject(std::move(table), 0, false);
    m_tables.push_back(&manager);
}

void CHVServerDbBuilder::LogMessage(int32_t kind, const char* text, bool exception) {
    if (m_bLogToServer) {
        if (exception) {
            LogUnexpectedError(kind, text);
        } else {
            LogServerMessage(kind, text, 0, nullptr, nullptr);
        }
        return;
    }
    if (exception) {
        CNBString message("Exception encountered in ");
        message.Append(text);
        m_messages.AddText(message.GetText());
    } else {
        m_messages.AddText(text);
    }
}

CNBServerDbBuilder::~CNBServerDbBuilder() {
    // The managers go before the base's; the list must not outlive them.
    m_tables.clear();
}

bool CNBServerDbBuilder::CreateAdditionalDirectories(CNBString& message) {
    CNBString projects;
    BuildPathInDirectory(projects, m_location.m_strDirectory.GetText(), "NBDbs/");
    return CreateDatabaseDirectory(projects.GetText(), message);
}

void CNBServerDbBuilder::CreateTableObjects() {
    CHVServerDbBuilder::CreateTableObjects();
    AddTableOf<CCbDbTblNBDatabase, CQtDbTblNBDatabase>(m_NBDatabaseTblMgr);
    AddTableOf<CCbDbTblServerUsers, CQtDbTblServerUsers>(m_ServerUsersTblMgr);
    // The defaults store the initial local administrator password hashed.
    CNBString initialAdminPassword;
    GetServerDbHost().GetInitialLocalAdminPassword(initialAdminPassword);
    AddTableOf<CCbDbTblServerOptions, CQtDbTblServerOptions>(m_ServerOptionsTblMgr,
                                                             initialAdminPassword.GetText());
    AddTableOf<CCbDbTblMessageLog, CQtDbTblMessageLog>(m_MessageLogTblMgr);
    AddTableOf<CCbDbTblMailMessage, CQtDbTblMailMessage>(m_MailMessageTblMgr);
    AddTableOf<CCbDbTblMailRecipient, CQtDbTblMailRecipient>(m_MailRecipientTblMgr);
    AddTableOf<CCbDbTblRDBMSConnections, CQtDbTblRDBMSConnections>(m_RDBMSConnectionsTblMgr);
}

void CNBServerDbBuilder::GetStatementFileName(CNBString& target) {
    target.Assign("NBServerDB.sql");
}

bool CNBServerDbBuilder::CreateDatabaseDirectory(const char* path, CNBString& message) {
    return CreateServerDatabaseDirectory(path, m_bLogToServer, &message);
}

void CNBServerDbBuilder::GetOwnerLockVersion(CNBString& target) {
    target.Assign("7.0");
}

const char* const* CNBServerDbBuilder::GetRequiredTableNames() {
    return kRequiredTableNames;
}

const char* const CNBServerDbBuilder::kRequiredTableNames[kRequiredTableCount] = {
    COwnershipLockDesc::kTableName,   CServerIDDesc::kTableName,
    CNBDatabaseDesc::kTableName,      CServerUsersDesc::kTableName,
    CServerOptionsDesc::kTableName,   CMessageLogDesc::kTableName,
    CMailMessageDesc::kTableName,     CMailRecipientDesc::kTableName,
    CRDBMSConnectionsDesc::kTableName};

bool CNBServerDbBuilder::InsertDefaultRows() {
    // Tables made before keep their rows: no second options row or
    // built-in Administrator.
    if (TableIsEmpty(m_ServerOptionsTblMgr)) {
        m_ServerOptionsTblMgr.InsertDefaultRecords();
    }
    if (!TableIsEmpty(m_ServerUsersTblMgr)) {
        return true;
    }
    CNBServerUser administrator;
    administrator.m_strUserName.Assign("Administrator");
    int32_t recordId = 0;
    if (!m_ServerUsersTblMgr.WriteRecordToDatabase(&administrator, recordId, 0)) {
        CNBString error;
        LogMessage(kLogWarning, m_ServerUsersTblMgr.GetLastError(error), false);
        return false;
    }
    return true;
}
