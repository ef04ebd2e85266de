#pragma once
// CCbDbTblGeneric: the table interface over one native data file (.NBT) with
// its index (.NBI) in the connection's directory. A native table is a thin
// type over its description (serverbase/tables/table_desc.h): the engine layouts,
// one column wrapper per column and the tags all come from it.
//
//     class CCbDbTblServerID : public CCbDbTblOf<CServerIDDesc>, public CServerIDTblGeneric {
//         // only what the table adds: its interface
//     };
//     table.Initialize(&connMgr);               // name and layout from the description
//     table.CreateTable();                      // or OpenTable(false)
//     table.Column(CServerIDDesc::RefID).GetLong();
//
// A table that stores a record gives its member list, walked by the row
// writer and reader of cb_row_archive.h (see CCbDbTblRows there).
//
// Record ids run from the minimum to the maximum and then wrap: the lowest id
// no live record holds is taken, a deleted record's id by recalling that
// record and writing over it. Failures answer false and leave their sentence
// as the last error text with the engine's code; nothing throws out.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "platform/codebase/nbcb.h"
#include "serverbase/codebase/cb_field.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_generic.h"

class CCbDbConnection;
class CCurrentDBConnectionMgr;
class CHVBaseDateTime;
class CHVDateTime;

// The engine layouts of a description, each ending in its null entry.
struct CCbTableLayout {
    explicit CCbTableLayout(const CTableDesc& desc);
    std::vector<nbcb::FIELD4INFO> fields;
    std::vector<nbcb::TAG4INFO> tags;
};

class CCbDbTblGeneric : public CTblGeneric {
public:
    static constexpr int32_t kExclusiveAccess = nbcb::kAccessDenyReadWrite;

    CCbDbTblGeneric();
    ~CCbDbTblGeneric() override;

    // Initialize with the description's name and layout.
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    void Uninitialize() override;
    bool CreateTable() override;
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
    bool IsDeleted() override;
    bool Top() override;
    bool Bottom() override;
    bool Eof() override;
    bool Bof() override;
    int32_t RecordCount() override;
    int32_t GetUndeletedRecordCount() override;
    bool Skip(int32_t count) override;
    int32_t GetRecordID() override;
    // Access mode 2 (deny read and write) when exclusive, else the
    // connection's own.
    bool OpenTable(bool exclusive) override;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                int32_t context) override;
    bool DoTableFilesExist() override;
    // The table must be closed; it stays closed.
    bool PackDatabaseTable() override;
    bool FlushIfModified() override;
    bool Flush() override;
    int32_t GetRecordProjectID() override;
    bool SetRecordProjectID(int32_t projectId) override;
    void MarkRecordModified() override { m_bModified = true; }
    void Recall() override;
    void ResetTableKind() override { m_nBackEndKind = kBackEndNative; }

    virtual bool IsProjectTable();
    // Binds one wrapper per column of the description and its further tags.
    virtual bool BindFields();
    // Counters a table keeps beyond the record id, set after every open.
    virtual bool InitializeNextAvailableValues() { return true; }

    // Binds the object without touching a file; refused when initialised.
    bool Initialize(CCurrentDBConnectionMgr* manager, const char* tableName,
                    const nbcb::FIELD4INFO* fields, const nbcb::TAG4INFO* tags);
    // The manager's native connection; none without one.
    CCbDbConnection* GetCbDbConnection() const;
    // accessMode: an engine access mode, or CCbDbConnection::kKeepAccessMode.
    bool OpenTable(int32_t accessMode);
    bool BindField(CNBField4& field, const char* columnName);
    bool BindMemoField(CNBField4Memo& field, const char* columnName);
    // Without a name: the selected tag, else the first.
    bool BindTag(nbcb::TAG4*& tag, const char* tagName);
    bool SelectTag(nbcb::TAG4* tag);
    // Seeks the key as a number in the tag's order, skipping deleted records.
    bool SeekByTag(nbcb::TAG4* tag, double key, bool& found);
    bool SeekByTag(nbcb::TAG4* tag, const char* key, bool& found);
    bool BindStandardFields();
    bool InitializeNextAvailableRecID();
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId, int32_t context1,
                                int32_t context2);
    bool DeleteCurrentRecord();
    CHVBaseDateTime* ReadDateTimeField(CNBField4& field, CHVBaseDateTime* target);
    // Only the date of the target is set; the column holds the whole
    // 16-character storage form.
    CHVBaseDateTime* ReadDateField(CNBField4& field, CHVBaseDateTime* target);
    bool WriteDateTimeField(CNBField4& field, const CHVBaseDateTime& value);
    // The table's writes unlogged and outside transactions until the load
    // ends, which syncs them (nbcb::d4bulkLoad): for a table of a database
    // built aside, which a crash meanwhile leaves to be thrown away.
    bool SetBulkLoad(bool on);

    // The description the table was made from; none for a table given
    // bare layouts.
    const CTableDesc* GetDesc() const { return m_pDesc; }
    // The wrapper of a column of the description (memo columns: ColumnMemo);
    // a column it has none for throws CNBUnboundColumn.
    CNBField4& Column(int32_t column);
    CNBField4Memo& ColumnMemo(int32_t column);
    // The handle of a tag of the description, bound at open.
    nbcb::TAG4* Tag(int32_t tag) const;
    nbcb::DATA4* GetDataFile() const { return m_pData; }
    bool IsModified() const { return m_bModified; }
    bool IsIdsWrapped() const { return m_bIdsWrapped; }
    // Kept in 64 bits so that the last id plus one cannot overflow.
    int64_t GetNextAvailableValue() const { return m_nNextId; }

