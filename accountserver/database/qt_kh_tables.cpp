/*
 * Carries out what whole-row reading and writing does not cover on the relational account tables:
 * changing or reading one column of the current row, searching sealed text, and writing log
 * entries that outlive a rollback. The single-column operations act on the row under the table's
 * cursor, so a caller seeks first. The searches unseal row after row and move that cursor. A log
 * entry may go through a second connection, which the log table keeps between calls.
 */
#include "accountserver/database/qt_kh_tables.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariant>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/secret_columns.h"

namespace nb_qt_kh_tables {

template <class D>
const char* Col(int32_t c) {
    return QtColumnName<D>(c);
}

bool OnValidRow(const CQtDbTblGeneric& table) {
    return table.GetCursor() != nullptr && table.GetCursor()->IsValid();
}

// An unset date becomes a null value that still has the QDateTime type, so the column is set to a
// NULL date and an earlier date does not stay.
QVariant DateTimeValue(const CHVBaseDateTime& when) {
    if (!when.IsSet()) {
        return QVariant(QMetaType::fromType<QDateTime>());
    }
    QDateTime value;
    CQtDbTblGeneric::FormatDateTimeForDb(when, value);
    return QVariant(value);
}

// The current row's sealed column, opened; false off a row.
bool CurrentUnsealed(const CQtDbTblGeneric& table, const char* tableName, const char* column,
                     int32_t strength, CNBString& clear) {
    // Emptied before the row check, because FindLoginAndPassword and GetOldUsername ignore the
    // result and must not see text left from another row.
    clear.Empty();
    if (!OnValidRow(table)) {
        return false;
    }
    CNBString stored;
    table.GetCurrentText(column, stored);
    OpenSealedColumn(stored.GetText(), strength, tableName, column, clear);
    return true;
}

}  // namespace nb_qt_kh_tables

using nb_qt_kh_tables::Col;

// KHUSER

void CQtDbTblKHUser::WriteColumns(CQtRowWriter<D>& writer, CHVUser& record) {
    Columns(writer, record);
    // Otherwise the row keeps the logout its own operation stored.
    if (GetInsertWithGivenID()) {
        // Only a write that brings its own record id, as a conversion does, takes the logout from
        // the record; a normal save must not overwrite what SetLastLogoutDateTime stored.
        CHVDateTime logout(record.GetLastLogout());
        writer.DateTime(D::dateLogout, logout);
    }
}

bool CQtDbTblKHUser::SetLastLogoutDateTime(const CHVBaseDateTime& when) {
    return GuardOperation(kClassName, "SetLastLogoutDateTime", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::dateLogout), nb_qt_kh_tables::DateTimeValue(when));
    });
}

bool CQtDbTblKHUser::SetLastModifyDateTime(const CHVBaseDateTime& when) {
    return GuardOperation(kClassName, "SetLastModifyDateTime", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::dateModify), nb_qt_kh_tables::DateTimeValue(when));
    });
}

bool CQtDbTblKHUser::SetIsUserDeleted(bool deleted) {
    return GuardOperation(kClassName, "SetIsUserDeleted", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::IsDeleted), QVariant(deleted ? 1 : 0));
    });
}

bool CQtDbTblKHUser::GetIsUserDeleted() {
    // Both fallbacks mean "not deleted", so off a row the answer is the same as for a live user;
    // check that the seek found the row first.
    return GuardOperation(kClassName, "GetIsUserDeleted", false,
                          [&] { return GetCurrentLong(Col<D>(D::IsDeleted), 0) != 0; });
}

// The columns hold sealed text, so the comparison is made here, one unsealed row at a time, and
// the cost grows with the table. On a match the cursor stays on the matching row.
bool CQtDbTblKHUser::FindLoginAndPassword(const char* loginName, const char* password) {
    if (!Top()) {
        return false;
    }
    while (!Eof()) {
        CNBString login;
        CNBString stored;
        nb_qt_kh_tables::CurrentUnsealed(*this, D::kTableName, Col<D>(D::LoginName),
                                         kKHLoginNameStrength, login);
        nb_qt_kh_tables::CurrentUnsealed(*this, D::kTableName, Col<D>(D::Password),
                                         kKHUserPasswordStrength, stored);
        if (login.Compare(loginName, true) == 0 && stored.Compare(password, true) == 0) {
            return true;
        }
        // A move that fails ends the search as not found, so the loop cannot stay on one row.
        if (!Skip(1)) {
            break;
        }
    }
    return false;
}

// OLDUSERNAME

bool CQtDbTblKHOldUsername::FindOldUsername(const char* name, int32_t& recordId) {
    // Reset before the first move, so that a failed search never leaves the id of an earlier one.
    recordId = -1;
    if (!Top()) {
        return false;
    }
    while (!Eof()) {
        CNBString stored;
        // The result is tested before the compare: off a row the text is empty and would equal an
        // empty name.
        if (nb_qt_kh_tables::CurrentUnsealed(*this, CKHOldUsernameDesc::kTableName,
                                             Col<CKHOldUsernameDesc>(CKHOldUsernameDesc::Username),
                                             kKHLoginNameStrength, stored) &&
            stored.Compare(name, true) == 0) {
            recordId = GetRecordID();
            return true;
        }
        if (!Skip(1)) {
            break;
        }
    }
    return false;
}

