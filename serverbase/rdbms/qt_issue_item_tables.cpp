/*
 * Stores what hangs on an issue in a relational database: hyperlinks, reported-by entries, SCCFILE
 * rows, and attachments with their archived data. Bulk reads run one SELECT per table and hand
 * each row to the issue, entry or event that owns it, so the owners must be loaded first. An
 * attachment row names its archive, whose bytes lie in a file of the project's attachment folder
 * or in the archive table; ATTACHINDB says which. The attachment table carries the archive table
 * as a member and keeps both on the same project. Conversions store the new copy before they
 * change the flag.
 */
#include "serverbase/rdbms/qt_issue_item_tables.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_issue_tables.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/storage_paths.h"

namespace qt_issue_items {

// Marks the connection broken and leaves the table's query-failure
// sentence, replacing the last error or added to it.
void ReportBrokenQuery(CQtDbTblGeneric& table, const char* tableName, bool replaceError) {
    table.SetConnectionBroken(true);
    CNBString text("A query for table ");
    text.Append(tableName);
    text.Append(" failed because the RDBMS database connection was broken.");
    // With replaceError the sentence stands alone as the last error; otherwise it follows the text
    // that is already there. The log gets just the new sentence either way.
    CNBString error(replaceError ? "" : table.GetLastErrorText().GetText());
    error.AppendString(text);
    table.SetLastError(error.GetText());
    LogServerMessage(kLogSevereError, text.GetText());
}

// Runs a statement of the table's own on its connection, the values bound;
// a clause is added to its conditions with its own values after them.
bool RunQuery(CQtDbTblGeneric& table, const char* tableName, const QString& statement,
              const std::vector<QVariant>& values, QSqlQuery& query, bool replaceError = false,
              const CHVQSqlCursor::Clause& clause = {}) {
    // A missing connection is thrown and not returned, so it does not mark the connection broken.
    // The methods below call this function from inside GuardOperation.
    CQtDbConnection* connection = table.GetQtDbConnection();
    if (connection == nullptr || connection->GetDatabase() == nullptr) {
        throw std::runtime_error("no RDBMS connection");
    }
    query = QSqlQuery(*connection->GetDatabase());
    // Qt wants this set before the query is prepared. A forward-only result can be walked with
    // next() but not backwards, which is how the callers here read it.
    query.setForwardOnly(connection->GetOptions().m_bForwardOnly);
    // The parentheses are needed because a clause may contain an OR. Without them, "PROJECTID = ?
    // AND a OR b" would also take the rows of other projects that satisfy b. The statement must
    // therefore end in a WHERE condition that can be extended.
    bool ran =
        query.prepare(clause.text.isEmpty() ? statement : statement + " AND (" + clause.text + ")");
    // Placeholders are filled by position, so the statement's own values have to go in before
    // those of the clause.
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    for (const QVariant& value : clause.values) {
        query.addBindValue(value);
    }
    // A failed prepare skips exec and ends in the same report as a failed exec.
    ran = ran && query.exec();
    if (!ran) {
        ReportBrokenQuery(table, tableName, replaceError);
        return false;
    }
    connection->SetTimeStampNow();
    return true;
}

// The attachments of the issues in the range: those of their reported-by
// entries and those of their events.
CHVQSqlCursor::Clause AttachmentRangeClause(const CIssueIdRange& range, int32_t projectId) {
    CHVQSqlCursor::Clause clause;
    // An empty clause makes RunQuery leave the statement as it is, so a whole range reads every
    // attachment of the project.
    if (range.IsWhole()) {
        return clause;
    }
    const CHVQSqlCursor::Clause entries =
        QtIssueRangeClause(range, "ENTITYRID", "REPORTBY", "IDDEFREC", projectId);
    const CHVQSqlCursor::Clause events =
        QtIssueRangeClause(range, "ENTITYRID", "DEFECTEVTS", "PARENTID", projectId);
    // The owner's kind is tested along with its id because ENTITYRID alone is ambiguous: id 5 can
    // be a reported-by entry and also an event.
    clause.text =
        "(ENTITYTYPE = ? AND " + entries.text + ") OR (ENTITYTYPE = ? AND " + events.text + ")";
    // The values must follow the placeholders of the text above: kind, the values of the entries,
    // kind, the values of the events. If each inner clause has two values, six are bound in the
    // order 1, 2, 1, 2.
    clause.values.push_back(QtDbLongValue(kAttachmentOwnerReportedBy));
    clause.values.insert(clause.values.end(), entries.values.begin(), entries.values.end());
    clause.values.push_back(QtDbLongValue(kAttachmentOwnerEvent));
    clause.values.insert(clause.values.end(), events.values.begin(), events.values.end());
    return clause;
}

// A bulk read's text, without the blanks at either end.
CNBString TrimmedText(const QVariant& value) {
    CNBString text;
    QtDbTextFromValue(value.toString().trimmed(), text);
    return text;
}

CHVDateTime DateTimeOf(const QVariant& value) {
    CHVDateTime when;
    // A null column reaches the parser as an invalid QDateTime and is not converted from the
    // variant.
    CQtDbTblGeneric::ParseDateTimeFromDb(value.isNull() ? QDateTime() : value.toDateTime(), when);
    return when;
}

// An archive name from a row is a bare file name: none with a folder part
// reaches a path.
bool IsPlainArchiveName(const CNBString& name) {
    // The view is built with the stored length, so a zero byte inside the name is seen and
    // refused. For the same reason the character set below is given its length of 4; otherwise it
    // would end before its own zero byte. "12.dat" passes, while "", ".x", "a/b", "c:x" and "a..b"
    // are refused.
    const std::string_view text(name.GetText(), static_cast<size_t>(name.GetLength()));
    return !text.empty() && text.front() != '.' &&
           text.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

QVariant ArchiveNameValue(const char* archiveName) {
    return QtDbText(archiveName != nullptr ? archiveName : "");
}

// Replaces the first %s by plain text search and not by printf, so percent signs in an archive
// name are harmless text. The result is a temporary: its c_str() is good only within the call
// expression it is passed to.
std::string WithName(const char* format, const char* name) {
    std::string text(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, name != nullptr ? name : "");
    }
    return text;
}

}  // namespace qt_issue_items

using namespace qt_issue_items;

// HYPRLNK

