#include "serverbase/serverdb/configurable_server_db.h"

#include <memory>
#include <string>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/tables/connection_types.h"

namespace {

void LogReinitializeFailure(const CDbConnection& connection) {
    CNBString text;
    text.Format(255,
                "Unable to reinitialize the server database connection for RDBMS definition ID %d.",
                connection.GetDefinitionID());
    LogServerMessageForProject(kLogError, text.GetText(), 0, kServerDatabaseProjectID);
}

}  // namespace

CConfigurableBackendServerDb::CConfigurableBackendServerDb() = default;

CConfigurableBackendServerDb::~CConfigurableBackendServerDb() {
    try {
        // The log table goes before the connection it may still be bound to.
        m_MessageLogTblMgr.Uninitialize();
    } catch (...) {
    }
    if (m_pConnection) {
        DropConnection();
    }
}

void CConfigurableBackendServerDb::DropConnection() {
    m_connectionMgr.SetDBConnection(nullptr, kConnectionTypeNone);
    m_pConnection.reset();
}

bool CConfigurableBackendServerDb::SetDefaultLocation(CServerDbLocation& location) {
    GetServerDbHost().LoadServerDbLocation(location);
    CNBString directory;
    GetDefaultServerDbDirectory(directory);
    location.m_strDirectory.AssignString(directory);
    return true;
}

int32_t CConfigurableBackendServerDb::GetStatusFlags(int32_t timeoutMs) {
    CNBMutexMgr guard(&m_statusLock);
    if (!guard.GetLock(timeoutMs)) {
        LogServerMessageForProject(kLogError,
                                   "Timeout while trying to get lock to check status of server "
                                   "database.",
                                   0, kServerDatabaseProjectID);
        return 0;
    }
    return m_nStatusFlags;
}

void CConfigurableBackendServerDb::ModifyStatusFlags(int32_t keep, int32_t add, bool logFailure) {
    CNBMutexMgr guard(&m_statusLock);
    if (!guard.GetLock(-1)) {
        if (logFailure) {
            LogServerMessageForProject(kLogError,
                                       "Unable to get lock when trying to modify the server db "
                                       "status.",
                                       0, kServerDatabaseProjectID);
        }
        return;
    }
    m_nStatusFlags = (m_nStatusFlags & keep) | add;
}

void CConfigurableBackendServerDb::SetStatusFlags(int32_t value) {
    ModifyStatusFlags(0, value, true);
}

void CConfigurableBackendServerDb::OrStatusFlags(int32_t bits) {
    ModifyStatusFlags(-1, bits, false);
}

void CConfigurableBackendServerDb::ClearStatusFlags(int32_t bits) {
    ModifyStatusFlags(~bits, 0, true);
}

std::unique_ptr<CDbConnection> CConfigurableBackendServerDb::SetConnection(
    std::unique_ptr<CDbConnection> connection) {
    std::unique_ptr<CDbConnection> old = std::move(m_pConnection);
    m_pConnection = std::move(connection);
    return old;
}

void CConfigurableBackendServerDb::ReleaseConnection() {
    if (IsNativeConnectionType(m_nConnectionType)) {
        return;
    }
    DropConnection();
}

bool CConfigurableBackendServerDb::GetDBConnection(CDBConnectionSmartPtr& scope) {
    if (!m_pConnection) {
        return false;
    }
    if (!m_pConnection->IsOpen() || m_pConnection->IsInvalid()) {
        if (!m_pConnection->Initialize()) {
            LogReinitializeFailure(*m_pConnection);
            return false;
        }
        m_pConnection->SetInvalid(false);
        m_pConnection->SetTimeStampNow();
    }
    if (m_connectionMgr.GetDBConnection() == nullptr) {
        m_connectionMgr.SetDBConnection(m_pConnection.get(), m_nConnectionType);
    }
    uint8_t status = kDbStatusSuccess;
    return scope.GetRDBMSConnectionFromPool(&m_connectionMgr, m_nConnectionType, 0, status);
}

void CConfigurableBackendServerDb::ValidateConnections(int32_t intervalMinutes) {
    try {
        if (!m_pConnection) {
            return;
        }
        CNBMutexMgr lock(&m_serverDbLock);
        if (!lock.GetLock(-1)) {
            return;
        }
        CHVDateTime cutOff;
        cutOff.SetNow();
        cutOff.AddMinutes(-static_cast<double>(intervalMinutes));
        CDbConnection* connection = m_connectionMgr.GetDBConnection();
        if (connection == nullptr) {
            return;
        }
        const bool due = !connection->GetTimeStamp().IsLater(cutOff);
        if (connection->IsInvalid() || (due && !connection->TestConnection())) {
            if (connection->Initialize() && connection->TestConnection()) {
                m_connectionMgr.ReleaseRegisteredTables();
                connection->SetInvalid(false);
                connection->SetTimeStampNow();
            } else {
                LogReinitializeFailure(*connection);
            }
            return;
        }
        connection->SetTimeStampNow();
    } catch (...) {
        LogServerMessageForProject(kLogError,
                                   "Exception encountered in "
                                   "CConfigurableBackendServerDb::ValidateConnections",
                                   0, kServerDatabaseProjectID);
    }
}

