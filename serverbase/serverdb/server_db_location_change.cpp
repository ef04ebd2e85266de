#include "serverbase/serverdb/server_db_location_change.h"

#include "model/serverdb/server_db_location.h"
#include "serverbase/serverdb/configurable_server_db.h"

int16_t ValidateServerDbLocationChange(const CServerDbLocation& location, bool checkOtherServer,
                                       CNBString& message, const SServerDbTableKind& kind) {
    if (!location.ValidateEntries(message)) {
        return 1;
    }
    CServerDbLocationValidator validator(location, kind);
    const int16_t result = validator.ValidateForChangeTo(checkOtherServer);
    if (result != 0) {
        message = "There is a problem with the server database configuration.\r\n";
        message.Append(validator.GetMessage().GetText());
    }
    return result;
}

uint8_t StoreServerDbLocation(const CServerDbLocation& location, const ServerDbLocationSaver& save,
                              CConfigurableBackendServerDb* serverDb, CNBString& message) {
    if (!save || !save(location, message)) {
        if (message.IsEmpty()) {
            message = "Error writing to Registry.";
        }
        return 26;
    }
    if (location.IsRDBMS()) {
        if (serverDb == nullptr || !serverDb->SetServerIDForNewLocation(location, message)) {
            return 16;
        }
    }
    return 0;
}
