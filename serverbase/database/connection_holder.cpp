/*
 * Binds a database object's connection manager to one operation and undoes the binding on release.
 * GetRDBMSConnectionFromPool comes first, because the transaction methods work through the manager
 * it stores. Two flags, one for a borrowed connection and one for a started transaction, record
 * what this holder has to clean up; a holder that finds either already in place joins it and
 * leaves that flag false. Release ends the transaction if it has to, empties the manager and hands
 * the connection to the pool, in that order.
 */
#include "serverbase/database/connection_holder.h"

#include "common/log_hook.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_connection.h"

CDBConnectionSmartPtr::~CDBConnectionSmartPtr() {
    ReleaseDBConnection();
}

bool CDBConnectionSmartPtr::GetRDBMSConnectionFromPool(CCurrentDBConnectionMgr* manager,
                                                       int16_t connectionType, int32_t definitionId,
                                                       uint8_t& status) {
    try {
        if (m_pManager != nullptr) {
            return true;
        }
        if (manager == nullptr) {
            status = kDbStatusFailure;
            return false;
        }
        m_pManager = manager;
        // Either a native database's own connection or one that an outer holder borrowed.
        // m_bBorrowed stays false, so releasing this holder leaves the connection in the manager,
        // and the status stays as the caller set it.
        if (manager->GetDBConnection() != nullptr) {
            return true;
        }
        status = kDbStatusSuccess;
        if (IsRDBMSConnectionType(connectionType)) {
            CDbConnection* connection = GetDBConnectionPool().GetDBConnection(definitionId, status);
            if (connection == nullptr) {
                // The pool leaves the status untouched for a definition id it does not know, so a
                // null connection can arrive with the success set above; callers must not see
                // success together with false.
                if (status == kDbStatusSuccess) {
                    status = kDbStatusFailure;
                }
                return false;
            }
            manager->SetDBConnection(connection, connectionType);
            m_bBorrowed = true;
            return true;
        }
        LogServerMessage(kLogError,
                         IsNativeConnectionType(connectionType)
                             ? "Attempted to get a connection for a null native database "
                               "connection manager."
                             : "Attempted to get a connection for an invalid connection type.");
        status = kDbStatusFailure;
        return false;
    } catch (...) {
        LogServerMessage(
            kLogError, "Exception occurred in CDBConnectionSmartPtr::GetRDBMSConnectionFromPool.");
        status = kDbStatusFailure;
        return false;
    }
}

bool CDBConnectionSmartPtr::StartTransaction() {
    if (m_pManager == nullptr) {
        return false;
    }
    if (m_pManager->IsTransactionOpen()) {
        return true;
    }
    if (!m_pManager->StartTransaction()) {
        return false;
    }
    m_bStartedTransaction = true;
    return true;
}

bool CDBConnectionSmartPtr::CommitTransaction() {
    if (m_pManager == nullptr || !m_bStartedTransaction) {
        return true;
    }
    // Cleared before the call, so a failed commit is reported by the return value and release does
    // not also log an unfinished transaction.
    m_bStartedTransaction = false;
    return m_pManager->CommitTransaction();
}

bool CDBConnectionSmartPtr::RollbackTransaction() {
    try {
        if (m_pManager == nullptr) {
            return true;
        }
        if (m_bStartedTransaction) {
            m_bStartedTransaction = false;
            return m_pManager->RollbackTransaction();
        }
        // This holder only joined, so nothing is undone yet: true means the mark is set, and the
        // transaction stays open until the holder that started it ends it.
        m_pManager->SetChildRolledBack();
        return true;
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in CDBConnectionSmartPtr::RollbackTransaction.");
        return false;
    }
}

uint8_t CDBConnectionSmartPtr::GetConnectionStatus() const {
    if (m_pManager == nullptr) {
        return kDbStatusFailure;
    }
    return m_pManager->GetConnectionFailureStatus();
}

void CDBConnectionSmartPtr::ReleaseDBConnection() {
    // The destructor runs this method, and an exception leaving a destructor would end the
    // program, so everything is caught and logged.
    try {
        if (m_bStartedTransaction) {
            LogServerMessage(kLogError,
                             "A db connection was release without completing a transaction.");
        }
        const bool returning = m_pManager != nullptr && m_bBorrowed &&
                               IsRDBMSConnectionType(m_pManager->GetConnectionType());
        // A joined holder leaves the outer one's transaction alone; a borrowed
        // connection never goes back with one open, whoever opened it.
        if (m_pManager != nullptr && m_pManager->IsTransactionOpen() &&
            (m_bStartedTransaction || returning) && !m_pManager->RollbackTransaction()) {
            CDbConnection* connection = m_pManager->GetDBConnection();
            if (connection != nullptr && IsRDBMSConnectionType(m_pManager->GetConnectionType())) {
                // Its state is unknown: the pool re-opens it before lending it again.
                connection->SetInvalid(true);
            }
        }
        m_bStartedTransaction = false;
        if (returning) {
            CDbConnection* connection = m_pManager->GetDBConnection();
            // The tables release their cursors as the manager lets go of it.
            m_pManager->SetDBConnection(nullptr, kConnectionTypeNone);
            m_bBorrowed = false;
            // Comes after the manager has dropped the pointer: from here on another thread may
            // borrow the connection, or the pool may have closed and deleted it, so it must not be
            // touched again.
            GetDBConnectionPool().ReturnDBConnection(connection);
        }
        m_pManager = nullptr;
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception occurred in CDBConnectionSmartPtr::ReleaseDBConnection.");
    }
}
