#pragma once
// Test helpers for the pool: a database with the RDBMSOPTNS rows a
// connection reads when it opens, definitions that reach it, and a peer that
// reaches the pool's lock and managers.

#include <memory>
#include <string>

#include "model/serverdb/rdbms_connection.h"
#include "server/database/connection_pool.h"
#include "tests/support/pg_test_database.h"

inline constexpr char kPoolOptionsSchema[] =
    "CREATE TABLE RDBMSOPTNS (IDRECORD INTEGER PRIMARY KEY, OptDesc VARCHAR(63), "
    "OptValue VARCHAR(255));"
    "INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL'), (2, 'Forward Only', 'N'), "
    "(3, 'ConnUUID', '')";

struct CDBConnectionPoolTestPeer {
    static CNBMutex& Lock(CDBConnectionPool& pool) { return pool.m_lock; }
    static CDBConnectionManager* Find(CDBConnectionPool& pool, int32_t id) {
        return pool.m_managers.FindManager(id);
    }
};

inline std::unique_ptr<CNBDbRDBMSConnection> PoolDefinition(const NBPgTestDatabase& database,
                                                            int32_t id, int32_t minimum,
                                                            int32_t maximum) {
    auto owned = std::make_unique<CNBDbRDBMSConnection>();
    CNBDbRDBMSConnection& definition = *owned;
    definition.SetRecordID(id);
    definition.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    definition.m_strDataSource.Assign(database.DataSource().c_str());
    definition.m_strUserName.Assign(database.User().c_str());
    definition.m_strPassword.Assign(database.Password().c_str());
    definition.m_nMinConnections = minimum;
    definition.m_nMaxConnections = maximum;
    return owned;
}

// A log line as nb_log_test::LogCapture keeps it.
inline std::string PoolLogLine(int32_t kind, const std::string& text) {
    return std::to_string(kind) + " " + text;
}
