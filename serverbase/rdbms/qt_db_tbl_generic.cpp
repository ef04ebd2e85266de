/*
 * Gives a table class record-level access to a database through a Qt SQL cursor: selecting and
 * walking rows, reading and writing fields, deleting, and handing out record ids. The table kind
 * decides which columns key a row, and selections and bulk deletes on tables of the project kind
 * are confined to the current project id. A table is first initialized with a connection manager
 * and then opened, which works out the next id. Later calls ask the manager for the connection
 * again, and since they share one cursor, a new selection replaces the previous one. Operations
 * run under Guard turn an exception into a log entry and a failed answer, while a selection or
 * bulk delete that cannot run marks the connection invalid.
 */
#include "serverbase/rdbms/qt_db_tbl_generic.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/codepage.h"
#include "common/db_record.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace {

// Atomic, so the hook can be swapped while another thread is loading it in SetConnectionBroken.
// Null means nobody is woken.
std::atomic<NBMaintWakeHook> g_maintWakeHook{nullptr};

// Runs op; an exception is logged under the place and answers failed.
template <class R, class Op>
R Guard(const char* place, R failed, Op&& op) {
    return CQtDbTblGeneric::GuardOperation("CQtDbTblGeneric", place, failed, std::forward<Op>(op));
}

}  // namespace

// Hands back the hook that was set before, so a caller can put it back later.
NBMaintWakeHook SetMaintenanceWakeHook(NBMaintWakeHook hook) {
    return g_maintWakeHook.exchange(hook);
}

// The step through uint32_t stops sign extension: -1 is bound as 4294967295 and not as
// 18446744073709551615.
QVariant QtDbLongValue(int32_t value) {
    return QVariant(static_cast<qulonglong>(static_cast<uint32_t>(value)));
}

// Undoes QtDbLongValue by keeping the low 32 bits, so 4294967295 comes back as -1. A NULL value
// converts to 0, which the caller cannot tell from a stored 0.
int32_t QtDbLongFromValue(const QVariant& value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value.toULongLong() & 0xFFFFFFFFu));
}

// Text is Windows-1252 in the program and UTF-8 on its way into Qt. A null pointer counts as empty
// text.
QString QtDbText(const char* text) {
    return QString::fromStdString(Cp1252ToUtf8(text != nullptr ? text : ""));
}

// The way back from QtDbText. The byte count is passed along, so the length does not depend on
// finding a terminator.
void QtDbTextFromValue(const QVariant& value, CNBString& target) {
    const std::string bytes = Utf8ToCp1252(value.toString().toStdString());
    target.AssignBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The next id starts at the top of the 32-bit range as a placeholder; InitializeNextAvailableRecID
// replaces it when the table is opened.
CQtDbTblGeneric::CQtDbTblGeneric(const char* tableName, int32_t tableKind)
    : m_nTableKind(tableKind), m_nNextId(0xFFFFFFFFu) {
    m_nBackEndKind = kBackEndRDBMS;
    m_strTableName.Assign(tableName);
}

// By now the derived part of the object is gone, so only this class's cleanup can run here. The
// qualified call says so openly.
CQtDbTblGeneric::~CQtDbTblGeneric() {
    CQtDbTblGeneric::Uninitialize();
}

// Rows of the project list are identified by the project id itself and have no separate record id
// in these queries.
const char* CQtDbTblGeneric::IdColumn() const {
    return m_nTableKind == kTableKindProjectList ? "PROJECTID" : "IDRECORD";
}

// Registers the table on each call instead of keeping a pointer, so a manager swapped in by
// CCallerConnection takes effect at once. The answer is null without a manager, without a
// connection, or when the connection belongs to another back end, so callers have to test it.
CQtDbConnection* CQtDbTblGeneric::GetQtDbConnection() {
    if (m_pConnectionMgr == nullptr) {
        return nullptr;
    }
    CDbConnection* connection = m_pConnectionMgr->RegisterTable(this);
    if (connection == nullptr || connection->GetBackEndKind() != kBackEndRDBMS) {
        return nullptr;
    }
    return dynamic_cast<CQtDbConnection*>(connection);
}

// Passing false clears the mark again. The hook is called for a broken connection even when no
// connection could be fetched to mark, and it runs on the calling thread.
void CQtDbTblGeneric::SetConnectionBroken(bool broken) {
    if (CQtDbConnection* connection = GetQtDbConnection()) {
        connection->SetInvalid(broken);
    }
    if (broken) {
        if (NBMaintWakeHook hook = g_maintWakeHook.load()) {
            hook(kMaintWakeValidateRDBMSConnections);
        }
    }
}

// The log flag decides only about the server log; the connection mark and the last error are set
// either way.
void CQtDbTblGeneric::HandleBrokenConnection(bool log) {
    SetConnectionBroken(true);
    CNBString text("A query for table ");
    text.AppendString(m_strTableName);
    text.Append(
        " failed because the RDBMS database connection was broken or the table is missing.");
    SetLastError(text.GetText());
    if (log) {
        LogServerMessage(kLogSevereError, text.GetText());
    }
}

// Stamps the connection with the time of its latest use. Callers do this once a statement has run,
// even if it found no rows.
void CQtDbTblGeneric::NoteStatementRan() {
    if (CQtDbConnection* connection = GetQtDbConnection()) {
        connection->SetTimeStampNow();
    }
}

// Adds to the last error instead of replacing it, so a caller sets its own message first and the
// database's wording follows.
void CQtDbTblGeneric::AppendCursorError() {
    if (m_pCursor != nullptr) {
        m_strLastError.Append(Utf8ToCp1252(m_pCursor->LastErrorText().toStdString()).c_str());
    }
}

void CQtDbTblGeneric::DeferWrites() {
    if (CQtDbConnection* connection = GetQtDbConnection()) {
        connection->DeferWrites();
    }
}

// Without a connection there is nothing to send, and that counts as success.
bool CQtDbTblGeneric::SendDeferredWrites() {
    CQtDbConnection* connection = GetQtDbConnection();
    return connection == nullptr || connection->SendDeferredWrites();
}

// The error goes into the cursor first because both LogDatabaseMessage and AppendCursorError read
// it from there. The failure flag stays set afterwards; nothing here clears it.
void CQtDbTblGeneric::ReportDeferredWriteFailure(const QSqlError& error, bool log) {
    if (m_pCursor != nullptr) {
        m_pCursor->SetLastError(error);
    }
    if (log) {
        LogDatabaseMessage();
    }
    AppendCursorError();
    m_bDeferredWriteFailed = true;
}

// Refuses a null manager and a second call. The manager stays set after a later failure, so
// another attempt needs Uninitialize first.
bool CQtDbTblGeneric::Initialize(CCurrentDBConnectionMgr* manager) {
    return Guard("Initialize", false, [&] {
        if (manager == nullptr || m_pConnectionMgr != nullptr) {
            return false;
        }
        // Has to be set before the connection is fetched, since GetQtDbConnection goes through
        // this pointer.
        m_pConnectionMgr = manager;
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr) {
            return false;
        }
        // Its cursors take the columns kept from here on.
        m_recordInfo = connection->TableRecord(TableName(), true);
        // A cursor without columns means the table could not be described, so a cursor that was
        // merely created is not enough.
        if (ResetCursor() && m_pCursor->ColumnCount() > 0) {
            m_bInitialized = true;
            return true;
        }
        m_bInitialized = false;
        CNBString text("Unable to initialize the database table ");
        text.AppendString(m_strTableName);
        text.Append(".  Check that the table exists and contains the necessary columns.");
        SetLastError(text.GetText());
        if (m_bLogFailures) {
            LogServerMessage(kLogError, text.GetText());
        }
        return false;
    });
}

