#pragma once
// CQtDbTblGeneric: the table interface over one relational table, read and
// written through its cursor (CHVQSqlCursor). A table class names its table
// and kind and maps its record to columns; the base selects, walks, counts,
// deletes and hands out record ids:
//
//     class CQtDbTblOwnershipLock : public CQtDbTblGeneric, public COwnershipLockTblGeneric {
//         CQtDbTblOwnershipLock() : CQtDbTblGeneric("OWNERLCK", kTableKindGlobal) {}
//     };
//     table.Initialize(&connMgr);     // column descriptions, cursor
//     table.OpenTable(false);         // record-id counter
//     if (table.Top()) { ... table.GetRecordID() ... }
//
// Values: a 32-bit number is stored as the unsigned 64-bit value of its bits
// (-1 as 4294967295), texts are Windows-1252 inside and cut to their column,
// an unset date-time is NULL. Statement values are bound, never spliced.
//
// A statement that cannot run at all marks the connection failed and wakes
// the server's maintenance thread through the hook the server installs.
// Nothing throws out: failures answer false (0 for a count, -1 for an id) and
// leave their sentence as the last error text.

#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtSql/QSqlIndex>
#include <QtSql/QSqlRecord>
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/tables/tbl_generic.h"

class CHVBaseDateTime;
class CHVQSqlCursor;
class CItemWithDBRecordIdAndParentIdList;
class CQtDbConnection;

// Which rows a table's selections cover and how its rows are keyed.
enum : int32_t {
    kTableKindGlobal = 0,       // all rows, IDRECORD
    kTableKindProject = 1,      // the project's rows, PROJECTID and IDRECORD
    kTableKindProjectList = 2,  // all rows, keyed by PROJECTID
    kTableKindOptions = 3,      // as kind 0
};

// The reason that asks the maintenance thread to validate the pooled RDBMS
// connections at once.
inline constexpr uint32_t kMaintWakeValidateRDBMSConnections = 0x1;
using NBMaintWakeHook = void (*)(uint32_t reason);
// The server installs its maintenance thread's wake; null removes it.
// Returns the previous hook.
NBMaintWakeHook SetMaintenanceWakeHook(NBMaintWakeHook hook);

// 32-bit values as stored: the unsigned 64-bit value of the bits, and back.
QVariant QtDbLongValue(int32_t value);
int32_t QtDbLongFromValue(const QVariant& value);
// Windows-1252 text to and from Qt.
QString QtDbText(const char* text);
void QtDbTextFromValue(const QVariant& value, CNBString& target);

