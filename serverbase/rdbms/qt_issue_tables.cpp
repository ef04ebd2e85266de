/*
 * Reads and writes the issue tables of a project through Qt SQL, either one column of the current
 * row at a time or a whole project per table in a bulk read. The bulk reads build a range clause,
 * pass it to ReadProjectRows, which makes one record per row, and get that record back in a
 * callback that trims its texts and hands it to its owner. Issues and events therefore have to be
 * loaded, and their lists sorted by record id, before the rows that hang on them are read. The
 * issue table also keeps a number counter, set from the highest stored number when the table
 * opens.
 */
#include "serverbase/rdbms/qt_issue_tables.h"

#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <string>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_sql_cursor.h"

namespace qt_issue_rows {

// The bulk reads strip a text at both ends; the cursor trims only its end.
template <class Set>
void StripBoth(const CNBString& text, Set&& set) {
    // Works on a copy because text may refer to the very field that set is about to overwrite; the
    // trimmed text has to stay intact until set returns.
    CNBString stripped(text);
    stripped.Trim();
    set(stripped.GetText());
}

}  // namespace qt_issue_rows

using namespace qt_issue_rows;

// Builds the SQL text and its bound values side by side, so the values must stay in the order of
// their question marks. For issues 10 to 20 and the column idDefRec it gives "idDefRec BETWEEN ?
// AND ?" with 10 and 20. Column and table names go into the text itself, so they have to come from
// the table descriptions and not from user input.
CHVQSqlCursor::Clause QtIssueRangeClause(const CIssueIdRange& range, const char* column,
                                         const char* parentTable, const char* parentColumn,
                                         int32_t projectId) {
    if (range.IsWhole()) {
        return {};
    }
    // BETWEEN includes both ends, so range.first and range.last are themselves read.
    const QString between = " BETWEEN ? AND ?";
    if (parentTable == nullptr) {
        return {QString::fromLatin1(column) + between,
                {QtDbLongValue(range.first), QtDbLongValue(range.last)}};
    }
    // The inner select needs its own PROJECTID condition, since the cursor's project filter
    // applies to the outer table alone. The project's value comes first because its question mark
    // does.
    return {QString::fromLatin1(column) + " IN (SELECT IDRECORD FROM " + parentTable +
                " WHERE PROJECTID = ? AND " + parentColumn + between + ")",
            {QtDbLongValue(projectId), QtDbLongValue(range.first), QtDbLongValue(range.last)}};
}

// Selects the project's rows, turns each into a new R through Table::Columns and passes it to take
// together with its owner's id. The body stands in this source file, so the bulk reads that use it
// have to stand here as well.
template <class D, class R, class Table>
template <class Take>
bool CQtDbTblIssueRows<D, R, Table>::ReadProjectRows(const char* className, const char* operation,
                                                     CHVQSqlCursor::Clause clause, Take&& take) {
    return CQtDbTblGeneric::GuardOperation(className, operation, false, [&] {
        CQtDbConnection* connection = this->GetQtDbConnection();
        if (connection == nullptr) {
            CQtDbTblGeneric::LogOperationError(className, operation);
            return false;
        }
        // The cursor is fetched after the reset has succeeded, and a table without one cannot be
        // read.
        if (!this->ResetCursor() || this->GetCursor() == nullptr) {
            return false;
        }
        CHVQSqlCursor& cursor = *this->GetCursor();
        // The project filter is set whatever the clause holds, so an empty clause means the whole
        // project and not the whole table.
        cursor.SetFilter({{"PROJECTID", QtDbLongValue(this->m_nProjectId)}}, std::move(clause));
        if (!cursor.Select(this->m_primaryIndex)) {
            // Since this path answers true, a caller that must tell a failed query from an empty
            // project has to look at the last error or at the connection's broken mark.
            this->SetConnectionBroken(true);
            const std::string text = std::string("A query for table ") + D::kTableName +
                                     " failed because the RDBMS database connection was broken.";
            this->m_strLastError.Append(text.c_str());
            LogServerMessage(kLogSevereError, text.c_str());
            return true;
        }
        for (bool row = cursor.First(); row; row = cursor.Next()) {
            // A new record for each row, because take receives ownership of it and may keep it.
            auto record = std::make_unique<R>();
            // The member list does not walk the record id, so it is copied from the table's
            // current row.
            record->SetRecordID(this->GetRecordID());
            // The reader belongs to one row: its parent is known once Columns has walked that row,
            // which is why GetParent is asked for afterwards.
            CQtRowReader<D> reader(*this);
            Table::Columns(reader, *record);
            take(std::move(record), reader.GetParent());
        }
        connection->SetTimeStampNow();
        return true;
    });
}

