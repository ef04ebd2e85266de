/*
 * Forwards table operations to the one CTblGeneric the manager owns and turns a missing table or
 * an exception into a fixed answer. Most methods pass through CallTable, which asks the virtual
 * IsTableSet first, so a typed manager can refuse the inherited operations too. Methods that may
 * change rows or the table held call NoteChange before the work, so a failed call moves the count
 * as well. A table has to be set before Initialize can succeed. Failures wait in the manager or in
 * the table until GetLastError fetches and clears them.
 */
#include "serverbase/tables/tbl_mgr.h"

#include <atomic>

#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_connection.h"

namespace {

// One tally for all managers of the process, so it has to be atomic. Relaxed order is enough
// because the number guards no other data.
std::atomic<int64_t> g_nRowWrites{0};

// A row written or deleted, whether it succeeded or not.
void CountRowWrite() {
    g_nRowWrites.fetch_add(1, std::memory_order_relaxed);
}

constexpr char kNoTableText[] =
    "CTblMgr command could not be completed because table object was not set.";
constexpr char kInvalidConnectionText[] =
    "An invalid connection object was passed in for initialization.";
constexpr char kInvalidTableName[] = "Inv Tbl Obj";

// The back end a connection type's connection must belong to.
int16_t ExpectedBackEndKind(int16_t connectionType) {
    // By the header's numbering, type 1 gives the native kind and types 2 and 3 the RDBMS kind.
    // Other types, such as 0 or 4, fall through to kBackEndNone, which Initialize refuses.
    if (IsNativeConnectionType(connectionType)) {
        return kBackEndNative;
    }
    if (IsRDBMSConnectionType(connectionType)) {
        return kBackEndRDBMS;
    }
    return kBackEndNone;
}

}  // namespace

int64_t NBTableRowWrites() {
    return g_nRowWrites.load(std::memory_order_relaxed);
}

void CTblMgr::SetTableObject(std::unique_ptr<CTblGeneric> table, int32_t projectId,
                             bool insertWithGivenId) {
    NoteChange();
    // The old table is destroyed here. A typed manager's interface pointer is renewed only by
    // SetTypedTable at the end, so the steps between must use m_pTable and not the typed pointer.
    m_pTable = std::move(table);
    if (m_pTable) {
        m_pTable->SetProjectID(projectId);
        m_pTable->SetInsertWithGivenID(insertWithGivenId);
    }
    SetProjectID(projectId);
    // This also runs for a null table, so that a typed manager drops its pointer to the table just
    // deleted.
    SetTypedTable(m_pTable.get());
}

// Asking has a side effect: a missing table leaves an error text. Methods that should stay quiet
// test m_pTable directly instead.
bool CTblMgr::IsTableSet() {
    if (m_pTable) {
        return true;
    }
    SetError(kNoTableText);
    return false;
}

bool CTblMgr::Initialize(CCurrentDBConnectionMgr* manager) {
    NoteChange();
    // This comes first because the back-end check below dereferences m_pTable, and because a
    // missing table has its own error text.
    if (!IsTableSet()) {
        return false;
    }
    const int16_t expected = manager != nullptr ? ExpectedBackEndKind(manager->GetConnectionType())
                                                : int16_t{kBackEndNone};
    const CDbConnection* connection = manager != nullptr ? manager->GetDBConnection() : nullptr;
    const int16_t tableKind = m_pTable->GetBackEndKind();
    // A null manager leaves expected at kBackEndNone and is refused here. Type 3 with a native
    // connection fails because RDBMS is expected; type 1 with a native connection still fails if
    // the table is an RDBMS one. A table of kind kBackEndNone goes with either back end.
    if (expected == kBackEndNone || connection == nullptr ||
        connection->GetBackEndKind() != expected ||
        (tableKind != kBackEndNone && tableKind != expected)) {
        SetError(kInvalidConnectionText);
        return false;
    }
    return CallTable(m_pTable.get(), "CTblMgr::Initialize", false, &CTblGeneric::Initialize,
                     manager);
}

