/*
 * Holds the connection in use and carries its transaction from start to commit or rollback, along
 * with the file deletions that wait for the commit. Tables register here in two lists: one for the
 * cursors to release when an RDBMS connection is swapped, one for the tables to uninitialize in
 * the destructor. The tables and the connection are held as plain pointers and are not deleted
 * here. Set a connection before registering tables or starting a transaction; without one, neither
 * takes effect.
 */
#include "serverbase/tables/current_db_connection_mgr.h"

#include <algorithm>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/db_connection.h"
#include "serverbase/tables/tbl_generic.h"

namespace {

// Keeps the order of first registration, which the destructor walks backwards.
void AddOnce(std::vector<CTblGeneric*>& tables, CTblGeneric* table) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
        tables.push_back(table);
    }
}

// A table that is not in the list changes nothing, so unregistering twice does no harm.
void Remove(std::vector<CTblGeneric*>& tables, CTblGeneric* table) {
    tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
}

}  // namespace

CCurrentDBConnectionMgr::CCurrentDBConnectionMgr() {
    m_boundTables.reserve(kReservedTables);
    m_cursorTables.reserve(kReservedTables);
}

CCurrentDBConnectionMgr::~CCurrentDBConnectionMgr() {
    // Only warns: neither a commit nor a rollback is sent to the connection, and files still
    // waiting for deletion stay.
    if (m_bTransactionOpen) {
        LogServerMessage(kLogWarning,
                         "A connection manager with an unended transaction is being deleted.");
    }
    // Uninitialize unregisters the table, so walk a copy.
    const std::vector<CTblGeneric*> bound = m_boundTables;
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
        // An exception leaving a destructor would end the program. Catching it inside the loop
        // also lets the remaining tables be uninitialized.
        try {
            (*it)->Uninitialize();
        } catch (...) {
            LogUnexpectedError(kLogError, "CCurrentDBConnectionMgr::~CCurrentDBConnectionMgr");
        }
    }
    m_boundTables.clear();
    m_cursorTables.clear();
}

// True inside a transaction means only that the path was queued; whether the file can be deleted,
// or even exists, shows after the commit.
bool CCurrentDBConnectionMgr::DeleteFileAfterCommit(const char* path) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    if (m_bTransactionOpen) {
        m_pendingDeletes.emplace_back(path);
        return true;
    }
    return DeletePath(path);
}

void CCurrentDBConnectionMgr::DeletePendingFiles() {
    std::vector<std::string> paths;
    // The member list is empty before the first deletion, so no path can be handled a second time
    // by a later commit.
    paths.swap(m_pendingDeletes);
    for (const std::string& path : paths) {
        // The transaction is already committed and cannot be undone, so a failure is logged and
        // the other files are still tried.
        if (!DeletePath(path.c_str())) {
            const std::string text =
                "A file could not be deleted after its transaction committed: " + path;
            LogServerMessage(kLogWarning, text.c_str());
        }
    }
}

void CCurrentDBConnectionMgr::SetDBConnection(CDbConnection* connection, int16_t connectionType) {
    // The old type decides, not the new one. A null connection also differs from the old one, so
    // giving a connection back releases the cursors, while setting the same pointer again keeps
    // them. This must run before the members change, while the old connection is still the current
    // one.
    if (IsRDBMSConnectionType(m_nConnectionType) && m_pConnection != nullptr &&
        connection != m_pConnection) {
        ReleaseRegisteredTables();
    }
    m_pConnection = connection;
    m_nConnectionType = connectionType;
}

uint8_t CCurrentDBConnectionMgr::GetConnectionFailureStatus() const {
    return m_pConnection != nullptr && m_pConnection->IsInvalid() ? kDbStatusUnreachable
                                                                  : kDbStatusFailure;
}

// Without a connection nothing is registered and null is returned; a null table is not registered
// either, but still gets the connection.
CDbConnection* CCurrentDBConnectionMgr::RegisterTable(CTblGeneric* table) {
    if (m_pConnection != nullptr && table != nullptr) {
        AddOnce(m_cursorTables, table);
        AddOnce(m_boundTables, table);
    }
    return m_pConnection;
}

void CCurrentDBConnectionMgr::UnregisterTable(CTblGeneric* table) {
    Remove(m_cursorTables, table);
    Remove(m_boundTables, table);
}

