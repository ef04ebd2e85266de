#pragma once
// CDBConnectionSmartPtr: binds a connection to a database object's
// CCurrentDBConnectionMgr for one operation. A native database keeps its one
// connection in the manager; an RDBMS database borrows a pooled one, which
// goes back to the pool when the holder is released or goes out of scope.
//
//     CDBConnectionSmartPtr holder;
//     uint8_t status = kDbStatusSuccess;
//     if (!holder.GetRDBMSConnectionFromPool(&m_connectionMgr, m_nType, m_nDefId, status)) {
//         return false;
//     }
//     if (!holder.StartTransaction()) { ... }
//     ... work on the tables ...
//     return ok ? holder.CommitTransaction() : (holder.RollbackTransaction(), false);
//
// Only the holder that started the transaction commits or rolls it back; a
// nested holder joins, and its rollback makes the outermost commit roll
// everything back. A holder released with its transaction still open logs
// that and rolls it back, and a borrowed connection goes back to the pool
// with no transaction open (one whose rollback failed is marked invalid), so
// the next borrower never works inside a stranger's transaction.

#include <cstdint>

class CCurrentDBConnectionMgr;

class CDBConnectionSmartPtr {
public:
    CDBConnectionSmartPtr() = default;
    virtual ~CDBConnectionSmartPtr();
    CDBConnectionSmartPtr(const CDBConnectionSmartPtr&) = delete;
    CDBConnectionSmartPtr& operator=(const CDBConnectionSmartPtr&) = delete;

    // True when the manager has a connection afterwards; status 16 (or the
    // pool's 215, 216, 217) when not.
    bool GetRDBMSConnectionFromPool(CCurrentDBConnectionMgr* manager, int16_t connectionType,
                                    int32_t definitionId, uint8_t& status);
    bool StartTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    // 16 without a manager; else 215 when its connection is marked invalid,
    // or 16.
    uint8_t GetConnectionStatus() const;
    void ReleaseDBConnection();

    CCurrentDBConnectionMgr* GetManager() const { return m_pManager; }
    bool HasStartedTransaction() const { return m_bStartedTransaction; }
    bool HasBorrowed() const { return m_bBorrowed; }

private:
    CCurrentDBConnectionMgr* m_pManager = nullptr;
    bool m_bStartedTransaction = false;
    bool m_bBorrowed = false;
};