bool CTblMgr::Uninitialize() {
    NoteChange();
    // The lambda adds a result to a call whose own result is not used. False can therefore only
    // mean that the table was refused or that it threw.
    return CallTable(m_pTable.get(), "CTblMgr::Uninitialize", false, [](CTblGeneric& table) {
        table.Uninitialize();
        return true;
    });
}

bool CTblMgr::CreateTable() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::CreateTable", false, &CTblGeneric::CreateTable);
}

bool CTblMgr::CloseTable() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::CloseTable", false, [](CTblGeneric& table) {
        table.CloseTable();
        return true;
    });
}

// If the call is refused before it reaches the table, found keeps the caller's value, so the
// return value has to be tested first.
bool CTblMgr::SeekToNextRecord(const char* key, bool& found) {
    return CallTable(m_pTable.get(), "CTblMgr::SeekToNextRecord", false,
                     &CTblGeneric::SeekToNextRecord, key, found);
}

bool CTblMgr::SeekByRecordID(int32_t recordId, bool& found) {
    return CallTable(m_pTable.get(), "CTblMgr::SeekByRecordID", false, &CTblGeneric::SeekByRecordID,
                     recordId, found);
}

bool CTblMgr::DeleteCurrentRecordFromDatabase(int32_t recordId) {
    CountRowWrite();
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::DeleteCurrentRecordFromDatabase", false,
                     &CTblGeneric::DeleteCurrentRecordFromDatabase, recordId);
}

bool CTblMgr::DeleteRecordFromDatabase(int32_t recordId) {
    CountRowWrite();
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::DeleteRecordFromDatabase", false,
                     &CTblGeneric::DeleteRecordFromDatabase, recordId);
}

// This moves the change count but not the row-write tally, which counts calls for a single record.
bool CTblMgr::DeleteAllRecords() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::DeleteAllRecords", false,
                     &CTblGeneric::DeleteAllRecords);
}

bool CTblMgr::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                    int32_t context1, int32_t context2) {
    CountRowWrite();
    NoteChange();
    // CallTable deduces the type of the operation, so a bare pointer to an overloaded member would
    // not compile. The lambda lets the argument count choose, and recordId is captured by
    // reference so that the table can hand an id back.
    return CallTable(m_pTable.get(), "CTblMgr::WriteRecordToDatabase", false,
                     [&](CTblGeneric& table) {
                         return table.WriteRecordToDatabase(record, recordId, context1, context2);
                     });
}

bool CTblMgr::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                    int32_t context) {
    CountRowWrite();
    NoteChange();
    return CallTable(
        m_pTable.get(), "CTblMgr::WriteRecordToDatabase", false,
        [&](CTblGeneric& table) { return table.WriteRecordToDatabase(record, recordId, context); });
}

// This does not use CallTable because a plain false from the table must also leave a manager
// error, here one that names the table. For USERS the text ends in "from table USERS.".
bool CTblMgr::ReadCurrentRecord(CItemWithDBRecordId* record) {
    if (!IsTableSet()) {
        return false;
    }
    try {
        if (m_pTable->ReadCurrentRecord(record)) {
            return true;
        }
    } catch (...) {
        SetUnknownError("CTblMgr::ReadCurrentRecord");
        return false;
    }
    CNBString name;
    CNBString text("An error occurred while reading a record from table ");
    // GetTableName returns a pointer into name, so name has to live until the append is done.
    text.Append(GetTableName(name));
    text.AppendChar('.');
    SetError(text);
    return false;
}

bool CTblMgr::GetNextAvailableRecID(int32_t& recordId, bool& reused) {
    return CallTable(m_pTable.get(), "CTblMgr::GetNextAvailableRecID", false,
                     &CTblGeneric::GetNextAvailableRecID, recordId, reused);
}

bool CTblMgr::IsDeleted() {
    // The fixed answer is true, so after a failure the caller does not take the current row for a
    // live one.
    return CallTable(m_pTable.get(), "CTblMgr::IsDeleted", true, &CTblGeneric::IsDeleted);
}

