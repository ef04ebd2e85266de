#pragma once
// Locations of account databases for the converter's tests and benches: a
// native directory, or a PostgreSQL test database through its data source.

#include <memory>
#include <string>

#include "model/serverdb/server_db_location.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/pg_test_database.h"

inline std::unique_ptr<CServerDbLocation> NBKHNativeLocation(const std::string& directory) {
    auto location = std::make_unique<CServerDbLocation>();
    location->m_nType = CServerDbLocation::kNative;
    location->m_strDirectory.Assign(directory.c_str());
    return location;
}

inline std::unique_ptr<CServerDbLocation> NBKHPgLocation(const NBPgTestDatabase& pg) {
    auto location = std::make_unique<CServerDbLocation>();
    location->m_nType = kConnectionTypeODBC;
    location->m_nVendor = kVendorPostgreSQL;
    location->m_strDataSource.Assign(pg.DataSource().c_str());
    location->m_strUserName.Assign(pg.User().c_str());
    location->m_strPassword.Assign(pg.Password().c_str());
    return location;
}