// Emptying the cursor list means a table must register again after its release to be covered by
// the next swap. Its place in the bound list stays for the destructor.
void CCurrentDBConnectionMgr::ReleaseRegisteredTables() {
    // A table may unregister itself while it releases.
    const std::vector<CTblGeneric*> tables = m_cursorTables;
    for (CTblGeneric* table : tables) {
        table->ReleaseCursor();
    }
    m_cursorTables.clear();
    m_cursorTables.reserve(kReservedTables);
}

bool CCurrentDBConnectionMgr::StartTransaction() {
    if (m_pConnection == nullptr) {
        LogServerMessage(kLogError,
                         "A connection manager tried to start a transaction with no defined "
                         "connection.");
        return false;
    }
    // A nested start joins: it answers true without reaching the connection and leaves a child's
    // rollback mark in place.
    if (m_bTransactionOpen) {
        return true;
    }
    try {
        const bool started = m_pConnection->StartTransaction();
        // The state changes only on success, so after a failed start a commit or rollback is
        // refused as not started.
        if (started) {
            m_bTransactionOpen = true;
            m_bChildRolledBack = false;
        }
        return started;
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in CCurrentDBConnectionMgr::StartTransaction");
        return false;
    }
}

// Starts are not counted: after two starts the first commit already ends the transaction, and a
// second one is refused. A joined scope must therefore leave this call to the outermost one.
bool CCurrentDBConnectionMgr::CommitTransaction() {
    if (m_pConnection == nullptr) {
        LogServerMessage(kLogError,
                         "A connection manager tried to commit a transaction with no defined "
                         "connection.");
        return false;
    }
    if (!m_bTransactionOpen) {
        LogServerMessage(kLogError,
                         "A connection manager tried to commit when a transaction had not been "
                         "started.");
        return false;
    }
    try {
        // Answers false even when the rollback succeeds, because the caller's changes were not
        // kept.
        if (m_bChildRolledBack) {
            m_pendingDeletes.clear();
            const bool rolledBack = m_pConnection->RollbackTransaction();
            m_bTransactionOpen = false;
            m_bChildRolledBack = false;
            if (!rolledBack) {
                LogServerMessage(kLogWarning, "A transaction roll back to the database failed.");
            }
            LogServerMessage(kLogWarning,
                             "An outermost db transaction was rolled back on commit because a "
                             "child transaction had called rollback.");
            return false;
        }
        const bool committed = m_pConnection->CommitTransaction();
        // The transaction counts as closed whether or not the commit succeeded, so a failed commit
        // cannot be followed by a rollback through this class.
        m_bTransactionOpen = false;
        if (!committed) {
            m_pendingDeletes.clear();
            LogServerMessage(kLogWarning, "A transaction commit to the database failed.");
            return false;
        }
        // Runs only after the connection has confirmed the commit; before that, a rollback could
        // bring back rows whose files were gone.
        DeletePendingFiles();
        return true;
    } catch (...) {
        m_pendingDeletes.clear();
        m_bTransactionOpen = false;
        m_bChildRolledBack = false;
        LogServerMessage(kLogError,
                         "Exception encountered in CCurrentDBConnectionMgr::CommitTransaction");
        return false;
    }
}

bool CCurrentDBConnectionMgr::RollbackTransaction() {
    if (m_pConnection == nullptr) {
        LogServerMessage(kLogError,
                         "A connection manager tried to roll back a transaction with no defined "
                         "connection.");
        return false;
    }
    if (!m_bTransactionOpen) {
        LogServerMessage(kLogError,
                         "A connection manager tried to roll back when a transaction had not "
                         "been started.");
        return false;
    }
    try {
        // Dropped before the connection is called, so the files stay even if the rollback itself
        // fails.
        m_pendingDeletes.clear();
        const bool rolledBack = m_pConnection->RollbackTransaction();
        m_bTransactionOpen = false;
        m_bChildRolledBack = false;
        if (!rolledBack) {
            LogServerMessage(kLogWarning, "A transaction roll back to the database failed.");
        }
        return rolledBack;
    } catch (...) {
        m_pendingDeletes.clear();
        m_bTransactionOpen = false;
        m_bChildRolledBack = false;
        LogServerMessage(kLogError,
                         "Exception encountered in CCurrentDBConnectionMgr::RollbackTransaction");
        return false;
    }
}