class CQtDbTblGeneric : public CTblGeneric {
public:
    CQtDbTblGeneric(const char* tableName, int32_t tableKind);
    ~CQtDbTblGeneric() override;

    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    void Uninitialize() override;
    // The schema comes from the statement files.
    bool CreateTable() override { return true; }
    void CloseTable() override;
    bool SeekToNextRecord(const char* key, bool& found) override;
    bool SeekByRecordID(int32_t recordId, bool& found) override;
    bool DeleteCurrentRecordFromDatabase(int32_t recordId) override;
    bool DeleteRecordFromDatabase(int32_t recordId) override;
    bool DeleteAllRecords() override;
    bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId, int32_t context1,
                               int32_t context2) override;
    bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                               int32_t context) override;
    bool ReadCurrentRecord(CItemWithDBRecordId* record) override;
    bool GetNextAvailableRecID(int32_t& recordId, bool& reused) override;
    // Deleted rows do not remain.
    bool IsDeleted() override { return false; }
    bool Top() override;
    bool Bottom() override;
    bool Eof() override;
    bool Bof() override;
    int32_t RecordCount() override;
    int32_t GetUndeletedRecordCount() override { return RecordCount(); }
    bool Skip(int32_t count) override;
    int32_t GetRecordID() override;
    // The mode is ignored: relational rows are never held exclusively.
    bool OpenTable(bool exclusive) override;
    // Table classes write the row through their WriteEachField.
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) override { return false; }
    bool DoTableFilesExist() override { return false; }
    bool PackDatabaseTable() override { return true; }
    bool FlushIfModified() override { return true; }
    bool Flush() override { return true; }
    void ReleaseCursor() override;
    // No project column of the native kind.
    int32_t GetRecordProjectID() override { return -1; }
    bool SetRecordProjectID(int32_t) override { return false; }
    void ResetTableKind() override {}

    // Added operations.
    virtual bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t, int32_t) {
        return false;
    }
    virtual bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList&) { return false; }
    virtual bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList&) { return false; }
    // With the id a new row is to take.
    virtual bool WriteEachField(CItemWithDBRecordId*, int32_t, int32_t, int32_t) { return false; }
    using CTblGeneric::WriteEachField;
    virtual void PrepareForWrite();
    virtual bool ResetCursor();
    // ResetCursor's state on the cursor there is, when it is on the
    // table's connection: a write to a known free id runs no query.
    bool RestartCursor();
    // A counter of the table's own starts here.
    virtual bool InitializeAfterOpen() { return true; }
    virtual bool SelectAllRecordsForProject();
    virtual bool SelectAllRecordsByParentID(const char* column, int32_t id);
    virtual bool SelectRecord(int32_t recordId);
    virtual bool SeekToFirstRecord(const char* column, int32_t id, bool* found);
    // A column of the table, optionally followed by ASC or DESC.
    virtual bool SortByColumn(const char* sortText);
    virtual bool DeleteAllRecordsForParentID(const char* column, int32_t id);
    // The row buffer for a record copied from another database, which keeps
    // its id: the old id, else the new one. Null with the reason on failure.
    virtual QSqlRecord* DbConversionModePrimeRecord(int32_t oldId, int32_t newId, int32_t& outId);

    // The manager's RDBMS connection (registering the table with it); none
    // without one.
    CQtDbConnection* GetQtDbConnection();
    void SetConnectionBroken(bool broken);
    bool InitializeNextAvailableRecID();
    // Unset gives an invalid value (NULL).
    static void FormatDateTimeForDb(const CHVBaseDateTime& value, QDateTime& target);
    // NULL gives unset.
    static void ParseDateTimeFromDb(const QDateTime& value, CHVBaseDateTime& target);
    // Sets the column's value and marks it written.
    static void SetFieldValue(QSqlRecord* buffer, const char* column, const QVariant& value);
    // An empty text is written as one blank.
    static void SetStringFieldValue(QSqlRecord* buffer, const char* column, const char* text);
    void LogDatabaseMessage();
    void DeferWrites() override;
    bool SendDeferredWrites() override;
    // What a write's own failure does (its error logged when told, and
    // kept as the table's), for a write that failed after it was deferred.
    void ReportDeferredWriteFailure(const QSqlError& error, bool log);

    // The single-column interface of the table classes. The current row's
    // value of a column: false (value untouched) off a row.
    bool GetCurrentValue(const char* column, QVariant& value) const;
    // The same in the members' forms: absent off a row, the target's text
    // left as it was.
    int32_t GetCurrentLong(const char* column, int32_t absent) const;
    int16_t GetCurrentShort(const char* column, int16_t absent) const;
    const char* GetCurrentText(const char* column, CNBString& target) const;
    // One column of the current row written at once, the cursor staying on
    // the row: true when exactly one row was updated.
    bool UpdateCurrentColumn(const char* column, const QVariant& value);
    // Runs op; an exception is logged under "className::operation" and
    // answers failed.
    template <class R, class Op>
    static R GuardOperation(const char* className, const char* operation, R failed, Op&& op) {
        try {
            return op();
        } catch (...) {
            LogOperationError(className, operation);
            return failed;
        }
    }

    int32_t GetTableKind() const { return m_nTableKind; }
    CHVQSqlCursor* GetCursor() const { return m_pCursor.get(); }
    bool IsIdsWrapped() const { return m_bIdsWrapped; }
    bool IsInsertMode() const { return m_bInsertMode; }
    void SetInsertMode(bool insert) { m_bInsertMode = insert; }
    void SetLogFailures(bool log) { m_bLogFailures = log; }
    uint64_t GetNextAvailableValue() const { return m_nNextId; }
    void SetRecordIdRange(int32_t minimum, int32_t maximum) {
        m_nMinRecId = minimum;
        m_nMaxRecId = maximum;
    }
    // The id of the row a record is stored in; a table keyed by another
    // member answers that member.
    virtual int32_t GetRowIdOf(CItemWithDBRecordId* record);
    // The column that holds a row's id: IDRECORD, or PROJECTID for kind 2.
    const char* IdColumn() const;

protected:
    static void LogOperationError(const char* className, const char* operation);
    QString TableName() const { return QString::fromLatin1(m_strTableName.GetText()); }
    uint32_t MinId() const { return static_cast<uint32_t>(m_nMinRecId); }
    uint32_t MaxId() const { return static_cast<uint32_t>(m_nMaxRecId); }
    bool IsKnownKind() const { return m_nTableKind >= 0 && m_nTableKind <= 3; }
    // Marks the connection failed and leaves the broken-connection text;
    // logged unless told otherwise.
    void HandleBrokenConnection(bool log = true);
    void NoteStatementRan();
    void AppendCursorError();
    // Runs a selection on a new cursor; the shared tail of the selections.
    bool RunSelection(bool resetCursor, bool withSort, bool appendError);
    bool RunBulkDelete(const char* place, const char* failure, const char* column, int32_t id);
    bool SelectForTopOrBottom(const char* place, const char* invalidKind, bool logBroken);
    bool WriteRecord(CItemWithDBRecordId* record, int32_t& recordId, bool twoContexts,
                     int32_t context1, int32_t context2);
    // With given ids, an id no row of the table can hold, so its write needs
    // no seek: above every id stored at open and every id taken since, or
    // the one just handed out from there.
    bool IsKnownFreeId(int32_t id) const;
    void NoteIdTaken(uint32_t id);

    // For its lifetime the table works on the caller's connection, when one
    // is given, and then on its own again.
    class CCallerConnection {
    public:
        CCallerConnection(CQtDbTblGeneric& table, CDbConnection* connection);
        ~CCallerConnection();
        CCallerConnection(const CCallerConnection&) = delete;
        CCallerConnection& operator=(const CCallerConnection&) = delete;

    private:
        CQtDbTblGeneric& m_table;
        CCurrentDBConnectionMgr* m_pOwn;
        std::unique_ptr<CCurrentDBConnectionMgr> m_pCaller;
    };

    CCurrentDBConnectionMgr* m_pConnectionMgr = nullptr;
    std::unique_ptr<CHVQSqlCursor> m_pCursor;
    QSqlRecord m_recordInfo;
    QSqlIndex m_primaryIndex;
    int32_t m_nTableKind;
    bool m_bLogFailures = true;
    bool m_bInsertMode = true;
    uint64_t m_nNextId = 0;
    // Unknown (the largest value) until the table is open.
    uint64_t m_nAboveTakenIds = UINT64_MAX;
    int64_t m_nFreshId = -1;
};