// DEFECTS

bool CQtDbTblDefect::GetHighestDefectNum(int32_t* highest) {
    // Asks the database for the maximum instead of walking the rows. The result is written to
    // highest at the very end, so a search that fails leaves 0 there and answers false.
    return GuardOperation(kClassName, "GetHighestDefectNum", false, [&] {
        int32_t found = 0;
        if (highest != nullptr) {
            *highest = 0;
        }
        CQtDbConnection* connection = GetQtDbConnection();
        // Without a place for the result there is nothing to search, and the answer is true;
        // without an open database it is false.
        if (highest == nullptr || connection == nullptr || connection->GetDatabase() == nullptr) {
            return highest == nullptr;
        }
        QSqlQuery query(*connection->GetDatabase());
        // Qt wants the forward-only mode set before the query is prepared or run.
        query.setForwardOnly(connection->GetOptions().m_bForwardOnly);
        // Negative numbers are stored in unsigned form, -1 as 4294967295, and would win any MAX.
        // The bound at the largest int32_t leaves them out: of 30 and 4294967295 the answer is 30.
        if (!query.prepare("SELECT MAX(DEFECTNUM) FROM DEFECTS WHERE PROJECTID = ? AND "
                           "DEFECTNUM <= 2147483647")) {
            return false;
        }
        query.addBindValue(QtDbLongValue(m_nProjectId));
        // A failed search must not start the numbers again at 1.
        if (!query.exec()) {
            return false;
        }
        // MAX without a GROUP BY gives one row even when no issue matches, and its value is then
        // NULL, so found stays 0.
        if (query.next() && !query.value(0).isNull()) {
            found = QtDbLongFromValue(query.value(0));
        }
        *highest = found;
        return true;
    });
}

// Prepares the counter once the table can be read: a highest number of 57 makes 58 the next one,
// and an empty project starts at 1. A failed search is passed on as false, so that numbering never
// starts from a guess.
bool CQtDbTblDefect::InitializeAfterOpen() {
    int32_t highest = 0;
    if (!GetHighestDefectNum(&highest)) {
        return false;
    }
    m_counter.StartAfter(highest);
    return true;
}

// Hands the counter a way to look up the highest stored number, used for a move that asks for a
// scan. With the counter at 58, a move to 40 is ignored without a scan; with one it is accepted if
// the highest stored number is 30, but not if it is 57. The answer is true whether or not the
// counter moved.
bool CQtDbTblDefect::SetNextDefectNum(int32_t number, bool scanTable) {
    m_counter.MoveTo(number, scanTable,
                     [&](int32_t& highest) { return GetHighestDefectNum(&highest); });
    return true;
}

// Shared body of the id getters. Without a current row the answer is -1, which is also what a
// stored 4294967295 reads as, so -1 alone does not tell the two apart.
int32_t CQtDbTblDefect::GetLong(const char* operation, int32_t column) {
    return GuardOperation(kClassName, operation, int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(column), -1); });
}

// Shared body of the id setters. It updates one column of the current row at once, storing -1 as
// 4294967295, and answers false without a current row.
bool CQtDbTblDefect::SetLong(const char* operation, int32_t column, int32_t value) {
    return GuardOperation(kClassName, operation, false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(column), QtDbLongValue(value));
    });
}