bool CQtDbTblHyperlink::AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId,
                                           CNBString& key) {
    // Cleared first, so a caller that gets false from any step has no key left over from earlier.
    key.Empty();
    int32_t id = -1;
    bool reused = false;
    if (!GetNextAvailableRecID(id, reused)) {
        return false;
    }
    // The record id is part of the key, so an id has to be obtained before the key can be made and
    // the row written.
    if (MakeHyperlinkKeyText(static_cast<uint32_t>(projectId), static_cast<uint32_t>(id),
                             static_cast<uint32_t>(link.GetUserId()), key) == nullptr) {
        return false;
    }
    link.SetKeyFromToken(key.GetText());
    const int32_t oldId = link.GetRecordID();
    // The link carries -1 during the write and the new id travels as a separate argument. On
    // failure the old id is put back, and on success the link takes the new one, so its id never
    // names a row that was not written.
    link.SetRecordID(-1);
    if (!WriteEachField(&link, 0, 0, id)) {
        link.SetRecordID(oldId);
        // No row holds the key: it admits nobody.
        key.Empty();
        return false;
    }
    link.SetRecordID(id);
    return true;
}

// REPORTBY

const char* CQtDbTblReportedBy::GetStrVersionFound(CNBString& target) {
    // If the current row yields no value, target keeps its former text and that is returned. The
    // pointer belongs to target and is valid only as long as target lives and is not changed.
    return GuardOperation(kClassName, "GetStrVersionFound", target.GetText(), [&] {
        QVariant value;
        if (GetCurrentValue(QtColumnName<D>(D::VersnFound), value)) {
            QtDbTextFromValue(value, target);
        }
        return target.GetText();
    });
}

// The answer is -1 when the current row has no value to read, so 0 stays an ordinary column value.
int32_t CQtDbTblReportedBy::GetFoundByID() {
    return GuardOperation(kClassName, "GetFoundByID", int32_t{-1}, [&] {
        QVariant value;
        return GetCurrentValue(QtColumnName<D>(D::idFoundBy), value) ? QtDbLongFromValue(value)
                                                                     : int32_t{-1};
    });
}

int32_t CQtDbTblReportedBy::GetReproducedID() {
    return GuardOperation(kClassName, "GetReproducedID", int32_t{-1}, [&] {
        QVariant value;
        return GetCurrentValue(QtColumnName<D>(D::idReprod), value) ? QtDbLongFromValue(value)
                                                                    : int32_t{-1};
    });
}

// Common path of the setters below. It changes one column of the row the cursor stands on, so the
// caller must have moved there first. The operation name is that of the public setter, so a report
// names the method that was called.
bool CQtDbTblReportedBy::SetColumn(const char* operation, int32_t column, const QVariant& value) {
    return GuardOperation(kClassName, operation, false,
                          [&] { return UpdateCurrentColumn(QtColumnName<D>(column), value); });
}

bool CQtDbTblReportedBy::SetDefectRecID(int32_t recordId) {
    return SetColumn("SetDefectRecID", D::idDefRec, QtDbLongValue(recordId));
}

bool CQtDbTblReportedBy::SetShowOrder(int16_t order) {
    // Goes in as a plain int and not through QtDbLongValue like the ids; the bulk read below takes
    // it back with toInt in the same way.
    return SetColumn("SetShowOrder", D::OrderNum, QVariant(static_cast<int>(order)));
}

bool CQtDbTblReportedBy::SetStrDescription(const char* text) {
    return SetColumn("SetStrDescription", D::Descrptn, QtDbText(text));
}

bool CQtDbTblReportedBy::SetStrVersionFound(const char* text) {
    return SetColumn("SetStrVersionFound", D::VersnFound, QtDbText(text));
}

bool CQtDbTblReportedBy::SetFoundByID(int32_t userId) {
    return SetColumn("SetFoundByID", D::idFoundBy, QtDbLongValue(userId));
}

bool CQtDbTblReportedBy::SetReproducedID(int32_t itemId) {
    return SetColumn("SetReproducedID", D::idReprod, QtDbLongValue(itemId));
}

bool CQtDbTblReportedBy::ReadAllReportedByIntoDefects(CDefectList& issues,
                                                      CReportedByRecordList& reports,
                                                      const CIssueIdRange& range) {
    return GuardOperation(kClassName, "ReadAllReportedByIntoDefects", false, [&] {
        QSqlQuery query;
        const QString statement =
            "SELECT IDRECORD, PROJECTID, IDFOUNDBY, DATEFOUND, ORDERNUM, VERSNFOUND, IDREPROD, "
            "REPROSTEPS, TSTCONTYPE, IDCONFIG, OTHERHWSW, CONTACT, IDDEFREC, DESCRPTN FROM "
            "REPORTBY WHERE PROJECTID = ?";
        // RunQuery leaves the broken mark and the error text when the query fails. The return
        // value does not show it, so a caller that needs to know has to look at those.
        if (!RunQuery(*this, D::kTableName, statement, {QtDbLongValue(m_nProjectId)}, query, false,
                      QtIssueRangeClause(range, "IDDEFREC"))) {
            return true;
        }
        // The numbers passed to value() are positions in the SELECT list, starting at 0: 12 is
        // IDDEFREC and 13 is DESCRPTN. Moving or adding a column in the statement means
        // renumbering here.
        while (query.next()) {
            auto record = std::make_unique<CReportedByRecord>();
            record->SetRecordID(QtDbLongFromValue(query.value(0)));
            record->SetFoundByID(QtDbLongFromValue(query.value(2)));
            record->SetOrderNumber(static_cast<int16_t>(query.value(4).toInt()));
            record->SetVersionFound(TrimmedText(query.value(5)).GetText());
            record->SetDescription(TrimmedText(query.value(13)).GetText());
            record->SetReproducedID(QtDbLongFromValue(query.value(6)));
            record->SetStepsToReproduce(TrimmedText(query.value(7)).GetText());
            const auto configKind = static_cast<int16_t>(query.value(8).toInt());
            record->SetConfigType(configKind);
            // The stored id is interpreted together with the configuration type, so both columns
            // go into the conversion.
            record->SetConfigID(CReportedByRecord::ConfigIDOfStoredRow(
                configKind, QtDbLongFromValue(query.value(9))));
            record->SetOtherHwSw(TrimmedText(query.value(10)).GetText());
            record->SetContact(TrimmedText(query.value(11)).GetText());
            CHVDateTime found = DateTimeOf(query.value(3));
            // A found date is a day without a time of day, so whatever time the column carries is
            // dropped.
            found.StripTime();
            record->SetDateFound(found);
            auto* issue = dynamic_cast<CDefect*>(
                issues.FindItemByRecordID(QtDbLongFromValue(query.value(12))));
            // A row whose issue is not in the list is skipped, and its record is freed when the
            // loop turn ends.
            if (issue == nullptr) {
                continue;
            }
            // The plain pointer has to be taken before the move, because record is empty
            // afterwards.
            CReportedByRecord* entry = record.get();
            issue->AddReportedByRecord(std::move(record), false);
            // The issue owns the entry; the collection only refers to it.
            reports.Append(std::unique_ptr<CReportedByRecord>(entry));
        }
        return true;
    });
}

// SCCFILE

bool CQtDbTblSCCFile::SetDefectRecID(int32_t recordId) {
    return GuardOperation(kClassName, "SetDefectRecID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::idDefRec), QtDbLongValue(recordId));
    });
}