// The manager pointer is needed for unregistering and is therefore cleared last. A second call
// finds no cursor and no manager and changes nothing, which lets the destructor call this
// unconditionally.
void CQtDbTblGeneric::Uninitialize() {
    CloseTable();
    ReleaseCursor();
    if (m_pConnectionMgr != nullptr) {
        m_pConnectionMgr->UnregisterTable(this);
    }
    m_pConnectionMgr = nullptr;
    m_bInitialized = false;
}

// Keeps the cursor object, the registration and the initialized state, so OpenTable can open the
// table again without another Initialize.
void CQtDbTblGeneric::CloseTable() {
    if (m_pCursor != nullptr) {
        m_pCursor->ClearColumns();
    }
    m_primaryIndex.clear();
    m_bOpen = false;
}

void CQtDbTblGeneric::ReleaseCursor() {
    m_pCursor.reset();
}

// Lets the table work on a caller's connection for the lifetime of this object, by putting a
// temporary manager in place of the table's own. A null connection leaves the table as it is. The
// table must outlive this object, which holds a reference to it.
CQtDbTblGeneric::CCallerConnection::CCallerConnection(CQtDbTblGeneric& table,
                                                      CDbConnection* connection)
    : m_table(table), m_pOwn(table.m_pConnectionMgr) {
    if (connection == nullptr) {
        return;
    }
    m_pCaller = std::make_unique<CCurrentDBConnectionMgr>();
    // The connection type follows from the Qt driver name; a connection that is not a Qt one is
    // entered as ODBC.
    auto* qt = dynamic_cast<CQtDbConnection*>(connection);
    m_pCaller->SetDBConnection(
        connection, qt != nullptr ? GetConnectionTypeForQtDriverName(qt->GetDriverName().GetText())
                                  : static_cast<int16_t>(kConnectionTypeODBC));
    m_table.m_pConnectionMgr = m_pCaller.get();
    // The existing cursor belongs to the table's own connection, so it is dropped and the next use
    // builds one on the caller's.
    m_table.ReleaseCursor();
}

// Acts only if the constructor swapped managers. The table gets its own manager back, and a cursor
// built meanwhile on the caller's connection is dropped so that it is not used with the other one.
CQtDbTblGeneric::CCallerConnection::~CCallerConnection() {
    if (m_pCaller != nullptr) {
        m_table.m_pConnectionMgr = m_pOwn;
        m_pCaller->UnregisterTable(&m_table);
        m_table.ReleaseCursor();
    }
}