// The accessors from here on differ in the operation name and the column index. The index is a
// plain integer, so the compiler cannot notice a getter and setter that name different columns.
int32_t CQtDbTblDefect::GetProductID() {
    return GetLong("GetProductID", D::idProduct);
}
int32_t CQtDbTblDefect::GetDispositionID() {
    return GetLong("GetDispositionID", D::idDisposit);
}
int32_t CQtDbTblDefect::GetTypeID() {
    return GetLong("GetTypeID", D::idType);
}
int32_t CQtDbTblDefect::GetPriorityID() {
    return GetLong("GetPriorityID", D::idPriority);
}
int32_t CQtDbTblDefect::GetComponentID() {
    return GetLong("GetComponentID", D::idCompon);
}
int32_t CQtDbTblDefect::GetSeverityID() {
    return GetLong("GetSeverityID", D::idSeverity);
}
int32_t CQtDbTblDefect::GetEnteredByID() {
    return GetLong("GetEnteredByID", D::idEnterBy);
}
int32_t CQtDbTblDefect::GetCreatedByUserID() {
    return GetLong("GetCreatedByUserID", D::idCreateBy);
}
int32_t CQtDbTblDefect::GetModifiedByUserID() {
    return GetLong("GetModifiedByUserID", D::idModifyBy);
}
bool CQtDbTblDefect::SetTypeID(int32_t id) {
    return SetLong("SetTypeID", D::idType, id);
}
bool CQtDbTblDefect::SetProductID(int32_t id) {
    return SetLong("SetProductID", D::idProduct, id);
}
bool CQtDbTblDefect::SetDispositionID(int32_t id) {
    return SetLong("SetDispositionID", D::idDisposit, id);
}
bool CQtDbTblDefect::SetPriorityID(int32_t id) {
    return SetLong("SetPriorityID", D::idPriority, id);
}
bool CQtDbTblDefect::SetComponentID(int32_t id) {
    return SetLong("SetComponentID", D::idCompon, id);
}
bool CQtDbTblDefect::SetSeverityID(int32_t id) {
    return SetLong("SetSeverityID", D::idSeverity, id);
}
bool CQtDbTblDefect::SetCreatedByUserID(int32_t id) {
    return SetLong("SetCreatedByUserID", D::idCreateBy, id);
}
bool CQtDbTblDefect::SetEnteredByID(int32_t id) {
    return SetLong("SetEnteredByID", D::idEnterBy, id);
}
bool CQtDbTblDefect::SetModifiedByUserID(int32_t id) {
    return SetLong("SetModifiedByUserID", D::idModifyBy, id);
}
// Changes the stored number of the current row and leaves m_counter where it is.
bool CQtDbTblDefect::SetDefectNum(int32_t number) {
    return SetLong("SetDefectNum", D::DefectNum, number);
}

// The range applies to the issue's own record id here, while the child tables apply it to their
// parent column. The list is not sorted afterwards, which the caller has to do before children are
// looked up in it.
bool CQtDbTblDefect::ReadAllDefectsIntoList(CDefectList* list, const CIssueIdRange& range) {
    if (list == nullptr) {
        return false;
    }
    return ReadProjectRows(
        kClassName, "ReadAllDefectsIntoList",
        QtIssueRangeClause(range, QtColumnName<D>(D::idRecord)),
        [&](std::unique_ptr<CDefect> issue, int32_t) {
            StripBoth(issue->GetSummary(), [&](const char* t) { issue->SetSummary(t); });
            StripBoth(issue->GetReference(), [&](const char* t) { issue->SetReference(t); });
            StripBoth(issue->GetWorkaround(), [&](const char* t) { issue->SetWorkaround(t); });
            // Ownership leaves the unique_ptr at this point; nothing here deletes the issue any
            // more.
            list->AddItem(issue.release());
        });
}