bool CQtDbTblSCCFile::ReadAllSCCFilesIntoDefects(CDefectList& issues, const CIssueIdRange& range) {
    return GuardOperation(kClassName, "ReadAllSCCFilesIntoDefects", true, [&] {
        QSqlQuery query;
        const QString statement =
            "SELECT IDRECORD, PROJECTID, FILENAME, FIXEDREV, DATEFIXED, IDDEFREC FROM SCCFILE "
            "WHERE PROJECTID = ?";
        if (!RunQuery(*this, D::kTableName, statement, {QtDbLongValue(m_nProjectId)}, query, false,
                      QtIssueRangeClause(range, "IDDEFREC"))) {
            return true;
        }
        // As in the reported-by read, value() counts positions in the SELECT list; 5 is the owning
        // issue.
        while (query.next()) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetRecordID(QtDbLongFromValue(query.value(0)));
            record->SetFileName(TrimmedText(query.value(2)).GetText());
            record->SetRevisionFixed(TrimmedText(query.value(3)).GetText());
            // Unlike the found date of a reported-by entry, this date keeps its time of day.
            record->SetDateFixed(DateTimeOf(query.value(4)));
            // If the issue is not loaded, the record is not moved away and is freed at the end of
            // the loop turn.
            if (auto* issue = dynamic_cast<CDefect*>(
                    issues.FindItemByRecordID(QtDbLongFromValue(query.value(5))))) {
                issue->AddSCCFile(std::move(record));
            }
        }
        return true;
    });
}

// ATTARCHIVE

bool CQtDbTblFileAttachmentArchive::LookUpArchive(const char* archiveName, bool& found,
                                                  QByteArray* data, bool quiet) {
    // Two answers come back: the return value says whether the query ran, and found says whether a
    // row matched. It is reset before anything can fail or throw, so no caller sees an old true.
    found = false;
    CQtDbConnection* connection = GetQtDbConnection();
    if (connection == nullptr || connection->GetDatabase() == nullptr) {
        throw std::runtime_error("no RDBMS connection");
    }
    QSqlQuery query(*connection->GetDatabase());
    query.setForwardOnly(connection->GetOptions().m_bForwardOnly);
    // The name is bound and compared exactly: no pattern reaches the match.
    bool ran = query.prepare(
        "SELECT PROJECTID, IDRECORD, ARCHVFILE, FILEDATA FROM ATTARCHIVE WHERE PROJECTID = ? AND "
        "ARCHVFILE = ?");
    query.addBindValue(QtDbLongValue(m_nProjectId));
    query.addBindValue(ArchiveNameValue(archiveName));
    ran = ran && query.exec();
    if (!ran) {
        // A quiet lookup leaves the connection's state, the last error and the time stamp alone,
        // for callers that do their own reporting or just probe.
        if (!quiet) {
            ReportBrokenQuery(*this, CFileAttachmentDesc::kTableName, false);
        }
        return false;
    }
    if (!quiet) {
        connection->SetTimeStampNow();
    }
    found = query.next();
    // The caller's buffer is written only when a row was found; otherwise it keeps its content.
    if (found && data != nullptr) {
        *data = query.value(3).toByteArray();
    }
    return true;
}

bool CQtDbTblFileAttachmentArchive::DoesArchiveDataExist(const char* archiveName) {
    return GuardOperation(kClassName, "DoesArchiveDataExist", false, [&] {
        bool found = false;
        // A lookup that fails answers false just like a missing row, and quietly, so true is the
        // only firm answer here.
        return LookUpArchive(archiveName, found, nullptr, true) && found;
    });
}

int32_t CQtDbTblFileAttachmentArchive::InsertArchive(const char* archiveName,
                                                     const QByteArray& data) {
    int32_t id = -1;
    bool reused = false;
    // The tests run from left to right: the id is fetched first, then the cursor is reset, and
    // only then is the cursor looked at.
    if (!GetNextAvailableRecID(id, reused) || !ResetCursor() || GetCursor() == nullptr) {
        return kArchiveMoveFailed;
    }
    SetInsertMode(true);
    QSqlRecord* buffer = GetCursor()->PrimeInsert();
    if (buffer == nullptr) {
        SetConnectionBroken(true);
        const char* text =
            "An error occurred adding an archive file to the database, the database query failed.";
        m_strLastError.Append(text);
        LogServerMessage(kLogError, text);
        return kArchiveMoveFailed;
    }
    CNBString name(archiveName != nullptr ? archiveName : "");
    // The stored name is cut to the column, but lookups bind the name in full. An archive name
    // must fit the column to be found again.
    name.Truncate(D::kColumns[D::ArchvFile].width);
    SetFieldValue(buffer, "IDRECORD", QtDbLongValue(id));
    SetFieldValue(buffer, "PROJECTID", QtDbLongValue(m_nProjectId));
    SetFieldValue(buffer, QtColumnName<D>(D::ArchvFile), QtDbText(name.GetText()));
    SetFieldValue(buffer, QtColumnName<D>(D::FileData), QVariant(data));
    // Exactly one inserted row counts as success; otherwise the database's message is logged and
    // the move has failed.
    if (GetCursor()->Insert(true) != 1) {
        LogDatabaseMessage();
        return kArchiveMoveFailed;
    }
    return kArchiveMoveDone;
}

int32_t CQtDbTblFileAttachmentArchive::AddArchiveDataToArchiveTable(const char* archiveName,
                                                                    const uint8_t* bytes,
                                                                    int32_t length) {
    return GuardOperation(
        kClassName, "AddArchiveDataToArchiveTable", int32_t{kArchiveMoveFailed}, [&] {
            // An archive that is already stored counts as done and its bytes are neither compared
            // nor replaced. Several attachments may name the same archive, so the second one to
            // arrive finds the row in place.
            if (DoesArchiveDataExist(archiveName)) {
                return int32_t{kArchiveMoveDone};
            }
            // A null pointer is accepted with length 0, which stores an empty archive; with a
            // positive length it is refused before anything is read from it.
            if (length < 0 || (bytes == nullptr && length > 0)) {
                return int32_t{kArchiveMoveFailed};
            }
            // The bytes stay the caller's: no copy on the way.
            return InsertArchive(
                archiveName, QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), length));
        });
}

