#pragma once
// CTblMgr: the one way a database object reaches a logical table. It owns
// the table object of the database's storage (native or RDBMS) and forwards
// every operation to it, so callers use the same manager whatever stores the
// table. Without a table each operation answers a fixed value and leaves
// "CTblMgr command could not be completed because table object was not set."
// for GetLastError; an exception inside the table becomes
// "An unknown error occurred in <class>::<method>" and the same fixed value.
//
// A table with an interface of its own gets a typed manager built on
// CTypedTblMgr, one line per interface operation:
//
//     class CUserTblMgr : public CTypedTblMgr<CUserTblGeneric> {
//     public:
//         bool GetUserByName(const char* name, CUser& user) {
//             return ForwardTyped("CUserTblMgr::GetUserByName", false,
//                                 &CUserTblGeneric::GetUserByName, name, user);
//         }
//     };
//
// Managers take no lock; they share their database object's serialisation.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "common/nb_string.h"
#include "serverbase/tables/tbl_generic.h"

class CCurrentDBConnectionMgr;
class CItemWithDBRecordId;

// The rows the process's table managers were asked to write, insert or
// delete, for benchmarks to count what a save writes.
int64_t NBTableRowWrites();

class CTblMgr {
public:
    CTblMgr() = default;
    virtual ~CTblMgr() = default;
    CTblMgr(const CTblMgr&) = delete;
    CTblMgr& operator=(const CTblMgr&) = delete;

    // Deletes the table held and takes the new one (none leaves the manager
    // without a table), giving it the project id and the flag.
    void SetTableObject(std::unique_ptr<CTblGeneric> table, int32_t projectId,
                        bool insertWithGivenId);
    // A typed manager keeps the table seen through its interface.
    virtual void SetTypedTable(CTblGeneric* /*table*/) {}
    // False, with the manager's error text, when no table is set.
    virtual bool IsTableSet();
    // The connection manager must hold a connection of the kind its type
    // names (1 native, 2 and 3 RDBMS), and the table must belong to that
    // back end.
    virtual bool Initialize(CCurrentDBConnectionMgr* manager);
    virtual bool Uninitialize();
    virtual bool CreateTable();
    virtual bool CloseTable();
    virtual bool SeekToNextRecord(const char* key, bool& found);
    virtual bool SeekByRecordID(int32_t recordId, bool& found);
    virtual bool DeleteCurrentRecordFromDatabase(int32_t recordId);
    virtual bool DeleteRecordFromDatabase(int32_t recordId);
    virtual bool DeleteAllRecords();
    virtual bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                       int32_t context1, int32_t context2);
    virtual bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                       int32_t context);
    // A failed read leaves "An error occurred while reading a record from
    // table <name>." as the manager's error.
    virtual bool ReadCurrentRecord(CItemWithDBRecordId* record);
    virtual bool GetNextAvailableRecID(int32_t& recordId, bool& reused);
    virtual bool IsDeleted();
    virtual bool Top();
    virtual bool Bottom();
    virtual bool Eof();
    virtual bool Bof();
    virtual int32_t RecordCount();
    virtual int32_t GetUndeletedRecordCount();
    virtual bool Skip(int32_t count);
    virtual int32_t GetRecordID();
    virtual bool OpenTable(bool exclusive);
    virtual bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                        int32_t context);
    virtual int32_t GetProjectID();
    virtual bool SeekByParentID(int32_t parentId, bool& found);
    // Clears found first.
    virtual bool SeekToNextByParentID(int32_t parentId, bool& found);
    virtual bool InsertDefaultRecords();
    virtual bool Recall();
    virtual bool DoTableFilesExist();
    virtual bool PackDatabaseTable();
    virtual bool FlushIfModified();
    virtual bool Flush();
    virtual void SetInsertWithGivenID(bool flag);
    virtual bool GetInsertWithGivenID();
    // The table's: see CTblGeneric::ForEachRowByParent.
    bool ForEachRowByParent(const std::function<bool(int32_t)>& fn);
    // The table's: see CTblGeneric::DeferWrites.
    void DeferWrites();
    bool SendDeferredWrites();
    bool TakeDeferredWriteFailure();

    // Kept and handed to the table when one is set.
    void SetProjectID(int32_t projectId);
    // 0 while the manager's own error is pending (it has no engine number)
    // or without a table.
    int32_t GetLastErrorCode() const;
    bool IsTableOpen();
    // The table's name, or "Inv Tbl Obj" without a table.
    const char* GetTableName(CNBString& target) const;
    // The manager's own error first, else the table's; either way both are
    // cleared, so each failure is reported once. hasError tells whether the
    // target is not empty.
    const char* GetLastError(CNBString& target, bool* hasError = nullptr);
    // Moves with every operation that may change the rows, or which table
    // is held, failed ones included: rows kept in memory are current while
    // the count they were read at is.
    uint64_t GetChangeCount() const { return m_nChangeCount.load(std::memory_order_acquire); }

protected:
    void NoteChange() { m_nChangeCount.fetch_add(1, std::memory_order_acq_rel); }
    void SetError(const char* text);
    void SetUnknownError(const char* place);

    // Calls the operation on the target after IsTableSet, or answers
    // noTable; an exception becomes the unknown-error text of the place.
    template <class Target, class R, class Op, class... Args>
    R CallTable(Target* target, const char* place, R noTable, Op&& op, Args&&... args) {
        if (!IsTableSet()) {
            return noTable;
        }
        try {
            return static_cast<R>(
                std::invoke(std::forward<Op>(op), *target, std::forward<Args>(args)...));
        } catch (...) {
            SetUnknownError(place);
            return noTable;
        }
    }

private:
    std::unique_ptr<CTblGeneric> m_pTable;
    CNBString m_strError;
    bool m_bError = false;
    int32_t m_nProjectId = 0;
    std::atomic<uint64_t> m_nChangeCount{0};

public:
    bool SeekToFirstAfterRecordID(int32_t recordId);
};

// The frame of every manager whose table has an interface of its own. While
// the table does not implement the interface, every operation, those of
// CTblMgr included, is refused without an error text.
template <class Interface>
class CTypedTblMgr : public CTblMgr {
public:
    void SetTypedTable(CTblGeneric* table) override {
        m_pTypedTable = dynamic_cast<Interface*>(table);
    }
    bool IsTableSet() override { return m_pTypedTable != nullptr && CTblMgr::IsTableSet(); }

protected:
    Interface* GetTypedTable() const { return m_pTypedTable; }

    // One interface operation: a member of Interface, or a callable taking
    // the interface first.
    template <class R, class Op, class... Args>
    R ForwardTyped(const char* place, R noTable, Op&& op, Args&&... args) {
        return CallTable(m_pTypedTable, place, noTable, std::forward<Op>(op),
                         std::forward<Args>(args)...);
    }

private:
    Interface* m_pTypedTable = nullptr;
};

// RDBMSCNCTS: the plain manager under a name of its own.
class CRDBMSConnectionsTblMgr : public CTblMgr {};
