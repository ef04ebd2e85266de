/*
 * Implements the server database tables as reads and updates of single columns on the current row,
 * plus the log's writing and deleting. Most operations run inside GuardOperation, which is handed
 * the class and operation name for its reports and a fallback answer. The column setters need a
 * row sought beforehand and leave it to the caller to do so. Log writes and deletes open a
 * transaction only when none is open; otherwise they join the open one and leave its end to
 * whoever started it.
 */
#include "serverbase/rdbms/qt_server_tables.h"

#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <stdexcept>

#include "common/codepage.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace {

// The descriptor has to be named at each call, because a plain column number does not tell which
// table it belongs to.
template <class D>
const char* Col(int32_t c) {
    return QtColumnName<D>(c);
}

// The current row's flag column; false off a row.
bool CurrentFlag(const CQtDbTblGeneric& table, const char* column) {
    // Any nonzero number counts as set; the default 0 is what makes a missing row read as false.
    return table.GetCurrentLong(column, 0) != 0;
}

}  // namespace

// NBDBS

void CQtDbTblNBDatabase::WriteColumns(CQtRowWriter<D>& writer, CNBDbProject& record) {
    // The shared columns go first so that the NULL replaces the connection number they wrote. A
    // project of type 1 carrying connection 9 ends up with NULL, not 9.
    Columns(writer, record);
    if (record.m_nProjectType != CNBDbProject::kRDBMSProject) {
        writer.NullLong(D::RDBMSConn);
    }
}

bool CQtDbTblNBDatabase::SetListOrder(int32_t order) {
    return GuardOperation(kClassName, "SetListOrder", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::ListOrder), QVariant(static_cast<int>(order)));
    });
}

int16_t CQtDbTblNBDatabase::GetListOrder() {
    return GuardOperation(kClassName, "GetListOrder", int16_t{0},
                          [&] { return GetCurrentShort(Col<D>(D::ListOrder), 0); });
}

bool CQtDbTblNBDatabase::GetCompactOnce() {
    return GuardOperation(kClassName, "GetCompactOnce", false,
                          [&] { return CurrentFlag(*this, Col<D>(D::CompOnce)); });
}

bool CQtDbTblNBDatabase::SetCompactOnce(bool flag) {
    return GuardOperation(kClassName, "SetCompactOnce", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::CompOnce), QVariant(flag ? 1 : 0));
    });
}

const char* CQtDbTblNBDatabase::GetStrProjectName(CNBString& target) {
    // Emptied before the guard is called, because the guard's fallback is this same text: off a
    // row the caller gets an empty string, not what target held before.
    target.Empty();
    return GuardOperation(kClassName, "GetStrProjectName", target.GetText(),
                          [&] { return GetCurrentText(Col<D>(D::NBProjName), target); });
}

const char* CQtDbTblNBDatabase::GetDbPath(CNBString& target) {
    target.Empty();
    return GuardOperation(kClassName, "GetDbPath", target.GetText(), [&] {
        GetCurrentText(Col<D>(D::DbPath), target);
        // Trailing dots and spaces are cut, so a path ending in "Alpha.. " answers "Alpha". The
        // text is fetched again after the trim so that the answer is the shortened path.
        target.TrimRightChars(". ");
        return target.GetText();
    });
}

int16_t CQtDbTblNBDatabase::GetProjectType() {
    return GuardOperation(kClassName, "GetProjectType", int16_t{0},
                          [&] { return GetCurrentShort(Col<D>(D::ProjType), 0); });
}

// A stored NULL answers 0 just as a missing row does, so 0 has to be read as "no connection".
int32_t CQtDbTblNBDatabase::GetRDMSConnectionID() {
    return GuardOperation(kClassName, "GetRDMSConnectionID", int32_t{0},
                          [&] { return GetCurrentLong(Col<D>(D::RDBMSConn), 0); });
}

const char* CQtDbTblNBDatabase::GetProjectUUID(CNBString& target) {
    target.Empty();
    return GuardOperation(kClassName, "GetProjectUUID", target.GetText(),
                          [&] { return GetCurrentText(Col<D>(D::NBProjUUID), target); });
}