bool CTblMgr::Top() {
    return CallTable(m_pTable.get(), "CTblMgr::Top", false, &CTblGeneric::Top);
}

bool CTblMgr::Bottom() {
    return CallTable(m_pTable.get(), "CTblMgr::Bottom", false, &CTblGeneric::Bottom);
}

bool CTblMgr::Eof() {
    // Eof and Bof answer true on failure, so a loop that runs until the end stops when the table
    // is missing or throws.
    return CallTable(m_pTable.get(), "CTblMgr::Eof", true, &CTblGeneric::Eof);
}

bool CTblMgr::Bof() {
    return CallTable(m_pTable.get(), "CTblMgr::Bof", true, &CTblGeneric::Bof);
}

int32_t CTblMgr::RecordCount() {
    // An empty table and a failed call both give 0, so the number alone does not tell them apart.
    return CallTable(m_pTable.get(), "CTblMgr::RecordCount", 0, &CTblGeneric::RecordCount);
}

int32_t CTblMgr::GetUndeletedRecordCount() {
    return CallTable(m_pTable.get(), "CTblMgr::GetUndeletedRecordCount", 0,
                     &CTblGeneric::GetUndeletedRecordCount);
}

bool CTblMgr::Skip(int32_t count) {
    return CallTable(m_pTable.get(), "CTblMgr::Skip", false, &CTblGeneric::Skip, count);
}

int32_t CTblMgr::GetRecordID() {
    // Failure gives -1 here, unlike the 0 of the two counts.
    return CallTable(m_pTable.get(), "CTblMgr::GetRecordID", -1, &CTblGeneric::GetRecordID);
}

bool CTblMgr::OpenTable(bool exclusive) {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::OpenTable", false, &CTblGeneric::OpenTable,
                     exclusive);
}

bool CTblMgr::InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                     int32_t context) {
    CountRowWrite();
    NoteChange();
    // The record id goes in by value, so unlike WriteRecordToDatabase this call cannot hand back
    // another id.
    return CallTable(m_pTable.get(), "CTblMgr::InsertRecordInDatabase", false,
                     &CTblGeneric::InsertRecordInDatabase, record, recordId, context);
}

int32_t CTblMgr::GetProjectID() {
    // The answer comes from the table and not from m_nProjectId, so a manager without a table
    // gives 0.
    return CallTable(m_pTable.get(), "CTblMgr::GetProjectID", 0, &CTblGeneric::GetProjectID);
}

bool CTblMgr::SeekByParentID(int32_t parentId, bool& found) {
    return CallTable(m_pTable.get(), "CTblMgr::SeekByParentID", false, &CTblGeneric::SeekByParentID,
                     parentId, found);
}

bool CTblMgr::SeekToNextByParentID(int32_t parentId, bool& found) {
    // Clearing before the call makes found false even when no table is set or the table throws
    // before assigning it.
    found = false;
    return CallTable(m_pTable.get(), "CTblMgr::SeekToNextByParentID", false,
                     &CTblGeneric::SeekToNextByParentID, parentId, found);
}

bool CTblMgr::InsertDefaultRecords() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::InsertDefaultRecords", false,
                     [](CTblGeneric& table) {
                         table.InsertDefaultRecords();
                         return true;
                     });
}

bool CTblMgr::Recall() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::Recall", false, [](CTblGeneric& table) {
        table.Recall();
        return true;
    });
}

bool CTblMgr::DoTableFilesExist() {
    return CallTable(m_pTable.get(), "CTblMgr::DoTableFilesExist", false,
                     &CTblGeneric::DoTableFilesExist);
}

bool CTblMgr::PackDatabaseTable() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::PackDatabaseTable", false,
                     &CTblGeneric::PackDatabaseTable);
}

bool CTblMgr::FlushIfModified() {
    // FlushIfModified and Flush leave the change count alone, while SendDeferredWrites moves it.
    return CallTable(m_pTable.get(), "CTblMgr::FlushIfModified", false,
                     &CTblGeneric::FlushIfModified);
}