// Builds a new cursor for the current connection, which discards the selection, the filter and the
// position. Without a connection it throws before releasing anything, so Guard logs the failure
// and the old cursor stays.
bool CQtDbTblGeneric::ResetCursor() {
    return Guard("ResetCursor", false, [&] {
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr) {
            throw std::runtime_error("no connection");
        }
        ReleaseCursor();
        const bool autopopulate = connection->GetOptions().m_nVendor != kVendorOracle;
        // The column description kept by Initialize is passed in here, so it has to be fetched
        // before the first cursor is built.
        m_pCursor = std::make_unique<CHVQSqlCursor>(m_strTableName.GetText(), connection,
                                                    autopopulate, m_recordInfo);
        m_pCursor->SetTrimmed(true);
        QStringList keys;
        // Project tables need both columns as key, because record ids are counted per project and
        // the same IDRECORD can occur in two projects. An unknown kind gets no key columns.
        switch (m_nTableKind) {
            case kTableKindGlobal:
            case kTableKindOptions:
                keys << "IDRECORD";
                break;
            case kTableKindProject:
                keys << "PROJECTID"
                     << "IDRECORD";
                m_pCursor->EditBuffer()->setValue("PROJECTID", QtDbLongValue(m_nProjectId));
                break;
            case kTableKindProjectList:
                keys << "PROJECTID";
                break;
            default:
                break;
        }
        const QSqlIndex index = m_pCursor->Index(keys);
        // An empty index is not taken over, so the previously kept one remains for the sorted
        // selections.
        if (index.count() > 0) {
            m_pCursor->SetPrimaryIndex(index);
            m_primaryIndex = index;
        }
        m_pCursor->SetForwardOnly(connection->GetOptions().m_bForwardOnly);
        return true;
    });
}

// Reuses the cursor where it can instead of building a new one. It falls back to ResetCursor when
// there is no cursor, when the cursor belongs to another connection, or when CloseTable has
// cleared its columns.
bool CQtDbTblGeneric::RestartCursor() {
    CQtDbConnection* connection = GetQtDbConnection();
    if (m_pCursor == nullptr || connection == nullptr || m_pCursor->Connection() != connection ||
        m_pCursor->ColumnCount() == 0) {
        return ResetCursor();
    }
    m_pCursor->Restart();
    // Restarting must leave the same state as ResetCursor, so the project id and the forward-only
    // setting are applied again; either may have changed since the cursor was built.
    if (m_nTableKind == kTableKindProject) {
        m_pCursor->EditBuffer()->setValue("PROJECTID", QtDbLongValue(m_nProjectId));
    }
    m_pCursor->SetForwardOnly(connection->GetOptions().m_bForwardOnly);
    return true;
}

// Assumes an insert until a lookup finds the row. The cursor can still be null afterwards if no
// connection was available.
void CQtDbTblGeneric::PrepareForWrite() {
    if (m_pCursor == nullptr) {
        ResetCursor();
    }
    m_bInsertMode = true;
}

// Does nothing but answer true on a table that is already open, and answers false on one that was
// not initialized. The argument is ignored.
bool CQtDbTblGeneric::OpenTable(bool) {
    if (m_bInitialized && !m_bOpen) {
        // A closed table's cursor forgot its columns: the next use builds a
        // new one.
        if (m_pCursor != nullptr && m_pCursor->ColumnCount() == 0) {
            ReleaseCursor();
        }
        // Ids are worked out before InitializeAfterOpen runs, so that step can already rely on
        // them. If either fails, the table stays closed.
        if (InitializeNextAvailableRecID() && InitializeAfterOpen()) {
            m_bOpen = true;
        }
    }
    return m_bOpen;
}

// The selections.

bool CQtDbTblGeneric::RunSelection(bool resetCursor, bool withSort, bool appendError) {
    // Callers that have set a filter pass false for resetCursor, because a new cursor would lose
    // it.
    if (resetCursor && !ResetCursor()) {
        return false;
    }
    if (m_pCursor == nullptr) {
        return false;
    }
    // There are two kinds of failure. If Select itself fails, the connection is treated as broken;
    // if it ran but left no active result, only the cursor's error is added and the connection
    // still gets its time stamp.
    const bool ran = withSort ? m_pCursor->Select(m_primaryIndex) : m_pCursor->Select();
    if (!ran) {
        HandleBrokenConnection();
        return false;
    }
    const bool active = m_pCursor->IsActive();
    if (!active && appendError) {
        AppendCursorError();
    }
    NoteStatementRan();
    return active;
}

// The rows come sorted by the primary index, project id and then record id. GetNextAvailableRecID
// depends on that order when it looks for a gap.
bool CQtDbTblGeneric::SelectAllRecordsForProject() {
    return Guard("SelectAllRecordsForProject", false, [&] {
        if (m_nTableKind != kTableKindProject || !ResetCursor()) {
            return false;
        }
        // The filter must follow the reset above, which would otherwise throw it away.
        m_pCursor->SetFilter({{"PROJECTID", QtDbLongValue(m_nProjectId)}});
        return RunSelection(false, true, true);
    });
}

// Rows arrive in no particular order, as no sort is asked for. In a project table the parent id
// alone would also match rows of other projects, hence the extra condition.
bool CQtDbTblGeneric::SelectAllRecordsByParentID(const char* column, int32_t id) {
    return Guard("SelectAllRecordsByParentID", false, [&] {
        if (column == nullptr || !ResetCursor()) {
            return false;
        }
        std::vector<CHVQSqlCursor::Condition> filter;
        if (m_nTableKind == kTableKindProject) {
            filter.push_back({"PROJECTID", QtDbLongValue(m_nProjectId)});
        }
        // Column names come from the table classes only.
        filter.push_back({QString::fromLatin1(column), QtDbLongValue(id)});
        m_pCursor->SetFilter(std::move(filter));
        return RunSelection(false, false, true);
    });
}

