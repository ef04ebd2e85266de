#pragma once
// The names, lists and questions both administration programs show wherever a
// server-database location is shown or edited. The issue server's program and
// the account server's name their own product in some of them.

#include <cstdint>

#include "common/nb_string.h"

class CNBDropdownData;

enum class NBServerDbProduct { kIssueServer, kAccountServer };

// Location types: 1 the product's native format, 2 "ODBC", 3 "Oracle Native",
// anything else "Unknown".
const char* GetServerDbTypeName(int16_t type,
                                NBServerDbProduct product = NBServerDbProduct::kIssueServer);
// RDBMS types: 2 "ODBC", 3 "Oracle Native", anything else (native
// included) "Unknown".
const char* GetRDBMSKindName(int16_t type);
// Vendors: 1 "Oracle", 2 "Microsoft SQL Server", 3 "PostgreSQL", anything
// else "Unknown".
const char* GetRDBMSVendorName(int16_t vendor);
// Project storage: 1 "Nimbra Pro Native", 2 "RDBMS", anything else "Unknown".
const char* GetProjectTypeName(int16_t type);

// Types 1 (when native is allowed), 2, and 3 (when Oracle is allowed), in that
// order, named as above; selects the given type, or the first item when the
// type is not listed.
void FillServerDbTypeList(CNBDropdownData& list, int16_t selectedType, bool oracleAllowed,
                          bool nativeAllowed,
                          NBServerDbProduct product = NBServerDbProduct::kIssueServer);
// The vendors the table-creation dialogs offer, 1 to 3; nothing selected.
void FillRDBMSVendorList(CNBDropdownData& list);

// "Changes made to the server database configuration take effect the next
// time [CRLF]the server is restarted. ... Do you want to continue?"
const CNBString& BuildRestartNoticeText(CNBString& text, bool oneLine);
// The note shown while the configured location waits for a restart; empty
// when nothing is pending.
const CNBString& BuildPendingChangesNote(bool pending, CNBString& text);
// Asked before a location that another server of the product uses is taken.
const CNBString& BuildInUseWarningText(CNBString& text,
                                       NBServerDbProduct product = NBServerDbProduct::kIssueServer);