// Reads just the ids, in ascending order, without building issues. The vector is emptied before
// anything can fail, so ids of an earlier call never survive a failure.
bool CQtDbTblDefect::ReadAllDefectRecordIds(std::vector<int32_t>& ids) {
    ids.clear();
    return GuardOperation(kClassName, "ReadAllDefectRecordIds", false, [&] {
        CQtDbConnection* connection = GetQtDbConnection();
        if (connection == nullptr || connection->GetDatabase() == nullptr) {
            LogOperationError(kClassName, "ReadAllDefectRecordIds");
            return false;
        }
        QSqlQuery query(*connection->GetDatabase());
        // The rows are walked once from start to end, so the result need not be kept for going
        // back.
        query.setForwardOnly(true);
        if (!query.prepare("SELECT IDRECORD FROM DEFECTS WHERE PROJECTID = ? ORDER BY IDRECORD")) {
            return false;
        }
        query.addBindValue(QtDbLongValue(m_nProjectId));
        // Unlike the row reads, a failure here must not pass for no issues.
        if (!query.exec()) {
            SetLastError(query.lastError().text().toUtf8().constData());
            return false;
        }
        while (query.next()) {
            ids.push_back(QtDbLongFromValue(query.value(0)));
        }
        connection->SetTimeStampNow();
        return true;
    });
}

// DEFECTEVTS

const char* CQtDbTblDefectEvent::GetReleaseNotesVersion(CNBString& target) {
    // Without a current row target keeps its text and that text is the answer, so the caller can
    // put a default there first.
    return GuardOperation(kClassName, "GetReleaseNotesVersion", target.GetText(),
                          [&] { return GetCurrentText(QtColumnName<D>(D::RelVersion), target); });
}

int32_t CQtDbTblDefectEvent::GetEnteredByUserID() {
    return GuardOperation(kClassName, "GetEnteredByUserID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idUser), -1); });
}

int32_t CQtDbTblDefectEvent::GetOverrideWorkflowUserID() {
    return GuardOperation(kClassName, "GetOverrideWorkflowUserID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::OvrWFUsrID), -1); });
}

const char* CQtDbTblDefectEvent::GetStrAssignedUsers(CNBString& target) {
    return GuardOperation(kClassName, "GetStrAssignedUsers", target.GetText(),
                          [&] { return GetCurrentText(QtColumnName<D>(D::AsgndUsers), target); });
}

// Moves the current event row to another issue in the database; event objects already loaded keep
// the link they have.
bool CQtDbTblDefectEvent::SetDefectRecID(int32_t id) {
    return GuardOperation(kClassName, "SetDefectRecID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::ParentID), QtDbLongValue(id));
    });
}

bool CQtDbTblDefectEvent::SetReleaseNotesVersion(const char* text) {
    return GuardOperation(kClassName, "SetReleaseNotesVersion", false, [&] {
        // A null pointer is stored like an empty text.
        return UpdateCurrentColumn(QtColumnName<D>(D::RelVersion), QtDbText(text ? text : ""));
    });
}

bool CQtDbTblDefectEvent::SetEnteredByUserID(int32_t id) {
    return GuardOperation(kClassName, "SetEnteredByUserID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::idUser), QtDbLongValue(id));
    });
}

bool CQtDbTblDefectEvent::SetOverrideWorkflowUserID(int32_t id) {
    return GuardOperation(kClassName, "SetOverrideWorkflowUserID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::OvrWFUsrID), QtDbLongValue(id));
    });
}

bool CQtDbTblDefectEvent::SetStrAssignedUsers(const char* text) {
    return GuardOperation(kClassName, "SetStrAssignedUsers", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::AsgndUsers), QtDbText(text ? text : ""));
    });
}

bool CQtDbTblDefectEvent::SetEventAddOrder(int16_t order) {
    return GuardOperation(kClassName, "SetEventAddOrder", false, [&] {
        // The order number is signed and skips QtDbLongValue: -7 is stored as -7, whereas an id of
        // -1 becomes 4294967295.
        return UpdateCurrentColumn(QtColumnName<D>(D::OrderNum), QVariant(int{order}));
    });
}