// True means the selection ran, not that a row exists; the caller finds that out by moving to the
// first row. An unknown table kind throws, which Guard turns into false.
bool CQtDbTblGeneric::SelectRecord(int32_t recordId) {
    return Guard("SelectRecord", false, [&] {
        if (!IsKnownKind()) {
            LogServerMessage(kLogSevereError,
                             "INVALID TABLETYPE ENCOUNTERED IN SELECTRECORDBYRECORDID");
            throw std::runtime_error("table kind");
        }
        if (!ResetCursor()) {
            return false;
        }
        std::vector<CHVQSqlCursor::Condition> filter;
        if (m_nTableKind == kTableKindProject) {
            filter.push_back({"PROJECTID", QtDbLongValue(m_nProjectId)});
        }
        filter.push_back({IdColumn(), QtDbLongValue(recordId)});
        m_pCursor->SetFilter(std::move(filter));
        return RunSelection(false, false, true);
    });
}

bool CQtDbTblGeneric::SortByColumn(const char* sortText) {
    return Guard("SortByColumn", false, [&] {
        if (sortText == nullptr || !ResetCursor()) {
            return false;
        }
        const QSqlIndex sort = m_pCursor->SortIndex(QString::fromLatin1(sortText));
        // An unknown column is a mistake in the request, so it sets the last error but does not
        // mark the connection as broken.
        if (sort.count() == 0) {
            CNBString text("Unable to sort table ");
            text.AppendString(m_strTableName);
            text.Append(" because it has no such column.");
            SetLastError(text.GetText());
            return false;
        }
        if (m_nTableKind == kTableKindProject) {
            m_pCursor->SetFilter({{"PROJECTID", QtDbLongValue(m_nProjectId)}});
        }
        if (!m_pCursor->Select(sort)) {
            HandleBrokenConnection();
            return false;
        }
        NoteStatementRan();
        return m_pCursor->IsActive();
    });
}

// The return value tells whether the query ran, and found tells whether there is a row. The caller
// may pass null for found; the cursor is then not moved to the first row.
bool CQtDbTblGeneric::SeekToFirstRecord(const char* column, int32_t id, bool* found) {
    return Guard("SeekToFirstRecord", false, [&] {
        if (found != nullptr) {
            *found = false;
        }
        const bool selected = SelectAllRecordsByParentID(column, id);
        if (selected && found != nullptr) {
            *found = m_pCursor->First();
        }
        return selected;
    });
}

// Continues the selection begun by SeekToFirstRecord, so a call in between that resets the cursor
// ends the walk. The end of the rows is reported as true with found set to false.
bool CQtDbTblGeneric::SeekToNextRecord(const char*, bool& found) {
    found = false;
    return Guard("SeekToNextRecord", false, [&] {
        if (m_pCursor == nullptr || !m_pCursor->IsActive()) {
            return false;
        }
        found = m_pCursor->Next();
        return true;
    });
}

// True with found false means the lookup worked and there is no such row, which WriteRecord and
// DbConversionModePrimeRecord tell apart from a failed query. The id -1 stands for no id and is
// refused without a query.
bool CQtDbTblGeneric::SeekByRecordID(int32_t recordId, bool& found) {
    found = false;
    return Guard("SeekByRecordID", false, [&] {
        if (recordId == -1) {
            return false;
        }
        const bool selected = SelectRecord(recordId);
        found = selected && m_pCursor->First();
        return selected;
    });
}

bool CQtDbTblGeneric::SelectForTopOrBottom(const char* place, const char* invalidKind,
                                           bool logBroken) {
    // The exception is meant for the Guard in Top or Bottom, so this must not be called outside
    // one.
    if (!IsKnownKind()) {
        LogServerMessage(kLogSevereError, invalidKind);
        throw std::runtime_error(place);
    }
    // Here logBroken has no effect: the project path goes through RunSelection, which does its own
    // reporting.
    if (m_nTableKind == kTableKindProject) {
        return SelectAllRecordsForProject();
    }
    if (m_pCursor == nullptr && !ResetCursor()) {
        return false;
    }
    // The whole table: a seek's filter left on the cursor would hide rows
    // from the walk and from the free-id search.
    m_pCursor->SetFilter({});
    if (!m_pCursor->Select(m_primaryIndex)) {
        HandleBrokenConnection(logBroken);
        return false;
    }
    NoteStatementRan();
    return m_pCursor->IsActive();
}

// False covers both an empty table and a failed query. A caller that needs the difference has to
// look at the connection, as GetNextAvailableRecID does.
bool CQtDbTblGeneric::Top() {
    return Guard("Top", false, [&] {
        return SelectForTopOrBottom("Top", "INVALID TABLETYPE ENCOUNTERED IN TOP",
                                    m_bLogFailures) &&
               m_pCursor->First();
    });
}

// Unlike Top, this succeeds on an empty selection, leaving no current row.
bool CQtDbTblGeneric::Bottom() {
    return Guard("Bottom", false, [&] {
        if (!SelectForTopOrBottom("Bottom", "INVALID TABLETYPE ENCOUNTERED IN BOTTOM", true)) {
            return false;
        }
        // An empty selection stands after its end.
        if (!m_pCursor->Next()) {
            return true;
        }
        return m_pCursor->Last();
    });
}

// Eof and Bof make the same test: whether the cursor stands on a row. Neither tells which end was
// passed, and on an empty selection both are true.
bool CQtDbTblGeneric::Eof() {
    return Guard("Eof", false, [&] { return m_pCursor == nullptr || !m_pCursor->IsValid(); });
}

bool CQtDbTblGeneric::Bof() {
    return Guard("Bof", false, [&] { return m_pCursor == nullptr || !m_pCursor->IsValid(); });
}

bool CQtDbTblGeneric::Skip(int32_t count) {
    return Guard("Skip", false, [&] {
        if (m_pCursor == nullptr || !m_pCursor->IsActive()) {
            return false;
        }
        return m_pCursor->Skip(count);
    });
}

