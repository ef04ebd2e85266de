/*
 * Builds SQL text for one table, runs it through Qt's SQL classes and keeps a row buffer for
 * writes. Select fills the cursor's own query, which the moving and value methods then read;
 * writes go through Run on a statement obtained from the connection. An update or delete first
 * needs PrimeUpdate or PrimeDelete on a current row, because these store the key values that
 * KeyCondition later turns into the WHERE part. The column list ties it together: its order is the
 * order of the selection, so a column's place in it is also its place in the result.
 */
#include "serverbase/rdbms/qt_sql_cursor.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlField>

#include "serverbase/rdbms/qt_db_connection.h"

// The query is built from m_pDatabase, so that member must stay declared before m_query. Without a
// database the column list stays empty, which makes Select return false, and Run returns -1.
CHVQSqlCursor::CHVQSqlCursor(const char* tableName, CQtDbConnection* connection, bool autopopulate,
                             const QSqlRecord& recordInfo)
    : m_strTable(QString::fromLatin1(tableName)),
      m_pConnection(connection),
      m_pDatabase(connection != nullptr ? connection->DatabaseHandle() : nullptr),
      m_query(m_pDatabase != nullptr ? QSqlQuery(*m_pDatabase) : QSqlQuery()) {
    if (m_pDatabase != nullptr) {
        m_columns = autopopulate ? connection->TableRecord(m_strTable) : recordInfo;
    }
    m_editBuffer = m_columns;
}

// The remembered places refer to the column list, so they must go with it. With the primary index
// empty, KeyCondition yields no text and Update and Del return -1.
void CHVQSqlCursor::ClearColumns() {
    m_query.finish();
    m_columns.clear();
    m_staticIndexes.clear();
    m_editBuffer.clear();
    m_primaryIndex.clear();
}

// The columns, primary index, remembered places and the trimmed and forward-only settings survive;
// the filter, clause, key values and buffer contents do not.
void CHVQSqlCursor::Restart() {
    m_query.finish();
    m_filter.clear();
    m_clause = {};
    m_keyValues.clear();
    m_editBuffer = m_columns;
}

QSqlIndex CHVQSqlCursor::Index(const QStringList& names) const {
    QSqlIndex index(m_strTable);
    for (const QString& name : names) {
        const int at = m_columns.indexOf(name);
        if (at >= 0) {
            index.append(m_columns.field(at));
        }
    }
    return index;
}

// "NAME desc" gives a descending index on NAME, and "NAME" alone an ascending one. Three words, or
// a second word other than ASC or DESC, give an empty index, which Select treats as no ORDER BY.
QSqlIndex CHVQSqlCursor::SortIndex(const QString& sortText) const {
    const QStringList words = sortText.simplified().split(' ', Qt::SkipEmptyParts);
    QSqlIndex index(m_strTable);
    if (words.isEmpty() || words.size() > 2) {
        return index;
    }
    bool descending = false;
    if (words.size() == 2) {
        if (words[1].compare("DESC", Qt::CaseInsensitive) == 0) {
            descending = true;
        } else if (words[1].compare("ASC", Qt::CaseInsensitive) != 0) {
            return index;
        }
    }
    const int at = m_columns.indexOf(words[0]);
    if (at >= 0) {
        index.append(m_columns.field(at), descending);
    }
    return index;
}

QString CHVQSqlCursor::Columns() const {
    QStringList names;
    for (int i = 0; i < m_columns.count(); ++i) {
        names << m_columns.fieldName(i);
    }
    return names.join(", ");
}

bool CHVQSqlCursor::Select() {
    return Select(QSqlIndex());
}