int32_t CQtDbTblFileAttachmentArchive::AddArchiveFileToArchiveTable(const char* archiveName,
                                                                    const char* path,
                                                                    int32_t length) {
    return GuardOperation(
        kClassName, "AddArchiveFileToArchiveTable", int32_t{kArchiveMoveFailed}, [&] {
            if (DoesArchiveDataExist(archiveName)) {
                return int32_t{kArchiveMoveDone};
            }
            std::ifstream file(path != nullptr ? path : "", std::ios::binary);
            // A null path is opened as an empty name and fails here too. This code is distinct
            // from the general failure so that ConvertAllFileAttachments can pass over one missing
            // file and go on with the rest.
            if (!file) {
                LogServerMessage(kLogWarning,
                                 WithName("Failed to store the file attachment, %s, in the "
                                          "database because the file could not be opened.",
                                          archiveName)
                                     .c_str());
                return int32_t{kArchiveMoveCannotOpen};
            }
            // The length comes from the caller and not from the file. With length 1000 and a file
            // of 600 bytes the read fails and nothing is inserted; with length 0 an empty archive
            // is stored. A negative length gets an empty buffer and is refused in the next test.
            QByteArray data(length > 0 ? length : 0, '\0');
            if (length < 0 || !file.read(data.data(), data.size())) {
                LogServerMessage(kLogWarning,
                                 WithName("Failed to store the file attachment, %s, in the "
                                          "database because the file could not be read.",
                                          archiveName)
                                     .c_str());
                return int32_t{kArchiveMoveCannotRead};
            }
            return InsertArchive(archiveName, data);
        });
}

int32_t CQtDbTblFileAttachmentArchive::CreateArchiveFileFromDatabase(const char* targetPath,
                                                                     const char* archiveName) {
    return GuardOperation(
        kClassName, "CreateArchiveFileFromDatabase", int32_t{kArchiveMoveFailed}, [&] {
            bool found = false;
            QByteArray data;
            // The lookup is quiet because this method marks the connection and words the error
            // itself.
            if (!LookUpArchive(archiveName, found, &data, true)) {
                SetConnectionBroken(true);
                const char* text =
                    "An error occurred creating an archive file from the database, the database "
                    "query failed.";
                m_strLastError.Append(text);
                LogServerMessage(kLogError, text);
                return int32_t{kArchiveMoveFailed};
            }
            if (!found) {
                LogServerMessage(kLogError,
                                 "An error occurred creating an archive file from the database, "
                                 "no archive record was found.");
                return int32_t{kArchiveMoveFailed};
            }
            // A file that is already there is kept and counts as done. This is the normal case for
            // the second of two attachments that share an archive, since the first one has written
            // the file.
            if (CheckPathAccess(targetPath, 'e')) {
                LogServerMessage(kLogWarning,
                                 WithName("While converting archive data to a file, a file with "
                                          "the name %s already existed.",
                                          archiveName)
                                     .c_str());
                return int32_t{kArchiveMoveDone};
            }
            // Callers may delete the archive row after a success, so the answer is done only when
            // the whole file was written or one already stood there.
            if (!WriteFileReplacing(targetPath, data.constData(),
                                    static_cast<size_t>(data.size()))) {
                LogServerMessage(
                    kLogWarning,
                    WithName(
                        "An IO error occurred creating an archive file, %s, from the database.",
                        archiveName)
                        .c_str());
                return int32_t{kArchiveMoveFailed};
            }
            return int32_t{kArchiveMoveDone};
        });
}

bool CQtDbTblFileAttachmentArchive::GetArchiveDataAsByteArray(const char* archiveName,
                                                              QByteArray& bytes) {
    return GuardOperation(kClassName, "GetArchiveDataAsByteArray", false, [&] {
        bool found = false;
        QByteArray data;
        // An archive without bytes is answered like a missing one, and the caller's array is left
        // untouched in both cases.
        if (!LookUpArchive(archiveName, found, &data, false) || !found || data.isEmpty()) {
            return false;
        }
        bytes = data;
        return true;
    });
}

bool CQtDbTblFileAttachmentArchive::DeleteArchiveRecord(const char* archiveName) {
    return GuardOperation(kClassName, "DeleteArchiveRecord", false, [&] {
        QSqlQuery query;
        // True means that the statement ran. A name that matches no row is therefore a success as
        // well, and deleting twice does no harm.
        return RunQuery(*this, CFileAttachmentDesc::kTableName,
                        "DELETE FROM ATTARCHIVE WHERE PROJECTID = ? AND ARCHVFILE = ?",
                        {QtDbLongValue(m_nProjectId), ArchiveNameValue(archiveName)}, query);
    });
}

bool CQtDbTblFileAttachmentArchive::GetFileAttachmentTempFileFromDatabase(const char* archiveName,
                                                                          CNBString& path) {
    return GuardOperation(kClassName, "GetFileAttachmentTempFileFromDatabase", false, [&] {
        bool found = false;
        QByteArray data;
        if (!LookUpArchive(archiveName, found, &data, false)) {
            return false;
        }
        if (!found) {
            LogServerMessage(kLogWarning,
                             WithName("An error occurred getting an archive file from the "
                                      "database, no archive record was found for %s.",
                                      archiveName)
                                 .c_str());
            return false;
        }
        CNBString temporary;
        std::ofstream file;
        if (MakeTempFileName(temporary) != 0) {
            // The file was made 0600 for us: written in place, it keeps that.
            file.open(temporary.GetText(), std::ios::binary | std::ios::trunc);
        }
        if (!file) {
            LogServerMessage(
                kLogWarning,
                WithName("An IO error occurred creating an archive file, %s, from the database.",
                         archiveName)
                    .c_str());
            return false;
        }
        // Empty data is noted in the log but still gives the caller an empty file, whereas
        // GetArchiveDataAsByteArray refuses it.
        if (data.isEmpty()) {
            LogServerMessage(
                kLogUnusualActivity,
                WithName("Archive data column for file attachment %s was empty.", archiveName)
                    .c_str());
        }
        file.write(data.constData(), data.size());
        // Closed before the check, because buffered bytes may reach the disk only now and a full
        // disk would show up here. An incomplete file is removed.
        file.close();
        if (!file) {
            DeletePath(temporary.GetText());
            return false;
        }
        // Set only after the file is complete. Nothing here deletes the file later, so it is left
        // for the caller to remove.
        path.AssignString(temporary);
        return true;
    });
}

// ATTACHMT

bool CQtDbTblFileAttachment::Initialize(CCurrentDBConnectionMgr* manager) {
    // The archive table is initialised only after the attachment table succeeded; a false answer
    // can thus mean that one of the two is already initialised.
    return CQtDbTblParentRows::Initialize(manager) && m_archive.Initialize(manager);
}

void CQtDbTblFileAttachment::Uninitialize() {
    // Both tables are shut in any case, so this also clears up after an Initialize that got only
    // halfway.
    CQtDbTblParentRows::Uninitialize();
    m_archive.Uninitialize();
}

void CQtDbTblFileAttachment::CloseTable() {
    CQtDbTblParentRows::CloseTable();
    m_archive.CloseTable();
}

bool CQtDbTblFileAttachment::OpenTable(bool exclusive) {
    return CQtDbTblParentRows::OpenTable(exclusive) && m_archive.OpenTable(exclusive);
}