// Answers -1 when there is no current row. The id is an unsigned value held in a signed type, so
// code that compares the order of ids casts it to uint32_t first.
int32_t CQtDbTblGeneric::GetRecordID() {
    return Guard("GetRecordID", int32_t{-1}, [&] {
        if (m_pCursor == nullptr || !m_pCursor->IsValid()) {
            return int32_t{-1};
        }
        return QtDbLongFromValue(m_pCursor->ValueAt(m_pCursor->StaticColumnIndex(IdColumn())));
    });
}

// Uses a query of its own, so the cursor keeps its selection and position. Zero stands for an
// empty table as well as for a failure.
int32_t CQtDbTblGeneric::RecordCount() {
    return Guard("RecordCount", int32_t{0}, [&] {
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr || connection->GetDatabase() == nullptr) {
            return int32_t{0};
        }
        QString statement = "SELECT COUNT(*) FROM " + TableName();
        // For the project list this counts the rows of the current project id, not the projects in
        // the list.
        const bool perProject =
            m_nTableKind == kTableKindProject || m_nTableKind == kTableKindProjectList;
        if (perProject) {
            statement += " WHERE ProjectID = ?";
        }
        QSqlQuery query(*connection->GetDatabase());
        query.setForwardOnly(connection->GetOptions().m_bForwardOnly);
        if (!query.prepare(statement)) {
            HandleBrokenConnection();
            return int32_t{0};
        }
        if (perProject) {
            query.addBindValue(QtDbLongValue(m_nProjectId));
        }
        if (!query.exec()) {
            HandleBrokenConnection();
            return int32_t{0};
        }
        NoteStatementRan();
        return query.next() ? static_cast<int32_t>(query.value(0).toLongLong()) : int32_t{0};
    });
}

// Deletes.

bool CQtDbTblGeneric::DeleteCurrentRecordFromDatabase(int32_t recordId) {
    return Guard("DeleteCurrentRecordFromDatabase", false, [&] {
        // The caller names the row it expects. If the cursor has moved to another row since,
        // nothing is deleted.
        if (m_pCursor == nullptr || recordId == -1 || GetRecordID() != recordId) {
            return false;
        }
        if (m_pCursor->PrimeDelete() == nullptr) {
            return false;
        }
        return m_pCursor->Del(false) == 1;
    });
}

// Looks the row up itself, so the selection the cursor held before is lost. A missing row gives
// false, as does a delete that did not affect exactly one row.
bool CQtDbTblGeneric::DeleteRecordFromDatabase(int32_t recordId) {
    return Guard("DeleteRecordFromDatabase", false, [&] {
        if (recordId == -1) {
            return false;
        }
        bool found = false;
        if (!SeekByRecordID(recordId, found) || !found) {
            return false;
        }
        if (m_pCursor->PrimeDelete() == nullptr) {
            return false;
        }
        return m_pCursor->Del(true) == 1;
    });
}

// Deletes with one statement, bypassing the cursor. The conditions depend on the kind and the
// column: a project table with project 7, column C and id 12 gives WHERE PROJECTID=? AND C=? with
// the values 7 and 12. Other kinds without a column get no WHERE at all, which empties the table.
bool CQtDbTblGeneric::RunBulkDelete(const char* place, const char* failure, const char* column,
                                    int32_t id) {
    return Guard(place, false, [&] {
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr || connection->GetDatabase() == nullptr) {
            throw std::runtime_error("no connection");
        }
        QStringList conditions;
        // The placeholders are filled by position, so each value must be added in the same order
        // as its condition.
        std::vector<QVariant> values;
        if (m_nTableKind == kTableKindProject) {
            conditions << "PROJECTID=?";
            values.push_back(QtDbLongValue(m_nProjectId));
        }
        if (column != nullptr) {
            conditions << QString::fromLatin1(column) + "=?";
            values.push_back(QtDbLongValue(id));
        }
        QString statement = "DELETE FROM " + TableName();
        if (!conditions.isEmpty()) {
            statement += " WHERE " + conditions.join(" AND ");
        }
        QSqlQuery query(*connection->GetDatabase());
        bool ran = query.prepare(statement);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        ran = ran && query.exec();
        if (!ran) {
            HandleBrokenConnection();
            return false;
        }
        NoteStatementRan();
        // A statement that ran but still carries an error is reported with the caller's wording,
        // without marking the connection as broken.
        if (query.lastError().type() != QSqlError::NoError) {
            CNBString text(failure);
            text.Append(Utf8ToCp1252(query.lastError().databaseText().toStdString()).c_str());
            SetLastError(text.GetText());
            LogServerMessage(kLogError, text.GetText());
            return false;
        }
        return true;
    });
}

// In a project table this removes the rows of the current project only; in the other kinds it
// removes the rows of the whole table.
bool CQtDbTblGeneric::DeleteAllRecords() {
    return RunBulkDelete("DeleteAllRecords", "Deleting all project records failed ", nullptr, 0);
}

bool CQtDbTblGeneric::DeleteAllRecordsForParentID(const char* column, int32_t id) {
    // RunBulkDelete reads a null column as no parent condition, so letting null through would
    // delete far more than one parent's rows.
    if (column == nullptr) {
        return false;
    }
    return RunBulkDelete("DeleteAllRecordsForParentID", "Deleting a record for a parent failed ",
                         column, id);
}

// Record ids.