bool CQtDbTblDefectEvent::ReadAllEventsIntoEventList(CDefectEventLoadList* list,
                                                     const CIssueIdRange& range) {
    if (list == nullptr) {
        return false;
    }
    return ReadProjectRows(kClassName, "ReadAllEventsIntoEventList",
                           QtIssueRangeClause(range, QtColumnName<D>(D::ParentID)),
                           [&](std::unique_ptr<CDefectEvent> event, int32_t issue) {
                               // Reading the columns does not set the event's issue link, so it is
                               // set here from the parent the reader found.
                               event->SetDefectID(issue);
                               StripBoth(event->GetNotes(),
                                         [&](const char* t) { event->SetNotes(t); });
                               StripBoth(event->GetReleaseVersion(),
                                         [&](const char* t) { event->SetReleaseVersion(t); });
                               // The load list only borrows the event, so whoever takes the events
                               // from the list has to delete them.
                               list->AddEvent(event.release());
                           });
}

// DEFLOG

CHVDateTime& CQtDbTblDefectLog::GetLogDateTime(CHVDateTime& target) {
    // The guard's answer is dropped because the method returns target in any case. Without a
    // current row target keeps the time it came with.
    GuardOperation(kClassName, "GetLogDateTime", false, [&] {
        QVariant value;
        if (!GetCurrentValue(QtColumnName<D>(D::dateLog), value)) {
            return false;
        }
        // A stored NULL is passed on as an invalid QDateTime instead of being converted.
        ParseDateTimeFromDb(value.isNull() ? QDateTime() : value.toDateTime(), target);
        return true;
    });
    return target;
}

int32_t CQtDbTblDefectLog::GetUserID() {
    return GuardOperation(kClassName, "GetUserID", int32_t{-1},
                          [&] { return GetCurrentLong(QtColumnName<D>(D::idUser), -1); });
}

bool CQtDbTblDefectLog::SetUserID(int32_t id) {
    return GuardOperation(kClassName, "SetUserID", false, [&] {
        return UpdateCurrentColumn(QtColumnName<D>(D::idUser), QtDbLongValue(id));
    });
}

bool CQtDbTblDefectLog::ReadAllLogEntriesIntoDefects(CDefectList* list,
                                                     const CIssueIdRange& range) {
    if (list == nullptr) {
        return false;
    }
    return ReadProjectRows(
        kClassName, "ReadAllLogEntriesIntoDefects",
        QtIssueRangeClause(range, QtColumnName<D>(D::idDefRec)),
        [&](std::unique_ptr<CDefectHistoryEvent> entry, int32_t issueId) {
            StripBoth(entry->GetText(), [&](const char* t) { entry->SetText(t); });
            // The lookup may find no issue; dynamic_cast passes a null through, and the entry is
            // then destroyed with its unique_ptr.
            if (auto* issue = dynamic_cast<CDefect*>(list->FindItemByRecordID(issueId))) {
                issue->AddHistoryEvent(std::move(entry));
            }
        });
}

// CUSTMVAL, CSTDEVTVAL

template <class D, class Table>
const char* QtDbTblCustomFieldValueBase<D, Table>::GetStrValue(CNBString& target) {
    // The base class depends on the template parameters, so its members are found only through
    // this->.
    return this->GuardOperation(kClassName, "GetStrValue", target.GetText(), [&] {
        return this->GetCurrentText(QtColumnName<D>(D::CustValue), target);
    });
}

template <class D, class Table>
bool QtDbTblCustomFieldValueBase<D, Table>::SetStrValue(const char* text) {
    return this->GuardOperation(kClassName, "SetStrValue", false, [&] {
        return this->UpdateCurrentColumn(QtColumnName<D>(D::CustValue), QtDbText(text ? text : ""));
    });
}

template <class D, class Table>
int32_t QtDbTblCustomFieldValueBase<D, Table>::GetCustomFieldDefinitionRecID() {
    return this->GuardOperation(kClassName, "GetCustomFieldDefinitionRecID", int32_t{-1}, [&] {
        return this->GetCurrentLong(QtColumnName<D>(D::idCustRec), -1);
    });
}