bool CQtDbTblFileAttachment::DeleteAllRecords() {
    // The attachment rows go first. If that fails, the archives are kept, so no remaining row
    // loses its data.
    return CQtDbTblParentRows::DeleteAllRecords() && m_archive.DeleteAllRecords();
}

void CQtDbTblFileAttachment::SetProjectID(int32_t projectId) {
    CQtDbTblParentRows::SetProjectID(projectId);
    // Each table filters by its own project id. If they differed, archive lookups would search the
    // rows of another project.
    m_archive.SetProjectID(projectId);
}

// Attachment rows are inserted and not rewritten through the record interface. A null record, a
// record that is new and a write with a given id pass on to the base class; a record that already
// has its row is refused. The log entry appears only if the cursor stands on a row, but the
// refusal does not depend on it.
bool CQtDbTblFileAttachment::RefusesUpdate(CItemWithDBRecordId* record) {
    if (record == nullptr || GetInsertWithGivenID() || record->IsNew()) {
        return false;
    }
    if (GetCursor() != nullptr && GetCursor()->IsValid()) {
        LogServerMessage(kLogError,
                         "An unexpected update to the file attachments table was encountered.");
    }
    return true;
}

bool CQtDbTblFileAttachment::InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                                    int32_t owner, int32_t ownerKind) {
    return !RefusesUpdate(record) &&
           CQtDbTblParentRows::InsertRecordInDatabase(record, newId, owner, ownerKind);
}

bool CQtDbTblFileAttachment::WriteEachField(CItemWithDBRecordId* record, int32_t owner,
                                            int32_t ownerKind) {
    // Passes -1 in place of a given record id. The refusal test runs in the longer overload, so
    // this one does not repeat it.
    return WriteEachField(record, owner, ownerKind, -1);
}

bool CQtDbTblFileAttachment::WriteEachField(CItemWithDBRecordId* record, int32_t owner,
                                            int32_t ownerKind, int32_t newId) {
    return !RefusesUpdate(record) &&
           CQtDbTblParentRows::WriteEachField(record, owner, ownerKind, newId);
}

const char* CQtDbTblFileAttachment::GetStrArchivedFileName(CNBString& target) {
    // Same contract as GetStrVersionFound: target is left alone if the row gives no value, and the
    // returned pointer belongs to it.
    return GuardOperation(kClassName, "GetStrArchivedFileName", target.GetText(), [&] {
        QVariant value;
        if (GetCurrentValue(QtColumnName<D>(D::ArchvFile), value)) {
            QtDbTextFromValue(value, target);
        }
        return target.GetText();
    });
}

int32_t CQtDbTblFileAttachment::GetEntityType() {
    return GuardOperation(kClassName, "GetEntityType", int32_t{0}, [&] {
        QVariant value;
        return GetCurrentValue(QtColumnName<D>(D::EntityType), value) ? QtDbLongFromValue(value)
                                                                      : int32_t{0};
    });
}

bool CQtDbTblFileAttachment::GetFileAttachmentInDB() {
    return GuardOperation(kClassName, "GetFileAttachmentInDB", false, [&] {
        QVariant value;
        // Only the stored value 1 means that the bytes are in the archive table; a missing value
        // reads as false.
        return GetCurrentValue(QtColumnName<D>(D::AttachInDB), value) && value.toInt() == 1;
    });
}

bool CQtDbTblFileAttachment::SeekToAttachmentRecord(int32_t recordId, bool& found) {
    found = false;
    return GuardOperation("CQtDbTblGeneric", "SeekByRecordID", false, [&] {
        // The id -1 is refused before the cursor is touched, so the cursor stays where it was.
        if (recordId == -1 || !ResetCursor() || GetCursor() == nullptr) {
            return false;
        }
        // Moves the table's own cursor, which GetStrArchivedFileName, GetCurrentValue and
        // SetCurrentInDatabase then work on. Those calls need this one, with found true, before
        // them.
        GetCursor()->SetFilter(
            {{"PROJECTID", QtDbLongValue(m_nProjectId)}, {"IDRECORD", QtDbLongValue(recordId)}});
        if (!GetCursor()->Select()) {
            ReportBrokenQuery(*this, D::kTableName, false);
            return false;
        }
        NoteStatementRan();
        if (!GetCursor()->IsActive()) {
            AppendCursorError();
            return false;
        }
        // No matching row is not an error: the method answers true with found false, and the
        // caller decides what that means.
        found = GetCursor()->First();
        return true;
    });
}

bool CQtDbTblFileAttachment::LookUpAttachment(int32_t recordId, bool& found,
                                              CNBString& archiveName) {
    found = false;
    // Uses a query of its own and leaves the table's cursor where it is, unlike
    // SeekToAttachmentRecord. It suits callers that need just the archive name.
    QSqlQuery query;
    if (!RunQuery(*this, D::kTableName,
                  "SELECT IDRECORD, PROJECTID, ARCHVFILE, COMPRESSED, ATTACHINDB FROM ATTACHMT "
                  "WHERE PROJECTID = ? AND IDRECORD = ?",
                  {QtDbLongValue(m_nProjectId), QtDbLongValue(recordId)}, query)) {
        return false;
    }
    found = query.next();
    // Without a row, archiveName keeps the caller's text, so found has to be checked before the
    // name is used.
    if (found) {
        archiveName = TrimmedText(query.value(2));
    }
    return true;
}

int32_t CQtDbTblFileAttachment::CountRows(const char* archiveName, const bool* inDatabase,
                                          const int32_t* otherThan) {
    QString statement = "SELECT COUNT(*) FROM ATTACHMT WHERE PROJECTID = ? AND ARCHVFILE = ?";
    std::vector<QVariant> values{QtDbLongValue(m_nProjectId), ArchiveNameValue(archiveName)};
    // A null pointer leaves the condition out. Text and value are added in pairs to keep the
    // positions matching: for data in the database and otherThan 7, the bound values are the
    // project id, the name, 1 and 7.
    if (inDatabase != nullptr) {
        statement += " AND ATTACHINDB = ?";
        values.push_back(QVariant(*inDatabase ? 1 : 0));
    }
    if (otherThan != nullptr) {
        statement += " AND IDRECORD <> ?";
        values.push_back(QtDbLongValue(*otherThan));
    }
    QSqlQuery query;
    if (!RunQuery(*this, D::kTableName, statement, values, query, true)) {
        // A failure must not look like a count of 0, because callers take 0 as leave to delete the
        // archive. They have to test for a negative number first.
        return -1;
    }
    // A count always has its row: none is a failed read.
    return query.next() ? static_cast<int32_t>(query.value(0).toLongLong()) : -1;
}