bool CQtDbTblGeneric::InitializeNextAvailableRecID() {
    // Starts counting just above the highest stored id: a maximum of 41 makes 42 the next id.
    // Project tables take the maximum within the current project, so the result holds only for the
    // project id set at this time.
    return Guard("InitializeNextAvailableRecID", false, [&] {
        m_nNextId = 0;
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr || connection->GetDatabase() == nullptr) {
            return false;
        }
        QString statement;
        switch (m_nTableKind) {
            case kTableKindGlobal:
            case kTableKindOptions:
                statement = "SELECT MAX(IDRECORD) FROM " + TableName();
                break;
            case kTableKindProject:
                statement = "SELECT MAX(IDRECORD) FROM " + TableName() + " WHERE PROJECTID = ?";
                break;
            case kTableKindProjectList:
                statement = "SELECT MAX(ProjectID) FROM " + TableName();
                break;
            default:
                LogServerMessage(kLogSevereError,
                                 "INVALID TABLETYPE ENCOUNTERED IN INITIALIZENEXTAVAILABLERECID");
                throw std::runtime_error("table kind");
        }
        // UINT64_MAX means the highest taken id is unknown. Until the query has answered, no id
        // may count as free without a lookup.
        m_nAboveTakenIds = UINT64_MAX;
        m_nFreshId = -1;
        QSqlQuery query(*connection->GetDatabase());
        query.setForwardOnly(connection->GetOptions().m_bForwardOnly);
        bool ran = query.prepare(statement);
        if (m_nTableKind == kTableKindProject) {
            query.addBindValue(QtDbLongValue(m_nProjectId));
        }
        ran = ran && query.exec();
        // A failed query does not stop the table from opening. Counting begins at MinId(), and the
        // bound stays unknown, so IsKnownFreeId cannot vouch for ids nobody has checked.
        if (!ran) {
            m_nNextId = MinId();
            return true;
        }
        if (query.next()) {
            // NULL (no rows) counts as 0.
            m_nNextId = static_cast<uint64_t>(query.value(0).toULongLong()) + 1;
            m_nAboveTakenIds = m_nNextId;
        }
        if (m_nNextId < MinId()) {
            m_nNextId = MinId();
        } else if (m_nNextId > MaxId()) {
            // The highest id is already in use, so counting up is no longer possible and
            // GetNextAvailableRecID searches for gaps instead.
            m_bIdsWrapped = true;
            m_nNextId = MinId();
        }
        return true;
    });
}

// Works in two ways: it counts up as long as ids remain above the last one, and afterwards scans
// the table for a gap. Unlike most operations here it has no Guard around the whole, though Top
// and GetRecordID have their own.
bool CQtDbTblGeneric::GetNextAvailableRecID(int32_t& recordId, bool& reused) {
    reused = false;
    if (!m_bIdsWrapped) {
        if (m_nNextId > MaxId()) {
            m_bIdsWrapped = true;
        } else {
            recordId = static_cast<int32_t>(m_nNextId);
            // Must come before NoteIdTaken, which moves the bound past this id. With next id and
            // bound both 42, the fresh id becomes 42 and the bound 43, so IsKnownFreeId still
            // recognizes 42 for the coming insert.
            m_nFreshId = m_nNextId >= m_nAboveTakenIds ? m_nNextId : -1;
            NoteIdTaken(static_cast<uint32_t>(recordId));
            ++m_nNextId;
            return true;
        }
    }
    m_nFreshId = -1;
    // Search the ids in ascending order for the first gap.
    uint64_t candidate = MinId();
    recordId = static_cast<int32_t>(candidate);
    // Top also fails on an empty table. If the connection is still valid, that is taken as the
    // reason, and MinId() stands as the answer.
    if (!Top()) {
        CQtDbConnection* connection = GetQtDbConnection();
        return connection != nullptr && !connection->IsInvalid();
    }
    // Relies on ascending order. If MinId() is 1 and the rows hold 1, 2 and 4, the candidate moves
    // to 2 and then 3, and 3 < 4 makes 3 the answer. The ids are compared unsigned, so those above
    // 0x7FFFFFFF do not turn negative.
    while (m_pCursor->IsValid()) {
        const uint32_t rowId = static_cast<uint32_t>(GetRecordID());
        if (candidate < rowId) {
            recordId = static_cast<int32_t>(candidate);
            return true;
        }
        // Ids at or below the candidate are taken; step past them.
        if (candidate == rowId) {
            ++candidate;
        }
        m_pCursor->Next();
    }
    // The loop also ends when fetching a row fails. Without this check, an id beyond the rows read
    // so far could pass for a free one though it is taken.
    if (m_pCursor->LastError().type() != QSqlError::NoError) {
        SetLastError(Utf8ToCp1252(m_pCursor->LastErrorText().toStdString()).c_str());
        return false;
    }
    if (candidate > MaxId()) {
        SetLastError("the maximum number of records have been reached for this database table.");
        return false;
    }
    recordId = static_cast<int32_t>(candidate);
    NoteIdTaken(static_cast<uint32_t>(candidate));
    // No gap was found, so the ids from MinId() up to the candidate are now in use and the ones
    // above it are free. Counting up can resume there, which spares the next call the scan.
    if (candidate < MaxId()) {
        m_nNextId = candidate + 1;
        m_bIdsWrapped = false;
    }
    return true;
}

