/*
 * Keeps the one-row lock tables of a relational database and looks up projects by UUID, on top of
 * the generic table class. Both lock tables share two helpers: InsertLockRow writes the row with
 * id 1, and ReadLockRow initialises the table, moves to that row and returns one column as text.
 * The version lock compares this text with the expected version and writes nothing. The server
 * lock compares it with the caller's UUID, checks the reference id and then rewrites the row.
 * Public methods catch exceptions and answer false or 0, so callers look at the last error or the
 * log for the reason.
 */
#include "serverbase/rdbms/qt_identity_tables.h"

#include <cstring>

#include "common/codepage.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_sql_cursor.h"

namespace {

using SD = CServerIDDesc;

bool SameText(const CNBString& a, const char* b) {
    const CNBString other(b != nullptr ? b : "");
    return a.GetLength() == other.GetLength() &&
           std::memcmp(a.GetText(), other.GetText(), static_cast<size_t>(a.GetLength())) == 0;
}

// Appends the one row of a lock table: id 1 and the columns fill sets.
template <class Fill>
bool InsertLockRow(CQtDbTblGeneric& table, Fill&& fill) {
    table.PrepareForWrite();
    if (table.GetCursor() == nullptr) {
        return false;
    }
    QSqlRecord* buffer = table.GetCursor()->PrimeInsert();
    if (buffer == nullptr) {
        return false;
    }
    CQtDbTblGeneric::SetFieldValue(buffer, "IDRECORD", QtDbLongValue(1));
    // The callback writes into the same record that the insert then sends, so it must set its
    // columns here and not keep the pointer.
    fill(buffer);
    // The insert answers with a row count; anything but exactly one row is a failure.
    return table.GetCursor()->Insert(true) == 1;
}

// Initialises a lock table on the manager and reads the column of its one
// row, trailing blanks removed; false with the reason as its last error.
bool ReadLockRow(CQtDbTblGeneric& table, CCurrentDBConnectionMgr* manager, const char* className,
                 const char* column, CNBString& value) {
    if (!table.Initialize(manager)) {
        CNBString text("Error opening database due to ");
        text.Append(className);
        text.Append(" initialization error");
        table.SetLastError(text.GetText());
        return false;
    }
    // Top fails when the table has no row, so a database whose lock row was never inserted ends
    // here and not with an empty value.
    if (!table.Top()) {
        CNBString text("The ");
        text.AppendString(table.GetTableName());
        text.Append(" table is not valid.");
        table.SetLastError(text.GetText());
        return false;
    }
    QtDbTextFromValue(table.GetCursor()->Value(column), value);
    // A column that holds just blanks becomes empty here, and both locks read an empty text as "no
    // version" or "no holder".
    value.TrimRight();
    return true;
}

QVariant NowForDb() {
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    QDateTime value;
    CQtDbTblGeneric::FormatDateTimeForDb(now, value);
    return QVariant(value);
}

}  // namespace

bool CQtDbTblOwnershipLock::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager,
                                               const char* expectedVersion, int32_t* status,
                                               CNBString* storedVersion) {
    try {
        CNBString stored;
        if (!ReadLockRow(*this, manager, "CQtDbTblOwnershipLock",
                         QtColumnName<COwnershipLockDesc>(COwnershipLockDesc::DbVersion), stored)) {
            return false;
        }
        // Handed out before the comparison, so on a mismatch the caller still learns which version
        // the tables have.
        if (storedVersion != nullptr) {
            storedVersion->AssignString(stored);
        }
        const CNBString expected(expectedVersion != nullptr ? expectedVersion : "");
        // With "6.0" stored and "7.0" expected the lock is refused; with an empty stored version
        // the test is skipped and the lock is granted.
        if (stored.GetLength() > 0 && !SameText(stored, expected.GetText())) {
            CNBString text("Error opening database tables. Tables have a version of ");
            text.AppendString(stored);
            text.Append(" but the server was expecting a version of ");
            text.AppendString(expected);
            text.Append(".");
            SetLastError(text.GetText());
            // A mismatch is the one case that sets status. A failed read or an exception leaves
            // the caller's value as it was, so the caller should initialise it.
            if (status != nullptr) {
                *status = kLockStatusVersionMismatch;
            }
            return false;
        }
        return true;
    } catch (...) {
        SetLastError("An unknown error occurred in CQtDbTblOwnershipLock::ObtainDatabaseLock");
        LogUnexpectedError(kLogError, "CQtDbTblOwnershipLock::ObtainDatabaseLock");
        return false;
    }
}

