#pragma once
// CCurrentDBConnectionMgr: the connection one database object works on now,
// the state of its transaction, and the RDBMS tables that hold cursors on it.
// Each database object owns one; the connection holder (CDBConnectionSmartPtr)
// puts a pooled connection in for one operation and takes it out again, while
// a native database keeps its one connection here for its whole life.
//
// Nesting has no depth counter: only the outermost scope reaches the
// connection. A joined scope that rolls back only sets the child-rolled-back
// flag, and the outermost commit then rolls back and answers false:
//
//     mgr.StartTransaction();          // reaches the connection
//     // a nested holder joins, fails, and calls SetChildRolledBack()
//     mgr.CommitTransaction();         // rolls back, logs, false
//
// Misuse is logged and answered with false; nothing throws out of here.

#include <cstdint>
#include <string>
#include <vector>

class CDbConnection;
class CTblGeneric;

class CCurrentDBConnectionMgr {
public:
    static constexpr size_t kReservedTables = 75;

    CCurrentDBConnectionMgr();
    // Warns about an open transaction and uninitialises every bound table,
    // the last first.
    ~CCurrentDBConnectionMgr();
    CCurrentDBConnectionMgr(const CCurrentDBConnectionMgr&) = delete;
    CCurrentDBConnectionMgr& operator=(const CCurrentDBConnectionMgr&) = delete;

    // Swapping one RDBMS connection for another releases the tables' cursors
    // on the old one first.
    void SetDBConnection(CDbConnection* connection, int16_t connectionType);
    CDbConnection* GetDBConnection() const { return m_pConnection; }
    int16_t GetConnectionType() const { return m_nConnectionType; }

    // 215 when the connection was marked invalid, else 16.
    uint8_t GetConnectionFailureStatus() const;

    // An RDBMS table calls this whenever it takes the connection; each list
    // holds a table once. Returns the connection.
    CDbConnection* RegisterTable(CTblGeneric* table);
    void UnregisterTable(CTblGeneric* table);
    // Every registered table releases its cursor; the bound tables stay.
    void ReleaseRegisteredTables();

    bool StartTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();

    bool IsTransactionOpen() const { return m_bTransactionOpen; }
    bool IsChildRolledBack() const { return m_bChildRolledBack; }
    // A joined scope's rollback: the outermost commit becomes a rollback.
    void SetChildRolledBack() { m_bChildRolledBack = true; }

    // A file whose removal belongs to the open transaction is deleted only
    // after the outermost scope commits; a rollback or a failed commit drops
    // the list and the file stays. With no transaction open it goes at once
    // (false when that fails).
    bool DeleteFileAfterCommit(const char* path);
    size_t GetPendingDeleteCount() const { return m_pendingDeletes.size(); }

    size_t GetBoundTableCount() const { return m_boundTables.size(); }
    size_t GetCursorTableCount() const { return m_cursorTables.size(); }

private:
    CDbConnection* m_pConnection = nullptr;
    int16_t m_nConnectionType = 0;
    bool m_bTransactionOpen = false;
    bool m_bChildRolledBack = false;
    std::vector<CTblGeneric*> m_boundTables;
    std::vector<CTblGeneric*> m_cursorTables;
    std::vector<std::string> m_pendingDeletes;

    void DeletePendingFiles();
};