void CConfigurableBackendServerDb::ConfigureRDBMSConnection(CQtDbConnection& connection,
                                                            int16_t connectionType,
                                                            const CServerDbLocation& settings,
                                                            const char* name) {
    connection.SetDataSource(settings.m_strDataSource.GetText());
    connection.SetUserName(settings.m_strUserName.GetText());
    connection.SetPassword(settings.m_strPassword.GetText());
    connection.SetHostName(settings.m_strHostName.GetText());
    connection.SetPort(settings.m_strPort.GetText());
    connection.SetDriverName(GetQtDriverNameForConnectionType(connectionType));
    connection.SetConnectionName(name, 0);
}

std::unique_ptr<CQtDbConnection> CConfigurableBackendServerDb::CreateRDBMSConnection(
    const char* connectionName) {
    if (!IsRDBMSConnectionType(m_nConnectionType)) {
        return nullptr;
    }
    auto connection = std::make_unique<CQtDbConnection>();
    CServerDbLocation settings;
    if (!GetServerDbHost().ReadDBOptionsFromRegistry(m_nConnectionType, settings)) {
        return nullptr;
    }
    ConfigureRDBMSConnection(*connection, m_nConnectionType, settings, connectionName);
    if (!connection->Initialize()) {
        return nullptr;
    }
    return connection;
}

int32_t CConfigurableBackendServerDb::WriteLogMessage(int32_t kind, const char* text,
                                                      int32_t errorNumber, const char* databaseName,
                                                      const char* userName,
                                                      const CHVBaseDateTime* when) {
    int32_t recordId = -1;
    std::unique_ptr<CQtDbConnection> separate;
    try {
        if (!m_bInitialized) {
            return -1;
        }
        CNBMutexMgr lock(&m_serverDbLock);
        if (!lock.GetLock(-1)) {
            return -1;
        }
        // Committed on its own, so a rollback of the open transaction keeps it.
        if (IsRDBMSConnectionType(m_nConnectionType) && m_connectionMgr.IsTransactionOpen() &&
            when == nullptr) {
            separate = CreateRDBMSConnection("LogMessageConnection");
        }
        if (!m_MessageLogTblMgr.AddLogMessage(recordId, kind, text, errorNumber, databaseName,
                                              userName, when, separate.get())) {
            recordId = -1;
        }
        m_MessageLogTblMgr.Flush();
    } catch (...) {
        recordId = -1;
    }
    return recordId;
}

bool CConfigurableBackendServerDb::SetServerIDForNewLocation(const CServerDbLocation& location,
                                                             CNBString& errorText) {
    errorText.Empty();
    // Declared in the order they are made, so they go in the reverse one.
    auto connection = std::make_unique<CQtDbConnection>();
    ConfigureRDBMSConnection(*connection, location.m_nType, location, "ServerDBCreationConnection");
    connection->SetText(location.m_strDirectory.GetText());
    CCurrentDBConnectionMgr manager;
    manager.SetDBConnection(connection.get(), location.m_nType);
    if (!connection->Initialize()) {
        errorText.Assign(
            "There was an error when trying to set the server id column when saving the server "
            "database location changes.\r\n");
        errorText.AppendString(connection->GetErrorText());
        manager.SetDBConnection(nullptr, kConnectionTypeNone);
        return false;
    }
    bool result = true;
    {
        CServerIDTblMgr serverIdMgr;
        auto table = std::make_unique<CQtDbTblServerID>();
        CQtDbTblServerID* serverId = table.get();
        serverIdMgr.SetTableObject(std::move(table), 0, false);
        CNBString name;
        serverIdMgr.GetTableName(name);
        if (!serverIdMgr.Initialize(&manager)) {
            errorText.Assign("Unable to intialize table: ");
            errorText.AppendString(name);
            result = false;
        } else if (!serverIdMgr.OpenTable(false)) {
            errorText.Assign("Unable to open table: ");
            errorText.AppendString(name);
            serverIdMgr.Uninitialize();
            result = false;
        } else {
            // A failed clear leaves the other server's claim: not a success.
            result = serverId->ClearServerUUID();
            serverIdMgr.Uninitialize();
        }
    }
    manager.SetDBConnection(nullptr, kConnectionTypeNone);
    return result;
}
