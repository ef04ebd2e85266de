#pragma once
// Where a database lives, the same codes in every database object,
// location, definition and message: 1 a native directory, 2 an ODBC data
// source, 3 Oracle. And the status bytes a database operation answers with.
//
//     GetQtDriverNameForConnectionType(kConnectionTypeODBC);   // "QODBC"
//     GetConnectionTypeForQtDriverName("qodbc3");              // 2

#include <cstdint>

enum : int16_t {
    kConnectionTypeNone = 0,
    kConnectionTypeNative = 1,
    kConnectionTypeODBC = 2,
    kConnectionTypeOracle = 3,
};

// The client texts of these are in the status table of the wire protocol.
enum : uint8_t {
    kDbStatusSuccess = 0,
    kDbStatusFailure = 16,
    kDbStatusUnreachable = 215,
    kDbStatusNoConnection = 216,
    kDbStatusPoolBusy = 217,
};

bool IsNativeConnectionType(int16_t type);
bool IsRDBMSConnectionType(int16_t type);
bool IsOracleConnectionType(int16_t type);
// The Qt 6 driver names ("QODBC", "QOCI"); "" for any other type.
const char* GetQtDriverNameForConnectionType(int16_t type);
// The reverse, ignoring case; the old names "QODBC3" and "QOCI8" are taken
// too, since stored settings may hold them. 0 for any other name.
int16_t GetConnectionTypeForQtDriverName(const char* driverName);