// The method bodies above are visible in this source file alone, so both tables have to be
// instantiated here; another table built on this base would need its own line or fail to link.
template class QtDbTblCustomFieldValueBase<CCustomFieldValuesDesc, CQtDbTblCustomFieldValue>;
template class QtDbTblCustomFieldValueBase<CCustomDefectEventFieldsDesc,
                                           QtDbTblCustomDefectEventFields>;

namespace qt_issue_rows {

// The owner found last serves the following rows of the same owner.
template <class Owner, class Find>
class CLastOwner {
public:
    explicit CLastOwner(Find find) : m_find(find) {}
    // A search that found nothing is remembered too, so a run of values without an owner costs one
    // search. Owners 7, 7, 9, 7 cost three. The rows need no particular order for a right result;
    // grouped ones just save searches.
    Owner* For(int32_t id) {
        if (!m_bFound || id != m_nId) {
            m_pOwner = m_find(id);
            m_nId = id;
            m_bFound = true;
        }
        return m_pOwner;
    }

private:
    Find m_find;
    // Borrowed from the list, so the list must not drop or replace its items while this object is
    // in use.
    Owner* m_pOwner = nullptr;
    int32_t m_nId = 0;
    // Tells that a search was made, not that it succeeded. Without it a first id of 0 would match
    // the initial m_nId and skip its search.
    bool m_bFound = false;
};

// Lets the caller name Owner while the type of the lambda, which cannot be written out, is
// deduced.
template <class Owner, class Find>
CLastOwner<Owner, Find> MakeLastOwner(Find find) {
    return CLastOwner<Owner, Find>(find);
}

void StripValue(CCustomValue& value) {
    StripBoth(value.GetValue(), [&](const char* t) { value.SetValue(t); });
}

}  // namespace qt_issue_rows

using namespace qt_issue_rows;

bool CQtDbTblCustomFieldValue::ReadAllCustomFieldValuesIntoDefects(CDefectList* list,
                                                                   const CIssueIdRange& range) {
    if (list == nullptr) {
        return false;
    }
    auto owners = MakeLastOwner<CDefect>(
        [&](int32_t id) { return dynamic_cast<CDefect*>(list->FindItemByRecordID(id)); });
    return ReadProjectRows(kClassName, "ReadAllCustomFieldValuesIntoDefects",
                           QtIssueRangeClause(range, QtColumnName<CCustomFieldValuesDesc>(
                                                         CCustomFieldValuesDesc::Parent)),
                           [&](std::unique_ptr<CCustomValue> value, int32_t issueId) {
                               StripValue(*value);
                               if (CDefect* issue = owners.For(issueId)) {
                                   // The value list stores untyped entries, so the released
                                   // pointer is cast to ListValue. Appending directly performs no
                                   // check for a value of the same field.
                                   issue->GetCustomValueList()->AppendItem(
                                       reinterpret_cast<ListValue>(value.release()));
                               }
                           });
}

bool QtDbTblCustomDefectEventFields::ReadAllCustomFieldValuesIntoEvents(
    CDefectEventLoadList* list, const CIssueIdRange& range) {
    if (list == nullptr) {
        return false;
    }
    auto owners =
        MakeLastOwner<CDefectEvent>([&](int32_t id) { return list->FindEventByRecordID(id); });
    using E = CDefectEventsDesc;
    // A value row knows its event but not its issue, so the range goes through the event table:
    // for issues 10 to 20 it keeps values whose parent is among the project's DEFECTEVTS rows with
    // ParentID from 10 to 20.
    return ReadProjectRows(
        "QtDbTblCustomDefectEventFields", "ReadAllCustomFieldValuesIntoEvents",
        QtIssueRangeClause(
            range, QtColumnName<CCustomDefectEventFieldsDesc>(CCustomDefectEventFieldsDesc::Parent),
            E::kTableName, QtColumnName<E>(E::ParentID), m_nProjectId),
        [&](std::unique_ptr<CCustomValue> value, int32_t eventId) {
            StripValue(*value);
            if (CDefectEvent* event = owners.For(eventId)) {
                // Goes through AddValue and not AppendItem, so for two values of one field the row
                // read later wins.
                event->GetCustomValueList().AddValue(std::move(value));
            }
        });
}
