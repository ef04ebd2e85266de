/*
 * Sorts the connection type codes into native and RDBMS, Oracle being one of the latter, and maps
 * the RDBMS codes to Qt driver names and back. The way back takes two names for each type, so
 * "qodbc3" gives 2, and 2 gives "QODBC".
 */
#include "serverbase/tables/connection_types.h"

#include <strings.h>

#include <initializer_list>

bool IsNativeConnectionType(int16_t type) { return type == kConnectionTypeNative; }

bool IsRDBMSConnectionType(int16_t type) {
    return type == kConnectionTypeODBC || type == kConnectionTypeOracle;
}

bool IsOracleConnectionType(int16_t type) { return type == kConnectionTypeOracle; }

const char* GetQtDriverNameForConnectionType(int16_t type) {
    switch (type) {
    case kConnectionTypeODBC:
        return "QODBC";
    case kConnectionTypeOracle:
        return "QOCI";
    default:
        return "";
    }
}

int16_t GetConnectionTypeForQtDriverName(const char* driverName) {
    // strcasecmp must not be given a null pointer, so this check comes first.
    if (driverName == nullptr) {
        return kConnectionTypeNone;
    }
    for (const char* name : {"QODBC", "QODBC3"}) {
        if (strcasecmp(driverName, name) == 0) {
            return kConnectionTypeODBC;
        }
    }
    for (const char* name : {"QOCI", "QOCI8"}) {
        if (strcasecmp(driverName, name) == 0) {
            return kConnectionTypeOracle;
        }
    }
    return kConnectionTypeNone;
}