// With the filter IDRECORD = 1 and the clause "A>? OR B>?", the text ends in "WHERE IDRECORD=? AND
// (A>? OR B>?)".
bool CHVQSqlCursor::Select(const QSqlIndex& sort) {
    m_query.clear();
    if (m_pConnection != nullptr) {
        // Writes still waiting on the connection go out first, so that the selection can see them.
        m_pConnection->SendWaitingWrites();
    }
    if (m_pDatabase == nullptr || m_columns.isEmpty()) {
        m_lastError = QSqlError("", "The table has no columns.", QSqlError::StatementError);
        return false;
    }
    QString statement = "SELECT " + Columns() + " FROM " + m_strTable;
    QStringList conditions;
    for (const Condition& condition : m_filter) {
        conditions << condition.column + "=?";
    }
    if (!m_clause.text.isEmpty()) {
        // The parentheses keep an OR inside the clause from loosening the filter conditions joined
        // to it by AND.
        conditions << "(" + m_clause.text + ")";
    }
    if (!conditions.isEmpty()) {
        statement += " WHERE " + conditions.join(" AND ");
    }
    QStringList order;
    for (int i = 0; i < sort.count(); ++i) {
        order << sort.fieldName(i) + (sort.isDescending(i) ? " DESC" : "");
    }
    if (!order.isEmpty()) {
        statement += " ORDER BY " + order.join(", ");
    }
    // Qt needs the forward-only mode set before the statement is prepared and run.
    m_query.setForwardOnly(m_bForwardOnly);
    if (!m_query.prepare(statement)) {
        m_lastError = m_query.lastError();
        return false;
    }
    // Values are bound by position, so the filter's come first and the clause's after them, as in
    // the text.
    for (const Condition& condition : m_filter) {
        m_query.addBindValue(condition.value);
    }
    for (const QVariant& value : m_clause.values) {
        m_query.addBindValue(value);
    }
    if (!m_query.exec()) {
        m_lastError = m_query.lastError();
        return false;
    }
    return true;
}

bool CHVQSqlCursor::First() {
    return m_query.isActive() && m_query.first();
}

bool CHVQSqlCursor::Next() {
    return m_query.isActive() && m_query.next();
}

bool CHVQSqlCursor::Last() {
    return m_query.isActive() && m_query.last();
}

bool CHVQSqlCursor::Skip(int count) {
    if (!m_query.isActive()) {
        return false;
    }
    // Forward-only results take single steps only.
    if (m_bForwardOnly && count == 1) {
        return m_query.next();
    }
    return m_query.seek(count, true);
}

QVariant CHVQSqlCursor::Value(const QString& column) const {
    // The selection lists the cursor's columns in their order. The query's
    // own record() would fetch every value of the row on each call.
    return IsValid() ? ValueAt(m_columns.indexOf(column)) : QVariant();
}

// Names are compared by address, not by text: the same word at another address just gets an entry
// of its own with the same place. A missing column is remembered too, as -1.
int CHVQSqlCursor::StaticColumnIndex(const char* name) const {
    for (const auto& [known, at] : m_staticIndexes) {
        if (known == name) {
            return at;
        }
    }
    const int at = m_columns.indexOf(QString::fromLatin1(name));
    m_staticIndexes.emplace_back(name, at);
    return at;
}

QVariant CHVQSqlCursor::ValueAt(int at) const {
    if (at < 0 || !IsValid()) {
        return QVariant();
    }
    QVariant value = m_query.value(at);
    // Only text is shortened, and only at its end: "AB  " goes from length 4 to 2, and text of
    // nothing but white space becomes empty.
    if (m_bTrimmed && !value.isNull() && value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        int end = static_cast<int>(text.size());
        while (end > 0 && text.at(end - 1).isSpace()) {
            --end;
        }
        if (end < text.size()) {
            text.truncate(end);
            value = text;
        }
    }
    return value;
}

void CHVQSqlCursor::SetGeneratedFlags(QSqlRecord* buffer, bool generated) {
    if (buffer == nullptr) {
        return;
    }
    for (int i = 0; i < buffer->count(); ++i) {
        buffer->setGenerated(i, generated);
    }
}

// The buffer keeps the values it last held, for instance from a primed row, and all of them go
// into the insert unless a flag is turned off.
QSqlRecord* CHVQSqlCursor::PrimeInsert() {
    if (m_query.isActive() && !m_query.isValid()) {
        m_query.first();
    }
    SetGeneratedFlags(&m_editBuffer, true);
    return &m_editBuffer;
}

// The key is stored apart from the buffer, so a row is still found when its key column is changed.
// With key 1 in the row and 2 set in the buffer, the update sets 2 where the key is 1.
void CHVQSqlCursor::RememberKey() {
    m_keyValues.clear();
    for (int i = 0; i < m_primaryIndex.count(); ++i) {
        m_keyValues.push_back(Value(m_primaryIndex.fieldName(i)));
    }
    for (int i = 0; i < m_editBuffer.count(); ++i) {
        m_editBuffer.setValue(i, Value(m_editBuffer.fieldName(i)));
    }
}

QSqlRecord* CHVQSqlCursor::PrimeUpdate() {
    SetGeneratedFlags(&m_editBuffer, true);
    if (!IsValid()) {
        return nullptr;
    }
    RememberKey();
    // Setting a value in a QSqlRecord does not set its generated flag, so the caller must flag
    // each column it wants written.
    SetGeneratedFlags(&m_editBuffer, false);
    return &m_editBuffer;
}

