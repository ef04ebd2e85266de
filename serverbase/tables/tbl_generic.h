#pragma once
// CTblGeneric: one logical table as the rest of the server sees it, whatever
// stores it. Each back end implements the abstract operations (the native
// tables over the engine's files, the RDBMS tables over Qt SQL queries); a
// table manager (CTblMgr) owns the object and forwards to it.
//
// Failures answer false (or -1 for ids) and keep their sentence in the last
// error text, which the manager reads and clears. Record ids are 32-bit and
// unique per table; -1 means none.
//
// Ids stored in text columns take the blank form of IDListToText ("12 0 7",
// at most 4000 characters, never a cut number).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "common/nb_string.h"
#include "serverbase/tables/db_connection.h"

class CAdvDynamicArray;
class CCurrentDBConnectionMgr;
class CFieldSecurityList;
class CItemWithDBRecordId;
class LArray;

class CTblGeneric {
public:
    static constexpr int32_t kMaxIdListTextLength = 4000;

    CTblGeneric() = default;
    virtual ~CTblGeneric() = default;
    CTblGeneric(const CTblGeneric&) = delete;
    CTblGeneric& operator=(const CTblGeneric&) = delete;

    // Binds the object to its database's connection manager and layout; no
    // storage access. Refused when already initialised.
    virtual bool Initialize(CCurrentDBConnectionMgr* manager) = 0;
    virtual void Uninitialize() = 0;
    // Creates the storage and leaves it open.
    virtual bool CreateTable() = 0;
    virtual void CloseTable() = 0;
    // The next record with the same key in the current order, skipping
    // deleted ones; false only on an engine error.
    virtual bool SeekToNextRecord(const char* key, bool& found) = 0;
    virtual bool SeekByRecordID(int32_t recordId, bool& found) = 0;
    virtual bool DeleteCurrentRecordFromDatabase(int32_t recordId) = 0;
    virtual bool DeleteRecordFromDatabase(int32_t recordId) = 0;
    virtual bool DeleteAllRecords() = 0;
    virtual bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                       int32_t context1, int32_t context2) = 0;
    // Id -1 inserts under the next free id; another id overwrites that row,
    // or inserts it when the insert-with-given-id flag is set. The context
    // is the owning record's id for child tables. recordId gets the stored
    // id, or -1.
    virtual bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                       int32_t context) = 0;
    virtual bool ReadCurrentRecord(CItemWithDBRecordId* record) = 0;
    // reused: the id belonged to a deleted record that was brought back.
    virtual bool GetNextAvailableRecID(int32_t& recordId, bool& reused) = 0;
    virtual bool IsDeleted() = 0;
    virtual bool Top() = 0;
    virtual bool Bottom() = 0;
    virtual bool Eof() = 0;
    virtual bool Bof() = 0;
    // Deleted records included.
    virtual int32_t RecordCount() = 0;
    virtual int32_t GetUndeletedRecordCount() = 0;
    virtual bool Skip(int32_t count) = 0;
    virtual int32_t GetRecordID() = 0;
    virtual bool OpenTable(bool exclusive) = 0;
    virtual bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                        int32_t context) = 0;
    virtual bool DoTableFilesExist() = 0;
    virtual bool PackDatabaseTable() = 0;
    virtual bool FlushIfModified() = 0;
    virtual bool Flush() = 0;
    virtual void ReleaseCursor() {}
    virtual int32_t GetRecordProjectID() = 0;
    virtual bool SetRecordProjectID(int32_t projectId) = 0;
    virtual void MarkRecordModified() {}
    virtual bool SeekByParentID(int32_t /*parentId*/, bool& /*found*/) { return false; }
    virtual bool SeekToNextByParentID(int32_t /*parentId*/, bool& /*found*/) { return false; }
    virtual void InsertDefaultRecords() {}
    virtual void Recall() {}
    virtual int32_t GetProjectID() const { return m_nProjectId; }
    virtual void SetProjectID(int32_t projectId) { m_nProjectId = projectId; }
    virtual bool WriteEachField(CItemWithDBRecordId* /*record*/, int32_t /*context1*/,
                                int32_t /*context2*/) {
        return false;
    }
    virtual bool WriteEachField(CItemWithDBRecordId* /*record*/, int32_t /*context*/) {
        return false;
    }
    virtual bool ReadEachField(CItemWithDBRecordId* /*record*/) { return false; }
    virtual void ResetTableKind() {}
    // Every live row of the table in the order of its parent tag (a
    // parent's rows in record-number order, as its seeks find them), each
    // current while fn gets its parent's id; fn answers false to stop, and
    // the walk then answers false. False too where the table has no such
    // walk.
    virtual bool ForEachRowByParent(const std::function<bool(int32_t)>& /*fn*/) { return false; }
    // Writes of every table on the connection travel together from here:
    // see CQtDbConnection::DeferWrites. Where writes go at once, nothing
    // changes and the send always succeeds.
    virtual void DeferWrites() {}
    virtual bool SendDeferredWrites() { return true; }
    // Whether a write of this table failed after it was deferred (its error
    // text kept as its own failure would have); asking clears it.
    bool TakeDeferredWriteFailure() { return std::exchange(m_bDeferredWriteFailed, false); }

    int16_t GetBackEndKind() const { return m_nBackEndKind; }
    const CNBString& GetTableName() const { return m_strTableName; }
    const CNBString& GetLastErrorText() const { return m_strLastError; }
    int32_t GetLastErrorCode() const { return m_nLastErrorCode; }
    void SetLastError(const char* text, int32_t code = 0) {
        m_strLastError.Assign(text);
        m_nLastErrorCode = code;
    }
    void ClearLastError() {
        m_strLastError.Empty();
        m_nLastErrorCode = 0;
    }
    bool IsOpen() const { return m_bOpen; }
    bool IsInitialized() const { return m_bInitialized; }
    bool GetInsertWithGivenID() const { return m_bInsertWithGivenId; }
    void SetInsertWithGivenID(bool flag) { m_bInsertWithGivenId = flag; }

    // Ids in the blank form: unsigned decimal, one blank apart, cut after
    // the last whole id that fits in 4000 characters. True when ids were
    // left out.
    static bool IDListToText(const LArray* ids, CNBString& target) {
        return IDListToText(ids, target, kMaxIdListTextLength, ' ');
    }
    // The same with another cut, or the comma form (separator ',': "%d" ids
    // joined by ",").
    static bool IDListToText(const LArray* ids, CNBString& target, int32_t maxLength,
                             char separator);
    // Appends every blank-separated (or separator-separated) token that reads
    // as a number (non-zero, or starting with "0"); others are skipped. Null
    // text or list: nothing.
    static LArray* TextToIDList(const char* text, LArray* ids, char separator = ' ');
    // A new array of 4-byte ids, owned by the caller.
    static std::unique_ptr<CAdvDynamicArray> NewIDArrayFromText(const char* text);
    // "field kind level" per entry, entries joined by ", ".
    static void FieldSecurityListToText(const CFieldSecurityList* list, CNBString& target);
    static std::unique_ptr<CFieldSecurityList> TextToFieldSecurityList(const char* text);

protected:
    int16_t m_nBackEndKind = kBackEndNone;
    CNBString m_strTableName;
    CNBString m_strLastError;
    int32_t m_nLastErrorCode = 0;
    bool m_bOpen = false;
    bool m_bInitialized = false;
    bool m_bDeferredWriteFailed = false;
    int32_t m_nNextAvailableRecId = -1;
    int32_t m_nMaxRecId = 2147483647;
    int32_t m_nMinRecId = 1;
    bool m_bIdsWrapped = false;
    bool m_bInsertWithGivenId = false;
    int32_t m_nProjectId = 0;

public:
    // Positions on the first row, deleted ones included, whose id is above
    // recordId in the current order; false on an engine error. A table with
    // an ordered look-up by id seeks there; others walk from the top.
    virtual bool SeekToFirstAfterRecordID(int32_t recordId) {
        if (!Top()) {
            return Eof();
        }
        while (!Eof() && GetRecordID() <= recordId) {
            if (!Skip(1)) {
                return Eof();
            }
        }
        return true;
    }
};
