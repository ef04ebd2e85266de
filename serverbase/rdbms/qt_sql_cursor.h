#pragma once
// CHVQSqlCursor: one table's selection and its row buffer over QSqlQuery.
// A selection is a filter of column = value conditions (bound, never spliced
// into the statement), optionally a clause of the table's own, and a sort
// index; a write names only the columns whose generated flag is set, so an
// update touches just what the table set:
//
//     CHVQSqlCursor cursor("OWNERLCK", &connection, true, QSqlRecord());
//     cursor.SetFilter({{"IDRECORD", 1}});
//     if (cursor.Select() && cursor.First()) {
//         QSqlRecord* row = cursor.PrimeUpdate();     // nothing generated yet
//         row->setValue("DbVersion", "7.0");
//         row->setGenerated("DbVersion", true);
//         cursor.Update(true);                        // 1 row
//     }
//
// Text values come back without trailing white space. Rows of an update or
// delete are found by the primary index values of the row primed. The
// columns and the write statements come from the connection, which keeps
// them while it stays open.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlError>
#include <QtSql/QSqlIndex>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <utility>
#include <vector>

#include "serverbase/rdbms/qt_db_connection.h"

class QSqlDatabase;

class CHVQSqlCursor {
public:
    struct Condition {
        QString column;
        QVariant value;
    };
    // A further test in the table's own words (a range, a sub-selection),
    // its "?" places bound to the values in order.
    struct Clause {
        QString text;
        std::vector<QVariant> values;
    };

    // With autopopulate the columns come from the driver, else from
    // recordInfo (in its order).
    CHVQSqlCursor(const char* tableName, CQtDbConnection* connection, bool autopopulate,
                  const QSqlRecord& recordInfo);
    CHVQSqlCursor(const CHVQSqlCursor&) = delete;
    CHVQSqlCursor& operator=(const CHVQSqlCursor&) = delete;

    int ColumnCount() const { return m_columns.count(); }
    bool HasColumn(const QString& name) const { return m_columns.indexOf(name) >= 0; }
    void SetTrimmed(bool trimmed) { m_bTrimmed = trimmed; }
    // Forgets every column (a closed table).
    void ClearColumns();
    // Back to the state of a new cursor on the same columns, without a
    // statement handle of its own made again.
    void Restart();
    CQtDbConnection* Connection() const { return m_pConnection; }
    void SetForwardOnly(bool forwardOnly) { m_bForwardOnly = forwardOnly; }

    // The index of those columns the cursor has, in the order given.
    QSqlIndex Index(const QStringList& names) const;
    // A column name, optionally followed by ASC or DESC; an empty index for
    // a name the cursor does not have.
    QSqlIndex SortIndex(const QString& sortText) const;
    void SetPrimaryIndex(const QSqlIndex& index) { m_primaryIndex = index; }
    const QSqlIndex& PrimaryIndex() const { return m_primaryIndex; }

    void SetFilter(std::vector<Condition> filter, Clause clause = {}) {
        m_filter = std::move(filter);
        m_clause = std::move(clause);
    }
    // False when the statement could not run.
    bool Select();
    bool Select(const QSqlIndex& sort);

    bool IsActive() const { return m_query.isActive(); }
    bool IsValid() const { return m_query.isActive() && m_query.isValid(); }
    bool First();
    bool Next();
    bool Last();
    bool Skip(int count);
    // The current row's value; null off a row or for a column not selected.
    QVariant Value(const QString& column) const;
    // The same by the column's place in the selection (-1 for none).
    QVariant ValueAt(int at) const;
    // The place of a column named by a text that lives as long as the
    // program (a description's name), looked up once per cursor.
    int StaticColumnIndex(const char* name) const;

    // The row buffer for an insert, as it stands, every column generated.
    QSqlRecord* PrimeInsert();
    // The current row, nothing generated; null off a row.
    QSqlRecord* PrimeUpdate();
    // The current row, every column generated; null off a row.
    QSqlRecord* PrimeDelete();
    QSqlRecord* EditBuffer() { return &m_editBuffer; }
    static void SetGeneratedFlags(QSqlRecord* buffer, bool generated);

    // Rows written, or -1 with the error kept. An invalidated selection
    // must be selected again before it is walked. With a failure report, an
    // insert or update waits while the connection defers writes, counted as
    // one row; the report tells a failure when it is sent.
    int Insert(bool invalidate, const CQtDbConnection::WriteFailed& failed = {});
    int Update(bool invalidate, const CQtDbConnection::WriteFailed& failed = {});
    int Del(bool invalidate);

    const QSqlError& LastError() const { return m_lastError; }
    void SetLastError(const QSqlError& error) { m_lastError = error; }
    // The database's text of the last error, else the driver's.
    QString LastErrorText() const;

private:
    QString Columns() const;
    // The primary index values of the current row.
    void RememberKey();
    QString KeyCondition(std::vector<QVariant>& values) const;
    int Run(const QString& statement, std::vector<QVariant> values, bool invalidate,
            const CQtDbConnection::WriteFailed& failed = {});

    QString m_strTable;
    CQtDbConnection* m_pConnection;
    QSqlDatabase* m_pDatabase;
    QSqlRecord m_columns;
    QSqlRecord m_editBuffer;
    QSqlIndex m_primaryIndex;
    std::vector<Condition> m_filter;
    Clause m_clause;
    std::vector<QVariant> m_keyValues;
    QSqlQuery m_query;
    QSqlError m_lastError;
    mutable std::vector<std::pair<const char*, int>> m_staticIndexes;
    bool m_bTrimmed = false;
    bool m_bForwardOnly = false;
};