bool CTblMgr::Flush() {
    return CallTable(m_pTable.get(), "CTblMgr::Flush", false, &CTblGeneric::Flush);
}

bool CTblMgr::ForEachRowByParent(const std::function<bool(int32_t)>& fn) {
    // The callback runs inside CallTable's try block, so an exception from fn that leaves the
    // table becomes the unknown-error text and does not reach the caller.
    return CallTable(m_pTable.get(), "CTblMgr::ForEachRowByParent", false,
                     &CTblGeneric::ForEachRowByParent, fn);
}

void CTblMgr::DeferWrites() {
    // Without a table this does nothing and leaves no error text. It also runs outside CallTable,
    // so an exception would reach the caller.
    if (m_pTable) {
        m_pTable->DeferWrites();
    }
}

bool CTblMgr::SendDeferredWrites() {
    NoteChange();
    return CallTable(m_pTable.get(), "CTblMgr::SendDeferredWrites", false,
                     &CTblGeneric::SendDeferredWrites);
}

bool CTblMgr::TakeDeferredWriteFailure() {
    // Without a table there is no failure to take, and no error text is set.
    return m_pTable && m_pTable->TakeDeferredWriteFailure();
}

void CTblMgr::SetInsertWithGivenID(bool flag) {
    if (IsTableSet()) {
        m_pTable->SetInsertWithGivenID(flag);
    }
}

bool CTblMgr::GetInsertWithGivenID() {
    // False means either that the flag is off or that there is no table; only the second case sets
    // an error.
    return IsTableSet() && m_pTable->GetInsertWithGivenID();
}

void CTblMgr::SetProjectID(int32_t projectId) {
    m_nProjectId = projectId;
    // Testing the pointer instead of IsTableSet keeps a call without a table from raising an
    // error, which SetTableObject relies on when it is given null.
    if (m_pTable) {
        try {
            m_pTable->SetProjectID(projectId);
        } catch (...) {
            SetUnknownError("CTblMgr::SetProjectID");
        }
    }
}

int32_t CTblMgr::GetLastErrorCode() const {
    // The condition covers both tests: a pending manager error or a missing table gives 0,
    // otherwise the table's code is returned.
    return m_bError || !m_pTable ? 0 : m_pTable->GetLastErrorCode();
}

bool CTblMgr::IsTableOpen() {
    return IsTableSet() && m_pTable->IsOpen();
}

const char* CTblMgr::GetTableName(CNBString& target) const {
    if (m_pTable) {
        target.AssignString(m_pTable->GetTableName());
    } else {
        target.Assign(kInvalidTableName);
    }
    // The pointer refers to target's text, so it is good only while target lives unchanged.
    return target.GetText();
}

const char* CTblMgr::GetLastError(CNBString& target, bool* hasError) {
    target.Empty();
    // The manager's text wins, and the table's error is dropped with it so that it cannot surface
    // later as a second failure. A caller who wants the error code must fetch it before this call.
    if (m_bError) {
        target.AssignString(m_strError);
        m_strError.Empty();
        m_bError = false;
        if (m_pTable) {
            m_pTable->ClearLastError();
        }
    } else if (m_pTable) {
        target.AssignString(m_pTable->GetLastErrorText());
        m_pTable->ClearLastError();
    }
    if (hasError != nullptr) {
        *hasError = !target.IsEmpty();
    }
    return target.GetText();
}

void CTblMgr::SetError(const char* text) {
    // There is room for one error, so a later one replaces an unread earlier one.
    m_strError.Assign(text);
    m_bError = true;
}

void CTblMgr::SetUnknownError(const char* place) {
    CNBString text("An unknown error occurred in ");
    text.Append(place);
    SetError(text);
}

bool CTblMgr::SeekToFirstAfterRecordID(int32_t recordId) {
    // This seek has no found flag; its bool is all the caller learns.
    return CallTable(m_pTable.get(), "CTblMgr::SeekToFirstAfterRecordID", false,
                     &CTblGeneric::SeekToFirstAfterRecordID, recordId);
}