// Tells whether an insert can skip the lookup query. Ids at or above the bound are free, and so is
// the one just handed out. A fresh id of -1 matches nothing, because the id is compared as an
// unsigned value widened to 64 bits.
bool CQtDbTblGeneric::IsKnownFreeId(int32_t id) const {
    return m_bInsertWithGivenId && id != -1 &&
           (uint64_t{static_cast<uint32_t>(id)} >= m_nAboveTakenIds ||
            int64_t{static_cast<uint32_t>(id)} == m_nFreshId);
}

// The bound only rises: with a bound of 43, id 50 moves it to 51, while id 20 leaves it alone. An
// unknown bound stays unknown, since a single id says nothing about the others.
void CQtDbTblGeneric::NoteIdTaken(uint32_t id) {
    if (m_nAboveTakenIds != UINT64_MAX && uint64_t{id} >= m_nAboveTakenIds) {
        m_nAboveTakenIds = uint64_t{id} + 1;
    }
}

// Writes.

bool CQtDbTblGeneric::WriteRecord(CItemWithDBRecordId* record, int32_t& recordId, bool twoContexts,
                                  int32_t context1, int32_t context2) {
    // The caller sees -1 unless the write succeeded; the real id is assigned as the last step of
    // each branch.
    recordId = -1;
    return Guard("WriteRecordToDatabase", false, [&] {
        if (record == nullptr) {
            return false;
        }
        // A new record gets an id and is inserted; any other is looked up by its own id and then
        // written field by field.
        if (record->IsNew()) {
            int32_t newId = -1;
            bool reused = false;
            if (!GetNextAvailableRecID(newId, reused)) {
                SetLastError(" The next available record id could not be determined.");
                return false;
            }
            const bool inserted = twoContexts
                                      ? InsertRecordInDatabase(record, newId, context1, context2)
                                      : InsertRecordInDatabase(record, newId, context1);
            if (!inserted) {
                AppendCursorError();
                return false;
            }
            recordId = newId;
            return true;
        }
        bool found = false;
        const int32_t rowId = GetRowIdOf(record);
        if (IsKnownFreeId(rowId)) {
            // The state an empty selection would leave, without its query.
            if (!RestartCursor()) {
                SetLastError("Database seek operation failed");
                return false;
            }
        } else if (!SeekByRecordID(rowId, found)) {
            SetLastError("Database seek operation failed");
            return false;
        }
        // A missing row is an error unless records may be inserted with ids they already carry. In
        // that mode, writing goes on without a current row.
        if (!found && !m_bInsertWithGivenId) {
            SetLastError("Record not found in database");
            return false;
        }
        const bool written = twoContexts ? WriteEachField(record, context1, context2)
                                         : WriteEachField(record, context1);
        if (!written) {
            AppendCursorError();
            return false;
        }
        recordId = rowId;
        return true;
    });
}

int32_t CQtDbTblGeneric::GetRowIdOf(CItemWithDBRecordId* record) {
    return record->GetRecordID();
}

bool CQtDbTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                            int32_t context1, int32_t context2) {
    return WriteRecord(record, recordId, true, context1, context2);
}

// The 0 for the second context is a filler: with twoContexts false, WriteRecord does not pass it
// on.
bool CQtDbTblGeneric::WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                                            int32_t context) {
    return WriteRecord(record, recordId, false, context, 0);
}

bool CQtDbTblGeneric::ReadCurrentRecord(CItemWithDBRecordId* record) {
    return Guard("ReadCurrentRecord", false, [&] {
        if (ReadEachField(record)) {
            return true;
        }
        AppendCursorError();
        return false;
    });
}

// Prepares the cursor's buffer for writing a record under a given id: for an update if the row
// exists, otherwise for an insert. Afterwards m_bInsertMode tells which of the two it was, so the
// caller can run the matching statement. A null result means failure, with the reason in the last
// error.
QSqlRecord* CQtDbTblGeneric::DbConversionModePrimeRecord(int32_t oldId, int32_t newId,
                                                         int32_t& outId) {
    return Guard("DbConversionModePrimeRecord", static_cast<QSqlRecord*>(nullptr),
                 [&]() -> QSqlRecord* {
                     m_bInsertMode = true;
                     // The old id takes precedence, so a record keeps its number; the new one is
                     // used only when the old one is -1.
                     const int32_t id = oldId != -1 ? oldId : newId;
                     if (id == -1) {
                         SetLastError(
                             "While setting up the new database, both IDs were found to be "
                             "invalid.");
                         outId = -1;
                         return nullptr;
                     }
                     outId = id;
                     // A fresh cursor, as the seek would leave, without its query.
                     const bool knownFree = IsKnownFreeId(id);
                     m_nFreshId = -1;
                     bool found = false;
                     if (knownFree ? !RestartCursor() : !SeekByRecordID(id, found)) {
                         SetLastError(
                             "While setting up the new database, trying to seek to a record "
                             "failed.");
                         return nullptr;
                     }
                     if (found) {
                         m_bInsertMode = false;
                         return m_pCursor->PrimeUpdate();
                     }
                     // Keeps the counter ahead of ids brought in from outside: with a next id of
                     // 10, inserting id 25 moves it to 26, so 25 is not handed out again.
                     if (static_cast<uint32_t>(id) >= m_nNextId) {
                         m_nNextId = static_cast<uint64_t>(static_cast<uint32_t>(id)) + 1;
                     }
                     NoteIdTaken(static_cast<uint32_t>(id));
                     return m_pCursor->PrimeInsert();
                 });
}

// Values.