int32_t CQtDbTblFileAttachment::CountOfOtherAttachmentsUsingArchiveData(const char* archiveName,
                                                                        int32_t recordId) {
    return GuardOperation(kClassName, "CountOfOtherAttachmentsUsingArchiveData", int32_t{-1}, [&] {
        // Counts the other attachments that still read the archive table. An answer of 0 means
        // that the archive row serves no one but recordId.
        const bool inDatabase = true;
        return CountRows(archiveName, &inDatabase, &recordId);
    });
}

int32_t CQtDbTblFileAttachment::CountOfOtherAttachmentsUsingArchiveFile(const char* archiveName,
                                                                        int32_t recordId) {
    return GuardOperation(kClassName, "CountOfOtherAttachmentsUsingArchiveData", int32_t{-1}, [&] {
        // The counterpart for attachments whose flag says that the bytes are in a file, so rows
        // already moved into the database do not count.
        const bool inDatabase = false;
        return CountRows(archiveName, &inDatabase, &recordId);
    });
}

int32_t CQtDbTblFileAttachment::CountOfOtherAttachmentsUsingArchiveFile(int32_t recordId,
                                                                        CNBString& archiveName) {
    return GuardOperation(kClassName, "CountOfOtherAttachmentsUsingArchiveData", int32_t{-1}, [&] {
        bool found = false;
        // Finds the archive name from the record id and hands it back to the caller along with the
        // count. If the record has no row, the answer is -1, the same as for a failed query.
        if (!LookUpAttachment(recordId, found, archiveName) || !found) {
            return int32_t{-1};
        }
        const bool inDatabase = false;
        return CountRows(archiveName.GetText(), &inDatabase, &recordId);
    });
}

int32_t CQtDbTblFileAttachment::CountOfAttachmentsUsingArchiveFile(const char* archiveName) {
    return GuardOperation(kClassName, "CountOfAttachmentsUsingArchiveFile", int32_t{-1}, [&] {
        // A row whose data is about to go into the database still reads the
        // file: every row counts.
        const int32_t count = CountRows(archiveName, nullptr, nullptr);
        // Answers whether the file is in use and not how often: three rows give 1, none gives 0,
        // and a failed count stays -1.
        return count > 0 ? int32_t{1} : count;
    });
}

bool CQtDbTblFileAttachment::RunUpdateOrDelete(const QString& statement, int32_t recordId) {
    QSqlQuery query;
    // The statement must have exactly two placeholders, the project id and then the record id.
    // True means that it ran, not that a row was changed.
    return RunQuery(*this, D::kTableName, statement,
                    {QtDbLongValue(m_nProjectId), QtDbLongValue(recordId)}, query);
}

bool CQtDbTblFileAttachment::DeleteCurrentRecordFromDatabase(int32_t recordId) {
    return GuardOperation(kClassName, "DeleteCurrentRecordFromDatabase", false, [&] {
        if (GetCursor() == nullptr || !GetCursor()->IsValid()) {
            return false;
        }
        // The caller names the record it believes to be current. If the cursor stands on another
        // one, nothing is deleted.
        if (GetRecordID() != recordId) {
            SetLastError(
                "deleting current file attachment record failed because an invalid "
                "record id was specified.");
            return false;
        }
        CNBString archiveName;
        GetStrArchivedFileName(archiveName);
        const int32_t others =
            CountOfOtherAttachmentsUsingArchiveData(archiveName.GetText(), recordId);
        // With two other users, only the attachment row goes. With none, the archive row goes
        // first, and if that fails the attachment row stays, so the delete can be tried again. A
        // failed count of -1 stops everything.
        if (others < 0 || (others == 0 && !m_archive.DeleteArchiveRecord(archiveName.GetText()))) {
            return false;
        }
        return RunUpdateOrDelete("DELETE FROM ATTACHMT WHERE PROJECTID = ? AND IDRECORD = ?",
                                 recordId);
    });
}

bool CQtDbTblFileAttachment::ReadAllFileAttachmentsIntoLists(CReportedByRecordList& reports,
                                                             CDefectEventLoadList& events,
                                                             const CIssueIdRange& range) {
    return GuardOperation(kClassName, "ReadAllFileAttachmentsIntoLists", false, [&] {
        QSqlQuery query;
        const QString statement =
            "SELECT IDRECORD, PROJECTID, ENTITYRID, ENTITYTYPE, ATTTYPE, FILENAME, MACTYPE, "
            "MACCREATOR, DATECREATE, DATEMODIFY, FILESIZE, ARCHVFILE, COMPRESSED, ATTACHINDB "
            "FROM ATTACHMT WHERE PROJECTID = ?";
        // The range clause needs the project id because it looks for the owners in two other
        // tables, REPORTBY and DEFECTEVTS.
        if (!RunQuery(*this, D::kTableName, statement, {QtDbLongValue(m_nProjectId)}, query, false,
                      AttachmentRangeClause(range, m_nProjectId))) {
            return false;
        }
        while (query.next()) {
            auto attachment = std::make_unique<CFileAttachment>();
            attachment->SetRecordID(QtDbLongFromValue(query.value(0)));
            attachment->SetType(static_cast<int16_t>(query.value(4).toInt()));
            attachment->SetLocalPath(TrimmedText(query.value(5)).GetText());
            attachment->SetMacType(QtDbLongFromValue(query.value(6)));
            attachment->SetMacCreator(QtDbLongFromValue(query.value(7)));
            // Read in 64 bits and then narrowed, so a size between 2147483648 and 4294967295 does
            // not overflow a signed 32-bit number on the way.
            attachment->SetFileSize(static_cast<uint32_t>(query.value(10).toLongLong()));
            const CNBString archive = TrimmedText(query.value(11));
            attachment->SetArchiveFile(archive.GetText());
            attachment->SetCompressed(query.value(12).toInt() != 0);
            attachment->SetInDatabase(query.value(13).toInt() != 0);
            attachment->SetDateCreated(DateTimeOf(query.value(8)));
            attachment->SetDateModified(DateTimeOf(query.value(9)));
            // Noted before the owner is looked for, so the number of an attachment whose owner is
            // not loaded counts as well.
            NoteArchiveNumber(archive.GetText());
            const int32_t owner = QtDbLongFromValue(query.value(2));
            const int32_t ownerKind = QtDbLongFromValue(query.value(3));
            if (ownerKind == kAttachmentOwnerReportedBy) {
                // The list is counted from 1. After the attachment has been moved to its entry the
                // loop must stop, since the pointer is empty from then on.
                for (int32_t i = 1; i <= reports.GetEntryCount(); ++i) {
                    CReportedByRecord* report = reports.GetAt(i);
                    if (report != nullptr && report->GetRecordID() == owner) {
                        report->AddFileAttachment(std::move(attachment));
                        break;
                    }
                }
            } else if (ownerKind == kAttachmentOwnerEvent) {
                // An attachment whose event is not loaded is freed at the end of the loop turn; so
                // is one with an unknown owner kind or a missing entry.
                if (CDefectEvent* event = events.FindEventByRecordID(owner)) {
                    event->AddFileAttachment(std::move(attachment));
                }
            }
        }
        return true;
    });
}