protected:
    explicit CCbDbTblGeneric(const CTableDesc& desc);

    // An operation on the current row that answers a value: nothing throws
    // out, an unbound column answers the failure value.
    template <class R, class Op>
    static R OnCurrentRow(R failed, Op&& op) {
        try {
            return op();
        } catch (...) {
            return failed;
        }
    }

    // Runs an operation, turning an exception into the unknown-error text
    // of the place.
    bool Guarded(const char* place, const std::function<bool()>& op);
    bool IsReadOnlyConnection() const;
    // The next record after the current one with the key in the selected
    // tag, skipping deleted ones.
    bool SeekToNextRecordByKey(double key, bool& found);
    // After a change of the current row: a unique clash must show at this
    // write, not at a later reposition. A refused change is dropped.
    bool StoreAtOnce(int32_t recordId);

private:
    using EachField = std::function<bool(CItemWithDBRecordId*)>;
    bool WriteRecord(CItemWithDBRecordId* record, int32_t& recordId, const EachField& each,
                     const std::function<bool(CItemWithDBRecordId*, int32_t)>& insert);
    bool InsertRecord(CItemWithDBRecordId* record, int32_t recordId, const EachField& each);
    void SetEngineError(const char* text, const CNBString& path);
    int32_t EngineCode() const;
    bool CheckOpenable(const char* verb);
    void CloseFiles();
    // The steps an open and a create share once the files are there.
    bool FinishOpening();
    bool IsNextAfter(uint64_t next, int32_t bound) const {
        return next > static_cast<uint32_t>(bound);
    }

    bool m_bModified = false;
    nbcb::DATA4* m_pData = nullptr;
    nbcb::INDEX4* m_pIndex = nullptr;
    const nbcb::FIELD4INFO* m_pFieldInfo = nullptr;
    const nbcb::TAG4INFO* m_pTagInfo = nullptr;
    CCurrentDBConnectionMgr* m_pManager = nullptr;
    CNBField4 m_fldRecordId;
    nbcb::TAG4* m_pTagRecordId = nullptr;
    CNBField4 m_fldProjectId;

    const CTableDesc* m_pDesc = nullptr;
    std::unique_ptr<CCbTableLayout> m_pLayout;
    std::vector<std::unique_ptr<CNBField4>> m_columns;
    std::vector<std::unique_ptr<CNBField4Memo>> m_memoColumns;
    std::vector<nbcb::TAG4*> m_tags;
    uint64_t m_nNextId = 0;

public:
    // A seek on the record-id tag, whose order the walks on from it keep.
    bool SeekToFirstAfterRecordID(int32_t recordId) override;
};

// A table class over the description struct D (table_desc.h).
template <class D>
class CCbDbTblOf : public CCbDbTblGeneric {
public:
    using Desc = D;
    CCbDbTblOf() : CCbDbTblGeneric(kDesc) {}

    static constexpr CTableDesc kDesc = MakeTableDesc<D>();
};