// MSGLOG

bool CQtDbTblMessageLog::ReadCurrentLogMessageRecord(CNBLogMessage* record) {
    if (record == nullptr) {
        return false;
    }
    const bool read = ReadEachField(record);
    if (!read) {
        // A record used before may still carry another row's id. After a failed read it takes the
        // table's current id instead, so an old 7 becomes -1 off a row.
        record->SetRecordID(GetRecordID());
    }
    return read;
}

int16_t CQtDbTblMessageLog::GetLogLevel() {
    return GuardOperation(kClassName, "GetLogLevel", int16_t{0},
                          [&] { return GetCurrentShort(Col<D>(D::LogLevel), 0); });
}

bool CQtDbTblMessageLog::GetLogDate(CHVBaseDateTime& target) {
    return GuardOperation(kClassName, "GetLogDate", false, [&] {
        QVariant value;
        if (!GetCurrentValue(Col<D>(D::LogDate), value)) {
            return false;
        }
        // True means that the column was read, not that it held a date: a NULL is passed on as an
        // invalid QDateTime and still answers true.
        ParseDateTimeFromDb(value.isNull() ? QDateTime() : value.toDateTime(), target);
        return true;
    });
}

bool CQtDbTblMessageLog::AddLogMessage(int32_t& recordId, int32_t kind, const char* text,
                                       int32_t errorNumber, const char* databaseName,
                                       const char* userName, const CHVBaseDateTime* when,
                                       CDbConnection* connection) {
    try {
        CNBLogMessage entry;
        FillLogEntry(entry, kind, text, errorNumber, databaseName, userName, when);
        // A date object that was never set counts as no date, the same as a null pointer.
        const bool stamped = when != nullptr && when->IsSet();
        // A connection of the caller's own: the entry is written there.
        const CCallerConnection caller(*this, connection);
        bool written = false;
        // Fetched only after the caller's connection is in place, so that the transaction and the
        // write both run there. That guard object lives to the end of the try block and so covers
        // the commit too.
        CCurrentDBConnectionMgr* manager = m_pConnectionMgr;
        if (manager != nullptr && GetQtDbConnection() != nullptr) {
            // Without a date the entry is a transaction of its own, unless it
            // joins one already open.
            const bool ownTransaction = !stamped && !manager->IsTransactionOpen();
            if (!ownTransaction || manager->StartTransaction()) {
                written = WriteRecordToDatabase(&entry, recordId, 0);
                if (ownTransaction) {
                    // The comma expression drops the rollback's own result and yields false; a
                    // failed commit also turns a successful write into false.
                    written = written ? manager->CommitTransaction()
                                      : (manager->RollbackTransaction(), false);
                }
            }
        }
        if (!written) {
            // The write may already have assigned an id when the commit fails, so the id is reset
            // rather than left naming a row that was not kept.
            recordId = -1;
        }
        return written;
    } catch (...) {
        return false;
    }
}

