/*
 * Checks and writes the version row of one table and looks up project ids in another, both through
 * the Qt cursor of the shared table base. The version check opens the table, moves to its first
 * row and compares the stored text, while the insert fills a fresh row buffer and expects one row
 * to be written. Exceptions stop at each method: they are logged and become false or 0, so callers
 * have only return values, error texts and the log to go by.
 */
#include "server/rdbms/qt_identity_tables.h"

#include <cstring>

#include "common/log_hook.h"
#include "server/rdbms/qt_db_connection.h"
#include "server/rdbms/qt_sql_cursor.h"

bool CQtDbTblOwnershipLock::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager,
                                               const char* expectedVersion, int32_t* status,
                                               CNBString* storedVersion) {
    try {
        if (!Initialize(manager)) {
            SetLastError(
                "Error opening database due to CQtDbTblOwnershipLock initialization error");
            return false;
        }
        if (!Top()) {
            CNBString text("The ");
            text.AppendString(m_strTableName);
            text.Append(" table is not valid.");
            SetLastError(text.GetText());
            return false;
        }
        CNBString stored;
        QtDbTextFromValue(
            GetCursor()->Value(QtColumnName<COwnershipLockDesc>(COwnershipLockDesc::DbVersion)),
            stored);
        // Trailing blanks go before the copy-out and the comparison, so a stored "7.0  " equals an
        // expected "7.0", and a column of blanks counts as empty.
        stored.TrimRight();
        // Filled before the comparison, so the caller learns the stored version after a mismatch
        // too.
        if (storedVersion != nullptr) {
            storedVersion->AssignString(stored);
        }
        // A null expected version is treated as empty, and then a stored version with any text is
        // a mismatch.
        const CNBString expected(expectedVersion != nullptr ? expectedVersion : "");
        // The length test runs first, so memcmp never reads past the shorter text: "7.0" and
        // "7.0.1" already differ as 3 against 5.
        const bool same = stored.GetLength() == expected.GetLength() &&
                          std::memcmp(stored.GetText(), expected.GetText(),
                                      static_cast<size_t>(stored.GetLength())) == 0;
        if (stored.GetLength() > 0 && !same) {
            CNBString text("Error opening database tables. Tables have a version of ");
            text.AppendString(stored);
            text.Append(" but the server was expecting a version of ");
            text.AppendString(expected);
            text.Append(".");
            SetLastError(text.GetText());
            // The status is written on this path alone. The other failures leave it untouched, so
            // a caller that wants to tell them apart must set it beforehand.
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
        PrepareForWrite();
        if (GetCursor() == nullptr) {
            return false;
        }
        QSqlRecord* buffer = GetCursor()->PrimeInsert();
        if (buffer == nullptr) {
            return false;
        }
        using D = COwnershipLockDesc;
        CNBString cut(version != nullptr ? version : "");
        // Cut to the column's declared width, so the value handed to the row buffer is never
        // longer than the column.
        cut.Truncate(D::kColumns[D::DbVersion].width);
        SetFieldValue(buffer, "IDRECORD", QtDbLongValue(1));
        SetFieldValue(buffer, QtColumnName<D>(D::DbVersion), QtDbText(cut.GetText()));
        return GetCursor()->Insert(true) == 1;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblOwnershipLock::InsertNewOwnerLockRecord");
        return false;
    }
}

int32_t CQtDbTblNBProjects::GetProjectIDByUUID(const char* projectUUID) {
    try {
        if (!ResetCursor() || GetCursor() == nullptr) {
            return 0;
        }
        // The UUID is bound, never spliced into the statement.
        GetCursor()->SetFilter({{QtColumnName<D>(D::NBProjUUID),
                                 QtDbText(projectUUID != nullptr ? projectUUID : "")}});
        // A failed select is taken as a lost connection: the table is marked broken, and the text
        // is added behind any earlier error text.
        if (!GetCursor()->Select(m_primaryIndex)) {
            SetConnectionBroken(true);
            const char* text =
                "A query for table NBPROJECTS failed because the RDBMS database connection was "
                "broken.";
            m_strLastError.Append(text);
            LogServerMessage(kLogSevereError, text);
            return 0;
        }
        // Stamped only after the select succeeded, so a broken connection does not look recently
        // used.
        if (CQtDbConnection* connection = GetQtDbConnection()) {
            connection->SetTimeStampNow();
        }
        // No match gives 0, the same answer as a failed query, so callers cannot tell the two
        // apart by the result.
        if (!GetCursor()->First()) {
            return 0;
        }
        return QtDbLongFromValue(GetCursor()->Value("PROJECTID"));
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblNBProjects::GetProjectIDByUUID");
        return 0;
    }
}
