#include "serverbase/database/odbc_data_sources.h"

#include <sql.h>
#include <sqlext.h>

#include "common/log_hook.h"
#include "common/string_list.h"

bool ListODBCDataSources(CNBStringList& names) {
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocEnv(&environment))) {
        LogServerMessage(kLogError,
                         "Unable to list the ODBC data sources because the ODBC driver manager "
                         "could not be initialized.");
        return false;
    }
    // System data sources only: a user's own are not the server's.
    SQLUSMALLINT direction = SQL_FETCH_FIRST_SYSTEM;
    SQLCHAR name[33];
    SQLCHAR description[300];
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN rc = SQLDataSources(environment, direction, name, sizeof name, &nameLength,
                                            description, sizeof description, &descriptionLength);
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        name[sizeof name - 1] = '\0';
        names.AddText(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeEnv(environment);
    return true;
}