const char* CQtDbTblKHOldUsername::GetOldUsername(CNBString& target) {
    target.Empty();
    return GuardOperation(kClassName, "GetOldUsername", target.GetText(), [&] {
        nb_qt_kh_tables::CurrentUnsealed(*this, CKHOldUsernameDesc::kTableName,
                                         Col<CKHOldUsernameDesc>(CKHOldUsernameDesc::Username),
                                         kKHLoginNameStrength, target);
        return target.GetText();
    });
}

// MSGLOG

void CQtDbTblKHMessageLog::WriteColumns(CQtRowWriter<D>& writer, CKHLogMessage& record) {
    Columns(writer, record);
    // Signed, so -5 is stored as -5, unlike the ids of these tables, where -1 is stored as
    // 4294967295.
    writer.Value(D::ErrorNum, QVariant(static_cast<qlonglong>(record.GetErrorNumber())));
    CNBString user(record.GetUserName());
    user.Truncate(kUserNameWidth);
    writer.Text(D::UserName, user);
}

CHVBaseDateTime& CQtDbTblKHMessageLog::GetLogDateTime(CHVBaseDateTime& target) {
    GuardOperation(kClassName, "GetLogDateTime", false, [&] {
        QVariant value;
        // Off a row the target keeps its value; a NULL column instead reaches the parser as an
        // invalid QDateTime.
        if (!GetCurrentValue(Col<D>(D::LogDate), value)) {
            return false;
        }
        ParseDateTimeFromDb(value.isNull() ? QDateTime() : value.toDateTime(), target);
        return true;
    });
    return target;
}

int16_t CQtDbTblKHMessageLog::GetLevel() {
    return GuardOperation(kClassName, "GetLevel", int16_t{0},
                          [&] { return GetCurrentShort(Col<D>(D::LogLevel), 0); });
}

void CQtDbTblKHMessageLog::ClearLog() {
    GuardOperation(kClassName, "ClearLog", false, [&] { return DeleteAllRecords(); });
}

CQtDbTblKHMessageLog::~CQtDbTblKHMessageLog() = default;

void CQtDbTblKHMessageLog::SetLogConnectionFactory(LogConnectionFactory factory) {
    m_logConnectionFactory = std::move(factory);
    // The connection made by the former factory goes with it, so the next entry that needs one
    // asks the new factory.
    m_pLogConnection.reset();
}

// A null result from the factory is not remembered: the next call asks again.
CDbConnection* CQtDbTblKHMessageLog::LogConnection() {
    if (!m_pLogConnection && m_logConnectionFactory) {
        m_pLogConnection = m_logConnectionFactory();
    }
    return m_pLogConnection.get();
}

bool CQtDbTblKHMessageLog::AddLogMessage(int32_t* recordId, int16_t level, const char* text,
                                         int32_t errorNumber, const char* userName,
                                         const CHVBaseDateTime* when, CDbConnection* connection) {
    CCurrentDBConnectionMgr* const own = m_pConnectionMgr;
    // The order of the tests matters: LogConnection may open a connection, so it is reached only
    // when the caller gave none and a transaction is open. If it yields null, the entry is written
    // inside that transaction.
    const bool pooled = connection == nullptr && own != nullptr && own->IsTransactionOpen() &&
                        LogConnection() != nullptr;
    if (pooled) {
        connection = m_pLogConnection.get();
    }
    int32_t newId = -1;
    bool written = false;
    try {
        CKHLogMessage entry;
        entry.Fill(level, text, errorNumber, userName, when);
        // Ends with the try block, by exception too, so the table is back on its own connection
        // before the pooled one is dropped below.
        const CCallerConnection caller(*this, connection);
        written = GetQtDbConnection() != nullptr && WriteRecordToDatabase(&entry, newId, 0);
    } catch (...) {
        written = false;
    }
    if (pooled && !written) {
        // Opened afresh for the next entry.
        m_pLogConnection.reset();
    }
    if (recordId != nullptr) {
        *recordId = written ? newId : -1;
    }
    return written;
}

// KHLDAPSERVER

bool CQtDbTblKHLDAPServer::HasSecureColumn() const {
    return m_recordInfo.contains(QString::fromLatin1(Col<D>(D::kOptionalColumn)));
}

void CQtDbTblKHLDAPServer::WriteColumns(CQtRowWriter<D>& writer, CHVLDAPServer& record) {
    Columns(writer, record);
    // Naming a column the table lacks would fail the whole statement. Columns handles this one
    // only when reading, so it is written here or not at all.
    if (HasSecureColumn()) {
        bool secure = record.IsSecure();
        writer.Byte(D::kOptionalColumn, secure);
    }
}