QSqlRecord* CHVQSqlCursor::PrimeDelete() {
    SetGeneratedFlags(&m_editBuffer, true);
    if (!IsValid()) {
        return nullptr;
    }
    RememberKey();
    return &m_editBuffer;
}

// Key values are appended behind those already in the vector, so a caller must add its SET values
// first. The text is empty when there is no primary index or no row has been primed.
QString CHVQSqlCursor::KeyCondition(std::vector<QVariant>& values) const {
    QStringList conditions;
    for (int i = 0; i < m_primaryIndex.count() && i < static_cast<int>(m_keyValues.size()); ++i) {
        conditions << m_primaryIndex.fieldName(i) + "=?";
        values.push_back(m_keyValues[static_cast<size_t>(i)]);
    }
    return conditions.join(" AND ");
}

int CHVQSqlCursor::Run(const QString& statement, std::vector<QVariant> values, bool invalidate,
                       const CQtDbConnection::WriteFailed& failed) {
    if (m_pDatabase == nullptr) {
        m_lastError = QSqlError("", "The table has no database.", QSqlError::ConnectionError);
        return -1;
    }
    // Only a call with a failure report can be queued; Del passes none, so its statement runs at
    // once.
    if (failed && m_pConnection->IsDeferringWrites()) {
        m_pConnection->QueueWrite(statement, std::move(values), failed);
        if (invalidate) {
            m_query.finish();
        }
        return 1;
    }
    QSqlQuery* query = m_pConnection->PreparedQuery(statement, m_lastError);
    if (query == nullptr) {
        return -1;
    }
    // Positions count from zero in the order of the "?" marks, and binding by position replaces
    // what an earlier run left in a reused statement.
    for (size_t i = 0; i < values.size(); ++i) {
        query->bindValue(static_cast<int>(i), values[i]);
    }
    if (!query->exec()) {
        // The error is copied before the connection is told to forget the statement, since the
        // query belongs to the connection.
        m_lastError = query->lastError();
        m_pConnection->ForgetPreparedQuery(statement);
        return -1;
    }
    const int written = query->numRowsAffected();
    if (invalidate) {
        m_query.finish();
    }
    return written;
}

int CHVQSqlCursor::Insert(bool invalidate, const CQtDbConnection::WriteFailed& failed) {
    QStringList names;
    QStringList marks;
    std::vector<QVariant> values;
    for (int i = 0; i < m_editBuffer.count(); ++i) {
        if (m_editBuffer.isGenerated(i)) {
            names << m_editBuffer.fieldName(i);
            marks << "?";
            values.push_back(m_editBuffer.value(i));
        }
    }
    // With no column flagged there is nothing to send, and the result is 0 rows rather than an
    // error.
    if (names.isEmpty()) {
        return 0;
    }
    return Run("INSERT INTO " + m_strTable + " (" + names.join(", ") + ") VALUES (" +
                   marks.join(", ") + ")",
               std::move(values), invalidate, failed);
}

int CHVQSqlCursor::Update(bool invalidate, const CQtDbConnection::WriteFailed& failed) {
    QStringList sets;
    std::vector<QVariant> values;
    for (int i = 0; i < m_editBuffer.count(); ++i) {
        if (m_editBuffer.isGenerated(i)) {
            sets << m_editBuffer.fieldName(i) + "=?";
            values.push_back(m_editBuffer.value(i));
        }
    }
    int written = 0;
    const QString key = KeyCondition(values);
    if (key.isEmpty()) {
        // Without a key an update would reach every row.
        m_lastError = QSqlError("", "The table has no primary index.", QSqlError::StatementError);
        written = -1;
    } else if (!sets.isEmpty()) {
        written = Run("UPDATE " + m_strTable + " SET " + sets.join(", ") + " WHERE " + key,
                      std::move(values), invalidate, failed);
    }
    // All flags are set again whatever the outcome, so another partial update needs PrimeUpdate
    // first.
    SetGeneratedFlags(&m_editBuffer, true);
    return written;
}

// The row is found by the stored key alone; changes made to the buffer after priming have no
// effect here.
int CHVQSqlCursor::Del(bool invalidate) {
    std::vector<QVariant> values;
    const QString key = KeyCondition(values);
    if (key.isEmpty()) {
        m_lastError = QSqlError("", "The table has no primary index.", QSqlError::StatementError);
        return -1;
    }
    return Run("DELETE FROM " + m_strTable + " WHERE " + key, values, invalidate);
}

QString CHVQSqlCursor::LastErrorText() const {
    const QString text = m_lastError.databaseText();
    return text.isEmpty() ? m_lastError.driverText() : text;
}