bool CQtDbTblOwnershipLock::InsertNewOwnerLockRecord(const char* version) {
    try {
        using D = COwnershipLockDesc;
        CNBString cut(version != nullptr ? version : "");
        // Cut to the column's width so the insert fits. ObtainDatabaseLock compares with the full
        // expected version, so a version has to fit the column to match later.
        cut.Truncate(D::kColumns[D::DbVersion].width);
        return InsertLockRow(*this, [&](QSqlRecord* buffer) {
            SetFieldValue(buffer, QtColumnName<D>(D::DbVersion), QtDbText(cut.GetText()));
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblOwnershipLock::InsertNewOwnerLockRecord");
        return false;
    }
}

// The answer 0 covers a missing row, a failed query and an exception alike. A failed query can be
// told apart by the broken mark on the connection and the text added to the last error.
int32_t CQtDbTblNBProjects::GetProjectIDByUUID(const char* projectUUID) {
    try {
        if (!ResetCursor() || GetCursor() == nullptr) {
            return 0;
        }
        // The UUID is bound, never spliced into the statement.
        GetCursor()->SetFilter({{QtColumnName<D>(D::NBProjUUID),
                                 QtDbText(projectUUID != nullptr ? projectUUID : "")}});
        if (!GetCursor()->Select(m_primaryIndex)) {
            SetConnectionBroken(true);
            const char* text =
                "A query for table NBPROJECTS failed because the RDBMS database connection was "
                "broken.";
            // Appended, so an error text that was already there stays in front of this one.
            m_strLastError.Append(text);
            LogServerMessage(kLogSevereError, text);
            return 0;
        }
        // The connection's time stamp is renewed only after a statement got through, whether or
        // not it found a row.
        if (CQtDbConnection* connection = GetQtDbConnection()) {
            connection->SetTimeStampNow();
        }
        if (!GetCursor()->First()) {
            return 0;
        }
        return QtDbLongFromValue(GetCursor()->Value("PROJECTID"));
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblNBProjects::GetProjectIDByUUID");
        return 0;
    }
}

// SERVERID

template <class Op>
bool CQtDbTblServerID::GuardLock(Op&& op) {
    // Both overloads of ObtainDatabaseLock run through here, which is why one fixed operation name
    // serves for the error text and the log.
    try {
        return op();
    } catch (...) {
        SetLastError("An unknown error occurred in CQtDbTblServerID::ObtainDatabaseLock");
        LogUnexpectedError(kLogError, "CQtDbTblServerID::ObtainDatabaseLock");
        return false;
    }
}

bool CQtDbTblServerID::ReadHolder(CCurrentDBConnectionMgr* manager, CNBString& storedUUID) {
    return ReadLockRow(*this, manager, "CQtDbTblServerID", QtColumnName<SD>(SD::ServUUID),
                       storedUUID);
}

bool CQtDbTblServerID::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                                          int32_t referenceId, int32_t* status) {
    // Sets the error text and the optional status in one step and returns false, so each refusal
    // can be a single return statement.
    const auto fail = [&](const char* text, int32_t code) {
        SetLastError(text);
        if (status != nullptr) {
            *status = code;
        }
        return false;
    };
    return GuardLock([&] {
        CNBString stored;
        if (!ReadHolder(manager, stored)) {
            return false;
        }
        if (stored.GetLength() > 0) {
            if (!SameText(stored, serverUUID)) {
                return fail(
                    "Unable to obtain an exclusive lock on database due to mismatched UUID.",
                    kLockStatusOtherServer);
            }
            // Reached only when the caller's own UUID is stored. If the row holds reference id 4,
            // the caller must present 4, and the claim below then stores 5, so presenting 4 a
            // second time is refused. With an empty holder neither check runs and any reference id
            // is taken.
            if (GetCurrentLong(QtColumnName<SD>(SD::RefID), 0) != referenceId) {
                return fail(
                    "Unable to obtain an exclusive lock on database because the server reference "
                    "ID didn't match.",
                    kLockStatusReferenceMismatch);
            }
        }
        // The update works on the row that ReadHolder moved to, so it must follow a successful
        // read on the same cursor.
        QSqlRecord* buffer = GetCursor()->PrimeUpdate();
        bool written = false;
        if (buffer != nullptr) {
            CNBString uuid(serverUUID != nullptr ? serverUUID : "");
            uuid.Truncate(SD::kColumns[SD::ServUUID].width);
            SetFieldValue(buffer, "IDRECORD", QtDbLongValue(1));
            SetFieldValue(buffer, QtColumnName<SD>(SD::ServUUID), QtDbText(uuid.GetText()));
            SetFieldValue(buffer, QtColumnName<SD>(SD::RefID), QtDbLongValue(referenceId + 1));
            SetFieldValue(buffer, QtColumnName<SD>(SD::ServStart), NowForDb());
            written = GetCursor()->Update(true) == 1;
            if (!written) {
                LogDatabaseMessage();
            }
        }
        // Covers both a missing edit buffer and an update that did not change exactly one row.
        if (!written) {
            return fail(
                "Unable to obtain an exclusive lock on database because an error was encountered "
                "writing the server id.",
                kLockStatusWriteFailed);
        }
        return true;
    });
}

bool CQtDbTblServerID::InsertNewOwnerLockRecord() {
    try {
        // An empty UUID means no holder, so the first server to claim the row passes without a
        // UUID or reference check.
        return InsertLockRow(*this, [&](QSqlRecord* buffer) {
            SetFieldValue(buffer, QtColumnName<SD>(SD::ServUUID), QtDbText(""));
            SetFieldValue(buffer, QtColumnName<SD>(SD::RefID), QtDbLongValue(0));
            SetFieldValue(buffer, QtColumnName<SD>(SD::ServStart), NowForDb());
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblServerID::InsertNewOwnerLockRecord");
        return false;
    }
}

bool CQtDbTblServerID::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                                          bool& inUse) {
    return GuardLock([&] {
        CNBString stored;
        if (!ReadHolder(manager, stored)) {
            return false;
        }
        // Set only after a successful read; when the method answers false, inUse keeps the
        // caller's value. The caller's own UUID in the row does not count as in use.
        inUse = stored.GetLength() > 0 && !SameText(stored, serverUUID);
        return true;
    });
}

bool CQtDbTblServerID::ClearServerUUID() {
    try {
        PrepareForWrite();
        // The table must already be initialised, since this method does not do it. A null cursor,
        // an empty table and a refused edit buffer all end in the same error.
        QSqlRecord* buffer = GetCursor() != nullptr && Top() ? GetCursor()->PrimeUpdate() : nullptr;
        if (buffer == nullptr) {
            SetLastError("There was an error in fetching the record for changes.");
            return false;
        }
        // Empty, not the one-blank form: an empty holder is what frees it.
        SetFieldValue(buffer, QtColumnName<SD>(SD::ServUUID), QtDbText(""));
        if (GetCursor()->Update(true) != 1) {
            CNBString text(
                "The following error was encountered while updating the server id table: ");
            // Qt's text is turned into UTF-8 and then into code page 1252 before it joins the
            // error text.
            text.Append(Utf8ToCp1252(GetCursor()->LastErrorText().toStdString()).c_str());
            SetLastError(text.GetText());
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblServerID::ClearServerUUID");
        return false;
    }
}