// Common body of both clears: a null date empties the whole table, otherwise rows dated exactly at
// the limit go as well.
bool CQtDbTblMessageLog::RunDelete(const char* operation, const CHVBaseDateTime* upTo) {
    return GuardOperation(kClassName, operation, false, [&] {
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr || connection->GetDatabase() == nullptr) {
            throw std::runtime_error("no connection");
        }
        const bool ownTransaction = !m_pConnectionMgr->IsTransactionOpen();
        if (ownTransaction && !m_pConnectionMgr->StartTransaction()) {
            return false;
        }
        QSqlQuery query(*connection->GetDatabase());
        bool ran = false;
        if (upTo == nullptr) {
            ran = query.exec("DELETE FROM MSGLOG");
        } else {
            QDateTime cutoff;
            FormatDateTimeForDb(*upTo, cutoff);
            ran = query.prepare("DELETE FROM MSGLOG WHERE LOGDATE <= ?");
            query.addBindValue(cutoff);
            // Execution is skipped when the prepare failed, so the error text read below is that
            // of the prepare.
            ran = ran && query.exec();
        }
        if (!ran) {
            SetConnectionBroken(true);
            // Qt hands the driver's message over as UTF-8, while the table keeps its error text in
            // code page 1252.
            SetLastError(Utf8ToCp1252(query.lastError().text().toStdString()).c_str());
            LogServerMessage(kLogError, GetLastErrorText().GetText());
            if (ownTransaction) {
                m_pConnectionMgr->RollbackTransaction();
            } else {
                // The open transaction belongs to an outer operation, so it is not rolled back
                // here but marked, leaving the rollback to its owner.
                m_pConnectionMgr->SetChildRolledBack();
            }
            return false;
        }
        // The cursor may rest on a row that has just been deleted, so it is given up before
        // anything reads through it.
        ReleaseCursor();
        connection->SetTimeStampNow();
        // In a joined transaction true means only that the delete ran; the rows are gone for good
        // once the owner commits.
        return !ownTransaction || m_pConnectionMgr->CommitTransaction();
    });
}

bool CQtDbTblMessageLog::ClearLog() {
    return RunDelete("ClearLog", nullptr);
}

bool CQtDbTblMessageLog::ClearLogByDate(const CHVBaseDateTime& when) {
    return RunDelete("ClearLogByDate", &when);
}

// MAILMSG

void CQtDbTblMailMessage::WriteColumns(CQtRowWriter<D>& writer, CNBMailMessage& record) {
    Columns(writer, record);
    // Runs after the shared columns so that the current time replaces the record's date. Rewrites
    // keep their date, and so do inserts with a given id.
    if (record.IsNew() && !GetInsertWithGivenID()) {
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        writer.DateTime(D::dateSent, now);
    }
}

bool CQtDbTblMailMessage::SetNumberOfTries(int16_t tries) {
    return GuardOperation(kClassName, "SetNumberOfTries", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::NumOfTries), QVariant(static_cast<int>(tries)));
    });
}

bool CQtDbTblMailMessage::SetLastTryDate(const CHVBaseDateTime& when) {
    return GuardOperation(kClassName, "SetLastTryDate", false, [&] {
        QDateTime value;
        FormatDateTimeForDb(when, value);
        // An unset date is bound as a null of date-time type, which clears the column while the
        // parameter keeps its type.
        return UpdateCurrentColumn(
            Col<D>(D::dateLstTry),
            when.IsSet() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>()));
    });
}

// MAILRECP

bool CQtDbTblMailRecipient::SeekByParentID(int32_t messageId, bool& found) {
    // Cleared first because the test for -1 returns without calling the base class, and a result
    // from an earlier seek would otherwise remain.
    found = false;
    return messageId != -1 && CQtDbTblParentRows::SeekByParentID(messageId, found);
}

bool CQtDbTblMailRecipient::SeekToNextByParentID(int32_t messageId, bool& found) {
    found = false;
    return messageId != -1 && CQtDbTblParentRows::SeekToNextByParentID(messageId, found);
}

bool CQtDbTblMailRecipient::SetCouldNotSend(bool flag) {
    return GuardOperation(kClassName, "SetCouldNotSend", false, [&] {
        return UpdateCurrentColumn(Col<D>(D::CldNotSend), QVariant(flag ? 1 : 0));
    });
}

// SERVOPTN

bool CQtDbTblServerOptions::GetOptions(CServerDbOptions& options) {
    // The fallback is true here but false in SaveOptions, so the answer reveals a failed save and
    // not a failed read.
    return GuardOperation(kClassName, "GetOptions", true, [&] {
        ResetCursor();
        // The class name is needed: an unqualified call would reach this override again and
        // recurse without end.
        return CServerOptionsColumns::GetOptions(options);
    });
}

bool CQtDbTblServerOptions::SaveOptions(CServerDbOptions& options) {
    return GuardOperation(kClassName, "SaveOptions", false, [&] {
        ResetCursor();
        return CServerOptionsColumns::SaveOptions(options);
    });
}