bool CQtDbTblFileAttachment::ArchivePath(const char* projectDirectory, const CNBString& archiveName,
                                         CNBString& path) {
    // Path is emptied first and again on failure, so a caller that overlooks the answer holds no
    // usable path. The name is checked before the join; a name from a row thus cannot lead out of
    // the attachment folder.
    path.Empty();
    CNBString folder;
    BuildAttachmentDirectoryPath(folder, projectDirectory != nullptr ? projectDirectory : "");
    if (!IsPlainArchiveName(archiveName) ||
        JoinPath(folder.GetText(), archiveName.GetText(), path) == 0) {
        path.Empty();
        return false;
    }
    return true;
}

int32_t CQtDbTblFileAttachment::SetCurrentInDatabase(bool inDatabase) {
    // Changes the row the cursor stands on, so SeekToAttachmentRecord must have found that row
    // just before. The answer is a move code, which the conversions can return as it is.
    if (!UpdateCurrentColumn(QtColumnName<D>(D::AttachInDB), QVariant(inDatabase ? 1 : 0))) {
        LogDatabaseMessage();
        return kArchiveMoveFailed;
    }
    return kArchiveMoveDone;
}

int32_t CQtDbTblFileAttachment::ConvertArchiveFileToDatabase(int32_t recordId,
                                                             const char* projectDirectory) {
    static constexpr const char* kFirst =
        "Failed to store the file attachment in the database because ";
    return GuardOperation(
        kClassName, "ConvertArchiveFileToDatabase", int32_t{kArchiveMoveFailed}, [&] {
            // Neither 0 nor -1 names a stored row, so both end here before a query is run.
            if (recordId == 0 || recordId == -1) {
                LogServerMessage(
                    kLogError,
                    (std::string(kFirst) + "an invalid record id was specified.").c_str());
                return int32_t{kArchiveMoveFailed};
            }
            bool found = false;
            if (!SeekToAttachmentRecord(recordId, found) || !GetCursor()->IsActive()) {
                LogServerMessage(
                    kLogError,
                    (std::string(kFirst) + " an error occurred reading the file attachment table.")
                        .c_str());
                return int32_t{kArchiveMoveFailed};
            }
            CNBString archiveName;
            CNBString path;
            GetStrArchivedFileName(archiveName);
            // A missing row or an unusable archive name gets a code of its own.
            // ConvertAllFileAttachments stops at the general failure but passes over this one.
            if (!found || !ArchivePath(projectDirectory, archiveName, path)) {
                LogServerMessage(kLogUnusualActivity,
                                 "Failed to convert an attachment file to the database because a "
                                 "corresponding file attachment record could not be found.");
                return int32_t{kArchiveMoveNoRecord};
            }
            QVariant size;
            // The size in the row decides how many bytes are read from the file, so a file shorter
            // than its row says is not stored.
            GetCurrentValue(QtColumnName<D>(D::FileSize), size);
            const int32_t stored = m_archive.AddArchiveFileToArchiveTable(
                archiveName.GetText(), path.GetText(), static_cast<int32_t>(size.toLongLong()));
            // The codes for a file that cannot be opened or read are passed on unchanged, and the
            // flag keeps pointing to the file.
            if (stored != kArchiveMoveDone) {
                return stored;
            }
            // The flag changes only after the data is stored. The file itself is left in place;
            // ConvertAllFileAttachments removes it later.
            return SetCurrentInDatabase(true);
        });
}

int32_t CQtDbTblFileAttachment::ConvertArchiveFileToDatabase(int32_t recordId,
                                                             const char* projectDirectory,
                                                             const uint8_t* bytes, int32_t length,
                                                             bool storeInDatabase) {
    return GuardOperation(
        kClassName, "ConvertArchiveFileToDatabase", int32_t{kArchiveMoveFailed}, [&] {
            bool found = false;
            CNBString archiveName;
            CNBString path;
            if (recordId == 0) {
                return int32_t{kArchiveMoveFailed};
            }
            if (SeekToAttachmentRecord(recordId, found) && found) {
                GetStrArchivedFileName(archiveName);
            }
            // A path is needed only when the bytes go to a file. For the database, the archive
            // name alone is enough and the project directory is not looked at.
            if (!found || (!storeInDatabase && !ArchivePath(projectDirectory, archiveName, path))) {
                LogServerMessage(kLogWarning,
                                 "Failed to convert an attachment file to the database because a "
                                 "corresponding file attachment record could not be found.");
                return int32_t{kArchiveMoveFailed};
            }
            if (storeInDatabase) {
                // All the reasons for not storing the bytes become the general failure here,
                // because no file is involved that could be missing or unreadable.
                if (m_archive.AddArchiveDataToArchiveTable(archiveName.GetText(), bytes, length) !=
                    kArchiveMoveDone) {
                    return int32_t{kArchiveMoveFailed};
                }
                return SetCurrentInDatabase(true);
            }
            if (CheckPathAccess(path.GetText(), 'e')) {
                LogServerMessage(
                    kLogWarning,
                    WithName("While converting archive data to a file, a file with the "
                             "name %s already existed.",
                             archiveName.GetText())
                        .c_str());
                return int32_t{kArchiveMoveDone};
            }
            // The length is checked before the cast, which would turn -1 into a huge size. A null
            // pointer is accepted with length 0 and gives an empty file.
            if (length < 0 || (bytes == nullptr && length > 0) ||
                !WriteFileReplacing(path.GetText(), bytes, static_cast<size_t>(length))) {
                return int32_t{kArchiveMoveFailed};
            }
            return SetCurrentInDatabase(false);
        });
}

// Changes the flag and nothing else: no file is written and the archive row stays. The caller has
// to see to it that the file exists.
bool CQtDbTblFileAttachment::SetFileAttachmentSettingToNotInDB(int32_t recordId) {
    return GuardOperation(kClassName, "SetFileAttachmentSettingToNotInDB", false, [&] {
        bool found = false;
        if (recordId == 0) {
            return false;
        }
        if (!SeekToAttachmentRecord(recordId, found) || !found) {
            LogServerMessage(kLogWarning,
                             "Failed to update to update a file attachment record because the "
                             "record could not be found.");
            return false;
        }
        return SetCurrentInDatabase(false) == kArchiveMoveDone;
    });
}

bool CQtDbTblFileAttachment::GetFileAttachmentTempFileFromDatabase(const char* archiveName,
                                                                   CNBString& path) {
    return m_archive.GetFileAttachmentTempFileFromDatabase(archiveName, path);
}

