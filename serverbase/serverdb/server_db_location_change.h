#pragma once
// The steps every server's administration runs on a changed server-database
// location: the check of the entries and of the place, and the store into the
// settings followed by the server's id into an RDBMS location. The issue
// server's and the account server's sessions both call these.
//
//     CNBString message;
//     if (ValidateServerDbLocationChange(location, false, message) != 0) { ... 23 ... }
//     const uint8_t status = StoreServerDbLocation(location, save, serverDb, message);
#include <cstdint>
#include <functional>

#include "common/nb_string.h"

#include "serverbase/serverdb/server_db_location_validator.h"

class CConfigurableBackendServerDb;

// 0 usable, else 1 (the entries refused, their message kept) or the
// validator's result with "There is a problem with the server database
// configuration." and its text. The kind names the server's tables.
int16_t ValidateServerDbLocationChange(const CServerDbLocation& location, bool checkOtherServer,
                                       CNBString& message,
                                       const SServerDbTableKind& kind = IssueServerDbTableKind());

// Writes the location to the settings; false with the reason.
using ServerDbLocationSaver = std::function<bool(const CServerDbLocation&, CNBString&)>;

// The location into the settings (26 with the reason, "Error writing to
// Registry." when none was given), then the server's id into an RDBMS
// location's SERVERID table (16); else 0. The settings may hold the new
// location when the second step fails.
uint8_t StoreServerDbLocation(const CServerDbLocation& location, const ServerDbLocationSaver& save,
                              CConfigurableBackendServerDb* serverDb, CNBString& message);

// Whether a received definition names a stored one's own connection: the
// same kind, data source, host and user. Only then may the placeholder or
// mask stand for the stored password.
template <class Received, class Stored>
bool NamesSameServerDbConnection(const Received& received, int16_t receivedKind,
                                 const Stored& stored, int16_t storedKind) {
    return receivedKind == storedKind && received.m_strDataSource.Equals(stored.m_strDataSource) &&
           received.m_strHostName.Equals(stored.m_strHostName) &&
           received.m_strUserName.Equals(stored.m_strUserName);
}

// A placeholder password is never handed on to a connection that names
// another database or user: it takes the stored password only for the same
// kind, data source, host and user, and is emptied otherwise.
template <class Received, class Stored>
void KeepPlaceholderOfSameConnection(Received& received, int16_t receivedKind, const Stored* stored,
                                     int16_t storedKind) {
    if (!received.m_strPassword.Equals(PasswordPlaceholder)) {
        return;
    }
    if (stored != nullptr &&
        NamesSameServerDbConnection(received, receivedKind, *stored, storedKind)) {
        received.m_strPassword.AssignString(stored->m_strPassword);
    } else {
        received.m_strPassword.Empty();
    }
}
