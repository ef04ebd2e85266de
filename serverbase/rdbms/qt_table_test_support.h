#pragma once
// Test support for the relational tables: a fresh PostgreSQL database with
// the project's tables (or statement files run through the connection under
// test), a connection on it and a connection manager bound to that
// connection.
//
//     NBQtTableDatabase db(kNBPgProjectSchema);
//     ASSERT_TRUE(db.Ok()) << db.Error();
//     CQtDbTblOwnershipLock table;
//     table.Initialize(&db.Manager());

#include <string>

#include "common/string_list.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/support/pg_test_database.h"

#ifdef NB_RDBMS_SQL_DIR
// The project tables' statement file.
inline constexpr const char* kNBPgProjectSchema = NB_RDBMS_SQL_DIR "/PostgreSQL/NBProjDB.sql";
#endif

class NBQtTableDatabase {
public:
    // schemaFile: a statement file whose tables the database holds from the
    // start (copied from a template built once from it).
    explicit NBQtTableDatabase(const char* schemaFile = nullptr) : m_database("UTF8", schemaFile) {
        if (!m_database.Ok()) {
            m_strError = m_database.Error();
            return;
        }
        m_connection.SetDriverName("QODBC");
        m_connection.SetDataSource(m_database.DataSource().c_str());
        m_connection.SetUserName(m_database.User().c_str());
        m_connection.SetPassword(m_database.Password().c_str());
        m_connection.SetConnectionName("QtTableTest", 0);
        // Opened as on a database without its tables: no options are read.
        if (!m_connection.Initialize(false, true)) {
            m_strError = m_connection.GetErrorText().GetText();
            return;
        }
        m_manager.SetDBConnection(&m_connection, kConnectionTypeODBC);
    }
    ~NBQtTableDatabase() { m_manager.SetDBConnection(nullptr, kConnectionTypeNone); }

    bool Ok() const { return m_strError.empty(); }
    const std::string& Error() const { return m_strError; }

    // Runs a statement file through the connection; the failures' texts
    // go to Error().
    bool RunStatementFile(const char* path) {
        CNBStringList messages;
        if (m_connection.ExecuteSQLStatementFile(path, true, messages)) {
            return true;
        }
        for (uint32_t i = 1; i <= messages.GetCount(); ++i) {
            m_strError += messages.GetAt(i)->GetText();
        }
        return false;
    }

    const NBPgTestDatabase& Pg() const { return m_database; }
    CQtDbConnection& Connection() { return m_connection; }
    CCurrentDBConnectionMgr& Manager() { return m_manager; }

private:
    NBPgTestDatabase m_database;
    CQtDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    std::string m_strError;
};