bool CQtDbTblFileAttachment::GetArchiveDataAsByteArray(int32_t recordId,
                                                       std::vector<uint8_t>& bytes) {
    return GuardOperation(kClassName, "GetArchiveDataAsByteArray", false, [&] {
        bool found = false;
        CNBString archiveName;
        QByteArray data;
        // The name lookup must succeed before the archive is asked. An archive without bytes
        // counts as a failure, so bytes is overwritten only with real data.
        if (!LookUpAttachment(recordId, found, archiveName) || !found ||
            !m_archive.GetArchiveDataAsByteArray(archiveName.GetText(), data)) {
            return false;
        }
        bytes.assign(data.begin(), data.end());
        return true;
    });
}

bool CQtDbTblFileAttachment::GetArchiveFileFromDatabase(const char* folder, int32_t recordId,
                                                        CNBString& archiveName) {
    return GuardOperation(kClassName, "GetArchiveFileFromDatabase", false, [&] {
        bool found = false;
        CNBString path;
        // The name is checked before it is joined to the folder, so a name with a folder part
        // creates no file. It is handed back to the caller, who needs it to see whether other
        // attachments still use the archive.
        if (!LookUpAttachment(recordId, found, archiveName) || !found ||
            !IsPlainArchiveName(archiveName) ||
            JoinPath(folder != nullptr ? folder : "", archiveName.GetText(), path) == 0) {
            return false;
        }
        return m_archive.CreateArchiveFileFromDatabase(path.GetText(), archiveName.GetText()) ==
               kArchiveMoveDone;
    });
}

int32_t CQtDbTblFileAttachment::ConvertArchiveFileFromDatabase(int32_t recordId,
                                                               const char* projectDirectory) {
    return GuardOperation(
        kClassName, "ConvertArchiveFileFromDatabase", int32_t{kArchiveMoveFailed}, [&] {
            CNBString folder;
            CNBString archiveName;
            BuildAttachmentDirectoryPath(folder,
                                         projectDirectory != nullptr ? projectDirectory : "");
            // The file has to be in place before the archive row may go, because from then on it
            // is the only copy.
            if (!GetArchiveFileFromDatabase(folder.GetText(), recordId, archiveName)) {
                return int32_t{kArchiveMoveFailed};
            }
            const int32_t others =
                CountOfOtherAttachmentsUsingArchiveData(archiveName.GetText(), recordId);
            // If attachments 3 and 4 share an archive, converting 3 writes the file, counts one
            // other user and keeps the archive row. Converting 4 finds the file in place, counts 0
            // because the flag of 3 is now cleared, and deletes the archive row.
            if (others < 0 ||
                (others == 0 && !m_archive.DeleteArchiveRecord(archiveName.GetText()))) {
                return int32_t{kArchiveMoveFailed};
            }
            return RunUpdateOrDelete(
                       "UPDATE ATTACHMT SET AttachInDB=0 WHERE PROJECTID = ? AND IDRECORD = ?",
                       recordId)
                       ? int32_t{kArchiveMoveDone}
                       : int32_t{kArchiveMoveFailed};
        });
}

bool CQtDbTblFileAttachment::ConvertAllFileAttachments(bool toDatabase, int32_t sizeLimitMegabytes,
                                                       const char* projectDirectory) {
    static constexpr const char* kFirst =
        "Unable to convert all file attachments on startup because ";
    const auto fail = [](const char* reason) {
        LogServerMessage(kLogError, (std::string(kFirst) + reason).c_str());
        return false;
    };
    return GuardOperation(kClassName, "ConvertAllFileAttachments", false, [&] {
        // In 64 bits, so a large limit cannot wrap to a small one.
        const uint64_t limit = uint64_t{static_cast<uint32_t>(sizeLimitMegabytes)} << 20;
        std::vector<int32_t> ids;
        // The ids are collected first and converted afterwards, because a conversion moves the
        // same cursor with SeekToAttachmentRecord and would upset a walk still under way.
        for (bool more = Top(); more && !Eof(); more = Skip(1)) {
            if (GetCursor() == nullptr || !GetCursor()->IsValid()) {
                return fail(" an error occurred reading the file attachment table.");
            }
            const bool inDatabase = GetFileAttachmentInDB();
            QVariant size;
            GetCurrentValue(QtColumnName<D>(D::FileSize), size);
            // A limit of 25 gives 26214400 bytes, and a file of exactly that size still goes in. A
            // negative stored size becomes a huge unsigned number and stays out. On the way out of
            // the database no limit applies.
            if (toDatabase ? (!inDatabase && static_cast<uint64_t>(size.toLongLong()) <= limit)
                           : inDatabase) {
                ids.push_back(GetRecordID());
            }
        }
        std::vector<int32_t> moved;
        for (const int32_t id : ids) {
            if (toDatabase) {
                const int32_t code = ConvertArchiveFileToDatabase(id, projectDirectory);
                // Only the general failure ends the run. A file that cannot be opened or read, or
                // a row that is gone, is passed over; its attachment keeps its state and is not
                // put on the list of files to delete.
                if (code == kArchiveMoveFailed) {
                    return fail(" an error occurred while converting the file to the database.");
                }
                if (code == kArchiveMoveDone) {
                    moved.push_back(id);
                }
            } else if (ConvertArchiveFileFromDatabase(id, projectDirectory) == kArchiveMoveFailed) {
                return fail(" an error occurred while creating the file from the database.");
            }
        }
        // The files go only once their data is in the database.
        for (const int32_t id : moved) {
            bool found = false;
            CNBString archiveName;
            CNBString path;
            if (!LookUpAttachment(id, found, archiveName)) {
                return false;
            }
            // Two moved attachments may share one file. The first turn deletes it, and for the
            // second the access test fails, so nothing is done. A file that cannot be deleted does
            // not make the conversion fail.
            if (found && ArchivePath(projectDirectory, archiveName, path) &&
                CheckPathAccess(path.GetText(), 'r')) {
                DeletePath(path.GetText());
            }
        }
        return true;
    });
}

// Every row read counts towards the numbers the cache hands out next.
void CQtDbTblFileAttachment::NoteArchiveNumber(const char* archiveName) {
    // Takes the digits at the start of the name: "123.dat" gives 123, and a name without leading
    // digits gives 0, which raises nothing. The name must not be null. The highest number only
    // grows, so the order of the rows does not matter.
    const auto number = static_cast<uint32_t>(std::strtoul(archiveName, nullptr, 10));
    if (number > m_nHighestArchiveNumber) {
        m_nHighestArchiveNumber = number;
    }
}

bool CQtDbTblFileAttachment::ReadEachField(CItemWithDBRecordId* record) {
    if (!CQtDbTblParentRows::ReadEachField(record)) {
        return false;
    }
    // The cast relies on this table reading into CFileAttachment records and nothing else. It
    // comes after the base read, because the archive name is not in the record before that.
    NoteArchiveNumber(static_cast<CFileAttachment*>(record)->GetArchiveFile().GetText());
    return true;
}