void CQtDbTblGeneric::FormatDateTimeForDb(const CHVBaseDateTime& value, QDateTime& target) {
    // From the parts: a text parsed back would cost a local-time lookup.
    CHVDateParts p;
    // A value that cannot be split becomes an invalid QDateTime, which ParseDateTimeFromDb turns
    // back into a cleared value.
    if (!value.SplitParts(p)) {
        target = QDateTime();
        return;
    }
    // The months in the parts count from 0 and QDate's from 1, so 10 becomes November. Marking the
    // time as UTC leaves the parts unshifted, with no daylight-saving gap to fall into.
    target = QDateTime(QDate(p.m_nYear, p.m_nMonth + 1, p.m_nDay),
                       QTime(p.m_nHour, p.m_nMinute, p.m_nSecond), Qt::UTC);
}

// Passes the parts on as text without converting the time zone: 5 March 2024, 07:08:09 becomes
// "2024030507:08:09".
void CQtDbTblGeneric::ParseDateTimeFromDb(const QDateTime& value, CHVBaseDateTime& target) {
    if (!value.isValid()) {
        target.Clear();
        return;
    }
    const QDate date = value.date();
    const QTime time = value.time();
    char text[32];
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d:%02d:%02d", date.year(), date.month(),
                  date.day(), time.hour(), time.minute(), time.second());
    target.SetFromStorageText(text, true);
}

// A null buffer is ignored, but an unknown column throws, so a caller without a Guard of its own
// has to expect the exception.
void CQtDbTblGeneric::SetFieldValue(QSqlRecord* buffer, const char* column, const QVariant& value) {
    if (buffer == nullptr || column == nullptr) {
        return;
    }
    const int at = buffer->indexOf(QString::fromLatin1(column));
    if (at < 0) {
        throw std::runtime_error("unknown column");
    }
    buffer->setValue(at, value);
    // Qt's generated flag marks a field for inclusion in the SQL built from the record; setting
    // the value alone does not state that.
    buffer->setGenerated(at, true);
}

// Null and empty text are stored as one space, so the column does not receive an empty string,
// which Oracle would keep as NULL. Code that compares stored text has to reckon with that space.
void CQtDbTblGeneric::SetStringFieldValue(QSqlRecord* buffer, const char* column,
                                          const char* text) {
    const bool empty = text == nullptr || *text == '\0';
    SetFieldValue(buffer, column, QtDbText(empty ? " " : text));
}

void CQtDbTblGeneric::LogOperationError(const char* className, const char* operation) {
    const std::string where = std::string(className) + "::" + operation;
    LogUnexpectedError(kLogError, where.c_str());
}

bool CQtDbTblGeneric::GetCurrentValue(const char* column, QVariant& value) const {
    if (m_pCursor == nullptr || !m_pCursor->IsValid()) {
        return false;
    }
    value = m_pCursor->Value(QString::fromLatin1(column));
    return true;
}

// The absent value stands for a missing row, not for a NULL column; a NULL goes through the
// conversion and comes out as 0.
int32_t CQtDbTblGeneric::GetCurrentLong(const char* column, int32_t absent) const {
    QVariant value;
    return GetCurrentValue(column, value) ? QtDbLongFromValue(value) : absent;
}

// Values beyond 16 bits are cut: 40000 comes back as -25536.
int16_t CQtDbTblGeneric::GetCurrentShort(const char* column, int16_t absent) const {
    QVariant value;
    return GetCurrentValue(column, value) ? static_cast<int16_t>(value.toInt()) : absent;
}

// Without a current row the target is left alone, so the answer is whatever text it held before.
// The returned pointer comes from the target, which must therefore outlive its use.
const char* CQtDbTblGeneric::GetCurrentText(const char* column, CNBString& target) const {
    QVariant value;
    if (GetCurrentValue(column, value)) {
        QtDbTextFromValue(value, target);
    }
    return target.GetText();
}

// Changes one column of the row the cursor stands on. There is no Guard, so an unknown column
// reaches the caller as an exception; anything but exactly one updated row counts as failure.
bool CQtDbTblGeneric::UpdateCurrentColumn(const char* column, const QVariant& value) {
    if (m_pCursor == nullptr || !m_pCursor->IsValid()) {
        return false;
    }
    QSqlRecord* buffer = m_pCursor->PrimeUpdate();
    if (buffer == nullptr) {
        return false;
    }
    SetFieldValue(buffer, column, value);
    return m_pCursor->Update(false) == 1;
}

void CQtDbTblGeneric::LogDatabaseMessage() {
    // Guard needs a result type, so the lambda returns a 0 that nobody reads.
    Guard("LogDatabaseMessage", 0, [&] {
        CNBString message;
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr) {
            message.Assign("Unable to get database connection for error lookup.");
        } else if (connection->GetDatabase() == nullptr) {
            message.Assign("Unable to get database internal connection.");
        } else {
            QString text = m_pCursor != nullptr ? m_pCursor->LastErrorText() : QString();
            // Strips trailing white space such as a driver's final line break. An error text made
            // up of blanks ends up empty and is treated as no message.
            while (!text.isEmpty() && text.back().isSpace()) {
                text.chop(1);
            }
            if (text.isEmpty()) {
                message.Assign("Database did not specify error message.");
                // This is the one branch that also changes the last error; the others only write
                // to the log.
                SetLastError("an unknown error was returned from the database.");
            } else {
                message.Assign(Utf8ToCp1252(text.toStdString()).c_str());
            }
        }
        CNBString entry("Table ");
        entry.AppendString(m_strTableName);
        entry.Append(" encountered error: ");
        entry.AppendString(message);
        LogServerMessage(kLogError, entry.GetText());
        return 0;
    });
}
