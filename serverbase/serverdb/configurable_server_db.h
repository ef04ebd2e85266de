#pragma once
// CConfigurableBackendServerDb: the base of a server database whose storage
// is chosen at installation, a native directory or one relational database.
// It owns the connection and the connection manager that runs the
// transactions, the server-database lock that serialises every table
// operation, the status word, the message-log table with its writer, and the
// periodic check that revives a broken RDBMS connection.
//
//     db.SetStatusFlags(1);
//     CDBConnectionSmartPtr scope;
//     if (!db.GetDBConnection(scope)) { ... "the server database connection has been broken." }
//     CNBMutexMgr lock(&db.GetServerDbLock());
//     lock.GetLock(-1);
//     ...
//     db.WriteLogMessage(kLogError, text, 0, "Server Database", nullptr, nullptr);
//
// Status word: 1 constructed or initializing, bit 2 the initialization
// failed, 6 no server database found, 8 the stored version differs, 32 a
// conversion is running.
//
// Lock order everywhere: server-database lock, then the project list's lock,
// then the pool's lock.
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "model/serverdb/db_support_options.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/server_tables.h"

class CDBConnectionSmartPtr;
class CDbConnection;
class CHVBaseDateTime;
class CQtDbConnection;
class CServerDbLocation;

class CConfigurableBackendServerDb {
public:
    enum : int32_t {
        kStatusInitializing = 1,
        kStatusFailed = 2,
        kStatusNoDatabase = 6,
        kStatusVersionMismatch = 8,
        kStatusConverting = 32,
    };

    CConfigurableBackendServerDb();
    CConfigurableBackendServerDb(const CConfigurableBackendServerDb&) = delete;
    CConfigurableBackendServerDb& operator=(const CConfigurableBackendServerDb&) = delete;

    // Virtual operations in their slot order.
    virtual ~CConfigurableBackendServerDb();
    virtual bool SetDefaultLocation(CServerDbLocation& location);
    virtual void GetDefaultServerDbDirectory(CNBString& target) = 0;
    virtual void ValidateConnections(int32_t intervalMinutes);
    virtual void CloseAllTables() = 0;

    // Status word; timeoutMs -1 waits without limit. 0 when the lock is not
    // had in time.
    int32_t GetStatusFlags(int32_t timeoutMs);
    void SetStatusFlags(int32_t value);
    void OrStatusFlags(int32_t bits);
    void ClearStatusFlags(int32_t bits);
    void SetNoDatabaseStatus() { SetStatusFlags(kStatusNoDatabase); }

    CDbConnection* GetConnection() const { return m_pConnection.get(); }
    // Takes ownership of the new connection; the old one is handed back.
    std::unique_ptr<CDbConnection> SetConnection(std::unique_ptr<CDbConnection> connection);
    // RDBMS types: the manager forgets the connection and it is deleted.
    void ReleaseConnection();
    // Binds the scope to the database's own connection, reviving it first
    // when it is closed or marked invalid.
    bool GetDBConnection(CDBConnectionSmartPtr& scope);
    // A new opened connection from the registry's settings, owned by the
    // caller; none for a native type or on failure.
    std::unique_ptr<CQtDbConnection> CreateRDBMSConnection(const char* connectionName);
    // Appends one entry to the message log; its record id or -1. On an RDBMS
    // with a transaction open, the entry goes through a connection of its
    // own so that a rollback keeps it.
    int32_t WriteLogMessage(int32_t kind, const char* text, int32_t errorNumber,
                            const char* databaseName, const char* userName,
                            const CHVBaseDateTime* when);
    // Clears the server identity of a new RDBMS location; false with the
    // reason in errorText when anything failed.
    bool SetServerIDForNewLocation(const CServerDbLocation& location, CNBString& errorText);

    bool IsInitialized() const { return m_bInitialized; }
    int16_t GetConnectionType() const { return m_nConnectionType; }
    CCurrentDBConnectionMgr& GetConnectionManager() { return m_connectionMgr; }
    CNBMutex& GetServerDbLock() { return m_serverDbLock; }
    CServerLogTblMgr& GetMessageLogTblMgr() { return m_MessageLogTblMgr; }

protected:
    // The connection a new RDBMS connection of the type gets its settings
    // and name from; shared by the server connection and the location's.
    static void ConfigureRDBMSConnection(CQtDbConnection& connection, int16_t connectionType,
                                         const CServerDbLocation& settings, const char* name);
    // The manager forgets the connection (type 0) and it is deleted.
    void DropConnection();
    // The word becomes (word & keep) | add under the status lock.
    void ModifyStatusFlags(int32_t keep, int32_t add, bool logFailure);

    CNBMutex m_serverDbLock;
    bool m_bInitialized = false;
    // The connection outlives the manager, and the manager the tables bound
    // to it: members go in the reverse order.
    std::unique_ptr<CDbConnection> m_pConnection;
    CCurrentDBConnectionMgr m_connectionMgr;
    int16_t m_nConnectionType = 0;
    CNBMutex m_statusLock;
    int32_t m_nStatusFlags = kStatusInitializing;
    CServerLogTblMgr m_MessageLogTblMgr;
};
