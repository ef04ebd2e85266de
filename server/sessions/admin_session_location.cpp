// The administration session's server-database location: the operations
// the options, location and conversion handlers share.

#include <sql.h>
#include <sqlext.h>

#include "common/log_hook.h"
#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/configurable_server_db.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/serverdb/server_db_location_validator.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"

bool CNBAdminSession::ListODBCDataSources(CNBStringList& names) {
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

int16_t CNBAdminSession::ValidateServerDbLocationChange(const CServerDbLocation& location,
                                                        bool checkOtherServer, CNBString& message) {
    if (!location.ValidateEntries(message)) {
        return 1;
    }
    CServerDbLocationValidator validator(location);
    const int16_t result = validator.ValidateForChangeTo(checkOtherServer);
    if (result != 0) {
        message = "There is a problem with the server database configuration.\r\n";
        message.Append(validator.GetMessage().GetText());
    }
    return result;
}

uint8_t CNBAdminSession::StoreServerDbLocation(const CServerDbLocation& location,
                                               CNBString& message) {
    if (m_pLink == nullptr || !m_pLink->SaveServerDbLocation(location, message)) {
        if (message.IsEmpty()) {
            message = "Error writing to Registry.";
        }
        return 26;
    }
    if (location.IsRDBMS()) {
        auto* serverDb = dynamic_cast<CConfigurableBackendServerDb*>(GetServerDB());
        if (serverDb == nullptr || !serverDb->SetServerIDForNewLocation(location, message)) {
            return 16;
        }
    }
    return 0;
}
